/*
 * Pins down the edge cases of the text and value helpers: malformed quotes, empty prefixes, Null
 * values, bad packed lengths and type codes just outside the table.
 */
#include "zqQBTextHelpers.h"

#include <gtest/gtest.h>

#include "Exception.h"

TEST(QBTextHelpers, QuotingAndPrefix) {
  EXPECT_EQ(WideQuotedStr(""), "''");
  EXPECT_EQ(WideQuotedStr("it's"), "'it''s'");
  EXPECT_EQ(WideDequotedStr("'a''b'"), "a'b");
  EXPECT_EQ(WideDequotedStr("''"), "");
  // The outer two quotes are removed and the single one left between them is kept, though it is
  // not doubled.
  EXPECT_EQ(WideDequotedStr("'''"), "'");
  EXPECT_EQ(WideDequotedStr("'abc"), "'abc");
  EXPECT_TRUE(WideStartsText("", "x"));
  EXPECT_TRUE(WideStartsText("SEL", "select"));
  EXPECT_FALSE(WideStartsText("select", "sel"));
}

TEST(QBTextHelpers, ReplaceValuesAndDecoding) {
  EXPECT_EQ(WideReplaceStr("a{M}b{m}", "{M}", "(0=0)"), "a(0=0)b(0=0)");
  EXPECT_EQ(WideReplaceStr("a{M}b{m}", "{M}", "x", false), "axb{m}");
  EXPECT_FALSE(VarIsOneOf(Variant(3), {}));
  EXPECT_TRUE(VarIsOneOf(Variant(3), {Variant(2), Variant(3)}));
  EXPECT_TRUE(VarIsOneOf(Variant("VIEW"), {Variant("VIEW")}));
  // Null differs from an empty text, and it is found only when the list itself holds a Null.
  EXPECT_FALSE(VarIsOneOf(Variant::Null(), {Variant("")}));
  EXPECT_TRUE(VarIsOneOf(Variant::Null(), {Variant::Null()}));
  EXPECT_EQ(DecodeRLEString(std::string("\xff\x41", 2)), std::vector<uint8_t>(256, 0x41));
  EXPECT_TRUE(DecodeRLEString("").empty());
  EXPECT_THROW(DecodeRLEString("abc"), Exception);
  EXPECT_EQ(GetFieldTypeName(30), "Blob");
  EXPECT_EQ(GetFieldTypeName(15), "Blob");
  EXPECT_EQ(GetFieldTypeName(0), "");
  // The last code with a name is 37.
  EXPECT_EQ(GetFieldTypeName(38), "");
}
