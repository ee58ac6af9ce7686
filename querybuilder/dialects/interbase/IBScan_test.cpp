/*
 * Runs the InterBase scanner over short texts and compares the tokens it returns with written-out
 * lists. Most checks are rows of one table: each row becomes a test of its own, and ScanAll turns
 * its text into pairs of kind and text for a single comparison. Those pairs carry no places, so
 * position, line and column are checked by separate tests that read the scanner's tokens directly.
 * The last test turns the two skip switches off one at a time.
 */
#include "IBScan.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "IBTokens.h"

namespace {
using namespace IBTok;
using Tokens = std::vector<std::pair<int, std::string>>;

// The defaults drop blanks and comments, so a table row lists neither unless a broken form makes
// them part of an error token. The end token is checked here and left out of the result, which
// keeps it out of the expected lists.
Tokens ScanAll(const std::string& text, bool skip = true, bool comments = true) {
  IBScanner s;
  // Both switches are set before Scan, so that they are in force while the text is read.
  s.SkipIgnorable = skip;
  s.SkipComments = comments;
  s.Scan(text);
  Tokens out;
  // Stops one short of the count: "a b" gives a, b and the end token, so i takes 0 and 1.
  for (int i = 0; i + 1 < s.GetTokenCount(); ++i) out.emplace_back(s.GetToken(i).Kind, s.GetToken(i).Text);
  // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value;
  // after a failure the list still goes back to the caller.
  EXPECT_EQ(s.GetToken(s.GetTokenCount() - 1).Kind, EndOfText) << text;
  return out;
}

struct Case {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* Name;
  // A std::string and not a char pointer, because a row may hold a zero character; such a row must
  // give the length, as code_zero does with 3.
  std::string Text;
  Tokens Expected;
};

// Kinds are written as numbers where the numbering itself is what the case shows.
const Case kCases[] = {
    {"keywords_keep_their_case",
     "SELECT Select Select1 selectx",
     {{227, "SELECT"}, {227, "Select"}, {Identifier, "Select1"}, {Identifier, "selectx"}}},
    {"keywords_between_symbols",
     "FIRST SKIP TRUE FALSE action yearday",
     {{292, "FIRST"}, {293, "SKIP"}, {295, "TRUE"}, {296, "FALSE"}, {8, "action"}, {287, "yearday"}}},
    {"db_key_in_any_case",
     "rdb$db_key RDB$DB_KEY a$b_1",
     {{206, "rdb$db_key"}, {206, "RDB$DB_KEY"}, {Identifier, "a$b_1"}}},
    {"names_begin_with_a_letter", "_a $a", {{NoSymbol, "_"}, {Identifier, "a"}, {NoSymbol, "$"}, {Identifier, "a"}}},
    {"hex_strings",
     "0x1F 0X1f 0xg 0x1fg",
     {{HexNumber, "0x1F"},
      {HexNumber, "0X1f"},
      {NoSymbol, "0x"},
      {Identifier, "g"},
      {HexNumber, "0x1f"},
      {Identifier, "g"}}},
    {"integers", "007 00 12", {{IntegerNumber, "007"}, {IntegerNumber, "00"}, {IntegerNumber, "12"}}},
    {"reals",
     "1. .5 1.5 1e5 1.5E-3 1.e5 0e5",
     {{RealNumber, "1."},
      {RealNumber, ".5"},
      {RealNumber, "1.5"},
      {RealNumber, "1e5"},
      {RealNumber, "1.5E-3"},
      {RealNumber, "1.e5"},
      {RealNumber, "0e5"}}},
    {"broken_exponents",
     "1e 1e+ 1.5e- 1ea",
     {{NoSymbol, "1e"}, {NoSymbol, "1e+"}, {NoSymbol, "1.5e-"}, {NoSymbol, "1e"}, {Identifier, "a"}}},
    {"dots_and_numbers",
     ".e5 1.2.3 12E+03x",
     {{Dot, "."},
      {Identifier, "e5"},
      {RealNumber, "1.2"},
      {RealNumber, ".3"},
      {RealNumber, "12E+03"},
      {Identifier, "x"}}},
    {"dot_star", "t.* t.1", {{Identifier, "t"}, {DotStar, ".*"}, {Identifier, "t"}, {RealNumber, ".1"}}},
    {"bars",
     "a||b a|b",
     {{Identifier, "a"}, {Concat, "||"}, {Identifier, "b"}, {Identifier, "a"}, {NoSymbol, "|"}, {Identifier, "b"}}},
    {"bang_operators",
     "!= !> !< ! a !a",
     {{BangEqual, "!="},
      {NotGreater, "!>"},
      {NotLess, "!<"},
      {NoSymbol, "!"},
      {Identifier, "a"},
      {NoSymbol, "!"},
      {Identifier, "a"}}},
    {"comparison_pairs",
     "< > >< == <= >= <>",
     {{Less, "<"},
      {Greater, ">"},
      {Greater, ">"},
      {Less, "<"},
      {Equal, "="},
      {Equal, "="},
      {LessEqual, "<="},
      {GreaterEqual, ">="},
      {NotEqual, "<>"}}},
    {"characters_outside_the_forms",
     "@#%&[\\]^}`\xc2\xa0",
     {{NoSymbol, "@"},
      {NoSymbol, "#"},
      {NoSymbol, "%"},
      {NoSymbol, "&"},
      {NoSymbol, "["},
      {NoSymbol, "\\"},
      {NoSymbol, "]"},
      {NoSymbol, "^"},
      {NoSymbol, "}"},
      {NoSymbol, "`"},
      {NoSymbol, "\xc2\xa0"}}},
    {"code_zero", std::string("a\0b", 3), {{Identifier, "a"}, {NoSymbol, std::string(1, '\0')}, {Identifier, "b"}}},
    {"no_binary_strings", "x'0A'", {{Identifier, "x"}, {StringLiteral, "'0A'"}}},
    {"date_time_escapes",
     "{d '2001-01-31'} {ts'2001-01-31 10:00:00'} { d '2001-01-31' } {T N'10:00'} {d 'a''b'}",
     {{OdbcDateTimeLiteral, "{d '2001-01-31'}"},
      {OdbcDateTimeLiteral, "{ts'2001-01-31 10:00:00'}"},
      {OdbcDateTimeLiteral, "{ d '2001-01-31' }"},
      {OdbcDateTimeLiteral, "{T N'10:00'}"},
      {OdbcDateTimeLiteral, "{d 'a''b'}"}}},
    {"broken_escapes",
     "{d  '2001-01-31'} {x}",
     {{NoSymbol, "{d "},
      {StringLiteral, "'2001-01-31'"},
      {NoSymbol, "}"},
      {NoSymbol, "{"},
      {Identifier, "x"},
      {NoSymbol, "}"}}},
    {"strings_and_names",
     "'it''s' \"My Col\" \"a\"\"b\"",
     {{StringLiteral, "'it''s'"}, {QuotedIdentifier, "\"My Col\""}, {QuotedIdentifier, "\"a\"\"b\""}}},
    {"open_string", "a = 'abc", {{Identifier, "a"}, {Equal, "="}, {NoSymbol, "'abc"}}},
    {"open_name", "a \"b c", {{Identifier, "a"}, {NoSymbol, "\"b c"}}},
    {"empty_name", "\"\"", {{NoSymbol, "\"\""}}},
    {"comments", "a/**/b a -- note\nb", {{Identifier, "a"}, {Identifier, "b"}, {Identifier, "a"}, {Identifier, "b"}}},
    {"nested_comments", "a /* x /* y */ z */ b /*/ x */ y", {{Identifier, "a"}, {Identifier, "b"}, {Identifier, "y"}}},
    {"open_comments_are_error_tokens", "a /* x /* y */ b", {{Identifier, "a"}, {NoSymbol, "/* x /* y */ b"}}},
    {"slash_and_minus",
     "a/b a-b -1 a-- c",
     {{Identifier, "a"},
      {Slash, "/"},
      {Identifier, "b"},
      {Identifier, "a"},
      {Minus, "-"},
      {Identifier, "b"},
      {Minus, "-"},
      {IntegerNumber, "1"},
      {Identifier, "a"}}},
    {"single_character_tokens",
     ";,()=+-*/~?:",
     {{Semicolon, ";"},
      {Comma, ","},
      {LeftParen, "("},
      {RightParen, ")"},
      {Equal, "="},
      {Plus, "+"},
      {Minus, "-"},
      {Star, "*"},
      {Slash, "/"},
      {Tilde, "~"},
      {Question, "?"},
      {Colon, ":"}}},
};

class IBScan : public ::testing::TestWithParam<Case> {};

TEST_P(IBScan, Tokens) {
  // Comparing whole vectors checks the number of tokens and their order along with kind and text.
  EXPECT_EQ(ScanAll(GetParam().Text), GetParam().Expected) << GetParam().Text;
}

INSTANTIATE_TEST_SUITE_P(Table, IBScan, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.Name); });

