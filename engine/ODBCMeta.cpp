#include "ODBCMeta.h"

#include <odbcinst.h>
#include <sqlext.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <random>

#include "ODBCRefreshCollectionProvider.h"
#include "OleDbProvider.h"
#include "TextUtils.h"

TODBCTypeDef* TODBCTypeDefs::FindTypeDef(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (Utf8Lower(GetItem(i)->Name) == Utf8Lower(name)) return GetItem(i);
  return nullptr;
}

const TRefreshCollectionProvider* TODBCTable::GetRefreshProvider(const TCoreNamedItemCollection& c) const {
  if (&c == &Fields()) return &TODBCRefreshTableFieldsProvider::Instance();
  if (&c == &Indexes()) return &TODBCRefreshTableIndexesProvider::Instance();
  if (&c == &ForeignKeys()) return &TODBCRefreshTableFKProvider::Instance();
  return nullptr;
}

const TRefreshCollectionProvider* TODBCView::GetRefreshProvider(const TCoreNamedItemCollection& c) const {
  if (&c == &Fields()) return &TODBCRefreshViewFieldsProvider::Instance();
  return nullptr;
}

std::string OdbcConnectionAttribute(const std::string& key, const std::string& value) {
  const bool plain = value.find_first_of(";{}=") == std::string::npos && value == Trim(value);
  if (plain) return key + "=" + value + ";";
  return key + "={" + StringReplace(value, "}", "}}") + "};";
}

namespace {
// The attributes of a file data source's [ODBC] section as a connection string: the driver
// manager's wide connect does not read file data sources itself. A file that cannot be
// read is handed on as FileDSN, so that the driver manager names what is missing.
std::string FileDSNConnectionString(const std::string& file, bool ownLogin, bool ownPassword) {
  std::ifstream in(file);
  if (!in) return OdbcConnectionAttribute("FileDSN", file);
  std::string s, line;
  bool inSection = false;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      inSection = SameText(line, "[ODBC]");
      continue;
    }
    const size_t eq = line.find('=');
    if (!inSection || eq == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, eq));
    if ((ownLogin && SameText(key, "UID")) || (ownPassword && SameText(key, "PWD"))) continue;
    s += OdbcConnectionAttribute(key, Trim(line.substr(eq + 1)));
  }
  return s;
}
}  // namespace

