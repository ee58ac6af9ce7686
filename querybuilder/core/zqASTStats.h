#pragma once
// Statistics lists of syntax nodes and metadata fields: the database objects and the
// columns a node or a calculated field uses. Add and merge operations return how many new
// entries they made, so that repeated statistics passes can stop. Names are owned copies
// in the list's context; metadata references are not owned. One thread at a time.
#include <memory>
#include <vector>

#include "zqAST.h"

class TzqMetadataObject;
class TzqMetadataField;

// One database object a node uses: its name, its aliases and its metadata object (not owned).
class TzqStatsObject {
 public:
  TzqStatsObject(TastContext* ctx, const TSQLQualifiedName* name, TzqMetadataObject* object);
  void Assign(const TzqStatsObject& source);

  TzqMetadataObject* MetadataObject;
  TSQLQualifiedName& ObjectName() const { return *FObjectName; }
  TastIdentifiersList& Aliases() const { return *FAliases; }

 private:
  TastContext* FContext;
  std::unique_ptr<TSQLQualifiedName> FObjectName;
  std::unique_ptr<TastIdentifiersList> FAliases;
};

// One column a node uses: its name, its source object and its metadata field (not owned).
class TzqStatsColumn {
 public:
  TzqStatsColumn(TastContext* ctx, const TSQLQualifiedName* columnName, TzqMetadataField* field,
                 const TSQLQualifiedName* objectName, TzqMetadataObject* object);
  void Assign(const TzqStatsColumn& source);

  TzqMetadataField* MetadataField;
  TzqMetadataObject* MetadataObject;
  TSQLQualifiedName& ObjectName() const { return *FObjectName; }
  TSQLQualifiedName& ColumnName() const { return *FColumnName; }

 private:
  TastContext* FContext;
  std::unique_ptr<TSQLQualifiedName> FObjectName, FColumnName;
};

// The database objects a node uses, kept by the node and rebuilt by the statistics pass.
class TzqStatsObjects {
 public:
  explicit TzqStatsObjects(TastContext* ctx) : FContext(ctx) {}
  void Clear() { FItems.clear(); }
  int GetCount() const { return static_cast<int>(FItems.size()); }
  TzqStatsObject* GetItem(int index) const { return FItems.at(index).get(); }
  TzqStatsObject* Add(TzqMetadataObject* object, const TSQLQualifiedName* name);
  // With an object: the entry of that object; without: an entry without object and the same name.
  TzqStatsObject* Find(TzqMetadataObject* object, const TSQLQualifiedName* name) const;
  // 1 when a new entry was made; a new alias of an existing entry is not counted.
  int AddObject(TzqMetadataObject* object, const TSQLQualifiedName* name, TSQLAliasObjectAlias* alias);
  int Merge(const TzqStatsObjects& other);
  // The entries without their aliases.
  void Assign(const TzqStatsObjects& source);

 private:
  static void AddAlias(TzqStatsObject& entry, const TastTokenIdentifier& alias);
  TastContext* FContext;
  std::vector<std::unique_ptr<TzqStatsObject>> FItems;
};

// The columns a node uses, kept by the node and rebuilt by the statistics pass.
class TzqStatsColumns {
 public:
  explicit TzqStatsColumns(TastContext* ctx) : FContext(ctx) {}
  void Clear() { FItems.clear(); }
  int GetCount() const { return static_cast<int>(FItems.size()); }
  TzqStatsColumn* GetItem(int index) const { return FItems.at(index).get(); }
  TzqStatsColumn* Add(TzqMetadataObject* object, const TSQLQualifiedName* objectName,
                      const TSQLQualifiedName* columnName, TzqMetadataField* field);
  TzqStatsColumn* Find(TzqMetadataObject* object, const TSQLQualifiedName* objectName,
                       const TSQLQualifiedName* columnName, TzqMetadataField* field) const;
  int AddColumn(TzqMetadataObject* object, const TSQLQualifiedName* objectName, const TSQLQualifiedName* columnName,
                TzqMetadataField* field);
  int Merge(const TzqStatsColumns& other);
  void Assign(const TzqStatsColumns& source);

 private:
  TastContext* FContext;
  std::vector<std::unique_ptr<TzqStatsColumn>> FItems;
};
