#pragma once
// The words a server family reserves, or reads as a special register or a built-in value
// without brackets (CURRENT_USER, USER, LOCALTIME, SYSDATE, ...), in the server versions in
// use today: PostgreSQL up to 17, MySQL 8.4 and MariaDB 11, Firebird up to 5, InterBase 2020,
// DB2 11.5, Oracle 23, SQL Server 2022 and Access. A name that is one of them is printed in
// quotes: written bare it would be refused or mean the server's value instead of the column.
// Functions that are called only with brackets (ABS, LOWER, COALESCE, ...) are no such
// words: a column of that name reads as the column, and the call prints unquoted.
// The sets are built once, on first use, and only read afterwards (any thread).
#include <string_view>

enum class TzqServerWords {
  swSQL,  // SQL-92 and the SQL standard of today, for the dialects of no one server
  swPostgreSQL,
  swMySQL,  // MySQL and MariaDB
  swFirebird,
  swInterBase,
  swDB2,
  swOracle,
  swMSSQL,
  swAccess
};

// True when the name (ASCII letter case ignored) is a word of that server family.
bool zqIsServerWord(TzqServerWords family, std::string_view name);

// True when that server family reads the name, written without quotes, as a value of its
// own: a special register, a context variable or a pseudo-column (CURRENT_USER, LOCALTIME,
// ROWNUM, ...). Each is one of the family's words; a name written so must print bare, where
// the family's other words may be quoted (the server refuses them bare).
bool zqIsServerValue(TzqServerWords family, std::string_view name);
