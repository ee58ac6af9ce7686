/*
 * Checks the two statistics lists mainly through the counts that their add and merge calls return,
 * where 0 tells a repeated pass that nothing new was found. Each test fills one list step by step,
 * so later expectations rest on the earlier calls, and then merges that list into an empty one.
 */
#include "zqASTStats.h"

#include <gtest/gtest.h>

#include "zqMetadataTestSupport.h"

class Stats : public ::testing::Test, public TMetaFixture {
 protected:
  // Callers pass the raw pointer of this temporary, which dies at the end of their statement, so
  // the list must copy what it keeps.
  std::unique_ptr<TSQLAliasObjectAlias> Alias(const std::string& text) {
    auto a = NewNode<TSQLAliasObjectAlias>(&Ctx);
    a->SetAliasName(Id(text));
    return a;
  }
};

TEST_F(Stats, AddObjectCountsNewEntriesOnlyAndCollectsAliases) {
  TzqMetadataObject* t = Add("", "", "t");
  TzqStatsObjects list(&Ctx);
  EXPECT_EQ(list.AddObject(t, Name("t").get(), Alias("a").get()), 1);
  EXPECT_EQ(list.AddObject(t, Name("t").get(), Alias("b").get()), 0);
  EXPECT_EQ(list.AddObject(t, Name("t").get(), Alias("A").get()), 0);
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetItem(0)->Aliases().GetCount(), 2);
  // Without an object, the entry made for t above does not match even though the name does.
  EXPECT_EQ(list.AddObject(nullptr, Name("t").get(), nullptr), 1);
  EXPECT_EQ(list.AddObject(nullptr, Name("T").get(), nullptr), 0);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.Merge(list), 0);

  TzqStatsObjects other(&Ctx);
  EXPECT_EQ(other.Merge(list), 2);
  EXPECT_EQ(other.GetItem(0)->Aliases().GetCount(), 2);
  // Assign replaces the content, so two entries stay two, now without aliases.
  other.Assign(list);
  EXPECT_EQ(other.GetCount(), 2);
  EXPECT_EQ(other.GetItem(0)->Aliases().GetCount(), 0);
}

TEST_F(Stats, ColumnsFindByTheFirstRuleThatApplies) {
  TzqMetadataObject* t = Add("", "", "t");
  TzqMetadataField* a = t->GetFields().AddFieldByText("a");
  TzqMetadataField* b = t->GetFields().AddFieldByText("b");
  TzqStatsColumns cols(&Ctx);
  EXPECT_EQ(cols.AddColumn(t, Name("t").get(), Name("a").get(), a), 1);
  EXPECT_EQ(cols.AddColumn(t, Name("x").get(), Name("zz").get(), a), 0);  // object and field decide
  EXPECT_EQ(cols.AddColumn(t, Name("t").get(), Name("a").get(), b), 1);
  EXPECT_EQ(cols.AddColumn(nullptr, Name("t").get(), Name("c").get(), nullptr), 1);
  EXPECT_NE(cols.Find(nullptr, Name("T").get(), Name("C").get(), nullptr), nullptr);
  EXPECT_EQ(cols.Find(nullptr, Name("u").get(), Name("c").get(), nullptr), nullptr);
  EXPECT_NE(cols.Find(t, nullptr, Name("a").get(), nullptr), nullptr);
  TzqStatsColumns merged(&Ctx);
  EXPECT_EQ(merged.Merge(cols), 3);
  EXPECT_EQ(merged.Merge(cols), 0);
}
