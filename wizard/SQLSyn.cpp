/*
 * Cuts SQL into typed pieces one line at a time, brings names to a comparable form and finds the
 * piece under a column. Tokenize does the cutting with word lists built per dialect; Highlight
 * calls it and then changes the kinds of links and quoted names, while GetTokenAtColumn works on
 * Tokenize's result alone. The caller's range is what passes from one line to the next, so lines
 * must be fed in order, the first with rsNone. SetLinks and IsLink use the same upper-casing,
 * which lets links match without regard to case.
 */
#include "SQLSyn.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <set>

#include "TextUtils.h"

namespace {

// Goes through QString so that letters beyond ASCII change too. The result can differ in length
// from the input ("straße" gives "STRASSE"), so byte offsets into a line must come from the
// original text.
std::string Upper(const std::string& text) {
  return QString::fromStdString(text).toUpper().toStdString();
}

// Words every dialect reads as key words (SQL-92 reserved words and the common statements).
const char* const kCommonKeyWords[] = {
    "ABSOLUTE",      "ACTION",     "ADD",     "ALL",         "ALTER",    "AND",    "ANY",     "AS",      "ASC",
    "AUTHORIZATION", "BEGIN",      "BETWEEN", "BY",          "CASCADE",  "CASE",   "CAST",    "CHECK",   "CLOSE",
    "COLLATE",       "COLUMN",     "COMMIT",  "CONSTRAINT",  "CREATE",   "CROSS",  "CURRENT", "CURSOR",  "DATABASE",
    "DECLARE",       "DEFAULT",    "DELETE",  "DESC",        "DISTINCT", "DROP",   "ELSE",    "END",     "ESCAPE",
    "EXCEPT",        "EXEC",       "EXECUTE", "EXISTS",      "FETCH",    "FOR",    "FOREIGN", "FROM",    "FULL",
    "FUNCTION",      "GRANT",      "GROUP",   "HAVING",      "IF",       "IN",     "INDEX",   "INNER",   "INSERT",
    "INTERSECT",     "INTO",       "IS",      "JOIN",        "KEY",      "LEFT",   "LIKE",    "NATURAL", "NO",
    "NOT",           "NULL",       "OF",      "ON",          "OPEN",     "OR",     "ORDER",   "OUTER",   "PRIMARY",
    "PROCEDURE",     "REFERENCES", "REVOKE",  "RIGHT",       "ROLLBACK", "SCHEMA", "SELECT",  "SET",     "SOME",
    "TABLE",         "THEN",       "TO",      "TRANSACTION", "TRIGGER",  "UNION",  "UNIQUE",  "UPDATE",  "USE",
    "USING",         "VALUES",     "VIEW",    "WHEN",        "WHERE",    "WITH",   "WORK"};
const char* const kCommonFunctions[] = {"ABS", "AVG",    "COALESCE",  "COUNT", "LOWER", "MAX",
                                        "MIN", "NULLIF", "SUBSTRING", "SUM",   "TRIM",  "UPPER"};
const char* const kCommonTypes[] = {"BIGINT", "BINARY",   "BIT",    "BLOB",  "BOOLEAN",   "CHAR",      "CHARACTER",
                                    "DATE",   "DECIMAL",  "DOUBLE", "FLOAT", "INT",       "INTEGER",   "NUMERIC",
                                    "REAL",   "SMALLINT", "TEXT",   "TIME",  "TIMESTAMP", "VARBINARY", "VARCHAR"};
const char* const kMySQLWords[] = {"AUTO_INCREMENT", "CHANGE",     "CHARSET",  "DELIMITER", "DESCRIBE",
                                   "DUPLICATE",      "ENGINE",     "ENUM",     "EXPLAIN",   "IGNORE",
                                   "LIMIT",          "LOCK",       "LONGTEXT", "MEDIUMINT", "MEDIUMTEXT",
                                   "MODIFY",         "RENAME",     "REPLACE",  "SHOW",      "TINYINT",
                                   "TINYTEXT",       "UNLOCK",     "UNSIGNED", "ZEROFILL",  "DATETIME",
                                   "LONGBLOB",       "MEDIUMBLOB", "TINYBLOB", "YEAR",      "SQL_CALC_FOUND_ROWS"};
const char* const kMSSQLWords[] = {
    "CLUSTERED", "DATETIME", "GO",  "IDENTITY",         "IMAGE",  "MONEY", "NCHAR", "NONCLUSTERED", "NTEXT",
    "NVARCHAR",  "PRINT",    "TOP", "UNIQUEIDENTIFIER", "TINYINT"};
const char* const kOracleWords[] = {"CONNECT", "MINUS",    "NUMBER", "PRIOR",     "ROWNUM", "START",
                                    "SYSDATE", "VARCHAR2", "CLOB",   "NVARCHAR2", "RAW"};
const char* const kPostgreSQLWords[] = {"BYTEA", "ILIKE", "LIMIT", "OFFSET", "RETURNING", "SERIAL", "BIGSERIAL"};
const char* const kInterBaseWords[] = {"FIRST", "GENERATOR", "ROWS", "SKIP", "BLOB", "SUB_TYPE"};

// The three sets answer what kind a word has; All is the merged list that KeyWords() hands out.
struct TWordLists {
  std::set<std::string> KeyWords, Functions, Types;
  std::vector<std::string> All;
};

TWordLists BuildWords(TSQLDialect dialect) {
  TWordLists l;
  for (const char* w : kCommonKeyWords) l.KeyWords.insert(w);
  for (const char* w : kCommonFunctions) l.Functions.insert(w);
  for (const char* w : kCommonTypes) l.Types.insert(w);
  // Dialect words go into KeyWords even when they name a data type. TINYINT is therefore a tkKey
  // in MySQL, while SMALLINT from the common types is a tkDatatype.
  auto add = [&l](const auto& words) {
    for (const char* w : words) l.KeyWords.insert(w);
  };
  if (IsMySQLFamily(dialect)) add(kMySQLWords);
  if (IsMSSQLFamily(dialect) || dialect == TSQLDialect::sqlSybase) add(kMSSQLWords);
  if (dialect == TSQLDialect::sqlOracle) add(kOracleWords);
  if (dialect == TSQLDialect::sqlPostgreSQL) add(kPostgreSQLWords);
  if (IsInterBaseFamily(dialect)) add(kInterBaseWords);
  for (const auto* set : {&l.KeyWords, &l.Functions, &l.Types}) l.All.insert(l.All.end(), set->begin(), set->end());
  // Each set is sorted by itself, but the three joined are not, and std::unique only drops
  // neighbours. A word can sit in two sets, such as BLOB, which is both a common type and an
  // InterBase word.
  std::sort(l.All.begin(), l.All.end());
  l.All.erase(std::unique(l.All.begin(), l.All.end()), l.All.end());
  return l;
}

// Made once, before the first use, for every dialect.
const TWordLists& WordsOf(TSQLDialect dialect) {
  // A function-local static is initialised once even when several threads arrive together, and the
  // list is not changed afterwards, so the returned references stay valid.
  static const std::vector<TWordLists> all = [] {
    std::vector<TWordLists> lists;
    // The dialect's number is the index into this vector, so the loop has to reach the highest
    // enumerator. A dialect numbered above sqlDBISAM would be looked up past the end unless this
    // bound moves with it.
    for (int d = 0; d <= static_cast<int>(TSQLDialect::sqlDBISAM); ++d)
      lists.push_back(BuildWords(static_cast<TSQLDialect>(d)));
    return lists;
  }();
  return all[static_cast<int>(dialect)];
}

// Takes an unsigned char so that the bytes of a multi-byte UTF-8 letter compare as 0x80 and above.
// Both bytes of "ß" pass, which keeps "Straße" in one token.
bool IsIdentStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
// Digits, "$" and "#" may follow the first character but not begin a name here; Tokenize makes its
// own exception for a leading "#".
bool IsIdentChar(unsigned char c) {
  return IsIdentStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '#';
}
bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

bool IsPostgreSQLOperatorChar(char c) {
  static const std::string set = "!#$%&*+-/<=>?@^`|~";
  return set.find(c) != std::string::npos;
}

// The quote pair of a dialect for a name; false for a dialect without identifier quotes.
bool QuotesOf(TSQLDialect dialect, int langDialect, const std::string& name, char& q1, char& q2) {
  // Any language dialect other than 1 has quoted names, including the default 0. In dialect 1
  // double quotes enclose strings, so the function falls through to false.
  if (dialect == TSQLDialect::sqlOracle || dialect == TSQLDialect::sqlPostgreSQL ||
      (IsInterBaseFamily(dialect) && langDialect != 1)) {
    q1 = q2 = '"';
    return true;
  }
  if (dialect == TSQLDialect::sqlMySQL) {
    q1 = q2 = '`';
    return true;
  }
  if (IsMSSQLFamily(dialect)) {
    // SQL Server has two quote styles, so the first character of the name decides. A name without
    // quotes gets the bracket pair, which then simply does not match.
    if (!name.empty() && name[0] == '"') {
      q1 = q2 = '"';
    } else {
      q1 = '[';
      q2 = ']';
    }
    return true;
  }
  return false;
}

// True when a quote stands on one side only, as in "ab with no closing quote, or when the part is
// a lone quote character that would count as both ends. An empty part is not half-quoted.
bool HalfQuoted(const std::string& part, char q1, char q2) {
  const bool begins = !part.empty() && part.front() == q1;
  const bool ends = !part.empty() && part.back() == q2;
  return begins != ends || (begins && part.size() < 2);
}

}  // namespace

