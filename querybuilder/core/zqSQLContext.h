#pragma once
// The SQL context as the metadata side sees it: the parse context with the metadata
// provider (the live connection) and the metadata container it reads defaults from, the
// CanSelectFrom probe, and TzqCatalogueDialect, the catalogue operations a syntax provider
// may override (the base forwards each to the metadata provider). One thread at a time.
#include <memory>
#include <string>

#include "zqAST.h"
#include "zqBaseSQLContext.h"

class TzqMetadataContainer;
class TzqBaseMetadataProvider;
class TzqMetadataFilter;
class TzqMetadataObject;
class TzqMetadataFieldsList;

// The context with the catalogue: metadata provider and container (neither owned). One thread
// at a time.
class TzqSQLContext : public TzqBaseSQLContext {
 public:
  explicit TzqSQLContext(TzqUpdatablePersistent* owner = nullptr);
  ~TzqSQLContext() override;
  std::string ClassName() const override { return "TzqSQLContext"; }
  TzqSQLContext* AsSQLContext() override { return this; }

  TzqBaseMetadataProvider* MetadataProvider() const { return FMetadataProvider; }
  // Subscribes to the provider's destroy notification, so a freed provider is dropped.
  void SetMetadataProvider(TzqBaseMetadataProvider* provider);
  TzqMetadataContainer* MetadataContainer() const { return FMetadataContainer; }
  void SetMetadataContainer(TzqMetadataContainer* container);

  bool HasMetadataContainer() const override { return FMetadataContainer != nullptr; }
  const TSQLQualifiedName* GetDefaultDatabase() const override;
  const TSQLIdentifiersCollection* GetDefaultSchemas() const override;

  // Runs "select 1 as dummy_value from <name> where 0<>0"; false on any error or when the
  // provider cannot run SQL.
  bool CanSelectFrom(const std::string& objectName);
  // The metadata provider; raises "Metadata provider is not specified" without one.
  TzqBaseMetadataProvider& RequireMetadataProvider() const;
  // The result columns of a query, as the dialect loads them (the base: the metadata
  // provider's description of the prepared query). Raises without a syntax provider.
  void LoadQueryFields(const std::string& sql, TzqMetadataFieldsList& fields);

 protected:
  void AssignMetadataProvider(const TzqBaseSQLContext& source) override;

 private:
  TzqBaseMetadataProvider* FMetadataProvider = nullptr;
  TzqMetadataContainer* FMetadataContainer = nullptr;
};

// Catalogue operations of a dialect. A syntax provider that reads its server's catalogue
// derives from this too; the base answers through the context's metadata provider.
class TzqCatalogueDialect {
 public:
  virtual ~TzqCatalogueDialect() = default;
  // 0 no decision, 1 another server, 2 this server, 3 cannot tell.
  virtual int IsSupportConnectedServer(TzqSQLContext& ctx);
  virtual void GetDatabasesList(TzqSQLContext& ctx, TSQLQualifiedNamesList& list);
  virtual void GetSchemasList(TzqSQLContext& ctx, TSQLIdentifiersCollection& list, TSQLQualifiedName* database);
  virtual void LoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& container, TzqMetadataFilter* filter,
                                   TSQLQualifiedName* database);
  virtual void LoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& container, TzqMetadataFilter* filter,
                                     TSQLQualifiedName* database);
  virtual std::unique_ptr<TSQLQualifiedName> GetDefaultDatabaseName(TzqSQLContext& ctx);
  virtual void GetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list);
  virtual std::unique_ptr<TastTokenIdentifier> GetPublicSchemaName(TzqSQLContext& /*ctx*/) { return nullptr; }
  // The dialect's catalogue query for an object's fields; nothing in the base.
  virtual void LoadFieldsBySQL(TzqSQLContext& /*ctx*/, TzqMetadataObject& /*object*/) {}
  virtual void LoadProcedureParametersBySQL(TzqSQLContext& /*ctx*/, TzqMetadataObject& /*object*/) {}
  // Field loading of one object kind: the catalogue query, then the metadata provider's
  // query, each guarded (a failure is written to the debug log).
  void LoadObjectFields(TzqSQLContext& ctx, TzqMetadataObject& object);
  void LoadQueryFields(TzqSQLContext& ctx, const std::string& sql, TzqMetadataFieldsList& fields);
};

// The context's syntax provider as a catalogue dialect; the base behaviour when the
// provider has no catalogue of its own (or there is no provider).
TzqCatalogueDialect& CatalogueOf(const TzqSQLContext& ctx);

// Writes "<where>: <message>" to the debug log the program plugged in (zqDebugLog.h); used
// where a failure is dropped in favour of a fallback.
void LogSwallowed(const std::string& where, const std::string& message);
