/*
 * Runs the import engine from start to end against a destination held in memory and checks rows,
 * counters, statement texts, logs, script files and callbacks. Rows come from an SQLite database
 * read through ODBC, or from an Access file, pass through the engine's extractor and a formatter,
 * and arrive as INSERT texts that TTestDestination takes apart into one string per row.
 * TTestEngine is installed as the global engine object for the length of a test and makes the
 * TTestImportEngine that joins the engine under test to that destination. The fixture ImportRun
 * holds source, destination and project and records what the callbacks report. With SplitSend on,
 * a block's text waits between send and read, and using the destination in that gap fails the
 * test.
 */
#include "BaseImportEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "AccessMeta.h"
#include "BaseEngine.h"
#include "BaseMetaDatabase.h"
#include "CoreInsertExtractor.h"
#include "ImportTestSupport.h"
#include "MySQLParser.h"
#include "Process.h"
#include "ProfileClasses.h"
#include "QuickMemoryStream.h"
#include "TextUtils.h"
#include "odbcquickdataset.h"

namespace {

using importtest::TTestFormatter;

// A destination that keeps its tables as lists of row texts, with transactions as
// snapshots. It understands the statements the test engine writes: INSERT blocks, and
// "MOVE a TO b" / "TRUNCATE a" for the temporary table; anything else only succeeds. A
// statement that holds one of FailMarkers fails like a server error, changing nothing.
class TTestDestination : public TMetaDatabase {
 public:
  // Nothing here opens a connection, so the inherited flag is set by hand.
  TTestDestination() { Connected = true; }
  std::string ClassName() const override { return "TTestDestination"; }

  // Keyed by table name without back quotes; each string is one row as the formatter wrote it,
  // such as (1,'r1'). Looking a name up with [] creates an empty table, so a check that a table
  // was never written has to use count.
  std::map<std::string, std::vector<std::string>> Tables;
  // A full copy of Tables taken when a transaction starts. Holding a value is what "a transaction
  // is open" means here.
  std::optional<std::map<std::string, std::vector<std::string>>> Snapshot;
  // Statements in the order they ran, failed ones included. Transaction calls go through the
  // engine object and leave no entry.
  std::vector<std::string> Executed;
  // Searched for anywhere in a statement. 'FAIL' with its quotes is the value SourceRows gives a
  // failing row, so one such row fails the whole block it is in; broken is for user scripts.
  std::vector<std::string> FailMarkers = {"'FAIL'", "broken"};
  // Starts counts successful starts, while Commits and Rollbacks count calls, also those made with
  // no transaction open.
  int Starts = 0, Commits = 0, Rollbacks = 0;
  std::optional<std::string> Sent;  // a statement whose result is not read yet
  int MostRowsReadWhileSent = 0;    // RecordsProcessed seen at a read, minus the sent block's last row

  // Any use of the connection while a sent statement's result is unread is a fault.
  void RequireIdle(const std::string& what) const {
    // Records a test failure and carries on. An exception here would reach the engine as if the
    // server had refused the statement, and could be handled as one.
    if (Sent) ADD_FAILURE() << what << " while a block is at the server";
  }
  // Returns the rows affected: the row lines of an INSERT, the rows copied by a MOVE, otherwise 0.
  // The statement is recorded first, then checked for a marker, and only then changes Tables; the
  // import engine's FailedStatementLeavesNoRow answers true on the strength of that order.
  int64_t Run(const std::string& sql) {
    RequireIdle(sql.substr(0, 40));
    Executed.push_back(sql);
    // The marker closes the message, so tests can expect the exact text, for example "Duplicate
    // entry or syntax error near 'FAIL'".
    for (const std::string& m : FailMarkers)
      if (sql.find(m) != std::string::npos) throw Exception("Duplicate entry or syntax error near " + m);
    if (StartsStr("INSERT INTO ", sql)) {
      // 12 is the length of "INSERT INTO ", and the name ends at the first bracket or blank: from
      // INSERT INTO `dst`(`id`) comes dst. A destination name with a blank in it would be cut
      // short.
      size_t end = sql.find_first_of("( ", 12);
      std::string table = StringReplace(sql.substr(12, end - 12), "`", "");
      std::vector<std::string> rows;
      std::istringstream in(sql);
      std::string line;
      while (std::getline(in, line)) {
        // Splitting at line feeds leaves the carriage return on each line, and it must go before
        // the comma between rows can be seen at the end. The header line starts with INSERT and is
        // therefore not taken for a row.
        line = TrimRight(line);
        if (!line.empty() && line.back() == ',') line.pop_back();
        if (StartsStr("(", line)) rows.push_back(line);
      }
      // No key is checked on the way in, so a row that is sent twice shows up as a repeated id.
      auto& t = Tables[table];
      t.insert(t.end(), rows.begin(), rows.end());
      return static_cast<int64_t>(rows.size());
    }
    if (StartsStr("MOVE ", sql)) {
      auto parts = SplitString(Trim(sql), ' ');
      // In "MOVE tmp_dst TO dst" the names are words 1 and 3. The second lookup may add a table,
      // which leaves the first reference valid in a std::map. Rows are copied and stay in the
      // first table, so without a TRUNCATE the next MOVE would bring them over again.
      auto& from = Tables[parts[1]];
      auto& to = Tables[parts[3]];
      to.insert(to.end(), from.begin(), from.end());
      return static_cast<int64_t>(from.size());
    }
    // Falls through to 0, so emptying a table never counts as rows. DROP TABLE is not understood
    // and leaves the rows in place, which lets a test check afterwards that the temporary table
    // had been emptied.
    if (StartsStr("TRUNCATE ", sql)) Tables[Trim(sql.substr(9))].clear();
    return 0;
  }
  // Ids (the first value) of the rows of a table, in order.
  std::vector<int> Ids(const std::string& table) {
    // Steps over the bracket and reads digits up to the comma: (10,'r10') gives 10. The first
    // field must be an integer, or stoi throws. The ids are not sorted, so comparing them with
    // Range checks the order of arrival as well.
    std::vector<int> ids;
    for (const std::string& row : Tables[table]) ids.push_back(std::stoi(row.substr(1)));
    return ids;
  }
};

// An override the tests do not expect to be called throws instead of giving a made-up answer. As
// it is noreturn, overrides with a result need no return statement after it.
[[noreturn]] void Unused(const char* what) {
  throw Exception(std::string("not used by the tests: ") + what);
}

// The engine object of the tests: back-quoted names, MySQL script splitting and the
// destination's snapshot transactions.
class TTestEngine : public TBaseEngine {
 public:
  int GetSQLDialect() const override { return 0; }
  void BuildDDLScript(TMetaDatabase&, TStringList&, bool, bool, bool, bool, int32_t) override {
    Unused("BuildDDLScript");
  }
  // Doubles a back quote inside the name, as MySQL does. TTestDestination strips all back quotes
  // from an INSERT's table name, so destination names in the tests should hold none.
  std::string QuoteName(TMetaDatabase*, const std::string& name) const override {
    return "`" + StringReplace(name, "`", "``") + "`";
  }
  void CreateDatabase(TMetaDatabase&) override { Unused("CreateDatabase"); }
  TMetaDatabase* NewDatabase() override { Unused("NewDatabase"); }
  std::unique_ptr<TBaseInsertFormatter> CreateInsertFormatter() override {
    auto f = std::make_unique<TTestFormatter>();
    // Taken over when the formatter is made, so a test has to set the member before the run
    // starts.
    f->RefusedValue = RefusedValue;
    return f;
  }
  std::string GetServerName() const override { return "Test"; }
  std::unique_ptr<TCoreDBConvertor> CreateDBConvertor() override { Unused("CreateDBConvertor"); }
  // The MySQL parser is what lets the user-script test use DELIMITER lines.
  std::unique_ptr<TBaseParser> CreateScriptParser() override { return std::make_unique<TMyParser>(); }
  std::unique_ptr<THost> CreateHost() override { Unused("CreateHost"); }
  TMetaItem* FindItemBySourceIndex(TMetaDatabase&, int64_t) const override { return nullptr; }
  // From here on the fixed answers describe a destination without auto-increment fields, field
  // character sets, schemas or key columns; no test here is about those.
  bool CanAutoIncrement(const TMetaField&) const override { return false; }
  bool FieldHasCharset(const TMetaField&) const override { return false; }
  bool IsFieldSkipped(const TMetaField&) const override { return false; }
  bool IsAutoIncrementField(const TMetaField&) const override { return false; }
  bool TableDependsOn(const TMetaTable&, const TMetaTable&) const override { return false; }
  bool SupportsSchemas(const TMetaDatabase&) const override { return false; }
  int32_t GetServerVersion(const TMetaDatabase&) const override { return 0; }
  int GetIndexPartCount(const TMetaIndex&) const override { return 0; }
  std::string GetIndexPartFieldName(const TMetaIndex&, int) const override { return {}; }
  void GetKeyFields(const TMetaTable&, TStringList&) const override {}
  int GetFKRefColumnCount(const TMetaForeignKey&) const override { return 0; }
  std::string GetFKRefColumn(const TMetaForeignKey&, int) const override { return {}; }
  int GetFKColumnCount(const TMetaForeignKey&) const override { return 0; }
  std::string GetFKColumn(const TMetaForeignKey&, int) const override { return {}; }
  TMetaTables& GetTables(TMetaDatabase& d) const override { return d.Tables(); }
  TMetaFields& GetFields(TMetaTable& t) const override { return t.Fields(); }
  TMetaIndices& GetIndices(TMetaTable& t) const override { return t.Indices(); }
  TMetaForeignKeys& GetForeignKeys(TMetaTable&) const override { Unused("GetForeignKeys"); }
  void RefreshCollection(TMetaCollection&, bool, bool) override {}
  std::unique_ptr<TBaseOptions> CreateOptions() override { Unused("CreateOptions"); }
  // Defined further down, because TTestImportEngine is not declared yet.
  std::unique_ptr<TBaseImportEngine> CreateImportEngine() override;
  std::unique_ptr<TProjectInfo> CreateProjectInfo() override { return std::make_unique<TProjectInfo>(); }
  bool SplitSend = false;    // the import engines it makes send blocks and read their results later
  std::string RefusedValue;  // the formatter refuses a value holding it, as a row of its own
  bool InTransaction(TMetaDatabase& d) override { return Dest(d).Snapshot.has_value(); }
  // A start while a transaction is open throws. Taking a new snapshot instead would hide a
  // transaction the engine forgot to end, and a later rollback would keep the rows written before
  // the second start.
  void StartTransaction(TMetaDatabase& d) override {
    auto& t = Dest(d);
    t.RequireIdle("START TRANSACTION");
    if (t.Snapshot) throw Exception("a transaction is already open");
    t.Snapshot = t.Tables;
    ++t.Starts;
  }
  void Commit(TMetaDatabase& d) override {
    Dest(d).RequireIdle("COMMIT");
    Dest(d).Snapshot.reset();
    ++Dest(d).Commits;
  }
  void Rollback(TMetaDatabase& d) override {
    auto& t = Dest(d);
    t.RequireIdle("ROLLBACK");
    // Puts the whole map back, so a table first written inside the transaction disappears together
    // with its rows.
    if (t.Snapshot) t.Tables = *t.Snapshot;
    t.Snapshot.reset();
    ++t.Rollbacks;
  }

