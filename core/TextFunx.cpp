/*
 * Formats, trims, compares and scans text using only the arguments given. FormatText parses each
 * placeholder itself, checks the type of its argument and rebuilds a one-value spec for printf, so
 * a wrong argument raises an exception instead of being misread. DurationText and CopySummaryText
 * build their lines on it. The remaining routines are independent; their letter tests know ASCII
 * only, and ScanDollarQuote counts positions from 1 where the others count from 0.
 */
#include "TextFunx.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Exception.h"
#include "StringList.h"
#include "TextUtils.h"

namespace {

// Never returns, so callers may use a variable after the branch that would have left it unset.
[[noreturn]] void BadFormat(std::string_view fmt) {
  throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
}

// vsnprintf with one placeholder built here from a checked spec.
std::string PrintfOne(const char* spec, ...) {
  va_list ap;
  va_start(ap, spec);
  std::string s = FormatV(spec, ap);
  va_end(ap);
  return s;
}

// Groups the digits of the absolute value and adds the sign last, so the sign is not counted as a
// digit. With prec 2, 1234567.891 becomes "1234567.89" and then "1,234,567.89".
std::string WithThousands(double v, int prec) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", prec, std::fabs(v));
  std::string digits = buf;
  const size_t dot = digits.find('.');
  std::string intPart = digits.substr(0, dot);
  const std::string frac = dot == std::string::npos ? std::string() : digits.substr(dot);
  std::string grouped;
  for (size_t i = 0; i < intPart.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three: for 1234567 at i = 1
    // (6 left) and i = 4 (3 left). The test i > 0 keeps "123" from starting with one.
    if (i > 0 && (intPart.size() - i) % 3 == 0) grouped += ',';
    grouped += intPart[i];
  }
  return (std::signbit(v) && v != 0 ? "-" : "") + grouped + frac;
}

}  // namespace

std::string FormatText(std::string_view fmt, const std::vector<TFormatArg>& args) {
  std::string out;
  size_t next = 0;
  // Serves "*" and advances the same counter as the values, so arguments are used strictly from
  // left to right: "%*d" with 4 and 1 takes 4 as the width and prints "   1".
  auto takeInt = [&](int64_t& v) {
    if (next >= args.size()) BadFormat(fmt);
    const auto& a = args[next++].Value;
    if (auto p = std::get_if<int64_t>(&a))
      v = *p;
    else if (auto q = std::get_if<uint64_t>(&a))
      v = static_cast<int64_t>(*q);
    else
      BadFormat(fmt);
  };
  size_t i = 0;
  while (i < fmt.size()) {
    const char c = fmt[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    // Handled before any parsing, so "%%" uses up no argument.
    if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    ++i;
    // strchr also finds the terminating zero of its list, so the loops over letter sets test for
    // '\0' themselves; otherwise a zero byte in the format would pass as a flag or length letter.
    std::string flags, width, prec;
    while (i < fmt.size() && std::strchr("-+ 0#", fmt[i]) && fmt[i] != '\0') flags += fmt[i++];
    if (i < fmt.size() && fmt[i] == '*') {
      int64_t w = 0;
      takeInt(w);
      width = IntToStr(w);
      ++i;
    } else {
      while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') width += fmt[i++];
    }
    bool hasPrec = false;
    if (i < fmt.size() && fmt[i] == '.') {
      hasPrec = true;
      ++i;
      if (i < fmt.size() && fmt[i] == '*') {
        int64_t p = 0;
        takeInt(p);
        prec = IntToStr(p < 0 ? 0 : p);
        ++i;
      } else {
        while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') prec += fmt[i++];
        // A dot without digits means precision 0, as in printf.
        if (prec.empty()) prec = "0";
      }
    }
    while (i < fmt.size() && std::strchr("hlLqjzt", fmt[i]) && fmt[i] != '\0') ++i;
    // The format ended inside a placeholder, as in "trailing %".
    if (i >= fmt.size()) BadFormat(fmt);
    const char type = fmt[i++];
    if (width.size() > 6 || prec.size() > 6) BadFormat(fmt);
    // The length letters are left out on purpose: the integer cases add "ll" themselves to match
    // the 64-bit value they pass. "%03d" gives the head "%03" and the final spec "%03lld".
    const std::string head = "%" + flags + width + (hasPrec ? "." + prec : std::string());
    if (next >= args.size()) BadFormat(fmt);
    const auto& a = args[next++].Value;
    switch (type) {
      case 'd':
      case 'i':
        if (auto p = std::get_if<int64_t>(&a))
          out += PrintfOne((head + "lld").c_str(), static_cast<long long>(*p));
        else if (auto q = std::get_if<uint64_t>(&a))
          out += PrintfOne((head + "llu").c_str(), static_cast<unsigned long long>(*q));
        else
          BadFormat(fmt);
        break;
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        // A negative number is shown as its 64-bit pattern, so -1 with "%x" gives sixteen "f",
        // also when the caller passed a 32-bit int.
        unsigned long long u = 0;
        if (auto p = std::get_if<int64_t>(&a))
          u = static_cast<unsigned long long>(*p);
        else if (auto q = std::get_if<uint64_t>(&a))
          u = *q;
        else
          BadFormat(fmt);
        out += PrintfOne((head + "ll" + type).c_str(), u);
        break;
      }
      case 'c':
        if (auto p = std::get_if<int64_t>(&a))
          out += PrintfOne((head + "c").c_str(), static_cast<int>(*p));
        else
          BadFormat(fmt);
        break;
      case 's':
        // A plain "%s" appends the whole string, including zero bytes; with a width or precision
        // the text passes as a C string and ends at its first zero byte.
        if (auto p = std::get_if<std::string>(&a))
          out += head == "%" ? *p : PrintfOne((head + "s").c_str(), p->c_str());
        else
          BadFormat(fmt);
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'n': {
        // Integers are accepted too, so "%f" with 3 gives "3.000000".
        double d = 0;
        if (auto p = std::get_if<double>(&a))
          d = *p;
        else if (auto q = std::get_if<int64_t>(&a))
          d = static_cast<double>(*q);
        else if (auto r = std::get_if<uint64_t>(&a))
          d = static_cast<double>(*r);
        else
          BadFormat(fmt);
        // Must not reach printf, where %n stores a count through a pointer instead of printing a
        // number.
        if (type == 'n') {
          std::string s = WithThousands(d, hasPrec ? std::atoi(prec.c_str()) : 2);
          const size_t w = width.empty() ? 0 : static_cast<size_t>(std::atoi(width.c_str()));
          if (s.size() < w)
            s = flags.find('-') != std::string::npos ? s + std::string(w - s.size(), ' ')
                                                     : std::string(w - s.size(), ' ') + s;
          out += s;
        } else {
          out += PrintfOne((head + type).c_str(), d);
        }
        break;
      }
      default:
        BadFormat(fmt);
    }
  }
  // Arguments left over at the end are ignored.
  return out;
}

