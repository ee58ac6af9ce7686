#include "BaseMetaDatabase.h"

#include "TextUtils.h"

namespace {

// Frees a collection of an object being destroyed; items run their destruction steps while
// the collection is whole. A destructor cannot pass an error on.
template <class C>
void FreeOwned(std::unique_ptr<C>& coll) {
  if (!coll) return;
  try {
    coll->Clear();
  } catch (const std::exception&) {
    // The owner is being destroyed: the items go with the collection all the same.
  }
  coll.reset();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Fields, indexes, foreign keys

void TMetaField::SetPrecision(int32_t value) {
  if (value == FPrecision) return;
  FPrecision = value;
  AddModification(mk::Altered);
}

void TMetaField::SetSize(int32_t value) {
  if (value == FSize) return;
  FSize = value;
  AddModification(mk::Altered);
}

void TMetaField::Assign(const TPersistent& source) {
  TMetaItem::Assign(source);
  if (auto* src = dynamic_cast<const TMetaField*>(&source)) {
    FSize = src->FSize;
    FPrecision = src->FPrecision;
    UseDimension = src->UseDimension;
  }
}

void TMetaIndex::SetUnique(bool value) {
  if (value == FUnique) return;
  FUnique = value;
  AddModification(mk::Altered);
}

void TMetaIndex::Assign(const TPersistent& source) {
  TMetaItem::Assign(source);
  if (auto* src = dynamic_cast<const TMetaIndex*>(&source)) FUnique = src->FUnique;
}

void TMetaForeignKey::SetKeyColumns(const TStringList& value) {
  if (&value == &FKeyColumns) return;
  FKeyColumns.Assign(value);
  AddModification(mk::Altered);
}

void TMetaForeignKey::SetForeignKeyColumns(const TStringList& value) {
  if (&value == &FForeignKeyColumns) return;
  FForeignKeyColumns.Assign(value);
  AddModification(mk::Altered);
}

void TMetaForeignKey::SetForeignTableName(const std::string& value) {
  if (value == FForeignTableName) return;
  FForeignTableName = value;
  AddModification(mk::Altered);
}

void TMetaForeignKey::Assign(const TPersistent& source) {
  TMetaItem::Assign(source);
  if (auto* src = dynamic_cast<const TMetaForeignKey*>(&source)) {
    FForeignTableName = src->FForeignTableName;
    FForeignKeyColumns.Assign(src->FForeignKeyColumns);
    FKeyColumns.Assign(src->FKeyColumns);
  }
}

void TMetaFields::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TMetaFields*>(&source))
    CopyCollectionItems(*this, *src);
  else
    TMetaItemsCollection::Assign(source);
}

void TMetaIndices::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TMetaIndices*>(&source))
    CopyCollectionItems(*this, *src);
  else
    TMetaItemsCollection::Assign(source);
}

void TMetaForeignKeys::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TMetaForeignKeys*>(&source))
    CopyCollectionItems(*this, *src);
  else
    TMetaItemsCollection::Assign(source);
}

void TMetaTables::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TMetaTables*>(&source))
    CopyCollectionItems(*this, *src);
  else
    TMetaItemsCollection::Assign(source);
}

// ---------------------------------------------------------------------------------------
// TMetaTable

TMetaTable::~TMetaTable() {
  FreeCollections();
}

void TMetaTable::FreeCollections() {
  FDestroying = true;
  FreeOwned(FIndices);
  FreeOwned(FFields);
}

TMetaFields& TMetaTable::Fields() const {
  if (!FFields) {
    FFields = const_cast<TMetaTable*>(this)->CreateFields();
    if (!FFields) throw Exception("Table \"" + FName + "\" made no columns collection");
  }
  return *FFields;
}

TMetaIndices& TMetaTable::Indices() const {
  if (!FIndices) {
    FIndices = const_cast<TMetaTable*>(this)->CreateIndices();
    if (!FIndices) throw Exception("Table \"" + FName + "\" made no index collection");
  }
  return *FIndices;
}

