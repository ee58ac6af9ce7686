// DB2 parsing through the SQL context: the trees built for statements, FROM sources,
// conditions and expressions, the DB2 clauses in their extenders, the errors raised, and
// the keywords that may stand as names.
#include "DB2Pars.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "DB2Scan.h"
#include "DB2Tokens.h"
#include "zqAST.h"
#include "zqASTUtils.h"
#include "zqBaseSQLContext.h"
#include "zqDB2SynProvider.h"
#include "zqDialectTestFixture.h"

namespace {
// Fixture for most of the tests below. Statements, conditions and expressions are parsed through
// Ctx, and the helpers dig out the parts of the tree that the tests compare. The pointers they
// return lead into the parsed tree, so the unique_ptr that holds the tree must stay alive and
// unchanged while such a pointer is in use.
class DB2Parse : public TzqDialectParseTest<TzqDB2SyntaxProvider> {
 protected:
  // A missing node prints as "<null>", so a comparison fails with a readable message instead of a
  // crash.
  std::string Print(TastNode* n) { return n ? TastNode::BuildSQLText(n, Ctx.SQLBuilder()) : "<null>"; }
  std::unique_ptr<TSQLSelectStatement> Statement(const std::string& text) {
    auto st = Ctx.ParseSelectStatement(text);
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. The
    // text goes into the failure message so that the input can be seen.
    EXPECT_TRUE(st) << text;
    return st;
  }
  static TSQLSelectItem* Item(TSQLSubQueryExpressions& st, int i) {
    // The cast is unchecked and i is passed on as it is, so a test must ask for an item that the
    // block has.
    return static_cast<TSQLSelectItem*>(Block(st)->SelectItems()->GetItem(i));
  }
  static TSQLExpressionItem* ItemExpression(TSQLSubQueryExpressions& st, int i) {
    // Gives null when the item is not an expression item; Print then shows "<null>".
    auto* e = dynamic_cast<TSQLSelectItemExpression*>(Item(st, i));
    return e ? e->Expression() : nullptr;
  }
  static std::string AliasOf(TSQLSubQueryExpressions& st, int i) {
    // An item with no alias and an item that is not an expression both give the empty string.
    auto* e = dynamic_cast<TSQLSelectItemExpression*>(Item(st, i));
    return e && e->Alias() ? std::string(e->Alias()->AliasName()->Text()) : "";
  }
  // Reaches the extender through the same template as the builder, so the tests look at the very
  // fields the tree building sets.
  static TDB2SQLSelectStatementExtender& Clauses(TSQLSelectStatement& st) {
    return DB2Extender<TDB2SQLSelectStatementExtender>(st);
  }
  static TDB2SQLFetchFirst* FetchFirst(TSQLSubQuerySelectExpression& q) {
    return DB2Extender<TDB2SubQuerySelectExpressionExtender>(q).FetchFirst();
  }
  std::string ErrorOf(const std::string& text) { return StatementError(text, "no error"); }
};

// FROM with no source before WHERE still parses, and the condition after it is kept as the filter
// of the block.
TEST_F(DB2Parse, DataFilterRoad) {
  auto st = Statement("select * from where a = 1");
  ASSERT_EQ(st->GetMemberCount(), 1);
  TSQLSubQuerySelectExpression* q = Block(*st);
  // ASSERT ends the test here on failure, since the lines below go through these pointers.
  ASSERT_TRUE(q && q->FromClause());
  // The clause node exists but holds no source; it is not left null.
  EXPECT_EQ(q->FromClause()->GetCount(), 0);
  auto* cmp = dynamic_cast<TSQLExpressionOperatorBinary*>(q->Where());
  ASSERT_TRUE(cmp);
  EXPECT_EQ(Print(cmp->Expression()), "a");
  EXPECT_EQ(Print(cmp->RightOperand()), "1");
  // A filter that is not a condition is refused at its end, never read as a table "where".
  EXPECT_EQ(ErrorOf("select * from where x"),
            "Invalid SELECT statement.\r\n Unexpected token \"EOF\" at line 1, pos 22");
  // The text is 20 characters long with its trailing space, so the end of input is reported one
  // past it, at 21.
  EXPECT_EQ(ErrorOf("select * from where "),
            "Invalid SELECT statement.\r\n Unexpected token \"EOF\" at line 1, pos 21");
}

TEST_F(DB2Parse, ErrorsNameTheFarthestToken) {
  struct Err {
    const char* Text;
    const char* Message;
  } cases[] = {
      {"select a first from t", "Invalid SELECT statement.\r\n Unexpected token \"first\" at line 1, pos 10"},
      {"select a from t with ur for read only",
       "Invalid SELECT statement.\r\n Unexpected token \"for\" at line 1, pos 25"},
      {"select day\r\nfrom t", "Invalid SELECT statement.\r\n Unexpected token \"from\" at line 2, pos 1"},
      // An unterminated string or comment is one token where it starts.
      {"select a from t where b = 'open", "Invalid SELECT statement.\r\n Unexpected token \"'open\" at line 1, pos 27"},
      {"select a\nfrom t /* no end\nwhere a = 1",
       "Invalid SELECT statement.\r\n Unexpected token \"/* no end\nwhere a = 1\" at line 2, pos 8"},
      {"select \"a from t", "Invalid SELECT statement.\r\n Unexpected token \"\"a from t\" at line 1, pos 8"},
  };
  // The cases share this one line, so the text is added to the failure to tell them apart.
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.Text), c.Message) << c.Text;
  // Brackets nested 3000 deep must be refused with an error message of their own.
  std::string deep = "select * from where " + std::string(3000, '(') + "a = 1" + std::string(3000, ')');
  // rfind with start 0 can match at index 0 alone, so this compares the beginning of the message
  // and leaves the rest of it open.
  EXPECT_EQ(ErrorOf(deep).rfind("Invalid SELECT statement.\r\n Text nested too deeply", 0), 0u);
  // The two entries report failure differently: a broken condition gives null here, a broken
  // expression throws.
  EXPECT_EQ(Ctx.ParseCondition("a ="), nullptr);
  // YEARS is a duration unit and not a function name, while YEAR(d) parses in the Expressions
  // test.
  EXPECT_THROW(Ctx.ParseExpression("YEARS(d)"), EzqSQLError);
}

