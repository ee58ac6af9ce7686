#pragma once
// The wizard's controller without a window, for its tests: the migration model with its
// pages in the window's order, the controller over them, and a view that records what a
// window would show and answers its questions; fixtures for an SQLite file as an ODBC data
// source, the MariaDB test server as target, and a copy from one into the other.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CoreMeta.h"
#include "DataTablesPageModel.h"
#include "MigrateOptions.h"
#include "MigrationPageModels.h"
#include "MigrationProjectMapping.h"
#include "MyAppConsts.h"
#include "MyEngine.h"
#include "MyProfileClasses.h"
#include "MyProjectMapping.h"
#include "MySQLTables.h"
#include "MySQLTestSupport.h"
#include "ODBCMeta.h"
#include "OdbcTestSupport.h"
#include "OleDbMeta.h"
#include "SchemaPageModels.h"
#include "ScriptsPageModel.h"
#include "SourcePageModels.h"
#include "TargetStructureModel.h"
#include "TestEnv.h"
#include "WizardController.h"
#include "WizardModel.h"

namespace wizardtest {

// The driver manager settles where the data sources are on its first use.
const bool kPrivateOdbcIni = (odbctest::IniDir(), true);

// What one progress window was told.
struct TProgressLog {
  std::vector<std::string> Tasks;
  std::vector<std::pair<int, int64_t>> Codes;
  std::vector<std::pair<int, std::string>> Texts;
  bool Shown = false;
  bool Waited = false;
  int Errors = 0, ErrorRows = 0;
  std::vector<int64_t> Values(int code) const {
    std::vector<int64_t> values;
    for (const auto& [c, v] : Codes)
      if (c == code) values.push_back(v);
    return values;
  }
  std::vector<std::string> TextsOf(int code) const {
    std::vector<std::string> texts;
    for (const auto& [c, t] : Texts)
      if (c == code) texts.push_back(t);
    return texts;
  }
};

class TRecordedProgress : public IWizardProgress {
 public:
  TRecordedProgress(TProgressLog& log, int stopAfter) : FLog(log), FStopAfter(stopAfter) {}
  void AddTask(const std::string& name, int) override { FLog.Tasks.push_back(name); }
  void Progress(int code, int64_t value) override { FLog.Codes.emplace_back(code, value); }
  void ProgressText(int code, const std::string& text) override {
    FLog.Texts.emplace_back(code, text);
    if (code == 12) ++FLog.Errors;
    if (code == 16) ++FLog.ErrorRows;
  }
  void ProgressNoText(int code) override { FLog.Texts.emplace_back(code, "<none>"); }
  void Show() override { FLog.Shown = true; }
  // Stop is pressed once the window has seen that many codes.
  bool Stopping() const override { return FStopAfter >= 0 && static_cast<int>(FLog.Codes.size()) >= FStopAfter; }
  int ErrorCount() const override { return FLog.Errors; }
  int ErrorRowCount() const override { return FLog.ErrorRows; }
  void WaitForClose() override { FLog.Waited = true; }

