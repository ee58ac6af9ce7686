#pragma once
// Way points and way-point lists of the recognise pass, and their two process-wide pools.
// A way point is one possible parse state: the tokens consumed and, through its parent
// chain, every decision taken so far. Way points are reference-counted (plain integers: a
// way point belongs to one parse, in one thread, from Acquire until it goes back) and are
// recycled. Each pool keeps a small cache per thread in front of its locked free list, so
// that a warm parse takes no lock per way point. The way points come in blocks of their own
// mapping; after a recognition the blocks left wholly free go back to the system (GiveBack),
// but for a small reserve.
#include <cstddef>
#include <cstdint>
#include <vector>

// See the file comment: one parse state, pooled; one parse, one thread.
class TzqWayPoint {
 public:
  // Decisions a way point holds beyond its first: a way point that only one list holds
  // takes the next decision in place instead of a child (it has no other holder that could
  // tell the difference), so a path without ambiguity needs few way points. As many as fill
  // the way point's cache line.
  static constexpr int kExtraDecisions = 14;

  int AddRef() { return ++RefCount; }
  // Drops one reference; at 0 the way point (and every ancestor left without a holder)
  // goes back to the pool.
  inline int Release();
  TzqWayPoint* GetParent() const { return Parent; }
  int GetDecision() const { return Decision; }
  void SetDecision(int d) { Decision = d; }
  int AdvancePosition() { return ++TokenPosition; }
  // Appends a decision in place; false when the way point is shared or full.
  bool TryAppendDecision(int d) {
    if (RefCount != 1 || ExtraCount == kExtraDecisions || d < 0 || d > 0xFFFF) return false;
    Extra[ExtraCount++] = static_cast<uint16_t>(d);
    return true;
  }
  // A way point that only this one holds (a branch beside it has died) and that has room
  // takes over this way point's decisions and position and stands in its place: the answer,
  // with the holder's reference; this way point goes back to the pool. Null when it cannot.
  // A path that once forked then needs no more way points than an unforked one.
  inline TzqWayPoint* FoldIntoParent();

  int RefCount = 0;
  TzqWayPoint* Parent = nullptr;
  // A way point that stands for a remembered recognition: the decisions of the path from
  // a memo root to Segment come before this way point's own extra decisions.
  TzqWayPoint* Segment = nullptr;
  int TokenPosition = -1;
  int Decision = 0;
  uint16_t Extra[kExtraDecisions];
  uint8_t ExtraCount = 0;
  bool InPool = false;
  bool MemoRoot = false;  // start of a remembered recognition: its own decision is no decision
};
static_assert(sizeof(TzqWayPoint) <= 64, "a way point fills one cache line");

// An ordered list of way points; each element holds one reference. Not owning: the
// references go back with Clear, RemoveAt and the destructor.
class TzqWayPointsList {
 public:
  TzqWayPointsList() = default;
  ~TzqWayPointsList() { Clear(); }
  TzqWayPointsList(const TzqWayPointsList&) = delete;
  TzqWayPointsList& operator=(const TzqWayPointsList&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  TzqWayPoint* GetItem(int i) const { return FItems[i]; }
  void SetItem(int i, TzqWayPoint* wp) { FItems[i] = wp; }
  void Add(TzqWayPoint* wp) {
    wp->AddRef();
    FItems.push_back(wp);
  }
  void Insert(int i, TzqWayPoint* wp);
  void RemoveAt(int i);
  inline void Clear();
  void Forget() { FItems.clear(); }
  // An empty list whose room a long text grew gives it back (a pooled list keeps its room).
  void DropLargeRoom() {
    if (FItems.capacity() > 4096) std::vector<TzqWayPoint*>().swap(FItems);
  }
  void AddList(const TzqWayPointsList& other);
  void Assign(const TzqWayPointsList& other);
  void MoveFrom(TzqWayPointsList& other);
  // The same from a list taken on first use; an untaken one leaves this list empty.
  void MoveFrom(class TzqLazyList& other);
  // Keeps the elements for which keep(wp) holds, in order; releases the others.
  template <class F>
  bool KeepIf(F keep) {
    size_t n = 0;
    for (size_t i = 0; i < FItems.size(); ++i) {
      if (keep(FItems[i]))
        FItems[n++] = FItems[i];
      else
        FItems[i]->Release();
    }
    FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(n), FItems.end());  // shrinks only
    return n > 0;
  }
  bool InPool = false;

 private:
  std::vector<TzqWayPoint*> FItems;
};

