/*
 * Checks the condition rewriting, the bracket helpers and the comparers, mostly by building a
 * tree, running one routine on it and comparing the printed text. Text alone cannot show how
 * chains are nested, so some tests also look at node types and member counts. The condition trees
 * come from the fixture's small factories, which build a new tree on each call because the
 * routines consume their input.
 */
#include "zqASTUtils.h"

#include <gtest/gtest.h>

#include <functional>

#include "zqASTTestTrees.h"
#include "zqMetadataTestSupport.h"

namespace {

using namespace tt;

// D is declared before Ctx because Ctx is given its address, and members are constructed in order
// of declaration and destroyed in reverse.
class Normalize : public ::testing::Test {
 protected:
  TTestDialect D;
  TastStandaloneContext Ctx{&D};
  TastContext* C = &Ctx;
  TSQLBuilderFast F;

  // Null gets a visible text, so a table row can expect that a condition vanished.
  std::string Text(TSQLExpressionItem* e) { return e ? Sql(e, F) : std::string("<null>"); }
  E A() { return Cmp(C, "a", "=", "1"); }
  E B() { return Cmp(C, "b", "=", "2"); }
  E Cc() { return Cmp(C, "c", "=", "3"); }
};

TEST_F(Normalize, ConditionTable) {
  // The rows hold functions instead of trees, since a unique_ptr cannot be copied out of a braced
  // list; each tree is built when its row runs.
  struct Case {
    const char* name;
    std::function<E()> make;
    const char* expected;
  };
  // The bracket rows show precedence at work. In or_members_unbracketed the OR drops the brackets
  // around a = 1 and around the AND, whose member b = 2 then loses its own. In
  // or_in_and_in_or_keeps_brackets the inner OR stands in an AND and must keep them. The
  // double_not_bracketed row ends without brackets because they are freed along with the NOTs,
  // while a bracketed plain comparison returns untouched.
  const Case cases[] = {
      {"comparison_unchanged_with_brackets", [&] { return Br(C, A()); }, "(a = 1)"},
      {"and_keeps_or_brackets", [&] { return And(C, L(Br(C, A()), Br(C, Or(C, L(B(), Cc()))))); },
       "a = 1 And (b = 2 Or c = 3)"},
      {"double_not", [&] { return Not(C, Not(C, Col(C, "x"))); }, "x"},
      {"double_not_bracketed", [&] { return Br(C, Not(C, Br(C, Not(C, A())))); }, "a = 1"},
      {"not_and_becomes_or", [&] { return Not(C, Br(C, And(C, L(Col(C, "a"), Col(C, "b"))))); }, "Not a Or Not b"},
      {"not_or_becomes_and", [&] { return Not(C, Or(C, L(A(), B()))); }, "Not a = 1 And Not b = 2"},
      {"nested_and_bracketed_not_spliced", [&] { return And(C, L(Br(C, And(C, L(A(), B()))), Cc())); },
       "a = 1 And b = 2 And c = 3"},
      {"nested_and_spliced", [&] { return And(C, L(And(C, L(A(), B())), Cc())); }, "a = 1 And b = 2 And c = 3"},
      {"or_members_unbracketed", [&] { return Or(C, L(Br(C, A()), Br(C, And(C, L(Br(C, B()), Cc()))))); },
       "a = 1 Or b = 2 And c = 3"},
      {"or_in_and_in_or_keeps_brackets",
       [&] { return Or(C, L(And(C, L(Br(C, Or(C, L(A(), B()))), Cc())), Col(C, "d"))); },
       "(a = 1 Or b = 2) And c = 3 Or d"},
      {"empty_list_is_null", [&] { return And(C, {}); }, "<null>"},
      {"not_of_not_in_list", [&] { return Or(C, L(Not(C, Not(C, A())), B())); }, "a = 1 Or b = 2"},
  };
  for (auto& c : cases) {
    auto r = NormalizeCondition(c.make());
    EXPECT_EQ(Text(r.get()), c.expected) << c.name;
  }
}

// The bracketed inner AND is not spliced, since its brackets come off only after the members are
// merged. The result holds two members, an AND and c = 3, although it prints the same flat text as
// a spliced chain of three.
TEST_F(Normalize, NestedListStaysOneMemberUntilUnbracketed) {
  auto r = NormalizeCondition(And(C, L(Br(C, And(C, L(A(), B()))), Cc())));
  auto* list = dynamic_cast<TSQLExpressionAnd*>(r.get());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), 2);
  EXPECT_TRUE(list->GetItem(0)->Is<TSQLExpressionAnd>());
  // Printed as a condition the nested chain gets its brackets back.
  TSQLBuilderFast b;
  b.SetParenthesizeANDGroups(true);
  TSQLBuilderConditionFormat cf;
  // BuildConditionSQL is called directly here instead of through the Sql helper, so the test
  // starts the build itself.
  b.BeginBuild();
  r->BuildConditionSQL(b, b.MainQueryFormat(), cf, 0);
  EXPECT_EQ(b.Text(), "(a = 1 And b = 2) And c = 3");
}

