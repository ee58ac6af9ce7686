#pragma once
// Scanner of the universal dialect: the SQL-92 state machine with all three identifier
// quote styles ([...], "..." and back quotes), "@" parameters, "/* */" and "--" comments,
// and a lookup of its 99 keywords on identifiers. Token kinds
// are those of UNIVERSALTokens.h, generated from the dialect grammar. One scanner per parse.
#include "zqBaseScanner.h"

class UNIVERSALScanner : public TzqBaseScanner {
public:
  UNIVERSALScanner();

protected:
  void CheckLiteral(TzqToken& token) override;
  void NextToken(TzqToken& token) override;
  void InitStartTable() override;

private:
  int RunStates(int state);
};
