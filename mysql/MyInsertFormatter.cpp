#include "MyInsertFormatter.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "DataSet.h"
#include "DateTime.h"
#include "EncodingFunx.h"
#include "MyConnection.h"
#include "MySQLFields.h"
#include "MySQLMeta.h"
#include "MySQLTables.h"
#include "Stream.h"
#include "TextFunx.h"
#include "TextUtils.h"

namespace {

void AppendInt(std::string& out, int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, size_t(r.ptr - buf));
}

void AppendFloat(std::string& out, double x, const TField& field) {
  if (!std::isfinite(x))
    throw EConvertError("Field " + field.FieldName() + ": the value " + FloatToStr(x) + " cannot be written to MySQL");
  // A single-precision value (a field of size 4) is written as the float it is, with the
  // digits of the double that names it exactly: the float's shortest text may be rounded
  // beyond the type's range ("3.4028235e38", above FLOAT's largest value) and refused.
  if (field.DataType() == TFieldType::ftFloat && field.Size() == 4) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (std::fabs(x) > kMax)
      x = std::fabs(x) <= kMax * (1 + 0x1p-24) ? std::copysign(kMax, x) : x;  // beyond: the server says so
    else
      x = static_cast<double>(static_cast<float>(x));
  }
  // The shortest text that reads back as the same double, in fixed notation unless the
  // exponent form is shorter: so never more than 17 digits, well within what a DECIMAL
  // literal holds (a whole number of 1e65 or more written out in full would be clipped to
  // 65 nines). MySQL reads a number with an exponent as a DOUBLE and one without as a
  // DECIMAL; either way a DOUBLE column gets the same double. Zero's sign needs the
  // exponent form ("-0" is the integer 0).
  if (x == 0) {
    out += std::signbit(x) ? "-0e0" : "0";
    return;
  }
  char buf[32];
  out.append(buf, size_t(ShortestDoubleChars(buf, x) - buf));
}

// Whether MySQL would read the number literal as a DOUBLE, so inexactly, though it has no
// exponent: it has more digits than DECIMAL holds (65, 30 after the point). Such a number is
// written as a string, which MySQL reads exactly into a DECIMAL and keeps whole in a text
// column.
bool BeyondDecimalLiteral(std::string_view s) {
  int digits = 0, scale = 0;
  bool fraction = false;
  for (char c : s) {
    if (c == 'e' || c == 'E') return false;
    if (c == '.') fraction = true;
    if (c < '0' || c > '9') continue;
    ++digits;
    if (fraction) ++scale;
  }
  return digits > 65 || scale > 30;
}

// Float, currency and BCD values: exact where the source gave an exact value.
void AppendNumber(std::string& out, const TField& field) {
  const Variant& v = field.Value();
  switch (v.GetKind()) {
    case Variant::Kind::Currency:
      out += CurrencyToString(v.AsCurrencyScaled());
      return;
    case Variant::Kind::Integer:
      AppendInt(out, v.AsInteger());
      return;
    case Variant::Kind::Boolean:
      out += v.AsBoolean() ? '1' : '0';
      return;
    case Variant::Kind::Float:
      AppendFloat(out, v.AsFloat(), field);
      return;
    case Variant::Kind::Decimal:
    case Variant::Kind::String: {
      std::string_view s = *v.TextPtr();
      while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
      while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
      if (!IsNumberLiteral(s))
        throw EConvertError("Field " + field.FieldName() + ": '" + std::string(s) + "' is not a number");
      if (BeyondDecimalLiteral(s)) {
        out += '\'';
        out.append(s);
        out += '\'';
      } else {
        out.append(s);
      }
      return;
    }
    default:
      AppendFloat(out, v.AsFloat(), field);
      return;
  }
}

// Integer and boolean columns: the value's text, which must be a number.
void AppendInteger(std::string& out, const TField& field) {
  const Variant& v = field.Value();
  switch (v.GetKind()) {
    case Variant::Kind::Integer:
      AppendInt(out, v.AsInteger());
      return;
    case Variant::Kind::Boolean:
      out += v.AsString();
      return;
    default:
      AppendNumber(out, field);
  }
}

void Append2(std::string& out, int v) {
  out += char('0' + v / 10 % 10);
  out += char('0' + v % 10);
}

