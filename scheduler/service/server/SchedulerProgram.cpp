/*
 * Sorts the command line into a start mode, prepares the process and runs the D-Bus scheduler
 * object in that mode. Each mode function builds the server, takes the bus name, blocks in the Qt
 * event loop and tears the server down afterwards. A stop signal, a lost bus connection or the
 * last client leaving ends the loop through QCoreApplication::quit, so the teardown after exec
 * still runs. A failed start returns 1 before the loop is entered.
 */
#include "SchedulerProgram.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

#include "AppComExecWrappers.h"
#include "BusClientWatch.h"
#include "EventLog.h"
#include "SchedulerAppConsts.h"
#include "SchedulerCOMServer.h"
#include "SchedulerOptions.h"
#include "StopSignals.h"

namespace {

// How long the on-demand mode waits for its first client.
constexpr int kFirstCallTimeoutMs = 60 * 1000;

// The user's session bus; for a program that the bus started on demand, the bus that
// started it.
QDBusConnection SchedulerBus() {
  if (qEnvironmentVariableIsSet("DBUS_STARTER_ADDRESS"))
    return QDBusConnection::connectToBus(QDBusConnection::ActivationBus, QStringLiteral("activation"));
  return QDBusConnection::sessionBus();
}

std::unique_ptr<TCorvaneSchedulerCOMServer> MakeServer(const QDBusConnection& bus) {
  // Qt reports a failed connection only through the state of the returned object; the exception
  // brings it to the callers' catch blocks, which return 1.
  if (!bus.isConnected())
    throw Exception("Cannot connect to the D-Bus session bus: " + bus.lastError().message().toStdString());
  return std::make_unique<TCorvaneSchedulerCOMServer>(bus, EventLog(), &TAppComExecWrapperClassFactory::CreateWrapper,
                                                      SchedulerDataDir(), ::getuid());
}

// The bus is gone (the user's session has ended): the program ends as if stopped.
std::unique_ptr<QTimer> QuitWhenBusIsLost(const QDBusConnection& bus) {
  // The caller must keep the returned timer while its event loop runs, since destroying it ends
  // the check. A loss is noticed at the next tick, up to about a second late.
  auto timer = std::make_unique<QTimer>();
  QObject::connect(timer.get(), &QTimer::timeout, [bus] {
    if (bus.isConnected()) return;
    EventLog().LogError("Scheduler: The connection to the D-Bus bus is lost.");
    QCoreApplication::quit();
  });
  timer->start(1000);
  return timer;
}

// A failure inside Start is logged by the object; the program runs on without an engine,
// and a client's Start tries again.
void StartScheduler(TCorvaneSchedulerCOMServer& server) {
  try {
    server.Start();
  } catch (const std::exception&) {
    // Start logs its own failure (see above); nothing more to do here.
  }
}

int RunService() {
  EventLog().LogInfo("Service: Starting...");
  std::unique_ptr<TCorvaneSchedulerCOMServer> server;
  try {
    server = MakeServer(QDBusConnection::sessionBus());
    // The name is taken before the engine starts, so clients can reach the object even when
    // StartScheduler swallows a failure. "Service: Started." therefore tells that the name is
    // held, not that an engine runs.
    server->RegisterActiveServer();
    StartScheduler(*server);
  } catch (const std::exception& e) {
    EventLog().LogError(std::string("Service: Start failed: ") + e.what() + ".");
    std::cerr << "CvService: " << e.what() << std::endl;  // the journal under systemd
    return 1;
  }
  EventLog().LogInfo("Service: Started.");
  const auto busWatch = QuitWhenBusIsLost(QDBusConnection::sessionBus());
  QCoreApplication::exec();
  EventLog().LogInfo("Service: Stopping...");
  // The engine stops while the object is still registered; the reset then runs the destructor
  // before "Stopped." is logged.
  server->Stop();
  server->RevokeActiveServer();
  server.reset();
  EventLog().LogInfo("Service: Stopped.");
  return 0;
}

int RunConsole() {
  const TEventLog::TListenerId lines = EventLog().AddListener([](const std::string& msg, TMsgType, TMsgSignificance) {
    std::fwrite(msg.data(), 1, msg.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  });
  // Removes the listener on the early return as well as the normal one. Declared before the
  // server, it is destroyed after it, so messages logged during the server's destruction are still
  // printed.
  struct TRemove {
    TEventLog::TListenerId Id;
    ~TRemove() { EventLog().RemoveListener(Id); }
  } remove{lines};
  std::unique_ptr<TCorvaneSchedulerCOMServer> server;
  try {
    EventLog().LogInfo("Scheduler: starting as console...");
    server = MakeServer(QDBusConnection::sessionBus());
    EventLog().LogInfo("Scheduler: registering COM Server...");
    server->RegisterActiveServer();
    EventLog().LogInfo("Scheduler: registering COM Server...OK");
    StartScheduler(*server);
    EventLog().LogInfo("Scheduler: starting as console...OK");
  } catch (const std::exception& e) {
    EventLog().LogError(std::string("Scheduler: Start failed: ") + e.what() + ".");
    std::cerr << "CvService: " << e.what() << std::endl;
    return 1;
  }
  const auto busWatch = QuitWhenBusIsLost(QDBusConnection::sessionBus());
  QCoreApplication::exec();
  server->Stop();
  EventLog().LogInfo("Scheduler: unregistering COM Server...");
  server->RevokeActiveServer();
  EventLog().LogInfo("Scheduler: unregistering COM Server...OK");
  return 0;
}

int RunAutomation() {
  std::unique_ptr<TCorvaneSchedulerCOMServer> server;
  std::unique_ptr<TBusClientWatch> clients;
  std::unique_ptr<QTimer> busWatch;
  try {
    EventLog().LogInfo("Scheduler: starting as automation...");
    const QDBusConnection bus = SchedulerBus();
    server = MakeServer(bus);
    clients = std::make_unique<TBusClientWatch>(bus, [] {
      EventLog().LogInfo("Scheduler: the last client has left.");
      QCoreApplication::quit();
    });
    busWatch = QuitWhenBusIsLost(bus);
    // Set before the name is taken, so that no client's first call goes unnoticed by the watch.
    server->OnCaller = [w = clients.get()](const QString& client) { w->Called(client); };
    // The bus name must be owned for the call that activated the program to arrive.
    server->RegisterActiveServer();
    EventLog().LogInfo("Scheduler: starting as automation...OK");
  } catch (const std::exception& e) {
    EventLog().LogError(std::string("Scheduler: Start failed: ") + e.what() + ".");
    std::cerr << "CvService: " << e.what() << std::endl;
    return 1;
  }
  // Runs once, 60 * 1000 ms = 60 s from here. If a client is present by then, ending the program
  // is left to the client watch, the bus timer and the stop signals.
  QTimer::singleShot(kFirstCallTimeoutMs, [w = clients.get()] {
    if (w->Empty()) QCoreApplication::quit();
  });
  QCoreApplication::exec();
  // The callback holds a raw pointer to the watch, which is destroyed before the server because it
  // is declared later. Stop is conditional here because this mode never starts the engine itself.
  server->OnCaller = nullptr;
  if (server->IsStarted()) server->Stop();
  server->RevokeActiveServer();
  return 0;
}

}  // namespace

TSchedulerStartMode SchedulerStartMode(int argc, const char* const* argv) {
  if (argc == 1) return TSchedulerStartMode::Service;
  if (argc == 2 && std::strcmp(argv[1], "-c") == 0) return TSchedulerStartMode::Console;
  if (argc == 2 && std::strcmp(argv[1], "--automation") == 0) return TSchedulerStartMode::Automation;
  return TSchedulerStartMode::Usage;
}

namespace {

const char* const kUsage =
    "Usage: CvService [-c | --automation]\n"
    "  (none)        the scheduler as the user's service (the systemd user unit starts it so)\n"
    "  -c            the scheduler in this terminal, printing its event log until Ctrl+C\n"
    "  --automation  the scheduler for the clients of the session bus, until the last has left\n";

// A call that asks for no mode: the usage, after the argument that was not understood.
int ShowUsage(int argc, const char* const* argv) {
  const bool help = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
  if (help) {
    std::cout << kUsage << std::flush;
    return 0;
  }
  // Both indexes exist: no argument at all means service mode, and a mode switch standing alone
  // never gets here. For "-c extra" argv[2], "extra", is named; for "foo -c" it is argv[1], "foo".
  int wrong = 1;
  // The first argument that is not a mode, or the one after a mode.
  if (std::strcmp(argv[1], "-c") == 0 || std::strcmp(argv[1], "--automation") == 0) wrong = 2;
  std::cerr << "CvService: unknown argument \"" << argv[wrong] << "\"\n" << kUsage << std::flush;
  return 2;
}

}  // namespace

int RunSchedulerProgram(int argc, char** argv) {
  if (SchedulerStartMode(argc, argv) == TSchedulerStartMode::Usage) return ShowUsage(argc, argv);
  ::umask(077);
  // The mask set above must precede any file creation, the log included: a file requested with
  // mode 0666 comes out as 0600.
  RegisterServiceProducts();
  SetAppConstsClass(&TSchedulerAppConsts::Instance());
  EventLog().SetFileName(SchedulerDataDir() + "/schedulerlog.txt");
  // Read before the application object exists, because QCoreApplication takes argc by reference
  // and may remove arguments it recognises.
  const TSchedulerStartMode mode = SchedulerStartMode(argc, argv);
  QCoreApplication app(argc, argv);
  std::unique_ptr<QSocketNotifier> stopSignals;
  try {
    stopSignals = OnStopSignals([] { QCoreApplication::quit(); });
  } catch (const std::exception& e) {
    std::cerr << "CvService: " << e.what() << std::endl;
    return 1;
  }
  switch (mode) {
    case TSchedulerStartMode::Console:
      return RunConsole();
    case TSchedulerStartMode::Automation:
      return RunAutomation();
    case TSchedulerStartMode::Service:
    // Usage has already returned at the top; it is listed so that the switch names every mode.
    case TSchedulerStartMode::Usage:
      break;
  }
  return RunService();
}
