/*
 * Runs one project per Execute call and passes what the run reports to the connected sinks.
 * Control goes from Execute into the program's Run and comes back through the extender's three
 * handlers into Fire, which calls the sinks on the running thread. FLock guards the object's
 * state, and Fire gives it up before calling a sink; each sink has a CallLock of its own for that.
 * A failing call leaves its text in tlsErrorInfo, so GetErrorInfo must be asked on the same thread
 * before another method clears it.
 */
#include "TarvoskCOM.h"

#include <exception>
#include <new>

#include "LogFunx.h"
#include "MyAppConsts.h"
#include "MyEngine.h"
#include "TarvoskCOMProgram.h"

using namespace tvcom;

namespace {

// Error information of the calling thread: the reason of its last failing call.
thread_local std::string tlsErrorInfo;

HRESULT Fail(HRESULT hr, const std::string& description) {
  tlsErrorInfo = description;
  return hr;
}

// The HRESULT and error information of the exception being handled.
HRESULT FailFromCurrentException() {
  try {
    // Rethrown to sort it by type, so this works only inside a catch block; elsewhere the bare
    // throw ends the process. bad_alloc is caught first because it derives from std::exception and
    // would otherwise become kE_FAIL.
    throw;
  } catch (const std::bad_alloc&) {
    return Fail(kE_OUTOFMEMORY, "Out of memory");
  } catch (const std::exception& e) {
    return Fail(kE_FAIL, MaskPasswords(e.what()));
  } catch (...) {
    return Fail(kE_FAIL, "An unknown error occurred in the automation object");
  }
}

class TTvText final : public ITvText {
 public:
  explicit TTvText(std::string text) : FText(std::move(text)) {}
  uint32_t AddRef() override { return ++FRefCount; }
  uint32_t Release() override {
    // The new count is kept in a local: once it is down, another thread's Release may free the
    // object, so the member must not be read again.
    const uint32_t n = --FRefCount;
    if (n == 0) delete this;
    return n;
  }
  const char* Data() const override { return FText.c_str(); }
  uint32_t Length() const override { return static_cast<uint32_t>(FText.size()); }

 private:
  ~TTvText() = default;
  std::atomic<uint32_t> FRefCount{1};
  std::string FText;
};

// Releases the sink when the entry goes: never under the object's lock.
struct TSinkRef {
  ITarvoskCOMEvents* Sink = nullptr;
  ~TSinkRef() {
    if (Sink) Sink->Release();
  }
};

}  // namespace

// One connected sink. CallLock is held while the sink is called, so that Unadvise from
// another thread waits for a call in progress; it is recursive, so that a sink may
// disconnect itself from inside its own call.
struct TTarvoskCOM::TSinkEntry {
  uint32_t Cookie = 0;
  TSinkRef Ref;
  std::recursive_mutex CallLock;
  bool Connected = true;  // under CallLock
};

ITvText* TTarvoskCOM::NewText(const std::string& text) {
  return new TTvText(text);
}

TTarvoskCOM::TTarvoskCOM(TProgramFactory makeProgram) : FMakeProgram(std::move(makeProgram)) {
  SetAppConstsClass(&TMyAppConsts::Instance());
}

TTarvoskCOM::~TTarvoskCOM() = default;

uint32_t TTarvoskCOM::AddRef() {
  return ++FRefCount;
}

uint32_t TTarvoskCOM::Release() {
  const uint32_t n = --FRefCount;
  if (n == 0) delete this;
  return n;
}

