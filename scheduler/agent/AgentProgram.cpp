/*
 * Runs the agent process from its command line to its exit code. RunAgentProgram sets up the
 * application, then either writes screenshots or hands over to the standalone or the automation
 * runner. Each runner creates its agent object, calls Begin, enters the Qt event loop and calls
 * End. Begin builds the parts so that each exists before another refers to it, and End releases
 * the server before the object it serves. Stop signals and a lost bus connection arrive as
 * callbacks in the event loop, so shutting down follows the normal path.
 */
#include "AgentProgram.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>

#include "AgentAppConsts.h"
#include "AgentDBusNames.h"
#include "AgentEngine.h"
#include "AgentIcons.h"
#include "AgentScreenshots.h"
#include "BusClientWatch.h"
#include "EditTaskF.h"
#include "EventLog.h"
#include "MsgDialogs.h"
#include "SchedulerAppConsts.h"
#include "SchedulerMainF.h"
#include "SchedulerOptions.h"
#include "Screenshots.h"
#include "ServiceManager.h"
#include "StopSignals.h"
#include "TaskTexts.h"
#include "TextFunx.h"
#include "WizardApplication.h"

namespace {

// How long an agent started for its clients waits for the first call.
constexpr int kFirstCallTimeoutMs = 60 * 1000;

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

void LogText(const std::string& text) {
  EventLog().LogInfo(text, TMsgSignificance::msLow);
}
void LogErrorLine(const std::string& text) {
  EventLog().LogError(text, TMsgSignificance::msHigh);
}

// A start that failed: in the agent's log and on standard error (the journal or the
// terminal), also when no one sees a message box.
void ReportStartError(const std::string& text) {
  LogErrorLine(text);
  std::fprintf(stderr, "CvAgent: %s\n", text.c_str());
}

// Closes the service manager however the step ends.
struct TCloseManager {
  TServiceManager& Manager;
  // Runs on early returns and exceptions too. The guard is declared after the manager, so it is
  // destroyed while the manager still exists.
  ~TCloseManager() { Manager.Close(); }
};

}  // namespace

// ---- TAgentProgram ----

TAgentProgram::TAgentProgram(const QDBusConnection& bus) : FBus(bus) {}

TAgentProgram::~TAgentProgram() {
  // Covers a start that failed or was given up; after an explicit CloseEngine it does nothing.
  CloseEngine();
}

bool TAgentProgram::Start() {
  // Made before the decision because the chosen mode is stored in it, and opened only after the
  // mode is known.
  FEngine = std::make_unique<TAgentEngine>(FBus);
  TServiceManager manager(FBus);
  manager.Open();
  {
    // Declared after Open, so a manager that failed to open is not closed. The block ends before
    // the engine opens, so the manager is closed by then.
    TCloseManager closer{manager};
    const std::string name = TSchedulerAppConsts::Instance().GetServiceName();
    if (manager.ServiceExists(name)) {
      if (manager.GetServiceState(name) == TServiceState::ssRunning) {
        FEngine->ServiceMode = true;
      } else {
        // The values match the buttons in order. 100 starts the service, 200 goes on with
        // ServiceMode left as it was, and anything else gives up the start with the engine not
        // opened.
        const int answer = ShowMessageDlgButtons(
            Q(NamedTextFmt("sStartSchedulerService",
                           "%s isn't started.\r\nDo you wish to start the service or run scheduler as application?",
                           TSchedulerAppConsts::Instance().GetProductTitle())),
            TDialogKind::dkConfirmation, {"Start service", "Run as application", "Close"}, {100, 200, 300}, -1, -1);
        if (answer == 100) {
          LogText("Service start pending");
          LogText(manager.StartService(name, 30) ? "Service started." : "Service start fail.");
          FEngine->ServiceMode = true;
        } else if (answer != 200) {
          return false;
        }
      }
    }
  }
  FEngine->Open();
  return true;
}

