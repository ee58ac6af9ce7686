/*
 * Converts text between bytes and UTF-16, using shared codec objects for the Unicode encodings and
 * CharsetDecode and CharsetEncode for the single-byte charsets. The encoding number picks the
 * path: from UTF8 to UCS2 it indexes kCodecs, otherwise EncodingToCharset turns it into a charset
 * or throws. kUnicodeNames and kCodecs are both indexed by the number minus one, so their order
 * must follow the enum. Codecs that check their input throw EUnicodeCodecError when strict is set
 * and otherwise write a question mark for what they can't convert.
 */
#include "EncodingFunx.h"

#include "StringList.h"
#include "TextUtils.h"

namespace {

const char* const kUnicodeNames[] = {"UTF-8",   "UTF-16BE",   "UTF-16LE",   "UCS-4BE",
                                     "UCS-4LE", "UCS-4-2143", "UCS-4-3412", "UCS-2"};

bool IsHigh(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}
bool IsSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // Needs cp no higher than 0x10FFFF, or the first unit would leave D800..DBFF. For 0x1F600 the
    // rest is 0xF600, whose upper bits 0x3D and lower bits 0x200 give D83D DE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

class TCodecBase : public TUnicodeCodec {
 public:
  explicit constexpr TCodecBase(const char* name) : FName(name) {}
  std::string Name() const override { return FName; }

 protected:
  [[noreturn]] void Invalid() const { throw EUnicodeCodecError(Format("Invalid %s encoding", FName)); }
  [[noreturn]] void BadCodePoint(char32_t cp) const {
    throw EUnicodeCodecError(Format("$%X is not a valid %s code point", unsigned(cp), FName));
  }
  [[noreturn]] void OutOfRange() const { throw EUnicodeCodecError(Format("%s encoding out of range", FName)); }

  // Next code point of UTF-16 text; an unpaired surrogate comes back as itself.
  static char32_t NextChar(const char16_t* text, size_t count, size_t& i) {
    char16_t c = text[i++];
    // Moves i past two units for a pair and one otherwise. The i < count test keeps a high half at
    // the end of the text from reading beyond it. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600.
    if (IsHigh(c) && i < count && IsLow(text[i]))
      return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i++] - 0xDC00);
    return c;
  }

 private:
  // Not copied, so the text must outlive the codec; the names passed in here are string literals.
  const char* FName;
};

class TUtf8Codec : public TCodecBase {
 public:
  constexpr TUtf8Codec() : TCodecBase("UTF-8") {}

  std::u16string Decode(const uint8_t* b, size_t n, bool strict) const override {
    std::u16string out;
    // Enough for any input: a sequence never yields more units than it has bytes, four bytes
    // giving two units and a bad byte one.
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
      uint8_t c = b[i];
      if (c < 0x80) {
        out += char16_t(c);
        ++i;
        continue;
      }
      // C0 and C1 could only start overlong forms, F5 and up would pass 0x10FFFF, and 80..BF can't
      // start a sequence, so all of them get length 0.
      int len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? (c <= 0xEF ? 3 : 0) : c >= 0xC2 ? 2 : 0;
      char32_t cp = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
      // Checked before the loop so that a sequence cut off by the end of the input is never read
      // past it.
      bool ok = len > 0 && i + len <= n;
      for (int k = 1; ok && k < len; ++k) {
        if ((b[i + k] & 0xC0) != 0x80)
          ok = false;
        else
          cp = (cp << 6) | (b[i + k] & 0x3F);
      }
      // Rejects overlong forms, surrogates and values above 0x10FFFF: E0 80 80 has a valid shape
      // but decodes to 0. Two-byte forms need no test, since a lead of C2 or more gives at least
      // 0x80.
      if (ok && ((len == 3 && (cp < 0x800 || IsSurrogate(cp))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))))
        ok = false;
      if (!ok) {
        if (strict) Invalid();
        out += u'?';
        // Skips one byte only, so the bytes after a bad lead are looked at afresh: E2 82 41
        // becomes two question marks and then A.
        ++i;
        continue;
      }
      AppendUtf16(out, cp);
      i += len;
    }
    return out;
  }

  std::string Encode(const char16_t* t, size_t n, bool strict) const override {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n;) {
      char32_t cp = NextChar(t, n, i);
      // NextChar has already joined proper pairs, so a surrogate here is an unpaired half.
      if (IsSurrogate(cp)) {
        if (strict) BadCodePoint(cp);
        out += '?';
        continue;
      }
      AppendUtf8(out, cp);
    }
    return out;
  }
};

