#pragma once
// Base of the generated PostgreSQL parser: what its grammar reads besides the tokens, the
// provider's DenyIntoClause and the parser's own copy of the provider's comparison
// operators, which no operand may begin with. One parser per parse.
#include <memory>
#include <string>
#include <vector>

#include "StringList.h"
#include "zqBaseParser.h"

// Comparison operator texts as the parser tests them; a provider makes one when its list
// changes and shares it, unchanged, with the parsers it makes.
struct TPGSQLOperatorTexts {
  explicit TPGSQLOperatorTexts(const TStringList& ops);
  TStringList Texts;
  std::vector<std::string> Folded;  // the texts in lower case
  size_t Longest = 0;
  // Per byte: whether some folded text begins with it, so that most tokens are told apart
  // by their first character.
  bool FirstBytes[256] = {};
};

class PGSQLParserBase : public TzqBaseParser {
 public:
  using TzqBaseParser::TzqBaseParser;

  // The INTO clause of a SELECT block is refused while this is on.
  bool DenyIntoClause = false;
  // Takes a copy of the operator texts; later changes of ops do not reach the parser.
  void SetComparisonOperators(const TStringList& ops);
  void SetComparisonOperators(std::shared_ptr<const TPGSQLOperatorTexts> ops) { FOperators = std::move(ops); }
  const TStringList& ComparisonOperators() const;

 protected:
  // False where the token at index has the text of a comparison operator (letter case
  // ignored): such a token never begins an operand, so that "<= 5" in a criteria cell is the
  // comparison without its left operand, not a prefix operator applied to 5.
  bool NotComparisonOperator(int tokenIndex) const;
  // Whether the token at index begins an operand of its own (a literal, $n, a name or a
  // column's qualified name of plain names, a call of such a name) that the token after it
  // cannot continue (no operator, ".", "(", "[", "::", IS, IN, LIKE, ...).
  bool SingleToken(int tokenIndex) const;
  bool NotSingleToken(int tokenIndex) const { return !SingleToken(tokenIndex); }
  // Whether the token at index begins such an operand that no arithmetic operator, cast,
  // subscript or point continues (the operators, IS, LIKE, ... may).
  bool AdditiveOperand(int tokenIndex) const;
  bool NotAdditiveOperand(int tokenIndex) const { return !AdditiveOperand(tokenIndex); }
  // Of such an operand: whether it is a call (it ends with the call's closing bracket), or
  // a name or qualified name.
  bool SingleCall(int tokenIndex) const;
  bool SingleName(int tokenIndex) const;
  // Whether a column's plain names (a name, or names joined by points, five at most) begin
  // at index, with no call or further point after them.
  bool PlainName(int tokenIndex) const;
  bool NotPlainName(int tokenIndex) const { return !PlainName(tokenIndex); }
  // Whether such an operand is a whole expression: the token after it ends one (",", ")",
  // the end, FROM, WHERE, AS, THEN, ORDER, ...).
  bool WholeOperand(int tokenIndex) const;
  bool NotWholeOperand(int tokenIndex) const { return !WholeOperand(tokenIndex); }
  // Whether OVERLAPS follows the bracket that closes the one at index: only then can an
  // OVERLAPS predicate begin there (not every bracketed operand is read that way too).
  bool BeforeOverlaps(int tokenIndex) const;
  // Whether a ".*" follows within the tokens a qualified name can hold, before any token no
  // name holds: only then can "t.*" be what begins at index.
  bool BeforeDotStar(int tokenIndex) const;
  // Whether the number of the token at index (an integer, or the n of $n) fits a 32-bit
  // signed integer, as LIMIT, OFFSET and parameter numbers are held.
  bool FitsInt32(int tokenIndex) const;

 private:
  std::shared_ptr<const TPGSQLOperatorTexts> FOperators;
  // The index of the last token of an operand of its own that begins at index, or -1. The
  // grammar asks it several times at one index in a row, so the last answer is kept.
  int SingleOperandEnd(int tokenIndex) const;
  int ReadSingleOperandEnd(int tokenIndex) const;
  mutable int FOperandAt = -1, FOperandEnd = -1;
  // The index of the bracket that closes the "(" at index, -1 when none does; the table is
  // made on first use, in one pass over the tokens, so that no test walks a bracket's
  // contents again at every level of a nested text.
  int Closer(int tokenIndex) const;
  mutable std::vector<int> FClosers;
};
