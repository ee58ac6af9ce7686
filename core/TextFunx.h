#pragma once
// Small text routines many units share: the lookup of every user-visible text by key
// (NamedText, NamedTextFmt), a checked Format with the run-time library's placeholder rules,
// the end-of-copy summary and duration texts, trimming and joining, the character tests of
// the SQL script scanners and the naming-rule defaults of schema conversion. All routines
// work on their arguments only and may be called from any thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

class TStringList;

// One argument of FormatText: an integer, a float or a text.
struct TFormatArg {
  std::variant<int64_t, uint64_t, double, std::string> Value;
  template <class T>
  TFormatArg(const T& v) {  // NOLINT: implicit on purpose, built from the call's arguments
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, bool>)
      Value = int64_t(v ? 1 : 0);
    else if constexpr (std::is_integral_v<D> && std::is_unsigned_v<D> && sizeof(D) >= 8)
      Value = uint64_t(v);
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>)
      Value = int64_t(v);
    else if constexpr (std::is_floating_point_v<D>)
      Value = double(v);
    else if constexpr (std::is_array_v<T>)
      Value = std::string(v);
    else if constexpr (std::is_pointer_v<D>)
      Value = v ? std::string(v) : std::string();
    else
      Value = std::string(v);
  }
};

// Formats with printf-style placeholders "%[-+ 0#][width][.prec][length]type" (type one of
// d i u x X o c s f F e E g G n, "%%" for "%"; "*" takes width or precision from the
// arguments; length letters are accepted and ignored). An argument that does not fit its
// placeholder, or a missing one, raises EConvertError naming the format. %n is a number
// with thousands separators (2 decimals unless a precision is given).
std::string FormatText(std::string_view fmt, const std::vector<TFormatArg>& args);

// The display text of a text key: always the default text; the key travels with every call.
std::string NamedText(const std::string& key, const std::string& defaultText);
// NamedText, then FormatText with the arguments.
template <class... A>
std::string NamedTextFmt(const std::string& key, const std::string& defaultFormat, const A&... args) {
  return FormatText(NamedText(key, defaultFormat), std::vector<TFormatArg>{TFormatArg(args)...});
}

// item when s is empty, else s + separator + item.
std::string AppendWithSeparator(const std::string& s, const std::string& item, const std::string& separator);
// s without trailing characters whose codes are 32 or below.
std::string TrimTrailingBlanks(const std::string& s);
// "1h 2m 3s ", "5s 250msec", "0msec": see the unit's rules.
std::string DurationText(int64_t milliseconds);
// The end-of-copy summary, lines joined by CR LF.
std::string CopySummaryText(int total, int processed, int succeeded, int64_t elapsedMs, bool interrupted);
// True when some line holds a character with a code above 32.
bool StringsHasText(const TStringList& lines);
// Overwrites every trailing space (code 32) of the count characters with 0.
void TrimTrailingSpacesA(char* buffer, int count);
void TrimTrailingSpacesW(char16_t* buffer, int count);
// The last characters of text equal suffix; ignoreCase lowers ASCII letters. False when
// text is shorter than suffix.
bool EndsWithText(std::string_view suffix, std::string_view text, bool ignoreCase);

// ASCII letter or "_".
bool IsIdentStartChar(char c);
// A PostgreSQL dollar-quoted string at the 1-based position start; stop is the last
// position to look at. True when one opens there; endPos is then the position of the closing
// delimiter's last "$", or stop when it is not closed. endPos is 0 when false.
bool ScanDollarQuote(std::string_view text, int start, int stop, int& endPos);
// Compares from the ends while both have characters; true when all compared pairs match.
bool EndsWithReverse(std::string_view suffix, std::string_view text);

// Naming-rule defaults of the schema convertor; kind selects the rule set.
bool NameRulesCaseSensitive(int kind);
bool IsValidNameChar(char c, int kind);
bool IsValidNameStartChar(char c, int kind);
int MaxTableNameLength(int kind);
int MaxFieldNameLength(int kind);
