/*
 * Checks the timetable arithmetic, the validation messages, the database codes and the published
 * property order. The tests of CalculateNextRun and AdvanceNextRun are driven by tables: a case
 * holds a timetable with fixed values, a starting moment as ISO text and the expected runs, which
 * are compared as text through Show so that a failure prints readable dates. These tests run in a
 * fixture that switches the process to a time zone with daylight saving and restores the old one
 * afterwards.
 */
#include "SchedulerTask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "DateTime.h"
#include "TaskModel.h"
#include "TestEnv.h"

namespace {

using P = TSchedulerTaskRepeatPeriod;
using W = TSchedulerTaskWeekDay;

// A text that cannot be parsed marks the test as failed but does not stop it; the caller goes on
// with the value returned.
TDateTime D(const char* text) {
  TDateTime v = 0;
  if (!TryISOToDateTime(text, v)) ADD_FAILURE() << "bad date in test: " << text;
  return v;
}

// The two markers are ordinary date numbers, so they are compared exactly before formatting;
// otherwise they would print as a day in 1899 and one in 9999.
std::string Show(TDateTime v) {
  if (v == kNoNextRun) return "no next run";
  if (v == kNeverAgain) return "never again";
  return DateTimeToISO(v);
}

const TSchedulerTaskWeekDays kMonWedFri{W::wdMonday, W::wdWednesday, W::wdFriday};

// A timetable of the given period with everything else at fixed values.
TSchedulerTask Timetable(P period, int interval, const char* executeTime, TSchedulerTaskWeekDays days = {},
                         int minute = 0, int second = 0) {
  TSchedulerTask t;
  // Replaces the values the constructor took from the current time, so results do not depend on
  // the day the test runs. StartDate becomes 2000-01-01, earlier than the starting moments in the
  // tables, and has no effect unless a case changes it.
  t.SetDefaults(D("2000-01-01 00:00"));
  t.Name = "t";
  t.RepeatPeriod = period;
  t.RepeatInterval = interval;
  t.ExecuteTime = D((std::string("2000-01-01 ") + executeTime).c_str());
  t.WeekDays = days;
  t.StartAtMinute = minute;
  t.StartAtSecond = second;
  return t;
}

// The timetable is wall-clock arithmetic: a time zone with daylight saving must not shift it.
class TimetableInBerlin : public ::testing::Test {
 protected:
  void SetUp() override {
    // The C library takes over a changed TZ when tzset is called, so both the change and its
    // undoing need that call after them.
    FEnv.Set("TZ", "Europe/Berlin");
    tzset();
  }
  void TearDown() override {
    FEnv.Restore();
    tzset();
  }
  testenv::EnvOverride FEnv;
};

}  // namespace

