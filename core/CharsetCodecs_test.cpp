#include "CharsetCodecs.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <map>
#include <optional>
#include <thread>

namespace {

using CS = TSingleByteCharset;

// The code point glibc's iconv gives for one byte, or 0 when it gives none.
std::optional<char16_t> IconvByte(const char* codePage, uint8_t byte) {
  iconv_t cd = iconv_open("UTF-16LE", codePage);
  if (cd == iconv_t(-1)) return std::nullopt;
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* ip = in;
  char* op = out;
  size_t il = 1, ol = sizeof out;
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == size_t(-1) || sizeof out - ol != 2) return char16_t(0);
  return char16_t(uint8_t(out[0]) | (uint8_t(out[1]) << 8));
}

struct StandardCase {
  CS set;
  const char* codePage;
  // byte -> expected table value, where it differs from the code page
  std::map<int, char16_t> differences;
};

}  // namespace

// Every set against the standard code page of the same name: equal except where the
// server's table differs (the tables are checked against the server itself beside the MySQL
// engine's tests). Macroman's two entries are glibc's: its MACINTOSH table predates Apple's
// mapping of 0xC6 and 0xF0.
TEST(CharsetCodecs, TablesAgreeWithStandardCodePages) {
  const StandardCase cases[] = {
      {CS::csASCII, "ASCII", {}},
      {CS::csLatin1, "CP1252", {{0x81, 0x81}, {0x8D, 0x8D}, {0x8F, 0x8F}, {0x90, 0x90}, {0x9D, 0x9D}}},
      {CS::csCp1250, "CP1250", {}},
      {CS::csCp1251, "CP1251", {}},
      {CS::csCp1256,
       "CP1256",
       {{0x8A, 0}, {0x8F, 0}, {0x98, 0}, {0x9A, 0}, {0x9F, 0}, {0xAA, 0}, {0xC0, 0}, {0xFF, 0}}},
      {CS::csCp1257, "CP1257", {}},
      {CS::csCp850, "CP850", {}},
      {CS::csCp852, "CP852", {}},
      {CS::csCp866, "CP866", {{0xFC, 0x207F}, {0xFD, 0x00B2}}},
      {CS::csGreek, "ISO-8859-7", {{0xA1, 0x02BD}, {0xA2, 0x02BC}, {0xA4, 0}, {0xA5, 0}, {0xAA, 0}}},
      {CS::csHebrew, "ISO-8859-8", {{0xAF, 0x203E}}},
      {CS::csHp8, "HP-ROMAN8", {}},
      {CS::csKoi8r, "KOI8-R", {}},
      {CS::csKoi8u, "KOI8-U", {{0x95, 0x2022}}},
      {CS::csLatin2, "ISO-8859-2", {}},
      {CS::csLatin5, "ISO-8859-9", {}},
      {CS::csLatin7, "ISO-8859-13", {}},
      {CS::csMacce, "MAC-CENTRALEUROPE", {}},
      {CS::csMacroman, "MACINTOSH", {{0xC6, 0x2206}, {0xF0, 0xF8FF}}},
  };
  for (const auto& c : cases) {
    const char16_t* table = CharsetTable(c.set);
    ASSERT_NE(table, nullptr) << GetCharsetName(c.set);
    for (int b = 0; b < 256; ++b) {
      std::optional<char16_t> std = IconvByte(c.codePage, uint8_t(b));
      ASSERT_TRUE(std) << "iconv lacks " << c.codePage;
      auto d = c.differences.find(b);
      char16_t expected = d != c.differences.end() ? d->second : *std;
      EXPECT_EQ(unsigned(table[b]), unsigned(expected)) << GetCharsetName(c.set) << " byte " << std::hex << b;
    }
  }
}

TEST(CharsetCodecs, SetsWithoutStandardCodePage) {
  struct {
    CS set;
    std::map<int, char16_t> rows;
  } cases[] = {
      {CS::csArmscii8,
       {{0xA2, 0x00A7},
        {0xB0, 0x055B},
        {0xC0, 0x0538},
        {0xE0, 0x0548},
        {0xFF, 0x0027},
        {0xA5, 0x0028},
        {0xA4, 0x0029},
        {0xAB, 0x002C},
        {0xAC, 0x002D}}},
      {CS::csDec8, {{0xA0, 0xA0}, {0xA1, 0xA1}, {0xA2, 0xA2}, {0xFF, 0}}},
      {CS::csGeostd8, {{0xC0, 0x10D0}, {0xE0, 0x10ED}}},
      {CS::csKeybcs2, {{0xA0, 0x00E1}, {0xB0, 0x2591}, {0xC0, 0x2514}, {0xE0, 0x03B1}, {0xFF, 0x00A0}}},
      {CS::csSwe7,
       {{0x40, u'É'},
        {0x5B, u'Ä'},
        {0x5C, u'Ö'},
        {0x5D, u'Å'},
        {0x5E, u'Ü'},
        {0x60, u'é'},
        {0x7B, u'ä'},
        {0x7C, u'ö'},
        {0x7D, u'å'},
        {0x7E, u'ü'},
        {0x7F, 0},
        {0x80, 0},
        {0xFF, 0}}},
  };
  for (const auto& c : cases) {
    const char16_t* table = CharsetTable(c.set);
    for (auto [b, v] : c.rows) EXPECT_EQ(unsigned(table[b]), unsigned(v)) << GetCharsetName(c.set) << " " << b;
    if (c.set != CS::csSwe7) {
      for (int b = 0; b < 0x80; ++b) EXPECT_EQ(table[b], char16_t(b)) << GetCharsetName(c.set) << " " << b;
    }
  }
}

