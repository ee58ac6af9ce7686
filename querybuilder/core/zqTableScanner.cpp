#include "zqTableScanner.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

uint32_t zqFnvHash(const char* data, size_t length) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < length; ++i) {
    h ^= static_cast<unsigned char>(data[i]);
    h *= 16777619u;
  }
  return h;
}

// A slot of the compact keyword table, at the same place as in the generated table: the
// keyword's hash and kind, and in one word its first kHead bytes (zero after a shorter text)
// with its length in the top byte. A word is told from the slot's keyword by comparing two
// numbers, without a branch per character; the generated slot and the keyword's text, which
// lie elsewhere in memory, are read only for the rest of a keyword longer than kHead.
struct TzqTableScanner::TKeywordSlot {
  static constexpr size_t kHead = 7;
  static constexpr uint64_t kFree = 0xFE;   // top byte of a free slot: the search ends there
  static constexpr uint64_t kNever = 0xFF;  // top byte of a keyword no token text can equal
  uint32_t Hash;
  int32_t Kind;
  uint64_t Head;
  // The head word of a text of length bytes (at most 64), taken from its first bytes.
  static uint64_t HeadOf(const char* text, size_t length) {
    uint64_t w = 0;
    for (size_t i = 0; i < length && i < kHead; ++i) w |= uint64_t(static_cast<unsigned char>(text[i])) << (8 * i);
    return w | (uint64_t(length) << 56);
  }
};

const TzqTableScanner::TKeywordSlot* TzqTableScanner::KeywordIndex(const TzqScanTables& tables) {
  // The generated tables are constant and live as long as the program: their indexes are
  // made once and kept as long (never freed, so that a scanner still in use while the
  // program's statics are destroyed reads a valid one).
  static std::mutex lock;
  static auto& made = *new std::vector<std::pair<const TzqScanKeyword*, std::unique_ptr<TKeywordSlot[]>>>;
  const int slots = tables.KeywordSlots;
  if (!tables.Keywords || slots <= 0 || (slots & (slots - 1)) != 0) return nullptr;
  std::lock_guard<std::mutex> guard(lock);
  for (const auto& m : made)
    if (m.first == tables.Keywords) return m.second.get();
  auto index = std::make_unique<TKeywordSlot[]>(static_cast<size_t>(slots));
  for (int i = 0; i < slots; ++i) {
    const TzqScanKeyword& k = tables.Keywords[i];
    TKeywordSlot& s = index[i];
    s = TKeywordSlot{0, -1, TKeywordSlot::kFree << 56};
    if (!k.Text) continue;
    s.Kind = k.Kind;
    const size_t length = std::strlen(k.Text);
    // A token text longer than 64 bytes is never looked up; a length that is not the text's
    // own matched nothing either.
    if (k.Length < 0 || static_cast<size_t>(k.Length) != length || length > 64) {
      s.Head = TKeywordSlot::kNever << 56;
      continue;
    }
    s.Hash = zqFnvHash(k.Text, length);
    s.Head = TKeywordSlot::HeadOf(k.Text, length);
  }
  made.emplace_back(tables.Keywords, std::move(index));
  return made.back().second.get();
}

TzqTableScanner::TzqTableScanner(const TzqScanTables& tables) : FTables(tables) {
  static_assert(sizeof(TKeywordSlot) == 16);
  FKeywordIndex = KeywordIndex(tables);
  for (int i = 0; i < tables.CommentCount; ++i) {
    const unsigned char c = static_cast<unsigned char>(tables.Comments[i].Open[0]);
    if (c < 128) FCommentStart[c >> 6] |= uint64_t(1) << (c & 63);
  }
  for (int i = 0; i < tables.SpecialCount; ++i) {
    const int32_t c = tables.Special[i];
    if (c >= 0 && c < 128)
      FSpecialStart[c >> 6] |= uint64_t(1) << (c & 63);
    else if (c >= 128)
      FSpecialHigh = true;
  }
  const auto flag = [this](const int16_t* list, int count, uint8_t f) {
    for (int i = 0; i < count; ++i)
      if (list[i] >= 0 && list[i] < kFlaggedKinds) FKindFlags[list[i]] |= f;
  };
  flag(tables.Lookup, tables.LookupCount, kLookupKind);
  flag(tables.Finish, tables.FinishCount, kFinishKind);
  flag(tables.NonEmpty, tables.NonEmptyCount, kNonEmptyKind);
}

