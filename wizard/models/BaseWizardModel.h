#pragma once
// The logic of the wizard frame, free of widgets: the pages and which one is active, Back,
// Next and Finish with the change marker, the state of the actions, the options object,
// the product's class factory, and the project commands (load with the go-to-page step,
// save, choose from the recent list, the project named on the command line). What needs a
// window (dialogs, repainting) it asks of its host, the frame's view.
//
// The product's model derives from it and fills the virtual operations; pages are added by
// the view together with their widgets. UI thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class IProjectSummaryView;
class TBaseAppClassFactory;
class TBaseOptions;
class TBaseProject;
class TBaseWizardModel;
class TStringList;

// One page of the wizard: what the frame asks of it. A page with controls keeps its state
// and checks in a class derived from this one.
class TWizardPageModel {
 public:
  TWizardPageModel(std::string name, std::string caption, std::string comment = std::string());
  virtual ~TWizardPageModel() = default;
  TWizardPageModel(const TWizardPageModel&) = delete;
  TWizardPageModel& operator=(const TWizardPageModel&) = delete;

  const std::string& Name() const { return FName; }  // "tsWelcome"
  std::string Caption;                               // the header reads "Step n. " + Caption
  std::string Comment;                               // the header's comment line on this page
  bool TabVisible = true;                            // false: Next and Back skip the page
  int HelpContext = 0;

  // Next was pressed on the page: its work and checks; false keeps the page.
  virtual bool ProcessPage() { return true; }
  virtual bool CanGoNext() const { return true; }
  // The page's share of a project.
  virtual void SaveToProject(TBaseProject&) {}
  virtual void LoadFromProject(const TBaseProject&) {}
  // The page has become the active one.
  virtual void Activated() {}
  // The page's settings kept across program runs (options file, registry store).
  virtual void LoadOptions(TBaseOptions&) {}
  virtual void SaveOptions(TBaseOptions&) {}

  // The wizard the page belongs to (set when it is added).
  TBaseWizardModel* Wizard() const { return FWizard; }

 private:
  friend class TBaseWizardModel;
  std::string FName;
  TBaseWizardModel* FWizard = nullptr;
};

// An entry of the go-to-page dialog.
struct TGotoPageEntry {
  std::string Caption;
  int PageIndex = -1;
};

// What the model asks of the window that shows it.
class IWizardHost {
 public:
  virtual ~IWizardHost() = default;
  // The active page, the loading state or the busy state changed.
  virtual void StateChanged() = 0;
  virtual void ShowWarning(const std::string& text) = 0;
  virtual void ShowError(const std::string& text) = 0;
  // The go-to-page dialog after a project load: true and the index of the chosen entry
  // when the user picked one. dontShowAgain is the dialog's check box either way.
  virtual bool AskGotoPage(const std::string& fileName, const std::vector<TGotoPageEntry>& entries, int& entry,
                           bool& dontShowAgain) = 0;
  // The select-project dialog over the recent projects: true when the user went on, with
  // the chosen file or the browse flag (the user asked for another file).
  virtual bool AskSelectProject(const TStringList& recent, std::string& fileName, bool& dontShowAgain,
                                bool& browse) = 0;
  // The open dialog for project files; nullopt when cancelled.
  virtual std::optional<std::string> AskProjectFileToLoad() = 0;
  // The file dialog of the save command; nullopt when cancelled.
  virtual std::optional<std::string> AskProjectFileToSave(const std::string& proposed) = 0;
  // The save-project dialog offered after a run; save writes the file. True when it saved.
  virtual bool OfferSaveProjectDialog(std::string& fileName, const std::function<bool(const std::string&)>& save) = 0;
  // The exit question with its check box; true for Yes.
  virtual bool ConfirmQuit(const std::string& text, const std::string& checkText, bool& checked) = 0;
  // Lets the windows repaint and take input between the steps of a project load.
  virtual void ProcessMessages() = 0;
  // Hides the page area while the wizard steps through pages.
  virtual void SetPagesVisible(bool visible) = 0;
};

// Window message 0x701 and its two requests.
inline constexpr int WM_START_ACTION = 0x701;
inline constexpr int START_ACTION_CHOOSE_PROJECT = 0x4500;
inline constexpr int START_ACTION_LOAD_COMMAND_LINE_PROJECT = 0x4501;

class TBaseWizardModel {
 public:
  TBaseWizardModel();
  virtual ~TBaseWizardModel();
  TBaseWizardModel(const TBaseWizardModel&) = delete;
  TBaseWizardModel& operator=(const TBaseWizardModel&) = delete;

  // The first steps of the creation chain: the options object and the class factory.
  void CreateObjects(IWizardHost& host);
  // After the pages were added: the welcome page becomes the active one.
  void InitPages();
  // Loads the options; an error is shown and start-up goes on with what was loaded.
  void LoadOptionsGuarded();

  IWizardHost& Host() const { return *FHost; }
  TBaseOptions& Options() const { return *FOptions; }
  const TBaseAppClassFactory& ClassFactory() const { return *FClassFactory; }

