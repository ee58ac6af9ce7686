#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

// The item vector of a syntax tree's node list: nearly every list of a parsed tree holds one
// item (the single part of a column name, above all), which this vector keeps in itself; from
// the second item on the items live in a block from Blocks (a class with static
// void* Allocate(std::size_t) and void Free(void*, std::size_t) noexcept), which starts with
// the block's capacity and grows geometrically. The vector holds one item or one block pointer
// and a 32-bit count: 12 bytes of data, so that a member after it (declared
// [[no_unique_address]]) or a derived class's first small member fills the 4 bytes after it.
//
// The items are in the block exactly while there are two or more: the first push past one item
// makes the block, and the erase or pop that leaves one moves that item back and frees it. The
// items are moved, never copied (a move must not raise): a growth that fails to get its block
// raises before any item moves, so the vector and the item to add stay as they were. Iterators
// are plain pointers, valid until the vector's size or storage changes.
template <class T, class Blocks>
class TastSmallVector {
  static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_assignable_v<T> &&
                    std::is_nothrow_destructible_v<T>,
                "the items move between the vector and its block without raising");

 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = T*;
  using const_iterator = const T*;
  using reference = T&;
  using const_reference = const T&;

  TastSmallVector() noexcept : FBlock(nullptr) {}
  TastSmallVector(TastSmallVector&& other) noexcept : FBlock(nullptr) { TakeFrom(other); }
  TastSmallVector& operator=(TastSmallVector&& other) noexcept {
    if (this != &other) {
      clear();
      TakeFrom(other);
    }
    return *this;
  }
  TastSmallVector(const TastSmallVector&) = delete;
  TastSmallVector& operator=(const TastSmallVector&) = delete;
  ~TastSmallVector() { clear(); }

  size_type size() const noexcept { return FSize; }
  bool empty() const noexcept { return FSize == 0; }
  size_type capacity() const noexcept { return InBlock() ? FBlock->Capacity : 1; }
  T* data() noexcept { return InBlock() ? FBlock->Items() : &FOne; }
  const T* data() const noexcept { return InBlock() ? FBlock->Items() : &FOne; }
  T* begin() noexcept { return data(); }
  T* end() noexcept { return data() + FSize; }
  const T* begin() const noexcept { return data(); }
  const T* end() const noexcept { return data() + FSize; }
  T& operator[](size_type i) noexcept { return data()[i]; }
  const T& operator[](size_type i) const noexcept { return data()[i]; }
  T& at(size_type i) {
    if (i >= FSize) throw std::out_of_range("TastSmallVector::at");
    return data()[i];
  }
  const T& at(size_type i) const {
    if (i >= FSize) throw std::out_of_range("TastSmallVector::at");
    return data()[i];
  }
  T& front() noexcept { return data()[0]; }
  const T& front() const noexcept { return data()[0]; }
  T& back() noexcept { return data()[FSize - 1]; }
  const T& back() const noexcept { return data()[FSize - 1]; }

  void push_back(T&& value) {
    if (FSize == 0) {
      ::new (static_cast<void*>(&FOne)) T(std::move(value));
      FSize = 1;
    } else if (InBlock() && FSize < FBlock->Capacity) {
      ::new (static_cast<void*>(FBlock->Items() + FSize)) T(std::move(value));
      ++FSize;
    } else {
      GrowInsert(FSize, value);
    }
  }
  template <class... A>
  T& emplace_back(A&&... args) {
    T item(std::forward<A>(args)...);  // made before the vector changes
    push_back(std::move(item));
    return back();
  }

  // Inserts value before pos (begin() to end()); answers the new item's place.
  T* insert(const T* pos, T&& value) {
    const size_type at = static_cast<size_type>(pos - data());
    if (at == FSize) {
      push_back(std::move(value));
      return data() + at;
    }
    if (InBlock() && FSize < FBlock->Capacity) {
      T* items = FBlock->Items();
      ::new (static_cast<void*>(items + FSize)) T(std::move(items[FSize - 1]));
      std::move_backward(items + at, items + FSize - 1, items + FSize);
      items[at] = std::move(value);
      ++FSize;
      return items + at;
    }
    GrowInsert(at, value);
    return data() + at;
  }

  // Removes the item at pos; answers the place of the item that followed it.
  T* erase(const T* pos) noexcept {
    const size_type at = static_cast<size_type>(pos - data());
    if (!InBlock()) {  // the one item
      T gone(std::move(FOne));
      FOne.~T();
      FSize = 0;
      return &FOne;
    }
    T* items = FBlock->Items();
    T gone(std::move(items[at]));  // freed once the vector is whole again
    std::move(items + at + 1, items + FSize, items + at);
    items[FSize - 1].~T();
    --FSize;
    if (FSize == 1) BackToOne();
    return data() + at;
  }
  void pop_back() noexcept { erase(data() + FSize - 1); }

  // Frees the items last to first, with the vector already empty.
  void clear() noexcept {
    if (FSize == 0) return;
    if (!InBlock()) {
      T gone(std::move(FOne));
      FOne.~T();
      FSize = 0;
      return;
    }
    TBlock* block = FBlock;
    size_type n = FSize;
    FBlock = nullptr;
    FSize = 0;
    T* items = block->Items();
    while (n > 0) items[--n].~T();
    FreeBlock(block);
  }

  void swap(TastSmallVector& other) noexcept {
    TastSmallVector held(std::move(other));
    other.TakeFrom(*this);
    TakeFrom(held);
  }
  friend void swap(TastSmallVector& a, TastSmallVector& b) noexcept { a.swap(b); }

 private:
  // A block: its capacity, then the items.
  struct alignas(T) TBlock {
    uint32_t Capacity;
    T* Items() noexcept { return reinterpret_cast<T*>(this + 1); }
  };
  static_assert(sizeof(TBlock) % alignof(T) == 0);
  static constexpr size_type kFirstCapacity = 3;
  static constexpr size_type kMaxCapacity = UINT32_MAX;

  bool InBlock() const noexcept { return FSize > 1; }
  static std::size_t BlockBytes(size_type capacity) noexcept { return sizeof(TBlock) + capacity * sizeof(T); }
  static void FreeBlock(TBlock* block) noexcept {
    const size_type capacity = block->Capacity;
    block->~TBlock();
    Blocks::Free(block, BlockBytes(capacity));
  }

  // Moves other's items here (this vector is empty); other is left empty.
  void TakeFrom(TastSmallVector& other) noexcept {
    if (other.InBlock()) {
      FBlock = other.FBlock;
    } else if (other.FSize == 1) {
      ::new (static_cast<void*>(&FOne)) T(std::move(other.FOne));
      other.FOne.~T();
    }
    FSize = other.FSize;
    other.FBlock = nullptr;
    other.FSize = 0;
  }

  // The block's one remaining item moves back into the vector.
  void BackToOne() noexcept {
    TBlock* block = FBlock;
    T* items = block->Items();
    ::new (static_cast<void*>(&FOne)) T(std::move(items[0]));
    items[0].~T();
    FreeBlock(block);
  }

  // Inserts value at index at into a new block of a larger capacity, which takes the items;
  // nothing has moved when getting the block raises.
  void GrowInsert(size_type at, T& value) {
    const size_type old = capacity();
    if (FSize >= kMaxCapacity) throw std::length_error("TastSmallVector: too many items");
    const size_type grown = old < kFirstCapacity ? kFirstCapacity : std::min(2 * old + 1, kMaxCapacity);
    TBlock* block = ::new (Blocks::Allocate(BlockBytes(grown))) TBlock{static_cast<uint32_t>(grown)};
    T* to = block->Items();
    ::new (static_cast<void*>(to + at)) T(std::move(value));
    T* from = data();
    for (size_type i = 0; i < at; ++i) {
      ::new (static_cast<void*>(to + i)) T(std::move(from[i]));
      from[i].~T();
    }
    for (size_type i = at; i < FSize; ++i) {
      ::new (static_cast<void*>(to + i + 1)) T(std::move(from[i]));
      from[i].~T();
    }
    TBlock* previous = InBlock() ? FBlock : nullptr;
    FBlock = block;
    ++FSize;
    if (previous) FreeBlock(previous);
  }

  union {
    T FOne;          // the item while there is one
    TBlock* FBlock;  // the block while there are two or more
  };
  uint32_t FSize = 0;
};
