#include "Scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <map>
#include <mutex>

#include "DateTime.h"
#include "ServiceMessages.h"
#include "TaskModel.h"
#include "TaskThread.h"
#include "TestEnv.h"

namespace {

using P = TSchedulerTaskRepeatPeriod;

// UTC milliseconds since 1970 of "yyyy-mm-dd hh:nn[:ss[.zzz]]".
int64_t Utc(const char* text) {
  TDateTime v = 0;
  if (!TryISOToDateTime(text, v)) ADD_FAILURE() << "bad date in test: " << text;
  const TDateParts p = DecodeDateTime(v);
  std::tm tm{};
  tm.tm_year = p.Year - 1900;
  tm.tm_mon = p.Month - 1;
  tm.tm_mday = p.Day;
  tm.tm_hour = p.Hour;
  tm.tm_min = p.Minute;
  tm.tm_sec = p.Second;
  return int64_t(timegm(&tm)) * 1000 + p.MSec;
}

TDateTime Local(const char* text) {
  TDateTime v = 0;
  if (!TryISOToDateTime(text, v)) ADD_FAILURE() << "bad date in test: " << text;
  return v;
}

// A clock the test moves. It holds a UTC moment and answers its local wall-clock time in
// the process's time zone. Every Sleep of the loop waits until the test lets the next pass
// run, so each Step is exactly one pass at exactly the given moment.
class TSteppedClock : public TSchedulerClock {
 public:
  explicit TSteppedClock(int64_t utcMs) : FUtcMs(utcMs) {}

  TDateTime Now() override {
    std::unique_lock<std::mutex> g(FLock);
    FWake.wait(g, [this] { return !FHoldNow; });
    const time_t secs = time_t(FUtcMs / 1000);
    std::tm tm{};
    localtime_r(&secs, &tm);
    return EncodeDateTime(
        {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(FUtcMs % 1000)});
  }
  void Sleep(int) override {
    std::unique_lock<std::mutex> g(FLock);
    const int64_t mine = ++FSlept;
    FWake.notify_all();
    FWake.wait(g, [&] { return FReleased || FGranted >= mine; });
  }

  // Sets the moment of the next pass, lets the pass run and waits until it is over.
  void Step(int64_t utcMs) {
    std::unique_lock<std::mutex> g(FLock);
    FUtcMs = utcMs;
    const int64_t passes = FSlept;
    FGranted = passes;
    FWake.notify_all();
    FWake.wait(g, [&] { return FSlept > passes; });
  }
  // Steps from the current moment to the last one in steps of stepMs.
  void StepUntil(int64_t lastUtcMs, int64_t stepMs) {
    for (int64_t t = UtcMs() + stepMs; t <= lastUtcMs; t += stepMs) Step(t);
  }
  // Moves the clock without a pass (the loop is paused).
  void Set(int64_t utcMs) {
    std::lock_guard<std::mutex> g(FLock);
    FUtcMs = utcMs;
  }
  int64_t UtcMs() {
    std::lock_guard<std::mutex> g(FLock);
    return FUtcMs;
  }
  // Waits until the loop sleeps after its first pass.
  void WaitFirstPass() {
    std::unique_lock<std::mutex> g(FLock);
    FWake.wait(g, [&] { return FSlept > FGranted; });
  }
  int64_t Passes() {
    std::lock_guard<std::mutex> g(FLock);
    return FSlept;
  }
  // Holds the next reading of the time until ReleaseNow (the loop waits before it begins).
  void HoldNow() {
    std::lock_guard<std::mutex> g(FLock);
    FHoldNow = true;
  }
  void ReleaseNow() {
    std::lock_guard<std::mutex> g(FLock);
    FHoldNow = false;
    FWake.notify_all();
  }
  // Lets every sleep return at once, so that a stopped loop can end; Resume undoes it.
  void Release() {
    std::lock_guard<std::mutex> g(FLock);
    FReleased = true;
    FWake.notify_all();
  }
  void Resume() {
    std::lock_guard<std::mutex> g(FLock);
    FReleased = false;
    FGranted = FSlept;
  }

