/*
 * Works out the default folders, chooses the options file and moves the published properties
 * between the object and XML. The constructor sets the defaults, Load overwrites them with what
 * the file holds, and Save writes the current values back. Load and Save each ask ConfigFileName
 * anew, so the file in use can change between two calls when one appears in or vanishes from the
 * program folder.
 */
#include "BaseOptions.h"

#include "BaseAppConsts.h"
#include "Folders.h"
#include "Registry.h"
#include "SystemFunx.h"
#include "XMLStorage.h"

// The closing delimiter lets a result serve as the folder of the next call: "/home/u" and "App"
// give "/home/u/App/", and "Logs" on top of that gives "/home/u/App/Logs/".
std::string OptionsSubFolder(const std::string& folder, const std::string& name) {
  return IncludeTrailingPathDelimiter(BuildFileName(folder, name, ""));
}

TBaseOptions::TBaseOptions() : FConsts(&AppConsts()) {
  const std::string docs = GetMyDocumentsDir();
  // Without a documents folder the three directories stay empty and nothing is created.
  if (docs.empty()) return;
  WorkDirectory = OptionsSubFolder(docs, FConsts->GetProductTitle());
  ForceDirectories(WorkDirectory);
  ProjectDirectory = OptionsSubFolder(WorkDirectory, "Projects");
  ForceDirectories(ProjectDirectory);
  LogDirectory = OptionsSubFolder(WorkDirectory, "Logs");
  ForceDirectories(LogDirectory);
}

const TPropTable& TBaseOptions::Props() {
  using T = TBaseOptions;
  static const TPropTable t(nullptr, {
                                         Prop::String<T>("RegKey", &T::RegKey),
                                         Prop::String<T>("AppId", &T::AppId),
                                         Prop::Object<T>("RecentProjects", &T::FRecentProjects),
                                         Prop::String<T>("WorkDirectory", &T::WorkDirectory),
                                         Prop::String<T>("ProjectDirectory", &T::ProjectDirectory),
                                         Prop::String<T>("LogDirectory", &T::LogDirectory),
                                         Prop::Integer<T>("ProjectCounter", &T::ProjectCounter),
                                         Prop::Boolean<T>("ConfirmExit", &T::ConfirmExit),
                                         Prop::Boolean<T>("LoadProjectMessage", &T::LoadProjectMessage),
                                         Prop::Boolean<T>("AskSaveProject", &T::AskSaveProject),
                                         Prop::Boolean<T>("AskLoadProject", &T::AskLoadProject),
                                     });
  return t;
}

const TPropTable* TBaseOptions::Published() const {
  return &Props();
}

std::string TBaseOptions::ProgramConfigDir() const {
  return GetApplicationDir();
}

std::string TBaseOptions::ConfigFileName() const {
  const std::string local = BuildFileName(ProgramConfigDir(), "config", ".xml");
  if (FileExists(local)) return local;
  return FConsts->GetConfigFileName();
}

// The result tells only whether a file was read; the registry has no influence on it. The file
// comes first because its AppId takes precedence, and the registry fills in just an empty one.
bool TBaseOptions::Load() {
  bool result = false;
  const std::string file = ConfigFileName();
  if (FileExists(file)) {
    TXMLStorage storage;
    // With StoreSelf off, the properties stand directly under the root element, with no element
    // for the object itself.
    storage.StoreSelf = false;
    storage.StoredObject = this;
    storage.LoadFromFile(file);
    result = true;
  }
  try {
    TRegistry reg(HKEY_CURRENT_USER);
    if (reg.OpenKeyReadOnly(FConsts->GetRegistryKey())) {
      auto v = reg.ReadValue("APPID");
      // A value of another type than text is ignored.
      if (v && (v->Type == TRegDataType::rdString || v->Type == TRegDataType::rdExpandString) && AppId.empty())
        AppId = v->Text;
    }
  } catch (const ERegistryException&) {
    // A key that cannot be opened leaves AppId as it is.
  }
  return result;
}

void TBaseOptions::Save() {
  const std::string file = ConfigFileName();
  const std::string dir = ExtractFileDir(file);
  if (!dir.empty()) ForceDirectories(dir, 0700);  // the data folder holds logins: owner-only
  TXMLStorage storage;
  storage.StoreSelf = false;
  storage.StoredObject = this;
  storage.SaveToFile(file);
  // Comes after the file, so a registry failure leaves the options saved. Errors from writing the
  // file are not caught here and reach the caller.
  try {
    TRegistry reg(HKEY_CURRENT_USER);
    if (reg.OpenKey(FConsts->GetRegistryKey(), true)) reg.WriteString("APPID", AppId);
  } catch (const ERegistryException&) {
    // A key that cannot be created leaves the value unwritten.
  }
}
