#pragma once
// TfmBaseWizard: the window of the wizard, the view of TBaseWizardModel: the logo panel
// with the Options button, the header naming the step, the pages (welcome, summary and
// finish of the frame; the product inserts its own between them), Back, Next/Finish and
// Exit, the menus with the project commands and the recent projects, and the dialogs the
// model asks for. A product form derives from it, supplies the model and adds its pages in
// InitPages. UI thread only.
#include <QEvent>
#include <memory>
#include <string>
#include <vector>

#include "BaseF.h"
#include "BaseWizardModel.h"
#include "MigrateClassFactory.h"

class QLabel;
class QMenu;
class QMenuBar;
class QStackedWidget;
class QTextEdit;
class TAPLinkLabel;
class TBarManager;
class TWizardHeader;
struct TSaveProjectLinks;

// Message 0x701 posted to the window itself.
class TStartActionEvent : public QEvent {
 public:
  static QEvent::Type EventType();
  explicit TStartActionEvent(int action) : QEvent(EventType()), Action(action) {}
  int Action;
};

class TfmBaseWizard : public TfmBase, public IWizardHost, public IProjectSummaryView, public IHelpContextProvider {
  Q_OBJECT
 public:
  TfmBaseWizard(std::unique_ptr<TBaseWizardModel> model, QWidget* parent = nullptr);
  ~TfmBaseWizard() override;

  // The creation chain: options and factory, pages, options loaded, welcome page, project
  // commands, logo, help file. Called once by the maker of the window.
  void FormCreate();
  // The smallest size of the window is what its pages need to show their texts whole, and
  // it opens at its usual size or that, whichever is larger (the end of FormCreate).
  virtual void FitWindowToPages();
  // The program's arguments after its own switches: the first may name a project.
  void SetArguments(const std::vector<std::string>& arguments) { FArguments = arguments; }

  TBaseWizardModel& Model() const { return *FModel; }
  // Adds a page and its widget before the page at index (the model and the page control
  // keep the same order).
  void InsertPage(int index, std::unique_ptr<TWizardPageModel> page, QWidget* widget);
  QWidget* PageWidget(const std::string& name) const;
  int IndexOfPage(const std::string& name) const { return FModel->IndexOfPage(name); }
  // The page the widget shows, its caption kept in the widget's "Caption" property.
  void SetPageCaption(const std::string& name, const QString& caption);

  // The main menu bar visible (true), or the Options button instead (false).
  void SetMainMenuVisible(bool visible);
  // Runs the enable rules of the actions now (the window also runs them when idle).
  void UpdateActions();
  // The links of the save-project dialog (shortcut, schedule task).
  virtual TSaveProjectLinks SaveProjectLinks() const;

  // ---- IWizardHost ----
  void StateChanged() override;
  void ShowWarning(const std::string& text) override;
  void ShowError(const std::string& text) override;
  bool AskGotoPage(const std::string& fileName, const std::vector<TGotoPageEntry>& entries, int& entry,
                   bool& dontShowAgain) override;
  bool AskSelectProject(const TStringList& recent, std::string& fileName, bool& dontShowAgain, bool& browse) override;
  std::optional<std::string> AskProjectFileToLoad() override;
  std::optional<std::string> AskProjectFileToSave(const std::string& proposed) override;
  bool OfferSaveProjectDialog(std::string& fileName, const std::function<bool(const std::string&)>& save) override;
  bool ConfirmQuit(const std::string& text, const std::string& checkText, bool& checked) override;
  void ProcessMessages() override;
  void SetPagesVisible(bool visible) override;

  // ---- IProjectSummaryView: the summary page ----
  void AddHeader(const std::string& text) override;
  void AddLine(const std::string& text) override;
  // Fills the summary page from the pages' project.
  void BuildSummary();

  int GetHelpContext() const override;

  // Controls (named as in the design).
  QLabel* imLogo;
  QWidget* paLogo;
  QWidget* paOptions;
  QPushButton* bOptions;
  TWizardHeader* wipHeader;
  QStackedWidget* pcWizard;
  QWidget* paButtons;
  QPushButton *bHelp, *bBack, *bNext, *bCancel;
  QWidget *tsWelcome, *tsSummary, *tsFinish;
  QLabel *laWelcome, *laWelcomeHint, *laVersion;
  TAPLinkLabel *laCompanyHomePage, *laProductHomePage, *laSupportCenter;
  QTextEdit* reSummary;
  QPushButton* bSaveProject;
  QMenuBar* MainMenu;
  QMenu *pmMainMenu, *miRecentProjects, *miFile, *miProjects, *miOptions, *miHelp;
  QAction *aHelp, *aNext, *aBack, *aExit, *aFinish, *aLoadProject, *aSaveProject, *aHomePage, *aAbout, *aSendBugs,
      *aPreferences;
  TBarManager* BarManager;

 protected:
  // Adds the frame's pages; products add theirs after calling it.
  virtual void InitPages();
  virtual void FillWelcomePage();
  virtual void InitProjectCommands();
  virtual void LoadLogo();
  virtual void ShowPreferences() {}

  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Runs a command, showing any error it raises.
  void Guarded(const std::function<void()>& command);

 private:
  QWidget* MakeWelcomePage();
  QWidget* MakeSummaryPage();
  QWidget* MakeFinishPage();
  void MakeActionsAndMenus();
  void FillRecentProjects();
  void PopupOptionsMenu();

  std::unique_ptr<TBaseWizardModel> FModel;
  std::vector<std::string> FArguments;
  bool FShown = false;
  bool FNextIsFinish = false;
};
