#include "SourceTableFacts.h"

#include <functional>
#include <optional>

#include "ODBCMeta.h"
#include "ODBCRefreshCollectionProvider.h"
#include "TextUtils.h"

namespace {

// Runs a catalogue query whose parameters are all the one text given, row by row; the
// server's message when it refuses it.
std::optional<std::string> ForEachRow(TODBCDatabase& db, const std::string& query, const std::string& parameter,
                                      int parameters, const std::function<void(TOdbcCatalogStatement&)>& row) {
  try {
    TOdbcCatalogStatement st(db);
    auto p = odbc::ToW(parameter);
    SQLLEN length = SQLLEN(p.size() * sizeof(SQLWCHAR));
    std::vector<SQLLEN> lengths(size_t(parameters), length);
    for (int i = 0; i < parameters; ++i)
      st.Check(SQLBindParameter(st.Handle(), SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                p.size() + 1, 0, p.data(), length, &lengths[size_t(i)]),
               "SQLBindParameter: ");
    auto sql = odbc::ToW(query);
    st.Check(SQLExecDirectW(st.Handle(), sql.data(), odbc::StatementLength(sql)), "SQLExecDirect: ");
    while (st.Fetch()) row(st);
    return std::nullopt;
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
}

// Keeps what could not be read, so that the script says so rather than naming nothing.
void Unread(TSourceTableFacts& facts, const char* what, const std::optional<std::string>& error) {
  if (error) facts.Unread.push_back(std::string(what) + " (" + *error + ")");
}

void ReadMySql(TODBCDatabase& db, const std::string& table, TSourceTableFacts& facts) {
  auto check = [&](TOdbcCatalogStatement& st) {
    const auto name = st.Text(1), clause = st.Text(2);
    if (name && clause) facts.Checks.push_back({*name, *clause});
  };
  // MariaDB names a CHECK constraint per table (a column's own after the column), MySQL per
  // database.
  const char* const mariaDb =
      "SELECT CONSTRAINT_NAME, CHECK_CLAUSE FROM information_schema.CHECK_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = "
      "DATABASE() AND TABLE_NAME = ? ORDER BY CONSTRAINT_NAME";
  const char* const mySql =
      "SELECT t.CONSTRAINT_NAME, c.CHECK_CLAUSE FROM information_schema.TABLE_CONSTRAINTS t JOIN "
      "information_schema.CHECK_CONSTRAINTS c ON c.CONSTRAINT_SCHEMA = t.CONSTRAINT_SCHEMA AND c.CONSTRAINT_NAME = "
      "t.CONSTRAINT_NAME WHERE t.TABLE_SCHEMA = DATABASE() AND t.TABLE_NAME = ? AND t.CONSTRAINT_TYPE = 'CHECK' "
      "ORDER BY t.CONSTRAINT_NAME";
  if (ForEachRow(db, mariaDb, table, 1, check))
    Unread(facts, "its CHECK constraints", ForEachRow(db, mySql, table, 1, check));
  Unread(
      facts, "its generated and ENUM or SET columns",
      ForEachRow(db,
                 "SELECT COLUMN_NAME, EXTRA, GENERATION_EXPRESSION, COLUMN_TYPE FROM information_schema.COLUMNS WHERE "
                 "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?",
                 table, 1, [&](TOdbcCatalogStatement& st) {
                   const auto name = st.Text(1);
                   if (!name) return;
                   const std::string extra = UpperCase(st.Text(2).value_or(std::string()));
                   const std::string type = st.Text(4).value_or(std::string());
                   if (StartsText("enum(", type) || StartsText("set(", type)) facts.EnumTypes[*name] = type;
                   // "VIRTUAL GENERATED", "STORED GENERATED"; MariaDB before 10.2 "VIRTUAL", "PERSISTENT".
                   // MySQL's "DEFAULT_GENERATED" is a default's expression.
                   const bool generated =
                       StartsStr("VIRTUAL", extra) || StartsStr("STORED", extra) || StartsStr("PERSISTENT", extra);
                   if (generated)
                     facts.Generated[*name] = {StartsStr("VIRTUAL", extra) ? "VIRTUAL" : "STORED",
                                               st.Text(3).value_or(std::string())};
                 }));
  Unread(facts, "whether it is system-versioned",
         ForEachRow(
             db, "SELECT TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?",
             table, 1, [&](TOdbcCatalogStatement& st) {
               facts.SystemVersioned = SameText(st.Text(1).value_or(std::string()), "SYSTEM VERSIONED");
             }));
}

void ReadPostgres(TODBCDatabase& db, const std::string& relation, TSourceTableFacts& facts) {
  Unread(
      facts, "its CHECK constraints",
      ForEachRow(db,
                 "SELECT conname, pg_catalog.pg_get_constraintdef(oid) FROM pg_catalog.pg_constraint WHERE conrelid = "
                 "pg_catalog.to_regclass(?) AND contype = 'c' ORDER BY conname",
                 relation, 1, [&](TOdbcCatalogStatement& st) {
                   const auto name = st.Text(1), clause = st.Text(2);
                   if (name && clause) facts.Checks.push_back({*name, *clause});
                 }));
  // Generated columns came with PostgreSQL 12 (STORED only): the column that says so is read from
  // the row's JSON form, which an older server gives without it, so that no statement fails (a
  // failed one would end the source's open transaction).
  Unread(facts, "its generated columns",
         ForEachRow(db,
                    "SELECT a.attname, pg_catalog.pg_get_expr(d.adbin, d.adrelid) FROM pg_catalog.pg_attribute a JOIN "
                    "pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum WHERE a.attrelid = "
                    "pg_catalog.to_regclass(?) AND pg_catalog.to_jsonb(a) ->> 'attgenerated' = 's'",
                    relation, 1, [&](TOdbcCatalogStatement& st) {
                      const auto name = st.Text(1);
                      if (name) facts.Generated[*name] = {"STORED", st.Text(2).value_or(std::string())};
                    }));
}

}  // namespace

TSourceTableFacts ReadSourceTableFacts(TCoreDatabase& database, const TCoreTable& table) {
  TSourceTableFacts facts;
  auto* odbc = dynamic_cast<TODBCDatabase*>(&database);
  if (!odbc || !odbc->GetConnected()) return facts;
  if (odbc->ServerKind == ServerKind::MySQL)
    ReadMySql(*odbc, table.Name, facts);
  else if (odbc->ServerKind == ServerKind::PostgreSQL)
    ReadPostgres(*odbc, odbc->QuoteQualifiedName(table.GetQualifiedName(false)), facts);
  return facts;
}

std::optional<TSourceTimeZone> ReadSourceTimeZone(TCoreDatabase& database) {
  auto* odbc = dynamic_cast<TODBCDatabase*>(&database);
  if (!odbc || !odbc->GetConnected() || odbc->ServerKind != ServerKind::PostgreSQL) return std::nullopt;
  // The session itself reads in UTC (TODBCDatabase's connect): RESET's value is the one its
  // sessions begin with.
  std::optional<TSourceTimeZone> zone;
  ForEachRow(*odbc,
             "SELECT s.reset_val, CAST(EXTRACT(EPOCH FROM (now() AT TIME ZONE s.reset_val) - (now() AT TIME ZONE "
             "'UTC')) AS integer) FROM pg_catalog.pg_settings s WHERE s.name = ? ",
             "TimeZone", 1, [&](TOdbcCatalogStatement& st) {
               const auto name = st.Text(1);
               const auto offset = st.Int(2);
               if (name && offset) zone = TSourceTimeZone{*name, int32_t(*offset)};
             });
  return zone;
}
