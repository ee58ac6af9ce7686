#pragma once
// The managed metadata model: bases of every object that mirrors a live server's catalogue
// (named items in collections that refresh and expire, objects with a list of typed change
// records from which subclasses build their CREATE/ALTER/DROP text) and the repository that
// holds the databases. Server classes (MySQL, SQL Server) fill the virtual operations.
//
// Threads: every object of the model belongs to the thread that made it (the UI thread or
// the automation caller); nothing here locks, except TSingletonRegister.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "Collection.h"
#include "Exception.h"
#include "StoringClasses.h"

class TMetaDatabase;
class TMetaDatabases;
class TMetaObject;
class TMetaRepository;

// Change kinds (TModifyItem::Kind).
namespace mk {
constexpr uint8_t None = 0;
constexpr uint8_t Created = 1;
constexpr uint8_t Dropped = 2;
constexpr uint8_t Rename = 3;
constexpr uint8_t Altered = 4;
constexpr uint8_t PendingStatement = 5;
constexpr uint8_t Refreshed = 6;
constexpr uint8_t Applied = 7;
constexpr uint8_t Cancelled = 8;
constexpr uint8_t None9 = 9;
constexpr uint8_t DefinitionChanged = 10;
constexpr uint8_t RestoreStatement = 11;
constexpr uint8_t CommentChanged = 12;
constexpr uint8_t Moved = 13;
}  // namespace mk

// Millisecond tick counter (GetTickCount: wraps after 49.7 days). Tests may replace the
// source; an empty function restores the steady clock. Set it before other threads run.
uint32_t MetaTickCount();
void SetMetaTickSource(std::function<uint32_t()> source);
// One name part through a quote format such as "`%s`" or "[%s]": a closing quote of one
// character inside the name is doubled, so the name cannot end the quoted part.
std::string QuoteWithFormat(const std::string& format, const std::string& name);
// Refresh interval of an object without a parent, in milliseconds.
constexpr int kDefaultRefreshInterval = 900;

// A class reference for collection items: the type (for class comparisons) and a factory.
struct TMetaItemClass {
  std::type_index Type;
  std::function<std::unique_ptr<TCollectionItem>()> Create;

  template <class T>
  static TMetaItemClass Of() {
    return {std::type_index(typeid(T)), [] { return std::unique_ptr<TCollectionItem>(std::make_unique<T>()); }};
  }
  bool Is(const std::type_info& t) const { return Type == std::type_index(t); }
};

// A collection whose items are made from a class reference given at construction.
class TClassCollection : public TCollection {
 public:
  explicit TClassCollection(TMetaItemClass itemClass) : FItemClass(std::move(itemClass)) {}
  std::string ClassName() const override { return "TClassCollection"; }
  const TMetaItemClass& ItemClass() const { return FItemClass; }
  // The object that owns the collection; none in the base.
  virtual TPersistent* GetOwner() const { return nullptr; }

 protected:
  std::unique_ptr<TCollectionItem> CreateItem() const override;

 private:
  TMetaItemClass FItemClass;
};

// An item with a name and an optional schema (owner) part.
class TMetaNamedItem : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TMetaNamedItem"; }
  const std::string& Name() const { return FName; }
  const std::string& Schema() const { return FSchema; }
  virtual void SetSchema(const std::string& value);
  // Text appended by GetQualifiedName on request, such as an argument list.
  virtual std::string GetNameSuffix(bool quoted) const;
  // Schema + separator + name when the schema is set and the collection uses schemas;
  // each part through the collection's name format when quoted.
  std::string GetQualifiedName(bool quoted = false, bool withSuffix = false) const;
  // Name directly, Schema through SetSchema, from another TMetaNamedItem; else nothing.
  void Assign(const TPersistent& source) override;

 protected:
  std::string FName;
  std::string FSchema;
};

// Collection of named items with name lookups.
class TMetaNamedItemCollection : public TClassCollection {
 public:
  explicit TMetaNamedItemCollection(TMetaItemClass itemClass) : TClassCollection(std::move(itemClass)) {}
  std::string ClassName() const override { return "TMetaNamedItemCollection"; }
  TMetaNamedItem* GetItem(int index) const { return static_cast<TMetaNamedItem*>(TCollection::GetItem(index)); }

  int32_t RefreshCount = 0;  // item count at the last refresh and at SetModified(false)

  virtual bool GetModified() const;
  virtual void SetModified(bool value);
  virtual std::string GetSeparator() const;
  virtual std::string GetNameFormat() const;  // printf format with one %s
  virtual bool IsCaseSensitive() const;
  virtual TMetaNamedItem* FindItem(const std::string& name, const std::string& schema, bool ignoreCase) const;
  // Moves the item to its place in name order (may replace it by a copy; answers the item in place).
  virtual TMetaNamedItem* SortItem(TMetaNamedItem* item);
  virtual bool UsesSchemas() const;

