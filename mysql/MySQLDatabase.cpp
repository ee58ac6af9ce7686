/*
 * Keeps a MySQL database's server objects in memory, re-reads them, and turns recorded changes
 * into SQL that is run on the server. Triggers live in one map in the database, keyed by table
 * name; catalogue tables hold none themselves and reach theirs through that map. Edits collect as
 * modified flags and change list entries, which ApplyChanges sends out and CancelChanges answers
 * by reading again. The last function lists the distinct hosts of a set of databases.
 */
#include "MySQLDatabase.h"

#include "ADOBatchSql.h"
#include "MySQLServer.h"
#include "MySQLTables.h"
#include "TextUtils.h"

TMyCatalogDatabase::TMyCatalogDatabase()
    : FUDFs(std::make_unique<TMyUDFs>(this)),
      FProcedures(std::make_unique<TMyProcedures>(this)),
      FFunctions(std::make_unique<TMyFunctions>(this)),
      FViews(std::make_unique<TMyViews>(this)),
      FEvents(std::make_unique<TMyEvents>(this)),
      FTriggerList(std::make_unique<TMyTriggerList>(this)),
      FCollations(std::make_unique<TMyCollations>(this)) {}

TMyCatalogDatabase::~TMyCatalogDatabase() {
  // Must be set before the resets: ClearServerObjectCollections then returns at once instead of
  // dereferencing a collection that is already gone.
  FDestroying = true;
  FTriggers.clear();
  FCollations.reset();
  FTriggerList.reset();
  FEvents.reset();
  FViews.reset();
  FFunctions.reset();
  FProcedures.reset();
  FUDFs.reset();
}

TMyTriggers* TMyCatalogDatabase::GetTableTriggers(const std::string& tableName, bool refresh) {
  if (GetConnected()) MyTables().RefreshNamesIfNeeded();
  TMyTable* table = MyTables().FindByName(tableName);
  if (!table) return nullptr;
  // The key is the found table's own Name(), not the argument, so this is the same collection that
  // TMyCatalogTable looks up.
  TMyTriggers& triggers = TriggersOf(table->Name());
  if (refresh) triggers.Refresh();
  return &triggers;
}

// Each collection sits behind a unique_ptr, so the returned reference stays valid while other
// tables are added, until FTriggers is cleared.
TMyTriggers& TMyCatalogDatabase::TriggersOf(const std::string& tableName) {
  auto& slot = FTriggers[tableName];
  if (!slot) slot = std::make_unique<TMyTriggers>(this, tableName);
  return *slot;
}

TMyTriggers* TMyCatalogDatabase::FindTriggersOf(const std::string& tableName) const {
  auto it = FTriggers.find(tableName);
  return it == FTriggers.end() ? nullptr : it->second.get();
}

std::unique_ptr<TMetaTables> TMyCatalogDatabase::CreateTables() {
  return std::make_unique<TMyTables>(this, TMetaItemClass::Of<TMyCatalogTable>());
}

// ---- catalogue tables ----

TMyTriggers* TMyCatalogTable::GetTriggers() const {
  // A table whose database is of another class has no trigger map to ask, so the cast yields null
  // and callers treat it as having no triggers.
  auto* db = dynamic_cast<TMyCatalogDatabase*>(GetDatabase());
  return db ? db->FindTriggersOf(Name()) : nullptr;
}

void TMyCatalogTable::SetTriggersModified(bool value) {
  if (TMyTriggers* t = GetTriggers()) t->SetModified(value);
}

void TMyCatalogTable::AssignTriggers(const TMyTriggers& source) {
  auto* db = dynamic_cast<TMyCatalogDatabase*>(GetDatabase());
  if (!db) return;
  TMyTriggers& own = db->TriggersOf(Name());
  // Assigning a collection to itself must stop here, because Clear() below would empty the source
  // before it is copied.
  if (&own == &source) return;
  own.BeginUpdate();
  try {
    own.Clear();
    for (int i = 0; i < source.Count(); ++i) own.Add()->Assign(*source.GetItem(i));
  } catch (...) {
    // EndUpdate has to match BeginUpdate on the failing path too, or the collection would stay in
    // its update state.
    own.EndUpdate();
    throw;
  }
  own.EndUpdate();
}

