/*
 * Fills the table, view, field, index and foreign key collections of an OLE DB source. Each
 * Refresh first tries the ODBC route: when the connection has an ODBC database under it, the
 * matching ODBC provider does the whole job and the code here stops. Otherwise it opens a schema
 * rowset restricted to the owner and turns its rows into collection items. Table and view fields
 * share one reader, and so do the table and view lists. Nothing is kept between calls, and items
 * are added to the collection as it is passed in, without clearing it first.
 */
#include "OleDBRefreshCollectionProvider.h"

#include <limits>

#include "AdoTypeCodes.h"
#include "ODBCMeta.h"
#include "ODBCRefreshCollectionProvider.h"
#include "OleDbMeta.h"
#include "TextUtils.h"

namespace {

// The ODBC connection under an MSDASQL source, carrying the source's settings, or null:
// such a source reads its catalogue exactly as an ODBC source on the same data source.
TODBCDatabase* OdbcCatalogue(TCoreDatabase& database) {
  // Yields null for a database of another class or one that is not connected, so asking for the
  // catalogue never opens a connection by itself.
  auto* db = dynamic_cast<TOleDbDatabase*>(&database);
  if (!db || !db->GetConnected()) return nullptr;
  TODBCDatabase* odbc = db->Connection().OdbcDatabase();
  // Copied on every call, so a change of the setting on the OLE DB source takes effect at the next
  // refresh without reconnecting.
  if (odbc) odbc->ShowSystemObjects = db->ShowSystemObjects;
  return odbc;
}

// Runs the ODBC route's provider for an MSDASQL source; false for the other backends.
template <class OdbcProvider>
bool RefreshThroughOdbc(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,
                        TCoreNamedItemCollection& collection) {
  // A false result leaves the collection untouched, and callers rely on that to go on with the
  // schema rowsets.
  TODBCDatabase* odbc = OdbcCatalogue(database);
  if (!odbc) return false;
  OdbcProvider::Instance().Refresh(*odbc, owner, namesOnly, collection);
  return true;
}

std::string Text(const TDataSet& ds, const char* column) {
  return ds.FieldByName(column).AsString();
}

// A Boolean column that may be missing or of another type: nullopt then.
std::optional<bool> OptBool(const TDataSet& ds, const char* column) {
  const TField* f = ds.FindField(column);
  // The kind is checked before the conversion, so a value that is not a Boolean counts as unknown
  // and each caller picks its own fallback.
  if (!f || f->Value().GetKind() != Variant::Kind::Boolean) return std::nullopt;
  return f->AsBoolean();
}

void RefreshObjects(TCoreDatabase& database, TCoreNamedItemCollection& collection, const char* type) {
  auto* db = dynamic_cast<TOleDbDatabase*>(&database);
  if (!db) return;
  // The restrictions go by position; only the fourth, the table type, is filled, so tables of
  // every schema are asked for and views are kept apart from tables.
  auto ds = db->Connection().OpenSchema(SchemaRowset::Tables, {"", "", "", type});
  for (; !ds->Eof(); ds->Next()) {
    TCoreNamedItem* item = collection.Add();
    item->Name = Text(*ds, "TABLE_NAME");
    item->NameSpace = Text(*ds, "TABLE_SCHEMA");
    item->Comment = Text(*ds, "DESCRIPTION");
  }
}

// Reads the columns of one table or view into fields, ordered by ordinal whatever order the rowset
// has. With namesOnly, a field gets its name and its place and nothing else.
void RefreshFields(TOleDbDatabase& db, TCoreNamedItem& owner, TCoreFields& fields, bool namesOnly) {
  auto ds = db.Connection().OpenSchema(SchemaRowset::Columns, {"", owner.NameSpace, owner.Name, ""});
  std::vector<int64_t> ordinals;
  TCoreTable scratch;
  scratch.Name = owner.Name;
  scratch.NameSpace = owner.NameSpace;
  auto* table = dynamic_cast<TCoreTable*>(&owner);
  for (; !ds->Eof(); ds->Next()) {
    const TField& ord = ds->FieldByName("ORDINAL_POSITION");
    // A column without an ordinal goes after those read so far: with two already placed it counts
    // as number 3.
    const int64_t ordinal = ord.IsNull() ? int64_t(ordinals.size()) + 1 : ord.AsInteger();
    size_t at = ordinals.size();
    // Finds the first larger ordinal and inserts before it. With 1 and 3 placed, an incoming 2
    // gets index 1; equal ordinals keep the order they came in. The ordinals list and the fields
    // must grow at the same index, which also means fields should be empty at the start.
    for (size_t i = 0; i < ordinals.size(); ++i)
      if (ordinals[i] > ordinal) {
        at = i;
        break;
      }
    ordinals.insert(ordinals.begin() + ptrdiff_t(at), ordinal);
    TCoreField* f = fields.Insert(int(at));
    f->Name = Text(*ds, "COLUMN_NAME");
    if (namesOnly) continue;
    if (OptBool(*ds, "COLUMN_HASDEFAULT").value_or(false)) f->DefaultValue = Text(*ds, "COLUMN_DEFAULT");
    // When nullability is unknown, NotNull keeps the value the new field came with.
    if (auto nullable = OptBool(*ds, "IS_NULLABLE")) f->NotNull = !*nullable;
    int64_t type = ds->FieldByName("DATA_TYPE").AsInteger();
    const int64_t flags = ds->FieldByName("COLUMN_FLAGS").AsInteger();
    // Array, by-reference and vector are modifier bits on top of the base type. They must be read
    // before the mask below removes them: 0x2003 sets IsArray and leaves type 3 for the lookups
    // that follow.
    f->IsArray = type & 0x2000;
    f->IsByteRef = type & 0x4000;
    f->IsVector = type & 0x1000;
    type &= ~int64_t(0x7000);
    f->FieldType = OleDbFieldType(type, flags);
    const TField& maxLen = ds->FieldByName("CHARACTER_MAXIMUM_LENGTH");
    if (!maxLen.IsNull()) {
      int64_t v;
      // A length whose text does not fit a signed 64-bit integer is taken as the largest possible
      // size rather than dropped.
      f->Size = TryStrToInt64(maxLen.AsString(), v) ? v : std::numeric_limits<int64_t>::max();
    }
    // For these types the digits replace any character length set above, so this has to come
    // second: precision 10 and scale 2 give Size 10 and Precision 2.
    if (type == 14 || type == 131 || type == 139) {
      f->Size = ds->FieldByName("NUMERIC_PRECISION").AsInteger();
      f->Precision = ds->FieldByName("NUMERIC_SCALE").AsInteger();
    }
    f->Charset = Text(*ds, "CHARACTER_SET_NAME");
    f->Collation = Text(*ds, "COLLATION_NAME");
    f->Comment = Text(*ds, "DESCRIPTION");
    f->IsLongBlob = flags & DBType::FlagLong;
    // The flags are compared as a whole, not tested by bit: one more flag beside FlagFixed and the
    // column is not taken as auto-increment.
    if (db.ServerKind == ::ServerKind::MSSQL && type == 3 && flags == DBType::FlagFixed) f->AutoIncrement = true;
    // Runs last, when the field already holds everything read from the row.
    db.NormalizeField(table ? *table : scratch, *f);
  }
}

// Any rule text other than these three, an absent one included, ends as no action.
TForeignKeyAction RuleOf(const std::string& s) {
  if (SameText(s, "CASCADE")) return TForeignKeyAction::fkaCascade;
  if (SameText(s, "SET NULL")) return TForeignKeyAction::fkaSetNull;
  if (SameText(s, "SET DEFAULT")) return TForeignKeyAction::fkaSetDefault;
  return TForeignKeyAction::fkaNoAction;
}

}  // namespace

