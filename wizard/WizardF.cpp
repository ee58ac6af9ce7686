/*
 * Builds the pages of the data import wizard from Qt widgets and keeps the widgets and the page
 * models in step. InitPages makes the models, then the widgets, then the connections, and last the
 * controller. A change in a widget runs a Read method that copies the page into its model; a Show
 * method writes the model back and sets what is enabled or visible. The rule handlers chain the
 * two, some adjusting the model in between. The Read methods here do nothing while FShowingModels
 * is set, so a half-written page is not read back. FitWindowToPages sizes the window by its
 * contents.
 */
#include "WizardF.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "AccessConnectFm.h"
#include "BaseAppConsts.h"
#include "BaseDM.h"
#include "BaseEngine.h"
#include "ConnectEditors.h"
#include "DataTablesFm.h"
#include "DetailedProgressF.h"
#include "DialogService.h"
#include "MigrateOptions.h"
#include "MsgDialogs.h"
#include "ODBCConnectFm.h"
#include "OleDBConnectFm.h"
#include "OptionsF.h"
#include "ProfileClasses.h"
#include "SQLEditFm.h"
#include "SQLMemo.h"
#include "SelectSourceObjectsFm.h"
#include "TextFunx.h"
#include "TreeListFunx.h"
#include "WizardHeader.h"
#include "WizardPageTools.h"
#include "WizardRun.h"

using namespace wizardpage;

TfmWizard::TfmWizard(std::unique_ptr<TWizardModel> model, QWidget* parent) : TfmBaseWizard(std::move(model), parent) {
  setObjectName("fmWizard");
  aLoadProject->setText("Load Data Import Project");
  aSaveProject->setText("Save Data Import Project...");
  SetMainMenuVisible(false);
  WizardModel().SetPages(this);
}

TfmWizard::~TfmWizard() {
  // The base class was given the model and is destroyed after this body, so the model's pointer to
  // the window is cleared while the window is still whole.
  WizardModel().SetPages(nullptr);
}

// False until InitPages has made the migration type page's model, so it can be asked before the
// pages exist.
bool TfmWizard::IsDataOnlyMode() const {
  return FMigrationTypePage && FMigrationTypePage->DataOnly;
}

// The controller is made at the end of InitPages; until then the answer is false, whatever the
// transfer type page holds.
bool TfmWizard::IsScriptMode() const {
  return FController && FController->IsScriptMode();
}

// Hands a page's model and widget to the base wizard and returns the model, so that the caller can
// set hooks such as Shown or EditColumn. The reference is taken before the move: moving a
// unique_ptr leaves the object where it is, which also keeps the window's own page pointers good
// for as long as the wizard holds the page.
template <class TPage>
TPage& TfmWizard::AddModelPage(int index, std::unique_ptr<TPage> page, QWidget* widget) {
  TPage& added = *page;
  widget->setObjectName(Q(added.Name()));
  InsertPage(index, std::move(page), widget);
  return added;
}

// Finds the page by name and ignores a name it does not know. StateChanged is called only when the
// page is the active one.
void TfmWizard::SetPageComment(const std::string& page, const std::string& comment) {
  const int index = IndexOfPage(page);
  if (index < 0) return;
  Model().Page(index).Comment = comment;
  if (index == Model().ActiveIndex()) StateChanged();
}

// The order matters: models, page widgets, BindPageModels, change notifications, the first run of
// the rules, the lists, and last the controller. Some Make methods already run rule handlers that
// use the models, and the later steps use widgets from many pages.
void TfmWizard::InitPages() {
  TfmBaseWizard::InitPages();
  SetPageCaption(kFinishPage, "Transfer Data Log");
  auto* finish = static_cast<QVBoxLayout*>(tsFinish->layout());
  finish->setContentsMargins(16, 12, 16, 8);
  auto* label = new QLabel("Log:", tsFinish);
  label->setObjectName("laTransferDataLog");
  meTransferDataLog = new QTextEdit(tsFinish);
  meTransferDataLog->setObjectName("meTransferDataLog");
  meTransferDataLog->setReadOnly(true);
  finish->addWidget(label);
  finish->addWidget(meTransferDataLog, 1);
  FRun = std::make_unique<TWizardRun>(*this);

  // The page models exist before the widgets, whose signals feed them.
  auto connectionTypeModel = std::make_unique<TConnectionTypePageModel>();
  FConnectionTypePage = connectionTypeModel.get();
  // The source page's model takes the connection type model by reference, so that one has to be
  // made first.
  auto sourceDatabaseModel = std::make_unique<TSourceDatabasePageModel>(*FConnectionTypePage);
  FSourceDatabasePage = sourceDatabaseModel.get();
  auto extractModel = std::make_unique<TExtractPageModel>();
  FExtractPage = extractModel.get();
  auto migrationTypeModel = std::make_unique<TMigrationTypePageModel>();
  FMigrationTypePage = migrationTypeModel.get();
  auto objectsToTransferModel = std::make_unique<TObjectsToTransferPageModel>();
  FObjectsToTransferPage = objectsToTransferModel.get();
  auto transferTypeModel = std::make_unique<TTransferTypePageModel>();
  FTransferTypePage = transferTypeModel.get();
  auto dataOptionsModel = std::make_unique<TDataOptionsPageModel>();
  FDataOptionsPage = dataOptionsModel.get();
  auto scriptOptionsModel = std::make_unique<TScriptOptionsPageModel>();
  FScriptOptionsPage = scriptOptionsModel.get();
  auto targetStructureModel = std::make_unique<TTargetStructurePageModel>();
  FTargetStructurePage = targetStructureModel.get();
  auto databaseScriptModel = std::make_unique<TDatabaseScriptPageModel>();
  FDatabaseScriptPage = databaseScriptModel.get();
  auto dataTablesModel = std::make_unique<TDataTablesPageModel>();
  FDataTablesPage = dataTablesModel.get();
  auto scriptsModel = std::make_unique<TScriptsPageModel>();
  FScriptsPage = scriptsModel.get();

  // Next on each page, the pages shown and the structure page's script are the
  // controller's work; the window hands the pages what shows widgets or dialogs.
  int index = IndexOfPage(kSummaryPage);
  // The pages go in from the summary page's place on, in the order of these calls: with the
  // summary at 1, the connection type page gets 1, the source page 2 and the extract page 3. Each
  // widget is built before its model is handed over.
  QWidget* widget = MakeConnectionTypePage();
  AddModelPage(index++, std::move(connectionTypeModel), widget);
  widget = MakeSourceDatabasePage();
  AddModelPage(index++, std::move(sourceDatabaseModel), widget).Shown = [this] { ReadSourceDatabasePage(); };
  widget = MakeExtractPage();
  AddModelPage(index++, std::move(extractModel), widget);
  widget = MakeMigrationTypePage();
  AddModelPage(index++, std::move(migrationTypeModel), widget);
  widget = MakeObjectsToTransferPage();
  AddModelPage(index++, std::move(objectsToTransferModel), widget);
  widget = MakeTransferTypePage();
  AddModelPage(index++, std::move(transferTypeModel), widget).DestinationSettingsOk = [this] {
    const TBaseConnectFrame* frame = GetDestConnectFrame();
    return frame && frame->CheckSettings();
  };
  widget = MakeAdvancedOptionsPage();
  AddModelPage(index++, std::move(scriptOptionsModel), widget);
  widget = MakeTargetStructurePage();
  TTargetStructurePageModel& structure = AddModelPage(index++, std::move(targetStructureModel), widget);
  structure.EditColumn = [this](const std::string& table, std::string& column) { return EditColumn(table, column); };
  structure.EditTable = [this](std::string& table) { return EditTable(table); };
  widget = MakeDatabaseScriptPage();
  AddModelPage(index++, std::move(databaseScriptModel), widget);
  // The source script editors follow the data tables.
  widget = MakeDataTablesPage();
  AddModelPage(index++, std::move(dataTablesModel), widget).StepChangedWork = [this] {
    THourglass wait;
    SetupSourceScriptEditors();
  };
  widget = MakeScriptsPage();
  AddModelPage(index++, std::move(scriptsModel), widget);
  widget = MakeDataOptionsPage();
  AddModelPage(index++, std::move(dataOptionsModel), widget);
  // The page widgets have to exist by now: the connections and first reads span six pages, the
  // script options among them.
  BindPageModels();

  // Change notifications: the shown source frame's values go into its page's model; a
  // change in the ODBC or OLE DB frame marks the step changed.
  for (TBaseConnectFrame* frame : std::initializer_list<TBaseConnectFrame*>{ODBCConnectFrame, OleDBConnectFrame})
    frame->SetOnChange([this](TBaseConnectFrame*) {
      // Values first, mark second: the model holds the new settings by the time the step counts as
      // changed.
      ReadSourceDatabasePage();
      Model().MarkStepChanged();
    });
  // Only the values are read here; MakeSourceDatabasePage already marks the step when the text of
  // the Access file box changes.
  AccessConnectFrame->SetOnChange([this](TBaseConnectFrame*) { ReadSourceDatabasePage(); });
  SelectSourceObjectsFrame->OnChange = [this] { Model().MarkStepChanged(); };
  // ScriptPages returns a temporary list, so the handler keeps its own copy of the kind instead of
  // a reference into the loop. The edit reaches the model before the tree is repainted, because
  // the tree's delegate asks the model whether a script has text.
  for (const TScriptPageWidgets& userScript : ScriptPages())
    connect(userScript.Editor, &TSQLEditFrame::Changed, this, [this, kind = userScript.Kind] {
      ReadScript(kind);
      tlScriptType->viewport()->update();
    });

  // BindPageModels has connected this box, so a change of the index also reaches the script
  // options model.
  cbNamesStandard->setCurrentIndex(1);
  if (TBaseEngine* engine = GetGlobalEngine()) {
    DatabaseScriptFrame->SetSQLDialect(static_cast<TSQLDialect>(engine->GetSQLDialect()));
  }
  // The first run of these rules brings the enabled states in line with the starting values before
  // the user touches anything. The encoding rules wait until their list is filled below.
  TransferTypeChanged();
  CreateUseRulesChanged();
  SQLLogRulesChanged();
  RollbackRulesChanged();

  // The box is already connected, so filling it can run the encoding rules by itself; the call
  // after it makes sure they run even when the index does not change.
  cbSourceDBEncoding->clear();
  for (const std::string& encoding : DataOptionsPage().Encodings) cbSourceDBEncoding->addItem(Q(encoding));
  cbSourceDBEncoding->setCurrentIndex(0);
  EncodingRulesChanged();

  // The script type tree: each row holds the index of its page beside the tree.
  tlScriptType->clear();
  const std::string server = GetGlobalEngine() ? GetGlobalEngine()->GetServerName() : std::string("MySQL");
  QTreeWidgetItem* top = nullptr;
  // A heading becomes a top row and the script rows after it become its children, so a heading has
  // to come before the first script row. A kind without a page of its own shows tsDBRoot. By the
  // order in MakeScriptsPage the stored indexes are 0 for the root page, 1 and 2 for the source
  // scripts, 3 and 4 for the destination scripts.
  for (const TScriptsPageModel::TTreeRow& row : TScriptsPageModel::Tree(server)) {
    QWidget* shown = tsDBRoot;
    for (const TScriptPageWidgets& userScript : ScriptPages())
      if (userScript.Kind == row.Kind) shown = userScript.Page;
    if (row.Script) {
      TreeListHelper::AddChildNode(top, pcDBScripts->indexOf(shown), Q(row.Caption), RowImage::Script);
    } else {
      top = TreeListHelper::AddTopNode(tlScriptType, pcDBScripts->indexOf(shown), Q(row.Caption), RowImage::Database);
      top->setExpanded(true);
    }
  }
  // Selecting the first row runs the currentItemChanged handler, which brings the shown page, the
  // model's Shown and the editors' enabled states in line with the tree.
  tlScriptType->setCurrentItem(tlScriptType->topLevelItem(0));

  for (TBaseFrame* frame : std::initializer_list<TBaseFrame*>{
           SourceDBBeforeSQLEditFrame, SourceDBAfterSQLEditFrame, DestDBBeforeImportSQLEditFrame,
           DestDBAfterImportSQLEditFrame, SelectSourceObjectsFrame, DataTablesFrame, DatabaseScriptFrame})
    frame->SetBarManager(BarManager);
  // Once the widgets' values are in the page models: the controller gives the pages their
  // work and the target's defaults, which the product's pages show.
  CreateController();
  FillTypeMappings();
}

