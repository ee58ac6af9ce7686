#pragma once
// Run at logon: a freedesktop autostart entry, "<id>.desktop" in $XDG_CONFIG_HOME/autostart,
// whose id is made of the entry's name ("Corvane Task Scheduler" gives
// corvane-task-scheduler) and whose Exec line starts the program, quoted by the Desktop
// Entry rules. The desktop starts it at the user's next logon. Any thread.
#include <string>

// The autostart file of the entry name.
std::string AutostartFileName(const std::string& name);
// True when the entry exists, is not hidden, and its Exec line starts exactly that program.
bool IsRunAtStartup(const std::string& name, const std::string& programFile);
// On: writes the entry (replacing one there); off: removes it when it exists. Raises
// Exception naming the file when it cannot be written or removed.
void SetRunAtStartup(const std::string& name, const std::string& programFile, bool on);

// The program as the first word of an Exec value: in double quotes, with the double
// quote, backquote, dollar sign and backslash escaped by a backslash, % doubled, then
// escaped as a string value (backslashes doubled, line breaks and tabs as \n, \r, \t).
std::string DesktopExecValue(const std::string& programFile);
// The program (first word) of an Exec value, read by the same rules; empty when the value
// is malformed.
std::string DesktopExecProgram(const std::string& execValue);
