#include "odbcquickdataset.h"

#include <sqlext.h>

#include <cmath>
#include <cstring>

#include "DateTime.h"
#include "TextUtils.h"

namespace {

constexpr SQLLEN kNotFetched = -1001;
constexpr SQLLEN kPiece = 65536;  // bytes asked for per long-value piece
constexpr SQLULEN kLongLimit = 65535;

enum class TextRule { Narrow, Wide };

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
}

void LongColumn(TFieldRec& r, TFieldType type) {
  r.FieldType = type;
  r.IsLong = true;
  r.BufferSize = 0;
  r.CType = (type == TFieldType::ftMemo || type == TFieldType::ftWideMemo) ? SQL_C_WCHAR : SQL_C_BINARY;
}

void Fixed(TFieldRec& r, TFieldType type, SQLSMALLINT ctype, SQLLEN size) {
  r.FieldType = type;
  r.CType = ctype;
  r.BufferSize = size;
}

bool ServerSpecific(int kind, TFieldRec& r) {
  const SQLSMALLINT t = r.SQLType;
  switch (kind) {
    case 5:
      if (t == -155 || t == -154) { Fixed(r, TFieldType::ftBytes, SQL_C_BINARY, SQLLEN(r.ColumnSize)); return true; }
      if (t == -152) { LongColumn(r, TFieldType::ftBlob); return true; }
      break;
    case 1:
      // bytea stays binary: reading it as text would hand out its escaped form.
      if (t == SQL_VARBINARY || t == SQL_BINARY) { LongColumn(r, TFieldType::ftBlob); return true; }
      break;
    case 2:
      if (t == -370 || t == -350 || t == -98) { LongColumn(r, TFieldType::ftBlob); return true; }
      if (t == -99 || t == -97) { LongColumn(r, TFieldType::ftMemo); return true; }
      if (t == -96) { TextColumn(r, TFieldType::ftString, TFieldType::ftMemo); return true; }
      if (t == -95) { TextColumn(r, TFieldType::ftFixedChar, TFieldType::ftMemo); return true; }
      break;
    case 3:
      if (t == 802) { LongColumn(r, TFieldType::ftBlob); return true; }
      break;
    case 4:
      if (t == -114) { Fixed(r, TFieldType::ftLargeint, SQL_C_SBIGINT, 8); return true; }
      break;
    default: break;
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

std::string TrimBlanks(std::string s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  s.resize(n);
  return s;
}

}  // namespace

TOdbcQuickQuery::TOdbcQuickQuery() = default;

TOdbcQuickQuery::~TOdbcQuickQuery() {
  try {
    Close();
  } catch (...) {
    // A destructor cannot report; the statement handle is freed below regardless.
  }
  FreeStatement();
}

TFieldRec TOdbcQuickQuery::MapColumn(int serverKind, SQLSMALLINT sqlType, SQLULEN columnSize,
                                     SQLSMALLINT decimalDigits, bool isUnsigned) {
  TFieldRec r;
  r.SQLType = sqlType;
  r.ColumnSize = columnSize;
  r.DecimalDigits = decimalDigits;
  r.Unsigned = isUnsigned;
  if (!ServerSpecific(serverKind, r)) {
    switch (sqlType) {
      case SQL_CHAR: TextColumn(r, TFieldType::ftFixedChar, TFieldType::ftMemo); break;
      case SQL_VARCHAR: TextColumn(r, TFieldType::ftString, TFieldType::ftMemo); break;
      case SQL_LONGVARCHAR: LongColumn(r, TFieldType::ftMemo); break;
      case SQL_WCHAR: TextColumn(r, TFieldType::ftFixedWideChar, TFieldType::ftWideMemo); break;
      case SQL_WVARCHAR: TextColumn(r, TFieldType::ftWideString, TFieldType::ftWideMemo); break;
      case SQL_WLONGVARCHAR: LongColumn(r, TFieldType::ftWideMemo); break;
      case SQL_NUMERIC:
      case SQL_DECIMAL:
        // Read as text: an exact number must not pass through a double.
        if (decimalDigits == 0 && columnSize <= 9)
          Fixed(r, TFieldType::ftInteger, SQL_C_CHAR, 48);
        else
          Fixed(r, TFieldType::ftFMTBcd, SQL_C_CHAR, SQLLEN(std::max<SQLULEN>(columnSize, 40)) + 8);
        break;
      case SQL_INTEGER:
        if (isUnsigned) Fixed(r, TFieldType::ftLargeint, SQL_C_SBIGINT, 8);
        else Fixed(r, TFieldType::ftInteger, SQL_C_SLONG, 4);
        break;
      case SQL_SMALLINT:
      case SQL_TINYINT:
        if (isUnsigned && sqlType == SQL_SMALLINT) Fixed(r, TFieldType::ftInteger, SQL_C_SLONG, 4);
        else Fixed(r, TFieldType::ftSmallint, SQL_C_SSHORT, 2);
        break;
      case SQL_FLOAT:
      case SQL_REAL:
      case SQL_DOUBLE: Fixed(r, TFieldType::ftFloat, SQL_C_DOUBLE, 8); break;
      case SQL_DATE:
      case SQL_TYPE_DATE: Fixed(r, TFieldType::ftDate, SQL_C_TYPE_DATE, sizeof(SQL_DATE_STRUCT)); break;
      case SQL_TIME:
      case SQL_TYPE_TIME: Fixed(r, TFieldType::ftTime, SQL_C_TYPE_TIME, sizeof(SQL_TIME_STRUCT)); break;
      case SQL_TIMESTAMP:
      case SQL_TYPE_TIMESTAMP:
        Fixed(r, TFieldType::ftDateTime, SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT));
        break;
      case SQL_BIGINT:
        // An unsigned BIGINT may exceed the signed range: read it as exact text.
        if (isUnsigned) Fixed(r, TFieldType::ftFMTBcd, SQL_C_CHAR, 48);
        else Fixed(r, TFieldType::ftLargeint, SQL_C_SBIGINT, 8);
        break;
      case SQL_BIT: Fixed(r, TFieldType::ftBoolean, SQL_C_SLONG, 4); break;
      case SQL_GUID:
        r.FieldType = TFieldType::ftGuid;
        r.CType = SQL_C_WCHAR;
        r.BufferSize = 80;
        break;
      case SQL_LONGVARBINARY: LongColumn(r, TFieldType::ftBlob); break;
      case SQL_BINARY:
      case SQL_VARBINARY:
        if (columnSize == 0 || columnSize > kLongLimit) LongColumn(r, TFieldType::ftBlob);
        else Fixed(r, sqlType == SQL_BINARY ? TFieldType::ftBytes : TFieldType::ftVarBytes, SQL_C_BINARY,
                   SQLLEN(columnSize));
        break;
      default:
        if (sqlType >= SQL_INTERVAL_YEAR && sqlType <= SQL_INTERVAL_MINUTE_TO_SECOND)
          Fixed(r, TFieldType::ftLargeint, SQL_C_SBIGINT, 8);
        else
          TextColumn(r, TFieldType::ftFixedChar, TFieldType::ftMemo);
        break;
    }
  }
  if (!r.IsLong && r.CType == SQL_C_CHAR) r.BufferSize += 1;
  if (!r.IsLong && r.CType == SQL_C_WCHAR) r.BufferSize += 2;
  return r;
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

void TOdbcQuickQuery::Open() {
  if (FOpened) return;
  if (FDbc == SQL_NULL_HDBC) throw EODBCError("The ODBC dataset has no connection");
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, FDbc, &FStmt);
  if (!odbc::Succeeded(rc)) {
    FStmt = SQL_NULL_HSTMT;
    odbc::Check(rc, SQL_HANDLE_DBC, FDbc);
  }
  try {
    rc = SQLSetStmtAttr(FStmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQLULEN(CursorType)), 0);
    if (rc == SQL_ERROR) RaiseStmt(rc, "SQLSetStmtAttr(SQL_ATTR_CURSOR_TYPE) failed");
    std::basic_string<SQLWCHAR> sql = odbc::ToW(Sql);
    rc = SQLExecDirectW(FStmt, sql.data(), SQLINTEGER(sql.size()));
    if (!odbc::Succeeded(rc) && rc != SQL_NO_DATA) RaiseStmt(rc, "SQLExecDirect failed");
    FOpened = true;
    const std::string dbms = LowerCase(odbc::GetInfoText(FDbc, SQL_DBMS_NAME));
    FServerKind = 0;
    if (dbms.find("sql server") != std::string::npos) FServerKind = 5;
    else if (dbms.find("postgre") != std::string::npos) FServerKind = 1;
    else if (dbms.find("oracle") != std::string::npos) FServerKind = 3;
    else if (dbms.find("db2") != std::string::npos) FServerKind = 2;
    else if (dbms.find("informix") != std::string::npos) FServerKind = 4;
    // SQLite keeps declared sizes as hints only: its text and binary values are read as long values.
    FLooseSizes = dbms.find("sqlite") != std::string::npos;
    DescribeColumns();
    BindColumns();
    FFetchCount = 0;
    FEof = FRecs.empty() || !Fetch(SQL_FETCH_NEXT);
  } catch (...) {
    FOpened = false;
    FRecs.clear();
    FBuffers.clear();
    FLengths.clear();
    ClearFields();
    FreeStatement();
    FEof = true;
    throw;
  }
}

