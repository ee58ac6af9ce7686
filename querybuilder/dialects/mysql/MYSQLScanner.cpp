// What the MySQL scanners complete by hand: a hexadecimal or bit number that name characters
// continue, which the server reads as a name ("0x1g", "0b12").
#include "MYSQLScan.h"
#include "MYSQLTokens.h"

// Shared by both scanners. The two generated classes have no common base of their own, so
// the reading state is reached through pointers to the scanner base's members, named in a
// class derived from it (the way C++ lets code reach those protected members of another
// scanner object).
class MYSQLScanAccess : public TzqTableScanner {
 public:
  MYSQLScanAccess() = delete;  // names members only
  static constexpr auto kCurrentChar = &MYSQLScanAccess::CurrentChar;
  static constexpr auto kNextChar = &MYSQLScanAccess::NextChar;
  static constexpr auto kEndToken = &MYSQLScanAccess::EndToken;
};

namespace {
// A name character of the scanners: code unit 0, "$", a digit, a letter, "_", or "~" and above.
bool NameChar(int32_t c) {
  return c == 0 || c == '$' || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c >= 0x7e;
}

// 0x... and 0b... that a name character continues are one name to the server: the whole
// word becomes an error token, so that the parser refuses it where it stands (read as the
// number and a name after it, the name would be taken for an alias). X'..' and b'..' end at
// their quote.
void EndNumberAsWritten(TzqTableScanner& s, TzqToken& token) {
  if (token.Text.size() < 2 || token.Text[0] != '0' || !NameChar(s.*MYSQLScanAccess::kCurrentChar)) return;
  while (NameChar(s.*MYSQLScanAccess::kCurrentChar)) (s.*MYSQLScanAccess::kNextChar)();
  (s.*MYSQLScanAccess::kEndToken)(token);
  token.Kind = MYSQLTok::NoSymbol;
}
}  // namespace

void MYSQLScanner::FinishToken(TzqToken& token) {
  EndNumberAsWritten(*this, token);
}

void MYSQLANSIScanner::FinishToken(TzqToken& token) {
  EndNumberAsWritten(*this, token);
}
