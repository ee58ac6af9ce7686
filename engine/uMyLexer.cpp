/*
 * Splits SQL text in the MySQL dialect into token codes for a parser, one token per NextToken
 * call. The word tables are packed into byte strings and unpacked into sorted, case-sensitive
 * lists at program start; the lexer shares these lists and only reads them. NextToken is a state
 * machine: the class of the first byte picks a state from FStateMap, and the state either yields a
 * code or hands over to another state. Context that outlives one token, such as a name after a
 * point or an open version comment, is kept in FNextState and FInVersionComment. SetText must
 * supply the text before tokens are read, while the SQL mode bits persist from text to text.
 */
#include "uMyLexer.h"

#include <algorithm>
#include <cwctype>
#include <utility>
#include <vector>

#include "Exception.h"
#include "TextUtils.h"
#include "uMyParserConsts.h"
#include "uMyParserTokens.h"

namespace {

// One lookup entry. Within a table each word must occur once, because CreateKeywordList throws on
// a duplicate; several words may share a code, as "!=" and "<>" do.
struct TWordCode {
  const char* Word;
  int Code;
};

// Operators that share the keyword list.
const TWordCode kOperators[] = {
    {"!=", NE}, {"&&", AND_AND}, {"<", LT},     {"<<", SHIFT_LEFT}, {"<=", LE},          {"<=>", EQUAL_SYM},
    {"<>", NE}, {"=", EQ},       {">", GT_SYM}, {">=", GE},         {">>", SHIFT_RIGHT}, {"||", OR_OR},
};

// Built-in functions, recognised only when "(" follows; those with their own
// argument syntax get a code of their own.
const TWordCode kFunctions[] = {
    {"ABS", F_GENERIC},
    {"ACOS", F_GENERIC},
    {"ADDDATE", F_DATE_ADD},
    {"ADDTIME", F_GENERIC},
    {"AES_DECRYPT", F_GENERIC},
    {"AES_ENCRYPT", F_GENERIC},
    {"AREA", F_GENERIC},
    {"ASBINARY", F_GENERIC},
    {"ASIN", F_GENERIC},
    {"ASTEXT", F_GENERIC},
    {"ASWKB", F_GENERIC},
    {"ASWKT", F_GENERIC},
    {"ATAN", F_GENERIC},
    {"ATAN2", F_GENERIC},
    {"BENCHMARK", F_GENERIC},
    {"BIN", F_GENERIC},
    {"BIT_AND", F_AGGREGATE},
    {"BIT_COUNT", F_GENERIC},
    {"BIT_LENGTH", F_GENERIC},
    {"BIT_OR", F_AGGREGATE},
    {"BIT_XOR", F_AGGREGATE},
    {"CAST", F_CAST},
    {"CEIL", F_GENERIC},
    {"CEILING", F_GENERIC},
    {"CENTROID", F_GENERIC},
    {"CHARACTER_LENGTH", F_GENERIC},
    {"CHAR_LENGTH", F_GENERIC},
    {"COERCIBILITY", F_GENERIC},
    {"COMPRESS", F_GENERIC},
    {"CONCAT", F_GENERIC},
    {"CONCAT_WS", F_GENERIC},
    {"CONNECTION_ID", F_GENERIC},
    {"CONV", F_GENERIC},
    {"CONVERT_TZ", F_GENERIC},
    {"COS", F_GENERIC},
    {"COT", F_GENERIC},
    {"COUNT", F_COUNT},
    {"CRC32", F_GENERIC},
    {"CROSSES", F_GENERIC},
    {"CURDATE", F_GENERIC},
    {"CURTIME", F_GENERIC},
    {"DATEDIFF", F_GENERIC},
    {"DATE_ADD", F_DATE_ADD},
    {"DATE_FORMAT", F_GENERIC},
    {"DATE_SUB", F_DATE_ADD},
    {"DAYNAME", F_GENERIC},
    {"DAYOFMONTH", F_GENERIC},
    {"DAYOFWEEK", F_GENERIC},
    {"DAYOFYEAR", F_GENERIC},
    {"DECODE", F_GENERIC},
    {"DEGREES", F_GENERIC},
    {"DES_DECRYPT", F_GENERIC},
    {"DES_ENCRYPT", F_GENERIC},
    {"DIMENSION", F_GENERIC},
    {"DISJOINT", F_GENERIC},
    {"ELT", F_GENERIC},
    {"ENCODE", F_GENERIC},
    {"ENCRYPT", F_GENERIC},
    {"ENDPOINT", F_GENERIC},
    {"ENVELOPE", F_GENERIC},
    {"EQUALS", F_GENERIC},
    {"EXP", F_GENERIC},
    {"EXPORT_SET", F_GENERIC},
    {"EXTERIORRING", F_GENERIC},
    {"EXTRACT", F_EXTRACT},
    {"EXTRACTVALUE", F_GENERIC},
    {"FIELD", F_GENERIC},
    {"FIND_IN_SET", F_GENERIC},
    {"FLOOR", F_GENERIC},
    {"FORMAT", F_GENERIC},
    {"FOUND_ROWS", F_GENERIC},
    {"FROM_DAYS", F_GENERIC},
    {"FROM_UNIXTIME", F_GENERIC},
    {"GEOMCOLLFROMTEXT", F_GENERIC},
    {"GEOMCOLLFROMWKB", F_GENERIC},
    {"GEOMETRYCOLLECTIONFROMTEXT", F_GENERIC},
    {"GEOMETRYCOLLECTIONFROMWKB", F_GENERIC},
    {"GEOMETRYFROMTEXT", F_GENERIC},
    {"GEOMETRYFROMWKB", F_GENERIC},
    {"GEOMETRYN", F_GENERIC},
    {"GEOMETRYTYPE", F_GENERIC},
    {"GEOMFROMTEXT", F_GENERIC},
    {"GEOMFROMWKB", F_GENERIC},
    {"GET_LOCK", F_GENERIC},
    {"GLENGTH", F_GENERIC},
    {"GREATEST", F_GENERIC},
    {"GROUP_CONCAT", F_GROUP_CONCAT},
    {"GROUP_UNIQUE_USERS", F_GENERIC},
    {"HEX", F_GENERIC},
    {"IFNULL", F_GENERIC},
    {"INET_ATON", F_GENERIC},
    {"INET_NTOA", F_GENERIC},
    {"INSTR", F_GENERIC},
    {"INTERIORRINGN", F_GENERIC},
    {"INTERSECTS", F_GENERIC},
    {"ISCLOSED", F_GENERIC},
    {"ISEMPTY", F_GENERIC},
    {"ISNULL", F_GENERIC},
    {"ISSIMPLE", F_GENERIC},
    {"IS_FREE_LOCK", F_GENERIC},
    {"IS_USED_LOCK", F_GENERIC},
    {"LAST_DAY", F_GENERIC},
    {"LAST_INSERT_ID", F_GENERIC},
    {"LCASE", F_GENERIC},
    {"LEAST", F_GENERIC},
    {"LENGTH", F_GENERIC},
    {"LINEFROMTEXT", F_GENERIC},
    {"LINEFROMWKB", F_GENERIC},
    {"LINESTRINGFROMTEXT", F_GENERIC},
    {"LINESTRINGFROMWKB", F_GENERIC},
    {"LN", F_GENERIC},
    {"LOAD_FILE", F_GENERIC},
    {"LOCATE", F_GENERIC},
    {"LOG", F_GENERIC},
    {"LOG10", F_GENERIC},
    {"LOG2", F_GENERIC},
    {"LOWER", F_GENERIC},
    {"LPAD", F_GENERIC},
    {"LTRIM", F_GENERIC},
    {"MAKEDATE", F_GENERIC},
    {"MAKETIME", F_GENERIC},
    {"MAKE_SET", F_GENERIC},
    {"MASTER_POS_WAIT", F_GENERIC},
    {"MAX", F_AGGREGATE},
    {"MBRCONTAINS", F_GENERIC},
    {"MBRDISJOINT", F_GENERIC},
    {"MBREQUAL", F_GENERIC},
    {"MBRINTERSECTS", F_GENERIC},
    {"MBROVERLAPS", F_GENERIC},
    {"MBRTOUCHES", F_GENERIC},
    {"MBRWITHIN", F_GENERIC},
    {"MD5", F_GENERIC},
    {"MID", F_GENERIC},
    {"MIN", F_AGGREGATE},
    {"MLINEFROMTEXT", F_GENERIC},
    {"MLINEFROMWKB", F_GENERIC},
    {"MONTHNAME", F_GENERIC},
    {"MPOINTFROMTEXT", F_GENERIC},
    {"MPOINTFROMWKB", F_GENERIC},
    {"MPOLYFROMTEXT", F_GENERIC},
    {"MPOLYFROMWKB", F_GENERIC},
    {"MULTILINESTRINGFROMTEXT", F_GENERIC},
    {"MULTILINESTRINGFROMWKB", F_GENERIC},
    {"MULTIPOINTFROMTEXT", F_GENERIC},
    {"MULTIPOINTFROMWKB", F_GENERIC},
    {"MULTIPOLYGONFROMTEXT", F_GENERIC},
    {"MULTIPOLYGONFROMWKB", F_GENERIC},
    {"NAME_CONST", F_GENERIC},
    {"NOW", F_GENERIC},
    {"NULLIF", F_GENERIC},
    {"NUMGEOMETRIES", F_GENERIC},
    {"NUMINTERIORRINGS", F_GENERIC},
    {"NUMPOINTS", F_GENERIC},
    {"OCT", F_GENERIC},
    {"OCTET_LENGTH", F_GENERIC},
    {"ORD", F_GENERIC},
    {"OVERLAPS", F_GENERIC},
    {"PERIOD_ADD", F_GENERIC},
    {"PERIOD_DIFF", F_GENERIC},
    {"PI", F_GENERIC},
    {"POINTFROMTEXT", F_GENERIC},
    {"POINTFROMWKB", F_GENERIC},
    {"POINTN", F_GENERIC},
    {"POLYFROMTEXT", F_GENERIC},
    {"POLYFROMWKB", F_GENERIC},
    {"POLYGONFROMTEXT", F_GENERIC},
    {"POLYGONFROMWKB", F_GENERIC},
    {"POSITION", F_POSITION},
    {"POW", F_GENERIC},
    {"POWER", F_GENERIC},
    {"QUOTE", F_GENERIC},
    {"RADIANS", F_GENERIC},
    {"RAND", F_GENERIC},
    {"RELEASE_LOCK", F_GENERIC},
    {"REVERSE", F_GENERIC},
    {"ROUND", F_GENERIC},
    {"ROW_COUNT", F_GENERIC},
    {"RPAD", F_GENERIC},
    {"RTRIM", F_GENERIC},
    {"SEC_TO_TIME", F_GENERIC},
    {"SESSION_USER", F_GENERIC},
    {"SHA", F_GENERIC},
    {"SHA1", F_GENERIC},
    {"SIGN", F_GENERIC},
    {"SIN", F_GENERIC},
    {"SLEEP", F_GENERIC},
    {"SOUNDEX", F_GENERIC},
    {"SPACE", F_GENERIC},
    {"SQRT", F_GENERIC},
    {"SRID", F_GENERIC},
    {"STARTPOINT", F_GENERIC},
    {"STD", F_AGGREGATE},
    {"STDDEV", F_AGGREGATE},
    {"STDDEV_POP", F_AGGREGATE},
    {"STDDEV_SAMP", F_AGGREGATE},
    {"STRCMP", F_GENERIC},
    {"STR_TO_DATE", F_GENERIC},
    {"SUBDATE", F_DATE_ADD},
    {"SUBSTR", F_SUBSTRING},
    {"SUBSTRING", F_SUBSTRING},
    {"SUBSTRING_INDEX", F_GENERIC},
    {"SUBTIME", F_GENERIC},
    {"SUM", F_AGGREGATE},
    {"SYSDATE", F_GENERIC},
    {"SYSTEM_USER", F_GENERIC},
    {"TAN", F_GENERIC},
    {"TIMEDIFF", F_GENERIC},
    {"TIME_FORMAT", F_GENERIC},
    {"TIME_TO_SEC", F_GENERIC},
    {"TOUCHES", F_GENERIC},
    {"TO_DAYS", F_GENERIC},
    {"TRIM", F_TRIM},
    {"UCASE", F_GENERIC},
    {"UNCOMPRESS", F_GENERIC},
    {"UNCOMPRESSED_LENGTH", F_GENERIC},
    {"UNHEX", F_GENERIC},
    {"UNIQUE_USERS", F_GENERIC},
    {"UNIX_TIMESTAMP", F_GENERIC},
    {"UPDATEXML", F_GENERIC},
    {"UPPER", F_GENERIC},
    {"UUID", F_GENERIC},
    {"VARIANCE", F_AGGREGATE},
    {"VAR_POP", F_AGGREGATE},
    {"VAR_SAMP", F_AGGREGATE},
    {"VERSION", F_GENERIC},
    {"WEEKDAY", F_GENERIC},
    {"WEEKOFYEAR", F_GENERIC},
    {"WITHIN", F_GENERIC},
    {"X", F_GENERIC},
    {"Y", F_GENERIC},
    {"YEARWEEK", F_GENERIC},
    // window functions
    {"CUME_DIST", F_GENERIC},
    {"DENSE_RANK", F_GENERIC},
    {"FIRST_VALUE", F_GENERIC},
    {"LAG", F_GENERIC},
    {"LAST_VALUE", F_GENERIC},
    {"LEAD", F_GENERIC},
    {"NTH_VALUE", F_GENERIC},
    {"NTILE", F_GENERIC},
    {"PERCENT_RANK", F_GENERIC},
    {"RANK", F_GENERIC},
    {"ROW_NUMBER", F_GENERIC},
};

// Character sets of the "_charset" introducer.
const char* const kCharsets[] = {
    "armscii8",
    "ascii",
    "big5",
    "binary",
    "cp1250",
    "cp1251",
    "cp1256",
    "cp1257",
    "cp850",
    "cp852",
    "cp866",
    "dec8",
    "euckr",
    "gb2312",
    "gbk",
    "geostd8",
    "greek",
    "hebrew",
    "hp8",
    "keybcs2",
    "koi8r",
    "koi8u",
    "latin1",
    "latin2",
    "latin5",
    "latin7",
    "macce",
    "macroman",
    "sjis",
    "swe7",
    "tis620",
    "ucs2",
    "ujis",
    "utf8",
    // character sets of current servers, which write them in view texts
    "cp932",
    "eucjpms",
    "gb18030",
    "utf16",
    "utf16le",
    "utf32",
    "utf8mb3",
    "utf8mb4",
};

// Writes one entry as the word followed by its code in two bytes, high byte first: code 258
// (0x0102) becomes the bytes 1 and 2. CreateKeywordList reads the same layout, so the two must
// change together. The word itself may hold no byte of 32 or below, since that would end it early.
void AppendPacked(std::string& packed, const std::string& word, int code) {
  packed += word;
  packed += static_cast<char>((code >> 8) & 0xFF);
  packed += static_cast<char>(code & 0xFF);
}

// Accepts names made of A-Z, digits and "_" that begin with a letter. Punctuation aliases fail
// here, so an operator enters the keyword list only through kOperators and can't collide with a
// grammar alias.
bool IsKeywordAlias(const std::string& alias) {
  if (alias.empty() || alias[0] < 'A' || alias[0] > 'Z') return false;
  return std::all_of(alias.begin(), alias.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

// Joins the operator table with the keywords found in the grammar's own token names, so a keyword
// added to the grammar is picked up without a second table to maintain. The scan starts at 258,
// the first number Bison gives to named tokens; lower values are left to single characters and
// reserved tokens.
std::string PackedKeywords() {
  std::string packed;
  for (const auto& op : kOperators) AppendPacked(packed, op.Word, op.Code);
  // Every keyword is a token of the grammar whose quoted name is the word.
  for (int code = 258; code <= MyGrammarMaxToken(); ++code) {
    const std::string alias = MyGrammarTokenAlias(code);
    if (IsKeywordAlias(alias)) AppendPacked(packed, alias, code);
  }
  return packed;
}

std::string PackedFunctions() {
  std::string packed;
  for (const auto& f : kFunctions) AppendPacked(packed, f.Word, f.Code);
  return packed;
}

// The names are stored in lower case because IsCharsetName lowers its argument before searching.
// The code 1 merely fills the two code bytes that the packed format demands; the lookup asks
// whether a name exists and doesn't read the code.
std::string PackedCharsets() {
  std::string packed;
  for (const char* cs : kCharsets) AppendPacked(packed, cs, 1);
  return packed;
}

// A mode name with the bits it switches on, which may be one bit or a whole group.
struct TModeName {
  const char* Name;
  uint32_t Bits;
};

// Group modes contain the bits of the modes they imply. ANSI is 0x4002F, that is 0x40000 plus
// 0x20, 0x8, 0x4, 0x2 and 0x1, so naming it also turns on ONLY_FULL_GROUP_BY, IGNORE_SPACE,
// ANSI_QUOTES, PIPES_AS_CONCAT and REAL_AS_FLOAT. When a bit changes, the groups that include it
// must change too.
const TModeName kModes[] = {
    {"REAL_AS_FLOAT", 0x1},
    {"PIPES_AS_CONCAT", 0x2},
    {"ANSI_QUOTES", 0x4},
    {"IGNORE_SPACE", 0x8},
    {"ONLY_FULL_GROUP_BY", 0x20},
    {"NO_UNSIGNED_SUBTRACTION", 0x40},
    {"NO_DIR_IN_CREATE", 0x80},
    {"POSTGRESQL", 0xE10E},
    {"ORACLE", 0x1000E20E},
    {"MSSQL", 0xE40E},
    {"DB2", 0xE80E},
    {"MAXDB", 0x1000F00E},
    {"NO_KEY_OPTIONS", 0x2000},
    {"NO_TABLE_OPTIONS", 0x4000},
    {"NO_FIELD_OPTIONS", 0x8000},
    {"MYSQL323", 0x20018000},
    {"MYSQL40", 0x20028000},
    {"ANSI", 0x4002F},
    {"NO_AUTO_VALUE_ON_ZERO", 0x80000},
    {"NO_BACKSLASH_ESCAPES", 0x100000},
    {"STRICT_TRANS_TABLES", 0x200000},
    {"STRICT_ALL_TABLES", 0x400000},
    {"NO_ZERO_IN_DATE", 0x800000},
    {"NO_ZERO_DATE", 0x1000000},
    {"ALLOW_INVALID_DATES", 0x2000000},
    {"ERROR_FOR_DIVISION_BY_ZERO", 0x4000000},
    {"TRADITIONAL", 0x1DE00000},
    {"NO_AUTO_CREATE_USER", 0x10000000},
    {"HIGH_NOT_PRECEDENCE", 0x20000000},
};

// Start states of the lexer's state machine.
enum : uint8_t {
  // Some states are entered through FStateMap by the first byte of a token. Others, such as
  // stWordAfterPoint, stDecimal, stHostName, stSystemVar and stEnd, are reached only from another
  // state or through FNextState, so they must not be expected in the map.
  stStart = 0,
  stChar = 1,
  stWord = 2,
  stSeparator = 3,
  stWordAfterPoint = 4,
  stDecimal = 5,
  stHexString = 6,
  stCompare = 7,
  stLongCompare = 8,
  stString = 9,
  stLineComment = 10,
  stEnd = 11,
  stNumberOrWord = 13,
  stInteger = 14,
  stPoint = 15,
  stDoubleOp = 16,
  stNul = 17,
  stEscape = 18,
  stCommentStart = 19,
  stCommentEnd = 20,
  stSemicolon = 21,
  stColon = 22,
  stAt = 23,
  stHostName = 24,
  stSkip = 25,
  stQuotedIdent = 26,
  stAtAt = 27,
  stSystemVar = 28,
  stX = 29,
  stB = 30,
  stN = 31,
  stDoubleQuote = 32,
  stComment = 33,
};

}  // namespace

// ---- TCharset ----

TCharset::TCharset() {
  SetCodePage(65001);
}

// Fills a flag byte for each of the 256 byte values, so a lookup by unsigned char needs no range
// check. The flags are bit sets: A-F, a-f and 0-9 share bit 128, which the other ASCII characters
// lack, and that marks the hexadecimal digits.
void TCharset::SetCodePage(uint32_t codePage) {
  FCodePage = codePage;
  FCharsetId = 1;
  for (int c = 0; c < 256; ++c) {
    uint8_t f;
    if (c >= 'A' && c <= 'F')
      f = 129;
    else if (c >= 'G' && c <= 'Z')
      f = 1;
    else if (c >= 'a' && c <= 'f')
      f = 130;
    else if (c >= 'g' && c <= 'z')
      f = 2;
    else if (c >= '0' && c <= '9')
      f = 132;
    else if (c == 9 || c == 10 || c == 11 || c == 12 || c == 13)
      f = 40;
    else if (c == ' ')
      f = 72;
    else if (c >= 33 && c <= 126)
      f = 16;
    else if (c < 128)
      f = 32;
    else
      f = cfLower;  // a byte of a multi-byte character
    FFlags[c] = f;
  }
}

std::u16string TCharset::ToWide(const std::string& s) const {
  return Utf8ToUtf16(s);
}
std::string TCharset::FromWide(const std::u16string& s) const {
  return Utf16ToUtf8(s);
}

// The answer follows the C library's current LC_CTYPE locale, unlike the byte flags, which are
// fixed by SetCodePage.
bool TCharset::IsAlphaW(char16_t c) {
  return std::iswalpha(static_cast<wint_t>(c)) != 0;
}
bool TCharset::IsUpperW(char16_t c) {
  return std::iswupper(static_cast<wint_t>(c)) != 0;
}

// Converts ASCII in place and stays on that path while no byte reaches 128. At the first such byte
// the half-converted copy is dropped and the untouched input goes to the UTF-8 routine, because
// changing single bytes of a multi-byte character would corrupt it. LowerCase works the same way.
std::string TCharset::UpperCase(const std::string& s) const {
  std::string r = s;
  for (char& ch : r) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 128) return Utf8Upper(s);
    if (c >= 'a' && c <= 'z') ch = static_cast<char>(c - 32);
  }
  return r;
}

