#pragma once
// How a table of a MySQL or MariaDB source is read in pages of rows in the order of a key, so
// that a driver that holds a whole result (the MariaDB ODBC driver does) holds one page at a
// time. A key serves when the server itself keeps it unique and free of NULLs (the primary key,
// else a unique index on NOT NULL columns, whole columns only), its columns are integers,
// exact numbers, texts or binary strings, and the table's engine has transactions, so that
// every page can be read in one snapshot. A page then starts after the key of the last row of
// the page before, compared as the server compares the key (a text in its column's own
// collation, so that 'a', 'A' and 'a ' compare as the key's uniqueness does). Called on the
// thread that uses the source connection.
#include <optional>
#include <string>
#include <vector>

class TODBCDatabase;

// One column of a page key.
struct TPageKeyColumn {
  enum class TKind { Number, Text, Binary };
  std::string Quoted;  // the column's name as the source quotes it
  TKind Kind = TKind::Number;
  std::string Charset;  // Text: the column's character set and collation
  std::string Collation;
};

struct TPageKey {
  std::string IndexName;
  std::vector<TPageKeyColumn> Columns;
};

// The key the table's rows can be read in pages by; none when the table has no such key, is
// a view, or its engine has no transactions (its rows are then read in one statement).
std::optional<TPageKey> FindPageKey(TODBCDatabase& source, const std::string& tableName);

// The expressions that give each key column's value as hexadecimal digits of its bytes (the
// text of a number), to be selected after the row's own columns.
std::vector<std::string> PageKeyTexts(const TPageKey& key);

// The condition that a row comes after the key values read (the hexadecimal digits of
// PageKeyTexts) in the order of "ORDER BY" the key columns; raises when a value read is not
// what the key's kind gives.
std::string AfterKeyCondition(const TPageKey& key, const std::vector<std::string>& hexValues);

// The key columns for ORDER BY.
std::string PageKeyOrder(const TPageKey& key);

// Whether the source connection's transaction reads every statement in one snapshot
// (REPEATABLE READ or SERIALIZABLE), asked of the server.
bool SessionReadsOneSnapshot(TODBCDatabase& source);
