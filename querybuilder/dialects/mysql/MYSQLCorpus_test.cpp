// The dialect against statements written by others, with the server as the judge: the
// SELECT statements of the MariaDB test suite (package mariadb-test-data), each run on the
// private MariaDB as written and as the dialect prints it, over the tables its own script
// made; the rows must agree, or the dialect must refuse the statement.
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <mysql.h>

#include <functional>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "OdbcTestSupport.h"
#include "TestEnv.h"
#include "zqCorpusTestSupport.h"
#include "zqDialectTestFixture.h"
#include "zqMYSQLSynProvider.h"

namespace {

const char* const kPackage = "mariadb-test-data";
const char* const kFolder = "/usr/share/mysql/mysql-test/main";

// The words of mysqltest's own commands (a statement starting with one is not SQL).
bool IsMysqltestCommand(const std::string& word) {
  static const std::set<std::string> kCommands = {"let",
                                                  "eval",
                                                  "echo",
                                                  "source",
                                                  "connect",
                                                  "connection",
                                                  "disconnect",
                                                  "error",
                                                  "sleep",
                                                  "real_sleep",
                                                  "exit",
                                                  "die",
                                                  "skip",
                                                  "query_vertical",
                                                  "query_horizontal",
                                                  "send",
                                                  "reap",
                                                  "send_eval",
                                                  "exec",
                                                  "exec_in_background",
                                                  "system",
                                                  "cat_file",
                                                  "remove_file",
                                                  "remove_files_wildcard",
                                                  "copy_file",
                                                  "copy_files_wildcard",
                                                  "move_file",
                                                  "file_exists",
                                                  "mkdir",
                                                  "rmdir",
                                                  "list_files",
                                                  "list_files_write_file",
                                                  "list_files_append_file",
                                                  "chmod",
                                                  "diff_files",
                                                  "shutdown_server",
                                                  "sync_slave_with_master",
                                                  "sync_with_master",
                                                  "save_master_pos",
                                                  "inc",
                                                  "dec",
                                                  "change_user",
                                                  "character_set",
                                                  "result_format",
                                                  "lowercase_result",
                                                  "replace_result",
                                                  "replace_column",
                                                  "replace_regex",
                                                  "sorted_result",
                                                  "partially_sorted_result",
                                                  "vertical_results",
                                                  "horizontal_results",
                                                  "ping",
                                                  "dirty_close",
                                                  "start_timer",
                                                  "end_timer",
                                                  "require",
                                                  "output",
                                                  "send_quit",
                                                  "send_shutdown",
                                                  "end",
                                                  "result",
                                                  "query",
                                                  "query_get_value",
                                                  "perl",
                                                  "write_file",
                                                  "append_file",
                                                  "delimiter",
                                                  "if",
                                                  "while",
                                                  "assert",
                                                  "expr",
                                                  "reset_connection"};
  return kCommands.count(word) || word.rfind("enable_", 0) == 0 || word.rfind("disable_", 0) == 0 ||
         word.rfind("wait_for_", 0) == 0;
}

// Left out: a statement that waits on purpose (sleep, benchmark: it only slows the run), and
// one whose rows hold its own text, which the print changes (the running statements of the
// process list; PROCEDURE ANALYSE, which names the columns as the statement wrote them).
bool LeftOut(const std::string& text) {
  const std::string l = corpus::Lower(text);
  for (const char* w : {"sleep(", "benchmark(", "processlist", "procedure analyse"})
    if (l.find(w) != std::string::npos) return true;
  return false;
}

// The SQL statements of a mysqltest script in their order: mysqltest's commands ("--"
// lines, "let", "if (...)", blocks of perl and of written files) left out, the delimiter
// followed as "delimiter" changes it. A statement using a mysqltest variable ($name) cannot
// be run without mysqltest and is left out too.
std::vector<corpus::TStatement> MysqltestStatements(const std::string& t) {
  corpus::TSplitRules rules;
  rules.HashComments = true;
  rules.BackslashEscapes = true;
  std::vector<corpus::TStatement> out;
  std::string delimiter = ";";
  size_t i = 0;
  auto lineEnd = [&](size_t from) {
    const size_t e = t.find('\n', from);
    return e == std::string::npos ? t.size() : e;
  };
  auto skipBlock = [&](size_t from, const std::string& terminator) {  // perl, write_file: up to the EOF line
    size_t p = lineEnd(from);
    while (p < t.size()) {
      const size_t e = lineEnd(p + 1);
      std::string l = t.substr(p + 1, e - p - 1);
      while (!l.empty() && std::isspace(static_cast<unsigned char>(l.back()))) l.pop_back();
      p = e;
      if (l == terminator) break;
    }
    return p;
  };
  while (i < t.size()) {
    const char c = t[i];
    if (std::isspace(static_cast<unsigned char>(c)) || c == '{' || c == '}') {
      ++i;
      continue;
    }
    if (c == '#') {
      i = lineEnd(i);
      continue;
    }
    if (t.compare(i, 2, "--") == 0) {  // a command of one line
      std::string cmd = t.substr(i + 2, lineEnd(i) - i - 2);
      const std::string word = corpus::LeadingWords(cmd, 1);
      if (word == "delimiter") {
        std::istringstream s(cmd.substr(cmd.find_first_not_of(" \t") + 9));
        s >> delimiter;
      }
      i = (word == "perl" || word == "write_file" || word == "append_file") ? skipBlock(i, "EOF") : lineEnd(i);
      continue;
    }
    const std::string word = corpus::LeadingWords(t.substr(i, 40), 1);
    if (word == "if" || word == "while") {
      i = lineEnd(i);
      continue;
    }
    const size_t e = corpus::StatementEnd(t, i, delimiter, rules);
    const std::string text = t.substr(i, e - i);
    const int line = corpus::LineAt(t, i);
    i = std::min(t.size(), e + delimiter.size());
    if (word == "delimiter") {
      std::istringstream s(text.substr(text.find_first_not_of(" \t") + 9));
      s >> delimiter;
    } else if (word == "perl" || word == "write_file" || word == "append_file") {
      i = skipBlock(i - 1, "EOF");
    } else if (!IsMysqltestCommand(word) && text.find('$') == std::string::npos && !LeftOut(text)) {
      out.push_back({line, text});
    }
  }
  return out;
}

// The statements of a script that prepare its tables run on the corpus's own database as
// its own user; left out are those that would change the connection's character set (the
// reading of the rows relies on it), lift the user's time limit or change its password.
bool SetupAllowed(const std::string& text) {
  static const std::set<std::string> kFirst = {"create",  "insert", "drop",     "update",      "delete",
                                               "replace", "set",    "truncate", "alter table", "alter view"};
  const std::string first = corpus::LeadingWords(text, 1);
  if (!kFirst.count(first) && !kFirst.count(corpus::LeadingWords(text, 2))) return false;
  const std::string l = corpus::Lower(text);
  if (first == "set")
    for (const char* w : {"names", "character", "collation_connection", "max_statement_time", "password"})
      if (l.find(w) != std::string::npos) return false;
  return true;
}

std::string RandomPassword() {
  std::random_device r;
  std::string s = "Zq";
  for (int i = 0; i < 24; ++i) s += "abcdefghijklmnopqrstuvwxyz0123456789"[r() % 36];
  return s;
}

// The corpus's server over MariaDB Connector/C: values as the server sends them, byte for
// byte.
class TMariaDbCorpusServer : public corpus::TCorpusServer {
 public:
  TMariaDbCorpusServer(int port, const std::string& user, const std::string& password, const std::string& db) {
    FMy = mysql_init(nullptr);
    mysql_options(FMy, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(FMy, "127.0.0.1", user.c_str(), password.c_str(), db.c_str(), unsigned(port), nullptr, 0))
      throw std::runtime_error(std::string("connect: ") + mysql_error(FMy));
  }
  ~TMariaDbCorpusServer() override { mysql_close(FMy); }
  TMariaDbCorpusServer(const TMariaDbCorpusServer&) = delete;
  TMariaDbCorpusServer& operator=(const TMariaDbCorpusServer&) = delete;

