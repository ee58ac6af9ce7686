#pragma once
// TfmWizard, the migration wizard over the frame, and TfmMyWizard, the main window of
// Tarvosk (MySQL as the target). TfmWizard makes the pages between the welcome page and the
// summary, binds their widgets to the page models and shows what they hold. What the pages
// do is its controller's (TWizardController, wizard/models): Next on each page, the rules
// of a page shown or left, the data type map and the structure page's texts, the project
// mapping, the options of the pages, Finish's run and the target's defaults. The window is
// the controller's view (TWizardWindowView: the progress windows, the questions, the source
// frame's database, showing what changed) and holds the run log page and the import progress
// window (TWizardRun); the connection frames keep their own settings across runs.
// TfmMyWizard fills what depends on the target: texts, lists, dialogs and the MySQL
// connection frame, and makes the MySQL controller. UI thread only.
#include <QPoint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BaseWizardF.h"
#include "DataTablesPageModel.h"
#include "EditDataTypeMapF.h"
#include "MigrationPageModels.h"
#include "MigrationProjectMapping.h"
#include "MyProjectMapping.h"
#include "SchemaPageModels.h"
#include "ScriptsPageModel.h"
#include "SourcePageModels.h"
#include "TargetStructureModel.h"
#include "WizardController.h"
#include "WizardLogic.h"
#include "WizardModel.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TAccessConnectFrame;
class TBaseConnectFrame;
class TCoreFieldMap;
class TDataTablesFrame;
class TfmDetailProgress;
class TMetaItem;
class TMyDBConnectFrame;
class TODBCConnectFrame;
class TOleDBConnectFrame;
class TProjectInfo;
class TSelectSourceObjectsFrame;
class TSpinEdit;
class TSQLEditFrame;
class TSQLMemo;
class TWizardRun;

class TfmWizard : public TfmBaseWizard, public IMigrationPages {
  Q_OBJECT
 public:
  TfmWizard(std::unique_ptr<TWizardModel> model, QWidget* parent = nullptr);
  ~TfmWizard() override;
  TWizardModel& WizardModel() const { return static_cast<TWizardModel&>(Model()); }

  // ---- modes (the page models' and the controller's) ----
  bool IsDataOnlyMode() const override;
  bool IsScriptMode() const;
  bool IsPagesBusy() const override;

  // ---- the page models ----
  TConnectionTypePageModel& ConnectionTypePage() const { return *FConnectionTypePage; }
  TSourceDatabasePageModel& SourceDatabasePage() const { return *FSourceDatabasePage; }
  TExtractPageModel& ExtractPage() const { return *FExtractPage; }
  TMigrationTypePageModel& MigrationTypePage() const { return *FMigrationTypePage; }
  TObjectsToTransferPageModel& ObjectsToTransferPage() const { return *FObjectsToTransferPage; }
  TTransferTypePageModel& TransferTypePage() const { return *FTransferTypePage; }
  TDataOptionsPageModel& DataOptionsPage() const { return *FDataOptionsPage; }
  TScriptOptionsPageModel& ScriptOptionsPage() const { return *FScriptOptionsPage; }
  TTargetStructurePageModel& TargetStructurePage() const { return *FTargetStructurePage; }
  TDatabaseScriptPageModel& DatabaseScriptPage() const { return *FDatabaseScriptPage; }
  TDataTablesPageModel& DataTablesPage() const { return *FDataTablesPage; }
  TScriptsPageModel& ScriptsPage() const { return *FScriptsPage; }
  // What the pages do (made once the pages exist).
  TWizardController& Controller() const { return *FController; }

  // ---- the source side ----
  // The shown frame's connection text (data source, connection string or file).
  std::string GetSourceConnectionText() const;
  // A new source database object of the chosen type (null when none is chosen).
  std::unique_ptr<TCoreDatabase> CreateSourceDatabase() const;
  // The same with the shown frame's settings, as the controller connects it.
  std::unique_ptr<TCoreDatabase> CreateConfiguredSource() const;
  TBaseConnectFrame* ActiveSourceFrame() const;
  // The connection test of the source page.
  void TestSourceConnection();

