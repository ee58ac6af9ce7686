#pragma once
// The MySQL tables of the managed model: tables with their storage engine and table
// options, indexes with their parts, and foreign keys; read from the server catalogue
// (SHOW TABLE STATUS, SHOW CREATE TABLE, SHOW INDEX) and written as CREATE and ALTER TABLE
// text. Triggers are never part of a CREATE TABLE statement: they follow as statements of
// their own. Same thread rules as MySQLMeta.h.
#include <cstdint>
#include <string>

#include "BaseMetaDatabase.h"
#include "DateTime.h"
#include "MySQLFields.h"
#include "MySQLMeta.h"

class TMyTable;
class TMyTriggers;

enum class TMyRowFormat : uint8_t { myrfDefault, myrfFixed, myrfDynamic, myrfCompressed, myrfRedundant, myrfCompact };
enum class TMyIndexCollation : uint8_t { icAscending, icNotSorted };

// Table option kinds; the number is also the option's bit in the changed set.
namespace myto {
constexpr int CheckSum = 0, DelayKeyWrite = 1, PackKeys = 2, AutoIncrement = 3, AvgRowLength = 4, MinRows = 5,
              MaxRows = 6, Union = 7, Password = 8, RowFormat = 9, RaidType = 10, Collation = 11;
}

std::string MyTableTypeToStr(TMyTableType t);
TMyTableType StrToMyTableType(const std::string& text);
TMyTableType MyEngineNameToTableType(const std::string& text);
std::string MyRowFormatToStr(TMyRowFormat f);
TMyRowFormat StrToMyRowFormat(const std::string& text);
bool MyRowFormatSupported(TMyRowFormat f, int32_t serverVersion);
// "ENGINE" on 4.1.2 and later except exactly 5.0.0, "TYPE" otherwise.
std::string MyEngineKeyword(const TMyDatabase* db);

// The options of one table; owned by it.
class TMyTableOptions : public TPersistent {
 public:
  explicit TMyTableOptions(TMyTable* table = nullptr) : FTable(table) {}
  std::string ClassName() const override { return "TMyTableOptions"; }

  bool CheckSum() const { return FCheckSum; }
  bool DelayKeyWrite() const { return FDelayKeyWrite; }
  bool PackKeys() const { return FPackKeys; }
  int32_t AutoIncrement() const { return FAutoIncrement; }
  int32_t AvgRowLength() const { return FAvgRowLength; }
  int32_t MinRows() const { return FMinRows; }
  int32_t MaxRows() const { return FMaxRows; }
  const std::string& Union() const { return FUnion; }
  const std::string& Password() const { return FPassword; }
  TMyRowFormat RowFormat() const { return FRowFormat; }
  const std::string& Collation() const { return FCollation; }
  TMyTable* Table() const { return FTable; }
  void SetCheckSum(bool v);
  void SetDelayKeyWrite(bool v);
  void SetPackKeys(bool v);
  void SetAutoIncrement(int32_t v);
  void SetAvgRowLength(int32_t v);
  void SetMinRows(int32_t v);
  void SetMaxRows(int32_t v);
  void SetUnion(const std::string& v);
  void SetPassword(const std::string& v);
  void SetRowFormat(TMyRowFormat v);
  void SetCollation(const std::string& v);

  // The option list of a CREATE TABLE statement.
  std::string GetOptionsText() const;
  // The changed options, one per line.
  std::string GetChangedOptionsText() const;
  bool IsModified() const { return FChanged != 0; }
  void ClearChanges() { FChanged = 0; }
  uint16_t ChangedSet() const { return FChanged; }
  void Assign(const TPersistent& source) override;

 private:
  void Mark(int kind);
  bool FCheckSum = false, FDelayKeyWrite = false, FPackKeys = false;
  int32_t FAutoIncrement = 0, FAvgRowLength = 0, FMinRows = 0, FMaxRows = 0;
  std::string FUnion, FPassword;
  TMyTable* FTable;
  uint16_t FChanged = 0;
  TMyRowFormat FRowFormat = TMyRowFormat::myrfDefault;
  std::string FCollation;
};

std::string MyTableOptionText(const TMyTableOptions& options, int kind);
std::string MyTableOptionClause(const TMyTableOptions& options, int kind, const TMyDatabase* db);
std::string ParseMyCreateOption(const std::string& text, int kind);

class TMyIndex;

