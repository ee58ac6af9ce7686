#pragma once
// User-defined functions of a SQL Server 2000 or later database: scalar, inline and
// multi-statement table-valued functions, and from SQL Server 2005 on CLR scalar and
// table-valued functions. A function keeps its stored definition, its parameters, its
// return type or returned table (columns and constraints), and writes the scripts that
// create, alter, drop and comment it. The database's collection reads all functions with
// a few queries for the whole database. Same thread rules as the database.
#include <memory>
#include <string>
#include <vector>

#include "MSArguments.h"
#include "MSBase.h"
#include "MSFields.h"
#include "MSLists.h"
#include "MSSQLMeta.h"

class TMSDatabase;
class TMSUDF;

// A constraint of the table a function returns: 0 other, 1 PRIMARY KEY, 2 UNIQUE, 3 CHECK.
class TMSUDFConstraint {
 public:
  std::string Name;
  int32_t ObjectId = 0;
  int ConstraintKind = 0;
  const std::string& Def() const { return FDef; }
  // A different text is stored as it is; its kind follows its first words, and the
  // function's attributes are marked changed.
  void SetDef(const std::string& value);
  void LoadDef(const std::string& value) { FDef = value; }

 private:
  friend class TMSUDFConstraints;
  std::string FDef;
  TMSUDF* FOwner = nullptr;
};

class TMSUDFConstraints {
 public:
  explicit TMSUDFConstraints(TMSUDF* owner) : FOwner(owner) {}
  TMSUDF* Owner() const { return FOwner; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TMSUDFConstraint& operator[](int i) const { return *FItems[static_cast<size_t>(i)]; }
  TMSUDFConstraint& Add();
  void Clear() { FItems.clear(); }
  // The index of the constraint of exactly that name; -1 when none.
  int IndexOfName(const std::string& name) const;
  void Assign(const TMSUDFConstraints& source);

 private:
  TMSUDF* FOwner;
  std::vector<std::unique_ptr<TMSUDFConstraint>> FItems;
};

class TMSUDF : public TMSItemWDef, public IMSGrants {
 public:
  TMSUDF();
  ~TMSUDF() override;
  std::string ClassName() const override { return "TMSUDF"; }
  const TPropTable* Published() const override;

  TMSUDFArguments& Arguments() const { return *FArguments; }
  TMSFields& RetFields() const { return *FRetFields; }
  TMSUDFConstraints& RetConstraints() const { return *FRetConstraints; }
  // Copies of the lists; each marks the attributes changed.
  void SetArguments(const TMSUDFArguments& value);
  void SetRetFields(const TMSFields& value);
  void SetRetConstraints(const TMSUDFConstraints& value);

  const std::string& Body() const { return FBody; }
  bool IsEncryption() const { return FIsEncryption; }
  bool IsSchemaBinding() const { return FIsSchemaBinding; }
  TMSFieldType RetType() const { return FRetType; }
  const std::string& RetUserType() const { return FRetUserType; }
  int RetSize() const { return FRetSize; }
  int RetPrecision() const { return FRetPrecision; }
  // The table variable of a multi-statement function ("@t"); never read from the catalogue.
  const std::string& RetTableName() const { return FRetTableName; }
  // Every setter stores a different value and marks the attributes changed.
  void SetBody(const std::string& value);
  void SetIsEncryption(bool value);
  void SetIsSchemaBinding(bool value);
  void SetRetType(TMSFieldType value);
  void SetRetUserType(const std::string& value);
  void SetRetSize(int value);
  void SetRetPrecision(int value);
  void SetRetTableName(const std::string& value);
  // A new definition marks the definition changed.
  void SetDef(const std::string& value) override;
  // 0 scalar, 1 inline table-valued, 2 multi-statement or CLR table-valued.
  int FunctionKind() const { return FFunctionKind; }
  bool IsCLR() const { return FIsCLR; }
  bool NullOnNullInput() const { return FNullOnNull; }
  void MarkAttributesChanged();

  std::string GetCreateStatement() const;
  // The column lines and the constraint lines of the returned table (kind 2 only).
  void GetReturnTableText(std::string& columns, std::string& constraints) const;
  void BuildCLRDefinition();
  // Routes one row of the parameter and column queries: a parameter, the return value
  // of a scalar function, or a column of the returned table.
  void ReadParameterRow(TDataSet& row);
  std::string ReadParameterDefault(const std::string& parameterName) const;
  void AppendPiece(const std::string& text);
  void ReadConstraintRow(TDataSet& row);
  void ReadKeyColumnRow(TDataSet& row);
  void GetGrantsSQL(std::string& text) override;

  std::string GetCreateSQL() const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  std::string GetExtPropArgs(const std::string& name) const override;
  std::string GetAlterSQL(const std::string& name) const override;
  void LoadFromDataSet(TDataSet& row, bool namesOnly) override;
  void Assign(const TPersistent& source) override;

 private:
  std::string CLRStatement() const;
  std::string ReturnPart(bool clr) const;

  std::unique_ptr<TMSUDFArguments> FArguments;
  std::unique_ptr<TMSFields> FRetFields;
  std::unique_ptr<TMSUDFConstraints> FRetConstraints;
  std::unique_ptr<TMSItemWithGrants> FGrants;
  std::string FBody, FRetUserType, FRetTableName;
  bool FIsEncryption = false, FIsSchemaBinding = false, FIsCLR = false, FNullOnNull = false, FMorePieces = false;
  TMSFieldType FRetType = TMSFieldType::msftInt;
  int FRetSize = 0, FRetPrecision = 0, FFunctionKind = 0;
  std::string FAssembly, FAssemblyClass, FAssemblyMethod, FExecAsUser;
  TMSExecContext FExecAs = TMSExecContext::msecCaller;
  mutable std::string FHeader;
  mutable bool FHeaderDone = false;
};

class TMSUDFs : public TMSBaseObjCollection {
 public:
  explicit TMSUDFs(TMSDatabase* database);
  std::string ClassName() const override { return "TMSUDFs"; }
  TMSUDF* GetItem(int index) const { return static_cast<TMSUDF*>(TCollection::GetItem(index)); }
  // Functions exist from SQL Server 2000 on; the query is empty before.
  std::string GetRefreshSQL(const std::string& name, const std::string& schema) const override;
  // Further pieces of the stored texts (before SQL Server 2005).
  std::string GetPiecesSQL(const std::string& name, const std::string& schema) const;
  // The constraints of returned tables and their key columns.
  std::string GetConstraintsSQL(const std::string& name, const std::string& schema) const;
  std::string GetKeyColumnsSQL(const std::string& name, const std::string& schema) const;
  // Before SQL Server 2005: the parameters and return values of every scalar function,
  // which the column query of the whole database does not give.
  std::string GetScalarParametersSQL() const;
  void Assign(const TPersistent& source) override;

 protected:
  void DoRefresh() override;
};
