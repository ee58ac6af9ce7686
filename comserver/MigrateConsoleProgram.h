#pragma once
// TMigrateConsoleProgram: the console run of one saved migration project. It loads the
// project, connects the source database and the destination (made by the global target
// engine), runs the target's import engine in data-only mode and prints its lines, with
// up to 20 progress dots a table. The objects of a run live only inside Execute. Abort is
// the one call that may come from another thread while Run is in progress; runs of two
// programs in two threads share only the target engine, under TargetEngineLock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "BaseConsoleProgram.h"

class TBaseImportEngine;
class TCoreDatabase;
class TMetaDatabase;
class TDestConnectionInfo;
class TSourceConnectionInfo;

class TMigrateConsoleProgram : public TBaseConsoleProgram {
 public:
  TMigrateConsoleProgram();
  ~TMigrateConsoleProgram() override;

  // Stops the run's import at its next row (also when the import has not started yet);
  // nothing when no run is in progress. Safe from any thread.
  void Abort();

  const std::string& ProjectFile() const { return FProjectFile; }

  // The source database object of the project's connection kind, not connected.
  static std::unique_ptr<TCoreDatabase> CreateSourceDatabase(const TSourceConnectionInfo& info);

 protected:
  void ShowUsage() override;
  void ParseCommandLine() override;
  int Execute() override;
  void WriteConsole(const std::string& text) override;
  void WriteConsoleText(const std::string& text) override;
  // Copies the project's destination settings into the destination database.
  virtual void AssignDestination(TMetaDatabase& dest, const TDestConnectionInfo& info);
  // The import engine's progress callback: the row dots.
  virtual void DoProgress(TBaseImportEngine& sender, int code, int64_t value);
  void DoEngineLog(TBaseImportEngine& sender, const std::string& text, bool blankLineBefore, bool isError, bool bold);

  std::atomic<TBaseImportEngine*> FImportEngine{nullptr};  // only while the import runs
  std::string FProjectFile;
  int64_t FProgressStep = 0;
  bool FLineOpen = false;

 private:
  int64_t FLastDotValue = 0;  // the row count of the last dot of the current table
  // Abort asked during the run; handed to the import engine on the run's own thread.
  std::atomic<bool> FRunning{false};
  std::atomic<bool> FAbortRequested{false};
};

// The lock around the process's one target engine: its creation and the databases it
// keeps (NewDatabase, ReleaseDatabase) change only under it, so that runs in several
// threads share the engine safely. Its other operations keep no state.
std::mutex& TargetEngineLock();
