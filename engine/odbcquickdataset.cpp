#include "odbcquickdataset.h"

#include <iconv.h>
#include <sqlext.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "BaseInsertFormatter.h"
#include "DateTime.h"
#include "TextUtils.h"

namespace {

constexpr SQLLEN kNotFetched = -1001;
constexpr SQLLEN kPiece = 65536;  // bytes asked for per long-value piece
constexpr SQLULEN kLongLimit = 65535;
// Bound buffer of a SQLite column: most values fit; a longer one is read again whole. The
// driver fills the whole buffer for every value, so a column read as a number, date, time or
// bit has a short one: such a value fits, text stored in such a column may not.
constexpr SQLLEN kSqliteBound = 256;
constexpr SQLLEN kSqliteShortBound = 32;
// Bound buffer of a packed row (PackedColumns).
constexpr SQLLEN kPackedBound = 2048;
// The same when the rows are handed on past the driver (odbc::HandPackedRows).
constexpr SQLLEN kHandedBound = 16;
// Rows fetched at once when they are handed on.
constexpr SQLULEN kHandedRows = 64;
// Rows fetched at once: as many as fit in this many bytes of buffers, at most kMaxArray.
constexpr size_t kArrayBytes = 512 * 1024;
constexpr SQLULEN kMaxArray = 128;
// Rows of the first page of a paged result, before the rows tell how large they are; a page
// grows at most this many times over the page before.
constexpr int64_t kFirstPageRows = 64;
constexpr int64_t kPageGrowth = 8;

bool ShortText(TValueRead read) {
  switch (read) {
    case TValueRead::IntegerText:
    case TValueRead::DecimalText:
    case TValueRead::FloatText:
    case TValueRead::DateText:
    case TValueRead::TimeText:
    case TValueRead::TimestampText:
    case TValueRead::BitText:
      return true;
    default:
      return false;
  }
}
// Room for the text of a date, time or date-time of PostgreSQL or MySQL (a longer one, such
// as a year past 9999, is read again whole and refused).
constexpr SQLLEN kDateTextSize = 48;

// The dataset's server kinds whose dates and times are read as their text.
bool TextDates(int serverKind) {
  return serverKind == 1 || serverKind == 6;
}

// Text columns are always read as SQLWCHAR so that no character passes an 8-bit code page;
// 4 bytes per character leave room for surrogate pairs.
void TextColumn(TFieldRec& r, TFieldType shortType, TFieldType longType) {
  if (r.ColumnSize == 0 || r.ColumnSize > kLongLimit) {
    r.FieldType = longType;
    r.IsLong = true;
    r.BufferSize = 0;
  } else {
    r.FieldType = shortType;
    r.BufferSize = SQLLEN(r.ColumnSize) * 4;
  }
  r.CType = SQL_C_WCHAR;
  r.Read = TValueRead::WideText;
  r.TrimBlanks = true;
}

void LongColumn(TFieldRec& r, TFieldType type) {
  r.FieldType = type;
  r.IsLong = true;
  r.BufferSize = 0;
  const bool text = type == TFieldType::ftMemo || type == TFieldType::ftWideMemo;
  r.CType = text ? SQL_C_WCHAR : SQL_C_BINARY;
  r.Read = text ? TValueRead::WideText : TValueRead::Bytes;
}

void Fixed(TFieldRec& r, TFieldType type, SQLSMALLINT ctype, SQLLEN size, TValueRead read) {
  r.FieldType = type;
  r.CType = ctype;
  r.BufferSize = size;
  r.Read = read;
}

bool ServerSpecific(int kind, TFieldRec& r) {
  const SQLSMALLINT t = r.SQLType;
  switch (kind) {
    case 5:
      if (t == -155 || t == -154) {
        Fixed(r, TFieldType::ftBytes, SQL_C_BINARY, SQLLEN(r.ColumnSize), TValueRead::Bytes);
        return true;
      }
      if (t == -152) {
        LongColumn(r, TFieldType::ftBlob);
        return true;
      }
      break;
    case 1:
      // bytea stays binary: reading it as text would hand out its escaped form.
      if (t == SQL_VARBINARY || t == SQL_BINARY) {
        LongColumn(r, TFieldType::ftBlob);
        return true;
      }
      break;
    case 2:
      if (t == -370 || t == -350 || t == -98) {
        LongColumn(r, TFieldType::ftBlob);
        return true;
      }
      if (t == -99 || t == -97) {
        LongColumn(r, TFieldType::ftMemo);
        return true;
      }
      if (t == -96) {
        TextColumn(r, TFieldType::ftString, TFieldType::ftMemo);
        return true;
      }
      if (t == -95) {
        TextColumn(r, TFieldType::ftFixedChar, TFieldType::ftMemo);
        return true;
      }
      break;
    case 3:
      if (t == 802) {
        LongColumn(r, TFieldType::ftBlob);
        return true;
      }
      break;
    case 4:
      if (t == -114) {
        Fixed(r, TFieldType::ftLargeint, SQL_C_SBIGINT, 8, TValueRead::Int64);
        return true;
      }
      break;
    default:
      break;
  }
  return false;
}

std::string NormalizeDecimal(std::string s) {
  s = Trim(s);
  if (s.find_first_of("eE") != std::string::npos) {
    // A driver that keeps the value as a double (SQLite) may answer in exponent form.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Lg", std::strtold(s.c_str(), nullptr));
    s = buf;
    if (s.find_first_of("eE") != std::string::npos) {
      std::snprintf(buf, sizeof buf, "%.0Lf", std::strtold(s.c_str(), nullptr));
      s = buf;
    }
  }
  if (!s.empty() && s[0] == '.') s.insert(0, "0");
  if (s.size() > 1 && (s[0] == '-' || s[0] == '+') && s[1] == '.') s.insert(1, "0");
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  return s;
}

// "-12", "3.50", "0.5": a plain decimal number.
bool IsDecimalText(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  bool digits = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, digits = true;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, digits = true;
  }
  return digits && i == s.size();
}

// The value of each upper-case hexadecimal digit; 0x80 for any other byte.
struct THexDigits {
  uint8_t Value[256];
  constexpr THexDigits() : Value{} {
    for (int c = 0; c < 256; ++c)
      Value[c] = c >= '0' && c <= '9' ? uint8_t(c - '0') : c >= 'A' && c <= 'F' ? uint8_t(c - 'A' + 10) : 0x80;
  }
};
constexpr THexDigits kHexDigit;

// The 64 bits of 16 hexadecimal digits, the first the highest; a digit that is none sets the
// high bit of bad. Written out digit by digit, with no loop to run.
template <size_t... I>
uint64_t HexBits(const char* text, uint8_t& bad, std::index_sequence<I...>) {
  uint64_t bits = 0;
  ((bits = bits << 4 | (kHexDigit.Value[static_cast<unsigned char>(text[I])] & 15),
    bad |= kHexDigit.Value[static_cast<unsigned char>(text[I])]),
   ...);
  return bits;
}

size_t TrimmedLength(const char* p, size_t n) {
  while (n > 0 && p[n - 1] == ' ') --n;
  return n;
}

// A value as it may appear in a message: at most 60 bytes.
std::string Shown(std::string_view s) {
  if (s.size() <= 60) return "'" + std::string(s) + "'";
  size_t n = 57;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return "'" + std::string(s.substr(0, n)) + "...'";
}

