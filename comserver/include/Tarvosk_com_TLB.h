#pragma once
// The automation interface of Tarvosk_com: what a client program (the task scheduler, a
// D-Bus host, any other program) needs to run a saved Tarvosk project through the
// shared library libTarvosk_com.so. The library exports one function,
// TarvoskCOM_CreateObject; everything else is reached through the interfaces below.
//
// The border is kept narrow on purpose: only plain C types cross it (UTF-8 texts as
// const char*, 32-bit integers, bool), no C++ exception ever crosses it, and every object
// handed across lives by its reference count (AddRef / Release, as in COM). A method
// answers with an HRESULT; on a failing one, GetErrorInfo on the same thread tells why.
//
// Threads: an object may be used from any thread. Execute runs on the calling thread and
// fires the events synchronously on it, in order. SignalAborted, the result getters,
// Advise, Unadvise and GetRecentProjects may be called from other threads while Execute
// runs. Two objects run independently in two threads at once.
#include <cstdint>

namespace tvcom {

using HRESULT = int32_t;

constexpr HRESULT kS_OK = 0;
constexpr HRESULT kS_FALSE = 1;
constexpr HRESULT kE_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT kE_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT kE_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT kE_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT kE_ILLEGAL_METHOD_CALL = static_cast<HRESULT>(0x8000000Eu);  // a run is already in progress
constexpr HRESULT kE_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT kE_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT kCONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200u);  // Unadvise with an unknown cookie

constexpr bool Succeeded(HRESULT hr) {
  return hr >= 0;
}
constexpr bool Failed(HRESULT hr) {
  return hr < 0;
}

// Identities of the type library (kept from the Windows server, so that clients that
// know them can check what they load).
constexpr const char* kLIBID_Tarvosk_com = "068A9A77-3AB2-497C-967D-51086EAD9574";
constexpr const char* kIID_ITarvoskCOM = "FBE46BFB-CE17-44F1-A4A5-51BF38E4D942";
constexpr const char* kIID_ITarvoskCOMEvents = "DA46B9B1-AE98-4F8A-89F7-499A6DAF3347";
constexpr const char* kCLSID_TarvoskCOM = "F8B9CBF4-6904-488B-BD47-1A95A503C12E";
constexpr const char* kProgID = "Tarvosk_com.TarvoskCOM";

// Result codes of a run (ResultCode).
constexpr int32_t kResultSuccess = 0;
constexpr int32_t kResultFailure = 1;  // also a failure outside the engine's run
constexpr int32_t kResultCompletedWithErrors = 2;
constexpr int32_t kResultInterrupted = 3;  // after SignalAborted

// The library and its one export.
constexpr const char* kLibraryFileName = "libTarvosk_com.so";
constexpr const char* kFactoryName = "TarvoskCOM_CreateObject";

// Base of every interface: the object lives while references exist. A new object (and
// every object an out parameter hands out) comes with one reference for the caller.
class IRefCounted {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~IRefCounted() = default;
};

// A text handed out by the library (the stand-in for a BSTR): UTF-8, NUL-terminated,
// freed by Release.
class ITvText : public IRefCounted {
 public:
  virtual const char* Data() const = 0;
  virtual uint32_t Length() const = 0;

 protected:
  ~ITvText() = default;
};

// The client's event sink. Calls arrive on the thread that called Execute, one at a time
// and in the order of the run. The texts are valid during the call only. A sink that
// answers with a failing HRESULT (or throws) is disconnected and not called again; the
// run goes on.
class ITarvoskCOMEvents : public IRefCounted {
 public:
  // Every line a console run would print: banner, status lines, engine lines, empty
  // lines and the message of a failure that ends the run; not the progress dots.
  virtual HRESULT OnWriteMsg(const char* msg) = 0;
  // The engine starts its table loop with this many tables.
  virtual HRESULT OnStartImport(int32_t tableCount) = 0;
  // The engine has finished a table.
  virtual HRESULT OnTableFinish() = 0;

 protected:
  ~ITarvoskCOMEvents() = default;
};

// The automation object: runs saved projects one after another and keeps the outcome
// of the last run.
class ITarvoskCOM : public IRefCounted {
 public:
  // Runs the project file and returns when the run has ended; the outcome is read
  // afterwards from GetResultCode and GetResultMsg. Succeeds even when the run fails.
  // An empty log file means no log; appendLogFile appends to an existing log. Null texts
  // are empty. A second Execute while one runs on this object fails with
  // kE_ILLEGAL_METHOD_CALL.
  virtual HRESULT Execute(const char* projectFile, const char* logFile, bool appendLogFile) = 0;
  // Asks a run in progress to stop (it ends as interrupted, result 3); without a run,
  // nothing happens.
  virtual HRESULT SignalAborted() = 0;
  // The product's recent projects as one comma text (entries with blanks, commas or
  // double quotes in double quotes); empty when there are none.
  virtual HRESULT GetRecentProjects(ITvText** list) = 0;
  // Result code and message of the last Execute (0 and empty before the first; reset
  // when the next one starts).
  virtual HRESULT GetResultCode(int32_t* code) = 0;
  virtual HRESULT GetResultMsg(ITvText** msg) = 0;
  // Connects an event sink (the object holds a reference until Unadvise or its own end)
  // and gives its cookie. Several sinks may be connected; each event goes to each.
  virtual HRESULT Advise(ITarvoskCOMEvents* sink, uint32_t* cookie) = 0;
  // Disconnects a sink: once Unadvise returns, the sink is not called again (a call into
  // it running on another thread is waited for; from inside its own call it returns at
  // once).
  virtual HRESULT Unadvise(uint32_t cookie) = 0;
  // Why the last failing call of this thread failed.
  virtual HRESULT GetErrorInfo(ITvText** description) = 0;

 protected:
  ~ITarvoskCOM() = default;
};

}  // namespace tvcom

// The library's one export: a new automation object for the interface id given
// (kIID_ITarvoskCOM, with or without braces, any letter case), with one reference.
extern "C" {
using TTarvoskCOMCreateObject = tvcom::HRESULT (*)(const char* iid, tvcom::ITarvoskCOM** object);
tvcom::HRESULT TarvoskCOM_CreateObject(const char* iid, tvcom::ITarvoskCOM** object);
}
