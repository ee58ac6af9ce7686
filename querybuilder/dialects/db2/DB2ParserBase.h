#pragma once
// Base of the generated DB2 parser: the look-ahead test the grammar names with ?filter.
// One parser per parse.
#include "zqBaseParser.h"

class DB2ParserBase : public TzqBaseParser {
 public:
  using TzqBaseParser::TzqBaseParser;

 protected:
  // False where the token at index is CURRENT and the token after it completes a special
  // register (CURRENT DATE, CURRENT SCHEMA, ...): CURRENT is there never a column.
  bool NotCurrentRegister(int tokenIndex) const;
};
