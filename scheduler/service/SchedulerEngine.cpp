/*
 * Carries a task from its due time to its recorded result. The scheduling thread posts the name of
 * a due task to FQueue; ProcessMessages takes it out on the engine's thread and Dispatch calls
 * RunTask, which starts a run through FStarted. The end of the run comes back through the same
 * queue, and RecordFinished writes it to the task's activity and to the database. FTasks,
 * FScheduler and FStorage each hold the tasks, so adding, updating and deleting must keep the
 * three in step. Open has to succeed before these operations are accepted.
 */
#include "SchedulerEngine.h"

#include <sys/stat.h>

#include <filesystem>

#include "EventLog.h"
#include "Folders.h"
#include "ServiceMessages.h"
#include "TaskThread.h"
#include "TextFunx.h"

namespace fs = std::filesystem;

namespace {
const char* const kDatabaseFileName = "SchedulerDB.db";

// A timetable that a client sends must be able to run: a weekly one needs a day.
void RequireRunnable(const TSchedulerTask& s) {
  // Other timetables pass, and so does a task that is not recurring, whatever its RepeatPeriod
  // says. Tasks that Open loads from the database do not come through this check.
  if (s.TaskType == TSchedulerTaskType::ttRecurring && s.RepeatPeriod == TSchedulerTaskRepeatPeriod::rpWeek &&
      s.WeekDays.Empty())
    throw ETaskError("Task '" + s.Name +
                     "': a weekly task needs at least one day of the week; without one it never runs.");
}
}  // namespace

std::string TaskNameDuplicatedText(const std::string& name) {
  return NamedTextFmt("sTaskNameDupicated", "Task '%s' is already exist. Please rename the task.", name);
}

TSchedulerEngine::TSchedulerEngine(TEventLog& log, TExecWrapperFactory factory, std::function<void()> wakeUp,
                                   std::string dataFolder, std::shared_ptr<TSchedulerClock> clock)
    : FLog(log),
      FDataFolder(ExcludeTrailingPathDelimiter(dataFolder)),
      FClock(std::move(clock)),
      FQueue(std::make_shared<TServiceMessageQueue>()),
      FScheduler(std::make_shared<TScheduler>(FClock)),
      FStorage(log),
      FTasks(std::make_unique<TTaskCollection>()) {
  // The wake-up is set before any thread that posts is started, so the first post already finds
  // it.
  if (wakeUp) FQueue->SetOnPosted(std::move(wakeUp));
  FStarted = std::make_unique<TStartedTaskList>(FQueue, std::move(factory));
  // The loop's only act: post the due task's name to the engine's thread.
  FScheduler->SetOnStartTask(
      [queue = FQueue](const TSchedulerTask& schedule) { queue->PostTimeToStart(schedule.Name); });
  FSchedulerThread = std::make_unique<TSchedulerThread>(FScheduler);
  FSchedulerThread->Start();
}

TSchedulerEngine::~TSchedulerEngine() {
  // The order matters: first the source of due tasks stops, then the queue closes, then the runs
  // are ended, and the database is closed last, when no run is left.
  FSchedulerThread.reset();
  FQueue->Close();
  FStarted.reset();  // aborts and waits for the runs in progress
  if (FStorage.IsOpen()) FStorage.Close();
}

void TSchedulerEngine::Open() {
  if (FOpened) return;
  try {
    LoadOptions();
    FStorage.Open(ExcludeTrailingPathDelimiter(FOptions.DataDir));
    FLog.LogInfo("Scheduler engine: Storage is opened.");
    auto tasks = FStorage.LoadTasks();
    for (int i = 0; i < tasks->Count(); ++i) {
      TTask& t = tasks->Items(i);
      // The failure is caught for each task separately, so one bad timetable does not keep the
      // others from being scheduled.
      try {
        FScheduler->AddTask(t.Schedule);
      } catch (const std::exception& e) {
        // Kept in the list, so that it can be seen, changed or deleted, but never due.
        FLog.LogError("Unable to schedule task '" + t.Name() + "': " + e.what());
      }
    }
    FTasks = std::move(tasks);
  } catch (...) {
    // FTasks can still hold the tasks of an earlier opening. They are taken out of the scheduler
    // before the list is emptied, or the loop would go on posting names that the engine no longer
    // knows.
    for (int i = 0; i < FTasks->Count(); ++i)
      if (Scheduled(FTasks->Items(i).Name())) FScheduler->DeleteTask(FTasks->Items(i).Name());
    FTasks = std::make_unique<TTaskCollection>();
    if (FStorage.IsOpen()) FStorage.Close();
    // Every later call answers this failure until an opening succeeds, so that no client
    // takes a store it could not read for an empty one.
    if (!FOpenError) FOpenError = std::current_exception();
    throw;
  }
  FOpenError = nullptr;
  // A name that the loop posts from now on waits in the queue, because this same thread handles
  // it, so no run can start before FOpened is set.
  SetActive(true);
  FOpened = true;
  FLog.LogInfo("Scheduler engine: Opened.");
}

