#pragma once
// TBaseStorage saves an object to a hierarchical store and loads it back by walking its
// published properties (TPropTable). Nested objects become child nodes; the items of a
// TCollection and the lines of a TStringList become children or values named "item0",
// "item1", ... The concrete store (XML: TXMLStorage) fills in the node and value
// operations. A storage and the object it stores are used by one thread at a time.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "Persistent.h"

// Called for each string value: string and variant properties and the lines of a string
// list (named "item0", ...); may change the value (save: before writing; load: after
// reading, before setting).
using TStorageStringEvent = std::function<void(TPersistent& obj, const std::string& name, std::string& value)>;
// Called for each property of a stored kind before it is saved or loaded; clearing
// accept skips it. accept starts true.
using TStoragePropertyEvent = std::function<void(TPersistent& obj, const std::string& name, bool& accept)>;

using TPropKinds = std::set<TPropKind>;

// The default stored kinds: every kind but methods and variants.
TPropKinds DefaultStoredKinds();

class TBaseStorage : public TPersistent {
 public:
  TBaseStorage();
  ~TBaseStorage() override = default;
  std::string ClassName() const override { return "TBaseStorage"; }

  TPropKinds StoredKinds;
  bool WriteEmptyValues = true;         // empty strings, empty sets, unassigned events are written too
  bool StoreSelf = true;                // off: StoredObject is saved and loaded instead of this object
  TPersistent* StoredObject = nullptr;  // not owned
  TStorageStringEvent OnSaveString;
  TStorageStringEvent OnLoadString;
  TStoragePropertyEvent OnSaveProperty;
  TStoragePropertyEvent OnLoadProperty;

  // BeforeSave, then the stored object through SaveObject.
  void Save();
  // BeforeLoad, then the stored object through LoadObject.
  void Load();

  // The recursive walkers; nothing for null.
  void SaveObject(TPersistent* obj);
  void LoadObject(TPersistent* obj);
  // BeginWriteNode, SaveObject, EndWriteNode (the last also on failure).
  void WriteChild(const std::string& name, TPersistent* obj);
  // BeginReadNode and, when the node is there, LoadObject and EndReadNode (also on failure).
  bool ReadChild(const std::string& name, TPersistent* obj);

 protected:
  virtual void BeginWriteNode(const std::string& name);
  virtual void EndWriteNode(const std::string& name);
  // False when the node is absent.
  virtual bool BeginReadNode(const std::string& name);
  virtual void EndReadNode(const std::string& name);
  virtual void WriteInteger(const std::string& name, int32_t value) = 0;
  virtual void WriteFloat(const std::string& name, double value) = 0;
  virtual void WriteString(const std::string& name, const std::string& value) = 0;
  // False when the value is absent or unreadable; value is then untouched.
  virtual bool ReadInteger(const std::string& name, int32_t& value) = 0;
  virtual bool ReadFloat(const std::string& name, double& value) = 0;
  // False when absent.
  virtual bool ReadString(const std::string& name, std::string& value) = 0;
  virtual void BeforeLoad() {}
  virtual void BeforeSave() {}

  virtual void SaveProperty(TPersistent& obj, const TPropInfo& prop);
  virtual void LoadProperty(TPersistent& obj, const TPropInfo& prop);

 private:
  TPersistent* Stored();
};

// "&", ">" and "<" as "&amp;", "&gt;", "&lt;"; everything else unchanged.
std::string EscapeXMLText(std::string_view text);
// "&amp;", "&gt;", "&lt;" back to their characters, in one pass; any other "&" stays.
std::string UnescapeXMLText(std::string_view text);
