#pragma once
// The execution wrappers of the three products a task can run: each loads the product's
// automation library at run time (dlopen of libTarvosk_com.so, libSelvane_com.so or
// libBrevik_com.so, found through the program's library path), makes the product's object,
// runs the saved project through it on the task's thread, collects the product's messages
// and answers its result code. The object exists only while Execute runs; Abort, called on
// the engine's thread, reaches it then; one that comes before the product's run has begun
// stays pending and reaches the run with its next message. A product that is not installed
// fails the run with a message naming the product and its library.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "Brevik_com_TLB.h"
#include "ExecWrapper.h"
#include "Selvane_com_TLB.h"
#include "TarvoskComClient.h"

class TTarvoskComExecWrapper : public TAppComExecWrapper {
 public:
  int Execute(const std::string& projectFile, const std::string& logFile, std::string& resultMsg) override;
  void Abort() override;

 private:
  std::mutex FLock;  // guards FClient between Execute and Abort
  tvcom::TComPtr<tvcom::ITarvoskCOM> FClient;
  std::atomic<bool> FAbortPending{false};
};

class TSelvaneComExecWrapper : public TAppComExecWrapper {
 public:
  int Execute(const std::string& projectFile, const std::string& logFile, std::string& resultMsg) override;
  void Abort() override;

 private:
  std::mutex FLock;
  tvcom::TComPtr<slvcom::ISelvaneCOM> FClient;
  std::atomic<bool> FAbortPending{false};
};

class TExportComExecWrapper : public TAppComExecWrapper {
 public:
  int Execute(const std::string& projectFile, const std::string& logFile, std::string& resultMsg) override;
  void Abort() override;

 private:
  std::mutex FLock;
  tvcom::TComPtr<brvcom::ICorvaneBrevik> FClient;
  std::atomic<bool> FAbortPending{false};
};

class TAppComExecWrapperClassFactory {
 public:
  // The wrapper of the product whose catalogue code is toolId (Brevik, Tarvosk, Selvane);
  // "Unable to start: Unknown Application!" for any other.
  static std::unique_ptr<TAppComExecWrapper> CreateWrapper(int32_t toolId);
};

// The recent projects of the product whose catalogue code is toolId (Brevik, Tarvosk,
// Selvane) as its automation library gives them: one comma text, empty when it has none;
// empty for any other code. The library is loaded for the call. Raises Exception when it
// cannot be loaded or refuses. The service never asks; the agent's task editor does.
std::string GetProductRecentProjects(int32_t toolId);

// The product's automation library is where the service loads it from (the program's
// library folders: installed, or the build tree's); false for any other code.
bool ProductLibraryFound(int32_t toolId);
