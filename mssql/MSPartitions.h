#pragma once
// Table partitioning of SQL Server 2005 and later: partition functions, which split the
// values of one parameter type at a list of boundary values, and partition schemes, which
// map the partitions of one function to file groups. Both collections belong to the
// database and are read only from SQL Server 2005 on. Changes the server cannot apply in
// place are written as DROP followed by CREATE. Same thread rules as the database.
#include <string>
#include <utility>
#include <vector>

#include "DateTime.h"
#include "MSBase.h"
#include "MSSQLMeta.h"

class TMSDatabase;

class TMSPartitionFunc : public TMSBaseItem {
 public:
  std::string ClassName() const override { return "TMSPartitionFunc"; }

  bool RangeRight = false;  // the boundary value belongs to the partition on its right
  TMSFieldType ParamType = TMSFieldType::msftInt;
  int ParamPrecision = 0;  // precision, or length (characters for nchar and nvarchar, -1 for max)
  int ParamScale = 0;
  std::string Collation;
  TDateTime Created = 0, Modified = 0;

  // The boundary values as T-SQL literals, in boundary order; a change marks aspect 1.
  const std::vector<std::string>& Values() const { return FValues; }
  void SetValues(const std::vector<std::string>& values);
  // The boundaries as read or last applied.
  const std::vector<std::string>& LoadedValues() const { return FLoadedValues; }

  // Whether a partition scheme uses the function of that name (the current one when empty).
  bool IsUsedByScheme(const std::string& name = "") const;
  std::string GetCreateSQL() const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  std::string GetExtPropArgs(const std::string& name) const override;
  // New boundaries of a function in use: NEXT USED of its schemes, SPLIT and MERGE RANGE;
  // of a function no scheme uses: DROP and CREATE. Then the comment change.
  std::string GetAlterSQL(const std::string& name) const override;
  // DROP and CREATE under the new name; raises for a function a scheme uses (it keeps
  // its name: renaming it would need dropping the schemes and the tables on them).
  std::string GetRenameSQL(const std::string& oldName) const override;
  // The schemes that use the function.
  void GetDependencies(TMSDependencyList& usedBy, TMSDependencyList& uses) override;
  void LoadFromDataSet(TDataSet& row, bool namesOnly) override;
  void AcceptApplied() override;
  void Assign(const TPersistent& source) override;

 private:
  friend class TMSPartitionFuncs;
  // The value of one boundary row as a literal of the parameter type.
  void ReadValue(TDataSet& row);
  bool RenameBefore() const;
  std::vector<std::string> FValues, FLoadedValues;
};

class TMSPartitionScheme : public TMSBaseItem {
 public:
  std::string ClassName() const override { return "TMSPartitionScheme"; }

  bool IsDefault = false;
  std::string FunctionName;
  // One file group per partition, in destination order; a change marks aspect 1.
  const std::vector<std::string>& FileGroups() const { return FFileGroups; }
  void SetFileGroups(const std::vector<std::string>& groups);
  // For a new boundary value of the scheme's function (the literal text), the file group
  // its new partition goes to; filled by the editing side, not copied by Assign.
  std::vector<std::pair<std::string, std::string>> NextUsed;
  // The file group NextUsed names for a value; empty when none.
  std::string NextUsedFor(const std::string& value) const;

  std::string GetCreateSQL() const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  std::string GetExtPropArgs(const std::string& name) const override;
  std::string GetAlterSQL(const std::string& name) const override;
  std::string GetRenameSQL(const std::string& oldName) const override;
  // Its function, and the tables and indexes stored on it.
  void GetDependencies(TMSDependencyList& usedBy, TMSDependencyList& uses) override;
  void LoadFromDataSet(TDataSet& row, bool namesOnly) override;
  void Assign(const TPersistent& source) override;

 private:
  friend class TMSPartitionSchemes;
  std::vector<std::string> FFileGroups;
};

class TMSPartitionFuncs : public TMSBaseObjCollection {
 public:
  explicit TMSPartitionFuncs(TMSDatabase* database);
  std::string ClassName() const override { return "TMSPartitionFuncs"; }
  TMSPartitionFunc* GetItem(int index) const { return static_cast<TMSPartitionFunc*>(TCollection::GetItem(index)); }
  std::string GetRefreshSQL(const std::string& name, const std::string& schema) const override;
  std::string GetValuesSQL(const std::string& name) const;

 protected:
  void DoRefresh() override;
};

class TMSPartitionSchemes : public TMSBaseObjCollection {
 public:
  explicit TMSPartitionSchemes(TMSDatabase* database);
  std::string ClassName() const override { return "TMSPartitionSchemes"; }
  TMSPartitionScheme* GetItem(int index) const { return static_cast<TMSPartitionScheme*>(TCollection::GetItem(index)); }
  std::string GetRefreshSQL(const std::string& name, const std::string& schema) const override;
  std::string GetFileGroupsSQL(const std::string& name) const;

 protected:
  void DoRefresh() override;
};
