/*
 * Turns the characters of a text into tokens, one for each NextToken call. NextToken skips blanks
 * and comments, takes a start state from a table by the first character and lets RunStates consume
 * characters as far as its states allow, with no step back. Results of the identifier state then
 * go to CheckLiteral, which changes the kind for keywords and for a lone tilde. The start table
 * and the keyword map are built once; each scanner copies the first and shares the second.
 * Characters that form no token come out as NoSymbol instead of ending the scan.
 */
#include "UNIVERSALScan.h"

#include <string_view>
#include <unordered_map>

#include "UNIVERSALTokens.h"

namespace {
using namespace UNIVERSALTok;

// The ranges leave out the symbol kinds that lie between keywords. They must follow the generated
// token numbers, or Keywords would pair texts with wrong kinds.
bool IsKeywordKind(int k) {
  return (k >= kwAVG && k <= kwIN) || (k >= kwORDER && k <= kwALL) || (k >= kwWHERE && k <= kwGROUP) ||
         (k >= kwAS && k <= kwANY) || (k >= kwYEAR && k <= kwSYSTEM_USER);
}

// The map is filled on first use, which the language makes safe between threads, and only read
// afterwards. Its keys point into kKeywordTexts, which must live as long as the map.
const std::unordered_map<std::string_view, int>& Keywords() {
  static const std::unordered_map<std::string_view, int> map = [] {
    std::unordered_map<std::string_view, int> m;
    // The keyword kinds are in ascending order with gaps where symbols sit between them.
    int kind = kFirstKeyword;
    // Pairs by order alone: the text after the one for kwIN gets the next kind inside a range.
    // There must be at least as many such kinds as texts, or the inner loop finds no end.
    for (int i = 0; i < kKeywordCount; ++i, ++kind) {
      while (!IsKeywordKind(kind)) ++kind;
      m.emplace(kKeywordTexts[i], kind);
    }
    return m;
  }();
  return map;
}

inline bool IsDigit(int c) { return c >= '0' && c <= '9'; }
inline bool IsBlank(int c) { return c == 9 || c == 10 || c == 13 || c == 32; }
// Letters are tested in lower case only, so CurrentChar must arrive lower-cased. The bound 126
// takes in the tilde and everything beyond ASCII; the end of the text, being negative, fails every
// test.
inline bool IsIdentChar(int c) {
  return c == 0 || c == '#' || c == '$' || c == '@' || c == '_' || IsDigit(c) || (c >= 'a' && c <= 'z') || c >= 126;
}
inline bool IsHex(int c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); }
}  // namespace

// Virtual calls reach this class's InitStartTable from here on, but would not during the base
// constructor.
UNIVERSALScanner::UNIVERSALScanner() { Init(); }

// The tables are the same for every scanner: filled once, then copied.
void UNIVERSALScanner::InitStartTable() {
  struct Tables {
    TzqStartTable Start;
    TzqCharSet Ignore;
  };
  static const Tables tables = [] {
    Tables t;
    for (int c = 1; c <= 32; ++c) t.Ignore.SetFlag(c, true);
    // State 18 reads identifiers, so a character not listed below starts one: letters, the
    // underscore, the tilde, # and everything beyond ASCII. State 0 marks a character that starts
    // no token. The dollar sign is such a one, though it may follow inside a name: "a$b" is one
    // token, "$b" is two.
    t.Start.DefaultState = 18;
    for (int c = 1; c <= 32; ++c) t.Start.SetState(c, 0);
    static const std::pair<char, int16_t> states[] = {
        {'!', 69}, {'"', 19}, {'$', 0},  {'%', 58}, {'&', 0},  {'\'', 24}, {'(', 48}, {')', 49}, {'*', 50},
        {'+', 53}, {',', 27}, {'-', 54}, {'.', 67}, {'/', 57}, {'0', 34},  {'1', 33}, {'2', 33}, {'3', 33},
        {'4', 33}, {'5', 33}, {'6', 33}, {'7', 33}, {'8', 33}, {'9', 33},  {':', 60}, {';', 47}, {'<', 68},
        {'=', 51}, {'>', 70}, {'?', 59}, {'@', 77}, {'[', 71}, {'\\', 0},  {']', 0},  {'^', 0},  {'`', 74},
        {'{', 8},  {'|', 55}, {'}', 0}};
    for (const auto& st : states) t.Start.SetState(static_cast<unsigned char>(st.first), st.second);
    t.Ignore.SetFlag(32, true);
    return t;
  }();
  StartTable = tables.Start;
  IgnoreSet = tables.Ignore;
}

