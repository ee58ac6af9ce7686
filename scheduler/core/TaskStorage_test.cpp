/*
 * Runs the task store against real SQLite files in temporary folders, one folder per fixture, with
 * a listener that collects what the store logs. Tests act through the store and then look at the
 * file through a second connection of their own, so they see what was committed and not what the
 * store remembers. They cover round trips of the fields, refused writes, emptied and foreign
 * files, upgrades of older layouts, history, and a read-only file. Error texts are compared word
 * for word, so a change of wording in the store has to be made here too.
 */
#include "TaskStorage.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "EventLog.h"
#include "Folders.h"
#include "TestEnv.h"

namespace {

// A date that cannot be parsed marks the test as failed but does not stop it, as the function has
// to return a value.
TDateTime D(const char* text) {
  TDateTime v = 0;
  if (!TryISOToDateTime(text, v)) ADD_FAILURE() << "bad date in test: " << text;
  return v;
}

// The defaults are taken from a fixed moment instead of the clock, so the timetable is the same in
// every run. The repeat interval they give is 1, which later tests count on.
std::unique_ptr<TTask> MakeTask(const std::string& name, int toolId = 1) {
  auto t = std::make_unique<TTask>();
  TSchedulerTask& s = *t->Schedule;
  s.SetDefaults(D("2024-03-13 14:25:30.125"));
  s.Name = name;
  t->Action.ToolID = toolId;
  t->Action.ProjectFile = "/home/u/projects/" + name + ".xml";
  t->Action.LogFile = "/home/u/logs/" + name + ".log";
  t->Action.AppParams = "-x";
  return t;
}

// Raw SQL on the store's file, as another program would see it.
std::string Query(const std::string& file, const std::string& sql) {
  // Columns are joined by "|" and rows by ";": the rows (a, b) and (c, NULL) give "a|b;c|NULL".
  // The separator is chosen before each value: "|" inside a row, ";" at the start of a later row,
  // none at the very start. No rows give an empty string.
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::string out;
  sqlite3_exec(
      db, sql.c_str(),
      [](void* p, int n, char** values, char**) {
        auto& s = *static_cast<std::string*>(p);
        for (int i = 0; i < n; ++i)
          s += std::string(i ? "|" : (s.empty() ? "" : ";")) + (values[i] ? values[i] : "NULL");
        return 0;
      },
      &out, nullptr);
  sqlite3_close(db);
  return out;
}

// sqlite3_open creates a missing file, which is how tests build databases that the store did not
// make. Foreign keys are not switched on here, unlike in the store's own connection.
void Exec(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // In a helper, ASSERT leaves the helper and not the test that called it.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

// Returns the message instead of letting the exception out, so one comparison covers both a wrong
// message and a call that unexpectedly succeeds, which yields "no error".
template <class F>
std::string ErrorOf(F f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

// Takes the override of file modes out of this thread's effective capabilities while it
// lives, so that a read-only file is read-only for root too.
class TObeyFileModes {
 public:
  // An ordinary user is bound by file modes anyway, so nothing is changed and nothing has to be
  // restored. For root the capability is dropped, and Active stays false when a system call fails,
  // which lets the test skip itself.
  TObeyFileModes() {
    if (geteuid() != 0) {
      FActive = true;
      return;
    }
    // Process id 0 means the calling thread. Version 3 of the interface passes the capabilities in
    // two structs of 32 bits each, hence the arrays of two.
    FHeader = {_LINUX_CAPABILITY_VERSION_3, 0};
    if (syscall(SYS_capget, &FHeader, FSaved) != 0) return;
    __user_cap_data_struct reduced[2] = {FSaved[0], FSaved[1]};
    // Taken out of the effective set and left in the permitted one, so the destructor can put it
    // back.
    reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    FActive = syscall(SYS_capset, &FHeader, reduced) == 0;
    // Restoring is tied to a successful drop, so the destructor does not write back a state that
    // was not read or not changed.
    FRestore = FActive;
  }
  ~TObeyFileModes() {
    if (FRestore) syscall(SYS_capset, &FHeader, FSaved);
  }
  bool Active() const { return FActive; }

 private:
  __user_cap_header_struct FHeader{};
  __user_cap_data_struct FSaved[2]{};
  bool FActive = false;
  bool FRestore = false;
};

struct TaskStorage : ::testing::Test {
  void SetUp() override {
    // The two lower folders are not made here, so the first Open has to create both levels.
    Folder = testenv::MakeTempDir("taskstore") + "/data/scheduler";
    File = Folder + "/SchedulerDB.db";
    // Keeps the text alone; type and significance of a message are not recorded.
    LogId = Log.AddListener([this](const std::string& m, TMsgType, TMsgSignificance) { Logged.push_back(m); });
  }
  std::string Folder, File;
  TEventLog Log;
  TEventLog::TListenerId LogId = 0;
  std::vector<std::string> Logged;
};

}  // namespace

TEST_F(TaskStorage, CreatesTheFileAndKeepsEveryField) {
  TTaskStorage store(Log);
  store.Open(Folder);
  struct stat st {};
  ASSERT_EQ(stat(File.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "owner-only database file";
  ASSERT_EQ(stat(Folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(store.LoadTasks()->Count(), 0);

  // Values differ from one another and from the defaults where possible, so two swapped columns
  // would show. The dates carry milliseconds to prove that day numbers survive the trip exactly.
  auto full = MakeTask("Nightly copy", 4);
  TSchedulerTask& s = *full->Schedule;
  s.TaskType = TSchedulerTaskType::ttRunOnce;
  s.StartDate = D("2024-03-01");
  s.RepeatPeriod = TSchedulerTaskRepeatPeriod::rpHour;
  s.RepeatInterval = 3;
  s.ExecuteTime = D("2024-03-13 09:15:42.987");
  s.FinishByDate = true;
  s.FinishDate = D("2024-12-31 23:59:59.999");
  s.Disabled = true;
  s.RunOnceDate = D("2024-04-02 06:07:08.009");
  s.WeekDays = {TSchedulerTaskWeekDay::wdTuesday, TSchedulerTaskWeekDay::wdSunday};
  s.StartAtMinute = 59;
  s.StartAtSecond = 7;
  full->Action.ProjectFile = std::string(400, 'p') + ".xml";  // no 255-character limit
  store.AddTask(*full);
  store.AddTask(*MakeTask("nightly copy"));  // names are compared exactly
  store.AddTask(*MakeTask("A first"));
  // Pins the stored numbers, which files on disk depend on: 1025 is 1024 + 1, one bit for each of
  // the two days, then 2 for rpHour and 1 for ttRunOnce.
  EXPECT_EQ(Query(File, "select week_days, task_repeatperiod, task_type from task where name = 'Nightly copy'"),
            "1025|2|1");

  auto tasks = store.LoadTasks();
  ASSERT_EQ(tasks->Count(), 3);
  // Capitals sort before small letters, so "Nightly copy" precedes "nightly copy".
  EXPECT_EQ(tasks->Items(0).Name(), "A first");
  EXPECT_EQ(tasks->Items(1).Name(), "Nightly copy");
  EXPECT_EQ(tasks->Items(2).Name(), "nightly copy");
  const TTask& back = tasks->Items(1);
  const TSchedulerTask& b = *back.Schedule;
  EXPECT_EQ(back.Action.ToolID, 4);
  EXPECT_EQ(back.Action.ProjectFile, full->Action.ProjectFile);
  EXPECT_EQ(back.Action.LogFile, full->Action.LogFile);
  EXPECT_EQ(back.Action.AppParams, "-x");
  EXPECT_EQ(b.TaskType, s.TaskType);
  EXPECT_EQ(b.StartDate, s.StartDate);
  EXPECT_EQ(b.RepeatPeriod, s.RepeatPeriod);
  EXPECT_EQ(b.RepeatInterval, 3);
  EXPECT_EQ(b.ExecuteTime, s.ExecuteTime);
  EXPECT_TRUE(b.FinishByDate);
  EXPECT_EQ(b.FinishDate, s.FinishDate);
  EXPECT_TRUE(b.Disabled);
  EXPECT_EQ(b.RunOnceDate, s.RunOnceDate);
  EXPECT_EQ(b.WeekDays, s.WeekDays);
  EXPECT_EQ(b.StartAtMinute, 59);
  EXPECT_EQ(b.StartAtSecond, 7);
  EXPECT_EQ(b.NextRunDate, 0);
  EXPECT_FALSE(back.Activity.Started);

  // s refers to the timetable inside full, so the update below sees the new interval. The name is
  // unchanged, because it selects the row.
  s.RepeatInterval = 5;
  full->Action.ToolID = 2;
  store.UpdateTask(*full);
  EXPECT_EQ(Query(File, "select app_code, task_repeatinterval from task where name = 'Nightly copy'"), "2|5");
  store.DeleteTask("A first");
  EXPECT_EQ(store.LoadTasks()->Count(), 2);

  // Reopening finds the same tasks and writes nothing.
  store.Close();
  store.Open(Folder);
  EXPECT_EQ(store.LoadTasks()->Count(), 2);
}

TEST_F(TaskStorage, RefusedWritesChangeNothing) {
  TTaskStorage store(Log);
  // Asked before the first Open, so no connection exists yet.
  EXPECT_EQ(ErrorOf([&] { store.LoadTasks(); }), "Storage is closed!");
  store.Open(Folder);
  store.AddTask(*MakeTask("kept"));

  auto bad = MakeTask("looping");
  bad->Schedule->RepeatInterval = 0;
  EXPECT_EQ(ErrorOf([&] { store.AddTask(*bad); }), "Task 'looping': the repeat interval must be 1 or more, not 0.");
  auto keptBad = MakeTask("kept");
  // A row named "kept" exists, so this refusal can come from validation alone and not from a
  // missing row.
  keptBad->Schedule->StartAtSecond = 75;
  EXPECT_EQ(ErrorOf([&] { store.UpdateTask(*keptBad); }),
            "Task 'kept': the second of per-minute runs must lie between 0 and 59, not 75.");
  EXPECT_EQ(ErrorOf([&] { store.AddTask(*MakeTask("kept")); }),
            "Unable to add task 'kept': the scheduler database '" + File + "' already holds a task of that name.");
  EXPECT_EQ(ErrorOf([&] { store.UpdateTask(*MakeTask("ghost")); }), "Unable to find task 'ghost'!");
  EXPECT_EQ(ErrorOf([&] { store.DeleteTask("ghost"); }), "Unable to find task 'ghost'!");
  // One row with the original interval 1 and second 0 shows that none of the five refused calls
  // left a trace.
  EXPECT_EQ(Query(File, "select name, task_repeatinterval, minute_on_second from task"), "kept|1|0");

  std::string fromOtherThread;
  // ErrorOf catches inside the thread, since an exception leaving a thread function would end the
  // process. The join comes before the string is read.
  std::thread([&] { fromOtherThread = ErrorOf([&] { store.LoadTasks(); }); }).join();
  EXPECT_EQ(fromOtherThread, "The scheduler database '" + File + "' is used from a thread that did not open it.");
  store.Close();
  EXPECT_EQ(ErrorOf([&] { store.DeleteTask("kept"); }), "Storage is closed!");

  std::filesystem::remove(File);
  // The file is neither missing nor 0 bytes long, so the store may not replace it and has to pass
  // on SQLite's own reason.
  std::ofstream(File) << "this is a text file, not a database, and it is long enough to show it";
  EXPECT_EQ(ErrorOf([&] { store.Open(Folder); }),
            "Unable to open the scheduler database '" + File + "'.\r\nfile is not a database");
  EXPECT_FALSE(store.IsOpen());
}

TEST_F(TaskStorage, AnEmptiedFileIsMadeAnewAndAFileWithoutTasksIsRefused) {
  {
    TTaskStorage store(Log);
    store.Open(Folder);
    store.AddTask(*MakeTask("lost"));
  }
  ASSERT_TRUE(std::filesystem::exists(File));
  // The block above has ended, so the store has closed the file before it is cut to 0 bytes.
  std::filesystem::resize_file(File, 0);
  {
    TTaskStorage store(Log);
    store.Open(Folder);
    ASSERT_EQ(Logged.size(), 1u);
    EXPECT_EQ(Logged[0], "The scheduler database '" + File +
                             "' was empty (0 bytes): it has been made anew without tasks and history.");
    EXPECT_EQ(store.LoadTasks()->Count(), 0);
    store.AddTask(*MakeTask("new"));
    EXPECT_EQ(Query(File, "select name from task"), "new");
  }
  {
    TTaskStorage store(Log);
    store.Open(Folder);
    // After the rebuild the file has content again, so it no longer counts as emptied and the
    // count stays at 1.
    EXPECT_EQ(Logged.size(), 1u) << "a store of the current layout opens without a word";
  }

  // Files that exist and are databases, but hold no task table: refused, and left as they are.
  const struct {
    // The last case is the subtle one: dropping its table leaves no object but a file that still
    // has pages. Its size is above 0, so it is refused although it looks as blank inside as an
    // emptied store.
    const char* name;
    const char* sql;
  } cases[] = {
      {"another program's database",
       "create table notes (id integer primary key, body text);"
       " insert into notes values (1, 'keep me')"},
      {"only the history survived",
       "create table task_log (id integer primary key, task_name text, log text);"
       " insert into task_log values (1, 'keep me', 'line')"},
      {"a database with no table left", "create table gone (x); drop table gone"},
  };
  for (const auto& c : cases) {
    // The first round removes the store made above, later rounds the file of the case before.
    std::filesystem::remove(File);
    Exec(File, c.sql);
    const auto size = std::filesystem::file_size(File);
    ASSERT_GT(size, 0u) << c.name;
    // Schema and file size are noted before Open and compared afterwards, to show that the refusal
    // wrote nothing.
    const std::string before = Query(File, "select type, name from sqlite_master order by name");
    TTaskStorage store(Log);
    EXPECT_EQ(ErrorOf([&] { store.Open(Folder); }),
              "Unable to open the scheduler database '" + File +
                  "'.\r\nthe file holds no task table (it is damaged or not a task store)")
        << c.name;
    EXPECT_FALSE(store.IsOpen()) << c.name;
    EXPECT_EQ(Query(File, "select type, name from sqlite_master order by name"), before) << c.name;
    EXPECT_EQ(std::filesystem::file_size(File), size) << c.name;
  }
  // A refusal reaches the caller as an exception and is not logged, so the one message is still
  // that of the emptied file.
  EXPECT_EQ(Logged.size(), 1u);
}

TEST_F(TaskStorage, UpgradesOlderLayouts) {
  struct Case {
    const char* name;
    const char* columns;  // the task table's columns besides the oldest layout's
    const char* values;
    const char* expected;  // task_type|week_days|hour_on_minute|minute_on_second after the upgrade
    bool runOnceDateSet;   // the upgrade sets the run-once date to its own moment
  };
  // In the first case all five columns are added: 0 is ttRecurring and 4096 is wdMonday alone. In
  // the second, type 1, date 45000.5 and days 1 are already there and must stay, while the two
  // offsets are added as 0.
  const Case cases[] = {
      {"oldest layout", "", "", "0|4096|0|0", true},
      {"only the offsets missing", ", task_type int, task_runoncedate date, week_days int", ", 1, 45000.5, 1",
       "1|1|0|0", false},
  };
  for (const auto& c : cases) {
    const std::string folder = testenv::MakeTempDir("taskstore");
    const std::string file = folder + "/SchedulerDB.db";
    // The older files declare other column types, such as date and varchar(255), so this also
    // checks that their values read back. The execute time 0.375 is a day fraction: 0.375 * 24 =
    // 9, so 09:00.
    Exec(file, std::string("create table task (name varchar(255) not null constraint pk_name primary key,"
                           " app_code integer not null, app_project varchar(255), app_params varchar(255),"
                           " app_log varchar(255), task_disabled logical not null, task_repeatinterval integer not"
                           " null, task_startdate date, task_finishdate date, task_executetime time,"
                           " task_finishbydate logical, task_repeatperiod int not null, task_lastrun date,"
                           " task_lastresult int") +
                   c.columns +
                   ");"
                   " create table task_log (id integer primary key autoincrement, task_name varchar(255) not null"
                   " references task(name) on delete cascade on update cascade, startdate date, finishdate date,"
                   " resultcode int, resultmsg varchar(255), log memo);"
                   " insert into task values ('old task', 1, '/p.xml', '', '/p.log', 0, 2, 45000, 45100, 0.375, 0,"
                   " 3, null, null" +
                   c.values +
                   ");"
                   " insert into task_log (task_name, startdate, finishdate, resultcode, resultmsg, log)"
                   " values ('old task', 44999, 44999.1, 1, 'done', 'line');");
    // The upgrade fills the run-once date from the clock, so the test brackets it between two
    // readings. The margin of 1e-8 days is a little under a millisecond, for rounding.
    const TDateTime before = Now();
    TTaskStorage store(Log);
    store.Open(folder);
    const TDateTime after = Now();
    EXPECT_EQ(Query(file, "select task_type, week_days, hour_on_minute, minute_on_second from task"), c.expected)
        << c.name;
    auto tasks = store.LoadTasks();
    ASSERT_EQ(tasks->Count(), 1) << c.name;
    const TSchedulerTask& s = *tasks->Items(0).Schedule;
    EXPECT_EQ(s.RepeatInterval, 2) << c.name;
    EXPECT_EQ(s.ExecuteTime, 0.375) << c.name;
    if (c.runOnceDateSet) {
      EXPECT_GE(s.RunOnceDate, before - 1e-8) << c.name;
      EXPECT_LE(s.RunOnceDate, after + 1e-8) << c.name;
    } else {
      EXPECT_EQ(s.RunOnceDate, 45000.5) << c.name;
    }
    TTaskHistoryCollection h;
    store.GetTaskHistory("old task", 0, h);
    ASSERT_EQ(h.Count(), 1) << c.name;
    EXPECT_EQ(h.Items(0).ResultMsg, "done") << c.name;
    // The older file gets the history index and, from now on, foreign keys.
    store.DeleteTask("old task");
    // The history row goes because the store's connection enforces the cascade that the older
    // table already declares.
    EXPECT_EQ(Query(file, "select count(*) from task_log"), "0") << c.name;
    EXPECT_EQ(Query(file, "select count(*) from sqlite_master where name = 'task_log_task'"), "1") << c.name;
  }
}

TEST_F(TaskStorage, HistoryNewestFirstWithAwkwardNames) {
  TTaskStorage store(Log);
  store.Open(Folder);
  // Quotes, a semicolon and a comment mark would break a statement put together from text; as a
  // bound value the name comes through unchanged.
  const std::string name = "O'Brien's \"nightly\" copy; --";
  store.AddTask(*MakeTask(name));
  store.AddTask(*MakeTask("other"));
  const std::string longMsg(1000, 'm');
  // "1e5" as a log and "0042" as a message look like numbers: a column that converted them would
  // give back 100000 and 42.
  store.SaveTaskResult(name, TTaskResult::trSuccess, "first\r\nrun", "ok", D("2024-03-13 09:00"),
                       D("2024-03-13 09:01:02.003"));
  store.SaveTaskResult(name, TTaskResult::trErrors, "1e5", longMsg, D("2024-03-14 09:00"), D("2024-03-14 09:05"));
  store.SaveTaskResult(name, TTaskResult::trAbort, "", "0042", D("2024-03-15 09:00:00.250"), D("2024-03-15 09:02"));
  store.SaveTaskResult("other", TTaskResult::trFailure, "x", "failed", D("2024-03-15 10:00"), D("2024-03-15 10:01"));
  // The message after << is evaluated when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(Logged.empty()) << Logged.front();

  struct Case {
    int max;
    // 0 and -5 both mean no limit and give all three runs; 1 gives the newest, 2 the two newest.
    std::vector<std::string> messages;
  } cases[] = {{0, {"0042", longMsg, "ok"}}, {-5, {"0042", longMsg, "ok"}}, {1, {"0042"}}, {2, {"0042", longMsg}}};
  for (const auto& c : cases) {
    TTaskHistoryCollection h;
    // A record already in the list must be gone afterwards, since the query replaces the list and
    // does not append.
    h.Add().ResultMsg = "left over";
    store.GetTaskHistory(name, c.max, h);
    ASSERT_EQ(size_t(h.Count()), c.messages.size()) << c.max;
    for (int i = 0; i < h.Count(); ++i) {
      EXPECT_EQ(h.Items(i).ResultMsg, c.messages[size_t(i)]) << c.max;
      if (i) {
        EXPECT_LT(h.Items(i).ID, h.Items(i - 1).ID) << "newest first";
      }
    }
  }
  TTaskHistoryCollection h;
  store.GetTaskHistory(name, 0, h);
  // Index 2 is the oldest of the three runs, as the newest comes first.
  EXPECT_EQ(h.Items(2).StartTime, D("2024-03-13 09:00"));
  EXPECT_EQ(h.Items(2).FinishTime, D("2024-03-13 09:01:02.003"));
  EXPECT_EQ(h.Items(1).ExecResult, TTaskResult::trErrors);
  EXPECT_EQ(h.Items(0).ExecResult, TTaskResult::trAbort);
  EXPECT_EQ(store.GetHistoryLog(h.Items(2).ID), "first\r\nrun");
  EXPECT_EQ(store.GetHistoryLog(h.Items(1).ID), "1e5") << "text stays text";
  EXPECT_EQ(store.GetHistoryLog(99999), "");
  // The join finds the row when the task's last run equals the start in the history exactly, both
  // being the same stored number; 2 is trFailure.
  EXPECT_EQ(Query(File,
                  "select count(*) from task t join task_log l on l.task_name = t.name where t.name = 'other'"
                  " and t.task_lastrun = l.startdate and t.task_lastresult = 2"),
            "1")
      << "the task keeps its last run and result";

  store.ClearTaskHistory(name);
  store.GetTaskHistory(name, 0, h);
  EXPECT_EQ(h.Count(), 0);
  store.GetTaskHistory("other", 0, h);
  EXPECT_EQ(h.Count(), 1) << "another task's history stays";

  store.DeleteTask("other");
  // The history of the first task was cleared and "other" had one record, so after the cascade the
  // whole table is empty.
  EXPECT_EQ(Query(File, "select count(*) from task_log"), "0") << "deleting a task deletes its history";

  // The task is gone, so the update matches no row; the store logs this and returns normally,
  // without adding a history record.
  store.SaveTaskResult("other", TTaskResult::trSuccess, "", "", D("2024-03-16 10:00"), D("2024-03-16 10:01"));
  ASSERT_EQ(Logged.size(), 1u);
  EXPECT_EQ(Logged[0], "Unable to save the task execution result: Unable to find task 'other'!");
  EXPECT_EQ(Query(File, "select count(*) from task_log"), "0");
}

TEST_F(TaskStorage, ReadOnlyFileRefusesWritesAndKeepsMemory) {
  {
    TTaskStorage store(Log);
    store.Open(Folder);
    store.AddTask(*MakeTask("first"));
    store.AddTask(*MakeTask("second"));
    store.SaveTaskResult("first", TTaskResult::trSuccess, "log", "ok", D("2024-03-13 09:00"), D("2024-03-13 09:01"));
  }
  // Taken while the file is still writable, as the state that has to be found again at the end.
  const std::string before =
      Query(File, "select * from task order by name") + "#" + Query(File, "select * from task_log");
  ASSERT_EQ(chmod(File.c_str(), 0400), 0);
  {
    // Declared before the store, because write access is decided when the file is opened; it is
    // also destroyed after the store.
    TObeyFileModes obey;
    if (!obey.Active()) {
      // The mode is put back before skipping, so the file is not left read-only.
      chmod(File.c_str(), 0600);
      GTEST_SKIP() << "file modes cannot be enforced for this process (no capability control)";
    }
    TTaskStorage store(Log);
    // Opening works because the layout is current and nothing has to be written. Mode 0400 has no
    // bits for group or others, so Open leaves the mode alone too.
    store.Open(Folder);
    auto tasks = store.LoadTasks();
    ASSERT_EQ(tasks->Count(), 2);
    auto changed = MakeTask("first");
    changed->Schedule->RepeatInterval = 7;
    const std::string readonly = "attempt to write a readonly database";
    // The four writes would succeed on a writable file: "third" is a new name, and "first" and
    // "second" exist. The refusal therefore comes from the file alone.
    const struct {
      const char* what;
      std::function<void()> write;
      std::string expected;
    } writes[] = {
        {"add", [&] { store.AddTask(*MakeTask("third")); },
         "Unable to add task 'third' to the scheduler database '" + File + "': " + readonly},
        {"update", [&] { store.UpdateTask(*changed); },
         "Unable to update task 'first' in the scheduler database '" + File + "': " + readonly},
        {"delete", [&] { store.DeleteTask("second"); },
         "Unable to delete task 'second' from the scheduler database '" + File + "': " + readonly},
        {"clear history", [&] { store.ClearTaskHistory("first"); },
         "Unable to clear the history of task 'first' in the scheduler database '" + File + "': " + readonly},
    };
    for (const auto& w : writes) EXPECT_EQ(ErrorOf(w.write), w.expected) << w.what;
    // Kept out of the table above, because this call logs its failure and does not raise.
    store.SaveTaskResult("first", TTaskResult::trFailure, "", "x", D("2024-03-14 09:00"), D("2024-03-14 09:01"));
    ASSERT_EQ(Logged.size(), 1u);
    EXPECT_EQ(Logged[0], "Unable to save the task execution result: task 'first' in '" + File + "': " + readonly);

    EXPECT_EQ(changed->Schedule->RepeatInterval, 7) << "the task handed in is not touched";
    ASSERT_EQ(tasks->Count(), 2) << "tasks in memory stay";
    // The loaded task still has interval 1, although an update to 7 was tried with another object
    // of the same name.
    EXPECT_EQ(tasks->Items(0).Schedule->RepeatInterval, 1);
    TTaskHistoryCollection h;
    store.GetTaskHistory("first", 0, h);
    EXPECT_EQ(h.Count(), 1) << "reading still works";
  }
  // Store and capability guard are gone by now; the mode is restored, and the contents are
  // compared with the first snapshot.
  ASSERT_EQ(chmod(File.c_str(), 0600), 0);
  EXPECT_EQ(Query(File, "select * from task order by name") + "#" + Query(File, "select * from task_log"), before);
}
