#pragma once
// Parser framework of the dialects. A parse runs in two passes over the scanner's tokens:
// the recognise pass follows every alternative at once over lists of way points, and the
// build pass replays the decisions of the first way point that reached the end of the text.
// A dialect's recogniser and its decision replay are generated from its grammar; the replay
// records, per production instance, its decisions, tokens and child instances in order (a
// concrete syntax tree), which the dialect's tree-building rules read back and turn into
// syntax tree nodes. A parser belongs to one parse, in one thread; it frees nothing it was
// given (scanner, context).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Exception.h"
#include "StringList.h"
#include "zqBaseScanner.h"
#include "zqStackLimit.h"
#include "zqWayPoints.h"

class TzqBaseSQLContext;
class TastNode;

// A set of token kinds, tested by direct lookup.
struct TzqKindSet {
  static constexpr int kMaxKind = 1024;
  uint64_t W[kMaxKind / 64] = {};
  constexpr TzqKindSet() = default;
  constexpr TzqKindSet(std::initializer_list<int> kinds) {
    for (int k : kinds) W[k >> 6] |= uint64_t(1) << (k & 63);
  }
  constexpr bool Has(int k) const { return k >= 0 && k < kMaxKind && ((W[k >> 6] >> (k & 63)) & 1); }
};

// A second-token filter entry: after a first token of kind First, the next one must be in
// Second (any token when null).
struct TzqKindPair {
  int First;
  const TzqKindSet* Second;
};

// The seven parse entries, in the order of the recogniser/builder pairs.
enum class TzqParseEntry { Statement, ObjectName, Expression, SelectItem, Condition, FromSource, Identifier };

// Raised when a text is nested too deeply or keeps too many readings alive; TokenIndex is
// the token the recogniser had reached.
class EzqParseLimit : public Exception {
 public:
  EzqParseLimit(const std::string& reason, int tokenIndex) : Exception(reason), TokenIndex(tokenIndex) {}
  int TokenIndex;
};

// Raised by tree building where the grammar accepts a token that names nothing (a string
// alias ''): the parse fails as at an unexpected token, with its line and position. The
// exception keeps the token's text, as it may be caught where the scanner is gone.
class EzqRefusedToken : public Exception {
 public:
  explicit EzqRefusedToken(const TzqToken& token) : Exception("Unexpected token"), Token(token) {}
  TzqKeptToken Token;
};

// One production instance of the concrete syntax tree made by the decision replay. Its items
// are those of the item store from Begin up to the next instance's Begin (the store's used end
// for the last one): an instance's items are stored when it ends, as the instance itself is.
struct TzqCstNode {
  int Production;
  int Begin;
};

class TzqBaseParser;

// A working array of the replay (its items, instances and scratch list) in a mapping of its
// own: it grows by moving its pages, not by copying them beside the old ones, and room that
// is never written takes no memory, so that a huge text's replay holds what it has written
// and no more. Every entry of the room can be read (zero where never written).
class TzqCstRoom {
 public:
  TzqCstRoom() = default;
  ~TzqCstRoom() { Free(); }
  TzqCstRoom(const TzqCstRoom&) = delete;
  TzqCstRoom& operator=(const TzqCstRoom&) = delete;
  // Room for at least bytes, the first ones kept.
  void GrowTo(size_t bytes);
  void Free();
  void* Data() const { return FData; }
  size_t Bytes() const { return FBytes; }

 private:
  void* FData = nullptr;
  size_t FBytes = 0;
};

template <class T>
class TzqCstArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  T* data() const { return static_cast<T*>(FRoom.Data()); }
  size_t size() const { return FRoom.Bytes() / sizeof(T); }  // the room, in entries
  T& operator[](size_t i) const { return data()[i]; }
  // Room for at least n entries, at least doubling.
  void Grow(size_t n) { FRoom.GrowTo(std::max(n, 2 * size() + 64) * sizeof(T)); }
  void Free() { FRoom.Free(); }

 private:
  TzqCstRoom FRoom;
};

// Working vectors of a parse, reused from parser to parser in a thread (their capacity
// stays), so a warm parse allocates little: a parser takes a set when it is made and gives it
// back when it ends (kept in TzqParserState::KeptParseBuffers).
struct TzqParseBuffers {
  std::vector<int> Decisions, MemoState, MemoTouched, TwinStamp;
  TzqCstArray<int> Scratch, CstItems;
  TzqCstArray<TzqCstNode> CstNodes;
  std::vector<TzqWayPoint*> MemoHeld;
  std::vector<const TzqWayPoint*> Resume;  // Unroll's way points waiting on a segment
  std::vector<std::pair<int, int>> MemoEntries;
  // The bytes of room the set holds (for TzqParserState::KeptBytes).
  size_t Bytes() const;
};

