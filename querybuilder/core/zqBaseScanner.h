#pragma once
// Scanner base of the query builder dialects: the token record, the parse error and the
// whole-text scan loop with line and column counting. A dialect scanner derives from
// TzqBaseScanner and supplies its start table, its state machine and its keyword lookup.
// Text is UTF-8; positions and columns count UTF-16 code units, as the dialects' users
// (editors, error messages) expect. A scanner belongs to one parse and one thread.
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Exception.h"

// One token. Text is the token exactly as written in the source: a view of the scanner's copy
// of the text, or of a text that is not a slice of it ("EOF" for the end token, a string
// joined from pieces), which the scanner keeps as long as its tokens. A token copied to
// outlive its scanner needs a text of its own (TzqKeptToken).
struct TzqToken {
  int Kind = 0;      // 0 is the end of the text
  int Position = 0;  // 0-based, UTF-16 code units
  int Column = 1;    // 1-based
  int Line = 1;      // 1-based
  std::string_view Text;
};

// A token that owns its text, for one kept beyond the scanner it came from.
class TzqKeptToken {
 public:
  TzqKeptToken() = default;
  explicit TzqKeptToken(const TzqToken& token) : FToken(token), FText(token.Text) { FToken.Text = FText; }
  TzqKeptToken(const TzqKeptToken& other) : TzqKeptToken(other.FToken) {}
  TzqKeptToken& operator=(const TzqKeptToken& other) {
    if (this != &other) {
      FToken = other.FToken;
      FText = other.FText;
      FToken.Text = FText;
    }
    return *this;
  }
  const TzqToken& Token() const { return FToken; }

 private:
  TzqToken FToken;
  std::string FText;
};

// The parse error: the message ends with the unexpected token, its line and column.
class EzqSQLError : public Exception {
 public:
  // With a token: Message + CR LF + the unexpected-token text; without: Message alone.
  EzqSQLError(const std::string& message, const TzqToken* token);
  static EzqSQLError CreateWithTokenText(const std::string& message, const std::string& tokenText);
  // Message + CR LF + detail, then the token's text, line and column.
  static EzqSQLError CreateAt(const std::string& message, const std::string& detail, const TzqToken& token);

  int Position = -1;
  int Column = -1;
  int Line = 0;
  std::string TokenText;

 private:
  EzqSQLError(const std::string& fullMessage, int pos, int col, int line, std::string tokenText);
};

// The text being scanned: UTF-8 bytes read one code point at a time.
class TzqBuffer {
 public:
  void SetText(std::string_view text);
  // The code point at the read position and advances; -1 at the end.
  int32_t Read();
  int32_t Peek() const;
  size_t GetPosition() const { return FPos; }
  void SetPosition(size_t p) { FPos = p > FText.size() ? FText.size() : p; }
  void SetPositionUnchecked(size_t p) { FPos = p; }
  // The bytes from `from` up to, not including, `to`.
  std::string GetSubString(size_t from, size_t to) const;
  std::string_view Text() const { return FText; }
  size_t Length() const { return FText.size(); }

 private:
  std::string_view FText;
  size_t FPos = 0;
};

// One flag per UTF-16 code unit; code points above 0xFFFF are never members. The flags
// of the first 256 are held in place, the others only once one of them is set.
class TzqCharSet {
 public:
  TzqCharSet() = default;
  bool Contains(int32_t c) const {
    if (c < 0) return false;
    if (c < 256) return (FLow[c >> 6] >> (c & 63)) & 1;
    return c < 65536 && FHigh && (FHigh[c >> 6] >> (c & 63)) & 1;
  }
  void SetFlag(int32_t c, bool value);
  // Sets the flags of first..last (the first 256 a word at a time).
  void SetRange(int32_t first, int32_t last);

 private:
  uint64_t FLow[4] = {};
  std::unique_ptr<uint64_t[]> FHigh;
};

// First state per first character, searched linearly; unlisted characters get DefaultState.
class TzqStartTable {
 public:
  int16_t DefaultState = 0;
  void SetState(int32_t c, int16_t state);
  int16_t GetState(int32_t c) const;
  int Count() const { return FCount; }
  int Capacity() const { return static_cast<int>(FChars.size()); }

 private:
  std::vector<int32_t> FChars;
  std::vector<int16_t> FStates;
  int FCount = 0;
};

