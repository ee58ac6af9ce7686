#pragma once
// Syntax provider of Microsoft SQL Server: the SQL Server scanner and parser with the
// server version code their grammar tests (7 for SQL Server 7, 8 for 2000, 9 for 2005 and
// for the automatic choice, 10 for 2008), bracket quoting, the extenders that hold and
// print SQL Server's own clauses, its aggregate, function, comparison and set-operator
// lists, and its catalogue queries (server probe and version, databases, schemas, objects,
// relations, the fields of a table or view, user-defined aggregates). Registered once at
// start-up; used by the thread that owns its contexts.
#include <memory>
#include <string>

#include "zqBaseSyntaxProvider.h"
#include "zqSQLContext.h"

enum TzqQBServerVersionMSSQL : uint8_t { svMSSQLAuto, svMSSQL7, svMSSQL2000, svMSSQL2005, svMSSQL2008 };

class TzqMetadataContainer;

class TzqMSSQLSyntaxProvider : public TzqBaseSyntaxProvider, public TzqCatalogueDialect {
 public:
  explicit TzqMSSQLSyntaxProvider(void* owner = nullptr);
  const char* ClassName() const override { return "TzqMSSQLSyntaxProvider"; }
  // False for a word the dialect's servers reserve or read as a value of their own
  // (zqServerWords.h): such a name is printed in quotes.
  bool IsValidIdentifier(const std::string& text) const override;
  bool ReadsAsServerValue(const std::string& word) const override;
  // The base settings; from another SQL Server provider its server version and default
  // schema too.
  void Assign(const TzqBaseSyntaxProvider& source) override;

  TzqQBServerVersionMSSQL ServerVersion() const { return FServerVersion; }
  // A changed version signals a change (contexts drop their cached lists, new parsers get
  // the new code); the same version signals nothing.
  void SetServerVersion(TzqQBServerVersionMSSQL version);
  // "auto", "7", "2000", "2005", "2008" (also the major versions "8", "9", "10") or the
  // names svMSSQLAuto to svMSSQL2008; raises Exception naming the text and the accepted
  // forms otherwise.
  void SetServerVersionText(const std::string& version) override;
  // The code the grammar tests: 7, 8, 9 (also for svMSSQLAuto) or 10.
  int ServerVersionCode() const;
  std::string DefaultSchema = "dbo";

  std::string GetQuoteBegin() const override { return "["; }
  std::string GetQuoteEnd() const override { return "]"; }
  void GetCountFunctionNames(TSQLQualifiedNamesList& list) const override;
  void GetAggregateNamesWithoutDistinct(TSQLQualifiedNamesList& list) const override;
  void GetAggregateNames(TSQLQualifiedNamesList& list) const override;
  void GetBuiltinFunctionNames(TSQLQualifiedNamesList& list) const override;
  void GetComparisonOperators(TStringList& list) const override;
  // "Union", "Union All"; "Except" and "Intersect" too from SQL Server 2005 on.
  void GetUnionOperators(TStringList& list) const override;
  // The "*=" and "=*" joins, below SQL Server 2005 (so also for the automatic choice).
  bool SupportsMSSQLOuterJoinSyntax() const override { return FServerVersion < svMSSQL2005; }
  bool SupportsSchemas() const override { return true; }
  bool RequiresInnerKeyword() const override { return false; }
  std::string GetDescription() const override { return "MS SQL Server"; }
  // "select top 0 <columns or *> from <object> a where 0<>0".
  std::string GetEmptyResultSQL(const std::string& columns, const std::string& object) const override;
  // False for the types whose size the designer shows (char, varchar, nchar, nvarchar,
  // binary, varbinary; any letter case).
  bool IsTypeWithoutLength(const std::string& typeName) const override;

  // Catalogue: SQL Server's own queries; where they give no answer, the base's.
  int IsSupportConnectedServer(TzqSQLContext& ctx) override;
  void GetDatabasesList(TzqSQLContext& ctx, TSQLQualifiedNamesList& list) override;
  void GetSchemasList(TzqSQLContext& ctx, TSQLIdentifiersCollection& list, TSQLQualifiedName* database) override;
  // While the version is svMSSQLAuto, the server's version is read first (svMSSQL2008 when
  // the context has no metadata provider) and kept.
  void LoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& container, TzqMetadataFilter* filter,
                           TSQLQualifiedName* database) override;
  void LoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& container, TzqMetadataFilter* filter,
                             TSQLQualifiedName* database) override;
  std::unique_ptr<TSQLQualifiedName> GetDefaultDatabaseName(TzqSQLContext& ctx) override;
  // The current user's schema, then "dbo" when the list lacks it.
  void GetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list) override;
  // The fields of a table or view from the catalogue views (sys.* from SQL Server 2005 on,
  // dbo.sys* before) with their primary-key membership, computed flag and description.
  // Nothing is loaded (and nothing raised) when the catalogue cannot be read.
  void LoadFieldsBySQL(TzqSQLContext& ctx, TzqMetadataObject& object) override;
  // The user-defined aggregates of a database (the default one when database is null or
  // empty) into the container's custom aggregate list, each once; any error ends the step
  // and keeps what was added.
  void LoadCustomAggregateFunctions(TzqSQLContext& ctx, TzqMetadataContainer& container, TSQLQualifiedName* database);

  // The catalogue queries of the fields: prefix is the database as SQL text followed by "."
  // (or empty); schema and name are plain texts, written as N'' literals.
  static std::string FieldsQueryCatalogueViews(const std::string& prefix, const std::string& schema,
                                               const std::string& name);
  static std::string FieldsQueryCatalogueTables(const std::string& prefix, const std::string& schema,
                                                const std::string& name);
  // The user-defined aggregates query over a database prefix.
  static std::string CustomAggregatesQuery(const std::string& prefix);

 protected:
  std::unique_ptr<TzqBaseScanner> NewScanner() const override;
  std::unique_ptr<TzqBaseParser> NewParser(TzqBaseScanner* scanner, TzqBaseSQLContext* context) const override;
  void SetupParser(TzqBaseParser& parser) const override;

 private:
  TzqQBServerVersionMSSQL FServerVersion = svMSSQLAuto;
};

// A text as a SQL Server Unicode literal: N'...' with its quotes doubled.
std::string MSSQLUnicodeLiteral(const std::string& text);
// A name part as SQL Server writes it: as it is when it is a valid unquoted name of the
// context's dialect, else between brackets with "]" doubled.
std::string MSSQLNamePart(TzqBaseSQLContext& ctx, const std::string& text);
