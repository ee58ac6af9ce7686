/*
 * Turns bytes into XX text and back. Both directions work chunk by chunk and treat three bytes as
 * one 24-bit number, first byte highest, cut into four 6-bit alphabet indexes. The length
 * character tells the decoder how many padding bytes to drop.
 */
#include "XXCodec.h"

#include <algorithm>
#include <cstdint>

const char* const XXAlphabet = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

namespace {

// A multiple of three, so only the last chunk can need padding.
constexpr size_t kChunk = 45;

// Inverse of XXAlphabet; the offsets 2, 12 and 38 are where its digits, capitals and small letters
// begin, so change both together.
int AlphabetIndex(char c) {
  if (c == '+') return 0;
  if (c == '-') return 1;
  if (c >= '0' && c <= '9') return 2 + (c - '0');
  if (c >= 'A' && c <= 'Z') return 12 + (c - 'A');
  if (c >= 'a' && c <= 'z') return 38 + (c - 'a');
  return -1;
}

}  // namespace

std::string XXEncode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() / 3 * 4 + bytes.size() / kChunk + 8);
  for (size_t start = 0; start < bytes.size(); start += kChunk) {
    size_t n = std::min(kChunk, bytes.size() - start);
    out += XXAlphabet[n];
    for (size_t i = 0; i < n; i += 3) {
      uint32_t v = 0;
      for (size_t k = 0; k < 3; ++k) {
        v <<= 8;
        // Missing bytes stay zero: "A" gives 0x410000, indexes 16, 16, 0, 0, hence "EE++".
        if (i + k < n) v |= static_cast<uint8_t>(bytes[start + i + k]);
      }
      for (int shift = 18; shift >= 0; shift -= 6) out += XXAlphabet[(v >> shift) & 0x3F];
    }
  }
  return out;
}

// Text that ends early is not an error and yields the bytes read so far.
std::optional<std::string> XXDecode(std::string_view text) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    int len = AlphabetIndex(text[pos++]);
    if (len < 0 || len > static_cast<int>(kChunk)) return std::nullopt;
    std::string chunk;
    int groups = (len + 2) / 3;
    for (int g = 0; g < groups && pos < text.size(); ++g) {
      uint32_t v = 0;
      int got = 0;
      while (got < 4 && pos < text.size()) {
        int idx = AlphabetIndex(text[pos++]);
        if (idx < 0) continue;
        v = (v << 6) | static_cast<uint32_t>(idx);
        ++got;
      }
      if (got == 0) break;
      v <<= 6 * (4 - got);  // a cut-off group reads as zero bits
      chunk += static_cast<char>((v >> 16) & 0xFF);
      chunk += static_cast<char>((v >> 8) & 0xFF);
      chunk += static_cast<char>(v & 0xFF);
    }
    if (chunk.size() > static_cast<size_t>(len)) chunk.resize(len);
    out += chunk;
  }
  return out;
}
