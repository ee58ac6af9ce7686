// Plannock: its arguments and their messages, and the program itself started as a product
// starts it, against the agent: a running tray agent opens its prefilled editor (OK adds
// the task, Cancel ends Plannock without a word), and with no agent running Plannock has
// one started for it.
#include "TaskDialogProgram.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>

#include "AgentAppConsts.h"
#include "AgentProgram.h"
#include "AgentTestSupport.h"
#include "EditTaskF.h"
#include "MyAppConsts.h"
#include "Registry.h"
#include "SchedulerMainF.h"

using namespace agenttest;
using guitest::Click;
using guitest::TScriptedDialogs;

namespace {

class PlannockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAgentProducts();
    TRegistry reg(HKEY_CURRENT_USER);
    reg.CreateKey(TMyAppConsts::Instance().GetRegistryKey());
  }
  // Plannock as a process, in the scratch folder; its exit code once it has ended.
  int RunPlannockProcess(const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(Q(Account.Folder.Dir));
    p.setProcessChannelMode(QProcess::MergedChannels);
    schedtest::EndWithParent(p);
    p.start(Q(testenv::BuildDir() + "/scheduler/taskdialog/Plannock"), args);
    EXPECT_TRUE(p.waitForStarted(10000));
    // The agent answers in this process: the event loop runs while Plannock waits.
    EXPECT_TRUE(WaitFor([&] { return p.state() == QProcess::NotRunning; }, 60000)) << p.readAll().toStdString();
    if (p.state() != QProcess::NotRunning) {
      p.kill();
      p.waitForFinished(5000);
      return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  TAgentAccount Account;
  TScriptedDialogs Dialogs;
};

}  // namespace

