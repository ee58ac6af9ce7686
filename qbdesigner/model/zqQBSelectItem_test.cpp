// Criteria typed into a cell of the columns grid, in every dialect: the typed text gives the
// condition that loading the same WHERE clause writes into the cell, and over the real
// PostgreSQL and MariaDB servers the built query returns the rows of the query written by hand.
#include <gtest/gtest.h>

#include "OdbcTestSupport.h"
#include "TestEnv.h"
#include "zqOdbcMetadataProvider.h"
#include "zqQBModelTestSupport.h"

namespace {

std::unique_ptr<TzqBaseSyntaxProvider> Dialect(const std::string& className) {
  auto& providers = TzqSyntaxProvidersList::Instance();
  for (int i = 0; i < providers.Count(); ++i)
    if (providers.ClassNameAt(i) == className) {
      auto p = providers.Create(i);
      // SIMILAR TO is Firebird's from 2.5 on.
      if (className == "TzqFirebirdSyntaxProvider") p->SetServerVersionText("2.5");
      return p;
    }
  return nullptr;
}

struct TCriterion {
  const char* Dialect;
  const char* Typed;
  const char* Cell;  // the cell as typed and as loaded from the built SQL
};

// The comparisons of each dialect's grammar, written without the row's column, typed with it,
// or typed with a value that is no literal yet.
const TCriterion kCriteria[] = {
    {"TzqSQL92SyntaxProvider", "!= 1", "!= 1"},
    {"TzqSQL92SyntaxProvider", "!< 1", "!< 1"},
    {"TzqSQL92SyntaxProvider", "t.s !> 1", "!> 1"},
    {"TzqSQL92SyntaxProvider", "!= it's", "!= 'it''s'"},
    {"TzqUniversalSyntaxProvider", "!= 1", "!= 1"},
    {"TzqUniversalSyntaxProvider", "!> 1", "!> 1"},
    {"TzqMSAccessSyntaxProvider", "<> 1", "<> 1"},
    {"TzqMSAccessSyntaxProvider", ">= it's", ">= 'it''s'"},
    {"TzqMSSQLSyntaxProvider", "!= 1", "!= 1"},
    {"TzqMSSQLSyntaxProvider", "!< 1", "!< 1"},
    {"TzqIBSyntaxProvider", "!= 1", "!= 1"},
    {"TzqIBSyntaxProvider", "Containing 'ab'", "Containing 'ab'"},
    {"TzqIBSyntaxProvider", "containing it's", "Containing 'it''s'"},
    {"TzqIBSyntaxProvider", "Starting With 'ab'", "Starting With 'ab'"},
    {"TzqIBSyntaxProvider", "starting with it's", "Starting With 'it''s'"},
    {"TzqFirebirdSyntaxProvider", "!< 1", "!< 1"},
    {"TzqFirebirdSyntaxProvider", "Similar To 'a%'", "Similar To 'a%'"},
    {"TzqFirebirdSyntaxProvider", "similar to it's%", "Similar To 'it''s%'"},
    {"TzqFirebirdSyntaxProvider", "t.s Containing 'ab'", "Containing 'ab'"},
    {"TzqMYSQLSyntaxProvider", "<=> 1", "<=> 1"},
    {"TzqMYSQLSyntaxProvider", "!< 1", "!< 1"},
    {"TzqMYSQLSyntaxProvider", "<=> it's", "<=> 'it''s'"},
    {"TzqMYSQLSyntaxProvider", "Regexp '^a'", "Regexp '^a'"},
    {"TzqMYSQLSyntaxProvider", "t.s RLike '^a'", "RLike '^a'"},
    {"TzqMYSQLSyntaxProvider", "regexp ^a.*", "Regexp '^a.*'"},
    {"TzqMYSQLSyntaxProvider", "Sounds Like 'a'", "Sounds Like 'a'"},
    {"TzqMYSQLSyntaxProvider", "sounds like it's", "Sounds Like 'it''s'"},
    {"TzqOracleSyntaxProvider", "!= 1", "!= 1"},
    {"TzqOracleSyntaxProvider", "!> 1", "!> 1"},
    {"TzqPGSQLSyntaxProvider", R"(@> '{"a":1}')", R"(@> '{"a":1}')"},
    {"TzqPGSQLSyntaxProvider", R"(@> {"a":1})", R"(@> '{"a":1}')"},
    {"TzqPGSQLSyntaxProvider", R"(t.s @> '{"a":1}')", R"(@> '{"a":1}')"},
    {"TzqPGSQLSyntaxProvider", "<@ '{1,2}'", "<@ '{1,2}'"},
    {"TzqPGSQLSyntaxProvider", "&& '{1}'", "&& '{1}'"},
    {"TzqPGSQLSyntaxProvider", "~ '^a'", "~ '^a'"},
    {"TzqPGSQLSyntaxProvider", "~* '^a'", "~* '^a'"},
    {"TzqPGSQLSyntaxProvider", "!~ '^a'", "!~ '^a'"},
    {"TzqPGSQLSyntaxProvider", "ILike 'a%'", "ILike 'a%'"},
    {"TzqPGSQLSyntaxProvider", "ilike it's%", "ILike 'it''s%'"},
    {"TzqPGSQLSyntaxProvider", "Similar To 'a%'", "Similar To 'a%'"},
    {"TzqPGSQLSyntaxProvider", "!= 1", "!= 1"},
    // An operator that computes a value, typed with the row's column, is compared with it.
    {"TzqPGSQLSyntaxProvider", "t.s || 'x'", "= t.s || 'x'"},
    {"TzqDB2SyntaxProvider", "!= 1", "!= 1"},
    {"TzqDB2SyntaxProvider", "!< 1", "!< 1"},
};

}  // namespace

