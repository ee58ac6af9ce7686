#include "zqBaseParser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "zqBaseScanner.h"
#include "zqParserState.h"
#include "zqWayPoints.h"

namespace {
// Words scanner: kind 1 for "x", 2 for "y", 3 for any other word; blanks separate.
class WordScanner : public TzqBaseScanner {
 public:
  WordScanner() { Init(); }

 protected:
  void CheckLiteral(TzqToken&) override {}
  void InitStartTable() override { StartTable.DefaultState = 1; }
  void NextToken(TzqToken& t) override {
    while (CurrentChar == ' ') NextChar();
    BeginToken(t);
    if (CurrentChar < 0) {
      t.Kind = 0;
      return;
    }
    while (CurrentChar > ' ') NextChar();
    EndToken(t);
    t.Kind = t.Text == "x" ? 1 : t.Text == "y" ? 2 : 3;
  }
};

// The worked example of the framework: X [ Y ], written by hand the way the generator
// writes it; the Condition entry instead reads X followed by either Y or Y Y (two readings
// of different length) to check the order of survivors.
class ExampleParser : public TzqBaseParser {
 public:
  using TzqBaseParser::TzqBaseParser;
  std::unique_ptr<TastNode> BuildEntry(TzqParseEntry, int) override { throw Exception("no tree here"); }

