#include "MySQLImportEngine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <sstream>

#include "CharsetCodecs.h"
#include "ImportTestSupport.h"
#include "MyEngine.h"
#include "MyProfileClasses.h"
#include "MySQLCommon.h"
#include "MySQLMeta.h"
#include "MySQLTables.h"
#include "ODBCMeta.h"
#include "OdbcTestSupport.h"
#include "Process.h"
#include "QuickMemoryStream.h"
#include "TestEnv.h"
#include "TextUtils.h"

namespace {

const char* const kDestTable =
    "CREATE TABLE dst (id INT NOT NULL PRIMARY KEY, name VARCHAR(20) CHARACTER SET utf8mb4, amount DECIMAL(12,2), "
    "note TEXT CHARACTER SET utf8mb4) ENGINE=InnoDB";

// Rows 1 to 10 of the SQLite source: names r1 .. r10, amounts id * 1.25, notes with quotes,
// backslashes, line breaks and non-ASCII text.
std::vector<std::string> SourceRows() {
  std::vector<std::string> sql = {
      "CREATE TABLE src (id INTEGER PRIMARY KEY, name VARCHAR(20), amount NUMERIC(12,2), note TEXT)"};
  for (int i = 1; i <= 10; ++i)
    sql.push_back("INSERT INTO src VALUES (" + std::to_string(i) + ", 'r" + std::to_string(i) + "', " +
                  std::to_string(i * 1.25) + ", 'it''s \\ no " + std::to_string(i) + "\nÄ€')");
  return sql;
}

// How an engine knows the row a refused statement stopped at: as the server names it, not at
// all, wrongly (one row too far), or as if it were always the first row.
enum class TRowHint { Server, None, OneTooFar, First };

class THintedImportEngine : public TMyImportEngine {
 public:
  explicit THintedImportEngine(TRowHint hint) : FHint(hint) {}

 protected:
  int64_t FailedStatementRow(const std::exception& e) override {
    switch (FHint) {
      case TRowHint::Server:
        return TMyImportEngine::FailedStatementRow(e);
      case TRowHint::OneTooFar: {
        const int64_t row = TMyImportEngine::FailedStatementRow(e);
        return row > 0 ? row + 1 : 0;
      }
      case TRowHint::First:
        return 1;
      case TRowHint::None:
        break;
    }
    return 0;
  }

 private:
  TRowHint FHint;
};

// The text of a SQL log file (UTF-16LE after its byte order mark) as UTF-8.
std::string SQLLogText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::u16string wide;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    wide.push_back(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
  return Utf16ToUtf8(wide);
}

size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class MyImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitMyEngine();
    auto m = testenv::MariaDb();
    if (!m) return;
    Settings = *m;
    Schema = "tv_imp_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    Admin = NewDb("");
    ASSERT_TRUE(Admin->Connect());
    Admin->Connection().ExecSQL("DROP DATABASE IF EXISTS " + Schema);
    Admin->Connection().ExecSQL("CREATE DATABASE " + Schema);
    Admin->Connection().ExecSQL("USE " + Schema);
    Admin->Connection().ExecSQL(kDestTable);

    const std::string file = testenv::MakeTempDir("myimport") + "/source.db";
    SourceFile = file;
    {
      odbctest::Conn c(odbctest::SqliteConnStr(file));
      for (const std::string& sql : SourceRows()) c.Exec(sql);
    }
    Source = std::make_unique<TODBCDatabase>();
    Source->DriverConnectString = odbctest::SqliteConnStr(file);
    Source->SetName("source");
    ASSERT_TRUE(Source->Connect());

    Project.SourceDatabase().ConnectionType = "ODBC";
    Project.DataOptions().RecordsInBlock = 3;
    TImportTable* t = Project.ImportTableList().Add();
    t->SourceTable = "src";
    t->DestTable = "dst";
    for (const char* f : {"id", "name", "amount", "note"}) {
      TImportField* field = t->Fields.Add();
      field->SourceField = f;
      field->DestField = f;
      field->KeyField = std::string(f) == "id";
    }
  }

  void TearDown() override {
    if (Admin && Admin->Connection().Connected()) Admin->Connection().ExecSQL("DROP DATABASE IF EXISTS " + Schema);
  }

  // Set up as the engine object's NewDatabase sets up a destination: no transaction of its own.
  std::unique_ptr<TMyDatabase> NewDb(const std::string& name) {
    auto db = std::make_unique<TMyDatabase>();
    db->UseTransactions = false;
    db->SetHost(Settings.Host);
    db->SetPort(std::to_string(Settings.Port));
    db->SetLogin(Settings.User);
    db->SetPassword(Settings.Password);
    db->SetName(name);
    return db;
  }

  std::vector<std::string> Rows(const std::string& sql) {
    std::vector<std::string> out;
    TMyQuery q(Admin->Connection(), sql);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
      std::string row;
      for (int i = 0; i < q.FieldCount(); ++i)
        row += (i ? "|" : "") + (q.Fields(i).IsNull() ? std::string("NULL") : q.Fields(i).AsString());
      out.push_back(row);
    }
    return out;
  }

  // Runs the project into a fresh connection; the engine is freed before returning.
  TImportState Run(TMyDatabase& dest, bool dataOnly = false,
                   TImportErrorDecision decision = TImportErrorDecision::iedIgnore) {
    std::unique_ptr<TBaseImportEngine> engine = GetGlobalEngine()->CreateImportEngine();
    if (Hint) engine = std::make_unique<THintedImportEngine>(*Hint);
    engine->DestDatabase = &dest;
    engine->SourceDatabase = Source.get();
    engine->ProjectInfo = &Project;
    engine->ImportDataOnly = dataOnly;
    if (!NoDecision)
      engine->OnError = [&, decision](TBaseImportEngine&, const Exception& e, TImportErrorDecision& d) {
        Errors.push_back(e.what());
        d = decision;
      };
    engine->OnLog = [&](TBaseImportEngine&, const std::string& text, bool, bool, bool) { Log += text + "\n"; };
    if (OnProgress)
      engine->OnProgress = [&](TBaseImportEngine&, int code, int64_t, const std::string&) { OnProgress(code); };
    engine->Execute();
    Inserted = engine->RecordsInserted;
    Updated = engine->RecordsUpdated;
    Failed = engine->RecordsFailed;
    ResultText = engine->ResultText;
    return engine->ResultState;
  }

  // Runs the project into its script file, written for a MariaDB 10.11 server, and answers the
  // file's text.
  std::string RunIntoScript() {
    TMyDatabase model;
    model.SetName(Schema);
    model.AssumeServerVersion("10.11.6-MariaDB");
    EXPECT_EQ(Run(model), TImportState::isCompleted) << ResultText << Log;
    return ScriptText();
  }

  // The text of the project's script file.
  std::string ScriptText() const {
    std::ifstream in(Project.DestSQLScript().FileName, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // The script text loaded into the test's database by the mariadb client, as a user loads a
  // script file of the character set.
  TProcessResult LoadScript(const std::string& charset, const std::string& script) const {
    TProcessOptions opt;
    opt.ExtraEnv = {"MYSQL_PWD=" + Settings.Password};
    opt.Input = script;
    return RunProcess(FindProgram("mariadb"),
                      {"--no-defaults", "--default-character-set=" + charset, "-h", Settings.Host, "-P",
                       std::to_string(Settings.Port), "-u", Settings.User, Schema},
                      opt);
  }

  // A fresh MariaDB database <Schema>_src as the source, the project copying its table `table`
  // (columns id, the key, and t) into the like-named table, in script mode.
  void ScriptFromMariaDbTable(const std::string& table, int recordsInBlock) {
    const std::string src = Schema + "_src";
    Admin->Connection().ExecSQL("DROP DATABASE IF EXISTS " + src);
    Admin->Connection().ExecSQL("CREATE DATABASE " + src);
    Source = std::make_unique<TODBCDatabase>();
    Source->DriverConnectString = *odbctest::MariaDbConnStr(src);
    Source->SetName("source");
    ASSERT_TRUE(Source->Connect());
    Project.ImportTableList().Clear();
    TImportTable* t = Project.ImportTableList().Add();
    t->SourceTable = t->DestTable = table;
    for (const char* name : {"id", "t"}) {
      TImportField* field = t->Fields.Add();
      field->SourceField = field->DestField = name;
      field->KeyField = std::string(name) == "id";
    }
    Project.ScriptMode = true;
    Project.DataOptions().RecordsInBlock = recordsInBlock;
    Project.DestSQLScript().FileName = testenv::MakeTempDir("myimportsets") + "/" + table + ".sql";
  }

  TImportTable& Table() { return *Project.ImportTableList().GetItem(0); }

  // The project's only table: source into dest, in the mode, the columns of the names into
  // the like-named ones; key names the key field.
  TImportTable& OnlyTable(const std::string& source, const std::string& dest, TDataImportMode mode,
                          std::initializer_list<const char*> names, const std::string& key) {
    TImportTable& t = OnlyTable(source, dest, names);
    t.DataImportMode = mode;
    for (int i = 0; i < t.Fields.Count(); ++i) t.Fields.GetItem(i)->KeyField = t.Fields.GetItem(i)->SourceField == key;
    return t;
  }

  // The project's only table: source into dest, by columns of the same names.
  TImportTable& OnlyTable(const std::string& source, const std::string& dest,
                          std::initializer_list<const char*> columns) {
    Project.ImportTableList().Clear();
    TImportTable* t = Project.ImportTableList().Add();
    t->SourceTable = source;
    t->DestTable = dest;
    for (const char* name : columns) {
      TImportField* field = t->Fields.Add();
      field->SourceField = field->DestField = name;
    }
    return *t;
  }

  // Every statement of the run into an SQL log of a fresh folder; its file.
  std::string LogEveryStatement(const std::string& prefix) {
    auto& d = Project.DataOptions();
    d.UseSQLLogFile = true;
    d.SQLLogFailedOnly = false;
    d.SQLLogFileName = testenv::MakeTempDir(prefix) + "/all.sql";
    return d.SQLLogFileName;
  }

  // The text of the SQL log (UTF-16LE after its byte-order mark), empty when there is none.
  static std::string SqlLogText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return raw.size() < 2
               ? std::string()
               : Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(raw.data() + 2), (raw.size() - 2) / 2));
  }

  testenv::MariaDbSettings Settings;
  std::string Schema;
  std::unique_ptr<TMyDatabase> Admin;
  std::unique_ptr<TODBCDatabase> Source;
  TMyProjectInfo Project;
  std::vector<std::string> Errors;
  std::string Log, ResultText;
  int64_t Inserted = 0, Updated = 0, Failed = 0;
  bool NoDecision = false;                   // run as the console does, without an error decision
  std::function<void(int code)> OnProgress;  // the run's progress codes, when set
  std::optional<TRowHint> Hint;              // Run's engine knows a refused statement's row so
  std::string SourceFile;                    // the SQLite file of the source
};

std::vector<std::string> ExpectedSourceRows(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) {
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.2f", i * 1.25);
    out.push_back(std::to_string(i) + "|r" + std::to_string(i) + "|" + amount + "|it's \\ no " + std::to_string(i) +
                  "\nÄ€");
  }
  return out;
}

TEST_F(MyImportTest, CopiesEveryRowWithEqualValues) {
  TV_REQUIRE_SERVICE("mariadb");
  auto dest = NewDb(Schema);
  ASSERT_TRUE(dest->Connect());
  EXPECT_EQ(Run(*dest), TImportState::isCompleted) << ResultText << Log;
  EXPECT_EQ(Rows("SELECT id, name, amount, note FROM dst ORDER BY id"), ExpectedSourceRows(1, 10));
  EXPECT_EQ(Inserted, 10);
  EXPECT_EQ(Failed, 0);
  EXPECT_TRUE(Errors.empty());
}

TEST_F(MyImportTest, UpdateModesOnATableThatHoldsRows) {
  TV_REQUIRE_SERVICE("mariadb");
  struct Case {
    TDataImportMode mode;
    bool byPrimaryKey;
    std::vector<std::string> expected;
    int64_t inserted, updated;
  };
  std::vector<std::string> updatedRows = ExpectedSourceRows(1, 10);
  std::vector<std::string> keptOld;
  for (int i = 1; i <= 5; ++i) keptOld.push_back(std::to_string(i) + "|old|0.00|NULL");
  const std::vector<std::string> newRows = ExpectedSourceRows(6, 10);
  auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::string extra = "100|keep|1.00|NULL";
  const Case cases[] = {
      {TDataImportMode::dimInsertNew, false, join(join(keptOld, newRows), {extra}), 5, 0},
      {TDataImportMode::dimInsertUpdate, false, join(updatedRows, {extra}), 5, 5},
      {TDataImportMode::dimInsertUpdate, true, join(updatedRows, {extra}), 5, 5},
      {TDataImportMode::dimUpdate, false, join(ExpectedSourceRows(1, 5), {extra}), 0, 5},
  };
  Admin->Connection().ExecSQL("CREATE TABLE tmp_dst_user (x INT)");
  for (const Case& c : cases) {
    // The destination's model as a program leaves it before the run: unread, names only
    // (the console programs), or read whole.
    for (const char* model : {"unread", "names", "whole"}) {
      Admin->Connection().ExecSQL("DELETE FROM dst");
      Admin->Connection().ExecSQL(
          "INSERT INTO dst VALUES (1,'old',0,NULL),(2,'old',0,NULL),(3,'old',0,NULL),(4,'old',0,NULL),(5,'old',0,"
          "NULL),(100,'keep',1,NULL)");
      Table().DataImportMode = c.mode;
      Table().UpdateByPrimaryKey = c.byPrimaryKey;
      auto dest = NewDb(Schema);
      ASSERT_TRUE(dest->Connect());
      if (std::string(model) == "names") dest->Tables().RefreshNames();
      if (std::string(model) == "whole") dest->Tables().Refresh();
      const TImportState state = Run(*dest, true);
      const std::string label =
          DataImportModeName(c.mode) + (c.byPrimaryKey ? " by primary key" : "") + ", model " + model;
      EXPECT_EQ(state, TImportState::isCompleted) << label << ": " << ResultText << Log;
      EXPECT_EQ(Rows("SELECT id, name, amount, note FROM dst ORDER BY id"), c.expected) << label;
      EXPECT_EQ(Inserted, c.inserted) << label;
      EXPECT_EQ(Updated, c.updated) << label;
      EXPECT_EQ(Rows("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA='" + Schema + "'"),
                std::vector<std::string>{"2"})
          << label << ": the run leaves no table behind and drops none of the user's";
    }
  }
  // Insert all on the same table: the rows are added beside the ones there.
  Admin->Connection().ExecSQL("DELETE FROM dst WHERE id < 100");
  Table().DataImportMode = TDataImportMode::dimInsertAll;
  auto dest = NewDb(Schema);
  ASSERT_TRUE(dest->Connect());
  EXPECT_EQ(Run(*dest, true), TImportState::isCompleted) << ResultText;
  EXPECT_EQ(Rows("SELECT id, name, amount, note FROM dst ORDER BY id"), join(ExpectedSourceRows(1, 10), {extra}));
}

// A project that lists no fields copies every column in order: the update modes take the
// same columns through their temporary table.
TEST_F(MyImportTest, UpdateModesWithoutAFieldListTakeEveryColumn) {
  TV_REQUIRE_SERVICE("mariadb");
  Table().Fields.Clear();
  Table().UpdateByPrimaryKey = true;
  std::vector<std::string> inserted = {"1|old|0.00|NULL", "2|old|0.00|NULL"};
  const std::vector<std::string> rest = ExpectedSourceRows(3, 10);
  inserted.insert(inserted.end(), rest.begin(), rest.end());
  const std::vector<std::string> updated = {ExpectedSourceRows(1, 2)[0], ExpectedSourceRows(1, 2)[1]};
  const struct {
    TDataImportMode mode;
    std::vector<std::string> expected;
  } cases[] = {
      {TDataImportMode::dimInsertNew, inserted},
      {TDataImportMode::dimInsertUpdate, ExpectedSourceRows(1, 10)},
      {TDataImportMode::dimUpdate, updated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(DataImportModeName(c.mode));
    Admin->Connection().ExecSQL("DELETE FROM dst");
    Admin->Connection().ExecSQL("INSERT INTO dst VALUES (1,'old',0,NULL),(2,'old',0,NULL)");
    Table().DataImportMode = c.mode;
    Errors.clear();
    auto dest = NewDb(Schema);
    ASSERT_TRUE(dest->Connect());
    EXPECT_EQ(Run(*dest, true), TImportState::isCompleted) << ResultText << Log;
    EXPECT_TRUE(Errors.empty()) << Errors[0];
    EXPECT_EQ(Rows("SELECT id, name, amount, note FROM dst ORDER BY id"), c.expected);
  }
  // Without a field list nothing marks a key field: only the primary key can name the rows.
  Table().UpdateByPrimaryKey = false;
  auto dest = NewDb(Schema);
  ASSERT_TRUE(dest->Connect());
  EXPECT_EQ(Run(*dest, true), TImportState::isCompletedWithErrors);
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0], "Unable to update data: Key fields are not defined!");
}

