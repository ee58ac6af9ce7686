#pragma once
// TzqMetadataContainer: the catalogue of one query builder. Owns its metadata objects,
// finds them by the names written in SQL (completed from the default database and
// schemas), by alternate name and by parts through a fixed-size hash, keeps the custom
// aggregate function names, tells listeners about added and cleared objects, and is saved
// to and loaded from its XML document. Used only by the thread that owns the query builder.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zqMetadata.h"

// The objects of the container whose folded names share one hash.
class TzqMetadataObjectHashBucket {
 public:
  explicit TzqMetadataObjectHashBucket(uint32_t hash) : Hash(hash) {}
  const uint32_t Hash;
  void Add(TzqMetadataObject* o) { FItems.push_back(o); }
  void Remove(TzqMetadataObject* o);
  void Clear() { FItems.clear(); }
  int GetCount() const { return static_cast<int>(FItems.size()); }
  TzqMetadataObject* GetItem(int i) const { return FItems.at(i); }

 private:
  std::vector<TzqMetadataObject*> FItems;
};

// The container's index of objects by folded name, kept up to date on add, rename and remove.
class TzqMetadataObjectHash {
 public:
  explicit TzqMetadataObjectHash(uint32_t bucketCount);
  static uint32_t HashText(std::string_view text);
  uint32_t BucketCount() const { return FBucketCount; }
  // Slot hash mod bucket count, created on first use.
  TzqMetadataObjectHashBucket& GetBucket(uint32_t hash);
  bool HasBucket(uint32_t slot) const { return FBuckets[slot] != nullptr; }

  void AddName(TzqMetadataObject& o);
  void AddAltName(TzqMetadataObject& o);
  void RemoveName(TzqMetadataObject& o);
  void RemoveAltName(TzqMetadataObject& o);
  void ReindexName(TzqMetadataObject& o) {
    RemoveName(o);
    AddName(o);
  }
  void ReindexAltName(TzqMetadataObject& o) {
    RemoveAltName(o);
    AddAltName(o);
  }
  // Empties every bucket (the buckets stay).
  void Clear();

  // kind Object accepts every kind.
  TzqMetadataObject* FindByName(const TSQLQualifiedName& name, TzqObjectKind kind);
  TzqMetadataObject* FindByAltName(const std::string& text, TzqObjectKind kind);
  TzqMetadataObject* FindByParts(const TastTokenIdentifier& name, const TastTokenIdentifier* schema, TzqObjectKind kind,
                                 const TSQLQualifiedName* database);

 private:
  TzqMetadataObjectHashBucket& BucketOfIdentifier(const TastTokenIdentifier& id);
  TzqMetadataObjectHashBucket& BucketOfName(const TSQLQualifiedName& name);
  uint32_t FBucketCount;
  std::vector<std::unique_ptr<TzqMetadataObjectHashBucket>> FBuckets;
};

enum class TzqObjectOperation { Added, Cleared };
using TzqMetadataObjectNotification = std::function<void(TzqMetadataContainer*, TzqMetadataObject*)>;
using TzqMetadataObjectVisibleEvent = std::function<void(TzqMetadataContainer*, TzqMetadataObject*, bool& visible)>;

// The catalogue the query builder knows: objects, default database and schemas, loaded from
// the metadata provider or from XML. Owned by the query builder; one thread at a time.
class TzqMetadataContainer : public TzqMetadataBase {
 public:
  TzqMetadataContainer(TzqUpdatablePersistent* owner, TzqSQLContext* ctx);
  ~TzqMetadataContainer() override;
  std::string ClassName() const override { return "TzqMetadataContainer"; }
  std::unique_ptr<TzqMetadataBase> NewInstance(TzqUpdatablePersistent* owner, TzqSQLContext* ctx) const override {
    return std::make_unique<TzqMetadataContainer>(owner, ctx);
  }

  int AddObject(std::unique_ptr<TzqMetadataObject> object);
  void Clear();
  int GetCount() const { return static_cast<int>(FObjects.size()); }
  TzqMetadataObject* GetItem(int index) const { return FObjects.at(index).get(); }
  int IndexOf(const TzqMetadataObject* object) const;
  int GetCapacity() const { return static_cast<int>(FObjects.capacity()); }
  void SetCapacity(int n) { FObjects.reserve(n > 0 ? n : 0); }

