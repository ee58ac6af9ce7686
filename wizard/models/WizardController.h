#pragma once
// TWizardController: the migration wizard's work, free of widgets. It gives each migration
// page its work: Next on every page, the rules of the pages shown and left, the data
// tables page's check and the structure page's script. It connects the source and reads
// its catalogue (the names, then the fields, indexes, keys and foreign keys of the tables
// the extract filter lets through) in progress windows of steps, and puts what it found
// into the page models; it applies the migration type, converts the ticked objects into
// the target model with the script options, lists and takes the edits of the data type
// map, gives the structure page its details, writes the database script and executes it
// statement by statement on the target (asking what to do when one fails), applies the
// transfer type page's settings to the target and connects it (again when the server
// dropped it), fills the data tables page, maps the pages to a project and back, keeps
// the pages' options, and runs Finish's migration (the engine on a worker thread beside the
// view's loop, the import progress window, the run log, the stop and error questions, the
// detailed log). TMyWizardController is the MySQL program's: the pages' lists and defaults,
// the structure page's texts, the project's destination, quoting, server versions,
// statements and sessions of the MySQL target, and the keys that follow a renamed column
// or table.
// The window hands it the wizard model and the page models and implements IWizardView: the
// progress windows, the questions and messages (through the dialog service), the source
// frame's database, and showing the results; tests implement the view without a screen.
// UI thread only; the view's ProcessMessages lets the window repaint and take a Stop
// between steps.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BaseImportEngine.h"
#include "ImportRunner.h"
#include "StringList.h"

class TBaseProject;
class TCoreDatabase;
class TCoreDBConvertor;
struct TCoreFieldMap;
class TProjectInfo;
class TConnectionTypePageModel;
class TDatabaseScriptPageModel;
class TDataOptionsPageModel;
class TDataTablesModel;
class TDataTablesPageModel;
class TExtractPageModel;
class TMetaDatabase;
class TMigrationTypePageModel;
class TObjectsToTransferPageModel;
class TScriptOptionsPageModel;
class TScriptsPageModel;
class TSourceDatabasePageModel;
class TTargetStructurePageModel;
class TTransferTypePageModel;
class TWizardModel;
class IImportProgress;
struct TDataTablesCheck;
struct TExtractFilter;
struct TMigrationPageModels;
struct TMyDestinationValues;
struct TTargetDetails;
struct TTargetRowRef;
class TMyDatabase;

// A progress window of steps, driven by the codes of the progress protocol: 1 start (the
// number of steps), 2 a step done, 7 finished, 9 failed, 12 an error text, 15 the current
// task's state (then the next task), 16 an error row.
class IWizardProgress {
 public:
  virtual ~IWizardProgress() = default;
  // A task row; all rows come before code 1.
  virtual void AddTask(const std::string& name, int tag) = 0;
  virtual void Progress(int code, int64_t value = 0) = 0;
  virtual void ProgressText(int code, const std::string& text) = 0;
  // A text code without a text.
  virtual void ProgressNoText(int code) = 0;
  virtual void Show() = 0;
  // The user pressed Stop.
  virtual bool Stopping() const = 0;
  // Code-12 texts and error rows of this run.
  virtual int ErrorCount() const = 0;
  virtual int ErrorRowCount() const = 0;
  // Keeps the window until the user closes it.
  virtual void WaitForClose() = 0;
};

