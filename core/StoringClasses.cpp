/*
 * Walks an object's published property table and writes it to, or reads it from, a tree of
 * registry keys. Load and Save open FRegistry at KeyPath and pass the object to LoadObject or
 * SaveObject; these handle one property at a time, and nested objects come back to them through
 * LoadChild and SaveChild. The walkers share one current key, so code that descends into a subkey
 * notes the path first and returns to it, also after an exception. TRegStoringComponent wraps this
 * and turns exceptions into a false answer with a message.
 */
#include "StoringClasses.h"

#include "Collection.h"
#include "StringList.h"
#include "TextUtils.h"

TRegistryStorage::TRegistryStorage() : StoredKinds(DefaultStoredKinds()) {}

TRegistryStorage::~TRegistryStorage() = default;

// Returns the shared current key to a path noted earlier. The leading backslash makes the path
// count from the root key instead of the current key, and FLoading picks the mode, so a load does
// not create keys here.
void TRegistryStorage::ReopenAbsolute(const std::string& path) {
  if (FLoading)
    FRegistry->OpenKeyReadOnly("\\" + path);
  else
    FRegistry->OpenKey("\\" + path, true);
}

void TRegistryStorage::Load() {
  if (!StoredObject) return;
  FRegistry = std::make_unique<TRegistry>(RootKey);
  FLoading = true;
  try {
    if (FRegistry->OpenKeyReadOnly(KeyPath)) LoadObject(StoredObject);
  } catch (...) {
    // Dropped on failure as well, because a null FRegistry is what makes the walkers do nothing
    // outside Load and Save.
    FRegistry.reset();
    throw;
  }
  FRegistry.reset();
}

void TRegistryStorage::Save() {
  if (!StoredObject) return;
  FRegistry = std::make_unique<TRegistry>(RootKey);
  FLoading = false;
  FRegistry->BeginUpdate();
  try {
    if (!FRegistry->OpenKey(KeyPath, true))
      throw ERegistryException("Cannot create the registry key " + TRegistry::RootKeyName(RootKey) + "\\" + KeyPath);
    SaveObject(StoredObject);
    FRegistry->CloseKey();
    // Inside the try block, so a failure while the batch is being written also reaches
    // CancelUpdate.
    FRegistry->EndUpdate();
  } catch (...) {
    FRegistry->CancelUpdate();
    FRegistry.reset();
    throw;
  }
  FRegistry.reset();
}

// Properties and items of a collection share one key: its own values stand beside the subkeys
// Item0, Item1 and so on.
void TRegistryStorage::SaveObject(TPersistent* obj) {
  if (!obj || !FRegistry) return;
  if (const TPropTable* table = obj->Published())
    for (const TPropInfo* p : table->All()) SaveProperty(*obj, *p);
  if (auto* coll = dynamic_cast<TCollection*>(obj))
    for (int i = 0; i < coll->Count(); ++i) SaveChild("Item" + std::to_string(i), coll->GetItem(i));
}