 private:
  TProgressLog& FLog;
  int FStopAfter;
};

// A view without a screen: progress windows and messages are recorded, questions answered
// from a list (a question without an answer fails the test).
class TRecordedView : public IWizardView {
 public:
  std::unique_ptr<IWizardProgress> OpenProgress() override {
    Windows.emplace_back();
    return std::make_unique<TRecordedProgress>(Windows.back(), StopAfter);
  }
  bool ConfirmWarning(const std::string& text) override {
    Messages.push_back("Confirm: " + text);
    if (Answers.empty()) {
      ADD_FAILURE() << "a question without an answer: " << text;
      return false;
    }
    const bool answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  void ShowInfo(const std::string& text) override { Messages.push_back("Information: " + text); }
  void ShowWarning(const std::string& text) override { Messages.push_back("Warning: " + text); }
  void ShowError(const std::string& text) override { Messages.push_back("Error: " + text); }
  void ProcessMessages() override {}
  std::unique_ptr<TCoreDatabase> MakeSource() override { return SourceMaker ? SourceMaker() : nullptr; }
  void SourceTypeChosen() override { ++SourceTypesChosen; }
  void ReadPages() override { ++PagesRead; }
  void SourceConnected() override { ++Connected; }
  void ProjectSchemaApplied() override {}
  void SourceObjectsRead(TCoreDatabase& source) override { ObjectsRead = &source; }
  void TargetConverted() override { ++Conversions; }
  void DataOptionsChanged() override { ++DataOptionsShown; }
  TMyDestinationValues DestinationValues() override {
    ++DestinationReads;
    return Destination;
  }
  void ShowDestination(const TMyDestinationValues& values) override { Destination = values; }
  void FillDataTables(const TDataTablesModel& tables) override {
    ++TablesFilled;
    FilledTables = &tables;
  }
  void MigrationTypeChosen() override { ++TypesChosen; }
  void TransferTypeApplied() override { ++TransferTypesApplied; }
  void StoreDataTablesEdits() override {
    ++TableEditsStored;
    if (DataTablesEdits) DataTablesEdits();
  }
  void ShowDataTablesCheck(const TDataTablesCheck& check) override { CheckFocus.push_back(check.FocusRow); }
  int AskRunError(const std::string& text, const std::vector<std::string>& captions) override {
    std::string buttons;
    for (const std::string& caption : captions) buttons += "[" + caption + "]";
    Messages.push_back("Run error " + buttons + ": " + text);
    if (!RunErrorAnswers.empty()) {
      const int answer = RunErrorAnswers.front();
      RunErrorAnswers.pop_front();
      return answer;
    }
    return RunErrorAnswer;
  }
  void SetBusy(bool busy) override { Busy += busy ? 1 : 0; }
  TStringList ScriptLines() override {
    TStringList lines;
    for (const std::string& line : Script) lines.Add(line);
    return lines;
  }
  int ExecutionPoint() override { return Point; }
  void SetExecutionPoint(int line) override {
    Point = line;
    // Stop is pressed while the statement at that line is about to run.
    if (StopAtLine > 0 && line == StopAtLine && Controller) Controller->ExecuteDatabaseScript();
  }
  void ClearScriptLog() override { Log.clear(); }
  void AddScriptLogRow(int state, int line, int, const std::string& message, int) override {
    Log.push_back(std::to_string(state) + "|" + std::to_string(line) + "|" + message);
  }
  void ScriptExecutionChanged() override { ++ExecutionChanges; }
  void ShowDatabaseScript(const TStringList& lines) override {
    Script.clear();
    for (int i = 0; i < lines.Count(); ++i) Script.push_back(lines[i]);
    ++ScriptsShown;
  }
  int AskStatementFailed(const std::string& text) override {
    Messages.push_back("Question: " + text);
    if (Decisions.empty()) {
      ADD_FAILURE() << "a failed statement without an answer: " << text;
      return 100;
    }
    const int answer = Decisions.front();
    Decisions.pop_front();
    return answer;
  }

  std::deque<TProgressLog> Windows;
  std::vector<std::string> Messages;
  std::deque<bool> Answers;
  int StopAfter = -1;
  // The source page's frame: the source object of the chosen type.
  std::function<std::unique_ptr<TCoreDatabase>()> SourceMaker;
  int SourceTypesChosen = 0;
  int PagesRead = 0, Connected = 0;
  TCoreDatabase* ObjectsRead = nullptr;
  int Busy = 0;
  int Conversions = 0;
  int DataOptionsShown = 0;
  // The data tables page: what its editors still hold, stored before its check; the rows
  // each check focused.
  std::function<void()> DataTablesEdits;
  int TableEditsStored = 0;
  std::vector<int> CheckFocus;
  // The destination page's frame.
  TMyDestinationValues Destination;
  int DestinationReads = 0;
  int RunErrorAnswer = 101;
  std::deque<int> RunErrorAnswers;  // given first, in turn, before RunErrorAnswer
  int TablesFilled = 0;
  const TDataTablesModel* FilledTables = nullptr;
  int TypesChosen = 0;
  int TransferTypesApplied = 0;
  // The database script page.
  std::vector<std::string> Script;
  int Point = 0;
  std::vector<std::string> Log;
  int ScriptsShown = 0;
  std::deque<int> Decisions;
  int StopAtLine = 0;
  int ExecutionChanges = 0;
  TWizardController* Controller = nullptr;

  // ---- Finish ----
  // What one import progress window was told, in order: "task <name>", "<code>=<value>"
  // (the record counters too), "<code>:<text>", "<code>:<none>", "show", "tasks", "close".
  struct TImportWindow {
    std::vector<std::string> Events;
    bool ShowUpdated = false;
    bool Stopped = false;  // Stop was pressed and let through
    bool Freed = false;
    int Errors = 0, ErrorRows = 0;
    std::function<bool()> StopHandler;
    // Stop as the window's button presses it; true when the window stops.
    bool PressStop() {
      const bool stop = StopHandler ? StopHandler() : true;
      Stopped = Stopped || stop;
      return stop;
    }
    std::vector<int64_t> Values(int code) const {
      std::vector<int64_t> values;
      const std::string prefix = std::to_string(code) + "=";
      for (const std::string& e : Events)
        if (e.rfind(prefix, 0) == 0) values.push_back(std::stoll(e.substr(prefix.size())));
      return values;
    }
    std::vector<std::string> TextsOf(int code) const {
      std::vector<std::string> texts;
      const std::string prefix = std::to_string(code) + ":";
      for (const std::string& e : Events)
        if (e.rfind(prefix, 0) == 0) texts.push_back(e.substr(prefix.size()));
      return texts;
    }
  };
  class TImportWindowView : public IImportProgress {
   public:
    TImportWindowView(TRecordedView& view, TImportWindow& window) : FView(view), FWindow(window) {}
    ~TImportWindowView() override { FWindow.Freed = true; }
    void AddTask(const std::string& name, int) override { Event("task " + name); }
    void Progress(int code, int64_t value) override { Event(std::to_string(code) + "=" + std::to_string(value)); }
    void ProgressText(int code, const std::string& text) override {
      if (code == 12) ++FWindow.Errors;
      if (code == 16) ++FWindow.ErrorRows;
      Event(std::to_string(code) + ":" + text);
    }
    void ProgressNoText(int code) override { Event(std::to_string(code) + ":<none>"); }
    void Show() override { Event("show"); }
    bool Stopping() const override { return FWindow.Stopped; }
    int ErrorCount() const override { return FWindow.Errors; }
    int ErrorRowCount() const override { return FWindow.ErrorRows; }
    void WaitForClose() override { Event("close"); }
    void SetShowUpdated(bool show) override { FWindow.ShowUpdated = show; }
    void SetRecordsProcessed(int64_t value) override { Progress(101, value); }
    void SetRecordsInserted(int64_t value) override { Progress(102, value); }
    void SetRecordsFailed(int64_t value) override { Progress(103, value); }
    void SetRecordsUpdated(int64_t value) override { Progress(104, value); }
    void ShowTasks() override { Event("tasks"); }
    void SetStopHandler(std::function<bool()> confirm) override { FWindow.StopHandler = std::move(confirm); }

   private:
    void Event(const std::string& text) {
      FWindow.Events.push_back(text);
      // The window's own handling of what it was told, where a test presses Stop.
      if (FView.OnImportEvent) FView.OnImportEvent(FWindow, text);
    }
    TRecordedView& FView;
    TImportWindow& FWindow;
  };
  // The user interface thread's loop without Qt: a wait on a condition.
  class TWaitLoop : public IRunLoop {
   public:
    void Wake() override {
      std::lock_guard<std::mutex> guard(FLock);
      ++FWakes;
      ++Wakes;
      FChanged.notify_all();
    }
    void RunUntilQuit(const std::function<void()>& onWake) override {
      std::unique_lock<std::mutex> lock(FLock);
      ++Runs;
      while (!FQuit) {
        FChanged.wait(lock, [this] { return FWakes > 0 || FQuit; });
        if (FWakes == 0) continue;
        FWakes = 0;
        lock.unlock();
        onWake();
        lock.lock();
      }
      FQuit = false;
    }
    void Quit() override {
      std::lock_guard<std::mutex> guard(FLock);
      FQuit = true;
      FChanged.notify_all();
    }
    int Wakes = 0, Runs = 0;  // under the lock while a run goes on

   private:
    std::mutex FLock;
    std::condition_variable FChanged;
    int FWakes = 0;
    bool FQuit = false;
  };
  std::unique_ptr<IImportProgress> OpenImportProgress() override {
    ImportWindows.emplace_back();
    return std::make_unique<TImportWindowView>(*this, ImportWindows.back());
  }
  IRunLoop& RunLoop() override { return Loop; }
  bool Confirm(const std::string& text) override { return ConfirmWarning(text); }
  void ClearRunLog() override { RunLog.clear(); }
  void AddRunLogLine(const std::string& text, bool, bool error, bool blankLineBefore) override {
    if (blankLineBefore && !RunLog.empty()) RunLog.emplace_back();
    RunLog.push_back(error ? "[red] " + text : text);
  }
  TStringList RunLogLines() override {
    TStringList lines;
    for (const std::string& line : RunLog) lines.Add(line);
    return lines;
  }
  std::string ProductName() override { return Product; }

  std::deque<TImportWindow> ImportWindows;
  // Called after each thing an import progress window was told, on the thread that told it.
  std::function<void(TImportWindow& window, const std::string& event)> OnImportEvent;
  TWaitLoop Loop;
  std::vector<std::string> RunLog;
  std::string Product = "Tarvosk headless";
};

class TNoHost : public IWizardHost {
 public:
  void StateChanged() override {}
  void ShowWarning(const std::string& text) override { ADD_FAILURE() << text; }
  void ShowError(const std::string& text) override { ADD_FAILURE() << text; }
  bool AskGotoPage(const std::string&, const std::vector<TGotoPageEntry>&, int&, bool&) override { return false; }
  bool AskSelectProject(const TStringList&, std::string&, bool&, bool&) override { return false; }
  std::optional<std::string> AskProjectFileToLoad() override { return std::nullopt; }
  std::optional<std::string> AskProjectFileToSave(const std::string&) override { return std::nullopt; }
  bool OfferSaveProjectDialog(std::string&, const std::function<bool(const std::string&)>&) override { return false; }
  bool ConfirmQuit(const std::string&, const std::string&, bool&) override { return true; }
  void ProcessMessages() override {}
  void SetPagesVisible(bool) override {}
};

// The migration wizard without its window: the model with the migration pages in the
// window's order and the controller over them, which gives each page its work; the view's
// source frame makes an ODBC (or OLE DB) source of the page's data source name.
class THeadlessWizard {
 public:
  THeadlessWizard() {
    SetAppConstsClass(&TMyAppConsts::Instance());
    InitMyEngine();
    Model.CreateObjects(Host);
    auto connectionType = std::make_unique<TConnectionTypePageModel>();
    ConnectionType = connectionType.get();
    auto source = std::make_unique<TSourceDatabasePageModel>(*ConnectionType);
    Source = source.get();
    auto extract = std::make_unique<TExtractPageModel>();
    Extract = extract.get();
    auto transferType = std::make_unique<TTransferTypePageModel>();
    TransferType = transferType.get();
    auto script = std::make_unique<TDatabaseScriptPageModel>();
    DatabaseScript = script.get();
    auto options = std::make_unique<TDataOptionsPageModel>();
    DataOptions = options.get();
    auto migrationType = std::make_unique<TMigrationTypePageModel>();
    MigrationType = migrationType.get();
    auto objects = std::make_unique<TObjectsToTransferPageModel>();
    Objects = objects.get();
    auto scriptOptions = std::make_unique<TScriptOptionsPageModel>();
    ScriptOptions = scriptOptions.get();
    auto structure = std::make_unique<TTargetStructurePageModel>();
    Structure = structure.get();
    auto scripts = std::make_unique<TScriptsPageModel>();
    Scripts = scripts.get();
    // The frame's pages around the migration's, as the window has them.
    Model.AddPage(std::make_unique<TWizardPageModel>(kWelcomePage, "Welcome"));
    Model.AddPage(std::move(connectionType));
    Model.AddPage(std::move(source));
    Model.AddPage(std::move(extract));
    Model.AddPage(std::move(migrationType));
    Model.AddPage(std::move(objects));
    Model.AddPage(std::move(transferType));
    Model.AddPage(std::move(scriptOptions));
    Model.AddPage(std::move(structure));
    Model.AddPage(std::move(script));
    auto dataTables = std::make_unique<TDataTablesPageModel>();
    DataTables = dataTables.get();
    Model.AddPage(std::move(dataTables));
    Model.AddPage(std::move(scripts));
    Model.AddPage(std::move(options));
    Model.AddPage(std::make_unique<TWizardPageModel>(kSummaryPage, "Summary"));
    Model.AddPage(std::make_unique<TWizardPageModel>(kFinishPage, "Finish"));
    Controller = std::make_unique<TMyWizardController>(
        Model,
        TWizardControllerPages{*ConnectionType, *Source, *Extract, *TransferType, *DataOptions, *DatabaseScript,
                               *MigrationType, *Objects, *ScriptOptions, *Structure, *Scripts, *DataTables},
        View);
    View.Controller = Controller.get();
    // The source object of the chosen type, as the page's frame makes it.
    View.SourceMaker = [this]() -> std::unique_ptr<TCoreDatabase> {
      if (ConnectionType->Type == TSourceConnectionType::OLEDB) {
        auto database = std::make_unique<TOleDbDatabase>();
        database->SetName(Source->Values.DBName);
        return database;
      }
      auto database = std::make_unique<TODBCDatabase>();
      database->SetName(Source->Values.DBName);
      if (!ConnectString.empty()) database->DriverConnectString = ConnectString;
      return database;
    };
    Model.InitPages();
  }

