#include "SchedulerMainF.h"

#include <stdlib.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QSessionManager>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>

#include "AboutF.h"
#include "AgentAppConsts.h"
#include "AgentEngine.h"
#include "AgentIcons.h"
#include "AgentOptionsF.h"
#include "DialogService.h"
#include "EditTaskF.h"
#include "Folders.h"
#include "InterprocTask.h"
#include "MsgDialogs.h"
#include "RunAtStartup.h"
#include "SchedulerAppConsts.h"
#include "SystemFunx.h"
#include "TaskTexts.h"
#include "TextFunx.h"

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
std::string S(const QString& q) {
  return q.toStdString();
}

enum { colTask, colProject, colNextRun, colLastRun, colLastResult };
// Item data: the state picture's index.
constexpr int kStateRole = Qt::UserRole + 1;

void SetState(QTreeWidgetItem* row, int image) {
  row->setData(0, kStateRole, image);
  row->setIcon(0, AgentTaskStateIcon(image));
}

// At most five lines of a text.
QString FiveLines(const std::string& text) {
  QStringList lines = Q(text).split(QRegularExpression("\r\n|\n|\r"));
  while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  if (lines.size() > 5) {
    lines = lines.mid(0, 5);
    lines.back() += QStringLiteral(" ...");
  }
  return lines.join('\n');
}

}  // namespace

