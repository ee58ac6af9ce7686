/*
 * Answers the grammar's lookahead questions by reading token kinds and one provider flag.
 */
#include "MSSQLParserBase.h"

#include "MSSQLTokens.h"
#include "zqBaseSQLContext.h"
#include "zqBaseSyntaxProvider.h"

bool MSSQLParserBase::IntoAllowed(int) const {
  const TzqBaseSyntaxProvider* p = SQLContext ? SQLContext->SyntaxProvider() : nullptr;
  // With no context or no provider there is nothing to deny INTO, so it is allowed.
  return !p || !p->DenyIntoClause;
}

bool MSSQLParserBase::WholeOperand(int tokenIndex) const {
  using namespace MSSQLTok;
  auto isName = [this](int i) {
    const int k = TokenKind(i);
    return k == Identifier || k == BracketedIdentifier || k == QuotedIdentifier;
  };
  int last = tokenIndex;
  switch (TokenKind(tokenIndex)) {
    case IntegerNumber:
    case RealNumber:
    case StringLiteral:
    case NationalString:
    case HexNumber:
    case kwNULL:
      break;
    case Identifier:
    case BracketedIdentifier:
    case QuotedIdentifier:
      // Each round takes a dot and a name: a.b.c.d.e takes four and ends on e. A sixth name leaves
      // its dot next, which the switch below refuses.
      for (int parts = 1; parts < 5 && TokenKind(last + 1) == Dot && isName(last + 2); ++parts) last += 2;
      break;
    default:
      return false;
  }
  switch (TokenKind(last + 1)) {
    case Dot:
    case DotStar:
    case LeftParen:
    case Plus:
    case Minus:
    case Star:
    case Slash:
    case Percent:
    case Ampersand:
    case Caret:
    case Bar:
    case kwCOLLATE:
    case kwOVER:
      return false;
    default:
      return true;
  }
}
