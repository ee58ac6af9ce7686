/*
 * Builds small expression trees in memory and compares the SQL printed from them with exact
 * strings, blanks and line breaks included. Trees come from the helpers of zqASTTestTrees.h or are
 * put together node by node through setters that take over the child. Most texts are printed
 * through Sql() with one of the two builders of the fixture; condition layouts go through
 * Condition(), which also passes a condition format. The later tests change trees by splitting
 * conditions, filling or removing a left operand and moving members between chains, then print
 * again to see the effect.
 */
#include "zqASTExpressions.h"

#include <gtest/gtest.h>

#include <functional>

#include "zqASTTestTrees.h"

namespace {

using namespace tt;

// Members are constructed in the order written and destroyed in reverse, so D has to stay above
// Ctx, which takes its address, and Ctx above C. A test may still change D before it prints, as
// the one for builtin functions does.
class Expressions : public ::testing::Test {
 protected:
  TTestDialect D;
  TastStandaloneContext Ctx{&D};
  TastContext* C = &Ctx;
  TSQLBuilder B;
  TSQLBuilderFast Fast;

  // The vector is taken by value because its nodes are moved out into the list. The loop needs the
  // non-const reference for the same reason.
  std::unique_ptr<TastNodeWithList> Args(std::vector<E> items) {
    auto l = NewNode<TastNodeWithList>(C);
    for (auto& i : items) l->Add(std::move(i));
    return l;
  }
  // Cuts at each dot, so "sch.agg" gives the two parts sch and agg and "count" gives one. A part
  // that contains a dot itself cannot be made this way.
  std::unique_ptr<TSQLQualifiedName> Name(const std::string& dotted) {
    auto n = NewNode<TSQLQualifiedName>(C);
    for (auto& p : SplitString(dotted, '.')) n->AppendIdentifier(p, false);
    return n;
  }
  // The type is a token list with a single keyword, so the word appears in the output just as it
  // is passed in here.
  std::unique_ptr<TSQLTypeStandard> Type(const char* word) {
    auto t = NewNode<TSQLTypeStandard>(C);
    auto tokens = NewNode<TastNodeWithList>(C);
    tokens->AddKeyword(word);
    t->SetTypeTokens(std::move(tokens));
    return t;
  }
};

TEST_F(Expressions, PrintTable) {
  struct Case {
    const char* name;
    // A factory and not a finished tree: std::function lets lambdas of different types share one
    // array, and each tree is first built when the loop reaches its case. The lambdas capture by
    // reference, so they may only run while this test body does.
    std::function<E()> make;
    const char* expected;
  };
  const Case cases[] = {
      {"binary", [&] { return Cmp(C, "a", "=", "1"); }, "a = 1"},
      {"binary_no_right", [&] { return Bin(C, Col(C, "a"), "=", nullptr); }, "a ="},
      {"not", [&] { return Not(C, Col(C, "c")); }, "Not c"},
      {"brackets", [&] { return Br(C, Cmp(C, "a", "<>", "2")); }, "(a <> 2)"},
      {"searched_case",
       [&] {
         // No operand is set, so the text goes straight from Case to When; the next case sets one
         // and gets "Case x When".
         auto cf = NewNode<TSQLExpressionCaseFunction>(C);
         auto br = NewNode<TSQLCaseFunctionItem>(C);
         br->SetWhenExpression(Col(C, "a"));
         br->SetThenResult(Col(C, "b"));
         cf->Add(std::move(br));
         return E(std::move(cf));
       },
       "Case When a Then b End"},
      {"simple_case_else",
       [&] {
         auto cf = NewNode<TSQLExpressionCaseFunction>(C);
         cf->SetCaseOperand(Col(C, "x"));
         auto br = NewNode<TSQLCaseFunctionItem>(C);
         br->SetWhenExpression(Num(C, "1"));
         br->SetThenResult(Str(C, "'a'"));
         cf->Add(std::move(br));
         cf->SetElseResult(Str(C, "'b'"));
         return E(std::move(cf));
       },
       "Case x When 1 Then 'a' Else 'b' End"},
      {"aggregate_star",
       [&] {
         // An aggregate without an argument prints a star in its brackets, while a plain function
         // without arguments prints them empty, as in "now()" below.
         auto a = NewNode<TSQLExpressionAggregate>(C);
         a->SetFunctionName(Name("count"));
         return E(std::move(a));
       },
       "count(*)"},
      {"aggregate_unique",
       [&] {
         auto a = NewNode<TSQLExpressionAggregate>(C);
         a->SetFunctionName(Name("Sum"));
         // Mode 2 is expected to print the word Unique. The Max case leaves the mode at its
         // default and gets no word before its argument.
         a->DistinctMode = 2;
         a->SetArgument(Col(C, "x"));
         return E(std::move(a));
       },
       "Sum(Unique x)"},
      {"aggregate_all_dropped",
       [&] {
         auto a = NewNode<TSQLExpressionAggregate>(C);
         a->SetFunctionName(Name("Max"));
         a->SetArgument(Col(C, "x"));
         return E(std::move(a));
       },
       "Max(x)"},
      {"aggregate_custom_keeps_link",
       [&] {
         auto a = NewNode<TSQLExpressionAggregate>(C);
         a->SetFunctionName(Name("sch.agg"));
         // The name was moved into the aggregate one line earlier, so the link has to be added
         // through FunctionName(). It is printed after the last name part and before the opening
         // bracket.
         a->FunctionName()->SetDatabaseLink(NewNode<TastTokenIdentifier>(C, "remote", false));
         a->SetArgument(Col(C, "x"));
         return E(std::move(a));
       },
       "sch.agg@remote(x)"},
      {"function_no_args",
       [&] {
         auto f = NewNode<TSQLExpressionFunction>(C);
         f->SetFunctionName(Name("now"));
         return E(std::move(f));
       },
       "now()"},
      {"function_args",
       [&] {
         auto f = NewNode<TSQLExpressionFunction>(C);
         f->SetFunctionName(Name("sch.f"));
         f->SetArguments(Args(L(Col(C, "a"), Num(C, "2"))));
         return E(std::move(f));
       },
       "sch.f(a, 2)"},
      {"substring",
       [&] {
         auto f = NewNode<TSQLExpressionFunctionSubString>(C);
         // The arguments are an ordinary list; their position decides the word in front: the
         // second gets From and the third gets For, with no commas.
         f->SetArguments(Args(L(Col(C, "s"), Num(C, "2"), Num(C, "3"))));
         return E(std::move(f));
       },
       "SubString(s From 2 For 3)"},
      {"cast",
       [&] {
         auto c = NewNode<TSQLExpressionCast>(C);
         c->SetExpression(Col(C, "a"));
         c->SetTargetType(Type("Integer"));
         return E(std::move(c));
       },
       "Cast(a As Integer)"},
      {"cast_operator",
       [&] {
         auto c = NewNode<TSQLExpressionCastOperator>(C);
         c->SetExpression(Col(C, "a"));
         c->SetTargetType(Type("Text"));
         return E(std::move(c));
       },
       "a::Text"},
      {"is_not_null",
       [&] {
         auto n = NewNode<TSQLExpressionIsNull>(C, Col(C, "a"));
         n->Negated = true;
         return E(std::move(n));
       },
       "a Is Not Null"},
      {"in_set",
       [&] {
         auto in = NewNode<TSQLExpressionInSet>(C);
         in->SetExpression(Col(C, "a"));
         in->Negated = true;
         // The list holds the values alone. The brackets in "(1, 2)" come from printing, so no
         // bracket node is put into the tree.
         auto vals = NewNode<TSQLExpressionsList>(C);
         vals->Add(Num(C, "1"));
         vals->Add(Num(C, "2"));
         in->SetValues(std::move(vals));
         return E(std::move(in));
       },
       "a Not In (1, 2)"},
      {"between",
       [&] {
         auto bt = NewNode<TSQLExpressionBetween>(C);
         bt->SetExpression(Col(C, "a"));
         bt->SetLowerBound(Num(C, "1"));
         bt->SetUpperBound(Num(C, "9"));
         return E(std::move(bt));
       },
       "a Between 1 And 9"},
      {"like_escape",
       [&] {
         auto lk = NewNode<TSQLExpressionLikeTemplate>(C);
         lk->SetExpression(Col(C, "a"));
         lk->Negated = true;
         lk->SetPattern(Str(C, "'x%'"));
         lk->SetEscapeExpression(Str(C, "'\\'"));
         return E(std::move(lk));
       },
       "a Not Like 'x%' Escape '\\'"},
      {"is_distinct_from_negated_doubled_blank",
       [&] {
         auto d = NewNode<TSQLExpressionIsDistinctFrom>(C);
         d->SetExpression(Col(C, "a"));
         d->Negated = true;
         d->SetRightOperand(Col(C, "b"));
         return E(std::move(d));
       },
       "a Is Not Distinct From b"},
      {"comp_with_set_of_expressions",
       [&] {
         auto cs = NewNode<TSQLExpressionCompWithSetSetOfExpressions>(C);
         cs->SetExpression(Col(C, "x"));
         cs->SetOperator(NewNode<TSQLOperator>(C, "="));
         // Quantifier 2 is expected to print Any, here between the operator and the bracketed
         // values.
         cs->Quantifier = 2;
         cs->SetValues(Args(L(Num(C, "1"), Num(C, "2"))));
         return E(std::move(cs));
       },
       "x = Any(1, 2)"},
      {"overlaps",
       [&] {
         auto o = NewNode<TSQLExpressionOverlaps>(C);
         o->SetLeftStart(Col(C, "a"));
         o->SetLeftEnd(Col(C, "b"));
         o->SetRightStart(Col(C, "c"));
         o->SetRightEnd(Col(C, "d"));
         return E(std::move(o));
       },
       "(a,b) Overlaps (c,d)"},
      {"convert_style",
       [&] {
         auto cv = NewNode<TSQLExpressionConvert>(C);
         cv->SetTargetType(Type("VarChar"));
         cv->SetExpression(Col(C, "d"));
         // The style is a third, optional-looking part only in its place: it follows the
         // expression, and this form has no blank after its commas, unlike the argument list in
         // "sch.f(a, 2)".
         cv->SetStyle(NewNode<TastTokenNumber>(C, "120"));
         return E(std::move(cv));
       },
       "Convert(VarChar,d,120)"},
      {"field_selection_all",
       [&] {
         // With an expression but no field chosen, the selection stands for all fields and prints
         // "r.*".
         auto fs = NewNode<TSQLExpressionFieldSelection>(C);
         fs->SetExpression(Col(C, "r"));
         return E(std::move(fs));
       },
       "r.*"},
      {"prefix_operator", [&] { return E(NewNode<TSQLExpressionOperatorPrefix>(C, "-", Col(C, "a"))); }, " -a"},
      {"parameter",
       [&] {
         auto p = NewNode<TSQLExpressionParameter>(C);
         // Marker and name are separate tokens, and the expected text has no blank between them.
         p->SetMarker(NewNode<TastTokenSymbol>(C, ":"));
         p->SetParameterName(NewNode<TastTokenIdentifier>(C, "p1", false));
         return E(std::move(p));
       },
       ":p1"},
      {"row_value",
       [&] {
         auto r = NewNode<TSQLExpressionExpressionsList>(C);
         r->SetExpressions(Args(L(Col(C, "a"), Col(C, "b"))));
         return E(std::move(r));
       },
       "(a, b)"},
      {"and_plain", [&] { return And(C, L(Col(C, "a"), Col(C, "b"))); }, "a And b"},
      {"or_plain_no_brackets", [&] { return Or(C, L(And(C, L(Col(C, "a"), Col(C, "b"))), Col(C, "c"))); },
       "a And b Or c"},
  };
  for (auto& c : cases) {
    // The tree belongs to this pass of the loop, so one case cannot leave nodes behind for the
    // next.
    E e = c.make();
    EXPECT_EQ(Sql(e.get(), Fast), c.expected) << c.name;
    // A clone prints the same, and printing changed nothing.
    auto copy = e->Clone();
    // The copy is printed with the other builder, so the expected text has to hold for both of
    // them as well as for both trees.
    EXPECT_EQ(Sql(copy.get(), B), c.expected) << c.name << " (clone)";
  }
}

TEST_F(Expressions, OperandsBindingLooserThanTheirPlacePrintInBrackets) {
  for (auto& c : PrecedenceCases(C)) {
    // The same tree is printed twice before it is cloned. A printer that stored its added brackets
    // in the tree would show them doubled in the second or third text.
    EXPECT_EQ(Sql(c.tree.get(), Fast), c.text) << c.name;
    EXPECT_EQ(Sql(c.tree.get(), B), c.text) << c.name << " (builder)";
    auto copy = c.tree->Clone();
    EXPECT_EQ(Sql(copy.get(), Fast), c.text) << c.name << " (clone)";
  }
}

TEST_F(Expressions, BuiltinFunctionTakesTheDialectSpelling) {
  // The dialect knows the function as UPPER while the query says upper; the match ignores case and
  // the printed name is the dialect's.
  D.Builtins = {"UPPER"};
  auto f = NewNode<TSQLExpressionFunction>(C);
  f->SetFunctionName(Name("upper"));
  f->SetArguments(Args(L(Col(C, "a"))));
  EXPECT_EQ(Sql(f.get(), Fast), "UPPER(a)");
  // Only the output changes: the name token still holds "upper", so the text as written is kept in
  // the tree.
  EXPECT_EQ(static_cast<TastToken*>(f->FunctionName()->Part(0))->Text(), "upper");
}

// Prints a condition as the WHERE printer does.
std::string Condition(TSQLExpressionItem* e, TSQLBuilder& b, TSQLBuilderConditionFormat& cf) {
  // The builder's text is read after EndBuild has closed the build. The condition format reaches
  // the tree only as an argument of the call in between.
  b.BeginBuild();
  e->BuildConditionSQL(b, b.MainQueryFormat(), cf, 0);
  b.EndBuild();
  return b.Text();
}

TEST_F(Expressions, ConditionLayout) {
  // ((a = 1 And (b = 2 Or c = 3)) Or d = 4), the layout example.
  auto make = [&] {
    // The brackets around the inner Or are a node of the tree, so they show up in each expected
    // text. Those around the And are added by the printer and depend on the settings of the case.
    return Or(C, L(And(C, L(Cmp(C, "a", "=", "1"), Br(C, Or(C, L(Cmp(C, "b", "=", "2"), Cmp(C, "c", "=", "3")))))),
                   Cmp(C, "d", "=", "4")));
  };
  struct Case {
    const char* name;
    TSQLBuilderConditionFormatNL nl;
    // With andGroups an And inside an Or gets brackets; with single each comparison does too, so
    // "d = 4" becomes "(d = 4)". Of the breaks, nlTopmostOr splits after the outer Or only, while
    // nlAllLogical splits after each And and Or and indents the last member in the nested brackets
    // by two blanks.
    bool andGroups, single;
    const char* expected;
  } cases[] = {
      {"defaults", nlTopmostOr, true, false, "(a = 1 And (b = 2 Or c = 3)) Or\r\nd = 4"},
      {"no_breaks", nlNone, true, false, "(a = 1 And (b = 2 Or c = 3)) Or d = 4"},
      {"no_and_groups", nlNone, false, false, "a = 1 And (b = 2 Or c = 3) Or d = 4"},
      {"single_criterion", nlNone, true, true, "((a = 1) And ((b = 2) Or (c = 3))) Or (d = 4)"},
      {"all_logical", nlAllLogical, true, false, "(a = 1 And\r\n(b = 2 Or\r\n  c = 3)) Or\r\nd = 4"},
  };
  for (auto& c : cases) {
    // Tree, builder and format are made anew for each case, so no setting carries over from the
    // one before.
    auto e = make();
    TSQLBuilder b;
    b.SetParenthesizeANDGroups(c.andGroups);
    b.SetParenthesizeSingleCriterion(c.single);
    TSQLBuilderConditionFormat cf;
    cf.SetNewLineAfter(c.nl);
    EXPECT_EQ(Condition(e.get(), b, cf), c.expected) << c.name;
  }
}

TEST_F(Expressions, OrOfOneMemberAndBracketedMembersGetNoExtraBrackets) {
  TSQLBuilder b;
  b.SetParenthesizeSingleCriterion(true);
  TSQLBuilderConditionFormat cf;
  // A chain with one member prints as that member alone, and the single-criterion setting adds no
  // brackets to it.
  auto one = Or(C, L(Cmp(C, "a", "=", "1")));
  EXPECT_EQ(Condition(one.get(), b, cf), "a = 1");
  // The first member already has a bracket node, so the setting leaves it at "(a = 1)" and does
  // not make it "((a = 1))"; only the bare "b = 2" gains a pair.
  auto andOfBr = And(C, L(Br(C, Cmp(C, "a", "=", "1")), Cmp(C, "b", "=", "2")));
  EXPECT_EQ(Condition(andOfBr.get(), b, cf), "(a = 1) And (b = 2)");
}

TEST_F(Expressions, SplitCondition) {
  // SplitCondition takes the tree over, returns the root to use from then on and points left at an
  // operand inside it. The pointer owns nothing, so it must be used before r is assigned the next
  // tree.
  TSQLExpressionItem* left = nullptr;
  // A bare column becomes "c = True".
  auto r = SplitCondition(Col(C, "c"), left);
  EXPECT_EQ(Sql(r.get(), Fast), "c = True");
  // Compares addresses: left is the operand node in the returned tree and not a copy of it.
  EXPECT_EQ(left, static_cast<TSQLExpressionOperatorBinary*>(r.get())->Expression());

  // "Not c" becomes "c = False" and the NOT node is gone.
  r = SplitCondition(Not(C, Col(C, "c")), left);
  ASSERT_TRUE(r->Is<TSQLExpressionOperatorBinary>());
  EXPECT_EQ(Sql(r.get(), Fast), "c = False");
  EXPECT_EQ(Sql(left, Fast), "c");

  // "Not (c)": the inner split gives the bracket node itself, so NOT stays.
  r = SplitCondition(Not(C, Br(C, Col(C, "c"))), left);
  EXPECT_TRUE(r->Is<TSQLExpressionNot>());
  // The bracketed column was still rewritten, but to True under the kept Not. Without brackets the
  // Not is folded into the value and gives False.
  EXPECT_EQ(Sql(r.get(), Fast), "Not (c = True)");

  // A comparison splits into itself with its left operand.
  r = SplitCondition(Cmp(C, "x", ">", "5"), left);
  EXPECT_EQ(Sql(left, Fast), "x");

  // A chain splits its first member.
  r = SplitCondition(And(C, L(Col(C, "a"), Cmp(C, "b", "=", "1"))), left);
  EXPECT_EQ(Sql(r.get(), Fast), "a = True And b = 1");
  EXPECT_EQ(Sql(left, Fast), "a");
}

TEST_F(Expressions, IsConditionAndMissingLeftOperand) {
  // The operator decides for a binary node: "||" yields a value, "<>" a condition. Brackets answer
  // for what they hold, and empty ones are no condition.
  EXPECT_FALSE(Bin(C, Col(C, "a"), "||", Col(C, "b"))->IsCondition());
  EXPECT_TRUE(Bin(C, Col(C, "a"), "<>", Col(C, "b"))->IsCondition());
  EXPECT_FALSE(Br(C, nullptr)->IsCondition());
  EXPECT_TRUE(Br(C, Cmp(C, "a", "<", "1"))->IsCondition());

  auto crit = Bin(C, nullptr, ">", Num(C, "5"));
  auto column = Col(C, "price");
  // Only a raw pointer is passed, so column stays owned by the test. The node puts a copy in the
  // empty place, which the address check below confirms.
  crit->SetMissingLeftOperand(column.get());
  EXPECT_EQ(Sql(crit.get(), Fast), "price > 5");
  auto other = Col(C, "other");
  // The left place is already filled, so this second call leaves "price" where it is.
  crit->SetMissingLeftOperand(other.get());
  EXPECT_EQ(Sql(crit.get(), Fast), "price > 5");
  EXPECT_NE(static_cast<TSQLExpressionOperatorBinary*>(crit.get())->Expression(), column.get());

  // Removing the left operand needs the same printed text.
  crit->RemoveLeftOperand(other.get());
  EXPECT_EQ(Sql(crit.get(), Fast), "price > 5");
  crit->RemoveLeftOperand(column.get());
  EXPECT_EQ(Sql(crit.get(), Fast), " > 5");  // the separator requested before the operator
}

TEST_F(Expressions, AbsorbItemsNegates) {
  auto target = NewNode<TSQLExpressionOr>(C);
  auto source = And(C, L(Col(C, "a"), Col(C, "b")));
  // The flag negates each member on its way over, following De Morgan: not (a And b) equals Not a
  // Or Not b. The members are moved, so source ends empty but still belongs to the test.
  target->AbsorbItems(*static_cast<TSQLExpressionLogicalCollection*>(source.get()), true);
  EXPECT_EQ(static_cast<TSQLExpressionAnd*>(source.get())->GetCount(), 0);
  EXPECT_EQ(Sql(target.get(), Fast), "Not a Or Not b");
}

}  // namespace
