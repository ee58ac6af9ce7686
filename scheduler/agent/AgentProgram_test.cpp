// How the agent starts, against the real CvService on a private bus: the question when the
// service exists but does not run (Close, Start service, Run as application), a running
// service, no service program at all; the agent started for its clients, whose
// NewTaskDialog opens the prefilled editor and adds the task; and the automation object's
// refusal of other users and of unknown members.
#include "AgentProgram.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QLineEdit>

#include "AgentAppConsts.h"
#include "AgentEngine.h"
#include "AgentOptionsF.h"
#include "AgentTestSupport.h"
#include "EditTaskF.h"
#include "MyAppConsts.h"
#include "Registry.h"
#include "RunAtStartup.h"
#include "SchedulerMainF.h"

using namespace agenttest;
using guitest::Click;
using guitest::TScriptedDialogs;

namespace {

// Compared as a whole with what Describe returns for the open dialog, so any change to the
// wording, the title or the line break has to be repeated here.
const char* const kQuestion =
    "Confirm: Corvane Task Scheduler isn't started.\nDo you wish to start the service or run scheduler as "
    "application?";

class AgentStart : public ::testing::Test {
 protected:
  // TAppComServers::IsInstalled accepts a product whose registry key exists. The empty key is
  // therefore enough for the editor to offer the product, with no settings saved.
  void SetUp() override {
    RegisterAgentProducts();
    TRegistry reg(HKEY_CURRENT_USER);
    reg.CreateKey(TMyAppConsts::Instance().GetRegistryKey());
  }
  // The handler runs later, when the dialog opens, and keeps only the pointer. Pass a string
  // literal or other text that lives until then.
  TScriptedDialogs::Handler Answer(const char* button) {
    return [button](QDialog& d) {
      EXPECT_EQ(TScriptedDialogs::Describe(d), kQuestion);
      Click(d, button);
    };
  }
  bool SchedulerOnBus() { return Account.Bus->NameOwned(Account.TestBus, cvservice::kServiceName); }
  QDBusMessage NewTaskCall(int32_t product, const QString& project) {
    QDBusMessage m = QDBusMessage::createMethodCall(cvagent::kAgentServiceName, cvagent::kAgentObjectPath,
                                                    cvagent::kAgentInterface, "NewTaskDialog");
    m.setArguments({product, project});
    return m;
  }
  // Calls the agent from a connection of its own and answers its dialogs meanwhile.
  QDBusMessage CallAgent(QDBusConnection& caller, const QDBusMessage& call) {
    // The agent lives in this same thread, so a blocking call would hold up the very code that has
    // to serve it and run its dialogs. The call's own limit of 120 s is longer than the 60 s wait
    // below, so a stuck agent shows up as a failed wait and not as a D-Bus timeout.
    QDBusPendingCallWatcher pending(caller.asyncCall(call, 120000));
    EXPECT_TRUE(WaitFor([&] { return pending.isFinished(); }, 60000));
    return pending.reply();
  }

  // Declared before Dialogs and so destroyed after it. Its destructor ends whatever program still
  // owns the agent's or the scheduler's name on the private bus.
  TAgentAccount Account;
  TScriptedDialogs Dialogs;
};

// Records what the automation object hands on.
class TRecordingAgent : public ICorvaneTaskSchedulerAgent {
 public:
  void NewTaskDialog(int32_t ProgramID, const std::string& ProjectFile) override {
    // Recorded before the throw, so a call that fails in the target still shows that it got there:
    // project "fail" with product 1 leaves "1 fail".
    Calls.push_back(std::to_string(ProgramID) + " " + ProjectFile);
    if (ProjectFile == "fail") throw Exception("the editor could not open");
  }
  std::vector<std::string> Calls;
};

}  // namespace

