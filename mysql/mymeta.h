#pragma once
// TMySqlDatabase: a MySQL server database seen through the portable catalogue model, so
// that code written for sources can reach MySQL the same way: connect (directly, compressed
// or through an SSH tunnel), list the server's databases, create one, run queries, and list
// tables and views with their columns. The wizard's connection pages make a short-lived one
// to test a connection. Owns its inner TMyCatalogDatabase and query; one thread at a time.
#include <memory>
#include <string>

#include "CoreMeta.h"

class TMyCatalogDatabase;
class TMyQuery;

class TMySqlDatabase : public TCoreDatabase, public ISSHCore {
 public:
  TMySqlDatabase();
  ~TMySqlDatabase() override;
  std::string ClassName() const override { return "TMySqlDatabase"; }

  // Written directly by the connection frame.
  std::string Port = "3306";
  std::string Host;
  bool Compress = false;

  TMyCatalogDatabase& Inner() const { return *FInner; }

  std::string GetName() const override { return FDatabaseName; }
  void SetName(const std::string& name) override { FDatabaseName = name; }
  std::string GetCatalogName() const override { return FDatabaseName; }
  bool GetConnected() const override;
  int32_t GetServerVersion() const override;
  void CopyConnectionTo(TCoreDatabase* other) const override;
  const TRefreshCollectionProvider* GetRefreshProvider(const TCoreNamedItemCollection& collection) const override;
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override;
  bool SupportsIsolationLevel(TTransactionIsolationLevel) const override { return true; }
  // The shared query: closed, given the text and opened; the database keeps it.
  TDataSet* OpenQuery(const std::string& sql, TCoreQueryOptions options) override;
  std::unique_ptr<TDataSet> CreateQuery(const std::string& sql, TCoreQueryOptions options) override;
  void CopyObjectsTo(TCoreDatabase& other) const override;
  // The server's databases, through a transient host with this object's settings.
  void GetDatabaseNames(TStringList& list) override;
  // Creates the database named by Name on the server.
  void CreateDatabase() override;

  // ISSHCore.
  bool GetSSHEnabled() const override { return FSSHEnabled; }
  std::string GetSSHHost() const override { return FSSHHost; }
  bool GetSSHUseKeyFile() const override { return FSSHUseKeyFile; }
  std::string GetSSHLogin() const override { return FSSHLogin; }
  std::string GetSSHPassword() const override { return FSSHPassword; }
  std::string GetSSHPort() const override { return FSSHPort; }
  std::string GetSSHKeyFile() const override { return FSSHKeyFile; }
  void SetSSHEnabled(bool value) override { FSSHEnabled = value; }
  void SetSSHHost(const std::string& value) override { FSSHHost = value; }
  void SetSSHUseKeyFile(bool value) override { FSSHUseKeyFile = value; }
  void SetSSHLogin(const std::string& value) override { FSSHLogin = value; }
  void SetSSHPassword(const std::string& value) override { FSSHPassword = value; }
  void SetSSHPort(const std::string& value) override { FSSHPort = value; }
  void SetSSHKeyFile(const std::string& value) override { FSSHKeyFile = value; }

  // Writes the settings into the inner database (raises EConvertError for a bad SSH port).
  void ApplySettings();

 protected:
  std::unique_ptr<TCoreTables> CreateTables() override;
  std::unique_ptr<TCoreViews> CreateViews() override;
  bool DoConnect() override;
  bool DoDisconnect() override;

 private:
  std::unique_ptr<TMyCatalogDatabase> FInner;
  std::unique_ptr<TMyQuery> FQuery;
  std::string FDatabaseName;
  bool FSSHEnabled = false;
  std::string FSSHHost, FSSHPort = "22", FSSHLogin, FSSHPassword, FSSHKeyFile;
  bool FSSHUseKeyFile = false;
};

// The tables and views of a TMySqlDatabase: they only name their refresh providers.
class TMySqlTable : public TCoreTable {
 public:
  std::string ClassName() const override { return "TMySqlTable"; }
  const TRefreshCollectionProvider* GetRefreshProvider(const TCoreNamedItemCollection& collection) const override;
};

class TMySqlView : public TCoreView {
 public:
  std::string ClassName() const override { return "TMySqlView"; }
  const TRefreshCollectionProvider* GetRefreshProvider(const TCoreNamedItemCollection& collection) const override;
};