void AppendDatePart(std::string& out, const TDateParts& p) {
  if (p.Year < 0 || p.Year > 9999) {
    out += FormatDateTime("yyyy-mm-dd", EncodeDate(p.Year, p.Month, p.Day));
    return;
  }
  Append2(out, p.Year / 100);
  Append2(out, p.Year % 100);
  out += '-';
  Append2(out, p.Month);
  out += '-';
  Append2(out, p.Day);
}

// "hh:nn:ss", with the milliseconds after a point when there are any (a MySQL column with
// fewer fraction digits rounds or cuts them as the server does for any literal).
void AppendTimePart(std::string& out, const TDateParts& p) {
  Append2(out, p.Hour);
  out += ':';
  Append2(out, p.Minute);
  out += ':';
  Append2(out, p.Second);
  if (p.MSec > 0) {
    out += '.';
    out += char('0' + p.MSec / 100);
    if (p.MSec % 100 != 0) out += char('0' + p.MSec / 10 % 10);
    if (p.MSec % 10 != 0) out += char('0' + p.MSec % 10);
  }
}

// 'yyyy-mm-dd', '0000-00-00 hh:nn:ss' for a time without a date, or 'yyyy-mm-dd hh:nn:ss';
// the separators are "-" and ":" whatever the locale.
void AppendDateTime(std::string& out, TDateTime v) {
  out += '\'';
  const TDateParts p = DecodeDateTime(v);
  if (v == std::trunc(v)) {
    AppendDatePart(out, p);
  } else if (v > 0 && v < 1) {
    out += "0000-00-00 ";
    AppendTimePart(out, p);
  } else {
    AppendDatePart(out, p);
    out += ' ';
    AppendTimePart(out, p);
  }
  out += '\'';
}

void AppendTime(std::string& out, TDateTime v) {
  out += '\'';
  AppendTimePart(out, DecodeDateTime(v));
  out += '\'';
}

// What AppendEscapedUtf8 does with each byte: copy it, escape it, double it (the quote),
// or check a multi-byte sequence.
enum : uint8_t { kCopy, kEscape, kQuote, kHigh };

struct TByteClasses {
  uint8_t Class[256];
  explicit TByteClasses(char quote) {
    for (int c = 0; c < 256; ++c) Class[c] = c >= 0x80 ? kHigh : kCopy;
    for (int c : {0, 8, 9, 10, 13, 26, int('\\')}) Class[c] = kEscape;
    Class[static_cast<unsigned char>(quote)] = kQuote;
  }
};

const char* EscapeOf(unsigned char c) {
  switch (c) {
    case 0:
      return "\\0";
    case 8:
      return "\\b";
    case 9:
      return "\\t";
    case 10:
      return "\\n";
    case 13:
      return "\\r";
    case 26:
      return "\\Z";
    default:
      return "\\\\";
  }
}

