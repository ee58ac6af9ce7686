#pragma once
// Small text pieces shared by the object kinds of the SQL Server model: the level
// arguments of the extended-property procedures and the joining of statements into a
// script. Pure functions; any thread.
#include <string>

#include "MSSQLMeta.h"

// "'type', N'name'": a database-level object of the extended-property procedures.
inline std::string ExtPropArgs(const std::string& type, const std::string& name) {
  return "'" + type + "', " + NQuoted(name);
}
// "'schema', N'owner', 'type', N'name'" (the level word "user" before SQL Server 2005).
inline std::string ExtPropArgs(const std::string& levelWord, const std::string& owner, const std::string& type,
                               const std::string& name) {
  return "'" + levelWord + "', " + NQuoted(owner) + ", '" + type + "', " + NQuoted(name);
}

// Appends a statement after a blank line (none before the first); empty ones add nothing.
inline void AppendStatement(std::string& text, const std::string& statement) {
  if (statement.empty()) return;
  if (!text.empty()) text += "\r\n\r\n";
  text += statement;
}
