#pragma once
// The managed database (TMetaDatabase, with the connection contract that server classes
// fill), the manager database with its working folders and to-do items, the database
// collections, and the table, column, index and foreign-key bases with their collections.
// TMyDatabase and the MySQL catalogue classes derive from these. Same thread rules as
// BaseMeta.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "BaseMeta.h"
#include "BaseMetaServer.h"
#include "StringList.h"

class TMetaTable;

// A column.
class TMetaField : public TMetaItem {
 public:
  std::string ClassName() const override { return "TMetaField"; }
  int32_t Precision() const { return FPrecision; }
  int32_t Size() const { return FSize; }
  bool UseDimension = true;  // size and precision are written with the type

  virtual std::string GetTypeName() const { return {}; }
  virtual std::string GetNativeType() const { return {}; }
  // Store a new value and record altered, only when the value changes.
  virtual void SetPrecision(int32_t value);
  virtual void SetSize(int32_t value);
  virtual bool GetReservedFlag() const { return false; }
  void Assign(const TPersistent& source) override;

 protected:
  int32_t FPrecision = 0;
  int32_t FSize = 0;
};

// An index.
class TMetaIndex : public TMetaItem {
 public:
  std::string ClassName() const override { return "TMetaIndex"; }
  bool Unique() const { return FUnique; }
  void SetUnique(bool value);
  // The index's column list as the server subclass writes it.
  virtual std::string GetPartsText() const { return {}; }
  void Assign(const TPersistent& source) override;

 protected:
  bool FUnique = false;
};

// A foreign key of a table.
class TMetaForeignKey : public TMetaItem {
 public:
  std::string ClassName() const override { return "TMetaForeignKey"; }
  const std::string& ForeignTableName() const { return FForeignTableName; }
  const TStringList& ForeignKeyColumns() const { return FForeignKeyColumns; }
  const TStringList& KeyColumns() const { return FKeyColumns; }
  // Copy the list (unless it is the key's own) and record altered.
  virtual void SetKeyColumns(const TStringList& value);
  virtual void SetForeignKeyColumns(const TStringList& value);
  virtual void SetForeignTableName(const std::string& value);
  void Assign(const TPersistent& source) override;

 protected:
  std::string FForeignTableName;
  TStringList FForeignKeyColumns;
  TStringList FKeyColumns;
};

class TMetaFields : public TMetaItemsCollection {
 public:
  TMetaFields(TPersistent* owner, TMetaItemClass itemClass = TMetaItemClass::Of<TMetaField>())
      : TMetaItemsCollection(owner, std::move(itemClass)) {}
  std::string ClassName() const override { return "TMetaFields"; }
  TMetaField* Add() { return static_cast<TMetaField*>(AddNew()); }
  TMetaField* GetItem(int index) const { return static_cast<TMetaField*>(TCollection::GetItem(index)); }
  TMetaField* FindByName(const std::string& text) const {
    return static_cast<TMetaField*>(TMetaNamedItemCollection::FindByName(text));
  }
  void Assign(const TPersistent& source) override;
};

class TMetaIndices : public TMetaItemsCollection {
 public:
  TMetaIndices(TPersistent* owner, TMetaItemClass itemClass = TMetaItemClass::Of<TMetaIndex>())
      : TMetaItemsCollection(owner, std::move(itemClass)) {}
  std::string ClassName() const override { return "TMetaIndices"; }
  TMetaIndex* Add() { return static_cast<TMetaIndex*>(AddNew()); }
  TMetaIndex* GetItem(int index) const { return static_cast<TMetaIndex*>(TCollection::GetItem(index)); }
  TMetaIndex* FindByName(const std::string& text) const {
    return static_cast<TMetaIndex*>(TMetaNamedItemCollection::FindByName(text));
  }
  void Assign(const TPersistent& source) override;
};

