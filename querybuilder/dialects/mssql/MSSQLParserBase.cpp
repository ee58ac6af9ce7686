#include "MSSQLParserBase.h"

#include "zqBaseSQLContext.h"
#include "zqBaseSyntaxProvider.h"

bool MSSQLParserBase::IntoAllowed(int) const {
  const TzqBaseSyntaxProvider* p = SQLContext ? SQLContext->SyntaxProvider() : nullptr;
  return !p || !p->DenyIntoClause;
}
