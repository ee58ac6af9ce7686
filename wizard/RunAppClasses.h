#pragma once
// TExecProcess: runs a program with an argument vector (never through a shell) and waits
// for it, reading its standard error and, when asked, its standard output, which it hands
// on in whole lines. It gives up waiting when the program stays silent for 300 seconds
// (ETimeoutError) or when Terminated is set; the program is then left running. Made, used
// and freed by one thread; Terminated may be set from another.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Exception.h"

class TStream;

class ETimeoutError : public Exception {
 public:
  ETimeoutError() : Exception("Timeout error!") {}
};

class TExecProcess {
 public:
  std::string Program;                 // a name without "/" is looked up in PATH
  std::vector<std::string> Arguments;  // after the program name
  std::atomic<bool> Terminated{false};
  uint32_t ExitCode = 0;
  std::string CurrentDirectory;  // blank: the caller's folder
  pid_t ProcessHandle = 0;       // during Execute only
  bool CaptureOutput = false;
  TStream* OutputStream = nullptr;  // receives every piece of captured output
  std::function<void(const std::string&)> OnOutputLine;
  std::string PendingOutput;  // captured output after the last line break
  std::function<void(const std::string&)> OnErrorOutput;
  // The silence after which ETimeoutError is raised.
  int64_t TimeoutMs = 300000;

  // True when the program ended with exit code 0. Raises EOSError when it cannot be started.
  bool Execute();

 private:
  bool ReadOutput(int fd, bool final);
};
