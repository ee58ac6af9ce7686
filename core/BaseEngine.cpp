#include "BaseEngine.h"

#include <atomic>

namespace {
std::atomic<TBaseEngine*> GEngine{nullptr};
}

std::string TBaseEngine::CommentText(const std::string& text) const {
  return "/* " + text + " */";
}

TBaseEngine* GetGlobalEngine() {
  return GEngine.load(std::memory_order_acquire);
}

void SetGlobalEngine(TBaseEngine* engine) {
  GEngine.store(engine, std::memory_order_release);
}