void TzqTableScanner::InitStartTable() {
  for (int i = 0; i < FTables.IgnoreCount; ++i) IgnoreSet.SetRange(FTables.Ignore[i].First, FTables.Ignore[i].Last);
}

namespace {
// Byte maps of the keyword lookup: ASCII letters to lower case, and no change.
struct TByteMap {
  unsigned char Map[256];
};
constexpr TByteMap MakeByteMap(bool lower) {
  TByteMap m{};
  for (int b = 0; b < 256; ++b) m.Map[b] = static_cast<unsigned char>(lower && b >= 'A' && b <= 'Z' ? b + 32 : b);
  return m;
}
constexpr TByteMap kFoldLower = MakeByteMap(true);
constexpr TByteMap kFoldNone = MakeByteMap(false);
}  // namespace

// Keywords are ASCII: a text holding another character, or longer than any keyword can
// be, keeps its kind.
void TzqTableScanner::CheckLiteral(TzqToken& token) {
  const std::string& t = token.Text;
  const size_t n = t.size();
  char low[64 + 8];
  if (n > 64) return;
  // The folded text and its hash (as zqFnvHash makes it) in one pass; the case of a letter
  // is folded through a table, without a branch, as words mix cases unpredictably.
  const unsigned char* const fold = FTables.LowerKeywords ? kFoldLower.Map : kFoldNone.Map;
  uint32_t hash = 2166136261u;
  unsigned high = 0;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char b = static_cast<unsigned char>(t[i]);
    high |= b;
    const unsigned c = fold[b];
    low[i] = static_cast<char>(c);
    hash = (hash ^ c) * 16777619u;
  }
  if (high >= 0x80) return;
  const uint32_t mask = static_cast<uint32_t>(FTables.KeywordSlots - 1);
  if (const TKeywordSlot* index = FKeywordIndex) {
    std::memset(low + n, 0, 8);
    uint64_t head;
    std::memcpy(&head, low, 8);
    head = (head & ((uint64_t(1) << 56) - 1)) | (uint64_t(n) << 56);
    for (uint32_t h = hash & mask;; h = (h + 1) & mask) {
      const TKeywordSlot& k = index[h];
      if (k.Hash == hash && k.Head == head) {
        if (n <= TKeywordSlot::kHead || std::memcmp(FTables.Keywords[h].Text + TKeywordSlot::kHead,
                                                    low + TKeywordSlot::kHead, n - TKeywordSlot::kHead) == 0) {
          token.Kind = k.Kind;
          return;
        }
      } else if ((k.Head >> 56) == TKeywordSlot::kFree) {
        return;
      }
    }
  }
  for (uint32_t h = hash & mask;; h = (h + 1) & mask) {
    const TzqScanKeyword& k = FTables.Keywords[h];
    if (!k.Text) return;
    if (static_cast<size_t>(k.Length) == n) {
      size_t i = 0;  // keywords are short: compared here rather than by a call
      while (i < n && k.Text[i] == low[i]) ++i;
      if (i == n) {
        token.Kind = k.Kind;
        return;
      }
    }
  }
}

bool TzqTableScanner::Opens(const char* text) {
  // text is ASCII in every grammar so far; its first character is the current one.
  TReadState saved = SaveState();
  for (const char* p = text + 1; *p; ++p) {
    NextChar();
    if (CurrentChar != static_cast<unsigned char>(*p)) {
      RestoreState(saved);
      return false;
    }
  }
  return true;
}