// Also fills two hints on the migration type page, which MakeMigrationTypePage creates empty, so
// that page has to be built before this runs. The arguments go into the %s places in the order
// given.
void TfmWizard::FillWelcomePage() {
  TfmBaseWizard::FillWelcomePage();
  const TBaseAppConsts& consts = AppConsts();
  const std::string target = consts.GetTargetDBMSName();
  laWelcomeHint->setText(Q(NamedTextFmt(
      "sWelcomeHint",
      "The %s allows you to import structure and data of tables from any database you can connect using ODBC "
      "driver or OLE DB Provider (SQL Server, Oracle, DB2, Informix, Access, PostgreSQL, MySQL, Interbase, Firebird, "
      "dBase files, Paradox files, etc) to %s.",
      consts.GetProductTitle(), target)));
  laImportTypeStructureHint->setText(Q(NamedTextFmt(
      "sMigrateModeHintFmt",
      "Use this mode to transfer structure and data of the tables from the source to the destination %s database.",
      target)));
  laImportTypeDataHint->setText(Q(NamedTextFmt(
      "sImportModeHintFmt",
      "Use this mode to add or update data into already existing tables in the destination %s database.", target)));
}

// Opens only when the options are TMigrateOptions; with options of an unrelated type nothing
// happens. The dialog is given the model's own options object, not a copy made here.
void TfmWizard::ShowPreferences() {
  auto* options = dynamic_cast<TMigrateOptions*>(&Model().Options());
  if (!options) return;
  TfmOptions dialog(this);
  dialog.Execute(*options);
}

// Returns a way to make the editor, not an editor: whoever calls the factory picks the parent
// widget and owns the result through the unique_ptr.
TfmEditDataTypeMap::TFactory TfmWizard::GetTypeMapEditorClass() const {
  return [](QWidget* parent) { return std::make_unique<TfmEditDataTypeMap>(parent); };
}

// ---- the pages' widgets ----

QWidget* TfmWizard::MakeConnectionTypePage() {
  auto* page = new QWidget;
  auto* layout = PageLayout(page);
  rbODBC = Radio("Use ODBC Driver", page, "rbODBC");
  rbOLEDB = Radio("Use OLE DB Provider", page, "rbOLEDB");
  rbAccessDB = Radio("Direct connection to MS Access", page, "rbAccessDB");
  const std::pair<QRadioButton*, const char*> choices[] = {
      {rbODBC,
       "Select an existing ODBC data source from the list of available in your system or use ODBC Administrator to "
       "add a new one. Use this mode to migrate from MySQL, PostrgreSQL, Interbase, Firebird, DBF and some other "
       "databases which don't have native OLE DB Provider."},
      {rbOLEDB,
       "Create an OLE DB connection string to connect to your source database. Use this mode to migrate from SQL "
       "Server, Oracle and some other databases which have native OLE DB Provider."},
      {rbAccessDB,
       "Select an MS Access database file you want to migrate from. Use this mode to migrate from a MS Access "
       "database."}};
  for (const auto& [radio, hint] : choices) {
    layout->addWidget(radio);
    layout->addWidget(Hint(hint, page));
    layout->addSpacing(8);
  }
  // Checked before the connections below, so the default choice does not mark the step changed;
  // BindPageModels reads it into the model later.
  rbODBC->setChecked(true);
  // A switch fires toggled both for the radio turned off and for the one turned on. Only the
  // second counts, so one switch marks the step once.
  for (QRadioButton* radio : {rbODBC, rbOLEDB, rbAccessDB})
    connect(radio, &QRadioButton::toggled, this, [this](bool on) {
      if (on) Model().MarkStepChanged();
    });
  layout->addStretch(1);
  return page;
}