// Digits of a fixed width at p; false when one is not a digit.
bool Digits(std::string_view s, size_t p, size_t width, int& out) {
  if (p + width > s.size()) return false;
  out = 0;
  for (size_t i = p; i < p + width; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

// The parts of a date, time or date-time value, the fraction of a second as its digits.
struct TClock {
  bool HasDate = false, HasTime = false, Negative = false;
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
  std::string_view Fraction;  // digits after the point, as many as the source gave
};

void Append2(std::string& out, int v) {
  out += char('0' + v / 10 % 10);
  out += char('0' + v % 10);
}

// The text MySQL reads the value from: "yyyy-mm-dd", "[-]hh:mm:ss" (hours may pass 24, as
// a MySQL TIME's do) or "yyyy-mm-dd hh:mm:ss", with ".fraction" when the source has one;
// so that a fraction of a second reaches the target with every digit it had.
void ClockText(const TClock& c, std::string& out) {
  out.clear();
  if (c.HasDate) {
    Append2(out, c.Year / 100);
    Append2(out, c.Year % 100);
    out += '-';
    Append2(out, c.Month);
    out += '-';
    Append2(out, c.Day);
  }
  if (!c.HasTime) return;
  if (c.HasDate) out += ' ';
  if (c.Negative) out += '-';
  if (c.Hour >= 100) out += char('0' + c.Hour / 100);
  Append2(out, c.Hour);
  out += ':';
  Append2(out, c.Minute);
  out += ':';
  Append2(out, c.Second);
  std::string_view f = c.Fraction;
  while (!f.empty() && f.back() == '0') f.remove_suffix(1);
  if (!f.empty()) {
    out += '.';
    out.append(f);
  }
}

// The fraction digits of SQL_TIMESTAMP_STRUCT's nanoseconds, into buf (9 digits).
std::string_view NanoDigits(SQLUINTEGER fraction, char (&buf)[9]) {
  for (int i = 8; i >= 0; --i, fraction /= 10) buf[i] = char('0' + fraction % 10);
  return std::string_view(buf, 9);
}

// Whether the parts name a real date and time of day (the fraction not counted).
// The rules of EncodeDate and EncodeTime, without building the value (or an exception for
// a value that is not one).
bool ValidClock(const TClock& c) {
  if (c.HasDate &&
      (c.Year < 1 || c.Year > 9999 || c.Month < 1 || c.Month > 12 || c.Day < 1 || c.Day > DaysInMonth(c.Year, c.Month)))
    return false;
  return c.Hour >= 0 && c.Hour <= 23 && c.Minute >= 0 && c.Minute <= 59 && c.Second >= 0 && c.Second <= 59;
}

// "yyyy-mm-dd" at p; the position after it.
bool ParseDatePart(std::string_view s, size_t& p, TClock& c) {
  if (!Digits(s, p, 4, c.Year) || p + 4 >= s.size() || s[p + 4] != '-') return false;
  p += 5;
  if (!Digits(s, p, 2, c.Month) || p + 2 >= s.size() || s[p + 2] != '-') return false;
  p += 3;
  if (!Digits(s, p, 2, c.Day)) return false;
  p += 2;
  c.HasDate = true;
  return true;
}

// "hh:mm[:ss[.fff...]]" at p (seconds optional when lenient, else required).
bool ParseTimePart(std::string_view s, size_t& p, TClock& c, bool lenient, size_t maxHourDigits) {
  size_t hourDigits = 0;
  c.Hour = 0;
  while (p + hourDigits < s.size() && hourDigits < maxHourDigits && s[p + hourDigits] >= '0' &&
         s[p + hourDigits] <= '9')
    c.Hour = c.Hour * 10 + (s[p + hourDigits++] - '0');
  if (hourDigits < 2 || p + hourDigits >= s.size() || s[p + hourDigits] != ':') return false;
  p += hourDigits + 1;
  if (!Digits(s, p, 2, c.Minute) || c.Minute > 59) return false;
  p += 2;
  c.Second = 0;
  c.Fraction = {};
  c.HasTime = true;
  if (p >= s.size() || s[p] != ':') return lenient;
  if (!Digits(s, p + 1, 2, c.Second) || c.Second > 59) return false;
  p += 3;
  if (p < s.size() && s[p] == '.') {
    const size_t from = ++p;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p;
    if (p == from) return false;
    c.Fraction = s.substr(from, p - from);
  }
  return true;
}

enum class TDateTextKind { Date, Time, Timestamp };

// The stored text of a SQLite date, time or timestamp column: ISO dates, "T" or a blank
// before the time, a trailing "Z", seconds optional; it must name a real date and time of
// day. A date column may hold a time of day too, a timestamp column a date alone.
bool ParseSqliteDateText(std::string_view s, TDateTextKind kind, TClock& c) {
  if (!s.empty() && (s.back() == 'Z' || s.back() == 'z')) s.remove_suffix(1);
  size_t p = 0;
  if (kind == TDateTextKind::Time) {
    if (!ParseTimePart(s, p, c, true, 2)) return false;
  } else {
    if (!ParseDatePart(s, p, c)) return false;
    if (p < s.size()) {
      if (s[p] != ' ' && s[p] != 'T') return false;
      ++p;
      if (!ParseTimePart(s, p, c, true, 2)) return false;
    }
  }
  return p == s.size() && ValidClock(c);
}

// The text a server gives for its own date, time or date-time value (PostgreSQL, MySQL):
// "yyyy-mm-dd", "[-]h:mm:ss[.f]" (MySQL's TIME runs from -838 to 838 hours, PostgreSQL's
// to 24:00:00), "yyyy-mm-dd hh:mm:ss[.f]". It is what the server holds, so only its form is
// checked (MySQL may hold zero dates, which MySQL takes back); what MySQL cannot hold (a
// year before 1 or after 9999, PostgreSQL's "infinity", a date "BC") does not read.
// A time zone offset at the end ("+00", "-05:30", "+05:30:15", PostgreSQL's timestamp with
// time zone) is dropped: the value is the server's local time, as its driver gives it.
bool ParseServerDateText(std::string_view s, TDateTextKind kind, TClock& c, bool withOffset) {
  if (withOffset && kind == TDateTextKind::Timestamp) {
    size_t end = s.size();
    for (int part = 0; part < 3 && end >= 3; ++part) {
      const std::string_view tail = s.substr(end - 3, 3);
      const bool digits = tail[1] >= '0' && tail[1] <= '9' && tail[2] >= '0' && tail[2] <= '9';
      if (!digits) break;
      if (tail[0] == '+' || tail[0] == '-') {
        s = s.substr(0, end - 3);
        break;
      }
      if (tail[0] != ':') break;
      end -= 3;
    }
  }
  size_t p = 0;
  if (kind == TDateTextKind::Time) {
    if (!s.empty() && s[0] == '-') c.Negative = true, ++p;
    if (!ParseTimePart(s, p, c, false, 3) || c.Hour > 838) return false;
  } else {
    if (!ParseDatePart(s, p, c) || c.Month > 12 || c.Day > 31) return false;
    if (kind == TDateTextKind::Timestamp) {
      if (p >= s.size() || s[p] != ' ') return false;
      ++p;
      if (!ParseTimePart(s, p, c, false, 2) || c.Hour > 23) return false;
    }
  }
  return p == s.size();
}

bool IsTextSqlType(SQLSMALLINT t) {
  switch (t) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
      return true;
    default:
      return false;
  }
}

// The first row of a statement's result, each value as its 8-bit text (nullopt for NULL);
// nullopt when the statement fails or gives no row.
std::optional<std::vector<std::optional<std::string>>> FirstRow(SQLHDBC dbc, const std::string& text, int columns) {
  SQLHSTMT st = SQL_NULL_HSTMT;
  if (!odbc::Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st))) return std::nullopt;
  std::optional<std::vector<std::optional<std::string>>> row;
  std::basic_string<SQLWCHAR> sql = odbc::ToW(text);
  if (odbc::Succeeded(SQLExecDirectW(st, sql.data(), SQL_NTS)) && odbc::Succeeded(SQLFetch(st))) {
    row.emplace();
    for (int c = 1; c <= columns && row; ++c) {
      std::optional<std::string> value = std::string();
      for (;;) {
        char buf[4096];
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(st, SQLUSMALLINT(c), SQL_C_CHAR, buf, sizeof buf, &ind);
        if (rc == SQL_NO_DATA) break;
        if (!odbc::Succeeded(rc)) {
          row.reset();
          break;
        }
        if (ind == SQL_NULL_DATA) {
          value.reset();
          break;
        }
        // A piece that fills the buffer ends in a terminator that is not data.
        const bool more = rc == SQL_SUCCESS_WITH_INFO && (ind == SQL_NO_TOTAL || ind >= SQLLEN(sizeof buf));
        value->append(buf, more ? sizeof buf - 1 : size_t(std::max<SQLLEN>(ind, 0)));
        if (!more) break;
      }
      if (row) row->push_back(std::move(value));
    }
  }
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return row;
}

// The multi-byte character sets of MySQL and MariaDB under iconv's names, with the characters
// where the server reads a code otherwise than iconv does (Shift JIS's 0x5C and 0x7E are the
// ASCII backslash and tilde to the server, its full-width backslash the ASCII one).
struct TIconvCharset {
  const char* MySqlName;
  const char* IconvName;
  bool AsciiBackslash;      // U+00A5 and U+203E are 0x5C and 0x7E, U+FF3C is a backslash
  bool FullWidthBackslash;  // U+FF3C is a backslash
};
constexpr TIconvCharset kIconvCharsets[] = {
    {"big5", "BIG5", false, false},       {"cp932", "CP932", false, false},    {"eucjpms", "EUC-JP-MS", false, false},
    {"euckr", "CP949", false, false},     {"gb2312", "GB2312", false, false},  {"gbk", "GBK", false, false},
    {"gb18030", "GB18030", false, false}, {"sjis", "SJIS", true, true},        {"ujis", "EUC-JP", false, true},
    {"ucs2", "UCS-2BE", false, false},    {"utf16", "UTF-16BE", false, false}, {"utf16le", "UTF-16LE", false, false},
    {"utf32", "UTF-32BE", false, false},
};

// Replaces every `from` in s by `to` (to no longer than from).
void ReplaceAll(std::string& s, std::string_view from, char to) {
  size_t w = 0;
  for (size_t r = 0; r < s.size();) {
    if (s.compare(r, from.size(), from) == 0) {
      s[w++] = to;
      r += from.size();
    } else {
      s[w++] = s[r++];
    }
  }
  s.resize(w);
}

// "4142" -> "AB"; nullopt for text that is not hexadecimal digits in pairs.
std::optional<std::string> Unhex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const uint8_t hi = kHexDigit.Value[static_cast<unsigned char>(hex[i])];
    const uint8_t lo = kHexDigit.Value[static_cast<unsigned char>(hex[i + 1])];
    if ((hi | lo) & 0x80) return std::nullopt;
    out += char(hi << 4 | lo);
  }
  return out;
}

// The UTF-8 text of each code of a character set as the server reads it: every byte alone and,
// for a set of two-byte codes, every first byte from 0x80 with every second byte from 0x40.
// Read only once built; shared by the datasets of every connection to servers of one version.
struct TCodeTable {
  std::array<std::array<char, 4>, 256> Single{};
  std::array<uint8_t, 256> SingleLen{};   // bytes of its UTF-8 text; 0 for a byte that is no character alone
  std::vector<std::array<char, 4>> Pair;  // by first byte * 256 + second, for a set of two-byte codes
  std::vector<uint8_t> PairLen;
};

// The two-byte sets whose codes the server reads for the table (ASCII bytes stand for
// themselves, a second byte is never below 0x40).
bool HasPairTable(const std::string& name) {
  for (const char* n : {"big5", "cp932", "euckr", "gb2312", "gbk", "sjis"})
    if (name == n) return true;
  return false;
}

// The length of the one UTF-8 character that `text` is; 0 when it is none or several.
size_t OneCharacter(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  const size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  return n == text.size() ? n : 0;
}

// The server's table of the set `name` (MySQL's name, checked to be a plain word); null when
// the server cannot give one (a set of codes longer than two bytes, say). Asked once per server
// version and set.
std::shared_ptr<const TCodeTable> ServerCodeTable(SQLHDBC dbc, const std::string& name) {
  static std::mutex lock;
  static std::map<std::string, std::shared_ptr<const TCodeTable>> known;
  const std::string key =
      odbc::GetInfoText(dbc, SQL_DBMS_NAME) + " " + odbc::GetInfoText(dbc, SQL_DBMS_VER) + " " + name;
  {
    std::lock_guard<std::mutex> hold(lock);
    if (auto it = known.find(key); it != known.end()) return it->second;
  }
  const auto maxLen = FirstRow(
      dbc, "SELECT MAXLEN FROM information_schema.CHARACTER_SETS WHERE CHARACTER_SET_NAME = '" + name + "'", 1);
  if (!maxLen || !maxLen->front()) return nullptr;
  const bool pairs = *maxLen->front() == "2" && HasPairTable(name);
  if (*maxLen->front() != "1" && !pairs) return nullptr;
  // Each code followed by a line feed (never part of a code), so that the server's reading of
  // a code that is none ("?" and its second byte) does not shift the codes after it.
  std::string codes = "0x";
  codes.reserve(2 + 256 * 4 + (pairs ? 128 * 192 * 6 : 0));
  for (int b = 0; b < 256; ++b)
    if (b != '\n') codes += Format("%02X0A", b);
  if (pairs)
    for (int first = 0x80; first < 0x100; ++first)
      for (int second = 0x40; second < 0x100; ++second) codes += Format("%02X%02X0A", first, second);
  const auto read = FirstRow(dbc, "SELECT HEX(CONVERT(CONVERT(" + codes + " USING " + name + ") USING utf8mb4))", 1);
  if (!read || !read->front()) return nullptr;
  const auto utf8 = Unhex(*read->front());
  if (!utf8) return nullptr;
  auto table = std::make_shared<TCodeTable>();
  if (pairs) {
    table->Pair.resize(65536);
    table->PairLen.assign(65536, 0);
  }
  std::string_view rest = *utf8;
  auto next = [&rest](std::string_view& code) {
    const size_t end = rest.find('\n');
    if (end == std::string_view::npos) return false;
    code = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return true;
  };
  std::string_view code;
  for (int b = 0; b < 256; ++b) {
    if (b == '\n') {
      table->Single[size_t(b)][0] = '\n';
      table->SingleLen[size_t(b)] = 1;
      continue;
    }
    if (!next(code)) return nullptr;
    const size_t n = OneCharacter(code);
    // A byte that the server reads as "?" is no character of the set.
    if (n == 0 || (code == "?" && b != '?')) continue;
    std::memcpy(table->Single[size_t(b)].data(), code.data(), n);
    table->SingleLen[size_t(b)] = uint8_t(n);
  }
  if (pairs)
    for (int first = 0x80; first < 0x100; ++first)
      for (int second = 0x40; second < 0x100; ++second) {
        if (!next(code)) return nullptr;
        const size_t n = OneCharacter(code);
        if (n == 0 || code == "?") continue;
        std::memcpy(table->Pair[size_t(first * 256 + second)].data(), code.data(), n);
        table->PairLen[size_t(first * 256 + second)] = uint8_t(n);
      }
  if (!rest.empty()) return nullptr;
  std::lock_guard<std::mutex> hold(lock);
  return known.emplace(key, std::move(table)).first->second;
}

}  // namespace

