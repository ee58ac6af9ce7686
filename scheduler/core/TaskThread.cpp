/*
 * Runs one task on a thread of its own and tracks the runs in progress until their ends are
 * handled. A run goes from Start to Work, which makes the wrapper, runs it, masks the texts,
 * stores the outcome, calls the completion callback and sets FEnded last. The list's callback
 * posts the outcome to the queue; Finish later matches that message by thread id and joins the
 * thread. When posting fails, the callback throws, the error stays with the thread, and LostRunIds
 * and TakeLostRuns pick the run up instead.
 */
#include "TaskThread.h"

#include "LogFunx.h"
#include "ServiceMessages.h"

namespace {
std::atomic<uint64_t> gNextThreadId{1};
}

TTaskThread::TTaskThread(int32_t toolId, std::string projectFile, std::string logFile, TExecWrapperFactory factory,
                         TCompletion onCompleted)
    : ToolID(toolId),
      ProjectFile(std::move(projectFile)),
      LogFile(std::move(logFile)),
      FId(gNextThreadId++),
      FFactory(std::move(factory)),
      FOnCompleted(std::move(onCompleted)) {}

TTaskThread::~TTaskThread() {
  WaitFor();
}

void TTaskThread::Start() {
  // A thread that has ended but was not joined is still joinable, so a second Start is refused
  // until WaitFor has run.
  if (FThread.joinable()) throw Exception("The task thread is already started.");
  {
    std::lock_guard<std::mutex> g(FWrapperLock);
    FAbortRequested = false;
  }
  FEnded = false;
  FError = nullptr;
  FRunning = true;
  FThread = std::thread([this] { Work(); });
}

