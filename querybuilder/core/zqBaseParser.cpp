#include "zqBaseParser.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

#include "TextUtils.h"
#include "zqBaseScanner.h"
#include "zqParserState.h"
#include "zqStackLimit.h"

TzqCstReader::TzqCstReader(TzqBaseParser& parser, int node)
    : FParser(parser),
      FNode(node),
      FCur(parser.FCstNodes[node].Begin),
      FEnd(node + 1 < parser.FCstNodeCount ? parser.FCstNodes[node + 1].Begin : parser.FCstItemCount) {}

#if defined(__SANITIZE_ADDRESS__)
#define TZQ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TZQ_ASAN 1
#endif
#endif
#ifdef TZQ_ASAN
#include <sanitizer/asan_interface.h>
// Memory given back is poisoned, so that a read of it shows in the sanitizer build.
#define TZQ_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TZQ_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TZQ_POISON(p, n) ((void)0)
#define TZQ_UNPOISON(p, n) ((void)0)
#endif

namespace {
[[noreturn]] void OutOfStep(const char* what) {
  throw Exception(Format("Internal parser error: tree building out of step with the grammar (%s)", what));
}
}  // namespace

void TzqCstReader::OutOfStep(const char* what) {
  ::OutOfStep(what);
}

void TzqBaseParser::ReplayOutOfStep(const char* what) {
  ::OutOfStep(what);
}

void TzqCstReader::Done() const {
  if (FCur != FEnd) OutOfStep("items left unread");
  if (FParser.FReleasing) [[unlikely]]
    FParser.NoteDone(FNode, FEnd);
}

namespace {
constexpr size_t kKeptBuffers = 8;
constexpr size_t kKeptCapacity = 1 << 20;  // a buffer grown larger by a huge text is dropped

// Frees a working vector that a huge text grew, once the parse needs it no more, so that what
// a parse holds at its peak (the tree being built) is not joined by what the passes before it
// used; a small one keeps its room for the next parse.
template <class T>
void DropIfLarge(std::vector<T>& v) {
  if (v.capacity() > kKeptCapacity) std::vector<T>().swap(v);
}
template <class T>
void DropIfLarge(TzqCstArray<T>& v) {
  if (v.size() > kKeptCapacity) v.Free();
}
// The replay's arrays grow by this much at least: a small parse maps its room once in a
// thread, and untouched room takes no memory.
constexpr size_t kRoomStep = 64 * 1024;
}  // namespace

void TzqCstRoom::GrowTo(size_t bytes) {
  if (bytes <= FBytes) return;
  bytes = (bytes + kRoomStep - 1) & ~(kRoomStep - 1);
  void* m = FData ? mremap(FData, FBytes, bytes, MREMAP_MAYMOVE)
                  : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
  FData = m;
  FBytes = bytes;
}

void TzqCstRoom::Free() {
  if (FData) munmap(FData, FBytes);
  FData = nullptr;
  FBytes = 0;
}

size_t TzqParseBuffers::Bytes() const {
  return (Decisions.capacity() + MemoState.capacity() + MemoTouched.capacity() + TwinStamp.capacity()) * sizeof(int) +
         Scratch.size() * sizeof(int) + CstItems.size() * sizeof(int) + CstNodes.size() * sizeof(TzqCstNode) +
         MemoHeld.capacity() * sizeof(TzqWayPoint*) + Resume.capacity() * sizeof(const TzqWayPoint*) +
         MemoEntries.capacity() * sizeof(std::pair<int, int>);
}

TzqParseBuffers* TzqBaseParser::TakeBuffers() {
  auto& list = TzqParserState::KeptParseBuffers();
  if (list.empty()) return new TzqParseBuffers();
  TzqParseBuffers* b = list.back().release();
  list.pop_back();
  return b;
}

