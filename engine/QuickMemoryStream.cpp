#include "QuickMemoryStream.h"

#include <cstring>

namespace {
constexpr int64_t kDelta = 8192;
}

void TQuickMemoryStream::SetCapacity(int64_t newCapacity) {
  if (newCapacity != FSize) newCapacity = (newCapacity + kDelta - 1) / kDelta * kDelta;
  if (newCapacity == FCapacity) return;
  if (newCapacity == 0) {
    FMemory.reset();
  } else {
    std::unique_ptr<char[]> m(new char[newCapacity]);
    if (FSize > 0) std::memcpy(m.get(), FMemory.get(), static_cast<size_t>(std::min(FSize, newCapacity)));
    FMemory = std::move(m);
  }
  FCapacity = newCapacity;
}

int64_t TQuickMemoryStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || FPosition >= FSize) return 0;
  const int64_t n = std::min(count, FSize - FPosition);
  std::memcpy(buffer, FMemory.get() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TQuickMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const int64_t end = FPosition + count;
  if (end > FCapacity) SetCapacity(end + 1);
  if (FPosition > FSize) std::memset(FMemory.get() + FSize, 0, static_cast<size_t>(FPosition - FSize));
  std::memcpy(FMemory.get() + FPosition, buffer, static_cast<size_t>(count));
  if (end > FSize) FSize = end;
  FPosition = end;
  return count;
}

int64_t TQuickMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t p = origin == TSeekOrigin::soBeginning ? offset
              : origin == TSeekOrigin::soCurrent ? FPosition + offset
                                                 : FSize + offset;
  FPosition = p < 0 ? 0 : p;
  return FPosition;
}

void TQuickMemoryStream::SetSize(int64_t newSize) {
  if (newSize < 0) newSize = 0;
  if (newSize > FCapacity) SetCapacity(newSize);
  if (newSize > FSize) std::memset(FMemory.get() + FSize, 0, static_cast<size_t>(newSize - FSize));
  FSize = newSize;
  if (FPosition > newSize) FPosition = newSize;
}

void TQuickMemoryStream::Clear() {
  FMemory.reset();
  FSize = FPosition = FCapacity = 0;
}