std::unique_ptr<TMetaFields> TMetaTable::CreateFields() {
  return std::make_unique<TMetaFields>(this);
}
std::unique_ptr<TMetaIndices> TMetaTable::CreateIndices() {
  return std::make_unique<TMetaIndices>(this);
}

std::string TMetaTable::GetFieldList() const {
  std::string result;
  for (int i = 0; i < Fields().Count(); ++i) {
    if (i > 0) result += ", ";
    result += Fields().GetItem(i)->GetName();
  }
  return result;
}

void TMetaTable::CopyDataFrom(TMetaTable*) {
  throw Exception("Abstract operation " + ClassName() + ".CopyDataFrom called for table \"" + FName + "\"");
}

TMetaItemsCollection* TMetaTable::GetItemsOf(const std::type_info& itemClass) const {
  if (itemClass == typeid(TMetaField)) return &Fields();
  if (itemClass == typeid(TMetaIndex)) return &Indices();
  return nullptr;
}

bool TMetaTable::GetModified() const {
  if (TMetaItem::GetModified()) return true;
  for (int i = 0; i < Fields().Count(); ++i)
    if (Fields().GetItem(i)->GetModified()) return true;
  for (int i = 0; i < Indices().Count(); ++i)
    if (Indices().GetItem(i)->GetModified()) return true;
  return false;
}

void TMetaTable::DoRefresh() {
  TMetaItem::DoRefresh();
  Fields().Refresh();
  Indices().Refresh();
}

void TMetaTable::SetModified(bool value) {
  TMetaItem::SetModified(value);
  if (value) return;
  for (int i = 0; i < Fields().Count(); ++i)
    if (Fields().GetItem(i)->GetModified()) Fields().GetItem(i)->SetModified(false);
  for (int i = 0; i < Indices().Count(); ++i)
    if (Indices().GetItem(i)->GetModified()) Indices().GetItem(i)->SetModified(false);
}

void TMetaTable::Assign(const TPersistent& source) {
  TMetaItem::Assign(source);
  if (auto* src = dynamic_cast<const TMetaTable*>(&source)) {
    Fields().Assign(src->Fields());
    Indices().Assign(src->Indices());
  }
}

TMetaField* TMetaTable::FindField(const std::string& name) const {
  int i = Fields().IndexOfQualifiedName(name);
  return i >= 0 ? Fields().GetItem(i) : nullptr;
}

// ---------------------------------------------------------------------------------------
// TMetaDatabase

TMetaDatabase::TMetaDatabase() = default;

TMetaDatabase::~TMetaDatabase() {
  FreeCollections();
}

void TMetaDatabase::FreeCollections() {
  FDestroying = true;
  FreeOwned(FTables);
  FreeOwned(FReports);
  for (auto& object : FAuxiliary) object.reset();
}

void TMetaDatabase::CheckAuxiliarySlot(int slot) {
  if (slot < 0 || slot >= kAuxiliaryObjectSlots)
    throw Exception("List index is out of bounds (" + std::to_string(slot) + ")");
}

TMetaDatabase::TAuxiliaryObjectClass TMetaDatabase::GetAuxiliaryObjectClass(int slot) const {
  CheckAuxiliarySlot(slot);
  return nullptr;
}

TPersistent* TMetaDatabase::AuxiliaryObject(int slot) const {
  CheckAuxiliarySlot(slot);
  if (!FAuxiliaryMade[slot] && !FDestroying) {
    FAuxiliaryMade[slot] = true;
    if (TAuxiliaryObjectClass make = GetAuxiliaryObjectClass(slot))
      FAuxiliary[slot] = make(const_cast<TMetaDatabase&>(*this));
  }
  return FAuxiliary[slot].get();
}

int TMetaDatabase::GetAuxiliaryObjectCount() const {
  int n = 0;
  for (const auto& object : FAuxiliary) n += object ? 1 : 0;
  return n;
}

const TPropTable* TMetaDatabase::Published() const {
  static const TPropTable table(nullptr,
                                {
                                    Prop::String<TMetaDatabase>(
                                        "OnBeforeDisconnect", [](const TMetaDatabase&) { return std::string(); },
                                        [](TMetaDatabase&, const std::string&) {}, TPropKind::Method),
                                });
  return &table;
}