class TMetaForeignKeys : public TMetaItemsCollection {
 public:
  TMetaForeignKeys(TPersistent* owner, TMetaItemClass itemClass = TMetaItemClass::Of<TMetaForeignKey>())
      : TMetaItemsCollection(owner, std::move(itemClass)) {}
  std::string ClassName() const override { return "TMetaForeignKeys"; }
  TMetaForeignKey* Add() { return static_cast<TMetaForeignKey*>(AddNew()); }
  TMetaForeignKey* GetItem(int index) const { return static_cast<TMetaForeignKey*>(TCollection::GetItem(index)); }
  TMetaForeignKey* FindByName(const std::string& text) const {
    return static_cast<TMetaForeignKey*>(TMetaNamedItemCollection::FindByName(text));
  }
  void Assign(const TPersistent& source) override;
};

// A table with its columns and indexes (made on first use through the factories).
class TMetaTable : public TMetaItem {
 public:
  TMetaTable() = default;
  ~TMetaTable() override;
  std::string ClassName() const override { return "TMetaTable"; }

  TMetaFields& Fields() const;
  TMetaIndices& Indices() const;

  virtual std::unique_ptr<TMetaFields> CreateFields();
  virtual std::unique_ptr<TMetaIndices> CreateIndices();
  // GetName of every column, joined by ", ".
  virtual std::string GetFieldList() const;
  // Records a statement that copies the rows of another table (server subclasses).
  virtual void CopyDataFrom(TMetaTable* source);
  // Fields for TMetaField, Indices for TMetaIndex, null otherwise.
  virtual TMetaItemsCollection* GetItemsOf(const std::type_info& itemClass) const;

  bool GetModified() const override;
  void DoRefresh() override;
  void SetModified(bool value) override;
  void Assign(const TPersistent& source) override;

  TMetaField* FindField(const std::string& name) const;
  void RefreshFields() { Fields().Refresh(); }
  void RefreshIndices() { Indices().Refresh(); }

 protected:
  // For subclasses that free collections of their own first.
  void FreeCollections();

 private:
  mutable std::unique_ptr<TMetaFields> FFields;
  mutable std::unique_ptr<TMetaIndices> FIndices;
};

class TMetaTables : public TMetaItemsCollection {
 public:
  TMetaTables(TPersistent* owner, TMetaItemClass itemClass = TMetaItemClass::Of<TMetaTable>())
      : TMetaItemsCollection(owner, std::move(itemClass)) {}
  std::string ClassName() const override { return "TMetaTables"; }
  TMetaTable* Add() { return static_cast<TMetaTable*>(AddNew()); }
  TMetaTable* GetItem(int index) const { return static_cast<TMetaTable*>(TCollection::GetItem(index)); }
  TMetaTable* FindByName(const std::string& text) const {
    return static_cast<TMetaTable*>(TMetaNamedItemCollection::FindByName(text));
  }
  void Assign(const TPersistent& source) override;
};

// A managed database: the catalogue of one server database and its connection settings.
// Server subclasses provide the connection (ExecSQL, ExecuteScript, GetQuoteFormat, GetPort,
// SetPort); in this class those raise an Exception naming the operation.
class TMetaDatabase : public TMetaObject {
 public:
  TMetaDatabase();
  ~TMetaDatabase() override;
  std::string ClassName() const override { return "TMetaDatabase"; }
  // Publishes OnBeforeDisconnect (a handler has no name here: it reads as empty).
  const TPropTable* Published() const override;

  bool Connected = false;  // answer of the base GetConnected
  bool Cached = false;     // a names read also reads details of items never read
  bool UseTransactions = true;
  bool RefreshOnConnect = true;
  bool AskedNotToRefreshOnConnect = false;
  std::function<void(TMetaDatabase* sender)> OnBeforeDisconnect;

  TMetaTables& Tables() const;
  TMetaReports& Reports() const;
  const std::string& Alias() const { return FAlias; }
  // Raises when another database of the same collection has that alias.
  void SetAlias(const std::string& value);
  bool LoginPrompt() const { return GetLoginPrompt(); }