// Puts one holder per connection type into a stack, each with its own connect frame. All three
// exist from the start, so changing the type only changes which one is shown.
QWidget* TfmWizard::MakeSourceDatabasePage() {
  auto* page = new QWidget;
  auto* layout = PageLayout(page);
  pcSourceDBConnect = new QStackedWidget(page);
  pcSourceDBConnect->setObjectName("pcSourceDBConnect");
  tsODBC = new QWidget;
  tsODBC->setObjectName("tsODBC");
  tsOLEDB = new QWidget;
  tsOLEDB->setObjectName("tsOLEDB");
  tsAccess = new QWidget;
  tsAccess->setObjectName("tsAccess");
  ODBCConnectFrame = new TODBCConnectFrame(tsODBC);
  OleDBConnectFrame = new TOleDBConnectFrame(tsOLEDB);
  // The Access frame sits in a titled group box, so the group and not the frame goes into the
  // holder in the loop below.
  auto* group = new QGroupBox(" Source Database ", tsAccess);
  group->setObjectName("gbAccessSourceDatabase");
  AccessConnectFrame = new TAccessConnectFrame(group);
  (new QVBoxLayout(group))->addWidget(AccessConnectFrame);
  for (auto [holder, frame] : std::initializer_list<std::pair<QWidget*, QWidget*>>{
           {tsODBC, ODBCConnectFrame}, {tsOLEDB, OleDBConnectFrame}, {tsAccess, group}}) {
    auto* l = new QVBoxLayout(holder);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(frame);
    l->addStretch(1);
    pcSourceDBConnect->addWidget(holder);
  }
  layout->addWidget(pcSourceDBConnect, 1);
  aTestConnection = new QAction("Test Connection", this);
  aTestConnection->setObjectName("aTestConnection");
  connect(aTestConnection, &QAction::triggered, this, [this] { Guarded([this] { TestSourceConnection(); }); });
  connect(AccessConnectFrame->cbAccessDB, &TMRUEdit::TextChanged, this, [this] { Model().MarkStepChanged(); });
  return page;
}

// Lays out the two choices and the filters that go with the second. The enabled states are not set
// here: ExtractRulesChanged, run at the end, takes them from the model, so FExtractPage has to be
// set before this call.
QWidget* TfmWizard::MakeExtractPage() {
  auto* page = new QWidget;
  auto* layout = PageLayout(page);
  rbExtractAllSource = Radio("Extract all database objects", page, "rbExtractAllSource");
  rbExtractSpecifiedSource =
      Radio("Select specific objects and their attributes to extract", page, "rbExtractSpecifiedSource");
  layout->addWidget(rbExtractAllSource);
  layout->addWidget(
      Hint("All tables of the source database are read with their fields, indexes, keys and foreign "
           "keys.",
           page));
  layout->addSpacing(6);
  layout->addWidget(rbExtractSpecifiedSource);
  laExtractSpecifiedHint = Hint("", page);
  layout->addWidget(laExtractSpecifiedHint);
  auto* grid = new QGridLayout;
  grid->setContentsMargins(24, 6, 0, 0);
  cbExtractOnlySchema = Check("Only tables from schema:", page, "cbExtractOnlySchema");
  cbSchemaToExtract = new QComboBox(page);
  cbSchemaToExtract->setObjectName("cbSchemaToExtract");
  cbExtractTablesLike = Check("Only tables with names like:", page, "cbExtractTablesLike");
  edTablesToExtract = new QLineEdit("*", page);
  edTablesToExtract->setObjectName("edTablesToExtract");
  cbSkipIndices = Check("Do not extract &Indices", page, "cbSkipIndices");
  cbSkipKeys = Check("Do not extract &Pimary and Unique keys", page, "cbSkipKeys");
  cbSkipFK = Check("Do not extract &Foreign keys", page, "cbSkipFK");
  grid->addWidget(cbExtractOnlySchema, 0, 0);
  grid->addWidget(cbSchemaToExtract, 0, 1);
  grid->addWidget(cbExtractTablesLike, 1, 0);
  grid->addWidget(edTablesToExtract, 1, 1);
  grid->addWidget(cbSkipIndices, 2, 0, 1, 2);
  grid->addWidget(cbSkipKeys, 3, 0, 1, 2);
  grid->addWidget(cbSkipFK, 4, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid);
  layout->addStretch(1);
  // Set before the connections, so no handler here hears of it; the ExtractRulesChanged call at
  // the end carries it into the model.
  rbExtractAllSource->setChecked(true);
  for (QAbstractButton* b :
       std::initializer_list<QAbstractButton*>{rbExtractAllSource, rbExtractSpecifiedSource, cbExtractOnlySchema,
                                               cbExtractTablesLike, cbSkipIndices, cbSkipKeys, cbSkipFK})
    connect(b, &QAbstractButton::toggled, this, [this] {
      ExtractRulesChanged();
      Model().MarkStepChanged();
    });
  connect(cbSchemaToExtract, &QComboBox::currentIndexChanged, this, [this] { Model().MarkStepChanged(); });
  // textEdited comes only from typing, so a mask that ShowExtractPage sets does not mark the step
  // changed. The currentIndexChanged signal of the schema box also fires for changes made by code.
  connect(edTablesToExtract, &QLineEdit::textEdited, this, [this] { Model().MarkStepChanged(); });
  ExtractRulesChanged();
  return page;
}

QWidget* TfmWizard::MakeMigrationTypePage() {
  auto* page = new QWidget;
  auto* layout = PageLayout(page);
  rbImportStructureAndData = Radio("Import the source data into new tables", page, "rbImportStructureAndData");
  rbImportDataOnly = Radio("Append or update data in already existing tables", page, "rbImportDataOnly");
  laImportTypeStructureHint = Hint("", page);
  laImportTypeStructureHint->setObjectName("laImportTypeStructureHint");
  laImportTypeDataHint = Hint("", page);
  laImportTypeDataHint->setObjectName("laImportTypeDataHint");
  layout->addWidget(rbImportStructureAndData);
  layout->addWidget(laImportTypeStructureHint);
  layout->addSpacing(8);
  layout->addWidget(rbImportDataOnly);
  layout->addWidget(laImportTypeDataHint);
  layout->addStretch(1);
  rbImportStructureAndData->setChecked(true);
  // The two radios exclude each other, so the signal of this one reports a switch in either
  // direction. The model is read first, so the extract rules and the state refresh find the new
  // mode in it.
  connect(rbImportStructureAndData, &QRadioButton::toggled, this, [this] {
    ReadMigrationTypePage();
    ExtractRulesChanged();
    Model().MarkStepChanged();
    StateChanged();
  });
  return page;
}

QWidget* TfmWizard::MakeObjectsToTransferPage() {
  auto* page = new QWidget;
  auto* layout = PageLayout(page);
  SelectSourceObjectsFrame = new TSelectSourceObjectsFrame(page);
  SelectSourceObjectsFrame->SetSelection(ObjectsToTransferPage().Selection);
  layout->addWidget(SelectSourceObjectsFrame, 1);
  return page;
}

