/*
 * Keeps a list of timetables and reports their due moments to one handler. Run repeats Pass under
 * FLock and sleeps between the rounds; TSchedulerThread gives that loop its own thread. The lock
 * is recursive, so a handler called from Pass can add, update or delete tasks on the same thread.
 * All times come from the clock handed in at construction.
 */
#include "Scheduler.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

class TSystemClock : public TSchedulerClock {
 public:
  // The leading colons reach the global function; without them the method would call itself.
  TDateTime Now() override { return ::Now(); }
  void Sleep(int milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
};

// Whole milliseconds from a to b.
int64_t MilliSecondsBetween(TDateTime a, TDateTime b) {
  // Dates count in days, so half a day gives 43200000. Rounding absorbs the floating-point error
  // of the difference.
  return std::llround((b - a) * 86400000.0);
}

Exception NotFound(const std::string& name) {
  return Exception("Unable to find '" + name + "' task!");
}

}  // namespace

std::shared_ptr<TSchedulerClock> SystemClock() {
  static const auto clock = std::make_shared<TSystemClock>();
  return clock;
}

TScheduler::TScheduler(std::shared_ptr<TSchedulerClock> clock) : FClock(std::move(clock)) {
  if (!FClock) throw Exception("TScheduler: no clock");
}

// The caller must hold FLock. Names are compared with letter case.
int TScheduler::IndexLocked(const std::string& name) const {
  for (size_t i = 0; i < FSchedules.size(); ++i)
    if (FSchedules[i]->Name == name) return int(i);
  return -1;
}

void TScheduler::AddTask(std::shared_ptr<TSchedulerTask> schedule) {
  if (!schedule) throw Exception("TScheduler.AddTask: no timetable");
  schedule->Validate();
  std::lock_guard<std::recursive_mutex> g(FLock);
  if (IndexLocked(schedule->Name) >= 0) throw ETaskError("Task '" + schedule->Name + "' is already scheduled.");
  // Computed before the entry joins the list, so a pass never meets it without a next run.
  schedule->CalculateNextRun(FClock->Now());
  FSchedules.push_back(std::move(schedule));
}

void TScheduler::DeleteTask(const std::string& name) {
  std::lock_guard<std::recursive_mutex> g(FLock);
  const int i = IndexLocked(name);
  if (i < 0) throw NotFound(name);
  FSchedules.erase(FSchedules.begin() + i);
}

void TScheduler::UpdateTask(std::shared_ptr<TSchedulerTask> schedule) {
  if (!schedule) throw Exception("TScheduler.UpdateTask: no timetable");
  schedule->Validate();
  std::lock_guard<std::recursive_mutex> g(FLock);
  const int i = IndexLocked(schedule->Name);
  if (i < 0) throw NotFound(schedule->Name);
  schedule->CalculateNextRun(FClock->Now());
  // Replaces the object itself; a pointer obtained earlier from FindTask still refers to the old
  // timetable.
  FSchedules[size_t(i)] = std::move(schedule);
}

int TScheduler::IndexOfTask(const std::string& name) const {
  std::lock_guard<std::recursive_mutex> g(FLock);
  return IndexLocked(name);
}

int TScheduler::TaskCount() const {
  std::lock_guard<std::recursive_mutex> g(FLock);
  return int(FSchedules.size());
}

std::shared_ptr<TSchedulerTask> TScheduler::FindTask(const std::string& name) const {
  std::lock_guard<std::recursive_mutex> g(FLock);
  const int i = IndexLocked(name);
  return i < 0 ? nullptr : FSchedules[size_t(i)];
}

void TScheduler::SetOnStartTask(TStartTaskEvent handler) {
  std::lock_guard<std::recursive_mutex> g(FLock);
  FOnStartTask = std::move(handler);
}

std::exception_ptr TScheduler::FirstError() const {
  std::lock_guard<std::recursive_mutex> g(FLock);
  return FError;
}

void TScheduler::Run() {
  FRunning = true;
  TPassState state;
  state.Previous = FClock->Now();
  // The stop request is looked at between rounds, so a stop can take one sleep to show.
  while (!FStopRequested) {
    TDateTime now;
    {
      std::lock_guard<std::recursive_mutex> g(FLock);
      now = FClock->Now();
      Pass(state, now);
    }
    // Sleeps without the lock, so that other threads can change the list meanwhile.
    FClock->Sleep(SleepInterval);
    state.Previous = now;
    state.FirstPass = false;
  }
  FRunning = false;
}

void TScheduler::Pass(TPassState& state, TDateTime now) {
  // Next runs are computed anew on the first pass, after the clock went back and after a gap above
  // the larger of five sleeps and one second. With a sleep of 500 ms the limit would be 2500 ms.
  bool recompute = true;
  if (!state.FirstPass && now >= state.Previous)
    recompute = MilliSecondsBetween(state.Previous, now) > std::max<int64_t>(5LL * SleepInterval, 1000);
  if (recompute) state.LastRecompute = now;
  // A copy, so that a handler that changes the list cannot invalidate the walk.
  const auto schedules = FSchedules;
  for (const auto& s : schedules) {
    if (recompute) s->CalculateNextRun(now);
    if (s->Disabled) continue;
    if (s->TaskType == TSchedulerTaskType::ttRecurring && s->FinishByDate && now >= s->FinishDate) continue;
    // Skips a moment that had already passed at the last recomputation. A task for 13:30 is
    // dropped if that was at 14:00, but reported if it was at 13:00 and the clock then reached
    // 13:30.
    if (s->TaskType == TSchedulerTaskType::ttRunOnce && state.LastRecompute > s->RunOnceDate) continue;
    if (s->NextRunDate == kNoNextRun) continue;
    if (now < s->NextRunDate) continue;
    // After the clock went back the recomputation may land on a moment already reported.
    if (s->NextRunDate != s->LastReportedRun) {
      // Noted before the call, so a handler that throws isn't called again for the same moment.
      s->LastReportedRun = s->NextRunDate;
      if (FOnStartTask) {
        try {
          FOnStartTask(*s);
        } catch (...) {
          // Keeps the first error for FirstError; the walk goes on with the other tasks.
          if (!FError) FError = std::current_exception();
        }
      }
    }
    // Also done when the report was suppressed, or the same moment would be due again on the next
    // pass.
    s->AdvanceNextRun();
  }
}

TSchedulerThread::TSchedulerThread(std::shared_ptr<TScheduler> scheduler) : FScheduler(std::move(scheduler)) {
  if (!FScheduler) throw Exception("TSchedulerThread: no scheduler");
}

TSchedulerThread::~TSchedulerThread() {
  StopAndWait();
}

void TSchedulerThread::Start() {
  // A thread whose Run has ended stays joinable, so StopAndWait must come before another Start.
  if (FThread.joinable()) throw Exception("The scheduling thread is already started.");
  // A stop request left from an earlier run would end the new loop at once.
  FScheduler->ClearStop();
  // The thread holds its own reference, which keeps the scheduler alive while Run executes.
  FThread = std::thread([s = FScheduler] { s->Run(); });
}

// Not to be called from the start handler, since a thread can't join itself. Without a started
// thread it does nothing, so the destructor can call it again.
void TSchedulerThread::StopAndWait() {
  if (!FThread.joinable()) return;
  FScheduler->Stop();
  FThread.join();
}
