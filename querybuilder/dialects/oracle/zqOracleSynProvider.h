#pragma once
// Syntax provider of Oracle: the Oracle scanner and parser with the server version code
// their grammar tests (Oracle 7 to 11), the extenders that hold and print Oracle's own
// clauses, Oracle's aggregate, function, comparison and set-operator lists, its join
// capabilities, and its catalogue queries (the fields of a table or view from the ALL_*
// views). Registered once at start-up; used by the thread that owns its contexts.
#include <memory>
#include <string>

#include "zqBaseSyntaxProvider.h"
#include "zqSQLContext.h"

enum TzqQBServerVersionOracle : uint8_t { svOracle7, svOracle8, svOracle9, svOracle10, svOracle11 };

class TzqOracleSyntaxProvider : public TzqBaseSyntaxProvider, public TzqCatalogueDialect {
 public:
  explicit TzqOracleSyntaxProvider(void* owner = nullptr);
  const char* ClassName() const override { return "TzqOracleSyntaxProvider"; }
  // False for a word the dialect's servers reserve or read as a value of their own
  // (zqServerWords.h): such a name is printed in quotes.
  bool IsValidIdentifier(const std::string& text) const override;
  bool ReadsAsServerValue(const std::string& word) const override;
  // The base settings; from another Oracle provider its server version too.
  void Assign(const TzqBaseSyntaxProvider& source) override;

  TzqQBServerVersionOracle ServerVersion() const { return FServerVersion; }
  // A changed version signals a change (contexts drop their cached lists, new parsers get
  // the new code); the same version signals nothing.
  void SetServerVersion(TzqQBServerVersionOracle version);
  // "7" to "11" (a trailing "i" or "g" allowed: "9i", "10g") or "svOracle7" to "svOracle11";
  // raises Exception naming the text and the accepted forms otherwise.
  void SetServerVersionText(const std::string& version) override;
  // The code the grammar tests: 7 to 10 (Oracle 11 reads as 10).
  int ServerVersionCode() const;
  // The spelling of the aggregate of GetAggregateNames whose name an identifier folded by
  // this provider's case rule equals (its text folded the same way), or null.
  const char* AggregateSpelling(const std::string& folded) const;

  void GetCountFunctionNames(TSQLQualifiedNamesList& list) const override;
  void GetAggregateNamesWithoutDistinct(TSQLQualifiedNamesList& list) const override;
  void GetAggregateNames(TSQLQualifiedNamesList& list) const override;
  void GetBuiltinFunctionNames(TSQLQualifiedNamesList& list) const override;
  void GetComparisonOperators(TStringList& list) const override;
  void GetUnionOperators(TStringList& list) const override;
  bool SupportsJoinSyntax() const override { return FServerVersion >= svOracle9; }
  bool SupportsOracleOuterJoinSyntax() const override { return true; }
  bool SupportsCrossJoin() const override { return FServerVersion >= svOracle9; }
  bool SupportsNullsOrdering() const override { return true; }
  bool SupportsDatabases() const override { return false; }
  bool SupportsSchemas() const override { return true; }
  std::string GetDescription() const override { return "Oracle"; }
  std::string GetEmptyResultSQL(const std::string& columns, const std::string& object) const override;
  // False for the types whose size the designer shows (char, nchar, varchar, nvarchar,
  // varchar2, nvarchar2, raw; any letter case).
  bool IsTypeWithoutLength(const std::string& typeName) const override;

  // Catalogue: Oracle's own queries; where they give no answer, the base's.
  int IsSupportConnectedServer(TzqSQLContext& ctx) override;
  void GetSchemasList(TzqSQLContext& ctx, TSQLIdentifiersCollection& list, TSQLQualifiedName* database) override;
  void LoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& container, TzqMetadataFilter* filter,
                           TSQLQualifiedName* database) override;
  void LoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& container, TzqMetadataFilter* filter,
                             TSQLQualifiedName* database) override;
  void GetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list) override;
  // "PUBLIC", not quoted; the caller owns it.
  std::unique_ptr<TastTokenIdentifier> GetPublicSchemaName(TzqSQLContext& ctx) override;
  // The fields of a table or view from ALL_TAB_COLUMNS with their primary-key positions and
  // comments. A name without an owner is looked up as Oracle resolves it: in the current
  // schema, then among the PUBLIC synonyms. Nothing is loaded (and nothing raised) when the
  // catalogue views cannot be read.
  void LoadFieldsBySQL(TzqSQLContext& ctx, TzqMetadataObject& object) override;
  // The catalogue query of the fields, for an owner and name restriction written as SQL.
  static std::string FieldsQuery(const std::string& restriction);

 protected:
  std::unique_ptr<TzqBaseScanner> NewScanner() const override;
  std::unique_ptr<TzqBaseParser> NewParser(TzqBaseScanner* scanner, TzqBaseSQLContext* context) const override;
  void SetupParser(TzqBaseParser& parser) const override;

 private:
  TzqQBServerVersionOracle FServerVersion = svOracle11;
};

// The stored spelling of the built-in function whose name equals text without regard to
// case (as a name compares with a built-in name), or null.
const char* OracleBuiltinFunctionSpelling(const std::string& text);
