#pragma once
// TImportRunner runs an import engine on a worker thread of its own beside the user
// interface, so that the windows repaint and Stop works during a long copy. The engine's
// three callbacks come back to the thread of the loop that Run turns, in the order the
// engine reported: progress codes (the record counters 101 to 104 at most every 50 ms,
// always before the next other code), log lines, and the error decision, for which the
// worker waits until the handler has answered. Hold keeps the worker at its next report
// while the user is asked; RequestAbort hands the abort request to the engine on its own
// thread at that report. Nothing a handler raises leaves the loop: the first failure is
// kept, the engine stops at its next row, and Run raises it once the worker has ended.
// Owned by the controller of the wizard and used from the loop's thread, apart from
// Hold and RequestAbort, which any thread may call.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "BaseImportEngine.h"

// The event loop of the user interface thread, as the runner needs it: the window's is a
// nested Qt loop woken by a posted event, a test's a plain wait on a condition.
class IRunLoop {
 public:
  virtual ~IRunLoop() = default;
  // Any thread: the loop's thread is to call the handler of RunUntilQuit soon. Wakes that
  // come before the call may be joined into one.
  virtual void Wake() = 0;
  // The loop's thread: handles its events, and calls onWake after a Wake, until Quit.
  virtual void RunUntilQuit(const std::function<void()>& onWake) = 0;
  // The loop's thread (from within onWake): RunUntilQuit returns.
  virtual void Quit() = 0;
};

class TImportRunner {
 public:
  TImportRunner();
  ~TImportRunner();
  TImportRunner(const TImportRunner&) = delete;
  TImportRunner& operator=(const TImportRunner&) = delete;

  // Called on the loop's thread, in the order the engine reported.
  std::function<void(int code, int64_t value, const std::string& text, bool hasText)> OnProgress;
  std::function<void(const std::string& text, bool blankLineBefore, bool isError, bool bold)> OnLog;
  std::function<TImportErrorDecision(const std::string& message)> OnError;

  // Wires the engine's callbacks, runs Execute on a worker thread and turns the loop until
  // the worker has ended; an exception that escaped the engine, or else the first one of a
  // handler here (which stopped the run at its next row), is raised afterwards.
  void Run(TBaseImportEngine& engine, IRunLoop& loop);
  bool Running() const { return FRunning; }
  // The worker waits at its next report until Hold(false).
  void Hold(bool hold);
  // The engine stops at its next row.
  void RequestAbort() { FAbort = true; }

  // The codes whose value is a text.
  static bool IsTextCode(int code);

 private:
  struct TErrorRequest;
  struct TRunRecord;
  // On the loop's thread after a wake: the records queued so far.
  void HandlePending();
  void Handle(TRunRecord& record);
  void WorkerProgress(TBaseImportEngine& engine, int code, int64_t value, const std::string& text);
  void WorkerError(const Exception& e, TImportErrorDecision& decision);
  void PostCounters();
  void Post(std::unique_ptr<TRunRecord> record);

  IRunLoop* FLoop = nullptr;  // during Run
  std::mutex FQueueLock;
  std::deque<std::unique_ptr<TRunRecord>> FQueue;  // from the worker, under FQueueLock
  bool FWakePosted = false;                        // under FQueueLock
  std::exception_ptr FHandlerFailure;              // the first failure of a handler of the run
  bool FRunning = false;
  bool FDone = false;  // the worker's last record was handled
  std::atomic<bool> FAbort{false};
  std::mutex FHoldLock;
  std::condition_variable FHoldChanged;
  bool FHold = false;
  std::atomic<bool> FHoldWanted{false};
  // Worker side: the last counters and when they were posted.
  int64_t FCounters[4] = {-1, -1, -1, -1};
  bool FCountersDirty = false;
  int64_t FLastCountersTick = 0;
};