void TRegistryStorage::SaveProperty(TPersistent& obj, const TPropInfo& prop) {
  // The kind is tested before the event, so a handler is not asked about kinds that are not
  // stored.
  if (!StoredKinds.count(prop.Kind)) return;
  if (OnSaveProperty) {
    bool accept = true;
    OnSaveProperty(obj, prop.Name, accept);
    if (!accept) return;
  }
  // Noted before the switch because the Set and Class cases move into subkeys and may throw there;
  // the handler at the end needs the way back.
  const std::string here = FRegistry->CurrentPath();
  try {
    switch (prop.Kind) {
      case TPropKind::Enumeration: {
        const int64_t ord = prop.GetOrd(obj);
        if (ord < 0 || ord >= static_cast<int64_t>(prop.Members.size()))
          throw Exception("Enumeration value out of range for " + prop.Name);
        FRegistry->WriteString(prop.Name, prop.Members[static_cast<size_t>(ord)]);
        break;
      }
      case TPropKind::Float:
        FRegistry->WriteFloat(prop.Name, prop.GetFloat(obj));
        break;
      case TPropKind::String:
      case TPropKind::WString: {
        std::string value = prop.GetStr(obj);
        // The handler edits a local copy, so the stored text may differ from the property while
        // the object keeps its own.
        if (OnSaveString) OnSaveString(obj, prop.Name, value);
        FRegistry->WriteString(prop.Name, value);
        break;
      }
      case TPropKind::Set: {
        const uint64_t mask = static_cast<uint64_t>(prop.GetOrd(obj));
        FRegistry->OpenKey(prop.Name, true);
        // Cleared members are written too, as 0, which overwrites a 1 from an earlier save. With
        // four members, mask 5 gives 1, 0, 1, 0. The test k <= 31 comes before the shift, so
        // members past the 32nd are written as 0.
        for (size_t k = 0; k < prop.Members.size(); ++k)
          FRegistry->WriteInteger(prop.Members[k], (k <= 31 && (mask >> k) & 1u) ? 1 : 0);
        ReopenAbsolute(here);
        break;
      }
      case TPropKind::Class:
        SaveChild(prop.Name, prop.GetObj(obj));
        break;
      case TPropKind::Method:
        FRegistry->WriteString(prop.Name, prop.GetStr ? prop.GetStr(obj) : std::string());
        break;
      case TPropKind::Variant:
        FRegistry->WriteString(prop.Name, prop.GetVar(obj).AsString());
        break;
      case TPropKind::Integer:
      case TPropKind::Char:
      case TPropKind::WChar:
        FRegistry->WriteInteger(prop.Name, static_cast<int32_t>(prop.GetOrd(obj)));
        break;
      case TPropKind::Int64:
        break;
    }
  } catch (const ERegistryStoreError&) {
    // Caught ahead of the general handler: a failing store has to end the whole save, not skip one
    // property.
    throw;
  } catch (const std::exception&) {
    // One property that cannot be written is skipped; the next one is written.
    ReopenAbsolute(here);
  }
}

void TRegistryStorage::SaveChild(const std::string& name, TPersistent* obj) {
  // String lists must be recognised before the subkey is opened, since they become a value of the
  // current key and have no subkey.
  if (auto* list = dynamic_cast<TStringList*>(obj)) {
    FRegistry->WriteString(name, list->CommaText());
    return;
  }
  const std::string here = FRegistry->CurrentPath();
  if (dynamic_cast<TCollection*>(obj) && FRegistry->KeyExists(name)) FRegistry->DeleteKey(name);  // no stale items
  FRegistry->OpenKey(name, true);
  try {
    // A null obj writes nothing here, but its subkey has already been opened for creation.
    SaveObject(obj);
  } catch (...) {
    ReopenAbsolute(here);
    throw;
  }
  ReopenAbsolute(here);
}

// Reads the properties first, then rebuilds the collection from its subkeys. Existing items are
// dropped even when the key holds no item subkeys; a collection whose key is missing is not
// reached, since LoadChild returns earlier.
void TRegistryStorage::LoadObject(TPersistent* obj) {
  if (!obj || !FRegistry) return;
  if (const TPropTable* table = obj->Published())
    for (const TPropInfo* p : table->All()) LoadProperty(*obj, *p);
  auto* coll = dynamic_cast<TCollection*>(obj);
  if (!coll) return;
  coll->BeginUpdate();
  try {
    coll->Clear();
    for (const std::string& name : FRegistry->GetKeyNames()) {
      if (name.rfind("Item", 0) != 0) continue;
      int64_t index = -1;
      if (!TryStrToInt64(name.substr(4), index) || name.size() == 4) index = -1;
      // Names may arrive in alphabetical order. From Item0, Item1, Item10, Item2, the third has
      // index 10 with two items present and is appended at 2; Item2 is then inserted at 2, ahead
      // of it. Names without a usable number are appended as well.
      if (index < 0 || index > coll->Count()) index = coll->Count();
      LoadChild(name, coll->Insert(static_cast<int>(index)));
    }
  } catch (...) {
    coll->EndUpdate();
    throw;
  }
  coll->EndUpdate();
}

