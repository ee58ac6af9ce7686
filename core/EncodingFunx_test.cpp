/*
 * Pins the conversions to exact bytes, code units and error texts. Encodings are mostly given as
 * plain numbers, so a change in their numbering fails here. Bytes builds raw input and expected
 * output, and ErrorOf turns a raised error into text that is compared like any result.
 */
#include "EncodingFunx.h"

#include <gtest/gtest.h>

#include "StringList.h"

namespace {

// Takes numbers so that zero bytes can be listed; a string made from a plain literal would end at
// the first one.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s += static_cast<char>(x);
  return s;
}

// Catches only Exception and types derived from it. A call that raises nothing gives "no error",
// so a missing error shows up as a mismatch.
template <class F>
std::string ErrorOf(F f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace

TEST(EncodingFunx, Names) {
  EXPECT_EQ(EncodingTypeByName("utf-8"), 1);
  EXPECT_EQ(EncodingTypeByName("latin1"), 26);
  EXPECT_EQ(EncodingTypeByName("SWE7"), 32);
  EXPECT_EQ(EncodingTypeByName(""), 0);
  EXPECT_EQ(ErrorOf([] { EncodingTypeByName("cp1252"); }), "Unknown encoding name cp1252");
  TStringList names;
  // An entry already in the list shows that the names replace its content: appending would give
  // 33.
  names.Add("stale");
  GetEncodingNames(names);
  ASSERT_EQ(names.Count(), 32);
  EXPECT_EQ(names[0], "UTF-8");
  EXPECT_EQ(names[7], "UCS-2");
  EXPECT_EQ(names[8], "Armscii8");
  EXPECT_EQ(names[31], "Swe7");
  for (int e = 1; e <= 32; ++e) EXPECT_EQ(EncodingTypeByName(names[e - 1]), e);
  EXPECT_EQ(GetEncodingName(0), "");
  EXPECT_EQ(GetEncodingName(33), "");
  // One past the last set: sets run from 0 to 23, and 9 + 24 = 33 is no encoding.
  EXPECT_EQ(GetCharsetName(static_cast<TSingleByteCharset>(24)), "");
  EXPECT_EQ(EncodingToCharset(9), TSingleByteCharset::csArmscii8);
  EXPECT_EQ(ErrorOf([] { EncodingToCharset(8); }), "Cannot convert TEncodingType value to TSingleByteCharset");
  EXPECT_EQ(GetCodecClass(0), nullptr);
  EXPECT_EQ(GetCodecClass(3)->Name(), "UTF-16LE");
  EXPECT_EQ(ErrorOf([] { GetCodecClass(9); }), "Cannot find TUnicodeCodecClass for encoding");
}

// Each Unicode encoding: the bytes of "A", "é" and U+1F600, and a round trip.
TEST(EncodingFunx, UnicodeEncodingsByteForByte) {
  struct {
    TEncodingType enc;
    std::string bytes;
  } cases[] = {
      {1, Bytes({0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80})},
      {2, Bytes({0, 0x41, 0, 0xE9, 0xD8, 0x3D, 0xDE, 0x00})},
      {3, Bytes({0x41, 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE})},
      {4, Bytes({0, 0, 0, 0x41, 0, 0, 0, 0xE9, 0, 1, 0xF6, 0})},
      {5, Bytes({0x41, 0, 0, 0, 0xE9, 0, 0, 0, 0, 0xF6, 1, 0})},
      {6, Bytes({0, 0, 0x41, 0, 0, 0, 0xE9, 0, 1, 0, 0, 0xF6})},
      {7, Bytes({0, 0x41, 0, 0, 0, 0xE9, 0, 0, 0xF6, 0, 0, 1})},
  };
  // U+1F600 takes two code units: 0x1F600 - 0x10000 = 0xF600, which splits into 0xD800 + 0x3D and
  // 0xDC00 + 0x200. The UTF-16 rows hold this pair, the UCS-4 rows the whole value in their byte
  // order.
  const std::u16string text = u"A\u00E9\U0001F600";
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeFromWide(c.enc, text, true), c.bytes) << GetEncodingName(c.enc);
    EXPECT_EQ(DecodeToWide(c.enc, c.bytes, true), text) << GetEncodingName(c.enc);
  }
  // UCS-2 has no surrogate pairs, so its round trip leaves U+1F600 out.
  EXPECT_EQ(EncodeFromWide(8, u"A\u00E9", true), Bytes({0x41, 0, 0xE9, 0}));
  EXPECT_EQ(DecodeToWide(8, Bytes({0x41, 0, 0xE9, 0}), true), u"A\u00E9");
}

