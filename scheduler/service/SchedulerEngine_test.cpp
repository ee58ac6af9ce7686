// The scheduler engine on a private data folder with the real task database: tasks kept
// across engines, changes the database refuses, runs recorded in activity and history, the
// rules for running tasks (a second start, a due moment, update, delete, pause, close),
// failing products, an older installation taken over, and a database that cannot open.
// The products are scripted wrappers: the engine's side of a run is what is tested here.
#include "SchedulerEngine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "EventLog.h"
#include "Folders.h"
#include "Registry.h"
#include "SchedulerAppConsts.h"
#include "TestEnv.h"

namespace fs = std::filesystem;

namespace {

// TDateTime counts in days, so 0.3 * kSecond is a moment 0.3 seconds away.
constexpr TDateTime kSecond = 1.0 / 86400.0;

// What the scripted product does: messages, then it waits while held (until let go or
// aborted), then answers its code (3 when aborted) or fails.
struct TProduct {
  // Taken by the wrapper on the run's thread and by the test. Tests touch Code, Failure and Aborts
  // without it only while no run is under way.
  std::mutex Lock;
  // Serves two different waits, WaitRunning for a run to begin and Execute for its release, so
  // every notification goes to all waiters.
  std::condition_variable Wake;
  bool Held = false;
  // Goes up when Execute begins and down again before it returns or throws, whereas Started only
  // ever grows.
  int Running = 0;
  int Started = 0;
  int Aborts = 0;
  int Code = 0;
  std::string Failure;
  std::vector<std::string> Messages{"Reading the project", "2 of 2 object(s) has been copied successfully."};
  std::vector<std::string> Projects;

  void Hold() {
    std::lock_guard<std::mutex> g(Lock);
    Held = true;
  }
  void Let() {
    std::lock_guard<std::mutex> g(Lock);
    Held = false;
    Wake.notify_all();
  }
  // Only usable after Hold(). Execute keeps the lock from raising Running until it sleeps, so a
  // run that isn't held goes from 0 to 1 and back to 0 without this wait ever seeing it. A timeout
  // marks the test as failed but returns only from this helper.
  void WaitRunning() {
    std::unique_lock<std::mutex> g(Lock);
    ASSERT_TRUE(Wake.wait_for(g, std::chrono::seconds(20), [&] { return Running > 0; })) << "the run never started";
  }
  int StartedRuns() {
    std::lock_guard<std::mutex> g(Lock);
    return Started;
  }
};

class TScriptedWrapper : public TAppComExecWrapper {
 public:
  explicit TScriptedWrapper(std::shared_ptr<TProduct> product) : FProduct(std::move(product)) {}
  int Execute(const std::string& projectFile, const std::string&, std::string& resultMsg) override {
    std::unique_lock<std::mutex> g(FProduct->Lock);
    ++FProduct->Started;
    ++FProduct->Running;
    FProduct->Projects.push_back(projectFile);
    FProduct->Wake.notify_all();
    // Sent with the product's lock held, so a log listener must not call Hold, Let or StartedRuns:
    // the mutex is not recursive and the run would block on itself.
    for (const auto& m : FProduct->Messages) DoWriteMsg(m);
    // The condition is checked before sleeping, so an Abort() that came first is not lost. Let()
    // frees every run of the product, Abort() just the run of this wrapper.
    FProduct->Wake.wait(g, [&] { return !FProduct->Held || FAborted; });
    --FProduct->Running;
    // Thrown after Running has been lowered, so the count stays balanced. A scripted failure wins
    // over an abort.
    if (!FProduct->Failure.empty()) throw Exception(FProduct->Failure);
    resultMsg = FAborted ? "Import interrupted by the user." : "ran " + projectFile;
    return FAborted ? 3 : FProduct->Code;
  }
  // Comes from another thread while Execute sleeps, which has released the lock by then. Each call
  // counts, so a test expecting Aborts to be 1 also notices a second call.
  void Abort() override {
    std::lock_guard<std::mutex> g(FProduct->Lock);
    FAborted = true;
    ++FProduct->Aborts;
    FProduct->Wake.notify_all();
  }