void UNIVERSALScanner::CheckLiteral(TzqToken& token) {
  const std::string& t = token.Text;
  // The buffer holds 32 characters, so longer names leave as identifiers unread. A keyword above
  // that length would need both numbers raised.
  if (t.size() > 32) return;
  char low[33];
  for (size_t i = 0; i < t.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    if (c >= 0x80) return;  // keywords are ASCII
    // The token keeps the case of the text, so the key is lowered here: S is 83 and becomes 115,
    // s.
    low[i] = static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
  }
  std::string_view key(low, t.size());
  const auto& kw = Keywords();
  // A lone tilde arrives as an identifier because state 18 accepts it, and becomes an operator
  // here. "~5" has a different key and stays an identifier.
  auto it = kw.find(key);
  if (it != kw.end())
    token.Kind = it->second;
  else if (key == "~")
    token.Kind = Tilde;
}

// Runs the state machine from the state of the first character (already consumed) and
// answers the token kind; the token keeps every character consumed.
int UNIVERSALScanner::RunStates(int state) {
  for (;;) {
    const int c = CurrentChar;
    int next = -1;
    // A state that neither moves on nor accepts yields NoSymbol with what was consumed. "1e+" runs
    // 33, 5, 6 and stops there for want of a digit.
    int accept = NoSymbol;
    switch (state) {
      case 1: if (IsDigit(c)) next = 1; else if (c == 'e') next = 2; else accept = RealNumber; break;
      case 2: if (c == '+' || c == '-') next = 3; else if (IsDigit(c)) next = 4; break;
      case 3: if (IsDigit(c)) next = 4; break;
      case 4: if (IsDigit(c)) next = 4; else accept = RealNumber; break;
      case 5: if (c == '+' || c == '-') next = 6; else if (IsDigit(c)) next = 7; break;
      case 6: if (IsDigit(c)) next = 7; break;
      case 7: if (IsDigit(c)) next = 7; else accept = RealNumber; break;
      // States 8 to 17 and 36 read date and time escapes. "{d '2001-01-02'}" runs 8, 10, 11, 13,
      // 14, 17. Each gap allows one blank at most, so two blanks after the brace end the token as
      // NoSymbol.
      case 8: if (IsBlank(c)) next = 9; else if (c == 'd') next = 10; else if (c == 't') next = 36; break;
      case 9: if (c == 'd') next = 10; else if (c == 't') next = 36; break;
      case 10: if (IsBlank(c)) next = 11; else if (c == 'n') next = 12; else if (c == '\'') next = 13; break;
      case 11: if (c == 'n') next = 12; else if (c == '\'') next = 13; break;
      case 12: if (c == '\'') next = 13; break;
      // The test for c >= 0 ends the loop at the end of the text; without it an open literal would
      // never finish. The other quoted forms rely on the same test.
      case 13: if (c == '\'') next = 14; else if (c >= 0) next = 13; break;
      case 14: if (IsBlank(c)) next = 15; else if (c == '\'') next = 16; else if (c == '}') next = 17; break;
      case 15: if (c == '}') next = 17; break;
      case 16: if (c == '\'') next = 14; else if (c >= 0) next = 16; break;
      case 17: accept = OdbcDateTimeLiteral; break;
      case 18: if (c >= 0 && IsIdentChar(c)) next = 18; else accept = Identifier; break;
      // A quote leads to state 20, which accepts unless another quote follows; then 21 reads on
      // until the next one. An empty pair of quotes is accepted as a name here.
      case 19: if (c == '"') next = 20; else if (c >= 0) next = 19; break;
      case 20: if (c == '"') next = 21; else accept = QuotedIdentifier; break;
      case 21: if (c == '"') next = 20; else if (c >= 0) next = 21; break;
      case 22: if (IsHex(c)) next = 23; break;
      case 23: if (IsHex(c)) next = 23; else accept = HexNumber; break;
      case 24: if (c == '\'') next = 25; else if (c >= 0) next = 24; break;
      case 25: if (c == '\'') next = 26; else accept = StringLiteral; break;
      case 26: if (c == '\'') next = 25; else if (c >= 0) next = 26; break;
      case 27: accept = Comma; break;
      case 33: if (IsDigit(c)) next = 33; else if (c == '.') next = 37; else if (c == 'e') next = 5; else accept = IntegerNumber; break;
      // Only a single leading zero can open a hex number: "0x1F" runs 34, 22, 23, while "00x1" is
      // already in state 33 at the x and splits into 00 and x1.
      case 34:
        if (IsDigit(c)) next = 33; else if (c == '.') next = 37; else if (c == 'e') next = 5;
        else if (c == 'x') next = 22; else accept = IntegerNumber;
        break;
      case 36:
        if (c == 's') next = 10; else if (IsBlank(c)) next = 11; else if (c == 'n') next = 12;
        else if (c == '\'') next = 13;
        break;
      case 37: if (IsDigit(c)) next = 39; else if (c == 'e') next = 40; else accept = RealNumber; break;
      case 39: if (IsDigit(c)) next = 39; else if (c == 'e') next = 42; else accept = RealNumber; break;
      case 40: if (IsDigit(c)) next = 43; else if (c == '+' || c == '-') next = 44; break;
      case 42: if (IsDigit(c)) next = 45; else if (c == '+' || c == '-') next = 46; break;
      case 43: if (IsDigit(c)) next = 43; else accept = RealNumber; break;
      case 44: if (IsDigit(c)) next = 43; break;
      case 45: if (IsDigit(c)) next = 45; else accept = RealNumber; break;
      case 46: if (IsDigit(c)) next = 45; break;
      case 47: accept = Semicolon; break;
      case 48: accept = LeftParen; break;
      case 49: accept = RightParen; break;
      case 50: accept = Star; break;
      case 51: accept = Equal; break;
      case 52: accept = DotStar; break;
      case 53: accept = Plus; break;
      case 54: accept = Minus; break;
      case 55: if (c == '|') next = 56; break;
      case 56: accept = Concat; break;
      case 57: accept = Slash; break;
      case 58: accept = Percent; break;
      case 59: accept = Question; break;
      case 60: accept = Colon; break;
      case 61: accept = NotEqual; break;
      case 62: accept = BangEqual; break;
      case 63: accept = LessEqual; break;
      case 64: accept = NotGreater; break;
      case 65: accept = GreaterEqual; break;
      case 66: accept = NotLess; break;
      // The dot looks one character ahead: ".5" is a real number and ".*" a single token, so "t.5"
      // gives t and .5.
      case 67: if (IsDigit(c)) next = 1; else if (c == '*') next = 52; else accept = Dot; break;
      case 68: if (c == '>') next = 61; else if (c == '=') next = 63; else accept = Less; break;
      case 69: if (c == '=') next = 62; else if (c == '>') next = 64; else if (c == '<') next = 66; break;
      case 70: if (c == '=') next = 65; else accept = Greater; break;
      case 71: if (c == ']') next = 72; else if (c >= 0) next = 71; break;
      case 72: if (c == ']') next = 73; else accept = BracketedIdentifier; break;
      case 73: if (c == ']') next = 72; else if (c >= 0) next = 73; break;
      case 74: if (c == '`') next = 75; else if (c >= 0) next = 74; break;
      case 75: if (c == '`') next = 76; else accept = BackquotedIdentifier; break;
      case 76: if (c == '`') next = 75; else if (c >= 0) next = 76; break;
      case 77: accept = At; break;
      default: break;
    }
    if (next < 0) {
      // The minus sign tells NextToken that a keyword lookup is due. Other results are returned as
      // they are, so no kind may be negative.
      if (accept == Identifier) return -Identifier;  // identifier states: keyword lookup follows
      return accept;
    }
    state = next;
    // Consumes only on a move. An accepting state leaves its lookahead character unread, and the
    // next token starts with it.
    NextChar();
  }
}

