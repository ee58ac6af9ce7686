#pragma once
// TfmEditTask ("Add Scheduled Task" / "Edit Scheduled Task"): the modal dialog in which
// the user makes or changes one task: its name, the product that runs it, the project and
// log files and its timetable (recurring by a period and interval, or once at a moment).
// It edits the task in place and answers whether OK closed it. The rules that need no
// widget (the product list, when OK is allowed, which recurrence page shows) are the free
// functions below. UI thread only.
#include <optional>
#include <string>
#include <vector>

#include "BaseF.h"
#include "DateTime.h"
#include "SchedulerTask.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTimeEdit;
class QToolButton;
class QWidget;
class TInterprocTask;

// One entry of the product list: its title as shown and its product code.
struct TProductItem {
  std::string Title;
  int Code = 0;
};
struct TProductList {
  std::vector<TProductItem> Items;
  int Selected = -1;  // the first installed product, or none
};
// The schedulable products of the maker (in the agent's order), installed ones first in
// reverse order, then the others marked " (Not installed)".
TProductList BuildProductList();
// The mark behind a product that is not installed.
std::string NotInstalledMark();
// The product name of a list text that carries the mark; none when it has none.
std::optional<std::string> NotInstalledProduct(const std::string& productText);

enum class TRecurrencePage { rpWeeks, rpHours, rpEmpty, rpMinutes };
TRecurrencePage RecurrencePageOf(TSchedulerTaskRepeatPeriod period);
// OK is allowed with a name and a project (blanks alone are none), a product, and on the
// week page at least one day.
bool EditTaskOkAllowed(const std::string& name, const std::string& projectFile, const std::string& productText,
                       bool weeksPage, bool anyDay);
// The whole day of date and the time of day of time.
TDateTime CombineDateAndTime(TDateTime date, TDateTime time);

class TfmEditTask : public TfmBaseDialog {
  Q_OBJECT
 public:
  explicit TfmEditTask(QWidget* parent = nullptr);
  // Shows the dialog for the task (a new one, or an existing one whose name stays); true
  // when OK closed it, and only then is the task changed.
  bool Execute(TInterprocTask& task, bool newTask);
  void LoadTask(const TInterprocTask& task);
  void SaveTask(TInterprocTask& task) const;
  void UpdateControls();
  TSchedulerTaskWeekDays GetWeekDays() const;

  QLineEdit* teTaskName;
  QComboBox* cbApplication;
  QLineEdit* feProjectFile;
  QToolButton* bRecentProjects;
  QToolButton* bBrowseProjectFile;
  QLineEdit* feLogFile;
  QToolButton* bBrowseLogFile;
  QRadioButton* rbRecurringExecution;
  QWidget* paRecurringExecution;
  QDateEdit* deStartDate;
  QSpinBox* seRepeatEach;
  QComboBox* cbRepeatPeriod;
  QLabel* laExecutionTime;
  QTimeEdit* teExecutionTime;
  QCheckBox* cbRepeatUntil;
  QDateEdit* deRepeatUntil;
  QStackedWidget* pcRecurringSpec;
  QWidget* paDays;
  std::vector<QCheckBox*> cbWeekDays;  // Monday to Sunday
  QSpinBox* edStartOnMinute;
  QSpinBox* edStartOnSecond;
  QRadioButton* rbStartOnce;
  QWidget* paRunOnce;
  QDateEdit* edRunOnceStartDate;
  QTimeEdit* edRunOnceStartTime;
  QCheckBox* cbDisabled;
  QPushButton* bHelp;

 protected:
  bool CloseQueryOk() override;
  void showEvent(QShowEvent* event) override;

 private:
  void FillControls();
  void UpdateOk();
  void ShowRecentProjects();
  void BrowseProjectFile();
  void BrowseLogFile();

  bool FEditing = false;
  TInterprocTask* FTask = nullptr;
};

// Makes, runs and frees the dialog.
bool ShowEditTaskDialog(TInterprocTask& task, bool newTask, QWidget* parent = nullptr);
