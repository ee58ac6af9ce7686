#pragma once
// TTaskThread: one run of a task on a thread of its own. It makes the product's execution
// wrapper by the tool identifier, runs the saved project through it and hands the outcome
// to its completion callback on its own thread; every failure of the run becomes trFailure
// with the failure's message, and nothing escapes the thread. The thread keeps copies of
// what it runs, so the task may be changed or deleted meanwhile.
//
// TStartedTaskList: the runs in progress, owned by the engine and used on its thread only.
// It starts a task's run unless one is already in progress, posts each finished run to the
// service's message queue, and ends a run's thread when its finish message is handled.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ExecWrapper.h"
#include "TaskModel.h"

class TServiceMessageQueue;
struct TTaskExecutionResult;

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
  // Handles a finish message: removes the run, waits for its thread to end and answers the
  // task's name; none when no run of that thread is known.
  std::optional<std::string> Finish(const TTaskExecutionResult& result);
  // False when no run of that name is in progress.
  bool Abort(const std::string& taskName);
  void AbortAll();
  int Count() const { return int(FRuns.size()); }

 private:
  struct TRun {
    std::string TaskName;
    std::unique_ptr<TTaskThread> Thread;
  };
  std::shared_ptr<TServiceMessageQueue> FQueue;
  TExecWrapperFactory FFactory;
  std::vector<TRun> FRuns;
};