// One column of an index.
class TMyIndexPart : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TMyIndexPart"; }
  const std::string& FieldName() const { return FFieldName; }
  int32_t Cardinality() const { return FCardinality; }
  int32_t SubPart() const { return FSubPart; }
  void SetFieldName(const std::string& v);
  void SetCardinality(int32_t v);
  void SetSubPart(int32_t v);
  // The column of that name in the owning table is NOT NULL.
  bool NotNull() const;
  uint8_t Changed = 0;  // bits: 0 FieldName, 1 Cardinality, 2 SubPart
  TMyIndex* Index() const;
  void Assign(const TPersistent& source) override;

 private:
  bool Tracking() const;
  std::string FFieldName;
  int32_t FCardinality = 0, FSubPart = 0;
};

class TMyIndexParts : public TOwnedCollection<TMyIndexPart> {
 public:
  explicit TMyIndexParts(TMyIndex* index) : FIndex(index) {}
  std::string ClassName() const override { return "TMyIndexParts"; }
  TMyIndex* IndexObject() const { return FIndex; }
  bool IsModified() const;

 private:
  TMyIndex* FIndex;
};

class TMyIndex : public TMetaIndex {
 public:
  TMyIndex();
  std::string ClassName() const override { return "TMyIndex"; }
  TMyIndexParts& Parts() const { return *FParts; }
  void SetParts(const TMyIndexParts& value);
  bool FullText() const { return FFullText; }
  void SetFullText(bool v);
  TMyIndexCollation Collation() const { return FCollation; }
  void SetCollation(TMyIndexCollation v) { FCollation = v; }
  bool IsPrimary() const;
  bool AllPartsNotNull() const;

  std::string GetCreateSQL() const override;
  std::string GetPartsText() const override;
  std::string GetAlterSQL() const override;
  bool GetModified() const override;
  void ResetChangeFlags() override;
  void DoRefresh() override;
  void ApplyChanges() override;
  void Assign(const TPersistent& source) override;
  TMyTable* Table() const;

 private:
  std::string AddClause() const;
  std::string DropClause(const std::string& name) const;
  std::unique_ptr<TMyIndexParts> FParts;
  bool FFullText = false;
  TMyIndexCollation FCollation = TMyIndexCollation::icAscending;
};

class TMyIndices : public TMetaIndices {
 public:
  explicit TMyIndices(TPersistent* owner) : TMetaIndices(owner, TMetaItemClass::Of<TMyIndex>()) {}
  std::string ClassName() const override { return "TMyIndices"; }
  TMyIndex* Add() { return static_cast<TMyIndex*>(AddNew()); }
  TMyIndex* GetItem(int i) const { return static_cast<TMyIndex*>(TCollection::GetItem(i)); }
  TMyIndex* FindByName(const std::string& text) const {
    return static_cast<TMyIndex*>(TMetaNamedItemCollection::FindByName(text));
  }
  bool IsCaseSensitive() const override { return false; }
  void RefreshIndices(bool namesOnly);
  void ReadIndexRow(TMyIndex& index, TMyQuery& query);
  std::string LastIndexName;

 protected:
  void DoRefresh() override;
  void DoRefreshNames() override;
};

// Referential rules of foreign keys.
enum class TMyForeignKeyRule : uint8_t { myfkrRestrict, myfkrNoAction, myfkrCascade, myfkrSetNull, myfkrSetDefault };
enum class TMyFKClause : uint8_t { OnDelete, OnUpdate };

std::string MyForeignKeyRuleToStr(TMyForeignKeyRule rule);
TMyForeignKeyRule StrToMyForeignKeyRule(const std::string& text);
// Bit n set: rule n accepted by the server for the clause.
uint8_t MyForeignKeyRuleMask(TMyFKClause clause, const TMyDatabase* db);

class TMyForeignKey : public TMetaForeignKey {
 public:
  std::string ClassName() const override { return "TMyForeignKey"; }
  const std::string& ForeignDatabase() const { return FForeignDatabase; }
  TMyForeignKeyRule OnDeleteRule() const { return FOnDelete; }
  TMyForeignKeyRule OnUpdateRule() const { return FOnUpdate; }
  void SetForeignDatabase(const std::string& v);
  void SetOnDeleteRule(TMyForeignKeyRule v);
  void SetOnUpdateRule(TMyForeignKeyRule v);
  void SetName(const std::string& value) override;
  void SetKeyColumns(const TStringList& value) override;
  void SetForeignKeyColumns(const TStringList& value) override;
  void SetForeignTableName(const std::string& value) override;

  std::string GetKeyColumnsText() const;
  std::string GetForeignKeyColumnsText() const;
  std::string GetCreateSQL() const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  std::string GetAlterSQL() const override;
  std::string GetRestoreSQL() const override;
  void ApplyChanges() override;
  void Assign(const TPersistent& source) override;
  TMyDatabase* GetMyDatabase() const { return dynamic_cast<TMyDatabase*>(GetDatabase()); }