 private:
  std::mutex FLock;
  std::condition_variable FWake;
  int64_t FUtcMs;
  int64_t FSlept = 0;
  int64_t FGranted = 0;
  bool FReleased = false;
  bool FHoldNow = false;
};

std::shared_ptr<TSchedulerTask> Timetable(const std::string& name, P period, int interval, const char* executeTime) {
  auto t = std::make_shared<TSchedulerTask>();
  t->SetDefaults(Local("2000-01-01 00:00"));
  t->Name = name;
  t->RepeatPeriod = period;
  t->RepeatInterval = interval;
  t->ExecuteTime = Local((std::string("2000-01-01 ") + executeTime).c_str());
  return t;
}

// A scheduler in Berlin time, on a clock the test moves, whose due reports are kept as
// "name@local due moment".
class SchedulingLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    FEnv.Set("TZ", "Europe/Berlin");
    tzset();
  }
  void TearDown() override {
    StopLoop();
    FEnv.Restore();
    tzset();
  }

  void MakeScheduler(const char* utcStart) {
    Clock = std::make_shared<TSteppedClock>(Utc(utcStart));
    Scheduler = std::make_shared<TScheduler>(Clock);
    Scheduler->SetOnStartTask([this](const TSchedulerTask& s) {
      std::lock_guard<std::mutex> g(FReportsLock);
      FReports.push_back(s.Name + "@" + DateTimeToISO(s.NextRunDate, false));
    });
  }
  void StartLoop() {
    Thread = std::make_unique<TSchedulerThread>(Scheduler);
    Thread->Start();
    Clock->WaitFirstPass();
  }
  void StopLoop() {
    if (!Thread) return;
    Scheduler->Stop();
    Clock->Release();
    Thread.reset();
    Clock->Resume();
  }
  // The reports since the last call.
  std::vector<std::string> Reports() {
    std::lock_guard<std::mutex> g(FReportsLock);
    return std::exchange(FReports, {});
  }

  std::shared_ptr<TSteppedClock> Clock;
  std::shared_ptr<TScheduler> Scheduler;
  std::unique_ptr<TSchedulerThread> Thread;

 private:
  testenv::EnvOverride FEnv;
  std::mutex FReportsLock;
  std::vector<std::string> FReports;
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(SchedulingLoop, TaskDueAtNineIsReportedOnce) {
  MakeScheduler("2024-03-13 07:59:59.990");  // 08:59:59.990 in Berlin
  Scheduler->AddTask(Timetable("copy", P::rpDay, 1, "09:00"));
  StartLoop();
  Clock->Step(Utc("2024-03-13 07:59:59.995"));
  EXPECT_EQ(Reports(), Names{});
  Clock->Step(Utc("2024-03-13 08:00:00.000"));
  EXPECT_EQ(Reports(), Names{"copy@2024-03-13 09:00:00"});
  Clock->StepUntil(Utc("2024-03-13 08:00:05"), 10);
  EXPECT_EQ(Reports(), Names{});
  Scheduler->Lock();
  EXPECT_EQ(DateTimeToISO(Scheduler->FindTask("copy")->NextRunDate), "2024-03-14 09:00:00");
  Scheduler->Unlock();
}