void TOdbcQuickQuery::DescribeColumns() {
  FRecs.clear();
  ClearFields();
  FHasLongColumns = false;
  SQLSMALLINT count = 0;
  SQLRETURN rc = SQLNumResultCols(FStmt, &count);
  if (!odbc::Succeeded(rc)) RaiseStmt(rc, "SQLNumResultCols failed");
  for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
    SQLWCHAR name[1024] = {0};
    SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    rc = SQLDescribeColW(FStmt, i, name, 1024, &nameLen, &type, &size, &digits, &nullable);
    if (rc != SQL_SUCCESS) RaiseStmt(rc, Format("SQLDescribeCol function fail! Column index: %d", int(i)));
    SQLLEN isUnsigned = SQL_FALSE;
    if (!odbc::Succeeded(SQLColAttributeW(FStmt, i, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned)))
      isUnsigned = SQL_FALSE;
    if (FLooseSizes && (type == SQL_CHAR || type == SQL_VARCHAR || type == SQL_WCHAR || type == SQL_WVARCHAR ||
                        type == SQL_BINARY || type == SQL_VARBINARY))
      size = 0;
    TFieldRec r = MapColumn(FServerKind, type, size, digits, isUnsigned == SQL_TRUE);
    r.Name = odbc::FromW(name, std::min<size_t>(size_t(std::max<SQLSMALLINT>(nameLen, 0)), 1023));
    r.Nullable = nullable;
    FHasLongColumns = FHasLongColumns || r.IsLong;
    TFieldDef def;
    def.Name = r.Name;
    def.DataType = r.FieldType;
    switch (r.FieldType) {
      case TFieldType::ftString: case TFieldType::ftFixedChar: case TFieldType::ftBytes:
      case TFieldType::ftVarBytes: case TFieldType::ftWideString: case TFieldType::ftFixedWideChar:
        def.Size = int(r.ColumnSize);
        break;
      case TFieldType::ftGuid: def.Size = 38; break;
      case TFieldType::ftFMTBcd:
        def.Size = int(r.ColumnSize);
        def.Precision = int(r.ColumnSize);
        def.Scale = r.DecimalDigits;
        break;
      default: break;
    }
    def.Required = false;
    def.FieldNo = int(i);
    AddField(def);
    FRecs.push_back(std::move(r));
  }
}

