// The recogniser the generator makes of decisions.grammar: the decisions it records, the
// order of readings, predicates, the cost of nesting, the limits, and the scanner's comments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZQTPars.h"
#include "ZQTScan.h"
#include "ZQTTokens.h"
#include "zqWayPoints.h"

namespace {
static_assert(ZQTParser::Rule::two_lengths::longer == 1);
static_assert(ZQTParser::Rule::gated::kGrammar == "decisions");

struct Recogniser {
  ZQTScanner Scanner;
  ZQTParser Parser{&Scanner, nullptr};
  bool Accepts(const std::string& text, TzqParseEntry entry) {
    Scanner.Scan(text);
    return Parser.Recognize(entry);
  }
};

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

constexpr auto kOptional = TzqParseEntry::Statement;
constexpr auto kTwoLengths = TzqParseEntry::Expression;
constexpr auto kGated = TzqParseEntry::Condition;
constexpr auto kRepeated = TzqParseEntry::SelectItem;
constexpr auto kEveryReading = TzqParseEntry::Identifier;
constexpr auto kArgument = TzqParseEntry::ObjectName;
constexpr auto kBracket = TzqParseEntry::FromSource;

struct Case {
  const char* Name;
  TzqParseEntry Entry;
  std::string Text;
  std::vector<int> Decisions;  // of the reading built; empty with Farthest >= 0: refused
  int Farthest = -1;           // the first token no reading could take
};

class Decisions : public ::testing::TestWithParam<Case> {};

TEST_P(Decisions, OfTheReadingBuilt) {
  const Case& c = GetParam();
  Recogniser r;
  const bool ok = r.Accepts(c.Text, c.Entry);
  EXPECT_EQ(ok, c.Farthest < 0) << c.Text;
  if (ok)
    EXPECT_EQ(r.Parser.KeptDecisions(), c.Decisions) << c.Text;
  else
    EXPECT_EQ(r.Parser.GetFarthestTokenIndex(), c.Farthest) << c.Text;
}

std::vector<int> Nested(int depth, std::vector<int> level, std::vector<int> inner) {
  std::vector<int> out;
  for (int i = 0; i < depth; ++i) out.insert(out.end(), level.begin(), level.end());
  out.insert(out.end(), inner.begin(), inner.end());
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, Decisions,
    ::testing::Values(
        Case{"optional_taken", kOptional, "x y", {1}}, Case{"optional_skipped", kOptional, "x", {0}},
        Case{"first_token_wrong", kOptional, "y", {}, 0}, Case{"token_after_the_end", kOptional, "x y z", {}, 2},
        Case{"shorter_reading", kTwoLengths, "x y", {0}}, Case{"longer_reading", kTwoLengths, "x y y", {1}},
        Case{"no_gate_open", kGated, "x", {}, 0}, Case{"next_token_gate", kGated, "z", {2}},
        Case{"filter_gate", kGated, "y y", {3}},
        // The inside of switched sees Flag on, what follows it the flag as it was (off); the
        // word read at one place with the flag on, off and on again is remembered per state.
        Case{"flag_on_inside", kGated, "(x y y y)", {4, 0, 0, 0}},
        Case{"flag_back_after", kGated, "(x y y y) x", {}, 6},
        Case{"flag_off_reading", kGated, "(z y y)", {4, 1, 1, 0}},
        Case{"flag_on_again", kGated, "(x y y)", {4, 2, 0, 0}},
        // { X } [ X ] on two tokens: one pass and the optional X before two passes.
        Case{"fewest_passes_first", kRepeated, "x x", {1, 0, 1}}, Case{"no_pass", kRepeated, "", {0, 0}},
        // At every level both readings go on: the value first.
        Case{"argument_depth_100", kArgument, Repeat("f(", 100) + "a" + Repeat(")", 100), Nested(100, {0, 0}, {0, 1})},
        Case{"argument_never_closed", kArgument, Repeat("f(", 100) + "a", {}, 201},
        Case{"bracket_depth_100", kBracket, Repeat("(", 100) + "a" + Repeat(")", 100), Nested(100, {0}, {2})},
        Case{"bracket_list_inside", kBracket, "((a, b))", {0, 1, 2, 1, 2, 0}},
        Case{"bracket_never_closed", kBracket, Repeat("(((((a, ", 20), {}, 140},
        // Every token read two ways: the first reading of each, at once.
        Case{"every_reading", kEveryReading, Repeat("x ", 40), Nested(40, {1, 0}, {0})}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.Name); });

TEST(Gates, FlagAndServerVersionOpenTheirAlternatives) {
  Recogniser r;
  r.Parser.Flag = true;
  EXPECT_TRUE(r.Accepts("x", kGated));
  EXPECT_EQ(r.Parser.KeptDecisions(), std::vector<int>({0}));
  r.Parser.Flag = false;
  r.Parser.ServerVersion = 9;
  EXPECT_TRUE(r.Accepts("x", kGated));
  EXPECT_EQ(r.Parser.KeptDecisions(), std::vector<int>({1}));
  r.Parser.ServerVersion = 8;
  EXPECT_FALSE(r.Accepts("x", kGated));
}

TEST(Limits, ReadingsBeyondTheLimitFailNamingItAndNothingLeaks) {
  const int64_t wp = TzqQBWayPointsCache::LiveCount(), wl = TzqQBWayPointListsCache::LiveCount();
  {
    Recogniser r;
    r.Parser.MaxLiveWayPoints = 1000;
    r.Parser.PathWayPointsPerToken = 0;  // the readings alone count
    try {
      r.Accepts(Repeat("x ", 20000), kEveryReading);
      ADD_FAILURE() << "no limit";
    } catch (const EzqParseLimit& e) {
      EXPECT_EQ(std::string(e.what()), " Text too ambiguous or too long (more than 1000 readings followed at once)");
    }
    EXPECT_TRUE(r.Accepts(Repeat("x ", 100), kEveryReading));
  }
  EXPECT_EQ(TzqQBWayPointsCache::LiveCount(), wp);
  EXPECT_EQ(TzqQBWayPointListsCache::LiveCount(), wl);
}

TEST(Scanner, CommentsNestAndAnOpenOneIsAnErrorToken) {
  struct {
    std::string Text;
    std::vector<std::pair<int, std::string>> Tokens;
  } cases[] = {
      {"a /* b /* c */ d */ e", {{ZQTTok::Word, "a"}, {ZQTTok::Word, "e"}}},
      {"a -- b\nc", {{ZQTTok::Word, "a"}, {ZQTTok::Word, "c"}}},
      {"a /* b /* c */ d", {{ZQTTok::Word, "a"}, {ZQTTok::Bad, "/* b /* c */ d"}}},
      {"X y Z", {{ZQTTok::kwX, "X"}, {ZQTTok::kwY, "y"}, {ZQTTok::kwZ, "Z"}}},
      {"a1", {{ZQTTok::Word, "a"}, {ZQTTok::Bad, "1"}}},
  };
  for (const auto& c : cases) {
    ZQTScanner s;
    s.Scan(c.Text);
    std::vector<std::pair<int, std::string>> got;
    for (int i = 0; i + 1 < s.GetTokenCount(); ++i) got.emplace_back(s.GetToken(i).Kind, s.GetToken(i).Text);
    EXPECT_EQ(got, c.Tokens) << c.Text;
  }
  ZQTScanner s;
  s.Scan("a\n  /* b");
  EXPECT_EQ(s.GetToken(1).Line, 2);
  EXPECT_EQ(s.GetToken(1).Column, 3);
}
}  // namespace
