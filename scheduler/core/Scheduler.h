#pragma once
// TScheduler: the scheduling loop. About every SleepInterval milliseconds one pass looks at
// every scheduled timetable and reports each one that has become due through OnStartTask,
// then moves its next run on. Every next run is computed anew from the current time on the
// first pass, whenever the clock went back, and whenever a pass comes more than a second
// late (the computer slept, the clock was put forward): runs that fell into such a gap are
// not made up. A due moment is reported once, also when the clock went back over it.
//
// The schedule list and every scheduled timetable's fields are guarded by one lock, which
// the loop holds for a whole pass and the list operations take; the lock may be entered
// again by the thread that holds it. OnStartTask runs on the loop's thread with the lock
// held: it must return at once (the engine only posts the name to its queue).
// TSchedulerThread runs the loop on a thread of its own.
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SchedulerTask.h"

// Where the loop takes the local wall-clock time from and how it waits between passes.
// Called from the loop's thread and from the threads that change the schedule list.
class TSchedulerClock {
 public:
  virtual ~TSchedulerClock() = default;
  virtual TDateTime Now() = 0;
  virtual void Sleep(int milliseconds) = 0;
};

// The computer's local time and a plain sleep.
std::shared_ptr<TSchedulerClock> SystemClock();

class TScheduler {
 public:
  using TStartTaskEvent = std::function<void(const TSchedulerTask& schedule)>;

  explicit TScheduler(std::shared_ptr<TSchedulerClock> clock = SystemClock());
  TScheduler(const TScheduler&) = delete;
  TScheduler& operator=(const TScheduler&) = delete;

  // Validates the timetable (ETaskError), appends it and computes its next run from now.
  void AddTask(std::shared_ptr<TSchedulerTask> schedule);
  // Removes the timetable of that name; "Unable to find '<name>' task!" when there is none.
  void DeleteTask(const std::string& name);
  // Validates the timetable, puts it in place of the one with its name and computes its next
  // run from now; "Unable to find '<name>' task!" when there is none.
  void UpdateTask(std::shared_ptr<TSchedulerTask> schedule);
  // Exact (case-sensitive) comparison; -1 when none.
  int IndexOfTask(const std::string& name) const;
  int TaskCount() const;
  // The timetable of that name (shared with its task), or none. Read its fields under Lock.
  std::shared_ptr<TSchedulerTask> FindTask(const std::string& name) const;

  void Lock() const { FLock.lock(); }
  void Unlock() const { FLock.unlock(); }

  // Bound by the engine before the loop starts.
  void SetOnStartTask(TStartTaskEvent handler);
  // Milliseconds between passes (10).
  std::atomic<int> SleepInterval{10};

  // The loop; returns once a stop is requested (checked before every pass).
  void Run();
  void Stop() { FStopRequested = true; }
  void ClearStop() { FStopRequested = false; }
  bool StopRequested() const { return FStopRequested; }
  bool Running() const { return FRunning; }
  // The first failure of an OnStartTask handler, kept for the engine (the loop goes on).
  std::exception_ptr FirstError() const;

 private:
  struct TPassState {
    TDateTime Previous = 0;
    bool FirstPass = true;
    TDateTime LastRecompute = 0;
  };
  void Pass(TPassState& state, TDateTime now);
  int IndexLocked(const std::string& name) const;

  std::shared_ptr<TSchedulerClock> FClock;
  mutable std::recursive_mutex FLock;
  std::vector<std::shared_ptr<TSchedulerTask>> FSchedules;
  TStartTaskEvent FOnStartTask;
  std::exception_ptr FError;
  std::atomic<bool> FRunning{false};
  std::atomic<bool> FStopRequested{false};
};

// The thread that runs one loop of a scheduler. Made suspended; Start clears the stop
// request and starts the loop, so a stop asked for before the loop's first pass still ends
// it at once. The destructor asks the loop to stop and waits for the thread to end.
class TSchedulerThread {
 public:
  explicit TSchedulerThread(std::shared_ptr<TScheduler> scheduler);
  TSchedulerThread(const TSchedulerThread&) = delete;
  TSchedulerThread& operator=(const TSchedulerThread&) = delete;
  ~TSchedulerThread();

  void Start();
  // Asks the loop to stop and waits for the thread to end.
  void StopAndWait();

 private:
  std::shared_ptr<TScheduler> FScheduler;
  std::thread FThread;
};