 private:
  // A cast to a reference throws std::bad_cast when the database is not a TTestDestination.
  static TTestDestination& Dest(TMetaDatabase& d) { return dynamic_cast<TTestDestination&>(d); }
};

// The import engine of the tests: MySQL statement texts, executed on TTestDestination.
// With splitSend a block is only kept when sent and runs when its result is read.
class TTestImportEngine : public TBaseImportEngine {
 public:
  explicit TTestImportEngine(bool splitSend) : FSplitSend(splitSend) {}
  using TBaseImportEngine::CreateExtractor;

 protected:
  std::unique_ptr<TBaseInsertFormatter> CreateInsertFormatter() override {
    // Goes through the installed engine object so that the formatter gets that object's
    // RefusedValue.
    return GetGlobalEngine()->CreateInsertFormatter();
  }
  void ConvertScriptEncoding(TQuickMemoryStream&) override {}
  // For dst the blocks go to `tmp_dst`, which the destination stores as tmp_dst. MOVE and TRUNCATE
  // therefore name the tables without quotes, since their words are used as keys as they stand.
  // FieldList is fixed, so a table copied in an update mode must have exactly the fields id and
  // name.
  void PrepareTemporaryTable(const TImportTable& table, TTemporaryTable& temp) override {
    temp.TableName = "`tmp_" + table.DestTable + "`";
    temp.FieldList = "`id`, `name`";
    temp.CreateSQL = "CREATE TABLE " + temp.TableName + " LIKE `" + table.DestTable + "`";
    temp.InsertSQL = "MOVE tmp_" + table.DestTable + " TO " + table.DestTable;
    // If executed, it changes nothing and answers 0 rows, like any statement the destination does
    // not know, so nothing is counted as updated.
    temp.UpdateSQL = "UPDATE nothing";
    temp.TruncateSQL = "TRUNCATE tmp_" + table.DestTable;
    temp.DropSQL = "DROP TABLE " + temp.TableName;
  }
  // Runs at once. The idle check in Run applies here too, so a statement executed between a send
  // and its read is reported.
  int64_t ExecuteScript(TStream& stream) override { return Dest().Run(stream.ReadAll()); }
  // False hands the block back to the engine, which then runs it through ExecuteScript. When true,
  // the text has not run yet and is not in Executed: both that and a server error come with
  // ReadScriptResult. The idle check stands before the assignment because a second send would
  // overwrite the waiting block.
  bool SendScript(TStream& stream) override {
    if (!FSplitSend) return false;
    Dest().RequireIdle("a send");
    Dest().Sent = stream.ReadAll();
    // The rows read up to the send; the difference at the read is the number of rows the engine
    // went through while the block was out.
    FSentLastRow = RecordsProcessed;
    return true;
  }
  int64_t ReadScriptResult() override {
    auto& dest = Dest();
    if (!dest.Sent) throw Exception("no block was sent");
    const std::string sql = *dest.Sent;
    // Emptied before Run is called, because Run itself insists that nothing is waiting. It also
    // means that a block that fails is no longer outstanding when its error reaches the engine.
    dest.Sent.reset();
    // The highest value of all blocks is kept, since the last block has no rows read after it and
    // would set the figure back to 0.
    dest.MostRowsReadWhileSent = std::max(dest.MostRowsReadWhileSent, int(RecordsProcessed - FSentLastRow));
    return dest.Run(sql);
  }
  // A script needs the semicolon between statements. In direct mode one statement goes out at a
  // time and ends with a line end alone, which is the text that the comparisons with Executed and
  // the SQL log expect.
  std::string GetStatementTerminator(const TImportTable&, const TTemporaryTable*) override {
    return ScriptMode() ? ";\r\n" : "\r\n";
  }
  // A failing statement changes nothing on TTestDestination.
  bool FailedStatementLeavesNoRow() override { return true; }
  // The script tests find the start and end of a block group by these texts at the beginning of a
  // line.
  std::string GetStartTransactionSQL() override { return "START TRANSACTION;"; }
  std::string GetCommitSQL() override { return "COMMIT;"; }
  std::string GetRollbackSQL() override { return "ROLLBACK;"; }

