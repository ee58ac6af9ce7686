/*
 * Runs SQL texts through SQL92Scanner and compares the tokens with the expected kinds, texts and
 * places. ScanAll is the common path: it sets the skip flags, scans, and hands back plain copies
 * that the table test compares one by one. Tests that need positions, index handling or a second
 * scan use the scanner directly. A scan closes its list with an end token, so expected sizes are
 * one more than the tokens seen in the text.
 */
#include "SQL92Scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SQL92Tokens.h"

namespace {
using namespace SQL92Tok;

// Kind and text of one scanned token. The text is a copy, so it outlives the scanner it came from.
struct Tok {
  int Kind;
  std::string Text;
};

// Both flags follow skip and are set before Scan, so that they hold for the whole text. The end
// token stays in the result: "a b" gives three entries.
std::vector<Tok> ScanAll(const std::string& text, bool skip = true) {
  SQL92Scanner s;
  s.SkipComments = skip;
  s.SkipIgnorable = skip;
  s.Scan(text);
  std::vector<Tok> out;
  for (int i = 0; i < s.GetTokenCount(); ++i) out.push_back({s.GetToken(i).Kind, std::string(s.GetToken(i).Text)});
  return out;
}

// One row of the table. Name becomes the last part of the test's name, so it must be unique and
// made of letters, digits and underscores.
struct Case {
  const char* Name;
  std::string Text;
  std::vector<Tok> Expected;  // without the end token
};

class SQL92ScanTable : public ::testing::TestWithParam<Case> {};

TEST_P(SQL92ScanTable, Tokens) {
  const Case& c = GetParam();
  auto got = ScanAll(c.Text);
  // A wrong count must stop the test here, since the loop below indexes got by the expected
  // entries and could run past its end.
  ASSERT_EQ(got.size(), c.Expected.size() + 1) << c.Text;
  for (size_t i = 0; i < c.Expected.size(); ++i) {
    EXPECT_EQ(got[i].Kind, c.Expected[i].Kind) << c.Text << " token " << i;
    EXPECT_EQ(got[i].Text, c.Expected[i].Text) << c.Text << " token " << i;
  }
  EXPECT_EQ(got.back().Kind, EndOfText);
  EXPECT_EQ(got.back().Text, "EOF");
}

// Many rows sit where one character changes the token. "end-exec" is one keyword, but "end-x"
// breaks off after the dash and gives an unknown "end-" and then x. A tilde alone is an operator,
// yet "~5" is one identifier. An open string or block comment becomes one unknown token that runs
// to the end of the text. The bare numbers 86, 87 and 188 are keyword kinds and must agree with
// SQL92Tokens.h.
INSTANTIATE_TEST_SUITE_P(
    Cases, SQL92ScanTable,
    ::testing::Values(
        Case{"keyword_any_case", "SELECT select SeLeCt", {{188, "SELECT"}, {188, "select"}, {188, "SeLeCt"}}},
        Case{"quoted_keyword", "\"select\"", {{QuotedIdentifier, "\"select\""}}},
        // A delimited name must name something; a doubled quote alone is one quote.
        Case{"empty_quoted", "\"\" \"\"\"\"", {{NoSymbol, "\"\""}, {QuotedIdentifier, "\"\"\"\""}}},
        Case{"end_exec", "end-exec END-EXEC end", {{87, "end-exec"}, {87, "END-EXEC"}, {86, "end"}}},
        Case{"end_dash_x", "end-x", {{NoSymbol, "end-"}, {Identifier, "x"}}},
        Case{"endx", "endx", {{Identifier, "endx"}}},
        Case{"tilde", "~ ~5 ~x", {{Tilde, "~"}, {Identifier, "~5"}, {Identifier, "~x"}}},
        Case{"ident_chars",
             "a$b _x x~y \xC3\xA4rger",
             {{Identifier, "a$b"}, {Identifier, "_x"}, {Identifier, "x~y"}, {Identifier, "\xC3\xA4rger"}}},
        Case{"hash_at", "#tmp @p", {{NoSymbol, "#"}, {Identifier, "tmp"}, {NoSymbol, "@"}, {Identifier, "p"}}},
        Case{
            "hex",
            "0x1F 0X1f 0x 0 007",
            {{HexNumber, "0x1F"}, {HexNumber, "0X1f"}, {NoSymbol, "0x"}, {IntegerNumber, "0"}, {IntegerNumber, "007"}}},
        Case{"reals",
             "1. .5 1e5 1E+5 1.5e-3",
             {{RealNumber, "1."},
              {RealNumber, ".5"},
              {RealNumber, "1e5"},
              {RealNumber, "1E+5"},
              {RealNumber, "1.5e-3"}}},
        Case{"bad_exponents", "1e 1e+", {{NoSymbol, "1e"}, {NoSymbol, "1e+"}}},
        Case{"dot_star", "t.* t.5", {{Identifier, "t"}, {DotStar, ".*"}, {Identifier, "t"}, {RealNumber, ".5"}}},
        Case{"operators",
             "a<>b!=c!>d!<e<=f>=g",
             {{Identifier, "a"},
              {NotEqual, "<>"},
              {Identifier, "b"},
              {BangEqual, "!="},
              {Identifier, "c"},
              {NotGreater, "!>"},
              {Identifier, "d"},
              {NotLess, "!<"},
              {Identifier, "e"},
              {LessEqual, "<="},
              {Identifier, "f"},
              {GreaterEqual, ">="},
              {Identifier, "g"}}},
        Case{"lone_bang", "a!b", {{Identifier, "a"}, {NoSymbol, "!"}, {Identifier, "b"}}},
        Case{"strings", "'it''s' 'abc", {{StringLiteral, "'it''s'"}, {NoSymbol, "'abc"}}},
        Case{"multiline_string_kept", "'a\r\nb'", {{StringLiteral, "'a\r\nb'"}}},
        Case{"escapes",
             "{d '2001-01-02'} { ts '2001-01-02 10:00:00' } {t n'10:00'}",
             {{OdbcDateTimeLiteral, "{d '2001-01-02'}"},
              {OdbcDateTimeLiteral, "{ ts '2001-01-02 10:00:00' }"},
              {OdbcDateTimeLiteral, "{t n'10:00'}"}}},
        Case{"escape_two_blanks", "{  d", {{NoSymbol, "{ "}, {Identifier, "d"}}},
        Case{"line_comment", "a -- note\nb", {{Identifier, "a"}, {Identifier, "b"}}},
        Case{"block_comment", "a /* x\n y */ b", {{Identifier, "a"}, {Identifier, "b"}}},
        Case{"open_comment", "a /* open\nb", {{Identifier, "a"}, {NoSymbol, "/* open\nb"}}},
        Case{"slash", "a / b", {{Identifier, "a"}, {Slash, "/"}, {Identifier, "b"}}},
        Case{"minus", "a - b", {{Identifier, "a"}, {Minus, "-"}, {Identifier, "b"}}},
        Case{"control_chars", "\x01\t a \x1f", {{Identifier, "a"}}},
        Case{"symbols",
             "; ( ) * = + || % ? : , .",
             {{Semicolon, ";"},
              {LeftParen, "("},
              {RightParen, ")"},
              {Star, "*"},
              {Equal, "="},
              {Plus, "+"},
              {Concat, "||"},
              {Percent, "%"},
              {Question, "?"},
              {Colon, ":"},
              {Comma, ","},
              {Dot, "."}}}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.Name); });

