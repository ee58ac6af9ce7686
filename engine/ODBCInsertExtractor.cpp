#include "ODBCInsertExtractor.h"

#include <sqlext.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "MySqlSourcePages.h"
#include "ODBCMeta.h"
#include "ODBCPostgresTypes.h"
#include "ODBCRefreshCollectionProvider.h"
#include "OdbcApi.h"
#include "OleDbMeta.h"
#include "OleDbProvider.h"
#include "StringList.h"
#include "TextUtils.h"
#include "odbcquickdataset.h"

namespace {

// Most columns read as one packed row (SQLite's most columns of a result), and most values
// given to one function, below SQLite's limit of a function's arguments.
constexpr size_t kPackedColumns = 2000;
constexpr size_t kPackedPartValues = 100;

// The call of the packed row function for the columns (kinds: "R" for a REAL column, else
// "."), in parts when they are more than one function takes.
std::string PackedRowCall(const std::vector<std::string>& columns, const std::string& kinds) {
  const size_t n = columns.size();
  // Whole parts first when the values are more than one function takes; the rest are the row
  // function's own values, which with the parts' letters stay within one call.
  const size_t parts = n > kPackedPartValues ? n / kPackedPartValues : 0;
  std::string rowKinds(parts, 'P'), args;
  for (size_t p = 0; p < parts; ++p) {
    const size_t first = p * kPackedPartValues;
    args += ", " + std::string(odbc::PackedPartFunction) + "('" + (p == 0 ? "F" : "+") +
            kinds.substr(first, kPackedPartValues) + "'";
    for (size_t i = first; i < first + kPackedPartValues; ++i) args += ", " + columns[i];
    args += ")";
  }
  rowKinds += kinds.substr(parts * kPackedPartValues);
  for (size_t i = parts * kPackedPartValues; i < n; ++i) args += ", " + columns[i];
  return std::string(odbc::PackedRowFunction) + "('" + rowKinds + "'" + args + ")";
}

// 1 when a value of the columns cannot be packed, else 0, in calls that each take what one
// function takes.
std::string UnpackableCall(const std::vector<std::string>& columns) {
  std::string out;
  for (size_t first = 0; first < columns.size(); first += kPackedPartValues) {
    out += std::string(first ? " OR " : "") + odbc::UnpackableFunction + "(";
    for (size_t i = first; i < std::min(columns.size(), first + kPackedPartValues); ++i)
      out += (i > first ? ", " : "") + columns[i];
    out += ")";
  }
  return columns.size() > kPackedPartValues ? "(" + out + ")" : out;
}

bool Listed(const std::vector<int>& columns, size_t i) {
  return std::find(columns.begin(), columns.end(), int(i)) != columns.end();
}

// The integer a one-value result gives; false when it is not one.
bool ReadInteger(TDataSet& d, int col, int64_t& out) {
  if (d.Eof() || d.FieldCount() <= col || d.Fields(col).IsNull()) return false;
  const std::string s = d.Fields(col).AsString();
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The SQLite driver's connect and disconnect are not safe on several threads at once (two
// disconnects together crash it); its statements on connections of their own are.
std::mutex& DriverConnectLock() {
  static std::mutex lock;
  return lock;
}

// Runs a counting statement on a connection of its own; false when any step fails.
bool CountOnOwnConnection(const std::string& connection, const std::string& sql, int64_t& count) {
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (!odbc::Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, odbc::Environment(), &dbc))) return false;
  bool ok = false;
  auto conn = odbc::ToW(connection);
  SQLRETURN rc;
  {
    std::lock_guard<std::mutex> hold(DriverConnectLock());
    rc = SQLDriverConnectW(dbc, nullptr, conn.data(), SQLSMALLINT(conn.size()), nullptr, 0, nullptr,
                           SQL_DRIVER_NOPROMPT);
  }
  std::fill(conn.begin(), conn.end(), 0);
  if (odbc::Succeeded(rc)) {
    SQLHSTMT st = SQL_NULL_HSTMT;
    if (odbc::Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st))) {
      // One pass over the rows: a page cache would only hold pages that are not read again.
      auto pragma = odbc::ToW("PRAGMA cache_size = 16");
      SQLExecDirectW(st, pragma.data(), SQL_NTS);
      SQLFreeStmt(st, SQL_CLOSE);
      auto text = odbc::ToW(sql);
      SQLBIGINT v = 0;
      SQLLEN ind = 0;
      ok = odbc::Succeeded(SQLExecDirectW(st, text.data(), odbc::StatementLength(text))) &&
           odbc::Succeeded(SQLFetch(st)) && odbc::Succeeded(SQLGetData(st, 1, SQL_C_SBIGINT, &v, sizeof v, &ind)) &&
           ind != SQL_NULL_DATA;
      count = int64_t(v);
      SQLFreeHandle(SQL_HANDLE_STMT, st);
    }
    std::lock_guard<std::mutex> hold(DriverConnectLock());
    SQLDisconnect(dbc);
  }
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  return ok;
}

