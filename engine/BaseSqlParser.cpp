/*
 * Statement storage shared by the splitters: storing a different text triggers its classification,
 * and adding a statement numbers it and passes its ownership to the parser.
 */
#include "BaseSqlParser.h"

#include "TextUtils.h"

TBaseStatement::TBaseStatement(TBaseParser* parser) : Parser(parser) {}

void TBaseStatement::SetText(const std::string& text) {
  if (text == FText) return;
  FText = text;
  Analyze();
}

bool TBaseStatement::IsEmpty() const {
  return Trim(GetText()).empty();
}

TBaseStatement* TBaseParser::GetStatement(int index) const {
  if (index < 0 || index >= GetStatementCount()) return nullptr;
  return Statements[static_cast<size_t>(index)].get();
}

void TBaseParser::AddStatement(std::unique_ptr<TBaseStatement> statement) {
  // Taken before the push, so the first statement gets index 0.
  statement->Index = GetStatementCount();
  Statements.push_back(std::move(statement));
}
