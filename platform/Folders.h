#pragma once
// Where things live on Linux: the XDG base folders, the user's documents and desktop
// folders, the running program's and module's own files, and small path helpers in the
// manner of Delphi's SysUtils. Every lookup reads the environment at the call (tests point
// HOME and XDG_CONFIG_HOME at a scratch folder). Thread-safe: no state of its own.
#include <sys/types.h>

#include <string>

// The user's home folder ($HOME, else the password database); empty when unknown.
std::string HomeDir();
// $XDG_CONFIG_HOME when set to an absolute path, else ~/.config; empty when HOME is unknown.
std::string XdgConfigHome();
// $XDG_DATA_HOME, else ~/.local/share.
std::string XdgDataHome();
// $XDG_CACHE_HOME, else ~/.cache.
std::string XdgCacheHome();
// $XDG_STATE_HOME, else ~/.local/state.
std::string XdgStateHome();
// $XDG_RUNTIME_DIR; empty when not set.
std::string XdgRuntimeDir();
// A user folder of user-dirs.dirs ("DOCUMENTS", "DESKTOP", ...): the configured folder,
// else ~/<fallbackName> when that exists, else the home folder; empty when HOME is unknown.
std::string XdgUserDir(const std::string& kind, const std::string& fallbackName);
// The folder user-dirs.dirs names for the kind, as it names it (which may be the home
// folder); empty when the file names none.
std::string XdgConfiguredUserDir(const std::string& kind);
std::string UserDocumentsDir();
std::string UserDesktopDir();

// Full path of the running program (/proc/self/exe); empty when it cannot be read.
std::string ProgramFile();
// Full path of the module this code is linked into: a shared library when it runs inside
// one, else the program. Falls back to ProgramFile().
std::string ModuleFile();

// Path helpers; the separator is "/".
std::string IncludeTrailingPathDelimiter(const std::string& path);
std::string ExcludeTrailingPathDelimiter(const std::string& path);
std::string ExtractFileName(const std::string& path);  // after the last "/"
std::string ExtractFileDir(const std::string& path);   // before the last "/", without it; "/" for "/x"
std::string ExtractFileExt(const std::string& path);   // from the last "." of the name, with it
std::string ChangeFileExt(const std::string& path, const std::string& ext);
bool FileExists(const std::string& path);  // a regular file (or a link to one)
bool DirectoryExists(const std::string& path);
// Creates the folder with all missing parents (new folders get mode); true when it exists
// afterwards. Never throws.
bool ForceDirectories(const std::string& path, mode_t mode = 0777);