HRESULT TTarvoskCOM::Execute(const char* projectFile, const char* logFile, bool appendLogFile) {
  tlsErrorInfo.clear();
  {
    std::lock_guard<std::mutex> guard(FLock);
    // Also the answer to a sink that calls Execute from inside an event: FLock is free at that
    // time, so the call is refused instead of deadlocking. The running project's result is left
    // alone.
    if (FRunning) return Fail(kE_ILLEGAL_METHOD_CALL, "A project is already running on this automation object");
    FRunning = true;
    // Until the run ends, GetResultCode gives 0 and GetResultMsg an empty text, so a 0 read from
    // another thread does not yet mean success.
    FResultCode = 0;
    FResultMsg.clear();
  }
  AddRef();  // the run's own reference: a Release during the run does not end the object
  int32_t code = kResultFailure;
  std::string message;
  try {
    std::unique_ptr<TTarvoskCOMProgram> program =
        FMakeProgram ? FMakeProgram() : std::make_unique<TTarvoskCOMProgram>();
    if (!program) throw Exception("No program was made for the run");
    program->SetRun(projectFile ? projectFile : "", logFile ? logFile : "", appendLogFile);
    TMigrateCOMExtender& extender = program->Extender();
    extender.OnWriteMsg = [this](const std::string& text) { DoWriteMsg(text); };
    extender.OnStartImport = [this](int32_t count) { DoStartImport(count); };
    extender.OnTableFinish = [this] { DoTableFinish(); };
    {
      std::lock_guard<std::mutex> guard(FLock);
      FProgram = program.get();
    }
    // Cleared before the program goes, so that SignalAborted never reaches a freed one.
    struct TClearProgram {
      TTarvoskCOM& Self;
      ~TClearProgram() {
        std::lock_guard<std::mutex> guard(Self.FLock);
        Self.FProgram = nullptr;
      }
    } clear{*this};
    // On leaving the block, by return or by exception, clear is destroyed before program because
    // it was declared later. Its wait for FLock also lets an Abort in progress finish first.
    code = program->Run();
    message = program->ResultMessage();
  } catch (...) {
    // A failure outside the run (the program not made, its closing steps): a failure.
    code = kResultFailure;
    // Called for its text only; the HRESULT is dropped, since Execute reports a failed run through
    // the result code. The program and its extender are already gone here, so the message goes
    // straight to DoWriteMsg.
    FailFromCurrentException();
    message = tlsErrorInfo;
    // Execute still returns kS_OK, and a call that succeeds leaves no error information.
    tlsErrorInfo.clear();
    try {
      DoWriteMsg(message);
    } catch (...) {
      // nowhere left to report it; the result below says it
    }
  }
  {
    // The result is stored and FRunning reset under one lock, so this run cannot overwrite the
    // values that a following Execute has just cleared.
    std::lock_guard<std::mutex> guard(FLock);
    FResultCode = code;
    FResultMsg = message;
    FRunning = false;
  }
  // May be the last reference and delete the object: FLock must be unlocked by now, and no member
  // may be touched afterwards.
  Release();
  return kS_OK;
}

HRESULT TTarvoskCOM::SignalAborted() {
  tlsErrorInfo.clear();
  std::lock_guard<std::mutex> guard(FLock);
  // Abort is called under FLock so that Execute cannot free the program meanwhile. Without a
  // program nothing happens, and the request is not kept for a later run.
  if (FProgram) FProgram->Abort();
  return kS_OK;
}

HRESULT TTarvoskCOM::GetRecentProjects(ITvText** list) {
  tlsErrorInfo.clear();
  if (!list) return Fail(kE_POINTER, "GetRecentProjects needs a place for the list");
  *list = nullptr;
  try {
    TMyOptions options;
    options.Load();
    *list = NewText(options.RecentProjects().Count() > 0 ? options.RecentProjects().CommaText() : std::string());
    return kS_OK;
  } catch (...) {
    return FailFromCurrentException();
  }
}

HRESULT TTarvoskCOM::GetResultCode(int32_t* code) {
  tlsErrorInfo.clear();
  if (!code) return Fail(kE_POINTER, "ResultCode needs a place for the code");
  std::lock_guard<std::mutex> guard(FLock);
  *code = FResultCode;
  return kS_OK;
}

HRESULT TTarvoskCOM::GetResultMsg(ITvText** msg) {
  tlsErrorInfo.clear();
  if (!msg) return Fail(kE_POINTER, "ResultMsg needs a place for the message");
  *msg = nullptr;
  try {
    std::string text;
    {
      std::lock_guard<std::mutex> guard(FLock);
      text = FResultMsg;
    }
    *msg = NewText(text);
    return kS_OK;
  } catch (...) {
    return FailFromCurrentException();
  }
}

