// What the MySQL scanners read by hand: executable comments, whose text the server runs,
// numbers that name characters continue, which the server reads as names ("12ab", "0x1g"),
// and the name after a qualifier and a point, which may begin with digits ("t.5").
#include <algorithm>
#include <string>
#include <string_view>

#include "MYSQLScan.h"
#include "MYSQLTokens.h"
#include "zqBaseScanner.h"

// Shared by both scanners. The two generated classes have no common base of their own, so
// the reading state is reached through pointers to the scanner base's members, named in a
// class derived from it (the way C++ lets code reach those protected members of another
// scanner object).
class MYSQLScanAccess : public TzqTableScanner {
 public:
  MYSQLScanAccess() = delete;  // names members only
  using TState = TReadState;
  static constexpr auto kCurrentChar = &MYSQLScanAccess::CurrentChar;
  static constexpr auto kBuffer = &MYSQLScanAccess::Buffer;
  static constexpr auto kNextChar = &MYSQLScanAccess::NextChar;
  static constexpr auto kSaveState = &MYSQLScanAccess::SaveState;
  static constexpr auto kRestoreState = &MYSQLScanAccess::RestoreState;
  static constexpr auto kEndToken = &MYSQLScanAccess::EndToken;
  static constexpr auto kNextToken = &MYSQLScanAccess::NextToken;
  static constexpr auto kSpecialMark = &MYSQLScanAccess::SpecialMark;
};

namespace {
// A name character of the scanners: code unit 0, "$", a digit, a letter, "_", or "~" and above.
bool NameChar(int32_t c) {
  return c == 0 || c == '$' || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c >= 0x7e;
}
// A character of a name that begins with digits: as above but "~", which the server reads
// as an operator after a number.
bool DigitsNameChar(int32_t c) {
  return c != '~' && NameChar(c);
}
bool Digit(char c) {
  return c >= '0' && c <= '9';
}

// The versions, in the server's form of an executable comment's number (5.7.44 is 50744),
// that the provider's version number may stand for. The provider writes a one-digit part of a
// version text as tens ("5.7.4" is 57040, "5.7.44" 57044, "10.11.19" 101119), so a minor or
// patch part that is a multiple of ten may be either.
struct TVersionRange {
  int First, Last;
};
TVersionRange ServerVersions(int provider) {
  const int major = provider / 10000, minor = provider % 10000 / 100, patch = provider % 100;
  const int low = major * 10000 + (minor % 10 == 0 ? minor / 10 : minor) * 100 + (patch % 10 == 0 ? patch / 10 : patch);
  return {std::min(low, provider), std::max(low, provider)};
}

enum class TRun { Read, Skip, Refuse };

// How the server reads an executable comment of a version number of digits digits (0: none):
// MySQL runs /*! ... */ when its version reaches the five-digit number and takes /*M! ... */ for
// a comment; MariaDB (version 10 on) runs /*!NNNNN only below 5.7 (50700), and /*!NNNNNN and
// /*M! with five or six digits when its version reaches them. Refused where the provider's
// number cannot tell, and for numbers of other lengths.
TRun HowTheServerReads(int provider, bool mariadbForm, size_t digits, int number) {
  const bool mariadb = provider / 10000 >= 10;
  if (mariadbForm && !mariadb) return TRun::Skip;
  if (digits == 0) return TRun::Read;
  if (digits == 5 && mariadb && !mariadbForm) return number < 50700 ? TRun::Read : TRun::Skip;
  if (digits != 5 && !(digits == 6 && mariadb)) return TRun::Refuse;
  const TVersionRange version = ServerVersions(provider);
  if (number <= version.First) return TRun::Read;
  return number > version.Last ? TRun::Skip : TRun::Refuse;
}

class MYSQLScanHooks {
 public:
  using TReadState = MYSQLScanAccess::TState;
  MYSQLScanHooks(TzqTableScanner& s, bool ansiQuotes) : S(s), FAnsiQuotes(ansiQuotes) {}