  TzqMetadataObject* FindObject(const TSQLQualifiedName& name) {
    return FindObjectOfClass(name, TzqObjectKind::Object);
  }
  TzqMetadataObject* FindTable(const TSQLQualifiedName& name) { return FindObjectOfClass(name, TzqObjectKind::Table); }
  TzqMetadataObject* FindView(const TSQLQualifiedName& name) { return FindObjectOfClass(name, TzqObjectKind::View); }
  TzqMetadataObject* FindProcedure(const TSQLQualifiedName& name) {
    return FindObjectOfClass(name, TzqObjectKind::Procedure);
  }
  // The name as written, then completed from the default database and schemas.
  TzqMetadataObject* FindObjectOfClass(const TSQLQualifiedName& name, TzqObjectKind kind);
  TzqMetadataObject* FindObjectByAltName(const std::string& text) {
    return FHash.FindByAltName(text, TzqObjectKind::Object);
  }
  TzqMetadataObject* FindObjectByAltNameOfClass(const std::string& text, TzqObjectKind kind) {
    return FHash.FindByAltName(text, kind);
  }
  TzqMetadataObject* FindObjectByParts(const TastTokenIdentifier& name, const TastTokenIdentifier* schema,
                                       const TSQLQualifiedName* database) {
    return FHash.FindByParts(name, schema, TzqObjectKind::Object, database);
  }
  TzqMetadataObject* FindObjectByPartsOfClass(const TastTokenIdentifier& name, const TastTokenIdentifier* schema,
                                              TzqObjectKind kind, const TSQLQualifiedName* database) {
    return FHash.FindByParts(name, schema, kind, database);
  }

  void NotifyObject(TzqMetadataObject* object, TzqObjectOperation operation);
  void RebuildHash();
  TzqMetadataObjectHash& Hash() { return FHash; }
  int CalcUsedBuckets() const;

  bool WorkOffline() const { return FWorkOffline; }
  void SetWorkOffline(bool v) { FWorkOffline = v; }
  bool Loaded() const { return FLoaded; }
  bool ObjectsModified() const { return FObjectsModified; }
  void MarkObjectsModified() { FObjectsModified = true; }
  void ClearObjectsModified() { FObjectsModified = false; }

  TSQLQualifiedName& DefaultDatabase() const { return *FDefaultDatabase; }
  void SetDefaultDatabase(const TSQLQualifiedName* name);
  TSQLIdentifiersCollection& DefaultSchemas() const { return *FDefaultSchemas; }
  TzqMetadataQualifiedNamesList& CustomAggregateFunctions() const { return *FCustomAggregateFunctions; }

  void LoadAllFields();
  bool IsObjectVisible(TzqMetadataObject* object);

  TzqMetadataObjectVisibleEvent GetMetadataObjectVisible;
  TzqMetadataObjectNotification OnObjectAdded, OnObjectCleared;
  TzqMetadataObjectNotification OnObjectMetadataLoading, OnObjectMetadataLoaded;
  // Multicast twins of OnObjectAdded and OnObjectCleared.
  std::vector<TzqMetadataObjectNotification> ObjectAddedEvent, ObjectClearedEvent;

  // XML document form. SetXML replaces the content only when the text parses and reads
  // completely; otherwise the old content stays and the error is raised.
  std::string GetXML();
  void SetXML(const std::string& text) { LoadXML(text); }
  void LoadXML(const std::string& text);
  // Reads the document into the container without clearing it first.
  void ParseXML(const std::string& text);
  void LoadFromXML(TzqXMLElement element);
  TzqXMLElement SaveToXML(TzqXMLDocument doc, const std::string& tag) override;

  void Assign(const TzqMetadataBase& source) override;

 protected:
  void Changed() override;

 private:
  std::vector<std::unique_ptr<TzqMetadataObject>> FObjects;
  TzqMetadataObjectHash FHash{1024};
  bool FWorkOffline = false, FLoaded = false, FObjectsModified = false;
  std::unique_ptr<TSQLQualifiedName> FDefaultDatabase;
  std::unique_ptr<TSQLIdentifiersCollection> FDefaultSchemas;
  std::unique_ptr<TzqMetadataQualifiedNamesList> FCustomAggregateFunctions;
};
