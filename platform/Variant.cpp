/*
 * Converts a Variant between its kinds and turns doubles and scaled currency into text. Each As
 * method switches on FKind and reads the alternative of FValue that belongs to it, so the two
 * members must change together. Boolean, Integer and Currency share the int64_t alternative, Float
 * and Date the double, String and Decimal the text. Conversions without a direct form go through
 * AsFloat or AsString, and failures end in Bad, which throws EConvertError.
 */
#include "Variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Exception.h"

namespace {
const char* KindName(Variant::Kind k) {
  switch (k) {
    case Variant::Kind::Empty:
      return "Empty";
    case Variant::Kind::Null:
      return "Null";
    case Variant::Kind::Boolean:
      return "Boolean";
    case Variant::Kind::Integer:
      return "Integer";
    case Variant::Kind::Float:
      return "Float";
    case Variant::Kind::Currency:
      return "Currency";
    case Variant::Kind::Decimal:
      return "Decimal";
    case Variant::Kind::Date:
      return "Date";
    case Variant::Kind::String:
      return "String";
    case Variant::Kind::Bytes:
      return "Bytes";
  }
  return "?";
}
// Being noreturn, it lets the conversion functions end in this call without a return value.
[[noreturn]] void Bad(Variant::Kind from, const char* to) {
  throw EConvertError(std::string("Could not convert variant of type (") + KindName(from) + ") into type (" + to + ")");
}
}  // namespace

std::string FloatToStr(double d) {
  // Handled before std::to_chars, which would spell these values in lower case.
  if (std::isnan(d)) return "NAN";
  if (std::isinf(d)) return d > 0 ? "INF" : "-INF";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  // std::to_chars writes no terminator, so the string is built from the end pointer.
  return std::string(buf, r.ptr);
}

char* ShortestDoubleChars(char* out, double d) {
  // A value from 0.001 to 1e11 of at most four decimals (most stored amounts, rates and
  // measures) is written from the integer of its digits: when n / 10^4 rounds to d, the text
  // of n / 10^k, the trailing zeros of n taken off, is the shortest that reads back as d,
  // since below 1e11 the doubles lie closer than 10^-4; in this range fixed notation is also
  // no longer than the exponent form, which std::to_chars would choose otherwise (below 0.001
  // "1e-04" is shorter than "0.0001").
  const double a = std::fabs(d);
  // Whole numbers are kept out because the zero-stripping loop relies on a non-zero decimal to
  // stop it. The upper bound keeps scaled below 1e15, where a double holds every integer exactly.
  if (a >= 0.001 && a < 1e11 && std::trunc(a) != a) {
    const double scaled = std::nearbyint(a * 1e4);
    // Passes only when four decimals reproduce the value. 12.5 gives 125000, which is stripped to
    // n = 125 with decimals = 1 and written as "12.5".
    if (scaled / 1e4 == a) {
      auto n = static_cast<uint64_t>(scaled);
      int decimals = 4;
      while (n % 10 == 0) n /= 10, --decimals;  // not an integer: a digit after the point stays
      // Written backwards into a room of its own, then moved in one piece.
      char room[24];
      char* p = room + sizeof room;
      for (int k = 0; k < decimals; ++k, n /= 10) *--p = char('0' + n % 10);
      *--p = '.';
      // A do loop, so that a zero still appears before the point: 0.05 has n = 0 by now and must
      // become "0.05".
      do *--p = char('0' + n % 10);
      while (n /= 10);
      if (d < 0) *--p = '-';
      const size_t size = size_t(room + sizeof room - p);
      std::memcpy(out, p, size);
      return out + size;
    }
  }
  return std::to_chars(out, out + 32, d).ptr;
}

