#include "MSSQLMeta.h"

#include <cstring>

#include "TextUtils.h"

void DeleteUpTo(std::string& s, int start, const std::string& marker, bool includeMarker, int searchFrom) {
  if (start < 1 || static_cast<size_t>(start) > s.size()) return;
  if (searchFrom < start) searchFrom = start;
  const size_t p = s.find(marker, static_cast<size_t>(searchFrom - 1));
  if (p == std::string::npos) {
    s.erase(static_cast<size_t>(start - 1));
    return;
  }
  const size_t end = includeMarker ? p + marker.size() : p;
  s.erase(static_cast<size_t>(start - 1), end - static_cast<size_t>(start - 1));
}

std::string RemoveSQLComments(const std::string& text) {
  std::string r = text;
  std::string closer;
  size_t i = 0;  // 0-based
  while (i < r.size()) {
    if (!closer.empty()) {
      if (r.compare(i, closer.size(), closer) == 0) closer.clear();
      ++i;
    } else if (r[i] == '\'' || r[i] == '"') {
      closer.assign(1, r[i]);
      ++i;
    } else if (r[i] == '[') {
      closer = "]";
      ++i;
    } else if (r.compare(i, 2, "/*") == 0) {
      DeleteUpTo(r, static_cast<int>(i + 1), "*/", true, static_cast<int>(i + 3));
    } else if (r.compare(i, 2, "--") == 0) {
      const bool ownLine = i >= 2 && r[i - 2] == '\r' && r[i - 1] == '\n';
      DeleteUpTo(r, static_cast<int>(i + 1), "\r\n", ownLine);
    } else {
      ++i;
    }
  }
  return r;
}

namespace {

bool IsWordDelimiter(char c) { return c != '\0' && std::strchr("\t\n\r \"'(),-/;[]", c) != nullptr; }

bool MatchAt(const std::string& text, size_t p, const std::string& word, bool ignoreCase) {
  const std::string_view part(text.data() + p, word.size());
  return ignoreCase ? SameText(part, word) : part == word;
}

}  // namespace

int FindSQLWord(const std::string& text, const std::string& word, bool wholeWord, bool ignoreCase) {
  if (word.empty() || text.size() < word.size()) return 0;
  const size_t last = text.size() - word.size();  // last 0-based position visited
  std::string closer;
  size_t p = 0;
  while (p <= last) {
    if (!closer.empty()) {
      if (text.compare(p, closer.size(), closer) == 0) {
        p += closer.size();
        closer.clear();
      } else {
        ++p;
      }
      continue;
    }
    const char c = text[p];
    if (c == '\'' || c == '"') {
      closer.assign(1, c);
      ++p;
      continue;
    }
    if (c == '[') {
      closer = "]";
      ++p;
      continue;
    }
    if (text.compare(p, 2, "/*") == 0) {
      closer = "*/";
      p += 2;
      continue;
    }
    if (text.compare(p, 2, "--") == 0) {
      closer = "\n";
      p += 2;
      continue;
    }
    if (MatchAt(text, p, word, ignoreCase)) {
      if (!wholeWord) return static_cast<int>(p + 1);
      const size_t after = p + word.size();
      const bool before = p == 0 || IsWordDelimiter(text[p - 1]);
      const bool behind = after >= text.size() || IsWordDelimiter(text[after]);
      if (before && behind) return static_cast<int>(p + 1);
    }
    ++p;
  }
  return 0;
}