std::string TCharset::LowerCase(const std::string& s) const {
  std::string r = s;
  for (char& ch : r) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 128) return Utf8Lower(s);
    if (c >= 'A' && c <= 'Z') ch = static_cast<char>(c + 32);
  }
  return r;
}

// ---- lookup lists ----

TCSStringList::TCSStringList() {
  TStringList::SetCaseSensitive(true);
  SetSorted(true);
  SetDuplicates(TDuplicates::dupError);
}

// Unpacks entries of word, high byte, low byte. For "IF" with code 0x0102 the word ends at offset
// 2, the code is read from offsets 2 and 3, and the next entry starts at 4. An empty string gives
// an empty list. Damaged data or a repeated word throws, so a faulty table is noticed when the
// list is built instead of silently losing a keyword.
std::unique_ptr<TCSStringList> CreateKeywordList(const std::string& packed) {
  auto list = std::make_unique<TCSStringList>();
  size_t i = 0;
  while (i < packed.size()) {
    // token codes stay below 0x2100, so the high byte always ends the word
    size_t end = i;
    while (end < packed.size() && static_cast<unsigned char>(packed[end]) > 32) ++end;
    // The first test catches an entry without a word, the second one whose two code bytes would
    // run past the end; the reads below depend on both.
    if (end == i || end + 2 > packed.size())
      throw Exception("Keyword list: entry at byte " + std::to_string(i + 1) + " has no word or no token code");
    const std::string word = packed.substr(i, end - i);
    // The casts to unsigned char matter where char is signed: a low byte of 0x90 would otherwise
    // become negative and spoil the combined code.
    const int code = (static_cast<unsigned char>(packed[end]) << 8) | static_cast<unsigned char>(packed[end + 1]);
    int idx;
    if (list->Find(word, idx)) throw Exception("Keyword list: duplicate entry \"" + word + "\"");
    // The code itself is stored in the pointer-sized object slot. It isn't an address, so nothing
    // may dereference or free it; KeywordCode turns it back into a number.
    list->AddObject(word, reinterpret_cast<void*>(static_cast<intptr_t>(code)));
    i = end + 2;
  }
  return list;
}