// The small steps the generated recognisers and replays take at every token and decision:
// inlined there (the compiler otherwise keeps them out of line in the large generated files).
#define TZQ_INLINE [[gnu::always_inline]] inline

// Reads one production instance's items in order; every read checks the item's kind, so a
// tree-building rule that leaves step with the grammar fails at once.
class TzqCstReader {
 public:
  TzqCstReader(TzqBaseParser& parser, int node);
  // One reader per instance: a copy's Done would account for its reads twice (see
  // TzqBaseParser::ReleaseReads).
  TzqCstReader(const TzqCstReader&) = delete;
  TzqCstReader& operator=(const TzqCstReader&) = delete;
  int Decision();            // the next recorded decision
  int PeekDecision() const;  // the same, left to be read
  // The next consumed token, a copy: the token list may be given back once the instance is
  // read (see TzqBaseParser::ReleaseReads), its text stays.
  TzqToken Token();
  int Child();                // the next child production instance
  int Child(int production);  // the same, checked to be of that production
  bool AtEnd() const { return FCur == FEnd; }
  // Raises when items are left unread. The instance is then read (see ReleaseReads).
  void Done() const;
  TzqBaseParser& Parser() const { return FParser; }

 private:
  // The item at the cursor, checked to be of the tag (0 token, 1 child, 2 decision); its value.
  int Take(int tag, const char* expected);
  [[noreturn]] static void OutOfStep(const char* what);
  TzqBaseParser& FParser;
  int FNode, FCur, FEnd;
};

// The recogniser every generated dialect parser derives from: way-point lists over the
// scanner's tokens with remembered outcomes (linear in the text), then a replay of the
// decisions into a concrete tree that the dialect's tree builder turns into nodes. Made per
// parse by TzqBaseSQLContext over a scanner it outlives; one thread.
class TzqBaseParser {
 public:
  // Limits that keep a hostile text from exhausting the stack or the memory.
  // Nested production calls: a bracket costs a dialect up to ten, a sub-query up to twenty,
  // so that every dialect reads the nesting its servers take (several hundred brackets, a
  // hundred and more sub-queries). The recognition also stops, with the same error, before it
  // has used half of the thread's stack left when it began (the build pass that follows goes
  // as deep), whatever the build's frames take: the depth rule of zqStackLimit.h.
  static constexpr int kMaxDepth = zq_stack::kMaxNesting;
  static constexpr int64_t kMaxLiveWayPoints = 1000000;
  // Way points the one reading that is followed may hold per token beside those: its history
  // of decisions grows with the text (a few way points for a term of a chain), while the
  // limit above bounds the readings followed at once.
  static constexpr int64_t kPathWayPointsPerToken = 4;
  // Production calls a recognition may make: the texts of the tests and benchmarks take at
  // most about 25 per token, while readings that multiply with every operator of a
  // hostile text take thousands and grow past seconds within a few hundred tokens.
  static constexpr int64_t kMaxCallsPerToken = 200;
  static constexpr int64_t kMaxCallsBeside = 200000;

  TzqBaseParser(TzqBaseScanner* scanner, TzqBaseSQLContext* context);
  virtual ~TzqBaseParser();
  TzqBaseParser(const TzqBaseParser&) = delete;
  TzqBaseParser& operator=(const TzqBaseParser&) = delete;

  // Recognises the scanned tokens as the entry's construct followed by the end token.
  // True when a way point survived; the decisions of the first one are kept for Replay.
  // Way points and lists of the run are back in their pools when it returns or raises, and
  // the pool's wholly free blocks beyond its reserve back to the system, so that the tree
  // built next can take their memory.
  // farthest: the farthest token is wanted where no reading survives (the error names it).
  bool Recognize(TzqParseEntry entry, bool farthest = true);
  // Replays the kept decisions into the concrete syntax tree and answers its root; checks
  // that the replay consumed every recorded decision and every token. The tree is then
  // BuildEntry (entry, root).
  int Replay(TzqParseEntry entry);
  // Written per dialect: the syntax tree of a replayed production instance (the caller
  // owns it).
  virtual std::unique_ptr<TastNode> BuildEntry(TzqParseEntry entry, int cstNode) = 0;
  // Drops the kept decisions (a recognition that is not built).
  void ReleaseRun() { FKept = false; }
  // The kept decisions, after the root's, in the order they were recorded.
  std::vector<int> KeptDecisions() const;
  // Index of the first token no way point could take.
  int GetFarthestTokenIndex() const { return FarthestPosition + 1; }

