#pragma once
// Class references for syntax tree nodes and extenders: each node class has one static
// TastClass that names it, points to its base class's record and, unless the class is
// abstract, makes a new instance in a given SQL context (the virtual constructor).
// TastClassMap maps node classes to other classes (a dialect's extenders) with a lookup
// that can fall back to the nearest mapped ancestor. Records may be read from any thread:
// after static initialisation only the registered field counts are written (relaxed atomics,
// the same values by every node of the class); a TastClassMap belongs to its owner's thread.
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TastNodeBase;
class TastContext;

// The record of one node class: its name, its base class's record and its factory (null for
// an abstract class). Static, one per class; read from any thread.
struct TastClass {
  const char* Name;
  const TastClass* Parent;                     // null only for TastNodeBase
  TastNodeBase* (*Factory)(TastContext* ctx);  // null for an abstract class
  // The node's registered field count when the class's constructor has registered its own
  // fields (and its bases theirs), noted by each registration; -1 while no node of the class
  // has registered one. Fields are registered base first, so field i of a node was
  // registered by the most basic class of its chain whose count exceeds i.
  mutable std::atomic<int> FieldEnd{-1};
  // The most fields a node of exactly this class has registered once constructed, and 1 at
  // least (a block holds the place that keeps its node's extras, see TastNodeBase): the room
  // the next node's block is given for them, so that a node carries no unused field places.
  mutable std::atomic<uint8_t> HeldFields{1};

  void NoteFieldEnd(int end) const {
    if (FieldEnd.load(std::memory_order_relaxed) < end) FieldEnd.store(end, std::memory_order_relaxed);
  }
  void NoteHeldFields(int count) const {
    if (HeldFields.load(std::memory_order_relaxed) < count)
      HeldFields.store(static_cast<uint8_t>(count < UINT8_MAX ? count : UINT8_MAX), std::memory_order_relaxed);
  }
  // The class of this one's chain that registered field i; null when none did.
  const TastClass* FieldDeclarer(int i) const {
    const TastClass* found = nullptr;
    for (const TastClass* c = this; c; c = c->Parent)
      if (c->FieldEnd.load(std::memory_order_relaxed) > i) found = c;
    return found;
  }

  bool InheritsFrom(const TastClass* other) const {
    for (const TastClass* c = this; c; c = c->Parent)
      if (c == other) return true;
    return false;
  }
  bool IsAbstract() const { return Factory == nullptr; }
};
using TastClassRef = const TastClass*;

namespace tast_detail {
// One answer of TastClassMap::Find: of one map (by its serial), for one class and one kind
// of search.
struct TClassMapSlot {
  uint64_t Map;
  TastClassRef Node;
  bool Ancestors;
  TastClassRef Mapped;
};
inline constexpr int kClassMapSlots = 256;
extern constinit thread_local TClassMapSlot gClassMapCache[kClassMapSlots];
// The cache is direct-mapped by a hash of the class record's address (the records lie close
// together, so their low bits alone collide).
inline TClassMapSlot& ClassMapSlot(TastClassRef nodeClass) {
  return gClassMapCache[(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(nodeClass)) * 0x9E3779B97F4A7C15ull) >> 56];
}
}  // namespace tast_detail

// Ordered node class -> class pairs, in registration order.
class TastClassMap {
 public:
  TastClassMap() : FSerial(NewSerial()) {}
  // Copies keep the entries and so may share the serial; a move copies (the source keeps
  // its entries, which its serial names).
  TastClassMap(const TastClassMap&) = default;
  TastClassMap& operator=(const TastClassMap&) = default;
  // Appends a pair; raises Exception when the node class already has an entry of its own.
  void Register(TastClassRef nodeClass, TastClassRef mapped);
  // The class mapped to nodeClass itself; with ancestors, else the one of its nearest
  // mapped ancestor; null when none. Answers are kept in a small cache of the thread, so
  // that a parse, which asks for every node it makes, searches once per class.
  TastClassRef Find(TastClassRef nodeClass, bool ancestors) const {
    // Inline, as a parse asks for every node it makes.
    const tast_detail::TClassMapSlot& slot = tast_detail::ClassMapSlot(nodeClass);
    if (slot.Map == FSerial && slot.Node == nodeClass && slot.Ancestors == ancestors) return slot.Mapped;
    return FindAndKeep(nodeClass, ancestors);
  }
  int Count() const { return static_cast<int>(FEntries.size()); }
  void Clear() {
    FEntries.clear();
    FSerial = NewSerial();
  }

 private:
  static uint64_t NewSerial();
  // Searches and keeps the answer in the thread's cache.
  TastClassRef FindAndKeep(TastClassRef nodeClass, bool ancestors) const;
  TastClassRef Search(TastClassRef nodeClass, bool ancestors) const;
  std::vector<std::pair<TastClassRef, TastClassRef>> FEntries;
  // Names these entries in the thread caches: a new one at every change, never reused (a
  // freed map's address may be).
  uint64_t FSerial;
};

// Declares the class record of a node class (inside the class body).
#define TAST_CLASS_DECL(Cls)                \
 public:                                    \
  static const TastClass& StaticClass();    \
  TastClassRef ClassType() const override { \
    return &StaticClass();                  \
  }

// Defines the record of a concrete class whose constructor takes the SQL context. The
// factory makes the node in a block with room for the fields its class registers
// (TastNodeBase::ConstructInBlock, declared with the node base).
#define TAST_CLASS_IMPL(Cls, Base)                                                               \
  const TastClass& Cls::StaticClass() {                                                          \
    static const TastClass c{#Cls, &Base::StaticClass(), [](TastContext* ctx) -> TastNodeBase* { \
                               return TastNodeBase::ConstructInBlock<Cls>(c, ctx);               \
                             }};                                                                 \
    return c;                                                                                    \
  }

// Defines the record of an abstract class.
#define TAST_CLASS_IMPL_ABSTRACT(Cls, Base)                        \
  const TastClass& Cls::StaticClass() {                            \
    static const TastClass c{#Cls, &Base::StaticClass(), nullptr}; \
    return c;                                                      \
  }
