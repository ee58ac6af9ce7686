#include "zqWayPoints.h"

#include <algorithm>
#include <mutex>

namespace {
constexpr size_t kBatch = 512;
constexpr size_t kLocalMax = 4096;
constexpr size_t kBlock = 1024;

std::mutex& WayPointLock() {
  static std::mutex m;
  return m;
}
std::mutex& ListLock() {
  static std::mutex m;
  return m;
}

// Per-thread front of the way-point pool; hands its way points back when the thread ends.
struct LocalWayPoints {
  std::vector<TzqWayPoint*> Free;
  ~LocalWayPoints() {
    if (!Free.empty()) TzqQBWayPointsCache::Instance().Spill(Free);
  }
};
struct LocalLists {
  std::vector<TzqWayPointsList*> Free;
  int64_t Live = 0;
  ~LocalLists() {
    if (!Free.empty()) TzqQBWayPointListsCache::Instance().Spill(Free);
  }
};
// The free lists of a pool, the shared one and a thread's, never hold more than the pool has
// made: whenever the pool grows (and when a thread's list first comes to the shared one)
// they take room for all of it, at least doubling, so that how the spills and refills of a
// parse happen to fall never grows them later while the same texts are parsed again.
template <class T>
void ReserveFor(size_t made, std::vector<T*>& shared, std::vector<T*>& local) {
  for (std::vector<T*>* v : {&shared, &local})
    if (v->capacity() < made) v->reserve(std::max(made, 2 * v->capacity()));
}

LocalWayPoints& LocalWP() {
  thread_local LocalWayPoints l;
  return l;
}
LocalLists& LocalWL() {
  thread_local LocalLists l;
  return l;
}
}  // namespace

void TzqWayPointsList::Insert(int i, TzqWayPoint* wp) {
  wp->AddRef();
  FItems.insert(FItems.begin() + i, wp);
}

void TzqWayPointsList::RemoveAt(int i) {
  TzqWayPoint* wp = FItems[i];
  FItems.erase(FItems.begin() + i);
  wp->Release();
}

void TzqWayPointsList::AddList(const TzqWayPointsList& other) {
  FItems.reserve(FItems.size() + other.FItems.size());
  for (TzqWayPoint* wp : other.FItems)
    if (wp) Add(wp);
}

void TzqWayPointsList::Assign(const TzqWayPointsList& other) {
  Clear();
  FItems.reserve(other.FItems.size());
  for (TzqWayPoint* wp : other.FItems) Add(wp);
}

void TzqWayPointsList::MoveFrom(TzqWayPointsList& other) {
  Clear();
  FItems.swap(other.FItems);
}

TzqQBWayPointsCache& TzqQBWayPointsCache::Instance() {
  static TzqQBWayPointsCache c;
  return c;
}

TzqQBWayPointsCache::~TzqQBWayPointsCache() {
  for (TzqWayPoint* b : FBlocks) delete[] b;
}

void TzqQBWayPointsCache::Refill(std::vector<TzqWayPoint*>& local) {
  std::lock_guard<std::mutex> g(WayPointLock());
  if (FFree.empty()) {
    TzqWayPoint* block = new TzqWayPoint[kBlock];
    FBlocks.push_back(block);
    ReserveFor(FBlocks.size() * kBlock, FFree, local);
    for (size_t i = 0; i < kBlock; ++i) {
      block[i].InPool = true;
      local.push_back(&block[i]);
    }
    return;
  }
  ReserveFor(FBlocks.size() * kBlock, FFree, local);
  size_t n = FFree.size() < kBatch ? FFree.size() : kBatch;
  local.insert(local.end(), FFree.end() - n, FFree.end());
  FFree.resize(FFree.size() - n);
}

void TzqQBWayPointsCache::Spill(std::vector<TzqWayPoint*>& local) {
  std::lock_guard<std::mutex> g(WayPointLock());
  size_t keep = local.size() > kBatch ? kBatch : 0;
  FFree.insert(FFree.end(), local.begin() + keep, local.end());
  local.resize(keep);
}

