/*
 * Checks which statements the InterBase grammar accepts, what trees it builds and how they print.
 * One table of statements drives two parameterised tests: the first compares the print with an
 * expected text, the second parses that print again and compares the trees. Another table lists
 * texts that must fail, with their exact messages. The remaining tests look at single nodes,
 * mostly through a fixture that owns a dialect object and gives short ways to a query block, its
 * extender and the text form of a tree.
 */
#include "IBPars.h"

#include <gtest/gtest.h>

#include <string>

#include "IBTestTrees.h"
#include "zqIBSynProvider.h"

namespace {
using ibt::Tree;
using TInterBase = ibt::TDialect<TzqIBSyntaxProvider>;

// One row of the table. Printed must match to the letter, but it may differ from Text in spacing,
// keyword case and words that change nothing: "order by 2 desc, a asc" prints as "Order By 2 Desc,
// a", since ascending is the default. Name becomes part of the test's name, so it has to be unique
// and consist of letters, digits and underscores.
struct Statement {
  const char* Name;
  const char* Text;
  const char* Printed;  // by the one-line builder
};

// Every statement of this table is also printed, parsed and printed again (RoundTrip).
const Statement kStatements[] = {
    {"data_filter", "select * from where a = 1", "Select * From  Where a = 1"},
    {"empty_select_list", "select from", "Select From"},
    {"order_by_then_for_update", "select * from t order by 1 desc for update of a, b;",
     "Select * From t Order By 1 Desc FOR UPDATE OF a, b"},
    {"for_update_plain", "select a from t for update", "Select a From t FOR UPDATE"},
    {"unions_print_in_keyword_case", "select * from t union all select * from u UNION select * from v order by 1",
     "Select * From t Union All Select * From u Union Select * From v Order By 1"},
    {"procedures", "select * from p(1, 'x') as q, s x", "Select * From p(1, 'x') As q, s x"},
    {"cross_is_an_alias", "select * from t cross join u on t.a = u.a", "Select * From t cross Join u On t.a = u.a"},
    {"join_kinds",
     "select * from a inner join b on a.x = b.x left outer join c on 1 = 1 right join d on 1 = 1 full join e on 1 = 1",
     "Select * From a Inner Join b On a.x = b.x Left Outer Join c On 1 = 1 Right Join d On 1 = 1 Full Join e On 1 = 1"},
    {"nested_joins", "select * from a join b join c on b.x = c.x on a.y = b.y",
     "Select * From a Join b Join c On b.x = c.x On a.y = b.y"},
    {"nested_comma_join", "select * from a join b, c on a.y = b.y", "Select * From a Join b, c On a.y = b.y"},
    {"plan_join", "select * from t plan join (t natural, u index (i1, i2), v order i3)",
     "Select * From t Plan Join (t Natural, u Index (i1, i2), v Order i3)"},
    {"plan_sort_merge", "select * from t plan sort merge (sort (t natural), (u natural))",
     "Select * From t Plan Sort Merge (Sort (t Natural), (u Natural))"},
    {"plan_merge_after_having", "select a from t group by a having count(*) > 1 plan merge (t index (i))",
     "Select a From t Group By a Having count(*) > 1 Plan Merge (t Index (i))"},
    {"first_skip_distinct", "select first 10 skip 5 distinct a from t", "Select First 10 Skip 5 Distinct a From t"},
    {"first_takes_a_primary", "select first (5 + 5) skip ? all a from t", "Select First (5 + 5) Skip ? All a From t"},
    {"transaction", "select transaction tr1 * from t", "Select Transaction tr1 * From t"},
    {"first_then_bracketed_item", "select first a (b) from t", "Select First a (b) From t"},
    {"table_columns", "select a.* from t a", "Select a.* From t a"},
    {"closing_semicolon", "select a from t;", "Select a From t"},
    {"or_and_not", "select * from t where a = 1 and not b <> 2 or (c > 3)",
     "Select * From t Where a = 1 And Not b <> 2 Or (c > 3)"},
    {"aggregates_and_functions",
     "select * from t where count(*) > 1 and sum(distinct a) > 0 and myfunc(a, 1) = 2 and coalesce(a, b) = 1 and "
     "s.t.f(1) = 2 and f() = 0",
     "Select * From t Where count(*) > 1 And Sum(Distinct a) > 0 And myfunc(a, 1) = 2 And coalesce(a, b) = 1 And "
     "s.t.f(1) = 2 And f() = 0"},
    // ALL is what an aggregate does without a word; DISTINCT is kept on any call.
    {"aggregate_all_is_dropped", "select max(all a), count(distinct b), myfunc(distinct c), myfunc(all c) from t",
     "Select Max(a), Count(Distinct b), myfunc(Distinct c), myfunc(c) From t"},
    {"quoted_names", "select \"VALUE\", \"a\"\"b\", \"Mixed Case\" from \"t\" where \"DATE\" > 1",
     "Select \"VALUE\", \"a\"\"b\", \"Mixed Case\" From \"t\" Where \"DATE\" > 1"},
    // InterBase 2020 reads TRUE as its boolean: a column of the name keeps its quotes.
    {"keywords_as_names", "select max, \"TRUE\", count from avg where sum = min",
     "Select max, \"TRUE\", count From avg Where sum = min"},
    {"brackets", "select * from t where (a + 1) * 2 > 3 and ((a = 1))",
     "Select * From t Where (a + 1) * 2 > 3 And ((a = 1))"},
    {"signs", "select * from t where a = - 1 and - - 1 = b and ~a = +b",
     "Select * From t Where a = -1 And - -1 = b And ~ a = +b"},
    {"sub_queries", "select * from t where a = (select b from t) and a in ((select b from t))",
     "Select * From t Where a = (Select b From t) And a In ((Select b From t))"},
    {"quantified",
     "select * from t where a > all (select b from u) and a = some (select b from u) and a <> any (select c from v)",
     "Select * From t Where a > All(Select b From u) And a = Some(Select b From u) And a <> Any(Select c From v)"},
    {"comparison_operators",
     "select * from t where a != b and a !> b and a !< b and a <= b and a >= b and a < b and a > b and a <> b",
     "Select * From t Where a != b And a !> b And a !< b And a <= b And a >= b And a < b And a > b And a <> b"},
    {"predicates",
     "select * from t where a is not null and b not like 'x%' escape '!' and c not between 1 and 2 and d not in (1, 2) "
     "and e in (select f from u) and exists (select 1 from u)",
     "Select * From t Where a Is Not Null And b Not Like 'x%' Escape '!' And c Not Between 1 And 2 And d Not In (1, 2) "
     "And e In (Select f From u) And Exists(Select 1 From u)"},
    {"containing_starting_singular",
     "select a from t where a containing 'x' and b not containing 'y' and c starting with 'z' and d not starting 'w' "
     "and singular (select 1 from t)",
     "Select a From t Where a Containing 'x' And b Not Containing 'y' And c Starting With 'z' And d Not Starting 'w' "
     "And Singular(Select 1 From t)"},
    {"not_over_containing", "select * from t where not a containing 'x'", "Select * From t Where Not a Containing 'x'"},
    {"casts",
     "select cast(a as double precision), cast(a as national character varying (10)), cast(a as decimal(10, 2)), "
     "cast(a as d1), cast(a as varchar), cast(a as nchar varying(3)), cast(a as blob), cast(a as numeric) from t",
     "Select Cast(a As Double Precision), Cast(a As National Character Varying(10)), Cast(a As Decimal(10,2)), "
     "Cast(a As d1), Cast(a As VarChar), Cast(a As NChar Varying(3)), Cast(a As BLOb), Cast(a As Numeric) From t"},
    {"cast_types",
     "select cast(a as smallint), cast(a as integer), cast(a as float), cast(a as date), cast(a as time), "
     "cast(a as timestamp), cast(a as char(2)), cast(a as s.dom) from t",
     "Select Cast(a As SmallInt), Cast(a As Integer), Cast(a As Float), Cast(a As Date), Cast(a As Time), Cast(a As "
     "TimeStamp), Cast(a As Char(2)), Cast(a As s.dom) From t"},
    {"parameters", "select ? 1, ?, :name, :1 from t", "Select ?1, ?, :name, :1 From t"},
    {"constants", "select x 'Total', y as \"Q r\", rdb$db_key, USER, null, 0x1F, 1.5e3, .5, 'it''s' from t",
     "Select x \"Total\", y As \"Q r\", RDB$DB_Key, User, Null, 0x1F, 1.5e3, .5, 'it''s' From t"},
    {"arithmetic", "select a || b || 'c', a * (b + c), 7 / 2 * 3, a - b + c from t",
     "Select a || b || 'c', a * (b + c), 7 / 2 * 3, a - b + c From t"},
    {"group_by_having", "select a, count(*) from t group by a, b having count(*) > 1 order by 2 desc, a asc",
     "Select a, count(*) From t Group By a, b Having count(*) > 1 Order By 2 Desc, a"},
    {"true_compares_with_a_column", "select * from t where a = \"TRUE\"", "Select * From t Where a = \"TRUE\""},
    {"no_binary_strings", "select x'0A' from t", "Select x \"0A\" From t"},
    {"comments_between_tokens", "select a /* the a */ from t -- the table\nwhere b = 1", "Select a From t Where b = 1"},
};

// Holds no state. Both tests below make their own dialect object, so one row cannot influence
// another and any row can be run alone by its name.
class IBStatements : public ::testing::TestWithParam<Statement> {};

// Parses and prints once. The row closing_semicolon, for example, reads "select a from t;" and
// expects "Select a From t": the semicolon is accepted but not printed.
TEST_P(IBStatements, ParseAndPrint) {
  TInterBase d;
  auto st = d.Ctx.ParseSelectStatement(GetParam().Text);
  EXPECT_EQ(d.Print(st.get()), GetParam().Printed);
}

// Printing keeps meaning: the print parses into the same tree, which prints the same.
TEST_P(IBStatements, RoundTrip) {
  TInterBase d;
  auto st = d.Ctx.ParseSelectStatement(GetParam().Text);
  // The second parse reads this print and not the text of the row, so whatever the printer writes
  // must itself be valid input for the grammar.
  const std::string once = d.Print(st.get());
  auto again = d.Ctx.ParseSelectStatement(once);
  // The two checks catch different errors. Equal prints show that printing has settled after one
  // pass, yet a print that was read differently could still come out the same; equal trees exclude
  // that. The print is added to the message because it is the text that was misread.
  EXPECT_EQ(d.Print(again.get()), once);
  EXPECT_EQ(Tree(again.get()), Tree(st.get())) << once;
  // A copy keeps the InterBase parts of the tree.
  auto copy = st->Clone();
  EXPECT_EQ(Tree(copy.get()), Tree(st.get()));
}

// The lambda turns the row's Name into the last part of the test name, as in
// "Table/IBStatements.RoundTrip/plan_join". Without it the tests would be numbered, and a new row
// in the middle would shift the names of those after it.
INSTANTIATE_TEST_SUITE_P(Table, IBStatements, ::testing::ValuesIn(kStatements),
                         [](const ::testing::TestParamInfo<Statement>& i) { return std::string(i.param.Name); });

// FIRST and SKIP read the shortest count that leaves a select list: a call as the count prints
// in brackets, as "First f(c) x" would read as First f with the item (c) x. The print reads
// back as the same calls, in brackets.
TEST(IBParse, ACallAsFirstOrSkipCountPrintsInBrackets) {
  TInterBase d;
  auto st = d.Ctx.ParseSelectStatement("select first f(all c) skip count(all d) x from t");
  const std::string once = d.Print(st.get());
  // ALL is dropped in both calls and each call gains brackets, so "f(all c)" comes out as
  // "(f(c))". The item x stays outside them.
  EXPECT_EQ(once, "Select First (f(c)) Skip (Count(d)) x From t");
  auto again = d.Ctx.ParseSelectStatement(once);
  EXPECT_EQ(d.Print(again.get()), once);
  const std::string tree = Tree(st.get()), reread = Tree(again.get());
  // The two calls make different nodes: f is an ordinary function with a list of arguments, while
  // count is an aggregate with one argument. The first tree must hold the bare call, and the tree
  // read back the same call inside a brackets node, which shows that the brackets come from the
  // printer and not from the parser.
  for (const char* call : {"TSQLExpressionFunction(TSQLQualifiedName(TastTokenIdentifier'f') TSQLExpressionsList("
                           "TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'c'))))",
                           "TSQLExpressionAggregate(TSQLQualifiedName(TastTokenIdentifier'count') "
                           "TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'd')))"}) {
    EXPECT_NE(tree.find(call), std::string::npos) << tree;
    EXPECT_NE(reread.find(std::string("TSQLExpressionBrackets(") + call + ")"), std::string::npos) << reread;
  }
  // The select list read back must hold x alone. Had a count been read too short, a part of the
  // call would have turned up in this list.
  EXPECT_NE(reread.find("TSQLSelectItems(TSQLSelectItemExpression(TSQLExpressionColumn(TSQLObjectColumn("
                        "TastTokenIdentifier'x'))))"),
            std::string::npos);
}

// Texts no path reads, with the exact message and the position of the farthest token.
TEST(IBParse, RejectedStatements) {
  // Positions count from 1 and start again on each line. In "select * from t for update order by
  // 1" the word "order" begins at column 28, the first token that cannot follow FOR UPDATE. When
  // the text merely ends too soon, the token is EOF, one past the last character: "select * from t
  // cross join u" has 28 characters, so 29 is reported, as cross was read as an alias and the join
  // still needs its ON. In the last row one closing mark does not end two opened comments, so
  // comments nest.
  const struct {
    const char* Text;
    const char* Message;
  } cases[] = {
      {"select * from t for update order by 1", "Unexpected token \"order\" at line 1, pos 28"},
      {"select * from t where a in (select b from u for update)", "Unexpected token \"for\" at line 1, pos 45"},
      {"(select * from t) union (select * from u)", "Unexpected token \"(\" at line 1, pos 1"},
      {"select * from (select * from t) d", "Unexpected token \"(\" at line 1, pos 15"},
      {"select * from t cross join u", "Unexpected token \"EOF\" at line 1, pos 29"},
      {"select * from t natural join u", "Unexpected token \"natural\" at line 1, pos 17"},
      {"select * from s.t", "Unexpected token \".\" at line 1, pos 16"},
      {"select skip 5 a from t", "Unexpected token \"skip\" at line 1, pos 8"},
      {"select a. * from t", "Unexpected token \"*\" at line 1, pos 11"},
      {"select a from t;;", "Unexpected token \";\" at line 1, pos 17"},
      {"select * from t where upper(a) = 'X'", "Unexpected token \"upper\" at line 1, pos 23"},
      {"select * from t where extract(year from d) = 1", "Unexpected token \"extract\" at line 1, pos 23"},
      {"select * from t where trim(a) = 'x'", "Unexpected token \"trim\" at line 1, pos 23"},
      {"select * from t where gen_id(g, 1) = 1", "Unexpected token \"gen_id\" at line 1, pos 23"},
      {"select current_date from t", "Unexpected token \"current_date\" at line 1, pos 8"},
      {"select * from t where s.t.c = 1", "Unexpected token \"=\" at line 1, pos 29"},
      {"select * from t where value > 1", "Unexpected token \"value\" at line 1, pos 23"},
      {"select * from t where date '2001-01-01' = d", "Unexpected token \"date\" at line 1, pos 23"},
      {"select * from t where a < > 1", "Unexpected token \">\" at line 1, pos 27"},
      {"select case when a = 1 then 1 end from t", "Unexpected token \"when\" at line 1, pos 13"},
      {"select a % 2 from t", "Unexpected token \"%\" at line 1, pos 10"},
      {"select * from t where a = 1 intersect select * from u", "Unexpected token \"intersect\" at line 1, pos 29"},
      {"select {d '2001-01-01'} from t", "Unexpected token \"{d '2001-01-01'}\" at line 1, pos 8"},
      {"select :, a from t", "Unexpected token \",\" at line 1, pos 9"},
      {"select * from t plan (t natural u natural)", "Unexpected token \"u\" at line 1, pos 33"},
      // An empty string alias names nothing (printed, it would vanish).
      {"select a '' from t", "Unexpected token \"''\" at line 1, pos 10"},
      {"select a,\n b as '' from t", "Unexpected token \"''\" at line 2, pos 7"},
      // Unterminated strings, names and comments are error tokens where they begin.
      {"select * from t where a = 'x", "Unexpected token \"'x\" at line 1, pos 27"},
      {"select \"a from t", "Unexpected token \"\"a from t\" at line 1, pos 8"},
      {"select * from t /* open\nstill open", "Unexpected token \"/* open\nstill open\" at line 1, pos 17"},
      {"select *\nfrom t where b = /* x /* y */ z", "Unexpected token \"/* x /* y */ z\" at line 2, pos 18"},
  };
  // One dialect object serves all the rows, so a failed parse must leave nothing behind that would
  // change the message of the next.
  TInterBase d;
  for (const auto& c : cases)
    EXPECT_EQ(d.StatementError(c.Text), std::string("Invalid SELECT statement.\r\n ") + c.Message) << c.Text;
}

// A procedure without arguments prints without brackets, which the server requires (it
// refuses "p()"); read again it is a FROM object of that name, which the server reads as the
// same procedure.
TEST(IBParse, ProcedureWithoutArgumentsPrintsWithoutBrackets) {
  TInterBase d;
  auto st = d.Ctx.ParseSelectStatement("select * from p() q");
  auto* from = dynamic_cast<TSQLSubQuerySelectExpression*>(st->GetMember(0))->FromClause();
  // The brackets make this a function node although it has no arguments. Read back, "p q" is a
  // plain FROM object, so the two trees differ and the statement cannot be a row of kStatements,
  // where RoundTrip demands equal trees.
  ASSERT_TRUE(from->GetItem(0)->Is<TSQLFromFunction>());
  EXPECT_EQ(d.Print(st.get()), "Select * From p q");
}

// --- Tree shapes ---

class IBTrees : public ::testing::Test {
 protected:
  // The framework makes a new fixture object for each test, so D is never shared between tests. As
  // a member it also outlives the trees that a test body keeps in its local variables.
  TInterBase D;
  // The caller owns the statement. The raw pointers which the tests take from it, to blocks,
  // extenders and clauses, last only as long as that owner, so it has to be kept in a variable.
  std::unique_ptr<TSQLSelectStatement> Parse(const std::string& text) { return D.Ctx.ParseSelectStatement(text); }
  // Counts union members from 0; without an index it gives the first, which is the whole query
  // when there is no union.
  static TSQLSubQuerySelectExpression* Block(TSQLSubQueryExpressions& st, int i = 0) {
    return TInterBase::Block(st, i);
  }
  // Looks at the first block only. The FOR UPDATE clause is not found here, as it hangs on the
  // extender of the statement.
  static TIBSQLSubQuerySelectExpressionExtender* BlockExt(TSQLSubQueryExpressions& st) {
    return IBExtender<TIBSQLSubQuerySelectExpressionExtender>(Block(st));
  }
  // Gives the tree of a condition as text. A failed parse comes back as null and is turned into
  // "no condition", so tests can compare success and failure in the same way. With full set to
  // false the left operand may be missing.
  std::string Cond(const std::string& text, bool full = true) {
    auto e = D.Ctx.ParseCondition(text, full);
    return e ? Tree(e.get()) : "no condition";
  }
  std::string Expr(const std::string& text) { return Tree(D.Ctx.ParseExpression(text).get()); }
};

// The FROM list may be empty, and the clause node exists even then, so code that walks it needs to
// test the count and not the pointer. The star still makes one select item, whereas "select from"
// makes none.
TEST_F(IBTrees, DataFilterStatement) {
  auto st = Parse("select * from where a = 1");
  TSQLSubQuerySelectExpression* b = Block(*st);
  ASSERT_TRUE(b->FromClause());
  EXPECT_EQ(b->FromClause()->GetCount(), 0);
  ASSERT_EQ(b->SelectItems()->GetCount(), 1);
  EXPECT_TRUE(b->SelectItems()->GetItem(0)->Is<TSQLSelectItemAllColumns>());
  // The WHERE part of a statement and the same text parsed as a condition on its own must give the
  // same tree.
  EXPECT_EQ(Tree(b->Where()), Cond("a = 1"));
  EXPECT_TRUE(b->Where()->Is<TSQLExpressionOperatorBinary>());
  auto empty = Parse("select from");
  EXPECT_EQ(Block(*empty)->SelectItems()->GetCount(), 0);
  EXPECT_EQ(Block(*empty)->FromClause()->GetCount(), 0);
}

TEST_F(IBTrees, OperatorChainsAndLogicalLists) {
  auto e = D.Ctx.ParseExpression("a - b + c");
  auto* plus = dynamic_cast<TSQLExpressionOperatorBinary*>(e.get());
  ASSERT_TRUE(plus);
  // The top node is the last operator, so the chain groups to the left as (a - b) + c. With 5, 3
  // and 1 that is 3, while grouping to the right would give 1.
  EXPECT_EQ(plus->OperatorText(), "+");
  EXPECT_TRUE(plus->Expression()->Is<TSQLExpressionOperatorBinary>());
  auto m = D.Ctx.ParseExpression("a + b * c");
  // Multiplication binds tighter, so b * c becomes the right operand of the plus.
  EXPECT_TRUE(dynamic_cast<TSQLExpressionOperatorBinary*>(m.get())->RightOperand()->Is<TSQLExpressionOperatorBinary>());
  auto o = D.Ctx.ParseCondition("a = 1 or b = 2 or c = 3", true);
  // Three conditions joined by OR make one list of three and not two nested pairs. The check of
  // the class comes before the static_cast on the next line, which relies on it.
  ASSERT_TRUE(o->Is<TSQLExpressionOr>());
  EXPECT_EQ(static_cast<TSQLExpressionOr*>(o.get())->GetCount(), 3);
  // Two NOT words are kept as two nested nodes; they do not cancel each other out.
  EXPECT_EQ(Cond("not not a = 1"),
            "TSQLExpressionNot(TSQLExpressionNot(TSQLExpressionOperatorBinary(TSQLExpressionColumn(TSQLObjectColumn("
            "TastTokenIdentifier'a')) TSQLOperator'=' TSQLExpressionConstant(TastTokenNumber'1'))))");
}

TEST_F(IBTrees, UnionMembersKeepTheirWords) {
  auto st = Parse("select a from t union all select b from u Union select c from v");
  ASSERT_EQ(st->GetMemberCount(), 3);
  // The first member has no union word in the text and holds the default "Union". The others keep
  // the word as it was typed, here "union" and "Union", and ALL belongs to the member that follows
  // it. Printing takes the keyword case from the builder all the same, as the row
  // unions_print_in_keyword_case shows.
  EXPECT_EQ(st->GetMember(0)->UnionOperator, "Union");
  EXPECT_EQ(st->GetMember(1)->UnionOperator, "union");
  EXPECT_TRUE(st->GetMember(1)->UnionAll);
  EXPECT_EQ(st->GetMember(2)->UnionOperator, "Union");
  EXPECT_FALSE(st->GetMember(2)->UnionAll);
}

TEST_F(IBTrees, NestedJoinsAndCommas) {
  auto st = Parse("select * from a join b join c on b.x = c.x on a.y = b.y, d");
  TSQLFromClause* from = Block(*st)->FromClause();
  // The three items are a, the group of b and c, and d. The first ON closes the innermost open
  // join, so "b.x = c.x" belongs to c inside the group, and the second ON joins the whole group to
  // a.
  ASSERT_EQ(from->GetCount(), 3);
  auto* g = dynamic_cast<TSQLFromGroup*>(from->GetItem(1));
  ASSERT_TRUE(g);
  ASSERT_EQ(g->GetCount(), 2);
  auto* inner = dynamic_cast<TSQLJoinKindInner*>(g->JoinKind());
  ASSERT_TRUE(inner);
  EXPECT_FALSE(inner->InnerWritten);  // a plain JOIN
  EXPECT_TRUE(g->GetItem(1)->JoinKind()->Is<TSQLJoinKindInner>());
  EXPECT_EQ(D.Print(g->GetItem(1)->JoinCondition()), "b.x = c.x");
  EXPECT_EQ(D.Print(g->JoinCondition()), "a.y = b.y");
  // A source after a comma has no join kind at all, so callers must allow for null here.
  EXPECT_EQ(from->GetItem(2)->JoinKind(), nullptr);
}

TEST_F(IBTrees, SelectClauseParts) {
  auto st = Parse("select transaction tr1 first 10 skip 5 distinct a from t");
  auto* ext = BlockExt(*st);
  // Stops the test when a part is missing, since the lines below use these pointers without a
  // check of their own.
  ASSERT_TRUE(ext && ext->TransactionName() && ext->FirstSkip());
  EXPECT_EQ(ext->TransactionName()->Text(), "tr1");
  EXPECT_EQ(D.Print(ext->FirstSkip()->FirstCount()), "10");
  EXPECT_EQ(D.Print(ext->FirstSkip()->SkipCount()), "5");
  EXPECT_TRUE(Block(*st)->SelectMode()->Is<TSQLSubQuerySelectModeDistinct>());
  auto plain = Parse("select * from t");
  // From here on ext points into the second statement. A statement without these parts still has
  // its extender; only the fields in it are null.
  ext = BlockExt(*plain);
  EXPECT_FALSE(ext->TransactionName() || ext->FirstSkip() || ext->Plan());
  EXPECT_EQ(IBExtender<TIBSQLSelectStatementExtender>(plain.get())->ForUpdate(), nullptr);
  // FIRST a (b): the FIRST value a and the select item (b), not a call a(b) and no items.
  auto first = Parse("select first a (b) from t");
  EXPECT_EQ(Block(*first)->SelectItems()->GetCount(), 1);
  EXPECT_TRUE(BlockExt(*first)->FirstSkip()->FirstCount()->Is<TSQLExpressionColumn>());
}

TEST_F(IBTrees, PlanNodes) {
  auto st = Parse("select * from t plan sort merge (sort (t natural), (u natural))");
  auto* plan = dynamic_cast<TIBSQLPlanExpression*>(BlockExt(*st)->Plan());
  ASSERT_TRUE(plan);
  // PlanKind is 4 for SORT MERGE, 3 for SORT and 0 for brackets without a word. All three occur in
  // this one plan: the outer expression is 4, and its two members are 3 and 0.
  EXPECT_EQ(plan->PlanKind, 4);
  ASSERT_EQ(plan->GetCount(), 2);
  auto* first = dynamic_cast<TIBSQLPlanExpression*>(plan->GetItem(0));
  auto* second = dynamic_cast<TIBSQLPlanExpression*>(plan->GetItem(1));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->PlanKind, 3);
  EXPECT_EQ(second->PlanKind, 0);
  auto* t = dynamic_cast<TIBSQLPlanItem*>(first->GetItem(0));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->AccessKind, 0);
  EXPECT_EQ(D.Print(t->Relation()), "t");
  // The plan items cover the other ways of access: INDEX gives AccessKind 1 with its index names
  // as children, two here, and ORDER gives 2. The NATURAL item above has 0.
  auto j = Parse("select * from t plan join (u index (i1, i2), v order i3)");
  plan = dynamic_cast<TIBSQLPlanExpression*>(BlockExt(*j)->Plan());
  auto* u = dynamic_cast<TIBSQLPlanItem*>(plan->GetItem(0));
  auto* v = dynamic_cast<TIBSQLPlanItem*>(plan->GetItem(1));
  EXPECT_EQ(u->AccessKind, 1);
  EXPECT_EQ(u->GetCount(), 2);
  EXPECT_EQ(v->AccessKind, 2);
  // Printing an item alone shows that the name after ORDER was kept along with the table.
  EXPECT_EQ(D.Print(v), "v Order i3");
}

