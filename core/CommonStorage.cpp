/*
 * Walks an object's property table and turns each property into a named value or child node, or
 * sets it from the value stored under the same name. Save and Load run a hook, pick the object and
 * pass it to SaveObject or LoadObject; class properties and collection items re-enter these
 * through WriteChild and ReadChild, so nesting is handled by recursion. StoredKinds and then the
 * accept events filter properties in both directions. Collection items and list lines follow the
 * properties of their owner. The XML text functions at the end take no part in the walk.
 */
#include "CommonStorage.h"

#include <algorithm>

#include "Collection.h"
#include "StringList.h"
#include "TextUtils.h"

namespace {

// Saving and loading both take their names from here, counted from 0 without gaps; a change makes
// collections and lists stored earlier load as empty.
std::string ItemName(int index) {
  return "item" + std::to_string(index);
}

// Members of a set that fit the 32-bit stored form.
uint32_t SetMask(const TPropInfo& prop) {
  // One bit per member: 4 members give 0xF. The case of 32 is separate because shifting a 32-bit
  // value by 32 is undefined.
  size_t n = std::min<size_t>(prop.Members.size(), 32);
  return n >= 32 ? 0xFFFFFFFFu : ((1u << n) - 1u);
}

}  // namespace

TPropKinds DefaultStoredKinds() {
  return {TPropKind::Integer, TPropKind::Char,  TPropKind::Enumeration, TPropKind::Float,   TPropKind::String,
          TPropKind::Set,     TPropKind::Class, TPropKind::WChar,       TPropKind::WString, TPropKind::Int64};
}

TBaseStorage::TBaseStorage() : StoredKinds(DefaultStoredKinds()) {}

void TBaseStorage::BeginWriteNode(const std::string&) {}
void TBaseStorage::EndWriteNode(const std::string&) {}
// A store that holds collections must override this and return false for a missing node, since
// that is what ends the item loop in LoadObject.
bool TBaseStorage::BeginReadNode(const std::string&) {
  return true;
}
void TBaseStorage::EndReadNode(const std::string&) {}

TPersistent* TBaseStorage::Stored() {
  return StoreSelf ? this : StoredObject;
}

void TBaseStorage::Save() {
  // Runs before Stored() is evaluated, so an override may still change StoreSelf or StoredObject.
  BeforeSave();
  SaveObject(Stored());
}

void TBaseStorage::Load() {
  BeforeLoad();
  LoadObject(Stored());
}

void TBaseStorage::WriteChild(const std::string& name, TPersistent* obj) {
  BeginWriteNode(name);
  try {
    SaveObject(obj);
  } catch (...) {
    EndWriteNode(name);
    throw;
  }
  // Outside the try block, so that a failure while closing the node does not close it a second
  // time.
  EndWriteNode(name);
}

bool TBaseStorage::ReadChild(const std::string& name, TPersistent* obj) {
  // The node was not entered, so EndReadNode must not run either.
  if (!BeginReadNode(name)) return false;
  try {
    LoadObject(obj);
  } catch (...) {
    EndReadNode(name);
    throw;
  }
  EndReadNode(name);
  return true;
}

void TBaseStorage::SaveObject(TPersistent* obj) {
  if (!obj) return;
  if (const TPropTable* table = obj->Published())
    for (const TPropInfo* p : table->All()) SaveProperty(*obj, *p);
  if (auto* coll = dynamic_cast<TCollection*>(obj)) {
    for (int i = 0; i < coll->Count(); ++i) WriteChild(ItemName(i), coll->GetItem(i));
  } else if (auto* list = dynamic_cast<TStringList*>(obj)) {
    // The lines are string values like any other: they pass the same hook.
    for (int i = 0; i < list->Count(); ++i) {
      const std::string name = ItemName(i);
      std::string line = list->Get(i);
      if (OnSaveString) OnSaveString(*list, name, line);
      WriteString(name, line);
    }
  }
}

void TBaseStorage::SaveProperty(TPersistent& obj, const TPropInfo& prop) {
  if (!StoredKinds.count(prop.Kind)) return;
  if (OnSaveProperty) {
    bool accept = true;
    OnSaveProperty(obj, prop.Name, accept);
    if (!accept) return;
  }
  switch (prop.Kind) {
    case TPropKind::Enumeration: {
      // Stored by name, so members can be reordered without changing the meaning of stored files;
      // renaming one makes its old values unknown.
      int64_t ord = prop.GetOrd(obj);
      if (ord >= 0 && ord < static_cast<int64_t>(prop.Members.size()))
        WriteString(prop.Name, prop.Members[static_cast<size_t>(ord)]);
      else
        WriteString(prop.Name, IntToStr(ord));  // reads back as no member: the property keeps its value
      break;
    }
    case TPropKind::Float:
      WriteFloat(prop.Name, prop.GetFloat(obj));
      break;
    case TPropKind::String:
    case TPropKind::WString: {
      std::string value = prop.GetStr(obj);
      if (OnSaveString) OnSaveString(obj, prop.Name, value);
      if (!value.empty() || WriteEmptyValues) WriteString(prop.Name, value);
      break;
    }
    case TPropKind::Set: {
      // Bits beyond the member list are dropped. With 32 members the top bit makes the written
      // number negative; loading casts it back to the same bits.
      uint32_t bits = static_cast<uint32_t>(prop.GetOrd(obj)) & SetMask(prop);
      if (bits == 0 && !WriteEmptyValues) return;
      WriteInteger(prop.Name, static_cast<int32_t>(bits));
      break;
    }
    case TPropKind::Class:
      // A null child writes no node, so loading leaves that property alone.
      if (TPersistent* child = prop.GetObj ? prop.GetObj(obj) : nullptr) WriteChild(prop.Name, child);
      break;
    case TPropKind::Method: {
      std::string method = prop.GetStr ? prop.GetStr(obj) : std::string();
      if (!method.empty() || WriteEmptyValues) WriteString(prop.Name, method);
      break;
    }
    case TPropKind::Variant: {
      // Unlike strings, an empty variant is written even with WriteEmptyValues off.
      std::string value = prop.GetVar(obj).AsString();
      if (OnSaveString) OnSaveString(obj, prop.Name, value);
      WriteString(prop.Name, value);
      break;
    }
    case TPropKind::Integer:
    case TPropKind::Char:
    case TPropKind::WChar:
      WriteInteger(prop.Name, static_cast<int32_t>(prop.GetOrd(obj)));
      break;
    case TPropKind::Int64:
      break;  // not written, although the kind is stored by default
  }
}