// The index must come from a successful Find on the same list, since the slot is read without a
// check here.
int KeywordCode(const TStringList& list, int index) {
  return static_cast<int>(reinterpret_cast<intptr_t>(list.Objects(index)));
}

// Built on the first call and kept until the program ends; C++ guarantees that concurrent first
// calls construct it once. The reference stays valid between calls, and the function and character
// set lists follow the same pattern.
const TCSStringList& MyKeywordList() {
  static const std::unique_ptr<TCSStringList> list = CreateKeywordList(PackedKeywords());
  return *list;
}

const TCSStringList& MyFunctionList() {
  static const std::unique_ptr<TCSStringList> list = CreateKeywordList(PackedFunctions());
  return *list;
}

const TCSStringList& MyCharsetList() {
  static const std::unique_ptr<TCSStringList> list = CreateKeywordList(PackedCharsets());
  return *list;
}

// Takes the name without the leading "_" and ignores case, so "UTF8" is found as "utf8".
bool IsCharsetName(const std::string& name) {
  static const TCharset charset;
  int idx;
  return MyCharsetList().Find(charset.LowerCase(name), idx);
}

namespace {
// Build the lists when the program starts, before any lexer exists.
[[maybe_unused]] const bool kListsBuilt = (MyKeywordList(), MyFunctionList(), MyCharsetList(), true);
}  // namespace