TEST(IBScanner, EmptyTextIsTheEndToken) {
  IBScanner s;
  s.Scan("");
  // ASSERT ends the test here on a wrong count, before a token is read by index.
  ASSERT_EQ(s.GetTokenCount(), 1);
  const TzqToken& t = s.GetToken(0);
  EXPECT_EQ(t.Kind, EndOfText);
  // The end token has a text of its own, which does not come from the input.
  EXPECT_EQ(t.Text, "EOF");
  EXPECT_EQ(t.Position, 0);
  EXPECT_EQ(t.Line, 1);
  EXPECT_EQ(t.Column, 1);
}

// Tokens after comments and line ends keep the place where they stand; a string over a CR LF
// line end keeps its text as written.
TEST(IBScanner, PositionsLinesAndLineEnds) {
  IBScanner s;
  s.Scan("a -- note\r\n  /* x\n y */ b 'p\r\nq'");
  // The tokens are a, b, the string and the end token. Neither switch is set here, so this also
  // shows that a new scanner skips blanks and comments.
  ASSERT_EQ(s.GetTokenCount(), 4);
  EXPECT_EQ(s.GetToken(1).Text, "b");
  // The CR LF counts as one line end and the LF inside the comment as another: 1 + 2 = 3.
  EXPECT_EQ(s.GetToken(1).Line, 3);
  EXPECT_EQ(s.GetToken(1).Column, 7);
  // Position counts from 0 over the whole text, with CR and LF as two characters, while Line and
  // Column count from 1. The third line starts at position 18, so b at 24 stands in column 7.
  EXPECT_EQ(s.GetToken(1).Position, 24);
  EXPECT_EQ(s.GetToken(2).Text, "'p\r\nq'");
  // The line end inside the string counts too, which puts the end token one line below b.
  EXPECT_EQ(s.GetToken(3).Line, 4);
}

TEST(IBScanner, SwitchesOff) {
  // A kept blank has the kind NoSymbol, the same as a character the scanner does not know, so only
  // its text tells them apart.
  EXPECT_EQ(ScanAll("a b", false), (Tokens{{Identifier, "a"}, {NoSymbol, " "}, {Identifier, "b"}}));
  EXPECT_EQ(ScanAll("-- /*", true, false), (Tokens{{Minus, "-"}, {Minus, "-"}, {Slash, "/"}, {Star, "*"}}));
}
}  // namespace