TODBCDatabase::TODBCDatabase() {
  FQuery = std::make_unique<TOdbcQuickQuery>();
  std::mt19937 rng(static_cast<unsigned>(std::time(nullptr)) ^
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
  FQuery->Name = "OdbcDatabaseQuery" + std::to_string(rng() % 10000);
}

TODBCDatabase::~TODBCDatabase() {
  FQuery.reset();
  FreeConnection();
}

std::unique_ptr<TCoreTables> TODBCDatabase::CreateTables() {
  return std::make_unique<TCoreTables>(this, CoreItemClass<TODBCTable>());
}

std::unique_ptr<TCoreViews> TODBCDatabase::CreateViews() {
  return std::make_unique<TCoreViews>(this, CoreItemClass<TODBCView>());
}

std::string TODBCDatabase::BuildConnectionString() const {
  std::string s;
  if (!DriverConnectString.empty()) {
    s = DriverConnectString;
    if (!s.empty() && s.back() != ';') s += ';';
  } else if (!FDataSourceName.empty()) {
    s = UseFileDSN ? FileDSNConnectionString(FDataSourceName, !Login.empty(), !Password.empty())
                   : OdbcConnectionAttribute("DSN", FDataSourceName);
  }
  // The SQLite driver holds a whole result in memory unless it steps through it.
  const std::string driver = LowerCase(DriverName()) + " " + LowerCase(TConnectionString(s).Value("Driver"));
  if (driver.find("sqlite") != std::string::npos && !TConnectionString(s).Get("StepAPI")) s += "StepAPI=1;";
  // The PostgreSQL driver reports booleans as text unless told otherwise: as booleans they
  // take the type map's boolean and arrive as 0 and 1.
  if ((driver.find("psqlodbc") != std::string::npos || driver.find("postgres") != std::string::npos) &&
      !TConnectionString(s).Get("BoolsAsChar"))
    s += "BoolsAsChar=0;";
  if (!Login.empty()) s += OdbcConnectionAttribute("UID", Login);
  if (!Password.empty()) s += OdbcConnectionAttribute("PWD", Password);
  return s;
}

bool TODBCDatabase::UsesSqliteDriver() const {
  return LowerCase(DriverName()).find("sqlite") != std::string::npos;
}

std::string TODBCDatabase::DriverName() const {
  std::string driver;
  if (!DriverConnectString.empty()) {
    driver = TConnectionString(DriverConnectString).Value("Driver");
  } else if (!UseFileDSN && !FDataSourceName.empty()) {
    odbc::Environment();  // the ini locations and the codeset are settled before the lookup
    std::vector<SQLWCHAR> buf(1024);
    auto section = odbc::ToW(FDataSourceName);
    auto key = odbc::ToW("Driver");
    auto none = odbc::ToW("");
    const int n = SQLGetPrivateProfileStringW(section.c_str(), key.c_str(), none.c_str(), buf.data(), int(buf.size()),
                                              odbc::ToW("odbc.ini").c_str());
    if (n > 0) driver = odbc::FromW(buf.data(), size_t(n));
  }
  return driver;
}

bool TODBCDatabase::IsSqlite() const {
  return SameText(FDatasourceDef.DBMSName, "SQLite");
}

namespace {

std::unique_ptr<TOdbcCatalogStatement> RunCatalogQuery(TODBCDatabase& db, const char* query) {
  auto st = std::make_unique<TOdbcCatalogStatement>(db);
  const std::string what = std::string(query) + ": ";
  st->Check(SQLExecDirect(st->Handle(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(query)), SQL_NTS), what);
  return st;
}

// Tables whose columns are read one call each before all are read at once: a call for one
// table costs a pass of the schema, the call for all some tens of such passes.
constexpr int kSqliteColumnsAlone = 32;

}  // namespace

void TODBCDatabase::ForgetSqliteSchema() {
  FSqliteSchemaVersion = -1;
  FSqliteTableSqlRead = false;
  FSqliteTableSql.clear();
  FSqliteColumnCalls = 0;
  FSqliteColumnsRead = FSqliteColumnsFailed = false;
  FSqliteColumns.clear();
}

void TODBCDatabase::SqliteSchemaCurrent() {
  // The version changes with every change of the schema, by any connection.
  int64_t version = -1;
  {
    auto st = RunCatalogQuery(*this, "PRAGMA schema_version");
    if (st->Fetch()) version = st->Int(1).value_or(-1);
  }
  if (version < 0 || version != FSqliteSchemaVersion) {
    ForgetSqliteSchema();
    FSqliteSchemaVersion = version;
  }
}

std::string TODBCDatabase::SqliteTableSql(const std::string& table) {
  SqliteSchemaCurrent();
  if (!FSqliteTableSqlRead) {
    FSqliteTableSql.clear();
    auto st = RunCatalogQuery(*this, "SELECT name, sql FROM sqlite_master WHERE type = 'table'");
    while (st->Fetch()) {
      std::optional<std::string> name = st->Text(1);
      if (name) FSqliteTableSql[*name] = st->Text(2).value_or(std::string());
    }
    // Without a version every call reads the texts anew.
    FSqliteTableSqlRead = FSqliteSchemaVersion >= 0;
  }
  const auto found = FSqliteTableSql.find(table);
  return found == FSqliteTableSql.end() ? std::string() : found->second;
}

const std::vector<TOdbcColumnRow>* TODBCDatabase::SqliteColumnRows(const std::string& table) {
  SqliteSchemaCurrent();
  if (FSqliteSchemaVersion < 0 || FSqliteColumnsFailed) return nullptr;
  if (!FSqliteColumnsRead) {
    if (++FSqliteColumnCalls <= kSqliteColumnsAlone) return nullptr;
    try {
      TOdbcCatalogStatement st(*this);
      std::basic_string<SQLWCHAR> all = odbc::ToW("%");
      st.Check(SQLColumnsW(st.Handle(), nullptr, 0, nullptr, 0, all.data(), SQLSMALLINT(all.size()), nullptr, 0),
               "SQLColumns: ");
      while (st.Fetch()) {
        TOdbcColumnRow row = ReadOdbcColumnRow(st, true, false);
        if (row.Table) FSqliteColumns[*row.Table].push_back(std::move(row));
      }
    } catch (const std::exception&) {
      FSqliteColumns.clear();
      FSqliteColumnsFailed = true;
      return nullptr;
    }
    FSqliteColumnsRead = true;
  }
  const auto found = FSqliteColumns.find(table);
  return found == FSqliteColumns.end() ? nullptr : &found->second;
}

TServerKind TODBCDatabase::ServerKindFromDBMSName(const std::string& dbmsName) {
  const std::string n = UpperCase(dbmsName);
  static const std::pair<const char*, TServerKind> words[] = {{"MICROSOFT SQL SERVER", 1},
                                                              {"INTERBASE", 4},
                                                              {"FIREBIRD", 10},
                                                              {"ORACLE", 3},
                                                              {"MYSQL", 5},
                                                              {"MARIADB", 5},  // the MariaDB driver names its DBMS so
                                                              {"POSTGRESQL", 6},
                                                              {"ACCESS", 2},
                                                              {"MDBTOOLS", 2},  // the Access file driver of mdbtools
                                                              {"PARADOX", 8},
                                                              {"GENESIS", 11},
                                                              {"INFORMIX", 12},
                                                              {"DB2", 9}};
  for (const auto& [word, kind] : words)
    if (n.find(word) != std::string::npos) return kind;
  return 0;
}

void TODBCDatabase::FreeConnection() {
  // The next connection may be to another file or server.
  ForgetSqliteSchema();
  ForgetMySqlSchemas();
  if (FHdbc == SQL_NULL_HDBC) return;
  if (FConnected) SQLDisconnect(FHdbc);
  SQLFreeHandle(SQL_HANDLE_DBC, FHdbc);
  FHdbc = SQL_NULL_HDBC;
  FConnected = false;
}

bool TODBCDatabase::DoConnect() {
  if (FConnected) return true;
  if (FDataSourceName.empty() && DriverConnectString.empty()) throw EODBCError("No ODBC data source name is given");
  std::string what = "Cannot connect to ODBC data source " + FDataSourceName + ": ";
  std::string dsn = UseFileDSN ? std::string() : FDataSourceName;
  if (!DriverConnectString.empty()) {
    const TConnectionString parsed(DriverConnectString);
    dsn = parsed.Value("DSN");
    if (auto driver = parsed.Get("Driver"))
      what = "Cannot connect through ODBC driver '" + *driver + "': ";
    else if (parsed.Get("DSN"))
      what = "Cannot connect to ODBC data source " + dsn + ": ";
  }
  // The driver manager refuses a longer name as a "DRIVER keyword syntax error" (and keeps what
  // it had parsed of the connection string): it is refused here, saying why.
  if (const size_t chars = Utf8Length(dsn); chars > SQL_MAX_DSN_LENGTH)
    throw EODBCError(what + Format("the data source name has %zu characters; an ODBC data source name has at most %d",
                                   chars, int(SQL_MAX_DSN_LENGTH)));
  SQLHENV env = odbc::Environment();
  if (FHdbc == SQL_NULL_HDBC) odbc::Check(SQLAllocHandle(SQL_HANDLE_DBC, env, &FHdbc), SQL_HANDLE_ENV, env);
  SQLSetConnectAttr(FHdbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(ConnectionTimeout)), 0);
  SQLSetConnectAttr(FHdbc, SQL_ATTR_ODBC_CURSORS, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_CUR_USE_DRIVER)), 0);
  auto conn = odbc::ToW(BuildConnectionString());
  SQLRETURN rc = SQLDriverConnectW(FHdbc, nullptr, conn.data(), SQLSMALLINT(conn.size()), nullptr, 0, nullptr,
                                   SQL_DRIVER_NOPROMPT);
  std::fill(conn.begin(), conn.end(), 0);
  odbc::Check(rc, SQL_HANDLE_DBC, FHdbc, what);
  FConnected = true;

  TODBSDatasourceDef& d = FDatasourceDef;
  d.TypeDefs.Clear();
  d.DatabaseName = odbc::GetInfoText(FHdbc, SQL_DATABASE_NAME);
  d.DBMSName = odbc::GetInfoText(FHdbc, SQL_DBMS_NAME);
  const std::string quote = odbc::GetInfoAscii(FHdbc, SQL_IDENTIFIER_QUOTE_CHAR);
  d.QuoteChar1 = quote.size() >= 1 ? quote[0] : '\0';
  d.QuoteChar2 = quote.size() >= 2 ? quote[1] : '\0';
  SQLUINTEGER v = 0;
  d.IsolationLevels = 0;
  if (odbc::GetInfoUInt(FHdbc, SQL_TXN_ISOLATION_OPTION, v)) {
    if (v & SQL_TXN_READ_UNCOMMITTED) d.IsolationLevels |= 1u << int(TTransactionIsolationLevel::tilUncommited);
    if (v & SQL_TXN_READ_COMMITTED) d.IsolationLevels |= 1u << int(TTransactionIsolationLevel::tilReadCommitted);
    if (v & SQL_TXN_REPEATABLE_READ) d.IsolationLevels |= 1u << int(TTransactionIsolationLevel::tilRepeatableRead);
    if (v & SQL_TXN_SERIALIZABLE) d.IsolationLevels |= 1u << int(TTransactionIsolationLevel::tilSerializable);
  }
  v = 0;
  d.ForwardOnlyNext = odbc::GetInfoUInt(FHdbc, SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1, v) && (v & SQL_CA1_NEXT);

  // The isolation level: the chosen one, or read committed by default when the driver has it.
  ApplyIsolationLevel();
  ReadTypeList();
  ServerKind = ServerKindFromDBMSName(d.DBMSName);
  // PostgreSQL gives a timestamp with time zone as the wall time of the session's time zone,
  // which the client's environment sets (PGTZ): the same instant read on two machines would
  // differ, and the hour repeated when daylight saving time ends would read as one. The
  // session reads such values in UTC.
  if (ServerKind == ::ServerKind::PostgreSQL) {
    TOdbcCatalogStatement st(*this);
    auto sql = odbc::ToW("SET TIME ZONE 'UTC'");
    st.Check(SQLExecDirectW(st.Handle(), sql.data(), SQL_NTS), "Cannot set the session's time zone: ");
  }
  return true;
}