// ---- TMyLexer ----

TMyLexer::TMyLexer() : FCharset(std::make_unique<TCharset>()) {
  // ANSI is the starting mode, and SetSqlMode adds to it. Fill in the state map after this in the
  // order shown: broad classes first, then the characters that need a state of their own, because
  // the later assignments overwrite the earlier ones.
  SetSqlMode("ANSI");
  for (int c = 0; c < 256; ++c) {
    const auto ch = static_cast<unsigned char>(c);
    uint8_t st;
    if (FCharset->IsAlpha(ch) || c >= 128)
      st = stWord;
    else if (FCharset->IsDigit(ch))
      st = stNumberOrWord;
    else if (FCharset->IsGraph(ch))
      st = stChar;
    else
      st = stSkip;
    // Blanks and control characters end up as stSkip, and bytes from 128 up as word characters, so
    // a name in UTF-8 is read whole without decoding it.
    FStateMap[c] = st;
  }
  FStateMap['$'] = stWord;
  FStateMap['_'] = stWord;
  FStateMap['B'] = FStateMap['b'] = stB;
  FStateMap['N'] = FStateMap['n'] = stN;
  FStateMap['X'] = FStateMap['x'] = stX;
  FStateMap['!'] = FStateMap['='] = FStateMap['>'] = stCompare;
  FStateMap['<'] = stLongCompare;
  FStateMap['&'] = FStateMap['|'] = stDoubleOp;
  FStateMap['\''] = stString;
  FStateMap['"'] = stDoubleQuote;
  FStateMap['`'] = stQuotedIdent;
  FStateMap['.'] = stPoint;
  FStateMap['#'] = stLineComment;
  FStateMap[';'] = stSemicolon;
  FStateMap[':'] = stColon;
  // Byte 0 would count as a blank by its class. A state of its own lets NextToken tell a zero byte
  // inside the text from the end of the text.
  FStateMap[0] = stNul;
  FStateMap['\\'] = stEscape;
  FStateMap['/'] = stCommentStart;
  FStateMap['*'] = stCommentEnd;
  FStateMap['@'] = stAt;
}