std::optional<std::string> ServerDateTextAsMySQL(std::string_view text, TServerDateKind kind) {
  const TDateTextKind k = kind == TServerDateKind::Date   ? TDateTextKind::Date
                          : kind == TServerDateKind::Time ? TDateTextKind::Time
                                                          : TDateTextKind::Timestamp;
  TClock c;
  if (!ParseServerDateText(text, k, c, true)) return std::nullopt;
  std::string out;
  ClockText(c, out);
  return out;
}

// The result character set of a MySQL or MariaDB connection that is not UTF-8, and how its
// text becomes UTF-8: an 8-bit or two-byte set by the table of its codes that the server itself
// gives (so that every code reads as the server reads it), another set through iconv. Owned by
// the dataset that reads the connection's results; one thread at a time.
class TResultCharset {
 public:
  explicit TResultCharset(std::string name) : Name(std::move(name)) {}
  ~TResultCharset() {
    if (FIconv != iconv_t(-1)) iconv_close(FIconv);
  }
  TResultCharset(const TResultCharset&) = delete;
  TResultCharset& operator=(const TResultCharset&) = delete;

  const std::string Name;  // MySQL's name

  // By the server's table of its codes.
  void SetTable(std::shared_ptr<const TCodeTable> table) { FTable = std::move(table); }
  // Through iconv; false when it does not know the set.
  bool SetIconv(const TIconvCharset& set) {
    FIconv = iconv_open("UTF-8", set.IconvName);
    FSet = &set;
    return FIconv != iconv_t(-1);
  }
  // The UTF-8 text of a value's bytes into out; false with the offset of the first byte that
  // does not begin a character of the set.
  bool ToUtf8(const char* data, size_t len, std::string& out, size_t& badAt) {
    if (FTable) {
      const TCodeTable& t = *FTable;
      out.resize(len * 4);
      char* o = out.data();
      for (size_t i = 0; i < len;) {
        const auto b = static_cast<unsigned char>(data[i]);
        if (const size_t n = t.SingleLen[b]) {
          std::memcpy(o, t.Single[b].data(), n);
          o += n;
          ++i;
          continue;
        }
        const size_t code = i + 1 < len ? size_t(b) * 256 + static_cast<unsigned char>(data[i + 1]) : 0;
        const size_t n = t.PairLen.empty() || code < 0x8000 ? 0 : t.PairLen[code];
        if (n == 0) {
          badAt = i;
          return false;
        }
        std::memcpy(o, t.Pair[code].data(), n);
        o += n;
        i += 2;
      }
      out.resize(size_t(o - out.data()));
      return true;
    }
    iconv(FIconv, nullptr, nullptr, nullptr, nullptr);
    out.resize(len * 4 + 8);
    char* in = const_cast<char*>(data);
    size_t inLeft = len;
    char* o = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
      if (iconv(FIconv, &in, &inLeft, &o, &outLeft) != size_t(-1)) break;
      if (errno != E2BIG) {
        badAt = size_t(in - data);
        return false;
      }
      const size_t used = size_t(o - out.data());
      out.resize(out.size() * 2);
      o = out.data() + used;
      outLeft = out.size() - used;
    }
    out.resize(size_t(o - out.data()));
    if (FSet->AsciiBackslash) {
      ReplaceAll(out, "\xC2\xA5", '\\');
      ReplaceAll(out, "\xE2\x80\xBE", '~');
    }
    if (FSet->FullWidthBackslash) ReplaceAll(out, "\xEF\xBC\xBC", '\\');
    return true;
  }

 private:
  std::shared_ptr<const TCodeTable> FTable;
  iconv_t FIconv = iconv_t(-1);
  const TIconvCharset* FSet = nullptr;
};

TOdbcQuickQuery::TOdbcQuickQuery() = default;

TOdbcQuickQuery::~TOdbcQuickQuery() {
  try {
    Close();
  } catch (...) {
    // A destructor cannot report; the statement handle is freed below regardless.
  }
  FreeStatement();
}

TFieldRec TOdbcQuickQuery::MapColumn(int serverKind, SQLSMALLINT sqlType, SQLULEN columnSize, SQLSMALLINT decimalDigits,
                                     bool isUnsigned) {
  TFieldRec r;
  r.SQLType = sqlType;
  r.ColumnSize = columnSize;
  r.DecimalDigits = decimalDigits;
  r.Unsigned = isUnsigned;
  if (!ServerSpecific(serverKind, r)) {
    switch (sqlType) {
      case SQL_CHAR:
        TextColumn(r, TFieldType::ftFixedChar, TFieldType::ftMemo);
        break;
      case SQL_VARCHAR:
        TextColumn(r, TFieldType::ftString, TFieldType::ftMemo);
        break;
      case SQL_LONGVARCHAR:
        LongColumn(r, TFieldType::ftMemo);
        break;
      case SQL_WCHAR:
        TextColumn(r, TFieldType::ftFixedWideChar, TFieldType::ftWideMemo);
        break;
      case SQL_WVARCHAR:
        TextColumn(r, TFieldType::ftWideString, TFieldType::ftWideMemo);
        break;
      case SQL_WLONGVARCHAR:
        LongColumn(r, TFieldType::ftWideMemo);
        break;
      case SQL_NUMERIC:
      case SQL_DECIMAL:
        // Read as text: an exact number must not pass through a double.
        if (decimalDigits == 0 && columnSize <= 9)
          Fixed(r, TFieldType::ftInteger, SQL_C_CHAR, 48, TValueRead::IntegerText);
        else
          Fixed(r, TFieldType::ftFMTBcd, SQL_C_CHAR, SQLLEN(std::max<SQLULEN>(columnSize, 40)) + 8,
                TValueRead::DecimalText);
        break;
      // Every integer at 64 bits: a driver may hand out more than its column type says.
      case SQL_INTEGER:
        Fixed(r, isUnsigned ? TFieldType::ftLargeint : TFieldType::ftInteger, SQL_C_SBIGINT, 8, TValueRead::Int64);
        break;
      case SQL_SMALLINT:
      case SQL_TINYINT:
        Fixed(r, isUnsigned && sqlType == SQL_SMALLINT ? TFieldType::ftInteger : TFieldType::ftSmallint, SQL_C_SBIGINT,
              8, TValueRead::Int64);
        break;
      case SQL_FLOAT:
      case SQL_REAL:
      case SQL_DOUBLE:
        Fixed(r, TFieldType::ftFloat, SQL_C_DOUBLE, 8, TValueRead::Double);
        break;
      // PostgreSQL and MySQL give their dates and times as ISO text: read so, a TIME keeps
      // its fraction of a second (ODBC's time structure has none) and a MySQL TIME its
      // hours beyond a day. Other drivers fill ODBC's structures.
      case SQL_DATE:
      case SQL_TYPE_DATE:
        if (TextDates(serverKind))
          Fixed(r, TFieldType::ftDate, SQL_C_CHAR, kDateTextSize, TValueRead::DateText);
        else
          Fixed(r, TFieldType::ftDate, SQL_C_TYPE_DATE, sizeof(SQL_DATE_STRUCT), TValueRead::Date);
        break;
      case SQL_TIME:
      case SQL_TYPE_TIME:
        if (TextDates(serverKind))
          Fixed(r, TFieldType::ftTime, SQL_C_CHAR, kDateTextSize, TValueRead::TimeText);
        else
          Fixed(r, TFieldType::ftTime, SQL_C_TYPE_TIME, sizeof(SQL_TIME_STRUCT), TValueRead::Time);
        break;
      case SQL_TIMESTAMP:
      case SQL_TYPE_TIMESTAMP:
        if (TextDates(serverKind))
          Fixed(r, TFieldType::ftDateTime, SQL_C_CHAR, kDateTextSize, TValueRead::TimestampText);
        else
          Fixed(r, TFieldType::ftDateTime, SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT), TValueRead::Timestamp);
        break;
      case SQL_BIGINT:
        // An unsigned BIGINT may exceed the signed range: read it as exact text.
        if (isUnsigned)
          Fixed(r, TFieldType::ftFMTBcd, SQL_C_CHAR, 48, TValueRead::IntegerText);
        else
          Fixed(r, TFieldType::ftLargeint, SQL_C_SBIGINT, 8, TValueRead::Int64);
        break;
      case SQL_BIT:
        Fixed(r, TFieldType::ftBoolean, SQL_C_SLONG, 4, TValueRead::Bit);
        break;
      case SQL_GUID:
        Fixed(r, TFieldType::ftGuid, SQL_C_WCHAR, 80, TValueRead::Guid);
        break;
      case SQL_LONGVARBINARY:
        LongColumn(r, TFieldType::ftBlob);
        break;
      case SQL_BINARY:
      case SQL_VARBINARY:
        if (columnSize == 0 || columnSize > kLongLimit)
          LongColumn(r, TFieldType::ftBlob);
        else
          Fixed(r, sqlType == SQL_BINARY ? TFieldType::ftBytes : TFieldType::ftVarBytes, SQL_C_BINARY,
                SQLLEN(columnSize), TValueRead::Bytes);
        break;
      default:
        if (sqlType >= SQL_INTERVAL_YEAR && sqlType <= SQL_INTERVAL_MINUTE_TO_SECOND)
          Fixed(r, TFieldType::ftLargeint, SQL_C_SBIGINT, 8, TValueRead::Int64);
        else
          TextColumn(r, TFieldType::ftFixedChar, TFieldType::ftMemo);
        break;
    }
  }
  if (!r.IsLong && r.CType == SQL_C_CHAR) r.BufferSize += 1;
  if (!r.IsLong && r.CType == SQL_C_WCHAR) r.BufferSize += 2;
  return r;
}

