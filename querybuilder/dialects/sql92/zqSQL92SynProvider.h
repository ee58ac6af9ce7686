#pragma once
// Syntax provider of plain ANSI SQL-92, the fallback dialect for every server without a
// dialect of its own: the SQL-92 scanner and parser, the SQL-92 built-in function names
// and set operators, and which column types show a length. Used by the thread that owns
// its contexts.
#include "zqBaseSyntaxProvider.h"

class TzqSQL92SyntaxProvider : public TzqBaseSyntaxProvider {
 public:
  explicit TzqSQL92SyntaxProvider(void* owner = nullptr);
  const char* ClassName() const override { return "TzqSQL92SyntaxProvider"; }
  // False for a word the dialect's servers reserve or read as a value of their own
  // (zqServerWords.h): such a name is printed in quotes.
  bool IsValidIdentifier(const std::string& text) const override;
  bool ReadsAsServerValue(const std::string& word) const override;
  void Assign(const TzqBaseSyntaxProvider& source) override;

  void GetBuiltinFunctionNames(TSQLQualifiedNamesList& list) const override;
  void GetUnionOperators(TStringList& list) const override;
  bool SupportsDatabases() const override { return true; }
  bool SupportsSchemas() const override { return true; }
  std::string GetDescription() const override { return "ANSI SQL92"; }
  // False for the character and binary types, whose length is shown.
  bool IsTypeWithoutLength(const std::string& typeName) const override;

  // Catalogue through INFORMATION_SCHEMA; stored, not signalled.
  bool UseInformationSchema = false;

 protected:
  std::unique_ptr<TzqBaseScanner> NewScanner() const override;
  std::unique_ptr<TzqBaseParser> NewParser(TzqBaseScanner* scanner, TzqBaseSQLContext* context) const override;
};
