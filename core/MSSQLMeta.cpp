/*
 * Edits, searches and builds T-SQL text by scanning characters, without a parser. The scanners
 * jump over comments and quoted text, so a mark inside them is not taken for code; which quotes
 * count differs between FindSQLWord and FindSQLKeyword, two settings of one scan. CreateToAlter
 * finds its word that way and ends through AppendGO, while names and type texts get their brackets
 * from BracketName. Scans count from 0 and add 1 to the position they return. TBatchEventer alone
 * keeps state between calls.
 */
#include "MSSQLMeta.h"

#include <cctype>
#include <cstring>

#include "MetaFunx.h"
#include "StringList.h"
#include "TextFunx.h"
#include "TextUtils.h"

void DeleteUpTo(std::string& s, int start, const std::string& marker, bool includeMarker, int searchFrom) {
  if (start < 1 || static_cast<size_t>(start) > s.size()) return;
  // Raising searchFrom to start, which also covers the default 0, keeps p at or behind the first
  // deleted character; a marker found earlier would make the length of the erase wrap around.
  if (searchFrom < start) searchFrom = start;
  const size_t p = s.find(marker, static_cast<size_t>(searchFrom - 1));
  if (p == std::string::npos) {
    s.erase(static_cast<size_t>(start - 1));
    return;
  }
  // For "abc--xyz\r\nd", start 4 and the marker CR LF, p is 8: with the marker 7 characters go and
  // "abcd" is left, without it 5 go and the line break stays.
  const size_t end = includeMarker ? p + marker.size() : p;
  s.erase(static_cast<size_t>(start - 1), end - static_cast<size_t>(start - 1));
}

// Builds the result left to right; what DeleteUpTo would cut from the copy is
// simply not copied, and the text before a comment is what was copied last.
std::string RemoveSQLComments(const std::string& text) {
  const size_t n = text.size();
  std::string out;
  out.reserve(n);
  // The character that ends the current quote or bracket, or NUL outside of one. A doubled quote
  // as in 'it''s' closes and opens again at once, so it needs no case of its own.
  char closer = '\0';
  size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (closer) {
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
  // strchr also finds the terminating NUL of its list, so a NUL character is ruled out first.
  return c != '\0' && std::strchr("\t\n\r \"'(),-/;[]", c) != nullptr;
}

bool MatchAt(const std::string& text, size_t p, const std::string& word, bool ignoreCase) {
  const std::string_view part(text.data() + p, word.size());
  return ignoreCase ? SameText(part, word) : part == word;
}

// How a word search reads the text: which quotes hide text, where a "--" comment ends,
// whether the full stop delimits a word, and how the word is matched.
struct TWordScan {
  bool AllQuotes;       // ' " and [ ] hide text; else only '
  const char* LineEnd;  // the end of a "--" comment
  bool DotDelimits;
  bool WholeWord;
  bool IgnoreCase;
};

// Only the positions a word could start at are visited, for the quotes and comments too:
// a closer that begins behind the last of them ends the search.
int ScanForWord(const std::string& text, const std::string& word, const TWordScan& scan) {
  if (word.empty() || text.size() < word.size()) return 0;
  // The length test above keeps this from wrapping. Up to last the whole word still fits, which
  // MatchAt needs because it builds its view without a bounds check.
  const size_t last = text.size() - word.size();  // last 0-based position visited
  const size_t lineEndSize = std::strlen(scan.LineEnd);
  auto delimiter = [&](char c) { return (scan.DotDelimits && c == '.') || IsWordDelimiter(c); };
  size_t p = 0;
  while (p <= last) {
    const char c = text[p];
    if (c == '\'' || (scan.AllQuotes && (c == '"' || c == '['))) {
      const size_t close = text.find(c == '[' ? ']' : c, p + 1);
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
      const size_t end = text.find(scan.LineEnd, p + 2);
      if (end == std::string::npos || end > last) return 0;
      p = end + lineEndSize;
      continue;
    }
    if (MatchAt(text, p, word, scan.IgnoreCase)) {
      if (!scan.WholeWord) return static_cast<int>(p + 1);
      const size_t after = p + word.size();
      // The two ends of the text count as delimiters, so a word that fills the whole text matches.
      const bool before = p == 0 || delimiter(text[p - 1]);
      const bool behind = after >= text.size() || delimiter(text[after]);
      if (before && behind) return static_cast<int>(p + 1);
    }
    ++p;
  }
  return 0;
}

}  // namespace