 private:
  TTestDestination& Dest() { return dynamic_cast<TTestDestination&>(*DestDatabase); }
  bool FSplitSend;
  int64_t FSentLastRow = 0;
};

std::unique_ptr<TBaseImportEngine> TTestEngine::CreateImportEngine() {
  // SplitSend is read here once: change it before the engine is made, as an existing engine keeps
  // its way of sending.
  return std::make_unique<TTestImportEngine>(SplitSend);
}

// Ten rows; the rows whose ids are listed are named FAIL, so their blocks fail.
std::vector<std::string> SourceRows(const std::vector<int>& failing) {
  std::vector<std::string> out = {"CREATE TABLE src (id INTEGER PRIMARY KEY, name VARCHAR(30))",
                                  "CREATE TABLE empty_src (id INTEGER)"};
  // The id is also the row number, so ids and row numbers can be compared directly: with {5} the
  // fifth row is (5, 'FAIL') and the sixth (6, 'r6').
  for (int i = 1; i <= 10; ++i) {
    bool fail = std::find(failing.begin(), failing.end(), i) != failing.end();
    out.push_back("INSERT INTO src VALUES (" + std::to_string(i) + ", '" + (fail ? "FAIL" : "r" + std::to_string(i)) +
                  "')");
  }
  return out;
}

// Both ends belong to the list: Range(1, 4) is 1, 2, 3, 4. It is empty when from is greater than
// to.
std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

// Joins byte pairs with the low byte first, so 41 00 becomes 0x0041; a single byte left at the end
// is ignored. A file that cannot be opened gives an empty text and hasBom false, so tests that
// need the mark check it separately.
std::u16string ReadUtf16File(const std::string& path, bool& hasBom) {
  std::ifstream f(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // Without the casts a signed char would hold 0xFF as -1 and the comparison would fail.
  hasBom = bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE;
  std::u16string out;
  for (size_t i = hasBom ? 2 : 0; i + 1 < bytes.size(); i += 2)
    out.push_back(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
  return out;
}

class ImportRun : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = GetGlobalEngine();
    SetGlobalEngine(&engineObject);
    dir = testenv::MakeTempDir("importrun");
    // The engine chooses its row extractor by this kind; tests with an Access file change it.
    project.SourceDatabase().SetConnectionKind(TSourceConnectionKind::sckODBC);
    auto& d = project.DataOptions();
    // Starting values that tests may override. Blocks of two make five blocks of the ten source
    // rows; the log setting matters once UseSQLLogFile is on.
    d.RecordsInBlock = 2;
    d.SQLLogFailedOnly = true;
  }
  // The installed engine object is a member of the fixture, so the pointer has to be put back
  // before the fixture is destroyed.
  void TearDown() override { SetGlobalEngine(previous); }

  // Has to come before Run, which hands the engine a plain pointer to this database.
  void UseSource(const std::vector<std::string>& setup) { source = importtest::SqliteSource("importsrc", setup); }

  // Source and destination fields get the same names. The reference returned is the entry in the
  // project's own list, so a caller can still change its mode or filter.
  TImportTable& AddTable(const std::string& src, const std::string& dst, const std::vector<std::string>& fields) {
    TImportTable& t = *project.ImportTableList().Add();
    t.SourceTable = src;
    t.DestTable = dst;
    t.DataImportMode = TDataImportMode::dimInsertAll;
    for (const std::string& f : fields) {
      TImportField& field = *t.Fields.Add();
      field.SourceField = f;
      field.DestField = f;
    }
    return t;
  }

  // Makes a new engine and executes it to the end. The destination, log, asked and progress keep
  // what earlier runs left, so a test that runs repeatedly clears what it compares. With
  // withOnError false no decision callback is set, as in an unattended run.
  void Run(bool withOnError = true) {
    run = GetGlobalEngine()->CreateImportEngine();
    // An Access source wins when there is one. The cast gives both branches of the conditional a
    // common type, as the two pointer types differ.
    run->SourceDatabase = accessSource ? static_cast<TCoreDatabase*>(accessSource.get()) : source.get();
    run->DestDatabase = &dest;
    run->ProjectInfo = &project;
    run->ImportDataOnly = importDataOnly;
    run->OnLog = [this](TBaseImportEngine&, const std::string& text, bool, bool isError, bool) {
      // The prefix lets a test tell an error line from a plain line with the same text.
      log.push_back((isError ? "! " : "") + text);
    };
    run->OnProgress = [this](TBaseImportEngine& sender, int code, int64_t value, const std::string& text) {
      // Text codes are kept with their text and numeric codes with their value as digits, so {1,
      // "2"} is the start of a run with two tables.
      progress.emplace_back(code, text.empty() ? std::to_string(value) : text);
      // The default of -1 equals no count of rows read, so without a test setting it no stop is
      // requested.
      if (code == ImportProgress::RowsRead && value == abortAtRow) sender.AbortRequested = true;
    };
    if (withOnError)
      run->OnError = [this](TBaseImportEngine&, const Exception& e, TImportErrorDecision& answer) {
        asked.push_back(e.what());
        answer = decision;
        if (!decisions.empty()) {
          answer = decisions.front();
          decisions.pop_front();
        }
      };
    run->Execute();
    // Holds for every outcome: a run that was stopped or failed must also have read the result of
    // its last sent block.
    EXPECT_FALSE(dest.Sent.has_value()) << "the run ended with a block at the server";
  }

  // Compares whole lines, so an expected error has to include the "! " in front.
  bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
  std::string LogText() const { return JoinStrings(log, "\n"); }

  TBaseEngine* previous = nullptr;
  TTestEngine engineObject;
  TTestDestination dest;
  TProjectInfo project;
  std::unique_ptr<TODBCDatabase> source;
  std::unique_ptr<TAccessDatabase> accessSource;
  // Kept after Run so that tests can read its state and counters. It is declared after the
  // sources, the project and the destination it points to, and so is destroyed before them.
  std::unique_ptr<TBaseImportEngine> run;
  std::string dir;
  bool importDataOnly = false;
  // Unless a test says otherwise, a run goes on after an error.
  TImportErrorDecision decision = TImportErrorDecision::iedIgnore;
  std::deque<TImportErrorDecision> decisions;  // answered first, in turn, before decision
  int64_t abortAtRow = -1;
  std::vector<std::string> log, asked;
  std::vector<std::pair<int, std::string>> progress;
};

TEST_F(ImportRun, CleanRunCopiesEveryRowAndReportsIt) {
  UseSource(SourceRows({}));
  AddTable("src", "dst", {"id", "name"});
  AddTable("empty_src", "empty_dst", {"id"});
  Run();
  EXPECT_EQ(run->ResultState, TImportState::isCompleted) << run->ResultText;
  EXPECT_EQ(dest.Ids("dst"), Range(1, 10));
  EXPECT_EQ(dest.Tables["dst"][0], "(1,'r1')");
  EXPECT_TRUE(dest.Tables["empty_dst"].empty());
  // Ten rows in blocks of two give five statements; the empty table adds none, yet it counts as
  // copied in "2 of 2".
  EXPECT_EQ(dest.Executed.size(), 5u);  // one statement per block
  EXPECT_EQ(dest.Executed[0], "INSERT INTO `dst`(`id`, `name`) VALUES\r\n(1,'r1'),\r\n(2,'r2')\r\n");
  EXPECT_TRUE(Logged("Records processed: 10"));
  EXPECT_TRUE(Logged("Records inserted: 10"));
  EXPECT_FALSE(Logged("Records updated: 10"));
  EXPECT_NE(run->ResultText.find("2 of 2 object(s) has been copied successfully."), std::string::npos);
  EXPECT_TRUE(Logged(run->ResultText));
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), (std::pair<int, std::string>{1, "2"}));
  EXPECT_EQ(progress.back(), (std::pair<int, std::string>{7, "Process completed successfully!"}));
  std::vector<std::string> stepStates;
  for (auto& [code, value] : progress)
    if (code == ImportProgress::StepState) stepStates.push_back(value);
  EXPECT_EQ(stepStates, (std::vector<std::string>{"1", "1", "1", "1"}));  // prepare, two tables, complete
  // With the data options as the fixture sets them, no transaction is opened on the destination.
  EXPECT_EQ(dest.Starts, 0);
}

// "Use forward-only cursor" off or on, the copy reads its source forward-only, as it reads
// every row once: a scrollable cursor would make the driver keep the rows it handed out. An
// extractor told otherwise scrolls, so the check tells the two apart.
TEST_F(ImportRun, TheSourceIsReadForwardOnlyWhetherTheCursorOptionIsOnOrOff) {
  UseSource(SourceRows({}));
  TStringList fields{"id", "name"};
  for (const bool option : {false, true}) {
    SCOPED_TRACE(option ? "option on" : "option off");
    project.DataOptions().SourceDBForwardCursor = option;
    // Put together by hand instead of with Run, because only the extractor is wanted and nothing
    // is executed.
    run = GetGlobalEngine()->CreateImportEngine();
    run->SourceDatabase = source.get();
    run->DestDatabase = &dest;
    run->ProjectInfo = &project;
    // CreateExtractor is protected in the base class; the test engine makes it public, hence the
    // cast.
    std::unique_ptr<TCoreInsertExtractor> x = dynamic_cast<TTestImportEngine&>(*run).CreateExtractor();
    // The first pass takes the extractor as the engine made it and the second switches ForwardOnly
    // off. The order matters, since the flag is not set back.
    for (const bool scrollable : {false, true}) {
      if (scrollable) x->ForwardOnly = false;
      std::unique_ptr<TDataSet> q = x->OpenSourceQuery("src", &fields, {});
      auto* odbc = dynamic_cast<TOdbcQuickQuery*>(q.get());
      ASSERT_NE(odbc, nullptr);
      EXPECT_EQ(odbc->IsUnidirectional(), !scrollable);
      x->CloseSourceQuery(std::move(q));
    }
  }
}

// nwind.mdb damaged so that Order Details holds 2155 rows by its definition but 2152 can be
// read: that table fails with the reason, the error decision says whether the run goes on,
// and the other tables arrive whole.
TEST_F(ImportRun, ADamagedAccessTableFailsAndTheDecisionSaysWhatFollows) {
  TV_REQUIRE_SHARED_DATA();
  const std::string file = importtest::DamagedNorthwind(4);
  project.SourceDatabase().SetConnectionKind(TSourceConnectionKind::sckMSAccess);
  AddTable("Order Details", "details", {"OrderID", "ProductID", "Quantity"});
  AddTable("Customers", "customers", {"CustomerID", "CompanyName"});
  project.DataOptions().RecordsInBlock = 500;
  // The question and the log line are the same for both answers. With Ignore the run reaches the
  // second table and ends at 1 of 2; with Abort it ends before that table.
  for (TImportErrorDecision d : {TImportErrorDecision::iedIgnore, TImportErrorDecision::iedAbort}) {
    SCOPED_TRACE(int(d));
    accessSource = std::make_unique<TAccessDatabase>();
    accessSource->SetName(file);
    ASSERT_TRUE(accessSource->Connect());
    dest.Tables.clear();
    asked.clear();
    log.clear();
    decision = d;
    Run();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0],
              "The Access file " + file +
                  " is damaged: table Order Details: it holds 2155 rows by its definition, 2152 could be read");
    EXPECT_TRUE(Logged("! Error: " + asked[0])) << LogText();
    if (d == TImportErrorDecision::iedIgnore) {
      EXPECT_EQ(run->ResultState, TImportState::isCompletedWithErrors);
      EXPECT_EQ(dest.Tables["customers"].size(), 91u);
      EXPECT_NE(run->ResultText.find("1 of 2 object(s) has been copied successfully."), std::string::npos)
          << run->ResultText;
    } else {
      EXPECT_EQ(run->ResultState, TImportState::isInterrupted);
      // Uses count because looking the table up with [] would create it.
      EXPECT_EQ(dest.Tables.count("customers"), 0u);
    }
  }
}

TEST_F(ImportRun, EmptyTableList) {
  UseSource(SourceRows({}));
  Run();
  // With nothing to copy the run still counts as completed, not as failed.
  EXPECT_EQ(run->ResultState, TImportState::isCompleted);
  EXPECT_NE(run->ResultText.find("0 of 0 object(s) has been copied successfully."), std::string::npos);
}

