/*
 * Parses texts with the universal dialect and checks the trees, their printed form and the errors;
 * the limit tests run the SQL-92 dialect as well. The fixture supplies a context, through which
 * statements, expressions and conditions are parsed, and Print turns a tree back into text so that
 * it can be parsed again. A separate test covers how a context takes over settings from builders
 * and from another context. The last tests feed very deep and very long texts, where the outcome
 * is either a complete tree or an error that names the limit.
 */
#include "UNIVERSALPars.h"

#include <gtest/gtest.h>

#include "zqAST.h"
#include "zqASTTestTrees.h"
#include "zqBaseSQLContext.h"
#include "zqBaseScanner.h"
#include "zqDialectTestFixture.h"
#include "zqMetadataContainer.h"
#include "zqSQL92SynProvider.h"
#include "zqSQLBuilder.h"
#include "zqSQLContext.h"
#include "zqScriptedProvider.h"
#include "zqUniversalSynProvider.h"

class UniversalParse : public TzqDialectParseTest<TzqUniversalSyntaxProvider, TzqSQLContext> {
 protected:
  // The first member of the statement as a plain select block. It is null when that member is of
  // another class, and callers use the result unchecked, so pass only simple selects.
  TSQLSubQuerySelectExpression* Block(TSQLSelectStatement& st) {
    return dynamic_cast<TSQLSubQuerySelectExpression*>(st.GetMember(0));
  }
  // Only a SQL error counts as a rejection. Any other exception leaves the function and fails the
  // test instead of passing for a refused text.
  bool Parses(const std::string& text) {
    try {
      Ctx.ParseSelectStatement(text);
      return true;
    } catch (const EzqSQLError&) {
      return false;
    }
  }
};

// Several pairs differ in one detail. "t.*" parses but "t . *" does not, because the scanner makes
// ".*" one token only when the two characters touch. A comparison is taken as the first argument
// of f but not as the second. A sub-query in FROM needs an alias, while a function call there does
// not. One closing semicolon is allowed, two are not.
TEST_F(UniversalParse, AcceptedAndRejected) {
  struct {
    const char* Text;
    bool Ok;
  } cases[] = {
      {"select", true},
      {"select * from", true},
      {"select * from where a = 1", true},
      {"select a b, c as d, 'x' e, f = g + 1 from t", true},
      {"select t.* from t", true},
      {"select t . * from t", false},
      {"select * from a join b join c on c.x = b.x on b.y = a.y", true},
      {"select * from (select 1 x)", false},
      {"select * from (select 1 x) q", true},
      {"select [a b], `c`, \"d\" from [my table]", true},
      {"select user from t", true},
      {"select count(*), count(distinct a), f(a > 1, 2) from t", true},
      {"select f(1, a > 1) from t", false},
      {"select 1;", true},
      {"select 1;;", false},
      {"select 1 union all select 2 order by 1", true},
      {"select ~ 5, ~5 from t", true},
      {"select * from f(1, 2) g", true},
      {"select * from f()", true},
      {"select * from (a join b on a.x = b.x)", true},
      {"select * from t where a = @p and b = :q and c = ? and d = @1", true},
      {"select extract(year from d) from t", false},
      {"select left(a, 2), microsecond(t) from t", true},
  };
  for (const auto& c : cases) EXPECT_EQ(Parses(c.Text), c.Ok) << c.Text;
}

