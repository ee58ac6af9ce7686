#pragma once
// The .NET assemblies registered in a SQL Server 2005 or later database, read from
// sys.assemblies and sys.assembly_files, scripted as CREATE ASSEMBLY from their file list,
// DROP ASSEMBLY, and ALTER ASSEMBLY for file, permission-set and visibility changes. The
// database's collection reads them only from SQL Server 2005 on. Same thread rules as the
// database.
#include <string>
#include <vector>

#include "DateTime.h"
#include "MSBase.h"

class TMSDatabase;

enum class TMSAssemblyPermission : uint8_t { msapSafe, msapExternalAccess, msapUnsafe };
// "SAFE", "EXTERNAL_ACCESS", "UNSAFE".
std::string AssemblyPermissionText(TMSAssemblyPermission permission);

// One file of an assembly and its file_id.
struct TMSAssemblyFile {
  std::string Name;
  int FileId = 0;
  bool operator==(const TMSAssemblyFile& o) const { return Name == o.Name && FileId == o.FileId; }
};

class TMSAssembly : public TMSBaseItem {
 public:
  std::string ClassName() const override { return "TMSAssembly"; }

  const std::vector<TMSAssemblyFile>& Files() const { return FFiles; }
  const std::vector<TMSAssemblyFile>& LoadedFiles() const { return FLoadedFiles; }
  // A changed file list marks aspect 1.
  void SetFiles(const std::vector<TMSAssemblyFile>& files);
  TMSAssemblyPermission Permission() const { return FPermission; }
  void SetPermission(TMSAssemblyPermission value);  // aspect 2
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);  // aspect 3
  // Adds UNCHECKED DATA to an alteration; records no change.
  bool UnCheckData = false;
  const std::string& ClrName() const { return FClrName; }
  TDateTime Created() const { return FCreated; }

  std::string GetCreateSQL() const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  std::string GetExtPropArgs(const std::string& name) const override;
  std::string GetAlterSQL(const std::string& name) const override;
  // SQL Server has no statement that renames an assembly: renaming one that exists on the
  // server raises, and a rename writes nothing.
  void SetName(const std::string& value) override;
  std::string GetRenameSQL(const std::string& oldName) const override;
  // The objects made from the assembly.
  void GetDependencies(TMSDependencyList& usedBy, TMSDependencyList& uses) override;
  void LoadFromDataSet(TDataSet& row, bool namesOnly) override;
  void AcceptApplied() override;
  void Assign(const TPersistent& source) override;

 private:
  friend class TMSAssemblies;
  std::vector<TMSAssemblyFile> FFiles, FLoadedFiles;
  TMSAssemblyPermission FPermission = TMSAssemblyPermission::msapSafe;
  bool FVisible = true;
  std::string FClrName;
  TDateTime FCreated = 0;
};

class TMSAssemblies : public TMSBaseObjCollection {
 public:
  explicit TMSAssemblies(TMSDatabase* database);
  std::string ClassName() const override { return "TMSAssemblies"; }
  TMSAssembly* GetItem(int index) const { return static_cast<TMSAssembly*>(TCollection::GetItem(index)); }
  std::string GetRefreshSQL(const std::string& name, const std::string& schema) const override;
  // The files of one assembly; of all with an empty name.
  std::string GetFilesSQL(const std::string& name) const;

 protected:
  void DoRefresh() override;
};
