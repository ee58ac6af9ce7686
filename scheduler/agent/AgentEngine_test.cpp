// The agent's link to the scheduler against the real CvService on a private bus: a
// scheduler the engine started (the bus had none) is stopped again by it, one that ran
// before is left running even when it was paused; unreachable schedulers; tasks, runs,
// history and the two events through the engine; the options file and the older registry
// settings; and the service manager's program form.
#include "AgentEngine.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "AgentTestSupport.h"
#include "BusPeer.h"
#include "Registry.h"
#include "SchedulerAppConsts.h"
#include "ServiceManager.h"

using namespace agenttest;
using capptest::ReadFile;
using capptest::WriteFile;

namespace {

// Each test gets its own TAgentAccount, so a scheduler, options file or registry setting left by
// one test is not seen through the next one's account.
class AgentLink : public ::testing::Test {
 protected:
  // ServiceMode is set before the engine is handed out because Connect, called by Open, reads it
  // to choose between a running scheduler only and a running or new one.
  std::unique_ptr<TAgentEngine> Engine(bool serviceMode = false) {
    auto e = std::make_unique<TAgentEngine>(Account.AgentBus);
    e->ServiceMode = serviceMode;
    return e;
  }
  TAgentAccount Account;
};

// Runs the step and returns the message of the expected exception type. Another type gives its
// message with a prefix, and no exception gives a fixed text, so a comparison with the expected
// message fails and shows what really happened. Types derived from E count as E.
template <class E>
std::string FailureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const E& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("other exception: ") + e.what();
  }
  return "no exception";
}

}  // namespace

// Three engines meet a scheduler in three states: absent, paused by the user, and running. Only
// the first may stop it on Close.
TEST_F(AgentLink, OnlyASchedulerTheEngineStartedIsStoppedByIt) {
  // Nothing runs: the engine has the scheduler started for it, and starts it.
  {
    auto engine = Engine();
    engine->Open();
    EXPECT_TRUE(engine->IsOpened());
    EXPECT_TRUE(engine->SchedulerStarted());
    // Asked through the account's own client, so the state is confirmed by the scheduler and not
    // just by the engine's flag.
    EXPECT_TRUE(Account.Client.Started());
    EXPECT_EQ(Account.Client.Paused(), 0);
    engine->Close();
    EXPECT_FALSE(engine->IsOpened());
    EXPECT_FALSE(engine->IsConnected());
    EXPECT_FALSE(Account.Client.Started()) << "stopped by the engine that started it";
  }
  // Close created both: the folder with the mode it passes to ForceDirectories, and the file
  // through SaveToFile.
  EXPECT_EQ(FileMode(Account.ConfigFile()), 0600);
  EXPECT_EQ(FileMode(Account.DataFolder()), 0700);
  // The first engine stopped the scheduling, but the process can still own the bus name; it has to
  // go before the next one can take that name.
  Account.StopOwner(cvservice::kServiceName);

  // A scheduler that ran before, paused by the user: resumed, and still running afterwards.
  TSchedulerProcess service;
  service.Start(Account);
  ASSERT_TRUE(Account.Client.SetPaused(1));
  {
    auto engine = Engine();
    engine->Open();
    // GetPaused answered 1 and GetStarted true, so Connect called Start to resume but left the
    // flag clear.
    EXPECT_FALSE(engine->SchedulerStarted());
    EXPECT_EQ(Account.Client.Paused(), 0);
    engine->Close();
  }
  EXPECT_TRUE(Account.Client.Started()) << "the agent never stops a scheduler it did not start";
  // A running one gets neither Start nor Stop.
  {
    // Here GetPaused answers 0, so Connect skips the whole Start branch. Service mode also shows
    // that connecting to a running instance works.
    auto engine = Engine(true);
    engine->Open();
    EXPECT_FALSE(engine->SchedulerStarted());
    engine->Close();
  }
  EXPECT_TRUE(Account.Client.Started());
  EXPECT_EQ(service.Stop(), 0);
  const std::string out = service.Output();
  // Equal first and last positions mean the text does not occur twice, as it would if an engine
  // had sent a Stop of its own before the signal.
  EXPECT_EQ(out.find("COM Server: Stopping..."), out.rfind("COM Server: Stopping...")) << "stopped once, by SIGTERM\n"
                                                                                       << out;
}

