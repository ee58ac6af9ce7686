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

#include "OdbcTestSupport.h"
#include "TestEnv.h"
#include "zqCorpusOdbcTestSupport.h"
#include "zqCorpusTestSupport.h"
#include "zqDialectTestFixture.h"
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
  corpus::TCorpusRun run(d.Ctx, rule);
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