// The window side of the controller.
class IWizardView {
 public:
  virtual ~IWizardView() = default;
  virtual std::unique_ptr<IWizardProgress> OpenProgress() = 0;
  // A warning with Yes and No; true for Yes.
  virtual bool ConfirmWarning(const std::string& text) = 0;
  virtual void ShowInfo(const std::string& text) = 0;
  virtual void ShowWarning(const std::string& text) = 0;
  virtual void ShowError(const std::string& text) = 0;
  // Lets the windows repaint and take input.
  virtual void ProcessMessages() = 0;
  // The source object of the chosen connection type with the source page's settings, as
  // the page's frame holds them; null when none is chosen.
  virtual std::unique_ptr<TCoreDatabase> MakeSource() = 0;
  // Next on the connection type page: the source page shows the frame of the chosen type.
  virtual void SourceTypeChosen() = 0;
  // The widgets' values into the page models the work reads (the extract filter, the data
  // options, the transfer type) before it changes them.
  virtual void ReadPages() = 0;
  // The source is connected and its names read: the extract page's schema list, the data
  // options' isolation levels and cursor, and the script file settings are new in their
  // page models.
  virtual void SourceConnected() = 0;
  // A loaded project chose the schema and isolation level on the pages that follow.
  virtual void ProjectSchemaApplied() = 0;
  // The catalogue's objects were read into the source and its page's ticks: the objects
  // page shows them.
  virtual void SourceObjectsRead(TCoreDatabase& source) = 0;
  // The ticked objects were converted: the structure page shows its model's rows anew.
  virtual void TargetConverted() = 0;
  // The data options' enables changed in their page model (the page shown, the transfer
  // type learnt): the page shows the model.
  virtual void DataOptionsChanged() = 0;
  // The hourglass while the work waits for a server.
  virtual void SetBusy(bool busy) = 0;

  // ---- the database script page ----
  // The database script as the page shows it (the user may have edited it).
  virtual TStringList ScriptLines() = 0;
  // The line of the execution point, 0 when there is none; setting 0 removes it. The page
  // scrolls to a new point.
  virtual int ExecutionPoint() = 0;
  virtual void SetExecutionPoint(int line) = 0;
  virtual void ClearScriptLog() = 0;
  // A row of the script log (ScriptLogState); line -1 for the summary row.
  virtual void AddScriptLogRow(int state, int line, int start, const std::string& message, int length) = 0;
  // The page's executing state or its stop request changed, or the page was shown.
  virtual void ScriptExecutionChanged() = 0;
  // The database script was written anew: the page shows its lines (the execution point and
  // the log follow through SetExecutionPoint and ClearScriptLog).
  virtual void ShowDatabaseScript(const TStringList& lines) = 0;
  // A statement failed: 100 abort, 200 ignore, 300 ignore all later failures.
  virtual int AskStatementFailed(const std::string& text) = 0;

  // ---- the run ----
  // The destination page's connection settings as its frame holds them, and a loaded
  // project's shown in the frame.
  virtual TMyDestinationValues DestinationValues() = 0;
  virtual void ShowDestination(const TMyDestinationValues& values) = 0;
  // The migration type was chosen: the transfer type page's caption, comment and choices
  // are new in the models.
  virtual void MigrationTypeChosen() = 0;
  // Next on the transfer type page went on: the database script page shows its execution
  // log outside script mode.
  virtual void TransferTypeApplied() = 0;
  // The controller filled the data tables page's model anew (FillDataTables): the page
  // shows its rows.
  virtual void FillDataTables(const TDataTablesModel& tables) = 0;
  // Next on the data tables page: the edits its editors still show go into its rows
  // before the check; after the check the rows show its warnings and the row it names.
  virtual void StoreDataTablesEdits() = 0;
  virtual void ShowDataTablesCheck(const TDataTablesCheck& check) = 0;
  // A block or statement of the run failed: the message with the three buttons (captions
  // and results 100, 101, 102); Esc gives 101.
  virtual int AskRunError(const std::string& text, const std::vector<std::string>& captions) = 0;
  // The import progress window of a run, not shown yet.
  virtual std::unique_ptr<IImportProgress> OpenImportProgress() = 0;
  // The loop of the user interface thread that the run's engine reports through.
  virtual IRunLoop& RunLoop() = 0;
  // A question with Yes and No; true for Yes.
  virtual bool Confirm(const std::string& text) = 0;
  // The run log page: emptied, a line appended (after a blank line when asked and the log
  // holds lines; red for an error), and its lines read back.
  virtual void ClearRunLog() = 0;
  virtual void AddRunLogLine(const std::string& text, bool bold, bool error, bool blankLineBefore) = 0;
  virtual TStringList RunLogLines() = 0;
  // The product the detailed log names (the window's caption).
  virtual std::string ProductName() = 0;
};

// States of the script execution log rows.
namespace ScriptLogState {
constexpr int Succeeded = 0, Failed = 1, Interrupted = 2, Completed = 3;
}

