#include "ImportRunner.h"

#include <chrono>
#include <thread>
#include <utility>

namespace {

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The counters reach the loop's thread at most this often (and before any other code).
constexpr int64_t kCountersInterval = 50;

}  // namespace

enum class TRunEventKind { Progress, Counters, Log, Error, Done };

struct TImportRunner::TErrorRequest {
  std::string Message;
  std::mutex Lock;
  std::condition_variable Answered;
  bool Done = false;
  TImportErrorDecision Decision = TImportErrorDecision::iedAbort;
};

struct TImportRunner::TRunRecord {
  explicit TRunRecord(TRunEventKind kind) : Kind(kind) {}
  TRunEventKind Kind;
  int Code = 0;
  int64_t Value = 0;
  std::string Text;
  bool HasText = false;
  bool BlankLineBefore = false, IsError = false, Bold = false;
  int64_t Counters[4] = {-1, -1, -1, -1};
  std::shared_ptr<TErrorRequest> Request;
};

TImportRunner::TImportRunner() = default;
TImportRunner::~TImportRunner() = default;

bool TImportRunner::IsTextCode(int code) {
  switch (code) {
    case 3:
    case 7:
    case 12:
    case 13:
    case 16:
    case 17:
    case 105:
      return true;
    default:
      return false;
  }
}

void TImportRunner::Post(std::unique_ptr<TRunRecord> record) {
  // The records travel in a queue of our own, so that their hand-over is under our lock;
  // one wake brings the loop's thread to all that wait.
  bool wake = false;
  {
    std::lock_guard<std::mutex> guard(FQueueLock);
    FQueue.push_back(std::move(record));
    wake = !FWakePosted;
    FWakePosted = true;
  }
  if (wake) FLoop->Wake();
}

void TImportRunner::PostCounters() {
  auto event = std::make_unique<TRunRecord>(TRunEventKind::Counters);
  for (int i = 0; i < 4; ++i) {
    event->Counters[i] = FCounters[i];
    FCounters[i] = -1;
  }
  FCountersDirty = false;
  FLastCountersTick = NowMs();
  Post(std::move(event));
}

void TImportRunner::Hold(bool hold) {
  {
    std::lock_guard<std::mutex> guard(FHoldLock);
    FHold = hold;
  }
  FHoldWanted = hold;
  if (!hold) FHoldChanged.notify_all();
}

void TImportRunner::WorkerProgress(TBaseImportEngine& engine, int code, int64_t value, const std::string& text) {
  if (FHoldWanted) {
    std::unique_lock<std::mutex> lock(FHoldLock);
    FHoldChanged.wait(lock, [this] { return !FHold; });
  }
  // The request is handed to the engine on its own thread, before it looks at the flag.
  if (FAbort) engine.AbortRequested = true;
  if (code >= 101 && code <= 104) {
    FCounters[code - 101] = value;
    FCountersDirty = true;
    if (NowMs() - FLastCountersTick >= kCountersInterval) PostCounters();
    return;
  }
  if (FCountersDirty) PostCounters();
  auto event = std::make_unique<TRunRecord>(TRunEventKind::Progress);
  event->Code = code;
  event->Value = value;
  event->HasText = IsTextCode(code);
  if (event->HasText) event->Text = text;
  Post(std::move(event));
}

void TImportRunner::WorkerError(const Exception& e, TImportErrorDecision& decision) {
  if (FCountersDirty) PostCounters();
  auto request = std::make_shared<TErrorRequest>();
  request->Message = e.what();
  auto event = std::make_unique<TRunRecord>(TRunEventKind::Error);
  event->Request = request;
  Post(std::move(event));
  std::unique_lock<std::mutex> lock(request->Lock);
  request->Answered.wait(lock, [&] { return request->Done; });
  decision = request->Decision;
}

void TImportRunner::Run(TBaseImportEngine& engine, IRunLoop& loop) {
  engine.OnProgress = [this](TBaseImportEngine& sender, int code, int64_t value, const std::string& text) {
    WorkerProgress(sender, code, value, text);
  };
  engine.OnLog = [this](TBaseImportEngine&, const std::string& text, bool blankLineBefore, bool isError, bool bold) {
    if (FCountersDirty) PostCounters();
    auto event = std::make_unique<TRunRecord>(TRunEventKind::Log);
    event->Text = text;
    event->BlankLineBefore = blankLineBefore;
    event->IsError = isError;
    event->Bold = bold;
    Post(std::move(event));
  };
  engine.OnError = [this](TBaseImportEngine&, const Exception& e, TImportErrorDecision& decision) {
    WorkerError(e, decision);
  };
  FAbort = false;
  FDone = false;
  FRunning = true;
  FHandlerFailure = nullptr;
  for (int64_t& c : FCounters) c = -1;
  FCountersDirty = false;
  FLastCountersTick = 0;
  FLoop = &loop;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      engine.Execute();
    } catch (...) {
      failure = std::current_exception();
    }
    if (FCountersDirty) PostCounters();
    Post(std::make_unique<TRunRecord>(TRunEventKind::Done));
  });
  // The worker may wait for an answer: the loop turns until its last record was handled.
  while (!FDone) loop.RunUntilQuit([this] { HandlePending(); });
  worker.join();
  FLoop = nullptr;
  FRunning = false;
  engine.OnProgress = nullptr;
  engine.OnLog = nullptr;
  engine.OnError = nullptr;
  if (failure) std::rethrow_exception(failure);
  if (FHandlerFailure) std::rethrow_exception(std::exchange(FHandlerFailure, nullptr));
}

void TImportRunner::HandlePending() {
  // What waits now is handled; what the worker adds meanwhile comes with the next wake, so
  // that the window gets its turn between the batches however fast the worker is.
  std::deque<std::unique_ptr<TRunRecord>> batch;
  {
    std::lock_guard<std::mutex> guard(FQueueLock);
    batch.swap(FQueue);
    FWakePosted = false;
  }
  for (std::unique_ptr<TRunRecord>& record : batch) Handle(*record);
}

void TImportRunner::Handle(TRunRecord& record) {
  const TRunRecord* r = &record;
  // Nothing may leave a handler: the first failure of a handler is kept, the run is
  // stopped at its next row, and Run raises the failure once the worker has ended.
  std::shared_ptr<TErrorRequest> request;
  TImportErrorDecision decision = TImportErrorDecision::iedAbort;
  try {
    switch (r->Kind) {
      case TRunEventKind::Progress:
        if (OnProgress) OnProgress(r->Code, r->Value, r->Text, r->HasText);
        break;
      case TRunEventKind::Counters:
        for (int i = 0; i < 4; ++i)
          if (r->Counters[i] >= 0 && OnProgress) OnProgress(101 + i, r->Counters[i], std::string(), false);
        break;
      case TRunEventKind::Log:
        if (OnLog) OnLog(r->Text, r->BlankLineBefore, r->IsError, r->Bold);
        break;
      case TRunEventKind::Error:
        request = r->Request;
        if (OnError) decision = OnError(request->Message);
        break;
      case TRunEventKind::Done:
        FDone = true;
        if (FLoop) FLoop->Quit();
        break;
    }
  } catch (...) {
    if (!FHandlerFailure) FHandlerFailure = std::current_exception();
    FAbort = true;
    decision = TImportErrorDecision::iedAbort;
  }
  if (request) {
    // The worker waits for this answer whatever happened above.
    {
      std::lock_guard<std::mutex> guard(request->Lock);
      request->Decision = decision;
      request->Done = true;
    }
    request->Answered.notify_all();
  }
}