 private:
  // Shared with the fixture and with each other wrapper of the same test, so one script steers the
  // runs of several engines.
  std::shared_ptr<TProduct> FProduct;
  bool FAborted = false;  // guarded by the product's lock
};

// Raw SQL on the task database, as another program would run it.
void Exec(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  // Runs all statements in the string, so several triggers can be created by one call. err stays
  // null on success, and sqlite3_free accepts null.
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

class SchedulerEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before anything asks for a folder; the other way round, DataDir could be that of the
    // user running the tests.
    Env.Set("XDG_CONFIG_HOME", Dir + "/config");
    RegisterServiceProducts();
    DataDir = SchedulerDataDir();
    // Messages may arrive from the threads of runs, hence the lock. Only mtError gets the prefix
    // "E "; every other type gets "I ", and the tests compare lines with that prefix.
    Log.AddListener([this](const std::string& msg, TMsgType type, TMsgSignificance) {
      std::lock_guard<std::mutex> g(LinesLock);
      Lines.push_back((type == TMsgType::mtError ? "E " : "I ") + msg);
    });
  }

  // Leaves the engine closed, for tests that expect Open() to fail or need a wake-up of their own.
  // The factory knows tool 1 alone and throws for other numbers, which is how a run that cannot
  // start is produced.
  std::unique_ptr<TSchedulerEngine> MakeEngine(std::function<void()> wakeUp = nullptr) {
    auto engine = std::make_unique<TSchedulerEngine>(
        Log,
        [product = Product](int32_t toolId) -> std::unique_ptr<TAppComExecWrapper> {
          if (toolId != 1) throw Exception(kUnknownApplication);
          return std::make_unique<TScriptedWrapper>(product);
        },
        std::move(wakeUp), DataDir);
    // StatusChanges has no lock, so the tests count on this callback arriving on their own thread.
    engine->OnStatusChanged = [this](const std::string& name) { StatusChanges.push_back(name); };
    return engine;
  }
  std::unique_ptr<TSchedulerEngine> OpenEngine() {
    auto engine = MakeEngine();
    engine->Open();
    return engine;
  }

  // A task due once, a year from now unless told otherwise.
  static std::unique_ptr<TTask> Task(const std::string& name, int toolId = 1, TDateTime due = Now() + 365) {
    auto t = std::make_unique<TTask>();
    t->Schedule->SetDefaults(Now());
    t->Schedule->Name = name;
    t->Schedule->TaskType = TSchedulerTaskType::ttRunOnce;
    t->Schedule->RunOnceDate = due;
    t->Action.ToolID = toolId;
    // The name decides the paths: "copy" gives "/p/copy.xml", which the scripted product repeats
    // as "ran /p/copy.xml". The files need not exist, since the wrapper never opens them.
    t->Action.ProjectFile = "/p/" + name + ".xml";
    t->Action.LogFile = "/p/" + name + ".log";
    return t;
  }

  // Handles the engine's messages until the condition holds (at most 20 seconds).
  template <class Cond>
  bool PumpUntil(TSchedulerEngine& engine, Cond cond) {
    // The condition is tested before the first message is handled, so one that already holds
    // returns at once. Short slices of 20 ms have it looked at again even when no message comes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!cond()) {
      if (std::chrono::steady_clock::now() > end) return false;
      engine.ProcessMessages(std::chrono::milliseconds(20));
    }
    return true;
  }
  // Returns at once when nothing runs, so it can follow a RunTask but cannot wait for a task that
  // has yet to become due.
  bool PumpUntilIdle(TSchedulerEngine& engine) {
    return PumpUntil(engine, [&] { return engine.RunningCount() == 0; });
  }

  // Gives one row per recorded run, the result's name and its message, such as "trSuccess ran
  // /p/long.xml".
  std::vector<std::string> History(TSchedulerEngine& engine, const std::string& name) {
    TTaskHistoryCollection list;
    engine.GetTaskHistory(name, 0, list);
    std::vector<std::string> rows;
    for (int i = 0; i < list.Count(); ++i)
      rows.push_back(TaskResultNames()[size_t(list.Items(i).ExecResult)] + " " + list.Items(i).ResultMsg);
    return rows;
  }
  bool Logged(const std::string& line) {
    std::lock_guard<std::mutex> g(LinesLock);
    return std::find(Lines.begin(), Lines.end(), line) != Lines.end();
  }
  std::string DatabaseFile() const { return DataDir + "/SchedulerDB.db"; }

  std::string Dir = testenv::MakeTempDir("engine");
  testenv::EnvOverride Env;
  std::string DataDir;
  // The engines' callbacks point into this fixture. Tests keep their engines in local variables,
  // which are gone before these members are destroyed.
  TEventLog Log;
  std::mutex LinesLock;
  std::vector<std::string> Lines;
  std::vector<std::string> StatusChanges;
  std::shared_ptr<TProduct> Product = std::make_shared<TProduct>();
};