  TzqBaseSQLContext* SQLContext;
  TzqBaseScanner* Scanner;
  int FarthestPosition = -1;
  bool FullCondition = true;
  bool LeftOperandIsCondition = false;
  int ServerVersion = 0;
  // Way points a recognition may hold at once before it gives up (memory of a hostile text).
  int64_t MaxLiveWayPoints = kMaxLiveWayPoints;
  int64_t PathWayPointsPerToken = kPathWayPointsPerToken;

  // Recognise primitives over a way-point list.
  bool LookAhead(TzqWayPointsList& list, int kind);
  bool LookAheadNot(TzqWayPointsList& list, int kind);
  bool LookAheadIn(TzqWayPointsList& list, const TzqKindSet& kinds);
  bool LookAheadNotIn(TzqWayPointsList& list, const TzqKindSet& kinds);
  bool LookAhead2NotIn(TzqWayPointsList& list, const TzqKindSet& kinds);
  // Drops the way points whose next token's text is in texts (by the list's own search).
  bool LookAheadNotTextIn(TzqWayPointsList& list, const TStringList& texts);
  // Keeps the way points whose next two tokens fit one of the pairs. A way point dropped for
  // its second token would have taken the first one, so the farthest position counts it.
  bool LookAheadPairs(TzqWayPointsList& list, const TzqKindPair* pairs, int count);
  // dest := the way points of source that LookAheadIn would keep (Assign, then LookAheadIn).
  bool AssignIn(TzqWayPointsList& dest, const TzqWayPointsList& source, const TzqKindSet& kinds);
  bool AssignKind(TzqWayPointsList& dest, const TzqWayPointsList& source, int kind);
  // One way point, the common case, is tested here; several go through ExpectEach, so that
  // the loop is not repeated at every token of the generated recognisers.
  TZQ_INLINE void Expect(TzqWayPointsList& list, int kind) {
    if (list.Count() != 1) {
      if (!list.Empty()) ExpectEach(list, kind);
      return;
    }
    TzqWayPoint* wp = list.GetItem(0);
    const int p = wp->AdvancePosition();
    if (TokenKind(p) != kind) {
      list.Clear();
      return;
    }
    if (p > FarthestPosition) FarthestPosition = p;
  }
  void ExpectEach(TzqWayPointsList& list, int kind);
  // Each way point takes the decision: in place when the list is its only holder, else
  // through a new child that replaces it in the list.
  TZQ_INLINE void RecordDecision(TzqWayPointsList& list, int decision) {
    // Most often one way point that only the list holds, with room, that cannot fold into
    // its parent (none, shared, or full: the way point before it in a long reading): it
    // takes the decision in place. Every other case (a fork that has ended folds back into
    // the way point before it first) is RecordDecisionEach's, which does the same for one
    // way point.
    if (list.Count() == 1) {
      TzqWayPoint* wp = list.GetItem(0);
      const TzqWayPoint* parent = wp->Parent;
      if ((!parent || parent->RefCount != 1 || parent->ExtraCount == TzqWayPoint::kExtraDecisions || wp->Segment) &&
          wp->TryAppendDecision(decision))
        return;
    }
    RecordDecisionEach(list, decision);
  }
  void AddWithDecision(TzqWayPointsList& dest, const TzqWayPointsList& source, int decision);

  // A replay of at least this many items gives the memory of what the tree building has read
  // back while it builds (see ReleaseReads), and one of at least this many decisions the
  // decisions it has replayed while it replays (see ReleaseDecisionsRead); tests set it to 0
  // to check every build's reads.
  static inline int ReleaseReadsFrom = 1 << 20;

  // Concrete syntax tree of the last build.
  const TzqCstNode& CstNode(int i) const { return FCstNodes[i]; }
  int CstItem(int i) const { return FCstItems[i]; }
  const TzqToken& TokenAt(int i) const;
  int CurrentTokenIndex = -1;
  int DecisionIndex = -1;

