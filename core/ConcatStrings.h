#pragma once
// TConcatStrings collects text in a buffer that grows by a fixed step instead of on every
// append. One owner; not shared between threads.
#include <cstdint>
#include <string>
#include <string_view>

class TConcatStrings {
 public:
  // Capacity and growth step are the initial capacity (at least 1).
  explicit TConcatStrings(int32_t initialCapacity);
  void Append(std::string_view text);
  void Append(char c) { Append(std::string_view(&c, 1)); }
  // The characters collected.
  std::string GetString() const { return FBuffer.substr(0, static_cast<size_t>(FCount)); }
  int32_t Count() const { return FCount; }
  int32_t Capacity() const { return FCapacity; }

 private:
  int32_t FCapacity;
  int32_t FGrowth;
  int32_t FCount = 0;
  std::string FBuffer;
};
