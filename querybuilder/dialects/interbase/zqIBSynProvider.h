#pragma once
// Syntax providers of InterBase and, built on the same base, Firebird: the scanner and
// parser of the dialect, the extenders that hold and print TRANSACTION, FIRST/SKIP, PLAN and
// FOR UPDATE, the aggregate and comparison lists, the designer flags, and the catalogue
// queries of the RDB$ system tables (tables, views and procedures, foreign keys, and the
// fields of a table or view). Registered once at start-up; used by the thread that owns
// its contexts.
#include <memory>
#include <string>

#include "zqBaseSyntaxProvider.h"
#include "zqSQLContext.h"

// What InterBase and Firebird share.
class TzqIBBaseSyntaxProvider : public TzqBaseSyntaxProvider, public TzqCatalogueDialect {
 public:
  explicit TzqIBBaseSyntaxProvider(void* owner = nullptr) : TzqBaseSyntaxProvider(owner) {}

  void GetCountFunctionNames(TSQLQualifiedNamesList& list) const override;
  void GetAggregateNamesWithoutDistinct(TSQLQualifiedNamesList& list) const override;
  void GetAggregateNames(TSQLQualifiedNamesList& list) const override;
  void GetComparisonOperators(TStringList& list) const override;
  void GetCriterionOperators(TStringList& list) const override;
  bool SupportsCrossJoin() const override { return false; }
  bool SupportsUnionBrackets() const override { return false; }
  bool SupportsUnionBracketsInSubQueries() const override { return false; }
  bool SupportsDatabases() const override { return false; }
  bool SupportsSchemas() const override { return false; }
  bool RequiresFunctionBrackets() const override { return false; }
  bool RequiresInnerKeyword() const override { return false; }
  // False exactly for the eight character types (any letter case), whose size the
  // designer shows.
  bool IsTypeWithoutLength(const std::string& typeName) const override;

  // Catalogue: the RDB$ tables; where they give no answer, the base's.
  void LoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& container, TzqMetadataFilter* filter,
                           TSQLQualifiedName* database) override;
  void LoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& container, TzqMetadataFilter* filter,
                             TSQLQualifiedName* database) override;
  // The fields of a table or view from RDB$RELATION_FIELDS and RDB$FIELDS, with type name,
  // length, precision, scale, nullability, default, primary-key position and description.
  // Nothing is loaded (and nothing raised) when a catalogue table cannot be read; an error
  // of the query itself reaches the caller.
  void LoadFieldsBySQL(TzqSQLContext& ctx, TzqMetadataObject& object) override;
  // The field query for the relation named (as the content of a string literal).
  static std::string FieldsQuery(const std::string& relationName);
};

// InterBase: no version; no derived tables and no unions in sub-queries.
class TzqIBSyntaxProvider : public TzqIBBaseSyntaxProvider {
 public:
  explicit TzqIBSyntaxProvider(void* owner = nullptr);
  const char* ClassName() const override { return "TzqIBSyntaxProvider"; }
  // False for a word the dialect's servers reserve or read as a value of their own
  // (zqServerWords.h): such a name is printed in quotes.
  bool IsValidIdentifier(const std::string& text) const override;
  bool ReadsAsServerValue(const std::string& word) const override;
  bool SupportsDerivedTables() const override { return false; }
  bool SupportsUnionsInSubQueries() const override { return false; }
  bool SupportsDerivedTablesInSubQueries() const override { return false; }
  std::string GetDescription() const override { return "Interbase"; }
  // 2 when "select * from rdb$relations" runs, 0 when it fails, the base's answer when the
  // metadata provider cannot run SQL.
  int IsSupportConnectedServer(TzqSQLContext& ctx) override;

 protected:
  std::unique_ptr<TzqBaseScanner> NewScanner() const override;
  std::unique_ptr<TzqBaseParser> NewParser(TzqBaseScanner* scanner, TzqBaseSQLContext* context) const override;
};
