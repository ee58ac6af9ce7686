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

constexpr uint64_t kHighBits = 0x8080808080808080ull;
// The ASCII capitals of a word of ASCII bytes made small, eight at a time.
uint64_t FoldWord(uint64_t w) {
  const uint64_t aboveA = w + 0x3F3F3F3F3F3F3F3Full;  // high bit where the byte >= 'A'
  const uint64_t aboveZ = w + 0x2525252525252525ull;  // high bit where the byte > 'Z'
  return w | (((aboveA & ~aboveZ) & kHighBits) >> 2);
}
// The n bytes of text (1 <= n <= 8) as a word, zero above them, read without going past them.
uint64_t LoadWord(const char* text, size_t n) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  if (n >= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  }
  if (n >= 4) {  // two words of four that overlap
    uint32_t lo, hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + n - 4, 4);
    return lo | (uint64_t(hi) << (8 * (n - 4)));
  }
  return uint64_t(p[0]) | (uint64_t(p[n / 2]) << (8 * (n / 2))) | (uint64_t(p[n - 1]) << (8 * (n - 1)));
}
}  // namespace

// A slot of the compact keyword table: a keyword's first eight bytes and its last eight (zero
// where it has no more than eight), its length and kind. For keywords up to sixteen bytes the
// words compared say the whole text, without a branch per character; the text is read only
// for the middle of a longer one. Made from the generated table, which stays the truth: each
// text takes the kind the generated table's own search finds for it.
struct TzqTableScanner::TKeywordSlot {
  uint64_t First, Last;
  int32_t Kind;
  int16_t Length;   // -1: a free slot, where a search ends
  int16_t Keyword;  // index of the keyword in the generated table
  static uint32_t Hash(uint64_t first, uint64_t last, size_t length, int shift) {
    const uint64_t x = (first ^ (last >> 3) ^ (last << 29) ^ length) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(x >> shift);
  }
};

// See TzqTableScanner::TPlan in the header: derived from the constant tables once.
struct TzqTableScanner::TPlan {
  enum : uint8_t { kCommentByte = 1, kSpecialByte = 2 };
  // The machine's moves, [offset of a state + class], where a state's offset is its number
  // times Stride: the offset of the next state or -1 (no move). Two columns follow the
  // classes: kNotPlain, the column of the bytes that the byte loop leaves to NextChar (line
  // ends, the bytes of longer characters), and the state's kind (the tables' Accept).
  static constexpr int16_t kNotPlain = -2;
  bool ByBytes = false;  // false: the tables are too large for the moves' form; RunMachine reads them
  int Classes = 0, Stride = 0;
  std::vector<int16_t> Moves;
  uint8_t ByteClass[256] = {};  // the class of a byte read as is (its lower case), or Classes
  uint8_t ByteFlags[128] = {};  // ASCII characters opening a comment or a special token
  bool SpecialHigh = false;     // Special holds a character from 128 on
  uint8_t KindFlags[kFlaggedKinds] = {};
  TzqCharSet Ignore;
  std::unique_ptr<TKeywordSlot[]> Keywords;  // null where the generated table is not usable
  int KeywordShift = 64;
  uint32_t KeywordMask = 0;
};

namespace {
// The kind the generated keyword table gives a folded text: open addressing on its hash.
int GeneratedKeywordKind(const TzqScanTables& tables, const char* low, size_t n) {
  const uint32_t mask = static_cast<uint32_t>(tables.KeywordSlots - 1);
  for (uint32_t h = zqFnvHash(low, n) & mask;; h = (h + 1) & mask) {
    const TzqScanKeyword& k = tables.Keywords[h];
    if (!k.Text) return -1;
    if (static_cast<size_t>(k.Length) == n && std::memcmp(k.Text, low, n) == 0) return k.Kind;
  }
}
}  // namespace

