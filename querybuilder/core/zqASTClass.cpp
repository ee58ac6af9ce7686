/*
 * Keeps the class map's entries and fills the per-thread answer cache that the inline Find reads
 * first. Registering or clearing takes a fresh serial, so slots filled before it stop matching.
 */
#include "zqASTClass.h"

#include <atomic>

#include "Exception.h"

uint64_t TastClassMap::NewSerial() {
  static std::atomic<uint64_t> serials{0};
  // The first serial is 1, so a slot still zeroed matches no map.
  return ++serials;
}

void TastClassMap::Register(TastClassRef nodeClass, TastClassRef mapped) {
  if (Search(nodeClass, false))
    throw Exception(std::string("Extender for \"") + nodeClass->Name + "\" already registered!");
  FEntries.emplace_back(nodeClass, mapped);
  FSerial = NewSerial();
}

constinit thread_local tast_detail::TClassMapSlot tast_detail::gClassMapCache[kClassMapSlots]{};

TastClassRef TastClassMap::FindAndKeep(TastClassRef nodeClass, bool ancestors) const {
  tast_detail::TClassMapSlot& slot = tast_detail::ClassMapSlot(nodeClass);
  slot = {FSerial, nodeClass, ancestors, Search(nodeClass, ancestors)};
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
