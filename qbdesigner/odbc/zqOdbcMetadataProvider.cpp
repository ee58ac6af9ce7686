/*
 * Opens one ODBC connection on demand and uses it in two ways: as the handle for the datasets that
 * run the base provider's statements, and for a direct SQLColumns call that names column types.
 * Loading fields takes two passes: the base class fills the list first, then AddCatalogueTypes
 * matches catalogue rows to those fields by name and fills in the types still empty. FDbc is the
 * state all of this shares: it is set once a connection succeeds and is null at all other times,
 * which is how the methods tell whether they are connected.
 */
#include "zqOdbcMetadataProvider.h"

#include <sql.h>
#include <sqlext.h>

#include <cctype>
#include <optional>
#include <vector>

#include "OdbcApi.h"
#include "TextUtils.h"
#include "odbcquickdataset.h"
#include "zqMetadata.h"

namespace {

// A text column of the catalogue's current row; none when NULL.
std::optional<std::string> TextColumn(SQLHSTMT st, SQLUSMALLINT column) {
  SQLWCHAR buf[512];
  SQLLEN ind = 0;
  if (!odbc::Succeeded(SQLGetData(st, column, SQL_C_WCHAR, buf, sizeof buf, &ind)) || ind == SQL_NULL_DATA)
    return std::nullopt;
  // The indicator counts bytes and gives the full length even when the driver cut the text to fit,
  // so it is capped at what the buffer holds before its terminator: 1022 bytes, or 511 units, with
  // a two-byte SQLWCHAR. SQL_NO_TOTAL is negative and no length at all, so the terminator decides
  // there.
  return odbc::FromWBytes(buf, ind == SQL_NO_TOTAL ? SQL_NTS : std::min<SQLLEN>(ind, sizeof buf - sizeof(SQLWCHAR)));
}

std::optional<long> NumberColumn(SQLHSTMT st, SQLUSMALLINT column) {
  SQLINTEGER v = 0;
  SQLLEN ind = 0;
  // NULL gives no value rather than 0, so callers choose their own default with value_or.
  if (!odbc::Succeeded(SQLGetData(st, column, SQL_C_SLONG, &v, 0, &ind)) || ind == SQL_NULL_DATA) return std::nullopt;
  return long(v);
}

std::basic_string<SQLWCHAR> Wide(const std::string& s) {
  return odbc::ToW(s);
}

// The server product the driver reaches ("PostgreSQL", "MariaDB", ...); empty when it does not say.
std::string DriverDbmsName(SQLHDBC dbc) {
  SQLWCHAR buf[128];
  SQLSMALLINT len = 0;
  if (!odbc::Succeeded(SQLGetInfoW(dbc, SQL_DBMS_NAME, buf, sizeof buf, &len))) return "";
  // The driver reports the full length in bytes even when the name did not fit, hence the same cap
  // as in TextColumn.
  return odbc::FromWBytes(buf, std::min<SQLLEN>(len, sizeof buf - sizeof(SQLWCHAR)));
}

// PostgreSQL's catalogue names its types by their internal names (int4, bpchar, float8):
// the SQL names that a column is declared with, which the fields list shows.
std::string PostgreSQLTypeName(const std::string& internal) {
  static const char* const kNames[][2] = {{"int2", "smallint"},
                                          {"int4", "integer"},
                                          {"int8", "bigint"},
                                          {"float4", "real"},
                                          {"float8", "double precision"},
                                          {"bool", "boolean"},
                                          {"bpchar", "char"},
                                          {"varbit", "bit varying"},
                                          {"timestamptz", "timestamp with time zone"},
                                          {"timetz", "time with time zone"}};
  // A name outside the table, such as text or varchar, comes back unchanged.
  for (const auto& n : kNames)
    if (SameText(internal, n[0])) return n[1];
  return internal;
}

}  // namespace

TzqOdbcMetadataProvider::TzqOdbcMetadataProvider(std::string connectionString)
    : ConnectionString(std::move(connectionString)) {}

