#include "ODBCRefreshCollectionProvider.h"

#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "ODBCMeta.h"
#include "ODBCPostgresTypes.h"
#include "OdbcApi.h"
#include "TextUtils.h"

TOdbcCatalogStatement::TOdbcCatalogStatement(TODBCDatabase& db) {
  SQLHDBC dbc = db.Hdbc();
  odbc::Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &FStmt), SQL_HANDLE_DBC, dbc);
}

TOdbcCatalogStatement::~TOdbcCatalogStatement() {
  if (FStmt != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, FStmt);
}

void TOdbcCatalogStatement::Check(SQLRETURN rc, const std::string& what) {
  odbc::Check(rc, SQL_HANDLE_STMT, FStmt, what);
}

bool TOdbcCatalogStatement::Fetch() {
  SQLRETURN rc = SQLFetch(FStmt);
  if (rc == SQL_ERROR) Check(rc, "SQLFetch: ");
  return odbc::Succeeded(rc);
}

int TOdbcCatalogStatement::ColumnCount() {
  if (FColumns < 0) {
    SQLSMALLINT n = 0;
    Check(SQLNumResultCols(FStmt, &n), "SQLNumResultCols: ");
    FColumns = n;
  }
  return FColumns;
}

std::optional<std::string> TOdbcCatalogStatement::Text(int col) {
  if (col > ColumnCount()) return std::nullopt;
  std::basic_string<SQLWCHAR> all;
  SQLWCHAR buf[2048];
  for (bool first = true;; first = false) {
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(FStmt, SQLUSMALLINT(col), SQL_C_WCHAR, buf, sizeof buf, &ind);
    if (rc == SQL_NO_DATA) break;
    if (rc == SQL_ERROR && first && odbc::DiagnosticText(SQL_HANDLE_STMT, FStmt, rc).empty())
      return NarrowText(col);  // a driver that cannot convert to wide text (mdbtools)
    Check(rc, "SQLGetData: ");
    if (ind == SQL_NULL_DATA) return std::nullopt;
    const size_t room = sizeof buf / sizeof(SQLWCHAR) - 1;
    const size_t n =
        (ind == SQL_NO_TOTAL || size_t(ind) / sizeof(SQLWCHAR) > room) ? room : size_t(ind) / sizeof(SQLWCHAR);
    all.append(buf, n);
    if (rc == SQL_SUCCESS) break;  // the whole value is in
  }
  return odbc::FromW(all.data(), all.size());
}

std::optional<std::string> TOdbcCatalogStatement::NarrowText(int col) {
  std::string all;
  char buf[4096];
  for (;;) {
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(FStmt, SQLUSMALLINT(col), SQL_C_CHAR, buf, sizeof buf, &ind);
    if (rc == SQL_NO_DATA) break;
    Check(rc, "SQLGetData: ");
    if (ind == SQL_NULL_DATA) return std::nullopt;
    const size_t room = sizeof buf - 1;
    all.append(buf, (ind == SQL_NO_TOTAL || size_t(ind) > room) ? room : size_t(ind));
    if (rc == SQL_SUCCESS) break;
  }
  return all;
}

std::optional<int64_t> TOdbcCatalogStatement::Int(int col) {
  if (col > ColumnCount()) return std::nullopt;
  SQLBIGINT v = 0;
  SQLLEN ind = 0;
  SQLRETURN rc = SQLGetData(FStmt, SQLUSMALLINT(col), SQL_C_SBIGINT, &v, sizeof v, &ind);
  if (rc == SQL_ERROR && odbc::DiagnosticText(SQL_HANDLE_STMT, FStmt, rc).empty()) {
    SQLINTEGER v32 = 0;  // a driver without 64-bit conversions (mdbtools)
    rc = SQLGetData(FStmt, SQLUSMALLINT(col), SQL_C_SLONG, &v32, sizeof v32, &ind);
    v = v32;
  }
  Check(rc, "SQLGetData: ");
  if (ind == SQL_NULL_DATA) return std::nullopt;
  return int64_t(v);
}

TOdbcColumnRow ReadOdbcColumnRow(TOdbcCatalogStatement& st, bool details, bool genesis) {
  TOdbcColumnRow row;
  row.Schema = st.Text(2);
  row.Table = st.Text(3);
  row.Name = st.Text(4);
  if (!details) return row;
  row.DataType = int16_t(st.Int(5).value_or(0));
  row.TypeName = st.Text(6);
  row.Size = st.Int(7).value_or(0);
  row.Digits = st.Int(9).value_or(0);
  row.Nullable = st.Int(11).value_or(SQL_NULLABLE_UNKNOWN);
  row.Remarks = st.Text(12);
  if (!genesis) {
    row.Default = st.Text(13);
    row.SqlDataType = int16_t(st.Int(14).value_or(0));
    row.DatetimeSub = int16_t(st.Int(15).value_or(0));
  }
  return row;
}

