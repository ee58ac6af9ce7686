#pragma once
// The one table of what a PostgreSQL column's declared type (as the server's format_type
// writes it: "bit varying(8)", "numeric", "money", "time(3) with time zone", "integer[]") says
// that the PostgreSQL ODBC driver's answer hides or changes. The catalogue
// (ODBCRefreshCollectionProvider) takes the column's portable type from it, the row reader
// (ODBCInsertExtractor) the type a SELECT casts the column to, so that a column is described
// and read by the same rule. Stateless; any thread.
#include <cstdint>
#include <string>

enum class TPostgresTypeClass {
  Other,             // the driver's own answer stands
  Array,             // any array: the driver reads it as its text
  Boolean,           // however the driver is told to report it
  Money,             // the driver says float: an exact number of cents
  Bit,               // bit(1): one bit
  BitString,         // bit(n > 1), bit varying(n), bit varying: a text of 0s and 1s
  UnboundedNumeric,  // numeric without a precision: any number of digits
  Time,              // time, timestamp (with or without time zone): digits of a second's fraction
};

struct TPostgresDeclaredType {
  TPostgresTypeClass Class = TPostgresTypeClass::Other;
  // Bits of a bit string (0: as many as a value has); fraction digits of a time (6 when the
  // type declares none).
  int64_t Length = 0;
  bool Varying = false;    // a bit varying
  bool HasLength = false;  // the type declares a length or precision ("(" in it)
};

TPostgresDeclaredType ClassifyPostgresType(const std::string& declaredType);

// How a PostgreSQL column of this declared type is read exactly, the one rule of every route
// to an ODBC data source (its own, a provider string on it, a script file written from
// either): the type its SELECT casts it to, empty where the driver's own reading is exact.
// Money, which the driver reads as a float, as its number (in the scale the database's
// lc_monetary gives it); a bit string, of which the driver reads a BIT(n) in a query as one
// bit, as its text of 0s and 1s; a BIT(1) as its integer 0 or 1.
std::string PostgresExactCast(const std::string& declaredType);