// One setting of the options with its expected outcome. commitBlockCount matters only when
// commitBlock is true, failing lists the ids that the destination refuses, and asked is the number
// of calls to OnError. inserted has to equal the size of kept, which the test checks.
struct DecisionCase {
  const char* name;
  bool rollbackOnError, commitBlock;
  int commitBlockCount;
  bool withOnError;
  TImportErrorDecision decision;
  std::vector<int> failing;
  TImportState state;
  std::vector<int> kept;  // rows in the destination afterwards
  int64_t inserted, failed;
  size_t asked;
};

// Ten rows in blocks of two: blocks 1-2, 3-4, 5-6, 7-8, 9-10.
TEST_F(ImportRun, ErrorDecisionsKeepWhatTheTransactionSettingsPromise) {
  using D = TImportErrorDecision;
  using S = TImportState;
  // A block that is refused and passed over has its rows sent again one at a time: only the
  // refused row is lost. A stop leaves the block as it failed.
  std::vector<int> all9 = {1, 2, 3, 4, 6, 7, 8, 9, 10};
  // With row 5 failing, block 3 (rows 5 and 6) is refused. If the run goes on, row 6 arrives when
  // sent again: 9 inserted, 1 failed. If it stops, both rows fail and rows 7 to 10 are not
  // counted: 4 inserted, 2 failed. A rollback of the run's transaction also turns the 4 rows
  // stored before into failed ones: 0 inserted, 4 + 2 = 6 failed.
  const DecisionCase cases[] = {
      {"blocks alone, ignore", false, false, 0, true, D::iedIgnore, {5}, S::isCompletedWithErrors, all9, 9, 1, 1},
      {"blocks alone, ignore all asks once",
       false,
       false,
       0,
       true,
       D::iedIgnoreAll,
       {5, 9},
       S::isCompletedWithErrors,
       {1, 2, 3, 4, 6, 7, 8, 10},
       8,
       2,
       1},
      {"blocks alone, abort keeps earlier blocks",
       false,
       false,
       0,
       true,
       D::iedAbort,
       {5},
       S::isInterrupted,
       Range(1, 4),
       4,
       2,
       1},
      {"blocks alone, no decision callback goes on",
       false,
       false,
       0,
       false,
       D::iedAbort,
       {5},
       S::isCompletedWithErrors,
       all9,
       9,
       1,
       0},
      {"groups of three, ignore keeps the group and its good rows",
       false,
       true,
       3,
       true,
       D::iedIgnore,
       {5},
       S::isCompletedWithErrors,
       all9,
       9,
       1,
       1},
      {"groups of two, rollback keeps committed groups",
       false,
       true,
       2,
       true,
       D::iedRollback,
       {5},
       S::isInterrupted,
       Range(1, 4),
       4,
       2,
       1},
      {"run transaction, ignore", true, false, 0, true, D::iedIgnore, {5}, S::isCompletedWithErrors, all9, 9, 1, 1},
      {"run transaction, rollback takes back the rows inserted before",
       true,
       false,
       0,
       true,
       D::iedRollback,
       {5},
       S::isInterrupted,
       {},
       0,
       6,
       1},

      {"run transaction, abort commits what was copied",
       true,
       false,
       0,
       true,
       D::iedAbort,
       {5},
       S::isInterrupted,
       Range(1, 4),
       4,
       2,
       1},
      {"run transaction, no decision callback goes on",
       true,
       false,
       0,
       false,
       D::iedAbort,
       {5},
       S::isCompletedWithErrors,
       all9,
       9,
       1,
       0},
      {"run transaction with block commits counts every block",
       true,
       true,
       2,
       true,
       D::iedIgnore,
       {5},
       S::isCompletedWithErrors,
       all9,
       9,
       1,
       1},
  };
  // Each case once with blocks run at once and once with each block's result read only
  // after the next block is formatted.
  for (const bool split : {false, true})
    for (const DecisionCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (split ? ", result read after the next block" : ""));
      engineObject.SplitSend = split;
      dest.Tables.clear();
      // A snapshot left by a case that went wrong would make the next case's StartTransaction
      // throw, so it is dropped along with the tables.
      dest.Snapshot.reset();
      log.clear();
      asked.clear();
      progress.clear();
      project.ImportTableList().Clear();
      UseSource(SourceRows(c.failing));
      AddTable("src", "dst", {"id", "name"});
      auto& d = project.DataOptions();
      d.RollbackOnError = c.rollbackOnError;
      d.CommitBlock = c.commitBlock;
      // In groups of two, blocks 1 and 2 are committed before block 3 opens the next group. A
      // rollback at block 3 therefore cannot reach rows 1 to 4.
      d.CommitBlockCount = c.commitBlockCount;
      decision = c.decision;
      Run(c.withOnError);
      EXPECT_EQ(run->ResultState, c.state) << run->ResultText;
      EXPECT_EQ(dest.Ids("dst"), c.kept);
      EXPECT_FALSE(dest.Snapshot.has_value()) << "a transaction was left open";
      EXPECT_EQ(run->RecordsInserted, c.inserted);
      EXPECT_EQ(run->RecordsFailed, c.failed);
      // The counts are what the destination holds, of the rows that went there.
      EXPECT_EQ(run->RecordsInserted, int64_t(c.kept.size()));
      // Also true after a stop: rows read for a block that never went out are in none of the three
      // counters.
      EXPECT_EQ(run->RecordsProcessed, run->RecordsInserted + run->RecordsFailed);
      // Starts at -1 so that a run that reports no counters at all fails the checks below.
      int64_t lastRead = -1, lastInserted = -1;
      for (auto& [code, value] : progress) {
        if (code == ImportProgress::RowsRead) lastRead = std::stoll(value);
        if (code == ImportProgress::RowsInserted) lastInserted = std::stoll(value);
      }
      EXPECT_EQ(lastRead, run->RecordsProcessed) << "the counters shown last";
      EXPECT_EQ(lastInserted, run->RecordsInserted);
      const bool rolledBack = std::find_if(progress.begin(), progress.end(), [](const auto& p) {
                                return p.first == ImportProgress::RunRolledBack;
                              }) != progress.end();
      // Rolling back a single block group is not reported with this code, so the case with groups
      // of two must not show it.
      EXPECT_EQ(rolledBack, c.rollbackOnError && c.decision == D::iedRollback);
      EXPECT_EQ(asked.size(), c.asked);
      EXPECT_TRUE(Logged("! Error: Duplicate entry or syntax error near 'FAIL'")) << LogText();
      if (c.state == S::isInterrupted) {
        EXPECT_TRUE(Logged("Execution aborted."));
        EXPECT_EQ(run->ResultText, "Interrupted by user!");
        // With split sending, rows 7 and 8 have been read by the time block 3 fails, and still
        // must not be counted.
        EXPECT_EQ(run->RecordsProcessed, 6) << "a stop at the failing block";
      } else {
        EXPECT_TRUE(Logged("Records failed: " + std::to_string(c.failed))) << LogText();
        // One failed row is enough for the table not to count as copied, even when the other nine
        // arrived.
        EXPECT_NE(run->ResultText.find("0 of 1 object(s) has been copied successfully."), std::string::npos);
        // The row number appears for the row that was refused when its block was sent again. Row 6
        // shared the block but arrived, so it has no such line.
        EXPECT_TRUE(Logged("! Error: Table dst, row 5: Duplicate entry or syntax error near 'FAIL'")) << LogText();
        EXPECT_FALSE(Logged("! Error: Table dst, row 6: Duplicate entry or syntax error near 'FAIL'")) << LogText();
      }
    }
}

// "Rollback on error" with Ignore at a first refused block and Rollback at a later one, in
// the next table: the rollback takes back every row of the run, the table before included,
// and the counts say so: the stopped table's inserted rows count as failed, the run log and
// progress 108 give what was taken back, and nothing the stopped table read after its last
// block is counted as processed.
TEST_F(ImportRun, ARollbackAfterAnIgnoreTakesBackTheCountsOfTheWholeRun) {
  for (const bool split : {false, true}) {
    SCOPED_TRACE(split ? "result read after the next block" : "blocks run at once");
    engineObject.SplitSend = split;
    dest.Tables.clear();
    dest.Snapshot.reset();
    log.clear();
    progress.clear();
    project.ImportTableList().Clear();
    UseSource(SourceRows({3, 7}));
    AddTable("src", "first", {"id", "name"});
    AddTable("src", "second", {"id", "name"});
    auto& d = project.DataOptions();
    d.RecordsInBlock = 2;
    d.RollbackOnError = true;
    d.CommitBlock = false;
    // first: Ignore at row 3, Ignore at row 7; second: Rollback at row 3.
    decisions = {TImportErrorDecision::iedIgnore, TImportErrorDecision::iedIgnore, TImportErrorDecision::iedRollback};
    // In the table first, blocks 3-4 and 7-8 are refused and sent again, leaving 8 rows stored. In
    // second, rows 1 and 2 are stored before block 3-4 brings the Rollback, so its 4 processed
    // rows all count as failed. The rollback takes back 8 + 2 = 10 rows. The "inserted: 8" line
    // was logged when first ended, before the rollback.
    Run();
    EXPECT_EQ(run->ResultState, TImportState::isInterrupted);
    EXPECT_TRUE(dest.Ids("first").empty());
    EXPECT_TRUE(dest.Ids("second").empty());
    EXPECT_EQ(run->RecordsProcessed, 4) << "the block of rows 5 and 6 never went out";
    EXPECT_EQ(run->RecordsInserted, 0);
    EXPECT_EQ(run->RecordsFailed, 4);
    EXPECT_TRUE(Logged("Records inserted: 8")) << LogText();
    EXPECT_TRUE(Logged("Records processed: 4")) << LogText();
    EXPECT_TRUE(Logged("Records inserted: 0")) << LogText();
    EXPECT_TRUE(Logged("Records failed: 4")) << LogText();
    EXPECT_TRUE(
        Logged("The rollback took back the 10 row(s) this run had inserted or updated: the destination holds none of "
               "them."))
        << LogText();
    EXPECT_NE(
        std::find(progress.begin(), progress.end(), std::pair<int, std::string>{ImportProgress::RunRolledBack, "10"}),
        progress.end());
    int64_t lastRead = -1;
    for (auto& [code, value] : progress)
      if (code == ImportProgress::RowsRead) lastRead = std::stoll(value);
    EXPECT_EQ(lastRead, 4);
  }
}

