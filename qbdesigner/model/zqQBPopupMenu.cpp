#include "zqQBPopupMenu.h"

TzqMenuItem& TzqMenuItem::Add() {
  FItems.push_back(std::make_unique<TzqMenuItem>());
  return *FItems.back();
}

TzqMenuItem* TzqMenuItem::Find(const std::string& caption) const {
  for (auto& i : FItems)
    if (i->Caption == caption) return i.get();
  return nullptr;
}

void TzqMenuItem::Click() {
  if (!Enabled || !OnClick) return;
  // The handler may rebuild the menu this item belongs to: it runs from a copy.
  std::function<void(TzqMenuItem&)> handler = OnClick;
  handler(*this);
}
