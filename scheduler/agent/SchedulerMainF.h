#pragma once
// TfmSchedulerMain ("Corvane Task Scheduler"): the window of the tray agent. It lists the
// scheduler's tasks with their next and last runs, shows a task's details, its run history
// and the scheduler's own messages, and carries every command the user has over the
// scheduler: add, edit, delete, run and stop tasks, clear a task's history, view a run's
// log, pause the scheduler, reconnect, preferences, run at logon, help and about. It lives
// in the notification area: closing or minimising hides it to its tray icon and only Exit
// (or the end of the session) quits; where no tray exists, the window stays on screen and
// its close box asks to quit. It also answers NewTaskDialog for the agent's clients. All
// scheduler access goes through the engine, which the program owns. UI thread only.
#include <QStringList>
#include <functional>
#include <string>

#include "AgentAutomation.h"
#include "BaseF.h"
#include "EventLog.h"
#include "TaskModel.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QSplitter;
class QSystemTrayIcon;
class QTabWidget;
class QTextEdit;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TAgentEngine;
class TInterprocTask;
class TInterprocTaskList;

class TfmSchedulerMain : public TfmBase, public ICorvaneTaskSchedulerAgent {
  Q_OBJECT
 public:
  explicit TfmSchedulerMain(QWidget* parent = nullptr);
  // Removes the temporary log files the window wrote.
  ~TfmSchedulerMain() override;

  // Attaches the engine (not owned): its events come to this window; caption, pause mark
  // and task list are read.
  void SetEngine(TAgentEngine* engine);
  TAgentEngine* Engine() const { return FEngine; }
  void NewTaskDialog(int32_t ProgramID, const std::string& ProjectFile) override;

  void RefreshTasks();
  void EditTask();
  void DeleteFocusedTask();
  void RunFocusedTask();
  void AbortFocusedTask();
  void ClearTaskLog();
  void ViewActivityLog();
  void ConnectToService();
  void ShowTaskDetails();
  void ShowTaskActivity(const std::string& name);
  QTreeWidgetItem* AddTaskNode(const TInterprocTask& task);
  void UpdateTaskNode(const TTaskActivity& activity, QTreeWidgetItem* row);
  QTreeWidgetItem* FindTaskNode(const std::string& name) const;
  void AddSchedulerLogLine(const std::string& msg, TMsgType type, TMsgSignificance significance);
  void TaskStatusChanged(const std::string& name, const TTaskActivity& activity);
  // What the window does with a failure of a command: an unreachable scheduler closes the
  // engine and shows the unavailable state; anything else is shown as an error.
  void ApplicationException(const std::exception& e);

  void UpdateCaption();
  void UpdateShowCaption();
  void ToggleVisible();
  void ShowWindow();
  void HideToTray();
  void TogglePause();
  void StopRunningTasks();
  bool ConfirmStopRunningTasks();
  bool GetRunAtStartup();
  void ApplyRunAtStartup(bool on);
  bool IsEngineOpened() const;
  // The enabling rules of the actions (also run every 250 ms while idle).
  void UpdateActions();
  // The session ends: running tasks of a scheduler the agent started are stopped (errors
  // ignored), and the window closes without a question.
  void EndSession();

  // Whether the desktop has a notification area (false offscreen); tests may choose.
  bool TrayAvailable() const { return FTrayAvailable; }
  void SetTrayAvailable(bool available);
  // Called when a close request has been accepted: the program ends its loop.
  std::function<void()> OnQuit;
  // Tray balloons shown so far (the tray icon shows them).
  QStringList Balloons;
  // The temporary log files written so far.
  const QStringList& TemporaryLogFiles() const { return FTemporaryFiles; }

  QMenuBar* mbMain;
  QMenu *miFile, *miTasks, *miOptions, *miHelp;
  QToolBar* tbMain;
  QTreeWidget* tlTasks;
  QLabel* paServiceUnavailable;
  QSplitter* spMain;
  QTabWidget* pcTaskDetails;
  QWidget *tsTaskDetails, *tsTaskActivity, *tsSchedulerLog;
  QTextEdit* reDetails;
  QTreeWidget* tlActivity;
  QTreeWidget* tlSchedulerLog;
  QMenu *pmTasks, *pmActivity, *pmSchedulerLog, *pmTray;
  QSystemTrayIcon* tiTray;

  QAction *aShow, *aExit, *aAddTask, *aEditTask, *aDeleteTask, *aRunTask, *aAbortTask, *aClearTaskLog,
      *aViewActivityLog, *aClearSchedulerLog, *aPause, *aConnectToService, *aPreferences, *aRunAtStartup, *aHelp,
      *aHomePage, *aAbout;
  // The tray menu's own check items for pause and run at logon.
  QAction *aTrayPause, *aTrayRunAtStartup;

  // Columns of the activity list.
  enum { colCategory, colStartDate, colFinishDate, colResult, colInformation, colLog, colID };

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  // Esc hides the window as the close box does.
  void reject() override;

 private:
  QAction* MakeAction(const char* name, const QString& caption, const QString& hint = QString());
  void MakeActions();
  void MakeMenus();
  void Guarded(const std::function<void()>& step);
  bool CloseQuery();
  void MinimizedBySystem();
  std::string FocusedTaskName() const;
  int FocusedTaskState() const;
  QTreeWidgetItem* FocusedRun() const;

  TAgentEngine* FEngine = nullptr;
  bool FUpdatingTasks = false;
  bool FExitRequested = false;
  bool FTrayHintPending = true;
  bool FSessionEnding = false;
  bool FTrayAvailable = false;
  QString FBalloonTitle;
  TInterprocTaskList* FTasks = nullptr;
  QStringList FTemporaryFiles;
};
