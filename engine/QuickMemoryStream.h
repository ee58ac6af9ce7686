#pragma once
// TQuickMemoryStream: a growable memory stream whose capacity grows in steps of 8 KiB;
// it holds the text of one block of INSERT statements at a time, and rows are formatted
// into it in place (TTextBuffer). One thread at a time.
#include <cstdint>
#include <string>

#include "Stream.h"
#include "TextBuffer.h"

class TQuickMemoryStream : public TStream, public TTextBuffer {
 public:
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  int64_t Size() override { return int64_t(FText.size()); }
  // Releases the memory; size and position become 0.
  void Clear();
  const char* Memory() const { return FText.data(); }
  int64_t Capacity() const { return FCapacity; }

  std::string& Text() override { return FText; }
  void TextChanged() override;

 private:
  void SetCapacity(int64_t newCapacity);
  std::string FText;  // the stream's bytes: its size is the stream's size
  int64_t FPosition = 0;
  int64_t FCapacity = 0;
};
