#pragma once
// Starting other programs. A program always gets an argument vector, never a shell command
// line, so no argument can change what runs. RunProcess waits and captures the output;
// StartDetached starts a program that outlives the call; OpenWithAssociatedProgram hands a
// file or address to the desktop (xdg-open); StartElevated runs a program with
// administrator rights through pkexec. All functions may be called from any thread.
#include <optional>
#include <string>
#include <vector>

#include "Exception.h"

// An operating-system call failed; ErrorCode is the errno value.
class EOSError : public Exception {
 public:
  EOSError(int errorCode, const std::string& msg) : Exception(msg), ErrorCode(errorCode) {}
  int ErrorCode;
};

struct TProcessOptions {
  std::string WorkingDir;             // empty: the current folder
  bool CaptureOutput = true;          // standard output into Output (else inherited)
  bool CaptureErrors = true;          // standard error into Errors (else inherited)
  bool MergeErrors = false;           // standard error into Output, in order
  std::optional<std::string> Input;   // fed to standard input; none: /dev/null
  std::vector<std::string> ExtraEnv;  // "NAME=value" entries added to (or replacing) the environment
};

struct TProcessResult {
  int ExitCode = -1;  // the exit status; -1 when ended by a signal
  int Signal = 0;     // the signal that ended it, 0 when it exited
  std::string Output;
  std::string Errors;
};

// The full path of a program: a name holding "/" is taken as it is (when executable), any
// other name is looked up in PATH. Empty when not found.
std::string FindProgram(const std::string& name);

// Runs the program with the arguments and waits for it. Raises EOSError when it cannot be
// started (not found, not executable); a non-zero exit is returned, not raised.
TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                          const TProcessOptions& options = {});

// Starts the program in a session of its own and returns once it runs; it is not waited
// for. Raises EOSError when it cannot be started.
void StartDetached(const std::string& program, const std::vector<std::string>& args,
                   const std::string& workingDir = std::string());

// Opens a file or address with the program the desktop associates with it (xdg-open).
// Raises EOSError when xdg-open is missing or cannot be started.
void OpenWithAssociatedProgram(const std::string& fileOrUrl);

// Starts the program with administrator rights through pkexec and returns once the request
// is handed over. Raises EOSError when the program or pkexec is missing.
void StartElevated(const std::string& program, const std::vector<std::string>& args);

// For display and logs only (never run through a shell): the argument in POSIX shell
// quotes when it needs them, and the program and arguments so quoted, joined by blanks.
std::string QuoteShellArgument(const std::string& arg);
std::string FormatCommandLine(const std::string& program, const std::vector<std::string>& args);