// The token list and the kind run of a finished scanner, kept for the next one in the thread
// (TzqParserState::KeptTokenLists) so that a warm parse allocates neither.
struct TzqSpareTokenLists {
  std::vector<TzqToken> Tokens;
  std::vector<int> Kinds;
};

// Base of the scanners: tokenizes a whole text into its token list (positions in UTF-16 code
// units, lines, columns), folding line ends. One scanner per parse, one thread.
class TzqBaseScanner {
 public:
  TzqBaseScanner();
  virtual ~TzqBaseScanner();
  TzqBaseScanner(const TzqBaseScanner&) = delete;
  TzqBaseScanner& operator=(const TzqBaseScanner&) = delete;

  // Tokenizes the whole text; the list always ends with exactly one end token. The scanner
  // keeps its own copy of the text, which the tokens' texts view until the next Scan.
  void Scan(std::string_view text);
  int GetTokenCount() const { return static_cast<int>(FTokens.size()); }
  // An index outside the list gives the last token (the end token after a Scan). The parser
  // and the tree builders ask for a token at almost every step: the common case is inline.
  const TzqToken& GetToken(int index) const {
    if (static_cast<size_t>(index) < FTokens.size()) return FTokens[static_cast<size_t>(index)];
    return GetTokenOutside(index);
  }
  const std::vector<TzqToken>& Tokens() const { return FTokens; }
  // The kinds of the tokens, in a run of their own for the parser's tests.
  const std::vector<int>& Kinds() const { return FKinds; }
  // Empties the run of kinds, which only the recognition reads, so that a long text's does
  // not stay through the building of its tree; every token then reads as the end token's
  // kind to a parser over the scanner.
  void ReleaseKinds();

  // Whether tokens of this kind are delimited names ("a b", [a b]), which are never a name
  // that may stand without quotes.
  virtual bool IsDelimitedName(int /*kind*/) const { return false; }

  bool SkipComments = true;
  bool SkipIgnorable = true;
  // The server version the provider reads with (its SetupScanner sets it), for dialects
  // whose tokens depend on it; 0 where none does.
  int ServerVersion = 0;

 protected:
  virtual void CheckLiteral(TzqToken& token) = 0;
  virtual void NextToken(TzqToken& token) = 0;
  virtual void InitStartTable() = 0;
  // Must be called by the most derived constructor (a virtual call from the base would not
  // reach the dialect).
  void Init();