namespace {

// An ODBC argument: NULL for an empty text.
struct WArg {
  explicit WArg(const std::string& s, bool nullWhenEmpty = true) : W(odbc::ToW(s)), Null(nullWhenEmpty && s.empty()) {}
  SQLWCHAR* Ptr() { return Null ? nullptr : W.data(); }
  // Ended by its terminator: over a connection of another character set than UTF-8, the MariaDB
  // driver reads an argument of a given length past its end.
  SQLSMALLINT Len() const { return Null ? 0 : SQLSMALLINT(odbc::StatementLength(W)); }
  std::basic_string<SQLWCHAR> W;
  bool Null;
};

// SQLite keeps its own bookkeeping in tables named "sqlite_..." (sqlite_sequence, sqlite_stat1)
// and reserves the prefix; its driver lists them as plain tables.
bool IsSqliteSystemTable(const TODBCDatabase& db, const std::string& name) {
  return db.IsSqlite() && StartsText("sqlite_", name);
}

bool IsMySQLSystemCatalog(const TODBCDatabase& db, const std::string& catalog) {
  if (db.ServerKind != ::ServerKind::MySQL) return false;
  for (const char* name : {"information_schema", "mysql", "performance_schema", "sys"})
    if (SameText(catalog, name)) return true;
  return false;
}

void RefreshObjects(TCoreDatabase& database, TCoreNamedItemCollection& collection, const char* type) {
  auto* db = dynamic_cast<TODBCDatabase*>(&database);
  if (!db) return;
  std::string types = type;
  if (db->ShowSystemObjects) types += ";SYSTEM TABLE";
  TOdbcCatalogStatement st(*db);
  // PostgreSQL's driver reads a schema of NULL as the current schema only: "%" asks for all.
  WArg name("%"), typeList(types), schemas(db->ServerKind == ::ServerKind::PostgreSQL ? "%" : "");
  st.Check(SQLTablesW(st.Handle(), nullptr, 0, schemas.Ptr(), schemas.Len(), name.Ptr(), name.Len(), typeList.Ptr(),
                      typeList.Len()),
           "SQLTables: ");
  const std::string current = db->GetCatalogName();
  while (st.Fetch()) {
    // Drivers of servers with several databases (MariaDB, MySQL) list the tables of every
    // database the login sees, the server's own among them: only the connected database's
    // belong to the source; without one, the server's system databases are left out.
    const std::string catalog = st.Text(1).value_or(std::string());
    if (!catalog.empty() && !current.empty() && catalog != current) continue;
    if (current.empty() && !db->ShowSystemObjects && IsMySQLSystemCatalog(*db, catalog)) continue;
    const std::string schema = st.Text(2).value_or(std::string());
    const std::string tableName = st.Text(3).value_or(std::string());
    if (!db->ShowSystemObjects && db->IsSystemSchema(schema)) continue;
    const auto tableType = st.Text(4);
    const auto remarks = st.Text(5);
    const bool sqliteSystem = IsSqliteSystemTable(*db, tableName);
    if (sqliteSystem && !db->ShowSystemObjects) continue;
    TCoreNamedItem* item = collection.Add();
    item->Name = tableName;
    item->NameSpace = schema;
    item->System = (tableType && *tableType == "SYSTEM TABLE") || sqliteSystem;
    if (remarks) item->Comment = *remarks;
  }
}

// What a declared type name such as "DECIMAL(5,2)", "INTEGER UNSIGNED" or "unsigned big
// int" says when it names a numeric SQL type. Drivers of typeless databases (SQLite) pass the
// declaration on as TYPE_NAME but misread it: DECIMAL(5,2) as a text of size 2, NUMERIC(10,2)
// as a double, UNSIGNED dropped.
struct TDeclaredType {
  TSQLFieldType Type = TSQLFieldType::sqlftUnknown;
  std::vector<int64_t> Args;  // the numbers in brackets
  bool Unsigned = false;
};

std::optional<TDeclaredType> ParseDeclaredType(const std::string& typeName) {
  std::vector<std::string> words;
  TDeclaredType d;
  bool bracketsSeen = false;
  for (size_t i = 0; i < typeName.size();) {
    const unsigned char c = static_cast<unsigned char>(typeName[i]);
    if (c <= ' ') {
      ++i;
    } else if (std::isalpha(c) || c == '_') {
      size_t k = i;
      while (k < typeName.size() && (std::isalnum(static_cast<unsigned char>(typeName[k])) || typeName[k] == '_')) ++k;
      words.push_back(UpperCase(typeName.substr(i, k - i)));
      i = k;
    } else if (c == '(' && !bracketsSeen) {
      bracketsSeen = true;
      const size_t close = typeName.find(')', i);
      if (close == std::string::npos) return std::nullopt;
      for (const std::string& part : SplitString(typeName.substr(i + 1, close - i - 1), ',')) {
        const std::string n = Trim(part);
        if (n.empty() || n.size() > 9 || n.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        d.Args.push_back(std::stoll(n));
      }
      i = close + 1;
    } else {
      return std::nullopt;
    }
  }
  std::string base;
  for (const std::string& w : words) {
    if (w == "UNSIGNED")
      d.Unsigned = true;
    else if (w != "SIGNED" && w != "ZEROFILL")
      base += (base.empty() ? "" : " ") + w;
  }
  using S = TSQLFieldType;
  static const std::pair<const char*, S> names[] = {{"DECIMAL", S::sqlftDecimal},
                                                    {"DEC", S::sqlftDecimal},
                                                    {"FIXED", S::sqlftDecimal},
                                                    {"NUMERIC", S::sqlftNumeric},
                                                    {"NUMBER", S::sqlftNumeric},
                                                    {"TINYINT", S::sqlftTinyint},
                                                    {"SMALLINT", S::sqlftSmallint},
                                                    {"INT2", S::sqlftSmallint},
                                                    {"MEDIUMINT", S::sqlftInteger},
                                                    {"INT", S::sqlftInteger},
                                                    {"INTEGER", S::sqlftInteger},
                                                    {"INT4", S::sqlftInteger},
                                                    {"BIGINT", S::sqlftBigint},
                                                    {"BIG INT", S::sqlftBigint},
                                                    {"INT8", S::sqlftBigint},
                                                    {"FLOAT", S::sqlftFloat},
                                                    {"REAL", S::sqlftReal},
                                                    {"DOUBLE", S::sqlftDouble},
                                                    {"DOUBLE PRECISION", S::sqlftDouble}};
  for (const auto& [name, type] : names)
    if (base == name) {
      d.Type = type;
      return d;
    }
  return std::nullopt;
}

bool IsTextFieldType(TSQLFieldType t) {
  using S = TSQLFieldType;
  return t == S::sqlftUnknown || t == S::sqlftChar || t == S::sqlftVarchar || t == S::sqlftLongvarchar ||
         t == S::sqlftWChar || t == S::sqlftWVarchar || t == S::sqlftWLongvarchar;
}

// Takes from a numeric declared type what the driver's answer lost: the precision and scale
// of a decimal, the integer type of a column the driver reports as text, and UNSIGNED.
void ApplyDeclaredType(TCoreField& f) {
  const std::optional<TDeclaredType> d = ParseDeclaredType(f.TypeName);
  if (!d) return;
  using S = TSQLFieldType;
  if ((d->Type == S::sqlftDecimal || d->Type == S::sqlftNumeric) && !d->Args.empty() && d->Args.size() <= 2) {
    f.FieldType = d->Type;
    f.Size = d->Args[0];
    f.Precision = d->Args.size() == 2 ? d->Args[1] : 0;
  } else if (IsIntegerFieldType(d->Type) && IsTextFieldType(f.FieldType)) {
    f.FieldType = d->Type;
    f.Size = 0;
  }
  if (d->Unsigned) f.Unsigned = true;
}

// SQLite keeps every integer in 64 bits and any text in a date or time column: an integer
// column is a BIGINT unless its declared type names a smaller one, and a date-time or time
// column keeps the six digits of a second's fraction that MySQL holds, since nothing tells
// how many its values have.
void ApplySqliteStorage(TCoreField& f) {
  using S = TSQLFieldType;
  if (f.FieldType == S::sqlftInteger) {
    std::string base = UpperCase(Trim(f.TypeName));
    base = Trim(base.substr(0, base.find_first_of("( ")));
    if (base == "INT2")
      f.FieldType = S::sqlftSmallint;
    else if (base != "MEDIUMINT" && base != "INT4")
      f.FieldType = S::sqlftBigint;
  } else if (f.FieldType == S::sqlftTime || f.FieldType == S::sqlftTimestamp || f.FieldType == S::sqlftDatetime) {
    f.Precision = 6;
  }
}

// The column that a SQLite CREATE TABLE text declares AUTOINCREMENT (only an INTEGER PRIMARY
// KEY column can be); empty when none. Quoted names, strings and comments are skipped.
std::string SqliteAutoIncrementColumnOf(const std::string& sql) {
  int depth = 0;
  bool definitionStarts = false;
  std::string column;
  const size_t n = sql.size();
  for (size_t i = 0; i < n;) {
    const char c = sql[i];
    const char next = i + 1 < n ? sql[i + 1] : '\0';
    if (static_cast<unsigned char>(c) <= ' ') {
      ++i;
      continue;
    }
    if (c == '-' && next == '-') {
      const size_t end = sql.find('\n', i);
      i = end == std::string::npos ? n : end + 1;
      continue;
    }
    if (c == '/' && next == '*') {
      const size_t end = sql.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 2;
      continue;
    }
    std::string token;
    bool quoted = false;
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const char close = c == '[' ? ']' : c;
      quoted = true;
      size_t k = i + 1;
      for (; k < n; ++k) {
        if (sql[k] != close) {
          token += sql[k];
        } else if (close != ']' && k + 1 < n && sql[k + 1] == close) {
          token += close;
          ++k;
        } else {
          break;
        }
      }
      i = k + 1;
      if (c == '\'') {  // a string is never a name
        definitionStarts = false;
        continue;
      }
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80) {
      size_t k = i;
      while (k < n && (std::isalnum(static_cast<unsigned char>(sql[k])) || sql[k] == '_' || sql[k] == '$' ||
                       static_cast<unsigned char>(sql[k]) >= 0x80))
        ++k;
      token = sql.substr(i, k - i);
      i = k;
    } else {
      if (c == '(' && ++depth == 1) definitionStarts = true;
      if (c == ')') --depth;
      if (c == ',' && depth == 1) definitionStarts = true;
      ++i;
      continue;
    }
    if (depth != 1) continue;
    if (definitionStarts) {
      column = token;
      definitionStarts = false;
    } else if (!quoted && SameText(token, "AUTOINCREMENT")) {
      return column;
    }
  }
  return {};
}

// Runs a catalogue query whose parameters (as many as it has) all stand for the one text given.
void ExecuteForTable(TOdbcCatalogStatement& st, const std::string& query, const std::string& table,
                     SQLUSMALLINT parameters = 1) {
  auto name = odbc::ToW(table);
  std::vector<SQLLEN> lengths(parameters, SQLLEN(name.size() * sizeof(SQLWCHAR)));
  for (SQLUSMALLINT n = 1; n <= parameters; ++n)
    st.Check(SQLBindParameter(st.Handle(), n, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, name.size() + 1, 0,
                              name.data(), lengths[n - 1], &lengths[n - 1]),
             "SQLBindParameter: ");
  auto sql = odbc::ToW(query);
  st.Check(SQLExecDirectW(st.Handle(), sql.data(), odbc::StatementLength(sql)), "SQLExecDirect: ");
}

// The auto-increment column of a table of a SQLite source, whose driver does not tell it (the
// AUTOINCREMENT word of the CREATE text); MySQL's is in its column facts.
std::string AutoIncrementColumn(TODBCDatabase& db, const std::string& table) {
  return db.IsSqlite() ? SqliteAutoIncrementColumnOf(db.SqliteTableSql(table)) : std::string();
}

// MariaDB writes a column's default in its catalogue as SQL from 10.2.7 on: a text quoted, with
// the backslash escapes of its string literals ('a\\b', 'x\ny', '\0'), a hex constant as X'00ff'.
// Such a default comes back as the one quoted constant it holds (inner quotes doubled, as the
// convertors read constants), the bytes themselves; any other text as it stands.
std::string MariaDbDefaultConstant(const std::string& text) {
  auto quoted = [](const std::string& value) { return "'" + StringReplace(value, "'", "''") + "'"; };
  if (text.size() >= 3 && (text[0] == 'X' || text[0] == 'x') && text[1] == '\'' && text.back() == '\'') {
    const std::optional<std::string> bytes = HexToBytes(std::string_view(text).substr(2, text.size() - 3));
    return bytes ? quoted(*bytes) : text;
  }
  if (text.size() < 2 || text.front() != '\'' || text.back() != '\'') return text;
  std::string value;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    char c = text[i];
    if (c == '\'') {
      if (i + 2 >= text.size() || text[i + 1] != '\'') return text;  // not one constant
      ++i;
    } else if (c == '\\' && i + 2 < text.size()) {
      switch (c = text[++i]) {
        case '0':
          c = '\0';
          break;
        case 'b':
          c = '\b';
          break;
        case 'n':
          c = '\n';
          break;
        case 'r':
          c = '\r';
          break;
        case 't':
          c = '\t';
          break;
        case 'Z':
          c = '\x1a';
          break;
        default:
          break;  // \\, \', \" and any other character stand for themselves
      }
    }
    value += c;
  }
  return quoted(value);
}

