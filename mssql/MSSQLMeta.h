#pragma once
// T-SQL text routines of the SQL Server metadata unit: comment removal and the
// search for a word outside quoted text and comments. Pure functions of their
// arguments; any thread may call them. Positions are 1-based, 0 means none.
#include <string>

// The text without its "/* */" and "--" comments; quoted text ('...', "...") and
// bracketed names ([...]) pass unchanged. A "--" comment ends at CR LF; when it
// begins a line its CR LF goes with it. An unclosed comment runs to the end.
std::string RemoveSQLComments(const std::string& text);

// Position of the first occurrence of word in plain text (outside quotes,
// brackets and comments); with wholeWord the characters around it must be word
// delimiters; with ignoreCase letter case is not compared. 0 when none.
int FindSQLWord(const std::string& text, const std::string& word, bool wholeWord, bool ignoreCase);

// The deletion step of RemoveSQLComments: deletes from start (1-based) up to the
// first marker found at or after searchFrom (1-based), plus the marker when
// includeMarker; without a marker everything from start on.
void DeleteUpTo(std::string& s, int start, const std::string& marker, bool includeMarker, int searchFrom = 0);