// The three blocks share one bus, and each must leave it without a scheduler, because the question
// is asked only when none is running. An answer is queued before Begin, which does not return
// until its dialog is closed.
TEST_F(AgentStart, TheUserDecidesHowAStoppedServiceRuns) {
  {
    SCOPED_TRACE("Close");
    Dialogs.Then(Answer("Close"));
    TStandaloneAgent agent(Account.AgentBus);
    EXPECT_FALSE(agent.Begin());
    EXPECT_EQ(agent.MainWindow(), nullptr);
    EXPECT_FALSE(SchedulerOnBus()) << "nothing was started";
  }
  {
    SCOPED_TRACE("Start service");
    Dialogs.Then(Answer("Start service"));
    TStandaloneAgent agent(Account.AgentBus);
    ASSERT_TRUE(agent.Begin());
    ASSERT_NE(agent.MainWindow(), nullptr);
    EXPECT_TRUE(agent.MainWindow()->isVisible()) << "no notification area here: the window stands in";
    EXPECT_EQ(agent.MainWindow()->windowTitle(), "Corvane Task Scheduler Agent (service mode)");
    EXPECT_TRUE(agent.Program()->Engine()->ServiceMode);
    EXPECT_TRUE(Account.Bus->NameOwned(Account.TestBus, cvagent::kAgentServiceName));
    agent.End();
    EXPECT_FALSE(Account.Bus->NameOwned(Account.TestBus, cvagent::kAgentServiceName));
    EXPECT_TRUE(Account.Client.Started()) << "the service runs on without the agent";
    // The service outlives the agent here, so it is ended by hand. Otherwise the next block would
    // find the name owned and its queued answer would never be used.
    Account.StopOwner(cvservice::kServiceName);
  }
  {
    SCOPED_TRACE("Run as application");
    Dialogs.Then(Answer("Run as application"));
    TStandaloneAgent agent(Account.AgentBus);
    ASSERT_TRUE(agent.Begin());
    EXPECT_EQ(agent.MainWindow()->windowTitle(), "Corvane Task Scheduler Agent");
    EXPECT_TRUE(agent.Program()->Engine()->SchedulerStarted());
    agent.End();
    // The opposite of service mode above: a scheduler run as application belongs to the agent, so
    // End takes it down and no StopOwner is needed.
    EXPECT_FALSE(Account.Client.Started()) << "the scheduler started for the agent stops with it";
  }
}

// The first block queues no answer, because a scheduler that already owns its name is simply used,
// in service mode. The second takes CvService off the PATH, which leaves the agent with nothing to
// offer but an error message.
TEST_F(AgentStart, ARunningServiceNeedsNoQuestionAndAMissingOneIsAnError) {
  {
    TSchedulerProcess service;
    service.Start(Account);
    TStandaloneAgent agent(Account.AgentBus);
    ASSERT_TRUE(agent.Begin());
    EXPECT_TRUE(agent.Program()->Engine()->ServiceMode);
    agent.End();
    // Stop gives the exit code only after a normal exit and -1 otherwise, so 0 shows that
    // CvService handled SIGTERM itself.
    EXPECT_EQ(service.Stop(), 0);
  }
  // No CvService anywhere: no service, and no scheduler to start for the agent.
  Account.Env.Set("PATH", "/usr/bin:/bin");
  // EnsureBusName words this message. It gets that far only when the name has no owner, the bus
  // could not activate it and FindCompanionProgram returned nothing.
  Dialogs.Then([](QDialog& d) {
    EXPECT_NE(
        TScriptedDialogs::Describe(d).find("the program CvService is neither beside this program nor on the PATH"),
        std::string::npos)
        << TScriptedDialogs::Describe(d);
    Click(d, "OK");
  });
  TStandaloneAgent agent(Account.AgentBus);
  EXPECT_FALSE(agent.Begin());
}