// The server writes its defaults as SQL: MariaDB from 10.2.7 (MySQL gives the value itself).
bool DefaultsWrittenAsSql(const std::string& versionText) {
  if (versionText.find("MariaDB") == std::string::npos) return false;
  int major = 0, minor = 0, patch = 0;
  if (std::sscanf(versionText.c_str(), "%d.%d.%d", &major, &minor, &patch) < 2) return false;
  return major > 10 || (major == 10 && (minor > 2 || (minor == 2 && patch >= 7)));
}

// The bytes of the binary columns' constant defaults, as the server gives them to a row of no
// values (one statement for the table, only where it has such a column).
void ReadBinaryDefaults(TODBCDatabase& db, const TCoreNamedItem& owner, TMySqlTableFacts& facts) {
  if (facts.BinaryDefaultsRead) return;
  facts.BinaryDefaultsRead = true;
  std::vector<std::string> names;
  std::string columns;
  for (const auto& [name, c] : facts.Columns) {
    if (!c.BinaryDefault) continue;
    names.push_back(name);
    columns += (columns.empty() ? "HEX(DEFAULT(t." : ", HEX(DEFAULT(t.") + db.QuoteName(name) + "))";
  }
  if (names.empty()) return;
  const std::string schema = !owner.NameSpace.empty() ? owner.NameSpace : owner.Catalog;
  const std::string table = (schema.empty() ? std::string() : db.QuoteName(schema) + ".") + db.QuoteName(owner.Name);
  try {
    TOdbcCatalogStatement st(db);
    auto sql = odbc::ToW("SELECT " + columns + " FROM (SELECT 1) d LEFT JOIN " + table + " t ON 1 = 0");
    st.Check(SQLExecDirectW(st.Handle(), sql.data(), odbc::StatementLength(sql)), "SQLExecDirect: ");
    if (!st.Fetch()) return;
    for (size_t i = 0; i < names.size(); ++i)
      if (const auto hex = st.Text(int(i + 1)))
        if (const std::optional<std::string> bytes = HexToBytes(*hex))
          facts.Columns[names[i]].Default = "'" + StringReplace(*bytes, "'", "''") + "'";
  } catch (const std::exception&) {
    // A table the login may not read: its defaults stay as the catalogue writes them.
  }
}

// The catalogue's rows of the database given (its name, "" for the connected one), each the
// statement reads with the name as its every parameter.
const char* const kSchemaIs = "COALESCE(NULLIF(?, ''), DATABASE())";

void ReadSchemaColumns(TODBCDatabase& db, const std::string& schema, TMySqlSchemaFacts& facts) {
  // MySQL before 5.6.4 keeps no fractions of a second and has no DATETIME_PRECISION; before
  // 5.7 (MariaDB 10.2) no generated column has an expression in the catalogue.
  std::unique_ptr<TOdbcCatalogStatement> statement;
  const std::pair<const char*, const char*> versions[] = {
      {"DATETIME_PRECISION", "GENERATION_EXPRESSION"}, {"DATETIME_PRECISION", "NULL"}, {"NULL", "NULL"}};
  for (const auto& [precision, generation] : versions) {
    try {
      statement = std::make_unique<TOdbcCatalogStatement>(db);
      ExecuteForTable(*statement,
                      std::string("SELECT TABLE_NAME, COLUMN_NAME, IS_NULLABLE, COLUMN_DEFAULT, EXTRA, COLUMN_TYPE, ") +
                          precision + ", COLLATION_NAME, " + generation +
                          ", VERSION() FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = " + kSchemaIs,
                      schema);
      break;
    } catch (const std::exception& e) {
      if (std::string(precision) == "NULL") throw;
      if (!facts.GeneratedUnread) facts.GeneratedUnread = e.what();
    }
  }
  TOdbcCatalogStatement& st = *statement;
  while (st.Fetch()) {
    const auto table = st.Text(1), name = st.Text(2);
    if (!table || !name) continue;
    TMySqlColumnFacts& c = facts.Tables[*table].Columns[*name];
    c.NotNull = SameText(st.Text(3).value_or(std::string()), "NO");
    c.Default = st.Text(4);
    c.Extra = ParseMySqlExtra(st.Text(5).value_or(std::string()));
    c.ColumnType = st.Text(6).value_or(std::string());
    const std::string type = LowerCase(c.ColumnType);
    if (StartsStr("bit(", type)) c.Bits = std::atoll(type.c_str() + 4);
    c.FractionDigits = st.Int(7);
    c.Collation = st.Text(8);
    if (!c.Extra.Generated.empty()) c.GenerationExpression = st.Text(9).value_or(std::string());
    if (c.Default && DefaultsWrittenAsSql(st.Text(10).value_or(std::string()))) {
      c.BinaryDefault = StartsStr("'", *c.Default) &&
                        (StartsStr("binary", type) || StartsStr("varbinary", type) || EndsText("blob", type));
      c.Default = MariaDbDefaultConstant(*c.Default);
    }
  }
}

