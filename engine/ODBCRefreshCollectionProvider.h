#pragma once
// The six catalogue providers of an ODBC source: tables, views, and the fields, indexes
// (with the primary key) and foreign keys of one table or view, read with the ODBC
// catalogue functions. Stateless; each Refresh reads the catalogue anew on a statement
// handle of its own that is freed also when reading fails. Catalogue texts are read whole.
#include <sql.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// MySQL: what a column's EXTRA says ("auto_increment", "on update current_timestamp(6)",
// "VIRTUAL GENERATED", "STORED GENERATED", MariaDB's older "PERSISTENT", "INVISIBLE",
// MySQL's "DEFAULT_GENERATED", which marks a default's expression).
struct TMySqlExtra {
  bool AutoIncrement = false, Invisible = false;
  std::string OnUpdate;   // the expression, "" for none
  std::string Generated;  // "VIRTUAL" or "STORED" (PERSISTENT is STORED), "" for none
};
TMySqlExtra ParseMySqlExtra(const std::string& extra);

// MySQL: what the server's catalogue says of a column where the driver's column list says
// otherwise or nothing: whether it takes NULL (the MariaDB driver reports a TIMESTAMP NOT
// NULL as nullable), its default, its ON UPDATE expression, the length of a BIT(n) (the
// driver gives its bytes, and a binary type), the digits of a time's fraction of a second
// (the driver says none for a DATETIME(6)), whether the column is INVISIBLE (which a
// "SELECT *" leaves out), its collation and what makes it generated.
struct TMySqlColumnFacts {
  bool NotNull = false;
  std::optional<std::string> Default;
  int64_t Bits = 0;  // n of a BIT(n), else 0
  std::optional<int64_t> FractionDigits;
  std::optional<std::string> Collation;
  std::string ColumnType;            // as the server writes it: "enum('a','b')"
  std::string GenerationExpression;  // of a generated column
  TMySqlExtra Extra;
  // A binary column's constant default, whose bytes MariaDB's catalogue writes as text (a byte
  // that is no character there as '?'): read again with DEFAULT() when the table's fields are.
  bool BinaryDefault = false;
};

// MySQL: one table's part of its database's catalogue.
struct TMySqlTableFacts {
  std::string Collation, Type;  // TABLE_COLLATION, TABLE_TYPE ("SYSTEM VERSIONED" on MariaDB)
  std::map<std::string, TMySqlColumnFacts> Columns;
  // The prefix length of each index part that indexes only a column's first characters (bytes
  // of a binary column), by index and column name; the driver's SQLStatistics does not tell it.
  std::map<std::pair<std::string, std::string>, int64_t> Prefixes;
  struct TCheck {
    std::string Name, Clause;
  };
  std::vector<TCheck> Checks;  // by name
  bool BinaryDefaultsRead = false;
};

struct TMySqlSchemaFacts {
  std::map<std::string, TMySqlTableFacts> Tables;
  // The server's message where it refused the query of the CHECK constraints or of the
  // generated columns (an older server that has none): of them nothing is known.
  std::optional<std::string> ChecksUnread, GeneratedUnread;
};

// MySQL: the table's part of the catalogue of its database (its NameSpace or Catalog, else the
// connected one), which is read for all the database's tables in four statements the first
// time one of them is asked for; nullptr for a table the catalogue does not list.
TMySqlTableFacts* MySqlTableFacts(TODBCDatabase& db, const TCoreNamedItem& table);
// The facts of the table's schema (read as MySqlTableFacts reads them).
const TMySqlSchemaFacts& MySqlSchemaFactsOf(TODBCDatabase& db, const TCoreNamedItem& table);

TV_REFRESH_PROVIDER(TODBCRefreshTablesProvider)
TV_REFRESH_PROVIDER(TODBCRefreshViewsProvider)
TV_REFRESH_PROVIDER(TODBCRefreshTableFieldsProvider)
TV_REFRESH_PROVIDER(TODBCRefreshViewFieldsProvider)
TV_REFRESH_PROVIDER(TODBCRefreshTableIndexesProvider)
TV_REFRESH_PROVIDER(TODBCRefreshTableFKProvider)