void TAgentProgram::CloseEngine() {
  if (!FEngine) return;
  // Moved out first, so Engine() is already null while Close runs and a nested call returns at
  // once. The local pointer frees the engine even when Close throws.
  std::unique_ptr<TAgentEngine> engine = std::move(FEngine);
  try {
    engine->Close();
  } catch (const std::exception& e) {
    // Logged and not passed on, because this also runs from the destructor, where an escaping
    // exception would end the program.
    LogErrorLine(std::string("Agent: Unable to close the engine: ") + e.what());
  }
}

// ---- the new-task dialog ----

void ShowNewTaskDialog(int32_t ProgramID, const std::string& ProjectFile, TAgentEngine& engine) {
  const TInterprocTaskList& tasks = engine.GetTasks();
  // The editor works on this local task, so a cancelled dialog leaves the engine's list as it was.
  TInterprocTask task;
  task.Schedule.Name = UniqueTaskName(tasks);
  task.Action.ToolID = ProgramID;
  task.Action.ProjectFile = ProjectFile;
  if (ShowEditTaskDialog(task, true)) engine.AddTask(task);
}

void TNewTaskEngine::NewTaskDialog(int32_t ProgramID, const std::string& ProjectFile) {
  bool serviceMode = false;
  {
    TServiceManager manager(FBus);
    manager.Open();
    TCloseManager closer{manager};
    const std::string name = TSchedulerAppConsts::Instance().GetServiceName();
    // The state is asked for only when the service exists. Unlike TAgentProgram::Start, a service
    // that is not running brings up no question here; the engine simply opens without service
    // mode.
    serviceMode = manager.ServiceExists(name) && manager.GetServiceState(name) == TServiceState::ssRunning;
  }
  TAgentEngine engine(FBus);
  engine.ServiceMode = serviceMode;
  engine.Open();
  // Closes the engine on each way out after Open, also when the editor throws. The guard is
  // destroyed before the engine it refers to, and it catches errors because a destructor must not
  // let them out.
  struct TClose {
    TAgentEngine& Engine;
    ~TClose() {
      try {
        Engine.Close();
      } catch (const std::exception& e) {
        LogErrorLine(std::string("Agent: Unable to close the engine: ") + e.what());
      }
    }
  } close{engine};
  ShowNewTaskDialog(ProgramID, ProjectFile, engine);
}

// ---- TStandaloneAgent ----

TStandaloneAgent::TStandaloneAgent(const QDBusConnection& bus) : FBus(bus) {}

TStandaloneAgent::~TStandaloneAgent() {
  // End may already have run; it tests or resets each pointer, so a second run does nothing.
  End();
}

bool TStandaloneAgent::Begin() {
  LogText("Agent: starting as standalone...");
  try {
    FProgram = std::make_unique<TAgentProgram>(FBus);
    if (!FProgram->Start()) {
      FProgram.reset();
      return false;
    }
    // The window comes before the server because the server is given a reference to it as the
    // object to serve.
    FWindow = std::make_unique<TfmSchedulerMain>();
    LogText("Agent: registering Agent COM Server...");
    FServer = std::make_unique<TAgentAutomationServer>(FBus, *FWindow, ::getuid());
    // Set before Register, so refusals are logged from the first call on.
    FServer->OnRefused = [](const std::string& text) {
      EventLog().LogMsg(text, TMsgType::mtWarning, TMsgSignificance::msMedium);
    };
    FServer->Register();
    LogText("Agent: registering Agent COM Server...OK");
  } catch (const std::exception& e) {
    ReportStartError(e.what());
    ShowErrorMessage(Q(e.what()));
    // The server goes first because it refers to the window, and the program with its engine goes
    // last.
    FServer.reset();
    FWindow.reset();
    FProgram.reset();
    return false;
  }
  // The window gets a plain pointer; FProgram keeps the ownership, which is why End destroys the
  // window before it closes the engine.
  FWindow->SetEngine(FProgram->Engine());
  // The option counts only when a tray is there. Without one the window is shown, as the user
  // would have no icon to open it from.
  const bool toTray = FProgram->Engine()->Options().MinimizeToTrayOnStartup && FWindow->TrayAvailable();
  if (!toTray) FWindow->show();
  LogText("Agent: starting as standalone...OK");
  return true;
}

