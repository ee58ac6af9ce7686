/*
 * Computes when a timetable is next due, checks its values and converts its enumerations to and
 * from database codes. The run computations split a date-time into a day number and whole
 * milliseconds, work on these integers and join them again; a result past the year 9999 becomes
 * kNeverAgain. CalculateNextRun finds a first run from a moment, and AdvanceNextRun counts on from
 * the NextRunDate it left. For bad recurring values Validate throws, while both computations ask
 * TimetableUsable and store kNoNextRun.
 */
#include "SchedulerTask.h"

#include <cmath>
#include <optional>

namespace {

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kMsPerHour = 3600000;
constexpr int64_t kMsPerMinute = 60000;
constexpr int64_t kFirstDay = -693593;  // 0001-01-01
constexpr int64_t kLastDay = 2958465;   // 9999-12-31

using TRun = TSchedulerTaskRepeatPeriod;

// A date-time as its calendar day number and the milliseconds since that day's midnight,
// with the sign rule of the day-number form (a negative value counts its time forward).
struct TDayMs {
  int64_t Day;
  int64_t Ms;
};

TDayMs Split(TDateTime dt) {
  double days = std::trunc(dt);
  int64_t ms = std::llround(std::fabs(dt - days) * double(kMsPerDay));
  // Rounding can reach a full day: 5.999999999999 gives 86400000 ms, which must become day 6 with
  // 0 ms.
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    days += dt >= 0 ? 1 : -1;
  }
  return {int64_t(days), ms};
}

int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// The day number and milliseconds as a date-time; the milliseconds may run past the day.
// None after 9999-12-31.
std::optional<TDateTime> Join(int64_t day, int64_t ms) {
  // 25.5 hours on day 10 are 91800000 ms: carry is 1, and day 11 with 5400000 ms remains. Hourly
  // and per-minute runs pass midnight this way.
  const int64_t carry = FloorDiv(ms, kMsPerDay);
  day += carry;
  ms -= carry * kMsPerDay;
  if (day > kLastDay) return std::nullopt;
  const double t = double(ms) / double(kMsPerDay);
  // Before day 0 the time of day is subtracted: day -1 at 06:00 is -1.25, not -0.75.
  return day >= 0 ? double(day) + t : double(day) - t;
}

TDateTime JoinOrNever(int64_t day, int64_t ms) {
  return Join(day, ms).value_or(kNeverAgain);
}

// Monday 0 to Sunday 6; day 0 (1899-12-30) was a Saturday.
int WeekDayIndex(int64_t day) {
  // Adding 7 keeps a negative day in range: day -1 gives (-1 + 7 + 5) % 7 = 4, a Friday.
  return int((day % 7 + 7 + 5) % 7);
}

bool IsDate(TDateTime v) {
  // The upper bound is exclusive, so times during 9999-12-31 pass. kNoNextRun and kNeverAgain pass
  // as well; a caller that must tell them apart has to compare with them itself.
  return std::isfinite(v) && v >= double(kFirstDay) && v < double(kLastDay + 1);
}

int64_t DayNumber(int year, int month, int day) {
  return int64_t(EncodeDate(year, month, day));
}

// The day n calendar months after day, on the same day of the month or the month's last day.
std::optional<int64_t> AddMonths(int64_t day, int64_t n) {
  const TDateParts p = DecodeDateTime(double(day));
  // Counting months from year 0 lets one division yield both parts: 2024-01-31 plus 1 is 2024 * 12
  // + 0 + 1 = 24289, which is year 2024, month 2.
  const int64_t total = int64_t(p.Year) * 12 + (p.Month - 1) + n;
  const int64_t year = total / 12;
  const int month = int(total % 12) + 1;
  if (total < 0 || year < 1 || year > 9999) return std::nullopt;
  const int d = std::min(p.Day, DaysInMonth(int(year), month));
  return DayNumber(int(year), month, d);
}

}  // namespace

TSchedulerTaskWeekDays TSchedulerTaskWeekDays::FromMask(uint32_t mask) {
  TSchedulerTaskWeekDays w;
  w.FMask = uint8_t(mask & 0x7F);
  return w;
}