// Positions count from 1, which leaves 0 free to mean "end not set" in FTokenEnd. Clearing
// FInVersionComment keeps a version comment left open in the previous text from affecting this
// one. The SQL mode is left as it was.
void TMyLexer::SetText(const std::string& s) {
  FText = s;
  FPos = 1;
  FNextState = stStart;
  FTokenStart = 1;
  FTokenEnd = 0;
  FInVersionComment = false;
  FLastToken = 0;
}

// Takes a comma-separated list, ignoring blanks around the names. The bits are added to those
// already set, and a name that isn't in the table is passed over without an error.
void TMyLexer::SetSqlMode(const std::string& modes) {
  for (const std::string& part : SplitString(modes, ',')) {
    const std::string name = Trim(part);
    for (const auto& m : kModes)
      if (SameText(name, m.Name)) FSqlMode |= m.Bits;
  }
}

// Looks ahead without moving and gives 0 beyond the end, so callers can test following characters
// without a length check. A zero byte in the text looks the same, which is why loops that must
// reach the real end compare FPos with the text size.
unsigned char TMyLexer::Peek(int ahead) const {
  const size_t i = static_cast<size_t>(FPos - 1 + ahead);
  return i < FText.size() ? static_cast<unsigned char>(FText[i]) : 0;
}