  void Setup(const std::string& sql) override { Rows(sql); }
  corpus::TRows Rows(const std::string& sql) override {
    corpus::TRows out;
    if (mysql_real_query(FMy, sql.data(), (unsigned long)sql.size())) {
      out.Error = mysql_error(FMy);
      return out;
    }
    do {
      MYSQL_RES* res = mysql_store_result(FMy);
      if (!res) {
        if (mysql_field_count(FMy)) out.Error = mysql_error(FMy);
        continue;
      }
      const unsigned n = mysql_num_fields(res);
      while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long* len = mysql_fetch_lengths(res);
        std::vector<std::optional<std::string>> values;
        for (unsigned k = 0; k < n; ++k)
          values.push_back(row[k] ? std::optional<std::string>(std::string(row[k], len[k])) : std::nullopt);
        out.Rows.push_back(std::move(values));
        if (out.Rows.size() > corpus::kRowLimit) out.Error = corpus::kTooManyRows;
      }
      mysql_free_result(res);
    } while (mysql_next_result(FMy) == 0);
    return out;
  }

 private:
  MYSQL* FMy = nullptr;
};

// The corpus runs as a user of its own that may use only its own database, with a time
// limit on every statement: the scripts' statements cannot reach the other tests' data or
// the server's settings.
class MySQLCorpus : public ::testing::Test {
 public:
  void SetUp() override {
    TV_REQUIRE_SERVICE("mariadb");
    TV_REQUIRE_PACKAGE_FOLDER(kFolder, kPackage);
    auto admin = odbctest::MariaDbConnStr();
    ASSERT_TRUE(admin);
    Admin = std::make_unique<odbctest::Conn>(*admin);
    const std::string password = RandomPassword();
    for (const std::string& sql :
         {std::string("drop user if exists 'qbcorpus'@'127.0.0.1'"),
          "create user 'qbcorpus'@'127.0.0.1' identified by '" + password + "' with max_statement_time 5",
          std::string("drop database if exists qbcorpus"),
          std::string("grant all on qbcorpus.* to 'qbcorpus'@'127.0.0.1'")})
      Admin->Exec(sql);
    Port = testenv::MariaDb()->Port;
    Password = password;
  }
  void TearDown() override {
    if (!Admin) return;
    Admin->Exec("drop database if exists qbcorpus");
    Admin->Exec("drop user if exists 'qbcorpus'@'127.0.0.1'");
  }
  std::unique_ptr<odbctest::Conn> Admin;
  int Port = 0;
  std::string Password;
};