void ReadSchemaTablesAndPrefixes(TODBCDatabase& db, const std::string& schema, TMySqlSchemaFacts& facts) {
  {
    TOdbcCatalogStatement st(db);
    ExecuteForTable(st,
                    std::string("SELECT TABLE_NAME, TABLE_COLLATION, TABLE_TYPE FROM information_schema.TABLES WHERE "
                                "TABLE_SCHEMA = ") +
                        kSchemaIs,
                    schema);
    while (st.Fetch())
      if (const auto table = st.Text(1)) {
        TMySqlTableFacts& t = facts.Tables[*table];
        t.Collation = st.Text(2).value_or(std::string());
        t.Type = st.Text(3).value_or(std::string());
      }
  }
  TOdbcCatalogStatement st(db);
  ExecuteForTable(st,
                  std::string("SELECT TABLE_NAME, INDEX_NAME, COLUMN_NAME, SUB_PART FROM information_schema.STATISTICS "
                              "WHERE TABLE_SCHEMA = ") +
                      kSchemaIs + " AND SUB_PART IS NOT NULL",
                  schema);
  while (st.Fetch()) {
    const auto table = st.Text(1), index = st.Text(2), column = st.Text(3);
    const int64_t prefix = st.Int(4).value_or(0);
    if (table && index && column && prefix > 0) facts.Tables[*table].Prefixes[{*index, *column}] = prefix;
  }
}

void ReadSchemaChecks(TODBCDatabase& db, const std::string& schema, TMySqlSchemaFacts& facts) {
  // MariaDB names a CHECK constraint per table (a column's own after the column), MySQL per
  // database.
  const std::string mariaDb = std::string(
                                  "SELECT TABLE_NAME, CONSTRAINT_NAME, CHECK_CLAUSE FROM "
                                  "information_schema.CHECK_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = ") +
                              kSchemaIs + " ORDER BY TABLE_NAME, CONSTRAINT_NAME";
  const std::string mySql =
      std::string(
          "SELECT t.TABLE_NAME, t.CONSTRAINT_NAME, c.CHECK_CLAUSE FROM information_schema.TABLE_CONSTRAINTS t JOIN "
          "information_schema.CHECK_CONSTRAINTS c ON c.CONSTRAINT_SCHEMA = t.CONSTRAINT_SCHEMA AND c.CONSTRAINT_NAME "
          "= t.CONSTRAINT_NAME WHERE t.CONSTRAINT_TYPE = 'CHECK' AND t.TABLE_SCHEMA = ") +
      kSchemaIs + " ORDER BY t.TABLE_NAME, t.CONSTRAINT_NAME";
  for (const std::string* query : {&mariaDb, &mySql}) {
    try {
      TOdbcCatalogStatement st(db);
      ExecuteForTable(st, *query, schema);
      while (st.Fetch()) {
        const auto table = st.Text(1), name = st.Text(2), clause = st.Text(3);
        if (table && name && clause) facts.Tables[*table].Checks.push_back({*name, *clause});
      }
      facts.ChecksUnread.reset();
      return;
    } catch (const std::exception& e) {
      facts.ChecksUnread = e.what();
    }
  }
}

std::string SchemaOf(const TCoreNamedItem& table) {
  return !table.NameSpace.empty() ? table.NameSpace : table.Catalog;
}

// PostgreSQL: the first two columns of a catalogue query over one table, as a map from the
// first to the second (rows with a NULL left out). The query takes three parameters: the
// table's name, then its schema twice (an empty schema: the table the search path finds).
std::map<std::string, std::string> PostgresTableMap(TODBCDatabase& db, const std::string& schema,
                                                    const std::string& table, const char* query) {
  TOdbcCatalogStatement st(db);
  auto s = odbc::ToW(schema), t = odbc::ToW(table);
  SQLLEN sLength = SQLLEN(s.size() * sizeof(SQLWCHAR)), sLength2 = sLength,
         tLength = SQLLEN(t.size() * sizeof(SQLWCHAR));
  st.Check(SQLBindParameter(st.Handle(), 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, t.size() + 1, 0, t.data(),
                            tLength, &tLength),
           "SQLBindParameter: ");
  for (SQLUSMALLINT n : {2, 3})
    st.Check(SQLBindParameter(st.Handle(), n, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, s.size() + 1, 0, s.data(),
                              sLength, n == 2 ? &sLength : &sLength2),
             "SQLBindParameter: ");
  auto sql = odbc::ToW(query);
  st.Check(SQLExecDirectW(st.Handle(), sql.data(), odbc::StatementLength(sql)), "SQLExecDirect: ");
  std::map<std::string, std::string> values;
  while (st.Fetch()) {
    const auto key = st.Text(1), value = st.Text(2);
    if (key && value) values[*key] = *value;
  }
  return values;
}

// PostgreSQL: the columns (a) of one table or view, for PostgresTableMap.
constexpr const char* kPostgresTableColumns =
    " FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid JOIN pg_catalog.pg_namespace n "
    "ON n.oid = c.relnamespace WHERE c.relname = ? AND (n.nspname = ? OR (? = '' AND "
    "pg_catalog.pg_table_is_visible(c.oid))) AND a.attnum > 0 AND NOT a.attisdropped";

// PostgreSQL: the declared type of each column of a table or view, as the server writes it
// ("character varying", "numeric(100,40)", "integer[]"), by column name.
std::map<std::string, std::string> PostgresDeclaredTypes(TODBCDatabase& db, const std::string& schema,
                                                         const std::string& table) {
  return PostgresTableMap(
      db, schema, table,
      (std::string("SELECT a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod)") + kPostgresTableColumns)
          .c_str());
}

// PostgreSQL: the identity columns of a table (GENERATED ALWAYS or BY DEFAULT AS IDENTITY), by
// column name, with "ALWAYS" or "BY DEFAULT"; the driver says nothing of them. Identity columns
// came with PostgreSQL 10: the column that says so is read from the row's JSON form, which an
// older server gives without it, so that no statement fails (a failed one would end the
// source's open transaction).
std::map<std::string, std::string> PostgresIdentities(TODBCDatabase& db, const std::string& schema,
                                                      const std::string& table) {
  return PostgresTableMap(db, schema, table,
                          (std::string("SELECT a.attname, CASE pg_catalog.to_jsonb(a) ->> 'attidentity' WHEN 'a' THEN "
                                       "'ALWAYS' ELSE 'BY DEFAULT' END") +
                           kPostgresTableColumns + " AND pg_catalog.to_jsonb(a) ->> 'attidentity' IN ('a', 'd')")
                              .c_str());
}

}  // namespace

