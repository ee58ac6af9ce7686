#pragma once
// Parser base of the generator tests' grammar: a flag and a filter that its predicates read.
#include "zqBaseParser.h"

class ZQTParserBase : public TzqBaseParser {
 public:
  using TzqBaseParser::TzqBaseParser;
  bool Flag = false;

 protected:
  bool AtStart(int tokenIndex) const { return tokenIndex == 0; }
};
