#pragma once
// The portable model of a source catalogue: a TCoreDatabase with its tables and views,
// each table with fields, indexes (with parts) and foreign keys. Source readers derive
// from TCoreDatabase and fill the model through refresh providers; the schema convertor
// reads it. It also carries the per-server-kind rules (quoting, schemas, case of names)
// and renders generic DDL text for display.
//
// A model is used by one thread at a time; only the item-id counter is shared between
// threads (it is atomic).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Collection.h"
#include "Persistent.h"
#include "StringList.h"

class TDataSet;
class TCoreDatabase;
class TCoreNamedItem;
class TCoreNamedItemCollection;
class TCoreFields;

// ---- shared scalar types -------------------------------------------------------------

using TCoreItemId = int64_t;
// Next process-wide item id; the first call gives 1. Safe from any thread.
TCoreItemId NewCoreItemId();

// Server kind of a database (a byte; 7 is never produced).
using TServerKind = uint8_t;
namespace ServerKind {
constexpr TServerKind Unknown = 0, MSSQL = 1, Access = 2, Oracle = 3, InterBase = 4, MySQL = 5, PostgreSQL = 6,
                      Paradox = 8, DB2 = 9, Firebird = 10, Genesis = 11, Informix = 12;
}

// Option bits of OpenQuery / CreateQuery.
using TCoreQueryOptions = uint32_t;
namespace QueryOption {
constexpr TCoreQueryOptions ForwardOnly = 1, ParamCheck = 4, AutoCalcFields = 8, ExecuteOnly = 16,
                            TrimTrailingSpaces = 32;
}

enum class TSQLFieldType : uint8_t {
  sqlftChar,
  sqlftVarchar,
  sqlftLongvarchar,
  sqlftWChar,
  sqlftWVarchar,
  sqlftWLongvarchar,
  sqlftDecimal,
  sqlftNumeric,
  sqlftSmallint,
  sqlftInteger,
  sqlftReal,
  sqlftFloat,
  sqlftDouble,
  sqlftBit,
  sqlftTinyint,
  sqlftBigint,
  sqlftBinary,
  sqlftVarbinary,
  sqlftLongvarbinary,
  sqlftDate,
  sqlftTime,
  sqlftDatetime,
  sqlftTimestamp,
  sqlftGUID,
  sqlftIntervalMonth,
  sqlftIntervalYear,
  sqlftIntervalYearToMonth,
  sqlftIntervalDay,
  sqlftIntervalHour,
  sqlftIntervalMinute,
  sqlftIntervalSecond,
  sqlftIntervalDayToHour,
  sqlftIntervalDayToMinute,
  sqlftIntervalDayToSecond,
  sqlftIntervalHourToMinute,
  sqlftIntervalHourToSecond,
  sqlftIntervalMinuteToSecond,
  sqlftCurrency,
  sqlftBoolean,
  sqlftBSTR,
  sqlftUDT,
  sqlftError,
  sqlftFileTime,
  sqlftHChapter,
  sqlftVarNumeric,
  sqlftPropVariant,
  sqlftVariant,
  sqlftEmpty,
  sqlftNull,
  sqlftIDispatch,
  sqlftIUnknown,
  sqlftXml,
  sqlftUnknown,  // 52: no rule recognised the type
  sqlftCursor,
  sqlftTable,
  sqlftSysName,
  sqlftNChar,
  sqlftVarchar2,
  sqlftNVarchar2,
  sqlftNumber,
  sqlftLong,
  sqlftRaw,
  sqlftLongRaw,
  sqlftRowID,
  sqlftBlob,
  sqlftClob,
  sqlftNClob,
  sqlftBFile,
  sqlftURowID,
  sqlftBinaryFloat,
  sqlftBinaryDouble,
  sqlftTimestampTZ,
  sqlftTimestampLTZ,
  sqlftAnsiCharacter,
  sqlftAnsiCharacterVar,
  sqlftAnsiCharVar,
  sqlftAnsiNationalCharacter,
  sqlftAnsiNationalChar,
  sqlftAnsiNationalCharacterVar,
  sqlftAnsiNationalCharVar,
  sqlftAnsiNCharVar,
  sqlftAnsiInt,
  sqlftAnsiFloat,
  sqlftAnsiDouble,
  sqlftVarcharMax,
  sqlftNVarcharMax,
  sqlftVarbinaryMax,
  sqlftDb2Graphic,
  sqlftDb2VarGraphic,
  sqlftDb2LongVarGraphic,
  sqlftDBClob
};
constexpr int SQLFieldTypeCount = 91;