TFieldRec TOdbcQuickQuery::MapSqliteColumn(SQLSMALLINT sqlType, SQLULEN columnSize, SQLSMALLINT decimalDigits,
                                           bool isUnsigned, bool rawText) {
  TFieldRec r;
  r.SQLType = sqlType;
  r.ColumnSize = columnSize;
  r.DecimalDigits = decimalDigits;
  r.Unsigned = isUnsigned;
  // Sizes are hints to SQLite: every column is long, bound for its first bytes.
  r.IsLong = true;
  r.BufferSize = 0;
  r.CType = SQL_C_CHAR;
  auto as = [&](TFieldType type, TValueRead read) {
    r.FieldType = type;
    r.Read = read;
  };
  if (rawText || IsTextSqlType(sqlType)) {
    // The stored bytes: the driver's own conversion to wide characters changes bytes that
    // are not UTF-8, and its 8-bit text is the same bytes.
    as(TFieldType::ftMemo, TValueRead::Text);
    r.CType = SQL_C_BINARY;
    r.TrimBlanks = sqlType == SQL_CHAR || sqlType == SQL_WCHAR || sqlType == SQL_VARCHAR || sqlType == SQL_WVARCHAR;
    return r;
  }
  switch (sqlType) {
    case SQL_NUMERIC:
    case SQL_DECIMAL:
      if (decimalDigits == 0 && columnSize <= 9)
        as(TFieldType::ftInteger, TValueRead::IntegerText);
      else
        as(TFieldType::ftFMTBcd, TValueRead::DecimalText);
      break;
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
      as(sqlType == SQL_INTEGER ? TFieldType::ftInteger : TFieldType::ftSmallint, TValueRead::IntegerText);
      break;
    case SQL_BIGINT:
      as(isUnsigned ? TFieldType::ftFMTBcd : TFieldType::ftLargeint, TValueRead::IntegerText);
      break;
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
      as(TFieldType::ftFloat, TValueRead::FloatText);
      break;
    case SQL_DATE:
    case SQL_TYPE_DATE:
      as(TFieldType::ftDate, TValueRead::DateText);
      break;
    case SQL_TIME:
    case SQL_TYPE_TIME:
      as(TFieldType::ftTime, TValueRead::TimeText);
      break;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
      as(TFieldType::ftDateTime, TValueRead::TimestampText);
      break;
    case SQL_BIT:
      as(TFieldType::ftBoolean, TValueRead::BitText);
      break;
    case SQL_GUID:
      as(TFieldType::ftGuid, TValueRead::Guid);
      break;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      as(TFieldType::ftBlob, TValueRead::Bytes);
      r.CType = SQL_C_BINARY;
      break;
    default:
      as(TFieldType::ftMemo, TValueRead::Text);
      r.CType = SQL_C_BINARY;
      break;
  }
  return r;
}

void TOdbcQuickQuery::ReadTextAs(TFieldRec& r, TValueRead read) {
  switch (read) {
    case TValueRead::FloatText:
      r.FieldType = TFieldType::ftFloat;
      break;
    case TValueRead::DateText:
      r.FieldType = TFieldType::ftDate;
      break;
    case TValueRead::TimeText:
      r.FieldType = TFieldType::ftTime;
      break;
    case TValueRead::TimestampText:
      r.FieldType = TFieldType::ftDateTime;
      break;
    default:
      return;
  }
  r.Read = read;
  r.TrimBlanks = false;
  r.CType = SQL_C_CHAR;
  // A date's text is short whatever the column's declared size (a longer one is read whole).
  if (read != TValueRead::FloatText) r.IsLong = false;
  if (!r.IsLong)
    r.BufferSize =
        (read == TValueRead::FloatText ? std::max<SQLLEN>(SQLLEN(r.ColumnSize), kDateTextSize) : kDateTextSize) + 1;
}

void TOdbcQuickQuery::RaiseStmt(SQLRETURN rc, const std::string& fallback) {
  std::string state;
  SQLINTEGER native = 0;
  std::string text = odbc::DiagnosticText(SQL_HANDLE_STMT, FStmt, rc, &state, &native);
  if (text.empty()) text = fallback;
  throw EODBCError(text, state, native);
}

void TOdbcQuickQuery::FreeStatement() {
  if (FStmt != SQL_NULL_HSTMT) {
    SQLFreeHandle(SQL_HANDLE_STMT, FStmt);
    FStmt = SQL_NULL_HSTMT;
  }
}

void TOdbcQuickQuery::ExecuteStatement(const std::string& text) {
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, FDbc, &FStmt);
  if (!odbc::Succeeded(rc)) {
    FStmt = SQL_NULL_HSTMT;
    odbc::Check(rc, SQL_HANDLE_DBC, FDbc);
  }
  rc = SQLSetStmtAttr(FStmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQLULEN(CursorType)), 0);
  if (rc == SQL_ERROR) RaiseStmt(rc, "SQLSetStmtAttr(SQL_ATTR_CURSOR_TYPE) failed");
  std::basic_string<SQLWCHAR> sql = odbc::ToW(text);
  rc = SQLExecDirectW(FStmt, sql.data(), odbc::StatementLength(sql));
  if (!odbc::Succeeded(rc) && rc != SQL_NO_DATA) RaiseStmt(rc, "SQLExecDirect failed");
}

void TOdbcQuickQuery::Open() {
  if (FOpened) return;
  if (FDbc == SQL_NULL_HDBC) throw EODBCError("The ODBC dataset has no connection");
  try {
    const std::string dbms = LowerCase(odbc::GetInfoText(FDbc, SQL_DBMS_NAME));
    // Asked before the statement runs, whose result may hold the connection.
    FNarrowUtf8 = false;
    FCharset.reset();
    FCharsetRefusal.clear();
    if (dbms.find("mysql") != std::string::npos || dbms.find("mariadb") != std::string::npos) ReadResultCharset();
    FPaged = bool(PageSql);
    FHandRows = false;
    FPages = FPageRows = 0;
    FPageLargestRow = 0;
    FPageKey.clear();
    if (FPaged) {
      if (PageSnapshot) {
        // The level applies to the next transaction only: the session keeps its own.
        ExecuteDirect("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
        ExecuteDirect("START TRANSACTION WITH CONSISTENT SNAPSHOT");
        FInSnapshot = true;
      }
      FPageLimit = std::max<int64_t>(1, std::min(kFirstPageRows, MaxPageRows));
      FPages = 1;
      ExecuteStatement(PageSql(nullptr, FPageLimit));
    } else {
      // A forward-only packed result: the driver may step to the first row as the statement
      // runs.
      FHandRows = !PackedColumns.empty() && IsUnidirectional();
      FHandSteps = 0;
      FHandFirstHeld = false;
      if (FHandRows) odbc::HandPackedRows(true);
      try {
        ExecuteStatement(Sql);
      } catch (...) {
        odbc::HandPackedRows(false);
        throw;
      }
      if (FHandRows) {
        odbc::HandPackedRows(false);
        // A row stepped to now is kept: another statement of the connection may pack its
        // rows before this one's first fetch.
        odbc::TakeHandedRows(FHanded);
        FHandSteps = FHanded.Rows.size();
        if (FHandSteps == 1 && FHanded.Rows[0].first != std::string::npos) {
          FHandFirst = std::move(FHanded.Text);
          FHandFirstHeld = true;
        }
      }
    }
    FOpened = true;
    FServerKind = 0;
    if (dbms.find("sql server") != std::string::npos)
      FServerKind = 5;
    else if (dbms.find("postgre") != std::string::npos)
      FServerKind = 1;
    else if (dbms.find("oracle") != std::string::npos)
      FServerKind = 3;
    else if (dbms.find("db2") != std::string::npos)
      FServerKind = 2;
    else if (dbms.find("informix") != std::string::npos)
      FServerKind = 4;
    else if (dbms.find("mysql") != std::string::npos || dbms.find("mariadb") != std::string::npos)
      FServerKind = 6;
    FSqlite = dbms.find("sqlite") != std::string::npos;
    // Bound long columns need SQLGetData on bound columns for the values that do not fit.
    SQLUINTEGER getData = 0;
    if (!odbc::GetInfoUInt(FDbc, SQL_GETDATA_EXTENSIONS, getData)) getData = 0;
    FGetDataBound = (getData & SQL_GD_BOUND) && (getData & SQL_GD_ANY_ORDER);
    FGetDataBlock = FGetDataBound && (getData & SQL_GD_BLOCK);
    FBindLong = FSqlite && FGetDataBound;
    FPacked = !PackedColumns.empty();
    FReadsRest = false;
    FPackedRows = 0;
    if (FPacked) {
      SQLSMALLINT count = 0;
      const SQLRETURN rc = SQLNumResultCols(FStmt, &count);
      if (!odbc::Succeeded(rc)) RaiseStmt(rc, "SQLNumResultCols failed");
      if (count != 1) throw EODBCError("The statement of a packed row gives " + std::to_string(count) + " columns");
      FRecs.clear();
      ClearFields();
      FHasLongColumns = false;
      for (const TFieldRec& r : PackedColumns) {
        FRecs.push_back(r);
        AddFieldFor(r);
      }
    } else {
      DescribeColumns();
    }
    BindColumns();
    FFetchCount = 0;
    FEof = FRecs.empty() || !Fetch(SQL_FETCH_NEXT);
  } catch (...) {
    FOpened = false;
    FRecs.clear();
    FBuffers.clear();
    FLengths.clear();
    FLong.clear();
    FRowStatus.clear();
    FPendingError.reset();
    FArraySize = 1;
    FRowsFetched = FRow = 0;
    ClearFields();
    FreeStatement();
    FPaged = false;
    FHandRows = false;
    FHandedText = nullptr;
    try {
      EndSnapshot();
    } catch (const std::exception&) {
      // The open error is the one to report.
    }
    FEof = true;
    throw;
  }
}

void TOdbcQuickQuery::ReadResultCharset() {
  const auto asked = FirstRow(FDbc, "SELECT @@character_set_results", 1);
  // A server that does not say: its text is read as the driver's wide text.
  if (!asked) return;
  std::string name = LowerCase(asked->front().value_or(""));
  // A name read over a connection whose results are UTF-16 or UTF-32 holds NUL bytes.
  name.erase(std::remove(name.begin(), name.end(), '\0'), name.end());
  if (StartsText("utf8", name)) {
    FNarrowUtf8 = true;
    return;
  }
  if (name.empty() || name == "binary") {
    FCharsetRefusal =
        std::string("The connection gives text in the character set of each column (character_set_results is ") +
        (name.empty() ? "NULL" : "binary") +
        "); give it a result character set, such as utf8mb4 (the data source's CHARSET)";
    return;
  }
  if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos) {
    FCharsetRefusal = "The connection's result character set " + Shown(name) + " is not known";
    return;
  }
  auto set = std::make_unique<TResultCharset>(name);
  if (auto table = ServerCodeTable(FDbc, name)) {
    set->SetTable(std::move(table));
    FCharset = std::move(set);
    return;
  }
  for (const TIconvCharset& known : kIconvCharsets)
    if (name == known.MySqlName && set->SetIconv(known)) {
      FCharset = std::move(set);
      return;
    }
  FCharsetRefusal = "Text in the connection's result character set " + name +
                    " cannot be converted to UTF-8; read it over a connection of another result character set, such "
                    "as utf8mb4 (the data source's CHARSET)";
}

