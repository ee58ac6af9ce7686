/*
 * Keeps a long text in its own heap block, with the pointer at the start of FBytes and the size
 * plus long tag in the word at offset 8.
 */
#include "zqNodeText.h"

#include <ostream>
#include <stdexcept>

void TzqNodeText::SetLong(std::string_view text) {
  if (text.size() > kSizeMask) throw std::length_error("a node text is too long");
  char* block = new char[text.size() + 1];
  std::memcpy(block, text.data(), text.size());
  block[text.size()] = '\0';
  const uint64_t word = static_cast<uint64_t>(text.size()) | (uint64_t{kLongTag} << 56);
  // Overwrites FBytes without freeing an earlier block, so Release has to come first.
  std::memcpy(FBytes, &block, sizeof block);
  std::memcpy(FBytes + 8, &word, sizeof word);
}

void TzqNodeText::Release() noexcept {
  if (!IsLong()) return;
  delete[] LongData();
  SetEmpty();
}

std::ostream& operator<<(std::ostream& out, const TzqNodeText& text) {
  return out << text.View();
}
