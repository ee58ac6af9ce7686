#include "zqASTClass.h"

#include <atomic>

#include "Exception.h"

uint64_t TastClassMap::NewSerial() {
  static std::atomic<uint64_t> serials{0};
  return ++serials;
}

void TastClassMap::Register(TastClassRef nodeClass, TastClassRef mapped) {
  if (Search(nodeClass, false))
    throw Exception(std::string("Extender for \"") + nodeClass->Name + "\" already registered!");
  FEntries.emplace_back(nodeClass, mapped);
  FSerial = NewSerial();
}

TastClassRef TastClassMap::Find(TastClassRef nodeClass, bool ancestors) const {
  // Direct-mapped by a hash of the class record's address (the records lie close together,
  // so their low bits alone collide); a slot holds one answer of one map (by its serial) for
  // one class and one kind of search.
  struct TSlot {
    uint64_t Map = 0;
    TastClassRef Node = nullptr;
    bool Ancestors = false;
    TastClassRef Mapped = nullptr;
  };
  static thread_local TSlot cache[256];
  TSlot& slot = cache[(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(nodeClass)) * 0x9E3779B97F4A7C15ull) >> 56];
  if (slot.Map != FSerial || slot.Node != nodeClass || slot.Ancestors != ancestors)
    slot = TSlot{FSerial, nodeClass, ancestors, Search(nodeClass, ancestors)};
  return slot.Mapped;
}

TastClassRef TastClassMap::Search(TastClassRef nodeClass, bool ancestors) const {
  for (TastClassRef c = nodeClass; c; c = c->Parent) {
    for (auto& e : FEntries)
      if (e.first == c) return e.second;
    if (!ancestors) break;
  }
  return nullptr;
}
