/*
 * Turns an OLE DB connection string into a connection object and answers schema requests with
 * in-memory rowsets in one column layout per schema, whichever backend serves them. Create parses
 * the string, picks a backend from the provider name and builds the matching connection, which
 * stays closed until Open. The ODBC connection rewrites the string for the driver and fills
 * rowsets from ODBC catalogue calls; the Access connection reads table, index and relationship
 * data from the file. Both keep a transaction count that Close resets. Rows are appended by
 * position, so a layout function and the AppendRow calls for it must change together.
 */
#include "OleDbProvider.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>

#include "MdbAccess.h"
#include "MdbQuery.h"
#include "MemDataSet.h"
#include "ODBCMeta.h"
#include "ODBCRefreshCollectionProvider.h"
#include "TextUtils.h"

// ---- connection strings ------------------------------------------------------------------

TConnectionString::TConnectionString(const std::string& text) {
  // A single pass where i stands on the start of the next attribute at the top of each round. Runs
  // of ';' and blanks are skipped first, so "A=1;;B=2;" gives two items and a trailing ';' adds no
  // empty one.
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ';' || text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size()) break;
    const size_t eq = text.find('=', i);
    // The text itself is not quoted: it may be the rest of a password.
    if (eq == std::string::npos)
      throw EOleDbError(FItems.empty() ? std::string("Connection string: '=' expected in the first attribute")
                                       : "Connection string: '=' expected after the value of " + FItems.back().first);
    std::string key = Trim(text.substr(i, eq - i));
    i = eq + 1;
    while (i < text.size() && text[i] == ' ') ++i;
    std::string value;
    if (i < text.size() && (text[i] == '"' || text[i] == '\'' || text[i] == '{')) {
      // A quoted or braced value may contain ';', '=' and outer blanks, and it is stored without
      // trimming. A brace closes with '}' while a quote closes with itself, so one loop serves the
      // three forms.
      const char open = text[i];
      const char close = open == '{' ? '}' : open;
      ++i;
      for (;;) {
        if (i >= text.size()) throw EOleDbError("Connection string: the value of " + key + " is not closed");
        if (text[i] == close) {
          // A doubled closing character stands for one literal character: "a""b" yields a"b and
          // {x}}y} yields x}y. Only the closing brace is doubled; an opening brace inside the
          // value is copied as it is.
          if (i + 1 < text.size() && text[i + 1] == close) {
            value += close;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += text[i++];
      }
      while (i < text.size() && text[i] != ';') ++i;
    } else {
      const size_t end = text.find(';', i);
      // An unquoted value runs to the next ';' or the end of the text and loses its outer blanks.
      // With nothing after the '=' it becomes an empty string, which is still stored as an item.
      value = Trim(text.substr(i, end == std::string::npos ? std::string::npos : end - i));
      i = end == std::string::npos ? text.size() : end;
    }
    // Duplicate keys are kept in their written order. Get returns the first one, while code that
    // walks Items sees them all.
    FItems.emplace_back(key, value);
  }
}

// Tells an absent key (nullopt) from one given with an empty value (an empty string). Value folds
// both into an empty string, so use Get where the difference matters.
std::optional<std::string> TConnectionString::Get(const std::string& key) const {
  for (const auto& [k, v] : FItems)
    if (SameText(k, key)) return v;
  return std::nullopt;
}

TOleDbBackend BackendOfProvider(const std::string& provider) {
  const std::string p = UpperCase(Trim(provider));
  // Matches the bare name or the name followed by a dot and a version: "SQLOLEDB.1" matches,
  // "SQLOLEDBX" does not. The names must be written in upper case because p has been upper-cased.
  auto is = [&](const char* name) { return p == name || StartsStr(std::string(name) + ".", p); };
  // A string without a Provider goes to ODBC, so a plain "DSN=x" works as an ODBC connection
  // string.
  if (p.empty() || is("MSDASQL")) return TOleDbBackend::Odbc;
  if (StartsStr("MICROSOFT.JET.OLEDB", p) || StartsStr("MICROSOFT.ACE.OLEDB", p)) return TOleDbBackend::Access;
  // The last two are tested as plain prefixes because their versions follow without a dot, as in
  // SQLNCLI11; the exact-or-dot test would reject those.
  if (is("SQLOLEDB") || StartsStr("SQLNCLI", p) || StartsStr("MSOLEDBSQL", p)) return TOleDbBackend::SqlServer;
  throw EOleDbError("Unknown OLE DB provider '" + provider +
                    "': supported are MSDASQL, Microsoft.Jet.OLEDB, Microsoft.ACE.OLEDB, SQLOLEDB, SQLNCLI and "
                    "MSOLEDBSQL");
}

