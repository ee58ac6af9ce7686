// The generator tests' grammar builds no trees: its tests read the recorded decisions.
#include "ZQTPars.h"

#include "zqAST.h"

std::unique_ptr<TastNode> ZQTParser::BuildEntry(TzqParseEntry, int) {
  return nullptr;
}
