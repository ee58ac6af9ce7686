/*
 * Checks with GoogleTest what the scanners hand back: tokens, line numbers, statement cuts in
 * three dialects, quoting, and the small token list. Two helpers drive most tests: one creates a
 * scanner itself and collects tokens until stkEnd, the other reads statements from a scanner the
 * test has already configured. The option flags are set before the buffer is loaded, and results
 * are compared whole, so a changed position or length fails as surely as a changed text. Dialects
 * are passed as the numbers CreateSqlScanner takes, with 0 standing for MySQL.
 */
#include "ZSqlScanner.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A token reduced to kind and text. Its position and line are left out of the comparison, so a
// test of line numbers needs its own loop.
struct Tok {
  TZTokenType kind;
  std::string text;
  bool operator==(const Tok& o) const { return kind == o.kind && text == o.text; }
};
// GoogleTest finds this operator through the type's namespace and prints readable tokens when a
// comparison fails.
std::ostream& operator<<(std::ostream& os, const Tok& t) {
  return os << t.kind << ":'" << t.text << "'";
}

// Splits text with a new scanner per call. Line ends and comments are reported on request only,
// and the closing stkEnd is not part of the result.
std::vector<Tok> Tokens(int dialect, const std::string& text, bool lineEnds = false, bool comments = false) {
  auto s = CreateSqlScanner(dialect);
  s->ShowLineEnds = lineEnds;
  s->ShowComments = comments;
  s->SetBuffer(text);
  std::vector<Tok> out;
  for (;;) {
    int pos = 0, line = 0;
    std::string t;
    const TZTokenType k = s->ReadToken(pos, line, t);
    if (k == stkEnd) break;
    out.push_back({k, t});
  }
  return out;
}

// A statement as ReadStatement reports it. pos counts from 1, and len covers the script's
// characters, terminator included, so it is often larger than the size of text: "SELECT 2;" gives
// the text "SELECT 2" and len 9.
struct Stmt {
  std::string text;
  int pos, len, line;
  bool operator==(const Stmt& o) const { return text == o.text && pos == o.pos && len == o.len && line == o.line; }
};
std::ostream& operator<<(std::ostream& os, const Stmt& s) {
  return os << "{\"" << s.text << "\", " << s.pos << ", " << s.len << ", " << s.line << "}";
}

// Takes the scanner by reference so that a test can set its options first and look at its state
// afterwards.
std::vector<Stmt> Statements(TZSqlScanner& s, const std::string& text) {
  s.SetBuffer(text);
  std::vector<Stmt> out;
  // The bound makes a scanner that never sets EndOfText fail the comparison instead of hanging the
  // test run.
  for (int guard = 0; guard < 1000; ++guard) {
    Stmt st;
    s.ReadStatement(st.pos, st.len, st.text, st.line);
    // An empty rest at the end of the text is no statement. An empty text before the end is still
    // recorded, so an unexpected empty statement shows up in the result.
    if (st.text.empty() && s.EndOfText) break;
    out.push_back(st);
    // A last statement without a terminator arrives together with EndOfText, hence this second
    // check after it has been stored.
    if (s.EndOfText) break;
  }
  return out;
}

