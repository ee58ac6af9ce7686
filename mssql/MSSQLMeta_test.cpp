/*
 * Checks the text routines with tables of input and expected output, and the deletion step with
 * direct calls. A failing row reports its name, so names should stay distinct. Many rows fix edge
 * behaviour, such as unclosed quotes and comments, that callers may rely on.
 */
#include "MSSQLMeta.h"

#include <gtest/gtest.h>

namespace {

// The input and the expected text are std::string, so the comparison is by content and not by
// pointer.
struct RemoveCase {
  const char* name;
  std::string in, out;
};

TEST(RemoveSQLComments, Table) {
  const RemoveCase cases[] = {
      {"comment behind code keeps its line break", "SELECT 1 -- note\r\nFROM t", "SELECT 1 \r\nFROM t"},
      {"comment on its own line goes with its line break", "a\r\n-- note\r\nb", "a\r\nb"},
      {"comment at the start keeps its line break", "-- note\r\nb", "\r\nb"},
      {"line comment without CR LF runs to the end", "a -- x\nb\nc", "a "},
      {"unterminated block comment runs to the end", "a /* b\r\nc", "a "},
      {"block comments do not nest", "/* a /* b */ c */", " c */"},
      {"slash after the opener does not close", "/*/ x */ y", " y"},
      {"doubled quote inside a string", "'it''s -- not a comment'", "'it''s -- not a comment'"},
      {"bracketed name", "[x /* y]", "[x /* y]"},
      {"double-quoted name", "\"a--b\" x", "\"a--b\" x"},
      {"unterminated quote hides the rest", "'abc -- x\r\n/* y */", "'abc -- x\r\n/* y */"},
      {"several comments", "a/*1*/b--2\r\nc/*3*/", "ab\r\nc"},
      {"empty text", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RemoveSQLComments(c.in), c.out) << c.name;
}

// pos is 1-based and 0 means not found: in "-- ON\nON" the comment and its LF take 6 characters,
// so the word is at 7.
struct WordCase {
  const char* name;
  std::string text, word;
  bool whole, ignoreCase;
  int pos;
};

// Rows with equal text and different flags show what each flag changes: "x on y" gives 0 with
// exact case and 3 when case is ignored. A word that begins with a quote is not found, because the
// scan skips quoted text before it compares.
TEST(FindSQLWord, Table) {
  const WordCase cases[] = {
      {"trigger on table", "CREATE TRIGGER TR ON dbo.T", "ON", true, false, 19},
      {"bracketed ON is skipped", "CREATE TRIGGER [ON] ON DATABASE", "ON", true, false, 21},
      {"ONE is no whole word", "ONE", "ON", true, false, 0},
      {"MON is no whole word", "MON", "ON", true, false, 0},
      {"parenthesis before", "(ON", "ON", true, false, 2},
      {"semicolon behind", "ON;", "ON", true, false, 1},
      {"part of a word without whole word", "MONO", "ON", false, false, 2},
      {"exact case misses lower case", "x on y", "ON", true, false, 0},
      {"ignore case finds lower case", "x on y", "ON", true, true, 3},
      {"line comment ends at LF", "-- ON\nON", "ON", true, false, 7},
      {"block comment", "/* ON */ ON", "ON", true, false, 10},
      {"single quotes", "'ON' ON", "ON", true, false, 6},
      {"double quotes", "\"ON\" ON", "ON", true, false, 6},
      {"unterminated quote hides the rest", "'x ON", "ON", true, false, 0},
      {"empty word", "abc", "", false, false, 0},
      {"word longer than text", "ab", "abc", false, false, 0},
      {"word that begins with a quote", "'a' x", "'a'", false, false, 0},
      {"dot is no delimiter", "T.ON x", "ON", true, false, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FindSQLWord(c.text, c.word, c.whole, c.ignoreCase), c.pos) << c.name;
}

TEST(DeleteUpTo, MarkerAndNoMarker) {
  std::string s = "abc--xyz\r\nd";
  // Start 4 is the first dash, so the five characters "--xyz" go and the line break stays; with
  // the marker included, seven go.
  DeleteUpTo(s, 4, "\r\n", false);
  EXPECT_EQ(s, "abc\r\nd");
  s = "abc--xyz\r\nd";
  DeleteUpTo(s, 4, "\r\n", true);
  EXPECT_EQ(s, "abcd");
  s = "abc--xyz";
  // There is no line break to find here, so everything from the fourth character on is deleted.
  DeleteUpTo(s, 4, "\r\n", true);
  EXPECT_EQ(s, "abc");
}

}  // namespace
