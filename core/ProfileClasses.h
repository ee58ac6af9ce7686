#pragma once
// The migration project: how to reach the source and the destination, the tables to
// copy with their column mappings and row filters, the user scripts on both sides and
// the data options of the run. TProjectInfo owns every record; its published records
// are the project file's form (XML, root "Root"); password values are stored XX-encoded
// behind the "ciphertext1_" marker. A project is used by one thread at a time.
#include <cstdint>
#include <memory>
#include <string>

#include "BaseInsertFormatter.h"
#include "BaseProject.h"
#include "Collection.h"
#include "CoreMeta.h"
#include "StringList.h"

// The integer form of TSourceConnectionInfo::ConnectionType.
enum class TSourceConnectionKind : uint8_t { sckODBC, sckOLEDB, sckMSAccess, sckODBCFileDSN };

// ---- records ----

// How to reach the source database and what to read of its catalogue.
class TSourceConnectionInfo : public TPersistent {
 public:
  std::string ClassName() const override { return "TSourceConnectionInfo"; }
  const TPropTable* Published() const override;
  // Copies every member, the run-time ones too, from a TSourceConnectionInfo; raises otherwise.
  void Assign(const TPersistent& source) override;

  // "ODBC" 0, "ODBCFileDSN" 3, "MSAccess" 2 (letter case ignored); anything else 1 (OLE DB).
  TSourceConnectionKind GetConnectionKind() const;
  // Writes the kind's text; a value outside 0 to 3 leaves ConnectionType unchanged.
  void SetConnectionKind(int kind);
  void SetConnectionKind(TSourceConnectionKind kind) { SetConnectionKind(static_cast<int>(kind)); }

  std::string ConnectionType;
  std::string DBName;  // connection text; a password in it is stored encoded
  int32_t ConnectTimeout = 0;
  int32_t CommandTimeout = 0;
  bool SpecAuth = false;
  std::string AccessUser;
  std::string AccessPwd;  // stored encoded
  bool CustomExtract = false;
  bool UseSchemaMask = false;
  bool UseTableMask = false;
  std::string SchemaMask;
  std::string TableMask;
  bool SkipIndices = false;
  bool SkipKeys = false;
  bool SkipForeingKeys = false;
  bool SchemaSettingsApplied = false;  // run-time, not stored
};

// How to reach the destination server. The port is text.
class TDestConnectionInfo : public TPersistent {
 public:
  std::string ClassName() const override { return "TDestConnectionInfo"; }
  const TPropTable* Published() const override;
  static const TPropTable& Props();
  // From any TDestConnectionInfo (a derived record too) the base members; raises otherwise.
  void Assign(const TPersistent& source) override;

  std::string Host;
  std::string Port;
  std::string Login;
  std::string Password;  // stored encoded
  std::string DBName;
};

// Settings of the SQL script file written instead of executing on the server; never stored.
class TDestSQLScriptInfo : public TPersistent {
 public:
  std::string ClassName() const override { return "TDestSQLScriptInfo"; }
  const TPropTable* Published() const override;
  static const TPropTable& Props();
  void Assign(const TPersistent& source) override;

  std::string FileName;
  bool AddCreateDatabase = false;
  bool AddUseDatabase = false;
  std::string DatabaseName;
};

// One column mapping of a table.
class TImportField : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TImportField"; }
  const TPropTable* Published() const override;
  void Assign(const TPersistent& source) override;

  std::string SourceField;  // empty: no source column
  std::string DestField;
  bool KeyField = false;
  bool NoSourceNeeded = false;  // run-time, not stored
};

class TImportFieldList : public TOwnedCollection<TImportField> {
 public:
  std::string ClassName() const override { return "TImportFieldList"; }
  void Assign(const TPersistent& source) override;
  TImportField* GetItem(int index) const { return Items(index); }
  // Index of the first field whose DestField equals name exactly; -1 when none.
  int IndexOfDestField(const std::string& name) const;
};

// One table to copy.
class TImportTable : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TImportTable"; }
  const TPropTable* Published() const override;
  // Copies every member and the field mappings.
  void Assign(const TPersistent& source) override;

  bool Imported = false;
  std::string SourceTable;
  std::string DestTable;
  TDataImportMode DataImportMode = TDataImportMode::dimInsertNew;
  bool UpdateByPrimaryKey = false;
  std::string SourceWhereFilter;  // condition of the source SELECT, without WHERE
  TImportFieldList Fields;
  std::string AutoIncrementField;  // run-time, not stored
};

class TImportTableList : public TOwnedCollection<TImportTable> {
 public:
  std::string ClassName() const override { return "TImportTableList"; }
  // Copies TablesApplied, then the tables.
  void Assign(const TPersistent& source) override;
  TImportTable* GetItem(int index) const { return Items(index); }
  // The first table whose DestTable equals name exactly; null when none.
  TImportTable* FindByDestTable(const std::string& name) const;

  bool TablesApplied = false;  // run-time, not stored
};

// The scripts of one side, one line per entry.
class TUserDBScripts : public TPersistent {
 public:
  std::string ClassName() const override { return "TUserDBScripts"; }
  const TPropTable* Published() const override;
  void Assign(const TPersistent& source) override;

  TStringList BeforeImport;
  bool AbortOnError = false;
  TStringList AfterImport;
};

