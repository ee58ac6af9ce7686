// The two PostgreSQL scanners: token kinds and texts, dollar quotes, string forms and how
// each scanner reads a backslash, joined strings, comments and unfinished forms.
#include "PGSQLScan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PGSQLTokens.h"
#include "zqBaseParser.h"

namespace {
using namespace PGSQLTok;

struct Tok {
  int Kind;
  std::string Text;
};

std::vector<TzqToken> ScanAll(TzqBaseScanner& s, const std::string& text) {
  s.Scan(text);
  std::vector<TzqToken> out;
  for (int i = 0; i < s.GetTokenCount(); ++i) out.push_back(s.GetToken(i));
  return out;
}

// kStandard: standard_conforming_strings on (a backslash in '' is a character);
// kEscapes: off (it escapes the next character).
enum Scanners { kBoth, kStandard, kEscapes };

struct Case {
  const char* Name;
  Scanners Which;
  std::string Text;
  std::vector<Tok> Expected;  // without the end token
};

class PGSQLScanTable : public ::testing::TestWithParam<Case> {};

TEST_P(PGSQLScanTable, Tokens) {
  const Case& c = GetParam();
  std::vector<std::unique_ptr<TzqBaseScanner>> scanners;
  if (c.Which != kEscapes) scanners.push_back(std::make_unique<PGSQLScanner>());
  if (c.Which != kStandard) scanners.push_back(std::make_unique<PGSQLEscapeScanner>());
  for (auto& s : scanners) {
    auto got = ScanAll(*s, c.Text);
    std::string all;
    for (auto& t : got) all += std::to_string(t.Kind) + ":" + std::string(t.Text) + " ";
    ASSERT_EQ(got.size(), c.Expected.size() + 1) << c.Text << " => " << all;
    for (size_t i = 0; i < c.Expected.size(); ++i) {
      EXPECT_EQ(got[i].Kind, c.Expected[i].Kind) << c.Text << " token " << i << " " << got[i].Text;
      EXPECT_EQ(got[i].Text, c.Expected[i].Text) << c.Text << " token " << i;
    }
    EXPECT_EQ(got.back().Kind, EndOfText);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PGSQLScanTable,
    ::testing::Values(
        // The numbers are the kinds of the keyword table.
        Case{"keywords",
             kBoth,
             "SELECT select \"select\" unnamed Limit",
             {{48, "SELECT"}, {48, "select"}, {QuotedIdentifier, "\"select\""}, {212, "unnamed"}, {26, "Limit"}}},
        Case{"operators",
             kBoth,
             "a<=b a<b a=-1 a||b ~~* <>",
             {{Identifier, "a"},
              {Operator, "<="},
              {Identifier, "b"},
              {Identifier, "a"},
              {Less, "<"},
              {Identifier, "b"},
              {Identifier, "a"},
              {Operator, "=-"},
              {IntegerNumber, "1"},
              {Identifier, "a"},
              {Operator, "||"},
              {Identifier, "b"},
              {Operator, "~~*"},
              {Operator, "<>"}}},
        Case{"single_character_symbols",
             kBoth,
             "= > < * + - / % ^ ?",
             {{Equal, "="},
              {Greater, ">"},
              {Less, "<"},
              {Star, "*"},
              {Plus, "+"},
              {Minus, "-"},
              {Slash, "/"},
              {Percent, "%"},
              {Caret, "^"},
              {Question, "?"}}},
        Case{"casts_and_dots",
             kBoth,
             "x::int4 t.* t.k a:b",
             {{Identifier, "x"},
              {DoubleColon, "::"},
              {108, "int4"},
              {Identifier, "t"},
              {DotStar, ".*"},
              {Identifier, "t"},
              {Dot, "."},
              {Identifier, "k"},
              {Identifier, "a"},
              {Colon, ":"},
              {Identifier, "b"}}},
        Case{
            "numbers",
            kBoth,
            ".5 1. 1.5e-3 007 1e",
            {{RealNumber, ".5"}, {RealNumber, "1."}, {RealNumber, "1.5e-3"}, {IntegerNumber, "007"}, {NoSymbol, "1e"}}},
        // A number or parameter that a name continues at once is one error token, as the server
        // refuses it as trailing junk; a quoted name, an operator or "::" after it is a token of
        // its own.
        Case{"trailing_junk_after_numbers",
             kBoth,
             "12ab 1e5x 1.5ab .5a 12_3 1from 1.a 7\xC3\xA4 $1and 12$ 1e+x 1e5\"a\" 1::x 2+3",
             {{NoSymbol, "12ab"},
              {NoSymbol, "1e5x"},
              {NoSymbol, "1.5ab"},
              {NoSymbol, ".5a"},
              {NoSymbol, "12_3"},
              {NoSymbol, "1from"},
              {NoSymbol, "1.a"},
              {NoSymbol, "7\xC3\xA4"},
              {NoSymbol, "$1and"},
              {IntegerNumber, "12"},
              {Dollar, "$"},
              {NoSymbol, "1e+"},
              {Identifier, "x"},
              {RealNumber, "1e5"},
              {QuotedIdentifier, "\"a\""},
              {IntegerNumber, "1"},
              {DoubleColon, "::"},
              {Identifier, "x"},
              {IntegerNumber, "2"},
              {Plus, "+"},
              {IntegerNumber, "3"}}},
        Case{"bit_and_hex_strings",
             kBoth,
             "b'0101' 0X'1F' x'1F'",
             {{BitString, "b'0101'"}, {HexString, "0X'1F'"}, {Identifier, "x"}, {StringLiteral, "'1F'"}}},
        // A wrong digit ends the form early; the rest is read again.
        Case{"wrong_bit_digit", kBoth, "B'012'", {{NoSymbol, "B'01"}, {IntegerNumber, "2"}, {NoSymbol, "'"}}},
        Case{"wrong_hex_digit", kBoth, "0x'1G'", {{NoSymbol, "0x'1"}, {Identifier, "G"}, {NoSymbol, "'"}}},
        Case{"escape_and_unicode_strings",
             kBoth,
             "E'it''s' U&'d0061' e u E'a\\'b'",
             {{EscapeString, "E'it''s'"},
              {UnicodeString, "U&'d0061'"},
              {Identifier, "e"},
              {Identifier, "u"},
              {EscapeString, "E'a\\'b'"}}},
        // In an E'' string a backslash escapes the next character, a quote included;
        // E'a\\' ends at its second quote.
        Case{"escape_string_backslashes",
             kBoth,
             "E'a\\\\' x E'\\''",
             {{EscapeString, "E'a\\\\'"}, {Identifier, "x"}, {EscapeString, "E'\\''"}}},
        Case{"plain_backslash_is_a_character", kStandard, "'a\\' x", {{StringLiteral, "'a\\'"}, {Identifier, "x"}}},
        Case{"plain_backslash_escapes", kEscapes, "'it\\'s' x", {{StringLiteral, "'it\\'s'"}, {Identifier, "x"}}},
        Case{"dollar_quotes",
             kBoth,
             "$$abc$$ $x$a$b$x$ $$$$ $_1$it's$_1$ $Tag$b$tag$ $Tag$",
             {{StringLiteral, "$$abc$$"},
              {StringLiteral, "$x$a$b$x$"},
              {StringLiteral, "$$$$"},
              {StringLiteral, "$_1$it's$_1$"},
              {StringLiteral, "$Tag$b$tag$ $Tag$"}}},
        // A tag is a word: "$a b$" and "$1$" open no dollar quote.
        Case{"not_a_tag",
             kBoth,
             "$a b$ $1$",
             {{Dollar, "$"}, {Identifier, "a"}, {Identifier, "b$"}, {PositionalParameter, "$1"}, {Dollar, "$"}}},
        Case{"positional_parameters",
             kBoth,
             "$1 $ 1 a$1 $12",
             {{PositionalParameter, "$1"},
              {Dollar, "$"},
              {IntegerNumber, "1"},
              {Identifier, "a$1"},
              {PositionalParameter, "$12"}}},
        // Pieces continue a string only across a line break, as the server joins them.
        Case{"joined_across_a_line_break",
             kBoth,
             "'ab'\n 'cd' 'ef'",
             {{StringLiteral, "'abcd'"}, {StringLiteral, "'ef'"}}},
        Case{"joined_keeps_doubled_quotes", kBoth, "'a''b'\r\n'c''d'", {{StringLiteral, "'a''bc''d'"}}},
        Case{"unterminated_string", kBoth, "a = 'open", {{Identifier, "a"}, {Equal, "="}, {NoSymbol, "'open"}}},
        Case{"unterminated_continuation", kBoth, "'ab'\n'cd", {{NoSymbol, "'ab'\n'cd"}}},
        Case{"quoted_names",
             kBoth,
             "\"a\"\"b\" \"\" \"x",
             {{QuotedIdentifier, "\"a\"\"b\""}, {NoSymbol, "\"\""}, {NoSymbol, "\"x"}}},
        Case{"three_backquotes", kBoth, "``` ``", {{StringLiteral, "```"}, {NoSymbol, "``"}}},
        Case{"nested_block_comment", kBoth, "/* a /* b */ c */ x", {{Identifier, "x"}}},
        Case{"unterminated_block_comment", kBoth, "a /* b /* c */", {{Identifier, "a"}, {NoSymbol, "/* b /* c */"}}},
        Case{"comment_only_at_a_token_start",
             kBoth,
             "a+--b\nk",
             {{Identifier, "a"}, {Operator, "+--"}, {Identifier, "b"}, {Identifier, "k"}}},
        Case{"characters_that_start_nothing", kBoth, "\\ { }", {{NoSymbol, "\\"}, {NoSymbol, "{"}, {NoSymbol, "}"}}}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.Name); });

TEST(PGSQLScanner, TokensAfterCommentsKeepTheirLines) {
  PGSQLScanner s;
  auto got = ScanAll(s, "-- a note\ny /* one\ntwo\n*/ z");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].Text, "y");
  EXPECT_EQ(got[0].Line, 2);
  EXPECT_EQ(got[0].Column, 1);
  EXPECT_EQ(got[1].Text, "z");
  EXPECT_EQ(got[1].Line, 4);
  EXPECT_EQ(got[1].Column, 4);
}