TEST_F(PlannockTest, WrongArgumentsAreShownAndEndTheProgram) {
  struct Case {
    QStringList args;
    const char* message;
  };
  const Case cases[] = {
      {{}, "Error: Usage: Plannock.exe <ProductID>, <Project File>"},
      {{"1"}, "Error: Usage: Plannock.exe <ProductID>, <Project File>"},
      {{"1", "/home/anna/My", "Projects/orders.xml"}, "Error: Usage: Plannock.exe <ProductID>, <Project File>"},
      {{"abc", "/p/a.xml"}, "Error: Wrong ProguctID parameter 'abc'!"},
      {{"-1", "/p/a.xml"}, "Error: Wrong ProguctID parameter '-1'!"},
      {{"1x", "/p/a.xml"}, "Error: Wrong ProguctID parameter '1x'!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    Dialogs.Seen.clear();
    Dialogs.ThenClick("OK");
    EXPECT_EQ(RunPlannock(c.args, Account.AgentBus), 0);
    EXPECT_EQ(Dialogs.Seen, std::vector<std::string>{c.message});
  }
  EXPECT_EQ(ProductCodeArgument("0"), 0);
  EXPECT_EQ(ProductCodeArgument("305"), 305);
  EXPECT_EQ(ProductCodeArgument(""), -1);
  EXPECT_FALSE(Account.Bus->NameOwned(Account.TestBus, cvagent::kAgentServiceName)) << "no agent was asked";
}

TEST_F(PlannockTest, TheRunningAgentOpensThePrefilledEditor) {
  TSchedulerProcess service;
  service.Start(Account);
  TStandaloneAgent agent(Account.AgentBus);
  ASSERT_TRUE(agent.Begin());

  // OK: the task is added and shows in the agent's window.
  Dialogs.Then([&](QDialog& d) {
    auto& e = static_cast<TfmEditTask&>(d);
    EXPECT_EQ(e.teTaskName->text(), "New task");
    EXPECT_EQ(e.cbApplication->currentText(), "Tarvosk");
    EXPECT_EQ(e.feProjectFile->text().toStdString(), Account.Folder.Path("My Projects/orders.xml"))
        << "a relative name is taken from Plannock's folder";
    Click(d, "OK");
  });
  EXPECT_EQ(RunPlannockProcess({"1", "My Projects/orders.xml"}), 0);
  const std::vector<std::string> tasks = SplitXmlRecords(Account.Client.Text("GetTasks"));
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(TaskFromXml(tasks[0])->Action.ToolID, 1);
  EXPECT_NE(agent.MainWindow()->FindTaskNode("New task"), nullptr);

  // Product 0 is passed on (no product is chosen); Cancel ends Plannock without a message.
  Dialogs.Then([](QDialog& d) {
    auto& e = static_cast<TfmEditTask&>(d);
    EXPECT_EQ(e.teTaskName->text(), "New task1");
    EXPECT_EQ(e.cbApplication->currentIndex(), -1);
    Click(d, "Cancel");
  });
  EXPECT_EQ(RunPlannockProcess({"0", "/p/other.xml"}), 0);
  EXPECT_EQ(SplitXmlRecords(Account.Client.Text("GetTasks")).size(), 1u);
  agent.End();
}

TEST_F(PlannockTest, WithoutAnAgentOneIsStartedForPlannock) {
  TSchedulerProcess service;
  service.Start(Account);
  QProcess plannock;
  schedtest::EndWithParent(plannock);
  plannock.start(Q(testenv::BuildDir() + "/scheduler/taskdialog/Plannock"), {"1", "/p/orders.xml"});
  ASSERT_TRUE(plannock.waitForStarted(10000));
  // CvAgent in its automation mode owns the agent's name, and its editor waits for the user.
  ASSERT_TRUE(WaitFor([&] { return Account.Bus->NameOwned(Account.TestBus, cvagent::kAgentServiceName); }, 30000));
  const std::string log = Account.DataFolder() + "/agentlog.txt";
  ASSERT_TRUE(
      WaitFor([&] { return capptest::ReadFile(log).find("Agent: starting as automation...OK") != std::string::npos; }));
  EXPECT_FALSE(plannock.waitForFinished(1000)) << "Plannock waits for the agent's answer";
  // The user's session ends: the agent closes its editor and answers; Plannock ends.
  Account.StopOwner(cvagent::kAgentServiceName);
  ASSERT_TRUE(plannock.waitForFinished(20000)) << plannock.readAll().toStdString();
  EXPECT_EQ(plannock.exitCode(), 0);
  EXPECT_EQ(Account.Client.Text("GetTasks"), "");
  EXPECT_NE(capptest::ReadFile(log).find("Agent: unregistering COM Server...OK"), std::string::npos);
  EXPECT_TRUE(Account.Client.Started()) << "the service the agent found keeps running";
}

TEST_F(PlannockTest, TheInstalledAgentIsStartedByTheBus) {
  // The build's install step into a scratch prefix, and a bus that finds its activation files.
  const std::string prefix = Account.Folder.Path("prefix");
  const TProcessResult install =
      RunProcess("cmake", {"--install", testenv::BuildDir(), "--prefix", prefix, "--component", "scheduler"});
  ASSERT_EQ(install.ExitCode, 0) << install.Output << install.Errors;
  const std::string folder = Account.Folder.Path("activation");
  ForceDirectories(folder);
  Account.Env.Set("XDG_DATA_HOME", prefix + "/share");
  Account.Env.Set("PATH", "/usr/bin:/bin");  // only the bus knows where the programs are
  QStringList daemonEnv;
  for (const QString& e : QProcessEnvironment::systemEnvironment().toStringList()) daemonEnv << e;
  schedtest::TPrivateBus bus(folder, daemonEnv);
  Account.Env.Set("DBUS_SESSION_BUS_ADDRESS", bus.Address);
  QDBusConnection watcher = bus.Connect("watcher");

  QProcess plannock;
  schedtest::EndWithParent(plannock);
  plannock.start(Q(prefix + "/bin/Plannock"), {"1", "/p/orders.xml"});
  ASSERT_TRUE(plannock.waitForStarted(10000));
  // The agent, then the scheduler it needs, both started by the bus.
  ASSERT_TRUE(WaitFor([&] { return bus.NameOwned(watcher, cvservice::kServiceName); }, 30000));
  ASSERT_TRUE(bus.NameOwned(watcher, cvagent::kAgentServiceName));
  const QDBusReply<uint> pid = watcher.interface()->servicePid(cvagent::kAgentServiceName);
  ASSERT_TRUE(pid.isValid());
  ::kill(pid_t(pid.value()), SIGTERM);
  ASSERT_TRUE(plannock.waitForFinished(20000)) << plannock.readAll().toStdString();
  EXPECT_EQ(plannock.exitCode(), 0);
  // The agent stopped the scheduler it had started; both leave the bus.
  EXPECT_TRUE(WaitFor([&] { return !bus.NameOwned(watcher, cvagent::kAgentServiceName); }));
  EXPECT_TRUE(WaitFor([&] { return !bus.NameOwned(watcher, cvservice::kServiceName); }));
  const std::string log = capptest::ReadFile(Account.DataFolder() + "/agentlog.txt");
  EXPECT_NE(log.find("Agent: starting as automation...OK"), std::string::npos) << log;
}