// ORDER BY alone stays with the statement; followed by FETCH FIRST it moves to the block. Both
// places are looked at in the first two cases, so a sort stored in the wrong one, or in both,
// would show.
TEST_F(DB2Parse, OrderByAndFetchFirstFindTheirPlace) {
  auto st = Statement("select a from t order by a");
  EXPECT_TRUE(st->OrderBy());
  EXPECT_FALSE(Block(*st)->OrderBy());
  EXPECT_FALSE(FetchFirst(*Block(*st)));

  st = Statement("select a from t order by a fetch first 3 rows only");
  EXPECT_FALSE(st->OrderBy());
  ASSERT_TRUE(Block(*st)->OrderBy());
  ASSERT_TRUE(FetchFirst(*Block(*st)));
  EXPECT_EQ(FetchFirst(*Block(*st))->RowCount()->Text(), "3");

  // In a union the pair belongs to the last block: member 1 has both parts, member 0 has no FETCH
  // FIRST, and the statement has no ORDER BY.
  st = Statement("select a from t union select b from u order by 1 fetch first 1 row only");
  ASSERT_EQ(st->GetMemberCount(), 2);
  EXPECT_FALSE(st->OrderBy());
  EXPECT_FALSE(FetchFirst(*Block(*st, 0)));
  EXPECT_TRUE(Block(*st, 1)->OrderBy());
  EXPECT_TRUE(FetchFirst(*Block(*st, 1)));

  st = Statement("select a from t fetch first row only");
  ASSERT_TRUE(FetchFirst(*Block(*st)));
  // No count is different from a count of 1: the pointer stays null and the printed text has no
  // number.
  EXPECT_EQ(FetchFirst(*Block(*st))->RowCount(), nullptr);
  EXPECT_EQ(Print(st.get()), "Select a From t Fetch First Row Only");
}