// A scanner takes the token list of one that has finished (its capacity stays): it holds only
// the tokens of its own text.
TEST(PGSQLScanner, AScannerAfterAnotherHoldsOnlyItsOwnTokens) {
  {
    PGSQLScanner first;
    std::string longText;
    for (int i = 0; i < 200; ++i) longText += "column_" + std::to_string(i) + ", ";
    first.Scan(longText + "'a long string literal beyond the short string buffer'");
    EXPECT_EQ(first.GetTokenCount(), 402);
  }
  PGSQLScanner second;
  second.Scan("a");
  ASSERT_EQ(second.GetTokenCount(), 2);
  EXPECT_EQ(second.GetToken(0).Text, "a");
  EXPECT_EQ(second.GetToken(0).Kind, PGSQLTok::Identifier);
  EXPECT_EQ(second.GetToken(1).Text, "EOF");
  EXPECT_EQ(second.Kinds(), std::vector<int>({PGSQLTok::Identifier, PGSQLTok::EndOfText}));
}

// The tokens' texts view the scanner's own copy of the text and the texts it joined (a string
// continued on the next line), up to its next Scan: a caller's temporary text is no matter,
// nor are many joined texts, nor a token's own text scanned again. A kept token, and the
// exception that refuses one, keep the text beyond the scanner.
TEST(PGSQLScanner, TokenTextsLastAsLongAsTheScannerHoldsThem) {
  TzqKeptToken kept;
  std::unique_ptr<EzqRefusedToken> refused;
  {
    PGSQLScanner s;
    std::string text;
    for (int i = 0; i < 100; ++i) text += "'s" + std::to_string(i) + "'\n'-continued-beyond-a-short-string', ";
    s.Scan(text + "x");
    ASSERT_EQ(s.GetTokenCount(), 202);
    for (int i = 0; i < 100; ++i)
      EXPECT_EQ(s.GetToken(2 * i).Text, "'s" + std::to_string(i) + "-continued-beyond-a-short-string'") << i;
    s.Scan(std::string("a 'b'\n'c' d"));  // a temporary
    ASSERT_EQ(s.GetTokenCount(), 4);
    EXPECT_EQ(s.GetToken(0).Text, "a");
    EXPECT_EQ(s.GetToken(1).Text, "'bc'");
    EXPECT_EQ(s.GetToken(2).Text, "d");
    EXPECT_EQ(s.GetToken(3).Text, "EOF");
    kept = TzqKeptToken(s.GetToken(1));
    refused = std::make_unique<EzqRefusedToken>(s.GetToken(2));
    s.Scan(s.GetToken(1).Text);
    ASSERT_EQ(s.GetTokenCount(), 2);
    EXPECT_EQ(s.GetToken(0).Text, "'bc'");
  }
  EXPECT_EQ(kept.Token().Text, "'bc'");
  EXPECT_EQ(kept.Token().Position, 2);
  const EzqRefusedToken copy(*refused);
  refused.reset();
  EXPECT_EQ(copy.Token.Token().Text, "d");
  EXPECT_EQ(copy.Token.Token().Position, 10);
  EXPECT_EQ(copy.Token.Token().Line, 2);
}
}  // namespace

