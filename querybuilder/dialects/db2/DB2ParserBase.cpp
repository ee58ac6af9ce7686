#include "DB2ParserBase.h"

#include "DB2Tokens.h"

bool DB2ParserBase::NotCurrentRegister(int tokenIndex) const {
  if (TokenKind(tokenIndex) != DB2Tok::kwCURRENT) return true;
  switch (TokenKind(tokenIndex + 1)) {
    case DB2Tok::kwCLIENT_ACCTNG:
    case DB2Tok::kwCLIENT_APPLNAME:
    case DB2Tok::kwCLIENT_USERID:
    case DB2Tok::kwCLIENT_WRKSTNNAME:
    case DB2Tok::kwDATE:
    case DB2Tok::kwDBPARTITIONNUM:
    case DB2Tok::kwDEGREE:
    case DB2Tok::kwISOLATION:
    case DB2Tok::kwPATH:
    case DB2Tok::kwSCHEMA:
    case DB2Tok::kwSERVER:
    case DB2Tok::kwTIME:
    case DB2Tok::kwTIMESTAMP:
    case DB2Tok::kwTIMEZONE:
    case DB2Tok::kwUSER:
      return false;
    default:
      return true;
  }
}
