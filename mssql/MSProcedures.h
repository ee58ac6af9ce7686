#pragma once
// Stored procedures of a SQL Server database: T-SQL procedures, the members of numbered
// procedure groups ("name;2"), replication-filter procedures and CLR procedures. A
// procedure keeps its stored definition, the attributes from which a definition can be
// built anew, its parameters and its comment, and writes the scripts that create, alter,
// drop and comment it. The database's collection reads all procedures with a few queries
// for the whole database and single procedures again on demand. Same thread rules as the
// database.
#include <memory>
#include <string>

#include "MSArguments.h"
#include "MSBase.h"
#include "MSLists.h"
#include "MSSQLMeta.h"

class TMSDatabase;

// Change aspects of procedures and functions: 0 comment, 1 definition, 2 attributes,
// 3 parameter comments.
constexpr int kMSAttributesAspect = 2;

class TMSProcedure : public TMSItemWDef, public IMSGrants {
 public:
  TMSProcedure();
  ~TMSProcedure() override;
  std::string ClassName() const override { return "TMSProcedure"; }
  const TPropTable* Published() const override;

  TMSSPArguments& Arguments() const { return *FArguments; }
  // A copy of the list, unless it equals the procedure's own (SameArguments).
  void SetArguments(const TMSSPArguments& value);
  // The statements after AS when the definition is built from the attributes.
  const std::string& Body() const { return FBody; }
  void SetBody(const std::string& value);
  bool IsEncryption() const { return FIsEncryption; }
  bool IsForReplication() const { return FIsForReplication; }
  bool IsRecompile() const { return FIsRecompile; }
  int Number() const { return FNumber; }  // member of a numbered group; 1 for others
  void SetIsEncryption(bool value);
  void SetIsForReplication(bool value);
  void SetIsRecompile(bool value);
  void SetNumber(int value);
  // A new definition empties Body and marks the definition changed.
  void SetDef(const std::string& value) override;

  bool IsCLR() const { return FIsCLR; }
  const std::string& AssemblyName() const { return FAssembly; }
  const std::string& AssemblyClass() const { return FAssemblyClass; }
  const std::string& AssemblyMethod() const { return FAssemblyMethod; }
  TMSExecContext ExecAs() const { return FExecAs; }
  const std::string& ExecAsUser() const { return FExecAsUser; }
  TMSItemWithGrants& Grants() const { return *FGrants; }
  // The GRANT and DENY statements of the procedure's permissions.
  void GetGrantsSQL(std::string& text) override;

  // The CREATE PROCEDURE statement with its GO line.
  std::string GetCreateStatement() const;
  // A CLR procedure read without definition gets one built from its attributes.
  void BuildCLRDefinition();
  // The definition before its body, comments removed, and its lower-case copy.
  const std::string& Header() const;
  // The default of a parameter as the definition writes it; empty when none.
  std::string ReadParameterDefault(const std::string& parameterName) const;
  // Adds the parameter of one row of the parameter query.
  void ReadParameterRow(TDataSet& row);
  // Appends one more piece of the stored text (SQL Server 7.0 and 2000).
  void AppendPiece(const std::string& text);

  std::string GetCreateSQL() const override;
  // The procedure is dropped with its group, the only statement SQL Server has: when
  // other members of the group stay, they are created again with the group's
  // permissions.
  std::string GetDropSQL(const std::string& name = "") const override;
  std::string GetExtPropArgs(const std::string& name) const override;
  std::string GetAlterSQL(const std::string& name) const override;
  void LoadFromDataSet(TDataSet& row, bool namesOnly) override;
  void DoRefresh() override;
  void Assign(const TPersistent& source) override;

 protected:
  void GetDependencyConditions(std::string& e1, std::string& e2) const override;

 private:
  friend class TMSProcedures;
  std::string CLRStatement() const;
  std::unique_ptr<TMSSPArguments> FArguments;
  std::unique_ptr<TMSItemWithGrants> FGrants;
  std::string FBody;
  bool FIsEncryption = false, FIsForReplication = false, FIsRecompile = false;
  int FNumber = 1;
  bool FIsCLR = false, FMorePieces = false;
  std::string FAssembly, FAssemblyClass, FAssemblyMethod, FExecAsUser;
  TMSExecContext FExecAs = TMSExecContext::msecCaller;
  mutable std::string FHeader, FLowerHeader;
  mutable bool FHeaderDone = false;
};

class TMSProcedures : public TMSBaseObjCollection {
 public:
  explicit TMSProcedures(TMSDatabase* database);
  std::string ClassName() const override { return "TMSProcedures"; }
  TMSProcedure* GetItem(int index) const { return static_cast<TMSProcedure*>(TCollection::GetItem(index)); }

  // The list query: with a name the member of that number of one procedure.
  std::string GetListSQL(const std::string& name, const std::string& schema, int number) const;
  // With a name it reads member 1 of that procedure.
  std::string GetRefreshSQL(const std::string& name, const std::string& schema) const override {
    return GetListSQL(name, schema, 1);
  }
  // The pieces of the stored texts after the first two (before SQL Server 2005).
  std::string GetPiecesSQL(const std::string& name, const std::string& schema, int number) const;
  // "name;number" finds that member, "name" member 1.
  TMetaNamedItem* FindItem(const std::string& name, const std::string& schema, bool ignoreCase) const override;
  TMSProcedure* FindProcedure(const std::string& name, const std::string& schema, int number) const;
  TMSProcedure* MergeItemAt(int position, const std::string& name, int number, const std::string& schema);
  int IndexOfNear(const std::string& name, const std::string& schema, int hint, int number) const;
  TMSBaseObject* LoadItemFromDataSet(TDataSet& row, bool namesOnly) override;
  void Assign(const TPersistent& source) override;

 protected:
  void DoRefresh() override;
};
