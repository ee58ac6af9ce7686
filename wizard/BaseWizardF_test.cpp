/*
 * Drives the wizard window through its real controls: navigation, loading and saving projects,
 * options, help and screenshots, and also checks the desktop entry. The WizardForm tests open
 * either TFrameWizard, which has just the frame's pages and takes TTestPage pages from the test,
 * or the product's TfmMyWizard, and then read the result from the model, the widgets and files
 * under Home. Modal dialogs are answered by a TScriptedDialogs whose steps are queued before the
 * action that opens them; it also records what came up. Options needed at startup go through the
 * config file, so they are written before the window is opened.
 */
#include "BaseWizardF.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <filesystem>

#include "BaseOptions.h"
#include "Folders.h"
#include "MigrateOptions.h"
#include "MyProfileClasses.h"
#include "OptionsF.h"
#include "Process.h"
#include "SaveProjectDialogF.h"
#include "SelectProjectF.h"
#include "WizardF.h"
#include "WizardHeader.h"
#include "WizardScreenshots.h"
#include "WizardTestSupport.h"

namespace {

using guitest::Click;
using guitest::TScriptedDialogs;
using wizardtest::ReadFile;
using wizardtest::WriteFile;

// Converts to UTF-8 std::string, so that widget texts compare directly with literals and with the
// model's strings.
std::string S(const QString& q) {
  return q.toStdString();
}

// A page of the kind the migration pages are: Next can be refused, the tab can be hidden.
class TTestPage : public TWizardPageModel {
 public:
  TTestPage(const char* name, const char* caption) : TWizardPageModel(name, caption) {}
  // Counts its calls, so a test can tell a page that was passed through from one that was skipped.
  // Returning false keeps the wizard on this page.
  bool ProcessPage() override {
    ++Processed;
    return Accept;
  }
  // Feeds the enable rule of the Next button. Changing Ready does not repaint anything by itself;
  // the rules have to run again, see UpdateActions in the navigation test.
  bool CanGoNext() const override { return Ready; }
  // Keeps one value of the project as proof that the page was filled from it. The cast to a
  // reference throws std::bad_cast if the model hands over another kind of project.
  void LoadFromProject(const TBaseProject& project) override {
    Loaded = dynamic_cast<const TProjectInfo&>(project).SourceDatabase().DBName;
  }
  // Both start as true, so an untouched page lets the wizard through; tests switch them through a
  // raw pointer kept after the page was handed over.
  bool Accept = true, Ready = true;
  int Processed = 0;
  std::string Loaded;
};

// The frame with the migration model but none of the migration pages, so that the frame's
// own navigation shows with pages of the tests' making.
class TFrameWizard : public TfmBaseWizard {
 public:
  TFrameWizard() : TfmBaseWizard(std::make_unique<TMyWizardModel>()) {}
  // The arguments go in before FormCreate, which runs the whole creation chain. The window is
  // returned unshown, so a caller can still insert pages before the first show, as the Start
  // Migrate Immediately test does.
  static std::unique_ptr<TFrameWizard> Create(const std::vector<std::string>& arguments = {}) {
    auto form = std::make_unique<TFrameWizard>();
    form->SetArguments(arguments);
    form->FormCreate();
    return form;
  }
};

// Fixture of the window tests. The paths it builds all lie under Home, which comes from the base
// class, so options, projects and logs are found there and not in the real user's folders.
class WizardForm : public wizardtest::ScratchHome {
 protected:
  // Opens the bare frame and runs the events queued by showing it. Startup dialogs can come up in
  // here, so a test that expects one must queue its answer before the call.
  std::unique_ptr<TFrameWizard> OpenFrame(const std::vector<std::string>& args = {}) {
    auto form = TFrameWizard::Create(args);
    form->show();
    QApplication::processEvents();
    return form;
  }
  // The same for the product's window with its full set of pages; the rule about queueing answers
  // first applies here too.
  std::unique_ptr<TfmMyWizard> Open(const std::vector<std::string>& args = {}) {
    auto form = TfmMyWizard::Create(args);
    form->show();
    QApplication::processEvents();
    return form;
  }
  std::string ConfigFile() const { return Home + "/config/Orlanek/Tarvosk/config.xml"; }
  // Writes the example project and returns its full path. The folder is made first, and
  // create_directories accepts one that already exists, so several examples can be written in one
  // test.
  std::string Example(const std::string& name = "Northwind.xml") {
    const std::string file = Home + "/projects/" + name;
    std::filesystem::create_directories(Home + "/projects");
    WriteExampleProject(file);
    return file;
  }
  // Writes options with a recent list before the form reads them.
  void WriteOptions(const std::function<void(TBaseOptions&)>& change) {
    // Load comes before the change so that Save writes back the other values as they were, not
    // just the ones the test touches.
    TMyOptions options;
    options.Load();
    change(options);
    options.Save();
  }
  // Asks the model, not the page control, which page is active.
  static std::string Page(TfmBaseWizard& form) { return form.Model().ActivePage()->Name(); }
};

// The first block looks at the product's window just for its Options button; the rest uses the
// bare frame, whose welcome, summary and finish pages stand at indexes 0, 1 and 2.
TEST_F(WizardForm, MovesThroughItsPagesWithBackNextAndFinish) {
  {
    auto wizard = Open();
    EXPECT_FALSE(wizard->MainMenu->isVisible()) << "the migration wizard uses the Options button";
    EXPECT_TRUE(wizard->bOptions->isVisible());
  }
  auto form = OpenFrame();
  EXPECT_EQ(S(form->windowTitle()), "Tarvosk");
  EXPECT_EQ(Page(*form), "tsWelcome");
  EXPECT_FALSE(form->wipHeader->isVisible());
  EXPECT_FALSE(form->bBack->isEnabled());
  EXPECT_EQ(S(form->laWelcome->text()), "Tarvosk");

  // Pages of the later issues' kind go between the welcome page and the summary.
  auto first = std::make_unique<TTestPage>("tsFirst", "First");
  auto hidden = std::make_unique<TTestPage>("tsHidden", "Hidden");
  auto last = std::make_unique<TTestPage>("tsLast", "Last");
  // The model takes ownership of the pages below, so these raw pointers are taken before the moves
  // and may be used only while the form lives.
  TTestPage* firstPage = first.get();
  TTestPage* hiddenPage = hidden.get();
  TTestPage* lastPage = last.get();
  hidden->TabVisible = false;
  // InsertPage puts a page before the one at the index, and each insertion pushes the summary back
  // by one. With the summary at 1, the new pages land at 1, 2 and 3, the summary ends at 4 and the
  // finish page at 5.
  const int summary = form->IndexOfPage("tsSummary");
  form->InsertPage(summary, std::move(first), new QLabel("first"));
  form->InsertPage(summary + 1, std::move(hidden), new QLabel("hidden"));
  form->InsertPage(summary + 2, std::move(last), new QLabel("last"));

  Click(*form, "&Next >");
  EXPECT_EQ(Page(*form), "tsFirst");
  EXPECT_TRUE(form->wipHeader->isVisible());
  EXPECT_EQ(S(form->wipHeader->Caption()), "Step 1. First");
  firstPage->Accept = false;
  Click(*form, "&Next >");
  EXPECT_EQ(Page(*form), "tsFirst") << "a page that refuses keeps the wizard on it";
  firstPage->Accept = true;
  Click(*form, "&Next >");
  EXPECT_EQ(Page(*form), "tsLast") << "a hidden page is skipped";
  // Skipping means the hidden page is not even asked to process itself, so it cannot refuse or act
  // unseen.
  EXPECT_EQ(hiddenPage->Processed, 0);
  lastPage->Ready = false;
  // The buttons follow CanGoNext only when the enable rules run. Calling them here avoids
  // depending on the window becoming idle.
  form->UpdateActions();
  EXPECT_FALSE(form->bNext->isEnabled());
  lastPage->Ready = true;
  form->UpdateActions();
  Click(*form, "&Next >");
  EXPECT_EQ(Page(*form), "tsSummary");
  // The same button serves as Next and Finish; its text changes on the summary page, which is why
  // the later click looks for the new caption.
  EXPECT_EQ(S(form->bNext->text()), "&Finish");
  Click(*form, "< &Back");
  EXPECT_EQ(Page(*form), "tsLast");
  Click(*form, "&Next >");
  Click(*form, "&Finish");
  EXPECT_EQ(Page(*form), "tsFinish");
  // The step number is the page's index, and hidden pages count: first is 1, hidden 2, last 3,
  // summary 4, finish 5.
  EXPECT_EQ(S(form->wipHeader->Caption()), "Step 5. Finish");
  EXPECT_FALSE(form->bNext->isEnabled()) << "Finish only on the summary";
}

// The dialog's answer is queued before the window opens, because a project given as an argument is
// loaded during startup and the go-to dialog comes up while events run.
TEST_F(WizardForm, LoadsTheProjectNamedOnTheCommandLineAndGoesToThePagePicked) {
  const std::string project = Example();
  TScriptedDialogs dialogs;
  dialogs.Then([](QDialog& d) {
    EXPECT_EQ(S(d.windowTitle()), "Go to Wizard Page");
    auto* ok = guitest::FindButton(d, "&OK");
    // ASSERT inside a callback leaves just the callback, not the test, so the checks after
    // OpenFrame still run when it fails.
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->isEnabled()) << "OK waits for a page";
    // With no pages inserted the summary stands at index 1, hence Step 1 here, while the
    // navigation test has it further back.
    auto* summary = guitest::FindButton(d, "Step 1. Summary");
    ASSERT_NE(summary, nullptr);
    guitest::ClickButton(summary);
    EXPECT_TRUE(ok->isEnabled());
    guitest::ClickButton(ok);
  });
  auto form = OpenFrame({project});
  QApplication::processEvents();
  EXPECT_EQ(form->Model().CommandLineProject(), project);
  EXPECT_EQ(Page(*form), "tsSummary");
  ASSERT_EQ(dialogs.Seen.size(), 1u);
  EXPECT_NE(dialogs.Seen[0].find("Go to Wizard Page"), std::string::npos);
  const std::string summary = S(form->reSummary->toPlainText());
  EXPECT_NE(summary.find("Connection type: Direct connection to an MS Access database"), std::string::npos) << summary;
  EXPECT_NE(summary.find("orders <- Orders (Insert or Update, Key fields: OrderID)"), std::string::npos) << summary;
  // Loading also updates the options: the project heads the recent list, and its folder, with the
  // trailing slash, becomes the project directory.
  EXPECT_EQ(form->Model().Options().RecentProjects()[0], project);
  EXPECT_EQ(form->Model().Options().ProjectDirectory, Home + "/projects/");
}

