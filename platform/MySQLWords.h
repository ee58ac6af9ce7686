#pragma once
// MySQL's and MariaDB's words, the one table that every route asks: the database script's quoting
// of names (every word here is quoted), the tokenizer of the servers' definitions (the reserved
// words and the grammar's are keywords) and the query builder's MySQL dialect (a reserved word
// prints quoted). Built once, on first use, and only read afterwards (any thread).
#include <string_view>

enum : unsigned {
  MySQLWordReserved = 1,  // reserved by MySQL 8.4 or MariaDB 11
  MySQLWordKeyword = 2,   // another word of the grammar or a type name (older servers reserved some)
  MySQLWordFunction = 4   // a built-in function's name
};

// The kinds of the word (ASCII letter case ignored); 0 for none.
unsigned MySQLWordKinds(std::string_view word);
inline bool IsMySQLReservedWord(std::string_view word) {
  return (MySQLWordKinds(word) & MySQLWordReserved) != 0;
}
