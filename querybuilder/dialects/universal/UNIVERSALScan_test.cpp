/*
 * Checks how the universal scanner splits text into tokens, comparing both the kind and the exact
 * source text of each. ScanAll turns a string into a list of such pairs; the parameterized test
 * runs it over the rows of kCases, and a separate test pins keyword numbers and an unclosed
 * comment. Malformed input is expected as NoSymbol tokens in the list.
 */
#include "UNIVERSALScan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UNIVERSALTokens.h"

namespace {
using namespace UNIVERSALTok;

// Leaves the last token out of the result after checking that it is EndOfText. That check is
// non-fatal: on failure it prints the input and the list is still returned.
std::vector<std::pair<int, std::string>> ScanAll(const std::string& text) {
  UNIVERSALScanner s;
  s.Scan(text);
  std::vector<std::pair<int, std::string>> out;
  for (int i = 0; i + 1 < s.GetTokenCount(); ++i) out.emplace_back(s.GetToken(i).Kind, s.GetToken(i).Text);
  EXPECT_EQ(s.GetToken(s.GetTokenCount() - 1).Kind, EndOfText) << text;
  return out;
}

struct Case {
  const char* Name;
  std::string Text;
  std::vector<std::pair<int, std::string>> Expected;
};

// Delimited names keep their quotes and doubled closers in the text. An empty pair such as [] is
// NoSymbol, yet []]] is a name, since its first ]] is an escaped bracket before the closing one.
// Adjacency matters too: "t.*" gives DotStar, while "t. *" gives Dot and Star.
const Case kCases[] = {
    {"statement", "select * from t", {{33, "select"}, {36, "*"}, {40, "from"}, {Identifier, "t"}}},
    {"keyword case kept", "SeLeCt", {{33, "SeLeCt"}}},
    {"brackets", "[a]]b]", {{BracketedIdentifier, "[a]]b]"}}},
    {"double quotes", "\"a\"\"b\"", {{QuotedIdentifier, "\"a\"\"b\""}}},
    {"back quotes", "`a``b`", {{BackquotedIdentifier, "`a``b`"}}},
    {"empty delimited names",
     "[] \"\" `` []]] ''",
     {{NoSymbol, "[]"}, {NoSymbol, "\"\""}, {NoSymbol, "``"}, {BracketedIdentifier, "[]]]"}, {StringLiteral, "''"}}},
    {"odbc date", "{d '2024-01-31'}", {{OdbcDateTimeLiteral, "{d '2024-01-31'}"}}},
    {"odbc timestamp", "{ ts '2024-01-31 10:00:00' }", {{OdbcDateTimeLiteral, "{ ts '2024-01-31 10:00:00' }"}}},
    {"odbc national", "{t n'10:00'}", {{OdbcDateTimeLiteral, "{t n'10:00'}"}}},
    {"hex", "0x1F", {{HexNumber, "0x1F"}}},
    {"hex without digit", "0xg", {{NoSymbol, "0x"}, {Identifier, "g"}}},
    {"reals",
     "1. .5 1.5e-3 2E10",
     {{RealNumber, "1."}, {RealNumber, ".5"}, {RealNumber, "1.5e-3"}, {RealNumber, "2E10"}}},
    {"bad exponent", "1e x", {{NoSymbol, "1e"}, {Identifier, "x"}}},
    {"dot star", "t.* t. *", {{Identifier, "t"}, {DotStar, ".*"}, {Identifier, "t"}, {Dot, "."}, {Star, "*"}}},
    {"bang",
     "a!=b a!b",
     {{Identifier, "a"}, {BangEqual, "!="}, {Identifier, "b"}, {Identifier, "a"}, {NoSymbol, "!"}, {Identifier, "b"}}},
    {"tilde", "~ ~a", {{Tilde, "~"}, {Identifier, "~a"}}},
    {"comments",
     "a -- note\r\nb /* x */ c / d",
     {{Identifier, "a"}, {Identifier, "b"}, {Identifier, "c"}, {Slash, "/"}, {Identifier, "d"}}},
    {"minus minus", "a - - b", {{Identifier, "a"}, {Minus, "-"}, {Minus, "-"}, {Identifier, "b"}}},
    {"at parameter", "@p a@b", {{At, "@"}, {Identifier, "p"}, {Identifier, "a@b"}}},
    {"user is no keyword", "user microsecond", {{Identifier, "user"}, {kwMICROSECOND, "microsecond"}}},
    {"unterminated", "'abc", {{NoSymbol, "'abc"}}},
    {"comparisons",
     "<> <= < >= > !< !>",
     {{126, "<>"}, {128, "<="}, {130, "<"}, {131, ">="}, {133, ">"}, {132, "!<"}, {129, "!>"}}},
};

class UniversalScanTable : public ::testing::TestWithParam<Case> {};

TEST_P(UniversalScanTable, Tokens) {
  EXPECT_EQ(ScanAll(GetParam().Text), GetParam().Expected);
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique, so
// "dot star" runs as dot_star.
INSTANTIATE_TEST_SUITE_P(Cases, UniversalScanTable, ::testing::ValuesIn(kCases), [](const auto& p) {
  std::string n = p.param.Name;
  for (char& c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

TEST(UniversalScan, KeywordKinds) {
  EXPECT_EQ(kwAVG, 12);
  EXPECT_EQ(kwIN, 19);
  EXPECT_EQ(kwORDER, 21);
  EXPECT_EQ(kwANY, 59);
  EXPECT_EQ(kwYEAR, 69);
  EXPECT_EQ(kwSYSTEM_USER, 125);
  EXPECT_EQ(ScanAll("system_user any avg")[0].first, kwSYSTEM_USER);
  EXPECT_EQ(ScanAll("any")[0].first, kwANY);
  // An unclosed block comment runs to the end of the text, across the line break, as one NoSymbol
  // token; with the two words before it that makes three.
  const auto open = ScanAll("block comment /* never\r\nclosed");
  ASSERT_EQ(open.size(), 3u);
  EXPECT_EQ(open[2], std::make_pair(static_cast<int>(NoSymbol), std::string("/* never\r\nclosed")));
}
}  // namespace
