/*
 * Models tables, columns, indexes and foreign keys whose DoRefresh copies definitions from a
 * Catalogue found by walking up the parents to the TTestDatabase. Changes made afterwards sit in
 * each item's ChangeList, and GetAlterSQL turns them into text: a table joins its own statements
 * with those of its children, the database joins those of its tables. ApplyChanges sends that text
 * to Catalogue::Executed and then clears the records. The statements are only stored, never
 * carried out, so a refresh after applying reads the old definitions again. TTestDatabase::Server
 * has to be set before anything is refreshed or executed.
 */
#pragma once
// For tests only: a small server dialect over the managed model. An in-memory catalogue
// stands in for the server; the classes read it in DoRefresh and build MySQL-like statement
// text from their change records, so tests see what the records make of each change.
#include <map>
#include <string>
#include <vector>

#include "BaseMetaDatabase.h"
#include "TextUtils.h"

namespace metatest {

struct ColumnDef {
  std::string Name;
  int Size = 0;
};
struct IndexDef {
  std::string Name;
  bool Unique = false;
  std::vector<std::string> Columns;
};
// Columns and RefColumns belong together by position: the first key column refers to the first
// referenced one.
struct ForeignKeyDef {
  std::string Name;
  std::vector<std::string> Columns;
  std::string RefTable;
  std::vector<std::string> RefColumns;
};
struct TableDef {
  std::string Name;
  std::vector<ColumnDef> Columns;
  std::vector<IndexDef> Indexes;
  std::vector<ForeignKeyDef> ForeignKeys;
};
struct Catalogue {
  std::vector<TableDef> Tables;
  // Texts in the order they were sent; a script with several statements is one entry.
  std::vector<std::string> Executed;
  // Compares names exactly, case included, and answers null when none fits. The pointer leads into
  // Tables and is lost when that vector grows.
  const TableDef* Find(const std::string& name) const {
    for (const auto& t : Tables)
      if (t.Name == name) return &t;
    return nullptr;
  }
};

inline std::string Q(const std::string& name) {
  return "`" + name + "`";
}
inline std::string QList(const std::vector<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += (s.empty() ? "" : ", ") + Q(n);
  return s;
}
inline std::string QList(const TStringList& names) {
  return QList(names.ToVector());
}
// Skips empty parts, so items without changes leave no blank lines: "A", "", "B" becomes "A", a
// line break and "B".
inline std::string JoinSQL(const std::vector<std::string>& parts) {
  std::string s;
  for (const auto& p : parts)
    if (!p.empty()) s += (s.empty() ? "" : "\n") + p;
  return s;
}

class TTestTable;
// Declared ahead because TTestTables calls it in its class body, before TTestDatabase, which the
// definition needs, is complete.
Catalogue* CatalogueOf(const TMetaObject* obj);

inline TTestTable* TableOf(const TMetaItem* item);

class TTestField : public TMetaField {
 public:
  std::string GetTypeName() const override { return "VARCHAR"; }
  // The column text shared by CREATE TABLE and the ADD, CHANGE and MODIFY statements, such as
  // `name` VARCHAR(20).
  std::string Definition() const { return Q(GetName()) + " VARCHAR(" + std::to_string(Size()) + ")"; }
  std::string GetAlterSQL() const override;
};

class TTestIndex : public TMetaIndex {
 public:
  // A bare list without a setter, so nothing here records an alteration when its content changes.
  TStringList Columns;
  std::string GetPartsText() const override { return QList(Columns); }
  std::string GetCreateSQL() const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  std::string GetAlterSQL() const override;
};

class TTestForeignKey : public TMetaForeignKey {
 public:
  std::string GetCreateSQL() const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  std::string GetAlterSQL() const override;
};

class TTestFields : public TMetaFields {
 public:
  explicit TTestFields(TPersistent* owner) : TMetaFields(owner, TMetaItemClass::Of<TTestField>()) {}
  void DoRefresh() override;
};
class TTestIndices : public TMetaIndices {
 public:
  explicit TTestIndices(TPersistent* owner) : TMetaIndices(owner, TMetaItemClass::Of<TTestIndex>()) {}
  void DoRefresh() override;
};
class TTestForeignKeys : public TMetaForeignKeys {
 public:
  explicit TTestForeignKeys(TPersistent* owner) : TMetaForeignKeys(owner, TMetaItemClass::Of<TTestForeignKey>()) {}
  void DoRefresh() override;
};

// Adds foreign keys to the base table. As the base does not hold this collection, each operation
// over the children (refresh, modified state, lookup by class, statements, applying) is extended
// here to include it.
class TTestTable : public TMetaTable {
 public:
  TTestTable() : FForeignKeys(std::make_unique<TTestForeignKeys>(this)) {}
  // Clears the keys while the object is still a TTestTable; afterwards a cast of the parent to
  // this type, as in TableOf, would no longer succeed. The flag is set first so that it already
  // holds while the keys go.
  ~TTestTable() override {
    FDestroying = true;
    FForeignKeys->Clear();
  }
  TTestForeignKeys& ForeignKeys() const { return *FForeignKeys; }
  std::unique_ptr<TMetaFields> CreateFields() override { return std::make_unique<TTestFields>(this); }
  std::unique_ptr<TMetaIndices> CreateIndices() override { return std::make_unique<TTestIndices>(this); }
  TMetaItemsCollection* GetItemsOf(const std::type_info& cls) const override {
    // Matches the base class TMetaForeignKey exactly; typeid(TTestForeignKey) goes on to
    // TMetaTable.
    if (cls == typeid(TMetaForeignKey)) return FForeignKeys.get();
    return TMetaTable::GetItemsOf(cls);
  }
  bool GetModified() const override { return TMetaTable::GetModified() || FForeignKeys->GetModified(); }
  void DoRefresh() override {
    TMetaTable::DoRefresh();
    FForeignKeys->Refresh();
  }
  void SetModified(bool value) override {
    TMetaTable::SetModified(value);
    // Only clearing is passed down. Passing true as well would flag keys that nobody touched.
    if (!value) FForeignKeys->SetModified(false);
  }