const TzqTableScanner::TPlan* TzqTableScanner::MakePlan(const TzqScanTables& tables) {
  auto plan = std::make_unique<TPlan>();
  TPlan& p = *plan;
  // The moves by byte class.
  const int classes = tables.Classes;
  const int stride = classes + 2;
  if (classes > 0 && classes < 255 && tables.States > 0 && int64_t(tables.States) * stride <= 32767) {
    p.ByBytes = true;
    p.Classes = classes;
    p.Stride = stride;
    p.Moves.assign(static_cast<size_t>(tables.States) * stride, -1);
    for (int s = 0; s < tables.States; ++s) {
      int16_t* row = &p.Moves[static_cast<size_t>(s) * stride];
      for (int c = 0; c < classes; ++c) {
        const int next = tables.Next[s * classes + c];
        row[c] = static_cast<int16_t>(next < 0 ? -1 : next * stride);
      }
      row[classes] = TPlan::kNotPlain;
      row[classes + 1] = tables.Accept[s];
    }
    for (int b = 0; b < 256; ++b)
      p.ByteClass[b] = static_cast<uint8_t>(
          b >= 0x80 || b == 10 || b == 13 ? classes : tables.LowClass[b >= 'A' && b <= 'Z' ? b + 32 : b]);
  }
  for (int i = 0; i < tables.CommentCount; ++i) {
    const unsigned char c = static_cast<unsigned char>(tables.Comments[i].Open[0]);
    if (c < 128) p.ByteFlags[c] |= TPlan::kCommentByte;
  }
  for (int i = 0; i < tables.SpecialCount; ++i) {
    const int32_t c = tables.Special[i];
    if (c >= 0 && c < 128)
      p.ByteFlags[c] |= TPlan::kSpecialByte;
    else if (c >= 128)
      p.SpecialHigh = true;
  }
  const auto flag = [&p](const int16_t* list, int count, uint8_t f) {
    for (int i = 0; i < count; ++i)
      if (list[i] >= 0 && list[i] < kFlaggedKinds) p.KindFlags[list[i]] |= f;
  };
  flag(tables.Lookup, tables.LookupCount, kLookupKind);
  flag(tables.Finish, tables.FinishCount, kFinishKind);
  flag(tables.NonEmpty, tables.NonEmptyCount, kNonEmptyKind);
  for (int i = 0; i < tables.IgnoreCount; ++i) p.Ignore.SetRange(tables.Ignore[i].First, tables.Ignore[i].Last);

  // The keywords: each distinct ASCII text of at most 64 bytes, with the kind the generated
  // table finds for it (a text listed twice keeps the kind its search meets first).
  const int slots = tables.KeywordSlots;
  if (tables.Keywords && slots > 0 && (slots & (slots - 1)) == 0) {
    std::vector<int> usable;
    for (int i = 0; i < slots; ++i) {
      const TzqScanKeyword& k = tables.Keywords[i];
      if (!k.Text) continue;
      const size_t length = std::strlen(k.Text);
      if (k.Length <= 0 || static_cast<size_t>(k.Length) != length || length > 64) continue;
      bool ascii = true;
      for (size_t j = 0; j < length; ++j) ascii = ascii && static_cast<unsigned char>(k.Text[j]) < 0x80;
      if (ascii && GeneratedKeywordKind(tables, k.Text, length) == k.Kind) usable.push_back(i);
    }
    size_t size = 16;
    int bits = 4;
    while (size < 2 * usable.size()) {
      size *= 2;
      ++bits;
    }
    p.Keywords = std::make_unique<TKeywordSlot[]>(size);
    p.KeywordShift = 64 - bits;
    p.KeywordMask = static_cast<uint32_t>(size - 1);
    for (size_t i = 0; i < size; ++i) p.Keywords[i] = TKeywordSlot{0, 0, -1, -1, -1};
    for (int i : usable) {
      const TzqScanKeyword& k = tables.Keywords[i];
      const size_t n = static_cast<size_t>(k.Length);
      const uint64_t first = LoadWord(k.Text, n < 8 ? n : 8);
      const uint64_t last = n > 8 ? LoadWord(k.Text + n - 8, 8) : 0;
      uint32_t h = TKeywordSlot::Hash(first, last, n, p.KeywordShift);
      while (p.Keywords[h].Length >= 0) h = (h + 1) & p.KeywordMask;
      p.Keywords[h] = TKeywordSlot{first, last, k.Kind, static_cast<int16_t>(n), static_cast<int16_t>(i)};
    }
  }
  return plan.release();
}