// Compares by position in the enumeration, so every enumerator placed between sqlInterbase6 and
// sqlFirebird2 belongs to the family. Reordering TSQLDialect changes the answer.
bool IsInterBaseFamily(TSQLDialect d) {
  return d >= TSQLDialect::sqlInterbase6 && d <= TSQLDialect::sqlFirebird2;
}
bool IsMySQLFamily(TSQLDialect d) {
  return d == TSQLDialect::sqlMySQL || d == TSQLDialect::sqlMySQL5;
}
bool IsMSSQLFamily(TSQLDialect d) {
  return d == TSQLDialect::sqlMSSQL7 || d == TSQLDialect::sqlMSSQL2K;
}
bool HasTwoPartNames(TSQLDialect d) {
  return IsMSSQLFamily(d) || d == TSQLDialect::sqlOracle || d == TSQLDialect::sqlPostgreSQL || d == TSQLDialect::sqlDB2;
}

std::string NormalizeIdentifierPart(const std::string& text, char q1, char q2, bool& quoted) {
  // The length check keeps a single quote character from serving as both the opening and the
  // closing quote, which would make the substr below wrap around.
  quoted = text.size() >= 2 && text.front() == q1 && text.back() == q2;
  if (!quoted) return Upper(text);
  std::string inner = text.substr(1, text.size() - 2);
  if (q1 == q2) {
    std::string single;
    for (size_t i = 0; i < inner.size(); ++i) {
      single += inner[i];
      // The first quote of a pair has just been copied, so the second is skipped. For "a""b" the
      // inner text a""b becomes a"b and then A"B.
      if (inner[i] == q1 && i + 1 < inner.size() && inner[i + 1] == q1) ++i;
    }
    inner = single;
  }
  return Upper(inner);
}

