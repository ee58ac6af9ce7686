/*
 * Tests the task thread and the list of runs with a scripted product in place of a real one. Each
 * test's factory makes a wrapper that writes given messages, returns a code, throws, or waits to
 * be aborted. Promises carry the outcome back from the task thread and mark when the run has
 * reached the product, so the abort tests do not depend on timing. The list tests follow a run's
 * end both ways: through the queue, and as a lost run when the queue is closed.
 */
#include "TaskThread.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "ServiceMessages.h"

namespace {

// A product whose run the test scripts: messages, a result code, or a failure; with
// waitForAbort it runs until the engine aborts it.
class TScriptedWrapper : public TAppComExecWrapper {
 public:
  std::vector<std::string> Messages;
  int Code = 0;
  std::string Failure;
  bool WaitForAbort = false;
  // Set once, when a waiting run has reached Execute. A promise can be fulfilled only once, so
  // each serves a single run.
  std::promise<void>* Running = nullptr;

  int Execute(const std::string& projectFile, const std::string& logFile, std::string& resultMsg) override {
    for (const auto& m : Messages) DoWriteMsg(m);
    if (!Failure.empty()) throw Exception(Failure);
    if (WaitForAbort) {
      if (Running) Running->set_value();
      std::unique_lock<std::mutex> g(FLock);
      // The flag is checked before sleeping, so an Abort that came before the wait still ends it.
      FWake.wait(g, [&] { return FAborted; });
      // Code 3 is the one that comes out as trAbort.
      Code = 3;
    }
    resultMsg = "ran " + projectFile + " into " + logFile;
    return Code;
  }
  void Abort() override {
    std::lock_guard<std::mutex> g(FLock);
    FAborted = true;
    FWake.notify_all();
  }

 private:
  std::mutex FLock;
  std::condition_variable FWake;
  bool FAborted = false;
};

struct TOutcome {
  TTaskResult Result = TTaskResult::trNone;
  std::string Msg, Log;
  // Starts as true so that the check for false passes only if the callback really stored the
  // thread's flag.
  bool RunningInCallback = true;
};

// Runs one task thread to its end with a wrapper made by make (none: no wrapper).
TOutcome RunThread(std::function<std::unique_ptr<TAppComExecWrapper>()> make, int32_t toolId = 1) {
  std::promise<TOutcome> done;
  // Declared after the promise and so destroyed before it: the destructor joins the thread while
  // the promise its callback uses still exists.
  TTaskThread thread(
      toolId, "/p/x.xml", "/p/x.log",
      [&](int32_t) {
        // An empty make stands for a tool the factory does not know; the exception has to come out
        // as a failed run with this text.
        if (!make) throw Exception(kUnknownApplication);
        return make();
      },
      [&](const TTaskThread& t, TTaskResult r, const std::string& msg, const std::string& log) {
        done.set_value({r, msg, log, t.Running()});
      });
  thread.Start();
  return done.get_future().get();
}

}  // namespace

