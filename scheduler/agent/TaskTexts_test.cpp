// The agent's texts and rules without a window: history categories around the turn of a
// week, a month and a year, the repeat texts, run times, period names, unique names of new
// tasks, the details of run-once and recurring tasks, and the state pictures.
#include "TaskTexts.h"

#include <gtest/gtest.h>

#include "AgentEngine.h"
#include "InterprocTask.h"

namespace {

// Takes noon by default, so that a date given without a time lies well inside its day. The sum
// works because a date counts whole days and a time of day is a fraction of one.
TDateTime At(int y, int m, int d, int h = 12, int n = 0) {
  return EncodeDate(y, m, d) + EncodeTime(h, n, 0, 0);
}

}  // namespace

// Each row carries its own now, since the turn of the year needs another one than the week and
// month rows.
TEST(TaskTexts, HistoryCategories) {
  struct Case {
    const char* name;
    TDateTime start, now;
    TActivityCategory expected;
  };
  // 2024-05-15 is a Wednesday of ISO week 20.
  const TDateTime now = At(2024, 5, 15, 9);
  // The day difference goes first, then the ISO week, then the month. 2024-05-12 is three days
  // back but the Sunday of week 19, so it falls through to the month. 2024-04-24 is 21 days back
  // in another month and is older. 2023-05-17 also lies in a week 20, so a comparison of bare week
  // numbers would list it under last week.
  const Case cases[] = {
      {"earlier today", At(2024, 5, 15, 0, 1), now, TActivityCategory::acToday},
      {"later than now (clock put back)", At(2024, 5, 16, 10), now, TActivityCategory::acToday},
      {"yesterday late", At(2024, 5, 14, 23, 59), now, TActivityCategory::acYesterday},
      {"Monday of the same week", At(2024, 5, 13), now, TActivityCategory::acLastWeek},
      {"Sunday before: another week, same month", At(2024, 5, 12), now, TActivityCategory::acLastMonth},
      {"first of the month", At(2024, 5, 1), now, TActivityCategory::acLastMonth},
      {"last month", At(2024, 4, 30), now, TActivityCategory::acOlder},
      {"three weeks ago, month before", At(2024, 4, 24), now, TActivityCategory::acOlder},
      {"same week number a year ago", At(2023, 5, 17), now, TActivityCategory::acOlder},
      // 2024-01-01 (Monday) opens ISO week 1; 2023-12-31 is Sunday of week 52: other year.
      {"across the new year", At(2023, 12, 30), At(2024, 1, 2), TActivityCategory::acOlder},
      {"yesterday across the new year", At(2023, 12, 31), At(2024, 1, 1), TActivityCategory::acYesterday},
  };
  // The row's name is printed on failure, as the dates alone don't tell which boundary broke.
  for (const Case& c : cases) EXPECT_EQ(ActivityCategoryOf(c.start, c.now), c.expected) << c.name;
  EXPECT_EQ(ActivityCategoryText(TActivityCategory::acLastWeek), "Last Week");
}

// One timetable is reused for all rows, so the loop sets each field that differs between them.
TEST(TaskTexts, RepeatTextsAndRunTimes) {
  TSchedulerTask s;
  struct Case {
    TSchedulerTaskRepeatPeriod period;
    int interval, minute, second;
    const char* expected;
  };
  // Fields that don't belong to a period are filled on purpose: minute 30 must not show for a
  // minute period, nor second 9 for an hour period. A zero minute or second drops the "on" part,
  // as in "1 Hour(s)".
  const Case cases[] = {
      {TSchedulerTaskRepeatPeriod::rpMinute, 5, 30, 0, "5 Minute(s)"},
      {TSchedulerTaskRepeatPeriod::rpMinute, 1, 0, 20, "1 Minute(s) on 20 second"},
      {TSchedulerTaskRepeatPeriod::rpHour, 2, 15, 9, "2 Hour(s) on 15 minute"},
      {TSchedulerTaskRepeatPeriod::rpHour, 1, 0, 0, "1 Hour(s)"},
      {TSchedulerTaskRepeatPeriod::rpDay, 1, 0, 0, "1 Day(s) at 23:05:00"},
      {TSchedulerTaskRepeatPeriod::rpWeek, 2, 0, 0, "2 Week(s) at 23:05:00"},
      {TSchedulerTaskRepeatPeriod::rpMonth, 3, 0, 0, "3 Month(s) at 23:05:00"},
  };
  // Stays set for the minute and hour rows too, which proves that the time of day shows for days,
  // weeks and months alone.
  s.ExecuteTime = EncodeTime(23, 5, 0, 0);
  for (const Case& c : cases) {
    s.RepeatPeriod = c.period;
    s.RepeatInterval = c.interval;
    s.StartAtMinute = c.minute;
    s.StartAtSecond = c.second;
    EXPECT_EQ(RepeatText(s), c.expected);
  }
  // The three special dates share one text, with a single backslash once the escape is resolved.
  EXPECT_EQ(RunTimeText(kEmptyDate), "N\\A");
  EXPECT_EQ(RunTimeText(kNeverAgain), "N\\A");
  EXPECT_EQ(RunTimeText(kNoNextRun), "N\\A");
  EXPECT_EQ(RunTimeText(At(2024, 5, 15, 9, 30)), "2024-05-15 09:30:00");
  EXPECT_EQ(DateTimeText(EncodeDate(2024, 5, 15)), "2024-05-15") << "midnight shows the date alone";
  // A run completed with errors reads as a warning; "Failure" is kept for a run that failed.
  EXPECT_EQ(TaskResultText(TTaskResult::trErrors), "Warning");
  EXPECT_EQ(TaskResultText(TTaskResult::trNone), "(none)");
}

