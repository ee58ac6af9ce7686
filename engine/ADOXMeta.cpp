/*
 * Builds a catalogue when the connection opens and answers from it until the next connect or
 * disconnect. DoConnect opens the connection, then BuildAdoxCatalog fills the same structs from
 * the Access file or from the schema rowsets, so later readers need not know which source was
 * used. GetRefreshProvider picks a provider by the address of the collection, and the provider
 * reads Catalog(). The catalogue is a snapshot: a table created after connecting does not show up
 * in it before a reconnect. OpenQuery works through one shared query that each call replaces.
 */
#include "ADOXMeta.h"

#include <atomic>

#include "ADOXRefreshCollectionProvider.h"
#include "MdbAccess.h"
#include "TextUtils.h"

namespace {

// The result goes into TAdoxColumn::Type and is turned into a portable field type in
// RefreshFields. The 0 of the default branch ends there as an unknown type, which raises a warning
// but keeps the field.
int AdoTypeOfMdb(const TMdbColumn& c) {
  switch (c.Type) {
    case MdbType::Bool:
      return AdoType::Boolean;
    case MdbType::Byte:
      return AdoType::UnsignedTinyInt;
    case MdbType::Int:
      return AdoType::SmallInt;
    case MdbType::LongInt:
      return AdoType::Integer;
    case MdbType::BigInt:
      return AdoType::BigInt;
    case MdbType::Money:
      return AdoType::Currency;
    case MdbType::Float:
      return AdoType::Single;
    case MdbType::Double:
      return AdoType::Double;
    case MdbType::DateTime:
      return AdoType::Date;
    case MdbType::Binary:
      return AdoType::VarBinary;
    case MdbType::Text:
      return AdoType::VarWChar;
    case MdbType::OLE:
      return AdoType::LongVarBinary;
    case MdbType::Memo:
      return AdoType::LongVarWChar;
    case MdbType::RepID:
      return AdoType::GUID;
    case MdbType::Numeric:
      return AdoType::Numeric;
    default:
      return 0;  // attachments and multi-valued fields have no ADO type
  }
}

// Memo and OLE columns report a fixed number in place of the column's own Size. A Text column with
// Size 5 keeps 5, which becomes the field size as long as its precision is 0.
int64_t DefinedSizeOfMdb(const TMdbColumn& c) {
  switch (c.Type) {
    case MdbType::Text:
    case MdbType::Binary:
      return c.Size;
    case MdbType::Memo:
      return 536870910;
    case MdbType::OLE:
      return 1073741823;
    default:
      return c.Size;
  }
}

// The relationships are read once, ahead of the loop, and each table then picks out those whose
// Table is its own name. A foreign key therefore sits with the referencing table, not with the
// referenced one.
void FromAccess(const TMdbFile& f, TAdoxCatalog& cat) {
  const std::vector<TMdbRelationship> rels = f.Relationships();
  for (const std::string& name : f.TableNames(true)) {
    TAdoxTable t;
    // System tables are kept in the catalogue. Their type starts with S, so lookups and listings
    // with the letter T pass over them.
    t.Name = name;
    // The catalogue's own flag: the hidden f_..._ tables of attachment columns are system tables too.
    t.Type = f.IsSystemTable(name) || StartsText("MSys", name) ? "SYSTEM TABLE" : "TABLE";
    const TMdbTableInfo info = f.ReadTable(name);
    for (const TMdbColumn& c : info.Columns) {
      TAdoxColumn x;
      x.Name = c.Name;
      x.Type = AdoTypeOfMdb(c);
      x.DefinedSize = DefinedSizeOfMdb(c);
      // Precision stays 0 for the other types on purpose: RefreshFields replaces the field size by
      // any precision above 0. A Numeric column with precision 18 and scale 4 gets size 18 and
      // precision 4 there.
      if (c.Type == MdbType::Numeric) {
        x.Precision = c.Precision;
        x.NumericScale = c.Scale;
      }
      // Nullability is stored twice, as bit 2 here and as the "Nullable" property below.
      // RefreshFields lets the property win, so the two must agree.
      x.Attributes = c.Required ? 0 : 2;
      if (c.HasDefault) x.Properties["Default"] = Variant(c.DefaultValue);
      if (!c.Description.empty()) x.Properties["Description"] = Variant(c.Description);
      x.Properties["Nullable"] = Variant(!c.Required);
      x.Properties["Autoincrement"] = Variant(c.AutoNumber);
      // Increment and Seed are constants here, not values read from the file. Columns without
      // autonumbering get neither property, which leaves the field's defaults alone.
      if (c.AutoNumber) {
        x.Properties["Increment"] = Variant(int64_t(1));
        x.Properties["Seed"] = Variant(int64_t(1));
      }
      t.Columns.push_back(std::move(x));
    }
    for (const TMdbIndex& i : info.Indexes) {
      TAdoxIndex x;
      x.Name = i.Name;
      x.PrimaryKey = i.Primary;
      x.Unique = i.Unique;
      for (const TMdbIndexColumn& c : i.Columns) {
        TAdoxColumn col;
        col.Name = c.Name;
        col.SortOrder = c.Desc ? 2 : 1;
        x.Columns.push_back(col);
      }
      // The primary index is also entered as a key with the same name and columns. The index
      // provider finds the index by that name and does not add a second one. The columns are
      // copied, and this has to happen before x is moved into the table below.
      if (i.Primary) {
        TAdoxKey k;
        k.Name = i.Name;
        k.Type = AdoKey::Primary;
        k.Columns = x.Columns;
        t.Keys.push_back(k);
      }
      t.Indexes.push_back(std::move(x));
    }
    for (const TMdbRelationship& r : rels) {
      // Relationships that are not enforced are left out, so they produce no foreign key. Table
      // names are compared exactly, including case.
      if (r.Table != name || !r.Enforced) continue;
      TAdoxKey k;
      k.Name = r.Name;
      k.Type = AdoKey::Foreign;
      k.RelatedTable = r.ReferencedTable;
      k.UpdateRule = r.CascadeUpdate ? AdoRule::Cascade : AdoRule::None;
      k.DeleteRule = r.CascadeDelete ? AdoRule::Cascade : AdoRule::None;
      // Columns pair up by position, and the count comes from Columns alone, so ReferencedColumns
      // must be at least as long.
      for (size_t i = 0; i < r.Columns.size(); ++i) {
        TAdoxColumn col;
        col.Name = r.Columns[i];
        col.RelatedColumn = r.ReferencedColumns[i];
        k.Columns.push_back(col);
      }
      t.Keys.push_back(std::move(k));
    }
    cat.Tables.push_back(std::move(t));
  }
  // A query is entered by name only, with no columns. RefreshFields later gets its field names by
  // opening it, and those fields carry no type or size.
  for (const std::string& q : f.QueryNames()) cat.Tables.push_back(TAdoxTable{q, "VIEW", {}, {}, {}});
}

// The ADO type of a COLUMNS rowset's OLE DB type and flags.
int AdoTypeOfOle(int64_t type, int64_t flags) {
  // The long flag is tested before the fixed one, so a WStr column with both flags becomes
  // LongVarWChar, and one with only the fixed flag becomes WChar.
  const bool isLong = flags & DBType::FlagLong, fixed = flags & DBType::FlagFixed;
  switch (type) {
    case DBType::Str:
      return isLong ? AdoType::LongVarChar : fixed ? AdoType::Char : AdoType::VarChar;
    case DBType::WStr:
      return isLong ? AdoType::LongVarWChar : fixed ? AdoType::WChar : AdoType::VarWChar;
    case DBType::Bytes:
      return isLong ? AdoType::LongVarBinary : fixed ? AdoType::Binary : AdoType::VarBinary;
    default:
      return int(type);  // the other OLE DB codes are the ADO codes
  }
}

// Text that matches none of the three, such as "NO ACTION", gives None.
int RuleOfText(const std::string& s) {
  if (SameText(s, "CASCADE")) return AdoRule::Cascade;
  if (SameText(s, "SET NULL")) return AdoRule::SetNull;
  if (SameText(s, "SET DEFAULT")) return AdoRule::SetDefault;
  return AdoRule::None;
}

// Works in two passes: first the names of all tables and views, then the details of each. The
// second pass adds nothing to cat.Tables, which keeps the reference t valid throughout.
void FromRowsets(TOleDbConnection& c, TAdoxCatalog& cat) {
  for (const char* type : {"TABLE", "VIEW"}) {
    auto ds = c.OpenSchema(SchemaRowset::Tables, {"", "", "", type});
    for (; !ds->Eof(); ds->Next())
      cat.Tables.push_back(TAdoxTable{ds->FieldByName("TABLE_NAME").AsString(), type, {}, {}, {}});
  }
  for (TAdoxTable& t : cat.Tables) {
    auto cols = c.OpenSchema(SchemaRowset::Columns, {"", "", t.Name, ""});
    for (; !cols->Eof(); cols->Next()) {
      TAdoxColumn x;
      x.Name = cols->FieldByName("COLUMN_NAME").AsString();
      x.Type = AdoTypeOfOle(cols->FieldByName("DATA_TYPE").AsInteger(), cols->FieldByName("COLUMN_FLAGS").AsInteger());
      x.DefinedSize = cols->FieldByName("CHARACTER_MAXIMUM_LENGTH").AsInteger();
      x.Precision = int(cols->FieldByName("NUMERIC_PRECISION").AsInteger());
      x.NumericScale = int(cols->FieldByName("NUMERIC_SCALE").AsInteger());
      const bool nullable = cols->FieldByName("IS_NULLABLE").AsBoolean();
      x.Attributes = nullable ? 2 : 0;
      x.Properties["Nullable"] = Variant(nullable);
      if (cols->FieldByName("COLUMN_HASDEFAULT").AsBoolean())
        x.Properties["Default"] = Variant(cols->FieldByName("COLUMN_DEFAULT").AsString());
      if (!cols->FieldByName("DESCRIPTION").IsNull())
        x.Properties["Description"] = Variant(cols->FieldByName("DESCRIPTION").AsString());
      t.Columns.push_back(std::move(x));
    }
    // Views are finished once their columns are read; indexes and keys are asked for tables only.
    if (t.Type != "TABLE") continue;
    auto idx = c.OpenSchema(SchemaRowset::Indexes, {"", "", "", "", t.Name});
    for (; !idx->Eof(); idx->Next()) {
      const std::string name = idx->FieldByName("INDEX_NAME").AsString();
      // The rowset has one row per index column, and a new index starts when the name differs from
      // the last one. Rows (PK, OrderID), (PK, ProductID), (IX, ProductID) give PK with two
      // columns and IX with one. Rows of one index must therefore be adjacent.
      if (t.Indexes.empty() || t.Indexes.back().Name != name) {
        TAdoxIndex x;
        x.Name = name;
        x.Unique = idx->FieldByName("UNIQUE").AsBoolean();
        x.Clustered = idx->FieldByName("CLUSTERED").AsBoolean();
        t.Indexes.push_back(x);
      }
      TAdoxColumn col;
      col.Name = idx->FieldByName("COLUMN_NAME").AsString();
      col.SortOrder = int(idx->FieldByName("COLLATION").AsInteger()) == 2 ? 2 : 1;
      t.Indexes.back().Columns.push_back(col);
    }
    auto pk = c.OpenSchema(SchemaRowset::PrimaryKeys, {"", "", t.Name});
    for (; !pk->Eof(); pk->Next()) {
      // Keys is still empty when the first row arrives, because foreign keys are added further
      // down. That makes back() the primary key for all rows of this loop; reading the foreign
      // keys first would break it.
      if (t.Keys.empty())
        t.Keys.push_back(TAdoxKey{pk->FieldByName("PK_NAME").AsString(), AdoKey::Primary, "", 0, 0, {}});
      TAdoxColumn col;
      col.Name = pk->FieldByName("COLUMN_NAME").AsString();
      t.Keys.back().Columns.push_back(col);
    }
    // An index counts as primary when it bears the primary key's name. If the names differ, the
    // index provider adds an index for the key and merges it with one on the same columns.
    for (TAdoxIndex& i : t.Indexes)
      if (!t.Keys.empty() && t.Keys[0].Type == AdoKey::Primary && i.Name == t.Keys[0].Name) i.PrimaryKey = true;
    auto fk = c.OpenSchema(SchemaRowset::ForeignKeys, {"", "", "", "", "", t.Name});
    // Starting from null makes the first row open a new key even if its name equals the primary
    // key's.
    TAdoxKey* current = nullptr;
    for (; !fk->Eof(); fk->Next()) {
      const std::string name = fk->FieldByName("FK_NAME").AsString();
      if (!current || current->Name != name) {
        t.Keys.push_back(TAdoxKey{name,
                                  AdoKey::Foreign,
                                  fk->FieldByName("PK_TABLE_NAME").AsString(),
                                  RuleOfText(fk->FieldByName("DELETE_RULE").AsString()),
                                  RuleOfText(fk->FieldByName("UPDATE_RULE").AsString()),
                                  {}});
        // The pointer is taken anew after each push_back, since growing the vector may move its
        // elements.
        current = &t.Keys.back();
      }
      TAdoxColumn col;
      col.Name = fk->FieldByName("FK_COLUMN_NAME").AsString();
      col.RelatedColumn = fk->FieldByName("PK_COLUMN_NAME").AsString();
      current->Columns.push_back(col);
    }
  }
}

// Numbers the databases of the whole process, giving query names ADOQuery1, ADOQuery2 and so on.
// It is atomic because databases may be constructed on different threads.
std::atomic<int> gQueryCount{0};

}  // namespace