TfmSchedulerMain::TfmSchedulerMain(QWidget* parent) : TfmBase(parent) {
  setObjectName("fmSchedulerMain");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle("Corvane Task Scheduler");
  setWindowIcon(AgentProgramIcon());
  SetHelpContext(this, 1000);
  SetHelpFile(Q(GetApplicationDir()) + "help/scheduler/index.html");
  FTrayAvailable = QSystemTrayIcon::isSystemTrayAvailable();

  MakeActions();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  mbMain = new QMenuBar(this);
  mbMain->setObjectName("mbMain");
  layout->setMenuBar(mbMain);
  tbMain = new QToolBar("Toolbar", this);
  tbMain->setObjectName("tbMain");
  tbMain->setIconSize(QSize(32, 32));
  tbMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  layout->addWidget(tbMain);

  spMain = new QSplitter(Qt::Vertical, this);
  spMain->setObjectName("spMain");
  spMain->setChildrenCollapsible(false);
  layout->addWidget(spMain, 1);

  // The task list with the unavailable panel over it.
  auto* taskArea = new QWidget(spMain);
  taskArea->setObjectName("paTasks");
  auto* taskGrid = new QGridLayout(taskArea);
  taskGrid->setContentsMargins(4, 4, 4, 0);
  tlTasks = new QTreeWidget(taskArea);
  tlTasks->setObjectName("tlTasks");
  tlTasks->setHeaderLabels({"Task", "Project", "Next Run Time", "Last Run Time", "Last Result"});
  tlTasks->setRootIsDecorated(false);
  tlTasks->setSelectionBehavior(QAbstractItemView::SelectRows);
  tlTasks->setSelectionMode(QAbstractItemView::SingleSelection);
  tlTasks->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tlTasks->setAllColumnsShowFocus(true);
  tlTasks->header()->setSectionsMovable(false);
  tlTasks->header()->setStretchLastSection(true);
  tlTasks->setColumnWidth(colTask, 170);
  tlTasks->setColumnWidth(colProject, 190);
  tlTasks->setColumnWidth(colNextRun, 140);
  tlTasks->setColumnWidth(colLastRun, 140);
  tlTasks->setContextMenuPolicy(Qt::CustomContextMenu);
  paServiceUnavailable = new QLabel("Corvane Schediler Service is unavailable!", taskArea);
  paServiceUnavailable->setObjectName("paServiceUnavailable");
  paServiceUnavailable->setAlignment(Qt::AlignCenter);
  paServiceUnavailable->setFrameShape(QFrame::StyledPanel);
  paServiceUnavailable->setAutoFillBackground(true);
  paServiceUnavailable->setMargin(18);
  {
    QFont f = paServiceUnavailable->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    paServiceUnavailable->setFont(f);
    QPalette p = paServiceUnavailable->palette();
    p.setColor(QPalette::Window, QColor(0xfd, 0xf1, 0xd8));
    p.setColor(QPalette::WindowText, QColor(0x8a, 0x3b, 0x12));
    paServiceUnavailable->setPalette(p);
  }
  taskGrid->addWidget(tlTasks, 0, 0);
  taskGrid->addWidget(paServiceUnavailable, 0, 0, Qt::AlignCenter);
  spMain->addWidget(taskArea);

  pcTaskDetails = new QTabWidget(spMain);
  pcTaskDetails->setObjectName("pcTaskDetails");
  tsTaskDetails = new QWidget(pcTaskDetails);
  tsTaskDetails->setObjectName("tsTaskDetails");
  auto* detailsLayout = new QVBoxLayout(tsTaskDetails);
  detailsLayout->setContentsMargins(2, 2, 2, 2);
  reDetails = new QTextEdit(tsTaskDetails);
  reDetails->setObjectName("reDetails");
  reDetails->setReadOnly(true);
  reDetails->setLineWrapMode(QTextEdit::NoWrap);
  detailsLayout->addWidget(reDetails);
  pcTaskDetails->addTab(tsTaskDetails, "Task Details");

  tsTaskActivity = new QWidget(pcTaskDetails);
  tsTaskActivity->setObjectName("tsTaskActivity");
  auto* activityLayout = new QVBoxLayout(tsTaskActivity);
  activityLayout->setContentsMargins(2, 2, 2, 2);
  tlActivity = new QTreeWidget(tsTaskActivity);
  tlActivity->setObjectName("tlActivity");
  tlActivity->setHeaderLabels({"", "Start Date", "Finish Date", "Result", "Information", "Log", "ID"});
  tlActivity->setColumnHidden(colID, true);
  tlActivity->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tlActivity->setSelectionBehavior(QAbstractItemView::SelectRows);
  tlActivity->setAllColumnsShowFocus(true);
  tlActivity->setWordWrap(true);
  tlActivity->setUniformRowHeights(false);
  tlActivity->header()->setSectionsMovable(false);
  tlActivity->setColumnWidth(colCategory, 110);
  tlActivity->setColumnWidth(colStartDate, 140);
  tlActivity->setColumnWidth(colFinishDate, 140);
  tlActivity->setColumnWidth(colResult, 80);
  tlActivity->setColumnWidth(colInformation, 320);
  tlActivity->setColumnWidth(colLog, 40);
  tlActivity->setContextMenuPolicy(Qt::CustomContextMenu);
  activityLayout->addWidget(tlActivity);
  pcTaskDetails->addTab(tsTaskActivity, "Task Activity");

  tsSchedulerLog = new QWidget(pcTaskDetails);
  tsSchedulerLog->setObjectName("tsSchedulerLog");
  auto* logLayout = new QVBoxLayout(tsSchedulerLog);
  logLayout->setContentsMargins(2, 2, 2, 2);
  tlSchedulerLog = new QTreeWidget(tsSchedulerLog);
  tlSchedulerLog->setObjectName("tlSchedulerLog");
  tlSchedulerLog->setHeaderLabels({"Type", "Date", "Message"});
  tlSchedulerLog->setRootIsDecorated(false);
  tlSchedulerLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tlSchedulerLog->setSelectionBehavior(QAbstractItemView::SelectRows);
  tlSchedulerLog->setColumnWidth(0, 110);
  tlSchedulerLog->setColumnWidth(1, 140);
  tlSchedulerLog->setContextMenuPolicy(Qt::CustomContextMenu);
  logLayout->addWidget(tlSchedulerLog);
  pcTaskDetails->addTab(tsSchedulerLog, "Scheduler Log");
  pcTaskDetails->setCurrentWidget(tsTaskDetails);
  spMain->addWidget(pcTaskDetails);
  spMain->setStretchFactor(0, 3);
  spMain->setStretchFactor(1, 2);

  tiTray = new QSystemTrayIcon(AgentProgramIcon(), this);
  tiTray->setObjectName("tiTray");
  MakeMenus();
  tiTray->setContextMenu(pmTray);
  if (FTrayAvailable) tiTray->show();

  connect(tlTasks, &QTreeWidget::currentItemChanged, this, [this] {
    if (!FUpdatingTasks) Guarded([this] { ShowTaskDetails(); });
  });
  connect(tlTasks, &QTreeWidget::itemDoubleClicked, this, [this] {
    UpdateActions();
    if (aEditTask->isEnabled()) aEditTask->trigger();
  });
  connect(tlTasks, &QTreeWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { pmTasks->popup(tlTasks->viewport()->mapToGlobal(at)); });
  connect(tlActivity, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int column) {
    UpdateActions();
    if (column == colLog && aViewActivityLog->isEnabled()) aViewActivityLog->trigger();
  });
  connect(tlActivity, &QTreeWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { pmActivity->popup(tlActivity->viewport()->mapToGlobal(at)); });
  connect(tlSchedulerLog, &QTreeWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { pmSchedulerLog->popup(tlSchedulerLog->viewport()->mapToGlobal(at)); });
  connect(pcTaskDetails, &QTabWidget::currentChanged, this, [this] { Guarded([this] { ShowTaskDetails(); }); });
  connect(tiTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger) ToggleVisible();
  });
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { EndSession(); });

  auto* idle = new QTimer(this);
  idle->setInterval(250);
  connect(idle, &QTimer::timeout, this, &TfmSchedulerMain::UpdateActions);
  idle->start();

  setMinimumSize(400, 300);
  resize(860, 600);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
  RefreshTasks();
  UpdateCaption();
}

TfmSchedulerMain::~TfmSchedulerMain() {
  for (const QString& file : FTemporaryFiles) ::unlink(file.toLocal8Bit().constData());
  if (FEngine) {
    FEngine->OnTaskStatus = nullptr;
    FEngine->OnSchedulerMessage = nullptr;
    FEngine->OnEventError = nullptr;
  }
}

QAction* TfmSchedulerMain::MakeAction(const char* name, const QString& caption, const QString& hint) {
  auto* a = new QAction(caption, this);
  a->setObjectName(name);
  if (!hint.isEmpty()) {
    a->setToolTip(hint);
    a->setStatusTip(hint);
  }
  addAction(a);
  return a;
}

