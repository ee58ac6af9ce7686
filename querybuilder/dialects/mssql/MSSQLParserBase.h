#pragma once
// The parser base of the SQL Server grammar: the filter its INTO part reads.
#include "zqBaseParser.h"

class MSSQLParserBase : public TzqBaseParser {
 public:
  using TzqBaseParser::TzqBaseParser;

 protected:
  // SELECT ... INTO is read only while the provider's DenyIntoClause is off.
  bool IntoAllowed(int tokenIndex) const;
};
