#pragma once
// The indexes of a SQL Server table or view: relational and XML indexes, user-created
// statistics and the primary key and unique constraints, which the server keeps as
// indexes too. TMSIndex holds one with its key and included columns (TMSIndexPart);
// TMSIndices reads the indexes of one owner, or of every table and view while their
// list is read as a whole, with two queries (indexes, then all their key columns). An
// index writes the statements that create, drop, rename and change it: CREATE INDEX,
// CREATE XML INDEX, CREATE STATISTICS, ALTER TABLE ... ADD CONSTRAINT, and the
// constraint clause inside CREATE TABLE.
//
// Threads: as the database that holds the owner.
#include <cstdint>
#include <string>

#include "Collection.h"
#include "MSBase.h"

class TMSDatabase;
class TMSIndex;

enum class TMSIndexOrder : uint8_t { msioAscending, msioDescending };

// The options of an index: bit k for the option of ordinal k.
enum class TMSIndexOption : uint8_t {
  msiopPadIndex,
  msiopIgnoreDupKey,
  msiopDropExisting,
  msiopStatisticsNoRecompute,
  msiopSortInTempDB,
  msiopRowLock,  // row locks allowed (the server's default)
  msiopPageLock,
  msiopOnline
};
using TMSIndexOptions = uint8_t;
constexpr TMSIndexOptions IndexOption(TMSIndexOption o) {
  return static_cast<TMSIndexOptions>(1u << static_cast<unsigned>(o));
}
constexpr bool HasIndexOption(TMSIndexOptions set, TMSIndexOption o) {
  return (set & IndexOption(o)) != 0;
}

enum class TMSSecondaryXMLIndexType : uint8_t { sxtValue, sxtPath, sxtProperty };

// One key or included column of an index.
class TMSIndexPart : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TMSIndexPart"; }
  const TPropTable* Published() const override;
  const std::string& FieldName() const { return FFieldName; }
  TMSIndexOrder Order() const { return FOrder; }
  bool IsIncluded() const { return FIsIncluded; }
  bool Modified() const { return FModified; }
  void SetFieldName(const std::string& value);
  void SetOrder(TMSIndexOrder value);
  void SetIsIncluded(bool value);
  void SetModified(bool value) { FModified = value; }
  void Assign(const TPersistent& source) override;

 private:
  std::string FFieldName;
  TMSIndexOrder FOrder = TMSIndexOrder::msioAscending;
  bool FIsIncluded = false;
  bool FModified = false;
};

class TMSIndexParts : public TOwnedCollection<TMSIndexPart> {
 public:
  explicit TMSIndexParts(TMSIndex* owner) : FOwner(owner) {}
  std::string ClassName() const override { return "TMSIndexParts"; }
  TMSIndex* Owner() const { return FOwner; }
  bool GetModified() const;
  // False clears every part's mark; true does nothing.
  void SetModified(bool value);
  // The first part of that column name (exact); -1 when none.
  int IndexOfField(const std::string& fieldName) const;
  void Assign(const TPersistent& source) override;

 private:
  TMSIndex* FOwner;
};

class TMSIndex : public TMSBaseSubItem {
 public:
  TMSIndex();
  ~TMSIndex() override;
  std::string ClassName() const override { return "TMSIndex"; }
  const TPropTable* Published() const override;

  const std::string& FileGroup() const { return FFileGroup; }
  uint16_t FillFactor() const { return FFillFactor; }
  bool Clustered() const { return FClustered; }
  bool IsConstraint() const { return FIsConstraint; }
  TMSIndexOptions Options() const { return FOptions; }
  TMSIndexParts& Parts() { return FParts; }
  const TMSIndexParts& Parts() const { return FParts; }
  bool Primary() const { return FPrimary; }
  bool Unique() const { return FUnique; }
  int MaxDOP() const { return FMaxDOP; }  // -1 not set
  bool IsXML() const { return FIsXML; }
  const std::string& PrimaryXMLIndex() const { return FPrimaryXMLIndex; }
  TMSSecondaryXMLIndexType SecondaryXMLType() const { return FSecondaryXMLType; }
  const std::string& PartitionColumn() const { return FPartitionColumn; }

