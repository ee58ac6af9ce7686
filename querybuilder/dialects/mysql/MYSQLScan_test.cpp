// The two MySQL scanners: token kinds and texts, comments, unfinished forms, and what the
// ANSI_QUOTES scanner reads differently.
#include "MYSQLScan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MYSQLTokens.h"

namespace {
using namespace MYSQLTok;

struct Tok {
  int Kind;
  std::string Text;
};

std::vector<Tok> ScanAll(TzqBaseScanner& s, const std::string& text) {
  s.Scan(text);
  std::vector<Tok> out;
  for (int i = 0; i < s.GetTokenCount(); ++i) out.push_back({s.GetToken(i).Kind, std::string(s.GetToken(i).Text)});
  return out;
}

enum Scanners { kBoth, kPlain, kAnsi };

struct Case {
  const char* Name;
  Scanners Which;
  std::string Text;
  std::vector<Tok> Expected;  // without the end token
};

class MySQLScanTable : public ::testing::TestWithParam<Case> {};

TEST_P(MySQLScanTable, Tokens) {
  const Case& c = GetParam();
  std::vector<std::unique_ptr<TzqBaseScanner>> scanners;
  if (c.Which != kAnsi) scanners.push_back(std::make_unique<MYSQLScanner>());
  if (c.Which != kPlain) scanners.push_back(std::make_unique<MYSQLANSIScanner>());
  for (auto& s : scanners) {
    auto got = ScanAll(*s, c.Text);
    ASSERT_EQ(got.size(), c.Expected.size() + 1) << c.Text;
    for (size_t i = 0; i < c.Expected.size(); ++i) {
      EXPECT_EQ(got[i].Kind, c.Expected[i].Kind) << c.Text << " token " << i;
      EXPECT_EQ(got[i].Text, c.Expected[i].Text) << c.Text << " token " << i;
    }
    EXPECT_EQ(got.back().Kind, EndOfText);
    EXPECT_EQ(got.back().Text, "EOF");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MySQLScanTable,
    ::testing::Values(
        Case{"back_quoted",
             kBoth,
             "select `a``b` from t",
             {{kwSELECT, "select"}, {QuotedIdentifier, "`a``b`"}, {kwFROM, "from"}, {Identifier, "t"}}},
        Case{"keyword_kinds",
             kBoth,
             "SELECT From STDEV ~ cast",
             {{192, "SELECT"}, {99, "From"}, {343, "STDEV"}, {279, "~"}, {308, "cast"}}},
        Case{"doubled_quote", kBoth, "'it''s'", {{StringLiteral, "'it''s'"}}},
        // Hexadecimal and bit values in both forms and national strings are one token each; a
        // name right after the closing quote is a token of its own.
        Case{"hex_bit_and_national",
             kBoth,
             "X'4D' x'' 0x4d b'101' B'' 0b11 N'x' n'a\\'b' x'4D'a",
             {{HexNumber, "X'4D'"},
              {HexNumber, "x''"},
              {HexNumber, "0x4d"},
              {BitNumber, "b'101'"},
              {BitNumber, "B''"},
              {BitNumber, "0b11"},
              {NationalString, "N'x'"},
              {NationalString, "n'a\\'b'"},
              {HexNumber, "x'4D'"},
              {Identifier, "a"}}},
        // An odd count of hexadecimal digits, a digit that is no bit, and 0x or 0b numbers that
        // name characters continue are error tokens; x or n before a blank is a name.
        Case{"broken_hex_and_bit",
             kBoth,
             "0b1a 0x1g_2 x 'a' x'4D4'",
             {{NoSymbol, "0b1a"},
              {NoSymbol, "0x1g_2"},
              {Identifier, "x"},
              {StringLiteral, "'a'"},
              {NoSymbol, "x'4D4"},
              {NoSymbol, "'"}}},
        Case{"no_bit_digit", kBoth, "b'12'", {{NoSymbol, "b'1"}, {IntegerNumber, "2"}, {NoSymbol, "'"}}},
        Case{"backslash_escapes",
             kBoth,
             "'a\\'b' 'c\\\\' x",
             {{StringLiteral, "'a\\'b'"}, {StringLiteral, "'c\\\\'"}, {Identifier, "x"}}},
        Case{"backslash_before_the_end", kBoth, "'a\\'", {{NoSymbol, "'a\\'"}}},
        Case{"double_quoted_string",
             kPlain,
             "\"x\"\"y\" \"a\\\"b\"",
             {{StringLiteral, "\"x\"\"y\""}, {StringLiteral, "\"a\\\"b\""}}},
        Case{"double_quoted_name",
             kAnsi,
             "\"x\"\"y\" \"a\\\"",
             {{QuotedIdentifier, "\"x\"\"y\""}, {QuotedIdentifier, "\"a\\\""}}},
        Case{"parameters",
             kBoth,
             "? ?p ?`a b` :x : @p @@version",
             {{QuestionParameter, "?"},
              {QuestionParameter, "?p"},
              {QuestionParameter, "?`a b`"},
              {ColonParameter, ":x"},
              {ColonParameter, ":"},
              {AtParameter, "@p"},
              {AtParameter, "@"},
              {AtParameter, "@version"}}},
        Case{"user_variables_quoted_every_way",
             kBoth,
             "@'a b' @\"c\" @`d`",
             {{AtParameter, "@'a b'"}, {AtParameter, "@\"c\""}, {AtParameter, "@`d`"}}},
        Case{"ansi_double_quoted_parameters",
             kAnsi,
             "?\"p q\" @\"v\"",
             {{QuestionParameter, "?\"p q\""}, {AtParameter, "@\"v\""}}},
        Case{"colon_equals", kBoth, ":=", {{ColonParameter, ":"}, {Equal, "="}}},
        Case{"comments_to_the_end", kBoth, "a # note", {{Identifier, "a"}}},
        // "--" opens a comment only before a blank or a control character, as in the server.
        Case{"line_comments", kBoth, "a-- b\nc--\nd --", {{Identifier, "a"}, {Identifier, "c"}, {Identifier, "d"}}},
        Case{"double_minus", kBoth, "a--b", {{Identifier, "a"}, {Minus, "-"}, {Minus, "-"}, {Identifier, "b"}}},
        Case{"minus_is_a_symbol", kBoth, "a-b", {{Identifier, "a"}, {Minus, "-"}, {Identifier, "b"}}},
        Case{"nested_block_comment", kBoth, "/* a /* b */ c */ 1", {{IntegerNumber, "1"}}},
        Case{"unterminated_block_comment", kBoth, "a /* b", {{Identifier, "a"}, {NoSymbol, "/* b"}}},
        Case{"name_characters",
             kBoth,
             "$x _x ~a ~5 a$b \xC3\xA4rger",
             {{Identifier, "$x"},
              {Identifier, "_x"},
              {Identifier, "~a"},
              {Identifier, "~5"},
              {Identifier, "a$b"},
              {Identifier, "\xC3\xA4rger"}}},
        Case{"date_time_escapes",
             kBoth,
             "{d '2001-01-01'} {ts'2001-01-01 10:00:00'} { t n'10:00' }",
             {{DateTimeEscape, "{d '2001-01-01'}"},
              {DateTimeEscape, "{ts'2001-01-01 10:00:00'}"},
              {DateTimeEscape, "{ t n'10:00' }"}}},
        Case{"not_an_escape", kBoth, "{x}", {{NoSymbol, "{"}, {Identifier, "x"}, {NoSymbol, "}"}}},
        Case{"hex", kBoth, "0x1F 0X1f 0x", {{HexNumber, "0x1F"}, {HexNumber, "0X1f"}, {NoSymbol, "0x"}}},
        Case{"numbers",
             kBoth,
             "1..2 1.e5 12 1e5 .5e-3",
             {{RealNumber, "1."},
              {RealNumber, ".2"},
              {RealNumber, "1.e5"},
              {IntegerNumber, "12"},
              {RealNumber, "1e5"},
              {RealNumber, ".5e-3"}}},
        // Digits that name characters continue are one name, as the server reads them, and so
        // are digits and an "e" that no exponent's digit follows; after an exponent or a point
        // the number ends and the name after it is a token of its own. "1e+" without a digit,
        // and "1.5e", are error tokens; "~" after digits is no name character.
        Case{"names_of_digits",
             kBoth,
             "12ab 12_3 123$ 1ea 12E 0e 7\xC3\xA4 1e5x 12e3a 1e+5x 1.5ab .5a 1.e5x 1e+x 1.5e 12~3 1a.2b",
             {{Identifier, "12ab"}, {Identifier, "12_3"}, {Identifier, "123$"},      {Identifier, "1ea"},
              {Identifier, "12E"},  {Identifier, "0e"},   {Identifier, "7\xC3\xA4"}, {RealNumber, "1e5"},
              {Identifier, "x"},    {RealNumber, "12e3"}, {Identifier, "a"},         {RealNumber, "1e+5"},
              {Identifier, "x"},    {RealNumber, "1.5"},  {Identifier, "ab"},        {RealNumber, ".5"},
              {Identifier, "a"},    {RealNumber, "1.e5"}, {Identifier, "x"},         {NoSymbol, "1e+"},
              {Identifier, "x"},    {NoSymbol, "1.5e"},   {IntegerNumber, "12"},     {Identifier, "~3"},
              {Identifier, "1a"},   {Dot, "."},           {Identifier, "2b"}}},
        // After a word and a point, digits and the name characters after them are a name; after
        // a quoted name, a blank or a point, ".5" is a number.
        Case{"names_after_a_point",
             kBoth,
             "t.5 A.12.5e3 t.1e+5 x'4D'.5 `t`.5 t .5 t..5 t.*",
             {{Identifier, "t"},    {Dot, "."},           {Identifier, "5"},  {Identifier, "A"},
              {Dot, "."},           {Identifier, "12"},   {Dot, "."},         {Identifier, "5e3"},
              {Identifier, "t"},    {Dot, "."},           {Identifier, "1e"}, {Plus, "+"},
              {IntegerNumber, "5"}, {HexNumber, "x'4D'"}, {RealNumber, ".5"}, {QuotedIdentifier, "`t`"},
              {RealNumber, ".5"},   {Identifier, "t"},    {RealNumber, ".5"}, {Identifier, "t"},
              {Dot, "."},           {RealNumber, ".5"},   {Identifier, "t"},  {DotStar, ".*"}}},
        Case{"dots",
             kBoth,
             "t.* .5 .t",
             {{Identifier, "t"}, {DotStar, ".*"}, {RealNumber, ".5"}, {Dot, "."}, {Identifier, "t"}}},
        Case{"operators",
             kBoth,
             "<=> <> != <= !> !< >= < > ! <<",
             {{NullSafeEqual, "<=>"},
              {NotEqual, "<>"},
              {BangEqual, "!="},
              {LessEqual, "<="},
              {NotGreater, "!>"},
              {NotLess, "!<"},
              {GreaterEqual, ">="},
              {Less, "<"},
              {Greater, ">"},
              {NoSymbol, "!"},
              {Less, "<"},
              {Less, "<"}}},
        Case{"no_tokens_for_bit_operators",
             kBoth,
             "|| & ^ \\ [",
             {{NoSymbol, "|"}, {NoSymbol, "|"}, {NoSymbol, "&"}, {NoSymbol, "^"}, {NoSymbol, "\\"}, {NoSymbol, "["}}},
        Case{"unfinished_name", kBoth, "a `b c", {{Identifier, "a"}, {NoSymbol, "`b c"}}}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.Name); });

TEST(MySQLScan, PositionsLinesAndColumns) {
  MYSQLScanner s;
  s.Scan("select a,\r\n  -- note\r\n  `b`\n/* x\ny */ c");
  struct P {
    const char* Text;
    int Position, Line, Column;
  } expected[] = {{"select", 0, 1, 1}, {"a", 7, 1, 8}, {",", 8, 1, 9}, {"`b`", 24, 3, 3}, {"c", 38, 5, 6}};
  ASSERT_EQ(s.GetTokenCount(), 6);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(s.GetToken(i).Text, expected[i].Text);
    EXPECT_EQ(s.GetToken(i).Position, expected[i].Position) << i;
    EXPECT_EQ(s.GetToken(i).Line, expected[i].Line) << i;
    EXPECT_EQ(s.GetToken(i).Column, expected[i].Column) << i;
  }
}
}  // namespace
