/*
 * Stages the agent in a temporary home with its own bus and scheduler, then drives the real window
 * and dialogs and saves a picture at each stop. The environment is redirected first, because the
 * registry, the child processes and the engine all depend on it. Dialogs go to a
 * TScreenshotDialogs: each Next names the picture and the answer for the dialog that the following
 * call opens, so the two must stay together. If the scheduler does not come up, the tour goes on
 * and skips the steps that need tasks. Cleanup rests on the order in which the locals are
 * declared.
 */
#include "AgentScreenshots.h"

#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>
#include <cstdio>
#include <stdexcept>

#include "AgentEngine.h"
#include "AgentOptionsF.h"
#include "BusPeer.h"
#include "DialogService.h"
#include "Folders.h"
#include "InterprocTask.h"
#include "MsgDialogs.h"
#include "MyAppConsts.h"
#include "Process.h"
#include "ProfileClasses.h"
#include "Registry.h"
#include "SchedulerAppConsts.h"
#include "SchedulerDBusNames.h"
#include "SchedulerMainF.h"
#include "Screenshots.h"
#include "TextFunx.h"
#include "TextUtils.h"

namespace {

// The tour's project file: an Access source copied into a MySQL server, three tables.
void WriteExampleProject(const std::string& fileName) {
  TProjectInfo project;
  project.SourceDatabase().SetConnectionKind(TSourceConnectionKind::sckMSAccess);
  project.SourceDatabase().DBName = "/home/anna/data/nwind.mdb";
  TDestConnectionInfo& dest = project.DestinationDatabase();
  dest.Host = "db.example.lan";
  dest.Port = "3306";
  dest.Login = "migrate";
  dest.DBName = "northwind";
  for (const char* table : {"Customers", "Orders", "Order Details"}) {
    TImportTable* t = project.ImportTableList().Add();
    t->Imported = true;
    t->SourceTable = table;
    // "Order Details" becomes "order_details": the space is replaced first, then the name is put
    // in lower case.
    t->DestTable = LowerCase(StringReplace(table, " ", "_"));
  }
  project.SaveToFile(fileName);
}

// Puts the previous dialog service and environment back when the tour ends.
class TTourScope {
 public:
  explicit TTourScope(TDialogService* service) : FPrevious(SetDialogService(service)) {}
  ~TTourScope() {
    SetDialogService(FPrevious);
    // Values go back in the order they were saved, so a name may be set only once per scope. A
    // second entry would hold the tour's own value and be restored last.
    for (const auto& [name, value] : FSaved) {
      // A null value means the variable did not exist, which differs from an empty one: it is
      // removed again and not set to "".
      if (value.isNull())
        qunsetenv(name.constData());
      else
        qputenv(name.constData(), value);
    }
  }
  void SetEnv(const char* name, const QString& value) {
    FSaved.emplace_back(QByteArray(name), qgetenv(name));
    qputenv(name, value.toLocal8Bit());
  }

 private:
  TDialogService* FPrevious;
  std::vector<std::pair<QByteArray, QByteArray>> FSaved;
};

// A program the tour started; ended when the tour ends.
class TTourProcess {
 public:
  bool Start(const QString& program, const QStringList& args) {
    // The child's errors appear on the tour's own standard error, where they explain a scheduler
    // that did not start. Its normal output is dropped.
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.setStandardOutputFile(QProcess::nullDevice());
    FProcess.start(program, args);
    return FProcess.waitForStarted(10000);
  }
  ~TTourProcess() {
    if (FProcess.state() == QProcess::NotRunning) return;
    // Asks with SIGTERM first so that the program can close its files, and kills it only after 10
    // s. The last wait collects the ended process before FProcess is destroyed.
    FProcess.terminate();
    if (!FProcess.waitForFinished(10000)) FProcess.kill();
    FProcess.waitForFinished(5000);
  }

