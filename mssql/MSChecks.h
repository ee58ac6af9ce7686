#pragma once
// The check constraints of a SQL Server table: TMSCheck holds one with its condition and
// whether it is enforced; TMSChecks reads those of one table, or of every table while the
// table list is read as a whole. A check writes its CHECK clause of CREATE TABLE and the
// ALTER TABLE statements that add (WITH NOCHECK, NOT FOR REPLICATION), drop, disable and
// enable it.
//
// Threads: as the database that holds the table.
#include <string>

#include "MSConstraints.h"

class TMSCheck : public TMSTableConstraint {
 public:
  TMSCheck() = default;
  std::string ClassName() const override { return "TMSCheck"; }
  const TPropTable* Published() const override;

  // The search condition without the parentheses the catalogue puts around it.
  const std::string& Condition() const { return FCondition; }
  void SetCondition(const std::string& value);

  // The CHECK clause of CREATE TABLE.
  std::string GetConstraintClause() const;
  // Appends a further piece of the condition as the catalogue stores it.
  void AppendConditionPiece(const std::string& piece);

  std::string GetCreateSQL() const override;
  void LoadFromDataSet(TDataSet& row, bool namesOnly) override;
  void Assign(const TPersistent& source) override;

 protected:
  const char* SystemNamePrefix() const override { return "CK__"; }

 private:
  std::string FCondition, FText;  // FText: the catalogue's text as read
};

class TMSChecks : public TMSBaseSubObjCollection {
 public:
  explicit TMSChecks(TMSBaseItem* owner) : TMSBaseSubObjCollection(owner, TMetaItemClass::Of<TMSCheck>()) {}
  std::string ClassName() const override { return "TMSChecks"; }
  TMSCheck* GetItems(int index) const { return static_cast<TMSCheck*>(TCollection::GetItem(index)); }
  TMSCheck* GetItem(int index) const { return GetItems(index); }
  // Copies the check into the one at the index (unless they are the same object).
  void SetItems(int index, const TMSCheck& check);
  TMSCheck* Add() { return static_cast<TMSCheck*>(TMSBaseSubObjCollection::Add()); }
  std::string GetRefreshSQL(const std::string& name, const std::string& schema) const override;
  // A condition longer than one catalogue row continues in the next rows of its check.
  TMSBaseObject* LoadItemFromDataSet(TDataSet& row, bool namesOnly) override;
  void Assign(const TPersistent& source) override;
};

std::string BuildAddCheckDDL(const std::string& name, const std::string& schema, const std::string& table,
                             const std::string& condition, bool notForRepl, bool withCheck, bool disabled);
