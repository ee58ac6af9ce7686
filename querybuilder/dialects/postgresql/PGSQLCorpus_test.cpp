// The dialect against statements written by others, with the server as the judge: the
// SELECT statements of PostgreSQL's documentation (package postgresql-doc-15: the
// tutorial's scripts and the program listings of the HTML pages), each run on the private
// PostgreSQL as written and as the dialect prints it; the rows must agree, or the dialect
// must refuse the statement.
#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "zqCorpusTestSupport.h"
#include "zqDialectTestFixture.h"
#include "zqOdbcTestSupport.h"
#include "zqPGSQLSynProvider.h"

namespace {

const char* const kPackage = "postgresql-doc-15";
const char* const kFolder = "/usr/share/doc/postgresql-doc-15";

corpus::TSplitRules PgRules() {
  corpus::TSplitRules r;
  r.DollarQuotes = true;
  r.BlankLineEnds = true;
  return r;
}

// The statements that make the tables the examples read: tables, views, types, functions
// in SQL or PL/pgSQL, rows. Nothing is dropped: the first definition of a name stays.
const std::vector<std::string> kSetupStarts = {"create table", "create temp",   "create temporary", "create view",
                                               "create or",    "create type",   "create domain",    "create function",
                                               "create index", "create unique", "create sequence",  "insert into",
                                               "update",       "alter table"};

// Left out: a statement that reads the server's activity (it returns the text of the
// running statement, which the print changes, so the rows cannot agree) and one that waits
// on purpose (it only slows the run).
bool LeftOut(const std::string& text) {
  const std::string l = corpus::Lower(text);
  for (const char* w : {"pg_stat_activity", "pg_stat_get_backend_activity", "current_query(", "pg_sleep"})
    if (l.find(w) != std::string::npos) return true;
  return false;
}

// The statements of the package that the server runs and the dialect refuses, each with the
// syntax the dialect's grammar does not have. Any other refusal fails the run.
const std::vector<corpus::TKnownRefusal> kKnownRefusals = {
    {"basics.source", R"(SELECT city, (temp_hi+temp_lo)/2 AS temp_avg, date FROM weather)",
     "a column named DATE, a keyword of the grammar"},
    {"arrays.html", R"(SELECT schedule[:2][2:] FROM sal_emp WHERE name = 'Bill')",
     "an array slice without a bound ([:2])"},
    {"arrays.html", R"(SELECT schedule[:][1:1] FROM sal_emp WHERE name = 'Bill')",
     "an array slice without a bound ([:2])"},
    {"ddl-inherit.html", R"(SELECT name, elevation FROM cities* WHERE elevation > 500)",
     "a table name followed by * (its child tables)"},
    {"ddl-partitioning.html", R"(SELECT count(*) FROM measurement WHERE logdate >= DATE '2008-01-01')",
     "a typed literal (DATE '...')"},
    {"ddl-rowsecurity.html", R"(SELECT * FROM information WHERE group_id = 2 FOR UPDATE)", "FOR UPDATE"},
    {"ddl-schemas.html", R"(SELECT 3 OPERATOR(pg_catalog.+) 4)",
     "OPERATOR() of a symbol that is a token of its own (+)"},
    {"functions-info.html", R"(SELECT collation for (description) FROM pg_description LIMIT 1)", "COLLATION FOR"},
    {"functions-srf.html", R"(SELECT current_date + s.a AS dates FROM generate_series(0,14,7) AS s(a))",
     "column names after an alias in FROM"},
    {"functions-srf.html", R"(SELECT generate_subscripts('{NULL,1,NULL,2}'::int[], 1) AS s)", "an array type ([])"},
    {"infoschema-element-types.html",
     R"(SELECT c.column_name, c.data_type, e.data_type AS element_type FROM information_schema.columns c LEFT JOIN information_schema.element_types e ON ((c.table_catalog, c.table_schema, c.table_name, 'TABLE', c.dtd_identifier) = (e.object_catalog, e.object_schema, e.object_name, e.object_type, e.collection_type_identifier)) WHERE c.table_schema = '...' AND c.table_name = '...' ORDER BY c.ordinal_position)",
     "a row value of several columns"},
    {"queries-table-expressions.html",
     R"(SELECT * FROM ROWS FROM ( json_to_recordset('[{"a":40,"b":"foo"},{"a":"100","b":"bar"}]') AS (a INTEGER, b TEXT), generate_series(1, 3) ) AS x (p, q, s) ORDER BY p)",
     "ROWS FROM"},
    {"queries-with.html",
     R"(WITH RECURSIVE t(n) AS ( VALUES (1) UNION ALL SELECT n+1 FROM t WHERE n < 100 ) SELECT sum(n) FROM t)",
     "a WITH query"},
    {"queries-with.html",
     R"(WITH RECURSIVE t(n) AS ( SELECT 1 UNION ALL SELECT n+1 FROM t ) SELECT n FROM t LIMIT 100)", "a WITH query"},
    {"sql-expressions.html",
     R"(SELECT count(*) AS unfiltered, count(*) FILTER (WHERE i < 5) AS filtered FROM generate_series(1,10) AS s(i))",
     "an aggregate FILTER clause"},
    {"sql-expressions.html", R"(SELECT ARRAY[1,2,22.7]::integer[])", "an array type ([])"},
    {"sql-expressions.html", R"(SELECT ARRAY[f1, f2, '{{9,10},{11,12}}'::int[]] FROM arr)", "an array type ([])"},
    {"sql-expressions.html", R"(SELECT ARRAY[]::integer[])", "an array type ([])"},
    {"sql-select.html",
     R"(SELECT f.title, f.did, d.name, f.date_prod, f.kind FROM distributors d JOIN films f USING (did))",
     "JOIN ... USING"},
    {"sql-select.html", R"(SELECT * FROM distributors_2(111) AS (f1 int, f2 text))",
     "a column definition list after a function in FROM"},
    {"sql-select.html", R"(SELECT * FROM unnest(ARRAY['a','b','c','d','e','f']) WITH ORDINALITY)", "WITH ORDINALITY"},
    {"sql-syntax-lexical.html", R"(SELECT 3 OPERATOR(pg_catalog.+) 4)",
     "OPERATOR() of a symbol that is a token of its own (+)"},
    {"tutorial-agg.html",
     R"(SELECT city, count(*) FILTER (WHERE temp_lo < 45), max(temp_lo) FROM weather GROUP BY city)",
     "an aggregate FILTER clause"},
    {"tutorial-select.html", R"(SELECT city, temp_lo, temp_hi, prcp, date FROM weather)",
     "a column named DATE, a keyword of the grammar"},
    {"tutorial-select.html", R"(SELECT city, (temp_hi+temp_lo)/2 AS temp_avg, date FROM weather)",
     "a column named DATE, a keyword of the grammar"},
};

// The statements of the package in a fixed order: the tutorial's scripts, then the HTML
// pages, each in sorted name order.
struct TFileStatements {
  std::string File;
  std::vector<corpus::TStatement> Statements;
};
std::vector<TFileStatements> PackageStatements() {
  std::vector<std::string> starts = kSetupStarts;
  starts.push_back("select");
  starts.push_back("with");
  std::vector<TFileStatements> out;
  for (const std::string& f : corpus::PackageFiles(std::string(kFolder) + "/tutorial",
                                                   [](const std::string& n) { return corpus::EndsWith(n, ".source"); }))
    out.push_back({f, corpus::StatementsOfText(corpus::ReadPackageFile(f), starts, PgRules())});
  for (const std::string& f : corpus::PackageFiles(std::string(kFolder) + "/html",
                                                   [](const std::string& n) { return corpus::EndsWith(n, ".html"); })) {
    TFileStatements fs{f, {}};
    for (const auto& [line, text] : corpus::HtmlListings(corpus::ReadPackageFile(f)))
      for (auto& s : corpus::StatementsOfText(text, starts, PgRules(), line)) fs.Statements.push_back(std::move(s));
    out.push_back(std::move(fs));
  }
  for (TFileStatements& fs : out)
    std::erase_if(fs.Statements, [](const corpus::TStatement& s) { return LeftOut(s.Text); });
  return out;
}

bool SetupAllowed(const std::string& text) {
  const std::string two = corpus::LeadingWords(text, 2);
  const std::string one = corpus::LeadingWords(text, 1);
  for (const std::string& s : kSetupStarts)
    if (s == two || s == one)
      return two != "create or" || corpus::LeadingWords(text, 4) == "create or replace view" ||
             corpus::LeadingWords(text, 4) == "create or replace function";
  return false;
}

// The corpus runs in a database of its own, made for the run by the test user (who is no
// superuser), with a time limit on every statement.
class PgSQLCorpus : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SERVICE("postgres");
    TV_REQUIRE_PACKAGE_FOLDER(kFolder, kPackage);
    auto admin = odbctest::PostgresConnStr();
    ASSERT_TRUE(admin);
    Admin = std::make_unique<odbctest::Conn>(*admin);
    Admin->Exec("drop database if exists qbcorpus");
    Admin->Exec("create database qbcorpus");
    auto p = *odbctest::Postgres();
    ConnStr = "Driver=PostgreSQL Unicode;Servername=" + p.Host + ";Port=" + p.Port +
              ";Database=qbcorpus;UID=" + p.User + ";PWD=" + p.Password + ";";
  }
  void TearDown() override {
    if (Admin) Admin->Exec("drop database if exists qbcorpus");
  }
  std::unique_ptr<odbctest::Conn> Admin;
  std::string ConnStr;
};

