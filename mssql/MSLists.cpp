/*
 * Loads flat trigger and index lists with one catalogue query each, scripts an object's
 * permissions from sysprotects, and keeps a database's reports in step with a table and a folder.
 * A list entry holds just names and ids; the full object is looked up through the database when
 * asked for. The grant script reads permission rows first, then sorts and groups them into
 * statements. Report loading merges in place: table rows go to the front of the collection, files
 * follow, and what matches neither is deleted, so the index reached so far is the state both merge
 * loops depend on.
 */
#include "MSLists.h"

#include <algorithm>
#include <filesystem>

#include "DataSet.h"
#include "MSDatabase.h"
#include "MSPermissions.h"
#include "MSSQLMeta.h"
#include "MSVersion.h"
#include "MetaFunx.h"
#include "TextFunx.h"
#include "TextUtils.h"

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------
// List entries

const TPropTable* TMSListItem::Published() const {
  using T = TMSListItem;
  // Built once and shared by every entry. System has a setter that does nothing, so assigning it
  // through the property table has no effect.
  static const TPropTable table(nullptr, {
                                             Prop::Integer<T>("Oid", &T::Oid),
                                             Prop::String<T>("TableName", &T::TableName),
                                             Prop::String<T>("Comment", &T::Comment),
                                             Prop::Boolean<T>(
                                                 "System", [](const T& o) { return o.GetSystem(); }, [](T&, bool) {}),
                                         });
  return &table;
}

// Null for an entry that stands in no TMSList; the callers below pass that null on as "no
// collection" and so "no object".
TMSDatabase* TMSListItem::Database() const {
  auto* list = dynamic_cast<TMSList*>(Collection());
  return list ? list->Database() : nullptr;
}

void TMSListItem::Assign(const TPersistent& source) {
  TMetaNamedItem::Assign(source);
  if (auto* src = dynamic_cast<const TMSListItem*>(&source)) {
    Oid = src->Oid;
    TableName = src->TableName;
    FSystem = src->FSystem;
  }
}

// Searches by name alone, because the collection already belongs to one table. A miss may only
// mean that the collection is stale, so it is given a chance to reload and searched once more; the
// result is not kept, and each call searches again.
TMSBaseSubItem* TMSListItem::FindObject() const {
  TMSBaseSubObjCollection* coll = ObjectCollection();
  if (!coll) return nullptr;
  auto* found = dynamic_cast<TMSBaseSubItem*>(coll->FindItem(Name(), "", false));
  if (!found) {
    coll->RefreshIfExpired();
    found = dynamic_cast<TMSBaseSubItem*>(coll->FindItem(Name(), "", false));
  }
  return found;
}

// Schema() is the owner of the table, not of the trigger: the list queries take the owner column
// from the table's row. That makes TableName and Schema() together the right key here.
TMSBaseSubObjCollection* TMSTriggerItem::ObjectCollection() const {
  TMSDatabase* db = Database();
  return db ? db->GetObjectTriggers(TableName, Schema(), false) : nullptr;
}

TMSBaseSubObjCollection* TMSIndexItem::ObjectCollection() const {
  TMSDatabase* db = Database();
  return db ? db->GetObjectIndices(TableName, Schema(), false) : nullptr;
}

// ---------------------------------------------------------------------------------------
// Lists

TMSList::TMSList(TMSDatabase* database, TMetaItemClass itemClass)
    : TRefreshableMetaCollection(std::move(itemClass)), FDatabase(database) {}

TPersistent* TMSList::GetOwner() const {
  return FDatabase;
}