enum class TSQLIndexType : uint8_t { sqlitOther, sqlitBTree, sqlitClustered, sqlitContent, sqlitHashed };
enum class TForeignKeyAction : uint8_t { fkaNoAction, fkaRestrict, fkaCascade, fkaSetNull, fkaSetDefault };
enum class TForeignKeyDeferrability : uint8_t { fkaUnknown, fkaNotDeferrable, frdDeferred, frdImmediate };
enum class TTransactionIsolationLevel : uint8_t {
  tilDefault,
  tilUncommited,
  tilReadCommitted,
  tilRepeatableRead,
  tilSerializable
};

// Enumeration member names in ordinal order (the stored form of the properties).
const std::vector<std::string>& SQLFieldTypeNames();
const std::vector<std::string>& SQLIndexTypeNames();
const std::vector<std::string>& ForeignKeyActionNames();
const std::vector<std::string>& ForeignKeyDeferrabilityNames();
const std::vector<std::string>& IsolationLevelNames();

// Field-type classes.
bool IsSizedFieldType(TSQLFieldType t);   // takes "(n)"
bool IsScaledFieldType(TSQLFieldType t);  // takes "(n, m)"
bool IsIntegerFieldType(TSQLFieldType t);
bool IsCharFieldType(TSQLFieldType t);
bool IsNationalCharFieldType(TSQLFieldType t);

// Generic SQL type name; empty for the interval types, sqlftUnknown and sqlftAnsiFloat.
std::string FieldTypeToSQLName(TSQLFieldType t);
std::string IndexTypeToText(TSQLIndexType t);
std::string ForeignKeyActionToSQL(TForeignKeyAction a);
std::string IsolationLevelToText(TTransactionIsolationLevel l);
// Case-insensitive; tilDefault when no level has that text.
TTransactionIsolationLevel TextToIsolationLevel(std::string_view text);

// ---- items and collections -----------------------------------------------------------

// Makes one item of a collection's item class.
using TCoreItemClass = std::function<std::unique_ptr<TCoreNamedItem>()>;
template <class T>
TCoreItemClass CoreItemClass() {
  return [] { return std::make_unique<T>(); };
}

// Fills one collection of the model. Readers derive one stateless provider per collection
// kind and hand out a pointer to a static instance; the model never owns providers.
class TRefreshCollectionProvider {
 public:
  virtual ~TRefreshCollectionProvider() = default;
  // owner is null for the database's own collections.
  virtual void Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,
                       TCoreNamedItemCollection& collection) const = 0;
};

// Declares a stateless provider class Name with its one shared instance.
#define TV_REFRESH_PROVIDER(Name)                                                \
  class Name : public TRefreshCollectionProvider {                               \
   public:                                                                       \
    static const Name& Instance() {                                              \
      static const Name instance;                                                \
      return instance;                                                           \
    }                                                                            \
    void Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly, \
                 TCoreNamedItemCollection& collection) const override;           \
  };

// A named catalogue object: table, view, field, index, foreign key.
class TCoreNamedItem : public TCollectionItem {
 public:
  std::string Name;
  std::string NameSpace;  // schema or owner
  bool System = false;
  std::string Comment;
  std::string Catalog;
  TCoreItemId Id = 0;  // stamped by the collection when the item is made

  std::string ClassName() const override { return "TCoreNamedItem"; }
  const TPropTable* Published() const override;
  void Assign(const TPersistent& source) override;