using Names = std::vector<std::string>;

Names TaskNames(const TSchedulerEngine& engine) {
  Names names;
  for (int i = 0; i < engine.TaskCount(); ++i) names.push_back(engine.Tasks(i).Name());
  return names;
}

}  // namespace

TEST_F(SchedulerEngineTest, TasksAndOptionsAreKeptAcrossEngines) {
  {
    auto engine = OpenEngine();
    EXPECT_TRUE(engine->IsOpen());
    EXPECT_TRUE(engine->IsActive());
    engine->AddTask(Task("copy"));
    engine->AddTask(Task("Copy"));  // another name for the engine and the database
    engine->AddTask(Task("gone"));
    try {
      // A duplicate name throws, while an unknown name given to DeleteTask or UpdateTask below
      // only returns false and logs a line.
      engine->AddTask(Task("copy"));
      ADD_FAILURE() << "a duplicate name was taken";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "Task 'copy' is already exist. Please rename the task.");
    }
    auto changed = Task("copy");
    changed->Action.ProjectFile = "/p/changed.xml";
    EXPECT_TRUE(engine->UpdateTask(std::move(changed)));
    EXPECT_TRUE(engine->DeleteTask("gone"));
    EXPECT_FALSE(engine->DeleteTask("never"));
    EXPECT_FALSE(engine->UpdateTask(Task("never")));
    // Changed in memory only; Close() writes it, and the second engine must read 7 instead of the
    // default 100.
    engine->Options().MaxLogItems = 7;
    engine->Close();
  }
  for (const char* line :
       {"I Scheduler engine: Storage is opened.", "I Scheduler engine: Opened.", "I Task 'copy' is added.",
        "I Task 'copy' is updated.", "I Task 'gone' is deleted.", "I DeleteTask: 'never' task not found.",
        "I UpdateTask: never task not found!", "I Scheduler engine: Storage is closed.", "I Scheduler engine: Closed."})
    EXPECT_TRUE(Logged(line)) << line;
  EXPECT_TRUE(FileExists(DataDir + "/config.xml"));

  auto engine = OpenEngine();
  // Added as "copy", then "Copy", but read back with the capital letter first: the order is not
  // that of adding.
  EXPECT_EQ(TaskNames(*engine), (Names{"Copy", "copy"}));
  EXPECT_EQ(engine->Tasks(1).Action.ProjectFile, "/p/changed.xml");
  EXPECT_EQ(engine->Options().MaxLogItems, 7);
  EXPECT_EQ(engine->Options().DataDir, DataDir + "/");
}

TEST_F(SchedulerEngineTest, ChangesTheDatabaseRefusesLeaveTheTasksAsTheyWere) {
  {
    auto engine = OpenEngine();
    engine->AddTask(Task("kept"));
    engine->Close();
  }
  // The triggers are created while no engine is open. Each one makes its kind of statement fail,
  // so the next engine opens normally and can read, but cannot change its tasks.
  Exec(DatabaseFile(),
       "create trigger no_insert before insert on task begin select raise(abort, 'refused by the test'); end;"
       "create trigger no_update before update on task begin select raise(abort, 'refused by the test'); end;"
       "create trigger no_delete before delete on task begin select raise(abort, 'refused by the test'); end;");
  auto engine = OpenEngine();
  EXPECT_THROW(engine->AddTask(Task("new")), ETaskStorageError);
  // A separate object carries the change, so the engine's own task must still show "/p/kept.xml"
  // after the refusal.
  auto changed = Task("kept");
  changed->Action.ProjectFile = "/p/changed.xml";
  EXPECT_THROW(engine->UpdateTask(std::move(changed)), ETaskStorageError);
  EXPECT_THROW(engine->DeleteTask("kept"), ETaskStorageError);
  auto bad = Task("bad");
  bad->Schedule->TaskType = TSchedulerTaskType::ttRecurring;
  bad->Schedule->RepeatInterval = 0;
  EXPECT_THROW(engine->AddTask(std::move(bad)), ETaskError);

  EXPECT_EQ(TaskNames(*engine), Names{"kept"});
  EXPECT_EQ(engine->Tasks(0).Action.ProjectFile, "/p/kept.xml");
  EXPECT_EQ(engine->GetTaskActivity("new"), nullptr);
  // Nothing refused was scheduled: a refused task never becomes due.
  EXPECT_TRUE(engine->RunTask("kept"));
  EXPECT_TRUE(PumpUntilIdle(*engine));
  EXPECT_FALSE(engine->RunTask("new"));
}

