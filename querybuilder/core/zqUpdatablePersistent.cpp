/*
 * Delivers change notifications up a chain of owners and out to registered handlers. A signal
 * marks the object pending, and closing the outermost update runs the delivery, so many signals in
 * one update give one notification.
 */
#include "zqUpdatablePersistent.h"

int TzqChangeListeners::Add(TzqChangeHandler handler) {
  // Free slots past the end (the end shrank since) are passed over here, not searched out
  // at every removal.
  while (!FFree.empty()) {
    int slot = FFree.back();
    FFree.pop_back();
    if (slot >= static_cast<int>(FHandlers.size()) || FHandlers[slot]) continue;
    FHandlers[slot] = std::move(handler);
    return slot;
  }
  FHandlers.push_back(std::move(handler));
  return static_cast<int>(FHandlers.size()) - 1;
}

void TzqChangeListeners::Remove(int slot) {
  if (slot < 0 || slot >= static_cast<int>(FHandlers.size()) || !FHandlers[slot]) return;
  FHandlers[slot] = nullptr;
  // Removing slot 1 of three and then slot 2 shrinks the list to one, while the free list still
  // holds 1.
  if (slot == static_cast<int>(FHandlers.size()) - 1) {
    FHandlers.pop_back();
    // Trailing cleared slots go too.
    while (!FHandlers.empty() && !FHandlers.back()) FHandlers.pop_back();
    if (FHandlers.empty()) FFree.clear();
  } else {
    FFree.push_back(slot);
  }
}

void TzqChangeListeners::Notify(TzqUpdatablePersistent* sender) {
  // Indexed, with the size read anew each step, because a handler may add or remove slots and so
  // reallocate the vector.
  for (size_t i = 0; i < FHandlers.size(); ++i) {
    if (!FHandlers[i]) continue;
    TzqChangeHandler h = FHandlers[i];  // the handler may remove itself
    h(sender);
  }
}

int TzqChangeListeners::Count() const {
  int n = 0;
  for (auto& h : FHandlers)
    if (h) ++n;
  return n;
}

void TzqUpdatablePersistent::EndUpdate() {
  // The count stays 1 during delivery, so a handler's own signal only sets the pending flag, which
  // is then cleared instead of recursing.
  if (FUpdateCount == 1 && FPending) {
    try {
      Changed();
    } catch (...) {
      FPending = false;
      --FUpdateCount;
      throw;
    }
    FPending = false;
  }
  if (FUpdateCount > 0) --FUpdateCount;
}

void TzqUpdatablePersistent::SignalChange() {
  if (IsUpdating()) {
    FPending = true;
    return;
  }
  TzqUpdateScope scope(*this);
  FPending = true;
}

void TzqUpdatablePersistent::Changed() {
  if (FOwner) FOwner->SignalChange();
  FChangeEvent.Notify(this);
  if (OnChange) OnChange(this);
}