TEST_F(AgentStart, AnAgentStartedForItsClientsAddsThePrefilledTask) {
  TSchedulerProcess service;
  service.Start(Account);
  // Both names are taken so that the editor has to count on: "New task" and "New task1" exist, so
  // the prefilled name must be "New task2".
  for (const char* name : {"New task", "New task1"})
    ASSERT_TRUE(Account.Client.Ok("AddTask", {Q(TaskXml(name, "/p/x.xml"))}));
  TAutomationAgent agent(Account.AgentBus);
  int done = 0;
  agent.OnDone = [&] { ++done; };
  ASSERT_TRUE(agent.Begin());
  {
    // A named connection of its own stands for the client program, so its departure can be staged
    // separately. The block ends the local copy; while one existed, disconnectFromBus below could
    // not really close the connection.
    QDBusConnection caller = Account.Bus->Connect("plannock");

    Dialogs.Then([](QDialog& d) {
      // The cast is unchecked and relies on the editor being the first dialog this call opens.
      auto& e = static_cast<TfmEditTask&>(d);
      EXPECT_EQ(e.windowTitle(), "Add Scheduled Task");
      EXPECT_EQ(e.teTaskName->text(), "New task2");
      EXPECT_EQ(e.cbApplication->currentText(), "Tarvosk");
      EXPECT_EQ(e.feProjectFile->text(), "/home/anna/orders.xml");
      Click(d, "OK");
    });
    QDBusMessage reply = CallAgent(caller, NewTaskCall(1, "/home/anna/orders.xml"));
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const std::vector<std::string> tasks = SplitXmlRecords(Account.Client.Text("GetTasks"));
    // Has to stop the test on a mismatch, since tasks[2] is read next. The two tasks added at the
    // start come first and the new one last.
    ASSERT_EQ(tasks.size(), 3u);
    const std::unique_ptr<TTask> added = TaskFromXml(tasks[2]);
    EXPECT_EQ(added->Name(), "New task2");
    EXPECT_EQ(added->Action.ToolID, 1);
    EXPECT_EQ(added->Action.ProjectFile, "/home/anna/orders.xml");

    // Cancel adds nothing and is no failure.
    Dialogs.ThenClick("Cancel");
    reply = CallAgent(caller, NewTaskCall(1, "/home/anna/other.xml"));
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(SplitXmlRecords(Account.Client.Text("GetTasks")).size(), 3u);

    // A scheduler that cannot be reached is the caller's error; the agent shows nothing.
    EXPECT_EQ(service.Stop(), 0);
    // Stopping the service is not enough: with CvService still on the PATH the agent could find it
    // and start it again.
    Account.Env.Set("PATH", "/usr/bin:/bin");
    reply = CallAgent(caller, NewTaskCall(1, "/home/anna/other.xml"));
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_NE(reply.errorMessage().toStdString().find("CvService is neither beside"), std::string::npos)
        << reply.errorMessage().toStdString();
    // One editor confirmed and one cancelled; the third call failed without opening a dialog.
    EXPECT_EQ(Dialogs.Seen.size(), 2u);
  }
  // The agent's work is done once its callers have left.
  EXPECT_EQ(done, 0);
  // The scheduler is already gone and the agent is still waiting, so only this departure can bring
  // done from 0 to 1.
  QDBusConnection::disconnectFromBus("plannock");
  EXPECT_TRUE(WaitFor([&] { return done == 1; }));
}

// Runs the automation server alone, with a recording target in place of the editor, so neither a
// window nor a scheduler is needed. What the target recorded tells which calls got past the
// server's checks.
TEST_F(AgentStart, TheAutomationObjectServesItsOwnUserOnly) {
  TRecordingAgent target;
  TAgentAutomationServer server(Account.AgentBus, target, ::getuid());
  std::vector<std::string> refused;
  server.OnRefused = [&](const std::string& text) { refused.push_back(text); };
  server.Register();
  TAgentAutomationServer second(Account.AgentBus, target, ::getuid());
  EXPECT_THROW(second.Register(), Exception) << "one agent per user";

  QDBusMessage reply = CallAgent(Account.TestBus, NewTaskCall(4, "/p/a.xml"));
  EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
  reply = CallAgent(Account.TestBus, NewTaskCall(1, "fail"));
  // An exception from the target goes back to the caller as a D-Bus error with the exception's
  // text, and the server goes on serving the calls that follow.
  EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.Failed");
  EXPECT_EQ(reply.errorMessage(), "the editor could not open");

  QDBusMessage wrong = NewTaskCall(1, "x");
  // The product code goes out as a string where an integer is expected. The server answers
  // InvalidArgs without converting "1" and without calling the target.
  wrong.setArguments({QString("1"), QString("x")});
  EXPECT_EQ(CallAgent(Account.TestBus, wrong).errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
  QDBusMessage other = QDBusMessage::createMethodCall(cvagent::kAgentServiceName, cvagent::kAgentObjectPath,
                                                      cvagent::kAgentInterface, "DeleteAllTasks");
  EXPECT_EQ(CallAgent(Account.TestBus, other).errorName(), "org.freedesktop.DBus.Error.UnknownMethod");

  // The test cannot call as another user, so the lookup of the caller's uid is replaced by one
  // that answers with a foreign uid, 1000 above its own.
  server.SetCallerUid([](const QDBusMessage&) { return std::optional<uid_t>(::getuid() + 1000); });
  reply = CallAgent(Account.TestBus, NewTaskCall(1, "/p/b.xml"));
  EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.AccessDenied");
  EXPECT_NE(reply.errorMessage().toStdString().find("the caller is user " + std::to_string(::getuid() + 1000)),
            std::string::npos);
  // Of the five calls two arrive. The wrong argument type, the unknown member and the foreign user
  // are all stopped before the target.
  EXPECT_EQ(target.Calls, (std::vector<std::string>{"4 /p/a.xml", "1 fail"}));
  // Only the foreign user is reported through OnRefused; malformed and unknown calls just get
  // their error reply.
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0], "Agent: The call NewTaskDialog of user " + std::to_string(::getuid() + 1000) + " is refused.");
}

