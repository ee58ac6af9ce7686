#include "SQL92Pars.h"


#include "SQL92Grammar.inc"

std::unique_ptr<TastNode> SQL92Parser::BuildEntry(TzqParseEntry, int) {
  throw Exception("SQL-92 tree building is not available yet");
}