const TzqTableScanner::TPlan& TzqTableScanner::PlanOf(const TzqScanTables& tables) {
  // The generated tables are constant and live as long as the program: their plans are made
  // once and kept as long (never freed, so that a scanner still in use while the program's
  // statics are destroyed reads a valid one). A thread remembers the last one it asked for.
  thread_local const TzqScanTables* lastTables = nullptr;
  thread_local const TPlan* lastPlan = nullptr;
  if (lastTables == &tables) return *lastPlan;
  static std::mutex lock;
  static auto& made = *new std::vector<std::pair<const TzqScanTables*, const TPlan*>>;
  const TPlan* plan = nullptr;
  {
    std::lock_guard<std::mutex> guard(lock);
    for (const auto& m : made)
      if (m.first == &tables) plan = m.second;
    if (!plan) {
      plan = MakePlan(tables);
      made.emplace_back(&tables, plan);
    }
  }
  lastTables = &tables;
  lastPlan = plan;
  return *plan;
}

TzqTableScanner::TzqTableScanner(const TzqScanTables& tables)
    : FTables(tables), FPlan(&PlanOf(tables)), FKindFlags(FPlan->KindFlags) {
  static_assert(sizeof(TKeywordSlot) == 24);
}

void TzqTableScanner::InitStartTable() {
  // The ignorable characters are the plan's; the base's start table and ignore set stay unused.
}

unsigned TzqTableScanner::ListedKindFlags(int kind) const {
  return (InList(FTables.Lookup, FTables.LookupCount, kind) ? kLookupKind : 0) |
         (InList(FTables.Finish, FTables.FinishCount, kind) ? kFinishKind : 0) |
         (InList(FTables.NonEmpty, FTables.NonEmptyCount, kind) ? kNonEmptyKind : 0);
}

bool TzqTableScanner::OpensSpecial(int32_t c) const {
  if (c >= 0 && c < 128) return FPlan->ByteFlags[c] & TPlan::kSpecialByte;
  return FPlan->SpecialHigh && c >= 128 && InList32(c);
}

// Keywords are ASCII: a text holding another character, or longer than any keyword can
// be, keeps its kind.
void TzqTableScanner::CheckLiteral(TzqToken& token) {
  const std::string_view t = token.Text;
  const size_t n = t.size();
  if (n > 64 || n == 0) return;
  const TPlan& plan = *FPlan;
  if (const TKeywordSlot* index = plan.Keywords.get()) {
    const char* const d = t.data();
    uint64_t first = LoadWord(d, n < 8 ? n : 8);
    uint64_t last = n > 8 ? LoadWord(d + n - 8, 8) : 0;
    if ((first | last) & kHighBits) return;
    if (FTables.LowerKeywords) {
      first = FoldWord(first);
      last = FoldWord(last);
    }
    const unsigned char* const fold = FTables.LowerKeywords ? kFoldLower.Map : kFoldNone.Map;
    for (uint32_t h = TKeywordSlot::Hash(first, last, n, plan.KeywordShift);; h = (h + 1) & plan.KeywordMask) {
      const TKeywordSlot& k = index[h];
      if (k.First == first && k.Last == last && static_cast<size_t>(k.Length) == n) {
        // The bytes between the first eight and the last eight of a longer text.
        const char* const text = FTables.Keywords[k.Keyword].Text;
        size_t i = 8;
        while (i + 8 < n && static_cast<char>(fold[static_cast<unsigned char>(d[i])]) == text[i]) ++i;
        if (i + 8 >= n) {
          token.Kind = k.Kind;
          return;
        }
      } else if (k.Length < 0) {
        return;
      }
    }
  }
  GeneratedKeywordLookup(token);
}