void TODBCDatabase::ReadTypeList() {
  // The SQLite driver writes the rows of its type list into a buffer shared by every
  // connection, so two connections that read it at once (two runs on two threads) write into
  // it together. The list is read once per connection: all drivers' reads take turns, each
  // until its statement is freed.
  static std::mutex typeListLock;
  const std::lock_guard<std::mutex> hold(typeListLock);
  TOdbcCatalogStatement st(*this);
  const SQLRETURN rc = SQLGetTypeInfoW(st.Handle(), SQL_ALL_TYPES);
  if (rc == SQL_ERROR) {
    std::string state;
    odbc::DiagnosticText(SQL_HANDLE_STMT, st.Handle(), rc, &state);
    if (state == "IM001") return;  // a driver without a type list (mdbtools): the list stays empty
  }
  st.Check(rc, "SQLGetTypeInfo: ");
  while (st.Fetch()) {
    auto* t = FDatasourceDef.TypeDefs.Add();
    t->Name = st.Text(1).value_or(std::string());
    t->DataType = int16_t(st.Int(2).value_or(0));
    t->ColumnSize = int32_t(st.Int(3).value_or(0));
    const bool integer = t->DataType == SQL_INTEGER || t->DataType == SQL_SMALLINT || t->DataType == SQL_TINYINT ||
                         t->DataType == SQL_BIGINT;
    t->UnsignedAttribute = integer && st.Int(10).value_or(0) == 1;
    t->AutoUniqueValue = integer && st.Int(12).value_or(0) == 1;
    t->SQLDataType = int16_t(st.Int(16).value_or(0));
    t->DatetimeSub = int16_t(st.Int(17).value_or(0));
  }
  // A type code whose every type is auto-unique (the MariaDB driver flags all its integer
  // types so) says nothing of a column: only a list that also has the plain type of that
  // code (SQL Server's "int" beside "int identity") tells auto-increment columns apart.
  TODBCTypeDefs& defs = FDatasourceDef.TypeDefs;
  for (int i = 0; i < defs.Count(); ++i) {
    if (!defs.GetItem(i)->AutoUniqueValue) continue;
    bool plainToo = false;
    for (int k = 0; k < defs.Count() && !plainToo; ++k)
      plainToo = defs.GetItem(k)->DataType == defs.GetItem(i)->DataType && !defs.GetItem(k)->AutoUniqueValue;
    if (!plainToo)
      for (int k = 0; k < defs.Count(); ++k)
        if (defs.GetItem(k)->DataType == defs.GetItem(i)->DataType) defs.GetItem(k)->AutoUniqueValue = false;
  }
}