// First every setup statement of the package in order, then its SELECT statements in
// order: from each file the first eight the server accepts, three hundred at most.
TEST_F(PgSQLCorpus, StatementsOfTheDocumentationPrintWithTheirMeaning) {
  corpus::TOdbcCorpusServer server(ConnStr);
  server.Setup("set statement_timeout = '5s'");
  const corpus::TRows v = server.Rows("select current_setting('server_version')");
  ASSERT_EQ(v.Error, "");
  const std::string version = *v.Rows.at(0).at(0);
  TzqDialectTestContext<TzqPGSQLSyntaxProvider> d(
      [&](TzqPGSQLSyntaxProvider& p) { p.SetServerVersionText(version.substr(0, version.find(' '))); });
  const std::vector<TFileStatements> files = PackageStatements();
  ASSERT_GT(files.size(), 100u) << kFolder;
  for (const TFileStatements& f : files)
    for (const corpus::TStatement& s : f.Statements)
      if (!corpus::IsSelect(s.Text) && SetupAllowed(s.Text) && corpus::ValidUtf8(s.Text)) server.Setup(s.Text);
  corpus::TCorpusRule rule{kPackage, 8, 300};
  corpus::TCorpusRun run(d.Ctx, rule, kKnownRefusals);
  for (const TFileStatements& f : files) {
    run.RunFile(server, f.File, f.Statements);
    if (run.Full()) break;
  }
  std::cout << kPackage << ": " << run.Counts << "\n";
  // The documentation holds about two hundred and forty that the server runs here.
  EXPECT_GE(run.Counts.Accepted, 200u) << "the reader found fewer statements in the package than it holds";
}

