/*
 * Runs a table of scripts through the splitter and compares the text, position, line and emptiness
 * of the resulting statements with the expected lists. The comparison covers the whole list at
 * once, so a missing or surplus statement fails a case just as a wrong field does.
 */
#include "CommonSQLParser.h"

#include <gtest/gtest.h>

#include "SplitterTestSupport.h"

namespace {

// start and end are 1-based and inclusive, so end - start + 1 is the byte length of text: 10 to 11
// for "\r\n".
struct Expected {
  std::string text;
  int start, end, line;
  bool empty;
};
// EXPECT_EQ on the vectors relies on this; a field left out here would differ unnoticed.
bool operator==(const Expected& a, const Expected& b) {
  return a.text == b.text && a.start == b.start && a.end == b.end && a.line == b.line && a.empty == b.empty;
}
// gtest finds this through the namespace of Expected and uses it to print mismatches.
std::ostream& operator<<(std::ostream& os, const Expected& e) {
  return os << "{\"" << Escaped(e.text) << "\", " << e.start << ", " << e.end << ", " << e.line << ", " << e.empty
            << "}";
}

TEST(TCommonParser, Splits) {
  struct Case {
    const char* name;
    std::string script;
    std::vector<Expected> statements;
  };
  // In the case with quotes and comments, the first piece takes 35 bytes and the semicolon is byte
  // 36, so the next starts at 37. Its line is 3 because the LF after the "--" comment and the one
  // inside the block comment both precede its end.
  const Case cases[] = {
      {"empty script", "", {}},
      {"two statements", "a;b", {{"a", 1, 1, 1, false}, {"b", 3, 3, 1, false}}},
      {"the line end after the last semicolon is a blank piece",
       "select 1;\r\n",
       {{"select 1", 1, 8, 1, false}, {"\r\n", 10, 11, 2, true}}},
      {"empty pieces are dropped", "x;;y", {{"x", 1, 1, 1, false}, {"y", 4, 4, 1, false}}},
      {"quotes and comments hold semicolons",
       "INSERT INTO t VALUES ('a;b', \"c;d\"); -- e;f\nSELECT 1 /* g;\nh */;",
       {{"INSERT INTO t VALUES ('a;b', \"c;d\")", 1, 35, 1, false},
        {" -- e;f\nSELECT 1 /* g;\nh */", 37, 63, 3, false}}},
      {"a comment-only piece is empty", "a; -- c\n", {{"a", 1, 1, 1, false}, {" -- c\n", 3, 8, 2, true}}},
      {"dollar-quoted bodies hold semicolons",
       "CREATE FUNCTION f() RETURNS int AS $body$ BEGIN RETURN 1; END; $body$ LANGUAGE plpgsql;SELECT $$;$$;",
       {{"CREATE FUNCTION f() RETURNS int AS $body$ BEGIN RETURN 1; END; $body$ LANGUAGE plpgsql", 1, 86, 1, false},
        {"SELECT $$;$$", 88, 99, 1, false}}},
      {"a dollar inside a name opens nothing",
       "SELECT a$b FROM v$x; y",
       {{"SELECT a$b FROM v$x", 1, 19, 1, false}, {" y", 21, 22, 1, false}}},
      {"bracketed names",
       "SELECT [it's;x] FROM t; SELECT 'y'",
       {{"SELECT [it's;x] FROM t", 1, 22, 1, false}, {" SELECT 'y'", 24, 34, 1, false}}},
      {"an unterminated string runs to the end", "SELECT 'a;b", {{"SELECT 'a;b", 1, 11, 1, false}}},
      {"LF line ends count", "a;\nb;\nc", {{"a", 1, 1, 1, false}, {"\nb", 3, 4, 2, false}, {"\nc", 6, 7, 3, false}}},
  };
  for (const auto& c : cases) {
    TCommonParser p;
    p.ParseText(c.script);
    std::vector<Expected> got;
    for (int i = 0; i < p.GetStatementCount(); ++i) {
      const TBaseStatement* s = p.GetStatement(i);
      got.push_back({s->GetText(), s->StartPos, s->EndPos, s->Line, s->IsEmpty()});
      EXPECT_TRUE(s->IsQuery());
      EXPECT_EQ(s->Kind(), 0);
      EXPECT_EQ(s->ObjectClass(), nullptr);
    }
    // A mismatch does not end the loop, so the remaining cases still run; the name tells which one
    // failed.
    EXPECT_EQ(got, c.statements) << c.name;
  }
}

}  // namespace