// The name must match exactly, including case. The pointer leads into Tables, so it is good only
// until the catalogue is replaced or dropped.
const TAdoxTable* TAdoxCatalog::Find(const std::string& name, char letter) const {
  for (const TAdoxTable& t : Tables)
    if (t.Name == name && (t.Type.empty() || t.Type[0] == letter)) return &t;
  return nullptr;
}

std::unique_ptr<TAdoxCatalog> BuildAdoxCatalog(TOleDbConnection& connection) {
  auto cat = std::make_unique<TAdoxCatalog>();
  if (const TMdbFile* f = connection.AccessFile())
    FromAccess(*f, *cat);
  else
    FromRowsets(connection, *cat);
  return cat;
}

const TRefreshCollectionProvider* TADOXTable::GetRefreshProvider(const TCoreNamedItemCollection& c) const {
  if (&c == &Fields()) return &TADOXRefreshTableFieldsProvider::Instance();
  if (&c == &Indexes()) return &TADOXRefreshTableIndexesProvider::Instance();
  if (&c == &ForeignKeys()) return &TADOXRefreshTableFKProvider::Instance();
  return nullptr;
}

const TRefreshCollectionProvider* TADOXView::GetRefreshProvider(const TCoreNamedItemCollection& c) const {
  if (&c == &Fields()) return &TADOXRefreshViewFieldsProvider::Instance();
  return nullptr;
}

