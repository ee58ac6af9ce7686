/*
 * Checks the SQL rules through tables of cases, each row with its dialect, input and expected
 * result. Token lists are compared as text that Describe builds, which makes a wrong kind and a
 * wrong cut show up in the same string. Every row gets a new TSQLSyn, so no setting leaks from one
 * case to the next, and the row's name is printed when it fails.
 */
#include "SQLSyn.h"

#include <gtest/gtest.h>

namespace {

// The line as "kind:text" pieces, spaces left out.
std::string Describe(const TSQLSyn& syn, const std::string& line, TSQLRange& range, bool highlight) {
  // Indexed by the number of the token kind, so the entries must keep the order of TSQLTokenKind.
  // A new kind needs its short name at the same position.
  static const char* const names[] = {"space", "comment", "key", "func", "type", "name", "qname",
                                      "str",   "num",     "sym", "var",  "link", "?"};
  std::string out;
  // range is the caller's variable and is changed by the call, which lets a test feed several
  // lines in a row. The tokens hold offsets only, so the text is cut out of line again.
  for (const TSQLToken& t : highlight ? syn.Highlight(line, range) : syn.Tokenize(line, range)) {
    if (t.Kind == TSQLTokenKind::tkSpace) continue;
    if (!out.empty()) out += " ";
    out += std::string(names[static_cast<int>(t.Kind)]) + ":" + line.substr(t.Start, t.Length);
  }
  return out;
}

TEST(SQLSyn, CutsLinesIntoTokensByDialect) {
  struct Case {
    const char* name;
    TSQLDialect dialect;
    int langDialect;
    const char* line;
    const char* tokens;
  };
  using D = TSQLDialect;
  // Spaces are absent from the expected text, but those inside a token remain, as in "qname:[Order
  // Details]".
  const Case cases[] = {
      {"key words, names, numbers and symbols", D::sqlStandard, 0, "SELECT a, 12.5e3 FROM t",
       "key:SELECT name:a sym:, num:12.5e3 key:FROM name:t"},
      {"types and functions", D::sqlStandard, 0, "cast(x as varchar) + count(*)",
       "key:cast sym:( name:x key:as type:varchar sym:) sym:+ func:count sym:( sym:* sym:)"},
      {"a doubled quote stays in the string", D::sqlStandard, 0, "'it''s' x", "str:'it''s' name:x"},
      {"an unclosed string runs to the line's end", D::sqlStandard, 0, "x = 'abc", "name:x sym:= str:'abc"},
      {"a line comment", D::sqlStandard, 0, "a -- b 'c'", "name:a comment:-- b 'c'"},
      {"a block comment within the line", D::sqlStandard, 0, "a /* b */ c", "name:a comment:/* b */ name:c"},
      {"MySQL: back quotes name, double quotes are strings, # comments", D::sqlMySQL, 0, "`my col` \"txt\" # note",
       "qname:`my col` str:\"txt\" comment:# note"},
      {"MySQL: a backslash escape inside a string", D::sqlMySQL5, 0, "'a\\'b' c", "str:'a\\'b' name:c"},
      {"MySQL words", D::sqlMySQL, 0, "LIMIT 5", "key:LIMIT num:5"},
      {"SQL Server: brackets and @variables", D::sqlMSSQL2K, 0, "[Order Details] @id TOP",
       "qname:[Order Details] var:@id key:TOP"},
      {"the standard dialect reads double quotes as names", D::sqlStandard, 0, "\"A b\"", "qname:\"A b\""},
      {"InterBase dialect 1: double quotes are strings", D::sqlInterbase6, 1, "\"A b\"", "str:\"A b\""},
      {"hexadecimal numbers", D::sqlMySQL, 0, "0x1F", "num:0x1F"},
      {"names with letters beyond ASCII", D::sqlStandard, 0, "Straße = 1", "name:Straße sym:= num:1"},
  };
  for (const Case& c : cases) {
    TSQLSyn syn;
    syn.SQLDialect = c.dialect;
    syn.SQLLangDialect = c.langDialect;
    // Each row stands for the first line of a script. Leaving this outside the loop would let an
    // open comment in one row swallow the next.
    TSQLRange range = TSQLRange::rsNone;
    EXPECT_EQ(Describe(syn, c.line, range, false), c.tokens) << c.name;
  }
}

TEST(SQLSyn, ABlockCommentContinuesOnTheNextLines) {
  TSQLSyn syn;
  // The same variable goes through all the calls below; that is what carries the open comment from
  // line to line.
  TSQLRange range = TSQLRange::rsNone;
  EXPECT_EQ(Describe(syn, "a /* open", range, false), "name:a comment:/* open");
  EXPECT_EQ(range, TSQLRange::rsBlockComment);
  EXPECT_EQ(Describe(syn, "still 'inside'", range, false), "comment:still 'inside'");
  EXPECT_EQ(Describe(syn, "end */ b", range, false), "comment:end */ name:b");
  EXPECT_EQ(range, TSQLRange::rsNone);
}

TEST(NormalizeIdentifier, FollowsEachDialectsQuotesAndParts) {
  struct Case {
    const char* name;
    TSQLDialect dialect;
    int langDialect;
    const char* text;
    const char* normal;
    bool quoted;
  };
  using D = TSQLDialect;
  // The rows cover both ways a name can stay whole: the dialect has no two-part names, as with
  // `db`.`t`, where only the outer quotes go, or the split is refused because a side is empty or
  // half-quoted.
  const Case cases[] = {
      {"PostgreSQL: quoted parts lose quotes and are upper-cased", D::sqlPostgreSQL, 0, "\"ab\".\"Cd\"", "AB.CD", true},
      {"PostgreSQL: a half-quoted part makes the name one part", D::sqlPostgreSQL, 0, "\"ab.cd", "\"AB.CD", false},
      {"PostgreSQL: plain names are upper-cased", D::sqlPostgreSQL, 0, "public.orders", "PUBLIC.ORDERS", false},
      {"SQL Server: brackets", D::sqlMSSQL2K, 0, "[Order Details]", "ORDER DETAILS", true},
      {"SQL Server: double quotes with a doubled quote", D::sqlMSSQL7, 0, "\"a\"\"b\"", "A\"B", true},
      {"SQL Server: two bracketed parts", D::sqlMSSQL2K, 0, "[dbo].[Orders]", "DBO.ORDERS", true},
      {"MySQL: back quotes", D::sqlMySQL, 0, "`Orders`", "ORDERS", true},
      {"MySQL 5 leaves names as they are", D::sqlMySQL5, 0, "`Orders`", "`Orders`", false},
      {"MySQL has no two-part names here", D::sqlMySQL, 0, "`db`.`t`", "DB`.`T", true},
      {"InterBase dialect 1: double quotes are no name quotes", D::sqlInterbase6, 1, "\"ab\"", "\"ab\"", false},
      {"InterBase dialect 3 reads them", D::sqlFirebird2, 3, "\"ab\"", "AB", true},
      {"the standard dialect has no quoting", D::sqlStandard, 0, "\"x\"", "\"x\"", false},
      {"a dot at the very start does not split", D::sqlOracle, 0, ".abc", ".ABC", false},
      {"letters beyond ASCII are upper-cased too", D::sqlOracle, 0, "\"straße\"", "STRASSE", true},
  };
  for (const Case& c : cases) {
    // Starts with the opposite of the expected value, so the check below fails if the function
    // leaves quoted unset.
    bool quoted = !c.quoted;
    EXPECT_EQ(NormalizeIdentifier(c.text, c.dialect, c.langDialect, false, quoted), c.normal) << c.name;
    EXPECT_EQ(quoted, c.quoted) << c.name;
  }
}

TEST(SQLSyn, DrawsLinkNamesAndQuotedNames) {
  TSQLSyn syn;
  syn.SQLDialect = TSQLDialect::sqlPostgreSQL;
  // Given in mixed case on purpose: matching has to work for "ORDERS" in the line against orders
  // here, and for sales."customers" against Sales.Customers.
  syn.SetLinks({"orders", "Sales.Customers"});
  TSQLRange range = TSQLRange::rsNone;
  // The two-part link is looked up as the name before "." and this one.
  EXPECT_EQ(Describe(syn, "select * from \"ORDERS\" join sales.\"customers\" join x.orders", range, true),
            "key:select sym:* key:from link:\"ORDERS\" key:join name:sales sym:. link:\"customers\" key:join name:x "
            "sym:. name:orders");
  // With no links set the lookup is skipped, and the quoted name must keep its own kind instead of
  // becoming a link.
  TSQLSyn none;
  none.SQLDialect = TSQLDialect::sqlPostgreSQL;
  EXPECT_EQ(Describe(none, "\"orders\"", range, true), "qname:\"orders\"");
}

TEST(GetTokenAtColumn, FindsDottedNamesAndPostgreSQLOperators) {
  struct Case {
    const char* name;
    TSQLDialect dialect;
    const char* line;
    int column;
    bool dotted;
    const char* token;
    int start;
  };
  using D = TSQLDialect;
  // Start is checked along with the text because it can lie left of the column: column 13 falls in
  // col, yet the dotted name starts at 4. Start -1 with empty text means that no token was found.
  const Case cases[] = {
      {"a plain name", D::sqlStandard, "select abc from t", 8, false, "abc", 7},
      {"a dotted name from its first part", D::sqlOracle, "x = sch.tab.col + 1", 4, true, "sch.tab.col", 4},
      {"a dotted name from its last part", D::sqlOracle, "x = sch.tab.col + 1", 13, true, "sch.tab.col", 4},
      {"without dots only the part", D::sqlOracle, "x = sch.tab.col + 1", 9, false, "tab", 8},
      {"PostgreSQL: the whole operator from its first character", D::sqlPostgreSQL, "a @> b", 2, false, "@>", 2},
      {"PostgreSQL: from its second character", D::sqlPostgreSQL, "a @> b", 3, false, "@>", 2},
      {"other dialects keep one character", D::sqlStandard, "a <> b", 2, false, "<", 2},
      {"past the line's end", D::sqlStandard, "abc", 7, false, "", -1},
      {"an empty line", D::sqlStandard, "", 0, false, "", -1},
  };
  for (const Case& c : cases) {
    TSQLSyn syn;
    // The language dialect stays at 0, as no row here depends on how double quotes are read.
    syn.SQLDialect = c.dialect;
    const TSQLTokenAt token = GetTokenAtColumn(syn, c.line, c.column, c.dotted);
    EXPECT_EQ(token.Text, c.token) << c.name;
    EXPECT_EQ(token.Start, c.start) << c.name;
  }
}

}  // namespace
