#pragma once
// TfmAgentOptions ("Preferences"): the agent's preferences in the scheduler's options
// record (confirm exit, minimise to the tray at start, the sizes of the activity and log
// lists; the data folder shown, not changed) and the run-at-logon entry. OK writes the
// record (the engine saves it when it closes) and changes the entry when its box changed;
// Cancel changes nothing. UI thread only.
#include "BaseF.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TSchedulerXmlOptions;

class TfmAgentOptions : public TfmBaseDialog {
  Q_OBJECT
 public:
  explicit TfmAgentOptions(QWidget* parent = nullptr);
  // True when OK closed the dialog.
  bool Execute(TSchedulerXmlOptions& options);
  void LoadControls();
  void SaveControls();

  QTabWidget* pcOptions;
  QWidget* tsAgent;
  QWidget* tsScheduler;
  QCheckBox* cbConfirmExit;
  QCheckBox* cbRunOnStartup;
  QCheckBox* cbMinimizeToTray;
  QSpinBox* seMaxTaskActivityItems;
  QSpinBox* seMaxLinesInLog;
  QLineEdit* deDataDir;
  QToolButton* bBrowseDataDir;

 private:
  bool FRunAtStartupWas = false;
  TSchedulerXmlOptions* FOptions = nullptr;
  bool FDataDirChanged = false;
};

bool ShowOptionsDialog(TSchedulerXmlOptions& options, QWidget* parent = nullptr);

// The name of the run-at-logon entry (the scheduler's product title) and the program it
// starts (this program).
std::string RunAtStartupName();
std::string RunAtStartupProgram();
