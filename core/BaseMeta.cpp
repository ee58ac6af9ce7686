#include "BaseMeta.h"

#include <chrono>

#include "BaseMetaDatabase.h"
#include "TextUtils.h"

// ---------------------------------------------------------------------------------------
// Ticks

namespace {

std::function<uint32_t()>& TickSource() {
  static std::function<uint32_t()> source;
  return source;
}

// The collection whose CreateItem is constructing an item on this thread.
thread_local TCollection* tlsConstructingCollection = nullptr;

bool IsAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

bool SameNameText(const std::string& a, const std::string& b, bool exact) {
  if (a == b) return true;
  if (exact) return false;
  if (IsAscii(a) && IsAscii(b)) return a.size() == b.size() && SameText(a, b);
  return Utf8Lower(a) == Utf8Lower(b);
}

// Signed distance from a stored tick to now, across a wrap of the 32-bit counter.
int64_t Elapsed(uint32_t now, uint32_t tick) {
  return static_cast<int64_t>(now) - static_cast<int64_t>(tick);
}

bool Expired(uint32_t tick, int interval) {
  const int64_t elapsed = Elapsed(MetaTickCount(), tick);
  return elapsed > interval || elapsed < -2000;
}

// Splits a qualified text at the first separator before any "(" with text after it.
bool SplitQualified(const std::string& text, const std::string& sep, std::string& schema, std::string& name) {
  if (sep.empty()) return false;
  size_t at = text.find(sep);
  if (at == std::string::npos) return false;
  size_t paren = text.find('(');
  if (paren != std::string::npos && paren < at) return false;
  if (at + sep.size() >= text.size()) return false;
  schema = text.substr(0, at);
  name = text.substr(at + sep.size());
  return true;
}

}  // namespace

std::string QuoteWithFormat(const std::string& format, const std::string& name) {
  const size_t at = format.find("%s");
  if (at == std::string::npos) return format;
  const std::string closing = format.substr(at + 2);
  std::string part = name;
  if (closing.size() == 1) part = StringReplace(name, closing, closing + closing);
  return format.substr(0, at) + part + closing;
}

uint32_t MetaTickCount() {
  auto& source = TickSource();
  if (source) return source();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  uint32_t tick = static_cast<uint32_t>(ms.count());
  return tick == 0 ? 1 : tick;  // 0 means "never"
}

void SetMetaTickSource(std::function<uint32_t()> source) {
  TickSource() = std::move(source);
}

// ---------------------------------------------------------------------------------------
// TClassCollection

std::unique_ptr<TCollectionItem> TClassCollection::CreateItem() const {
  if (!FItemClass.Create) throw Exception("Collection " + ClassName() + " has no item class");
  TCollection* previous = tlsConstructingCollection;
  tlsConstructingCollection = const_cast<TClassCollection*>(this);
  try {
    auto item = FItemClass.Create();
    tlsConstructingCollection = previous;
    return item;
  } catch (...) {
    tlsConstructingCollection = previous;
    throw;
  }
}

// ---------------------------------------------------------------------------------------
// TMetaNamedItem

void TMetaNamedItem::SetSchema(const std::string& value) {
  FSchema = value;
}

std::string TMetaNamedItem::GetNameSuffix(bool) const {
  return {};
}

std::string TMetaNamedItem::GetQualifiedName(bool quoted, bool withSuffix) const {
  auto* coll = dynamic_cast<TMetaNamedItemCollection*>(Collection());
  std::string fmt = coll ? coll->GetNameFormat() : "%s";
  auto q = [&](const std::string& part) { return quoted ? QuoteWithFormat(fmt, part) : part; };
  std::string result;
  if (!FSchema.empty() && coll && coll->UsesSchemas())
    result = q(FSchema) + coll->GetSeparator() + q(FName);
  else
    result = q(FName);
  if (withSuffix) result += GetNameSuffix(quoted);
  return result;
}