TEST(TaskThread, ProductResultsAndFailures) {
  struct Case {
    const char* name;
    std::vector<std::string> messages;
    int code;
    const char* failure;
    TTaskResult result;
    const char* msg;
    const char* log;
  };
  // Codes 0 to 3 give success, failure, errors and abort, and 7, which has no meaning here, gives
  // trNone. Three messages are joined by line breaks with none after the last. In the last case
  // the product throws after writing "half a line": the exception's text becomes the message and
  // the log stays empty.
  const Case cases[] = {
      {"success with three messages",
       {"one", "two", "three"},
       0,
       "",
       TTaskResult::trSuccess,
       "ran /p/x.xml into /p/x.log",
       "one\r\ntwo\r\nthree"},
      {"failure without messages", {}, 1, "", TTaskResult::trFailure, "ran /p/x.xml into /p/x.log", ""},
      {"completed with errors", {"e"}, 2, "", TTaskResult::trErrors, "ran /p/x.xml into /p/x.log", "e"},
      {"aborted", {}, 3, "", TTaskResult::trAbort, "ran /p/x.xml into /p/x.log", ""},
      {"unknown code", {}, 7, "", TTaskResult::trNone, "ran /p/x.xml into /p/x.log", ""},
      {"product fails to load",
       {"half a line"},
       0,
       "Cannot load libTarvosk_com.so: no such file",
       TTaskResult::trFailure,
       "Cannot load libTarvosk_com.so: no such file",
       ""},
  };
  for (const auto& c : cases) {
    // The wrapper's maker refers to the loop's case, which holds because RunThread returns only
    // after the thread has been joined.
    const TOutcome o = RunThread([&] {
      auto w = std::make_unique<TScriptedWrapper>();
      w->Messages = c.messages;
      w->Code = c.code;
      w->Failure = c.failure;
      return w;
    });
    EXPECT_EQ(o.Result, c.result) << c.name;
    EXPECT_EQ(o.Msg, c.msg) << c.name;
    EXPECT_EQ(o.Log, c.log) << c.name;
    EXPECT_FALSE(o.RunningInCallback) << c.name;
  }
  const TOutcome unknown = RunThread(nullptr, 40);
  EXPECT_EQ(unknown.Result, TTaskResult::trFailure);
  EXPECT_EQ(unknown.Msg, "Unable to start: Unknown Application!");
  const TOutcome none = RunThread([] { return std::unique_ptr<TAppComExecWrapper>(); });
  EXPECT_EQ(none.Msg, "Unable to start: Unknown Application!") << "a factory that makes nothing";
}

// A completion callback that fails: its error stays with the thread, beside the outcome it
// did not hand on.
TEST(TaskThread, AFailingCompletionIsKeptWithTheOutcome) {
  TTaskThread thread(
      1, "/p/x.xml", "/p/x.log",
      [](int32_t) {
        auto w = std::make_unique<TScriptedWrapper>();
        w->Messages = {"one", "two"};
        return w;
      },
      [](const TTaskThread&, TTaskResult, const std::string&, const std::string&) {
        throw Exception("nobody listens");
      });
  // No error is reported before the thread has ended, and here it has not even started.
  EXPECT_FALSE(thread.Error());
  thread.Start();
  thread.WaitFor();
  EXPECT_TRUE(thread.Ended());
  ASSERT_TRUE(thread.Error());
  try {
    std::rethrow_exception(thread.Error());
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "nobody listens");
  }
  // The run itself succeeded, so its outcome stays trSuccess although the callback threw.
  const TTaskExecutionResult r = thread.Outcome();
  EXPECT_EQ(r.ThreadId, thread.Id());
  EXPECT_EQ(r.Result, TTaskResult::trSuccess);
  EXPECT_EQ(r.Msg, "ran /p/x.xml into /p/x.log");
  EXPECT_EQ(r.Log, "one\r\ntwo");
}

TEST(TaskThread, AbortReachesTheRunningProduct) {
  std::promise<void> running;
  std::promise<TOutcome> done;
  TTaskThread thread(
      1, "/p/x.xml", "",
      [&](int32_t) {
        auto w = std::make_unique<TScriptedWrapper>();
        w->WaitForAbort = true;
        w->Running = &running;
        return w;
      },
      [&](const TTaskThread&, TTaskResult r, const std::string& msg, const std::string& log) {
        done.set_value({r, msg, log, false});
      });
  thread.Abort();  // before the run: nothing to abort
  // Start clears the request made just above; left standing, it would stop this run as soon as its
  // wrapper was made.
  thread.Start();
  // Waits until the product is inside Execute, so the Abort below meets an existing wrapper.
  running.get_future().get();
  EXPECT_TRUE(thread.Running());
  thread.Abort();
  const TOutcome o = done.get_future().get();
  EXPECT_EQ(o.Result, TTaskResult::trAbort);
  thread.WaitFor();
  EXPECT_FALSE(thread.Running());
  thread.Abort();  // after the run: the wrapper is gone
}