int FindSQLWord(const std::string& text, const std::string& word, bool wholeWord, bool ignoreCase) {
  return ScanForWord(text, word, {true, "\n", false, wholeWord, ignoreCase});
}

int FindSQLKeyword(const std::string& text, const std::string& word) {
  return ScanForWord(text, word, {false, "\r\n", true, true, false});
}

int FindClosingParenthesis(const std::string& text) {
  const size_t n = text.size();
  int depth = 0;
  size_t p = 0;
  while (p < n) {
    const char c = text[p];
    if (c == '\'' || c == '"' || c == '[') {
      const size_t close = text.find(c == '[' ? ']' : c, p + 1);
      if (close == std::string::npos) return 0;
      p = close + 1;
    } else if (c == '/' && p + 1 < n && text[p + 1] == '*') {
      const size_t close = text.find("*/", p + 2);
      if (close == std::string::npos) return 0;
      p = close + 2;
    } else if (c == '-' && p + 1 < n && text[p + 1] == '-') {
      const size_t crlf = text.find("\r\n", p + 2);
      if (crlf == std::string::npos) return 0;
      p = crlf + 2;
    } else {
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        --depth;
        // The depth goes 1, 2, 1, 0 in "(a (b) c)", which answers 9; a ")" with no opener gives
        // -1, hence <= and not ==.
        if (depth <= 0) return static_cast<int>(p + 1);
      }
      ++p;
    }
  }
  return 0;
}

std::string AppendGO(const std::string& text) {
  std::string r = TrimTrailingBlanks(text);
  if (r.size() < 2 || UpperCase(r.substr(r.size() - 2)) != "GO") r += "\r\nGO";
  return r;
}

std::string CreateToAlter(const std::string& text) {
  std::string r = Trim(text);
  // The position found in the upper-case copy is used on r itself, so UpperCase must keep every
  // character at its offset.
  const int p = FindSQLWord(UpperCase(r), "CREATE", true, false);
  if (p > 0) {
    const size_t start = static_cast<size_t>(p - 1);
    // Six letters of CREATE and the character behind them. When CREATE ends the text, rest lies
    // past the end, where substr would throw, hence the test below.
    const size_t rest = start + 7;
    r = r.substr(0, start) + "ALTER " + (rest < r.size() ? r.substr(rest) : std::string());
  }
  return AppendGO(r);
}

void AppendWrapped(std::string& text, const std::string& item, int& count, int perLine, const std::string& indent,
                   const std::string& separator) {
  // Counting first makes item itself the perLine-th: with perLine 2, the second, fourth and sixth
  // items start a new line and the first stands alone.
  ++count;
  if (text.empty())
    text = indent + item;
  else if (perLine < 1 || count % perLine != 0)
    text += separator + item;
  else
    text += separator + "\r\n" + indent + item;
}

std::string BracketName(const std::string& name) {
  if (name.empty()) return {};
  return "[" + StringReplace(name, "]", "]]") + "]";
}

std::string ExtractOwnerName(const std::string& text) {
  return ExtractPrefixPart(text, ".");
}

std::string BracketQualifiedName(const std::string& text, bool dropDbo) {
  std::string owner = ExtractOwnerName(text);
  std::string name = ExtractNamePart(text, ".");
  // Compared before bracketing, as "[dbo]" would no longer equal "dbo".
  if (dropDbo && SameNameNoCase(owner, "dbo")) owner.clear();
  name = BracketName(name);
  return owner.empty() ? name : BracketName(owner) + "." + name;
}

// Takes the parts already separated, so a full stop inside name stays within its brackets: "a.b"
// with owner "s" gives [s].[a.b].
std::string OwnerQualifiedName(const std::string& name, const std::string& owner, bool omitDbo) {
  if (owner.empty() || (omitDbo && SameNameNoCase(owner, "dbo"))) return BracketName(name);
  return BracketName(owner) + "." + BracketName(name);
}

std::string OwnerPrefix(const std::string& owner) {
  return owner.empty() ? std::string() : BracketName(owner) + ".";
}

std::string EscapeSQLQuotes(const std::string& text) {
  return StringReplace(text, "'", "''");
}

std::string NQuoted(const std::string& text) {
  return "N'" + EscapeSQLQuotes(text) + "'";
}

