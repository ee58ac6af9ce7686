/*
 * Gives a keyword its printed form, from a table of spellings or, failing a match, by capitalising
 * its parts.
 */
#include "zqSQLTreeBuilder.h"

#include <cctype>

std::string zqKeywordSpelling(std::string_view text, const char* const* spellings, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const char* s = spellings[i];
    if (std::strlen(s) != text.size()) continue;
    size_t j = 0;
    while (j < text.size() &&
           std::tolower(static_cast<unsigned char>(s[j])) == std::tolower(static_cast<unsigned char>(text[j])))
      ++j;
    if (j == text.size()) return s;
  }
  std::string out(text);
  bool start = true;
  // With no match, "CURRENT_DATE" becomes "Current_Date"; empty text stays empty.
  for (char& c : out) {
    unsigned char u = static_cast<unsigned char>(c);
    c = static_cast<char>(start ? std::toupper(u) : std::tolower(u));
    start = c == '_';
  }
  return out;
}
