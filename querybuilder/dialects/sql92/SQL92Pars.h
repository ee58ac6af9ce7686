#pragma once
// Parser of the ANSI SQL-92 dialect. The recogniser and the decision replay are generated
// from sql92.grammar (SQL92GrammarDecl.inc); the tree-building rules are those the family
// shares (zqSQLTreeBuilder.h), with the rules of its own alternatives written here, one
// per production. One parser per parse; it frees neither its scanner nor its context.
#include "zqBaseParser.h"

class SQL92Parser : public TzqBaseParser {
public:
  SQL92Parser(TzqBaseScanner* scanner, TzqBaseSQLContext* context) : TzqBaseParser(scanner, context) {}

  std::unique_ptr<TastNode> BuildEntry(TzqParseEntry entry, int cstNode) override;

#include "SQL92GrammarDecl.inc"
};
