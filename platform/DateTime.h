#pragma once
// TDateTime: days since 1899-12-30 as a double, the fraction the time of day.
// Conversions keep milliseconds; dates before 1899-12-30 are negative with the
// time part counted forward from midnight (as the Delphi encoding does).
#include <cstdint>
#include <string>

using TDateTime = double;

struct TDateParts {
  int Year = 1899, Month = 12, Day = 30;
  int Hour = 0, Minute = 0, Second = 0, MSec = 0;
};

// Throws EConvertError for an impossible date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDateTime(const TDateParts& p);
bool TryEncodeDateTime(const TDateParts& p, TDateTime& out);
TDateParts DecodeDateTime(TDateTime dt);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// Current local time.
TDateTime Now();

// Delphi-style format: yyyy yy mm m dd d hh h nn n ss s zzz, "text" and 'text' literal, other characters copied.
std::string FormatDateTime(const std::string& fmt, TDateTime dt);
// "yyyy-mm-dd hh:nn:ss" and its date- or time-only parts; fraction ".zzz" when non-zero and withMs.
std::string DateTimeToISO(TDateTime dt, bool withMs = true);
// Parses "yyyy-mm-dd[ hh:nn[:ss[.fff]]]" or "hh:nn[:ss[.fff]]"; false when malformed.
bool TryISOToDateTime(const std::string& text, TDateTime& out);
