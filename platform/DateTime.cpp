/*
 * Converts between calendar parts, text and the day-number double. Encoding checks the parts,
 * counts the days and adds the time as a fraction of a day; decoding goes back to whole
 * milliseconds. Formatting starts from the decoder and parsing ends in the encoder, so both follow
 * the same sign rule for dates before day 0.
 */
#include "DateTime.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "Exception.h"

namespace {
// Days from 0001-01-01 to 1899-12-30 in the proleptic Gregorian calendar.
constexpr int64_t kDelta = 693594;

int64_t DaysFromCivil(int y, int m, int d) {
  // Howard Hinnant's algorithm; day 0 = 1970-01-01.
  y -= m <= 2;
  // Division truncates toward zero, so a negative year is shifted by 399 first to land in the era
  // below.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // The year is taken to start in March, which puts the leap day last. The term with 153 gives the
  // days before a month: March 0, April 31, May 61. For 30 December it is 275 + 29 = 304.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. The last term matters on the final day of an
  // era: 146096 - 100 + 4 - 1 = 145999 still gives year 399, while 146000 would give 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February were counted with the year before, so they get one back here; m must be
  // set by now.
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// 1899-12-30 as days since 1970-01-01.
const int64_t kEpoch = DaysFromCivil(1899, 12, 30);
}  // namespace

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// A month outside 1 to 12 gives 0, so no day number can pass a check against it.
int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

TDateTime EncodeDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    throw EConvertError("Invalid date: " + std::to_string(year) + "-" + std::to_string(month) + "-" +
                        std::to_string(day));
  return static_cast<double>(DaysFromCivil(year, month, day) - kEpoch);
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
    throw EConvertError("Invalid time: " + std::to_string(hour) + ":" + std::to_string(minute) + ":" +
                        std::to_string(second) + "." + std::to_string(msec));
  // The result is a share of the day: 18:00 is 64800000 of 86400000 ms, or 0.75.
  return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / 86400000.0;
}

TDateTime EncodeDateTime(const TDateParts& p) {
  const double d = EncodeDate(p.Year, p.Month, p.Day);
  const double t = EncodeTime(p.Hour, p.Minute, p.Second, p.MSec);
  // Before day 0 the time is subtracted, so that its size is the fraction: 1899-12-29 06:00 is -1
  // - 0.25 = -1.25, not -0.75.
  return d >= 0 ? d + t : d - t;
}

bool TryEncodeDateTime(const TDateParts& p, TDateTime& out) {
  try {
    // An invalid part throws before the assignment, so out keeps its old value when the result is
    // false.
    out = EncodeDateTime(p);
    return true;
  } catch (const EConvertError&) {
    // The parts name no date (a 30 February): the caller gets false instead of the error.
    return false;
  }
}

TDateParts DecodeDateTime(TDateTime dt) {
  TDateParts p;
  // Whole milliseconds, rounded, with the sign rule of the encoding: the time part is |frac|.
  double days = std::trunc(dt);
  // The absolute value undoes the subtraction in EncodeDateTime: -1.25 gives day -1 and 0.25,
  // which is 06:00. Rounding absorbs the small error of the binary fraction.
  int64_t ms = std::llround(std::fabs(dt - days) * 86400000.0);
  if (ms >= 86400000) {
    ms -= 86400000;
    days += dt >= 0 ? 1 : -1;
  }
  CivilFromDays(static_cast<int64_t>(days) + kEpoch, p.Year, p.Month, p.Day);
  p.MSec = static_cast<int>(ms % 1000);
  ms /= 1000;
  p.Second = static_cast<int>(ms % 60);
  ms /= 60;
  p.Minute = static_cast<int>(ms % 60);
  p.Hour = static_cast<int>(ms / 60);
  return p;
}

TDateTime Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  // tm counts years from 1900 and months from 0. The seconds are capped at 59 because a leap
  // second may be reported as 60, which EncodeTime refuses.
  TDateParts p{tm.tm_year + 1900,
               tm.tm_mon + 1,
               tm.tm_mday,
               tm.tm_hour,
               tm.tm_min,
               std::min(tm.tm_sec, 59),
               static_cast<int>(ts.tv_nsec / 1000000)};
  return EncodeDateTime(p);
}

static void Pad(std::string& out, int v, int width) {
  char buf[16];
  // The width is a minimum: 7 in width 3 becomes 007, and a longer number is written in full.
  std::snprintf(buf, sizeof buf, "%0*d", width, v);
  out += buf;
}