TEST_F(UniversalParse, QuotedIdentifiersOfAllThreeStyles) {
  auto st = Ctx.ParseSelectStatement("select [a]]b], `c``d`, \"e\"\"f\" from [my table]");
  auto* items = Block(*st)->SelectItems();
  ASSERT_EQ(items->GetCount(), 3);
  const char* expected[] = {"a]b", "c`d", "e\"f"};
  // A closing quote written twice stands for one in the name, whichever quote is used: [a]]b]
  // gives a]b. A quoted name also counts as case sensitive, although the provider may treat plain
  // names otherwise.
  for (int i = 0; i < 3; ++i) {
    auto* e = dynamic_cast<TSQLSelectItemExpression*>(items->GetItem(i));
    ASSERT_TRUE(e);
    auto* col = dynamic_cast<TSQLExpressionColumn*>(e->Expression());
    ASSERT_TRUE(col);
    auto* id = dynamic_cast<TastTokenIdentifier*>(col->Column()->Part(0));
    ASSERT_TRUE(id);
    EXPECT_EQ(id->Text(), expected[i]);
    EXPECT_TRUE(id->CaseSensitive());
  }
}

TEST_F(UniversalParse, ParametersConditionsAndFunctions) {
  auto e = Ctx.ParseExpression("@p");
  auto* p = dynamic_cast<TSQLExpressionParameter*>(e.get());
  ASSERT_TRUE(p);
  // The marker and the name are two tokens, so each is kept in a node of its own.
  EXPECT_EQ(p->Marker()->Text(), "@");
  EXPECT_EQ(p->ParameterName()->Text(), "p");
  e = Ctx.ParseExpression("f(a > 1, 2)");
  auto* f = dynamic_cast<TSQLExpressionFunction*>(e.get());
  ASSERT_TRUE(f);
  e = Ctx.ParseExpression("upper(a)");
  ASSERT_TRUE(dynamic_cast<TSQLExpressionFunction*>(e.get()));
  // A function the provider knows is printed in the provider's spelling; group_concat below is
  // unknown and keeps the spelling of the text.
  EXPECT_EQ(Print(e.get()), "Upper(a)");
  e = Ctx.ParseExpression("count(*)");
  ASSERT_TRUE(dynamic_cast<TSQLExpressionAggregate*>(e.get()));
  // DISTINCT is kept on any call, an aggregate of the server's that the provider does not name.
  e = Ctx.ParseExpression("group_concat(distinct a)");
  ASSERT_TRUE(dynamic_cast<TSQLExpressionAggregate*>(e.get()));
  EXPECT_EQ(Print(e.get()), "group_concat(Distinct a)");
  auto c = Ctx.ParseCondition("= True", false);
  ASSERT_TRUE(c);
  auto* bin = dynamic_cast<TSQLExpressionOperatorBinary*>(c.get());
  ASSERT_TRUE(bin);
  // The text starts with the operator, so the tree has no left operand. Code that walks such a
  // condition must expect null here.
  EXPECT_EQ(bin->Expression(), nullptr);
  for (const char* cell : {"= 5", "<> 'a'", "Is Not Null", "Not Like 'a%'", "Between 1 And 2", "In (1, 2)"}) {
    EXPECT_NE(Ctx.ParseCondition(cell, false), nullptr) << cell;
    // The second argument decides whether a condition may lack its left operand: with true the
    // same texts give null, not an exception.
    EXPECT_EQ(Ctx.ParseCondition(cell, true), nullptr) << cell;
  }
}

// Compares the first print with the second, not with the source, since printing may change case
// and layout. What must hold is that printed text parses and prints as itself.
TEST_F(UniversalParse, RoundTripWithQuotedNames) {
  const char* texts[] = {"select a, \"b c\" from t where x = 1", "select * from a left outer join b on a.x = b.x"};
  for (const char* t : texts) {
    auto st = Ctx.ParseSelectStatement(t);
    const std::string once = Print(st.get());
    auto again = Ctx.ParseSelectStatement(once);
    EXPECT_EQ(Print(again.get()), once) << t;
  }
}