TEST_F(DB2Parse, StatementClausesGoToTheExtender) {
  // Three clauses at once, in the order in which select_statement_tail reads them.
  auto st = Statement("select * from t for read only optimize for 10 rows with ur");
  EXPECT_TRUE(dynamic_cast<TDB2SQLForReadOnlyClause*>(Clauses(*st).ForClause()));
  ASSERT_TRUE(Clauses(*st).OptimizeFor());
  EXPECT_EQ(Clauses(*st).OptimizeFor()->RowCount()->Text(), "10");
  ASSERT_TRUE(Clauses(*st).Isolation());
  // The source has "ur" in lower case; the builder takes the text from its own table, so it is
  // upper case here.
  EXPECT_EQ(Clauses(*st).Isolation()->IsolationLevel()->Text(), "UR");
  EXPECT_EQ(Clauses(*st).Isolation()->LockMode(), nullptr);

  // The closing semicolon is accepted and leaves no trace in the printed text.
  st = Statement("select a from t for update of t.a, b with rs use and keep share locks;");
  auto* upd = dynamic_cast<TDB2SQLForUpdateClause*>(Clauses(*st).ForClause());
  ASSERT_TRUE(upd);
  ASSERT_EQ(upd->GetCount(), 2);
  // A listed column is an object column and not a column expression, also when it has a table in
  // front, as t.a does.
  EXPECT_STREQ(upd->GetItem(0)->ClassName(), "TSQLObjectColumn");
  EXPECT_EQ(Clauses(*st).Isolation()->LockMode()->Text(), "Share");
  EXPECT_EQ(Print(st.get()), "Select a From t For Update Of t.a, b With RS Use And Keep Share Locks");

  // Checks that FETCH does not end up in the class used for READ.
  st = Statement("select a from t for fetch only");
  EXPECT_TRUE(dynamic_cast<TDB2SQLForFetchOnlyClause*>(Clauses(*st).ForClause()));
}

TEST_F(DB2Parse, CommonTableExpressions) {
  // The ORDER BY stands inside the brackets of c, so it must be found on the statement of c. The
  // first item has a column list and the second has none, which covers both forms.
  auto st = Statement("with c (x, y) as (select a, b from t order by a), d as (select 1 from c) select x from c");
  ASSERT_TRUE(st->WithClause());
  ASSERT_EQ(st->WithClause()->GetCount(), 2);
  TSQLWithClauseItem* c = st->WithClause()->GetItem(0);
  EXPECT_EQ(c->Name()->Text(), "c");
  ASSERT_TRUE(c->Columns());
  EXPECT_EQ(c->Columns()->GetCount(), 2);
  ASSERT_TRUE(c->Statement());
  EXPECT_TRUE(c->Statement()->OrderBy());
  // A missing column list is a null pointer, not an empty list.
  EXPECT_EQ(st->WithClause()->GetItem(1)->Columns(), nullptr);
}

// The mends of the select list: ALL and DISTINCT are quantifiers, CURRENT DATE a register.
TEST_F(DB2Parse, QuantifiersAndRegistersInTheSelectList) {
  // distinct may stand as a name, so the text could also be read as a column distinct with the
  // alias a. The two checks after the mode rule that out: the item is a, and it has no alias.
  auto st = Statement("select distinct a from t");
  EXPECT_TRUE(dynamic_cast<TSQLSubQuerySelectModeDistinct*>(Block(*st)->SelectMode()));
  EXPECT_EQ(Print(ItemExpression(*st, 0)), "a");
  EXPECT_EQ(AliasOf(*st, 0), "");

  // Here too all could be a column with the alias a. The count of two would be the same in that
  // reading, so it is the mode that tells them apart.
  st = Statement("select all a, b from t");
  EXPECT_TRUE(dynamic_cast<TSQLSubQuerySelectModeAll*>(Block(*st)->SelectMode()));
  EXPECT_EQ(Block(*st)->SelectItems()->GetCount(), 2);

  // Four uses of one word: a register, a register with an alias, a plain column, and a column with
  // an alias, since "current lock" lacks the word timeout that the register needs.
  st = Statement("select current date, current date d, current, current lock from t");
  EXPECT_STREQ(ItemExpression(*st, 0)->ClassName(), "TSQLExpressionConstant");
  EXPECT_EQ(Print(ItemExpression(*st, 0)), "Current Date");
  EXPECT_EQ(AliasOf(*st, 0), "");
  EXPECT_EQ(AliasOf(*st, 1), "d");
  EXPECT_STREQ(ItemExpression(*st, 2)->ClassName(), "TSQLExpressionColumn");
  EXPECT_STREQ(ItemExpression(*st, 3)->ClassName(), "TSQLExpressionColumn");  // no register CURRENT LOCK
  EXPECT_EQ(AliasOf(*st, 3), "lock");

  // Keywords as names; the first reading of "from from from" is the table with its alias.
  st = Statement("select a from from from");
  // The first "from" opens the clause and is not an alias of a; the second is the table and the
  // third its alias.
  EXPECT_EQ(AliasOf(*st, 0), "");
  auto* from = dynamic_cast<TSQLFromObject*>(Block(*st)->FromClause()->GetItem(0));
  ASSERT_TRUE(from && from->Alias());
  EXPECT_EQ(Print(from->ObjectName()), "from");
  EXPECT_EQ(from->Alias()->AliasName()->Text(), "from");
}

