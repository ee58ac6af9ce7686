#include "LogFunx.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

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

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// From j on, past blanks, line ends and SQL comments ("/* */", "-- " and "#" to the line
// end). Of an executable comment ("/*!80000 ...", "/*M!100202 ...") only the opening is
// passed, since the server reads its text.
size_t SkipSQLGaps(std::string_view t, size_t j) {
  for (;;) {
    while (j < t.size() && IsSpace(t[j])) ++j;
    if (t.substr(j, 3) == "/*!" || t.substr(j, 4) == "/*M!") {
      j += t[j + 2] == '!' ? 3 : 4;
      while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j;
    } else if (t.substr(j, 2) == "/*") {
      const size_t close = t.find("*/", j + 2);
      j = close == std::string_view::npos ? t.size() : close + 2;
    } else if (t.substr(j, 2) == "*/") {
      j += 2;  // the end of an executable comment
    } else if ((t.substr(j, 2) == "--" && (j + 2 >= t.size() || IsSpace(t[j + 2]))) || (j < t.size() && t[j] == '#')) {
      while (j < t.size() && t[j] != '\n') ++j;
    } else {
      return j;
    }
  }
}

// The position of the opening quote of a SQL literal that starts at j, also after a
// character set introducer ("_utf8mb4'...'", "N'...'", "X'...'"); npos when none does.
size_t LiteralQuoteAt(std::string_view t, size_t j) {
  if (j >= t.size()) return std::string_view::npos;
  if (IsQuote(t[j])) return j;
  size_t k = j;
  if (t[j] == '_') {
    while (k < t.size() && IsWordChar(t[k])) ++k;
  } else if (std::string_view("NnXxBb").find(t[j]) != std::string_view::npos) {
    ++k;
  }
  return k > j && k < t.size() && t[k] == '\'' ? k : std::string_view::npos;
}

// The word before pos (skipping blanks), lower-cased.
std::string WordBefore(std::string_view t, size_t pos) {
  size_t e = pos;
  while (e > 0 && (t[e - 1] == ' ' || t[e - 1] == '\t' || t[e - 1] == '\r' || t[e - 1] == '\n')) --e;
  size_t b = e;
  while (b > 0 && IsWordChar(t[b - 1])) --b;
  return LowerCase(t.substr(b, e - b));
}

// The length of the password word ("password", "passwd", "pwd", in any case) at i; 0 when
// none is there.
size_t PasswordWordAt(std::string_view t, size_t i) {
  for (std::string_view word : {"password", "passwd", "pwd"})
    if (MatchAt(t, i, word)) return word.size();
  return 0;
}

// The text with its secrets masked; the values masked go to secrets when it is given.
std::string MaskSecrets(std::string_view t, std::vector<std::string>* secrets) {
  std::string out;
  size_t copied = 0;
  size_t i = 0;
  auto mask = [&](std::pair<size_t, size_t> span) {
    if (span.first >= span.second) return false;
    out.append(t.substr(copied, span.first - copied));
    out += "***";
    if (secrets) secrets->emplace_back(t.substr(span.first, span.second - span.first));
    copied = span.second;
    i = span.second;
    return true;
  };
  // The literal that starts at k (after its introducer), masked.
  auto maskLiteral = [&](size_t k) {
    const size_t q = LiteralQuoteAt(t, k);
    return q != std::string_view::npos && mask(ValueAt(t, q));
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
        size_t k = SkipSQLGaps(t, by + 2);
        if (WordAt(t, k, "password")) k = SkipSQLGaps(t, k + 8);
        if (maskLiteral(k)) continue;
      }
      i = j;
      continue;
    }
    const size_t len = PasswordWordAt(t, i);
    if (len == 0) {
      ++i;
      continue;
    }
    size_t j = i + len;
    while (j < t.size() && IsWordChar(t[j])) ++j;
    j = SkipBlanks(t, j);
    if (j < t.size() && t[j] == '=') {
      // A setting's value, or a statement's literal, also on the next line or after a comment.
      size_t k = SkipBlanks(t, j + 1);
      if (k < t.size() && (t[k] == '\r' || t[k] == '\n' || t.substr(k, 2) == "/*")) k = SkipSQLGaps(t, k);
      // A literal after an introducer goes whole with it: in a setting's value the word may
      // be the password's own start ("Pwd=N'x").
      const size_t q = LiteralQuoteAt(t, k);
      if (q != std::string_view::npos && q > k) {
        if (mask({k, std::min(ValueAt(t, q).second + 1, t.size())})) continue;
      } else if (mask(ValueAt(t, k))) {
        continue;
      }
    } else if (j < t.size() && t[j] == '(') {
      if (maskLiteral(SkipSQLGaps(t, j + 1))) continue;
    } else if (WordBefore(t, i) == "set") {
      size_t eq = j;
      while (eq < t.size() && t[eq] != '=' && t[eq] != ';') {
        if (IsQuote(t[eq])) eq = ValueAt(t, eq).second;  // skip the quoted user name
        ++eq;
      }
      if (eq < t.size() && t[eq] == '=') {
        // "= 'x'", "= PASSWORD('x')", "= = 'x'": the first literal after the "=".
        size_t k = SkipSQLGaps(t, eq + 1);
        while (k < t.size() && LiteralQuoteAt(t, k) == std::string_view::npos &&
               (t[k] == '=' || t[k] == '(' || IsWordChar(t[k]))) {
          while (k < t.size() && IsWordChar(t[k]) && LiteralQuoteAt(t, k) == std::string_view::npos) ++k;
          if (k < t.size() && (t[k] == '=' || t[k] == '(')) ++k;
          k = SkipSQLGaps(t, k);
        }
        if (maskLiteral(k)) continue;
      }
    }
    i = j > i ? j : i + 1;
  }
  out.append(t.substr(copied));
  return out;
}