  // Indexes and keys follow as statements of their own because they name the table, which has to
  // exist by then. For orders this gives CREATE TABLE, CREATE INDEX for ix_customer and ALTER
  // TABLE for fk_customer.
  std::string GetCreateSQL() const override {
    std::vector<std::string> cols;
    for (int i = 0; i < Fields().Count(); ++i)
      cols.push_back(static_cast<TTestField*>(Fields().GetItem(i))->Definition());
    std::string sql = "CREATE TABLE " + GetQualifiedName(true) + " (" + JoinStrings(cols, ", ") + ");";
    std::vector<std::string> parts{sql};
    for (int i = 0; i < Indices().Count(); ++i) parts.push_back(Indices().GetItem(i)->GetCreateSQL());
    for (int i = 0; i < FForeignKeys->Count(); ++i) parts.push_back(FForeignKeys->GetItem(i)->GetCreateSQL());
    return JoinSQL(parts);
  }
  std::string GetDropSQL(const std::string& name = "") const override {
    return "DROP TABLE " + Q(name.empty() ? GetName() : name) + ";";
  }
  // A drop or a creation stands for the whole table, so the children's own changes are left out: a
  // drop takes them along and GetCreateSQL already writes their current state.
  std::string GetAlterSQL() const override {
    const TModifyList& list = ChangeList();
    if (list.HasKind(mk::Dropped)) return GetDropSQL(GetOldName());
    if (list.HasKind(mk::Created)) return GetCreateSQL();
    std::vector<std::string> parts;
    for (int i = 0; i < list.Count(); ++i) {
      const TModifyItem* r = list[i];
      if (r->Kind == mk::Rename) {
        // A Rename record holds the name before the change; the name after it is in the next
        // record if that is a rename too, else it is the current name. Renaming a to b to c leaves
        // "a" and "b", which gives a to b, then b to c.
        std::string next = i + 1 < list.Count() && list[i + 1]->Kind == mk::Rename ? list[i + 1]->Text : GetName();
        if (r->Text != next) parts.push_back("ALTER TABLE " + Q(r->Text) + " RENAME TO " + Q(next) + ";");
      } else if (r->Kind == mk::PendingStatement) {
        parts.push_back(r->Text);
      }
    }
    // The children's statements use the table's current name, so they have to come after the
    // renames.
    for (int i = 0; i < Fields().Count(); ++i) parts.push_back(Fields().GetItem(i)->GetAlterSQL());
    for (int i = 0; i < Indices().Count(); ++i) parts.push_back(Indices().GetItem(i)->GetAlterSQL());
    for (int i = 0; i < FForeignKeys->Count(); ++i) parts.push_back(FForeignKeys->GetItem(i)->GetAlterSQL());
    return JoinSQL(parts);
  }
  void ApplyChanges() override;