  TMetaNamedItem* Find(const std::string& name, const std::string& schema = "") const {
    return FindItem(name, schema, false);
  }
  // The item named by a possibly qualified text ("schema.name").
  TMetaNamedItem* FindByName(const std::string& text) const;
  int IndexOfName(const std::string& name, const std::string& schema = "") const;
  int IndexOfQualifiedName(const std::string& text) const;
  TMetaNamedItem* FindByLowerName(const std::string& lowerText) const;
};

// A collection that can read itself from the server, remembering when it did.
class TRefreshableMetaCollection : public TMetaNamedItemCollection {
 public:
  explicit TRefreshableMetaCollection(TMetaItemClass itemClass) : TMetaNamedItemCollection(std::move(itemClass)) {}
  std::string ClassName() const override { return "TRefreshableMetaCollection"; }

  std::function<void(TRefreshableMetaCollection* sender)> OnRefreshEnd;
  std::function<void(TCollectionItem* item, int rowNo, bool& stop)> OnRefreshItem;
  std::function<void(TRefreshableMetaCollection* sender, int rowCount)> OnRefreshBegin;
  uint32_t RefreshTickFull = 0;   // tick of the last full refresh; 0 = never
  uint32_t RefreshTickNames = 0;  // tick of the last full or names refresh; 0 = never
  bool RefreshStopped = false;
  bool Refreshing = false;
  bool RefreshingNames = false;

  bool IsRefreshed() const { return RefreshTickFull != 0 && !RefreshStopped; }
  bool IsNamesRefreshed() const { return (RefreshTickFull != 0 || RefreshTickNames != 0) && !RefreshStopped; }
  void Refresh();
  void RefreshIfNeeded();
  void RefreshIfExpired();
  void RefreshNames();
  void RefreshNamesIfNeeded();
  // False: both ticks back to 0, so the next access reads again.
  void SetRefreshed(bool value);
  int GetRefreshInterval() const;
  TMetaRepository* GetRepository() const;

 protected:
  // Reads all items with their details.
  virtual void DoRefresh() {}
  // Reads the item names only.
  virtual void DoRefreshNames() = 0;
  // For reading routines: fire the events when set. DoRefreshItem answers true when the
  // handler stopped the read (RefreshStopped is then set).
  void DoRefreshBegin(int rowCount);
  bool DoRefreshItem(TCollectionItem* item, int rowNo);
  void DoRefreshEnd();

 private:
  bool OwnerIsNew() const;
};

// One change record.
class TModifyItem {
 public:
  TModifyItem() = default;
  TModifyItem(uint8_t kind, std::string text) : Kind(kind), Text(std::move(text)) {}
  virtual ~TModifyItem() = default;
  uint8_t Kind = 0;
  std::string Text;
};

// The pending changes of one object, in the order they were made; owns its records.
// Decides which records are accepted (CanAdd) and empties itself on drop, refresh, apply
// and cancel.
class TModifyList {
 public:
  virtual ~TModifyList() = default;
  int Count() const { return static_cast<int>(FItems.size()); }
  TModifyItem* Items(int i) const;
  TModifyItem* operator[](int i) const { return Items(i); }
  void Clear() { FItems.clear(); }
  void Delete(int i);

  // A new record of the list's record class.
  virtual std::unique_ptr<TModifyItem> ItemClass(uint8_t kind, const std::string& text) const;
  virtual bool CanAdd(uint8_t kind, const std::string& text);
  // First record of the kind with that text (any text when text is empty); null when absent.
  virtual TModifyItem* Find(uint8_t kind, const std::string& text) const;

  // Index of the new record, or -1 when refused.
  int Add(uint8_t kind, const std::string& text);
  int AddItem(std::unique_ptr<TModifyItem> record);
  bool HasKind(uint8_t kind) const { return IndexOfKind(kind) >= 0; }
  int IndexOfKind(uint8_t kind) const;

 private:
  std::vector<std::unique_ptr<TModifyItem>> FItems;
};

class TMetaCollection;

// A managed object: has a change list, refreshes itself and builds its own statements.
// Collections it owns are made on first use through virtual factories; an owner sets
// FDestroying and clears them in its destructor, while its items can still see it.
class TMetaObject : public TMetaNamedItem {
 public:
  TMetaObject();
  ~TMetaObject() override;
  std::string ClassName() const override { return "TMetaObject"; }

