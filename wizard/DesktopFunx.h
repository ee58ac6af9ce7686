#pragma once
// Desktop shortcuts: a freedesktop desktop entry (a ".desktop" file) that starts a program
// with its arguments, written into the user's desktop folder or launcher folder. The Exec
// line quotes each argument by the Desktop Entry rules, so that a file name with blanks,
// quotes, backslashes or "%" reaches the program as it is. Any thread.
#include <string>
#include <vector>

#include "Exception.h"

// Where CreateShortcut writes the entry.
namespace ShortcutLocation {
constexpr int QuickLaunch = 0, Desktop = 1;
}

// One argument of an Exec line: as it is when it holds no reserved character, else in
// double quotes with '"', '`', '$' and '\' escaped by a backslash; "%" is doubled.
std::string QuoteExecArgument(const std::string& arg);
// The Exec value of the program and its arguments (before the file's own string escapes).
std::string BuildExecLine(const std::string& program, const std::vector<std::string>& args);
// A value of a string key as the file holds it: "\" as "\\", line breaks and tabs as "\n",
// "\r" and "\t", a leading blank as "\s".
std::string EscapeDesktopValue(const std::string& value);
// The text of the entry: Type Application, Name, Comment (when given), Exec, Path (when
// given), Icon (when given), Terminal.
std::string BuildDesktopEntry(const std::string& name, const std::string& description, const std::string& program,
                              const std::vector<std::string>& args, const std::string& workingFolder,
                              const std::string& icon, bool terminal);

// The folder desktop shortcuts go to: the one the desktop's own settings name
// (XDG_DESKTOP_DIR of user-dirs.dirs), else ~/Desktop, made (mode 0700) when it is missing.
// Raises Exception when the home folder is unknown or the folder cannot be made.
std::string ShortcutDesktopDir();

// Writes the entry that starts target with the arguments. The file is name with the
// extension ".desktop" in place of an extension it has, in the location's folder (the
// desktop's is ShortcutDesktopDir) and the sub-folder below it when given; the working
// folder is the target's folder when empty.
// Any other location writes nothing and returns false. The entry is written whole or not at
// all (a file beside it renamed into place) and made executable, as desktops want of a
// launcher. Raises Exception naming the file when it cannot be written, or when the name is
// empty or holds a "/".
bool CreateShortcut(const std::string& target, const std::string& name, int location, std::string& linkFile,
                    const std::string& description, const std::vector<std::string>& args,
                    const std::string& workingFolder, const std::string& subFolder = std::string(),
                    bool terminal = true);