TEST_F(SchedulingLoop, LatePassesAndClockChangesRecompute) {
  MakeScheduler("2024-03-13 07:59:59.990");
  Scheduler->AddTask(Timetable("daily", P::rpDay, 1, "09:00"));
  Scheduler->AddTask(Timetable("minutely", P::rpMinute, 1, "00:00"));
  auto disabled = Timetable("disabled", P::rpMinute, 1, "00:00");
  disabled->Disabled = true;
  Scheduler->AddTask(disabled);
  auto finishing = Timetable("finishing", P::rpMinute, 1, "00:00");
  finishing->FinishByDate = true;
  finishing->FinishDate = Local("2024-03-13 09:01");
  Scheduler->AddTask(finishing);
  auto noDay = Timetable("no day", P::rpWeek, 1, "09:00");
  noDay->WeekDays = {};
  Scheduler->AddTask(noDay);
  auto once = Timetable("once", P::rpDay, 1, "00:00");
  once->TaskType = TSchedulerTaskType::ttRunOnce;
  once->RunOnceDate = Local("2024-03-13 09:00:30");
  Scheduler->AddTask(once);
  StartLoop();

  Clock->Step(Utc("2024-03-13 08:00:00"));
  EXPECT_EQ(Reports(),
            (Names{"daily@2024-03-13 09:00:00", "minutely@2024-03-13 09:00:00", "finishing@2024-03-13 09:00:00"}));
  Clock->StepUntil(Utc("2024-03-13 08:01:00"), 500);
  EXPECT_EQ(Reports(), (Names{"once@2024-03-13 09:00:30", "minutely@2024-03-13 09:01:00"}))
      << "a finished task stops at the first moment of its finish date";

  // The computer sleeps through 09:02 to 09:10: the missed runs are not made up, and even
  // a disabled task's next run is recomputed.
  Clock->Step(Utc("2024-03-13 08:10:00.500"));
  EXPECT_EQ(Reports(), Names{});
  Scheduler->Lock();
  EXPECT_EQ(DateTimeToISO(disabled->NextRunDate), "2024-03-13 09:11:00");
  Scheduler->Unlock();
  Clock->StepUntil(Utc("2024-03-13 08:11:00.500"), 1000);
  EXPECT_EQ(Reports(), Names{"minutely@2024-03-13 09:11:00"});

  // The clock is set back one hour: every next run is recomputed from 08:11, and the daily
  // run and the run-once task, both already reported, are not reported a second time.
  Clock->Step(Utc("2024-03-13 07:11:01"));
  EXPECT_EQ(Reports(), Names{});
  Clock->StepUntil(Utc("2024-03-13 08:00:00"), 1000);
  std::vector<std::string> reports = Reports();
  auto count = [&](const std::string& prefix) {
    return std::count_if(reports.begin(), reports.end(), [&](const std::string& r) { return r.rfind(prefix, 0) == 0; });
  };
  EXPECT_EQ(count("minutely@"), 49) << "minutely runs again from 08:12 to 09:00";
  EXPECT_EQ(count("finishing@"), 49) << "before its finish date again";
  EXPECT_EQ(count("daily@"), 0);
  EXPECT_EQ(reports.size(), 98u);
  Clock->StepUntil(Utc("2024-03-13 08:01:00"), 1000);
  reports = Reports();
  EXPECT_EQ(reports, Names{"minutely@2024-03-13 09:01:00"}) << "the run-once task stays done";
}

TEST_F(SchedulingLoop, DaylightSavingChangesInBerlin) {
  // Autumn: at 01:00 UTC the clocks go back from 03:00 CEST to 02:00 CET.
  MakeScheduler("2024-10-26 23:50:00");  // 01:50 CEST
  Scheduler->SleepInterval = 1000;       // a pass is late after 5 seconds
  Scheduler->AddTask(Timetable("at half past two", P::rpDay, 1, "02:30"));
  Scheduler->AddTask(Timetable("quarterly", P::rpMinute, 15, "00:00"));
  StartLoop();
  Clock->StepUntil(Utc("2024-10-27 02:10"), 5000);
  EXPECT_EQ(
      Reports(),
      (Names{"quarterly@2024-10-27 02:00:00", "quarterly@2024-10-27 02:15:00", "at half past two@2024-10-27 02:30:00",
             "quarterly@2024-10-27 02:30:00", "quarterly@2024-10-27 02:45:00", "quarterly@2024-10-27 02:15:00",
             "quarterly@2024-10-27 02:30:00", "quarterly@2024-10-27 02:45:00", "quarterly@2024-10-27 03:00:00"}))
      << "the daily run comes once, although 02:30 comes twice";
  StopLoop();

  // Spring: at 01:00 UTC the clocks go forward from 02:00 CET to 03:00 CEST. A run in the
  // skipped hour is not made up; the other runs keep their wall-clock time.
  Clock->Set(Utc("2024-03-30 23:50:00"));  // 00:50 CET
  Scheduler->DeleteTask("quarterly");
  Scheduler->AddTask(Timetable("at nine", P::rpDay, 1, "09:00"));
  StartLoop();
  Clock->StepUntil(Utc("2024-03-31 01:10"), 5000);
  EXPECT_EQ(Reports(), Names{});
  Clock->Step(Utc("2024-03-31 06:59:59"));
  Clock->StepUntil(Utc("2024-03-31 07:00:04"), 1000);
  EXPECT_EQ(Reports(), Names{"at nine@2024-03-31 09:00:00"});
  Clock->Step(Utc("2024-04-01 00:29:59"));
  Clock->StepUntil(Utc("2024-04-01 00:30:03"), 1000);
  EXPECT_EQ(Reports(), Names{"at half past two@2024-04-01 02:30:00"});
}

