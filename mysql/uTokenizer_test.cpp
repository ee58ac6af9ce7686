/*
 * Pins down how text is cut into tokens by comparing whole token lists with expected ones. The
 * helper runs a MySQL tokenizer from SetText to the end token and collects text and kinds for the
 * table test; the other tests step a tokenizer by hand to check positions, blanks, peeking and
 * EAbort at the end. A small dialect class at the bottom shows that the quote, comment and
 * operator collections decide the result.
 */
#include "uTokenizer.h"

#include <gtest/gtest.h>

#include <vector>

#include "Exception.h"

namespace {

struct Tok {
  std::string Text;
  uint16_t Kinds;
  bool operator==(const Tok& o) const { return Text == o.Text && Kinds == o.Kinds; }
};

// gtest uses this to print text and kind bits when a comparison fails; without it the output would
// be the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Tok& t) {
  return os << "{" << t.Text << "," << t.Kinds << "}";
}

// SetText already stands on the first token, so the loop records before it advances, and the end
// token is part of the result. The guard stops after 100 tokens, so a tokenizer that does not move
// on fails the comparison instead of hanging the test.
std::vector<Tok> All(const std::string& text, bool skipComments = false) {
  TMySQLTokenizer tz(skipComments, false);
  tz.SetText(text);
  std::vector<Tok> out;
  for (int guard = 0; guard < 100; ++guard) {
    out.push_back({tz.Token().Text, tz.Token().Kinds});
    if (tz.IsEnd()) break;
    tz.NextToken();
  }
  return out;
}

constexpr uint16_t kQuotedIdent = tkQuoted | tkIdentifier;
constexpr uint16_t kQuotedString = tkQuoted | tkString;

TEST(MySQLTokenizer, Tokens) {
  struct Case {
    const char* Name;
    std::string Text;
    std::vector<Tok> Expected;
  };
  const std::vector<Case> cases = {
      {"quotes with doubled quotes",
       "SELECT `a``b`, 'it''s', x FROM t",
       {{"SELECT", tkKeyword},
        {"`a``b`", kQuotedIdent},
        {",", tkSymbol},
        {"'it''s'", kQuotedString},
        {",", tkSymbol},
        {"x", tkIdentifier},
        {"FROM", tkKeyword},
        {"t", tkIdentifier},
        {"", tkEnd}}},
      {"spaceship", "a<=>b", {{"a", tkIdentifier}, {"<=>", tkSymbol}, {"b", tkIdentifier}, {"", tkEnd}}},
      {"not equal", "a<>b", {{"a", tkIdentifier}, {"<>", tkSymbol}, {"b", tkIdentifier}, {"", tkEnd}}},
      {"less", "a<b", {{"a", tkIdentifier}, {"<", tkSymbol}, {"b", tkIdentifier}, {"", tkEnd}}},
      {"three-character comment", "/*/", {{"/*/", tkComment}, {"", tkEnd}}},
      {"dash comment needs CR LF", "--a\nb", {{"--a\nb", tkComment}, {"", tkEnd}}},
      {"escaped quote", "'abc\\'s'", {{"'abc\\'s'", kQuotedString}, {"", tkEnd}}},
      {"escaped backslash runs on",
       "'abc\\\\' x 'y'",
       {{"'abc\\\\' x '", kQuotedString}, {"y", tkIdentifier}, {"'", kQuotedString}, {"", tkEnd}}},
      {"decimal", "12.5", {{"12", tkIdentifier}, {".", tkSymbol}, {"5", tkIdentifier}, {"", tkEnd}}},
      {"exponent", "1.5e+10", {{"1", tkIdentifier}, {".", tkSymbol}, {"5e+10", tkWord}, {"", tkEnd}}},
      {"qualified name", "db.tbl", {{"db", tkIdentifier}, {".", tkSymbol}, {"tbl", tkIdentifier}, {"", tkEnd}}},
      {"word stops before a quote", "x`y`", {{"x", tkIdentifier}, {"`y`", kQuotedIdent}, {"", tkEnd}}},
      {"empty", "", {{"", tkEnd}}},
      {"blank only", "  \r\n ", {{"", tkEnd}}},
  };
  for (const auto& c : cases) EXPECT_EQ(All(c.Text), c.Expected) << c.Name;
}

