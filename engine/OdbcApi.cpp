#include "OdbcApi.h"

#include <langinfo.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "TextUtils.h"
#include "Variant.h"

namespace {

// The SQL function RealTextFunction names: a REAL value as the shortest text that reads back
// as the same double ("Inf" and "-Inf" for the infinite ones, as SQLite writes them); any
// other value as it is.
void RealText(sqlite3_context* context, int, sqlite3_value** args) {
  sqlite3_value* v = args[0];
  if (sqlite3_value_type(v) != SQLITE_FLOAT) return sqlite3_result_value(context, v);
  const double d = sqlite3_value_double(v);
  if (std::isinf(d)) return sqlite3_result_text(context, d < 0 ? "-Inf" : "Inf", -1, SQLITE_STATIC);
  char text[32];
  sqlite3_result_text(context, text, int(ShortestDoubleChars(text, d) - text), SQLITE_TRANSIENT);
}

// The SQL function HoldsNulFunction names: 1 when a text or binary value among its arguments
// holds a NUL byte, else 0.
void HoldsNul(sqlite3_context* context, int count, sqlite3_value** args) {
  for (int i = 0; i < count; ++i) {
    const int type = sqlite3_value_type(args[i]);
    if (type != SQLITE_TEXT && type != SQLITE_BLOB) continue;
    const void* bytes =
        type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(args[i])) : sqlite3_value_blob(args[i]);
    const int size = sqlite3_value_bytes(args[i]);
    if (bytes && size > 0 && std::memchr(bytes, 0, size_t(size))) return sqlite3_result_int(context, 1);
  }
  sqlite3_result_int(context, 0);
}

// A row's packed text, written at the end of a buffer kept for the connection: its room grows
// to the largest row and stays, so that a row is written without a check of the room per byte.
struct TPackedText {
  std::string Room;  // its size is the room; the first Used bytes are the text
  size_t Used = 0;
  bool PartUnpacked = false;  // a part of the row being written held a value that cannot be packed
  char* Take(size_t n) {
    if (Room.size() - Used < n) Room.resize(std::max(Room.size() * 2, Used + n));
    char* at = Room.data() + Used;
    Used += n;
    return at;
  }
  // kind, the size in decimal digits and ':', then the size bytes of text.
  void Head(char kind, size_t size, const char* text) {
    // Room for the longest head, which is written in place.
    constexpr size_t kLongestHead = 1 + 20 + 1;
    if (Room.size() - Used < kLongestHead + size) Room.resize(std::max(Room.size() * 2, Used + kLongestHead + size));
    char* at = Room.data() + Used;
    *at = kind;
    char* bytes;
    if (size < 10) {
      at[1] = char('0' + size);
      bytes = at + 2;
    } else if (size < 100) {
      at[1] = char('0' + size / 10);
      at[2] = char('0' + size % 10);
      bytes = at + 3;
    } else {
      bytes = std::to_chars(at + 1, at + kLongestHead - 1, size).ptr;
    }
    *bytes++ = ':';
    CopyBytes(bytes, text, size);
    Used = size_t(bytes - Room.data()) + size;
  }
  // Most values are short: copied in two overlapping pieces of a fixed size, within the text.
  static void CopyBytes(char* to, const char* from, size_t n) {
    if (n >= 8 && n <= 16) {
      std::memcpy(to, from, 8);
      std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
      std::memcpy(to, from, 4);
      std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0 && n < 4) {
      to[0] = from[0];
      to[n / 2] = from[n / 2];
      to[n - 1] = from[n - 1];
    } else if (n > 16) {
      std::memcpy(to, from, n);
    }
  }
};

// The two hexadecimal digits (upper case) of each byte value.
struct THexPairs {
  char Pair[512];
  constexpr THexPairs() : Pair{} {
    constexpr char kHex[] = "0123456789ABCDEF";
    for (int b = 0; b < 256; ++b) Pair[2 * b] = kHex[b >> 4], Pair[2 * b + 1] = kHex[b & 15];
  }
};
constexpr THexPairs kHexPairs;

// The 16 hexadecimal digits of 64 bits, the highest first, two at a time.
void WriteHexBits(char* out, uint64_t bits) {
  for (int b = 0; b < 8; ++b) std::memcpy(out + 2 * b, &kHexPairs.Pair[2 * ((bits >> (56 - 8 * b)) & 0xFF)], 2);
}

