// The migration wizard's pages as a project and back, and their settings kept across runs
// (the options file and the connection frames' registry keys): the page models map to the
// project (MigrationProjectMapping.h); here the window adds what only its widgets hold, the
// source connection frames' values and the data tables page's list.
#include <QComboBox>
#include <QSignalBlocker>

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

void TfmWizard::PagesToProject(TBaseProject& project) {
  if (auto* info = dynamic_cast<TProjectInfo*>(&project)) SaveToProject(*info);
}

void TfmWizard::PagesFromProject(const TBaseProject& project) {
  if (auto* info = dynamic_cast<const TProjectInfo*>(&project)) LoadFromProject(*info);
}

TSourceConnectionValues TfmWizard::ReadSourceConnection() const {
  TSourceConnectionValues values;
  values.DBName = GetSourceConnectionText();
  switch (ConnectionTypePage().Type) {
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
  return values;
}

void TfmWizard::ShowSourceConnection(const TSourceConnectionValues& values) {
  switch (ConnectionTypePage().Type) {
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
}

void TfmWizard::SaveToProject(TProjectInfo& project) {
  SavePagesToProject(
      ProjectPages(), ReadSourceConnection(), [this] { return DatabaseScriptLines(); }, project);
  // Until the data tables page was filled, a loaded project's table list stands as it was.
  if (DataTablesFrame->Loaded() || !Model().LoadedProjectApplied())
    DataTablesFrame->SaveToImportTables(project.ImportTableList());
}

void TfmWizard::LoadFromProject(const TProjectInfo& project) {
  const TSourceConnectionValues source = LoadPagesFromProject(ProjectPages(), project);
  ShowConnectionTypePage();
  ShowSourceConnection(source);
  ShowExtractPage();
  DataTablesFrame->Reset();
  ShowMigrationTypePage();
  ShowTransferTypePage();
  ShowScriptsPage();
  {
    // The project's isolation level may be one the list did not hold.
    const QSignalBlocker block(cbSourceDBIsolationlevel);
    cbSourceDBIsolationlevel->clear();
    for (const std::string& level : DataOptionsPage().IsolationLevels) cbSourceDBIsolationlevel->addItem(Q(level));
  }
  ShowDataOptionsPage();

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
  ::LoadPageOptions(DataOptionsPage(), *options, GetApplicationDir(), AppConsts().GetDataDir());
  ShowDataOptionsPage();
  SQLLogRulesChanged();
}

void TfmWizard::SavePageOptions() {
  if (auto* options = dynamic_cast<TMigrateOptions*>(&Model().Options())) ::SavePageOptions(ProjectPages(), *options);
  GetDestConnectFrame()->SaveDefaultSettings();
  for (TBaseConnectFrame* frame :
       std::initializer_list<TBaseConnectFrame*>{ODBCConnectFrame, OleDBConnectFrame, AccessConnectFrame})
    frame->SaveDefaultSettings();
}