TMySqlExtra ParseMySqlExtra(const std::string& extra) {
  TMySqlExtra x;
  const std::string upper = UpperCase(extra);
  for (const std::string& word : SplitString(upper, ' ')) {
    if (word == "AUTO_INCREMENT") x.AutoIncrement = true;
    if (word == "INVISIBLE") x.Invisible = true;  // MariaDB 10.3, MySQL 8.0.23
  }
  // "on update current_timestamp(6)" (MariaDB), "DEFAULT_GENERATED on update CURRENT_TIMESTAMP(6)" (MySQL).
  if (const size_t at = LowerCase(extra).find("on update "); at != std::string::npos) {
    const std::string rest = Trim(extra.substr(at + 10));
    x.OnUpdate = rest.substr(0, rest.find_first_of(" \t"));
  }
  // "VIRTUAL GENERATED", "STORED GENERATED"; MariaDB before 10.2 "VIRTUAL", "PERSISTENT".
  if (StartsStr("VIRTUAL", upper))
    x.Generated = "VIRTUAL";
  else if (StartsStr("STORED", upper) || StartsStr("PERSISTENT", upper))
    x.Generated = "STORED";
  return x;
}

const TMySqlSchemaFacts& MySqlSchemaFactsOf(TODBCDatabase& db, const TCoreNamedItem& table) {
  const std::string schema = SchemaOf(table);
  std::shared_ptr<TMySqlSchemaFacts>& slot = db.MySqlSchemaSlot(schema);
  if (!slot) {
    auto facts = std::make_shared<TMySqlSchemaFacts>();
    ReadSchemaColumns(db, schema, *facts);
    ReadSchemaTablesAndPrefixes(db, schema, *facts);
    ReadSchemaChecks(db, schema, *facts);
    slot = std::move(facts);
  }
  return *slot;
}

TMySqlTableFacts* MySqlTableFacts(TODBCDatabase& db, const TCoreNamedItem& table) {
  MySqlSchemaFactsOf(db, table);
  TMySqlSchemaFacts& facts = *db.MySqlSchemaSlot(SchemaOf(table));
  if (const auto it = facts.Tables.find(table.Name); it != facts.Tables.end()) return &it->second;
  // A server that does not tell case apart in names may list it in another case.
  for (auto& [name, t] : facts.Tables)
    if (SameText(name, table.Name)) return &t;
  return nullptr;
}

std::map<std::string, std::string> PostgresRelationTypes(TODBCDatabase& db, const std::string& relation) {
  TOdbcCatalogStatement st(db);
  auto r = odbc::ToW(relation);
  SQLLEN rLength = SQLLEN(r.size() * sizeof(SQLWCHAR));
  st.Check(SQLBindParameter(st.Handle(), 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, r.size() + 1, 0, r.data(),
                            rLength, &rLength),
           "SQLBindParameter: ");
  auto sql = odbc::ToW(
      "SELECT a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod) FROM pg_catalog.pg_attribute a WHERE "
      "a.attrelid = pg_catalog.to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped");
  st.Check(SQLExecDirectW(st.Handle(), sql.data(), odbc::StatementLength(sql)), "SQLExecDirect: ");
  std::map<std::string, std::string> types;
  while (st.Fetch()) {
    const auto name = st.Text(1), type = st.Text(2);
    if (name && type) types[*name] = *type;
  }
  return types;
}

namespace {

// What the PostgreSQL driver's catalogue answer loses, taken from the declared type
// (ODBCPostgresTypes.h): a text without a declared length (VARCHAR, TEXT, JSON, arrays and
// other types it reads as text) is reported as 255 characters, so that longer values failed;
// it gets no length, a text of any length. A NUMERIC without a declared precision, which holds
// any number of digits, is reported as NUMERIC(28,6), so that digits were lost: it gets
// PostgreSQL's own limits (131072 digits before the point, 16383 after). Money, reported as a
// float, is a number of 19 digits, 2 after the point. A time or timestamp keeps the digits of
// its fraction of a second: 6 unless it declares fewer (the driver says none for a TIME). A bit
// string of more than one bit is a text of its 0s and 1s, as long as it declares (the driver
// says half of it for a BIT VARYING(n)); a BIT(1) is a bit.
void ApplyPostgresDeclaredType(TCoreField& f, const std::string& declared) {
  using S = TSQLFieldType;
  using C = TPostgresTypeClass;
  const TPostgresDeclaredType d = ClassifyPostgresType(declared);
  switch (d.Class) {
    case C::Time:
      if (f.FieldType != S::sqlftTime && f.FieldType != S::sqlftTimestamp) break;
      f.Precision = d.Length;
      return;
    case C::Boolean:
      if (f.FieldType != S::sqlftBit && !IsTextFieldType(f.FieldType)) break;
      f.FieldType = S::sqlftBoolean;
      f.Size = 1;
      return;
    case C::Money:
      // A float holds 15 digits: an amount is an exact number of cents of up to 19 digits.
      f.FieldType = S::sqlftDecimal;
      f.Size = 19;
      f.Precision = 2;
      return;
    case C::Bit:
      f.FieldType = S::sqlftBit;
      f.Size = 1;
      return;
    case C::BitString:
      // A CHAR holds at most 255 characters.
      f.FieldType = d.Varying || d.Length > 255 ? S::sqlftVarchar : S::sqlftChar;
      f.Size = d.Length;
      return;
    case C::UnboundedNumeric:
      f.FieldType = S::sqlftNumeric;
      f.Size = 131072 + 16383;
      f.Precision = 16383;
      return;
    case C::Array:
    case C::Other:
      break;
  }
  if (IsTextFieldType(f.FieldType) && f.FieldType != S::sqlftUnknown && (!d.HasLength || d.Class == C::Array))
    f.Size = 0;
}

// Some drivers leave DECIMAL_DIGITS of a time or date-time column empty in their catalogue
// answer but give the digits of its fraction of a second with the columns of a query: they
// are taken from a query without rows, each column by its name (a "SELECT *" may show fewer
// columns than the catalogue lists, or others).
void FractionDigitsFromQuery(TODBCDatabase& db, const TCoreNamedItem& owner, TCoreFields& fields) {
  using S = TSQLFieldType;
  bool wanted = false;
  for (int i = 0; i < fields.Count(); ++i) {
    const TCoreField* f = fields[i];
    wanted = wanted ||
             ((f->FieldType == S::sqlftTime || f->FieldType == S::sqlftTimestamp || f->FieldType == S::sqlftDatetime) &&
              f->Precision == 0);
  }
  if (!wanted) return;
  try {
    TOdbcCatalogStatement st(db);
    const std::string table =
        (owner.NameSpace.empty() ? std::string() : db.QuoteName(owner.NameSpace) + ".") + db.QuoteName(owner.Name);
    auto sql = odbc::ToW("SELECT * FROM " + table + " WHERE 1=0");
    st.Check(SQLExecDirectW(st.Handle(), sql.data(), odbc::StatementLength(sql)), "SQLExecDirect: ");
    SQLSMALLINT count = 0;
    if (!odbc::Succeeded(SQLNumResultCols(st.Handle(), &count))) return;
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(count); ++c) {
      SQLWCHAR name[512] = {0};
      SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      if (!odbc::Succeeded(SQLDescribeColW(st.Handle(), c, name, SQLSMALLINT(sizeof name / sizeof name[0]), &nameLength,
                                           &type, &size, &digits, &nullable)))
        continue;
      const std::string columnName = odbc::FromW(
          name, size_t(std::clamp<SQLSMALLINT>(nameLength, 0, SQLSMALLINT(sizeof name / sizeof name[0] - 1))));
      TCoreField* f = nullptr;
      for (int i = 0; i < fields.Count() && !f; ++i)
        if (fields[i]->Name == columnName) f = fields[i];
      if (!f || f->Precision != 0 ||
          !(f->FieldType == S::sqlftTime || f->FieldType == S::sqlftTimestamp || f->FieldType == S::sqlftDatetime))
        continue;
      if (digits > 0 && digits <= 9) f->Precision = digits;
    }
  } catch (const std::exception&) {
    // No query of the table: its columns keep what the catalogue said.
  }
}