// The rows the packed row function hands on past the driver, on this thread, since handing
// went on.
struct TThreadHandedRows : odbc::THandedRows {
  bool On = false;
};
TThreadHandedRows& HandedRows() {
  thread_local TThreadHandedRows handed;
  return handed;
}

// A row the packed row function does not pack: only marked, and counted among the rows handed on.
void Unpacked(sqlite3_context* context) {
  TThreadHandedRows& handed = HandedRows();
  if (handed.On) handed.Rows.emplace_back(std::string::npos, 0);
  sqlite3_result_text(context, odbc::UnpackedRowMark, 1, SQLITE_STATIC);
}

// Writes a value of a packed row; false for one that cannot be packed.
bool PackValue(TPackedText& out, sqlite3_value* v, bool real) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      *out.Take(1) = 'N';
      return true;
    case SQLITE_INTEGER: {
      char number[24];
      const char* end = std::to_chars(number, number + sizeof number, sqlite3_value_int64(v)).ptr;
      out.Head('T', size_t(end - number), number);
      return true;
    }
    case SQLITE_FLOAT:
      if (real) {
        // The double's bits, which the reader takes as they are: no text to write and read.
        const double d = sqlite3_value_double(v);
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        char* hex = out.Take(17);
        *hex = 'D';
        WriteHexBits(hex + 1, bits);
        return true;
      }
      [[fallthrough]];
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
      const size_t size = text ? size_t(std::max(sqlite3_value_bytes(v), 0)) : 0;
      if (size >= size_t(odbc::PackedValueLimit) || (size > 0 && std::memchr(text, 0, size))) return false;
      out.Head('T', size, text);
      return true;
    }
    default:
      return false;  // a binary value
  }
}

// The values of args from 1 on, by the letters of args[0] from its offset on.
bool PackValues(TPackedText& out, int count, sqlite3_value** args, size_t offset) {
  const auto* kinds = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
  const size_t kindCount = kinds ? size_t(std::max(sqlite3_value_bytes(args[0]), 0)) : 0;
  for (int i = 1; i < count; ++i) {
    const size_t k = offset + size_t(i - 1);
    const char kind = k < kindCount ? kinds[k] : '.';
    if (kind == 'P') continue;  // a part, written already
    if (!PackValue(out, args[i], kind == 'R')) return false;
  }
  return true;
}

void PackedPart(sqlite3_context* context, int count, sqlite3_value** args) {
  TPackedText& out = *static_cast<TPackedText*>(sqlite3_user_data(context));
  const auto* kinds = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
  // The first part of a row begins it anew (also after a row a failure left unfinished).
  if (kinds && kinds[0] == 'F') out.Used = 0, out.PartUnpacked = false;
  if (!out.PartUnpacked && !PackValues(out, count, args, 1)) out.PartUnpacked = true;
  sqlite3_result_null(context);
}

void PackedRow(sqlite3_context* context, int count, sqlite3_value** args) {
  // The connection's buffer, reused for every row; the parts of a row wrote into it first.
  TPackedText& out = *static_cast<TPackedText*>(sqlite3_user_data(context));
  if (count < 1) return sqlite3_result_text(context, "", 0, SQLITE_STATIC);
  const auto* kinds = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
  const bool parts = count > 1 && kinds && kinds[0] == 'P';
  if (!parts) out.Used = 0, out.PartUnpacked = false;
  const bool packed = !out.PartUnpacked && PackValues(out, count, args, 0);
  out.PartUnpacked = false;
  // A row that cannot be packed is only marked.
  if (!packed) return Unpacked(context);
  TThreadHandedRows& handed = HandedRows();
  if (handed.On) {
    // Kept for the reader, which takes the rows of the call when it returns.
    handed.Rows.emplace_back(handed.Text.size(), out.Used);
    handed.Text.append(out.Room.data(), out.Used);
    return sqlite3_result_null(context);
  }
  // With its terminator (a packed row holds no NUL), so that SQLite need not copy the text
  // again to end it when the driver asks for it.
  *out.Take(1) = '\0';
  sqlite3_result_text(context, out.Room.data(), -1, SQLITE_TRANSIENT);
}