// How the connection test of the source page went.
struct TSourceConnectionTest {
  bool Connected = false;
  std::string Text;
};

// A run made ready by the controller: the project of the pages, the progress window's task
// rows (name and tag: 1 for a table's row), the engine wired to the source, the destination
// and the project; the caller runs the engine and keeps the plan until it has ended.
struct TRunPlan {
  std::unique_ptr<TBaseProject> Project;
  std::vector<std::pair<std::string, int>> Tasks;
  std::unique_ptr<TBaseImportEngine> Engine;
  bool DataOnly = false;
  TProjectInfo& ProjectInfo() const;
};

// The progress window of a run: the task rows and codes of IWizardProgress, the record
// counters of the table being copied, and the Stop button, which asks the handler first.
class IImportProgress : public IWizardProgress {
 public:
  // The Updated column and caption (data-only runs).
  virtual void SetShowUpdated(bool show) = 0;
  virtual void SetRecordsProcessed(int64_t value) = 0;
  virtual void SetRecordsInserted(int64_t value) = 0;
  virtual void SetRecordsUpdated(int64_t value) = 0;
  virtual void SetRecordsFailed(int64_t value) = 0;
  // Brings the task list to the front.
  virtual void ShowTasks() = 0;
  // Stop calls confirm; the window stops only when it says true.
  virtual void SetStopHandler(std::function<bool()> confirm) = 0;
};

// A rule of the data type map as the script options page lists it.
struct TTypeMappingRow {
  std::string SourceType;  // the source's type name, else the SQL name of its field type
  std::string TargetType;  // the target's type with its size, scale and flags
};

// The page models the controller reads and fills (owned by the wizard model's page list).
struct TWizardControllerPages {
  TConnectionTypePageModel& ConnectionType;
  TSourceDatabasePageModel& SourceDatabase;
  TExtractPageModel& Extract;
  TTransferTypePageModel& TransferType;
  TDataOptionsPageModel& DataOptions;
  TDatabaseScriptPageModel& DatabaseScript;
  TMigrationTypePageModel& MigrationType;
  TObjectsToTransferPageModel& ObjectsToTransfer;
  TScriptOptionsPageModel& ScriptOptions;
  TTargetStructurePageModel& TargetStructure;
  TScriptsPageModel& Scripts;
  TDataTablesPageModel& DataTables;
};

class TWizardController {
 public:
  // Hands the pages their work: Next on each page, the pages shown, the data tables page's
  // check, the structure page's script and its target values run here.
  TWizardController(TWizardModel& model, TWizardControllerPages pages, IWizardView& view);
  virtual ~TWizardController() = default;

  // The run writes a script file instead of copying into a live server.
  bool IsScriptMode() const;
  // The database script is executing or Finish's run goes on: the window stays open.
  bool PagesBusy() const;

  // Next on the connection type page: the source database page's comment names the chosen
  // connection type.
  bool ProcessConnectionType();

  // Next on the source database page (the view's MakeSource as makeSource). makeSource
  // makes the source object of the chosen type with the page's settings (null when there
  // is none). A source connected under the
  // same settings stays; otherwise the new one is connected (ConnectSource) after the user
  // confirmed a provider that reads no keys. False keeps the page.
  bool ProcessSourceDatabase(const std::function<std::unique_ptr<TCoreDatabase>()>& makeSource);
  // Connects the model's source and reads its table names in a progress window of two
  // steps; a failure stays in the window until the user closes it. A source without tables
  // is said so and disconnected. True when the source is connected with tables.
  bool ConnectSource();
  // The connection test of the source page: connects and disconnects the database, and
  // says how it went.
  static TSourceConnectionTest TestSourceConnection(TCoreDatabase& database);
  // The source page's Test Connection: the source made by makeSource (as for Next; nothing
  // when it makes none) is tested under the hourglass, and the view shows the text as
  // information or as an error. True when it connected. Without makeSource, the view's.
  bool TestSourceConnection(const std::function<std::unique_ptr<TCoreDatabase>()>& makeSource);
  bool TestSourceConnection();

