#pragma once
// TTarvoskCOM: the automation object of Tarvosk_com. Each Execute makes a
// TTarvoskCOMProgram, runs it on the calling thread and keeps its result code and message;
// the program's lines, table starts and ends go to the connected sinks as events. Nothing
// thrown inside ever leaves a method: a failure is a failing HRESULT with error
// information for the calling thread, and a failure of the run is result 1, 2 or 3.
//
// Made by the library's factory with one reference and freed by its last Release; a run
// holds a reference of its own, so the object outlives a Release during Execute. Every
// method may be called from any thread; one Execute at a time per object.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Tarvosk_com_TLB.h"

class TTarvoskCOMProgram;

class TTarvoskCOM final : public tvcom::ITarvoskCOM {
 public:
  using TProgramFactory = std::function<std::unique_ptr<TTarvoskCOMProgram>()>;

  // Makes TMyAppConsts the current application constants. A factory given replaces
  // the making of the program of each run.
  explicit TTarvoskCOM(TProgramFactory makeProgram = {});
  TTarvoskCOM(const TTarvoskCOM&) = delete;
  TTarvoskCOM& operator=(const TTarvoskCOM&) = delete;

  uint32_t AddRef() override;
  uint32_t Release() override;
  tvcom::HRESULT Execute(const char* projectFile, const char* logFile, bool appendLogFile) override;
  tvcom::HRESULT SignalAborted() override;
  tvcom::HRESULT GetRecentProjects(tvcom::ITvText** list) override;
  tvcom::HRESULT GetResultCode(int32_t* code) override;
  tvcom::HRESULT GetResultMsg(tvcom::ITvText** msg) override;
  tvcom::HRESULT Advise(tvcom::ITarvoskCOMEvents* sink, uint32_t* cookie) override;
  tvcom::HRESULT Unadvise(uint32_t cookie) override;
  tvcom::HRESULT GetErrorInfo(tvcom::ITvText** description) override;

  // A library text object holding the text, with one reference.
  static tvcom::ITvText* NewText(const std::string& text);

 private:
  struct TSinkEntry;
  ~TTarvoskCOM();

  void DoWriteMsg(const std::string& text);
  void DoStartImport(int32_t count);
  void DoTableFinish();
  // Calls every connected sink in turn; a sink whose call fails is disconnected.
  void Fire(const std::function<tvcom::HRESULT(tvcom::ITarvoskCOMEvents&)>& call);
  // Removes the sink from the list; the caller's copy releases it outside the lock.
  std::shared_ptr<TSinkEntry> TakeSink(uint32_t cookie);

  std::atomic<uint32_t> FRefCount{1};
  TProgramFactory FMakeProgram;

  std::mutex FLock;  // guards everything below
  bool FRunning = false;
  TTarvoskCOMProgram* FProgram = nullptr;  // while Execute runs
  int32_t FResultCode = 0;
  std::string FResultMsg;
  std::vector<std::shared_ptr<TSinkEntry>> FSinks;
  uint32_t FNextCookie = 1;
};
