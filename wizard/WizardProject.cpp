// The migration wizard's pages as a project and back, and their settings kept across runs
// (the options file and the connection frames' registry keys): the page models map to the
// project (MigrationProjectMapping.h); here the window adds what only its widgets hold, the
// data tables page's list.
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

void TfmWizard::SaveToProject(TProjectInfo& project) {
  ReadSourceDatabasePage();
  SavePagesToProject(
      ProjectPages(), SourceDatabasePage().Values, [this] { return DatabaseScriptLines(); }, project);
  // Until the data tables page was filled, a loaded project's table list stands as it was.
  if (DataTablesFrame->Loaded() || !Model().LoadedProjectApplied())
    DataTablesFrame->SaveToImportTables(project.ImportTableList());
}

void TfmWizard::LoadFromProject(const TProjectInfo& project) {
  SourceDatabasePage().Values = LoadPagesFromProject(ProjectPages(), project);
  ShowConnectionTypePage();
  ShowSourceDatabasePage();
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
  ReadSourceDatabasePage();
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