void TfmSchedulerMain::MakeActions() {
  aShow = MakeAction("aShow", "Show");
  aExit = MakeAction("aExit", "Exit");
  aExit->setIcon(AgentToolIcon(TAgentTool::Exit));
  aAddTask = MakeAction("aAddTask", "Add Task...", "Add new task");
  aAddTask->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
  aAddTask->setIcon(AgentToolIcon(TAgentTool::Add));
  aEditTask = MakeAction("aEditTask", "Edit Task...", "Edit task");
  aEditTask->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  aEditTask->setIcon(AgentToolIcon(TAgentTool::Edit));
  aDeleteTask = MakeAction("aDeleteTask", "Delete Task", "Delete task");
  aDeleteTask->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  aDeleteTask->setIcon(AgentToolIcon(TAgentTool::Delete));
  aRunTask = MakeAction("aRunTask", "Run Task", "Run task");
  aRunTask->setIcon(AgentToolIcon(TAgentTool::Run));
  aAbortTask = MakeAction("aAbortTask", "Stop Task", "Stop task");
  aAbortTask->setIcon(AgentToolIcon(TAgentTool::Stop));
  aClearTaskLog = MakeAction("aClearTaskLog", "Clear Task Log");
  aViewActivityLog = MakeAction("aViewActivityLog", "View Activity Log");
  aClearSchedulerLog = MakeAction("aClearSchedulerLog", "Clear Scheduler Log");
  aPause = MakeAction("aPause", "Pause Task Scheduler");
  aPause->setCheckable(true);
  aPause->setIcon(AgentToolIcon(TAgentTool::Pause));
  aConnectToService = MakeAction("aConnectToService", "Connect to Task Scheduler Service");
  aConnectToService->setIconText("Connect");
  aConnectToService->setIcon(AgentToolIcon(TAgentTool::Connect));
  aPreferences = MakeAction("aPreferences", "Preferences");
  aPreferences->setIcon(AgentToolIcon(TAgentTool::Preferences));
  aRunAtStartup = MakeAction("aRunAtStartup", "Run Task Scheduler automatically when user logon");
  aRunAtStartup->setCheckable(true);
  aHelp = MakeAction("aHelp", "Help");
  aHelp->setIcon(AgentToolIcon(TAgentTool::Help));
  aHomePage = MakeAction("aHomePage", "Task Scheduler Home Page");
  aAbout = MakeAction("aAbout", "About Task Scheduler...", "About");
  aAbout->setIconText("About");
  aAbout->setIcon(AgentToolIcon(TAgentTool::About));
  aAddTask->setIconText("Add");
  aEditTask->setIconText("Edit");
  aDeleteTask->setIconText("Delete");
  aRunTask->setIconText("Run");
  aAbortTask->setIconText("Stop");

  connect(aShow, &QAction::triggered, this, [this] { ToggleVisible(); });
  connect(aExit, &QAction::triggered, this, [this] {
    FExitRequested = true;
    close();
  });
  connect(aAddTask, &QAction::triggered, this, [this] { Guarded([this] { NewTaskDialog(-1, std::string()); }); });
  connect(aEditTask, &QAction::triggered, this, [this] { Guarded([this] { EditTask(); }); });
  connect(aDeleteTask, &QAction::triggered, this, [this] { Guarded([this] { DeleteFocusedTask(); }); });
  connect(aRunTask, &QAction::triggered, this, [this] { Guarded([this] { RunFocusedTask(); }); });
  connect(aAbortTask, &QAction::triggered, this, [this] { Guarded([this] { AbortFocusedTask(); }); });
  connect(aClearTaskLog, &QAction::triggered, this, [this] { Guarded([this] { ClearTaskLog(); }); });
  connect(aViewActivityLog, &QAction::triggered, this, [this] { Guarded([this] { ViewActivityLog(); }); });
  connect(aClearSchedulerLog, &QAction::triggered, this, [this] { tlSchedulerLog->clear(); });
  connect(aPause, &QAction::triggered, this, [this] {
    Guarded([this] {
      TogglePause();
      RefreshTasks();
    });
  });
  connect(aConnectToService, &QAction::triggered, this, [this] { Guarded([this] { ConnectToService(); }); });
  connect(aPreferences, &QAction::triggered, this, [this] {
    Guarded([this] {
      if (FEngine) ShowOptionsDialog(FEngine->Options(), this);
    });
  });
  connect(aRunAtStartup, &QAction::triggered, this, [this](bool checked) { ApplyRunAtStartup(checked); });
  connect(aHelp, &QAction::triggered, this, [this] { ShowHelp(); });
  connect(aHomePage, &QAction::triggered, this,
          [] { DialogService().OpenUrl(Q(TSchedulerAppConsts::Instance().GetHomePage())); });
  connect(aAbout, &QAction::triggered, this, [this] {
    TfmAbout about(this);
    about.imAppIcon->setPixmap(AgentProgramIcon().pixmap(32, 32));
    about.setWindowIcon(AgentProgramIcon());
    DialogService().Exec(about);
  });
}