void TMyCatalogTable::RefreshTriggers() {
  auto* db = dynamic_cast<TMyCatalogDatabase*>(GetDatabase());
  // Version 50010 is the lowest that gets its triggers read; at 50009 or below, or offline, the
  // collection is left as it is.
  if (!db || !db->GetConnected() || db->ServerVersion() <= 50009) return;
  db->TriggersOf(Name()).Refresh();
}

bool TMyCatalogTable::TriggersModified() const {
  TMyTriggers* t = GetTriggers();
  return t && t->GetModified();
}

std::string TMyCatalogTable::GetTriggersAlterSQL() const {
  std::string text;
  if (TMyTriggers* t = GetTriggers())
    for (int i = 0; i < t->Count(); ++i)
      if (std::string s = t->GetItem(i)->GetAlterSQL(); !s.empty()) text += (text.empty() ? "" : "\r\n") + s;
  return text;
}

std::vector<std::string> TMyCatalogTable::GetTriggersCreateSQL() const {
  std::vector<std::string> texts;
  if (TMyTriggers* t = GetTriggers())
    for (int i = 0; i < t->Count(); ++i) texts.push_back(t->GetItem(i)->GetCreateSQL());
  return texts;
}

bool TMyCatalogDatabase::GetModified() const {
  return TMyDatabase::GetModified() || FUDFs->GetModified() || FProcedures->GetModified() ||
         FFunctions->GetModified() || FViews->GetModified() || FEvents->GetModified();
}

// Covers the same collections as GetModified; one added there but not here could keep the database
// modified after SetModified(false).
void TMyCatalogDatabase::SetModified(bool value) {
  TMyDatabase::SetModified(value);
  FUDFs->SetModified(value);
  FProcedures->SetModified(value);
  FFunctions->SetModified(value);
  FViews->SetModified(value);
  FEvents->SetModified(value);
}

void TMyCatalogDatabase::DoRefresh() {
  TMyDatabase::DoRefresh();
  FUDFs->Refresh();
  FFunctions->Refresh();
  FProcedures->Refresh();
  FViews->Refresh();
  FEvents->Refresh();
  FTriggerList->Refresh();
  FCollations->Refresh();
}

// Picks the cheapest way to drop local edits. No modified item means only the names are read
// again, which also keeps the division below from dividing by zero. A full refresh runs when
// Count() differs from RefreshCount or the integer quotient is under 10: with 50 items, 5 modified
// give 10 and are refreshed singly, while 6 give 8 and reload everything.
void TMyCatalogDatabase::RefreshModifiedItems(TMetaCollection& collection) {
  if (!collection.GetModified()) return;
  int modified = 0;
  for (int i = 0; i < collection.Count(); ++i)
    if (collection.GetItem(i)->GetModified()) ++modified;
  if (modified == 0) {
    collection.RefreshNames();
  } else if (collection.Count() != collection.RefreshCount || collection.Count() / modified < 10) {
    collection.Refresh();
  } else {
    for (int i = 0; i < collection.Count(); ++i)
      if (collection.GetItem(i)->GetModified()) collection.GetItem(i)->Refresh();
  }
}

void TMyCatalogDatabase::CancelChanges() {
  RefreshModifiedItems(Tables());
  RefreshModifiedItems(*FUDFs);
  RefreshModifiedItems(*FFunctions);
  RefreshModifiedItems(*FProcedures);
  RefreshModifiedItems(*FViews);
  RefreshModifiedItems(*FEvents);
  RefreshModifiedItems(Reports());
  AddModification(mk::Cancelled);
}

std::string TMyCatalogDatabase::GetCreateSQL() const {
  std::string out = "CREATE DATABASE " + QuoteMyName(GetName(), this);
  const std::string clause = GetCharsetClause();
  if (!clause.empty()) out += "\r\n" + clause;
  return out + ";";
}

