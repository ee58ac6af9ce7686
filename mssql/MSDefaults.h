#pragma once
// The default and rule objects of a SQL Server database (CREATE DEFAULT, CREATE RULE),
// which are bound to columns and user-defined types: TMSDefault and TMSRule hold one
// with its definition and value (the expression or condition after AS); TMSDefaults and
// TMSRules are the database's lists. They write their CREATE, DROP and comment
// statements and list the columns and types they are bound to; the binding statements
// themselves are written by the columns and the types.
//
// Threads: as the database that holds them.
#include <string>

#include "MSBase.h"

// The text after the first AS of a definition (outside quotes and comments), trimmed;
// empty without one.
std::string ExtractDefinitionValue(const std::string& definition);
std::string BuildCreateDefaultDDL(const std::string& name, const std::string& schema, const std::string& value);
std::string BuildCreateRuleDDL(const std::string& name, const std::string& schema, const std::string& value);

// What defaults and rules share; the kind tells the two apart.
class TMSBoundObject : public TMSItemWithBinds {
 public:
  std::string ClassName() const override { return "TMSBoundObject"; }
  const TPropTable* Published() const override;
  virtual bool IsRule() const = 0;
  // The CREATE statement as the server stores it, and the value after its AS.
  const std::string& Definition() const { return FDefinition; }
  const std::string& Value() const { return FValue; }
  // A further piece of the definition as the catalogue stores it.
  void AppendDefinitionPiece(const std::string& piece);

  std::string GetCreateSQL() const override;
  std::string GetAlterSQL(const std::string& name) const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  std::string GetExtPropArgs(const std::string& name) const override;
  void LoadFromDataSet(TDataSet& row, bool namesOnly) override;
  void GetDependencies(TMSDependencyList& usedBy, TMSDependencyList& uses) override;
  void Assign(const TPersistent& source) override;

 private:
  std::string FText, FDefinition, FValue;  // FText: as read, pieces joined
};

class TMSDefault : public TMSBoundObject {
 public:
  std::string ClassName() const override { return "TMSDefault"; }
  bool IsRule() const override { return false; }
};

class TMSRule : public TMSBoundObject {
 public:
  std::string ClassName() const override { return "TMSRule"; }
  bool IsRule() const override { return true; }
};

class TMSBoundObjects : public TMSItemsWithBindsCollection {
 public:
  using TMSItemsWithBindsCollection::TMSItemsWithBindsCollection;
  std::string ClassName() const override { return "TMSBoundObjects"; }
  virtual bool IsRule() const = 0;
  TMSBoundObject* GetItem(int index) const { return static_cast<TMSBoundObject*>(TCollection::GetItem(index)); }
  std::string GetRefreshSQL(const std::string& name, const std::string& schema) const override;
  std::string GetDependentsSQL(const std::string& name, const std::string& schema) const override;
  std::string GetBoundColumnsSQL(const std::string& name, const std::string& schema) const override;
  // Before SQL Server 2005 a long definition continues in the next rows of its object.
  TMSBaseObject* LoadItemFromDataSet(TDataSet& row, bool namesOnly) override;
  void Assign(const TPersistent& source) override;

 protected:
  // Items past the last one merged are gone from the server (rows are pieces, not items).
  void DoRefreshNames() override;
};

class TMSDefaults : public TMSBoundObjects {
 public:
  explicit TMSDefaults(TPersistent* owner) : TMSBoundObjects(owner, TMetaItemClass::Of<TMSDefault>()) {}
  std::string ClassName() const override { return "TMSDefaults"; }
  bool IsRule() const override { return false; }
  TMSDefault* Add() { return static_cast<TMSDefault*>(AddNew()); }
};

class TMSRules : public TMSBoundObjects {
 public:
  explicit TMSRules(TPersistent* owner) : TMSBoundObjects(owner, TMetaItemClass::Of<TMSRule>()) {}
  std::string ClassName() const override { return "TMSRules"; }
  bool IsRule() const override { return true; }
  TMSRule* Add() { return static_cast<TMSRule*>(AddNew()); }
};