std::string FormatDateTime(const std::string& fmt, TDateTime dt) {
  const TDateParts p = DecodeDateTime(dt);
  std::string out;
  size_t i = 0;
  auto count = [&](char c) {
    size_t n = 0;
    while (i + n < fmt.size() && (fmt[i + n] | 0x20) == c) ++n;
    return n;
  };
  // Decides what a run of m means. In "yyyy-mm-dd hh:mm" the first is the month; the second
  // follows the hour across a colon and is the minute.
  bool lastWasHour = false;
  while (i < fmt.size()) {
    const char c = fmt[i];
    const char lc = static_cast<char>(c | 0x20);
    if (c == '"' || c == '\'') {
      size_t j = fmt.find(c, i + 1);
      // A quote that is not closed takes the rest of the format as literal text.
      if (j == std::string::npos) j = fmt.size();
      out.append(fmt, i + 1, j - i - 1);
      i = j + 1;
      continue;
    }
    // Counts the run of one letter in either case; zero for a non-letter leads to the default
    // branch.
    size_t n = (lc >= 'a' && lc <= 'z') ? count(lc) : 0;
    switch (n ? lc : 0) {
      case 'y':
        if (n >= 3)
          Pad(out, p.Year, 4);
        else
          Pad(out, p.Year % 100, 2);
        break;
      case 'm':
        if (lastWasHour) {
          if (n >= 2)
            Pad(out, p.Minute, 2);
          else
            out += std::to_string(p.Minute);
        } else if (n >= 2)
          Pad(out, p.Month, 2);
        else
          out += std::to_string(p.Month);
        break;
      case 'd':
        if (n >= 2)
          Pad(out, p.Day, 2);
        else
          out += std::to_string(p.Day);
        break;
      case 'h':
        if (n >= 2)
          Pad(out, p.Hour, 2);
        else
          out += std::to_string(p.Hour);
        break;
      case 'n':
        if (n >= 2)
          Pad(out, p.Minute, 2);
        else
          out += std::to_string(p.Minute);
        break;
      case 's':
        if (n >= 2)
          Pad(out, p.Second, 2);
        else
          out += std::to_string(p.Second);
        break;
      case 'z':
        if (n >= 3)
          Pad(out, p.MSec, 3);
        else
          out += std::to_string(p.MSec);
        break;
      default:
        out += c;
        // One character is consumed at a time here; with n left at zero for punctuation the loop
        // would not advance.
        n = 1;
        break;
    }
    if (lc == 'h')
      lastWasHour = true;
    else if (lc != ':' && lc != ' ')
      lastWasHour = false;
    i += n;
  }
  return out;
}

std::string DateTimeToISO(TDateTime dt, bool withMs) {
  const TDateParts p = DecodeDateTime(dt);
  // Uses nn for minutes, which does not depend on what comes before it.
  std::string s = FormatDateTime("yyyy-mm-dd hh:nn:ss", dt);
  if (withMs && p.MSec) s += FormatDateTime(".zzz", dt);
  return s;
}

bool TryISOToDateTime(const std::string& text, TDateTime& out) {
  TDateParts p;
  int y, mo, d, h = 0, mi = 0, s = 0, n = 0;
  char frac[16] = {0};
  const char* t = text.c_str();
  // Text such as "12:30" stops at the first dash with one number read, so p keeps its default
  // date, 1899-12-30, and the result is a bare time of day.
  if (std::sscanf(t, "%d-%d-%d%n", &y, &mo, &d, &n) == 3) {
    p.Year = y;
    p.Month = mo;
    p.Day = d;
    t += n;
    while (*t == ' ' || *t == 'T') ++t;
    if (!*t) return TryEncodeDateTime(p, out);
  }
  n = 0;
  int got = std::sscanf(t, "%d:%d%n", &h, &mi, &n);
  if (got != 2) return false;
  t += n;
  if (*t == ':') {
    if (std::sscanf(t + 1, "%d%n", &s, &n) != 1) return false;
    t += 1 + n;
    if (*t == '.') {
      // Reads at most 15 digits, which with the terminator fill frac; further digits remain and
      // are refused by the end check below.
      if (std::sscanf(t + 1, "%15[0-9]%n", frac, &n) != 1) return false;
      t += 1 + n;
    }
  }
  if (*t) return false;
  std::string f(frac);
  // Brings the fraction to exactly three digits: "5" becomes 500 ms, "123456" is cut to 123, and
  // no fraction gives 000.
  f.resize(3, '0');
  p.Hour = h;
  p.Minute = mi;
  p.Second = s;
  p.MSec = std::stoi(f);
  return TryEncodeDateTime(p, out);
}
