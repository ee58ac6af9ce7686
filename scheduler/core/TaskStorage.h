#pragma once
// TTaskStorage: the service's tasks and the history of their runs in the SQLite file
// "SchedulerDB.db" of the scheduler's data folder (owner-only, foreign keys on). Open creates
// the file and its tables when missing and brings files of older layouts up to the current
// one; every write runs in a transaction of its own, so a failing write changes nothing in
// the file, and the task objects handed in are never changed. Callers that keep tasks in
// memory write the store first and change memory only when that succeeded.
//
// Date-time columns hold day numbers (REAL), so every value reads back exactly.
// Used by the scheduler engine only, on the thread that opened it.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "Exception.h"
#include "TaskModel.h"

struct sqlite3;
class TEventLog;

// A failure of the task database: the message names the file and what failed.
class ETaskStorageError : public Exception {
 public:
  using Exception::Exception;
};

class TTaskStorage {
 public:
  // Failures that SaveTaskResult does not pass on go to the log.
  explicit TTaskStorage(TEventLog& log);
  TTaskStorage(const TTaskStorage&) = delete;
  TTaskStorage& operator=(const TTaskStorage&) = delete;
  ~TTaskStorage();

  // Opens "SchedulerDB.db" in the data folder, creating the folder (owner-only) and the file
  // when missing, and upgrading an older layout in one transaction. A file of 0 bytes is made
  // anew with a warning in the event log; any other file without the task table is refused
  // as damaged. Raises ETaskStorageError:
  // "Unable to create the scheduler database '<file>'.\r\n<reason>" or
  // "Unable to open the scheduler database '<file>'.\r\n<reason>".
  void Open(const std::string& dataFolder);
  void Close();
  bool IsOpen() const { return FDb != nullptr; }
  // The database file; empty before the first Open.
  const std::string& FileName() const { return FFileName; }

  // All operations below raise "Storage is closed!" while the storage is closed.

  // One task per row, in name order, with default activities.
  std::unique_ptr<TTaskCollection> LoadTasks();
  // Raises ETaskError for a timetable that cannot be saved, and ETaskStorageError for a
  // name that is taken or a database failure.
  void AddTask(const TTask& task);
  // Raises "Unable to find task '<name>'!" when no row has the task's name.
  void UpdateTask(const TTask& task);
  // Deletes the task's row and its history; "Unable to find task '<name>'!" when none.
  void DeleteTask(const std::string& name);
  // Records a finished run and the task's last run and result. A failure (the task is gone,
  // the file is read-only) is logged as "Unable to save the task execution result: ..."
  // and not passed on.
  void SaveTaskResult(const std::string& name, TTaskResult result, const std::string& log, const std::string& msg,
                      TDateTime start, TDateTime finish);
  // The task's runs, newest first; all of them when maxCount is 0 or less. The list is
  // replaced only when the query succeeds.
  void GetTaskHistory(const std::string& name, int maxCount, TTaskHistoryCollection& list);
  void ClearTaskHistory(const std::string& name);
  // The collected output of one run; empty when there is no such record.
  std::string GetHistoryLog(int32_t id);

 private:
  void CheckOpen() const;
  // emptied: the file existed with 0 bytes.
  void CreateOrUpgrade(bool created, bool emptied);

  TEventLog& FLog;
  sqlite3* FDb = nullptr;
  std::string FFileName;
  std::thread::id FThread;
};