// The pool of free way points.
class TzqQBWayPointsCache {
 public:
  static TzqQBWayPointsCache& Instance();
  // A way point with RefCount 0, the given parent (one reference taken on it), the
  // parent's token position (-1 without one) and the decision.
  static TzqWayPoint* Acquire(TzqWayPoint* parent, int decision);
  // A way point whose path is wp's followed by the decision. Where one list alone holds wp
  // and wp has room it is a copy of wp beside it (same parent, segment and decisions, then
  // this one) rather than its child, so that wp gets no second holder: a reading that forks at every term of a chain (a
  // way point left waiting to leave a repetition) then goes on taking its decisions in place, and the one waiting does
  // not keep wp once wp's list has let it go.
  static TzqWayPoint* AcquireAfter(TzqWayPoint* wp, int decision);
  // Called when the count reached 0: drops the parent and segment links (iteratively, up
  // the chains), then frees the way point.
  static void Release(TzqWayPoint* wp);
  // Way points taken by this thread and not yet back in the pool.
  static int64_t LiveCount() { return FLive; }
  // Way points the pool holds now, free or taken: a count that grows while the same texts
  // are parsed again means way points taken and never given back.
  static size_t MadeCount();
  // Unmaps the blocks all of whose way points are in the shared free list or this thread's
  // (this thread's cache is emptied into the shared list first), but for kReserveBlocks
  // of them. Only when the pool holds more than the reserve: a run of small parses pays one
  // atomic load. Called by the parser when a recognition has given its way points back.
  static void GiveBack() noexcept;
  // Way points of a block, and the blocks of free way points the pool keeps for the next
  // parse (4 MB).
  static constexpr size_t kBlockWayPoints = 256 * 1024 / sizeof(TzqWayPoint) - 1;
  static constexpr size_t kReserveBlocks = 16;

  ~TzqQBWayPointsCache();
  void Refill(std::vector<TzqWayPoint*>& local);
  void Spill(std::vector<TzqWayPoint*>& local);

 private:
  TzqQBWayPointsCache() = default;
  // A way point from this thread's free list (refilled when empty), counted live; its fields
  // are the caller's to set.
  static TzqWayPoint* TakeFree();
  static inline thread_local int64_t FLive = 0;  // see LiveCount
  std::vector<TzqWayPoint*> FFree;
  std::vector<TzqWayPoint*> FBlocks;  // the blocks mapped now (their first way point is the block's head)
};

inline int TzqWayPoint::Release() {
  const int n = --RefCount;
  if (n == 0) TzqQBWayPointsCache::Release(this);
  return n;
}

inline TzqWayPoint* TzqWayPoint::FoldIntoParent() {
  TzqWayPoint* q = Parent;
  if (!q || q->RefCount != 1 || RefCount != 1 || Segment || q->MemoRoot || Decision < 0 || Decision > 0xFFFF ||
      q->ExtraCount + 1 + ExtraCount > kExtraDecisions)
    return nullptr;
  q->Extra[q->ExtraCount++] = static_cast<uint16_t>(Decision);
  for (int i = 0; i < ExtraCount; ++i) q->Extra[q->ExtraCount++] = Extra[i];
  q->TokenPosition = TokenPosition;
  Parent = nullptr;  // the reference on q passes to this way point's holder
  RefCount = 0;
  TzqQBWayPointsCache::Release(this);
  return q;
}

inline void TzqWayPointsList::Clear() {
  while (!FItems.empty()) {
    TzqWayPoint* wp = FItems.back();
    FItems.pop_back();
    wp->Release();
  }
}

// The pool of free way-point lists.
class TzqQBWayPointListsCache {
 public:
  static TzqQBWayPointListsCache& Instance();
  static TzqWayPointsList* Acquire();
  // Clears the list (its way points are released) and frees it.
  static void Release(TzqWayPointsList* list);
  // Lists taken by this thread and not yet back in the pool.
  static int64_t LiveCount();
  // Lists the pool has made so far (freed at exit only): a count that grows while the same
  // texts are parsed again means lists taken and never given back.
  static size_t MadeCount();

  ~TzqQBWayPointListsCache();
  void Refill(std::vector<TzqWayPointsList*>& local);
  void Spill(std::vector<TzqWayPointsList*>& local);

 private:
  TzqQBWayPointListsCache() = default;
  std::vector<TzqWayPointsList*> FFree;
  std::vector<TzqWayPointsList*> FAll;
};

// A list from the pool for the length of a scope.
class TzqListLease {
 public:
  TzqListLease() : FList(TzqQBWayPointListsCache::Acquire()) {}
  ~TzqListLease() { TzqQBWayPointListsCache::Release(FList); }
  TzqListLease(const TzqListLease&) = delete;
  TzqListLease& operator=(const TzqListLease&) = delete;
  TzqWayPointsList& operator*() const { return *FList; }
  TzqWayPointsList* operator->() const { return FList; }

 private:
  TzqWayPointsList* FList;
};

// A list from the pool taken on first use, for the length of a scope: a construct that
// may need a second list pays for it only when it does.
class TzqLazyList {
 public:
  TzqLazyList() = default;
  ~TzqLazyList() {
    if (FList) TzqQBWayPointListsCache::Release(FList);
  }
  TzqLazyList(const TzqLazyList&) = delete;
  TzqLazyList& operator=(const TzqLazyList&) = delete;
  TzqWayPointsList& Get() {
    if (!FList) FList = TzqQBWayPointListsCache::Acquire();
    return *FList;
  }
  TzqWayPointsList& operator*() { return Get(); }
  TzqWayPointsList* operator->() { return &Get(); }
  bool Taken() const { return FList != nullptr; }

 private:
  TzqWayPointsList* FList = nullptr;
};

inline void TzqWayPointsList::MoveFrom(TzqLazyList& other) {
  if (other.Taken())
    MoveFrom(other.Get());
  else
    Clear();
}
