#pragma once
// TStringBuilder: a growable byte buffer for building statement text. 8-bit text is
// appended as its bytes, wide text as its UTF-16 code units. Growth steps quadruple, and
// Clear returns the buffer to its first size, so one builder serves every row of a table.
// Owned by its user; one thread at a time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TStringBuilder {
 public:
  explicit TStringBuilder(size_t initialCapacity);
  TStringBuilder(const TStringBuilder&) = delete;
  TStringBuilder& operator=(const TStringBuilder&) = delete;
  ~TStringBuilder();

  // Back to the first capacity and growth step, no bytes.
  void Clear();
  void AppendBytes(const void* p, size_t count);
  void Append(std::string_view s);
  void AppendWide(std::u16string_view w);
  std::string ToString() const;         // the Length bytes
  std::u16string ToWideString() const;  // Length div 2 code units

  size_t InitialCapacity() const { return FInitialCapacity; }
  size_t Capacity() const { return FCapacity; }
  size_t Length() const { return FLength; }
  size_t GrowBy() const { return FGrowBy; }
  const uint8_t* Buffer() const { return FBuffer; }

 private:
  void Resize(size_t capacity);
  uint8_t* FBuffer = nullptr;
  size_t FInitialCapacity;
  size_t FCapacity = 0;
  size_t FLength = 0;
  size_t FGrowBy = 0;
};
