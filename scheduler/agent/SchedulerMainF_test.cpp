// The agent's main window against the real CvService on a private bus, driven through its
// tool bar, menus and dialogs offscreen: tasks added, edited, run, stopped and deleted; a
// run's history, its log file and clearing it; the scheduler's messages; pause; the
// scheduler going away and coming back; the tray, closing and Exit; the preferences and
// run at logon.
#include "SchedulerMainF.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include "AgentAppConsts.h"
#include "AgentEngine.h"
#include "AgentOptionsF.h"
#include "AgentTestSupport.h"
#include "EditTaskF.h"
#include "MyAppConsts.h"
#include "Registry.h"
#include "RunAtStartup.h"
#include "SchedulerAppConsts.h"

using namespace agenttest;
using capptest::ReadFile;
using guitest::Click;
using guitest::TScriptedDialogs;

namespace {

// A fresh fixture serves each test, so tests share no tasks, options or quit count. The scheduler
// is read through Account.Client as well as through the window, which lets a test tell what is
// stored from what is merely shown.
class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAgentProducts();
    TRegistry reg(HKEY_CURRENT_USER);
    reg.CreateKey(TMyAppConsts::Instance().GetRegistryKey());  // Tarvosk is installed
  }
  // Opens the engine (against the scheduler running, else one started for it) and the window.
  void Open() {
    // The engine joins the same private bus that Account.Client asks. It is opened before the
    // window gets it, and the window holds only a raw pointer, so Engine has to outlive Window.
    Engine = std::make_unique<TAgentEngine>(Account.AgentBus);
    Engine->Open();
    Window = std::make_unique<TfmSchedulerMain>();
    // Exit only raises a counter here instead of ending the process, so a test can quit several
    // times and go on with the same window.
    Window->OnQuit = [this] { ++Quits; };
    Window->SetEngine(Engine.get());
    Window->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    // The window goes first because it still points at the engine. Engine is null when a test is
    // skipped before Open.
    Window.reset();
    if (Engine) Engine->Close();
  }
  // A click on the action's tool bar button.
  void Tool(QAction* action) {
    // widgetForAction gives null for an action that is not on the tool bar. The ASSERT then leaves
    // only this helper, not the calling test.
    auto* button = qobject_cast<QToolButton*>(Window->tbMain->widgetForAction(action));
    ASSERT_NE(button, nullptr) << action->objectName().toStdString();
    // The enabled states are refreshed by hand, so the check below sees those for the present
    // focus and does not depend on when the window refreshes them.
    Window->UpdateActions();
    EXPECT_TRUE(button->isEnabled()) << action->objectName().toStdString();
    guitest::ClickButton(button);
  }
  // Rows are looked up by name on each use, since a pointer from an earlier call may be gone after
  // the list is rebuilt. Null means no such task.
  QTreeWidgetItem* Row(const std::string& name) const { return Window->FindTaskNode(name); }
  void Focus(const std::string& name) {
    QTreeWidgetItem* row = Row(name);
    ASSERT_NE(row, nullptr) << name;
    Window->tlTasks->setCurrentItem(row);
  }
  // The names come in row order, so comparing the result also checks the order of the tasks.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < Window->tlTasks->topLevelItemCount(); ++i)
      names.push_back(Window->tlTasks->topLevelItem(i)->text(0).toStdString());
    return names;
  }
  std::string Details() const { return Window->reDetails->toPlainText().toStdString(); }
  // The runs shown on the activity page: "category|result|information".
  std::vector<std::string> Runs() const {
    // One failed run of today gives two entries, "Today" and "Today|Failure|...". A category
    // without runs gives just its name, which is how a cleared history looks.
    std::vector<std::string> runs;
    for (int c = 0; c < Window->tlActivity->topLevelItemCount(); ++c) {
      QTreeWidgetItem* category = Window->tlActivity->topLevelItem(c);
      runs.push_back(category->text(0).toStdString());
      for (int r = 0; r < category->childCount(); ++r)
        runs.push_back(category->text(0).toStdString() + "|" + category->child(r)->text(3).toStdString() + "|" +
                       category->child(r)->text(4).toStdString());
    }
    return runs;
  }
  // Reads the task from the scheduler itself, not from the window, and parses it anew on each
  // call. Null when the scheduler has no task of that name.
  std::unique_ptr<TTask> SchedulerTask(const std::string& name) {
    for (const std::string& xml : SplitXmlRecords(Account.Client.Text("GetTasks")))
      if (auto t = TaskFromXml(xml); t && t->Name() == name) return t;
    return nullptr;
  }

  // Members are destroyed in reverse order: the window, then the engine, then the dialog script
  // and last the account whose bus they used.
  TAgentAccount Account;
  TScriptedDialogs Dialogs;
  std::unique_ptr<TAgentEngine> Engine;
  std::unique_ptr<TfmSchedulerMain> Window;
  int Quits = 0;
};

}  // namespace

