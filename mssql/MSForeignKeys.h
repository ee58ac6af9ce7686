#pragma once
// The foreign keys of a SQL Server table: TMSForeignKey holds one with its columns, the
// referenced table and columns (each column carries its column id, so that the names can
// be found again through either table), its ON UPDATE and ON DELETE actions and whether
// it is enforced; TMSForeignKeys reads those of one table, or of every table while the
// table list is read as a whole. A key writes its FOREIGN KEY clause of CREATE TABLE and
// the ALTER TABLE statements that add, drop, disable and enable it.
//
// Threads: as the database that holds the table.
#include <cstdint>
#include <string>

#include "MSConstraints.h"
#include "StringList.h"

enum class TMSFKAction : uint8_t { msfkaNo, msfkaCascade, msfkaSetNull, msfkaSetDefault };

// "NO ACTION", "CASCADE", "SET NULL", "SET DEFAULT".
std::string FKActionText(TMSFKAction action);

struct TMSForeignKeySpec {
  std::string Name, Schema, Table, FieldsText, RefTable, RefOwner, RefFieldsText;
  TMSFKAction UpdateAction = TMSFKAction::msfkaNo, DeleteAction = TMSFKAction::msfkaNo;
  bool NotForRepl = false, Disabled = false, WithCheck = true, WithActions = true;
};
// "[CONSTRAINT [name] ]FOREIGN KEY (...) \r\n    REFERENCES ..." with the actions.
std::string BuildForeignKeyClause(const TMSForeignKeySpec& spec);
// ALTER TABLE ... ADD of the key, followed by NOCHECK CONSTRAINT when disabled.
std::string BuildAddForeignKeyDDL(const TMSForeignKeySpec& spec);

// The column id a list entry carries.
int ColumnIdOf(const TStringList& list, int index);

class TMSForeignKey : public TMSTableConstraint {
 public:
  TMSForeignKey() = default;
  std::string ClassName() const override { return "TMSForeignKey"; }
  const TPropTable* Published() const override;

  // The key's columns and the referenced columns, each entry with its column id.
  const TStringList& TableFields() const { return FTableFields; }
  const TStringList& ForeignTableFields() const { return FForeignTableFields; }
  const std::string& ForeignTable() const { return FForeignTable; }
  const std::string& ForeignTableOwner() const { return FForeignTableOwner; }
  TMSFKAction DeleteAction() const { return FDeleteAction; }
  TMSFKAction UpdateAction() const { return FUpdateAction; }
  void SetTableFields(const TStringList& value);
  void SetForeignTableFields(const TStringList& value);
  void SetForeignTable(const std::string& value);
  void SetForeignTableOwner(const std::string& value);
  void SetDeleteAction(TMSFKAction value);
  void SetUpdateAction(TMSFKAction value);

  std::string GetFieldsText(bool bracket) const;
  std::string GetForeignFieldsText(bool bracket) const;
  // The FOREIGN KEY clause of CREATE TABLE.
  std::string GetConstraintClause() const;
  // Gives the referenced columns their names from the referenced table.
  void ResolveForeignFieldNames();

  std::string GetCreateSQL() const override;
  void LoadFromDataSet(TDataSet& row, bool namesOnly) override;
  void Assign(const TPersistent& source) override;

 protected:
  const char* SystemNamePrefix() const override { return "FK__"; }

 private:
  TMSForeignKeySpec Spec() const;
  TStringList FTableFields, FForeignTableFields;
  std::string FForeignTable, FForeignTableOwner;
  TMSFKAction FDeleteAction = TMSFKAction::msfkaNo, FUpdateAction = TMSFKAction::msfkaNo;
};

class TMSForeignKeys : public TMSBaseSubObjCollection {
 public:
  explicit TMSForeignKeys(TMSBaseItem* owner) : TMSBaseSubObjCollection(owner, TMetaItemClass::Of<TMSForeignKey>()) {}
  std::string ClassName() const override { return "TMSForeignKeys"; }
  TMSForeignKey* GetItem(int index) const { return static_cast<TMSForeignKey*>(TCollection::GetItem(index)); }
  TMSForeignKey* Add() { return static_cast<TMSForeignKey*>(TMSBaseSubObjCollection::Add()); }
  std::string GetRefreshSQL(const std::string& name, const std::string& schema) const override;
  void Assign(const TPersistent& source) override;
};