TEST_F(SchedulerEngineTest, RunIsRecordedInActivityAndHistory) {
  auto engine = OpenEngine();
  engine->AddTask(Task("now"));
  engine->AddTask(Task("due", 1, Now() + 0.3 * kSecond));

  ASSERT_TRUE(engine->RunTask("now"));
  // The product is not held, so its thread may be done already. This expects Started to stay true
  // until the engine handles its messages.
  EXPECT_TRUE(engine->GetTaskActivity("now")->Started);
  // Both halves are needed: the count of running tasks can be 0 between the end of "now" and the
  // start of "due".
  ASSERT_TRUE(PumpUntil(*engine, [&] { return Product->StartedRuns() == 2 && engine->RunningCount() == 0; }));
  // A second look: the run-once task runs once.
  engine->ProcessMessages(std::chrono::milliseconds(600));
  EXPECT_EQ(Product->StartedRuns(), 2);

  for (const char* name : {"now", "due"}) {
    SCOPED_TRACE(name);
    const TTaskActivity* a = engine->GetTaskActivity(name);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->Started);
    EXPECT_EQ(a->LastRun, a->RunDate);
    EXPECT_EQ(a->LastRunResult, TTaskResult::trSuccess);
    EXPECT_EQ(a->LastRunMsg, std::string("ran /p/") + name + ".xml");
    // Messages are joined by CR LF, with none after the last.
    EXPECT_EQ(a->LastRunLog, "Reading the project\r\n2 of 2 object(s) has been copied successfully.");
    TTaskHistoryCollection history;
    engine->GetTaskHistory(name, 0, history);
    ASSERT_EQ(history.Count(), 1);
    EXPECT_EQ(history.Items(0).StartTime, a->LastRun);
    EXPECT_GE(history.Items(0).FinishTime, history.Items(0).StartTime);
    EXPECT_EQ(engine->GetHistoryLog(history.Items(0).ID), a->LastRunLog);
    EXPECT_TRUE(Logged(std::string("I Scheduler engine: ") + name + " task is started."));
  }
  EXPECT_EQ(engine->GetTaskActivity("due")->NextRunDate, kNeverAgain);
  // The two runs may overlap, so the order of the notices is not fixed; sorting leaves just their
  // number per task to compare.
  std::sort(StatusChanges.begin(), StatusChanges.end());
  EXPECT_EQ(StatusChanges, (Names{"due", "due", "now", "now"})) << "each run's start and end";
  EXPECT_EQ(engine->GetTaskActivity("none"), nullptr);
  EXPECT_TRUE(Logged("I GetTaskActivity: none task not found!"));
}

// A run's thread that fails to hand on its end (the wake-up of the engine's thread fails)
// is reported, and its run is recorded once, from what was posted or what the thread kept.
TEST_F(SchedulerEngineTest, AFailedHandingOnOfARunIsReportedAndTheRunRecorded) {
  auto engine = MakeEngine([] { throw Exception("the event loop is gone"); });
  engine->Open();
  engine->AddTask(Task("lost"));
  // The second round shows that the failed wake-up did not leave the task marked as started. Two
  // history rows after two runs mean that no run was lost or recorded twice.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(engine->RunTask("lost")) << "the task is free to run again";
    ASSERT_TRUE(PumpUntilIdle(*engine));
    const TTaskActivity* a = engine->GetTaskActivity("lost");
    EXPECT_FALSE(a->Started);
    EXPECT_EQ(a->LastRunResult, TTaskResult::trSuccess);
    EXPECT_EQ(a->LastRunMsg, "ran /p/lost.xml");
  }
  EXPECT_EQ(History(*engine, "lost"), (Names{"trSuccess ran /p/lost.xml", "trSuccess ran /p/lost.xml"}));
  // Held to the end of the test, so Logged(), which takes the same lock, must not be called below.
  // Being declared after the engine, it is released before the engine's destructor can log.
  std::lock_guard<std::mutex> g(LinesLock);
  EXPECT_EQ(std::count(Lines.begin(), Lines.end(),
                       "E Task 'lost': handing on the end of its run failed: the event loop is gone"),
            2);
  for (const std::string& line : Lines) EXPECT_EQ(line.find("IndexOf"), std::string::npos) << line;
}