void Unpackable(sqlite3_context* context, int count, sqlite3_value** args) {
  for (int i = 0; i < count; ++i) {
    const int type = sqlite3_value_type(args[i]);
    if (type == SQLITE_NULL || type == SQLITE_INTEGER || type == SQLITE_FLOAT) continue;
    if (type == SQLITE_BLOB) return sqlite3_result_int(context, 1);
    const void* text = sqlite3_value_text(args[i]);
    const int size = sqlite3_value_bytes(args[i]);
    if (size >= odbc::PackedValueLimit || (text && size > 0 && std::memchr(text, 0, size_t(size))))
      return sqlite3_result_int(context, 1);
  }
  sqlite3_result_int(context, 0);
}

// The values TakeValue kept on this thread, by column, while taking is on.
struct TTakenValue {
  int Column = 0;
  bool IsBytes = false;
  std::string Text;
  std::vector<uint8_t> Bytes;
  // A binary value left in the table: its size, the reader (an index of Readers) and row.
  bool Streamed = false;
  size_t Size = 0;
  size_t Reader = 0;
  sqlite3_int64 Rowid = 0;
};
// A column's incremental read of TakeValueAt, moved from row to row.
struct TBlobReader {
  sqlite3* Db = nullptr;
  std::string Table, Column;
  sqlite3_blob* Blob = nullptr;
  sqlite3_int64 Rowid = 0;  // the row Blob reads
};
struct TTakenValues {
  bool On = false;
  std::vector<TTakenValue> Values;
  std::vector<TTakenValue> Streamed;  // given out by TakenValue, read by ReadStreamedValue
  std::vector<TBlobReader> Readers;
  std::string Small;  // a value read and handed back
  ~TTakenValues() { CloseReaders(); }
  void CloseReaders() {
    for (TBlobReader& r : Readers)
      if (r.Blob) sqlite3_blob_close(r.Blob);
    Readers.clear();
    Streamed.clear();
  }
};
TTakenValues& TakenValues() {
  thread_local TTakenValues taken;
  return taken;
}

void TakeValue(sqlite3_context* context, int count, sqlite3_value** args) {
  if (count < 1) return sqlite3_result_null(context);
  sqlite3_value* v = args[0];
  TTakenValues& taken = TakenValues();
  const int type = sqlite3_value_type(v);
  if (taken.On && count >= 3 && (type == SQLITE_TEXT || type == SQLITE_BLOB)) {
    const int column = sqlite3_value_int(args[1]);
    const auto* kind = reinterpret_cast<const char*>(sqlite3_value_text(args[2]));
    const bool bytes = type == SQLITE_BLOB;
    const bool wanted = kind && *kind == (bytes ? 'B' : 'T');
    const bool kept = std::any_of(taken.Values.begin(), taken.Values.end(),
                                  [&](const TTakenValue& value) { return value.Column == column; });
    const void* data = wanted && !kept ? (bytes ? sqlite3_value_blob(v) : sqlite3_value_text(v)) : nullptr;
    const int size = data ? sqlite3_value_bytes(v) : 0;
    if (data && size >= odbc::TakenValueSize) {
      TTakenValue& value = taken.Values.emplace_back();
      value.Column = column;
      value.IsBytes = bytes;
      const auto* at = static_cast<const char*>(data);
      if (bytes)
        value.Bytes.assign(at, at + size);
      else
        value.Text.assign(at, size_t(size));
      return sqlite3_result_null(context);
    }
  }
  sqlite3_result_value(context, v);
}

// Points the reader at the row, opening it where it has no handle or the handle cannot move
// there; false (no handle) when the row cannot be read.
bool MoveReader(TBlobReader& reader, sqlite3_int64 rowid) {
  if (reader.Blob && reader.Rowid == rowid) return true;
  int rc = reader.Blob ? sqlite3_blob_reopen(reader.Blob, rowid) : SQLITE_ERROR;
  if (rc != SQLITE_OK) {
    if (reader.Blob) sqlite3_blob_close(reader.Blob);
    reader.Blob = nullptr;
    rc = sqlite3_blob_open(reader.Db, "main", reader.Table.c_str(), reader.Column.c_str(), rowid, 0, &reader.Blob);
    if (rc != SQLITE_OK) {
      if (reader.Blob) sqlite3_blob_close(reader.Blob);
      reader.Blob = nullptr;
      return false;
    }
  }
  reader.Rowid = rowid;
  return true;
}

