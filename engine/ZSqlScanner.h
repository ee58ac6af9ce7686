#pragma once
// The SQL script scanners: TZSqlScanner and one class per dialect. Each cuts a
// script into tokens and, through ReadStatement, into statements; the dialect
// decides where a statement ends (";", the word GO, a PostgreSQL rule body, MySQL
// routine bodies and DELIMITER commands). A scanner lives for one split, is
// created, configured, loaded with SetBuffer and read until EndOfText, and is
// used by one thread. Reading never fails: unterminated strings, quoted names and
// comments run to the end of the text.
#include <memory>
#include <string>

#include "StringList.h"
#include "ZScanner.h"

// A small list of recent texts, newest first; MaxCount 0 means no limit.
class TTokenList {
 public:
  explicit TTokenList(int maxCount = 0) : MaxCount(maxCount) {}
  void Push(const std::string& s);
  // The i-th newest entry, empty when there is none.
  std::string Get(int i) const { return i >= 0 && i < Items.Count() ? Items[i] : std::string(); }
  void Pop() {
    if (Items.Count() > 0) Items.Delete(0);
  }
  int Count() const { return Items.Count(); }
  void Clear() { Items.Clear(); }

  TStringList Items;
  int MaxCount;
};

class TZSqlScanner : public TZScanner {
 public:
  // Reads the next statement: its start position and start line, its length in
  // characters of the script (through its terminator) and its text without the
  // terminator. Sets EndOfText when the statement ended at the end of the text.
  void ReadStatement(int& startPos, int& length, std::string& text, int& startLine);
  // True for a MySQL "DELIMITER " command; false in every other dialect.
  virtual bool IsDelimiterCommand(const std::string& text) const;

  std::string QuoteString(const std::string& text) const override;
  std::string UnquoteString(const std::string& text) const override;

  bool EndOfText = false;
  // The statement start moves past leading line ends, blanks and dropped comments to its first token.
  bool RestartAfterLineEnds = false;
  // White space between tokens is kept as written (else one blank stands for it).
  bool KeepWhitespace = false;

 protected:
  TZTokenType ReadRawToken(int& startPos, int& startLine, std::string& text) override;
  // Each reader sees the token's first character in text and Position behind it;
  // stkUnknown means the reader does not claim the token.
  virtual TZTokenType ReadComment(std::string& text);
  virtual TZTokenType ReadString(std::string& text);
  virtual TZTokenType ReadWordOrKeyword(std::string& text);
  virtual TZTokenType ReadSymbol(std::string& text);
  virtual bool IsStatementEnd(const std::string& text, const std::string& token, TZTokenType kind);
  virtual void AdjustStatement(std::string& text, const std::string& terminator, int& length);

  TZTokenType ReadLineComment(std::string& text);
  TZTokenType ReadBlockComment(std::string& text);
  TZTokenType ReadDoubledQuoteString(std::string& text);
  TZTokenType ReadEscapedString(std::string& text);
  TZTokenType ReadQuotedIdent(std::string& text);
  // A "--" line comment or a block comment.
  TZTokenType ReadDashOrBlockComment(std::string& text);
  // The index behind the closing quote q of a text from index from on, doubled quotes
  // read as part of the text; the buffer's end when there is none.
  size_t DoubledQuoteEnd(size_t from, char q) const;
  // Appends the buffer's characters [from, end) to text, counts their line ends and
  // moves Position behind them; returns kind.
  TZTokenType TakeToken(std::string& text, size_t from, size_t end, TZTokenType kind);
  // Blanks and TABs from Position on; the text read comes back.
  std::string ReadWhitespace();
};

class TZIbSqlScanner : public TZSqlScanner {};
class TZOraSqlScanner : public TZSqlScanner {};

class TZMsSqlScanner : public TZSqlScanner {
 protected:
  TZTokenType ReadComment(std::string& text) override;
  bool IsStatementEnd(const std::string& text, const std::string& token, TZTokenType kind) override;
};

class TZPgSqlScanner : public TZSqlScanner {
 public:
  std::string QuoteString(const std::string& text) const override;
  std::string UnquoteString(const std::string& text) const override;

  bool InRuleBody = false;
  char RuleBracket = '\0';
  int RuleDepth = 0;
  bool DollarQuotes = false;

 protected:
  TZTokenType ReadComment(std::string& text) override;
  TZTokenType ReadString(std::string& text) override;
  bool IsStatementEnd(const std::string& text, const std::string& token, TZTokenType kind) override;
};

class TZMySqlScanner : public TZSqlScanner {
 public:
  bool IsDelimiterCommand(const std::string& text) const override;
  std::string QuoteString(const std::string& text) const override;
  std::string UnquoteString(const std::string& text) const override;

  bool InRoutineBody = false;
  TTokenList RecentTokens{2};
  TTokenList BlockLabels{0};
  // The delimiter set by the last DELIMITER command; empty for the default ";".
  std::string Delimiter;

 protected:
  bool KeepComment() const override { return BlockLabels.Count() > 0; }
  bool IsIdentQuoteChar(char c) const override { return c == '`'; }
  TZTokenType ReadComment(std::string& text) override;
  TZTokenType ReadString(std::string& text) override;
  bool IsStatementEnd(const std::string& text, const std::string& token, TZTokenType kind) override;
  void AdjustStatement(std::string& text, const std::string& terminator, int& length) override;
};

// 1 PostgreSQL, 2 InterBase, 3 SQL Server, 4 Oracle, any other value MySQL.
std::unique_ptr<TZSqlScanner> CreateSqlScanner(int dialect);