// CheckLiteral through the generated table itself, where the plan has no keyword table.
void TzqTableScanner::GeneratedKeywordLookup(TzqToken& token) const {
  const std::string_view t = token.Text;
  const size_t n = t.size();
  char low[64];
  // The folded text; the case of a letter is folded through a table, without a branch, as
  // words mix cases unpredictably.
  const unsigned char* const fold = FTables.LowerKeywords ? kFoldLower.Map : kFoldNone.Map;
  unsigned high = 0;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char b = static_cast<unsigned char>(t[i]);
    high |= b;
    low[i] = static_cast<char>(fold[b]);
  }
  if (high >= 0x80 || !FTables.Keywords || FTables.KeywordSlots <= 0) return;
  const int kind = GeneratedKeywordKind(FTables, low, n);
  if (kind >= 0) token.Kind = kind;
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
  const TPlan& plan = *FPlan;
  for (;;) {
    if (SkipIgnorable) TakeWhile([&plan](int32_t c) { return plan.Ignore.Contains(c); });
    const int32_t c = CurrentChar;
    if (c >= 0 && c < 128 ? plan.ByteFlags[c] == 0 : !plan.SpecialHigh) break;  // the common case
    if (OpensSpecial(c)) {
      BeginToken(token);
      if (ReadSpecial(token)) return;
    }
    if (SkipComments && c >= 0 && c < 128 && (plan.ByteFlags[c] & TPlan::kCommentByte)) {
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
    token.Text = {};
    return;
  }
  int kind;
  if (!plan.ByBytes) {
    kind = RunMachine();
  } else if (!FTables.BacksUp) {
    kind = RunPlan();
    if (kind < 0) kind = FTables.ErrorKind;
  } else {
    const TReadState start = SaveState();
    kind = RunPlan();
    if (kind == -2) kind = BackUp(start);
    if (kind < 0) kind = FTables.ErrorKind;
  }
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

// RunMachine over the plan's moves: a run of plain characters is read a byte at a time with
// the reading state kept in locals, the moves giving the next state's offset at once; a line
// end or a character beyond ASCII is read by NextChar and moved on by its class.
int TzqTableScanner::RunPlan() {
  const TzqScanTables& tables = FTables;
  const TPlan& plan = *FPlan;
  const int16_t* const moves = plan.Moves.data();
  const uint8_t* const byteClass = plan.ByteClass;
  const std::string_view text = Buffer.Text();
  const unsigned char* const d = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  int off = 0;  // the start state's; no move leads back to it
  for (;;) {
    size_t at;
    if (CurrentPlainByte(at)) {
      int next;
      for (;;) {
        next = moves[off + byteClass[d[at]]];
        if (next < 0) break;
        off = next;
        if (++at == size) break;
      }
      if (next == -1) {       // the machine has no move on the byte at `at`, a plain one
        if (off == 0) break;  // the first character: taken alone
        MoveToPlainByte(at);
        return moves[off + plan.Classes + 1];
      }
      // The byte at `at` ends the text or is not a plain one: the last plain byte taken
      // becomes the current character and NextChar reads on.
      MoveToPlainByte(at - 1);
      NextChar();
      if (next >= 0) return moves[off + plan.Classes + 1];  // the end of the text
      continue;
    }
    if (CurrentChar < 0) return moves[off + plan.Classes + 1];
    const int next = moves[off + tables.ClassOf(CurrentChar)];
    if (next < 0) {
      if (off == 0) break;
      return moves[off + plan.Classes + 1];
    }
    off = next;
    NextChar();
  }
  NextChar();
  return -1;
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
