#pragma once
// The service's message queue: the only way from the scheduling thread and the task threads
// to the engine's thread, in place of the two registered window messages. A message owns its
// data (the due task's name, or the finished run's record), so nothing posted can dangle;
// a message that cannot be posted (the queue is closed) is simply dropped with its data.
// Any thread may post; the engine's thread takes the messages in the order they came.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "SchedulerTask.h"

// The registered messages' names and the numbers this service gives them.
inline constexpr const char* kTaskTimeToStartName = "CORVANE_WM_TASK_TIME_TO_START";
inline constexpr const char* kTaskFinishedName = "CORVANE_WM_TASK_FINISHED";
inline constexpr uint32_t CORVANE_WM_TASK_TIME_TO_START = 0xC001;
inline constexpr uint32_t CORVANE_WM_TASK_FINISHED = 0xC002;

// What a finished task thread reports: which run (the thread's id), and its outcome.
struct TTaskExecutionResult {
  uint64_t ThreadId = 0;
  TTaskResult Result = TTaskResult::trNone;
  std::string Msg;  // the product's result message, or the failure's
  std::string Log;  // the product's collected output
};

struct TServiceMessage {
  uint32_t Msg = 0;
  std::string TaskName;         // CORVANE_WM_TASK_TIME_TO_START: the due task
  TTaskExecutionResult Result;  // CORVANE_WM_TASK_FINISHED: the finished run
};

class TServiceMessageQueue {
 public:
  // False once the queue is closed: the message is dropped.
  bool Post(TServiceMessage message);
  bool PostTimeToStart(const std::string& taskName);
  bool PostFinished(TTaskExecutionResult result);
  // The oldest message, waiting up to the timeout for one; none when there is none.
  std::optional<TServiceMessage> Take(std::chrono::milliseconds timeout = std::chrono::milliseconds(0));
  // Refuses later posts and wakes a waiting Take; the messages already queued stay.
  void Close();
  bool Closed() const;
  size_t Size() const;
  // Called after every post, on the posting thread, without the queue's lock: lets an
  // event loop (Qt) know that it has messages to take. Bind it before the workers start.
  void SetOnPosted(std::function<void()> notify);

 private:
  mutable std::mutex FLock;
  std::condition_variable FWake;
  std::deque<TServiceMessage> FMessages;
  bool FClosed = false;
  std::function<void()> FOnPosted;
};