void RefreshFields(TODBCDatabase& db, TCoreNamedItem& owner, TCoreFields& fields, bool namesOnly) {
  const std::string autoIncrement =
      !namesOnly && dynamic_cast<TCoreTable*>(&owner) ? AutoIncrementColumn(db, owner.Name) : std::string();
  const std::map<std::string, std::string> declared = !namesOnly && db.ServerKind == ::ServerKind::PostgreSQL
                                                          ? PostgresDeclaredTypes(db, owner.NameSpace, owner.Name)
                                                          : std::map<std::string, std::string>();
  const std::map<std::string, std::string> identities =
      !namesOnly && db.ServerKind == ::ServerKind::PostgreSQL && dynamic_cast<TCoreTable*>(&owner)
          ? PostgresIdentities(db, owner.NameSpace, owner.Name)
          : std::map<std::string, std::string>();
  TMySqlTableFacts* mysql = !namesOnly && db.ServerKind == ::ServerKind::MySQL ? MySqlTableFacts(db, owner) : nullptr;
  if (auto* t = dynamic_cast<TCoreTable*>(&owner); t && mysql) {
    t->Collation = mysql->Collation;
    ReadBinaryDefaults(db, owner, *mysql);
  }
  static const std::map<std::string, TMySqlColumnFacts> kNoFacts;
  const std::map<std::string, TMySqlColumnFacts>& mysqlFacts = mysql ? mysql->Columns : kNoFacts;
  // NormalizeField speaks of a table; a view's fields are tidied as those of a table of its name.
  TCoreTable scratch;
  scratch.Name = owner.Name;
  scratch.NameSpace = owner.NameSpace;
  auto* ownerTable = dynamic_cast<TCoreTable*>(&owner);
  const bool genesis = db.ServerKind == ::ServerKind::Genesis;
  auto add = [&](const TOdbcColumnRow& row) {
    const std::string rowSchema = row.Schema.value_or(std::string());
    const std::string rowTable = row.Table.value_or(std::string());
    if (!rowSchema.empty() && rowSchema != owner.NameSpace) return;
    if (!rowTable.empty() && rowTable != owner.Name) return;
    TCoreField* f = fields.Add();
    f->Name = row.Name.value_or(std::string());
    if (namesOnly) return;
    f->FieldType = TODBCDatabase::ODBCTypeToFieldType(row.DataType, row.SqlDataType, row.DatetimeSub, db.ServerKind);
    if (row.TypeName) f->TypeName = *row.TypeName;
    f->Size = row.Size;
    f->Precision = row.Digits;
    f->NotNull = row.Nullable == SQL_NO_NULLS;
    if (row.Remarks) f->Comment = *row.Remarks;
    if (row.Default) f->DefaultValue = *row.Default;
    if (!f->TypeName.empty()) {
      if (const TODBCTypeDef* t = db.DatasourceDef().TypeDefs.FindTypeDef(f->TypeName)) {
        if (f->FieldType == TSQLFieldType::sqlftUnknown)
          f->FieldType = TODBCDatabase::ODBCTypeToFieldType(t->DataType, t->SQLDataType, t->DatetimeSub, db.ServerKind);
        f->Unsigned = t->UnsignedAttribute;
        f->AutoIncrement = t->AutoUniqueValue;
      }
    }
    ApplyDeclaredType(*f);
    if (auto it = mysqlFacts.find(f->Name); it != mysqlFacts.end()) {
      const TMySqlColumnFacts& c = it->second;
      f->NotNull = c.NotNull;
      f->DefaultValue = c.Default.value_or(std::string());
      f->OnUpdate = c.Extra.OnUpdate;
      f->Invisible = c.Extra.Invisible;
      if (c.Extra.AutoIncrement && dynamic_cast<TCoreTable*>(&owner)) f->AutoIncrement = true;
      if (c.Bits > 0) {
        f->FieldType = TSQLFieldType::sqlftBit;
        f->Size = c.Bits;
      }
      // BINARY(n) and VARBINARY(n) as the catalogue declares them, which the conversion keeps
      // (with character_set_results = binary the driver gives text columns binary types too).
      const std::string type = LowerCase(c.ColumnType);
      for (const auto& [prefix, binary] :
           {std::pair{"binary(", TSQLFieldType::sqlftBinary}, std::pair{"varbinary(", TSQLFieldType::sqlftVarbinary}})
        if (StartsStr(prefix, type)) {
          f->FieldType = binary;
          f->Size = std::atoll(type.c_str() + std::strlen(prefix));
          f->TypeName = std::string(prefix, std::strlen(prefix) - 1);
        }
    }
    if (!autoIncrement.empty() && SameText(f->Name, autoIncrement)) f->AutoIncrement = true;
    if (auto it = identities.find(f->Name); it != identities.end()) {
      f->Identity = it->second;
      f->AutoIncrement = true;
    }
    db.NormalizeField(ownerTable ? *ownerTable : scratch, *f);
    using S = TSQLFieldType;
    if (auto it = mysqlFacts.find(f->Name);
        it != mysqlFacts.end() && it->second.FractionDigits &&
        (f->FieldType == S::sqlftTime || f->FieldType == S::sqlftTimestamp || f->FieldType == S::sqlftDatetime))
      f->Precision = *it->second.FractionDigits;
    if (db.IsSqlite()) ApplySqliteStorage(*f);
    if (auto it = declared.find(f->Name); it != declared.end()) ApplyPostgresDeclaredType(*f, it->second);
    if (auto it = mysqlFacts.find(f->Name); it != mysqlFacts.end() && it->second.Collation)
      f->Collation = *it->second.Collation;
    if (!f->TypeName.empty()) db.DataTypes.AddType(f->TypeName, f->FieldType);
  };
  const std::vector<TOdbcColumnRow>* kept =
      db.IsSqlite() && owner.NameSpace.empty() ? db.SqliteColumnRows(owner.Name) : nullptr;
  if (kept) {
    for (const TOdbcColumnRow& row : *kept) add(row);
  } else {
    TOdbcCatalogStatement st(db);
    WArg schema(owner.NameSpace), table(owner.Name, false);
    st.Check(SQLColumnsW(st.Handle(), nullptr, 0, schema.Ptr(), schema.Len(), table.Ptr(), table.Len(), nullptr, 0),
             "SQLColumns: ");
    while (st.Fetch()) add(ReadOdbcColumnRow(st, !namesOnly, genesis));
  }
  // PostgreSQL's declared types, MySQL's catalogue and SQLite's own reading say the digits already.
  if (!namesOnly && db.ServerKind != ::ServerKind::PostgreSQL && db.ServerKind != ::ServerKind::MySQL &&
      !db.IsSqlite() && dynamic_cast<TCoreTable*>(&owner))
    FractionDigitsFromQuery(db, owner, fields);
}