void TOleDBRefreshTablesProvider::Refresh(TCoreDatabase& database, TCoreNamedItem*, bool,
                                          TCoreNamedItemCollection& collection) const {
  // The owner and the namesOnly flag are not used for a list of tables, so fixed values go to the
  // ODBC provider.
  if (RefreshThroughOdbc<TODBCRefreshTablesProvider>(database, nullptr, false, collection)) return;
  RefreshObjects(database, collection, "TABLE");
}

void TOleDBRefreshViewsProvider::Refresh(TCoreDatabase& database, TCoreNamedItem*, bool,
                                         TCoreNamedItemCollection& collection) const {
  if (RefreshThroughOdbc<TODBCRefreshViewsProvider>(database, nullptr, false, collection)) return;
  RefreshObjects(database, collection, "VIEW");
}

void TOleDBRefreshTableFieldsProvider::Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,
                                               TCoreNamedItemCollection& collection) const {
  if (RefreshThroughOdbc<TODBCRefreshTableFieldsProvider>(database, owner, namesOnly, collection)) return;
  auto* db = dynamic_cast<TOleDbDatabase*>(&database);
  auto* fields = dynamic_cast<TCoreFields*>(&collection);
  // Does nothing unless the owner is a table and the collection holds fields; the view provider
  // below makes the same check for a view.
  if (db && fields && dynamic_cast<TCoreTable*>(owner)) RefreshFields(*db, *owner, *fields, namesOnly);
}