// Lays out both ways of transfer on one page, the destination frame under the online choice and
// the script file box under the other. Nothing is hidden or disabled yet; InitPages calls
// TransferTypeChanged once the pages exist, and that applies the model's rules.
QWidget* TfmWizard::MakeTransferTypePage() {
  auto* page = new QWidget;
  auto* layout = PageLayout(page);
  rbDirectMigration = Radio("Transfer database online", page, "rbDirectMigration");
  rbGenerateScript = Radio("Generate script file for future use", page, "rbGenerateScript");
  laDirectMigrationHint = Hint("", page);
  laGenerateScriptHint = Hint("", page);
  layout->addWidget(rbDirectMigration);
  layout->addWidget(laDirectMigrationHint);
  paDestDatabase = new QWidget(page);
  paDestDatabase->setObjectName("paDestDatabase");
  auto* dest = new QVBoxLayout(paDestDatabase);
  dest->setContentsMargins(20, 0, 0, 0);
  // This makes the frame a child of paDestDatabase, so it goes along when ShowTransferTypePage
  // enables or disables that panel.
  dest->addWidget(GetDestConnectFrame());
  layout->addWidget(paDestDatabase);
  layout->addWidget(rbGenerateScript);
  layout->addWidget(laGenerateScriptHint);
  gbSQLScriptFile = new QGroupBox(" SQL Script File Parameters   ", page);
  gbSQLScriptFile->setObjectName("gbSQLScriptFile");
  auto* grid = new QGridLayout(gbSQLScriptFile);
  edSingleFilename = new QLineEdit(gbSQLScriptFile);
  edSingleFilename->setObjectName("edSingleFilename");
  auto* browse = new QToolButton(gbSQLScriptFile);
  browse->setObjectName("bSingleFilenameBrowse");
  browse->setText("...");
  cbAddCreateDatabase = Check("Add CREATE DATABASE statement", gbSQLScriptFile, "cbAddCreateDatabase");
  cbAddUseDatabase = Check("Add USE statement", gbSQLScriptFile, "cbAddUseDatabase");
  laCreateDBName = new QLabel("Database name", gbSQLScriptFile);
  edCreateDBName = new QLineEdit("new_db", gbSQLScriptFile);
  edCreateDBName->setObjectName("edCreateDBName");
  laServerVersion = new QLabel("MySQL version", gbSQLScriptFile);
  cbServerVersion = new QComboBox(gbSQLScriptFile);
  cbServerVersion->setObjectName("cbServerVersion");
  cbServerVersion->addItems({"3.23", "4.0", "4.1", "5.0", "5.1", "5.7"});
  // Counting from 0, index 4 is "5.1". Adding or reordering versions moves this default, while the
  // model is not affected by positions because it stores the text.
  cbServerVersion->setCurrentIndex(4);
  laDestSQLFileEncoding = new QLabel("File charset", gbSQLScriptFile);
  cbDestSQLFileEncoding = new QComboBox(gbSQLScriptFile);
  cbDestSQLFileEncoding->setObjectName("cbDestSQLFileEncoding");
  grid->addWidget(new QLabel("File name", gbSQLScriptFile), 0, 0);
  auto* file = new QHBoxLayout;
  file->addWidget(edSingleFilename, 1);
  file->addWidget(browse);
  grid->addLayout(file, 0, 1, 1, 3);
  grid->addWidget(cbAddCreateDatabase, 1, 0, 1, 2);
  grid->addWidget(cbAddUseDatabase, 1, 2, 1, 2);
  grid->addWidget(laCreateDBName, 2, 0);
  grid->addWidget(edCreateDBName, 2, 1);
  grid->addWidget(laServerVersion, 3, 0);
  grid->addWidget(cbServerVersion, 3, 1);
  grid->addWidget(laDestSQLFileEncoding, 3, 2);
  grid->addWidget(cbDestSQLFileEncoding, 3, 3);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  auto* scriptIndent = new QHBoxLayout;
  scriptIndent->setContentsMargins(20, 0, 0, 0);
  scriptIndent->addWidget(gbSQLScriptFile);
  layout->addLayout(scriptIndent);
  layout->addStretch(1);
  rbDirectMigration->setChecked(true);
  connect(rbDirectMigration, &QRadioButton::toggled, this, &TfmWizard::TransferTypeChanged);
  for (QCheckBox* box : {cbAddCreateDatabase, cbAddUseDatabase})
    connect(box, &QCheckBox::toggled, this, &TfmWizard::CreateUseRulesChanged);
  // These connections hear typing only, which is why the browse button below marks the step itself
  // after it sets the name from code.
  for (QLineEdit* edit : {edSingleFilename, edCreateDBName})
    connect(edit, &QLineEdit::textEdited, this, [this] { Model().MarkStepChanged(); });
  connect(cbServerVersion, &QComboBox::currentIndexChanged, this, [this] { Model().MarkStepChanged(); });
  connect(browse, &QToolButton::clicked, this, [this] {
    TFileDialogRequest request;
    request.Title = "SQL Script File";
    request.Filter = "SQL Files (*.sql)|*.sql|All Files (*.*)|*.*";
    request.DefaultExt = ".sql";
    request.FileName = edSingleFilename->text();
    // No value means that no file was chosen, and then the name and the step stay as they are.
    // Otherwise setText fires textChanged, which BindPageModels connects to ReadTransferTypePage,
    // so the model gets the name before the step is marked.
    if (const std::optional<QString> chosen = DialogService().SaveFileName(this, request)) {
      edSingleFilename->setText(WithDefaultExtension(*chosen, request.DefaultExt));
      Model().MarkStepChanged();
    }
  });
  return page;
}

QWidget* TfmWizard::MakeDataTablesPage() {
  auto* page = new QWidget;
  auto* layout = PageLayout(page);
  // The frame gets the address of the model's own tables, so both work on the same data. InitPages
  // moves the model's unique_ptr afterwards, which does not change that address.
  DataTablesFrame = new TDataTablesFrame(page, &DataTablesPage().Tables());
  layout->addWidget(DataTablesFrame, 1);
  return page;
}

QWidget* TfmWizard::MakeScriptsPage() {
  auto* page = new QWidget;
  auto* layout = new QHBoxLayout(page);
  layout->setContentsMargins(12, 10, 12, 8);
  auto* splitter = new QSplitter(Qt::Horizontal, page);
  tlScriptType = new QTreeWidget(splitter);
  tlScriptType->setObjectName("tlScriptType");
  tlScriptType->setHeaderLabels({"Script Type"});
  // The delegate looks a row up when it is painted: the stored page index gives the script kind,
  // and the model says whether that script has text. A change in the model therefore shows only
  // after a repaint.
  tlScriptType->setItemDelegate(new TBoldWhenScriptDelegate(
      [this](const QModelIndex& index) {
        return ScriptsPage().HasText(ScriptKindOfRow(index.data(kRowDataRole).toInt()));
      },
      tlScriptType));
  pcDBScripts = new QStackedWidget(splitter);
  pcDBScripts->setObjectName("pcDBScripts");
  tsDBRoot = new QWidget;
  tsDBRoot->setObjectName("tsDBRoot");
  auto* root = new QVBoxLayout(tsDBRoot);
  root->addWidget(Hint(Q(TScriptsPageModel::Hint()), tsDBRoot));
  root->addStretch(1);
  pcDBScripts->addWidget(tsDBRoot);
  const std::string server = GetGlobalEngine() ? GetGlobalEngine()->GetServerName() : std::string("MySQL");
  // Builds one script page with a caption, an editor and, when abort is given, a check box. The
  // new widgets are written through editor and abort into the window's fields. The two scripts
  // that run after the import pass null and get no box.
  auto scriptPage = [&](TUserScriptKind kind, const char* name, TSQLEditFrame*& editor, QCheckBox** abort,
                        const char* abortName) {
    auto* p = new QWidget;
    p->setObjectName(name);
    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(4, 0, 0, 0);
    l->addWidget(new QLabel(Q(TScriptsPageModel::EditorCaption(kind, server)), p));
    editor = new TSQLEditFrame(p);
    l->addWidget(editor, 1);
    if (abort) {
      *abort = Check(Q(TScriptsPageModel::AbortCaption()), p, abortName);
      l->addWidget(*abort);
      // this and kind are captured by value because the handler outlives scriptPage and its
      // parameters. The box writes straight into the model, except while a Show method is setting
      // it.
      connect(*abort, &QCheckBox::toggled, this, [this, kind](bool checked) {
        if (!FShowingModels) ScriptsPage().AbortOnError(kind) = checked;
      });
    }
    pcDBScripts->addWidget(p);
    return p;
  };
  tsSourceDBBeforeImport =
      scriptPage(TUserScriptKind::SourceBefore, "tsSourceDBBeforeImport", SourceDBBeforeSQLEditFrame,
                 &cbAbortOnSourceDBScriptError, "cbAbortOnSourceDBScriptError");
  tsSourceDBAfterImport =
      scriptPage(TUserScriptKind::SourceAfter, "tsSourceDBAfterImport", SourceDBAfterSQLEditFrame, nullptr, nullptr);
  tsDestDBBeforeImport = scriptPage(TUserScriptKind::DestBefore, "tsDestDBBeforeImport", DestDBBeforeImportSQLEditFrame,
                                    &cbAbortOnDestDBScriptError, "cbAbortOnDestDBScriptError");
  tsDestDBAfterImport =
      scriptPage(TUserScriptKind::DestAfter, "tsDestDBAfterImport", DestDBAfterImportSQLEditFrame, nullptr, nullptr);
  // Only the right side has a stretch factor, so a wider window gives its extra width to the
  // script page.
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({180, 420});
  layout->addWidget(splitter);
  // The item is null when the tree has no current row, as after it is emptied, and then the last
  // page stays. Shown is set before UpdateScriptEditors, which asks the model about each editor.
  connect(tlScriptType, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (!item) return;
    const int shown = item->data(0, kRowDataRole).toInt();
    ScriptsPage().Shown = ScriptKindOfRow(shown);
    pcDBScripts->setCurrentIndex(shown);
    UpdateScriptEditors();
  });
  return page;
}

// Ties each script kind to its page, editor and abort box, so that loops over the scripts need no
// case per kind. The list is built from the fields at each call and is of use only once
// MakeScriptsPage has run. Root has no entry, and the abort box is null for the two scripts
// without one, so callers have to check it.
std::vector<TfmWizard::TScriptPageWidgets> TfmWizard::ScriptPages() const {
  return {
      {TUserScriptKind::SourceBefore, tsSourceDBBeforeImport, SourceDBBeforeSQLEditFrame, cbAbortOnSourceDBScriptError},
      {TUserScriptKind::SourceAfter, tsSourceDBAfterImport, SourceDBAfterSQLEditFrame, nullptr},
      {TUserScriptKind::DestBefore, tsDestDBBeforeImport, DestDBBeforeImportSQLEditFrame, cbAbortOnDestDBScriptError},
      {TUserScriptKind::DestAfter, tsDestDBAfterImport, DestDBAfterImportSQLEditFrame, nullptr}};
}