TEST_F(TimetableInBerlin, NextRunFromAMoment) {
  struct Case {
    const char* name;
    TSchedulerTask task;
    const char* from;
    const char* expected;  // nullptr: no next run; "never": never again
  };
  // The one case in which StartDate lies after the starting moment: at 08:00 on March 13 the run
  // at 09:00 that day is passed over, because the search begins at midnight on the 14th.
  TSchedulerTask startsTomorrow = Timetable(P::rpDay, 1, "09:00");
  startsTomorrow.StartDate = D("2024-03-14 00:00");
  // Neighbouring cases stand on both sides of a limit: 09:00:00.000 still takes today's run,
  // 09:00:01 tomorrow's. For the minute steps, 10:17 with interval 5 leaves remainder 2 and step
  // 3, and 10:58 with interval 7 leaves remainder 2 and step 5, which passes into 11:03. Clocks in
  // Berlin skip 02:30 on 2024-03-31, yet that run is expected, since no zone conversion takes
  // part.
  const Case cases[] = {
      {"daily before the time", Timetable(P::rpDay, 1, "09:00"), "2024-03-13 08:00", "2024-03-13 09:00:00"},
      {"daily at the time exactly", Timetable(P::rpDay, 1, "09:00"), "2024-03-13 09:00:00.000", "2024-03-13 09:00:00"},
      {"daily one second late", Timetable(P::rpDay, 1, "09:00"), "2024-03-13 09:00:01", "2024-03-14 09:00:00"},
      {"daily keeps milliseconds", Timetable(P::rpDay, 1, "09:00:00.250"), "2024-03-13 09:00:00.249",
       "2024-03-13 09:00:00.250"},
      {"daily interval takes no part", Timetable(P::rpDay, 5, "09:00"), "2024-03-13 10:00", "2024-03-14 09:00:00"},
      {"daily into a leap day", Timetable(P::rpDay, 1, "09:00"), "2024-02-28 10:00", "2024-02-29 09:00:00"},
      {"daily past February of a common year", Timetable(P::rpDay, 1, "09:00"), "2023-02-28 10:00",
       "2023-03-01 09:00:00"},
      {"2100 is no leap year", Timetable(P::rpDay, 1, "09:00"), "2100-02-28 10:00", "2100-03-01 09:00:00"},
      {"2000 is a leap year", Timetable(P::rpDay, 1, "09:00"), "2000-02-28 10:00", "2000-02-29 09:00:00"},
      {"daily over the spring change", Timetable(P::rpDay, 1, "02:30"), "2024-03-30 10:00", "2024-03-31 02:30:00"},
      {"daily over the autumn change", Timetable(P::rpDay, 1, "09:00"), "2024-10-26 10:00", "2024-10-27 09:00:00"},
      {"start date in the future", startsTomorrow, "2024-03-13 08:00", "2024-03-14 09:00:00"},
      {"per minute, interval 5, on the boundary", Timetable(P::rpMinute, 5, "00:00"), "2024-03-13 10:15:00",
       "2024-03-13 10:20:00"},
      {"per minute, interval 5, inside", Timetable(P::rpMinute, 5, "00:00"), "2024-03-13 10:17:40",
       "2024-03-13 10:20:00"},
      {"per minute at second 30 takes the next minute", Timetable(P::rpMinute, 1, "00:00", {}, 0, 30),
       "2024-03-13 10:15:10", "2024-03-13 10:16:30"},
      {"per minute, interval 7, over the hour", Timetable(P::rpMinute, 7, "00:00"), "2024-03-13 10:58",
       "2024-03-13 11:03:00"},
      {"per minute over the year end", Timetable(P::rpMinute, 5, "00:00"), "2024-12-31 23:58", "2025-01-01 00:00:00"},
      {"hourly, interval 3", Timetable(P::rpHour, 3, "00:00", {}, 15), "2024-03-13 10:20", "2024-03-13 12:15:00"},
      {"hourly, interval 3, skips this hour's minute", Timetable(P::rpHour, 3, "00:00", {}, 15), "2024-03-13 09:10",
       "2024-03-13 12:15:00"},
      {"hourly, interval 1", Timetable(P::rpHour, 1, "00:00", {}, 15), "2024-03-13 09:10", "2024-03-13 10:15:00"},
      {"hourly past midnight", Timetable(P::rpHour, 5, "00:00", {}, 30), "2024-03-13 22:40", "2024-03-14 01:30:00"},
      {"weekly later this week", Timetable(P::rpWeek, 1, "09:00", kMonWedFri), "2024-03-13 10:00",
       "2024-03-15 09:00:00"},
      {"weekly today still ahead", Timetable(P::rpWeek, 1, "09:00", kMonWedFri), "2024-03-13 08:00",
       "2024-03-13 09:00:00"},
      {"weekly on Sunday after the time", Timetable(P::rpWeek, 1, "22:00", {W::wdSunday}), "2024-03-17 23:00",
       "2024-03-24 22:00:00"},
      {"weekly over the year end", Timetable(P::rpWeek, 1, "09:00", {W::wdMonday}), "2024-12-31 10:00",
       "2025-01-06 09:00:00"},
      {"weekly without a day", Timetable(P::rpWeek, 1, "09:00"), "2024-03-13 10:00", nullptr},
      {"monthly on the 1st before the time", Timetable(P::rpMonth, 1, "09:00"), "2024-03-01 08:00",
       "2024-03-01 09:00:00"},
      {"monthly on the 1st after the time", Timetable(P::rpMonth, 1, "09:00"), "2024-03-01 10:00",
       "2024-04-01 09:00:00"},
      {"monthly in the middle of the month", Timetable(P::rpMonth, 1, "09:00"), "2024-03-15 12:00",
       "2024-04-01 09:00:00"},
      {"monthly over the year end", Timetable(P::rpMonth, 1, "09:00"), "2024-12-15 12:00", "2025-01-01 09:00:00"},
      {"monthly beyond the calendar", Timetable(P::rpMonth, 1, "09:00"), "9999-12-15 12:00", "never"},
      {"interval 0 per minute", Timetable(P::rpMinute, 0, "00:00"), "2024-03-13 10:00", nullptr},
      {"negative interval hourly", Timetable(P::rpHour, -3, "00:00"), "2024-03-13 10:00", nullptr},
      {"interval 0 daily", Timetable(P::rpDay, 0, "09:00"), "2024-03-13 10:00", nullptr},
      {"minute 60 hourly", Timetable(P::rpHour, 1, "00:00", {}, 60), "2024-03-13 10:00", nullptr},
      {"second -1 per minute", Timetable(P::rpMinute, 1, "00:00", {}, 0, -1), "2024-03-13 10:00", nullptr},
  };
  for (const auto& c : cases) {
    TSchedulerTask t = c.task;
    t.CalculateNextRun(D(c.from));
    // The null check must come first, since a std::string cannot be built from a null pointer.
    const std::string expected = !c.expected                          ? "no next run"
                                 : std::string(c.expected) == "never" ? "never again"
                                                                      : c.expected;
    EXPECT_EQ(Show(t.NextRunDate), expected) << c.name;
  }
}

