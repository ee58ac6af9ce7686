/*
 * Holds the SQL Server side of a database: its connection, its collections of objects, its
 * properties and the scripts that change it. Connecting reads the server version first, because
 * the queries, the list of collections and the scripts branch on it. Collections are made on first
 * use and are kept in one slot per kind. Setters record what changed, GetChangesSQL turns those
 * records and the modified objects into one script, and ApplyChanges runs it before marking
 * anything as accepted. CancelChanges goes the other way and reads the server's state again.
 */
#include "MSDatabase.h"

#include <algorithm>

#include "ADOBatchSql.h"
#include "DataSet.h"
#include "MSAggregates.h"
#include "MSAssemblies.h"
#include "MSDDLTriggers.h"
#include "MSDefaults.h"
#include "MSDomains.h"
#include "MSLists.h"
#include "MSPartitions.h"
#include "MSProcedures.h"
#include "MSSQLMeta.h"
#include "MSStorage.h"
#include "MSSynonyms.h"
#include "MSTables.h"
#include "MSUDFs.h"
#include "MSUsers.h"
#include "MSVersion.h"
#include "MSViews.h"
#include "MSXMLSchemaColls.h"
#include "MetaFunx.h"
#include "TextUtils.h"

using K = TMSCollectionKind;

namespace {

// The object kinds this build does not read yet keep a collection that stays empty: its
// catalogue query is empty, so a refresh reads nothing and a change script has nothing.
class TMSUnreadItem : public TMSBaseItem {
 public:
  std::string ClassName() const override { return "TMSUnreadItem"; }
  void LoadFromDataSet(TDataSet&, bool) override {}
  std::string GetDropSQL(const std::string& = "") const override { return {}; }
  std::string GetAlterSQL(const std::string&) const override { return {}; }
};

class TMSUnreadCollection : public TMSBaseObjCollection {
 public:
  explicit TMSUnreadCollection(TMSDatabase* owner) : TMSBaseObjCollection(owner, TMetaItemClass::Of<TMSUnreadItem>()) {}
  std::string ClassName() const override { return "TMSUnreadCollection"; }
  std::string GetRefreshSQL(const std::string&, const std::string&) const override { return {}; }
};

// Empties a collection; managed objects run their destruction steps.
void ClearCollection(TRefreshableMetaCollection& c) {
  // The qualified call in the other branch runs TCollection's own Clear, whatever a derived class
  // declares under that name.
  if (auto* meta = dynamic_cast<TMetaCollection*>(&c))
    meta->Clear();
  else
    c.TCollection::Clear();
}

bool IsCollationName(const std::string& name) {
  // An empty name is accepted and means that no collation is set: the scripts then leave the
  // COLLATE clause out.
  if (name.empty()) return true;
  // The name goes into scripts without quotes or brackets, hence the narrow character set. The
  // parameter is unsigned char because isalnum is undefined for negative values, which a plain
  // char above 127 can have.
  return std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// Every object of a collection that is an object of the model.
template <class F>
void ForEachObject(TRefreshableMetaCollection* c, F f) {
  // Null is allowed so that callers can pass the result of Made directly, which is null for a
  // collection nobody has used yet.
  if (!c) return;
  // Items of other classes are skipped. The function given must not remove items: the ones behind
  // would move up and the next would be missed.
  for (int i = 0; i < c->Count(); ++i)
    if (auto* obj = dynamic_cast<TMSBaseObject*>(c->TCollection::GetItem(i))) f(*obj);
}

}  // namespace

// The batch runner's view of the database's connection.
class TMSBatchConnection : public IBatchConnection {
 public:
  explicit TMSBatchConnection(TMSDatabase& database) : FDatabase(database) {}
  std::string ProviderName() const override { return FDatabase.Connection().Provider; }
  void Open() override {
    // A connection that is already open is used as it is, so a batch runs in the same session as
    // the other statements of the database.
    if (!FDatabase.Connection().Connected()) FDatabase.Connection().Open();
  }
  int Execute(const std::string& sql) override {
    // The connection is looked up at each call and not stored, so the runner follows a connection
    // exchanged through SetConnection.
    TMSConnection& c = FDatabase.Connection();
    return c.Execute(sql, c.CommandTimeout);
  }

