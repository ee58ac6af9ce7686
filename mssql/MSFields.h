#pragma once
// The columns of a SQL Server table, view or table-valued function: TMSField holds one
// column with its type, nullability, identity, computed formula, default and bindings;
// TMSFields reads the columns of one owner (or, while the owner's list is read as a whole,
// of every owner of that kind) from the catalogue and marks the columns that alone make up
// a primary key or a unique index. A column writes its part of CREATE TABLE and the
// ALTER TABLE statements that add, drop, rename and change it.
//
// Threads: as the database that holds the owner.
#include <cstdint>
#include <string>

#include "MSBase.h"
#include "MSSQLMeta.h"

class TMSFields;
class TMSIndices;

// What kind of object owns a columns collection.
enum class TMSFieldOwnerKind : uint8_t { Table, View, Function };

// A list of owners that may read the columns of its objects one object at a time while
// it is refreshed (the views do when the query for all of them fails); the columns
// query then asks for the one owner only.
class IMSColumnsOneByOne {
 public:
  virtual ~IMSColumnsOneByOne() = default;
  virtual bool ReadsColumnsOneByOne() const = 0;
};

// The bits of a column's pending changes.
namespace fc {
constexpr uint16_t Type = 1u << 0;  // type, user type, size, scale, collation, nullability, XML schema
constexpr uint16_t RowGuidCol = 1u << 1;
constexpr uint16_t PrimaryKey = 1u << 2;
constexpr uint16_t Unique = 1u << 3;
constexpr uint16_t Comment = 1u << 4;
constexpr uint16_t Default = 1u << 5;  // default value or constraint name
constexpr uint16_t DefaultObject = 1u << 6;
constexpr uint16_t Formula = 1u << 7;
constexpr uint16_t Identity = 1u << 8;
constexpr uint16_t RuleObject = 1u << 9;
constexpr uint16_t Persisted = 1u << 10;
}  // namespace fc

class TMSField : public TMSBaseSubItem {
 public:
  TMSField();
  std::string ClassName() const override { return "TMSField"; }
  const TPropTable* Published() const override;

  TMSFieldType FieldType() const { return FFieldType; }
  // The type name as the catalogue gives it ("schema.type" from SQL Server 2005 on).
  const std::string& UserType() const { return FUserType; }
  // Length of the character and binary types (characters for nchar and nvarchar, -1 for
  // max), precision of decimal and numeric.
  int Size() const { return FSize; }
  // The scale of decimal and numeric.
  uint16_t Precision() const { return FPrecision; }
  const std::string& Collation() const { return FCollation; }
  bool IsNotNull() const { return FIsNotNull; }
  bool IsPrimaryKey() const { return FIsPrimaryKey; }
  bool IsUnique() const { return FIsUnique; }
  bool IsIdentity() const { return FIsIdentity; }
  int64_t IdentitySeed() const { return FIdentitySeed; }
  int64_t IdentityInc() const { return FIdentityInc; }
  bool NotForRepl() const { return FNotForRepl; }
  bool IsRowGuidCol() const { return FIsRowGuidCol; }
  // A formula makes the column computed.
  const std::string& Formula() const { return FFormula; }
  bool Persisted() const { return FPersisted; }
  // The default constraint's expression; "\0" alone counts as none (HasDefault).
  const std::string& DefaultValue() const { return FDefaultValue; }
  bool HasDefault() const;
  const std::string& DefaultConstrName() const { return FDefaultConstrName; }
  bool DefaultWithValues() const { return FDefaultWithValues; }
  // Bound default and rule objects: "owner.name".
  const std::string& DefaultObject() const { return FDefaultObject; }
  const std::string& RuleObject() const { return FRuleObject; }
  // XML schema collection of an xml column: "schema.name".
  const std::string& XMLSchemaColl() const { return FXMLSchemaColl; }
  bool IsXMLDocument() const { return FIsXMLDocument; }

  // The setters store a different value and record the change of its kind.
  void SetFieldType(TMSFieldType value);
  void SetUserType(const std::string& value);
  void SetSize(int value);
  void SetPrecision(uint16_t value);
  void SetCollation(const std::string& value);
  void SetIsNotNull(bool value);
  void SetIsPrimaryKey(bool value);
  void SetIsUnique(bool value);
  void SetIsIdentity(bool value);
  void SetIdentitySeed(int64_t value);
  void SetIdentityInc(int64_t value);
  void SetNotForRepl(bool value);
  void SetIsRowGuidCol(bool value);
  void SetFormula(const std::string& value);
  void SetPersisted(bool value);
  void SetDefaultValue(const std::string& value);
  void SetDefaultConstrName(const std::string& value);
  void SetDefaultWithValues(bool value) { FDefaultWithValues = value; }
  void SetDefaultObject(const std::string& value);
  void SetRuleObject(const std::string& value);
  void SetXMLSchemaColl(const std::string& value);
  void SetIsXMLDocument(bool value);
  void SetComment(const std::string& value) override;

