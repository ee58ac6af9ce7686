#pragma once
// Comments of the SQL scripts and logs the program writes (database scripts, SQL output
// files, the SQL log). Every comment goes through SQLScriptComment, since the texts in them
// (table, column and key names, server versions and messages, the source's names) come
// from outside: a comment must end where the program ends it, whatever the text holds,
// so that loading the script with the mariadb or mysql client never runs a word of it.
// Pure functions; any thread.
#include <string>
#include <string_view>

enum class TSQLCommentKind {
  Line,   // "-- text", ended by the line end that follows it
  Block,  // "/* text */"
};

// The comment holding text. Line breaks and the other control characters (and the Unicode
// line and paragraph separators) become blanks, so the comment keeps to its one line
// (a client skips a line that begins with "--" or "#" even inside a block comment); in a
// block comment "*/" becomes "* /". Everything else stays as it is.
std::string SQLScriptComment(std::string_view text, TSQLCommentKind kind = TSQLCommentKind::Line);
