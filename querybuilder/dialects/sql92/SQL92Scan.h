#pragma once
// Scanner of the ANSI SQL-92 dialect: a deterministic state machine over the lower-cased
// characters, "/* */" and "--" comments, and a keyword lookup on identifiers. Token kinds
// are those of SQL92Tokens.h, generated from the dialect grammar. One scanner per parse.
#include "zqBaseScanner.h"

class SQL92Scanner : public TzqBaseScanner {
public:
  SQL92Scanner();

protected:
  void CheckLiteral(TzqToken& token) override;
  void NextToken(TzqToken& token) override;
  void InitStartTable() override;

private:
  int RunStates(int state);
};