// A column after OF may carry a table name; "t.b" stays one column node, so the list counts two.
TEST_F(IBTrees, ForUpdateColumns) {
  auto st = Parse("select * from t for update of a, t.b");
  TIBSQLForUpdateClause* fu = IBExtender<TIBSQLSelectStatementExtender>(st.get())->ForUpdate();
  ASSERT_TRUE(fu);
  ASSERT_EQ(fu->GetCount(), 2);
  EXPECT_TRUE(fu->GetItem(1)->Is<TSQLObjectColumn>());
  EXPECT_EQ(D.Print(fu->GetItem(1)), "t.b");
  auto plain = Parse("select * from t for update");
  // Without OF the clause exists and is empty. A statement with no FOR UPDATE has a null clause
  // instead, so the pointer tells whether the words were written and the count only tells about
  // columns.
  EXPECT_EQ(IBExtender<TIBSQLSelectStatementExtender>(plain.get())->ForUpdate()->GetCount(), 0);
}

TEST_F(IBTrees, AggregatesAndFunctions) {
  auto star = D.Ctx.ParseExpression("count(*)");
  ASSERT_TRUE(star->Is<TSQLExpressionAggregate>());
  // The star is not stored as an argument: a null argument is what marks count(*).
  EXPECT_EQ(static_cast<TSQLExpressionAggregate*>(star.get())->Argument(), nullptr);
  auto all = D.Ctx.ParseExpression("count(all a)");
  EXPECT_EQ(static_cast<TSQLExpressionAggregate*>(all.get())->DistinctMode, 0);
  auto f = D.Ctx.ParseExpression("myfunc(distinct a)");
  // DISTINCT makes an aggregate node even of a name that is no known aggregate, and DistinctMode 1
  // records the word. The mode 0 above is what ALL leaves behind. The word ALL does not have this
  // effect on the class: "f(all c)" in an earlier test is an ordinary function.
  ASSERT_TRUE(f->Is<TSQLExpressionAggregate>());
  EXPECT_EQ(static_cast<TSQLExpressionAggregate*>(f.get())->DistinctMode, 1);
}

