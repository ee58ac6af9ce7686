/*
 * Moves messages between threads through one deque under one mutex. Both typed posts fill in a
 * message and go through Post, which appends at the back, while Take removes from the front. The
 * closed flag is read under the same lock as the append, so nothing is queued once Close has
 * returned.
 */
#include "ServiceMessages.h"

bool TServiceMessageQueue::Post(TServiceMessage message) {
  std::function<void()> notify;
  {
    std::lock_guard<std::mutex> g(FLock);
    if (FClosed) return false;
    FMessages.push_back(std::move(message));
    // Copied under the lock because SetOnPosted may replace it meanwhile; called after unlocking,
    // so the callback may itself use the queue.
    notify = FOnPosted;
  }
  FWake.notify_one();
  if (notify) notify();
  return true;
}

bool TServiceMessageQueue::PostTimeToStart(const std::string& taskName) {
  TServiceMessage m;
  m.Msg = CORVANE_WM_TASK_TIME_TO_START;
  m.TaskName = taskName;
  return Post(std::move(m));
}

bool TServiceMessageQueue::PostFinished(TTaskExecutionResult result) {
  TServiceMessage m;
  m.Msg = CORVANE_WM_TASK_FINISHED;
  m.Result = std::move(result);
  return Post(std::move(m));
}

std::optional<TServiceMessage> TServiceMessageQueue::Take(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> g(FLock);
  FWake.wait_for(g, timeout, [this] { return !FMessages.empty() || FClosed; });
  // Only emptiness counts here, so messages left at Close can still be taken.
  if (FMessages.empty()) return std::nullopt;
  TServiceMessage m = std::move(FMessages.front());
  FMessages.pop_front();
  return m;
}

void TServiceMessageQueue::Close() {
  {
    std::lock_guard<std::mutex> g(FLock);
    FClosed = true;
  }
  FWake.notify_all();
}

bool TServiceMessageQueue::Closed() const {
  std::lock_guard<std::mutex> g(FLock);
  return FClosed;
}

size_t TServiceMessageQueue::Size() const {
  std::lock_guard<std::mutex> g(FLock);
  return FMessages.size();
}

void TServiceMessageQueue::SetOnPosted(std::function<void()> notify) {
  std::lock_guard<std::mutex> g(FLock);
  FOnPosted = std::move(notify);
}