std::string TzqOdbcMetadataProvider::DbmsName() const {
  return FDbc ? DriverDbmsName(static_cast<SQLHDBC>(FDbc)) : std::string();
}

TzqOdbcMetadataProvider::~TzqOdbcMetadataProvider() {
  // Listeners are told first, while the connection is still open.
  DestroyNotification.Notify(this);
  DoDisconnect();
}

void TzqOdbcMetadataProvider::DoConnect() {
  // A second call keeps the open handle; allocating another would leak the first.
  if (FDbc) return;
  SQLHDBC dbc = SQL_NULL_HDBC;
  odbc::Check(SQLAllocHandle(SQL_HANDLE_DBC, odbc::Environment(), &dbc), SQL_HANDLE_ENV, odbc::Environment(),
              "ODBC connection handle: ");
  auto w = odbc::ToW(ConnectionString);
  const SQLRETURN rc =
      SQLDriverConnectW(dbc, nullptr, w.data(), SQLSMALLINT(w.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  if (!odbc::Succeeded(rc)) {
    std::string state;
    // The diagnostics live on the handle, so they are read before it is freed.
    const std::string text = odbc::DiagnosticText(SQL_HANDLE_DBC, dbc, rc, &state);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    throw EODBCError("Cannot connect the metadata provider: " + text, state);
  }
  // Stored only on success: after a failure GetConnected stays false and the next attempt starts
  // with a new handle.
  FDbc = dbc;
}

void TzqOdbcMetadataProvider::DoDisconnect() {
  if (!FDbc) return;
  SQLHDBC dbc = static_cast<SQLHDBC>(FDbc);
  FDbc = nullptr;
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
}

std::unique_ptr<TDataSet> TzqOdbcMetadataProvider::CreateSQLDataSet(const std::string& sql) {
  // Connects on first use. The dataset works on the provider's own handle, so it must be finished
  // with before DoDisconnect frees that handle.
  if (!GetConnected()) Connect();
  auto q = std::make_unique<TOdbcQuickQuery>();
  q->Name = "metadata query";
  q->SetConnection(static_cast<SQLHDBC>(FDbc));
  q->Sql = sql;
  return q;
}

void TzqOdbcMetadataProvider::LoadTableFieldsByQuery(TzqSQLContext& ctx, TzqMetadataObject& object) {
  // The base must run first, since AddCatalogueTypes adds no fields and only completes those
  // already in the list.
  TzqBaseMetadataProvider::LoadTableFieldsByQuery(ctx, object);
  AddCatalogueTypes(object);
}

void TzqOdbcMetadataProvider::LoadViewFieldsByQuery(TzqSQLContext& ctx, TzqMetadataObject& object) {
  TzqBaseMetadataProvider::LoadViewFieldsByQuery(ctx, object);
  AddCatalogueTypes(object);
}

void TzqOdbcMetadataProvider::AddCatalogueTypes(TzqMetadataObject& object) {
  TzqMetadataFieldsList& fields = object.GetFields();
  // Never connects by itself: without a connection or fields the object stays as the base left it.
  if (!FDbc || fields.GetCount() == 0) return;
  std::string catalog;
  if (object.Database().PartCount() > 0)
    if (auto* t = dynamic_cast<TastToken*>(object.Database().Part(0))) catalog = t->Text();
  const std::string schema(object.Schema().Text()), table(object.Name().Text());
  SQLHSTMT st = SQL_NULL_HSTMT;
  if (!odbc::Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(FDbc), &st))) return;
  // An empty catalogue or schema goes as a null pointer, which leaves that part unrestricted; an
  // empty string would instead ask for objects that have none.
  auto columns = [&](const std::string& c, const std::string& s) {
    auto wc = Wide(c), ws = Wide(s), wt = Wide(table);
    return odbc::Succeeded(SQLColumnsW(st, c.empty() ? nullptr : wc.data(), c.empty() ? 0 : SQL_NTS,
                                       s.empty() ? nullptr : ws.data(), s.empty() ? 0 : SQL_NTS, wt.data(), SQL_NTS,
                                       nullptr, 0));
  };
  // A driver without schemas (MySQL's databases are its catalogues) may refuse one.
  bool ok = columns(catalog, schema);
  // The second try passes the schema as the catalogue, so qbm_my_db given as a schema is looked up
  // as a database. It follows only a refused call, not an empty result. SQL_CLOSE readies the
  // statement for reuse.
  if (!ok && !schema.empty() && catalog.empty()) {
    SQLFreeStmt(st, SQL_CLOSE);
    ok = columns(schema, "");
  }
  const bool postgres = SameText(DbmsName(), "PostgreSQL");
  while (ok && odbc::Succeeded(SQLFetch(st))) {
    // The numbers are positions in the SQLColumns result: 4 is the column name, 5 the SQL type
    // code, 6 the type name, 7 the column size and 9 the decimal digits.
    const std::optional<std::string> name = TextColumn(st, 4), typeName = TextColumn(st, 6);
    const std::optional<long> dataType = NumberColumn(st, 5), size = NumberColumn(st, 7), digits = NumberColumn(st, 9);
    if (!name || !typeName || typeName->empty()) continue;
    TzqMetadataField* f = nullptr;
    for (int i = 0; i < fields.GetCount() && !f; ++i)
      if (fields.GetField(i)->GetNameStrNotQuoted() == *name) f = fields.GetField(i);
    // A field that already has a type keeps it, so loading again or a repeated row changes
    // nothing.
    if (!f || !f->FieldTypeName().empty()) continue;
    // A driver may leave the length in the type's name ("varchar(40)", SQLite's declared
    // types): those numbers are the column's own, whatever the other columns say.
    std::string type = *typeName;
    std::vector<int> declared;
    const size_t br = type.find('(');
    if (br != std::string::npos) {
      // Collects each run of digits up to the closing parenthesis: "decimal(10,2)" gives 10 and 2,
      // "varchar(40)" gives 40, and empty parentheses give nothing.
      for (size_t i = br + 1; i < type.size() && type[i] != ')';) {
        if (!std::isdigit(static_cast<unsigned char>(type[i]))) {
          ++i;
          continue;
        }
        int n = 0;
        for (; i < type.size() && std::isdigit(static_cast<unsigned char>(type[i])); ++i)
          if (n < 100000000) n = n * 10 + (type[i] - '0');
        declared.push_back(n);
      }
      // Everything from the parenthesis on is cut, including words after it: "int(10) unsigned"
      // becomes "int".
      type = Trim(type.substr(0, br));
    }
    if (postgres) type = PostgreSQLTypeName(type);
    const long kind = dataType.value_or(0);
    const bool exact =
        kind == SQL_DECIMAL || kind == SQL_NUMERIC || SameText(type, "decimal") || SameText(type, "numeric");
    const bool sized = kind == SQL_CHAR || kind == SQL_VARCHAR || kind == SQL_WCHAR || kind == SQL_WVARCHAR ||
                       kind == SQL_BINARY || kind == SQL_VARBINARY;
    int fieldSize = 0, precision = 0, scale = 0;
    if (exact) {
      // Declared numbers win over the driver's columns as a pair: "decimal(10,2)" gives precision
      // 10 and scale 2, while "decimal(10)" gives scale 0 even if the driver reports digits.
      precision = declared.empty() ? int(size.value_or(0)) : declared[0];
      scale = declared.empty() ? int(digits.value_or(0)) : declared.size() > 1 ? declared[1] : 0;
    } else if (!declared.empty()) {
      fieldSize = declared[0];
    } else if (sized) {
      // Other types keep size 0, so the digits or display width a driver reports for an integer or
      // a date is not shown as a length.
      fieldSize = int(size.value_or(0));
    }
    TzqUpdateScope update(*f);
    f->SetFieldTypeName(type);
    f->SetSize(fieldSize);
    f->SetPrecision(precision);
    f->SetScale(scale);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, st);
}
