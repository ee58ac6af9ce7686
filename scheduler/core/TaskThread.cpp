#include "TaskThread.h"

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
  if (FThread.joinable()) throw Exception("The task thread is already started.");
  {
    std::lock_guard<std::mutex> g(FWrapperLock);
    FAbortRequested = false;
  }
  FRunning = true;
  FThread = std::thread([this] { Work(); });
}

void TTaskThread::WaitFor() {
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

void TTaskThread::Abort() {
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
    struct TFree {
      TTaskThread& t;
      ~TFree() {
        std::lock_guard<std::mutex> g(t.FWrapperLock);
        t.FWrapper.reset();
      }
    } free{*this};
    result = run->Run(ProjectFile, LogFile, msg, log);
  } catch (const std::exception& e) {
    result = TTaskResult::trFailure;
    msg = e.what();
  } catch (...) {
    result = TTaskResult::trFailure;
    msg = "The task run failed with an unknown error.";
  }
  FRunning = false;
  if (FOnCompleted) {
    try {
      FOnCompleted(*this, result, msg, log);
    } catch (...) {
      // Nobody is left to tell on this thread: the run's outcome is lost, the thread ends.
    }
  }
}

TStartedTaskList::TStartedTaskList(std::shared_ptr<TServiceMessageQueue> queue, TExecWrapperFactory factory)
    : FQueue(std::move(queue)), FFactory(std::move(factory)) {
  if (!FQueue) throw Exception("TStartedTaskList: no message queue");
}

TStartedTaskList::~TStartedTaskList() {
  AbortAll();
  FRuns.clear();  // each thread is waited for
}

uint64_t TStartedTaskList::Start(const std::string& taskName, const TTaskAction& action) {
  if (IsStarted(taskName)) throw Exception("RunTask: " + taskName + " task is already started!");
  auto thread = std::make_unique<TTaskThread>(
      action.ToolID, action.ProjectFile, action.LogFile, FFactory,
      [queue = FQueue](const TTaskThread& t, TTaskResult result, const std::string& msg, const std::string& log) {
        queue->PostFinished({t.Id(), result, msg, log});
      });
  TTaskThread& t = *thread;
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

std::optional<std::string> TStartedTaskList::Finish(const TTaskExecutionResult& result) {
  for (auto it = FRuns.begin(); it != FRuns.end(); ++it)
    if (it->Thread->Id() == result.ThreadId) {
      TRun run = std::move(*it);
      FRuns.erase(it);
      run.Thread->WaitFor();
      return run.TaskName;
    }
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