TEST_F(Normalize, UnbracketAndNormalize) {
  // NormalizeCondition alone would return this input as it is, because its chain is still inside
  // two bracket nodes.
  auto r = UnbracketAndNormalizeCondition(Br(C, Br(C, Or(C, L(Br(C, A()), B())))));
  EXPECT_EQ(Text(r.get()), "a = 1 Or b = 2");
  EXPECT_TRUE(r->Is<TSQLExpressionOr>());
}

// Two rows must stay unchanged: column c is not a condition, and 'TRUE' is a string token, not a
// keyword. The others show that the keyword matches in any letter case, that the left side keeps
// its own brackets, and that the rewriting reaches through chains and NOTs.
TEST_F(Normalize, SimplifyBooleanComparisons) {
  struct Case {
    const char* name;
    std::function<E()> make;
    const char* expected;
  } cases[] = {
      {"column_true_kept", [&] { return Bin(C, Col(C, "c"), "=", Kw(C, "TRUE")); }, "c = TRUE"},
      {"condition_true", [&] { return Bin(C, Br(C, A()), "=", Kw(C, "True")); }, "(a = 1)"},
      {"condition_false", [&] { return Bin(C, Br(C, A()), "=", Kw(C, "false")); }, "Not (a = 1)"},
      {"inside_chain_and_not", [&] { return And(C, L(Not(C, Bin(C, Br(C, B()), "=", Kw(C, "True"))), Col(C, "x"))); },
       "Not (b = 2) And x"},
      {"string_true_kept", [&] { return Bin(C, Br(C, A()), "=", Str(C, "'TRUE'")); }, "(a = 1) = 'TRUE'"},
  };
  for (auto& c : cases) {
    auto r = SimplifyBooleanComparisons(c.make());
    EXPECT_EQ(Text(r.get()), c.expected) << c.name;
  }
}

TEST_F(Normalize, BracketHelpers) {
  auto e = Br(C, Br(C, A()));
  TSQLExpressionItem* inner = SkipBrackets(e.get());
  EXPECT_TRUE(inner->Is<TSQLExpressionOperatorBinary>());
  EXPECT_EQ(UnbracketedBinaryOperator(e.get()), inner);
  EXPECT_EQ(SkipBrackets(nullptr), nullptr);
  // From here taken owns the comparison and e only the emptied bracket chain, so each is freed
  // once.
  std::unique_ptr<TSQLExpressionItem> taken(ExtractFromBrackets(e.get()));
  EXPECT_EQ(taken.get(), inner);
  EXPECT_EQ(Text(e.get()), "(())");

  auto name = NewNode<TSQLQualifiedName>(C);
  EXPECT_TRUE(QualifiedNameIsEmpty(name.get()));
  // A link with empty text still leaves the name empty; the part added next changes that.
  name->SetDatabaseLink(NewNode<TastTokenIdentifier>(C, "", false));
  EXPECT_TRUE(QualifiedNameIsEmpty(name.get()));
  name->AppendIdentifier("x", false);
  EXPECT_FALSE(QualifiedNameIsEmpty(name.get()));

  EXPECT_TRUE(SameNodeText(static_cast<TastNode*>(nullptr), static_cast<TastNode*>(nullptr)));
  // Node texts are compared exactly, so x and X differ here, while the name comparers below ignore
  // case.
  auto x1 = Col(C, "x"), x2 = Col(C, "X");
  EXPECT_FALSE(SameNodeText(x1.get(), x2.get()));
  EXPECT_TRUE(SameNodeText(x1.get(), Col(C, "x").get()));
}

