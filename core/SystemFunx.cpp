/*
 * Answers questions about folders, registry values and program start, mostly by trying one source
 * after another and moving on when a source gives empty text. The special folders come from the
 * XDG helpers; the ODBC folder comes from the registry store first, then from odbcinst.ini, then
 * from a fixed default. Nothing is kept between calls here, so each call asks its sources again.
 */
#include "SystemFunx.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "Folders.h"
#include "Process.h"
#include "TextUtils.h"

namespace {

// argv[0] of this process, from /proc/self/cmdline.
std::string FirstCommandLineElement() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string first;
  // The kernel ends each argument with a zero byte, so reading up to the first one gives argv[0]
  // alone, with its blanks. A file that does not open leaves the text empty.
  std::getline(in, first, '\0');
  return first;
}

std::string CurrentDir() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

// "FileDSNPath" of the [ODBC] section of unixODBC's odbcinst.ini; empty when not set.
std::string OdbcInstFileDsnPath() {
  const char* sysini = std::getenv("ODBCSYSINI");
  // A variable that is set but empty counts as not set.
  const std::string folder = (sysini && *sysini) ? sysini : "/etc";
  std::ifstream in(IncludeTrailingPathDelimiter(folder) + "odbcinst.ini");
  std::string line;
  bool inOdbc = false;
  while (std::getline(in, line)) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t[0] == '[') {
      // Each section header sets the flag anew, so a FileDSNPath under another section is passed
      // over.
      inOdbc = SameText(t, "[ODBC]");
      continue;
    }
    const size_t eq = t.find('=');
    // The split is at the first "=", so the path itself may hold more of them. The first match
    // ends the search.
    if (inOdbc && eq != std::string::npos && SameText(Trim(t.substr(0, eq)), "FileDSNPath"))
      return Trim(t.substr(eq + 1));
  }
  return std::string();
}

}  // namespace

void RunElevated(const std::string& programFile, const std::vector<std::string>& parameters) {
  StartElevated(programFile, parameters);
}

uint8_t GetWindowsVersion() {
  return 0;
}

std::string GetApplicationDir() {
  std::string dir = ExtractFileDir(ModuleFile());
  if (dir.empty()) dir = ExtractFileDir(FirstCommandLineElement());
  // A bare program name in argv[0] carries no folder, which is when this last step is needed.
  if (dir.empty()) dir = CurrentDir();
  return IncludeTrailingPathDelimiter(dir);
}

std::string GetSpecialFolder(int folderId) {
  std::string dir;
  switch (folderId) {
    case specialfolder::Desktop:
    case specialfolder::DesktopDirectory:
      dir = UserDesktopDir();
      break;
    case specialfolder::Personal:
      dir = UserDocumentsDir();
      break;
    case specialfolder::AppData:
    // Both ids give one folder, so a file saved through one is found through the other.
    case specialfolder::CommonAppData:
      dir = XdgConfigHome();
      break;
    case specialfolder::LocalAppData:
      dir = XdgDataHome();
      break;
    case specialfolder::InternetCache:
      dir = XdgCacheHome();
      break;
    case specialfolder::Profile:
      dir = HomeDir();
      break;
    default:
      return std::string();
  }
  // Must come before the creation step, which would otherwise be given an empty path.
  if (dir.empty()) return dir;
  ForceDirectories(dir, 0700);
  return ExcludeTrailingPathDelimiter(dir);
}

std::string GetCommonAppDataDir() {
  return GetSpecialFolder(specialfolder::CommonAppData);
}

// Goes straight to the helper, without the creation step of GetSpecialFolder.
std::string GetMyDocumentsDir() {
  return UserDocumentsDir();
}

std::string GetDesktopDir() {
  return UserDesktopDir();
}

std::string GetQuickLaunchDir() {
  const std::string data = XdgDataHome();
  return data.empty() ? std::string() : data + "/applications";
}

std::string GetCommonFilesDir() {
  Variant v;
  // A number or binary value of this name counts as absent, since only text can be a folder.
  if (ReadRegistryValue(HKEY_LOCAL_MACHINE, "\\Software\\Microsoft\\Windows\\CurrentVersion", "CommonFilesDir", v) &&
      v.GetKind() == Variant::Kind::String)
    return v.AsString();
  return std::string();
}

std::string GetFileDSNDir() {
  const std::string common = GetCommonFilesDir();
  if (!common.empty()) return IncludeTrailingPathDelimiter(common) + "ODBC/Data Sources";
  const std::string configured = OdbcInstFileDsnPath();
  return configured.empty() ? std::string("/etc/ODBCDataSources") : configured;
}

bool ReadRegistryValue(TRootKey root, const std::string& key, const std::string& name, Variant& value) {
  // Cleared before anything can fail, so a false result never leaves the caller's old value
  // behind.
  value = Variant();
  try {
    TRegistry reg(root);
    if (!reg.OpenKeyReadOnly(key)) return false;
    auto v = reg.ReadValue(name);
    if (!v) return false;
    switch (v->Type) {
      case TRegDataType::rdString:
      case TRegDataType::rdExpandString:
        value = Variant(v->Text);
        return true;
      case TRegDataType::rdInteger:
        value = Variant(static_cast<int>(v->Number));
        return true;
      case TRegDataType::rdBinary:
        value = Variant::FromBytes(v->Bytes);
        return true;
      // Multi-strings and 64-bit numbers, among others, end here and leave value empty.
      default:
        return false;
    }
  } catch (const ERegistryException&) {
    // An unreadable store counts as a key that does not open.
    return false;
  }
}

std::string BuildFileName(const std::string& folder, const std::string& name, const std::string& ext) {
  std::string file = name + ext;
  if (folder.empty()) return file;
  return IncludeTrailingPathDelimiter(folder) + file;
}