 private:
  std::unique_ptr<TTestForeignKeys> FForeignKeys;
};

class TTestTables : public TMetaTables {
 public:
  explicit TTestTables(TPersistent* owner) : TMetaTables(owner, TMetaItemClass::Of<TTestTable>()) {}
  void DoRefresh() override {
    Clear();
    for (const auto& def : CatalogueOf(static_cast<TMetaObject*>(Owner()))->Tables) {
      TMetaTable* t = Add();
      // The name has to be set before Refresh, because the children look up their definitions by
      // it.
      t->SetName(def.Name);
      t->Refresh();
    }
  }
};

class TTestDatabase : public TManagerDatabase {
 public:
  // Not owned; null until a test sets it, also in databases made by TTestRepository.
  Catalogue* Server = nullptr;
  bool Schemas = false;
  std::unique_ptr<TMetaTables> CreateTables() override { return std::make_unique<TTestTables>(this); }
  std::string GetQuoteFormat() const override { return "`%s`"; }
  std::string GetPort() const override { return FPort; }
  void SetPort(const std::string& v) override { FPort = v; }
  bool UsesSchemas(const TMetaItemsCollection*) const override { return Schemas; }
  bool GetConnected() const override { return Connected; }
  void ExecSQL(const std::string& sql) override { Server->Executed.push_back(sql); }
  void ExecuteScript(const std::string& sql) override {
    // An unchanged model yields an empty text, which must not show up as an executed statement.
    if (!sql.empty()) Server->Executed.push_back(sql);
  }
  // The database's own pending statements come before those of its tables; its other records
  // produce no text.
  std::string GetAlterSQL() const override {
    std::vector<std::string> parts;
    for (int i = 0; i < ChangeList().Count(); ++i)
      if (ChangeList()[i]->Kind == mk::PendingStatement) parts.push_back(ChangeList()[i]->Text);
    for (int i = 0; i < Tables().Count(); ++i) parts.push_back(Tables().GetItem(i)->GetAlterSQL());
    return JoinSQL(parts);
  }
  void ApplyChanges() override {
    // The text has to be built and sent first, as the calls below clear the records it is made
    // from.
    ExecuteScript(GetAlterSQL());
    for (int i = 0; i < Tables().Count(); ++i) Tables().GetItem(i)->SetModified(false);
    Tables().SetModified(false);
    TManagerDatabase::ApplyChanges();
  }

