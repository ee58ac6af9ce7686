#pragma once
// The tables of a SQL Server database: TMSTable holds one table with its file groups and
// the five collections it owns (columns, indexes and key constraints, check constraints,
// DML triggers, foreign keys) and its grants; TMSTables is the database's table list. The
// list reads every table with all its sub-objects in a fixed number of queries (one per
// kind of sub-object, matched to the tables in order); a single table reads its five
// collections with one query each. A table writes its CREATE TABLE script (in one piece,
// or split into the table, its foreign keys, its indexes and its triggers), its DROP and
// comment statements and the change script of itself and its sub-objects.
//
// Threads: as the database that holds it.
#include <memory>
#include <string>

#include "MSBase.h"
#include "MSChecks.h"
#include "MSFields.h"
#include "MSForeignKeys.h"
#include "MSIndices.h"
#include "MSLists.h"
#include "MSTriggers.h"

class TMSTable : public TMSBaseItem, public IMSGrants {
 public:
  TMSTable();
  ~TMSTable() override;
  std::string ClassName() const override { return "TMSTable"; }
  const TPropTable* Published() const override;

  // File group (or partition scheme) of the table's data, its partitioning column and
  // the file group of its text, ntext and image data; writing them records nothing.
  std::string FileGroup, PartitionColumn, TextFileGroup;

  TMSFields& Fields() const { return *FFields; }
  TMSIndices& Indices() const { return *FIndices; }
  TMSChecks& Checks() const { return *FChecks; }
  TMSTriggers& Triggers() const { return *FTriggers; }
  TMSForeignKeys& ForeignKeys() const { return *FForeignKeys; }
  TMSTableWithGrants& Grants() const { return *FGrants; }
  // The GRANT and DENY statements of the table's permissions (its grants object's).
  void GetGrantsSQL(std::string& text) override;
  // Copy another collection into the owned one and record a definition change.
  void SetFields(const TMSFields& value);
  void SetIndices(const TMSIndices& value);
  void SetChecks(const TMSChecks& value);
  void SetTriggers(const TMSTriggers& value);
  void SetForeignKeys(const TMSForeignKeys& value);

  // The CREATE TABLE script. In one piece (split false) everything is in table; split,
  // table holds the columns and checks and the other three texts the rest.
  void TableSQL(bool split, std::string& foreignKeys, std::string& table, std::string& triggers,
                std::string& indexes) const;
  // The name of the column of that id: from the loaded columns, else from the catalogue
  // (empty when it has not exactly one).
  std::string FieldNameByColId(int colId) const;

  TMSBaseSubObjCollection* SubCollection(TMSSubObjectKind kind) const override;
  std::string GetCreateSQL() const override;
  bool GetModified() const override;
  void SetModified(bool value) override;
  std::string GetChangesSQL() const override;
  void AcceptApplied() override;
  void LoadFromDataSet(TDataSet& row, bool namesOnly) override;
  std::string GetDropSQL(const std::string& name = "") const override;
  void GetDependencies(TMSDependencyList& usedBy, TMSDependencyList& uses) override;
  std::string GetExtPropArgs(const std::string& name) const override;
  std::string GetAlterSQL(const std::string& oldName) const override;
  void Assign(const TPersistent& source) override;

 protected:
  void GetDependencyConditions(std::string& e1, std::string& e2) const override { ParentDependencyConditions(e1, e2); }

 private:
  std::string DependenciesSQL() const;
  std::unique_ptr<TMSFields> FFields;
  std::unique_ptr<TMSIndices> FIndices;
  std::unique_ptr<TMSChecks> FChecks;
  std::unique_ptr<TMSTriggers> FTriggers;
  std::unique_ptr<TMSForeignKeys> FForeignKeys;
  std::unique_ptr<TMSTableWithGrants> FGrants;
};

class TMSTables : public TMSBaseObjCollection {
 public:
  explicit TMSTables(TPersistent* owner) : TMSBaseObjCollection(owner, TMetaItemClass::Of<TMSTable>()) {}
  std::string ClassName() const override { return "TMSTables"; }
  TMSTable* GetItem(int index) const { return static_cast<TMSTable*>(TCollection::GetItem(index)); }
  TMSTable* Add() { return static_cast<TMSTable*>(AddNew()); }
  TMSTable* Find(const std::string& name, const std::string& owner = "") const {
    return static_cast<TMSTable*>(FindItem(name, owner, false));
  }
  std::string GetRefreshSQL(const std::string& name, const std::string& owner) const override;
  TMSBaseObject* LoadItemFromDataSet(TDataSet& row, bool namesOnly) override;
  void Assign(const TPersistent& source) override;

 protected:
  // Every table with all its sub-objects, one query per kind of sub-object.
  void DoRefresh() override;
};
