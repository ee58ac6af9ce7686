#pragma once
// TTaskThread: one run of a task on a thread of its own. It makes the product's execution
// wrapper by the tool identifier, runs the saved project through it and hands the outcome
// to its completion callback on its own thread; every failure of the run becomes trFailure
// with the failure's message, and nothing escapes the thread. A failure of the callback
// itself is kept as the thread's error, with the outcome it did not hand on. The thread
// keeps copies of what it runs, so the task may be changed or deleted meanwhile.
//
// TStartedTaskList: the runs in progress, owned by the engine and used on its thread only.
// It starts a task's run unless one is already in progress, posts each finished run to the
// service's message queue, and ends a run's thread when its finish message is handled. A
// run whose finish could not be posted is handed to the engine as lost (TakeLostRuns).
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ExecWrapper.h"
#include "ServiceMessages.h"
#include "TaskModel.h"

class TTaskThread {
 public:
  // Called on the task thread when the run is over (the running flag is already false).
  using TCompletion = std::function<void(const TTaskThread& thread, TTaskResult result, const std::string& msg,
                                         const std::string& log)>;

  // Made suspended, with copies of the action's product, project and log file.
  TTaskThread(int32_t toolId, std::string projectFile, std::string logFile, TExecWrapperFactory factory,
              TCompletion onCompleted);
  TTaskThread(const TTaskThread&) = delete;
  TTaskThread& operator=(const TTaskThread&) = delete;
  // Waits for the thread to end.
  ~TTaskThread();

  void Start();
  // Asks the product to stop the run. Between Start and the making of the wrapper the
  // request is kept and reaches the wrapper once made; before Start and after the run it
  // does nothing. Safe from any thread while the run goes on.
  void Abort();
  // True from the start of the thread's work until its end.
  bool Running() const { return FRunning; }
  void WaitFor();
  // A process-wide unique number naming this run in its finish message.
  uint64_t Id() const { return FId; }
  // True once the thread's work is over, its completion callback included.
  bool Ended() const { return FEnded.load(std::memory_order_acquire); }
  // Once ended: the failure of the completion callback, or none when it returned.
  std::exception_ptr Error() const { return Ended() ? FError : nullptr; }
  // Once ended: the run's outcome (also when the callback failed to hand it on).
  TTaskExecutionResult Outcome() const;

  const int32_t ToolID;
  const std::string ProjectFile;
  const std::string LogFile;

 private:
  void Work();

  const uint64_t FId;
  TExecWrapperFactory FFactory;
  TCompletion FOnCompleted;
  std::atomic<bool> FRunning{false};
  std::mutex FWrapperLock;  // held while the wrapper is made, aborted or freed
  std::unique_ptr<TAppComExecWrapper> FWrapper;
  bool FAbortRequested = false;  // asked for since Start; guarded by FWrapperLock
  // Written by the thread before FEnded is set, read by others only after it is.
  TTaskResult FResult = TTaskResult::trNone;
  std::string FMsg, FLog;
  std::exception_ptr FError;
  std::atomic<bool> FEnded{false};
  std::thread FThread;
};

class TStartedTaskList {
 public:
  TStartedTaskList(std::shared_ptr<TServiceMessageQueue> queue, TExecWrapperFactory factory);
  TStartedTaskList(const TStartedTaskList&) = delete;
  TStartedTaskList& operator=(const TStartedTaskList&) = delete;
  // Asks every run to abort and waits for all of them to end.
  ~TStartedTaskList();

  // Starts a run of the task's action and answers the run's thread id. Raises
  // "RunTask: <name> task is already started!" while a run of that name is in progress.
  uint64_t Start(const std::string& taskName, const TTaskAction& action);
  bool IsStarted(const std::string& taskName) const;
  // A run taken off the list, with its outcome.
  struct TFinishedRun {
    std::string TaskName;
    TTaskExecutionResult Result;
    std::string Failure;  // why handing on its end failed (the thread's error); empty: it did not
  };
  // Handles a finish message: removes the run, waits for its thread to end and answers it;
  // none when no run of that thread is known.
  std::optional<TFinishedRun> Finish(const TTaskExecutionResult& result);
  // False when no run of that name is in progress.
  bool Abort(const std::string& taskName);
  void AbortAll();
  int Count() const { return int(FRuns.size()); }

  // The ids of the runs whose thread ended with an error. A finish message such a run did
  // post is in the queue before its id is listed here: handle the queue, then take them.
  std::vector<uint64_t> LostRunIds() const;
  // Removes those of the runs named that are still listed, waits for their threads and
  // answers them with the outcome their threads kept.
  std::vector<TFinishedRun> TakeLostRuns(const std::vector<uint64_t>& ids);

 private:
  struct TRun {
    std::string TaskName;
    std::unique_ptr<TTaskThread> Thread;
  };
  // Takes the run at the position off the list once its thread has ended.
  TFinishedRun Remove(std::vector<TRun>::iterator at, const TTaskExecutionResult* posted);
  std::shared_ptr<TServiceMessageQueue> FQueue;
  TExecWrapperFactory FFactory;
  std::vector<TRun> FRuns;
};