void TfmSchedulerMain::MakeMenus() {
  miFile = mbMain->addMenu("&File");
  miFile->setObjectName("miFile");
  miFile->addAction(aShow);
  miFile->addAction(aConnectToService);
  miFile->addAction(aPause);
  miFile->addSeparator();
  miFile->addAction(aExit);
  miTasks = mbMain->addMenu("&Tasks");
  miTasks->setObjectName("miTasks");
  for (QAction* a : {aAddTask, aEditTask, aDeleteTask}) miTasks->addAction(a);
  miTasks->addSeparator();
  for (QAction* a : {aRunTask, aAbortTask}) miTasks->addAction(a);
  miTasks->addSeparator();
  for (QAction* a : {aClearTaskLog, aViewActivityLog}) miTasks->addAction(a);
  miOptions = mbMain->addMenu("&Options");
  miOptions->setObjectName("miOptions");
  miOptions->addAction(aPreferences);
  miOptions->addAction(aRunAtStartup);
  miHelp = mbMain->addMenu("&Help");
  miHelp->setObjectName("miHelp");
  for (QAction* a : {aHomePage, aHelp, aAbout}) miHelp->addAction(a);
  connect(miFile, &QMenu::aboutToShow, this, [this] { UpdateShowCaption(); });
  connect(miOptions, &QMenu::aboutToShow, this, [this] { aRunAtStartup->setChecked(GetRunAtStartup()); });

  tbMain->addAction(aConnectToService);
  tbMain->addSeparator();
  for (QAction* a : {aAddTask, aEditTask, aDeleteTask}) tbMain->addAction(a);
  tbMain->addSeparator();
  for (QAction* a : {aRunTask, aAbortTask}) tbMain->addAction(a);
  tbMain->addSeparator();
  tbMain->addAction(aPreferences);
  tbMain->addSeparator();
  for (QAction* a : {aHelp, aAbout}) tbMain->addAction(a);
  tbMain->addSeparator();
  tbMain->addAction(aExit);

  pmTasks = new QMenu(this);
  pmTasks->setObjectName("pmTasks");
  for (QAction* a : {aAddTask, aEditTask, aDeleteTask}) pmTasks->addAction(a);
  pmTasks->addSeparator();
  for (QAction* a : {aRunTask, aAbortTask}) pmTasks->addAction(a);
  pmActivity = new QMenu(this);
  pmActivity->setObjectName("pmActivity");
  pmActivity->addAction(aClearTaskLog);
  pmActivity->addAction(aViewActivityLog);
  pmSchedulerLog = new QMenu(this);
  pmSchedulerLog->setObjectName("pmSchedulerLog");
  pmSchedulerLog->addAction(aClearSchedulerLog);

  // The tray menu: its check items follow the state each time it opens.
  pmTray = new QMenu(this);
  pmTray->setObjectName("pmTray");
  aTrayPause = new QAction(aPause->text(), this);
  aTrayPause->setObjectName("aTrayPause");
  aTrayPause->setCheckable(true);
  aTrayRunAtStartup = new QAction(aRunAtStartup->text(), this);
  aTrayRunAtStartup->setObjectName("aTrayRunAtStartup");
  aTrayRunAtStartup->setCheckable(true);
  connect(aTrayPause, &QAction::triggered, aPause, &QAction::trigger);
  connect(aTrayRunAtStartup, &QAction::triggered, this, [this](bool checked) { ApplyRunAtStartup(checked); });
  pmTray->addAction(aShow);
  pmTray->addSeparator();
  pmTray->addAction(aTrayPause);
  pmTray->addAction(aTrayRunAtStartup);
  pmTray->addSeparator();
  pmTray->addAction(aAbout);
  pmTray->addAction(aHelp);
  pmTray->addSeparator();
  pmTray->addAction(aExit);
  connect(pmTray, &QMenu::aboutToShow, this, [this] {
    UpdateShowCaption();
    aTrayRunAtStartup->setChecked(GetRunAtStartup());
    bool paused = false;
    if (IsEngineOpened()) {
      try {
        paused = FEngine->GetPaused() != 0;
      } catch (const std::exception&) {
        paused = false;  // the state shows again once the scheduler answers
      }
    }
    aTrayPause->setChecked(paused);
    aTrayPause->setEnabled(aPause->isEnabled());
  });
}

void TfmSchedulerMain::Guarded(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& e) {
    ApplicationException(e);
  }
  UpdateActions();
}

void TfmSchedulerMain::SetTrayAvailable(bool available) {
  FTrayAvailable = available;
}

bool TfmSchedulerMain::IsEngineOpened() const {
  return FEngine && FEngine->IsOpened();
}

void TfmSchedulerMain::SetEngine(TAgentEngine* engine) {
  FEngine = engine;
  FEngine->OnSchedulerMessage = [this](const std::string& msg, TMsgType type, TMsgSignificance significance) {
    AddSchedulerLogLine(msg, type, significance);
  };
  FEngine->OnTaskStatus = [this](const std::string& name, const TTaskActivity& activity) {
    TaskStatusChanged(name, activity);
  };
  FEngine->OnEventError = [this](const std::exception& e) { ApplicationException(e); };
  Guarded([this] {
    UpdateCaption();
    aPause->setChecked(IsEngineOpened() && FEngine->GetPaused() != 0);
    RefreshTasks();
  });
}

