/*
 * Stateless helpers for SQL literals, text search and replacement, Variant comparison, run-length
 * decoding and field type names. VarIsOneOf relies on VarEquals for its notion of equality; the
 * others stand alone.
 */
#include "zqQBTextHelpers.h"

#include "Exception.h"
#include "TextUtils.h"

std::string WideQuotedStr(const std::string& text) {
  return "'" + StringReplace(text, "'", "''") + "'";
}

std::string WideDequotedStr(const std::string& text) {
  // Text without a quote at both ends is returned unchanged, as is a lone quote, which is too
  // short to hold a pair.
  if (text.size() < 2 || text.front() != '\'' || text.back() != '\'') return text;
  const std::string inner = text.substr(1, text.size() - 2);
  std::string out;
  size_t i = 0;
  while (i + 1 < inner.size()) {
    out += inner[i];
    i += (inner[i] == '\'' && inner[i + 1] == '\'') ? 2 : 1;
  }
  // The loop needs two characters to look for a doubled quote, so a last single one is added here:
  // "'''" has the inner text "'" and gives "'".
  if (i < inner.size()) out += inner[i];
  return out;
}

bool WideStartsText(const std::string& prefix, const std::string& text) {
  const std::u16string p = Utf8ToUtf16(Utf8Upper(prefix)), t = Utf8ToUtf16(Utf8Upper(text));
  return t.compare(0, p.size(), p) == 0 && t.size() >= p.size();
}

std::string WideReplaceStr(const std::string& text, const std::string& pattern, const std::string& replacement,
                           bool ignoreCase) {
  // An empty pattern would be found at every position without advancing, and the loop below would
  // not end.
  if (pattern.empty()) return text;
  if (!ignoreCase) return StringReplace(text, pattern, replacement, true);
  const std::string upperText = Utf8Upper(text), upperPattern = Utf8Upper(pattern);
  // Hits are found in the uppercase copy but cut from the original text, so the byte offsets must
  // agree. When uppercasing changes a length, the replacement falls back to exact case.
  if (upperText.size() != text.size() || upperPattern.size() != pattern.size())
    return StringReplace(text, pattern, replacement, true);
  std::string out;
  size_t pos = 0;
  for (size_t hit; (hit = upperText.find(upperPattern, pos)) != std::string::npos; pos = hit + pattern.size())
    out += text.substr(pos, hit - pos) + replacement;
  return out + text.substr(pos);
}

namespace {
bool IsNumber(Variant::Kind k) {
  return k == Variant::Kind::Integer || k == Variant::Kind::Float || k == Variant::Kind::Boolean ||
         k == Variant::Kind::Currency || k == Variant::Kind::Decimal;
}
}  // namespace

bool VarEquals(const Variant& a, const Variant& b) {
  // Empty equals only Empty and Null equals only Null, so neither equals the other, an empty text
  // or 0.
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  const auto ka = a.GetKind(), kb = b.GetKind();
  try {
    if (IsNumber(ka) && IsNumber(kb)) return a.AsFloat() == b.AsFloat();
    if (IsNumber(ka) && kb == Variant::Kind::String) return a.AsFloat() == b.AsFloat();
    if (ka == Variant::Kind::String && IsNumber(kb)) return a.AsFloat() == b.AsFloat();
    return a.AsString() == b.AsString();
  } catch (const EConvertError&) {
    // A text that is not a number differs from every number.
    return false;
  }
}

bool VarIsOneOf(const Variant& value, const TzqVariantValues& values) {
  for (const Variant& v : values)
    if (VarEquals(value, v)) return true;
  return false;
}

// The input is pairs of a count less one and a byte value: FF 41 gives 256 bytes of 41, and 00 41
// gives one. An odd length raises before anything is decoded.
std::vector<uint8_t> DecodeRLEString(const std::string& packed) {
  if (packed.size() % 2) throw Exception("Bad encoded string length");
  std::vector<uint8_t> out;
  for (size_t i = 0; i < packed.size(); i += 2)
    out.insert(out.end(), size_t(uint8_t(packed[i])) + 1, uint8_t(packed[i + 1]));
  return out;
}

std::string GetFieldTypeName(int t) {
  // The position in this table is the type code, so the bound of 37 below must follow its size.
  // Codes 15 and 30 share the name "Blob".
  static const char* names[] = {
      "",           "String",    "Smallint",  "Integer",    "Word",      "Boolean",     "Float",   "Currency",
      "BCD",        "Date",      "Time",      "Datetime",   "Bytes",     "Varbytes",    "Autoinc", "Blob",
      "Memo",       "Graphic",   "FmtMemo",   "ParadoxOle", "DBaseOle",  "TypedBinary", "Cursor",  "FixedChar",
      "WideString", "Largeint",  "ATD",       "Array",      "Reference", "Dataset",     "Blob",    "Clob",
      "Variant",    "Interface", "IDispatch", "Guid",       "Timestamp", "FmtBcd"};
  return t >= 0 && t <= 37 ? names[t] : "";
}
