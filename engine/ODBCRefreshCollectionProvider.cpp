#include "ODBCRefreshCollectionProvider.h"

#include <sqlext.h>

#include "ODBCMeta.h"
#include "OdbcApi.h"
#include "TextUtils.h"

TOdbcCatalogStatement::TOdbcCatalogStatement(TODBCDatabase& db) {
  SQLHDBC dbc = db.Hdbc();
  odbc::Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &FStmt), SQL_HANDLE_DBC, dbc);
}

TOdbcCatalogStatement::~TOdbcCatalogStatement() {
  if (FStmt != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, FStmt);
}

void TOdbcCatalogStatement::Check(SQLRETURN rc, const std::string& what) {
  odbc::Check(rc, SQL_HANDLE_STMT, FStmt, what);
}

bool TOdbcCatalogStatement::Fetch() {
  SQLRETURN rc = SQLFetch(FStmt);
  if (rc == SQL_ERROR) Check(rc, "SQLFetch: ");
  return odbc::Succeeded(rc);
}

int TOdbcCatalogStatement::ColumnCount() {
  if (FColumns < 0) {
    SQLSMALLINT n = 0;
    Check(SQLNumResultCols(FStmt, &n), "SQLNumResultCols: ");
    FColumns = n;
  }
  return FColumns;
}

std::optional<std::string> TOdbcCatalogStatement::Text(int col) {
  if (col > ColumnCount()) return std::nullopt;
  std::basic_string<SQLWCHAR> all;
  SQLWCHAR buf[2048];
  for (bool first = true;; first = false) {
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(FStmt, SQLUSMALLINT(col), SQL_C_WCHAR, buf, sizeof buf, &ind);
    if (rc == SQL_NO_DATA) break;
    if (rc == SQL_ERROR && first && odbc::DiagnosticText(SQL_HANDLE_STMT, FStmt, rc).empty())
      return NarrowText(col);  // a driver that cannot convert to wide text (mdbtools)
    Check(rc, "SQLGetData: ");
    if (ind == SQL_NULL_DATA) return std::nullopt;
    const size_t room = sizeof buf / sizeof(SQLWCHAR) - 1;
    const size_t n = (ind == SQL_NO_TOTAL || size_t(ind) / sizeof(SQLWCHAR) > room) ? room : size_t(ind) / sizeof(SQLWCHAR);
    all.append(buf, n);
    if (rc == SQL_SUCCESS) break;  // the whole value is in
  }
  return odbc::FromW(all.data(), all.size());
}

std::optional<std::string> TOdbcCatalogStatement::NarrowText(int col) {
  std::string all;
  char buf[4096];
  for (;;) {
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(FStmt, SQLUSMALLINT(col), SQL_C_CHAR, buf, sizeof buf, &ind);
    if (rc == SQL_NO_DATA) break;
    Check(rc, "SQLGetData: ");
    if (ind == SQL_NULL_DATA) return std::nullopt;
    const size_t room = sizeof buf - 1;
    all.append(buf, (ind == SQL_NO_TOTAL || size_t(ind) > room) ? room : size_t(ind));
    if (rc == SQL_SUCCESS) break;
  }
  return all;
}

std::optional<int64_t> TOdbcCatalogStatement::Int(int col) {
  if (col > ColumnCount()) return std::nullopt;
  SQLBIGINT v = 0;
  SQLLEN ind = 0;
  SQLRETURN rc = SQLGetData(FStmt, SQLUSMALLINT(col), SQL_C_SBIGINT, &v, sizeof v, &ind);
  if (rc == SQL_ERROR && odbc::DiagnosticText(SQL_HANDLE_STMT, FStmt, rc).empty()) {
    SQLINTEGER v32 = 0;  // a driver without 64-bit conversions (mdbtools)
    rc = SQLGetData(FStmt, SQLUSMALLINT(col), SQL_C_SLONG, &v32, sizeof v32, &ind);
    v = v32;
  }
  Check(rc, "SQLGetData: ");
  if (ind == SQL_NULL_DATA) return std::nullopt;
  return int64_t(v);
}