  // 0x... and 0b... that a name character continues are one name to the server: the whole
  // word becomes an error token, so that the parser refuses it where it stands (read as the
  // number and a name after it, the name would be taken for an alias). X'..' and b'..' end at
  // their quote.
  //
  // Other digits that a name character continues are a name too ("12ab", "12_3", "123$"), and
  // so are digits with an "e" that no exponent's digit follows ("1e", "12ea"); this word is
  // an identifier of its own, printed as written. An exponent ends the number ("1e5x" is 1e5
  // and a name after it, as "1.5ab" is 1.5 and a name), and "1e+" without a digit after the
  // sign stays an error token.
  void EndNumberAsWritten(TzqToken& token) {
    if (token.Kind == MYSQLTok::IntegerNumber || token.Kind == MYSQLTok::NoSymbol) {
      if (!DigitsName(token.Text)) return;
      while (DigitsNameChar(Cur())) Next();
      End(token);
      token.Kind = MYSQLTok::Identifier;
      return;
    }
    if (token.Text.size() < 2 || token.Text[0] != '0' || !NameChar(Cur())) return;
    while (NameChar(Cur())) Next();
    End(token);
    token.Kind = MYSQLTok::NoSymbol;
  }

  // At "." or a digit. A word written without quotes that a point and a name character
  // follow at once is a qualifier to the server, and what follows the point is a name even
  // where it begins with digits ("1a.2b", "t.5", "t.1e5"): the point is a token of its own
  // and the digits and name characters after it are one name. False elsewhere.
  bool NameAfterPoint(TzqToken& token) {
    const std::string_view text = Text();
    const size_t at = Pos() - 1;  // the current character, one byte
    if (Cur() == '.') {
      if (at == 0 || !WordByte(text[at - 1]) || at + 1 >= text.size() || !Digit(text[at + 1])) return false;
      Next();
      End(token);
      token.Kind = MYSQLTok::Dot;
      return true;
    }
    if (at < 2 || text[at - 1] != '.' || !WordByte(text[at - 2])) return false;
    while (DigitsNameChar(Cur())) Next();
    End(token);
    token.Kind = MYSQLTok::Identifier;
    return true;
  }

  // At "/" or "*". "/*!" opens an executable comment: without a version number, or with one of
  // five digits that the server version reaches, its text is read as tokens (this token is
  // the first of them) and its "*/" is skipped; with a number the version does not reach it
  // is a comment (false: the comment skipper takes it). A form whose reading could differ
  // from the server's is an error token of its opener: a number of another length, /*M!
  // (which MariaDB runs and MySQL does not), a comment inside, the end of the text before
  // "*/", or a "." against it (".*" would take its "*"). At the "*/" that closes an open one:
  // skipped, and the token after it is read.
  bool Read(TzqToken& token) {
    if (!S.SkipComments) return false;
    const std::string_view text = Text();
    const size_t at = Pos() - 1;  // the current character, "/" or "*" (one byte each)
    if (Cur() == '*') {
      if (S.*MYSQLScanAccess::kSpecialMark != static_cast<int64_t>(at)) return false;
      S.*MYSQLScanAccess::kSpecialMark = -1;
      Next();
      Next();
      (S.*MYSQLScanAccess::kNextToken)(token);
      return true;
    }
    const bool mariadb = text.compare(at, 4, "/*M!") == 0;
    if (text.compare(at, 3, "/*!") != 0 && !mariadb) return false;
    size_t digitsFrom = at + (mariadb ? 4 : 3), digitsTo = digitsFrom;
    while (digitsTo < text.size() && Digit(text[digitsTo])) ++digitsTo;
    const size_t digits = digitsTo - digitsFrom;
    const int number = digits == 0 || digits > 6 ? 0 : std::stoi(std::string(text.substr(digitsFrom, digits)));
    const TRun run = HowTheServerReads(S.ServerVersion, mariadb, digits, number);
    if (run == TRun::Skip) return false;
    const int64_t closer = Closer(digitsTo);
    if (run == TRun::Refuse || closer < 0 || S.*MYSQLScanAccess::kSpecialMark >= 0) return Refuse(token, digitsTo);
    while (Pos() <= digitsTo) Next();
    S.*MYSQLScanAccess::kSpecialMark = closer;
    (S.*MYSQLScanAccess::kNextToken)(token);
    return true;
  }

