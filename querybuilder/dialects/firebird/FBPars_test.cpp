/*
 * Checks the Firebird parser from text to tree and back to text. A table of statements is parsed,
 * printed, parsed again and cloned; further tests pin the error messages, the forms each server
 * version reads, the nesting limit and the shape of single trees. Trees are compared as text
 * signatures made by Tree, which adds the Firebird flags to the shared form. Tests create a
 * TFirebird, whose provider carries the server version and whose Ctx does the parsing.
 */
#include "FBPars.h"

#include <gtest/gtest.h>

#include <string>

#include "FBTestStatements.h"
#include "IBTestTrees.h"
#include "zqFbNodes.h"
#include "zqFbSynProvider.h"

namespace {
using fbt::Statement;

// The flags of Firebird's own CONTAINING and STARTING, which the shared signature does not know.
std::string FbFlags(const TastNodeBase* n) {
  // A flag starts with a space because it is set directly behind the class name, as in
  // "TFirebirdSQLExpressionContaining not=1(...". A node of neither class gives an empty string.
  std::string s;
  if (auto* c = dynamic_cast<const TFirebirdSQLExpressionContaining*>(n); c && c->Negated) s += " not=1";
  if (auto* c = dynamic_cast<const TFirebirdSQLExpressionStarting*>(n)) {
    if (c->WithKeyword) s += " with=1";
    if (c->Negated) s += " not=1";
  }
  return s;
}

// Comparisons of Firebird trees should go through this function. With the shared signature alone,
// a clone that lost Negated would look equal to its source.
std::string Tree(const TastNodeBase* n) {
  return ibt::Tree(n, FbFlags);
}

// The version is set before the first parse. The default, 2.5, reads every form that VersionGates
// switches on or off.
struct TFirebird : ibt::TDialect<TzqFirebirdSyntaxProvider> {
  explicit TFirebird(TzqFirebirdVersion v = svFirebird2_5) { Provider.SetServerVersion(v); }
};

class FBStatements : public ::testing::TestWithParam<Statement> {};

// The printed text is compared with the table's expected text in full, so spacing and keyword case
// count too.
TEST_P(FBStatements, ParseAndPrint) {
  TFirebird d;
  auto st = d.Ctx.ParseSelectStatement(GetParam().Text);
  EXPECT_EQ(d.Print(st.get()), GetParam().Printed);
}

// Printing keeps meaning: the print parses into the same tree, which prints the same.
TEST_P(FBStatements, RoundTrip) {
  // The second print is compared with the first one, not with the table, so this test judges
  // stability on its own even where ParseAndPrint fails.
  TFirebird d;
  auto st = d.Ctx.ParseSelectStatement(GetParam().Text);
  const std::string once = d.Print(st.get());
  auto again = d.Ctx.ParseSelectStatement(once);
  EXPECT_EQ(d.Print(again.get()), once);
  // Equal prints alone could hide a difference that the printer does not show, so the trees are
  // compared as well; the first print is shown on failure.
  EXPECT_EQ(Tree(again.get()), Tree(st.get())) << once;
  // The copy is checked by its signature, so fields that the signature omits are not covered.
  auto copy = st->Clone();
  EXPECT_EQ(Tree(copy.get()), Tree(st.get()));
}

// The table's Name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Table, FBStatements, ::testing::ValuesIn(fbt::kStatements),
                         [](const ::testing::TestParamInfo<Statement>& i) { return std::string(i.param.Name); });

