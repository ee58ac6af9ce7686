#pragma once
// TzqBaseMetadataProvider: the query builder's one road to a live database. It connects,
// runs SQL text into datasets the caller owns, and gives the default answers of every
// catalogue question a dialect forwards to it. An embedding application derives one for
// its data access layer (TzqOdbcMetadataProvider is the ODBC one). One thread at a time.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DataSet.h"
#include "Exception.h"
#include "zqBaseSyntaxProvider.h"

class TzqSQLContext;
class TzqMetadataContainer;
class TzqMetadataFilter;
class TzqMetadataObject;
class TzqMetadataFieldsList;
class TzqMetadataField;
class TSQLQualifiedName;
class TSQLQualifiedNamesList;
class TSQLIdentifiersCollection;

// The pack's own error.
class EzqQueryBuilderError : public Exception {
 public:
  using Exception::Exception;
};

// The live connection the catalogue is read through: runs catalogue queries and gives their
// rows. Owned by the program; one thread at a time.
class TzqBaseMetadataProvider {
 public:
  TzqBaseMetadataProvider() = default;
  // Tells the subscribed contexts first, so that they let go of the provider.
  virtual ~TzqBaseMetadataProvider();
  TzqBaseMetadataProvider(const TzqBaseMetadataProvider&) = delete;
  TzqBaseMetadataProvider& operator=(const TzqBaseMetadataProvider&) = delete;

  std::string Name;
  int Tag = 0;
  std::function<void(TzqBaseMetadataProvider*)> OnBeforeConnect, OnAfterConnect, OnBeforeDisconnect, OnAfterDisconnect;
  TzqNotificationEvent DestroyNotification;

  // No-op when connected; else OnBeforeConnect, DoConnect, OnAfterConnect.
  void Connect();

  virtual bool CanExecuteSQL() { return true; }
  virtual bool GetConnected() { return FConnected; }
  virtual void DoConnect() { FConnected = true; }
  virtual void DoDisconnect() { FConnected = false; }
  virtual void BeforeExecute() {}
  virtual std::unique_ptr<TDataSet> CreateSQLDataSet(const std::string& sql) = 0;
  virtual void ExecSQL(const std::string& sql);
  // An opened dataset; a failure becomes EzqQueryBuilderError naming the SQL and the reason.
  virtual std::unique_ptr<TDataSet> OpenQuery(const std::string& sql);
  virtual std::unique_ptr<TDataSet> PrepareQuery(const std::string& sql);
  virtual void GetDatabasesList(TzqSQLContext& ctx, TSQLQualifiedNamesList& list);
  virtual void GetSchemasList(TzqSQLContext& ctx, TSQLIdentifiersCollection& list, TSQLQualifiedName* database);
  // The base raises: automatic loading is not supported.
  virtual void LoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& container, TzqMetadataFilter* filter,
                                   TSQLQualifiedName* database);
  virtual void LoadMetadataRelations(TzqSQLContext&, TzqMetadataContainer&, TzqMetadataFilter*, TSQLQualifiedName*) {}
  virtual std::unique_ptr<TSQLQualifiedName> GetDefaultDatabaseName(TzqSQLContext&) { return nullptr; }
  virtual void GetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list);
  virtual void LoadTableFields(TzqSQLContext& ctx, TzqMetadataObject& object);
  virtual void LoadViewFields(TzqSQLContext& ctx, TzqMetadataObject& object);
  virtual void LoadProcedureFields(TzqSQLContext& ctx, TzqMetadataObject& object);
  virtual void LoadSynonymFields(TzqSQLContext& ctx, TzqMetadataObject& object);
  virtual void LoadObjectFieldsByQuery(TzqSQLContext& ctx, TzqMetadataObject& object);
  virtual void LoadTableFieldsByQuery(TzqSQLContext& ctx, TzqMetadataObject& o) { LoadObjectFieldsByQuery(ctx, o); }
  virtual void LoadViewFieldsByQuery(TzqSQLContext& ctx, TzqMetadataObject& o) { LoadObjectFieldsByQuery(ctx, o); }
  virtual void LoadProcedureParametersByQuery(TzqSQLContext&, TzqMetadataObject&) {}
  virtual void LoadProcedureFieldsByQuery(TzqSQLContext& ctx, TzqMetadataObject& o) { LoadObjectFieldsByQuery(ctx, o); }
  virtual void LoadSynonymFieldsByQuery(TzqSQLContext& ctx, TzqMetadataObject& o) { LoadObjectFieldsByQuery(ctx, o); }
  virtual void LoadQueryFields(TzqSQLContext& ctx, const std::string& sql, TzqMetadataFieldsList& fields);
  virtual std::string GetDescription() { return "TzqBaseMetadataProvider"; }
  virtual void ClearOwnedObjects() { FOwnedObjects.clear(); }

  // Fills a field from a result column description (new: also the quoted name).
  static void FillFieldFromFieldDef(TzqSQLContext& ctx, const TFieldDef& def, TzqMetadataField& field, bool isNew);

 private:
  bool FConnected = false;
  std::vector<std::shared_ptr<void>> FOwnedObjects;
};

// The registry of provider classes; nothing is registered by the system itself.
class TzqMetadataProvidersList {
 public:
  using TFactory = std::function<std::unique_ptr<TzqBaseMetadataProvider>()>;
  static TzqMetadataProvidersList& Instance();
  void Add(const std::string& className, TFactory factory) { FEntries.emplace_back(className, std::move(factory)); }
  int Count() const { return static_cast<int>(FEntries.size()); }

 private:
  std::vector<std::pair<std::string, TFactory>> FEntries;
};
