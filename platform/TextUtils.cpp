/*
 * Compares, trims, splits, searches, parses and formats text, and converts between UTF-8 and
 * UTF-16. SameText, CompareText, UpperCase and LowerCase work byte by byte through Up and Lo,
 * while Utf8Upper and Utf8Lower share FoldUtf8, which decodes with NextUtf8, maps with FoldCp and
 * writes back with AppendUtf8. NextUtf8 also drives IsValidUtf8 and Utf8ToUtf16, so a change to
 * how it treats malformed bytes reaches all of these. No state is kept between calls.
 */
#include "TextUtils.h"

#include <charconv>
#include <cstdio>

namespace {
inline char Up(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
}
inline char Lo(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}
}  // namespace

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Up(a[i]) != Up(b[i])) return false;
  return true;
}

// Compares the upper-case forms, which decides where the characters between 'Z' and 'a' sort: "a"
// comes before "_" because 'A' (0x41) is below 0x5F. When one text is a prefix of the other, the
// shorter comes first.
int CompareText(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Unsigned bytes make UTF-8 lead and continuation bytes sort after ASCII, whether or not char
    // is signed.
    const unsigned char x = static_cast<unsigned char>(Up(a[i])), y = static_cast<unsigned char>(Up(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = Up(c);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = Lo(c);
  return r;
}

// Maps one code point by range arithmetic and returns it unchanged when no range applies. Besides
// Latin it covers basic Greek and Cyrillic.
static char32_t FoldCp(char32_t c, bool upper) {
  if (c < 0x80) return upper ? char32_t(Up(char(c))) : char32_t(Lo(char(c)));
  if (upper) {
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    // The excluded code points do not follow the neighbour pairing; without the exclusion the
    // lower-case branch would turn 0x130 into 0x131.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
      // Upper and lower case alternate here. Normally the upper-case letter is even (0x100,
      // 0x101), but in these two stretches it is odd (0x139, 0x13A), so the parity test flips.
      const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
      if (oddPairs ? (c % 2 == 0) : (c % 2 == 1)) return c - 1;
    }
    // 0x3C2, the final sigma, has no capital at distance 0x20, so it stays as it is.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  } else {
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x178) {
      const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
      if (oddPairs ? (c % 2 == 1) : (c % 2 == 0)) return c + 1;
    }
    // The lower-case partner lies outside this block, so the pair rule cannot reach it.
    if (c == 0x178) return 0xFF;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  }
  return c;
}

static std::string FoldUtf8(std::string_view s, bool upper) {
  std::string out;
  // This is enough for the whole result: FoldCp maps two-byte code points to two-byte ones, and
  // the rest keep their length.
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += upper ? Up(char(b)) : Lo(char(b));
      ++i;
      continue;
    }
    const size_t start = i;
    const char32_t cp = NextUtf8(s, i);
    // This value means either a malformed byte or a genuine U+FFFD. Copying the source bytes is
    // right for both, so malformed input passes through the fold unaltered.
    if (cp == 0xFFFD)
      out.append(s.substr(start, i - start));
    else
      AppendUtf8(out, FoldCp(cp, upper));
  }
  return out;
}

std::string Utf8Upper(std::string_view s) {
  return FoldUtf8(s, true);
}
std::string Utf8Lower(std::string_view s) {
  return FoldUtf8(s, false);
}

std::string TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
  return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) {
  // The temporary from TrimRight lives until the full expression ends, and TrimLeft returns a
  // string of its own, so no view dangles.
  return TrimLeft(TrimRight(s));
}

bool StartsText(std::string_view prefix, std::string_view s) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}
bool EndsText(std::string_view suffix, std::string_view s) {
  return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}
bool StartsStr(std::string_view prefix, std::string_view s) {
  // substr clamps the count, so a text shorter than the prefix simply compares unequal.
  return s.substr(0, prefix.size()) == prefix;
}

// Scans left to right and resumes after each match, so inserted text is never searched again:
// "aaa" with "aa" replaced by "b" gives "ba". An empty search text returns s unchanged, as it
// would match without advancing.
std::string StringReplace(std::string_view s, std::string_view from, std::string_view to, bool all, bool ignoreCase) {
  if (from.empty()) return std::string(s);
  std::string out;
  size_t i = 0;
  bool done = false;
  while (i < s.size()) {
    if (!done && i + from.size() <= s.size() &&
        (ignoreCase ? SameText(s.substr(i, from.size()), from) : s.substr(i, from.size()) == from)) {
      out += to;
      i += from.size();
      if (!all) done = true;
    } else {
      out += s[i++];
    }
  }
  return out;
}