// At the end of the text it returns 0 and leaves FPos alone, so extra calls can't push the
// position past the end.
unsigned char TMyLexer::Get() {
  if (static_cast<size_t>(FPos - 1) >= FText.size()) return 0;
  return static_cast<unsigned char>(FText[FPos++ - 1]);
}

// The separate states for B, N and X exist only for the start of a token; inside a word these
// letters count as ordinary ones, so they must be listed here.
bool TMyLexer::IsWordChar(unsigned char c) const {
  const uint8_t st = FStateMap[c];
  return st == stWord || st == stNumberOrWord || st == stX || st == stB || st == stN;
}

std::string TMyLexer::TokenText() const {
  const int end = TokenEnd();
  if (end <= FTokenStart) return {};
  return FText.substr(static_cast<size_t>(FTokenStart - 1), static_cast<size_t>(end - FTokenStart));
}

// Searches the functions first, and only if the caller saw a "(" after the word; otherwise a
// function name is free to be an identifier. Returns -1 when neither list has the word, which
// callers use to fall back to an identifier. The SQL mode is applied last, to the code that was
// found.
int TMyLexer::LookupWord(const std::string& word, bool function) const {
  const std::string upper = FCharset->UpperCase(word);
  int idx;
  int code = -1;
  // A keyword that names a function (IF, LEFT, DATE, ...) stays a keyword before "(".
  if (function && MyFunctionList().Find(upper, idx))
    code = KeywordCode(MyFunctionList(), idx);
  else if (MyKeywordList().Find(upper, idx))
    code = KeywordCode(MyKeywordList(), idx);
  if (code == tkNot && (FSqlMode & smHighNotPrecedence)) code = tkNotHigh;
  if (code == tkOrOr && (FSqlMode & smPipesAsConcat)) code = tkConcat;
  return code;
}

// Picks the smallest integer type that holds the value, without converting it and so without
// overflow. For example, "2147483648" is one above the first limit and gives tkLongNum, while
// "0000000007" is reduced to "7" and gives tkNum. Values beyond 18446744073709551615 become
// tkDecimal.
int TMyLexer::ScanNumberSize(const std::string& digits) const {
  if (digits.size() <= 9) return tkNum;
  size_t z = 0;
  while (z + 1 < digits.size() && digits[z] == '0') ++z;
  const std::string d = digits.substr(z);
  auto notAbove = [&](const char* limit) {
    const std::string l = limit;
    // Comparing strings matches numeric order only when the lengths are equal, so a shorter number
    // is accepted before that comparison.
    return d.size() < l.size() || (d.size() == l.size() && d <= l);
  };
  if (d.size() <= 10 && notAbove("2147483647")) return tkNum;
  if (d.size() <= 19 && notAbove("9223372036854775807")) return tkLongNum;
  if (d.size() <= 20 && notAbove("18446744073709551615")) return tkULongLongNum;
  return tkDecimal;
}