TEST_F(DB2Parse, IdentifiersKeepTheirText) {
  // Without the C++ escapes the input is "Order ""Id""". The outer quotes go, and a doubled quote
  // inside becomes a single one.
  auto id = Ctx.ParseIdentifier("\"Order \"\"Id\"\"\"");
  ASSERT_TRUE(id);
  EXPECT_EQ(id->Text(), "Order \"Id\"");
  // Quoting is what makes the name case sensitive; the bare DaTa below keeps its letters but is
  // not.
  EXPECT_TRUE(id->CaseSensitive());
  id = Ctx.ParseIdentifier("DaTa");
  ASSERT_TRUE(id);
  EXPECT_EQ(id->Text(), "DaTa");
  EXPECT_FALSE(id->CaseSensitive());
  auto name = Ctx.ParseObjectName("db.s.\"T x\"");
  ASSERT_TRUE(name);
  EXPECT_EQ(name->PartCount(), 3);
  // Printing puts the quotes back around the part that was quoted, and the plain parts stay bare.
  EXPECT_EQ(Print(name.get()), "db.s.\"T x\"");
}

TEST_F(DB2Parse, FromSources) {
  // A row gives a source, the class of the node it must become and its printed text. The ONLY row
  // prints without its keyword and brackets, because the builder drops them.
  struct Src {
    const char* Text;
    const char* Class;
    const char* Printed;
  } cases[] = {
      {"t x tablesample bernoulli (10) repeatable (5)", "TSQLFromObject",
       "t x TableSample Bernoulli (10) Repeatable(5)"},
      {"t tablesample system (2.5)", "TSQLFromObject", "t TableSample System(2.5)"},
      {"only (s.t) x", "TSQLFromObject", "s.t x"},
      {"table (f(1, 2)) as t", "TSQLFromFunction", "TABLE(f(1, 2)) As t"},
      {"table (f()) t", "TSQLFromFunction", "TABLE(f()) t"},
      {"lateral (select a from t) q (x)", "TSQLFromQuery", "Lateral (Select a From t) q(x)"},
      {"table return data until federated sqlstate value '01234' sqlcode 100, 200, federated sqlstate n'5' within "
       "(select 1 from t) q",
       "TSQLFromQuery",
       "Table Return Data Until Federated SQLState Value '01234' SQLCode 100, 200, Federated SQLState n'5' Within "
       "(Select 1 From t) q"},
      {"(values (1), (2, 3)) as v (a, b)", "TSQLFromNodesList", "(Values (1), (2, 3)) As v(a, b)"},
      {"(t1 join t2 on a = b)", "TSQLFromGroup", nullptr},
  };
  for (const auto& c : cases) {
    // The source is parsed by itself, with no SELECT around it.
    auto src = Ctx.ParseFromSource(c.Text);
    // ASSERT leaves the whole test at the first source that does not parse, so the rows after it
    // are then not tried.
    ASSERT_TRUE(src) << c.Text;
    EXPECT_STREQ(src->ClassName(), c.Class) << c.Text;
    // A null Printed leaves the text unchecked; the bracketed join is compared by class alone.
    if (c.Printed) {
      EXPECT_EQ(Print(src.get()), c.Printed) << c.Text;
    }
  }
  // The printed text alone would not show where LATERAL is kept, so the extender is looked at
  // directly. RETURN DATA UNTIL was not written and stays null.
  auto q = Ctx.ParseFromSource("lateral (select a from t) q");
  auto& ext = DB2Extender<TDB2SQLFromQueryExtender>(*q);
  ASSERT_TRUE(ext.TableKeyword());
  EXPECT_EQ(ext.TableKeyword()->Text(), "Lateral");
  EXPECT_EQ(ext.ReturnDataUntil(), nullptr);
}

