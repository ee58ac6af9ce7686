/*
 * Checks the row filter rules and the small helpers of the extractor without a source database.
 * The filter test runs a table of texts through CheckRowFilter: an accepted row must not raise, a
 * refused one must raise ERowFilterError with the table name and the stated fragment in its
 * message. The second test covers the value kinds, WriteWide on a memory stream, and an extractor
 * that was given no Database.
 */
#include "CoreInsertExtractor.h"

#include <gtest/gtest.h>

#include "Stream.h"

namespace {

struct FilterCase {
  const char* name;
  const char* filter;
  TServerKind kind;
  bool accepted;
  const char* reason;  // part of the message when refused
};

TEST(CheckRowFilter, ConditionsPassAndStatementBreakersAreRefused) {
  using namespace ServerKind;
  // The same text can change sides with the server kind: 'a\'; is an open string that goes on for
  // MySQL, but elsewhere the string ends at the second quote and the ";" after it stands free. So
  // a row's kind belongs to its expectation.
  const FilterCase cases[] = {
      {"plain condition", "id > 5 AND name <> 'x'", Unknown, true, ""},
      {"semicolon inside a string", "name = 'a;b' OR note = \"c;d\"", Unknown, true, ""},
      {"doubled quote", "name = 'O''Brien; x'", Unknown, true, ""},
      {"comment markers inside strings", "note LIKE '%--%' OR note LIKE '/*%'", Unknown, true, ""},
      {"bracketed names", "[Order Date] > #2020-01-01# AND [a]]b] = 1", Access, true, ""},
      {"nested parentheses", "(a = 1 OR (b = 2)) AND c IN (1, 2)", Unknown, true, ""},
      {"mysql backslash escape", "name = 'it\\'s; fine'", MySQL, true, ""},
      {"postgres dollar quote", "note = $q$a;'b$q$ AND id = $1", PostgreSQL, true, ""},
      {"hash outside mysql", "code = #1#", Unknown, true, ""},
      {"second statement", "1=1; DROP TABLE src", Unknown, false, "\";\""},
      {"trailing semicolon", "id > 5;", Unknown, false, "\";\""},
      {"line comment", "id > 5 -- and the rest", Unknown, false, "--"},
      {"block comment", "id > 5 /* x */", Unknown, false, "/*"},
      {"mysql hash comment", "id > 5 # x", MySQL, false, "#"},
      {"open string", "name = 'abc", Unknown, false, "quote '"},
      {"string ended early", "name = 'a' ; DROP TABLE t; '", Unknown, false, "\";\""},
      {"backslash is no escape outside mysql", "name = 'a\\'; DROP TABLE t; --'", Unknown, false, "\";\""},
      {"open quoted name", "\"id > 5", Unknown, false, "quote \""},
      {"open bracket", "[id > 5", Access, false, "bracket ["},
      {"stray close bracket", "id] > 5", Access, false, "bracket ]"},
      {"closing parenthesis first", "1=1) UNION (SELECT 1", Unknown, false, "parenthesis )"},
      {"open parenthesis", "(id > 5", Unknown, false, "parenthesis ("},
      {"dollar quote hides a statement", "$$'$$; DROP TABLE t; --'", PostgreSQL, false, "\";\""},
      {"open dollar quote", "note = $$abc", PostgreSQL, false, "dollar quote"},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.accepted) {
      EXPECT_NO_THROW(CheckRowFilter(c.filter, "orders", c.kind));
      continue;
    }
    // The fragment in reason proves that the filter was refused for the expected cause; several
    // texts break more than one rule.
    try {
      CheckRowFilter(c.filter, "orders", c.kind);
      ADD_FAILURE() << "accepted: " << c.filter;
    } catch (const ERowFilterError& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find("table orders"), std::string::npos) << m;
      EXPECT_NE(m.find(c.reason), std::string::npos) << m;
    }
  }
}

TEST(TCoreInsertExtractor, ValueKindsAndPieces) {
  EXPECT_EQ(SourceValueKind(ServerKind::Access), 1);
  EXPECT_EQ(SourceValueKind(ServerKind::Oracle), 2);
  EXPECT_EQ(SourceValueKind(ServerKind::MSSQL), 0);
  TMemoryStream s;
  WriteWide("", s);
  EXPECT_EQ(s.Size(), 0);
  WriteWide("Größe", s);
  EXPECT_EQ(s.DataString(), "Größe");
  TCoreInsertExtractor x;
  // Database is still null here, so the call must raise before it builds any SQL.
  EXPECT_THROW(x.BuildSelectSQL("t", nullptr, {}), Exception);
}

}  // namespace
