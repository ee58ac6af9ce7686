#pragma once
// Server generation tests of the SQL Server model: every catalogue query and T-SQL form
// chooses between SQL Server 7.0 (major version 7), 2000 (8) and 2005 and later (9 on) by
// these tests; a version of 0 (not read yet) counts as the newest server. Beside them the
// test whether two databases reach their server with the same login, and the process-wide
// trace hook that sees every statement the model runs. The tests are pure functions; the
// hook is set by a client before it uses the model.
#include <functional>
#include <string>

class TMSConnection;
class TMSDatabase;

bool IsSQL2005OrLater(int version);
bool IsSQL2000OrLater(int version);

// What the other units ask the version tests for.
inline bool SupportsPersisted(int v) {
  return IsSQL2005OrLater(v);
}
inline bool SupportsIndexOptions(int v) {
  return IsSQL2005OrLater(v);
}
inline bool SupportsXMLIndexes(int v) {
  return IsSQL2005OrLater(v);
}
inline bool SupportsIncludedColumns(int v) {
  return IsSQL2005OrLater(v);
}
inline bool SupportsDropIndexOn(int v) {
  return IsSQL2005OrLater(v);
}
inline bool SupportsReferentialActions(int v) {
  return IsSQL2005OrLater(v);
}
inline bool SupportsExecuteAs(int v) {
  return IsSQL2005OrLater(v);
}
inline bool SupportsCLR(int v) {
  return IsSQL2005OrLater(v);
}
inline bool SupportsSchemas(int v) {
  return IsSQL2005OrLater(v);
}
inline bool SupportsSynonyms(int v) {
  return IsSQL2005OrLater(v);
}
inline bool SupportsUDF(int v) {
  return IsSQL2000OrLater(v);
}
inline bool SupportsCollations(int v) {
  return IsSQL2000OrLater(v);
}
inline bool SupportsExtendedProperties(int v) {
  return IsSQL2000OrLater(v);
}
inline bool SupportsViewIndexes(int v) {
  return IsSQL2000OrLater(v);
}
inline bool SupportsInsteadOfTriggers(int v) {
  return IsSQL2000OrLater(v);
}
inline bool SupportsCascadeActions(int v) {
  return IsSQL2000OrLater(v);
}
inline bool SupportsSortInTempDB(int v) {
  return IsSQL2000OrLater(v);
}
inline bool SupportsServerProperty(int v) {
  return IsSQL2000OrLater(v);
}

// Same host (exact), and either both with Windows authentication or both with the same
// login and password.
bool SameServerLogin(const TMSDatabase& a, const TMSDatabase& b);

// Sees the statements the model runs: before each (before true, the SQL text) and after
// each (before false, the records affected and the error text when it failed).
using TMSSQLTraceEvent = std::function<void(const TMSConnection* connection, const std::string& sql,
                                            int recordsAffected, bool before, const std::string& error)>;
// The hook is empty at start; the model never sets it itself.
void SetOnSQLTrace(TMSSQLTraceEvent hook);
const TMSSQLTraceEvent& OnSQLTrace();
void TraceWillExecute(const TMSConnection* connection, const std::string& commandText);
// With failed set the error text is the failure's description, "Unknown error." when empty.
void TraceExecuteComplete(const TMSConnection* connection, int recordsAffected, bool failed,
                          const std::string& errorText);