  virtual std::string GetDDL() const { return {}; }
  // The database that owns this item's collection (through the owner item), or null.
  virtual TCoreDatabase* GetDatabase() const;
  // The provider for one of this item's own collections; null when it has none.
  virtual const TRefreshCollectionProvider* GetRefreshProvider(const TCoreNamedItemCollection& collection) const;
  virtual std::string GetQualifiedName(bool quote) const;
};

// A collection of named items that stamps each new item with a fresh id.
class TCoreNamedItemCollection : public TCollection {
 public:
  TCoreNamedItemCollection(TCoreDatabase* owner, TCoreItemClass itemClass);
  TCoreNamedItemCollection(TCoreNamedItem* owner, TCoreItemClass itemClass);
  std::string ClassName() const override { return "TCoreNamedItemCollection"; }

  TPersistent* Owner() const { return FOwner; }
  bool Refreshed = false;
  bool NamesRefreshed = false;

  virtual TCoreDatabase* GetDatabase() const;
  // A "schema.name" text split by the database's schema rule, then Find.
  virtual TCoreNamedItem* FindByText(const std::string& text) const;

  TCoreNamedItem* Add() { return static_cast<TCoreNamedItem*>(AddNew()); }
  TCoreNamedItem* Insert(int index) { return static_cast<TCoreNamedItem*>(TCollection::Insert(index)); }
  TCoreNamedItem* GetItem(int index) const { return static_cast<TCoreNamedItem*>(TCollection::GetItem(index)); }
  // Name (and schema when the database has schemas), exact when the database's names are
  // case-sensitive, letter case ignored otherwise.
  TCoreNamedItem* Find(const std::string& name, const std::string& schema) const;
  using TCollection::IndexOf;
  int IndexOf(const std::string& name, const std::string& schema) const;
  TCoreNamedItem* FindById(TCoreItemId id) const;
  void Refresh();       // full refresh, then Refreshed := true
  void RefreshNames();  // names only, then NamesRefreshed := true

 protected:
  std::unique_ptr<TCollectionItem> CreateItem() const override;

 private:
  TPersistent* FOwner;
  TCoreItemClass FItemClass;
};

// An item of a table or view (field, index, foreign key).
class TCoreSubItem : public TCoreNamedItem {
 public:
  std::string ClassName() const override { return "TCoreSubItem"; }
  TCoreNamedItem* GetOwnerItem() const;
  TCoreDatabase* GetDatabase() const override;
};

class TCoreSubItemCollection : public TCoreNamedItemCollection {
 public:
  using TCoreNamedItemCollection::TCoreNamedItemCollection;
  TCoreDatabase* GetDatabase() const override;
  TCoreNamedItem* FindByText(const std::string& text) const override;
};

// Typed access over a named-item collection of items T.
template <class T, class Base>
class TCoreTypedCollection : public Base {
 public:
  using Base::Base;
  T* Add() { return static_cast<T*>(Base::Add()); }
  T* Insert(int index) { return static_cast<T*>(Base::Insert(index)); }
  T* GetItem(int index) const { return static_cast<T*>(Base::GetItem(index)); }
  T* operator[](int index) const { return GetItem(index); }
  T* Find(const std::string& name, const std::string& schema = {}) const {
    return static_cast<T*>(Base::Find(name, schema));
  }
};

class TCoreField : public TCoreSubItem {
 public:
  int64_t Size = 0;       // characters or bytes; digits for decimal types
  int64_t Precision = 0;  // digits after the point; fraction digits of time types
  bool NotNull = false;
  std::string DefaultValue;
  // The value the server gives the column when its row changes (a MySQL source's ON UPDATE
  // expression, such as current_timestamp(6)); empty for none.
  std::string OnUpdate;
  // The source hides the column from "SELECT *" (a MySQL or MariaDB INVISIBLE column); a
  // target without such columns shows it. Not stored in project files.
  bool Invisible = false;
  bool AutoIncrement = false;
  // The source numbers the column as an identity (PostgreSQL's GENERATED ALWAYS or BY DEFAULT
  // AS IDENTITY): "ALWAYS" or "BY DEFAULT"; empty for any other column. Not stored in project
  // files.
  std::string Identity;
  bool Unsigned = false;
  TSQLFieldType FieldType = TSQLFieldType::sqlftUnknown;
  std::string TypeName;  // native type name
  int64_t CharOctetLength = 0;
  std::string Charset;
  std::string Collation;
  std::string Domain;
  int64_t Increment = 0;
  int64_t Seed = 0;
  bool IsArray = false;
  bool IsByteRef = false;
  bool IsVector = false;
  bool IsLongBlob = false;