  // ---- the target schema pages ----
  void FillTypeMappings();
  // The rule of a type mapping row in the rule dialog; true when it was changed.
  bool EditTypeMapping(int row);
  // The structure page's model rows into its tree (after the controller converted).
  void ShowTargetTree();
  void FillTargetDetails();
  // The table or column row's editor; true when it changed the model.
  bool EditTargetObject(QTreeWidgetItem* row);
  // The controller's database script into the page.
  void ShowDatabaseScript(const TStringList& lines);
  // Execute Database Script (the controller's; pressed during the run, it stops it).
  void ExecuteDatabaseScript();
  void SetExecutionPoint(int line, bool scroll);
  int GetExecutionPoint() const;
  void AddScriptLogRow(int state, int line, int start, const std::string& message, int length);
  void UpdateExecuteButton();
  bool ScriptPending() const { return DatabaseScriptPage().ScriptPending; }
  bool Executing() const { return FDatabaseScriptPage && FDatabaseScriptPage->Executing; }
  // Selects the statement of the focused log row in the script.
  void GotoStatement();
  void SetupSourceScriptEditors();

  // ---- the product's operations ----
  // The destination frame's connection settings (the controller applies them to the target
  // and maps them to the project), and a loaded project's shown in the frame.
  virtual TMyDestinationValues ReadDestination() = 0;
  virtual void ShowDestination(const TMyDestinationValues& values) = 0;
  virtual TfmEditDataTypeMap::TFactory GetTypeMapEditorClass() const;
  // The controller's target server version.
  int32_t GetTargetServerVersion() const { return FController ? FController->TargetServerVersion() : 0; }
  virtual TBaseConnectFrame* GetDestConnectFrame() = 0;
  virtual bool EditColumn(const std::string&, std::string&) { return false; }
  virtual bool EditTable(std::string&) { return false; }

  // The data options scroll up and down only, and the lists are as wide as their column
  // captions, before the window takes its size from the pages.
  void FitWindowToPages() override;

  // ---- IMigrationPages ----
  void PagesToProject(TBaseProject& project) override;
  void PagesFromProject(const TBaseProject& project) override;
  void LoadPageOptions() override;
  void SavePageOptions() override;
  // The run of Finish, its progress window and the detailed log (WizardRun.h).
  void RunImport() override;
  void ExitWhileBusy() override;
  TWizardRun& Run() const { return *FRun; }
  TSaveProjectLinks SaveProjectLinks() const override;
  // The widgets' values that the models do not follow as they change, then the
  // controller's mapping; a load shows the pages afterwards.
  void SaveToProject(TProjectInfo& project);
  void LoadFromProject(const TProjectInfo& project);
  // The database script as the page shows it.
  TStringList DatabaseScriptLines() const;

