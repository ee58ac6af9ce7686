#pragma once
// MySQL statement lexer: turns the text of one statement into the token codes
// of the definition parser's grammar (uMyParserConsts.y), the way the server's
// own lexer does, always in the SQL mode "ANSI". One lexer serves one parse and
// one thread; the shared keyword, function and character-set lists are built
// once per process and only read.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "StringList.h"

// Character classes of the 8-bit text. Text is UTF-8: every byte of 128 and
// above counts as a (lower-case) letter, as a code page's letters do.
class TCharset {
 public:
  enum : uint8_t {
    cfUpper = 1,
    cfLower = 2,
    cfDigit = 4,
    cfSpace = 8,
    cfPunct = 16,
    cfControl = 32,
    cfBlank = 64,
    cfHex = 128
  };

  TCharset();
  void SetCodePage(uint32_t codePage);
  uint32_t CodePage() const { return FCodePage; }
  uint8_t CharsetId() const { return FCharsetId; }
  uint8_t Flags(unsigned char c) const { return FFlags[c]; }

  std::u16string ToWide(const std::string& s) const;
  std::string FromWide(const std::u16string& s) const;

  bool IsAlpha(unsigned char c) const { return FFlags[c] & (cfUpper | cfLower); }
  bool IsDigit(unsigned char c) const { return FFlags[c] & cfDigit; }
  bool IsHexDigit(unsigned char c) const { return FFlags[c] & cfHex; }
  bool IsGraph(unsigned char c) const { return FFlags[c] & (cfUpper | cfLower | cfDigit | cfPunct); }
  bool IsUpper(unsigned char c) const { return FFlags[c] & cfUpper; }
  bool IsLower(unsigned char c) const { return FFlags[c] & cfLower; }
  static bool IsAlphaW(char16_t c);
  static bool IsUpperW(char16_t c);

  // ASCII letters are shifted; a text with a byte of 128 or above goes through
  // the Unicode case mapping as a whole.
  std::string UpperCase(const std::string& s) const;
  std::string LowerCase(const std::string& s) const;

 private:
  uint32_t FCodePage = 65001;
  uint8_t FCharsetId = 1;
  std::array<uint8_t, 256> FFlags{};
};

// Sorted string list compared by character codes, whatever CaseSensitive says.
class TCSStringList : public TStringList {
 public:
  TCSStringList();
  void SetCaseSensitive(bool) {}
};

// Builds a sorted list from packed entries: a word (characters above code 32)
// directly followed by the high and the low byte of its token code, which is
// stored as the entry's object. A duplicate word raises Exception.
std::unique_ptr<TCSStringList> CreateKeywordList(const std::string& packed);

// The token code stored with an entry of a list made by CreateKeywordList.
int KeywordCode(const TStringList& list, int index);

bool IsCharsetName(const std::string& name);

// The shared lookup lists (built on first use, then only read).
const TCSStringList& MyKeywordList();
const TCSStringList& MyFunctionList();
const TCSStringList& MyCharsetList();

class TMyLexer {
 public:
  // Token codes the lexer produces itself (besides single characters and the
  // keyword and function codes of its lists).
  enum : int {
    tkNone = 0,
    tkEnd = 258,
    tkInvalid = 259,
    tkAndAnd = 271,
    tkDecimal = 365,
    tkFloat = 428,
    tkHex = 466,
    tkIdent = 473,
    tkQuotedIdent = 475,
    tkHostName = 515,
    tkLongNum = 534,
    tkNationalString = 594,
    tkNotHigh = 602,
    tkNot = 603,
    tkNullEscape = 608,
    tkNum = 609,
    tkConcat = 621,
    tkOrOr = 623,
    tkAssign = 712,
    tkString = 765,
    tkULongLongNum = 786,
    tkCharsetIntroducer = 791,
  };

  static constexpr uint32_t smPipesAsConcat = 0x2;
  static constexpr uint32_t smAnsiQuotes = 0x4;
  static constexpr uint32_t smIgnoreSpace = 0x8;
  static constexpr uint32_t smNoBackslashEscapes = 0x100000;
  static constexpr uint32_t smHighNotPrecedence = 0x20000000;

  TMyLexer();

  void SetText(const std::string& s);
  int NextToken();
  std::string TokenText() const;
  int TokenStart() const { return FTokenStart; }
  int TokenEnd() const { return FTokenEnd ? FTokenEnd : FPos; }
  int LastToken() const { return FLastToken; }

  // Comma-separated mode names; each known name ORs its bits, others are ignored.
  void SetSqlMode(const std::string& modes);
  bool HasMode(int bit) const { return bit >= 0 && bit < 32 && (FSqlMode >> bit) & 1u; }
  uint32_t SqlMode() const { return FSqlMode; }

  const TCharset& Charset() const { return *FCharset; }

 private:
  unsigned char Peek(int ahead = 0) const;
  unsigned char Get();
  uint8_t StateOf(unsigned char c) const { return FStateMap[c]; }
  bool IsWordChar(unsigned char c) const;
  int ScanNumberSize(const std::string& digits) const;
  int LookupWord(const std::string& word, bool function) const;

  std::unique_ptr<TCharset> FCharset;
  std::array<uint8_t, 256> FStateMap{};
  std::string FText;
  uint8_t FNextState = 0;
  int FPos = 1;
  int FTokenStart = 1;
  int FTokenEnd = 0;
  int FServerVersion = 0;
  bool FInVersionComment = false;
  uint32_t FSqlMode = 0;
  int FLastToken = 0;
};