  // Next on the extract page: when something before changed, the tables' details are read
  // anew (RefreshSourceObjects); a bad name mask is said and keeps the page.
  bool ProcessExtract();
  // Reads the fields, then (as the extract page asks) the indexes, the keys and the foreign
  // keys of the tables that pass the filter, dropping the others, in a progress window of
  // a step per stage; a warning of the reader is an error row of its table. A finished
  // window that reported errors is kept until the user closes it. True when the source's
  // objects were read.
  bool RefreshSourceObjects();
  // The tables of the source that pass the extract filter.
  int CountTablesToExtract() const;

  // ---- projects and options ----
  // The pages into the project: the page models with the source page's connection, the
  // database script as the view shows it, and the table list (SaveTablesToProject); the
  // MySQL program adds the destination page's connection (the view's DestinationValues).
  virtual void SaveToProject(TProjectInfo& project);
  // A project into the page models (the source page's connection among them); the MySQL
  // program gives the view the destination's connection to show. The window shows the
  // pages and calls ProjectLoaded next.
  virtual void LoadFromProject(const TProjectInfo& project);
  // The pages' table list into the project: the data tables page's ticked rows; a loaded
  // project that was applied to the pages keeps its own list until the page was filled.
  void SaveTablesToProject(TProjectInfo& project);
  // A project was loaded into the pages: the data tables page is empty until it is filled
  // again, the user goes on from the connection type page (a wizard still on its welcome
  // page stays there), and the step counts as changed.
  void ProjectLoaded();
  // The options file's settings of the pages: the data options' SQL log (without a file
  // name, the default log file of the program's or the user's data folder); false when the
  // options are no migration options. Saving writes the script folder (in script mode) and
  // the SQL log settings where the log can be written.
  bool LoadPageOptions();
  void SavePageOptions();

  // Next on the script options page: after a change, ConvertToTarget and the structure
  // page's rows.
  bool ProcessAdvancedOptions();
  // The ticked source objects into the target model with the script options and the data
  // type map; raises, naming the table, when a table would have no column.
  void ConvertToTarget();

  // The rows of the data type map, in the map's order.
  std::vector<TTypeMappingRow> TypeMappingRows() const;
  // A rule's target type as the list shows it (empty where the target has no text).
  virtual std::string TypeMapText(const TCoreFieldMap&) const { return {}; }
  // A rule of the data type map edited: edit (the editor dialog) changes the rule at index
  // and says whether the user kept the change; a kept change is converted on the next Next.
  // False for an index outside the map or a cancelled edit.
  bool EditTypeMapping(int index, const std::function<bool(TCoreFieldMap&)>& edit);

  // Next on the structure page after a change: the database script written anew under the
  // hourglass and shown, outside script mode with the execution point on its first line,
  // and its log emptied.
  void GenerateDatabaseScript();
  // The database script of the target model: CREATE DATABASE and USE as the transfer type
  // page asks (a live server always gets USE), DROP TABLE as the script options ask, the
  // tables and their keys, for the target's server version.
  virtual TStringList BuildDatabaseScript();
  // The server version the script and the editors are written for: the chosen one of a
  // script file, else the connected server's.
  virtual int32_t TargetServerVersion() const { return 0; }

  // Next on the migration type page: a data-only run skips the structure pages and always
  // transfers online; the transfer type page's choices, caption and comment follow the type.
  bool ProcessMigrationType();
  // Next on the objects page: at least one table must be ticked (else a warning keeps the
  // page).
  bool ProcessObjectsToTransfer();
  // Next on the transfer type page. A live target the server dropped is connected again;
  // after a change (or when the destination's settings are not the ones the target was
  // connected with, TargetSettingsDiffer) the target is connected anew with the page's
  // settings, and a data-only run's tables page is filled. A failed connect is shown and
  // keeps the page.
  bool ProcessTransferType();
  // The destination page's settings (the view's DestinationValues) are not the ones the
  // target model holds (DestinationDiffers).
  bool TargetSettingsDiffer();
  // Next on the database script page: outside script mode the script must have run (the
  // user is told so once); after a change the data tables page is filled.
  bool ProcessDatabaseScript();
  // The database script page shown: its comment asks for the script to be executed
  // outside script mode.
  void DatabaseScriptShown();
  // The structure page's details grid of a row beside the source object it was made from
  // (empty without such a row or without a source), and the row's object editor (true when
  // it changed the target model; the page's rows show the new names then).
  TTargetDetails TargetDetails(const TTargetRowRef& ref) const;
  bool EditTargetObject(const TTargetRowRef& ref);
  // Next on the data tables page, before the page's check (the controller hands the page
  // this, the target's name for its question, and the view's messages): the edits the page
  // still shows go into its rows, and the data options learn the transfer type (a script
  // file has no SQL log and no rollback).
  void DataTablesLeaving();
  // The data options page shown: pictures are extracted from an Access source only.
  void DataOptionsShown();
  // The data tables page's model filled anew under the hourglass, then shown by the view:
  // from the target model in script mode, else from the server's tables read over the
  // target connection; in data-only mode the source tables are chosen by the user, and a
  // loaded project that was applied to the pages restores its table list (once). Failures
  // of the target server pass on.
  void FillDataTables();