// Goes from the page index to the widget and from there to the kind, so it does not depend on the
// order of the pages. Index 2 holds tsSourceDBAfterImport and gives SourceAfter; index 0 holds
// tsDBRoot and gives Root, and so does an index with no page.
TUserScriptKind TfmWizard::ScriptKindOfRow(int pageIndex) const {
  const QWidget* page = pcDBScripts->widget(pageIndex);
  for (const TScriptPageWidgets& script : ScriptPages())
    if (script.Page == page) return script.Kind;
  return TUserScriptKind::Root;
}

void TfmWizard::UpdateScriptEditors() {
  for (const TScriptPageWidgets& script : ScriptPages())
    script.Editor->setEnabled(ScriptsPage().EditorEnabled(script.Kind));
}

// Returns the outer holder with the scroll area, not the page that carries the options. The rule
// handlers called at the end show the model, so FDataOptionsPage has to be set before.
QWidget* TfmWizard::MakeDataOptionsPage() {
  // The options take more room than a small window has: they scroll there.
  auto* holder = new QWidget;
  auto* holderLayout = new QVBoxLayout(holder);
  holderLayout->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(holder);
  // FitWindowToPages finds the scroll area by this name, so a change here has to be made there
  // too.
  scroll->setObjectName("saDataOptions");
  scroll->setFrameShape(QFrame::NoFrame);
  // Without a horizontal bar, options wider than the area would be out of reach; FitWindowToPages
  // therefore gives the area a minimum width that takes them whole.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  holderLayout->addWidget(scroll);
  auto* page = new QWidget;
  scroll->setWidget(page);
  auto* layout = PageLayout(page);
  auto* import = new QGroupBox(" Data Import Options ", page);
  import->setObjectName("gbDataImportOptions");
  auto* g = new QGridLayout(import);
  cbUseForwardOnlyCursors = Check("Use forward-only cursor to load source data", import, "cbUseForwardOnlyCursors");
  cbTrimChars = Check("Trim trailing spaces in the output of fixed CHAR field type", import, "cbTrimChars");
  cbExtractPicturesFromAccessBlobs =
      Check("Extract pictures (BMP, JPG) from MS Access OLE Object fields", import, "cbExtractPicturesFromAccessBlobs");
  edRecsInBlock = new TSpinEdit(TDataOptionsPageModel::kMaxCount, 100, import);
  edRecsInBlock->setObjectName("edRecsInBlock");
  // A block holds at least one record and, with the same limit below, a commit comes after at
  // least one block; zero cannot be entered.
  edRecsInBlock->setMinimum(1);
  cbCommitBlock = Check("Commit data after", import, "cbCommitBlock");
  seCommitBlockCount = new TSpinEdit(TDataOptionsPageModel::kMaxCount, 1, import);
  seCommitBlockCount->setObjectName("seCommitBlockCount");
  seCommitBlockCount->setMinimum(1);
  laCommitBlockCount = new QLabel("blocks", import);
  cbRollbackOnError = Check("Rollback on error", import, "cbRollbackOnError");
  cbInsertComments = Check("Add comment for each block of records", import, "cbInsertComments");
  cbEnableSQLLog = Check("Write SQL statements to log file", import, "cbEnableSQLLog");
  rbLogFailedStatements = Radio("Write failed only SQL statements", import, "rbLogFailedStatements");
  rbLogAllStatements = Radio("Write all SQL statements", import, "rbLogAllStatements");
  laFailedSQLLogFile = new QLabel("Log file", import);
  edFailedSQLLogFile = new QLineEdit(import);
  edFailedSQLLogFile->setObjectName("edFailedSQLLogFile");
  cbDisableForeignKeyChecks = Check("Disable foreign key checks", import, "cbDisableForeignKeyChecks");
  // Starts hidden but has its own row in the grid. FitWindowToPages adds the height of hidden
  // boxes, so there is room if it is shown later.
  cbDisableForeignKeyChecks->setVisible(false);
  laRecsInBlockHint = Hint("", import);
  // r is the next free grid row and goes up with the last widget of a row. The first three boxes
  // take rows 0 to 2, the record count label and its spin box share row 3, and the hint gets row
  // 4.
  int r = 0;
  g->addWidget(cbUseForwardOnlyCursors, r++, 0, 1, 4);
  g->addWidget(cbTrimChars, r++, 0, 1, 4);
  g->addWidget(cbExtractPicturesFromAccessBlobs, r++, 0, 1, 4);
  g->addWidget(new QLabel("Records in data block", import), r, 0);
  g->addWidget(edRecsInBlock, r++, 1);
  g->addWidget(laRecsInBlockHint, r++, 0, 1, 4);
  g->addWidget(cbCommitBlock, r, 0);
  g->addWidget(seCommitBlockCount, r, 1);
  g->addWidget(laCommitBlockCount, r++, 2);
  g->addWidget(cbRollbackOnError, r++, 0, 1, 4);
  g->addWidget(cbInsertComments, r++, 0, 1, 4);
  g->addWidget(cbDisableForeignKeyChecks, r++, 0, 1, 4);
  g->addWidget(cbEnableSQLLog, r++, 0, 1, 4);
  auto* radios = new QHBoxLayout;
  radios->setContentsMargins(20, 0, 0, 0);
  radios->addWidget(rbLogFailedStatements);
  radios->addWidget(rbLogAllStatements);
  radios->addStretch(1);
  g->addLayout(radios, r++, 0, 1, 4);
  g->addWidget(laFailedSQLLogFile, r, 0);
  g->addWidget(edFailedSQLLogFile, r++, 1, 1, 3);
  g->setColumnStretch(3, 1);
  layout->addWidget(import);

  auto* source = new QGroupBox(" Source Database Options ", page);
  source->setObjectName("gbSourceDatabaseOptions");
  auto* s = new QGridLayout(source);
  cbUseTransactions = Check("Use transactions", source, "cbUseTransactions");
  laIsolationLevel = new QLabel("Transaction isolation level", source);
  cbSourceDBIsolationlevel = new QComboBox(source);
  cbSourceDBIsolationlevel->setObjectName("cbSourceDBIsolationlevel");
  cbSourceDBEncoding = new QComboBox(source);
  cbSourceDBEncoding->setObjectName("cbSourceDBEncoding");
  cbRaiseErrorOnInvalidCharacters =
      Check("Raise error on invalid characters", source, "cbRaiseErrorOnInvalidCharacters");
  s->addWidget(cbUseTransactions, 0, 0);
  s->addWidget(laIsolationLevel, 0, 1);
  s->addWidget(cbSourceDBIsolationlevel, 0, 2);
  s->addWidget(new QLabel("Database character set", source), 1, 0);
  s->addWidget(cbSourceDBEncoding, 1, 1, 1, 2);
  s->addWidget(cbRaiseErrorOnInvalidCharacters, 2, 0, 1, 3);
  s->addWidget(Hint("Please specify proper encoding for non-Unicode data in your source database. Otherwise some "
                    "national chars may be imported incorrectly. You can enable 'Raise error on invalid characters' "
                    "option to make sure you select right encoding value and all your string data is imported "
                    "correctly.",
                    source),
               3, 0, 1, 3);
  s->setColumnStretch(2, 1);
  layout->addWidget(source);
  layout->addStretch(1);
  rbLogFailedStatements->setChecked(true);
  // With a Minimum height policy the layout cannot make the hint lower than the height it asks
  // for.
  laRecsInBlockHint->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);

  connect(cbEnableSQLLog, &QCheckBox::toggled, this, &TfmWizard::SQLLogRulesChanged);
  connect(cbUseTransactions, &QCheckBox::toggled, this, &TfmWizard::TransactionRulesChanged);
  connect(cbSourceDBEncoding, &QComboBox::currentIndexChanged, this, &TfmWizard::EncodingRulesChanged);
  connect(cbCommitBlock, &QCheckBox::toggled, this, &TfmWizard::CommitRulesChanged);
  connect(cbRollbackOnError, &QCheckBox::toggled, this, &TfmWizard::RollbackRulesChanged);
  // Sets the enabled states that go with the starting values of the boxes. The SQL log, rollback
  // and encoding rules get their explicit first run in InitPages.
  TransactionRulesChanged();
  CommitRulesChanged();
  return holder;
}

// ---- the page models ----

