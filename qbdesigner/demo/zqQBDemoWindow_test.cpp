// The demo's window over the real ODBC drivers takes the dialect of the server it reaches: a
// PostgreSQL or MariaDB query loads and a criterion of the server's own syntax becomes SQL
// that the server runs with the rows of the query written by hand; SQLite, which has no
// dialect of its own, is read in the universal one.
#include "zqQBDemoWindow.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "OdbcTestSupport.h"
#include "TestEnv.h"
#include "zqBaseSyntaxProvider.h"
#include "zqOdbcMetadataProvider.h"
#include "zqQBModelTestSupport.h"
#include "zqQBQuery.h"
#include "zqQBSelectItem.h"
#include "zqQBSelectList.h"
#include "zqQBWidget.h"
#include "zqQueryBuilder.h"

namespace {

// Returned as a std::string so that EXPECT_EQ compares the letters and not two pointers.
std::string DialectOf(const TzqQBDemoWindow& w) {
  return w.Builder().Builder().SyntaxProvider()->ClassName();
}

// Rows count from 0 in the order of the select list and belong to the first union member, so row 1
// is the second column of the tests' queries.
TzqSelectItem& Row(const TzqQBDemoWindow& w, int index) {
  return *w.Builder().Builder().Query()->GetUnionSubQuery(0)->SelectList()->GetRow(index);
}

// Runs the SQL over a connection of its own, apart from the window's, and sorts the result so that
// the server's row order does not matter.
std::vector<std::string> Ids(const std::string& connectionString, const std::string& sql) {
  TzqOdbcMetadataProvider server(connectionString);
  return SortedFirstColumn(server, sql);
}

}  // namespace

TEST(DemoWindow, TheDialectFollowsTheProductTheDriverNames) {
  // The DB2 case has a platform after the name and so checks the match by start. SQLite, Informix
  // and the empty name have no row in the dialect table and have to end in the universal one.
  const char* const cases[][2] = {
      {"PostgreSQL", "TzqPGSQLSyntaxProvider"},   {"MariaDB", "TzqMYSQLSyntaxProvider"},
      {"MySQL", "TzqMYSQLSyntaxProvider"},        {"Microsoft SQL Server", "TzqMSSQLSyntaxProvider"},
      {"Oracle", "TzqOracleSyntaxProvider"},      {"Firebird", "TzqFirebirdSyntaxProvider"},
      {"InterBase", "TzqIBSyntaxProvider"},       {"DB2/LINUXX8664", "TzqDB2SyntaxProvider"},
      {"ACCESS", "TzqMSAccessSyntaxProvider"},    {"SQLite", "TzqUniversalSyntaxProvider"},
      {"Informix", "TzqUniversalSyntaxProvider"}, {"", "TzqUniversalSyntaxProvider"},
  };
  for (const auto& c : cases) EXPECT_STREQ(DialectOfServer(c[0])->ClassName(), c[1]) << c[0];
}

TEST(DemoWindow, OverPostgreSQLTheServersOwnSyntaxLoadsAndRuns) {
  TV_REQUIRE_SERVICE("postgres");
  const std::string conn = *odbctest::PostgresConnStr();
  {
    // The schema has to exist before the window is made, because the window reads the catalogue in
    // its constructor.
    odbctest::Conn c(conn);
    c.Exec("drop schema if exists qbdemo cascade");
    c.Exec("create schema qbdemo");
    c.Exec("create table qbdemo.docs (id int primary key, tags int[])");
    // The rows tell the two operators apart: @> ARRAY[1,2] holds for documents 1 and 2, while =
    // ARRAY[1,2] holds for document 1 alone.
    c.Exec("insert into qbdemo.docs values (1, '{1,2}'), (2, '{1,2,3}'), (3, '{3}')");
  }
  TzqQBDemoWindow w(TzqQBDemoWindow::TOdbcSource{QString::fromStdString(conn)});
  EXPECT_EQ(DialectOf(w), "TzqPGSQLSyntaxProvider");
  ASSERT_TRUE(w.LoadSQL("select d.id, d.tags from qbdemo.docs d where d.tags @> ARRAY[1,2]"))
      << w.Message().toStdString();
  EXPECT_EQ(Row(w, 1).GetConditionStr(0), "@> Array[1, 2]");
  // ARRAY[...] typed into a cell is the server's array, not a text.
  Row(w, 1).SetConditionStr(0, "ARRAY[1,2]");
  EXPECT_EQ(Row(w, 1).GetConditionStr(0), "= Array[1, 2]");
  const std::string sql = w.Builder().Builder().GetSQLText();
  // The builder's SQL is measured against a query written by hand; the fixed list after it makes
  // sure that the two do not agree merely by both returning nothing.
  EXPECT_EQ(Ids(conn, sql), Ids(conn, "select id from qbdemo.docs where tags = ARRAY[1,2]")) << sql;
  EXPECT_EQ(Ids(conn, sql), std::vector<std::string>{"1"});
}

TEST(DemoWindow, OverMariaDBTheServersOwnSyntaxLoadsAndRuns) {
  TV_REQUIRE_SERVICE("mariadb");
  {
    // The first connection names no database, since qbdemo is only made here; the later string
    // names it, so that the query finds t without a prefix.
    odbctest::Conn c(*odbctest::MariaDbConnStr());
    c.Exec("drop database if exists qbdemo");
    c.Exec("create database qbdemo");
    c.Exec("create table qbdemo.t (id int primary key, n int null)");
    c.Exec("insert into qbdemo.t values (1, 1), (2, null), (3, 2)");
  }
  const std::string conn = *odbctest::MariaDbConnStr("qbdemo");
  TzqQBDemoWindow w(TzqQBDemoWindow::TOdbcSource{QString::fromStdString(conn)});
  EXPECT_EQ(DialectOf(w), "TzqMYSQLSyntaxProvider");
  // Only <=> finds the null in row 2: a plain = null is true for no row, so the expected id also
  // shows that the operator survived the builder.
  ASSERT_TRUE(w.LoadSQL("select `t`.id, t.n from t where t.n <=> null")) << w.Message().toStdString();
  EXPECT_EQ(Row(w, 1).GetConditionStr(0), "<=> Null");
  const std::string sql = w.Builder().Builder().GetSQLText();
  EXPECT_EQ(Ids(conn, sql), std::vector<std::string>{"2"}) << sql;
}

TEST(DemoWindow, OverSQLiteTheUniversalDialectReads) {
  odbctest::IniDir();
  const std::string dir = testenv::MakeTempDir("qbdemo");
  const QString file = QString::fromStdString(dir + "/orders.db");
  // The window opens an existing catalogue, so the sample has to be written first.
  CreateSampleDatabase(file);
  TzqQBDemoWindow w(file);
  EXPECT_EQ(DialectOf(w), "TzqUniversalSyntaxProvider");
  EXPECT_TRUE(w.LoadSQL("select c.name from customers c where c.city = 'Oslo'")) << w.Message().toStdString();
}

int main(int argc, char** argv) {
  // The tests make real widgets, which need a QApplication that exists before them and outlives
  // them.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