// Builds the driver string in one of two ways. For SQL Server only the attributes picked out here
// reach the driver and others are dropped; for MSDASQL each attribute is forwarded unless it is
// listed as OLE DB only.
std::string OdbcStringForProvider(const TConnectionString& cs, TOleDbBackend backend) {
  std::string out;
  if (backend == TOleDbBackend::SqlServer) {
    // Any value other than "false" or "no" is refused, an empty one included. Failing here gives a
    // clear message before a login is tried without credentials.
    if (auto sspi = cs.Get("Integrated Security"); sspi && !SameText(*sspi, "false") && !SameText(*sspi, "no"))
      throw EOleDbError(
          "Integrated Security is not available for SQL Server sources here: give a User ID and Password");
    std::string server = cs.Value("Data Source");
    if (server.empty()) server = cs.Value("Server");
    if (server.empty()) throw EOleDbError("The SQL Server connection string names no Data Source");
    std::string port;
    // OLE DB writes the port after a comma in the server name, while the driver takes it as its
    // own attribute. "tcp:db1,1433" splits into "tcp:db1" and "1433", and the prefix is then cut
    // to leave "db1".
    if (const size_t comma = server.find(','); comma != std::string::npos) {
      port = Trim(server.substr(comma + 1));
      server = Trim(server.substr(0, comma));
    }
    if (StartsText("tcp:", server)) server = server.substr(4);
    out = OdbcConnectionAttribute("Driver", "FreeTDS") + OdbcConnectionAttribute("Server", server);
    if (!port.empty()) out += OdbcConnectionAttribute("Port", port);
    // Get is used so that an attribute that is absent is left out of the driver string, while one
    // given as empty is still passed on.
    if (auto db = cs.Get("Initial Catalog")) out += OdbcConnectionAttribute("Database", *db);
    if (auto u = cs.Get("User ID")) out += OdbcConnectionAttribute("UID", *u);
    if (auto pw = cs.Get("Password")) out += OdbcConnectionAttribute("PWD", *pw);
    out += "TDS_Version=7.4;ClientCharset=UTF-8;";
    return out;
  }
  // MSDASQL: the ODBC attributes, with the OLE DB names of the common ones translated.
  for (const auto& [k, v] : cs.Items()) {
    // These attributes have a meaning only to OLE DB and are kept from the ODBC driver.
    if (SameText(k, "Provider") || SameText(k, "Persist Security Info") || SameText(k, "Prompt")) continue;
    if (SameText(k, "Extended Properties")) {
      // The value is itself a list of ODBC attributes, so it is appended unquoted; quoting it
      // would turn the list into a single value. The ';' added when missing keeps the next
      // attribute from running into its last value.
      out += v;
      if (!v.empty() && v.back() != ';') out += ';';
    } else if (SameText(k, "Data Source")) {
      out += OdbcConnectionAttribute("DSN", v);
    } else if (SameText(k, "User ID")) {
      out += OdbcConnectionAttribute("UID", v);
    } else if (SameText(k, "Password")) {
      out += OdbcConnectionAttribute("PWD", v);
    } else if (SameText(k, "Initial Catalog")) {
      out += OdbcConnectionAttribute("DATABASE", v);
    } else {
      // Unrecognised keys pass through under their own name, which lets Driver, Server and
      // driver-specific options be written directly in the string.
      out += OdbcConnectionAttribute(k, v);
    }
  }
  // This happens, for example, with "Provider=MSDASQL" alone, because Provider is not forwarded.
  if (out.empty()) throw EOleDbError("The MSDASQL connection string names no data source or driver");
  return out;
}