void TStandaloneAgent::End() {
  if (FServer) {
    LogText("Agent: unregistering Agent COM Server...");
    // Revoked first, while the window that answers the calls still exists.
    FServer->Revoke();
    FServer.reset();
    LogText("Agent: unregistering Agent COM Server...OK");
  }
  FWindow.reset();
  if (FProgram) {
    FProgram->CloseEngine();
    FProgram.reset();
  }
}

// ---- TAutomationAgent ----

TAutomationAgent::TAutomationAgent(const QDBusConnection& bus) : FBus(bus) {}

TAutomationAgent::~TAutomationAgent() {
  End();
}

bool TAutomationAgent::Begin() {
  try {
    LogText("Agent: starting as automation...");
    FObject = std::make_unique<TNewTaskEngine>(FBus);
    // Made before the server, whose OnCaller hands each caller to this watch.
    FClients = std::make_unique<TBusClientWatch>(FBus, [this] {
      LogText("Agent: the last client has left.");
      if (OnDone) OnDone();
    });
    LogText("Agent: registering COM Server...");
    FServer = std::make_unique<TAgentAutomationServer>(FBus, *FObject, ::getuid());
    FServer->OnCaller = [this](const QString& caller) { FClients->Called(caller); };
    FServer->OnRefused = [](const std::string& text) {
      EventLog().LogMsg(text, TMsgType::mtWarning, TMsgSignificance::msMedium);
    };
    FServer->Register();
    LogText("Agent: registering COM Server...OK");
    LogText("Agent: starting as automation...OK");
  } catch (const std::exception& e) {
    ReportStartError(e.what());
    // Begin can fail at any step, and End copes with parts that were not made yet.
    End();
    return false;
  }
  // The watch reports clients that leave, so an agent nobody calls needs this timer to end. The
  // server is the timer's context object: destroying it in End cancels the timer, and the captured
  // pointer is not used afterwards.
  QTimer::singleShot(kFirstCallTimeoutMs, FServer.get(), [this] {
    if (FClients && FClients->Empty() && OnDone) OnDone();
  });
  return true;
}

void TAutomationAgent::End() {
  if (FServer) {
    LogText("Agent: unregistering COM Server...");
    // The server goes before the watch and the object because its callback and its calls use them.
    FServer->Revoke();
    FServer.reset();
    LogText("Agent: unregistering COM Server...OK");
  }
  FClients.reset();
  FObject.reset();
}

// ---- the program ----

