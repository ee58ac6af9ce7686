/*
 * Feeds short SQL texts to the Oracle scanner and compares the kind and exact text of the tokens
 * with written-out expectations. A table of named cases drives one parameterised test through a
 * helper that checks the closing end token and strips it. Blanks and closed comments have no entry
 * in the expected lists, while unfinished strings, quoted names, numbers and comments are expected
 * as NoSymbol tokens. Two plain tests pin the numbers of token kinds and the positions of tokens
 * that follow line ends.
 */
#include "ORACLEScan.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ORACLETokens.h"

namespace {
using namespace ORACLETok;
using Tokens = std::vector<std::pair<int, std::string>>;

// Scans one text with its own scanner, so no state passes from case to case, and returns kind and
// text pairs in source order.
Tokens ScanAll(const std::string& text) {
  ORACLEScanner s;
  s.Scan(text);
  Tokens out;
  // The bound stops one short of the count because the last token is the end marker; a text that
  // gives just that marker returns an empty list.
  for (int i = 0; i + 1 < s.GetTokenCount(); ++i) out.emplace_back(s.GetToken(i).Kind, s.GetToken(i).Text);
  // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
  // returns void.
  EXPECT_EQ(s.GetToken(s.GetTokenCount() - 1).Kind, EndOfText) << text;
  return out;
}

// One row of the table. GoogleTest needs the names to be unique and made of letters, digits and
// underscores, since they become part of the test names.
struct Case {
  const char* Name;
  std::string Text;
  // Holds the source spelling with quotes and prefixes, so 12abc is expected as IntegerNumber 12
  // followed by Identifier abc, and 1e as one NoSymbol token.
  Tokens Expected;
};

// Kinds are written as numbers where the numbering itself is what the case shows.
const Case kCases[] = {
    {"keywords_keep_their_case",
     "SELECT select Rownum sysdate",
     {{102, "SELECT"}, {102, "select"}, {233, "Rownum"}, {111, "sysdate"}}},
    {"keywords_around_symbol_kinds",
     "with siblings measures extract read rownum auto xmldata",
     {{128, "with"},
      {134, "siblings"},
      {152, "measures"},
      {173, "extract"},
      {215, "read"},
      {233, "rownum"},
      {235, "auto"},
      {269, "xmldata"}}},
    {"underscore_keywords",
     "long_raw long raw timezone_minute",
     {{191, "long_raw"}, {72, "long"}, {95, "raw"}, {175, "timezone_minute"}}},
    {"misspelt_and_oracle_spelling",
     "sequental sequential readcommited",
     {{144, "sequental"}, {kwSEQUENTIAL, "sequential"}, {253, "readcommited"}}},
    {"quoted_names", "\"My Col\" \"a\"\"b\"", {{QuotedIdentifier, "\"My Col\""}, {QuotedIdentifier, "\"a\"\"b\""}}},
    {"open_quoted_name", "a \"b c", {{Identifier, "a"}, {NoSymbol, "\"b c"}}},
    {"strings", "'it''s' 'a\r\nb'", {{StringLiteral, "'it''s'"}, {StringLiteral, "'a\r\nb'"}}},
    {"open_string", "x = 'abc", {{Identifier, "x"}, {147, "="}, {NoSymbol, "'abc"}}},
    {"national_strings",
     "N'abc' n'x' name n",
     {{NationalString, "N'abc'"}, {NationalString, "n'x'"}, {Identifier, "name"}, {Identifier, "n"}}},
    {"open_national_string", "n'ab", {{NoSymbol, "n'ab"}}},
    {"date_time_escapes",
     "{d '2001-02-03'} {ts '2001-02-03 04:05:06'} {t'04:05'} { d '2001-02-03' }",
     {{OdbcDateTimeLiteral, "{d '2001-02-03'}"},
      {OdbcDateTimeLiteral, "{ts '2001-02-03 04:05:06'}"},
      {OdbcDateTimeLiteral, "{t'04:05'}"},
      {OdbcDateTimeLiteral, "{ d '2001-02-03' }"}}},
    {"escape_two_blanks", "{  d", {{NoSymbol, "{ "}, {Identifier, "d"}}},
    {"escape_unknown",
     "{x} {fn",
     {{NoSymbol, "{"}, {Identifier, "x"}, {NoSymbol, "}"}, {NoSymbol, "{"}, {Identifier, "fn"}}},
    {"numbers",
     "1. 1.5 .5 1e5 1.e5 12abc",
     {{RealNumber, "1."},
      {RealNumber, "1.5"},
      {RealNumber, ".5"},
      {RealNumber, "1e5"},
      {RealNumber, "1.e5"},
      {IntegerNumber, "12"},
      {Identifier, "abc"}}},
    {"broken_numbers", "1e 1.5e x", {{NoSymbol, "1e"}, {NoSymbol, "1.5e"}, {Identifier, "x"}}},
    {"hex", "0x1F 0x", {{HexNumber, "0x1F"}, {NoSymbol, "0x"}}},
    {"dots",
     "a.* a.b a@b",
     {{Identifier, "a"},
      {214, ".*"},
      {Identifier, "a"},
      {232, "."},
      {Identifier, "b"},
      {Identifier, "a"},
      {234, "@"},
      {Identifier, "b"}}},
    {"parameters",
     ":name :1 &\"q r\" ? & :",
     {{ColonParam, ":name"},
      {ColonParam, ":1"},
      {AmpersandParam, "&\"q r\""},
      {QuestionParam, "?"},
      {AmpersandParam, "&"},
      {ColonParam, ":"}}},
    {"bars",
     "a||b a|b",
     {{Identifier, "a"}, {171, "||"}, {Identifier, "b"}, {Identifier, "a"}, {NoSymbol, "|"}, {Identifier, "b"}}},
    {"comparisons",
     "<> != <= !> < >= !< > ! =",
     {{270, "<>"},
      {271, "!="},
      {272, "<="},
      {273, "!>"},
      {274, "<"},
      {275, ">="},
      {276, "!<"},
      {277, ">"},
      {NoSymbol, "!"},
      {147, "="}}},
    {"outer_join_mark", "(+)", {{132, "("}, {169, "+"}, {133, ")"}}},
    {"other_symbols",
     "; / , [ ] - *",
     {{129, ";"}, {130, "/"}, {131, ","}, {148, "["}, {149, "]"}, {170, "-"}, {172, "*"}}},
    {"name_characters",
     "a#b a$b _a ~a #a",
     {{Identifier, "a#b"},
      {Identifier, "a$b"},
      {NoSymbol, "_"},
      {Identifier, "a"},
      {Identifier, "~a"},
      {NoSymbol, "#"},
      {Identifier, "a"}}},
    {"non_ascii_name", "\xC3\xA4rger", {{Identifier, "\xC3\xA4rger"}}},
    {"nested_comment", "/* a /* b */ c */ x", {{Identifier, "x"}}},
    {"open_comment", "a /* x", {{Identifier, "a"}, {NoSymbol, "/* x"}}},
    {"open_nested_comment", "a /* x /* y */ z", {{Identifier, "a"}, {NoSymbol, "/* x /* y */ z"}}},
    {"line_comment_at_end", "a -- x", {{Identifier, "a"}}},
    {"minus_and_slash",
     "a-b a/b",
     {{Identifier, "a"}, {170, "-"}, {Identifier, "b"}, {Identifier, "a"}, {130, "/"}, {Identifier, "b"}}},
};

class OracleScanTable : public ::testing::TestWithParam<Case> {};

// The vectors compare as a whole, so a missing, extra or reordered token fails the case just as a
// wrong kind does.
TEST_P(OracleScanTable, Tokens) {
  EXPECT_EQ(ScanAll(GetParam().Text), GetParam().Expected);
}

// The lambda names each instance after its case; without it GoogleTest would number them by index.
INSTANTIATE_TEST_SUITE_P(Cases, OracleScanTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.Name); });

