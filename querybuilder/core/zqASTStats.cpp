/*
 * Keeps lists of the objects and columns a query uses, with one entry for each as long as they
 * come in through AddObject, AddColumn or Merge. Those look for a match with Find, call Add only
 * if there is none, and answer how many entries were new. Known metadata pointers decide a match,
 * and names are compared where a pointer is missing. Entries own copies of the names, while the
 * metadata pointers are stored just as they are passed.
 */
#include "zqASTStats.h"

namespace {
// A null name becomes an empty one, so every entry has name nodes and its accessors can be
// dereferenced without a check.
std::unique_ptr<TSQLQualifiedName> CopyName(TastContext* ctx, const TSQLQualifiedName* name) {
  auto copy = NewNode<TSQLQualifiedName>(ctx);
  if (name) copy->Assign(name);
  return copy;
}
}  // namespace

TzqStatsObject::TzqStatsObject(TastContext* ctx, const TSQLQualifiedName* name, TzqMetadataObject* object)
    : MetadataObject(object),
      FContext(ctx),
      FObjectName(CopyName(ctx, name)),
      FAliases(NewNode<TastIdentifiersList>(ctx)) {}

// The names are copied into the nodes this entry already owns, and FContext stays as it was.
void TzqStatsObject::Assign(const TzqStatsObject& source) {
  MetadataObject = source.MetadataObject;
  FObjectName->Assign(source.FObjectName.get());
  FAliases->Assign(source.FAliases.get());
}

TzqStatsColumn::TzqStatsColumn(TastContext* ctx, const TSQLQualifiedName* columnName, TzqMetadataField* field,
                               const TSQLQualifiedName* objectName, TzqMetadataObject* object)
    : MetadataField(field),
      MetadataObject(object),
      FContext(ctx),
      FObjectName(CopyName(ctx, objectName)),
      FColumnName(CopyName(ctx, columnName)) {}

void TzqStatsColumn::Assign(const TzqStatsColumn& source) {
  MetadataObject = source.MetadataObject;
  FObjectName->Assign(source.FObjectName.get());
  MetadataField = source.MetadataField;
  FColumnName->Assign(source.FColumnName.get());
}

// --- TzqStatsObjects ---

TzqStatsObject* TzqStatsObjects::Add(TzqMetadataObject* object, const TSQLQualifiedName* name) {
  // Makes no check for duplicates; that is up to the caller. Each entry is allocated on its own,
  // so the returned pointer stays valid when the list grows.
  FItems.push_back(std::make_unique<TzqStatsObject>(FContext, name, object));
  return FItems.back().get();
}

// With an object the name is ignored. Without one, only entries that also lack an object are
// compared by name, so a table t can have two entries: one with metadata and one without.
TzqStatsObject* TzqStatsObjects::Find(TzqMetadataObject* object, const TSQLQualifiedName* name) const {
  for (const auto& e : FItems) {
    if (object) {
      if (e->MetadataObject == object) return e.get();
    } else if (!e->MetadataObject && FContext->SameQualifiedNames(&e->ObjectName(), name)) {
      return e.get();
    }
  }
  return nullptr;
}

void TzqStatsObjects::AddAlias(TzqStatsObject& entry, const TastTokenIdentifier& alias) {
  // Empty names and aliases already listed are skipped, so repeated use of one alias leaves a
  // single item.
  if (alias.IsEmpty() || entry.Aliases().IndexOf(alias) >= 0) return;
  // The clone is made in the list's own context, and the caller keeps its node.
  entry.Aliases().Add(alias.Clone(entry.Aliases().SQLContext()));
}

int TzqStatsObjects::AddObject(TzqMetadataObject* object, const TSQLQualifiedName* name, TSQLAliasObjectAlias* alias) {
  int added = 0;
  TzqStatsObject* entry = Find(object, name);
  if (!entry) {
    entry = Add(object, name);
    added = 1;
  }
  // Runs for an entry that already existed too, so a second use of a table under another alias
  // adds that alias while the result stays 0.
  if (alias && alias->AliasName()) AddAlias(*entry, *alias->AliasName());
  return added;
}

int TzqStatsObjects::Merge(const TzqStatsObjects& other) {
  // Leaves before the loop, which must not walk FItems while Add extends it.
  if (&other == this) return 0;
  int added = 0;
  for (const auto& src : other.FItems) {
    TzqStatsObject* entry = Find(src->MetadataObject, &src->ObjectName());
    if (!entry) {
      entry = Add(src->MetadataObject, &src->ObjectName());
      ++added;
    }
    for (int i = 0; i < src->Aliases().GetCount(); ++i) AddAlias(*entry, *src->Aliases().GetItem(i));
  }
  return added;
}

void TzqStatsObjects::Assign(const TzqStatsObjects& source) {
  // Without this check, assigning a list to itself would clear the source before it is read.
  if (&source == this) return;
  Clear();
  for (const auto& src : source.FItems) Add(src->MetadataObject, &src->ObjectName());
}

// --- TzqStatsColumns ---

TzqStatsColumn* TzqStatsColumns::Add(TzqMetadataObject* object, const TSQLQualifiedName* objectName,
                                     const TSQLQualifiedName* columnName, TzqMetadataField* field) {
  FItems.push_back(std::make_unique<TzqStatsColumn>(FContext, columnName, field, objectName, object));
  return FItems.back().get();
}

// Each half of the key, object and field, is compared by pointer if the caller has one and
// otherwise by name. With an object but no field, for example, the object pointers and the column
// names must agree.
TzqStatsColumn* TzqStatsColumns::Find(TzqMetadataObject* object, const TSQLQualifiedName* objectName,
                                      const TSQLQualifiedName* columnName, TzqMetadataField* field) const {
  for (const auto& e : FItems) {
    bool match;
    if (object && field)
      match = e->MetadataObject == object && e->MetadataField == field;
    else if (object)
      match = e->MetadataObject == object && FContext->SameQualifiedNames(&e->ColumnName(), columnName);
    else if (field)
      match = FContext->SameQualifiedNames(&e->ObjectName(), objectName) && e->MetadataField == field;
    else
      match = FContext->SameQualifiedNames(&e->ObjectName(), objectName) &&
              FContext->SameQualifiedNames(&e->ColumnName(), columnName);
    if (match) return e.get();
  }
  return nullptr;
}

// Answers 1 for a new column and 0 for a known one, so that Merge can simply sum the results.
int TzqStatsColumns::AddColumn(TzqMetadataObject* object, const TSQLQualifiedName* objectName,
                               const TSQLQualifiedName* columnName, TzqMetadataField* field) {
  if (Find(object, objectName, columnName, field)) return 0;
  Add(object, objectName, columnName, field);
  return 1;
}

int TzqStatsColumns::Merge(const TzqStatsColumns& other) {
  if (&other == this) return 0;
  int added = 0;
  // If other holds three columns and one of them is already here, the sum is 2.
  for (const auto& e : other.FItems)
    added += AddColumn(e->MetadataObject, &e->ObjectName(), &e->ColumnName(), e->MetadataField);
  return added;
}

void TzqStatsColumns::Assign(const TzqStatsColumns& source) {
  if (&source == this) return;
  Clear();
  // Adds directly, without a search: the list is empty by now and takes over the source's entries
  // in their order.
  for (const auto& e : source.FItems) Add(e->MetadataObject, &e->ObjectName(), &e->ColumnName(), e->MetadataField);
}