TADOXDatabase::TADOXDatabase()
    : TOleDbConnectionDatabase("ADOX"), FQueryName("ADOQuery" + std::to_string(++gQueryCount)) {}

// Releases the shared query first and then the catalogue, while the base part with the connection
// still exists.
TADOXDatabase::~TADOXDatabase() {
  FQuery.reset();
  FCatalog.reset();
}

// The item class decides what the collection creates. Items must be TADOXTable objects, or their
// fields, indexes and keys would not be routed to the ADOX providers.
std::unique_ptr<TCoreTables> TADOXDatabase::CreateTables() {
  return std::make_unique<TCoreTables>(this, CoreItemClass<TADOXTable>());
}

std::unique_ptr<TCoreViews> TADOXDatabase::CreateViews() {
  return std::make_unique<TCoreViews>(this, CoreItemClass<TADOXView>());
}

// The old catalogue and query go first, so if opening fails, Catalog() raises instead of answering
// from the previous source. GetConnectionString is virtual, which is how the Access source
// supplies its own string.
bool TADOXDatabase::DoConnect() {
  FCatalog.reset();
  FQuery.reset();
  OpenConnection(GetConnectionString());
  FCatalog = BuildAdoxCatalog(*FConnection);
  return FConnection->Connected();
}

// The query runs on the connection and is therefore released before the connection closes. Without
// a connection this still succeeds.
bool TADOXDatabase::DoDisconnect() {
  FQuery.reset();
  FCatalog.reset();
  if (FConnection) FConnection->Close();
  return true;
}

const TAdoxCatalog& TADOXDatabase::Catalog() const {
  if (!FCatalog) throw EOleDbError("The ADOX source is not connected");
  return *FCatalog;
}

const TRefreshCollectionProvider* TADOXDatabase::GetRefreshProvider(const TCoreNamedItemCollection& c) const {
  if (&c == &Tables()) return &TADOXRefreshTablesProvider::Instance();
  if (&c == &Views()) return &TADOXRefreshViewsProvider::Instance();
  return nullptr;
}

// Connects on demand. The returned dataset belongs to the database and is replaced by the next
// call, so callers copy what they need before running another query.
TDataSet* TADOXDatabase::OpenQuery(const std::string& sql, TCoreQueryOptions options) {
  if (!GetConnected()) Connect();
  if (FQuery) FQuery->Close();
  FQuery = Connection().CreateQuery(sql, options);
  // With ExecuteOnly the statement runs on the connection itself, and the query object returned
  // has not been opened.
  if (options & QueryOption::ExecuteOnly)
    Connection().Execute(sql);
  else
    FQuery->Open();
  return FQuery.get();
}
