#include "zqASTClass.h"

#include "Exception.h"

void TastClassMap::Register(TastClassRef nodeClass, TastClassRef mapped) {
  if (Find(nodeClass, false))
    throw Exception(std::string("Extender for \"") + nodeClass->Name + "\" already registered!");
  FEntries.emplace_back(nodeClass, mapped);
}

TastClassRef TastClassMap::Find(TastClassRef nodeClass, bool ancestors) const {
  for (TastClassRef c = nodeClass; c; c = c->Parent) {
    for (auto& e : FEntries)
      if (e.first == c) return e.second;
    if (!ancestors) break;
  }
  return nullptr;
}
