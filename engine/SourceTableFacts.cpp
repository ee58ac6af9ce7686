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

// From what the catalogue reader keeps of the table's database, read once for all its tables.
void ReadMySql(TODBCDatabase& db, const TCoreTable& table, TSourceTableFacts& facts) {
  const TMySqlSchemaFacts* schema = nullptr;
  try {
    schema = &MySqlSchemaFactsOf(db, table);
  } catch (const std::exception& e) {
    Unread(facts, "its catalogue", std::string(e.what()));
    return;
  }
  Unread(facts, "its CHECK constraints", schema->ChecksUnread);
  Unread(facts, "its generated columns", schema->GeneratedUnread);
  const TMySqlTableFacts* t = MySqlTableFacts(db, table);
  if (!t) return;
  for (const auto& c : t->Checks) facts.Checks.push_back({c.Name, c.Clause});
  for (const auto& [name, c] : t->Columns) {
    if (StartsText("enum(", c.ColumnType) || StartsText("set(", c.ColumnType)) facts.EnumTypes[name] = c.ColumnType;
    if (!c.Extra.Generated.empty()) facts.Generated[name] = {c.Extra.Generated, c.GenerationExpression};
  }
  facts.SystemVersioned = SameText(t->Type, "SYSTEM VERSIONED");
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
    ReadMySql(*odbc, table, facts);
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