TEST_F(SchedulingLoop, PauseAndResume) {
  MakeScheduler("2024-03-13 07:58:00");
  Scheduler->AddTask(Timetable("minutely", P::rpMinute, 1, "00:00"));
  StartLoop();
  EXPECT_TRUE(Scheduler->Running());
  Clock->StepUntil(Utc("2024-03-13 07:59:00"), 1000);
  EXPECT_EQ(Reports(), Names{"minutely@2024-03-13 08:59:00"});
  StopLoop();
  EXPECT_FALSE(Scheduler->Running());

  // Runs that fall into the pause are not made up: the new loop's first pass recomputes.
  Clock->Set(Utc("2024-03-13 08:05:00.001"));
  StartLoop();
  EXPECT_EQ(Reports(), Names{});
  Clock->StepUntil(Utc("2024-03-13 08:06:01"), 1000);
  EXPECT_EQ(Reports(), Names{"minutely@2024-03-13 09:06:00"});
  StopLoop();

  // A pause requested right after resuming, before the loop began, ends it without a pass.
  Clock->Set(Utc("2024-03-13 08:07:00"));
  Clock->HoldNow();
  Thread = std::make_unique<TSchedulerThread>(Scheduler);
  Thread->Start();
  Scheduler->Stop();
  const int64_t passes = Clock->Passes();
  Clock->ReleaseNow();
  Thread.reset();
  EXPECT_EQ(Clock->Passes(), passes);
  EXPECT_EQ(Reports(), Names{});
}