  // The ODBC source page with the data source (or a driver connection string under a name).
  void ChooseSource(const std::string& name, const std::string& connectString = std::string()) {
    Model.SetActiveIndex(Model.IndexOfPage(kSourceDatabasePage));
    Source->Values.DBName = name;
    ConnectString = connectString;
  }
  bool Next() { return Model.GoNext(); }
  std::string Page() const { return Model.ActivePage()->Name(); }
  TCoreDatabase& Catalogue() const { return *Model.SourceDatabase(); }
  const TCoreTable* Table(const std::string& name) const {
    for (int i = 0; i < Catalogue().Tables().Count(); ++i)
      if (Catalogue().Tables()[i]->Name == name) return Catalogue().Tables()[i];
    return nullptr;
  }

  TNoHost Host;
  TMyWizardModel Model;
  TRecordedView View;
  TConnectionTypePageModel* ConnectionType;
  TSourceDatabasePageModel* Source;
  TExtractPageModel* Extract;
  TTransferTypePageModel* TransferType;
  TDatabaseScriptPageModel* DatabaseScript;
  TDataOptionsPageModel* DataOptions;
  TMigrationTypePageModel* MigrationType;
  TObjectsToTransferPageModel* Objects;
  TScriptOptionsPageModel* ScriptOptions;
  TTargetStructurePageModel* Structure;
  TScriptsPageModel* Scripts;
  TDataTablesPageModel* DataTables;
  std::unique_ptr<TWizardController> Controller;
  std::string ConnectString;
};

// An SQLite file as an ODBC data source of its own.
class SqliteSource : public ::testing::Test {
 protected:
  void SetUp() override {
    File = testenv::MakeTempDir("wizard-controller") + "/orders.db";
    static int counter = 0;
    Dsn = "tv_wizard_controller_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    odbctest::AddDsn(Dsn, {{"Driver", "SQLite3"}, {"Database", File}});
    // A name the data sources do not hold, short enough for the driver manager to look it up.
    MissingDsn = "tv_missing_" + std::to_string(getpid()) + "_" + std::to_string(counter);
  }
  void Source(const std::vector<std::string>& statements) {
    odbctest::Conn c(odbctest::SqliteConnStr(File));
    for (const std::string& sql : statements) c.Exec(sql);
  }
  std::string File, Dsn, MissingDsn;
};

const std::vector<std::string> kOrderBook = {
    "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT NOT NULL)",
    "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer_id INTEGER REFERENCES customers(id), placed TEXT)",
    "CREATE INDEX orders_placed ON orders (placed)", "CREATE TABLE parts (code TEXT PRIMARY KEY, label TEXT)"};

// ---- the database script on the MariaDB test server ----

class MariaDbTarget : public TMySQLServerTest<TMyDatabase> {
 protected:
  void SetUp() override {
    TMySQLServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    static std::atomic<int> counter{0};
    Database = "tv_wizscript_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    Server = mytest::FreshTestDatabase(Database);
    // The wizard's target as the transfer type page connects it.
    auto& target = dynamic_cast<TMyDatabase&>(W.Model.TargetModel());
    target.SetHost(M.Host);
    target.SetPort(std::to_string(M.Port));
    target.SetLogin(M.User);
    target.SetPassword(M.Password);
    target.SetName(Database);
    ASSERT_TRUE(target.Connect());
    W.Model.SetActiveIndex(W.Model.IndexOfPage(kDatabaseScriptPage));
  }
  void TearDown() override {
    if (!Server) return;
    try {
      Server->Connection().ExecSQL("DROP DATABASE IF EXISTS " + Database);
    } catch (const std::exception&) {
      // each run names its own database
    }
  }
  std::vector<std::string> Tables() {
    return mytest::Rows(*Server, "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA='" + Database +
                                     "' ORDER BY TABLE_NAME");
  }
  // Ends the wizard's sessions on the server, as a restart does.
  int KillWizardSessions() {
    int killed = 0;
    for (const std::string& id : mytest::Rows(*Server, "SELECT ID FROM information_schema.PROCESSLIST WHERE DB='" +
                                                           Database + "' AND ID <> CONNECTION_ID()")) {
      Server->Connection().ExecSQL("KILL " + id);
      ++killed;
    }
    return killed;
  }