void TakeValueAt(sqlite3_context* context, int count, sqlite3_value** args) {
  if (count < 6) return sqlite3_result_error(context, "tv_take_at takes six arguments", -1);
  sqlite3* db = sqlite3_context_db_handle(context);
  const sqlite3_int64 rowid = sqlite3_value_int64(args[0]);
  const int column = sqlite3_value_int(args[1]);
  const auto* kind = reinterpret_cast<const char*>(sqlite3_value_text(args[2]));
  const auto* type = reinterpret_cast<const char*>(sqlite3_value_text(args[3]));
  const auto* table = reinterpret_cast<const char*>(sqlite3_value_text(args[4]));
  const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(args[5]));
  if (!type || !table || !name) return sqlite3_result_error(context, "tv_take_at: an argument is NULL", -1);
  const bool bytes = std::strcmp(type, "blob") == 0;
  if (!bytes && std::strcmp(type, "text") != 0)
    return sqlite3_result_error(context, "tv_take_at reads text and binary values only", -1);
  TTakenValues& taken = TakenValues();
  auto reader = std::find_if(taken.Readers.begin(), taken.Readers.end(),
                             [&](const TBlobReader& r) { return r.Db == db && r.Table == table && r.Column == name; });
  if (reader == taken.Readers.end()) {
    taken.Readers.push_back({db, table, name, nullptr});
    reader = taken.Readers.end() - 1;
  }
  if (!MoveReader(*reader, rowid)) {
    const std::string why = std::string("tv_take_at: ") + sqlite3_errmsg(db);
    return sqlite3_result_error(context, why.c_str(), -1);
  }
  const int size = sqlite3_blob_bytes(reader->Blob);
  const bool kept = std::any_of(taken.Values.begin(), taken.Values.end(),
                                [&](const TTakenValue& value) { return value.Column == column; });
  const bool streamed = bytes && kind && *kind == 'S';
  const bool take =
      taken.On && kind && (*kind == (bytes ? 'B' : 'T') || streamed) && !kept && size >= odbc::TakenValueSize;
  if (take && streamed) {
    // Left in the table, to be read in pieces where it goes.
    TTakenValue& value = taken.Values.emplace_back();
    value.Column = column;
    value.IsBytes = true;
    value.Streamed = true;
    value.Size = size_t(size);
    value.Reader = size_t(reader - taken.Readers.begin());
    value.Rowid = rowid;
    return sqlite3_result_null(context);
  }
  char* into = nullptr;
  if (take) {
    TTakenValue& value = taken.Values.emplace_back();
    value.Column = column;
    value.IsBytes = bytes;
    if (bytes) {
      value.Bytes.resize(size_t(size));
      into = reinterpret_cast<char*>(value.Bytes.data());
    } else {
      value.Text.resize(size_t(size));
      into = value.Text.data();
    }
  } else {
    taken.Small.resize(size_t(size));
    into = taken.Small.data();
  }
  if (size > 0 && sqlite3_blob_read(reader->Blob, into, size, 0) != SQLITE_OK) {
    const std::string why = std::string("tv_take_at: ") + sqlite3_errmsg(db);
    if (take) taken.Values.pop_back();
    return sqlite3_result_error(context, why.c_str(), -1);
  }
  if (take) return sqlite3_result_null(context);
  if (bytes) return sqlite3_result_blob(context, taken.Small.data(), size, SQLITE_TRANSIENT);
  sqlite3_result_text(context, taken.Small.data(), size, SQLITE_TRANSIENT);
  // A value far beyond the usual keeps no room for the rows after it.
  if (taken.Small.capacity() > size_t(odbc::TakenValueSize) * 4) taken.Small = std::string();
}

int AddOwnFunctions(sqlite3* db, char**, const sqlite3_api_routines*) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  sqlite3_create_function_v2(db, odbc::RealTextFunction, 1, flags, nullptr, RealText, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, odbc::HoldsNulFunction, -1, flags, nullptr, HoldsNul, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, odbc::UnpackableFunction, -1, flags, nullptr, Unpackable, nullptr, nullptr, nullptr);
  // The parts of a row write into the buffer of the row's function, which frees it; they keep
  // what they read for the row's call, so they are not deterministic.
  auto* packed = new TPackedText();
  sqlite3_create_function_v2(db, odbc::PackedRowFunction, -1, flags, packed, PackedRow, nullptr, nullptr,
                             [](void* buffer) { delete static_cast<TPackedText*>(buffer); });
  sqlite3_create_function_v2(db, odbc::PackedPartFunction, -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, packed, PackedPart,
                             nullptr, nullptr, nullptr);
  // Not deterministic: it keeps what it reads, for each row.
  sqlite3_create_function_v2(db, odbc::TakeValueFunction, 3, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, TakeValue,
                             nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, odbc::TakeValueAtFunction, 6, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, TakeValueAt,
                             nullptr, nullptr, nullptr);
  return SQLITE_OK;
}

}  // namespace

