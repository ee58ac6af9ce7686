// Access parsing through the SQL context: a table of statements with their one-line prints
// (and the same table parsed again from its prints), the trees the readings build where a
// text fits two readings, refused texts with their exact errors, the Jet version gate, the
// provider's DenyIntoClause, criteria cells and the caps on nesting.
#include "ACCESSPars.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TextUtils.h"
#include "zqACCESSSynProvider.h"
#include "zqAST.h"
#include "zqASTTestTrees.h"
#include "zqBaseSQLContext.h"
#include "zqDialectTestFixture.h"
#include "zqWayPoints.h"

namespace {

struct Stmt {
  const char* Text;
  const char* Printed;
};

// Every statement the dialect reads, as the one-line builder prints it.
const Stmt kStatements[] = {
    // The data filter road: FROM without a source.
    {"select * from where x = 1", "Select * From  Where x = 1"},
    {"SELECT FROM t", "Select From t"},
    {"SELECT", "Select"},
    {"(SELECT 1)", "(Select 1)"},
    {"SELECT * FROM t;", "Select * From t"},
    // ALL and PERCENT read as names where the select list would be empty otherwise; a
    // keyword that names a column prints in brackets.
    {"SELECT ALL FROM t", "Select [ALL] From t"},
    {"SELECT TOP 5 PERCENT FROM t", "Select Top 5 [PERCENT] From t"},
    {"SELECT TOP 10 PERCENT a FROM t", "Select Top 10 Percent a From t"},
    {"SELECT TOP 5 * FROM t", "Select Top 5 * From t"},
    {"SELECT DISTINCTROW a FROM t", "Select DistinctRow a From t"},
    {"SELECT ALL TOP 3 a FROM t ORDER BY a DESC", "Select All Top 3 a From t Order By a Desc"},
    // TOP reads the shortest count; a count that is an operation prints in brackets.
    {"SELECT TOP 1 + 1 FROM t", "Select Top 1 +1 From t"},
    {"SELECT TOP (1 + 1) PERCENT a FROM t", "Select Top (1 + 1) Percent a From t"},
    {"SELECT TOP 5 -a, b FROM t", "Select Top 5 -a, b From t"},
    {"select top 5 percent a into newtab from t", "Select Top 5 Percent a Into newtab From t"},
    {"SELECT a INTO db!tab FROM t", "Select a Into db.tab From t"},
    {"SELECT * FROM (SELECT a FROM t) AS q", "Select * From (Select a From t) As q"},
    {"SELECT * FROM (SELECT a FROM t) q", "Select * From (Select a From t) q"},
    {"SELECT * FROM a LEFT OUTER JOIN b ON a.x = b.x", "Select * From a Left Outer Join b On a.x = b.x"},
    {"SELECT * FROM a JOIN b ON a.x = b.x", "Select * From a Inner Join b On a.x = b.x"},
    {"SELECT * FROM a CROSS JOIN b", "Select * From a Cross Join b"},
    {"SELECT * FROM a, b", "Select * From a, b"},
    {"SELECT * FROM t LEFT JOIN u ON t.a = u.a", "Select * From t Left Join u On t.a = u.a"},
    {"SELECT * FROM (a INNER JOIN b ON a.x = b.x) LEFT JOIN c ON b.y = c.y",
     "Select * From (a Inner Join b On a.x = b.x) Left Join c On b.y = c.y"},
    {"SELECT * FROM a INNER JOIN b LEFT JOIN c ON b.k = c.k ON a.k = b.k",
     "Select * From a Inner Join (b Left Join c On b.k = c.k) On a.k = b.k"},
    {"SELECT * FROM w.x.y.z", "Select * From w.x.y.z"},
    {"SELECT * FROM f()", "Select * From f()"},
    {"SELECT * FROM f(1, 'a') AS g", "Select * From f(1, 'a') As g"},
    {"SELECT a AS 'x y', b AS [c d], c AS \"e\" FROM t", "Select a As [x y], b As [c d], c As e From t"},
    {"SELECT t.*, [Order Details].* FROM t, [Order Details]", "Select t.*, [Order Details].* From t, [Order Details]"},
    {"SELECT a FROM t UNION ALL SELECT b FROM u ORDER BY 1", "Select a From t Union All Select b From u Order By 1"},
    {"(SELECT a FROM t) union (SELECT b FROM u UNION SELECT c FROM v)",
     "(Select a From t) Union (Select b From u Union Select c From v)"},
    {"SELECT [a]]b], Date, [Order_Details], Order_Details FROM [Date]",
     "Select [a]]b], [Date], [Order_Details], [Order_Details] From [Date]"},
    {"SELECT DISTINCT (a) FROM t", "Select Distinct (a) From t"},
    {"SELECT a, Count(*) FROM t WHERE b > 1 GROUP BY a, c HAVING Count(*) > 2 ORDER BY a, c DESC",
     "Select a, Count(*) From t Where b > 1 Group By a, c Having Count(*) > 2 Order By a, c Desc"},
    // Operators by their levels, kept as written.
    {"SELECT a + b * c, a - b - c, a - (b - c), 2 ^ 3 * 4, a & b + c, a MOD b, a \\ b / c, -5, - -a, +a FROM t",
     "Select a + b * c, a - b - c, a - (b - c), 2 ^ 3 * 4, a & b + c, a MOD b, a \\ b / c, -5, - -a, +a From t"},
    {"SELECT a & (b + c), (a & b) * c, a * (b MOD c), -(a + b) FROM t",
     "Select a & (b + c), (a & b) * c, a * (b MOD c), -(a + b) From t"},
    // Conditions, also as values.
    {"SELECT a = b, a > 1 AND b < 2 FROM t", "Select a = b, a > 1 And b < 2 From t"},
    {"SELECT * FROM t WHERE a NOT LIKE 'x%' ESCAPE '!' OR a NOT BETWEEN 1 AND 2 AND b = 3",
     "Select * From t Where a Not Like 'x%' Escape '!' Or a Not Between 1 And 2 And b = 3"},
    {"SELECT * FROM t WHERE x IN (SELECT a FROM u) AND y NOT IN (1, 2) AND z IS NOT NULL AND w IS NULL",
     "Select * From t Where x In (Select a From u) And y Not In (1, 2) And z Is Not Null And w Is Null"},
    {"SELECT * FROM t WHERE a = b = c", "Select * From t Where a = (b = c)"},
    {"SELECT * FROM t WHERE NOT NOT a AND NOT (a = b) AND NOT a = b",
     "Select * From t Where Not Not a And Not (a = b) And Not a = b"},
    {"SELECT * FROM t WHERE (a = 1 OR b = 2) AND c <> 3 AND d <= 4 AND e >= 5",
     "Select * From t Where (a = 1 Or b = 2) And c <> 3 And d <= 4 And e >= 5"},
    {"SELECT * FROM t WHERE EXISTS (SELECT * FROM u WHERE u.k = t.k) AND (SELECT MAX(a) FROM u) > 1",
     "Select * From t Where Exists(Select * From u Where u.k = t.k) And (Select Max(a) From u) > 1"},
    // Constants: fixed spellings for the words, texts as written.
    {"SELECT yes, NO, true, False, Null, #1/2/2000#, 0x1F, 'it''s', \"say \"\"hi\"\"\", 1.5e3, .5, ((1)) FROM t",
     "Select Yes, No, True, False, Null, #1/2/2000#, 0x1F, 'it''s', \"say \"\"hi\"\"\", 1.5e3, .5, ((1)) From t"},
    // Parameters.
    {"SELECT * FROM t WHERE a = ? AND b = @id AND c = :[my par] AND d = ?[Start date] AND e = :1",
     "Select * From t Where a = ? And b = @id And c = :[my par] And d = ?[Start date] And e = :1"},
    // Names: up to four qualifiers, "!" as ".", keywords as column names.
    {"SELECT a.b.c.d.e, [Orders]![Amount], t.select, t.date, t.from, t.stdev, t.no, t.null, t.true FROM t",
     "Select a.b.c.d.e, [Orders].[Amount], t.[select], t.[date], t.[from], t.stdev, t.[no], t.[null], t.[true] From t"},
    // Functions and aggregates.
    {"SELECT count(*), Count(x), COUNT(x), count(all x), count(distinct x), stdev(x), myfunc(distinct x), myfunc(), "
     "left(x, 2), Date(), sum(a + 1) FROM t",
     "Select count(*), Count(x), Count(x), Count(x), Count(Distinct x), stdev(x), myfunc(Distinct x), myfunc(), "
     "Left(x, 2), Date(), Sum(a + 1) From t"},
};

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class AccessParse : public TzqDialectParseTest<TzqMSAccessSyntaxProvider> {
 protected:
  TAccessSubQuerySelectExpressionExtender& Ext(TSQLSelectStatement& st) { return AccessExtender(*Block(st)); }
  std::string Error(const std::string& text) { return StatementError(text, "(parsed)"); }
  // Class names, token texts and flags in tree order, the extender's parts included: equal
  // trees give equal shapes. Names compare without regard to case in Access, so whether a
  // name was written in brackets is left out; with skipBrackets, brackets are too.
  static std::string Shape(const TastNodeBase* n, bool skipBrackets = false) {
    if (auto* br = dynamic_cast<const TSQLExpressionBrackets*>(n); br && skipBrackets)
      return Shape(br->Expression(), true);
    std::string s = n->ClassName();
    if (auto* t = dynamic_cast<const TastToken*>(n)) s += "'" + t->Text() + "'";
    if (auto* op = dynamic_cast<const TSQLOperator*>(n)) s += "'" + op->OperatorText + "'";
    if (auto* m = dynamic_cast<const TSQLSubQueryExpression*>(n)) s += m->UnionAll ? "+all" : "";
    TastNodeList children;
    n->GetChildren(children);
    s += "(";
    for (auto* c : children) s += Shape(c, skipBrackets) + " ";
    return s + ")";
  }
  template <class T>
  static std::string Shape(const std::unique_ptr<T>& n, bool skipBrackets = false) {
    return Shape(static_cast<const TastNodeBase*>(n.get()), skipBrackets);
  }
};

// Each statement is printed and its print parsed again: the print reads back to the same
// tree, save brackets the printer adds where the tree nests without them (a = (b = c)), and
// prints the same.
TEST_F(AccessParse, StatementsPrintAndReadBackTheSame) {
  for (const Stmt& s : kStatements) {
    SCOPED_TRACE(s.Text);
    std::unique_ptr<TSQLSelectStatement> first;
    ASSERT_NO_THROW(first = Ctx.ParseSelectStatement(s.Text));
    const std::string printed = Print(first.get());
    EXPECT_EQ(printed, s.Printed);
    std::unique_ptr<TSQLSelectStatement> second;
    ASSERT_NO_THROW(second = Ctx.ParseSelectStatement(printed)) << printed;
    EXPECT_EQ(Print(second.get()), printed);
    EXPECT_EQ(Shape(second, true), Shape(first, true)) << printed;
    EXPECT_EQ(Shape(Ctx.ParseSelectStatement(Print(second.get()))), Shape(second)) << printed;
  }
}

// A first item that begins with a prefix operator prints in brackets after TOP: bare, the
// count would read on into it ("Top 0 -a * f(x)" reads as Top (0 - a * f) with the item (x)).
// The ALL of "f(all x)", which the print leaves out, made the text read with the count 0.
TEST_F(AccessParse, AFirstItemThatBeginsWithAPrefixOperatorPrintsInBracketsAfterTop) {
  auto st = Ctx.ParseSelectStatement("SELECT TOP 0 -a * f(ALL x), b FROM t");
  const std::string printed = Print(st.get());
  EXPECT_EQ(printed, "Select Top 0 ( -a * f(x)), b From t");
  auto again = Ctx.ParseSelectStatement(printed);
  EXPECT_EQ(Print(again.get()), printed);
  ASSERT_TRUE(Ext(*again).TopPart());
  EXPECT_EQ(Print(Ext(*again).TopPart()->RowCount()), "0");
}

TEST_F(AccessParse, SelectBlocksKeepTopAndIntoInTheirExtender) {
  auto st = Ctx.ParseSelectStatement("SELECT TOP 10 PERCENT a INTO [db]!newtab FROM t");
  auto* top = dynamic_cast<TSQLSubQueryTopPercent*>(Ext(*st).TopPart());
  ASSERT_TRUE(top);
  EXPECT_EQ(Print(top->RowCount()), "10");
  ASSERT_TRUE(Ext(*st).IntoTarget());
  EXPECT_EQ(Ext(*st).IntoTarget()->PartCount(), 2);
  EXPECT_EQ(Print(Ext(*st).IntoTarget()), "[db].newtab");

  // The reading with the count 5 * FROM, t as item and no FROM also ends the text: the
  // FROM clause comes first.
  st = Ctx.ParseSelectStatement("SELECT TOP 5 * FROM t");
  EXPECT_STREQ(Ext(*st).TopPart()->ClassName(), "TSQLSubQueryTopRows");
  EXPECT_EQ(Print(Ext(*st).TopPart()->RowCount()), "5");
  EXPECT_TRUE(dynamic_cast<TSQLSelectItemAllColumns*>(Block(*st)->SelectItems()->GetItem(0)));
  ASSERT_TRUE(Block(*st)->FromClause());

  st = Ctx.ParseSelectStatement("SELECT TOP 5 PERCENT FROM t");
  EXPECT_STREQ(Ext(*st).TopPart()->ClassName(), "TSQLSubQueryTopRows");
  EXPECT_EQ(Print(Block(*st)->SelectItems()), "[PERCENT]");

  st = Ctx.ParseSelectStatement("SELECT ALL FROM t");
  EXPECT_EQ(Block(*st)->SelectMode(), nullptr);
  EXPECT_EQ(Print(Block(*st)->SelectItems()), "[ALL]");

  st = Ctx.ParseSelectStatement("SELECT DISTINCTROW a FROM t");
  EXPECT_TRUE(dynamic_cast<TSQLSubQuerySelectModeDistinctRow*>(Block(*st)->SelectMode()));
  // A bracketed value after DISTINCT, not a call of a function named DISTINCT.
  st = Ctx.ParseSelectStatement("SELECT DISTINCT (a) FROM t");
  EXPECT_TRUE(dynamic_cast<TSQLSubQuerySelectModeDistinct*>(Block(*st)->SelectMode()));
  auto* item = dynamic_cast<TSQLSelectItemExpression*>(Block(*st)->SelectItems()->GetItem(0));
  ASSERT_TRUE(item);
  EXPECT_STREQ(item->Expression()->ClassName(), "TSQLExpressionBrackets");

  // The extender's parts are copied with the block.
  auto copy = st->Clone();
  st = Ctx.ParseSelectStatement("SELECT TOP 2 a INTO x FROM t");
  auto clone = st->Clone();
  EXPECT_EQ(Print(static_cast<TastNode*>(clone.get())), "Select Top 2 a Into x From t");
}

TEST_F(AccessParse, UnionsAndSources) {
  auto st = Ctx.ParseSelectStatement("SELECT a FROM t UNION ALL SELECT b FROM u ORDER BY 1");
  ASSERT_EQ(st->GetMemberCount(), 2);
  EXPECT_EQ(st->GetMember(1)->UnionOperator, "UNION");
  EXPECT_TRUE(st->GetMember(1)->UnionAll);
  ASSERT_TRUE(st->OrderBy());
  EXPECT_EQ(Block(*st, 1)->OrderBy(), nullptr);

  st = Ctx.ParseSelectStatement("(SELECT 1)");
  ASSERT_EQ(st->GetMemberCount(), 1);
  EXPECT_STREQ(st->GetMember(0)->ClassName(), "TSQLSubQueryExpressions");

  // a, group [b, c (left, b.k = c.k)] (inner, a.k = b.k)
  st = Ctx.ParseSelectStatement("SELECT * FROM a INNER JOIN b LEFT JOIN c ON b.k = c.k ON a.k = b.k");
  TSQLFromClause* from = Block(*st)->FromClause();
  ASSERT_EQ(from->GetCount(), 2);
  EXPECT_EQ(from->GetItem(0)->JoinKind(), nullptr);
  auto* group = dynamic_cast<TSQLFromGroup*>(from->GetItem(1));
  ASSERT_TRUE(group);
  EXPECT_TRUE(dynamic_cast<TSQLJoinKindInner*>(group->JoinKind()));
  EXPECT_EQ(Print(group->JoinCondition()), "a.k = b.k");
  ASSERT_EQ(group->GetCount(), 2);
  EXPECT_TRUE(dynamic_cast<TSQLJoinKindLeft*>(group->GetItem(1)->JoinKind()));
  EXPECT_EQ(Print(group->GetItem(1)->JoinCondition()), "b.k = c.k");

  // LEFT is the join's kind, not an alias of t before a plain JOIN.
  st = Ctx.ParseSelectStatement("SELECT * FROM t LEFT JOIN u ON t.a = u.a");
  from = Block(*st)->FromClause();
  ASSERT_EQ(from->GetCount(), 2);
  EXPECT_EQ(from->GetItem(0)->Alias(), nullptr);
  EXPECT_TRUE(dynamic_cast<TSQLJoinKindLeft*>(from->GetItem(1)->JoinKind()));

  st = Ctx.ParseSelectStatement("SELECT * FROM (a INNER JOIN b ON a.x = b.x) LEFT JOIN c ON b.y = c.y");
  from = Block(*st)->FromClause();
  ASSERT_EQ(from->GetCount(), 2);
  EXPECT_STREQ(from->GetItem(0)->ClassName(), "TSQLFromGroup");
  EXPECT_EQ(static_cast<TSQLFromGroup*>(from->GetItem(0))->GetCount(), 2);

  st = Ctx.ParseSelectStatement("SELECT * FROM a LEFT OUTER JOIN b ON a.x = b.x CROSS JOIN c, d");
  from = Block(*st)->FromClause();
  ASSERT_EQ(from->GetCount(), 4);
  EXPECT_TRUE(static_cast<TSQLJoinKindLeft*>(from->GetItem(1)->JoinKind())->OuterWritten);
  EXPECT_TRUE(dynamic_cast<TSQLJoinKindCross*>(from->GetItem(2)->JoinKind()));
  EXPECT_EQ(from->GetItem(2)->JoinCondition(), nullptr);
  EXPECT_EQ(from->GetItem(3)->JoinKind(), nullptr);

  st = Ctx.ParseSelectStatement("SELECT * FROM f()");
  auto* fn = dynamic_cast<TSQLFromFunction*>(Block(*st)->FromClause()->GetItem(0));
  ASSERT_TRUE(fn);

  st = Ctx.ParseSelectStatement("SELECT a AS 'x y' FROM t");
  auto* alias = dynamic_cast<TSQLAliasExpressionAlias*>(
      static_cast<TSQLSelectItemExpression*>(Block(*st)->SelectItems()->GetItem(0))->Alias());
  ASSERT_TRUE(alias);
  EXPECT_TRUE(alias->AsWritten);
  // The string's text becomes the alias's name.
  EXPECT_EQ(alias->AliasName()->Text(), "x y");
  EXPECT_TRUE(alias->AliasName()->CaseSensitive());

  st = Ctx.ParseSelectStatement("SELECT t.* FROM t");
  EXPECT_STREQ(Block(*st)->SelectItems()->GetItem(0)->ClassName(), "TSQLSelectItemAllTableColumns");
}

TEST_F(AccessParse, ExpressionTrees) {
  struct Case {
    const char* Text;
    const char* Tree;  // operators and operands, brackets where the tree nests
  } cases[] = {
      {"a + b * c", "(a + (b * c))"},
      {"a - b - c", "((a - b) - c)"},
      {"2 ^ 3 * 4", "((2 ^ 3) * 4)"},
      {"a & b + c", "((a & b) + c)"},
      {"a MOD b", "(a MOD b)"},
      {"a = b = c", "(a = (b = c))"},
      {"-5", "(-5)"},
      {"- -a", "(-(-a))"},
      {"a \\ b ^ c", "((a \\ b) ^ c)"},
  };
  // Writes binary and prefix nodes with brackets around each, everything else as printed.
  std::function<std::string(TastNode*)> tree = [&](TastNode* n) -> std::string {
    if (auto* b = dynamic_cast<TSQLExpressionOperatorBinary*>(n))
      return "(" + tree(b->Expression()) + " " + std::string(b->OperatorText()) + " " + tree(b->RightOperand()) + ")";
    if (auto* p = dynamic_cast<TSQLExpressionOperatorPrefix*>(n))
      return "(" + std::string(p->OperatorText()) + tree(p->Expression()) + ")";
    return Print(n);
  };
  for (const Case& c : cases) {
    auto e = Ctx.ParseExpression(c.Text);
    ASSERT_TRUE(e) << c.Text;
    EXPECT_EQ(tree(e.get()), c.Tree) << c.Text;
  }

  struct Kind {
    const char* Text;
    const char* Class;
  } kinds[] = {
      {"a OR b OR c", "TSQLExpressionOr"},
      {"a AND b OR c", "TSQLExpressionOr"},
      {"NOT (a = b)", "TSQLExpressionNot"},
      {"x IN (SELECT a FROM t)", "TSQLExpressionInSubQuery"},
      {"x NOT IN (1, 2)", "TSQLExpressionInSet"},
      {"x IS NOT NULL", "TSQLExpressionIsNull"},
      {"a NOT LIKE 'x%' ESCAPE '!'", "TSQLExpressionLikeTemplate"},
      {"(SELECT MAX(a) FROM t)", "TSQLExpressionSelect"},
      {"EXISTS (SELECT * FROM t)", "TSQLExpressionExists"},
      {"((1))", "TSQLExpressionBrackets"},
      {"#1/2/2000#", "TSQLExpressionConstant"},
      {"?", "TSQLExpressionParameter"},
      {"count(*)", "TSQLExpressionAggregate"},
      {"count(all x)", "TSQLExpressionAggregate"},
      {"stdev(x)", "TSQLExpressionFunction"},
      {"myfunc(distinct x)", "TSQLExpressionAggregate"},
      {"t.select", "TSQLExpressionColumn"},
      {"Null", "TSQLExpressionConstant"},
  };
  for (const Kind& k : kinds) {
    auto e = Ctx.ParseExpression(k.Text);
    ASSERT_TRUE(e) << k.Text;
    EXPECT_STREQ(e->ClassName(), k.Class) << k.Text;
  }

  auto e = Ctx.ParseExpression("a OR b OR c");
  EXPECT_EQ(static_cast<TSQLExpressionOr*>(e.get())->GetCount(), 3);
  e = Ctx.ParseExpression("NOT NOT a");
  EXPECT_STREQ(static_cast<TSQLExpressionNot*>(e.get())->Expression()->ClassName(), "TSQLExpressionNot");
  e = Ctx.ParseExpression("a NOT BETWEEN 1 AND 2 AND b = 3");
  ASSERT_STREQ(e->ClassName(), "TSQLExpressionAnd");
  EXPECT_TRUE(static_cast<TSQLExpressionBetween*>(static_cast<TSQLExpressionAnd*>(e.get())->GetItem(0))->Negated);

  e = Ctx.ParseExpression("count(distinct x)");
  EXPECT_EQ(static_cast<TSQLExpressionAggregate*>(e.get())->DistinctMode, 1);
  e = Ctx.ParseExpression("count(all x)");
  EXPECT_EQ(static_cast<TSQLExpressionAggregate*>(e.get())->DistinctMode, 0);
  e = Ctx.ParseExpression("myfunc()");
  EXPECT_STREQ(e->ClassName(), "TSQLExpressionFunction");

  e = Ctx.ParseExpression("@id");
  auto* p = static_cast<TSQLExpressionParameter*>(e.get());
  EXPECT_EQ(p->Marker()->Text(), "@");
  EXPECT_EQ(p->ParameterName()->Text(), "id");
  e = Ctx.ParseExpression("?");
  EXPECT_EQ(static_cast<TSQLExpressionParameter*>(e.get())->ParameterName(), nullptr);
  e = Ctx.ParseExpression("?[Start date]");
  EXPECT_EQ(static_cast<TSQLExpressionParameter*>(e.get())->ParameterName()->Text(), "[Start date]");

  // Up to four qualifiers; "!" and "." give the same column.
  e = Ctx.ParseExpression("a.b.c.d.e");
  auto* col = static_cast<TSQLExpressionColumn*>(e.get())->Column();
  ASSERT_EQ(col->PartCount(), 5);
  EXPECT_EQ(static_cast<TastTokenIdentifier*>(col->Part(0))->Text(), "e");
  EXPECT_EQ(static_cast<TastTokenIdentifier*>(col->Part(4))->Text(), "a");
  EXPECT_EQ(Shape(Ctx.ParseExpression("[Orders]![Amount]")), Shape(Ctx.ParseExpression("[Orders].[Amount]")));
  e = Ctx.ParseExpression("t.SELECT");
  EXPECT_EQ(static_cast<TastTokenIdentifier*>(static_cast<TSQLExpressionColumn*>(e.get())->Column()->Part(0))->Text(),
            "SELECT");
  auto id = Ctx.ParseIdentifier("[a]]b]");
  ASSERT_TRUE(id);
  EXPECT_EQ(id->Text(), "a]b");
  EXPECT_TRUE(id->CaseSensitive());
}

TEST_F(AccessParse, RefusedTextsNameTheFarthestToken) {
  const struct {
    const char* Text;
    const char* Message;
  } cases[] = {
      {"", "Invalid SELECT statement.\r\n Unexpected token \"EOF\" at line 1, pos 1"},
      {"FROM t", "Invalid SELECT statement.\r\n Unexpected token \"FROM\" at line 1, pos 1"},
      {"SELECT * FROM t WHERE", "Invalid SELECT statement.\r\n Unexpected token \"EOF\" at line 1, pos 22"},
      // An expression's alias needs AS.
      {"SELECT a b FROM t", "Invalid SELECT statement.\r\n Unexpected token \"b\" at line 1, pos 10"},
      {"SELECT a AS '' FROM t", "Invalid SELECT statement.\r\n Unexpected token \"''\" at line 1, pos 13"},
      {"SELECT * FROM t; SELECT 1", "Invalid SELECT statement.\r\n Unexpected token \"SELECT\" at line 1, pos 18"},
      // A bracketed member takes no ORDER BY.
      {"(SELECT a FROM t ORDER BY a) UNION SELECT b FROM u",
       "Invalid SELECT statement.\r\n Unexpected token \"ORDER\" at line 1, pos 18"},
      {"SELECT * FROM a INNER JOIN b", "Invalid SELECT statement.\r\n Unexpected token \"EOF\" at line 1, pos 29"},
      {"SELECT * FROM v.w.x.y.z", "Invalid SELECT statement.\r\n Unexpected token \".\" at line 1, pos 22"},
      // A column has four qualifiers at most; six parts read only as a function's name.
      {"SELECT a.b.c.d.e.f FROM t", "Invalid SELECT statement.\r\n Unexpected token \"FROM\" at line 1, pos 20"},
      // A derived table needs its alias.
      {"SELECT * FROM (SELECT a FROM t)", "Invalid SELECT statement.\r\n Unexpected token \"EOF\" at line 1, pos 32"},
      {"SELECT CAST(x AS INT) FROM t", "Invalid SELECT statement.\r\n Unexpected token \"(\" at line 1, pos 12"},
      {"SELECT * FROM t WHERE x IN ()", "Invalid SELECT statement.\r\n Unexpected token \")\" at line 1, pos 29"},
      // NOT may name a column, so the farthest token is the one after it.
      {"SELECT * FROM t WHERE a = NOT b", "Invalid SELECT statement.\r\n Unexpected token \"b\" at line 1, pos 31"},
      {"SELECT t.in FROM t", "Invalid SELECT statement.\r\n Unexpected token \"in\" at line 1, pos 10"},
      {"SELECT t.yes FROM t", "Invalid SELECT statement.\r\n Unexpected token \"yes\" at line 1, pos 10"},
      // No "!=" and no "||" in this dialect; double quotes make strings.
      {"SELECT * FROM t WHERE a != 1", "Invalid SELECT statement.\r\n Unexpected token \"=\" at line 1, pos 26"},
      {"SELECT a || b FROM t", "Invalid SELECT statement.\r\n Unexpected token \"|\" at line 1, pos 10"},
      {"SELECT * FROM \"t\"", "Invalid SELECT statement.\r\n Unexpected token \"\"t\"\" at line 1, pos 15"},
      // Unfinished strings, names, dates and comments are tokens of their own where they start.
      {"SELECT a FROM t WHERE b = 'open", "Invalid SELECT statement.\r\n Unexpected token \"'open\" at line 1, pos 27"},
      {"SELECT a\nFROM t /* no end\nWHERE a = 1",
       "Invalid SELECT statement.\r\n Unexpected token \"/* no end\nWHERE a = 1\" at line 2, pos 8"},
      {"SELECT [a FROM t", "Invalid SELECT statement.\r\n Unexpected token \"[a FROM t\" at line 1, pos 8"},
      {"SELECT * FROM t WHERE d > #1/1/2000",
       "Invalid SELECT statement.\r\n Unexpected token \"#1/1/2000\" at line 1, pos 27"},
      {"SELECT * FROM []", "Invalid SELECT statement.\r\n Unexpected token \"[]\" at line 1, pos 15"},
      {"SELECT 1. FROM t", "Invalid SELECT statement.\r\n Unexpected token \"1.\" at line 1, pos 8"},
  };
  for (const auto& c : cases) EXPECT_EQ(Error(c.Text), c.Message) << c.Text;
  try {
    Ctx.ParseExpression("a +");
    ADD_FAILURE();
  } catch (const EzqSQLError& e) {
    EXPECT_STREQ(e.what(), "Bad expression\r\n Unexpected token \"EOF\" at line 1, pos 4");
  }
  EXPECT_EQ(Ctx.ParseObjectName("a.b.c.d.e"), nullptr);
}

TEST_F(AccessParse, DerivedTablesNeedJet4) {
  const char* text = "SELECT * FROM (SELECT a FROM t) AS q";
  EXPECT_EQ(Provider.ServerVersion(), svMSJET4);
  EXPECT_NO_THROW(Ctx.ParseSelectStatement(text));
  Provider.SetServerVersion(svMSJET3);
  EXPECT_EQ(Error(text), "Invalid SELECT statement.\r\n Unexpected token \"SELECT\" at line 1, pos 16");
  // Bracketed joins and sub-queries elsewhere stay.
  EXPECT_NO_THROW(
      Ctx.ParseSelectStatement("SELECT * FROM (a INNER JOIN b ON a.x = b.x) WHERE a.k IN (SELECT k FROM c)"));
  Provider.SetServerVersion(svMSJET4);
  EXPECT_NO_THROW(Ctx.ParseSelectStatement(text));
}

TEST_F(AccessParse, DenyIntoClauseRefusesInto) {
  const char* text = "SELECT a INTO newtab FROM t";
  Provider.DenyIntoClause = true;
  Provider.SignalChange();
  EXPECT_EQ(Error(text), "Invalid SELECT statement.\r\n Unexpected token \"INTO\" at line 1, pos 10");
  Provider.DenyIntoClause = false;
  Provider.SignalChange();
  auto st = Ctx.ParseSelectStatement(text);
  EXPECT_EQ(Print(Ext(*st).IntoTarget()), "newtab");
}

TEST_F(AccessParse, CriteriaCellsWithoutLeftOperand) {
  const struct {
    const char* Text;
    const char* Class;
    const char* Printed;
  } cells[] = {
      {"> 5", "TSQLExpressionOperatorBinary", "> 5"},
      {"LIKE 'a*'", "TSQLExpressionLikeTemplate", "Like 'a*'"},
      {"NOT LIKE 'x'", "TSQLExpressionLikeTemplate", "Not Like 'x'"},
      {"IS NULL", "TSQLExpressionIsNull", "Is Null"},
      {"BETWEEN 1 AND 2", "TSQLExpressionBetween", "Between 1 And 2"},
      {"IN (1, 2)", "TSQLExpressionInSet", "In (1, 2)"},
  };
  for (const auto& c : cells) {
    auto n = Ctx.ParseCondition(c.Text, false);
    ASSERT_TRUE(n) << c.Text;
    EXPECT_STREQ(n->ClassName(), c.Class) << c.Text;
    EXPECT_EQ(static_cast<TSQLExpressionExpressionItem*>(n.get())->Expression(), nullptr) << c.Text;
    EXPECT_EQ(Trim(Print(n.get())), c.Printed) << c.Text;
    // With the flag on NOT LIKE 'x' reads as a column named NOT.
    if (std::string(c.Text).rfind("NOT", 0) != 0) {
      EXPECT_EQ(Ctx.ParseCondition(c.Text, true), nullptr) << c.Text;
    }
  }
  // The right side of a comparison is a predicate, which may lack its left operand too.
  auto n = Ctx.ParseCondition("a = > 5", false);
  ASSERT_TRUE(n);
  auto* right = static_cast<TSQLExpressionOperatorBinary*>(n.get())->RightOperand();
  ASSERT_STREQ(right->ClassName(), "TSQLExpressionOperatorBinary");
  EXPECT_EQ(static_cast<TSQLExpressionOperatorBinary*>(right)->Expression(), nullptr);
}

TEST_F(AccessParse, DeepNestingFailsNamingTheLimit) {
  for (const std::string& text :
       {"select * from where " + std::string(3000, '(') + "a = 1" + std::string(3000, ')'),
        "select * from where a = " + std::string(10000, '+') + "1",

        "select " + std::string(2000, '(') + "select 1" + std::string(2000, ')') + " from t"}) {
    try {
      Ctx.ParseSelectStatement(text);
      ADD_FAILURE() << text.substr(0, 40);
    } catch (const EzqSQLError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Invalid SELECT statement.\r\n Text nested too deeply", 0), 0u) << e.what();
    }
  }
  // Long operator chains are no nesting: they parse and print whole.
  const std::string chain = "a = 1" + Repeat(" * 2", 5000) + Repeat(" + 1", 5000) + Repeat(" & 'x'", 5000);
  auto cond = Ctx.ParseCondition(chain);
  ASSERT_TRUE(cond);
  EXPECT_EQ(Print(cond.get()), chain);
  // Way points come back to their pools, also from refused texts.
  Ctx.IsValidUnquotedIdentifier("warm");
  const int64_t wp = TzqQBWayPointsCache::LiveCount(), wl = TzqQBWayPointListsCache::LiveCount();
  Ctx.ParseSelectStatement("SELECT TOP 5 a FROM t INNER JOIN u ON t.x = u.x WHERE a IN (1, 2)");
  EXPECT_THROW(Ctx.ParseSelectStatement("SELECT a FROM t WHERE"), EzqSQLError);
  EXPECT_EQ(TzqQBWayPointsCache::LiveCount(), wp);
  EXPECT_EQ(TzqQBWayPointListsCache::LiveCount(), wl);
}

// Trees built in code print with the brackets their meaning needs and read back equal.
TEST_F(AccessParse, TreesBuiltInCodeReadBackWithTheirMeaning) {
  for (auto& c : tt::PrecedenceCases(&Ctx)) {
    if (!c.parses) continue;
    SCOPED_TRACE(c.name);
    const std::string printed = Print(c.tree.get());
    auto again = Ctx.ParseCondition(printed);
    const std::string text = c.text;
    if (text.find("||") != std::string::npos || text.find('~') != std::string::npos) continue;  // not Access
    ASSERT_TRUE(again) << printed;
    EXPECT_EQ(tt::Meaning(again.get()), tt::Meaning(c.tree.get())) << printed;
  }
}

}  // namespace
