#pragma once
// The one depth rule of the walks that recurse over a tree of a parse (the recognition of a
// text and the printing of a tree): a walk may take a share of the stack left to its thread
// when it began, and at most kMaxNesting levels, and stops with "Text nested too deeply"
// beyond either, so that no text and no tree exhausts the stack.
#include <pthread.h>

#include <cstdint>

namespace zq_stack {
// Levels of nesting a walk may go: recognition counts nested production calls (a bracket
// costs a dialect up to ten, a sub-query up to twenty), a tree counts nested nodes, and the
// printing of a tree one node's print inside another's. A parsed tree is no deeper than this.
inline constexpr int kMaxNesting = 4000;

// The lowest address of this thread's stack (0 where it cannot be told), found once per thread.
inline uintptr_t LowEnd() {
  thread_local uintptr_t low = [] {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return uintptr_t(0);
    void* addr = nullptr;
    size_t size = 0;
    const bool known = pthread_attr_getstack(&attr, &addr, &size) == 0;
    pthread_attr_destroy(&attr);
    return known ? reinterpret_cast<uintptr_t>(addr) : uintptr_t(0);
  }();
  return low;
}

// The lowest stack address a walk that begins at the frame here may reach (0 where the
// stack's end cannot be told): half the stack left to the thread, the rest staying for what
// runs after it; in a sanitizer build, whose frames are several times larger, three
// quarters, so that it still reads and prints the nesting the servers take.
inline uintptr_t LimitFrom(uintptr_t here) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  constexpr uintptr_t kShareNum = 3, kShareDen = 4;
#else
  constexpr uintptr_t kShareNum = 1, kShareDen = 2;
#endif
  const uintptr_t low = LowEnd();
  return low && here > low ? here - (here - low) / kShareDen * kShareNum : 0;
}
}  // namespace zq_stack