void TMetaNamedItem::Assign(const TPersistent& source) {
  auto* src = dynamic_cast<const TMetaNamedItem*>(&source);
  if (!src) return;
  FName = src->FName;
  SetSchema(src->FSchema);
}

// ---------------------------------------------------------------------------------------
// TMetaNamedItemCollection

bool TMetaNamedItemCollection::GetModified() const {
  return Count() != RefreshCount;
}

void TMetaNamedItemCollection::SetModified(bool value) {
  if (!value) RefreshCount = Count();
}

std::string TMetaNamedItemCollection::GetSeparator() const {
  return ".";
}
std::string TMetaNamedItemCollection::GetNameFormat() const {
  return "%s";
}
bool TMetaNamedItemCollection::IsCaseSensitive() const {
  return true;
}
bool TMetaNamedItemCollection::UsesSchemas() const {
  return false;
}

TMetaNamedItem* TMetaNamedItemCollection::FindItem(const std::string& name, const std::string& schema,
                                                   bool ignoreCase) const {
  const bool exact = IsCaseSensitive() && !ignoreCase;
  const bool schemas = UsesSchemas();
  TMetaNamedItem* last = nullptr;
  for (int i = 0; i < Count(); ++i) {
    TMetaNamedItem* item = GetItem(i);
    if (!SameNameText(item->Name(), name, exact)) continue;
    if (schemas && !schema.empty() && !SameNameText(item->Schema(), schema, exact)) continue;
    if (item->Name() == name) return item;
    last = item;
  }
  return last;
}

TMetaNamedItem* TMetaNamedItemCollection::FindByName(const std::string& text) const {
  if (!UsesSchemas()) return FindItem(text, "", false);
  const std::string sep = GetSeparator();
  std::string schema, name = text;
  if (!SplitQualified(text, sep, schema, name)) {
    schema.clear();
    name = text;
  }
  TMetaNamedItem* found = FindItem(name, schema, false);
  if (!found) {
    size_t at = name.find(sep);
    if (!sep.empty() && at != std::string::npos) {
      schema += sep + name.substr(0, at);
      name = name.substr(at + sep.size());
      found = FindItem(name, schema, false);
    }
  }
  return found;
}

int TMetaNamedItemCollection::IndexOfName(const std::string& name, const std::string& schema) const {
  TMetaNamedItem* item = Find(name, schema);
  return item ? item->Index() : -1;
}

int TMetaNamedItemCollection::IndexOfQualifiedName(const std::string& text) const {
  TMetaNamedItem* item = FindByName(text);
  return item ? item->Index() : -1;
}

TMetaNamedItem* TMetaNamedItemCollection::FindByLowerName(const std::string& lowerText) const {
  for (int i = 0; i < Count(); ++i)
    if (Utf8Lower(GetItem(i)->Name()) == lowerText) return GetItem(i);
  return nullptr;
}

TMetaNamedItem* TMetaNamedItemCollection::SortItem(TMetaNamedItem* item) {
  const int index = item->Index();
  if (index < 0) return item;
  int pos = -1;
  for (int i = 0; i < Count(); ++i) {
    if (i == index) continue;
    TMetaNamedItem* other = GetItem(i);
    if (other->Name() > item->Name() || (other->Name() == item->Name() && other->Schema() > item->Schema())) {
      pos = i;
      break;
    }
  }
  if (pos < 0 || pos == index + 1) return item;
  auto* created = static_cast<TMetaNamedItem*>(TCollection::Insert(pos));
  created->Assign(*item);
  if (auto* obj = dynamic_cast<TMetaObject*>(created)) obj->ChangeList().Clear();
  const int oldIndex = item->Index();
  if (auto* meta = dynamic_cast<TMetaCollection*>(this))
    meta->Delete(oldIndex);
  else
    TCollection::Delete(oldIndex);
  return created;
}