// Trees built in code print with the brackets their meaning needs and parse back equal.
TEST_F(UniversalParse, TreesBuiltInCodeParseBackWithTheirMeaning) {
  for (auto& c : tt::PrecedenceCases(&Ctx)) {
    // Some trees have no text this dialect can read back; the case itself says so.
    if (!c.parses) continue;
    SCOPED_TRACE(c.name);
    const std::string printed = TastNode::BuildSQLText(c.tree.get(), Ctx.SQLBuilder());
    auto again = Ctx.ParseCondition(printed);
    ASSERT_TRUE(again) << printed;
    // Two checks are needed: equal meaning shows that no bracket was lost, equal text that none is
    // added on the second print.
    EXPECT_EQ(tt::Meaning(again.get()), tt::Meaning(c.tree.get())) << printed;
    EXPECT_EQ(TastNode::BuildSQLText(again.get(), Ctx.SQLBuilder()), printed);
  }
}

// The builder setters copy settings into the context's own builders (which stay the same
// objects) and signal one change each; Assign takes the providers and all six settings in
// one change, never the container.
TEST(ContextSettings, BuilderSettersAndAssign) {
  TzqUniversalSyntaxProvider universal;
  TzqSQL92SyntaxProvider sql92;
  TScriptedProvider meta;
  TzqSQLContext source, target;
  // Declared after target, so it would end first while target still pointed to it; the last line
  // of the test detaches it for that reason.
  TzqMetadataContainer container(nullptr, &target);
  source.SetSyntaxProvider(&universal);
  source.SetMetadataProvider(&meta);
  target.SetSyntaxProvider(&sql92);
  target.SetMetadataContainer(&container);
  int changes = 0;
  target.OnChange = [&](TzqUpdatablePersistent*) { ++changes; };

  using Getter = TSQLBuilder& (TastContext::*)() const;
  using Setter = void (TastContext::*)(const TSQLBuilder&);
  // Getter and setter of each builder as member pointers, so one loop runs the same checks on all
  // six.
  const struct {
    const char* name;
    Getter get;
    Setter set;
  } builders[] = {
      {"SQLBuilder", &TastContext::SQLBuilder, &TastContext::SetSQLBuilder},
      {"SQLBuilderQuoteAll", &TastContext::SQLBuilderQuoteAll, &TastContext::SetSQLBuilderQuoteAll},
      {"SQLBuilderUnquoted", &TastContext::SQLBuilderUnquoted, &TastContext::SetSQLBuilderUnquoted},
      {"SQLBuilderRealNames", &TastContext::SQLBuilderRealNames, &TastContext::SetSQLBuilderRealNames},
      {"SQLBuilderRealNamesUnquoted", &TastContext::SQLBuilderRealNamesUnquoted,
       &TastContext::SetSQLBuilderRealNamesUnquoted},
      {"SQLBuilderForLists", &TastContext::SQLBuilderForLists, &TastContext::SetSQLBuilderForLists},
  };
  for (const auto& b : builders) {
    SCOPED_TRACE(b.name);
    // The address is kept to show that the setter copies values and does not swap in the builder
    // it is given. Settings is a local of the loop body, so a kept reference to it would dangle.
    TSQLBuilder* own = &(target.*b.get)();
    TSQLBuilderFast settings;
    settings.SetKeywordFormat(zkfUpperCase);
    settings.SetRightMargin(33);
    changes = 0;
    (target.*b.set)(settings);
    EXPECT_EQ(&(target.*b.get)(), own);
    EXPECT_EQ(own->KeywordFormat(), zkfUpperCase);
    EXPECT_EQ(own->RightMargin(), 33);
    EXPECT_GE(changes, 1);
    changes = 0;
    (target.*b.set)(*own);  // its own builder: nothing happens
    EXPECT_EQ(changes, 0);
  }

  // The loop above left upper case and margin 33 in the target. The source gets lower case and 71,
  // so values found after Assign can only have come from it.
  for (const auto& b : builders) (source.*b.get)().SetKeywordFormat(zkfLowerCase);
  source.SQLBuilderForLists().SetRightMargin(71);
  changes = 0;
  target.Assign(source);
  // Two providers and six builders change, yet the handler hears of it once.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(target.SyntaxProvider(), &universal);
  EXPECT_EQ(target.MetadataProvider(), &meta);
  EXPECT_EQ(target.MetadataContainer(), &container);
  for (const auto& b : builders) EXPECT_EQ((target.*b.get)().KeywordFormat(), zkfLowerCase) << b.name;
  EXPECT_EQ(target.SQLBuilderForLists().RightMargin(), 71);
  EXPECT_NE(&target.SQLBuilder(), &source.SQLBuilder());
  TSQLBuilderFast notAContext;
  // Assign takes any persistent object at compile time, so a source that is not a context is
  // refused at run time.
  EXPECT_THROW(target.Assign(notAContext), Exception);
  target.SetMetadataContainer(nullptr);
}

