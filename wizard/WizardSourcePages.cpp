// The migration wizard's source side and data side: connection type, source database,
// objects to extract (the catalogue refresh), migration type, objects to transfer, transfer
// type (the target connection), data tables and the source script editors.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QThread>
#include <filesystem>

#include "AccessConnectFm.h"
#include "BaseAppConsts.h"
#include "BaseEngine.h"
#include "BaseMetaDatabase.h"
#include "ConnectEditors.h"
#include "DataTablesFm.h"
#include "DetailedProgressF.h"
#include "Folders.h"
#include "MigrateOptions.h"
#include "MsgDialogs.h"
#include "ODBCConnectFm.h"
#include "OleDBConnectFm.h"
#include "ProfileClasses.h"
#include "SQLEditFm.h"
#include "SQLMemo.h"
#include "SQLSyn.h"
#include "SelectSourceObjectsFm.h"
#include "SystemFunx.h"
#include "TextFunx.h"
#include "TextUtils.h"
#include "WizardF.h"
#include "WizardPageTools.h"

using namespace wizardpage;

// ---- the connection type and the source ----

TBaseConnectFrame* TfmWizard::ActiveSourceFrame() const {
  if (!FSourceDatabasePage) return nullptr;
  TBaseConnectFrame* frames[] = {ODBCConnectFrame, OleDBConnectFrame, AccessConnectFrame};
  return frames[FSourceDatabasePage->FrameIndex()];
}

std::string TfmWizard::GetSourceConnectionText() const {
  return FSourceDatabasePage ? FSourceDatabasePage->ConnectionText() : std::string();
}

std::unique_ptr<TCoreDatabase> TfmWizard::CreateSourceDatabase() const {
  const TBaseConnectFrame* frame = ActiveSourceFrame();
  return frame ? frame->CreateDatabaseObject() : nullptr;
}

void TfmWizard::ReadSourceDatabasePage() {
  if (FShowingModels || !FSourceDatabasePage) return;
  TSourceConnectionValues values;
  values.DBName = ActiveSourceFrame()->GetDBName();
  switch (FSourceDatabasePage->Type()) {
    case TSourceConnectionType::OLEDB:
      values.ConnectTimeout = OleDBConnectFrame->GetConnectionTimeout();
      values.CommandTimeout = OleDBConnectFrame->GetCommandTimeout();
      break;
    case TSourceConnectionType::ODBC:
      values.UseFileDSN = ODBCConnectFrame->GetUseFileDSN();
      values.ConnectTimeout = ODBCConnectFrame->GetConnectionTimeout();
      values.SpecAuth = ODBCConnectFrame->GetSpecAuth();
      values.Login = ODBCConnectFrame->GetLogin();
      values.Password = ODBCConnectFrame->GetPassword();
      break;
    case TSourceConnectionType::Access:
      values.SpecAuth = AccessConnectFrame->GetSpecAuth();
      values.Login = AccessConnectFrame->GetLogin();
      values.Password = AccessConnectFrame->GetPassword();
      break;
  }
  FSourceDatabasePage->Values = std::move(values);
}

void TfmWizard::ShowSourceDatabasePage() {
  // The frames report each value as it is set: the model's values are kept aside meanwhile.
  const TSourceConnectionValues values = SourceDatabasePage().Values;
  switch (SourceDatabasePage().Type()) {
    case TSourceConnectionType::OLEDB:
      OleDBConnectFrame->SetDBName(values.DBName);
      OleDBConnectFrame->SetConnectionTimeout(values.ConnectTimeout);
      OleDBConnectFrame->SetCommandTimeout(values.CommandTimeout);
      break;
    case TSourceConnectionType::Access:
      AccessConnectFrame->SetDBName(values.DBName);
      // Setting the login ticks the frame's own authentication.
      if (values.SpecAuth) {
        AccessConnectFrame->SetLogin(values.Login);
        AccessConnectFrame->SetPassword(values.Password);
      }
      break;
    case TSourceConnectionType::ODBC:
      ODBCConnectFrame->SetUseFileDSN(values.UseFileDSN);
      ODBCConnectFrame->SetDBName(values.DBName);
      ODBCConnectFrame->SetConnectionTimeout(values.ConnectTimeout);
      ODBCConnectFrame->SetSpecAuth(values.SpecAuth);
      if (values.SpecAuth) {
        ODBCConnectFrame->SetLogin(values.Login);
        ODBCConnectFrame->SetPassword(values.Password);
      }
      break;
  }
  // The model holds what the frame took.
  ReadSourceDatabasePage();
}

