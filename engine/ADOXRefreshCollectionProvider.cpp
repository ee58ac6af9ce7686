#include "ADOXRefreshCollectionProvider.h"

#include "ADOXMeta.h"
#include "DataSet.h"

TSQLFieldType AdoxTypeToFieldType(int t) {
  using F = TSQLFieldType;
  switch (t) {
    case 2:
    case 18:
      return F::sqlftSmallint;
    case 3:
    case 10:
    case 19:
    case 136:
      return F::sqlftInteger;
    case 4:
      return F::sqlftFloat;
    case 5:
    case 64:
    case 139:
      return F::sqlftDouble;
    case 6:
      return F::sqlftCurrency;
    case 7:
    case 133:
      return F::sqlftDate;
    case 8:
      return F::sqlftBSTR;
    case 11:
      return F::sqlftBoolean;
    case 14:
      return F::sqlftDecimal;
    case 16:
    case 17:
      return F::sqlftTinyint;
    case 20:
    case 21:
      return F::sqlftBigint;
    case 72:
      return F::sqlftGUID;
    case 128:
      return F::sqlftBinary;
    case 129:
      return F::sqlftChar;
    case 130:
      return F::sqlftWChar;
    case 131:
      return F::sqlftNumeric;
    case 134:
      return F::sqlftTime;
    case 135:
      return F::sqlftTimestamp;
    case 200:
      return F::sqlftVarchar;
    case 201:
      return F::sqlftLongvarchar;
    case 202:
      return F::sqlftWVarchar;
    case 203:
      return F::sqlftWLongvarchar;
    case 204:
      return F::sqlftVarbinary;
    case 205:
      return F::sqlftLongvarbinary;
    default:
      return F::sqlftUnknown;
  }
}

namespace {

void RefreshObjects(TCoreDatabase& database, TCoreNamedItemCollection& collection, char letter) {
  auto* db = dynamic_cast<TADOXDatabase*>(&database);
  if (!db) return;
  for (const TAdoxTable& t : db->Catalog().Tables)
    if (t.Type.empty() || t.Type[0] == letter) collection.Add()->Name = t.Name;
}

const Variant* Prop(const TAdoxColumn& c, const char* name) {
  auto it = c.Properties.find(name);
  return it == c.Properties.end() ? nullptr : &it->second;
}

void RefreshFields(TADOXDatabase& db, TCoreNamedItem& owner, TCoreFields& fields, bool namesOnly, char letter) {
  const TAdoxTable* t = db.Catalog().Find(owner.Name, letter);
  if (!t) return;
  // The column order of a query, not the catalogue's.
  std::vector<std::string> names;
  {
    TDataSet* q = db.OpenQuery("select * from " + owner.GetQualifiedName(true) + " where 1=2", 0);
    for (int i = 0; i < q->FieldCount(); ++i) names.push_back(q->Fields(i).FieldName());
    q->Close();
  }
  for (const std::string& name : names) {
    const TAdoxColumn* c = nullptr;
    for (const TAdoxColumn& x : t->Columns)
      if (x.Name == name) c = &x;
    TCoreField* f = fields.Add();
    f->Name = name;
    if (namesOnly || !c) continue;
    f->NotNull = !(c->Attributes & 2);
    f->FieldType = AdoxTypeToFieldType(c->Type);
    f->Size = c->DefinedSize;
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
  for (const TAdoxKey& k : t->Keys) {
    if (k.Type != AdoKey::Primary && k.Type != AdoKey::Unique) continue;
    TCoreIndex* i = indexes->Find(k.Name);
    if (!i) {
      i = indexes->Add();
      i->Name = k.Name;
    }
    i->Primary = i->Primary || k.Type == AdoKey::Primary;
    i->Unique = i->Unique || k.Type == AdoKey::Unique;
    if (i->Parts.Count() == 0)
      for (const TAdoxColumn& c : k.Columns) i->Parts.Add()->FieldName = c.Name;
  }
  // A later duplicate goes; the kept index takes over its key flags, so that a primary key
  // reported after an index on the same columns is not lost.
  for (int a = 0; a < indexes->Count(); ++a) {
    TCoreIndex* first = indexes->GetItem(a);
    for (int b = indexes->Count() - 1; b > a; --b) {
      const TCoreIndex* later = indexes->GetItem(b);
      if (first->Primary && later->Primary) {
        indexes->Delete(b);
      } else if (first->GetPartsText() == later->GetPartsText()) {
        first->Primary = first->Primary || later->Primary;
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
    if (k.Type != AdoKey::Foreign) continue;
    TCoreForeignKey* fk = keys->Add();
    fk->Name = k.Name;
    if (namesOnly) continue;
    fk->ForeignTableName = k.RelatedTable;
    fk->DeleteAction = RuleOf(k.DeleteRule);
    fk->UpdateAction = RuleOf(k.UpdateRule);
    for (const TAdoxColumn& c : k.Columns) {
      fk->KeyColumns.Add(c.Name);
      if (!c.RelatedColumn.empty()) fk->ForeignKeyColumns.Add(c.RelatedColumn);
    }
  }
}
