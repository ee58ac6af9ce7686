/*
 * Checks TastSmallVector by counting: TCountedBlocks counts allocated blocks and TItem counts
 * living items, so a leak, a double free or a needless allocation shows up as a wrong number. The
 * fixture resets the counters before each of its tests and expects the live ones to be zero
 * afterwards. The tests cover growth and shrinking, inserts and erases against a std::vector,
 * failed allocations, and moves. A last test, outside the fixture, works on the parts of a column
 * name.
 */
#include "zqASTSmallVector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "zqASTTestTrees.h"

namespace {

// Blocks from malloc, counted, with a way to make the next one fail.
struct TCountedBlocks {
  // Live falls again with each Free, while Made only grows and so tells how many allocations a
  // test caused.
  static inline int Live = 0, Made = 0;
  static inline bool FailNext = false;
  static void* Allocate(std::size_t size) {
    // The flag is cleared before the throw, so exactly one allocation fails, and the counters stay
    // untouched because no block was handed out.
    if (FailNext) {
      FailNext = false;
      throw std::bad_alloc();
    }
    ++Live;
    ++Made;
    return std::malloc(size);
  }
  static void Free(void* p, std::size_t) noexcept {
    --Live;
    std::free(p);
  }
};

// An item that counts its instances, so that a lost or doubly freed item shows.
struct TItem {
  static inline int Live = 0;
  int Value;
  explicit TItem(int v) : Value(v) { ++Live; }
  ~TItem() { --Live; }
};
using TVec = TastSmallVector<std::unique_ptr<TItem>, TCountedBlocks>;

std::unique_ptr<TItem> Item(int v) {
  return std::make_unique<TItem>(v);
}
std::vector<int> Values(const TVec& v) {
  std::vector<int> out;
  // A slot left null by a faulty move shows as -1, which no test uses as an item value.
  for (auto& p : v) out.push_back(p ? p->Value : -1);
  return out;
}

class SmallVector : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counters are static and would otherwise carry over from one test to the next.
    TCountedBlocks::Live = TCountedBlocks::Made = 0;
    TItem::Live = 0;
  }
  // Runs after the test body has returned and its local vectors are destroyed, so whatever is
  // still counted was leaked.
  void TearDown() override {
    EXPECT_EQ(TCountedBlocks::Live, 0);
    EXPECT_EQ(TItem::Live, 0);
  }
};

TEST_F(SmallVector, OneItemIsHeldWithoutABlockAndTheBlockGoesWhenOneIsLeft) {
  TVec v;
  v.push_back(Item(1));
  EXPECT_EQ(TCountedBlocks::Made, 0);
  EXPECT_EQ(v.capacity(), 1u);
  v.push_back(Item(2));
  EXPECT_EQ(TCountedBlocks::Live, 1);
  v.pop_back();  // one left: back in the vector, the block freed
  EXPECT_EQ(TCountedBlocks::Live, 0);
  EXPECT_EQ(Values(v), std::vector<int>{1});
  // Many items grow the block geometrically; clear frees it and the next item needs none.
  for (int i = 2; i <= 100000; ++i) v.emplace_back(Item(i));
  EXPECT_EQ(v.size(), 100000u);
  // Capacities run 3, 7, 15 and so on up to 131071, the first to hold 100000 items. That is 16
  // blocks, and with the one made earlier 17.
  EXPECT_LT(TCountedBlocks::Made, 20);
  EXPECT_EQ(v[0]->Value, 1);
  EXPECT_EQ(v.back()->Value, 100000);
  EXPECT_EQ(TItem::Live, 100000);
  v.clear();
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(TCountedBlocks::Live, 0);
  EXPECT_EQ(TItem::Live, 0);
  v.push_back(Item(7));
  EXPECT_EQ(TCountedBlocks::Live, 0);
  EXPECT_EQ(Values(v), std::vector<int>{7});
}

// Inserts and erases at the front, the middle and the end, across the sizes where the items
// move between the vector and its block and between blocks, against a std::vector.
TEST_F(SmallVector, InsertAndEraseKeepTheOrder) {
  enum Where { kFront, kMiddle, kEnd };
  struct Step {
    bool insert;
    Where where;
  };
  // The size climbs to 8, passing the changes to blocks of 3, 7 and 15, and then falls back
  // through 1 to 0 twice. No step erases from an empty vector.
  const Step steps[] = {
      {true, kEnd},    {true, kFront},  {true, kMiddle}, {true, kFront},   {true, kMiddle},  {true, kEnd},
      {true, kMiddle}, {true, kFront},  {false, kFront}, {false, kMiddle}, {false, kEnd},    {false, kMiddle},
      {true, kFront},  {false, kFront}, {false, kFront}, {false, kMiddle}, {false, kEnd},    {true, kMiddle},
      {false, kEnd},   {false, kFront}, {true, kFront},  {true, kFront},   {false, kMiddle}, {false, kEnd},
  };
  TVec v;
  std::vector<int> model;
  int next = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "step " << (&s - steps) << " of size " << model.size());
    // The end means one past the last item for an insert but the last item itself for an erase,
    // hence the difference of 1. With 5 items the middle is index 2.
    const std::size_t at = s.where == kFront ? 0
                           : s.where == kEnd ? model.size() - (s.insert ? 0 : 1)
                                             : model.size() / 2;
    if (s.insert) {
      // The expectation must precede the model's insert, whose next++ moves on to the following
      // value.
      auto* placed = v.insert(v.begin() + at, Item(next));
      EXPECT_EQ((*placed)->Value, next);
      model.insert(model.begin() + static_cast<long>(at), next++);
    } else {
      // begin() is asked for again after the erase, since the items may have moved from the block
      // back into the vector. Erasing the last item answers end().
      auto* after = v.erase(v.begin() + at);
      model.erase(model.begin() + static_cast<long>(at));
      EXPECT_EQ(after, v.begin() + at);
    }
    EXPECT_EQ(Values(v), model);
    EXPECT_EQ(TCountedBlocks::Live, model.size() > 1 ? 1 : 0);
    EXPECT_EQ(TItem::Live, static_cast<int>(model.size()));
  }
}

