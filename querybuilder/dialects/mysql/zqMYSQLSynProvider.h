#pragma once
// Syntax provider of MySQL: the MySQL scanners (back-quoted names, or double-quoted ones
// too under AnsiQuotes) and parser, back-quoted identifiers, case-insensitive names, the
// aggregate, function and operator lists, which unions and derived tables the server
// version allows, the catalogue queries, and the extenders that print the MySQL parts of
// SELECT blocks, GROUP BY lists and strings. Used by the thread that owns its contexts.
#include <string>

#include "zqBaseSyntaxProvider.h"
#include "zqSQLContext.h"

class TzqMYSQLSyntaxProvider : public TzqBaseSyntaxProvider, public TzqCatalogueDialect {
 public:
  explicit TzqMYSQLSyntaxProvider(void* owner = nullptr);
  const char* ClassName() const override { return "TzqMYSQLSyntaxProvider"; }
  // The base settings; from another MySQL provider also its server version, AutoCalcServerVersion
  // and AnsiQuotes.
  void Assign(const TzqBaseSyntaxProvider& source) override;

  // The server version as one number: 4.1.7 is 41070, 5.0.10 is 50010 (50200 when new).
  int ServerVersionNumber() const { return FServerVersion; }
  // The number written back as a version text ("5.02", "4.1", "4.01", "4.1.1").
  std::string GetServerVersion() const;
  // Parses the text; a changed number is stored and signalled. Raises "<text> is invalid
  // version value" (and keeps the version) when the text holds no number.
  void SetServerVersion(const std::string& text);
  void SetServerVersionText(const std::string& version) override { SetServerVersion(version); }
  // Reads the version from the connected server when the catalogue is loaded.
  bool AutoCalcServerVersion = true;
  // ANSI_QUOTES: double quotes name things; strings are single-quoted. Read when a scanner
  // is made; signals nothing.
  bool AnsiQuotes = false;
  // Foreign keys through the metadata provider's driver when the catalogue cannot give them.
  bool TryToSelectLinksViaDriver = false;

  // False for the words the server reserves (KEY, MOD, TRUE, RANGE, ...): a name written so
  // keeps its back quotes when printed, where the server would read a keyword or a literal.
  bool IsValidIdentifier(const std::string& text) const override;
  bool ReadsAsServerValue(const std::string& word) const override;
  std::string GetQuoteBegin() const override { return "`"; }
  std::string GetQuoteEnd() const override { return "`"; }
  // The server reads backslash escapes in strings: a backslash is written doubled, so that
  // C:\temp stays C:\temp and a value ending in a backslash does not swallow its quote.
  std::string QuoteStringLiteral(const std::string& value) const override;
  std::string UnquoteStringLiteral(const std::string& literal) const override;
  void GetAggregateNamesWithoutDistinct(TSQLQualifiedNamesList& list) const override;
  void GetAggregateNames(TSQLQualifiedNamesList& list) const override;
  void GetBuiltinFunctionNames(TSQLQualifiedNamesList& list) const override;
  void GetComparisonOperators(TStringList& list) const override;
  void GetCriterionOperators(TStringList& list) const override;
  bool SupportsBooleanExpressions() const override { return true; }
  bool SupportsUnions() const override { return FServerVersion > 39999; }
  bool SupportsUnionBrackets() const override { return false; }
  bool SupportsDerivedTables() const override { return FServerVersion > 40100; }
  bool SupportsUnionsInSubQueries() const override { return FServerVersion > 39999; }
  bool SupportsUnionBracketsInSubQueries() const override { return false; }
  bool SupportsDerivedTablesInSubQueries() const override { return FServerVersion > 40099; }
  bool SupportsSchemas() const override { return false; }
  bool RequiresInnerKeyword() const override { return false; }
  std::string GetDescription() const override { return "MySQL"; }
  std::string GetEmptyResultSQL(const std::string& columns, const std::string& name) const override;
  // False for char, varchar, binary and varbinary, whose length is shown.
  bool IsTypeWithoutLength(const std::string& typeName) const override;

  int IsSupportConnectedServer(TzqSQLContext& ctx) override;
  void GetDatabasesList(TzqSQLContext& ctx, TSQLQualifiedNamesList& list) override;
  // With AutoCalcServerVersion, first takes the version the server gives (a version given
  // by hand stays when no server answers).
  void LoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& container, TzqMetadataFilter* filter,
                           TSQLQualifiedName* database) override;
  void LoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& container, TzqMetadataFilter* filter,
                             TSQLQualifiedName* database) override;
  std::unique_ptr<TSQLQualifiedName> GetDefaultDatabaseName(TzqSQLContext& ctx) override;
  // "show columns from `db`.`name`", every name quoted; a failing query raises.
  void LoadFieldsBySQL(TzqSQLContext& ctx, TzqMetadataObject& object) override;
  // The text of that query.
  static std::string ShowColumnsSQL(const TzqMetadataObject& object);
  // The spelling of a built-in function (a name of GetBuiltinFunctionNames, compared without
  // regard to case); null for any other name.
  static const char* BuiltinFunctionSpelling(std::string_view name);

 protected:
  std::unique_ptr<TzqBaseScanner> NewScanner() const override;
  // The scanner reads executable comments (/*!50100 ... */) for the server version.
  void SetupScanner(TzqBaseScanner& scanner) const override;
  std::unique_ptr<TzqBaseParser> NewParser(TzqBaseScanner* scanner, TzqBaseSQLContext* context) const override;

 private:
  int FServerVersion = 50200;
};

// A version number written as the provider writes it: 50200 "5.02", 41010 "4.1.1".
std::string MySQLServerVersionText(int number);

// Whether a word holds NUL or DEL: name characters to the scanner, but the server takes
// neither in a word written without quotes, so such a name is quoted and such a word is no
// character set introducer.
bool MySQLHoldsNulOrDel(std::string_view word);
