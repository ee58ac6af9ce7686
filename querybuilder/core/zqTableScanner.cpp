#include "zqTableScanner.h"

#include <cstring>

uint32_t zqFnvHash(const char* data, size_t length) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < length; ++i) {
    h ^= static_cast<unsigned char>(data[i]);
    h *= 16777619u;
  }
  return h;
}

TzqTableScanner::TzqTableScanner(const TzqScanTables& tables) : FTables(tables) {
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

// Keywords are ASCII: a text holding another character, or longer than any keyword can
// be, keeps its kind.
void TzqTableScanner::CheckLiteral(TzqToken& token) {
  const std::string& t = token.Text;
  char low[64];
  if (t.size() > sizeof low) return;
  // The folded text and its hash (as zqFnvHash makes it) in one pass.
  const bool lower = FTables.LowerKeywords;
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < t.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    if (c >= 0x80) return;
    if (lower && c >= 'A' && c <= 'Z') c += 32;
    low[i] = static_cast<char>(c);
    hash = (hash ^ c) * 16777619u;
  }
  const uint32_t mask = static_cast<uint32_t>(FTables.KeywordSlots - 1);
  for (uint32_t h = hash & mask;; h = (h + 1) & mask) {
    const TzqScanKeyword& k = FTables.Keywords[h];
    if (!k.Text) return;
    if (static_cast<size_t>(k.Length) == t.size()) {
      size_t i = 0;  // keywords are short: compared here rather than by a call
      while (i < t.size() && k.Text[i] == low[i]) ++i;
      if (i == t.size()) {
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
