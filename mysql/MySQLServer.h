#pragma once
// The server-level MySQL connection (TMyHost) and the server objects read through it:
// variables and status values, the process list, the accounts with their privileges
// (read from the grant tables, written with CREATE USER, RENAME USER, GRANT and REVOKE),
// the database list and CREATE DATABASE. A host is made, used and freed by one owner in
// one thread; the statements that carry passwords are never logged and their errors
// mask the password.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "BaseMetaServer.h"
#include "MySQLMeta.h"

class TMyHost;

// Privilege bits.
namespace mypriv {
constexpr int GrantOption = 10;
// Every bit the server version reads, bit 10 left out.
uint32_t FullSet(int32_t serverVersion);
}  // namespace mypriv

// "USAGE", "ALL PRIVILEGES" or the statement names of the set bits; each of bits 0..20
// followed by " (columns)" when columns is not empty.
std::string PrivilegesToText(uint32_t privileges, int32_t serverVersion, const std::string& columns);
// The GRANT target of an object name and its column list (a three-part name targets its
// first two parts with the third as the column list).
void MyGrantTarget(const std::string& objectName, int32_t serverVersion, std::string& target, std::string& columns);
// Literal body for a quoted value inside a statement ('%s'): quotes and backslashes escaped.
std::string EscapeMyLiteral(const std::string& text);

class TMyVariable : public TVariable {
 public:
  std::string ClassName() const override { return "TMyVariable"; }
  uint8_t IsStatus = 0;
  void Assign(const TPersistent& source) override;
};

class TMyVariables : public TVariables {
 public:
  explicit TMyVariables(THost* host) : TVariables(host, TMetaItemClass::Of<TMyVariable>()) {}
  std::string ClassName() const override { return "TMyVariables"; }
  void Refresh() override;
  TMyVariable* Add() { return static_cast<TMyVariable*>(AddNew()); }
  TMyVariable* GetItem(int i) const { return static_cast<TMyVariable*>(TCollection::GetItem(i)); }
  TMyVariable* FindByName(const std::string& name) const;
};

class TMyProcess : public TProcess {
 public:
  std::string ClassName() const override { return "TMyProcess"; }
  int32_t Time = 0;
  int32_t Id = 0;
  std::string Db, User, Host, State, Command, Info;
  void Assign(const TPersistent& source) override;
};

class TMyProcesses : public TProcesses {
 public:
  explicit TMyProcesses(THost* host) : TProcesses(host, TMetaItemClass::Of<TMyProcess>()) {}
  std::string ClassName() const override { return "TMyProcesses"; }
  void Refresh() override;
  TMyProcess* GetItem(int i) const { return static_cast<TMyProcess*>(TCollection::GetItem(i)); }
};

// One privilege set of an account on one object.
class TMyGrant : public TMetaGrant {
 public:
  std::string ClassName() const override { return "TMyGrant"; }
  uint32_t Privileges = 0;
  uint32_t ToGrant = 0;
  uint32_t ToRevoke = 0;
  bool Changed = false;
  uint8_t ObjectKind = 0;  // 0 global, 1 database, 2 table, 3 procedure, 4 function, 9 column
  bool GetModified() const override { return Modified || Changed; }
  // "GRANT ... ON ... TO 'user'@'host' ...;" for the current privileges.
  std::string GetSQL() const override;
  void Assign(const TPersistent& source) override;
};

class TMyUser;

class TMyGrants : public TMetaGrants {
 public:
  explicit TMyGrants(TMetaUser* user) : TMetaGrants(user, TMetaItemClass::Of<TMyGrant>()) {}
  std::string ClassName() const override { return "TMyGrants"; }
  int32_t MaxConnectionsPerHour = 0;
  int32_t MaxUpdatesPerHour = 0;
  int32_t MaxQueriesPerHour = 0;
  bool LimitsChanged = false;

  TMyGrant* Add() { return static_cast<TMyGrant*>(TMetaGrants::Add()); }
  TMyGrant* GetItem(int i) const { return static_cast<TMyGrant*>(TMetaGrants::GetItem(i)); }
  int IndexOf(const std::string& objectName, uint8_t objectKind) const;
  TMyGrant* FindOrAdd(const std::string& objectName, uint8_t objectKind);
  std::string GetSQL() const override;
  void Load() override;
  void DoApply() override;

  // Row readers: one row of the grant tables into the grants.
  void ReadGlobalRow(TDataSet& row, int32_t serverVersion);
  void ReadDatabaseRow(TDataSet& row, int32_t serverVersion);
  void ReadTableRow(TDataSet& row, int32_t serverVersion);
  void ReadColumnRow(TDataSet& row, int32_t serverVersion);
  void ReadRoutineRow(TDataSet& row, int32_t serverVersion);

  TMyHost* GetHost() const;
  // 'name'@'host' of the owning account, escaped.
  std::string AccountText() const;
};

// One account (name and host part).
class TMyUser : public TMetaUser {
 public:
  TMyUser();
  std::string ClassName() const override { return "TMyUser"; }
  TMyGrants& Grants() { return static_cast<TMyGrants&>(TMetaUser::Grants()); }
  std::unique_ptr<TMetaGrants> CreateGrants() override { return std::make_unique<TMyGrants>(this); }