bool TODBCDatabase::DoDisconnect() {
  if (FQuery) FQuery->Close();
  FreeConnection();
  return true;
}

SQLHDBC TODBCDatabase::Hdbc() {
  if (!FConnected) Connect();
  return FHdbc;
}

char TODBCDatabase::GetOpenQuoteChar() const {
  auto usable = [](char c) { return c != '\0' && c != ' ' ? c : '\0'; };
  if (ServerKind == ::ServerKind::Informix) return usable(FDatasourceDef.QuoteChar1);
  const char base = TCoreDatabase::GetOpenQuoteChar();
  return base ? base : usable(FDatasourceDef.QuoteChar1);
}

char TODBCDatabase::GetCloseQuoteChar() const {
  auto usable = [](char c) { return c != '\0' && c != ' ' ? c : '\0'; };
  if (ServerKind == ::ServerKind::Informix) return GetOpenQuoteChar();
  const char base = TCoreDatabase::GetCloseQuoteChar();
  if (base) return base;
  if (char c = usable(FDatasourceDef.QuoteChar2)) return c;
  return usable(FDatasourceDef.QuoteChar1);
}

void TODBCDatabase::CopyConnectionTo(TCoreDatabase* other) const {
  TCoreDatabase::CopyConnectionTo(other);
  if (auto* o = dynamic_cast<TODBCDatabase*>(other)) {
    o->UseFileDSN = UseFileDSN;
    o->DriverConnectString = DriverConnectString;
  }
}