TEST_F(SchedulerEngineTest, RunningTaskRules) {
  auto engine = OpenEngine();
  engine->AddTask(Task("long"));
  // Held before the start, or the run could be over before the rules are tried.
  Product->Hold();
  ASSERT_TRUE(engine->RunTask("long"));
  Product->WaitRunning();
  const TDateTime runDate = engine->GetTaskActivity("long")->RunDate;

  try {
    engine->RunTask("long");
    ADD_FAILURE() << "a second run started";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "RunTask: long task is already started!");
  }
  EXPECT_THROW(engine->DeleteTask("long"), Exception);
  EXPECT_FALSE(engine->AbortTask("other"));
  EXPECT_TRUE(Logged("I StopTask: other task not found!"));

  // Changed while it runs, to become due at once: the run goes on, the due moment is refused.
  auto changed = Task("long", 1, Now() + 0.2 * kSecond);
  // The run in progress keeps the project it started with: its result names "/p/long.xml", while
  // the task already holds "/p/changed.xml".
  changed->Action.ProjectFile = "/p/changed.xml";
  ASSERT_TRUE(engine->UpdateTask(std::move(changed)));
  EXPECT_TRUE(engine->GetTaskActivity("long")->Started);
  ASSERT_TRUE(
      PumpUntil(*engine, [&] { return Logged("E Unable to run task: RunTask: long task is already started!"); }));

  // Pausing does not stop the run.
  engine->SetActive(false);
  EXPECT_FALSE(engine->IsActive());
  EXPECT_EQ(engine->RunningCount(), 1);
  Product->Let();
  ASSERT_TRUE(PumpUntilIdle(*engine));
  // Still 1: the due moment that was refused is not made up for once the run ends.
  EXPECT_EQ(Product->StartedRuns(), 1);
  const TTaskActivity* a = engine->GetTaskActivity("long");
  EXPECT_EQ(a->LastRun, runDate) << "recorded for the updated task";
  EXPECT_EQ(a->LastRunMsg, "ran /p/long.xml");
  EXPECT_EQ(History(*engine, "long"), Names{"trSuccess ran /p/long.xml"});
  EXPECT_EQ(engine->Tasks(0).Action.ProjectFile, "/p/changed.xml");
  EXPECT_TRUE(engine->DeleteTask("long"));
}

TEST_F(SchedulerEngineTest, CloseAbortsTheRunsAndRecordsThem) {
  {
    auto engine = OpenEngine();
    engine->AddTask(Task("long"));
    Product->Hold();
    ASSERT_TRUE(engine->RunTask("long"));
    Product->WaitRunning();
    // Let() is never called here, so only an abort can end the run. Close() has to wait for that
    // and record the result without any ProcessMessages from the test.
    engine->Close();
    EXPECT_EQ(engine->RunningCount(), 0);
  }
  EXPECT_EQ(Product->Aborts, 1);
  // A new engine shows that the aborted run reached the database and not just the first engine's
  // memory.
  auto engine = OpenEngine();
  EXPECT_EQ(History(*engine, "long"), Names{"trAbort Import interrupted by the user."});
}

TEST_F(SchedulerEngineTest, FailingRunsAreRecorded) {
  struct Case {
    const char* name;
    int toolId;
    int code;
    const char* failure;
    const char* history;
  };
  // The codes give 1 trFailure, 2 trErrors and 7, which has no meaning of its own, trNone. For
  // tool 1000 the factory throws before any product runs, yet RunTask still returns true and the
  // failure goes into the history.
  const Case cases[] = {
      {"unknown product", 1000, 0, "", "trFailure Unable to start: Unknown Application!"},
      {"product fails", 1, 0, "Cannot connect to the source database",
       "trFailure Cannot connect to the source database"},
      {"product failure code", 1, 1, "", "trFailure ran /p/product failure code.xml"},
      {"completed with errors", 1, 2, "", "trErrors ran /p/completed with errors.xml"},
      {"code out of range", 1, 7, "", "trNone ran /p/code out of range.xml"},
  };
  auto engine = OpenEngine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the task starts and after the previous one is idle, as the wrapper reads both at
    // the end of its run. An empty Failure means no exception.
    Product->Code = c.code;
    Product->Failure = c.failure;
    engine->AddTask(Task(c.name, c.toolId));
    ASSERT_TRUE(engine->RunTask(c.name));
    ASSERT_TRUE(PumpUntilIdle(*engine));
    EXPECT_EQ(History(*engine, c.name), Names{c.history});
    EXPECT_FALSE(engine->GetTaskActivity(c.name)->Started);
  }
}

