#pragma once
// TMask: a wildcard matcher whose any-sequence and single-character wildcards are chosen
// by the caller; text between double quotes or square brackets is literal. At most 30
// any-sequence groups. Immutable after construction; any thread.
#include <string>
#include <vector>

// See the file comment: a wildcard matcher, immutable, any thread.
class TMask {
 public:
  // Raises "Invalid Mask" for more than 30 any-sequence groups.
  TMask(const std::string& mask, char32_t anySequence, char32_t singleChar);
  bool Matches(const std::string& text, bool caseSensitive) const;

 private:
  struct Item {
    bool AnySequence = false;
    bool AnyChar = false;
    char32_t Literal = 0;
  };
  bool MatchFrom(const std::u32string& text, size_t p, size_t i, bool caseSensitive,
                 std::vector<std::pair<size_t, size_t>>& stack) const;
  std::vector<Item> FItems;
};

bool MatchesMask(const std::string& text, const std::string& mask, bool caseSensitive, char32_t anySequence,
                 char32_t singleChar);
