/*
 * Checks Plannock's two arguments, then connects to the agent over D-Bus and blocks in its
 * NewTaskDialog call until the answer comes. Failures travel as exceptions up to RunPlannock,
 * which turns them into error dialogs and still returns 0.
 */
#include "TaskDialogProgram.h"

#include <cxxabi.h>

#include <QFileInfo>
#include <climits>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "AgentDBusNames.h"
#include "BusPeer.h"
#include "MsgDialogs.h"
#include "TextFunx.h"

using namespace cvagent;

namespace {
const char* const kWhat = "The Corvane Task Scheduler Agent";

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

std::string ClassName(const std::exception& e) {
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter. "St13runtime_error"
  // becomes "std::runtime_error"; if demangling fails, the raw name is shown.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? name.get() : typeid(e).name();
}
}  // namespace

void TCorvaneTaskSchedulerAgent::Connect() {
  // Once connected, later calls return without asking the bus, until Disconnect clears the flag.
  if (FConnected) return;
  if (ConnectKind == TConnectKind::ckRunningInstance) {
    if (!BusNameOwned(FBus, kAgentServiceName))
      throw EOleException(
          "org.freedesktop.DBus.Error.ServiceUnknown",
          std::string(kWhat) + " is not running: nobody owns " + kAgentServiceName + " on the session bus.");
  } else {
    EnsureBusName(FBus, kAgentServiceName, "CvAgent", {kAutomationSwitch}, kStartTimeoutMs, kWhat);
  }
  // Checked in both branches, once the name has an owner. If this throws, FConnected stays false
  // and the next Connect repeats every step.
  RequireOwnUser(FBus, kAgentServiceName, kWhat);
  FConnected = true;
}

void TCorvaneTaskSchedulerAgent::NewTaskDialog(int32_t ProgramID, const std::string& ProjectFile) {
  Connect();
  // The user may keep the editor open as long as they like.
  CallPeer(FBus, kAgentServiceName, kAgentObjectPath, kAgentInterface, "NewTaskDialog", {ProgramID, Q(ProjectFile)},
           INT_MAX);
}

int32_t ProductCodeArgument(const QString& text) {
  bool ok = false;
  // toInt also fails on overflow, so "2147483648" gives -1, just as "1x" does.
  const int value = text.toInt(&ok, 10);
  return ok ? value : -1;
}

int RunPlannock(const QStringList& args, const QDBusConnection& bus) {
  try {
    if (args.size() != 2) {
      ShowErrorMessage("Usage: Plannock.exe <ProductID>, <Project File>");
      return 0;
    }
    const int32_t code = ProductCodeArgument(args[0]);
    // A typed "-1" parses correctly but equals the failure value, so it is refused too; 0 passes.
    if (code == -1) {
      ShowErrorMessage(QString("Wrong ProguctID parameter '%1'!").arg(args[0]));
      return 0;
    }
    // The agent runs in a folder of its own: a relative name would name another file there.
    const std::string project = QFileInfo(args[1]).absoluteFilePath().toStdString();
    TCorvaneTaskSchedulerAgent agent(bus);
    // Failures of the agent get the scheduler message; the outer catch shows others with their
    // class name.
    try {
      agent.Connect();
      agent.NewTaskDialog(code, project);
    } catch (const std::exception& e) {
      ShowErrorMessage(Q(NamedTextFmt(
          "sUnableToFindScheduler", "Unable to run Task Scheduler application!\r\nError: %s", std::string(e.what()))));
    }
  } catch (const std::exception& e) {
    ShowErrorMessage(Q(ClassName(e) + ": " + e.what()));
  }
  return 0;
}