namespace {
// Every keyword is found in any case, and a word one byte away from it (one more or one
// fewer at the end, or any one of its letters changed) is a name: the lookup compares the
// whole text, also past the first bytes of a long keyword.
TEST(PGSQLScanner, KeywordsAreFoundByTheirWholeText) {
  PGSQLScanner s;
  for (int k = 0; k < PGSQLTok::kKeywordCount; ++k) {
    const std::string word = PGSQLTok::kKeywordTexts[k];
    const int kind = PGSQLTok::kKeywordKinds[k];
    std::string upper = word, mixed = word;
    for (size_t i = 0; i < word.size(); ++i) {
      if (word[i] >= 'a' && word[i] <= 'z') upper[i] = static_cast<char>(word[i] - 32);
      if (i % 2 == 0) mixed[i] = upper[i];
    }
    for (const std::string& text : {word, upper, mixed}) {
      auto got = ScanAll(s, text);
      ASSERT_EQ(got.size(), 2u) << text;
      EXPECT_EQ(got[0].Kind, kind) << text;
    }
    std::vector<std::string> names = {word + "q", word.substr(0, word.size() - 1)};
    for (size_t i = 0; i < word.size(); ++i) {
      std::string changed = word;
      changed[i] = changed[i] == 'q' ? 'z' : 'q';
      names.push_back(changed);
    }
    for (const std::string& text : names) {
      bool keyword = text.empty();
      for (int other = 0; other < PGSQLTok::kKeywordCount; ++other) keyword |= text == PGSQLTok::kKeywordTexts[other];
      if (keyword) continue;
      auto got = ScanAll(s, text);
      ASSERT_EQ(got.size(), 2u) << text;
      EXPECT_EQ(got[0].Kind, PGSQLTok::Identifier) << text << " near " << word;
    }
  }
}
}  // namespace