// Many of the pairs sit where keywords and symbols meet, such as kwWITH 128 and Semicolon 129, or
// kwUNTIL 146 and Equal 147, so a kind inserted in the middle shifts later numbers and fails here.
TEST(OracleScan, KindNumbering) {
  const std::pair<int, int> kinds[] = {{kwAVG, 12},       {kwACCESS, 21},  {kwWITH, 128},   {Semicolon, 129},
                                       {RightParen, 133}, {kwUNTIL, 146},  {Equal, 147},    {RightBracket, 149},
                                       {kwSOME, 168},     {Star, 172},     {kwCAST, 213},   {DotStar, 214},
                                       {kwEND, 231},      {Dot, 232},      {kwROWNUM, 233}, {At, 234},
                                       {kwXMLDATA, 269},  {NotEqual, 270}, {Greater, 277},  {NoSymbol, 278}};
  for (const auto& [kind, number] : kinds) EXPECT_EQ(kind, number);
}

// Line ends inside comments and strings keep the lines and columns of later tokens right.
TEST(OracleScan, LinesAndColumnsAfterCommentsAndStrings) {
  const struct {
    std::string Text;
    int Line, Column;  // of the last token before the end
  } cases[] = {
      {"a /* 1\n2\n3 */ b", 3, 6},
      {"a -- x\r\n  b", 2, 3},
      {"'x\ny' b", 2, 4},
      {"/* a /* b\n */ c */ d", 2, 10},
  };
  for (const auto& c : cases) {
    ORACLEScanner s;
    s.Scan(c.Text);
    // Stops the test before the index below could fall under zero.
    ASSERT_GE(s.GetTokenCount(), 2) << c.Text;
    const TzqToken& t = s.GetToken(s.GetTokenCount() - 2);
    EXPECT_EQ(t.Line, c.Line) << c.Text;
    EXPECT_EQ(t.Column, c.Column) << c.Text;
  }
}
}  // namespace