// The quoted texts from i to end, each as '***'; a quote not closed before end is masked
// to there. Back-quoted names stay.
void MaskQuotedTexts(std::string_view t, size_t i, size_t end, std::string& out) {
  while (i < end) {
    if (!IsQuote(t[i])) {
      out += t[i++];
      continue;
    }
    const char q = t[i];
    const size_t close = std::min(ValueAt(t.substr(0, end), i).second, end);
    out += q;
    out += "***";
    if (close < end) out += q;
    i = close + 1;
  }
}

// A letter or digit of a server's words, also of a language other than English.
bool IsLetterOfWords(char c) {
  return IsWordChar(c) || static_cast<unsigned char>(c) >= 0x80;
}

// The server's own words from i to end, their quoted texts each as '***'. An apostrophe
// between two letters ("Can't", "doesn't") belongs to its word and quotes nothing. A quoted
// text ends at the first like quote that no letter follows, whether the server escaped what
// it quotes ('o\'brien', 'nobody\\') or wrote it as it stands ('a\').
void MaskQuotedWords(std::string_view t, size_t i, size_t end, std::string& out) {
  while (i < end) {
    const char q = t[i];
    const bool inWord = q == '\'' && i > 0 && IsLetterOfWords(t[i - 1]) && i + 1 < end && IsLetterOfWords(t[i + 1]);
    if (!IsQuote(q) || inWord) {
      out += t[i++];
      continue;
    }
    size_t close = i + 1;
    while (close < end && !(t[close] == q && (close + 1 >= end || !IsLetterOfWords(t[close + 1])))) ++close;
    out += q;
    out += "***";
    if (close < end) out += q;
    i = close + 1;
  }
}

}  // namespace

std::string MaskPasswords(std::string_view t) {
  return MaskSecrets(t, nullptr);
}

bool HoldsPasswordForm(std::string_view t) {
  for (size_t i = 0; i < t.size(); ++i) {
    if (WordAt(t, i, "identified")) return true;
    const size_t len = PasswordWordAt(t, i);
    if (len == 0 || (i + len < t.size() && IsWordChar(t[i + len]))) continue;
    // A value given to it or a function of it, or SET PASSWORD; not a column of that name.
    const size_t j = SkipSQLGaps(t, i + len);
    if ((j < t.size() && (t[j] == '=' || t[j] == '(')) || WordBefore(t, i) == "set") return true;
  }
  return false;
}

std::string MaskStatementError(std::string_view error, std::string_view statement) {
  if (!HoldsPasswordForm(statement)) return MaskPasswords(error);
  std::vector<std::string> secrets;
  MaskSecrets(statement, &secrets);
  const std::string e = MaskPasswords(error);
  std::string out;
  const std::string_view t(e);
  // The server's echo of the statement, "near '<text>' at line N", quotes and all.
  const size_t near = t.find("near '");
  size_t at = 0;
  if (near != std::string_view::npos) {
    const size_t from = near + 6;
    size_t to = t.rfind("' at line ");
    if (to == std::string_view::npos || to < from) to = t.size() > from && t.back() == '\'' ? t.size() - 1 : t.size();
    MaskQuotedWords(t, 0, near, out);
    out += "near '";
    MaskQuotedTexts(t, from, to, out);
    at = to;
    if (at < t.size()) out += t[at++];  // the echo's closing quote
  }
  MaskQuotedWords(t, at, t.size(), out);
  for (const std::string& secret : secrets)
    if (secret.size() >= 4) out = StringReplace(out, secret, "***");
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