void TzqBaseParser::GiveBuffers(TzqParseBuffers* b) {
  std::unique_ptr<TzqParseBuffers> own(b);
  auto& list = TzqParserState::KeptParseBuffers();
  if (list.size() >= kKeptBuffers || b->Decisions.capacity() > kKeptCapacity || b->Scratch.size() > kKeptCapacity ||
      b->CstItems.size() > kKeptCapacity || b->MemoState.capacity() > kKeptCapacity ||
      b->MemoTouched.capacity() > kKeptCapacity || b->TwinStamp.capacity() > kKeptCapacity ||
      b->CstNodes.size() > kKeptCapacity)
    return;
  b->Decisions.clear();
  // The item store, the scratch list and the instance list keep their size (see
  // FCstItemCount, FScratchCount, FCstNodeCount), so that the next parse does not fill them again.
  // The memo table keeps its size, every cell unseen (see ReleaseMemo).
  b->TwinStamp.clear();
  b->MemoHeld.clear();
  b->MemoEntries.clear();
  list.push_back(std::move(own));
}

TzqBaseParser::TzqBaseParser(TzqBaseScanner* scanner, TzqBaseSQLContext* context)
    : SQLContext(context),
      Scanner(scanner),
      FTokens(&scanner->Tokens()),
      FKinds(&scanner->Kinds()),
      FBuffers(TakeBuffers()),
      FDecisions(FBuffers->Decisions),
      FScratch(FBuffers->Scratch),
      FCstItems(FBuffers->CstItems),
      FCstNodes(FBuffers->CstNodes),
      FMemoState(FBuffers->MemoState),
      FMemoTouched(FBuffers->MemoTouched),
      FMemoHeld(FBuffers->MemoHeld),
      FMemoEntries(FBuffers->MemoEntries),
      FTwinStamp(FBuffers->TwinStamp) {}

TzqBaseParser::~TzqBaseParser() {
  if (FReleasing) EndReleasing();
  ReleaseMemo();
  UnmapMemo();
  GiveBuffers(FBuffers);
}

const TzqToken& TzqBaseParser::TokenAt(int i) const {
  return Scanner->GetToken(i);
}

void TzqBaseParser::GuardExceeded() {
  if (FCallsLeft < 0)
    throw EzqParseLimit(Format(" Text too ambiguous (more than %lld constructs tried for its %d tokens)",
                               static_cast<long long>(CallsFor(FTokens->size())), static_cast<int>(FTokens->size())),
                        GetFarthestTokenIndex());
  throw EzqParseLimit(Format(" Text nested too deeply (more than %d levels of constructs)", kMaxDepth),
                      GetFarthestTokenIndex());
}

void TzqBaseParser::LiveExceeded() {
  throw EzqParseLimit(Format(" Text too ambiguous or too long (more than %lld readings followed at once)",
                             static_cast<long long>(MaxLiveWayPoints)),
                      GetFarthestTokenIndex());
}

void TzqBaseParser::DropTwinsOf(TzqWayPointsList& list) {
  if (list.Count() == 2) {  // the most common: two readings, compared directly
    if (list.GetItem(0)->TokenPosition == list.GetItem(1)->TokenPosition) list.RemoveAt(1);
    return;
  }
  if (FTwinStamp.size() != FTokens->size() + 1) {
    FTwinStamp.assign(FTokens->size() + 1, 0);
    FTwinRound = 0;
  }
  const int round = ++FTwinRound;
  list.KeepIf([&](TzqWayPoint* wp) {
    int& seen = FTwinStamp[wp->TokenPosition + 1];
    if (seen == round) return false;
    seen = round;
    return true;
  });
}

bool TzqBaseParser::Recognize(TzqParseEntry entry, bool farthest) {
  FKept = false;
  // Last, once the run's way points are back (the guards below end before it).
  struct GiveBackAtEnd {
    ~GiveBackAtEnd() { TzqQBWayPointsCache::GiveBack(); }
  } giveBack;
  if (RecognizeOnce(entry)) return true;
  if (!farthest || FNarrowReach <= FarthestPosition || !WidenLookAhead(true)) return false;
  const bool found = RecognizeOnce(entry);
  WidenLookAhead(false);
  return found;
}

