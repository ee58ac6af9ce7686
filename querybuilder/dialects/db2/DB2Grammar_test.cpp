// The DB2 grammar as a table of texts per parse entry: what is accepted and what is not,
// and, over every accepted text, that a tree printed and parsed again is the same tree.
// Also the decisions a reading records where they decide the tree, where a failure is
// reported, and the limits on hostile texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DB2Pars.h"
#include "DB2Scan.h"
#include "TextUtils.h"
#include "zqAST.h"
#include "zqASTTestTrees.h"
#include "zqBaseSQLContext.h"
#include "zqDB2SynProvider.h"
#include "zqDialectTestFixture.h"
#include "zqWayPoints.h"

namespace {
// Runs the grammar alone: the parser gets a null context, and the answer is just whether the text
// is accepted. The scanner is declared first because the parser's initialiser takes its address,
// and members are destroyed in reverse order, so the parser goes before the scanner it points to.
struct Recogniser {
  DB2Scanner Scanner;
  DB2Parser Parser{&Scanner, nullptr};
  // The text is scanned before the parser runs over its tokens. FullCondition is set on each call,
  // so a cell parsed with false does not change how the next text is read by the same object.
  bool Accepts(const std::string& text, TzqParseEntry e = TzqParseEntry::Statement, bool full = true) {
    Scanner.Scan(text);
    Parser.FullCondition = full;
    return Parser.Recognize(e);
  }
};

// The value picks the parse entry through EntryOf, and for K also the setting of FullCondition.
// The difference shows in the table: "= 1" is refused as C, while "> 5" is accepted as K. K does
// not forbid a left operand, as "x > 5" is accepted too.
enum Entry { S, C, K, E, F, O, I, SI };  // K: a criteria cell (a condition without its left operand)

// One row of the table. Text points to a string literal, so rows can be copied freely and nothing
// has to be released.
struct Case {
  Entry What;
  const char* Text;
  bool Accepted;
};

// C and K share the Condition entry; what separates them travels in FullCondition, so a caller
// that uses this mapping for K must pass that flag as well.
TzqParseEntry EntryOf(Entry e) {
  switch (e) {
    case S:
      return TzqParseEntry::Statement;
    case C:
    case K:
      return TzqParseEntry::Condition;
    case E:
      return TzqParseEntry::Expression;
    case F:
      return TzqParseEntry::FromSource;
    case O:
      return TzqParseEntry::ObjectName;
    case I:
      return TzqParseEntry::Identifier;
    case SI:
      return TzqParseEntry::SelectItem;
  }
  // Reached just for a value outside the enumerators, since the switch returns for each of them.
  // It gives the function a result on that path too.
  return TzqParseEntry::Statement;
}

// These rows feed two tests. Each row is checked for acceptance, and accepted rows other than K
// are also printed and parsed again, so a new accepted text must survive printing as well. Several
// refused rows sit next to an accepted one to fix a limit from both sides: a column a.b.c.d.e is
// accepted and a.b.c.d.e.f is not, while an object name ends at four parts.
const Case kCases[] = {
    // Statement structure and clause order.
    {S, "select a, b from t where x = 1", true},
    {S, "SELECT FROM t", true},
    {S, "SELECT a FROM", true},
    {S, "SELECT FROM", true},
    {S, "SELECT 1", false},  // FROM is required
    {S, "select * from where a = 1", true},
    // A row filter that is not a condition is refused: WHERE after FROM is never a table.
    {S, "select * from where", false},
    {S, "select * from where x", false},
    {S, "select * from where.t", false},
    {S, "select * from \"where\"", true},
    {S, "values (1)", false},
    {S, "SELECT a FROM t FETCH FIRST ROW ONLY", true},
    {S, "SELECT a FROM t FETCH FIRST 5 ROW ONLY", true},
    {S, "select a from t fetch first rows only", true},
    {S, "select a from t fetch first 5 only", false},
    {S, "SELECT a FROM t ORDER BY a FETCH FIRST 5 ROWS ONLY", true},
    {S, "select a from t fetch first 5 rows only order by a", true},
    {S, "select a from t order by 1 order by 2", false},
    {S, "select a from t union select b from u order by 1 fetch first 1 row only", true},
    {S, "SELECT a FROM t FOR READ ONLY OPTIMIZE FOR 1 ROW", true},
    {S, "SELECT a FROM t OPTIMIZE FOR 1 ROW FOR READ ONLY", false},
    {S, "select a from t for fetch only", true},
    {S, "select a from t for update", true},
    {S, "select a from t for update of t.a, b optimize for 1 row with rs", true},
    {S, "SELECT a FROM t FOR UPDATE OF a.b.c.d.e", true},
    {S, "SELECT a FROM t FOR UPDATE OF a.b.c.d.e.f", false},
    {S, "SELECT a FROM t WITH UR", true},
    {S, "SELECT a FROM t WITH RS USE AND KEEP UPDATE LOCKS", true},
    {S, "select a from t with rr use and keep share locks;", true},
    {S, "select * from t with cs use and keep exclusive locks", true},
    {S, "SELECT a FROM t WITH RS USE AND KEEP LOCKS", false},
    {S, "select a from t with ur for read only", false},
    {S, "select a from t optimize for 1 row for read only", false},
    {S, "select * from t for read only optimize for 10 rows with ur", true},
    {S, "SELECT a FROM t;", true},
    {S, "SELECT a FROM t;;", false},
    {S, "select a from t; order by a", false},
    {S, "WITH x AS (SELECT 1 FROM t) SELECT a FROM x", true},
    {S, "with c (x) as (select a from t) select x from c", true},
    {S, "with a as (select 1 from t), b (p, q) as (select 1, 2 from a) select * from a, b", true},
    {S, "with x (a, b) as (values (1, 2)) select * from x", false},
    {S, "SELECT a FROM t UNION ALL (SELECT b FROM u)", true},
    {S, "(SELECT a FROM t)", true},
    {S, "select a from t union select b from u order by 1", true},
    {S, "select 1 from t union select 2 from t except all select 3 from t intersect select 4 from t", true},
    // Select lists.
    {S, "SELECT a.b.c.d.e FROM t", true},
    {S, "SELECT a.b.c.d.e.f FROM t", false},
    {S, "SELECT a.b.c.d.* FROM t", true},
    {S, "SELECT q.a.b.c.d.* FROM t", false},
    {S, "SELECT a count FROM t", true},
    {S, "SELECT a AS count FROM t", true},
    {S, "SELECT a AS FROM t", true},
    {S, "SELECT a first FROM t", false},
    {S, "SELECT rr FROM t", false},
    {S, "SELECT x = a + 1 FROM t", true},
    {S, "select distinct a from t", true},
    {S, "select all a, b from t", true},
    {S, "select distinct * from t", true},
    {S, "select distinct t.a from t", true},
    {S, "select distinct a as x from t", true},
    {S, "SELECT (a, b) FROM t", false},
    {S, "select current date from t", true},
    {S, "select current date d, current as c, current lock from t", true},
    {S, "select 'a' as \"x y\", n'b' from t", true},
    // Keywords as names.
    {S, "select where from t", true},
    {S, "select a from select", true},
    {S, "select true from t", true},
    {S, "select day from t", false},
    {S, "select \"day\" from t", true},
    {S, "select x from t order by x asc", true},
    {S, "select asc from t", false},
    {S, "select end-exec from t", true},
    {S, "select a from from from", true},
    {S, "select data, value, name from t", true},
    // FROM sources and joins.
    {S, "select * from t1, t2 join t3 on a = b", true},
    {S, "select * from t1 join t2", false},
    {S, "select * from t1 natural join t2", false},
    {S, "select * from t1 cross join t2", true},
    {S, "select * from t1 cross join t2 on a = b", true},
    {S, "select * from t1 left join t2 on a = b", true},
    {S, "select * from t1 left outer join t2 on a = b right join t3 on c = d full outer join t4 on e = f", true},
    {S, "select * from t1 inner join t2 on a = b", true},
    {S, "select * from t1 outer join t2 on a = b", true},
    {S, "select * from t1 join t2 join t3 on x = 1 on y = 2", true},
    {S, "select * from t1 join t2, t3 on a = b", true},
    {S, "select * from t1 join t2 on a = b on c = d", false},
    {S, "select * from (t1 join t2 on a = b)", true},
    {S, "select * from (select 1 from t)", false},
    {S, "select * from (select a from t) as t (c1, c2)", true},
    {S, "select * from (values (1, 2)) v (a, b)", true},
    {S, "select a from (values (1), (2, 3)) as v", true},
    {S, "select * from (values (1))", false},
    {S, "select * from lateral (select 1 from t) t", true},
    {S, "select * from table (select 1 from t) t", true},
    {S, "select * from table (f(1, 2)) t", true},
    {S, "select * from table (f()) t", true},
    {S, "select * from table (f(1)) as x", true},
    {S,
     "select * from lateral return data until federated sqlstate value '01234' sqlcode 100, 200 within (select 1 "
     "from t) t",
     true},
    {S,
     "select * from table return data until federated sqlstate '01234', federated sqlstate value n'5' within "
     "(select 1 from t) t",
     true},
    {S, "select * from t tablesample bernoulli (10) repeatable (5)", true},
    {S, "select * from t x tablesample system (2.5)", true},
    {S, "select * from only (t) x", true},
    {S, "select * from outer (t)", true},
    {S, "select * from only", true},
    {S, "select * from t as", true},
    {S, "select * from db.s.t", true},
    {F, "t as x", true},
    {F, "t x y", false},
    {O, "a.b.c.d", true},
    {O, "a.b.c.d.e", false},
    {I, "\"x\"\"y\"", true},
    {I, "select", true},
    {I, "first", false},
    {SI, "t.*", true},
    {SI, "a = 1", true},
    {SI, "a b c", false},
    // Conditions.
    {C, "a = 1 and not b like 'x%' or c is not null", true},
    {C, "= 1", false},
    {C, "not a = 1", true},
    {C, "not (a = 1 or b = 2)", true},
    {C, "exists (select 1 from t)", true},
    {C, "a = any (select x from t)", true},
    {C, "a > all (select x from t)", true},
    {C, "a <> some (select x from t)", true},
    {C, "not like 'a%'", true},  // the column "not"
    {C, "a is null", true},
    {C, "a is not null", true},
    {C, "a is true", false},
    {C, "(a) = 1", true},
    {C, "(a = 1)", true},
    {C, "a = true", true},  // the column "true"
    {C, "a != 1 and b !> 2 and c !< 3 and d <= 4 and e >= 5 and f < 6 and g > 7", true},
    {C, "a IN (SELECT b FROM t)", true},
    {C, "a IN (1, 2)", true},
    {C, "a NOT IN (1)", true},
    {C, "a NOT BETWEEN 1 AND 2", true},
    {C, "a like 'x' escape '!'", true},
    {C, "d = CURRENT DATE", true},
    {K, "> 5", true},
    {K, "<> 'x'", true},
    {K, "is null", true},
    {K, "is not null", true},
    {K, "like 'a%' escape '!'", true},
    {K, "not like 'a%'", true},
    {K, "between 1 and 5", true},
    {K, "not between 1 and 5", true},
    {K, "in (1, 2, 3)", true},
    {K, "not in (select x from t)", true},
    {K, "= true", true},
    {K, "= false", true},
    {K, "x > 5", true},
    // Expressions, literals and special registers.
    {E, "NULL", true},
    {E, "USER", true},
    {E, "SESSION_USER", true},
    {E, "CURRENT_DATE", true},
    {E, "current_path + current_schema + current_server + current_time + current_timestamp", true},
    {E, "current_timezone || current_user || system_user", true},
    {E, "CURRENT EXPLAIN MODE", true},
    {E, "CURRENT MAINTAINED TABLE TYPES FOR OPTIMIZATION", true},
    {E, "current default transform group || current implicit xmlparse option || current lock timeout", true},
    {E,
     "current client_acctng || current federated asynchrony || current package path || current query "
     "optimization || current refresh age || current explain snapshot",
     true},
    {E, "current dbpartitionnum + current degree + current isolation + current server + current timezone", true},
    {E, "CURRENT", true},
    {E, "CLIENT USERID", true},
    {E, "client acctng || client applname || client wrkstnname", true},
    {E, "CLIENT", false},
    {E, "YEAR(d)", true},
    {E, "DAYS(d) + SECOND(t) + month(d) + microsecond(t)", true},
    {E, "YEARS(d)", false},
    {E, "HOURS(d)", false},
    {E, "COUNT(*)", true},
    {E, "COUNT(DISTINCT a)", true},
    {E, "F()", true},
    {E, "COUNT(ALL)", true},
    {E, "count_big(all a) + upper(distinct x)", true},
    {E, "SUM(x) OVER ()", true},
    {E, "RANK() OVER (ORDER BY a)", true},
    {E, "SUM(x) OVER (PARTITION BY a, b ORDER BY c DESC NULLS LAST)", true},
    {E, "SUM(x) OVER (PARTITION BY a,)", false},
    {E, "d + 3 DAYS - 1 MONTH", true},
    {E, "t + 2 hours + 1 minute + 5 seconds + 10 microseconds + 1 year", true},
    {E, "x CONCAT y", true},
    {E, "x || y", true},
    {E, "- -x", true},
    {E, "~ -x", true},
    {E, "? + ?3 + :name + :3", true},
    {E, "(1)", true},
    {E, "(SELECT 1 FROM t)", true},
    {E, "((SELECT 1 FROM t))", true},
    {E, "CASE WHEN a = 1 THEN 2 END", true},
    {E, "CASE a WHEN 1 THEN 2 ELSE 3 END", true},
    {E, "CASE a END", false},
    {E, "SUBSTRING(s FROM 2)", true},
    {E, "SUBSTRING(s FROM 2 FOR 3)", true},
    {E, "s1.s2.f(x)", true},
    {E, "0x1F + 1.5e3 + {d '2001-01-31'} + n'x'", true},
    {E, "a # b", false},
    // Data types.
    {E, "CAST(x AS TIME) || CAST(x AS TIMESTAMP) || CAST(x AS VARCHAR) || CAST(x AS CHAR)", true},
    {E, "CAST(x AS CHAR(10)) || CAST(x AS TIME(3)) || CAST(x AS DECIMAL(10,2))", true},
    {E, "CAST(x AS CHARACTER VARYING(20)) || CAST(x AS TIME WITH TIME ZONE) || CAST(x AS DOUBLE PRECISION)", true},
    {E, "CAST(x AS BIT) || CAST(x AS BIT VARYING(8))", true},
    {E, "CAST(x AS INTEGER) + CAST(x AS SMALLINT) + CAST(x AS BIGINT) + CAST(x AS REAL) + CAST(x AS CLOB)", true},
    {E, "CAST(x AS CLOB(100))", false},
    {E, "CAST(x AS DOUBLE)", true},
    {E, "CAST(x AS NATIONAL CHARACTER VARYING(30)) || CAST(x AS NATIONAL CHAR(5)) || CAST(x AS NCHAR VARYING(10))",
     true},
    {E, "CAST(x AS FLOAT(53)) + CAST(x AS DECIMAL(10)) + CAST(x AS DEC) + CAST(x AS NUMERIC(5, 2))", true},
    {E, "CAST(x AS VARCHAR VARYING)", false},
    {E, "CAST(x AS DECIMAL(,2))", false},
    {E, "CAST(x AS TIMESTAMP(6) WITH TIME ZONE)", true},
    {E, "CAST(x AS INTERVAL YEAR TO MONTH) || CAST(x AS INTERVAL DAY(3) TO SECOND(6))", true},
    {E, "CAST(x AS INTERVAL YEAR(4)) || CAST(x AS INTERVAL SECOND(2,6)) || CAST(x AS INTERVAL MINUTE TO SECOND)", true},
    {E, "CAST(x AS INTERVAL SECOND TO MINUTE)", false},
    {E, "CAST(x AS INTERVAL YEAR TO SECOND(2,6))", false},
    {E, "CAST(x AS INTERVAL YEARS)", false},
    {E, "CAST(x AS INTERVAL)", true},
    {E, "CAST(x AS s.money)", true},
};

// Turns each row into a test of its own, so one failing text does not keep the later ones from
// being checked.
class DB2Accepts : public ::testing::TestWithParam<Case> {};

// A new Recogniser is made per row, so no result depends on the texts before it. The row's text is
// added to the message because a failed comparison by itself shows just two truth values.
TEST_P(DB2Accepts, Recognition) {
  const Case& c = GetParam();
  Recogniser r;
  EXPECT_EQ(r.Accepts(c.Text, EntryOf(c.What), c.What != K), c.Accepted) << c.Text;
}

// The generated tests are numbered by their position in kCases, so a row inserted in the middle
// shifts the numbers of the rows after it. Use the text in the failure message, not the number, to
// find a row.
INSTANTIATE_TEST_SUITE_P(Grammar, DB2Accepts, ::testing::ValuesIn(kCases));

// Class names and token texts in tree order, the extenders' clauses included: equal trees
// give equal signatures.
std::string Signature(const TastNodeBase* n) {
  std::string s = n->ClassName();
  // The casts below are independent tests, not alternatives: a node that matches several of them
  // adds several pieces to its signature.
  if (auto* t = dynamic_cast<const TastToken*>(n)) s += "'" + t->Text() + "'";
  // The mark keeps apart two identifiers that have the same text but differ in case sensitivity.
  if (auto* id = dynamic_cast<const TastTokenIdentifier*>(n)) s += id->CaseSensitive() ? "!" : "";
  if (auto* op = dynamic_cast<const TSQLOperator*>(n)) s += "'" + op->OperatorText + "'";
  // The operator is put in upper case so that "union" in the source and another spelling in the
  // printed text compare equal. "+all" keeps UNION ALL apart from UNION, which the operator word
  // alone would not.
  if (auto* m = dynamic_cast<const TSQLSubQueryExpression*>(n))
    s += Utf8Upper(m->UnionOperator) + (m->UnionAll ? "+all" : "");
  // Without the mode, COUNT(a) and COUNT(DISTINCT a) could give the same signature, as their class
  // and argument agree.
  if (auto* a = dynamic_cast<const TSQLExpressionAggregate*>(n)) s += std::to_string(a->DistinctMode);
  if (auto* o = dynamic_cast<const TSQLOrderByItem*>(n))
    s += std::to_string(o->Descending) + std::to_string(o->NullsOrder);
  TastNodeList children;
  n->GetChildren(children);
  // The extender is added after the node's own children. Left out, clauses it holds could vanish
  // in printing without the comparison noticing.
  if (auto* node = dynamic_cast<const TastNode*>(n); node && node->Extender()) children.push_back(node->Extender());
  // The brackets record the depth. A node A with child B, which has child C, gives A(B(C() ) ),
  // while B and C as two children of A give A(B() C() ). Without them a regrouped expression could
  // look unchanged.
  s += "(";
  for (auto* c : children) s += Signature(c) + " ";
  return s + ")";
}

// Unlike Recogniser, this fixture builds trees under the DB2 provider, so what is compared is the
// structure and not just acceptance.
class DB2RoundTrip : public TzqDialectParseTest<TzqDB2SyntaxProvider> {
 protected:
  // Picks the context method that belongs to the entry, so that the printed text is read by the
  // same rule as the source text. The caller owns the returned tree.
  std::unique_ptr<TastNode> Parse(Entry e, const std::string& text) {
    switch (e) {
      case S:
        return Ctx.ParseSelectStatement(text);
      case C:
        return Ctx.ParseCondition(text);
      case K:
        // The false argument allows a condition without its left operand, as FullCondition does in
        // Recogniser.
        return Ctx.ParseCondition(text, false);
      case E:
        return Ctx.ParseExpression(text);
      case F:
        return Ctx.ParseFromSource(text);
      case O:
        return Ctx.ParseObjectName(text);
      case I:
        return Ctx.ParseIdentifier(text);
      case SI:
        return Ctx.ParseSelectItem(text);
    }
    // Null stands for a value outside the enumerators; the caller's ASSERT_TRUE stops on it before
    // the tree is used.
    return nullptr;
  }
};

// Every accepted text of the table: printed, parsed again and printed again, the trees
// and the texts agree.
TEST_F(DB2RoundTrip, PrintingKeepsTheMeaningOfEveryAcceptedText) {
  for (const Case& c : kCases) {
    if (!c.Accepted || c.What == K) continue;  // a criteria cell prints without its column
    // Adds the source text to any failure reported in this pass of the loop; without it a failure
    // would not say which row it came from.
    SCOPED_TRACE(c.Text);
    auto first = Parse(c.What, c.Text);
    ASSERT_TRUE(first);
    const std::string printed = Print(first.get());
    auto second = Parse(c.What, printed);
    // An ASSERT ends the whole test, so rows after a text that cannot be read back are not checked
    // in that run. The EXPECT lines below let the loop go on.
    ASSERT_TRUE(second) << "printed as " << printed;
    EXPECT_EQ(Print(second.get()), printed);
    // The text comparison alone is not enough. If a - (b - c) were printed as a - b - c, the
    // second print would repeat that text and agree with the first; the signatures would differ,
    // because the operands are grouped another way.
    EXPECT_EQ(Signature(second.get()), Signature(first.get())) << "printed as " << printed;
  }
}

// Conditions built in code print with the brackets their meaning needs and read back equal.
TEST_F(DB2RoundTrip, TreesBuiltInCodeParseBackWithTheirMeaning) {
  // Here the tree comes first and the text second, so the printer has to supply brackets that no
  // source text gave it. Cases whose parses flag is false are skipped, as their printed text is
  // not put to the reading test.
  for (auto& c : tt::PrecedenceCases(&Ctx)) {
    if (!c.parses) continue;
    SCOPED_TRACE(c.name);
    const std::string printed = Print(c.tree.get());
    auto again = Ctx.ParseCondition(printed);
    ASSERT_TRUE(again) << printed;
    EXPECT_EQ(tt::Meaning(again.get()), tt::Meaning(c.tree.get())) << printed;
  }
}

TEST_F(DB2RoundTrip, NothingStaysOutsideThePools) {
  Ctx.IsValidUnquotedIdentifier("warm");  // the cached parser keeps its decision-path list
  // The counts are taken after the warm-up and compared with themselves at the end, not with zero,
  // because what the cached parser keeps is part of them.
  int64_t wp = TzqQBWayPointsCache::LiveCount(), wl = TzqQBWayPointListsCache::LiveCount();
  // The calls below leave the parser in different ways: a success with a text of repeated
  // keywords, a refused text, a text of 5000 open brackets and a condition without a left operand.
  // What was taken from the pools must be back after each, also when an exception ends the parse.
  Ctx.ParseSelectStatement("select a from from from for read only with ur");
  EXPECT_THROW(Ctx.ParseSelectStatement("select * from where x"), EzqSQLError);
  EXPECT_THROW(Ctx.ParseSelectStatement(std::string(5000, '(')), EzqSQLError);
  Ctx.ParseCondition("not like 'a%'", false);
  EXPECT_EQ(TzqQBWayPointsCache::LiveCount(), wp);
  EXPECT_EQ(TzqQBWayPointListsCache::LiveCount(), wl);
}

TEST(DB2Grammar, DecisionsOfQualifiersAndComparisons) {
  Recogniser r;
  // a.b.c: two qualifiers of four, each an optional part after the one before it (taken, its
  // plain name; taken, its plain name; the third not taken), then the name.
  ASSERT_TRUE(r.Accepts("a.b.c", TzqParseEntry::Expression));
  std::vector<int> d = r.Parser.KeptDecisions();
  const std::vector<int> qualifiers = {1, 0, 1, 0, 0, 0};
  // Looks for the six decisions as an unbroken run anywhere in the list, so decisions of the
  // surrounding expression rules may come before or after it.
  EXPECT_NE(std::search(d.begin(), d.end(), qualifiers.begin(), qualifiers.end()), d.end());
  // The comparison operators are decisions 0 to 8 in this order.
  const char* ops[] = {"=", "<>", "!=", "<=", "!>", "<", ">=", "!<", ">"};
  // The position in ops is the expected decision, so the order of the array is part of the test:
  // "1 <> 2" must give 1 and "1 != 2" must give 2. Although both mean unequal, they are separate
  // alternatives. Reordering the alternatives in the grammar makes this test fail.
  for (int i = 0; i < 9; ++i) {
    DB2Scanner scanner;
    DB2Parser parser{&scanner, nullptr};
    scanner.Scan(std::string("1 ") + ops[i] + " 2");
    ASSERT_TRUE(parser.Recognize(TzqParseEntry::Condition)) << ops[i];
    // Recognize has to succeed first; Replay then goes through the accepted reading for the same
    // entry, and the nodes are read after that.
    ASSERT_TRUE(parser.Replay(TzqParseEntry::Condition) >= 0);
    // comp_op is the only production whose instance holds exactly one decision and one token.
    bool found = false;
    // Takes the first comp_op node in index order. The text holds a single comparison, so that
    // node belongs to the operator under test.
    for (int k = 0;; ++k) {
      const TzqCstNode& node = parser.CstNode(k);
      if (node.Production == DB2Parser::kProd_comp_op) {
        // The reader starts at node k, so the first decision it gives is the alternative that
        // comp_op took.
        TzqCstReader reader(parser, k);
        EXPECT_EQ(reader.Decision(), i) << ops[i];
        found = true;
        break;
      }
    }
    EXPECT_TRUE(found);
  }
}

TEST(DB2Grammar, FailurePositions) {
  // Indexes count from 0. In "select a first from t" the word first has index 2 and cannot follow
  // the column. In "select * from where x" the last word has index 4, and 5 is the position after
  // it: the text ends where a comparison is still needed. The empty text fails at 0 for the same
  // reason.
  struct Fail {
    const char* Text;
    int Farthest;  // index of the first token no reading could take
  } cases[] = {{"", 0},
               {"from t", 0},
               {"select a first from t", 2},
               {"select a from t with ur for read only", 6},
               {"select * from where x", 5}};
  for (const auto& f : cases) {
    Recogniser r;
    EXPECT_FALSE(r.Accepts(f.Text)) << f.Text;
    // The index is read after the refusal from the same parser, since it describes the last text
    // that parser worked on.
    EXPECT_EQ(r.Parser.GetFarthestTokenIndex(), f.Farthest) << f.Text;
  }
}

TEST(DB2Grammar, DeepNestingFailsWithTheLimitNotACrash) {
  int64_t wp = TzqQBWayPointsCache::LiveCount(), wl = TzqQBWayPointListsCache::LiveCount();
  // The two inner texts are a condition and a function call, so the depth limit is tested with
  // brackets around both kinds of content.
  for (const std::string& inner : {std::string("a = 1"), std::string("f(") + "x)"}) {
    std::string text = "SELECT * FROM t WHERE " + std::string(5000, '(') + inner + std::string(5000, ')');
    Recogniser r;
    try {
      r.Accepts(text);
      // Reached whenever Accepts returns, with true or with false: a plain refusal is not enough,
      // the limit itself has to be reported.
      ADD_FAILURE() << "no limit";
    } catch (const EzqParseLimit& e) {
      EXPECT_NE(std::string(e.what()).find("nested too deeply"), std::string::npos);
    }
  }
  // Each Recogniser is destroyed at the end of its pass, so the counts must be back at their
  // starting values although both parses ended in an exception.
  EXPECT_EQ(TzqQBWayPointsCache::LiveCount(), wp);
  EXPECT_EQ(TzqQBWayPointListsCache::LiveCount(), wl);
}

TEST(DB2Grammar, TooManyReadingsFailWithTheLimit) {
  Recogniser r;
  // Lowered so that a list of 4000 values exceeds it. The text is of a form the grammar accepts;
  // the next test parses 20000 values with the settings left alone.
  r.Parser.MaxLiveWayPoints = 1000;
  r.Parser.PathWayPointsPerToken = 0;  // the readings alone count
  std::string text = "select a from t where a in (";
  // The first value gets no comma before it, so the list reads 0, 1, 2 and so on up to 3999.
  for (int i = 0; i < 4000; ++i) text += (i ? ", " : "") + std::to_string(i);
  try {
    r.Accepts(text + ")");
    ADD_FAILURE() << "no limit";
  } catch (const EzqParseLimit& e) {
    // The whole message is compared, including its leading space and the number, which is the
    // value set in MaxLiveWayPoints above.
    EXPECT_STREQ(e.what(), " Text too ambiguous or too long (more than 1000 readings followed at once)");
  }
}

TEST(DB2Grammar, LongListsAndModerateNestingParse) {
  // One Recogniser serves the three texts in turn, so this also checks that a parser can be used
  // again after a long input.
  Recogniser r;
  std::string text = "a IN (";
  for (int i = 0; i < 20000; ++i) text += (i ? ", " : "") + std::to_string(i);
  EXPECT_TRUE(r.Accepts(text + ")", TzqParseEntry::Condition));
  // An open bracket in a condition may start a bracketed condition, as in (a = 1), or a bracketed
  // operand, as in (a) = 1. The two cannot be told apart at the bracket itself, which makes this
  // nesting harder than the one in the select list.
  std::string cond = std::string(60, '(') + "a = 1" + std::string(60, ')');
  EXPECT_TRUE(r.Accepts("SELECT * FROM t WHERE " + cond));
  // Together with the 60 levels above, this sets the lower bound for the depth limit: these depths
  // must parse, while 5000 must be refused. A changed limit has to stay between them.
  std::string expr = std::string(100, '(') + "a" + std::string(100, ')');
  EXPECT_TRUE(r.Accepts("SELECT " + expr + " FROM t"));
}
}  // namespace