// ---- the task list ----

std::string TfmSchedulerMain::FocusedTaskName() const {
  const QTreeWidgetItem* row = tlTasks->currentItem();
  return row ? S(row->text(colTask)) : std::string();
}

int TfmSchedulerMain::FocusedTaskState() const {
  const QTreeWidgetItem* row = tlTasks->currentItem();
  return row ? row->data(0, kStateRole).toInt() : -1;
}

void TfmSchedulerMain::RefreshTasks() {
  paServiceUnavailable->setVisible(!IsEngineOpened());
  const std::string focused = FocusedTaskName();
  tlTasks->setUpdatesEnabled(false);
  struct TEndUpdate {
    QTreeWidget* List;
    bool& Updating;
    ~TEndUpdate() {
      Updating = false;
      List->setUpdatesEnabled(true);
    }
  } endUpdate{tlTasks, FUpdatingTasks};
  FUpdatingTasks = true;
  tlTasks->clear();
  FTasks = nullptr;
  if (IsEngineOpened()) {
    FTasks = &FEngine->GetTasks();
    for (int i = 0; i < FTasks->Count(); ++i) AddTaskNode(FTasks->Items(i));
  }
  QTreeWidgetItem* row = focused.empty() ? nullptr : FindTaskNode(focused);
  if (!row && tlTasks->topLevelItemCount() > 0) row = tlTasks->topLevelItem(0);
  if (row) {
    tlTasks->setCurrentItem(row);
    row->setSelected(true);
  }
  FUpdatingTasks = false;
  ShowTaskDetails();
  UpdateActions();
}

QTreeWidgetItem* TfmSchedulerMain::AddTaskNode(const TInterprocTask& task) {
  auto* row = new QTreeWidgetItem(tlTasks);
  row->setText(colTask, Q(task.Schedule.Name));
  row->setText(colProject, Q(ExtractFileName(task.Action.ProjectFile)));
  row->setToolTip(colProject, Q(task.Action.ProjectFile));
  bool running = false;
  if (const std::unique_ptr<TTaskActivity> activity = FEngine->GetTaskActivity(task.Schedule.Name)) {
    UpdateTaskNode(*activity, row);
    running = activity->Started;
  }
  SetState(row, TaskStateImage(task.Schedule, running, Now()));
  return row;
}

void TfmSchedulerMain::UpdateTaskNode(const TTaskActivity& activity, QTreeWidgetItem* row) {
  row->setText(colNextRun, Q(RunTimeText(activity.NextRunDate)));
  row->setText(colLastRun, Q(RunTimeText(activity.LastRun)));
  row->setText(colLastResult, Q(TaskResultText(activity.LastRunResult)));
  const int picture = RunStateImage(activity.LastRunResult);
  row->setIcon(colLastResult, picture >= 0 ? AgentTaskStateIcon(picture) : QIcon());
  SetState(row, activity.Started ? 1 : 0);
}

QTreeWidgetItem* TfmSchedulerMain::FindTaskNode(const std::string& name) const {
  for (int i = 0; i < tlTasks->topLevelItemCount(); ++i)
    if (S(tlTasks->topLevelItem(i)->text(colTask)) == name) return tlTasks->topLevelItem(i);
  return nullptr;
}

void TfmSchedulerMain::ShowTaskDetails() {
  reDetails->clear();
  tlActivity->clear();
  if (!IsEngineOpened() || !tlTasks->currentItem()) return;
  const std::string name = FocusedTaskName();
  if (pcTaskDetails->currentWidget() == tsTaskDetails) {
    const TInterprocTask* task = FTasks ? FTasks->FindByName(name) : nullptr;
    if (!task) return;
    QStringList lines;
    for (const std::string& line : TaskDetailLines(*task, GetProductTitleByCode(task->Action.ToolID), Now()))
      lines << Q(line).toHtmlEscaped();
    reDetails->setHtml("<p style=\"line-height:140%\">" + lines.join("<br>") + "</p>");
  } else {
    ShowTaskActivity(name);
  }
}