  // Execute Database Script: the statements of the script from the execution point on, one
  // by one on the target, each with its log row; a failure asks whether to abort (the point
  // stays on it, so that the next run starts there once it is corrected), ignore it or
  // ignore all later ones. Pressed again while it runs, it stops before the next statement.
  // Ends with the summary row and message. A target the server dropped is connected again
  // first.
  void ExecuteDatabaseScript();
  // A lost target connection of a direct transfer is made again, and the user is told;
  // false when the connection was alive (or none is used). Raises when the server cannot
  // be reached again.
  bool ReconnectLostTarget(TMetaDatabase& database);
  // Finish: the run made ready (RunPlan's work). A source that is not connected, or a
  // target that cannot be reached, leaves the user on the summary page, where Finish tries
  // again, and raises with a message that says so.
  TRunPlan PrepareRun();
  // The progress rows of the project's steps, as the engine reports them: "Preparing...",
  // in data-only runs the "before" user scripts that hold text, a row per table, the
  // "after" scripts, "Completion...".
  static std::vector<std::pair<std::string, int>> RunTasks(const TProjectInfo& project, bool dataOnly);
  // The user's decision on a failed block or statement of the run (Rollback or Abort,
  // Ignore, Ignore All; Rollback with the project's RollbackOnError).
  TImportErrorDecision RunErrorDecision(const std::string& message, bool rollbackOnError);
  // Finish: the run log emptied, then RunImport.
  void RunWizard();
  // The run of Finish: the plan (PrepareRun, which may raise before anything is shown), the
  // import progress window with its task rows (the Updated column in data-only runs), the
  // engine run on a worker beside the loop of the view, its result text kept, the
  // automatic detailed log with its line in the run log, the result shown, the window's
  // task list brought to front until the user closes it, and the offer to save the
  // project when the options ask. The window, the project and the engine are freed also
  // when the run raises; a failure of the engine or of a report's handler is raised after
  // the worker has ended.
  void RunImport();
  bool ImportRunning() const { return FRunner.Running(); }
  // The progress window of the run in progress (null outside a run).
  IImportProgress* ImportProgress() const { return FImportProgress; }
  // The engine's result text of the last run.
  const std::string& ResultText() const { return FResultText; }
  // The engine's reports on the user interface thread: the counters and codes to the
  // progress window, the lines to the run log, the error question (RunErrorDecision with
  // the run's RollbackOnError).
  void EngineProgress(int code, int64_t value, const std::string& text, bool hasText);
  void EngineLog(const std::string& text, bool bold, bool error, bool blankLine);
  TImportErrorDecision EngineError(const std::string& message);
  // Stop in the progress window: the engine waits at its next report while the user is
  // asked "Do you really want to abort the import process?"; on Yes it stops at its next
  // row. True for Yes.
  bool ConfirmStopImport();
  // SaveDetailedLog with what the view shows: its product name, the database script and
  // the run log.
  void SaveRunDetailedLog(const std::string& fileName);

  // The detailed log of the pages and the last run into the file: the pages' project
  // without the destination's login and password, the source catalogue, the database
  // script outside data-only runs, the failed-SQL log when the data options write one that
  // exists, and the run log.
  void SaveDetailedLog(const std::string& fileName, const std::string& productName, const TStringList& script,
                       const TStringList& runLog);
  // The file of the automatic detailed log ("log" and the local date and time, ".xml", in
  // the options' log folder) when the options ask for one and the folder exists, else
  // empty.
  std::string AutoDetailedLogFile() const;

