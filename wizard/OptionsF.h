#pragma once
// TfmOptions ("Options"): the wizard's preferences: the confirmations and messages and the
// automatic saving of the run log with its folder. OK writes them into the options and
// saves the options file at once; Cancel changes nothing. UI thread only.
#include <string>

#include "BaseF.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TMigrateOptions;

// The six values the dialog edits.
struct TOptionsDialogModel {
  bool ConfirmExit = true, LoadProjectMessage = true, AskSaveProject = true, AskLoadProject = true;
  bool EnableAutoLogSaving = true;
  std::string AutoLogDir;
  void LoadFrom(const TMigrateOptions& options);
  void StoreTo(TMigrateOptions& options) const;
  bool AutoLogDirEnabled() const { return EnableAutoLogSaving; }
};

class TfmOptions : public TfmBaseDialog {
  Q_OBJECT
 public:
  explicit TfmOptions(QWidget* parent = nullptr);
  // Shows the dialog for the options; true when OK closed it (the options file is then saved).
  bool Execute(TMigrateOptions& options);

  TOptionsDialogModel Model;
  QTabWidget* pcOptions;
  QWidget* tsConfirmations;
  QWidget* tsLogs;
  QCheckBox* cbConfirmExit;
  QCheckBox* cbShowProjectLoadedMsg;
  QCheckBox* cbAskSaveProject;
  QCheckBox* cbAskLoadProject;
  QCheckBox* cbEnableAutoLogSaving;
  QLabel* laAutoLogDir;
  QLineEdit* edAutoLogDir;
  QToolButton* bBrowseAutoLogDir;

 protected:
  bool CloseQueryOk() override;

 private:
  void cbEnableAutoLogSavingClick();
  TMigrateOptions* FOptions = nullptr;
};
