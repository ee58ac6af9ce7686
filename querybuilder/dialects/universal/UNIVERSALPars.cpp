// Tree building of the universal dialect (the parser class UNIVERSALParser is generated
// from universal.grammar, which extends sql92.grammar).
#include "UNIVERSALPars.h"

#include "UNIVERSALTreeBuilder.h"

namespace {
class UNIVERSALTreeBuilder : public TzqUniversalTreeBuilder<UNIVERSALParser, UNIVERSALTreeBuilder> {
 public:
  using TzqUniversalTreeBuilder::TzqUniversalTreeBuilder;
};
}  // namespace

std::unique_ptr<TastNode> UNIVERSALParser::BuildEntry(TzqParseEntry entry, int node) {
  return UNIVERSALTreeBuilder(*this).BuildEntry(entry, node);
}
