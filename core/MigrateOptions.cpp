#include "MigrateOptions.h"

#include "BaseAppConsts.h"
#include "Folders.h"
#include "SystemFunx.h"
#include "VersionInfo.h"

TMigrateOptions::TMigrateOptions() {
  const std::string docs = GetMyDocumentsDir();
  if (docs.empty()) return;
  ScriptDirectory = OptionsSubFolder(docs, Consts().GetProductTitle());
  ForceDirectories(ScriptDirectory);
  ProjectDirectory = OptionsSubFolder(ScriptDirectory, "Projects");
  AutoLogDir = OptionsSubFolder(ScriptDirectory, "Logs");
  EnsureFolders();
}

void TMigrateOptions::EnsureFolders() {
  if (!ProjectDirectory.empty()) ForceDirectories(ProjectDirectory);
  if (!AutoLogDir.empty()) ForceDirectories(AutoLogDir);
}

const TPropTable& TMigrateOptions::Props() {
  using T = TMigrateOptions;
  static const TPropTable t(&TBaseOptions::Props(),
                            {
                                Prop::Object<T>("ConnectionStringMRUList", &T::FConnectionStringMRUList),
                                Prop::Object<T>("AccessFileMRUList", &T::FAccessFileMRUList),
                                Prop::Object<T>("FileDSNMRUList", &T::FFileDSNMRUList),
                                Prop::Object<T>("HostMRUList", &T::FHostMRUList),
                                Prop::String<T>("Host", &T::Host),
                                Prop::String<T>("Port", &T::Port),
                                Prop::String<T>("Login", &T::Login),
                                Prop::String<T>("ScriptDirectory", &T::ScriptDirectory),
                                Prop::Boolean<T>("EnableSQLLog", &T::EnableSQLLog),
                                Prop::Boolean<T>("SQLLogFailedOnly", &T::SQLLogFailedOnly),
                                Prop::String<T>("SQLLogFileName", &T::SQLLogFileName),
                                Prop::Boolean<T>("EnableAutoLogSaving", &T::EnableAutoLogSaving),
                                Prop::String<T>("AutoLogDir", &T::AutoLogDir),
                                Prop::String<T>("AppVersion", &T::AppVersion),
                            });
  return t;
}

const TPropTable* TMigrateOptions::Published() const {
  return &Props();
}

bool TMigrateOptions::Load() {
  const bool result = TBaseOptions::Load();
  EnsureFolders();
  return result;
}

void TMigrateOptions::Save() {
  AppVersion = GetFileVersion();
  TBaseOptions::Save();
}