 protected:
  // Generated per dialect: the recognisers and the decision replays of the entries.
  virtual void RecognizeEntry(TzqParseEntry entry, TzqWayPointsList& list) = 0;
  virtual int ReplayEntry(TzqParseEntry entry) = 0;
  // Generated for a grammar with a tail context, whose recognition outside the context
  // drops early the readings that only the context could continue: sets the full look-ahead
  // everywhere (on) or back to the narrow one, and answers true; false where the grammar has
  // no other. A recognition that failed where a dropped reading could have gone farther than
  // the others (see Widened) is run again with the full look-ahead, so that the farthest
  // token, which the error names, is the one the full look-ahead reaches (the readings that
  // succeed are the same either way).
  virtual bool WidenLookAhead(bool /*on*/) { return false; }

  // Helpers of the generated code. Guards take the index of a way point's next token.
  // Kind of the token at index; past either end, the end token's kind 0.
  int TokenKind(int index) const { return static_cast<size_t>(index) < FKinds->size() ? (*FKinds)[index] : 0; }
  // A guard of the generated recognisers: a member of the dialect's parser that tells whether
  // a way point whose next token is at the index passes. The lists of several way points are
  // filtered by the out-of-line helpers below through such a member, written once per guard,
  // instead of a loop inlined at every decision (code the common path of one way point jumps
  // over, and that fills the instruction cache).
  using TzqGuard = bool (TzqBaseParser::*)(int);
  template <class P>
  static TzqGuard Guard(bool (P::*guard)(int)) {
    return static_cast<TzqGuard>(guard);
  }
  // KeepIf, AssignIf and AddExitsIf (below) over a guard member.
  bool KeepWhere(TzqWayPointsList& list, TzqGuard guard);
  bool AssignWhere(TzqWayPointsList& dest, const TzqWayPointsList& source, TzqGuard guard);
  void AddExitsWhere(TzqLazyList& exits, const TzqWayPointsList& source, TzqGuard guard);
  template <class F>
  bool KeepIf(TzqWayPointsList& list, F guard) {
    if (list.Empty()) return false;
    return list.KeepIf([&](TzqWayPoint* wp) { return guard(wp->TokenPosition + 1); });
  }
  template <class F>
  bool AssignIf(TzqWayPointsList& dest, const TzqWayPointsList& source, F guard) {
    dest.Clear();
    const int n = source.Count();
    for (int i = 0; i < n; ++i) {
      TzqWayPoint* wp = source.GetItem(i);
      if (guard(wp->TokenPosition + 1)) dest.Add(wp);
    }
    return !dest.Empty();
  }
  // Appends to exits a child with decision 0 of every way point of source that passes.
  template <class F>
  void AddExitsIf(TzqLazyList& exits, const TzqWayPointsList& source, F guard) {
    const int n = source.Count();
    bool added = false;
    for (int i = 0; i < n; ++i) {
      TzqWayPoint* wp = source.GetItem(i);
      if (!guard(wp->TokenPosition + 1)) continue;
      exits->Add(TzqQBWayPointsCache::AcquireAfter(wp, 0));
      added = true;
    }
    if (added) CheckLive();
  }
  // The second-token filter of one way point whose next token is at p (see LookAheadPairs).
  TZQ_INLINE bool PairPass(const TzqKindPair* pairs, int count, int p) {
    const int first = TokenKind(p);
    for (int i = 0; i < count; ++i) {
      if (pairs[i].First != first) continue;
      if (!pairs[i].Second || pairs[i].Second->Has(TokenKind(p + 1))) return true;
      if (p > FarthestPosition) FarthestPosition = p;
      return false;
    }
    return false;
  }
  // The same over a byte per first kind below count (0: not a first kind, 1: any second
  // token, n: the set seconds[n - 2]), for a table of more than a few first kinds.
  TZQ_INLINE bool PairPassByKind(const uint8_t* index, int count, const TzqKindSet* const* seconds, int p) {
    const int first = TokenKind(p);
    const int i = static_cast<unsigned>(first) < static_cast<unsigned>(count) ? index[first] : 0;
    if (i == 0) return false;
    if (i == 1 || seconds[i - 2]->Has(TokenKind(p + 1))) return true;
    if (p > FarthestPosition) FarthestPosition = p;
    return false;
  }
  // The same over a table indexed by the first token's kind (null: any second token), for
  // the large first sets of dialects whose keywords may be names.
  TZQ_INLINE bool PairPassIndexed(const TzqKindSet* const* seconds, int count, int p) {
    const int first = TokenKind(p);
    const TzqKindSet* second = first < count ? seconds[first] : nullptr;
    if (!second || second->Has(TokenKind(p + 1))) return true;
    if (p > FarthestPosition) FarthestPosition = p;
    return false;
  }
  // Outside a grammar's tail context a guard tests the narrower look-ahead (its second
  // tokens without recording the farthest position); where that fails, the full one, which
  // records what it records, and keeps the farthest token that the way point it drops could
  // have reached with it (see WidenLookAhead). False.
  bool Widened(bool fullPass, int p) {
    if (fullPass && p + 1 > FNarrowReach) FNarrowReach = p + 1;
    return false;
  }
  TZQ_INLINE bool QuietPairPass(const TzqKindPair* pairs, int count, int p) const {
    const int first = TokenKind(p);
    for (int i = 0; i < count; ++i)
      if (pairs[i].First == first) return !pairs[i].Second || pairs[i].Second->Has(TokenKind(p + 1));
    return false;
  }
  TZQ_INLINE bool QuietPairPassByKind(const uint8_t* index, int count, const TzqKindSet* const* seconds, int p) const {
    const int first = TokenKind(p);
    const int i = static_cast<unsigned>(first) < static_cast<unsigned>(count) ? index[first] : 0;
    return i == 1 || (i > 1 && seconds[i - 2]->Has(TokenKind(p + 1)));
  }
  TZQ_INLINE bool QuietPairPassIndexed(const TzqKindSet* const* seconds, int count, int p) const {
    const int first = TokenKind(p);
    const TzqKindSet* second = first < count ? seconds[first] : nullptr;
    return !second || second->Has(TokenKind(p + 1));
  }
  // Remembered recognitions, so that a construct read twice at one position (two readings
  // of a bracket, a function argument that may be an expression or a condition) costs its
  // recognition once: slots is the number of remembered productions of the grammar. The
  // table of states stays unseen between recognitions (the end of one resets the cells it
  // wrote), so that a parse does not clear slots x tokens cells to visit a few of them.
  void PrepareMemo(int slots);
  // At the entry of a remembered production: false when the list must be recognised as it
  // is (the first visit of a position, or several way points); true when it now holds the
  // remembered outcomes, grafted onto its one way point in their recorded order.
  template <class F>
  bool Remembered(int slot, TzqWayPointsList& list, F recognise) {
    if (list.Count() != 1) return false;
    int& state = FMemoData[static_cast<size_t>(slot) * FMemoStride + list.GetItem(0)->TokenPosition + 1];
    if (state == kMemoUnseen) {
      state = kMemoSeen;
      FMemoTouched.push_back(static_cast<int>(&state - FMemoData));
      return false;
    }
    if (state == kMemoComputing) return false;
    if (state == kMemoSeen) {
      state = kMemoComputing;
      TzqListLease run;
      run->Add(NewMemoRoot(list.GetItem(0)->TokenPosition));
      recognise(*run);
      state = StoreMemo(*run);
    }
    Graft(list, state);
    return true;
  }
  // At a production's end: of way points that stand at the same token, only the first in
  // the list can lead to the reading that is built (the others have the same future and
  // stay behind it), so the others go.
  void DropTwins(TzqWayPointsList& list) {
    if (list.Count() > 1) DropTwinsOf(list);
  }
  struct TDepthGuard {
    explicit TDepthGuard(TzqBaseParser& p) : P(p) {
      if (++P.FDepth > kMaxDepth || --P.FCallsLeft < 0 ||
          reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < P.FStackLimit)
        P.GuardExceeded();
    }
    ~TDepthGuard() { --P.FDepth; }
    TzqBaseParser& P;
  };
  int CstMark() const { return FScratchCount; }
  // The items recorded since mark become the production instance's, in the item store.
  // Most instances hold a few items: kCstRun of them are copied at once, whatever their
  // number, which the item store and the scratch list leave room for past their used ends.
  int CstEnd(int production, int mark) {
    const int begin = FCstItemCount;
    const int n = FScratchCount - mark;
    if (begin + n + kCstRun > FCstItemCheck) CstItemsCheck(begin + n + kCstRun);
    int* to = FCstItems.data() + begin;
    const int* from = FScratchData + mark;
    if (n <= kCstRun)
      std::memcpy(to, from, kCstRun * sizeof(int));
    else
      std::memcpy(to, from, static_cast<size_t>(n) * sizeof(int));
    FCstItemCount = begin + n;
    FScratchCount = mark;
    if (static_cast<size_t>(FCstNodeCount) == FCstNodes.size()) GrowCstNodes();
    FCstNodes.data()[FCstNodeCount] = TzqCstNode{production, begin};
    return FCstNodeCount++;
  }
  TZQ_INLINE int ReplayDecision(int alternatives) {
    if (++DecisionIndex >= FReplayDecisionCount) ReplayOutOfStep("no decision left");
    const int d = FReplayDecisions[DecisionIndex];
    if (static_cast<unsigned>(d) >= static_cast<unsigned>(alternatives)) ReplayOutOfStep("decision out of range");
    PushScratch((d << 2) | 2);
    return d;
  }
  TZQ_INLINE void ReplayToken() {
    if (++CurrentTokenIndex >= FReplayTokenEnd) ReplayOutOfStep("token past the end");
    PushScratch(CurrentTokenIndex << 2);
  }
  TZQ_INLINE void CstChild(int node) { PushScratch((node << 2) | 1); }
  // The items of the production instances being replayed, innermost last: the first
  // FScratchCount entries of FScratch (which keeps its size).
  TZQ_INLINE void PushScratch(int item) {
    if (FScratchCount + kCstRun >= FScratchRoom) GrowScratch();
    FScratchData[FScratchCount++] = item;
  }

