#include "zqDebugLog.h"

#include <atomic>
#include <exception>

namespace {
std::atomic<TzqDebugLog*> GDebugLog{nullptr};
}

void zqSetDebugLog(TzqDebugLog* log) {
  GDebugLog.store(log);
}

TzqDebugLog* zqGetDebugLog() {
  return GDebugLog.load();
}

void zqWriteDebugLog(const std::string& text) {
  TzqDebugLog* log = GDebugLog.load();
  if (!log) return;
  try {
    log->Write(text);
  } catch (const std::exception&) {
    // The log itself failed; what called it goes on.
  }
}
