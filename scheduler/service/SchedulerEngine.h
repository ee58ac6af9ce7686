#pragma once
// TSchedulerEngine: the service's core. It owns the tasks, the scheduling loop and its
// thread, the task database and the options; it starts due tasks on task threads, records
// their results and answers the automation object, which makes it in Start and frees it in
// Stop.
//
// The engine lives on the thread that creates it, and every operation below must be called
// there. The scheduling thread and the task threads reach it only through its message queue:
// they post a due task's name or a finished run's record, and the engine's thread handles
// them in ProcessMessages. The wake-up given to the constructor is called on the posting
// thread after every post, so that an event loop can schedule ProcessMessages on the
// engine's thread (it must only queue that call, never make it).
//
// Changes reach the database before memory: a change that the database refuses leaves the
// engine's tasks as they were. A running task cannot be deleted; a running task that is
// updated keeps its run, whose result is recorded for the updated task.
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "ExecWrapper.h"
#include "Scheduler.h"
#include "SchedulerOptions.h"
#include "TaskModel.h"
#include "TaskStorage.h"
#include "TaskThread.h"

class TEventLog;

class TSchedulerEngine {
 public:
  using TStatusChanged = std::function<void(const std::string& taskName)>;

  // Makes the options with their defaults, the storage and the message queue, and starts
  // the scheduling thread; no task is known yet. dataFolder holds "config.xml".
  TSchedulerEngine(TEventLog& log, TExecWrapperFactory factory, std::function<void()> wakeUp = {},
                   std::string dataFolder = SchedulerDataDir(), std::shared_ptr<TSchedulerClock> clock = SystemClock());
  TSchedulerEngine(const TSchedulerEngine&) = delete;
  TSchedulerEngine& operator=(const TSchedulerEngine&) = delete;
  // Closes the message queue, asks the runs still in progress to abort and waits for them
  // (their results are not recorded), and stops the scheduling thread.
  ~TSchedulerEngine();

  // Loads the options (taking over an older installation's settings and database when there
  // is no "config.xml"), opens the database in DataDir, loads and schedules the tasks and
  // activates the scheduler. A failure closes the database again and raises.
  void Open();
  bool IsOpen() const { return FOpened; }
  // Raises, while the engine is not open, the first failure of its opening (a damaged
  // database, say) or "Storage is closed!". Every operation on the tasks, their runs and
  // their history below checks this first.
  void RequireOpen() const;
  // Deactivates the scheduler, asks every run to abort and records the runs as they end,
  // saves the options and closes the database.
  void Close();

  // Pauses (false) or resumes (true) the scheduling loop; runs in progress go on.
  void SetActive(bool active);
  bool IsActive() const;

  // Raises the duplicate text for a name already known (exact comparison), ETaskError for
  // a weekly timetable without a day (it would never run), and the database's error for a
  // task it refuses; each leaves the tasks unchanged.
  void AddTask(std::unique_ptr<TTask> task);
  // False (and an information line) when no task has the name; raises as AddTask for a
  // timetable that cannot be used.
  bool UpdateTask(std::unique_ptr<TTask> task);
  // False (and an information line) when no task has the name; raises for a running task.
  bool DeleteTask(const std::string& name);
  // Starts a run now. False (and an information line) when no task has the name; raises
  // "RunTask: <name> task is already started!" while a run of it is in progress.
  bool RunTask(const std::string& name);
  // Asks the task's run to stop; false (and an information line) when none is in progress.
  bool AbortTask(const std::string& name);
  // The task's run state with its next run; none (and an information line) for an unknown
  // name. Owned by the task: valid until the next change of the tasks.
  const TTaskActivity* GetTaskActivity(const std::string& name);
  // Newest first; all when maxCount is 0 or less.
  void GetTaskHistory(const std::string& name, int maxCount, TTaskHistoryCollection& list);
  void ClearTaskHistory(const std::string& name);
  std::string GetHistoryLog(int32_t id);

  int TaskCount() const;
  const TTask& Tasks(int index) const;
  int RunningCount() const;

  // Called on the engine's thread whenever a task's run starts or ends.
  TStatusChanged OnStatusChanged;

  // Handles the messages queued now; the number handled. Never raises: failures are logged.
  int ProcessMessages();
  // Waits up to the timeout for the first message, then handles those queued.
  int ProcessMessages(std::chrono::milliseconds wait);

  TSchedulerXmlOptions& Options() { return FOptions; }
  const std::string& DataFolder() const { return FDataFolder; }

 private:
  void LoadOptions();
  void TakeOverOlderInstallation();
  void Dispatch(TServiceMessage& message);
  void TaskFinished(const TTaskExecutionResult& result);
  void RecordFinished(const TStartedTaskList::TFinishedRun& run);
  void StatusChanged(const std::string& name);
  bool Scheduled(const std::string& name) const;

  TEventLog& FLog;
  std::string FDataFolder;
  std::shared_ptr<TSchedulerClock> FClock;
  std::shared_ptr<TServiceMessageQueue> FQueue;
  TSchedulerXmlOptions FOptions;
  std::shared_ptr<TScheduler> FScheduler;
  TTaskStorage FStorage;
  std::unique_ptr<TTaskCollection> FTasks;
  std::unique_ptr<TStartedTaskList> FStarted;
  std::unique_ptr<TSchedulerThread> FSchedulerThread;
  bool FOpened = false;
  bool FClosing = false;
  std::exception_ptr FOpenError;  // the first failed opening since the last good one
};

// The text of a task name that is already taken.
std::string TaskNameDuplicatedText(const std::string& name);