void TTaskThread::WaitFor() {
  // A thread cannot join itself: called from the completion callback, this returns at once.
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

void TTaskThread::Abort() {
  // The lock is held across the wrapper's Abort so that Work cannot free the wrapper during the
  // call. That Abort must therefore not wait for this thread to end: freeing the wrapper needs the
  // same lock.
  std::lock_guard<std::mutex> g(FWrapperLock);
  FAbortRequested = true;
  if (FWrapper) FWrapper->Abort();
}

void TTaskThread::Work() {
  FRunning = true;
  TTaskResult result = TTaskResult::trFailure;
  std::string msg, log;
  try {
    if (!FFactory) throw Exception(kUnknownApplication);
    auto wrapper = FFactory(ToolID);
    if (!wrapper) throw Exception(kUnknownApplication);
    TAppComExecWrapper* run = nullptr;
    {
      std::lock_guard<std::mutex> g(FWrapperLock);
      FWrapper = std::move(wrapper);
      run = FWrapper.get();
      if (FAbortRequested) run->Abort();
    }
    // Frees the wrapper when the try block is left, by return or by exception, so it is gone
    // before the completion callback runs.
    struct TFree {
      TTaskThread& t;
      ~TFree() {
        std::lock_guard<std::mutex> g(t.FWrapperLock);
        t.FWrapper.reset();
      }
    } free{*this};
    // Runs without the lock; otherwise Abort would block until the run was over.
    result = run->Run(ProjectFile, LogFile, msg, log);
  } catch (const std::exception& e) {
    result = TTaskResult::trFailure;
    msg = e.what();
  } catch (...) {
    result = TTaskResult::trFailure;
    msg = "The task run failed with an unknown error.";
  }
  // The product's texts go to the task store and the activity: any password they hold is
  // masked here, whichever product ran.
  msg = MaskPasswords(msg);
  log = MaskPasswords(log);
  FResult = result;
  FMsg = msg;
  FLog = log;
  FRunning = false;
  if (FOnCompleted) {
    try {
      FOnCompleted(*this, result, msg, log);
    } catch (...) {
      // Nobody is left to tell on this thread: the error and the outcome stay with it.
      FError = std::current_exception();
    }
  }
  // Must stay the last write: Outcome and Error read the plain fields without a lock once they see
  // this flag.
  FEnded.store(true, std::memory_order_release);
}

TTaskExecutionResult TTaskThread::Outcome() const {
  if (!Ended()) return {FId, TTaskResult::trNone, "", ""};
  return {FId, FResult, FMsg, FLog};
}

TStartedTaskList::TStartedTaskList(std::shared_ptr<TServiceMessageQueue> queue, TExecWrapperFactory factory)
    : FQueue(std::move(queue)), FFactory(std::move(factory)) {
  if (!FQueue) throw Exception("TStartedTaskList: no message queue");
}

TStartedTaskList::~TStartedTaskList() {
  // All runs are asked to stop before the first is waited for, so they wind down side by side.
  AbortAll();
  FRuns.clear();  // each thread is waited for
}

uint64_t TStartedTaskList::Start(const std::string& taskName, const TTaskAction& action) {
  if (IsStarted(taskName)) throw Exception("RunTask: " + taskName + " task is already started!");
  auto thread = std::make_unique<TTaskThread>(
      action.ToolID, action.ProjectFile, action.LogFile, FFactory,
      [queue = FQueue](const TTaskThread& t, TTaskResult result, const std::string& msg, const std::string& log) {
        if (!queue->PostFinished({t.Id(), result, msg, log}))
          throw Exception("The scheduler's message queue is closed.");
      });
  TTaskThread& t = *thread;
  // Growing the vector moves only the pointer, so t stays valid.
  FRuns.push_back({taskName, std::move(thread)});
  try {
    t.Start();
  } catch (...) {
    FRuns.pop_back();
    throw;
  }
  return t.Id();
}

bool TStartedTaskList::IsStarted(const std::string& taskName) const {
  for (const auto& r : FRuns)
    if (r.TaskName == taskName) return true;
  return false;
}

TStartedTaskList::TFinishedRun TStartedTaskList::Remove(std::vector<TRun>::iterator at,
                                                        const TTaskExecutionResult* posted) {
  TRun run = std::move(*at);
  FRuns.erase(at);
  // Error and Outcome answer nothing useful until the thread has ended, so the wait comes first.
  run.Thread->WaitFor();
  TFinishedRun finished{run.TaskName, posted ? *posted : run.Thread->Outcome(), ""};
  if (const std::exception_ptr error = run.Thread->Error()) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      finished.Failure = e.what();
    } catch (...) {
      finished.Failure = "unknown error";
    }
  }
  return finished;
}

std::optional<TStartedTaskList::TFinishedRun> TStartedTaskList::Finish(const TTaskExecutionResult& result) {
  for (auto it = FRuns.begin(); it != FRuns.end(); ++it)
    if (it->Thread->Id() == result.ThreadId) return Remove(it, &result);
  return std::nullopt;
}

bool TStartedTaskList::Abort(const std::string& taskName) {
  for (auto& r : FRuns)
    if (r.TaskName == taskName) {
      r.Thread->Abort();
      return true;
    }
  return false;
}

void TStartedTaskList::AbortAll() {
  for (auto& r : FRuns) r.Thread->Abort();
}

std::vector<uint64_t> TStartedTaskList::LostRunIds() const {
  std::vector<uint64_t> ids;
  for (const auto& r : FRuns)
    if (r.Thread->Error()) ids.push_back(r.Thread->Id());
  return ids;
}

std::vector<TStartedTaskList::TFinishedRun> TStartedTaskList::TakeLostRuns(const std::vector<uint64_t>& ids) {
  std::vector<TFinishedRun> lost;
  // Ids no longer listed are skipped. An id whose run is still going makes this wait for it
  // without aborting it.
  for (const uint64_t id : ids)
    for (auto it = FRuns.begin(); it != FRuns.end(); ++it)
      if (it->Thread->Id() == id) {
        lost.push_back(Remove(it, nullptr));
        break;
      }
  return lost;
}