TMetaTables& TMetaDatabase::Tables() const {
  if (!FTables) {
    FTables = const_cast<TMetaDatabase*>(this)->CreateTables();
    if (!FTables) throw Exception("Database \"" + FName + "\" made no tables collection");
  }
  return *FTables;
}

TMetaReports& TMetaDatabase::Reports() const {
  if (!FReports) {
    FReports = const_cast<TMetaDatabase*>(this)->CreateReports();
    if (!FReports) throw Exception("Database \"" + FName + "\" made no reports collection");
  }
  return *FReports;
}

void TMetaDatabase::SetAlias(const std::string& value) {
  if (value == FAlias) return;
  if (auto* dbs = dynamic_cast<TMetaDatabases*>(GetCollection())) {
    TMetaDatabase* other = dbs->FindByAlias(value);
    if (other && other != this) throw Exception(Format("Database with alias '%s' already exists", value));
  }
  FAlias = value;
}

int32_t TMetaDatabase::QueryInterface(const std::string& iid, void** obj) {
  void* entry = GetInterfaceEntry(iid);
  if (obj) *obj = entry;
  return entry ? kS_OK : kE_NOINTERFACE;
}

void* TMetaDatabase::GetInterfaceEntry(const std::string&) {
  return nullptr;
}

std::unique_ptr<TMetaTables> TMetaDatabase::CreateTables() {
  return std::make_unique<TMetaTables>(this);
}
std::unique_ptr<TMetaReports> TMetaDatabase::CreateReports() {
  return std::make_unique<TMetaReports>(this);
}
std::unique_ptr<TToDoItems> TMetaDatabase::CreateToDoItems() {
  return std::make_unique<TToDoItems>();
}

void TMetaDatabase::InitHost(THost* host) {
  if (!host) return;
  host->SetHostName(GetHost());
  host->SetUserName(GetLogin());
  host->SetPassword(GetPassword());
  host->UseTransactions = UseTransactions;
}

bool TMetaDatabase::DoConnect() {
  if (!GetLoginPrompt()) return true;
  std::string user = GetLogin(), password;
  if (!ShowMetaLoginDialog(GetName(), user, password)) return false;
  SetLogin(user);
  SetPassword(password);
  return true;
}

bool TMetaDatabase::DoDisconnect() {
  ChangeList().Clear();
  Tables().Clear();
  Reports().Clear();
  return ChangeList().Count() == 0;
}

namespace {
[[noreturn]] void Abstract(const TMetaDatabase& db, const char* op) {
  throw Exception("Abstract operation " + db.ClassName() + "." + op + " called for database \"" + db.GetName() + "\"");
}
}  // namespace

void TMetaDatabase::ExecSQL(const std::string&) {
  Abstract(*this, "ExecSQL");
}
void TMetaDatabase::ExecuteScript(const std::string&) {
  Abstract(*this, "ExecuteScript");
}
std::string TMetaDatabase::GetQuoteFormat() const {
  Abstract(*this, "GetQuoteFormat");
}
std::string TMetaDatabase::GetPort() const {
  Abstract(*this, "GetPort");
}
void TMetaDatabase::SetPort(const std::string&) {
  Abstract(*this, "SetPort");
}

void TMetaDatabase::SetLogin(const std::string& value) {
  if (value == FLogin) return;
  FLogin = value;
  AddModification(mk::Altered);
}

void TMetaDatabase::SetPassword(const std::string& value) {
  if (value == FPassword) return;
  FPassword = value;
  AddModification(mk::Altered);
}

bool TMetaDatabase::UsesSchemas(const TMetaItemsCollection*) const {
  return false;
}

TMetaItemsCollection* TMetaDatabase::GetObjectCollection(int index) const {
  throw Exception("List index is out of bounds (" + std::to_string(index) + ")");
}

