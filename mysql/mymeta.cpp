#include "mymeta.h"

#include "MySQLDatabase.h"
#include "MySQLServer.h"
#include "MySQLTables.h"
#include "MySQLViews.h"
#include "MySqlRefreshCollectionProvider.h"
#include "StringList.h"
#include "TextUtils.h"

TMySqlDatabase::TMySqlDatabase() : FInner(std::make_unique<TMyCatalogDatabase>()) {
  ServerKind = ServerKind::MySQL;
  FInner->RefreshOnConnect = false;
  FQuery = std::make_unique<TMyQuery>(FInner->Connection());
}

TMySqlDatabase::~TMySqlDatabase() {
  try {
    if (FQuery && FQuery->Active()) FQuery->Close();
    if (FInner->GetConnected()) FInner->Disconnect();
  } catch (...) {
    // A connection that fails while closing is gone either way.
  }
  FQuery.reset();
  FInner.reset();
}

std::unique_ptr<TCoreTables> TMySqlDatabase::CreateTables() {
  return std::make_unique<TCoreTables>(this, CoreItemClass<TMySqlTable>());
}

std::unique_ptr<TCoreViews> TMySqlDatabase::CreateViews() {
  return std::make_unique<TCoreViews>(this, CoreItemClass<TMySqlView>());
}

void TMySqlDatabase::ApplySettings() {
  TMyDatabase& d = *FInner;
  d.SetHost(Host);
  d.SetPort(Port);
  d.SetName(FDatabaseName);
  d.SetLogin(Login);
  d.SetPassword(Password);
  d.SetCompress(Compress);
  d.DBConnectionType = FSSHEnabled ? TDBConnectionType::dbctSSH : TDBConnectionType::dbctDirect;
  d.SSHHost = FSSHHost;
  if (!FSSHPort.empty()) {
    int64_t port = 0;
    if (!TryStrToInt64(Trim(FSSHPort), port) || port <= 0 || port > 65535)
      throw EConvertError("'" + FSSHPort + "' is not a valid SSH port");
    d.SSHPort = static_cast<int32_t>(port);
  }
  d.SSHLogin = FSSHLogin;
  d.SSHPassword = FSSHPassword;
  d.SSHUseKeyFile = FSSHUseKeyFile;
  d.SSHKeyFile = FSSHKeyFile;
}

bool TMySqlDatabase::DoConnect() {
  ApplySettings();
  return FInner->Connect();
}

bool TMySqlDatabase::DoDisconnect() {
  if (FQuery->Active()) FQuery->Close();
  FInner->Disconnect();
  return true;
}

bool TMySqlDatabase::GetConnected() const {
  return FInner->GetConnected();
}
int32_t TMySqlDatabase::GetServerVersion() const {
  return FInner->ServerVersion();
}

void TMySqlDatabase::CopyConnectionTo(TCoreDatabase* other) const {
  TCoreDatabase::CopyConnectionTo(other);
  if (auto* o = dynamic_cast<TMySqlDatabase*>(other)) {
    o->Host = Host;
    o->Port = Port;
    o->Compress = Compress;
  }
}

const TRefreshCollectionProvider* TMySqlDatabase::GetRefreshProvider(const TCoreNamedItemCollection& c) const {
  if (&c == &Tables()) return &MySqlTablesProvider();
  if (&c == &Views()) return &MySqlViewsProvider();
  return nullptr;
}

void TMySqlDatabase::StartTransaction() {
  FInner->Connection().StartTransaction();
}
void TMySqlDatabase::Commit() {
  FInner->Connection().Commit();
}
void TMySqlDatabase::Rollback() {
  FInner->Connection().Rollback();
}
bool TMySqlDatabase::InTransaction() const {
  return FInner->Connection().InTransaction();
}

TDataSet* TMySqlDatabase::OpenQuery(const std::string& sql, TCoreQueryOptions) {
  if (FQuery->Active()) FQuery->Close();
  FQuery->SQL = sql;
  FQuery->Open();
  return FQuery.get();
}

std::unique_ptr<TDataSet> TMySqlDatabase::CreateQuery(const std::string& sql, TCoreQueryOptions) {
  return std::make_unique<TMyQuery>(FInner->Connection(), sql);
}

void TMySqlDatabase::CopyObjectsTo(TCoreDatabase& other) const {
  TCoreDatabase::CopyObjectsTo(other);
  if (auto* o = dynamic_cast<TMySqlDatabase*>(&other); o && o != this) {
    o->FInner->Tables().Assign(FInner->Tables());
    o->FInner->Views().Assign(FInner->Views());
  }
}

void TMySqlDatabase::GetDatabaseNames(TStringList& list) {
  list.Clear();
  ApplySettings();
  TMyHost host;
  FInner->InitHost(&host);
  const bool connected = host.GetConnected();
  if (!connected) host.Connect();
  try {
    host.GetDatabaseNames(list);
  } catch (...) {
    if (!connected) host.Disconnect();
    throw;
  }
  if (!connected) host.Disconnect();
}

void TMySqlDatabase::CreateDatabase() {
  ApplySettings();
  FInner->CreateDatabaseOnServer();
}

const TRefreshCollectionProvider* TMySqlTable::GetRefreshProvider(const TCoreNamedItemCollection& c) const {
  if (&c == &Fields()) return &MySqlTableFieldsProvider();
  if (&c == &Indexes()) return &MySqlTableIndexesProvider();
  if (&c == &ForeignKeys()) return &MySqlTableFKProvider();
  return nullptr;
}

const TRefreshCollectionProvider* TMySqlView::GetRefreshProvider(const TCoreNamedItemCollection& c) const {
  if (&c == &Fields()) return &MySqlViewFieldsProvider();
  return nullptr;
}
