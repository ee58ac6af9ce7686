/*
 * Checks the scanner's start table, its character set and the SQL error through their public
 * calls. Each test builds its own objects, so the tests share no state and can run in any order.
 */
#include "zqBaseScanner.h"

#include <gtest/gtest.h>

TEST(TzqStartTable, ReplacesAppendsAndGrowsBy32) {
  TzqStartTable t;
  t.DefaultState = 7;
  // Fills exactly 32 entries; code 5 gets state 6 here, so the 99 set later shows a replacement,
  // with Count still 32.
  for (int c = 0; c < 32; ++c) t.SetState(c, static_cast<int16_t>(c + 1));
  EXPECT_EQ(t.Capacity(), 32);
  t.SetState(5, 99);
  EXPECT_EQ(t.Count(), 32);
  EXPECT_EQ(t.GetState(5), 99);
  // Entry 33 needs a second block, 32 + 32 = 64: room follows the number of entries, not the code
  // 100.
  t.SetState(100, 3);
  EXPECT_EQ(t.Count(), 33);
  EXPECT_EQ(t.Capacity(), 64);
  EXPECT_EQ(t.GetState(100), 3);
  EXPECT_EQ(t.GetState(200), 7);
}

TEST(TzqCharSet, FlagsPerCodeUnit) {
  TzqCharSet s;
  EXPECT_FALSE(s.Contains(32));
  s.SetFlag(32, true);
  s.SetFlag(0xFFFF, true);
  EXPECT_TRUE(s.Contains(32));
  EXPECT_TRUE(s.Contains(0xFFFF));
  EXPECT_FALSE(s.Contains(0x10000));
  EXPECT_FALSE(s.Contains(-1));
  s.SetFlag(32, false);
  EXPECT_FALSE(s.Contains(32));
}

// A range sets what setting each of its code units would: word edges, the step past the
// first 256, ends outside the set's room.
TEST(TzqCharSet, RangeSetsEachCodeUnit) {
  const struct {
    int32_t First, Last;
  } ranges[] = {{1, 32}, {0, 255}, {10, 300}, {200, 210}, {60, 70}, {63, 64}, {-5, 3}, {65530, 70000}, {9, 8}};
  for (const auto& r : ranges) {
    TzqCharSet byRange, byFlag;
    // Flag 7 is set first so that SetRange is seen to keep flags outside its range, as with
    // 10..300; the reversed 9..8 must add nothing.
    byRange.SetFlag(7, true);
    byFlag.SetFlag(7, true);
    byRange.SetRange(r.First, r.Last);
    for (int32_t c = r.First; c <= r.Last; ++c) byFlag.SetFlag(c, true);
    int differ = 0;
    for (int32_t c = -1; c <= 65536; ++c) differ += byRange.Contains(c) != byFlag.Contains(c);
    EXPECT_EQ(differ, 0) << r.First << ".." << r.Last;
  }
}

TEST(EzqSQLError, MessageWithAndWithoutToken) {
  TzqToken t{0, 0, 1, 1, "EOF"};
  EzqSQLError e("Invalid SELECT statement.", &t);
  EXPECT_STREQ(e.what(), "Invalid SELECT statement.\r\n Unexpected token \"EOF\" at line 1, pos 1");
  EXPECT_EQ(e.TokenText, "EOF");
  // Position 0 is a real place, so an error without a token reports -1 instead.
  EXPECT_EQ(e.Position, 0);

  EzqSQLError plain("M", nullptr);
  EXPECT_STREQ(plain.what(), "M");
  EXPECT_EQ(plain.Position, -1);
  EXPECT_EQ(plain.Column, -1);
  EXPECT_EQ(plain.Line, 0);
  EXPECT_EQ(plain.TokenText, "");
}

TEST(EzqSQLError, PercentInMessageOrTokenStaysAsWritten) {
  TzqToken t{7, 12, 3, 2, "'50%s'"};
  EzqSQLError e("100% %d wrong", &t);
  EXPECT_STREQ(e.what(), "100% %d wrong\r\n Unexpected token \"'50%s'\" at line 2, pos 3");
  EzqSQLError n = EzqSQLError::CreateWithTokenText("Bad %s", "x%d");
  EXPECT_STREQ(n.what(), "Bad %s\r\n Unexpected token \"x%d\"");
  EXPECT_EQ(n.Line, 0);
}