// Position counts from 0, while line and column count from 1, which shows even on the single token
// of an empty text.
TEST(SQL92Scanner, EmptyTextGivesEndTokenOnly) {
  SQL92Scanner s;
  s.Scan("");
  ASSERT_EQ(s.GetTokenCount(), 1);
  const TzqToken& t = s.GetToken(0);
  EXPECT_EQ(t.Kind, 0);
  EXPECT_EQ(t.Text, "EOF");
  EXPECT_EQ(t.Position, 0);
  EXPECT_EQ(t.Line, 1);
  EXPECT_EQ(t.Column, 1);
  // An index on either side of the list answers this same token instead of failing.
  EXPECT_EQ(&s.GetToken(-1), &s.GetToken(0));
  EXPECT_EQ(&s.GetToken(1), &s.GetToken(0));
}

struct LineCase {
  std::string Text;
  int Line, Column, Position;  // of the second token
};

// Positions and columns count UTF-16 units, not bytes: a two-byte letter takes one, a four-byte
// character two, so in the latter case the b after the blank has position 3 and column 4. CR LF
// and LF CR are one line break each, LF LF is two, and a tab is one column.
TEST(SQL92Scanner, LinesColumnsAndPositions) {
  const LineCase cases[] = {
      {"a\nb", 2, 1, 2},
      {"a\r\nb", 2, 1, 3},
      {"a\n\nb", 3, 1, 3},
      {"a\n\rb", 2, 1, 3},
      {"a\rb", 2, 1, 2},
      {"a /* 1\n2\n3 */ b", 3, 6, 14},
      {"\xC3\xA4 b", 1, 3, 2},
      {"\xF0\x9F\x98\x80 b", 1, 4, 3},
      {"ab\303\244cd  e", 1, 8, 7},
      {"ab\360\237\230\200cd e", 1, 8, 7},
      {"ab  \n  cd", 2, 3, 7},
      {"AB\tCD\ne", 1, 4, 3},
  };
  for (const auto& c : cases) {
    SQL92Scanner s;
    s.Scan(c.Text);
    // Two tokens and the end token, so that GetToken(1) below is a token of the text.
    ASSERT_GE(s.GetTokenCount(), 3) << c.Text;
    EXPECT_EQ(s.GetToken(1).Line, c.Line) << c.Text;
    EXPECT_EQ(s.GetToken(1).Column, c.Column) << c.Text;
    EXPECT_EQ(s.GetToken(1).Position, c.Position) << c.Text;
  }
}

// With both flags off, "a b--" gives a, a blank of kind NoSymbol, b, two minus signs and the end
// token, six in all: the comment opener has no token of its own.
TEST(SQL92Scanner, WithoutSkippingBlanksAndCommentsAreTokens) {
  auto got = ScanAll("a b--", false);
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[1].Kind, NoSymbol);
  EXPECT_EQ(got[1].Text, " ");
  EXPECT_EQ(got[3].Kind, Minus);
  EXPECT_EQ(got[4].Kind, Minus);
}

// The first scan leaves four tokens; after the second only x and its end token may remain.
TEST(SQL92Scanner, RescanReplacesTokens) {
  SQL92Scanner s;
  s.Scan("a b c");
  s.Scan("x");
  ASSERT_EQ(s.GetTokenCount(), 2);
  EXPECT_EQ(s.GetToken(0).Text, "x");
}
}  // namespace