// Both connect kinds fail here, and in both the client's error must arrive as
// ECOMSchedulerUnavailable with its text kept.
TEST_F(AgentLink, AnUnreachableSchedulerLeavesTheEngineClosed) {
  auto engine = Engine(true);
  const std::string notRunning = FailureOf<ECOMSchedulerUnavailable>([&] { engine->Open(); });
  EXPECT_EQ(notRunning,
            "The Corvane Task Scheduler is not running: nobody owns CvService.CorvaneSchedulerCOMServer "
            "on the session bus.");
  EXPECT_FALSE(engine->IsOpened());
  EXPECT_FALSE(engine->IsConnected());
  EXPECT_FALSE(Account.Bus->NameOwned(Account.TestBus, cvservice::kServiceName)) << "service mode starts nothing";
  // Open never stored a client, so CheckConnection raises its plain Exception before any bus call.
  EXPECT_EQ(FailureOf<Exception>([&] { engine->GetTasks(); }), "Scheduler is nil!");

  // Without the program there is nothing to start.
  Account.Env.Set("PATH", "/usr/bin:/bin");
  // This engine is not in service mode, so it tries to start the scheduler and fails for want of
  // the program, not of a running instance.
  auto application = Engine();
  const std::string missing = FailureOf<ECOMSchedulerUnavailable>([&] { application->Open(); });
  EXPECT_NE(missing.find("the program CvService is neither beside this program nor on the PATH"), std::string::npos)
      << missing;
}

// The engine still holds its client after the scheduler has ended, so this goes past the nil check
// and tests the conversion of the client's own error.
TEST_F(AgentLink, ASchedulerThatGoesAwayIsUnavailable) {
  TSchedulerProcess service;
  service.Start(Account);
  auto engine = Engine();
  engine->Open();
  EXPECT_NO_THROW(engine->CheckConnection());
  EXPECT_EQ(service.Stop(), 0);
  // Raised by the check in Server before the list is cleared.
  const std::string gone = FailureOf<ECOMSchedulerUnavailable>([&] { engine->GetTasks(); });
  EXPECT_NE(gone.find(cvservice::kServiceName), std::string::npos) << gone;
  engine->Close();  // errors of stopping and disconnecting are ignored
  EXPECT_FALSE(engine->IsConnected());
}