  std::string ClassName() const override { return "TCoreField"; }
  const TPropTable* Published() const override;
  void Assign(const TPersistent& source) override;
  // TypeName (or the generic name) with "(Size)" or "(Size, Precision)" when it has no "(".
  virtual std::string GetTypeText() const;
  // The column's definition after its name: the type text, then NOT NULL, CHARACTER SET,
  // COLLATE and DEFAULT where set. GetDDL puts the quoted name before it; the wizard's object
  // tree shows it as the field's description.
  std::string GetDefinitionText() const;
  std::string GetDDL() const override;
};

class TCoreFields : public TCoreTypedCollection<TCoreField, TCoreSubItemCollection> {
 public:
  explicit TCoreFields(TCoreNamedItem* owner, TCoreItemClass itemClass = CoreItemClass<TCoreField>())
      : TCoreTypedCollection(owner, std::move(itemClass)) {}
  std::string ClassName() const override { return "TCoreFields"; }
  // Unquoted names joined with ", ".
  virtual std::string GetNamesText() const;
};

class TCoreIndexPart : public TCollectionItem {
 public:
  int64_t Cardinality = 0;
  std::string FieldName;
  bool Desc = false;
  int32_t Index = 0;  // hides TCollectionItem::Index(); use that for the position
  // The source indexes only the column's first characters (bytes of a binary column); 0 for
  // the whole column. Not stored in project files.
  int64_t PrefixLength = 0;

  std::string ClassName() const override { return "TCoreIndexPart"; }
  const TPropTable* Published() const override;
  void Assign(const TPersistent& source) override;
};

class TCoreIndexParts : public TOwnedCollection<TCoreIndexPart> {
 public:
  std::string ClassName() const override { return "TCoreIndexParts"; }
  TCoreIndexPart* GetItem(int index) const { return Items(index); }
  TCoreIndexPart* Insert(int index) { return InsertItem(index); }
};

class TCoreIndex : public TCoreSubItem {
 public:
  bool Unique = false;
  TCoreIndexParts Parts;
  bool Primary = false;
  std::string FilterCondition;
  TSQLIndexType IndexType = TSQLIndexType::sqlitOther;

  std::string ClassName() const override { return "TCoreIndex"; }
  const TPropTable* Published() const override;
  void Assign(const TPersistent& source) override;
  // Quoted part names (" DESC" after descending ones) joined with ", ".
  std::string GetPartsText() const;
  std::string GetDDL() const override;
};

class TCoreIndexes : public TCoreTypedCollection<TCoreIndex, TCoreSubItemCollection> {
 public:
  explicit TCoreIndexes(TCoreNamedItem* owner, TCoreItemClass itemClass = CoreItemClass<TCoreIndex>())
      : TCoreTypedCollection(owner, std::move(itemClass)) {}
  std::string ClassName() const override { return "TCoreIndexes"; }
};

class TCoreForeignKey : public TCoreSubItem {
 public:
  std::string ForeignTableName;
  std::string ForeignTableSchema;
  TForeignKeyAction UpdateAction = TForeignKeyAction::fkaNoAction;
  TForeignKeyAction DeleteAction = TForeignKeyAction::fkaNoAction;
  TStringList ForeignKeyColumns;  // referenced columns
  TStringList KeyColumns;         // referencing columns, same order
  std::string ForeignTableCatalog;
  TForeignKeyDeferrability Deferrability = TForeignKeyDeferrability::fkaUnknown;
  std::string ForeignPKName;

  std::string ClassName() const override { return "TCoreForeignKey"; }
  const TPropTable* Published() const override;
  void Assign(const TPersistent& source) override;
  std::string GetDDL() const override;
};

