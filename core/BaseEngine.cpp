#include "BaseEngine.h"

#include <atomic>

#include "SQLScriptComment.h"

namespace {
std::atomic<TBaseEngine*> GEngine{nullptr};
}

std::string TBaseEngine::CommentText(const std::string& text) const {
  return SQLScriptComment(text, TSQLCommentKind::Block);
}

TBaseEngine* GetGlobalEngine() {
  return GEngine.load(std::memory_order_acquire);
}

void SetGlobalEngine(TBaseEngine* engine) {
  GEngine.store(engine, std::memory_order_release);
}
