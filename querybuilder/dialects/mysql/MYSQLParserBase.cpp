/*
 * Lookahead tests that settle readings the token kinds alone leave open. They inspect tokens by
 * index and change no parser state. StringAliasAllowed relies on Introducer for the word before
 * the string, and NotCriterionSoundsLike on SoundsLike.
 */
#include "MYSQLParserBase.h"

#include "MYSQLTokens.h"
#include "TextUtils.h"
#include "zqBaseSQLContext.h"
#include "zqBaseSyntaxProvider.h"
#include "zqMYSQLSynProvider.h"

bool MYSQLParserBase::IntoAllowed(int) const {
  const TzqBaseSyntaxProvider* p = SQLContext ? SQLContext->SyntaxProvider() : nullptr;
  // Without a context or a provider, INTO stays allowed.
  return !p || !p->DenyIntoClause;
}

bool MYSQLParserBase::FitsRowCount(int tokenIndex) const {
  const std::string_view t = TokenAt(tokenIndex).Text;
  size_t i = t.find_first_not_of('0');
  if (i == std::string::npos) return true;
  const size_t digits = t.size() - i;
  // Equal lengths make text order numeric order: 0002147483647 fits once its zeros are passed
  // over, 2147483648 does not.
  return digits < 10 || (digits == 10 && t.compare(i, 10, "2147483647") <= 0);
}

bool MYSQLParserBase::StringAliasAllowed(int tokenIndex) const {
  if (tokenIndex < 1) return true;
  if (tokenIndex >= 2 && TokenAt(tokenIndex - 2).Kind == MYSQLTok::Dot) return true;  // t._x 'y', t.date 'y'
  return !Introducer(tokenIndex - 1);
}

bool MYSQLParserBase::SoundsLike(int tokenIndex) const {
  const TzqToken& t = TokenAt(tokenIndex);
  return t.Kind == MYSQLTok::Identifier && SameText(t.Text, "sounds") &&
         TokenAt(tokenIndex + 1).Kind == MYSQLTok::kwLIKE;
}

bool MYSQLParserBase::NotCriterionSoundsLike(int tokenIndex) const {
  return FullCondition || !SoundsLike(tokenIndex);
}

bool MYSQLParserBase::Introducer(int tokenIndex) const {
  const TzqToken& t = TokenAt(tokenIndex);
  if (t.Kind == MYSQLTok::kwDATE || t.Kind == MYSQLTok::kwTIME || t.Kind == MYSQLTok::kwTIMESTAMP) return true;
  // A back-quoted name has another kind, so `_x` 'y' still reads as a column and its alias.
  return t.Kind == MYSQLTok::Identifier && !t.Text.empty() && t.Text[0] == '_' && !MySQLHoldsNulOrDel(t.Text);
}