void TSchedulerEngine::Close() {
  SetActive(false);
  // Pausing the loop does not remove names it has already posted. This flag makes Dispatch drop
  // them, while finished runs are still recorded.
  FClosing = true;
  FStarted->AbortAll();
  // The aborted runs end by themselves; their results are recorded while the database is open.
  while (FStarted->Count() > 0) ProcessMessages(std::chrono::milliseconds(50));
  FClosing = false;
  try {
    FOptions.SaveToFile(FDataFolder + "/config.xml");
  } catch (const std::exception& e) {
    // A failed save is only logged, so that the database is still closed below.
    FLog.LogError(std::string("Scheduler engine: Unable to save the options: ") + e.what());
  }
  if (FStorage.IsOpen()) {
    FStorage.Close();
    FLog.LogInfo("Scheduler engine: Storage is closed.");
  }
  FOpened = false;
  FLog.LogInfo("Scheduler engine: Closed.");
}

void TSchedulerEngine::LoadOptions() {
  const std::string config = FDataFolder + "/config.xml";
  if (FileExists(config)) {
    FOptions.LoadFromFile(config);
    return;
  }
  // Close writes "config.xml", so once that has succeeded, later openings read the file and skip
  // the take-over.
  TakeOverOlderInstallation();
}

void TSchedulerEngine::TakeOverOlderInstallation() {
  TSchedulerOptions older;
  if (!older.Load()) {
    FLog.LogError("Scheduler engine: Unable to read the older settings: " + older.LastError);
    return;
  }
  // DataDir is not among the settings taken over: the new installation keeps its own folder, and
  // the old one serves just as the source of the copy.
  FOptions.NoticeOnMinimize = older.NoticeOnMinimize;
  FOptions.ConfirmExit = older.ConfirmExit;
  FOptions.MinimizeToTrayOnStartup = older.MinimizeToTrayOnStartup;
  FOptions.PauseScheduler = older.PauseScheduler;

  const std::string from = IncludeTrailingPathDelimiter(older.DataDir) + kDatabaseFileName;
  const std::string toFolder = ExcludeTrailingPathDelimiter(FOptions.DataDir);
  const std::string to = toFolder + "/" + kDatabaseFileName;
  // The paths are compared as text after normalising, so "/data/./x" and "/data/x" count as the
  // same place, but symbolic links are not followed.
  if (older.DataDir.empty() || fs::path(from).lexically_normal() == fs::path(to).lexically_normal()) return;
  try {
    if (!DirectoryExists(toFolder) && !ForceDirectories(toFolder, 0700))
      throw Exception("Cannot create the folder '" + toFolder + "'.");
    if (FileExists(from) && !FileExists(to)) {
      // An error in copying or in creating the folder is logged by the handler below, and the
      // opening then goes on without the older tasks.
      fs::copy_file(from, to, fs::copy_options::none);  // never over an existing file
      ::chmod(to.c_str(), 0600);
      FLog.LogInfo("Scheduler engine: The task database '" + from + "' is copied to '" + to + "'.");
    }
  } catch (const std::exception& e) {
    FLog.LogError("Scheduler engine: Unable to take over the task database '" + from + "': " + e.what());
  }
}

void TSchedulerEngine::SetActive(bool active) {
  if (active) {
    FLog.LogInfo("Scheduler engine: Actived.");
    // The existence of the thread object is the active state, which IsActive reads. Calling this
    // twice with the same value therefore starts no second thread and stops nothing twice.
    if (!FSchedulerThread) {
      FSchedulerThread = std::make_unique<TSchedulerThread>(FScheduler);
      FSchedulerThread->Start();
    }
  } else if (FSchedulerThread) {
    FSchedulerThread->StopAndWait();
    FSchedulerThread.reset();
    FLog.LogInfo("Scheduler engine: Unactived.");
  }
}

void TSchedulerEngine::RequireOpen() const {
  if (FOpened) return;
  // Rethrowing the stored exception keeps its type and text, so a caller sees the real cause of
  // the failed opening. After a normal Close nothing is stored, and the general error below is
  // raised.
  if (FOpenError) std::rethrow_exception(FOpenError);
  throw ETaskStorageError("Storage is closed!");
}

bool TSchedulerEngine::IsActive() const {
  return FSchedulerThread != nullptr;
}

bool TSchedulerEngine::Scheduled(const std::string& name) const {
  // This can be false for a task that is in FTasks, namely one whose timetable was refused in
  // Open. Callers check it before they update or delete in the scheduler.
  return FScheduler->IndexOfTask(name) >= 0;
}

