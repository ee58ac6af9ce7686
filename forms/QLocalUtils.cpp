/*
 * Turns texts into quoted runs with decimal codes for control characters between them, and back.
 * Decoding tries the strict parser first and falls back to stripping the outer quotes, so a
 * hand-written value with stray quotes still gives a text instead of an error. The functions share
 * no state.
 */
#include "QLocalUtils.h"

#include <optional>

std::string EncodeLangStr(const std::string& text, char quote, char code) {
  std::string out(1, quote);
  bool lastWasCode = false;
  // Bytes are taken as unsigned, since UTF-8 bytes from 128 up would count as below 32 where char
  // is signed.
  for (unsigned char c : text) {
    if (c < 32) {
      if (!lastWasCode) out += quote;
      out += code;
      out += std::to_string(static_cast<int>(c));
      lastWasCode = true;
      continue;
    }
    // Reopening the run keeps a following digit out of the code's number: LF and then 5 is stored
    // as ""#10"5".
    if (lastWasCode) out += quote;
    lastWasCode = false;
    if (static_cast<char>(c) == quote) out += quote;
    out += static_cast<char>(c);
  }
  // After codes a run is opened again and closed at once, so the value always ends with
  // a closing quote.
  if (lastWasCode) out += quote;
  out += quote;
  return out;
}

namespace {

// The strict reading of the encoded form: quoted runs and codes, nothing else.
std::optional<std::string> ParseEncoded(const std::string& value, char quote, char code) {
  std::string out;
  size_t i = 0;
  bool any = false;
  while (i < value.size()) {
    if (value[i] == quote) {
      ++i;
      bool closed = false;
      while (i < value.size()) {
        if (value[i] == quote) {
          if (i + 1 < value.size() && value[i + 1] == quote) {
            out += quote;
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        out += value[i++];
      }
      if (!closed) return std::nullopt;
      any = true;
    } else if (value[i] == code) {
      ++i;
      size_t start = i;
      while (i < value.size() && value[i] >= '0' && value[i] <= '9') ++i;
      // The limit of three digits also keeps std::stoi within the range of int.
      if (i == start || i - start > 3) return std::nullopt;
      const int number = std::stoi(value.substr(start, i - start));
      if (number > 255) return std::nullopt;
      out += static_cast<char>(number);
      any = true;
    } else {
      return std::nullopt;
    }
  }
  if (!any) return std::nullopt;
  return out;
}

}  // namespace

std::string DecodeLangStr(const std::string& value, char quote, char code) {
  if (value.empty() || (value[0] != quote && value[0] != code)) return value;
  // The value "a"b" fails the strict reading at b; DequoteLangStr then gives a"b.
  if (std::optional<std::string> parsed = ParseEncoded(value, quote, code)) return *parsed;
  return DequoteLangStr(value, quote);
}

std::string DequoteLangStr(const std::string& value, char quote) {
  if (value.size() < 2 || value.front() != quote || value.back() != quote) return value;
  std::string out;
  for (size_t i = 1; i + 1 < value.size(); ++i) {
    out += value[i];
    // Skips the second quote of a pair. The test on i + 2 keeps the closing quote from being taken
    // for it, so "a"" gives a".
    if (value[i] == quote && i + 2 < value.size() && value[i + 1] == quote) ++i;
  }
  return out;
}
