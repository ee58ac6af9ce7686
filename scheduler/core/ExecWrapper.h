#pragma once
// TAppComExecWrapper: the base of the classes that run one saved project through a
// product's automation library for a task run. A wrapper is made per run on the task's
// thread and freed after it; Execute runs there, and Abort may be called from the engine's
// thread while Execute runs, so a wrapper makes its Abort safe against its own Execute.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "SchedulerTask.h"

class TAppComExecWrapper {
 public:
  virtual ~TAppComExecWrapper() = default;

  // Runs the project and answers the product's result code (0 success, 1 failure,
  // 2 completed with errors, 3 aborted) and its result message. Failures raise.
  virtual int Execute(const std::string& projectFile, const std::string& logFile, std::string& resultMsg) = 0;
  // Asks a run in progress to stop; nothing when none runs.
  virtual void Abort() = 0;

  // Execute with the collected log emptied first; the code becomes a task result (any code
  // but 0 to 3 gives trNone). Exceptions of Execute pass through.
  TTaskResult Run(const std::string& projectFile, const std::string& logFile, std::string& msg, std::string& log);
  // One message of the product: appended to the collected log, CR LF between messages.
  void DoWriteMsg(const std::string& msg);

 protected:
  std::string FLog;
};

// Makes the wrapper of a product by its identifier; raises
// "Unable to start: Unknown Application!" for one that no wrapper serves.
using TExecWrapperFactory = std::function<std::unique_ptr<TAppComExecWrapper>(int32_t toolId)>;

inline constexpr const char* kUnknownApplication = "Unable to start: Unknown Application!";
