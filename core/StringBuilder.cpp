/*
 * Keeps bytes in a realloc buffer whose growth step quadruples with each enlargement, and hands
 * them out as 8-bit or UTF-16 text.
 */
#include "StringBuilder.h"

#include <cstdlib>
#include <cstring>
#include <new>

TStringBuilder::TStringBuilder(size_t initialCapacity) : FInitialCapacity(initialCapacity) {
  Clear();
}

TStringBuilder::~TStringBuilder() {
  std::free(FBuffer);
}

void TStringBuilder::Resize(size_t capacity) {
  // At least one byte is requested, since realloc with size 0 may return null, which would look
  // like a failure.
  void* p = std::realloc(FBuffer, capacity > 0 ? capacity : 1);
  // A failed realloc leaves the old block intact, and FBuffer still owns it.
  if (!p) throw std::bad_alloc();
  FBuffer = static_cast<uint8_t*>(p);
}

void TStringBuilder::Clear() {
  FGrowBy = FCapacity = FInitialCapacity;
  Resize(FCapacity);
  FLength = 0;
}

void TStringBuilder::AppendBytes(const void* p, size_t count) {
  if (count == 0) return;
  // With capacity 4 and no bytes, appending 10 raises the step from 4 to 16, the capacity to 20
  // and the next step to 64.
  if (FCapacity < FLength + count) {
    if (FGrowBy == 0) FGrowBy = 1;  // a builder made with no capacity still grows
    while (FGrowBy < count) FGrowBy *= 4;
    FCapacity += FGrowBy;
    Resize(FCapacity);
    FGrowBy *= 4;
  }
  std::memcpy(FBuffer + FLength, p, count);
  FLength += count;
}

void TStringBuilder::Append(std::string_view s) {
  AppendBytes(s.data(), s.size());
}

void TStringBuilder::AppendWide(std::u16string_view w) {
  AppendBytes(w.data(), w.size() * sizeof(char16_t));
}

std::string TStringBuilder::ToString() const {
  return std::string(reinterpret_cast<const char*>(FBuffer), FLength);
}

std::u16string TStringBuilder::ToWideString() const {
  // An odd last byte is left out: 5 bytes give 2 units.
  std::u16string w(FLength / 2, u'\0');
  std::memcpy(w.data(), FBuffer, (FLength / 2) * sizeof(char16_t));
  return w;
}