TEST(TaskThread, AnAbortBeforeTheWrapperIsMadeReachesIt) {
  std::promise<void> mayMake;
  std::promise<TOutcome> done;
  TTaskThread thread(
      1, "/p/x.xml", "",
      [&](int32_t) {
        // Holds the factory back until the test has called Abort, so the request is sure to arrive
        // while there is no wrapper.
        mayMake.get_future().wait();  // the product takes its time to load
        auto w = std::make_unique<TScriptedWrapper>();
        w->WaitForAbort = true;
        return w;
      },
      [&](const TTaskThread&, TTaskResult r, const std::string& msg, const std::string& log) {
        done.set_value({r, msg, log, false});
      });
  thread.Start();
  thread.Abort();
  mayMake.set_value();
  auto outcome = done.get_future();
  // The wait has a limit so that a lost request fails the test instead of hanging it.
  if (outcome.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    thread.Abort();  // the wrapper is there now: the thread can end
    FAIL() << "the stop was lost";
  }
  EXPECT_EQ(outcome.get().Result, TTaskResult::trAbort);
}

TEST(StartedTaskList, RunsEndWithTheList) {
  auto queue = std::make_shared<TServiceMessageQueue>();
  // Lives outside the block because the run uses it until the list's destructor has joined the
  // thread.
  std::promise<void> running;
  {
    TStartedTaskList started(queue, [&](int32_t) {
      auto w = std::make_unique<TScriptedWrapper>();
      w->WaitForAbort = true;
      w->Running = &running;
      return w;
    });
    TTaskAction action;
    action.ToolID = 1;
    const uint64_t id = started.Start("long", action);
    running.get_future().get();
    EXPECT_FALSE(started.Abort("other"));
    // Ids are matched exactly, so a finish message for an unlisted run takes nothing off the list
    // and the count stays 1.
    EXPECT_FALSE(started.Finish({id + 1000, TTaskResult::trSuccess, "", ""})) << "an unknown run";
    EXPECT_EQ(started.Count(), 1);
  }  // the list aborts the run and waits for its thread
  // The finish message outlives the list: the queue is shared, and the aborted run posted to it
  // before its thread was joined.
  auto m = queue->Take();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Msg, CORVANE_WM_TASK_FINISHED);
  EXPECT_EQ(m->Result.Result, TTaskResult::trAbort);

  queue->Close();
  EXPECT_FALSE(queue->PostTimeToStart("late")) << "a closed queue drops what comes";
  EXPECT_EQ(queue->Size(), 0u);
}

// A run whose end cannot be posted (the queue is closed) is not left in the list for ever:
// it is answered as lost, with the outcome its thread kept and the reason.
TEST(StartedTaskList, ARunWhoseEndCannotBePostedIsAnsweredAsLost) {
  auto queue = std::make_shared<TServiceMessageQueue>();
  // Closed before the run starts, so posting its end is bound to fail.
  queue->Close();
  TStartedTaskList started(queue, [](int32_t) {
    auto w = std::make_unique<TScriptedWrapper>();
    w->Messages = {"copied"};
    return w;
  });
  TTaskAction action;
  action.ToolID = 1;
  action.ProjectFile = "/p/lost.xml";
  const uint64_t id = started.Start("lost", action);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Polls because no message will announce this end; the id is listed only once the callback has
  // failed and the thread's work is over.
  while (started.LostRunIds().empty() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(started.LostRunIds(), std::vector<uint64_t>{id});
  EXPECT_TRUE(started.IsStarted("lost")) << "until taken";
  // The second id belongs to no run and is passed over, so one run is answered for two ids.
  const auto lost = started.TakeLostRuns({id, id + 1000});
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].TaskName, "lost");
  EXPECT_EQ(lost[0].Result.ThreadId, id);
  EXPECT_EQ(lost[0].Result.Result, TTaskResult::trSuccess);
  // With no posted message to take it from, the log comes from what the thread kept.
  EXPECT_EQ(lost[0].Result.Log, "copied");
  EXPECT_EQ(lost[0].Failure, "The scheduler's message queue is closed.");
  EXPECT_EQ(started.Count(), 0);
  // Taking a run removes it, so asking again for the same id gives nothing.
  EXPECT_TRUE(started.TakeLostRuns({id}).empty());
}