void TOdbcQuickQuery::BindColumns() {
  FBuffers.assign(FRecs.size(), {});
  FLengths.assign(FRecs.size(), kNotFetched);
  for (size_t i = 0; i < FRecs.size(); ++i) FBuffers[i].resize(size_t(FRecs[i].BufferSize));
  if (FHasLongColumns) return;  // after an unbound column values can only come from SQLGetData
  for (size_t i = 0; i < FRecs.size(); ++i) {
    SQLRETURN rc = SQLBindCol(FStmt, SQLUSMALLINT(i + 1), FRecs[i].CType, FBuffers[i].data(), FRecs[i].BufferSize,
                              &FLengths[i]);
    if (!odbc::Succeeded(rc)) RaiseStmt(rc, "SQLBindCol failed");
  }
}

bool TOdbcQuickQuery::Fetch(SQLSMALLINT orientation) {
  std::fill(FLengths.begin(), FLengths.end(), kNotFetched);
  SQLRETURN rc = orientation == SQL_FETCH_NEXT ? SQLFetch(FStmt) : SQLFetchScroll(FStmt, orientation, 0);
  if (rc == SQL_NO_DATA) {
    ++FFetchCount;
    for (auto& f : FFields) f->SetNull();
    return false;
  }
  if (!odbc::Succeeded(rc)) RaiseStmt(rc, "SQLFetch failed");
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
  ClearFields();
  SQLHSTMT h = FStmt;
  FStmt = SQL_NULL_HSTMT;
  SQLRETURN rc = SQLFreeHandle(SQL_HANDLE_STMT, h);
  if (!odbc::Succeeded(rc)) odbc::Check(rc, SQL_HANDLE_STMT, h, "SQLFreeStmt: ");
}

