/*
 * Connects an OLE DB source, runs its transactions and queries on that one connection, and tells
 * each catalogue collection which provider fills it. Work that needs a live connection goes
 * through Connection(), which raises when there is none, while CreateQuery and OpenQuery connect
 * first if needed.
 */
#include "OleDbMeta.h"

#include "OleDBRefreshCollectionProvider.h"

// The collection is recognised by its address, so only this table's own collections get a
// provider; any other gets null.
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

TOleDbConnectionDatabase::~TOleDbConnectionDatabase() {
  // The shared query was made by the connection, so it goes first.
  FQuery.reset();
  FConnection.reset();
}

void TOleDbConnectionDatabase::OpenConnection(const std::string& connectionString) {
  FConnection = TOleDbConnection::Create(connectionString);
  FConnection->Open();
  // Read only after Open, from the string the connection itself reports.
  ServerKind = ServerKindFromConnectionString(FConnection->ConnectionString());
  // Provider words that name no product (MSDASQL, ACE): the backend knows its driver.
  if (ServerKind == ::ServerKind::Unknown) ServerKind = FConnection->BackendServerKind();
}

TOleDbConnection& TOleDbConnectionDatabase::Connection() const {
  if (!FConnection || !FConnection->Connected()) throw EOleDbError("The " + FSource + " source is not connected");
  return *FConnection;
}

void TOleDbConnectionDatabase::StartTransaction() {
  Connection().BeginTrans(IsolationLevel);
}
void TOleDbConnectionDatabase::Commit() {
  Connection().CommitTrans();
}
void TOleDbConnectionDatabase::Rollback() {
  Connection().RollbackTrans();
}
bool TOleDbConnectionDatabase::InTransaction() const {
  // Answers false without a connection instead of raising.
  return FConnection && FConnection->TransactionLevel() > 0;
}

std::unique_ptr<TDataSet> TOleDbConnectionDatabase::CreateQuery(const std::string& sql, TCoreQueryOptions options) {
  if (!GetConnected()) Connect();
  return Connection().CreateQuery(sql, options);
}

void TOleDbConnectionDatabase::CreateDatabase() {
  throw EOleDbError("An " + FSource + " source cannot create a database");
}

std::unique_ptr<TCoreTables> TOleDbDatabase::CreateTables() {
  return std::make_unique<TCoreTables>(this, CoreItemClass<TOleDbTable>());
}

std::unique_ptr<TCoreViews> TOleDbDatabase::CreateViews() {
  return std::make_unique<TCoreViews>(this, CoreItemClass<TOleDbView>());
}

bool TOleDbDatabase::DoConnect() {
  if (GetConnected()) return true;
  // A query left from an earlier connection must go before OpenConnection replaces that
  // connection.
  FQuery.reset();
  OpenConnection(FConnectionString);
  return FConnection->Connected();
}

bool TOleDbDatabase::DoDisconnect() {
  FQuery.reset();
  // The closed connection object stays, and GetConnected turns false through its Connected().
  if (FConnection) FConnection->Close();
  return true;
}

const TRefreshCollectionProvider* TOleDbDatabase::GetRefreshProvider(const TCoreNamedItemCollection& c) const {
  if (&c == &Tables()) return &TOleDBRefreshTablesProvider::Instance();
  if (&c == &Views()) return &TOleDBRefreshViewsProvider::Instance();
  return nullptr;
}

// The result belongs to the database and lasts only until the next OpenQuery, disconnect or
// reconnect.
TDataSet* TOleDbDatabase::OpenQuery(const std::string& sql, TCoreQueryOptions options) {
  if (!GetConnected()) Connect();
  if (FQuery) FQuery->Close();
  if (options & QueryOption::ExecuteOnly) {
    // The statement runs here; the query made next is returned unopened, so it does not run twice.
    Connection().Execute(sql);
    FQuery = Connection().CreateQuery(sql, options);  // the closed shared query
    return FQuery.get();
  }
  FQuery = Connection().CreateQuery(sql, options);
  FQuery->Open();
  return FQuery.get();
}
