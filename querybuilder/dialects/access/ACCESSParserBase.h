#pragma once
// The parser base of the Access grammar: the filter its INTO predicate reads.
#include "zqBaseParser.h"

class ACCESSParserBase : public TzqBaseParser {
 public:
  using TzqBaseParser::TzqBaseParser;

 protected:
  // An INTO target is read only while the provider's DenyIntoClause is off.
  bool IntoAllowed(int tokenIndex) const;
};
