#pragma once
// The XX text format of the password values in project files: bytes in chunks of up to
// 45, each chunk a length character followed by four alphabet characters per three bytes,
// no separators. Encoding only; nothing is enciphered. Pure functions, any thread.
#include <optional>
#include <string>
#include <string_view>

// The 64-character XX alphabet, index 0 to 63.
extern const char* const XXAlphabet;

// XX text of the bytes; empty for no bytes.
std::string XXEncode(std::string_view bytes);
// The bytes of an XX text; nullopt when a chunk's length character lies outside the
// alphabet or above 45. Characters outside the alphabet inside the groups are skipped.
std::optional<std::string> XXDecode(std::string_view text);