bool TfmWizard::ProcessConnectionType() {
  const TConnectionTypePageModel& page = ConnectionTypePage();
  QWidget* holders[] = {tsODBC, tsOLEDB, tsAccess};
  pcSourceDBConnect->setCurrentWidget(holders[SourceDatabasePage().FrameIndex()]);
  SetPageComment(kSourceDatabasePage, page.SourcePageComment());
  return true;
}

bool TfmWizard::ProcessSourceDatabase() {
  TWizardModel& model = WizardModel();
  const TSourceDatabasePageModel& page = SourceDatabasePage();
  if (page.KeepsSource(model.SourceDatabase())) return true;
  model.MarkStepChanged();
  model.SetSourceDatabase(nullptr);
  DatabaseScriptPage().ScriptPending = true;
  if (page.AsksToConfirmProvider() && !ConfirmWarningMessage(Q(TSourceDatabasePageModel::ProviderWarningText())))
    return false;
  std::unique_ptr<TCoreDatabase> source = CreateSourceDatabase();
  if (!source) return false;
  ActiveSourceFrame()->ApplyToCoreDatabase(source.get());
  model.SetSourceDatabase(std::move(source));
  const bool result = ConnectSource();
  TProjectInfo* project = LoadedProjectInfo();
  if (result && TSourceDatabasePageModel::AppliesProjectSchema(project, Model().LoadedProjectApplied())) {
    TSourceDatabasePageModel::ApplyProjectSchema(*project, ExtractPage(), DataOptionsPage());
    ShowExtractPage();
    ShowDataOptionsPage();
  }
  return result;
}

void TfmWizard::FinishRefreshWindow(bool result) {
  TfmDetailProgress* window = FRefreshProgress.get();
  if (window && (!result || window->ErrorCount() > 0 || window->ErrorRowCount() > 0)) window->WaitForClose();
  FRefreshProgress.reset();
}

