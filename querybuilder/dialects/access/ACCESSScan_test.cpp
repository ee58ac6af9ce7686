// The Access scanner: token kinds and texts, numbers, names, strings and date literals,
// parameters, comments and unfinished forms, with the line and column of each token.
#include "ACCESSScan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ACCESSTokens.h"

namespace {
using namespace ACCESSTok;

// The expected form of one scanned token. It carries no place in the source; lines, columns and
// positions are checked by the separate test after the table.
struct Tok {
  // Rows give the kind either as a name from ACCESSTok or as a plain number. The plain numbers,
  // such as 240 for SELECT, pin the numbering itself: if the token list shifts, those rows fail,
  // while rows written with names follow the changed constants.
  int Kind;
  // The exact source characters, with no case folding or unquoting: "select" stays in lower case,
  // [a]]b] keeps its outer brackets and the doubled one, and a broken form such as 1e+ keeps all
  // that was read.
  std::string Text;
};

struct Case {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, or GoogleTest rejects it.
  const char* Name;
  // Letters outside ASCII are written as UTF-8 bytes in hex escapes. An escape takes in every hex
  // digit that follows it, so \xa9t works because t is no hex digit; before a letter from a to f
  // the literal would have to be split.
  std::string Text;
  std::vector<Tok> Expected;  // without the end token
};

// Keeps no state; its name ties the TEST_P body to the instantiation, so the two must change
// together.
class AccessScanTable : public ::testing::TestWithParam<Case> {};

// Runs once for each row: scans the text, checks the token count, compares kind and text pair by
// pair, then checks the end token. For "a--x" the row lists one token, so the count must be 2,
// with a at index 0 and the end token at index 1.
TEST_P(AccessScanTable, Tokens) {
  const Case& c = GetParam();
  ACCESSScanner s;
  s.Scan(c.Text);
  // The extra one is the end token. This check is fatal because the reads below use indexes up to
  // the expected size, which a shorter token list would not have.
  ASSERT_EQ(s.GetTokenCount(), static_cast<int>(c.Expected.size()) + 1) << c.Text;
  for (size_t i = 0; i < c.Expected.size(); ++i) {
    // These checks do not stop the test, so one run shows every differing token; the index is
    // printed because a kind shows up only as a number.
    EXPECT_EQ(s.GetToken(int(i)).Kind, c.Expected[i].Kind) << c.Text << " token " << i;
    EXPECT_EQ(s.GetToken(int(i)).Text, c.Expected[i].Text) << c.Text << " token " << i;
  }
  // The end token stands right after the listed ones and has the fixed text "EOF", which does not
  // come from the input.
  EXPECT_EQ(s.GetToken(int(c.Expected.size())).Kind, EndOfText);
  EXPECT_EQ(s.GetToken(int(c.Expected.size())).Text, "EOF");
}

// Each row becomes a test of its own, named by the lambda at the end, for example
// Cases/AccessScanTable.Tokens/strings. NoSymbol serves both for stray characters and for
// unfinished forms, so the text tells them apart: "$" is a single character, "'open" a string that
// ran to the end of the input.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccessScanTable,
    ::testing::Values(
        // Kinds by the Access numbering: keywords from 11, END-EXEC 110, the five keywords
        // that stand among the symbols, the symbols.
        Case{"keyword_kinds",
             "SELECT select avg zone END-EXEC end-exec ofoleobject of oleobject",
             {{240, "SELECT"},
              {240, "select"},
              {11, "avg"},
              {304, "zone"},
              {110, "END-EXEC"},
              {110, "end-exec"},
              {202, "ofoleobject"},
              {Identifier, "of"},
              {Identifier, "oleobject"}}},
        Case{"keywords_among_symbols",
             "order distinctrow On OR Mod",
             {{306, "order"}, {310, "distinctrow"}, {313, "On"}, {314, "OR"}, {327, "Mod"}}},
        Case{"symbols",
             "; , ( ) * .* = <> < <= > >= + - & / \\ ^ . !",
             {{305, ";"},  {307, ","}, {308, "("},  {309, ")"}, {311, "*"},  {312, ".*"}, {315, "="},
              {316, "<>"}, {317, "<"}, {318, "<="}, {319, ">"}, {320, ">="}, {321, "+"},  {322, "-"},
              {323, "&"},  {324, "/"}, {325, "\\"}, {326, "^"}, {328, "."},  {329, "!"}}},
        Case{"no_bang_equal_and_no_bars",
             "a != b < > c || d",
             {{Identifier, "a"},
              {Bang, "!"},
              {Equal, "="},
              {Identifier, "b"},
              {Less, "<"},
              {Greater, ">"},
              {Identifier, "c"},
              {NoSymbol, "|"},
              {NoSymbol, "|"},
              {Identifier, "d"}}},
        Case{"bracketed_names",
             "[Order Details] [a]]b] [x\ny]",
             {{QuotedIdentifier, "[Order Details]"}, {QuotedIdentifier, "[a]]b]"}, {QuotedIdentifier, "[x\ny]"}}},
        Case{"bracket_not_closed", "a [abc", {{Identifier, "a"}, {NoSymbol, "[abc"}}},
        // An empty bracket names nothing: the parser refuses it at its place.
        Case{"empty_bracket", "[] x", {{NoSymbol, "[]"}, {Identifier, "x"}}},
        // Single and double quotes both make strings; a doubled quote stays in the text.
        Case{"strings",
             "'it''s' \"say \"\"hi\"\"\" 'a\nb'",
             {{StringLiteral, "'it''s'"}, {StringLiteral, "\"say \"\"hi\"\"\""}, {StringLiteral, "'a\nb'"}}},
        Case{"string_not_closed", "x = 'open", {{Identifier, "x"}, {Equal, "="}, {NoSymbol, "'open"}}},
        Case{"date_literals",
             "#1/1/2000# ## #2000-01-31 10:00#",
             {{DateLiteral, "#1/1/2000#"}, {DateLiteral, "##"}, {DateLiteral, "#2000-01-31 10:00#"}}},
        Case{"date_not_closed", "d > #1/1/2000", {{Identifier, "d"}, {Greater, ">"}, {NoSymbol, "#1/1/2000"}}},
        Case{"numbers",
             "12 1.5 .5 1e5 1.e5 1.5e-3 2E+2 0x1F 0XaB",
             {{IntegerNumber, "12"},
              {RealNumber, "1.5"},
              {RealNumber, ".5"},
              {RealNumber, "1e5"},
              {RealNumber, "1.e5"},
              {RealNumber, "1.5e-3"},
              {RealNumber, "2E+2"},
              {HexNumber, "0x1F"},
              {HexNumber, "0XaB"}}},
        // Broken numbers keep the characters read; a number ends where no rule goes on.
        Case{"broken_numbers",
             "1. 1.5e 1e 1e+ 0x",
             {{NoSymbol, "1."}, {NoSymbol, "1.5e"}, {NoSymbol, "1e"}, {NoSymbol, "1e+"}, {NoSymbol, "0x"}}},
        Case{"numbers_end_at_letters",
             "12abc 00x1",
             {{IntegerNumber, "12"}, {Identifier, "abc"}, {IntegerNumber, "00"}, {Identifier, "x1"}}},
        Case{
            "dots",
            "a.* a.b .5",
            {{Identifier, "a"}, {DotStar, ".*"}, {Identifier, "a"}, {Dot, "."}, {Identifier, "b"}, {RealNumber, ".5"}}},
        // "end-" that does not go on to END-EXEC is one broken token.
        Case{"end_exec_broken",
             "end-1 end -1 end-ex",
             {{NoSymbol, "end-"},
              {IntegerNumber, "1"},
              {kwEND, "end"},
              {Minus, "-"},
              {IntegerNumber, "1"},
              {NoSymbol, "end-ex"}}},
        Case{"name_characters",
             "a$b _x ~y a~b \xc3\xa9t\xc3\xa9 Ums\xc3\xa4tze",
             {{Identifier, "a"},
              {NoSymbol, "$"},
              {Identifier, "b"},
              {Identifier, "_x"},
              {Identifier, "~y"},
              {Identifier, "a~b"},
              {Identifier, "\xc3\xa9t\xc3\xa9"},
              {Identifier, "Ums\xc3\xa4tze"}}},
        Case{"no_symbols",
             "% ` { } ]",
             {{NoSymbol, "%"}, {NoSymbol, "`"}, {NoSymbol, "{"}, {NoSymbol, "}"}, {NoSymbol, "]"}}},
        Case{"parameters",
             "? ?p :x :1 @[my param] ?[Start date] @",
             {{QuestionParameter, "?"},
              {QuestionParameter, "?p"},
              {ColonParameter, ":x"},
              {ColonParameter, ":1"},
              {AtParameter, "@[my param]"},
              {QuestionParameter, "?[Start date]"},
              {AtParameter, "@"}}},
        Case{"parameter_bracket_not_closed", "?[abc", {{NoSymbol, "?[abc"}}},
        Case{"comments",
             "a/*x*/b c--x\nd /**/e/***/f",
             {{Identifier, "a"},
              {Identifier, "b"},
              {Identifier, "c"},
              {Identifier, "d"},
              {Identifier, "e"},
              {Identifier, "f"}}},
        Case{"line_comment_at_the_end", "a--x", {{Identifier, "a"}}},
        Case{"slash_and_minus_alone",
             "a/b a-b",
             {{Identifier, "a"}, {Slash, "/"}, {Identifier, "b"}, {Identifier, "a"}, {Minus, "-"}, {Identifier, "b"}}},
        // Comments do not nest; one that is not closed is a broken token, never a silent end.
        Case{"comments_do_not_nest",
             "a /* x /* y */ b */",
             {{Identifier, "a"}, {Identifier, "b"}, {Star, "*"}, {Slash, "/"}}},
        Case{"comment_not_closed", "a /* no end", {{Identifier, "a"}, {NoSymbol, "/* no end"}}}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.Name); });

// Checks that skipped comments still move the line and column on, including a comment that spans
// lines and both kinds of line break.
TEST(AccessScan, LinesAndColumnsAfterComments) {
  ACCESSScanner s;
  s.Scan("a/*x*/b\r\n/* one\r\ntwo */ c -- note\n  d");
  struct P {
    const char* Text;
    int Line, Column, Position;
  } expected[] = {{"a", 1, 1, 0}, {"b", 1, 7, 6}, {"c", 3, 8, 24}, {"d", 4, 3, 36}};
  // Four names and the end token; fatal, so that the loop does not read past a shorter list.
  ASSERT_EQ(s.GetTokenCount(), 5);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s.GetToken(i).Text, expected[i].Text);
    EXPECT_EQ(s.GetToken(i).Line, expected[i].Line) << expected[i].Text;
    EXPECT_EQ(s.GetToken(i).Column, expected[i].Column) << expected[i].Text;
    EXPECT_EQ(s.GetToken(i).Position, expected[i].Position) << expected[i].Text;
  }
}

}  // namespace
