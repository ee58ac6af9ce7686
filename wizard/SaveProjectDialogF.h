#pragma once
// TfmSaveProjectDialog ("Save Current Project"): asks for the project file, has the wizard
// save the project, and optionally makes a desktop shortcut that runs the project with the
// console program and starts the schedule-task program for it. TSaveProjectModel holds
// its logic. UI thread only.
#include <functional>
#include <string>

#include "BaseF.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TBaseOptions;

// What the dialog can do besides saving.
struct TSaveProjectLinks {
  // Makes the desktop shortcut of the project; unset: the choice is not offered.
  std::function<void(const std::string& projectFile, const std::string& logFile)> CreateShortcut;
  // Starts the schedule-task program for the project; unset: not offered.
  std::function<void(const std::string& projectFile)> ScheduleTask;
};

// The default links: no shortcut maker, ScheduleProjectTask.
TSaveProjectLinks DefaultSaveProjectLinks();

// Starts the schedule-task program "Plannock" (beside the program, else on the PATH) with
// the product code and the project file, without waiting. Raises Exception saying that it
// is not installed when it cannot be found.
void ScheduleProjectTask(const std::string& projectFile);

class TSaveProjectModel {
 public:
  std::string FileName;
  bool CanSave() const;
  std::string TrimmedFileName() const;
  // The steps of closing with Save, in order: save, shortcut, schedule; the first failure
  // raises and stops the rest (steps already done stay done).
  void Run(const std::function<bool(const std::string&)>& save, bool createShortcut, bool scheduleTask,
           const TSaveProjectLinks& links, const std::string& logDirectory) const;
};

class TfmSaveProjectDialog : public TfmBaseDialog {
  Q_OBJECT
 public:
  TfmSaveProjectDialog(const TSaveProjectLinks& links, QWidget* parent = nullptr);

  std::function<bool(const std::string&)> SaveCallback;
  TBaseOptions* Options = nullptr;
  TSaveProjectModel Model;

  QLabel* laSaveHint;
  QLabel* laProjectFile;
  QLineEdit* edProjectFile;
  QToolButton* bBrowse;
  QLabel* imShortcut;
  QCheckBox* cbCreateShortcut;
  QLabel* imScheduler;
  QCheckBox* cbScheduleTask;
  QCheckBox* cbDontShowAgain;
  QPushButton* bHelp;

 protected:
  bool CloseQueryOk() override;

 private:
  void UpdateActions();
  TSaveProjectLinks FLinks;
};

// Shows the dialog for the file; true when it closed with Save (fileName then holds the
// trimmed name and AskSaveProject follows the box "Do not show this dialog again").
bool ShowSaveProjectDialog(std::string& fileName, TBaseOptions& options,
                           const std::function<bool(const std::string&)>& save,
                           const TSaveProjectLinks& links = DefaultSaveProjectLinks(), QWidget* parent = nullptr);