// Refused rows at the start, in the middle and at the end of blocks of five, two of them in
// one block, in every transaction mode, with the block run at once and with its result read
// after the next block: the refused rows alone fail, each with its own message; the decision
// on a block holds for all its rows (Ignore asks once a block, Ignore All once),
// the run without a decision callback goes on; an Abort leaves the failing block whole.
TEST_F(ImportRun, ARefusedBlockIsSentAgainRowByRowWhenTheRunGoesOn) {
  using D = TImportErrorDecision;
  struct Mode {
    const char* name;
    bool rollbackOnError, commitBlock, tempTable;
  };
  const Mode modes[] = {
      {"blocks alone", false, false, false},
      {"groups of two", false, true, false},
      {"run transaction", true, false, false},
      {"run transaction with block commits", true, true, false},
      {"temporary table, blocks alone", false, false, true},
      {"temporary table in groups of two", false, true, true},
  };
  struct Answer {
    bool withOnError;
    D decision;
    size_t asked;
  };
  // The last number is the questions expected. Three rows are refused, but in two blocks, and rows
  // sent again raise no question of their own: two for Ignore, one for Ignore All, none without a
  // callback.
  const Answer answers[] = {{true, D::iedIgnore, 2}, {true, D::iedIgnoreAll, 1}, {false, D::iedAbort, 0}};
  // In blocks of five, the first block loses its first and last row and the second its middle one,
  // which leaves seven rows.
  const std::vector<int> failing = {1, 5, 8};
  const std::vector<int> kept = {2, 3, 4, 6, 7, 9, 10};
  for (const bool split : {false, true})
    for (const Mode& m : modes)
      for (const Answer& a : answers) {
        SCOPED_TRACE(std::string(m.name) + ", decision " + std::to_string(int(a.decision)) +
                     (a.withOnError ? "" : " (no callback)") + (split ? ", result read after the next block" : ""));
        engineObject.SplitSend = split;
        dest.Tables.clear();
        dest.Snapshot.reset();
        dest.Executed.clear();
        log.clear();
        asked.clear();
        project.ImportTableList().Clear();
        UseSource(SourceRows(failing));
        AddTable("src", "dst", {"id", "name"}).DataImportMode =
            m.tempTable ? TDataImportMode::dimInsertNew : TDataImportMode::dimInsertAll;
        // The update modes belong to runs that fill existing tables, so the temporary-table cases
        // need this flag besides dimInsertNew.
        importDataOnly = m.tempTable;
        auto& d = project.DataOptions();
        d.RecordsInBlock = 5;
        d.RollbackOnError = m.rollbackOnError;
        d.CommitBlock = m.commitBlock;
        d.CommitBlockCount = 2;
        decision = a.decision;
        Run(a.withOnError);
        EXPECT_EQ(run->ResultState, TImportState::isCompletedWithErrors) << run->ResultText << LogText();
        // Compared in order: rows sent again must arrive before the rows of the next block.
        EXPECT_EQ(dest.Ids("dst"), kept) << LogText();
        EXPECT_EQ(run->RecordsInserted, 7);
        EXPECT_EQ(run->RecordsFailed, 3);
        EXPECT_EQ(asked.size(), a.asked) << JoinStrings(asked, "\n");
        EXPECT_FALSE(dest.Snapshot.has_value()) << "a transaction was left open";
        // Goes through good rows as well, since a row that only shared a refused block must have
        // no error line.
        for (int row = 1; row <= 10; ++row) {
          const bool refused = std::find(failing.begin(), failing.end(), row) != failing.end();
          EXPECT_EQ(Logged("! Error: Table dst, row " + std::to_string(row) +
                           ": Duplicate entry or syntax error near 'FAIL'"),
                    refused)
              << row << "\n"
              << LogText();
        }
        EXPECT_TRUE(Logged("Records failed: 3")) << LogText();
      }
  // The last mode of the loop left it on, and what follows is a plain insert.
  importDataOnly = false;
  // An abort at the first refused block: that block fails whole and nothing is sent again.
  for (const bool split : {false, true}) {
    SCOPED_TRACE(split ? "abort, result read after the next block" : "abort");
    engineObject.SplitSend = split;
    dest.Tables.clear();
    dest.Executed.clear();
    log.clear();
    asked.clear();
    project.ImportTableList().Clear();
    UseSource(SourceRows({3}));
    AddTable("src", "dst", {"id", "name"});
    auto& d = project.DataOptions();
    d.RecordsInBlock = 5;
    d.RollbackOnError = false;
    d.CommitBlock = false;
    decision = D::iedAbort;
    Run();
    EXPECT_EQ(run->ResultState, TImportState::isInterrupted);
    EXPECT_TRUE(dest.Ids("dst").empty());
    // Rows 1, 2, 4 and 5 would have been accepted by themselves, but after an Abort the block is
    // not taken apart, so all five count as failed. With split sending the second block is
    // formatted by then and must not go out either, which leaves one executed statement.
    EXPECT_EQ(run->RecordsFailed, 5);
    EXPECT_EQ(dest.Executed.size(), 1u) << "no row was sent again";
  }
}

// Rows refused on their own (a value the formatter cannot write) are counted as failed where
// they are, also when every row of a block is refused; the others are inserted and counted.
TEST_F(ImportRun, RowsRefusedOnTheirOwnLeaveTheCountsEqualToWhatArrived) {
  struct Mode {
    const char* name;
    bool rollbackOnError, commitBlock, tempTable, script;
  };
  const Mode modes[] = {
      {"blocks alone", false, false, false, false},
      {"groups of two", false, true, false, false},
      {"run transaction", true, false, false, false},
      {"temporary table in groups of two", false, true, true, false},
      {"temporary table, run transaction", true, true, true, false},
      {"script in groups of two", false, true, false, true},
  };
  // Chosen so that with some block sizes whole blocks vanish: at the start, two in a row in the
  // middle, or at the end, where an open group must be closed with no block left to do it. The
  // last set leaves nothing to insert at all.
  const std::vector<int> refusedSets[] = {{1, 2}, {3, 4, 5, 6}, {9, 10}, {2, 4, 6, 8, 10}, Range(2, 10), Range(1, 10)};
  // Such a row is turned down while it is formatted and never reaches the destination. A FAIL row,
  // in contrast, is refused there together with its block.
  engineObject.RefusedValue = "REFUSE";
  for (const std::vector<int>& refused : refusedSets) {
    std::vector<std::string> setup = {"CREATE TABLE src (id INTEGER PRIMARY KEY, name VARCHAR(300))"};
    std::vector<int> kept;
    for (int i = 1; i <= 10; ++i) {
      const bool big = std::find(refused.begin(), refused.end(), i) != refused.end();
      setup.push_back("INSERT INTO src VALUES (" + std::to_string(i) + ", '" +
                      (big ? "REFUSE" : "r" + std::to_string(i)) + "')");
      if (!big) kept.push_back(i);
    }
    // One source serves all modes and block sizes of a set, as the runs only read from it.
    UseSource(setup);
    for (const int blockSize : {1, 2, 3, 10})
      for (const Mode& m : modes)
        for (const bool split : {false, true}) {
          SCOPED_TRACE(std::string(m.name) + ", blocks of " + std::to_string(blockSize) + ", " +
                       std::to_string(refused.size()) + " refused from " + std::to_string(refused.front()) +
                       (split ? ", result read after the next block" : ""));
          engineObject.SplitSend = split;
          dest.Tables.clear();
          dest.Snapshot.reset();
          log.clear();
          progress.clear();
          project.ImportTableList().Clear();
          AddTable("src", "dst", {"id", "name"}).DataImportMode =
              m.tempTable ? TDataImportMode::dimInsertNew : TDataImportMode::dimInsertAll;
          importDataOnly = m.tempTable;
          project.ScriptMode = m.script;
          // Script cases share one file name, so the row count below holds only if each run begins
          // the file anew.
          project.DestSQLScript().FileName = dir + "/refused.sql";
          auto& d = project.DataOptions();
          d.RecordsInBlock = blockSize;
          d.RollbackOnError = m.rollbackOnError;
          d.CommitBlock = m.commitBlock;
          d.CommitBlockCount = 2;
          Run();
          EXPECT_EQ(run->ResultState, TImportState::isCompletedWithErrors) << run->ResultText;
          EXPECT_EQ(run->RecordsProcessed, 10);
          EXPECT_EQ(run->RecordsFailed, int64_t(refused.size()));
          EXPECT_EQ(run->RecordsInserted, int64_t(kept.size()));
          // The count may stay or grow but never fall. It would fall if the failures of a block
          // that was refused completely were taken off the rows of the next block.
          int64_t last = 0;
          for (auto& [code, value] : progress)
            if (code == ImportProgress::RowsInserted) {
              EXPECT_GE(std::stoll(value), last) << "the inserted count went down";
              last = std::stoll(value);
            }
          EXPECT_FALSE(dest.Snapshot.has_value()) << "a transaction was left open";
          if (m.script) {
            std::ifstream f(project.DestSQLScript().FileName, std::ios::binary);
            std::string line;
            // Each START adds one and each COMMIT takes one away, so a group left open ends above
            // 0. Lines that begin with a bracket are the rows.
            int open = 0, rows = 0;
            while (std::getline(f, line)) {
              if (StartsStr("START TRANSACTION;", line)) ++open;
              if (StartsStr("COMMIT;", line)) --open;
              if (StartsStr("(", line)) ++rows;
            }
            EXPECT_EQ(open, 0) << "a group is not committed in the script";
            EXPECT_EQ(rows, int(kept.size()));
          } else {
            EXPECT_EQ(dest.Ids("dst"), kept);
            // True for the modes without a temporary table as well, since the lookup then yields a
            // new, empty one.
            EXPECT_TRUE(dest.Tables["tmp_dst"].empty());
          }
        }
  }
  project.ScriptMode = false;
}

