#pragma once
// The parser base of the MySQL grammar: the filters its predicates read (whether an INTO
// clause may be written, whether a LIMIT count fits the tree, whether a string after a
// name is an alias).
#include "zqBaseParser.h"

class MYSQLParserBase : public TzqBaseParser {
 public:
  using TzqBaseParser::TzqBaseParser;

 protected:
  // INTO OUTFILE and INTO DUMPFILE are read only while the provider's DenyIntoClause is off.
  bool IntoAllowed(int tokenIndex) const;
  // A LIMIT number that fits the tree's 32-bit count.
  bool FitsRowCount(int tokenIndex) const;
  // A string is an alias unless a name beginning with "_" stands right before it (that is
  // its character set: _utf8'x') or DATE, TIME or TIMESTAMP (a literal: DATE '2001-01-01').
  bool StringAliasAllowed(int tokenIndex) const;
  // A character set introducer before a string: a name written bare that begins with "_"
  // (_utf8'x', _latin1 'x'), or DATE, TIME or TIMESTAMP (a literal: DATE '2001-01-01').
  // Another name before a string is a column and its alias.
  bool Introducer(int tokenIndex) const;
  // SOUNDS LIKE, the comparison of two texts by their sound: SOUNDS is no reserved word, a
  // name followed by LIKE.
  bool SoundsLike(int tokenIndex) const;
  // False where a criteria cell begins with SOUNDS LIKE (its left operand left out).
  bool NotCriterionSoundsLike(int tokenIndex) const;
};
