#pragma once
// The user-defined data types of a SQL Server database: alias types over a system type
// and, from SQL Server 2005 on, CLR types of an assembly. TMSDomain holds one with its
// base type and the default and rule bound to it; TMSDomains is the database's list. A
// type writes CREATE TYPE (sp_addtype before SQL Server 2005), sp_droptype, its rename and
// the statements that bind and unbind its default and rule, and lists the objects that
// use it.
//
// Threads: as the database that holds it.
#include <string>

#include "MSBase.h"
#include "MSSQLMeta.h"

struct TMSDomainSpec {
  std::string Name, Schema, DefObject, RuleObject, AssemblyName, AssemblyClass;
  TMSFieldType BaseType = TMSFieldType::msftInt;
  int Size = 0, Scale = 0;
  bool NotNull = false;
};
// The CREATE TYPE (or sp_addtype) statement and the binding statements, for a server of
// that major version.
std::string BuildCreateTypeDDL(int version, const TMSDomainSpec& spec);

class TMSDomain : public TMSBaseItem {
 public:
  std::string ClassName() const override { return "TMSDomain"; }
  const TPropTable* Published() const override;

  // Bound default and rule: "owner.name" (the name alone without an owner).
  const std::string& DefObject() const { return FDefObject; }
  const std::string& RuleObject() const { return FRuleObject; }
  void SetDefObject(const std::string& value);
  void SetRuleObject(const std::string& value);
  // Bind and unbind with 'futureonly': columns already of the type keep what they have.
  bool DefFutureOnly = false, RuleFutureOnly = false;
  // Assembly and class of a CLR type.
  std::string AssemblyName, AssemblyClass;

  TMSFieldType BaseType = TMSFieldType::msftInt;
  int Size = 0;    // length, or the precision of decimal and numeric
  int Scale = 0;   // scale of decimal and numeric
  int Length = 0;  // bytes, as read
  bool NotNull = false;
  const std::string& DefObjectAsRead() const { return FDefAsRead; }
  const std::string& RuleObjectAsRead() const { return FRuleAsRead; }

  bool GetIsSystem() const override;
  std::string GetCreateSQL() const override;
  std::string GetAlterSQL(const std::string& name) const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  std::string GetRenameSQL(const std::string& oldName) const override;
  std::string GetExtPropArgs(const std::string& name) const override;
  void LoadFromDataSet(TDataSet& row, bool namesOnly) override;
  void GetDependencies(TMSDependencyList& usedBy, TMSDependencyList& uses) override;
  void AcceptApplied() override;
  void Assign(const TPersistent& source) override;

 private:
  std::string DependentsSQL() const;
  // The type's name in the binding procedures: [schema].[name] from SQL Server 2005 on.
  std::string BindTarget(const std::string& name) const;
  std::string FDefObject, FRuleObject, FDefAsRead, FRuleAsRead;
};

class TMSDomains : public TMSBaseObjCollection {
 public:
  explicit TMSDomains(TPersistent* owner) : TMSBaseObjCollection(owner, TMetaItemClass::Of<TMSDomain>()) {}
  std::string ClassName() const override { return "TMSDomains"; }
  TMSDomain* GetItem(int index) const { return static_cast<TMSDomain*>(TCollection::GetItem(index)); }
  TMSDomain* Add() { return static_cast<TMSDomain*>(AddNew()); }
  std::string GetRefreshSQL(const std::string& name, const std::string& schema) const override;
  // Types have no schema before SQL Server 2005.
  TMSBaseObject* LoadItemFromDataSet(TDataSet& row, bool namesOnly) override;
  void Assign(const TPersistent& source) override;
};
