#pragma once
// Small text pieces shared by the object kinds of the SQL Server model: the level
// arguments of the extended-property procedures and the joining of statements into a
// script. Pure functions; any thread.
#include <cstdint>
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

// Stores a value that differs from the field's; true when it did.
template <class V>
bool StoreChanged(V& field, const V& value) {
  if (field == value) return false;
  field = value;
  return true;
}

// The EXECUTE AS context of a catalogue principal id: -2 the owner, another id a user,
// 0 or none the caller.
inline TMSExecContext ExecContextOfPrincipal(int64_t id) {
  if (id == -2) return TMSExecContext::msecOwner;
  return id != 0 ? TMSExecContext::msecUser : TMSExecContext::msecCaller;
}

// Appends a statement after a blank line (none before the first); empty ones add nothing.
inline void AppendStatement(std::string& text, const std::string& statement) {
  if (statement.empty()) return;
  if (!text.empty()) text += "\r\n\r\n";
  text += statement;
}
