/*
 * Exercises language sources built from INI text in memory and the manager with its built-in
 * languages. The parsing tests go through SourceOf and Read, so each works on a source of its own.
 * NoLanguageAnswersTheDefault and BuiltinLanguages both use the manager that GetQBLanguageManager
 * returns; the first expects no current language, so the second has to set the index back to -1
 * before it ends.
 */
#include "zqQBLocalizer.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TzqQBLanguageSourceIniFile> SourceOf(const std::string& text) {
  auto s = std::make_unique<TzqQBLanguageSourceIniFile>();
  // Loading comes first because ReadGeneralSettings takes CharSet and BiDiMode from the loaded
  // text.
  s->Ini().LoadFromText(text);
  s->ReadGeneralSettings();
  return s;
}

// No INI text in these tests contains the default, so an absent key can be told from one that is
// present but empty.
std::string Read(const TzqQBLanguageSourceBase& s, const std::string& section, const std::string& key,
                 const std::string& def = "<default>") {
  std::string v;
  s.ReadString(section, key, v, def);
  return v;
}

TEST(Localizer, NoLanguageAnswersTheDefault) {
  auto& loc = GetQBLocalizer();
  EXPECT_EQ(loc.GetSectionName(), "Zelquist");
  EXPECT_EQ(GetQBLanguageManager().CurrentSource(), nullptr);
  EXPECT_EQ(GetQBLanguageManager().CurrentIndex(), -1);
  EXPECT_EQ(loc.GetWideString("zqQBNoSyntaxProvider", "Syntax provider is not specified"),
            "Syntax provider is not specified");
  TStringList def{"a", "b"}, target{"x"};
  loc.GetStrings("Items", target, &def);
  EXPECT_EQ(target.Text(), def.Text());
  loc.GetStrings("Items", target, nullptr);
  EXPECT_EQ(target.Count(), 0);
}

TEST(Localizer, IniParsing) {
  auto s = SourceOf(
      "ignored=before any section\r\n"
      "[ Sec ]\r\n"
      "  name  =  value  \r\n"
      "; comment=no\r\n"
      "\r\n"
      "bare line\r\n"
      "Empty=\r\n");
  EXPECT_EQ(Read(*s, "SEC", "name"), "value");      // section names ignore case
  EXPECT_EQ(Read(*s, "sec", "NAME"), "<default>");  // key names do not
  EXPECT_EQ(Read(*s, "sec", "ignored"), "<default>");
  EXPECT_EQ(Read(*s, "sec", "; comment"), "<default>");
  EXPECT_EQ(Read(*s, "sec", "Empty"), "");  // present and empty is not the default
  EXPECT_EQ(Read(*s, "nosuch", "name"), "<default>");
}

TEST(Localizer, MultiLineTexts) {
  auto s = SourceOf(
      "[Zelquist]\n"
      "Gap.0=first\n"
      "Gap.2=third\n"
      "Two=zero\n"
      "Two.1=one\n"
      "zqQBUnexpectedToken=Unexpected token \"%s\"\n"
      "zqQBUnexpectedTokenAt=Unexpected token \"%s\" at line %d, pos %d\n"
      "Odd.x=never\n");
  // Number 1 is absent between Gap.0 and Gap.2, so it reads as an empty line and "third" stays the
  // third line.
  EXPECT_EQ(Read(*s, "Zelquist", "Gap"), "first\r\n\r\nthird");
  EXPECT_EQ(Read(*s, "Zelquist", "Two"), "zero\r\none");
  // zqQBUnexpectedTokenAt begins with the same letters, but only a dot and a number after the full
  // key make a further line of a text.
  EXPECT_EQ(Read(*s, "Zelquist", "zqQBUnexpectedToken"), "Unexpected token \"%s\"");
  EXPECT_EQ(Read(*s, "Zelquist", "Odd"), "<default>");
}

TEST(Localizer, WideTextsAndGeneralSettings) {
  auto s = SourceOf(
      "[General Settings]\n"
      "CharSet=russian_charset\n"
      "BiDiMode=bidilefttoright\n"
      "[Zelquist]\n"
      "Absent==\\?\n"
      "Utf8=\xEF\xBB\xBF\xD0\x9F\n"
      "Cp1251=\xCF\n");
  EXPECT_EQ(s->CharSet, 204);
  EXPECT_EQ(s->GetCodePage(), 1251);
  EXPECT_TRUE(s->RightToLeft);  // only the exact "BiDiLeftToRight" reads left to right
  std::string v;
  // The value after the first equals sign is =\?, which ReadWideString answers with the default.
  s->ReadWideString("Zelquist", "Absent", v, "dflt");
  EXPECT_EQ(v, "dflt");
  // The leading bytes EF BB BF mark the value as UTF-8; they are dropped from the result and code
  // page 1251 is not applied.
  s->ReadWideString("Zelquist", "Utf8", v, "dflt");
  EXPECT_EQ(v, "\xD0\x9F");
  // Without that mark the single byte CF is decoded through code page 1251 to U+041F, which is D0
  // 9F in UTF-8.
  s->ReadWideString("Zelquist", "Cp1251", v, "dflt");
  EXPECT_EQ(v, "\xD0\x9F");  // the same Cyrillic letter
  s->WriteWideString("Zelquist", "Round", "line \xE2\x82\xAC");
  s->ReadWideString("Zelquist", "Round", v, "dflt");
  EXPECT_EQ(v, "line \xE2\x82\xAC");

  auto hebrew = SourceOf("[General Settings]\nCharSet=HEBREW_CHARSET\n");
  EXPECT_TRUE(hebrew->RightToLeft);
  auto unknown = SourceOf("[General Settings]\nCharSet=NO_SUCH\n");
  EXPECT_EQ(unknown->CharSet, 1);
  EXPECT_FALSE(unknown->RightToLeft);
}

