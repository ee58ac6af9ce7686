/*
 * Tests the normalised type text against an ordered chain where the first match wins;
 * PostgresExactCast then chooses by the resulting class alone, so an unmatched type stays Other
 * and gets no cast.
 */
#include "ODBCPostgresTypes.h"

#include <cstdlib>

#include "TextUtils.h"

TPostgresDeclaredType ClassifyPostgresType(const std::string& declaredType) {
  using C = TPostgresTypeClass;
  const std::string t = LowerCase(Trim(declaredType));
  TPostgresDeclaredType d;
  const size_t open = t.find('(');
  d.HasLength = open != std::string::npos;
  const int64_t number = d.HasLength ? std::atoll(t.c_str() + open + 1) : 0;
  // Must come first: "bit(3)[]" would otherwise pass the bit test below.
  if (EndsText("[]", t)) {
    d.Class = C::Array;
  } else if (t == "boolean") {
    d.Class = C::Boolean;
  } else if (t == "money") {
    d.Class = C::Money;
  } else if (StartsStr("bit(", t) || StartsStr("bit varying", t)) {
    d.Varying = StartsStr("bit varying", t);
    d.Length = number;
    // "bit varying(1)" stays a BitString.
    d.Class = !d.Varying && number == 1 ? C::Bit : C::BitString;
  } else if (t == "numeric") {
    d.Class = C::UnboundedNumeric;
  } else if (StartsStr("time", t)) {
    d.Class = C::Time;
    // HasLength decides, not the number, so "time(0)" keeps 0 instead of becoming 6.
    d.Length = d.HasLength ? number : 6;
  }
  return d;
}

std::string PostgresExactCast(const std::string& declaredType) {
  switch (ClassifyPostgresType(declaredType).Class) {
    case TPostgresTypeClass::Money:
      return "numeric";
    case TPostgresTypeClass::Bit:
      return "integer";
    case TPostgresTypeClass::BitString:
      return "text";
    default:
      return {};
  }
}
