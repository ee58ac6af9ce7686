/*
 * Compiles a mask into a list of items and matches texts against it code point by code point.
 * MatchFrom takes the nearest place that fits each any-sequence and pushes the next place to try
 * on a stack owned by Matches, which pops these until an attempt succeeds or none is left.
 */
#include "zqQBMasks.h"

#include "Exception.h"
#include "TextUtils.h"

namespace {
std::u32string ToU32(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) out += NextUtf8(s, i);
  return out;
}
char32_t Upper(char32_t c) {
  std::string s;
  AppendUtf8(s, c);
  const std::string u = Utf8Upper(s);
  size_t i = 0;
  return u.empty() ? c : NextUtf8(u, i);
}
const size_t kMaxGroups = 30;
}  // namespace

TMask::TMask(const std::string& mask, char32_t anySequence, char32_t singleChar) {
  const std::u32string m = ToU32(mask);
  bool pending = false;
  size_t groups = 0;
  auto add = [&](Item item) {
    item.AnySequence = pending;
    if (pending && ++groups > kMaxGroups) throw Exception("Invalid Mask");
    pending = false;
    FItems.push_back(item);
  };
  for (size_t i = 0; i < m.size(); ++i) {
    const char32_t c = m[i];
    if (c == anySequence) {
      pending = true;
    } else if (c == singleChar) {
      // Directly after an any-sequence no item is added, so "a%_b" acts as "a%b" and matches "ab".
      if (!pending) add(Item{false, true, 0});
    } else if (c == U'"' || c == U'[') {
      const char32_t close = c == U'"' ? U'"' : U']';
      for (++i; i < m.size() && m[i] != close; ++i) add(Item{false, false, m[i]});
    } else {
      add(Item{false, false, c});
    }
  }
  // The end item, literal 0, takes over a pending any-sequence, so a trailing wildcard counts as a
  // group too.
  add(Item{false, false, 0});
}

bool TMask::MatchFrom(const std::u32string& text, size_t p, size_t i, bool cs,
                      std::vector<std::pair<size_t, size_t>>& stack) const {
  auto eq = [&](char32_t a, char32_t b) { return cs ? a == b : Upper(a) == Upper(b); };
  for (; i < FItems.size(); ++i) {
    const Item& item = FItems[i];
    const bool end = item.Literal == 0 && !item.AnyChar;
    if (item.AnySequence && !item.AnyChar) {
      if (end)
        p = text.size();
      else
        while (p < text.size() && !eq(text[p], item.Literal)) ++p;
      if (p < text.size() && stack.size() < kMaxGroups) stack.emplace_back(p + 1, i);
    }
    if (end) return p == text.size();
    if (p >= text.size()) return false;
    if (!item.AnyChar && !eq(text[p], item.Literal)) return false;
    ++p;
  }
  return true;
}

bool TMask::Matches(const std::string& text, bool caseSensitive) const {
  const std::u32string t = ToU32(text);
  std::vector<std::pair<size_t, size_t>> stack;
  if (MatchFrom(t, 0, 0, caseSensitive, stack)) return true;
  // For "%ab" on "aab" the first try takes the "a" at 0, stores position 1 and fails on "b"; the
  // retry takes the "a" at 1 and reaches the end.
  while (!stack.empty()) {
    auto [p, i] = stack.back();
    stack.pop_back();
    if (MatchFrom(t, p, i, caseSensitive, stack)) return true;
  }
  return false;
}

bool MatchesMask(const std::string& text, const std::string& mask, bool caseSensitive, char32_t anySequence,
                 char32_t singleChar) {
  return TMask(mask, anySequence, singleChar).Matches(text, caseSensitive);
}
