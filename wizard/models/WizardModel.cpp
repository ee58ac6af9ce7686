/*
 * Ties the wizard's pages to a migration engine, which makes the two target databases and the
 * convertor and takes the databases back at the end. Loading and saving run through the base class
 * and then, where FPages is set, through the pages, which hold their own part of the project and
 * options. Step numbers come from WizardStepNumber, fed with page positions looked up by name.
 */
#include "WizardModel.h"

#include "BaseAppConsts.h"
#include "BaseEngine.h"
#include "BaseMetaDatabase.h"
#include "BaseOptions.h"
#include "BaseProject.h"
#include "CoreMeta.h"
#include "CoreMetaConvertor.h"
#include "MigrateClassFactory.h"
#include "MyEngine.h"
#include "TextFunx.h"
#include "WizardLogic.h"

namespace {

TBaseEngine& RequireEngine() {
  TBaseEngine* engine = GetGlobalEngine();
  if (!engine) throw Exception("The migration engine has not been created");
  return *engine;
}

// Called from the destructor, where an escaping exception would end the program, so even the
// connection check sits inside the try.
void Disconnect(TMetaDatabase& database) {
  try {
    if (database.GetConnected()) database.Disconnect();
  } catch (const std::exception&) {
    // Closing at the end; a connection that is already gone has nothing more to say.
  }
}

}  // namespace

TWizardModel::TWizardModel() : TWizardModel(RequireEngine()) {}

// Members are initialised in the order the class declares them, and these initialisers read
// FEngine, so it has to be declared before them.
TWizardModel::TWizardModel(TBaseEngine& engine)
    : FEngine(&engine),
      FTargetModel(FEngine->NewDatabase()),
      FTargetConnection(FEngine->NewDatabase()),
      FConvertor(FEngine->CreateDBConvertor()) {}

// The databases go back to the engine that made them, after disconnecting, so the engine must
// outlive this model.
TWizardModel::~TWizardModel() {
  SetSourceDatabase(nullptr);
  Disconnect(*FTargetModel);
  Disconnect(*FTargetConnection);
  FEngine->ReleaseDatabase(FTargetModel);
  FEngine->ReleaseDatabase(FTargetConnection);
}

// Takes ownership of the new source; null just drops the old one.
void TWizardModel::SetSourceDatabase(std::unique_ptr<TCoreDatabase> database) {
  if (FSourceDatabase) {
    try {
      if (FSourceDatabase->GetConnected()) FSourceDatabase->Disconnect();
    } catch (const std::exception&) {
      // The old source is dropped either way.
    }
  }
  FSourceDatabase = std::move(database);
}

std::unique_ptr<TBaseOptions> TWizardModel::CreateOptions() {
  return FEngine->CreateOptions();
}

bool TWizardModel::SaveToProject(TBaseProject& project) {
  // The loaded project goes in first as the base, so that the values written by the base class and
  // the pages land on top of it.
  if (LoadedProjectApplied() && LoadedProject()) project.Assign(*LoadedProject());
  const bool saved = TBaseWizardModel::SaveToProject(project);
  if (FPages) FPages->PagesToProject(project);
  return saved;
}

void TWizardModel::LoadFromProject(const TBaseProject& project) {
  TBaseWizardModel::LoadFromProject(project);
  if (FPages) FPages->PagesFromProject(project);
}

// Without FPages the run counts as not data-only, and the plain index is the step.
int TWizardModel::GetStepNumberOf(int pageIndex) const {
  return WizardStepNumber(pageIndex, FPages && FPages->IsDataOnlyMode(), IndexOfPage("tsMigrationType"),
                          IndexOfPage("tsTransferType"), IndexOfPage("tsDataTables"));
}

void TWizardModel::LoadOptions() {
  TBaseWizardModel::LoadOptions();
  if (FPages) FPages->LoadPageOptions();
}

// The pages go first here, the reverse of LoadOptions, so their values are handed over before the
// base class saves.
void TWizardModel::SaveOptions() {
  if (FPages) FPages->SavePageOptions();
  TBaseWizardModel::SaveOptions();
}

void TWizardModel::GetGotoPages(std::vector<TGotoPageEntry>& entries) const {
  static const char* const pages[] = {"tsSourceDatabase", "tsMigrationType", "tsDataTables",
                                      "tsScripts",        "tsDataOptions",   kSummaryPage};
  for (const char* name : pages) {
    const int index = IndexOfPage(name);
    if (index < 0) continue;
    // The caption shows the step number but the entry carries the page index; in a data-only run
    // the two can differ, as with step 6 for index 10.
    entries.push_back({NamedTextFmt("sWizardStep", "Step %d. %s", GetStepNumberOf(index), Page(index).Caption), index});
  }
  const int finish = IndexOfPage(kFinishPage);
  if (finish >= 0) entries.push_back({NamedText("sStartMigrate", "Start Migrate Immediately"), finish});
}

bool TWizardModel::CanClose() {
  // The database script runs statement by statement in this window, and a data copy on a
  // worker beside it: either ends first, so that no run is left half done.
  if (IsBusy()) {
    // This request to close is refused even if the run ends at once; closing has to be asked for
    // again.
    if (FPages) FPages->ExitWhileBusy();
    return false;
  }
  if (!Options().ConfirmExit) return true;
  bool checked = false;
  const bool yes = Host().ConfirmQuit(
      NamedTextFmt("sQuitAppFmt", "Are you sure you wish to quit %s?", AppConsts().GetProductTitle()),
      NamedText("sQuitWoQuestions", "Quit without confirmation"), checked);
  if (!yes) return false;
  // Stored only after a yes, so ticking the box and then declining keeps the question for next
  // time.
  Options().ConfirmExit = !checked;
  return true;
}

// The argument is evaluated before the base constructor runs, so the engine is there when the
// databases are made.
TMyWizardModel::TMyWizardModel() : TWizardModel(InitMyEngine()) {}

std::unique_ptr<TBaseAppClassFactory> TMyWizardModel::CreateClassFactory() {
  return std::make_unique<TMyMigrateClassFactory>();
}
