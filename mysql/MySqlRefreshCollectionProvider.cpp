/*
 * Copies MySQL metadata into the portable collections of the core model. Each working refresh
 * casts the database to TMySqlDatabase, has the inner MySQL objects re-read, and appends one core
 * item per table, view or column. Nothing is cleared here, so items already in the collection stay
 * in front of the new ones. The column refreshes find their owner by name and do not re-read the
 * list of tables or views first.
 */
#include "MySqlRefreshCollectionProvider.h"

#include "MySQLDatabase.h"
#include "MySQLTables.h"
#include "MySQLViews.h"
#include "mymeta.h"

namespace {

using T = TMyFieldType;
using S = TSQLFieldType;

// Null for a database of another class; the callers then return with the collection untouched.
TMySqlDatabase* AsMySql(TCoreDatabase& database) {
  return dynamic_cast<TMySqlDatabase*>(&database);
}

// Shared by tables and views. The fields are re-read in place, so the inner table or view is
// refreshed too. The collection must create TCoreField items, because the static_cast below does
// not check it.
void AddFields(TMyFields& fields, bool namesOnly, TCoreNamedItemCollection& collection) {
  fields.RefreshFields(namesOnly);
  for (int i = 0; i < fields.Count(); ++i) {
    const TMyField* c = fields.GetItem(i);
    auto* f = static_cast<TCoreField*>(collection.Add());
    f->Name = c->GetName();
    // With names only, the remaining attributes keep the values Add gave them.
    if (namesOnly) continue;
    f->FieldType = MyTypeToSQLFieldType(c->FieldType());
    f->Size = c->Size();
    f->Precision = c->Precision();
    // kMyNoDefault is a marker, not a default value, so it is passed on as empty text.
    f->DefaultValue = c->DefaultValue() == kMyNoDefault ? std::string() : c->DefaultValue();
    f->NotNull = c->Flags().Has(TMyFieldFlag::myffNotNull);
    // The native type text wins; the type name stands in when there is none.
    f->TypeName = c->GetNativeType().empty() ? c->GetTypeName() : c->GetNativeType();
    f->Domain.clear();
    f->AutoIncrement = c->Flags().Has(TMyFieldFlag::myffAutoIncrement);
    f->Collation = c->Collation();
    f->Comment = c->GetComment();
  }
}

}  // namespace

// Many to one: the four BLOB sizes, for example, all become sqlftLongvarbinary, so the MySQL type
// cannot be derived back from the result. AddFields passes on the type text in TypeName beside it.
TSQLFieldType MyTypeToSQLFieldType(TMyFieldType type) {
  switch (type) {
    case T::myftTinyInt:
      return S::sqlftTinyint;
    case T::myftSmallInt:
      return S::sqlftSmallint;
    case T::myftMediumInt:
    case T::myftInteger:
    // A year travels as a plain number, not as a date.
    case T::myftYear:
      return S::sqlftInteger;
    case T::myftBigInt:
      return S::sqlftBigint;
    case T::myftFloat:
      return S::sqlftFloat;
    case T::myftDouble:
      return S::sqlftDouble;
    case T::myftDecimal:
      return S::sqlftDecimal;
    case T::myftDate:
      return S::sqlftDate;
    case T::myftDateTime:
      return S::sqlftDatetime;
    case T::myftTimestamp:
      return S::sqlftTimestamp;
    case T::myftTime:
      return S::sqlftTime;
    case T::myftChar:
    case T::myftEnum:
    case T::myftSet:
    case T::myftGeometry:
      return S::sqlftChar;
    case T::myftVarChar:
      return S::sqlftVarchar;
    case T::myftTinyBlob:
    case T::myftBlob:
    case T::myftMediumBlob:
    case T::myftLongBlob:
      return S::sqlftLongvarbinary;
    case T::myftTinyText:
    case T::myftText:
    case T::myftMediumText:
    case T::myftLongText:
      return S::sqlftLongvarchar;
    case T::myftBinary:
      return S::sqlftBinary;
    case T::myftVarBinary:
      return S::sqlftVarbinary;
    case T::myftBit:
      return S::sqlftBit;
    case T::myftBoolean:
      return S::sqlftBoolean;
    case T::myftUnknown:
      return S::sqlftUnknown;
  }
  // Reached just by a value outside the enumerators listed above; the switch has no default label.
  return S::sqlftUnknown;
}

// The owner and the names-only flag are ignored: tables belong to no item, and the name is all
// that is copied.
void TMySqlRefreshTablesProvider::Refresh(TCoreDatabase& database, TCoreNamedItem*, bool,
                                          TCoreNamedItemCollection& collection) const {
  TMySqlDatabase* db = AsMySql(database);
  if (!db) return;
  TMyTables& tables = db->Inner().MyTables();
  tables.RefreshTables(true);
  for (int i = 0; i < tables.Count(); ++i) collection.Add()->Name = tables.GetItem(i)->GetName();
}

void TMySqlRefreshViewsProvider::Refresh(TCoreDatabase& database, TCoreNamedItem*, bool,
                                         TCoreNamedItemCollection& collection) const {
  TMySqlDatabase* db = AsMySql(database);
  if (!db) return;
  TMyViews& views = db->Inner().Views();
  // Names suffice here, so the full refresh of the views is not requested.
  views.RefreshNames();
  for (int i = 0; i < views.Count(); ++i) collection.Add()->Name = views.GetItem(i)->GetName();
}

void TMySqlRefreshTableFieldsProvider::Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,
                                               TCoreNamedItemCollection& collection) const {
  TMySqlDatabase* db = AsMySql(database);
  // A column list needs its table: a null owner, like a name not found below, adds nothing and
  // raises no error here.
  if (!db || !owner) return;
  TMyTable* table = db->Inner().MyTables().FindByName(owner->Name);
  if (table) AddFields(table->MyFields(), namesOnly, collection);
}

void TMySqlRefreshViewFieldsProvider::Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,
                                              TCoreNamedItemCollection& collection) const {
  TMySqlDatabase* db = AsMySql(database);
  if (!db || !owner) return;
  // The owner is matched by name because it is a core item, while the columns hang on the inner
  // TMyView.
  TMyView* view = db->Inner().Views().FindByName(owner->Name);
  if (view) AddFields(view->Fields(), namesOnly, collection);
}

// Each accessor builds its provider on the first call and returns that same object afterwards, so
// the reference stays valid until the program's static objects are destroyed.
const TMySqlRefreshTablesProvider& MySqlTablesProvider() {
  static const TMySqlRefreshTablesProvider p;
  return p;
}
const TMySqlRefreshViewsProvider& MySqlViewsProvider() {
  static const TMySqlRefreshViewsProvider p;
  return p;
}
const TMySqlRefreshTableFieldsProvider& MySqlTableFieldsProvider() {
  static const TMySqlRefreshTableFieldsProvider p;
  return p;
}
const TMySqlRefreshViewFieldsProvider& MySqlViewFieldsProvider() {
  static const TMySqlRefreshViewFieldsProvider p;
  return p;
}
// Unlike the four above, this provider and the foreign-key one have an empty Refresh, so the
// collection stays as passed in.
const TMySqlRefreshTableIndexesProvider& MySqlTableIndexesProvider() {
  static const TMySqlRefreshTableIndexesProvider p;
  return p;
}
const TMySqlRefreshTableFKProvider& MySqlTableFKProvider() {
  static const TMySqlRefreshTableFKProvider p;
  return p;
}
