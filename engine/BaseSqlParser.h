#pragma once
// The base of the script splitters: a parser cuts a script into TBaseStatement
// objects that carry the statement text, where it stands in the script (1-based
// StartPos, EndPos and Line) and a classification. The parser owns its
// statements; a parser and its statements are used by one thread.
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "StringList.h"

// Identity of a catalogue class that a statement creates, alters or drops. The
// classes belong to the MySQL and SQL Server models; a statement only names them,
// so each has one tag object and callers compare the addresses. nullptr: none.
struct TMetaClassTag {
  const char* Name;
};
using TMetaClassRef = const TMetaClassTag*;

inline constexpr TMetaClassTag TMetaDatabaseClass{"TMetaDatabase"};

class TBaseParser;

class TBaseStatement {
 public:
  explicit TBaseStatement(TBaseParser* parser);
  virtual ~TBaseStatement() = default;
  TBaseStatement(const TBaseStatement&) = delete;
  TBaseStatement& operator=(const TBaseStatement&) = delete;

  virtual std::string GetText() const { return FText; }
  // Storing a different text classifies the statement again (Analyze).
  virtual void SetText(const std::string& text);

  virtual bool IsQuery() const = 0;
  virtual TMetaClassRef ObjectClass() const = 0;
  virtual void Analyze() = 0;
  virtual int Kind() const = 0;
  // A MySQL DELIMITER command: a client instruction, never sent to a server.
  virtual bool IsDelimiter() const { return false; }
  // The statement holds no SQL (only blanks, line ends or comments); such a
  // piece is not sent to a server either.
  virtual bool IsEmpty() const;

  int EndPos = 0;
  int StartPos = 0;
  TStringList ObjectNames;
  int Line = 0;
  TBaseParser* Parser;
  int Index = -1;

 protected:
  std::string FText;
};

class TBaseParser {
 public:
  TBaseParser() = default;
  virtual ~TBaseParser() = default;
  TBaseParser(const TBaseParser&) = delete;
  TBaseParser& operator=(const TBaseParser&) = delete;

  // Both clear the statements of an earlier call, then split. A stop request
  // ends the split before the next statement.
  virtual void ParseText(const std::string& text, std::stop_token stop = {}) = 0;
  // Splits lines.Text() (every line followed by CR LF); positions refer to it.
  virtual void ParseLines(const TStringList& lines, std::stop_token stop = {}) = 0;

  int GetStatementCount() const { return static_cast<int>(Statements.size()); }
  // nullptr when index is negative or not below the count.
  TBaseStatement* GetStatement(int index) const;

  std::vector<std::unique_ptr<TBaseStatement>> Statements;

 protected:
  void AddStatement(std::unique_ptr<TBaseStatement> statement);
};