bool TfmWizard::ConnectSource() {
  TWizardModel& model = WizardModel();
  TCoreDatabase& source = *model.SourceDatabase();
  FRefreshProgress = std::make_unique<TfmDetailProgress>(this);
  TfmDetailProgress& progress = *FRefreshProgress;
  progress.AddTask(NamedText("sConnectingToDatabase", "Connecting to the database..."), 0);
  progress.AddTask(NamedText("sRetrievingSchemaInformation", "Retrieving schema information..."), 0);
  progress.Progress(1, 2);
  progress.show();
  ProcessMessages();
  bool result = false;
  try {
    if (!source.Connect()) throw Exception(TSourceDatabasePageModel::ConnectFailedText(source.GetName()));
    if (progress.Stopping()) throw EAbort();
    progress.Progress(15, 1);
    progress.Progress(2, -1);
    ProcessMessages();
    source.Tables().RefreshNames();
    if (progress.Stopping()) throw EAbort();
    progress.Progress(15, 1);
    progress.Progress(2, -1);
    progress.ProgressText(7, NamedText("sCompletedSuccessfully", "Process completed successfully!"));
    ProcessMessages();

    TExtractPageModel& extract = ExtractPage();
    ReadExtractPage();
    extract.SetSourceSchemas(source.UsedSchemaNames);
    {
      const QSignalBlocker block(cbSchemaToExtract);
      cbSchemaToExtract->clear();
      for (const std::string& schema : extract.Schemas) cbSchemaToExtract->addItem(Q(schema));
      cbSchemaToExtract->setCurrentIndex(extract.SchemaIndex);
    }
    ShowExtractPage();

    TDataOptionsPageModel& options = DataOptionsPage();
    ReadDataOptionsPage();
    std::vector<std::string> levels;
    for (int level = 0; level <= 4; ++level)
      if (source.SupportsIsolationLevel(static_cast<TTransactionIsolationLevel>(level)))
        levels.push_back(IsolationLevelToText(static_cast<TTransactionIsolationLevel>(level)));
    options.SourceConnected(levels);
    options.UseForwardOnlyCursors = source.PrefersForwardOnlyCursor();
    {
      const QSignalBlocker block(cbSourceDBIsolationlevel);
      cbSourceDBIsolationlevel->clear();
      for (const std::string& level : options.IsolationLevels) cbSourceDBIsolationlevel->addItem(Q(level));
      cbSourceDBIsolationlevel->setCurrentIndex(options.IsolationIndex);
    }
    ShowDataOptionsPage();
    cbUseForwardOnlyCursors->setChecked(options.UseForwardOnlyCursors);

    // The script file is named after a file source.
    std::string folder;
    if (auto* settings = dynamic_cast<TMigrateOptions*>(&Model().Options());
        settings && !settings->ScriptDirectory.empty() && DirectoryExists(settings->ScriptDirectory))
      folder = settings->ScriptDirectory;
    else
      folder = GetApplicationDir();
    ReadTransferTypePage();
    TransferTypePage().SetScriptDefaults(
        ConnectionTypePage().Type == TSourceConnectionType::Access ? source.GetName() : std::string(), folder);
    ShowTransferTypePage();
    result = true;
  } catch (const EAbort&) {
    progress.ProgressNoText(7);
  } catch (const std::exception& e) {
    progress.ProgressText(12, e.what());
    progress.Progress(9);
    ProcessMessages();
  }
  if (!result) progress.WaitForClose();
  FRefreshProgress.reset();
  if (result && source.Tables().Count() == 0) {
    ShowInfoMessage(Q(TSourceDatabasePageModel::NoTablesText()));
    source.Disconnect();
    result = false;
  }
  return result;
}

void TfmWizard::TestSourceConnection() {
  std::unique_ptr<TCoreDatabase> database = CreateSourceDatabase();
  if (!database) return;
  ActiveSourceFrame()->ApplyToCoreDatabase(database.get());
  try {
    THourglass wait;
    if (!database->Connect()) throw Exception("Cannot connect to " + database->GetName());
    database->Disconnect();
  } catch (const std::exception& e) {
    ShowErrorMessage(Q(TSourceDatabasePageModel::TestFailedText(e.what())));
    return;
  }
  ShowInfoMessage(Q(TSourceDatabasePageModel::TestSucceededText()));
}

// ---- the objects to extract ----

TExtractFilter TfmWizard::ExtractFilter() const {
  return ExtractPage().Filter();
}

bool TfmWizard::MatchesExtractFilter(const std::string& name, const std::string& schema) const {
  return ::MatchesExtractFilter(ExtractFilter(), name, schema);
}

int TfmWizard::CountTablesToExtract() const {
  const TCoreDatabase* source = WizardModel().SourceDatabase();
  if (!source) return 0;
  const TCoreTables& tables = source->Tables();
  if (ExtractPage().ExtractAll) return tables.Count();
  int count = 0;
  for (int i = 0; i < tables.Count(); ++i)
    if (MatchesExtractFilter(tables[i]->Name, tables[i]->NameSpace)) ++count;
  return count;
}