// Texts no path reads, with the exact message and the position of the farthest token.
TEST(FBParse, RejectedStatements) {
  // Lines and positions count from 1, and the position starts again on each line. The end of the
  // text lies one past the last character: "select * from (select * from t)" has 31 characters, so
  // EOF is reported at 32.
  const struct {
    const char* Text;
    const char* Message;
  } cases[] = {
      // FOR UPDATE ends the statement: there is no WITH LOCK.
      {"select * from t for update of a with lock", "Unexpected token \"with\" at line 1, pos 33"},
      {"select * from t for update order by 1", "Unexpected token \"order\" at line 1, pos 28"},
      {"select * from (select * from t)", "Unexpected token \"EOF\" at line 1, pos 32"},
      {"select * from t cross join u", "Unexpected token \"cross\" at line 1, pos 17"},
      {"with r as (select 1 from t) select * from r order by 1 union select 1 from t",
       "Unexpected token \"union\" at line 1, pos 56"},
      {"select * from t order by a nulls", "Unexpected token \"EOF\" at line 1, pos 33"},
      {"select * from t plan join (t natural,)", "Unexpected token \")\" at line 1, pos 38"},
      {"select * from t plan t natural", "Unexpected token \"t\" at line 1, pos 22"},
      {"select * from t plan merge (sort (t natural))", "Unexpected token \")\" at line 1, pos 45"},
      {"select iif(a = 1, 2) from t", "Unexpected token \")\" at line 1, pos 20"},
      {"select substring(b, 1) from t", "Unexpected token \",\" at line 1, pos 19"},
      {"select upper(a) from t", "Unexpected token \"upper\" at line 1, pos 8"},
      {"select * from t where a similar 'x'", "Unexpected token \"'x'\" at line 1, pos 33"},
      {"select @ from t", "Unexpected token \"from\" at line 1, pos 10"},
      // An empty string alias names nothing (printed, it would vanish).
      {"select a '' from t", "Unexpected token \"''\" at line 1, pos 10"},
      {"select a,\n b as '' from t", "Unexpected token \"''\" at line 2, pos 7"},
      // Unterminated strings, binary strings and comments are error tokens where they begin.
      {"select x'0A from t", "Unexpected token \"x'0A from t\" at line 1, pos 8"},
      {"select * from t where a = 'x", "Unexpected token \"'x\" at line 1, pos 27"},
      {"select *\nfrom t /* open /* */", "Unexpected token \"/* open /* */\" at line 2, pos 8"},
  };
  // One context reads all the cases, so a rejected text must leave nothing behind that changes the
  // next message.
  TFirebird d;
  for (const auto& c : cases)
    EXPECT_EQ(d.StatementError(c.Text), std::string("Invalid SELECT statement.\r\n ") + c.Message) << c.Text;
}

// What each server version reads: CASE from 1.5, derived tables from 2, SIMILAR TO from 2.5;
// the rest of the table at every version.
TEST(FBParse, VersionGates) {
  const char* caseText = "select case when a = 1 then 2 end from t";
  const char* derived = "select * from (select a from t) d";
  // The derived table sits one level down here, so the version gate has to hold inside sub-queries
  // as well.
  const char* derivedInSubQuery = "select * from t where a in (select a from (select a from u) d)";
  const char* similar = "select * from t where b similar to 'a%'";
  const struct {
    TzqFirebirdVersion Version;
    bool Case, Derived, Similar;
  } versions[] = {{svFirebird1, false, false, false},
                  {svFirebird1_5, true, false, false},
                  {svFirebird2, true, true, false},
                  {svFirebird2_5, true, true, true}};
  for (const auto& v : versions) {
    TFirebird d(v.Version);
    // StatementError returns an empty string for a text that parses, so empty() must equal the
    // flag in the table.
    EXPECT_EQ(d.StatementError(caseText).empty(), v.Case) << v.Version;
    EXPECT_EQ(d.StatementError(derived).empty(), v.Derived) << v.Version;
    EXPECT_EQ(d.StatementError(derivedInSubQuery).empty(), v.Derived) << v.Version;
    EXPECT_EQ(d.StatementError(similar).empty(), v.Similar) << v.Version;
    EXPECT_EQ(d.StatementError("select iif(a = 1, 1, 2), a from t order by a nulls first"), "") << v.Version;
  }
  TFirebird fb1(svFirebird1);
  // A form that is switched off fails at its first token: the bracket after FROM here, the word
  // case in the next check.
  EXPECT_EQ(fb1.StatementError(derived), "Invalid SELECT statement.\r\n Unexpected token \"(\" at line 1, pos 15");
  EXPECT_EQ(fb1.StatementError(caseText), "Invalid SELECT statement.\r\n Unexpected token \"case\" at line 1, pos 8");
  // A change of version takes effect at the next parse of the same context.
  fb1.Provider.SetServerVersion(svFirebird2);
  EXPECT_EQ(fb1.StatementError(derived), "");
}