namespace {

// Returns the dataset with its columns defined but not opened; OpenSchema appends the rows and
// opens it last. The order of the list is the order in which AppendRow must supply its values.
std::unique_ptr<TMemDataSet> Rowset(const std::vector<std::pair<const char*, TFieldType>>& columns) {
  auto ds = std::make_unique<TMemDataSet>();
  for (const auto& [name, type] : columns) ds->AddColumn(name, type);
  return ds;
}

Variant TextOrNull(const std::optional<std::string>& s) {
  return s ? Variant(*s) : Variant::Null();
}
Variant IntOrNull(const std::optional<int64_t>& v) {
  return v ? Variant(*v) : Variant::Null();
}
// Callers may pass fewer restrictions than the rowset has: a missing trailing one reads as empty,
// the same as one left blank. The index is the position within the schema's restriction list, so
// the table name is at 2 for tables and columns but at 4 for indexes.
std::string Restriction(const std::vector<std::string>& r, size_t i) {
  return i < r.size() ? r[i] : std::string();
}

std::unique_ptr<TMemDataSet> TablesRowset() {
  using T = TFieldType;
  return Rowset({{"TABLE_CATALOG", T::ftWideString},
                 {"TABLE_SCHEMA", T::ftWideString},
                 {"TABLE_NAME", T::ftWideString},
                 {"TABLE_TYPE", T::ftWideString},
                 {"DESCRIPTION", T::ftWideString}});
}

std::unique_ptr<TMemDataSet> ColumnsRowset() {
  using T = TFieldType;
  return Rowset({{"TABLE_CATALOG", T::ftWideString},
                 {"TABLE_SCHEMA", T::ftWideString},
                 {"TABLE_NAME", T::ftWideString},
                 {"COLUMN_NAME", T::ftWideString},
                 {"ORDINAL_POSITION", T::ftInteger},
                 {"COLUMN_HASDEFAULT", T::ftBoolean},
                 {"COLUMN_DEFAULT", T::ftWideMemo},
                 {"COLUMN_FLAGS", T::ftInteger},
                 {"IS_NULLABLE", T::ftBoolean},
                 {"DATA_TYPE", T::ftInteger},
                 {"CHARACTER_MAXIMUM_LENGTH", T::ftLargeint},
                 {"NUMERIC_PRECISION", T::ftInteger},
                 {"NUMERIC_SCALE", T::ftInteger},
                 {"CHARACTER_SET_NAME", T::ftWideString},
                 {"COLLATION_NAME", T::ftWideString},
                 {"DESCRIPTION", T::ftWideMemo}});
}

std::unique_ptr<TMemDataSet> IndexesRowset() {
  using T = TFieldType;
  return Rowset({{"TABLE_SCHEMA", T::ftWideString},
                 {"TABLE_NAME", T::ftWideString},
                 {"INDEX_NAME", T::ftWideString},
                 {"PRIMARY_KEY", T::ftBoolean},
                 {"UNIQUE", T::ftBoolean},
                 {"CLUSTERED", T::ftBoolean},
                 {"TYPE", T::ftInteger},
                 {"ORDINAL_POSITION", T::ftInteger},
                 {"COLUMN_NAME", T::ftWideString},
                 {"COLLATION", T::ftInteger},
                 {"FILTER_CONDITION", T::ftWideString}});
}

std::unique_ptr<TMemDataSet> PrimaryKeysRowset() {
  using T = TFieldType;
  return Rowset({{"TABLE_SCHEMA", T::ftWideString},
                 {"TABLE_NAME", T::ftWideString},
                 {"COLUMN_NAME", T::ftWideString},
                 {"ORDINAL", T::ftInteger},
                 {"PK_NAME", T::ftWideString}});
}

std::unique_ptr<TMemDataSet> ForeignKeysRowset() {
  using T = TFieldType;
  return Rowset({{"PK_TABLE_CATALOG", T::ftWideString},
                 {"PK_TABLE_SCHEMA", T::ftWideString},
                 {"PK_TABLE_NAME", T::ftWideString},
                 {"PK_COLUMN_NAME", T::ftWideString},
                 {"FK_TABLE_CATALOG", T::ftWideString},
                 {"FK_TABLE_SCHEMA", T::ftWideString},
                 {"FK_TABLE_NAME", T::ftWideString},
                 {"FK_COLUMN_NAME", T::ftWideString},
                 {"ORDINAL", T::ftInteger},
                 {"UPDATE_RULE", T::ftWideString},
                 {"DELETE_RULE", T::ftWideString},
                 {"PK_NAME", T::ftWideString},
                 {"FK_NAME", T::ftWideString},
                 {"DEFERRABILITY", T::ftInteger}});
}

std::unique_ptr<TMemDataSet> ConstraintsRowset() {
  using T = TFieldType;
  return Rowset({{"CONSTRAINT_NAME", T::ftWideString},
                 {"TABLE_NAME", T::ftWideString},
                 {"CONSTRAINT_TYPE", T::ftWideString},
                 {"DESCRIPTION", T::ftWideString}});
}

// ---- ODBC backend (MSDASQL, SQL Server through FreeTDS) ------------------------------------

// An ODBC SQL type as the OLE DB type code and column flags MSDASQL reports for it.
std::pair<int, int> OleTypeOfOdbc(int16_t t, bool isUnsigned) {
  using namespace DBType;
  // The first number is the type code, the second the column flags; the nullable flag is added by
  // the caller. Signedness matters only for the four integer types. A type not listed gives {0,
  // 0}, so its column is still reported, with DATA_TYPE 0.
  switch (t) {
    case SQL_CHAR:
      return {Str, FlagFixed};
    case SQL_VARCHAR:
      return {Str, 0};
    case SQL_LONGVARCHAR:
      return {Str, FlagLong};
    case SQL_WCHAR:
      return {WStr, FlagFixed};
    case SQL_WVARCHAR:
      return {WStr, 0};
    case SQL_WLONGVARCHAR:
      return {WStr, FlagLong};
    case SQL_DECIMAL:
    case SQL_NUMERIC:
      return {Numeric, FlagFixed};
    case SQL_SMALLINT:
      return {isUnsigned ? UI2 : I2, FlagFixed};
    case SQL_INTEGER:
      return {isUnsigned ? UI4 : I4, FlagFixed};
    case SQL_REAL:
      return {R4, FlagFixed};
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return {R8, FlagFixed};
    case SQL_BIT:
      return {Bool, FlagFixed};
    case SQL_TINYINT:
      return {isUnsigned ? UI1 : I1, FlagFixed};
    case SQL_BIGINT:
      return {isUnsigned ? UI8 : I8, FlagFixed};
    case SQL_BINARY:
      return {Bytes, FlagFixed};
    case SQL_VARBINARY:
      return {Bytes, 0};
    case SQL_LONGVARBINARY:
      return {Bytes, FlagLong};
    case SQL_TYPE_DATE:
    // The older ODBC 2 codes are accepted beside the SQL_TYPE_ ones here and for time and
    // timestamp, since a driver may report either.
    case SQL_DATE:
      return {DBDate, FlagFixed};
    case SQL_TYPE_TIME:
    case SQL_TIME:
      return {DBTime, FlagFixed};
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
      return {DBTimestamp, FlagFixed};
    case SQL_GUID:
      return {Guid, FlagFixed};
    default:
      return {0, 0};
  }
}

std::string RuleText(std::optional<int64_t> r) {
  // A missing rule becomes -1, which matches no ODBC rule and ends as NO ACTION. Zero must not be
  // the fallback, because SQL_CASCADE is 0 and an unknown rule would then read as CASCADE.
  switch (r.value_or(-1)) {
    case SQL_CASCADE:
      return "CASCADE";
    case SQL_SET_NULL:
      return "SET NULL";
    case SQL_SET_DEFAULT:
      return "SET DEFAULT";
    case SQL_RESTRICT:
      return "RESTRICT";
    default:
      return "NO ACTION";
  }
}

// A wide-character argument for an ODBC catalogue call. An empty string becomes a null pointer
// with length 0, which means "not restricted"; a pointer to an empty string would instead ask for
// objects without a name. Ptr points into W, so the object must live until the call has returned.
struct WText {
  explicit WText(const std::string& s) : W(odbc::ToW(s)), Null(s.empty()) {}
  SQLWCHAR* Ptr() { return Null ? nullptr : W.data(); }
  // Ended by its terminator, as the catalogue reader's arguments (ODBCRefreshCollectionProvider).
  SQLSMALLINT Len() const { return Null ? 0 : SQLSMALLINT(odbc::StatementLength(W)); }
  std::basic_string<SQLWCHAR> W;
  bool Null;
};

class TOdbcBackendConnection : public TOleDbConnection {
 public:
  // The driver string is built here rather than in Open, so a string that cannot be mapped fails
  // when the connection is created.
  TOdbcBackendConnection(const std::string& cs, TOleDbBackend backend) : FBackend(backend) {
    FConnectionString = cs;
    TConnectionString parsed(cs);
    FProvider = parsed.Value("Provider");
    FDb.DriverConnectString = OdbcStringForProvider(parsed, backend);
  }
  void Open() override { FDb.Connect(); }
  void Close() override {
    FDb.Disconnect();
    FTransactionLevel = 0;
  }
  bool Connected() const override { return FDb.GetConnected(); }
  TServerKind BackendServerKind() const override { return FDb.ServerKind; }
  // An SQL Server connection also runs on FDb but returns null here, so it is not taken for an
  // MSDASQL source.
  TODBCDatabase* OdbcDatabase() override { return FBackend == TOleDbBackend::Odbc ? &FDb : nullptr; }
  void BeginTrans(TTransactionIsolationLevel level) override {
    // The level has to be set before the transaction starts in order to apply to it. The count
    // rises only after StartTransaction has returned, so a failed start leaves it unchanged.
    FDb.IsolationLevel = level;
    FDb.StartTransaction();
    ++FTransactionLevel;
  }
  void CommitTrans() override {
    FDb.Commit();
    // The floor of 0 keeps a commit without a matching BeginTrans from making the count negative.
    // If Commit throws, the count stays as it was.
    FTransactionLevel = std::max(0, FTransactionLevel - 1);
  }
  void RollbackTrans() override {
    FDb.Rollback();
    FTransactionLevel = std::max(0, FTransactionLevel - 1);
  }
  std::unique_ptr<TDataSet> CreateQuery(const std::string& sql, TCoreQueryOptions options) override {
    return FDb.CreateQuery(sql, options);
  }
  void Execute(const std::string& sql) override { FDb.OpenQuery(sql, QueryOption::ExecuteOnly); }