 private:
  std::string FPort = "3306";
};

class TTestRepository : public TMetaRepository {
 public:
  std::unique_ptr<TMetaDatabases> CreateDatabases() override {
    return std::make_unique<TManagerDatabases>(this, TMetaItemClass::Of<TTestDatabase>());
  }
};

// Starts with the object itself, so a database can be passed as well as anything below it.
inline Catalogue* CatalogueOf(const TMetaObject* obj) {
  for (const TMetaObject* o = obj; o; o = o->GetParentObject())
    if (auto* db = dynamic_cast<const TTestDatabase*>(o)) return db->Server;
  throw Exception("test object outside a test database");
}

// Null when the parent is not a TTestTable. The statement builders use the result unchecked, so
// fields, indexes and keys must sit in a test table when their SQL is asked for.
inline TTestTable* TableOf(const TMetaItem* item) {
  return dynamic_cast<TTestTable*>(item->GetParentObject());
}

// Looks up by the table's current name, so refreshing the children of a renamed table raises
// unless the catalogue has the new name. The reference leads into the catalogue.
inline const TableDef& TableDefOf(const TMetaCollection& coll) {
  auto* table = static_cast<TMetaObject*>(coll.Owner());
  const TableDef* def = CatalogueOf(table)->Find(table->GetName());
  if (!def) throw Exception("no table " + table->GetName() + " in the test catalogue");
  return *def;
}

// Gives at most one statement. CHANGE COLUMN carries the full definition, so it covers a
// simultaneous resize: customer renamed to client with size 30 becomes CHANGE COLUMN `customer`
// `client` VARCHAR(30). A column renamed back to its old name falls through to the Altered test.
inline std::string TTestField::GetAlterSQL() const {
  const std::string table = Q(TableOf(this)->GetName());
  const TModifyList& list = ChangeList();
  if (list.HasKind(mk::Dropped)) return "ALTER TABLE " + table + " DROP COLUMN " + Q(GetOldName()) + ";";
  if (list.HasKind(mk::Created)) return "ALTER TABLE " + table + " ADD COLUMN " + Definition() + ";";
  if (list.HasKind(mk::Rename) && GetOldName() != GetName())
    return "ALTER TABLE " + table + " CHANGE COLUMN " + Q(GetOldName()) + " " + Definition() + ";";
  if (list.HasKind(mk::Altered)) return "ALTER TABLE " + table + " MODIFY COLUMN " + Definition() + ";";
  return {};
}

inline std::string TTestIndex::GetCreateSQL() const {
  return std::string("CREATE ") + (Unique() ? "UNIQUE " : "") + "INDEX " + Q(GetName()) + " ON " +
         Q(TableOf(this)->GetName()) + " (" + GetPartsText() + ");";
}
inline std::string TTestIndex::GetDropSQL(const std::string& name) const {
  return "DROP INDEX " + Q(name.empty() ? GetName() : name) + " ON " + Q(TableOf(this)->GetName()) + ";";
}
inline std::string TTestIndex::GetAlterSQL() const {
  const TModifyList& list = ChangeList();
  if (list.HasKind(mk::Dropped)) return GetDropSQL(GetOldName());
  if (list.HasKind(mk::Created)) return GetCreateSQL();
  // An index is never altered in place. The drop uses the old name, the one the server knows, and
  // comes first so that an unchanged name is free again for the create.
  if (list.HasKind(mk::Rename) || list.HasKind(mk::Altered)) return GetDropSQL(GetOldName()) + "\n" + GetCreateSQL();
  return {};
}

// For the sample key: ALTER TABLE `orders` ADD CONSTRAINT `fk_customer` FOREIGN KEY (`customer`)
// REFERENCES `customers` (`name`);
inline std::string TTestForeignKey::GetCreateSQL() const {
  return "ALTER TABLE " + Q(TableOf(this)->GetName()) + " ADD CONSTRAINT " + Q(GetName()) + " FOREIGN KEY (" +
         QList(KeyColumns()) + ") REFERENCES " + Q(ForeignTableName()) + " (" + QList(ForeignKeyColumns()) + ");";
}
inline std::string TTestForeignKey::GetDropSQL(const std::string& name) const {
  return "ALTER TABLE " + Q(TableOf(this)->GetName()) + " DROP FOREIGN KEY " + Q(name.empty() ? GetName() : name) + ";";
}
inline std::string TTestForeignKey::GetAlterSQL() const {
  const TModifyList& list = ChangeList();
  if (list.HasKind(mk::Dropped)) return GetDropSQL(GetOldName());
  if (list.HasKind(mk::Created)) return GetCreateSQL();
  if (list.HasKind(mk::Rename) || list.HasKind(mk::Altered)) return GetDropSQL(GetOldName()) + "\n" + GetCreateSQL();
  return {};
}

inline void TTestFields::DoRefresh() {
  // Clearing comes before the lookup, so a table missing from the catalogue raises with its
  // columns already gone; indexes and foreign keys behave alike.
  Clear();
  for (const auto& c : TableDefOf(*this).Columns) {
    TMetaField* f = Add();
    f->SetName(c.Name);
    f->SetSize(c.Size);
  }
}
inline void TTestIndices::DoRefresh() {
  Clear();
  for (const auto& d : TableDefOf(*this).Indexes) {
    auto* ix = static_cast<TTestIndex*>(Add());
    ix->SetName(d.Name);
    ix->SetUnique(d.Unique);
    for (const auto& c : d.Columns) ix->Columns.Add(c);
  }
}
inline void TTestForeignKeys::DoRefresh() {
  Clear();
  for (const auto& d : TableDefOf(*this).ForeignKeys) {
    TMetaForeignKey* fk = Add();
    fk->SetName(d.Name);
    TStringList cols, refs;
    for (const auto& c : d.Columns) cols.Add(c);
    for (const auto& c : d.RefColumns) refs.Add(c);
    fk->SetKeyColumns(cols);
    fk->SetForeignKeyColumns(refs);
    fk->SetForeignTableName(d.RefTable);
  }
}

inline void TTestTable::ApplyChanges() {
  // A table outside a database sends nothing, yet its records are cleared below as if applied. The
  // statements are taken before that clearing, which would leave them empty.
  if (auto* db = dynamic_cast<TMetaDatabase*>(GetParentObject())) db->ExecuteScript(GetAlterSQL());
  SetModified(false);
  Fields().SetModified(false);
  Indices().SetModified(false);
  FForeignKeys->SetModified(false);
  TMetaTable::ApplyChanges();
}

// The catalogue the tests start from.
inline Catalogue SampleCatalogue() {
  Catalogue c;
  c.Tables.push_back({"customers", {{"name", 20}}, {{"pk_customers", true, {"name"}}}, {}});
  // The key column has the size of customers.name, 20, and the one key refers to the table before
  // it. Between them the two tables cover a unique and a plain index, and a table with and without
  // foreign keys.
  c.Tables.push_back({"orders",
                      {{"id", 11}, {"customer", 20}, {"note", 50}},
                      {{"ix_customer", false, {"customer"}}},
                      {{"fk_customer", {"customer"}, "customers", {"name"}}}});
  return c;
}

}  // namespace metatest