// A parameter keeps its mark and its name or number as two tokens, which is why "? 3" may be
// written with a space.
TEST_F(IBTrees, ParametersAndConstants) {
  EXPECT_EQ(Expr("? 3"), "TSQLExpressionParameter(TastTokenSymbol'?' TastTokenNumber'3')");
  EXPECT_EQ(Expr(":x"), "TSQLExpressionParameter(TastTokenSymbol':' TastTokenIdentifier'x')");
  // NULL is stored in one spelling however it was typed, so trees that differ only in its letter
  // case compare equal.
  for (const char* n : {"null", "NULL", "Null"}) EXPECT_EQ(Expr(n), "TSQLExpressionConstant(TastTokenKeyword'Null')");
  // The type is kept as a list of tokens and spaces, with its words in their printed spelling. No
  // space node stands before the bracket, so "varying (10)" prints as "Varying(10)".
  EXPECT_EQ(Expr("cast(a as national char varying (10))"),
            "TSQLExpressionCast(TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'a')) TSQLTypeStandard("
            "TastNodeWithList(TastTokenKeyword'National' TastNodeSpace kind=2 TastTokenKeyword'Char' TastNodeSpace "
            "kind=2 TastTokenKeyword'Varying' TastTokenSymbol'(' TastTokenNumber'10' TastTokenSymbol')')))");
}