// In the MySQL dialect a doubled quote yields two adjacent string tokens, while a doubled backtick
// stays inside one quoted name. Dotted names and digit groups such as 1.2.3 each stay one token.
TEST(ZSqlScanner, TokenKinds) {
  EXPECT_EQ(Tokens(0, "SELECT a.b.c, 1.2.3 FROM `t``x` WHERE x >= 'it''s' <> \"q\""),
            (std::vector<Tok>{{stkKeyword, "SELECT"},
                              {stkWord, "a.b.c"},
                              {stkSeparator, ","},
                              {stkFloat, "1.2.3"},
                              {stkKeyword, "FROM"},
                              {stkQuotedIdent, "`t``x`"},
                              {stkKeyword, "WHERE"},
                              {stkWord, "x"},
                              {stkOperator, ">="},
                              {stkString, "'it'"},
                              {stkString, "'s'"},
                              {stkOperator, "<>"},
                              {stkString, "\"q\""}}));
  // Bytes of 128 and above are tokens of their own; line ends are one LF.
  EXPECT_EQ(Tokens(3, "a\xc3\xa9\r\n.5 [x]", true), (std::vector<Tok>{{stkWord, "a"},
                                                                      {stkUnknown, "\xc3"},
                                                                      {stkUnknown, "\xa9"},
                                                                      {stkLineEnd, "\n"},
                                                                      {stkFloat, ".5"},
                                                                      {stkBracket, "["},
                                                                      {stkWord, "x"},
                                                                      {stkBracket, "]"}}));
  // The SQL Server string doubles its quote; the MySQL one also escapes with a backslash.
  EXPECT_EQ(Tokens(3, "'a''b' 'c\\'"), (std::vector<Tok>{{stkString, "'a''b'"}, {stkString, "'c\\'"}}));
  // The script here reads 'c\'d' x: the backslash keeps the second quote inside the string, which
  // ends at the third.
  EXPECT_EQ(Tokens(0, "'c\\'d' x"), (std::vector<Tok>{{stkString, "'c\\'d'"}, {stkWord, "x"}}));
}

// The cases that ask for comments fix where a comment starts and ends. The others leave comments
// out, so whatever remains is what the dialect treats as SQL.
TEST(ZSqlScanner, Comments) {
  // A line comment owns its line end, so no line-end token follows it.
  EXPECT_EQ(Tokens(3, "a -- c\r\nb", true, true),
            (std::vector<Tok>{{stkWord, "a"}, {stkComment, "-- c\r\n"}, {stkWord, "b"}}));
  // "/*/" does not close the comment it opens.
  EXPECT_EQ(Tokens(3, "/*/ x */y", false, true), (std::vector<Tok>{{stkComment, "/*/ x */"}, {stkWord, "y"}}));
  // MySQL: "#" comments, versioned comments are SQL, "--" needs a blank behind it.
  EXPECT_EQ(Tokens(0, "# c\n/*!40101 x */ 1--1 -- c"), (std::vector<Tok>{{stkOperator, "/"},
                                                                         {stkOperator, "*"},
                                                                         {stkOperator, "!"},
                                                                         {stkInteger, "40101"},
                                                                         {stkWord, "x"},
                                                                         {stkOperator, "*"},
                                                                         {stkOperator, "/"},
                                                                         {stkInteger, "1"},
                                                                         {stkOperator, "-"},
                                                                         {stkOperator, "-"},
                                                                         {stkInteger, "1"}}));
  // The generic scanner uses "//" line comments; "--" is two operators there.
  EXPECT_EQ(Tokens(2, "a // c\n--"), (std::vector<Tok>{{stkWord, "a"}, {stkOperator, "-"}, {stkOperator, "-"}}));
}

TEST(ZSqlScanner, LineNumbersOfTokens) {
  auto s = CreateSqlScanner(3);
  s->ShowLineEnds = true;
  s->SetBuffer("a\n/* x\ny */ b 'c\nd' e\r\nf");
  std::vector<std::pair<std::string, int>> got;
  for (;;) {
    int pos = 0, line = 0;
    std::string t;
    if (s->ReadToken(pos, line, t) == stkEnd) break;
    if (t != "\n") got.emplace_back(t, line);
  }
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"a", 1}, {"b", 3}, {"'c\nd'", 3}, {"e", 4}, {"f", 5}}));
}

TEST(ZSqlScanner, SqlServerStatementsEndAtGo) {
  auto s = CreateSqlScanner(3);
  s->ShowLineEnds = true;
  EXPECT_EQ(Statements(*s, "SELECT 'GO' -- GO\r\nGO\r\nx [go] y"),
            (std::vector<Stmt>{{"SELECT 'GO' ", 1, 21, 1}, {"x [", 22, 7, 2}, {"] y", 29, 3, 3}}));
  // With KeepWhitespace off the line end becomes one blank in the text, while the length of 4
  // counts both CR and LF.
  EXPECT_EQ(Statements(*s, "a\r\nb"), (std::vector<Stmt>{{"a b", 1, 4, 1}}));
}

