#include "zqWayPoints.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

namespace {
constexpr size_t kBatch = 512;
constexpr size_t kLocalMax = 4096;
// A block is a mapping of its own of kBlockBytes, aligned to its size, so that a way point
// finds its block's head from its own address. The first slot is the head; the others are
// the block's way points.
constexpr size_t kBlockBytes = 256 * 1024;
constexpr size_t kBlock = TzqQBWayPointsCache::kBlockWayPoints;
static_assert((kBlock + 1) * sizeof(TzqWayPoint) <= kBlockBytes);

struct BlockHead {
  size_t Free;  // of the block's way points in the free lists GiveBack counts
  bool Going;   // to be unmapped by GiveBack
};
static_assert(sizeof(BlockHead) <= sizeof(TzqWayPoint));

BlockHead* HeadOf(const TzqWayPoint* wp) {
  return reinterpret_cast<BlockHead*>(reinterpret_cast<uintptr_t>(wp) & ~(uintptr_t(kBlockBytes) - 1));
}

// Blocks mapped now, read without the lock by GiveBack's first test.
std::atomic<size_t> gBlockCount{0};

// A new block: its way points start at the slot after the head.
TzqWayPoint* MapBlock() {
  void* m = mmap(nullptr, 2 * kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t at = reinterpret_cast<uintptr_t>(m), end = at + 2 * kBlockBytes;
  const uintptr_t block = (at + kBlockBytes - 1) & ~(uintptr_t(kBlockBytes) - 1);
  if (block > at) munmap(m, block - at);
  if (end > block + kBlockBytes) munmap(reinterpret_cast<void*>(block + kBlockBytes), end - block - kBlockBytes);
  new (reinterpret_cast<void*>(block)) BlockHead{0, false};
  TzqWayPoint* first = reinterpret_cast<TzqWayPoint*>(block) + 1;
  for (size_t i = 0; i < kBlock; ++i) new (first + i) TzqWayPoint();
  return first;
}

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

// The blocks stay mapped until the process ends: a way point given back by a destructor that
// runs after this one must find its block.
TzqQBWayPointsCache::~TzqQBWayPointsCache() = default;

void TzqQBWayPointsCache::Refill(std::vector<TzqWayPoint*>& local) {
  std::lock_guard<std::mutex> g(WayPointLock());
  if (FFree.empty()) {
    TzqWayPoint* block = MapBlock();
    FBlocks.push_back(block);
    gBlockCount.store(FBlocks.size(), std::memory_order_relaxed);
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

TzqWayPoint* TzqQBWayPointsCache::TakeFree() {
  LocalWayPoints& l = LocalWP();
  if (l.Free.empty()) Instance().Refill(l.Free);
  TzqWayPoint* wp = l.Free.back();
  l.Free.pop_back();
  ++FLive;
  return wp;
}

TzqWayPoint* TzqQBWayPointsCache::Acquire(TzqWayPoint* parent, int decision) {
  TzqWayPoint* wp = TakeFree();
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

TzqWayPoint* TzqQBWayPointsCache::AcquireAfter(TzqWayPoint* wp, int decision) {
  // A way point with other holders takes no decisions in place anyway: its child is as good.
  // A memo root's decision is no decision of the path (see TzqWayPoint::MemoRoot).
  if (wp->RefCount != 1 || wp->MemoRoot || wp->ExtraCount == TzqWayPoint::kExtraDecisions || decision < 0 ||
      decision > 0xFFFF)
    return Acquire(wp, decision);
  TzqWayPoint* c = TakeFree();
  *c = *wp;
  c->RefCount = 0;
  if (c->Parent) c->Parent->AddRef();
  if (c->Segment) c->Segment->AddRef();
  c->Extra[c->ExtraCount++] = static_cast<uint16_t>(decision);
  return c;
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

void TzqQBWayPointsCache::GiveBack() noexcept {
  if (gBlockCount.load(std::memory_order_relaxed) <= kReserveBlocks) return;
  LocalWayPoints& l = LocalWP();
  TzqQBWayPointsCache& c = Instance();
  std::lock_guard<std::mutex> g(WayPointLock());
  // The free lists have room for every way point made (see ReserveFor): this insert does not
  // allocate.
  c.FFree.insert(c.FFree.end(), l.Free.begin(), l.Free.end());
  l.Free.clear();
  for (TzqWayPoint* b : c.FBlocks) *HeadOf(b) = BlockHead{0, false};
  for (TzqWayPoint* wp : c.FFree) ++HeadOf(wp)->Free;
  size_t kept = 0;
  for (TzqWayPoint* b : c.FBlocks) {
    BlockHead* h = HeadOf(b);
    h->Going = h->Free == kBlock && kept >= kReserveBlocks;
    if (!h->Going) ++kept;
  }
  if (kept == c.FBlocks.size()) return;
  std::erase_if(c.FFree, [](TzqWayPoint* wp) { return HeadOf(wp)->Going; });
  std::erase_if(c.FBlocks, [](TzqWayPoint* b) {
    if (!HeadOf(b)->Going) return false;
    munmap(HeadOf(b), kBlockBytes);
    return true;
  });
  gBlockCount.store(c.FBlocks.size(), std::memory_order_relaxed);
  // The free lists' room shrinks with the pool, to what it holds now; a list that cannot be
  // copied for want of memory keeps its room (it still fits the pool).
  const size_t made = c.FBlocks.size() * kBlock;
  for (std::vector<TzqWayPoint*>* v : {&c.FFree, &l.Free}) {
    if (v->capacity() <= 2 * made) continue;
    try {
      std::vector<TzqWayPoint*> fit;
      fit.reserve(made);
      fit.assign(v->begin(), v->end());
      v->swap(fit);
    } catch (const std::bad_alloc&) {
    }
  }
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
  list->DropLargeRoom();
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
