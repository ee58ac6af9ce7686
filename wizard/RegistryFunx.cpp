#include "RegistryFunx.h"

#include <algorithm>

#include "StringList.h"
#include "TextUtils.h"

bool RegReadStringFrom(TRootKey root, const std::string& key, const std::string& name, std::string& value) {
  if (key.empty()) return false;
  TRegistry reg(root);
  if (!reg.OpenKeyReadOnly(key) || !reg.ValueExists(name)) return false;
  value = reg.ReadString(name);
  return true;
}

bool RegReadString(const std::string& key, const std::string& name, std::string& value) {
  return RegReadStringFrom(HKEY_CURRENT_USER, key, name, value);
}

void RegWriteString(const std::string& key, const std::string& name, const std::string& value) {
  if (key.empty() || name.empty()) return;
  TRegistry reg(HKEY_CURRENT_USER);
  if (reg.OpenKey(key, true)) reg.WriteString(name, value);
}

bool RegReadInteger(const std::string& key, const std::string& name, int& value) {
  if (key.empty()) return false;
  TRegistry reg(HKEY_CURRENT_USER);
  if (!reg.OpenKeyReadOnly(key) || !reg.ValueExists(name)) return false;
  value = reg.ReadInteger(name);
  return true;
}

void RegWriteInteger(const std::string& key, const std::string& name, int value) {
  if (key.empty() || name.empty()) return;
  TRegistry reg(HKEY_CURRENT_USER);
  if (reg.OpenKey(key, true)) reg.WriteInteger(name, value);
}

bool RegReadBool(const std::string& key, const std::string& name, bool& value) {
  int number = 0;
  if (!RegReadInteger(key, name, number)) return false;
  value = number != 0;
  return true;
}

void RegWriteBool(const std::string& key, const std::string& name, bool value) {
  RegWriteInteger(key, name, value ? 1 : 0);
}

void RegLoadMRUList(TStringList* list, const std::string& key) {
  if (!list || key.empty()) return;
  list->Clear();
  TRegistry reg(HKEY_CURRENT_USER);
  if (!reg.OpenKeyReadOnly(key)) return;
  std::vector<std::string> names = reg.GetValueNames();
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  for (const std::string& name : names) list->Add(reg.ReadString(name));
}

void RegSaveMRUList(TStringList* list, const std::string& newItem, const std::string& key, int maxCount) {
  if (!list || key.empty()) return;
  if (!newItem.empty()) {
    const int at = list->IndexOf(newItem);
    if (at < 0) {
      list->Insert(0, newItem);
    } else if (at > 0) {
      const std::string kept = list->Get(at);
      list->Delete(at);
      list->Insert(0, kept);
    }
  }
  while (maxCount > 0 && list->Count() > maxCount) list->Delete(list->Count() - 1);
  TRegistry reg(HKEY_CURRENT_USER);
  // One rewrite of the store for the whole list.
  reg.BeginUpdate();
  if (reg.KeyExists(key)) reg.DeleteKey(key);
  if (reg.OpenKey(key, true))
    for (int i = 0; i < list->Count(); ++i) reg.WriteString(std::string(1, char('A' + i)), list->Get(i));
  reg.EndUpdate();
}