// Blocks of three; row 10's name does not fit, so the last block fails after three blocks
// went through the temporary table. Rolled back, the destination is as it was before the run.
TEST_F(MyImportTest, RollbackOnErrorUndoesEveryUpdateMode) {
  TV_REQUIRE_SERVICE("mariadb");
  Admin->Connection().ExecSQL("ALTER TABLE dst MODIFY name VARCHAR(2)");
  const std::vector<std::string> before = {"1|o1", "2|o2", "100|ke"};
  Project.DataOptions().RollbackOnError = true;
  for (TDataImportMode mode :
       {TDataImportMode::dimInsertNew, TDataImportMode::dimInsertUpdate, TDataImportMode::dimUpdate}) {
    SCOPED_TRACE(DataImportModeName(mode));
    Admin->Connection().ExecSQL("DELETE FROM dst");
    Admin->Connection().ExecSQL("INSERT INTO dst (id, name) VALUES (1,'o1'),(2,'o2'),(100,'ke')");
    Table().DataImportMode = mode;
    Errors.clear();
    auto dest = NewDb(Schema);
    ASSERT_TRUE(dest->Connect());
    EXPECT_EQ(Run(*dest, true, TImportErrorDecision::iedRollback), TImportState::isInterrupted) << ResultText << Log;
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_NE(Errors[0].find("Data too long for column 'name'"), std::string::npos) << Errors[0];
    EXPECT_EQ(Rows("SELECT id, name FROM dst ORDER BY id"), before);
  }
}

TEST_F(MyImportTest, UpdateWithoutKeysFailsTheTableClearly) {
  TV_REQUIRE_SERVICE("mariadb");
  for (int i = 0; i < Table().Fields.Count(); ++i) Table().Fields.GetItem(i)->KeyField = false;
  Table().DataImportMode = TDataImportMode::dimUpdate;
  auto dest = NewDb(Schema);
  ASSERT_TRUE(dest->Connect());
  EXPECT_EQ(Run(*dest, true), TImportState::isCompletedWithErrors);
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0], "Unable to update data: Key fields are not defined!");
}

TEST_F(MyImportTest, RejectedRowsFollowTheDecisionAndCountsMatchTheTarget) {
  TV_REQUIRE_SERVICE("mariadb");
  Admin->Connection().ExecSQL("ALTER TABLE dst MODIFY name VARCHAR(2)");  // r10 does not fit
  Project.DataOptions().UseSQLLogFile = true;
  Project.DataOptions().SQLLogFileName = testenv::MakeTempDir("myimportlog") + "/failed.sql";
  auto dest = NewDb(Schema);
  ASSERT_TRUE(dest->Connect());
  EXPECT_EQ(Run(*dest), TImportState::isCompletedWithErrors) << ResultText;
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_NE(Errors[0].find("Data too long for column 'name'"), std::string::npos) << Errors[0];
  // Blocks of three: rows 10 alone in the last block.
  EXPECT_EQ(Failed, 1);
  EXPECT_EQ(Inserted, 9);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM dst"), std::vector<std::string>{"9"});

  std::ifstream in(Project.DataOptions().SQLLogFileName, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string raw = ss.str();
  ASSERT_GE(raw.size(), 2u);
  EXPECT_EQ(raw.substr(0, 2), "\xFF\xFE");
  const std::string text =
      Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(raw.data() + 2), (raw.size() - 2) / 2));
  EXPECT_NE(text.find("INSERT INTO `dst`"), std::string::npos) << text;
  EXPECT_NE(text.find("(10,'r10'"), std::string::npos) << text;
  EXPECT_NE(text.find("/* Error: "), std::string::npos) << text;
  EXPECT_EQ(text.find("(1,'r1'"), std::string::npos) << "only the failed statement is logged";
}

// Row 5 is in the table already, so the second of the blocks of three (rows 4-6) fails on
// the server while the third is read and formatted. The failure is still that block's:
// its error, its statement in the failed-SQL log; and the decision leaves exactly the rows
// of a run that waits for every block: going on sends the block's rows again one at a time,
// so that only row 5 fails; a stop loses the block's three rows.
TEST_F(MyImportTest, AFailingMiddleBlockKeepsItsStatementCountsAndDecision) {
  TV_REQUIRE_SERVICE("mariadb");
  using D = TImportErrorDecision;
  using S = TImportState;
  struct Case {
    const char* name;
    bool rollbackOnError, commitBlock;
    D decision;
    S state;
    std::vector<std::string> ids;
    int64_t inserted, failed;
  };
  const std::vector<std::string> all = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  const Case cases[] = {
      {"ignore", false, false, D::iedIgnore, S::isCompletedWithErrors, all, 9, 1},
      {"abort keeps the blocks before", false, false, D::iedAbort, S::isInterrupted, {"1", "2", "3", "5"}, 3, 3},
      {"groups of two, ignore keeps the group", false, true, D::iedIgnore, S::isCompletedWithErrors, all, 9, 1},
      {"groups of two, abort rolls the group back", false, true, D::iedAbort, S::isInterrupted, {"5"}, 0, 6},
      // The rollback takes back the three rows inserted before: they count as failed.
      {"run transaction, rollback", true, false, D::iedRollback, S::isInterrupted, {"5"}, 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Admin->Connection().ExecSQL("DELETE FROM dst");
    Admin->Connection().ExecSQL("INSERT INTO dst VALUES (5,'old',0,NULL)");
    Table().DataImportMode = TDataImportMode::dimInsertAll;  // "Insert New" would pass over row 5
    auto& d = Project.DataOptions();
    d.RollbackOnError = c.rollbackOnError;
    d.CommitBlock = c.commitBlock;
    d.CommitBlockCount = 2;
    d.UseSQLLogFile = true;
    d.SQLLogFailedOnly = true;
    d.SQLLogFileName = testenv::MakeTempDir("myimportmiddle") + "/failed.sql";
    auto dest = NewDb(Schema);
    ASSERT_TRUE(dest->Connect());
    auto engine = GetGlobalEngine()->CreateImportEngine();
    engine->DestDatabase = dest.get();
    engine->SourceDatabase = Source.get();
    engine->ProjectInfo = &Project;
    std::vector<std::string> errors;
    int64_t readAtDecision = 0;
    engine->OnError = [&](TBaseImportEngine& sender, const Exception& e, TImportErrorDecision& answer) {
      errors.push_back(e.what());
      readAtDecision = sender.RecordsProcessed;
      answer = c.decision;
    };
    engine->Execute();
    EXPECT_EQ(engine->ResultState, c.state) << engine->ResultText;
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Duplicate entry '5'"), std::string::npos) << errors[0];
    EXPECT_EQ(readAtDecision, 9) << "the next block was not read while the failing one was at the server";
    EXPECT_EQ(engine->RecordsInserted, c.inserted);
    EXPECT_EQ(engine->RecordsFailed, c.failed);
    if (c.state == S::isInterrupted) {
      EXPECT_EQ(engine->RecordsProcessed, 6);
    }
    EXPECT_EQ(Rows("SELECT id FROM dst ORDER BY id"), c.ids);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM dst WHERE id <> 5"), std::vector<std::string>{std::to_string(c.inserted)});
    EXPECT_EQ(Rows("SELECT name FROM dst WHERE id = 5"), std::vector<std::string>{"old"});
    // The destination connection is in step: it answers the next statement.
    TMyQuery q(dest->Connection(), "SELECT 1");
    EXPECT_NO_THROW(q.Open());

    std::ifstream in(d.SQLLogFileName, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string raw = ss.str();
    ASSERT_GE(raw.size(), 2u);
    const std::string text =
        Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(raw.data() + 2), (raw.size() - 2) / 2));
    EXPECT_TRUE(StartsStr("INSERT INTO `dst`", text)) << text;
    EXPECT_NE(text.find("(4,'r4'"), std::string::npos) << text;
    EXPECT_NE(text.find("(6,'r6'"), std::string::npos) << text;
    EXPECT_EQ(text.find("(7,'r7'"), std::string::npos) << "the next block's text is not the failed statement";
    EXPECT_NE(text.find("/* Error: MySQL server"), std::string::npos) << text;
  }
}

// Values too long for their column at the start, in the middle and at the end of blocks of
// three: when the run goes on past a refused block its rows go again one at a time, and only
// the refused rows fail, each named with its message, in every transaction mode and through
// the temporary table of "Insert New", also without a decision callback. The good rows'
// values (quotes, backslashes, parentheses and row separators inside text) arrive exactly.
// An Abort leaves the refused block whole, as before.
TEST_F(MyImportTest, ARefusedBlockLosesOnlyItsRefusedRows) {
  TV_REQUIRE_SERVICE("mariadb");
  const std::vector<int> refused = {1, 5, 9};
  auto note = [](int i) { return "it's (" + std::to_string(i) + "),\r\n(" + std::to_string(i) + ",'x') \\ \"q\""; };
  std::vector<std::string> setup = {"CREATE TABLE src2 (id INTEGER PRIMARY KEY, name TEXT, note TEXT)"};
  for (int i = 1; i <= 9; ++i) {
    const bool bad = std::find(refused.begin(), refused.end(), i) != refused.end();
    setup.push_back("INSERT INTO src2 VALUES (" + std::to_string(i) + ", '" + (bad ? "far too long" : "ok") + "', '" +
                    StringReplace(note(i), "'", "''") + "')");
  }
  Source = importtest::SqliteSource("myimportretry", setup);
  std::vector<std::string> expected;
  for (int i = 1; i <= 9; ++i)
    if (std::find(refused.begin(), refused.end(), i) == refused.end())
      expected.push_back(std::to_string(i) + "|ok|" + note(i));
  struct Mode {
    const char* name;
    bool rollbackOnError, commitBlock, insertNew, withDecision;
  };
  const Mode modes[] = {
      {"blocks alone", false, false, false, true},
      {"groups of two", false, true, false, true},
      {"run transaction", true, false, false, true},
      {"insert new through the temporary table", false, false, true, true},
      {"insert new in groups of two", false, true, true, true},
      {"no decision callback, groups of two", false, true, false, false},
      {"no decision callback, run transaction", true, false, false, false},
  };
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.name);
    Admin->Connection().ExecSQL("DROP TABLE IF EXISTS r");
    Admin->Connection().ExecSQL("CREATE TABLE r (id INT PRIMARY KEY, name VARCHAR(5), note TEXT) ENGINE=InnoDB");
    Project.ImportTableList().Clear();
    TImportTable* t = Project.ImportTableList().Add();
    t->SourceTable = "src2";
    t->DestTable = "r";
    t->DataImportMode = m.insertNew ? TDataImportMode::dimInsertNew : TDataImportMode::dimInsertAll;
    for (const char* name : {"id", "name", "note"}) {
      TImportField* field = t->Fields.Add();
      field->SourceField = field->DestField = name;
      field->KeyField = std::string(name) == "id";
    }
    auto& d = Project.DataOptions();
    d.RollbackOnError = m.rollbackOnError;
    d.CommitBlock = m.commitBlock;
    d.CommitBlockCount = 2;
    NoDecision = !m.withDecision;
    Errors.clear();
    Log.clear();
    auto dest = NewDb(Schema);
    ASSERT_TRUE(dest->Connect());
    EXPECT_EQ(Run(*dest, m.insertNew), TImportState::isCompletedWithErrors) << ResultText << Log;
    EXPECT_EQ(Rows("SELECT id, name, note FROM r ORDER BY id"), expected);
    EXPECT_EQ(Inserted, 6);
    EXPECT_EQ(Failed, 3);
    EXPECT_EQ(Errors.size(), m.withDecision ? 3u : 0u) << JoinStrings(Errors, "\n");
    // One line for each refused row, naming it, with the server's own message.
    for (int i = 1; i <= 9; ++i) {
      const size_t at = Log.find("Error: Table r, row " + std::to_string(i) + ": ");
      const bool isRefused = std::find(refused.begin(), refused.end(), i) != refused.end();
      ASSERT_EQ(at != std::string::npos, isRefused) << i << "\n" << Log;
      if (isRefused) {
        EXPECT_NE(Log.substr(at, Log.find('\n', at) - at).find("error 1406: Data too long for column 'name'"),
                  std::string::npos)
            << Log;
      }
    }
    EXPECT_NE(Log.find("Records failed: 3"), std::string::npos) << Log;
    // The connection is in step afterwards.
    TMyQuery q(dest->Connection(), "SELECT 1");
    EXPECT_NO_THROW(q.Open());
  }
  NoDecision = false;
  // Abort at the first refused block: its rows all fail and none of them arrives.
  Admin->Connection().ExecSQL("DELETE FROM r");
  Project.ImportTableList().GetItem(0)->DataImportMode = TDataImportMode::dimInsertAll;
  Project.DataOptions().RollbackOnError = false;
  Project.DataOptions().CommitBlock = false;
  auto dest = NewDb(Schema);
  ASSERT_TRUE(dest->Connect());
  EXPECT_EQ(Run(*dest, false, TImportErrorDecision::iedAbort), TImportState::isInterrupted) << ResultText << Log;
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM r"), std::vector<std::string>{"0"});
  EXPECT_EQ(Failed, 3);
}