namespace {

// An ODBC argument: NULL for an empty text.
struct WArg {
  explicit WArg(const std::string& s, bool nullWhenEmpty = true) : W(odbc::ToW(s)), Null(nullWhenEmpty && s.empty()) {}
  SQLWCHAR* Ptr() { return Null ? nullptr : W.data(); }
  SQLSMALLINT Len() const { return Null ? 0 : SQLSMALLINT(W.size()); }
  std::basic_string<SQLWCHAR> W;
  bool Null;
};

void RefreshObjects(TCoreDatabase& database, TCoreNamedItemCollection& collection, const char* type) {
  auto* db = dynamic_cast<TODBCDatabase*>(&database);
  if (!db) return;
  std::string types = type;
  if (db->ShowSystemObjects) types += ";SYSTEM TABLE";
  TOdbcCatalogStatement st(*db);
  WArg name("%"), typeList(types);
  st.Check(SQLTablesW(st.Handle(), nullptr, 0, nullptr, 0, name.Ptr(), name.Len(), typeList.Ptr(), typeList.Len()),
           "SQLTables: ");
  while (st.Fetch()) {
    const std::string schema = st.Text(2).value_or(std::string());
    const std::string tableName = st.Text(3).value_or(std::string());
    if (!db->ShowSystemObjects && db->IsSystemSchema(schema)) continue;
    const auto tableType = st.Text(4);
    const auto remarks = st.Text(5);
    TCoreNamedItem* item = collection.Add();
    item->Name = tableName;
    item->NameSpace = schema;
    item->System = tableType && *tableType == "SYSTEM TABLE";
    if (remarks) item->Comment = *remarks;
  }
}

void RefreshFields(TODBCDatabase& db, TCoreNamedItem& owner, TCoreFields& fields, bool namesOnly) {
  TOdbcCatalogStatement st(db);
  WArg schema(owner.NameSpace), table(owner.Name, false);
  st.Check(SQLColumnsW(st.Handle(), nullptr, 0, schema.Ptr(), schema.Len(), table.Ptr(), table.Len(), nullptr, 0),
           "SQLColumns: ");
  // NormalizeField speaks of a table; a view's fields are tidied as those of a table of its name.
  TCoreTable scratch;
  scratch.Name = owner.Name;
  scratch.NameSpace = owner.NameSpace;
  auto* ownerTable = dynamic_cast<TCoreTable*>(&owner);
  const bool genesis = db.ServerKind == ::ServerKind::Genesis;
  while (st.Fetch()) {
    const std::string rowSchema = st.Text(2).value_or(std::string());
    const std::string rowTable = st.Text(3).value_or(std::string());
    if (!rowSchema.empty() && rowSchema != owner.NameSpace) continue;
    if (!rowTable.empty() && rowTable != owner.Name) continue;
    TCoreField* f = fields.Add();
    f->Name = st.Text(4).value_or(std::string());
    if (namesOnly) continue;
    const int16_t dataType = int16_t(st.Int(5).value_or(0));
    const auto typeName = st.Text(6);
    const int64_t size = st.Int(7).value_or(0);
    const int64_t digits = st.Int(9).value_or(0);
    const int64_t nullable = st.Int(11).value_or(SQL_NULLABLE_UNKNOWN);
    const auto remarks = st.Text(12);
    std::optional<std::string> def;
    int16_t sqlDataType = 0, datetimeSub = 1;
    if (!genesis) {
      def = st.Text(13);
      sqlDataType = int16_t(st.Int(14).value_or(0));
      datetimeSub = int16_t(st.Int(15).value_or(0));
    }
    f->FieldType = TODBCDatabase::ODBCTypeToFieldType(dataType, sqlDataType, datetimeSub, db.ServerKind);
    if (typeName) f->TypeName = *typeName;
    f->Size = size;
    f->Precision = digits;
    f->NotNull = nullable == SQL_NO_NULLS;
    if (remarks) f->Comment = *remarks;
    if (def) f->DefaultValue = *def;
    if (!f->TypeName.empty()) {
      if (const TODBCTypeDef* t = db.DatasourceDef().TypeDefs.FindTypeDef(f->TypeName)) {
        if (f->FieldType == TSQLFieldType::sqlftUnknown)
          f->FieldType = TODBCDatabase::ODBCTypeToFieldType(t->DataType, t->SQLDataType, t->DatetimeSub, db.ServerKind);
        f->Unsigned = t->UnsignedAttribute;
        f->AutoIncrement = t->AutoUniqueValue;
      }
    }
    db.NormalizeField(ownerTable ? *ownerTable : scratch, *f);
    if (!f->TypeName.empty()) db.DataTypes.AddType(f->TypeName, f->FieldType);
  }
}

// Places a part by its ordinal: before the first part with a greater ordinal, else at the end.
void PlacePart(TCoreIndex& index, const std::string& field, int32_t ordinal, bool desc) {
  int at = index.Parts.Count();
  if (ordinal > 0)
    for (int i = 0; i < index.Parts.Count(); ++i)
      if (index.Parts[i]->Index > ordinal) {
        at = i;
        break;
      }
  TCoreIndexPart* p = index.Parts.InsertItem(at);
  p->FieldName = field;
  p->Desc = desc;
  p->Index = ordinal;
}

bool SameIndexParts(const TCoreIndex& a, const TCoreIndex& b) {
  if (a.Parts.Count() != b.Parts.Count()) return false;
  for (int i = 0; i < a.Parts.Count(); ++i)
    if (a.Parts[i]->FieldName != b.Parts[i]->FieldName || a.Parts[i]->Desc != b.Parts[i]->Desc) return false;
  return true;
}

TSQLIndexType IndexTypeOf(int64_t t) {
  switch (t) {
    case 1: return TSQLIndexType::sqlitClustered;
    case 2: return TSQLIndexType::sqlitHashed;
    case 4: return TSQLIndexType::sqlitBTree;
    case 5: return TSQLIndexType::sqlitContent;
    default: return TSQLIndexType::sqlitOther;
  }
}

TForeignKeyAction RuleOf(std::optional<int64_t> r) {
  switch (r.value_or(-1)) {
    case SQL_CASCADE: return TForeignKeyAction::fkaCascade;
    case SQL_RESTRICT: return TForeignKeyAction::fkaRestrict;
    case SQL_SET_NULL: return TForeignKeyAction::fkaSetNull;
    case SQL_SET_DEFAULT: return TForeignKeyAction::fkaSetDefault;
    default: return TForeignKeyAction::fkaNoAction;
  }
}

}  // namespace