const TRefreshCollectionProvider* TODBCDatabase::GetRefreshProvider(const TCoreNamedItemCollection& c) const {
  if (&c == &Tables()) return &TODBCRefreshTablesProvider::Instance();
  if (&c == &Views()) return &TODBCRefreshViewsProvider::Instance();
  return nullptr;
}

namespace {
SQLULEN OdbcIsolationLevel(TTransactionIsolationLevel level) {
  switch (level) {
    case TTransactionIsolationLevel::tilUncommited:
      return SQL_TXN_READ_UNCOMMITTED;
    case TTransactionIsolationLevel::tilReadCommitted:
      return SQL_TXN_READ_COMMITTED;
    case TTransactionIsolationLevel::tilRepeatableRead:
      return SQL_TXN_REPEATABLE_READ;
    case TTransactionIsolationLevel::tilSerializable:
      return SQL_TXN_SERIALIZABLE;
    case TTransactionIsolationLevel::tilDefault:
      break;
  }
  return 0;
}
}  // namespace

void TODBCDatabase::ApplyIsolationLevel() {
  // The default is read committed where the driver has it, else the driver's own. A level the
  // driver does not list is taken as the weakest it lists that is stronger (its transactions then
  // hold at least what the chosen level promises); a driver that lists none is asked for the
  // level itself.
  TTransactionIsolationLevel wanted = IsolationLevel;
  const uint32_t listed = FDatasourceDef.IsolationLevels;
  if (wanted == TTransactionIsolationLevel::tilDefault) {
    if (!(listed & (1u << int(TTransactionIsolationLevel::tilReadCommitted)))) return;
    wanted = TTransactionIsolationLevel::tilReadCommitted;
  } else if (listed != 0 && !(listed & (1u << int(wanted)))) {
    int stronger = int(wanted) + 1;
    while (stronger <= int(TTransactionIsolationLevel::tilSerializable) && !(listed & (1u << stronger))) ++stronger;
    if (stronger > int(TTransactionIsolationLevel::tilSerializable))
      throw EODBCError("The source's ODBC driver offers no transaction isolation level of " +
                       IsolationLevelToText(wanted) + " or stronger");
    wanted = TTransactionIsolationLevel(stronger);
  }
  const SQLULEN level = OdbcIsolationLevel(wanted);
  SQLULEN current = 0;
  if (odbc::Succeeded(SQLGetConnectAttr(FHdbc, SQL_ATTR_TXN_ISOLATION, &current, 0, nullptr)) && current == level)
    return;
  odbc::Check(SQLSetConnectAttr(FHdbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(level), 0), SQL_HANDLE_DBC,
              FHdbc, "Cannot set the isolation level " + IsolationLevelToText(wanted) + ": ");
}

