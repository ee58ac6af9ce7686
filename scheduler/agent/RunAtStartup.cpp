#include "RunAtStartup.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Exception.h"
#include "Folders.h"
#include "TextUtils.h"

namespace {

std::string DesktopId(const std::string& name) {
  std::string id;
  for (unsigned char c : name) {
    if (std::isalnum(c))
      id += char(std::tolower(c));
    else if (!id.empty() && id.back() != '-')
      id += '-';
  }
  while (!id.empty() && id.back() == '-') id.pop_back();
  return id.empty() ? "autostart" : id;
}

// The value of a string key: \s, \n, \t, \r and \\ undone; any other escape is kept.
std::string UnescapeString(const std::string& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '\\' || i + 1 == v.size()) {
      out += v[i];
      continue;
    }
    const char c = v[++i];
    switch (c) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        out += '\\';
        out += c;
    }
  }
  return out;
}

// The keys of the [Desktop Entry] group.
struct TDesktopEntry {
  std::string Exec;
  bool Hidden = false;
};

TDesktopEntry ReadEntry(const std::string& file) {
  TDesktopEntry entry;
  std::ifstream in(file);
  std::string line;
  bool inGroup = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inGroup = line == "[Desktop Entry]";
      continue;
    }
    if (!inGroup) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, eq));
    const std::string value = Trim(line.substr(eq + 1));
    if (key == "Exec") entry.Exec = value;
    if (key == "Hidden") entry.Hidden = value == "true";
    if (key == "X-GNOME-Autostart-enabled" && value == "false") entry.Hidden = true;
  }
  return entry;
}

}  // namespace

std::string AutostartFileName(const std::string& name) {
  return XdgConfigHome() + "/autostart/" + DesktopId(name) + ".desktop";
}

std::string DesktopExecValue(const std::string& programFile) {
  std::string quoted = "\"";
  for (char c : programFile) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (char c : quoted) {
    switch (c) {
      case '\\':
        value += "\\\\";
        break;
      case '\n':
        value += "\\n";
        break;
      case '\t':
        value += "\\t";
        break;
      case '\r':
        value += "\\r";
        break;
      default:
        value += c;
    }
  }
  return value;
}

std::string DesktopExecProgram(const std::string& execValue) {
  const std::string s = UnescapeString(execValue);
  std::string word;
  size_t i = 0;
  if (i < s.size() && s[i] == '"') {
    for (++i; i < s.size() && s[i] != '"'; ++i) {
      if (s[i] == '\\' && i + 1 < s.size()) ++i;
      word += s[i];
    }
    if (i >= s.size()) return std::string();  // no closing quote
  } else {
    for (; i < s.size() && s[i] != ' ' && s[i] != '\t'; ++i) word += s[i];
  }
  // Field codes: a doubled % is one.
  std::string program;
  for (size_t k = 0; k < word.size(); ++k) {
    program += word[k];
    if (word[k] == '%' && k + 1 < word.size() && word[k + 1] == '%') ++k;
  }
  return program;
}

bool IsRunAtStartup(const std::string& name, const std::string& programFile) {
  const std::string file = AutostartFileName(name);
  if (!FileExists(file)) return false;
  const TDesktopEntry entry = ReadEntry(file);
  return !entry.Hidden && !entry.Exec.empty() && DesktopExecProgram(entry.Exec) == programFile;
}

void SetRunAtStartup(const std::string& name, const std::string& programFile, bool on) {
  const std::string file = AutostartFileName(name);
  if (!on) {
    if (::unlink(file.c_str()) != 0 && errno != ENOENT)
      throw Exception("Cannot remove the autostart entry \"" + file + "\": " + std::strerror(errno));
    return;
  }
  const std::string folder = ExtractFileDir(file);
  if (!ForceDirectories(folder, 0700))
    throw Exception("Cannot create the autostart folder \"" + folder + "\": " + std::strerror(errno));
  std::ostringstream text;
  text << "[Desktop Entry]\n"
       << "Type=Application\n"
       << "Name=" << name << "\n"
       << "Comment=Shows the scheduled tasks in the notification area\n"
       << "Exec=" << DesktopExecValue(programFile) << "\n"
       << "Icon=cvagent\n"
       << "Terminal=false\n"
       << "X-GNOME-Autostart-enabled=true\n";
  const std::string tmp = file + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text.str();
    out.close();
    if (!out) {
      ::unlink(tmp.c_str());
      throw Exception("Cannot write the autostart entry \"" + file + "\"");
    }
  }
  if (::rename(tmp.c_str(), file.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    throw Exception("Cannot write the autostart entry \"" + file + "\": " + std::strerror(err));
  }
}