TEST_F(TimetableInBerlin, RunOnceIgnoresTheStartDate) {
  TSchedulerTask t = Timetable(P::rpDay, 1, "09:00");
  t.TaskType = TSchedulerTaskType::ttRunOnce;
  t.RunOnceDate = D("2024-03-13 12:30:15.500");
  // Years after the run-once moment: if StartDate counted, no starting moment below could give
  // RunOnceDate.
  t.StartDate = D("2030-01-01");
  // The limit is inclusive to the millisecond: at .500 the run is still due, at .501 it is past.
  struct Case {
    const char* from;
    TDateTime expected;
  } cases[] = {
      {"2024-03-13 09:00", t.RunOnceDate},
      {"2024-03-13 12:30:15.500", t.RunOnceDate},
      {"2024-03-13 12:30:15.501", kNeverAgain},
  };
  for (const auto& c : cases) {
    t.CalculateNextRun(D(c.from));
    EXPECT_EQ(t.NextRunDate, c.expected) << c.from;
  }
  // The last case left kNeverAgain behind, so the run is computed afresh; otherwise the check
  // after AdvanceNextRun would hold even if that call did nothing.
  t.CalculateNextRun(D("2024-03-13 09:00"));
  t.AdvanceNextRun();
  EXPECT_EQ(t.NextRunDate, kNeverAgain);
}

TEST_F(TimetableInBerlin, RunAfterTheOneStarted) {
  struct Case {
    const char* name;
    TSchedulerTask task;
    const char* next;
    std::vector<const char*> expected;  // nullptr: no next run; "never": never again
  };
  // An expected list holds the results of successive calls. Two days after 2024-02-28 is
  // 2024-03-01, because the 29th lies between. With Monday, Wednesday and Friday chosen, a run on
  // Wednesday the 13th leads to Monday the 18th, not to Friday the 15th. January 31 is cut to
  // February 29, and the run after it stays on the 29th; twelve months from a leap day end on
  // 2025-02-28.
  const Case cases[] = {
      {"per minute, interval 7",
       Timetable(P::rpMinute, 7, "00:00"),
       "2024-03-13 11:03",
       {"2024-03-13 11:10:00", "2024-03-13 11:17:00"}},
      {"hourly past midnight",
       Timetable(P::rpHour, 3, "00:00", {}, 15),
       "2024-03-13 18:15",
       {"2024-03-13 21:15:00", "2024-03-14 00:15:00"}},
      {"every second day over a leap day",
       Timetable(P::rpDay, 2, "09:00"),
       "2024-02-28 09:00",
       {"2024-03-01 09:00:00", "2024-03-03 09:00:00"}},
      {"daily keeps the wall-clock time over the spring change",
       Timetable(P::rpDay, 1, "09:00"),
       "2024-03-30 09:00",
       {"2024-03-31 09:00:00", "2024-04-01 09:00:00"}},
      {"weekly goes on with next week's first day",
       Timetable(P::rpWeek, 1, "09:00", kMonWedFri),
       "2024-03-13 09:00",
       {"2024-03-18 09:00:00", "2024-03-25 09:00:00"}},
      {"weekly, every second week",
       Timetable(P::rpWeek, 2, "09:00", {W::wdTuesday}),
       "2024-03-12 09:00",
       {"2024-03-26 09:00:00"}},
      {"monthly from the 31st in a leap year",
       Timetable(P::rpMonth, 1, "09:00"),
       "2024-01-31 09:00",
       {"2024-02-29 09:00:00", "2024-03-29 09:00:00"}},
      {"monthly from the 31st in a common year",
       Timetable(P::rpMonth, 1, "09:00"),
       "2023-01-31 09:00",
       {"2023-02-28 09:00:00"}},
      {"yearly from a leap day", Timetable(P::rpMonth, 12, "09:00"), "2024-02-29 09:00", {"2025-02-28 09:00:00"}},
      {"monthly beyond the calendar", Timetable(P::rpMonth, 1, "09:00"), "9999-12-01 09:00", {"never"}},
      {"weekly without a day", Timetable(P::rpWeek, 1, "09:00"), "2024-03-13 09:00", {nullptr}},
      {"interval 0 would never move on", Timetable(P::rpMinute, 0, "00:00"), "2024-03-13 09:00", {nullptr}},
  };
  for (const auto& c : cases) {
    TSchedulerTask t = c.task;
    // Set directly, so AdvanceNextRun is tested apart from CalculateNextRun, also from dates the
    // latter would not choose, such as January 31 for a monthly timetable.
    t.NextRunDate = D(c.next);
    // The same object goes through the whole list, so a wrong result also spoils the entries after
    // it.
    for (const char* e : c.expected) {
      t.AdvanceNextRun();
      const std::string expected = !e ? "no next run" : std::string(e) == "never" ? "never again" : e;
      EXPECT_EQ(Show(t.NextRunDate), expected) << c.name;
    }
  }
}

