// Recognition by the generated SQL-92 grammar: what is accepted, the recorded decisions,
// where a failure is reported, and the limits on hostile texts.
#include <gtest/gtest.h>

#include <string>

#include "SQL92Pars.h"
#include "SQL92Scan.h"
#include "zqWayPoints.h"

namespace {
// Feeds texts to the generated recogniser and checks the verdict without building a tree, which is
// why the parser gets a null context. Accepts scans first, because the parser reads its tokens
// from that scanner, and then runs the chosen entry. After a run the parser still holds its
// decisions and the farthest token it reached, and tests read them from there. Other tests compare
// the live counts of the way-point caches before and after, to show that success, failure and the
// nesting limit all give the memory back.
struct Recogniser {
  SQL92Scanner Scanner;
  SQL92Parser Parser{&Scanner, nullptr};
  // The flag is set on every call, so one object can be used for several texts without an earlier
  // value carrying over.
  bool Accepts(const std::string& text, TzqParseEntry e = TzqParseEntry::Statement, bool full = true) {
    Scanner.Scan(text);
    Parser.FullCondition = full;
    return Parser.Recognize(e);
  }
};

// Name becomes part of the GoogleTest test name, so it must be unique in the table and hold just
// letters, digits and underscores.
struct Case {
  const char* Name;
  TzqParseEntry Entry;
  const char* Text;
  bool Accepted;
};

constexpr auto S = TzqParseEntry::Statement;
constexpr auto C = TzqParseEntry::Condition;
constexpr auto E = TzqParseEntry::Expression;

class SQL92Accepts : public ::testing::TestWithParam<Case> {};

TEST_P(SQL92Accepts, Recognition) {
  const Case& c = GetParam();
  Recogniser r;
  EXPECT_EQ(r.Accepts(c.Text, c.Entry), c.Accepted) << c.Text;
}

// Several rows come in pairs that mark a border: five name parts pass and six fail, one semicolon
// passes and two fail, a derived table passes with an alias and fails without. An empty select
// list or an empty FROM is accepted on purpose.
INSTANTIATE_TEST_SUITE_P(
    Grammar, SQL92Accepts,
    ::testing::Values(
        Case{"empty_from", S, "select * from where a = 1", true}, Case{"empty_select_list", S, "SELECT FROM t", true},
        Case{"select_alone", S, "SELECT", true}, Case{"alias_equals", S, "SELECT x = a + 1 FROM t", true},
        Case{"aliases", S, "SELECT a b, a AS b, a 'b' FROM t", true},
        Case{"all_columns_of", S, "SELECT t.*, db.s.t.* FROM db.s.t", true},
        Case{"five_part_column", S, "SELECT a.b.c.d.e FROM t", true},
        Case{"six_part_column", S, "SELECT a.b.c.d.e.f FROM t", false},
        Case{"derived_needs_alias", S, "SELECT * FROM (SELECT 1 x)", false},
        Case{"derived_with_alias", S, "SELECT * FROM (SELECT 1 x) q", true},
        Case{"bracketed_join", S, "SELECT * FROM (a JOIN b ON a.x = b.x)", true},
        Case{"table_function", S, "SELECT * FROM f(1, 2) g", true},
        Case{"table_function_empty", S, "SELECT * FROM f()", true},
        Case{"set_operators", S, "SELECT 1 UNION ALL SELECT 2 EXCEPT SELECT 3 INTERSECT SELECT 4", true},
        Case{"bracketed_union_order", S, "(SELECT 1) UNION (SELECT 2) ORDER BY 1", true},
        Case{"semicolon", S, "SELECT 1;", true}, Case{"two_semicolons", S, "SELECT 1;;", false},
        Case{"nested_joins", S, "SELECT * FROM a JOIN b JOIN c ON c.y = b.y ON b.x = a.x", true},
        Case{"outer_joins", S, "SELECT * FROM a LEFT OUTER JOIN b ON a.x = b.x CROSS JOIN c, d", true},
        Case{"group_having", S, "SELECT a, count(*) FROM t GROUP BY a HAVING count(*) > 1 ORDER BY a DESC", true},
        Case{"not_comparison", C, "NOT a = 1", true}, Case{"not_like", C, "a NOT LIKE 'x' ESCAPE '!'", true},
        Case{"quantified", C, "x = ANY (SELECT y FROM t)", true}, Case{"exists", C, "EXISTS (SELECT 1)", true},
        Case{"in_list", C, "a NOT IN (1, 2, 3) AND b BETWEEN 1 AND 2 OR c IS NOT NULL", true},
        Case{"functions", E, "count(DISTINCT a) + max(ALL a) + coalesce(a, b) + f()", true},
        Case{"prefix_tilde", E, "~ 5", true},
        Case{"substring_forms", E, "SUBSTRING(a, 1, 2) || SUBSTRING(a FROM 1 FOR 2)", true},
        Case{"extract", E, "EXTRACT(YEAR FROM d)", true},
        Case{"casts", E,
             "CAST(a AS DECIMAL(10, 2)) + CAST(a AS NATIONAL CHARACTER VARYING(20)) + "
             "CAST(a AS TIMESTAMP(3) WITH TIME ZONE) + CAST(a AS INTERVAL DAY(2) TO SECOND(3)) + "
             "CAST(a AS INTERVAL SECOND(2, 3)) + CAST(a AS my.type)",
             true},
        Case{"case_simple", E, "CASE a WHEN 1 THEN 'x' END", true},
        Case{"case_searched", E, "CASE WHEN a > 1 THEN 'x' ELSE 'y' END", true},
        Case{"case_without_when", E, "CASE a END", false}, Case{"parameters", E, "? + ?2 + :p + :2", true},
        Case{"no_symbol", E, "a # b", false}, Case{"keyword_as_column", E, "max + count + true", true}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.Name); });