void TSchedulerEngine::AddTask(std::unique_ptr<TTask> task) {
  RequireOpen();
  if (!task) throw Exception("AddTask: no task");
  const std::string name = task->Name();
  if (FTasks->FindByName(name)) throw Exception(TaskNameDuplicatedText(name));
  RequireRunnable(*task->Schedule);
  // The database goes first because it can refuse the task. If the scheduler then refuses it, the
  // new row is deleted again, and FTasks has not been touched yet.
  FStorage.AddTask(*task);
  try {
    FScheduler->AddTask(task->Schedule);
  } catch (...) {
    FStorage.DeleteTask(name);
    throw;
  }
  FTasks->Add(std::move(task));
  FLog.LogInfo("Task '" + name + "' is added.");
}

bool TSchedulerEngine::UpdateTask(std::unique_ptr<TTask> task) {
  RequireOpen();
  if (!task) throw Exception("UpdateTask: no task");
  const std::string name = task->Name();
  const int index = FTasks->IndexOfName(name);
  if (index < 0) {
    FLog.LogInfo("UpdateTask: " + name + " task not found!");
    return false;
  }
  // Both checks come before the database write because, unlike in AddTask, nothing here would undo
  // that write.
  task->Schedule->Validate();
  RequireRunnable(*task->Schedule);
  FStorage.UpdateTask(*task);
  const TTask& old = FTasks->Items(index);
  if (old.Activity.Started) {
    // The run goes on and is recorded for the new task.
    task->Activity.Started = true;
    task->Activity.RunDate = old.Activity.RunDate;
  }
  // A task that could not be scheduled in Open is unknown to the scheduler, so a corrected
  // timetable is added instead of updated.
  if (Scheduled(name))
    FScheduler->UpdateTask(task->Schedule);
  else
    FScheduler->AddTask(task->Schedule);
  // This replaces the task that "old" refers to, so everything needed from it must be copied
  // before.
  FTasks->SetItem(index, std::move(task));
  FLog.LogInfo("Task '" + name + "' is updated.");
  return true;
}

bool TSchedulerEngine::DeleteTask(const std::string& name) {
  RequireOpen();
  const TTask* task = FTasks->FindByName(name);
  if (!task) {
    FLog.LogInfo("DeleteTask: '" + name + "' task not found.");
    return false;
  }
  // The check comes before any change, so a refused deletion leaves the database, the scheduler
  // and the list as they were.
  if (FStarted->IsStarted(name))
    throw Exception("Task '" + name + "' is running: stop it or wait for its end before deleting it.");
  FStorage.DeleteTask(name);
  if (Scheduled(name)) FScheduler->DeleteTask(name);
  FTasks->Remove(*task);
  FLog.LogInfo("Task '" + name + "' is deleted.");
  return true;
}

bool TSchedulerEngine::RunTask(const std::string& name) {
  RequireOpen();
  TTask* task = FTasks->FindByName(name);
  if (!task) {
    FLog.LogInfo("RunTask: " + name + " task not found!");
    return false;
  }
  if (task->Activity.Started || FStarted->IsStarted(name))
    throw Exception("RunTask: " + name + " task is already started!");
  const TDateTime runDate = FClock->Now();
  // If Start throws, the activity is not yet marked, so the task does not stay blocked as started.
  // Marking it afterwards cannot overwrite the end of a very short run either, because that end is
  // handled later on this same thread.
  FStarted->Start(name, task->Action);
  task->Activity.Started = true;
  task->Activity.RunDate = runDate;
  StatusChanged(name);
  FLog.LogInfo("Scheduler engine: " + name + " task is started.");
  return true;
}

bool TSchedulerEngine::AbortTask(const std::string& name) {
  RequireOpen();
  // This only asks for the stop. Started stays set until the end of the run arrives through the
  // queue, so a new RunTask is refused until then.
  if (FStarted->Abort(name)) return true;
  FLog.LogInfo("StopTask: " + name + " task not found!");
  return false;
}

const TTaskActivity* TSchedulerEngine::GetTaskActivity(const std::string& name) {
  RequireOpen();
  TTask* task = FTasks->FindByName(name);
  if (!task) {
    FLog.LogInfo("GetTaskActivity: " + name + " task not found!");
    return nullptr;
  }
  // The next run date belongs to the timetable that the scheduling thread works with, so it is
  // copied under the scheduler's lock.
  FScheduler->Lock();
  task->Activity.NextRunDate = task->Schedule->NextRunDate;
  FScheduler->Unlock();
  return &task->Activity;
}

void TSchedulerEngine::GetTaskHistory(const std::string& name, int maxCount, TTaskHistoryCollection& list) {
  RequireOpen();
  FStorage.GetTaskHistory(name, maxCount, list);
}