TEST_F(SchedulerEngineTest, OlderInstallationIsTakenOver) {
  // An older installation: its settings in the registry, its database in a folder of its own.
  const std::string oldDir = Dir + "/old";
  {
    // The block ends the old storage before the file's size is taken and before an engine reads
    // it.
    TTaskStorage old(Log);
    old.Open(oldDir);
    old.AddTask(*Task("from the old folder"));
  }
  {
    TRegistry reg;
    // Written before any engine has opened, while there is no options file yet; that is the state
    // in which the registry is consulted.
    ASSERT_TRUE(reg.OpenKey(TSchedulerAppConsts::Instance().GetRegistryKey(), true));
    reg.WriteBool("NoticeOnMinimize", false);
    reg.WriteBool("PauseScheduler", true);
    reg.WriteString("DataDir", oldDir + "/");
  }
  const auto oldSize = fs::file_size(oldDir + "/SchedulerDB.db");
  {
    auto engine = OpenEngine();
    EXPECT_EQ(TaskNames(*engine), Names{"from the old folder"});
    EXPECT_FALSE(engine->Options().NoticeOnMinimize);
    EXPECT_TRUE(engine->Options().PauseScheduler);
    EXPECT_EQ(engine->Options().DataDir, DataDir + "/") << "the new folder stays the options' folder";
    engine->AddTask(Task("new"));
    engine->Close();
  }
  // "new" was added after the takeover, so an unchanged size shows that it went into the copy.
  EXPECT_EQ(fs::file_size(oldDir + "/SchedulerDB.db"), oldSize) << "the old database stays as it was";
  EXPECT_EQ(fs::status(DatabaseFile()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // From now on the options file is read; the registry is not looked at again.
  fs::remove(DatabaseFile());
  // The database is gone but the options file written by Close() remains. An empty task list shows
  // that the old database was not copied again, and PauseScheduler now comes from the file.
  auto engine = OpenEngine();
  EXPECT_EQ(engine->TaskCount(), 0) << "no second copy";
  EXPECT_TRUE(engine->Options().PauseScheduler);
}

TEST_F(SchedulerEngineTest, DatabaseThatCannotOpenFailsOpenUntilMended) {
  {
    // Opened and closed just to have a valid options file to alter.
    auto engine = OpenEngine();
    engine->Close();
  }
  // The options name a folder below a plain file.
  std::ofstream(Dir + "/file") << "x";
  std::string config;
  {
    std::ifstream in(DataDir + "/config.xml");
    config.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string good = "<DataDir>" + DataDir + "/</DataDir>";
  // Without this check a missing entry would make replace() throw for a position past the end.
  ASSERT_NE(config.find(good), std::string::npos);
  std::ofstream(DataDir + "/config.xml") << config.replace(config.find(good), good.size(),
                                                           "<DataDir>" + Dir + "/file/db/</DataDir>");
  auto engine = MakeEngine();
  // The options file itself can still be read from DataDir; it is the database folder that cannot
  // be created, because "file" is not a folder.
  EXPECT_THROW(engine->Open(), ETaskStorageError);
  EXPECT_FALSE(engine->IsOpen());
  EXPECT_THROW(engine->AddTask(Task("x")), ETaskStorageError);  // "Storage is closed!"

  fs::remove(Dir + "/file");
  // The same engine object is opened again, so the failed attempt must leave nothing behind that
  // prevents it. Open() also creates the missing folders, both "file" and "db".
  engine->Open();
  EXPECT_TRUE(engine->IsOpen());
  engine->AddTask(Task("x"));
  EXPECT_TRUE(DirectoryExists(Dir + "/file/db"));
}