void TODBCRefreshTablesProvider::Refresh(TCoreDatabase& database, TCoreNamedItem*, bool,
                                         TCoreNamedItemCollection& collection) const {
  RefreshObjects(database, collection, "TABLE");
}

void TODBCRefreshViewsProvider::Refresh(TCoreDatabase& database, TCoreNamedItem*, bool,
                                        TCoreNamedItemCollection& collection) const {
  RefreshObjects(database, collection, "VIEW");
}

void TODBCRefreshTableFieldsProvider::Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,
                                              TCoreNamedItemCollection& collection) const {
  auto* db = dynamic_cast<TODBCDatabase*>(&database);
  auto* fields = dynamic_cast<TCoreFields*>(&collection);
  if (db && fields && dynamic_cast<TCoreTable*>(owner)) RefreshFields(*db, *owner, *fields, namesOnly);
}

void TODBCRefreshViewFieldsProvider::Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,
                                             TCoreNamedItemCollection& collection) const {
  auto* db = dynamic_cast<TODBCDatabase*>(&database);
  auto* fields = dynamic_cast<TCoreFields*>(&collection);
  if (db && fields && dynamic_cast<TCoreView*>(owner)) RefreshFields(*db, *owner, *fields, namesOnly);
}

void TODBCRefreshTableIndexesProvider::Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,
                                               TCoreNamedItemCollection& collection) const {
  auto* db = dynamic_cast<TODBCDatabase*>(&database);
  auto* table = dynamic_cast<TCoreTable*>(owner);
  auto* indexes = dynamic_cast<TCoreIndexes*>(&collection);
  if (!db || !table || !indexes) return;
  {
    TOdbcCatalogStatement st(*db);
    WArg schema(table->NameSpace), name(table->Name, false);
    st.Check(SQLStatisticsW(st.Handle(), nullptr, 0, schema.Ptr(), schema.Len(), name.Ptr(), name.Len(),
                            SQL_INDEX_ALL, SQL_QUICK),
             "SQLStatistics: ");
    TCoreIndex* current = nullptr;
    while (st.Fetch()) {
      const auto indexName = st.Text(6);
      if (!indexName || indexName->empty()) continue;
      if (!current || current->Name != *indexName) {
        current = indexes->Add();
        current->Name = *indexName;
        if (!namesOnly) {
          current->FilterCondition = st.Text(13).value_or(std::string());
          current->IndexType = IndexTypeOf(st.Int(7).value_or(0));
          current->Unique = st.Int(4).value_or(1) == 0;
        }
      }
      if (namesOnly) continue;
      const int32_t ordinal = int32_t(st.Int(8).value_or(0));
      const auto column = st.Text(9);
      const auto order = st.Text(10);
      if (column) PlacePart(*current, *column, ordinal, order && *order == "D");
    }
  }
  TCoreIndex* key = nullptr;
  {
    TOdbcCatalogStatement st(*db);
    WArg schema(table->NameSpace), name(table->Name, false);
    st.Check(SQLPrimaryKeysW(st.Handle(), nullptr, 0, schema.Ptr(), schema.Len(), name.Ptr(), name.Len()),
             "SQLPrimaryKeys: ");
    while (st.Fetch()) {
      const auto column = st.Text(4);
      const int32_t seq = int32_t(st.Int(5).value_or(0));
      const auto pkName = st.Text(6);
      if (!key) {
        key = indexes->Add();
        key->Primary = true;
      }
      if (pkName) key->Name = *pkName;
      if (!namesOnly && column) PlacePart(*key, *column, seq, false);
    }
  }
  if (!key) return;
  const int keyPos = key->Index();
  const int same = indexes->IndexOf(key->Name, std::string());
  if (same >= 0 && same != keyPos) {
    indexes->Delete(same);  // the statistics entry of the same key
    return;
  }
  for (int i = 0; i < indexes->Count(); ++i) {
    TCoreIndex* other = indexes->GetItem(i);
    if (other == key || !SameIndexParts(*other, *key)) continue;
    if (!key->Name.empty()) other->Name = key->Name;
    other->Primary = true;
    indexes->Delete(key->Index());
    return;
  }
}