// Readings of a construct that may be read two ways cost their recognition once per
// position: these texts took seconds to minutes when every way was followed anew.
TEST(ParseLimits, NestedReadingsCostLinearTime) {
  auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  TzqUniversalSyntaxProvider universal;
  TzqSQL92SyntaxProvider sql92;
  for (TzqBaseSyntaxProvider* provider :
       {static_cast<TzqBaseSyntaxProvider*>(&universal), static_cast<TzqBaseSyntaxProvider*>(&sql92)}) {
    SCOPED_TRACE(provider->ClassName());
    TzqSQLContext ctx;
    ctx.SetSyntaxProvider(provider);
    // A hundred "f(", one a and a hundred ")" make 200 + 1 + 100 = 301 characters, which print
    // unchanged after "Select ".
    auto calls = ctx.ParseSelectStatement("SELECT " + repeat("f(", 100) + "a" + repeat(")", 100));
    EXPECT_EQ(TastNode::BuildSQLText(calls.get(), ctx.SQLBuilder()).size(), std::string("Select ").size() + 301);
    // Brackets that open a value or a sub-query, never closed: five runs of 25, then of 400.
    const struct {
      // Brackets per run. With 25 the text has 8 + 5 * (2 + 25 + 8) = 183 characters, so the end
      // token is reported at 184, one past the last. With 400 the nesting limit is met before the
      // end of the text.
      int Depth;
      std::string Message;
    } open[] = {{25, "Invalid SELECT statement.\r\n Unexpected token \"EOF\" at line 1, pos 184"},
                {400, "Invalid SELECT statement.\r\n Text nested too deeply"}};
    for (const auto& o : open) {
      try {
        ctx.ParseSelectStatement("SELECT a" + repeat(", " + repeat("(", o.Depth) + "SELECT a", 5));
        ADD_FAILURE() << o.Depth;
      } catch (const EzqSQLError& e) {
        // Tests for a prefix: rfind from position 0 can only match at the start, so whatever
        // follows the message is ignored.
        EXPECT_EQ(std::string(e.what()).rfind(o.Message, 0), 0u) << e.what();
      }
    }
    ctx.SetSyntaxProvider(nullptr);
  }
}

// Counts the nodes a walk enters and leaves.
class CountingVisitor : public TastNodeVisitor {
 public:
  int Entered = 0, Left = 0;

 protected:
  // Returning null does not cut the walk short: the count below expects the children to be entered
  // all the same.
  std::unique_ptr<TastVisitParam> EnterNode(TastNodeBase*, TastNodeBase*, TastVisitParam*) override {
    ++Entered;
    return nullptr;
  }
  void LeaveNode(TastNodeBase*, TastVisitParam*, TastNodeBase*, TastVisitParam*) override { ++Left; }
};

// Lengths of the long texts: shorter under the address sanitizer, whose every step is
// slower (the full lengths run in the plain build).
#ifdef __SANITIZE_ADDRESS__
constexpr int kLong = 5000;
#else
// The numbers in the case names hold for this value: kLong / 5 is the 20000 of the first IN list,
// and 1000 in the sanitizer build. Change both together.
constexpr int kLong = 100000;
#endif

