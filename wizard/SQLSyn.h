#pragma once
// The SQL highlighter's rules, free of widgets: cutting a line of SQL into tokens by
// dialect (comments, strings, quoted names, numbers, key words, symbols), the identifier
// normalisation of each dialect (quote characters, two-part names, upper case), and the
// list of names drawn as links. The SQL memo styles its text with it and uses it to find
// the token under a position. Any thread, one object per user.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "SQLDialect.h"

bool IsInterBaseFamily(TSQLDialect dialect);
bool IsMySQLFamily(TSQLDialect dialect);
bool IsMSSQLFamily(TSQLDialect dialect);
// Dialects whose names may have two parts (schema.object).
bool HasTwoPartNames(TSQLDialect dialect);

// Token kinds and, after the highlighter's rules, the way a token is drawn.
enum class TSQLTokenKind : uint8_t {
  tkSpace,
  tkComment,
  tkKey,
  tkFunction,
  tkDatatype,
  tkIdentifier,
  tkDelimitedIdentifier,  // a quoted name the dialect reads as a name
  tkString,
  tkNumber,
  tkSymbol,
  tkVariable,  // @name, :name
  tkLink,
  tkUnknown
};

struct TSQLToken {
  TSQLTokenKind Kind = TSQLTokenKind::tkUnknown;
  int Start = 0;   // byte offset in the line
  int Length = 0;  // in bytes
};

// What a line leaves open for the next one.
enum class TSQLRange : uint8_t { rsNone, rsBlockComment };

// Normalisation of one name part between the quotes q1 and q2: a quoted part loses its
// quotes (doubled quotes become one when q1 = q2); every part is upper-cased.
std::string NormalizeIdentifierPart(const std::string& text, char q1, char q2, bool& quoted);
// A name as the dialect compares it; two-part names are split at the first "." unless
// noSplit. quoted tells whether any part was quoted. A dialect without identifier quotes
// returns the name unchanged.
std::string NormalizeIdentifier(const std::string& name, TSQLDialect dialect, int sqlLangDialect, bool noSplit,
                                bool& quoted);

class TSQLSyn {
 public:
  TSQLDialect SQLDialect = TSQLDialect::sqlStandard;
  int SQLLangDialect = 0;  // the InterBase SQL dialect number

  // The names drawn as links; matched after normalisation, without regard to case.
  void SetLinks(const std::vector<std::string>& links);
  const std::vector<std::string>& Links() const { return FLinks; }
  bool IsLink(const std::string& normalizedName) const;
  // The names of the tables a script works on, drawn as names (not key words).
  std::vector<std::string> TableNames;

  // The line's tokens by the base rules (key words, strings, ...), continuing the range
  // the previous line left open.
  std::vector<TSQLToken> Tokenize(std::string_view line, TSQLRange& range) const;
  // The tokens with the highlighter's own rules applied: names in the link list become
  // links (a two-part name where the dialect has them), a quoted name is drawn as a name.
  std::vector<TSQLToken> Highlight(std::string_view line, TSQLRange& range) const;
  virtual std::string NormalizeName(const std::string& name, bool& quoted) const;
  virtual ~TSQLSyn() = default;

  // Key word, function and type lists of the dialect (upper case, sorted).
  const std::vector<std::string>& KeyWords() const;

 private:
  std::vector<std::string> FLinks;  // upper case, sorted
};

// The token at a column (0-based byte offset) of the line, as the memo's link lookup and
// "word at caret" see it: with allowDotted a dotted name a.b.c is one token; with the
// PostgreSQL dialect a single operator character widens to its run of operator
// characters. Empty when the column lies outside every token.
struct TSQLTokenAt {
  std::string Text;
  int Start = -1;
};
TSQLTokenAt GetTokenAtColumn(const TSQLSyn& syn, std::string_view line, int column, bool allowDotted);