void TODBCDatabase::StartTransaction() {
  if (InTransaction()) return;
  SQLHDBC h = Hdbc();
  // The level chosen for the source may have changed since the connection was made (the run
  // sets it from the project's options): the transaction runs in it.
  ApplyIsolationLevel();
  odbc::Check(SQLSetConnectAttr(h, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_OFF)), 0),
              SQL_HANDLE_DBC, h, "StartTransaction: ");
}

// Ending the transaction also goes back to autocommit, so that InTransaction tells whether a
// transaction is open rather than whether one was ever started.
static void EndTransaction(SQLHDBC h, SQLSMALLINT how, const char* what) {
  odbc::Check(SQLEndTran(SQL_HANDLE_DBC, h, how), SQL_HANDLE_DBC, h, what);
  odbc::Check(SQLSetConnectAttr(h, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_ON)), 0),
              SQL_HANDLE_DBC, h, what);
}

void TODBCDatabase::Commit() {
  EndTransaction(Hdbc(), SQL_COMMIT, "Commit: ");
}

void TODBCDatabase::Rollback() {
  EndTransaction(Hdbc(), SQL_ROLLBACK, "Rollback: ");
}

bool TODBCDatabase::InTransaction() const {
  if (!FConnected) return false;
  SQLULEN v = SQL_AUTOCOMMIT_ON;
  return odbc::Succeeded(SQLGetConnectAttr(FHdbc, SQL_ATTR_AUTOCOMMIT, &v, 0, nullptr)) && v == SQL_AUTOCOMMIT_OFF;
}

bool TODBCDatabase::SupportsIsolationLevel(TTransactionIsolationLevel level) const {
  if (level == TTransactionIsolationLevel::tilDefault) return true;
  return (FDatasourceDef.IsolationLevels & (1u << int(level))) != 0;
}

bool TODBCDatabase::PrefersForwardOnlyCursor() const {
  return FDatasourceDef.ForwardOnlyNext || TCoreDatabase::PrefersForwardOnlyCursor();
}

namespace {
void ApplyOptions(TOdbcQuickQuery& q, TCoreQueryOptions options) {
  q.CursorType =
      (options & QueryOption::ForwardOnly) ? TOdbcCursorType::dbctForwardOnly : TOdbcCursorType::dbctKeysetDriven;
  q.TrimTrailingSpaces = (options & QueryOption::TrimTrailingSpaces) != 0;
}
}  // namespace

