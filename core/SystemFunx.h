#pragma once
// The operating-system services the shared code and the wizard need: starting a program
// with administrator rights, the program's own folder, the user's special folders, the
// folder of ODBC file data sources, one registry value of a simple type, and joining a
// folder with a file name. Lookups return empty text or false instead of raising; only
// RunElevated raises. Thread-safe: no state of its own.
#include <cstdint>
#include <string>
#include <vector>

#include "Registry.h"
#include "Variant.h"

// Folder ids of GetSpecialFolder (the Windows CSIDL numbers the callers pass).
namespace specialfolder {
inline constexpr int Desktop = 0x0000;
inline constexpr int Personal = 0x0005;  // documents
inline constexpr int DesktopDirectory = 0x0010;
inline constexpr int AppData = 0x001a;       // per-user settings
inline constexpr int LocalAppData = 0x001c;  // per-user data
inline constexpr int InternetCache = 0x0020;
inline constexpr int CommonAppData = 0x0023;  // settings of the programs (35)
inline constexpr int Profile = 0x0028;        // home folder
}  // namespace specialfolder

// Starts the program with administrator rights (pkexec) and returns once the request is
// handed over; raises EOSError when the program or the elevation tool is missing.
void RunElevated(const std::string& programFile, const std::vector<std::string>& parameters);

// The Windows version class of the callers' table; always 0 (unknown) here, so callers
// never take the Windows-only paths.
uint8_t GetWindowsVersion();

// The folder of the running module (the shared library or the program the code runs in),
// with a trailing "/"; the folder of the first command-line element when the module cannot
// be found; the current folder when that gives none.
std::string GetApplicationDir();

// The folder of a special folder id, created (owner-only) when missing; empty for an id
// without a Linux folder or when the home folder is unknown. No trailing "/".
std::string GetSpecialFolder(int folderId);
// The settings folder of the programs. Linux has no folder that all users may write and
// that is safe for files holding logins, so this is the user's $XDG_CONFIG_HOME.
std::string GetCommonAppDataDir();
std::string GetMyDocumentsDir();  // the XDG documents folder
std::string GetDesktopDir();      // the XDG desktop folder
std::string GetQuickLaunchDir();  // the user's launcher folder ($XDG_DATA_HOME/applications)
// The value "CommonFilesDir" of HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion
// in the registry store; empty when absent.
std::string GetCommonFilesDir();
// The common files folder + "ODBC/Data Sources" when it is known, else the file data source
// folder of unixODBC ("FileDSNPath" of odbcinst.ini, by default /etc/ODBCDataSources).
std::string GetFileDSNDir();

// One registry value: a string or expandable string gives its text (unexpanded), a 32-bit
// number its integer, a binary value its bytes; any other type, a missing value or a key
// that does not open gives false. value is cleared first.
bool ReadRegistryValue(TRootKey root, const std::string& key, const std::string& name, Variant& value);

// name + ext (ext with its dot, only when not empty) under the folder, with one "/" between
// them when the folder is not empty.
std::string BuildFileName(const std::string& folder, const std::string& name, const std::string& ext);
