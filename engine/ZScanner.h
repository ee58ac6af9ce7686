#pragma once
// TZScanner: the base of the hand-written SQL script tokenizers. It walks an 8-bit
// (UTF-8 byte) text with 1-based positions and line numbers and returns one token
// per read. A scanner lives for one split and is used by one thread.
#include <string>

// Token kinds; the values are those every read returns.
enum TZTokenType : int {
  stkUnknown = 0,
  stkComment = 1,
  stkKeyword = 2,
  stkWord = 8,
  stkOperator = 16,
  stkBracket = 32,
  stkSeparator = 64,
  stkLineEnd = 224,
  stkInteger = 256,
  stkFloat = 512,
  stkString = 1024,
  stkQuotedIdent = 6656,
  stkEnd = 32768,
};

class TZScanner {
 public:
  TZScanner() = default;
  virtual ~TZScanner() = default;
  TZScanner(const TZScanner&) = delete;
  TZScanner& operator=(const TZScanner&) = delete;

  // Loads a text; the next read starts at position 1, line 1.
  void SetBuffer(const std::string& text);
  const std::string& Buffer() const { return FBuffer; }
  int Position() const { return FPosition; }
  int LineNo() const { return FLineNo; }
  int BufferLength() const { return static_cast<int>(FBuffer.size()); }

  // The next token that passes the filters: line ends only with ShowLineEnds,
  // comments only with ShowComments or while KeepComment answers true.
  virtual TZTokenType ReadToken(int& startPos, int& startLine, std::string& text);

  virtual std::string QuoteString(const std::string& text) const;
  virtual std::string UnquoteString(const std::string& text) const;

  bool ShowComments = false;
  bool KeepQuotes = true;
  bool ShowLineEnds = false;
  bool DetectKeywords = true;

 protected:
  // One token without filtering; the start position and line of the token come back too.
  virtual TZTokenType ReadRawToken(int& startPos, int& startLine, std::string& text);
  virtual bool KeepComment() const { return false; }

  virtual bool IsLetter(char c) const;
  virtual bool IsDigit(char c) const { return c >= '0' && c <= '9'; }
  virtual bool IsDelimiterChar(char c) const;
  virtual bool IsBlank(char c) const { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
  virtual bool IsLineEndChar(char c) const { return c == '\n' || c == '\r'; }
  virtual bool IsQuoteChar(char c) const { return c == '"' || c == '\''; }
  virtual bool IsIdentQuoteChar(char c) const { return c == '"'; }

  // The character at a 1-based position, NUL beyond the text.
  char At(int pos) const {
    return pos >= 1 && pos <= static_cast<int>(FBuffer.size()) ? FBuffer[static_cast<size_t>(pos - 1)] : '\0';
  }
  bool AtEnd() const { return FPosition > static_cast<int>(FBuffer.size()); }

  std::string FBuffer;
  // What the last ReadToken dropped before its token: 0 nothing, 1 a block
  // comment, 2 a line comment (with its line end).
  int FDroppedComment = 0;
  int FPosition = 1;
  int FLineNo = 1;
};