// A refused block of 500 rows goes again in parts, not row by row: a row the server refuses
// for its value and one that repeats the key of an earlier row of the block fail alone, as
// they did one at a time, with their own messages, and every other row arrives; the SQL log
// shows how few statements and rows that took, with the row the server names and without.
TEST_F(MyImportTest, ARefusedBlockIsSearchedInPartsWithFewStatements) {
  TV_REQUIRE_SERVICE("mariadb");
  std::vector<std::string> setup = {"CREATE TABLE big (id INTEGER, name TEXT)", "BEGIN"};
  for (int i = 1; i <= 500; ++i)
    setup.push_back("INSERT INTO big VALUES (" + std::to_string(i == 400 ? 100 : i) + ", '" +
                    (i == 250 ? "far too long" : "ok") + "')");
  setup.push_back("COMMIT");
  Source = importtest::SqliteSource("myimportparts", setup);
  OnlyTable("big", "h", {"id", "name"}).DataImportMode = TDataImportMode::dimInsertAll;
  auto& d = Project.DataOptions();
  d.RecordsInBlock = 500;
  d.UseSQLLogFile = true;
  d.SQLLogFailedOnly = false;
  struct Case {
    const char* name;
    TRowHint hint;
    size_t statements, rows;  // at most, in the SQL log
  };
  const Case cases[] = {
      // Besides the run's two statements around the copy: the block; for each of the two
      // rows the rows before it, the row alone and the parts of a sixteenth of the block
      // after it (31 rows), of which the one holding row 400 goes so again: 15 statements of
      // 1,031 rows. A search in eighths takes 41 statements.
      {"the server names the row", TRowHint::Server, 2 + 15, 1040},
      // The block, its eighths, the eighth of each row in eighths, and the eighth of those
      // in single rows: 41 statements of 1,141 rows. A search in halves takes 35 statements
      // of 1,998 rows.
      {"the row is not named", TRowHint::None, 2 + 41, 1150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Admin->Connection().ExecSQL("DROP TABLE IF EXISTS h");
    Admin->Connection().ExecSQL("CREATE TABLE h (id INT PRIMARY KEY, name VARCHAR(5)) ENGINE=InnoDB");
    d.SQLLogFileName = testenv::MakeTempDir("myimportparts") + "/all.sql";
    Hint = c.hint;
    Log.clear();
    auto dest = NewDb(Schema);
    ASSERT_TRUE(dest->Connect());
    EXPECT_EQ(Run(*dest), TImportState::isCompletedWithErrors) << ResultText << Log;
    EXPECT_EQ(Rows("SELECT COUNT(*), MIN(id), MAX(id), SUM(id) FROM h"),
              std::vector<std::string>{"498|1|500|" + std::to_string(500 * 501 / 2 - 250 - 400)});
    EXPECT_EQ(Inserted, 498);
    EXPECT_EQ(Failed, 2);
    EXPECT_EQ(CountOf(Log, "Error: Table h, row "), 2u) << Log;
    const auto lineOf = [this](int row) {
      const size_t at = Log.find("Error: Table h, row " + std::to_string(row) + ": ");
      return at == std::string::npos ? std::string() : Log.substr(at, Log.find('\n', at) - at);
    };
    EXPECT_NE(lineOf(250).find("error 1406: Data too long for column 'name' at row 1"), std::string::npos) << Log;
    EXPECT_NE(lineOf(400).find("error 1062: Duplicate entry '100' for key 'PRIMARY'"), std::string::npos) << Log;
    const std::string log = SQLLogText(d.SQLLogFileName);
    EXPECT_LE(CountOf(log, "/* Statement: "), c.statements) << "one statement a row would be 501";
    EXPECT_LE(CountOf(log, "\r\n("), c.rows) << "rows sent";
  }
  Hint.reset();
  d.UseSQLLogFile = false;
}

// However the row a refused block stopped at is known (named by the server, not at all, one
// row too far, always the first), the search for its refused rows ends alike: the same rows
// arrive, the same rows fail with the same messages in the same order, with the same counts
// and the same failed-only SQL log, byte for byte. The refused rows: a block's first and
// last, two side by side, a value too long (whose message names its row), a key repeated
// within its block and one of an earlier block, and a last block of refused rows only; in
// blocks alone and in the run's transaction.
TEST_F(MyImportTest, ARefusedBlockEndsAlikeHoweverItsStoppingRowIsKnown) {
  TV_REQUIRE_SERVICE("mariadb");
  const std::vector<int> negative = {1, 10, 14, 15, 41, 42, 43};
  auto has = [](const std::vector<int>& list, int i) { return std::find(list.begin(), list.end(), i) != list.end(); };
  std::vector<std::string> setup = {"CREATE TABLE src3 (id INTEGER, name TEXT, v INTEGER)"};
  for (int i = 1; i <= 43; ++i) {
    const int id = i == 27 ? 21 : i == 33 ? 5 : i;
    setup.push_back("INSERT INTO src3 VALUES (" + std::to_string(id) + ", '" + (i == 22 ? "far too long" : "ok") +
                    "', " + std::to_string(has(negative, i) ? -i : i) + ")");
  }
  Source = importtest::SqliteSource("myimportalike", setup);
  OnlyTable("src3", "q", {"id", "name", "v"}).DataImportMode = TDataImportMode::dimInsertAll;
  auto& d = Project.DataOptions();
  d.RecordsInBlock = 10;
  d.UseSQLLogFile = true;
  d.SQLLogFailedOnly = true;
  struct Outcome {
    std::vector<std::string> rows, errors;
    std::string errorLines, failedLog;
    int64_t inserted = 0, failed = 0;
  };
  for (const bool runTransaction : {false, true}) {
    SCOPED_TRACE(runTransaction ? "run transaction" : "blocks alone");
    d.RollbackOnError = runTransaction;
    std::optional<Outcome> first;
    for (const TRowHint hint : {TRowHint::None, TRowHint::Server, TRowHint::OneTooFar, TRowHint::First}) {
      SCOPED_TRACE(int(hint));
      Admin->Connection().ExecSQL("DROP TABLE IF EXISTS q");
      Admin->Connection().ExecSQL(
          "CREATE TABLE q (id INT PRIMARY KEY, name VARCHAR(5), v INT, CONSTRAINT positive CHECK (v > 0)) "
          "ENGINE=InnoDB");
      d.SQLLogFileName = testenv::MakeTempDir("myimportalike") + "/failed.sql";
      Hint = hint;
      Log.clear();
      Errors.clear();
      auto dest = NewDb(Schema);
      ASSERT_TRUE(dest->Connect());
      EXPECT_EQ(Run(*dest), TImportState::isCompletedWithErrors) << ResultText << Log;
      Outcome o;
      o.rows = Rows("SELECT id, name, v FROM q ORDER BY id");
      o.errors = Errors;
      std::istringstream lines(Log);
      for (std::string line; std::getline(lines, line);)
        if (StartsStr("Error: ", line)) o.errorLines += line + "\n";
      o.failedLog = SQLLogText(d.SQLLogFileName);
      o.inserted = Inserted;
      o.failed = Failed;
      EXPECT_EQ(o.inserted, 33);
      EXPECT_EQ(o.failed, 10);
      EXPECT_EQ(CountOf(o.errorLines, "Error: Table q, row "), 10u) << o.errorLines;
      EXPECT_NE(o.errorLines.find("Table q, row 22: MySQL server"), std::string::npos) << o.errorLines;
      EXPECT_NE(o.errorLines.find("Data too long for column 'name' at row 1"), std::string::npos) << o.errorLines;
      EXPECT_NE(o.errorLines.find("Table q, row 33: "), std::string::npos) << o.errorLines;
      EXPECT_NE(o.failedLog.find("CONSTRAINT `positive` failed"), std::string::npos) << o.failedLog;
      if (!first) {
        first = o;
        continue;
      }
      EXPECT_EQ(o.rows, first->rows);
      EXPECT_EQ(o.errors, first->errors);
      EXPECT_EQ(o.errorLines, first->errorLines);
      EXPECT_EQ(o.failedLog, first->failedLog);
    }
  }
  Hint.reset();
  d.UseSQLLogFile = false;
  d.RollbackOnError = false;
}

// A server without the failed row in its diagnostics names it at the end of some messages.
TEST(MySQLMessageRow, ReadsTheRowAMessageEndsWith) {
  const std::pair<const char*, int64_t> cases[] = {
      {"MySQL server h:1 error 1406: Data too long for column 'name' at row 37", 37},
      {"error 1264: Out of range value for column 'v' at row 1\n", 1},
      {"error 1062: Duplicate entry 'x at row 5' for key 'PRIMARY'", 0},
      {"error 3819: Check constraint 'c' is violated.", 0},
      {"error 1406: Data too long for column 'name' at row ", 0},
      {"at row 3", 0},
      {"error 1366: Incorrect integer value: 'a' for column 'v' at row 99999999999", 0},
  };
  for (const auto& [message, row] : cases) EXPECT_EQ(MySQLMessageRow(message), row) << message;
}

// "Insert New" in a structure-and-data run (not data-only): into a table that holds rows only
// the rows whose key is not there yet go in, through the temporary table; into an empty table
// every row goes straight in.
TEST_F(MyImportTest, InsertNewOutsideADataOnlyRunSkipsTheKeysThatAreThere) {
  TV_REQUIRE_SERVICE("mariadb");
  Table().DataImportMode = TDataImportMode::dimInsertNew;
  const std::string logFile = LogEveryStatement("myimportnew");
  const auto logged = [&] { return SqlLogText(logFile); };
  {
    auto dest = NewDb(Schema);
    ASSERT_TRUE(dest->Connect());
    EXPECT_EQ(Run(*dest), TImportState::isCompleted) << ResultText << Log;
    EXPECT_EQ(Inserted, 10);
    EXPECT_NE(logged().find("INSERT INTO `dst`"), std::string::npos) << "an empty table takes the rows straight";
  }
  Admin->Connection().ExecSQL("DELETE FROM dst WHERE id > 3");
  Admin->Connection().ExecSQL("UPDATE dst SET name = 'old' WHERE id = 2");
  auto dest = NewDb(Schema);
  ASSERT_TRUE(dest->Connect());
  Errors.clear();
  EXPECT_EQ(Run(*dest), TImportState::isCompleted) << ResultText << Log << JoinStrings(Errors, "\n");
  EXPECT_TRUE(Errors.empty());
  EXPECT_EQ(Inserted, 7);
  EXPECT_EQ(Failed, 0);
  EXPECT_EQ(
      Rows("SELECT id, name FROM dst ORDER BY id"),
      (std::vector<std::string>{"1|r1", "2|old", "3|r3", "4|r4", "5|r5", "6|r6", "7|r7", "8|r8", "9|r9", "10|r10"}));
  EXPECT_EQ(logged().find("INSERT INTO `dst`("), std::string::npos) << "the rows went through the temporary table";
}

// "Insert New" asks the destination which keys of a block it lacks and sends only those rows:
// a block whose keys are all there sends nothing, and a row whose key is there never reaches
// the server, even one whose other values the destination would refuse. A key that its
// column refuses sends its block whole, as before, where that row fails alone. The same in
// blocks alone, in groups of two blocks and in the run's transaction.
TEST_F(MyImportTest, InsertNewSendsOnlyTheRowsOfNewKeys) {
  TV_REQUIRE_SERVICE("mariadb");
  Source = importtest::SqliteSource(
      "myimportnewkeys",
      {"CREATE TABLE s (id TEXT, name TEXT)",
       "INSERT INTO s VALUES (1,'a1'),(2,'a,(2'),(3,'a3'),(4,'n4'),(5,'far too long'),(6,'n6'),('x7','n7'),(8,'a8'),"
       "(9,'n9'),(10,'n10')"});
  Admin->Connection().ExecSQL("CREATE TABLE n (id INT NOT NULL PRIMARY KEY, name VARCHAR(5)) ENGINE=InnoDB");
  OnlyTable("s", "n", TDataImportMode::dimInsertNew, {"name", "id"}, "id");  // the key after a text
  auto& d = Project.DataOptions();
  d.RecordsInBlock = 3;
  d.CommitBlockCount = 2;
  const struct {
    const char* name;
    bool rollbackOnError, commitBlock;
  } modes[] = {{"blocks alone", false, false}, {"groups of two", false, true}, {"run transaction", true, false}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.name);
    Admin->Connection().ExecSQL("DELETE FROM n");
    Admin->Connection().ExecSQL("INSERT INTO n VALUES (1,'old'),(2,'old'),(3,'old'),(5,'old'),(8,'old')");
    d.RollbackOnError = m.rollbackOnError;
    d.CommitBlock = m.commitBlock;
    const std::string logFile = LogEveryStatement("myimportnewkeys");
    Errors.clear();
    Log.clear();
    auto dest = NewDb(Schema);
    ASSERT_TRUE(dest->Connect());
    EXPECT_EQ(Run(*dest, true), TImportState::isCompletedWithErrors) << ResultText << Log;
    EXPECT_EQ(
        Rows("SELECT id, name FROM n ORDER BY id"),
        (std::vector<std::string>{"1|old", "2|old", "3|old", "4|n4", "5|old", "6|n6", "8|old", "9|n9", "10|n10"}));
    EXPECT_EQ(Inserted, 4);
    EXPECT_EQ(Failed, 1);
    ASSERT_EQ(Errors.size(), 1u) << JoinStrings(Errors, "\n");
    EXPECT_NE(Log.find("Error: Table n, row 7: "), std::string::npos) << Log;
    EXPECT_EQ(Log.find("Table n, row 5"), std::string::npos) << Log;
    d.UseSQLLogFile = false;
    const std::string logged = SqlLogText(logFile);
    ASSERT_FALSE(logged.empty());
    for (const char* row : {"'a1'", "'a,(2'", "'a3'", "'far too long'"})
      EXPECT_EQ(logged.find(row), std::string::npos) << row << " went to the server:\n" << logged;
    EXPECT_NE(logged.find("'n4'"), std::string::npos) << logged;
    EXPECT_NE(logged.find("'n6'"), std::string::npos) << logged;
    EXPECT_NE(logged.find("'a8'"), std::string::npos) << "the block of a refused key goes whole:\n" << logged;
  }
}

// The update modes give the rows, and the counts, that the plain statements give on the same
// rows: NOT IN of the destination's keys for "Insert New", an UPDATE joined on the key, the
// update first for "Insert and Update". Keys of each kind: integers, text compared in its
// collation (case, trailing blanks under PAD SPACE and NO PAD, ß), text holding quotes,
// commas, parentheses and backslashes, binary strings (bytes, no padding), a TEXT key under a
// prefix index, composite keys, a key that may hold NULL and a key that no index holds.
TEST_F(MyImportTest, UpdateModesMatchThePlainStatementsForEveryKind) {
  TV_REQUIRE_SERVICE("mariadb");
  struct Case {
    const char* name;
    const char* columns;  // of the destination: the keys, then "v"
    std::vector<std::string> keys;
    bool byPrimaryKey;
    const char* existing;  // rows of the destination before the run
    const char* source;    // rows of the source
  };
  const Case cases[] = {
      {"integer",
       "k INT NOT NULL PRIMARY KEY, v VARCHAR(20)",
       {"k"},
       true,
       "(1,'a'),(2,'b'),(3,'c'),(100,'z')",
       "(2,'B'),(3,'C'),(4,'D'),(5,'E'),(-7,'F')"},
      {"text, PAD SPACE",
       "k VARCHAR(12) CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci NOT NULL PRIMARY KEY, v VARCHAR(20)",
       {"k"},
       true,
       "('abc','a'),('x y','b'),('Straße','c'),('tab','d')",
       "('ABC  ','A'),('x  y','B'),('STRASE','C'),('tab\t','D'),('new','E')"},
      {"text, NO PAD",
       "k VARCHAR(12) CHARACTER SET utf8mb4 COLLATE utf8mb4_general_nopad_ci NOT NULL, v VARCHAR(20), UNIQUE KEY (k)",
       {"k"},
       true,
       "('abc','a'),('def','b')",
       "('ABC','A'),('abc ','B'),('def','C'),('DEF  ','D')"},
      {"composite",
       "a INT NOT NULL, b VARCHAR(5) CHARACTER SET latin1 COLLATE latin1_swedish_ci NOT NULL, v VARCHAR(20), PRIMARY "
       "KEY (a, b)",
       {"a", "b"},
       true,
       "(1,'x','a'),(1,'y','b'),(2,'x','c')",
       "(1,'X','A'),(2,'y','B'),(2,'x ','C'),(3,'x','D')"},
      {"composite, marked fields",
       "a INT NOT NULL, b INT NOT NULL, v VARCHAR(20), KEY (b, a)",
       {"a", "b"},
       false,
       "(1,1,'a'),(1,2,'b'),(1,2,'b2')",
       "(1,2,'A'),(2,1,'B'),(1,1,'C')"},
      {"may hold NULL",
       "k INT NULL, v VARCHAR(20), UNIQUE KEY (k)",
       {"k"},
       false,
       "(1,'a'),(NULL,'n')",
       "(1,'A'),(2,'B'),(NULL,'N')"},
      {"no index", "k INT NOT NULL, v VARCHAR(20)", {"k"}, false, "(1,'a'),(2,'b')", "(2,'B'),(3,'C')"},
      {"text with quotes, commas and backslashes",
       "k VARCHAR(12) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL PRIMARY KEY, v VARCHAR(20)",
       {"k"},
       true,
       "('a,b','a'),('it''s','b'),('x\\\\y','c'),('(1)','d')",
       "('a,b','A'),('it''s','B'),('x\\y','C'),('x\\','D'),('(),''','E'),('(1)','F'),('A,B','G')"},
      {"binary",
       "k VARBINARY(6) NOT NULL PRIMARY KEY, v VARCHAR(20)",
       {"k"},
       true,
       "(X'00','a'),(X'0000','b'),(X'41','c'),(X'2C27','d')",
       "(X'00','A'),(X'000000','B'),(X'61','C'),(X'41','D'),(X'2C27','E'),(X'275C','F')"},
      {"TEXT under a prefix index",
       "k TEXT CHARACTER SET utf8mb4 NOT NULL, v VARCHAR(20), UNIQUE KEY (k(8))",
       {"k"},
       false,
       "('first long text','a'),('b','b')",
       "('first long text','A'),('other text','B'),('B','C')"},
  };
  const TDataImportMode modes[] = {TDataImportMode::dimInsertNew, TDataImportMode::dimInsertUpdate,
                                   TDataImportMode::dimUpdate};
  odbctest::Conn source(odbctest::SqliteConnStr(SourceFile));
  int n = 0;
  for (const Case& c : cases) {
    const std::string s = "s" + std::to_string(++n);
    std::vector<std::string> names = c.keys;  // the key columns come first, "v" last
    names.push_back("v");
    source.Exec("CREATE TABLE " + s + " (" + JoinStrings(names, ",") + ")");
    source.Exec("INSERT INTO " + s + " VALUES " + c.source);
    // The source's rows on the server, whose literals then read a backslash as SQLite does.
    Admin->Connection().ExecSQL("CREATE TABLE " + s + " (" + c.columns + ")");
    Admin->Connection().ExecSQL("SET @kept_mode = @@sql_mode, sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')");
    Admin->Connection().ExecSQL("INSERT INTO " + s + " VALUES " + c.source);
    Admin->Connection().ExecSQL("SET sql_mode = @kept_mode");
    auto list = [&](const std::string& alias) {
      std::vector<std::string> out;
      for (const std::string& name : names) out.push_back(alias + name);
      return JoinStrings(out, ",");
    };
    std::vector<std::string> conditions, sets;
    for (const std::string& name : names) {
      const bool key = std::find(c.keys.begin(), c.keys.end(), name) != c.keys.end();
      (key ? conditions : sets).push_back("d." + name + "=t." + name);
    }
    std::vector<std::string> hexed;
    for (const std::string& name : names) hexed.push_back("HEX(" + name + ")");
    auto shown = [&](const std::string& table) {
      return Rows("SELECT " + JoinStrings(hexed, ",") + " FROM " + table + " ORDER BY " + JoinStrings(hexed, ","));
    };
    for (const TDataImportMode mode : modes) {
      const std::string label = std::string(c.name) + ", " + DataImportModeName(mode);
      for (const char* t : {"dst", "oracle"}) {
        Admin->Connection().ExecSQL(std::string("DROP TABLE IF EXISTS ") + t);
        Admin->Connection().ExecSQL(std::string("CREATE TABLE ") + t + " (" + c.columns + ")");
        Admin->Connection().ExecSQL(std::string("INSERT INTO ") + t + " VALUES " + c.existing);
      }
      // The plain statements on the oracle table.
      int64_t updated = 0, inserted = 0;
      auto run = [&](const std::string& sql) {
        TQuickMemoryStream text;
        text.WriteBuffer(sql.data(), int64_t(sql.size()));
        return ExecuteMySQLScript(*Admin, text);
      };
      if (mode != TDataImportMode::dimInsertNew)
        updated = run("UPDATE oracle AS d, " + s + " AS t SET " + JoinStrings(sets, ",") + " WHERE " +
                      JoinStrings(conditions, " AND "));
      if (mode != TDataImportMode::dimUpdate)
        inserted = run("INSERT INTO oracle (" + list("") + ") SELECT " + list("") + " FROM " + s + " WHERE (" +
                       JoinStrings(c.keys, ",") + ") NOT IN (SELECT " + JoinStrings(c.keys, ",") + " FROM oracle)");

      TImportTable& table = Table();
      table.SourceTable = s;
      table.DataImportMode = mode;
      table.UpdateByPrimaryKey = c.byPrimaryKey;
      table.Fields.Clear();
      for (const std::string& name : names) {
        TImportField* f = table.Fields.Add();
        f->SourceField = f->DestField = name;
        f->KeyField = !c.byPrimaryKey && std::find(c.keys.begin(), c.keys.end(), name) != c.keys.end();
      }
      Project.DataOptions().RecordsInBlock = 100;
      Errors.clear();
      auto dest = NewDb(Schema);
      ASSERT_TRUE(dest->Connect());
      EXPECT_EQ(Run(*dest, true), TImportState::isCompleted) << label << ": " << ResultText << Log;
      EXPECT_TRUE(Errors.empty()) << label << ": " << JoinStrings(Errors, "\n");
      EXPECT_EQ(shown("dst"), shown("oracle")) << label;
      EXPECT_EQ(Inserted, inserted) << label;
      EXPECT_EQ(Updated, updated) << label;
    }
  }
}