TEST_F(AgentLink, TasksRunsHistoryAndEvents) {
  TSchedulerProcess service;
  service.Start(Account);
  auto engine = Engine();
  std::vector<std::string> statuses, messages;
  // The handlers are set before Open, so events from the first moment of the connection are
  // recorded. They fill the vectors above by reference.
  engine->OnTaskStatus = [&](const std::string& name, const TTaskActivity& a) {
    statuses.push_back(name + (a.Started ? " started" : " finished"));
  };
  engine->OnSchedulerMessage = [&](const std::string& msg, TMsgType, TMsgSignificance) { messages.push_back(msg); };
  engine->Open();

  // Mixes a Latin-1 letter with a character outside Latin-1, so a lossy conversion anywhere on the
  // way through XML and the bus would break the later lookups by name.
  const std::string name = "Café ☕ nightly";
  TInterprocTask task;
  task.Schedule.Name = name;
  task.Action.ToolID = 1;
  // No such file is created, so the run is bound to fail and its result can be checked exactly.
  task.Action.ProjectFile = Account.Folder.Path("missing ☕.xml");
  engine->AddTask(task);
  const TInterprocTaskList& first = engine->GetTasks();
  ASSERT_EQ(first.Count(), 1);
  // GetTasks runs a second time here, so the task objects of the first answer are gone; first
  // stays valid because it refers to the list itself.
  EXPECT_EQ(&engine->GetTasks(), &first) << "the engine's own list, refilled";
  ASSERT_NE(first.FindByName(name), nullptr) << "texts outside Latin-1 survive";
  EXPECT_EQ(first.FindByName(name)->Action.ProjectFile, task.Action.ProjectFile);
  // An error of the call itself comes through as EOleException; only the connection check before
  // it is converted to ECOMSchedulerUnavailable.
  EXPECT_EQ(FailureOf<EOleException>([&] { engine->AddTask(task); }),
            "Unable to add task: Task '" + name + "' is already exist. Please rename the task.");

  engine->RunTask(name);
  // RunTask does not promise that the run is over when it returns, so the test waits for the
  // status event that reports the end.
  ASSERT_TRUE(WaitFor([&] {
    return std::find(statuses.begin(), statuses.end(), name + " finished") != statuses.end();
  })) << testing::PrintToString(statuses);
  const std::unique_ptr<TTaskActivity> activity = engine->GetTaskActivity(name);
  ASSERT_NE(activity, nullptr);
  EXPECT_EQ(activity->LastRunResult, TTaskResult::trFailure);
  // An unknown task gives an empty answer, which the engine turns into a null pointer and not into
  // an exception.
  EXPECT_EQ(engine->GetTaskActivity("nobody"), nullptr);
  // Counts over the list loaded above: its one task has a run state, but Started is false again.
  EXPECT_EQ(engine->GetRunningTaskCount(), 0);
  EXPECT_NE(std::find(messages.begin(), messages.end(), "Task '" + name + "' is added."), messages.end())
      << testing::PrintToString(messages);

  TInterprocTaskHistoryList history;
  engine->GetTaskHistory(name, history);
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(history.Items(0).History.ExecResult, TTaskResult::trFailure);
  EXPECT_NE(history.Items(0).History.ResultMsg.find("missing ☕.xml"), std::string::npos)
      << history.Items(0).History.ResultMsg;
  EXPECT_NE(engine->GetHistoryLog(history.Items(0).History.ID), "");
  engine->ClearTaskHistory(name);
  // A fresh list is needed because GetTaskHistory appends; the old one would still count 1.
  TInterprocTaskHistoryList cleared;
  engine->GetTaskHistory(name, cleared);
  EXPECT_EQ(cleared.Count(), 0);

  task.Schedule.Disabled = true;
  engine->UpdateTask(task);
  EXPECT_TRUE(engine->GetTasks().Items(0).Schedule.Disabled);
  engine->SetPaused(true);
  EXPECT_EQ(engine->GetPaused(), 1);
  engine->SetPaused(false);
  engine->DeleteTask(name);
  EXPECT_EQ(engine->GetTasks().Count(), 0);
  engine->Close();
}

// Follows the options through three engines: read from the registry, saved to the file, read back
// from the file, and finally stopped by a damaged file.
TEST_F(AgentLink, OptionsComeFromTheFileElseFromTheOlderSettings) {
  TSchedulerProcess service;
  service.Start(Account);
  {
    TSchedulerOptions older;
    // These three values are among the five that Open copies from the registry options.
    older.ConfirmExit = false;
    older.MinimizeToTrayOnStartup = false;
    older.NoticeOnMinimize = false;
    ASSERT_TRUE(older.Save());
  }
  auto engine = Engine();
  engine->Open();
  EXPECT_FALSE(engine->Options().ConfirmExit);
  EXPECT_FALSE(engine->Options().MinimizeToTrayOnStartup);
  // Open does not copy MaxLogItems from the older settings, so this is the default of the new
  // options.
  EXPECT_EQ(engine->Options().MaxLogItems, 100);
  engine->Options().MaxLogItems = 25;
  engine->Close();
  EXPECT_NE(ReadFile(Account.ConfigFile()).find("<MaxLogItems>25</MaxLogItems>"), std::string::npos);

  // From now on the file holds them, whatever the registry says.
  {
    TSchedulerOptions older;
    // Now the two sources disagree: the file says false and the registry true, so the value read
    // next shows which one was used.
    older.ConfirmExit = true;
    ASSERT_TRUE(older.Save());
  }
  auto again = Engine();
  again->Open();
  EXPECT_FALSE(again->Options().ConfirmExit);
  EXPECT_EQ(again->Options().MaxLogItems, 25);
  again->Close();

  // A damaged file stops the opening before any connection is made.
  WriteFile(Account.ConfigFile(), "<?xml version=\"1.0\"?><Root><MaxLogItems>");
  auto damaged = Engine();
  EXPECT_ANY_THROW(damaged->Open());
  EXPECT_FALSE(damaged->IsOpened());
  EXPECT_FALSE(damaged->IsConnected());
  // A never opened engine still writes its options.
  ::unlink(Account.ConfigFile().c_str());
  // The file was removed just before, so its existence afterwards proves that Close wrote it
  // without Open.
  Engine()->Close();
  EXPECT_TRUE(FileExists(Account.ConfigFile()));
}