  // Each case chooses a layout, runs one catalogue call on st with the restrictions as arguments,
  // and copies the result columns by their ODBC position. An unsupported schema number raises an
  // error, while a supported one that finds nothing returns an open, empty rowset.
  std::unique_ptr<TDataSet> OpenSchema(int schema, const std::vector<std::string>& r) override {
    std::unique_ptr<TMemDataSet> ds;
    TOdbcCatalogStatement st(FDb);
    switch (schema) {
      case SchemaRowset::Tables: {
        ds = TablesRowset();
        // An empty restriction asks for every schema; PostgreSQL's driver reads a NULL schema
        // as the current one only.
        std::string schemaPattern = Restriction(r, 1);
        if (schemaPattern.empty() && FDb.ServerKind == ::ServerKind::PostgreSQL) schemaPattern = "%";
        // SQLTables takes the table name as a search pattern, so an empty restriction becomes "%"
        // to match every name.
        WText cat(Restriction(r, 0)), sch(schemaPattern), name(Restriction(r, 2).empty() ? "%" : Restriction(r, 2)),
            type(Restriction(r, 3));
        st.Check(SQLTablesW(st.Handle(), cat.Ptr(), cat.Len(), sch.Ptr(), sch.Len(), name.Ptr(), name.Len(), type.Ptr(),
                            type.Len()),
                 "SQLTables: ");
        while (st.Fetch())
          ds->AppendRow({TextOrNull(st.Text(1)), TextOrNull(st.Text(2)), TextOrNull(st.Text(3)), TextOrNull(st.Text(4)),
                         TextOrNull(st.Text(5))});
        break;
      }
      case SchemaRowset::Columns: {
        ds = ColumnsRowset();
        WText sch(Restriction(r, 1)), table(Restriction(r, 2)), col(Restriction(r, 3));
        st.Check(
            SQLColumnsW(st.Handle(), nullptr, 0, sch.Ptr(), sch.Len(), table.Ptr(), table.Len(), col.Ptr(), col.Len()),
            "SQLColumns: ");
        const TODBSDatasourceDef& facts = FDb.DatasourceDef();
        while (st.Fetch()) {
          const auto schemaName = st.Text(2), tableName = st.Text(3);
          // The driver reads the table name as a pattern in which '_' matches any character:
          // asking for ORDER_ITEM can also return the columns of ORDERXITEM. This exact comparison
          // drops those rows.
          if (!Restriction(r, 2).empty() && tableName && *tableName != Restriction(r, 2)) continue;
          const auto colName = st.Text(4);
          const int16_t type = int16_t(st.Int(5).value_or(0));
          const auto typeName = st.Text(6);
          const auto size = st.Int(7);
          const auto digits = st.Int(9);
          const auto nullable = st.Int(11);
          const auto remarks = st.Text(12);
          const auto def = st.Text(13);
          const auto ordinal = st.Int(17);
          // SQLColumns does not say whether an integer is unsigned, so that is looked up in the
          // type definitions by the driver's type name. Without a definition the type counts as
          // signed.
          const TODBCTypeDef* td = typeName ? facts.TypeDefs.FindTypeDef(*typeName) : nullptr;
          auto [oleType, flags] = OleTypeOfOdbc(type, td && td->UnsignedAttribute);
          // A missing nullability counts as nullable. A signed, nullable SQL_INTEGER starts as {3,
          // 0x10} and ends with flags 0x30.
          if (nullable.value_or(1) == SQL_NULLABLE) flags |= 0x20;  // DBCOLUMNFLAGS_ISNULLABLE
          const bool numeric = oleType == DBType::Numeric;
          // The one ODBC size column feeds two rowset columns: varchar(50) puts 50 in the maximum
          // length, numeric(10,2) puts 10 in the precision and 2 in the scale. For other types all
          // three stay null.
          const bool character = oleType == DBType::Str || oleType == DBType::WStr || oleType == DBType::Bytes;
          // IS_NULLABLE is false only when the driver says SQL_NO_NULLS. For SQL_NULLABLE_UNKNOWN
          // it is therefore true although the flag set above stays clear.
          ds->AppendRow({Variant::Null(), TextOrNull(schemaName), TextOrNull(tableName), TextOrNull(colName),
                         IntOrNull(ordinal), Variant(def.has_value()), TextOrNull(def), Variant(int64_t(flags)),
                         Variant(nullable.value_or(1) != SQL_NO_NULLS), Variant(int64_t(oleType)),
                         character ? IntOrNull(size) : Variant::Null(), numeric ? IntOrNull(size) : Variant::Null(),
                         numeric ? IntOrNull(digits) : Variant::Null(), Variant::Null(), Variant::Null(),
                         TextOrNull(remarks)});
        }
        break;
      }
      case SchemaRowset::Indexes: {
        ds = IndexesRowset();
        // The conditions of PostgreSQL's partial indexes, which the driver does not give.
        const auto conditions = FDb.ServerKind == ::ServerKind::PostgreSQL
                                    ? PostgresIndexConditions(FDb, Restriction(r, 1), Restriction(r, 4))
                                    : std::map<std::string, std::string>();
        WText sch(Restriction(r, 1)), table(Restriction(r, 4));
        st.Check(SQLStatisticsW(st.Handle(), nullptr, 0, sch.Ptr(), sch.Len(), table.Ptr(), table.Len(), SQL_INDEX_ALL,
                                SQL_QUICK),
                 "SQLStatistics: ");
        while (st.Fetch()) {
          const auto name = st.Text(6);
          // SQLStatistics also returns a row of statistics for the table itself, which has no
          // index name and is not an index.
          if (!name) continue;
          const auto order = st.Text(10);
          // ODBC column 4 is NON_UNIQUE, so 0 means unique and a missing value counts as not
          // unique. PRIMARY_KEY is false throughout because SQLStatistics does not identify the
          // key; the PrimaryKeys rowset does. Only "D" gives collation 2 (descending); "A" or null
          // gives 1. A condition read from PostgreSQL takes precedence over the driver's filter
          // column.
          ds->AppendRow({TextOrNull(st.Text(2)), TextOrNull(st.Text(3)), Variant(*name), Variant(false),
                         Variant(st.Int(4).value_or(1) == 0), Variant(st.Int(7).value_or(0) == SQL_INDEX_CLUSTERED),
                         Variant(int64_t(1)), IntOrNull(st.Int(8)), TextOrNull(st.Text(9)),
                         Variant(int64_t(order && *order == "D" ? 2 : 1)),
                         conditions.count(*name) ? Variant(conditions.at(*name)) : TextOrNull(st.Text(13))});
        }
        break;
      }
      case SchemaRowset::PrimaryKeys: {
        ds = PrimaryKeysRowset();
        WText sch(Restriction(r, 1)), table(Restriction(r, 2));
        st.Check(SQLPrimaryKeysW(st.Handle(), nullptr, 0, sch.Ptr(), sch.Len(), table.Ptr(), table.Len()),
                 "SQLPrimaryKeys: ");
        while (st.Fetch())
          ds->AppendRow({TextOrNull(st.Text(2)), TextOrNull(st.Text(3)), TextOrNull(st.Text(4)), IntOrNull(st.Int(5)),
                         TextOrNull(st.Text(6))});
        break;
      }
      case SchemaRowset::ForeignKeys: {
        ds = ForeignKeysRowset();
        // The two table restrictions work together: the first alone gives the keys that refer to
        // that table, the second alone the keys declared in it, and both give the keys between the
        // two.
        WText pkSch(Restriction(r, 1)), pkTable(Restriction(r, 2)), fkSch(Restriction(r, 4)),
            fkTable(Restriction(r, 5));
        st.Check(SQLForeignKeysW(st.Handle(), nullptr, 0, pkSch.Ptr(), pkSch.Len(), pkTable.Ptr(), pkTable.Len(),
                                 nullptr, 0, fkSch.Ptr(), fkSch.Len(), fkTable.Ptr(), fkTable.Len()),
                 "SQLForeignKeys: ");
        // Deferrability is the 14th result column, and a driver may return fewer; reading it
        // without this test would ask for a column that does not exist. The value then stays 0, as
        // it does for an unrecognised code.
        const bool deferrability = st.ColumnCount() >= 14;
        while (st.Fetch()) {
          int64_t defer = 0;
          if (deferrability) {
            switch (st.Int(14).value_or(-1)) {
              case SQL_INITIALLY_DEFERRED:
                defer = 1;
                break;
              case SQL_INITIALLY_IMMEDIATE:
                defer = 2;
                break;
              case SQL_NOT_DEFERRABLE:
                defer = 3;
                break;
              default:
                break;
            }
          }
          // ODBC returns the foreign key name in column 12 and the primary key name in 13, while
          // this layout has the primary key name first; hence the reversed reads at the end.
          ds->AppendRow({TextOrNull(st.Text(1)), TextOrNull(st.Text(2)), TextOrNull(st.Text(3)), TextOrNull(st.Text(4)),
                         TextOrNull(st.Text(5)), TextOrNull(st.Text(6)), TextOrNull(st.Text(7)), TextOrNull(st.Text(8)),
                         IntOrNull(st.Int(9)), Variant(RuleText(st.Int(10))), Variant(RuleText(st.Int(11))),
                         TextOrNull(st.Text(13)), TextOrNull(st.Text(12)), Variant(defer)});
        }
        break;
      }
      case SchemaRowset::TableConstraints:
        ds = ConstraintsRowset();
        break;  // ODBC has no constraint texts
      default:
        throw EOleDbError(Format("Schema rowset %d is not supported by provider %s", schema, FProvider));
    }
    // The dataset is opened only after its columns and rows are in place, so the caller receives
    // it ready to read.
    ds->Open();
    return ds;
  }

