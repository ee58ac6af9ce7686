#pragma once
// TBaseConsoleProgram: a program that runs one job from its command line and reports it
// as text lines on standard output and, with "-log=", in a log file. Run is the whole
// program: options, switches, log file, banner, usage or the job, and the closing steps
// (pause, opening the log). Derived levels supply the job (Execute), the usage text and
// the options class; a level that is not a console (the automation server) clears
// FConsoleOutput and replaces WriteConsole. Owned by its host; everything runs in the
// calling thread.
#include <memory>
#include <string>
#include <vector>

#include "Exception.h"

class TBaseOptions;
class TFileStream;

// The runner's own failures.
class EConsoleError : public Exception {
 public:
  using Exception::Exception;
};

class TBaseConsoleProgram {
 public:
  TBaseConsoleProgram();
  virtual ~TBaseConsoleProgram();
  TBaseConsoleProgram(const TBaseConsoleProgram&) = delete;
  TBaseConsoleProgram& operator=(const TBaseConsoleProgram&) = delete;

  // One whole run; its result code: 0 success, 1 failure, 2 completed with errors,
  // 3 interrupted or usage shown. Only a failure of the closing steps escapes.
  int Run();

  // The parameters ParseCommandLine reads; without this call the process's own
  // command line (after the program name).
  void SetParameters(std::vector<std::string> params);
  const std::vector<std::string>& Parameters();

  // Console line, then log line.
  void WriteMsg(const std::string& text);
  [[noreturn]] void RaiseConsoleError(const std::string& text);

  const std::string& ResultMessage() const { return FResultMessage; }
  const std::string& LogFileName() const { return FLogFileName; }
  bool ShowHelp() const { return FShowHelp; }
  bool Pause() const { return FPause; }
  bool AppendLog() const { return FAppendLog; }
  bool OpenLog() const { return FOpenLog; }
  bool ConsoleOutput() const { return FConsoleOutput; }
  // The product's options, made through CreateOptions on first use.
  TBaseOptions& Options();

 protected:
  virtual void ShowUsage() = 0;
  virtual void ParseCommandLine();
  virtual int Execute() = 0;
  // Appends the text and CR LF to the open log file; nothing without one. A write that
  // fails closes the log and is told on the console once; the run goes on, and fails.
  virtual void WriteLog(const std::string& text);
  // The text and a line end to standard output.
  virtual void WriteConsole(const std::string& text);
  // The text without a line end, flushed at once.
  virtual void WriteConsoleText(const std::string& text);
  virtual std::unique_ptr<TBaseOptions> CreateOptions() = 0;

  void OpenLogFile();
  void CloseLogFile();
  void LoadOptions();
  void WriteBanner();
  // Waits for one key on standard input (returns at once at its end).
  virtual char WaitForKey();
  // Hands the log file to the desktop's associated program.
  virtual void OpenLogFileWithShell();

  std::unique_ptr<TFileStream> FLogStream;
  bool FPause = false;
  bool FShowHelp = false;
  std::string FLogFileName;
  bool FAppendLog = false;
  bool FConsoleOutput = true;
  std::string FResultMessage;
  bool FOpenLog = false;
  std::unique_ptr<TBaseOptions> FOptions;
  std::string FLogError;  // why the log was closed during the run; empty while it is fine

 private:
  std::vector<std::string> FParameters;
  bool FParametersSet = false;
  char FPendingKey = 0;
};

// The arguments of the running process after the program name (/proc/self/cmdline).
std::vector<std::string> ProcessParameters();
// The file name, without folder, of the running program.
std::string ProgramFileNameOnly();