// Every set, every byte: decode, encode back, decode again gives the same character; the
// byte that comes back is the lowest one with that character (itself when unshared).
TEST(CharsetCodecs, EveryByteRoundTripsInEverySet) {
  for (int s = 0; s < SingleByteCharsetCount; ++s) {
    auto set = static_cast<CS>(s);
    uint8_t all[256];
    for (int b = 0; b < 256; ++b) all[b] = uint8_t(b);
    std::u16string wide = CharsetDecode(set, all, 256);
    ASSERT_EQ(wide.size(), 256u);
    std::map<char16_t, int> lowest;
    lowest[0] = 0;  // U+0000 is always byte 0
    for (int b = 1; b < 256; ++b)
      if (wide[b] != 0) lowest.emplace(wide[b], b);
    for (int b = 0; b < 256; ++b) {
      char16_t c = wide[b];
      if (c == 0 && b != 0) continue;  // no character: nothing to encode
      std::string back = CharsetEncode(set, &c, 1, true);
      ASSERT_EQ(back.size(), 1u);
      uint8_t nb = uint8_t(back[0]);
      EXPECT_EQ(CharsetDecode(set, &nb, 1)[0], c) << GetCharsetName(set) << " byte " << b;
      EXPECT_EQ(nb, lowest[c]) << GetCharsetName(set) << " byte " << b;
    }
  }
  // Armscii8's copies of ASCII punctuation above 0x7F read as it, and it is written as ASCII,
  // which is what the SQL of a script needs.
  const std::u16string punctuation = u"'(),-.";
  EXPECT_EQ(CharsetEncode(CS::csArmscii8, punctuation.data(), punctuation.size(), true), "'(),-.");
  const uint8_t copies[] = {0xA5, 0xFF};
  EXPECT_EQ(CharsetDecode(CS::csArmscii8, copies, 2), u"('");
  EXPECT_EQ(CharsetTable(static_cast<CS>(SingleByteCharsetCount)), nullptr);
}

TEST(CharsetCodecs, UnmappableCharacters) {
  std::u16string text = u"a\u0152b";
  EXPECT_EQ(CharsetEncode(CS::csCp1251, text.data(), text.size(), false), "a?b");
  try {
    CharsetEncode(CS::csCp1251, text.data(), text.size(), true);
    FAIL() << "no error";
  } catch (const ECharsetConvertionError& e) {
    EXPECT_STREQ(e.what(), "Unicode code point $152 has no equivalent in cp1251");
    EXPECT_EQ(e.CodePoint(), U'\u0152');
  }
  std::u16string emoji = u"x\U0001F600y";  // one character, two code units
  EXPECT_EQ(CharsetEncode(CS::csLatin2, emoji.data(), emoji.size(), false), "x?y");
  EXPECT_EQ(CharsetEncode(CS::csLatin1, emoji.data(), emoji.size(), false), "x?y");
  try {
    CharsetEncode(CS::csLatin1, emoji.data(), emoji.size(), true);
    FAIL() << "no error";
  } catch (const ECharsetConvertionError& e) {
    EXPECT_STREQ(e.what(), "Unicode code point $1F600 has no equivalent in Latin1");
  }
  char16_t lone = 0xD800, ffff = 0xFFFF;
  EXPECT_EQ(CharsetEncode(CS::csKoi8r, &lone, 1, false), "?");
  for (int s = 0; s < SingleByteCharsetCount; ++s)
    EXPECT_EQ(CharsetEncode(static_cast<CS>(s), &ffff, 1, false), "?") << s;
}

TEST(CharsetCodecs, ReverseTableBuiltOnceAcrossThreads) {
  std::vector<const uint8_t*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&seen, i] {
      seen[i] = CharsetReverseTable(CS::csKeybcs2);
      char16_t c = 0x03B1;
      EXPECT_EQ(CharsetEncode(CS::csKeybcs2, &c, 1, true), "\xE0");
    });
  for (auto& t : threads) t.join();
  for (const uint8_t* p : seen) EXPECT_EQ(p, seen[0]);
  EXPECT_EQ(seen[0][0], 0);
}