TEST(EncodingFunx, BadInput) {
  struct {
    const char* what;
    TEncodingType enc;
    std::string bytes;
    // Rejected UTF-8 gives one "?" per byte, so three for ED A0 80, the form of U+D800. UCS-4
    // gives one per four-byte unit, and one for the single byte left over.
    std::u16string loose;
    std::string strictError;
  } cases[] = {
      {"utf-8 stray continuation", 1, Bytes({'a', 0x80, 'b'}), u"a?b", "Invalid UTF-8 encoding"},
      {"utf-8 truncated", 1, Bytes({'a', 0xE2, 0x82}), u"a??", "Invalid UTF-8 encoding"},
      {"utf-8 overlong", 1, Bytes({0xC0, 0xAF}), u"??", "Invalid UTF-8 encoding"},
      {"utf-8 surrogate", 1, Bytes({0xED, 0xA0, 0x80}), u"???", "Invalid UTF-8 encoding"},
      {"ucs-4 beyond unicode", 4, Bytes({0, 0x11, 0, 0}), u"?", "$110000 is not a valid UCS-4BE code point"},
      {"ucs-4 incomplete", 5, Bytes({0x41, 0, 0, 0, 0x42}), u"A?", "Invalid UCS-4LE encoding"},
      {"ucs-2 surrogate", 8, Bytes({0x00, 0xD8}), u"?", "$D800 is not a valid UCS-2 code point"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeToWide(c.enc, c.bytes, false), c.loose) << c.what;
    EXPECT_EQ(ErrorOf([&] { DecodeToWide(c.enc, c.bytes, true); }), c.strictError) << c.what;
  }
  // An odd last byte of UTF-16 is dropped.
  EXPECT_EQ(DecodeToWide(3, Bytes({0x41, 0, 0x42}), true), u"A");
  std::u16string lone = u"a";
  lone += char16_t(0xDC00);
  EXPECT_EQ(EncodeFromWide(1, lone, false), "a?");
  EXPECT_EQ(ErrorOf([&] { EncodeFromWide(1, lone, true); }), "$DC00 is not a valid UTF-8 code point");
  EXPECT_EQ(EncodeFromWide(8, u"\U0001F600", false), Bytes({'?', 0}));
  EXPECT_EQ(ErrorOf([] { EncodeFromWide(8, u"\U0001F600", true); }), "UCS-2 encoding out of range");
}

TEST(EncodingFunx, EightBitSets) {
  const TEncodingType cp1251 = EncodingTypeByName("cp1251");
  // 0x98 has no character in cp1251 and gives U+0000 even in strict mode. The zero is appended
  // separately because comparing with a literal would stop at it.
  EXPECT_EQ(DecodeToWide(cp1251, Bytes({0x88, 0x98}), true), std::u16string(u"\u20AC") + u'\0');
  EXPECT_EQ(EncodeFromWide(cp1251, u"\u20AC\u0152", false), "\x88?");
  EXPECT_EQ(ErrorOf([&] { EncodeFromWide(cp1251, u"\u0152", true); }),
            "Unicode code point $152 has no equivalent in cp1251");
  // Strict stops at the first unmappable character: nothing half-written comes back.
  EXPECT_THROW(EncodeFromWide(cp1251, u"ok\u0152", true), ECharsetConvertionError);
  // Although unassigned bytes can decode to U+0000, as 0x98 does above, U+0000 must encode to byte
  // 0.
  EXPECT_EQ(EncodeFromWide(EncodingTypeByName("ASCII"), std::u16string(1, u'\0'), true), std::string(1, '\0'));
  EXPECT_EQ(EncodeFromWide(EncodingTypeByName("cp1250"), std::u16string(1, u'\0'), true), std::string(1, '\0'));
  const TEncodingType latin1 = EncodingTypeByName("Latin1"), ascii = EncodingTypeByName("ASCII");
  EXPECT_EQ(EncodeFromWide(latin1, u"\u00E9", true), "\xE9");
  EXPECT_EQ(EncodeFromWide(ascii, u"\u00E9", false), "?");
  EXPECT_EQ(EncodeFromWide(latin1, u"\u0100", false), "?");
  // The server's latin1: Windows-1252, its unassigned 0x81 the C1 control of that value.
  EXPECT_EQ(DecodeToWide(latin1, Bytes({0x80, 0x81, 0x8C, 0xFF}), true), u"\u20AC\u0081\u0152\u00FF");
  EXPECT_EQ(EncodeFromWide(latin1, u"\u0152\u0081", true), "\x8C\x81");
  // Byte 0x80 is the euro sign in this set, which leaves U+0080 without a byte.
  EXPECT_EQ(ErrorOf([&] { EncodeFromWide(latin1, u"\u0080", true); }),
            "Unicode code point $80 has no equivalent in Latin1");
  EXPECT_EQ(DecodeToWide(EncodingTypeByName("Koi8r"), Bytes({0xC1}), true), u"\u0430");
  EXPECT_EQ(ErrorOf([] { DecodeToWide(0, "x", false); }), "Cannot convert TEncodingType value to TSingleByteCharset");
  EXPECT_EQ(DecodeToWide(0, "", false), u"");
  EXPECT_EQ(EncodeFromWide(0, u"", false), "");
  EXPECT_EQ(DecodeToWide(1, "\xC3\xA9", true).size(), 1u);
  // 0xFF must widen unsigned; sign extension would give U+FFFF.
  EXPECT_EQ(RawToWide("A\xFF"), u"A\u00FF");
}