// The scripts the suite does not mark as big (…_big, …-big), in sorted name order, that
// keep(name) takes; from each at most perFile statements the server accepts, total in all.
// Each script starts on an empty database and a new connection.
corpus::TCorpusCounts RunScripts(const MySQLCorpus& f, const std::function<bool(const std::string&)>& keep,
                                 size_t perFile, size_t total) {
  TzqDialectTestContext<TzqMYSQLSyntaxProvider> d;
  corpus::TCorpusRun run(d.Ctx, corpus::TCorpusRule{kPackage, perFile, total});
  const std::vector<std::string> files = corpus::PackageFiles(kFolder, [&](const std::string& n) {
    return corpus::EndsWith(n, ".test") && n.find("_big") == std::string::npos && n.find("-big") == std::string::npos &&
           keep(n);
  });
  EXPECT_FALSE(files.empty()) << kFolder;
  bool versionSet = false;
  for (const std::string& file : files) {
    f.Admin->Exec("drop database if exists qbcorpus");
    f.Admin->Exec("create database qbcorpus");
    TMariaDbCorpusServer server(f.Port, "qbcorpus", f.Password, "qbcorpus");
    // The suite's own runner starts its servers with MyISAM as the default engine.
    server.Setup("set session default_storage_engine = MyISAM");
    if (!versionSet) {
      const corpus::TRows v = server.Rows("select version()");
      EXPECT_EQ(v.Error, "");
      if (!v.Rows.empty() && !v.Rows[0].empty() && v.Rows[0][0]) d.Provider.SetServerVersion(*v.Rows[0][0]);
      versionSet = true;
    }
    run.RunFile(server, file, MysqltestStatements(corpus::ReadPackageFile(file)), SetupAllowed);
    if (run.Full()) break;
  }
  std::cout << kPackage << ": " << run.Counts << "\n";
  return run.Counts;
}

// Every script: the first two statements the server accepts from each, three hundred in all.
TEST_F(MySQLCorpus, StatementsOfTheTestSuitePrintWithTheirMeaning) {
  const corpus::TCorpusCounts c = RunScripts(
      *this, [](const std::string&) { return true; }, 2, 300);
  EXPECT_EQ(c.Accepted, 300u) << "the package gave fewer statements than the rule takes";
}

// The suite's tests of functions and types (func_*, type_*), whose statements are mostly the
// literals and expressions a print can misread: the first four the server accepts from each.
TEST_F(MySQLCorpus, StatementsOfTheFunctionAndTypeTestsPrintWithTheirMeaning) {
  const corpus::TCorpusCounts c = RunScripts(
      *this, [](const std::string& n) { return n.rfind("func_", 0) == 0 || n.rfind("type_", 0) == 0; }, 4, 100000);
  // The package holds about three hundred of them that the server runs here.
  EXPECT_GE(c.Accepted, 250u) << "the reader found fewer statements in the package than it holds";
}