// Runs states until one sets a code of 0 or more; a negative code means "keep going". FNextState
// is taken and reset at once, so a state that wants to steer the next call must set it again. A
// call that begins in a state other than stStart skips no blanks and starts with c at 0, as its
// first character hasn't been read yet.
int TMyLexer::NextToken() {
  FTokenStart = FPos;
  FTokenEnd = 0;
  uint8_t state = FNextState;
  FNextState = stStart;
  int code = -1;
  unsigned char c = 0;
  while (code < 0) {
    switch (state) {
      case stStart:
        while (static_cast<size_t>(FPos - 1) < FText.size() && FStateMap[Peek()] == stSkip) ++FPos;
        // Set again after the blanks, and again whenever a comment leads back here, so neither
        // becomes part of the token.
        FTokenStart = FPos;
        if (static_cast<size_t>(FPos - 1) >= FText.size()) {
          c = 0;
          state = stNul;
        } else {
          c = Get();
          state = FStateMap[c];
        }
        break;

      case stChar:
      case stSkip:
        // Two dashes open a comment only if a blank, a control character or the end of the text
        // follows; the 0 from Peek covers the last case. In "5--3" the dashes remain two separate
        // minus signs.
        if (c == '-' && Peek() == '-' && Peek(1) <= 32) {
          state = stLineComment;
          break;
        }
        code = c;
        break;

      case stWord:
      case stWordAfterPoint: {
        while (IsWordChar(Peek())) Get();
        // Fixed before the search for "(" below can move FPos, so the token text doesn't include
        // the skipped blanks.
        FTokenEnd = FPos;
        const std::string word =
            FText.substr(static_cast<size_t>(FTokenStart - 1), static_cast<size_t>(FPos - FTokenStart));
        // A word with a byte of 128 or more gets the code of a quoted identifier, even though it
        // has no quotes in the text.
        const bool high =
            std::any_of(word.begin(), word.end(), [](char x) { return static_cast<unsigned char>(x) >= 128; });
        const int identCode = high ? tkQuotedIdent : tkIdent;
        // After a point no keyword lookup takes place, so in "t.select" the second part is an
        // identifier. Words that begin with digits also come through here.
        if (state == stWordAfterPoint) {
          if (Peek() == '.') FNextState = stSeparator;
          code = identCode;
          break;
        }
        bool skipped = false;
        // In this mode "COUNT (x)" is treated like "COUNT(x)": FPos moves onto the "(", and the
        // lookup below sees it as the next character.
        if (FSqlMode & smIgnoreSpace) {
          int p = FPos;
          while (static_cast<size_t>(p - 1) < FText.size() &&
                 FStateMap[static_cast<unsigned char>(FText[p - 1])] == stSkip)
            ++p;
          skipped = p != FPos;
          // blanks are skipped only on the way to a "(" (the function lookup)
          if (skipped && static_cast<size_t>(p - 1) < FText.size() && FText[p - 1] == '(')
            FPos = p;
          else
            skipped = false;
        }
        // A word directly followed by a point and another word character is the first part of a
        // qualified name, so it's returned as an identifier even if it's a keyword. For "a.b" the
        // three calls give an identifier, "." through stSeparator, and an identifier through
        // stWordAfterPoint.
        if (!skipped && Peek() == '.' && IsWordChar(Peek(1))) {
          FNextState = stSeparator;
          code = identCode;
          break;
        }
        const int kw = LookupWord(word, Peek() == '(');
        if (kw >= 0) {
          code = kw;
          break;
        }
        // Tested only after the keyword lookup fails. "_utf8" is an introducer, while "_foo"
        // remains an identifier.
        if (word.size() > 1 && word[0] == '_' && IsCharsetName(word.substr(1))) {
          code = tkCharsetIntroducer;
          break;
        }
        code = identCode;
        break;
      }

      case stSeparator:
        // the "." of a qualified name
        if (c != '.') c = Get();
        FNextState = IsWordChar(Peek()) ? stWordAfterPoint : stStart;
        code = '.';
        break;

      // Entered after the point of "1." or ".5" has been read. An "e" belongs to the number only
      // if a digit, or a sign and a digit, follows: "1.5e-3" is one tkFloat, but in "1.5em" the
      // number ends before the "e".
      case stDecimal: {
        while (FCharset->IsDigit(Peek())) Get();
        const unsigned char e = Peek();
        if (e == 'e' || e == 'E') {
          const unsigned char s1 = Peek(1);
          if (FCharset->IsDigit(s1) || ((s1 == '+' || s1 == '-') && FCharset->IsDigit(Peek(2)))) {
            Get();
            if (!FCharset->IsDigit(Peek())) Get();
            while (FCharset->IsDigit(Peek())) Get();
            code = tkFloat;
            break;
          }
        }
        code = tkDecimal;
        break;
      }

      case stHexString: {
        int n = 0;
        while (FCharset->IsHexDigit(Peek())) {
          Get();
          ++n;
        }
        // Two digits make a byte, so the count must be even: x'4A' gives tkHex and x'4A1' gives
        // tkInvalid. In the odd case the closing quote is still consumed, so it doesn't open a new
        // string.
        if (Peek() != '\'' || (n % 2) != 0) {
          if (Peek() == '\'') Get();
          code = tkInvalid;
        } else {
          Get();
          code = tkHex;
        }
        break;
      }

      case stCompare:
      case stLongCompare: {
        std::string op(1, static_cast<char>(c));
        auto isCompare = [&](unsigned char x) { return FStateMap[x] == stCompare || FStateMap[x] == stLongCompare; };
        // Collects the candidate with Peek alone, so nothing is consumed until an operator
        // matches. Only "<" can lead to three characters, as in "<=>".
        if (isCompare(Peek())) {
          op += static_cast<char>(Peek(0));
          if (c == '<' && isCompare(Peek(1))) op += static_cast<char>(Peek(1));
        }
        // the longest operator of the list wins
        code = -1;
        for (size_t len = op.size(); len >= 1 && code < 0; --len) {
          int idx;
          if (MyKeywordList().Find(op.substr(0, len), idx)) {
            code = KeywordCode(MyKeywordList(), idx);
            // The first character was consumed in stStart, hence the length minus one: "<=>" moves
            // FPos on by 2. For "=<" the loop falls back to "=" and leaves "<" for the next call.
            FPos += static_cast<int>(len) - 1;
          }
        }
        if (code < 0) code = c;
        break;
      }

      case stString: {
        const unsigned char quote = c;
        // Stays tkInvalid unless a closing quote is found, so an unterminated string consumes the
        // rest of the text and is reported as invalid. A doubled quote, as in 'it''s', continues
        // the string, and the token text keeps both quotes.
        code = tkInvalid;
        while (static_cast<size_t>(FPos - 1) < FText.size()) {
          const unsigned char x = Get();
          if (x == '\\' && !(FSqlMode & smNoBackslashEscapes)) {
            Get();
          } else if (x == quote) {
            if (Peek() == quote) {
              Get();
            } else {
              code = tkString;
              break;
            }
          }
        }
        break;
      }

      case stLineComment:
        while (static_cast<size_t>(FPos - 1) < FText.size() && Peek() != '\n') ++FPos;
        state = stStart;
        break;

      case stEnd:
        code = tkNone;
        // Renews itself, so each further call after the end returns tkNone until SetText is
        // called.
        FNextState = stEnd;
        break;

      // Decides between number and word by what follows the digits: "12e5" is a tkFloat, "0x1F" a
      // tkHex, "2nd" an identifier, "1.5" goes on in stDecimal, and digits alone are graded by
      // ScanNumberSize.
      case stNumberOrWord: {
        std::string digits(1, static_cast<char>(c));
        while (FCharset->IsDigit(Peek())) digits += static_cast<char>(Get());
        const unsigned char n = Peek();
        if (IsWordChar(n)) {
          if ((n == 'e' || n == 'E') &&
              (FCharset->IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && FCharset->IsDigit(Peek(2))))) {
            Get();
            if (!FCharset->IsDigit(Peek())) Get();
            while (FCharset->IsDigit(Peek())) Get();
            code = tkFloat;
            break;
          }
          if (digits == "0" && (n == 'x' || n == 'X') && FCharset->IsHexDigit(Peek(1))) {
            Get();
            while (FCharset->IsHexDigit(Peek())) Get();
            code = tkHex;
            break;
          }
          state = stWordAfterPoint;  // a word that starts with digits
          break;
        }
        if (n == '.') {
          Get();
          state = stDecimal;
          break;
        }
        code = ScanNumberSize(digits);
        break;
      }

      case stPoint:
        if (FCharset->IsDigit(Peek())) {
          state = stDecimal;
          break;
        }
        state = stSeparator;
        break;

      case stDoubleOp:
        if (Peek() == c) {
          Get();
          const std::string op(2, static_cast<char>(c));
          int idx;
          // The doubled operator is looked up here directly and not through LookupWord, so the
          // PIPES_AS_CONCAT switch for "||" has to be repeated.
          code = MyKeywordList().Find(op, idx) ? KeywordCode(MyKeywordList(), idx) : c;
          if (code == tkOrOr && (FSqlMode & smPipesAsConcat)) code = tkConcat;
        } else {
          code = c;
        }
        break;

      case stNul:
        // Tests the token's start and not FPos: when a zero byte is the last one in the text, FPos
        // is already past the end although there is a token to return.
        if (static_cast<size_t>(FTokenStart - 1) >= FText.size()) {
          FTokenStart = static_cast<int>(FText.size()) + 1;
          FPos = FTokenStart;
          FNextState = stEnd;
          code = tkEnd;
        } else {
          code = c;
        }
        break;

      case stEscape:
        if (Peek() == 'N') {
          Get();
          code = tkNullEscape;
        } else {
          code = c;
        }
        break;

      case stCommentStart:
        if (Peek() == '*') {
          state = stComment;
          break;
        }
        code = c;
        break;

      case stCommentEnd:
        if (FInVersionComment && Peek() == '/') {
          Get();
          FInVersionComment = false;
          state = stStart;
          break;
        }
        code = c;
        break;

      case stSemicolon:
        // A ";" that is the very last byte counts as the end of the text, so "SELECT 1;" finishes
        // with tkEnd. If anything follows, even a blank, the ";" is a token of its own.
        if (static_cast<size_t>(FPos - 1) >= FText.size()) {
          FNextState = stEnd;
          code = tkEnd;
        } else {
          code = c;
        }
        break;

      case stColon:
        if (Peek() == '=') {
          Get();
          code = tkAssign;
        } else {
          code = c;
        }
        break;

      // Only the "@" is returned; the character after it decides how the next call reads. A quote
      // leads to normal scanning of a quoted name, a second "@" to a system variable, and the rest
      // to a host name.
      case stAt: {
        const unsigned char n = Peek();
        if (n == '@')
          FNextState = stAtAt;
        else if (n == '\'' || n == '`' || n == '"')
          FNextState = stStart;
        else
          FNextState = stHostName;
        code = '@';
        break;
      }

      case stHostName:
        FTokenStart = FPos;
        while (true) {
          const uint8_t st = FStateMap[Peek()];
          if (st == stWord || st == stNumberOrWord || st == stPoint || st == stX || st == stB || st == stN)
            Get();
          else
            break;
        }
        code = tkHostName;
        break;

      case stQuotedIdent: {
        const unsigned char quote = c;
        while (static_cast<size_t>(FPos - 1) < FText.size()) {
          const unsigned char x = Peek();
          // A zero byte or 255, which doesn't occur in valid UTF-8, stops the name and is left
          // unread for the next call.
          if (x == 0 || x == 255) break;
          Get();
          if (x == quote) {
            if (Peek() == quote)
              Get();
            else
              break;
          }
        }
        code = tkQuotedIdent;
        break;
      }

      case stAtAt:
        c = Get();
        // A name in backquotes is left to stStart, because stSystemVar reads only word characters.
        FNextState = Peek() == '`' ? stStart : stSystemVar;
        code = '@';
        break;

      case stSystemVar: {
        while (IsWordChar(Peek())) Get();
        FTokenEnd = FPos;
        const std::string word = TokenText();
        const bool high =
            std::any_of(word.begin(), word.end(), [](char x) { return static_cast<unsigned char>(x) >= 128; });
        if (Peek() == '.') FNextState = stSeparator;
        // Unlike a name after a point, the first word after "@@" may be a keyword. Function names
        // aren't considered, even if "(" follows.
        const int kw = word.empty() ? -1 : LookupWord(word, false);
        code = kw >= 0 ? kw : (high ? tkQuotedIdent : tkIdent);
        break;
      }

      case stX:
        if (Peek() == '\'') {
          Get();
          state = stHexString;
        } else {
          state = stWord;
        }
        break;

      case stB:
        state = stWord;
        break;

      case stN:
        if (Peek() == '\'') {
          Get();
          code = tkInvalid;
          while (static_cast<size_t>(FPos - 1) < FText.size()) {
            if (Get() == '\'') {
              code = tkNationalString;
              break;
            }
          }
        } else {
          state = stWord;
        }
        break;

      case stDoubleQuote:
        // No character is read here, so c still holds the double quote and either state uses it as
        // the closing mark.
        state = (FSqlMode & smAnsiQuotes) ? stQuotedIdent : stString;
        break;

      case stComment: {
        Get();  // the "*"
        bool executed = false;
        if (!FInVersionComment && Peek() == '!') {
          Get();
          std::string version;
          while (FCharset->IsDigit(Peek())) version += static_cast<char>(Get());
          if (StrToInt64Def(version, 0) <= FServerVersion) executed = true;
        }
        if (executed) {
          FInVersionComment = true;
        } else {
          while (static_cast<size_t>(FPos - 1) < FText.size()) {
            if (Get() == '*' && Peek() == '/') {
              Get();
              break;
            }
          }
        }
        state = stStart;
        break;
      }

      default:
        code = c;
        break;
    }
  }
  // States that didn't fix the end themselves finish with FPos just behind the token, so that
  // position becomes the end.
  if (FTokenEnd == 0) FTokenEnd = FPos;
  FLastToken = code;
  return code;
}