TEST(TaskTexts, PeriodNamesIgnoreLetterCase) {
  EXPECT_EQ(TextToRepeatPeriod("wEEK"), TSchedulerTaskRepeatPeriod::rpWeek);
  EXPECT_EQ(TextToRepeatPeriod("Month"), TSchedulerTaskRepeatPeriod::rpMonth);
  // An unknown or empty text gives the same answer as "Minute", so a caller can't tell the two
  // apart by the result.
  EXPECT_EQ(TextToRepeatPeriod("fortnight"), TSchedulerTaskRepeatPeriod::rpMinute);
  EXPECT_EQ(TextToRepeatPeriod(""), TSchedulerTaskRepeatPeriod::rpMinute);
  // The cast makes a value outside the five named periods. This direction has no fallback to
  // Minute and gives an empty text.
  EXPECT_EQ(RepeatPeriodToText(TSchedulerTaskRepeatPeriod(9)), "");
}

TEST(TaskTexts, UniqueNamesOfNewTasks) {
  TInterprocTaskList tasks;
  EXPECT_EQ(UniqueTaskName(tasks), "New task");
  // The first two names are taken, so the search goes on to "New task2". "New task 3" has a space
  // before its number and is not a name the search would try.
  for (const char* name : {"New task", "New task1", "new task2", "New task 3"}) {
    auto t = std::make_unique<TInterprocTask>();
    t->Schedule.Name = name;
    tasks.Add(std::move(t));
  }
  // "new task2" differs in letter case: the name is free.
  EXPECT_EQ(UniqueTaskName(tasks), "New task2");
  // The lookup compares letter case just as the search for a free name does, so both agree on
  // which names are in use.
  EXPECT_NE(tasks.FindByName("New task1"), nullptr);
  EXPECT_EQ(tasks.FindByName("new task1"), nullptr);
}

// The same run-once task is moved from expired to pending to disabled, then a recurring one is
// checked.
TEST(TaskTexts, DetailsOfRunOnceAndRecurringTasks) {
  const TDateTime now = At(2024, 5, 15, 9);
  TInterprocTask once;
  once.Schedule.Name = "trial";
  once.Schedule.TaskType = TSchedulerTaskType::ttRunOnce;
  once.Schedule.StartDate = EncodeDate(2024, 5, 1);
  once.Schedule.RunOnceDate = At(2024, 5, 14, 13, 30);
  // The log file stays empty, so the expected lines have no "Log file" entry; the recurring task
  // below sets one and gets it.
  once.Action.ProjectFile = "/p/a.xml";
  // The run moment, 14 May 13:30, lies before now, 15 May 09:00. That turns the start date into
  // "N\A" although 1 May is set.
  EXPECT_EQ(TaskDetailLines(once, "Tarvosk", now),
            (std::vector<std::string>{"Task name: trial", "Application: Tarvosk", "Project file: /p/a.xml",
                                      "Start date: N\\A", "Run once at 2024-05-14 13:30:00"}))
      << "an expired task has no start date";
  EXPECT_EQ(TaskStateImage(once.Schedule, false, now), 3);
  // One day after now the task is pending again and its own start date comes back.
  once.Schedule.RunOnceDate = At(2024, 5, 16, 13, 30);
  // Index 3 still holds the start date with an empty product title, so the application line is
  // kept in its place.
  EXPECT_EQ(TaskDetailLines(once, "", now)[3], "Start date: 2024-05-01");
  once.Schedule.Disabled = true;
  // Running is passed as true here to show the order of the checks: expired, disabled, running,
  // idle.
  EXPECT_EQ(TaskStateImage(once.Schedule, true, now), 2) << "disabled comes before running";

  // The task type and the interval keep their defaults; the expected "Repeat each: 1 Day(s)"
  // relies on these being recurring and 1.
  TInterprocTask daily;
  daily.Schedule.Name = "nightly";
  daily.Schedule.StartDate = EncodeDate(2024, 5, 1);
  daily.Schedule.RepeatPeriod = TSchedulerTaskRepeatPeriod::rpDay;
  daily.Schedule.ExecuteTime = EncodeTime(2, 30, 0, 0);
  // The flag goes with the date below it and gives the closing "Until" line.
  daily.Schedule.FinishByDate = true;
  daily.Schedule.FinishDate = EncodeDate(2024, 6, 30);
  daily.Action.ProjectFile = "/p/b.xml";
  daily.Action.LogFile = "/l/b.log";
  EXPECT_EQ(TaskDetailLines(daily, "Brevik", now),
            (std::vector<std::string>{"Task name: nightly", "Application: Brevik", "Project file: /p/b.xml",
                                      "Log file: /l/b.log", "Start date: 2024-05-01",
                                      "Repeat each: 1 Day(s) at 02:30:00", "Until: 2024-06-30"}));
  EXPECT_EQ(TaskStateImage(daily.Schedule, true, now), 1);
  EXPECT_EQ(TaskStateImage(daily.Schedule, false, now), 0);
  EXPECT_EQ(RunStateImage(TTaskResult::trAbort), 6);
  EXPECT_EQ(RunStateImage(TTaskResult::trNone), -1);
}