 private:
  QProcess FProcess;
};

// Keeps the event loop turning while time passes, so that windows paint and bus signals arrive. A
// plain sleep would leave both waiting.
void Wait(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
}

TInterprocTask ExampleTask(const std::string& name, int toolId, const std::string& project) {
  TInterprocTask t;
  t.Schedule.Name = name;
  t.Action.ToolID = toolId;
  t.Action.ProjectFile = project;
  return t;
}

void AddExampleTasks(TAgentEngine& engine, const std::string& projects) {
  // A TDateTime counts days, with the time of day as the fraction, so cutting to int gives
  // midnight today. Below, today + 1 + EncodeTime(9, 0, 0, 0) is tomorrow at 9:00, that is 1.375
  // days after that midnight.
  const TDateTime today = double(int(Now()));
  TInterprocTask nightly = ExampleTask("Nightly orders", 1, projects + "/Northwind to MySQL.xml");
  nightly.Schedule.ExecuteTime = EncodeTime(2, 30, 0, 0);
  nightly.Action.LogFile = projects + "/logs/nightly.log";
  TInterprocTask hourly = ExampleTask("Hourly stock levels", 1, projects + "/Stock levels.xml");
  hourly.Schedule.RepeatPeriod = TSchedulerTaskRepeatPeriod::rpHour;
  hourly.Schedule.StartAtMinute = 15;
  TInterprocTask weekly = ExampleTask("Weekly archive", 1, projects + "/Archive 2023.xml");
  weekly.Schedule.RepeatPeriod = TSchedulerTaskRepeatPeriod::rpWeek;
  weekly.Schedule.WeekDays = {TSchedulerTaskWeekDay::wdMonday, TSchedulerTaskWeekDay::wdWednesday,
                              TSchedulerTaskWeekDay::wdFriday};
  weekly.Schedule.ExecuteTime = EncodeTime(23, 0, 0, 0);
  weekly.Schedule.FinishByDate = true;
  weekly.Schedule.FinishDate = today + 90;
  TInterprocTask monthly = ExampleTask("Month-end export", 4, projects + "/Month end.xml");
  monthly.Schedule.RepeatPeriod = TSchedulerTaskRepeatPeriod::rpMonth;
  monthly.Schedule.ExecuteTime = EncodeTime(6, 0, 0, 0);
  TInterprocTask once = ExampleTask("Trial migration", 1, projects + "/Northwind to MySQL.xml");
  once.Schedule.TaskType = TSchedulerTaskType::ttRunOnce;
  once.Schedule.RunOnceDate = today + 1 + EncodeTime(9, 0, 0, 0);
  once.Schedule.Disabled = true;
  for (TInterprocTask* t : {&nightly, &hourly, &weekly, &monthly, &once}) engine.AddTask(*t);
}

// Waits until the task has finished a run (at most the time given).
void WaitForRun(TAgentEngine& engine, const std::string& name, int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    Wait(100);
    const std::unique_ptr<TTaskActivity> a = engine.GetTaskActivity(name);
    // Started is also false before the run begins, so a result is required as well. Any result
    // ends the wait, good or bad; when time runs out the function returns silently and the
    // pictures show whatever is there.
    if (a && !a->Started && a->LastRunResult != TTaskResult::trNone) return;
  }
}

// Compares the first column. An unknown name leaves the selection as it was, and of several equal
// names the last one ends up selected.
void SelectTask(TfmSchedulerMain& window, const QString& name) {
  for (int i = 0; i < window.tlTasks->topLevelItemCount(); ++i)
    if (window.tlTasks->topLevelItem(i)->text(0) == name)
      window.tlTasks->setCurrentItem(window.tlTasks->topLevelItem(i));
}

}  // namespace

