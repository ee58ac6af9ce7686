/*
 * Checks the text routines mostly through tables: each row holds an input, or a finished result,
 * with the text or position expected of it, and a loop compares them. EXPECT_EQ goes on after a
 * mismatch, so one run reports every failing row of a table, labelled by its name or its text.
 */
#include "MSSQLMeta.h"

#include <gtest/gtest.h>

#include "StringList.h"

namespace {

struct RemoveCase {
  const char* name;
  std::string in, out;
};

TEST(RemoveSQLComments, Table) {
  // The first three rows show the line break rule: behind code the CR LF stays, on a line of its
  // own it goes with the comment, and at the very start it stays, because no CR LF has been
  // written yet. In the fourth row the LF does not end the comment, so b and c are lost with it.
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

struct WordCase {
  const char* name;
  std::string text, word;
  bool whole, ignoreCase;
  int pos;
};

TEST(FindSQLWord, Table) {
  // In the first row "CREATE " takes 7 characters, "TRIGGER " 8 and "TR " 3, so ON begins at 19.
  // The word that begins with a quote gives 0 although the text starts with it, because the quote
  // is skipped as a string before the word is compared.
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
  // Position 4 is the first hyphen; searchFrom is left at its default, so the search begins there
  // too.
  DeleteUpTo(s, 4, "\r\n", false);
  EXPECT_EQ(s, "abc\r\nd");
  s = "abc--xyz\r\nd";
  DeleteUpTo(s, 4, "\r\n", true);
  EXPECT_EQ(s, "abcd");
  s = "abc--xyz";
  DeleteUpTo(s, 4, "\r\n", true);
  EXPECT_EQ(s, "abc");
}

TEST(FindSQLKeyword, Table) {
  // Some rows mark where this search parts from FindSQLWord, which would answer 8 instead of 3 for
  // "x.AS y AS z" and 7 instead of 11 for the line comment, since it takes no full stop as
  // delimiter and ends "--" at LF.
  const struct {
    const char* name;
    std::string text, word;
    int pos;
  } cases[] = {
      {"full stop is a delimiter", "x.AS y AS z", "AS", 3},
      {"found inside double quotes", "\"AS\" x", "AS", 2},
      {"found inside brackets", "[AS] x", "AS", 2},
      {"single quotes hide it", "'AS' AS", "AS", 6},
      {"line comment ends at CR LF only", "-- AS\nAS\r\nAS", "AS", 11},
      {"block comment", "/* AS */AS", "AS", 9},
      {"exact case", "as AS", "AS", 4},
      {"no whole word", "BASE", "AS", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FindSQLKeyword(c.text, c.word), c.pos) << c.name;
}

TEST(FindClosingParenthesis, Table) {
  // In the fourth text the parentheses at 4, 9, 15 and 23 stand in quotes, brackets and comments,
  // so only the one at 26 closes the first. In the third the depth stays at 1, and in the last the
  // comment never meets a CR LF.
  const struct {
    std::string text;
    int pos;
  } cases[] = {
      {"(a (b) ')' c) d", 13}, {"a)", 2}, {"(a (b)", 0}, {"(\"x)\" [y)] /* ) */ -- )\r\n)", 26}, {"(-- )", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FindClosingParenthesis(c.text), c.pos) << c.text;
}

TEST(AppendGOAndCreateToAlter, Table) {
  EXPECT_EQ(AppendGO("SELECT 1  \r\n"), "SELECT 1\r\nGO");
  EXPECT_EQ(AppendGO("x\r\ngo"), "x\r\ngo");
  EXPECT_EQ(AppendGO("SELECT 'Tango'"), "SELECT 'Tango'\r\nGO");
  EXPECT_EQ(AppendGO("Tango"), "Tango");
  EXPECT_EQ(AppendGO(""), "\r\nGO");

  EXPECT_EQ(CreateToAlter("-- first cut\r\nCREATE VIEW v AS SELECT 1"),
            "-- first cut\r\nALTER VIEW v AS SELECT 1\r\nGO");
  EXPECT_EQ(CreateToAlter("create\tproc p"), "ALTER proc p\r\nGO");
  EXPECT_EQ(CreateToAlter("  SELECT 1 \r\n"), "SELECT 1\r\nGO");
  EXPECT_EQ(CreateToAlter("/* CREATE */ [CREATE] CREATE TRIGGER t"), "/* CREATE */ [CREATE] ALTER TRIGGER t\r\nGO");
  // Nothing follows the word, and AppendGO trims the blank of "ALTER ".
  EXPECT_EQ(CreateToAlter("CREATE"), "ALTER\r\nGO");
}

TEST(AppendWrapped, TwoPerLine) {
  std::string text;
  int count = 0;
  // b and d arrive as items 2 and 4 and open new lines, which leaves a alone on the first.
  for (const char* item : {"a", "b", "c", "d"}) AppendWrapped(text, item, count, 2, "    ", ", ");
  EXPECT_EQ(text, "    a, \r\n    b, c, \r\n    d");
  EXPECT_EQ(count, 4);
}

TEST(Names, BracketingAndQualifying) {
  // The results are computed while the table is built; the loop only compares. Brackets in a name
  // are ordinary characters: "[x]" gets its "]" doubled and then an outer pair, which gives
  // "[[x]]]". The cast of 9 is valid, as the enumeration has a fixed underlying type, and it
  // reaches the empty text behind the switch.
  const struct {
    const char* name;
    std::string got, want;
  } cases[] = {
      {"plain", BracketName("dbo"), "[dbo]"},
      {"closing bracket doubled", BracketName("a]b"), "[a]]b]"},
      {"brackets of its own are part of the name", BracketName("[x]"), "[[x]]]"},
      {"double quotes are part of the name", BracketName("\"x\""), "[\"x\"]"},
      {"empty", BracketName(""), ""},
      {"dbo dropped", BracketQualifiedName("dbo.T", true), "[T]"},
      {"dbo dropped in any case", BracketQualifiedName("DBO.T", true), "[T]"},
      {"dbo kept", BracketQualifiedName("dbo.T", false), "[dbo].[T]"},
      {"bracketed part still quoted", BracketQualifiedName("Sales.[T]", false), "[Sales].[[T]]]"},
      {"no owner before a parenthesis", BracketQualifiedName("fn(a.b)", false), "[fn(a.b)]"},
      {"owner with a bracket", BracketQualifiedName("a]b.c", false), "[a]]b].[c]"},
      {"owner qualified", OwnerQualifiedName("T", "Sales", true), "[Sales].[T]"},
      {"owner dbo omitted", OwnerQualifiedName("T", "dbo", true), "[T]"},
      {"owner dbo kept", OwnerQualifiedName("T", "dbo", false), "[dbo].[T]"},
      {"no owner", OwnerQualifiedName("T", "", false), "[T]"},
      {"prefix", OwnerPrefix("s]"), "[s]]]."},
      {"no prefix", OwnerPrefix(""), ""},
      {"owner part", ExtractOwnerName("a.b.c"), "a"},
      {"quotes doubled", EscapeSQLQuotes("O'Hara's"), "O''Hara''s"},
      {"N literal", NQuoted("O'Hara"), "N'O''Hara'"},
      {"execute as user", ExecuteAsText(TMSExecContext::msecUser, "o'k"), "'o''k'"},
      {"execute as owner", ExecuteAsText(TMSExecContext::msecOwner, "x"), "OWNER"},
      {"execute as unknown", ExecuteAsText(static_cast<TMSExecContext>(9), "x"), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(SameStringLists, CaseIgnoredOrderKept) {
  EXPECT_TRUE(SameStringLists(TStringList{"Ab", "c"}, TStringList{"aB", "C"}));
  EXPECT_FALSE(SameStringLists(TStringList{"a", "b"}, TStringList{"b", "a"}));
  EXPECT_FALSE(SameStringLists(TStringList{"a"}, TStringList{"a", "b"}));
}

TEST(MSFieldTypes, TextsAndNames) {
  using T = TMSFieldType;
  // The size 4 of int is ignored, -1 turns into (max), and 0 leaves the parentheses out. With
  // quote the size stays outside the brackets, and an owner dbo is dropped from "dbo.Phone" while
  // "s" is kept.
  const struct {
    const char* name;
    std::string got, want;
  } cases[] = {
      {"nvarchar max", MSFieldTypeText(T::msftNVarChar, "", -1, 0, false, false), "nvarchar(max)"},
      {"decimal", MSFieldTypeText(T::msftDecimal, "", 18, 2, false, false), "decimal(18, 2)"},
      {"int has no size", MSFieldTypeText(T::msftInt, "", 4, 0, false, false), "int"},
      {"int quoted", MSFieldTypeText(T::msftInt, "", 4, 0, true, false), "[int]"},
      {"char without size", MSFieldTypeText(T::msftChar, "", 0, 0, false, false), "char"},
      {"char 10", MSFieldTypeText(T::msftChar, "", 10, 0, false, false), "char(10)"},
      {"varbinary max quoted", MSFieldTypeText(T::msftVarBinary, "", -1, 0, true, false), "[varbinary](max)"},
      {"user type split quoted", MSFieldTypeName(T::msftUserDefined, "Phone (Sales)", true, true), "[Sales].[Phone]"},
      {"user type split", MSFieldTypeName(T::msftUserDefined, "Phone (Sales)", false, true), "Sales.Phone"},
      {"user type dotted", MSFieldTypeName(T::msftUserDefined, "dbo.Phone", true, true), "[Phone]"},
      {"user type dotted schema", MSFieldTypeName(T::msftUserDefined, "s.Ph]one", true, true), "[s].[Ph]]one]"},
      {"user type not split", MSFieldTypeName(T::msftUserDefined, "Phone (Sales)", true, false), "[Phone (Sales)]"},
      {"user type with size", MSFieldTypeText(T::msftUserDefined, "Phone", 10, 0, false, false), "Phone"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;

  EXPECT_EQ(MSFieldTypeFromName("SYS.NVARCHAR"), T::msftNVarChar);
  EXPECT_EQ(MSFieldTypeFromName("uniqueidentifier"), T::msftUniqueIdentifier);
  EXPECT_EQ(MSFieldTypeFromName("mytype"), T::msftUserDefined);
  EXPECT_EQ(MSFieldTypeFromName(""), T::msftUserDefined);
  // Only a "sys." prefix is removed, so int is not recognised behind another schema.
  EXPECT_EQ(MSFieldTypeFromName("dbo.int"), T::msftUserDefined);
}

TEST(BatchEventer, PendingAndExecuted) {
  TBatchEventer e;
  bool skip = false;
  int res = 7;
  // The handler ignores its sender, so a null pointer will do.
  for (const char* s : {"\r\nA", "B", "C\r\n"}) e.DoBeforeStatementExec(nullptr, s, skip, res);
  EXPECT_FALSE(skip);
  EXPECT_EQ(res, 7);
  EXPECT_EQ(e.PendingText(), "C\r\n");
  // The break in front of A is its own; the two before B are the separator.
  EXPECT_EQ(e.ExecutedText(), "\r\nA\r\n\r\nB");
  // Only the outer breaks go; the separator between A and B stays.
  e.TrimTexts();
  EXPECT_EQ(e.PendingText(), "C");
  EXPECT_EQ(e.ExecutedText(), "A\r\n\r\nB");
}

}  // namespace
