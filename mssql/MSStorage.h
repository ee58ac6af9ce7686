#pragma once
// The storage of one SQL Server database: its file groups and its data and log files,
// read from sysfilegroups and sysfiles (every server generation), scripted as ALTER
// DATABASE statements that add, remove, rename and change them, and the ON and LOG ON
// parts of the database's own CREATE DATABASE text. Their change scripts run without a
// transaction (ALTER DATABASE cannot run inside one) and they carry no comment. Both
// collections belong to the database; same thread rules as the database.
#include <cstdint>
#include <string>

#include "MSBase.h"
#include "MSDatabase.h"

// A size in pages of 8 KB as T-SQL text: "0", "n MB" for whole megabytes, else "n KB".
std::string MSFileSizeText(int64_t pages);

class TMSFileGroup : public TMSItemWOTran {
 public:
  std::string ClassName() const override { return "TMSFileGroup"; }
  const TPropTable* Published() const override;

  bool IsDefault() const { return FIsDefault; }
  bool IsReadOnly() const { return FIsReadOnly; }
  void SetIsDefault(bool value);   // change aspect 1
  void SetIsReadOnly(bool value);  // change aspect 2

  void LoadFromDataSet(TDataSet& row, bool namesOnly) override;
  // ADD FILEGROUP, then MODIFY FILEGROUP DEFAULT and READONLY as the flags say.
  std::string GetCreateSQL() const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  // DEFAULT when the group was made the default one; READONLY or READWRITE when that
  // flag changed. A group stops being the default only when another one becomes it, so
  // switching IsDefault off alone writes nothing.
  std::string GetAlterSQL(const std::string& name) const override;
  std::string GetRenameSQL(const std::string& oldName) const override;
  void Assign(const TPersistent& source) override;

 private:
  bool FIsDefault = false;
  bool FIsReadOnly = false;
};

class TMSFile : public TMSItemWOTran {
 public:
  std::string ClassName() const override { return "TMSFile"; }
  const TPropTable* Published() const override;

  // Sizes in pages of 8 KB; a MaxSize of 0 or less is unlimited growth.
  int Size() const { return FSize; }
  int MaxSize() const { return FMaxSize; }
  int FileGrowth() const { return FFileGrowth; }               // pages, or a percentage with IsInPercent
  bool IsInPercent = false;                                    // written directly: records no change
  const std::string& FileName() const { return FFileName; }    // the physical file
  const std::string& FileGroup() const { return FFileGroup; }  // empty for log files
  bool IsLogFile() const { return FIsLogFile; }
  int32_t Status() const { return FStatus; }

  void SetSize(int value);        // aspect 1
  void SetMaxSize(int value);     // aspect 2; from 0 or less to 0 or less records nothing
  void SetFileGrowth(int value);  // aspect 3; the same rule
  void SetFileName(const std::string& value) { FFileName = value; }
  void SetFileGroup(const std::string& value) { FFileGroup = value; }
  void SetIsLogFile(bool value) { FIsLogFile = value; }

  // NAME, FILENAME, SIZE, MAXSIZE and FILEGROWTH, one a line, indented by four blanks.
  std::string GetFileSpec() const;

  void LoadFromDataSet(TDataSet& row, bool namesOnly) override;
  // ADD FILE or ADD LOG FILE, with TO FILEGROUP for a data file in a group.
  std::string GetCreateSQL() const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  // One MODIFY FILE statement per changed property: the server takes one property at a
  // time beside NAME.
  std::string GetAlterSQL(const std::string& name) const override;
  std::string GetRenameSQL(const std::string& oldName) const override;
  void Assign(const TPersistent& source) override;

 private:
  int FSize = 0, FMaxSize = 0, FFileGrowth = 0;
  std::string FFileName, FFileGroup;
  bool FIsLogFile = false;
  int32_t FStatus = 0;
};

class TMSFiles : public TMSBaseCollection {
 public:
  explicit TMSFiles(TMSDatabase* database) : TMSBaseCollection(database, TMetaItemClass::Of<TMSFile>()) {}
  std::string ClassName() const override { return "TMSFiles"; }
  TMSFile* GetItem(int index) const { return static_cast<TMSFile*>(TCollection::GetItem(index)); }
  std::string GetRefreshSQL(const std::string& name, const std::string& schema) const override;
  // "  ( spec )" of every file of the group (any case), joined by ",\r\n"; an empty name
  // gives the files without a group, the log files.
  std::string GetFileSpecs(const std::string& groupName) const;
};

class TMSFileGroups : public TMSBaseCollection, public IMSDatabaseStorage {
 public:
  explicit TMSFileGroups(TMSDatabase* database) : TMSBaseCollection(database, TMetaItemClass::Of<TMSFileGroup>()) {}
  std::string ClassName() const override { return "TMSFileGroups"; }
  TMSFileGroup* GetItem(int index) const { return static_cast<TMSFileGroup*>(TCollection::GetItem(index)); }
  std::string GetRefreshSQL(const std::string& name, const std::string& schema) const override;
  // The ON list of the groups with files (PRIMARY first, in group order) and the ADD
  // FILEGROUP statements of the groups without files, which CREATE DATABASE cannot name.
  void GetCreateDatabaseParts(std::string& onText, std::string& groupStatements) const override;
  std::string GetLogFileSpecs() const override;

 private:
  const TMSFiles* Files() const;
};