TEST(SchedulerTask, SavingRefusesValuesOutOfRange) {
  struct Case {
    const char* name;
    void (*change)(TSchedulerTask&);
    const char* message;  // nullptr: accepted
  };
  // A refused case alters one field of an otherwise valid task, so its message can come from one
  // check only.
  const Case cases[] = {
      {"defaults", [](TSchedulerTask&) {}, nullptr},
      {"edges of the ranges",
       [](TSchedulerTask& t) {
         t.StartAtMinute = 59;
         t.StartAtSecond = 59;
       },
       nullptr},
      {"no name", [](TSchedulerTask& t) { t.Name.clear(); }, "The task has no name."},
      {"interval 0", [](TSchedulerTask& t) { t.RepeatInterval = 0; },
       "Task 'Nightly copy': the repeat interval must be 1 or more, not 0."},
      {"negative interval", [](TSchedulerTask& t) { t.RepeatInterval = -2; },
       "Task 'Nightly copy': the repeat interval must be 1 or more, not -2."},
      {"minute 60", [](TSchedulerTask& t) { t.StartAtMinute = 60; },
       "Task 'Nightly copy': the minute of hourly runs must lie between 0 and 59, not 60."},
      {"second -1", [](TSchedulerTask& t) { t.StartAtSecond = -1; },
       "Task 'Nightly copy': the second of per-minute runs must lie between 0 and 59, not -1."},
      {"finish date not a number", [](TSchedulerTask& t) { t.FinishDate = std::nan(""); },
       "Task 'Nightly copy': the finish date is not a date between the years 1 and 9999."},
  };
  for (const auto& c : cases) {
    // The constructor supplies valid values but no name; without one Validate would stop at its
    // first check.
    TSchedulerTask t;
    t.Name = "Nightly copy";
    c.change(t);
    if (!c.message) {
      EXPECT_NO_THROW(t.Validate()) << c.name;
      continue;
    }
    try {
      t.Validate();
      // Reached only if Validate did not throw. An exception of another class is not caught below
      // and fails the test as well.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const ETaskError& e) {
      // Compares the full text, so a change of wording in Validate needs the same change here.
      EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
  }
}

TEST(SchedulerTask, DatabaseCodes) {
  // Monday is the highest of seven digits to base 4, 4^6 = 4096; Sunday is the lowest, 4^0 = 1.
  EXPECT_EQ(WeekDaysToInt({W::wdMonday}), 4096);
  EXPECT_EQ(WeekDaysToInt({W::wdSunday}), 1);
  EXPECT_EQ(IntToWeekDays(4097), (TSchedulerTaskWeekDays{W::wdMonday, W::wdSunday}));
  EXPECT_TRUE(IntToWeekDays(2).Empty()) << "the other bit of a pair is ignored";
  // 4096 + 1024 + 256 + 64 + 16 + 4 + 1 = 5461 stands for all seven days, as 0x7F does in the
  // mask.
  EXPECT_EQ(IntToWeekDays(5461).Mask(), 0x7Fu);
  // Goes through all 128 sets, so a day lost or moved between writing a code and reading it would
  // show.
  for (uint32_t mask = 0; mask < 128; ++mask)
    EXPECT_EQ(IntToWeekDays(WeekDaysToInt(TSchedulerTaskWeekDays::FromMask(mask))).Mask(), mask);

  // Codes 0 and 7 lie outside 1 to 5 and fall back to rpMinute, whose own code is 1.
  const std::pair<int, P> periods[] = {{0, P::rpMinute}, {1, P::rpMinute}, {2, P::rpHour},  {3, P::rpDay},
                                       {4, P::rpWeek},   {5, P::rpMonth},  {7, P::rpMinute}};
  for (const auto& [code, period] : periods) EXPECT_EQ(IntToRepeatPeriod(code), period) << code;
  EXPECT_EQ(RepeatPeriodToInt(P::rpMinute), 1);
  EXPECT_EQ(RepeatPeriodToInt(P::rpMonth), 5);
  EXPECT_EQ(IntToTaskType(1), TSchedulerTaskType::ttRunOnce);
  EXPECT_EQ(IntToTaskType(2), TSchedulerTaskType::ttRecurring);
  EXPECT_EQ(TaskTypeToInt(TSchedulerTaskType::ttRunOnce), 1);
  EXPECT_EQ(IntToTaskResult(4), TTaskResult::trAbort);
  EXPECT_EQ(IntToTaskResult(9), TTaskResult::trNone);
  EXPECT_EQ(IntToTaskResult(-1), TTaskResult::trNone);
  EXPECT_EQ(NextWeekDay(6), 0);
  EXPECT_EQ(NextWeekDay(2), 3);
}

TEST(SchedulerTask, DefaultsAndPublishedOrder) {
  TSchedulerTask t;
  // An afternoon moment with milliseconds shows which defaults keep the time of day (ExecuteTime,
  // RunOnceDate) and which drop it (StartDate, FinishDate).
  t.SetDefaults(D("2024-03-13 14:25:30.125"));
  EXPECT_EQ(t.StartDate, D("2024-03-13"));
  EXPECT_EQ(t.ExecuteTime, D("2024-03-13 14:25:30.125"));
  EXPECT_EQ(t.RunOnceDate, t.ExecuteTime);
  // 30 days after March 13: 18 remain in March and 12 fall in April.
  EXPECT_EQ(t.FinishDate, D("2024-04-12"));
  EXPECT_EQ(t.WeekDays, (TSchedulerTaskWeekDays{W::wdMonday}));
  EXPECT_EQ(t.RepeatPeriod, P::rpDay);
  EXPECT_EQ(t.RepeatInterval, 1);
  const TTaskActivity a;
  // A new activity starts with the marker kEmptyDate, not with 0, which would be the date
  // 1899-12-30.
  EXPECT_EQ(a.RunDate, kEmptyDate);
  EXPECT_EQ(a.LastRun, kEmptyDate);

  // The published order is the element order of the transfer records.
  auto names = [](const TPropTable& table) {
    std::string out;
    for (const TPropInfo* p : table.All()) out += (out.empty() ? "" : ",") + p->Name;
    return out;
  };
  // A property added, removed or moved changes this text. NextRunDate and LastReportedRun must not
  // appear in it.
  EXPECT_EQ(names(TSchedulerTask::Props()),
            "Name,TaskType,StartDate,RepeatPeriod,RepeatInterval,ExecuteTime,FinishByDate,FinishDate,Disabled,"
            "RunOnceDate,WeekDays,StartAtMinute,StartAtSecond");
  EXPECT_EQ(names(TTaskAction::Props()), "ToolID,ProjectFile,LogFile,AppParams");
  EXPECT_EQ(names(TTaskActivity::Props()), "Started,RunDate,NextRunDate,LastRun,LastRunResult,LastRunMsg,LastRunLog");
  EXPECT_EQ(names(TTaskHistory::Props()), "ID,StartTime,FinishTime,ExecResult,ResultMsg");

  // Assign copies the next run too, and refuses another class.
  t.NextRunDate = D("2024-03-14 09:00");
  // NextRunDate is not in the property table, so the comparison holds only if Assign copies the
  // fields themselves.
  TSchedulerTask copy;
  copy.Assign(t);
  EXPECT_EQ(copy.NextRunDate, t.NextRunDate);
  TTaskHistory h;
  EXPECT_THROW(copy.Assign(h), Exception);
}
