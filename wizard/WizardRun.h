#pragma once
// The migration run of the wizard's Finish: TWizardRun has the controller make the run ready
// (a fresh project from the pages, the task rows, the connected target, the engine), opens
// the import progress window with one task row per step, and runs the
// target's import engine on a worker thread of its own, so that the windows repaint and
// Stop works during a long copy. The engine's three callbacks come back to the user
// interface thread as queued events: progress codes to the progress window (the record
// counters at most every 50 ms, always before the next other code), log lines to the run
// log page, and an error decision, for which the worker waits until the user has answered
// the dialog. Stop holds the worker at its next report while the user is asked; a Yes
// stops the engine at that row. Afterwards it saves the automatic detailed log, shows the
// engine's summary, waits for the progress window's Close and offers to save the project.
//
// TImportRunner is the bridge between the two threads: the worker calls the engine's
// callbacks and queues their records under its lock, the user interface thread handles
// them when a posted event wakes it. Both classes are owned by the
// wizard window and used from the user interface thread, apart from the worker side of
// TImportRunner.
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "BaseImportEngine.h"

class QAction;
class QEventLoop;
class QPushButton;
class TfmImportProgress;
class TfmWizard;
class TProjectInfo;

class TImportRunner : public QObject {
  Q_OBJECT
 public:
  explicit TImportRunner(QObject* parent = nullptr);
  ~TImportRunner() override;

  // Called on the user interface thread, in the order the engine reported.
  std::function<void(int code, int64_t value, const std::string& text, bool hasText)> OnProgress;
  std::function<void(const std::string& text, bool blankLineBefore, bool isError, bool bold)> OnLog;
  std::function<TImportErrorDecision(const std::string& message)> OnError;

  // Wires the engine's callbacks, runs Execute on a worker thread and handles the events
  // until it has ended; an exception that escaped the engine, or the first one of a
  // callback here (which stops the run at its next row), is raised afterwards.
  void Run(TBaseImportEngine& engine);
  bool Running() const { return FRunning; }
  bool Ended() const { return FEnded; }
  // The worker waits at its next report until Hold(false).
  void Hold(bool hold);
  // The engine stops at its next row.
  void RequestAbort() { FAbort = true; }

  // The codes whose value is a text.
  static bool IsTextCode(int code);

 protected:
  bool event(QEvent* event) override;

 private:
  struct TErrorRequest;
  struct TRunRecord;
  void Handle(TRunRecord& record);
  void WorkerProgress(TBaseImportEngine& engine, int code, int64_t value, const std::string& text);
  void WorkerError(const Exception& e, TImportErrorDecision& decision);
  void PostCounters();
  void Post(std::unique_ptr<TRunRecord> record);

  QEventLoop* FLoop = nullptr;
  std::mutex FQueueLock;
  std::deque<std::unique_ptr<TRunRecord>> FQueue;  // from the worker, under FQueueLock
  bool FWakePosted = false;                        // under FQueueLock
  std::exception_ptr FHandlerFailure;              // the first failure of an event handler of the run
  bool FRunning = false;
  bool FEnded = false;
  std::atomic<bool> FAbort{false};
  std::mutex FHoldLock;
  std::condition_variable FHoldChanged;
  bool FHold = false;
  std::atomic<bool> FHoldWanted{false};
  // Worker side: the last counters and when they were posted.
  int64_t FCounters[4] = {-1, -1, -1, -1};
  bool FCountersDirty = false;
  int64_t FLastCountersTick = 0;
};

class TWizardRun : public QObject {
  Q_OBJECT
 public:
  // Adds the buttons of the run log page to the wizard's finish page.
  explicit TWizardRun(TfmWizard& wizard);
  ~TWizardRun() override;

  QPushButton *bSaveDetailedLog, *bSaveImportProject;
  QAction* aSaveDetailedLog;

  // Finish: clears the run log and runs the migration.
  void RunWizard();
  void RunImport();
  bool Running() const { return FRunner.Running(); }
  // The progress window of the run in progress (null outside a run).
  TfmImportProgress* ImportProgress() const { return FImportProgress.get(); }
  // The result text of the last run.
  const std::string& ResultText() const { return FResultText; }

  // The engine's callbacks, on the user interface thread.
  void EngineProgress(int code, int64_t value, const std::string& text, bool hasText);
  void EngineLog(const std::string& text, bool bold, bool error, bool blankLine);
  TImportErrorDecision EngineError(const std::string& message);
  // The progress window's stop request.
  void ConfirmStopImport(bool& canStop);

  // Writes the detailed log of the pages and the last run into the file.
  void SaveDetailedLog(const std::string& fileName);
  // The "Save Detailed Log" command: the file dialog, then SaveDetailedLog.
  void SaveDetailedLogCommand();

 private:
  void AutoSaveDetailedLog();

  TfmWizard& FWizard;
  TImportRunner FRunner;
  std::unique_ptr<TfmImportProgress> FImportProgress;
  TProjectInfo* FProject = nullptr;  // the project of the run in progress
  std::string FResultText;
};
