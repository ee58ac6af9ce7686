/*
 * Keeps tasks and the history of their runs in one SQLite file, through small wrappers that turn
 * SQLite result codes into exceptions and tidy up statements and transactions when a scope is
 * left. Open makes or checks the file, and CreateOrUpgrade then builds or completes the tables;
 * after that the operations share the one connection, bound to the thread that opened it. A write
 * opens a transaction, runs its statement, looks at the row count where a missing task matters,
 * and commits; leaving early rolls back. A failed save of a run result is logged, not raised.
 */
#include "TaskStorage.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <set>

#include "EventLog.h"
#include "Folders.h"

namespace {

const char* const kFileName = "SchedulerDB.db";

// task_lastrun and task_lastresult stand outside kTaskColumns: SaveTaskResult alone writes them,
// so saving an edited task leaves its last outcome in place.
const char* const kCreateTask =
    "create table task ("
    " name text not null constraint pk_name primary key,"
    " app_code integer not null,"
    " app_project text,"
    " app_params text,"
    " app_log text,"
    " task_disabled integer not null,"
    " task_repeatinterval integer not null,"
    " task_startdate real,"
    " task_finishdate real,"
    " task_executetime real,"
    " task_finishbydate integer,"
    " task_repeatperiod integer not null,"
    " task_lastrun real,"
    " task_lastresult integer,"
    " task_type integer,"
    " task_runoncedate real,"
    " week_days integer,"
    " hour_on_minute integer,"
    " minute_on_second integer)";

// The cascade removes a task's history with the task, provided foreign keys are on for the
// connection. An upgrade may run this on a file that already has the table. Ids are not reused, so
// a larger id means a later record.
const char* const kCreateTaskLog =
    "create table if not exists task_log ("
    " id integer primary key autoincrement,"
    " task_name text not null references task(name) on delete cascade on update cascade,"
    " startdate real,"
    " finishdate real,"
    " resultcode integer,"
    " resultmsg text,"
    " log text)";

const char* const kCreateTaskLogIndex = "create index if not exists task_log_task on task_log (task_name, id)";

// A failure reported by SQLite, with its extended result code.
class ESqliteError : public Exception {
 public:
  ESqliteError(int code, const std::string& msg) : Exception(msg), Code(code) {}
  int Code;
};

// Must run right after the failing call, since a later call on the same connection replaces code
// and message. The message becomes a std::string here, so it stays readable after Open's handler
// has closed the connection.
[[noreturn]] void Fail(sqlite3* db) {
  throw ESqliteError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db);
}

// One prepared statement, finalized when it goes out of scope.
class TStmt {
 public:
  // When preparing fails, SQLite leaves the handle null, so the destructor that does not run has
  // nothing to finalize.
  TStmt(sqlite3* db, const char* sql) : FDb(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &FStmt, nullptr) != SQLITE_OK) Fail(db);
  }
  TStmt(const TStmt&) = delete;
  TStmt& operator=(const TStmt&) = delete;
  ~TStmt() { sqlite3_finalize(FStmt); }

  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so a temporary such as those in
  // HasObject may die before Step. An empty string is bound as empty text, not NULL. Positions
  // start at 1, the column numbers of the readers below at 0.
  TStmt& Bind(int i, const std::string& v) {
    Check(sqlite3_bind_text(FStmt, i, v.data(), int(v.size()), SQLITE_TRANSIENT));
    return *this;
  }
  // Callers cast bool and int32_t to int64_t, because a plain int would be ambiguous between this
  // overload and the double one.
  TStmt& Bind(int i, int64_t v) {
    Check(sqlite3_bind_int64(FStmt, i, v));
    return *this;
  }
  TStmt& Bind(int i, double v) {
    Check(sqlite3_bind_double(FStmt, i, v));
    return *this;
  }
  // True while there is a row.
  bool Step() {
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(FDb);
  }
  // A NULL column reads as 0 here and in Real.
  int32_t Int(int col) const { return int32_t(sqlite3_column_int64(FStmt, col)); }
  double Real(int col) const { return sqlite3_column_double(FStmt, col); }
  std::string Text(int col) const {
    // The text is fetched before the byte count, so that the count belongs to the text form. NULL
    // becomes an empty string, which callers cannot tell from empty text.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, col));
    return p ? std::string(p, size_t(sqlite3_column_bytes(FStmt, col))) : std::string();
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) Fail(FDb);
  }
  sqlite3* FDb;
  sqlite3_stmt* FStmt = nullptr;
};