void TOleDBRefreshViewFieldsProvider::Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,
                                              TCoreNamedItemCollection& collection) const {
  if (RefreshThroughOdbc<TODBCRefreshViewFieldsProvider>(database, owner, namesOnly, collection)) return;
  auto* db = dynamic_cast<TOleDbDatabase*>(&database);
  auto* fields = dynamic_cast<TCoreFields*>(&collection);
  if (db && fields && dynamic_cast<TCoreView*>(owner)) RefreshFields(*db, *owner, *fields, namesOnly);
}

// Works in two passes: the Indexes rowset gives the indexes and their columns, then the
// PrimaryKeys rowset marks the index of the same name as primary or adds one when there is none.
void TOleDBRefreshTableIndexesProvider::Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,
                                                TCoreNamedItemCollection& collection) const {
  if (RefreshThroughOdbc<TODBCRefreshTableIndexesProvider>(database, owner, namesOnly, collection)) return;
  auto* db = dynamic_cast<TOleDbDatabase*>(&database);
  auto* table = dynamic_cast<TCoreTable*>(owner);
  auto* indexes = dynamic_cast<TCoreIndexes*>(&collection);
  if (!db || !table || !indexes) return;
  {
    auto ds = db->Connection().OpenSchema(SchemaRowset::Indexes, {"", table->NameSpace, "", "", table->Name});
    TCoreIndex* current = nullptr;
    for (; !ds->Eof(); ds->Next()) {
      const std::string name = Text(*ds, "INDEX_NAME");
      // A new index starts when the name changes, so the rows of one index have to come one after
      // another.
      if (!current || current->Name != name) {
        current = indexes->Add();
        current->Name = name;
        if (!namesOnly) {
          current->Unique = OptBool(*ds, "UNIQUE").value_or(false);
          current->Primary = OptBool(*ds, "PRIMARY_KEY").value_or(false);
          // Clustered wins over the TYPE column, which is looked at only when the index is not
          // reported as clustered.
          if (OptBool(*ds, "CLUSTERED").value_or(false)) {
            current->IndexType = TSQLIndexType::sqlitClustered;
          } else {
            switch (ds->FieldByName("TYPE").AsInteger()) {
              case 1:
                current->IndexType = TSQLIndexType::sqlitBTree;
                break;
              case 2:
                current->IndexType = TSQLIndexType::sqlitHashed;
                break;
              case 3:
                current->IndexType = TSQLIndexType::sqlitContent;
                break;
              default:
                current->IndexType = TSQLIndexType::sqlitOther;
                break;
            }
          }
          current->FilterCondition = Text(*ds, "FILTER_CONDITION");
        }
      }
      if (namesOnly) continue;
      if (ds->FieldByName("ORDINAL_POSITION").AsInteger() != current->Parts.Count() + 1) return;
      TCoreIndexPart* p = current->Parts.Add();
      p->FieldName = Text(*ds, "COLUMN_NAME");
      const TField* coll = ds->FindField("COLLATION");
      // Only an integer 2 means descending; a missing column or a value of another kind leaves the
      // part ascending.
      p->Desc = coll && coll->Value().GetKind() == Variant::Kind::Integer && coll->AsInteger() == 2;
    }
  }
  auto ds = db->Connection().OpenSchema(SchemaRowset::PrimaryKeys, {"", table->NameSpace, table->Name});
  TCoreIndex* current = nullptr;
  bool isNew = false;
  for (; !ds->Eof(); ds->Next()) {
    const std::string name = ds->FindField("PK_NAME") ? Text(*ds, "PK_NAME") : std::string();
    if (!current || current->Name != name) {
      // An index found here already got its columns in the first pass, so only its flags change;
      // reading the key's columns too would list them twice.
      current = indexes->Find(name);
      isNew = current == nullptr;
      if (isNew) {
        current = indexes->Add();
        current->Name = name;
      }
      current->Primary = true;
      current->Unique = true;
    }
    if (!isNew || namesOnly) continue;
    // The key's columns must come in sequence. Ordinals 1 and 2 match part counts 0 and 1 plus
    // one; with 1 and then 3, the second row compares 2 with 3 and the new index is removed, so no
    // key is left with a column missing. Oracle's ordinals are lowered by one before the
    // comparison.
    const int64_t expected = ds->FieldByName("ORDINAL").AsInteger() - (db->ServerKind == ::ServerKind::Oracle ? 1 : 0);
    if (current->Parts.Count() + 1 != expected) {
      indexes->Delete(current->Index());
      return;
    }
    current->Parts.Add()->FieldName = Text(*ds, "COLUMN_NAME");
  }
}