// The nesting the server takes: the dialect reads it, and the print returns the same rows.
TEST_F(PgSQLCorpus, NestingTheServerTakesPrintsWithItsMeaning) {
  corpus::TOdbcCorpusServer server(ConnStr);
  server.Setup("create table t (a int)");
  server.Setup("insert into t values (1)");
  TzqDialectTestContext<TzqPGSQLSyntaxProvider> d;
  corpus::TCorpusRun run(d.Ctx, corpus::TCorpusRule{"nesting", 10, 10});
  run.RunFile(server, "deep", corpus::DeepStatements("t", "a"));
  EXPECT_EQ(run.Counts.Accepted, 4u) << run.Counts;
  EXPECT_EQ(run.Counts.Refused, 0u) << run.Counts;
}

// How statements are cut out of listings: where a line starts with a starting word, up
// to the ';' outside quotes, dollar quotes and comments, or to a blank line.
TEST(PgSQLCorpusReader, CutsStatementsOutOfListings) {
  const std::string page =
      "<p>x</p>\n<pre class=\"programlisting\">SELECT 'a;b' &lt; $q$c;d$q$; -- 1;\n"
      "Result is <em>true</em>\n\n"
      "  select 1\n  + 2\n\nCREATE FUNCTION f() RETURNS int AS $$ SELECT 1; $$ LANGUAGE sql;\n"
      "SELECT <span class=\"replaceable\">x</span> FROM t;</pre>\n";
  std::vector<std::pair<int, std::string>> got;
  for (const auto& [line, text] : corpus::HtmlListings(page))
    for (const auto& s : corpus::StatementsOfText(text, {"select", "create function"}, PgRules(), line))
      got.emplace_back(s.Line, s.Text);
  EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{
                     {2, "SELECT 'a;b' < $q$c;d$q$"},
                     {5, "select 1\n  + 2"},
                     {8, "CREATE FUNCTION f() RETURNS int AS $$ SELECT 1; $$ LANGUAGE sql"},
                     {9, "SELECT x FROM t"}}));
}

}  // namespace
