/*
 * Scans T-SQL text from left to right, stepping over quoted text, bracketed names and comments so
 * that their contents are not taken for code. RemoveSQLComments copies what is to be kept, while
 * FindSQLWord jumps from one plain stretch to the next. The two end a "--" comment differently:
 * the first at CR LF, the second at a bare LF. No state is kept between calls.
 */
#include "MSSQLMeta.h"

#include <cctype>
#include <cstring>

#include "TextUtils.h"

void DeleteUpTo(std::string& s, int start, const std::string& marker, bool includeMarker, int searchFrom) {
  // A start outside the text leaves it unchanged; a searchFrom before start, the default 0
  // included, is raised to start.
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

// Builds the result left to right; what DeleteUpTo would cut from the copy is
// simply not copied, and the text before a comment is what was copied last.
std::string RemoveSQLComments(const std::string& text) {
  const size_t n = text.size();
  std::string out;
  out.reserve(n);
  char closer = '\0';
  size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (closer) {
      // A doubled quote needs no case of its own: in 'it''s' the second quote closes and the third
      // opens again, so the text stays covered.
      if (c == closer) closer = '\0';
      out += c;
      ++i;
    } else if (c == '\'' || c == '"' || c == '[') {
      closer = c == '[' ? ']' : c;
      out += c;
      ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      const size_t close = text.find("*/", i + 2);
      i = close == std::string::npos ? n : close + 2;
    } else if (c == '-' && i + 1 < n && text[i + 1] == '-') {
      // Looks at the output, not the input, so a line break left by earlier copying counts. In
      // "a\r\n-- note\r\nb" the comment's CR LF goes too; at the very start of the text it stays.
      const bool ownLine = out.size() >= 2 && out[out.size() - 2] == '\r' && out.back() == '\n' && i >= 2;
      const size_t crlf = text.find("\r\n", i + 2);
      i = crlf == std::string::npos ? n : (ownLine ? crlf + 2 : crlf);
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

namespace {

bool IsWordDelimiter(char c) {
  // strchr also finds the terminating zero, so a zero character has to be ruled out first.
  return c != '\0' && std::strchr("\t\n\r \"'(),-/;[]", c) != nullptr;
}

bool MatchAt(const std::string& text, size_t p, const std::string& word, bool ignoreCase) {
  const std::string_view part(text.data() + p, word.size());
  return ignoreCase ? SameText(part, word) : part == word;
}

}  // namespace

int FindSQLWord(const std::string& text, const std::string& word, bool wholeWord, bool ignoreCase) {
  if (word.empty() || text.size() < word.size()) return 0;
  // The length check above keeps this subtraction from wrapping around.
  const size_t last = text.size() - word.size();  // last 0-based position visited
  const char first = word[0];
  const char firstOther = ignoreCase && std::isalpha(static_cast<unsigned char>(first))
                              ? static_cast<char>(std::islower(static_cast<unsigned char>(first)) ? std::toupper(first)
                                                                                                  : std::tolower(first))
                              : first;
  size_t p = 0;
  while (p <= last) {
    const char c = text[p];
    if (c == '\'' || c == '"' || c == '[') {
      // Skip to behind the closer; positions beyond the last visited one end the search.
      const char closer = c == '[' ? ']' : c;
      const size_t close = text.find(closer, p + 1);
      // Behind a closer past last there is no room left for the word, so the search can end.
      if (close == std::string::npos || close > last) return 0;
      p = close + 1;
      continue;
    }
    if (c == '/' && p + 1 < text.size() && text[p + 1] == '*') {
      const size_t close = text.find("*/", p + 2);
      if (close == std::string::npos || close > last) return 0;
      p = close + 2;
      continue;
    }
    if (c == '-' && p + 1 < text.size() && text[p + 1] == '-') {
      const size_t lf = text.find('\n', p + 2);
      if (lf == std::string::npos || lf > last) return 0;
      p = lf + 1;
      continue;
    }
    if ((c == first || c == firstOther) && MatchAt(text, p, word, ignoreCase)) {
      if (!wholeWord) return static_cast<int>(p + 1);
      const size_t after = p + word.size();
      // Both ends of the text count as delimiters, so a word that fills the whole text is found.
      const bool before = p == 0 || IsWordDelimiter(text[p - 1]);
      const bool behind = after >= text.size() || IsWordDelimiter(text[after]);
      if (before && behind) return static_cast<int>(p + 1);
    }
    ++p;
  }
  return 0;
}