TEST_F(SmallVector, GrowthThatFailsLosesNoItem) {
  TVec v;
  v.push_back(Item(0));
  // These sizes equal the capacities 1, 3 and 2 * 3 + 1 = 7, so the next push or insert must
  // allocate.
  for (int size : {1, 3, 7}) {  // from the one item, and from a full block
    while (static_cast<int>(v.size()) < size) v.push_back(Item(static_cast<int>(v.size())));
    ASSERT_EQ(v.capacity(), v.size());
    const std::vector<int> before = Values(v);
    auto extra = Item(99);
    TCountedBlocks::FailNext = true;
    EXPECT_THROW(v.push_back(std::move(extra)), std::bad_alloc);
    // The first failure cleared the flag, so it is set again. The same extra item serves both
    // attempts because a failed growth has not moved from it.
    TCountedBlocks::FailNext = true;
    EXPECT_THROW(v.insert(v.begin(), std::move(extra)), std::bad_alloc);
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->Value, 99);
    EXPECT_EQ(Values(v), before);
  }
}

TEST_F(SmallVector, MovesAndSwapsHandOverTheItems) {
  TVec one, many;
  one.push_back(Item(1));
  // Five items force a block, while the other vector holds its item in itself, so moves and swaps
  // meet both kinds of storage.
  for (int i = 10; i < 15; ++i) many.push_back(Item(i));
  TVec fromOne(std::move(one)), fromMany(std::move(many));
  EXPECT_TRUE(one.empty());
  EXPECT_TRUE(many.empty());
  EXPECT_EQ(Values(fromOne), std::vector<int>{1});
  EXPECT_EQ(Values(fromMany), (std::vector<int>{10, 11, 12, 13, 14}));
  fromOne.swap(fromMany);
  EXPECT_EQ(Values(fromOne), (std::vector<int>{10, 11, 12, 13, 14}));
  EXPECT_EQ(Values(fromMany), std::vector<int>{1});
  fromMany = std::move(fromOne);  // the item it held is freed
  EXPECT_EQ(Values(fromMany), (std::vector<int>{10, 11, 12, 13, 14}));
  EXPECT_TRUE(fromOne.empty());
  EXPECT_EQ(TItem::Live, 5);
  // A moved-from vector can be filled again. The assignment below frees this item, which brings
  // the count back to 5.
  fromOne.push_back(Item(2));
  fromOne = std::move(fromMany);
  EXPECT_EQ(TItem::Live, 5);
  EXPECT_EQ(TCountedBlocks::Live, 1);
}

// A column name's parts, which it keeps last first, through the node list and its block.
TEST(AstNodeList, NameParts) {
  TTestDialect d;
  TastStandaloneContext ctx(&d);
  auto col = NewNode<TSQLObjectColumn>(&ctx);
  // Appending adds at the right end of the printed name and prepending at the left, so the calls
  // build c, t.c, s.t.c and db.s.t.c.
  col->AppendIdentifier("c", false);
  EXPECT_EQ(col->GetSQL(), "c");
  col->PrependPart(NewNode<TastTokenIdentifier>(&ctx, "t", false));
  col->PrependPart(NewNode<TastTokenIdentifier>(&ctx, "s", false));
  col->PrependPart(NewNode<TastTokenIdentifier>(&ctx, "db", false));
  EXPECT_EQ(col->GetSQL(), "db.s.t.c");
  col->AppendIdentifier("x", false);
  EXPECT_EQ(col->GetSQL(), "db.s.t.c.x");
  // t is the middle one of five parts, so index 2 names it from either end. The extracted node
  // belongs to the caller and is freed at the end of this statement.
  EXPECT_EQ(static_cast<TastToken*>(col->ExtractAt(2).get())->Text(), "t");
  col->DeleteFirstPart();
  EXPECT_EQ(col->GetSQL(), "s.c.x");
  EXPECT_EQ(static_cast<TastToken*>(col->ExtractLastPart().get())->Text(), "x");
  col->DeleteFirstPart();
  EXPECT_EQ(col->GetSQL(), "c");
  auto copy = col->Clone();
  // Clearing the source must not reach the copy, which has its own parts.
  col->Clear();
  EXPECT_EQ(col->PartCount(), 0);
  EXPECT_EQ(copy->GetSQL(), "c");
}

}  // namespace