namespace {

// Shows a model in the widgets: their signals do not read the model back meanwhile.
class TShowingModels {
 public:
  // Keeps the flag's earlier value instead of assuming false, because Show methods nest. When
  // ShowDataOptionsPage changes the encoding box, the signal runs EncodingRulesChanged, which
  // shows the page again. The inner guard finds true and puts true back, so the rest of the outer
  // Show stays shielded.
  explicit TShowingModels(bool& flag) : FFlag(flag), FWas(std::exchange(flag, true)) {}
  ~TShowingModels() { FFlag = FWas; }
  // A copy would put the flag back a second time, at the end of its own life.
  TShowingModels(const TShowingModels&) = delete;
  TShowingModels& operator=(const TShowingModels&) = delete;

 private:
  bool& FFlag;
  bool FWas;
};

// For radio buttons, callers pass the one to turn on: Qt does not let the checked button of an
// exclusive group be switched off directly.
void SetChecked(QAbstractButton* button, bool checked) {
  if (button->isChecked() != checked) button->setChecked(checked);
}

// Setting a text moves the cursor to its end, so an equal text is left alone and a Show does not
// disturb someone typing in the middle of it.
void SetText(QLineEdit* edit, const std::string& text) {
  if (edit->text().toStdString() != text) edit->setText(Q(text));
}

}  // namespace

// Connects widgets of six pages to their Read methods, then reads each of the six once, since
// values set before the connections reached no model through them. Qt calls the slots of a signal
// in the order they were connected, so rule handlers connected in the Make methods run before
// these. That is why they read the page themselves.
void TfmWizard::BindPageModels() {
  for (QRadioButton* radio : {rbODBC, rbOLEDB, rbAccessDB})
    connect(radio, &QRadioButton::toggled, this, &TfmWizard::ReadConnectionTypePage);
  connect(rbImportDataOnly, &QRadioButton::toggled, this, &TfmWizard::ReadMigrationTypePage);
  for (QAbstractButton* b :
       std::initializer_list<QAbstractButton*>{rbExtractAllSource, rbExtractSpecifiedSource, cbExtractOnlySchema,
                                               cbExtractTablesLike, cbSkipIndices, cbSkipKeys, cbSkipFK})
    connect(b, &QAbstractButton::toggled, this, &TfmWizard::ReadExtractPage);
  connect(cbSchemaToExtract, &QComboBox::currentIndexChanged, this, &TfmWizard::ReadExtractPage);
  // textChanged also follows text set by code, unlike the textEdited signal used for marking the
  // step, so the model keeps up with both.
  connect(edTablesToExtract, &QLineEdit::textChanged, this, &TfmWizard::ReadExtractPage);
  for (QAbstractButton* b :
       std::initializer_list<QAbstractButton*>{rbDirectMigration, cbAddCreateDatabase, cbAddUseDatabase})
    connect(b, &QAbstractButton::toggled, this, &TfmWizard::ReadTransferTypePage);
  for (QLineEdit* edit : {edSingleFilename, edCreateDBName})
    connect(edit, &QLineEdit::textChanged, this, &TfmWizard::ReadTransferTypePage);
  for (QComboBox* box : {cbServerVersion, cbDestSQLFileEncoding})
    connect(box, &QComboBox::currentIndexChanged, this, &TfmWizard::ReadTransferTypePage);
  // rbLogFailedStatements is left out: it and rbLogAllStatements exclude each other, so the signal
  // of one tells about both.
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
           cbUseForwardOnlyCursors, cbTrimChars, cbExtractPicturesFromAccessBlobs, cbCommitBlock, cbRollbackOnError,
           cbInsertComments, cbEnableSQLLog, rbLogAllStatements, cbUseTransactions, cbRaiseErrorOnInvalidCharacters,
           cbDisableForeignKeyChecks})
    connect(b, &QAbstractButton::toggled, this, &TfmWizard::ReadDataOptionsPage);
  for (TSpinEdit* spin : {edRecsInBlock, seCommitBlockCount})
    connect(spin, &QSpinBox::valueChanged, this, &TfmWizard::ReadDataOptionsPage);
  for (QComboBox* box : {cbSourceDBIsolationlevel, cbSourceDBEncoding})
    connect(box, &QComboBox::currentIndexChanged, this, &TfmWizard::ReadDataOptionsPage);
  connect(edFailedSQLLogFile, &QLineEdit::textChanged, this, &TfmWizard::ReadDataOptionsPage);
  for (QComboBox* box : {cbNamesStandard, cbNamesCase, cbMySQLDefaultEngine, cbMySQLDefaultCharset})
    connect(box, &QComboBox::currentIndexChanged, this, &TfmWizard::ReadScriptOptionsPage);
  for (QCheckBox* box : {cbConvertDefaults, cbGenerateDropTables, cbQuoteIdentifiers})
    connect(box, &QCheckBox::toggled, this, &TfmWizard::ReadScriptOptionsPage);
  ReadConnectionTypePage();
  // Comes before ReadTransferTypePage, which takes its DataOnly from the migration type model.
  ReadMigrationTypePage();
  ReadExtractPage();
  ReadTransferTypePage();
  ReadDataOptionsPage();
  ReadScriptOptionsPage();
}

void TfmWizard::ReadScriptOptionsPage() {
  // Does nothing before the model exists or while a Show method is setting widgets. In the second
  // case some widgets still hold old values, and reading them would overwrite what is being shown.
  if (FShowingModels || !FScriptOptionsPage) return;
  TScriptOptionsPageModel& page = *FScriptOptionsPage;
  page.NamesStandard = cbNamesStandard->currentIndex();
  page.NamesCase = cbNamesCase->currentIndex();
  page.ConvertDefaults = cbConvertDefaults->isChecked();
  page.GenerateDropTables = cbGenerateDropTables->isChecked();
  page.QuoteIdentifiers = cbQuoteIdentifiers->isChecked();
  page.TableEngine = cbMySQLDefaultEngine->currentText().toStdString();
  // The first entry and an empty selection (index 0 or -1) both give an empty charset; from index
  // 1 on the text of the entry is taken.
  page.TableCharset =
      cbMySQLDefaultCharset->currentIndex() <= 0 ? std::string() : cbMySQLDefaultCharset->currentText().toStdString();
}

void TfmWizard::ShowConnectionTypePage() {
  // The guard silences the Read methods only. The handler in MakeConnectionTypePage does not look
  // at the flag, so a radio changed here still marks the step.
  const TShowingModels showing(FShowingModels);
  switch (ConnectionTypePage().Type) {
    case TSourceConnectionType::ODBC:
      SetChecked(rbODBC, true);
      break;
    case TSourceConnectionType::OLEDB:
      SetChecked(rbOLEDB, true);
      break;
    case TSourceConnectionType::Access:
      SetChecked(rbAccessDB, true);
      break;
  }
}

void TfmWizard::ReadConnectionTypePage() {
  if (FShowingModels) return;
  // OLE DB and Access are tested and ODBC is what remains, so ODBC is also the answer if no radio
  // is checked.
  FConnectionTypePage->Type = rbOLEDB->isChecked()      ? TSourceConnectionType::OLEDB
                              : rbAccessDB->isChecked() ? TSourceConnectionType::Access
                                                        : TSourceConnectionType::ODBC;
  // Another type shows another frame.
  ReadSourceDatabasePage();
}

void TfmWizard::ReadMigrationTypePage() {
  if (FShowingModels) return;
  FMigrationTypePage->DataOnly = rbImportDataOnly->isChecked();
  // The transfer type model keeps its own copy of the mode; without this line it would be out of
  // date until the next ReadTransferTypePage.
  FTransferTypePage->DataOnly = FMigrationTypePage->DataOnly;
}

void TfmWizard::ShowMigrationTypePage() {
  const TShowingModels showing(FShowingModels);
  SetChecked(MigrationTypePage().DataOnly ? rbImportDataOnly : rbImportStructureAndData, true);
}

void TfmWizard::ReadExtractPage() {
  if (FShowingModels || !FExtractPage) return;
  TExtractPageModel& page = *FExtractPage;
  page.ExtractAll = rbExtractAllSource->isChecked();
  page.OnlySchema = cbExtractOnlySchema->isChecked();
  // Stored by position, so the number has a meaning only together with the same schema list; with
  // an empty list it is -1.
  page.SchemaIndex = cbSchemaToExtract->currentIndex();
  page.TablesLike = cbExtractTablesLike->isChecked();
  page.Mask = edTablesToExtract->text().toStdString();
  page.SkipIndices = cbSkipIndices->isChecked();
  page.SkipKeys = cbSkipKeys->isChecked();
  page.SkipForeignKeys = cbSkipFK->isChecked();
}