  // ---- controls (named as in the design) ----
  // Connection type.
  QWidget* tsConnectionType;
  QRadioButton *rbODBC, *rbOLEDB, *rbAccessDB;
  // Source database.
  QWidget* tsSourceDatabase;
  QStackedWidget* pcSourceDBConnect;
  QWidget *tsODBC, *tsOLEDB, *tsAccess;
  TODBCConnectFrame* ODBCConnectFrame;
  TOleDBConnectFrame* OleDBConnectFrame;
  TAccessConnectFrame* AccessConnectFrame;
  QAction* aTestConnection;
  // Source objects to extract.
  QWidget* tsSourceObjectsToExtract;
  QRadioButton *rbExtractAllSource, *rbExtractSpecifiedSource;
  QLabel* laExtractSpecifiedHint;
  QCheckBox *cbExtractOnlySchema, *cbExtractTablesLike, *cbSkipIndices, *cbSkipKeys, *cbSkipFK;
  QComboBox* cbSchemaToExtract;
  QLineEdit* edTablesToExtract;
  // Migration type.
  QWidget* tsMigrationType;
  QRadioButton *rbImportStructureAndData, *rbImportDataOnly;
  QLabel *laImportTypeStructureHint, *laImportTypeDataHint;
  // Source objects to transfer.
  QWidget* tsSourceDBObjectsToTransfer;
  TSelectSourceObjectsFrame* SelectSourceObjectsFrame;
  // Transfer type.
  QWidget* tsTransferType;
  QRadioButton *rbDirectMigration, *rbGenerateScript;
  QLabel *laDirectMigrationHint, *laGenerateScriptHint;
  QGroupBox* gbSQLScriptFile;
  QLineEdit *edSingleFilename, *edCreateDBName;
  QLabel *laCreateDBName, *laServerVersion, *laDestSQLFileEncoding;
  QCheckBox *cbAddCreateDatabase, *cbAddUseDatabase;
  QComboBox *cbServerVersion, *cbDestSQLFileEncoding;
  QWidget* paDestDatabase;
  // Database script options.
  QWidget* tsAdvancedOptions;
  QComboBox *cbNamesStandard, *cbNamesCase, *cbMySQLDefaultEngine, *cbMySQLDefaultCharset;
  QCheckBox *cbConvertDefaults, *cbGenerateDropTables, *cbQuoteIdentifiers;
  QTreeWidget* tlDataTypeMappings;
  // Database structure.
  QWidget* tsTargetDBStructure;
  QTreeWidget *tlTargetDB, *tlBothDeatils;
  QLabel* laBothDetails;
  QMenu* pmDestDB;
  QAction *aEditObject, *aTargetExpandAll, *aTargetCollapseAll;
  // Database script.
  QWidget* tsDatabaseScript;
  TSQLEditFrame* DatabaseScriptFrame;
  TSQLMemo* seSQLScript;
  QWidget* paExecute;
  QTreeWidget* tlSQLScriptLog;
  QPushButton* buExecuteScript;
  QMenu *pmSQLScript, *pmSQLScriptLog;
  QAction *aCopyMessageToClipboard, *aGotoStatement, *aShowExecutionPoint, *aResetExecutionPoint, *aSetExecutionPoint;
  // Data tables.
  QWidget* tsDataTables;
  TDataTablesFrame* DataTablesFrame;
  // Additional scripts.
  QWidget* tsScripts;
  QTreeWidget* tlScriptType;
  QStackedWidget* pcDBScripts;
  QWidget *tsDBRoot, *tsSourceDBBeforeImport, *tsSourceDBAfterImport, *tsDestDBBeforeImport, *tsDestDBAfterImport;
  TSQLEditFrame *SourceDBBeforeSQLEditFrame, *SourceDBAfterSQLEditFrame, *DestDBBeforeImportSQLEditFrame,
      *DestDBAfterImportSQLEditFrame;
  QCheckBox *cbAbortOnSourceDBScriptError, *cbAbortOnDestDBScriptError;
  // Data options.
  QWidget* tsDataOptions;
  QCheckBox *cbUseForwardOnlyCursors, *cbTrimChars, *cbExtractPicturesFromAccessBlobs, *cbCommitBlock,
      *cbRollbackOnError, *cbInsertComments, *cbEnableSQLLog, *cbUseTransactions, *cbRaiseErrorOnInvalidCharacters,
      *cbDisableForeignKeyChecks;
  TSpinEdit *edRecsInBlock, *seCommitBlockCount;
  QLabel *laCommitBlockCount, *laFailedSQLLogFile, *laIsolationLevel, *laRecsInBlockHint;
  QRadioButton *rbLogFailedStatements, *rbLogAllStatements;
  QLineEdit* edFailedSQLLogFile;
  QComboBox *cbSourceDBIsolationlevel, *cbSourceDBEncoding;
  // The run log.
  QTextEdit* meTransferDataLog;

 protected:
  void InitPages() override;
  void FillWelcomePage() override;
  void ShowPreferences() override;
  // The page's header comment ("line" of the page).
  void SetPageComment(const std::string& page, const std::string& comment);

  // The rules of the pages' controls.
  void ExtractRulesChanged();
  void TransferTypeChanged();
  void CreateUseRulesChanged();
  void SQLLogRulesChanged();
  void TransactionRulesChanged();
  void EncodingRulesChanged();
  void CommitRulesChanged();
  void RollbackRulesChanged();
  void UpdateScriptEditors();
  // The page models into the widgets and back.
  void ReadTransferTypePage();
  void ShowTransferTypePage();
  void ReadDataOptionsPage();
  void ShowDataOptionsPage();
  // The shown source connection frame's values into the source database page's model, and
  // the model's values into the frame of the chosen type (a project loaded).
  void ReadSourceDatabasePage();
  void ShowSourceDatabasePage();

  QPoint FScriptMenuPoint;
  std::unique_ptr<TWizardRun> FRun;
  std::unique_ptr<IWizardView> FView;
  std::unique_ptr<TWizardController> FController;

