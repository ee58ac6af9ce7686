/*
 * Runs a wizard without widgets: it owns the page models in order, moves an active index over the
 * visible ones, and carries options and projects to and from the pages. CreateObjects has to come
 * before any work with options or projects, as it sets the host, the options and the class
 * factory. Going forward first lets the current page process itself, while going back does not.
 * Loading a project fills the pages and can then repeat those same forward steps up to a page the
 * user picks.
 */
#include "BaseWizardModel.h"

#include <filesystem>

#include "BaseAppConsts.h"
#include "BaseOptions.h"
#include "BaseProject.h"
#include "Folders.h"
#include "MigrateClassFactory.h"
#include "SystemFunx.h"
#include "TextFunx.h"
#include "XMLWriter.h"

TWizardPageModel::TWizardPageModel(std::string name, std::string caption, std::string comment)
    : Caption(std::move(caption)), Comment(std::move(comment)), FName(std::move(name)) {}

TBaseWizardModel::TBaseWizardModel() = default;
TBaseWizardModel::~TBaseWizardModel() = default;

void TBaseWizardModel::CreateObjects(IWizardHost& host) {
  // The host is not owned and has to outlive the model. It is set before the two creation calls,
  // so these can already use it.
  FHost = &host;
  FOptions = CreateOptions();
  FClassFactory = CreateClassFactory();
}

void TBaseWizardModel::InitPages() {
  const int welcome = IndexOfPage(kWelcomePage);
  // A wizard without a welcome page starts at page 0; one without pages fails in the range check
  // of SetActiveIndex.
  SetActiveIndex(welcome >= 0 ? welcome : 0);
}

void TBaseWizardModel::LoadOptionsGuarded() {
  try {
    // An error is shown and the start goes on. If the third page throws, the first two keep what
    // they loaded and the later ones are not asked.
    LoadOptions();
  } catch (const std::exception& e) {
    Host().ShowError(e.what());
  }
}

// ---- pages ----

TWizardPageModel& TBaseWizardModel::InsertPage(int index, std::unique_ptr<TWizardPageModel> page) {
  // An index equal to PageCount() is allowed and appends the page.
  if (index < 0 || index > PageCount()) throw Exception(FormatText("Page index out of range (%d)", {index}));
  page->FWizard = this;
  TWizardPageModel& added = *page;
  FPages.insert(FPages.begin() + index, std::move(page));
  // Keeps the same page active: with page 2 active, inserting at 1 or 2 moves the index to 3,
  // while inserting at 3 leaves it at 2.
  if (FActiveIndex >= index) ++FActiveIndex;
  return added;
}

TWizardPageModel& TBaseWizardModel::Page(int index) const {
  if (index < 0 || index >= PageCount()) throw Exception(FormatText("Page index out of range (%d)", {index}));
  return *FPages[index];
}

int TBaseWizardModel::IndexOfPage(const std::string& name) const {
  for (int i = 0; i < PageCount(); ++i)
    if (FPages[i]->Name() == name) return i;
  return -1;
}

TWizardPageModel* TBaseWizardModel::ActivePage() const {
  return FActiveIndex >= 0 && FActiveIndex < PageCount() ? FPages[FActiveIndex].get() : nullptr;
}

void TBaseWizardModel::SetActiveIndex(int index) {
  Page(index);  // range check
  FActiveIndex = index;
  // The index is changed first, so the page is already the active one inside Activated(). The host
  // is told last and sees the result of both.
  FPages[index]->Activated();
  if (FHost) FHost->StateChanged();
}

bool TBaseWizardModel::IsActive(const std::string& name) const {
  const TWizardPageModel* page = ActivePage();
  return page && page->Name() == name;
}

// ---- navigation ----

int TBaseWizardModel::NextVisible(int from, int step) const {
  // With pages 0 to 4 and page 2 hidden, going from 1 by 1 gives 3 and from 3 by -1 gives 1. The
  // step must not be 0, as the index would then never move.
  for (int i = from + step; i >= 0 && i < PageCount(); i += step)
    if (FPages[i]->TabVisible) return i;
  return -1;
}