void TfmWizard::ShowExtractPage() {
  const TShowingModels showing(FShowingModels);
  const TExtractPageModel& page = *FExtractPage;
  const TExtractPageEnables on = page.Enables();
  SetChecked(page.ExtractAll ? rbExtractAllSource : rbExtractSpecifiedSource, true);
  SetChecked(cbExtractOnlySchema, page.OnlySchema);
  // A stored index past the end of the list is skipped: 3 with only two schemas leaves the
  // selection as it is. The -1 of an empty list passes the test and selects nothing.
  if (page.SchemaIndex < cbSchemaToExtract->count()) cbSchemaToExtract->setCurrentIndex(page.SchemaIndex);
  SetChecked(cbExtractTablesLike, page.TablesLike);
  SetText(edTablesToExtract, page.Mask);
  SetChecked(cbSkipIndices, page.SkipIndices);
  SetChecked(cbSkipKeys, page.SkipKeys);
  SetChecked(cbSkipFK, page.SkipForeignKeys);
  // The values were set above whatever these flags say, so a filter that is switched off still
  // shows what was entered and has it when it is enabled again.
  cbExtractOnlySchema->setEnabled(on.OnlySchema);
  for (QWidget* w : std::initializer_list<QWidget*>{cbSkipIndices, cbSkipKeys, cbSkipFK}) w->setEnabled(on.SkipBoxes);
  cbExtractTablesLike->setEnabled(on.TablesLike);
  cbSchemaToExtract->setEnabled(on.Schema);
  edTablesToExtract->setEnabled(on.Mask);
}

void TfmWizard::ReadTransferTypePage() {
  if (FShowingModels || !FTransferTypePage) return;
  TTransferTypePageModel& page = *FTransferTypePage;
  page.Direct = rbDirectMigration->isChecked();
  page.FileName = edSingleFilename->text().toStdString();
  page.AddCreateDatabase = cbAddCreateDatabase->isChecked();
  page.AddUseDatabase = cbAddUseDatabase->isChecked();
  page.DatabaseName = edCreateDBName->text().toStdString();
  page.ServerVersion = cbServerVersion->currentText().toStdString();
  page.FileCharset = cbDestSQLFileEncoding->currentText().toStdString();
  // No widget of this page holds the mode; it is taken from the migration type model, so the copy
  // here is current after each read.
  page.DataOnly = IsDataOnlyMode();
}

void TfmWizard::ShowTransferTypePage() {
  const TShowingModels showing(FShowingModels);
  const TTransferTypePageModel& page = *FTransferTypePage;
  const TTransferTypePageEnables on = page.Enables();
  SetChecked(page.Direct ? rbDirectMigration : rbGenerateScript, true);
  SetChecked(cbAddCreateDatabase, page.AddCreateDatabase);
  SetChecked(cbAddUseDatabase, page.AddUseDatabase);
  SetText(edSingleFilename, page.FileName);
  SetText(edCreateDBName, page.DatabaseName);
  // Both boxes are set by text. A text that the list lacks, such as version "8.0", gives index -1
  // and leaves the box as it is; the entry already chosen is not set again.
  for (const auto& [box, text] :
       {std::pair{cbServerVersion, &page.ServerVersion}, std::pair{cbDestSQLFileEncoding, &page.FileCharset}})
    if (const int index = box->findText(Q(*text)); index >= 0 && index != box->currentIndex())
      box->setCurrentIndex(index);
  // These two calls act on whole panels, so the settings for single controls inside the script box
  // have to come after them.
  SetControlEnabledTree(paDestDatabase, on.DestinationPanel);
  SetControlEnabledTree(gbSQLScriptFile, on.ScriptGroup);
  cbAddCreateDatabase->setEnabled(on.AddCreateDatabase);
  laCreateDBName->setEnabled(on.DatabaseName);
  edCreateDBName->setEnabled(on.DatabaseName);
  // The destination panel is not in this list: when the transfer choice is not offered, the
  // radios, hints and script box go, while the panel stays.
  for (QWidget* w : std::initializer_list<QWidget*>{rbDirectMigration, rbGenerateScript, laDirectMigrationHint,
                                                    laGenerateScriptHint, gbSQLScriptFile})
    w->setVisible(on.TransferChoice);
  paDestDatabase->update();
}

void TfmWizard::ReadDataOptionsPage() {
  if (FShowingModels || !FDataOptionsPage) return;
  TDataOptionsPageModel& page = *FDataOptionsPage;
  page.UseForwardOnlyCursors = cbUseForwardOnlyCursors->isChecked();
  page.TrimChars = cbTrimChars->isChecked();
  page.ExtractPictures = cbExtractPicturesFromAccessBlobs->isChecked();
  page.RecordsInBlock = edRecsInBlock->value();
  page.CommitBlock = cbCommitBlock->isChecked();
  page.CommitBlockCount = seCommitBlockCount->value();
  page.RollbackOnError = cbRollbackOnError->isChecked();
  page.InsertComments = cbInsertComments->isChecked();
  page.EnableSQLLog = cbEnableSQLLog->isChecked();
  page.LogAllStatements = rbLogAllStatements->isChecked();
  page.SQLLogFile = edFailedSQLLogFile->text().toStdString();
  page.UseTransactions = cbUseTransactions->isChecked();
  page.IsolationIndex = cbSourceDBIsolationlevel->currentIndex();
  // InitPages fills the box from the model's Encodings in the same order, so a position here is
  // the same position there. It is -1 until the box is filled.
  page.EncodingIndex = cbSourceDBEncoding->currentIndex();
  page.RaiseErrorOnInvalidCharacters = cbRaiseErrorOnInvalidCharacters->isChecked();
  page.DisableForeignKeyChecks = cbDisableForeignKeyChecks->isChecked();
}

void TfmWizard::ShowDataOptionsPage() {
  const TShowingModels showing(FShowingModels);
  const TDataOptionsPageModel& page = *FDataOptionsPage;
  const TDataOptionsPageEnables on = page.Enables();
  SetChecked(cbUseForwardOnlyCursors, page.UseForwardOnlyCursors);
  SetChecked(cbTrimChars, page.TrimChars);
  // A box the user is typing in keeps its text while its value stands.
  if (edRecsInBlock->value() != page.RecordsInBlock) edRecsInBlock->setValue(page.RecordsInBlock);
  if (seCommitBlockCount->value() != page.CommitBlockCount) seCommitBlockCount->setValue(page.CommitBlockCount);
  SetChecked(page.LogAllStatements ? rbLogAllStatements : rbLogFailedStatements, true);
  SetText(edFailedSQLLogFile, page.SQLLogFile);
  if (page.IsolationIndex < cbSourceDBIsolationlevel->count())
    cbSourceDBIsolationlevel->setCurrentIndex(page.IsolationIndex);
  // MakeDataOptionsPage already shows the model while the encoding box is still empty. The index
  // is -1 then, which is below the count of 0 and changes nothing.
  if (page.EncodingIndex < cbSourceDBEncoding->count()) cbSourceDBEncoding->setCurrentIndex(page.EncodingIndex);
  SetChecked(cbExtractPicturesFromAccessBlobs, page.ExtractPictures);
  cbExtractPicturesFromAccessBlobs->setEnabled(on.ExtractPictures);
  SetChecked(cbRollbackOnError, page.RollbackOnError);
  cbRollbackOnError->setEnabled(on.RollbackOnError);
  SetChecked(cbCommitBlock, page.CommitBlock);
  cbCommitBlock->setEnabled(on.CommitBlock);
  seCommitBlockCount->setEnabled(on.CommitBlockCount);
  laCommitBlockCount->setEnabled(on.CommitBlockCount);
  SetChecked(cbInsertComments, page.InsertComments);
  // Hidden instead of disabled, unlike the boxes around it. Its height still counts in
  // FitWindowToPages, so it finds room when it comes back.
  cbInsertComments->setVisible(on.InsertCommentsVisible);
  SetChecked(cbEnableSQLLog, page.EnableSQLLog);
  cbEnableSQLLog->setEnabled(on.EnableSQLLog);
  for (QWidget* w : std::initializer_list<QWidget*>{laFailedSQLLogFile, edFailedSQLLogFile, rbLogFailedStatements,
                                                    rbLogAllStatements})
    w->setEnabled(on.SQLLogControls);
  SetChecked(cbUseTransactions, page.UseTransactions);
  cbUseTransactions->setEnabled(on.UseTransactions);
  laIsolationLevel->setEnabled(on.IsolationLevel);
  cbSourceDBIsolationlevel->setEnabled(on.IsolationLevel);
  SetChecked(cbRaiseErrorOnInvalidCharacters, page.RaiseErrorOnInvalidCharacters);
  SetChecked(cbDisableForeignKeyChecks, page.DisableForeignKeyChecks);
  cbRaiseErrorOnInvalidCharacters->setEnabled(on.RaiseErrorOnInvalidCharacters);
}