TEST_F(DB2Parse, Joins) {
  // Joins are stored flat: the four sources are items 0 to 3, and a join kind sits on the source
  // to its right. t2 has Left, t3 follows a comma and has none, t4 has Cross.
  auto st = Statement("select * from t1 left join t2 on a = b, t3 cross join t4");
  TSQLFromClause* from = Block(*st)->FromClause();
  ASSERT_EQ(from->GetCount(), 4);
  EXPECT_TRUE(dynamic_cast<TSQLJoinKindLeft*>(from->GetItem(1)->JoinKind()));  // not t1 with the alias "left"
  EXPECT_EQ(from->GetItem(2)->JoinKind(), nullptr);
  EXPECT_TRUE(dynamic_cast<TSQLJoinKindCross*>(from->GetItem(3)->JoinKind()));

  // "outer" by itself does not make an outer join. It is taken as a name, which leaves a bare JOIN
  // and so the inner kind.
  st = Statement("select * from t1 outer join t2 on a = b");  // t1 with the alias "outer"
  from = Block(*st)->FromClause();
  ASSERT_EQ(from->GetCount(), 2);
  ASSERT_TRUE(from->GetItem(0)->Alias());
  EXPECT_EQ(from->GetItem(0)->Alias()->AliasName()->Text(), "outer");
  EXPECT_TRUE(dynamic_cast<TSQLJoinKindInner*>(from->GetItem(1)->JoinKind()));

  // The first ON closes the nearest join, t2 with t3, so these two form a group. The second ON
  // belongs to the join of t1 with that group, which is why the group itself carries "y = 2" and
  // t3 carries "x = 1".
  st = Statement("select * from t1 join t2 join t3 on x = 1 on y = 2");
  from = Block(*st)->FromClause();
  ASSERT_EQ(from->GetCount(), 2);
  auto* group = dynamic_cast<TSQLFromGroup*>(from->GetItem(1));
  ASSERT_TRUE(group);
  EXPECT_EQ(Print(group->JoinCondition()), "y = 2");
  ASSERT_EQ(group->GetCount(), 2);
  EXPECT_EQ(Print(group->GetItem(1)->JoinCondition()), "x = 1");
}

TEST_F(DB2Parse, Conditions) {
  // NOT takes in the whole comparison and OR takes in both NOT nodes: the tree is Or(Not(a = 1),
  // Not(Brackets(b = 2))).
  auto c = Ctx.ParseCondition("not a = 1 or not (b = 2)");
  ASSERT_TRUE(c);
  auto* orNode = dynamic_cast<TSQLExpressionOr*>(c.get());
  ASSERT_TRUE(orNode);
  auto* notNode = dynamic_cast<TSQLExpressionNot*>(orNode->GetItem(0));
  ASSERT_TRUE(notNode);
  EXPECT_STREQ(notNode->Expression()->ClassName(), "TSQLExpressionOperatorBinary");
  // The written brackets are a node of their own, so the comparison is one level deeper here than
  // under the first NOT.
  EXPECT_STREQ(static_cast<TSQLExpressionNot*>(orNode->GetItem(1))->Expression()->ClassName(),
               "TSQLExpressionBrackets");

  c = Ctx.ParseCondition("a <> some (select x from t)");
  ASSERT_STREQ(c->ClassName(), "TSQLExpressionCompWithSubQuery");
  // The unchecked cast relies on the class name asserted just above.
  EXPECT_EQ(static_cast<TSQLExpressionCompWithSubQuery*>(c.get())->Quantifier, 1);

  // With the full-condition flag "not like" is the column "not"; without it NOT LIKE.
  c = Ctx.ParseCondition("not like 'a%'");
  auto* like = dynamic_cast<TSQLExpressionLikeTemplate*>(c.get());
  ASSERT_TRUE(like);
  EXPECT_FALSE(like->Negated);
  EXPECT_EQ(Print(like->Expression()), "not");
  c = Ctx.ParseCondition("not like 'a%'", false);
  like = dynamic_cast<TSQLExpressionLikeTemplate*>(c.get());
  ASSERT_TRUE(like);
  EXPECT_TRUE(like->Negated);
  EXPECT_EQ(like->Expression(), nullptr);

  // A condition without its left operand, which the false flag permits: the node has the operator
  // and the right side, and a null Expression.
  c = Ctx.ParseCondition("= 5", false);
  auto* bin = dynamic_cast<TSQLExpressionOperatorBinary*>(c.get());
  ASSERT_TRUE(bin);
  EXPECT_EQ(bin->Expression(), nullptr);
  c = Ctx.ParseCondition("= true", false);
  bin = dynamic_cast<TSQLExpressionOperatorBinary*>(c.get());
  ASSERT_TRUE(bin);
  EXPECT_STREQ(bin->RightOperand()->ClassName(), "TSQLExpressionConstant");  // not a column "true"
  EXPECT_EQ(Print(bin->RightOperand()), "True");
}