// Appends the escaped text when it is valid UTF-8; otherwise appends nothing and gives the
// position of the first byte that is not. Counting, it appends nothing and adds to extra the
// bytes the escapes add, so that the literal's size is known before it is written.
template <bool Counting>
size_t ScanEscapedUtf8(std::string& out, std::string_view text, char quote, size_t& extra) {
  // The classes of the usual quote are built once; those of another, for the call.
  static const TByteClasses single('\'');
  std::optional<TByteClasses> other;
  if (quote != '\'') other.emplace(quote);
  const uint8_t* classes = other ? other->Class : single.Class;
  const size_t mark = out.size();
  size_t start = 0;
  const size_t n = text.size();
  const auto* b = reinterpret_cast<const unsigned char*>(text.data());
  // Eight bytes at a time while none of them needs a look: no control character, no
  // backslash, no quote, nothing above 0x7F.
  const uint64_t quotes = 0x0101010101010101ULL * static_cast<unsigned char>(quote ? quote : '\\');
  const uint64_t backslashes = 0x0101010101010101ULL * '\\';
  auto zeroByte = [](uint64_t v) { return (v - 0x0101010101010101ULL) & ~v & 0x8080808080808080ULL; };
#if defined(__SSE2__)
  const __m128i quotes16 = _mm_set1_epi8(static_cast<char>(quote ? quote : '\\'));
  const __m128i backslashes16 = _mm_set1_epi8('\\');
  const __m128i space16 = _mm_set1_epi8(' ');
#endif
  for (size_t i = 0; i < n;) {
#if defined(__SSE2__)
    // Sixteen bytes at a time: as signed bytes, those below a space are the control
    // characters and those above 0x7F.
    while (i + 16 <= n) {
      const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
      const __m128i special = _mm_or_si128(_mm_cmplt_epi8(w, space16),
                                           _mm_or_si128(_mm_cmpeq_epi8(w, quotes16), _mm_cmpeq_epi8(w, backslashes16)));
      if (const int marks = _mm_movemask_epi8(special)) {
        // Straight to the first byte that needs a look.
        i += size_t(std::countr_zero(unsigned(marks)));
        break;
      }
      i += 16;
    }
#endif
    while (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, b + i, 8);
      const uint64_t special =
          (((w - 0x2020202020202020ULL) & ~w) | zeroByte(w ^ quotes) | zeroByte(w ^ backslashes) | w) &
          0x8080808080808080ULL;
      if (special) {
        // The lowest marked byte is the first that needs a look (a borrow marks only bytes
        // above a true one).
        i += size_t(std::countr_zero(special)) / 8;
        break;
      }
      i += 8;
    }
    if (i >= n) break;
    const unsigned char c = b[i];
    switch (classes[c]) {
      case kCopy:
        ++i;
        continue;
      case kEscape:
        if constexpr (Counting) {
          ++extra;
        } else {
          out.append(text.data() + start, i - start);
          out += EscapeOf(c);
        }
        start = ++i;
        continue;
      case kQuote:
        if constexpr (Counting) {
          ++extra;
        } else {
          out.append(text.data() + start, i + 1 - start);
          out += quote;
        }
        start = ++i;
        continue;
      default:
        break;
    }
    // A multi-byte sequence: the shortest form of a code point up to U+10FFFF, no surrogate.
    size_t len = 0;
    char32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF)
      len = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF)
      len = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4)
      len = 4, cp = c & 0x07;
    bool ok = len > 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      ok = (b[i + k] & 0xC0) == 0x80;
      cp = (cp << 6) | (b[i + k] & 0x3F);
    }
    if (ok)
      ok = !(len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) &&
           !(len == 4 && (cp < 0x10000 || cp > 0x10FFFF));
    if (!ok) {
      if constexpr (!Counting) out.resize(mark);
      return i;
    }
    i += len;
  }
  if constexpr (!Counting) out.append(text.data() + start, n - start);
  return std::string_view::npos;
}

size_t AppendEscapedUtf8(std::string& out, std::string_view text, char quote) {
  size_t unused = 0;
  return ScanEscapedUtf8<false>(out, text, quote, unused);
}

// The bytes escaping adds to valid UTF-8 text, or npos with the first invalid byte's position in bad.
size_t EscapedUtf8Extra(std::string_view text, char quote, size_t& bad) {
  std::string none;
  size_t extra = 0;
  bad = ScanEscapedUtf8<true>(none, text, quote, extra);
  return bad == std::string_view::npos ? extra : std::string_view::npos;
}

// The bytes AppendEscapedMySQL adds to text.
size_t EscapedMySQLExtra(std::string_view text, char quote) {
  size_t extra = 0;
  for (const char c : text) switch (c) {
      case '\0':
      case '\b':
      case '\t':
      case '\n':
      case '\r':
      case 26:
      case '\\':
        ++extra;
        break;
      default:
        if (c == quote && quote != '\0') ++extra;
        break;
    }
  return extra;
}

std::string HexByte(unsigned char c) {
  static const char digits[] = "0123456789ABCDEF";
  return std::string{digits[c >> 4], digits[c & 15]};
}

bool IsBinaryBlob(TFieldType t) {
  switch (t) {
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
    case TFieldType::ftParadoxOle:
    case TFieldType::ftDBaseOle:
    case TFieldType::ftTypedBinary:
    case TFieldType::ftOraBlob:
      return true;
    default:
      return false;
  }
}

bool IsTextBlob(TFieldType t) {
  return t == TFieldType::ftMemo || t == TFieldType::ftFmtMemo || t == TFieldType::ftOraClob;
}