bool TBaseWizardModel::GoNext() {
  if (!ProcessPage()) return false;
  // Searched only after the page was processed, because processing may show or hide later pages.
  const int next = NextVisible(FActiveIndex, 1);
  if (next >= 0) SetActiveIndex(next);
  // True means that the page accepted its input, not that the index moved: on the last visible
  // page it is true as well.
  return true;
}

void TBaseWizardModel::GoBack() {
  const int previous = NextVisible(FActiveIndex, -1);
  if (previous >= 0) SetActiveIndex(previous);
}

void TBaseWizardModel::Finish() {
  // Neither processes the current page nor asks CanFinish(); callers test that first. Without a
  // finish page the run still starts.
  const int finish = IndexOfPage(kFinishPage);
  if (finish >= 0) SetActiveIndex(finish);
  RunWizard();
}

bool TBaseWizardModel::ProcessPage() {
  TWizardPageModel* page = ActivePage();
  // Having no active page counts as accepted.
  return !page || page->ProcessPage();
}

bool TBaseWizardModel::CanGoNext() const {
  const TWizardPageModel* page = ActivePage();
  return !page || page->CanGoNext();
}

bool TBaseWizardModel::CanFinish() const {
  return IsActive(kSummaryPage) && !IsBusy();
}

// ---- header and actions ----

std::string TBaseWizardModel::HeaderCaption() const {
  const TWizardPageModel* page = ActivePage();
  return NamedTextFmt("sWizardStep", "Step %d. %s", GetStepNumber(), page ? page->Caption : std::string());
}

std::string TBaseWizardModel::HeaderComment() const {
  const TWizardPageModel* page = ActivePage();
  return page ? page->Comment : std::string();
}

bool TBaseWizardModel::NextIsFinish() const {
  return IsActive(kSummaryPage) || IsActive(kFinishPage);
}
bool TBaseWizardModel::BackEnabled() const {
  return FActiveIndex > 0 && !IsBusy() && !FLoading;
}
bool TBaseWizardModel::NextEnabled() const {
  // On the summary page this follows CanFinish(). On the finish page NextIsFinish() is true but
  // CanFinish() is false, so the button is disabled there.
  return NextIsFinish() ? FinishEnabled() : CanGoNext() && !FLoading;
}
bool TBaseWizardModel::FinishEnabled() const {
  return CanFinish() && !FLoading;
}
bool TBaseWizardModel::MenusEnabled() const {
  return !IsBusy() && !FLoading;
}

// ---- projects ----

std::unique_ptr<TBaseProject> TBaseWizardModel::CreateProjectObject() const {
  return FClassFactory->CreateProject();
}

void TBaseWizardModel::MoveToTopOfRecent(const std::string& fileName) {
  TStringList& recent = FOptions->RecentProjects();
  // Runs backwards because Delete moves the later entries down. Names are compared as plain text,
  // which is why callers pass them through AbsoluteFileName first.
  for (int i = recent.Count() - 1; i >= 0; --i)
    if (recent[i] == fileName) recent.Delete(i);
  recent.Insert(0, fileName);
}

namespace {

std::string AbsoluteFileName(const std::string& fileName) {
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(fileName, ec);
  // Removes "." and ".." by text alone, so the file need not exist: "/a/b/../p.xml" becomes
  // "/a/p.xml". If the absolute path can't be found, the name is used as given.
  return ec ? fileName : path.lexically_normal().string();
}

std::string FolderOf(const std::string& fileName) {
  return IncludeTrailingPathDelimiter(ExtractFileDir(fileName));
}

}  // namespace

