#include "LogFunx.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "DateTime.h"
#include "Exception.h"
#include "Folders.h"
#include "SystemFunx.h"
#include "TextUtils.h"

namespace {

// The unit's state: the open file and the lock around opening and writing.
struct LogState {
  std::mutex Lock;
  int Fd = -1;
  std::string FileName;  // empty: the default name
  ~LogState() {
    if (Fd >= 0) ::close(Fd);
  }
};

LogState& State() {
  static LogState s;
  return s;
}

std::string DefaultLogFile() {
  const std::string name = ChangeFileExt(ExtractFileName(ProgramFile()), ".txt");
  return BuildFileName(GetMyDocumentsDir(), name.empty() ? std::string("Tarvosk.txt") : name, "");
}

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool MatchAt(std::string_view t, size_t pos, std::string_view word) {
  if (pos + word.size() > t.size()) return false;
  for (size_t k = 0; k < word.size(); ++k) {
    char c = t[pos + k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[k]) return false;
  }
  return true;
}

bool WordAt(std::string_view t, size_t pos, std::string_view word) {
  return MatchAt(t, pos, word) && (pos == 0 || !IsWordChar(t[pos - 1])) &&
         (pos + word.size() >= t.size() || !IsWordChar(t[pos + word.size()]));
}

size_t SkipBlanks(std::string_view t, size_t j) {
  while (j < t.size() && (t[j] == ' ' || t[j] == '\t')) ++j;
  return j;
}

// The span [begin, end) of the secret value that starts at j; begin == end when none.
std::pair<size_t, size_t> ValueAt(std::string_view t, size_t j) {
  if (j >= t.size()) return {j, j};
  const char q = t[j];
  if (q == '{') {
    size_t m = j + 1;
    while (m < t.size()) {
      if (t[m] == '}') {
        if (m + 1 < t.size() && t[m + 1] == '}') {
          m += 2;
          continue;
        }
        break;
      }
      ++m;
    }
    return {j + 1, m};
  }
  if (q == '"' || q == '\'' || q == '`') {
    size_t m = j + 1;
    while (m < t.size()) {
      if (t[m] == '\\' && m + 1 < t.size()) {
        m += 2;
        continue;
      }
      if (t[m] == q) {
        if (m + 1 < t.size() && t[m + 1] == q) {
          m += 2;
          continue;
        }
        break;
      }
      ++m;
    }
    return {j + 1, std::min(m, t.size())};
  }
  size_t m = j;
  while (m < t.size() && t[m] != ';' && t[m] != '\r' && t[m] != '\n') ++m;
  return {j, m};
}

bool IsQuote(char c) {
  return c == '\'' || c == '"';
}

// The word before pos (skipping blanks), lower-cased.
std::string WordBefore(std::string_view t, size_t pos) {
  size_t e = pos;
  while (e > 0 && (t[e - 1] == ' ' || t[e - 1] == '\t' || t[e - 1] == '\r' || t[e - 1] == '\n')) --e;
  size_t b = e;
  while (b > 0 && IsWordChar(t[b - 1])) --b;
  return LowerCase(t.substr(b, e - b));
}

}  // namespace

std::string MaskPasswords(std::string_view t) {
  std::string out;
  size_t copied = 0;
  size_t i = 0;
  auto mask = [&](std::pair<size_t, size_t> span) {
    if (span.first >= span.second) return false;
    out.append(t.substr(copied, span.first - copied));
    out += "***";
    copied = span.second;
    i = span.second;
    return true;
  };
  while (i < t.size()) {
    if (WordAt(t, i, "identified")) {
      size_t j = i + 10;
      size_t by = std::string_view::npos;
      for (size_t k = j; k < t.size() && t[k] != ';'; ++k)
        if (WordAt(t, k, "by")) {
          by = k;
          break;
        }
      if (by != std::string_view::npos) {
        size_t k = SkipBlanks(t, by + 2);
        if (WordAt(t, k, "password")) k = SkipBlanks(t, k + 8);
        if (k < t.size() && IsQuote(t[k]) && mask(ValueAt(t, k))) continue;
      }
      i = j;
      continue;
    }
    size_t len = 0;
    if (MatchAt(t, i, "password"))
      len = 8;
    else if (MatchAt(t, i, "passwd"))
      len = 6;
    else if (MatchAt(t, i, "pwd"))
      len = 3;
    if (len == 0) {
      ++i;
      continue;
    }
    size_t j = i + len;
    while (j < t.size() && IsWordChar(t[j])) ++j;
    j = SkipBlanks(t, j);
    if (j < t.size() && t[j] == '=') {
      if (mask(ValueAt(t, SkipBlanks(t, j + 1)))) continue;
    } else if (j < t.size() && t[j] == '(') {
      const size_t k = SkipBlanks(t, j + 1);
      if (k < t.size() && IsQuote(t[k]) && mask(ValueAt(t, k))) continue;
    } else if (WordBefore(t, i) == "set") {
      size_t eq = j;
      while (eq < t.size() && t[eq] != '=' && t[eq] != ';') {
        if (IsQuote(t[eq])) eq = ValueAt(t, eq).second;  // skip the quoted user name
        ++eq;
      }
      if (eq < t.size() && t[eq] == '=') {
        const size_t k = SkipBlanks(t, eq + 1);
        if (k < t.size() && IsQuote(t[k]) && mask(ValueAt(t, k))) continue;
      }
    }
    i = j > i ? j : i + 1;
  }
  out.append(t.substr(copied));
  return out;
}

void TLog::Write(const std::string& text) {
  LogState& s = State();
  const std::string line = Format("%x %s: %s\r\n", static_cast<unsigned>(gettid()),
                                  FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()), MaskPasswords(text));
  std::lock_guard<std::mutex> guard(s.Lock);
  if (s.Fd < 0) {
    const std::string file = s.FileName.empty() ? DefaultLogFile() : s.FileName;
    s.Fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (s.Fd < 0) throw Exception(Format("Cannot create the debug log %s: %s", file, std::strerror(errno)));
    fchmod(s.Fd, 0600);
    s.FileName = file;
  }
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(s.Fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Exception(Format("Cannot write the debug log %s: %s", s.FileName, std::strerror(errno)));
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

std::string TLog::FileName() {
  LogState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  return s.FileName.empty() ? DefaultLogFile() : s.FileName;
}

void TLog::SetFileName(const std::string& path) {
  LogState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  if (s.Fd >= 0) ::close(s.Fd);
  s.Fd = -1;
  s.FileName = path;
}

void TLog::Close() {
  LogState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  if (s.Fd >= 0) ::close(s.Fd);
  s.Fd = -1;
}