// ---------------------------------------------------------------------------------------
// TRefreshableMetaCollection

bool TRefreshableMetaCollection::OwnerIsNew() const {
  auto* owner = dynamic_cast<TMetaObject*>(GetOwner());
  return owner && owner->ChangeList().HasKind(mk::Created);
}

int TRefreshableMetaCollection::GetRefreshInterval() const {
  auto* owner = dynamic_cast<TMetaObject*>(GetOwner());
  return owner ? owner->GetRefreshInterval() : kDefaultRefreshInterval;
}

TMetaRepository* TRefreshableMetaCollection::GetRepository() const {
  auto* owner = dynamic_cast<TMetaObject*>(GetOwner());
  return owner ? owner->GetRepository() : nullptr;
}

void TRefreshableMetaCollection::Refresh() {
  if (Refreshing) return;
  const bool wasLoaded = IsNamesRefreshed();
  RefreshStopped = false;
  WithFlagSet(Refreshing, [this] { DoRefresh(); });
  RefreshCount = Count();
  const uint32_t tick = MetaTickCount();
  RefreshTickFull = tick;
  RefreshTickNames = tick;
  if (Count() > 0 && dynamic_cast<TMetaObject*>(TCollection::GetItem(0)))
    for (int i = 0; i < Count(); ++i)
      if (auto* obj = dynamic_cast<TMetaObject*>(TCollection::GetItem(i))) obj->RefreshTick = tick;
  if (TMetaRepository* repo = GetRepository(); repo && repo->OnCollectionRefreshed)
    repo->OnCollectionRefreshed(this, !wasLoaded, false);
}

void TRefreshableMetaCollection::RefreshNames() {
  if (Refreshing || RefreshingNames) return;
  const bool wasLoaded = IsNamesRefreshed();
  Refreshing = true;
  RefreshingNames = true;
  RefreshStopped = false;
  try {
    DoRefreshNames();
  } catch (...) {
    Refreshing = false;
    RefreshingNames = false;
    throw;
  }
  Refreshing = false;
  RefreshingNames = false;
  RefreshCount = Count();
  RefreshTickNames = MetaTickCount();
  if (TMetaRepository* repo = GetRepository(); repo && repo->OnCollectionRefreshed)
    repo->OnCollectionRefreshed(this, !wasLoaded, true);
}

void TRefreshableMetaCollection::RefreshIfNeeded() {
  if (IsRefreshed() || OwnerIsNew() || Refreshing) return;
  Refresh();
}

void TRefreshableMetaCollection::RefreshNamesIfNeeded() {
  if (IsNamesRefreshed() || Refreshing || OwnerIsNew()) return;
  RefreshNames();
}

void TRefreshableMetaCollection::RefreshIfExpired() {
  if (!IsRefreshed() || Expired(RefreshTickFull, GetRefreshInterval())) Refresh();
}

void TRefreshableMetaCollection::SetRefreshed(bool value) {
  if (value) return;
  RefreshTickFull = 0;
  RefreshTickNames = 0;
}

void TRefreshableMetaCollection::DoRefreshBegin(int rowCount) {
  if (OnRefreshBegin) OnRefreshBegin(this, rowCount);
}

bool TRefreshableMetaCollection::DoRefreshItem(TCollectionItem* item, int rowNo) {
  bool stop = false;
  if (OnRefreshItem) OnRefreshItem(item, rowNo, stop);
  if (stop) RefreshStopped = true;
  return stop;
}

void TRefreshableMetaCollection::DoRefreshEnd() {
  if (OnRefreshEnd) OnRefreshEnd(this);
}

// ---------------------------------------------------------------------------------------
// TModifyList

TModifyItem* TModifyList::Items(int i) const {
  if (i < 0 || i >= Count()) throw Exception("Change list index out of bounds (" + std::to_string(i) + ")");
  return FItems[i].get();
}