TEST(SelectItemCriteria, ATypedCriterionIsTheConditionItsWhereClauseLoads) {
  for (const auto& c : kCriteria) {
    SCOPED_TRACE(std::string(c.Dialect) + ": " + c.Typed);
    auto dialect = Dialect(c.Dialect);
    ASSERT_NE(dialect, nullptr) << "the dialect is not linked into this test program";
    TModel m(std::move(dialect));
    m.Table("t", {"s"});
    m.Set("select t.s from t");
    m.Row(0).SetConditionStr(0, c.Typed);
    EXPECT_EQ(m.Row(0).GetConditionStr(0), c.Cell);
    const std::string sql = m.Sql();
    EXPECT_EQ(sql, std::string("Select t.s From t Where t.s ") + c.Cell);
    // The built SQL loads again into the same cell, and builds the same SQL.
    ASSERT_EQ(m.Set(sql), sql);
    EXPECT_EQ(m.Row(0).GetConditionStr(0), c.Cell);
  }
}

namespace {

struct TServerCriterion {
  const char* Column;
  const char* Typed;
  const char* Condition;  // the same condition written by hand
};

// Each criterion typed into the row of its column: the built query returns the rows of the
// query written by hand, some rows of the table but not all.
void CompareRows(const std::string& dialect, const std::string& connectionString, const std::string& table,
                 const std::vector<TServerCriterion>& cases) {
  TzqOdbcMetadataProvider server(connectionString);
  const size_t all = SortedFirstColumn(server, "select id from " + table).size();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Column) + " " + c.Typed);
    TModel m(Dialect(dialect));
    m.Set("select d.id, d." + std::string(c.Column) + " from " + table + " d");
    m.Row(1).SetConditionStr(0, c.Typed);
    const std::string built = m.Sql();
    const std::vector<std::string> want =
        SortedFirstColumn(server, "select d.id from " + table + " d where " + c.Condition);
    EXPECT_EQ(SortedFirstColumn(server, built), want) << built;
    EXPECT_FALSE(want.empty());
    EXPECT_LT(want.size(), all);
  }
}

}  // namespace

TEST(SelectItemCriteria, OverPostgreSQLTheBuiltQueryReturnsTheRowsWrittenByHand) {
  TV_REQUIRE_SERVICE("postgres");
  const std::string conn = *odbctest::PostgresConnStr();
  {
    odbctest::Conn c(conn);
    c.Exec("drop schema if exists qbcrit cascade");
    c.Exec("create schema qbcrit");
    c.Exec("create table qbcrit.docs (id int primary key, doc jsonb, tags int[], name text)");
    c.Exec(R"(insert into qbcrit.docs values (1, '{"a":1}', '{1,2}', 'apple'), (2, '{"a":2,"b":1}', '{3}', 'Avocado'),
              (3, '{"a":1,"c":3}', '{2,3}', 'banana'), (4, null, null, null))");
  }
  CompareRows("TzqPGSQLSyntaxProvider", conn, "qbcrit.docs",
              {
                  {"doc", R"(@> '{"a":1}')", R"(d.doc @> '{"a":1}')"},
                  {"doc", R"(@> {"a":1})", R"(d.doc @> '{"a":1}')"},
                  {"doc", R"(d.doc @> '{"b":1}')", R"(d.doc @> '{"b":1}')"},
                  {"doc", "<@ '{\"a\":1,\"c\":3,\"d\":4}'", "d.doc <@ '{\"a\":1,\"c\":3,\"d\":4}'"},
                  {"tags", "<@ '{1,2,3}'", "d.tags <@ '{1,2,3}'"},
                  {"tags", "&& '{2}'", "d.tags && '{2}'"},
                  {"name", "~ '^a'", "d.name ~ '^a'"},
                  {"name", "~* '^a'", "d.name ~* '^a'"},
                  {"name", "!~ '^a'", "d.name !~ '^a'"},
                  {"name", "ILike 'a%'", "d.name ILIKE 'a%'"},
                  {"name", "Similar To '(b|B)%'", "d.name SIMILAR TO '(b|B)%'"},
                  {"name", "!= 'apple'", "d.name <> 'apple'"},
              });
}

TEST(SelectItemCriteria, OverMariaDBTheBuiltQueryReturnsTheRowsWrittenByHand) {
  TV_REQUIRE_SERVICE("mariadb");
  {
    odbctest::Conn c(*odbctest::MariaDbConnStr());
    c.Exec("drop database if exists qbcrit");
    c.Exec("create database qbcrit");
    c.Exec("create table qbcrit.t (id int primary key, n int null, name varchar(20))");
    c.Exec("insert into qbcrit.t values (1, 1, 'apple'), (2, null, 'banana'), (3, 2, 'it''s'), (4, null, null)");
  }
  CompareRows("TzqMYSQLSyntaxProvider", *odbctest::MariaDbConnStr("qbcrit"), "t",
              {
                  {"n", "<=> 1", "d.n <=> 1"},
                  {"n", "<=> null", "d.n <=> null"},
                  {"n", "d.n <=> 2", "d.n <=> 2"},
                  {"name", "!= 'apple'", "d.name <> 'apple'"},
                  {"name", "<=> it's", "d.name <=> 'it''s'"},
                  {"name", "regexp ^(a|b)", "d.name REGEXP '^(a|b)'"},
                  {"name", "RLike 'an'", "d.name RLIKE 'an'"},
                  {"name", "Sounds Like 'banaana'", "d.name SOUNDS LIKE 'banaana'"},
              });
}
