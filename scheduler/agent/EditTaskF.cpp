#include "EditTaskF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "AgentAppConsts.h"
#include "AppComServers.h"
#include "BaseAppConsts.h"
#include "DialogService.h"
#include "InterprocTask.h"
#include "MsgDialogs.h"
#include "SchedulerAppConsts.h"
#include "StringList.h"
#include "TaskTexts.h"
#include "TextFunx.h"
#include "TextUtils.h"

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
std::string S(const QString& q) {
  return q.toStdString();
}

const TSchedulerTaskRepeatPeriod kPeriods[] = {TSchedulerTaskRepeatPeriod::rpMinute, TSchedulerTaskRepeatPeriod::rpHour,
                                               TSchedulerTaskRepeatPeriod::rpDay, TSchedulerTaskRepeatPeriod::rpWeek,
                                               TSchedulerTaskRepeatPeriod::rpMonth};
const char* const kDayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

QDate ToQDate(TDateTime dt) {
  const TDateParts p = DecodeDateTime(dt);
  return QDate(p.Year, p.Month, p.Day);
}
QTime ToQTime(TDateTime dt) {
  const TDateParts p = DecodeDateTime(dt);
  return QTime(p.Hour, p.Minute, p.Second);
}
TDateTime FromQDate(const QDate& d) {
  return d.isValid() ? EncodeDate(d.year(), d.month(), d.day()) : 0;
}
TDateTime FromQTime(const QTime& t) {
  return t.isValid() ? EncodeTime(t.hour(), t.minute(), t.second(), 0) : 0;
}

QDateEdit* DateEdit(QWidget* parent, const char* name) {
  auto* e = new QDateEdit(parent);
  e->setObjectName(name);
  e->setCalendarPopup(true);
  e->setDisplayFormat("yyyy-MM-dd");
  return e;
}
QTimeEdit* TimeEdit(QWidget* parent, const char* name) {
  auto* e = new QTimeEdit(parent);
  e->setObjectName(name);
  e->setDisplayFormat("HH:mm:ss");
  return e;
}
QSpinBox* SpinEdit(QWidget* parent, const char* name, int low, int high) {
  auto* e = new QSpinBox(parent);
  e->setObjectName(name);
  e->setRange(low, high);
  return e;
}
QToolButton* Tool(QWidget* parent, const char* name, const QString& text, const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(hint);
  return b;
}

// A control and all controls inside it.
void EnableControlTree(QWidget* control, bool on) {
  for (QWidget* child : control->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    EnableControlTree(child, on);
  control->setEnabled(on);
}

}  // namespace

// ---- rules ----

std::string NotInstalledMark() {
  return NamedText("sUnavailableTool", " (Not installed)");
}

TProductList BuildProductList() {
  TProductList list;
  int installed = 0;
  for (const TBaseAppConsts* c : AgentProducts()) {
    if (!c->IsSchedulable() || &c->GetCompanyClass() == &TQorCompany::Instance()) continue;
    if (TAppComServers::IsInstalled(c->GetProductCode())) {
      list.Items.insert(list.Items.begin(), {c->GetProductTitle(), c->GetProductCode()});
      ++installed;
    } else {
      list.Items.push_back({c->GetProductTitle() + NotInstalledMark(), c->GetProductCode()});
    }
  }
  list.Selected = installed > 0 ? 0 : -1;
  return list;
}

std::optional<std::string> NotInstalledProduct(const std::string& productText) {
  const size_t at = productText.find(NotInstalledMark());
  if (at == std::string::npos) return std::nullopt;
  return Trim(productText.substr(0, at));
}

TRecurrencePage RecurrencePageOf(TSchedulerTaskRepeatPeriod period) {
  switch (period) {
    case TSchedulerTaskRepeatPeriod::rpWeek:
      return TRecurrencePage::rpWeeks;
    case TSchedulerTaskRepeatPeriod::rpHour:
      return TRecurrencePage::rpHours;
    case TSchedulerTaskRepeatPeriod::rpMinute:
      return TRecurrencePage::rpMinutes;
    case TSchedulerTaskRepeatPeriod::rpDay:
    case TSchedulerTaskRepeatPeriod::rpMonth:
      break;
  }
  return TRecurrencePage::rpEmpty;
}