  // The server still answers on the target's connection (a restart or a killed session
  // leaves a connection that only looks open).
  virtual bool TargetConnectionAlive(TMetaDatabase& database);

  // The transfer type page's settings into the target's database object before it is
  // connected: a script file's database name, else the destination page's connection
  // (host, port, login, password and, when the tunnel is on, the SSH settings); raises
  // naming a tunnel port that is no number.
  void ApplyTargetSettings(TMetaDatabase& database);

 protected:
  // The page models a project and the options file map to.
  TMigrationPageModels ProjectPages() const;
  // The settings into the database; destination is empty in script mode.
  virtual void ApplyTarget(TMetaDatabase& database, const TMyDestinationValues& destination);
  // The target's own convertor options (the MySQL engine and character set).
  virtual void ApplyConvertorOptions(TCoreDBConvertor&) {}
  // One statement of the database script on the target; the rows it changed.
  virtual int64_t ExecuteStatement(const std::string&) { return 0; }
  // Opens the target's session again; the database object keeps what it holds.
  virtual void ReopenTargetConnection(TMetaDatabase& database);

  TWizardModel& FModel;
  TWizardControllerPages FPages;
  IWizardView& FView;

 private:
  TExtractFilter ExtractFilter() const;
  // Runs the work of a progress window: a Stop ends it with code 7, a failure shows its text
  // (code 12) and ends the window failed (code 9). True when the work ran to its end.
  bool RunInProgress(IWizardProgress& progress, const std::function<void()>& work);
  // The work under the hourglass; what it raises passes on.
  void WhileBusy(const std::function<void()>& work);
  void RefreshTableDetails(IWizardProgress& progress, int stage);
  void AutoSaveDetailedLog();

  // The run of Finish.
  TImportRunner FRunner;
  IImportProgress* FImportProgress = nullptr;  // during a run
  TProjectInfo* FRunProject = nullptr;         // during a run
  std::string FResultText;
};

// The MySQL program's controller: statements run as MySQL scripts on the MySQL target, whose
// session is checked with a ping and reopened alone.
class TMyWizardController : public TWizardController {
 public:
  // The MySQL pages' comments, lists and defaults: the script file's character sets (utf8mb4
  // chosen), InnoDB tables, blocks of 500 records, and the foreign key checks off during the
  // copy; the structure page's descriptions and target values of MySQL objects. The pages
  // are in the model by then.
  TMyWizardController(TWizardModel& model, TWizardControllerPages pages, IWizardView& view);
  void SaveToProject(TProjectInfo& project) override;
  void LoadFromProject(const TProjectInfo& project) override;
  bool TargetConnectionAlive(TMetaDatabase& database) override;
  // Names are quoted in the script as the script options ask.
  TStringList BuildDatabaseScript() override;
  // The MySQL type for the target's server version.
  std::string TypeMapText(const TCoreFieldMap& rule) const override;
  // A script file's version as chosen, else the server's (5.7 when it says none).
  int32_t TargetServerVersion() const override;
  // The structure page's editors renamed a column (the column holds newName) or a table:
  // the keys, indexes and foreign keys that name it follow. No rename (or an object the
  // target does not hold) changes nothing.
  void ColumnRenamed(const std::string& tableName, const std::string& oldName, const std::string& newName);
  void TableRenamed(const std::string& oldName, const std::string& newName);
  // The target model as the MySQL database it is; raises when it is another.
  TMyDatabase& MyTarget() const;

 protected:
  // Besides the frame's settings: a live server gets the database name and compression and
  // speaks the session's own character set; a script is written for the chosen version.
  // Names are quoted, and the statements run outside transactions.
  void ApplyTarget(TMetaDatabase& database, const TMyDestinationValues& destination) override;
  void ApplyConvertorOptions(TCoreDBConvertor& convertor) override;
  int64_t ExecuteStatement(const std::string& text) override;
  void ReopenTargetConnection(TMetaDatabase& database) override;
};