  uint8_t LastChangeKind() const { return FLastChangeKind; }
  TModifyList& ChangeList() const { return *FChangeList; }
  uint32_t RefreshTick = 0;    // tick of the last successful refresh; 0 = never
  bool DropOnDestroy = false;  // destroying the object records it as dropped
  const std::string& SavedSchema() const { return FSavedSchema; }

  virtual std::string GetCreateSQL() const;
  virtual bool GetModified() const;
  virtual std::string GetName() const;
  virtual std::string GetAlterSQL() const;
  virtual void DoRefresh();
  virtual void ApplyChanges();
  virtual void CancelChanges();
  // False empties the change list and clears the change marks (ResetChangeFlags): the
  // object then stands as last read, and a later change scripts only itself.
  virtual void SetModified(bool value);
  // Clears what a kind marks beside its change list of the parts changed since the object
  // was read or applied (none here); ApplyChanges clears them too.
  virtual void ResetChangeFlags() {}
  virtual void SetName(const std::string& value);
  virtual std::string GetRestoreSQL() const;
  virtual std::string GetComment() const;
  virtual void SetComment(const std::string& value);
  virtual int GetRefreshInterval() const;
  // The DROP statement for the given name (own name when empty).
  virtual std::string GetDropSQL(const std::string& name = "") const;
  // Name as last read: the text of the first rename record, else Name.
  virtual std::string GetOldName() const;
  void SetSchema(const std::string& value) override;
  void Assign(const TPersistent& source) override;

  // Records a change (nothing while loading, except refreshed).
  void AddModification(uint8_t kind);
  bool IsLoading() const;
  void Refresh();
  void RefreshIfExpired();
  bool IsRefreshed() const { return RefreshTick != 0; }
  // The collection holding the object (also while it is being constructed by it).
  TCollection* GetCollection() const;
  TMetaObject* GetParentObject() const;
  TMetaRepository* GetRepository() const;

  // Runs the destruction steps that need the object's full class (dropped record,
  // pending statement to the parent). Collections call it before they delete an item;
  // it runs once.
  virtual void BeforeDestruction();

 protected:
  // Set by owners while they free their collections: children then pass no statement up.
  bool FDestroying = false;
  std::string FComment;

 private:
  bool AnyParentDestroying() const;
  bool FRefreshing = false;
  bool FDestructionDone = false;
  uint8_t FLastChangeKind = 0;
  std::unique_ptr<TModifyList> FChangeList;
  std::string FSavedSchema;
  TCollection* FConstructionCollection = nullptr;
};

// Adds a pending-statement record with the text to the parent's change list.
void MarkChildDeleted(TMetaObject* parent, const std::string& statement);

// Runs f with flag set; the flag is cleared however f ends.
template <class F>
void WithFlagSet(bool& flag, F f) {
  flag = true;
  try {
    f();
  } catch (...) {
    flag = false;
    throw;
  }
  flag = false;
}

// Clears self and copies src item by item inside an update bracket; C's own Clear runs,
// so a managed collection's items see their destruction steps.
template <class C>
void CopyCollectionItems(C& self, const C& src) {
  if (&self == &src) return;
  self.BeginUpdate();
  try {
    self.Clear();
    for (int i = 0; i < src.Count(); ++i) self.AddNew()->Assign(*src.TCollection::GetItem(i));
  } catch (...) {
    self.EndUpdate();
    throw;
  }
  self.EndUpdate();
}

// Collection of managed objects with an owner (an object or the repository).
class TMetaCollection : public TRefreshableMetaCollection {
 public:
  TMetaCollection(TPersistent* owner, TMetaItemClass itemClass);
  ~TMetaCollection() override;
  std::string ClassName() const override { return "TMetaCollection"; }

  TPersistent* Owner() const { return FOwner; }
  TPersistent* GetOwner() const override { return FOwner; }
  bool GetModified() const override;
  void SetModified(bool value) override;
  void Assign(const TPersistent& source) override;

  TMetaObject* Add() { return static_cast<TMetaObject*>(AddNew()); }
  TMetaObject* Insert(int index) { return static_cast<TMetaObject*>(TCollection::Insert(index)); }
  TMetaObject* GetItem(int index) const { return static_cast<TMetaObject*>(TCollection::GetItem(index)); }
  // Sets the item's DropOnDestroy when the index is valid, then deletes (destroys) it.
  void DeleteItem(int index, bool dropOnDestroy);
  // Delete and Clear run each item's BeforeDestruction first.
  void Delete(int index);
  void Clear();

 protected:
  void DoRefreshNames() override {}

 private:
  TPersistent* FOwner;
};

// A managed item of a database: catalogue id and system flag.
class TMetaItem : public TMetaObject {
 public:
  std::string ClassName() const override { return "TMetaItem"; }
  int32_t ObjectId = 0;