  // ---- pages ----
  // Inserts the page before the one at index (at the end when index is the page count).
  TWizardPageModel& InsertPage(int index, std::unique_ptr<TWizardPageModel> page);
  TWizardPageModel& AddPage(std::unique_ptr<TWizardPageModel> page) { return InsertPage(PageCount(), std::move(page)); }
  int PageCount() const { return static_cast<int>(FPages.size()); }
  TWizardPageModel& Page(int index) const;
  // -1 when there is no page of that name.
  int IndexOfPage(const std::string& name) const;
  int ActiveIndex() const { return FActiveIndex; }
  TWizardPageModel* ActivePage() const;
  // Makes the page the active one and tells the page and the host.
  void SetActiveIndex(int index);
  bool IsActive(const std::string& name) const;

  // ---- navigation ----
  // Next: the active page's work; when it passes, the next page whose tab is visible.
  bool GoNext();
  // Back: the previous page whose tab is visible.
  void GoBack();
  // Finish: the finish page becomes active, then the run.
  void Finish();
  // The change marker: pages call it when a value that feeds the project changes.
  void MarkStepChanged() { FChangedStep = FActiveIndex; }
  bool IsStepChanged() const { return FChangedStep != -1 && FActiveIndex >= FChangedStep; }
  int ChangedStep() const { return FChangedStep; }

  // ---- header and actions ----
  bool HeaderVisible() const { return FActiveIndex > 0; }
  std::string HeaderCaption() const;  // "Step %d. %s"
  std::string HeaderComment() const;
  // Next is bound to Finish on the summary and finish pages.
  bool NextIsFinish() const;
  bool BackEnabled() const;
  bool NextEnabled() const;
  bool FinishEnabled() const;
  bool MenusEnabled() const;
  bool Loading() const { return FLoading; }

  // ---- projects ----
  std::unique_ptr<TBaseProject> CreateProjectObject() const;
  // Loads the file into a fresh project object; see the frame's description.
  void LoadProject(const std::string& fileName);
  // Writes the pages into a new project and saves it; false when the pages refused.
  bool SaveProject(const std::string& fileName);
  // The save command: asks for the file (the loaded project's by default) and saves.
  bool SaveProjectCommand();
  // The load command: the select-project dialog (or the file dialog) and the load.
  void ChooseProject();
  // After a run: the save-project dialog; a save advances the project counter.
  void OfferSaveProject();
  // The project folder when set and existing, else the documents folder, + "ProjectN.xml".
  std::string GetDefaultProjectFileName() const;
  const std::string& ProjectFileName() const { return FProjectFileName; }
  TBaseProject* LoadedProject() const { return FProject.get(); }
  // True when the loaded project was valid and went into the pages.
  bool LoadedProjectApplied() const { return FProjectApplied; }
  // The summary of the pages' project.
  void BuildSummary(IProjectSummaryView& view);

  // ---- start and end ----
  // When the window is first shown: takes the project named by the first argument (not
  // beginning with "-") and says which start action to post (0 for none).
  int StartAction(const std::vector<std::string>& arguments);
  const std::string& CommandLineProject() const { return FCommandLineProject; }
  // The posted start action.
  void HandleStartAction(int action);
  // Closing the window: the product's check, then the options are saved. False keeps it open.
  bool CloseQuery();

  // ---- the product's operations ----
  virtual bool ProcessPage();
  int GetStepNumber() const { return GetStepNumberOf(FActiveIndex); }
  // The step number the header shows for a page; the go-to list uses it too.
  virtual int GetStepNumberOf(int pageIndex) const { return pageIndex; }
  virtual bool CanFinish() const;
  virtual bool CanGoNext() const;
  virtual bool IsBusy() const { return false; }
  virtual void RunWizard() {}
  virtual bool SaveToProject(TBaseProject& project);
  virtual void LoadFromProject(const TBaseProject& project);
  virtual void GetGotoPages(std::vector<TGotoPageEntry>& entries) const;
  // The options file, then each page's settings; saving goes the other way round.
  virtual void LoadOptions();
  virtual void SaveOptions();
  // The product's own close check (the exit question); true allows closing.
  virtual bool CanClose() { return true; }

 protected:
  virtual std::unique_ptr<TBaseOptions> CreateOptions() = 0;
  virtual std::unique_ptr<TBaseAppClassFactory> CreateClassFactory() = 0;
  // The file moves to the top of the recent projects (exact name match).
  void MoveToTopOfRecent(const std::string& fileName);

 private:
  int NextVisible(int from, int step) const;

  IWizardHost* FHost = nullptr;
  std::vector<std::unique_ptr<TWizardPageModel>> FPages;
  int FActiveIndex = -1;
  int FChangedStep = 0;
  std::unique_ptr<TBaseOptions> FOptions;
  std::unique_ptr<TBaseProject> FProject;
  std::string FProjectFileName;
  std::string FCommandLineProject;
  std::unique_ptr<TBaseAppClassFactory> FClassFactory;
  bool FProjectApplied = false;
  bool FLoading = false;
};

// Page names of the frame.
inline constexpr const char* kWelcomePage = "tsWelcome";
inline constexpr const char* kSummaryPage = "tsSummary";
inline constexpr const char* kFinishPage = "tsFinish";