namespace {

// SIGTERM, SIGINT and SIGHUP (the end of the user's session) reach the handler in the event
// loop; without them the agent still runs.
std::unique_ptr<QSocketNotifier> StopSignalsOrNone(std::function<void()> handler) {
  try {
    return OnStopSignals(std::move(handler));
  } catch (const std::exception& e) {
    LogErrorLine(std::string("Agent: The stop signals are not handled: ") + e.what());
    return nullptr;
  }
}

// The bus is gone (the user's session has ended): the handler runs as at the session's end.
std::unique_ptr<QTimer> WhenBusIsLost(const QDBusConnection& bus, std::function<void()> handler) {
  auto timer = std::make_unique<QTimer>();
  // Checked once a second, so a loss is noticed about a second later at most while the event loop
  // runs. The lambda holds its own handle on the connection, and the plain timer pointer stays
  // valid because the connection ends with the timer.
  QObject::connect(timer.get(), &QTimer::timeout, [bus, handler = std::move(handler), t = timer.get()] {
    if (bus.isConnected()) return;
    // Stopped before the handler runs; a handler that opens an event loop of its own would
    // otherwise be called again each second.
    t->stop();
    LogErrorLine("Agent: The connection to the D-Bus bus is lost.");
    handler();
  });
  timer->start(1000);
  return timer;
}

QDBusConnection AgentBus(bool automation) {
  // The D-Bus daemon sets this variable in the processes it activates, and the activation bus is
  // the one that started the agent. An automation agent started directly by a client lacks it and
  // uses the session bus.
  if (automation && qEnvironmentVariableIsSet("DBUS_STARTER_ADDRESS"))
    return QDBusConnection::connectToBus(QDBusConnection::ActivationBus, QStringLiteral("activation"));
  return QDBusConnection::sessionBus();
}

int RunStandalone() {
  TStandaloneAgent agent(AgentBus(false));
  // From the start on: a session that ends while the agent starts ends the start too, also
  // while a question or an error of the start waits in its message box (exit, unlike quit,
  // ends those loops before the application's own has begun).
  bool stopped = false;
  // With a window the session's end goes through that window. Before there is one, only the flag
  // and the exit from a waiting message box are possible, and the flag is tested after Begin.
  const auto endSession = [&agent, &stopped] {
    if (agent.MainWindow()) {
      agent.MainWindow()->EndSession();
    } else {
      stopped = true;
      QCoreApplication::exit(0);
    }
  };
  // Declared after the agent and the flag, so the notifier is destroyed before the things its
  // handler refers to.
  const auto stopSignals = StopSignalsOrNone(endSession);
  // A start the user closed and a start that failed both give exit code 0 here, while the
  // automation runner returns 1 on failure.
  if (!agent.Begin()) return 0;
  // An exit requested before exec() does not carry over to it, so a stop during the start has to
  // be acted on here.
  if (stopped) {
    agent.End();
    return 0;
  }
  agent.MainWindow()->OnQuit = [] { QCoreApplication::quit(); };
  // sessionBus() returns the shared connection that the agent itself uses, so this watches the
  // same link.
  const auto busWatch = WhenBusIsLost(QDBusConnection::sessionBus(), endSession);
  QApplication::exec();
  agent.End();
  return 0;
}

int RunAutomation() {
  const QDBusConnection bus = AgentBus(true);
  TAutomationAgent agent(bus);
  // Set before Begin, which starts the watch and the timer that call it.
  agent.OnDone = [] { QCoreApplication::quit(); };
  const auto stopSignals = StopSignalsOrNone([] { QCoreApplication::quit(); });
  if (!agent.Begin()) return 1;
  const auto busWatch = WhenBusIsLost(bus, [] { QCoreApplication::quit(); });
  QApplication::exec();
  agent.End();
  return 0;
}

}  // namespace

int RunAgentProgram(int argc, char** argv) {
  ::umask(077);
  TApplication app(argc, argv);
  // Closing the last window must not end the process: the tray agent lives on without one, and the
  // automation agent would otherwise quit after its first editor closed.
  app.setQuitOnLastWindowClosed(false);
  app.setWindowIcon(AgentProgramIcon());
  RegisterAgentProducts();
  SetAppConstsClass(&TSchedulerAppConsts::Instance());
  // Read from the application and not from argv, because Qt has by then removed the options it
  // handles itself.
  QStringList args = app.arguments();
  args.removeFirst();
  std::optional<QString> screenshots;
  try {
    // Comes before the test for unknown arguments, which rejects whatever else is still in the
    // list.
    screenshots = TScreenshotSession::TakeDirectoryArgument(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "CvAgent: %s\n", e.what());
    return 1;
  }
  // The switch counts only as the sole argument; an empty list means the standalone agent.
  const bool automation = args == QStringList{cvagent::kAutomationSwitch};
  if (!automation && !args.isEmpty()) {
    std::fprintf(stderr, "CvAgent: unknown argument \"%s\" (the agent takes %s, or --screenshots DIR)\n",
                 args[0].toLocal8Bit().constData(), cvagent::kAutomationSwitch);
    return 1;
  }
  // Returns before the log file is named and before either agent starts.
  if (screenshots) {
    try {
      const QStringList files = WriteAgentScreenshots(*screenshots);
      std::printf("%lld pictures written into %s\n", static_cast<long long>(files.size()),
                  screenshots->toLocal8Bit().constData());
      return 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "CvAgent: %s\n", e.what());
      return 1;
    }
  }
  // Named before the first line is logged, so the start messages go to this file.
  EventLog().SetFileName(SchedulerDataDir() + "/agentlog.txt");
  LogText("Agent initializing...");
  LogText("Agent initializing...OK");
  return automation ? RunAutomation() : RunStandalone();
}
