#pragma once
// The parser base of the SQL Server grammar: the filters its INTO part and its expressions
// read.
#include "zqBaseParser.h"

class MSSQLParserBase : public TzqBaseParser {
 public:
  using TzqBaseParser::TzqBaseParser;

 protected:
  // SELECT ... INTO is read only while the provider's DenyIntoClause is off.
  bool IntoAllowed(int tokenIndex) const;
  // The expression at the token is a single operand that nothing continues: a number, a
  // string, NULL, or a column named by one to five plain, bracketed or quoted names, followed
  // by none of "." ".*" "(" the arithmetic and bitwise operators, COLLATE and OVER.
  bool WholeOperand(int tokenIndex) const;
  bool NotWholeOperand(int tokenIndex) const { return !WholeOperand(tokenIndex); }
};