void TSchedulerEngine::ClearTaskHistory(const std::string& name) {
  RequireOpen();
  FStorage.ClearTaskHistory(name);
}

std::string TSchedulerEngine::GetHistoryLog(int32_t id) {
  RequireOpen();
  return FStorage.GetHistoryLog(id);
}

int TSchedulerEngine::TaskCount() const {
  return FTasks->Count();
}

const TTask& TSchedulerEngine::Tasks(int index) const {
  return FTasks->Items(index);
}

int TSchedulerEngine::RunningCount() const {
  return FStarted->Count();
}

int TSchedulerEngine::ProcessMessages() {
  int handled = 0;
  const auto drain = [&] {
    // The loop runs until the queue is empty, so messages posted while earlier ones are being
    // handled are taken too.
    while (auto m = FQueue->Take()) {
      Dispatch(*m);
      ++handled;
    }
  };
  drain();
  // A run whose finish message could not be posted is recorded from its thread's outcome.
  // A message it did queue came before its listing: the queue goes first.
  const std::vector<uint64_t> lost = FStarted->LostRunIds();
  if (!lost.empty()) {
    drain();
    for (const TStartedTaskList::TFinishedRun& run : FStarted->TakeLostRuns(lost)) {
      try {
        RecordFinished(run);
      } catch (const std::exception& e) {
        FLog.LogError(std::string("WM_TASK_FINISHED fail: ") + e.what());
      }
      ++handled;
    }
  }
  return handled;
}

int TSchedulerEngine::ProcessMessages(std::chrono::milliseconds wait) {
  auto first = FQueue->Take(wait);
  if (!first) return 0;
  Dispatch(*first);
  // The message already taken is added to those the other overload handles: with two more queued
  // and no lost runs the result is 3.
  return 1 + ProcessMessages();
}

void TSchedulerEngine::Dispatch(TServiceMessage& message) {
  if (message.Msg == CORVANE_WM_TASK_TIME_TO_START) {
    if (FClosing) return;  // the scheduler is stopping: no new runs
    // Errors stop here so that one failing message does not hold up the rest. A task that comes
    // due while its previous run is still going ends here too: RunTask throws, the line is logged,
    // and that due time is skipped.
    try {
      RunTask(message.TaskName);
    } catch (const std::exception& e) {
      FLog.LogError(std::string("Unable to run task: ") + e.what());
    }
  } else if (message.Msg == CORVANE_WM_TASK_FINISHED) {
    try {
      TaskFinished(message.Result);
    } catch (const std::exception& e) {
      FLog.LogError(std::string("WM_TASK_FINISHED fail: ") + e.what());
    }
  }
}

void TSchedulerEngine::TaskFinished(const TTaskExecutionResult& result) {
  // Finish matches the result to a run in the started list. A result without such a run is logged
  // and leaves every task as it was.
  const std::optional<TStartedTaskList::TFinishedRun> run = FStarted->Finish(result);
  if (!run) {
    FLog.LogError("FStartedTaskThreadList.IndexOf(TaskResult.FThread) = -1");
    return;
  }
  RecordFinished(*run);
}

void TSchedulerEngine::RecordFinished(const TStartedTaskList::TFinishedRun& run) {
  const std::string& taskName = run.TaskName;
  const TTaskExecutionResult& result = run.Result;
  // The thread's own error: handing on the run's end failed (the outcome is the thread's).
  if (!run.Failure.empty())
    FLog.LogError("Task '" + taskName + "': handing on the end of its run failed: " + run.Failure);
  const TDateTime finish = FClock->Now();
  FLog.LogInfo(FormatDateTime("yyyy-mm-dd hh:nn:ss", finish) + ": Task '" + taskName + "' is finished.");
  // The task is found by name and not by a kept pointer, because UpdateTask may have replaced the
  // object while the run was going on.
  TTask* task = FTasks->FindByName(taskName);
  if (!task) {
    FLog.LogError("TaskFinished: " + taskName + " task not found!");
    return;
  }
  TTaskActivity& a = task->Activity;
  // Started is cleared before the database write, so a write that fails does not block the next
  // run.
  a.Started = false;
  // LastRun is the start of the run, not its end: a run from 10:00 to 10:05 is saved with 10:00 as
  // LastRun and 10:05 as its finish.
  a.LastRun = a.RunDate;
  a.LastRunResult = result.Result;
  a.LastRunMsg = result.Msg;
  a.LastRunLog = result.Log;
  FStorage.SaveTaskResult(taskName, result.Result, result.Log, result.Msg, a.LastRun, finish);
  StatusChanged(taskName);
}

void TSchedulerEngine::StatusChanged(const std::string& name) {
  // The handler is optional, and calling an empty std::function would throw. It runs directly on
  // the engine's thread, after the activity has been changed, so it already sees the new state.
  if (OnStatusChanged) OnStatusChanged(name);
}
