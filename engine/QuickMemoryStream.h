#pragma once
// TQuickMemoryStream: a growable memory stream whose capacity grows in steps of 8 KiB;
// it holds the text of one block of INSERT statements at a time. One thread at a time.
#include <cstdint>
#include <memory>

#include "Stream.h"

class TQuickMemoryStream : public TStream {
 public:
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  int64_t Size() override { return FSize; }
  // Releases the memory; size and position become 0.
  void Clear();
  const char* Memory() const { return FMemory.get(); }
  int64_t Capacity() const { return FCapacity; }

 private:
  void SetCapacity(int64_t newCapacity);
  std::unique_ptr<char[]> FMemory;
  int64_t FSize = 0;
  int64_t FPosition = 0;
  int64_t FCapacity = 0;
};
