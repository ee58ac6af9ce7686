#pragma once
// Text helpers over UTF-8 std::string. Case rules are ASCII-only (as Delphi's
// UpperCase/SameText); Utf8Upper/Utf8Lower fold the Latin-1 and Latin Extended-A
// letters too, for places that compare names as the user sees them.
#include <cstdarg>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

bool SameText(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);  // <0, 0, >0, ASCII case ignored
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
std::string Utf8Upper(std::string_view s);
std::string Utf8Lower(std::string_view s);
std::string Trim(std::string_view s);  // removes characters <= ' ' at both ends
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
bool StartsText(std::string_view prefix, std::string_view s);
bool EndsText(std::string_view suffix, std::string_view s);
bool StartsStr(std::string_view prefix, std::string_view s);
// Replaces every (or the first) occurrence; ignoreCase compares ASCII letters without case.
std::string StringReplace(std::string_view s, std::string_view from, std::string_view to, bool all = true,
                          bool ignoreCase = false);
std::vector<std::string> SplitString(std::string_view s, char sep);
std::string JoinStrings(const std::vector<std::string>& parts, std::string_view sep);
// 1-based position of sub in s from 1-based offset; 0 when absent (Delphi Pos/PosEx).
size_t Pos(std::string_view sub, std::string_view s, size_t offset = 1);

bool TryStrToInt64(std::string_view s, int64_t& out);
int64_t StrToInt64Def(std::string_view s, int64_t def);
int StrToIntDef(std::string_view s, int def);
std::string IntToStr(int64_t v);

// UTF-8 <-> UTF-16. Invalid UTF-8 bytes become U+FFFD; unpaired surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);
bool IsValidUtf8(std::string_view s);
// Number of code points in a UTF-8 text.
size_t Utf8Length(std::string_view s);
// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t cp);
// Decodes the code point at i and advances i; invalid bytes give U+FFFD and advance by one.
char32_t NextUtf8(std::string_view s, size_t& i);

// The bytes an even number of hex digits spell ("00ff"); none for any other text.
std::optional<std::string> HexToBytes(std::string_view hex);

// printf-style formatting; std::string arguments are passed as their text.
std::string FormatV(const char* fmt, va_list ap);
std::string FormatC(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
namespace detail {
template <class A>
auto FmtArg(const A& a) {
  // A view ends where its length says, not at a NUL: make a std::string of it to format it.
  static_assert(!std::is_same_v<std::decay_t<A>, std::string_view>, "Format takes no std::string_view");
  if constexpr (std::is_same_v<std::decay_t<A>, std::string>)
    return a.c_str();
  else
    return a;
}
}  // namespace detail
template <class... A>
std::string Format(const char* fmt, const A&... args) {
  return FormatC(fmt, detail::FmtArg(args)...);
}