  THeadlessWizard W;
  std::string Database;
  std::unique_ptr<TMyDatabase> Server;
};

// The pages' share of projects and Finish as the window hands them on: the controller's.
class TControllerPages : public IMigrationPages {
 public:
  explicit TControllerPages(THeadlessWizard& wizard) : FWizard(wizard) { FWizard.Model.SetPages(this); }
  ~TControllerPages() override { FWizard.Model.SetPages(nullptr); }
  TControllerPages(const TControllerPages&) = delete;
  TControllerPages& operator=(const TControllerPages&) = delete;
  bool IsDataOnlyMode() const override { return FWizard.MigrationType->DataOnly; }
  bool IsPagesBusy() const override { return FWizard.Controller->PagesBusy(); }
  void PagesToProject(TBaseProject& project) override {
    FWizard.Controller->SaveToProject(dynamic_cast<TProjectInfo&>(project));
  }
  void PagesFromProject(const TBaseProject& project) override {
    FWizard.Controller->LoadFromProject(dynamic_cast<const TProjectInfo&>(project));
    FWizard.Controller->ProjectLoaded();
  }
  void LoadPageOptions() override { FWizard.Controller->LoadPageOptions(); }
  void SavePageOptions() override { FWizard.Controller->SavePageOptions(); }
  void RunImport() override { FWizard.Controller->RunWizard(); }

