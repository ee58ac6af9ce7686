#pragma once
// Parser of the universal dialect. The recogniser and the decision replay are generated
// from universal.grammar (UNIVERSALGrammarDecl.inc); the tree-building rules are those the
// family shares (zqSQLTreeBuilder.h), with the rules of its own alternatives written here, one
// per production. One parser per parse; it frees neither its scanner nor its context.
#include "zqBaseParser.h"

class UNIVERSALParser : public TzqBaseParser {
public:
  UNIVERSALParser(TzqBaseScanner* scanner, TzqBaseSQLContext* context) : TzqBaseParser(scanner, context) {}

  std::unique_ptr<TastNode> BuildEntry(TzqParseEntry entry, int cstNode) override;

#include "UNIVERSALGrammarDecl.inc"
};