 private:
  // The offset of the "*/" that closes an executable comment whose text begins at from, its
  // strings and quoted names passed over as the scanner reads them; -1 where the text ends
  // first, another comment begins first, or a "." stands against it.
  int64_t Closer(size_t from) const {
    const std::string_view t = Text();
    for (size_t i = from; i < t.size(); ++i) {
      const char c = t[i];
      if (c == '\'' || c == '"' || c == '`') {
        const bool escapes = c == '\'' || (c == '"' && !FAnsiQuotes);
        for (++i; i < t.size(); ++i) {
          if (escapes && t[i] == '\\') {
            ++i;
          } else if (t[i] == c) {
            if (i + 1 < t.size() && t[i + 1] == c)
              ++i;
            else
              break;
          }
        }
        if (i >= t.size()) return -1;
      } else if (c == '*' && i + 1 < t.size() && t[i + 1] == '/') {
        return i > from && t[i - 1] == '.' ? -1 : static_cast<int64_t>(i);
      } else if (c == '#' || (c == '/' && i + 1 < t.size() && t[i + 1] == '*') ||
                 (c == '-' && i + 1 < t.size() && t[i + 1] == '-' &&
                  (i + 2 >= t.size() || static_cast<unsigned char>(t[i + 2]) <= 32))) {
        return -1;
      }
    }
    return -1;
  }
  // The opener up to to as an error token.
  bool Refuse(TzqToken& token, size_t to) {
    while (Pos() <= to && Cur() >= 0) Next();
    End(token);
    token.Kind = MYSQLTok::NoSymbol;
    return true;
  }
  // Whether a token read as digits, or as digits and an "e" (an error token), begins a name
  // at the current character: digits that a name character continues, or digits and an "e".
  bool DigitsName(std::string_view text) const {
    size_t digits = 0;
    while (digits < text.size() && Digit(text[digits])) ++digits;
    if (digits == 0) return false;
    if (digits == text.size()) return DigitsNameChar(Cur());
    return digits + 1 == text.size() && (text[digits] == 'e' || text[digits] == 'E');
  }
  // Whether a byte of the text ends a word written without quotes that qualifies what a
  // point after it begins.
  static bool WordByte(char c) { return zqQualifiesBeforePoint(c); }
  int32_t Cur() const { return S.*MYSQLScanAccess::kCurrentChar; }
  void Next() { (S.*MYSQLScanAccess::kNextChar)(); }
  void End(TzqToken& token) { (S.*MYSQLScanAccess::kEndToken)(token); }
  // Byte offset just after the current character.
  size_t Pos() const { return (S.*MYSQLScanAccess::kBuffer).GetPosition(); }
  std::string_view Text() const { return (S.*MYSQLScanAccess::kBuffer).Text(); }

  TzqTableScanner& S;
  bool FAnsiQuotes;
};
}  // namespace

void MYSQLScanner::FinishToken(TzqToken& token) {
  MYSQLScanHooks(*this, false).EndNumberAsWritten(token);
}
bool MYSQLScanner::ReadSpecial(TzqToken& token) {
  MYSQLScanHooks hooks(*this, false);
  return CurrentChar == '/' || CurrentChar == '*' ? hooks.Read(token) : hooks.NameAfterPoint(token);
}

void MYSQLANSIScanner::FinishToken(TzqToken& token) {
  MYSQLScanHooks(*this, true).EndNumberAsWritten(token);
}
bool MYSQLANSIScanner::ReadSpecial(TzqToken& token) {
  MYSQLScanHooks hooks(*this, true);
  return CurrentChar == '/' || CurrentChar == '*' ? hooks.Read(token) : hooks.NameAfterPoint(token);
}