void TfmSchedulerMain::ShowTaskActivity(const std::string& name) {
  tlActivity->setUpdatesEnabled(false);
  tlActivity->clear();
  QTreeWidgetItem* categories[5];
  for (int c = 0; c < 5; ++c) {
    categories[c] = new QTreeWidgetItem(tlActivity);
    categories[c]->setText(colCategory, Q(ActivityCategoryText(TActivityCategory(c))));
    categories[c]->setFirstColumnSpanned(true);
    QFont bold = categories[c]->font(colCategory);
    bold.setBold(true);
    categories[c]->setFont(colCategory, bold);
  }
  TInterprocTaskHistoryList history;
  try {
    FEngine->GetTaskHistory(name, history);
  } catch (...) {
    tlActivity->setUpdatesEnabled(true);
    throw;
  }
  const TDateTime now = Now();
  for (int i = 0; i < history.Count(); ++i) {
    const TTaskHistory& h = history.Items(i).History;
    auto* run = new QTreeWidgetItem(categories[int(ActivityCategoryOf(h.StartTime, now))]);
    run->setText(colStartDate, Q(DateTimeText(h.StartTime)));
    run->setText(colFinishDate, Q(DateTimeText(h.FinishTime)));
    run->setText(colResult, Q(TaskResultText(h.ExecResult)));
    run->setText(colInformation, FiveLines(h.ResultMsg));
    run->setToolTip(colInformation, Q(h.ResultMsg));
    run->setText(colID, QString::number(h.ID));
    const int picture = RunStateImage(h.ExecResult);
    if (picture >= 0) run->setIcon(colCategory, AgentTaskStateIcon(picture));
  }
  for (int c = 4; c >= 1; --c)
    if (categories[c]->childCount() == 0) delete categories[c];
  // The Log cells: a button that shows the run's log.
  for (int c = 0; c < tlActivity->topLevelItemCount(); ++c) {
    QTreeWidgetItem* category = tlActivity->topLevelItem(c);
    for (int r = 0; r < category->childCount(); ++r) {
      QTreeWidgetItem* run = category->child(r);
      auto* button = new QToolButton(tlActivity);
      button->setObjectName("bViewLog" + run->text(colID));
      button->setText("...");
      button->setToolTip(aViewActivityLog->text());
      button->setAutoRaise(true);
      // After the click has ended: the list may be rebuilt (a status event) meanwhile, and
      // the button with it.
      const QString id = run->text(colID);
      connect(
          button, &QToolButton::clicked, this,
          [this, id] {
            for (int ci = 0; ci < tlActivity->topLevelItemCount(); ++ci)
              for (int ri = 0; ri < tlActivity->topLevelItem(ci)->childCount(); ++ri)
                if (tlActivity->topLevelItem(ci)->child(ri)->text(colID) == id)
                  tlActivity->setCurrentItem(tlActivity->topLevelItem(ci)->child(ri));
            UpdateActions();
            if (FocusedRun() && FocusedRun()->text(colID) == id && aViewActivityLog->isEnabled())
              aViewActivityLog->trigger();
          },
          Qt::QueuedConnection);
      tlActivity->setItemWidget(run, colLog, button);
    }
  }
  categories[0]->setExpanded(true);
  tlActivity->setCurrentItem(categories[0]);
  tlActivity->setUpdatesEnabled(true);
}

QTreeWidgetItem* TfmSchedulerMain::FocusedRun() const {
  QTreeWidgetItem* row = tlActivity->currentItem();
  return row && row->parent() ? row : nullptr;
}

// ---- events of the scheduler ----

void TfmSchedulerMain::AddSchedulerLogLine(const std::string& msg, TMsgType type, TMsgSignificance) {
  auto* row = new QTreeWidgetItem;
  row->setText(1, Q(DateTimeToISO(Now(), false)));
  row->setText(2, Q(msg));
  switch (type) {
    case TMsgType::mtInfo:
      row->setIcon(0, LogStateIcon(4));
      row->setText(0, Q(NamedText("sInfo", "Information")));
      break;
    case TMsgType::mtWarning:
      row->setIcon(0, LogStateIcon(3));
      row->setText(0, Q(NamedText("sWarning", "Warning")));
      break;
    case TMsgType::mtError:
      row->setIcon(0, LogStateIcon(1));
      row->setText(0, Q(NamedText("sError", "Error")));
      break;
  }
  tlSchedulerLog->insertTopLevelItem(0, row);
  const int limit = FEngine ? FEngine->Options().MaxLogItems : 0;
  if (limit > 0)
    while (tlSchedulerLog->topLevelItemCount() > limit)
      delete tlSchedulerLog->takeTopLevelItem(tlSchedulerLog->topLevelItemCount() - 1);
}

void TfmSchedulerMain::TaskStatusChanged(const std::string& name, const TTaskActivity& activity) {
  QTreeWidgetItem* row = FindTaskNode(name);
  if (!row) return;
  UpdateTaskNode(activity, row);
  if (row == tlTasks->currentItem()) ShowTaskDetails();
  UpdateActions();
}

// ---- commands ----

void TfmSchedulerMain::NewTaskDialog(int32_t ProgramID, const std::string& ProjectFile) {
  if (!IsEngineOpened()) throw Exception(NamedText("sServiceUnavailable", "Corvane Schediler Service is unavailable."));
  if (!FTasks) FTasks = &FEngine->GetTasks();
  TInterprocTask task;
  task.Schedule.Name = UniqueTaskName(*FTasks);
  task.Action.ToolID = ProgramID;
  task.Action.ProjectFile = ProjectFile;
  if (!ShowEditTaskDialog(task, true, this)) return;
  FEngine->AddTask(task);
  RefreshTasks();
}

void TfmSchedulerMain::EditTask() {
  const TInterprocTask* found = FTasks ? FTasks->FindByName(FocusedTaskName()) : nullptr;
  if (!found) return;
  TInterprocTask task;
  task.Assign(*found);
  if (!ShowEditTaskDialog(task, false, this)) return;
  FEngine->UpdateTask(task);
  RefreshTasks();
}

