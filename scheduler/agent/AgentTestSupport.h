#pragma once
// Test helpers of the agent and Plannock (include from test files only): a scratch account
// (home, configuration folder, ODBC registry, the build's programs on the PATH) with a
// private session bus, the scheduler CvService run as a program on it, the test's own
// client of the scheduler, and stopping what the agent started on the bus.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QProcess>
#include <memory>
#include <string>

#include "AgentDBusNames.h"
#include "ConsoleTestSupport.h"
#include "GuiTestSupport.h"
#include "SchedulerDBusNames.h"
#include "SchedulerTestSupport.h"
#include "ServiceManager.h"
#include "TestEnv.h"

namespace agenttest {

using schedtest::WaitFor;

inline QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// A scratch account with a private bus. The agent code is given AgentBus; the test calls
// the scheduler through Client on a connection of its own.
class TAgentAccount {
 public:
  TAgentAccount() {
    for (const std::string& e : Folder.Env()) {
      const size_t eq = e.find('=');
      Env.Set(e.substr(0, eq).c_str(), e.substr(eq + 1));
    }
    const std::string build = testenv::BuildDir();
    Env.Set("PATH", build + "/scheduler/service/server:" + build + "/scheduler/agent:" + build +
                        "/scheduler/taskdialog:" + qEnvironmentVariable("PATH").toStdString());
    Env.Set("DBUS_SESSION_BUS_ADDRESS", Bus->Address);
    Env.Set("TMPDIR", Folder.Dir);
    // Here no systemd user instance decides: the service is the program CvService.
    TServiceManager::SystemctlProgram().clear();
  }
  ~TAgentAccount() {
    // Programs the agent or the test started on the bus end with the test.
    for (const char* name : {cvagent::kAgentServiceName, cvservice::kServiceName}) StopOwner(name);
    TServiceManager::SystemctlProgram() = "systemctl";
  }

  std::string DataFolder() const { return Folder.Dir + "/home/.config/Orlanek/Corvane Task Scheduler"; }
  std::string ConfigFile() const { return DataFolder() + "/config.xml"; }

  // Sends SIGTERM to the process that owns the name and waits until the name is free.
  void StopOwner(const char* name) {
    if (!Bus->NameOwned(TestBus, name)) return;
    const QDBusReply<uint> pid = TestBus.interface()->servicePid(QString(name));
    if (pid.isValid() && pid.value() > 1 && pid.value() != uint(::getpid())) ::kill(pid_t(pid.value()), SIGTERM);
    WaitFor([&] { return !Bus->NameOwned(TestBus, name); }, 20000);
  }

  capptest::TRunFolder Folder;
  testenv::EnvOverride Env;
  std::unique_ptr<schedtest::TPrivateBus> Bus = std::make_unique<schedtest::TPrivateBus>(Folder.Dir);
  QDBusConnection AgentBus = Bus->Connect("agent");
  QDBusConnection TestBus = Bus->Connect("test");
  schedtest::TSchedulerClient Client{TestBus};
};

// CvService run by the test in console mode; stopped when it goes.
class TSchedulerProcess {
 public:
  void Start(TAgentAccount& account, const QStringList& args = {"-c"}) {
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
    schedtest::EndWithParent(FProcess);
    FProcess.start(Q(testenv::BuildDir() + "/scheduler/service/server/CvService"), args);
    ASSERT_TRUE(FProcess.waitForStarted(10000)) << FProcess.errorString().toStdString();
    ASSERT_TRUE(WaitFor([&] { return account.Bus->NameOwned(account.TestBus, cvservice::kServiceName); })) << Output();
  }
  // SIGTERM; the exit code.
  int Stop() {
    if (FProcess.state() != QProcess::NotRunning) {
      FProcess.terminate();
      EXPECT_TRUE(FProcess.waitForFinished(30000));
    }
    return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
  }
  bool Running() const { return FProcess.state() != QProcess::NotRunning; }
  std::string Output() {
    FOutput += FProcess.readAll().toStdString();
    return FOutput;
  }
  ~TSchedulerProcess() {
    if (FProcess.state() != QProcess::NotRunning) {
      FProcess.kill();
      FProcess.waitForFinished(5000);
    }
  }

 private:
  QProcess FProcess;
  std::string FOutput;
};

// A task record as the editor leaves it: run once far ahead, of the product and project.
inline std::string TaskXml(const std::string& name, const std::string& project, int toolId = 1) {
  return schedtest::TaskXml(name, toolId, project, Now() + 365);
}

inline int FileMode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

}  // namespace agenttest