std::string NamedText(const std::string& /*key*/, const std::string& defaultText) {
  return defaultText;
}

std::string AppendWithSeparator(const std::string& s, const std::string& item, const std::string& separator) {
  return s.empty() ? item : s + separator + item;
}

std::string TrimTrailingBlanks(const std::string& s) {
  // The cast to unsigned matters where char is signed: the bytes of UTF-8 letters would be
  // negative there, count as blanks and be cut off.
  size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= 32) --n;
  return s.substr(0, n);
}

// Once a unit is written, the smaller ones down to seconds follow even when zero: 60500 gives m =
// 1 and s = 0, so "1m 0s ". Hours do not roll over into days. Milliseconds appear only below ten
// seconds: 9999 gives "9s 999msec", but 10000 gives "10s " with its trailing blank.
std::string DurationText(int64_t milliseconds) {
  const int64_t h = milliseconds / 3600000;
  const int64_t m = milliseconds / 60000 % 60;
  const int64_t s = milliseconds / 1000 % 60;
  std::string out;
  if (h > 0) out += FormatText("%dh ", {h});
  if (!out.empty() || m > 0) out += FormatText("%dm ", {m});
  if (!out.empty() || s > 0) out += FormatText("%ds ", {s});
  if (h == 0 && m == 0 && s < 10) out += FormatText("%dmsec", {milliseconds % 1000});
  return out;
}