bool TfmWizard::ProcessExtract() {
  if (!Model().IsStepChanged()) return true;
  TCoreDatabase* source = WizardModel().SourceDatabase();
  if (!source) return false;
  source->Tables().RefreshNames();
  try {
    MatchesExtractFilter("", "");
  } catch (const EBadLikeExpression& e) {
    ShowErrorMessage(Q(e.what()));
    return false;
  }
  return RefreshSourceObjects();
}

bool TfmWizard::RefreshSourceObjects() {
  TCoreDatabase& source = *WizardModel().SourceDatabase();
  const int count = CountTablesToExtract();
  const TExtractPageModel& extract = ExtractPage();
  if (count == 0) {
    const std::string text = extract.NoTablesText();
    if (!text.empty())
      ShowInfoMessage(Q(NamedTextFmt("sCouldNotFindTablesFmt", "Could not find tables in the database %s.", text)));
    return false;
  }
  const bool indices = extract.ReadsIndices();
  const bool keys = extract.ReadsKeys();
  const bool foreignKeys = extract.ReadsForeignKeys();
  FRefreshProgress = std::make_unique<TfmDetailProgress>(this);
  TfmDetailProgress& progress = *FRefreshProgress;
  progress.AddTask(NamedText("sRefreshingTables", "Refreshing tables..."), 0);
  if (indices) progress.AddTask(NamedText("sRefreshingIndices", "Refreshing indices..."), 0);
  if (keys) progress.AddTask(NamedText("sRefreshingKeys", "Refreshing primary and unique keys..."), 0);
  if (foreignKeys) progress.AddTask(NamedText("sRefreshingForeignKeys", "Refreshing foreign keys..."), 0);
  progress.AddTask(NamedText("sVisualizing", "Visualizing..."), 0);
  const int stages = 1 + (indices ? 1 : 0) + (keys ? 1 : 0) + (foreignKeys ? 1 : 0);
  progress.Progress(1, stages * count + 1);
  progress.show();
  ProcessMessages();
  bool result = false;
  try {
    TCoreTables& tables = source.Tables();
    for (int i = 0; i < tables.Count(); ++i) {
      tables[i]->Fields().Clear();
      tables[i]->ForeignKeys().Clear();
      tables[i]->Indexes().Clear();
    }
    RefreshTableDetails(0);
    if (indices) RefreshTableDetails(1);
    if (keys) RefreshTableDetails(2);
    if (foreignKeys) RefreshTableDetails(3);
    source.RemoveDuplicateIndexes();
    SelectSourceObjectsFrame->LoadDatabase(&source);
    progress.Progress(2, -1);
    progress.Progress(15, 1);
    progress.ProgressNoText(7);
    ProcessMessages();
    result = true;
  } catch (const EAbort&) {
    progress.ProgressNoText(7);
  } catch (const std::exception& e) {
    progress.ProgressText(12, e.what());
    progress.Progress(9);
    ProcessMessages();
  }
  FinishRefreshWindow(result);
  return result;
}

