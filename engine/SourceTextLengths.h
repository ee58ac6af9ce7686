#pragma once
// The longest value a source table holds in a column, asked of the source server, for a
// conversion that must choose a length for a text or binary column the source declares
// without one. Read on the caller's thread over the source's connection.
#include <cstdint>
#include <optional>
#include <string>

class TCoreDatabase;
class TCoreTable;

// The most characters of a value of the column (its bytes with `bytes`; 0 for a table without
// values); none for a source not connected, one whose server this does not know how to ask
// (only PostgreSQL, MySQL and MariaDB, and SQLite are asked), and one that refuses the query.
std::optional<int64_t> LongestSourceText(TCoreDatabase& database, const TCoreTable& table, const std::string& column,
                                         bool bytes = false);