void TMetaDatabase::AssignSettings(const TMetaDatabase& source) {
  FAlias = source.FAlias;
  FName = source.FName;
  FHost = source.GetHost();
  FLogin = source.GetLogin();
  FPassword = source.GetPassword();
  FLoginPrompt = source.GetLoginPrompt();
  UseTransactions = source.UseTransactions;
  RefreshOnConnect = source.RefreshOnConnect;
}

void TMetaDatabase::ApplyToHost(THost* host) {
  if (!host) return;
  const bool wasConnected = host->GetConnected();
  if (wasConnected) host->SetConnected(false);
  try {
    InitHost(host);
  } catch (...) {
    if (wasConnected) host->SetConnected(true);
    throw;
  }
  if (wasConnected) host->SetConnected(true);
}

bool TMetaDatabase::GetModified() const {
  return TMetaObject::GetModified() || Tables().GetModified() || Reports().GetModified();
}

void TMetaDatabase::DoRefresh() {
  TMetaObject::DoRefresh();
  if (Tables().GetModified()) Tables().Refresh();
  if (Reports().GetModified()) Reports().Refresh();
}

void TMetaDatabase::SetModified(bool value) {
  TMetaObject::SetModified(value);
  Tables().SetModified(false);
  Reports().SetModified(false);
}

void TMetaDatabase::Assign(const TPersistent& source) {
  TMetaObject::Assign(source);
  auto* src = dynamic_cast<const TMetaDatabase*>(&source);
  if (!src) return;
  Tables().Assign(src->Tables());
  Reports().Assign(src->Reports());
  FAlias = src->FAlias;
  FHost = src->GetHost();
  FLogin = src->GetLogin();
  FPassword = src->GetPassword();
  FLoginPrompt = src->GetLoginPrompt();
  UseTransactions = src->UseTransactions;
  RefreshOnConnect = src->RefreshOnConnect;
}

TMetaTable* TMetaDatabase::FindTable(const std::string& name, bool refreshIfExpired) const {
  TMetaTable* table = Tables().FindByName(name);
  if (table && refreshIfExpired) table->RefreshIfExpired();
  return table;
}

TMetaItemsCollection* TMetaDatabase::GetTableCollection(const std::type_info& itemClass, const std::string& tableName,
                                                        bool refresh) const {
  TMetaTable* table = FindTable(tableName);
  if (!table) return nullptr;
  TMetaItemsCollection* coll = table->GetItemsOf(itemClass);
  if (coll && refresh) coll->RefreshIfExpired();
  return coll;
}

TMetaFields* TMetaDatabase::GetTableFields(const std::string& tableName, bool refresh) const {
  return static_cast<TMetaFields*>(GetTableCollection(typeid(TMetaField), tableName, refresh));
}

TMetaField* TMetaDatabase::FindTableField(const std::string& tableName, const std::string& fieldName,
                                          bool refresh) const {
  TMetaFields* fields = GetTableFields(tableName, refresh);
  return fields ? fields->FindByName(fieldName) : nullptr;
}

bool TMetaDatabase::Connect() {
  return DoConnect();
}

bool TMetaDatabase::Disconnect() {
  if (OnBeforeDisconnect) OnBeforeDisconnect(this);
  return DoDisconnect();
}

// ---------------------------------------------------------------------------------------
// TMetaDatabases

void TMetaDatabases::GetHostList(TStringList& strings, bool) const {
  strings.Clear();
  for (int i = 0; i < Count(); ++i) {
    const std::string host = GetItem(i)->GetHost();
    bool present = false;
    for (int j = 0; j < strings.Count() && !present; ++j) present = strings[j] == host;
    if (!present) strings.Add(host);
  }
}

int TMetaDatabases::IndexOfAlias(const std::string& alias) const {
  for (int i = 0; i < Count(); ++i)
    if (GetItem(i)->Alias() == alias) return i;
  return -1;
}

TMetaDatabase* TMetaDatabases::FindByAlias(const std::string& alias) const {
  int i = IndexOfAlias(alias);
  return i >= 0 ? GetItem(i) : nullptr;
}

