/*
 * Reads a text token by token. ReadToken calls the virtual ReadRawToken until a token passes the
 * filters, so a derived scanner can replace the tokenizing and keep the filtering. Reading moves
 * FPosition and FLineNo forward, and SetBuffer puts them back to the start.
 */
#include "ZScanner.h"

#include <cstring>

void TZScanner::SetBuffer(const std::string& text) {
  FBuffer = text;
  FPosition = 1;
  FLineNo = 1;
}

bool TZScanner::IsDelimiterChar(char c) const {
  static const char kDelimiters[] = ":;,+-<>/*%^=()[]|&~@#$\\`{}!? \t\n\r";
  // strchr also finds the closing NUL of the list, so NUL is ruled out first.
  return c != '\0' && std::strchr(kDelimiters, c) != nullptr;
}

bool TZScanner::IsLetter(char c) const {
  // The cast makes UTF-8 bytes above 127 count as letters; where char is signed they would be
  // negative.
  return static_cast<unsigned char>(c) >= 32 && !IsDelimiterChar(c) && !IsDigit(c);
}

TZTokenType TZScanner::ReadToken(int& startPos, int& startLine, std::string& text) {
  FDroppedComment = 0;
  for (;;) {
    const TZTokenType kind = ReadRawToken(startPos, startLine, text);
    if (kind == stkLineEnd && !ShowLineEnds) continue;
    if (kind == stkComment && !ShowComments && !KeepComment()) {
      // A 2 is not lowered by a block comment dropped later: ReadStatement must still know that a
      // line end went with a comment.
      if (FDroppedComment != 2) FDroppedComment = !text.empty() && text.back() == '\n' ? 2 : 1;
      continue;
    }
    if (kind == stkString && !KeepQuotes) text = UnquoteString(text);
    return kind;
  }
}

// The plain tokenizer of the base class: brackets, separators, other delimiter
// characters as operators, quoted strings, and runs of other characters.
TZTokenType TZScanner::ReadRawToken(int& startPos, int& startLine, std::string& text) {
  while (!AtEnd() && (At(FPosition) == ' ' || At(FPosition) == '\t')) ++FPosition;
  startPos = FPosition;
  startLine = FLineNo;
  text.clear();
  if (AtEnd()) return stkEnd;
  const char c = At(FPosition++);
  if (c == '\r' || c == '\n') {
    if (c == '\r' && At(FPosition) == '\n') ++FPosition;
    ++FLineNo;
    text.assign(1, '\n');
    return stkLineEnd;
  }
  text.assign(1, c);
  if (std::strchr("()[]{}", c)) return stkBracket;
  if (std::strchr(",:;", c)) return stkSeparator;
  if (IsQuoteChar(c)) {
    while (!AtEnd()) {
      const char d = At(FPosition++);
      text += d;
      if (d == '\n') ++FLineNo;
      if (d == c) break;
    }
    return stkString;
  }
  if (IsDelimiterChar(c)) return stkOperator;
  // Digits with a point make a float, as in 1.5, while another character makes the run a word, as
  // in 1e5.
  bool number = IsDigit(c), point = false;
  while (!AtEnd() && !IsDelimiterChar(At(FPosition)) && !IsQuoteChar(At(FPosition))) {
    const char d = At(FPosition++);
    if (d == '.')
      point = true;
    else if (!IsDigit(d))
      number = false;
    text += d;
  }
  if (number) return point ? stkFloat : stkInteger;
  return stkWord;
}

std::string TZScanner::QuoteString(const std::string& text) const {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  out += text;
  out += '"';
  return out;
}

std::string TZScanner::UnquoteString(const std::string& text) const {
  std::string s = text;
  if (s.empty() || (s[0] != '"' && s[0] != '\'')) return s;
  const char q = s[0];
  s.erase(0, 1);
  // An unclosed string loses just its opening quote.
  if (!s.empty() && s.back() == q) s.pop_back();
  return s;
}