bool TzqBaseParser::RecognizeOnce(TzqParseEntry entry) {
  FarthestPosition = -1;
  FNarrowReach = -1;
  FDepth = 0;
  FCallsLeft = CallsFor(FTokens->size());
  // Recognition takes the share of the stack that the depth rule gives a walk (zqStackLimit.h).
  FStackLimit = zq_stack::LimitFrom(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
  FLiveLimit = TzqQBWayPointsCache::LiveCount() + MaxLiveWayPoints +
               PathWayPointsPerToken * static_cast<int64_t>(FTokens->size());
  TzqListLease list;
  TzqWayPoint* root = TzqQBWayPointsCache::Acquire(nullptr, 0);
  root->AddRef();
  struct RunHold {
    TzqBaseParser& P;
    TzqWayPoint* R;
    ~RunHold() {
      P.ReleaseMemo();
      DropIfLarge(P.FMemoState);
      P.UnmapMemo();
      DropIfLarge(P.FMemoTouched);
      DropIfLarge(P.FTwinStamp);
      R->Release();
    }
  } hold{*this, root};
  list->Add(root);
  RecognizeEntry(entry, *list);
  Expect(*list, 0);
  if (list->Empty()) return false;
  // The decisions, not the way points: the reading's way points lie all over the pool's
  // blocks and would keep every one of them until the tree is built.
  Unroll(list->GetItem(0), FDecisions, FBuffers->Resume);
  FKept = true;
  return true;
}

namespace {
// Walks a way point's path up to the root: visit(wp, own) for each way point whose extra
// decisions (and, with own, its own decision before them) are on the path, last first. A
// segment's path is walked before the way point's parent, which waits on resume.
template <class F>
void WalkPath(const TzqWayPoint* wp, std::vector<const TzqWayPoint*>& resume, F visit) {
  resume.clear();
  const TzqWayPoint* p = wp;
  for (;;) {
    while (p && !p->MemoRoot) {
      if (p->Segment) {
        visit(p, false);
        resume.push_back(p->Parent);
        p = p->Segment;
        continue;
      }
      visit(p, true);
      p = p->Parent;
    }
    if (resume.empty()) break;
    p = resume.back();
    resume.pop_back();
  }
}
}  // namespace

void TzqBaseParser::Unroll(const TzqWayPoint* wp, std::vector<int>& out, std::vector<const TzqWayPoint*>& resume) {
  // Counts the decisions first, then writes them from the end, so that they come root first
  // without a push per decision or a reversal.
  size_t n = 0;
  WalkPath(wp, resume, [&](const TzqWayPoint* p, bool own) { n += p->ExtraCount + (own ? 1 : 0); });
  out.resize(n);
  int* at = out.data() + n;
  WalkPath(wp, resume, [&](const TzqWayPoint* p, bool own) {
    for (int j = p->ExtraCount - 1; j >= 0; --j) *--at = p->Extra[j];
    if (own) *--at = p->Decision;
  });
}

int TzqBaseParser::Replay(TzqParseEntry entry) {
  if (!FKept) throw Exception("Internal parser error: nothing recognised to build");
  if (FReleasing) EndReleasing();
  // A replay uses the kept decisions up, whether it ends or raises: a large one gives them
  // back as it reads them (see CstItemsCheck). Their pages come back to the sanitizer when
  // it is over.
  FKept = false;
  struct DecisionsBack {
    TzqBaseParser& P;
    ~DecisionsBack() {
      P.UnpoisonReleased();
      P.FReleaseDecisions = false;
    }
  } decisionsBack{*this};
  FReleaseDecisions = FDecisions.size() >= static_cast<size_t>(ReleaseReadsFrom);
  FDecisionsGiven = reinterpret_cast<const char*>(FDecisions.data());
  FCstItemCheck = 0;  // the first instance's end sets it
  DecisionIndex = 0;  // the root
  CurrentTokenIndex = -1;
  FScratchCount = 0;
  FCstItemCount = 0;
  FCstNodeCount = 0;
  FReplayDecisions = FDecisions.data();
  FReplayDecisionCount = static_cast<int>(FDecisions.size());
  FReplayTokenEnd = static_cast<int>(FTokens->size()) - 1;
  FScratchData = FScratch.data();
  FScratchRoom = static_cast<int>(FScratch.size());
  if (FScratch.size() <= static_cast<size_t>(kCstRun)) GrowScratch();  // CstEnd's reads past the used end
  int node = ReplayEntry(entry);
  UnpoisonReleased();  // before the decisions may be freed
  bool inStep =
      DecisionIndex == static_cast<int>(FDecisions.size()) - 1 && CurrentTokenIndex == Scanner->GetTokenCount() - 2;
  if (!inStep) OutOfStep("decisions or tokens left over");
  // The tree is built from the items and instances alone (their room past the used ends,
  // never written, takes no memory).
  DropIfLarge(FDecisions);
  DropIfLarge(FScratch);
  if (FCstItemCount >= ReleaseReadsFrom) ReleaseReads();
  return node;
}

void TzqBaseParser::ReleaseReads() {
  const int entryBlocks = ((FCstNodeCount - 1) >> kEntryBlockBits) + 1;
  FEntryBlockReaders.assign(static_cast<size_t>(entryBlocks), 1 << kEntryBlockBits);
  // A block's first entry is read by the reader before it too; the last block is short.
  for (int b = 1; b < entryBlocks; ++b) ++FEntryBlockReaders[static_cast<size_t>(b)];
  FEntryBlockReaders.back() -= (entryBlocks << kEntryBlockBits) - FCstNodeCount;
  const int itemBlocks = FCstItemCount > 0 ? ((FCstItemCount - 1) >> kItemBlockBits) + 1 : 0;
  FItemBlockUnread.assign(static_cast<size_t>(itemBlocks), 1 << kItemBlockBits);
  if (itemBlocks > 0) FItemBlockUnread.back() -= (itemBlocks << kItemBlockBits) - FCstItemCount;
  // Every token but the end token is an item of one instance.
  const int tokens = static_cast<int>(FTokens->size()) - 1;
  const int tokenBlocks = tokens > 0 ? ((tokens - 1) >> kTokenBlockBits) + 1 : 0;
  FTokenBlockUnread.assign(static_cast<size_t>(tokenBlocks), 1 << kTokenBlockBits);
  if (tokenBlocks > 0) FTokenBlockUnread.back() -= (tokenBlocks << kTokenBlockBits) - tokens;
  FDone.assign(static_cast<size_t>(FCstNodeCount + 63) / 64, 0);
  FTokensRead.assign(static_cast<size_t>(tokens + 63) / 64, 0);
  FReleasing = true;
}

void TzqBaseParser::NoteDone(int node, int end) {
  uint64_t& word = FDone[static_cast<size_t>(node) >> 6];
  const uint64_t bit = uint64_t(1) << (node & 63);
  if (word & bit) ::OutOfStep("a production instance read twice");
  word |= bit;
  // The items first: the instance's entry, which says where they begin, may go with its block.
  const int itemsBegin = FCstNodes[static_cast<size_t>(node)].Begin;
  for (int begin = itemsBegin; begin < end;) {
    const int b = begin >> kItemBlockBits;
    const int blockEnd = std::min(end, (b + 1) << kItemBlockBits);
    int& unread = FItemBlockUnread[static_cast<size_t>(b)];
    unread -= blockEnd - begin;
    if (unread == 0)
      ReleaseRange(FCstItems.data() + (static_cast<size_t>(b) << kItemBlockBits), FCstItems.data() + blockEnd);
    begin = blockEnd;
  }
  const auto entryBlockDone = [this](int b) {
    if (--FEntryBlockReaders[static_cast<size_t>(b)] != 0) return;
    const size_t first = static_cast<size_t>(b) << kEntryBlockBits;
    const size_t last = std::min(first + (size_t(1) << kEntryBlockBits), static_cast<size_t>(FCstNodeCount));
    ReleaseRange(FCstNodes.data() + first, FCstNodes.data() + last);
  };
  const int b = node >> kEntryBlockBits;
  entryBlockDone(b);
  if (node + 1 < FCstNodeCount && ((node + 1) >> kEntryBlockBits) != b) entryBlockDone(b + 1);
}

TzqToken TzqBaseParser::TokenReleasing(int index) {
  // A token is read once: a second read might find its block given back.
  uint64_t& word = FTokensRead[static_cast<size_t>(index) >> 6];
  const uint64_t bit = uint64_t(1) << (index & 63);
  if (word & bit) ::OutOfStep("a token read twice");
  word |= bit;
  const TzqToken token = TokenAt(index);
  const size_t b = static_cast<size_t>(index) >> kTokenBlockBits;
  if (--FTokenBlockUnread[b] == 0) {
    const size_t first = b << kTokenBlockBits;
    const TzqToken* tokens = FTokens->data();
    ReleaseRange(tokens + first, tokens + std::min(first + (size_t(1) << kTokenBlockBits), FTokens->size() - 1));
  }
  return token;
}

void TzqBaseParser::ReleaseRange(const void* from, const void* to) {
  // Whole pages only: the ends of the range share theirs with what is still read.
  const uintptr_t page = 4096;
  const uintptr_t a = (reinterpret_cast<uintptr_t>(from) + page - 1) & ~(page - 1);
  const uintptr_t z = reinterpret_cast<uintptr_t>(to) & ~(page - 1);
  if (a >= z) return;
  char* p = reinterpret_cast<char*>(a);
  TZQ_POISON(p, z - a);
  madvise(p, z - a, MADV_DONTNEED);
  FReleased.emplace_back(p, reinterpret_cast<char*>(z));
}

void TzqBaseParser::UnpoisonReleased() {
  for ([[maybe_unused]] auto& r : FReleased) TZQ_UNPOISON(r.first, static_cast<size_t>(r.second - r.first));
  FReleased.clear();
}

void TzqBaseParser::EndReleasing() {
  UnpoisonReleased();
  FReleasing = false;
  FEntryBlockReaders.clear();
  FItemBlockUnread.clear();
  FTokenBlockUnread.clear();
  FDone.clear();
  FTokensRead.clear();
}

std::vector<int> TzqBaseParser::KeptDecisions() const {
  if (!FKept) return {};
  return std::vector<int>(FDecisions.begin() + 1, FDecisions.end());  // after the root's
}

void TzqBaseParser::PrepareMemo(int slots) {
  ReleaseMemo();
  FMemoStride = FTokens->size() + 1;
  const size_t cells = static_cast<size_t>(slots) * FMemoStride;
  if (cells <= kKeptCapacity) {
    if (FMemoState.size() < cells) FMemoState.resize(cells, kMemoUnseen);
    FMemoData = FMemoState.data();
    return;
  }
  static_assert(kMemoUnseen == 0, "a mapping's zero pages are unseen cells");
  if (FMemoLarge.size() < cells) FMemoLarge.Grow(cells);  // its cells are unseen: ReleaseMemo reset them
  FMemoData = FMemoLarge.data();
}

void TzqBaseParser::UnmapMemo() {
  if (FMemoData && FMemoData == FMemoLarge.data()) FMemoData = nullptr;
  FMemoLarge.Free();
}

void TzqBaseParser::ReleaseMemo() {
  int* state = FMemoData;
  for (int cell : FMemoTouched) state[cell] = kMemoUnseen;
  FMemoTouched.clear();
  std::vector<TzqWayPoint*> held;
  held.swap(FMemoHeld);
  FMemoEntries.clear();
  for (auto it = held.rbegin(); it != held.rend(); ++it) (*it)->Release();
}

TzqWayPoint* TzqBaseParser::NewMemoRoot(int tokenPosition) {
  TzqWayPoint* root = TzqQBWayPointsCache::Acquire(nullptr, 0);
  root->MemoRoot = true;
  root->TokenPosition = tokenPosition;
  root->AddRef();
  FMemoHeld.push_back(root);
  return root;
}

int TzqBaseParser::StoreMemo(const TzqWayPointsList& outcomes) {
  const int begin = static_cast<int>(FMemoHeld.size());
  for (int i = 0; i < outcomes.Count(); ++i) {
    outcomes.GetItem(i)->AddRef();
    FMemoHeld.push_back(outcomes.GetItem(i));
  }
  FMemoEntries.emplace_back(begin, static_cast<int>(FMemoHeld.size()));
  return kMemoFirstEntry + static_cast<int>(FMemoEntries.size()) - 1;
}

void TzqBaseParser::Graft(TzqWayPointsList& list, int state) {
  const auto [begin, end] = FMemoEntries[state - kMemoFirstEntry];
  TzqWayPoint* from = list.GetItem(0);
  TzqListLease grafted;
  for (int i = begin; i < end; ++i) {
    TzqWayPoint* outcome = FMemoHeld[i];
    TzqWayPoint* g = TzqQBWayPointsCache::Acquire(from, 0);
    g->Segment = outcome;
    outcome->AddRef();
    g->TokenPosition = outcome->TokenPosition;
    grafted->Add(g);
  }
  list.MoveFrom(*grafted);
  if (end > begin) CheckLive();
}

void TzqBaseParser::ExpectEach(TzqWayPointsList& list, int kind) {
  list.KeepIf([&](TzqWayPoint* wp) {
    const int p = wp->AdvancePosition();
    if (TokenKind(p) != kind) return false;
    if (p > FarthestPosition) FarthestPosition = p;
    return true;
  });
}

bool TzqBaseParser::KeepWhere(TzqWayPointsList& list, TzqGuard guard) {
  return KeepIf(list, [&](int p) { return (this->*guard)(p); });
}

bool TzqBaseParser::AssignWhere(TzqWayPointsList& dest, const TzqWayPointsList& source, TzqGuard guard) {
  return AssignIf(dest, source, [&](int p) { return (this->*guard)(p); });
}

void TzqBaseParser::AddExitsWhere(TzqLazyList& exits, const TzqWayPointsList& source, TzqGuard guard) {
  AddExitsIf(exits, source, [&](int p) { return (this->*guard)(p); });
}

bool TzqBaseParser::LookAhead(TzqWayPointsList& list, int kind) {
  if (list.Empty()) return false;
  return list.KeepIf([&](TzqWayPoint* wp) { return TokenKind(wp->TokenPosition + 1) == kind; });
}

bool TzqBaseParser::LookAheadNot(TzqWayPointsList& list, int kind) {
  if (list.Empty()) return false;
  return list.KeepIf([&](TzqWayPoint* wp) { return TokenKind(wp->TokenPosition + 1) != kind; });
}

bool TzqBaseParser::LookAheadIn(TzqWayPointsList& list, const TzqKindSet& kinds) {
  if (list.Empty()) return false;
  return list.KeepIf([&](TzqWayPoint* wp) { return kinds.Has(TokenKind(wp->TokenPosition + 1)); });
}

bool TzqBaseParser::LookAheadNotIn(TzqWayPointsList& list, const TzqKindSet& kinds) {
  if (list.Empty()) return false;
  return list.KeepIf([&](TzqWayPoint* wp) { return !kinds.Has(TokenKind(wp->TokenPosition + 1)); });
}

bool TzqBaseParser::LookAhead2NotIn(TzqWayPointsList& list, const TzqKindSet& kinds) {
  if (list.Empty()) return false;
  return list.KeepIf([&](TzqWayPoint* wp) { return !kinds.Has(TokenKind(wp->TokenPosition + 2)); });
}

bool TzqBaseParser::LookAheadNotTextIn(TzqWayPointsList& list, const TStringList& texts) {
  if (list.Empty()) return false;
  return list.KeepIf(
      [&](TzqWayPoint* wp) { return texts.IndexOf(std::string(TokenAt(wp->TokenPosition + 1).Text)) < 0; });
}

bool TzqBaseParser::LookAheadPairs(TzqWayPointsList& list, const TzqKindPair* pairs, int count) {
  return KeepIf(list, [&](int p) { return PairPass(pairs, count, p); });
}

bool TzqBaseParser::AssignIn(TzqWayPointsList& dest, const TzqWayPointsList& source, const TzqKindSet& kinds) {
  dest.Clear();
  int n = source.Count();
  for (int i = 0; i < n; ++i) {
    TzqWayPoint* wp = source.GetItem(i);
    if (kinds.Has(TokenKind(wp->TokenPosition + 1))) dest.Add(wp);
  }
  return !dest.Empty();
}

bool TzqBaseParser::AssignKind(TzqWayPointsList& dest, const TzqWayPointsList& source, int kind) {
  dest.Clear();
  int n = source.Count();
  for (int i = 0; i < n; ++i) {
    TzqWayPoint* wp = source.GetItem(i);
    if (TokenKind(wp->TokenPosition + 1) == kind) dest.Add(wp);
  }
  return !dest.Empty();
}

void TzqBaseParser::RecordDecisionEach(TzqWayPointsList& list, int decision) {
  const int n = list.Count();
  bool made = false;
  for (int i = 0; i < n; ++i) {
    TzqWayPoint* old = list.GetItem(i);
    if (old->Parent && old->Parent->RefCount == 1) {
      if (TzqWayPoint* q = old->FoldIntoParent()) {
        list.SetItem(i, q);
        old = q;
      }
    }
    if (old->TryAppendDecision(decision)) continue;
    TzqWayPoint* wp = TzqQBWayPointsCache::Acquire(old, decision);
    wp->AddRef();
    list.SetItem(i, wp);
    old->Release();  // the list's reference moved to the child; the child holds the parent
    made = true;
  }
  if (made) CheckLive();
}

void TzqBaseParser::AddWithDecision(TzqWayPointsList& dest, const TzqWayPointsList& source, int decision) {
  int n = source.Count();
  for (int i = 0; i < n; ++i) dest.Add(TzqQBWayPointsCache::Acquire(source.GetItem(i), decision));
  if (n) CheckLive();
}

namespace {
// Items a replay that gives back its decisions stores between two of its calls to do so.
constexpr int kDecisionsReleaseStep = 1 << 16;
}  // namespace

void TzqBaseParser::CstItemsCheck(int needed) {
  if (static_cast<size_t>(needed) > FCstItems.size()) FCstItems.Grow(static_cast<size_t>(needed));
  FCstItemCheck = static_cast<int>(std::min<size_t>(FCstItems.size(), INT32_MAX));
  if (!FReleaseDecisions) return;
  ReleaseDecisionsRead();
  if (needed < FCstItemCheck - kDecisionsReleaseStep) FCstItemCheck = needed + kDecisionsReleaseStep;
}

void TzqBaseParser::ReleaseDecisionsRead() {
  // The decisions are read in their order: those up to DecisionIndex are read.
  const char* to = reinterpret_cast<const char*>(FReplayDecisions + DecisionIndex + 1);
  const size_t before = FReleased.size();
  ReleaseRange(FDecisionsGiven, to);
  if (FReleased.size() > before) FDecisionsGiven = FReleased.back().second;
}

void TzqBaseParser::GrowCstNodes() {
  FCstNodes.Grow(FCstNodes.size() + 1);
}

void TzqBaseParser::GrowScratch() {
  FScratch.Grow(FScratch.size() + 1);
  FScratchData = FScratch.data();
  FScratchRoom = static_cast<int>(FScratch.size());
}
