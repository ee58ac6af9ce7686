#pragma once
// What a MySQL, MariaDB or PostgreSQL source's own catalogue says of a table that the driver's
// catalogue answers leave out, so that a script written from the table can name what it does
// not keep: the table's CHECK constraints, its generated columns, whether it keeps the history
// of its rows (MariaDB's system versioning), and the value lists of its ENUM and SET columns.
// Read on the caller's thread over the source's connection.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TCoreDatabase;
class TCoreTable;

struct TSourceTableFacts {
  struct TCheck {
    std::string Name, Clause;  // the clause as the server writes it
  };
  std::vector<TCheck> Checks;
  // By column name: "VIRTUAL" or "STORED" (MariaDB's PERSISTENT is STORED), and the expression.
  struct TGenerated {
    std::string Kind, Expression;
  };
  std::map<std::string, TGenerated> Generated;
  std::map<std::string, std::string> EnumTypes;  // column name: enum('a','b'), set('x','y')
  bool SystemVersioned = false;
  // What the catalogue did not answer, with the server's message: of it nothing is named.
  std::vector<std::string> Unread;
};

// Empty for another source and for one not connected; a catalogue query the server refuses
// (an older server without CHECK constraints or generated columns) leaves its part empty and
// is kept in Unread.
TSourceTableFacts ReadSourceTableFacts(TCoreDatabase& database, const TCoreTable& table);

// The time zone a PostgreSQL source's sessions begin in (the server's setting, or the client's
// PGTZ), whose local time its defaults of the current moment (LOCALTIME, now() on a timestamp
// without time zone) give new rows; its offset from UTC now, in seconds. None for another
// source, one not connected, and a catalogue that does not answer.
struct TSourceTimeZone {
  std::string Name;
  int32_t UtcOffsetSeconds = 0;
};
std::optional<TSourceTimeZone> ReadSourceTimeZone(TCoreDatabase& database);
