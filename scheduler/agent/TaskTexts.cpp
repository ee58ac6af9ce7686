/*
 * Turns schedules, results and times into the texts and image numbers the agent shows. The
 * functions keep no state; those that depend on the present moment take it as a parameter, so one
 * value of now can serve a whole display. The detail lines are put together from the smaller text
 * functions, and past runs are sorted into categories by calendar day, week and month.
 */
#include "TaskTexts.h"

#include <QDate>
#include <cmath>

#include "AgentEngine.h"
#include "InterprocTask.h"
#include "TextFunx.h"
#include "TextUtils.h"

namespace {

struct TPeriodName {
  TSchedulerTaskRepeatPeriod Period;
  const char* Name;
};
// Used in both directions, so a period's text can be turned back into the same period. These names
// are not looked up through NamedText.
const TPeriodName kPeriodNames[] = {{TSchedulerTaskRepeatPeriod::rpMinute, "Minute"},
                                    {TSchedulerTaskRepeatPeriod::rpHour, "Hour"},
                                    {TSchedulerTaskRepeatPeriod::rpDay, "Day"},
                                    {TSchedulerTaskRepeatPeriod::rpWeek, "Week"},
                                    {TSchedulerTaskRepeatPeriod::rpMonth, "Month"}};

QDate ToDate(TDateTime dt) {
  const TDateParts p = DecodeDateTime(dt);
  return QDate(p.Year, p.Month, p.Day);
}

}  // namespace

std::string RepeatPeriodToText(TSchedulerTaskRepeatPeriod period) {
  for (const TPeriodName& p : kPeriodNames)
    if (p.Period == period) return p.Name;
  return std::string();
}

// Upper and lower case are alike, so "hour" gives rpHour. Unknown or empty text raises nothing and
// gives rpMinute.
TSchedulerTaskRepeatPeriod TextToRepeatPeriod(const std::string& text) {
  const QString t = QString::fromStdString(text);
  for (const TPeriodName& p : kPeriodNames)
    if (t.compare(QLatin1String(p.Name), Qt::CaseInsensitive) == 0) return p.Period;
  return TSchedulerTaskRepeatPeriod::rpMinute;
}

std::string TaskResultText(TTaskResult result) {
  switch (result) {
    case TTaskResult::trSuccess:
      return NamedText("sResultSuccess", "Success");
    case TTaskResult::trFailure:
      return NamedText("sResultFailure", "Failure");
    case TTaskResult::trErrors:
      return NamedText("sResultWarning", "Warning");
    case TTaskResult::trAbort:
      return NamedText("sResultAborted", "Aborted");
    case TTaskResult::trNone:
      break;
  }
  return NamedText("sResultNone", "(none)");
}

std::string DateTimeText(TDateTime dt) {
  const TDateParts p = DecodeDateTime(dt);
  // A time of exactly midnight is left out, so a moment at 00:00:00 shows as a date alone.
  if (p.Hour == 0 && p.Minute == 0 && p.Second == 0 && p.MSec == 0) return FormatDateTime("yyyy-mm-dd", dt);
  return FormatDateTime("yyyy-mm-dd hh:nn:ss", dt);
}

std::string RunTimeText(TDateTime dt) {
  // These special values stand for no run time and must be caught before formatting, which would
  // print them as ordinary dates.
  if (dt == kEmptyDate || dt == kNoNextRun || dt >= kNeverAgain) return "N\\A";
  return DateTimeText(dt);
}

std::string TimeText(TDateTime dt) {
  return FormatDateTime("hh:nn:ss", dt);
}

bool IsTaskExpired(const TSchedulerTask& schedule, TDateTime now) {
  // Only a run-once task can expire here; a repeating task whose finish date has passed does not
  // count.
  return schedule.TaskType == TSchedulerTaskType::ttRunOnce && schedule.RunOnceDate < now;
}

int TaskStateImage(const TSchedulerTask& schedule, bool running, TDateTime now) {
  // The order sets the priority: a task that is expired and also disabled or running gets 3, and a
  // disabled one gets 2 even while it runs.
  if (IsTaskExpired(schedule, now)) return 3;
  if (schedule.Disabled) return 2;
  return running ? 1 : 0;
}

int RunStateImage(TTaskResult result) {
  switch (result) {
    case TTaskResult::trSuccess:
      return 5;
    case TTaskResult::trFailure:
      return 4;
    case TTaskResult::trErrors:
      return 7;
    case TTaskResult::trAbort:
      return 6;
    case TTaskResult::trNone:
      break;
  }
  // -1 stands for no image, for a run without a result.
  return -1;
}