// The nesting the server takes: the dialect reads it, and the print returns the same rows.
// MariaDB refuses 100 nested sub-queries ("Too high level of nesting for select"); 61 it takes.
TEST_F(MySQLCorpus, NestingTheServerTakesPrintsWithItsMeaning) {
  Admin->Exec("create database qbcorpus");
  TMariaDbCorpusServer server(Port, "qbcorpus", Password, "qbcorpus");
  server.Setup("create table t (a int)");
  server.Setup("insert into t values (1)");
  TzqDialectTestContext<TzqMYSQLSyntaxProvider> d;
  corpus::TCorpusRun run(d.Ctx, corpus::TCorpusRule{"nesting", 10, 10});
  run.RunFile(server, "deep", corpus::DeepStatements("t", "a", 61));
  EXPECT_EQ(run.Counts.Accepted, 4u) << run.Counts;
  EXPECT_EQ(run.Counts.Refused, 0u) << run.Counts;
}

// The run itself tells a print with another meaning, naming the package, file and line:
// other rows, rows in another order under ORDER BY, a print the server refuses. Rows in
// another order without ORDER BY are the same rows.
TEST_F(MySQLCorpus, ARunTellsAPrintWithAnotherMeaning) {
  Admin->Exec("create database qbcorpus");
  TMariaDbCorpusServer server(Port, "qbcorpus", Password, "qbcorpus");
  server.Setup("create table t (a int)");
  server.Setup("insert into t values (1), (2), (3)");
  TzqDialectTestContext<TzqMYSQLSyntaxProvider> d;
  struct TCase {
    const char* Original;
    const char* Printed;
    bool Fails;
  } cases[] = {
      {"select a from t where a > 1", "select a from t", true},
      {"select a from t order by a desc", "select a from t order by a", true},
      {"select a from t where a > 1", "select a from t where a > 1 order by a desc", false},
      {"select a from t", "select a from t where", true},
      {"select a from t", "select a from t", false},
  };
  for (const TCase& c : cases) {
    corpus::TCorpusRun run(d.Ctx, corpus::TCorpusRule{"some-package", 10, 10});
    run.Printer = [&](TSQLSelectStatement&, const std::string&) { return std::string(c.Printed); };
    ::testing::TestPartResultArray failures;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      run.RunFile(server, "/a/file.test", {{7, c.Original}});
    }
    ASSERT_EQ(failures.size(), c.Fails ? 1 : 0) << c.Original << " / " << c.Printed;
    if (c.Fails) {
      EXPECT_THAT(failures.GetTestPartResult(0).message(),
                  ::testing::HasSubstr("some-package: /a/file.test:7: the print reads otherwise"));
    }
    EXPECT_EQ(run.Counts.Accepted, 1u) << c.Original;
  }
}

// How the script reader cuts a mysqltest script: commands, blocks, variables and the
// delimiter.
TEST(MySQLCorpusReader, CutsTheSQLOfAMysqltestScript) {
  const std::string script =
      "--disable_warnings\n"
      "DROP TABLE IF EXISTS t1;\n"
      "# a note; with a semicolon\n"
      "let $n= 3;\n"
      "--error ER_NO_SUCH_TABLE\n"
      "select * from t9;\n"
      "eval select $n;\n"
      "perl;\n  print \"x;\";\nEOF\n"
      "if ($n)\n{\n  select 'in if';\n}\n"
      "delimiter |;\n"
      "create procedure p() begin select 1; end|\n"
      "delimiter ;|\n"
      "select 'a;b', \"c\\\";\" from t1 # x;\n where a = 1;\n";
  std::vector<std::string> got;
  std::vector<int> lines;
  for (const auto& s : MysqltestStatements(script)) {
    got.push_back(s.Text);
    lines.push_back(s.Line);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"DROP TABLE IF EXISTS t1", "select * from t9", "select 'in if'",
                                           "create procedure p() begin select 1; end",
                                           "select 'a;b', \"c\\\";\" from t1 # x;\n where a = 1"}));
  EXPECT_EQ(lines, (std::vector<int>{2, 6, 13, 16, 18}));
}

}  // namespace
