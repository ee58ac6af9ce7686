// The SQL Server scanner: token kinds and texts, names and their quotes, parameters,
// numbers, literals, comments and the unfinished forms that are error tokens.
#include "MSSQLScan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MSSQLTokens.h"

namespace {
using namespace MSSQLTok;

// One expected token. Text is the spelling in the source, with quotes, brackets and letter case
// kept, so a test also shows where a token begins and ends.
struct Tok {
  int Kind;
  std::string Text;
};

// One row of the table: a text to scan and the tokens it must give, in order. Blanks and finished
// comments give no token and so do not appear in Expected.
struct Case {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, as googletest requires.
  const char* Name;
  std::string Text;
  std::vector<Tok> Expected;  // without the end token
};

class MSSQLScanTable : public ::testing::TestWithParam<Case> {};

// Compares the whole token list with the row, so a token too many, one too few or a wrong split
// fails as well as a wrong kind.
TEST_P(MSSQLScanTable, Tokens) {
  const Case& c = GetParam();
  MSSQLScanner s;
  s.Scan(c.Text);
  // The extra one is the end token. This must be an ASSERT: it leaves the test on a wrong count,
  // before the loop asks for tokens that may not be there.
  ASSERT_EQ(s.GetTokenCount(), int(c.Expected.size()) + 1) << c.Text;
  for (size_t i = 0; i < c.Expected.size(); ++i) {
    // EXPECT lets the loop go on, so one run shows each token that differs. The message carries
    // the scanned text and the index, because the row's name alone does not tell which token
    // failed.
    EXPECT_EQ(s.GetToken(int(i)).Kind, c.Expected[i].Kind) << c.Text << " token " << i;
    EXPECT_EQ(s.GetToken(int(i)).Text, c.Expected[i].Text) << c.Text << " token " << i;
  }
  // The end token is left out of the rows and checked here for each of them. For "a --" the row
  // lists one token, the count is two, and token 1 is the end.
  EXPECT_EQ(s.GetToken(s.GetTokenCount() - 1).Kind, EndOfText);
  EXPECT_EQ(s.GetToken(s.GetTokenCount() - 1).Text, "EOF");
}

// The first three rows give kinds as bare numbers, so a constant that changes its value in the
// token header fails here. The later rows use the constants and would follow such a change
// unnoticed. Several rows pin where a token stops: "@p_1" gives "@p" and then the name "_1", while
// "_x" alone is one name, and "1e +" ends the broken number before the blank, so the plus is still
// read as an operator.
INSTANTIATE_TEST_SUITE_P(
    Cases, MSSQLScanTable,
    ::testing::Values(
        // The kinds are the server's numbering: keywords in any letter case.
        Case{"keyword_kinds",
             "select SELECT Select count_big COUNT_BIG avg writetext go ties base64 true cast nchar f_connections "
             "f_version bigint numeric",
             {{103, "select"},
              {103, "SELECT"},
              {103, "Select"},
              {16, "count_big"},
              {16, "COUNT_BIG"},
              {13, "avg"},
              {199, "writetext"},
              {201, "go"},
              {205, "ties"},
              {227, "base64"},
              {229, "true"},
              {249, "cast"},
              {266, "nchar"},
              {268, "f_connections"},
              {300, "f_version"},
              {301, "bigint"},
              {324, "numeric"}}},
        Case{"symbol_kinds",
             "; , ( ) = * ^ | + - & / % .* @@ . <> != <= !> < >= !< >",
             {{200, ";"},  {202, ","},  {203, "("},  {204, ")"},  {228, "="}, {232, "*"},  {233, "^"},  {234, "|"},
              {235, "+"},  {236, "-"},  {237, "&"},  {238, "/"},  {239, "%"}, {250, ".*"}, {251, "@@"}, {267, "."},
              {325, "<>"}, {326, "!="}, {327, "<="}, {328, "!>"}, {329, "<"}, {330, ">="}, {331, "!<"}, {332, ">"}}},
        Case{"comparisons_without_blanks",
             "a<>b!=c<=d",
             {{4, "a"}, {325, "<>"}, {4, "b"}, {326, "!="}, {4, "c"}, {327, "<="}, {4, "d"}}},
        Case{"lone_bang", "a ! b", {{Identifier, "a"}, {NoSymbol, "!"}, {Identifier, "b"}}},
        // A doubled closing bracket stays in the token; unquoting is the parser's.
        Case{"bracketed_name", "[a]]b] [x y]", {{BracketedIdentifier, "[a]]b]"}, {BracketedIdentifier, "[x y]"}}},
        Case{"quoted_name", "\"a\"\"b\"", {{QuotedIdentifier, "\"a\"\"b\""}}},
        Case{"empty_names_name_nothing", "[] \"\"", {{NoSymbol, "[]"}, {NoSymbol, "\"\""}}},
        Case{"strings", "'it''s' 'a\nb'", {{StringLiteral, "'it''s'"}, {StringLiteral, "'a\nb'"}}},
        Case{"national_strings",
             "N'abc' n'x''y' Name n N",
             {{NationalString, "N'abc'"},
              {NationalString, "n'x''y'"},
              {Identifier, "Name"},
              {Identifier, "n"},
              {Identifier, "N"}}},
        Case{
            "names_with_signs",
            "#tmp ##g a@b _x a#$1",
            {{Identifier, "#tmp"}, {Identifier, "##g"}, {Identifier, "a@b"}, {Identifier, "_x"}, {Identifier, "a#$1"}}},
        Case{"dollar_starts_no_token", "$abc", {{NoSymbol, "$"}, {Identifier, "abc"}}},
        Case{"no_token_characters", "\\ ] ` }", {{NoSymbol, "\\"}, {NoSymbol, "]"}, {NoSymbol, "`"}, {NoSymbol, "}"}}},
        // "~" alone is the keyword; followed by a name character it begins a name.
        Case{"tilde", "~ a ~b", {{Tilde, "~"}, {Identifier, "a"}, {Identifier, "~b"}}},
        Case{"at_parameters",
             "@p1 @p_1 @[a b] @\"q\" @ @@rowcount",
             {{AtParameter, "@p1"},
              {AtParameter, "@p"},
              {Identifier, "_1"},
              {AtParameter, "@[a b]"},
              {AtParameter, "@\"q\""},
              {AtParameter, "@"},
              {AtAt, "@@"},
              {kwROWCOUNT, "rowcount"}}},
        Case{"question_and_colon_parameters",
             "? ?x :p :[a]]b] :",
             {{QuestionParameter, "?"},
              {QuestionParameter, "?x"},
              {ColonParameter, ":p"},
              {ColonParameter, ":[a]]b]"},
              {ColonParameter, ":"}}},
        Case{"numbers",
             "1 1. 1.5 .5 1e5 1.5E-3 0x1F 0XaB",
             {{IntegerNumber, "1"},
              {RealNumber, "1."},
              {RealNumber, "1.5"},
              {RealNumber, ".5"},
              {RealNumber, "1e5"},
              {RealNumber, "1.5E-3"},
              {HexNumber, "0x1F"},
              {HexNumber, "0XaB"}}},
        Case{"unfinished_numbers", "0x 1e +", {{NoSymbol, "0x"}, {NoSymbol, "1e"}, {Plus, "+"}}},
        Case{"table_columns",
             "t.* t . *",
             {{Identifier, "t"}, {DotStar, ".*"}, {Identifier, "t"}, {Dot, "."}, {Star, "*"}}},
        Case{"odbc_escapes",
             "{d '2001-01-01'} {ts '2001-01-01 10:00'} { t'10:00' }",
             {{OdbcDateTimeLiteral, "{d '2001-01-01'}"},
              {OdbcDateTimeLiteral, "{ts '2001-01-01 10:00'}"},
              {OdbcDateTimeLiteral, "{ t'10:00' }"}}},
        Case{"odbc_escape_with_two_blanks",
             "{  d '2001-01-01'}",
             {{NoSymbol, "{ "}, {Identifier, "d"}, {StringLiteral, "'2001-01-01'"}, {NoSymbol, "}"}}},
        Case{"comments",
             "a -- line\nb /* x /* nested */ y */ c - d / e",
             {{Identifier, "a"},
              {Identifier, "b"},
              {Identifier, "c"},
              {Minus, "-"},
              {Identifier, "d"},
              {Slash, "/"},
              {Identifier, "e"}}},
        Case{"line_comment_at_the_end", "a --", {{Identifier, "a"}}},
        // Unfinished strings, names and comments are error tokens from where they begin.
        Case{"unterminated_forms", "a 'x", {{Identifier, "a"}, {NoSymbol, "'x"}}},
        Case{"unterminated_name", "[a", {{NoSymbol, "[a"}}},
        Case{"unterminated_national_string", "N'a", {{NoSymbol, "N'a"}}},
        Case{"unterminated_comment", "a /* b /* c */", {{Identifier, "a"}, {NoSymbol, "/* b /* c */"}}}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.Name); });

// Lines and columns count across comments and CR LF line ends.
TEST(MSSQLScan, Positions) {
  // A scanner of its own, since the table rows compare only kinds and texts and never look at
  // positions.
  MSSQLScanner s;
  s.Scan("a /* x\r\ny */ b\n  -- c\r\n d");
  // The tokens are a, b, d and the end token; both comments vanish. The count is asserted first
  // because the lines below index into the list.
  ASSERT_EQ(s.GetTokenCount(), 4);
  EXPECT_EQ(s.GetToken(1).Text, "b");
  EXPECT_EQ(s.GetToken(1).Line, 2);
  EXPECT_EQ(s.GetToken(1).Column, 6);
  EXPECT_EQ(s.GetToken(2).Text, "d");
  EXPECT_EQ(s.GetToken(2).Line, 4);
  EXPECT_EQ(s.GetToken(2).Column, 2);
}
}  // namespace