TEST(Localizer, StringListsKeepTheDesignCount) {
  auto s = SourceOf("[TForm]\nlist.Item2=two\nlist.Item0=zero\nlist.Itemx=no\n");
  TStringList def{"d0", "d1", "d2", "d3"}, target;
  s->ReadStrings("TForm", "list", &def, target);
  // Items are taken by rising number and packed: Item0 and Item2 fill positions 0 and 1, then d2
  // and d3 complete the four default entries. Itemx has no number and is ignored.
  EXPECT_EQ(target.ToVector(), (std::vector<std::string>{"zero", "two", "d2", "d3"}));
  s->WriteStrings("TForm", "list", TStringList{"p", "q"});
  s->ReadStrings("TForm", "list", &def, target);
  // If Item2 of the loaded text survived the write, position 2 would read "two" instead of "d2".
  EXPECT_EQ(target.ToVector(), (std::vector<std::string>{"p", "q", "d2", "d3"}));

  s->WriteString("TForm", "Text", "a\r\nb");
  EXPECT_EQ(Read(*s, "TForm", "Text"), "a\r\nb");
  s->WriteString("TForm", "Text", "single");
  // The shorter text has to replace both lines of the earlier one, or the old second line would be
  // joined on again.
  EXPECT_EQ(Read(*s, "TForm", "Text"), "single");
  s->DeleteKey("TForm", "Text");
  EXPECT_EQ(Read(*s, "TForm", "Text"), "<default>");
}

TEST(Localizer, BuiltinLanguages) {
  auto& m = GetQBLanguageManager();
  ASSERT_EQ(m.Count(), 12);
  EXPECT_EQ(m.DefaultSource(), nullptr);
  EXPECT_EQ(m.Source(0)->Name, "English");
  EXPECT_EQ(m.Source(4)->Name, "Chinese");
  EXPECT_EQ(m.Source(4)->CharSet, 134);
  EXPECT_EQ(m.Source(8)->CharSet, 128);

  const auto* english = m.Source(0);
  EXPECT_EQ(Read(*english, "Zelquist", "zqQBErrorExecQuery"), "Error executing query:\r\n%s\r\nMessage:\r\n%s");
  EXPECT_EQ(Read(*english, "Zelquist", "zqQBUnexpectedTokenAt"), "Unexpected token \"%s\" at line %d, pos %d");
  EXPECT_EQ(Read(*english, "TzqAddObjectForm", "pBottom.bAdd.Caption"), "&Add Object");
  EXPECT_EQ(Read(*english, "Zelquist", "zqQBExpressionBuilder"), "<default>");

  // Every translated file holds the English file's keys.
  TzqMemIniFile en;
  en.LoadFromText(TzqResources::Find("LANGUAGE", "ENGLISH.LNG"));
  TStringList enLines;
  en.ReadSection("Zelquist", enLines);
  for (int i = 1; i < m.Count(); ++i) {
    for (int k = 0; k < enLines.Count(); ++k) {
      std::string key = enLines.Names(k);
      std::string v;
      m.Source(i)->ReadWideString("Zelquist", key, v, "<missing>");
      EXPECT_NE(v, "<missing>") << m.Source(i)->Name << " " << key;
    }
  }
  std::string v;
  m.Source(1)->ReadWideString("TzqLinkPropsForm", "pButtons.bCancel.Caption", v, "");
  EXPECT_EQ(v, "Abbrechen");

  // Choosing a language localizes the attached localizers.
  TzqQBLocalizerStandalone local(m, "Zelquist");
  int localized = 0;
  local.AddLocalizeHandler([&](TzqQBLocalizerBase*) { ++localized; });
  m.SetCurrentIndex(1);
  EXPECT_EQ(localized, 1);
  EXPECT_EQ(local.GetWideString("zqQBObjectTypeTable", "Table"), "Tabelle");
  m.SetCurrentIndex(-1);
  EXPECT_EQ(local.GetWideString("zqQBObjectTypeTable", "Table"), "Table");
  // With twelve languages the valid indexes run from -1 to 11. The rejected call must not localize
  // either, or the count of 3 below would be off.
  EXPECT_THROW(m.SetCurrentIndex(12), Exception);

  // A removed handler is not called again, also when an earlier handler removes it while
  // the localizer localizes.
  int second = 0;
  // The first handler is added before the second has an id, so it captures this variable by
  // reference and reads it only when it runs.
  int secondId = -1;
  const int firstId = local.AddLocalizeHandler([&](TzqQBLocalizerBase* l) { l->RemoveLocalizeHandler(secondId); });
  secondId = local.AddLocalizeHandler([&](TzqQBLocalizerBase*) { ++second; });
  m.SetCurrentIndex(1);
  EXPECT_EQ(second, 0);
  // The three passes are index 1, index -1 and index 1 again.
  EXPECT_EQ(localized, 3);
  local.RemoveLocalizeHandler(firstId);
  m.SetCurrentIndex(-1);
  EXPECT_EQ(localized, 4);
}

// Uses a manager of its own, and the count of 0 shows that a language whose resource is not found
// leaves no entry behind.
TEST(Localizer, MissingResource) {
  TzqQBLanguageManager m;
  EXPECT_THROW(m.AddResourceLanguage("Klingon", "KLINGON.LNG", false), EResNotFound);
  EXPECT_EQ(m.Count(), 0);
}

}  // namespace
