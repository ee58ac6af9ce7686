#pragma once
// TOleDbDatabase: the source database of the portable catalogue for an OLE DB connection
// string. It opens a connection of the provider layer (OleDbProvider), takes the server
// kind from the provider words (or, when they name none, from the backend's driver), reads
// the catalogue from the schema rowsets through the providers of
// OleDBRefreshCollectionProvider, runs source transactions and makes the queries the row
// extractor reads. It owns its connection and shared query. One thread at a time.
#include <memory>
#include <string>
#include <utility>

#include "CoreMeta.h"
#include "OleDbProvider.h"

// The part the OLE DB and ADOX sources share: Name is the connection string; the database
// owns one connection of the provider layer and the shared query, and runs source
// transactions on that connection. Source names the kind in messages ("OLE DB", "ADOX").
class TOleDbConnectionDatabase : public TCoreDatabase {
 public:
  explicit TOleDbConnectionDatabase(std::string source) : FSource(std::move(source)) {}
  ~TOleDbConnectionDatabase() override;

  std::string GetName() const override { return FConnectionString; }
  void SetName(const std::string& name) override { FConnectionString = name; }
  bool GetConnected() const override { return FConnection && FConnection->Connected(); }
  int32_t GetServerVersion() const override { return 0; }
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override;
  bool SupportsIsolationLevel(TTransactionIsolationLevel) const override { return true; }
  std::unique_ptr<TDataSet> CreateQuery(const std::string& sql, TCoreQueryOptions options) override;
  void CreateDatabase() override;

  // The open connection (raises when not connected).
  TOleDbConnection& Connection() const;

 protected:
  // Opens a new connection; the server kind comes from the provider words or, when they
  // name none, from the backend's driver.
  void OpenConnection(const std::string& connectionString);

  std::string FConnectionString;
  std::unique_ptr<TOleDbConnection> FConnection;
  std::unique_ptr<TDataSet> FQuery;

 private:
  std::string FSource;
};

class TOleDbTable : public TCoreTable {
 public:
  std::string ClassName() const override { return "TOleDbTable"; }
  const TRefreshCollectionProvider* GetRefreshProvider(const TCoreNamedItemCollection& collection) const override;
};

class TOleDbView : public TCoreView {
 public:
  std::string ClassName() const override { return "TOleDbView"; }
  const TRefreshCollectionProvider* GetRefreshProvider(const TCoreNamedItemCollection& collection) const override;
};

class TOleDbDatabase : public TOleDbConnectionDatabase {
 public:
  TOleDbDatabase() : TOleDbConnectionDatabase("OLE DB") {}
  std::string ClassName() const override { return "TOleDbDatabase"; }

  const TRefreshCollectionProvider* GetRefreshProvider(const TCoreNamedItemCollection& collection) const override;
  TDataSet* OpenQuery(const std::string& sql, TCoreQueryOptions options) override;

 protected:
  std::unique_ptr<TCoreTables> CreateTables() override;
  std::unique_ptr<TCoreViews> CreateViews() override;
  bool DoConnect() override;
  bool DoDisconnect() override;
};
