#pragma once
// The scanner every dialect uses: a deterministic state machine whose tables the grammar
// generator makes from the scanner section of the dialect's grammar (character classes,
// transitions, accepting kinds, keywords, comments, ignorable characters). A generated
// scanner class passes its tables; a dialect whose tokens the tables cannot describe
// (a closing delimiter that repeats an opening tag, say) declares special characters and
// writes ReadSpecial, or names kinds to complete in FinishToken. One scanner per parse,
// one thread; the tables are constant and shared.
#include <cstdint>

#include "zqBaseScanner.h"

// A range of code points in the scanner tables.
struct TzqScanRange {
  int32_t First, Last;
};
// The start of a run of code points of one class, above 255.
struct TzqScanClassStart {
  int32_t First;  // first code point of a run of one class
  int32_t Class;
};
// A comment form of a scanner: opener, closer, nesting.
struct TzqScanComment {
  const char* Open;   // UTF-8
  const char* Close;  // null: the comment runs to the end of the line
  bool Nested;
  bool BlankAfter;  // the opener counts only before a blank, a control character or the end
};
// One keyword of a scanner's lookup table.
struct TzqScanKeyword {
  const char* Text;  // lower case; null: a free slot
  int Length;
  int Kind;
};

// The generated, constant tables of one dialect's scanner; shared by every scanner of it, any thread.
struct TzqScanTables {
  int Classes, States;
  const uint16_t* LowClass;       // class of each code point 0..255
  const TzqScanClassStart* High;  // code points from 256 on, ascending
  int HighCount;
  const int16_t* Next;         // [state * Classes + class]: next state or -1; state 0 starts
  const int16_t* Accept;       // kind of each state, -1 where no token ends, -2 where a broken
                               // form gives back to the last complete token (BacksUp)
  int ErrorKind;               // a character that starts no token, or an unfinished form
  const TzqScanRange* Ignore;  // ignorable code points {first, last}
  int IgnoreCount;
  const int16_t* Lookup;  // kinds whose tokens go through the keyword lookup
  int LookupCount;
  const int16_t* Finish;  // kinds whose tokens go through FinishToken
  int FinishCount;
  // Kinds whose text must hold a character between its first and last one (delimited
  // names: "" and [] name nothing); such a token without one is an error token.
  const int16_t* NonEmpty;
  int NonEmptyCount;
  const TzqScanComment* Comments;
  int CommentCount;
  const int32_t* Special;  // characters at which ReadSpecial is asked first
  int SpecialCount;
  const TzqScanKeyword* Keywords;  // open addressing on FnvHash of the folded text
  int KeywordSlots;                // a power of two
  bool LowerKeywords;              // the text is folded to lower case before the lookup
  bool BacksUp = false;            // some states are -2: the machine remembers the last complete token

  int ClassOf(int32_t c) const {
    if (c < 256) return LowClass[c];
    int lo = 0, hi = HighCount - 1;
    while (lo < hi) {  // the last range starting at or below c
      int mid = (lo + hi + 1) / 2;
      if (High[mid].First <= c)
        lo = mid;
      else
        hi = mid - 1;
    }
    return High[lo].Class;
  }
};

// FNV-1a over bytes, the hash of the keyword tables.
uint32_t zqFnvHash(const char* data, size_t length);

// See the file comment: the table-driven scanner, one per parse, one thread.
class TzqTableScanner : public TzqBaseScanner {
 public:
  explicit TzqTableScanner(const TzqScanTables& tables);
  const TzqScanTables& ScanTables() const { return FTables; }
  // The kinds declared nonempty are the delimited names.
  bool IsDelimitedName(int kind) const override { return InList(FTables.NonEmpty, FTables.NonEmptyCount, kind); }

 protected:
  void CheckLiteral(TzqToken& token) override;
  void NextToken(TzqToken& token) override;
  // Flags the ignorable characters below 65536 in IgnoreSet; the start states live in the
  // generated tables, so the base start table stays empty.
  void InitStartTable() override;
  // Hooks of dialects with special tokens; the defaults do nothing. ReadSpecial is asked
  // before a comment is skipped, so that a dialect may read a comment of its own there.
  virtual bool ReadSpecial(TzqToken& /*token*/) { return false; }
  virtual void FinishToken(TzqToken& /*token*/) {}
  // A byte offset in the text that a dialect's ReadSpecial keeps from one token to the next
  // (where a form it opened closes); -1 where none is kept. Reset by each Scan's first token.
  int64_t SpecialMark = -1;

 private:
  enum class TComment { None, Skipped, Unterminated };
  // Tries each comment form that opens with the current character.
  TComment SkipComment();
  // Reads the characters of text at the current one; restores the state when they differ.
  bool Opens(const char* text);
  int RunMachine();
  int BackUp(const TReadState& start);
  // The kind lists hold a few kinds; every token is looked up in some of them.
  static bool InList(const int16_t* list, int count, int kind) {
    for (int i = 0; i < count; ++i)
      if (list[i] == kind) return true;
    return false;
  }
  // What the scanner derives from its tables, made once per table for the whole program
  // (see zqTableScanner.cpp): the machine's moves by byte class, the characters that open a
  // special token, a comment or that are skipped, what each kind's tokens go through, and the
  // keyword table in a compact form of its own.
  struct TPlan;
  struct TKeywordSlot;
  static const TPlan& PlanOf(const TzqScanTables& tables);
  static const TPlan* MakePlan(const TzqScanTables& tables);
  // What each token of a kind goes through (the kind lists of the tables), a flag per list;
  // kinds from kFlaggedKinds on are looked up in the lists themselves.
  enum : uint8_t { kLookupKind = 1, kFinishKind = 2, kNonEmptyKind = 4 };
  static constexpr int kFlaggedKinds = 512;
  unsigned KindFlags(int kind) const {
    return kind >= 0 && kind < kFlaggedKinds ? FKindFlags[kind] : ListedKindFlags(kind);
  }
  unsigned ListedKindFlags(int kind) const;
  [[gnu::noinline]] void GeneratedKeywordLookup(TzqToken& token) const;
  bool OpensSpecial(int32_t c) const;
  bool InList32(int32_t c) const;
  // The machine over the plan's moves, a run of plain ASCII characters a byte at a time: the
  // kind of the state it ends in (-1: none, -2: a broken form to give back).
  [[gnu::always_inline]] inline int RunPlan();
  const TzqScanTables& FTables;
  const TPlan* FPlan;
  const uint8_t* FKindFlags;  // the plan's, per kind below kFlaggedKinds
};