TEST_F(DB2Parse, Expressions) {
  // Some rows look alike but take different roads: days is a function in "days(d)" and a unit in
  // "3 days"; current is a column by itself and part of a register before schema.
  struct Ex {
    const char* Text;
    const char* Class;
    const char* Printed;
  } cases[] = {
      {"count(*)", "TSQLExpressionAggregate", "count(*)"},
      {"count_big(distinct x)", "TSQLExpressionAggregate", "Count_Big(Distinct x)"},
      {"count(all x)", "TSQLExpressionAggregate", "Count(x)"},
      // DISTINCT of a non-aggregate function is kept; an aggregate without arguments stays a call.
      {"upper(distinct x)", "TDB2SQLExpressionFunctionDistinct", "upper(Distinct x)"},
      {"count(all)", "TSQLExpressionFunction", "count()"},
      {"YEAR(d)", "TSQLExpressionFunction", "Year(d)"},
      {"days(d)", "TSQLExpressionFunction", "Days(d)"},
      {"s1.s2.f(x)", "TSQLExpressionFunction", "s1.s2.f(x)"},
      {"sum(x) over (partition by a, b order by c desc nulls first)", "TSQLExpressionNodesList",
       "Sum(x) Over (Partition By a, b Order By c Desc Nulls First)"},
      {"rank() over ()", "TSQLExpressionNodesList", "rank() Over ()"},
      {"3 days", "TSQLExpressionNodesList", "3 Days"},
      {"current schema", "TSQLExpressionConstant", "Current Schema"},
      {"current_schema", "TSQLExpressionConstant", "Current_Schema"},
      {"current maintained table types for optimization", "TSQLExpressionConstant",
       "Current Maintained Table Types For Optimization"},
      {"client wrkstnname", "TSQLExpressionConstant", "Client WrkStnName"},
      {"user", "TSQLExpressionConstant", "User"},
      {"current", "TSQLExpressionColumn", "current"},
      {"((select 1 from t))", "TSQLExpressionBrackets", "((Select 1 From t))"},
      {"cast(x as float(53))", "TSQLExpressionCast", "Cast(x As Float(53))"},
      {"cast(x as double precision)", "TSQLExpressionCast", "Cast(x As Double Precision)"},
      {"cast(x as national character varying(30))", "TSQLExpressionCast", "Cast(x As National Character Varying(30))"},
      {"cast(x as interval day(3) to second(6))", "TSQLExpressionCast", "Cast(x As Interval Day(3) To Second(6))"},
      {"cast(x as timestamp(6) with time zone)", "TSQLExpressionCast", "Cast(x As TimeStamp(6) With Time Zone)"},
      {"a + ~ -x", "TSQLExpressionOperatorBinary", "a + ~ -x"},
      {"?3", "TSQLExpressionParameter", "?3"},
      {":3", "TSQLExpressionParameter", ":3"},
  };
  // Spelling in print differs by kind. Aggregates with arguments, YEAR and days take a fixed form,
  // so count_big gives Count_Big, while upper, rank, count(*) and the empty count keep the letters
  // of the source.
  for (const auto& c : cases) {
    auto e = Ctx.ParseExpression(c.Text);
    ASSERT_TRUE(e) << c.Text;
    EXPECT_STREQ(e->ClassName(), c.Class) << c.Text;
    EXPECT_EQ(Print(e.get()), c.Printed) << c.Text;
  }

  // x || y CONCAT z: left-deep, the CONCAT keyword stored as "Concat".
  auto e = Ctx.ParseExpression("a || b concat c");
  // The last operator written must be the outermost node, with the earlier pair as its left side.
  auto* outer = dynamic_cast<TSQLExpressionOperatorBinary*>(e.get());
  ASSERT_TRUE(outer);
  EXPECT_EQ(outer->OperatorText(), "Concat");
  auto* inner = dynamic_cast<TSQLExpressionOperatorBinary*>(outer->Expression());
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->OperatorText(), "||");
  // Checks how tightly the operators bind: CONCAT is taken on both sides before "=", and the
  // brackets on the left are printed because they are kept in the tree.
  EXPECT_EQ(Print(Ctx.ParseCondition("(a concat b) * 2 = c concat d").get()), "(a Concat b) * 2 = c Concat d");

  // A single type word is a user type name; with a length it is the built-in type.
  e = Ctx.ParseExpression("cast(x as char)");
  // The unchecked cast rests on the table above, where a CAST comes out as TSQLExpressionCast.
  EXPECT_STREQ(static_cast<TSQLExpressionCast*>(e.get())->TargetType()->ClassName(), "TSQLTypeUser");
  e = Ctx.ParseExpression("cast(x as char(10))");
  EXPECT_STREQ(static_cast<TSQLExpressionCast*>(e.get())->TargetType()->ClassName(), "TSQLTypeStandard");

  e = Ctx.ParseExpression(":name");
  auto* p = dynamic_cast<TSQLExpressionParameter*>(e.get());
  ASSERT_TRUE(p);
  EXPECT_STREQ(p->ParameterName()->ClassName(), "TastTokenIdentifier");
}