 private:
  void RecordDefinitionChange();
  std::string AddStatement(const std::string& constraint) const;
  std::string FForeignDatabase;
  TMyForeignKeyRule FOnDelete = TMyForeignKeyRule::myfkrRestrict;
  TMyForeignKeyRule FOnUpdate = TMyForeignKeyRule::myfkrRestrict;
};

class TMyForeignKeys : public TMetaForeignKeys {
 public:
  explicit TMyForeignKeys(TPersistent* owner) : TMetaForeignKeys(owner, TMetaItemClass::Of<TMyForeignKey>()) {}
  std::string ClassName() const override { return "TMyForeignKeys"; }
  TMyForeignKey* Add() { return static_cast<TMyForeignKey*>(AddNew()); }
  TMyForeignKey* GetItem(int i) const { return static_cast<TMyForeignKey*>(TCollection::GetItem(i)); }
  void RefreshForeignKeys();
  std::string ResolveTableName(const std::string& name) const;
  void ParseCreateTableForeignKeys(const std::string& text);
  void ParseInnoDBCommentForeignKeys(const std::string& text);

 protected:
  void DoRefresh() override;
  void DoRefreshNames() override;
};

class TMyTable : public TMetaTable {
 public:
  TMyTable();
  ~TMyTable() override;
  std::string ClassName() const override { return "TMyTable"; }

  TMyFields& MyFields() const { return static_cast<TMyFields&>(Fields()); }
  TMyIndices& MyIndices() const { return static_cast<TMyIndices&>(Indices()); }
  TMyForeignKeys& ForeignKeys() const { return *FForeignKeys; }
  TMyTableOptions& Options() const { return *FOptions; }
  TMyTableType TableType() const { return FTableType; }
  void SetTableType(TMyTableType v);
  bool Temporary = false;
  void SetFields(const TMyFields& v);
  void SetIndices(const TMyIndices& v);
  void SetForeignKeys(const TMyForeignKeys& v);
  void SetOptions(const TMyTableOptions& v);

  // Status values, as last read.
  int32_t RowCount = 0, DataLength = 0, MaxDataLength = 0, IndexLength = 0, DataFree = 0;
  TDateTime CreateTime = 0, UpdateTime = 0, CheckTime = 0;
  int64_t NextAutoIncrement = 0;
  std::string CheckSumText, FormatVersion;
  // The CREATE TABLE text as last read from the server; empty when none was read.
  std::string CreateText;
  // Set by the schema conversion when it made columns TEXT or BLOB (TMyField::MovedOutOfRow)
  // so that the largest row fits: the bytes that row needed and the limit it broke, named
  // by who sets it ("InnoDB", "MySQL"). The database script says so before the CREATE TABLE.
  struct TRowFit {
    int64_t NeededBytes = 0;
    int64_t LimitBytes = 0;
    std::string Limiter;
  };
  TRowFit RowFit;
  // Set by the schema conversion for each name of the table or of its columns, indexes and
  // foreign keys that was longer than MySQL allows and was shortened: what it was, what it
  // became. The database script says so before the CREATE TABLE.
  struct TShortenedName {
    std::string Kind, From, To;
  };
  std::vector<TShortenedName> ShortenedNames;
  // Set by the schema conversion for an index longer than the server's key limit: the text
  // parts it indexes by their first characters only (Prefix, characters or bytes), and the
  // keys it left out since a UNIQUE or PRIMARY key must hold its columns whole. The limit
  // (bytes of a key, bytes of one column of it) is what the script names.
  struct TShortenedKeyPart {
    std::string Index, Column;
    int32_t Prefix = 0;
    bool ColumnLength = false;  // the column's length became Prefix (a UNIQUE or PRIMARY key)
  };
  std::vector<TShortenedKeyPart> ShortenedKeyParts;
  struct TLeftOutKey {
    std::string Index;
    int64_t NeededBytes = 0;
    std::vector<std::string> Columns;
  };
  std::vector<TLeftOutKey> LeftOutKeys;
  // Foreign keys left out with them: the server needs an index that holds a foreign key's
  // columns whole, on both sides, and the one that did was shortened or left out.
  std::vector<std::string> LeftOutForeignKeys;
  struct TKeyLimit {
    int64_t KeyBytes = 0, PartBytes = 0;
  };
  TKeyLimit KeyLimit;
  // Set by the schema conversion for a table of a source that compares text byte for byte,
  // trailing blanks included (PostgreSQL, SQLite). Where the script's server version has no
  // collation that does (before MySQL 8.0.17 and MariaDB 10.2.2) and the table has the binary
  // one that ignores trailing blanks, the database script gives its text columns the NO PAD
  // collations of the newer servers in comments that only those servers read.
  bool ExactText = false;
  // Set by the schema conversion for each index, key or constraint of the source that it left
  // out, renamed or made: its kind ("index", "foreign key", ...), its name and what was done
  // and why. The database script names each before the CREATE TABLE.
  struct TKeyChange {
    std::string Kind, Name, What;
  };
  std::vector<TKeyChange> KeyChanges;
  // Set by the schema conversion for what else of the source the table leaves out or changes
  // (CHECK constraints, generated columns made plain, a system-versioned table's history, ENUM
  // and SET columns made text), each a text naming it and why. The database script names them
  // before the CREATE TABLE.
  std::vector<std::string> SourceChanges;
  bool ReadingRow() const { return FReadingRow; }

