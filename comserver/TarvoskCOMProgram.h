#pragma once
// TTarvoskCOMProgram: the console runner of Tarvosk as the automation object runs it. It
// never reads the process's command line (the project and log settings are given by
// SetRun), never shows usage, waits for a key or opens the log, and turns every console
// line into an event of its TMigrateCOMExtender; the progress dots are dropped. Made and
// freed by TTarvoskCOM inside one Execute, on the caller's thread (Abort excepted).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "TarvoskConsoleProgram.h"

class TBaseConsoleProgram;

// The relay between a console program and the three events of the automation object.
// Unset handlers are skipped. Owned by its program.
class TMigrateCOMExtender {
 public:
  explicit TMigrateCOMExtender(TBaseConsoleProgram& program) : FProgram(&program) {}

  TBaseConsoleProgram& Program() const { return *FProgram; }

  void WriteMsg(const std::string& text) const {
    if (OnWriteMsg) OnWriteMsg(text);
  }
  void StartImport(int32_t tableCount) const {
    if (OnStartImport) OnStartImport(tableCount);
  }
  void TableFinish() const {
    if (OnTableFinish) OnTableFinish();
  }

  std::function<void()> OnTableFinish;
  std::function<void(int32_t tableCount)> OnStartImport;
  std::function<void(const std::string& text)> OnWriteMsg;

 private:
  TBaseConsoleProgram* FProgram;  // the bound program; not owned
};

class TTarvoskCOMProgram : public TTarvoskConsoleProgram {
 public:
  // Binds a new extender; from then on the program has no console.
  TTarvoskCOMProgram();
  ~TTarvoskCOMProgram() override;

  TMigrateCOMExtender& Extender() const { return *FExtender; }
  // The settings Execute hands over: project file, log file ("" for none), append.
  void SetRun(const std::string& projectFile, const std::string& logFile, bool appendLog);

 protected:
  void ParseCommandLine() override {}
  void WriteConsole(const std::string& text) override;
  void WriteConsoleText(const std::string&) override {}
  void DoProgress(TBaseImportEngine& sender, int code, int64_t value) override;

 private:
  std::unique_ptr<TMigrateCOMExtender> FExtender;
};