std::string NormalizeIdentifier(const std::string& name, TSQLDialect dialect, int sqlLangDialect, bool noSplit,
                                bool& quoted) {
  quoted = false;
  char q1 = 0, q2 = 0;
  // Without a quote pair the name comes back as it is, not even upper-cased; IsLink upper-cases
  // once more, so links still match in such dialects.
  if (!QuotesOf(dialect, sqlLangDialect, name, q1, q2)) return name;
  if (!noSplit && HasTwoPartNames(dialect)) {
    const size_t dot = name.find('.');
    // Both sides of the dot must hold text. ".abc" and "abc." stay one part and keep their dot.
    if (dot != std::string::npos && dot > 0 && dot + 1 < name.size()) {
      const std::string left = name.substr(0, dot), right = name.substr(dot + 1);
      // A half-quoted side means that the dot lies inside quotes or that a quote is unclosed. For
      // "a.b" in one pair of quotes the sides are "a and b", so there is no split and the whole
      // becomes A.B.
      if (!HalfQuoted(left, q1, q2) && !HalfQuoted(right, q1, q2)) {
        bool lq = false, rq = false;
        const std::string result =
            NormalizeIdentifierPart(left, q1, q2, lq) + "." + NormalizeIdentifierPart(right, q1, q2, rq);
        quoted = lq || rq;
        return result;
      }
    }
  }
  return NormalizeIdentifierPart(name, q1, q2, quoted);
}