class TCoreForeignKeys : public TCoreTypedCollection<TCoreForeignKey, TCoreSubItemCollection> {
 public:
  explicit TCoreForeignKeys(TCoreNamedItem* owner, TCoreItemClass itemClass = CoreItemClass<TCoreForeignKey>())
      : TCoreTypedCollection(owner, std::move(itemClass)) {}
  std::string ClassName() const override { return "TCoreForeignKeys"; }
};

// What the row-filter dialog needs of a table or view. Not owning.
class ICoreFieldsOwner {
 public:
  virtual TCoreFields& GetFields() = 0;
  virtual std::string GetQualifiedName(bool quote) const = 0;

 protected:
  ~ICoreFieldsOwner() = default;
};

// A table. Its collections are made on first use through the virtual factories, so that a
// reader's table class can use its own field, index and key classes (its constructor must
// not touch them).
class TCoreTable : public TCoreNamedItem, public ICoreFieldsOwner {
 public:
  std::string ClassName() const override { return "TCoreTable"; }
  const TPropTable* Published() const override;
  void Assign(const TPersistent& source) override;
  std::string GetDDL() const override;
  std::string GetQualifiedName(bool quote) const override { return TCoreNamedItem::GetQualifiedName(quote); }

  TCoreFields& Fields() const;
  TCoreForeignKeys& ForeignKeys() const;
  TCoreIndexes& Indexes() const;
  TCoreFields& GetFields() override { return Fields(); }
  // The table's default collation where the source names one (MySQL); its text columns'
  // own are their Collation. Not stored in project files.
  std::string Collation;
  // Indexes of the source that the reading left out, each with its name and the reason (a
  // plain index on the columns of a UNIQUE one), so that a script written from the table can
  // name them. Not stored in project files.
  struct TLeftOutIndex {
    std::string Name, Reason;
  };
  std::vector<TLeftOutIndex> LeftOutIndexes;

 protected:
  virtual std::unique_ptr<TCoreFields> CreateFields();
  virtual std::unique_ptr<TCoreIndexes> CreateIndexes();
  virtual std::unique_ptr<TCoreForeignKeys> CreateForeignKeys();

 private:
  mutable std::unique_ptr<TCoreFields> FFields;
  mutable std::unique_ptr<TCoreForeignKeys> FForeignKeys;
  mutable std::unique_ptr<TCoreIndexes> FIndexes;
};

class TCoreTables : public TCoreTypedCollection<TCoreTable, TCoreNamedItemCollection> {
 public:
  explicit TCoreTables(TCoreDatabase* owner, TCoreItemClass itemClass = CoreItemClass<TCoreTable>())
      : TCoreTypedCollection(owner, std::move(itemClass)) {}
  std::string ClassName() const override { return "TCoreTables"; }
};

class TCoreView : public TCoreNamedItem, public ICoreFieldsOwner {
 public:
  std::string ClassName() const override { return "TCoreView"; }
  const TPropTable* Published() const override;
  void Assign(const TPersistent& source) override;
  std::string GetQualifiedName(bool quote) const override { return TCoreNamedItem::GetQualifiedName(quote); }

  TCoreFields& Fields() const;
  TCoreFields& GetFields() override { return Fields(); }

 protected:
  virtual std::unique_ptr<TCoreFields> CreateFields();

 private:
  mutable std::unique_ptr<TCoreFields> FFields;
};

class TCoreViews : public TCoreTypedCollection<TCoreView, TCoreNamedItemCollection> {
 public:
  explicit TCoreViews(TCoreDatabase* owner, TCoreItemClass itemClass = CoreItemClass<TCoreView>())
      : TCoreTypedCollection(owner, std::move(itemClass)) {}
  std::string ClassName() const override { return "TCoreViews"; }
};

// A native type name a source reported, with its portable type.
class TDataTypeInfo : public TCollectionItem {
 public:
  std::string TypeName;
  TSQLFieldType SQLFieldType = TSQLFieldType::sqlftUnknown;

  std::string ClassName() const override { return "TDataTypeInfo"; }
  const TPropTable* Published() const override;
  void Assign(const TPersistent& source) override;
};