// Copies the lines of one editor into the model. Root has no editor, so for that kind nothing is
// copied.
void TfmWizard::ReadScript(TUserScriptKind kind) {
  if (FShowingModels || !FScriptsPage) return;
  for (const TScriptPageWidgets& script : ScriptPages())
    if (script.Kind == kind) FScriptsPage->Lines(kind).Assign(script.Editor->GetLines());
}

void TfmWizard::ShowScriptsPage() {
  const TShowingModels showing(FShowingModels);
  TScriptsPageModel& page = ScriptsPage();
  for (const TScriptPageWidgets& script : ScriptPages()) {
    // An editor that already holds the model's lines is not reset. If setting the lines signals a
    // change, the handler ends in ReadScript, which the guard turns away, so the lines are not
    // copied back into the model they come from.
    if (!(script.Editor->GetLines() == page.Lines(script.Kind))) script.Editor->SetLines(page.Lines(script.Kind));
    if (script.Abort) SetChecked(script.Abort, page.AbortOnError(script.Kind));
  }
  UpdateScriptEditors();
  // Scripts may have gained or lost their text, and the delegate looks that up only when it
  // paints.
  tlScriptType->viewport()->update();
}

// ---- enable rules ----

void TfmWizard::ExtractRulesChanged() {
  // The pattern of the rule handlers: read the widgets into the model, then show the model with
  // its enabled states. The read has to come first, or the Show would undo the user's change with
  // the old values. Called from within a Show, the read does nothing and the page is just shown
  // again.
  ReadExtractPage();
  ShowExtractPage();
}

void TfmWizard::TransferTypeChanged() {
  ReadTransferTypePage();
  // Stands between the read and the Show so that whatever it changes in the model reaches the
  // widgets at once; after the Show, screen and model could differ.
  TransferTypePage().Normalize();
  ShowTransferTypePage();
  Model().MarkStepChanged();
}

void TfmWizard::CreateUseRulesChanged() {
  ReadTransferTypePage();
  ShowTransferTypePage();
  Model().MarkStepChanged();
}

void TfmWizard::SQLLogRulesChanged() {
  ReadDataOptionsPage();
  ShowDataOptionsPage();
  Model().MarkStepChanged();
}

void TfmWizard::TransactionRulesChanged() {
  ReadDataOptionsPage();
  ShowDataOptionsPage();
}

void TfmWizard::EncodingRulesChanged() {
  Model().MarkStepChanged();
  ReadDataOptionsPage();
  // The model has the new index by now and can adjust what goes with it; the Show after it puts
  // the result into the widgets.
  DataOptionsPage().EncodingChanged();
  ShowDataOptionsPage();
}

void TfmWizard::CommitRulesChanged() {
  Model().MarkStepChanged();
  ReadDataOptionsPage();
  ShowDataOptionsPage();
}

void TfmWizard::RollbackRulesChanged() {
  ReadDataOptionsPage();
  // As with the encoding, the model reacts after the read and before the Show, so the widgets end
  // up with the adjusted values.
  DataOptionsPage().RollbackChanged();
  ShowDataOptionsPage();
  Model().MarkStepChanged();
}

// Null when no project is loaded and also when the loaded one is not a TProjectInfo, so callers
// have to test the result.
TProjectInfo* TfmWizard::LoadedProjectInfo() const {
  return dynamic_cast<TProjectInfo*>(Model().LoadedProject());
}

// ---- TfmMyWizard is in MyWizardF.cpp ----

void TfmWizard::FitWindowToPages() {
  // Works in three parts: minimum widths for the options page and the trees, then the base class's
  // own fitting, then a larger opening height if the options need it. The scroll area is found by
  // the name that MakeDataOptionsPage gave it; without it only the trees and the base class's part
  // remain.
  auto* scroll = pcWizard->findChild<QScrollArea*>("saDataOptions");
  // The vertical bar's width is added because the bar takes that room from the options when it
  // shows.
  if (scroll && scroll->widget())
    scroll->setMinimumWidth(scroll->widget()->minimumSizeHint().width() +
                            scroll->verticalScrollBar()->sizeHint().width());
  for (QTreeView* tree : pcWizard->findChildren<QTreeView*>()) {
    QHeaderView* header = tree->header();
    // isHidden is true only for a header that was itself hidden, so the test also works before the
    // window is shown, when nothing is visible yet.
    if (header->isHidden() || !header->model()) continue;
    const QFontMetrics metrics(header->font());
    // Fixed columns keep their width, stretching ones at least their caption's.
    int least = 2 * tree->frameWidth() + tree->verticalScrollBar()->sizeHint().width();
    // With a frame of 1 and a scroll bar of 17, least starts at 19. A fixed column of 120 whose
    // caption needs 76 adds 120; a stretching column now 300 wide with the same caption adds only
    // 76. The tree then needs at least 215.
    for (int i = 0; i < header->count(); ++i) {
      if (header->isSectionHidden(i)) continue;
      const int caption = metrics.horizontalAdvance(header->model()->headerData(i, Qt::Horizontal).toString()) + 16;
      // stretchLastSection works on the column that stands last on screen. logicalIndex turns that
      // place into the column's own number, which differs once columns have been moved.
      const bool stretches = header->sectionResizeMode(i) == QHeaderView::Stretch ||
                             (header->stretchLastSection() && i == header->logicalIndex(header->count() - 1));
      least += stretches ? caption : std::max(caption, header->sectionSize(i));
    }
    // Only raises the minimum, so a larger one set elsewhere is kept.
    tree->setMinimumWidth(std::max(tree->minimumWidth(), least));
  }
  // Called after the minimum widths are set, so the base class does its fitting with them in
  // place.
  TfmBaseWizard::FitWindowToPages();
  if (!scroll || !scroll->widget() || !layout()) return;
  // The window opens where the data options show whole, without their scroll bar, as far
  // as the screen lets it; only a smaller window scrolls them. The scroll area fills the
  // page area, which is as large for every page (laid out now at the window's size).
  layout()->activate();
  // Lays the window out by hand, because one that has not been shown yet may not have done so, and
  // the page area read next would then be out of date.
  layout()->setGeometry(rect());
  QRect area = pcWizard->contentsRect();
  // The welcome page shows no header; the other pages have that much less room.
  if (wipHeader->isHidden()) area.setHeight(area.height() - wipHeader->sizeHint().height());
  const int frame = 2 * scroll->frameWidth();
  QWidget& options = *scroll->widget();
  // The bar's width is taken off although the bar is not meant to show. Text that wraps needs no
  // less height at a smaller width, so the height found below is enough without the bar too.
  const int width = area.width() - frame - scroll->verticalScrollBar()->sizeHint().width();
  // Where text wraps, the height depends on the width and sizeHint alone could be wrong; without
  // wrapping contents sizeHint is enough.
  int height = options.hasHeightForWidth() ? options.heightForWidth(width) : options.sizeHint().height();
  // A box shown only for some runs (the foreign key checks of a MySQL target) gets its row.
  for (const QAbstractButton* box : options.findChildren<QAbstractButton*>()) {
    // A hidden box takes no part in the layout's height, so its height and one row gap are added
    // by hand. verticalSpacing can be negative when the grid has no single value, hence the floor
    // of 0. Besides the foreign key box this covers cbInsertComments when the model hides it.
    if (!box->isHidden()) continue;
    const auto* grid = qobject_cast<const QGridLayout*>(box->parentWidget()->layout());
    height += box->sizeHint().height() + (grid ? std::max(0, grid->verticalSpacing()) : 0);
  }
  QSize whole = size();
  // Only the missing part is added: options 620 high in an area of 540, with no frame, make a
  // window of 600 grow to 680. If nothing is missing, the size stays as the base class left it.
  if (const int missing = height + frame - area.height(); missing > 0) whole.rheight() += missing;
  if (const QScreen* screen = this->screen()) whole = whole.boundedTo(screen->availableGeometry().size());
  // The minimum size is applied after the screen limit and wins over it, so on a very small screen
  // the window may be larger than the free area.
  resize(whole.expandedTo(minimumSize()));
}