// ---- TSQLSyn ----

void TSQLSyn::SetLinks(const std::vector<std::string>& links) {
  // Replaces the earlier list. The links are only upper-cased, not stripped of quotes, so they
  // have to be given without them, two-part names as schema.object.
  FLinks.clear();
  for (const std::string& l : links) FLinks.push_back(Upper(l));
  // IsLink searches by bisection and gives wrong answers on an unsorted list.
  std::sort(FLinks.begin(), FLinks.end());
}

bool TSQLSyn::IsLink(const std::string& normalizedName) const {
  return !FLinks.empty() && std::binary_search(FLinks.begin(), FLinks.end(), Upper(normalizedName));
}

const std::vector<std::string>& TSQLSyn::KeyWords() const {
  return WordsOf(SQLDialect).All;
}

std::string TSQLSyn::NormalizeName(const std::string& name, bool& quoted) const {
  return NormalizeIdentifier(name, SQLDialect, SQLLangDialect, false, quoted);
}

// The tokens cover the line from left to right without gaps or overlaps, spaces included, and each
// pass of the main loop moves on by at least one byte. range is read on entry and updated for the
// next line; only block comments carry over, so an unclosed string ends with its line.
std::vector<TSQLToken> TSQLSyn::Tokenize(std::string_view line, TSQLRange& range) const {
  std::vector<TSQLToken> tokens;
  const int n = static_cast<int>(line.size());
  const bool mysql = IsMySQLFamily(SQLDialect);
  const bool doubleQuoteIsString = mysql || (IsInterBaseFamily(SQLDialect) && SQLLangDialect == 1);
  const bool brackets = IsMSSQLFamily(SQLDialect) || SQLDialect == TSQLDialect::sqlSybase;
  const TWordLists& words = WordsOf(SQLDialect);
  auto add = [&tokens](TSQLTokenKind kind, int start, int end) { tokens.push_back({kind, start, end - start}); };
  // The end of a quoted run that started at i with the closing character; doubled closing
  // characters (and backslash escapes in MySQL strings) stay inside. Unclosed: the line's end.
  auto quotedEnd = [&](int i, char close, bool backslash) {
    int j = i + 1;
    while (j < n) {
      // Jumps over the escaped character so that it cannot close the string: in 'a\'b' the scan
      // goes from the backslash at 2 to b at 4 and ends at 6. A backslash as the last byte is
      // stepped over alone, which keeps j within the line.
      if (backslash && line[j] == '\\' && j + 1 < n) {
        j += 2;
        continue;
      }
      if (line[j] == close) {
        // For 'it''s' the quote at 3 is followed by another, so the scan resumes at 5 and closes
        // at 6, returning 7.
        if (j + 1 < n && line[j + 1] == close) {
          j += 2;
          continue;
        }
        return j + 1;
      }
      ++j;
    }
    return n;
  };
  int i = 0;
  if (range == TSQLRange::rsBlockComment) {
    const size_t close = line.find("*/");
    const int end = close == std::string_view::npos ? n : static_cast<int>(close) + 2;
    // An empty line inside a comment yields no token, and the range stays open for the line after
    // it.
    if (end > 0) add(TSQLTokenKind::tkComment, 0, end);
    if (close == std::string_view::npos) return tokens;
    range = TSQLRange::rsNone;
    i = end;
  }
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    const int start = i;
    // c is unsigned, so tabs and control characters count as space, but UTF-8 bytes do not.
    if (c <= ' ') {
      while (i < n && static_cast<unsigned char>(line[i]) <= ' ') ++i;
      add(TSQLTokenKind::tkSpace, start, i);
    } else if ((c == '-' && i + 1 < n && line[i + 1] == '-') || (c == '#' && mysql)) {
      add(TSQLTokenKind::tkComment, start, n);
      i = n;
    } else if (c == '/' && i + 1 < n && line[i + 1] == '*') {
      const size_t close = line.find("*/", i + 2);
      if (close == std::string_view::npos) {
        range = TSQLRange::rsBlockComment;
        i = n;
      } else {
        i = static_cast<int>(close) + 2;
      }
      add(TSQLTokenKind::tkComment, start, i);
    } else if (c == '\'') {
      i = quotedEnd(i, '\'', mysql);
      add(TSQLTokenKind::tkString, start, i);
    } else if (c == '"') {
      i = quotedEnd(i, '"', mysql);
      // Only the kind depends on the dialect here. The extent is found the same way for a string
      // and a name, with backslash escapes in MySQL alone.
      add(doubleQuoteIsString ? TSQLTokenKind::tkString : TSQLTokenKind::tkDelimitedIdentifier, start, i);
    } else if (c == '`' && mysql) {
      i = quotedEnd(i, '`', false);
      add(TSQLTokenKind::tkDelimitedIdentifier, start, i);
    } else if (c == '[' && brackets) {
      i = quotedEnd(i, ']', false);
      add(TSQLTokenKind::tkDelimitedIdentifier, start, i);
    } else if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(static_cast<unsigned char>(line[i + 1])))) {
      // Hexadecimal must be tried first, or 0x1F would be cut into the number 0 and the name x1F.
      if (c == '0' && i + 1 < n && (line[i + 1] == 'x' || line[i + 1] == 'X')) {
        i += 2;
        while (i < n && std::isxdigit(static_cast<unsigned char>(line[i]))) ++i;
      } else {
        while (i < n && IsDigit(static_cast<unsigned char>(line[i]))) ++i;
        if (i < n && line[i] == '.') {
          ++i;
          while (i < n && IsDigit(static_cast<unsigned char>(line[i]))) ++i;
        }
        // The exponent is taken only when a digit follows, after an optional sign. 12.5e3 is one
        // number, while 1e gives the number 1 and the name e.
        if (i < n && (line[i] == 'e' || line[i] == 'E')) {
          int j = i + 1;
          if (j < n && (line[j] == '+' || line[j] == '-')) ++j;
          if (j < n && IsDigit(static_cast<unsigned char>(line[j]))) {
            i = j;
            while (i < n && IsDigit(static_cast<unsigned char>(line[i]))) ++i;
          }
        }
      }
      add(TSQLTokenKind::tkNumber, start, i);
    } else if ((c == '@' || c == ':') && i + 1 < n &&
               (IsIdentStart(static_cast<unsigned char>(line[i + 1])) || line[i + 1] == '@')) {
      // Takes the sign and the character after it together, so that a second "@" as in @@name
      // stays in the variable although it is not a name character.
      i += 2;
      while (i < n && IsIdentChar(static_cast<unsigned char>(line[i]))) ++i;
      add(TSQLTokenKind::tkVariable, start, i);
    } else if (IsIdentStart(c) || (c == '#' && brackets)) {
      ++i;
      while (i < n && IsIdentChar(static_cast<unsigned char>(line[i]))) ++i;
      const std::string word = Upper(std::string(line.substr(start, i - start)));
      TSQLTokenKind kind = TSQLTokenKind::tkIdentifier;
      // Table names come before the word lists, so a table called like a key word is still drawn
      // as a name. The comparison uses the spelling in the line, not the upper-cased word.
      if (std::find(TableNames.begin(), TableNames.end(), std::string(line.substr(start, i - start))) !=
          TableNames.end())
        kind = TSQLTokenKind::tkIdentifier;
      else if (words.KeyWords.count(word))
        kind = TSQLTokenKind::tkKey;
      else if (words.Types.count(word))
        kind = TSQLTokenKind::tkDatatype;
      else if (words.Functions.count(word))
        kind = TSQLTokenKind::tkFunction;
      add(kind, start, i);
    } else {
      ++i;
      add(TSQLTokenKind::tkSymbol, start, i);
    }
  }
  return tokens;
}

