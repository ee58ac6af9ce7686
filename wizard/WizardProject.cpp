// The migration wizard's pages as a project and back, and their settings kept across runs
// (the options file and the connection frames' registry keys).
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "AccessConnectFm.h"
#include "BaseAppConsts.h"
#include "ConnectEditors.h"
#include "DataTablesFm.h"
#include "Folders.h"
#include "MigrateOptions.h"
#include "ODBCConnectFm.h"
#include "OleDBConnectFm.h"
#include "ProfileClasses.h"
#include "SQLEditFm.h"
#include "SystemFunx.h"
#include "TextUtils.h"
#include "WizardF.h"
#include "WizardLogic.h"
#include "WizardPageTools.h"

using namespace wizardpage;

namespace {

TStringList ToLines(const TStringList& lines) {
  return lines;
}

void SetLines(TSQLEditFrame* editor, const TStringList& lines) {
  editor->SetLines(lines);
}

}  // namespace

void TfmWizard::PagesToProject(TBaseProject& project) {
  if (auto* info = dynamic_cast<TProjectInfo*>(&project)) SaveToProject(*info);
}

void TfmWizard::PagesFromProject(const TBaseProject& project) {
  if (auto* info = dynamic_cast<const TProjectInfo*>(&project)) LoadFromProject(*info);
}

void TfmWizard::SaveToProject(TProjectInfo& project) {
  TSourceConnectionInfo& source = project.SourceDatabase();
  source.DBName = GetSourceConnectionText();
  if (rbOLEDB->isChecked()) {
    source.SetConnectionKind(TSourceConnectionKind::sckOLEDB);
    source.ConnectTimeout = OleDBConnectFrame->GetConnectionTimeout();
    source.CommandTimeout = OleDBConnectFrame->GetCommandTimeout();
  } else if (rbODBC->isChecked()) {
    source.SetConnectionKind(ODBCConnectFrame->GetUseFileDSN() ? TSourceConnectionKind::sckODBCFileDSN
                                                               : TSourceConnectionKind::sckODBC);
    source.ConnectTimeout = ODBCConnectFrame->GetConnectionTimeout();
    source.SpecAuth = ODBCConnectFrame->GetSpecAuth();
    if (source.SpecAuth) {
      source.AccessUser = ODBCConnectFrame->GetLogin();
      source.AccessPwd = ODBCConnectFrame->GetPassword();
    }
  } else if (rbAccessDB->isChecked()) {
    source.SetConnectionKind(TSourceConnectionKind::sckMSAccess);
    source.SpecAuth = AccessConnectFrame->GetSpecAuth();
    if (source.SpecAuth) {
      source.AccessUser = AccessConnectFrame->GetLogin();
      source.AccessPwd = AccessConnectFrame->GetPassword();
    }
  }
  source.CustomExtract = !rbExtractAllSource->isChecked();
  source.UseSchemaMask = cbExtractOnlySchema->isChecked();
  source.SchemaMask = cbSchemaToExtract->currentText().toStdString();
  source.UseTableMask = cbExtractTablesLike->isChecked();
  source.TableMask = edTablesToExtract->text().toStdString();
  source.SkipIndices = cbSkipIndices->isChecked();
  source.SkipKeys = cbSkipKeys->isChecked();
  source.SkipForeingKeys = cbSkipFK->isChecked();

  TDestSQLScriptInfo& script = project.DestSQLScript();
  script.FileName = edSingleFilename->text().toStdString();
  script.AddCreateDatabase = cbAddCreateDatabase->isChecked();
  script.AddUseDatabase = cbAddUseDatabase->isChecked();
  script.DatabaseName = edCreateDBName->text().toStdString();
  project.ScriptMode = IsScriptMode();
  if (project.ScriptMode) project.DatabaseScript().Assign(DatabaseScriptLines());

  // Until the data tables page was filled, a loaded project's table list stands as it was.
  if (DataTablesFrame->Loaded() || !Model().LoadedProjectApplied())
    DataTablesFrame->SaveToImportTables(project.ImportTableList());

  TUserScripts& scripts = project.UserScripts();
  scripts.SourceDB.BeforeImport.Assign(SourceDBBeforeSQLEditFrame->GetLines());
  scripts.SourceDB.AbortOnError = cbAbortOnSourceDBScriptError->isChecked();
  scripts.SourceDB.AfterImport.Assign(SourceDBAfterSQLEditFrame->GetLines());
  scripts.DestDB.BeforeImport.Assign(DestDBBeforeImportSQLEditFrame->GetLines());
  scripts.DestDB.AbortOnError = cbAbortOnDestDBScriptError->isChecked();
  scripts.DestDB.AfterImport.Assign(DestDBAfterImportSQLEditFrame->GetLines());

  TImportDataOptions& options = project.DataOptions();
  options.SourceDBUseTransaction = cbUseTransactions->isChecked();
  options.SourceDBIsolationLevel = cbSourceDBIsolationlevel->currentIndex() <= 0
                                       ? TTransactionIsolationLevel::tilDefault
                                       : TextToIsolationLevel(cbSourceDBIsolationlevel->currentText().toStdString());
  options.SourceDBCharset =
      cbSourceDBEncoding->currentIndex() <= 0 ? std::string() : cbSourceDBEncoding->currentText().toStdString();
  options.RaiseErrorOnInvalidChars = cbRaiseErrorOnInvalidCharacters->isChecked();
  options.RecordsInBlock = edRecsInBlock->value();
  options.CommitBlock = cbCommitBlock->isChecked();
  options.CommitBlockCount = seCommitBlockCount->value();
  options.RollbackOnError = cbRollbackOnError->isChecked();
  options.SourceDBForwardCursor = cbUseForwardOnlyCursors->isChecked();
  options.TrimTrailingSpaces = cbTrimChars->isChecked();
  options.ExtractPicturesFromOleObjects = cbExtractPicturesFromAccessBlobs->isChecked();
  options.UseSQLLogFile = cbEnableSQLLog->isChecked();
  options.SQLLogFailedOnly = rbLogFailedStatements->isChecked();
  options.SQLLogFileName = edFailedSQLLogFile->text().toStdString();
  options.CommentBlocks = cbInsertComments->isChecked();
}