// The temporary table of the update modes is named after its table within the 64 characters
// a MySQL name may have, and passes by a name that a table already has.
TEST(MyTemporaryTableName, FitsAndPassesByTakenNames) {
  EXPECT_EQ(MyTemporaryTableName("orders", "090507042"), "tmp_orders_090507042");
  const std::string longest(50, 'n');
  EXPECT_EQ(MyTemporaryTableName(longest, "090507042"), "tmp_" + longest + "_090507042");
  const std::string a = std::string(60, 'x') + "_a", b = std::string(60, 'x') + "_b";
  const std::string umlauts = "Größe_" + std::string(40, 'u') + "ßßßßßßßßßßßßßßßßßßßß";  // 66 characters
  for (const std::string& table : {longest + "n", a, umlauts, std::string(64, 'q')}) {
    const std::string name = MyTemporaryTableName(table, "235959999");
    EXPECT_EQ(Utf8Length(name), 64u) << name;
    EXPECT_TRUE(IsValidUtf8(name)) << name;
    EXPECT_EQ(name.rfind("tmp_" + table.substr(0, 10), 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 10), "_235959999") << name;
  }
  EXPECT_NE(MyTemporaryTableName(a, "235959999"), MyTemporaryTableName(b, "235959999"));
  // Taken names are passed by, still within the limit.
  for (const std::string& table : {std::string("orders"), a}) {
    std::vector<std::string> asked;
    const std::string name = MyTemporaryTableName(table, "090507042", [&](const std::string& n) {
      asked.push_back(n);
      return asked.size() < 3;
    });
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(name, asked[2]);
    EXPECT_NE(asked[0], asked[1]);
    EXPECT_LE(Utf8Length(name), 64u) << name;
  }
}

// A destination table whose name takes all 64 characters goes through "Insert New" and
// "Update" like any other.
TEST_F(MyImportTest, UpdateModesIntoATableOfTheLongestName) {
  TV_REQUIRE_SERVICE("mariadb");
  const std::string table = "destination_table_of_a_name_as_long_as_mysql_allows_it_012345678";
  ASSERT_EQ(table.size(), 64u);
  Admin->Connection().ExecSQL("RENAME TABLE dst TO " + table);
  Admin->Connection().ExecSQL("INSERT INTO " + table + " VALUES (1,'old',0,NULL),(2,'old',0,NULL)");
  Table().DestTable = table;
  std::vector<std::string> afterInsert = {"1|old", "2|old"}, afterUpdate;
  for (int i = 3; i <= 10; ++i) afterInsert.push_back(std::to_string(i) + "|r" + std::to_string(i));
  for (int i = 1; i <= 10; ++i) afterUpdate.push_back(std::to_string(i) + "|r" + std::to_string(i));
  const struct {
    TDataImportMode mode;
    int64_t inserted, updated;
    std::vector<std::string> expected;
  } cases[] = {{TDataImportMode::dimInsertNew, 8, 0, afterInsert}, {TDataImportMode::dimUpdate, 0, 10, afterUpdate}};
  for (const auto& c : cases) {
    SCOPED_TRACE(DataImportModeName(c.mode));
    Table().DataImportMode = c.mode;
    Errors.clear();
    auto dest = NewDb(Schema);
    ASSERT_TRUE(dest->Connect());
    EXPECT_EQ(Run(*dest, true), TImportState::isCompleted) << ResultText << Log;
    EXPECT_TRUE(Errors.empty()) << JoinStrings(Errors, "\n");
    EXPECT_EQ(Inserted, c.inserted);
    EXPECT_EQ(Updated, c.updated);
    EXPECT_EQ(Rows("SELECT id, name FROM " + table + " ORDER BY id"), c.expected);
  }
}

// Each block's rows go into a temporary table made anew after the block before, never into
// one emptied by DELETE, whose marked rows every later block would read again: after each
// block's statements the session has made one more table and deleted no row.
TEST_F(MyImportTest, EachBlockGoesIntoATemporaryTableMadeAnew) {
  TV_REQUIRE_SERVICE("mariadb");
  std::unique_ptr<TMyDatabase> dest;
  std::vector<std::pair<int64_t, int64_t>> seen;  // tables made, rows deleted, after each block
  OnProgress = [&](int code) {
    if (code != ImportProgress::RowsInserted) return;
    TMyQuery q(dest->Connection(),
               "SELECT VARIABLE_NAME, VARIABLE_VALUE FROM information_schema.SESSION_STATUS WHERE VARIABLE_NAME IN "
               "('Com_create_temporary_table', 'Handler_delete') ORDER BY VARIABLE_NAME");
    q.Open();
    const int64_t made = q.Fields(1).AsInteger();
    q.Next();
    seen.emplace_back(made, q.Fields(1).AsInteger());
  };
  for (const TDataImportMode mode : {TDataImportMode::dimInsertUpdate, TDataImportMode::dimInsertNew}) {
    SCOPED_TRACE(DataImportModeName(mode));
    Admin->Connection().ExecSQL("DELETE FROM dst");
    Admin->Connection().ExecSQL("INSERT INTO dst (id, name) VALUES (1,'old'),(5,'old'),(9,'old')");
    Table().DataImportMode = mode;
    seen.clear();
    dest = NewDb(Schema);
    ASSERT_TRUE(dest->Connect());
    EXPECT_EQ(Run(*dest, true), TImportState::isCompleted) << ResultText << Log;
    EXPECT_EQ(Inserted, 7);
    ASSERT_EQ(seen.size(), 4u) << "blocks of three of ten rows, each with a new row";
    for (size_t i = 1; i < seen.size(); ++i) {
      EXPECT_GT(seen[i].first, seen[i - 1].first) << "block " << i + 1;
      if (mode == TDataImportMode::dimInsertUpdate) {
        EXPECT_EQ(seen[i].second, seen[0].second) << "block " << i + 1;
      }
    }
  }
  OnProgress = nullptr;
}

TEST_F(MyImportTest, ForeignKeyChecksComeBackOnAfterSuccessAndError) {
  TV_REQUIRE_SERVICE("mariadb");
  Project.GetMyDataOptions().DisableForeignKeyChecks = true;
  {
    auto dest = NewDb(Schema);
    ASSERT_TRUE(dest->Connect());
    EXPECT_EQ(Run(*dest), TImportState::isCompleted) << ResultText;
    TMyQuery q(dest->Connection(), "SELECT @@FOREIGN_KEY_CHECKS");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), "1");
  }
  {
    // The second run fails on every block (duplicate keys) and the decision aborts it.
    Table().DataImportMode = TDataImportMode::dimInsertAll;
    auto dest = NewDb(Schema);
    ASSERT_TRUE(dest->Connect());
    EXPECT_NE(Run(*dest, false, TImportErrorDecision::iedAbort), TImportState::isCompleted);
    EXPECT_FALSE(Errors.empty());
    TMyQuery q(dest->Connection(), "SELECT @@FOREIGN_KEY_CHECKS, @@SQL_MODE");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), "1");
    EXPECT_EQ(q.Fields(1).AsString().find("STRICT_ALL_TABLES"), std::string::npos) << "session mode restored";
  }
}

// A key of 0 in a column that the target numbers itself (AUTO_INCREMENT) arrives as 0, from
// every source kind, copied live and through a script file run by the server's own client;
// a row 1 beside it makes no duplicate. Both sessions get their sql_mode back afterwards.
TEST_F(MyImportTest, AZeroKeyIntoAnAutoIncrementColumnStaysZero) {
  TV_REQUIRE_SERVICE("mariadb");
  TV_REQUIRE_SERVICE("postgres");
  const std::string client = FindProgram("mariadb");
  ASSERT_FALSE(client.empty());
  const std::string rows = " VALUES (0, 'zero'), (1, 'one'), (7, 'seven')";
  const std::vector<std::string> expected = {"0|zero", "1|one", "7|seven"};
  const std::string mariaSource = Schema + "_src";
  Admin->Connection().ExecSQL("DROP DATABASE IF EXISTS " + mariaSource);
  Admin->Connection().ExecSQL("CREATE DATABASE " + mariaSource);
  Admin->Connection().ExecSQL("CREATE TABLE " + mariaSource +
                              ".z (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20))");
  Admin->Connection().ExecSQL("SET @tv_mode = @@SESSION.sql_mode, SESSION sql_mode = 'NO_AUTO_VALUE_ON_ZERO'");
  Admin->Connection().ExecSQL("INSERT INTO " + mariaSource + ".z" + rows);
  Admin->Connection().ExecSQL("SET SESSION sql_mode = @tv_mode");
  ASSERT_EQ(Rows("SELECT id FROM " + mariaSource + ".z ORDER BY id"), (std::vector<std::string>{"0", "1", "7"}));
  {
    odbctest::Conn pg(*odbctest::PostgresConnStr());
    pg.Exec("DROP TABLE IF EXISTS imp_zero");
    pg.Exec("CREATE TABLE imp_zero (id SERIAL PRIMARY KEY, name VARCHAR(20))");
    pg.Exec("INSERT INTO imp_zero" + rows);
  }
  std::string sqliteFile;
  importtest::SqliteSource("myimportzero",
                           {"CREATE TABLE z (id INTEGER PRIMARY KEY, name VARCHAR(20))", "INSERT INTO z" + rows},
                           &sqliteFile);
  struct SourceCase {
    const char* kind;
    std::string connStr, table;
  };
  const SourceCase sources[] = {
      {"SQLite", odbctest::SqliteConnStr(sqliteFile), "z"},
      {"PostgreSQL", *odbctest::PostgresConnStr(), "imp_zero"},
      {"MariaDB", *odbctest::MariaDbConnStr(mariaSource), "z"},
  };
  const std::string destTable = "CREATE TABLE z (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20))";
  TProcessOptions opt;
  opt.ExtraEnv = {"MYSQL_PWD=" + Settings.Password};
  const std::vector<std::string> clientArgs = {
      "-N", "-B", "-h", Settings.Host, "-P", std::to_string(Settings.Port), "-u", Settings.User, Schema};
  opt.Input = "SELECT @@SESSION.sql_mode;\n";
  const TProcessResult plain = RunProcess(client, clientArgs, opt);
  ASSERT_EQ(plain.ExitCode, 0) << plain.Errors;
  for (const SourceCase& c : sources) {
    for (const bool script : {false, true}) {
      SCOPED_TRACE(std::string(c.kind) + (script ? ", script file" : ", live"));
      Source = std::make_unique<TODBCDatabase>();
      Source->DriverConnectString = c.connStr;
      Source->SetName("source");
      ASSERT_TRUE(Source->Connect());
      Admin->Connection().ExecSQL("DROP TABLE IF EXISTS z");
      Project.ImportTableList().Clear();
      Project.DatabaseScript().Clear();
      TImportTable* t = Project.ImportTableList().Add();
      t->SourceTable = c.table;
      t->DestTable = "z";
      for (const char* name : {"id", "name"}) {
        TImportField* field = t->Fields.Add();
        field->SourceField = field->DestField = name;
      }
      Errors.clear();
      Project.ScriptMode = script;
      if (!script) {
        Admin->Connection().ExecSQL(destTable);
        auto dest = NewDb(Schema);
        ASSERT_TRUE(dest->Connect());
        std::string before;
        {
          TMyQuery q(dest->Connection(), "SELECT @@SESSION.sql_mode");
          q.Open();
          before = q.Fields(0).AsString();
        }
        EXPECT_EQ(Run(*dest), TImportState::isCompleted) << ResultText << Log << JoinStrings(Errors, "\n");
        TMyQuery q(dest->Connection(), "SELECT @@SESSION.sql_mode");
        q.Open();
        EXPECT_EQ(q.Fields(0).AsString(), before) << "the session's mode is given back";
      } else {
        Project.DestSQLScript().FileName = testenv::MakeTempDir("myimportzero") + "/zero.sql";
        Project.DatabaseScript().Add(destTable + ";");
        // What the client's session holds after the script: its own mode again.
        opt.Input = RunIntoScript() + "\nSELECT @@SESSION.sql_mode;\n";
        const TProcessResult r = RunProcess(client, clientArgs, opt);
        ASSERT_EQ(r.ExitCode, 0) << r.Errors;
        EXPECT_EQ(r.Output, plain.Output);
      }
      EXPECT_EQ(Rows("SELECT id, name FROM z ORDER BY id"), expected);
    }
  }
  Project.ScriptMode = false;
  Admin->Connection().ExecSQL("DROP DATABASE IF EXISTS " + mariaSource);
}