// Whether the SQLite driver reads a forward-only result row by row, as it does by default here
// (TODBCDatabase::BuildConnectionString), and not every row at once: without StepAPI, or in
// a transaction.
bool SqliteStepsThroughRows(TODBCDatabase& odbc, bool useTransaction) {
  const std::string step = TConnectionString(odbc.BuildConnectionString()).Value("StepAPI");
  const bool on = !step.empty() && std::string_view("1yYtT").find(step[0]) != std::string_view::npos;
  return on && !useTransaction && !odbc.InTransaction();
}

// The ODBC connection a source reads its rows through: an ODBC data source's own, or that of
// a provider string on an ODBC data source (MSDASQL); none for other sources.
TODBCDatabase* OdbcRouteOf(TCoreDatabase& source) {
  if (auto* odbc = dynamic_cast<TODBCDatabase*>(&source)) return odbc;
  auto* provider = dynamic_cast<TOleDbConnectionDatabase*>(&source);
  if (!provider) return nullptr;
  if (!provider->GetConnected()) provider->Connect();
  return provider->GetConnected() ? provider->Connection().OdbcDatabase() : nullptr;
}

// Whether the connection's SQLite has this program's own functions (OdbcApi.h): only when the
// driver uses the SQLite library of this process.
bool HasOwnFunctions(TODBCDatabase& odbc) {
  try {
    std::unique_ptr<TDataSet> q = odbc.CreateQuery(
        "SELECT " + std::string(odbc::RealTextFunction) + "(0.5), " + odbc::HoldsNulFunction + "('a', 'b' || char(0))",
        0);
    q->Open();
    const bool has =
        !q->Eof() && q->FieldCount() == 2 && q->Fields(0).AsString() == "0.5" && q->Fields(1).AsString() == "1";
    q->Close();
    return has;
  } catch (const std::exception&) {
    return false;
  }
}

// The condition that a row holds a NUL in one of the columns (quoted names).
std::string NulCondition(const std::vector<std::string>& columns, bool own) {
  std::string condition;
  constexpr size_t kArgs = 100;  // below SQLite's limit of a function's arguments
  for (size_t i = 0; i < columns.size(); ++i) {
    if (!own) {
      condition += (i ? " OR " : "") + ("instr(" + columns[i] + ", char(0)) > 0");
      continue;
    }
    if (i % kArgs == 0) condition += (i ? ") OR " : "") + std::string(odbc::HoldsNulFunction) + "(";
    condition += (i % kArgs ? ", " : "") + columns[i];
  }
  if (own && !columns.empty()) condition += ")";
  return condition;
}