bool EditTaskOkAllowed(const std::string& name, const std::string& projectFile, const std::string& productText,
                       bool weeksPage, bool anyDay) {
  return !Trim(name).empty() && !Trim(projectFile).empty() && !productText.empty() && (!weeksPage || anyDay);
}

TDateTime CombineDateAndTime(TDateTime date, TDateTime time) {
  return std::floor(date) + (time - std::floor(time));
}

// ---- the dialog ----

TfmEditTask::TfmEditTask(QWidget* parent) : TfmBaseDialog(parent) {
  setObjectName("fmEditTask");
  SetHelpContext(this, 1020);
  auto* form = new QVBoxLayout(paDialog);
  form->setContentsMargins(14, 12, 14, 8);
  form->setSpacing(8);

  // The task and what it runs.
  auto* head = new QGridLayout;
  head->setHorizontalSpacing(8);
  head->setColumnStretch(1, 1);
  auto label = [this](const char* name, const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, paDialog);
    l->setObjectName(name);
    l->setBuddy(buddy);
    return l;
  };
  teTaskName = new QLineEdit(paDialog);
  teTaskName->setObjectName("teTaskName");
  cbApplication = new QComboBox(paDialog);
  cbApplication->setObjectName("cbApplication");
  feProjectFile = new QLineEdit(paDialog);
  feProjectFile->setObjectName("feProjectFile");
  bRecentProjects = Tool(paDialog, "bRecentProjects", QString(), "Recent projects of the application");
  bRecentProjects->setArrowType(Qt::DownArrow);
  bBrowseProjectFile = Tool(paDialog, "bBrowseProjectFile", "...", "Choose the project file");
  feLogFile = new QLineEdit(paDialog);
  feLogFile->setObjectName("feLogFile");
  bBrowseLogFile = Tool(paDialog, "bBrowseLogFile", "...", "Choose the log file");
  auto* projectRow = new QHBoxLayout;
  projectRow->setSpacing(2);
  projectRow->addWidget(feProjectFile, 1);
  projectRow->addWidget(bRecentProjects);
  projectRow->addWidget(bBrowseProjectFile);
  auto* logRow = new QHBoxLayout;
  logRow->setSpacing(2);
  logRow->addWidget(feLogFile, 1);
  logRow->addWidget(bBrowseLogFile);
  head->addWidget(label("laTaskName", "&Task name", teTaskName), 0, 0);
  head->addWidget(teTaskName, 0, 1);
  head->addWidget(label("laApplication", "&Application", cbApplication), 1, 0);
  head->addWidget(cbApplication, 1, 1);
  head->addWidget(label("laProjectFile", "&Project file", feProjectFile), 2, 0);
  head->addLayout(projectRow, 2, 1);
  head->addWidget(label("laLogFile", "&Log file", feLogFile), 3, 0);
  head->addLayout(logRow, 3, 1);
  form->addLayout(head);

  // The timetable.
  auto* schedule = new QGroupBox("Schedule", paDialog);
  schedule->setObjectName("gbSchedule");
  auto* scheduleLayout = new QVBoxLayout(schedule);
  rbRecurringExecution = new QRadioButton("&Recurring execution", schedule);
  rbRecurringExecution->setObjectName("rbRecurringExecution");
  rbRecurringExecution->setChecked(true);
  scheduleLayout->addWidget(rbRecurringExecution);
  paRecurringExecution = new QWidget(schedule);
  paRecurringExecution->setObjectName("paRecurringExecution");
  auto* recurring = new QGridLayout(paRecurringExecution);
  recurring->setContentsMargins(22, 0, 0, 0);
  recurring->setHorizontalSpacing(8);
  deStartDate = DateEdit(paRecurringExecution, "deStartDate");
  seRepeatEach = SpinEdit(paRecurringExecution, "seRepeatEach", 1, 10000);
  cbRepeatPeriod = new QComboBox(paRecurringExecution);
  cbRepeatPeriod->setObjectName("cbRepeatPeriod");
  laExecutionTime = new QLabel("Execution time", paRecurringExecution);
  laExecutionTime->setObjectName("laExecutionTime");
  teExecutionTime = TimeEdit(paRecurringExecution, "teExecutionTime");
  laExecutionTime->setBuddy(teExecutionTime);
  cbRepeatUntil = new QCheckBox("Until", paRecurringExecution);
  cbRepeatUntil->setObjectName("cbRepeatUntil");
  deRepeatUntil = DateEdit(paRecurringExecution, "deRepeatUntil");
  auto* laStartDate = new QLabel("Start date", paRecurringExecution);
  laStartDate->setObjectName("laStartDate");
  auto* laRepeatEach = new QLabel("Repeat each", paRecurringExecution);
  laRepeatEach->setObjectName("laRepeatEach");
  auto* repeatRow = new QHBoxLayout;
  repeatRow->addWidget(seRepeatEach);
  repeatRow->addWidget(cbRepeatPeriod, 1);
  recurring->addWidget(laStartDate, 0, 0);
  recurring->addWidget(deStartDate, 0, 1);
  recurring->addWidget(laRepeatEach, 0, 2);
  recurring->addLayout(repeatRow, 0, 3);
  recurring->addWidget(laExecutionTime, 1, 0);
  recurring->addWidget(teExecutionTime, 1, 1);
  recurring->addWidget(cbRepeatUntil, 1, 2);
  recurring->addWidget(deRepeatUntil, 1, 3);
  recurring->setColumnStretch(3, 1);

  pcRecurringSpec = new QStackedWidget(paRecurringExecution);
  pcRecurringSpec->setObjectName("pcRecurringSpec");
  // Weeks
  auto* tsWeeks = new QWidget(pcRecurringSpec);
  tsWeeks->setObjectName("tsWeeks");
  auto* weeksLayout = new QVBoxLayout(tsWeeks);
  weeksLayout->setContentsMargins(0, 4, 0, 0);
  paDays = new QWidget(tsWeeks);
  paDays->setObjectName("paDays");
  auto* days = new QGridLayout(paDays);
  days->setContentsMargins(0, 0, 0, 0);
  auto* laDays = new QLabel("Select the day(s) of the week below:", paDays);
  laDays->setObjectName("laDays");
  days->addWidget(laDays, 0, 0, 1, 4);
  for (int d = 0; d < 7; ++d) {
    auto* box = new QCheckBox(kDayNames[d], paDays);
    box->setObjectName(QString("cb%1").arg(kDayNames[d]));
    days->addWidget(box, 1 + d / 4, d % 4);
    cbWeekDays.push_back(box);
  }
  weeksLayout->addWidget(paDays);
  weeksLayout->addStretch(1);
  // Hours
  auto* tsHours = new QWidget(pcRecurringSpec);
  tsHours->setObjectName("tsHours");
  auto* hoursLayout = new QHBoxLayout(tsHours);
  hoursLayout->setContentsMargins(0, 4, 0, 0);
  edStartOnMinute = SpinEdit(tsHours, "edStartOnMinute", 0, 59);
  auto* laMinute = new QLabel("Start on the minute", tsHours);
  laMinute->setBuddy(edStartOnMinute);
  hoursLayout->addWidget(laMinute);
  hoursLayout->addWidget(edStartOnMinute);
  hoursLayout->addStretch(1);
  // Empty
  auto* tsEmpty = new QWidget(pcRecurringSpec);
  tsEmpty->setObjectName("tsEmpty");
  // Minutes
  auto* tsMinutes = new QWidget(pcRecurringSpec);
  tsMinutes->setObjectName("tsMinutes");
  auto* minutesLayout = new QHBoxLayout(tsMinutes);
  minutesLayout->setContentsMargins(0, 4, 0, 0);
  edStartOnSecond = SpinEdit(tsMinutes, "edStartOnSecond", 0, 59);
  auto* laSecond = new QLabel("Start on the second", tsMinutes);
  laSecond->setBuddy(edStartOnSecond);
  minutesLayout->addWidget(laSecond);
  minutesLayout->addWidget(edStartOnSecond);
  minutesLayout->addStretch(1);
  for (QWidget* page : {tsWeeks, tsHours, tsEmpty, tsMinutes}) pcRecurringSpec->addWidget(page);
  pcRecurringSpec->setMinimumHeight(paDays->sizeHint().height() + 4);
  recurring->addWidget(pcRecurringSpec, 2, 0, 1, 4);
  scheduleLayout->addWidget(paRecurringExecution);

  rbStartOnce = new QRadioButton("Start &once", schedule);
  rbStartOnce->setObjectName("rbStartOnce");
  scheduleLayout->addWidget(rbStartOnce);
  paRunOnce = new QWidget(schedule);
  paRunOnce->setObjectName("paRunOnce");
  auto* once = new QHBoxLayout(paRunOnce);
  once->setContentsMargins(22, 0, 0, 0);
  edRunOnceStartDate = DateEdit(paRunOnce, "edRunOnceStartDate");
  edRunOnceStartTime = TimeEdit(paRunOnce, "edRunOnceStartTime");
  auto* laOnceDate = new QLabel("Start date", paRunOnce);
  auto* laOnceTime = new QLabel("Start time", paRunOnce);
  once->addWidget(laOnceDate);
  once->addWidget(edRunOnceStartDate);
  once->addSpacing(12);
  once->addWidget(laOnceTime);
  once->addWidget(edRunOnceStartTime);
  once->addStretch(1);
  paRunOnce->setEnabled(false);
  scheduleLayout->addWidget(paRunOnce);
  form->addWidget(schedule);

  cbDisabled = new QCheckBox("&Disabled", paDialog);
  cbDisabled->setObjectName("cbDisabled");
  form->addWidget(cbDisabled);
  form->addStretch(1);

  bHelp = new QPushButton("&Help", paButtons);
  bHelp->setObjectName("bHelp");
  static_cast<QHBoxLayout*>(paButtons->layout())->insertWidget(0, bHelp);
  connect(bHelp, &QPushButton::clicked, aShowHelp, &QAction::trigger);

  FillControls();

  const auto update = [this] { UpdateControls(); };
  connect(cbRepeatPeriod, &QComboBox::currentIndexChanged, this, update);
  connect(cbRepeatUntil, &QCheckBox::toggled, this, update);
  connect(rbRecurringExecution, &QRadioButton::toggled, this, update);
  connect(rbStartOnce, &QRadioButton::toggled, this, update);
  connect(teTaskName, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
  connect(feProjectFile, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
  connect(cbApplication, &QComboBox::currentIndexChanged, this, [this] { UpdateOk(); });
  for (QCheckBox* box : cbWeekDays) connect(box, &QCheckBox::toggled, this, [this] { UpdateOk(); });
  connect(bRecentProjects, &QToolButton::clicked, this, [this] {
    try {
      ShowRecentProjects();
    } catch (const std::exception& e) {
      ShowErrorMessage(Q(e.what()));
    }
  });
  connect(bBrowseProjectFile, &QToolButton::clicked, this, [this] { BrowseProjectFile(); });
  connect(bBrowseLogFile, &QToolButton::clicked, this, [this] { BrowseLogFile(); });

  UpdateControls();
  setMinimumWidth(520);
  resize(sizeHint().expandedTo(QSize(540, 0)));
}

void TfmEditTask::FillControls() {
  const TDateTime now = Now();
  deStartDate->setDate(ToQDate(now));
  for (TSchedulerTaskRepeatPeriod p : kPeriods) cbRepeatPeriod->addItem(Q(RepeatPeriodToText(p)));
  cbRepeatPeriod->setCurrentIndex(0);
  teExecutionTime->setTime(ToQTime(now));
  deRepeatUntil->setDate(ToQDate(now + 30));
  const TProductList products = BuildProductList();
  cbApplication->clear();
  for (const TProductItem& item : products.Items) cbApplication->addItem(Q(item.Title), item.Code);
  cbApplication->setCurrentIndex(products.Selected);
}

bool TfmEditTask::Execute(TInterprocTask& task, bool newTask) {
  FEditing = !newTask;
  FTask = &task;
  setWindowTitle(
      Q(newTask ? NamedText("sNewTask", "Add Scheduled Task") : NamedText("sEditTask", "Edit Scheduled Task")));
  teTaskName->setEnabled(newTask);
  LoadTask(task);
  return DialogService().Exec(*this) == 1;
}

void TfmEditTask::showEvent(QShowEvent* event) {
  TfmBaseDialog::showEvent(event);
  if (FEditing) {
    cbApplication->setFocus();
  } else {
    teTaskName->setFocus();
    teTaskName->selectAll();
  }
}

void TfmEditTask::LoadTask(const TInterprocTask& task) {
  const TSchedulerTask& s = task.Schedule;
  const TTaskAction& a = task.Action;
  teTaskName->setText(Q(s.Name));
  if (a.ToolID >= 0) {
    if (const TBaseAppConsts* product = FindProductByCode(a.ToolID)) {
      int index = cbApplication->findData(a.ToolID);
      if (index < 0) {
        cbApplication->addItem(Q(product->GetProductTitle()), a.ToolID);
        index = cbApplication->count() - 1;
      }
      cbApplication->setCurrentIndex(index);
    } else {
      cbApplication->setCurrentIndex(-1);
    }
  }
  feProjectFile->setText(Q(a.ProjectFile));
  feLogFile->setText(Q(a.LogFile));
  cbDisabled->setChecked(s.Disabled);
  deStartDate->setDate(ToQDate(s.StartDate));
  seRepeatEach->setValue(s.RepeatInterval);
  cbRepeatPeriod->setCurrentIndex(cbRepeatPeriod->findText(Q(RepeatPeriodToText(s.RepeatPeriod))));
  teExecutionTime->setTime(ToQTime(s.ExecuteTime));
  cbRepeatUntil->setChecked(s.FinishByDate);
  deRepeatUntil->setDate(ToQDate(s.FinishDate));
  rbRecurringExecution->setChecked(s.TaskType == TSchedulerTaskType::ttRecurring);
  rbStartOnce->setChecked(s.TaskType == TSchedulerTaskType::ttRunOnce);
  edRunOnceStartDate->setDate(ToQDate(std::floor(s.RunOnceDate)));
  edRunOnceStartTime->setTime(ToQTime(s.RunOnceDate));
  for (int d = 0; d < 7; ++d) cbWeekDays[size_t(d)]->setChecked(s.WeekDays.Contains(d));
  edStartOnMinute->setValue(s.StartAtMinute);
  edStartOnSecond->setValue(s.StartAtSecond);
  UpdateControls();
}

void TfmEditTask::SaveTask(TInterprocTask& task) const {
  TSchedulerTask& s = task.Schedule;
  TTaskAction& a = task.Action;
  s.Name = S(teTaskName->text());
  a.ToolID = cbApplication->currentIndex() >= 0 ? cbApplication->currentData().toInt() : 0;
  a.ProjectFile = S(feProjectFile->text());
  a.LogFile = S(feLogFile->text());
  s.Disabled = cbDisabled->isChecked();
  s.StartDate = FromQDate(deStartDate->date());
  s.RepeatInterval = seRepeatEach->value();
  s.RepeatPeriod = TextToRepeatPeriod(S(cbRepeatPeriod->currentText()));
  s.ExecuteTime = FromQTime(teExecutionTime->time());
  s.FinishByDate = cbRepeatUntil->isChecked();
  s.FinishDate = FromQDate(deRepeatUntil->date());
  s.TaskType = rbRecurringExecution->isChecked() ? TSchedulerTaskType::ttRecurring : TSchedulerTaskType::ttRunOnce;
  s.RunOnceDate = CombineDateAndTime(FromQDate(edRunOnceStartDate->date()), FromQTime(edRunOnceStartTime->time()));
  s.WeekDays = GetWeekDays();
  s.StartAtMinute = edStartOnMinute->value();
  s.StartAtSecond = edStartOnSecond->value();
}

TSchedulerTaskWeekDays TfmEditTask::GetWeekDays() const {
  uint32_t mask = 0;
  for (int d = 0; d < 7; ++d)
    if (cbWeekDays[size_t(d)]->isChecked()) mask |= 1u << d;
  return TSchedulerTaskWeekDays::FromMask(mask);
}

void TfmEditTask::UpdateControls() {
  const TSchedulerTaskRepeatPeriod period = TextToRepeatPeriod(S(cbRepeatPeriod->currentText()));
  pcRecurringSpec->setCurrentIndex(int(RecurrencePageOf(period)));
  const bool recurring = rbRecurringExecution->isChecked();
  EnableControlTree(paRecurringExecution, recurring);
  EnableControlTree(paRunOnce, rbStartOnce->isChecked());
  laExecutionTime->setEnabled(recurring && cbRepeatPeriod->currentIndex() > 1);
  teExecutionTime->setEnabled(recurring && laExecutionTime->isEnabled());
  deRepeatUntil->setEnabled(recurring && cbRepeatUntil->isChecked());
  UpdateOk();
}

void TfmEditTask::UpdateOk() {
  bool anyDay = false;
  for (QCheckBox* box : cbWeekDays) anyDay = anyDay || box->isChecked();
  const bool weeksPage = pcRecurringSpec->currentIndex() == int(TRecurrencePage::rpWeeks);
  aOK->setEnabled(EditTaskOkAllowed(S(teTaskName->text()), S(feProjectFile->text()), S(cbApplication->currentText()),
                                    weeksPage, anyDay));
}

bool TfmEditTask::CloseQueryOk() {
  if (const std::optional<std::string> product = NotInstalledProduct(S(cbApplication->currentText()))) {
    if (!ConfirmMessage(Q(NamedTextFmt("sUnavailableToolWarning",
                                       "%s is not installed on your computer and the task will be failed.\r\n\r\nDo "
                                       "you wish to continue anyway?",
                                       *product))))
      return false;
  }
  if (FTask) SaveTask(*FTask);
  return true;
}

void TfmEditTask::ShowRecentProjects() {
  auto* menu = findChild<QMenu*>("pmRecentProjects");
  if (!menu) {
    menu = new QMenu(this);
    menu->setObjectName("pmRecentProjects");
  }
  menu->clear();
  const int index = cbApplication->currentIndex();
  if (index >= 0) {
    const int code = cbApplication->currentData().toInt();
    if (FindProductByCode(code)) {
      TStringList projects;
      TAppComServers::GetProjectList(code, projects);
      for (int i = 0; i < projects.Count(); ++i) {
        const QString file = Q(projects[i]);
        menu->addAction(file, this, [this, file] { feProjectFile->setText(file); });
      }
    }
  }
  if (menu->isEmpty()) menu->addAction(Q(NamedText("sNoRecentProjects", "(no recent projects)")))->setEnabled(false);
  menu->popup(feProjectFile->mapToGlobal(QPoint(0, feProjectFile->height())));
}

void TfmEditTask::BrowseProjectFile() {
  TFileDialogRequest request;
  request.Title = "Open";
  request.Filter = "Project Files (*.xml)|*.xml|All Files (*.*)|*.*";
  request.DefaultExt = ".xml";
  request.FileName = feProjectFile->text();
  if (const std::optional<QString> file = DialogService().OpenFileName(this, request)) feProjectFile->setText(*file);
}

void TfmEditTask::BrowseLogFile() {
  TFileDialogRequest request;
  request.Title = "Save As";
  request.Filter = "Log Files (*.log)|*.log|All Files (*.*)|*.*";
  request.DefaultExt = ".log";
  request.FileName = feLogFile->text();
  request.OverwritePrompt = false;  // the product writes the log; nothing is replaced here
  if (const std::optional<QString> file = DialogService().SaveFileName(this, request)) feLogFile->setText(*file);
}

bool ShowEditTaskDialog(TInterprocTask& task, bool newTask, QWidget* parent) {
  TfmEditTask dialog(parent);
  return dialog.Execute(task, newTask);
}