void TModifyList::Delete(int i) {
  Items(i);
  FItems.erase(FItems.begin() + i);
}

std::unique_ptr<TModifyItem> TModifyList::ItemClass(uint8_t kind, const std::string& text) const {
  return std::make_unique<TModifyItem>(kind, text);
}

TModifyItem* TModifyList::Find(uint8_t kind, const std::string& text) const {
  for (const auto& r : FItems)
    if (r->Kind == kind && (text.empty() || r->Text == text)) return r.get();
  return nullptr;
}

bool TModifyList::CanAdd(uint8_t kind, const std::string& text) {
  bool accept = true;
  if (Find(kind, text))
    accept = false;
  else if (kind == mk::None || kind == mk::None9)
    accept = false;
  else if (HasKind(mk::Created) && kind != mk::Dropped && kind != mk::PendingStatement && kind != mk::CommentChanged)
    accept = false;
  else if (text.empty() && kind != mk::Created && kind != mk::CommentChanged)
    accept = false;
  else if (kind == mk::Refreshed || kind == mk::Applied || kind == mk::Cancelled)
    accept = false;
  else if (kind == mk::DefinitionChanged && HasKind(mk::DefinitionChanged))
    accept = false;
  if (kind == mk::Dropped || kind == mk::Refreshed || kind == mk::Applied || kind == mk::Cancelled) Clear();
  return accept;
}

int TModifyList::Add(uint8_t kind, const std::string& text) {
  if (!CanAdd(kind, text)) return -1;
  return AddItem(ItemClass(kind, text));
}

int TModifyList::AddItem(std::unique_ptr<TModifyItem> record) {
  if (!record || !CanAdd(record->Kind, record->Text)) return -1;
  FItems.push_back(std::move(record));
  return Count() - 1;
}

int TModifyList::IndexOfKind(uint8_t kind) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i]->Kind == kind) return i;
  return -1;
}

// ---------------------------------------------------------------------------------------
// TMetaObject

TMetaObject::TMetaObject() : FChangeList(std::make_unique<TModifyList>()) {
  FConstructionCollection = tlsConstructingCollection;
  tlsConstructingCollection = nullptr;
  TMetaRepository* repo = GetRepository();
  if (!(repo && repo->AddingDatabase())) AddModification(mk::Created);
}

TMetaObject::~TMetaObject() {
  if (!FDestructionDone && DropOnDestroy) AddModification(mk::Dropped);
}

void TMetaObject::BeforeDestruction() {
  if (FDestructionDone) return;
  FDestructionDone = true;
  if (DropOnDestroy) AddModification(mk::Dropped);
  // Objects discarded by a read (or with their parent) leave nothing pending.
  TMetaObject* parent = GetParentObject();
  if (parent && !AnyParentDestroying() && !IsLoading()) {
    std::string sql = GetAlterSQL();
    if (!sql.empty()) MarkChildDeleted(parent, sql);
  }
}

bool TMetaObject::AnyParentDestroying() const {
  for (TMetaObject* p = GetParentObject(); p; p = p->GetParentObject())
    if (p->FDestroying || p->FDestructionDone) return true;
  return false;
}

std::string TMetaObject::GetCreateSQL() const {
  return {};
}
bool TMetaObject::GetModified() const {
  return FChangeList->Count() > 0;
}
std::string TMetaObject::GetName() const {
  return FName;
}
std::string TMetaObject::GetAlterSQL() const {
  return {};
}
std::string TMetaObject::GetRestoreSQL() const {
  return {};
}
std::string TMetaObject::GetComment() const {
  return FComment;
}
std::string TMetaObject::GetDropSQL(const std::string&) const {
  return {};
}

void TMetaObject::DoRefresh() {
  AddModification(mk::Refreshed);
  FSavedSchema.clear();
}

void TMetaObject::ApplyChanges() {
  AddModification(mk::Applied);
  ResetChangeFlags();
}

