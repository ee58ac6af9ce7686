// The migration runner inside the test process: row dots and engine lines on the console,
// the source database of each connection kind, Abort during a run, and the destination
// database the engine frees after each run.
#include "MigrateConsoleProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "AccessMeta.h"
#include "BaseEngine.h"
#include "BaseImportEngine.h"
#include "ConsoleTestSupport.h"
#include "MyEngine.h"
#include "MySQLDatabase.h"
#include "ODBCMeta.h"
#include "OleDbMeta.h"
#include "ProfileClasses.h"
#include "TarvoskConsoleProgram.h"

using namespace capptest;

namespace {

// The runner with its protected steps reachable.
class TTestProgram : public TTarvoskConsoleProgram {
 public:
  using TMigrateConsoleProgram::DoEngineLog;

  // Called after the runner has handled a report, on the thread of the run. It may stay empty, and
  // it gets the program itself so that a test can call Abort from inside a report.
  std::function<void(TTestProgram& self, int code, int64_t value)> OnProgressSeen;

  // Public here, so a test can feed reports without a run; in a real run the engine's OnProgress
  // callback arrives here too. That callback looks at the abort flag after this returns, so an
  // Abort made in the hook reaches the engine within the same report.
  void DoProgress(TBaseImportEngine& sender, int code, int64_t value) override {
    TMigrateConsoleProgram::DoProgress(sender, code, value);
    if (OnProgressSeen) OnProgressSeen(*this, code, value);
  }
};

struct TProgressCall {
  int Code;
  int64_t Value;
};

// Console is the exact standard output expected for the calls, line ends included.
struct TDotsCase {
  const char* Name;
  std::vector<TProgressCall> Calls;
  const char* Console;
};

// The reports of one table: its row total, the counts 1 to upTo, then the end. The total is
// separate from the rows read so that an unknown total (-1) can still be followed by reads.
std::vector<TProgressCall> Reads(int64_t rows, int64_t upTo, bool twice = false) {
  std::vector<TProgressCall> calls{{ImportProgress::RowsInTable, rows}};
  for (int64_t i = 1; i <= upTo; ++i) {
    calls.push_back({ImportProgress::RowsRead, i});
    if (twice) calls.push_back({ImportProgress::RowsRead, i});
  }
  calls.push_back({ImportProgress::TableDone, 0});
  return calls;
}

// The step is the total divided by 20 in whole numbers: 19 and -1 give 0, which turns off both the
// dots and the line end; 40 gives 2, so dots at 2, 4 ... 40; 45 also gives 2, so 22 dots, the last
// at 44.
TEST(MigrateConsoleProgram, RowDotsPerTable) {
  const std::string twenty(20, '.');
  const TDotsCase cases[] = {
      {"19 rows: no dots, no line end", Reads(19, 19), ""},
      {"40 rows: 20 dots and the line end", Reads(40, 40), "....................\n"},
      {"each count reported twice", Reads(40, 40, true), "....................\n"},
      {"unknown row count", Reads(-1, 30), ""},
      {"45 rows: a dot every 2 rows", Reads(45, 45), "......................\n"},
      {"other codes are ignored",
       {{ImportProgress::Start, 40}, {ImportProgress::RowsInserted, 40}, {ImportProgress::StepDone, -1}},
       ""},
  };
  // One program serves all cases, so they also check that RowsInTable resets the state. If the
  // last dot's count stayed at 40 after the second case, the third would print no dots at all.
  TTestProgram program;
  std::unique_ptr<TBaseImportEngine> engine = GetGlobalEngine()->CreateImportEngine();
  for (const auto& c : cases) {
    ::testing::internal::CaptureStdout();
    // The engine is only the sender argument and never executes.
    for (const auto& call : c.Calls) program.DoProgress(*engine, call.Code, call.Value);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.Console) << c.Name;
  }
}

TEST(MigrateConsoleProgram, EngineLinesEndAnOpenLineOfDots) {
  TTestProgram program;
  std::unique_ptr<TBaseImportEngine> engine = GetGlobalEngine()->CreateImportEngine();
  ::testing::internal::CaptureStdout();
  program.DoProgress(*engine, ImportProgress::RowsInTable, 40);
  // With a step of 2, the counts 1 to 4 leave two dots on an open line, which the next engine line
  // has to end first.
  for (int i = 1; i <= 4; ++i) program.DoProgress(*engine, ImportProgress::RowsRead, i);
  program.DoEngineLog(*engine, "Completed", false, false, false);
  // A new table sets the last dot's count back from 4 to 0; otherwise the count 2 below would be
  // taken for a repeat and print nothing.
  program.DoProgress(*engine, ImportProgress::RowsInTable, 40);
  for (int i = 1; i <= 2; ++i) program.DoProgress(*engine, ImportProgress::RowsRead, i);
  // The blank line asked for takes two line ends here: one closes the row of dots, the other is
  // the blank line itself.
  program.DoEngineLog(*engine, "Error: boom", true, true, true);
  program.DoEngineLog(*engine, "Next", false, false, false);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "..\nCompleted\n.\n\nError: boom\nNext\n");
}