const std::vector<std::string>& TaskTypeNames() {
  static const std::vector<std::string> n{"ttRecurring", "ttRunOnce"};
  return n;
}
const std::vector<std::string>& RepeatPeriodNames() {
  static const std::vector<std::string> n{"rpMinute", "rpHour", "rpDay", "rpWeek", "rpMonth"};
  return n;
}
const std::vector<std::string>& WeekDayNames() {
  static const std::vector<std::string> n{"wdMonday", "wdTuesday",  "wdWednesday", "wdThursday",
                                          "wdFriday", "wdSaturday", "wdSunday"};
  return n;
}
const std::vector<std::string>& TaskResultNames() {
  static const std::vector<std::string> n{"trNone", "trSuccess", "trFailure", "trErrors", "trAbort"};
  return n;
}

TSchedulerTask::TSchedulerTask() {
  SetDefaults(Now());
}

void TSchedulerTask::SetDefaults(TDateTime now) {
  const double today = std::trunc(now);
  Name.clear();
  TaskType = TSchedulerTaskType::ttRecurring;
  StartDate = today;
  RepeatPeriod = TRun::rpDay;
  RepeatInterval = 1;
  ExecuteTime = now;
  FinishByDate = false;
  FinishDate = today + 30;
  Disabled = false;
  RunOnceDate = now;
  WeekDays = {TSchedulerTaskWeekDay::wdMonday};
  StartAtMinute = 0;
  StartAtSecond = 0;
  NextRunDate = 0;
  LastReportedRun = 0;
}

const TPropTable& TSchedulerTask::Props() {
  using T = TSchedulerTask;
  // Built once, on first use. NextRunDate and LastReportedRun are not in the table, so work done
  // through it does not carry them.
  static const TPropTable t(nullptr,
                            {
                                Prop::String<T>("Name", &T::Name),
                                Prop::Enum<T>("TaskType", TaskTypeNames(), &T::TaskType),
                                Prop::Float<T>("StartDate", &T::StartDate),
                                Prop::Enum<T>("RepeatPeriod", RepeatPeriodNames(), &T::RepeatPeriod),
                                Prop::Integer<T>("RepeatInterval", &T::RepeatInterval),
                                Prop::Float<T>("ExecuteTime", &T::ExecuteTime),
                                Prop::Boolean<T>("FinishByDate", &T::FinishByDate),
                                Prop::Float<T>("FinishDate", &T::FinishDate),
                                Prop::Boolean<T>("Disabled", &T::Disabled),
                                Prop::Float<T>("RunOnceDate", &T::RunOnceDate),
                                Prop::SetOf<T>(
                                    "WeekDays", WeekDayNames(), [](const T& o) { return o.WeekDays.Mask(); },
                                    [](T& o, uint32_t v) { o.WeekDays = TSchedulerTaskWeekDays::FromMask(v); }),
                                Prop::Integer<T>("StartAtMinute", &T::StartAtMinute),
                                Prop::Integer<T>("StartAtSecond", &T::StartAtSecond),
                            });
  return t;
}

const TPropTable* TSchedulerTask::Published() const {
  return &Props();
}

void TSchedulerTask::Assign(const TPersistent& source) {
  const auto* s = dynamic_cast<const TSchedulerTask*>(&source);
  if (!s) throw Exception("Cannot assign a " + source.ClassName() + " to a " + ClassName());
  if (s != this) *this = *s;
}

bool TSchedulerTask::TimetableUsable() const {
  // Must keep the same limits as Validate. Fields the period does not use count too: a daily
  // timetable with StartAtMinute 60 is unusable.
  return RepeatInterval >= 1 && StartAtMinute >= 0 && StartAtMinute <= 59 && StartAtSecond >= 0 &&
         StartAtSecond <= 59 && IsDate(StartDate) && IsDate(ExecuteTime) && IsDate(FinishDate) && IsDate(RunOnceDate);
}

void TSchedulerTask::Validate() const {
  // Comes first because the later messages quote the name. The first bad value ends the check.
  if (Name.empty()) throw ETaskError("The task has no name.");
  const std::string who = "Task '" + Name + "': ";
  if (RepeatInterval < 1)
    throw ETaskError(who + "the repeat interval must be 1 or more, not " + std::to_string(RepeatInterval) + ".");
  if (StartAtMinute < 0 || StartAtMinute > 59)
    throw ETaskError(who + "the minute of hourly runs must lie between 0 and 59, not " + std::to_string(StartAtMinute) +
                     ".");
  if (StartAtSecond < 0 || StartAtSecond > 59)
    throw ETaskError(who + "the second of per-minute runs must lie between 0 and 59, not " +
                     std::to_string(StartAtSecond) + ".");
  const struct {
    const char* label;
    TDateTime value;
  } dates[] = {{"start date", StartDate},
               {"execution time", ExecuteTime},
               {"finish date", FinishDate},
               {"run-once date", RunOnceDate}};
  for (const auto& d : dates)
    if (!IsDate(d.value)) throw ETaskError(who + "the " + d.label + " is not a date between the years 1 and 9999.");
}