// The user's scripts on the destination run as the session would run them, not under the
// copy's NO_AUTO_VALUE_ON_ZERO and STRICT_ALL_TABLES: a 0 they insert into an AUTO_INCREMENT
// column takes the next number, and they see the session's own sql_mode; the copy between
// them keeps its own (a 0 key of the source arrives as 0), live and through a script file.
TEST_F(MyImportTest, UserScriptsRunInTheSessionsOwnSqlMode) {
  TV_REQUIRE_SERVICE("mariadb");
  const std::string client = FindProgram("mariadb");
  ASSERT_FALSE(client.empty());
  Source = std::make_unique<TODBCDatabase>();
  std::string sqliteFile;
  importtest::SqliteSource("myimportmodes",
                           {"CREATE TABLE z (id INTEGER PRIMARY KEY, what VARCHAR(20))",
                            "INSERT INTO z VALUES (0, 'copied zero'), (5, 'copied five')"},
                           &sqliteFile);
  Source->DriverConnectString = odbctest::SqliteConnStr(sqliteFile);
  Source->SetName("source");
  ASSERT_TRUE(Source->Connect());
  Project.ImportTableList().Clear();
  TImportTable* t = Project.ImportTableList().Add();
  t->SourceTable = "z";
  t->DestTable = "z";
  t->DataImportMode = TDataImportMode::dimInsertAll;
  for (const char* name : {"id", "what"}) {
    TImportField* field = t->Fields.Add();
    field->SourceField = field->DestField = name;
  }
  auto& scripts = Project.UserScripts().DestDB;
  scripts.BeforeImport.SetText(
      "INSERT INTO modes VALUES ('before', @@SESSION.sql_mode);\r\nINSERT INTO z VALUES (0, 'before');");
  // A statement with semicolons of its own goes into the script file whole.
  scripts.AfterImport.SetText(
      "INSERT INTO z VALUES (0, 'after');\r\nDELIMITER //\r\nCREATE PROCEDURE note_mode() BEGIN INSERT INTO modes "
      "VALUES ('after', @@SESSION.sql_mode); SELECT 1; END//\r\nDELIMITER ;\r\nCALL note_mode();\r\nDROP "
      "PROCEDURE note_mode;");
  TProcessOptions opt;
  opt.ExtraEnv = {"MYSQL_PWD=" + Settings.Password};
  const std::vector<std::string> clientArgs = {
      "-N", "-B", "-h", Settings.Host, "-P", std::to_string(Settings.Port), "-u", Settings.User, Schema};
  for (const bool script : {false, true}) {
    SCOPED_TRACE(script ? "script file" : "live");
    Admin->Connection().ExecSQL("DROP TABLE IF EXISTS z, modes");
    Admin->Connection().ExecSQL("CREATE TABLE z (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, what VARCHAR(20))");
    Admin->Connection().ExecSQL("CREATE TABLE modes (at VARCHAR(10), mode TEXT)");
    std::string own;
    Project.ScriptMode = script;
    if (!script) {
      auto dest = NewDb(Schema);
      ASSERT_TRUE(dest->Connect());
      {
        TMyQuery q(dest->Connection(), "SELECT @@SESSION.sql_mode");
        q.Open();
        own = q.Fields(0).AsString();
      }
      EXPECT_EQ(Run(*dest, true), TImportState::isCompleted) << ResultText << Log;
    } else {
      opt.Input = "SELECT @@SESSION.sql_mode;\n";
      const TProcessResult plain = RunProcess(client, clientArgs, opt);
      ASSERT_EQ(plain.ExitCode, 0) << plain.Errors;
      own = Trim(plain.Output);
      Project.DestSQLScript().FileName = testenv::MakeTempDir("myimportmodes") + "/modes.sql";
      TMyDatabase model;
      model.SetName(Schema);
      model.AssumeServerVersion("10.11.6-MariaDB");
      ASSERT_EQ(Run(model, true), TImportState::isCompleted) << ResultText << Log;
      std::ifstream in(Project.DestSQLScript().FileName, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      opt.Input = text.str();
      const TProcessResult r = RunProcess(client, clientArgs, opt);
      ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    }
    ASSERT_EQ(own.find("NO_AUTO_VALUE_ON_ZERO"), std::string::npos) << "the server's default mode changed: " << own;
    EXPECT_EQ(Rows("SELECT at, mode FROM modes ORDER BY at DESC"),
              (std::vector<std::string>{"before|" + own, "after|" + own}));
    EXPECT_EQ(Rows("SELECT id, what FROM z ORDER BY id"),
              (std::vector<std::string>{"0|copied zero", "1|before", "5|copied five", "6|after"}));
  }
  Project.ScriptMode = false;
}

TEST_F(MyImportTest, ScriptFileRunThroughTheClientGivesTheSameDatabase) {
  TV_REQUIRE_SERVICE("mariadb");
  const std::string client = FindProgram("mariadb");
  ASSERT_FALSE(client.empty());
  Admin->Connection().ExecSQL("DROP TABLE dst");
  Project.ScriptMode = true;
  Project.DestSQLScript().FileName = testenv::MakeTempDir("myimportscript") + "/out.sql";
  Project.GetMyDataOptions().DisableForeignKeyChecks = true;
  Project.GetMyDestSQLScript().FileCharset = "utf8mb4 (UTF-8 Unicode)";
  Project.DatabaseScript().Add(std::string(kDestTable) + ";");
  const std::string script = RunIntoScript();
  EXPECT_NE(script.find("SET FOREIGN_KEY_CHECKS=0;"), std::string::npos);
  EXPECT_NE(script.rfind("SET FOREIGN_KEY_CHECKS=1;"), std::string::npos) << "switched back on at the end";

  TProcessOptions opt;
  opt.Input = script;
  opt.ExtraEnv = {"MYSQL_PWD=" + Settings.Password};
  const TProcessResult r =
      RunProcess(client, {"-h", Settings.Host, "-P", std::to_string(Settings.Port), "-u", Settings.User, Schema}, opt);
  ASSERT_EQ(r.ExitCode, 0) << r.Errors;
  EXPECT_EQ(Rows("SELECT id, name, amount, note FROM dst ORDER BY id"), ExpectedSourceRows(1, 10));
}

TEST_F(MyImportTest, UpdateModeAsAScriptFileGivesTheSameRows) {
  TV_REQUIRE_SERVICE("mariadb");
  const std::string client = FindProgram("mariadb");
  ASSERT_FALSE(client.empty());
  Admin->Connection().ExecSQL("INSERT INTO dst VALUES (1,'old',0,NULL),(100,'keep',1,NULL)");
  Table().DataImportMode = TDataImportMode::dimInsertUpdate;
  Project.ScriptMode = true;
  Project.DestSQLScript().FileName = testenv::MakeTempDir("myimportscript") + "/update.sql";
  TMyDatabase model;
  model.SetName(Schema);
  model.AssumeServerVersion("10.11.6-MariaDB");
  // The target model holds the table, as the converted schema does.
  TMyTable* t = model.MyTables().Add();
  t->SetName("dst");
  for (const char* name : {"id", "name", "amount", "note"}) t->MyFields().Add()->SetName(name);
  EXPECT_EQ(Run(model, true), TImportState::isCompleted) << ResultText << Log;
  std::ifstream in(Project.DestSQLScript().FileName, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_NE(ss.str().find("CREATE TEMPORARY TABLE"), std::string::npos);
  TProcessOptions opt;
  opt.Input = ss.str();
  opt.ExtraEnv = {"MYSQL_PWD=" + Settings.Password};
  const TProcessResult r =
      RunProcess(client, {"-h", Settings.Host, "-P", std::to_string(Settings.Port), "-u", Settings.User, Schema}, opt);
  ASSERT_EQ(r.ExitCode, 0) << r.Errors;
  std::vector<std::string> expected = ExpectedSourceRows(1, 10);
  expected.push_back("100|keep|1.00|NULL");
  EXPECT_EQ(Rows("SELECT id, name, amount, note FROM dst ORDER BY id"), expected);
}

// The destination connection is killed after the first block of three: the table and the
// run stop at that failure, and the counts are what the destination holds, also when the
// server rolled the run's transaction back.
TEST_F(MyImportTest, ServerGoneMidTableStopsTheRunAndCountsStayTrue) {
  TV_REQUIRE_SERVICE("mariadb");
  TImportTable* second = Project.ImportTableList().Add();
  second->Assign(Table());
  for (bool rollback : {false, true}) {
    SCOPED_TRACE(rollback ? "roll back on error" : "no transaction");
    Admin->Connection().ExecSQL("DELETE FROM dst");
    Project.DataOptions().RollbackOnError = rollback;
    auto dest = NewDb(Schema);
    ASSERT_TRUE(dest->Connect());
    std::string id;
    {
      TMyQuery q(dest->Connection(), "SELECT CONNECTION_ID()");
      q.Open();
      id = q.Fields(0).AsString();
    }
    auto engine = GetGlobalEngine()->CreateImportEngine();
    engine->DestDatabase = dest.get();
    engine->SourceDatabase = Source.get();
    engine->ProjectInfo = &Project;
    bool killed = false;
    engine->OnProgress = [&](TBaseImportEngine&, int code, int64_t value, const std::string&) {
      if (code == ImportProgress::RowsInserted && value >= 3 && !killed) {
        killed = true;
        Admin->Connection().ExecSQL("KILL " + id);
      }
    };
    Errors.clear();
    engine->OnError = [&](TBaseImportEngine&, const Exception& e, TImportErrorDecision& d) {
      Errors.push_back(e.what());
      d = TImportErrorDecision::iedIgnoreAll;
    };
    std::string log;
    engine->OnLog = [&](TBaseImportEngine&, const std::string& text, bool, bool, bool) { log += text + "\n"; };
    engine->Execute();
    ASSERT_TRUE(killed);
    EXPECT_EQ(engine->ResultState, TImportState::isAborted);
    EXPECT_NE(engine->ResultText.find("The connection to the destination was lost while copying src: the run is "
                                      "stopped."),
              std::string::npos)
        << engine->ResultText;
    EXPECT_EQ(rollback, engine->ResultText.find("no row of this run is in the destination") != std::string::npos)
        << engine->ResultText;
    EXPECT_TRUE(Errors.empty()) << "no decision is asked for what cannot go on: " << JoinStrings(Errors, "\n");
    size_t errorLines = 0;
    for (size_t at = log.find("Error: "); at != std::string::npos; at = log.find("Error: ", at + 1)) ++errorLines;
    EXPECT_EQ(errorLines, 1u) << log;
    EXPECT_EQ(log.find("Copying data from src to dst...", log.find("Copying data from src to dst...") + 1),
              std::string::npos)
        << "the second table is not tried: " << log;
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM dst"), std::vector<std::string>{std::to_string(engine->RecordsInserted)});
    EXPECT_EQ(engine->RecordsInserted, rollback ? 0 : 3);
    EXPECT_EQ(engine->RecordsInserted + engine->RecordsFailed, engine->RecordsProcessed);
    EXPECT_NE(log.find("Records inserted: " + std::to_string(engine->RecordsInserted)), std::string::npos) << log;
  }
}

// The SQL log cannot be written (a full disk): every block keeps its outcome, none is sent
// twice, and the run ends once with the log's error.
TEST_F(MyImportTest, AFailingSqlLogStopsTheRunWithoutChangingABlock) {
  TV_REQUIRE_SERVICE("mariadb");
  std::vector<std::string> setup = {
      "CREATE TABLE src (id INTEGER PRIMARY KEY, name VARCHAR(20), amount NUMERIC(12,2), "
      "note TEXT)",
      "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 20000) "
      "INSERT INTO src SELECT i, 'r' || i, i, printf('%.100c', 'n') FROM r"};
  Source = importtest::SqliteSource("myimportfull", setup);
  auto& d = Project.DataOptions();
  d.RecordsInBlock = 1000;
  d.UseSQLLogFile = true;
  d.SQLLogFailedOnly = false;  // every block is logged
  d.SQLLogFileName = "/dev/full";
  Admin->Connection().ExecSQL("ALTER TABLE dst MODIFY note VARCHAR(200)");
  auto dest = NewDb(Schema);
  ASSERT_TRUE(dest->Connect());
  EXPECT_EQ(Run(*dest), TImportState::isAborted) << Log;
  EXPECT_TRUE(Errors.empty()) << JoinStrings(Errors, "\n");
  EXPECT_NE(ResultText.find("The SQL log file /dev/full cannot be written: "), std::string::npos) << ResultText;
  EXPECT_NE(ResultText.find("No space left on device"), std::string::npos) << ResultText;
  EXPECT_EQ(Failed, 0);
  EXPECT_GT(Inserted, 0);
  EXPECT_LT(Inserted, 20000);
  EXPECT_EQ(Rows("SELECT COUNT(*), COUNT(DISTINCT id), MAX(id) FROM dst"),
            (std::vector<std::string>{std::to_string(Inserted) + "|" + std::to_string(Inserted) + "|" +
                                      std::to_string(Inserted)}));
  EXPECT_EQ(Log.find("cannot be written"), Log.rfind("cannot be written")) << "said once: " << Log;
}

// A SQLite table of values that do not fit their columns: each row arrives exactly or fails
// on its own, naming table, row and column; the counts are what the target holds.
TEST_F(MyImportTest, ValuesArriveExactlyOrTheirRowFails) {
  TV_REQUIRE_SERVICE("mariadb");
  Source = importtest::SqliteSource(
      "myimportvalues",
      {"CREATE TABLE v (id INTEGER, i INTEGER, d DATE, s TEXT, t VARCHAR(10))",
       "INSERT INTO v VALUES (1, 5000000000, '2021-01-05', 'ok', 'x')",
       "INSERT INTO v VALUES (2, 'abc', NULL, NULL, NULL)", "INSERT INTO v VALUES (3, 1.5, NULL, NULL, NULL)",
       "INSERT INTO v VALUES (4, NULL, '2021-02-30', NULL, NULL)",
       "INSERT INTO v VALUES (5, NULL, 'not a date', NULL, NULL)",
       "INSERT INTO v VALUES (6, NULL, '2021-13-01', NULL, NULL)",
       "INSERT INTO v VALUES (7, -1, NULL, 'a' || char(0) || 'b', NULL)",
       "INSERT INTO v VALUES (8, NULL, NULL, NULL, CAST(X'61FF62' AS TEXT))",
       "INSERT INTO v VALUES (9, NULL, NULL, CAST(X'41C3' AS TEXT), NULL)",
       "INSERT INTO v VALUES (10, 9223372036854775807, '1999-12-31 23:59:58', 'Größe €', 'ü')"});
  Admin->Connection().ExecSQL(
      "CREATE TABLE v (id INT PRIMARY KEY, i BIGINT, d DATETIME, s TEXT CHARACTER SET utf8mb4, t VARCHAR(10) CHARACTER "
      "SET utf8mb4)");
  Project.ImportTableList().Clear();
  TImportTable* t = Project.ImportTableList().Add();
  t->SourceTable = t->DestTable = "v";
  for (const char* f : {"id", "i", "d", "s", "t"}) {
    TImportField* field = t->Fields.Add();
    field->SourceField = field->DestField = f;
  }
  Project.DataOptions().RecordsInBlock = 4;
  auto dest = NewDb(Schema);
  ASSERT_TRUE(dest->Connect());
  EXPECT_EQ(Run(*dest), TImportState::isCompletedWithErrors) << ResultText << Log;
  EXPECT_EQ(Rows("SELECT id, i, d, HEX(s), t FROM v ORDER BY id"),
            (std::vector<std::string>{"1|5000000000|2021-01-05 00:00:00|6F6B|x", "7|-1|NULL|610062|NULL",
                                      "10|9223372036854775807|1999-12-31 23:59:58|4772C3B6C39F6520E282AC|ü"}));
  EXPECT_EQ(Inserted, 3);
  EXPECT_EQ(Failed, 7);
  const std::vector<std::string> expected = {
      "Table v, row 2, column i: 'abc' is not an integer",
      "Table v, row 3, column i: '1.5' is not an integer",
      "Table v, row 4, column d: '2021-02-30' is not a valid date",
      "Table v, row 5, column d: 'not a date' is not a valid date",
      "Table v, row 6, column d: '2021-13-01' is not a valid date",
      "Table v, row 8, column t: the text is not valid UTF-8 (byte FF at position 2)",
      "Table v, row 9, column s: the text is not valid UTF-8 (byte C3 at position 2)",
  };
  ASSERT_EQ(Errors.size(), expected.size()) << JoinStrings(Errors, "\n");
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(StartsStr(expected[i], Errors[i])) << Errors[i];
}

// Fractions of a second reach DATETIME(6), TIME(6) and DATETIME(3) columns with every
// digit from each ODBC source kind: SQLite's text, PostgreSQL (whose driver drops a TIME's
// fraction), MariaDB (whose driver drops a TIMESTAMP(3)'s).
TEST_F(MyImportTest, FractionsOfASecondArriveWholeFromEverySource) {
  TV_REQUIRE_SERVICE("mariadb");
  TV_REQUIRE_SERVICE("postgres");
  const std::string rows =
      " VALUES (1, '2021-01-02 05:06:07.123456', '05:06:07.123456', '2021-01-02 05:06:07.123'), "
      "(2, '1001-02-03 04:05:06.000001', '23:59:59.999999', '1999-12-31 23:59:59.999'), (3, '2000-01-01 00:00:00', "
      "'00:00:00', '2000-01-01 00:00:00.5')";
  const std::vector<std::string> expected = {"1|2021-01-02 05:06:07.123456|05:06:07.123456|2021-01-02 05:06:07.123",
                                             "2|1001-02-03 04:05:06.000001|23:59:59.999999|1999-12-31 23:59:59.999",
                                             "3|2000-01-01 00:00:00.000000|00:00:00.000000|2000-01-01 00:00:00.500"};
  const std::string mariaSource = Schema + "_src";
  Admin->Connection().ExecSQL("DROP DATABASE IF EXISTS " + mariaSource);
  Admin->Connection().ExecSQL("CREATE DATABASE " + mariaSource);
  Admin->Connection().ExecSQL("CREATE TABLE " + mariaSource +
                              ".f (id INT, ts DATETIME(6), t TIME(6), ts3 TIMESTAMP(3) NULL)");
  Admin->Connection().ExecSQL("INSERT INTO " + mariaSource + ".f" + rows);
  {
    odbctest::Conn pg(*odbctest::PostgresConnStr());
    pg.Exec("DROP TABLE IF EXISTS imp_fractions");
    pg.Exec("CREATE TABLE imp_fractions (id INT, ts TIMESTAMP(6), t TIME(6), ts3 TIMESTAMP(3))");
    pg.Exec("INSERT INTO imp_fractions" + rows);
  }
  struct SourceCase {
    const char* kind;
    std::string connStr, table;
  };
  std::string sqliteFile;
  importtest::SqliteSource("myimportfractions",
                           {"CREATE TABLE f (id INTEGER, ts TIMESTAMP, t TIME, ts3 TIMESTAMP)", "INSERT INTO f" + rows},
                           &sqliteFile);
  const SourceCase sources[] = {
      {"SQLite", odbctest::SqliteConnStr(sqliteFile), "f"},
      {"PostgreSQL", *odbctest::PostgresConnStr(), "imp_fractions"},
      {"MariaDB", *odbctest::MariaDbConnStr(mariaSource), "f"},
  };
  for (const SourceCase& c : sources) {
    SCOPED_TRACE(c.kind);
    Source = std::make_unique<TODBCDatabase>();
    Source->DriverConnectString = c.connStr;
    Source->SetName("source");
    ASSERT_TRUE(Source->Connect());
    Admin->Connection().ExecSQL("DROP TABLE IF EXISTS f");
    Admin->Connection().ExecSQL("CREATE TABLE f (id INT PRIMARY KEY, ts DATETIME(6), t TIME(6), ts3 DATETIME(3))");
    Project.ImportTableList().Clear();
    TImportTable* t = Project.ImportTableList().Add();
    t->SourceTable = c.table;
    t->DestTable = "f";
    for (const char* name : {"id", "ts", "t", "ts3"}) {
      TImportField* field = t->Fields.Add();
      field->SourceField = field->DestField = name;
    }
    auto dest = NewDb(Schema);
    ASSERT_TRUE(dest->Connect());
    Errors.clear();
    EXPECT_EQ(Run(*dest), TImportState::isCompleted) << ResultText << Log << JoinStrings(Errors, "\n");
    EXPECT_EQ(Rows("SELECT id, CAST(ts AS CHAR), CAST(t AS CHAR), CAST(ts3 AS CHAR) FROM f ORDER BY id"), expected);
  }
  Admin->Connection().ExecSQL("DROP DATABASE IF EXISTS " + mariaSource);
}

// A fraction of a second with more digits than its column keeps fails its row, named, in the
// insert and update modes, mapped in another order than the table's; one that fits arrives,
// trailing zeros being no digits lost.
TEST_F(MyImportTest, FractionsBeyondTheirColumnFailTheirRow) {
  TV_REQUIRE_SERVICE("mariadb");
  Source = importtest::SqliteSource(
      "myimportcut", {"CREATE TABLE f (id INTEGER, fine TEXT, ts DATETIME, t TIME)",
                      "INSERT INTO f VALUES (1, '2020-01-01 10:00:00.123456', '2020-01-01 10:00:00.123', '10:00:00')",
                      "INSERT INTO f VALUES (2, '2020-01-01 10:00:00', '2020-01-01 10:00:00.123456', '10:00:00')",
                      "INSERT INTO f VALUES (3, '2020-01-01 10:00:00', '2020-01-01 10:00:00.1230', '10:00:00.5')",
                      "INSERT INTO f VALUES (4, '2020-01-01 10:00:00', '2020-01-01 10:00:00', '10:00:00.000')"});
  for (const TDataImportMode mode : {TDataImportMode::dimInsertAll, TDataImportMode::dimInsertUpdate}) {
    SCOPED_TRACE(DataImportModeName(mode));
    Admin->Connection().ExecSQL("DROP TABLE IF EXISTS f");
    Admin->Connection().ExecSQL(
        "CREATE TABLE f (t TIME, id INT PRIMARY KEY, ts DATETIME(3), fine DATETIME(6), d DATE)");
    Project.ImportTableList().Clear();
    TImportTable* t = Project.ImportTableList().Add();
    t->SourceTable = t->DestTable = "f";
    t->DataImportMode = mode;
    for (const char* name : {"id", "fine", "ts", "t"}) {
      TImportField* field = t->Fields.Add();
      field->SourceField = field->DestField = name;
      field->KeyField = std::string(name) == "id";
    }
    auto dest = NewDb(Schema);
    ASSERT_TRUE(dest->Connect());
    Errors.clear();
    EXPECT_EQ(Run(*dest, true), TImportState::isCompletedWithErrors) << ResultText << Log;
    const std::vector<std::string> expected = {
        "Table f, row 2, column ts: '2020-01-01 10:00:00.123456' has 6 digits of a second's fraction; its column "
        "keeps 3",
        "Table f, row 3, column t: '10:00:00.5' has 1 digit of a second's fraction; its column keeps 0"};
    ASSERT_EQ(Errors.size(), expected.size()) << JoinStrings(Errors, "\n");
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(StartsStr(expected[i], Errors[i])) << Errors[i];
    EXPECT_EQ(Rows("SELECT id, CAST(fine AS CHAR), CAST(ts AS CHAR), CAST(t AS CHAR) FROM f ORDER BY id"),
              (std::vector<std::string>{"1|2020-01-01 10:00:00.123456|2020-01-01 10:00:00.123|10:00:00",
                                        "4|2020-01-01 10:00:00.000000|2020-01-01 10:00:00.000|10:00:00"}));
  }
}

// The destination's columns of a run's tables are read together, after the user script that
// runs before the copy: each table keeps the fraction digits of its own columns, as that
// script left them.
TEST_F(MyImportTest, EachTableOfARunKeepsItsOwnColumns) {
  TV_REQUIRE_SERVICE("mariadb");
  Source = importtest::SqliteSource("myimporttables", {"CREATE TABLE f (id INTEGER, ts DATETIME)",
                                                       "INSERT INTO f VALUES (1, '2020-01-01 10:00:00.123')"});
  for (const char* ddl :
       {"CREATE TABLE k3 (id INT PRIMARY KEY, ts DATETIME(3))", "CREATE TABLE k0 (id INT PRIMARY KEY, ts DATETIME)",
        "CREATE TABLE k6 (id INT PRIMARY KEY, ts DATETIME)"})
    Admin->Connection().ExecSQL(ddl);
  Project.ImportTableList().Clear();
  for (const char* dest : {"k3", "k0", "k6"}) {
    TImportTable* t = Project.ImportTableList().Add();
    t->SourceTable = "f";
    t->DestTable = dest;
    t->DataImportMode = TDataImportMode::dimInsertAll;
    for (const char* name : {"id", "ts"}) {
      TImportField* field = t->Fields.Add();
      field->SourceField = field->DestField = name;
    }
  }
  Project.UserScripts().DestDB.BeforeImport.SetText("ALTER TABLE k6 MODIFY ts DATETIME(6);");
  auto dest = NewDb(Schema);
  ASSERT_TRUE(dest->Connect());
  EXPECT_EQ(Run(*dest, true), TImportState::isCompletedWithErrors) << ResultText << Log;
  ASSERT_EQ(Errors.size(), 1u) << JoinStrings(Errors, "\n");
  EXPECT_TRUE(
      StartsStr("Table f, row 1, column ts: '2020-01-01 10:00:00.123' has 3 digits of a second's fraction; "
                "its column keeps 0",
                Errors[0]))
      << Errors[0];
  EXPECT_EQ(Rows("SELECT CAST(ts AS CHAR) FROM k3"), std::vector<std::string>{"2020-01-01 10:00:00.123"});
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM k0"), std::vector<std::string>{"0"});
  EXPECT_EQ(Rows("SELECT CAST(ts AS CHAR) FROM k6"), std::vector<std::string>{"2020-01-01 10:00:00.123000"});
}

// A date or time given as text that goes into a column which is no date or time (text the
// user chose to keep as it stands) arrives whole, whatever its fraction's digits: only a date
// or time column cuts a fraction.
TEST_F(MyImportTest, DateTextIntoATextColumnArrivesWhole) {
  TV_REQUIRE_SERVICE("mariadb");
  Source = importtest::SqliteSource("myimporttextdate",
                                    {"CREATE TABLE g (id INTEGER, ts DATETIME, t TIME)",
                                     "INSERT INTO g VALUES (1, '2020-01-01 10:00:00.1234567', '10:00:00.123456789')",
                                     "INSERT INTO g VALUES (2, '2020-01-01 10:00:00.5', '23:59:59.1234567')"});
  Admin->Connection().ExecSQL("DROP TABLE IF EXISTS g");
  Admin->Connection().ExecSQL("CREATE TABLE g (id INT PRIMARY KEY, ts VARCHAR(40), t TEXT)");
  Project.ImportTableList().Clear();
  TImportTable* t = Project.ImportTableList().Add();
  t->SourceTable = t->DestTable = "g";
  t->DataImportMode = TDataImportMode::dimInsertAll;
  for (const char* name : {"id", "ts", "t"}) {
    TImportField* field = t->Fields.Add();
    field->SourceField = field->DestField = name;
  }
  auto dest = NewDb(Schema);
  ASSERT_TRUE(dest->Connect());
  Errors.clear();
  EXPECT_EQ(Run(*dest, true), TImportState::isCompleted) << ResultText << JoinStrings(Errors, "\n");
  EXPECT_EQ(Rows("SELECT id, ts, t FROM g ORDER BY id"),
            (std::vector<std::string>{"1|2020-01-01 10:00:00.1234567|10:00:00.123456789",
                                      "2|2020-01-01 10:00:00.5|23:59:59.1234567"}));
}

// A double of an SQLite REAL column arrives as the same double, not as the 15 digits its
// driver prints; a value that is no number still fails its row.
TEST_F(MyImportTest, SqliteDoublesArriveExactly) {
  TV_REQUIRE_SERVICE("mariadb");
  struct Value {
    int id;
    const char* sql;
    double value;
  };
  const Value values[] = {
      {1, "0.1e0 + 0.2e0", 0.1 + 0.2},
      {2, "1.0e0 / 3", 1.0 / 3},
      {3, "4.9406564584124654e-324", 4.9406564584124654e-324},
      {4, "1.7976931348623157e308", 1.7976931348623157e308},
      {5, "-123456789.12345679", -123456789.12345679},
      {6, "2.5", 2.5},
      {7, "1e22", 1e22},
  };
  std::vector<std::string> setup = {"CREATE TABLE r (id INTEGER, d REAL, e DOUBLE PRECISION)"};
  for (const Value& v : values)
    setup.push_back("INSERT INTO r VALUES (" + std::to_string(v.id) + ", " + v.sql + ", -(" + v.sql + "))");
  setup.push_back("INSERT INTO r VALUES (8, 'abc', 0)");
  setup.push_back("INSERT INTO r VALUES (9, NULL, 7)");
  Source = importtest::SqliteSource("myimportdoubles", setup);
  Admin->Connection().ExecSQL("CREATE TABLE r (id INT PRIMARY KEY, d DOUBLE, e DOUBLE)");
  Project.ImportTableList().Clear();
  TImportTable* t = Project.ImportTableList().Add();
  t->SourceTable = t->DestTable = "r";
  for (const char* name : {"id", "d", "e"}) {
    TImportField* field = t->Fields.Add();
    field->SourceField = field->DestField = name;
  }
  auto dest = NewDb(Schema);
  ASSERT_TRUE(dest->Connect());
  EXPECT_EQ(Run(*dest), TImportState::isCompletedWithErrors) << ResultText << Log;
  ASSERT_EQ(Errors.size(), 1u) << JoinStrings(Errors, "\n");
  EXPECT_TRUE(StartsStr("Table r, row 8, column d: 'abc' is not a number", Errors[0])) << Errors[0];
  // Each value compared with the double itself, written with 17 significant digits.
  for (const Value& v : values) {
    SCOPED_TRACE(v.sql);
    char exact[64];
    std::snprintf(exact, sizeof exact, "%.16e", v.value);
    EXPECT_EQ(
        Rows("SELECT COUNT(*) FROM r WHERE id = " + std::to_string(v.id) + " AND d = " + exact + " AND e = -" + exact),
        std::vector<std::string>{"1"});
  }
  EXPECT_EQ(Rows("SELECT id, d, e FROM r WHERE id = 9"), std::vector<std::string>{"9|NULL|7"});
}

// The doubles a copy must keep: the limits, subnormals, zero of both signs, whole numbers
// around 2^53 and from 1e15 to 1e23 (with their neighbours), short decimals, and doubles of
// random bit patterns (a fixed seed), which are mostly of magnitudes far beyond what a DECIMAL
// holds.
std::vector<double> TrickyDoubles() {
  using L = std::numeric_limits<double>;
  std::vector<double> v = {0.0,
                           -0.0,
                           L::max(),
                           -L::max(),
                           L::min(),
                           -L::min(),
                           L::denorm_min(),
                           -L::denorm_min(),
                           std::nextafter(L::min(), 0.0),
                           0x1p-1050,
                           0.1,
                           0.2,
                           0.1 + 0.2,
                           1.0 / 3,
                           2.5,
                           -1234.5678,
                           0.001,
                           1e-5,
                           123456.789,
                           99.99,
                           1e65,
                           -9.99e64,
                           1e100,
                           1e300,
                           -1.5e300,
                           1e-300,
                           4.35e-310,
                           1.0};
  for (int64_t k = -4; k <= 8; ++k) {
    const double p = double((int64_t(1) << 53) + k);
    v.push_back(p), v.push_back(-p);
  }
  for (double d = 1e15; d <= 1e23; d *= 10)
    for (double x : {d, std::nextafter(d, 0.0), std::nextafter(d, HUGE_VAL)}) v.push_back(x);
  // Values of few decimals below 1, written the short way, and their neighbours, which are not.
  for (int64_t n = 1; n < 10000; n += 97)
    for (double x : {double(n) / 1e4, std::nextafter(double(n) / 1e4, 1.0)}) v.push_back(x), v.push_back(-x);
  std::mt19937_64 bits(20261228);
  while (v.size() < 3000) {
    const uint64_t b = bits();
    double d;
    std::memcpy(&d, &b, sizeof d);
    if (std::isfinite(d)) v.push_back(d);
  }
  return v;
}

// Every double of SQLite REAL, DOUBLE and NUMERIC columns arrives bit for bit, whatever its
// magnitude, compared on the server with the same double loaded from its shortest text:
// rows read packed, column by column (a table with a binary column), and packed up to a row
// that cannot be (a text with a NUL) and column by column after it; the forward-only cursor
// on and off. An infinite value fails its row with a message.
TEST_F(MyImportTest, EveryDoubleArrivesBitForBit) {
  TV_REQUIRE_SERVICE("mariadb");
  const std::vector<double> values = TrickyDoubles();
  std::string file;
  Source = importtest::SqliteSource("myimportbits",
                                    {"CREATE TABLE packed (id INTEGER PRIMARY KEY, d REAL, e DOUBLE, n NUMERIC)",
                                     "CREATE TABLE plain (id INTEGER PRIMARY KEY, d REAL, e DOUBLE, n NUMERIC, b BLOB)",
                                     "CREATE TABLE rest (id INTEGER PRIMARY KEY, d REAL, e DOUBLE, n NUMERIC, t TEXT)"},
                                    &file);
  // The shortest text of each double with an exponent: a DOUBLE literal for the server.
  auto shortest = [](double d) {
    char buf[40];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific).ptr);
  };
  std::string reference = "INSERT INTO ref VALUES ";
  {
    sqlite3* lite = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &lite), SQLITE_OK);
    sqlite3_exec(lite, "BEGIN", nullptr, nullptr, nullptr);
    for (const char* table : {"packed", "plain", "rest"}) {
      sqlite3_stmt* st = nullptr;
      const std::string sql = std::string("INSERT INTO ") + table + " (id, d, e, n" +
                              (std::string(table) == "plain"  ? ", b"
                               : std::string(table) == "rest" ? ", t"
                                                              : "") +
                              ") VALUES (?, ?, ?, ?" + (std::string(table) == "packed" ? ")" : ", ?)");
      ASSERT_EQ(sqlite3_prepare_v2(lite, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
      for (size_t i = 0; i < values.size() + 2; ++i) {
        // The two rows after the values hold an infinite double.
        const double d = i < values.size() ? values[i] : i == values.size() ? HUGE_VAL : -HUGE_VAL;
        sqlite3_bind_int64(st, 1, int64_t(i) + 1);
        for (int c = 2; c <= 4; ++c) sqlite3_bind_double(st, c, i < values.size() || c == 2 ? d : 0.0);
        if (std::string(table) == "plain") sqlite3_bind_blob(st, 5, "\x01", 1, SQLITE_STATIC);
        if (std::string(table) == "rest")
          sqlite3_bind_text(st, 5, i == 1000 ? "a\0b" : "ab", i == 1000 ? 3 : 2, SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_reset(st);
      }
      sqlite3_finalize(st);
    }
    sqlite3_exec(lite, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(lite);
  }
  for (size_t i = 0; i < values.size(); ++i)
    reference += (i ? ",(" : "(") + std::to_string(i + 1) + "," + shortest(values[i]) + ")";
  Admin->Connection().ExecSQL("CREATE TABLE ref (id INT PRIMARY KEY, v DOUBLE)");
  Admin->Connection().ExecSQL(reference);
  for (const bool forward : {true, false}) {
    SCOPED_TRACE(forward ? "forward-only cursor" : "scrollable cursor");
    Project.ImportTableList().Clear();
    for (const char* name : {"packed", "plain", "rest"}) {
      Admin->Connection().ExecSQL(std::string("DROP TABLE IF EXISTS ") + name);
      // The binary column and the text with a NUL are copied too, so that they decide the reading.
      const std::string extra = std::string(name) == "plain" ? "b" : std::string(name) == "rest" ? "t" : "";
      Admin->Connection().ExecSQL(std::string("CREATE TABLE ") + name +
                                  " (id INT PRIMARY KEY, d DOUBLE, e DOUBLE, n DOUBLE" +
                                  (extra == "b"   ? ", b BLOB)"
                                   : extra == "t" ? ", t TEXT)"
                                                  : ")"));
      TImportTable* t = Project.ImportTableList().Add();
      t->SourceTable = t->DestTable = name;
      std::vector<std::string> fields = {"id", "d", "e", "n"};
      if (!extra.empty()) fields.push_back(extra);
      for (const std::string& f : fields) {
        TImportField* field = t->Fields.Add();
        field->SourceField = field->DestField = f;
      }
    }
    Project.DataOptions().SourceDBForwardCursor = forward;
    Project.DataOptions().RecordsInBlock = 500;
    auto dest = NewDb(Schema);
    ASSERT_TRUE(dest->Connect());
    Errors.clear();
    EXPECT_EQ(Run(*dest), TImportState::isCompletedWithErrors) << ResultText << Log;
    const size_t n = values.size();
    std::vector<std::string> expected;
    for (const char* name : {"packed", "plain", "rest"})
      for (size_t row : {n + 1, n + 2})
        expected.push_back("Table " + std::string(name) + ", row " + std::to_string(row) + ", column d: the value " +
                           (row == n + 1 ? "INF" : "-INF") + " cannot be written to MySQL");
    ASSERT_EQ(Errors.size(), expected.size()) << JoinStrings(Errors, "\n");
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(StartsStr(expected[i], Errors[i])) << Errors[i];
    for (const char* name : {"packed", "plain", "rest"}) {
      SCOPED_TRACE(name);
      const std::string t = name;
      EXPECT_EQ(Rows("SELECT COUNT(*) FROM " + t), std::vector<std::string>{std::to_string(n)});
      // Equal doubles (and equal as the server prints them, which shows a zero's sign).
      EXPECT_EQ(
          Rows("SELECT " + t + ".id, " + t + ".d, " + t + ".e, " + t + ".n, ref.v FROM ref LEFT JOIN " + t +
               " USING (id) WHERE NOT (" + t + ".d = ref.v AND " + t + ".e = ref.v AND " + t + ".n = ref.v AND CAST(" +
               t + ".d AS CHAR) = CAST(ref.v AS CHAR)) OR " + t + ".id IS NULL LIMIT 10"),
          std::vector<std::string>{});
    }
  }
}

// max_allowed_packet of the test server is 64 MB: a row whose statement would be larger is
// refused before it is sent and the connection stays; blocks are cut by their size, so a
// table of large rows arrives whole.
TEST_F(MyImportTest, StatementsStayWithinMaxAllowedPacket) {
  TV_REQUIRE_SERVICE("mariadb");
  std::string file;
  Source = importtest::SqliteSource("myimportpacket",
                                    {"CREATE TABLE big (id INTEGER, b BLOB)", "INSERT INTO big VALUES (1, X'0102')",
                                     "INSERT INTO big VALUES (2, randomblob(34000000))",
                                     "INSERT INTO big VALUES (3, X'03')", "CREATE TABLE many (id INTEGER, b BLOB)",
                                     "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 75) "
                                     "INSERT INTO many SELECT i, randomblob(512000) FROM r"},
                                    &file);
  Admin->Connection().ExecSQL("CREATE TABLE big (id INT PRIMARY KEY, b LONGBLOB)");
  Admin->Connection().ExecSQL("CREATE TABLE many (id INT PRIMARY KEY, b LONGBLOB)");
  Project.ImportTableList().Clear();
  for (const char* name : {"big", "many"}) {
    TImportTable* t = Project.ImportTableList().Add();
    t->SourceTable = t->DestTable = name;
    for (const char* f : {"id", "b"}) {
      TImportField* field = t->Fields.Add();
      field->SourceField = field->DestField = f;
    }
  }
  Project.DataOptions().RecordsInBlock = 1000;
  auto dest = NewDb(Schema);
  ASSERT_TRUE(dest->Connect());
  EXPECT_EQ(Run(*dest), TImportState::isCompletedWithErrors) << ResultText << Log;
  ASSERT_EQ(Errors.size(), 1u) << JoinStrings(Errors, "\n");
  EXPECT_TRUE(StartsStr("Table big, row 2, column b: the row needs ", Errors[0])) << Errors[0];
  EXPECT_NE(Errors[0].find("the server's max_allowed_packet of 67108864 bytes"), std::string::npos) << Errors[0];
  EXPECT_EQ(Rows("SELECT id, HEX(b) FROM big ORDER BY id"), (std::vector<std::string>{"1|0102", "3|03"}));
  EXPECT_EQ(Rows("SELECT COUNT(*), SUM(LENGTH(b)) FROM many"), (std::vector<std::string>{"75|38400000"}));
  EXPECT_NE(Log.find("Records inserted: 75"), std::string::npos) << Log;
}

// Generated integers (random bit patterns and the limits) and texts (random code points of
// one to four bytes, control characters, quotes, backslashes; empty texts) arrive byte for
// byte, through the real driver and server, in a VARCHAR and a TEXT column of the source.
TEST_F(MyImportTest, GeneratedIntegersAndTextsArriveByteForByte) {
  TV_REQUIRE_SERVICE("mariadb");
  std::mt19937_64 random(62);
  auto utf8 = [](char32_t c) {
    std::string out;
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    }
    return out;
  };
  auto text = [&] {
    std::string out;
    const size_t n = random() % 40;
    for (size_t k = 0; k < n; ++k) {
      char32_t c = 0;
      switch (random() % 6) {
        case 0:
          c = char32_t(1 + random() % 31);  // the control characters (NUL ends a driver's text)
          break;
        case 1:
          c = U"'\\\"`;#-/*%_\x7F "[random() % 13];
          break;
        case 2:
          c = char32_t(0x80 + random() % (0x800 - 0x80));
          break;
        case 3:
          do c = char32_t(0x800 + random() % (0x10000 - 0x800));
          while (c >= 0xD800 && c <= 0xDFFF);
          break;
        case 4:
          c = char32_t(0x10000 + random() % (0x110000 - 0x10000));
          break;
        default:
          c = char32_t(0x20 + random() % 0x5F);
          break;
      }
      out += utf8(c);
    }
    return out;
  };
  auto hex = [](const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char b : bytes) out += digits[b >> 4], out += digits[b & 15];
    return out;
  };
  std::string file;
  Source = importtest::SqliteSource(
      "myimportgenerated", {"CREATE TABLE g (id INTEGER PRIMARY KEY, i INTEGER, v VARCHAR(200), t TEXT)"}, &file);
  std::vector<std::string> expected;
  {
    sqlite3* lite = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &lite), SQLITE_OK);
    sqlite3_exec(lite, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(lite, "INSERT INTO g VALUES (?, ?, ?, ?)", -1, &st, nullptr), SQLITE_OK);
    const int64_t limits[] = {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), 0, -1, 1};
    for (int id = 1; id <= 3000; ++id) {
      const int64_t i = id <= 5 ? limits[id - 1] : int64_t(random() >> (random() % 64));
      const int64_t sign = id > 5 && random() % 2 ? -1 : 1;
      const int64_t value = i == std::numeric_limits<int64_t>::min() ? i : sign * i;
      const std::string v = text(), t = text();
      sqlite3_bind_int64(st, 1, id);
      sqlite3_bind_int64(st, 2, value);
      sqlite3_bind_text(st, 3, v.data(), int(v.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 4, t.data(), int(t.size()), SQLITE_TRANSIENT);
      ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
      sqlite3_reset(st);
      expected.push_back(std::to_string(id) + "|" + std::to_string(value) + "|" + hex(v) + "|" + hex(t));
    }
    sqlite3_finalize(st);
    sqlite3_exec(lite, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(lite);
  }
  Admin->Connection().ExecSQL(
      "CREATE TABLE g (id INT PRIMARY KEY, i BIGINT, v VARCHAR(200) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin, t "
      "LONGTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)");
  Project.ImportTableList().Clear();
  TImportTable* table = Project.ImportTableList().Add();
  table->SourceTable = table->DestTable = "g";
  for (const char* name : {"id", "i", "v", "t"}) {
    TImportField* field = table->Fields.Add();
    field->SourceField = field->DestField = name;
  }
  Project.DataOptions().RecordsInBlock = 700;
  auto dest = NewDb(Schema);
  ASSERT_TRUE(dest->Connect());
  EXPECT_EQ(Run(*dest), TImportState::isCompleted) << ResultText << Log << JoinStrings(Errors, "\n");
  const std::vector<std::string> arrived = Rows("SELECT id, i, HEX(v), HEX(t) FROM g ORDER BY id");
  ASSERT_EQ(arrived.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) ASSERT_EQ(arrived[k], expected[k]) << "row " << k + 1;
}