// A write transaction: rolled back unless committed.
class TTransaction {
 public:
  // "immediate" asks for the write lock at the start, so waiting for another writer happens here
  // and not halfway through the changes.
  explicit TTransaction(sqlite3* db) : FDb(db) { Exec(db, "begin immediate"); }
  TTransaction(const TTransaction&) = delete;
  TTransaction& operator=(const TTransaction&) = delete;
  // Statements declared after the transaction are finalized before this runs. The rollback's
  // result is ignored, as a destructor must not throw.
  ~TTransaction() {
    if (!FDone) sqlite3_exec(FDb, "rollback", nullptr, nullptr, nullptr);
  }
  void Commit() {
    // If the commit throws, FDone is still false and the destructor rolls back.
    Exec(FDb, "commit");
    FDone = true;
  }

 private:
  sqlite3* FDb;
  bool FDone = false;
};

// Column 1 of table_info is the column's name. A missing table gives no rows and no error, hence
// an empty set.
std::set<std::string> TaskColumns(sqlite3* db) {
  std::set<std::string> names;
  TStmt st(db, "pragma table_info(task)");
  while (st.Step()) names.insert(st.Text(1));
  return names;
}

bool HasAnyObject(sqlite3* db) {
  TStmt st(db, "select 1 from sqlite_master limit 1");
  return st.Step();
}

bool HasObject(sqlite3* db, const char* type, const char* name) {
  TStmt st(db, "select 1 from sqlite_master where type = ?1 and name = ?2");
  st.Bind(1, std::string(type)).Bind(2, std::string(name));
  return st.Step();
}

// Binds the task's columns as ?1 to ?17 in the order of kTaskColumns.
const char* const kTaskColumns =
    "name, app_code, app_project, app_params, app_log, task_disabled, task_repeatinterval, task_startdate,"
    " task_finishdate, task_executetime, task_finishbydate, task_repeatperiod, task_type, task_runoncedate,"
    " week_days, hour_on_minute, minute_on_second";

// AddTask and UpdateTask share these positions; in the update ?1 picks the row, so a task cannot
// be renamed that way. A new column has to be added to kTaskColumns, here, in both statements and
// in LoadTasks.
void BindTask(TStmt& st, const TTask& task) {
  const TSchedulerTask& s = *task.Schedule;
  st.Bind(1, s.Name)
      .Bind(2, int64_t(task.Action.ToolID))
      .Bind(3, task.Action.ProjectFile)
      .Bind(4, task.Action.AppParams)
      .Bind(5, task.Action.LogFile)
      .Bind(6, int64_t(s.Disabled))
      .Bind(7, int64_t(s.RepeatInterval))
      .Bind(8, s.StartDate)
      .Bind(9, s.FinishDate)
      .Bind(10, s.ExecuteTime)
      .Bind(11, int64_t(s.FinishByDate))
      .Bind(12, int64_t(RepeatPeriodToInt(s.RepeatPeriod)))
      .Bind(13, int64_t(TaskTypeToInt(s.TaskType)))
      .Bind(14, s.RunOnceDate)
      .Bind(15, int64_t(WeekDaysToInt(s.WeekDays)))
      .Bind(16, int64_t(s.StartAtMinute))
      .Bind(17, int64_t(s.StartAtSecond));
}

std::string Quoted(const std::string& name) {
  return "'" + name + "'";
}

}  // namespace