 protected:
  void RecognizeEntry(TzqParseEntry entry, TzqWayPointsList& L) override {
    Expect(L, 1);
    if (entry == TzqParseEntry::Condition) {
      TzqListLease saved, result;
      saved->MoveFrom(L);
      for (int i = 0; i < 2; ++i) {
        L.Assign(*saved);
        RecordDecision(L, i);
        Expect(L, 2);
        if (i == 1) Expect(L, 2);
        result->AddList(L);
      }
      L.MoveFrom(*result);
      return;
    }
    OptionalY(L);
  }
  // [ Y ]: the list with Y taken, then without.
  void OptionalY(TzqWayPointsList& L) {
    TzqListLease skip;
    skip->Assign(L);
    RecordDecision(*skip, 0);
    if (LookAhead(L, 2)) {
      RecordDecision(L, 1);
      Expect(L, 2);
    }
    L.AddList(*skip);
  }
  int ReplayEntry(TzqParseEntry) override {
    int m = CstMark();
    ReplayToken();
    if (ReplayDecision(2)) ReplayToken();
    return CstEnd(0, m);
  }
};

struct ExampleRun {
  WordScanner Scanner;
  ExampleParser Parser{&Scanner, nullptr};
  bool Parse(const std::string& text, TzqParseEntry e = TzqParseEntry::Statement) {
    Scanner.Scan(text);
    return Parser.Recognize(e);
  }
};

TEST(TzqBaseParser, WorkedExampleTakesTheOptionalPart) {
  ExampleRun r;
  ASSERT_TRUE(r.Parse("x y"));
  EXPECT_EQ(r.Parser.KeptDecisions(), std::vector<int>({1}));
  int root = r.Parser.Replay(TzqParseEntry::Statement);
  TzqCstReader rd(r.Parser, root);
  EXPECT_EQ(rd.Token().Text, "x");
  EXPECT_EQ(rd.Decision(), 1);
  EXPECT_EQ(rd.Token().Text, "y");
  rd.Done();
}

TEST(TzqBaseParser, FailuresNameTheFarthestToken) {
  ExampleRun r;
  EXPECT_FALSE(r.Parse("y"));
  EXPECT_EQ(r.Parser.GetFarthestTokenIndex(), 0);
  EXPECT_FALSE(r.Parse(""));
  EXPECT_EQ(r.Parser.GetFarthestTokenIndex(), 0);
  EXPECT_FALSE(r.Parse("x y z"));  // complete, then a token no production takes
  EXPECT_EQ(r.Parser.GetFarthestTokenIndex(), 2);
}

TEST(TzqBaseParser, FirstSurvivorIsBuilt) {
  ExampleRun r;
  ASSERT_TRUE(r.Parse("x y", TzqParseEntry::Condition));
  EXPECT_EQ(r.Parser.KeptDecisions(), std::vector<int>({0}));
  ASSERT_TRUE(r.Parse("x y y", TzqParseEntry::Condition));
  EXPECT_EQ(r.Parser.KeptDecisions(), std::vector<int>({1}));
}

TEST(TzqBaseParser, NothingStaysOutsideThePools) {
  int64_t wp = TzqQBWayPointsCache::LiveCount(), wl = TzqQBWayPointListsCache::LiveCount();
  {
    ExampleRun r;
    r.Parse("x y");
    r.Parse("x z");
    r.Parse("x y");
    r.Parser.Replay(TzqParseEntry::Statement);
    r.Parse("x y y", TzqParseEntry::Condition);
  }
  EXPECT_EQ(TzqQBWayPointsCache::LiveCount(), wp);
  EXPECT_EQ(TzqQBWayPointListsCache::LiveCount(), wl);
}

TEST(TzqBaseParser, ReplayOutOfStepWithTheRecogniserRaises) {
  ExampleRun r;
  ASSERT_TRUE(r.Parse("x y y", TzqParseEntry::Condition));
  // The replay reads X [ Y ]: it leaves a token over and must say so.
  EXPECT_THROW(r.Parser.Replay(TzqParseEntry::Condition), Exception);
}

TEST(TzqBaseParser, PrimitivesOnEmptyListsDoNothing) {
  ExampleRun r;
  r.Scanner.Scan("x");
  TzqListLease l;
  r.Parser.RecordDecision(*l, 1);
  EXPECT_TRUE(l->Empty());
  EXPECT_FALSE(r.Parser.LookAhead(*l, 1));
  EXPECT_FALSE(r.Parser.LookAheadIn(*l, TzqKindSet{1, 2}));
}

TEST(TzqBaseParser, LookAheadFiltersByKindPairAndText) {
  ExampleRun r;
  r.Scanner.Scan("x y");
  TzqListLease l;
  TzqWayPoint* root = TzqQBWayPointsCache::Acquire(nullptr, 0);
  l->Add(root);
  static constexpr TzqKindSet ys{2};
  static constexpr TzqKindPair xThenY[] = {{1, &ys}};
  EXPECT_TRUE(r.Parser.LookAheadPairs(*l, xThenY, 1));
  static constexpr TzqKindPair xThenX[] = {{1, nullptr}, {3, &ys}};
  EXPECT_TRUE(r.Parser.LookAheadPairs(*l, xThenX, 2));
  TStringList texts{"q", "x"};
  EXPECT_FALSE(r.Parser.LookAheadNotTextIn(*l, texts));
  EXPECT_TRUE(l->Empty());

  TzqWayPoint* again = TzqQBWayPointsCache::Acquire(nullptr, 0);
  l->Add(again);
  static constexpr TzqKindSet xs{1};
  static constexpr TzqKindPair xThenXOnly[] = {{1, &xs}};
  EXPECT_FALSE(r.Parser.LookAheadPairs(*l, xThenXOnly, 1));
  EXPECT_EQ(r.Parser.GetFarthestTokenIndex(), 1);  // the first token would have been taken
}

// The resident size of this process in bytes.
size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// X [ Y ], the optional part read twice at one position through the last slot of a memo
// table of slots x (tokens + 1) cells, so that the second reading is the table's: the
// readings of both passes are kept for the test, and the resident size before the table is
// prepared and once both passes are done.
class MemoParser : public ExampleParser {
 public:
  using ExampleParser::ExampleParser;
  int Slots = 0;
  std::vector<int> Ends[2];
  size_t Before = 0, After = 0;