void TfmWizard::LoadFromProject(const TProjectInfo& project) {
  const TSourceConnectionInfo& source = project.SourceDatabase();
  switch (source.GetConnectionKind()) {
    case TSourceConnectionKind::sckOLEDB:
      rbOLEDB->setChecked(true);
      OleDBConnectFrame->SetDBName(source.DBName);
      OleDBConnectFrame->SetConnectionTimeout(source.ConnectTimeout);
      OleDBConnectFrame->SetCommandTimeout(source.CommandTimeout);
      break;
    case TSourceConnectionKind::sckMSAccess:
      rbAccessDB->setChecked(true);
      AccessConnectFrame->SetDBName(source.DBName);
      if (source.SpecAuth || !source.AccessUser.empty()) {
        AccessConnectFrame->SetLogin(source.AccessUser);
        AccessConnectFrame->SetPassword(source.AccessPwd);
      }
      break;
    case TSourceConnectionKind::sckODBC:
    case TSourceConnectionKind::sckODBCFileDSN:
      rbODBC->setChecked(true);
      ODBCConnectFrame->SetUseFileDSN(source.GetConnectionKind() == TSourceConnectionKind::sckODBCFileDSN);
      ODBCConnectFrame->SetDBName(source.DBName);
      ODBCConnectFrame->SetConnectionTimeout(source.ConnectTimeout);
      ODBCConnectFrame->SetSpecAuth(source.SpecAuth);
      if (source.SpecAuth) {
        ODBCConnectFrame->SetLogin(source.AccessUser);
        ODBCConnectFrame->SetPassword(source.AccessPwd);
      }
      break;
  }
  (source.CustomExtract ? rbExtractSpecifiedSource : rbExtractAllSource)->setChecked(true);
  cbExtractOnlySchema->setChecked(source.UseSchemaMask);
  cbExtractTablesLike->setChecked(source.UseTableMask);
  edTablesToExtract->setText(Q(source.TableMask));
  cbSkipIndices->setChecked(source.SkipIndices);
  cbSkipKeys->setChecked(source.SkipKeys);
  cbSkipFK->setChecked(source.SkipForeingKeys);
  ExtractRulesChanged();

  DataTablesFrame->Reset();
  // A loaded project runs as a data-only migration into a live server.
  rbImportDataOnly->setChecked(true);
  rbDirectMigration->setChecked(true);

  const TUserScripts& scripts = project.UserScripts();
  SetLines(SourceDBBeforeSQLEditFrame, ToLines(scripts.SourceDB.BeforeImport));
  cbAbortOnSourceDBScriptError->setChecked(scripts.SourceDB.AbortOnError);
  SetLines(SourceDBAfterSQLEditFrame, ToLines(scripts.SourceDB.AfterImport));
  SetLines(DestDBBeforeImportSQLEditFrame, ToLines(scripts.DestDB.BeforeImport));
  cbAbortOnDestDBScriptError->setChecked(scripts.DestDB.AbortOnError);
  SetLines(DestDBAfterImportSQLEditFrame, ToLines(scripts.DestDB.AfterImport));

  const TImportDataOptions& options = project.DataOptions();
  cbUseTransactions->setChecked(options.SourceDBUseTransaction);
  const QString level = Q(IsolationLevelToText(options.SourceDBIsolationLevel));
  if (cbSourceDBIsolationlevel->findText(level) < 0) cbSourceDBIsolationlevel->addItem(level);
  cbSourceDBIsolationlevel->setCurrentIndex(cbSourceDBIsolationlevel->findText(level));
  const int encoding = options.SourceDBCharset.empty()
                           ? 0
                           : cbSourceDBEncoding->findText(Q(options.SourceDBCharset), Qt::MatchFixedString);
  cbSourceDBEncoding->setCurrentIndex(std::max(0, encoding));
  EncodingRulesChanged();
  cbRaiseErrorOnInvalidCharacters->setChecked(cbRaiseErrorOnInvalidCharacters->isEnabled() &&
                                              options.RaiseErrorOnInvalidChars);
  edRecsInBlock->setValue(options.RecordsInBlock <= 0 ? 1 : options.RecordsInBlock);
  cbRollbackOnError->setChecked(options.RollbackOnError);
  RollbackRulesChanged();
  cbCommitBlock->setChecked(cbCommitBlock->isEnabled() && options.CommitBlock);
  seCommitBlockCount->setValue(options.CommitBlockCount <= 0 ? 1 : options.CommitBlockCount);
  CommitRulesChanged();
  cbUseForwardOnlyCursors->setChecked(options.SourceDBForwardCursor);
  cbTrimChars->setChecked(options.TrimTrailingSpaces);
  cbExtractPicturesFromAccessBlobs->setChecked(options.ExtractPicturesFromOleObjects);
  cbEnableSQLLog->setChecked(options.UseSQLLogFile);
  edFailedSQLLogFile->setText(Q(options.SQLLogFileName));
  (options.SQLLogFailedOnly ? rbLogFailedStatements : rbLogAllStatements)->setChecked(true);
  SQLLogRulesChanged();

  if (!Model().IsActive(kWelcomePage)) Model().SetActiveIndex(IndexOfPage("tsConnectionType"));
  Model().MarkStepChanged();
}