namespace odbc {

SQLHENV Environment() {
  static SQLHENV env = [] {
    // The driver manager converts between the wide calls and 8-bit drivers in the codeset of
    // LC_CTYPE; without UTF-8 there every character outside ASCII would be lost.
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0 && !std::setlocale(LC_CTYPE, "C.UTF-8"))
      std::setlocale(LC_CTYPE, "en_US.UTF-8");
    // The SQLite driver uses the process's SQLite library. Its memory statistics (which no
    // part of this program reads) take a lock around every allocation, and the driver
    // allocates for every value it reads: they are turned off before the first driver
    // starts SQLite. Once SQLite runs, the call is refused and changes nothing.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    // Every SQLite connection opened from now on, the driver's too, has the functions that
    // write a REAL value's text and look for NUL bytes (OdbcApi.h).
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&AddOwnFunctions));
    SQLHENV h = SQL_NULL_HENV;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
      throw EODBCError("Can not load ODBC client. Is it installed? (libodbc.so.2)");
    SQLRETURN rc = SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    Check(rc, SQL_HANDLE_ENV, h, "SQLSetEnvAttr: ");
    return h;
  }();
  return env;
}

void HandPackedRows(bool on) {
  TThreadHandedRows& handed = HandedRows();
  handed.On = on;
  if (on) handed.Clear();
}

void TakeHandedRows(THandedRows& into) {
  TThreadHandedRows& handed = HandedRows();
  into.Clear();
  std::swap(into.Text, handed.Text);
  std::swap(into.Rows, handed.Rows);
}

void TakeLargeValues(bool on) {
  TTakenValues& taken = TakenValues();
  taken.On = on;
  if (on) {
    taken.Values.clear();
    taken.Streamed.clear();
  }
}

bool TakenValue(int column, std::string& text, std::vector<uint8_t>& bytes) {
  TTakenValues& taken = TakenValues();
  auto& values = taken.Values;
  for (auto i = values.begin(); i != values.end(); ++i)
    if (i->Column == column) {
      if (i->Streamed) {
        bytes.clear();
        taken.Streamed.push_back(std::move(*i));
      } else if (i->IsBytes) {
        bytes = std::move(i->Bytes);
      } else {
        text = std::move(i->Text);
      }
      values.erase(i);
      return true;
    }
  return false;
}

void ForgetTakenValues() {
  TakenValues().Values = {};
  // The incremental reads hold the connection's read of the table: they end with the statement.
  TakenValues().CloseReaders();
}

bool StreamedValue(int column, size_t& size) {
  for (const TTakenValue& value : TakenValues().Streamed)
    if (value.Column == column) {
      size = value.Size;
      return true;
    }
  return false;
}

void ReadStreamedValue(int column, size_t offset, uint8_t* into, size_t n) {
  TTakenValues& taken = TakenValues();
  const auto value = std::find_if(taken.Streamed.begin(), taken.Streamed.end(),
                                  [&](const TTakenValue& v) { return v.Column == column; });
  if (value == taken.Streamed.end() || value->Reader >= taken.Readers.size())
    throw Exception("The value of column " + std::to_string(column + 1) + " is no longer in reach of its statement");
  if (offset > value->Size || n > value->Size - offset)
    throw Exception("The value of column " + std::to_string(column + 1) + " holds " + std::to_string(value->Size) +
                    " bytes, not " + std::to_string(offset + n));
  TBlobReader& reader = taken.Readers[value->Reader];
  if (n == 0) return;
  // The value must still be the one the fetch measured: the row may have changed under a
  // connection of its own.
  if (!MoveReader(reader, value->Rowid) || size_t(sqlite3_blob_bytes(reader.Blob)) != value->Size ||
      sqlite3_blob_read(reader.Blob, into, int(n), int(offset)) != SQLITE_OK)
    throw Exception("The value of column " + std::to_string(column + 1) + " could not be read from table " +
                    reader.Table + ": " + sqlite3_errmsg(reader.Db));
}

void SqliteConnectionsOfOneThread() {
  sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
}