 protected:
  void RecognizeEntry(TzqParseEntry, TzqWayPointsList& L) override {
    Before = ResidentBytes();
    PrepareMemo(Slots);
    Expect(L, 1);
    TzqListLease pass[2];
    for (int i = 0; i < 2; ++i) {
      pass[i]->Assign(L);
      if (!Remembered(Slots - 1, *pass[i], [&](TzqWayPointsList& l) { OptionalY(l); })) OptionalY(*pass[i]);
      Ends[i].clear();
      for (int j = 0; j < pass[i]->Count(); ++j) Ends[i].push_back(pass[i]->GetItem(j)->TokenPosition);
    }
    After = ResidentBytes();
    L.MoveFrom(*pass[1]);
  }
};

// A memo table larger than the kept one (a huge text's) is a mapping of zero pages of its
// own: the 64 MB table below takes the pages its cells visit and no more, its remembered
// reading is the one recognised, and it is not kept for the next parse.
TEST(TzqBaseParser, MemoTableBeyondItsKeptCapacityTakesOnlyTheCellsItVisits) {
  WordScanner scanner;
  MemoParser parser(&scanner, nullptr);
  scanner.Scan("x y");
  parser.Slots = 16 << 20 >> 2;  // 4M slots of 4 cells
  ASSERT_TRUE(parser.Recognize(TzqParseEntry::Statement));
  EXPECT_EQ(parser.Ends[1], parser.Ends[0]);  // the remembered outcomes: after Y, and before it
  EXPECT_EQ(parser.Ends[0], std::vector<int>({1, 0}));
  EXPECT_LT(parser.After - parser.Before, size_t{8} << 20);
  parser.Replay(TzqParseEntry::Statement);
  EXPECT_LT(TzqParserState::KeptBytes(), size_t{8} << 20);
}

// Parses of one word per token: the replay's items, scratch list and instances grow with the
// text. A parse whose replay arrays grew beyond their kept capacity (a million entries) gives
// them back with the parser; a small parse's stay for the next parser of the thread.
class WordsParser : public TzqBaseParser {
 public:
  using TzqBaseParser::TzqBaseParser;
  std::unique_ptr<TastNode> BuildEntry(TzqParseEntry, int) override { throw Exception("no tree here"); }