uint16_t U16(const uint8_t* p) {
  return uint16_t(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

[[noreturn]] void RaiseInvalidUtf8(const TField& field, std::string_view text, size_t bad) {
  throw EUnicodeCodecError(
      Format("Field %s: the text is not valid UTF-8 (byte %s at position %d); name its character set as the source "
             "character set, or UTF-8 to have invalid characters replaced",
             field.FieldName().c_str(), HexByte(static_cast<unsigned char>(text[bad])).c_str(), int(bad + 1)));
}

}  // namespace

// ---- text helpers ----

void AppendEscapedMySQL(std::string& out, std::string_view text, char quote) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char* esc = nullptr;
    switch (c) {
      case '\0':
        esc = "\\0";
        break;
      case '\b':
        esc = "\\b";
        break;
      case '\t':
        esc = "\\t";
        break;
      case '\n':
        esc = "\\n";
        break;
      case '\r':
        esc = "\\r";
        break;
      case 26:
        esc = "\\Z";
        break;
      case '\\':
        esc = "\\\\";
        break;
      default:
        if (c == quote && quote != '\0') {
          out.append(text.data() + start, i + 1 - start);
          out += quote;
          start = i + 1;
        }
        continue;
    }
    out.append(text.data() + start, i - start);
    out += esc;
    start = i + 1;
  }
  out.append(text.data() + start, text.size() - start);
}

void EscapeMySQLWide(std::string& text, char quote) {
  std::string out;
  out.reserve(text.size() + 2);
  if (quote) out += quote;
  AppendEscapedMySQL(out, text, quote);
  if (quote) out += quote;
  text.swap(out);
}

std::string BinaryToHexLiteral(const uint8_t* bytes, size_t count) {
  if (count == 0) return {};
  static const char digits[] = "0123456789ABCDEF";
  std::string out(2 + 2 * count, '0');
  out[1] = 'x';
  char* p = out.data() + 2;
  for (size_t i = 0; i < count; ++i) {
    *p++ = digits[bytes[i] >> 4];
    *p++ = digits[bytes[i] & 15];
  }
  return out;
}

void AppendHexLiteral(std::string& out, const uint8_t* bytes, size_t count) {
  if (count == 0) return;
  static const char digits[] = "0123456789ABCDEF";
  const size_t at = out.size();
  out.resize(at + 2 + 2 * count);
  char* p = out.data() + at;
  *p++ = '0';
  *p++ = 'x';
  for (size_t i = 0; i < count; ++i) {
    *p++ = digits[bytes[i] >> 4];
    *p++ = digits[bytes[i] & 15];
  }
}

bool UnwrapOleObject(const std::vector<uint8_t>& source, std::vector<uint8_t>& dest) {
  const size_t size = source.size();
  if (size <= 20) return false;
  const uint8_t* s = source.data();
  if (U16(s) != 0x1C15) return false;
  const int h = int16_t(U16(s + 2));
  if (h < 1) return false;
  // B[k] (1-based) is the byte at offset h + k; up to 256 of them.
  const size_t base = size_t(h);
  if (base + 1 >= size) return false;
  const size_t l = std::min<size_t>(256, size - (base + 1));
  auto b = [&](size_t k) { return s[base + k]; };
  auto classIs = [&](const char* name) {
    const size_t n = std::strlen(name);
    if (l < 11 + n) return false;
    for (size_t k = 0; k < n; ++k)
      if (b(12 + k) != uint8_t(name[k])) return false;
    return true;
  };
  if (l > 18 && classIs("PBrush")) {
    for (size_t k = 19; k + 1 <= l; ++k) {
      if (b(k) != 'B' || b(k + 1) != 'M') continue;
      if (l - k < 6) return false;
      const size_t p = base + k;
      const size_t length = std::min<size_t>(U32(s + p + 2), size - p);
      dest.assign(s + p, s + p + length);
      return true;
    }
    return false;
  }
  if (l >= 20 && classIs("Package")) {
    for (size_t k = 20; k + 1 <= l; ++k) {
      if (b(k) != 0xFF || b(k + 1) != 0xD8) continue;
      if (l - k < 4) return false;
      const size_t p = base + k;
      // The last FF D9 of the rest ends the image; its D9 at index 3 or later.
      for (size_t d = size - p; d-- > 3;) {
        if (s[p + d] == 0xD9 && s[p + d - 1] == 0xFF) {
          dest.assign(s + p, s + p + d + 1);
          return true;
        }
      }
      return false;
    }
    return false;
  }
  return false;
}