TEST(SQL92Grammar, WorkedExampleDecisions) {
  Recogniser r;
  ASSERT_TRUE(r.Accepts("SELECT a FROM t"));
  // The whole vector is compared, so one decision more, fewer or different fails the test.
  EXPECT_EQ(r.Parser.KeptDecisions(),
            std::vector<int>({0, 0, 1, 3, 1, 2, 0, 0, 0, 0, 0, 0, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// A criteria cell is a condition whose left operand is missing. It passes when FullCondition is
// false and fails when it is true.
TEST(SQL92Grammar, CriteriaCellsNeedTheFlag) {
  const char* cells[] = {"= 5",       "> 2",   "LIKE 'a%'", "NOT LIKE 'a%'", "IS NULL", "BETWEEN 1 AND 2",
                         "IN (1, 2)", "= TRUE"};
  for (const char* cell : cells) {
    Recogniser r;
    EXPECT_TRUE(r.Accepts(cell, C, false)) << cell;
    EXPECT_FALSE(r.Accepts(cell, C, true)) << cell;
  }
}

TEST(SQL92Grammar, FailurePositions) {
  struct F {
    const char* Text;
    // Token index counted from 0, blanks not included. In "SELECT a FROM t t2 t3" t2 is taken as
    // the alias of t, so the parser stops at t3, which is token 5.
    int Farthest;
  } cases[] = {{"", 0}, {"FROM t", 0}, {"SELECT a FROM t t2 t3", 5}, {"SELECT 1;;", 3}};
  for (const auto& f : cases) {
    Recogniser r;
    EXPECT_FALSE(r.Accepts(f.Text)) << f.Text;
    EXPECT_EQ(r.Parser.GetFarthestTokenIndex(), f.Farthest) << f.Text;
  }
}

TEST(SQL92Grammar, LongInListsParseAndNothingLeaks) {
  int64_t wp = TzqQBWayPointsCache::LiveCount();
  std::string text = "a IN (";
  for (int i = 0; i < 20000; ++i) text += (i ? ", " : "") + std::to_string(i);
  text += ")";
  {
    // The inner scope destroys the recogniser before the count is compared, so way points it still
    // holds are not taken for a leak.
    Recogniser r;
    EXPECT_TRUE(r.Accepts(text, C));
    // The extra bracket makes the text fail after the 20000 items have been read, so the failing
    // path must also free its way points.
    EXPECT_FALSE(r.Accepts(text + ")", C));
  }
  EXPECT_EQ(TzqQBWayPointsCache::LiveCount(), wp);
}

TEST(SQL92Grammar, DeepNestingFailsWithTheLimitNotACrash) {
  int64_t wp = TzqQBWayPointsCache::LiveCount(), wl = TzqQBWayPointListsCache::LiveCount();
  // Both depths must end in EzqParseLimit. Recursion without a limit could exhaust the stack,
  // which no catch block can handle.
  for (int depth : {5000, 100000}) {
    std::string text = "SELECT * FROM t WHERE " + std::string(depth, '(') + "a = 1" + std::string(depth, ')');
    Recogniser r;
    try {
      r.Accepts(text);
      // Reached when Accepts returns instead of throwing, whatever its verdict.
      ADD_FAILURE() << "no limit at depth " << depth;
    } catch (const EzqParseLimit& e) {
      EXPECT_NE(std::string(e.what()).find("nested too deeply"), std::string::npos);
    }
  }
  EXPECT_EQ(TzqQBWayPointsCache::LiveCount(), wp);
  EXPECT_EQ(TzqQBWayPointListsCache::LiveCount(), wl);
}

// The counterpart of the limit test: 40 brackets around a condition and 100 around an expression
// must stay below the limit.
TEST(SQL92Grammar, ModerateNestingParses) {
  Recogniser r;
  std::string cond = std::string(40, '(') + "a = 1" + std::string(40, ')');
  EXPECT_TRUE(r.Accepts("SELECT * FROM t WHERE " + cond));
  std::string expr = std::string(100, '(') + "a" + std::string(100, ')');
  EXPECT_TRUE(r.Accepts("SELECT " + expr + " FROM t"));
}
}  // namespace
