#pragma once
// The 8-bit character sets of the MySQL server, under MySQL's names, with the server's own
// tables of them (byte -> UTF-16 code unit, 0 for a byte without a character; Latin1 is the
// server's latin1, Windows-1252 with its five unassigned bytes as C1 controls) and the reverse
// tables for encoding.
// All routines are safe from any thread; a reverse table is built once, on first use.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Exception.h"

enum class TSingleByteCharset : uint8_t {
  csArmscii8,
  csASCII,
  csCp1250,
  csCp1251,
  csCp1256,
  csCp1257,
  csCp850,
  csCp852,
  csCp866,
  csDec8,
  csGeostd8,
  csGreek,
  csHebrew,
  csHp8,
  csKeybcs2,
  csKoi8r,
  csKoi8u,
  csLatin1,
  csLatin2,
  csLatin5,
  csLatin7,
  csMacce,
  csMacroman,
  csSwe7
};
constexpr int SingleByteCharsetCount = 24;

// A code point that the target set cannot hold (strict mode).
class ECharsetConvertionError : public Exception {
 public:
  ECharsetConvertionError(char32_t codePoint, const std::string& charsetName);
  char32_t CodePoint() const { return FCodePoint; }

 private:
  char32_t FCodePoint;
};

// "Armscii8", "ASCII", "cp1250", ... ; empty for a value outside the list.
std::string GetCharsetName(TSingleByteCharset set);
// 256 entries; null for a value outside the list.
const char16_t* CharsetTable(TSingleByteCharset set);
// 65536 entries (code unit -> byte, 0 where none); null for a value outside the list. Where
// several bytes give one code point the lowest byte is kept, as the server writes it.
const uint8_t* CharsetReverseTable(TSingleByteCharset set);

// A byte without a character gives U+0000; decoding never fails.
std::u16string CharsetDecode(TSingleByteCharset set, const uint8_t* bytes, size_t count);
// One byte per character (a surrogate pair is one character). A character the set cannot
// hold raises ECharsetConvertionError in strict mode, else gives "?".
std::string CharsetEncode(TSingleByteCharset set, const char16_t* text, size_t count, bool strict);
