#pragma once
// Conversion between byte strings and wide (UTF-16) text for the encodings a project can
// name: eight Unicode encodings and the 24 MySQL 8-bit character sets. No routine writes,
// expects or skips a byte-order mark. All routines are safe from any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "CharsetCodecs.h"
#include "Exception.h"

class TStringList;

// One byte: 0 none, 1 to 8 the Unicode encodings, 9 to 32 the 8-bit sets (set = value - 9).
using TEncodingType = uint8_t;
namespace EncodingType {
constexpr TEncodingType None = 0, UTF8 = 1, UTF16BE = 2, UTF16LE = 3, UCS4BE = 4, UCS4LE = 5, UCS4_2143 = 6,
                        UCS4_3412 = 7, UCS2 = 8, FirstCharset = 9, LastCharset = 32;
constexpr TEncodingType FromCharset(TSingleByteCharset set) {
  return TEncodingType(FirstCharset + uint8_t(set));
}
}  // namespace EncodingType

// A byte sequence or character that a Unicode encoding cannot take (strict mode).
class EUnicodeCodecError : public Exception {
 public:
  using Exception::Exception;
};

// A codec of one Unicode encoding (1 to 8). Stateless; the instances are static.
class TUnicodeCodec {
 public:
  virtual ~TUnicodeCodec() = default;
  virtual std::string Name() const = 0;
  // Strict raises EUnicodeCodecError on bad input; otherwise bad input gives "?".
  virtual std::u16string Decode(const uint8_t* bytes, size_t count, bool strict) const = 0;
  virtual std::string Encode(const char16_t* text, size_t count, bool strict) const = 0;
};

// "UTF-8", ..., "Swe7"; empty for 0 and for values outside 0 to 32.
std::string GetEncodingName(TEncodingType encoding);
// Letter case ignored; empty text gives 0; an unknown name raises EConvertError.
TEncodingType EncodingTypeByName(std::string_view name);
// The names of encodings 1 to 32 in order.
void GetEncodingNames(TStringList& list);
// 9 to 32 only; other values raise EConvertError.
TSingleByteCharset EncodingToCharset(TEncodingType encoding);
// The codec of 1 to 8, null for 0; other values raise EConvertError.
const TUnicodeCodec* GetCodecClass(TEncodingType encoding);

// Encoding 0 with a non-empty input raises EConvertError (it is taken as an 8-bit set).
std::u16string DecodeToWide(TEncodingType encoding, const void* bytes, size_t count, bool strict);
std::u16string DecodeToWide(TEncodingType encoding, std::string_view bytes, bool strict);
std::string EncodeFromWide(TEncodingType encoding, const char16_t* text, size_t count, bool strict);
std::string EncodeFromWide(TEncodingType encoding, std::u16string_view text, bool strict);
// Each byte becomes the code unit of the same value.
std::u16string RawToWide(std::string_view bytes);
