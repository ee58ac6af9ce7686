/*
 * Feeds short statement texts to TMyLexer and compares the token codes, spans and list contents it
 * gives back with fixed expectations. Codes drives a fresh lexer up to its end token for the table
 * of cases, while the span and mode tests hold one lexer and call it step by step. Codes appear
 * either as numbers, which match the enumerators of TMyLexer, or as lookups in the shared keyword
 * and function lists.
 */
#include "uMyLexer.h"

#include <gtest/gtest.h>

#include <vector>

#include "Exception.h"
#include "uMyParserConsts.h"

namespace {

// A new lexer for each text keeps modes and positions of one case out of the next. The end code
// stays in the result, so an expected sequence has to finish with kEnd; the cap of 100 tokens
// turns a lexer that never reaches its end into a failed comparison instead of a hang.
std::vector<int> Codes(const std::string& text) {
  TMyLexer lx;
  lx.SetText(text);
  std::vector<int> out;
  for (int i = 0; i < 100; ++i) {
    const int c = lx.NextToken();
    out.push_back(c);
    if (c == TMyLexer::tkEnd || c == 0) break;
  }
  return out;
}

// Looks the code up by its word, so a case using it survives a renumbering of the grammar's
// tokens.
int Kw(const char* word) {
  int idx;
  EXPECT_TRUE(MyKeywordList().Find(word, idx)) << word;
  return KeywordCode(MyKeywordList(), idx);
}

int Fn(const char* word) {
  int idx;
  EXPECT_TRUE(MyFunctionList().Find(word, idx)) << word;
  return KeywordCode(MyFunctionList(), idx);
}

constexpr int kEnd = TMyLexer::tkEnd;
constexpr int kId = TMyLexer::tkIdent;

struct LexCase {
  const char* Name;
  std::string Text;
  std::vector<int> Expected;
};

TEST(MyLexer, TokenSequences) {
  // These cases run in the lexer's default modes: double quotes give an identifier, || gives
  // tkConcat and blanks may stand between a function name and its bracket. The integer cases sit
  // on the borders of the types: 2147483647 is still tkNum (609), one more is tkLongNum (534),
  // 2^63 is tkULongLongNum (786) and 2^64 falls over to tkDecimal (365). An unclosed string yields
  // tkInvalid (259), whereas an unclosed comment just runs to the end of the text.
  const std::vector<LexCase> cases = {
      {"keyword after a point is an identifier", "a.select", {kId, '.', kId, kEnd}},
      {"qualified table name", "db.t", {kId, '.', kId, kEnd}},
      {"function name before a bracket", "count(", {Fn("COUNT"), '(', kEnd}},
      {"function name with blanks before the bracket", "count  (", {Fn("COUNT"), '(', kEnd}},
      {"function name without a bracket", "count", {kId, kEnd}},
      {"keyword that names a function stays a keyword", "if(", {Kw("IF"), '(', kEnd}},
      {"int max", "2147483647", {609, kEnd}},
      {"above int", "2147483648", {534, kEnd}},
      {"above long", "9223372036854775808", {786, kEnd}},
      {"above unsigned long", "18446744073709551616", {365, kEnd}},
      {"leading zeros", "007", {609, kEnd}},
      {"exponent", "1e5", {428, kEnd}},
      {"signed exponent", "2.5E-3", {428, kEnd}},
      {"decimal", "1.25", {365, kEnd}},
      {"0x literal", "0x1F", {466, kEnd}},
      {"digits then letters", "123abc", {kId, kEnd}},
      {"x literal odd", "x'ABC'", {259, kEnd}},
      {"x literal even", "x'ABCD'", {466, kEnd}},
      {"double quotes quote identifiers", "\"a b\"", {475, kEnd}},
      {"back-quoted with doubled quote", "`a``b`", {475, kEnd}},
      {"minus minus letter", "--a", {'-', '-', kId, kEnd}},
      {"line comment", "-- note\nx", {kId, kEnd}},
      {"hash comment", "#x y\nz", {kId, kEnd}},
      {"numbered version comment skipped", "a /*!50001 b */ c", {kId, kId, kEnd}},
      {"bare version comment scanned", "a /*! b */ c", {kId, kId, kId, kEnd}},
      {"unterminated block comment", "a /* b", {kId, kEnd}},
      {"semicolon last", "a;", {kId, kEnd}},
      {"semicolon inside", "a; b", {kId, ';', kId, kEnd}},
      {"charset introducer", "_utf8'x'", {791, 765, kEnd}},
      {"current servers' charset introducer", "_utf8mb4'x'", {791, 765, kEnd}},
      {"underscore word", "_foo", {kId, kEnd}},
      {"pipes concatenate", "a||b", {kId, 621, kId, kEnd}},
      {"not", "NOT", {603, kEnd}},
      {"comparison operators", "< <= <=> <> != = >= > << >>", {538, 507, 406, 597, 597, 405, 446, 461, 714, 715, kEnd}},
      {"and and", "&&", {271, kEnd}},
      {"single ampersand", "&", {'&', kEnd}},
      {"assignment", ":=", {712, kEnd}},
      {"null escape", "\\N", {608, kEnd}},
      {"string with escapes", "'it''s \\' x'", {765, kEnd}},
      {"unterminated string", "'abc", {259, kEnd}},
      {"national string", "N'abc'", {594, kEnd}},
      {"unterminated national string", "N'abc", {259, kEnd}},
      {"user variable", "@v", {'@', 515, kEnd}},
      {"definer with back-quotes", "`root`@`localhost`", {475, '@', 475, kEnd}},
      {"definer with strings", "'root'@'%'", {765, '@', 765, kEnd}},
      {"system variable with scope", "@@global.sql_mode", {'@', '@', Kw("GLOBAL"), '.', kId, kEnd}},
      {"8-bit letter makes a quoted identifier", "caf\xC3\xA9", {475, kEnd}},
      {"empty text", "", {kEnd}},
      {"only a comment", "/* x */", {kEnd}},
  };
  for (const auto& c : cases) EXPECT_EQ(Codes(c.Text), c.Expected) << c.Name;
}

// Positions count from 1. In this text select takes 1 to 6 and two blanks follow, so the quoted
// name starts at 9.
TEST(MyLexer, SpansAndEnd) {
  TMyLexer lx;
  lx.SetText("select  `a` from t");
  EXPECT_EQ(lx.NextToken(), Kw("SELECT"));
  EXPECT_EQ(lx.TokenStart(), 1);
  EXPECT_EQ(lx.TokenText(), "select");
  EXPECT_EQ(lx.NextToken(), 475);
  EXPECT_EQ(lx.TokenStart(), 9);
  // The token text keeps its quotes; removing them is left to the caller, as NormalizeName in the
  // parser does.
  EXPECT_EQ(lx.TokenText(), "`a`");
  lx.NextToken();
  EXPECT_EQ(lx.NextToken(), kId);
  EXPECT_EQ(lx.TokenText(), "t");
  EXPECT_EQ(lx.NextToken(), kEnd);
  // The text has 18 characters, so the end token is an empty span one past the last of them. After
  // it the lexer returns 0 on further calls.
  EXPECT_EQ(lx.TokenStart(), 19);
  EXPECT_EQ(lx.TokenEnd(), 19);
  EXPECT_EQ(lx.NextToken(), 0);
  EXPECT_EQ(lx.NextToken(), 0);
  EXPECT_EQ(lx.LastToken(), 0);
}

TEST(MyLexer, ListsComeFromTheGrammar) {
  // 12 operators and 528 words (with the WITH and window words), each word with the code the
  // grammar gives it; 231 built-in functions and the 11 window functions.
  EXPECT_EQ(MyKeywordList().Count(), 540);
  EXPECT_EQ(Kw("WINDOW"), 824);
  EXPECT_EQ(MyFunctionList().Count(), 242);
  EXPECT_EQ(Kw("NOT"), 603);
  for (int i = 0; i < MyKeywordList().Count(); ++i) {
    const std::string w = MyKeywordList()[i];
    // Operator entries start with a punctuation character and are skipped here.
    if (w[0] >= 'A' && w[0] <= 'Z') {
      // Maps each code back through the grammar, so two words with swapped codes fail even though
      // the count is right.
      EXPECT_EQ(MyGrammarTokenAlias(KeywordCode(MyKeywordList(), i)), w);
    }
  }
  EXPECT_TRUE(IsCharsetName("LATIN1"));
  EXPECT_FALSE(IsCharsetName("klingon"));
}

TEST(MyLexer, SqlModesAndKeywordLists) {
  TMyLexer lx;
  // 0x4002F is 0x40000 + 0x20 + 8 + 4 + 2 + 1. HasMode takes a bit number, not a mask: bit 1 is
  // smPipesAsConcat (0x2) and bit 20 is smNoBackslashEscapes (0x100000).
  EXPECT_EQ(lx.SqlMode(), 0x4002Fu);
  EXPECT_TRUE(lx.HasMode(1));
  EXPECT_FALSE(lx.HasMode(20));
  lx.SetSqlMode("no_backslash_escapes, nonsense");
  EXPECT_TRUE(lx.HasMode(20));
  // With backslash escapes off, the quote after the backslash closes the string, so the token is
  // only the first four characters.
  lx.SetText("'a\\' b'");
  EXPECT_EQ(lx.NextToken(), 765);
  EXPECT_EQ(lx.TokenText(), "'a\\'");

  lx.SetSqlMode("HIGH_NOT_PRECEDENCE");
  lx.SetText("not");
  EXPECT_EQ(lx.NextToken(), 602);

  // The explicit length 4 is needed because a zero byte would otherwise cut the second literal
  // short. The codes are high byte times 256 plus low byte: 1 * 256 + 2 = 258 and 0 * 256 + 65 =
  // 65.
  const auto list = CreateKeywordList(std::string("AB\x01\x02", 4) + std::string("CD\x00\x41", 4));
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(KeywordCode(*list, 0), 258);
  EXPECT_EQ(KeywordCode(*list, 1), 65);
  // The same word is refused even when its two codes differ, and so is an entry that lacks its
  // code bytes.
  EXPECT_THROW(CreateKeywordList(std::string("AB\x01\x02", 4) + std::string("AB\x01\x03", 4)), Exception);
  EXPECT_THROW(CreateKeywordList("AB"), Exception);
}

TEST(MyCharset, CaseConversion) {
  TCharset cs;
  EXPECT_EQ(cs.UpperCase("abc_1"), "ABC_1");
  EXPECT_EQ(cs.LowerCase("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");
  // The flags add up as cfUpper + cfHex = 1 + 128, for the blank cfSpace + cfBlank = 8 + 64, and
  // for the tab cfSpace + cfControl = 8 + 32.
  EXPECT_EQ(cs.Flags('A'), 129);
  EXPECT_EQ(cs.Flags(' '), 72);
  EXPECT_EQ(cs.Flags('\t'), 40);
  EXPECT_TRUE(cs.IsAlpha(0xC3));
}

}  // namespace