// The semicolon between the two INSERTs lies inside the rule's parentheses and must not cut; the
// one behind the closing parenthesis does.
TEST(ZSqlScanner, PostgreSqlRuleBodyIsOneStatement) {
  auto s = CreateSqlScanner(1);
  const auto st = Statements(
      *s, "CREATE RULE r AS ON INSERT TO t DO INSTEAD (INSERT INTO a VALUES (1); INSERT INTO b VALUES (2)); x;");
  // ASSERT rather than EXPECT, because the lines below index st and must not run when there are
  // fewer statements.
  ASSERT_EQ(st.size(), 2u);
  EXPECT_EQ(st[0].text,
            "CREATE RULE r AS ON INSERT TO t DO INSTEAD (INSERT INTO a VALUES (1); INSERT INTO b VALUES (2))");
  EXPECT_EQ(st[1].text, "x");
}

// A dollar-quoted text closes at its own tag only, so $b$ and the semicolon inside $a$ are plain
// content; $$ works as an empty tag. The class is created directly because DollarQuotes, off by
// default, is not a member of the base class.
TEST(ZSqlScanner, PostgreSqlDollarQuotes) {
  auto s = std::make_unique<TZPgSqlScanner>();
  s->DollarQuotes = true;
  const auto st = Statements(*s, "SELECT $a$ x; $b$ y $a$; SELECT $$;$$;");
  ASSERT_EQ(st.size(), 2u);
  EXPECT_EQ(st[0].text, "SELECT $a$ x; $b$ y $a$");
  EXPECT_EQ(st[1].text, "SELECT $$;$$");
}

// A MySQL scanner that keeps the layout of the script: white space stays as written, and a
// statement's start skips the line ends before it.
std::unique_ptr<TZSqlScanner> MySqlSplitter() {
  auto s = CreateSqlScanner(0);
  s->ShowLineEnds = true;
  s->RestartAfterLineEnds = true;
  s->KeepWhitespace = true;
  return s;
}

TEST(ZSqlScanner, MySqlBodiesAndDelimiters) {
  struct Case {
    const char* name;
    std::string script;
    std::vector<Stmt> expected;
  };
  // Positions can be checked by hand. In the first case the DELIMITER command takes characters 1
  // to 12 and its line end is 13, so the routine starts at 14; its 40 characters plus // give 42,
  // and the line end at 56 puts the next command at 57. In the last case the text holds LF alone,
  // but the length of 11 still counts the CR.
  const Case cases[] = {
      {"two slashes behind END end the body",
       "DELIMITER //\nCREATE PROCEDURE p() BEGIN SELECT 1; END//\nDELIMITER ;\nSELECT 2;",
       {{"DELIMITER //", 1, 12, 1},
        {"CREATE PROCEDURE p() BEGIN SELECT 1; END", 14, 42, 2},
        {"DELIMITER ;", 57, 11, 3},
        {"SELECT 2", 69, 9, 4}}},
      {"a custom delimiter at the end of the text leaves the last statement whole",
       "DELIMITER $$\nSELECT 1$$\nSELECT 2",
       {{"DELIMITER $$", 1, 12, 1}, {"SELECT 1", 14, 10, 2}, {"SELECT 2", 25, 8, 3}}},
      {"a trigger without BEGIN ends at its semicolon",
       "CREATE TRIGGER t BEFORE INSERT ON x FOR EACH ROW SET NEW.a = 1; SELECT 1;",
       {{"CREATE TRIGGER t BEFORE INSERT ON x FOR EACH ROW SET NEW.a = 1", 1, 63, 1}, {"SELECT 1", 65, 9, 1}}},
      {"a labelled block is popped at END label",
       "CREATE PROCEDURE p() lbl: BEGIN SELECT 1; END lbl; SELECT 2;",
       {{"CREATE PROCEDURE p() lbl: BEGIN SELECT 1; END lbl", 1, 50, 1}, {"SELECT 2", 52, 9, 1}}},
      {"END IF and a CASE expression do not close the block",
       "CREATE FUNCTION f(a INT) RETURNS INT BEGIN IF a THEN SET a = CASE WHEN a > 1 THEN 2 END; END IF; "
       "RETURN (CASE a WHEN 1 THEN 1 END); END; SELECT 3;",
       {{"CREATE FUNCTION f(a INT) RETURNS INT BEGIN IF a THEN SET a = CASE WHEN a > 1 THEN 2 END; END IF; "
         "RETURN (CASE a WHEN 1 THEN 1 END); END",
         1, 136, 1},
        {"SELECT 3", 138, 9, 1}}},
      {"versioned comments keep all their characters",
       "/*!40101 SET NAMES utf8 */;",
       {{"/*!40101 SET NAMES utf8 */", 1, 27, 1}}},
      {"MariaDB's versioned comments stay too; a plain comment goes",
       "CREATE TABLE t (a CHAR(1) /*M!100202 COLLATE utf8mb4_nopad_bin */ /* x */);",
       {{"CREATE TABLE t (a CHAR(1) /*M!100202 COLLATE utf8mb4_nopad_bin */ )", 1, 75, 1}}},
      {"DELIMITER ; restores the default",
       "DELIMITER ;;\nSELECT 1;;\nDELIMITER ;\nSELECT 2;SELECT 3;",
       {{"DELIMITER ;;", 1, 12, 1},
        {"SELECT 1", 14, 10, 2},
        {"DELIMITER ;", 25, 11, 3},
        {"SELECT 2", 37, 9, 4},
        {"SELECT 3", 46, 9, 4}}},
      {"CR LF line ends become LF, leading line ends move the start",
       "\r\n\r\nSELECT\r\n 1;\r\nx",
       {{"SELECT\n 1", 5, 11, 3}, {"x", 18, 1, 5}}},
  };
  for (const auto& c : cases) {
    // Each case gets a new scanner, since the delimiter, the block labels and the routine-body
    // flag are fields that one script could leave changed for the next.
    auto s = MySqlSplitter();
    EXPECT_EQ(Statements(*s, c.script), c.expected) << c.name;
  }
}