void TOdbcQuickQuery::DescribeColumns() {
  FRecs.clear();
  ClearFields();
  FHasLongColumns = false;
  SQLSMALLINT count = 0;
  SQLRETURN rc = SQLNumResultCols(FStmt, &count);
  if (!odbc::Succeeded(rc)) RaiseStmt(rc, "SQLNumResultCols failed");
  if (FPaged) {
    // The key columns at the end are no fields.
    if (count <= PageKeyColumns) throw EODBCError("The statement of a page gives no columns besides its key");
    count = SQLSMALLINT(count - PageKeyColumns);
  }
  for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
    SQLWCHAR name[1024] = {0};
    SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    rc = SQLDescribeColW(FStmt, i, name, 1024, &nameLen, &type, &size, &digits, &nullable);
    if (rc != SQL_SUCCESS) RaiseStmt(rc, Format("SQLDescribeCol function fail! Column index: %d", int(i)));
    SQLLEN isUnsigned = SQL_FALSE;
    if (!odbc::Succeeded(SQLColAttributeW(FStmt, i, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned)))
      isUnsigned = SQL_FALSE;
    auto listed = [&](const std::vector<int>& columns) {
      return std::find(columns.begin(), columns.end(), int(i) - 1) != columns.end();
    };
    TFieldRec r = FSqlite ? MapSqliteColumn(type, size, digits, isUnsigned == SQL_TRUE, listed(RawTextColumns))
                          : MapColumn(FServerKind, type, size, digits, isUnsigned == SQL_TRUE);
    if ((FNarrowUtf8 || FCharset) && r.Read == TValueRead::WideText) {
      // The text's own bytes, with the length the driver gives: every byte arrives.
      r.CType = SQL_C_CHAR;
      r.Read = FNarrowUtf8 ? TValueRead::Text : TValueRead::CharsetText;
      if (!r.IsLong) r.BufferSize = SQLLEN(r.ColumnSize) * 4 + 1;
    }
    for (const auto& [column, read] : TextReadAs)
      if (column == int(i) - 1) ReadTextAs(r, read);
    for (const auto& [column, plain] : TakenColumns)
      if (column == int(i) - 1) r = plain;
    // Some drivers give the name's length in bytes of UTF-8: the name ends at its terminator.
    size_t nameChars = std::min<size_t>(size_t(std::max<SQLSMALLINT>(nameLen, 0)), 1023);
    nameChars = size_t(std::find(name, name + nameChars, SQLWCHAR(0)) - name);
    r.Name = odbc::FromW(name, nameChars);
    r.Nullable = nullable;
    // The driver's wide text would end at the value's first NUL character.
    if (!FCharsetRefusal.empty() && r.Read == TValueRead::WideText)
      throw EODBCError(FCharsetRefusal + " (column " + r.Name + ")");
    if (FServerKind == 1) {
      // PostgreSQL: the type tells what the SQL type hides (money is reported as a float).
      SQLWCHAR typeName[128] = {0};
      SQLSMALLINT typeLen = 0;
      if (odbc::Succeeded(
              SQLColAttributeW(FStmt, i, SQL_DESC_TYPE_NAME, typeName, sizeof(typeName), &typeLen, nullptr)))
        r.TypeName = odbc::FromW(typeName, size_t(std::clamp<SQLSMALLINT>(typeLen, 0, 254)) / sizeof(SQLWCHAR));
    }
    FHasLongColumns = FHasLongColumns || r.IsLong;
    AddFieldFor(r);
    FRecs.push_back(std::move(r));
  }
}

void TOdbcQuickQuery::AddFieldFor(const TFieldRec& r) {
  TFieldDef def;
  def.Name = r.Name;
  def.DataType = r.FieldType;
  switch (r.FieldType) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
      def.Size = int(r.ColumnSize);
      break;
    case TFieldType::ftGuid:
      def.Size = 38;
      break;
    case TFieldType::ftFMTBcd:
      def.Size = int(r.ColumnSize);
      def.Precision = int(r.ColumnSize);
      def.Scale = r.DecimalDigits;
      break;
    case TFieldType::ftFloat:
      // A single-precision column (SQLite's REAL holds doubles): its values are floats.
      if (r.SQLType == SQL_REAL && !FSqlite) def.Size = 4;
      break;
    default:
      break;
  }
  def.Required = r.Nullable == SQL_NO_NULLS;
  def.FieldNo = int(FFields.size()) + 1;
  AddField(def);
}

SQLULEN TOdbcQuickQuery::ChooseArraySize() const {
  // A page's last row gives its key through SQLGetData, which a block of rows may not allow.
  if (!IsUnidirectional() || !FBound || FHasLongColumns || FBindLong || RowArraySize == 1 || !TakenColumns.empty() ||
      FPaged)
    return 1;
  // A value longer than its buffer is read again with SQLGetData, which must then reach any
  // row of the block. MySQL's and MariaDB's driver says it can, but gives no data for a row
  // after the first and moves the cursor with it.
  const bool mayBeLonger = std::any_of(FRecs.begin(), FRecs.end(), [](const TFieldRec& r) {
    return r.CType == SQL_C_CHAR || r.CType == SQL_C_WCHAR || r.CType == SQL_C_BINARY;
  });
  if (mayBeLonger && (!FGetDataBlock || FServerKind == 6)) return 1;
  if (RowArraySize > 1) return SQLULEN(RowArraySize);
  size_t row = 0;
  for (const TFieldRec& r : FRecs) row += size_t(r.BufferSize) + sizeof(SQLLEN);
  return std::clamp<SQLULEN>(SQLULEN(kArrayBytes / std::max<size_t>(row, 1)), 1, kMaxArray);
}

void TOdbcQuickQuery::BindColumns() {
  FBuffers.assign(FRecs.size(), {});
  FLong.assign(FRecs.size(), {});
  if (FPacked) {
    // One bound column: a longer row is read again whole.
    FBound = true;
    FArraySize = 1;
    FRowsFetched = FRow = FPositioned = 0;
    FPendingError.reset();
    FFailAfterBlock = false;
    FLengths.assign(FRecs.size(), kNotFetched);
    if (FHandRows) {
      // Rows handed on past the driver leave it only NULL or the mark of a row not packed: a
      // block of them at a time, unless the statement stepped to its first row as it ran.
      if (FHandSteps == 0) {
        FArraySize = kHandedRows;
        SetRowArray();
      }
      FPackBuffer.resize(size_t(kHandedBound) * FArraySize);
      FPackLengths.assign(FArraySize, kNotFetched);
      SQLRETURN rc = SQLBindCol(FStmt, 1, SQL_C_BINARY, FPackBuffer.data(), kHandedBound,
                                FArraySize > 1 ? FPackLengths.data() : &FPackLength);
      if (!odbc::Succeeded(rc)) RaiseStmt(rc, "SQLBindCol failed");
      return;
    }
    FPackBuffer.resize(kPackedBound);
    SQLRETURN rc = SQLBindCol(FStmt, 1, SQL_C_BINARY, FPackBuffer.data(), SQLLEN(FPackBuffer.size()), &FPackLength);
    if (!odbc::Succeeded(rc)) RaiseStmt(rc, "SQLBindCol failed");
    return;
  }
  // After an unbound column values can only come from SQLGetData, unless the driver lets
  // bound columns be read again.
  FBound = !(FHasLongColumns && !FBindLong);
  FArraySize = ChooseArraySize();
  SetRowArray();
  FRowsFetched = 0;
  FRow = 0;
  FPositioned = 0;
  FPendingError.reset();
  FFailAfterBlock = false;
  FLengths.assign(FRecs.size() * FArraySize, kNotFetched);
  for (size_t i = 0; i < FRecs.size(); ++i) {
    SQLLEN size = FRecs[i].BufferSize;
    if (FRecs[i].IsLong && FBindLong) size = ShortText(FRecs[i].Read) ? kSqliteShortBound : kSqliteBound;
    FBuffers[i].resize(size_t(size) * FArraySize);
  }
  if (!FBound) return;
  // Column-wise: a column's values lie one after the other in its buffer, its lengths in
  // FLengths from i * FArraySize.
  for (size_t i = 0; i < FRecs.size(); ++i) {
    SQLRETURN rc = SQLBindCol(FStmt, SQLUSMALLINT(i + 1), FRecs[i].CType, FBuffers[i].data(),
                              SQLLEN(FBuffers[i].size() / FArraySize), &FLengths[i * FArraySize]);
    if (!odbc::Succeeded(rc)) RaiseStmt(rc, "SQLBindCol failed");
  }
}