class TDataTypeInfoCollection : public TOwnedCollection<TDataTypeInfo> {
 public:
  std::string ClassName() const override { return "TDataTypeInfoCollection"; }
  TDataTypeInfo* GetItem(int index) const { return Items(index); }
  TDataTypeInfo* FindType(const std::string& name) const;  // letter case ignored
  // An existing entry keeps its type unless that is sqlftUnknown.
  TDataTypeInfo* AddType(const std::string& name, TSQLFieldType type);
};

// A problem found while reading the catalogue.
struct TCoreWarningMessage {
  static constexpr int32_t UnknownDataType = 100;  // SubObjectName is the field
  static constexpr int32_t NoFields = 101;
  int32_t Code = 0;
  std::string ObjectName, SchemaName, SubObjectName;
};

// SSH tunnel settings of a database object (the MySQL destination implements it).
class ISSHCore {
 public:
  virtual bool GetSSHEnabled() const = 0;
  virtual std::string GetSSHHost() const = 0;
  virtual bool GetSSHUseKeyFile() const = 0;
  virtual std::string GetSSHLogin() const = 0;
  virtual std::string GetSSHPassword() const = 0;
  virtual std::string GetSSHPort() const = 0;
  virtual std::string GetSSHKeyFile() const = 0;
  virtual void SetSSHEnabled(bool value) = 0;
  virtual void SetSSHHost(const std::string& value) = 0;
  virtual void SetSSHUseKeyFile(bool value) = 0;
  virtual void SetSSHLogin(const std::string& value) = 0;
  virtual void SetSSHPassword(const std::string& value) = 0;
  virtual void SetSSHPort(const std::string& value) = 0;
  virtual void SetSSHKeyFile(const std::string& value) = 0;

 protected:
  ~ISSHCore() = default;
};

// ---- the database --------------------------------------------------------------------

// A source (or destination) database and its catalogue. Each reader derives from it and
// supplies the connection, the queries, the transactions and the refresh providers.
// Tables and Views are made on first use through CreateTables/CreateViews, so a
// descendant's constructor must not touch them. One thread at a time.
class TCoreDatabase : public TPersistent {
 public:
  TCoreDatabase();
  ~TCoreDatabase() override;
  TCoreDatabase(const TCoreDatabase&) = delete;
  TCoreDatabase& operator=(const TCoreDatabase&) = delete;
  std::string ClassName() const override { return "TCoreDatabase"; }
  const TPropTable* Published() const override;

  bool ShowSystemObjects = false;
  TServerKind ServerKind = ServerKind::Unknown;
  TStringList UsedSchemaNames;
  TDataTypeInfoCollection DataTypes;
  int32_t ConnectionTimeout = 0;
  TTransactionIsolationLevel IsolationLevel = TTransactionIsolationLevel::tilDefault;
  bool UseTransaction = false;
  int32_t CommandTimeout = 0;
  std::string Login;
  std::string Password;

  TCoreTables& Tables() const;
  TCoreViews& Views() const;

  bool Connect() { return DoConnect(); }
  bool Disconnect();  // DoDisconnect, then Clear
  // Empties tables, views, used schema names, data types and warnings.
  void Clear();
  std::string GetQualifiedName(const std::string& name, const std::string& schema, bool quote) const;
  std::string QuoteQualifiedName(const std::string& text) const;
  bool IsSystemSchema(const std::string& schema) const;
  void RefreshCollection(TCoreNamedItemCollection& collection, bool namesOnly);
  void AddWarning(int32_t code, const std::string& objectName, const std::string& schemaName,
                  const std::string& subObjectName = {});
  const TCoreWarningMessage* GetWarning(int index) const;  // null when out of range
  int GetWarningCount() const { return static_cast<int>(FWarnings.size()); }
  void ClearWarnings() { FWarnings.clear(); }

