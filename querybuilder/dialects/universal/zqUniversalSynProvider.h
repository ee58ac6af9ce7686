#pragma once
// Syntax provider of the universal dialect, for a server whose kind is not known in
// advance: it parses with the universal grammar and offers the SQL-92 functions and set
// operators, while quoting, the case rule, a few capability flags and all catalogue access
// follow the current server descriptor, chosen by probing the connected server or by
// PreferredServer. Used by the thread that owns its contexts.
#include <memory>
#include <string>
#include <vector>

#include "zqBaseSyntaxProvider.h"
#include "zqSQLContext.h"

enum class TzqUniversalSyntaxServerType : uint8_t {
  ustMSSQL,
  ustMSAccess,
  ustMySQL,
  ustOracle,
  ustPostgreSQL,
  ustFirebird,
  ustInterbase,
  ustDB2,
  ustSybase,
  ustInformix,
  ustSQLite,
  ustUnknown
};

// What the universal provider needs to know of one server kind. Catalogue operations
// answer false (or nothing) when the provider should fall back.
class TzqServerDescriptor {
 public:
  virtual ~TzqServerDescriptor() = default;
  virtual TzqIdentCaseSensitivity GetIdentCaseSens() const { return icsNonSensitive; }
  virtual bool RequiresJoinBrackets() const { return false; }
  virtual bool SupportsCrossJoin() const { return true; }
  virtual bool SupportsBooleanExpressions() const { return false; }
  virtual bool SupportsDatabases() const { return true; }
  virtual bool SupportsSchemas() const { return true; }
  virtual std::string GetQuoteBegin() const { return "\""; }
  virtual std::string GetQuoteEnd() const { return "\""; }
  virtual std::string GetEmptyResultSQL(const std::string& columns, const std::string& object) const;
  virtual TzqUniversalSyntaxServerType ServerType() const = 0;
  virtual int IsSupportConnectedServer(TzqBaseMetadataProvider* m) const = 0;
  virtual std::unique_ptr<TSQLQualifiedName> GetDefaultDatabaseName(TzqSQLContext&) const { return nullptr; }
  virtual bool GetDefaultSchemaNames(TzqSQLContext&, TSQLIdentifiersCollection&) const { return false; }
  virtual bool GetDatabasesList(TzqSQLContext&, TSQLQualifiedNamesList&) const { return false; }
  virtual bool LoadMetadataObjects(TzqSQLContext&, TzqMetadataContainer&, TzqMetadataFilter*,
                                   TSQLQualifiedName*) const {
    return false;
  }
  virtual bool LoadMetadataRelations(TzqSQLContext&, TzqMetadataContainer&, TzqMetadataFilter*,
                                     TSQLQualifiedName*) const {
    return false;
  }
};

class TzqUniversalSyntaxProvider : public TzqBaseSyntaxProvider, public TzqCatalogueDialect {
 public:
  explicit TzqUniversalSyntaxProvider(void* owner = nullptr);
  ~TzqUniversalSyntaxProvider() override;
  const char* ClassName() const override { return "TzqUniversalSyntaxProvider"; }
  // False for a word the dialect's servers reserve or read as a value of their own
  // (zqServerWords.h) of the current server kind: such a name is printed in quotes.
  bool IsValidIdentifier(const std::string& text) const override;
  bool ReadsAsServerValue(const std::string& word) const override;

  std::vector<std::string> BuiltinFunctionNames;
  bool AutoDetectServer = true;
  TzqUniversalSyntaxServerType PreferredServer() const;
  // Changes the preferred descriptor only; the current one stays until the next server choice.
  void SetPreferredServer(TzqUniversalSyntaxServerType type);
  const TzqServerDescriptor& CurrentDescriptor() const { return *FCurrent; }
  // Raises "TzqUniversalSyntaxProvider.FindServerDescriptorByServerType: unknown server type".
  TzqServerDescriptor& FindServerDescriptorByServerType(TzqUniversalSyntaxServerType type) const;
  // Probes the connected server (the preferred descriptor first) and makes the first that
  // answers 2 current; the unknown descriptor when none does.
  void DetectServer(TzqSQLContext& ctx);

  TzqIdentCaseSensitivity GetIdentCaseSens() const override { return FCurrent->GetIdentCaseSens(); }
  void SetIdentCaseSens(TzqIdentCaseSensitivity value) override;
  std::string GetQuoteBegin() const override { return FCurrent->GetQuoteBegin(); }
  std::string GetQuoteEnd() const override { return FCurrent->GetQuoteEnd(); }
  void GetBuiltinFunctionNames(TSQLQualifiedNamesList& list) const override;
  void GetUnionOperators(TStringList& list) const override;
  bool SupportsJoinSyntax() const override { return true; }
  bool RequiresJoinBrackets() const override { return FCurrent->RequiresJoinBrackets(); }
  bool SupportsOracleOuterJoinSyntax() const override { return false; }
  bool SupportsMSSQLOuterJoinSyntax() const override { return false; }
  bool SupportsCrossJoin() const override { return FCurrent->SupportsCrossJoin(); }
  bool SupportsBooleanExpressions() const override { return FCurrent->SupportsBooleanExpressions(); }
  bool SupportsDatabases() const override { return FCurrent->SupportsDatabases(); }
  bool SupportsSchemas() const override { return FCurrent->SupportsSchemas(); }
  bool RequiresOuterKeyword() const override { return true; }
  bool RequiresInnerKeyword() const override { return true; }
  bool RequiresAsForExpressionAlias() const override { return true; }
  bool RequiresAsForObjectAlias() const override { return false; }
  std::string GetUpperFunctionName() const override { return "upper"; }
  std::string GetDescription() const override { return "Universal Syntax"; }
  bool IsTypeWithoutLength(const std::string& typeName) const override;

  int IsSupportConnectedServer(TzqSQLContext&) override { return 3; }
  void GetDatabasesList(TzqSQLContext& ctx, TSQLQualifiedNamesList& list) override;
  void LoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& container, TzqMetadataFilter* filter,
                           TSQLQualifiedName* database) override;
  void LoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& container, TzqMetadataFilter* filter,
                             TSQLQualifiedName* database) override;
  std::unique_ptr<TSQLQualifiedName> GetDefaultDatabaseName(TzqSQLContext& ctx) override;
  void GetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list) override;

 protected:
  std::unique_ptr<TzqBaseScanner> NewScanner() const override;
  std::unique_ptr<TzqBaseParser> NewParser(TzqBaseScanner* scanner, TzqBaseSQLContext* context) const override;

 private:
  void ChooseServer(TzqSQLContext& ctx);
  void SetCurrent(TzqServerDescriptor* d);
  std::vector<std::unique_ptr<TzqServerDescriptor>> FDescriptors;
  std::unique_ptr<TzqServerDescriptor> FUnknown;
  TzqServerDescriptor* FPreferred = nullptr;
  TzqServerDescriptor* FCurrent = nullptr;
};
