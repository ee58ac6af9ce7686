#pragma once
// Variant: a value of one of a few kinds. Empty (never assigned) and Null (SQL NULL)
// are distinct. Text is UTF-8. Exact decimals travel as text (Kind::Decimal) so
// that no value passes through a double on its way to the target.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "DateTime.h"

class Variant {
 public:
  enum class Kind { Empty, Null, Boolean, Integer, Float, Currency, Decimal, Date, String, Bytes };

  Variant() = default;
  static Variant Null() {
    Variant v;
    v.FKind = Kind::Null;
    return v;
  }
  Variant(bool b) : FKind(Kind::Boolean), FValue(int64_t(b)) {}
  Variant(int i) : FKind(Kind::Integer), FValue(int64_t(i)) {}
  Variant(int64_t i) : FKind(Kind::Integer), FValue(i) {}
  Variant(double d) : FKind(Kind::Float), FValue(d) {}
  Variant(const char* s) : FKind(Kind::String), FValue(std::string(s)) {}
  Variant(std::string s) : FKind(Kind::String), FValue(std::move(s)) {}
  static Variant FromDate(TDateTime dt) {
    Variant v(dt);
    v.FKind = Kind::Date;
    return v;
  }
  // Currency: a scaled integer, 4 decimal places (12.5 is 125000).
  static Variant FromCurrency(int64_t scaled) {
    Variant v(scaled);
    v.FKind = Kind::Currency;
    return v;
  }
  // An exact decimal number as text, "-123.4500".
  static Variant FromDecimal(std::string text) {
    Variant v(std::move(text));
    v.FKind = Kind::Decimal;
    return v;
  }
  static Variant FromBytes(std::vector<uint8_t> b) {
    Variant v;
    v.FKind = Kind::Bytes;
    v.FValue = std::move(b);
    return v;
  }

  Kind GetKind() const { return FKind; }
  bool IsEmpty() const { return FKind == Kind::Empty; }
  bool IsNull() const { return FKind == Kind::Null; }
  bool IsEmptyOrNull() const { return FKind == Kind::Empty || FKind == Kind::Null; }

  // Conversions throw EConvertError when the value has no such form. Empty and Null convert
  // to 0, false and "" as Delphi's VarToStr does for text.
  bool AsBoolean() const;
  int64_t AsInteger() const;
  double AsFloat() const;
  TDateTime AsDateTime() const;
  std::string AsString() const;
  std::vector<uint8_t> AsBytes() const;
  int64_t AsCurrencyScaled() const;

  // The text of a String or Decimal value, the bytes of a Bytes value, without a copy;
  // null for any other kind.
  const std::string* TextPtr() const {
    return FKind == Kind::String || FKind == Kind::Decimal ? &std::get<std::string>(FValue) : nullptr;
  }
  const std::vector<uint8_t>* BytesPtr() const {
    return FKind == Kind::Bytes ? &std::get<std::vector<uint8_t>>(FValue) : nullptr;
  }
  // Makes the value a String or Decimal (kind) or Bytes value of these bytes, reusing the
  // memory the value already holds, so that a dataset filling one value per row allocates
  // only when a value outgrows the previous ones.
  void AssignText(Kind kind, const char* data, size_t size);
  void AssignBytes(const uint8_t* data, size_t size);

  bool operator==(const Variant& o) const { return FKind == o.FKind && FValue == o.FValue; }
  bool operator!=(const Variant& o) const { return !(*this == o); }

 private:
  Kind FKind = Kind::Empty;
  std::variant<std::monostate, int64_t, double, std::string, std::vector<uint8_t>> FValue;
};

// Text of a currency value: at most 4 decimals, trailing zeros dropped ("12.5", "-0.0001", "3").
std::string CurrencyToString(int64_t scaled);
// Shortest text that reads back to the same double, with "." as separator.
std::string FloatToStr(double d);
// The text std::to_chars gives a finite double (the shortest that reads back as the same
// double), written at out, which has room for 32 characters; returns its end.
char* ShortestDoubleChars(char* out, double d);
// The double of a plain decimal text ("-" at most, digits, a point with digits after it) of
// at most 15 digits, as std::from_chars reads it; false for any other text, which is left to
// std::from_chars.
bool ShortDecimalToDouble(std::string_view text, double& d);
