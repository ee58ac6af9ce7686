/*
 * Copies the catalogue into the portable collections. Each Refresh checks by dynamic_cast that it
 * was given the expected kinds of object and otherwise does nothing. Tables and views share one
 * helper for names and one for fields, told apart by the letter T or V. Fields also need a live
 * query for their order, while the other providers work from the catalogue alone. With namesOnly,
 * fields and foreign keys stop after the name.
 */
#include "ADOXRefreshCollectionProvider.h"

#include "ADOXMeta.h"
#include "AdoTypeCodes.h"
#include "DataSet.h"

namespace {

// With T, "TABLE" is listed, while "SYSTEM TABLE" and "ACCESS TABLE" are not. An entry with an
// empty type is listed under both letters. Catalog() raises when there is no connection.
void RefreshObjects(TCoreDatabase& database, TCoreNamedItemCollection& collection, char letter) {
  auto* db = dynamic_cast<TADOXDatabase*>(&database);
  if (!db) return;
  for (const TAdoxTable& t : db->Catalog().Tables)
    if (t.Type.empty() || t.Type[0] == letter) collection.Add()->Name = t.Name;
}

// Null means the catalogue has no such property, which lets the caller keep the field's default.
// The pointer leads into the column's own map.
const Variant* Prop(const TAdoxColumn& c, const char* name) {
  auto it = c.Properties.find(name);
  return it == c.Properties.end() ? nullptr : &it->second;
}

// The catalogue entry is looked up before anything is run, so an unknown owner costs no query and
// gets no fields.
void RefreshFields(TADOXDatabase& db, TCoreNamedItem& owner, TCoreFields& fields, bool namesOnly, char letter) {
  const TAdoxTable* t = db.Catalog().Find(owner.Name, letter);
  if (!t) return;
  // The column order of a query, not the catalogue's.
  std::vector<std::string> names;
  {
    // The condition is false for every row, so only the column list comes back. The names are
    // copied out because the dataset is the database's shared query.
    TDataSet* q = db.OpenQuery("select * from " + owner.GetQualifiedName(true) + " where 1=2", 0);
    for (int i = 0; i < q->FieldCount(); ++i) names.push_back(q->Fields(i).FieldName());
    q->Close();
  }
  for (const std::string& name : names) {
    // Names must match exactly. A column the catalogue lacks, as with Access queries, still
    // becomes a field, but with its name only and without a warning.
    const TAdoxColumn* c = nullptr;
    for (const TAdoxColumn& x : t->Columns)
      if (x.Name == name) c = &x;
    TCoreField* f = fields.Add();
    f->Name = name;
    if (namesOnly || !c) continue;
    // This is the first answer, taken from the attribute bit; the "Nullable" property below
    // overrides it when present.
    f->NotNull = !(c->Attributes & 2);
    f->FieldType = AdoxFieldType(c->Type);
    f->Size = c->DefinedSize;
    // Order matters here: a precision above 0 replaces the defined size, and the scale goes into
    // Precision. Precision 18 with scale 4 ends as size 18, precision 4.
    if (c->Precision > 0) f->Size = c->Precision;
    f->Precision = c->NumericScale;
    if (const Variant* v = Prop(*c, "Default")) f->DefaultValue = v->AsString();
    if (const Variant* v = Prop(*c, "Description")) f->Comment = v->AsString();
    if (const Variant* v = Prop(*c, "Nullable")) f->NotNull = !v->AsBoolean();
    if (const Variant* v = Prop(*c, "Autoincrement")) f->AutoIncrement = v->AsBoolean();
    if (const Variant* v = Prop(*c, "Increment")) f->Increment = v->AsInteger();
    if (const Variant* v = Prop(*c, "Seed")) f->Seed = v->AsInteger();
    if (f->FieldType == TSQLFieldType::sqlftUnknown)
      db.AddWarning(TCoreWarningMessage::UnknownDataType, owner.Name, owner.NameSpace, f->Name);
  }
}

// None and any number not listed become fkaNoAction.
TForeignKeyAction RuleOf(int r) {
  switch (r) {
    case AdoRule::Cascade:
      return TForeignKeyAction::fkaCascade;
    case AdoRule::SetNull:
      return TForeignKeyAction::fkaSetNull;
    case AdoRule::SetDefault:
      return TForeignKeyAction::fkaSetDefault;
    default:
      return TForeignKeyAction::fkaNoAction;
  }
}

}  // namespace

void TADOXRefreshTablesProvider::Refresh(TCoreDatabase& database, TCoreNamedItem*, bool,
                                         TCoreNamedItemCollection& collection) const {
  RefreshObjects(database, collection, 'T');
}

void TADOXRefreshViewsProvider::Refresh(TCoreDatabase& database, TCoreNamedItem*, bool,
                                        TCoreNamedItemCollection& collection) const {
  RefreshObjects(database, collection, 'V');
}