class TUserScripts : public TPersistent {
 public:
  std::string ClassName() const override { return "TUserScripts"; }
  const TPropTable* Published() const override;
  void Assign(const TPersistent& source) override;

  TUserDBScripts SourceDB;
  TUserDBScripts DestDB;
};

// Options of the data copy.
class TImportDataOptions : public TPersistent {
 public:
  std::string ClassName() const override { return "TImportDataOptions"; }
  const TPropTable* Published() const override;
  static const TPropTable& Props();
  // From any TImportDataOptions (a derived record too) the base members; raises otherwise.
  void Assign(const TPersistent& source) override;

  bool SourceDBUseTransaction = false;
  TTransactionIsolationLevel SourceDBIsolationLevel = TTransactionIsolationLevel::tilDefault;
  std::string SourceDBCharset;
  bool RaiseErrorOnInvalidChars = false;
  bool SourceDBForwardCursor = false;
  int32_t RecordsInBlock = 0;
  bool CommitBlock = false;
  int32_t CommitBlockCount = 0;
  bool TrimTrailingSpaces = false;
  bool ExtractPicturesFromOleObjects = false;
  bool UseSQLLogFile = false;
  bool SQLLogFailedOnly = true;
  std::string SQLLogFileName;
  bool CommentBlocks = false;
  bool RollbackOnError = false;
};

// ---- the project ----

// The migration project. Derived projects override the three factories and call
// CreateRecords() in their own constructor, so that the records are of their classes.
class TProjectInfo : public TBaseProject {
 public:
  TProjectInfo();
  ~TProjectInfo() override;
  TProjectInfo(const TProjectInfo&) = delete;
  TProjectInfo& operator=(const TProjectInfo&) = delete;
  std::string ClassName() const override { return "TProjectInfo"; }
  const TPropTable* Published() const override;
  // Copies every record, the run-time members too, from another project.
  void Assign(const TPersistent& source) override;

  // Source DBName, destination DBName and destination Host all non-empty.
  bool IsValid() const override;

  TSourceConnectionInfo& SourceDatabase() const { return *FSourceDatabase; }
  TDestConnectionInfo& DestinationDatabase() const { return *FDestinationDatabase; }
  TImportTableList& ImportTableList() const { return *FImportTableList; }
  TUserScripts& UserScripts() const { return *FUserScripts; }
  TImportDataOptions& DataOptions() const { return *FDataOptions; }
  TDestSQLScriptInfo& DestSQLScript() const { return *FDestSQLScript; }
  TStringList& DatabaseScript() const { return *FDatabaseScript; }
  // The setters copy the given record into the owned one.
  void SetSourceDatabase(const TSourceConnectionInfo& v) { FSourceDatabase->Assign(v); }
  void SetDestinationDatabase(const TDestConnectionInfo& v) { FDestinationDatabase->Assign(v); }
  void SetImportTableList(const TImportTableList& v) { FImportTableList->Assign(v); }
  void SetDataOptions(const TImportDataOptions& v) { FDataOptions->Assign(v); }
  void SetDestSQLScript(const TDestSQLScriptInfo& v) { FDestSQLScript->Assign(v); }

  bool ScriptMode = false;  // run-time: write a script file instead of executing on the server

  // The storage's string hooks: encode (save) or decode (load) the values of
  // "AccessPwd", "Password", "SSHPassword" and the password inside "DBName".
  void EncodeStoredValue(TPersistent& obj, const std::string& name, std::string& value);
  void DecodeStoredValue(TPersistent& obj, const std::string& name, std::string& value);

 protected:
  virtual std::unique_ptr<TDestConnectionInfo> CreateDestinationInfo();
  virtual std::unique_ptr<TImportDataOptions> CreateDataOptions();
  virtual std::unique_ptr<TDestSQLScriptInfo> CreateDestSQLScriptInfo();
  // (Re)creates the factory-made records through the factories of the running class.
  void CreateRecords();

 private:
  std::unique_ptr<TStringList> FDatabaseScript;
  std::unique_ptr<TSourceConnectionInfo> FSourceDatabase;
  std::unique_ptr<TDestConnectionInfo> FDestinationDatabase;
  std::unique_ptr<TDestSQLScriptInfo> FDestSQLScript;
  std::unique_ptr<TImportTableList> FImportTableList;
  std::unique_ptr<TUserScripts> FUserScripts;
  std::unique_ptr<TImportDataOptions> FDataOptions;
};

// ---- import mode captions ----

// "Insert New", "Insert or Update", "Insert All", "Update Existing"; empty outside the enumeration.
std::string DataImportModeCaption(TDataImportMode mode);
// The mode whose caption equals text, letter case ignored; dimInsertNew when none.
TDataImportMode DataImportModeFromCaption(const std::string& text);
// Clears the list and adds the four captions in order.
void GetDataImportModeCaptions(TStringList& list);

// ---- password values ----

// "ciphertext1_" + the XX form of the bytes; empty stays empty.
std::string EncodePasswordValue(const std::string& password);
// The password of a stored value; text without the marker, or that does not decode, as it stands.
std::string DecodePasswordValue(const std::string& stored);
// Encodes or decodes in place the value after "Password=" (else after
// "Jet OLEDB:Database Password=") up to the next ";" of a connection text.
void CodeConnectionStringPassword(std::string& text, bool encode);