// An interruption outranks the other headings. Success is measured against total, not processed:
// with 3 in total, 2 processed and 2 succeeded, the heading reports errors although no line about
// failed objects follows.
std::string CopySummaryText(int total, int processed, int succeeded, int64_t elapsedMs, bool interrupted) {
  std::string first;
  if (interrupted)
    first = NamedText("sInterrupted", "Interrupted by user!");
  else if (total == succeeded)
    first = NamedText("sCopyCompletedSuccessfully", "Data copying process is completed successfully!");
  else
    first = NamedText("sCopyCompletedWithErrors", "Data copying process is completed with error(s)!");
  std::string out =
      first + "\r\n" +
      NamedTextFmt("sTablesCopiedSuccessfully", "%d of %d object(s) has been copied successfully.", succeeded, total);
  if (processed != succeeded)
    out += "\r\n" + NamedTextFmt("sTablesCopiedFailed", "%d object(s) has been failed.", processed - succeeded);
  out += "\r\n" + NamedTextFmt("sCopyTime", "Total time: %s", DurationText(elapsedMs));
  return out;
}

bool StringsHasText(const TStringList& lines) {
  for (int i = 0; i < lines.Count(); ++i)
    for (unsigned char c : lines[i])
      if (c > 32) return true;
  return false;
}

// Stops at the first other character from the end, so inner spaces stay; a count of 0 changes
// nothing.
void TrimTrailingSpacesA(char* buffer, int count) {
  for (int i = count - 1; i >= 0 && buffer[i] == ' '; --i) buffer[i] = '\0';
}

void TrimTrailingSpacesW(char16_t* buffer, int count) {
  for (int i = count - 1; i >= 0 && buffer[i] == u' '; --i) buffer[i] = u'\0';
}

bool EndsWithText(std::string_view suffix, std::string_view text, bool ignoreCase) {
  // Guards the subtraction below, which would wrap around for a shorter text.
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  return ignoreCase ? LowerCase(tail) == LowerCase(suffix) : tail == suffix;
}

bool IsIdentStartChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool ScanDollarQuote(std::string_view text, int start, int stop, int& endPos) {
  // Reads by 1-based position and gives '\0' outside the text, so looking ahead needs no bounds
  // checks of its own.
  auto at = [&](int pos) -> char {
    return pos >= 1 && static_cast<size_t>(pos) <= text.size() ? text[static_cast<size_t>(pos) - 1] : '\0';
  };
  endPos = 0;
  if (at(start) != '$' || start >= stop) return false;
  // The tag is empty or starts with a letter or "_"; thus the parameter "$1" does not open a
  // string.
  if (!IsIdentStartChar(at(start + 1)) && at(start + 1) != '$') return false;
  int tagEnd = 0;
  for (int i = start + 1; i <= stop; ++i) {
    const char c = at(i);
    if (c == '$') {
      tagEnd = i + 1;
      break;
    }
    if (!IsIdentStartChar(c) && !(c >= '0' && c <= '9')) return false;
  }
  if (tagEnd == 0) return false;
  // As an index from 0, start is already the character after the first "$"; the 2 removes both
  // dollars. In "$a$ body $a$" start is 1 and tagEnd 4, so the tag is one character long.
  const std::string_view tag = text.substr(static_cast<size_t>(start), static_cast<size_t>(tagEnd - start - 2));
  const int len = static_cast<int>(tag.size());
  // i is the closing delimiter's first "$" and i + len + 1 its last, so the limit keeps the whole
  // delimiter within stop. In the example above i = 10 matches and endPos becomes 12.
  for (int i = tagEnd; i <= stop - len - 1; ++i) {
    if (at(i) != '$' || at(i + len + 1) != '$') continue;
    bool same = true;
    for (int k = 0; k < len && same; ++k) same = at(i + 1 + k) == tag[static_cast<size_t>(k)];
    if (same) {
      endPos = i + len + 1;
      return true;
    }
  }
  // An unclosed string still counts as opened and takes in everything up to stop.
  endPos = stop;
  return true;
}

// An empty suffix or text leaves nothing to compare and gives true; EndsWithText is the one that
// refuses a text shorter than the suffix.
bool EndsWithReverse(std::string_view suffix, std::string_view text) {
  size_t i = suffix.size(), j = text.size();
  while (i > 0 && j > 0)
    if (suffix[--i] != text[--j]) return false;
  return true;
}

bool NameRulesCaseSensitive(int kind) {
  return kind == 1;
}

bool IsValidNameChar(char c, int /*kind*/) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Stricter than IsIdentStartChar: "_" is refused here, though IsValidNameChar takes it in later
// places.
bool IsValidNameStartChar(char c, int /*kind*/) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Only kind 0 has the short limit; other kinds, unknown ones included, get 128.
int MaxTableNameLength(int kind) {
  return kind == 0 ? 18 : 128;
}

int MaxFieldNameLength(int kind) {
  return kind == 0 ? 18 : 128;
}