 private:
  QWidget* MakeConnectionTypePage();
  QWidget* MakeSourceDatabasePage();
  QWidget* MakeExtractPage();
  QWidget* MakeMigrationTypePage();
  QWidget* MakeObjectsToTransferPage();
  QWidget* MakeTransferTypePage();
  QWidget* MakeAdvancedOptionsPage();
  QWidget* MakeTargetStructurePage();
  QWidget* MakeDatabaseScriptPage();
  QWidget* MakeDataTablesPage();
  QWidget* MakeScriptsPage();
  QWidget* MakeDataOptionsPage();
  template <class TPage>
  TPage& AddModelPage(int index, std::unique_ptr<TPage> page, QWidget* widget);
  // The widgets' values go into the page models as the user changes them.
  void BindPageModels();
  void ReadConnectionTypePage();
  void ReadExtractPage();
  void ShowExtractPage();
  void ReadMigrationTypePage();
  void ReadScriptOptionsPage();
  void ShowConnectionTypePage();
  void ShowMigrationTypePage();
  // The additional scripts page: each script's page beside the tree, its editor and (for
  // the "before" scripts) its abort box.
  struct TScriptPageWidgets {
    TUserScriptKind Kind;
    QWidget* Page;
    TSQLEditFrame* Editor;
    QCheckBox* Abort;
  };
  std::vector<TScriptPageWidgets> ScriptPages() const;
  TUserScriptKind ScriptKindOfRow(int pageIndex) const;
  void ReadScript(TUserScriptKind kind);
  void ShowScriptsPage();

  // The frame of the chosen connection type on the source database page.
  void ShowSourceFrame();
  TProjectInfo* LoadedProjectInfo() const;
  // The controller and the window's side of it (WizardSourcePages.cpp); the product's
  // controller is made by MakeController.
  void CreateController();
  virtual std::unique_ptr<TWizardController> MakeController(TWizardControllerPages pages, IWizardView& view);
  friend class TWizardWindowView;

  TConnectionTypePageModel* FConnectionTypePage = nullptr;
  TSourceDatabasePageModel* FSourceDatabasePage = nullptr;
  TExtractPageModel* FExtractPage = nullptr;
  TMigrationTypePageModel* FMigrationTypePage = nullptr;
  TObjectsToTransferPageModel* FObjectsToTransferPage = nullptr;
  TTransferTypePageModel* FTransferTypePage = nullptr;
  TDataOptionsPageModel* FDataOptionsPage = nullptr;
  TScriptOptionsPageModel* FScriptOptionsPage = nullptr;
  TTargetStructurePageModel* FTargetStructurePage = nullptr;
  TDatabaseScriptPageModel* FDatabaseScriptPage = nullptr;
  TDataTablesPageModel* FDataTablesPage = nullptr;
  TScriptsPageModel* FScriptsPage = nullptr;
  // Set while the page models are shown, so that the widgets' signals do not read them back.
  bool FShowingModels = false;
  // The structure tree's rows and the page model's: where a row stands, the texts of the
  // model's rows into the tree, the details into the grid.
  TTargetRowRef TargetRowRef(const QTreeWidgetItem* row) const;
  void ShowTargetRowTexts();
  void ShowTargetDetails(const TTargetDetails& details);
};

class TfmMyWizard : public TfmWizard {
  Q_OBJECT
 public:
  explicit TfmMyWizard(QWidget* parent = nullptr);
  // Makes the main window and runs its creation chain with the program's arguments.
  static std::unique_ptr<TfmMyWizard> Create(const std::vector<std::string>& arguments = {});

  TMyDBConnectFrame* MyDBConnectFrame = nullptr;

  TBaseConnectFrame* GetDestConnectFrame() override;
  TMyDestinationValues ReadDestination() override;
  void ShowDestination(const TMyDestinationValues& values) override;
  TfmEditDataTypeMap::TFactory GetTypeMapEditorClass() const override;
  bool EditColumn(const std::string& tableName, std::string& columnName) override;
  bool EditTable(std::string& tableName) override;

 protected:
  void InitPages() override;
  std::unique_ptr<TWizardController> MakeController(TWizardControllerPages pages, IWizardView& view) override;

 private:
  TMyWizardController& MyController() const;
};
