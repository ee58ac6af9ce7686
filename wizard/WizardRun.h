#pragma once
// The window's share of the wizard's Finish run: the buttons of the run log page (Save
// Detailed Log with its file dialog, Save Project), the run log itself (a rich edit), the
// import progress window and the loop the run turns while its engine works on a worker
// thread. The controller (TWizardController::RunImport) does the run and writes the
// detailed log, and talks to these through the view; TWizardRun binds the widgets to it
// and shows what it is told. TQtRunLoop is the runner's loop in the window: a nested Qt event
// loop, woken by an event posted from the worker. Both are owned by the wizard window and
// used from the user interface thread, apart from TQtRunLoop::Wake.
#include <QObject>
#include <memory>
#include <string>

#include "BaseImportEngine.h"
#include "ImportRunner.h"
#include "StringList.h"

class IImportProgress;
class QAction;
class QEventLoop;
class QPushButton;
class TfmImportProgress;
class TfmWizard;

class TQtRunLoop : public QObject, public IRunLoop {
  Q_OBJECT
 public:
  explicit TQtRunLoop(QObject* parent = nullptr);
  ~TQtRunLoop() override;
  void Wake() override;
  void RunUntilQuit(const std::function<void()>& onWake) override;
  void Quit() override;

 protected:
  bool event(QEvent* event) override;

 private:
  const std::function<void()>* FOnWake = nullptr;  // during RunUntilQuit
  QEventLoop* FLoop = nullptr;
  bool FQuit = false;
};

class TWizardRun : public QObject {
  Q_OBJECT
 public:
  // Adds the buttons of the run log page to the wizard's finish page.
  explicit TWizardRun(TfmWizard& wizard);
  ~TWizardRun() override;

  QPushButton *bSaveDetailedLog, *bSaveImportProject;
  QAction* aSaveDetailedLog;

  // Finish: clears the run log and runs the migration (the controller's RunWizard).
  void RunWizard();
  bool Running() const;
  // The progress window of the run in progress (null outside a run).
  TfmImportProgress* ImportProgress() const { return FImportProgress; }
  // The result text of the last run.
  const std::string& ResultText() const;
  // The run's error question (the controller's EngineError).
  TImportErrorDecision EngineError(const std::string& message);

  // The view's share of the run: the progress window (freed with the view's handle), the
  // loop, and the run log page.
  std::unique_ptr<IImportProgress> OpenImportProgress();
  IRunLoop& RunLoop() { return FLoop; }
  void ClearRunLog();
  void AddRunLogLine(const std::string& text, bool bold, bool error, bool blankLineBefore);
  TStringList RunLogLines() const;

  // Writes the detailed log of the pages and the last run into the file.
  void SaveDetailedLog(const std::string& fileName);
  // The "Save Detailed Log" command: the file dialog, then SaveDetailedLog.
  void SaveDetailedLogCommand();

 private:
  class TImportProgressView;

  TfmWizard& FWizard;
  TQtRunLoop FLoop;
  TfmImportProgress* FImportProgress = nullptr;  // owned by the view's handle during a run
};
