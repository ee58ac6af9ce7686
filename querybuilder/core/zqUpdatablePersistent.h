#pragma once
// TzqUpdatablePersistent: a persistent object that batches its changes (BeginUpdate /
// EndUpdate) and tells its owner, its change listeners and OnChange about each delivered
// change. Base of the SQL builders and their formats, and of the SQL context.
// One thread at a time; listeners run on the thread that signals the change.
#include <functional>
#include <vector>

#include "Persistent.h"

class TzqUpdatablePersistent;
using TzqChangeHandler = std::function<void(TzqUpdatablePersistent* sender)>;

// Multicast list of change handlers. Slots stay valid until removed; a removed slot is
// reused by a later Add. Handlers added while Notify runs are reached in the same run.
class TzqChangeListeners {
 public:
  int Add(TzqChangeHandler handler);
  void Remove(int slot);
  void Notify(TzqUpdatablePersistent* sender);
  int Count() const;

 private:
  std::vector<TzqChangeHandler> FHandlers;
  std::vector<int> FFree;
};

// See the file comment: batched change notification; owned by its owner; one thread at a time.
class TzqUpdatablePersistent : public TPersistent {
 public:
  explicit TzqUpdatablePersistent(TzqUpdatablePersistent* owner = nullptr) : FOwner(owner) {}
  std::string ClassName() const override { return "TzqUpdatablePersistent"; }

  TzqUpdatablePersistent* Owner() const { return FOwner; }
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  bool IsUpdating() const { return FUpdateCount > 0; }
  // Called by every setter on a real change: delivered at once, or at the end of the
  // outermost open update.
  void SignalChange();

  int AddChangeListener(TzqChangeHandler handler) { return FChangeEvent.Add(std::move(handler)); }
  void RemoveChangeListener(int slot) { FChangeEvent.Remove(slot); }
  std::function<void(TzqUpdatablePersistent*)> OnChange;

 protected:
  // Tells the owner, then the listeners, then OnChange.
  virtual void Changed();
  // Forgets a change signalled inside the open update (used while constructing).
  void DiscardPendingChange() { FPending = false; }

 private:
  TzqUpdatablePersistent* FOwner;
  int FUpdateCount = 0;
  bool FPending = false;
  TzqChangeListeners FChangeEvent;
};

// Runs BeginUpdate on construction and EndUpdate on destruction (also when unwinding).
class TzqUpdateScope {
 public:
  explicit TzqUpdateScope(TzqUpdatablePersistent& obj) : FObj(obj) { FObj.BeginUpdate(); }
  ~TzqUpdateScope() { FObj.EndUpdate(); }
  TzqUpdateScope(const TzqUpdateScope&) = delete;
  TzqUpdateScope& operator=(const TzqUpdateScope&) = delete;

 private:
  TzqUpdatablePersistent& FObj;
};