class TUtf16Codec : public TCodecBase {
 public:
  constexpr TUtf16Codec(const char* name, bool bigEndian) : TCodecBase(name), FBig(bigEndian) {}

  // Units are copied without checking pairs, so strict plays no part. The length rounds down: five
  // bytes give two units.
  std::u16string Decode(const uint8_t* b, size_t n, bool) const override {
    std::u16string out(n / 2, u'\0');
    for (size_t i = 0; i + 1 < n; i += 2)
      out[i / 2] = FBig ? char16_t((b[i] << 8) | b[i + 1]) : char16_t((b[i + 1] << 8) | b[i]);
    return out;
  }

  std::string Encode(const char16_t* t, size_t n, bool) const override {
    std::string out(n * 2, '\0');
    for (size_t i = 0; i < n; ++i) {
      out[2 * i + (FBig ? 0 : 1)] = static_cast<char>(t[i] >> 8);
      out[2 * i + (FBig ? 1 : 0)] = static_cast<char>(t[i] & 0xFF);
    }
    return out;
  }

 private:
  bool FBig;
};

// UCS-2: 16-bit units, little-endian, no surrogates.
class TUcs2Codec : public TCodecBase {
 public:
  constexpr TUcs2Codec() : TCodecBase("UCS-2") {}

  std::u16string Decode(const uint8_t* b, size_t n, bool strict) const override {
    std::u16string out;
    out.reserve(n / 2);
    for (size_t i = 0; i + 1 < n; i += 2) {
      char16_t c = char16_t((b[i + 1] << 8) | b[i]);
      // Each unit is judged alone, so even a well-formed pair counts as two bad characters.
      if (IsSurrogate(c)) {
        if (strict) BadCodePoint(c);
        c = u'?';
      }
      out += c;
    }
    return out;
  }

  std::string Encode(const char16_t* t, size_t n, bool strict) const override {
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n;) {
      char32_t cp = NextChar(t, n, i);
      // Here NextChar joins a pair first, so it becomes a single question mark. In strict mode a
      // pair reports out of range and a lone half a bad code point.
      if (cp > 0xFFFF || IsSurrogate(cp)) {
        if (strict) {
          if (cp > 0xFFFF) OutOfRange();
          BadCodePoint(cp);
        }
        cp = '?';
      }
      out += static_cast<char>(cp & 0xFF);
      out += static_cast<char>(cp >> 8);
    }
    return out;
  }
};

// UCS-4 in one of four byte orders. Order[k] is the significance (0 = most significant)
// of the byte at position k.
class TUcs4Codec : public TCodecBase {
 public:
  constexpr TUcs4Codec(const char* name, int o0, int o1, int o2, int o3) : TCodecBase(name), FOrder{o0, o1, o2, o3} {}

  std::u16string Decode(const uint8_t* b, size_t n, bool strict) const override {
    std::u16string out;
    out.reserve(n / 4);
    size_t i = 0;
    for (; i + 3 < n; i += 4) {
      char32_t cp = 0;
      // The cast to char32_t comes first so that a top byte of 0x80 or more isn't shifted into the
      // sign bit of an int. With order 1, 0, 3, 2 the bytes 01 00 00 F6 are shifted by 16, 24, 0
      // and 8, giving 0x1F600.
      for (int k = 0; k < 4; ++k) cp |= char32_t(b[i + k]) << (8 * (3 - FOrder[k]));
      if (cp > 0x10FFFF || IsSurrogate(cp)) {
        if (strict) BadCodePoint(cp);
        cp = '?';
      }
      AppendUtf16(out, cp);
    }
    if (i < n) {  // an incomplete last character
      if (strict) Invalid();
      out += u'?';
    }
    return out;
  }

  std::string Encode(const char16_t* t, size_t n, bool strict) const override {
    std::string out;
    out.reserve(n * 4);
    for (size_t i = 0; i < n;) {
      char32_t cp = NextChar(t, n, i);
      if (IsSurrogate(cp)) {
        if (strict) BadCodePoint(cp);
        cp = '?';
      }
      // The same shifts as in Decode, so both directions agree on the byte order.
      for (int k = 0; k < 4; ++k) out += static_cast<char>((cp >> (8 * (3 - FOrder[k]))) & 0xFF);
    }
    return out;
  }

 private:
  int FOrder[4];
};

