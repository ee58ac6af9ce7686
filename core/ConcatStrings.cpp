#include "ConcatStrings.h"

#include "Exception.h"

TConcatStrings::TConcatStrings(int32_t initialCapacity)
    : FCapacity(initialCapacity > 0 ? initialCapacity : 1), FGrowth(FCapacity) {
  FBuffer.resize(static_cast<size_t>(FCapacity));
}

void TConcatStrings::Append(std::string_view text) {
  const int64_t len = static_cast<int64_t>(text.size());
  if (static_cast<int64_t>(FCount) + len >= static_cast<int64_t>(INT32_MAX) - FGrowth)
    throw Exception("Text buffer overflow: more than 2 GB of text collected");
  if (FCount + len >= FCapacity - 1) {
    while (FCount + len >= FCapacity - 1) FCapacity += FGrowth;
    FBuffer.resize(static_cast<size_t>(FCapacity));
  }
  FBuffer.replace(static_cast<size_t>(FCount), text.size(), text);
  FCount += static_cast<int32_t>(len);
}
