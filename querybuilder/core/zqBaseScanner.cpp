/*
 * Turns a UTF-8 text into a token list that ends with an end token, and builds the errors that
 * point at a token. Scan copies the text, primes the first character and calls the dialect's
 * NextToken until it reports kind 0. NextToken works through the character reader here, which
 * folds line ends, lowers case and counts lines and UTF-16 positions. The comment skippers leave
 * their line ends in PendingLineEnds, and the reader then hands them out as carriage returns.
 * Token storage passes from a finished scanner to the next one in the thread.
 */
#include "zqBaseScanner.h"

#include "TextUtils.h"
#include "zqParserState.h"

// A long text has about a token per byte, all of them kept through the parse.
static_assert(sizeof(TzqToken) <= 32);

namespace {
const char* const kUnexpectedTokenAt = " Unexpected token \"%s\" at line %d, pos %d";
const char* const kUnexpectedToken = " Unexpected token \"%s\"";
}  // namespace

EzqSQLError::EzqSQLError(const std::string& full, int pos, int col, int line, std::string tokenText)
    : Exception(full), Position(pos), Column(col), Line(line), TokenText(std::move(tokenText)) {}

// The template is formatted on its own and appended, so a "%" in the message stays as it is.
EzqSQLError::EzqSQLError(const std::string& message, const TzqToken* token)
    : Exception(token ? message + "\r\n" +
                            Format(kUnexpectedTokenAt, std::string(token->Text), token->Line, token->Column)
                      : message) {
  if (token) {
    Position = token->Position;
    Column = token->Column;
    Line = token->Line;
    // Copied into a string of its own, since the error outlives the scanner that the token's view
    // points into.
    TokenText = token->Text;
  }
}

EzqSQLError EzqSQLError::CreateWithTokenText(const std::string& message, const std::string& tokenText) {
  return EzqSQLError(message + "\r\n" + Format(kUnexpectedToken, tokenText), -1, -1, 0, tokenText);
}

EzqSQLError EzqSQLError::CreateAt(const std::string& message, const std::string& detail, const TzqToken& token) {
  return EzqSQLError(message + "\r\n" + detail +
                         Format(" near \"%s\" at line %d, pos %d", std::string(token.Text), token.Line, token.Column),
                     token.Position, token.Column, token.Line, std::string(token.Text));
}

// Holds a view, not a copy: the bytes must stay in place while the buffer reads them.
void TzqBuffer::SetText(std::string_view text) {
  FText = text;
  FPos = 0;
}

int32_t TzqBuffer::Read() {
  if (FPos >= FText.size()) return -1;
  unsigned char b = static_cast<unsigned char>(FText[FPos]);
  if (b < 0x80) {
    ++FPos;
    return b;
  }
  return static_cast<int32_t>(NextUtf8(FText, FPos));
}

int32_t TzqBuffer::Peek() const {
  // Decoding moves this copy of the position, so the read position stays put.
  size_t p = FPos;
  if (p >= FText.size()) return -1;
  return static_cast<int32_t>(NextUtf8(FText, p));
}

std::string TzqBuffer::GetSubString(size_t from, size_t to) const {
  if (to > FText.size()) to = FText.size();
  if (from >= to) return {};
  return std::string(FText.substr(from, to - from));
}

void TzqCharSet::SetFlag(int32_t c, bool value) {
  if (c < 0 || c >= 65536) return;
  uint64_t* bits = FLow;
  if (c >= 256) {
    if (!FHigh) {
      // Clearing a flag in a table that was never made needs no work, so the 8 KB table is not
      // allocated for it.
      if (!value) return;
      FHigh = std::make_unique<uint64_t[]>(65536 / 64);
    }
    bits = FHigh.get();
  }
  if (value)
    bits[c >> 6] |= uint64_t(1) << (c & 63);
  else
    bits[c >> 6] &= ~(uint64_t(1) << (c & 63));
}

// Goes bit by bit to a word boundary, then by whole words, then bit by bit again. For 60..200 that
// is 60..63, the words 64..127 and 128..191, then 192..200. Flags beyond 65535 are ignored.
void TzqCharSet::SetRange(int32_t first, int32_t last) {
  if (first < 0) first = 0;
  int32_t c = first;
  for (; c <= last && c < 256 && (c & 63); ++c) FLow[c >> 6] |= uint64_t(1) << (c & 63);
  for (; c + 63 <= last && c < 256; c += 64) FLow[c >> 6] = ~uint64_t(0);
  for (; c <= last && c < 65536; ++c) SetFlag(c, true);
}