// A row block is sent as it stands unless it may hold several statements; a semicolon, a
// comment opener or a backslash inside a quoted value leaves it one statement.
TEST(MayHoldSeveralMySQLStatements, OnlyOutsideQuotes) {
  const struct {
    const char* text;
    bool several;
  } cases[] = {
      {"INSERT INTO t VALUES\r\n(1,'a;b'),\r\n(2,'-- #;/*')\r\n", false},
      {"INSERT INTO `t;x` VALUES (\"q;\",'it''s;','a\\';b')", false},
      {"INSERT INTO t VALUES (1,'a\\\\');", true},
      {"INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)", true},
      {"SELECT 1 -- c", true},
      {"SELECT 1 # c", true},
      {"SELECT /* c */ 1", true},
      {"SELECT 'open", true},
      {"SELECT 1", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MayHoldSeveralMySQLStatements(c.text), c.several) << c.text;
  // The same at every place in a run of plain bytes, inside quotes and outside, so that no
  // opener is passed over however the text is cut into words.
  for (size_t k = 0; k < 40; ++k) {
    const std::string x(k, 'x');
    const struct {
      std::string text;
      bool several;
    } placed[] = {
        {"SELECT " + x + ";", true},
        {"SELECT " + x + "-- c", true},
        {"SELECT " + x + "#", true},
        {"SELECT " + x + "/* c */", true},
        {"SELECT " + x + "- 1 / 2 " + x, false},
        {"SELECT '" + x + "' " + x, false},
        {"SELECT '" + x + "''" + x + ";'" + x, false},
        {"SELECT '" + x + "\\';" + x + "'" + x, false},
        {"SELECT \"" + x + "\"\";" + x + "\"", false},
        {"SELECT `" + x + "\\`;", true},
        {"SELECT \"" + x + "\";", true},
        {"SELECT '" + x, true},
        {"SELECT '" + x + "\\", true},
    };
    for (const auto& c : placed) EXPECT_EQ(MayHoldSeveralMySQLStatements(c.text), c.several) << c.text;
  }
}

// Values holding semicolons, comment openers and backslashes arrive exactly, block by block.
TEST_F(MyImportTest, SemicolonsInValuesArriveExactly) {
  TV_REQUIRE_SERVICE("mariadb");
  const std::vector<std::string> notes = {"a;b", "x\\'; y", "--;", "/*;*/", "#;", ";", "end\\"};
  std::vector<std::string> setup = {"CREATE TABLE src (id INTEGER PRIMARY KEY, note TEXT)"};
  for (size_t i = 0; i < notes.size(); ++i) {
    std::string quoted;
    for (const char ch : notes[i]) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
    setup.push_back("INSERT INTO src VALUES (" + std::to_string(i + 1) + ", '" + quoted + "')");
  }
  Source = importtest::SqliteSource("myimportsemicolons", setup);
  Table().Fields.Clear();
  for (const char* f : {"id", "note"}) {
    TImportField* field = Table().Fields.Add();
    field->SourceField = field->DestField = f;
  }
  auto dest = NewDb(Schema);
  ASSERT_TRUE(dest->Connect());
  EXPECT_EQ(Run(*dest), TImportState::isCompleted) << ResultText << Log;
  std::vector<std::string> expected;
  for (size_t i = 0; i < notes.size(); ++i) expected.push_back(std::to_string(i + 1) + "|" + notes[i]);
  EXPECT_EQ(Rows("SELECT id, note FROM dst ORDER BY id"), expected);
}

// Names that hold semicolons, comment openers and quotes stay inside their quotes in the
// INSERT head, so the row blocks under it go out as the one statement they are, values equal.
TEST_F(MyImportTest, NamesWithStatementEndsKeepTheirRowBlocksWhole) {
  TV_REQUIRE_SERVICE("mariadb");
  const std::vector<std::string> notes = {"a;b", "--;", "/*", "#", "it's", "`x`", "\\\"", ";--"};
  std::vector<std::string> setup = {"CREATE TABLE src (id INTEGER PRIMARY KEY, note TEXT)"};
  for (size_t i = 0; i < notes.size(); ++i) {
    std::string quoted;
    for (const char ch : notes[i]) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
    setup.push_back("INSERT INTO src VALUES (" + std::to_string(i + 1) + ", '" + quoted + "')");
  }
  Source = importtest::SqliteSource("myimportnames", setup);
  Admin->Connection().ExecSQL("CREATE TABLE `t;--#` (`k;/*` INT PRIMARY KEY, `n``;'\"` TEXT) ENGINE=InnoDB");
  Table().DestTable = "t;--#";
  Table().Fields.Clear();
  const std::pair<const char*, const char*> fields[] = {{"id", "k;/*"}, {"note", "n`;'\""}};
  for (const auto& [from, to] : fields) {
    TImportField* field = Table().Fields.Add();
    field->SourceField = from;
    field->DestField = to;
  }
  auto dest = NewDb(Schema);
  ASSERT_TRUE(dest->Connect());
  EXPECT_EQ(Run(*dest), TImportState::isCompleted) << ResultText << Log;
  std::vector<std::string> expected;
  for (size_t i = 0; i < notes.size(); ++i) expected.push_back(std::to_string(i + 1) + "|" + notes[i]);
  EXPECT_EQ(Rows("SELECT `k;/*`, `n``;'\"` FROM `t;--#` ORDER BY 1"), expected);
}

// Bytes of every value in turn, from a start of the row's own.
std::string BytesInTurn(size_t n, int row) {
  std::string b(n, '\0');
  for (size_t i = 0; i < n; ++i) b[i] = char((i * 7 + size_t(row)) & 0xFF);
  return b;
}

// Rows of the SQLite table big (id from 1, t, b; no bytes: NULL).
void FillBigTable(const std::string& file,
                  const std::vector<std::pair<std::string, std::optional<std::string>>>& rows) {
  sqlite3* lite = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &lite), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(lite, "INSERT INTO big VALUES (?, ?, ?)", -1, &st, nullptr), SQLITE_OK);
  for (size_t r = 0; r < rows.size(); ++r) {
    const auto& [t, b] = rows[r];
    sqlite3_bind_int64(st, 1, int64_t(r) + 1);
    sqlite3_bind_text(st, 2, t.data(), int(t.size()), SQLITE_STATIC);
    if (b)
      sqlite3_bind_blob(st, 3, b->data(), int(b->size()), SQLITE_STATIC);
    else
      sqlite3_bind_null(st, 3);
    ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_close(lite);
}

