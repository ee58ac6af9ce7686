/*
 * Writes Linux desktop entry files that start a program with given arguments. CreateShortcut
 * checks the name and folder, picks the target directory, has BuildDesktopEntry compose the text
 * and hands it to WriteWhole, which puts the file in place in one step. The command line passes
 * through two layers of escaping, first the quoting of each argument and then the escaping of the
 * whole value, and they must stay in that order. Failures are thrown as Exception; only an unknown
 * location is reported by returning false.
 */
#include "DesktopFunx.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "Folders.h"
#include "SystemFunx.h"
#include "TextUtils.h"

namespace {

// Characters that force an argument into double quotes. The percent sign is not among them, as it
// is doubled instead of quoted.
bool IsReserved(char c) {
  static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
  return reserved.find(c) != std::string::npos;
}

// Writes a temporary file beside the target and renames it over the target. Being in the same
// folder keeps both on one file system, where rename replaces the old file in one step, so a
// failed write leaves an existing shortcut as it was.
void WriteWhole(const std::string& path, const std::string& text) {
  const std::string tmp = path + ".tmp-XXXXXX";
  std::string name = tmp;
  // mkstemp replaces the X's in name with the real ending, so name is the file to rename or remove
  // later.
  const int fd = ::mkstemp(name.data());
  if (fd < 0) throw Exception(Format("Cannot create the shortcut \"%s\". %s", path, std::strerror(errno)));
  const char* at = text.data();
  size_t left = text.size();
  int error = 0;
  while (left > 0 && error == 0) {
    // write may take only part of the text, so the loop moves on by what was written and repeats a
    // call broken off by a signal.
    const ssize_t n = ::write(fd, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      error = errno;
    else {
      at += n;
      left -= static_cast<size_t>(n);
    }
  }
  // mkstemp creates the file for its owner alone (0600); this makes it readable and executable for
  // others too.
  if (error == 0 && ::fchmod(fd, 0755) != 0) error = errno;
  // The data must be on disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  // The file is closed even after an error, but the first error is the one kept for the message.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(name.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(name.c_str());
    throw Exception(Format("Cannot write the shortcut \"%s\". %s", path, std::strerror(error)));
  }
}

}  // namespace

// Quotes one argument for an Exec line. "a b" gains quotes, "50%" becomes 50%% without them, and
// "cost $5" becomes "cost \$5" in quotes. An empty argument gives a pair of quotes, since
// otherwise it would vanish from the line.
std::string QuoteExecArgument(const std::string& arg) {
  std::string text;
  bool quote = arg.empty();
  for (char c : arg) {
    if (IsReserved(c)) quote = true;
    if (c == '%') {
      text += "%%";
      continue;
    }
    if (c == '"' || c == '`' || c == '$' || c == '\\') text += '\\';
    text += c;
  }
  // Characters that get a backslash are all reserved too, so unquoted text differs from arg only
  // in doubled percent signs.
  if (!quote) return arg.find('%') == std::string::npos ? arg : text;
  return "\"" + text + "\"";
}

std::string BuildExecLine(const std::string& program, const std::vector<std::string>& args) {
  std::string line = QuoteExecArgument(program);
  for (const std::string& arg : args) line += " " + QuoteExecArgument(arg);
  return line;
}

std::string EscapeDesktopValue(const std::string& value) {
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    switch (c) {
      case '\\':
        text += "\\\\";
        break;
      case '\n':
        text += "\\n";
        break;
      case '\r':
        text += "\\r";
        break;
      case '\t':
        text += "\\t";
        break;
      case ' ':
        // Blanks directly after the "=" are dropped by readers, so a leading one is written as \s;
        // later ones are kept as they are.
        text += i == 0 ? "\\s" : " ";
        break;
      default:
        text += c;
    }
  }
  return text;
}

std::string BuildDesktopEntry(const std::string& name, const std::string& description, const std::string& program,
                              const std::vector<std::string>& args, const std::string& workingFolder,
                              const std::string& icon, bool terminal) {
  std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  text += "Name=" + EscapeDesktopValue(name) + "\n";
  if (!description.empty()) text += "Comment=" + EscapeDesktopValue(description) + "\n";
  // The value escaping doubles the backslashes of the quoting: an argument cost $5 ends up in the
  // file as "cost \\$5", and a reader undoes the two layers in reverse.
  text += "Exec=" + EscapeDesktopValue(BuildExecLine(program, args)) + "\n";
  if (!workingFolder.empty()) text += "Path=" + EscapeDesktopValue(workingFolder) + "\n";
  if (!icon.empty()) text += "Icon=" + EscapeDesktopValue(icon) + "\n";
  text += std::string("Terminal=") + (terminal ? "true" : "false") + "\n";
  return text;
}

// A configured folder is returned without being created here; only the fallback under the home
// folder is made, and CreateShortcut creates the full path in either case.
std::string ShortcutDesktopDir() {
  const std::string configured = XdgConfiguredUserDir("DESKTOP");
  if (!configured.empty()) return configured;
  const std::string home = HomeDir();
  if (home.empty()) throw Exception("The home folder is unknown, so there is no desktop folder for the shortcut");
  const std::string desktop = IncludeTrailingPathDelimiter(home) + "Desktop";
  if (!ForceDirectories(desktop, 0700))
    throw Exception(Format("Cannot create the desktop folder \"%s\". %s", desktop, std::strerror(errno)));
  return desktop;
}

bool CreateShortcut(const std::string& target, const std::string& name, int location, std::string& linkFile,
                    const std::string& description, const std::vector<std::string>& args,
                    const std::string& workingFolder, const std::string& subFolder, bool terminal) {
  if (Trim(name).empty()) throw Exception("The shortcut has no name");
  if (name.find('/') != std::string::npos)
    throw Exception(Format("The shortcut name \"%s\" holds a \"/\": a name cannot lead into another folder", name));
  // Refuses two dots anywhere in the text, so a folder called "a..b" is turned down as well.
  if (subFolder.find("..") != std::string::npos)
    throw Exception(Format("The shortcut folder \"%s\" leads out of its location", subFolder));
  const std::string fileName = ChangeFileExt(name, ".desktop");
  std::string folder;
  // An unknown location returns false with nothing written and linkFile untouched, but the checks
  // above have thrown for a bad name before that.
  if (location == ShortcutLocation::QuickLaunch)
    folder = GetQuickLaunchDir();
  else if (location == ShortcutLocation::Desktop)
    folder = ShortcutDesktopDir();
  else
    return false;
  if (!subFolder.empty()) folder = IncludeTrailingPathDelimiter(folder) + subFolder;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw Exception(Format("Cannot create the folder \"%s\". %s", folder, ec.message()));
  const std::string path = IncludeTrailingPathDelimiter(folder) + fileName;
  // Without a working folder the program starts in the folder of its own file.
  const std::string directory = workingFolder.empty() ? ExtractFileDir(target) : workingFolder;
  WriteWhole(path,
             BuildDesktopEntry(ChangeFileExt(name, ""), description, target, args, directory, "tarvosk", terminal));
  // Set only once the file is in place, so after an exception linkFile still holds its former
  // value.
  linkFile = path;
  return true;
}
