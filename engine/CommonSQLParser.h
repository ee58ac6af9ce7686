#pragma once
// TCommonParser: the splitter of scripts for every server kind other than SQL
// Server and MySQL: a cut at each ";" outside quoted text ('...', "...", [...]),
// comments and PostgreSQL dollar-quoted bodies. Pieces that hold only blanks or comments are
// kept as statements (IsEmpty tells them apart). One thread at a time.
#include "BaseSqlParser.h"

class TCommonStatement : public TBaseStatement {
 public:
  using TBaseStatement::TBaseStatement;
  bool IsQuery() const override { return true; }
  TMetaClassRef ObjectClass() const override { return nullptr; }
  void Analyze() override {}
  int Kind() const override { return 0; }
  bool IsEmpty() const override;
};

class TCommonParser : public TBaseParser {
 public:
  void ParseText(const std::string& text, std::stop_token stop = {}) override;
  void ParseLines(const TStringList& lines, std::stop_token stop = {}) override;

  std::string Delimiter = ";";
};