void TODBCRefreshTableFKProvider::Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,
                                          TCoreNamedItemCollection& collection) const {
  auto* db = dynamic_cast<TODBCDatabase*>(&database);
  auto* table = dynamic_cast<TCoreTable*>(owner);
  auto* keys = dynamic_cast<TCoreForeignKeys*>(&collection);
  if (!db || !table || !keys) return;
  TOdbcCatalogStatement st(*db);
  WArg schema(table->NameSpace), name(table->Name, false);
  st.Check(SQLForeignKeysW(st.Handle(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, schema.Ptr(), schema.Len(),
                           name.Ptr(), name.Len()),
           "SQLForeignKeys: ");
  const bool deferrability = st.ColumnCount() >= 14;  // drivers of the older interface return 13 columns
  auto unquote = [&](const std::optional<std::string>& s) {
    std::string v = s ? db->UnquoteName(*s) : std::string();
    if (db->ServerKind == ::ServerKind::MySQL) {
      if (!v.empty() && v.front() == '`') v.erase(0, 1);
      if (!v.empty() && v.back() == '`') v.pop_back();
    }
    return v;
  };
  TCoreForeignKey* current = nullptr;
  auto addUnique = [](TStringList& list, const std::string& v) {
    for (int i = 0; i < list.Count(); ++i)
      if (Utf8Lower(list[i]) == Utf8Lower(v)) return;
    list.Add(v);
  };
  while (st.Fetch()) {
    const auto fkName = st.Text(12);
    if (!fkName) continue;
    std::string keyName = db->UnquoteName(*fkName);
    if (keyName == "NULL") keyName.clear();
    const std::string refCatalog = unquote(st.Text(1));
    const std::string refSchema = unquote(st.Text(2));
    const std::string refTable = unquote(st.Text(3));
    const auto pkColumn = st.Text(4);
    const auto fkColumn = st.Text(8);
    const auto updateRule = st.Int(10), deleteRule = st.Int(11);
    const auto pkName = st.Text(13);
    const auto defer = deferrability ? st.Int(14) : std::nullopt;
    const bool fresh =
        !current || keyName != current->Name ||
        (current->Name.empty() && keyName.empty() && !current->ForeignTableName.empty() && !refTable.empty() &&
         (refCatalog != current->ForeignTableCatalog || refSchema != current->ForeignTableSchema ||
          refTable != current->ForeignTableName));
    if (fresh) {
      current = keys->Add();
      current->Name = keyName;
      current->ForeignTableCatalog = Utf8Lower(refCatalog) == Utf8Lower(db->GetCatalogName()) ? std::string() : refCatalog;
      current->ForeignTableSchema = refSchema;
      current->ForeignTableName = refTable;
    }
    if (namesOnly) continue;
    if (fkColumn) addUnique(current->KeyColumns, db->UnquoteName(*fkColumn));
    if (pkColumn) addUnique(current->ForeignKeyColumns, db->UnquoteName(*pkColumn));
    if (pkName) current->ForeignPKName = db->UnquoteName(*pkName);
    current->UpdateAction = RuleOf(updateRule);
    current->DeleteAction = RuleOf(deleteRule);
    if (deferrability) {
      switch (defer.value_or(-1)) {
        case SQL_INITIALLY_DEFERRED: current->Deferrability = TForeignKeyDeferrability::frdDeferred; break;
        case SQL_INITIALLY_IMMEDIATE: current->Deferrability = TForeignKeyDeferrability::frdImmediate; break;
        case SQL_NOT_DEFERRABLE: current->Deferrability = TForeignKeyDeferrability::fkaNotDeferrable; break;
        default: current->Deferrability = TForeignKeyDeferrability::fkaUnknown; break;
      }
    }
  }
}
