#pragma once
// The CREATE TABLE text of a MySQL table of the model for a server version the caller
// names (not the connected server's): columns, indexes, table options and the table's
// triggers; foreign-key definitions for ALTER TABLE ... ADD; the quoting of names for the
// database script with its reserved-word list. The engine object's database script uses it.
// The texts are computed per call; the reserved-word list is built once. One thread at a time.
#include <cstdint>
#include <optional>
#include <string>

class TMyTable;
class TMyField;
class TMyIndex;
class TMyForeignKey;
class TMyTableOptions;

// Version numbers: major * 10000 + minor * 100 + release.
std::string MyTableCreateSQL(TMyTable& table, int32_t version);
std::string MyColumnDefinition(TMyField& column, int32_t version);
// The column definition of CREATE TABLE and ALTER TABLE for the version, the one text of every
// route (the database script, the catalogue's own CREATE and ALTER statements): the name as the
// caller quoted it, the type with its size (a string's always, a number's or time's when not 0)
// or values, COLLATE (from 4.1.1), or else inheritedCollation for a text column of the table's
// collation, the flags, the default, ON UPDATE, the keys and the comment.
std::string MyColumnDefinitionText(const TMyField& column, int32_t version, const std::string& quotedName,
                                   const std::string& inheritedCollation);
std::string MyIndexDefinition(const TMyIndex& index, int32_t version);
std::string MyIndexPartsText(const TMyIndex& index, int32_t version);
std::string MyForeignKeyDefinition(const TMyForeignKey& foreignKey, int32_t version);
std::string MyTableOptionsByVersion(const TMyTableOptions& options, int32_t version);
// Back-quoted (each dotted part on its own) when force, or when the name needs it (a
// character other than letters, digits, "$" and "_", or a reserved word); never with
// noQuotes or for servers up to 3.23.5.
std::string QuoteMyIdentifier(const std::string& name, int32_t version, bool force, bool noQuotes);
// The same for a name that is one identifier (a table, column, index or constraint name):
// a point in it stays inside the back quotes; raises Exception when it cannot be quoted.
std::string QuoteMySingleIdentifier(const std::string& name, int32_t version, bool force, bool noQuotes);
// A word of MySQL's (MySQLWords.h: reserved, of the grammar, or a built-in function's name),
// which a name the script writes must not be bare.
bool IsMyReservedWord(const std::string& word);
// The server takes an expression as a column's default: MariaDB from 10.2.1, MySQL from 8.0.13.
bool MyTakesExpressionDefaults(int32_t version);
// The server takes a default on a TEXT or BLOB column, written as an expression.
bool MyTakesBlobDefaults(int32_t version);
// The digits of a second of a default of the current time ("CURRENT_TIMESTAMP(2)": 2,
// "CURRENT_TIMESTAMP": 0); none for any other default.
std::optional<int32_t> MyCurrentTimestampDigits(const std::string& value);
std::string RemoveBackquotes(const std::string& text);
std::string DequoteString(const std::string& text, char quote);