  virtual bool GetIsSystem() const { return FIsSystem; }
  virtual void SetIsSystem(bool value) { FIsSystem = value; }
  void SetSchema(const std::string& value) override;
  void Assign(const TPersistent& source) override;
  TMetaDatabase* GetDatabase() const;

 protected:
  bool FIsSystem = false;
};

// A collection of items of one database (tables, fields, views ...).
class TMetaItemsCollection : public TMetaCollection {
 public:
  TMetaItemsCollection(TPersistent* owner, TMetaItemClass itemClass) : TMetaCollection(owner, std::move(itemClass)) {}
  std::string ClassName() const override { return "TMetaItemsCollection"; }

  TMetaItem* GetItem(int index) const { return static_cast<TMetaItem*>(TCollection::GetItem(index)); }
  TMetaItem* Add() { return static_cast<TMetaItem*>(AddNew()); }
  virtual TMetaDatabase* GetDatabase() const;
  std::string GetNameFormat() const override;
  bool UsesSchemas() const override;

  TMetaItem* FindByName(const std::string& text) const {
    return static_cast<TMetaItem*>(TMetaNamedItemCollection::FindByName(text));
  }
  TMetaItem* Find(const std::string& name, const std::string& schema = "") const {
    return static_cast<TMetaItem*>(TMetaNamedItemCollection::Find(name, schema));
  }
  // While a names refresh runs: the existing item with this name at index or later (items
  // in between, gone from the server, are deleted); else a new item at index.
  TMetaItem* MergeItemAt(int index, const std::string& name, const std::string& schema);
};

// Holds the databases; stores its published properties in the registry store. Made and
// freed by the engine object.
class TMetaRepository : public TRegStoringComponent {
 public:
  TMetaRepository() = default;
  ~TMetaRepository() override;
  std::string ClassName() const override { return "TMetaRepository"; }

  TMetaDatabases& Databases();
  bool AddingDatabase() const { return FAddingDatabase; }
  std::function<void(TRefreshableMetaCollection* collection, bool firstLoad, bool namesOnly)> OnCollectionRefreshed;
  std::function<void(TMetaDatabase* database, bool& refresh)> OnAskRefreshOnConnect;

  virtual std::unique_ptr<TMetaDatabases> CreateDatabases();
  virtual TMetaDatabase* AddDatabase();
  bool AskRefreshOnConnect(TMetaDatabase* database);

 private:
  std::unique_ptr<TMetaDatabases> FDatabases;
  std::atomic<bool> FAddingDatabase{false};  // read by objects made in other runs' threads
};

// The process-wide register: one instance, guarded by one recursive lock, with a list of
// named process-wide objects. Create returns the instance with the lock held and the use
// count raised; Unlock leaves the lock; Lock enters it again; Free lowers the count and
// leaves the lock, releasing the instance when the count is 0 and the list is empty.
// Any thread may call it.
class TSingletonRegister {
 public:
  static TSingletonRegister* Create();
  void Unlock();
  void Lock();
  void Free();

  // The list; call with the lock held. Find answers null when absent.
  template <class T>
  T* Find(const std::string& name) const {
    return static_cast<T*>(FindRaw(name));
  }
  template <class T>
  T* Add(const std::string& name, std::unique_ptr<T> obj) {
    T* raw = obj.get();
    AddRaw(name, Owned(obj.release(), [](void* p) { delete static_cast<T*>(p); }));
    return raw;
  }
  // Frees the named object; false when absent.
  bool Remove(const std::string& name);
  int Count() const { return static_cast<int>(FItems.size()); }
  int UseCount() const { return FUseCount; }

 private:
  using Owned = std::unique_ptr<void, void (*)(void*)>;
  struct Entry {
    std::string Name;
    Owned Obj;
  };
  TSingletonRegister() = default;
  void* FindRaw(const std::string& name) const;
  void AddRaw(const std::string& name, Owned obj);

  std::recursive_mutex FSection;
  int FUseCount = 0;
  int FWaiters = 0;
  std::vector<Entry> FItems;
};

// Interface result codes of the reference-count operations.
constexpr int32_t kS_OK = 0;
constexpr int32_t kE_NOINTERFACE = static_cast<int32_t>(0x80004002u);

// Base with the three interface operations and no reference counting: the holder decides
// the object's lifetime.
class TUnknownBase {
 public:
  virtual ~TUnknownBase() = default;
  // S_OK with *obj set from the class's interface table, else E_NOINTERFACE.
  virtual int32_t QueryInterface(const std::string& iid, void** obj);
  virtual int32_t _AddRef() { return 1; }
  virtual int32_t _Release() { return 0; }

 protected:
  // The class's interface table: the object's interface for the id, or null.
  virtual void* GetInterfaceEntry(const std::string& iid);
};