// Must get the same range handling as Tokenize, since it passes range straight on. Start and
// Length stay as Tokenize set them; only Kind changes.
std::vector<TSQLToken> TSQLSyn::Highlight(std::string_view line, TSQLRange& range) const {
  std::vector<TSQLToken> tokens = Tokenize(line, range);
  std::string previous, beforePrevious;  // the last two normalised tokens
  const bool twoPart = HasTwoPartNames(SQLDialect);
  for (TSQLToken& t : tokens) {
    const std::string text = Trim(line.substr(t.Start, t.Length));
    bool quoted = false;
    // Each token is a single part already, so splitting at dots is turned off.
    const std::string normal = NormalizeIdentifier(text, SQLDialect, SQLLangDialect, true, quoted);
    if (t.Kind != TSQLTokenKind::tkComment && t.Kind != TSQLTokenKind::tkSpace && !FLinks.empty()) {
      // For sales.customers the last three tokens give the lookup SALES.CUSTOMERS, and only the
      // second part becomes the link. In such dialects a name behind a dot is not tried alone, so
      // x.orders does not match the link ORDERS.
      const std::string lookup = twoPart && previous == "." ? beforePrevious + "." + normal : normal;
      if (IsLink(lookup)) t.Kind = TSQLTokenKind::tkLink;
    }
    if (t.Kind != TSQLTokenKind::tkLink && quoted) t.Kind = TSQLTokenKind::tkDelimitedIdentifier;
    // Spaces are recorded too, as empty text. A dot with a space after it is therefore no longer
    // the previous token, and the two names are not joined.
    beforePrevious = previous;
    previous = normal;
  }
  return tokens;
}

