#pragma once
// Our own thin binding of the ODBC 3 call-level interface (unixODBC): the one
// process-wide environment handle, the error type that carries the driver's
// diagnostic records, and the UTF-8 <-> SQLWCHAR conversions of the wide calls.
// The environment is made once (thread-safe); handles made from it belong to the
// object that allocated them and are used by one thread at a time.
#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Exception.h"

// An ODBC call failed. The message holds the diagnostic records as the driver gave them.
class EODBCError : public Exception {
 public:
  EODBCError(const std::string& msg, std::string state = std::string(), SQLINTEGER native = 0)
      : Exception(msg), SQLState(std::move(state)), NativeError(native) {}
  std::string SQLState;    // the first record's state, "" when there is none
  SQLINTEGER NativeError;  // the first record's native code
};

namespace odbc {

// The shared ODBC 3 environment, allocated on first use and kept for the process.
SQLHENV Environment();

// For a program that uses each connection from one thread only, as the console runner does:
// the SQLite library the SQLite driver shares with the process then takes no lock on a
// connection for every call the driver makes. Call it first thing in main, before any
// connection; once SQLite runs it changes nothing.
void SqliteConnectionsOfOneThread();

// SQL functions that every connection of the SQLite library this process shares with the
// SQLite driver has, once Environment ran, each far faster than what SQLite itself offers for
// the same: a REAL value as the shortest text naming the same double (any other value as it
// is); and 1 when a text or binary value among the arguments (at most 127) holds a NUL byte,
// as instr(value, char(0)) > 0 tells for each, else 0.
inline constexpr const char* RealTextFunction = "tv_real_text";
inline constexpr const char* HoldsNulFunction = "tv_holds_nul";
// Every value of a row in one text, which the driver hands on at the cost of one column: the
// first argument a letter for each value after it ("R" for a REAL column, else any), then for
// each value "N" for NULL, "D" and 16 hexadecimal digits (upper case) for a REAL value of an
// "R" column, the bits of its double, else "T" (its text as SQLite writes it), its length in
// bytes in decimal digits, ":" and its text.
// A row that holds a binary value, a text with a NUL or a text of PackedValueLimit bytes or
// more is not packed: its text is UnpackedRowMark alone (such rows are read column by column).
// And 1 when a value among the arguments is such a value, else 0.
// A row of more values than a function takes (SQLite: 127 arguments) is packed in parts:
// PackedPartFunction with letters and values as above writes them into the connection's row
// and gives NULL, its letters after a first "F" for the row's first part, "+" for the others;
// the parts stand first among the arguments of PackedRowFunction, each with the letter "P",
// its first letter, and its own values follow them.
inline constexpr const char* PackedRowFunction = "tv_packed_row";
inline constexpr const char* PackedPartFunction = "tv_packed_part";
inline constexpr const char* UnpackableFunction = "tv_unpackable";
inline constexpr int PackedValueLimit = 65536;
inline constexpr const char* UnpackedRowMark = "U";
// While this thread hands packed rows on (on only around one driver call of a statement that
// steps from row to row as it fetches), the packed row function gives NULL in place of each row
// it packs and keeps the row's text for the thread instead, so that the driver copies none of
// it; a row that is not packed comes as before. TakeHandedRows moves the rows the function was
// called for since handing went on into a THandedRows of the caller.
struct THandedRows {
  std::string Text;                             // the packed texts one after the other
  std::vector<std::pair<size_t, size_t>> Rows;  // where each begins and its size; npos: not packed
  void Clear() {
    Rows.clear();
    Text.clear();
    // A row far beyond the usual keeps no room for the calls after it.
    if (Text.capacity() > size_t(1) << 22) Text = std::string();
  }
};
void HandPackedRows(bool on);
void TakeHandedRows(THandedRows& into);
// A text or binary value of TakenValueSize bytes or more, the first argument, handed to this
// process directly, past the driver: while this thread has taking on (TakeLargeValues), the
// function keeps the value's bytes for the column its second argument names, once per column,
// and gives NULL in its place, so that the driver holds no copy of the value while it fetches
// the row and the row after it; any other value it gives as it is. The third argument says
// which values are taken: 'T' texts, 'B' binary values. The dataset then takes the kept value
// (TakenValue) for the NULL the driver read. Taking is on only around one fetch of a statement
// that steps one row at a time, so the value kept is the fetched row's.
inline constexpr const char* TakeValueFunction = "tv_take";
inline constexpr int TakenValueSize = 65536;
// The same for the value of a text or binary column of a table with rowids in the main database
// of UTF-8 text, read from the table itself by its rowid in pieces (SQLite's incremental reads),
// so that SQLite too holds no copy of it: arguments the rowid, the column (as TakeValueFunction's
// second), which values are taken ('T' or 'B'), the value's type as typeof gives it ("text" or
// "blob"), the table's name and the column's name. Any other value is read as it is, also while
// taking is off. A value that cannot be read fails the statement.
inline constexpr const char* TakeValueAtFunction = "tv_take_at";
// With 'S' for the values taken (binary values only), TakeValueAtFunction reads nothing: the
// value stays in the table, to be read in pieces (ReadStreamedValue) while the row is the
// fetched one, so that this process never holds it whole; TakenValue gives it as empty bytes
// and StreamedValue tells its size.
// Turns taking on (forgetting what an earlier fetch kept and was not taken) or off, for the
// calling thread.
void TakeLargeValues(bool on);
// Moves the value kept for column into text (a text) or bytes (a binary value); false when
// none was kept since taking went on.
bool TakenValue(int column, std::string& text, std::vector<uint8_t>& bytes);
// Lets go of what was kept and not taken.
void ForgetTakenValues();
// The size of the binary value of column that the last fetch left in the table ('S'), once
// TakenValue gave it; false for any other column.
bool StreamedValue(int column, size_t& size);
// Reads n bytes of that value from offset on; raises Exception when it cannot be read (the
// statement that fetched it is over, the row is gone) or ends before them.
void ReadStreamedValue(int column, size_t offset, uint8_t* into, size_t n);

std::basic_string<SQLWCHAR> ToW(const std::string& utf8);
// The length to hand a driver with a statement's text: SQL_NTS (the text ends at its
// terminator) unless the text holds a NUL of its own. The MariaDB driver reads a text of a
// given length one code unit further for each character beyond the Basic Multilingual Plane
// (an emoji, say), past the end of the text.
SQLINTEGER StatementLength(const std::basic_string<SQLWCHAR>& text);
std::string FromW(const SQLWCHAR* text, size_t chars);
// A SQLWCHAR text of a byte length as ODBC reports it (SQL_NTS: up to the terminator).
std::string FromWBytes(const SQLWCHAR* text, SQLLEN bytes);

// The diagnostic text of a return code for a handle: the records for SQL_ERROR and
// SQL_SUCCESS_WITH_INFO, a fixed text for the other codes; "" when there is nothing.
std::string DiagnosticText(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc, std::string* firstState = nullptr,
                           SQLINTEGER* firstNative = nullptr);
inline bool Succeeded(SQLRETURN rc) {
  return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}
// Raises EODBCError with the diagnostic text (prefixed by what, when given) unless rc succeeded.
void Check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const std::string& what = std::string());

// A text fact of SQLGetInfoW; "" when the call fails or the text is empty.
std::string GetInfoText(SQLHDBC dbc, SQLUSMALLINT info);
// A short ASCII fact (a quote or escape character) of the narrow SQLGetInfo; "" when the
// call fails or the text is empty.
std::string GetInfoAscii(SQLHDBC dbc, SQLUSMALLINT info);
// A 32-bit fact of SQLGetInfo; false (value untouched) when the call fails.
bool GetInfoUInt(SQLHDBC dbc, SQLUSMALLINT info, SQLUINTEGER& value);

}  // namespace odbc