TEST_F(AgentStart, TheProgramsPictureTourAndItsArguments) {
  const std::string program = testenv::BuildDir() + "/scheduler/agent/CvAgent";
  const std::string dir = Account.Folder.Path("pictures");
  const TProcessResult tour = RunProcess(program, {"--screenshots", dir});
  ASSERT_EQ(tour.ExitCode, 0) << tour.Output << tour.Errors;
  // The tour prints this line and carries on when its private scheduler does not come up, so it
  // has to be looked for explicitly.
  EXPECT_EQ(tour.Errors.find("no scheduler for the tour"), std::string::npos) << tour.Errors;
  for (const char* picture :
       {"agent-main-window", "agent-main-window-task-activity", "agent-main-window-scheduler-log",
        "agent-main-window-unavailable", "agent-edit-task-new", "agent-edit-task-weekly", "agent-edit-task-run-once",
        "agent-options-agent", "agent-options-task-scheduler", "agent-start-service-question", "agent-about"})
    EXPECT_TRUE(FileExists(dir + "/" + picture + ".png")) << picture;
  // These paths belong to the test's account. The tour moves HOME and XDG_CONFIG_HOME to a
  // temporary folder, so nothing may appear here.
  EXPECT_FALSE(FileExists(AutostartFileName(RunAtStartupName()))) << "the tour leaves the account alone";
  EXPECT_FALSE(FileExists(Account.ConfigFile()));

  // Close to the real "--automation" on purpose: a mistyped argument must end the program and not
  // open the window.
  const TProcessResult wrong = RunProcess(program, {"--automaton"});
  EXPECT_EQ(wrong.ExitCode, 1);
  EXPECT_NE(wrong.Errors.find("unknown argument \"--automaton\""), std::string::npos) << wrong.Errors;
}

// Without a session bus: the agent for its clients ends at once with exit code 1, and the
// agent with its window says so in its message box, where SIGTERM (the session's end) still
// ends it. Both put the error on standard error and in the agent's log.
TEST_F(AgentStart, WithoutABusTheAgentSaysSoAndEndsOnStopSignals) {
  const std::string log = Account.DataFolder() + "/agentlog.txt";
  const char* const kNoBus = "D-Bus session bus is not connected";
  for (const QStringList& args : {QStringList{"--automation"}, QStringList{}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    ::unlink(log.c_str());
    QProcess agent;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No socket exists at this path, so connecting fails at once. The rest of the environment,
    // scratch home included, comes from Account's overrides.
    env.insert("DBUS_SESSION_BUS_ADDRESS", Q("unix:path=" + Account.Folder.Path("no-bus")));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("PATH", "/usr/bin:/bin");  // no scheduler to offer: the start fails at once
    agent.setProcessEnvironment(env);
    agent.start(Q(testenv::BuildDir() + "/scheduler/agent/CvAgent"), args);
    ASSERT_TRUE(agent.waitForStarted(10000));
    // Waits for the log and not for the exit, because the agent with its window stays in its
    // message box until it is signalled. The log is deleted before each round, so the text cannot
    // stem from the previous one.
    EXPECT_TRUE(
        WaitFor([&] { return FileExists(log) && capptest::ReadFile(log).find(kNoBus) != std::string::npos; }, 20000))
        << (FileExists(log) ? capptest::ReadFile(log) : std::string("no log"));
    if (args.isEmpty()) ::kill(pid_t(agent.processId()), SIGTERM);
    // waitForFinished returns false for a process that has already ended, hence the look at the
    // state first.
    const bool ended = agent.state() == QProcess::NotRunning || agent.waitForFinished(10000);
    EXPECT_TRUE(ended) << "the agent did not end";
    if (!ended) {
      agent.kill();
      agent.waitForFinished(5000);
      continue;
    }
    EXPECT_EQ(agent.exitStatus(), QProcess::NormalExit);
    // Ending on SIGTERM from the message box counts as a regular end, 0, while the agent for its
    // clients reports the failed start as 1.
    EXPECT_EQ(agent.exitCode(), args.isEmpty() ? 0 : 1);
    const std::string errors = agent.readAllStandardError().toStdString();
    EXPECT_NE(errors.find("CvAgent: "), std::string::npos) << errors;
    EXPECT_NE(errors.find(kNoBus), std::string::npos) << errors;
  }
}
