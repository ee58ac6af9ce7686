// Tree building of the SQL-92 dialect: the family's rules as they stand (the parser class
// SQL92Parser is generated from sql92.grammar).
#include "SQL92Pars.h"

#include "zqSQLTreeBuilder.h"

namespace {
class SQL92TreeBuilder : public TzqSQLTreeBuilder<SQL92Parser, SQL92TreeBuilder> {
 public:
  using TzqSQLTreeBuilder::TzqSQLTreeBuilder;
};
}  // namespace

std::unique_ptr<TastNode> SQL92Parser::BuildEntry(TzqParseEntry entry, int node) {
  return SQL92TreeBuilder(*this).BuildEntry(entry, node);
}
