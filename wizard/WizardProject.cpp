// The migration wizard's pages as a project and back, and their settings kept across runs
// (the options file and the connection frames' registry keys): the controller maps the
// page models to the project and back and decides the data tables page's list, the page
// after a load and the options of the pages; here the window reads its widgets into the
// models and shows them again, and the connection frames keep their own settings.
#include <QComboBox>
#include <QSignalBlocker>

#include "AccessConnectFm.h"
#include "BaseAppConsts.h"
#include "ConnectEditors.h"
#include "DataTablesFm.h"
#include "ODBCConnectFm.h"
#include "OleDBConnectFm.h"
#include "ProfileClasses.h"
#include "SQLEditFm.h"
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
  DataTablesFrame->StoreEdits();
  Controller().SaveToProject(project);
}

void TfmWizard::LoadFromProject(const TProjectInfo& project) {
  Controller().LoadFromProject(project);
  ShowConnectionTypePage();
  ShowSourceDatabasePage();
  ShowExtractPage();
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
  Controller().ProjectLoaded();
  DataTablesFrame->ShowTables();
}

void TfmWizard::LoadPageOptions() {
  const std::string key = AppConsts().GetRegistryKey();
  for (TBaseConnectFrame* frame : std::initializer_list<TBaseConnectFrame*>{ODBCConnectFrame, OleDBConnectFrame,
                                                                            AccessConnectFrame, GetDestConnectFrame()})
    frame->LoadDefaultSettings(key);
  ReadSourceDatabasePage();
  if (!Controller().LoadPageOptions()) return;
  ShowDataOptionsPage();
  SQLLogRulesChanged();
}

void TfmWizard::SavePageOptions() {
  Controller().SavePageOptions();
  GetDestConnectFrame()->SaveDefaultSettings();
  for (TBaseConnectFrame* frame :
       std::initializer_list<TBaseConnectFrame*>{ODBCConnectFrame, OleDBConnectFrame, AccessConnectFrame})
    frame->SaveDefaultSettings();
}