TEST_F(ImportRun, FailedSQLLogHoldsTheFailingBlockAndItsError) {
  UseSource(SourceRows({5}));
  AddTable("src", "dst", {"id", "name"});
  auto& d = project.DataOptions();
  d.UseSQLLogFile = true;
  d.SQLLogFileName = dir + "/failed.sql";
  Run();
  EXPECT_EQ(run->ResultState, TImportState::isCompletedWithErrors);
  bool bom = false;
  const std::u16string text = ReadUtf16File(d.SQLLogFileName, bom);
  EXPECT_TRUE(bom);
  // The failed block, then the row of it that fails alone when its rows are sent again.
  EXPECT_EQ(Utf16ToUtf8(text),
            "INSERT INTO `dst`(`id`, `name`) VALUES\r\n(5,'FAIL'),\r\n(6,'r6')\r\n"
            "/* Error: Duplicate entry or syntax error near 'FAIL' */\r\n\r\n"
            "INSERT INTO `dst`(`id`, `name`) VALUES\r\n(5,'FAIL')\r\n"
            "/* Error: Duplicate entry or syntax error near 'FAIL' */\r\n\r\n");

  // Every block, numbered, when not only the failed ones are logged.
  d.SQLLogFailedOnly = false;
  dest.Tables.clear();
  Run();
  const std::string all = Utf16ToUtf8(ReadUtf16File(d.SQLLogFileName, bom));
  std::string expected;
  int no = 0;
  // Appends one logged statement with the next number, so the calls below have to follow the order
  // of execution.
  const auto statement = [&](const std::string& rows) {
    expected += "\r\n/* Statement: " + std::to_string(++no) + " */\r\nINSERT INTO `dst`(`id`, `name`) VALUES\r\n" +
                rows + "\r\n";
  };
  const std::string error = "/* Error: Duplicate entry or syntax error near 'FAIL' */\r\n\r\n";
  statement("(1,'r1'),\r\n(2,'r2')");
  statement("(3,'r3'),\r\n(4,'r4')");
  statement("(5,'FAIL'),\r\n(6,'r6')");
  expected += error;
  statement("(5,'FAIL')");
  expected += error;
  statement("(6,'r6')");
  statement("(7,'r7'),\r\n(8,'r8')");
  statement("(9,'r9'),\r\n(10,'r10')");
  EXPECT_EQ(all, expected);
  // Five blocks plus the two rows of the refused block that were sent again one by one.
  EXPECT_EQ(run->StatementNo, 7);
}

// A statement of several megabytes goes into the log in pieces: characters of two, three and
// four bytes across the pieces' ends arrive whole.
TEST_F(ImportRun, SQLLogOfALargeStatementIsTheStatement) {
  // SQLite builds the value itself: 300000 letters are each replaced by ten bytes, which gives
  // three million bytes from a short setup statement.
  UseSource(
      {"CREATE TABLE src (id INTEGER, name TEXT)",
       "INSERT INTO src VALUES (1, replace(printf('%.300000c', 'x'), 'x', CAST(X'61E282ACF09D849EC3BC' AS TEXT)))"});
  AddTable("src", "dst", {"id", "name"});
  auto& d = project.DataOptions();
  d.UseSQLLogFile = true;
  d.SQLLogFileName = dir + "/all.sql";
  d.SQLLogFailedOnly = false;
  Run();
  EXPECT_EQ(run->ResultState, TImportState::isCompleted) << LogText();
  std::string value;
  for (int i = 0; i < 300000; ++i) value += "a€𝄞ü";
  bool bom = false;
  // A plain comparison inside EXPECT_TRUE, so a mismatch does not print two texts of several
  // megabytes.
  EXPECT_TRUE(Utf16ToUtf8(ReadUtf16File(d.SQLLogFileName, bom)) ==
              "\r\n/* Statement: 1 */\r\nINSERT INTO `dst`(`id`, `name`) VALUES\r\n(1,'" + value + "')\r\n");
}

TEST_F(ImportRun, FailedOnlyLogWithoutFailuresIsEmpty) {
  UseSource(SourceRows({}));
  AddTable("src", "dst", {"id"});
  project.DataOptions().UseSQLLogFile = true;
  project.DataOptions().SQLLogFileName = dir + "/none.sql";
  Run();
  EXPECT_EQ(run->ResultState, TImportState::isCompleted);
  std::ifstream f(dir + "/none.sql", std::ios::binary);
  ASSERT_TRUE(f.good());
  // The file is created but stays without even a byte-order mark, so the first look meets its end.
  EXPECT_EQ(f.peek(), std::char_traits<char>::eof());
}

TEST_F(ImportRun, AFileThatCannotBeCreatedAbortsTheRun) {
  UseSource(SourceRows({}));
  AddTable("src", "dst", {"id"});
  project.DataOptions().UseSQLLogFile = true;
  // The folder does not exist, so the log file cannot be created.
  project.DataOptions().SQLLogFileName = dir + "/missing/folder/log.sql";
  Run();
  // A different state from isInterrupted, which a stop by decision or by AbortRequested leads to.
  // No statement may have run by then, as the check on Executed shows.
  EXPECT_EQ(run->ResultState, TImportState::isAborted);
  EXPECT_NE(run->ResultText.find("missing/folder/log.sql"), std::string::npos) << run->ResultText;
  EXPECT_TRUE(EndsText("\r\nImport process aborted!", run->ResultText));
  EXPECT_TRUE(dest.Executed.empty());
}

TEST_F(ImportRun, AbortRequestStopsAtTheNextRow) {
  for (const bool split : {false, true}) {
    SCOPED_TRACE(split ? "result read after the next block" : "blocks run at once");
    engineObject.SplitSend = split;
    dest.Tables.clear();
    log.clear();
    progress.clear();
    project.ImportTableList().Clear();
    UseSource(SourceRows({}));
    AddTable("src", "dst", {"id", "name"});
    // The request comes while row 5 is reported, before row 6 would complete block 3, so four rows
    // remain. With split sending, block 2 may still be out at that moment; its result has to be
    // read and counted all the same.
    abortAtRow = 5;
    Run();
    EXPECT_EQ(run->ResultState, TImportState::isInterrupted);
    EXPECT_EQ(dest.Ids("dst"), Range(1, 4));
    EXPECT_EQ(run->RecordsInserted, 4);
    EXPECT_TRUE(Logged("! Interrupted by user!"));
    EXPECT_EQ(progress.back(), (std::pair<int, std::string>{7, "Interrupted by user!"}));
  }
}

// A stop asked for while a block's result is handled (here at its count) keeps the next
// block out of the destination, though that block is already read and formatted.
TEST_F(ImportRun, AbortRequestWhileABlockIsCountedSendsNoFurtherBlock) {
  for (const bool split : {false, true}) {
    SCOPED_TRACE(split ? "result read after the next block" : "blocks run at once");
    engineObject.SplitSend = split;
    dest.Tables.clear();
    dest.Executed.clear();
    project.ImportTableList().Clear();
    UseSource(SourceRows({}));
    AddTable("src", "dst", {"id", "name"});
    bool stopAsked = false;
    // Built without Run, because the request depends on the inserted count and needs its own
    // progress callback.
    auto engine = GetGlobalEngine()->CreateImportEngine();
    engine->SourceDatabase = source.get();
    engine->DestDatabase = &dest;
    engine->ProjectInfo = &project;
    engine->OnProgress = [&](TBaseImportEngine& sender, int code, int64_t value, const std::string&) {
      // The count reaches 4 when block 2 is settled. stopAsked keeps the request to one time and
      // proves afterwards that it was made.
      if (code == ImportProgress::RowsInserted && value == 4 && !stopAsked) stopAsked = sender.AbortRequested = true;
    };
    engine->Execute();
    EXPECT_TRUE(stopAsked);
    EXPECT_EQ(engine->ResultState, TImportState::isInterrupted);
    EXPECT_EQ(dest.Ids("dst"), Range(1, 4));
    EXPECT_EQ(dest.Executed.size(), 2u);
    EXPECT_EQ(engine->RecordsProcessed, 4) << "stopped at the first row after the counted block, which never went out";
    EXPECT_FALSE(dest.Sent.has_value());
  }
}

