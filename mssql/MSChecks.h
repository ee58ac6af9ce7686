#pragma once
// The check constraints of a SQL Server table: TMSCheck holds one with its condition and
// whether it is enforced; TMSChecks reads those of one table, or of every table while the
// table list is read as a whole. A check writes its CHECK clause of CREATE TABLE and the
// ALTER TABLE statements that add (WITH NOCHECK, NOT FOR REPLICATION), drop, disable and
// enable it.
//
// Threads: as the database that holds the table.
#include <string>

#include "MSBase.h"

class TMSCheck : public TMSBaseSubItem {
 public:
  TMSCheck() = default;
  std::string ClassName() const override { return "TMSCheck"; }
  const TPropTable* Published() const override;

  // The search condition without the parentheses the catalogue puts around it.
  const std::string& Condition() const { return FCondition; }
  bool Disabled() const { return FDisabled; }
  bool NotForRepl() const { return FNotForRepl; }
  // Existing rows are tested when the constraint is added (not read from the catalogue).
  bool WithCheck() const { return FWithCheck; }
  void SetCondition(const std::string& value);
  void SetDisabled(bool value);
  void SetNotForRepl(bool value);
  void SetWithCheck(bool value) { FWithCheck = value; }

  // "CK__<table>__...": a name the server made.
  bool HasSystemName() const;
  // The CHECK clause of CREATE TABLE.
  std::string GetConstraintClause() const;
  // Appends a further piece of the condition as the catalogue stores it.
  void AppendConditionPiece(const std::string& piece);

  std::string GetCreateSQL() const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  std::string GetAlterSQL(const std::string& name) const override;
  std::string GetAfterCreateSQL() const override;
  std::string GetExtPropArgs(const std::string& name) const override;
  void LoadFromDataSet(TDataSet& row, bool namesOnly) override;
  void Assign(const TPersistent& source) override;

 private:
  std::string ChosenName() const;
  std::string TableTarget() const;
  std::string FCondition, FText;  // FText: the catalogue's text as read
  bool FDisabled = false, FNotForRepl = false, FWithCheck = true;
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