// Checks the unattended run: one choice in the go-to dialog takes the wizard from the loaded
// project to the finish page with no further clicks.
TEST_F(WizardForm, StartMigrateImmediatelyStepsThroughAndFinishes) {
  const std::string project = Example();
  WriteOptions([](TBaseOptions& o) { o.LoadProjectMessage = false; });
  auto page = std::make_unique<TTestPage>("tsDataOptions", "Data Copy Options");
  TTestPage* options = page.get();
  TScriptedDialogs dialogs;
  dialogs.Then([](QDialog& d) {
    Click(d, "Start Migrate Immediately");
    Click(d, "&OK");
  });
  auto form = TFrameWizard::Create({project});
  // Inserted at 1, between welcome and summary, and before show, so that the page is already there
  // when the project is loaded and the run steps through the pages.
  form->InsertPage(1, std::move(page), new QLabel("options"));
  form->show();
  QApplication::processEvents();
  QApplication::processEvents();
  // The go-to dialog opens for a command-line project even with the message switched off.
  EXPECT_EQ(dialogs.Seen.size(), 1u);
  EXPECT_EQ(options->Loaded, "/home/anna/data/nwind.mdb") << "the pages were filled from the project";
  // The run goes through ProcessPage like a user's Next, exactly once for the page, and does not
  // jump over it.
  EXPECT_EQ(options->Processed, 1);
  EXPECT_EQ(Page(*form), "tsFinish");
  // The loading state must be over and the pages visible again at the end; otherwise the user
  // would be left with a window that shows no pages.
  EXPECT_FALSE(form->Model().Loading());
  EXPECT_TRUE(form->pcWizard->isVisible());
}

