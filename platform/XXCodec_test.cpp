/*
 * Checks XXEncode and XXDecode against fixed texts, at the chunk boundary, and on malformed or
 * noisy input.
 */
#include "XXCodec.h"

#include <gtest/gtest.h>

namespace {

struct XXCase {
  const char* name;
  std::string bytes;
  std::string text;
};

TEST(XXCodec, EncodesAndDecodesKnownForms) {
  const XXCase cases[] = {
      {"empty", "", ""},
      {"one byte pads the group with zero bits", "A", "-EE++"},
      {"three bytes fill one group, first byte highest", "abc", "1MK7X"},
      {"non-ascii bytes", "\xC3\xA4", "0kuE+"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(XXEncode(c.bytes), c.text);
    auto back = XXDecode(XXEncode(c.bytes));
    // Stops the test here, since the next line dereferences the optional.
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, c.bytes);
  }
}

TEST(XXCodec, ChunksOf45BytesWithoutSeparators) {
  std::string b45(45, 'x'), b46(46, 'x');
  // One length character plus 15 groups of four makes 61. The 46th byte adds a second length
  // character and one padded group, so 66.
  EXPECT_EQ(XXEncode(b45).size(), 61u);
  EXPECT_EQ(XXEncode(b46).size(), 66u);
  EXPECT_EQ(XXEncode(b46)[61], XXAlphabet[1]);
  EXPECT_EQ(XXDecode(XXEncode(b46)).value(), b46);
  std::string all;
  // Every byte value once, in five full chunks and a last one of 31 bytes.
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(XXDecode(XXEncode(all)).value(), all);
}

TEST(XXCodec, DecodeRejectsBadLengthAndSkipsForeignCharactersInGroups) {
  EXPECT_FALSE(XXDecode("*abcd").has_value());                                  // length character outside the alphabet
  EXPECT_FALSE(XXDecode(std::string(1, XXAlphabet[46]) + "abcd").has_value());  // above 45
  std::string enc = XXEncode("abc");
  // The noise lands inside the first group, after the length character, where foreign characters
  // are skipped.
  std::string noisy = enc.substr(0, 2) + " \r\n" + enc.substr(2);
  EXPECT_EQ(XXDecode(noisy).value(), "abc");
}

}  // namespace
