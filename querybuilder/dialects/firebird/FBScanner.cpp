// What the Firebird scanner reads by hand: strings of a delimiter of their own, q'{...}'.
#include <string_view>

#include "FBScan.h"
#include "FBTokens.h"

// The reading state of the scanner base, named in a class derived from it.
class FBScanAccess : public TzqTableScanner {
 public:
  FBScanAccess() = delete;  // names members only
  static constexpr auto kBuffer = &FBScanAccess::Buffer;
  static constexpr auto kNextChar = &FBScanAccess::NextChar;
  static constexpr auto kCurrentChar = &FBScanAccess::CurrentChar;
  static constexpr auto kEndToken = &FBScanAccess::EndToken;
};

// At "q" or "Q": when a quote follows, the string runs from the character after the quote
// (its delimiter) to the first closing delimiter followed by a quote: ")" "]" "}" ">" for an
// opening bracket, else the same character. One that is never closed makes the rest of the
// text an error token. False (nothing read) where no quote follows: a name.
bool FBScanner::ReadSpecial(TzqToken& token) {
  const std::string_view text = (this->*FBScanAccess::kBuffer).Text();
  const size_t at = (this->*FBScanAccess::kBuffer).GetPosition() - 1;  // the "q"
  if (at + 2 >= text.size() || text[at + 1] != '\'') return false;
  const unsigned char lead = static_cast<unsigned char>(text[at + 2]);
  const size_t width = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  std::string closing(text.substr(at + 2, width));
  static const char kPairs[][2] = {{'(', ')'}, {'[', ']'}, {'{', '}'}, {'<', '>'}};
  for (const auto& p : kPairs)
    if (closing.size() == 1 && closing[0] == p[0]) closing[0] = p[1];
  closing += '\'';
  const size_t close = text.find(closing, at + 2 + width);
  const size_t end = close == std::string_view::npos ? text.size() : close + closing.size();
  while ((this->*FBScanAccess::kBuffer).GetPosition() <= end && this->*FBScanAccess::kCurrentChar >= 0)
    (this->*FBScanAccess::kNextChar)();
  (this->*FBScanAccess::kEndToken)(token);
  token.Kind = close == std::string_view::npos ? FBTok::NoSymbol : FBTok::QuotedString;
  return true;
}
