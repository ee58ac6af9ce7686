#pragma once
// Storing a component's published properties in the registry store, the way TBaseStorage
// stores objects in XML. Properties become values, nested objects and sets become subkeys,
// collection items become subkeys "Item0", "Item1", ..., string lists one comma-text value.
// A save is written to the store in one piece at its end (nothing of a failed save is
// written). A storage and its object are used by one thread at a time.
#include <memory>
#include <string>

#include "CommonStorage.h"
#include "Registry.h"

// The registry form of a persistent object. RootKey and KeyPath name the key that holds
// StoredObject (not owned). Per-property failures are skipped, as a tolerant reader of
// values written by other versions; failures of the key or of the store file raise.
class TRegistryStorage {
 public:
  TRegistryStorage();
  ~TRegistryStorage();

  TRootKey RootKey = HKEY_CURRENT_USER;
  std::string KeyPath;
  TPersistent* StoredObject = nullptr;
  TStorageStringEvent OnSaveString;
  TStorageStringEvent OnLoadString;
  TPropKinds StoredKinds;
  TStoragePropertyEvent OnSaveProperty;
  TStoragePropertyEvent OnLoadProperty;

  // Reads StoredObject from KeyPath when that key exists; a missing key changes nothing.
  void Load();
  // Writes StoredObject to KeyPath, creating it; raises when the key or the store fails.
  void Save();

  // The walkers, working on the current key of the open registry; nothing for null or
  // outside Load and Save.
  void SaveObject(TPersistent* obj);
  void LoadObject(TPersistent* obj);

 protected:
  virtual void SaveProperty(TPersistent& obj, const TPropInfo& prop);
  virtual void LoadProperty(TPersistent& obj, const TPropInfo& prop);
  void SaveChild(const std::string& name, TPersistent* obj);
  void LoadChild(const std::string& name, TPersistent* obj);

 private:
  void ReopenAbsolute(const std::string& path);
  std::unique_ptr<TRegistry> FRegistry;  // only during Load and Save
  bool FLoading = false;
};

// A persistent object that loads and saves itself; LastError holds the message of the last
// failed Load or Save.
class TCustomStoringComponent : public TPersistent {
 public:
  std::string ClassName() const override { return "TCustomStoringComponent"; }
  // Clear LastError and answer true.
  virtual bool Load();
  virtual bool Save();
  std::string LastError;
};

// Stores its own published properties under a registry key through its TRegistryStorage.
// Load and Save never raise: a failure answers false with the message in LastError.
class TRegStoringComponent : public TCustomStoringComponent {
 public:
  explicit TRegStoringComponent(TRootKey root = HKEY_CURRENT_USER);
  TRegStoringComponent(const TRegStoringComponent&) = delete;
  TRegStoringComponent& operator=(const TRegStoringComponent&) = delete;
  std::string ClassName() const override { return "TRegStoringComponent"; }
  bool Load() override;
  bool Save() override;

  TRootKey RootKey() const { return FStorage.RootKey; }
  void SetRootKey(TRootKey root) { FStorage.RootKey = root; }
  const std::string& KeyPath() const { return FStorage.KeyPath; }
  void SetKeyPath(const std::string& path) { FStorage.KeyPath = path; }
  void SetRegistryKey(const std::string& path) { SetKeyPath(path); }

  TStorageStringEvent& OnLoadString() { return FStorage.OnLoadString; }
  TStorageStringEvent& OnSaveString() { return FStorage.OnSaveString; }
  TStoragePropertyEvent& OnLoadProperty() { return FStorage.OnLoadProperty; }
  TStoragePropertyEvent& OnSaveProperty() { return FStorage.OnSaveProperty; }
  TRegistryStorage& Storage() { return FStorage; }

 private:
  TRegistryStorage FStorage;
};