void TzqStartTable::SetState(int32_t c, int16_t state) {
  for (int i = 0; i < FCount; ++i)
    if (FChars[i] == c) {
      FStates[i] = state;
      return;
    }
  // The vectors grow 32 entries at a time, so their size is the capacity and FCount the entries in
  // use. A search past FCount would find zero filler and take it for character 0.
  if (FCount == static_cast<int>(FChars.size())) {
    FChars.resize(FChars.size() + 32);
    FStates.resize(FStates.size() + 32);
  }
  FChars[FCount] = c;
  FStates[FCount] = state;
  ++FCount;
}

int16_t TzqStartTable::GetState(int32_t c) const {
  for (int i = 0; i < FCount; ++i)
    if (FChars[i] == c) return FStates[i];
  return DefaultState;
}

int32_t zqLowerChar(int32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130) return 'i';
    // In these two runs the capitals are odd (0x141 gives 0x142); in the rest of the block they
    // are even (0x100 gives 0x101).
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
    if (c == 0x178) return 0xFF;
    if (c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c & 1) ? c : c + 1;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

namespace {
// Token lists of finished scanners, kept per thread with their capacity: a parse makes a
// scanner, and a token list allocated anew each time is also a large allocation, which makes
// the allocator merge all its small free blocks at every parse.
constexpr size_t kKeptTokenLists = 4;
constexpr size_t kKeptTokenCapacity = 1 << 16;  // a list grown larger by a huge text is dropped

}  // namespace

TzqBaseScanner::TzqBaseScanner() {
  IgnoreSet.SetFlag(32, true);
  auto& spare = TzqParserState::KeptTokenLists();
  if (!spare.empty()) {
    FTokens = std::move(spare.back().Tokens);
    FKinds = std::move(spare.back().Kinds);
    spare.pop_back();
  }
}

TzqBaseScanner::~TzqBaseScanner() {
  auto& spare = TzqParserState::KeptTokenLists();
  if (spare.size() < kKeptTokenLists && FTokens.capacity() <= kKeptTokenCapacity &&
      FKinds.capacity() <= kKeptTokenCapacity) {
    // Emptied before being kept, because the tokens view FText, which dies with this scanner.
    FTokens.clear();
    FKinds.clear();
    spare.push_back({std::move(FTokens), std::move(FKinds)});
  }
}

void TzqBaseScanner::Init() {
  InitStartTable();
}

const TzqToken& TzqBaseScanner::GetTokenOutside(int /*index*/) const {
  // Static, so the reference returned for an empty list stays valid.
  static const TzqToken kEnd{0, 0, 1, 1, "EOF"};
  if (FTokens.empty()) return kEnd;
  return FTokens.back();
}

void TzqBaseScanner::Scan(std::string_view text) {
  FText.assign(text);  // first: the text may be one of the last scan's tokens
  FComposed.clear();
  Buffer.SetText(FText);
  // One width before the start, so that the first NextChar lands on position 0.
  Position = -1;
  FWidth = 1;
  Line = 1;
  LineStart = 0;
  // FSynthetic may still be set from the last scan; the first NextChar then takes the slow path,
  // which clears it.
  PendingLineEnds = 0;
  FCharStart = 0;
  NextChar();
  FTokens.clear();
  FTokens.reserve(FText.size() / 3 + 2);
  for (;;) {
    FTokens.emplace_back();
    NextToken(FTokens.back());
    if (FTokens.back().Kind == 0) break;
  }
  FTokens.back().Text = "EOF";
  // A long text's list grew by doubling: the room it did not use goes back now, as the
  // list lives through the whole parse, its largest part included (the tree's making).
  if (FTokens.capacity() > (1u << 16) && FTokens.capacity() - FTokens.size() > FTokens.size() / 8)
    FTokens.shrink_to_fit();
  FKinds.resize(FTokens.size());
  for (size_t i = 0; i < FTokens.size(); ++i) FKinds[i] = FTokens[i].Kind;
  // Drops just the reader's view; FText stays, since the tokens point into it.
  Buffer.SetText({});
}