TEST(ServiceManagerStates, SystemdStatesMapToServiceStates) {
  const std::pair<const char*, TServiceState> cases[] = {
      {"active", TServiceState::ssRunning},          {"reloading", TServiceState::ssRunning},
      {"activating", TServiceState::ssStartPending}, {"deactivating", TServiceState::ssStopPending},
      {"inactive", TServiceState::ssStopped},        {"failed", TServiceState::ssStopped},
  };
  for (const auto& [state, expected] : cases) EXPECT_EQ(ServiceStateFromSystemd(state), expected) << state;
  // The inner handler checks the message and then throws again, so that EXPECT_THROW still sees
  // the exception and can check its type.
  EXPECT_THROW(
      {
        try {
          ServiceStateFromSystemd("maintenance");
        } catch (const Exception& e) {
          EXPECT_STREQ(e.what(), "Unknown state value maintenance");
          throw;
        }
      },
      Exception);
}

// Uses the manager without systemd, where the service's state follows the owner of its bus name,
// as the checks before and after StopOwner show.
TEST_F(AgentLink, TheServiceManagerStartsTheProgramAndWatchesItsBusName) {
  const std::string service = TSchedulerAppConsts::Instance().GetServiceName();
  TServiceManager manager(Account.AgentBus);
  EXPECT_THROW(manager.ServiceExists(service), Exception) << "not open";
  manager.Open();
  EXPECT_FALSE(manager.UsesSystemd());
  EXPECT_TRUE(manager.ServiceExists(service));
  EXPECT_FALSE(manager.ServiceExists("OtherService"));
  EXPECT_EQ(manager.GetServiceState(service), TServiceState::ssStopped);
  EXPECT_TRUE(manager.StartService(service, 30));
  EXPECT_EQ(manager.GetServiceState(service), TServiceState::ssRunning);
  EXPECT_TRUE(Account.Client.Started()) << "the service mode starts the scheduler at once";
  Account.StopOwner(cvservice::kServiceName);
  EXPECT_EQ(manager.GetServiceState(service), TServiceState::ssStopped);

  // A program that ends at once: stopped, answered without waiting out the timeout.
  const std::string bin = Account.Folder.Path("bin");
  ForceDirectories(bin);
  WriteFile(bin + "/CvService", "#!/bin/sh\nexit 1\n");
  ::chmod((bin + "/CvService").c_str(), 0755);
  // The folder comes first in the search path, so the script is found as the service program.
  Account.Env.Set("PATH", bin + ":/usr/bin:/bin");
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(manager.StartService(service, 30));
  // elapsed counts milliseconds, so the answer has to come within ten seconds.
  EXPECT_LT(timer.elapsed(), 10000);
  ::unlink((bin + "/CvService").c_str());
  EXPECT_FALSE(manager.ServiceExists(service)) << "no program, no service";
  manager.Close();
}