// Places a part by its ordinal: before the first part with a greater ordinal, else at the end.
void PlacePart(TCoreIndex& index, const std::string& field, int32_t ordinal, bool desc) {
  int at = index.Parts.Count();
  if (ordinal > 0)
    for (int i = 0; i < index.Parts.Count(); ++i)
      if (index.Parts[i]->Index > ordinal) {
        at = i;
        break;
      }
  TCoreIndexPart* p = index.Parts.InsertItem(at);
  p->FieldName = field;
  p->Desc = desc;
  p->Index = ordinal;
}

bool SameIndexParts(const TCoreIndex& a, const TCoreIndex& b) {
  if (a.Parts.Count() != b.Parts.Count()) return false;
  for (int i = 0; i < a.Parts.Count(); ++i)
    if (a.Parts[i]->FieldName != b.Parts[i]->FieldName || a.Parts[i]->Desc != b.Parts[i]->Desc) return false;
  return true;
}

TSQLIndexType IndexTypeOf(int64_t t) {
  switch (t) {
    case 1:
      return TSQLIndexType::sqlitClustered;
    case 2:
      return TSQLIndexType::sqlitHashed;
    case 4:
      return TSQLIndexType::sqlitBTree;
    case 5:
      return TSQLIndexType::sqlitContent;
    default:
      return TSQLIndexType::sqlitOther;
  }
}

TForeignKeyAction RuleOf(std::optional<int64_t> r) {
  switch (r.value_or(-1)) {
    case SQL_CASCADE:
      return TForeignKeyAction::fkaCascade;
    case SQL_RESTRICT:
      return TForeignKeyAction::fkaRestrict;
    case SQL_SET_NULL:
      return TForeignKeyAction::fkaSetNull;
    case SQL_SET_DEFAULT:
      return TForeignKeyAction::fkaSetDefault;
    default:
      return TForeignKeyAction::fkaNoAction;
  }
}

// Names the keys read without a name as the MySQL server names unnamed ones, table name,
// "_ibfk_" and a number from 1, passing over the names the table's keys already hold.
void NameUnnamedKeys(TCoreForeignKeys& keys, int first, const std::string& tableName) {
  auto taken = [&](const std::string& name) {
    for (int i = 0; i < keys.Count(); ++i)
      if (Utf8Lower(keys.GetItem(i)->Name) == Utf8Lower(name)) return true;
    return false;
  };
  int number = 0;
  for (int i = first; i < keys.Count(); ++i) {
    TCoreForeignKey* key = keys.GetItem(i);
    if (!key->Name.empty()) continue;
    std::string name;
    do name = tableName + "_ibfk_" + std::to_string(++number);
    while (taken(name));
    key->Name = name;
  }
}

// A key that references its table's primary key without naming the columns (SQLite's
// "REFERENCES parent") comes without PKCOLUMN_NAME: the referenced table's primary key
// supplies them.
void CompleteReferencedColumns(TODBCDatabase& db, TCoreForeignKey& key) {
  if (key.ForeignKeyColumns.Count() > 0 || key.KeyColumns.Count() == 0 || key.ForeignTableName.empty()) return;
  TOdbcCatalogStatement st(db);
  WArg schema(key.ForeignTableSchema), name(key.ForeignTableName, false);
  st.Check(SQLPrimaryKeysW(st.Handle(), nullptr, 0, schema.Ptr(), schema.Len(), name.Ptr(), name.Len()),
           "SQLPrimaryKeys: ");
  std::vector<std::pair<int64_t, std::string>> columns;
  while (st.Fetch())
    if (auto column = st.Text(4)) columns.emplace_back(st.Int(5).value_or(0), db.UnquoteName(*column));
  std::stable_sort(columns.begin(), columns.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  if (int(columns.size()) != key.KeyColumns.Count()) return;
  for (const auto& column : columns) key.ForeignKeyColumns.Add(column.second);
}

}  // namespace

// PostgreSQL: the condition of each partial index of a table, by index name. The driver's
// SQLStatistics lists such an index as if it held every row, and leaves its FILTER_CONDITION
// empty.
std::map<std::string, std::string> PostgresIndexConditions(TODBCDatabase& db, const std::string& schema,
                                                           const std::string& table) {
  return PostgresTableMap(
      db, schema, table,
      "SELECT x.relname, pg_catalog.pg_get_expr(i.indpred, i.indrelid) FROM pg_catalog.pg_index i JOIN "
      "pg_catalog.pg_class c ON c.oid = i.indrelid JOIN pg_catalog.pg_class x ON x.oid = i.indexrelid JOIN "
      "pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE c.relname = ? AND (n.nspname = ? OR (? = '' AND "
      "pg_catalog.pg_table_is_visible(c.oid))) AND i.indpred IS NOT NULL");
}

void TODBCRefreshTablesProvider::Refresh(TCoreDatabase& database, TCoreNamedItem*, bool,
                                         TCoreNamedItemCollection& collection) const {
  // A new list of the tables: what is kept of their catalogue is read anew.
  if (auto* db = dynamic_cast<TODBCDatabase*>(&database)) db->ForgetMySqlSchemas();
  RefreshObjects(database, collection, "TABLE");
}

void TODBCRefreshViewsProvider::Refresh(TCoreDatabase& database, TCoreNamedItem*, bool,
                                        TCoreNamedItemCollection& collection) const {
  RefreshObjects(database, collection, "VIEW");
}

void TODBCRefreshTableFieldsProvider::Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,
                                              TCoreNamedItemCollection& collection) const {
  auto* db = dynamic_cast<TODBCDatabase*>(&database);
  auto* fields = dynamic_cast<TCoreFields*>(&collection);
  if (db && fields && dynamic_cast<TCoreTable*>(owner)) RefreshFields(*db, *owner, *fields, namesOnly);
}

void TODBCRefreshViewFieldsProvider::Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,
                                             TCoreNamedItemCollection& collection) const {
  auto* db = dynamic_cast<TODBCDatabase*>(&database);
  auto* fields = dynamic_cast<TCoreFields*>(&collection);
  if (db && fields && dynamic_cast<TCoreView*>(owner)) RefreshFields(*db, *owner, *fields, namesOnly);
}