// A text as an SQL string literal.
std::string SqlText(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// Whether SQLite reads the table's values by its rowid (sqlite3_blob_open): a table of the
// main database with rowids, no column that hides the rowid's name, in a database of UTF-8
// text (the incremental read hands out the stored bytes).
bool ReadsByRowid(TODBCDatabase& odbc, const std::string& tableName) {
  try {
    std::unique_ptr<TDataSet> q = odbc.CreateQuery("PRAGMA encoding", 0);
    q->Open();
    if (q->Eof() || q->FieldCount() < 1 || q->Fields(0).AsString() != "UTF-8") return false;
    q->Close();
    q = odbc.CreateQuery("SELECT type FROM sqlite_master WHERE name = " + SqlText(tableName) + " COLLATE NOCASE", 0);
    q->Open();
    if (q->Eof() || q->FieldCount() < 1 || q->Fields(0).AsString() != "table") return false;
    q->Close();
    const std::string table = odbc.QuoteQualifiedName(tableName);
    q = odbc.CreateQuery("SELECT * FROM " + table + " WHERE 1=0", 0);
    q->Open();
    for (int i = 0; i < q->FieldCount(); ++i) {
      const std::string name = LowerCase(q->Fields(i).FieldName());
      if (name == "rowid" || name == "oid" || name == "_rowid_") return false;
    }
    q->Close();
    // A table WITHOUT ROWID has none.
    q = odbc.CreateQuery("SELECT rowid FROM " + table + " WHERE 1=0", 0);
    q->Open();
    q->Close();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Whether a row filter may hold words that order the rows or cut them (ORDER BY, LIMIT, GROUP
// BY), which a statement around the filtered one could change.
bool FilterMayOrderRows(const std::string& filter) {
  const std::string lower = LowerCase(filter);
  return lower.find("order") != std::string::npos || lower.find("limit") != std::string::npos ||
         lower.find("group") != std::string::npos;
}

// Opens the statement (reading at most its first row) and gives its columns as the dataset
// reads them: the raw texts and REAL texts as the extractor asks for them; false when it is
// not this dataset or gives another count of columns.
bool DescribeFirstRow(TODBCDatabase& odbc, const std::string& sql, const std::vector<int>& rawText,
                      const std::vector<int>& realColumns, size_t count, std::vector<TFieldRec>& recs) {
  std::unique_ptr<TDataSet> probe = odbc.CreateQuery(sql, 0);
  auto* q = dynamic_cast<TOdbcQuickQuery*>(probe.get());
  if (!q) return false;
  q->RawTextColumns = rawText;
  for (int i : realColumns) q->TextReadAs.emplace_back(i, TValueRead::FloatText);
  probe->Open();
  const bool ok = size_t(probe->FieldCount()) == count;
  if (ok) recs = q->FieldRecs();
  probe->Close();
  return ok;
}

// Whether two descriptions of the columns read every value alike and give the same fields.
bool SameReading(const std::vector<TFieldRec>& a, const std::vector<TFieldRec>& b, bool trim) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const TFieldRec &x = a[i], &y = b[i];
    if (x.Name != y.Name || x.FieldType != y.FieldType || x.Read != y.Read || x.CType != y.CType ||
        x.IsLong != y.IsLong || x.Unsigned != y.Unsigned ||
        (x.Nullable == SQL_NO_NULLS) != (y.Nullable == SQL_NO_NULLS) || (trim && x.TrimBlanks != y.TrimBlanks))
      return false;
    // The declared type tells an exact number's text from an integer's; the size and digits
    // go into the fields of all but long texts.
    if (x.Read == TValueRead::IntegerText && x.SQLType != y.SQLType) return false;
    if (x.FieldType != TFieldType::ftMemo && (x.ColumnSize != y.ColumnSize || x.DecimalDigits != y.DecimalDigits))
      return false;
  }
  return true;
}

}  // namespace

bool TODBCInsertExtractor::PiecewiseValue(int column, size_t& size) {
  return FLeavesPieces && odbc::StreamedValue(column, size);
}

void TODBCInsertExtractor::ReadPiece(int column, size_t offset, uint8_t* into, size_t n) {
  odbc::ReadStreamedValue(column, offset, into, n);
}

bool TODBCInsertExtractor::AnyRowHolds(TODBCDatabase& odbc, const std::string& tableName,
                                       const std::string& condition) {
  const std::string table = odbc.QuoteQualifiedName(tableName);
  const std::string from = "SELECT COUNT(*) FROM " + table + " WHERE ";
  FCountParts = 1;
  // A large table is counted in ranges of its rowids at once, one connection each; together
  // they hold every row. Any failure counts the table as a whole, so that its error is the
  // one reported.
  const std::vector<std::string> parts = RowidRanges(odbc, table);
  if (!parts.empty()) {
    const std::string connection = odbc.BuildConnectionString();
    std::vector<int64_t> counts(parts.size(), 0);
    std::vector<char> ok(parts.size(), 0);
    auto sql = [&](size_t i) { return from + "(" + parts[i] + ") AND (" + condition + ")"; };
    std::vector<std::thread> helpers;
    for (size_t i = 1; i < parts.size(); ++i) {
      try {
        helpers.emplace_back([&, i] {
          try {
            ok[i] = CountOnOwnConnection(connection, sql(i), counts[i]);
          } catch (const std::exception&) {
            ok[i] = 0;
          }
        });
      } catch (const std::system_error&) {
        break;  // no thread for this part: the table is counted as a whole
      }
    }
    try {
      std::unique_ptr<TDataSet> q = odbc.CreateQuery(sql(0), 0);
      q->Open();
      ok[0] = ReadInteger(*q, 0, counts[0]);
      q->Close();
    } catch (const std::exception&) {
      ok[0] = 0;
    }
    for (std::thread& t : helpers) t.join();
    if (std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; })) {
      FCountParts = int(parts.size());
      return std::any_of(counts.begin(), counts.end(), [](int64_t c) { return c > 0; });
    }
  }
  const std::string count = from + condition;
  std::unique_ptr<TDataSet> q = odbc.CreateQuery(count, 0);
  OpenLogged(*q, count);
  const bool any = !q->Eof() && q->FieldCount() > 0 && q->Fields(0).AsInteger() > 0;
  q->Close();
  return any;
}