std::basic_string<SQLWCHAR> ToW(const std::string& utf8) {
  const std::u16string u = Utf8ToUtf16(utf8);
  return std::basic_string<SQLWCHAR>(u.begin(), u.end());
}

SQLINTEGER StatementLength(const std::basic_string<SQLWCHAR>& text) {
  return text.find(SQLWCHAR(0)) == std::basic_string<SQLWCHAR>::npos ? SQL_NTS : SQLINTEGER(text.size());
}

std::string FromW(const SQLWCHAR* text, size_t chars) {
  std::u16string u(chars, u'\0');
  for (size_t i = 0; i < chars; ++i) u[i] = static_cast<char16_t>(text[i]);
  return Utf16ToUtf8(u);
}

std::string FromWBytes(const SQLWCHAR* text, SQLLEN bytes) {
  size_t n = 0;
  if (bytes == SQL_NTS) {
    while (text[n]) ++n;
  } else if (bytes > 0) {
    n = static_cast<size_t>(bytes) / sizeof(SQLWCHAR);
  }
  return FromW(text, n);
}

std::string DiagnosticText(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc, std::string* firstState,
                           SQLINTEGER* firstNative) {
  switch (rc) {
    case SQL_ERROR:
    case SQL_SUCCESS_WITH_INFO:
      break;
    case SQL_STILL_EXECUTING:
      return "SQL_STILL_EXECUTING";
    case SQL_NEED_DATA:
      return "SQL_NEED_DATA";
    case SQL_NO_DATA:
      return "SQL_NO_DATA";
    case SQL_INVALID_HANDLE:
      return "SQL_INVALID_HANDLE";
    default:
      return Format("Unknown ODBC error. SQL return code: %X.", unsigned(rc));
  }
  std::string text;
  for (SQLSMALLINT n = 1;; ++n) {
    SQLWCHAR state[6] = {0};
    SQLWCHAR msg[1024] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    if (SQLGetDiagRecW(handleType, handle, n, state, &native, msg, 1024, &len) != SQL_SUCCESS) break;
    const std::string st = FromW(state, 5);
    if (n == 1) {
      if (firstState) *firstState = st;
      if (firstNative) *firstNative = native;
    }
    if (!text.empty()) text += "\r\n";
    const std::string m = FromWBytes(msg, SQL_NTS);
    text += m.empty() ? std::string("Unknown ODBC error.\r\n") : m + "\r\n";
    if (native != 0) text += Format("Error code: %X\r\n", unsigned(native));
    text += "SQLSTATE: " + st + "\r\n";
  }
  return text;
}

void Check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const std::string& what) {
  if (Succeeded(rc)) return;
  std::string state;
  SQLINTEGER native = 0;
  std::string text = DiagnosticText(handleType, handle, rc, &state, &native);
  if (text.empty()) text = Format("ODBC call failed (return code %d)", int(rc));
  throw EODBCError(what + text, state, native);
}

std::string GetInfoText(SQLHDBC dbc, SQLUSMALLINT info) {
  SQLWCHAR buf[512] = {0};
  SQLSMALLINT len = 0;
  if (!Succeeded(SQLGetInfoW(dbc, info, buf, sizeof buf - sizeof(SQLWCHAR), &len)) || len <= 0) return std::string();
  const size_t chars = std::min<size_t>(size_t(len) / sizeof(SQLWCHAR), 511);
  return FromW(buf, chars);
}

std::string GetInfoAscii(SQLHDBC dbc, SQLUSMALLINT info) {
  // The narrow call: an ANSI driver writes straight into this zeroed buffer. Through the
  // wide call the driver manager measures the driver's answer with strlen, and some
  // drivers (MDBTools for SQL_IDENTIFIER_QUOTE_CHAR) leave it without a terminator.
  SQLCHAR buf[64] = {0};
  SQLSMALLINT len = 0;
  if (!Succeeded(SQLGetInfo(dbc, info, buf, sizeof buf - 1, &len)) || len <= 0) return std::string();
  return std::string(reinterpret_cast<const char*>(buf), std::min<size_t>(size_t(len), sizeof buf - 1));
}

bool GetInfoUInt(SQLHDBC dbc, SQLUSMALLINT info, SQLUINTEGER& value) {
  SQLUINTEGER v = 0;
  if (!Succeeded(SQLGetInfoW(dbc, info, &v, sizeof v, nullptr))) return false;
  value = v;
  return true;
}

}  // namespace odbc