// One task is carried through its whole life, so every step builds on the state the step before it
// left. The service is started before Open, which makes the engine connect to it.
TEST_F(MainWindow, TasksAreAddedEditedRunClearedAndDeleted) {
  TSchedulerProcess service;
  service.Start(Account);
  Open();
  EXPECT_FALSE(Window->paServiceUnavailable->isVisible());
  EXPECT_FALSE(Window->aConnectToService->isVisible());
  EXPECT_EQ(Window->windowTitle(), "Corvane Task Scheduler Agent");
  EXPECT_FALSE(Window->aEditTask->isEnabled()) << "no task yet";

  // Add: the editor proposes a name and the installed product.
  const std::string project = Account.Folder.Path("missing orders.xml");
  // The answer is scripted before the click that opens the dialog, because Tool comes back only
  // after the dialog is closed. The same order holds for the other dialogs here.
  Dialogs.Then([&](QDialog& d) {
    auto& e = static_cast<TfmEditTask&>(d);
    EXPECT_EQ(e.teTaskName->text(), "New task");
    EXPECT_EQ(e.cbApplication->currentText(), "Tarvosk");
    // Selecting the text first lets the typed name replace the proposed one; otherwise the two
    // would be joined. The minute box below is treated likewise.
    e.teTaskName->selectAll();
    QTest::keyClicks(e.teTaskName, "Nightly orders");
    QTest::keyClicks(e.feProjectFile, Q(project));
    e.cbRepeatPeriod->setCurrentText("Hour");
    e.edStartOnMinute->selectAll();
    QTest::keyClicks(e.edStartOnMinute, "15");
    Click(d, "OK");
  });
  Tool(Window->aAddTask);
  EXPECT_EQ(Names(), std::vector<std::string>{"Nightly orders"});
  // The row shows the file name without its folder.
  EXPECT_EQ(Row("Nightly orders")->text(1), "missing orders.xml");
  EXPECT_EQ(Row("Nightly orders")->text(4), "(none)");
  // RepeatText builds this from interval 1, period Hour and minute 15; with minute 0 the part from
  // " on" would be absent.
  EXPECT_NE(Details().find("Repeat each: 1 Hour(s) on 15 minute"), std::string::npos) << Details();
  EXPECT_NE(Details().find("Application: Tarvosk"), std::string::npos) << Details();

  // Edit, by a double click: Fridays at 23:00.
  Dialogs.Then([](QDialog& d) {
    auto& e = static_cast<TfmEditTask&>(d);
    EXPECT_EQ(e.windowTitle(), "Edit Scheduled Task");
    // The name stays fixed while editing, as tasks are looked up by name.
    EXPECT_FALSE(e.teTaskName->isEnabled());
    e.cbRepeatPeriod->setCurrentText("Week");
    // Unchecks whichever days the editor has set. With no day left a weekly task could not run, so
    // OK has to be disabled until one is chosen.
    for (QCheckBox* day : e.cbWeekDays)
      if (day->isChecked()) guitest::ClickButton(day);
    EXPECT_FALSE(e.bOk->isEnabled());
    // The boxes count from Monday at 0, so index 4 is Friday, which the scheduler's copy confirms
    // below.
    guitest::ClickButton(e.cbWeekDays[4]);
    e.teExecutionTime->setTime(QTime(23, 0));
    Click(d, "OK");
  });
  // visualItemRect answers in coordinates of the viewport, so the mouse events go to the viewport
  // and not to the tree itself.
  const QRect cell = Window->tlTasks->visualItemRect(Row("Nightly orders"));
  QTest::mouseClick(Window->tlTasks->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(Window->tlTasks->viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_NE(SchedulerTask("Nightly orders"), nullptr);
  // The whole set is compared, so a day left over from before the edit would fail the test too.
  EXPECT_EQ(SchedulerTask("Nightly orders")->Schedule->WeekDays,
            TSchedulerTaskWeekDays({TSchedulerTaskWeekDay::wdFriday}));
  EXPECT_NE(Details().find("Repeat each: 1 Week(s) at 23:00:00"), std::string::npos) << Details();

  // Run: the row follows the scheduler's events; the history shows the failed run.
  Tool(Window->aRunTask);
  // The result comes later, by an event, so it is waited for. The row is looked up in each poll
  // because an event may have replaced it.
  ASSERT_TRUE(WaitFor([&] { return Row("Nightly orders")->text(4) == "Failure"; })) << service.Output();
  EXPECT_NE(Row("Nightly orders")->text(3), "N\\A");
  Window->pcTaskDetails->setCurrentWidget(Window->tsTaskActivity);
  const std::vector<std::string> runs = Runs();
  // One category line and one run. This is an ASSERT because the lines below index both entries.
  ASSERT_EQ(runs.size(), 2u) << testing::PrintToString(runs);
  EXPECT_EQ(runs[0], "Today");
  // rfind with position 0 can match only at the start of the text, so a result of 0 means "begins
  // with".
  EXPECT_EQ(runs[1].rfind("Today|Failure|", 0), 0u) << runs[1];
  EXPECT_NE(runs[1].find("missing orders.xml"), std::string::npos) << runs[1];

  // The run's log in a file of the user's own, opened by the desktop. (Rows are not held
  // across events: a status event may rebuild the list.)
  const auto firstRun = [&] { return Window->tlActivity->topLevelItem(0)->child(0); };
  // The id is a plain number and stays valid when the rows are rebuilt; it is used below to ask
  // the scheduler for the same log.
  const int runId = firstRun()->text(TfmSchedulerMain::colID).toInt();
  auto* logButton = qobject_cast<QToolButton*>(Window->tlActivity->itemWidget(firstRun(), TfmSchedulerMain::colLog));
  ASSERT_NE(logButton, nullptr);
  guitest::ClickButton(logButton);
  ASSERT_TRUE(WaitFor([&] { return Dialogs.Urls.size() == 1; }, 5000));
  const std::string file = QUrl(Q(Dialogs.Urls[0])).toLocalFile().toStdString();
  EXPECT_EQ(ExtractFileName(file).rfind("tasklog", 0), 0u) << file;
  EXPECT_EQ(ExtractFileExt(file), ".txt");
  // Octal 0600 lets the owner read and write and gives group and others nothing, so other ordinary
  // users cannot read a run's log.
  EXPECT_EQ(FileMode(file), 0600);
  EXPECT_EQ(ReadFile(file), Account.Client.Text("GetHistoryLog", {runId}));

  // Clear Task Log, after a question.
  Window->tlActivity->setCurrentItem(firstRun());
  Dialogs.Then([](QDialog& d) {
    EXPECT_NE(TScriptedDialogs::Describe(d).find("Clear log of 'Nightly orders' task?"), std::string::npos);
    Click(d, "Yes");
  });
  Window->aClearTaskLog->trigger();
  // Clearing removes the runs but leaves the empty "Today" category, hence one entry and not none.
  EXPECT_EQ(Runs(), std::vector<std::string>{"Today"});
  Window->UpdateActions();
  EXPECT_FALSE(Window->aViewActivityLog->isEnabled()) << "no run is focused";

  // Delete: No keeps the task, Yes deletes it; the focus moves to the first row.
  ASSERT_TRUE(Account.Client.Ok("AddTask", {Q(TaskXml("Archive", "/p/archive.xml"))}));
  // The task was added through the client and not through the window, so the list is reread now
  // instead of waiting for an event.
  Window->RefreshTasks();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Nightly orders", "Archive"}));
  Focus("Archive");
  Window->RefreshTasks();
  // The row is looked up again after the refresh, so the test holds whether the item was kept or
  // created anew.
  EXPECT_EQ(Window->tlTasks->currentItem(), Row("Archive")) << "a refresh keeps the focus";
  Focus("Nightly orders");
  Dialogs.ThenClick("No");
  Tool(Window->aDeleteTask);
  EXPECT_NE(Row("Nightly orders"), nullptr);
  Dialogs.Then([](QDialog& d) {
    EXPECT_NE(TScriptedDialogs::Describe(d).find("Delete task 'Nightly orders'?"), std::string::npos);
    Click(d, "Yes");
  });
  Tool(Window->aDeleteTask);
  EXPECT_EQ(Names(), std::vector<std::string>{"Archive"});
  EXPECT_EQ(Window->tlTasks->currentItem(), Row("Archive"));
  // The task has to be gone from the scheduler, not just from the list.
  EXPECT_EQ(SchedulerTask("Nightly orders"), nullptr);

  // The scheduler's messages, newest first.
  ASSERT_TRUE(WaitFor([&] { return Window->tlSchedulerLog->topLevelItemCount() > 0; }));
  bool added = false;
  for (int i = 0; i < Window->tlSchedulerLog->topLevelItemCount(); ++i) {
    // Column 0 is the kind of message and column 2 its text. Both have to fit for added to become
    // true.
    const QTreeWidgetItem* line = Window->tlSchedulerLog->topLevelItem(i);
    if (line->text(2) == "Task 'Nightly orders' is added.") added = line->text(0) == "Information";
  }
  EXPECT_TRUE(added);

  // The log file goes with the window.
  Window.reset();
  // The path is a copy and outlives the window. The reset in TearDown then finds an empty pointer
  // and does nothing.
  EXPECT_FALSE(FileExists(file));
}

// Stopping a task needs a run that lasts, so a real export is held up by a table lock. Without
// MariaDB or the SQLite driver the test is skipped before anything is opened.
TEST_F(MainWindow, ARunningTaskIsStoppedAndExitAsksAboutIt) {
  TV_REQUIRE_SERVICE("mariadb");
  if (capptest::SqliteDriver().empty()) GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
  const testenv::MariaDbSettings db = *testenv::MariaDb();
  Account.Folder.AddDsn("TarvoskSample",
                        Account.Folder.MakeSqlite("sample.db", ReadFile(testenv::SourceDir() + "/sample/sample.sql") +
                                                                   capptest::NumbersSourceSql()));
  // The process id keeps test processes running side by side on one server out of each other's
  // database.
  const std::string database = "tv_agent_" + std::to_string(::getpid());
  const std::string project = Account.Folder.Path("sample.xml");
  capptest::MakeSampleTarget(db, database, project);
  // Drops the database however the test ends, including an early return from an ASSERT. It is
  // declared before locker, so locker is destroyed first and its session's lock cannot block the
  // drop.
  struct TDrop {
    const testenv::MariaDbSettings& Db;
    std::string Name;
    ~TDrop() { capptest::MariaDbQuery(Db, "DROP DATABASE IF EXISTS " + Name + ";"); }
  } drop{db, database};
  // A session of the test holds the first target table: the run waits at its first insert.
  QProcess locker;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The password goes through the environment, which keeps it off the command line, where process
  // listings would show it.
  env.insert("MYSQL_PWD", Q(db.Password));
  locker.setProcessEnvironment(env);
  // Options files are ignored by --no-defaults, and --unbuffered sends each answer at once;
  // otherwise "locked" could stay in the client's buffer while its input is open.
  locker.start("mariadb", {"--no-defaults", "--unbuffered", "--protocol=tcp", "-h", Q(db.Host), "-P",
                           QString::number(db.Port), "-u", Q(db.User), Q(database)});
  ASSERT_TRUE(locker.waitForStarted(5000));
  // The SELECT runs only after LOCK TABLES has succeeded, so its output proves that the lock is
  // held before the task is started.
  locker.write("LOCK TABLES customers WRITE; SELECT 'locked';\n");
  ASSERT_TRUE(WaitFor([&] { return locker.readAllStandardOutput().contains("locked"); }, 10000));

  // No scheduler runs: the engine has one started and starts it, so Exit asks about runs.
  Open();
  ASSERT_TRUE(Engine->SchedulerStarted());
  ASSERT_TRUE(Account.Client.Ok("AddTask", {Q(TaskXml("sample", project))}));
  Window->RefreshTasks();
  Focus("sample");
  Tool(Window->aRunTask);
  // 1 is the number TaskStateImage gives a running task that is neither expired nor disabled.
  ASSERT_TRUE(WaitFor([&] { return Window->FindTaskNode("sample")->data(0, Qt::UserRole + 1).toInt() == 1; }));
  Window->UpdateActions();
  // A running task can only be stopped: editing, deleting and a second start stay off until the
  // run has ended.
  EXPECT_FALSE(Window->aEditTask->isEnabled());
  EXPECT_FALSE(Window->aDeleteTask->isEnabled());
  EXPECT_FALSE(Window->aRunTask->isEnabled());
  EXPECT_TRUE(Window->aAbortTask->isEnabled());

  // Exit while it runs: No keeps the agent and the run.
  Dialogs.Then([](QDialog& d) {
    EXPECT_NE(TScriptedDialogs::Describe(d).find("1 task(s) are executing this moment."), std::string::npos)
        << TScriptedDialogs::Describe(d);
    Click(d, "No");
  });
  Tool(Window->aExit);
  EXPECT_EQ(Quits, 0);
  EXPECT_TRUE(Window->isVisible());

  // The stop is requested while the run still waits for the table, and only then is the lock
  // released. The other way round, the run could finish before the stop reached it.
  Tool(Window->aAbortTask);
  locker.write("UNLOCK TABLES;\n");
  // The end of its input makes the client quit after it has carried out the UNLOCK.
  locker.closeWriteChannel();
  ASSERT_TRUE(WaitFor([&] { return Window->FindTaskNode("sample")->text(4) == "Aborted"; }, 60000));
  locker.waitForFinished(5000);
  Window->UpdateActions();
  EXPECT_TRUE(Window->aRunTask->isEnabled());
  EXPECT_FALSE(Window->aAbortTask->isEnabled());
}

TEST_F(MainWindow, TheSchedulerGoesAwayAndIsConnectedAgain) {
  TSchedulerProcess service;
  service.Start(Account);
  // The task is added before the window opens and is expected again after the second scheduler
  // process starts, so it has to survive the restart.
  ASSERT_TRUE(Account.Client.Ok("AddTask", {Q(TaskXml("Archive", "/p/archive.xml"))}));
  Open();
  EXPECT_EQ(Names(), std::vector<std::string>{"Archive"});
  EXPECT_EQ(service.Stop(), 0);

  // Run is the first action after the stop, and its failed call brings the message. Afterwards the
  // engine is closed, the list is empty and only connecting again is offered.
  Dialogs.Then([](QDialog& d) {
    EXPECT_EQ(TScriptedDialogs::Describe(d), "Error: Corvane Schediler Service is unavailable.");
    Click(d, "OK");
  });
  Tool(Window->aRunTask);
  EXPECT_TRUE(Window->paServiceUnavailable->isVisible());
  EXPECT_EQ(Window->paServiceUnavailable->text(), "Corvane Schediler Service is unavailable!");
  EXPECT_TRUE(Names().empty());
  EXPECT_FALSE(Engine->IsOpened());
  EXPECT_EQ(Window->windowTitle(), "Corvane Task Scheduler Agent (Stopped)");
  Window->UpdateActions();
  EXPECT_FALSE(Window->aAddTask->isEnabled());
  EXPECT_TRUE(Window->aConnectToService->isVisible());
  TSchedulerProcess again;
  again.Start(Account);
  Tool(Window->aConnectToService);
  // Switched off for the Exit at the end of this test, which scripts no answer to a question.
  Engine->Options().ConfirmExit = false;
  EXPECT_FALSE(Window->paServiceUnavailable->isVisible());
  EXPECT_EQ(Names(), std::vector<std::string>{"Archive"});
  EXPECT_FALSE(Window->aConnectToService->isVisible());

  // Pause and resume through the File menu's check item.
  Window->aPause->trigger();
  // The scheduler itself is asked, 1 for paused and 0 for not, so a check mark that changed only
  // in the window would not pass.
  EXPECT_EQ(Account.Client.Paused(), 1);
  EXPECT_TRUE(Window->aPause->isChecked());
  EXPECT_EQ(Window->windowTitle(), "Corvane Task Scheduler Agent (paused)");
  Window->aPause->trigger();
  EXPECT_EQ(Account.Client.Paused(), 0);
  EXPECT_EQ(Window->windowTitle(), "Corvane Task Scheduler Agent");

  Tool(Window->aExit);
  EXPECT_EQ(Quits, 1) << "no question: confirmation is off";
  // Exit leaves a scheduler running that the agent did not start.
  EXPECT_TRUE(Account.Client.Started()) << "the scheduler ran before the agent";
}

TEST_F(MainWindow, TrayClosingAndExit) {
  TSchedulerProcess service;
  service.Start(Account);
  Open();
  // Set by hand, so that both ways of closing can be tried without a real notification area.
  Window->SetTrayAvailable(true);
  // The close box hides the window; the balloon comes once per run.
  Window->close();
  EXPECT_FALSE(Window->isVisible());
  EXPECT_EQ(Quits, 0);
  ASSERT_EQ(Window->Balloons.size(), 1);
  EXPECT_EQ(Window->Balloons[0].toStdString(),
            "To restore Task Scheduler click double on the Scheduler application icon in the system tray.");
  Window->UpdateShowCaption();
  // The caption names what the action will do next: "Show" while the window is hidden, "Hide"
  // while it is visible.
  EXPECT_EQ(Window->aShow->text(), "Show");
  Window->aShow->trigger();
  EXPECT_TRUE(Window->isVisible());
  Window->UpdateShowCaption();
  EXPECT_EQ(Window->aShow->text(), "Hide");
  QTest::keyClick(Window.get(), Qt::Key_Escape);
  EXPECT_FALSE(Window->isVisible());
  // Escape hides the window as the close box does, but the count stays at 1 because the hint was
  // given already.
  EXPECT_EQ(Window->Balloons.size(), 1);
  Window->ShowWindow();

  // Exit asks; with the agent not run at logon the box offers it.
  Dialogs.Then([](QDialog& d) {
    EXPECT_NE(TScriptedDialogs::Describe(d).find("Are you sure you wish to quit Corvane Task Scheduler Agent?"),
              std::string::npos);
    EXPECT_NE(guitest::FindButton(d, "Run Task Scheduler automatically when user logon"), nullptr);
    Click(d, "No");
  });
  Tool(Window->aExit);
  EXPECT_EQ(Quits, 0);
  Dialogs.Then([](QDialog& d) {
    // The box is ticked before Yes. After the exit the logon entry itself is checked, not just an
    // option in memory.
    guitest::ClickButton(guitest::FindButton(d, "Run Task Scheduler automatically when user logon"));
    Click(d, "Yes");
  });
  Tool(Window->aExit);
  EXPECT_EQ(Quits, 1);
  EXPECT_TRUE(IsRunAtStartup(RunAtStartupName(), RunAtStartupProgram()));
  // Run at logon on: the box offers to stop asking.
  Window->show();
  Dialogs.Then([](QDialog& d) {
    guitest::ClickButton(guitest::FindButton(d, "Quit without confirmation"));
    Click(d, "Yes");
  });
  Tool(Window->aExit);
  EXPECT_EQ(Quits, 2);
  EXPECT_FALSE(Engine->Options().ConfirmExit);

  // Without a notification area the close box asks to quit.
  Window->show();
  Window->SetTrayAvailable(false);
  Window->close();
  // The count rises without a scripted answer, because the exit before this one turned ConfirmExit
  // off.
  EXPECT_EQ(Quits, 3);
}

TEST_F(MainWindow, PreferencesRunAtLogonAndTheLogLimit) {
  TSchedulerProcess service;
  service.Start(Account);
  Open();
  Dialogs.Then([](QDialog& d) {
    auto& o = static_cast<TfmAgentOptions&>(d);
    EXPECT_EQ(o.windowTitle(), "Preferences");
    EXPECT_EQ(o.pcOptions->currentWidget(), o.tsAgent);
    EXPECT_TRUE(o.cbConfirmExit->isChecked());
    EXPECT_FALSE(o.cbRunOnStartup->isChecked());
    EXPECT_FALSE(o.deDataDir->isEnabled());
    // Each click flips a box: run at logon goes from off to on, and minimizing to the tray ends up
    // off, as checked after OK.
    guitest::ClickButton(o.cbRunOnStartup);
    guitest::ClickButton(o.cbMinimizeToTray);
    // Typed as a person does; the box takes the text when it loses the focus.
    o.seMaxLinesInLog->selectAll();
    // 5 is below the minimum, so interpretText, standing in for the loss of focus, puts back the
    // last valid value, 100. The 10 typed next is the lowest value accepted.
    QTest::keyClicks(o.seMaxLinesInLog, "5");
    o.seMaxLinesInLog->interpretText();
    EXPECT_EQ(o.seMaxLinesInLog->value(), 100) << "nothing below 10";
    o.seMaxLinesInLog->selectAll();
    QTest::keyClicks(o.seMaxLinesInLog, "10");
    o.seMaxLinesInLog->interpretText();
    EXPECT_EQ(o.seMaxLinesInLog->value(), 10);
    EXPECT_EQ(o.seMaxLinesInLog->maximum(), 1000);
    Click(d, "OK");
  });
  Tool(Window->aPreferences);
  EXPECT_TRUE(IsRunAtStartup(RunAtStartupName(), RunAtStartupProgram()));
  EXPECT_FALSE(Engine->Options().MinimizeToTrayOnStartup);
  EXPECT_EQ(Engine->Options().MaxLogItems, 10);
  // The Options menu shows the entry.
  Window->miOptions->popup(QPoint(0, 0));
  // popup returns at once, unlike exec, so the check mark can be read while the menu is open.
  EXPECT_TRUE(Window->aRunAtStartup->isChecked());
  Window->miOptions->hide();

  // The ten newest messages stay.
  Window->tlSchedulerLog->clear();
  // The list was emptied first to make the count exact. With a limit of 10, messages 30 down to 21
  // remain: row 0 is the newest and row 9 is 30 - 9 = 21.
  for (int i = 1; i <= 30; ++i) Window->AddSchedulerLogLine("message " + std::to_string(i), TMsgType::mtWarning, {});
  ASSERT_EQ(Window->tlSchedulerLog->topLevelItemCount(), 10);
  EXPECT_EQ(Window->tlSchedulerLog->topLevelItem(0)->text(2), "message 30");
  EXPECT_EQ(Window->tlSchedulerLog->topLevelItem(9)->text(2), "message 21");
  EXPECT_EQ(Window->tlSchedulerLog->topLevelItem(0)->text(0), "Warning");
  // A limit of 0 means no limit, so the 10 lines kept and 5 new ones make 15.
  Engine->Options().MaxLogItems = 0;
  for (int i = 0; i < 5; ++i) Window->AddSchedulerLogLine("more", TMsgType::mtError, {});
  EXPECT_EQ(Window->tlSchedulerLog->topLevelItemCount(), 15) << "0 trims nothing";
  Window->aClearSchedulerLog->trigger();
  EXPECT_EQ(Window->tlSchedulerLog->topLevelItemCount(), 0);

  // Unchanged, the box touches nothing; switched off, the entry goes; Cancel keeps all.
  Dialogs.ThenClick("OK");
  Tool(Window->aPreferences);
  EXPECT_TRUE(IsRunAtStartup(RunAtStartupName(), RunAtStartupProgram()));
  Dialogs.Then([](QDialog& d) {
    guitest::ClickButton(static_cast<TfmAgentOptions&>(d).cbRunOnStartup);
    // The box was unticked before Cancel, so an entry still present shows that changes are applied
    // by OK alone.
    Click(d, "Cancel");
  });
  Tool(Window->aPreferences);
  EXPECT_TRUE(IsRunAtStartup(RunAtStartupName(), RunAtStartupProgram()));
  Dialogs.Then([](QDialog& d) {
    guitest::ClickButton(static_cast<TfmAgentOptions&>(d).cbRunOnStartup);
    Click(d, "OK");
  });
  Tool(Window->aPreferences);
  // Looks for the autostart file itself, since switching off has to remove it.
  EXPECT_FALSE(FileExists(AutostartFileName(RunAtStartupName())));
}
