#pragma once
// TMigrateOptions: the options of the migration wizard: recently used sources and hosts,
// the last destination (host, port and user; never a password), script and log folders and
// the SQL log settings. Owned by the program; UI thread only.
#include "BaseOptions.h"

class TMigrateOptions : public TBaseOptions {
 public:
  // The base defaults, then the script folder under the documents folder and its project
  // and log folders (created; failures ignored).
  TMigrateOptions();
  std::string ClassName() const override { return "TMigrateOptions"; }
  const TPropTable* Published() const override;
  static const TPropTable& Props();

  // The inherited load, then the project and log folders are created again when missing.
  bool Load() override;
  // AppVersion := the program's file version, then the inherited save.
  void Save() override;

  const TStringList& ConnectionStringMRUList() const { return FConnectionStringMRUList; }
  TStringList& ConnectionStringMRUList() { return FConnectionStringMRUList; }
  void SetConnectionStringMRUList(const TStringList& l) { FConnectionStringMRUList.Assign(l); }
  const TStringList& AccessFileMRUList() const { return FAccessFileMRUList; }
  TStringList& AccessFileMRUList() { return FAccessFileMRUList; }
  void SetAccessFileMRUList(const TStringList& l) { FAccessFileMRUList.Assign(l); }
  const TStringList& FileDSNMRUList() const { return FFileDSNMRUList; }
  TStringList& FileDSNMRUList() { return FFileDSNMRUList; }
  void SetFileDSNMRUList(const TStringList& l) { FFileDSNMRUList.Assign(l); }
  const TStringList& HostMRUList() const { return FHostMRUList; }
  TStringList& HostMRUList() { return FHostMRUList; }
  void SetHostMRUList(const TStringList& l) { FHostMRUList.Assign(l); }

  std::string Host;
  std::string Port;
  std::string Login;
  std::string ScriptDirectory;
  bool EnableSQLLog = false;
  bool SQLLogFailedOnly = true;
  std::string SQLLogFileName;
  bool EnableAutoLogSaving = true;
  std::string AutoLogDir;
  std::string AppVersion;

 private:
  void EnsureFolders();
  TStringList FConnectionStringMRUList;
  TStringList FAccessFileMRUList;
  TStringList FFileDSNMRUList;
  TStringList FHostMRUList;
};