TzqTableScanner::TComment TzqTableScanner::SkipComment() {
  for (int i = 0; i < FTables.CommentCount; ++i) {
    const TzqScanComment& c = FTables.Comments[i];
    if (CurrentChar != static_cast<unsigned char>(c.Open[0])) continue;
    const int startLine = Line;
    const TReadState before = SaveState();
    if (!Opens(c.Open)) continue;
    if (c.BlankAfter) {  // MySQL's "--": "a--b" is a minus twice, "a-- b" a comment
      const TReadState at = SaveState();
      NextChar();
      const bool blank = CurrentChar <= 32;  // the end of the text too
      RestoreState(at);
      if (!blank) {
        RestoreState(before);
        continue;
      }
    }
    if (!c.Close) {  // to the end of the line; the end of the text ends it too
      for (;;) {
        NextChar();
        if (CurrentChar < 0) return TComment::Skipped;
        if (CurrentChar == 13) break;
      }
    } else {
      const int32_t close0 = static_cast<unsigned char>(c.Close[0]);
      const int32_t close1 = c.Close[1] ? static_cast<unsigned char>(c.Close[1]) : -1;
      const int32_t open0 = static_cast<unsigned char>(c.Open[0]);
      const int32_t open1 = c.Open[1] ? static_cast<unsigned char>(c.Open[1]) : -1;
      int depth = 1;
      NextChar();
      for (;;) {
        if (CurrentChar < 0) return TComment::Unterminated;
        if (CurrentChar == close0) {
          if (close1 < 0) {
            if (--depth == 0) break;
            NextChar();
            continue;
          }
          NextChar();
          if (CurrentChar == close1) {
            if (--depth == 0) break;
            NextChar();
          }
          continue;  // the character after the first one is tested again ("**/")
        }
        if (c.Nested && CurrentChar == open0) {
          NextChar();
          if (open1 < 0 || CurrentChar == open1) {
            ++depth;
            if (open1 >= 0) NextChar();
          }
          continue;
        }
        NextChar();
      }
    }
    PendingLineEnds = Line - startLine;
    NextChar();
    return TComment::Skipped;
  }
  return TComment::None;
}

void TzqTableScanner::NextToken(TzqToken& token) {
  if (Position <= 0) SpecialMark = -1;  // the first token of a text
  for (;;) {
    if (SkipIgnorable) TakeWhile([this](int32_t c) { return IgnoreSet.Contains(c); });
    if (OpensSpecial(CurrentChar)) {
      BeginToken(token);
      if (ReadSpecial(token)) return;
    }
    if (SkipComments && OpensComment(CurrentChar)) {
      BeginToken(token);
      TComment r = SkipComment();
      if (r == TComment::Skipped) continue;
      if (r == TComment::Unterminated) {  // the rest of the text, from the comment's start
        EndToken(token);
        token.Kind = FTables.ErrorKind;
        return;
      }
    }
    break;
  }
  BeginToken(token);
  if (CurrentChar < 0) {
    token.Kind = 0;
    token.Text.clear();
    return;
  }
  int kind = RunMachine();
  EndToken(token);
  unsigned flags = KindFlags(kind);
  if ((flags & kNonEmptyKind) && token.Text.size() <= 2) {
    kind = FTables.ErrorKind;
    flags = KindFlags(kind);
  }
  token.Kind = kind;
  if (flags & kLookupKind) CheckLiteral(token);
  if (flags & kFinishKind) FinishToken(token);
}

bool TzqTableScanner::InList32(int32_t c) const {
  for (int i = 0; i < FTables.SpecialCount; ++i)
    if (FTables.Special[i] == c) return true;
  return false;
}

// The first character is always taken; then characters while the machine has a move.
int TzqTableScanner::RunMachine() {
  const TzqScanTables& tables = FTables;
  const int classes = tables.Classes;
  const int16_t* const moves = tables.Next;
  TReadState start{};
  if (tables.BacksUp) start = SaveState();
  int state = moves[tables.ClassOf(CurrentChar)];
  NextChar();
  if (state < 0) return tables.ErrorKind;
  TakeWhile([&](int32_t c) {
    const int next = moves[state * classes + tables.ClassOf(c)];
    if (next < 0) return false;
    state = next;
    return true;
  });
  const int kind = tables.Accept[state];
  if (kind == -2) return BackUp(start);
  return kind < 0 ? FTables.ErrorKind : kind;
}

// A form that gives back what it read broke off: the token is read again from its start,
// and ends where the last complete token ended.
int TzqTableScanner::BackUp(const TReadState& start) {
  RestoreState(start);
  const int classes = FTables.Classes;
  int state = FTables.Next[FTables.ClassOf(CurrentChar)];
  NextChar();
  int lastKind = FTables.Accept[state];
  TReadState last = SaveState();
  for (;;) {
    const int32_t c = CurrentChar;
    if (c < 0) break;
    const int next = FTables.Next[state * classes + FTables.ClassOf(c)];
    if (next < 0) break;
    state = next;
    NextChar();
    if (FTables.Accept[state] >= 0) {
      lastKind = FTables.Accept[state];
      last = SaveState();
    }
  }
  if (FTables.Accept[state] != -2 || lastKind < 0)
    return FTables.Accept[state] < 0 ? FTables.ErrorKind : FTables.Accept[state];
  RestoreState(last);
  return lastKind;
}