void TSchedulerTask::CalculateNextRun(TDateTime from) {
  // Settled before the range check, so a run-once task ignores StartDate and the recurring fields.
  if (TaskType == TSchedulerTaskType::ttRunOnce) {
    NextRunDate = from <= RunOnceDate ? RunOnceDate : kNeverAgain;
    return;
  }
  if (!TimetableUsable() || !IsDate(from)) {
    NextRunDate = kNoNextRun;
    return;
  }
  const TDateTime b = StartDate > from ? StartDate : from;
  const TDayMs bp = Split(b);
  const int64_t hour = bp.Ms / kMsPerHour;
  const int64_t minute = (bp.Ms / kMsPerMinute) % 60;
  const int64_t interval = RepeatInterval;
  const int64_t executeMs = Split(ExecuteTime).Ms;
  switch (RepeatPeriod) {
    case TRun::rpMinute: {
      // The step is 1 to interval minutes, never 0: at 10:15 with interval 5 it is 5, and at 10:17
      // it is 5 - 2 = 3, both giving 10:20. At 10:58 with interval 7 it is 7 - 2 = 5, so 11:03.
      // TimetableUsable has already ruled out a division by 0.
      const int64_t step = interval - minute % interval;
      NextRunDate =
          JoinOrNever(bp.Day, (hour * 60 + minute) * kMsPerMinute + StartAtSecond * 1000LL + step * kMsPerMinute);
      return;
    }
    case TRun::rpHour: {
      // From 10:20 with interval 3 and minute 15 the step is 3 - 1 = 2, giving 12:15. From 22:40
      // with interval 5 and minute 30 the sum is 25:30, carried to 01:30 of the next day.
      const int64_t step = interval - hour % interval;
      NextRunDate = JoinOrNever(bp.Day, hour * kMsPerHour + StartAtMinute * kMsPerMinute + step * kMsPerHour);
      return;
    }
    case TRun::rpDay: {
      const TDateTime t = JoinOrNever(bp.Day, executeMs);
      // RepeatInterval plays no part in the first run; it takes effect in AdvanceNextRun.
      NextRunDate = t < b ? JoinOrNever(bp.Day + 1, executeMs) : t;
      return;
    }
    case TRun::rpWeek: {
      if (WeekDays.Empty()) {
        NextRunDate = kNoNextRun;
        return;
      }
      // Starting on Monday keeps k and the week-day index in step. One week is not enough: on
      // Sunday 2024-03-17 at 23:00, with Sunday 22:00 chosen, k = 6 is past and k = 13 gives
      // 2024-03-24.
      const int64_t monday = bp.Day - WeekDayIndex(bp.Day);
      // A chosen day not before b lies within the fortnight from that Monday.
      for (int k = 0, index = 0; k < 14; ++k, index = NextWeekDay(index)) {
        const auto t = Join(monday + k, executeMs);
        if (!t) break;
        if (*t >= b && WeekDays.Contains(index)) {
          NextRunDate = *t;
          return;
        }
      }
      NextRunDate = kNeverAgain;
      return;
    }
    case TRun::rpMonth: {
      const TDateParts p = DecodeDateTime(double(bp.Day));
      // Monthly runs begin on the 1st: from 2024-03-15 12:00 the run of March 1 is past, so April
      // 1 is taken, whatever the interval.
      const TDateTime t = JoinOrNever(DayNumber(p.Year, p.Month, 1), executeMs);
      if (t >= b) {
        NextRunDate = t;
        return;
      }
      const auto next = AddMonths(DayNumber(p.Year, p.Month, 1), 1);
      NextRunDate = next ? JoinOrNever(*next, executeMs) : kNeverAgain;
      return;
    }
  }
  NextRunDate = kNoNextRun;
}