  // A different value is stored and recorded as a definition change.
  void SetFileGroup(const std::string& value);
  void SetFillFactor(uint16_t value);
  // Also marks the clustering as set by hand, even for an equal value.
  void SetClustered(bool value);
  void SetIsConstraint(bool value);
  void SetOptions(TMSIndexOptions value);
  void SetParts(const TMSIndexParts& value);
  // A primary key becomes clustered too unless the clustering was set by hand.
  void SetPrimary(bool value);
  void SetUnique(bool value);
  void SetMaxDOP(int value);
  void SetIsXML(bool value);
  void SetPrimaryXMLIndex(const std::string& value);
  void SetSecondaryXMLType(TMSSecondaryXMLIndexType value);
  void SetPartitionColumn(const std::string& value);

  int IndexId = 0;
  bool IsHypothetical = false, IsStatistics = false, IsAutoStatistics = false;
  bool LoadedAsConstraint() const { return FLoadedAsConstraint; }

  // The owning table or view.
  std::string OwnerSchema() const;
  std::string OwnerName() const;
  bool OwnerIsTable() const;

  std::string KeyColumnsText(bool quote) const;
  std::string IncludedColumnsText(bool quote) const;
  // The CREATE text under that name (empty allowed).
  std::string IndexSQL(const std::string& name) const;
  // The constraint clause of CREATE TABLE.
  std::string InlineConstraintText() const;
  // "PK__<table>__..." or "UQ__<table>__...": a name the server made.
  bool IsSystemNamedConstraint() const;
  void AddPartFromDataSet(TDataSet& row);
  // Marks the table's column of a one-column primary key or unique index.
  void ApplyKeyFlags() const;

  std::string GetCreateSQL() const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  std::string GetAlterSQL(const std::string& oldName) const override;
  std::string GetRenameSQL(const std::string& oldName) const override;
  std::string GetExtPropArgs(const std::string& name) const override;
  void LoadFromDataSet(TDataSet& row, bool namesOnly) override;
  bool HasDependencies() const override { return false; }
  bool GetModified() const override;
  void SetModified(bool value) override;
  void AcceptApplied() override;
  void Assign(const TPersistent& source) override;
  // An index dropped before it was ever read reads itself first (its drop statement
  // depends on how the server holds it).
  void BeforeDestruction() override;

 private:
  void Changed();
  std::string FFileGroup;
  uint16_t FFillFactor = 0;
  bool FClustered = false, FIsConstraint = false;
  TMSIndexOptions FOptions = 0;
  TMSIndexParts FParts;
  bool FPrimary = false, FUnique = false;
  int FMaxDOP = -1;
  bool FIsXML = false;
  std::string FPrimaryXMLIndex;
  TMSSecondaryXMLIndexType FSecondaryXMLType = TMSSecondaryXMLIndexType::sxtValue;
  std::string FPartitionColumn;
  bool FLoadedAsConstraint = false;
  bool FClusteredSetExplicitly = false;
};

class TMSIndices : public TMSBaseSubObjCollection {
 public:
  explicit TMSIndices(TMSBaseItem* owner) : TMSBaseSubObjCollection(owner, TMetaItemClass::Of<TMSIndex>()) {}
  std::string ClassName() const override { return "TMSIndices"; }
  TMSIndex* GetItem(int index) const { return static_cast<TMSIndex*>(TCollection::GetItem(index)); }
  TMSIndex* Add() { return static_cast<TMSIndex*>(TMSBaseSubObjCollection::Add()); }
  TMSIndex* FindByName(const std::string& name) const { return static_cast<TMSIndex*>(FindItem(name, "", false)); }

  std::string GetRefreshSQL(const std::string& name, const std::string& schema) const override;
  // Reads the key columns of every index of the owner with one query.
  void LoadAllParts();
  // Clears the key marks of the owner table's columns and sets them from the indexes.
  void ApplyKeyFlags() const;
  void Assign(const TPersistent& source) override;

 protected:
  void DoRefresh() override;
};

// The statement that creates an index, an XML index or a key constraint.
struct TMSIndexSpec {
  std::string Name, Owner, Table, KeyColumns, IncludedColumns, FileGroup, PartitionColumn, PrimaryXMLIndex;
  TMSIndexOptions Options = 0;
  int FillFactor = 0, MaxDOP = -1;
  bool IsConstraint = false, Clustered = false, Primary = false, Unique = false, IsXML = false;
  TMSSecondaryXMLIndexType SecondaryXMLType = TMSSecondaryXMLIndexType::sxtValue;
};
std::string GetIndexSQL(const TMSDatabase* database, const TMSIndexSpec& spec);
// The key column query of the collection's owner (with an index name: that index only;
// allTables: every table and view, with their names).
std::string IndexColumnsSQL(const TMSIndices& indices, const std::string& indexName, bool allTables);