void TBaseWizardModel::LoadProject(const std::string& requestedFile) {
  const std::string fileName = AbsoluteFileName(requestedFile);
  FProject = CreateProjectObject();
  // The new project replaces the old one before it is read, so after a failed load FProject is set
  // but FProjectApplied stays false.
  FProjectApplied = false;
  FProjectFileName = fileName;
  std::string errorText;
  try {
    FProject->LoadFromFile(fileName);
  } catch (const EXMLReaderException& e) {
    // Only XML errors lead to the warning below; any other exception leaves the method before the
    // recent list is changed.
    errorText = std::string(e.what()) + "\r\n\r\n";
  }
  if (errorText.empty() && FProject->IsValid()) {
    LoadFromProject(*FProject);
    FProjectApplied = true;
    // A project from the command line brings up the question even when the option is off.
    if (FOptions->LoadProjectMessage || !FCommandLineProject.empty()) {
      std::vector<TGotoPageEntry> entries;
      GetGotoPages(entries);
      int entry = -1;
      bool dontShowAgain = false;
      if (Host().AskGotoPage(ExtractFileName(fileName), entries, entry, dontShowAgain) && entry >= 0 &&
          entry < static_cast<int>(entries.size())) {
        // The index is checked above because the host's answer may hold no entry, as in the
        // initial -1.
        const int target = entries[entry].PageIndex;
        bool failed = false;
        Host().SetPagesVisible(false);
        FLoading = true;
        Host().StateChanged();
        try {
          // Repeats the user's forward steps, so that each page is processed with the loaded
          // values. It ends at the target, at the summary page, at a page that can't go on, or
          // when a page refuses its input.
          while (FActiveIndex != target && !IsActive(kSummaryPage)) {
            if (!CanGoNext()) break;
            // Lets the window handle its events during a long replay; FLoading keeps the buttons
            // and menus disabled meanwhile.
            Host().ProcessMessages();
            if (!GoNext()) {
              failed = true;
              break;
            }
            Host().ProcessMessages();
          }
        } catch (...) {
          // Undoes the loading state before passing the exception on, or the pages would stay
          // hidden and the buttons disabled.
          FLoading = false;
          Host().SetPagesVisible(true);
          Host().StateChanged();
          throw;
        }
        FLoading = false;
        Host().SetPagesVisible(true);
        Host().StateChanged();
        // The loop stops at the summary page, so the finish page is reached here through Finish().
        // CanFinish() rules out a replay that ended on an earlier page.
        if (!failed && target == IndexOfPage(kFinishPage) && CanFinish()) Finish();
      }
      // Only the box the user ticked switches the message off; an unticked box leaves
      // the option as the options dialog set it.
      if (dontShowAgain) FOptions->LoadProjectMessage = false;
    }
  } else {
    Host().ShowWarning(errorText + NamedTextFmt("sBrokenProject",
                                                "Can't load the \"%s\" file.\r\nIt's broken or isn't a correct %s "
                                                "Project File.",
                                                ExtractFileName(fileName), AppConsts().GetProductName()));
  }
  FOptions->ProjectDirectory = FolderOf(fileName);
  MoveToTopOfRecent(fileName);
}

bool TBaseWizardModel::SaveProject(const std::string& requestedFile) {
  const std::string fileName = AbsoluteFileName(requestedFile);
  // Collects the pages into a new project object; the loaded FProject stays as it is. If the pages
  // refuse, no file is written and the options are unchanged.
  std::unique_ptr<TBaseProject> project = CreateProjectObject();
  if (!SaveToProject(*project)) return false;
  project->SaveToFile(fileName);
  FOptions->ProjectDirectory = FolderOf(fileName);
  MoveToTopOfRecent(fileName);
  return true;
}

bool TBaseWizardModel::SaveProjectCommand() {
  const std::string proposed = FProject ? FProjectFileName : GetDefaultProjectFileName();
  const std::optional<std::string> file = Host().AskProjectFileToSave(proposed);
  // False when the user cancels as well as when the project can't be collected.
  return file && SaveProject(*file);
}

void TBaseWizardModel::ChooseProject() {
  std::string fileName;
  bool dontShowAgain = false;
  // With no recent projects the select dialog is skipped and the file dialog opens at once. The
  // select dialog can also set this to ask for the file dialog.
  bool browse = FOptions->RecentProjects().Count() == 0;
  bool asked = false;
  if (!browse) {
    asked = true;
    if (!Host().AskSelectProject(FOptions->RecentProjects(), fileName, dontShowAgain, browse)) {
      FOptions->AskLoadProject = !dontShowAgain;
      return;
    }
  }
  if (browse) {
    const std::optional<std::string> chosen = Host().AskProjectFileToLoad();
    if (!chosen) return;
    fileName = *chosen;
  }
  if (!fileName.empty()) LoadProject(fileName);
  // The switch follows the select dialog's box; without that dialog it stays as it was.
  if (asked) FOptions->AskLoadProject = !dontShowAgain;
}