TEST_F(SchedulingLoop, ListOperations) {
  MakeScheduler("2024-03-13 07:00:00");
  Scheduler->AddTask(Timetable("a", P::rpDay, 1, "09:00"));
  Scheduler->AddTask(Timetable("b", P::rpHour, 1, "00:00"));
  EXPECT_EQ(Scheduler->IndexOfTask("b"), 1);
  EXPECT_EQ(Scheduler->IndexOfTask("B"), -1) << "names are compared exactly";
  EXPECT_EQ(Scheduler->TaskCount(), 2);
  auto errorOf = [](auto f) -> std::string {
    try {
      f();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no error";
  };
  EXPECT_EQ(errorOf([&] { Scheduler->DeleteTask("c"); }), "Unable to find 'c' task!");
  EXPECT_EQ(errorOf([&] { Scheduler->UpdateTask(Timetable("c", P::rpDay, 1, "09:00")); }), "Unable to find 'c' task!");
  EXPECT_EQ(errorOf([&] { Scheduler->AddTask(Timetable("a", P::rpDay, 1, "09:00")); }),
            "Task 'a' is already scheduled.");
  EXPECT_EQ(errorOf([&] { Scheduler->AddTask(Timetable("spin", P::rpMinute, 0, "09:00")); }),
            "Task 'spin': the repeat interval must be 1 or more, not 0.");
  EXPECT_EQ(Scheduler->TaskCount(), 2);

  auto replaced = Timetable("a", P::rpDay, 1, "10:30");
  Scheduler->UpdateTask(replaced);
  EXPECT_EQ(Scheduler->FindTask("a"), replaced);
  EXPECT_EQ(DateTimeToISO(replaced->NextRunDate), "2024-03-13 10:30:00") << "computed from the clock's time";
  Scheduler->DeleteTask("a");
  EXPECT_EQ(Scheduler->IndexOfTask("b"), 0);
}

namespace {

// A product run that the test holds open: it writes two messages, then waits until the test
// lets it finish or the engine aborts it.
struct TProductGate {
  std::mutex Lock;
  std::condition_variable Wake;
  bool Open = false;
  int Running = 0;
  int Started = 0;
  int Aborts = 0;
  std::vector<std::string> Projects;

  void Let() {
    std::lock_guard<std::mutex> g(Lock);
    Open = true;
    Wake.notify_all();
  }
  void WaitRunning(int n) {
    std::unique_lock<std::mutex> g(Lock);
    Wake.wait(g, [&] { return Running >= n; });
  }
};

class THeldWrapper : public TAppComExecWrapper {
 public:
  explicit THeldWrapper(std::shared_ptr<TProductGate> gate) : FGate(std::move(gate)) {}
  int Execute(const std::string& projectFile, const std::string&, std::string& resultMsg) override {
    DoWriteMsg("Reading " + projectFile);
    std::unique_lock<std::mutex> g(FGate->Lock);
    FGate->Projects.push_back(projectFile);
    ++FGate->Running;
    ++FGate->Started;
    FGate->Wake.notify_all();
    FGate->Wake.wait(g, [&] { return FGate->Open || FAborted; });
    --FGate->Running;
    g.unlock();
    DoWriteMsg("2 of 2 object(s) has been copied successfully.");
    resultMsg = FAborted ? "interrupted" : "completed";
    return FAborted ? 3 : 0;
  }
  void Abort() override {
    std::lock_guard<std::mutex> g(FGate->Lock);
    FAborted = true;
    ++FGate->Aborts;
    FGate->Wake.notify_all();
  }

 private:
  std::shared_ptr<TProductGate> FGate;
  bool FAborted = false;  // guarded by the gate's lock
};

// What the engine does with the queue, in the test's thread: starts a due task unless it
// runs already, and ends a finished run.
struct TEngineSide {
  std::shared_ptr<TServiceMessageQueue> Queue = std::make_shared<TServiceMessageQueue>();
  std::shared_ptr<TProductGate> Gate = std::make_shared<TProductGate>();
  std::map<std::string, TTaskAction> Actions;
  TStartedTaskList Started{Queue, [gate = Gate](int32_t toolId) -> std::unique_ptr<TAppComExecWrapper> {
                             if (toolId != 1) throw Exception(kUnknownApplication);
                             return std::make_unique<THeldWrapper>(gate);
                           }};
  std::vector<std::string> Refused;
  std::vector<std::pair<std::string, TTaskExecutionResult>> Finished;

  // Handles the messages queued now.
  void Handle() {
    while (auto m = Queue->Take()) Dispatch(*m);
  }
  // Handles messages until the given number of runs have finished (at most 20 seconds).
  void HandleUntilFinished(size_t runs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Finished.size() < runs && std::chrono::steady_clock::now() < end)
      if (auto m = Queue->Take(std::chrono::milliseconds(50))) Dispatch(*m);
  }
  void Dispatch(const TServiceMessage& m) {
    if (m.Msg == CORVANE_WM_TASK_TIME_TO_START) {
      try {
        Started.Start(m.TaskName, Actions.at(m.TaskName));
      } catch (const std::exception& e) {
        Refused.push_back(std::string("Unable to run task: ") + e.what());
      }
    } else if (m.Msg == CORVANE_WM_TASK_FINISHED) {
      const auto run = Started.Finish(m.Result);
      Finished.emplace_back(run ? run->TaskName : "?", m.Result);
    }
  }
};

}  // namespace