  const std::string& Host() const { return FHost; }
  void SetHost(const std::string& value);
  void SetName(const std::string& value) override;
  // New accounts are created by Apply; accounts read from the server are not new.
  bool IsNew() const { return FNew; }
  void SetNew(bool value) { FNew = value; }
  // CREATE USER for a new account, RENAME USER for a renamed one; empty otherwise and on
  // servers of 5.0.2 or older.
  std::string GetUserSQL() const;
  void Apply() override;
  void RefreshGrants() override { Grants().Refresh(); }
  TMyHost* GetHostObject() const;

 private:
  std::string FHost;
  bool FHostChanged = false, FNameChanged = false, FNew = true;
  std::string FOldHost, FOldName;
};

class TMyUsers : public TMetaUsers {
 public:
  explicit TMyUsers(THost* host) : TMetaUsers(host, TMetaItemClass::Of<TMyUser>()) {}
  std::string ClassName() const override { return "TMyUsers"; }
  TMyUser* Add() { return static_cast<TMyUser*>(TMetaUsers::Add()); }
  TMyUser* GetItem(int i) const { return static_cast<TMyUser*>(TMetaUsers::GetItem(i)); }
  int IndexOf(const std::string& name, const std::string& host) const;
  TMyUser* Find(const std::string& name, const std::string& host) const;
  void Load() override;
};

// Host query: a query on the host's connection inside its own transaction bracket.
struct THostQueryRecord {
  std::unique_ptr<TMyQuery> Query;
  bool WasInTransaction = false;
};
// Raises "Host '%s' is not assigned or not opened." for a missing or closed host. Opens the
// query only for a non-empty text; true when it has a row.
bool OpenHostQuery(TMyHost* host, const std::string& sql, THostQueryRecord& record);
void CloseHostQuery(TMyHost* host, THostQueryRecord& record);
// Opens a host query, runs body on it and closes it, also when body raises.
void WithHostQuery(TMyHost* host, const std::string& sql, const std::function<void(THostQueryRecord&)>& body);

// The server connection of the MySQL model. Owned by its creator; one thread.
class TMyHost : public THost, public TMySSHSettings, public IHttpTunnelSettings {
 public:
  TMyHost();
  ~TMyHost() override;

  TMyConnection& Connection() const { return *FConnection; }
  TMyUsers& Users() { return static_cast<TMyUsers&>(THost::Users()); }
  TMyVariables& Variables() const { return *FVariables; }
  TMyProcesses& Processes() const { return *FProcesses; }

  std::string HttpProxy;
  std::string ClientCharset;
  TDBConnectionType DBConnectionType = TDBConnectionType::dbctDirect;
  int32_t LocalPort = 0;
  bool Compress = false;

  const std::string& Port() const { return FPort; }
  void SetPort(const std::string& value);

  // THost.
  std::string GetUserName() const override;
  std::string GetPassword() const override;
  void SetUserName(const std::string& value) override;
  void SetHostName(const std::string& value) override;
  void SetPassword(const std::string& value) override;
  std::unique_ptr<TMetaUsers> CreateUsers() override { return std::make_unique<TMyUsers>(this); }
  bool GetConnected() const override { return FConnection->Connected(); }
  void SetConnected(bool value) override;
  void SetDatabaseName(const std::string&) override {}
  std::string GetDatabaseName() const override { return {}; }
  void Refresh() override;
  bool Connect() override;
  void Disconnect() override;
  void GetDatabaseNames(TStringList& list) override;

  virtual std::unique_ptr<TMyVariables> CreateVariables() { return std::make_unique<TMyVariables>(this); }
  virtual std::unique_ptr<TMyProcesses> CreateProcesses() { return std::make_unique<TMyProcesses>(this); }

  int32_t GetServerVersion() const;
  std::string GetServerVersionText() const { return FConnection->ServerVersionText(); }
  bool SupportsTransactions() const;
  // Runs one statement without a result when connected; secrets are masked in errors.
  void ExecuteSQL(const std::string& text, const std::vector<std::string>& secrets = {});
  void CreateDatabase(const std::string& name, const std::string& charset, const std::string& collation);

  // ISSHTunnelSettings beside TMySSHSettings's.
  int GetLocalPort() const override { return LocalPort; }
  void SetLocalPort(int v) override { LocalPort = v; }
  bool GetSSHEnabled() const override { return DBConnectionType == TDBConnectionType::dbctSSH; }
  void SetSSHEnabled(bool v) override;
  // IHttpTunnelSettings.
  std::string GetHttpProxy() const override { return HttpProxy; }
  void SetHttpProxy(const std::string& v) override { HttpProxy = v; }
  bool GetHttpEnabled() const override { return DBConnectionType == TDBConnectionType::dbctHTTP; }
  void SetHttpEnabled(bool v) override;

 protected:
  void* GetInterfaceEntry(const std::string& iid) override;

 private:
  template <class F>
  void ReconnectAround(F&& change);
  std::unique_ptr<TMyConnection> FConnection;
  std::unique_ptr<TMyVariables> FVariables;
  std::unique_ptr<TMyProcesses> FProcesses;
  std::string FPort = "3306";
};
