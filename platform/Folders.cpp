/*
 * Finds the user's and the program's folders on Linux and offers the path and file helpers needed
 * for that. The XDG functions try the environment or user-dirs.dirs first and then build on
 * HomeDir; an empty string reports that nothing was found. The program's own location comes from
 * the dynamic loader or from /proc. Nothing is cached, so a change of environment shows on the
 * next call.
 */
#include "Folders.h"

#include <link.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

// An unset variable and an empty one look the same to callers, and getenv's null does not reach
// std::string.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// An XDG variable counts only when it holds an absolute path.
std::string XdgVar(const char* name, const char* fallbackBelowHome) {
  const std::string v = Env(name);
  if (!v.empty() && v[0] == '/') return ExcludeTrailingPathDelimiter(v);
  const std::string home = HomeDir();
  // Without a home the result stays empty; joining anyway would give a path below the root, such
  // as /.config.
  if (home.empty()) return std::string();
  return IncludeTrailingPathDelimiter(home) + fallbackBelowHome;
}

// One value of user-dirs.dirs: XDG_<KIND>_DIR="$HOME/..." or an absolute path.
std::string UserDirsEntry(const std::string& kind) {
  const std::string config = XdgConfigHome();
  if (config.empty()) return std::string();
  std::ifstream in(config + "/user-dirs.dirs");
  if (!in) return std::string();
  const std::string key = "XDG_" + kind + "_DIR=";
  std::string line;
  while (std::getline(in, line)) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] == '#') continue;
    // The key includes the equals sign, so it must follow the name directly. The first matching
    // line settles the answer, even when its value is then refused.
    if (line.compare(i, key.size(), key) != 0) continue;
    std::string v = line.substr(i + key.size());
    while (!v.empty() && (v.back() == '\r' || v.back() == ' ' || v.back() == '\t')) v.pop_back();
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.rfind("$HOME", 0) == 0) {
      const std::string home = HomeDir();
      if (home.empty()) return std::string();
      // Position 5 is just after $HOME, so "$HOME/Docs" with the home /home/u/ gives /home/u/Docs.
      v = ExcludeTrailingPathDelimiter(home) + v.substr(5);
    }
    if (v.empty() || v[0] != '/') return std::string();
    return ExcludeTrailingPathDelimiter(v);
  }
  return std::string();
}

struct ModuleSearch {
  const void* Address;
  std::string Name;
  bool Found = false;
  bool IsMain = false;
};

// Callback for dl_iterate_phdr: returning 1 ends the walk, 0 goes on to the next loaded object.
int FindModule(struct dl_phdr_info* info, size_t, void* data) {
  auto* s = static_cast<ModuleSearch*>(data);
  const auto addr = reinterpret_cast<ElfW(Addr)>(s->Address);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    // Segment addresses in the headers are relative to where the object was loaded, so the load
    // address is added before comparing.
    const ElfW(Addr) start = info->dlpi_addr + ph.p_vaddr;
    if (addr >= start && addr < start + ph.p_memsz) {
      s->Found = true;
      s->Name = info->dlpi_name ? info->dlpi_name : "";
      // The loader reports the main program with an empty name.
      s->IsMain = s->Name.empty();
      return 1;
    }
  }
  return 0;
}

}  // namespace

std::string HomeDir() {
  std::string h = Env("HOME");
  if (!h.empty()) return h;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it knows no limit, hence the fallback size.
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd pw{};
  passwd* result = nullptr;
  // getpwuid_r also returns 0 when the user has no entry, so result must be tested too. pw_dir
  // points into buf and is copied into the returned string before buf goes.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir)
    return result->pw_dir;
  return std::string();
}

std::string XdgConfigHome() {
  return XdgVar("XDG_CONFIG_HOME", ".config");
}
std::string XdgDataHome() {
  return XdgVar("XDG_DATA_HOME", ".local/share");
}
std::string XdgCacheHome() {
  return XdgVar("XDG_CACHE_HOME", ".cache");
}
std::string XdgStateHome() {
  return XdgVar("XDG_STATE_HOME", ".local/state");
}

// Unlike the other XDG folders this has no fallback below the home; callers must handle an empty
// result.
std::string XdgRuntimeDir() {
  const std::string v = Env("XDG_RUNTIME_DIR");
  return (!v.empty() && v[0] == '/') ? ExcludeTrailingPathDelimiter(v) : std::string();
}

// A configured folder is returned without checking that it exists. The fallback name counts only
// if that directory is there; otherwise the home itself is returned.
std::string XdgUserDir(const std::string& kind, const std::string& fallbackName) {
  std::string configured = UserDirsEntry(kind);
  if (!configured.empty()) return configured;
  const std::string home = HomeDir();
  if (home.empty()) return std::string();
  const std::string fallback = IncludeTrailingPathDelimiter(home) + fallbackName;
  if (DirectoryExists(fallback)) return fallback;
  return ExcludeTrailingPathDelimiter(home);
}

std::string XdgConfiguredUserDir(const std::string& kind) {
  return UserDirsEntry(kind);
}

std::string UserDocumentsDir() {
  return XdgUserDir("DOCUMENTS", "Documents");
}
std::string UserDesktopDir() {
  return XdgUserDir("DESKTOP", "Desktop");
}

std::string ProgramFile() {
  std::vector<char> buf(PATH_MAX);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return std::string();
    // readlink cuts a long path without an error and adds no terminator. A completely filled
    // buffer may therefore be a cut path, so the call is repeated with twice the room.
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

std::string ModuleFile() {
  // The function's own address identifies the module: built into a shared library, this finds the
  // library and not the program that loaded it.
  ModuleSearch s{reinterpret_cast<const void*>(&ModuleFile), {}};
  dl_iterate_phdr(FindModule, &s);
  // A name without a slash is no usable path, so that case falls through to the program file.
  if (s.Found && !s.IsMain && s.Name.find('/') != std::string::npos) {
    char resolved[PATH_MAX];
    if (realpath(s.Name.c_str(), resolved)) return resolved;
    return s.Name;
  }
  return ProgramFile();
}

// An empty path becomes "/", the root, so a caller must test for empty beforehand.
std::string IncludeTrailingPathDelimiter(const std::string& path) {
  if (!path.empty() && path.back() == '/') return path;
  return path + "/";
}

// Stops at one character, so "/" stays "/".
std::string ExcludeTrailingPathDelimiter(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string ExtractFileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/a/b" gives "/a", "/a" gives "/", and a bare name gives an empty string.
std::string ExtractFileDir(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string ExtractFileExt(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a directory: "/a.b/c" has no extension. The dot is part
  // of the result.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return path.substr(dot);
}

// The new extension must bring its own dot; an empty one removes the old.
std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  const std::string old = ExtractFileExt(path);
  return path.substr(0, path.size() - old.size()) + ext;
}

// stat follows symbolic links, so a link to a regular file counts, while a directory or a dangling
// link does not.
bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& path, mode_t mode) {
  if (path.empty()) return false;
  // With the slash kept, ExtractFileDir would return the same directory for "/a/b/" and not its
  // parent.
  const std::string p = ExcludeTrailingPathDelimiter(path);
  if (DirectoryExists(p)) return true;
  const std::string parent = ExtractFileDir(p);
  // Parents are made first. The recursion ends at an existing directory, at the root, or at a
  // relative name with no parent part.
  if (!parent.empty() && parent != p && !ForceDirectories(parent, mode)) return false;
  if (mkdir(p.c_str(), mode) == 0) return true;
  // Another process may have made the directory in the meantime, which counts as success; a plain
  // file of that name does not.
  return errno == EEXIST && DirectoryExists(p);
}