// Deep input fails naming the limit, never the stack.
TEST(FBParse, NestingLimit) {
  // The brackets are balanced, so the depth is the reason for the failure and not a missing ")".
  TFirebird d;
  std::string deep = "select * from t where a = ";
  for (int i = 0; i < 3000; ++i) deep += "(";
  deep += "1";
  for (int i = 0; i < 3000; ++i) deep += ")";
  EXPECT_NE(d.StatementError(deep).find("Text nested too deeply"), std::string::npos);
  // CASE nests through other rules than brackets do, so the limit is tried on that path too. Each
  // "then" opens the next CASE, and the same number of "end" closes them.
  std::string cases = "select ";
  for (int i = 0; i < 1000; ++i) cases += "case when a = 1 then ";
  cases += "1";
  for (int i = 0; i < 1000; ++i) cases += " end";
  EXPECT_NE(d.StatementError(cases + " from t").find("Text nested too deeply"), std::string::npos);
}

// --- Tree shapes ---

class FBTrees : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture object for each test, so no test sees a provider or context
  // that another one changed.
  TFirebird D;
  std::unique_ptr<TSQLSelectStatement> Parse(const std::string& text) { return D.Ctx.ParseSelectStatement(text); }
  // Without an index this is the first block of the statement.
  static TSQLSubQuerySelectExpression* Block(TSQLSubQueryExpressions& st, int i = 0) { return TFirebird::Block(st, i); }
  static TFirebirdSQLSubQuerySelectExpressionExtender* BlockExt(TSQLSubQueryExpressions& st) {
    return IBExtender<TFirebirdSQLSubQuerySelectExpressionExtender>(Block(st));
  }
  // A null result becomes the text "no condition", which lets tests compare strings without
  // checking the pointer first. With full set to false, a condition may lack its left operand.
  std::string Cond(const std::string& text, bool full = true) {
    auto e = D.Ctx.ParseCondition(text, full);
    return e ? Tree(e.get()) : "no condition";
  }
};

TEST_F(FBTrees, DataFilterStatement) {
  // FROM may be empty: the clause object still exists with a count of 0, and WHERE is read as the
  // keyword instead of a table name.
  auto st = Parse("select * from where a = 1");
  TSQLSubQuerySelectExpression* b = Block(*st);
  EXPECT_EQ(b->FromClause()->GetCount(), 0);
  EXPECT_TRUE(b->SelectItems()->GetItem(0)->Is<TSQLSelectItemAllColumns>());
  EXPECT_TRUE(b->Where()->Is<TSQLExpressionOperatorBinary>());
}

// PLAN is a token list with a space node before Natural, Index and Order.
TEST_F(FBTrees, PlanTokenList) {
  auto st = Parse("select * from a plan join (a natural, b index (ix1, ix2), c order ix3)");
  // PLAN hangs on the extender of the query block, whereas FOR UPDATE hangs on the extender of the
  // whole statement.
  TastNode* plan = BlockExt(*st)->Plan();
  ASSERT_TRUE(plan);
  EXPECT_EQ(D.Print(plan), "Join (a Natural, b Index (ix1, ix2), c Order ix3)");
  const std::string tree = Tree(plan);
  // Natural and Order stand directly in the item's list behind the space. Index is the first entry
  // of a list of its own, because plan_index_list builds one, hence the TastNodeWithList in that
  // part.
  for (const char* part :
       {"TastTokenKeyword'Join' TastNodeSpace kind=2", "TastNodeSpace kind=2 TastTokenKeyword'Natural'",
        "TastNodeSpace kind=2 TastNodeWithList(TastTokenKeyword'Index'",
        "TastNodeSpace kind=2 TastTokenKeyword'Order'"})
    EXPECT_NE(tree.find(part), std::string::npos) << part << "\n" << tree;
  // A block without PLAN has a null Plan. The statement is a temporary that dies with this line,
  // so the pointer must not be kept.
  EXPECT_EQ(BlockExt(*Parse("select * from t"))->Plan(), nullptr);
}