TTaskStorage::TTaskStorage(TEventLog& log) : FLog(log) {}

TTaskStorage::~TTaskStorage() {
  Close();
}

// Sorts the file into missing, 0 bytes or other, makes it or tightens its mode, connects, then
// checks the tables. A failure on the way leaves the storage closed. FFileName is set early and
// outlives failures and Close.
void TTaskStorage::Open(const std::string& dataFolder) {
  Close();
  FFileName = IncludeTrailingPathDelimiter(dataFolder) + kFileName;
  const bool created = !FileExists(FFileName);
  // A file of 0 bytes holds nothing to lose (a store cut off by a full disk, a copy that
  // never finished, a truncation): it is made anew, and the event log says so.
  struct stat existing {};
  const bool emptied =
      !created && stat(FFileName.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) && existing.st_size == 0;
  if (created) {
    const std::string dir = ExtractFileDir(FFileName);
    if (!DirectoryExists(dir) && !ForceDirectories(dir, 0700))
      throw ETaskStorageError("Unable to create the scheduler database " + Quoted(FFileName) +
                              ".\r\nThe folder cannot be created: " + std::strerror(errno));
    // Making the file here gives it mode 0600 from its first moment. With O_EXCL the call fails if
    // something appeared at that path since the check, rather than adopting it.
    const int fd = open(FFileName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
      throw ETaskStorageError("Unable to create the scheduler database " + Quoted(FFileName) + ".\r\n" +
                              std::strerror(errno));
    close(fd);
  } else {
    // The file holds the user's tasks: nobody else may read it. Journal files take its mode.
    struct stat st {};
    // Drops the bits of group and others and keeps the owner's: 0644 becomes 0600, and 0440
    // becomes 0400, still read-only.
    if (stat(FFileName.c_str(), &st) == 0 && (st.st_mode & 077) && st.st_uid == geteuid())
      chmod(FFileName.c_str(), st.st_mode & 07700);
  }
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE a file that vanished meanwhile is an error, not a new blank one.
  // For a write-protected file SQLite falls back to a read-only connection, so tasks can still be
  // loaded.
  const int rc = sqlite3_open_v2(FFileName.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open may still hand back a connection, which holds the reason and must be closed.
    // The reason is copied first, because closing frees it.
    const std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    throw ETaskStorageError("Unable to open the scheduler database " + Quoted(FFileName) + ".\r\n" + reason);
  }
  FDb = db;
  FThread = std::this_thread::get_id();
  try {
    // A lock held by another connection is waited for, up to 5000 ms, before a call fails.
    sqlite3_busy_timeout(FDb, 5000);
    // This is a setting of the connection, not of the file, and it has no effect inside a
    // transaction, so it comes before CreateOrUpgrade.
    Exec(FDb, "pragma foreign_keys = on");
    CreateOrUpgrade(created, emptied);
  } catch (const std::exception& e) {
    Close();
    throw ETaskStorageError(std::string(created ? "Unable to create" : "Unable to open") + " the scheduler database " +
                            Quoted(FFileName) + ".\r\n" + e.what());
  }
}

// Builds all tables, refuses the file, or adds what an older layout lacks. Building and upgrading
// each use one transaction, so a failure halfway leaves no partial layout.
void TTaskStorage::CreateOrUpgrade(bool created, bool emptied) {
  // A file that was empty when it was opened and still holds no object (no journal gave
  // its pages back) is a new store.
  const bool makeAnew = created || (emptied && !HasAnyObject(FDb));
  const std::set<std::string> columns = makeAnew ? std::set<std::string>() : TaskColumns(FDb);
  if (makeAnew) {
    TTransaction tr(FDb);
    Exec(FDb, kCreateTask);
    Exec(FDb, kCreateTaskLog);
    Exec(FDb, kCreateTaskLogIndex);
    tr.Commit();
    // Logged after the commit, so the warning is given once the new tables are in place.
    if (emptied)
      FLog.LogMsg("The scheduler database " + Quoted(FFileName) +
                      " was empty (0 bytes): it has been made anew without tasks and history.",
                  TMsgType::mtWarning, TMsgSignificance::msHigh);
    return;
  }
  // Any other file without the task table is not a store of ours, or a damaged one: it is
  // refused rather than filled, so that nothing in it is covered up.
  if (columns.empty()) throw ETaskStorageError("the file holds no task table (it is damaged or not a task store)");
  // Columns that older layouts lack, with the value every existing task gets.
  struct TAdded {
    const char* column;
    const char* type;
    std::function<void(TStmt&)> value;
  };
  const TDateTime now = Now();
  const TAdded added[] = {
      {"task_type", "integer", [](TStmt& s) { s.Bind(1, int64_t(TaskTypeToInt(TSchedulerTaskType::ttRecurring))); }},
      {"task_runoncedate", "real", [now](TStmt& s) { s.Bind(1, now); }},
      {"week_days", "integer", [](TStmt& s) { s.Bind(1, int64_t(WeekDaysToInt({TSchedulerTaskWeekDay::wdMonday}))); }},
      {"hour_on_minute", "integer", [](TStmt& s) { s.Bind(1, int64_t(0)); }},
      {"minute_on_second", "integer", [](TStmt& s) { s.Bind(1, int64_t(0)); }},
  };
  bool missing = !HasObject(FDb, "table", "task_log") || !HasObject(FDb, "index", "task_log_task");
  for (const auto& a : added) missing = missing || !columns.count(a.column);
  if (!missing) return;  // nothing to write: a read-only file of the current layout opens
  TTransaction tr(FDb);
  for (const auto& a : added) {
    // Columns already there keep their values: a file that has week_days but lacks hour_on_minute
    // gets zeros in the latter, and its days stay.
    if (columns.count(a.column)) continue;
    Exec(FDb, ("alter table task add column " + std::string(a.column) + " " + a.type).c_str());
    // Prepared after the alter, since the column must exist when the statement is compiled.
    // Existing rows start with NULL in it, and this update, having no where clause, fills them
    // all.
    TStmt st(FDb, ("update task set " + std::string(a.column) + " = ?1").c_str());
    a.value(st);
    st.Step();
  }
  Exec(FDb, kCreateTaskLog);
  Exec(FDb, kCreateTaskLogIndex);
  tr.Commit();
}

// Resetting FDb lets Close be called again and makes later operations raise instead of using a
// dead handle.
void TTaskStorage::Close() {
  if (!FDb) return;
  sqlite3_close_v2(FDb);
  FDb = nullptr;
}

// The operations below call this before their try block, so its errors reach the caller
// unreworded, even from SaveTaskResult.
void TTaskStorage::CheckOpen() const {
  if (!FDb) throw ETaskStorageError("Storage is closed!");
  if (std::this_thread::get_id() != FThread)
    throw ETaskStorageError("The scheduler database " + Quoted(FFileName) +
                            " is used from a thread that did not open it.");
}

std::unique_ptr<TTaskCollection> TTaskStorage::LoadTasks() {
  CheckOpen();
  auto tasks = std::make_unique<TTaskCollection>();
  try {
    // Column numbers below follow kTaskColumns from 0: column 5 is task_disabled, bound as ?6 in
    // BindTask. Names sort by bytes, so "Nightly copy" comes before "nightly copy".
    TStmt st(FDb, (std::string("select ") + kTaskColumns + " from task order by name").c_str());
    while (st.Step()) {
      auto task = std::make_unique<TTask>();
      TSchedulerTask& s = *task->Schedule;
      s.Name = st.Text(0);
      task->Action.ToolID = st.Int(1);
      task->Action.ProjectFile = st.Text(2);
      task->Action.AppParams = st.Text(3);
      task->Action.LogFile = st.Text(4);
      s.Disabled = st.Int(5) != 0;
      s.RepeatInterval = st.Int(6);
      s.StartDate = st.Real(7);
      s.FinishDate = st.Real(8);
      s.ExecuteTime = st.Real(9);
      s.FinishByDate = st.Int(10) != 0;
      s.RepeatPeriod = IntToRepeatPeriod(st.Int(11));
      s.TaskType = IntToTaskType(st.Int(12));
      s.RunOnceDate = st.Real(13);
      s.WeekDays = IntToWeekDays(st.Int(14));
      s.StartAtMinute = st.Int(15);
      s.StartAtSecond = st.Int(16);
      s.NextRunDate = 0;
      tasks->Add(std::move(task));
    }
  } catch (const ESqliteError& e) {
    throw ETaskStorageError("Unable to read the tasks of the scheduler database " + Quoted(FFileName) + ": " +
                            e.what());
  }
  return tasks;
}

void TTaskStorage::AddTask(const TTask& task) {
  CheckOpen();
  // Comes before the transaction, so a bad timetable raises its own error and the file is not
  // touched.
  task.Schedule->Validate();
  try {
    TTransaction tr(FDb);
    TStmt st(FDb, (std::string("insert into task (") + kTaskColumns +
                   ") values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)")
                      .c_str());
    BindTask(st, task);
    st.Step();
    tr.Commit();
  } catch (const ESqliteError& e) {
    // The name is the table's one key, so these codes mean that it is taken. They are extended
    // codes; the plain constraint code would also cover a NULL in a required column.
    if (e.Code == SQLITE_CONSTRAINT_PRIMARYKEY || e.Code == SQLITE_CONSTRAINT_UNIQUE)
      throw ETaskStorageError("Unable to add task " + Quoted(task.Name()) + ": the scheduler database " +
                              Quoted(FFileName) + " already holds a task of that name.");
    throw ETaskStorageError("Unable to add task " + Quoted(task.Name()) + " to the scheduler database " +
                            Quoted(FFileName) + ": " + e.what());
  }
}

void TTaskStorage::UpdateTask(const TTask& task) {
  CheckOpen();
  task.Schedule->Validate();
  int changed = 0;
  try {
    TTransaction tr(FDb);
    TStmt st(FDb,
             "update task set app_code = ?2, app_project = ?3, app_params = ?4, app_log = ?5, task_disabled = ?6,"
             " task_repeatinterval = ?7, task_startdate = ?8, task_finishdate = ?9, task_executetime = ?10,"
             " task_finishbydate = ?11, task_repeatperiod = ?12, task_type = ?13, task_runoncedate = ?14,"
             " week_days = ?15, hour_on_minute = ?16, minute_on_second = ?17 where name = ?1");
    BindTask(st, task);
    st.Step();
    // Counts matched rows, even when the new values equal the old, so 0 means there is no such
    // name. The error is raised after the block, when the transaction has been rolled back.
    changed = sqlite3_changes(FDb);
    if (changed) tr.Commit();
  } catch (const ESqliteError& e) {
    throw ETaskStorageError("Unable to update task " + Quoted(task.Name()) + " in the scheduler database " +
                            Quoted(FFileName) + ": " + e.what());
  }
  if (!changed) throw ETaskStorageError("Unable to find task " + Quoted(task.Name()) + "!");
}

void TTaskStorage::DeleteTask(const std::string& name) {
  CheckOpen();
  int changed = 0;
  try {
    TTransaction tr(FDb);
    TStmt st(FDb, "delete from task where name = ?1");
    st.Bind(1, name).Step();
    // History rows removed by the cascade are not counted, so this is 1 or 0 for the task itself.
    changed = sqlite3_changes(FDb);
    if (changed) tr.Commit();
  } catch (const ESqliteError& e) {
    throw ETaskStorageError("Unable to delete task " + Quoted(name) + " from the scheduler database " +
                            Quoted(FFileName) + ": " + e.what());
  }
  if (!changed) throw ETaskStorageError("Unable to find task " + Quoted(name) + "!");
}

// The task's last outcome and the history record go into one transaction, so one is not saved
// without the other.
void TTaskStorage::SaveTaskResult(const std::string& name, TTaskResult result, const std::string& log,
                                  const std::string& msg, TDateTime start, TDateTime finish) {
  CheckOpen();
  try {
    TTransaction tr(FDb);
    TStmt update(FDb, "update task set task_lastrun = ?1, task_lastresult = ?2 where name = ?3");
    update.Bind(1, start).Bind(2, int64_t(TaskResultToInt(result))).Bind(3, name).Step();
    // Raised inside the try block, so the second handler logs it; the insert is not reached.
    if (sqlite3_changes(FDb) == 0) throw ETaskStorageError("Unable to find task " + Quoted(name) + "!");
    TStmt insert(FDb,
                 "insert into task_log (task_name, startdate, finishdate, resultcode, resultmsg, log)"
                 " values (?1, ?2, ?3, ?4, ?5, ?6)");
    insert.Bind(1, name).Bind(2, start).Bind(3, finish).Bind(4, int64_t(TaskResultToInt(result))).Bind(5, msg);
    insert.Bind(6, log).Step();
    tr.Commit();
  } catch (const ESqliteError& e) {
    FLog.LogError("Unable to save the task execution result: task " + Quoted(name) + " in " + Quoted(FFileName) + ": " +
                  e.what());
  } catch (const std::exception& e) {
    FLog.LogError(std::string("Unable to save the task execution result: ") + e.what());
  }
}

// Rows are gathered in a local collection and swapped in at the end, so a failure halfway leaves
// the caller's list as it was. The log text is left out; GetHistoryLog reads it for one run.
void TTaskStorage::GetTaskHistory(const std::string& name, int maxCount, TTaskHistoryCollection& list) {
  CheckOpen();
  TTaskHistoryCollection rows;
  try {
    TStmt st(FDb, maxCount > 0 ? "select id, startdate, finishdate, resultcode, resultmsg from task_log"
                                 " where task_name = ?1 order by id desc limit ?2"
                               : "select id, startdate, finishdate, resultcode, resultmsg from task_log"
                                 " where task_name = ?1 order by id desc");
    st.Bind(1, name);
    if (maxCount > 0) st.Bind(2, int64_t(maxCount));
    while (st.Step()) {
      // The reference holds until the next Add, which may move the records.
      TTaskHistory& h = rows.Add();
      h.ID = st.Int(0);
      h.StartTime = st.Real(1);
      h.FinishTime = st.Real(2);
      h.ExecResult = IntToTaskResult(st.Int(3));
      h.ResultMsg = st.Text(4);
    }
  } catch (const ESqliteError& e) {
    throw ETaskStorageError("Unable to read the history of task " + Quoted(name) + " from the scheduler database " +
                            Quoted(FFileName) + ": " + e.what());
  }
  list.Swap(rows);
}

// No row count is checked: clearing an empty history or an unknown name succeeds. The last run and
// result in the task's row stay.
void TTaskStorage::ClearTaskHistory(const std::string& name) {
  CheckOpen();
  try {
    TTransaction tr(FDb);
    TStmt st(FDb, "delete from task_log where task_name = ?1");
    st.Bind(1, name).Step();
    tr.Commit();
  } catch (const ESqliteError& e) {
    throw ETaskStorageError("Unable to clear the history of task " + Quoted(name) + " in the scheduler database " +
                            Quoted(FFileName) + ": " + e.what());
  }
}

std::string TTaskStorage::GetHistoryLog(int32_t id) {
  CheckOpen();
  try {
    TStmt st(FDb, "select log from task_log where id = ?1");
    st.Bind(1, int64_t(id));
    // An unknown id and a stored NULL both give an empty string.
    return st.Step() ? st.Text(0) : std::string();
  } catch (const ESqliteError& e) {
    throw ETaskStorageError("Unable to read the log of run " + std::to_string(id) + " from the scheduler database " +
                            Quoted(FFileName) + ": " + e.what());
  }
}