void TMetaObject::CancelChanges() {
  if (!FChangeList->HasKind(mk::Created)) {
    if (FChangeList->HasKind(mk::Rename)) {
      std::string old = GetOldName();
      if (old != FName && !old.empty()) SetName(old);
    }
    if (FChangeList->HasKind(mk::Moved) && FSavedSchema != FSchema && !FSavedSchema.empty()) SetSchema(FSavedSchema);
    Refresh();
  }
  AddModification(mk::Cancelled);
}

void TMetaObject::SetModified(bool value) {
  if (value) return;
  FChangeList->Clear();
  ResetChangeFlags();
}

void TMetaObject::SetName(const std::string& value) {
  if (value == FName) return;
  AddModification(mk::Rename);  // records the name before the change
  FName = Trim(value);
}

void TMetaObject::SetComment(const std::string& value) {
  if (value != FComment) FComment = value;
}

int TMetaObject::GetRefreshInterval() const {
  TMetaObject* parent = GetParentObject();
  return parent ? parent->GetRefreshInterval() : kDefaultRefreshInterval;
}

std::string TMetaObject::GetOldName() const {
  if (TModifyItem* r = FChangeList->Find(mk::Rename, "")) return r->Text;
  return FName;
}

void TMetaObject::SetSchema(const std::string& value) {
  if (value == FSchema) return;
  if (FSavedSchema.empty()) FSavedSchema = FSchema;
  FSchema = value;
}

void TMetaObject::Assign(const TPersistent& source) {
  TMetaNamedItem::Assign(source);
  if (auto* src = dynamic_cast<const TMetaObject*>(&source)) SetName(src->FName);
}

void TMetaObject::AddModification(uint8_t kind) {
  if (IsLoading() && kind != mk::Refreshed) return;
  FLastChangeKind = kind;
  FChangeList->Add(kind, FName);
}

bool TMetaObject::IsLoading() const {
  if (FRefreshing) return true;
  if (auto* coll = dynamic_cast<TRefreshableMetaCollection*>(GetCollection()); coll && coll->Refreshing) return true;
  TMetaObject* parent = GetParentObject();
  return parent && parent->IsLoading();
}

void TMetaObject::Refresh() {
  WithFlagSet(FRefreshing, [this] { DoRefresh(); });
  RefreshTick = MetaTickCount();
}

void TMetaObject::RefreshIfExpired() {
  if (RefreshTick == 0 || Expired(RefreshTick, GetRefreshInterval())) Refresh();
}

TCollection* TMetaObject::GetCollection() const {
  return Collection() ? Collection() : FConstructionCollection;
}

TMetaObject* TMetaObject::GetParentObject() const {
  auto* coll = dynamic_cast<TMetaCollection*>(GetCollection());
  return coll ? dynamic_cast<TMetaObject*>(coll->Owner()) : nullptr;
}

TMetaRepository* TMetaObject::GetRepository() const {
  const TMetaObject* top = this;
  while (TMetaObject* p = top->GetParentObject()) top = p;
  auto* coll = dynamic_cast<TMetaCollection*>(top->GetCollection());
  return coll ? dynamic_cast<TMetaRepository*>(coll->Owner()) : nullptr;
}

void MarkChildDeleted(TMetaObject* parent, const std::string& statement) {
  if (parent) parent->ChangeList().Add(mk::PendingStatement, statement);
}

// ---------------------------------------------------------------------------------------
// TMetaCollection

TMetaCollection::TMetaCollection(TPersistent* owner, TMetaItemClass itemClass)
    : TRefreshableMetaCollection(std::move(itemClass)), FOwner(owner) {}

TMetaCollection::~TMetaCollection() {
  for (int i = 0; i < Count(); ++i)
    if (auto* obj = dynamic_cast<TMetaObject*>(TCollection::GetItem(i))) obj->BeforeDestruction();
}