std::vector<std::string> TODBCInsertExtractor::RowidRanges(TODBCDatabase& odbc, const std::string& table) const {
  const unsigned parts = std::min(4u, std::max(1u, std::thread::hardware_concurrency() / 2));
  if (parts < 2 || SplitCountRows <= 0) return {};
  int64_t low = 0, high = 0;
  try {
    // "rowid" must name the rowid itself, which every row has, not a column of that name.
    std::unique_ptr<TDataSet> q = odbc.CreateQuery("SELECT * FROM " + table + " WHERE 1=0", 0);
    q->Open();
    for (int i = 0; i < q->FieldCount(); ++i)
      if (LowerCase(q->Fields(i).FieldName()) == "rowid") return {};
    q->Close();
    // A view gives no rowid, a table WITHOUT ROWID has none. Each end in a query of its own,
    // which reads that end of the rowids only.
    q = odbc.CreateQuery("SELECT (SELECT min(rowid) FROM " + table + "), (SELECT max(rowid) FROM " + table + ")", 0);
    q->Open();
    if (!ReadInteger(*q, 0, low) || !ReadInteger(*q, 1, high)) return {};
    q->Close();
  } catch (const std::exception&) {
    return {};
  }
  if (high < low || uint64_t(high) - uint64_t(low) < uint64_t(SplitCountRows)) return {};
  const uint64_t step = (uint64_t(high) - uint64_t(low)) / parts + 1;
  std::vector<std::string> ranges;
  for (unsigned i = 0; i < parts; ++i) {
    const int64_t a = int64_t(uint64_t(low) + step * i);
    ranges.push_back(i + 1 < parts ? "rowid >= " + std::to_string(a) + " AND rowid < " +
                                         std::to_string(int64_t(uint64_t(a) + step))
                                   : "rowid >= " + std::to_string(a) + " AND rowid <= " + std::to_string(high));
  }
  return ranges;
}

std::unique_ptr<TDataSet> TODBCInsertExtractor::OpenInPages(TODBCDatabase& odbc, const std::string& tableName,
                                                            const TStringList* fieldNames,
                                                            const std::string& whereFilter) {
  // The statement of the rows in one piece, which checks the filter and names the table when
  // the pages fail to open.
  const std::string select = BuildSelectSQL(tableName, fieldNames, whereFilter);
  if (FilterMayOrderRows(whereFilter)) return nullptr;
  const std::optional<TPageKey> key = FindPageKey(odbc, tableName);
  if (!key) return nullptr;
  // Every page in one snapshot: a transaction of the pages' own, or the open one where it
  // reads one snapshot for all its statements.
  const bool ownSnapshot = !odbc.InTransaction();
  if (!ownSnapshot && !SessionReadsOneSnapshot(odbc)) return nullptr;
  std::string columns;
  if (fieldNames && fieldNames->Count() > 0) {
    for (int i = 0; i < fieldNames->Count(); ++i) columns += (i ? ", " : "") + odbc.QuoteName((*fieldNames)[i]);
  } else {
    columns = "*";
  }
  for (const std::string& text : PageKeyTexts(*key)) columns += ", " + text;
  const std::string from = " FROM " + odbc.QuoteQualifiedName(tableName);
  const std::string order = " ORDER BY " + PageKeyOrder(*key) + " LIMIT ";
  const TPageKey pageKey = *key;
  auto pageSql = [pageKey, columns, from, order, whereFilter](const std::vector<std::string>* after, int64_t rows) {
    std::string where = whereFilter.empty() ? std::string() : "(" + whereFilter + ")";
    if (after) where += (where.empty() ? "(" : " AND (") + AfterKeyCondition(pageKey, *after) + ")";
    return "SELECT " + columns + from + (where.empty() ? std::string() : " WHERE " + where) + order +
           std::to_string(rows);
  };
  return OpenQuery(select, [&](TDataSet& d) {
    if (auto* q = dynamic_cast<TOdbcQuickQuery*>(&d)) {
      FInPages = true;
      q->PageSql = pageSql;
      q->PageKeyColumns = int(pageKey.Columns.size());
      q->PageSnapshot = ownSnapshot;
    }
  });
}