// The run copies the table big alone, its columns id, t and b by name.
void CopyTableBig(TImportTableList& list) {
  list.Clear();
  TImportTable* t = list.Add();
  t->SourceTable = t->DestTable = "big";
  for (const char* f : {"id", "t", "b"}) {
    TImportField* field = t->Fields.Add();
    field->SourceField = field->DestField = f;
  }
}

// Values of several MB arrive byte for byte, several to a statement and a statement ended
// before the row that would not fit: texts with quotes, semicolons, backslashes and UTF-8 of
// two, three and four bytes, each row's its own, and binary values of every byte pattern
// (random bytes, every byte value in turn, empty, NULL, at the size from which a value is read
// in pieces and across the pieces' bounds), both on the server and through a script file that
// the mariadb client loads.
TEST_F(MyImportTest, LargeValuesArriveByteForByte) {
  TV_REQUIRE_SERVICE("mariadb");
  const std::string client = FindProgram("mariadb");
  ASSERT_FALSE(client.empty());
  std::string file;
  Source =
      importtest::SqliteSource("myimportlarge", {"CREATE TABLE big (id INTEGER PRIMARY KEY, t TEXT, b BLOB)"}, &file);
  auto text = [](size_t n, int row) {
    const std::string piece = "a'b;c\\d\"e \xC3\xBC\xE2\x82\xAC\xF0\x9D\x84\x9E " + std::to_string(row) + " ";
    std::string s;
    while (s.size() + piece.size() <= n) s += piece;
    return s + std::string(n - s.size(), ';');
  };
  const auto inTurn = BytesInTurn;
  auto hex = [](const std::string& b) {
    static const char digits[] = "0123456789ABCDEF";
    std::string h;
    for (const char c : b) h += {digits[uint8_t(c) >> 4], digits[uint8_t(c) & 15]};
    return h;
  };
  std::mt19937_64 random(62);
  auto randomBytes = [&](size_t n) {
    std::string b(n, '\0');
    for (char& c : b) c = char(random() & 0xFF);
    return b;
  };
  struct Row {
    size_t textSize;
    std::optional<std::string> bytes;  // none: NULL
  };
  constexpr size_t kPiece = 256 << 10;  // the size of the pieces a large binary value is read in
  const std::vector<Row> rows = {
      {3 << 20, inTurn(2 << 20, 1)},
      {5 << 20, std::string()},
      {1 << 20, randomBytes(4 << 20)},
      {45 << 20, inTurn(1, 4)},
      {0, inTurn(3 << 20, 5)},
      {70000, inTurn(65535, 6)},
      {10, std::nullopt},
      {0, randomBytes(65536)},
      {0, randomBytes(kPiece + 1)},
      {0, randomBytes(3 * kPiece - 1)},
      {0, inTurn(256, 0)},
  };
  {
    std::vector<std::pair<std::string, std::optional<std::string>>> source;
    for (size_t r = 0; r < rows.size(); ++r) source.emplace_back(text(rows[r].textSize, int(r) + 1), rows[r].bytes);
    ASSERT_NO_FATAL_FAILURE(FillBigTable(file, source));
  }
  const std::string destTable = "CREATE TABLE big (id INT PRIMARY KEY, t LONGTEXT CHARACTER SET utf8mb4, b LONGBLOB)";
  CopyTableBig(Project.ImportTableList());
  TProcessOptions opt;
  opt.ExtraEnv = {"MYSQL_PWD=" + Settings.Password};
  for (const bool script : {false, true}) {
    SCOPED_TRACE(script ? "script file" : "live");
    Admin->Connection().ExecSQL("DROP TABLE IF EXISTS big");
    Errors.clear();
    Project.ScriptMode = script;
    if (!script) {
      Admin->Connection().ExecSQL(destTable);
      Project.DataOptions().RecordsInBlock = 1000;
      auto dest = NewDb(Schema);
      ASSERT_TRUE(dest->Connect());
      EXPECT_EQ(Run(*dest), TImportState::isCompleted) << ResultText << Log;
    } else {
      // A statement for each row: the script knows no server's limit.
      Project.DataOptions().RecordsInBlock = 1;
      Project.DatabaseScript().Clear();
      Project.DatabaseScript().Add(destTable + ";");
      Project.DestSQLScript().FileName = testenv::MakeTempDir("myimportlarge") + "/large.sql";
      Project.GetMyDestSQLScript().FileCharset = "utf8mb4 (UTF-8 Unicode)";
      opt.Input = RunIntoScript();
      const TProcessResult r = RunProcess(client,
                                          {"--max-allowed-packet=64M", "-h", Settings.Host, "-P",
                                           std::to_string(Settings.Port), "-u", Settings.User, Schema},
                                          opt);
      ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    }
    EXPECT_TRUE(Errors.empty()) << JoinStrings(Errors, "\n");
    for (size_t r = 0; r < rows.size(); ++r) {
      SCOPED_TRACE("row " + std::to_string(r + 1));
      TMyQuery q(Admin->Connection(), "SELECT t, HEX(b), b IS NULL FROM big WHERE id = " + std::to_string(r + 1));
      q.Open();
      ASSERT_FALSE(q.Eof());
      const std::string t1 = q.Fields(0).AsString(), b1 = q.Fields(1).AsString();
      EXPECT_TRUE(t1 == text(rows[r].textSize, int(r) + 1)) << t1.size();
      EXPECT_EQ(q.Fields(2).AsInteger(), rows[r].bytes ? 0 : 1);
      if (rows[r].bytes) {
        EXPECT_TRUE(b1 == hex(*rows[r].bytes)) << b1.size();
      }
    }
  }
  Project.ScriptMode = false;
}

// Large values through a script file of another character set than UTF-8 (latin1), which
// re-encodes each statement: texts of characters of one and two bytes and binary values of
// every byte value, of several MB so that their statements are re-encoded in many pieces,
// arrive as they were in the source when the mariadb client loads the file.
TEST_F(MyImportTest, LargeValuesThroughALatin1ScriptFile) {
  TV_REQUIRE_SERVICE("mariadb");
  const std::string client = FindProgram("mariadb");
  ASSERT_FALSE(client.empty());
  std::string file;
  Source =
      importtest::SqliteSource("myimportlatin1", {"CREATE TABLE big (id INTEGER PRIMARY KEY, t TEXT, b BLOB)"}, &file);
  auto text = [](size_t n, int row) {
    // Mostly characters of two bytes, so that the pieces' bounds fall inside many of them.
    std::string piece = "a'b;c\\d\"e ";
    for (int i = 0; i < 20; ++i) piece += "\xC3\xBC\xC3\x9F\xC3\xA9";
    piece += " " + std::to_string(row) + " ";
    std::string s;
    while (s.size() + piece.size() <= n) s += piece;
    return s + std::string(n - s.size(), 'z');
  };
  const auto inTurn = BytesInTurn;
  const struct {
    size_t textSize, bytesSize;
  } rows[] = {{(3 << 20) + 1, 3 << 20}, {70000, (5 << 20) + 3}, {(2 << 20) - 1, 1}};
  {
    std::vector<std::pair<std::string, std::optional<std::string>>> source;
    for (size_t r = 0; r < std::size(rows); ++r)
      source.emplace_back(text(rows[r].textSize, int(r) + 1), inTurn(rows[r].bytesSize, int(r) + 1));
    ASSERT_NO_FATAL_FAILURE(FillBigTable(file, source));
  }
  Admin->Connection().ExecSQL("DROP TABLE IF EXISTS big");
  CopyTableBig(Project.ImportTableList());
  Project.ScriptMode = true;
  Project.DataOptions().RecordsInBlock = 1;
  Project.DatabaseScript().Clear();
  Project.DatabaseScript().Add("CREATE TABLE big (id INT PRIMARY KEY, t LONGTEXT CHARACTER SET utf8mb4, b LONGBLOB);");
  Project.DestSQLScript().FileName = testenv::MakeTempDir("myimportlatin1") + "/large.sql";
  Project.GetMyDestSQLScript().FileCharset = "latin1 (cp1252 West European)";
  TProcessOptions opt;
  opt.ExtraEnv = {"MYSQL_PWD=" + Settings.Password};
  const std::string script = RunIntoScript();
  Project.ScriptMode = false;
  EXPECT_TRUE(Errors.empty()) << JoinStrings(Errors, "\n");
  // The file holds latin1: the text's two-byte characters as one byte each.
  EXPECT_EQ(script.find("\xC3\xBC"), std::string::npos);
  EXPECT_NE(script.find("\xFC\xDF\xE9"), std::string::npos);
  opt.Input = script;
  const TProcessResult run = RunProcess(client,
                                        {"--max-allowed-packet=64M", "-h", Settings.Host, "-P",
                                         std::to_string(Settings.Port), "-u", Settings.User, Schema},
                                        opt);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  for (size_t r = 0; r < std::size(rows); ++r) {
    SCOPED_TRACE("row " + std::to_string(r + 1));
    TMyQuery q(Admin->Connection(), "SELECT t, b FROM big WHERE id = " + std::to_string(r + 1));
    q.Open();
    ASSERT_FALSE(q.Eof());
    const std::string t1 = q.Fields(0).AsString();
    EXPECT_TRUE(t1 == text(rows[r].textSize, int(r) + 1)) << t1.size();
    const std::vector<uint8_t> b1 = q.Fields(1).Value().AsBytes();
    const std::string b = inTurn(rows[r].bytesSize, int(r) + 1);
    EXPECT_TRUE(b1.size() == b.size() &&
                std::equal(b1.begin(), b1.end(), b.begin(), [](uint8_t x, char y) { return x == uint8_t(y); }))
        << b1.size();
  }
}