void UNIVERSALScanner::NextToken(TzqToken& token) {
  for (;;) {
    // Blanks and comments can alternate, so after each skipped comment the outer loop starts again
    // with blanks. When no comment was skipped, the slash or minus is left to the state machine.
    if (SkipIgnorable)
      while (CurrentChar >= 0 && IgnoreSet.Contains(CurrentChar)) NextChar();
    if (SkipComments && ((CurrentChar == '/' && SkipBlockComment()) || (CurrentChar == '-' && SkipLineComment())))
      continue;
    break;
  }
  // Comes after the skipping, so that the token's place is that of its first own character.
  BeginToken(token);
  // The end has to be caught before the table is asked, since its negative value is no character.
  if (CurrentChar < 0) {
    token.Kind = EndOfText;
    token.Text.clear();
    return;
  }
  int state = StartTable.GetState(CurrentChar);
  // RunStates expects the first character to be consumed already, and state 0 needs it consumed
  // too, or the same character would be met again for ever.
  NextChar();
  if (state == 0) {
    token.Kind = NoSymbol;
    EndToken(token);
    return;
  }
  int kind = RunStates(state);
  // Has to come before CheckLiteral, which reads the finished text of the token.
  EndToken(token);
  if (kind == -Identifier) {
    token.Kind = Identifier;
    CheckLiteral(token);
  } else {
    token.Kind = kind;
  }
}
