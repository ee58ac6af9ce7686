#pragma once
// User-defined aggregates of SQL Server 2005 and later (catalogue type AF): an aggregate
// implemented by a class of a CLR assembly, with one input parameter and a return type.
// The database's collection reads them only from SQL Server 2005 on. Same thread rules
// as the database.
#include <string>

#include "MSBase.h"
#include "MSSQLMeta.h"

class TMSDatabase;

// One side of an aggregate: the kind, the type as "schema.name", the length (characters
// for nchar and nvarchar, -1 for max) or precision, and the scale.
struct TMSAggregateType {
  TMSFieldType Type = TMSFieldType::msftInt;
  std::string UserType;
  int Size = 0;
  int Precision = 0;
  bool operator==(const TMSAggregateType& o) const {
    return Type == o.Type && UserType == o.UserType && Size == o.Size && Precision == o.Precision;
  }
  // "[int]", "[nvarchar](50)", "[MyType]" for dbo.MyType, "[sales].[MyType]".
  std::string Text() const;
};

class TMSAggregate : public TMSBaseItem {
 public:
  std::string ClassName() const override { return "TMSAggregate"; }

  // Every setter stores a different value and marks aspect 1 (scripted as DROP and CREATE).
  const std::string& ParamName() const { return FParamName; }
  const TMSAggregateType& Param() const { return FParam; }
  const TMSAggregateType& Return() const { return FReturn; }
  const std::string& AssemblyName() const { return FAssembly; }
  const std::string& AssemblyClass() const { return FAssemblyClass; }
  void SetParamName(const std::string& value);
  void SetParam(const TMSAggregateType& value);
  void SetReturn(const TMSAggregateType& value);
  void SetAssemblyName(const std::string& value);
  void SetAssemblyClass(const std::string& value);

  std::string GetCreateSQL() const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  std::string GetExtPropArgs(const std::string& name) const override;
  std::string GetAlterSQL(const std::string& name) const override;
  // The general dependencies, then the user types of its parameters.
  void GetDependencies(TMSDependencyList& usedBy, TMSDependencyList& uses) override;
  void LoadFromDataSet(TDataSet& row, bool namesOnly) override;
  void Assign(const TPersistent& source) override;

 private:
  std::string FParamName, FAssembly, FAssemblyClass;
  TMSAggregateType FParam, FReturn;
};

class TMSAggregates : public TMSBaseObjCollection {
 public:
  explicit TMSAggregates(TMSDatabase* database);
  std::string ClassName() const override { return "TMSAggregates"; }
  TMSAggregate* GetItem(int index) const { return static_cast<TMSAggregate*>(TCollection::GetItem(index)); }
  std::string GetRefreshSQL(const std::string& name, const std::string& schema) const override;
};