void TfmSchedulerMain::DeleteFocusedTask() {
  const std::string name = FocusedTaskName();
  if (name.empty()) return;
  if (!ConfirmMessage(Q(NamedTextFmt("sDeleteTaskQuestion", "Delete task '%s'?", name)))) return;
  FEngine->DeleteTask(name);
  RefreshTasks();
}

void TfmSchedulerMain::RunFocusedTask() {
  const std::string name = FocusedTaskName();
  if (!name.empty()) FEngine->RunTask(name);
}

void TfmSchedulerMain::AbortFocusedTask() {
  const std::string name = FocusedTaskName();
  if (!name.empty()) FEngine->AbortTask(name);
}

void TfmSchedulerMain::ClearTaskLog() {
  const std::string name = FocusedTaskName();
  if (name.empty()) return;
  if (!ConfirmMessage(Q(NamedTextFmt("sClearLogConfirm", "Clear log of '%s' task?", name)))) return;
  FEngine->ClearTaskHistory(name);
  ShowTaskDetails();
}

void TfmSchedulerMain::ViewActivityLog() {
  const QTreeWidgetItem* run = FocusedRun();
  if (!run) return;
  const std::string log = FEngine->GetHistoryLog(run->text(colID).toInt());
  if (log.empty()) {
    ShowInfoMessage(Q(NamedText("sActivityLogEmpty", "Activity log is empty.")));
    return;
  }
  // A new file of the user's own (mode 0600), removed when the window goes.
  QByteArray name = QDir::tempPath().toLocal8Bit() + "/tasklogXXXXXX.txt";
  const int fd = ::mkstemps(name.data(), 4);
  if (fd < 0)
    throw Exception("Cannot create a temporary file for the run's log in " + S(QDir::tempPath()) + ": " +
                    std::strerror(errno));
  FTemporaryFiles << QString::fromLocal8Bit(name);
  size_t written = 0;
  while (written < log.size()) {
    const ssize_t n = ::write(fd, log.data() + written, log.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = errno;
      ::close(fd);
      throw Exception("Cannot write the run's log to " + name.toStdString() + ": " + std::strerror(err));
    }
    written += size_t(n);
  }
  ::close(fd);
  DialogService().OpenUrl(QUrl::fromLocalFile(QString::fromLocal8Bit(name)).toString());
}

void TfmSchedulerMain::ConnectToService() {
  FEngine->Open();
  RefreshTasks();
  UpdateCaption();
  aPause->setChecked(FEngine->GetPaused() != 0);
}

void TfmSchedulerMain::TogglePause() {
  FEngine->SetPaused(FEngine->GetPaused() == 0);
  aPause->setChecked(FEngine->GetPaused() != 0);
  UpdateCaption();
}

void TfmSchedulerMain::ApplicationException(const std::exception& e) {
  if (dynamic_cast<const ECOMSchedulerUnavailable*>(&e)) {
    if (FEngine) {
      try {
        FEngine->Close();
      } catch (const std::exception&) {
        // The options could not be saved; the unavailable state is shown all the same.
      }
    }
    RefreshTasks();
    UpdateCaption();
    ShowErrorMessage(Q(NamedText("sServiceUnavailable", "Corvane Schediler Service is unavailable.")));
    paServiceUnavailable->setVisible(true);
    return;
  }
  ShowErrorMessage(Q(e.what()));
}

// ---- caption, tray and visibility ----

void TfmSchedulerMain::UpdateCaption() {
  std::string caption = TSchedulerAgentAppConsts::Instance().GetProductTitle();
  if (FEngine && FEngine->IsConnected()) {
    if (FEngine->GetPaused() != 0)
      caption += " (paused)";
    else if (FEngine->ServiceMode)
      caption += " (service mode)";
  } else {
    caption += " " + NamedText("sNotAvailable", "(Stopped)");
  }
  setWindowTitle(Q(caption));
  tiTray->setToolTip(Q(caption));
  FBalloonTitle = Q(caption);
  tiTray->setIcon(AgentProgramIcon());
}

void TfmSchedulerMain::UpdateShowCaption() {
  const bool shown = isVisible() && !isMinimized();
  aShow->setText(Q(shown ? NamedText("sHideScheduler", "Hide") : NamedText("sShowScheduler", "Show")));
}

void TfmSchedulerMain::ToggleVisible() {
  if (isVisible() && !isMinimized())
    HideToTray();
  else
    ShowWindow();
}

void TfmSchedulerMain::ShowWindow() {
  showNormal();
  raise();
  activateWindow();
}

void TfmSchedulerMain::HideToTray() {
  if (!FTrayAvailable) {
    showMinimized();  // no notification area: the task bar keeps the window
    return;
  }
  hide();
  if (FTrayHintPending) {
    const QString text =
        Q(NamedText("sNoticeOnMinimize2",
                    "To restore Task Scheduler click double on the Scheduler application icon in the system tray."));
    tiTray->showMessage(FBalloonTitle, text, QSystemTrayIcon::Information);
    Balloons << text;
    FTrayHintPending = false;
  }
}

void TfmSchedulerMain::changeEvent(QEvent* event) {
  TfmBase::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && isMinimized() && FTrayAvailable)
    QTimer::singleShot(0, this, [this] { MinimizedBySystem(); });
}