 private:
  friend class TzqCstReader;
  static constexpr int kCstRun = 8;  // items CstEnd copies at once
  static constexpr int kMemoUnseen = 0, kMemoSeen = 1, kMemoComputing = 2, kMemoFirstEntry = 3;
  // The nesting or the calls went past their limit.
  [[noreturn]] void GuardExceeded();
  bool RecognizeOnce(TzqParseEntry entry);
  static int64_t CallsFor(size_t tokens) { return kMaxCallsBeside + kMaxCallsPerToken * static_cast<int64_t>(tokens); }
  void RecordDecisionEach(TzqWayPointsList& list, int decision);
  // The item store is to hold needed entries: it grows where it must, and a large replay
  // gives back the decisions it has read (see FCstItemCheck).
  void CstItemsCheck(int needed);
  void ReleaseDecisionsRead();
  // The memory of a large replay, given back while the tree is built: the tree-building rules
  // read each production instance through one reader, which reads the instance's entry (and
  // the next one's, where its items end) when it opens and its items up to its Done. A block
  // of entries goes back once every reader that reads in it is done, a block of items once
  // all of its items are; their pages then leave the resident memory that the tree being
  // built would otherwise join (its peak). A reader that is never done keeps its blocks. An
  // instance read to its end twice, or a token read twice, is an internal error, as the
  // second reader may find what it reads given back. The tokens go the same way, a block once
  // all of its tokens are read (the readers hand out copies, whose texts the scanner keeps).
  void ReleaseReads();
  void NoteDone(int node, int end);
  TzqToken TokenReleasing(int index);
  void EndReleasing();
  void UnpoisonReleased();
  void ReleaseRange(const void* from, const void* to);
  void GrowScratch();
  void GrowCstNodes();
  [[noreturn]] static void ReplayOutOfStep(const char* what);
  void DropTwinsOf(TzqWayPointsList& list);
  void CheckLive() {
    if (TzqQBWayPointsCache::LiveCount() > FLiveLimit) LiveExceeded();
  }
  [[noreturn]] void LiveExceeded();
  void ReleaseMemo();
  // Unmaps the memo table of a large text (see FMemoLarge).
  void UnmapMemo();
  TzqWayPoint* NewMemoRoot(int tokenPosition);
  int StoreMemo(const TzqWayPointsList& outcomes);
  void Graft(TzqWayPointsList& list, int state);
  // The decisions of a way point's path, root first, segments expanded.
  static void Unroll(const TzqWayPoint* wp, std::vector<int>& out, std::vector<const TzqWayPoint*>& resume);

