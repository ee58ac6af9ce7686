#pragma once
// The six catalogue providers of an ODBC source: tables, views, and the fields, indexes
// (with the primary key) and foreign keys of one table or view, read with the ODBC
// catalogue functions. Stateless; each Refresh reads the catalogue anew on a statement
// handle of its own that is freed also when reading fails. Catalogue texts are read whole.
#include <sql.h>

#include <map>
#include <optional>
#include <string>

#include "CoreMeta.h"

class TODBCDatabase;

// A statement handle on the database's connection for one catalogue call (connects first
// when needed); values read by column number; NULL is nullopt.
class TOdbcCatalogStatement {
 public:
  explicit TOdbcCatalogStatement(TODBCDatabase& db);
  ~TOdbcCatalogStatement();
  TOdbcCatalogStatement(const TOdbcCatalogStatement&) = delete;
  TOdbcCatalogStatement& operator=(const TOdbcCatalogStatement&) = delete;
  SQLHSTMT Handle() const { return FStmt; }
  void Check(SQLRETURN rc, const std::string& what);
  // True for a row; SQL_ERROR raises; the end or any other code is false.
  bool Fetch();
  int ColumnCount();
  std::optional<std::string> Text(int col);
  std::optional<int64_t> Int(int col);

 private:
  std::optional<std::string> NarrowText(int col);
  SQLHSTMT FStmt = SQL_NULL_HSTMT;
  int FColumns = -1;
};

// PostgreSQL: the condition of each partial index of a table (schema empty: the one the
// search path finds), by index name, as the server writes it. The driver's SQLStatistics
// lists such an index as if it held every row and leaves its FILTER_CONDITION empty.
std::map<std::string, std::string> PostgresIndexConditions(TODBCDatabase& db, const std::string& schema,
                                                           const std::string& table);

struct TOdbcColumnRow;
// The current row of SQLColumns: its schema, table and column name, and with `details` the
// rest (a Genesis driver gives the columns up to REMARKS only).
TOdbcColumnRow ReadOdbcColumnRow(TOdbcCatalogStatement& st, bool details, bool genesis);

// PostgreSQL: the declared type of each column of a table or view as the server writes it
// ("bit varying(8)", "numeric(100,40)", "money"), by column name; the relation is named as a
// statement names it (quoted, with or without its schema), and found as the statement finds it.
// Empty when there is no such relation.
std::map<std::string, std::string> PostgresRelationTypes(TODBCDatabase& db, const std::string& relation);

TV_REFRESH_PROVIDER(TODBCRefreshTablesProvider)
TV_REFRESH_PROVIDER(TODBCRefreshViewsProvider)
TV_REFRESH_PROVIDER(TODBCRefreshTableFieldsProvider)
TV_REFRESH_PROVIDER(TODBCRefreshViewFieldsProvider)
TV_REFRESH_PROVIDER(TODBCRefreshTableIndexesProvider)
TV_REFRESH_PROVIDER(TODBCRefreshTableFKProvider)