void TADOXRefreshTableFieldsProvider::Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,
                                              TCoreNamedItemCollection& collection) const {
  auto* db = dynamic_cast<TADOXDatabase*>(&database);
  auto* fields = dynamic_cast<TCoreFields*>(&collection);
  if (db && fields && dynamic_cast<TCoreTable*>(owner)) RefreshFields(*db, *owner, *fields, namesOnly, 'T');
}

void TADOXRefreshViewFieldsProvider::Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,
                                             TCoreNamedItemCollection& collection) const {
  auto* db = dynamic_cast<TADOXDatabase*>(&database);
  auto* fields = dynamic_cast<TCoreFields*>(&collection);
  if (db && fields && dynamic_cast<TCoreView*>(owner)) RefreshFields(*db, *owner, *fields, namesOnly, 'V');
}

void TADOXRefreshTableIndexesProvider::Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,
                                               TCoreNamedItemCollection& collection) const {
  auto* db = dynamic_cast<TADOXDatabase*>(&database);
  auto* indexes = dynamic_cast<TCoreIndexes*>(&collection);
  if (!db || !indexes || !dynamic_cast<TCoreTable*>(owner)) return;
  const TAdoxTable* t = db->Catalog().Find(owner->Name, 'T');
  if (!t) return;
  // First pass: the indexes as the catalogue lists them. The keys follow below, because they look
  // for an index of the same name.
  for (const TAdoxIndex& x : t->Indexes) {
    TCoreIndex* i = indexes->Add();
    i->Name = x.Name;
    if (namesOnly) continue;
    if (x.Clustered) i->IndexType = TSQLIndexType::sqlitClustered;
    i->Primary = x.PrimaryKey;
    i->Unique = x.Unique;
    for (const TAdoxColumn& c : x.Columns) {
      TCoreIndexPart* p = i->Parts.Add();
      p->FieldName = c.Name;
      p->Desc = c.SortOrder == 2;
    }
  }
  // Second pass: a primary or unique key either adds its flag to the index of its name or becomes
  // an index of its own. Flags are only switched on here, so what the index already had is kept.
  for (const TAdoxKey& k : t->Keys) {
    if (k.Type != AdoKey::Primary && k.Type != AdoKey::Unique) continue;
    TCoreIndex* i = indexes->Find(k.Name);
    if (!i) {
      i = indexes->Add();
      i->Name = k.Name;
    }
    i->Primary = i->Primary || k.Type == AdoKey::Primary;
    i->Unique = i->Unique || k.Type == AdoKey::Unique;
    // Key columns are used only when the index has no parts yet. An index that has them keeps its
    // own columns and sort directions.
    if (i->Parts.Count() == 0)
      for (const TAdoxColumn& c : k.Columns) i->Parts.Add()->FieldName = c.Name;
  }
  // A later duplicate goes; the kept index takes over its key flags, so that a primary key
  // reported after an index on the same columns is not lost.
  for (int a = 0; a < indexes->Count(); ++a) {
    TCoreIndex* first = indexes->GetItem(a);
    // Runs from the end so that a deletion does not shift the positions still to be visited.
    for (int b = indexes->Count() - 1; b > a; --b) {
      const TCoreIndex* later = indexes->GetItem(b);
      // A table keeps one primary index, the earlier one, even when the columns of the two differ.
      if (first->Primary && later->Primary) {
        indexes->Delete(b);
      } else if (first->GetPartsText() == later->GetPartsText()) {
        first->Primary = first->Primary || later->Primary;
        // A primary key implies uniqueness. An index IX on OrderID followed by PK on OrderID
        // leaves IX, now both primary and unique.
        first->Unique = first->Unique || later->Unique || later->Primary;
        indexes->Delete(b);
      }
    }
  }
}

void TADOXRefreshTableFKProvider::Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,
                                          TCoreNamedItemCollection& collection) const {
  auto* db = dynamic_cast<TADOXDatabase*>(&database);
  auto* keys = dynamic_cast<TCoreForeignKeys*>(&collection);
  if (!db || !keys || !dynamic_cast<TCoreTable*>(owner)) return;
  const TAdoxTable* t = db->Catalog().Find(owner->Name, 'T');
  if (!t) return;
  for (const TAdoxKey& k : t->Keys) {
    // Primary and unique keys are passed over; the index provider handles those.
    if (k.Type != AdoKey::Foreign) continue;
    TCoreForeignKey* fk = keys->Add();
    fk->Name = k.Name;
    if (namesOnly) continue;
    fk->ForeignTableName = k.RelatedTable;
    fk->DeleteAction = RuleOf(k.DeleteRule);
    fk->UpdateAction = RuleOf(k.UpdateRule);
    for (const TAdoxColumn& c : k.Columns) {
      // Both lists grow in the same order, which pairs each key column with its related column by
      // position.
      fk->KeyColumns.Add(c.Name);
      if (!c.RelatedColumn.empty()) fk->ForeignKeyColumns.Add(c.RelatedColumn);
    }
  }
}