bool UnwrapOleObject(TStream& source, TStream& dest) {
  source.SetPosition(0);
  const std::string all = source.ReadAll();
  std::vector<uint8_t> in(all.begin(), all.end()), out;
  if (!UnwrapOleObject(in, out)) return false;
  if (!out.empty()) dest.WriteBuffer(out.data(), int64_t(out.size()));
  return true;
}

// ---- the formatter ----

int32_t TMyInsertFormatter::GetServerVersion() const {
  auto* database = dynamic_cast<const TMyDatabase*>(Database);
  return database ? database->ServerVersion() : 0;
}

namespace {

int KeptDigits(bool time, bool temporal, int64_t fraction) {
  return !temporal ? TMyInsertFormatter::kKeepsText : !time ? -1 : int(std::clamp<int64_t>(fraction, 0, 6));
}

// A server before 5.6.4 keeps no fraction of a second at all.
bool KeepsFractions(const TMyDatabase& database) {
  return database.ServerVersion() == 0 || database.ServerVersion() >= 50604;
}

// information_schema came with MySQL 5.0; before it the model tells the columns.
bool HasCatalogue(const TMyDatabase& database) {
  return database.ServerVersion() == 0 || database.ServerVersion() >= 50000;
}

}  // namespace

TMyColumnDigits ReadMyColumnDigits(TMyDatabase& database, const std::vector<std::string>& tables) {
  TMyColumnDigits out;
  const bool fractions = KeepsFractions(database);
  // A statement of a few hundred names at a time stays far below any packet limit.
  constexpr size_t kNamesPerQuery = 500;
  for (size_t from = 0; from < tables.size(); from += kNamesPerQuery) {
    std::string names;
    for (size_t i = from; i < std::min(tables.size(), from + kNamesPerQuery); ++i) {
      if (!names.empty()) names += ", ";
      names += MySQLStringLiteral(tables[i]);
    }
    TMyQuery q(database.Connection(),
               std::string("SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE") + (fractions ? ", DATETIME_PRECISION" : "") +
                   " FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME IN (" + names +
                   ") ORDER BY TABLE_NAME, ORDINAL_POSITION");
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
      const std::string type = LowerCase(q.Fields(2).AsString());
      const bool time = type == "datetime" || type == "timestamp" || type == "time";
      out[q.Fields(0).AsString()].emplace_back(
          q.Fields(1).AsString(), KeptDigits(time, time || type == "date" || type == "year",
                                             fractions && !q.Fields(3).IsNull() ? q.Fields(3).AsInteger() : 0));
    }
    q.Close();
  }
  return out;
}

void TMyInsertFormatter::Initialize() {
  FractionDigits.clear();
  auto* database = dynamic_cast<TMyDatabase*>(Database);
  if (!database || DestTable.empty()) return;
  // The destination's columns in their order, with the digits each keeps (-1: a date,
  // kKeepsText: no date or time at all, so the text arrives as it stands), from the
  // catalogue (read for the run's tables at once, or else for this one) or else the model.
  std::vector<std::pair<std::string, int>> columns;
  if (HasCatalogue(*database) && database->Connection().Connected()) {
    TMyColumnDigits own;
    const TMyColumnDigits* read = CatalogueColumns;
    if (!read) {
      own = ReadMyColumnDigits(*database, {DestTable});
      read = &own;
    }
    // The server gives the name as it stores it; where that differs in case only (names
    // folded to lower case), the one name the server holds.
    auto found = read->find(DestTable);
    if (found == read->end())
      for (auto it = read->begin(); it != read->end(); ++it)
        if (SameText(it->first, DestTable)) {
          if (found != read->end()) {
            found = read->end();  // two tables of that name: neither is taken for the other
            break;
          }
          found = it;
        }
    if (found != read->end()) columns = found->second;
  } else if (const TMyTable* table = database->MyTables().FindByName(DestTable)) {
    const bool fractions = KeepsFractions(*database);
    for (int i = 0; i < table->MyFields().Count(); ++i) {
      const TMyField* f = table->MyFields().GetItem(i);
      const TMyFieldType t = f->FieldType();
      const bool time =
          t == TMyFieldType::myftDateTime || t == TMyFieldType::myftTimestamp || t == TMyFieldType::myftTime;
      columns.emplace_back(f->GetName(),
                           KeptDigits(time, time || t == TMyFieldType::myftDate || t == TMyFieldType::myftYear,
                                      fractions ? f->Size() : 0));
    }
  }
  if (columns.empty()) return;
  if (FieldNames.Count() == 0) {
    // Without a field list the values fill the columns in order.
    for (const auto& [name, digits] : columns) FractionDigits.push_back(digits);
    return;
  }
  for (int i = 0; i < FieldNames.Count(); ++i) {
    int digits = -1;
    for (const auto& [name, d] : columns)
      if (SameText(name, FieldNames[i])) {
        digits = d;
        break;
      }
    FractionDigits.push_back(digits);
  }
}