// Constant-initialised, so the codecs and the table can be used while other static objects are
// still being constructed.
constinit const TUtf8Codec kUtf8;
constinit const TUtf16Codec kUtf16BE("UTF-16BE", true);
constinit const TUtf16Codec kUtf16LE("UTF-16LE", false);
constinit const TUcs4Codec kUcs4BE("UCS-4BE", 0, 1, 2, 3);
constinit const TUcs4Codec kUcs4LE("UCS-4LE", 3, 2, 1, 0);
constinit const TUcs4Codec kUcs4_2143("UCS-4-2143", 1, 0, 3, 2);
constinit const TUcs4Codec kUcs4_3412("UCS-4-3412", 2, 3, 0, 1);
constinit const TUcs2Codec kUcs2;
constinit const TUnicodeCodec* const kCodecs[] = {&kUtf8,   &kUtf16BE,   &kUtf16LE,   &kUcs4BE,
                                                  &kUcs4LE, &kUcs4_2143, &kUcs4_3412, &kUcs2};

}  // namespace

std::string GetEncodingName(TEncodingType encoding) {
  if (encoding >= EncodingType::UTF8 && encoding <= EncodingType::UCS2) return kUnicodeNames[encoding - 1];
  if (encoding >= EncodingType::FirstCharset && encoding <= EncodingType::LastCharset)
    return GetCharsetName(static_cast<TSingleByteCharset>(encoding - EncodingType::FirstCharset));
  return {};
}

// Tries the numbers upward, building each name, and returns the first that SameText accepts.
TEncodingType EncodingTypeByName(std::string_view name) {
  for (unsigned e = 0; e <= EncodingType::LastCharset; ++e)
    if (SameText(GetEncodingName(TEncodingType(e)), name)) return TEncodingType(e);
  throw EConvertError("Unknown encoding name " + std::string(name));
}

void GetEncodingNames(TStringList& list) {
  list.BeginUpdate();
  try {
    list.Clear();
    for (unsigned e = 1; e <= EncodingType::LastCharset; ++e) list.Add(GetEncodingName(TEncodingType(e)));
  } catch (...) {
    // Every BeginUpdate needs its EndUpdate, even when Clear or Add throws.
    list.EndUpdate();
    throw;
  }
  list.EndUpdate();
}

TSingleByteCharset EncodingToCharset(TEncodingType encoding) {
  if (encoding < EncodingType::FirstCharset || encoding > EncodingType::LastCharset)
    throw EConvertError("Cannot convert TEncodingType value to TSingleByteCharset");
  return static_cast<TSingleByteCharset>(encoding - EncodingType::FirstCharset);
}

// Callers must handle the null result for None; charset numbers throw. The codec is a shared
// static object and must not be deleted.
const TUnicodeCodec* GetCodecClass(TEncodingType encoding) {
  if (encoding == EncodingType::None) return nullptr;
  if (encoding <= EncodingType::UCS2) return kCodecs[encoding - 1];
  throw EConvertError("Cannot find TUnicodeCodecClass for encoding");
}

std::u16string DecodeToWide(TEncodingType encoding, const void* bytes, size_t count, bool strict) {
  // Comes before any look at the encoding, so empty input gives empty text even for a number that
  // would otherwise throw.
  if (count == 0) return {};
  auto* b = static_cast<const uint8_t*>(bytes);
  if (encoding >= EncodingType::UTF8 && encoding <= EncodingType::UCS2)
    return kCodecs[encoding - 1]->Decode(b, count, strict);
  return CharsetDecode(EncodingToCharset(encoding), b, count);
}

std::u16string DecodeToWide(TEncodingType encoding, std::string_view bytes, bool strict) {
  return DecodeToWide(encoding, bytes.data(), bytes.size(), strict);
}

std::string EncodeFromWide(TEncodingType encoding, const char16_t* text, size_t count, bool strict) {
  if (count == 0) return {};
  if (encoding >= EncodingType::UTF8 && encoding <= EncodingType::UCS2)
    return kCodecs[encoding - 1]->Encode(text, count, strict);
  return CharsetEncode(EncodingToCharset(encoding), text, count, strict);
}

std::string EncodeFromWide(TEncodingType encoding, std::u16string_view text, bool strict) {
  return EncodeFromWide(encoding, text.data(), text.size(), strict);
}

std::u16string RawToWide(std::string_view bytes) {
  std::u16string out(bytes.size(), u'\0');
  // Each byte becomes the unit of equal value. Without the unsigned cast, 0xE9 would turn into
  // 0xFFE9 where char is signed.
  for (size_t i = 0; i < bytes.size(); ++i) out[i] = static_cast<unsigned char>(bytes[i]);
  return out;
}