TEST_F(FBTrees, SelectClauseAndOrderBy) {
  // The three items cover the three values of NullsOrder: 2 for last, 1 for first and 0 where
  // NULLS is not written.
  auto st = Parse("select first 10 skip 20 * from t order by a desc nulls last, b nulls first, c");
  auto* ext = BlockExt(*st);
  ASSERT_TRUE(ext->FirstSkip());
  EXPECT_EQ(D.Print(ext->FirstSkip()->FirstCount()), "10");
  EXPECT_EQ(D.Print(ext->FirstSkip()->SkipCount()), "20");
  TSQLOrderByClause* order = st->OrderBy();
  ASSERT_TRUE(order);
  ASSERT_EQ(order->GetCount(), 3);
  auto item = [&](int i) { return dynamic_cast<TSQLOrderByItem*>(order->GetItem(i)); };
  EXPECT_TRUE(item(0)->Descending);
  EXPECT_EQ(item(0)->NullsOrder, 2);
  EXPECT_EQ(item(1)->NullsOrder, 1);
  EXPECT_EQ(item(2)->NullsOrder, 0);
  // tr1 goes to the transaction name and a remains the select item. The statement is held in tr
  // because the extender belongs to its tree.
  auto tr = Parse("select transaction tr1 a from t");
  EXPECT_EQ(BlockExt(*tr)->TransactionName()->Text(), "tr1");
}

TEST_F(FBTrees, WithClauseAndDerivedTable) {
  auto st = Parse("with recursive r (n) as (select 1 from t) select * from (select n from r) as d");
  // The WITH clause belongs to the statement, while the derived table is found in the FROM clause
  // of its first block.
  ASSERT_TRUE(st->WithClause());
  EXPECT_EQ(D.Print(st->WithClause()), "With Recursive r(n) As (Select 1 From t)");
  auto* q = dynamic_cast<TSQLFromQuery*>(Block(*st)->FromClause()->GetItem(0));
  ASSERT_TRUE(q);
  EXPECT_EQ(D.Print(q), "(Select n From r) As d");
}

TEST_F(FBTrees, FirebirdPredicates) {
  EXPECT_EQ(Cond("a not containing 'x'"),
            "TFirebirdSQLExpressionContaining not=1(TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'a')) "
            "TSQLExpressionConstant(TastTokenString''x''))");
  EXPECT_EQ(Cond("a starting with 'x'"),
            "TFirebirdSQLExpressionStarting with=1(TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'a')) "
            "TSQLExpressionConstant(TastTokenString''x''))");
  // This node type is a shared one, so its not=1 comes from the common signature and not from
  // FbFlags.
  EXPECT_EQ(Cond("a is not distinct from b"),
            "TSQLExpressionIsDistinctFrom not=1(TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'a')) "
            "TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'b')))");
  // SIMILAR TO uses the node type of LIKE, and only LikeKeyword tells the two apart. The type is
  // asserted first because the static casts below rely on it.
  auto like = D.Ctx.ParseCondition("a not similar to 'x'", true);
  ASSERT_TRUE(like->Is<TSQLExpressionLikeTemplate>());
  EXPECT_EQ(static_cast<TSQLExpressionLikeTemplate*>(like.get())->LikeKeyword, "Similar To");
  EXPECT_TRUE(static_cast<TSQLExpressionLikeTemplate*>(like.get())->Negated);
  // Without a left operand, for a criteria cell.
  for (const char* c : {"containing 'x'", "similar to 'a'", "is distinct from 1", "= false"})
    EXPECT_NE(Cond(c, false), "no condition") << c;
}

TEST_F(FBTrees, ForUpdateAndFunctions) {
  auto st = Parse("select * from t for update of a, t.b");
  auto* fu = IBExtender<TFirebirdSQLSelectStatementExtender>(st.get())->ForUpdate();
  ASSERT_TRUE(fu);
  EXPECT_EQ(fu->GetCount(), 2);
  EXPECT_TRUE(D.Ctx.ParseExpression("count(distinct x)")->Is<TSQLExpressionAggregate>());
  // DISTINCT turns even an unknown function name into an aggregate, ALL does not, and list is an
  // aggregate by its name alone.
  EXPECT_TRUE(D.Ctx.ParseExpression("myfunc(distinct x)")->Is<TSQLExpressionAggregate>());
  EXPECT_TRUE(D.Ctx.ParseExpression("myfunc(all x)")->Is<TSQLExpressionFunction>());
  EXPECT_TRUE(D.Ctx.ParseExpression("list(x)")->Is<TSQLExpressionAggregate>());
  EXPECT_TRUE(D.Ctx.ParseExpression("substring(a from 1)")->Is<TSQLExpressionFunctionSubString>());
  EXPECT_TRUE(D.Ctx.ParseExpression("case when a = 1 then 1 end")->Is<TSQLExpressionCaseFunction>());
  EXPECT_TRUE(D.Ctx.ParseExpression("@v")->Is<TSQLExpressionParameter>());
}
}  // namespace
