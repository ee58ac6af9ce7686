// What the PostgreSQL scanners read by hand: dollar-quoted strings, whose closing delimiter
// repeats the opening tag, a string continued after a line break, and a number that a name
// continues at once, which the server refuses.
#include "PGSQLScan.h"
#include "PGSQLTokens.h"

namespace {
// A dollar-quote tag is empty or a word: it begins with a letter, "_" or a character beyond
// ASCII and goes on with those and digits (never "$").
bool TagStart(int32_t c) {
  return (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
bool TagPart(int32_t c) {
  return TagStart(c) || (c >= '0' && c <= '9');
}
// The characters of the scanner's names: those that begin one, and after them digits and "$".
bool NameStart(int32_t c) {
  return c == 0 || c == '_' || (c >= 'a' && c <= 'z') || (c >= 0x7f && c != 0x91);
}
bool NamePart(int32_t c) {
  return NameStart(c) || c == '$' || (c >= '0' && c <= '9');
}
}  // namespace

// Shared by both scanners, which differ only in how a plain string reads a backslash. The
// two generated classes have no common base of their own, so the reading state is reached
// through pointers to the scanner base's members, named in a class derived from it (the way
// C++ lets code reach those protected members of another scanner object).
class PGSQLScanAccess : public TzqTableScanner {
 public:
  PGSQLScanAccess() = delete;  // names members only
  using TState = TReadState;
  static constexpr auto kCurrentChar = &PGSQLScanAccess::CurrentChar;
  static constexpr auto kBuffer = &PGSQLScanAccess::Buffer;
  static constexpr auto kNextChar = &PGSQLScanAccess::NextChar;
  static constexpr auto kSaveState = &PGSQLScanAccess::SaveState;
  static constexpr auto kRestoreState = &PGSQLScanAccess::RestoreState;
  static constexpr auto kEndToken = &PGSQLScanAccess::EndToken;
  static constexpr auto kSetComposedText = &PGSQLScanAccess::SetComposedText;
};

class PGSQLScanHooks {
 public:
  using TReadState = PGSQLScanAccess::TState;
  explicit PGSQLScanHooks(TzqTableScanner& s) : S(s) {}

  // At "$": $tag$ ... $tag$, the text as written, as one string; false (nothing read) when
  // the "$" opens no such string, so that it is scanned as the symbol "$".
  bool DollarQuoted(TzqToken& token) {
    const TReadState start = Save();
    const std::string_view text = Text();
    const size_t tagFrom = Pos();  // just after the opening "$"
    Next();
    if (TagStart(Cur()))
      while (TagPart(Cur())) Next();
    if (Cur() != '$') {
      Restore(start);
      return false;
    }
    const size_t bodyFrom = Pos();  // just after the tag's closing "$"
    std::string delimiter = "$";
    delimiter.append(text.substr(tagFrom, bodyFrom - tagFrom));
    const size_t close = text.find(delimiter, bodyFrom);
    if (close == std::string_view::npos) {
      Restore(start);
      return false;
    }
    const size_t end = close + delimiter.size();
    while (Pos() < end) Next();
    Next();
    (S.*PGSQLScanAccess::kEndToken)(token);
    token.Kind = PGSQLTok::StringLiteral;
    return true;
  }

  // A number or a $n parameter that a name continues at once ("12ab", "1.5e", "1e5x", "1from",
  // "$1and") is refused by the server as trailing junk; read as the number and a name after
  // it, the name would be an alias or a keyword. The whole word becomes an error token.
  void EndNumberAsWritten(TzqToken& token) {
    if (!NameStart(Cur())) return;
    while (NamePart(Cur())) Next();
    (S.*PGSQLScanAccess::kEndToken)(token);
    token.Kind = PGSQLTok::NoSymbol;
  }

  // After a string's closing quote: blanks holding a line break, then a quote, continue the
  // string (PostgreSQL joins 'ab' LF 'cd' into 'abcd'). The token's text becomes one literal
  // with both pieces' contents; a continuation that is never closed makes the whole text
  // from the first quote on an error token.
  void Continue(TzqToken& token, bool escapes) {
    if (token.Text.size() < 2 || token.Text.back() != '\'') return;  // "```"
    const std::string_view text = Text();
    std::string joined(token.Text);
    bool joinedAny = false;
    for (;;) {
      const TReadState before = Save();
      bool lineBreak = false;
      while (Cur() >= 1 && Cur() <= 32) {
        if (Cur() == 10 || Cur() == 13) lineBreak = true;
        Next();
      }
      if (!lineBreak || Cur() != '\'') {
        Restore(before);
        break;
      }
      const size_t bodyFrom = Pos();  // just after the opening quote
      Next();
      size_t bodyTo = 0;  // just after the closing quote
      for (;;) {
        if (Cur() < 0) break;
        if (Cur() == '\'') {
          bodyTo = Pos();
          Next();
          if (Cur() != '\'') break;
          bodyTo = 0;
          Next();
          continue;
        }
        if (escapes && Cur() == '\\') {
          Next();
          if (Cur() < 0) break;
        }
        Next();
      }
      if (bodyTo == 0) {  // never closed
        (S.*PGSQLScanAccess::kEndToken)(token);
        token.Kind = PGSQLTok::NoSymbol;
        return;
      }
      joined.pop_back();
      joined.append(text.substr(bodyFrom, bodyTo - bodyFrom));
      joinedAny = true;
    }
    if (joinedAny) (S.*PGSQLScanAccess::kSetComposedText)(token, std::move(joined));
  }

 private:
  int32_t Cur() const { return S.*PGSQLScanAccess::kCurrentChar; }
  void Next() { (S.*PGSQLScanAccess::kNextChar)(); }
  // Byte offset just after the current character.
  size_t Pos() const { return (S.*PGSQLScanAccess::kBuffer).GetPosition(); }
  std::string_view Text() const { return (S.*PGSQLScanAccess::kBuffer).Text(); }
  TReadState Save() const { return (S.*PGSQLScanAccess::kSaveState)(); }
  void Restore(const TReadState& state) { (S.*PGSQLScanAccess::kRestoreState)(state); }

  TzqTableScanner& S;
};

bool PGSQLScanner::ReadSpecial(TzqToken& token) {
  return PGSQLScanHooks(*this).DollarQuoted(token);
}

namespace {
bool IsNumber(int kind) {
  return kind == PGSQLTok::IntegerNumber || kind == PGSQLTok::RealNumber || kind == PGSQLTok::PositionalParameter;
}
}  // namespace

void PGSQLScanner::FinishToken(TzqToken& token) {
  if (IsNumber(token.Kind))
    PGSQLScanHooks(*this).EndNumberAsWritten(token);
  else
    PGSQLScanHooks(*this).Continue(token, token.Kind == PGSQLTok::EscapeString);
}

bool PGSQLEscapeScanner::ReadSpecial(TzqToken& token) {
  return PGSQLScanHooks(*this).DollarQuoted(token);
}

void PGSQLEscapeScanner::FinishToken(TzqToken& token) {
  if (IsNumber(token.Kind))
    PGSQLScanHooks(*this).EndNumberAsWritten(token);
  else
    PGSQLScanHooks(*this).Continue(token, token.Kind != PGSQLTok::UnicodeString);
}