 private:
  THeadlessWizard& FWizard;
};

// ---- Finish: an SQLite table copied into the MariaDB test server ----

// The pages' share of the project, as the window's is: the page models, the MySQL
// destination, and the table list of the data tables page.
class TRunPages : public IMigrationPages {
 public:
  TRunPages(THeadlessWizard& wizard, TMyDestinationValues destination)
      : FWizard(wizard), FDestination(std::move(destination)) {}
  bool IsDataOnlyMode() const override { return FWizard.MigrationType->DataOnly; }
  bool IsPagesBusy() const override { return false; }
  void PagesToProject(TBaseProject& base) override {
    auto& project = dynamic_cast<TMyProjectInfo&>(base);
    const TMigrationPageModels pages{*FWizard.ConnectionType, *FWizard.Extract, *FWizard.MigrationType,
                                     *FWizard.TransferType,   *FWizard.Scripts, *FWizard.DataOptions};
    SavePagesToProject(
        pages, FWizard.Source->Values, [] { return TStringList(); }, project);
    SaveMyPagesToProject(pages, FDestination, project);
    TImportTable& table = *project.ImportTableList().Add();
    table.SourceTable = table.DestTable = "items";
    table.DataImportMode = Mode;
    for (const char* name : {"id", "name"}) {
      TImportField& field = *table.Fields.Add();
      field.SourceField = field.DestField = name;
      field.KeyField = std::string(name) == "id";
    }
  }
  void PagesFromProject(const TBaseProject&) override {}
  void LoadPageOptions() override {}
  void SavePageOptions() override {}
  TDataImportMode Mode = TDataImportMode::dimInsertNew;  // of the one table