std::vector<std::string> SplitString(std::string_view s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  // Runs one step past the end to emit the last piece; the size test comes first so that s[i] is
  // not read there. Empty pieces are kept: "a,,b" gives three, "a," two, and an empty text one.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      out.emplace_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

std::string JoinStrings(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

size_t Pos(std::string_view sub, std::string_view s, size_t offset) {
  if (offset < 1 || sub.empty() || offset > s.size()) return 0;
  const size_t p = s.find(sub, offset - 1);
  return p == std::string_view::npos ? 0 : p + 1;
}

// Accepts the text only when digits fill it after trimming. Use out only on true: "12x" returns
// false yet leaves 12 in it.
bool TryStrToInt64(std::string_view s, int64_t& out) {
  std::string t = Trim(s);
  if (t.empty()) return false;
  const char* b = t.data();
  // std::from_chars takes a minus sign but no plus sign.
  if (*b == '+') ++b;
  auto r = std::from_chars(b, t.data() + t.size(), out);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

int64_t StrToInt64Def(std::string_view s, int64_t def) {
  int64_t v;
  return TryStrToInt64(s, v) ? v : def;
}

int StrToIntDef(std::string_view s, int def) {
  int64_t v;
  // The range test precedes the narrowing, so a value too large for int gives def instead of a
  // wrapped number.
  if (!TryStrToInt64(s, v) || v < INT32_MIN || v > INT32_MAX) return def;
  return static_cast<int>(v);
}

std::string IntToStr(int64_t v) {
  return std::to_string(v);
}

// The lead byte carries the top bits and each continuation byte six more: 0xE4 becomes C3 (0xC0 |
// 3) and A4 (0x80 | 0x24).
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Requires i < s.size(). Every path advances i by at least one, which is what ends the callers'
// loops.
char32_t NextUtf8(std::string_view s, size_t& i) {
  const unsigned char b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    ++i;
    return b;
  }
  int n;
  char32_t cp;
  if ((b & 0xE0) == 0xC0) {
    n = 1;
    cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    n = 2;
    cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    n = 3;
    cp = b & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  // The last continuation byte would sit at i + n, so that index must exist.
  if (i + n >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= n; ++k) {
    const unsigned char c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  // Smallest value that needs n continuation bytes. Anything lower is an overlong form, such as C0
  // 80 for 0, and is refused along with surrogates and values above 0x10FFFF.
  static const char32_t minFor[] = {0, 0x80, 0x800, 0x10000};
  if (cp < minFor[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += n + 1;
  return cp;
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const size_t start = i;
    if (NextUtf8(s, i) == 0xFFFD) {
      // A literal U+FFFD (EF BF BD) is valid.
      if (!(i - start == 3 && s.substr(start, 3) == "\xEF\xBF\xBD")) return false;
    }
  }
  return true;
}

size_t Utf8Length(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const char32_t cp = NextUtf8(s, i);
    if (cp >= 0x10000) {
      // 0x1F600 leaves 0xF600 here, giving the pair D83D DE00.
      const char32_t v = cp - 0x10000;
      out += char16_t(0xD800 | (v >> 10));
      out += char16_t(0xDC00 | (v & 0x3FF));
    } else {
      out += char16_t(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
        ++i;
      } else {
        c = 0xFFFD;
      }
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::string FormatV(const char* fmt, va_list ap) {
  va_list ap2;
  // The first vsnprintf uses up ap, so the second pass for long results needs its own copy.
  va_copy(ap2, ap);
  char buf[512];
  const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  if (n < 0) {
    va_end(ap2);
    return std::string();
  }
  // n leaves out the terminator, so a result of exactly 512 characters does not fit the buffer and
  // takes the second pass.
  if (static_cast<size_t>(n) < sizeof buf) {
    va_end(ap2);
    return std::string(buf, n);
  }
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), fmt, ap2);
  va_end(ap2);
  out.resize(n);
  return out;
}

std::string FormatC(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = FormatV(fmt, ap);
  va_end(ap);
  return s;
}

// Both digit cases are accepted, and "4a" gives 4 * 16 + 10 = 74. An empty text yields an empty
// string, not nullopt.
std::optional<std::string> HexToBytes(std::string_view hex) {
  auto digit = [](char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
  };
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += char(high * 16 + low);
  }
  return bytes;
}