void TBaseStorage::LoadObject(TPersistent* obj) {
  if (!obj) return;
  if (const TPropTable* table = obj->Published())
    for (const TPropInfo* p : table->All()) LoadProperty(*obj, *p);
  if (auto* coll = dynamic_cast<TCollection*>(obj)) {
    coll->BeginUpdate();
    try {
      // Reached only when the collection's own node exists or it is the top object, so the stored
      // items replace the old ones instead of being appended.
      coll->Clear();
      for (int i = 0;; ++i) {
        // ReadChild needs an object to fill, so an item is added before it is known whether its
        // node exists. With item0 and item1 stored, a third item is added, item2 is not found and
        // that item is deleted again.
        TCollectionItem* item = coll->AddNew();
        if (!ReadChild(ItemName(i), item)) {
          coll->Delete(coll->Count() - 1);
          break;
        }
      }
    } catch (...) {
      // Balances BeginUpdate; the items loaded so far stay in the collection, including the one
      // that failed.
      coll->EndUpdate();
      throw;
    }
    coll->EndUpdate();
  } else if (auto* list = dynamic_cast<TStringList*>(obj)) {
    list->BeginUpdate();
    try {
      list->Clear();
      std::string line;
      // An empty line is still a present value and is added; only an absent name ends the list.
      for (int i = 0; ReadString(ItemName(i), line); ++i) {
        if (OnLoadString) OnLoadString(*list, ItemName(i), line);
        list->Add(line);
      }
    } catch (...) {
      list->EndUpdate();
      throw;
    }
    list->EndUpdate();
  }
}

void TBaseStorage::LoadProperty(TPersistent& obj, const TPropInfo& prop) {
  if (!StoredKinds.count(prop.Kind)) return;
  if (OnLoadProperty) {
    bool accept = true;
    OnLoadProperty(obj, prop.Name, accept);
    if (!accept) return;
  }
  switch (prop.Kind) {
    case TPropKind::Enumeration: {
      std::string text;
      if (!ReadString(prop.Name, text)) return;
      for (size_t k = 0; k < prop.Members.size(); ++k)
        if (SameText(prop.Members[k], text)) {
          prop.SetOrd(obj, static_cast<int64_t>(k));
          return;
        }
      return;  // no such member: the property keeps its value
    }
    case TPropKind::Float: {
      double v = 0;
      if (ReadFloat(prop.Name, v)) prop.SetFloat(obj, v);
      return;
    }
    case TPropKind::String:
    case TPropKind::WString: {
      std::string value;
      if (!ReadString(prop.Name, value)) return;
      if (OnLoadString) OnLoadString(obj, prop.Name, value);
      prop.SetStr(obj, value);
      return;
    }
    case TPropKind::Set: {
      int32_t v = 0;
      // The cast to unsigned comes before masking, so a stored -1 selects exactly the members that
      // exist.
      if (ReadInteger(prop.Name, v)) prop.SetOrd(obj, static_cast<int64_t>(static_cast<uint32_t>(v) & SetMask(prop)));
      return;
    }
    case TPropKind::Class:
      // Fills the child that the object already has; none is created here.
      if (TPersistent* child = prop.GetObj ? prop.GetObj(obj) : nullptr) ReadChild(prop.Name, child);
      return;
    case TPropKind::Method: {
      std::string method;
      // An absent name clears the handler, whereas the other kinds keep their value when nothing
      // is stored.
      if (!ReadString(prop.Name, method)) method.clear();
      if (prop.SetStr) prop.SetStr(obj, method);
      return;
    }
    case TPropKind::Variant: {
      std::string text;
      if (ReadString(prop.Name, text)) prop.SetVar(obj, Variant(text));
      return;
    }
    case TPropKind::Integer:
    case TPropKind::Char:
    case TPropKind::WChar: {
      int32_t v = 0;
      if (ReadInteger(prop.Name, v)) prop.SetOrd(obj, v);
      return;
    }
    case TPropKind::Int64:
      return;
  }
}

std::string EscapeXMLText(std::string_view text) {
  if (text.find_first_of("&<>") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() + 256);
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '<':
        out += "&lt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string UnescapeXMLText(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  static const struct {
    std::string_view entity;
    char ch;
  } kEntities[] = {{"&amp;", '&'}, {"&gt;", '>'}, {"&lt;", '<'}};
  std::string out;
  out.reserve(text.size() + text.size() / 5);
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '&') {
      bool matched = false;
      for (const auto& e : kEntities)
        if (text.compare(i, e.entity.size(), e.entity) == 0) {
          out += e.ch;
          // Skips the whole entity, so its output is not scanned again: "&amp;lt;" becomes "&lt;"
          // and not "<". A cut-off "&am" at the end compares unequal and is copied as it is.
          i += e.entity.size();
          matched = true;
          break;
        }
      if (matched) continue;
    }
    out += text[i++];
  }
  return out;
}