// The 8-bit sets' tables are the server's own: each byte of each set reads as the server
// reads it (a byte that it reads as "?" is none), and each character is written as the byte
// the server writes it as.
TEST_F(MyImportTest, EightBitSetsAreTheServersOwn) {
  TV_REQUIRE_SERVICE("mariadb");
  auto fields = [this](const std::string& sql) {
    const std::vector<std::string> rows = Rows(sql);
    EXPECT_EQ(rows.size(), 1u);
    return rows.empty() ? std::vector<std::string>{} : SplitString(rows[0], '|');
  };
  for (int s = 0; s < SingleByteCharsetCount; ++s) {
    const auto set = static_cast<TSingleByteCharset>(s);
    const std::string name = LowerCase(GetCharsetName(set));
    SCOPED_TRACE(name);
    std::string sql = "SELECT ";
    for (int b = 0; b < 256; ++b)
      sql += Format("%sHEX(CONVERT(CONVERT(0x%02X USING %s) USING utf32))", b ? "," : "", b, name.c_str());
    const std::vector<std::string> read = fields(sql);
    ASSERT_EQ(read.size(), 256u);
    const char16_t* table = CharsetTable(set);
    std::vector<char16_t> characters;
    for (int b = 0; b < 256; ++b) {
      unsigned server = unsigned(std::stoul(read[size_t(b)], nullptr, 16));
      if (server == '?' && b != '?') server = 0;
      EXPECT_EQ(unsigned(table[b]), server) << "byte " << std::hex << b;
      if (table[b] != 0 && std::find(characters.begin(), characters.end(), table[b]) == characters.end())
        characters.push_back(table[b]);
    }
    sql = "SELECT ";
    for (size_t i = 0; i < characters.size(); ++i)
      sql += Format("%sHEX(CONVERT(CONVERT(0x%08X USING utf32) USING %s))", i ? "," : "", unsigned(characters[i]),
                    name.c_str());
    const std::vector<std::string> written = fields(sql);
    ASSERT_EQ(written.size(), characters.size());
    for (size_t i = 0; i < characters.size(); ++i) {
      const std::string ours = CharsetEncode(set, &characters[i], 1, true);
      EXPECT_EQ(Format("%02X", unsigned(static_cast<unsigned char>(ours[0]))), written[i])
          << "U+" << std::hex << unsigned(characters[i]);
    }
  }
}

// tis620's table is the server's own too: each byte reads as the server reads it, each
// character is written as the byte the server writes it as, and a character it has not is
// refused with the set named.
TEST_F(MyImportTest, Tis620IsTheServersOwn) {
  TV_REQUIRE_SERVICE("mariadb");
  std::string sql = "SELECT ";
  for (int b = 0; b < 256; ++b)
    sql += Format("%sHEX(CONVERT(CONVERT(0x%02X USING tis620) USING utf32))", b ? "," : "", b);
  const std::vector<std::string> rows = Rows(sql);
  ASSERT_EQ(rows.size(), 1u);
  const std::vector<std::string> read = SplitString(rows[0], '|');
  ASSERT_EQ(read.size(), 256u);
  const char16_t* table = Tis620Table();
  std::vector<char16_t> characters;
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(unsigned(table[b]), unsigned(std::stoul(read[size_t(b)], nullptr, 16))) << "byte " << std::hex << b;
    if (std::find(characters.begin(), characters.end(), table[b]) == characters.end()) characters.push_back(table[b]);
  }
  sql = "SELECT ";
  for (size_t i = 0; i < characters.size(); ++i)
    sql += Format("%sHEX(CONVERT(CONVERT(0x%08X USING utf32) USING tis620))", i ? "," : "", unsigned(characters[i]));
  const std::vector<std::string> written = SplitString(Rows(sql).at(0), '|');
  ASSERT_EQ(written.size(), characters.size());
  for (size_t i = 0; i < characters.size(); ++i) {
    const std::string ours = EncodeTis620(std::u16string(1, characters[i]), true);
    EXPECT_EQ(Format("%02X", unsigned(static_cast<unsigned char>(ours[0]))), written[i])
        << "U+" << std::hex << unsigned(characters[i]);
  }
  EXPECT_TRUE(IsScriptFileCharset("tis620"));
  EXPECT_EQ(EncodeTis620(u"\u00E9\U0001F600", false), "??");
  TMemoryStream s;
  s.WriteString("x\xC3\xA9");
  try {
    ReencodeScript(s, "tis620");
    ADD_FAILURE() << "no error";
  } catch (const EUnicodeCodecError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot be written in the character set tis620: Unicode code point $E9"),
              std::string::npos)
        << e.what();
  }
}

// Every character of every set a script file can be written in arrives as the source held it
// when the mariadb client loads the file with --default-character-set=<set>: the source is a
// MariaDB table of that set holding, one a row and all in one value, each byte the server
// reads as a character (for the 8-bit sets) or characters from every length of UTF-8 (for
// utf8 and utf8mb4); the stored values are compared on the server.
TEST_F(MyImportTest, EveryScriptFileSetLoadsEveryCharacter) {
  TV_REQUIRE_SERVICE("mariadb");
  ASSERT_FALSE(FindProgram("mariadb").empty());
  ASSERT_NO_FATAL_FAILURE(ScriptFromMariaDbTable("c", 40));
  const std::string src = Schema + "_src";
  TStringList charsets;
  FillMyCharsetList(charsets);
  charsets.Add("utf8mb4");
  std::vector<std::string> loaded;
  for (int i = 0; i < charsets.Count(); ++i) {
    const std::string name = charsets[i];
    if (!IsScriptFileCharset(name)) continue;
    SCOPED_TRACE(name);
    const std::string columns = " (id INT PRIMARY KEY, t VARCHAR(1000) CHARACTER SET " + name + ")";
    Admin->Connection().ExecSQL("DROP TABLE IF EXISTS " + src + ".c");
    Admin->Connection().ExecSQL("DROP TABLE IF EXISTS c");
    Admin->Connection().ExecSQL("CREATE TABLE " + src + ".c" + columns);
    std::string values;
    if (MySQLCharsetToEncodingType(name) == EncodingType::UTF8) {
      std::vector<unsigned> codes;
      for (unsigned c = 0; c < 0x300; ++c) codes.push_back(c);
      for (unsigned c : {0x20ACu, 0x0152u, 0x6771u, 0xD7FFu, 0xE000u, 0xFFFDu, 0xFFFFu}) codes.push_back(c);
      if (SameText(name, "utf8mb4"))
        for (unsigned c : {0x10000u, 0x1F600u, 0x10FFFFu}) codes.push_back(c);
      for (size_t k = 0; k < codes.size(); ++k)
        values += Format("%s(%d, CONVERT(_utf32 X'%08X' USING %s))", k ? "," : "", int(k), codes[k], name.c_str());
    } else {
      for (int b = 0; b < 256; ++b) values += Format("%s(%d, _%s X'%02X')", b ? "," : "", b, name.c_str(), b);
    }
    Admin->Connection().ExecSQL("INSERT INTO " + src + ".c VALUES " + values);
    Admin->Connection().ExecSQL("DELETE FROM " + src +
                                ".c WHERE id <> 63 AND HEX(CONVERT(t USING utf32)) = '0000003F'");
    Admin->Connection().ExecSQL("INSERT INTO " + src +
                                ".c SELECT 100000, GROUP_CONCAT(t ORDER BY id SEPARATOR '') FROM " + src + ".c");
    Project.DatabaseScript().Clear();
    Project.DatabaseScript().Add("CREATE TABLE c" + columns + ";");
    Project.GetMyDestSQLScript().FileCharset = GetMyCharsetDisplayName(name);
    Errors.clear();
    const std::string script = RunIntoScript();
    EXPECT_TRUE(Errors.empty()) << JoinStrings(Errors, "\n");
    const TProcessResult r = LoadScript(name, script);
    ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    const std::vector<std::string> count = Rows("SELECT COUNT(*) FROM " + src + ".c");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM c"), count);
    EXPECT_GT(std::stoi(count.at(0)), 100);
    // Each value as the server holds it: its characters, and its bytes as the server writes
    // those characters in the set (a byte's own where it is the only one of its character).
    EXPECT_EQ(Rows("SELECT s.id, HEX(s.t), HEX(d.t) FROM " + src +
                   ".c s LEFT JOIN c d ON d.id = s.id WHERE d.id IS NULL "
                   "OR NOT HEX(d.t) <=> HEX(CONVERT(CONVERT(s.t USING utf8mb4) USING " +
                   name +
                   ")) "
                   "OR NOT HEX(CONVERT(d.t USING utf8mb4)) <=> HEX(CONVERT(s.t USING utf8mb4))"),
              std::vector<std::string>{});
    loaded.push_back(name);
  }
  Project.ScriptMode = false;
  Admin->Connection().ExecSQL("DROP DATABASE IF EXISTS " + src);
  for (const char* name : {"latin1", "cp1251", "armscii8", "macce", "ascii", "tis620", "utf8", "utf8mb4"})
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), name), loaded.end()) << name;
}

// A character that the script file's set cannot hold fails its block with the character and
// the set named, the other blocks are written and load; a set that no script file can be in
// is refused before anything is written.
TEST_F(MyImportTest, ScriptFileSetsRefuseWhatTheyCannotHold) {
  TV_REQUIRE_SERVICE("mariadb");
  ASSERT_FALSE(FindProgram("mariadb").empty());
  ASSERT_NO_FATAL_FAILURE(ScriptFromMariaDbTable("r", 1));
  const std::string src = Schema + "_src";
  Admin->Connection().ExecSQL("CREATE TABLE " + src + ".r (id INT PRIMARY KEY, t VARCHAR(20) CHARACTER SET utf8mb4)");
  TMyDatabase model;
  model.SetName(Schema);
  model.AssumeServerVersion("10.11.6-MariaDB");
  const struct {
    const char* charset;
    const char* value;  // UTF-8
    const char* codePoint;
  } cases[] = {
      {"latin1", "\xC2\x80", "$80"},  // the server's latin1 reads byte 0x80 as the euro sign
      {"latin1", "\xE6\x9D\xB1", "$6771"}, {"cp1251", "\xC5\x92", "$152"},
      {"ascii", "\xC3\xA9", "$E9"},        {"utf8", "\xF0\x9F\x98\x80", "$1F600"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charset + std::string(" ") + c.codePoint);
    Admin->Connection().ExecSQL("DELETE FROM " + src + ".r");
    std::string hex;
    for (const char* p = c.value; *p; ++p) hex += Format("%02X", unsigned(static_cast<unsigned char>(*p)));
    Admin->Connection().ExecSQL("INSERT INTO " + src + ".r VALUES (1, 'before'), (2, CONCAT('x', _utf8mb4 X'" + hex +
                                "')), (3, 'after')");
    Admin->Connection().ExecSQL("DROP TABLE IF EXISTS r");
    Project.DatabaseScript().Clear();
    Project.DatabaseScript().Add("CREATE TABLE r (id INT PRIMARY KEY, t VARCHAR(20) CHARACTER SET utf8mb4);");
    Project.GetMyDestSQLScript().FileCharset = GetMyCharsetDisplayName(c.charset);
    Errors.clear();
    EXPECT_EQ(Run(model), TImportState::isCompletedWithErrors) << ResultText;
    ASSERT_EQ(Errors.size(), 1u) << JoinStrings(Errors, "\n");
    EXPECT_NE(Errors[0].find(std::string("A character of the script cannot be written in the character set ") +
                             c.charset + ": Unicode code point " + c.codePoint + " has no equivalent in " + c.charset),
              std::string::npos)
        << Errors[0];
    const TProcessResult r = LoadScript(c.charset, ScriptText());
    ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    EXPECT_EQ(Rows("SELECT id, t FROM r ORDER BY id"), (std::vector<std::string>{"1|before", "3|after"}));
  }
  for (const char* charset : {"ucs2", "swe7"}) {
    SCOPED_TRACE(charset);
    EXPECT_FALSE(IsScriptFileCharset(charset));
    Project.GetMyDestSQLScript().FileCharset = GetMyCharsetDisplayName(charset);
    Errors.clear();
    EXPECT_NE(Run(model), TImportState::isCompleted);
    const std::string said = ResultText + "\n" + JoinStrings(Errors, "\n");
    EXPECT_NE(said.find(std::string("The character set ") + charset + " cannot be the script file's"),
              std::string::npos)
        << said;
    EXPECT_EQ(ScriptText().find("INSERT"), std::string::npos) << ScriptText();
  }
  Project.ScriptMode = false;
  Admin->Connection().ExecSQL("DROP DATABASE IF EXISTS " + src);
}

TEST(MyCharsets, NamesToEncodings) {
  EXPECT_EQ(MySQLCharsetToEncodingType("UTF8"), EncodingType::UTF8);
  EXPECT_EQ(MySQLCharsetToEncodingType("utf8mb4"), EncodingType::UTF8);
  EXPECT_EQ(MySQLCharsetToEncodingType("ucs2"), EncodingType::UCS2);
  EXPECT_EQ(MySQLCharsetToEncodingType("latin1"), 26);
  EXPECT_EQ(MySQLCharsetToEncodingType("swe7"), 32);
  EXPECT_EQ(MySQLCharsetToEncodingType("big5"), 0);
}

TEST(MyCharsets, ReencodeRefusesToLoseCharacters) {
  TMemoryStream s;
  s.WriteString("Grüße");
  ReencodeStream(s, MySQLCharsetToEncodingType("latin1"));
  EXPECT_EQ(s.DataString(),
            "Gr\xFC\xDF"
            "e");
  TMemoryStream t;
  t.WriteString("東京");
  EXPECT_THROW(ReencodeStream(t, MySQLCharsetToEncodingType("latin1")), EUnicodeCodecError);
}

// A script statement of several MB (a large value's text) re-encoded: characters of one to
// three bytes fall on every place across the bounds of whatever pieces the text is read in,
// into an encoding of one byte a character (latin1) and one of two (ucs2, which takes more
// room than the text it comes from); the expected bytes are built beside the text.
TEST(MyCharsets, ReencodeLargeTextKeepsEveryCharacter) {
  struct Char {
    const char* utf8;
    const char* latin1;  // nullptr: none
    char16_t unit;
  };
  const Char chars[] = {{"a", "a", u'a'}, {"\xC3\xBC", "\xFC", u'\u00FC'}, {"\xE6\x9D\xB1", nullptr, u'\u6771'},
                        {"0", "0", u'0'}, {"\xC3\x9F", "\xDF", u'\u00DF'}, {"\x7F", "\x7F", u'\x7F'}};
  const struct {
    const char* name;
    const char* charset;
    bool threeBytes;  // the text holds characters of three bytes
  } cases[] = {{"one byte a character", "latin1", false}, {"two bytes a character", "ucs2", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text, expected;
    std::mt19937 random(7);
    while (text.size() < (5u << 20) + 3) {
      const Char& ch = chars[random() % std::size(chars)];
      if (!ch.latin1 && !c.threeBytes) continue;
      text += ch.utf8;
      if (c.threeBytes)
        expected += char(ch.unit & 0xFF), expected += char(ch.unit >> 8);
      else
        expected += ch.latin1;
    }
    TQuickMemoryStream s;
    s.WriteBuffer(text.data(), int64_t(text.size()));
    ReencodeStream(s, MySQLCharsetToEncodingType(c.charset));
    ASSERT_EQ(s.Size(), int64_t(expected.size()));
    EXPECT_TRUE(std::string_view(s.Memory(), size_t(s.Size())) == expected);
    EXPECT_EQ(s.Position(), s.Size());
  }
  // A character latin1 has not, far into the text, still fails the whole text with the
  // character set named.
  std::string text(3u << 20, 'x');
  text.replace(text.size() / 2 + 1, 3, "\xE6\x9D\xB1");
  TQuickMemoryStream t;
  t.WriteBuffer(text.data(), int64_t(text.size()));
  try {
    ReencodeStream(t, MySQLCharsetToEncodingType("latin1"));
    ADD_FAILURE() << "no error";
  } catch (const EUnicodeCodecError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot be written in the character set"), std::string::npos) << e.what();
  }
}

}  // namespace
