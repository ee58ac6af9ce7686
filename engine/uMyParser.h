#pragma once
// MySQL definition parser: parses the first statement of a text (as a rule the
// CREATE text of a view, routine, trigger or event) with the LALR(1) tables of
// uMyParserConsts and reports the tables, views, procedures and functions it
// refers to. Each call is independent and may run on any thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "StringList.h"

// Categories of the names found.
enum : int {
  mpcTableOrView = 1,
  mpcFunctionOrProcedure = 2,  // a call of a function that is not built in
  mpcProcedure = 3,
  mpcFunction = 4,
};

// The result of one parse; belongs to the caller.
class TSqlParserCtx {
 public:
  TSqlParserCtx();

  std::string ErrorText;  // empty after a successful parse
  uint16_t ErrorPos = 0;  // 1-based position of the token at which the parse failed
  uint16_t ErrorLength = 0;
  // Names found: sorted, duplicates accepted, letter case ignored; the object
  // of each entry is its category (see NameCategory).
  TStringList Names;
  // Parallel to Names: the database qualifier of each name, empty when none.
  TStringList Qualifiers;

  int NameCategory(int index) const;
  bool Failed() const { return !ErrorText.empty(); }
};

// The semantic value of one grammar symbol on the parser's value stack.
struct TLexValue {
  int StartPos = 0;
  int EndPos = 0;
  int TokenKind = 0;  // the lexer's token code; 0 for a combined value
  std::string Text;   // the token as written; empty for a combined value
  std::vector<std::unique_ptr<TLexValue>> Children;
};

// Never raises for bad input: a text the grammar does not accept gives
// ErrorText "Syntax error" with the span of the offending token, and the names
// found before it. LowerCaseNames lower-cases table names and qualifiers too.
std::unique_ptr<TSqlParserCtx> ParseMySQLStatement(const std::string& text, bool lowerCaseNames);