  virtual int32_t QueryInterface(const std::string& iid, void** obj);
  virtual int32_t _AddRef() { return -1; }
  virtual int32_t _Release() { return -1; }
  virtual std::unique_ptr<TMetaTables> CreateTables();
  // Gives the host the database's host, login, password and use-transactions settings.
  virtual void InitHost(THost* host);
  virtual std::unique_ptr<TMetaReports> CreateReports();
  virtual std::unique_ptr<TToDoItems> CreateToDoItems();
  virtual bool GetConnected() const { return Connected; }
  virtual std::string GetHost() const { return FHost; }
  virtual void SetHost(const std::string& value) { FHost = value; }
  virtual std::string GetLogin() const { return FLogin; }
  virtual std::string GetPassword() const { return FPassword; }
  // Login step: true without a prompt; else the login dialog (false when cancelled).
  virtual bool DoConnect();
  // Empties the change list, tables and reports; true when the change list is empty.
  virtual bool DoDisconnect();
  virtual bool GetLoginPrompt() const { return FLoginPrompt; }
  virtual void SetLoginPrompt(bool value) { FLoginPrompt = value; }
  virtual void ExecSQL(const std::string& sql);
  virtual void ExecuteScript(const std::string& sql);
  // Store and record altered when the value differs.
  virtual void SetLogin(const std::string& value);
  virtual void SetPassword(const std::string& value);
  virtual bool IsSystemDatabase() const { return false; }
  virtual bool UsesSchemas(const TMetaItemsCollection* collection) const;
  // Format (one %s) that quotes an identifier.
  virtual std::string GetQuoteFormat() const;
  virtual std::string GetPort() const;
  virtual void SetPort(const std::string& value);
  virtual bool CanMoveSchema() const { return false; }
  // The four auxiliary objects of a database: made on first use from the class that the
  // slot's hook answers and owned by the database; every database of the system answers
  // none, so none is made. A slot outside 0 to 3 raises.
  static constexpr int kAuxiliaryObjectSlots = 4;
  using TAuxiliaryObjectClass = std::function<std::unique_ptr<TPersistent>(TMetaDatabase& owner)>;
  virtual TAuxiliaryObjectClass GetAuxiliaryObjectClass(int slot) const;
  // The slot's object; null when its hook answers none.
  TPersistent* AuxiliaryObject(int slot) const;
  // The further query beside the hooks: the number of auxiliary objects made; 0 here.
  int GetAuxiliaryObjectCount() const;
  virtual int GetObjectCollectionCount() const { return 0; }
  virtual TMetaItemsCollection* GetObjectCollection(int index) const;
  // Copies the settings (alias, name, host, login, password, flags) without change records.
  virtual void AssignSettings(const TMetaDatabase& source);
  // Re-initialises the host, reconnecting it when it was connected (also when InitHost fails).
  virtual void ApplyToHost(THost* host);

  bool GetModified() const override;
  void DoRefresh() override;
  void SetModified(bool value) override;
  void Assign(const TPersistent& source) override;

  TMetaTable* FindTable(const std::string& name, bool refreshIfExpired = false) const;
  TMetaItemsCollection* GetTableCollection(const std::type_info& itemClass, const std::string& tableName,
                                           bool refresh) const;
  TMetaFields* GetTableFields(const std::string& tableName, bool refresh) const;
  TMetaField* FindTableField(const std::string& tableName, const std::string& fieldName, bool refresh) const;
  bool Connect();
  bool Disconnect();

 protected:
  virtual void* GetInterfaceEntry(const std::string& iid);
  // Frees the tables and reports; subclasses that own more collections call it first.
  void FreeCollections();
  std::string FAlias;
  std::string FHost, FLogin, FPassword;
  bool FLoginPrompt = false;

 private:
  static void CheckAuxiliarySlot(int slot);
  mutable std::unique_ptr<TMetaTables> FTables;
  mutable std::unique_ptr<TMetaReports> FReports;
  mutable std::unique_ptr<TPersistent> FAuxiliary[kAuxiliaryObjectSlots];
  mutable bool FAuxiliaryMade[kAuxiliaryObjectSlots] = {};
};