  virtual std::string GetName() const = 0;
  virtual void SetName(const std::string& name) = 0;
  virtual bool GetConnected() const = 0;
  virtual bool IsCaseSensitive() const;
  virtual bool HasSchemas() const;
  // '\0' when the kind has no quote character.
  virtual char GetOpenQuoteChar() const;
  virtual char GetCloseQuoteChar() const;
  virtual std::string GetCatalogName() const { return {}; }
  virtual int32_t GetServerVersion() const = 0;
  virtual void CopyConnectionTo(TCoreDatabase* other) const;
  virtual const TRefreshCollectionProvider* GetRefreshProvider(const TCoreNamedItemCollection& collection) const = 0;
  virtual void StartTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual bool InTransaction() const = 0;
  virtual std::string QuoteName(const std::string& text) const;
  virtual std::string UnquoteName(const std::string& text) const;
  virtual TCoreNamedItem* FindItemById(TCoreItemId id) const;
  virtual bool SupportsIsolationLevel(TTransactionIsolationLevel level) const = 0;
  virtual bool PrefersForwardOnlyCursor() const;
  virtual bool IsPrimaryKeyName(const std::string& name) const;
  virtual bool SupportsForeignKeys() const;
  // Derives the portable type and tidies a field just read (adds warning 100 when unknown).
  virtual void NormalizeField(TCoreTable& table, TCoreField& field);
  virtual void RemoveDuplicateIndexes();
  // Runs a query on the database's own reusable query object; the database keeps it.
  virtual TDataSet* OpenQuery(const std::string& sql, TCoreQueryOptions options) = 0;
  // A new, unopened query.
  virtual std::unique_ptr<TDataSet> CreateQuery(const std::string& sql, TCoreQueryOptions options) = 0;
  virtual void CopyObjectsTo(TCoreDatabase& other) const;
  virtual void GetDatabaseNames(TStringList& list);
  virtual void CreateDatabase() = 0;

 protected:
  virtual std::unique_ptr<TCoreTables> CreateTables();
  virtual std::unique_ptr<TCoreViews> CreateViews();
  virtual bool DoConnect() { return false; }
  virtual bool DoDisconnect() { return true; }

 private:
  mutable std::unique_ptr<TCoreTables> FTables;
  mutable std::unique_ptr<TCoreViews> FViews;
  std::vector<TCoreWarningMessage> FWarnings;
};

// The tables of a source by the names a project gives them, as every route that runs or
// scripts a project finds them (the console runner, dbscript): "schema.name" is that table;
// a name without its schema is the one table of that name in whichever schema holds it, and
// one that several schemas hold must be named with its schema. Names compare as the
// catalogue compares them (TCoreNamedItemCollection::IndexOf). Valid while the source's
// table list is not read again.
class TCoreTableIndex {
 public:
  explicit TCoreTableIndex(const TCoreDatabase& source);
  // The table the text names; null when the source has none of that name. Raises an error
  // naming the schemas when several hold a name given without its schema.
  TCoreTable* Find(const std::string& text) const;

 private:
  std::string Key(const std::string& name, const std::string& schema) const;
  const TCoreDatabase& FSource;
  bool FCaseSensitive, FSchemas;
  std::unordered_map<std::string, TCoreTable*> FTables;
  std::unordered_map<std::string, std::vector<TCoreTable*>> FByName;
};

// ---- free routines -------------------------------------------------------------------

TServerKind ServerKindFromConnectionString(const std::string& connectionString);
bool StartsWithText(std::string_view prefix, std::string_view text, bool caseSensitive);
std::string JoinQuotedNames(const TCoreDatabase& database, const TStringList& names);
std::string TrimLeftChars(std::string_view text, std::string_view chars);
std::string TrimRightChars(std::string_view text, std::string_view chars);
// "schema.name": the parts around the first "." unless a "(" comes before it.
std::string ExtractNamePart(const std::string& text);
std::string ExtractSchemaPart(const std::string& text);
// Removes one pair of quotes, collapsing doubled closing quotes; closeQuote '\0' means
// the same as openQuote. Other texts come back unchanged.
std::string DequoteText(const std::string& text, char openQuote, char closeQuote);
// Encloses text in the quotes, doubling every closing quote inside.
std::string QuoteText(const std::string& text, char openQuote, char closeQuote);