 private:
  TOleDbBackend FBackend;
  TODBCDatabase FDb;
};

// ---- Access backend (Jet / ACE through libmdb) -------------------------------------------

std::pair<int, int> OleTypeOfMdb(const TMdbColumn& c) {
  using namespace DBType;
  // Gives the same kind of pair as OleTypeOfOdbc, but with some different codes: an Access date is
  // Date (7) where an ODBC timestamp is DBTimestamp (135), and money has its own code CY.
  switch (c.Type) {
    case MdbType::Bool:
      return {Bool, FlagFixed};
    case MdbType::Byte:
      return {UI1, FlagFixed};
    case MdbType::Int:
      return {I2, FlagFixed};
    case MdbType::LongInt:
    case MdbType::Complex:
      return {I4, FlagFixed};
    case MdbType::BigInt:
      return {I8, FlagFixed};
    case MdbType::Money:
      return {CY, FlagFixed};
    case MdbType::Float:
      return {R4, FlagFixed};
    case MdbType::Double:
      return {R8, FlagFixed};
    case MdbType::DateTime:
      return {Date, FlagFixed};
    case MdbType::Binary:
      return {Bytes, 0};
    case MdbType::Text:
      return {WStr, 0};
    case MdbType::OLE:
      return {Bytes, FlagLong};
    case MdbType::Memo:
      return {WStr, FlagLong};
    case MdbType::RepID:
      return {Guid, FlagFixed};
    case MdbType::Numeric:
      return {Numeric, FlagFixed};
    default:
      return {0, 0};
  }
}

class TAccessBackendConnection : public TOleDbConnection {
 public:
  // Only checks that a file is named; the file itself is first touched in Open, so a wrong path or
  // password shows up there.
  explicit TAccessBackendConnection(const std::string& cs) {
    FConnectionString = cs;
    TConnectionString parsed(cs);
    FProvider = parsed.Value("Provider");
    FPath = parsed.Value("Data Source");
    FPassword = parsed.Value("Jet OLEDB:Database Password");
    if (FPath.empty()) throw EOleDbError("The " + FProvider + " connection string names no Data Source (Access file)");
  }
  void Open() override {
    // Opening again while open keeps the present file object, so pointers handed out by AccessFile
    // stay valid. If the constructor throws, FFile stays null and Connected remains false.
    if (!FFile) FFile = std::make_unique<TMdbFile>(FPath, FPassword);
  }
  void Close() override {
    FFile.reset();
    FTransactionLevel = 0;
  }
  bool Connected() const override { return FFile != nullptr; }
  TServerKind BackendServerKind() const override { return ::ServerKind::Access; }
  // The file is read-only: a transaction only counts its level.
  void BeginTrans(TTransactionIsolationLevel) override { ++FTransactionLevel; }
  void CommitTrans() override { FTransactionLevel = std::max(0, FTransactionLevel - 1); }
  void RollbackTrans() override { FTransactionLevel = std::max(0, FTransactionLevel - 1); }
  // The pointer is borrowed: it is null before Open and dangles after Close.
  const TMdbFile* AccessFile() const override { return FFile.get(); }