void TfmWizard::RefreshTableDetails(int stage) {
  TCoreDatabase& source = *WizardModel().SourceDatabase();
  TfmDetailProgress& progress = *FRefreshProgress;
  TCoreTables& tables = source.Tables();
  const bool indicesRead = ExtractPage().ReadsIndices();
  const bool keysWanted = ExtractPage().ReadsKeys();
  int status = 1;
  int withFields = 0;
  for (int i = 0; i < tables.Count();) {
    TCoreTable& table = *tables[i];
    if (!MatchesExtractFilter(table.Name, table.NameSpace)) {
      tables.Delete(i);
      continue;
    }
    try {
      source.ClearWarnings();
      switch (stage) {
        case 0:
          table.Fields().Refresh();
          if (table.Fields().Count() > 0) ++withFields;
          break;
        case 1:
          table.Indexes().Refresh();
          break;
        case 2:
          // The keys are indexes with the primary or unique flag: read them when the indices
          // were not, and drop the other indexes then.
          if (!indicesRead) {
            table.Indexes().Refresh();
            for (int k = table.Indexes().Count() - 1; k >= 0; --k)
              if (!table.Indexes()[k]->Primary && !table.Indexes()[k]->Unique) table.Indexes().Delete(k);
          }
          break;
        case 3:
          if (source.SupportsForeignKeys()) table.ForeignKeys().Refresh();
          break;
        default:
          break;
      }
      // Indices without the keys: the primary and unique ones go.
      if (stage == 1 && !keysWanted)
        for (int k = table.Indexes().Count() - 1; k >= 0; --k)
          if (table.Indexes()[k]->Primary || table.Indexes()[k]->Unique) table.Indexes().Delete(k);
    } catch (const std::exception& e) {
      status = 2;
      if (stage == 0) throw;
      progress.ProgressText(12, e.what());
    }
    if (status == 1 && source.GetWarningCount() > 0) status = 5;
    for (int w = 0; w < source.GetWarningCount(); ++w) {
      const TCoreWarningMessage& warning = *source.GetWarning(w);
      const std::string name =
          warning.SchemaName.empty() ? warning.ObjectName : warning.SchemaName + "." + warning.ObjectName;
      std::string text;
      if (warning.Code == TCoreWarningMessage::UnknownDataType)
        text =
            NamedTextFmt("sUnknownFieldType", "Table %s: Unknown data type for field %s", name, warning.SubObjectName);
      else if (warning.Code == TCoreWarningMessage::NoFields)
        text = NamedTextFmt("sFieldListEmpty", "Table %s: Can't retrieve fields", name);
      else
        text = NamedTextFmt("sUnknownError", "Table %s: Unknown error", name);
      progress.ProgressText(16, text);
    }
    progress.Progress(2, -1);
    ProcessMessages();
    if (progress.Stopping()) throw EAbort();
    if (status == 2) break;
    ++i;
  }
  if (stage == 0 && withFields == 0)
    throw Exception(NamedText("sCouldNotRetrieveStructure", "Could not retrieve structure of the database."));
  progress.Progress(15, status);
  ProcessMessages();
}

// ---- migration type, objects, transfer type ----

bool TfmWizard::ProcessMigrationType() {
  ReadMigrationTypePage();
  const TMigrationTypePageModel& type = MigrationTypePage();
  TBaseWizardModel& model = Model();
  for (const std::string& page : TMigrationTypePageModel::StructurePages())
    model.Page(IndexOfPage(page)).TabVisible = !type.DataOnly;
  ReadTransferTypePage();
  TransferTypePage().Normalize();
  ShowTransferTypePage();
  const std::string target = AppConsts().GetTargetDBMSName();
  SetPageCaption(kTransferTypePage, Q(type.TransferPageCaption(target)));
  SetPageComment(kTransferTypePage, type.TransferPageComment(target));
  return true;
}

bool TfmWizard::ProcessObjectsToTransfer() {
  const std::string warning = ObjectsToTransferPage().LeaveWarning();
  if (warning.empty()) return true;
  ShowWarningMessage(Q(warning));
  return false;
}

bool TfmWizard::CanLeaveTransferType() const {
  return TransferTypePage().CanGoNext();
}

void TfmWizard::ApplyTargetSettings(TMetaDatabase& database) {
  if (IsScriptMode())
    database.SetName(TransferTypePage().TargetDatabaseName());
  else
    GetDestConnectFrame()->ApplyToDatabase(&database);
}

bool TfmWizard::TargetConnectionAlive(TMetaDatabase& database) {
  return database.GetConnected();
}

void TfmWizard::ReopenTargetConnection(TMetaDatabase& database) {
  try {
    if (database.GetConnected()) database.Disconnect();
  } catch (const std::exception&) {
    // The old connection is gone either way.
  }
  database.Connect();
}