bool TMetaCollection::GetModified() const {
  if (TRefreshableMetaCollection::GetModified()) return true;
  for (int i = 0; i < Count(); ++i)
    if (GetItem(i)->GetModified()) return true;
  return false;
}

void TMetaCollection::SetModified(bool value) {
  TRefreshableMetaCollection::SetModified(value);
  if (value) return;
  for (int i = 0; i < Count(); ++i)
    if (GetItem(i)->GetModified()) GetItem(i)->SetModified(false);
}

void TMetaCollection::Assign(const TPersistent& source) {
  auto* src = dynamic_cast<const TMetaCollection*>(&source);
  if (!src) {
    TCollection::Assign(source);
    return;
  }
  if (src == this) return;
  BeginUpdate();
  try {
    Clear();
    for (int i = 0; i < src->Count(); ++i) AddNew()->Assign(*src->TCollection::GetItem(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TMetaCollection::DeleteItem(int index, bool dropOnDestroy) {
  if (index >= 0 && index < Count()) GetItem(index)->DropOnDestroy = dropOnDestroy;
  Delete(index);
}

void TMetaCollection::Delete(int index) {
  if (auto* obj = dynamic_cast<TMetaObject*>(TCollection::GetItem(index))) obj->BeforeDestruction();
  TCollection::Delete(index);
}

void TMetaCollection::Clear() {
  for (int i = 0; i < Count(); ++i)
    if (auto* obj = dynamic_cast<TMetaObject*>(TCollection::GetItem(i))) obj->BeforeDestruction();
  TCollection::Clear();
}

// ---------------------------------------------------------------------------------------
// TMetaItem

void TMetaItem::SetSchema(const std::string& value) {
  if (value == FSchema) return;
  TMetaObject::SetSchema(value);
  if (TMetaDatabase* db = GetDatabase(); db && db->CanMoveSchema()) AddModification(mk::Moved);
}

void TMetaItem::Assign(const TPersistent& source) {
  TMetaObject::Assign(source);
  if (auto* src = dynamic_cast<const TMetaItem*>(&source)) {
    ObjectId = src->ObjectId;
    FComment = src->GetComment();
    SetIsSystem(src->GetIsSystem());
  }
}

TMetaDatabase* TMetaItem::GetDatabase() const {
  auto* coll = dynamic_cast<TMetaItemsCollection*>(GetCollection());
  return coll ? coll->GetDatabase() : nullptr;
}

// ---------------------------------------------------------------------------------------
// TMetaItemsCollection

TMetaDatabase* TMetaItemsCollection::GetDatabase() const {
  if (auto* db = dynamic_cast<TMetaDatabase*>(Owner())) return db;
  if (auto* item = dynamic_cast<TMetaItem*>(Owner())) return item->GetDatabase();
  return nullptr;
}

std::string TMetaItemsCollection::GetNameFormat() const {
  TMetaDatabase* db = GetDatabase();
  return db ? db->GetQuoteFormat() : TMetaCollection::GetNameFormat();
}

bool TMetaItemsCollection::UsesSchemas() const {
  TMetaDatabase* db = GetDatabase();
  return db ? db->UsesSchemas(this) : false;
}

TMetaItem* TMetaItemsCollection::MergeItemAt(int index, const std::string& name, const std::string& schema) {
  if (RefreshingNames) {
    for (int i = std::max(index, 0); i < Count(); ++i) {
      TMetaItem* item = GetItem(i);
      if (item->Name() == name && item->Schema() == schema) {
        while (i > index) {
          Delete(index);
          --i;
        }
        return GetItem(index);
      }
    }
  }
  TMetaItem* item;
  if (index >= Count())
    item = static_cast<TMetaItem*>(AddNew());
  else
    item = static_cast<TMetaItem*>(TCollection::Insert(index < 0 ? 0 : index));
  item->SetName(name);
  item->SetSchema(schema);
  return item;
}

// ---------------------------------------------------------------------------------------
// TMetaRepository

TMetaRepository::~TMetaRepository() {
  if (FDatabases) FDatabases->Clear();
}

TMetaDatabases& TMetaRepository::Databases() {
  if (!FDatabases) FDatabases = CreateDatabases();
  return *FDatabases;
}

std::unique_ptr<TMetaDatabases> TMetaRepository::CreateDatabases() {
  return std::make_unique<TMetaDatabases>(this, TMetaItemClass::Of<TMetaDatabase>());
}

TMetaDatabase* TMetaRepository::AddDatabase() {
  TMetaDatabases& dbs = Databases();
  FAddingDatabase = true;
  try {
    auto* db = static_cast<TMetaDatabase*>(dbs.AddNew());
    FAddingDatabase = false;
    return db;
  } catch (...) {
    FAddingDatabase = false;
    throw;
  }
}

bool TMetaRepository::AskRefreshOnConnect(TMetaDatabase* database) {
  if (!database) return false;
  bool refresh = database->RefreshOnConnect;
  if (refresh && OnAskRefreshOnConnect) {
    OnAskRefreshOnConnect(database, refresh);
    database->RefreshOnConnect = refresh;
    if (refresh) database->AskedNotToRefreshOnConnect = true;
  }
  return refresh;
}

// ---------------------------------------------------------------------------------------
// TSingletonRegister

namespace {
std::mutex gRegisterCreation;
TSingletonRegister* gRegister = nullptr;
}  // namespace

TSingletonRegister* TSingletonRegister::Create() {
  TSingletonRegister* r;
  {
    std::lock_guard<std::mutex> g(gRegisterCreation);
    if (!gRegister) gRegister = new TSingletonRegister;
    r = gRegister;
    ++r->FWaiters;
  }
  r->FSection.lock();
  {
    std::lock_guard<std::mutex> g(gRegisterCreation);
    --r->FWaiters;
  }
  ++r->FUseCount;
  return r;
}

void TSingletonRegister::Unlock() {
  FSection.unlock();
}

void TSingletonRegister::Lock() {
  FSection.lock();
}

void TSingletonRegister::Free() {
  bool release;
  {
    std::lock_guard<std::mutex> g(gRegisterCreation);
    if (FUseCount > 0) --FUseCount;
    release = FUseCount == 0 && FItems.empty() && FWaiters == 0;
    if (release && gRegister == this) gRegister = nullptr;
  }
  FSection.unlock();
  if (release) delete this;
}

void* TSingletonRegister::FindRaw(const std::string& name) const {
  for (const auto& e : FItems)
    if (e.Name == name) return e.Obj.get();
  return nullptr;
}

void TSingletonRegister::AddRaw(const std::string& name, Owned obj) {
  if (FindRaw(name)) throw Exception("Singleton register: an object named '" + name + "' is already registered");
  FItems.push_back(Entry{name, std::move(obj)});
}

bool TSingletonRegister::Remove(const std::string& name) {
  for (auto it = FItems.begin(); it != FItems.end(); ++it)
    if (it->Name == name) {
      FItems.erase(it);
      return true;
    }
  return false;
}

namespace {
// The unit's start holds one use of the register for the life of the process.
struct RegisterUnit {
  TSingletonRegister* Held;
  RegisterUnit() : Held(TSingletonRegister::Create()) { Held->Unlock(); }
  ~RegisterUnit() {
    Held->Lock();
    Held->Free();
  }
} gRegisterUnit;
}  // namespace

// ---------------------------------------------------------------------------------------
// TUnknownBase

int32_t TUnknownBase::QueryInterface(const std::string& iid, void** obj) {
  void* entry = GetInterfaceEntry(iid);
  if (obj) *obj = entry;
  return entry ? kS_OK : kE_NOINTERFACE;
}

void* TUnknownBase::GetInterfaceEntry(const std::string&) {
  return nullptr;
}