// Collects tokens into text, starting afresh whenever one does not continue the dotted name, until
// the group that holds the column is complete.
TSQLTokenAt GetTokenAtColumn(const TSQLSyn& syn, std::string_view line, int column, bool allowDotted) {
  TSQLTokenAt result;
  if (line.empty() || column < 0) return result;
  TSQLRange range = TSQLRange::rsNone;
  const std::vector<TSQLToken> tokens = syn.Tokenize(line, range);
  std::string text;
  int start = -1;
  bool found = false;
  for (const TSQLToken& t : tokens) {
    const std::string piece(line.substr(t.Start, t.Length));
    const bool isDot = t.Kind == TSQLTokenKind::tkSymbol && piece == ".";
    // Dots and other tokens must alternate: a dot joins text that does not end in one, anything
    // else joins only text that does. With a..b the second dot therefore starts a new group.
    const bool continues =
        allowDotted && start >= 0 && t.Kind != TSQLTokenKind::tkSpace &&
        ((isDot && !text.empty() && text.back() != '.') || (!isDot && !text.empty() && text.back() == '.'));
    if (continues) {
      text += piece;
    } else {
      // The group with the column ended at the previous token, so text and start already hold the
      // answer.
      if (found) break;
      text = piece;
      start = t.Start;
    }
    if (!found && column >= t.Start && column < t.Start + t.Length) {
      found = true;
      // With dots allowed the loop goes on, because parts to the right of the column belong to the
      // name as well.
      if (!allowDotted) break;
    }
  }
  if (!found) return result;
  // In "sch. tab" the space ends the group at "sch.", which is returned as "sch". A dot standing
  // alone is kept.
  if (allowDotted && text.size() > 1 && text.back() == '.') text.pop_back();
  result.Text = text;
  result.Start = start;
  // PostgreSQL operators: a single operator character stands for its whole run.
  if (syn.SQLDialect == TSQLDialect::sqlPostgreSQL && text.size() == 1 && IsPostgreSQLOperatorChar(text[0])) {
    // Widens in the line itself, since Tokenize makes each operator character its own symbol. For
    // "a @> b" at column 3 the start moves from 3 back to 2 and the end stays at 4, giving "@>".
    int b = start, e = start + 1;
    while (b > 0 && IsPostgreSQLOperatorChar(line[b - 1])) --b;
    while (e < static_cast<int>(line.size()) && IsPostgreSQLOperatorChar(line[e])) ++e;
    result.Text = std::string(line.substr(b, e - b));
    result.Start = b;
  }
  return result;
}