// A date or time the source gave as its text ("2021-01-02 05:06:07.123456", "-838:59:59",
// MySQL's zero dates): written as it stands, so that no digit of its fraction is lost; the
// server checks it against the column, except for the fraction, which the server cuts to
// the column's digits without a word. Other text is read as a date and time.
bool TMyInsertFormatter::AppendDateText(std::string& out, const TField& field) const {
  const Variant& v = field.Value();
  if (v.GetKind() != Variant::Kind::String) return false;
  const std::string* text = v.TextPtr();
  if (!text || text->empty()) return false;
  size_t point = std::string::npos;
  for (size_t i = 0; i < text->size(); ++i) {
    const char c = (*text)[i];
    if (c == '.') point = i;
    if (!((c >= '0' && c <= '9') || c == '-' || c == ':' || c == ' ' || c == '.')) return false;
  }
  if (point != std::string::npos) {
    // The digits of the fraction that count: trailing zeros lose nothing.
    size_t digits = text->size() - point - 1;
    while (digits > 0 && (*text)[point + digits] == '0') --digits;
    const size_t at = size_t(std::max(field.FieldNo(), 1) - 1);
    const int kept = at < FractionDigits.size() ? FractionDigits[at] : -1;
    if (kept != kKeepsText && (digits > 6 || (kept >= 0 && digits > size_t(kept))))
      throw EConvertError(
          Format("Field %s: '%s' has %d %s of a second's fraction; %s", field.FieldName().c_str(), text->c_str(),
                 int(digits), digits == 1 ? "digit" : "digits",
                 digits > 6 ? "MySQL keeps at most 6" : ("its column keeps " + std::to_string(kept)).c_str()));
  }
  // Nothing in it needs an escape.
  out += '\'';
  out += *text;
  out += '\'';
  return true;
}

void TMyInsertFormatter::AppendTextLiteral(std::string& out, std::string_view text) const {
  if (TrimTrailingSpaces) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  }
  out += '\'';
  AppendEscapedMySQL(out, text, '\'');
  out += '\'';
}

// Source text that may be in an 8-bit encoding: decoded with SourceEncoding when one is set
// (invalid bytes replaced unless RaiseErrorOnInvalidChars); otherwise it must be UTF-8.
void TMyInsertFormatter::AppendEightBitText(std::string& out, const TField& field) const {
  const std::string* held = field.Value().TextPtr();
  std::string copy;
  if (!held) {
    copy = field.AsString();
    held = &copy;
  }
  std::string_view text = *held;
  if (TrimTrailingSpaces) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  }
  if (text.empty()) {
    out += "''";
    return;
  }
  if (HasSourceEncoding && SourceEncoding != EncodingType::None) {
    const std::string decoded = Utf16ToUtf8(DecodeToWide(SourceEncoding, text, RaiseErrorOnInvalidChars));
    AppendTextLiteral(out, decoded);
    return;
  }
  out += '\'';
  const size_t bad = AppendEscapedUtf8(out, text, '\'');
  if (bad != std::string_view::npos) {
    out.pop_back();
    RaiseInvalidUtf8(field, text, bad);
  }
  out += '\'';
}

