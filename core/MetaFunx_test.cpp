#include "MetaFunx.h"

#include <gtest/gtest.h>

#include "BaseMeta.h"
#include "ConcatStrings.h"

namespace {

TEST(ConcatStrings, GrowsByItsStepAndKeepsTheText) {
  TConcatStrings buf(4);
  buf.Append("ab");  // 2 < 4 - 1: no growth
  EXPECT_EQ(buf.Capacity(), 4);
  buf.Append("cdefghijklmn");  // 14 reaches 3, 7, 11: grows to 16
  EXPECT_EQ(buf.Capacity(), 16);
  buf.Append('o');  // 15 reaches 16 - 1
  EXPECT_EQ(buf.Capacity(), 20);
  EXPECT_EQ(buf.GetString(), "abcdefghijklmno");
  EXPECT_EQ(buf.Count(), 15);
}

TEST(MetaFunx, EscapeMySQLString) {
  struct Case {
    std::string in;
    bool quotes;
    std::string out;
  } cases[] = {
      {"It's", true, "'It''s'"},
      {"It's", false, "It''s"},
      {std::string("a\0b", 3), false, "a\\0b"},
      {"\b\t\n\r\x1a", false, "\\b\\t\\n\\r\\Z"},
      {"say \"hi\" \\ ok", false, "say \\\"hi\\\" \\\\ ok"},
      {"", true, "''"},
      {"żółw", false, "żółw"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeMySQLString(c.in, c.quotes), c.out) << c.in;
}

TEST(MetaFunx, LineBreakTrimming) {
  struct Case {
    const char* name;
    std::string (*fn)(const std::string&);
    std::string in, out;
  } cases[] = {
      {"trailing CRLF pairs", StripTrailingCRLF, "a\r\n\r\n", "a"},
      {"a lone LF stays", StripTrailingCRLF, "a\r\n\n", "a\r\n\n"},
      {"leading CRLF pairs", StripLeadingCRLF, "\r\n\r\nb\r\n", "b\r\n"},
      {"both ends", StripCRLF, "\r\nx\r\n", "x"},
      {"leading blank lines", DeleteLeadingBlankLines, "  \r\n\t\r\nabc\r\ndef", "abc\r\ndef"},
      {"stops at text", DeleteLeadingBlankLines, "x\r\n\r\n", "x\r\n\r\n"},
      {"blank before the break stays", TrimRightWhitespace, "abc \r\n  ", "abc "},
      {"no break: blanks stay", TrimRightWhitespace, "abc  ", "abc  "},
      {"all breaks go", TrimRightWhitespace, "a\n\r\n \t", "a"},
      {"blank lines both ends", TrimBlankLines, " \r\nab\r\n ", "ab"},
      {"trim line breaks", TrimLineBreaks, "\r\n ab \t", "ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.fn(c.in), c.out) << c.name;
}

TEST(MetaFunx, NameSplittingAndJoining) {
  EXPECT_EQ(ExtractNamePart("dbo.t", "."), "t");
  EXPECT_EQ(ExtractPrefixPart("dbo.t", "."), "dbo");
  EXPECT_EQ(ExtractNamePart("a.", "."), "a.");
  EXPECT_EQ(ExtractPrefixPart("a.", "."), "");
  EXPECT_EQ(ExtractNamePart("f(a.b)", "."), "f(a.b)");
  EXPECT_EQ(ExtractPrefixPart("s.f(a.b)", "."), "s");
  EXPECT_EQ(QuoteDottedName("a..b", '`'), "`a`.`b`");
  EXPECT_EQ(QuoteDottedName(".a.", '`'), "`a`");
  EXPECT_EQ(QuoteDottedName("`a`.b", '`'), "`a`.b");
  EXPECT_EQ(QuoteDottedName("", '`'), "");
  EXPECT_EQ(PrefixName("t", "dbo", "."), "dbo.t");
  EXPECT_EQ(PrefixName("t", "", "."), "t");
  EXPECT_EQ(PrefixName("", "dbo", "."), "");
  EXPECT_EQ(LastPos("ab", "abcab"), 4u);
  EXPECT_EQ(LastPos("", "abc"), 0u);
  EXPECT_EQ(LastPos("x", "abc"), 0u);
  EXPECT_EQ(IntToStrPadded(7, 3, '0'), "007");
  EXPECT_EQ(IntToStrPadded(1234, 3, '0'), "1234");
  std::string text = "a,b,c";
  EXPECT_EQ(ExtractToken(text, ","), "a");
  EXPECT_EQ(text, "b,c");
  text = "last";
  EXPECT_EQ(ExtractToken(text, ","), "last");
  EXPECT_EQ(text, "");
  EXPECT_EQ(LocalizeMetaText("SNoItem", "No item"), "No item");
}

class TNearItems : public TMetaCollection {
 public:
  TNearItems() : TMetaCollection(nullptr, TMetaItemClass::Of<TMetaObject>()) {
    for (int i = 0; i < 120; ++i) Add()->SetName("n" + std::to_string(i));
  }
  int Scans = 0;
  TMetaNamedItem* FindItem(const std::string& name, const std::string& schema, bool ignoreCase) const override {
    ++const_cast<TNearItems*>(this)->Scans;
    return TMetaCollection::FindItem(name, schema, ignoreCase);
  }
};

TEST(MetaFunx, IndexOfMetaItemNearSearchesAWindowFirst) {
  TNearItems items;
  struct Case {
    const char* name;
    int hint;
    int wanted;
    bool fullScan;
  } cases[] = {
      {"at the hint", 10, 10, false}, {"50 after", 10, 60, false}, {"51 after", 10, 61, true},
      {"5 before", 60, 55, false},    {"6 before", 60, 54, true},  {"hint out of range", 500, 3, true},
      {"negative hint", -1, 3, true},
  };
  for (const auto& c : cases) {
    items.Scans = 0;
    EXPECT_EQ(IndexOfMetaItemNear(items, "n" + std::to_string(c.wanted), "", c.hint), c.wanted) << c.name;
    EXPECT_EQ(items.Scans > 0, c.fullScan) << c.name;
  }
  EXPECT_EQ(IndexOfMetaItemNear(items, "absent", "", 5), -1);
}

}  // namespace