 protected:
  void RecognizeEntry(TzqParseEntry, TzqWayPointsList& L) override {
    while (!L.Empty() && TokenKind(L.GetItem(0)->TokenPosition + 1) == 3) Expect(L, 3);
  }
  int ReplayEntry(TzqParseEntry) override {
    int m = CstMark();
    for (int i = Scanner->GetTokenCount() - 1; i > 0; --i) ReplayToken();
    return CstEnd(0, m);
  }
};

TEST(TzqBaseParser, ReplayArraysBeyondTheirKeptCapacityAreNotKept) {
  const int releaseFrom = TzqBaseParser::ReleaseReadsFrom;
  TzqBaseParser::ReleaseReadsFrom = INT32_MAX;  // no tree is built to read the replay
  auto parse = [](int words) {
    std::string text;
    for (int i = 0; i < words; ++i) text += "w ";
    WordScanner scanner;
    WordsParser parser(&scanner, nullptr);
    scanner.Scan(text);
    ASSERT_TRUE(parser.Recognize(TzqParseEntry::Statement));
    const int root = parser.Replay(TzqParseEntry::Statement);
    EXPECT_EQ(parser.CstNode(root).Begin, 0);
    EXPECT_EQ(parser.CstItem(words - 1), (words - 1) << 2);  // the last word's token
  };
  parse(100);
  const size_t kept = TzqParserState::KeptBytes();
  EXPECT_GT(kept, 0u);
  parse((1 << 20) + 1000);
  EXPECT_LE(TzqParserState::KeptBytes(), kept);  // the large set went with its parser
  parse(100);
  EXPECT_GT(TzqParserState::KeptBytes(), 0u);
  TzqBaseParser::ReleaseReadsFrom = releaseFrom;
}

// After many way points went back, the pool unmaps its wholly free blocks but for its
// reserve, and never a block of which a way point is still taken here or waits in another
// thread's cache: both are written again after the give-back (an unmapped one would fault).
TEST(TzqQBWayPointsCache, GivesBackFreeBlocksButNoneInUse) {
  const size_t block = TzqQBWayPointsCache::kBlockWayPoints, reserve = TzqQBWayPointsCache::kReserveBlocks;
  const int64_t live = TzqQBWayPointsCache::LiveCount();
  TzqWayPoint* held = TzqQBWayPointsCache::Acquire(nullptr, 5);
  held->AddRef();

  std::mutex m;
  std::condition_variable cv;
  int step = 0;  // 1: the other thread's way points are in its cache; 2: the pool gave back
  std::thread other([&] {
    std::vector<TzqWayPoint*> mine;
    for (int i = 0; i < 300; ++i) mine.push_back(TzqQBWayPointsCache::Acquire(nullptr, i));
    for (TzqWayPoint* wp : mine) wp->AddRef();
    for (TzqWayPoint* wp : mine) wp->Release();  // into this thread's cache
    {
      std::unique_lock<std::mutex> g(m);
      step = 1;
      cv.notify_all();
      cv.wait(g, [&] { return step == 2; });
    }
    TzqWayPoint* parent = nullptr;
    for (int i = 0; i < 300; ++i) {
      TzqWayPoint* wp = TzqQBWayPointsCache::Acquire(parent, i);
      wp->AddRef();
      if (parent) parent->Release();
      parent = wp;
    }
    EXPECT_EQ(parent->GetDecision(), 299);
    parent->Release();
  });
  {
    std::unique_lock<std::mutex> g(m);
    cv.wait(g, [&] { return step == 1; });
  }

  std::vector<TzqWayPoint*> many;
  for (size_t i = 0; i < (reserve + 20) * block; ++i) {
    many.push_back(TzqQBWayPointsCache::Acquire(nullptr, 1));
    many.back()->AddRef();
  }
  const size_t grown = TzqQBWayPointsCache::MadeCount();
  for (TzqWayPoint* wp : many) wp->Release();
  TzqQBWayPointsCache::GiveBack();
  // The reserve, the held way point's block and the other thread's (its cache and a refill).
  EXPECT_LE(TzqQBWayPointsCache::MadeCount(), (reserve + 3) * block) << "of " << grown;
  EXPECT_GT(grown, (reserve + 20) * block - 1);
  held->SetDecision(6);
  EXPECT_EQ(held->GetDecision(), 6);
  {
    std::lock_guard<std::mutex> g(m);
    step = 2;
    cv.notify_all();
  }
  other.join();
  held->Release();
  TzqQBWayPointsCache::GiveBack();
  EXPECT_LE(TzqQBWayPointsCache::MadeCount(), reserve * block);
  EXPECT_EQ(TzqQBWayPointsCache::LiveCount(), live);
  // Taken again after the give-back: blocks are mapped anew as needed.
  many.clear();
  for (size_t i = 0; i < 2 * reserve * block; ++i) many.push_back(TzqQBWayPointsCache::Acquire(nullptr, 2));
  for (TzqWayPoint* wp : many) {
    wp->AddRef();
    wp->Release();
  }
  TzqQBWayPointsCache::GiveBack();
  EXPECT_LE(TzqQBWayPointsCache::MadeCount(), reserve * block);
}

TEST(TzqWayPointsList, ReferencesFollowTheOperations) {
  TzqWayPoint* root = TzqQBWayPointsCache::Acquire(nullptr, 0);
  root->AddRef();
  TzqWayPoint* child = TzqQBWayPointsCache::Acquire(root, 3);
  EXPECT_EQ(root->RefCount, 2);
  EXPECT_EQ(child->GetDecision(), 3);
  {
    TzqListLease a, b;
    a->Add(child);
    b->Assign(*a);
    EXPECT_EQ(child->RefCount, 2);
    b->AddList(*a);
    EXPECT_EQ(child->RefCount, 3);
    a->MoveFrom(*b);
    EXPECT_EQ(child->RefCount, 2);
    a->RemoveAt(0);
    EXPECT_EQ(child->RefCount, 1);
  }
  EXPECT_EQ(root->RefCount, 1);  // the child went back and let go of its parent
  root->Release();
}
}  // namespace