void TOleDBRefreshTableFKProvider::Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,
                                           TCoreNamedItemCollection& collection) const {
  if (RefreshThroughOdbc<TODBCRefreshTableFKProvider>(database, owner, namesOnly, collection)) return;
  auto* db = dynamic_cast<TOleDbDatabase*>(&database);
  auto* table = dynamic_cast<TCoreTable*>(owner);
  auto* keys = dynamic_cast<TCoreForeignKeys*>(&collection);
  if (!db || !table || !keys) return;
  // The last two restrictions name the referencing table, so these are the keys the table holds,
  // not those that point to it.
  auto ds = db->Connection().OpenSchema(SchemaRowset::ForeignKeys, {"", "", "", "", table->NameSpace, table->Name});
  TCoreForeignKey* current = nullptr;
  std::string currentName;
  int64_t lastOrdinal = 0;
  const int first = keys->Count();
  for (; !ds->Eof(); ds->Next()) {
    // A key without a name is told from the next by its ORDINAL starting again.
    const std::string name = Text(*ds, "FK_NAME");
    const TField& ordinalField = ds->FieldByName("ORDINAL");
    const int64_t ordinal = ordinalField.IsNull() ? 0 : ordinalField.AsInteger();
    // Two unnamed single-column keys give ordinals 1 and 1, and the second starts a new key
    // because 1 is not above 1. A two-column key gives 1 and 2 and stays one key. A null ordinal
    // counts as 0 and never starts a key by itself.
    const bool fresh = !current || currentName != name || (ordinal > 0 && ordinal <= lastOrdinal);
    lastOrdinal = ordinal;
    if (fresh) {
      current = keys->Add();
      current->Name = name;
      currentName = name;
      if (!namesOnly) {
        current->ForeignTableCatalog = Text(*ds, "PK_TABLE_CATALOG");
        current->ForeignTableSchema = Text(*ds, "PK_TABLE_SCHEMA");
        current->ForeignTableName = Text(*ds, "PK_TABLE_NAME");
        current->ForeignPKName = Text(*ds, "PK_NAME");
        current->DeleteAction = RuleOf(Text(*ds, "DELETE_RULE"));
        current->UpdateAction = RuleOf(Text(*ds, "UPDATE_RULE"));
        switch (ds->FieldByName("DEFERRABILITY").AsInteger()) {
          case 1:
            current->Deferrability = TForeignKeyDeferrability::frdDeferred;
            break;
          case 2:
            current->Deferrability = TForeignKeyDeferrability::frdImmediate;
            break;
          case 3:
            current->Deferrability = TForeignKeyDeferrability::fkaNotDeferrable;
            break;
          default:
            current->Deferrability = TForeignKeyDeferrability::fkaUnknown;
            break;
        }
        // The description is not in the ForeignKeys rowset, so a second rowset is opened for each
        // key, and skipped when only names are wanted.
        auto c = db->Connection().OpenSchema(SchemaRowset::TableConstraints,
                                             {"", "", name, "", table->NameSpace, table->Name, "FOREIGN KEY"});
        if (!c->Eof()) current->Comment = Text(*c, "DESCRIPTION");
      }
    }
    if (namesOnly) continue;
    // Both lists grow together, so the same index in each gives a column and the column it refers
    // to.
    current->KeyColumns.Add(Text(*ds, "FK_COLUMN_NAME"));
    current->ForeignKeyColumns.Add(Text(*ds, "PK_COLUMN_NAME"));
  }
  // Unnamed keys, and keys that came under one name, get the unique names the server gives
  // unnamed keys: table name, "_ibfk_" and a number.
  auto taken = [&](const std::string& name, int except) {
    // Looks at the whole collection, keys from before this refresh included, and ignores case, so
    // names that differ only in case count as equal.
    for (int i = 0; i < keys->Count(); ++i)
      if (i != except && Utf8Lower(keys->GetItem(i)->Name) == Utf8Lower(name)) return true;
    return false;
  };
  int number = 0;
  for (int i = first; i < keys->Count(); ++i) {
    TCoreForeignKey* key = keys->GetItem(i);
    // Renaming happens during the walk, so of two keys named "a" the first becomes "t_ibfk_1" in
    // table t, and the second, now alone with its name, keeps it.
    if (!key->Name.empty() && !taken(key->Name, i)) continue;
    std::string unique;
    // The number runs on from key to key and passes over names in use: two unnamed keys of child
    // become child_ibfk_1 and child_ibfk_2.
    do unique = table->Name + "_ibfk_" + std::to_string(++number);
    while (taken(unique, i));
    key->Name = unique;
  }
}
