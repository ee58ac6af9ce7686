#pragma once
// The tree builder of the SQL-92 grammar family: the rules of every clause family over one
// root (zqSQLTreeBuilderBase.h), and the parse entries. A dialect derives from it.
#include <memory>

#include "zqSQLTreeBuilderBase.h"
#include "zqSQLTreeBuilderExpressions.h"
#include "zqSQLTreeBuilderFrom.h"
#include "zqSQLTreeBuilderNames.h"
#include "zqSQLTreeBuilderSelect.h"
#include "zqSQLTreeBuilderTypes.h"

// The clause families, each over the one below it.
template <class Parser, class Dialect>
using TzqSQLTreeBuilderRules = TzqSQLTypeRules<
    TzqSQLExpressionRules<TzqSQLFromRules<TzqSQLSelectRules<TzqSQLNameRules<TzqTreeBuilderBase<Parser, Dialect>>>>>>;

// The tree builder the generated parsers use: turns the concrete tree of one parse into
// nodes, rule by rule; a dialect derives from it (CRTP) and overrides rules by their labels.
// Lives for one build; one thread.
template <class Parser, class Dialect>
class TzqSQLTreeBuilder : public TzqSQLTreeBuilderRules<Parser, Dialect> {
  using Rules = TzqSQLTreeBuilderRules<Parser, Dialect>;

 protected:
  using Rules::D;

 public:
  explicit TzqSQLTreeBuilder(Parser& p) : Rules(p) {}

  // The tree of a parse entry.
  std::unique_ptr<TastNode> BuildEntry(TzqParseEntry entry, int node) {
    switch (entry) {
      case TzqParseEntry::Statement:
        return D().select_statement(node);
      case TzqParseEntry::ObjectName:
        return D().object_name(node);
      case TzqParseEntry::Expression:
        return D().value_expression(node);
      case TzqParseEntry::SelectItem:
        return D().select_item(node);
      case TzqParseEntry::Condition:
        return D().search_condition(node);
      case TzqParseEntry::FromSource:
        return D().table_reference(node);
      case TzqParseEntry::Identifier:
        return D().identifier(node);
    }
    return nullptr;
  }
};