void TOdbcQuickQuery::ReadRow() {
  for (size_t i = 0; i < FRecs.size(); ++i) FFields[i]->SetValue(ReadValue(int(i)));
}

std::vector<uint8_t> TOdbcQuickQuery::ReadLong(int col, bool& isNull) {
  const TFieldRec& r = FRecs[size_t(col)];
  if (!IsBlobFieldType(r.FieldType)) throw Exception(Format("Field %s is not BLOB!", r.Name));
  std::vector<uint8_t> out;
  std::vector<uint8_t> piece(size_t(kPiece) + 2);
  const SQLLEN term = r.CType == SQL_C_WCHAR ? 2 : (r.CType == SQL_C_CHAR ? 1 : 0);
  isNull = false;
  for (;;) {
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(FStmt, SQLUSMALLINT(col + 1), r.CType, piece.data(), kPiece, &ind);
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
    }
    out.insert(out.end(), piece.begin(), piece.begin() + take);
    if (rc == SQL_SUCCESS) break;
  }
  FLengths[size_t(col)] = isNull ? SQL_NULL_DATA : SQLLEN(out.size());
  return out;
}

Variant TOdbcQuickQuery::ReadValue(int col) {
  const TFieldRec& r = FRecs[size_t(col)];
  if (r.IsLong) {
    bool isNull = false;
    std::vector<uint8_t> data = ReadLong(col, isNull);
    if (isNull) return Variant::Null();
    if (r.CType == SQL_C_WCHAR) {
      std::string s = odbc::FromWBytes(reinterpret_cast<const SQLWCHAR*>(data.data()), SQLLEN(data.size()));
      if (TrimTrailingSpaces && (r.SQLType == SQL_CHAR || r.SQLType == SQL_WCHAR || r.SQLType == SQL_VARCHAR ||
                                 r.SQLType == SQL_WVARCHAR)) s = TrimBlanks(std::move(s));
      return Variant(std::move(s));
    }
    return Variant::FromBytes(std::move(data));
  }
  std::vector<uint8_t>& buf = FBuffers[size_t(col)];
  SQLLEN& len = FLengths[size_t(col)];
  if (len == kNotFetched) {
    SQLRETURN rc = SQLGetData(FStmt, SQLUSMALLINT(col + 1), r.CType, buf.data(), r.BufferSize, &len);
    if (!odbc::Succeeded(rc)) RaiseStmt(rc, "SQLGetData failed");
  }
  if (len == SQL_NULL_DATA) return Variant::Null();
  const SQLLEN room = r.BufferSize - (r.CType == SQL_C_WCHAR ? 2 : r.CType == SQL_C_CHAR ? 1 : 0);
  if (len == SQL_NO_TOTAL || len > room) throw Exception(Format("Fetched data is too long for field %s", r.Name));
  return Convert(col, buf.data(), len);
}