// Blocks of two, row 5 fails: block 3 fails while block 4 is already read and formatted.
// It is still reported with its own statement, counted alone, and decided on before block
// 4 reaches the destination.
TEST_F(ImportRun, AFailingBlockIsReportedWithItsOwnStatementAfterTheNextIsFormatted) {
  engineObject.SplitSend = true;
  UseSource(SourceRows({5}));
  AddTable("src", "dst", {"id", "name"});
  auto& d = project.DataOptions();
  d.UseSQLLogFile = true;
  d.SQLLogFileName = dir + "/failed.sql";
  const std::string block3 = "INSERT INTO `dst`(`id`, `name`) VALUES\r\n(5,'FAIL'),\r\n(6,'r6')\r\n";
  // Counters and destination as they are inside OnError. The order of events could not be read
  // from the values left after the run.
  struct AtDecision {
    int64_t read, inserted, failed;
    std::string lastExecuted;
    bool blockAtServer;
  };
  std::vector<AtDecision> seen;
  run = GetGlobalEngine()->CreateImportEngine();
  run->SourceDatabase = source.get();
  run->DestDatabase = &dest;
  run->ProjectInfo = &project;
  run->OnLog = [this](TBaseImportEngine&, const std::string& text, bool, bool isError, bool) {
    log.push_back((isError ? "! " : "") + text);
  };
  run->OnProgress = [this](TBaseImportEngine&, int code, int64_t value, const std::string& text) {
    progress.emplace_back(code, text.empty() ? std::to_string(value) : text);
  };
  run->OnError = [&](TBaseImportEngine& sender, const Exception& e, TImportErrorDecision& answer) {
    asked.push_back(e.what());
    seen.push_back({sender.RecordsProcessed, sender.RecordsInserted, sender.RecordsFailed, dest.Executed.back(),
                    dest.Sent.has_value()});
    answer = TImportErrorDecision::iedIgnore;
  };
  run->Execute();
  EXPECT_EQ(run->ResultState, TImportState::isCompletedWithErrors) << run->ResultText;
  EXPECT_GE(dest.MostRowsReadWhileSent, 2) << "the next block was not read while one was at the server";
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(asked[0], "Duplicate entry or syntax error near 'FAIL'");
  // Rows 7 and 8 are read and formatted while block 3 waits, whereas inserted still covers blocks
  // 1 and 2 only.
  EXPECT_EQ(seen[0].read, 8);  // block 4 is formatted
  EXPECT_EQ(seen[0].inserted, 4);
  EXPECT_EQ(seen[0].failed, 0) << "which of the block's rows fail is known once they went again";
  EXPECT_EQ(seen[0].lastExecuted, block3) << "block 4 went out before block 3 was decided on";
  EXPECT_FALSE(seen[0].blockAtServer);
  EXPECT_EQ(dest.Ids("dst"), (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9, 10}));
  EXPECT_EQ(run->RecordsInserted, 9);
  EXPECT_EQ(run->RecordsFailed, 1);
  EXPECT_TRUE(Logged("Records failed: 1")) << LogText();
  // The error comes in the table's own reports, before its end.
  auto at = [&](int code, const std::string& value) {
    // Gives the place of the first report with this code and value, or the end of the list when
    // there is none, so a missing report on the left of EXPECT_LT fails the check.
    return std::find(progress.begin(), progress.end(), std::pair<int, std::string>{code, value}) - progress.begin();
  };
  EXPECT_LT(at(ImportProgress::RowsFailed, "1"), at(ImportProgress::TableDone, "0"));
  EXPECT_LT(at(ImportProgress::RowsRead, "8"), at(ImportProgress::RowsFailed, "1"));
  EXPECT_LT(at(ImportProgress::RowsInserted, "9"), at(ImportProgress::TableDone, "0"));
  bool bom = false;
  EXPECT_EQ(Utf16ToUtf8(ReadUtf16File(d.SQLLogFileName, bom)),
            block3 + "/* Error: Duplicate entry or syntax error near 'FAIL' */\r\n\r\n" +
                "INSERT INTO `dst`(`id`, `name`) VALUES\r\n(5,'FAIL')\r\n" +
                "/* Error: Duplicate entry or syntax error near 'FAIL' */\r\n\r\n");
}

TEST_F(ImportRun, RowFilterIsOnlyEverACondition) {
  UseSource(SourceRows({}));
  // The text after the semicolon would be a second statement. The filter must be refused before it
  // reaches the source, which fails this table alone.
  AddTable("src", "bad", {"id"}).SourceWhereFilter = "id > 8; DELETE FROM src";
  // A semicolon inside a string literal is part of the condition and must be accepted; rows 9 and
  // 10 match.
  AddTable("src", "good", {"id"}).SourceWhereFilter = "name <> 'a;b' AND id > 8";
  Run();
  EXPECT_EQ(run->ResultState, TImportState::isCompletedWithErrors);
  EXPECT_TRUE(dest.Ids("bad").empty());
  EXPECT_EQ(dest.Ids("good"), (std::vector<int>{9, 10}));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("row filter of table src"), std::string::npos) << asked[0];
  // Ten rows are still there, so the DELETE in the refused filter did not run.
  TDataSet* q = source->OpenQuery("SELECT COUNT(*) FROM src", 0);
  EXPECT_EQ(q->Fields(0).AsInteger(), 10);
  q->Close();
}

// An Access source's filter is read with the Access dialect before any row is: "!=", which
// the Access reader would evaluate, is no Access SQL and fails its table.
TEST_F(ImportRun, AccessRowFiltersAreCheckedWithTheAccessDialect) {
  TV_REQUIRE_SHARED_DATA();
  project.SourceDatabase().SetConnectionKind(TSourceConnectionKind::sckMSAccess);
  AddTable("Orders", "bad", {"OrderID"}).SourceWhereFilter = "[ShipCountry] != 'USA'";
  // The literal is in lower case although the comparison query below uses 'USA': Access compares
  // text without regard to case, so both must find the same rows.
  AddTable("Orders", "good", {"OrderID"}).SourceWhereFilter = "[Orders]![ShipCountry] = 'usa' AND [Freight] > 100";
  project.DataOptions().RecordsInBlock = 500;
  accessSource = std::make_unique<TAccessDatabase>();
  accessSource->SetName(testenv::SharedFile("access/nwind.mdb"));
  ASSERT_TRUE(accessSource->Connect());
  Run();
  EXPECT_EQ(run->ResultState, TImportState::isCompletedWithErrors);
  ASSERT_EQ(asked.size(), 1u);
  // The position is that of the equals sign: [ShipCountry] takes 13 characters, the blank is the
  // 14th, "!" the 15th and "=" the 16th.
  EXPECT_EQ(asked[0],
            "The row filter of table Orders was refused: it is no condition of Access SQL (Unexpected token \"=\" at "
            "line 1, pos 16). Filter: [ShipCountry] != 'USA'");
  EXPECT_TRUE(dest.Tables["bad"].empty());
  TDataSet* q =
      accessSource->OpenQuery("SELECT COUNT(*) FROM [Orders] WHERE [ShipCountry] = 'USA' AND [Freight] > 100", 0);
  // Guards the next check, which would also hold if both sides were 0.
  EXPECT_GT(q->Fields(0).AsInteger(), 0);
  EXPECT_EQ(int64_t(dest.Tables["good"].size()), q->Fields(0).AsInteger());
  q->Close();
}

TEST_F(ImportRun, UserScriptsSkipDelimitersAndTheirFailuresCount) {
  UseSource(SourceRows({}));
  AddTable("src", "dst", {"id", "name"});
  importDataOnly = true;
  auto& s = project.UserScripts();
  // One real statement followed by empty ones, which must not be sent or counted as failures.
  s.SourceDB.BeforeImport.SetText("UPDATE src SET name = 'changed' WHERE id = 1;\n\n;\n");
  // Splits into SELECT 1, ended by $$, then SELECT broken and SELECT 2. The DELIMITER lines are
  // for the parser and are not sent. The failing statement is therefore number 2, and the Ignore
  // decision lets the third one run.
  s.DestDB.BeforeImport.SetText("DELIMITER $$\nSELECT 1$$\nDELIMITER ;\n\nSELECT broken;\nSELECT 2;\n");
  Run();
  EXPECT_EQ(run->ResultState, TImportState::isCompletedWithErrors) << run->ResultText;
  EXPECT_EQ(run->UserScriptFailures, 1);
  EXPECT_TRUE(StartsStr("Data copying process is completed with error(s)!", run->ResultText)) << run->ResultText;
  // A failed script statement changes the outcome of the run but not the count of copied tables.
  EXPECT_NE(run->ResultText.find("1 of 1 object(s) has been copied successfully."), std::string::npos);
  std::vector<std::string> scriptStatements;
  for (const std::string& sql : dest.Executed)
    if (!StartsStr("INSERT", sql)) scriptStatements.push_back(Trim(sql));
  EXPECT_EQ(scriptStatements, (std::vector<std::string>{"SELECT 1", "SELECT broken", "SELECT 2"}));
  EXPECT_TRUE(Logged("! Statement 2. Duplicate entry or syntax error near broken")) << LogText();
  EXPECT_TRUE(Logged("Execution completed with error(s)."));
  EXPECT_EQ(dest.Tables["dst"][0], "(1,'changed')");  // the source script ran before the copy
}

