#include "FBScan.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FBTokens.h"

// The Firebird scanner reads as the InterBase one (whose tests cover the shared forms); these
// cases show what differs: the kind numbers, the binary strings and "@".
namespace {
using namespace FBTok;
using Tokens = std::vector<std::pair<int, std::string>>;

Tokens ScanAll(const std::string& text) {
  FBScanner s;
  s.Scan(text);
  Tokens out;
  for (int i = 0; i + 1 < s.GetTokenCount(); ++i) out.emplace_back(s.GetToken(i).Kind, s.GetToken(i).Text);
  EXPECT_EQ(s.GetToken(s.GetTokenCount() - 1).Kind, EndOfText) << text;
  return out;
}

struct Case {
  const char* Name;
  std::string Text;
  Tokens Expected;
};

// Kinds are written as numbers where the numbering itself is what the case shows.
const Case kCases[] = {
    {"keyword_kinds",
     "SELECT similar iif substring timezone_hour first skip nulls last case RDB$DB_KEY action trailing",
     {{228, "SELECT"},
      {320, "similar"},
      {332, "iif"},
      {334, "substring"},
      {330, "timezone_hour"},
      {314, "first"},
      {316, "skip"},
      {313, "nulls"},
      {315, "last"},
      {292, "case"},
      {207, "RDB$DB_KEY"},
      {9, "action"},
      {308, "trailing"}}},
    {"symbol_kinds",
     ". .* <> != || @ ; ~",
     {{335, "."}, {333, ".*"}, {342, "<>"}, {343, "!="}, {323, "||"}, {329, "@"}, {309, ";"}, {326, "~"}}},
    {"binary_strings",
     "x'0A' X'0a' x'zz' x'' x'a''b'",
     {{8, "x'0A'"},
      {BinaryString, "X'0a'"},
      {BinaryString, "x'zz'"},
      {BinaryString, "x''"},
      {BinaryString, "x'a''b'"}}},
    {"binary_string_then_name", "x'a'b", {{BinaryString, "x'a'"}, {Identifier, "b"}}},
    // Strings of a delimiter of their own: brackets close with their partner, any other
    // character with itself; the first closing delimiter before a quote ends the string.
    {"quoted_strings",
     "q'{it's}' Q'!x!' q'(a)' q'<a>' q'[a]' q'{a}b}' q'}a}' q'ä'ä' q 'x' qq",
     {{QuotedString, "q'{it's}'"},
      {QuotedString, "Q'!x!'"},
      {QuotedString, "q'(a)'"},
      {QuotedString, "q'<a>'"},
      {QuotedString, "q'[a]'"},
      {QuotedString, "q'{a}b}'"},
      {QuotedString, "q'}a}'"},
      {QuotedString, "q'ä'ä'"},
      {Identifier, "q"},
      {StringLiteral, "'x'"},
      {Identifier, "qq"}}},
    {"quoted_string_never_closed", "a q'{x' b", {{Identifier, "a"}, {NoSymbol, "q'{x' b"}}},
    {"binary_string_over_lines", "x'a\nb'", {{BinaryString, "x'a\nb'"}}},
    {"open_binary_string", "x'ab", {{NoSymbol, "x'ab"}}},
    {"names_beginning_with_x",
     "x xy x1 x_ x$ xselect x 'a'",
     {{Identifier, "x"},
      {Identifier, "xy"},
      {Identifier, "x1"},
      {Identifier, "x_"},
      {Identifier, "x$"},
      {Identifier, "xselect"},
      {Identifier, "x"},
      {StringLiteral, "'a'"}}},
    {"at_parameters", "@v @1", {{At, "@"}, {Identifier, "v"}, {At, "@"}, {IntegerNumber, "1"}}},
    {"hex_strings", "0x1F 0x", {{6, "0x1F"}, {344, "0x"}}},
    {"characters_outside_the_forms",
     "#%&[\\]^}`",
     {{NoSymbol, "#"},
      {NoSymbol, "%"},
      {NoSymbol, "&"},
      {NoSymbol, "["},
      {NoSymbol, "\\"},
      {NoSymbol, "]"},
      {NoSymbol, "^"},
      {NoSymbol, "}"},
      {NoSymbol, "`"}}},
    {"open_string_and_comment", "'ab /* c", {{NoSymbol, "'ab /* c"}}},
    {"open_comment", "a /* b /* c */", {{Identifier, "a"}, {NoSymbol, "/* b /* c */"}}},
};

class FBScan : public ::testing::TestWithParam<Case> {};

TEST_P(FBScan, Tokens) {
  EXPECT_EQ(ScanAll(GetParam().Text), GetParam().Expected) << GetParam().Text;
}

INSTANTIATE_TEST_SUITE_P(Table, FBScan, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.Name); });

// The keyword table holds every InterBase keyword: the twins differ only in what Firebird adds.
TEST(FBScanner, KeepsEveryInterBaseKeyword) {
  const char* const words[] = {"containing", "starting", "singular", "plan",  "merge", "natural", "sort", "transaction",
                               "gen_id",     "upper",    "yearday",  "first", "skip",  "true",    "false"};
  for (const char* w : words) {
    const Tokens t = ScanAll(w);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NE(t[0].first, Identifier) << w;
    EXPECT_GE(t[0].first, 9) << w;
  }
}
}  // namespace