std::string RepeatText(const TSchedulerTask& s) {
  // Interval 2, period Hour and minute 15 give "2 Hour(s) on 15 minute". An offset of 0 is left
  // out for hours and minutes, while day, week and month always name the time.
  std::string text =
      FormatText("%d %s(s)", {TFormatArg(s.RepeatInterval), TFormatArg(RepeatPeriodToText(s.RepeatPeriod))});
  switch (s.RepeatPeriod) {
    case TSchedulerTaskRepeatPeriod::rpHour:
      if (s.StartAtMinute != 0) text += NamedTextFmt("sExecuteOnMinute", " on %d minute", s.StartAtMinute);
      break;
    case TSchedulerTaskRepeatPeriod::rpMinute:
      if (s.StartAtSecond != 0) text += NamedTextFmt("sExecuteOnSecond", " on %d second", s.StartAtSecond);
      break;
    case TSchedulerTaskRepeatPeriod::rpDay:
    case TSchedulerTaskRepeatPeriod::rpWeek:
    case TSchedulerTaskRepeatPeriod::rpMonth:
      text += NamedTextFmt("sExecuteAtDetail", " at %s", TimeText(s.ExecuteTime));
      break;
  }
  return text;
}

std::vector<std::string> TaskDetailLines(const TInterprocTask& task, const std::string& productTitle, TDateTime now) {
  const TSchedulerTask& s = task.Schedule;
  std::vector<std::string> lines;
  lines.push_back(NamedTextFmt("sTaskNameDetail", "Task name: %s", s.Name));
  lines.push_back(NamedTextFmt("sApplicationDetail", "Application: %s", productTitle));
  lines.push_back(NamedTextFmt("sProjectFileDetail", "Project file: %s", task.Action.ProjectFile));
  if (!task.Action.LogFile.empty())
    lines.push_back(NamedTextFmt("sLogFileDetail", "Log file: %s", task.Action.LogFile));
  lines.push_back(NamedTextFmt("sStartDateDetail", "Start date: %s",
                               IsTaskExpired(s, now) ? std::string("N\\A") : DateTimeText(s.StartDate)));
  if (s.TaskType == TSchedulerTaskType::ttRunOnce) {
    lines.push_back(NamedTextFmt("sRunOnceDetails", "Run once at %s", DateTimeText(s.RunOnceDate)));
    // A run-once task has no repeat or until line, so the list ends here.
    return lines;
  }
  lines.push_back(NamedTextFmt("sRepeatEachDetail", "Repeat each: %s", RepeatText(s)));
  if (s.FinishByDate) lines.push_back(NamedTextFmt("sUntilDetail", "Until: %s", DateTimeText(s.FinishDate)));
  return lines;
}

TActivityCategory ActivityCategoryOf(TDateTime start, TDateTime now) {
  // The whole part of a TDateTime is the day, so flooring compares calendar days and not 24-hour
  // spans: 45000.9 and 45001.1 are under five hours apart, yet the first is yesterday.
  const double s = std::floor(start), n = std::floor(now);
  if (s >= n) return TActivityCategory::acToday;  // later than now, or the same day
  if (n == s + 1) return TActivityCategory::acYesterday;
  const QDate sd = ToDate(start), nd = ToDate(now);
  int sYear = 0, nYear = 0;
  // Weeks begin on Monday. If now is Thursday the 20th, a run on Monday the 17th is acLastWeek,
  // one on Friday the 14th acLastMonth, and one in the month before acOlder.
  if (sd.year() == nd.year() && sd.weekNumber(&sYear) == nd.weekNumber(&nYear)) return TActivityCategory::acLastWeek;
  if (sd.year() == nd.year() && sd.month() == nd.month()) return TActivityCategory::acLastMonth;
  return TActivityCategory::acOlder;
}

std::string ActivityCategoryText(TActivityCategory category) {
  switch (category) {
    case TActivityCategory::acToday:
      return NamedText("sTodayCategory", "Today");
    case TActivityCategory::acYesterday:
      return NamedText("sYesterdayCategory", "Yesterday");
    case TActivityCategory::acLastWeek:
      return NamedText("sLastWeekCategory", "Last Week");
    case TActivityCategory::acLastMonth:
      return NamedText("sLastMonthCategory", "Last Month");
    case TActivityCategory::acOlder:
      break;
  }
  return NamedText("sOlderCategory", "Older");
}

std::string UniqueTaskName(const TInterprocTaskList& tasks) {
  const std::string base = "New task";
  std::string name = base;
  // Takes the first free name: with "New task" and "New task1" present the result is "New task2".
  // The plain name is used when it is free.
  for (int i = 1; tasks.FindByName(name); ++i) name = base + std::to_string(i);
  return name;
}