struct TSourceCase {
  const char* ConnectionType;
  bool SpecAuth;
  const char* ClassName;
  bool FileDSN;
  const char* Login;  // expected
};

TEST(MigrateConsoleProgram, SourceDatabaseOfEachConnectionKind) {
  // The kind is matched without regard to case, and an empty one means OLE DB. The login is
  // expected for ODBC only with SpecAuth, for Access even without it, and for OLE DB not even with
  // it.
  const TSourceCase cases[] = {
      {"ODBC", false, "TODBCDatabase", false, ""},
      {"odbc", true, "TODBCDatabase", false, "reader"},
      {"ODBCFileDSN", true, "TODBCDatabase", true, "reader"},
      {"OLEDB", true, "TOleDbDatabase", false, ""},
      {"", false, "TOleDbDatabase", false, ""},
      {"MSAccess", false, "TAccessDatabase", false, "reader"},
  };
  for (const auto& c : cases) {
    TSourceConnectionInfo info;
    info.ConnectionType = c.ConnectionType;
    info.SpecAuth = c.SpecAuth;
    info.AccessUser = "reader";
    info.AccessPwd = "pw";
    info.DBName = "the source";
    info.ConnectTimeout = 12;
    info.CommandTimeout = 34;
    // The object is only made, not connected, so the made-up source name does no harm.
    const std::unique_ptr<TCoreDatabase> db = TMigrateConsoleProgram::CreateSourceDatabase(info);
    EXPECT_EQ(db->ClassName(), c.ClassName) << c.ConnectionType;
    EXPECT_EQ(db->GetName(), "the source") << c.ConnectionType;
    EXPECT_EQ(db->ConnectionTimeout, 12) << c.ConnectionType;
    EXPECT_EQ(db->CommandTimeout, 34) << c.ConnectionType;
    EXPECT_EQ(db->Login, c.Login) << c.ConnectionType;
    // The password must go with the login: where no login is expected, none may be passed on.
    EXPECT_EQ(db->Password, std::string(c.Login).empty() ? "" : "pw") << c.ConnectionType;
    EXPECT_FALSE(db->GetConnected());
    if (auto* odbc = dynamic_cast<TODBCDatabase*>(db.get())) {
      EXPECT_EQ(odbc->UseFileDSN, c.FileDSN);
    }
  }
}

TEST(MigrateConsoleProgram, CommandLineSwitches) {
  struct TCase {
    std::vector<std::string> Params;
    bool Help, Pause, Append, Open;
    const char* Project;
    const char* Log;
  };
  // The first parameter is the project file even when it is also a switch, as "/o" and "\?" show.
  // Near misses such as "/Pause", "log=x", "-log" and "-H" set nothing.
  const TCase cases[] = {
      {{}, true, false, false, false, "", ""},
      {{"p.xml", "-log=a b.log", "/A", "/P", "/O"}, false, true, true, true, "p.xml", "a b.log"},
      {{"/o", "-log=x"}, false, false, false, true, "/o", "x"},
      {{"\\?", "/P"}, true, true, false, false, "\\?", ""},
      {{"-H"}, false, false, false, false, "-H", ""},
      {{"p.xml", "/Pause", "log=x", "-log"}, false, false, false, false, "p.xml", ""},
  };
  // The runs write their log files into the working folder: use a scratch one.
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(testenv::MakeTempDir("capp-switches"));
  for (const auto& c : cases) {
    TTestProgram program;
    program.SetParameters(c.Params);
    ::testing::internal::CaptureStdout();
    // Help runs stop after the usage; the others fail on the project file.
    const int result = program.Run();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, c.Help ? 3 : 1) << out;
    EXPECT_EQ(program.ShowHelp(), c.Help);
    EXPECT_EQ(program.Pause(), c.Pause);
    EXPECT_EQ(program.AppendLog(), c.Append);
    EXPECT_EQ(program.OpenLog(), c.Open);
    EXPECT_EQ(program.ProjectFile(), c.Project);
    EXPECT_EQ(program.LogFileName(), c.Log);
  }
  // The working folder belongs to the whole process, so later tests would otherwise run in the
  // scratch one.
  std::filesystem::current_path(here);
}

