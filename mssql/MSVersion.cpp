/*
 * Sorts servers into generations by major version and holds the process's one trace hook, which is
 * called around a statement when set.
 */
#include "MSVersion.h"

bool IsSQL2005OrLater(int version) {
  return version >= 9 || version == 0;
}
bool IsSQL2000OrLater(int version) {
  return version >= 8 || version == 0;
}

namespace {
TMSSQLTraceEvent& TraceHook() {
  // Constructed on first use, so setting the hook during another unit's static initialisation
  // works too.
  static TMSSQLTraceEvent hook;
  return hook;
}
}  // namespace

void SetOnSQLTrace(TMSSQLTraceEvent hook) {
  TraceHook() = std::move(hook);
}
const TMSSQLTraceEvent& OnSQLTrace() {
  return TraceHook();
}

void TraceWillExecute(const TMSConnection* connection, const std::string& commandText) {
  if (const auto& hook = TraceHook()) hook(connection, commandText, 0, true, {});
}

void TraceExecuteComplete(const TMSConnection* connection, int recordsAffected, bool failed,
                          const std::string& errorText) {
  if (const auto& hook = TraceHook())
    hook(connection, {}, recordsAffected, false, failed ? (errorText.empty() ? "Unknown error." : errorText) : "");
}