// Counts from NextRunDate, not from the clock, so a late call does not shift the rhythm.
// CalculateNextRun must come first: the initial 0 is a valid date here, 1899-12-30.
void TSchedulerTask::AdvanceNextRun() {
  if (TaskType == TSchedulerTaskType::ttRunOnce) {
    NextRunDate = kNeverAgain;
    return;
  }
  if (!TimetableUsable()) {
    NextRunDate = kNoNextRun;
    return;
  }
  if (RepeatPeriod == TRun::rpWeek && WeekDays.Empty()) {
    NextRunDate = kNoNextRun;
    return;
  }
  // Both markers lie inside IsDate's range and need their own comparisons; without them kNoNextRun
  // would move on like a day in 1899.
  if (!IsDate(NextRunDate) || NextRunDate == kNoNextRun || NextRunDate >= kNeverAgain) return;
  const TDayMs np = Split(NextRunDate);
  const int64_t interval = RepeatInterval;
  switch (RepeatPeriod) {
    case TRun::rpMinute:
      // The step is not aligned to the hour again: 11:03 with interval 7 gives 11:10.
      NextRunDate = JoinOrNever(np.Day, np.Ms + interval * kMsPerMinute);
      return;
    case TRun::rpHour:
      NextRunDate = JoinOrNever(np.Day, np.Ms + interval * kMsPerHour);
      return;
    case TRun::rpDay:
      NextRunDate = JoinOrNever(np.Day + interval, np.Ms);
      return;
    case TRun::rpMonth: {
      // A day cut to a shorter month is not restored, since the next call starts from it:
      // 2024-01-31 leads to 2024-02-29, then to 2024-03-29.
      const auto day = AddMonths(np.Day, interval);
      NextRunDate = day ? JoinOrNever(*day, np.Ms) : kNeverAgain;
      return;
    }
    case TRun::rpWeek: {
      // Takes the first chosen day of the week that lies interval weeks ahead: from Wednesday
      // 2024-03-13 with Monday, Wednesday and Friday chosen and interval 1, target is March 20 and
      // the next run Monday the 18th. The time comes from ExecuteTime again, while the other
      // periods keep that of NextRunDate.
      const int64_t target = np.Day + 7 * interval;
      if (target > kLastDay) {
        NextRunDate = kNeverAgain;
        return;
      }
      const int64_t monday = target - WeekDayIndex(target);
      const int64_t executeMs = Split(ExecuteTime).Ms;
      for (int index = 0; index < 7; ++index)
        if (WeekDays.Contains(index)) {
          NextRunDate = JoinOrNever(monday + index, executeMs);
          return;
        }
      return;
    }
  }
  NextRunDate = kNoNextRun;
}

int NextWeekDay(int dayIndex) {
  return ((dayIndex % 7 + 7) % 7 + 1) % 7;
}

int RepeatPeriodToInt(TSchedulerTaskRepeatPeriod p) {
  return int(p) + 1;
}

TSchedulerTaskRepeatPeriod IntToRepeatPeriod(int value) {
  // Codes are the ordinals plus 1. Anything outside 1 to 5 reads as rpMinute.
  return value >= 2 && value <= 5 ? TSchedulerTaskRepeatPeriod(value - 1) : TRun::rpMinute;
}

int TaskTypeToInt(TSchedulerTaskType t) {
  return t == TSchedulerTaskType::ttRunOnce ? 1 : 0;
}

TSchedulerTaskType IntToTaskType(int value) {
  return value == 1 ? TSchedulerTaskType::ttRunOnce : TSchedulerTaskType::ttRecurring;
}

int WeekDaysToInt(TSchedulerTaskWeekDays days) {
  int code = 0;
  // Monday and Wednesday give 4^6 + 4^4 = 4096 + 256 = 4352.
  for (int d = 0; d < 7; ++d)
    if (days.Contains(d)) code += 1 << (2 * (6 - d));
  return code;
}

TSchedulerTaskWeekDays IntToWeekDays(int value) {
  uint32_t mask = 0;
  // Reads the lower bit of each pair, so the code 2 yields no day.
  for (int d = 0; d < 7; ++d)
    if ((uint32_t(value) >> (2 * (6 - d))) & 1u) mask |= 1u << d;
  return TSchedulerTaskWeekDays::FromMask(mask);
}

int TaskResultToInt(TTaskResult r) {
  return int(r);
}

TTaskResult IntToTaskResult(int value) {
  return value >= 1 && value <= 4 ? TTaskResult(value) : TTaskResult::trNone;
}