TEST(MigrateConsoleProgram, AbortStopsTheRunAsInterrupted) {
  TV_REQUIRE_SERVICE("mariadb");
  if (SqliteDriver().empty()) GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
  const testenv::MariaDbSettings db = *testenv::MariaDb();
  // The process id keeps test processes that share the server out of each other's databases.
  const std::string database = "tv_capp_abort_" + std::to_string(::getpid());
  MariaDbQuery(db, Replace(ReadFile(testenv::SourceDir() + "/sample/sample-target.sql"), "tarvosk_sample", database));
  TRunFolder run;
  run.AddDsn("TarvoskSample", run.MakeSqlite("sample.db", ReadFile(testenv::SourceDir() + "/sample/sample.sql")));
  WriteFile(run.Path("p.xml"), SampleProject(db.Host, db.Port, db.User, db.Password, database, "TarvoskSample"));
  // The runner works inside this process, so the private home and ODBC registry must be in its own
  // environment before Run connects. Each entry is split at its first "=", which leaves a later
  // one in the value.
  for (const std::string& e : run.Env()) {
    const auto eq = e.find('=');
    ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
  }

  TTestProgram program;
  program.SetParameters({run.Path("p.xml"), "-log=" + run.Path("run.log")});
  int aborts = 0;
  program.OnProgressSeen = [&](TTestProgram& self, int code, int64_t value) {
    // The counter moves only when a count of 2 is reported, and only the first such report aborts.
    // A final value of 1 therefore shows that no later table got as far as its second row.
    if (code == ImportProgress::RowsRead && value == 2 && aborts++ == 0) self.Abort();
  };
  ::testing::internal::CaptureStdout();
  const int result = program.Run();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, 3) << out;
  EXPECT_EQ(aborts, 1);
  EXPECT_EQ(program.ResultMessage(), "Interrupted by user!");
  EXPECT_NE(ReadFile(run.Path("run.log")).find("Interrupted by user!"), std::string::npos);
  // The interrupted table keeps none of its rows, and the client prints each count on its own line
  // without headings.
  EXPECT_EQ(MariaDbQuery(db, "SELECT COUNT(*) FROM products; SELECT COUNT(*) FROM orders;", database), "0\n0\n");
  program.Abort();  // no run: nothing happens
  MariaDbQuery(db, "DROP DATABASE " + database + ";");
}

// Whatever the run's end, the engine holds no destination database after it.
TEST(MigrateConsoleProgram, EngineKeepsNoDestinationAfterARun) {
  TV_REQUIRE_SERVICE("mariadb");
  if (SqliteDriver().empty()) GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
  const testenv::MariaDbSettings db = *testenv::MariaDb();
  const std::string database = "tv_capp_release_" + std::to_string(::getpid());
  MariaDbQuery(db, Replace(ReadFile(testenv::SourceDir() + "/sample/sample-target.sql"), "tarvosk_sample", database));
  TRunFolder run;
  run.AddDsn("TarvoskSample", run.MakeSqlite("sample.db", ReadFile(testenv::SourceDir() + "/sample/sample.sql")));
  for (const std::string& e : run.Env()) {
    const auto eq = e.find('=');
    ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
  }
  struct TCase {
    const char* Name;
    std::string Password;
    int Result;
  };
  // The wrong password fails after the engine has made the destination object, so that case checks
  // the release on the error path; the other checks it after a full copy.
  const TCase cases[] = {
      {"completed", db.Password, 0},
      {"wrong password", db.Password + "-wrong", 1},
  };
  for (const auto& c : cases) {
    WriteFile(run.Path("p.xml"), SampleProject(db.Host, db.Port, db.User, c.Password, database, "TarvoskSample"));
    TTestProgram program;
    program.SetParameters({run.Path("p.xml")});
    ::testing::internal::CaptureStdout();
    const int result = program.Run();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, c.Result) << c.Name << "\n" << out;
    auto* engine = dynamic_cast<TMyEngine*>(GetGlobalEngine());
    ASSERT_NE(engine, nullptr);
    // The global engine outlives the program, so a database not released by the run would still be
    // counted here.
    EXPECT_EQ(engine->Repository().MyDatabases().Count(), 0) << c.Name;
  }
  MariaDbQuery(db, "DROP DATABASE " + database + ";");
}

}  // namespace