void TRegistryStorage::LoadProperty(TPersistent& obj, const TPropInfo& prop) {
  if (!StoredKinds.count(prop.Kind)) return;
  if (OnLoadProperty) {
    bool accept = true;
    OnLoadProperty(obj, prop.Name, accept);
    if (!accept) return;
  }
  const std::string here = FRegistry->CurrentPath();
  try {
    switch (prop.Kind) {
      case TPropKind::Enumeration: {
        auto v = FRegistry->ReadValue(prop.Name);
        if (!v) break;
        if (v->Type == TRegDataType::rdInteger) {
          prop.SetOrd(obj, v->Number != 0 ? 1 : 0);  // a Boolean kept as a number
        } else if (v->Type == TRegDataType::rdString || v->Type == TRegDataType::rdExpandString) {
          // Names match without regard to case; an unknown name matches nothing and the property
          // keeps its value.
          for (size_t k = 0; k < prop.Members.size(); ++k)
            if (SameText(prop.Members[k], v->Text)) {
              prop.SetOrd(obj, static_cast<int64_t>(k));
              break;
            }
        }
        break;
      }
      case TPropKind::Float:
        if (FRegistry->ValueExists(prop.Name)) prop.SetFloat(obj, FRegistry->ReadFloat(prop.Name));
        break;
      case TPropKind::String:
      case TPropKind::WString: {
        if (!FRegistry->ValueExists(prop.Name)) break;
        std::string value = FRegistry->ReadString(prop.Name);
        if (OnLoadString) OnLoadString(obj, prop.Name, value);
        prop.SetStr(obj, value);
        break;
      }
      case TPropKind::Set: {
        // Without the subkey the set stays as it is; with it the whole set is replaced, and a
        // member that is missing or not a number counts as cleared.
        if (!FRegistry->KeyExists(prop.Name)) break;
        FRegistry->OpenKeyReadOnly(prop.Name);
        uint32_t mask = 0;
        for (size_t k = 0; k < prop.Members.size() && k <= 31; ++k) {
          auto v = FRegistry->ReadValue(prop.Members[k]);
          if (v && (v->Type == TRegDataType::rdInteger || v->Type == TRegDataType::rdInt64) && v->Number != 0)
            mask |= 1u << k;
        }
        // Back to the object's key before the setter runs, so the following property is read from
        // the right place.
        ReopenAbsolute(here);
        prop.SetOrd(obj, mask);
        break;
      }
      case TPropKind::Class:
        LoadChild(prop.Name, prop.GetObj(obj));
        break;
      case TPropKind::Method:
        if (prop.SetStr && FRegistry->ValueExists(prop.Name)) prop.SetStr(obj, FRegistry->ReadString(prop.Name));
        break;
      case TPropKind::Variant:
        if (FRegistry->ValueExists(prop.Name)) prop.SetVar(obj, Variant(FRegistry->ReadString(prop.Name)));
        break;
      case TPropKind::Integer:
      case TPropKind::Char:
      case TPropKind::WChar:
        if (FRegistry->ValueExists(prop.Name)) prop.SetOrd(obj, FRegistry->ReadInteger(prop.Name));
        break;
      case TPropKind::Int64:
        break;
    }
  } catch (const ERegistryStoreError&) {
    throw;
  } catch (const std::exception&) {
    // A value of an unexpected form leaves the property as it was.
    ReopenAbsolute(here);
  }
}

void TRegistryStorage::LoadChild(const std::string& name, TPersistent* obj) {
  // Loading fills existing objects and creates none for a null property.
  if (!obj) return;
  if (auto* list = dynamic_cast<TStringList*>(obj)) {
    if (FRegistry->ValueExists(name)) list->SetCommaText(FRegistry->ReadString(name));
    return;
  }
  if (!FRegistry->KeyExists(name)) return;
  const std::string here = FRegistry->CurrentPath();
  FRegistry->OpenKeyReadOnly(name);
  try {
    LoadObject(obj);
  } catch (...) {
    ReopenAbsolute(here);
    throw;
  }
  ReopenAbsolute(here);
}

bool TCustomStoringComponent::Load() {
  LastError.clear();
  return true;
}

bool TCustomStoringComponent::Save() {
  LastError.clear();
  return true;
}

// The storage keeps a plain pointer to this component, which is why the class is not copyable: a
// copied storage would still point at the source object.
TRegStoringComponent::TRegStoringComponent(TRootKey root) {
  FStorage.RootKey = root;
  FStorage.StoredObject = this;
}

bool TRegStoringComponent::Load() {
  // The base call clears LastError, so a message from an earlier failure does not outlast a
  // successful run.
  TCustomStoringComponent::Load();
  try {
    FStorage.Load();
    return true;
  } catch (const std::exception& e) {
    LastError = e.what();
    return false;
  }
}

bool TRegStoringComponent::Save() {
  TCustomStoringComponent::Save();
  try {
    FStorage.Save();
    return true;
  } catch (const std::exception& e) {
    LastError = e.what();
    return false;
  }
}