void TfmSchedulerMain::MinimizedBySystem() {
  if (!isMinimized()) return;
  setWindowState(windowState() & ~Qt::WindowMinimized);
  if (FEngine && FEngine->Options().NoticeOnMinimize) {
    ShowInfoMessage(Q(NamedText("sNoticeOnMinimize1", "Task Scheduler will be minimized to the system tray.") + "\r\n" +
                      NamedText("sNoticeOnMinimize2",
                                "To restore Task Scheduler click double on the Scheduler "
                                "application icon in the system tray.")));
    FEngine->Options().NoticeOnMinimize = false;
  }
  HideToTray();
}

void TfmSchedulerMain::reject() {
  HideToTray();
}

// ---- closing ----

void TfmSchedulerMain::closeEvent(QCloseEvent* event) {
  bool close = false;
  try {
    close = CloseQuery();
  } catch (const std::exception& e) {
    FExitRequested = false;
    FSessionEnding = false;
    ShowErrorMessage(Q(e.what()));
  }
  if (!close) {
    event->ignore();
    return;
  }
  event->accept();
  if (OnQuit) OnQuit();
}

bool TfmSchedulerMain::CloseQuery() {
  struct TReset {
    bool& Exit;
    bool& Session;
    ~TReset() { Exit = Session = false; }
  } reset{FExitRequested, FSessionEnding};
  if (FSessionEnding) return true;
  if (!FExitRequested && FTrayAvailable) {
    HideToTray();
    return false;
  }
  // Only the scheduler this agent started stops with it; its running tasks are asked about.
  if (IsEngineOpened() && FEngine->SchedulerStarted() && !ConfirmStopRunningTasks()) return false;
  if (FEngine && FEngine->Options().ConfirmExit) {
    const QString question = Q(NamedTextFmt("sQuitAppFmt", "Are you sure you wish to quit %s?",
                                            TSchedulerAgentAppConsts::Instance().GetProductTitle()));
    bool checked = false;
    if (GetRunAtStartup()) {
      const int answer = ShowMessageCheckDlg(question, TDialogKind::dkConfirmation, mbYesNo,
                                             Q(NamedText("sQuitWoQuestions", "Quit without confirmation")), checked);
      if (answer != mrYes) return false;
      FEngine->Options().ConfirmExit = !checked;
    } else {
      const int answer =
          ShowMessageCheckDlg(question, TDialogKind::dkConfirmation, mbYesNo, aRunAtStartup->text(), checked);
      if (answer != mrYes) return false;
      if (checked) ApplyRunAtStartup(true);
    }
  }
  return true;
}

bool TfmSchedulerMain::ConfirmStopRunningTasks() {
  int n = 0;
  try {
    n = FEngine->GetRunningTaskCount();
  } catch (const std::exception&) {
    n = 0;  // a scheduler that does not answer runs nothing the agent could stop
  }
  if (n == 0) return true;
  if (!ConfirmMessage(
          Q(NamedTextFmt("sStopActiveTasksQuestion",
                         "%d task(s) are executing this moment.\r\nDo you want to stop the task(s) and quit?", n))))
    return false;
  StopRunningTasks();
  return true;
}

void TfmSchedulerMain::StopRunningTasks() {
  if (!FTasks) return;
  for (int i = 0; i < FTasks->Count(); ++i) {
    const std::string name = FTasks->Items(i).Schedule.Name;
    const std::unique_ptr<TTaskActivity> a = FEngine->GetTaskActivity(name);
    if (a && a->Started) FEngine->AbortTask(name);
  }
}

void TfmSchedulerMain::EndSession() {
  FSessionEnding = true;
  if (IsEngineOpened() && FEngine->SchedulerStarted()) {
    try {
      StopRunningTasks();
    } catch (...) {
      // The session ends whatever the scheduler answers.
    }
  }
  close();
}

bool TfmSchedulerMain::GetRunAtStartup() {
  return IsRunAtStartup(RunAtStartupName(), RunAtStartupProgram());
}

void TfmSchedulerMain::ApplyRunAtStartup(bool on) {
  try {
    SetRunAtStartup(RunAtStartupName(), RunAtStartupProgram(), on);
  } catch (const std::exception& e) {
    ShowErrorMessage(Q(e.what()));
  }
  aRunAtStartup->setChecked(GetRunAtStartup());
}

// ---- enabling ----

void TfmSchedulerMain::UpdateActions() {
  const bool opened = IsEngineOpened();
  const int state = FocusedTaskState();
  const bool row = opened && tlTasks->currentItem() != nullptr;
  aAddTask->setEnabled(opened);
  aEditTask->setEnabled(row && state != 1);
  aDeleteTask->setEnabled(row && state != 1);
  aRunTask->setEnabled(row && state != 1);
  aAbortTask->setEnabled(row && state == 1);
  aClearTaskLog->setEnabled(opened && tlActivity->topLevelItemCount() > 0);
  aViewActivityLog->setEnabled(opened && FocusedRun() != nullptr);
  aPause->setEnabled(opened);
  aConnectToService->setVisible(!opened);
}
