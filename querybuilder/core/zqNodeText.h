#pragma once
// TzqNodeText: the text a syntax-tree token or operator holds, in 16 bytes.
//
// A parse makes one node for nearly every word and symbol of the statement, so the size of
// the text member counts for every node. A text of up to 15 bytes is held in the object itself
// (as std::string's short form holds it, so that no text allocates where a std::string would
// not); a longer one in a block of its own. Both forms end in a NUL, so that c_str() needs no
// copy. Not thread-safe beyond what a std::string is: one writer, or any number of readers.

#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

class TzqNodeText {
 public:
  TzqNodeText() noexcept { SetEmpty(); }
  explicit TzqNodeText(std::string_view text) {
    if (text.size() <= kShortMax) {
      SetShort(FBytes, text);
    } else {
      SetEmpty();
      SetLong(text);
    }
  }
  TzqNodeText(const TzqNodeText& other) {
    if (!other.IsLong()) {
      std::memcpy(FBytes, other.FBytes, sizeof FBytes);
    } else {
      SetEmpty();
      SetLong(other.View());
    }
  }
  TzqNodeText(TzqNodeText&& other) noexcept {
    std::memcpy(FBytes, other.FBytes, sizeof FBytes);
    other.SetEmpty();
  }
  ~TzqNodeText() { Release(); }

  TzqNodeText& operator=(const TzqNodeText& other) {
    if (this != &other) Assign(other.View());
    return *this;
  }
  TzqNodeText& operator=(TzqNodeText&& other) noexcept {
    if (this != &other) {
      Release();
      std::memcpy(FBytes, other.FBytes, sizeof FBytes);
      other.SetEmpty();
    }
    return *this;
  }
  TzqNodeText& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  // Without these, a std::string or a literal would have two ways to become the text.
  TzqNodeText& operator=(const std::string& text) { return *this = std::string_view(text); }
  TzqNodeText& operator=(const char* text) { return *this = std::string_view(text); }

  // The text may be a part of this one's own text.
  void Assign(std::string_view text) {
    if (text.size() <= kShortMax) {
      char bytes[sizeof FBytes];
      SetShort(bytes, text);
      Release();
      std::memcpy(FBytes, bytes, sizeof FBytes);
    } else {
      TzqNodeText made;
      made.SetLong(text);
      *this = std::move(made);
    }
  }

  std::string_view View() const noexcept { return {data(), size()}; }
  operator std::string_view() const noexcept { return View(); }
  const char* data() const noexcept { return IsLong() ? LongData() : FBytes; }
  const char* c_str() const noexcept { return data(); }
  size_t size() const noexcept {
    return IsLong() ? static_cast<size_t>(Word() & kSizeMask) : kShortMax - static_cast<uint8_t>(FBytes[kTagByte]);
  }
  bool empty() const noexcept { return size() == 0; }

  friend bool operator==(const TzqNodeText& a, const TzqNodeText& b) noexcept { return a.View() == b.View(); }
  friend bool operator==(const TzqNodeText& a, std::string_view b) noexcept { return a.View() == b; }
  friend std::strong_ordering operator<=>(const TzqNodeText& a, const TzqNodeText& b) noexcept {
    return a.View() <=> b.View();
  }
  friend std::strong_ordering operator<=>(const TzqNodeText& a, std::string_view b) noexcept { return a.View() <=> b; }

 private:
  // Short form: the bytes, then NULs, and in the last byte kShortMax minus the length (so a
  // text of 15 bytes ends in the NUL that the last byte then is). Long form: the block's
  // address in the first eight bytes, the length in the next seven, kLongTag in the last.
  static constexpr size_t kShortMax = 15;
  static constexpr size_t kTagByte = 15;
  static constexpr uint8_t kLongTag = 0x80;
  static constexpr uint64_t kSizeMask = (uint64_t{1} << 56) - 1;
  static_assert(std::endian::native == std::endian::little, "the long form keeps its tag in the length's top byte");
  static_assert(sizeof(char*) == 8, "the long form keeps an eight-byte address");

  bool IsLong() const noexcept { return static_cast<uint8_t>(FBytes[kTagByte]) == kLongTag; }
  uint64_t Word() const noexcept {
    uint64_t w;
    std::memcpy(&w, FBytes + 8, sizeof w);
    return w;
  }
  const char* LongData() const noexcept {
    const char* p;
    std::memcpy(&p, FBytes, sizeof p);
    return p;
  }
  static void SetShort(char (&bytes)[16], std::string_view text) noexcept {
    std::memset(bytes, 0, sizeof bytes);
    if (!text.empty()) std::memcpy(bytes, text.data(), text.size());  // an empty view may have no address
    bytes[kTagByte] = static_cast<char>(kShortMax - text.size());
  }
  void SetEmpty() noexcept {
    std::memset(FBytes, 0, sizeof FBytes);
    FBytes[kTagByte] = static_cast<char>(kShortMax);
  }
  // Only on an empty or short text: makes a block for the text.
  void SetLong(std::string_view text);
  void Release() noexcept;

  alignas(8) char FBytes[16];
};

static_assert(sizeof(TzqNodeText) == 16);

// Joined with other text, a node text makes a std::string, as a std::string of it would.
inline std::string operator+(std::string&& a, const TzqNodeText& b) {
  a.append(b.View());
  return std::move(a);
}
inline std::string operator+(const std::string& a, const TzqNodeText& b) {
  return std::string(a) + b;
}
inline std::string operator+(const char* a, const TzqNodeText& b) {
  return std::string(a) + b;
}
inline std::string operator+(const TzqNodeText& a, const std::string& b) {
  std::string r(a.View());
  return r.append(b);
}
inline std::string operator+(const TzqNodeText& a, const char* b) {
  std::string r(a.View());
  return r.append(b);
}

std::ostream& operator<<(std::ostream& out, const TzqNodeText& text);