std::string ExecuteAsText(TMSExecContext context, const std::string& userName) {
  switch (context) {
    case TMSExecContext::msecCaller:
      return "CALLER";
    case TMSExecContext::msecSelf:
      return "SELF";
    case TMSExecContext::msecOwner:
      return "OWNER";
    case TMSExecContext::msecUser:
      return "'" + EscapeSQLQuotes(userName) + "'";
  }
  return {};
}

bool SameNameNoCase(const std::string& a, const std::string& b) {
  return a == b || Utf8Lower(a) == Utf8Lower(b);
}

bool SameStringLists(const TStringList& a, const TStringList& b) {
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i)
    if (!SameNameNoCase(a[i], b[i])) return false;
  return true;
}

namespace {

// Indexed by the value of TMSFieldType, so both lists must keep the same order and length; the
// last, empty entry stands at msftUserDefined.
const char* const kTypeNames[kMSFieldTypeCount] = {
    "bigint",    "int",        "smallint", "tinyint",     "bit",      "decimal",   "numeric",
    "money",     "smallmoney", "float",    "real",        "datetime", "date",      "smalldatetime",
    "char",      "varchar",    "text",     "nchar",       "nvarchar", "ntext",     "binary",
    "varbinary", "image",      "cursor",   "sql_variant", "table",    "timestamp", "uniqueidentifier",
    "sysname",   "xml",        ""};

}  // namespace

std::string MSFieldTypeName(TMSFieldType type, const std::string& userType, bool quote, bool splitSchema) {
  std::string r;
  if (type == TMSFieldType::msftUserDefined) {
    r = userType;
    if (splitSchema && !r.empty()) {
      // LastPos counts from 1. In "Phone (Sales)" p is 6, so the name is the first 5 characters
      // and the schema the 5 from offset 7 up to the closing parenthesis. Taking the last " ("
      // leaves an earlier one in the name.
      const size_t p = LastPos(" (", r);
      if (r.back() == ')' && p > 0) {
        const std::string typeName = r.substr(0, p - 1);
        const size_t from = p + 1;  // 0-based start of the schema, behind " ("
        const std::string schema = from < r.size() - 1 ? r.substr(from, r.size() - 1 - from) : std::string();
        return quote ? BracketName(schema) + "." + BracketName(typeName) : schema + "." + typeName;
      }
      if (quote && r.find('.') != std::string::npos) return BracketQualifiedName(r, true);
    }
  } else {
    const int i = static_cast<int>(type);
    r = i >= 0 && i < kMSFieldTypeCount ? kTypeNames[i] : "";
  }
  return quote ? BracketName(r) : r;
}

std::string MSFieldTypeText(TMSFieldType type, const std::string& userType, int size, int scale, bool quote,
                            bool splitSchema) {
  using T = TMSFieldType;
  std::string r = MSFieldTypeName(type, userType, quote, splitSchema);
  switch (type) {
    case T::msftDecimal:
    case T::msftNumeric:
      r += "(" + std::to_string(size) + ", " + std::to_string(scale) + ")";
      break;
    case T::msftChar:
    case T::msftVarChar:
    case T::msftNChar:
    case T::msftNVarChar:
    case T::msftBinary:
    case T::msftVarBinary:
      if (size == 0) break;
      if (size < 0 && (type == T::msftVarChar || type == T::msftNVarChar || type == T::msftVarBinary))
        r += "(max)";
      else
        r += "(" + std::to_string(size) + ")";
      break;
    default:
      break;
  }
  return r;
}

TMSFieldType MSFieldTypeFromName(const std::string& name) {
  std::string l = LowerCase(name);
  if (ExtractPrefixPart(l, ".") == "sys") l = ExtractNamePart(l, ".");
  if (l.empty()) return TMSFieldType::msftUserDefined;
  for (int i = 0; i < kMSFieldTypeCount - 1; ++i)
    if (l == kTypeNames[i]) return static_cast<TMSFieldType>(i);
  return TMSFieldType::msftUserDefined;
}

// The event comes before a statement runs, so the one that was pending moves to FExecuted and the
// new one takes its place. After A, B and C, FExecuted holds A and B and FPending holds C; the two
// reference arguments are left as they came.
void TBatchEventer::DoBeforeStatementExec(TZADOBatchSql*, const std::string& statement, bool&, int&) {
  if (!FExecuted.empty()) FExecuted += "\r\n\r\n";
  FExecuted += FPending;
  FPending = statement;
}

void TBatchEventer::TrimTexts() {
  FExecuted = StripCRLF(FExecuted);
  FPending = StripCRLF(FPending);
}