TDataSet* TODBCDatabase::OpenQuery(const std::string& sql, TCoreQueryOptions options) {
  FQuery->Close();
  FQuery->SetConnection(Hdbc());
  ApplyOptions(*FQuery, options);
  FQuery->Sql = sql;
  if (!(options & QueryOption::ExecuteOnly)) {
    FQuery->Open();
    return FQuery.get();
  }
  SQLHSTMT st = SQL_NULL_HSTMT;
  odbc::Check(SQLAllocHandle(SQL_HANDLE_STMT, FHdbc, &st), SQL_HANDLE_DBC, FHdbc);
  auto w = odbc::ToW(sql);
  SQLRETURN rc = SQLExecDirectW(st, w.data(), odbc::StatementLength(w));
  try {
    if (rc != SQL_NO_DATA) odbc::Check(rc, SQL_HANDLE_STMT, st);
  } catch (...) {
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    throw;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return FQuery.get();
}

std::unique_ptr<TDataSet> TODBCDatabase::CreateQuery(const std::string& sql, TCoreQueryOptions options) {
  auto q = std::make_unique<TOdbcQuickQuery>();
  q->Name = "ODBCDataSet";
  q->SetConnection(Hdbc());
  ApplyOptions(*q, options);
  q->Sql = sql;
  return q;
}

void TODBCDatabase::CreateDatabase() {
  throw EODBCError("An ODBC source cannot create the database " + FDataSourceName);
}

TSQLFieldType TODBCDatabase::ODBCTypeToFieldType(int16_t t, int16_t verbose, int16_t sub, TServerKind kind) {
  using F = TSQLFieldType;
  switch (kind) {
    case 1:
      if (t == -152) return F::sqlftXml;
      break;
    case 3:
      if (t == 802) return F::sqlftXml;
      break;
    case 9:
      switch (t) {
        case -370:
          return F::sqlftXml;
        case -350:
          return F::sqlftDBClob;
        case -99:
          return F::sqlftClob;
        case -98:
          return F::sqlftBlob;
        case -97:
          return F::sqlftDb2LongVarGraphic;
        case -96:
          return F::sqlftDb2VarGraphic;
        case -95:
          return F::sqlftDb2Graphic;
        default:
          break;
      }
      break;
    case 12:
      if (t == -114) return F::sqlftBigint;
      break;
    default:
      break;
  }
  switch (t) {
    case 0:
      return F::sqlftUnknown;
    case 1:
      return F::sqlftChar;
    case 2:
      return F::sqlftNumeric;
    case 3:
      return F::sqlftDecimal;
    case 4:
      return F::sqlftInteger;
    case 5:
      return F::sqlftSmallint;
    case 6:
      return F::sqlftFloat;
    case 7:
      return F::sqlftReal;
    case 8:
      return F::sqlftDouble;
    case 12:
      return F::sqlftVarchar;
    case 91:
      return F::sqlftDate;
    case 92:
      return F::sqlftTime;
    case 93:
      return F::sqlftTimestamp;
    case 101:
      return F::sqlftIntervalYear;
    case 102:
      return F::sqlftIntervalMonth;
    case 103:
      return F::sqlftIntervalDay;
    case 104:
      return F::sqlftIntervalHour;
    case 105:
      return F::sqlftIntervalMinute;
    case 106:
      return F::sqlftIntervalSecond;
    case 107:
      return F::sqlftIntervalYearToMonth;
    case 108:
      return F::sqlftIntervalDayToHour;
    case 109:
      return F::sqlftIntervalDayToMinute;
    case 110:
      return F::sqlftIntervalDayToSecond;
    case 111:
      return F::sqlftIntervalHourToMinute;
    case 112:
      return F::sqlftIntervalHourToSecond;
    case 113:
      return F::sqlftIntervalMinuteToSecond;
    case -152:
      return F::sqlftXml;
    case -11:
      return F::sqlftGUID;
    case -10:
      return F::sqlftWLongvarchar;
    case -9:
      return F::sqlftWVarchar;
    case -8:
      return F::sqlftWChar;
    case -7:
      return F::sqlftBit;
    case -6:
      return F::sqlftTinyint;
    case -5:
      return F::sqlftBigint;
    case -4:
      return F::sqlftLongvarbinary;
    case -3:
      return F::sqlftVarbinary;
    case -2:
      return F::sqlftBinary;
    case -1:
      return F::sqlftLongvarchar;
    default:
      break;
  }
  if (verbose == 9) {
    if (sub == 1) return F::sqlftDate;
    if (sub == 2) return F::sqlftTime;
    if (sub == 3) return F::sqlftTimestamp;
  }
  if (verbose == 10 && sub >= 1 && sub <= 13) return ODBCTypeToFieldType(int16_t(100 + sub), 0, 0, 0);
  return F::sqlftUnknown;
}

void TODBCDatabase::GetDataSourceNames(TStringList& list) {
  SQLHENV env = odbc::Environment();
  std::vector<std::string> names;
  SQLUSMALLINT dir = SQL_FETCH_FIRST;
  for (;;) {
    SQLWCHAR name[SQL_MAX_DSN_LENGTH * 4 + 1] = {0};
    SQLWCHAR desc[1024] = {0};
    SQLSMALLINT nameLen = 0, descLen = 0;
    SQLRETURN rc = SQLDataSourcesW(env, dir, name, SQLSMALLINT(std::size(name)), &nameLen, desc,
                                   SQLSMALLINT(std::size(desc)), &descLen);
    if (rc == SQL_NO_DATA) break;
    odbc::Check(rc, SQL_HANDLE_ENV, env, "SQLDataSources: ");
    names.push_back(odbc::FromWBytes(name, SQL_NTS));
    dir = SQL_FETCH_NEXT;
  }
  list.Clear();
  for (const std::string& n : names) list.Add(n);
}