  // A byte that is a whole character of its own, read by NextChar's fast path: ASCII but
  // the line ends.
  static bool IsPlainByte(char ch) {
    const unsigned char b = static_cast<unsigned char>(ch);
    return b < 0x80 && b != 10 && b != 13;
  }
  // Moves to the next character: line ends fold to one CR, CR LF counts as one. The
  // common case, a plain ASCII character after another one, is handled here.
  void NextChar() {
    if (PendingLineEnds == 0 && !FSynthetic) {
      const size_t at = Buffer.GetPosition();
      const std::string_view t = Buffer.Text();
      if (at < t.size()) {
        const unsigned char b = static_cast<unsigned char>(t[at]);
        if (IsPlainByte(t[at])) {
          Position += FWidth;
          FWidth = 1;
          FCharStart = at;
          Buffer.SetPositionUnchecked(at + 1);
          CurrentCharAsRead = b;
          CurrentChar = (b >= 'A' && b <= 'Z') ? b + 32 : b;
          return;
        }
      }
    }
    NextCharSlow();
  }
  bool AtEnd() const { return CurrentChar < 0; }
  // Moves on while take(current character) accepts it, and stops at the first character it
  // refuses or at the end; take is asked once per character. As NextChar does one at a time,
  // but a run of plain ASCII characters is read here with the reading state kept in locals
  // and stored once where the run ends.
  template <class Take>
  void TakeWhile(Take&& take) {
    while (CurrentChar >= 0 && take(CurrentChar)) {
      const std::string_view t = Buffer.Text();
      size_t at = Buffer.GetPosition();
      if (PendingLineEnds != 0 || FSynthetic || at >= t.size() || !IsPlainByte(t[at])) {
        NextCharSlow();
        continue;
      }
      const unsigned char* const d = reinterpret_cast<const unsigned char*>(t.data());
      const size_t size = t.size();
      int pos = Position + FWidth;  // of the character at `at`
      for (;;) {
        const unsigned char b = d[at];
        const int32_t c = (b >= 'A' && b <= 'Z') ? b + 32 : b;
        const bool taken = take(c);
        if (!taken || at + 1 >= size || !IsPlainByte(static_cast<char>(d[at + 1]))) {
          Position = pos;
          FWidth = 1;
          FCharStart = at;
          Buffer.SetPositionUnchecked(at + 1);
          CurrentCharAsRead = b;
          CurrentChar = c;
          if (!taken) return;
          NextCharSlow();
          break;
        }
        ++at;
        ++pos;
      }
    }
  }
  // The byte-at-a-time reading of a table machine. Whether the current character is a plain
  // byte (ASCII but the line ends, as NextChar's fast path reads it), and then its offset.
  bool CurrentPlainByte(size_t& at) const {
    const int32_t c = CurrentCharAsRead;
    if (PendingLineEnds != 0 || FSynthetic || c >= 0x80 || c == 10 || c == 13) return false;
    at = FCharStart;
    return true;
  }
  // Makes the byte at `at` the current character, where it and every byte from the current
  // character to it are plain ones.
  void MoveToPlainByte(size_t at) {
    const unsigned char b = static_cast<unsigned char>(Buffer.Text()[at]);
    Position += static_cast<int>(at - FCharStart);
    FWidth = 1;
    FCharStart = at;
    Buffer.SetPositionUnchecked(at + 1);
    CurrentCharAsRead = b;
    CurrentChar = (b >= 'A' && b <= 'Z') ? b + 32 : b;
  }
  // Starts a token at the current character.
  void BeginToken(TzqToken& token) {
    token.Position = Position;
    token.Column = Position - LineStart + 1;
    token.Line = Line;
    FTokenStart = FCharStart;
    FTokenSynthetic = FSynthetic;
  }
  // Sets the token's text to what was consumed since BeginToken.
  void EndToken(TzqToken& token) {
    const size_t length = FCharStart > FTokenStart ? FCharStart - FTokenStart : 0;
    if (FTokenSynthetic)
      EndTokenAfterLineEnd(token, length);
    else
      token.Text = std::string_view(Buffer.Text().data() + FTokenStart, length);
  }
  // Gives the token a text that is not a slice of the source; the scanner keeps it as long
  // as its tokens.
  void SetComposedText(TzqToken& token, std::string text);

  // Reading state saved by comment routines that look ahead.
  struct TReadState {
    int Line, LineStart, Position, Width;
    size_t BufferPos, CharStart;
    int32_t Cur, AsRead;
    bool Synthetic;
  };
  TReadState SaveState() const;
  void RestoreState(const TReadState& s);
  // Skip a "/* */" comment (current character '/') or a "--" comment up to its line end
  // (current character '-'); false, at the same place, when the next character opens none,
  // and false at the end when the text ends inside the comment.
  bool SkipBlockComment();
  bool SkipLineComment();

  TzqStartTable StartTable;
  TzqCharSet IgnoreSet;
  TzqBuffer Buffer;
  int32_t CurrentChar = -1;  // lower case; -1 at the end
  int32_t CurrentCharAsRead = 0xFFFF;
  int Position = -1;  // UTF-16 index of the current character
  int Line = 1;
  int LineStart = 0;
  int PendingLineEnds = 0;

 private:
  void NextCharSlow();
  // GetToken of an index outside the list (or of an empty list).
  const TzqToken& GetTokenOutside(int index) const;
  // EndToken of a token that begins with a line end handed out after a comment.
  void EndTokenAfterLineEnd(TzqToken& token, size_t length);
  std::vector<TzqToken> FTokens;
  std::vector<int> FKinds;
  std::string FText;                  // the text scanned, which the tokens view
  std::deque<std::string> FComposed;  // the tokens' texts that are not slices of FText
  int FWidth = 1;                     // UTF-16 width of the current character
  size_t FCharStart = 0;              // byte offset of the current character
  size_t FTokenStart = 0;             // byte offset where the current token began
  bool FSynthetic = false;            // current character is a line end handed out after a comment
  bool FTokenSynthetic = false;
};

// Lower-case form of one code point (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic).
int32_t zqLowerChar(int32_t c);

// Whether a name written without quotes that ends in byte c is a qualifier when a point and
// digits follow it at once ("t.5" is the column 5 of t): a letter, a digit, "_", "$" or a byte
// of a multi-byte character. After anything else (a quote, NUL, "~", DEL) the point and the
// digits are a number, as ".5" is.
inline bool zqQualifiesBeforePoint(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || c == '$' || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
         (c >= 'A' && c <= 'Z');
}