namespace {
// The scanner reads runs of plain ASCII a byte at a time and hands line ends and characters
// beyond ASCII to the character reader: tokens that mix them, line ends of each kind inside
// and between tokens, and tokens that end the text keep their texts, positions (UTF-16 code
// units), lines and columns.
struct PlacedTok {
  int Kind;
  std::string Text;
  int Position, Line, Column;
};

TEST(PGSQLScanner, TokensMixingAsciiLineEndsAndWiderCharactersKeepTheirPlaces) {
  const struct {
    std::string Text;
    std::vector<PlacedTok> Expected;  // the end token last
  } cases[] = {
      {"abc\xc3\xa9"
       "1x + \xf0\x9f\x98\x80z",
       {{Identifier,
         "abc\xc3\xa9"
         "1x",
         0, 1, 1},
        {Plus, "+", 7, 1, 8},
        {Identifier, "\xf0\x9f\x98\x80z", 9, 1, 10},
        {EndOfText, "EOF", 12, 1, 13}}},
      {"'a\r\nb' c", {{StringLiteral, "'a\r\nb'", 0, 1, 1}, {kwC, "c", 7, 2, 4}, {EndOfText, "EOF", 8, 2, 5}}},
      {"x\ny\n\rz",
       {{Identifier, "x", 0, 1, 1},
        {Identifier, "y", 2, 2, 1},
        {Identifier, "z", 5, 3, 1},
        {EndOfText, "EOF", 6, 3, 2}}},
      {"\xc4\xb0"
       "d \xc3\xa9 SELECT select\xc3\xa1",
       {{Identifier,
         "\xc4\xb0"
         "d",
         0, 1, 1},
        {Identifier, "\xc3\xa9", 3, 1, 4},
        {kwSELECT, "SELECT", 5, 1, 6},
        {Identifier, "select\xc3\xa1", 12, 1, 13},
        {EndOfText, "EOF", 19, 1, 20}}},
      {"\tcolumn_name\r\n1.5e3)",
       {{kwCOLUMN_NAME, "column_name", 1, 1, 2},
        {RealNumber, "1.5e3", 14, 2, 1},
        {RightParen, ")", 19, 2, 6},
        {EndOfText, "EOF", 20, 2, 7}}},
      {"a", {{Identifier, "a", 0, 1, 1}, {EndOfText, "EOF", 1, 1, 2}}},
      {"ab", {{Identifier, "ab", 0, 1, 1}, {EndOfText, "EOF", 2, 1, 3}}},
  };
  for (const auto& c : cases) {
    PGSQLScanner s;
    auto got = ScanAll(s, c.Text);
    ASSERT_EQ(got.size(), c.Expected.size()) << c.Text;
    for (size_t i = 0; i < got.size(); ++i) {
      const PlacedTok& e = c.Expected[i];
      EXPECT_EQ(got[i].Kind, e.Kind) << c.Text << " token " << i;
      EXPECT_EQ(got[i].Text, e.Text) << c.Text << " token " << i;
      EXPECT_EQ(got[i].Position, e.Position) << c.Text << " token " << i;
      EXPECT_EQ(got[i].Line, e.Line) << c.Text << " token " << i;
      EXPECT_EQ(got[i].Column, e.Column) << c.Text << " token " << i;
    }
  }
}
}  // namespace
