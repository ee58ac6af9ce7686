#pragma once
// The row filter of an Access source as the query builder's Access dialect reads it: the
// filter dialog shows it as a condition of that dialect, and the run checks it the same way
// before it reads a row, so that a filter the dialect does not read (a "!=", a function
// call written wrongly, a second statement) never reaches the Access reader, which reads a
// wider syntax than the dialect.
#include <string>

// Raises ERowFilterError naming the table, the dialect's complaint (the token and its
// position in the filter) and the filter, when the filter is no condition of the Access
// dialect. An empty filter passes. Each call reads the filter in a parse context of its own.
void CheckAccessRowFilter(const std::string& filter, const std::string& tableName);