TEST_F(ImportRun, FailingBeforeScriptWithAbortOnErrorStopsAnUnattendedRun) {
  UseSource(SourceRows({}));
  AddTable("src", "dst", {"id"});
  importDataOnly = true;
  project.UserScripts().DestDB.BeforeImport.SetText("SELECT broken;");
  // Without a callback a refused row block lets the run go on; for a user script this setting
  // decides instead, and the run ends before any row is copied.
  project.UserScripts().DestDB.AbortOnError = true;
  Run(false);
  EXPECT_EQ(run->ResultState, TImportState::isInterrupted);
  EXPECT_TRUE(dest.Tables["dst"].empty());
}

TEST_F(ImportRun, UpdateModeMovesEveryBlockThroughTheTemporaryTable) {
  UseSource(SourceRows({}));
  AddTable("src", "dst", {"id", "name"}).DataImportMode = TDataImportMode::dimInsertNew;
  importDataOnly = true;
  auto& d = project.DataOptions();
  d.RollbackOnError = true;
  d.CommitBlock = true;
  d.CommitBlockCount = 2;
  Run();
  EXPECT_EQ(run->ResultState, TImportState::isCompleted) << run->ResultText;
  EXPECT_EQ(dest.Ids("dst"), Range(1, 10));
  // The destination ignores DROP TABLE, so an empty tmp_dst means it was truncated after the last
  // MOVE. That each id is in dst just once shows the same for the blocks before.
  EXPECT_TRUE(dest.Tables["tmp_dst"].empty());
  EXPECT_EQ(run->RecordsInserted, 10);
  EXPECT_TRUE(Logged("Records updated: 0"));
  ASSERT_FALSE(dest.Executed.empty());
  // The table must exist before the first block and is dropped after everything else, the last
  // MOVE and TRUNCATE included.
  EXPECT_EQ(dest.Executed.front(), "CREATE TABLE `tmp_dst` LIKE `dst`");
  EXPECT_EQ(dest.Executed.back(), "DROP TABLE `tmp_dst`");
  EXPECT_TRUE(StartsStr("INSERT INTO `tmp_dst`(`id`, `name`) VALUES", dest.Executed[1]));
  EXPECT_EQ(dest.Commits, 1);  // the run's one transaction
}

TEST_F(ImportRun, ScriptGroupsOfThreeBlocks) {
  UseSource(SourceRows({}));
  AddTable("src", "dst", {"id"});
  project.ScriptMode = true;
  project.DestSQLScript().FileName = dir + "/groups.sql";
  auto& d = project.DataOptions();
  d.RecordsInBlock = 1;
  d.CommitBlock = true;
  d.CommitBlockCount = 3;
  d.CommentBlocks = true;    // blocks of one row carry no comment
  d.RollbackOnError = true;  // a script groups its blocks whatever this says
  Run();
  ASSERT_EQ(run->ResultState, TImportState::isCompleted) << run->ResultText;
  std::ifstream f(project.DestSQLScript().FileName, std::ios::binary);
  std::string line, shape;
  while (std::getline(f, line)) {
    if (StartsStr("START TRANSACTION;", line))
      shape += "S";
    else if (StartsStr("COMMIT;", line))
      shape += "C";
    else if (StartsStr("INSERT INTO `dst`(`id`) VALUES", line))
      shape += "I";
    else if (StartsStr("/*", line))
      shape += "/";
  }
  // Ten blocks of one row in groups of three give 3 + 3 + 3 + 1. The last, short group has its own
  // start and commit, and no slash appears although comments are on.
  EXPECT_EQ(shape, "SIIICSIIICSIIICSIC");
  EXPECT_EQ(dest.Starts, 0);
}

// Script mode: the destination is the target model; the script is loaded into the real
// server with the mariadb client and the rows are compared with the source.
TEST_F(ImportRun, ScriptFileLoadsIntoMariaDB) {
  TV_REQUIRE_SERVICE("mariadb");
  const auto db = testenv::MariaDb();
  ASSERT_TRUE(db);
  const std::string client = FindProgram("mariadb");
  ASSERT_FALSE(client.empty()) << "the mariadb client is not installed";
  // The values are ones a script can spoil: a quote, a backslash, a semicolon, comment signs,
  // letters outside ASCII, a line break, and NULL next to an empty string, which must stay
  // different.
  UseSource({"CREATE TABLE src (id INTEGER PRIMARY KEY, name VARCHAR(30), amount INTEGER, note TEXT)",
             "INSERT INTO src VALUES (1, 'O''Brien \\ back', 10, 'semi;colon -- not a comment')",
             "INSERT INTO src VALUES (2, 'Größe', NULL, NULL)", "INSERT INTO src VALUES (3, 'r3', -3, '')",
             "INSERT INTO src VALUES (4, 'r4', 4, 'line\nbreak')", "INSERT INTO src VALUES (5, 'r5', 5, '/* x */')",
             "CREATE TABLE empty_src (id INTEGER)"});
  AddTable("src", "dst", {"id", "name", "amount", "note"});
  AddTable("empty_src", "empty_dst", {"id"});
  project.ScriptMode = true;
  project.DestSQLScript().FileName = dir + "/out.sql";
  project.DatabaseScript().SetText(
      "CREATE TABLE dst (id INT PRIMARY KEY, name VARCHAR(30), amount INT, note TEXT) DEFAULT CHARSET=utf8mb4;\n"
      "CREATE TABLE empty_dst (id INT);");
  auto& d = project.DataOptions();
  d.CommitBlock = true;
  d.CommitBlockCount = 2;
  d.CommentBlocks = true;
  Run();
  ASSERT_EQ(run->ResultState, TImportState::isCompleted) << run->ResultText;
  // In script mode the statements go into the file and none reaches the destination object.
  EXPECT_TRUE(dest.Executed.empty());

  std::ifstream f(project.DestSQLScript().FileName, std::ios::binary);
  const std::string script((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto count = [&](const std::string& what) {
    size_t n = 0;
    for (size_t p = script.find(what); p != std::string::npos; p = script.find(what, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("START TRANSACTION;\r\n"), 2u);  // blocks 1-2 and 3
  EXPECT_EQ(count("COMMIT;\r\n"), 2u);
  EXPECT_EQ(count("INSERT INTO `dst`"), 3u);
  EXPECT_NE(script.find("/* Data for table 'dst' (records from 1 to 2) */"), std::string::npos) << script;
  EXPECT_NE(script.find("/* Data for table 'dst' (records from 5 to 5) */"), std::string::npos);

  const std::string database = "tv_importrun_script";
  auto runClient = [&](const std::vector<std::string>& extra, const std::string& input) {
    // The client accepts --no-defaults only as its first argument; it keeps option files on the
    // machine from changing the result.
    std::vector<std::string> args = {"--no-defaults",
                                     "--protocol=tcp",
                                     "-h",
                                     db->Host,
                                     "-P",
                                     std::to_string(db->Port),
                                     "-u",
                                     db->User,
                                     "--default-character-set=utf8mb4",
                                     "--batch",
                                     "--skip-column-names"};
    args.insert(args.end(), extra.begin(), extra.end());
    TProcessOptions o;
    o.Input = input;
    // Passed in the environment, so the password is not part of the command line.
    o.ExtraEnv = {"MYSQL_PWD=" + db->Password};
    return RunProcess(client, args, o);
  };
  // The drop at the end is not reached when an ASSERT fails, so a database left by such a run is
  // removed first.
  ASSERT_EQ(runClient({}, "DROP DATABASE IF EXISTS " + database + "; CREATE DATABASE " + database + ";").ExitCode, 0);
  // The client reads the script from its input and stops with a non-zero exit code at the first
  // error, so 0 means that the whole script was accepted.
  const TProcessResult load = runClient({"--database=" + database}, script);
  ASSERT_EQ(load.ExitCode, 0) << load.Errors;
  // CONCAT_WS leaves out NULL arguments, which would shift the columns, so NULL is written as a
  // word. HEX keeps line breaks in note from splitting an output line, and --raw stops the client
  // from escaping the backslash in name.
  const TProcessResult rows = runClient(
      {"--database=" + database, "--raw"},
      "SELECT CONCAT_WS('|', id, name, IFNULL(amount, 'null'), IFNULL(HEX(note), 'null')) FROM dst ORDER BY id;"
      "SELECT COUNT(*) FROM empty_dst;");
  ASSERT_EQ(rows.ExitCode, 0) << rows.Errors;
  auto hex = [](const std::string& s) {
    std::string out;
    // Taken as unsigned char, since a negative char would be widened and print more than two
    // digits.
    for (unsigned char c : s) out += FormatC("%02X", c);
    return out;
  };
  // Row 3 ends right after its last bar because its note is empty, while row 2 shows null. The
  // final 0 is the row count of empty_dst.
  EXPECT_EQ(rows.Output, "1|O'Brien \\ back|10|" + hex("semi;colon -- not a comment") +
                             "\n2|Größe|null|null\n3|r3|-3|\n" + "4|r4|4|" + hex("line\nbreak") + "\n5|r5|5|" +
                             hex("/* x */") + "\n0\n");
  runClient({}, "DROP DATABASE IF EXISTS " + database + ";");
}

}  // namespace
