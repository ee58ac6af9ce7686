#include "OleDbMeta.h"

#include "OleDBRefreshCollectionProvider.h"

const TRefreshCollectionProvider* TOleDbTable::GetRefreshProvider(const TCoreNamedItemCollection& c) const {
  if (&c == &Fields()) return &TOleDBRefreshTableFieldsProvider::Instance();
  if (&c == &Indexes()) return &TOleDBRefreshTableIndexesProvider::Instance();
  if (&c == &ForeignKeys()) return &TOleDBRefreshTableFKProvider::Instance();
  return nullptr;
}

const TRefreshCollectionProvider* TOleDbView::GetRefreshProvider(const TCoreNamedItemCollection& c) const {
  if (&c == &Fields()) return &TOleDBRefreshViewFieldsProvider::Instance();
  return nullptr;
}

TOleDbDatabase::TOleDbDatabase() = default;

TOleDbDatabase::~TOleDbDatabase() {
  FQuery.reset();
  FConnection.reset();
}

std::unique_ptr<TCoreTables> TOleDbDatabase::CreateTables() {
  return std::make_unique<TCoreTables>(this, CoreItemClass<TOleDbTable>());
}

std::unique_ptr<TCoreViews> TOleDbDatabase::CreateViews() {
  return std::make_unique<TCoreViews>(this, CoreItemClass<TOleDbView>());
}

bool TOleDbDatabase::DoConnect() {
  if (GetConnected()) return true;
  FQuery.reset();
  FConnection = TOleDbConnection::Create(FConnectionString);
  FConnection->Open();
  ServerKind = ServerKindFromConnectionString(FConnection->ConnectionString());
  // Provider words that name no product (MSDASQL, ACE): the backend knows its driver.
  if (ServerKind == ::ServerKind::Unknown) ServerKind = FConnection->BackendServerKind();
  return FConnection->Connected();
}

bool TOleDbDatabase::DoDisconnect() {
  FQuery.reset();
  if (FConnection) FConnection->Close();
  return true;
}

TOleDbConnection& TOleDbDatabase::Connection() const {
  if (!FConnection || !FConnection->Connected()) throw EOleDbError("The OLE DB source is not connected");
  return *FConnection;
}

const TRefreshCollectionProvider* TOleDbDatabase::GetRefreshProvider(const TCoreNamedItemCollection& c) const {
  if (&c == &Tables()) return &TOleDBRefreshTablesProvider::Instance();
  if (&c == &Views()) return &TOleDBRefreshViewsProvider::Instance();
  return nullptr;
}

void TOleDbDatabase::StartTransaction() { Connection().BeginTrans(); }
void TOleDbDatabase::Commit() { Connection().CommitTrans(); }
void TOleDbDatabase::Rollback() { Connection().RollbackTrans(); }
bool TOleDbDatabase::InTransaction() const { return FConnection && FConnection->TransactionLevel() > 0; }

TDataSet* TOleDbDatabase::OpenQuery(const std::string& sql, TCoreQueryOptions options) {
  if (!GetConnected()) Connect();
  if (FQuery) FQuery->Close();
  if (options & QueryOption::ExecuteOnly) {
    Connection().Execute(sql);
    FQuery = Connection().CreateQuery(sql, options);  // the closed shared query
    return FQuery.get();
  }
  FQuery = Connection().CreateQuery(sql, options);
  FQuery->Open();
  return FQuery.get();
}

std::unique_ptr<TDataSet> TOleDbDatabase::CreateQuery(const std::string& sql, TCoreQueryOptions options) {
  if (!GetConnected()) Connect();
  return Connection().CreateQuery(sql, options);
}

void TOleDbDatabase::CreateDatabase() { throw EOleDbError("An OLE DB source cannot create a database"); }