// Gathers all digits into n and counts those after the point: "12.5" gives 125 / 10. Texts such as
// ".5", "5.", "+1" or "1e3" return false, and d is then left untouched.
bool ShortDecimalToDouble(std::string_view text, double& d) {
  // The integer of the digits and the power of ten that divides it are both exact doubles (up
  // to 10^15 and 10^22), so their quotient is the double nearest to the decimal, as
  // std::from_chars rounds it.
  static constexpr double kPowers[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  uint64_t n = 0;
  int digits = 0, decimals = 0;
  const char* const first = p;
  for (; p != end && *p >= '0' && *p <= '9'; ++p) n = n * 10 + uint64_t(*p - '0'), ++digits;
  if (p == first) return false;
  if (p != end && *p == '.') {
    const char* const point = ++p;
    for (; p != end && *p >= '0' && *p <= '9'; ++p) n = n * 10 + uint64_t(*p - '0'), ++digits;
    decimals = int(p - point);
    if (decimals == 0) return false;
  }
  // Leading zeros count as digits too. The limit also discards any n that wrapped on a long text
  // and keeps decimals within kPowers.
  if (p != end || digits > 15) return false;
  const double value = double(n) / kPowers[decimals];
  d = negative ? -value : value;
  return true;
}

std::string CurrencyToString(int64_t scaled) {
  const bool neg = scaled < 0;
  // Negating in unsigned arithmetic gives the right magnitude even for the smallest int64_t, whose
  // negative does not fit the signed type.
  const uint64_t a = neg ? uint64_t(0) - uint64_t(scaled) : uint64_t(scaled);
  std::string s = std::to_string(a / 10000);
  uint64_t frac = a % 10000;
  if (frac) {
    char buf[8];
    // The padding keeps zeros after the point: 10500 has frac 500, written "0500" and trimmed to
    // "05", giving "1.05".
    std::snprintf(buf, sizeof buf, "%04llu", static_cast<unsigned long long>(frac));
    std::string f(buf);
    while (!f.empty() && f.back() == '0') f.pop_back();
    s += "." + f;
  }
  // The sign is added from neg because the whole part may be 0, as in "-0.0001".
  return neg ? "-" + s : s;
}

bool Variant::AsBoolean() const {
  switch (FKind) {
    case Kind::Empty:
    case Kind::Null:
      return false;
    case Kind::Boolean:
    case Kind::Integer:
    case Kind::Currency:
      return std::get<int64_t>(FValue) != 0;
    case Kind::Float:
    case Kind::Date:
      return std::get<double>(FValue) != 0;
    case Kind::String:
    case Kind::Decimal: {
      const auto& s = std::get<std::string>(FValue);
      if (s == "True" || s == "true" || s == "TRUE") return true;
      if (s == "False" || s == "false" || s == "FALSE") return false;
      // Other text counts as a number: "0" is false and "2" is true, while "yes" throws from
      // AsFloat and so names Double as the target type.
      return AsFloat() != 0;
    }
    case Kind::Bytes:
      break;
  }
  Bad(FKind, "Boolean");
}

int64_t Variant::AsInteger() const {
  switch (FKind) {
    case Kind::Empty:
    case Kind::Null:
      return 0;
    case Kind::Boolean:
    case Kind::Integer:
      return std::get<int64_t>(FValue);
    case Kind::Currency:
      // llround takes halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
      return std::llround(double(std::get<int64_t>(FValue)) / 10000.0);
    case Kind::Float:
    case Kind::Date:
      return std::llround(std::get<double>(FValue));
    case Kind::String:
    case Kind::Decimal: {
      const auto& s = std::get<std::string>(FValue);
      int64_t v = 0;
      // Whole integers are read directly because a double would lose digits above 2^53:
      // "9007199254740993" would come back ending in 2. Text such as "12.5" stops at the point and
      // falls through to rounding, giving 13.
      auto r = std::from_chars(s.data(), s.data() + s.size(), v);
      if (r.ec == std::errc() && r.ptr == s.data() + s.size()) return v;
      return std::llround(AsFloat());
    }
    case Kind::Bytes:
      break;
  }
  Bad(FKind, "Integer");
}

double Variant::AsFloat() const {
  switch (FKind) {
    case Kind::Empty:
    case Kind::Null:
      return 0;
    case Kind::Boolean:
    case Kind::Integer:
      return double(std::get<int64_t>(FValue));
    case Kind::Currency:
      return double(std::get<int64_t>(FValue)) / 10000.0;
    case Kind::Float:
    case Kind::Date:
      return std::get<double>(FValue);
    case Kind::String:
    case Kind::Decimal: {
      const auto& s = std::get<std::string>(FValue);
      char* end = nullptr;
      double d = std::strtod(s.c_str(), &end);
      // The entire text must be consumed, so "12x" throws. The empty test is needed because strtod
      // then also stops at the terminator.
      if (!s.empty() && end && *end == 0) return d;
      Bad(FKind, "Double");
    }
    case Kind::Bytes:
      break;
  }
  Bad(FKind, "Double");
}

// A String must be an ISO date, and numeric text in it is not tried as a number. The other kinds
// except Bytes, Decimal included, use their numeric value as the date, so Empty and Null give 0.
TDateTime Variant::AsDateTime() const {
  if (FKind == Kind::String) {
    TDateTime dt;
    if (TryISOToDateTime(std::get<std::string>(FValue), dt)) return dt;
    Bad(FKind, "Date");
  }
  if (FKind == Kind::Bytes) Bad(FKind, "Date");
  return AsFloat();
}

std::string Variant::AsString() const {
  switch (FKind) {
    case Kind::Empty:
    case Kind::Null:
      return "";
    case Kind::Boolean:
      return std::get<int64_t>(FValue) ? "True" : "False";
    case Kind::Integer:
      return std::to_string(std::get<int64_t>(FValue));
    case Kind::Currency:
      return CurrencyToString(std::get<int64_t>(FValue));
    case Kind::Float:
      return FloatToStr(std::get<double>(FValue));
    case Kind::Date:
      return DateTimeToISO(std::get<double>(FValue));
    case Kind::String:
    case Kind::Decimal:
      return std::get<std::string>(FValue);
    case Kind::Bytes: {
      const auto& b = std::get<std::vector<uint8_t>>(FValue);
      // The bytes are copied uninterpreted, so the result need not be valid UTF-8.
      return std::string(b.begin(), b.end());
    }
  }
  return "";
}

std::vector<uint8_t> Variant::AsBytes() const {
  if (FKind == Kind::Bytes) return std::get<std::vector<uint8_t>>(FValue);
  if (FKind == Kind::Empty || FKind == Kind::Null) return {};
  // Other kinds give the bytes of their text, not of their memory: Integer 12 becomes the two
  // characters '1' and '2'.
  const std::string s = AsString();
  return std::vector<uint8_t>(s.begin(), s.end());
}

int64_t Variant::AsCurrencyScaled() const {
  // Returned as stored, so a currency value never passes through a double. Other kinds are rounded
  // to four decimals: the text "12.5" gives 125000.
  if (FKind == Kind::Currency) return std::get<int64_t>(FValue);
  return std::llround(AsFloat() * 10000.0);
}

// Pass only String or Decimal as kind: TextPtr and the As methods pick the alternative by FKind,
// and std::get throws when it does not match FValue.
void Variant::AssignText(Kind kind, const char* data, size_t size) {
  if (auto* text = std::get_if<std::string>(&FValue))
    text->assign(data, size);
  else
    FValue = std::string(data, size);
  // Set last, so that if the allocation above throws, FKind still describes what FValue holds.
  FKind = kind;
}

// The held memory is reused only if the value already holds bytes; coming from text, the string is
// replaced by a new vector.
void Variant::AssignBytes(const uint8_t* data, size_t size) {
  if (auto* bytes = std::get_if<std::vector<uint8_t>>(&FValue))
    bytes->assign(data, data + size);
  else
    FValue = std::vector<uint8_t>(data, data + size);
  FKind = Kind::Bytes;
}