// ---------------------------------------------------------------------------------------
// TManagerDatabase

const std::vector<std::string>& DatabaseFontCharsetNames() {
  static const std::vector<std::string> names = {
      "dfcDEFAULT_CHARSET",     "dfcANSI_CHARSET",       "dfcSYMBOL_CHARSET",  "dfcMAC_CHARSET",
      "dfcSHIFTJIS_CHARSET",    "dfcHANGEUL_CHARSET",    "dfcJOHAB_CHARSET",   "dfcGB2312_CHARSET",
      "dfcCHINESEBIG5_CHARSET", "dfcGREEK_CHARSET",      "dfcTURKISH_CHARSET", "dfcVIETNAMESE_CHARSET",
      "dfcHEBREW_CHARSET",      "dfcARABIC_CHARSET",     "dfcBALTIC_CHARSET",  "dfcRUSSIAN_CHARSET",
      "dfcTHAI_CHARSET",        "dfcEASTEUROPE_CHARSET", "dfcOEM_CHARSET"};
  return names;
}

TManagerDatabase::TManagerDatabase() = default;

TManagerDatabase::~TManagerDatabase() {
  FToDoItems.reset();
  FTreeHiddenObjs.Clear();
  FreeCollections();
}

const TPropTable* TManagerDatabase::Published() const {
  static const TPropTable table(
      TMetaDatabase::Published(),
      {
          Prop::Boolean<TManagerDatabase>("RefreshOnConnect", &TManagerDatabase::RefreshOnConnect),
          Prop::Boolean<TManagerDatabase>("AskedNotToRefreshOnConnect", &TManagerDatabase::AskedNotToRefreshOnConnect),
      });
  return &table;
}

TToDoItems& TManagerDatabase::ToDoItems() const {
  if (!FToDoItems) {
    FToDoItems = const_cast<TManagerDatabase*>(this)->CreateToDoItems();
    if (!FToDoItems) throw Exception("Database \"" + FName + "\" made no to-do list");
  }
  return *FToDoItems;
}

void TManagerDatabase::SetToDoItems(const TToDoItems& value) {
  if (&value != &ToDoItems()) ToDoItems().Assign(value);
}

void TManagerDatabase::SetTreeHiddenObjs(const TStringList& value) {
  if (&value != &FTreeHiddenObjs) FTreeHiddenObjs.Assign(value);
}

void TManagerDatabase::CopyManagerFields(const TManagerDatabase& src) {
  SQLLog = src.SQLLog;
  AutoConnect = src.AutoConnect;
  MetaLog = src.MetaLog;
  DBFontCharset = src.DBFontCharset;
  ImportDir = src.ImportDir;
  ExportDir = src.ExportDir;
  MetaDir = src.MetaDir;
  ReportDir = src.ReportDir;
  HTMLDir = src.HTMLDir;
  BackupDir = src.BackupDir;
  MetaLogFile = src.MetaLogFile;
  SQLLogFile = src.SQLLogFile;
  ExportLastDir = src.ExportLastDir;
  ImportLastDir = src.ImportLastDir;
  FTreeHiddenObjs.Assign(src.FTreeHiddenObjs);
}

void TManagerDatabase::Assign(const TPersistent& source) {
  TMetaDatabase::Assign(source);
  if (auto* src = dynamic_cast<const TManagerDatabase*>(&source)) {
    CopyManagerFields(*src);
    ToDoItems().Assign(src->ToDoItems());
  }
}

void TManagerDatabase::AssignSettings(const TMetaDatabase& source) {
  if (auto* src = dynamic_cast<const TManagerDatabase*>(&source)) CopyManagerFields(*src);
  TMetaDatabase::AssignSettings(source);
}

void TManagerDatabases::Assign(const TPersistent& source) {
  TMetaDatabases::Assign(source);
  if (auto* src = dynamic_cast<const TManagerDatabases*>(&source)) Encrypted = src->Encrypted;
}

void TManagerDatabases::DoRefresh() {
  for (int i = 0; i < Count(); ++i) GetItem(i)->Refresh();
}