TEST(MySQLTokenizer, LinesColumnsAndComments) {
  TMySQLTokenizer tz;
  // Position counts from 1 over the whole text: x is 1, --note takes 2 to 7, CR and LF are 8 and
  // 9, so y is 10.
  tz.SetText("x--note\r\ny");
  EXPECT_EQ(tz.Token().Text, "x");
  EXPECT_EQ(tz.NextToken().Text, "--note\r\n");
  const TToken& y = tz.NextToken();
  EXPECT_EQ(y.Text, "y");
  EXPECT_EQ(y.Line, 2);
  EXPECT_EQ(y.Column, 1);
  EXPECT_EQ(y.Position, 10);

  EXPECT_EQ(All("x--note\r\ny", true), (std::vector<Tok>{{"x", tkIdentifier}, {"y", tkIdentifier}, {"", tkEnd}}));

  tz.SetText("a  b");
  EXPECT_EQ(tz.NextToken().Blanks, "  ");
}

TEST(MySQLTokenizer, PeekLeavesTheCurrentToken) {
  TMySQLTokenizer tz;
  tz.SetText("db.tbl");
  EXPECT_EQ(tz.PeekToken().Text, ".");
  EXPECT_EQ(tz.Token().Text, "db");
  EXPECT_EQ(tz.NextToken().Text, ".");
  EXPECT_EQ(tz.NextToken().Text, "tbl");
}

TEST(MySQLTokenizer, AbortAtEnd) {
  TMySQLTokenizer tz(false, true);
  // Blank text holds no token to stand on, so SetText itself reaches the end and throws. The same
  // object must still accept new text afterwards.
  EXPECT_THROW(tz.SetText("  "), EAbort);
  tz.SetText("a");
  EXPECT_THROW(tz.PeekToken(), EAbort);
  EXPECT_EQ(tz.Token().Text, "a");
  EXPECT_THROW(tz.NextToken(), EAbort);
}

// A dialect fills the three collections: bracketed names without doubling, "//" comments
// and a "::" operator, with the MySQL rules gone.
class TBracketTokenizer : public TTokenizer {
 public:
  // During a base constructor a virtual call would not reach this class's overrides, so the set-up
  // starts here.
  TBracketTokenizer() { Init(); }
  int GetSyntaxKind() const override { return 2; }

 protected:
  void InitSyntax() override {
    TTokenizer::InitSyntax();
    IdentifierQuotes.Add('[', ']', false, tkIdentifier);
    CommentStrings.Add("//", "\r\n");
    Operators.Add("::");
  }
};

TEST(Tokenizer, DialectCollectionsDecideTheTokens) {
  TBracketTokenizer tz;
  ASSERT_EQ(tz.IdentifierQuotes.Count(), 1);
  ASSERT_EQ(tz.CommentStrings.Count(), 1);
  ASSERT_EQ(tz.Operators.Count(), 1);
  tz.SetText("[a b]::x // c\r\n`y`");
  std::vector<Tok> got;
  // Unlike the helper above, this loop stops before recording the end token, so the expected list
  // has no tkEnd entry.
  for (int guard = 0; guard < 20 && !tz.IsEnd(); ++guard, tz.NextToken())
    got.push_back({tz.Token().Text, tz.Token().Kinds});
  EXPECT_EQ(
      got,
      (std::vector<Tok>{
          {"[a b]", kQuotedIdent}, {"::", tkSymbol}, {"x", tkIdentifier}, {"// c\r\n", tkComment}, {"`y`", tkWord}}));
  // The collections copy like any other.
  TIdentifierQuotes quotes;
  // The temporary tokenizer is destroyed at the end of this statement, so the lookups below depend
  // on the items having been copied.
  quotes.Assign(TMySQLTokenizer().IdentifierQuotes);
  ASSERT_EQ(quotes.Count(), 3);
  EXPECT_EQ(quotes.FindOpening('"')->QuoteKind, tkString);
  EXPECT_EQ(quotes.FindOpening('['), nullptr);
}

}  // namespace