 private:
  THeadlessWizard& FWizard;
  TMyDestinationValues FDestination;
};

class SqliteToMariaDb : public MariaDbTarget {
 protected:
  void SetUp() override {
    MariaDbTarget::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    File = testenv::MakeTempDir("wizard-controller-run") + "/items.db";
    static int counter = 0;
    Dsn = "tv_wizard_run_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    odbctest::AddDsn(Dsn, {{"Driver", "SQLite3"}, {"Database", File}});
    odbctest::Conn c(odbctest::SqliteConnStr(File));
    for (const char* sql : {"CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT)",
                            "INSERT INTO items VALUES (1, 'one'), (2, 'two'), (3, 'three')"})
      c.Exec(sql);
    Server->Connection().ExecSQL("CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(10))");
    Server->Connection().ExecSQL("INSERT INTO items VALUES (9, 'old')");
    Destination.Host = M.Host;
    Destination.Port = std::to_string(M.Port);
    Destination.Login = M.User;
    Destination.Password = M.Password;
    Destination.DBName = Database;
    W.View.Destination = Destination;
    W.ChooseSource(Dsn);
    ASSERT_TRUE(W.Next());
    ASSERT_TRUE(W.Next());
    W.MigrationType->DataOnly = true;
    W.Model.SetActiveIndex(W.Model.IndexOfPage(kSummaryPage));
  }
  std::string File, Dsn;
  TMyDestinationValues Destination;
};

}  // namespace wizardtest
