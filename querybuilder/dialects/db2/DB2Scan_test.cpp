// The DB2 scanner: text in, token kinds and texts out, with lines and columns.
#include "DB2Scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DB2Tokens.h"

namespace {
using namespace DB2Tok;

struct Tok {
  int Kind;
  std::string Text;
};

std::vector<Tok> ScanAll(const std::string& text, bool skipBlanks = true, bool skipComments = true) {
  DB2Scanner s;
  s.SkipIgnorable = skipBlanks;
  s.SkipComments = skipComments;
  s.Scan(text);
  std::vector<Tok> out;
  for (int i = 0; i < s.GetTokenCount(); ++i) out.push_back({s.GetToken(i).Kind, std::string(s.GetToken(i).Text)});
  return out;
}

struct Case {
  const char* Name;
  std::string Text;
  std::vector<Tok> Expected;  // without the end token
  bool Skip = true;           // blanks and comments skipped
};

class DB2ScanTable : public ::testing::TestWithParam<Case> {};

TEST_P(DB2ScanTable, Tokens) {
  const Case& c = GetParam();
  auto got = ScanAll(c.Text, c.Skip, c.Skip);
  ASSERT_EQ(got.size(), c.Expected.size() + 1) << c.Text;
  for (size_t i = 0; i < c.Expected.size(); ++i) {
    EXPECT_EQ(got[i].Kind, c.Expected[i].Kind) << c.Text << " token " << i;
    EXPECT_EQ(got[i].Text, c.Expected[i].Text) << c.Text << " token " << i;
  }
  EXPECT_EQ(got.back().Kind, EndOfText);
  EXPECT_EQ(got.back().Text, "EOF");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DB2ScanTable,
    ::testing::Values(
        Case{"keywords_any_case", "SELECT Select1 select", {{340, "SELECT"}, {Identifier, "Select1"}, {340, "select"}}},
        Case{"keyword_kinds_between_symbols",
             "avg end ending within rr locks asc last federated repeatable bit wrkstnname",
             {{11, "avg"},
              {143, "end"},
              {145, "ending"},
              {508, "within"},
              {510, "rr"},
              {517, "locks"},
              {520, "asc"},
              {523, "last"},
              {527, "federated"},
              {530, "repeatable"},
              {539, "bit"},
              {560, "wrkstnname"}}},
        Case{"end_exec", "END-EXEC end-exec", {{144, "END-EXEC"}, {144, "end-exec"}}},
        Case{"end_minus", "end - 1", {{143, "end"}, {Minus, "-"}, {IntegerNumber, "1"}}},
        // "end-" not completed to "end-exec" is END and what follows, never an error token.
        Case{"end_dash_number", "end-1", {{143, "end"}, {Minus, "-"}, {IntegerNumber, "1"}}},
        Case{"end_dash_partial",
             "END-exe end-",
             {{143, "END"}, {Minus, "-"}, {Identifier, "exe"}, {143, "end"}, {Minus, "-"}}},
        Case{"end_dash_comment", "end--x\n1", {{143, "end"}, {IntegerNumber, "1"}}},
        Case{"endx_exec", "endx-exec", {{Identifier, "endx"}, {Minus, "-"}, {437, "exec"}}},
        Case{"national_strings",
             "N'abc' n'it''s' nx'41' x'41'",
             {{NationalString, "N'abc'"},
              {NationalString, "n'it''s'"},
              {Identifier, "nx"},
              {StringLiteral, "'41'"},
              {Identifier, "x"},
              {StringLiteral, "'41'"}}},
        Case{"hex",
             "0x1F 0X1f 0xg 007",
             {{HexNumber, "0x1F"}, {HexNumber, "0X1f"}, {NoSymbol, "0x"}, {Identifier, "g"}, {IntegerNumber, "007"}}},
        Case{"reals",
             "1. .5 1.5 1e5 1.5E-3 1.e5",
             {{RealNumber, "1."},
              {RealNumber, ".5"},
              {RealNumber, "1.5"},
              {RealNumber, "1e5"},
              {RealNumber, "1.5E-3"},
              {RealNumber, "1.e5"}}},
        Case{"bad_numbers",
             "1e 1e+ .e5 1x",
             {{NoSymbol, "1e"},
              {NoSymbol, "1e+"},
              {Dot, "."},
              {Identifier, "e5"},
              {IntegerNumber, "1"},
              {Identifier, "x"}}},
        Case{"dots", "t.* t.1", {{Identifier, "t"}, {DotStar, ".*"}, {Identifier, "t"}, {RealNumber, ".1"}}},
        Case{"bars",
             "a||b a|b",
             {{Identifier, "a"},
              {Concat, "||"},
              {Identifier, "b"},
              {Identifier, "a"},
              {NoSymbol, "|"},
              {Identifier, "b"}}},
        Case{"bangs",
             "!= !> !< ! x",
             {{BangEqual, "!="}, {NotGreater, "!>"}, {NotLess, "!<"}, {NoSymbol, "!"}, {Identifier, "x"}}},
        Case{"comparisons", "< > =>", {{Less, "<"}, {Greater, ">"}, {Equal, "="}, {Greater, ">"}}},
        Case{"less_forms", "<><=", {{NotEqual, "<>"}, {LessEqual, "<="}}},
        Case{"tilde", "~ ~= ~x", {{Tilde, "~"}, {Tilde, "~"}, {Equal, "="}, {Identifier, "~x"}}},
        Case{"name_characters",
             "#t $x @v _a \xC2\xA0x a#b",
             {{Identifier, "#t"},
              {Identifier, "$x"},
              {Identifier, "@v"},
              {Identifier, "_a"},
              {Identifier, "\xC2\xA0x"},
              {Identifier, "a#b"}}},
        Case{"error_characters",
             "& [ \\ ] ^ } `",
             {{NoSymbol, "&"},
              {NoSymbol, "["},
              {NoSymbol, "\\"},
              {NoSymbol, "]"},
              {NoSymbol, "^"},
              {NoSymbol, "}"},
              {NoSymbol, "`"}}},
        Case{"date_time_escapes",
             "{d '2001-01-31'} {ts'2001-01-31 10:00:00'} { d '2001-01-31' } {D N'2001-01-31'}",
             {{OdbcDateTimeLiteral, "{d '2001-01-31'}"},
              {OdbcDateTimeLiteral, "{ts'2001-01-31 10:00:00'}"},
              {OdbcDateTimeLiteral, "{ d '2001-01-31' }"},
              {OdbcDateTimeLiteral, "{D N'2001-01-31'}"}}},
        Case{"escape_two_blanks",
             "{d  '2001-01-31'}",
             {{NoSymbol, "{d "}, {StringLiteral, "'2001-01-31'"}, {NoSymbol, "}"}}},
        Case{"unterminated_string", "a 'abc", {{Identifier, "a"}, {NoSymbol, "'abc"}}},
        Case{"unterminated_quoted_name", "\"ab", {{NoSymbol, "\"ab"}}},
        Case{"empty_quoted_name", "\"\"", {{NoSymbol, "\"\""}}},  // names nothing
        Case{"quoted_names",
             "\"a\"\"b\" \"select\"",
             {{QuotedIdentifier, "\"a\"\"b\""}, {QuotedIdentifier, "\"select\""}}},
        Case{"comments",
             "a/**/b -- note\r\nc/* x **/d",
             {{Identifier, "a"}, {Identifier, "b"}, {Identifier, "c"}, {Identifier, "d"}}},
        Case{"comments_do_not_nest",
             "a /* /* */ b */",
             {{Identifier, "a"}, {Identifier, "b"}, {Star, "*"}, {Slash, "/"}}},
        // An unterminated comment is an error token from where it starts, never swallowed.
        Case{"unterminated_comment", "a /* open", {{Identifier, "a"}, {NoSymbol, "/* open"}}},
        Case{"slash_minus",
             "a/b a-b -1",
             {{Identifier, "a"},
              {Slash, "/"},
              {Identifier, "b"},
              {Identifier, "a"},
              {Minus, "-"},
              {Identifier, "b"},
              {Minus, "-"},
              {IntegerNumber, "1"}}},
        Case{"blank_without_skipping", "a b", {{Identifier, "a"}, {NoSymbol, " "}, {Identifier, "b"}}, false},
        Case{"comment_without_skipping", "/*", {{Slash, "/"}, {Star, "*"}}, false},
        Case{"string_across_lines", "'a\r\nb'", {{StringLiteral, "'a\r\nb'"}}}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.Name); });