// Change list entries come first, in recorded order, followed by the texts of modified tables and
// then of modified UDFs, all joined by line breaks.
std::string TMyCatalogDatabase::GetAlterSQL() const {
  std::vector<std::string> pieces;
  const std::string clause = GetCharsetClause();
  const TModifyList& list = ChangeList();
  for (int i = 0; i < list.Count(); ++i) {
    const TModifyItem* r = list[i];
    switch (r->Kind) {
      // ApplyChanges never gets here, since it handles a Created entry through
      // CreateDatabaseOnServer; the case serves callers that want the text. Offline, the name is
      // quoted as for version 40001.
      case mk::Created: {
        const int32_t v = GetConnected() ? ServerVersion() : 40001;
        pieces.push_back("CREATE DATABASE " + QuoteMySQLName(GetName(), Variant(v)) +
                         (clause.empty() ? std::string() : "\r\n" + clause) + ";");
        break;
      }
      case mk::Dropped:
        pieces.push_back("DROP DATABASE " + QuoteMyName(GetName(), this) + ";");
        break;
      case mk::Altered:
        if (SupportsAlterDatabase())
          pieces.push_back("ALTER DATABASE " + QuoteMySQLName(GetName(), Variant(ServerVersion())) +
                           (clause.empty() ? std::string() : "\r\n" + clause) + ";");
        break;
      case mk::PendingStatement:
        // The text goes in as recorded, with no semicolon added, so it must bring its own
        // terminator.
        if (!r->Text.empty()) pieces.push_back(r->Text);
        break;
      default:
        break;
    }
  }
  std::vector<std::string> objects;
  for (int i = 0; i < Tables().Count(); ++i)
    if (Tables().GetItem(i)->GetModified()) {
      const std::string s = Tables().GetItem(i)->GetAlterSQL();
      if (!s.empty()) objects.push_back(s);
    }
  for (int i = 0; i < FUDFs->Count(); ++i)
    if (FUDFs->GetItem(i)->GetModified()) {
      const std::string s = FUDFs->GetItem(i)->GetAlterSQL();
      if (!s.empty()) objects.push_back(s);
    }
  std::string out = JoinStrings(pieces, "\r\n");
  const std::string tail = JoinStrings(objects, "\r\n");
  if (!out.empty() && !tail.empty()) out += "\r\n";
  return out + tail;
}

// A recorded creation goes through CreateDatabaseOnServer and no script is run; otherwise the text
// of GetAlterSQL is executed unless blank. An exception skips the base call at the end.
void TMyCatalogDatabase::ApplyChanges() {
  TModifyList& list = ChangeList();
  const int created = list.IndexOfKind(mk::Created);
  if (created >= 0) {
    CreateDatabaseOnServer();
    // Removed only after the creation succeeded, so a failure leaves the entry in place for
    // another attempt.
    list.Delete(created);
  } else {
    const std::string sql = GetAlterSQL();
    if (!Trim(sql).empty()) ExecuteScript(sql);
  }
  TMetaObject::ApplyChanges();
}

// Works over a temporary host object set up by ApplyToHost, not over this database's own
// connection, and disconnects it on success and on failure.
void TMyCatalogDatabase::CreateDatabaseOnServer() {
  auto host = std::make_unique<TMyHost>();
  ApplyToHost(host.get());
  try {
    if (!host->GetConnected()) host->Connect();
    host->CreateDatabase(GetName(), DatabaseCharset(), DatabaseCollation());
  } catch (...) {
    if (host->GetConnected()) host->Disconnect();
    throw;
  }
  if (host->GetConnected()) host->Disconnect();
}

void TMyCatalogDatabase::ReadCollationList() {
  FCollations->Refresh();
}

void TMyCatalogDatabase::ClearServerObjectCollections() {
  if (FDestroying) return;
  // This destroys the per-table collections, so pointers from GetTableTriggers or FindTriggersOf
  // become invalid; the collections below are only emptied and stay usable.
  FTriggers.clear();
  FUDFs->Clear();
  FProcedures->Clear();
  FFunctions->Clear();
  FViews->Clear();
  FEvents->Clear();
  FTriggerList->Clear();
  FCollations->Clear();
}

void TMyDatabases::GetHostList(TStringList& strings, bool alwaysWithPort) const {
  strings.Clear();
  for (int i = 0; i < Count(); ++i) {
    const TMetaDatabase* db = TMetaDatabases::GetItem(i);
    const std::string port = db->GetPort();
    // For host db1, port 3306 gives "db1" and port 3307 gives "db1:3307"; with alwaysWithPort the
    // first becomes "db1:3306".
    const std::string entry = !alwaysWithPort && port == "3306" ? db->GetHost() : db->GetHost() + ":" + port;
    if (strings.IndexOf(entry) >= 0) continue;
    int64_t n = 0;
    if (!TryStrToInt64(port, n)) n = 3306;
    // The pointer slot carries the port number itself, 3306 if the text is not a number, so it
    // must be cast back and never dereferenced or freed.
    strings.AddObject(entry, reinterpret_cast<void*>(static_cast<intptr_t>(n)));
  }
}