// Locals are destroyed in reverse order: window and engine, then CvService, then the bus daemon,
// then the temporary folder, and only then are the environment and the dialog service restored.
// Moving a declaration can pull the bus or the folder away from something still using it.
QStringList WriteAgentScreenshots(const QString& dir) {
  TScreenshotSession session(dir);
  TScreenshotDialogs dialogs(session);
  TTourScope scope(&dialogs);
  QTemporaryDir scratch;
  if (!scratch.isValid()) throw std::runtime_error("cannot create a temporary folder for the tour's scheduler");
  const QString home = scratch.path() + "/home";
  // Must come before the registry key and the project are written, or they would land in the
  // user's own account.
  scope.SetEnv("HOME", home);
  scope.SetEnv("XDG_CONFIG_HOME", home + "/.config");
  const std::string projects = (home + "/projects").toStdString();
  ForceDirectories(projects + "/logs", 0700);
  WriteExampleProject(projects + "/Northwind to MySQL.xml");
  {
    // Tarvosk has been used on this account: the editor offers it as installed.
    TRegistry reg(HKEY_CURRENT_USER);
    reg.CreateKey(TMyAppConsts::Instance().GetRegistryKey());
  }

  // A scheduler of the tour's own on a bus of its own.
  const QString address = "unix:path=" + scratch.path() + "/bus";
  scope.SetEnv("DBUS_SESSION_BUS_ADDRESS", address);
  TTourProcess bus, service;
  // Only a placeholder: no connection has this name, so isConnected is false until the loop below
  // succeeds.
  QDBusConnection connection("none");
  const std::string program = FindCompanionProgram("CvService");
  bool running = false;
  // With --nofork the daemon stays the process that was started, so TTourProcess can end it later.
  if (!FindProgram("dbus-daemon").empty() &&
      bus.Start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--address=" + address})) {
    // The daemon needs a moment to create its socket, so up to 100 attempts are made 50 ms apart,
    // about 5 s. The CvService wait below allows 200 such pauses, about 10 s.
    for (int i = 0; i < 100 && !connection.isConnected(); ++i) {
      QThread::msleep(50);
      // connectToBus returns the existing connection for a name it already knows, even a failed
      // one, so the name is dropped before each attempt.
      QDBusConnection::disconnectFromBus("agent-tour");
      connection = QDBusConnection::connectToBus(address, "agent-tour");
    }
    if (connection.isConnected() && !program.empty() && service.Start(QString::fromStdString(program), {"-c"})) {
      for (int i = 0; i < 200 && !running; ++i) {
        running = BusNameOwned(connection, cvservice::kServiceName);
        if (!running) QThread::msleep(50);
      }
    }
  }
  if (!running)
    std::fprintf(stderr, "CvAgent: no scheduler for the tour (%s): the pictures show the agent without one\n",
                 program.empty() ? "CvService was not found" : "dbus-daemon or CvService did not start");

  TAgentEngine engine(connection);
  TfmSchedulerMain window;
  window.OnQuit = [] {};
  if (running) engine.Open();
  window.SetEngine(&engine);
  if (running) {
    // The scheduler's messages about these steps reach the window's Scheduler Log.
    AddExampleTasks(engine, projects);
    engine.RunTask("Weekly archive");
    WaitForRun(engine, "Weekly archive", 20000);
    window.RefreshTasks();
  }
  window.resize(900, 620);
  window.show();
  Wait(300);
  SelectTask(window, "Weekly archive");
  window.pcTaskDetails->setCurrentWidget(window.tsTaskDetails);
  session.Save(window, "agent-main-window");
  window.pcTaskDetails->setCurrentWidget(window.tsTaskActivity);
  session.Save(window, "agent-main-window-task-activity");
  window.pcTaskDetails->setCurrentWidget(window.tsSchedulerLog);
  session.Save(window, "agent-main-window-scheduler-log");
  window.pcTaskDetails->setCurrentWidget(window.tsTaskDetails);
  window.UpdateShowCaption();
  // popup returns at once, unlike exec, which leaves the menu open for the picture until hide.
  window.pmTray->popup(window.mapToGlobal(QPoint(40, 40)));
  session.Save(*window.pmTray, "agent-tray-menu");
  window.pmTray->hide();

  if (running) {
    dialogs.Next("agent-edit-task-new", 2);
    window.NewTaskDialog(1, projects + "/Northwind to MySQL.xml");
    SelectTask(window, "Weekly archive");
    dialogs.Next("agent-edit-task-weekly", 2);
    window.EditTask();
    SelectTask(window, "Trial migration");
    dialogs.Next("agent-edit-task-run-once", 2);
    window.EditTask();
    dialogs.Next("agent-confirm-delete-task", 0);
    window.DeleteFocusedTask();
  }
  TSchedulerXmlOptions& options = engine.Options();  // the dialogs are cancelled: nothing changes
  dialogs.Next("agent-options-agent", 2);
  ShowOptionsDialog(options, &window);
  // The extra function adjusts the dialog before its picture is taken, here by turning to the
  // second page (index 1).
  dialogs.Next("agent-options-task-scheduler", 2, [](QDialog& d) {
    if (auto* pages = d.findChild<QTabWidget*>("pcOptions")) pages->setCurrentIndex(1);
  });
  ShowOptionsDialog(options, &window);
  // 300 is the value the call below assigns to its third button, so the question is answered with
  // Close.
  dialogs.Next("agent-start-service-question", 300);
  ShowMessageDlgButtons(QString::fromStdString(NamedTextFmt(
                            "sStartSchedulerService",
                            "%s isn't started.\r\nDo you wish to start the service or run scheduler as application?",
                            TSchedulerAppConsts::Instance().GetProductTitle())),
                        TDialogKind::dkConfirmation, {"Start service", "Run as application", "Close"}, {100, 200, 300},
                        -1, -1);
  dialogs.Next("agent-about");
  window.aAbout->trigger();

  if (running) {
    // Closing the engine under the open window produces the unavailable state, and the three calls
    // after it bring list, caption and actions into line. Without a scheduler the engine was never
    // opened and the window already looks like this.
    engine.Close();
    window.RefreshTasks();
    window.UpdateCaption();
    window.UpdateActions();
  }
  session.Save(window, "agent-main-window-unavailable");
  window.hide();
  if (engine.IsOpened()) engine.Close();
  QDBusConnection::disconnectFromBus("agent-tour");
  return session.Written();
}