HRESULT TTarvoskCOM::Advise(ITarvoskCOMEvents* sink, uint32_t* cookie) {
  tlsErrorInfo.clear();
  if (!sink || !cookie) return Fail(kE_POINTER, "Advise needs a sink and a place for its cookie");
  try {
    auto entry = std::make_shared<TSinkEntry>();
    // The reference is taken before Ref stores the sink, so TSinkRef gives back exactly what was
    // taken. If push_back throws, guard unlocks first and then entry releases the sink.
    sink->AddRef();
    entry->Ref.Sink = sink;
    std::lock_guard<std::mutex> guard(FLock);
    // Cookies count up from 1. A sink advised twice gets two cookies and receives each event
    // twice.
    entry->Cookie = FNextCookie++;
    FSinks.push_back(entry);
    *cookie = entry->Cookie;
    return kS_OK;
  } catch (...) {
    return FailFromCurrentException();
  }
}

HRESULT TTarvoskCOM::Unadvise(uint32_t cookie) {
  tlsErrorInfo.clear();
  const std::shared_ptr<TSinkEntry> entry = TakeSink(cookie);
  if (!entry) return Fail(kCONNECT_E_NOCONNECTION, "No event sink is connected with cookie " + std::to_string(cookie));
  // A Fire under way may still hold this entry in its copy of the list, so removal alone is not
  // enough: Connected is changed under CallLock, and Fire checks it there before calling.
  std::lock_guard<std::recursive_mutex> call(entry->CallLock);
  entry->Connected = false;
  return kS_OK;
}

HRESULT TTarvoskCOM::GetErrorInfo(ITvText** description) {
  if (!description) return kE_POINTER;
  *description = nullptr;
  try {
    *description = NewText(tlsErrorInfo);
    return kS_OK;
  } catch (...) {
    // The error text is the only thing allocated here.
    return kE_OUTOFMEMORY;
  }
}

void TTarvoskCOM::DoWriteMsg(const std::string& text) {
  Fire([&](ITarvoskCOMEvents& sink) { return sink.OnWriteMsg(text.c_str()); });
}

void TTarvoskCOM::DoStartImport(int32_t count) {
  Fire([&](ITarvoskCOMEvents& sink) { return sink.OnStartImport(count); });
}

void TTarvoskCOM::DoTableFinish() {
  Fire([&](ITarvoskCOMEvents& sink) { return sink.OnTableFinish(); });
}

void TTarvoskCOM::Fire(const std::function<HRESULT(ITarvoskCOMEvents&)>& call) {
  std::vector<std::shared_ptr<TSinkEntry>> sinks;
  {
    std::lock_guard<std::mutex> guard(FLock);
    // Calling from a copy lets a sink use Advise or Unadvise inside its event without deadlock or
    // a broken loop. A sink added meanwhile gets its first call with the next event.
    sinks = FSinks;
  }
  for (const auto& entry : sinks) {
    HRESULT hr = kS_OK;
    {
      std::lock_guard<std::recursive_mutex> guard(entry->CallLock);
      if (!entry->Connected) continue;
      try {
        hr = call(*entry->Ref.Sink);
      } catch (...) {
        hr = kE_FAIL;  // the client's exception stops here
      }
      if (Failed(hr)) entry->Connected = false;
    }
    // Done after CallLock is released; the copy in sinks keeps the entry, and so its mutex, alive
    // until then. If the sink has already disconnected itself, TakeSink finds nothing, which does
    // no harm.
    if (Failed(hr)) TakeSink(entry->Cookie);
  }
}

std::shared_ptr<TTarvoskCOM::TSinkEntry> TTarvoskCOM::TakeSink(uint32_t cookie) {
  std::lock_guard<std::mutex> guard(FLock);
  for (auto it = FSinks.begin(); it != FSinks.end(); ++it)
    if ((*it)->Cookie == cookie) {
      std::shared_ptr<TSinkEntry> entry = *it;
      FSinks.erase(it);
      return entry;
    }
  return nullptr;
}
