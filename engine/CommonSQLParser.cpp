/*
 * Cuts a script in one left-to-right pass, jumping over quoted runs, comments and dollar-quoted
 * bodies as units so that delimiters inside them do not cut. The emptiness test uses the same
 * skipping function, so both agree on where a comment ends. A parse call first drops the earlier
 * statements, and a stop request keeps those already cut.
 */
#include "CommonSQLParser.h"

#include "TextFunx.h"

namespace {

bool IsIdentChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 128;
}

// 0-based index of the last character of the quoted run, comment or dollar-quoted
// body that starts at i, or i itself when none starts there.
size_t SkipQuotedOrComment(const std::string& s, size_t i) {
  const size_t n = s.size();
  const char c = s[i];
  const char next = i + 1 < n ? s[i + 1] : '\0';
  if (c == '\'' || c == '"') {
    for (size_t k = i + 1; k < n; ++k)
      if (s[k] == c) {
        // A doubled quote stays inside the run: 'it''s' is one run, not two.
        if (k + 1 < n && s[k + 1] == c) {
          ++k;
          continue;
        }
        return k;
      }
    return n - 1;
  }
  if (c == '[') {
    const size_t close = s.find(']', i + 1);
    return close == std::string::npos ? n - 1 : close;
  }
  if (c == '-' && next == '-') {
    const size_t lf = s.find('\n', i + 2);
    return lf == std::string::npos ? n - 1 : lf;
  }
  if (c == '/' && next == '*') {
    const size_t close = s.find("*/", i + 2);
    return close == std::string::npos ? n - 1 : close + 1;
  }
  // A dollar after an identifier character belongs to the name, as in a$b, and opens no body.
  if (c == '$' && (i == 0 || !IsIdentChar(s[i - 1]))) {
    // "$tag$" ... "$tag$", the tag empty or an identifier.
    int end = 0;
    if (ScanDollarQuote(s, static_cast<int>(i) + 1, static_cast<int>(n), end)) return static_cast<size_t>(end) - 1;
  }
  return i;
}

}  // namespace

bool TCommonStatement::IsEmpty() const {
  const std::string& s = FText;
  size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) <= ' ') {
      ++i;
      continue;
    }
    const bool comment = (s[i] == '-' || s[i] == '/') && i + 1 < s.size() && s[i + 1] == (s[i] == '-' ? '-' : '*');
    if (!comment) return false;
    // An unterminated comment reaches the last character, so i becomes the size and the loop ends.
    i = SkipQuotedOrComment(s, i) + 1;
  }
  return true;
}

void TCommonParser::ParseText(const std::string& text, std::stop_token stop) {
  Statements.clear();
  const size_t n = text.size();
  size_t pos = 0, from = 0;
  int line = 1;
  while (pos < n && !stop.stop_requested()) {
    const size_t end = Delimiter.empty() ? pos : SkipQuotedOrComment(text, pos);
    // CR LF counts once, at the CR. Breaks inside the piece count too, so Line is where the piece
    // ends: 2 for the "\nb" of "a;\nb".
    for (size_t k = pos; k <= end; ++k)
      if (text[k] == '\r' || (text[k] == '\n' && (k == 0 || text[k - 1] != '\r'))) ++line;
    const bool atDelimiter = end == pos && !Delimiter.empty() && text.compare(pos, Delimiter.size(), Delimiter) == 0;
    if (!atDelimiter && end + 1 < n) {
      pos = end + 1;
      continue;
    }
    // In "x;;y" the second delimiter gives from = pieceEnd = 2, so no statement is added. The
    // exclusive 0-based end equals the inclusive 1-based EndPos.
    const size_t pieceEnd = atDelimiter ? pos : end + 1;  // exclusive
    if (pieceEnd > from) {
      auto st = std::make_unique<TCommonStatement>(this);
      st->StartPos = static_cast<int>(from) + 1;
      st->EndPos = static_cast<int>(pieceEnd);
      st->Line = line;
      st->SetText(text.substr(from, pieceEnd - from));
      AddStatement(std::move(st));
    }
    pos = from = atDelimiter ? pos + Delimiter.size() : end + 1;
  }
}

void TCommonParser::ParseLines(const TStringList& lines, std::stop_token stop) {
  ParseText(lines.Text(), stop);
}
