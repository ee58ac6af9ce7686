/*
 * Keeps a stream's bytes in a string that is also open to direct edits through Text. Read, Write
 * and Seek share one position, and FCapacity records the room reserved so far. After a direct edit
 * TextChanged must run, or the position and the recorded capacity may no longer fit the string.
 */
#include "QuickMemoryStream.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int64_t kDelta = 8192;
}

void TQuickMemoryStream::SetCapacity(int64_t newCapacity) {
  const int64_t size = Size();
  // Rounds up to whole steps, so 8193 becomes 16384; a request equal to the current size is kept
  // exact.
  if (newCapacity != size) newCapacity = (newCapacity + kDelta - 1) / kDelta * kDelta;
  if (newCapacity == FCapacity) return;
  if (newCapacity == 0) {
    FText = std::string();
  } else if (newCapacity > int64_t(FText.capacity())) {
    FText.reserve(size_t(newCapacity));
  }
  FCapacity = newCapacity;
}

int64_t TQuickMemoryStream::Read(void* buffer, int64_t count) {
  const int64_t size = Size();
  if (count <= 0 || FPosition >= size) return 0;
  const int64_t n = std::min(count, size - FPosition);
  std::memcpy(buffer, FText.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TQuickMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const int64_t end = FPosition + count;
  if (end > FCapacity) SetCapacity(end + 1);
  const auto* bytes = static_cast<const char*>(buffer);
  if (FPosition == Size()) {
    FText.append(bytes, size_t(count));
  } else {
    // A Seek may have gone past the end: with 3 bytes held and a position of 10, bytes 3 to 9
    // become zeros.
    if (FPosition > Size()) FText.resize(size_t(FPosition), '\0');
    if (end > Size()) FText.resize(size_t(end));
    std::memcpy(FText.data() + FPosition, bytes, static_cast<size_t>(count));
  }
  FPosition = end;
  return count;
}

int64_t TQuickMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t p = origin == TSeekOrigin::soBeginning ? offset
              : origin == TSeekOrigin::soCurrent ? FPosition + offset
                                                 : Size() + offset;
  // A target before the start becomes 0, but one past the end is kept.
  FPosition = p < 0 ? 0 : p;
  return FPosition;
}

void TQuickMemoryStream::SetSize(int64_t newSize) {
  if (newSize < 0) newSize = 0;
  if (newSize > FCapacity) SetCapacity(newSize);
  FText.resize(size_t(newSize), '\0');
  if (FPosition > newSize) FPosition = newSize;
}

void TQuickMemoryStream::Clear() {
  FText = std::string();
  FPosition = FCapacity = 0;
}

void TQuickMemoryStream::TextChanged() {
  // The next Write then appends to the edited text.
  FPosition = Size();
  FCapacity = std::max(FCapacity, int64_t(FText.capacity()));
}