bool TfmWizard::ReconnectLostTarget(TMetaDatabase& database) {
  if (IsScriptMode() || TargetConnectionAlive(database)) return false;
  {
    THourglass wait;
    ReopenTargetConnection(database);
  }
  ShowWarningMessage(Q(NamedTextFmt("sTargetReconnected",
                                    "The connection to the %s server was lost (the server may have been restarted). "
                                    "It has been connected again.",
                                    AppConsts().GetTargetDBMSName())));
  return true;
}

bool TfmWizard::ProcessTransferType() {
  TWizardModel& model = WizardModel();
  TMetaDatabase& target = model.TargetModel();
  TBaseConnectFrame* frame = GetDestConnectFrame();
  const bool direct = !IsScriptMode();
  // Going on over a connection the server dropped connects again.
  if (direct && target.GetConnected() && !frame->SettingsDiffer(target) && !TargetConnectionAlive(target)) {
    try {
      ReconnectLostTarget(target);
    } catch (const std::exception& e) {
      ShowErrorMessage(Q(e.what()));
      return false;
    }
  }
  if (!(direct && target.GetConnected() && !frame->SettingsDiffer(target) && !model.IsStepChanged())) {
    model.MarkStepChanged();
    if (frame->SettingsDiffer(target)) DatabaseScriptPage().ScriptPending = true;
    if (target.GetConnected()) target.Disconnect();
    ApplyTargetSettings(target);
    if (direct) {
      try {
        THourglass wait;
        target.Connect();
      } catch (const std::exception& e) {
        ShowErrorMessage(Q(e.what()));
        return false;
      }
    }
    if (IsDataOnlyMode()) {
      THourglass wait;
      FillDataTablesPage();
    }
  }
  ScriptsPage().SetDataOnly(IsDataOnlyMode());
  paExecute->setVisible(!IsScriptMode());
  return true;
}

// ---- data tables and scripts ----

void TfmWizard::FillDataTablesPage() {
  TWizardModel& model = WizardModel();
  DataTablesFrame->LoadTables(model.SourceDatabase(), &model.TargetModel(), IsScriptMode(), IsDataOnlyMode(),
                              Model().LoadedProjectApplied() ? LoadedProjectInfo() : nullptr,
                              &model.TargetConnection());
}

void TfmWizard::SetupSourceScriptEditors() {
  const TCoreDatabase* source = WizardModel().SourceDatabase();
  TSQLDialect dialect = TSQLDialect::sqlStandard;
  switch (source ? source->ServerKind : ServerKind::Unknown) {
    case ServerKind::MSSQL:
    case ServerKind::Access:
      dialect = TSQLDialect::sqlMSSQL2K;
      break;
    case ServerKind::Oracle:
      dialect = TSQLDialect::sqlOracle;
      break;
    case ServerKind::InterBase:
      dialect = TSQLDialect::sqlInterbase75;
      break;
    case ServerKind::MySQL:
      dialect = TSQLDialect::sqlMySQL5;
      break;
    case ServerKind::PostgreSQL:
      dialect = TSQLDialect::sqlPostgreSQL;
      break;
    case ServerKind::DB2:
      dialect = TSQLDialect::sqlDB2;
      break;
    case ServerKind::Firebird:
      dialect = TSQLDialect::sqlFirebird2;
      break;
    default:
      break;
  }
  QStringList tables;
  if (source)
    for (int i = 0; i < source->Tables().Count(); ++i) tables << Q(source->Tables()[i]->Name);
  for (TSQLEditFrame* editor : {SourceDBBeforeSQLEditFrame, SourceDBAfterSQLEditFrame}) {
    editor->SetSQLDialect(dialect);
    TSQLSyn& syn = editor->seSQLEdit->Lexer().Syn();
    syn.TableNames.clear();
    for (const QString& t : tables) syn.TableNames.push_back(t.toStdString());
    QStringList words;
    for (const std::string& word : syn.KeyWords()) words << Q(word);
    editor->SetAutoCompleteItems(words + tables);
  }
}