void TODBCRefreshTableIndexesProvider::Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,
                                               TCoreNamedItemCollection& collection) const {
  auto* db = dynamic_cast<TODBCDatabase*>(&database);
  auto* table = dynamic_cast<TCoreTable*>(owner);
  auto* indexes = dynamic_cast<TCoreIndexes*>(&collection);
  if (!db || !table || !indexes) return;
  {
    TOdbcCatalogStatement st(*db);
    WArg schema(table->NameSpace), name(table->Name, false);
    st.Check(SQLStatisticsW(st.Handle(), nullptr, 0, schema.Ptr(), schema.Len(), name.Ptr(), name.Len(), SQL_INDEX_ALL,
                            SQL_QUICK),
             "SQLStatistics: ");
    TCoreIndex* current = nullptr;
    while (st.Fetch()) {
      const auto indexName = st.Text(6);
      if (!indexName || indexName->empty()) continue;
      if (!current || current->Name != *indexName) {
        current = indexes->Add();
        current->Name = *indexName;
        if (!namesOnly) {
          current->FilterCondition = st.Text(13).value_or(std::string());
          current->IndexType = IndexTypeOf(st.Int(7).value_or(0));
          current->Unique = st.Int(4).value_or(1) == 0;
        }
      }
      if (namesOnly) continue;
      const int32_t ordinal = int32_t(st.Int(8).value_or(0));
      const auto column = st.Text(9);
      const auto order = st.Text(10);
      if (column) PlacePart(*current, *column, ordinal, order && *order == "D");
    }
  }
  const TMySqlTableFacts* mysql =
      !namesOnly && db->ServerKind == ::ServerKind::MySQL ? MySqlTableFacts(*db, *table) : nullptr;
  const auto prefixes = mysql ? mysql->Prefixes : std::map<std::pair<std::string, std::string>, int64_t>();
  auto applyPrefixes = [&](TCoreIndex& index, const std::string& name) {
    for (int i = 0; i < index.Parts.Count(); ++i)
      if (auto it = prefixes.find({name, index.Parts[i]->FieldName}); it != prefixes.end())
        index.Parts[i]->PrefixLength = it->second;
  };
  for (int i = 0; i < indexes->Count() && !prefixes.empty(); ++i)
    applyPrefixes(*indexes->GetItem(i), indexes->GetItem(i)->Name);
  if (!namesOnly && db->ServerKind == ::ServerKind::PostgreSQL) {
    const auto conditions = PostgresIndexConditions(*db, table->NameSpace, table->Name);
    for (int i = 0; i < indexes->Count() && !conditions.empty(); ++i)
      if (auto it = conditions.find(indexes->GetItem(i)->Name); it != conditions.end())
        indexes->GetItem(i)->FilterCondition = it->second;
  }
  TCoreIndex* key = nullptr;
  {
    TOdbcCatalogStatement st(*db);
    WArg schema(table->NameSpace), name(table->Name, false);
    st.Check(SQLPrimaryKeysW(st.Handle(), nullptr, 0, schema.Ptr(), schema.Len(), name.Ptr(), name.Len()),
             "SQLPrimaryKeys: ");
    while (st.Fetch()) {
      const auto column = st.Text(4);
      const int32_t seq = int32_t(st.Int(5).value_or(0));
      const auto pkName = st.Text(6);
      if (!key) {
        key = indexes->Add();
        key->Primary = true;
      }
      if (pkName) key->Name = *pkName;
      if (!namesOnly && column) PlacePart(*key, *column, seq, false);
    }
  }
  if (key && !prefixes.empty()) applyPrefixes(*key, "PRIMARY");
  if (!key) return;
  const int keyPos = key->Index();
  const int same = indexes->IndexOf(key->Name, std::string());
  if (same >= 0 && same != keyPos) {
    indexes->Delete(same);  // the statistics entry of the same key
    return;
  }
  for (int i = 0; i < indexes->Count(); ++i) {
    TCoreIndex* other = indexes->GetItem(i);
    if (other == key || !SameIndexParts(*other, *key)) continue;
    if (!key->Name.empty()) other->Name = key->Name;
    other->Primary = true;
    indexes->Delete(key->Index());
    return;
  }
}

void TODBCRefreshTableFKProvider::Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,
                                          TCoreNamedItemCollection& collection) const {
  auto* db = dynamic_cast<TODBCDatabase*>(&database);
  auto* table = dynamic_cast<TCoreTable*>(owner);
  auto* keys = dynamic_cast<TCoreForeignKeys*>(&collection);
  if (!db || !table || !keys) return;
  TOdbcCatalogStatement st(*db);
  WArg schema(table->NameSpace), name(table->Name, false);
  st.Check(SQLForeignKeysW(st.Handle(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, schema.Ptr(), schema.Len(),
                           name.Ptr(), name.Len()),
           "SQLForeignKeys: ");
  const bool deferrability = st.ColumnCount() >= 14;  // drivers of the older interface return 13 columns
  auto unquote = [&](const std::optional<std::string>& s) {
    std::string v = s ? db->UnquoteName(*s) : std::string();
    if (db->ServerKind == ::ServerKind::MySQL) {
      if (!v.empty() && v.front() == '`') v.erase(0, 1);
      if (!v.empty() && v.back() == '`') v.pop_back();
    }
    return v;
  };
  TCoreForeignKey* current = nullptr;
  int64_t lastSeq = 0;
  auto addUnique = [](TStringList& list, const std::string& v) {
    for (int i = 0; i < list.Count(); ++i)
      if (Utf8Lower(list[i]) == Utf8Lower(v)) return;
    list.Add(v);
  };
  const int first = keys->Count();
  while (st.Fetch()) {
    // Drivers of databases whose keys have no names (SQLite) leave FK_NAME NULL: such a key
    // is told from the next by its KEY_SEQ starting again.
    const auto fkName = st.Text(12);
    std::string keyName = fkName ? db->UnquoteName(*fkName) : std::string();
    if (keyName == "NULL") keyName.clear();
    const int64_t seq = st.Int(9).value_or(0);
    const std::string refCatalog = unquote(st.Text(1));
    const std::string refSchema = unquote(st.Text(2));
    const std::string refTable = unquote(st.Text(3));
    const auto pkColumn = st.Text(4);
    const auto fkColumn = st.Text(8);
    const auto updateRule = st.Int(10), deleteRule = st.Int(11);
    const auto pkName = st.Text(13);
    const auto defer = deferrability ? st.Int(14) : std::nullopt;
    const bool fresh = !current || keyName != current->Name ||
                       (current->Name.empty() && keyName.empty() &&
                        ((seq > 0 && seq <= lastSeq) ||
                         (!current->ForeignTableName.empty() && !refTable.empty() &&
                          (refCatalog != current->ForeignTableCatalog || refSchema != current->ForeignTableSchema ||
                           refTable != current->ForeignTableName))));
    lastSeq = seq;
    if (fresh) {
      current = keys->Add();
      current->Name = keyName;
      current->ForeignTableCatalog =
          Utf8Lower(refCatalog) == Utf8Lower(db->GetCatalogName()) ? std::string() : refCatalog;
      current->ForeignTableSchema = refSchema;
      current->ForeignTableName = refTable;
    }
    if (namesOnly) continue;
    if (fkColumn) addUnique(current->KeyColumns, db->UnquoteName(*fkColumn));
    if (pkColumn) addUnique(current->ForeignKeyColumns, db->UnquoteName(*pkColumn));
    if (pkName) current->ForeignPKName = db->UnquoteName(*pkName);
    current->UpdateAction = RuleOf(updateRule);
    current->DeleteAction = RuleOf(deleteRule);
    if (deferrability) {
      switch (defer.value_or(-1)) {
        case SQL_INITIALLY_DEFERRED:
          current->Deferrability = TForeignKeyDeferrability::frdDeferred;
          break;
        case SQL_INITIALLY_IMMEDIATE:
          current->Deferrability = TForeignKeyDeferrability::frdImmediate;
          break;
        case SQL_NOT_DEFERRABLE:
          current->Deferrability = TForeignKeyDeferrability::fkaNotDeferrable;
          break;
        default:
          current->Deferrability = TForeignKeyDeferrability::fkaUnknown;
          break;
      }
    }
  }
  NameUnnamedKeys(*keys, first, table->Name);
  if (!namesOnly)
    for (int i = first; i < keys->Count(); ++i) CompleteReferencedColumns(*db, *keys->GetItem(i));
}