// Every keyword of the table stands as a name unless it is one of the excluded words; the
// decision of a keyword name is its place among the keywords that may.
TEST(DB2Keywords, KeywordsUsableAsNamesAreOneTable) {
  // The words refused as bare names. A word that becomes usable in the grammar, or stops being so,
  // must be changed here too: this set decides both which words are expected to fail and how the
  // usable ones are numbered.
  const std::set<std::string> excluded = {"day",
                                          "days",
                                          "hour",
                                          "hours",
                                          "microsecond",
                                          "microseconds",
                                          "minute",
                                          "minutes",
                                          "month",
                                          "months",
                                          "second",
                                          "seconds",
                                          "year",
                                          "years",
                                          "rr",
                                          "rs",
                                          "cs",
                                          "ur",
                                          "use",
                                          "keep",
                                          "share",
                                          "locks",
                                          "asc",
                                          "desc",
                                          "first",
                                          "last",
                                          "federated",
                                          "sqlcode",
                                          "bernoulli",
                                          "repeatable",
                                          "bit",
                                          "zone",
                                          "client_acctng",
                                          "client_applname",
                                          "client_userid",
                                          "client_wrkstnname",
                                          "transform",
                                          "degree",
                                          "snapshot",
                                          "asynchrony",
                                          "implicit",
                                          "xmlparse",
                                          "timeout",
                                          "types",
                                          "age",
                                          "server",
                                          "timezone",
                                          "client",
                                          "acctng",
                                          "applname",
                                          "userid",
                                          "wrkstnname"};
  std::vector<std::string> usable;  // in kind order, "end-exec" after "end"
  // The order of the table matters and not just its content, because the place a word gets in
  // usable is compared with a decision below.
  for (int i = 0; i < DB2Tok::kKeywordCount; ++i) {
    const std::string word = DB2Tok::kKeywordTexts[i];
    if (excluded.count(word)) continue;
    usable.push_back(word);
    // end-exec is added by hand and takes a place of its own, so the words after it sit one higher
    // than the table alone would put them.
    if (word == "end") usable.push_back("end-exec");
  }
  for (size_t position = 0; position < usable.size(); ++position) {
    // A new scanner and parser serve each word. The scanner is declared first because the parser
    // is given its address and must not outlive it; the null second argument is enough here, where
    // text is recognized and no tree is built.
    DB2Scanner scanner;
    DB2Parser parser{&scanner, nullptr};
    scanner.Scan(usable[position]);
    ASSERT_TRUE(parser.Recognize(TzqParseEntry::Identifier)) << usable[position];
    // Just two decisions are kept: the keyword alternative of identifier, then the word's place.
    // The first usable word gives 0. A word missing from the excluded set would shift the expected
    // places of the words after it.
    EXPECT_EQ(parser.KeptDecisions(), std::vector<int>({DB2Parser::Rule::identifier::keyword, int(position)}))
        << usable[position];
  }
  for (const std::string& word : excluded) {
    DB2Scanner scanner;
    DB2Parser parser{&scanner, nullptr};
    scanner.Scan(word);
    // The word is the whole input, so the refusal can come from nothing around it.
    EXPECT_FALSE(parser.Recognize(TzqParseEntry::Identifier)) << word;
    // The same word in quotes is an ordinary name. It is read by the same parser after the failed
    // run above, so that run must leave nothing behind that disturbs the next one.
    scanner.Scan("\"" + word + "\"");
    EXPECT_TRUE(parser.Recognize(TzqParseEntry::Identifier)) << word;
  }
}
}  // namespace