void TfmWizard::LoadPageOptions() {
  const std::string key = AppConsts().GetRegistryKey();
  for (TBaseConnectFrame* frame : std::initializer_list<TBaseConnectFrame*>{ODBCConnectFrame, OleDBConnectFrame,
                                                                            AccessConnectFrame, GetDestConnectFrame()})
    frame->LoadDefaultSettings(key);
  auto* options = dynamic_cast<TMigrateOptions*>(&Model().Options());
  if (!options) return;
  cbEnableSQLLog->setChecked(options->EnableSQLLog);
  (options->SQLLogFailedOnly ? rbLogFailedStatements : rbLogAllStatements)->setChecked(true);
  edFailedSQLLogFile->setText(Q(options->SQLLogFileName.empty()
                                    ? DefaultFailedSQLLogFile(GetApplicationDir(), AppConsts().GetDataDir())
                                    : options->SQLLogFileName));
  SQLLogRulesChanged();
}

void TfmWizard::SavePageOptions() {
  auto* options = dynamic_cast<TMigrateOptions*>(&Model().Options());
  if (options && IsScriptMode()) options->ScriptDirectory = ExtractFileDir(edSingleFilename->text().toStdString());
  GetDestConnectFrame()->SaveDefaultSettings();
  if (options && cbEnableSQLLog->isEnabled()) {
    options->EnableSQLLog = cbEnableSQLLog->isChecked();
    options->SQLLogFailedOnly = rbLogFailedStatements->isChecked();
    options->SQLLogFileName = edFailedSQLLogFile->text().toStdString();
  }
  for (TBaseConnectFrame* frame :
       std::initializer_list<TBaseConnectFrame*>{ODBCConnectFrame, OleDBConnectFrame, AccessConnectFrame})
    frame->SaveDefaultSettings();
}