// "Orders.PK_Orders" is split into table "Orders" and name "PK_Orders"; a plain "PK_Orders" leaves
// the table empty, and an empty table or schema matches any entry. With several matches the first
// in list order wins, which after a refresh is the order by name, table and owner.
TMSListItem* TMSList::FindItem(const std::string& text, const std::string& schema) {
  RefreshIfNeeded();
  const std::string name = ExtractNamePart(text, ".");
  const std::string table = ExtractOwnerPart(text);
  for (int i = 0; i < Count(); ++i) {
    TMSListItem* item = GetItem(i);
    if (item->Name() != name) continue;
    if (!table.empty() && item->TableName != table) continue;
    if (!schema.empty() && item->Schema() != schema) continue;
    return item;
  }
  return nullptr;
}

void TMSList::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TMSList*>(&source))
    CopyCollectionItems(*this, *src);
  else
    TCollection::Assign(source);
}

// Clears the list before the query runs, so a query that fails leaves it empty or partly filled,
// not with its former entries. EndUpdate is called on both paths to balance BeginUpdate.
void TMSList::DoRefresh() {
  if (!FDatabase) throw Exception("The list " + ClassName() + " belongs to no SQL Server database");
  BeginUpdate();
  try {
    Clear();
    // The row loader is virtual: the index list adds its fallback comment through this same call.
    FDatabase->RunQuery(GetRefreshSQL(), [this](TDataSet& row) { LoadItemFromDataSet(row); });
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TMSListItem* TMSList::LoadItemFromDataSet(TDataSet& row) {
  // The cast relies on the item class given to the constructor, which must derive from
  // TMSListItem.
  auto* item = static_cast<TMSListItem*>(AddNew());
  item->FName = RowText(row, "name");
  item->Oid = static_cast<int32_t>(RowInt(row, "id"));
  item->TableName = RowText(row, "tblname");
  item->SetSchema(RowText(row, "owner"));
  // The queries select cmt from SQL Server 2000 on only, so it must not be read from an older
  // server's row.
  if (IsSQL2000OrLater(FDatabase->GetServerVersion())) item->Comment = RowText(row, "cmt");
  // The type is that of the table or view, not of the trigger or index: an entry counts as a
  // system one because of what it belongs to. The status test is for the remaining types, and
  // RowHasField guards it since the column is not selected from SQL Server 2005 on.
  const std::string type = RowText(row, "type");
  if (type == "S")
    item->FSystem = true;
  else if (type == "U")
    item->FSystem = item->TableName == "dtproperties";
  else
    item->FSystem = RowHasField(row, "status") && RowInt(row, "status") < 0;
  return item;
}

TMSTriggerList::TMSTriggerList(TMSDatabase* database) : TMSList(database, TMetaItemClass::Of<TMSTriggerItem>()) {}

// Column names must match those LoadItemFromDataSet reads. The inner join on parent_obj leaves out
// triggers without a parent object, so triggers on the database itself do not appear.
std::string TMSTriggerList::GetRefreshSQL() const {
  const int v = Database()->GetServerVersion();
  std::string sql = "SELECT o.id, o.name, t.name AS tblname, u.name AS owner, t.type";
  if (!IsSQL2005OrLater(v)) sql += ", t.status";
  if (IsSQL2000OrLater(v)) sql += ", " + CommentValueText(v) + " AS cmt";
  sql += " FROM sysobjects o";
  sql += " INNER" + ObjectJoinText(v, "t", "o.parent_obj");
  sql += " INNER" + SchemaJoinText(v, "u", "t");
  // The comment join must be added under the same version test as the cmt column above, which
  // refers to it.
  if (IsSQL2000OrLater(v)) sql += CommentJoinText(v, "o.id", "", 0);
  sql += " WHERE o.type IN ('TR', 'TA') AND t.type IN ('U', 'S', 'V')";
  sql += " ORDER BY o.name, t.name, u.name";
  // ROBUST PLAN asks the server for a plan that works at the largest possible row size, even at
  // some cost in speed.
  sql += " OPTION (ROBUST PLAN)";
  return sql;
}

TMSIndexList::TMSIndexList(TMSDatabase* database) : TMSList(database, TMetaItemClass::Of<TMSIndexItem>()) {}

// Both branches give the same column names, apart from status, and end inside an open WHERE clause
// that the shared tail continues with AND. The id is unique only within its table. The object c
// that shares the index's name, as the constraint behind a primary key does, supplies cmt2.
std::string TMSIndexList::GetRefreshSQL() const {
  const int v = Database()->GetServerVersion();
  std::string sql;
  if (IsSQL2005OrLater(v)) {
    // Class 7 in sys.extended_properties marks index properties, with the table in major_id and
    // the index in minor_id. Index id 0 is a heap, which is no index.
    sql = "SELECT i.name, i.index_id AS id, t.name AS tblname, u.name AS owner, t.type, " + CommentValueText(v) +
          " AS cmt, " + CommentValueText(v, "p2") +
          " AS cmt2 FROM sys.indexes i INNER JOIN sys.objects t ON t.object_id = i.object_id INNER JOIN sys.schemas u "
          "ON t.schema_id = u.schema_id LEFT OUTER JOIN sys.objects c ON i.name = c.name LEFT OUTER JOIN "
          "sys.extended_properties p ON p.major_id = i.object_id AND p.minor_id = i.index_id AND p.class = 7 AND "
          "p.name = 'MS_Description' LEFT OUTER JOIN sys.extended_properties p2 ON c.object_id = p2.major_id AND "
          "p2.name = 'MS_Description' WHERE i.index_id > 0 ";
  } else {
    sql = "SELECT i.name, i.indid AS id, t.name AS tblname, u.name AS owner, t.type, t.status";
    if (IsSQL2000OrLater(v)) sql += ", " + CommentValueText(v) + " AS cmt, " + CommentValueText(v, "p2") + " AS cmt2";
    sql += " FROM sysindexes i INNER JOIN sysobjects t ON t.id = i.id";
    sql += " INNER JOIN sysusers u ON t.uid = u.uid";
    sql += " LEFT OUTER JOIN sysobjects c ON i.name = c.name";
    if (IsSQL2000OrLater(v)) {
      sql += CommentJoinText(v, "i.id", "i.indid", 5);
      sql += " LEFT OUTER JOIN sysproperties p2 ON c.id = p2.id AND p2.name = 'MS_Description'";
    }
    // In sysindexes, 0 stands for a heap and 255 for the table's text and image data; neither is
    // an index.
    sql += " WHERE i.indid > 0 AND i.indid < 255 ";
  }
  // Names starting with _WA_Sys_ are statistics the server created by itself. LEFT compares the 8
  // characters literally, whereas in a LIKE pattern each underscore would match any character.
  sql += "AND t.type IN ('U', 'S', 'V') AND LEFT(i.name, 8) <> '_WA_Sys_' ";
  sql += "ORDER BY i.name, t.name, u.name";
  sql += " OPTION (ROBUST PLAN)";
  return sql;
}

// The version test comes first because cmt2, like cmt, is not selected before SQL Server 2000.
TMSListItem* TMSIndexList::LoadItemFromDataSet(TDataSet& row) {
  TMSListItem* item = TMSList::LoadItemFromDataSet(row);
  if (IsSQL2000OrLater(Database()->GetServerVersion()) && item->Comment.empty()) item->Comment = RowText(row, "cmt2");
  return item;
}

// ---------------------------------------------------------------------------------------
// Grants

void* TMSItemWithGrants::GetInterfaceEntry(const std::string& iid) {
  // The cast to IMSGrants* has to happen before the pointer becomes void*: with two base classes
  // the interface part may lie at another address than the object.
  if (SameText(iid, kIID_MSGrants)) return static_cast<IMSGrants*>(this);
  return TUnknownBase::GetInterfaceEntry(iid);
}

std::string TMSItemWithGrants::GetColumnName(int) const {
  return {};
}

// An index outside the columns collection, or an object without one, gives an empty name instead
// of an exception.
std::string TMSTableWithGrants::GetColumnName(int index) const {
  TMSBaseSubObjCollection* fields = FItem ? FItem->SubCollection(TMSSubObjectKind::Fields) : nullptr;
  if (!fields || index < 0 || index >= fields->Count()) return {};
  return fields->GetItem(index)->Name();
}

// Replaces FRows with one entry per permission and, for column permissions, one per column. The
// query also groups by grantor, so the same permission given by two grantors arrives twice;
// GetGrantsSQL drops the repeat.
void TMSItemWithGrants::ReadRows() {
  FRows.clear();
  TMSDatabase* db = FItem ? FItem->Database() : nullptr;
  if (!db) throw Exception("The grants of an object outside a SQL Server database cannot be read");
  const std::string sql =
      "SELECT p.action, p.protecttype, p.columns, p.grantor, MAX(c.colid) AS colnum, u.name FROM sysprotects p "
      "INNER JOIN sysusers u ON u.uid = p.uid LEFT OUTER JOIN syscolumns c ON c.id = p.id WHERE p.id = " +
      std::to_string(FItem->ObjectId) + " " + "GROUP BY p.id, p.action, p.protecttype, p.columns, p.grantor, u.name";
  db->RunQuery(sql, [this](TDataSet& row) {
    // Actions that have no object permission index are skipped, so Action can later serve as a bit
    // number.
    const int action = ObjectPermissionByAction(static_cast<int>(RowInt(row, "action", -1)));
    if (action < 0) return;
    TMSPermissionRect r;
    r.Action = static_cast<uint8_t>(action);
    r.Grantee = RowText(row, "name");
    r.ProtectType = PermissionStateByProtectType(static_cast<int>(RowInt(row, "protecttype")));
    const TField* columns = row.FindField("columns");
    // No column bitmap means the permission covers the whole object; r.Column still has its
    // default of -1.
    if (!columns || columns->IsNull()) {
      FRows.push_back(r);
      return;
    }
    const std::vector<uint8_t> bytes = columns->AsBytes();
    // Limits the bitmap to the bytes that can hold a bit for the highest column id: with colnum 9
    // that is 9 / 8 + 1 = 2 bytes, bits 0 to 15.
    const size_t take = std::min(bytes.size(), static_cast<size_t>(RowInt(row, "colnum") / 8 + 1));
    if (take == 0) return;
    // Bit 0 stands for all columns, so the row is kept as a whole-object permission and the other
    // bits are not looked at.
    if (bytes[0] & 1) {
      FRows.push_back(r);
      return;
    }
    // Bit n stands for column id n, stored as index n - 1. A first byte of 0x0C has bits 2 and 3
    // set and gives two rows, with columns 1 and 2.
    for (size_t b = 0; b < take; ++b)
      for (int bit = 0; bit < 8; ++bit)
        if ((bytes[b] >> bit) & 1) {
          r.Column = static_cast<int>(b * 8 + static_cast<size_t>(bit)) - 1;
          FRows.push_back(r);
        }
  });
}

// Reads the rows anew on each call, then goes over them twice, once for whole-object and once for
// column permissions. Each pass needs its own sort order, since it starts a statement whenever the
// group changes from one row to the next.
void TMSItemWithGrants::GetGrantsSQL(std::string& text) {
  text.clear();
  ReadRows();
  if (FRows.empty()) return;
  // Padding to six characters makes text order equal number order: column 2 sorts before column
  // 10. The whole object becomes six blanks and sorts ahead of any column.
  auto columnText = [](int column) { return column < 0 ? std::string(6, ' ') : IntToStrPadded(column, 6, ' '); };
  // State and grantee lead the key in both orders; the flag decides whether the permission or the
  // column comes next. States 1, 2 and 3 become B, C and D, so denials come before grants. The
  // result points into FRows, which must not change while it is in use.
  auto sortedBy = [&](bool actionFirst) {
    std::vector<std::pair<std::string, const TMSPermissionRect*>> keyed;
    for (const TMSPermissionRect& r : FRows) {
      const std::string state(1, static_cast<char>(65 + r.ProtectType));
      const std::string action(1, static_cast<char>(65 + r.Action));
      keyed.emplace_back(
          state + r.Grantee + (actionFirst ? action + columnText(r.Column) : columnText(r.Column) + action), &r);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
    std::vector<const TMSPermissionRect*> rows;
    for (const auto& k : keyed) rows.push_back(k.second);
    return rows;
  };
  // Ignores the grantor, which the rows do not hold. Comparing with the previous row is enough
  // because the sort brings equal rows together; the null test covers the first row.
  auto same = [](const TMSPermissionRect* a, const TMSPermissionRect* b) {
    return a && b && a->Action == b->Action && a->ProtectType == b->ProtectType && a->Column == b->Column &&
           a->Grantee == b->Grantee;
  };
  const std::string object = FItem->GetQualifiedName(true);
  // Adds one statement and the blank line behind it. An empty permission text or a state other
  // than 1 to 3 adds nothing, not even the blank line.
  auto statement = [&](uint8_t state, TMSPermissionSet set, const std::string& grantee, const std::string& columns) {
    const std::string perms = ObjectPermissionsText(set);
    if (perms.empty()) return;
    const std::string on = columns.empty() ? object : object + " (" + columns + ")";
    const std::string to = BracketName(grantee);
    switch (state) {
      case 1:
        text += "DENY " + perms + "\r\nON " + on + "\r\nTO " + to + "\r\nGO";
        break;
      case 2:
        text += "GRANT " + perms + "\r\nON " + on + "\r\nTO " + to + "\r\nGO";
        break;
      case 3:
        text += "GRANT " + perms + "\r\nON " + on + "\r\nTO " + to + " WITH GRANT OPTION\r\nGO";
        break;
      default:
        return;
    }
    text += "\r\n\r\n";
  };

  // Whole-object permissions: one statement per state and grantee.
  {
    const TMSPermissionRect* previous = nullptr;
    const TMSPermissionRect* group = nullptr;
    TMSPermissionSet set = 0;
    for (const TMSPermissionRect* r : sortedBy(false)) {
      if (r->Column != -1 || same(r, previous)) continue;
      previous = r;
      // A new state or grantee closes the group collected so far; its statement can be written
      // only now, when all its permissions are known.
      if (group && (group->ProtectType != r->ProtectType || group->Grantee != r->Grantee)) {
        statement(group->ProtectType, set, group->Grantee, {});
        set = 0;
      }
      group = r;
      // Each permission is one bit, so permissions 0 and 3 for the same grantee give 1 | 8 = 9 and
      // share one statement.
      set = static_cast<TMSPermissionSet>(set | (1u << r->Action));
    }
    // The loop writes a group only when the next one begins, so the last is written here.
    if (group) statement(group->ProtectType, set, group->Grantee, {});
  }
  // Column permissions: one statement per state, grantee and permission.
  {
    const TMSPermissionRect* previous = nullptr;
    const TMSPermissionRect* group = nullptr;
    std::string columns;
    // Permission goes before column in this order. Otherwise rights on the same columns would
    // alternate, and each change would cut the column list short.
    for (const TMSPermissionRect* r : sortedBy(true)) {
      if (r->Column == -1 || same(r, previous)) continue;
      previous = r;
      if (group &&
          (group->ProtectType != r->ProtectType || group->Grantee != r->Grantee || group->Action != r->Action)) {
        statement(group->ProtectType, static_cast<TMSPermissionSet>(1u << group->Action), group->Grantee, columns);
        columns.clear();
      }
      group = r;
      if (!columns.empty()) columns += ", ";
      columns += BracketName(GetColumnName(r->Column));
    }
    if (group)
      statement(group->ProtectType, static_cast<TMSPermissionSet>(1u << group->Action), group->Grantee, columns);
  }
  // Takes off the blank line that the last statement left.
  text = StripTrailingCRLF(text);
}

// ---------------------------------------------------------------------------------------
// Reports

namespace {

// Empty content becomes NULL, not a bare 0x. The bytes 1F A0 give 0x1FA0; the loop variable is
// unsigned because a negative char would index outside the digits.
std::string HexLiteral(const std::string& bytes) {
  if (bytes.empty()) return "NULL";
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out = "0x";
  out.reserve(2 + bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

bool IsBinaryColumn(const TField& f) {
  return IsBlobFieldType(f.DataType()) || f.DataType() == TFieldType::ftBytes || f.DataType() == TFieldType::ftVarBytes;
}

// Clears first, so a null or non-binary field leaves the report empty and not with its former
// content. The position goes back to the start for whoever reads next.
void LoadContent(TMetaReport& report, const TField& field) {
  report.Content().Clear();
  if (field.IsNull() || !IsBinaryColumn(field)) return;
  const std::vector<uint8_t> bytes = field.AsBytes();
  if (!bytes.empty()) report.Content().WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  report.Content().SetPosition(0);
}

}  // namespace

// A dropped report yields only the DELETE and a created one only the INSERT, whatever other
// changes are recorded. Renaming and altering can both apply and then give two statements.
std::string TMSReport::GetAlterSQL() const {
  if (ReportKind != kReportNoFile) return {};
  const std::string data = HexLiteral(Content().DataString());
  const TModifyList& changes = ChangeList();
  if (changes.HasKind(mk::Dropped))
    return "DELETE FROM [dbo].[msmreports] WHERE repname = " + NQuoted(GetName()) + "\r\nGO";
  std::string alias;
  if (auto* db = dynamic_cast<TMetaDatabase*>(GetDatabase())) alias = db->Alias();
  if (changes.HasKind(mk::Created))
    return "INSERT INTO [dbo].[msmreports] (repalias, repname, source)\r\nVALUES (" + NQuoted(alias) + ", " +
           NQuoted(GetName()) + ", " + data + ")\r\nGO";
  std::string text;
  // The rename has to come first: the source update below looks the row up by the new name.
  if (changes.HasKind(mk::Rename))
    text =
        "UPDATE [dbo].[msmreports] SET repname=" + NQuoted(GetName()) + " where repname=" + NQuoted(GetOldName()) + ";";
  if (changes.HasKind(mk::Altered)) {
    if (!text.empty()) text += "\r\n";
    text += "UPDATE [dbo].[msmreports] SET source=" + data + " where repname=" + NQuoted(GetName()) + ";";
  }
  return text;
}

// A stored report of a connected database is read from the table, and a missing row raises an
// exception before the base refresh is reached. Other reports go straight to the base.
void TMSReport::DoRefresh() {
  auto* db = dynamic_cast<TMSDatabase*>(GetDatabase());
  if (ReportKind == kReportNoFile && db && db->IsConnected()) {
    const int rows =
        db->RunQuery("SELECT * " + std::string() + " FROM [dbo].[msmreports] WHERE repname = " + NQuoted(GetName()),
                     [this](TDataSet& row) {
                       // The content is taken by position, as the fourth column of the table, and
                       // LoadReports does the same. A table with fewer columns gives an empty
                       // report.
                       if (row.FieldCount() > 3)
                         LoadContent(*this, row.Fields(3));
                       else
                         Content().Clear();
                     });
    if (rows == 0) throw EMSSQLMetaRefreshFail(GetName(), db->GetName());
  }
  TMetaReport::DoRefresh();
}

// The script runs before the base method, so if it raises, the base does not get to apply the
// changes.
void TMSReport::ApplyChanges() {
  auto* db = dynamic_cast<TMSDatabase*>(GetDatabase());
  if (ReportKind == kReportNoFile && db) db->ExecuteScript(GetAlterSQL());
  TMetaReport::ApplyChanges();
}

TMSReports::TMSReports(TMSDatabase* database) : TMetaReports(database, TMetaItemClass::Of<TMSReport>()) {}

TMSDatabase* TMSReports::Database() const {
  return dynamic_cast<TMSDatabase*>(GetDatabase());
}

// Looks the table up by name first, then runs a query that returns no rows but still fails if the
// table cannot be read.
bool TMSReports::HasReportsTable() {
  TMSDatabase* db = Database();
  if (!db || !db->IsConnected()) return false;
  try {
    TRefreshableMetaCollection& tables = db->Collection(TMSCollectionKind::Tables);
    tables.RefreshNamesIfNeeded();
    if (!tables.FindItem("msmreports", "", false)) return false;
    db->RunQuery("SELECT TOP 0 * FROM [dbo].[msmreports]\r\nGO", [](TDataSet&) {});
    return true;
  } catch (const std::exception&) {
    // A reports table that cannot be read (no right to it, another layout) is no reports table.
    return false;
  }
}

void TMSReports::LoadReports(bool namesOnly) {
  TMSDatabase* db = Database();
  if (!db || !db->IsConnected()) return;
  if (HasReportsTable())
    RefreshCollectionFromQuery(*db, *this, "SELECT * " + std::string() + " FROM [dbo].[msmreports] ORDER BY repname",
                               namesOnly, 2, nullptr, [](TMetaItem& item, TDataSet& row) {
                                 auto& report = static_cast<TMetaReport&>(item);
                                 report.ReportKind = kReportNoFile;
                                 if (row.FieldCount() > 3) LoadContent(report, row.Fields(3));
                               });
  // Table rows were merged from index 0, so the stored reports form the head of the collection.
  // From here on p is the place of the next file report.
  int p = 0;
  while (p < Count() && GetItem(p)->ReportKind == kReportNoFile) ++p;

  // A folder that is unset, missing or cannot be opened gives no files, and the file reports
  // already in the collection are then deleted at the end.
  std::vector<std::pair<std::string, char>> files;
  std::error_code ec;
  if (!db->ReportDir.empty() && fs::is_directory(db->ReportDir, ec))
    for (const auto& entry : fs::directory_iterator(db->ReportDir, ec)) {
      // The report files are opened by these extensions, in this (the file system's) case.
      const std::string ext = entry.path().extension().string();
      if (ext != ReportFileExt(kReportFrp) && ext != ReportFileExt(kReportFrf)) continue;
      files.emplace_back(entry.path().stem().string(), ext == ReportFileExt(kReportFrp) ? kReportFrp : kReportFrf);
    }
  // The directory iterator promises no order, so sorting by name and then by kind keeps the
  // collection the same from one load to the next.
  std::sort(files.begin(), files.end());
  for (const auto& [name, kind] : files) {
    // Name and kind must both match: two files that differ only in extension are two reports.
    int found = -1;
    for (int i = 0; i < Count() && found < 0; ++i)
      if (GetItem(i)->ReportKind == kind && GetItem(i)->GetName() == name) found = i;
    TMetaReport* report;
    if (found == p) {
      report = GetItem(p);
    } else {
      // A known report standing elsewhere is copied into a new item at p and its old entry
      // deleted. Inserting shifts later entries by one: with p = 2 and found = 4 the old entry is
      // now at 5.
      report = Insert(p);
      if (found >= 0) {
        const int old = found >= p ? found + 1 : found;
        report->Assign(*GetItem(old));
        Delete(old);
        if (old < p) --p;
        report = GetItem(p);
      } else {
        report->SetName(name);
        report->ReportKind = kind;
      }
    }
    // With names only, a file is still read when the database is cached and this report never was.
    if (!namesOnly || (db->Cached && !report->IsRefreshed())) report->Refresh();
    ++p;
  }
  // What is left behind the reports just read is gone from the table and the folder.
  while (Count() > p) Delete(Count() - 1);
}

// The fallback text is split after its hex escapes on purpose: joined, the following letter a
// would be read as another hex digit of the escape.
EMSSQLMetaRefreshFail::EMSSQLMetaRefreshFail(const std::string& objectName, const std::string& databaseName)
    : Exception(FormatText(LocalizeMetaText("idsMetaRefreshFailFmt",
                                            "\xD0\xA1"
                                            "an't find object %s in the %s database."),
                           {objectName, databaseName})) {}

// Index i is where the next accepted row belongs; items before it are already matched. Known items
// keep their data through a match in place or a copy, so a refresh by names does not lose what was
// loaded before.
void RefreshCollectionFromQuery(TMSDatabase& database, TMetaItemsCollection& collection, const std::string& sql,
                                bool namesOnly, int nameColumn, const std::function<bool(TDataSet& row)>& filter,
                                const std::function<void(TMetaItem& item, TDataSet& row)>& rowProc) {
  if (!database.IsConnected()) throw Exception(Format("Database '%s' is not opened.", database.GetName()));
  TMSConnection& connection = database.Connection();
  connection.CommandTimeout = 30;
  bool began = false;
  // A transaction the caller has already opened is used as it is and left open; only one begun
  // here is ended here.
  if (!connection.InTransaction()) {
    connection.BeginTrans();
    began = true;
  }
  auto* reports = dynamic_cast<TMetaReports*>(&collection);
  try {
    TMSQuery query(database);
    query.SQL = sql;
    query.Open();
    TDataSet& rows = query.Rows();
    int i = 0;
    for (; !rows.Eof(); rows.Next()) {
      // A rejected row does not advance i, so an item known from an earlier load under that name
      // is deleted at the end.
      if (filter && !filter(rows)) continue;
      if (nameColumn < 0 || nameColumn >= rows.FieldCount())
        throw Exception(Format("The query of %s has no column %d for the names", collection.ClassName(), nameColumn));
      const std::string name = rows.Fields(nameColumn).AsString();
      int found = -1;
      // Reports are matched among the stored ones only, so a file report of the same name is not
      // taken for the table's row.
      if (reports) {
        for (int k = 0; k < reports->Count() && found < 0; ++k)
          if (reports->GetItem(k)->ReportKind == kReportNoFile && reports->GetItem(k)->GetName() == name) found = k;
      } else {
        found = collection.IndexOfQualifiedName(name);
      }
      TMetaItem* item;
      if (found == i) {
        item = collection.GetItem(i);
      } else {
        item = static_cast<TMetaItem*>(collection.Insert(i));
        if (found >= 0) {
          // A name that occurs twice ends as one item. With i = 1 and found = 0, the new item goes
          // to 1, copies item 0, and item 0 is deleted; i drops to 0, where the copy now stands,
          // and ++i makes it 1 again.
          const int old = found >= i ? found + 1 : found;
          item->Assign(*collection.GetItem(old));
          collection.Delete(old);
          if (old < i) --i;
          item = collection.GetItem(i);
        } else {
          item->SetName(name);
          // The kind is set at once, because the search above finds a stored report only by it.
          if (auto* report = dynamic_cast<TMetaReport*>(item)) report->ReportKind = kReportNoFile;
        }
      }
      if (rowProc && (!namesOnly || (database.Cached && !item->IsRefreshed()))) rowProc(*item, rows);
      ++i;
    }
    // Runs backwards so that a deletion does not shift the indexes still to be visited. File
    // reports stay, for LoadReports to match against the folder.
    for (int k = collection.Count() - 1; k >= i; --k) {
      auto* report = reports ? reports->GetItem(k) : nullptr;
      if (report && report->ReportKind != kReportNoFile) continue;
      collection.Delete(k);
    }
  } catch (...) {
    // Ends the transaction on failure too, so the connection is not left inside it. The query
    // object is local to the try block and already destroyed at this point, as it is before the
    // commit on the normal path.
    if (began) connection.CommitTrans();
    throw;
  }
  if (began) connection.CommitTrans();
}