// A criteria cell's condition may leave out its left operand (FullCondition off).
TEST_F(IBTrees, ConditionsWithoutLeftOperand) {
  const char* shortForms[] = {"= 5",       "> 3",    "is null",        "not like 'a%'",     "between 1 and 2",
                              "in (1, 2)", "= true", "containing 'x'", "starting with 'x'", "= any (select a from t)"};
  // Each short form is tried twice: it must parse with FullCondition off and fail with it on. The
  // second check makes sure that a whole condition, where the flag is set, is never accepted
  // without its left operand.
  for (const char* c : shortForms) {
    EXPECT_NE(Cond(c, false), "no condition") << c;
    EXPECT_EQ(Cond(c, true), "no condition") << c;
  }
  // The missing operand leaves no placeholder: the node holds only the operator and the right
  // side, so code that reads the left one must expect that it is absent.
  EXPECT_EQ(Cond("= true", false),
            "TSQLExpressionOperatorBinary(TSQLOperator'=' TSQLExpressionConstant(TastTokenKeyword'True'))");
  // The flag permits the short forms and does not demand them, so a complete comparison parses as
  // before.
  EXPECT_TRUE(D.Ctx.ParseCondition("a = true", false)->Is<TSQLExpressionOperatorBinary>());
  // NOT over CONTAINING without a left operand is the NOT of the predicate; NOT LIKE is the
  // negated predicate.
  EXPECT_TRUE(D.Ctx.ParseCondition("not containing 'x'", false)->Is<TSQLExpressionNot>());
  auto like = D.Ctx.ParseCondition("not like 'x%'", false);
  ASSERT_TRUE(like->Is<TSQLExpressionLikeTemplate>());
  EXPECT_TRUE(static_cast<TSQLExpressionLikeTemplate*>(like.get())->Negated);
  // A lone column or a lone boolean is a value and not a condition, even where the left operand
  // may be left out.
  EXPECT_EQ(Cond("a", false), "no condition");
  EXPECT_EQ(Cond("true", false), "no condition");
  // CONTAINING and STARTING are conditions for the designer.
  EXPECT_TRUE(D.Ctx.ParseCondition("containing 'x'", false)->IsCondition());
  EXPECT_TRUE(D.Ctx.ParseCondition("a starting 'x'", true)->IsCondition());
}

// Covers the entries that read a fragment and not a statement. An object name has one part in this
// dialect, so "s.t" gives null.
TEST_F(IBTrees, OtherEntries) {
  EXPECT_TRUE(D.Ctx.ParseObjectName("t"));
  EXPECT_FALSE(D.Ctx.ParseObjectName("s.t"));
  // The outer quotes are removed and the doubled quote inside becomes one, so the stored text is
  // a"b. The quoted flag remembers how the name was written.
  EXPECT_EQ(Tree(D.Ctx.ParseIdentifier("\"a\"\"b\"").get()), "TastTokenIdentifier'a\"b' quoted=1");
  EXPECT_TRUE(D.Ctx.ParseFromSource("p(1) x")->Is<TSQLFromFunction>());
  EXPECT_TRUE(D.Ctx.ParseSelectItem("t.*")->Is<TSQLSelectItemAllTableColumns>());
}
}  // namespace