TEST_F(Normalize, NameTextComparers) {
  auto n = [&](const std::string& dotted) {
    auto q = NewNode<TSQLQualifiedName>(C);
    for (auto& p : SplitString(dotted, '.')) q->AppendIdentifier(p, false);
    return q;
  };
  EXPECT_EQ(CompareIdentifierTexts("abc", "ABC"), 0);
  // One part sorts before two, whatever the letters.
  EXPECT_LT(CompareQualifiedNameTexts(*n("zz"), *n("a.b")), 0);
  // The expected order holds only if a is compared with B before b with a, so the leftmost part
  // has the highest index.
  EXPECT_LT(CompareQualifiedNameTexts(*n("a.b"), *n("B.a")), 0);
  auto linked = n("a");
  linked->SetDatabaseLink(NewNode<TastTokenIdentifier>(C, "l", false));
  // The parts are equal, so the link alone puts this name last.
  EXPECT_GT(CompareQualifiedNameTexts(*linked, *n("a")), 0);
}

TEST_F(Normalize, NodesListClasses) {
  auto e = NewNode<TSQLExpressionNodesList>(C);
  auto nodes = NewNode<TastNodeWithList>(C);
  nodes->AddKeyword("Current");
  nodes->AddKeyword("Date", true);
  e->SetNodes(std::move(nodes));
  EXPECT_EQ(Text(e.get()), "Current Date");

  auto s = NewNode<TSQLFromNodesList>(C);
  auto raw = NewNode<TastNodeWithList>(C);
  raw->AddIdentifier("table");
  raw->AddSymbol("(");
  raw->AddIdentifier("t");
  raw->AddSymbol(")");
  s->SetNodes(std::move(raw));
  auto cols = NewNode<TastNodeWithList>(C);
  cols->AddIdentifier("a");
  cols->AddIdentifier("b");
  s->SetColumnAliases(std::move(cols));
  EXPECT_EQ(Sql(s.get(), F), "table(t)(a, b)");
  // The clone must carry both child lists, the raw nodes and the column aliases, to print the same
  // text.
  EXPECT_EQ(Sql(s->Clone().get(), F), "table(t)(a, b)");
}

// The four objects are chosen so that schema, kind and name disagree: the view alpha precedes the
// table beta by name but follows it by kind, and zeta is last by name but lies in the first
// schema.
TEST(MetadataOrdering, ComparersAndAlternateNames) {
  TMetaFixture m;
  TzqMetadataObject* view = m.Add("", "s1", "alpha", TzqObjectKind::View);
  TzqMetadataObject* table = m.Add("", "s1", "beta", TzqObjectKind::Table);
  TzqMetadataObject* other = m.Add("", "s0", "zeta", TzqObjectKind::Procedure);
  TzqMetadataObject* plain = m.Add("", "s1", "Gamma", TzqObjectKind::Table);
  EXPECT_LT(CompareMetadataObjectsByName(*view, *table), 0);
  EXPECT_LT(CompareMetadataObjectsByName(*other, *view), 0);  // schema first
  EXPECT_LT(CompareMetadataObjectsByKindThenName(*table, *view), 0);
  EXPECT_LT(CompareMetadataObjectsByKindThenName(*plain, *view), 0);
  // The schema decides before the kind: s1 follows s0, although a view ranks before a procedure.
  EXPECT_GT(CompareMetadataObjectsBySchemaKindName(*view, *other), 0);
  EXPECT_LT(CompareMetadataObjectsBySchemaKindName(*table, *view), 0);
  EXPECT_EQ(CompareMetadataObjectKinds(*table, *plain), 0);

  // With alternate names shown, objects of a schema sort by them; one without sorts by name.
  view->SetAltName("Zulu");
  table->SetAltName("Delta");
  // The flag belongs to the context's list builder, so it affects comparisons of all objects in m
  // without touching their stored names.
  m.Ctx.SQLBuilderForLists().SetUseAltNames(true);
  EXPECT_GT(CompareMetadataObjectsByName(*view, *table), 0);
  EXPECT_LT(CompareMetadataObjectsByName(*table, *plain), 0);  // Delta < Gamma
  EXPECT_GT(CompareMetadataObjectsByName(*view, *plain), 0);   // Zulu > Gamma
  // The alternate names are still set, but with the flag off alpha and beta decide again.
  m.Ctx.SQLBuilderForLists().SetUseAltNames(false);
  EXPECT_LT(CompareMetadataObjectsByName(*view, *table), 0);
}

}  // namespace
