/*
 * Runs a table of awkward texts through both comment kinds and compares the whole result, opener
 * and closer included.
 */
#include "SQLScriptComment.h"

#include <gtest/gtest.h>

// Whatever its text, a comment stays one line and ends where the program ends it.
TEST(SQLScriptComment, TextCannotLeaveTheComment) {
  struct Case {
    const char* name;
    // A std::string, not a C string, so that a text can hold a NUL byte; the case that does passes
    // its length, 11.
    std::string text;
    std::string line;
    std::string block;
  };
  // Some literals are split after a \x escape because the escape takes in all hex digits that
  // follow: "\x7f" joined to "d" would read as one longer number.
  const Case cases[] = {
      {"plain", "Data for table 'orders'", "-- Data for table 'orders'", "/* Data for table 'orders' */"},
      {"LF, CR LF and CR", "a\nDROP DATABASE x;\r\nb\rc", "-- a DROP DATABASE x; b c", "/* a DROP DATABASE x; b c */"},
      {"end of a block comment", "t*/ DROP DATABASE x; /*", "-- t*/ DROP DATABASE x; /*",
       "/* t* / DROP DATABASE x; /* */"},
      {"stars before the end", "a**/b", "-- a**/b", "/* a** /b */"},
      {"a line that a client skips whole", "x\n-- y */\n# z", "-- x -- y */ # z", "/* x -- y * / # z */"},
      {"other control characters",
       std::string("a\0b\tc\x7f"
                   "d\fe\vf",
                   11),
       "-- a b c d e f", "/* a b c d e f */"},
      {"Unicode line breaks",
       "a\xc2\x85"
       "b\xe2\x80\xa8"
       "c\xe2\x80\xa9"
       "d\xc3\xa9",
       "-- a b c d\xc3\xa9", "/* a b c d\xc3\xa9 */"},
      {"empty", "", "-- ", "/*  */"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SQLScriptComment(c.text), c.line) << c.name;
    EXPECT_EQ(SQLScriptComment(c.text, TSQLCommentKind::Block), c.block) << c.name;
  }
}