TzqWayPoint* TzqQBWayPointsCache::Acquire(TzqWayPoint* parent, int decision) {
  LocalWayPoints& l = LocalWP();
  if (l.Free.empty()) Instance().Refill(l.Free);
  TzqWayPoint* wp = l.Free.back();
  l.Free.pop_back();
  ++FLive;
  wp->InPool = false;
  wp->MemoRoot = false;
  wp->RefCount = 0;
  wp->Parent = parent;
  wp->Segment = nullptr;
  wp->Decision = decision;
  wp->ExtraCount = 0;
  if (parent) {
    parent->AddRef();
    wp->TokenPosition = parent->TokenPosition;
  } else {
    wp->TokenPosition = -1;
  }
  return wp;
}

// Iterative, so that a long parent chain cannot exhaust the stack; a way point with a
// segment has two links, the second of which waits on a small work list.
void TzqQBWayPointsCache::Release(TzqWayPoint* wp) {
  LocalWayPoints& l = LocalWP();
  std::vector<TzqWayPoint*> more;
  for (;;) {
    while (wp && !wp->InPool) {
      TzqWayPoint* parent = wp->Parent;
      TzqWayPoint* segment = wp->Segment;
      wp->Parent = nullptr;
      wp->Segment = nullptr;
      wp->InPool = true;
      l.Free.push_back(wp);
      --FLive;
      if (segment && --segment->RefCount == 0) more.push_back(segment);
      wp = (parent && --parent->RefCount == 0) ? parent : nullptr;
    }
    if (more.empty()) break;
    wp = more.back();
    more.pop_back();
  }
  if (l.Free.size() > kLocalMax) Instance().Spill(l.Free);
}

size_t TzqQBWayPointsCache::MadeCount() {
  std::lock_guard<std::mutex> g(WayPointLock());
  return Instance().FBlocks.size() * kBlock;
}

TzqQBWayPointListsCache& TzqQBWayPointListsCache::Instance() {
  static TzqQBWayPointListsCache c;
  return c;
}

TzqQBWayPointListsCache::~TzqQBWayPointListsCache() {
  for (TzqWayPointsList* l : FAll) {
    l->Forget();
    delete l;
  }
}

void TzqQBWayPointListsCache::Refill(std::vector<TzqWayPointsList*>& local) {
  std::lock_guard<std::mutex> g(ListLock());
  if (FFree.empty()) {
    ReserveFor(FAll.size() + 64, FFree, local);
    for (size_t i = 0; i < 64; ++i) {
      auto* l = new TzqWayPointsList();
      l->InPool = true;
      FAll.push_back(l);
      local.push_back(l);
    }
    return;
  }
  ReserveFor(FAll.size(), FFree, local);
  size_t n = FFree.size() < 64 ? FFree.size() : 64;
  local.insert(local.end(), FFree.end() - n, FFree.end());
  FFree.resize(FFree.size() - n);
}

void TzqQBWayPointListsCache::Spill(std::vector<TzqWayPointsList*>& local) {
  std::lock_guard<std::mutex> g(ListLock());
  size_t keep = local.size() > 64 ? 64 : 0;
  FFree.insert(FFree.end(), local.begin() + keep, local.end());
  local.resize(keep);
}

TzqWayPointsList* TzqQBWayPointListsCache::Acquire() {
  LocalLists& l = LocalWL();
  if (l.Free.empty()) Instance().Refill(l.Free);
  TzqWayPointsList* list = l.Free.back();
  l.Free.pop_back();
  list->InPool = false;
  ++l.Live;
  return list;
}

void TzqQBWayPointListsCache::Release(TzqWayPointsList* list) {
  if (!list || list->InPool) return;
  list->Clear();
  LocalLists& l = LocalWL();
  list->InPool = true;
  l.Free.push_back(list);
  --l.Live;
  if (l.Free.size() > 1024) Instance().Spill(l.Free);
}

int64_t TzqQBWayPointListsCache::LiveCount() {
  return LocalWL().Live;
}

size_t TzqQBWayPointListsCache::MadeCount() {
  std::lock_guard<std::mutex> g(ListLock());
  return Instance().FAll.size();
}
