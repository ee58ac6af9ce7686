#pragma once
// The query builder's one shared popup menu as plain data: items with caption, enabled,
// checked and default state, a tag object and a click handler, nested for submenus. Model
// objects fill it when asked for their menu; the visual control shows it and calls Click
// on the item the user picks. UI thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TzqMenuItem {
 public:
  std::string Caption;  // "-" is a separator
  bool Enabled = true;
  bool Checked = false;
  bool Default = false;
  void* Tag = nullptr;  // not owned
  std::function<void(TzqMenuItem&)> OnClick;

  int GetCount() const { return static_cast<int>(FItems.size()); }
  TzqMenuItem& GetItem(int index) const { return *FItems.at(index); }
  TzqMenuItem& Add();
  // The first item of this level with the caption; null when none.
  TzqMenuItem* Find(const std::string& caption) const;
  bool IsSeparator() const { return Caption == "-"; }
  // Runs the click handler when the item is enabled and has one. The handler must not use
  // the item it is given after rebuilding the menu.
  void Click();
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TzqMenuItem>> FItems;
};

using TzqPopupMenu = TzqMenuItem;  // the root item holds the top level