  std::unique_ptr<TDataSet> CreateQuery(const std::string& sql, TCoreQueryOptions) override {
    // File() raises an error when the connection is closed, so a query cannot be created before
    // Open. The options are ignored by this backend.
    auto q = std::make_unique<TMdbQuery>(File());
    q->Sql = sql;
    return q;
  }
  void Execute(const std::string& sql) override {
    throw EOleDbError("The Access file " + FPath + " is read-only here; the statement was not run: " + sql);
  }

  std::unique_ptr<TDataSet> OpenSchema(int schema, const std::vector<std::string>& r) override {
    const TMdbFile& f = File();
    std::unique_ptr<TMemDataSet> ds;
    // Compares names exactly, including letter case and without wildcards; an empty restriction
    // accepts every table. The position is a parameter because the rowsets keep the table name in
    // different places.
    auto wanted = [&](const std::string& table, size_t restriction) {
      return Restriction(r, restriction).empty() || Restriction(r, restriction) == table;
    };
    switch (schema) {
      case SchemaRowset::Tables: {
        ds = TablesRowset();
        const std::string type = Restriction(r, 3);
        auto add = [&](const std::string& name, const char* t, const std::string& desc) {
          if (!wanted(name, 2) || (!type.empty() && !SameText(type, t))) return;
          ds->AppendRow({Variant::Null(), Variant::Null(), Variant(name), Variant(t),
                         desc.empty() ? Variant::Null() : Variant(desc)});
        };
        for (const std::string& t : f.TableNames()) add(t, "TABLE", f.ReadTable(t).Description);
        // The list with system tables also contains the ordinary ones already added above, so the
        // test keeps them from appearing twice.
        for (const std::string& t : f.TableNames(true))
          if (f.IsSystemTable(t)) add(t, "SYSTEM TABLE", std::string());
        for (const std::string& q : f.QueryNames()) add(q, "VIEW", std::string());
        break;
      }
      case SchemaRowset::Columns: {
        ds = ColumnsRowset();
        // System tables are included here, but the columns of saved queries are not, although the
        // Tables rowset lists those queries as views.
        for (const std::string& t : f.TableNames(true)) {
          if (!wanted(t, 2)) continue;
          const TMdbTableInfo info = f.ReadTable(t);
          for (size_t i = 0; i < info.Columns.size(); ++i) {
            const TMdbColumn& c = info.Columns[i];
            if (!Restriction(r, 3).empty() && Restriction(r, 3) != c.Name) continue;
            auto [oleType, flags] = OleTypeOfMdb(c);
            // The same nullable bit that the ODBC backend sets, so an optional fixed-size column
            // has flags 0x30 here too.
            if (!c.Required) flags |= 0x20;
            Variant maxLen = Variant::Null();
            if (c.Type == MdbType::Text || c.Type == MdbType::Binary) maxLen = Variant(int64_t(c.Size));
            if (c.Type == MdbType::Memo) maxLen = Variant(int64_t(536870910));
            if (c.Type == MdbType::OLE) maxLen = Variant(int64_t(1073741823));
            ds->AppendRow({Variant::Null(), Variant::Null(), Variant(t), Variant(c.Name), Variant(int64_t(i + 1)),
                           Variant(c.HasDefault), c.HasDefault ? Variant(c.DefaultValue) : Variant::Null(),
                           Variant(int64_t(flags)), Variant(!c.Required), Variant(int64_t(oleType)), maxLen,
                           c.Type == MdbType::Numeric ? Variant(int64_t(c.Precision)) : Variant::Null(),
                           c.Type == MdbType::Numeric ? Variant(int64_t(c.Scale)) : Variant::Null(), Variant::Null(),
                           Variant::Null(), c.Description.empty() ? Variant::Null() : Variant(c.Description)});
          }
        }
        break;
      }
      case SchemaRowset::Indexes: {
        ds = IndexesRowset();
        for (const std::string& t : f.TableNames()) {
          if (!wanted(t, 4)) continue;
          // One row per index column, numbered from 1: an index on A and B descending gives (1, A,
          // 1) and (2, B, 2) as position, column and collation. Looping over the member directly
          // keeps a temporary result of ReadTable alive for the loop; an accessor call in its
          // place would not.
          for (const TMdbIndex& x : f.ReadTable(t).Indexes)
            for (size_t k = 0; k < x.Columns.size(); ++k)
              ds->AppendRow({Variant::Null(), Variant(t), Variant(x.Name), Variant(x.Primary), Variant(x.Unique),
                             Variant(false), Variant(int64_t(1)), Variant(int64_t(k + 1)), Variant(x.Columns[k].Name),
                             Variant(int64_t(x.Columns[k].Desc ? 2 : 1)), Variant::Null()});
        }
        break;
      }
      case SchemaRowset::PrimaryKeys: {
        ds = PrimaryKeysRowset();
        for (const std::string& t : f.TableNames()) {
          if (!wanted(t, 2)) continue;
          for (const TMdbIndex& x : f.ReadTable(t).Indexes)
            if (x.Primary)
              for (size_t k = 0; k < x.Columns.size(); ++k)
                ds->AppendRow({Variant::Null(), Variant(t), Variant(x.Columns[k].Name), Variant(int64_t(k + 1)),
                               Variant(x.Name)});
        }
        break;
      }
      case SchemaRowset::ForeignKeys: {
        ds = ForeignKeysRowset();
        for (const TMdbRelationship& rel : f.Relationships()) {
          // A relationship that the file does not enforce is no foreign key and is left out.
          // Restriction 2 names the referenced table and 5 the referring one, as in the ODBC
          // backend.
          if (!rel.Enforced || !wanted(rel.ReferencedTable, 2) || !wanted(rel.Table, 5)) continue;
          std::string pkName;
          for (const TMdbIndex& x : f.ReadTable(rel.ReferencedTable).Indexes)
            if (x.Primary) pkName = x.Name;
          // Columns and ReferencedColumns are parallel lists: entry k of one pairs with entry k of
          // the other, so they must have the same length. A two-column relationship gives two rows
          // with ordinals 1 and 2 under one name. The closing 3 is the code for not deferrable.
          for (size_t k = 0; k < rel.Columns.size(); ++k)
            ds->AppendRow({Variant::Null(), Variant::Null(), Variant(rel.ReferencedTable),
                           Variant(rel.ReferencedColumns[k]), Variant::Null(), Variant::Null(), Variant(rel.Table),
                           Variant(rel.Columns[k]), Variant(int64_t(k + 1)),
                           Variant(rel.CascadeUpdate ? "CASCADE" : "NO ACTION"),
                           Variant(rel.CascadeDelete ? "CASCADE" : "NO ACTION"),
                           pkName.empty() ? Variant::Null() : Variant(pkName), Variant(rel.Name), Variant(int64_t(3))});
        }
        break;
      }
      case SchemaRowset::TableConstraints:
        ds = ConstraintsRowset();
        break;
      default:
        throw EOleDbError(Format("Schema rowset %d is not supported by provider %s", schema, FProvider));
    }
    ds->Open();
    return ds;
  }

 private:
  // The common gate for work that needs the file: it turns use of a closed connection into an
  // error instead of a null dereference.
  const TMdbFile& File() const {
    if (!FFile) throw EOleDbError("The connection to " + FPath + " is not open");
    return *FFile;
  }
  std::string FPath;
  std::string FPassword;  // the database password, checked against the file's
  std::unique_ptr<TMdbFile> FFile;
};

}  // namespace

// The string is parsed here for the provider and again in the chosen constructor, which keeps the
// original text. Malformed strings, unknown providers and missing sources raise EOleDbError, so
// the result is never null. The ODBC class gets the backend as an argument because it serves both
// MSDASQL and SQL Server.
std::unique_ptr<TOleDbConnection> TOleDbConnection::Create(const std::string& connectionString) {
  TConnectionString parsed(connectionString);
  const TOleDbBackend backend = BackendOfProvider(parsed.Value("Provider"));
  if (backend == TOleDbBackend::Access) return std::make_unique<TAccessBackendConnection>(connectionString);
  return std::make_unique<TOdbcBackendConnection>(connectionString, backend);
}