std::unique_ptr<TDataSet> TODBCInsertExtractor::OpenSourceQuery(const std::string& tableName,
                                                                const TStringList* fieldNames,
                                                                const std::string& whereFilter) {
  FTextAsBytes = false;
  FOwnFunctions = false;
  FPacked = false;
  FTakesLargeValues = false;
  FTakesFromTable = false;
  FLeavesPieces = false;
  FTextsFromTable = false;
  FInPages = false;
  TCoreDatabase& source = RequireDatabase();
  TODBCDatabase* odbc = OdbcRouteOf(source);
  const std::string dbms = odbc ? LowerCase(odbc->DatasourceDef().DBMSName) : std::string();
  const bool sqlite = dbms.find("sqlite") != std::string::npos;
  const bool postgres = dbms.find("postgres") != std::string::npos;
  const bool mysql = dbms.find("mysql") != std::string::npos || dbms.find("mariadb") != std::string::npos;
  if (mysql && ReadMySqlInPages)
    if (std::unique_ptr<TDataSet> paged = OpenInPages(*odbc, tableName, fieldNames, whereFilter)) return paged;
  if (!sqlite && !postgres) return TCoreInsertExtractor::OpenSourceQuery(tableName, fieldNames, whereFilter);

  // The selected columns and how the dataset reads them, from a query without rows.
  const std::string select = BuildSelectSQL(tableName, fieldNames, whereFilter);
  std::vector<std::string> names;
  std::vector<int> textColumns, realColumns, byteColumns;
  std::vector<std::pair<int, std::string>> castColumns;  // column, the type it is read as
  std::vector<std::pair<int, TValueRead>> dateColumns;
  std::vector<TFieldRec> recs;
  bool packable = sqlite;
  std::map<std::string, std::string> declared;
  if (postgres) {
    try {
      declared = PostgresRelationTypes(*odbc, odbc->QuoteQualifiedName(tableName));
    } catch (const std::exception&) {
      // The statement below reports a table that cannot be read; its columns are read as the
      // driver reads them.
    }
  }
  try {
    std::unique_ptr<TDataSet> probe =
        odbc->CreateQuery(BuildSelectSQL(tableName, fieldNames, std::string()) + " WHERE 1=0", 0);
    probe->Open();
    auto* q = dynamic_cast<TOdbcQuickQuery*>(probe.get());
    // The statements below name the columns as the caller did; only for "*" are the
    // driver's names used.
    const bool listed = fieldNames && fieldNames->Count() == probe->FieldCount();
    for (int i = 0; i < probe->FieldCount(); ++i) {
      names.push_back(listed ? (*fieldNames)[i] : probe->Fields(i).FieldName());
      if (!q) {
        packable = false;
        continue;
      }
      const TValueRead read = q->FieldRecs()[size_t(i)].Read;
      recs.push_back(q->FieldRecs()[size_t(i)]);
      if (read == TValueRead::Bytes) packable = false;
      if (sqlite && read == TValueRead::Text) textColumns.push_back(i);
      if (sqlite && read == TValueRead::Bytes) byteColumns.push_back(i);
      if (sqlite && read == TValueRead::FloatText) realColumns.push_back(i);
      if (postgres &&
          (read == TValueRead::DateText || read == TValueRead::TimeText || read == TValueRead::TimestampText))
        dateColumns.emplace_back(i, read);
      if (postgres) {
        const auto type = declared.find(names.back());
        const std::string cast =
            PostgresExactCast(type != declared.end() ? type->second : std::string(q->FieldRecs()[size_t(i)].TypeName));
        if (!cast.empty()) castColumns.emplace_back(i, cast);
      }
    }
    probe->Close();
  } catch (const std::exception&) {
    // The query itself fails the same way, with its own text in the report.
    return TCoreInsertExtractor::OpenSourceQuery(tableName, fieldNames, whereFilter);
  }
  // Binary columns alone are read so only for their large values (TakeLargeSqliteValues).
  const bool takesBytes = !byteColumns.empty() && TakeLargeSqliteValues && ForwardOnly;
  if (textColumns.empty() && realColumns.empty() && dateColumns.empty() && castColumns.empty() && !takesBytes)
    return TCoreInsertExtractor::OpenSourceQuery(tableName, fieldNames, whereFilter);

  FOwnFunctions = sqlite && (!textColumns.empty() || !realColumns.empty() || takesBytes) && OwnSqliteFunctions &&
                  HasOwnFunctions(*odbc);
  // SQLite with this program's functions: each row as one packed value, unless a row the
  // filter keeps holds a value that must be read column by column (binary, with a NUL, large).
  std::vector<std::string> quotedAll;
  for (const std::string& name : names) quotedAll.push_back(odbc->QuoteName(name));
  packable = packable && PackSqliteRows && FOwnFunctions && !names.empty() && names.size() <= kPackedColumns;
  const std::string unpackable = UnpackableCall(quotedAll);
  if (packable) {
    // A first row that cannot be packed is told by SQLite alone, before the statements below
    // hand its values (large ones too) to the driver: such a table is read column by column.
    try {
      std::unique_ptr<TDataSet> q =
          odbc->CreateQuery("SELECT " + unpackable + " FROM " + odbc->QuoteQualifiedName(tableName) +
                                (whereFilter.empty() ? std::string() : " WHERE " + whereFilter) + " LIMIT 1",
                            0);
      q->Open();
      int64_t first = 0;
      if (ReadInteger(*q, 0, first) && first != 0) packable = false;
      q->Close();
    } catch (const std::exception&) {
      // The statements below report what fails.
    }
  }
  if (packable) {
    // The driver describes a column without a declared type (a REAL column's text here) by
    // the first row's value: the columns are described by the statement that reads them one
    // by one, on the first row.
    try {
      std::string first;
      for (size_t i = 0; i < quotedAll.size(); ++i)
        first += (i ? ", " : "") + (Listed(realColumns, i) ? std::string(odbc::RealTextFunction) + "(" + quotedAll[i] +
                                                                 ") AS " + quotedAll[i]
                                                           : quotedAll[i]);
      first = "SELECT " + first + " FROM " + odbc->QuoteQualifiedName(tableName) +
              (whereFilter.empty() ? std::string() : " WHERE " + whereFilter) + " LIMIT 1";
      packable = DescribeFirstRow(*odbc, first, {}, realColumns, names.size(), recs);
    } catch (const std::exception&) {
      packable = false;  // read column by column, which reports the failure
    }
  }
  // The rows come in one pass where that gives every row as the search below would: from a row
  // the function does not pack on, the rows come from the statement that reads them column by
  // column as if a text with a NUL had been found (texts cast to BLOB), past those read packed.
  // That statement must describe the columns as the packed rows do (a column without a type
  // or with trailing blanks trimmed may differ), and the filter must not order or cut the rows
  // (which the statement around it could change).
  std::string rest;
  if (packable && !FilterMayOrderRows(whereFilter)) {
    for (size_t i = 0; i < quotedAll.size(); ++i) {
      const std::string& q = quotedAll[i];
      rest += (i ? ", " : "") + (Listed(textColumns, i)   ? "CAST(" + q + " AS BLOB) AS " + q
                                 : Listed(realColumns, i) ? std::string(odbc::RealTextFunction) + "(" + q + ") AS " + q
                                                          : q);
    }
    rest = "SELECT " + rest + " FROM " + odbc->QuoteQualifiedName(tableName) +
           (whereFilter.empty() ? std::string() : " WHERE " + whereFilter);
    std::vector<TFieldRec> restRecs;
    bool same = false;
    try {
      same = DescribeFirstRow(*odbc, rest + " LIMIT 1", textColumns, realColumns, names.size(), restRecs) &&
             SameReading(recs, restRecs, TrimTrailingSpaces);
    } catch (const std::exception&) {
      same = false;
    }
    if (!same) rest.clear();
  }
  if (packable && rest.empty())
    packable = !AnyRowHolds(*odbc, tableName,
                            whereFilter.empty() ? unpackable : "(" + whereFilter + ") AND (" + unpackable + ")");
  if (packable) {
    std::string kinds;
    for (size_t i = 0; i < quotedAll.size(); ++i) kinds += Listed(realColumns, i) ? 'R' : '.';
    std::string sql = "SELECT " + PackedRowCall(quotedAll, kinds) + " FROM " + odbc->QuoteQualifiedName(tableName);
    if (!whereFilter.empty()) sql += " WHERE " + whereFilter;
    FPacked = true;
    return OpenQuery(sql, [&](TDataSet& d) {
      if (auto* q = dynamic_cast<TOdbcQuickQuery*>(&d)) {
        q->PackedColumns = recs;
        q->PackedRestSql = rest;
      }
    });
  }
  bool withNul = false;
  if (!textColumns.empty()) {
    std::vector<std::string> quoted;
    for (int i : textColumns) quoted.push_back(odbc->QuoteName(names[size_t(i)]));
    const std::string condition = NulCondition(quoted, FOwnFunctions);
    withNul = AnyRowHolds(*odbc, tableName,
                          whereFilter.empty() ? condition : "(" + whereFilter + ") AND (" + condition + ")");
  }
  // SQLite with this program's functions: a large text or binary value comes to this process
  // past the driver, which would otherwise hold two copies of it (a binary value's in
  // hexadecimal) while it fetches the next row. Texts cast to BLOB for their NULs are not.
  std::vector<int> takeColumns = withNul ? std::vector<int>() : textColumns;
  takeColumns.insert(takeColumns.end(), byteColumns.begin(), byteColumns.end());
  const bool take = sqlite && FOwnFunctions && TakeLargeSqliteValues && ForwardOnly && !takeColumns.empty() &&
                    SqliteStepsThroughRows(*odbc, source.UseTransaction);
  if (!withNul && realColumns.empty() && dateColumns.empty() && castColumns.empty() && !take) return OpenQuery(select);

  // SQLite: a text column cast to BLOB, the driver hands out every byte; the dataset is told
  // that they are text. A REAL value comes as the shortest text naming the stored double,
  // written by this program's own function where the driver's SQLite has it, else as SQLite's
  // text of it with 18 significant digits, which names it exactly too (the driver's own text
  // has 15; 17 would be enough if SQLite rounded its last digit exactly, which its printf does
  // not always do for large exponents); any other value of the column as it is, to be checked
  // as a number.
  // PostgreSQL: a date or time as the server's text, which keeps what the driver changes
  // (the fraction of a TIME, a date BC, "infinity"), to be checked as a date or time; money,
  // bit strings as PostgresExactCast says.
  FTextAsBytes = withNul;
  std::vector<std::pair<int, TValueRead>> textReadAs = dateColumns;
  for (int i : realColumns) textReadAs.emplace_back(i, TValueRead::FloatText);
  std::string columns;
  std::vector<size_t> columnAt;  // where each column's expression begins in columns
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string q = odbc->QuoteName(names[i]);
    if (i > 0) columns += ", ";
    columnAt.push_back(columns.size());
    const bool date =
        std::any_of(dateColumns.begin(), dateColumns.end(), [&](const auto& c) { return c.first == int(i); });
    if (withNul && Listed(textColumns, i))
      columns += "CAST(" + q + " AS BLOB) AS " + q;
    else if (Listed(realColumns, i) && FOwnFunctions)
      columns += std::string(odbc::RealTextFunction) + "(" + q + ") AS " + q;
    else if (Listed(realColumns, i))
      columns += "CASE WHEN typeof(" + q + ") = 'real' THEN printf('%!.17e', " + q + ") ELSE " + q + " END AS " + q;
    else if (date)
      columns += "CAST(" + q + " AS TEXT) AS " + q;
    else if (const auto cast =
                 std::find_if(castColumns.begin(), castColumns.end(), [&](const auto& c) { return c.first == int(i); });
             cast != castColumns.end())
      columns += "CAST(" + q + " AS " + cast->second + ") AS " + q;
    else
      columns += q;
  }
  const std::string from =
      " FROM " + odbc->QuoteQualifiedName(tableName) + (whereFilter.empty() ? std::string() : " WHERE " + whereFilter);
  // Only long columns (TEXT, BLOB and the like) are taken: the driver describes them by their
  // declared type, which the function's column lacks, so the description without rows is
  // theirs (a column without a type it describes by the first row's value).
  std::vector<std::pair<int, TFieldRec>> takenRecs;
  if (take && recs.size() == names.size())
    for (int i : takeColumns)
      if (recs[size_t(i)].IsLong) takenRecs.emplace_back(i, recs[size_t(i)]);
  FTakesLargeValues = !takenRecs.empty();
  if (!FTakesLargeValues && !withNul && realColumns.empty() && dateColumns.empty() && castColumns.empty())
    return OpenQuery(select);
  std::string sql = "SELECT " + columns + from;
  // Where the table has rowids, large binary values are read from it past SQLite's own copy too.
  const bool fromTable = FTakesLargeValues && TakeFromTable && ReadsByRowid(*odbc, tableName);
  FTakesFromTable = fromTable;
  // Texts too, where one of the rows holds a large text: SQLite tells a text's size only by
  // reading it, so that every text of such a table is read by its rowid (the search reads
  // them once; a table without large texts reads no text so).
  bool textsFromTable = false;
  if (fromTable) {
    std::string large;
    for (const auto& [i, rec] : takenRecs)
      if (rec.Read != TValueRead::Bytes)
        large += (large.empty() ? "length(" : " OR length(") + odbc->QuoteName(names[size_t(i)]) +
                 ") >= " + std::to_string(odbc::TakenValueSize);
    textsFromTable =
        !large.empty() &&
        AnyRowHolds(*odbc, tableName, whereFilter.empty() ? large : "(" + whereFilter + ") AND (" + large + ")");
  }
  FTextsFromTable = textsFromTable;
  // Only a taken column can leave its value to be read in pieces; other tables skip the search per row.
  FLeavesPieces = FTakesLargeValues && fromTable && ForRowLoop();
  if (FTakesLargeValues) {
    // The statement with the taken columns given through the function, the others as they are.
    sql = "SELECT ";
    for (size_t i = 0; i < names.size(); ++i) {
      if (i > 0) sql += ", ";
      const auto taken =
          std::find_if(takenRecs.begin(), takenRecs.end(), [&](const auto& c) { return c.first == int(i); });
      const std::string q = odbc->QuoteName(names[i]);
      const size_t end = i + 1 < names.size() ? columnAt[i + 1] - 2 : columns.size();
      const std::string kind = taken != takenRecs.end() && taken->second.Read == TValueRead::Bytes ? "'B'" : "'T'";
      if (taken != takenRecs.end() && textsFromTable && taken->second.Read != TValueRead::Bytes)
        // Only the value's type is read from the row (typeof reads the row's header alone).
        sql += "CASE WHEN typeof(" + q + ") IN ('text', 'blob') THEN " + odbc::TakeValueAtFunction + "(rowid, " +
               std::to_string(i) + ", " + kind + ", typeof(" + q + "), " + SqlText(tableName) + ", " +
               SqlText(names[i]) + ") ELSE " + q + " END AS " + q;
      else if (taken != takenRecs.end() && fromTable)
        // A large binary value is read from the table: its type and length SQLite reads from
        // the row's header alone (a text's length it counts in the text, which it reads whole).
        // For the row loop it stays there, read in pieces as its statement is written.
        sql += "CASE WHEN typeof(" + q + ") = 'blob' AND length(" + q + ") >= " + std::to_string(odbc::TakenValueSize) +
               " THEN " + odbc::TakeValueAtFunction + "(rowid, " + std::to_string(i) + ", " +
               (FLeavesPieces ? std::string("'S'") : kind) + ", 'blob', " + SqlText(tableName) + ", " +
               SqlText(names[i]) + ") ELSE " + odbc::TakeValueFunction + "(" + q + ", " + std::to_string(i) + ", " +
               kind + ") END AS " + q;
      else if (taken != takenRecs.end())
        sql += std::string(odbc::TakeValueFunction) + "(" + q + ", " + std::to_string(i) + ", " + kind + ") AS " + q;
      else
        sql += columns.substr(columnAt[i], end - columnAt[i]);
    }
    sql += from;
  }
  return OpenQuery(sql, [&](TDataSet& d) {
    if (auto* q = dynamic_cast<TOdbcQuickQuery*>(&d)) {
      if (withNul) q->RawTextColumns = textColumns;
      q->TextReadAs = textReadAs;
      q->TakenColumns = takenRecs;
    }
  });
}