  bool IsNew() const { return ChangeList().HasKind(mk::Created); }
  std::string GetCreateSQL() const override;
  std::string GetAlterSQL() const override;
  bool GetModified() const override;
  void SetModified(bool value) override;
  void ResetChangeFlags() override;
  void DoRefresh() override;
  void ApplyChanges() override;
  void SetName(const std::string& value) override;
  void SetComment(const std::string& value) override;
  std::string GetFieldList() const override;
  void CopyDataFrom(TMetaTable* source) override;
  std::unique_ptr<TMetaFields> CreateFields() override { return std::make_unique<TMyFields>(this); }
  std::unique_ptr<TMetaIndices> CreateIndices() override { return std::make_unique<TMyIndices>(this); }
  virtual std::unique_ptr<TMyForeignKeys> CreateForeignKeys() { return std::make_unique<TMyForeignKeys>(this); }
  void Assign(const TPersistent& source) override;

  void ReadCreateText();
  void RefreshForeignKeys() { FForeignKeys->Refresh(); }
  // Hooks of the trigger classes: the table's triggers (null for a table that keeps none),
  // re-reading them, whether one of them has pending changes, passing a modified state on
  // to them, copying another table's triggers (Assign), their ALTER texts, and the CREATE
  // TRIGGER statements that follow the table's text (each a statement of its own). A table
  // of the plain model keeps no triggers: the hooks do nothing here.
  virtual TMyTriggers* GetTriggers() const { return nullptr; }
  virtual void RefreshTriggers() {}
  virtual bool TriggersModified() const { return false; }
  virtual void SetTriggersModified(bool) {}
  virtual void AssignTriggers(const TMyTriggers&) {}
  virtual std::string GetTriggersAlterSQL() const { return {}; }
  virtual std::vector<std::string> GetTriggersCreateSQL() const { return {}; }
  // Takes the given triggers' contents as the table's and records an altered change.
  void SetTriggers(const TMyTriggers& v);
  TMyDatabase* GetMyDatabase() const { return dynamic_cast<TMyDatabase*>(GetDatabase()); }
  // Reads one SHOW TABLE STATUS row (with everything else of the table).
  void ReadStatusRow(TMyQuery& query);

 private:
  std::string ColumnDefinition(TMyField& f, bool dropPrimary, bool dropUnique) const;
  std::string AlterTail(bool fromChangeList) const;
  std::unique_ptr<TMyForeignKeys> FForeignKeys;
  std::unique_ptr<TMyTableOptions> FOptions;
  TMyTableType FTableType = TMyTableType::myttMyISAM;
  bool FReadingRow = false;
};

class TMyTables : public TMetaTables {
 public:
  explicit TMyTables(TPersistent* owner);
  // Tables of a class derived from TMyTable.
  TMyTables(TPersistent* owner, TMetaItemClass itemClass);
  std::string ClassName() const override { return "TMyTables"; }
  bool LowerCaseNames = false;  // the server folds table names to lower case
  bool NamesOnlyRead = false;

  TMyTable* Add() { return static_cast<TMyTable*>(AddNew()); }
  TMyTable* GetItem(int i) const { return static_cast<TMyTable*>(TCollection::GetItem(i)); }
  TMyTable* FindByName(const std::string& text) const {
    return static_cast<TMyTable*>(TMetaNamedItemCollection::FindByName(text));
  }
  bool IsCaseSensitive() const override;
  void RefreshTables(bool namesOnly);
  bool IsTableRow(TMyDatabase& db, TMyQuery& query) const;
  void ReadTableRow(TMyTable& table, TMyQuery& query);
  void Assign(const TPersistent& source) override;

 protected:
  void DoRefresh() override;
  void DoRefreshNames() override;
};