// The second argument names a real project, yet it must not be used: only the first argument
// counts, and a dash rules it out. Startup then behaves as without arguments and offers the recent
// list.
TEST_F(WizardForm, AFirstArgumentWithADashIsNoProject) {
  const std::string project = Example();
  WriteOptions([&](TBaseOptions& o) { o.RecentProjects().Add(project); });
  TScriptedDialogs dialogs;
  dialogs.Then([](QDialog& d) {
    EXPECT_EQ(S(d.windowTitle()), "Open an existing Project file");
    auto* list = d.findChild<QTreeWidget*>("tlRecentProjects");
    // One recent project plus the fixed entry for browsing, which stands at row 0, makes two rows.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(S(list->topLevelItem(0)->text(0)), "More Files...");
    EXPECT_NE(S(d.findChild<QTextEdit*>("reProjectDescription")->toPlainText()).find("Browse for existing"),
              std::string::npos);
    guitest::ClickButton(d.findChild<QCheckBox*>("cbDontShowAgain"));
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  auto form = Open({"-geometry", project});
  QApplication::processEvents();
  EXPECT_EQ(form->Model().CommandLineProject(), "");
  EXPECT_EQ(Page(*form), "tsWelcome");
  EXPECT_FALSE(form->Model().Options().AskLoadProject) << "cancelled with the box ticked";
}

// The project is broken by XML that ends with its elements still open. Asking at startup is
// switched off, so the only dialog the first script has to answer is the warning.
TEST_F(WizardForm, ABrokenProjectIsReportedAndStillGoesToTheTopOfTheRecentList) {
  const std::string good = Example("good.xml");
  const std::string broken = Home + "/projects/broken.xml";
  WriteFile(broken, "<?xml version=\"1.0\"?><Root><SourceDatabase>");
  WriteOptions([&](TBaseOptions& o) {
    o.RecentProjects().Add(good);
    o.AskLoadProject = false;
  });
  auto form = Open();
  TScriptedDialogs dialogs;
  dialogs.ThenKey(Qt::Key_Return);
  form->Model().LoadProject(broken);
  ASSERT_EQ(dialogs.Seen.size(), 1u);
  EXPECT_NE(dialogs.Seen[0].find("Warning: "), std::string::npos) << dialogs.Seen[0];
  EXPECT_NE(dialogs.Seen[0].find("Can't load the \"broken.xml\" file.\nIt's broken or isn't a correct Tarvosk Project "
                                 "File."),
            std::string::npos)
      << dialogs.Seen[0];
  EXPECT_EQ(Page(*form), "tsWelcome");
  // A reference to the live list, so the checks after the second load see its new order without
  // fetching it again.
  const TStringList& recent = form->Model().Options().RecentProjects();
  ASSERT_EQ(recent.Count(), 2);
  EXPECT_EQ(recent[0], broken);
  // Loading a listed file from the recent menu moves it up without a second entry.
  TScriptedDialogs more;
  more.ThenKey(Qt::Key_Escape);  // the go-to dialog
  // The entries are made when the menu is about to show, so the signal is sent by hand before
  // looking for one. Their numbers start at 0: the list is broken, good, and entry 1 is the good
  // file.
  emit form->miRecentProjects->aboutToShow();
  QAction* entry = form->miRecentProjects->findChild<QAction*>("mruRecentProject1");
  ASSERT_NE(entry, nullptr);
  EXPECT_NE(S(entry->text()).find("good.xml"), std::string::npos);
  entry->trigger();
  // The list goes from broken, good to good, broken; a duplicate would make the count 3.
  ASSERT_EQ(recent.Count(), 2);
  EXPECT_EQ(recent[0], good);
  EXPECT_EQ(recent[1], broken);
}

TEST_F(WizardForm, ChoosingAProjectFromTheSelectDialogOrTheFileBrowser) {
  const std::string project = Example();
  auto form = Open();
  // Empty recent list: straight to the file dialog; cancelling it changes nothing.
  TScriptedDialogs dialogs;
  dialogs.ThenOpenFile(std::nullopt);
  // Set to false so that two outcomes can be told apart: a cancelled file dialog leaves it alone,
  // while the select dialog accepted with its box clear turns it back to true.
  form->Model().Options().AskLoadProject = false;
  form->aLoadProject->trigger();
  EXPECT_FALSE(form->Model().Options().AskLoadProject);
  EXPECT_EQ(form->Model().LoadedProject(), nullptr);
  EXPECT_EQ(S(dialogs.FileRequests.at(0).Title), "Open Tarvosk Project File");
  // The select dialog: a missing file shows its error in red, the good one its summary.
  form->Model().Options().RecentProjects().Add(Home + "/gone.xml");
  form->Model().Options().RecentProjects().Add(project);
  dialogs.Then([](QDialog& d) {
    auto* list = d.findChild<QTreeWidget*>("tlRecentProjects");
    auto* summary = d.findChild<QTextEdit*>("reProjectDescription");
    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_NE(S(summary->toPlainText()).find("gone.xml"), std::string::npos) << S(summary->toPlainText());
    // charFormat describes the character before the cursor, so the cursor steps over one character
    // to read the colour of the first letter.
    QTextCursor cursor(summary->document());
    cursor.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(Qt::red));
    list->setCurrentItem(list->topLevelItem(2));
    EXPECT_NE(S(summary->toPlainText()).find("Database: northwind"), std::string::npos);
    // Return in the list accepts the dialog with the selected project, with no click on a button.
    QTest::keyClick(list, Qt::Key_Return);
  });
  dialogs.ThenKey(Qt::Key_Escape);  // the go-to dialog after the load
  form->aLoadProject->trigger();
  EXPECT_EQ(form->Model().ProjectFileName(), project);
  EXPECT_TRUE(form->Model().Options().AskLoadProject) << "the select dialog's box was not ticked";
}

// Loads a project, saves it under another name and compares the two files, so that a value lost
// between project, pages and project would show.
TEST_F(WizardForm, SavesTheProjectFromTheSummaryPage) {
  const std::string project = Example();
  auto form = Open();
  TScriptedDialogs dialogs;
  dialogs.ThenKey(Qt::Key_Escape);
  form->Model().LoadProject(project);
  // Jumps straight to the summary without processing the pages between, so what gets saved comes
  // from the loaded project and the pages it filled.
  form->Model().SetActiveIndex(form->IndexOfPage("tsSummary"));
  // The name has no extension; the saved file is read back as copy.xml, so the extension is added
  // on the way, and the recent list must hold the completed name too.
  const std::string copy = Home + "/projects/copy";
  dialogs.ThenSaveFile(QString::fromStdString(copy));
  Click(*form, "Save Data Import Project...");
  EXPECT_EQ(S(dialogs.FileRequests.at(0).FileName), project) << "the loaded project's file is proposed";
  TMyProjectInfo saved, original;
  saved.LoadFromFile(copy + ".xml");
  original.LoadFromFile(project);
  EXPECT_EQ(saved.ImportTableList().Count(), 3) << "nothing the pages did not show is lost";
  EXPECT_EQ(saved.GetMyDestinationDatabase().DBName, original.GetMyDestinationDatabase().DBName);
  EXPECT_EQ(form->Model().Options().RecentProjects()[0], copy + ".xml");
}

// One dialog goes through three tries: blanks, a path that cannot be written, and a good path with
// spaces around it. The callback runs inside OfferSaveProject, so capturing the locals by
// reference is fine.
TEST_F(WizardForm, TheSaveDialogNeedsANameAndStaysOpenWhenSavingFails) {
  auto form = Open();
  const int counter = form->Model().Options().ProjectCounter;
  TScriptedDialogs dialogs;
  dialogs.Then([&](QDialog& d) {
    auto* edit = d.findChild<QLineEdit*>("edProjectFile");
    EXPECT_EQ(S(edit->text()), form->Model().GetDefaultProjectFileName());
    // The proposed name carries the counter: at 7 it would end in /Project7.xml.
    EXPECT_NE(S(edit->text()).find("/Project" + std::to_string(counter) + ".xml"), std::string::npos);
    EXPECT_TRUE(d.findChild<QCheckBox*>("cbCreateShortcut")->isVisible()) << "the desktop shortcut is offered";
    edit->setText("   ");
    EXPECT_FALSE(guitest::FindButton(d, "&Save")->isEnabled()) << "a name of blanks";
    // Folders cannot be made under /proc on Linux, whatever rights the test runs with, so this
    // save fails reliably.
    edit->setText("/proc/no/such/place/p.xml");
    Click(d, "&Save");
    EXPECT_TRUE(d.isVisible()) << "the error keeps the dialog open";
    // The file is later looked for without the blanks, so the dialog has to trim the name before
    // it saves.
    edit->setText(QString::fromStdString("  " + Home + "/saved.xml  "));
    guitest::ClickButton(d.findChild<QCheckBox*>("cbDontShowAgain"));
    Click(d, "&Save");
  });
  dialogs.ThenKey(Qt::Key_Return);  // the error of the first try, shown inside the dialog
  form->Model().OfferSaveProject();
  ASSERT_EQ(dialogs.Seen.size(), 2u);
  EXPECT_NE(dialogs.Seen[1].find("Error: "), std::string::npos) << dialogs.Seen[1];
  EXPECT_TRUE(std::filesystem::exists(Home + "/saved.xml"));
  // Two tries but one successful save, so the counter goes up by one: a failed save must not use
  // up a number.
  EXPECT_EQ(form->Model().Options().ProjectCounter, counter + 1);
  EXPECT_FALSE(form->Model().Options().AskSaveProject);
}

// Saving and scheduling are two steps in that order. When the second fails, the file stays on
// disk, the dialog stays open, and cancelling it then makes the call return false although the
// project was saved.
TEST_F(WizardForm, SchedulingATaskSaysClearlyWhenTheProgramIsMissing) {
  auto form = Open();
  // The search path leads to a folder that is not created here, so the scheduling program cannot
  // be found even on a machine that has it.
  Env.Set("PATH", Home + "/empty-path");
  TScriptedDialogs dialogs;
  dialogs.Then([&](QDialog& d) {
    d.findChild<QLineEdit*>("edProjectFile")->setText(QString::fromStdString(Home + "/p.xml"));
    auto* schedule = d.findChild<QCheckBox*>("cbScheduleTask");
    EXPECT_EQ(S(schedule->text()), "Schedule a task for Tarvosk to perform this project");
    guitest::ClickButton(schedule);
    Click(d, "&Save");
    EXPECT_TRUE(d.isVisible());
    Click(d, "&Cancel");
  });
  dialogs.ThenKey(Qt::Key_Return);
  std::string file = Home + "/p.xml";
  EXPECT_FALSE(form->OfferSaveProjectDialog(file, [&](const std::string& f) { return form->Model().SaveProject(f); }));
  ASSERT_EQ(dialogs.Seen.size(), 2u);
  EXPECT_NE(dialogs.Seen[1].find("\"Plannock\" is not installed"), std::string::npos) << dialogs.Seen[1];
  EXPECT_TRUE(std::filesystem::exists(Home + "/p.xml")) << "the save itself was done";
}

// Two windows in turn: the first is refused and then closed with the box ticked, the second must
// learn from the config file that it need not ask.
TEST_F(WizardForm, ExitAsksAndTheBoxSwitchesTheQuestionOff) {
  {
    auto form = Open();
    TScriptedDialogs dialogs;
    dialogs.ThenClick("&No");
    // The question is asked inside close, so when the call returns the answer has already been
    // given and visibility tells the result.
    form->close();
    EXPECT_TRUE(form->isVisible()) << "No keeps the program open";
    dialogs.Then([](QDialog& d) {
      EXPECT_EQ(S(d.windowTitle()), "Confirm");
      guitest::ClickButton(d.findChild<QCheckBox*>("CheckBox"));
      Click(d, "&Yes");
    });
    // The Exit button must lead to the same question as closing the window, here answered with
    // Yes.
    Click(*form, "E&xit");
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(dialogs.Seen.size(), 2u);
    EXPECT_EQ(dialogs.Seen[0], "Confirm: Are you sure you wish to quit Tarvosk?");
  }
  EXPECT_NE(ReadFile(ConfigFile()).find("<ConfirmExit>False</ConfirmExit>"), std::string::npos);
  auto again = Open();
  // No answers are queued, since no dialog is expected.
  TScriptedDialogs none;
  again->close();
  EXPECT_FALSE(again->isVisible()) << "closes without a question";
}

// Compares the config file after OK and after a cancelled second visit; the two must be identical
// byte for byte.
TEST_F(WizardForm, PreferencesAreSavedAtOnceAndCancelLeavesTheFileAlone) {
  auto form = Open();
  TScriptedDialogs dialogs;
  dialogs.Then([](QDialog& d) {
    // The cast is unchecked and holds only because the Preferences action opens this very dialog.
    // If another one came up first, using the reference would be undefined behaviour.
    auto& options = static_cast<TfmOptions&>(d);
    options.pcOptions->setCurrentWidget(options.tsLogs);
    EXPECT_TRUE(options.edAutoLogDir->isEnabled());
    // The folder is typed before the box is cleared, as the field is disabled afterwards. It must
    // still be saved, so switching the feature off does not forget the folder.
    options.edAutoLogDir->setText("/var/tmp/tarvosk-logs");
    guitest::ClickButton(options.cbEnableAutoLogSaving);
    EXPECT_FALSE(options.edAutoLogDir->isEnabled()) << "disabled at once";
    options.pcOptions->setCurrentWidget(options.tsConfirmations);
    guitest::ClickButton(options.cbAskLoadProject);
    Click(d, "&OK");
  });
  form->aPreferences->trigger();
  const std::string saved = ReadFile(ConfigFile());
  EXPECT_NE(saved.find("<EnableAutoLogSaving>False</EnableAutoLogSaving>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<AutoLogDir>/var/tmp/tarvosk-logs</AutoLogDir>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<AskLoadProject>False</AskLoadProject>"), std::string::npos);
  dialogs.Then([](QDialog& d) {
    auto& options = static_cast<TfmOptions&>(d);
    EXPECT_FALSE(options.cbEnableAutoLogSaving->isChecked()) << "reloaded";
    // Changes a box and then leaves with Escape: neither the file nor the options in memory may
    // take the change over.
    guitest::ClickButton(options.cbConfirmExit);
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  form->aPreferences->trigger();
  EXPECT_EQ(ReadFile(ConfigFile()), saved);
  EXPECT_TRUE(form->Model().Options().ConfirmExit);
  // A fresh options object reads the same values back.
  TMyOptions reread;
  // Reading through Load as well as looking for the text shows that the saved form can be parsed
  // back, not just that it was written.
  reread.Load();
  EXPECT_FALSE(reread.EnableAutoLogSaving);
  EXPECT_EQ(reread.AutoLogDir, "/var/tmp/tarvosk-logs");
}

// Follows two passwords, one inside a source connection string and one in its own field, through
// loading, the summary, saving and closing. Both share the same ending, so a single search finds
// either of them.
TEST_F(WizardForm, SettingsAndRecentListsHoldNoPasswordInClear) {
  const std::string project = Home + "/projects/secret.xml";
  std::filesystem::create_directories(Home + "/projects");
  {
    TMyProjectInfo p;
    p.SourceDatabase().SetConnectionKind(TSourceConnectionKind::sckOLEDB);
    p.SourceDatabase().DBName = "Provider=MSDASQL;DSN=shop;Password=Src-S3cret";
    p.DestinationDatabase().Host = "db";
    p.DestinationDatabase().Port = "3306";
    p.DestinationDatabase().DBName = "shop";
    p.DestinationDatabase().Password = "Dest-S3cret";
    p.SaveToFile(project);
  }
  {
    auto form = Open();
    TScriptedDialogs dialogs;
    dialogs.ThenKey(Qt::Key_Escape);
    form->Model().LoadProject(project);
    form->Model().SetActiveIndex(form->IndexOfPage("tsSummary"));
    const std::string summary = S(form->reSummary->toPlainText());
    EXPECT_EQ(summary.find("Src-S3cret"), std::string::npos) << summary;
    EXPECT_TRUE(form->Model().SaveProject(Home + "/projects/again.xml"));
    // Keeps close from asking, as no answer is queued for the question.
    form->Model().Options().ConfirmExit = false;
    form->close();
  }
  EXPECT_TRUE(std::filesystem::exists(ConfigFile()));
  // These are the places the program writes to during the run: options, the registry file, the
  // saved project and the debug log. They are read after the window is gone, so anything written
  // on closing is included.
  for (const std::string& file : {ConfigFile(), Home + "/config/Tarvosk-registry/HKEY_CURRENT_USER.reg",
                                  Home + "/projects/again.xml", Home + "/debug-log.txt"}) {
    const std::string text = ReadFile(file);
    EXPECT_EQ(text.find("S3cret"), std::string::npos) << file << ":\n" << text;
  }
  // The mark shows that a password was stored in encoded form; without this check, a save that
  // simply dropped the passwords would pass.
  EXPECT_NE(ReadFile(Home + "/projects/again.xml").find("ciphertext1_"), std::string::npos);
}

// The failed-SQL log goes beside the detailed logs, not into the program's folder; the log a
// loaded project names is that project's, and a new migration of a later start is offered the
// user's own again.
TEST_F(WizardForm, TheFailedSQLLogStartsBesideTheDetailedLogsAndAProjectsStaysItsOwn) {
  const std::string project = Example();
  WriteOptions([](TBaseOptions& o) { o.LoadProjectMessage = false; });
  std::string ownLog;
  {
    auto form = Open();
    // AutoLogDir belongs to the migration options, not to the base class the model returns; the
    // cast throws if the object is of another type.
    const auto& options = dynamic_cast<const TMigrateOptions&>(form->Model().Options());
    ASSERT_FALSE(options.AutoLogDir.empty());
    ownLog = IncludeTrailingPathDelimiter(options.AutoLogDir) + "errors.txt";
    EXPECT_EQ(S(form->edFailedSQLLogFile->text()), ownLog);
    // rfind with position 0 can match only at the very start, so this asks whether the path begins
    // with Home.
    EXPECT_EQ(ownLog.rfind(Home + "/", 0), 0u) << ownLog << ": the user's folder, not the program's";
    // The message after loading was switched off in the options, so unlike a project from the
    // command line this load brings no go-to dialog to answer.
    TScriptedDialogs none;
    form->Model().LoadProject(project);
    EXPECT_EQ(S(form->edFailedSQLLogFile->text()), "/home/anna/logs/errors.txt") << "the project's path as it is";
    form->Model().Options().ConfirmExit = false;
    form->close();
  }
  // The project's path was shown in the field but must not have slipped into the user's options
  // when the window closed.
  EXPECT_EQ(ReadFile(ConfigFile()).find("/home/anna/logs/errors.txt"), std::string::npos);
  TScriptedDialogs dialogs;
  // The load above put the project on the recent list, so the second start offers it. The answer
  // has to be queued before Open.
  dialogs.ThenKey(Qt::Key_Escape);  // no project from the recent list: a new migration
  auto again = Open();
  EXPECT_EQ(S(again->edFailedSQLLogFile->text()), ownLog) << "a new migration starts from the user's defaults";
}

// Three presses, two pages: without a context the main help file opens, with context 42 the page
// 42.html beside it, and with a missing help file nothing. The third press is proved by the count
// staying at 2.
TEST_F(WizardForm, F1OpensThePageOfTheActivePagesHelpContext) {
  auto form = Open();
  std::filesystem::create_directories(Home + "/help");
  WriteFile(Home + "/help/index.html", "<html></html>");
  WriteFile(Home + "/help/42.html", "<html></html>");
  SetHelpFile(QString::fromStdString(Home + "/help/index.html"));
  TScriptedDialogs dialogs;
  QTest::keyClick(form.get(), Qt::Key_F1);
  SetHelpContext(form->tsWelcome, 42);
  QTest::keyClick(form.get(), Qt::Key_F1);
  SetHelpFile(QString::fromStdString(Home + "/help/missing.html"));
  QTest::keyClick(form.get(), Qt::Key_F1);
  ASSERT_EQ(dialogs.Urls.size(), 2u) << "no help file: F1 does nothing";
  EXPECT_EQ(dialogs.Urls[0], "file://" + Home + "/help/index.html");
  EXPECT_EQ(dialogs.Urls[1], "file://" + Home + "/help/42.html");
}

// The names are spelled out so that a page or dialog that drops out of the tour is noticed. A file
// must be both reported and readable: QImage is null when the picture cannot be loaded.
TEST_F(WizardForm, ScreenshotsShowEveryPageAndDialog) {
  const QString dir = QString::fromStdString(Home + "/shots");
  const QStringList files = WriteWizardScreenshots(dir);
  for (const char* name : {"wizard-01-tsWelcome",
                           "wizard-02-tsConnectionType",
                           "wizard-03-tsSourceDatabase",
                           "wizard-04-tsSourceObjectsToExtract",
                           "wizard-05-tsMigrationType",
                           "wizard-06-tsSourceDBObjectsToTransfer",
                           "wizard-07-tsTransferType",
                           "wizard-07-tsTransferType-direct",
                           "wizard-08-tsAdvancedOptions",
                           "wizard-09-tsTargetDBStructure",
                           "wizard-10-tsDatabaseScript",
                           "wizard-10-tsDatabaseScript-execution",
                           "wizard-11-tsDataTables",
                           "wizard-12-tsScripts",
                           "wizard-13-tsDataOptions",
                           "wizard-14-tsSummary",
                           "wizard-15-tsFinish",
                           "fmAbout",
                           "fmOptions",
                           "fmGotoWizardPage",
                           "fmSelectProject",
                           "fmSaveProjectDialog",
                           "message-error",
                           "sql-edit-frame",
                           "connect-odbc",
                           "connect-oledb",
                           "connect-access",
                           "connect-mysql",
                           "connect-mysql-ssh",
                           "fmConnectionString",
                           "message-ssh-host-key",
                           "fmMyEditDataTypeMap",
                           "fmEditColumn",
                           "fmEditTable",
                           "fmDataFilterBuilder",
                           "fmDataFilterBuilder-sql",
                           "fmDetailProgress",
                           "message-script-error"}) {
    const QString file = dir + "/" + name + ".png";
    EXPECT_TRUE(files.contains(file)) << name;
    EXPECT_FALSE(QImage(file).isNull()) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(ConfigFile())) << "the tour never writes the options";
}

}  // namespace

namespace {

// Needs no window or scratch home, hence a plain TEST. The validator must exit with 0 and also
// print nothing, because a remark can come without a failing exit code.
TEST(DesktopFile, IsValidAndStartsTheProgram) {
  const std::string file = testenv::SourceDir() + "/wizard/app/tarvosk.desktop";
  const std::string validator = FindProgram("desktop-file-validate");
  // A missing validator fails the test instead of skipping it, and the assertion stops before an
  // empty program name is run.
  ASSERT_FALSE(validator.empty()) << "desktop-file-validate is missing (package desktop-file-utils)";
  TProcessOptions options;
  options.MergeErrors = true;
  const TProcessResult result = RunProcess(validator, {file}, options);
  EXPECT_EQ(result.ExitCode, 0) << result.Output;
  EXPECT_EQ(result.Output, "");
  const std::string text = wizardtest::ReadFile(file);
  // The line breaks on both sides make this match the whole line. In desktop entries %f stands for
  // a single file, which reaches the program as its argument and so as the project to load.
  EXPECT_NE(text.find("\nExec=Tarvosk %f\n"), std::string::npos);
  EXPECT_NE(text.find("\nIcon=tarvosk\n"), std::string::npos);
}

}  // namespace