  // A thread's kept buffers (TzqParserState::KeptParseBuffers), or new ones; and back.
  static TzqParseBuffers* TakeBuffers();
  static void GiveBuffers(TzqParseBuffers* buffers);

  const std::vector<TzqToken>* FTokens;  // the scanner's token list
  const std::vector<int>* FKinds;        // and their kinds
  int FDepth = 0;
  int FNarrowReach = -1;      // see Widened
  int64_t FCallsLeft = 0;     // production calls the recognition may still make
  uintptr_t FStackLimit = 0;  // the lowest stack address the recognition may reach
  int64_t FLiveLimit = 0;     // of the way points of this thread, during a recognition (see CheckLive)
  bool FKept = false;         // FDecisions holds the decisions of a recognition's first reading
  TzqParseBuffers* FBuffers;
  std::vector<int>& FDecisions;  // the kept reading's decisions, root first
  TzqCstArray<int>& FScratch;
  int FScratchCount = 0;
  // During a replay, what its steps read at every decision and token, held here rather than
  // behind the vectors: the kept decisions and their count, the index of the end token (no
  // token is replayed from it on), and the scratch list's data and size.
  const int* FReplayDecisions = nullptr;
  int FReplayDecisionCount = 0;
  int FReplayTokenEnd = 0;
  int* FScratchData = nullptr;
  int FScratchRoom = 0;
  TzqCstArray<int>& FCstItems;  // the item store: its first FCstItemCount entries are in use
  int FCstItemCount = 0;
  // CstEnd calls CstItemsCheck when the used items would pass this: the item store's room,
  // or, in a replay that gives back its decisions as it goes, a step of items sooner.
  int FCstItemCheck = 0;
  bool FReleaseDecisions = false;         // this replay gives back the decisions it reads
  const char* FDecisionsGiven = nullptr;  // the decisions' pages below this are given back
  TzqCstArray<TzqCstNode>& FCstNodes;     // the production instances: its first FCstNodeCount entries
  int FCstNodeCount = 0;
  // Remembered recognitions of the current run: per slot and position a state, the
  // outcomes of each remembered entry (held), and the memo roots (held).
  // The table of a small text is FMemoState, kept from parse to parse. A large text's is a
  // mapping of zero pages of its own, FMemoLarge: only the pages of the slots and positions
  // the run visits become resident (a grammar of a dozen remembered slots would otherwise
  // write 48 bytes per token before it begins), and it goes back when the run ends.
  std::vector<int>& FMemoState;    // kMemoUnseen but for the cells FMemoTouched names
  std::vector<int>& FMemoTouched;  // the cells of the table the current run has written
  int* FMemoData = nullptr;        // the table in use: FMemoState's data or FMemoLarge's
  TzqCstArray<int> FMemoLarge;
  size_t FMemoStride = 0;
  std::vector<TzqWayPoint*>& FMemoHeld;
  std::vector<std::pair<int, int>>& FMemoEntries;
  std::vector<int>& FTwinStamp;  // per token position: the DropTwins call that last saw it
  int FTwinRound = 0;
  // While a large replay's tree is built (see ReleaseReads): the readers still to be done
  // that read in each block of entries, the items still to be read in each block of items,
  // the tokens still to be read in each block of the scanner's tokens, the instances read to
  // their end and the tokens read.
  static constexpr int kEntryBlockBits = 13, kItemBlockBits = 14, kTokenBlockBits = 11;
  bool FReleasing = false;
  std::vector<int> FEntryBlockReaders, FItemBlockUnread, FTokenBlockUnread;
  std::vector<uint64_t> FDone, FTokensRead;
  std::vector<std::pair<const char*, const char*>> FReleased;  // the ranges given back
};

inline int TzqCstReader::Take(int tag, const char* expected) {
  if (FCur >= FEnd) OutOfStep(expected);
  const int item = FParser.FCstItems[FCur];
  if ((item & 3) != tag) OutOfStep(expected);
  ++FCur;
  return item >> 2;
}

inline int TzqCstReader::Decision() {
  return Take(2, "decision expected");
}

inline int TzqCstReader::PeekDecision() const {
  const int item = FCur < FEnd ? FParser.FCstItems[FCur] : 0;
  if (FCur >= FEnd || (item & 3) != 2) OutOfStep("decision expected");
  return item >> 2;
}

inline TzqToken TzqCstReader::Token() {
  const int i = Take(0, "token expected");
  if (FParser.FReleasing) [[unlikely]]
    return FParser.TokenReleasing(i);
  return FParser.TokenAt(i);
}

inline int TzqCstReader::Child() {
  return Take(1, "production expected");
}

inline int TzqCstReader::Child(int production) {
  const int c = Child();
  if (FParser.FCstNodes[c].Production != production) OutOfStep("another production expected");
  return c;
}
