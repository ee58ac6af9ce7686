/*
 * Pins down the exact output of the text routines, mostly through tables of input and expected
 * result that name the failing case. Blanks, line ends and punctuation are part of the expected
 * texts, so a change of wording or spacing in the routines fails here. The last test covers
 * TStringBuilder, whose capacity and growth step are checked as exact numbers.
 */
#include "TextFunx.h"

#include <gtest/gtest.h>

#include "Exception.h"
#include "StringBuilder.h"
#include "StringList.h"

TEST(TextFunx, NamedTextAndFormatting) {
  EXPECT_EQ(NamedText("sCompleted", "Completed"), "Completed");
  // A literal and a std::string are mixed to show that both arrive as text.
  EXPECT_EQ(NamedTextFmt("sCopyDataFmt", "Copying data from %s to %s...", "src", std::string("dst")),
            "Copying data from src to dst...");
  struct Case {
    const char* fmt;
    std::vector<TFormatArg> args;
    const char* expected;
  };
  // The number 9000000000 does not fit in 32 bits, so it shows that a plain "%d" prints 64-bit
  // values. "%lld %zu" shows that length letters are skipped, and the null pointer that it formats
  // as empty text.
  const Case cases[] = {
      {"%d of %d", {2, 3}, "2 of 3"},
      {"%d", {int64_t(9000000000LL)}, "9000000000"},
      {"%5d|%-4d|%03d", {7, 8, 9}, "    7|8   |009"},
      {"%x %X", {255, 255}, "ff FF"},
      {"%lld %zu", {int64_t(-1), size_t(2)}, "-1 2"},
      {"%.2f %g", {2.5, 0.5}, "2.50 0.5"},
      {"%f", {3}, "3.000000"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%.0n", {-1000}, "-1,000"},
      {"%*d", {4, 1}, "   1"},
      {"100%% %s", {"sure"}, "100% sure"},
      {"%.3s", {"abcdef"}, "abc"},
      {"[%s]", {static_cast<const char*>(nullptr)}, "[]"},
      {"%s", {std::string_view("view")}, "view"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatText(c.fmt, c.args), c.expected) << c.fmt;

  struct Bad {
    const char* fmt;
    std::vector<TFormatArg> args;
  };
  // In order: wrong types, a missing second argument, a text for a float, a format that ends too
  // early, and two letters that are not supported.
  const Bad bad[] = {
      {"%d", {"text"}}, {"%s", {5}}, {"%s %s", {"one"}}, {"%f", {"x"}}, {"trailing %", {}}, {"%q", {1}}, {"%p", {1}},
  };
  for (const auto& b : bad) {
    try {
      FormatText(b.fmt, b.args);
      // Reached only when nothing was thrown; without it such a case would pass unnoticed.
      ADD_FAILURE() << "no exception for " << b.fmt;
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Format '") + b.fmt + "' invalid or incompatible with argument");
    }
  }
}

TEST(TextFunx, DurationText) {
  struct Case {
    int64_t ms;
    const char* text;
  };
  // 9999 and 10000 sit on both sides of the limit for milliseconds; 60500 loses its half second,
  // and 90000000 stays in hours as 25h.
  const Case cases[] = {
      {0, "0msec"},      {5250, "5s 250msec"},   {9999, "9s 999msec"},     {10000, "10s "},  {61000, "1m 1s "},
      {60500, "1m 0s "}, {3723000, "1h 2m 3s "}, {90000000, "25h 0m 0s "}, {999, "999msec"},
  };
  for (const auto& c : cases) EXPECT_EQ(DurationText(c.ms), c.text) << c.ms;
}

TEST(TextFunx, CopySummaryText) {
  // All 3 were processed and 2 succeeded, so the failed line shows 3 - 2 = 1.
  EXPECT_EQ(CopySummaryText(3, 3, 2, 5250, false),
            "Data copying process is completed with error(s)!\r\n2 of 3 object(s) has been copied successfully.\r\n"
            "1 object(s) has been failed.\r\nTotal time: 5s 250msec");
  // Only 2 of 3 were processed and neither failed, so the failed line is absent while the heading
  // still reports errors.
  EXPECT_EQ(CopySummaryText(3, 2, 2, 0, false),
            "Data copying process is completed with error(s)!\r\n2 of 3 object(s) has been copied successfully.\r\n"
            "Total time: 0msec");
  EXPECT_EQ(CopySummaryText(2, 2, 2, 61000, false),
            "Data copying process is completed successfully!\r\n2 of 2 object(s) has been copied successfully.\r\n"
            "Total time: 1m 1s ");
  // All objects succeeded, yet the interruption decides the heading. The 22 characters are its 20
  // plus CR LF.
  EXPECT_EQ(CopySummaryText(2, 2, 2, 0, true).substr(0, 22), "Interrupted by user!\r\n");
}

TEST(TextFunx, SmallHelpers) {
  EXPECT_EQ(AppendWithSeparator("", "a", ", "), "a");
  EXPECT_EQ(AppendWithSeparator("a", "b", ", "), "a, b");
  EXPECT_EQ(TrimTrailingBlanks("ab \t\r\n"), "ab");
  // Code 1 lies below 32 and is trimmed like a blank.
  EXPECT_EQ(TrimTrailingBlanks(" \x01"), "");
  EXPECT_FALSE(StringsHasText(TStringList{"", "  ", "\t"}));
  EXPECT_TRUE(StringsHasText(TStringList{"", " x"}));
  EXPECT_TRUE(EndsWithText("::text", "a::TEXT", true));
  EXPECT_FALSE(EndsWithText("::text", "a::TEXT", false));
  EXPECT_FALSE(EndsWithText("long suffix", "short", true));
  EXPECT_TRUE(EndsWithReverse("abc", "xabc"));
  EXPECT_TRUE(EndsWithReverse("xabc", "abc")) << "only the common length is compared";
  EXPECT_FALSE(EndsWithReverse("abd", "xabc"));

  // The array has no terminating zero, so the routine must rely on the count; the comparison also
  // gives a length to keep the two zeros written at the end.
  char a[] = {'a', ' ', 'b', ' ', ' '};
  TrimTrailingSpacesA(a, 5);
  EXPECT_EQ(std::string(a, 5), std::string("a b\0\0", 5));
  // The last space becomes 0, then the tab stops the loop, so the space after "x" stays.
  char16_t w[] = {u'x', u' ', u'\t', u' '};
  TrimTrailingSpacesW(w, 4);
  EXPECT_EQ(std::u16string(w, 4), std::u16string(u"x \t\0", 4)) << "only code 32 is trimmed";

  EXPECT_TRUE(IsIdentStartChar('_'));
  EXPECT_FALSE(IsIdentStartChar('1'));
  EXPECT_TRUE(NameRulesCaseSensitive(1));
  EXPECT_FALSE(NameRulesCaseSensitive(0));
  EXPECT_EQ(MaxTableNameLength(0), 18);
  EXPECT_EQ(MaxFieldNameLength(2), 128);
  EXPECT_TRUE(IsValidNameChar('9', 0));
  EXPECT_FALSE(IsValidNameStartChar('_', 0));
}

TEST(TextFunx, ScanDollarQuote) {
  struct Case {
    const char* name;
    std::string text;
    int start;
    bool result;
    int endPos;  // with stop = text length
  };
  // In the case of the other tag, positions 7 and 9 are both "$" with a blank between them. Only
  // the comparison with the tag "a" rejects this pair, and the search goes on to the delimiter
  // that ends at 11. In the empty-tag case the closing pair is at 11 and 12.
  const Case cases[] = {
      {"tagged and closed", "$a$ body $a$ rest", 1, true, 12},
      {"tagged, not closed", "$a$ body", 1, true, 8},
      {"tag starting with a digit", "$1$x$1$", 1, false, 0},
      {"empty tag closed by the next $$", "x $$ it's $$;", 3, true, 12},
      {"other tag does not close", "$a$ $b$ $a$", 1, true, 11},
      {"not a dollar", "a$b$", 1, false, 0},
      {"bad character in tag", "$a-b$ x", 1, false, 0},
      {"no end of tag", "$abc", 1, false, 0},
      {"at the stop position", "$", 1, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at -1, so the expected 0 proves that a false result sets it.
    int endPos = -1;
    EXPECT_EQ(ScanDollarQuote(c.text, c.start, static_cast<int>(c.text.size()), endPos), c.result);
    EXPECT_EQ(endPos, c.endPos);
  }
  int endPos = -1;
  // The closing tag takes positions 7 to 9, so with stop 7 it is never complete and the string
  // counts as open.
  EXPECT_TRUE(ScanDollarQuote("$a$ x $a$", 1, 7, endPos));
  EXPECT_EQ(endPos, 7) << "the closing tag lies beyond stop";
}

TEST(StringBuilder, GrowsByQuadruplingSteps) {
  TStringBuilder b(16);
  EXPECT_EQ(b.Capacity(), 16u);
  const std::string hundred(100, 'x');
  b.Append(hundred);
  EXPECT_EQ(b.GrowBy(), 1024u);
  // 272 is 16 + 256: steps of 16 and 64 would reach only 32 and 80, too little for 100 characters.
  // The next step expected above, 1024, is again four times larger.
  EXPECT_EQ(b.Capacity(), 272u);
  EXPECT_EQ(b.Length(), 100u);
  b.AppendWide(u"é€");
  EXPECT_EQ(b.Length(), 104u);
  EXPECT_EQ(b.ToString().substr(0, 100), hundred);
  b.Clear();
  // Clear must bring back the first capacity and step, not just empty the text.
  EXPECT_EQ(b.Capacity(), 16u);
  EXPECT_EQ(b.GrowBy(), 16u);
  EXPECT_EQ(b.Length(), 0u);
  b.AppendWide(u"wide");
  b.Append("");
  EXPECT_EQ(b.ToWideString(), u"wide");

  // Four times zero is still zero, so growth from an empty start needs a step of its own.
  TStringBuilder empty(0);
  empty.Append("abc");
  EXPECT_EQ(empty.ToString(), "abc") << "a builder without a first capacity still grows";
}