TEST(DB2Scanner, EmptyTextGivesTheEndTokenOnly) {
  DB2Scanner s;
  s.Scan("");
  ASSERT_EQ(s.GetTokenCount(), 1);
  const TzqToken& t = s.GetToken(0);
  EXPECT_EQ(t.Kind, EndOfText);
  EXPECT_EQ(t.Text, "EOF");
  EXPECT_EQ(t.Position, 0);
  EXPECT_EQ(t.Line, 1);
  EXPECT_EQ(t.Column, 1);
}

TEST(DB2Scanner, TokensAfterCommentsAndBackUpsKeepTheirPlace) {
  struct P {
    std::string Text;
    int Index, Line, Column, Position;
  } cases[] = {
      {"a -- note\r\nb", 1, 2, 1, 11},
      {"a /* 1\n2 */ b", 1, 2, 6, 12},
      {"x end-1", 2, 1, 6, 5},  // the '-' given back after "end"
      {"x end-1", 3, 1, 7, 6},
  };
  for (const auto& c : cases) {
    DB2Scanner s;
    s.Scan(c.Text);
    ASSERT_GT(s.GetTokenCount(), c.Index) << c.Text;
    const TzqToken& t = s.GetToken(c.Index);
    EXPECT_EQ(t.Line, c.Line) << c.Text;
    EXPECT_EQ(t.Column, c.Column) << c.Text;
    EXPECT_EQ(t.Position, c.Position) << c.Text;
  }
}
}  // namespace