void TOdbcQuickQuery::SetRowArray() {
  if (FArraySize > 1) {
    // A driver that refuses blocks, or changes the size asked for, is read as it allows.
    SQLRETURN rc =
        SQLSetStmtAttr(FStmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_BIND_BY_COLUMN)), 0);
    if (odbc::Succeeded(rc))
      rc = SQLSetStmtAttr(FStmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(FArraySize), 0);
    SQLULEN granted = 1;
    if (odbc::Succeeded(rc)) rc = SQLGetStmtAttr(FStmt, SQL_ATTR_ROW_ARRAY_SIZE, &granted, 0, nullptr);
    if (odbc::Succeeded(rc) && granted >= 1 && granted <= FArraySize)
      FArraySize = granted;
    else
      FArraySize = 1;
    FRowStatus.assign(FArraySize, SQL_ROW_NOROW);
    if (FArraySize > 1) {
      rc = SQLSetStmtAttr(FStmt, SQL_ATTR_ROWS_FETCHED_PTR, &FRowsFetched, 0);
      if (odbc::Succeeded(rc)) rc = SQLSetStmtAttr(FStmt, SQL_ATTR_ROW_STATUS_PTR, FRowStatus.data(), 0);
      if (!odbc::Succeeded(rc)) FArraySize = 1;
    }
    if (FArraySize == 1) {
      SQLSetStmtAttr(FStmt, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
      SQLSetStmtAttr(FStmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
      rc = SQLSetStmtAttr(FStmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
      if (!odbc::Succeeded(rc)) RaiseStmt(rc, "SQLSetStmtAttr(SQL_ATTR_ROW_ARRAY_SIZE) failed");
    }
  }
}

void TOdbcQuickQuery::PositionRow() {
  if (FArraySize <= 1 || FPositioned == FRow + 1) return;
  SQLRETURN rc = SQLSetPos(FStmt, SQLSETPOSIROW(FRow + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE);
  if (!odbc::Succeeded(rc)) RaiseStmt(rc, "SQLSetPos failed");
  FPositioned = FRow + 1;
}

void TOdbcQuickQuery::ReleaseLargeValues() {
  // The driver holds the next row while it fetches it: the row before goes first, so that a
  // large value is not held twice on our side of the driver.
  for (auto& f : FFields) {
    const Variant& v = f->Value();
    const std::string* text = v.TextPtr();
    const std::vector<uint8_t>* bytes = text ? nullptr : v.BytesPtr();
    if ((text && text->capacity() >= size_t(kPiece)) || (bytes && bytes->capacity() >= size_t(kPiece))) f->SetNull();
  }
}

bool TOdbcQuickQuery::Fetch(SQLSMALLINT orientation) {
  if (FArraySize > 1) return FPacked ? FetchHandedBlock() : FetchInBlock();
  // A packed row holds no large value.
  if (!FPacked) ReleaseLargeValues();
  std::fill(FLengths.begin(), FLengths.end(), kNotFetched);
  // Large values of TakenColumns are kept for this row while the driver steps to it.
  const bool taking = !TakenColumns.empty() && FArraySize == 1;
  if (taking) odbc::TakeLargeValues(true);
  if (FHandRows) odbc::HandPackedRows(true);
  SQLRETURN rc = orientation == SQL_FETCH_NEXT ? SQLFetch(FStmt) : SQLFetchScroll(FStmt, orientation, 0);
  if (FHandRows) {
    odbc::HandPackedRows(false);
    odbc::TakeHandedRows(FHanded);
    FHandSteps += FHanded.Rows.size();
  }
  if (taking) odbc::TakeLargeValues(false);
  if (rc == SQL_NO_DATA && FPaged && NextPage()) return Fetch(SQL_FETCH_NEXT);
  if (rc == SQL_NO_DATA) {
    ++FFetchCount;
    for (auto& f : FFields) f->SetNull();
    return false;
  }
  if (!odbc::Succeeded(rc)) RaiseStmt(rc, "SQLFetch failed");
  if (FPacked && FPackLength == 1 && FPackBuffer[0] == uint8_t(odbc::UnpackedRowMark[0])) {
    // A row the function did not pack: it and the rows after it come column by column.
    ReadRestByColumns();
    return Fetch(SQL_FETCH_NEXT);
  }
  FHandedText = nullptr;
  if (FHandRows && FPackLength == SQL_NULL_DATA) {
    // The row handed on is the one fetched when the statement stepped to as many rows as it
    // fetched: during this fetch, or for the first row as the statement ran.
    const bool inStep = FHandSteps == uint64_t(FPackedRows) + 1;
    if (inStep && FHanded.Rows.size() == 1 && FHanded.Rows[0].first != std::string::npos) {
      FHandedText = FHanded.Text.data() + FHanded.Rows[0].first;
      FHandedSize = FHanded.Rows[0].second;
    } else if (inStep && FHanded.Rows.empty() && FPackedRows == 0 && FHandFirstHeld) {
      FHandedText = FHandFirst.data();
      FHandedSize = FHandFirst.size();
    } else {
      return MismatchedHandedRows();
    }
  }
  ++FFetchCount;
  ReadRow();
  if (FPacked) ++FPackedRows;
  if (FHandFirstHeld && FPackedRows > 0) {
    FHandFirstHeld = false;
    FHandFirst = std::string();
  }
  if (FPaged) CountPageRow();
  return true;
}

bool TOdbcQuickQuery::MismatchedHandedRows() {
  if (FPackedRows == 0) {
    // A driver that steps ahead of its fetches: the packed rows come through it.
    FreeStatement();
    FHandRows = false;
    FHandFirstHeld = false;
    ExecuteStatement(Sql);
    BindColumns();
    return Fetch(SQL_FETCH_NEXT);
  }
  if (PackedRestSql.empty()) throw EODBCError("The ODBC driver stepped past the packed row it fetched");
  ReadRestByColumns();
  return Fetch(SQL_FETCH_NEXT);
}

// Before a block's SQLFetch: the error of a fetch that failed after the last block's rows is
// raised now, else the lengths and row states of the block are cleared.
void TOdbcQuickQuery::StartBlock(std::vector<SQLLEN>& lengths) {
  if (FFailAfterBlock) {
    FFailAfterBlock = false;
    FRowsFetched = 0;
    throw EODBCError(*FPendingError);
  }
  FPendingError.reset();
  std::fill(lengths.begin(), lengths.end(), kNotFetched);
  std::fill(FRowStatus.begin(), FRowStatus.end(), SQLUSMALLINT(SQL_ROW_NOROW));
  FRowsFetched = 0;
  FRow = 0;
}

// After a block's SQLFetch that returned rows: counts the rows the driver read, keeps the
// fetch's error for after them (a block that failed before its first row raises it now).
// Answers whether the fetch itself failed.
bool TOdbcQuickQuery::TakeBlockStatus(SQLRETURN rc) {
  FRowsFetched = std::min(FRowsFetched, FArraySize);
  const bool failed = !odbc::Succeeded(rc);
  if (failed || std::find(FRowStatus.begin(), FRowStatus.begin() + ptrdiff_t(FRowsFetched),
                          SQLUSMALLINT(SQL_ROW_ERROR)) != FRowStatus.begin() + ptrdiff_t(FRowsFetched)) {
    std::string state;
    SQLINTEGER native = 0;
    std::string text = odbc::DiagnosticText(SQL_HANDLE_STMT, FStmt, rc, &state, &native);
    FPendingError = std::make_unique<EODBCError>(text.empty() ? "SQLFetch failed" : text, state, native);
  }
  if (failed) {
    // Only the rows the driver marks as read count; the error follows them.
    SQLULEN good = 0;
    while (good < FRowsFetched &&
           (FRowStatus[good] == SQL_ROW_SUCCESS || FRowStatus[good] == SQL_ROW_SUCCESS_WITH_INFO))
      ++good;
    FRowsFetched = good;
    if (good == 0) throw EODBCError(*FPendingError);
    FFailAfterBlock = true;
  }
  if (FRowsFetched == 0 && !failed) {
    // A driver that does not count the rows still marks them.
    while (FRowsFetched < FArraySize && FRowStatus[FRowsFetched] != SQL_ROW_NOROW) ++FRowsFetched;
    if (FRowsFetched == 0) throw EODBCError("The ODBC driver fetched a block of rows without a row in it");
  }
  return failed;
}

bool TOdbcQuickQuery::FetchHandedBlock() {
  // As FetchInBlock, each row of the block handed on past the driver.
  if (++FRow >= FRowsFetched) {
    StartBlock(FPackLengths);
    odbc::HandPackedRows(true);
    const SQLRETURN rc = SQLFetch(FStmt);
    odbc::HandPackedRows(false);
    odbc::TakeHandedRows(FHanded);
    FHandSteps += FHanded.Rows.size();
    if (rc == SQL_NO_DATA) {
      ++FFetchCount;
      for (auto& f : FFields) f->SetNull();
      return false;
    }
    const bool failed = TakeBlockStatus(rc);
    // Each row of the block is one the function was called for during the fetch, in order.
    if (FHanded.Rows.size() < FRowsFetched || (!failed && FHanded.Rows.size() != FRowsFetched)) {
      FRowsFetched = 0;
      FFailAfterBlock = false;
      return MismatchedHandedRows();
    }
  }
  if (FRowStatus[FRow] == SQL_ROW_ERROR) throw EODBCError(*FPendingError);
  FPackLength = FPackLengths[FRow];
  if (FPackLength == 1 && FPackBuffer[FRow * size_t(kHandedBound)] == uint8_t(odbc::UnpackedRowMark[0])) {
    // A row the function did not pack: it and the rows after it come column by column.
    ReadRestByColumns();
    return Fetch(SQL_FETCH_NEXT);
  }
  const auto [at, size] = FHanded.Rows[FRow];
  if (FPackLength != SQL_NULL_DATA || at == std::string::npos) {
    FRowsFetched = 0;
    FFailAfterBlock = false;
    return MismatchedHandedRows();
  }
  FHandedText = FHanded.Text.data() + at;
  FHandedSize = size;
  ++FFetchCount;
  ReadRow();
  ++FPackedRows;
  return true;
}

void TOdbcQuickQuery::CountPageRow() {
  ++FPageRows;
  // What the driver holds of the row: its values and a little for each.
  size_t bytes = 32;
  for (size_t i = 0; i < FRecs.size(); ++i) bytes += 8 + size_t(std::max<SQLLEN>(FLengths[i * FArraySize + FRow], 0));
  FPageLargestRow = std::max(FPageLargestRow, bytes);
  if (FPageRows < FPageLimit) return;
  // The page's last row: its key starts the next page.
  FPageKey.assign(size_t(PageKeyColumns), std::string());
  for (int k = 0; k < PageKeyColumns; ++k) {
    std::string& key = FPageKey[size_t(k)];
    for (;;) {
      char buf[1024];
      SQLLEN ind = 0;
      const SQLRETURN rc =
          SQLGetData(FStmt, SQLUSMALLINT(FRecs.size() + 1 + size_t(k)), SQL_C_CHAR, buf, sizeof buf, &ind);
      if (rc == SQL_NO_DATA) break;
      if (!odbc::Succeeded(rc)) RaiseStmt(rc, "SQLGetData of a page's key failed");
      if (ind == SQL_NULL_DATA) throw EODBCError("The key of the last row of a page is NULL");
      // A piece that fills the buffer ends in a terminator that is not data.
      const bool more = rc == SQL_SUCCESS_WITH_INFO && (ind == SQL_NO_TOTAL || ind >= SQLLEN(sizeof buf));
      key.append(buf, more ? sizeof buf - 1 : size_t(std::max<SQLLEN>(ind, 0)));
      if (!more) break;
    }
  }
}

bool TOdbcQuickQuery::NextPage() {
  if (FPageRows < FPageLimit) return false;
  const int64_t fit = PageBytes / int64_t(std::max<size_t>(FPageLargestRow, 1));
  const int64_t most = std::max<int64_t>(1, std::min(MaxPageRows, FPageLimit * kPageGrowth));
  FPageLimit = std::clamp<int64_t>(fit, 1, most);
  // The page before goes first, so that the driver never holds two.
  FreeStatement();
  ExecuteStatement(PageSql(&FPageKey, FPageLimit));
  ++FPages;
  SQLSMALLINT count = 0;
  const SQLRETURN rc = SQLNumResultCols(FStmt, &count);
  if (!odbc::Succeeded(rc)) RaiseStmt(rc, "SQLNumResultCols failed");
  if (size_t(count) != FRecs.size() + size_t(PageKeyColumns))
    throw EODBCError("The statement of a page gives " + std::to_string(count) + " columns, not " +
                     std::to_string(FRecs.size() + size_t(PageKeyColumns)));
  FPageRows = 0;
  FPageLargestRow = 0;
  BindColumns();
  return true;
}

void TOdbcQuickQuery::ExecuteDirect(const std::string& text) {
  SQLHSTMT st = SQL_NULL_HSTMT;
  odbc::Check(SQLAllocHandle(SQL_HANDLE_STMT, FDbc, &st), SQL_HANDLE_DBC, FDbc);
  std::basic_string<SQLWCHAR> w = odbc::ToW(text);
  const SQLRETURN rc = SQLExecDirectW(st, w.data(), odbc::StatementLength(w));
  if (!odbc::Succeeded(rc) && rc != SQL_NO_DATA) {
    std::string state;
    SQLINTEGER native = 0;
    std::string why = odbc::DiagnosticText(SQL_HANDLE_STMT, st, rc, &state, &native);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    throw EODBCError(text + ": " + (why.empty() ? std::string("failed") : why), state, native);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, st);
}

void TOdbcQuickQuery::EndSnapshot() {
  if (!FInSnapshot) return;
  FInSnapshot = false;
  ExecuteDirect("COMMIT");
}

void TOdbcQuickQuery::ReadRestByColumns() {
  if (PackedRestSql.empty()) throw EODBCError("A row of the result could not be packed");
  FreeStatement();
  // SQLite skips the rows read before without handing them to the driver.
  ExecuteStatement("SELECT * FROM (" + PackedRestSql + ") LIMIT -1 OFFSET " + std::to_string(FPackedRows));
  SQLSMALLINT count = 0;
  SQLRETURN rc = SQLNumResultCols(FStmt, &count);
  if (!odbc::Succeeded(rc)) RaiseStmt(rc, "SQLNumResultCols failed");
  if (size_t(count) != FRecs.size())
    throw EODBCError("The statement of the rows after a packed row gives " + std::to_string(count) + " columns");
  FPacked = false;
  FHandRows = false;
  FHandedText = nullptr;
  FReadsRest = true;
  FPackBuffer = {};
  FHasLongColumns = std::any_of(FRecs.begin(), FRecs.end(), [](const TFieldRec& r) { return r.IsLong; });
  BindColumns();
}

bool TOdbcQuickQuery::FetchInBlock() {
  // The next row of the block, or the next block. A row the driver could not give raises its
  // error when it is reached, after the rows before it, as it would one row at a time.
  if (++FRow >= FRowsFetched) {
    StartBlock(FLengths);
    FPositioned = 0;
    SQLRETURN rc = SQLFetch(FStmt);
    if (rc == SQL_NO_DATA) {
      ++FFetchCount;
      for (auto& f : FFields) f->SetNull();
      return false;
    }
    TakeBlockStatus(rc);
  }
  if (FRowStatus[FRow] == SQL_ROW_ERROR) throw EODBCError(*FPendingError);
  ++FFetchCount;
  ReadRow();
  return true;
}

void TOdbcQuickQuery::Next() {
  if (!FOpened) throw Exception("Dataset " + Name + " is not open");
  if (FEof) return;
  FEof = !Fetch(SQL_FETCH_NEXT);
}

void TOdbcQuickQuery::First() {
  if (!FOpened) throw Exception("Dataset " + Name + " is not open");
  if (IsUnidirectional()) {
    if (FFetchCount <= 1) return;
    throw Exception("Forward only cursor!");
  }
  if (FReadsRest || FPages > 1) {
    // The first row is the packed statement's (the first page's) again.
    Close();
    Open();
    return;
  }
  FEof = !Fetch(SQL_FETCH_FIRST);
}

bool TOdbcQuickQuery::Prior(bool check) {
  if (IsUnidirectional()) {
    if (check) throw Exception("Forward only cursor!");
    return false;
  }
  return true;
}

void TOdbcQuickQuery::Close() {
  if (!FOpened) return;
  FOpened = false;
  FEof = true;
  FRecs.clear();
  FBuffers.clear();
  FLengths.clear();
  FLong.clear();
  FRowStatus.clear();
  FPendingError.reset();
  FFailAfterBlock = false;
  FArraySize = 1;
  FRowsFetched = FRow = 0;
  FPacked = false;
  FHandRows = false;
  FHandedText = nullptr;
  FReadsRest = false;
  FPackedRows = 0;
  FPackBuffer = {};
  FPackLong = std::string();
  FCharset.reset();
  if (!TakenColumns.empty()) odbc::ForgetTakenValues();
  ClearFields();
  FPaged = false;
  FPages = 0;
  FPageKey.clear();
  SQLHSTMT h = FStmt;
  FStmt = SQL_NULL_HSTMT;
  SQLRETURN rc = SQLFreeHandle(SQL_HANDLE_STMT, h);
  EndSnapshot();
  if (!odbc::Succeeded(rc)) odbc::Check(rc, SQL_HANDLE_STMT, h, "SQLFreeStmt: ");
}

void TOdbcQuickQuery::ReadRow() {
  if (FPacked) return ReadPackedRow();
  for (size_t i = 0; i < FRecs.size(); ++i) ReadValue(int(i));
}

void TOdbcQuickQuery::ReadPackedRow() {
  const uint8_t* data = FPackBuffer.data();
  size_t size = 0;
  if (FHandedText) {
    data = reinterpret_cast<const uint8_t*>(FHandedText);
    size = FHandedSize;
  } else if (FPackLength == SQL_NULL_DATA) {
    throw EODBCError("The packed row of a row is missing");
  } else if (FPackLength == SQL_NO_TOTAL || FPackLength > SQLLEN(FPackBuffer.size())) {
    if (!FGetDataBound) throw EODBCError("The ODBC driver cannot read a packed row again");
    FPackLong.clear();
    if (FPackLength > 0) FPackLong.reserve(size_t(FPackLength));
    if (FPiece.size() < size_t(kPiece) + 2) FPiece.resize(size_t(kPiece) + 2);
    for (;;) {
      SQLLEN ind = 0;
      SQLRETURN rc = SQLGetData(FStmt, 1, SQL_C_BINARY, FPiece.data(), kPiece, &ind);
      if (rc == SQL_NO_DATA) break;
      if (!odbc::Succeeded(rc)) RaiseStmt(rc, "SQLGetData failed");
      if (ind == SQL_NULL_DATA) throw EODBCError("The packed row of a row is missing");
      FPackLong.append(reinterpret_cast<const char*>(FPiece.data()),
                       size_t(ind == SQL_NO_TOTAL || ind > kPiece ? kPiece : ind));
      if (rc == SQL_SUCCESS) break;
    }
    data = reinterpret_cast<const uint8_t*>(FPackLong.data());
    size = FPackLong.size();
  } else {
    size = size_t(FPackLength);
  }
  const char* const text = reinterpret_cast<const char*>(data);
  size_t at = 0;
  for (size_t i = 0; i < FRecs.size(); ++i) {
    TField& field = *FFields[i];
    field.ClearError();
    auto broken = [&] { return EODBCError("The packed row of a row breaks off in its column " + FRecs[i].Name); };
    if (at >= size) throw broken();
    const char kind = text[at++];
    if (kind == 'N') {
      field.SetNull();
      continue;
    }
    if (kind == 'D') {
      // A REAL value's double, as its 16 hexadecimal digits.
      if (FRecs[i].Read != TValueRead::FloatText || size - at < 16) throw broken();
      uint8_t bad = 0;
      const uint64_t bits = HexBits(text + at, bad, std::make_index_sequence<16>());
      if (bad & 0x80) throw broken();
      double v;
      std::memcpy(&v, &bits, sizeof v);
      field.MutableValue() = Variant(v);
      at += 16;
      continue;
    }
    size_t n = 0;
    const size_t digitsAt = at;
    while (at < size && text[at] >= '0' && text[at] <= '9' && at - digitsAt < 12) n = n * 10 + size_t(text[at++] - '0');
    if ((kind != 'T' && kind != 'X') || at == digitsAt || at >= size || text[at] != ':') throw broken();
    ++at;
    if (n > size - at) throw broken();
    if (kind == 'T') {
      Convert(int(i), data + at, n);
    } else {
      // A binary value (read so only when it came after the search for such rows).
      if (n % 2 != 0) throw broken();
      FPackBytes.clear();
      for (size_t b = at; b < at + n; b += 2) {
        auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
        FPackBytes.push_back(uint8_t(nibble(text[b]) << 4 | nibble(text[b + 1])));
      }
      Convert(int(i), FPackBytes.data(), FPackBytes.size());
    }
    at += n;
  }
  // A row far beyond the usual keeps no room for the rows after it.
  if (FPackLong.capacity() > size_t(kPiece) * 16) FPackLong = std::string();
}

bool TOdbcQuickQuery::ReadLong(int col, bool append, SQLLEN expected) {
  const TFieldRec& r = FRecs[size_t(col)];
  std::string& out = FLong[size_t(col)];
  if (!append) out.clear();
  // The length the driver announced: the value's room at once, not grown piece by piece.
  if (expected > 0 && size_t(expected) > out.size()) out.reserve(size_t(expected));
  if (FPiece.size() < size_t(kPiece) + 2) FPiece.resize(size_t(kPiece) + 2);
  const SQLLEN term = r.CType == SQL_C_WCHAR ? 2 : (r.CType == SQL_C_CHAR ? 1 : 0);
  bool isNull = false;
  PositionRow();
  for (;;) {
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(FStmt, SQLUSMALLINT(col + 1), r.CType, FPiece.data(), kPiece, &ind);
    if (rc == SQL_NO_DATA) break;
    if (!odbc::Succeeded(rc)) RaiseStmt(rc, "SQLGetData failed");
    if (ind == SQL_NULL_DATA) {
      isNull = true;
      break;
    }
    SQLLEN take;
    if (ind == SQL_NO_TOTAL || ind > kPiece - term) {
      // The piece filled the buffer; a character piece ends in a terminator that is not data.
      take = kPiece - term;
      if (term == 2) take -= take % 2;
    } else {
      take = ind;
      if (FServerKind == 6 && term == 2) {
        // MariaDB's driver may give the last piece a length short of its end (see ReadValue):
        // the text ends at its terminator.
        const auto* w = reinterpret_cast<const SQLWCHAR*>(FPiece.data());
        size_t units = size_t(take) / 2;
        while (units < size_t(kPiece - term) / 2 && w[units] != 0) ++units;
        take = SQLLEN(units * 2);
      }
    }
    out.append(reinterpret_cast<const char*>(FPiece.data()), size_t(take));
    if (rc == SQL_SUCCESS) break;
  }
  FLengths[size_t(col) * FArraySize + FRow] = isNull ? SQL_NULL_DATA : SQLLEN(out.size());
  return !isNull;
}

bool TOdbcQuickQuery::ReadTakenValue(int col) {
  if (TakenColumns.empty()) return false;
  std::string& data = FLong[size_t(col)];
  std::vector<uint8_t> bytes;
  data.clear();
  if (!odbc::TakenValue(col, data, bytes)) return false;
  if (FRecs[size_t(col)].Read == TValueRead::Bytes) {
    // The bytes move into the field, as a text's do.
    FLengths[size_t(col) * FArraySize + FRow] = SQLLEN(bytes.size());
    FFields[size_t(col)]->MutableValue() = Variant::FromBytes(std::move(bytes));
    return true;
  }
  FLengths[size_t(col) * FArraySize + FRow] = SQLLEN(data.size());
  ConvertLong(col);
  return true;
}

void TOdbcQuickQuery::ConvertLong(int col) {
  const TFieldRec& r = FRecs[size_t(col)];
  std::string& data = FLong[size_t(col)];
  if (r.Read == TValueRead::Text) {
    // The bytes are the value: they move into the field, which then holds the value's only
    // copy; the next long value is read into a buffer of its own size.
    if (TrimTrailingSpaces && r.TrimBlanks) data.resize(TrimmedLength(data.data(), data.size()));
    FFields[size_t(col)]->MutableValue() = Variant(std::move(data));
    data = std::string();
    return;
  }
  if (r.Read == TValueRead::WideText) {
    std::string text = odbc::FromWBytes(reinterpret_cast<const SQLWCHAR*>(data.data()), SQLLEN(data.size()));
    data = std::string();
    if (TrimTrailingSpaces && r.TrimBlanks) text.resize(TrimmedLength(text.data(), text.size()));
    FFields[size_t(col)]->MutableValue() = Variant(std::move(text));
    return;
  }
  Convert(col, reinterpret_cast<const uint8_t*>(data.data()), data.size());
  // A value far beyond the usual keeps no room for the rows after it.
  if (data.capacity() > size_t(kPiece) * 16) data = std::string();
}

void TOdbcQuickQuery::ReadValue(int col) {
  const TFieldRec& r = FRecs[size_t(col)];
  TField& field = *FFields[size_t(col)];
  field.ClearError();
  const size_t size = FBuffers[size_t(col)].size() / FArraySize;
  uint8_t* const buf = FBuffers[size_t(col)].data() + FRow * size;
  SQLLEN& len = FLengths[size_t(col) * FArraySize + FRow];
  if (r.IsLong && !FBindLong) {
    field.SetNull();  // the last row's value goes before this one is read
    if (!ReadLong(col, false, 0)) {
      ReadTakenValue(col);
      return;
    }
    return ConvertLong(col);
  }
  if (len == kNotFetched) {
    PositionRow();
    SQLRETURN rc = SQLGetData(FStmt, SQLUSMALLINT(col + 1), r.CType, buf, SQLLEN(size), &len);
    if (!odbc::Succeeded(rc)) RaiseStmt(rc, "SQLGetData failed");
  }
  if (len == SQL_NULL_DATA) {
    if (!ReadTakenValue(col)) field.SetNull();
    return;
  }
  const SQLLEN term = r.CType == SQL_C_WCHAR ? 2 : r.CType == SQL_C_CHAR ? 1 : 0;
  const SQLLEN room = SQLLEN(size) - term;
  if (len == SQL_NO_TOTAL || len > room) {
    // Longer than the buffer: a long column bound for its first bytes, or a value longer than
    // the size the driver gave (PostgreSQL's driver says 255 for a VARCHAR without a length,
    // 28 digits for a NUMERIC without a precision). It is read whole, never cut.
    const SQLLEN expected = len == SQL_NO_TOTAL ? 0 : len;
    field.SetNull();
    if (FBound) {
      // A bound column is read again from its start, where the driver allows it.
      if (!FGetDataBound) return field.SetError("the value is longer than the column size the ODBC driver gave");
      if (!ReadLong(col, false, expected)) return;
    } else {
      // SQLGetData gave the first piece; the rest follows.
      FLong[size_t(col)].assign(reinterpret_cast<const char*>(buf), size_t(term == 2 ? room - room % 2 : room));
      if (!ReadLong(col, true, expected)) return;
    }
    return ConvertLong(col);
  }
  SQLLEN n = len;
  if (FServerKind == 6 && r.CType == SQL_C_WCHAR) {
    // MariaDB's driver gives a text of several letters of two UTF-8 bytes a length short of
    // its end ("Ærlig Åse Øvrebø" 15 units of 16), though it wrote it whole with its
    // terminator: the text ends there (ReadLong does the same for the last piece).
    const auto* w = reinterpret_cast<const SQLWCHAR*>(buf);
    size_t units = size_t(n) / 2;
    while (units < size_t(room) / 2 && w[units] != 0) ++units;
    n = SQLLEN(units * 2);
  }
  Convert(col, buf, size_t(n));
}

void TOdbcQuickQuery::Convert(int col, const uint8_t* data, size_t len) {
  const TFieldRec& r = FRecs[size_t(col)];
  TField& field = *FFields[size_t(col)];
  Variant& value = field.MutableValue();
  const char* text = reinterpret_cast<const char*>(data);
  const std::string_view view(text, len);
  switch (r.Read) {
    case TValueRead::Text: {
      const size_t n = TrimTrailingSpaces && r.TrimBlanks ? TrimmedLength(text, len) : len;
      value.AssignText(Variant::Kind::String, text, n);
      return;
    }
    case TValueRead::CharsetText: {
      size_t bad = 0;
      if (!FCharset->ToUtf8(text, len, FText, bad))
        return field.SetError(
            Format("its byte %zu (0x%02X) is not a character of %s, the connection's result "
                   "character set",
                   bad + 1, unsigned(static_cast<unsigned char>(text[bad])), FCharset->Name.c_str()));
      const size_t n = TrimTrailingSpaces && r.TrimBlanks ? TrimmedLength(FText.data(), FText.size()) : FText.size();
      value.AssignText(Variant::Kind::String, FText.data(), n);
      return;
    }
    case TValueRead::WideText: {
      FText = odbc::FromWBytes(reinterpret_cast<const SQLWCHAR*>(data), SQLLEN(len));
      const size_t n = TrimTrailingSpaces && r.TrimBlanks ? TrimmedLength(FText.data(), FText.size()) : FText.size();
      value.AssignText(Variant::Kind::String, FText.data(), n);
      return;
    }
    case TValueRead::Bytes:
      value.AssignBytes(data, len);
      return;
    case TValueRead::Int64: {
      int64_t v;
      std::memcpy(&v, data, 8);
      value = Variant(v);
      return;
    }
    case TValueRead::Double: {
      double v;
      std::memcpy(&v, data, 8);
      value = Variant(v);
      return;
    }
    case TValueRead::Bit: {
      int32_t v;
      std::memcpy(&v, data, 4);
      value = Variant(!(v == 0 || v == 48));
      return;
    }
    case TValueRead::Date: {
      SQL_DATE_STRUCT d;
      std::memcpy(&d, data, sizeof d);
      TClock c;
      c.HasDate = true;
      c.Year = d.year, c.Month = d.month, c.Day = d.day;
      if (!ValidClock(c))
        return field.SetError(Format("%04d-%02d-%02d is not a valid date", int(d.year), int(d.month), int(d.day)));
      ClockText(c, FText);
      value.AssignText(Variant::Kind::String, FText.data(), FText.size());
      return;
    }
    case TValueRead::Time: {
      SQL_TIME_STRUCT t;
      std::memcpy(&t, data, sizeof t);
      TClock c;
      c.HasTime = true;
      c.Hour = t.hour, c.Minute = t.minute, c.Second = t.second;
      if (!ValidClock(c))
        return field.SetError(Format("%02d:%02d:%02d is not a valid time", int(t.hour), int(t.minute), int(t.second)));
      ClockText(c, FText);
      value.AssignText(Variant::Kind::String, FText.data(), FText.size());
      return;
    }
    case TValueRead::Timestamp: {
      SQL_TIMESTAMP_STRUCT t;
      std::memcpy(&t, data, sizeof t);
      TClock c;
      c.HasDate = c.HasTime = true;
      c.Year = t.year, c.Month = t.month, c.Day = t.day;
      c.Hour = t.hour, c.Minute = t.minute, c.Second = t.second;
      char digits[9];
      c.Fraction = NanoDigits(t.fraction, digits);
      if (!ValidClock(c) || t.fraction > 999999999)
        return field.SetError(Format("%04d-%02d-%02d %02d:%02d:%02d is not a valid date and time", int(t.year),
                                     int(t.month), int(t.day), int(t.hour), int(t.minute), int(t.second)));
      // The whole fraction of the second, down to the nanoseconds the driver gives.
      ClockText(c, FText);
      value.AssignText(Variant::Kind::String, FText.data(), FText.size());
      return;
    }
    case TValueRead::Guid: {
      std::string s =
          Trim(r.CType == SQL_C_WCHAR ? odbc::FromWBytes(reinterpret_cast<const SQLWCHAR*>(data), SQLLEN(len))
                                      : std::string(view));
      if (!s.empty() && s.front() != '{') s = "{" + s + "}";
      value = Variant(std::move(s));
      return;
    }
    case TValueRead::IntegerText: {
      // Most values are a "-" and at most 18 digits, which cannot overflow: read here at once.
      if (len > 0 && len <= 19) {
        const bool minus = text[0] == '-';
        size_t at = minus ? 1 : 0;
        if (at < len && len - at <= 18) {
          int64_t v = 0;
          for (; at < len && text[at] >= '0' && text[at] <= '9'; ++at) v = v * 10 + (text[at] - '0');
          if (at == len) {
            value = Variant(minus ? -v : v);
            return;
          }
        }
      }
      // Digits only (a driver that keeps NUMERIC(n,0) as a double may add ".0").
      std::string_view s = view;
      if (!FSqlite) {
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
      }
      const bool numeric = r.SQLType == SQL_NUMERIC || r.SQLType == SQL_DECIMAL;
      if (const size_t dot = s.find('.');
          numeric && dot != std::string_view::npos && s.find_first_not_of('0', dot + 1) == std::string_view::npos)
        s = s.substr(0, dot);
      const char* b = s.data();
      const char* e = b + s.size();
      int64_t v = 0;
      auto res = std::from_chars(b, e, v);
      if (!s.empty() && res.ec == std::errc() && res.ptr == e && s.front() != '+') {
        value = Variant(v);
        return;
      }
      uint64_t u = 0;
      auto ures = std::from_chars(b, e, u);
      if (r.Unsigned && !s.empty() && ures.ec == std::errc() && ures.ptr == e) {
        value.AssignText(Variant::Kind::Decimal, s.data(), s.size());
        return;
      }
      return field.SetError(
          Shown(view) + " is not an integer" +
          (ures.ec == std::errc::result_out_of_range || res.ec == std::errc::result_out_of_range ? " of 64 bits" : ""));
    }
    case TValueRead::DecimalText: {
      // Most values are plain decimals already, and are taken as they stand.
      if (IsDecimalText(view) && view.front() != '.' && view.compare(0, 2, "-.") != 0) {
        value.AssignText(Variant::Kind::Decimal, text, len);
        return;
      }
      const std::string s = NormalizeDecimal(std::string(view));
      if (!IsDecimalText(s)) return field.SetError(Shown(view) + " is not a number");
      value.AssignText(Variant::Kind::Decimal, s.data(), s.size());
      return;
    }
    case TValueRead::FloatText: {
      // The text of a double, read into the double it names: the driver's own text has 15
      // significant digits, the text the extractor asks SQLite for (TextReadAs) 18,
      // which name the stored double exactly.
      if (double v = 0; ShortDecimalToDouble(view, v)) {
        value = Variant(v);
        return;
      }
      if (IsNumberLiteral(view)) {
        double v = 0;
        const auto res = std::from_chars(text, text + len, v);
        if (res.ec == std::errc() && res.ptr == text + len) {
          value = Variant(v);
          return;
        }
      }
      // SQLite writes an infinite value as "Inf".
      if (view == "Inf" || view == "-Inf") {
        value = Variant(view[0] == '-' ? -HUGE_VAL : HUGE_VAL);
        return;
      }
      return field.SetError(Shown(view) + " is not a number");
    }
    case TValueRead::DateText:
    case TValueRead::TimeText:
    case TValueRead::TimestampText: {
      const TDateTextKind kind = r.Read == TValueRead::DateText   ? TDateTextKind::Date
                                 : r.Read == TValueRead::TimeText ? TDateTextKind::Time
                                                                  : TDateTextKind::Timestamp;
      TClock c;
      if (FSqlite ? ParseSqliteDateText(view, kind, c) : ParseServerDateText(view, kind, c, FServerKind == 1)) {
        if (FSqlite && c.HasDate && !c.HasTime && len == 10) {
          // "yyyy-mm-dd" is already the text ClockText would write.
          value.AssignText(Variant::Kind::String, text, len);
          return;
        }
        // The value travels as its text, so that no digit of its fraction is lost.
        ClockText(c, FText);
        value.AssignText(Variant::Kind::String, FText.data(), FText.size());
        return;
      }
      const char* what = kind == TDateTextKind::Date   ? " is not a valid date"
                         : kind == TDateTextKind::Time ? " is not a valid time"
                                                       : " is not a valid date and time";
      return field.SetError(Shown(view) + what);
    }
    case TValueRead::BitText: {
      int64_t v = 0;
      auto res = std::from_chars(text, text + len, v);
      if (len == 0 || res.ec != std::errc() || res.ptr != text + len)
        return field.SetError(Shown(view) + " is not a bit value (0 or 1)");
      value = Variant(v != 0);
      return;
    }
  }
}