// The databases of a repository.
class TMetaDatabases : public TMetaCollection {
 public:
  TMetaDatabases(TPersistent* owner, TMetaItemClass itemClass = TMetaItemClass::Of<TMetaDatabase>())
      : TMetaCollection(owner, std::move(itemClass)) {}
  std::string ClassName() const override { return "TMetaDatabases"; }
  // Empties the list, then adds the host of every database once.
  virtual void GetHostList(TStringList& strings, bool alwaysWithPort) const;
  TMetaDatabase* Add() { return static_cast<TMetaDatabase*>(AddNew()); }
  TMetaDatabase* GetItem(int index) const { return static_cast<TMetaDatabase*>(TCollection::GetItem(index)); }
  int IndexOfAlias(const std::string& alias) const;
  TMetaDatabase* FindByAlias(const std::string& alias) const;

 protected:
  void DoRefresh() override {}
  void DoRefreshNames() override {}
};

enum class TDatabaseFontCharset : uint8_t {
  dfcDEFAULT_CHARSET,
  dfcANSI_CHARSET,
  dfcSYMBOL_CHARSET,
  dfcMAC_CHARSET,
  dfcSHIFTJIS_CHARSET,
  dfcHANGEUL_CHARSET,
  dfcJOHAB_CHARSET,
  dfcGB2312_CHARSET,
  dfcCHINESEBIG5_CHARSET,
  dfcGREEK_CHARSET,
  dfcTURKISH_CHARSET,
  dfcVIETNAMESE_CHARSET,
  dfcHEBREW_CHARSET,
  dfcARABIC_CHARSET,
  dfcBALTIC_CHARSET,
  dfcRUSSIAN_CHARSET,
  dfcTHAI_CHARSET,
  dfcEASTEUROPE_CHARSET,
  dfcOEM_CHARSET
};
// Member names of TDatabaseFontCharset in ordinal order.
const std::vector<std::string>& DatabaseFontCharsetNames();

// A database with the settings a management program keeps: folders, logs, to-do items.
class TManagerDatabase : public TMetaDatabase {
 public:
  TManagerDatabase();
  ~TManagerDatabase() override;
  std::string ClassName() const override { return "TManagerDatabase"; }
  // Publishes RefreshOnConnect and AskedNotToRefreshOnConnect.
  const TPropTable* Published() const override;

  bool SQLLog = false;
  bool AutoConnect = false;
  bool MetaLog = false;
  TDatabaseFontCharset DBFontCharset = TDatabaseFontCharset::dfcDEFAULT_CHARSET;
  std::string ImportDir, ExportDir, MetaDir, ReportDir, HTMLDir, BackupDir;
  std::string MetaLogFile, SQLLogFile;
  std::string ExportLastDir, ImportLastDir;

  TToDoItems& ToDoItems() const;
  void SetToDoItems(const TToDoItems& value);
  TStringList& TreeHiddenObjs() { return FTreeHiddenObjs; }
  const TStringList& TreeHiddenObjs() const { return FTreeHiddenObjs; }
  void SetTreeHiddenObjs(const TStringList& value);

  void Assign(const TPersistent& source) override;
  void AssignSettings(const TMetaDatabase& source) override;

 private:
  void CopyManagerFields(const TManagerDatabase& src);
  mutable std::unique_ptr<TToDoItems> FToDoItems;
  TStringList FTreeHiddenObjs;
};

class TManagerDatabases : public TMetaDatabases {
 public:
  TManagerDatabases(TPersistent* owner, TMetaItemClass itemClass = TMetaItemClass::Of<TManagerDatabase>())
      : TMetaDatabases(owner, std::move(itemClass)) {}
  std::string ClassName() const override { return "TManagerDatabases"; }
  bool Encrypted = false;
  void Assign(const TPersistent& source) override;

 protected:
  // Refreshes every database.
  void DoRefresh() override;
};