void TzqBaseScanner::ReleaseKinds() {
  // A swap frees the storage, while clear keeps it for the destructor to pass on.
  if (FKinds.capacity() > kKeptTokenCapacity)
    std::vector<int>().swap(FKinds);
  else
    FKinds.clear();
}

void TzqBaseScanner::NextCharSlow() {
  // Position and Line stay as they are: the comment's line ends were counted when it was read.
  if (PendingLineEnds > 0) {
    --PendingLineEnds;
    CurrentChar = 13;
    CurrentCharAsRead = 13;
    FCharStart = Buffer.GetPosition();
    FSynthetic = true;
    return;
  }
  FSynthetic = false;
  Position += FWidth;
  FCharStart = Buffer.GetPosition();
  int32_t c = Buffer.Read();
  FWidth = c >= 0x10000 ? 2 : 1;
  if (c == 13) {
    if (Buffer.Peek() == 10) {
      Buffer.Read();
      FWidth = 2;
    }
  } else if (c == 10 && Buffer.Peek() != 13) {
    c = 13;  // a line feed followed by a carriage return stays a line feed; the CR counts
  }
  if (c == 13) {
    ++Line;
    // In "a", CR LF, "b" the line end is at 1 with width 2, so LineStart becomes 3 and "b", at
    // position 3, gets column 1.
    LineStart = Position + FWidth;
  }
  if (c < 0) {
    CurrentChar = -1;
    // Not below 0x80, so CurrentPlainByte refuses the end of the text.
    CurrentCharAsRead = 0xFFFF;
    return;
  }
  CurrentCharAsRead = c;
  CurrentChar = zqLowerChar(c);
}

void TzqBaseScanner::EndTokenAfterLineEnd(TzqToken& token, size_t length) {
  // The line end handed out has no byte at FTokenStart, so it is put in front of the slice.
  std::string text("\r");
  text.append(Buffer.Text().data() + FTokenStart, length);
  SetComposedText(token, std::move(text));
}

void TzqBaseScanner::SetComposedText(TzqToken& token, std::string text) {
  // A deque does not move its elements when it grows at the end, so earlier tokens' views stay
  // valid.
  token.Text = FComposed.emplace_back(std::move(text));
}

TzqBaseScanner::TReadState TzqBaseScanner::SaveState() const {
  // PendingLineEnds is left out: pending ones are handed out before another character is read, so
  // it is 0 when a comment's opening character is current.
  return TReadState{Line,       LineStart,   Position,          FWidth,    Buffer.GetPosition(),
                    FCharStart, CurrentChar, CurrentCharAsRead, FSynthetic};
}

void TzqBaseScanner::RestoreState(const TReadState& s) {
  Line = s.Line;
  LineStart = s.LineStart;
  Position = s.Position;
  FWidth = s.Width;
  Buffer.SetPosition(s.BufferPos);
  FCharStart = s.CharStart;
  CurrentChar = s.Cur;
  CurrentCharAsRead = s.AsRead;
  FSynthetic = s.Synthetic;
}

bool TzqBaseScanner::SkipBlockComment() {
  TReadState saved = SaveState();
  NextChar();
  if (CurrentChar != '*') {
    RestoreState(saved);
    return false;
  }
  NextChar();
  for (;;) {
    if (CurrentChar < 0) return false;
    if (CurrentChar == '*') {
      NextChar();
      if (CurrentChar == '/') break;
      continue;
    }
    NextChar();
  }
  // A comment over three lines leaves two line ends to hand out.
  PendingLineEnds = Line - saved.Line;
  NextChar();
  return true;
}

bool TzqBaseScanner::SkipLineComment() {
  TReadState saved = SaveState();
  NextChar();
  if (CurrentChar != '-') {
    RestoreState(saved);
    return false;
  }
  for (;;) {
    NextChar();
    if (CurrentChar < 0) return false;
    if (CurrentChar == 13) break;
  }
  // The line end that closed the comment is already consumed, so it is handed out again as the
  // next character.
  PendingLineEnds = Line - saved.Line;
  NextChar();
  return true;
}
