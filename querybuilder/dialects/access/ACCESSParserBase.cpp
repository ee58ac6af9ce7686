/*
 * Lets an INTO target be read when no context or provider exists to deny it.
 */
#include "ACCESSParserBase.h"

#include "zqBaseSQLContext.h"
#include "zqBaseSyntaxProvider.h"

bool ACCESSParserBase::IntoAllowed(int) const {
  const TzqBaseSyntaxProvider* p = SQLContext ? SQLContext->SyntaxProvider() : nullptr;
  return !p || !p->DenyIntoClause;
}
