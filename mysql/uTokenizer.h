#pragma once
// SQL tokenizer configured by the rules of one dialect (only MySQL here): splits
// 8-bit text into words, quoted identifiers and strings, operators, delimiter
// characters and comments, keeping the position, line and column of each token
// so that callers can cut and splice the text. One thread per tokenizer.
#include <cstdint>
#include <string>
#include <vector>

#include "Collection.h"
#include "Persistent.h"
#include "StringList.h"

// Token kinds, as bits of TToken::Kinds.
enum : uint16_t {
  tkWord = 0x001,
  tkIdentifier = 0x002,
  tkString = 0x004,
  tkSymbol = 0x008,
  tkComment = 0x010,
  tkEnd = 0x020,
  tkQuoted = 0x080,
  tkKeyword = 0x100,
};

class TToken : public TPersistent {
 public:
  TToken() { Reset(); }
  std::string ClassName() const override { return "TToken"; }
  void Assign(const TPersistent& source) override;
  void Reset();
  bool Is(uint16_t kind) const { return (Kinds & kind) != 0; }

  std::string Text;    // quotes and comment markers included
  std::string Blanks;  // blank characters skipped right before the token
  int Column = 0;
  int Line = 1;
  int Position = 0;  // 1-based index of the first character
  uint16_t Kinds = tkWord;
};

// A pair of quote characters of a dialect and the kind of token they make.
class TIdentifierQuote : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TIdentifierQuote"; }
  void Assign(const TPersistent& source) override;
  char OpenChar = 0;
  char CloseChar = 0;
  bool Doubled = false;    // a doubled closing character stands for itself inside the quotes
  uint16_t QuoteKind = 0;  // tkIdentifier or tkString
};

class TIdentifierQuotes : public TOwnedCollection<TIdentifierQuote> {
 public:
  std::string ClassName() const override { return "TIdentifierQuotes"; }
  TIdentifierQuote* Add(char open, char close, bool doubled, uint16_t kind);
  using TOwnedCollection::Add;
  // The first quote that opens with the character; null when none does.
  const TIdentifierQuote* FindOpening(char c) const;
};

// The start and end texts of one kind of comment.
class TCommentString : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TCommentString"; }
  void Assign(const TPersistent& source) override;
  std::string StartText;
  std::string EndText;
};

class TCommentStrings : public TOwnedCollection<TCommentString> {
 public:
  std::string ClassName() const override { return "TCommentStrings"; }
  TCommentString* Add(const std::string& startText, const std::string& endText);
  using TOwnedCollection::Add;
};

// An operator of more than one character.
class TOperator : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TOperator"; }
  void Assign(const TPersistent& source) override;
  std::string Text;
};

class TOperators : public TOwnedCollection<TOperator> {
 public:
  std::string ClassName() const override { return "TOperators"; }
  TOperator* Add(const std::string& text);
  using TOwnedCollection::Add;
};

class TTokenizer {
 public:
  TTokenizer();
  virtual ~TTokenizer() = default;
  TTokenizer(const TTokenizer&) = delete;
  TTokenizer& operator=(const TTokenizer&) = delete;

  void SetText(const std::string& text);
  // With SkipComments passes over comments; with AbortAtEnd raises EAbort at the end token.
  TToken& NextToken();
  // The token after the current one; the current token and the scanning state stay.
  const TToken& PeekToken();
  bool IsEnd() const { return FToken.Is(tkEnd); }
  const TToken& Token() const { return FToken; }
  void SetReservedWords(const std::string& commaText);

  virtual bool IsReservedWord(const std::string& word) const;
  virtual bool IsIdentifier(const std::string& text) const;
  virtual bool IsIdentifierChar(char c) const;
  virtual int GetSyntaxKind() const = 0;

  bool SkipComments = false;
  bool AbortAtEnd = false;
  // Owned; filled by the dialect's InitSyntax.
  TOperators Operators;
  TIdentifierQuotes IdentifierQuotes;
  TCommentStrings CommentStrings;

 protected:
  // Sets the character sets; dialects fill the quotes, comments, operators and words.
  virtual void InitSyntax();
  void Init();  // called by the dialect's constructor

 private:
  enum class TScanClass { End, Quoted, Comment, Operator, Symbol, Word };
  char Cur() const { return At(FPos); }
  char At(int pos) const;
  void Advance();
  void ReadToken(TToken& token);

  std::string FText;
  int FPos = 1;
  int FLine = 1;
  int FColumn = 1;
  TToken FToken;
  TToken FPeek;
  bool FBlank[256] = {};
  bool FDelimiter[256] = {};
  TStringList FReservedWords;
};

class TMySQLTokenizer : public TTokenizer {
 public:
  TMySQLTokenizer();
  TMySQLTokenizer(bool skipComments, bool abortAtEnd);
  int GetSyntaxKind() const override { return 1; }
  // The server's reserved words and the other words of its grammar (MySQLWords.h).
  bool IsReservedWord(const std::string& word) const override;

 protected:
  void InitSyntax() override;
};
