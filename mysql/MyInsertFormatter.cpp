#include "MyInsertFormatter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "DataSet.h"
#include "DateTime.h"
#include "EncodingFunx.h"
#include "MySQLMeta.h"
#include "Stream.h"
#include "TextFunx.h"
#include "TextUtils.h"

namespace {

// "-12", "3.50", "1e-5", ".5": a number MySQL reads as it stands.
bool IsNumberText(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  bool digits = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, digits = true;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, digits = true;
  }
  if (!digits) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    bool exp = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, exp = true;
    if (!exp) return false;
  }
  return i == s.size();
}

std::string FloatLiteral(double x, const TField& field) {
  if (!std::isfinite(x))
    throw EConvertError("Field " + field.FieldName() + ": the value " + FloatToStr(x) + " cannot be written to MySQL");
  if (std::trunc(x) == x && std::fabs(x) < 1e300) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", x);
    if (std::strcmp(buf, "-0") == 0) return "0";
    return buf;
  }
  return FloatToStr(x);
}

// Float, currency and BCD values: exact where the source gave an exact value.
std::string NumberLiteral(const TField& field) {
  const Variant& v = field.Value();
  switch (v.GetKind()) {
    case Variant::Kind::Currency:
      return CurrencyToString(v.AsCurrencyScaled());
    case Variant::Kind::Integer:
      return std::to_string(v.AsInteger());
    case Variant::Kind::Boolean:
      return v.AsBoolean() ? "1" : "0";
    case Variant::Kind::Float:
      return FloatLiteral(v.AsFloat(), field);
    case Variant::Kind::Decimal:
    case Variant::Kind::String: {
      const std::string s = Trim(v.AsString());
      if (IsNumberText(s)) return s;
      throw EConvertError("Field " + field.FieldName() + ": '" + s + "' is not a number");
    }
    default:
      return FloatLiteral(v.AsFloat(), field);
  }
}

// Integer and boolean columns: the value's text, which must be a number.
std::string IntegerLiteral(const TField& field) {
  const Variant& v = field.Value();
  switch (v.GetKind()) {
    case Variant::Kind::Integer:
      return std::to_string(v.AsInteger());
    case Variant::Kind::Boolean:
      return v.AsString();
    default:
      return NumberLiteral(field);
  }
}

std::string QuotedDateTime(const char* fmt, TDateTime dt) {
  return "'" + FormatDateTime(fmt, dt) + "'";
}

std::string DateTimeLiteral(TDateTime v) {
  const double days = std::trunc(v);
  if (v == days) return QuotedDateTime("yyyy-mm-dd", v);
  if (v > 0 && v < 1) return QuotedDateTime("'0000-00-00' hh:nn:ss", v);
  return QuotedDateTime("yyyy-mm-dd hh:nn:ss", v);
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

std::string TMyInsertFormatter::TextLiteral(std::string text) const {
  if (TrimTrailingSpaces) text = TrimTrailingBlanks(text);
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  AppendEscapedMySQL(out, text, '\'');
  out += '\'';
  return out;
}

// Source text that may be in an 8-bit encoding: decoded with SourceEncoding when set;
// otherwise taken as UTF-8 when it is valid UTF-8, else byte by byte.
std::string TMyInsertFormatter::EightBitTextLiteral(const TField& field) const {
  std::string text = field.AsString();
  if (TrimTrailingSpaces) text = TrimTrailingBlanks(text);
  if (text.empty()) return "''";
  if (HasSourceEncoding && SourceEncoding != EncodingType::None) {
    text = Utf16ToUtf8(DecodeToWide(SourceEncoding, text, RaiseErrorOnInvalidChars));
  } else if (!IsValidUtf8(text)) {
    text = Utf16ToUtf8(RawToWide(text));
  }
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  AppendEscapedMySQL(out, text, '\'');
  out += '\'';
  return out;
}

std::string TMyInsertFormatter::FormatValue(TField& field, int /*valueKind*/) {
  if (field.IsNull()) return "NULL";
  const TFieldType type = field.DataType();
  switch (type) {
    // Wide text, whatever the source kind: text never goes out as the bytes of its encoding.
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftWideMemo:
      return TextLiteral(field.AsString());
    case TFieldType::ftTime:
      return QuotedDateTime("hh:nn:ss", field.AsDateTime());
    case TFieldType::ftDate:
    case TFieldType::ftDateTime:
      return DateTimeLiteral(field.AsDateTime());
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
      return NumberLiteral(field);
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes: {
      const std::vector<uint8_t> bytes = field.AsBytes();
      return bytes.empty() ? "''" : BinaryToHexLiteral(bytes);
    }
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftBoolean:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
      return IntegerLiteral(field);
    default:
      break;
  }
  if (type == TFieldType::ftTimeStamp && field.Size() == 8) {
    const std::vector<uint8_t> bytes = field.AsBytes();
    return bytes.empty() ? "''" : BinaryToHexLiteral(bytes);
  }
  if (IsTextBlob(type)) return EightBitTextLiteral(field);
  if (IsBinaryBlob(type)) {
    std::vector<uint8_t> bytes = field.AsBytes();
    // An empty value is not a missing one: it stays an empty, non-null value.
    if (bytes.empty()) return "''";
    if (ExtractPicturesFromOleObjects) {
      std::vector<uint8_t> picture;
      if (UnwrapOleObject(bytes, picture)) bytes.swap(picture);
      if (bytes.empty()) return "''";
    }
    return BinaryToHexLiteral(bytes);
  }
  return EightBitTextLiteral(field);
}