Variant TOdbcQuickQuery::Convert(int col, const uint8_t* data, SQLLEN len) {
  const TFieldRec& r = FRecs[size_t(col)];
  auto text = [&]() {
    if (r.CType == SQL_C_WCHAR) return odbc::FromWBytes(reinterpret_cast<const SQLWCHAR*>(data), len);
    return std::string(reinterpret_cast<const char*>(data), size_t(len));
  };
  switch (r.FieldType) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar: {
      std::string s = text();
      if (TrimTrailingSpaces) s = TrimBlanks(std::move(s));
      return Variant(std::move(s));
    }
    case TFieldType::ftSmallint: {
      int16_t v;
      std::memcpy(&v, data, 2);
      return Variant(int(v));
    }
    case TFieldType::ftInteger: {
      if (r.CType == SQL_C_CHAR) {
        const std::string s = NormalizeDecimal(text());
        int64_t v = 0;
        if (!TryStrToInt64(s, v)) {
          // A driver that keeps NUMERIC(n,0) as a double may answer "12.0".
          const size_t dot = s.find('.');
          if (dot == std::string::npos || !TryStrToInt64(s.substr(0, dot), v) ||
              s.find_first_not_of('0', dot + 1) != std::string::npos)
            throw EConvertError(Format("Field %s: '%s' is not an integer", r.Name, s));
        }
        return Variant(v);
      }
      int32_t v;
      std::memcpy(&v, data, 4);
      return Variant(int(v));
    }
    case TFieldType::ftFMTBcd: return Variant::FromDecimal(NormalizeDecimal(text()));
    case TFieldType::ftBoolean: {
      int32_t v;
      std::memcpy(&v, data, 4);
      return Variant(!(v == 0 || v == 48));
    }
    case TFieldType::ftFloat: {
      double v;
      std::memcpy(&v, data, 8);
      return Variant(v);
    }
    case TFieldType::ftLargeint: {
      int64_t v;
      std::memcpy(&v, data, 8);
      return Variant(v);
    }
    case TFieldType::ftDate: {
      SQL_DATE_STRUCT d;
      std::memcpy(&d, data, sizeof d);
      TDateParts p;
      p.Year = d.year, p.Month = d.month, p.Day = d.day;
      TDateTime dt;
      if (!TryEncodeDateTime(p, dt))
        throw EConvertError(Format("Field %s: invalid date %04d-%02d-%02d", r.Name, int(d.year), int(d.month), int(d.day)));
      return Variant::FromDate(dt);
    }
    case TFieldType::ftTime: {
      SQL_TIME_STRUCT t;
      std::memcpy(&t, data, sizeof t);
      TDateParts p;
      p.Hour = t.hour, p.Minute = t.minute, p.Second = t.second;
      TDateTime dt;
      if (!TryEncodeDateTime(p, dt))
        throw EConvertError(Format("Field %s: invalid time %02d:%02d:%02d", r.Name, int(t.hour), int(t.minute), int(t.second)));
      return Variant::FromDate(dt);
    }
    case TFieldType::ftDateTime: {
      SQL_TIMESTAMP_STRUCT t;
      std::memcpy(&t, data, sizeof t);
      TDateParts p;
      p.Year = t.year, p.Month = t.month, p.Day = t.day;
      p.Hour = t.hour, p.Minute = t.minute, p.Second = t.second;
      p.MSec = int(t.fraction / 1000000);
      TDateTime dt;
      if (!TryEncodeDateTime(p, dt))
        throw EConvertError(Format("Field %s: invalid timestamp %04d-%02d-%02d %02d:%02d:%02d", r.Name, int(t.year),
                                   int(t.month), int(t.day), int(t.hour), int(t.minute), int(t.second)));
      // Keep the fraction below a millisecond too, in the direction the time part runs.
      const double extra = double(t.fraction % 1000000) / 1e9 / 86400.0;
      dt = dt < 0 ? dt - extra : dt + extra;
      return Variant::FromDate(dt);
    }
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes: return Variant::FromBytes(std::vector<uint8_t>(data, data + len));
    case TFieldType::ftGuid: {
      std::string s = Trim(text());
      if (!s.empty() && s.front() != '{') s = "{" + s + "}";
      return Variant(std::move(s));
    }
    case TFieldType::ftBlob: throw Exception(Format("Field %s is BLOB!", r.Name));
    case TFieldType::ftMemo: throw Exception(Format("Field %s is TEXT!", r.Name));
    case TFieldType::ftWideMemo: throw Exception(Format("Field %s is NTEXT!", r.Name));
    default: return Variant(text());
  }
}