TEST_F(SchedulingLoop, OverlappingRunIsRefused) {
  TEngineSide engine;
  MakeScheduler("2024-03-13 07:59:30");
  Scheduler->SetOnStartTask([q = engine.Queue](const TSchedulerTask& s) { q->PostTimeToStart(s.Name); });
  Scheduler->AddTask(Timetable("copy", P::rpMinute, 1, "00:00"));
  engine.Actions["copy"].ToolID = 1;
  engine.Actions["copy"].ProjectFile = "/p/copy.xml";
  StartLoop();

  Clock->StepUntil(Utc("2024-03-13 08:00:00"), 500);
  engine.Handle();
  engine.Gate->WaitRunning(1);
  EXPECT_TRUE(engine.Started.IsStarted("copy"));
  Clock->StepUntil(Utc("2024-03-13 08:01:00"), 500);
  engine.Handle();
  EXPECT_EQ(engine.Refused, Names{"Unable to run task: RunTask: copy task is already started!"});
  EXPECT_EQ(engine.Gate->Started, 1) << "no second run started";

  engine.Gate->Let();
  engine.HandleUntilFinished(1);
  ASSERT_EQ(engine.Finished.size(), 1u);
  EXPECT_EQ(engine.Finished[0].first, "copy");
  EXPECT_EQ(engine.Finished[0].second.Result, TTaskResult::trSuccess);
  EXPECT_EQ(engine.Finished[0].second.Msg, "completed");
  EXPECT_EQ(engine.Finished[0].second.Log, "Reading /p/copy.xml\r\n2 of 2 object(s) has been copied successfully.");
  EXPECT_EQ(engine.Started.Count(), 0);

  Clock->StepUntil(Utc("2024-03-13 08:02:00"), 500);
  engine.HandleUntilFinished(2);  // the gate is open: the run ends at once
  EXPECT_EQ(engine.Gate->Started, 2) << "the next due moment starts again";
  EXPECT_EQ(engine.Refused.size(), 1u);
}

TEST_F(SchedulingLoop, TaskDeletedDuringItsRun) {
  TEngineSide engine;
  MakeScheduler("2024-03-13 07:59:30");
  Scheduler->SetOnStartTask([q = engine.Queue](const TSchedulerTask& s) { q->PostTimeToStart(s.Name); });
  auto task = std::make_unique<TTask>();
  task->Schedule = Timetable("copy", P::rpMinute, 1, "00:00");
  task->Action.ToolID = 1;
  task->Action.ProjectFile = std::string(200, 'p') + ".xml";
  engine.Actions["copy"] = task->Action;
  Scheduler->AddTask(task->Schedule);
  StartLoop();

  Clock->StepUntil(Utc("2024-03-13 08:00:00"), 500);
  engine.Handle();
  engine.Gate->WaitRunning(1);

  // The task goes while it runs: out of the loop, and its objects freed.
  Scheduler->DeleteTask("copy");
  const std::string project = task->Action.ProjectFile;
  task.reset();
  Clock->StepUntil(Utc("2024-03-13 08:02:00"), 500);
  engine.Handle();
  EXPECT_TRUE(engine.Refused.empty()) << "no more reports for a deleted task";

  engine.Gate->Let();
  engine.HandleUntilFinished(1);
  ASSERT_EQ(engine.Finished.size(), 1u);
  EXPECT_EQ(engine.Finished[0].first, "copy") << "the run still knows whose it was";
  EXPECT_EQ(engine.Finished[0].second.Result, TTaskResult::trSuccess);
  EXPECT_EQ(engine.Gate->Projects, Names{project});
}

TEST(SchedulingLoopThreads, ChangesWhileTheLoopRuns) {
  // The real clock and a 1 ms loop, with tasks added, replaced and deleted meanwhile.
  auto queue = std::make_shared<TServiceMessageQueue>();
  auto scheduler = std::make_shared<TScheduler>();
  scheduler->SleepInterval = 1;
  scheduler->SetOnStartTask([queue](const TSchedulerTask& s) { queue->PostTimeToStart(s.Name); });
  TSchedulerThread thread(scheduler);
  thread.Start();
  for (int i = 0; i < 300; ++i) {
    const std::string name = "t" + std::to_string(i % 7);
    auto t = std::make_shared<TSchedulerTask>();
    t->Name = name;
    t->TaskType = TSchedulerTaskType::ttRunOnce;
    t->RunOnceDate = Now() + 2.0 / 86400000.0;
    if (scheduler->IndexOfTask(name) < 0)
      scheduler->AddTask(t);
    else if (i % 2)
      scheduler->UpdateTask(t);
    else
      scheduler->DeleteTask(name);
    while (queue->Take()) {
    }
  }
  thread.StopAndWait();
  EXPECT_FALSE(scheduler->Running());
  EXPECT_FALSE(scheduler->FirstError());
}
