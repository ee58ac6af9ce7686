#pragma once
// The agent's texts and rules about tasks that need no window: period names, result
// texts, date-time texts, the lines of a task's details, the category of a run in the
// history, a task's state picture and the unique name of a new task. Plain functions; any
// thread.
#include <string>
#include <vector>

#include "DateTime.h"
#include "TaskModel.h"

class TInterprocTask;
class TInterprocTaskList;

// "Minute", "Hour", "Day", "Week", "Month"; empty for any other value.
std::string RepeatPeriodToText(TSchedulerTaskRepeatPeriod period);
// The period whose name equals the text without regard to letter case; Minute when none.
TSchedulerTaskRepeatPeriod TextToRepeatPeriod(const std::string& text);
// "Success", "Failure", "Warning", "Aborted"; "(none)" for no result.
std::string TaskResultText(TTaskResult result);

// A moment as the agent shows it: "yyyy-mm-dd hh:nn:ss", the date alone at midnight.
std::string DateTimeText(TDateTime dt);
// A run time of a task: "N\A" for the empty date, for no next run and for never again.
std::string RunTimeText(TDateTime dt);
// The time of day, "hh:nn:ss".
std::string TimeText(TDateTime dt);

// A run-once task whose moment lies before now.
bool IsTaskExpired(const TSchedulerTask& schedule, TDateTime now);
// The task row's picture: 3 expired, 2 disabled, 1 running, 0 idle.
int TaskStateImage(const TSchedulerTask& schedule, bool running, TDateTime now);
// The run row's picture by its result: 5 success, 4 failure, 7 errors, 6 aborted, -1 none.
int RunStateImage(TTaskResult result);

// "%d %s(s)" of interval and period, with the minute, second or time of day the task runs at.
std::string RepeatText(const TSchedulerTask& schedule);
// The lines of the Task Details page; productTitle is the title of the task's product.
std::vector<std::string> TaskDetailLines(const TInterprocTask& task, const std::string& productTitle, TDateTime now);

enum class TActivityCategory { acToday, acYesterday, acLastWeek, acLastMonth, acOlder };
// Where a run that started at start is listed, seen at now (whole days by the date part).
TActivityCategory ActivityCategoryOf(TDateTime start, TDateTime now);
// "Today", "Yesterday", "Last Week", "Last Month", "Older".
std::string ActivityCategoryText(TActivityCategory category);

// "New task", else "New task1", "New task2", ...: the first no task of the list has.
std::string UniqueTaskName(const TInterprocTaskList& tasks);