TEST(ZSqlScanner, MySqlDelimiterWithTrailingBlankKeepsTheBlank) {
  auto s = MySqlSplitter();
  // The statements are ignored here; the test is about the delimiter the scanner holds after
  // reading the command.
  Statements(*s, "DELIMITER $$ \n");
  // The cast holds because MySqlSplitter asks for dialect 0, which creates the MySQL scanner.
  EXPECT_EQ(static_cast<TZMySqlScanner&>(*s).Delimiter, "$$ ");
}

TEST(ZSqlScanner, QuoteAndUnquote) {
  auto my = CreateSqlScanner(0);
  // The length is given because the text contains a NUL, where a plain C string would end. The h
  // must not become a hex digit, or it would be read as part of the \x1a escape.
  const std::string raw = std::string("a'b\"c\\d\0e\nf\rg\x1ah", 15);
  EXPECT_EQ(my->QuoteString(raw), std::string("'a\\'b\\\"c\\\\d\\0e\\nf\\rg\\Zh'"));
  EXPECT_EQ(my->UnquoteString(my->QuoteString(raw)), raw);
  auto ms = CreateSqlScanner(3);
  EXPECT_EQ(ms->QuoteString("it's"), "'it''s'");
  EXPECT_EQ(ms->UnquoteString("'it''s'"), "it's");
  auto pg = CreateSqlScanner(1);
  // Checks the round trip alone, so the quoted form PostgreSQL text takes in between is left open.
  EXPECT_EQ(pg->UnquoteString(pg->QuoteString("a\tb'c")), "a\tb'c");
}

// With room for two, pushing c drops a, the oldest entry. Reading past the end gives an empty
// string, and Pop removes the newest entry, so b moves to the front.
TEST(TTokenList, KeepsNewestFirstUpToMaxCount) {
  TTokenList l(2);
  l.Push("a");
  l.Push("b");
  l.Push("c");
  EXPECT_EQ(l.Count(), 2);
  EXPECT_EQ(l.Get(0), "c");
  EXPECT_EQ(l.Get(1), "b");
  EXPECT_EQ(l.Get(2), "");
  l.Pop();
  EXPECT_EQ(l.Get(0), "b");
}

}  // namespace
