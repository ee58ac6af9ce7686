/*
 * Checks wildcard matching with % and _ through a table of cases, and the limit on any-sequence
 * groups.
 */
#include "zqQBMasks.h"

#include <gtest/gtest.h>

#include "Exception.h"

TEST(TMask, Matching) {
  struct Case {
    const char* mask;
    const char* text;
    bool cs, expected;
  } cases[] = {
      {"%", "", true, true},        {"%", "anything", true, true},
      {"a%", "A1", false, true},    {"a%", "A1", true, false},
      {"_", "x", true, true},       {"_", "", true, false},
      {"_", "xy", true, false},     {"a%_b", "ab", true, true},
      {"\"%\"", "%", true, true},   {"\"%\"", "x", true, false},
      {"[a_b]", "a_b", true, true}, {"[a_b]", "axb", true, false},
      {"", "", true, true},         {"", "a", true, false},
      {"%b%b", "abxb", true, true}, {"ORD%", "orders", false, true},
      {"é%", "Élan", false, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesMask(c.text, c.mask, c.cs, U'%', U'_'), c.expected) << c.mask << " / " << c.text;
}

TEST(TMask, AtMostThirtyGroups) {
  std::string thirty, thirtyOne;
  // Each "%a" is one group, and the mask ends in a letter, so the end item adds none: 30 repeats
  // just fit and one more raises.
  for (int i = 0; i < 30; ++i) thirty += "%a";
  thirtyOne = thirty + "%a";
  EXPECT_NO_THROW(TMask(thirty, U'%', U'_'));
  EXPECT_THROW(TMask(thirtyOne, U'%', U'_'), Exception);
}