// Deep nesting and long lists in both dialects: a parse error that names the limit, or a
// tree that prints, copies, walks and frees at any length (flat operator chains too).
TEST(ParseLimits, DeepNestingAndLongListsFailWithTheLimitOrParse) {
  auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  const std::string deep = "Text nested too deeply";
  // Nested texts must hit the limit, flat ones must parse whatever their length. The case sum_1000
  // joins 1000 additions to a chain of 1000 multiplications, which binds tighter and so becomes
  // the right side of the last plus.
  const struct {
    const char* name;
    std::string text;
    std::string limit;  // empty: parses
  } cases[] = {
      {"brackets", "select * from where " + repeat("(", 3000) + "a = 1" + repeat(")", 3000), deep},
      {"expression_brackets", "select " + repeat("(", 3000) + "a" + repeat(")", 3000) + " from t", deep},
      {"unary_minus", "select " + repeat("- ", 10000) + "a from t", deep},
      {"not_chain", "select * from t where " + repeat("not ", 10000) + "a = 1", deep},
      {"sub_queries",
       "select * from t where a in " + repeat("(select b from u where b in ", 2000) + "(1)" + repeat(")", 2000), deep},
      {"in_list_20000", "select * from t where a in (0" + repeat(", 1", kLong / 5) + ")", ""},
      {"sum_1000", "select a" + repeat(" + a", 1000) + " * b" + repeat(" * b", 999) + " from t", ""},
      {"sum_100000", "select a" + repeat(" + a", kLong) + " from t", ""},
      {"product_10000", "select * from t where a = b" + repeat(" * b", kLong / 10), ""},
      {"concatenation_10000", "select a" + repeat(" || 'x'", kLong / 10) + " as s from t", ""},
      {"in_list_200000", "select * from t where a in (0" + repeat(",1", 2 * kLong) + ")", ""},
  };
  TzqUniversalSyntaxProvider universal;
  TzqSQL92SyntaxProvider sql92;
  for (TzqBaseSyntaxProvider* provider :
       {static_cast<TzqBaseSyntaxProvider*>(&universal), static_cast<TzqBaseSyntaxProvider*>(&sql92)}) {
    TzqSQLContext ctx;
    ctx.SetSyntaxProvider(provider);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " / " + provider->ClassName());
      try {
        auto st = ctx.ParseSelectStatement(c.text);
        // A text that should have met the limit but parsed is caught here; the opposite case is
        // caught in the handler below.
        EXPECT_TRUE(c.limit.empty());
        ASSERT_TRUE(st);
        // The tree prints, copies, walks and frees at any length.
        const std::string printed = TastNode::BuildSQLText(st.get(), ctx.SQLBuilder());
        auto copy = st->Clone();
        EXPECT_EQ(TastNode::BuildSQLText(copy.get(), ctx.SQLBuilder()), printed);
        TastNodeList all;
        // The original is counted by one walk and the copy by another, so equal numbers show both
        // that the walks agree and that Clone lost no node.
        GetChildrenRecursive(st.get(), all);
        int descendants = 0;
        ForEachDescendant(copy.get(), [&descendants](TastNodeBase*) { ++descendants; });
        EXPECT_EQ(descendants, static_cast<int>(all.size()));
        CountingVisitor v;
        v.Visit(st.get(), nullptr);
        // The visitor also enters the node it starts from, which the descendant count leaves out.
        EXPECT_EQ(v.Entered, descendants + 1);
        EXPECT_EQ(v.Left, v.Entered);
        // No result is checked for these three calls; they have to get through a tree of this size
        // without exhausting the stack.
        ResetStatsRecursive(st.get());
        st->UpdateStatsRecursive();
        st->UnbindAll(true);
      } catch (const EzqSQLError& e) {
        // With an empty limit this compares only the general heading, so the next line is what
        // fails a text that should have parsed.
        EXPECT_EQ(std::string(e.what()).rfind("Invalid SELECT statement.\r\n " + c.limit, 0), 0u) << e.what();
        EXPECT_FALSE(c.limit.empty());
      }
    }
    ctx.SetSyntaxProvider(nullptr);
  }
}