  int ColId = 0;  // the catalogue's column id
  int LengthAsRead() const { return FLength; }
  bool ComputedAsRead() const { return FComputed; }
  const std::string& DefaultConstrNameAsRead() const { return FDefaultConstrNameAsRead; }
  uint16_t Changes() const { return FChanges; }
  // The key marks as the indexes give them; no change is recorded.
  void LoadKeyFlags(bool primaryKey, bool unique);

  TMSFields* Fields() const;
  // The owner's kind (a table when the column is outside a collection).
  TMSFieldOwnerKind OwnerKind() const;

  // The type with its size; a user type bracketed with bracketUserType.
  std::string GetTypeDDL(bool bracketUserType) const;
  // The column definition.
  std::string GetColumnDDL(bool noWithValues, bool withNotNull, bool inlineKey) const;
  // The definition inside CREATE TABLE (and the returned table of a function).
  std::string GetTableColumnDDL(bool inlineKey) const { return GetColumnDDL(true, true, inlineKey); }
  // "ALTER TABLE ... ALTER COLUMN [name] type [COLLATE] [NOT NULL]".
  std::string GetAlterColumnSQL(const std::string& columnName) const;
  // "ALTER TABLE ... ADD PRIMARY KEY ([name])" or UNIQUE: the server names the key.
  std::string GetAddKeySQL(const std::string& columnName, bool primary) const;
  // Collects the drop and create texts of the owner table's indexes on the column:
  // with primaryOnly the one-column primary keys, with uniqueOnly the one-column unique
  // non-primary ones, else the others. True when one was taken.
  bool CollectIndexDDL(const std::string& columnName, bool primaryOnly, std::string& createText, std::string& dropText,
                       bool uniqueOnly) const;

  // A formula of SQL Server 7.0 and 2000 arrives in pieces of 4000 characters.
  void AddFormulaChunk(const std::string& text, int chunkNo);

  std::string GetCreateSQL() const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  std::string GetRenameSQL(const std::string& oldName) const override;
  std::string GetAlterSQL(const std::string& name) const override;
  std::string GetAfterCreateSQL() const override;
  std::string GetExtPropArgs(const std::string& name) const override;
  void LoadFromDataSet(TDataSet& row, bool namesOnly) override;
  bool HasDependencies() const override { return false; }
  void AcceptApplied() override;
  void ResetChangeFlags() override;
  void Assign(const TPersistent& source) override;
  // A column dropped before it was ever read reads itself first, so that its drop
  // statement knows its default constraint and bindings.
  void BeforeDestruction() override;

 private:
  void Changed(uint16_t bit);
  // Owner schema and name.
  std::string OwnerSchema() const;
  std::string OwnerName() const;
  std::string TableTarget() const;  // [schema].[table]
  bool IsSystemDefaultName(const std::string& name) const;

  TMSFieldType FFieldType = TMSFieldType::msftInt;
  std::string FUserType;
  int FSize = 0;
  uint16_t FPrecision = 0;
  std::string FCollation;
  bool FIsNotNull = false, FIsPrimaryKey = false, FIsUnique = false, FIsIdentity = false;
  int64_t FIdentitySeed = 0, FIdentityInc = 0;
  bool FNotForRepl = false, FIsRowGuidCol = false;
  std::string FFormula;
  bool FPersisted = false;
  std::string FDefaultValue, FDefaultConstrName;
  bool FDefaultWithValues = true;
  std::string FDefaultObject, FRuleObject, FXMLSchemaColl;
  bool FIsXMLDocument = false;

  int FLength = 0;
  bool FComputed = false;
  std::string FDefaultConstrNameAsRead;
  bool FDefaultBoundAsRead = false, FRuleBoundAsRead = false;
  uint16_t FChanges = 0;
};

class TMSFields : public TMSBaseSubObjCollection {
 public:
  TMSFields(TMSBaseItem* owner, TMSFieldOwnerKind kind);
  std::string ClassName() const override { return "TMSFields"; }
  TMSFieldOwnerKind OwnerKind() const { return FOwnerKind; }
  TMSField* GetItem(int index) const { return static_cast<TMSField*>(TCollection::GetItem(index)); }
  TMSField* Add() { return static_cast<TMSField*>(TMSBaseSubObjCollection::Add()); }
  TMSField* FindByName(const std::string& name) const { return static_cast<TMSField*>(FindItem(name, "", false)); }
  // The first column with that column id; null when none.
  TMSField* FindByColId(int colId) const;

  // True while the owner's list reads the columns of all its owners with one query.
  bool IsBulkMode() const;
  std::string GetRefreshSQL(const std::string& name, const std::string& schema) const override;
  // The one-column keys of the owner table (all columns for a negative column id).
  std::string GetKeyFlagsSQL(int columnId) const;
  // Sets the key marks of the columns from the all-columns key query (tables only).
  void ReadKeyFlags();
  TMSBaseObject* LoadItemFromDataSet(TDataSet& row, bool namesOnly) override;
  void Assign(const TPersistent& source) override;

 protected:
  void DoRefresh() override;

 private:
  TMSFieldOwnerKind FOwnerKind;
};