void TBaseWizardModel::OfferSaveProject() {
  std::string fileName = FProjectFileName.empty() ? GetDefaultProjectFileName() : FProjectFileName;
  // The dialog saves through the function it is given. When it reports success the counter goes
  // up, so after "Project3.xml" the next proposal is "Project4.xml".
  if (Host().OfferSaveProjectDialog(fileName, [this](const std::string& f) { return SaveProject(f); }))
    ++FOptions->ProjectCounter;
}

std::string TBaseWizardModel::GetDefaultProjectFileName() const {
  std::string folder = FOptions->ProjectDirectory;
  // An empty or deleted project folder falls back to the documents folder.
  if (folder.empty() || !DirectoryExists(folder)) folder = GetMyDocumentsDir();
  return BuildFileName(ExcludeTrailingPathDelimiter(folder), "Project" + std::to_string(FOptions->ProjectCounter),
                       ".xml");
}

void TBaseWizardModel::BuildSummary(IProjectSummaryView& view) {
  std::unique_ptr<TBaseProject> project = CreateProjectObject();
  // Uses the same path as saving, so the summary shows what a saved project would hold, but
  // nothing is written to disk.
  SaveToProject(*project);
  std::unique_ptr<TBaseProjectDescriptor> descriptor = FClassFactory->CreateProjectDescriptor();
  descriptor->Describe(*project, view);
}

// ---- start and end ----

int TBaseWizardModel::StartAction(const std::vector<std::string>& arguments) {
  // No start action when the first page can't be left, since a project could not be replayed from
  // there.
  if (!AppConsts().SupportsProjects() || !CanGoNext()) return 0;
  FCommandLineProject.clear();
  // Only the first argument can name a project, and one that begins with '-' is taken as a switch.
  // A project named this way wins over the select dialog.
  if (!arguments.empty() && !arguments[0].empty() && arguments[0][0] != '-') FCommandLineProject = arguments[0];
  if (!FCommandLineProject.empty()) return START_ACTION_LOAD_COMMAND_LINE_PROJECT;
  if (FOptions->AskLoadProject && FOptions->RecentProjects().Count() > 0) return START_ACTION_CHOOSE_PROJECT;
  return 0;
}

void TBaseWizardModel::HandleStartAction(int action) {
  if (action == START_ACTION_CHOOSE_PROJECT)
    ChooseProject();
  else if (action == START_ACTION_LOAD_COMMAND_LINE_PROJECT)
    LoadProject(FCommandLineProject);
}

bool TBaseWizardModel::CloseQuery() {
  if (!CanClose()) return false;
  // Options are saved only once closing is allowed.
  SaveOptions();
  return true;
}

// ---- defaults of the product's operations ----

bool TBaseWizardModel::SaveToProject(TBaseProject& project) {
  for (const auto& page : FPages) page->SaveToProject(project);
  return true;
}

void TBaseWizardModel::LoadFromProject(const TBaseProject& project) {
  for (const auto& page : FPages) page->LoadFromProject(project);
}

// Leaves the list empty, so no answer passes the range check in LoadProject and no pages are
// replayed.
void TBaseWizardModel::GetGotoPages(std::vector<TGotoPageEntry>&) const {}

void TBaseWizardModel::LoadOptions() {
  // The options are read before the pages take their values from them; SaveOptions goes the other
  // way round, with the pages writing first and the store last.
  FOptions->Load();
  for (const auto& page : FPages) page->LoadOptions(*FOptions);
}

void TBaseWizardModel::SaveOptions() {
  for (const auto& page : FPages) page->SaveOptions(*FOptions);
  FOptions->Save();
}
