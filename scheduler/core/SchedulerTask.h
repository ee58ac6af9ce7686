#pragma once
// TSchedulerTask: the timetable of a scheduled task and its two computations, the next run
// from a given moment and the run after one just started. Every time value is a local
// wall-clock date-time in day-number form (days since 1899-12-30, the fraction the time of
// day); the computations work on whole milliseconds, so their results are exact to the
// millisecond and never drift. Also the integer codes under which the task database stores
// the timetable's enumerations.
//
// A timetable is a plain value object. Once it is handed to the scheduler its fields are
// guarded by the scheduler's lock (the scheduling loop writes NextRunDate).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "DateTime.h"
#include "Exception.h"
#include "Persistent.h"

// No next run can be computed (a weekly timetable without a day, an unknown period, or a
// timetable whose values are out of range).
inline constexpr TDateTime kNoNextRun = -1.0;
// Never again: the next run of a run-once task that is past or started (9999-12-31 23:59:59.999).
inline constexpr TDateTime kNeverAgain = 2958465.99999;
// The empty value of the activity's times (0100-01-01 00:00).
inline constexpr TDateTime kEmptyDate = -657434.0;

enum class TSchedulerTaskType : uint8_t { ttRecurring, ttRunOnce };
enum class TSchedulerTaskRepeatPeriod : uint8_t { rpMinute, rpHour, rpDay, rpWeek, rpMonth };
// Day indexes: Monday 0 to Sunday 6; weeks begin on Monday.
enum class TSchedulerTaskWeekDay : uint8_t {
  wdMonday,
  wdTuesday,
  wdWednesday,
  wdThursday,
  wdFriday,
  wdSaturday,
  wdSunday
};
enum class TTaskResult : uint8_t { trNone, trSuccess, trFailure, trErrors, trAbort };

// A set of week days: bit d for the day of index d (the published form is this mask).
class TSchedulerTaskWeekDays {
 public:
  constexpr TSchedulerTaskWeekDays() = default;
  constexpr TSchedulerTaskWeekDays(std::initializer_list<TSchedulerTaskWeekDay> days) {
    for (auto d : days) FMask |= uint8_t(1u << unsigned(d));
  }
  // Bits above Sunday's are dropped.
  static TSchedulerTaskWeekDays FromMask(uint32_t mask);
  uint32_t Mask() const { return FMask; }
  bool Contains(int dayIndex) const { return dayIndex >= 0 && dayIndex < 7 && (FMask >> dayIndex) & 1u; }
  bool Contains(TSchedulerTaskWeekDay d) const { return Contains(int(d)); }
  bool Empty() const { return FMask == 0; }
  bool operator==(const TSchedulerTaskWeekDays&) const = default;

 private:
  uint8_t FMask = 0;
};

// A task that cannot be saved or scheduled: the message names the task and the value.
class ETaskError : public Exception {
 public:
  using Exception::Exception;
};

class TSchedulerTask : public TPersistent {
 public:
  // The defaults, taken from the current local time.
  TSchedulerTask();
  std::string ClassName() const override { return "TSchedulerTask"; }
  const TPropTable* Published() const override;
  static const TPropTable& Props();
  // Copies every field, NextRunDate included; any other class raises.
  void Assign(const TPersistent& source) override;

  // The defaults of a new timetable as of the moment now: recurring, daily at the time of
  // now, from today 00:00, finishing (when asked) 30 days later, on Mondays.
  void SetDefaults(TDateTime now);

  // Sets NextRunDate from the moment from. A run-once task gets its moment when from is not
  // later than it, else kNeverAgain; a recurring one its first run not before from (and
  // never before StartDate). A timetable whose values are out of range (see Validate) gets
  // kNoNextRun instead of a computation that divides by zero or never ends.
  void CalculateNextRun(TDateTime from);
  // Sets NextRunDate to the run after the one at NextRunDate, counted from NextRunDate.
  void AdvanceNextRun();

  // Raises ETaskError when the task has no name, its interval is below 1, its minute or
  // second is outside 0 to 59, or one of its dates is not a date. Called whenever a task is
  // saved or scheduled.
  void Validate() const;
  // True when the values allow a computation (Validate without the name and the exception).
  bool TimetableUsable() const;

  std::string Name;  // unique among the tasks, compared exactly
  TSchedulerTaskType TaskType = TSchedulerTaskType::ttRecurring;
  TDateTime StartDate = 0;
  TSchedulerTaskRepeatPeriod RepeatPeriod = TSchedulerTaskRepeatPeriod::rpDay;
  int32_t RepeatInterval = 1;
  TDateTime ExecuteTime = 0;  // only its time of day is used
  bool FinishByDate = false;
  TDateTime FinishDate = 0;
  bool Disabled = false;
  TDateTime RunOnceDate = 0;
  TSchedulerTaskWeekDays WeekDays{TSchedulerTaskWeekDay::wdMonday};
  int32_t StartAtMinute = 0;  // minute of hourly runs
  int32_t StartAtSecond = 0;  // second of per-minute runs

  // Not published. The moment the task is next due; 0 until first computed.
  TDateTime NextRunDate = 0;
  // Not published. The last due moment the scheduling loop reported (0 before the first):
  // after the clock went back, the same moment is not reported a second time.
  TDateTime LastReportedRun = 0;
};

// The following day index: after Sunday (6) comes Monday (0).
int NextWeekDay(int dayIndex);

int RepeatPeriodToInt(TSchedulerTaskRepeatPeriod p);
TSchedulerTaskRepeatPeriod IntToRepeatPeriod(int value);
int TaskTypeToInt(TSchedulerTaskType t);
TSchedulerTaskType IntToTaskType(int value);
// Two bits per day, Monday in the highest pair: the sum of 4^(6-d) over the chosen days.
int WeekDaysToInt(TSchedulerTaskWeekDays days);
TSchedulerTaskWeekDays IntToWeekDays(int value);
int TaskResultToInt(TTaskResult r);
TTaskResult IntToTaskResult(int value);

// The published identifiers of the enumerations, in ordinal order.
const std::vector<std::string>& TaskTypeNames();
const std::vector<std::string>& RepeatPeriodNames();
const std::vector<std::string>& WeekDayNames();
const std::vector<std::string>& TaskResultNames();