std::optional<size_t> TMyInsertFormatter::ValueTextSize(const TField& field, int /*valueKind*/) const {
  // The same choices as AppendValue, for the values whose text is their bytes escaped or in
  // hexadecimal; any other value is left to formatting.
  if (field.IsNull()) return 4;  // NULL
  const TFieldType type = field.DataType();
  auto trimmed = [&](std::string_view text) {
    if (TrimTrailingSpaces)
      while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
  };
  switch (type) {
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftWideMemo: {
      const std::string* held = field.Value().TextPtr();
      if (!held) return std::nullopt;
      const std::string_view text = trimmed(*held);
      return 2 + text.size() + EscapedMySQLExtra(text, '\'');
    }
    case TFieldType::ftTime:
    case TFieldType::ftDate:
    case TFieldType::ftDateTime:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftBoolean:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
      return std::nullopt;
    default:
      break;
  }
  if (type == TFieldType::ftTimeStamp && field.Size() == 8) return std::nullopt;
  if (IsBinaryBlob(type)) {
    const std::vector<uint8_t>* bytes = field.Value().BytesPtr();
    if (!bytes) return std::nullopt;
    if (bytes->empty()) return 2;
    if (ExtractPicturesFromOleObjects) return std::nullopt;
    return 2 + 2 * bytes->size();
  }
  const std::string* held = field.Value().TextPtr();
  if (!held) return std::nullopt;
  const std::string_view text = trimmed(*held);
  if (text.empty()) return 2;
  if (HasSourceEncoding && SourceEncoding != EncodingType::None) return std::nullopt;
  size_t bad = 0;
  const size_t extra = EscapedUtf8Extra(text, '\'', bad);
  if (bad != std::string_view::npos) RaiseInvalidUtf8(field, text, bad);
  return 2 + text.size() + extra;
}

std::optional<std::string> TMyInsertFormatter::HexBytesPrefix(const TField& field) const {
  // The choices of AppendValue for a value that is not NULL and not empty.
  const TFieldType type = field.DataType();
  if (type == TFieldType::ftBytes || type == TFieldType::ftVarBytes ||
      (IsBinaryBlob(type) && !ExtractPicturesFromOleObjects))
    return std::string("0x");
  return std::nullopt;
}

std::string TMyInsertFormatter::FormatValue(TField& field, int valueKind) {
  std::string out;
  AppendValue(out, field, valueKind);
  return out;
}

void TMyInsertFormatter::AppendValue(std::string& out, TField& field, int /*valueKind*/) {
  if (field.IsNull()) {
    out += "NULL";
    return;
  }
  const TFieldType type = field.DataType();
  switch (type) {
    // Wide text, whatever the source kind: text never goes out as the bytes of its encoding.
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftWideMemo: {
      if (const std::string* text = field.Value().TextPtr())
        AppendTextLiteral(out, *text);
      else
        AppendTextLiteral(out, field.AsString());
      return;
    }
    case TFieldType::ftTime:
      if (!AppendDateText(out, field)) AppendTime(out, field.AsDateTime());
      return;
    case TFieldType::ftDate:
    case TFieldType::ftDateTime:
      if (!AppendDateText(out, field)) AppendDateTime(out, field.AsDateTime());
      return;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
      AppendNumber(out, field);
      return;
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes: {
      const std::vector<uint8_t> bytes = field.AsBytes();
      if (bytes.empty())
        out += "''";
      else
        out += BinaryToHexLiteral(bytes);
      return;
    }
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftBoolean:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
      AppendInteger(out, field);
      return;
    default:
      break;
  }
  if (type == TFieldType::ftTimeStamp && field.Size() == 8) {
    const std::vector<uint8_t> bytes = field.AsBytes();
    if (bytes.empty())
      out += "''";
    else
      out += BinaryToHexLiteral(bytes);
    return;
  }
  if (IsTextBlob(type)) return AppendEightBitText(out, field);
  if (IsBinaryBlob(type)) {
    std::vector<uint8_t> copy;
    const std::vector<uint8_t>* bytes = field.Value().BytesPtr();
    if (!bytes) {
      copy = field.AsBytes();
      bytes = &copy;
    }
    // An empty value is not a missing one: it stays an empty, non-null value.
    if (bytes->empty()) {
      out += "''";
      return;
    }
    if (ExtractPicturesFromOleObjects) {
      std::vector<uint8_t> picture;
      if (UnwrapOleObject(*bytes, picture)) {
        if (picture.empty())
          out += "''";
        else
          out += BinaryToHexLiteral(picture);
        return;
      }
    }
    AppendHexLiteral(out, bytes->data(), bytes->size());
    return;
  }
  AppendEightBitText(out, field);
}