 private:
  TMSDatabase& FDatabase;
};

// ---------------------------------------------------------------------------------------
// Construction

TMSDatabase::TMSDatabase()
    : FConnection(CreateMSConnection()),
      FQuery(std::make_unique<TMSQuery>(*this)),
      FBatchConnection(std::make_unique<TMSBatchConnection>(*this)),
      FBatchRunner(std::make_unique<TZADOBatchSql>()),
      FOptions(std::make_unique<TMSDBOptions>(this)) {
  FConnection->Provider = GetOLEDBProviderName();
  // The runner gets a plain pointer; the adapter stays owned by the database and has to outlive
  // the runner's use of it.
  FBatchRunner->SetConnection(FBatchConnection.get());
}

TMSDatabase::~TMSDatabase() {
  try {
    // An exception leaving a destructor would end the program, so it stops here and the
    // collections are still freed.
    if (FConnection) FConnection->Close();
  } catch (const std::exception&) {
    // A connection that fails to close is gone with the object all the same.
  }
  FreeMSCollections();
}

void TMSDatabase::FreeMSCollections() {
  // The flag is set before the first item goes and is not reset, unlike in
  // ClearCollectionsOnDisconnect, because the database itself is ending.
  FDestroying = true;
  // Kinds are freed from the highest number down. Each collection is emptied while its slot still
  // holds it: an item that asks for its collection during its destruction steps finds this one,
  // where an empty slot would make Collection build a new one.
  for (int i = kMSCollectionKindCount - 1; i >= 0; --i) {
    if (!FCollections[static_cast<size_t>(i)]) continue;
    try {
      ClearCollection(*FCollections[static_cast<size_t>(i)]);
    } catch (const std::exception&) {
      // Only called while the database goes: the collection is freed below in any case.
    }
    FCollections[static_cast<size_t>(i)].reset();
  }
}

const TPropTable* TMSDatabase::Published() const {
  using D = TMSDatabase;
  // Serves the string members declared in the base class: the address of such a member has the
  // base's pointer type, which this parameter names.
  auto str = [](const char* name, std::string TManagerDatabase::*field) { return Prop::String<D>(name, field); };
  // The table is built once, on the first call, and is shared by all databases. That works because
  // the accessors receive the database as an argument and capture nothing.
  static const TPropTable table(
      TManagerDatabase::Published(),
      {
          Prop::String<D>(
              "Alias", [](const D& d) { return d.Alias(); }, [](D& d, const std::string& v) { d.SetAlias(v); }),
          Prop::Boolean<D>("Cached", &D::Cached),
          Prop::String<D>(
              "Host", [](const D& d) { return d.GetHost(); }, [](D& d, const std::string& v) { d.SetHost(v); }),
          Prop::Boolean<D>(
              "LoginPrompt", [](const D& d) { return d.GetLoginPrompt(); }, [](D& d, bool v) { d.SetLoginPrompt(v); }),
          Prop::String<D>(
              "Login", [](const D& d) { return d.GetLogin(); }, [](D& d, const std::string& v) { d.SetLogin(v); }),
          Prop::String<D>(
              "Port", [](const D& d) { return d.GetPort(); }, [](D& d, const std::string& v) { d.SetPort(v); }),
          Prop::String<D>(
              "Name", [](const D& d) { return d.GetName(); }, [](D& d, const std::string& v) { d.SetName(v); }),
          Prop::Boolean<D>("WinAuth", &D::WinAuth),
          Prop::String<D>("VisualDDDir", &D::VisualDDDir),
          Prop::String<D>("ScriptDir", &D::ScriptDir),
          str("MetaDir", &TManagerDatabase::MetaDir),
          str("ExportDir", &TManagerDatabase::ExportDir),
          str("ImportDir", &TManagerDatabase::ImportDir),
          str("HTMLDir", &TManagerDatabase::HTMLDir),
          str("ReportDir", &TManagerDatabase::ReportDir),
          Prop::Boolean<D>(
              "MetaLog", [](const D& d) { return d.MetaLog; }, [](D& d, bool v) { d.MetaLog = v; }),
          Prop::Boolean<D>(
              "SQLLog", [](const D& d) { return d.SQLLog; }, [](D& d, bool v) { d.SQLLog = v; }),
          str("MetaLogFile", &TManagerDatabase::MetaLogFile),
          str("SQLLogFile", &TManagerDatabase::SQLLogFile),
          Prop::Boolean<D>("AutoCommit", &D::AutoCommit),
          Prop::Object<D>("ToDoItems", [](D& d) -> TPersistent* { return &d.ToDoItems(); }),
          Prop::Enum<D>(
              "TransactIsolationLevel", MSIsolationLevelNames(),
              [](const D& d) { return static_cast<int64_t>(d.TransactIsolationLevel()); },
              [](D& d, int64_t v) { d.SetTransactIsolationLevel(static_cast<TIsolationLevel>(v)); }),
          Prop::Boolean<D>("ShowSysObjects", &D::ShowSysObjects),
          Prop::Enum<D>(
              "DBFontCharSet", DatabaseFontCharsetNames(),
              [](const D& d) { return static_cast<int64_t>(d.DBFontCharset); },
              [](D& d, int64_t v) { d.DBFontCharset = static_cast<TDatabaseFontCharset>(v); }),
          Prop::Boolean<D>(
              "AutoConnect", [](const D& d) { return d.AutoConnect; }, [](D& d, bool v) { d.AutoConnect = v; }),
          Prop::Object<D>("TreeHiddenObjs", [](D& d) -> TPersistent* { return &d.TreeHiddenObjs(); }),
      });
  return &table;
}

void TMSDatabase::SetConnection(std::unique_ptr<TMSConnection> connection) {
  // Checked before anything is closed, so a refused call leaves the present connection and its
  // queries as they were.
  if (!connection) throw Exception("A SQL Server database needs a connection");
  // The queries belong to the old connection, so they are closed and dropped before it is
  // replaced.
  FQuery->Close();
  FExtraQueries.clear();
  if (FConnection) {
    FConnection->Close();
    // The isolation level is the one setting carried over here; provider and connection string are
    // those of the new connection.
    connection->IsolationLevel = FConnection->IsolationLevel;
  }
  FConnection = std::move(connection);
}

TZADOBatchSql& TMSDatabase::BatchRunner() {
  return *FBatchRunner;
}

// ---------------------------------------------------------------------------------------
// Collections

std::unique_ptr<TRefreshableMetaCollection> TMSDatabase::CreateCollection(TMSCollectionKind kind) {
  switch (kind) {
    case K::TriggerList:
      return std::make_unique<TMSTriggerList>(this);
    case K::IndexList:
      return std::make_unique<TMSIndexList>(this);
    case K::Files:
      return std::make_unique<TMSFiles>(this);
    case K::FileGroups:
      return std::make_unique<TMSFileGroups>(this);
    case K::PartitionFuncs:
      return std::make_unique<TMSPartitionFuncs>(this);
    case K::PartitionSchemes:
      return std::make_unique<TMSPartitionSchemes>(this);
    case K::Synonyms:
      return std::make_unique<TMSSynonyms>(this);
    case K::DDLTriggers:
      return std::make_unique<TMSDDLTriggers>(this);
    case K::Aggregates:
      return std::make_unique<TMSAggregates>(this);
    case K::Assemblies:
      return std::make_unique<TMSAssemblies>(this);
    case K::Tables:
      return std::make_unique<TMSTables>(this);
    case K::Domains:
      return std::make_unique<TMSDomains>(this);
    case K::Defaults:
      return std::make_unique<TMSDefaults>(this);
    case K::Rules:
      return std::make_unique<TMSRules>(this);
    case K::Procedures:
      return std::make_unique<TMSProcedures>(this);
    case K::UDFs:
      return std::make_unique<TMSUDFs>(this);
    case K::Users:
      return std::make_unique<TMSUsers>(this);
    case K::Views:
      return std::make_unique<TMSViews>(this);
    case K::Schemas:
      return std::make_unique<TMSSchemas>(this);
    case K::XMLSchemaColls:
      return std::make_unique<TMSXMLSchemaColls>(this);
    // A kind without a case of its own still gets a collection, one whose refresh query is empty.
    // Callers can therefore refresh or walk it like the others.
    default:
      return std::make_unique<TMSUnreadCollection>(this);
  }
}

std::unique_ptr<TMetaReports> TMSDatabase::CreateReports() {
  return std::make_unique<TMSReports>(this);
}

// Makes the collection on first use, even from const methods, so merely asking for a kind can fill
// its slot. The reference stays good until FreeMSCollections empties the slot, as a disconnect
// clears the items but keeps the collection. Use Made where looking must not create anything.
TRefreshableMetaCollection& TMSDatabase::Collection(TMSCollectionKind kind) const {
  auto& slot = FCollections[static_cast<size_t>(kind)];
  if (!slot) {
    slot = const_cast<TMSDatabase*>(this)->CreateCollection(kind);
    if (!slot)
      throw Exception("Database \"" + FName + "\" made no collection of kind " +
                      std::to_string(static_cast<int>(kind)));
  }
  return *slot;
}

TRefreshableMetaCollection* TMSDatabase::Made(TMSCollectionKind kind) const {
  return FCollections[static_cast<size_t>(kind)].get();
}

// Gives null when the collection of this kind is not a TMSBaseCollection, unlike the accessors
// below, whose reference casts throw std::bad_cast.
TMSBaseCollection* TMSDatabase::ObjectCollection(TMSCollectionKind kind) const {
  return dynamic_cast<TMSBaseCollection*>(&Collection(kind));
}

TMSList& TMSDatabase::TriggerList() const {
  return dynamic_cast<TMSList&>(Collection(K::TriggerList));
}
TMSList& TMSDatabase::IndexList() const {
  return dynamic_cast<TMSList&>(Collection(K::IndexList));
}
TMSReports& TMSDatabase::MSReports() const {
  return dynamic_cast<TMSReports&>(Reports());
}

// The counts are tied to the two arrays in GetCollection: 18 entries for SQL Server 2005 and
// later, 10 for the older list. Change a list and its count together.
int TMSDatabase::GetObjectCollectionCount() const {
  if (IsSQL2005OrLater(FServerVersion)) return 18;
  return IsSQL2000OrLater(FServerVersion) ? 10 : 9;
}

TRefreshableMetaCollection* TMSDatabase::GetCollection(int index) const {
  static const K k2005[] = {K::Tables,         K::Views,
                            K::Procedures,     K::TriggerList,
                            K::IndexList,      K::Domains,
                            K::UDFs,           K::Schemas,
                            K::Users,          K::Defaults,
                            K::Rules,          K::Assemblies,
                            K::PartitionFuncs, K::PartitionSchemes,
                            K::Synonyms,       K::DDLTriggers,
                            K::Aggregates,     K::XMLSchemaColls};
  // UDFs must stay last: before SQL Server 2000 the count is 9, so index 9 is refused and the
  // user-defined functions drop out without a third list.
  static const K kOlder[] = {K::Tables,  K::Views, K::Procedures, K::TriggerList, K::IndexList,
                             K::Domains, K::Users, K::Defaults,   K::Rules,       K::UDFs};
  if (index < 0 || index >= GetObjectCollectionCount()) return nullptr;
  return &Collection(IsSQL2005OrLater(FServerVersion) ? k2005[index] : kOlder[index]);
}

TMetaItemsCollection* TMSDatabase::GetObjectCollection(int index) const {
  return dynamic_cast<TMetaItemsCollection*>(GetCollection(index));
}

bool TMSDatabase::UsesSchemas(const TMetaItemsCollection* collection) const {
  if (!collection || collection->Owner() != this) return false;
  // Users, files and file groups have no schema. The comparison goes through Made, so the question
  // creates no collection.
  for (K k : {K::Users, K::Files, K::FileGroups})
    if (Made(k) == collection) return false;
  return true;
}

// Looks for the name among the tables, then among the views; the first hit ends the search even if
// it has no sub-collection of that kind. The result is null when neither has the name.
TMSBaseSubObjCollection* TMSDatabase::ObjectSubCollection(TMSSubObjectKind kind, const std::string& tableName,
                                                          const std::string& schema, bool forceRefresh) const {
  for (K k : {K::Tables, K::Views}) {
    auto* item = dynamic_cast<TMSBaseItem*>(Collection(k).FindItem(tableName, schema, false));
    if (!item) continue;
    TMSBaseSubObjCollection* coll = item->SubCollection(kind);
    // A sub-collection already read is left alone unless a refresh is forced, and even then
    // RefreshIfExpired has the last word.
    if (coll && (forceRefresh || !coll->IsRefreshed())) coll->RefreshIfExpired();
    return coll;
  }
  return nullptr;
}

TMSBaseSubObjCollection* TMSDatabase::GetObjectIndices(const std::string& tableName, const std::string& schema,
                                                       bool forceRefresh) const {
  return ObjectSubCollection(TMSSubObjectKind::Indices, tableName, schema, forceRefresh);
}

TMSBaseSubObjCollection* TMSDatabase::GetObjectTriggers(const std::string& tableName, const std::string& schema,
                                                        bool forceRefresh) const {
  return ObjectSubCollection(TMSSubObjectKind::Triggers, tableName, schema, forceRefresh);
}

std::string TMSDatabase::GetDefaultSchema() const {
  if (!IsSQL2005OrLater(FServerVersion)) return {};
  TRefreshableMetaCollection& users = Collection(K::Users);
  // The names are enough to find the user. Only that one user is then read in full, which spares
  // reading the details of all the others.
  if (!users.IsNamesRefreshed()) users.RefreshNames();
  auto* user = dynamic_cast<TMSBaseObject*>(users.FindItem(FUser, "", false));
  // A login that works under a user not in the list has no known default schema, and the result is
  // empty, as it is before SQL Server 2005.
  if (!user) return {};
  if (!user->IsRefreshed()) user->Refresh();
  auto* principal = dynamic_cast<IMSPrincipal*>(user);
  return principal ? principal->DefaultSchema() : std::string();
}

std::string TMSDatabase::GetOwnerWord() const {
  return IsSQL2005OrLater(FServerVersion) ? "schema" : "user";
}

int TMSDatabase::GetCompatibilityLevelIndex() const {
  switch (FCompatibilityLevel) {
    case 90:
      return 0;
    case 80:
      return 1;
    case 70:
      return 2;
    case 65:
      return 3;
    case 60:
      return 4;
    default:
      // Any level not listed, including the 0 left by ClearProperties, takes the position of level
      // 80 on SQL Server 2000 and later and of level 70 on older servers.
      return IsSQL2000OrLater(FServerVersion) ? 1 : 2;
  }
}

std::string TMSDatabase::FindDefaultDatabaseName(const TMetaDatabases& databases, const std::string& host,
                                                 const std::string& login) {
  for (int i = 0; i < databases.Count(); ++i) {
    const TMetaDatabase* db = databases.GetItem(i);
    const auto* ms = dynamic_cast<const TMSDatabase*>(db);
    const bool winAuth = ms && ms->WinAuth;
    // Host names are compared without regard to case, and an entry without a database name is no
    // use as a default.
    if (!SameText(db->GetHost(), host) || db->GetName().empty()) continue;
    // An empty login matches an entry with Windows authentication; otherwise the login must be
    // equal, case included. The first match wins, and master is the answer when there is none.
    if ((winAuth && login.empty()) || (!winAuth && db->GetLogin() == login)) return db->GetName();
  }
  return "master";
}

int TMSDatabase::CountObjects() {
  try {
    std::vector<std::string> values;
    std::vector<bool> nulls;
    // No row, a null or a text that is no number all give -1. DoConnect compares the count with
    // 9999, so an unknown count does not by itself lead to the question.
    if (RunQueryRow("SELECT COUNT(*) FROM sysobjects", values, nulls) == 0 || values.empty() || nulls[0]) return -1;
    return StrToIntDef(values[0], -1);
  } catch (const std::exception&) {
    // A count the server refuses is unknown (-1): it only decides whether to ask before the
    // refresh on connect.
    return -1;
  }
}

// ---------------------------------------------------------------------------------------
// Properties and pending parts

void TMSDatabase::SetDatabaseChanged(int part) {
  AddModification(mk::Altered);
  // Part 0 is the options, 1 the collation and 2 the compatibility level; part 2, for example,
  // sets the bit with value 4. A number outside 0 to 7 marks the database altered without naming a
  // part, and GetDatabaseAlterSQL then writes nothing for it.
  if (part >= 0 && part < 8) FPendingParts = static_cast<uint8_t>(FPendingParts | (1u << part));
}

void TMSDatabase::SetCollation(const std::string& name) {
  // The check comes before the comparison and the assignment, so a refused name leaves both the
  // collation and the pending parts unchanged.
  if (!IsCollationName(name))
    throw Exception("'" + name + "' is no collation name: a collation name has letters, digits and '_' only");
  if (name == FCollation) return;
  FCollation = name;
  SetDatabaseChanged(1);
}

void TMSDatabase::SetCompatibilityLevel(int16_t level) {
  if (level == FCompatibilityLevel) return;
  // The new level counts at once for code that asks this object, while the server keeps the old
  // one until sp_dbcmptlevel has run.
  FCompatibilityLevel = level;
  SetDatabaseChanged(2);
}

void TMSDatabase::ClearProperties() {
  // The reading below depends on this reset: it adds option bits with OR and skips columns the
  // server version lacks, so old values would otherwise survive.
  FStatus = FStatus2 = FOptionBits = 0;
  FCategory = FCompatibilityLevel = 0;
  FCreationDate = 0;
  FFileName.clear();
  FCollation.clear();
  FDatabaseStatus.clear();
}

void TMSDatabase::ReadDatabaseProperties() {
  ClearProperties();
  const bool sql2000 = IsSQL2000OrLater(FServerVersion), sql2005 = IsSQL2005OrLater(FServerVersion);
  const std::string name = NQuoted(GetName());

  // The option bits, field by field: 32 auto create statistics ... 1 numeric round abort.
  std::string sql = "SELECT DATABASEPROPERTY(" + name + ", 'IsAutoCreateStatistics'), DATABASEPROPERTY(" + name +
                    ", 'IsAutoUpdateStatistics'), DATABASEPROPERTY(" + name + ", 'IsAutoShrink')";
  if (sql2000)
    sql += ", DATABASEPROPERTYEX(" + name + ", 'IsAnsiPaddingEnabled'), DATABASEPROPERTYEX(" + name +
           ", 'IsArithmeticAbortEnabled'), DATABASEPROPERTYEX(" + name + ", 'IsNumericRoundAbortEnabled')";
  std::vector<std::string> values;
  std::vector<bool> nulls;
  if (RunQueryRow(sql, values, nulls) > 0) {
    int32_t bits = 0;
    const size_t n = std::min<size_t>(values.size(), 6);
    // Each column is shifted in from the right, so the first ends up highest: 1, 1, 0, 0, 1, 0
    // gives 110010 in binary, 32 + 16 + 2 = 50. A null counts as 0 but still takes its place.
    for (size_t i = 0; i < n; ++i) bits = (bits << 1) + (!nulls[i] && Trim(values[i]) == "1" ? 1 : 0);
    // Before SQL Server 2000 only three columns come back, and the shift moves them to their usual
    // places: 1, 0, 1 gives 5, and three places to the left 40, which is 32 + 8.
    bits <<= static_cast<int>(6 - n);
    FOptionBits = bits;
  }

  // The database row, from the current database's view of sysdatabases, else master's.
  auto rowSQL = [&](const std::string& prefix) {
    std::string s = "SELECT d.status, d.status2, d.category, d.crdate, d.cmptlevel, d.filename";
    // The version tests here and in readRow must agree: a column is read only where it was
    // selected.
    if (sql2000) s += ", DATABASEPROPERTYEX(" + name + ", 'Collation') as cln";
    if (sql2005)
      s += ", DATABASEPROPERTYEX(" + name +
           ", 'Status') as dbstatus, d2.is_trustworthy_on, d2.is_db_chaining_on, d2.is_auto_update_stats_async_on, "
           "d2.page_verify_option, d2.snapshot_isolation_state, d2.is_read_committed_snapshot_on, "
           "d2.is_supplemental_logging_enabled, d2.is_broker_enabled, d2.is_date_correlation_on, "
           "d2.is_parameterization_forced";
    s += " FROM " + prefix + "dbo.sysdatabases d";
    if (sql2005) s += " INNER JOIN sys.databases d2 ON d.dbid = d2.database_id";
    s += " WHERE d.name = " + name;
    return s;
  };
  auto readRow = [&](TDataSet& row) {
    FStatus = static_cast<int32_t>(RowInt(row, "status"));
    FStatus2 = static_cast<int32_t>(RowInt(row, "status2"));
    FCategory = static_cast<int16_t>(RowInt(row, "category"));
    // A null date keeps the 0 set by ClearProperties.
    if (const TField* f = row.FindField("crdate"); f && !f->IsNull()) FCreationDate = f->AsDateTime();
    FCompatibilityLevel = static_cast<int16_t>(RowInt(row, "cmptlevel"));
    FFileName = RowText(row, "filename");
    if (sql2000) FCollation = RowText(row, "cln");
    if (!sql2005) return;
    FDatabaseStatus = RowText(row, "dbstatus");
    auto bit = [&](const char* field, int32_t value) {
      if (RowBool(row, field)) FOptionBits |= value;
    };
    // These bits start at 64, above the six set by the first query, so they can be added without
    // disturbing those.
    bit("is_db_chaining_on", 64);
    bit("is_trustworthy_on", 128);
    bit("is_auto_update_stats_async_on", 256);
    const int64_t pageVerify = RowInt(row, "page_verify_option");
    // Value 1 becomes 512 and value 2 becomes 1024, so at most one of the two bits is set; other
    // values set neither.
    if (pageVerify == 1 || pageVerify == 2) FOptionBits |= static_cast<int32_t>(pageVerify * 512);
    const int64_t snapshot = RowInt(row, "snapshot_isolation_state");
    // Two states, 1 and 3, count as switched on; the others leave the bit clear.
    if (snapshot == 1 || snapshot == 3) FOptionBits |= 2048;
    bit("is_read_committed_snapshot_on", 4096);
    bit("is_supplemental_logging_enabled", 8192);
    bit("is_broker_enabled", 16384);
    bit("is_date_correlation_on", 32768);
    bit("is_parameterization_forced", 65536);
  };
  try {
    RunQuery(rowSQL(""), readRow);
  } catch (const std::exception&) {
    // Only an exception leads here. If master refuses the query as well, the error goes to the
    // caller.
    RunQuery(rowSQL("master."), readRow);
  }
  // The options come last because they are worked out from all the values read above.
  FOptions->LoadFromCatalogue(FStatus, FStatus2, FOptionBits, FCategory, FDatabaseStatus);
  // The fields now hold the server's values, so there is nothing left to alter.
  FPendingParts = 0;
}

// ---------------------------------------------------------------------------------------
// Connect and disconnect

bool TMSDatabase::IsConnected() const {
  return FConnection && FConnection->Connected();
}

bool TMSDatabase::DoConnect() {
  if (!TManagerDatabase::DoConnect()) return false;
  TMSConnection& c = Connection();
  c.LoginPrompt = GetLoginPrompt();
  // An open session would keep its old settings, so it is closed before the new ones are applied.
  c.Close();
  ApplyConnectionSettings();
  if (!OpenConnectionWithFallback(c)) return false;

  // The version has to be known before the steps below: the provider, the property queries and the
  // time limits depend on it.
  ReadServerVersion();
  AdjustProviderToVersion(c, FServerVersion);

  // The ticks are unsigned 32-bit values, so the difference stays right when the counter wraps
  // around between the two readings.
  uint32_t start = MetaTickCount();
  ReadServerFacts();
  const uint32_t facts = MetaTickCount() - start;
  FFullServerName = FServerInstance.empty() ? FServerMachine : FServerMachine + "\\" + FServerInstance;
  start = MetaTickCount();
  ReadDatabaseProperties();
  const uint32_t properties = MetaTickCount() - start;

  if (IsSQL2005OrLater(FServerVersion)) {
    // Both readings must stay under their limits. With facts at 300 and properties at 4000 the
    // connection counts as fast and the interval is 1800; with facts at 2000 it is slow whatever
    // the properties took, and the interval is 4500.
    FSlowConnection = !(facts < 1900 && properties < 4500);
    FRefreshInterval = FSlowConnection ? 4500 : 1800;
  } else {
    FSlowConnection = !(facts < 1000 && properties < 1500);
    FRefreshInterval = FSlowConnection ? 1800 : 900;
  }
  // The objects are counted only if the connection is not slow already, which saves a query on a
  // slow line. The question is put when there are 10000 or more.
  if (RefreshOnConnect && !AskedNotToRefreshOnConnect && (FSlowConnection || CountObjects() > 9999))
    if (TMetaRepository* repo = GetRepository()) repo->AskRefreshOnConnect(this);
  if (IsSQL2000OrLater(FServerVersion)) LoadCollations();
  return true;
}

void TMSDatabase::ClearCollectionsOnDisconnect() {
  // The items leave the model only: nothing they had pending becomes a statement.
  const bool destroying = FDestroying;
  FDestroying = true;
  try {
    // The collections are emptied but not freed, so references to them stay valid. Marking them as
    // not refreshed tells later callers to read them again.
    for (auto& c : FCollections)
      if (c) {
        ClearCollection(*c);
        c->SetRefreshed(false);
      }
  } catch (...) {
    // The flag gets its old value back on both ways out; left set, it would make later removals
    // look like the end of the database.
    FDestroying = destroying;
    throw;
  }
  FDestroying = destroying;
}

bool TMSDatabase::DoDisconnect() {
  FRefreshInterval = 900;
  // The queries are closed before the connection they run on.
  FQuery->Close();
  FExtraQueries.clear();
  Connection().Close();
  // Without ClearOnDisconnect the objects, the server facts and the version stay as they were last
  // read.
  if (!ClearOnDisconnect) return true;
  ClearCollectionsOnDisconnect();
  FServerInfo.Clear();
  FServerVersion = 0;
  return TManagerDatabase::DoDisconnect();
}

int TMSDatabase::GetRefreshInterval() const {
  // Never less than 900, even if the field holds a smaller value.
  return std::max(900, FRefreshInterval);
}

bool TMSDatabase::IsSystemDatabase() const {
  for (const char* n : {"master", "model", "msdb", "tempdb"})
    if (SameText(GetName(), n)) return true;
  return false;
}

// ---------------------------------------------------------------------------------------
// Refresh

void TMSDatabase::DoRefresh() {
  TManagerDatabase::DoRefresh();
  // Collection is used here instead of Made, so a full refresh also makes and reads the
  // collections nobody has asked for yet.
  for (K k : {K::Defaults, K::Domains, K::IndexList, K::Rules, K::Procedures, K::Tables, K::TriggerList, K::UDFs,
              K::Users, K::Views})
    Collection(k).Refresh();
  MSReports().Refresh();
  if (IsSQL2005OrLater(FServerVersion))
    for (K k : {K::Schemas, K::Assemblies, K::PartitionFuncs, K::PartitionSchemes, K::Synonyms, K::DDLTriggers,
                K::Aggregates, K::XMLSchemaColls})
      Collection(k).Refresh();
  Collection(K::Files).Refresh();
  Collection(K::FileGroups).Refresh();
  // This also clears the pending parts: a collation or level that was set but not applied is
  // replaced by the server's value.
  ReadDatabaseProperties();
}

// ---------------------------------------------------------------------------------------
// Scripts

namespace {

// The collections of the change script, in its order.
std::vector<K> ScriptOrder(int version) {
  // Things come before what uses them: partition functions before schemes, rules, defaults and
  // domains before tables, tables before views and procedures. GetChangesSQL and
  // AcceptAppliedCollections share this list, so a kind added here is both scripted and marked as
  // applied.
  std::vector<K> order;
  if (IsSQL2005OrLater(version))
    order = {K::Schemas, K::Assemblies, K::XMLSchemaColls, K::PartitionFuncs, K::PartitionSchemes, K::Aggregates};
  for (K k : {K::FileGroups, K::Files, K::Users, K::Rules, K::Defaults, K::Domains, K::UDFs, K::Tables, K::Views,
              K::Procedures})
    order.push_back(k);
  if (IsSQL2005OrLater(version)) {
    order.push_back(K::DDLTriggers);
    order.push_back(K::Synonyms);
  }
  return order;
}

}  // namespace

std::string TMSDatabase::GetCreateSQL() const {
  std::string onText, groupStatements, logText;
  if (auto* storage = dynamic_cast<const IMSDatabaseStorage*>(&Collection(K::FileGroups))) {
    storage->GetCreateDatabaseParts(onText, groupStatements);
    logText = storage->GetLogFileSpecs();
  }
  std::string clauses;
  // T-SQL fixes the order of these clauses: ON, LOG ON, then COLLATE.
  if (!onText.empty()) clauses += "\r\nON " + onText;
  if (!logText.empty()) clauses += "\r\nLOG ON\r\n" + logText;
  if (!FCollation.empty()) clauses += "\r\nCOLLATE " + FCollation;
  std::string text = "CREATE DATABASE " + BracketName(GetName()) + clauses + "\r\nGO";
  // These statements work on the new database, so they come after the GO that ends CREATE
  // DATABASE.
  if (!groupStatements.empty()) text += "\r\n\r\n" + groupStatements;
  return text;
}

std::string TMSDatabase::GetDatabaseAlterSQL(const std::string& databaseName) const {
  std::vector<std::string> parts;
  // Each part is written only if its bit is pending, and the results are joined with blank lines.
  // The name is a parameter because the change may have been recorded under another name than the
  // present one.
  if (DatabaseChanged(0)) {
    const std::string options = FOptions->GetSQL(&databaseName);
    if (!options.empty()) parts.push_back(options);
  }
  // An empty collation has no ALTER form, and a server before SQL Server 2000 has no collation per
  // database, so both are passed over.
  if (DatabaseChanged(1) && IsSQL2000OrLater(FServerVersion) && !FCollation.empty())
    parts.push_back("ALTER DATABASE " + BracketName(databaseName) + "\r\nCOLLATE " + FCollation + "\r\nGO");
  if (DatabaseChanged(2))
    parts.push_back("EXEC sp_dbcmptlevel " + NQuoted(databaseName) + ", " + std::to_string(FCompatibilityLevel) +
                    "\r\nGO");
  return JoinStrings(parts, "\r\n\r\n");
}

std::string TMSDatabase::GetChangesSQL() const {
  std::string text;
  bool created = false;
  const TModifyList& changes = ChangeList();
  for (int i = 0; i < changes.Count() && !created; ++i) {
    const TModifyItem* change = changes[i];
    std::string part;
    switch (change->Kind) {
      case mk::Created:
        part = GetCreateSQL();
        // CREATE is built from the present state, which already includes any later change in the
        // list, so the loop ends here.
        created = true;
        break;
      case mk::Dropped:
        part = "DROP DATABASE " + BracketName(GetName()) + "\r\nGO";
        break;
      case mk::Rename:
        // The recorded text is the old name, which the server still knows; GetName already gives
        // the new one.
        part = "ALTER DATABASE " + BracketName(change->Text) + "\r\nMODIFY NAME = " + BracketName(GetName()) + "\r\nGO";
        break;
      case mk::Altered:
        part = GetDatabaseAlterSQL(change->Text);
        break;
      case mk::PendingStatement:
        part = change->Text;
        break;
      default:
        break;
    }
    if (!part.empty()) text += part + "\r\n\r\n";
  }
  // A database still to be created adds no object scripts. For the others Made is enough, because
  // a collection that was never made cannot hold a change.
  if (!created)
    for (K k : ScriptOrder(FServerVersion))
      ForEachObject(Made(k), [&text](TMSBaseObject& obj) {
        if (!obj.GetModified()) return;
        const std::string sql = obj.GetChangesSQL();
        if (!Trim(sql).empty()) text += sql + "\r\n\r\n";
      });
  return StripTrailingCRLF(text);
}

// ---------------------------------------------------------------------------------------
// Apply and cancel

void TMSDatabase::CreateOnServer() {
  // The script is needed before the server version is known, so it is prepared in two forms, and
  // the version read below picks one.
  const std::string script = GetChangesSQL();
  std::string scriptWithoutCollation;
  {
    const std::string saved = FCollation;
    // GetChangesSQL takes the collation from the field, so the field is emptied for the second
    // form and put back afterwards, also when building the script fails.
    FCollation.clear();
    try {
      scriptWithoutCollation = GetChangesSQL();
    } catch (...) {
      FCollation = saved;
      throw;
    }
    FCollation = saved;
  }
  std::string target = "master";
  if (auto* list = dynamic_cast<TMetaDatabases*>(GetCollection()))
    target = FindDefaultDatabaseName(*list, GetHost(), GetLogin());

  TMSConnection& c = Connection();
  c.Close();
  // The database does not exist yet, so the session is opened on another one: the default found
  // for this host and login, or master.
  ApplyConnectionSettings(&target);
  try {
    OpenConnectionWithFallback(c);
  } catch (const std::exception& first) {
    // If the first try was on master already there is nothing else to try; otherwise a second try
    // on master follows.
    if (target == "master")
      throw Exception(Format("Cannot connect to server '%s' by using database '%s'.", GetHost(), target) + "\r\n" +
                      first.what());
    target = "master";
    c.Close();
    ApplyConnectionSettings(&target);
    try {
      OpenConnectionWithFallback(c);
    } catch (const std::exception& e) {
      throw Exception(Format("Cannot connect to server '%s' by using database '%s'.", GetHost(), target) + "\r\n" +
                      e.what());
    }
  }
  try {
    // The version chooses between the script with and without the collation: without it the
    // database would be made silently without the collation asked for.
    try {
      ReadServerVersion();
    } catch (const std::exception& e) {
      throw Exception(Format("Cannot read the version of server '%s' to create database '%s'.", GetHost(), GetName()) +
                      "\r\n" + e.what());
    }
    // CREATE DATABASE and the file group statements behind it run one by one, outside a
    // transaction (the server allows none around them).
    ExecuteBatchScript(IsSQL2000OrLater(FServerVersion) ? script : scriptWithoutCollation, false);
  } catch (...) {
    // The session is on a different database, so it must not stay open as this database's own
    // connection when the script fails.
    c.Close();
    throw;
  }
  c.Close();
  TMetaObject::ApplyChanges();
  // Connect goes to the new database and reads its version and properties. Disconnect then
  // restores the state the caller had, since this path is taken only when there was no connection.
  Connect();
  Disconnect();
}

void TMSDatabase::AcceptAppliedCollections() {
  for (K k : ScriptOrder(FServerVersion)) {
    TRefreshableMetaCollection* c = Made(k);
    ForEachObject(c, [](TMSBaseObject& obj) {
      if (obj.GetModified()) obj.AcceptApplied();
    });
    // The collection's own mark is cleared after its objects, for it can be set without any object
    // being modified, for example by a removal.
    if (c) c->SetModified(false);
  }
}

void TMSDatabase::ApplyChanges() {
  // A new database needs the detour through another one only when there is no connection; with one
  // open, its script runs like any other.
  if (!IsConnected() && ChangeList().HasKind(mk::Created)) {
    CreateOnServer();
  } else {
    // If the script fails, the exception skips the lines below, so every change stays pending and
    // can be applied again.
    ExecuteScript(GetChangesSQL());
    // What the script did is now the server's state: the database and every object scripted.
    TMetaObject::ApplyChanges();
    FOptions->AcceptChanges();
    AcceptAppliedCollections();
  }
  FPendingParts = 0;
}

void TMSDatabase::CancelCollectionChanges(TRefreshableMetaCollection& collection) {
  if (!collection.GetModified()) return;
  std::vector<TMetaObject*> modified;
  // The modified objects are gathered first because their number decides which way back is taken.
  for (int i = 0; i < collection.Count(); ++i)
    if (auto* obj = dynamic_cast<TMetaObject*>(collection.TCollection::GetItem(i)); obj && obj->GetModified())
      modified.push_back(obj);
  // The collection is marked but none of its objects is, so the difference lies in the list
  // itself, and reading the names again is enough. With objects modified, a changed count or more
  // than three of them leads to one full refresh; two modified objects in an unchanged list are
  // cancelled one by one.
  if (modified.empty())
    collection.RefreshNames();
  else if (collection.Count() != collection.RefreshCount || modified.size() > 3)
    collection.Refresh();
  else
    for (TMetaObject* obj : modified) obj->CancelChanges();
}

void TMSDatabase::CancelChanges() {
  // The server has no such database to read back, so only the files and the collation are emptied.
  if (ChangeList().HasKind(mk::Created)) {
    ClearCollection(Collection(K::Files));
    FCollation.clear();
    return;
  }
  for (K k : {K::Tables, K::Views, K::Procedures, K::Users, K::Domains, K::UDFs, K::Rules, K::Defaults, K::Schemas,
              K::Assemblies, K::PartitionFuncs, K::PartitionSchemes, K::Synonyms, K::DDLTriggers, K::Aggregates,
              K::Files, K::FileGroups, K::XMLSchemaColls})
    if (TRefreshableMetaCollection* c = Made(k)) CancelCollectionChanges(*c);
  CancelCollectionChanges(Reports());
  // A pending rename is undone too: the name is again the one the server has.
  if (ChangeList().HasKind(mk::Rename)) FName = GetOldName();
  FOptions->CancelChanges();
  ReadDatabaseProperties();
  FPendingParts = 0;
  AddModification(mk::Cancelled);
}

bool TMSDatabase::GetModified() const {
  if (TManagerDatabase::GetModified()) return true;
  std::vector<K> kinds = {K::Tables, K::Views, K::Procedures, K::Users, K::Domains,
                          K::UDFs,   K::Rules, K::Defaults,   K::Files, K::FileGroups};
  if (IsSQL2005OrLater(FServerVersion))
    kinds.insert(kinds.end(), {K::Schemas, K::Assemblies, K::XMLSchemaColls, K::PartitionFuncs, K::PartitionSchemes,
                               K::Synonyms, K::DDLTriggers, K::Aggregates});
  // Made keeps this question cheap: a collection that does not exist is not modified and is not
  // created to find out.
  for (K k : kinds)
    if (TRefreshableMetaCollection* c = Made(k); c && c->GetModified()) return true;
  return false;
}

void TMSDatabase::SetModified(bool value) {
  // A database waiting to be created keeps its mark whatever is asked for, or its CREATE could be
  // lost.
  if (ChangeList().HasKind(mk::Created)) return;
  TManagerDatabase::SetModified(value);
  // Setting the mark concerns the database alone, while clearing it goes down to each modified
  // object.
  if (value) return;
  for (K k : {K::Tables, K::Views, K::Procedures, K::Domains, K::UDFs, K::Users, K::Defaults, K::Rules, K::Schemas,
              K::Assemblies, K::PartitionFuncs, K::PartitionSchemes, K::Synonyms, K::DDLTriggers, K::Aggregates,
              K::XMLSchemaColls, K::Files, K::FileGroups})
    ForEachObject(Made(k), [](TMSBaseObject& obj) {
      if (obj.GetModified()) obj.SetModified(false);
    });
}

// ---------------------------------------------------------------------------------------
// Copies

void TMSDatabase::Assign(const TPersistent& source) {
  // The inherited part is copied from any source; the rest needs another SQL Server database, and
  // assigning an object to itself ends here.
  TManagerDatabase::Assign(source);
  auto* src = dynamic_cast<const TMSDatabase*>(&source);
  if (!src || src == this) return;
  // Only collections the source has made are copied. The target's is made when needed, and one the
  // source lacks is left as it is.
  for (int i = 0; i < kMSCollectionKindCount; ++i)
    if (TRefreshableMetaCollection* from = src->Made(static_cast<K>(i))) Collection(static_cast<K>(i)).Assign(*from);
  FOptions->Assign(*src->FOptions);
  WinAuth = src->WinAuth;
  ShowSysObjects = src->ShowSysObjects;
  AutoCommit = src->AutoCommit;
  ScriptDir = src->ScriptDir;
  FServerVersion = src->FServerVersion;
  FServerInfo.Assign(src->FServerInfo);
  FStatus = src->FStatus;
  FStatus2 = src->FStatus2;
  FOptionBits = src->FOptionBits;
  FFileName = src->FFileName;
  FCreationDate = src->FCreationDate;
  FCategory = src->FCategory;
  FCompatibilityLevel = src->FCompatibilityLevel;
  FUser = src->FUser;
  FServerLogin = src->FServerLogin;
  // The pending parts go along with the values, so the copy writes the same ALTER statements as
  // its source.
  FPendingParts = src->FPendingParts;
  FCollation = src->FCollation;

  TMSConnection& c = Connection();
  const bool wasOpen = c.Connected();
  // The settings are changed while the connection is closed. It is opened again only if it was
  // open before, and that also holds when the copying fails.
  if (wasOpen) c.Close();
  try {
    c.ConnectionString = src->Connection().ConnectionString;
    c.LoginPrompt = src->Connection().LoginPrompt;
    c.Provider = src->Connection().Provider;
  } catch (...) {
    if (wasOpen) c.Open();
    throw;
  }
  if (wasOpen) c.Open();
}

void TMSDatabase::AssignSettings(const TMetaDatabase& source) {
  auto* src = dynamic_cast<const TMSDatabase*>(&source);
  if (!src) {
    TManagerDatabase::AssignSettings(source);
    return;
  }
  // Decided before anything is copied, since afterwards both sides would look the same. A changed
  // host or login then ends the old session while its settings are still in place.
  const bool reconnect = IsConnected() && !SameServerLogin(*this, *src);
  if (reconnect) Disconnect();
  try {
    TManagerDatabase::AssignSettings(source);
    WinAuth = src->WinAuth;
    ShowSysObjects = src->ShowSysObjects;
  } catch (...) {
    // After a failure the connection is restored before the error goes on, so the caller does not
    // lose a session it had.
    if (reconnect) Connect();
    throw;
  }
  if (reconnect) Connect();
}

bool SameServerLogin(const TMSDatabase& a, const TMSDatabase& b) {
  // The host is compared exactly, unlike in FindDefaultDatabaseName: the same name in different
  // case counts as another server and costs a reconnect.
  if (a.GetHost() != b.GetHost() || a.WinAuth != b.WinAuth) return false;
  // With Windows authentication the stored login and password are not used, so differences there
  // do not matter.
  if (a.WinAuth) return true;
  return a.GetLogin() == b.GetLogin() && a.GetPassword() == b.GetPassword();
}
