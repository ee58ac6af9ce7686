/*
 * Reads foreign keys from the SQL Server catalog, keeps them as editable objects and writes them
 * out as DDL text. The collection builds a catalog query to suit the server version, and each row
 * is loaded into a key that stores a column id beside every column name. Names of referenced
 * columns are looked up at once when one table is read; while the whole table list is read they
 * stay empty until ResolveForeignFieldNames finds them by id. For output, a key's state is first
 * copied into a plain spec, from which the free Build functions make the text.
 */
#include "MSForeignKeys.h"

#include <cstdint>

#include "DataSet.h"
#include "MSDatabase.h"
#include "MSProps.h"
#include "MSSQLMeta.h"
#include "MSTables.h"
#include "MSVersion.h"
#include "TextUtils.h"

namespace {

// sysreferences has the columns fkey1 to fkey16 and rkey1 to rkey16, so this bounds both the
// column list of the query and the loop that reads a row.
constexpr int kMaxKeyColumns = 16;

// The id is the pointer value itself: nothing is allocated, so there is nothing to free and the
// pointer must not be dereferenced. ColumnIdOf reverses the cast.
void* IdObject(int id) {
  return reinterpret_cast<void*>(static_cast<intptr_t>(id));
}

// An empty list gives an empty text, which BuildForeignKeyClause takes as the sign to leave out
// the list of referenced columns.
std::string FieldsText(const TStringList& list, bool bracket) {
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(bracket ? BracketName(list[i]) : list[i]);
  return JoinStrings(items, ", ");
}

// Codes 0 to 3 follow the order of the enum, so 2 becomes msfkaSetNull. Any other code, such as 7
// or the default of -1, becomes msfkaNo.
TMSFKAction ActionOf(int64_t code) {
  return code >= 0 && code <= 3 ? static_cast<TMSFKAction>(code) : TMSFKAction::msfkaNo;
}

// The result is null without a database or a table collection, so callers have to test it.
TMSTable* FindTable(const TMSDatabase* db, const std::string& name, const std::string& owner) {
  if (!db) return nullptr;
  auto* tables = dynamic_cast<TMSTables*>(db->ObjectCollection(TMSCollectionKind::Tables));
  return tables ? tables->Find(name, owner) : nullptr;
}

}  // namespace

std::string FKActionText(TMSFKAction action) {
  switch (action) {
    case TMSFKAction::msfkaNo:
      return "NO ACTION";
    case TMSFKAction::msfkaCascade:
      return "CASCADE";
    case TMSFKAction::msfkaSetNull:
      return "SET NULL";
    default:
      return "SET DEFAULT";
  }
}

int ColumnIdOf(const TStringList& list, int index) {
  return static_cast<int>(reinterpret_cast<intptr_t>(list.Objects(index)));
}

// Without a name the CONSTRAINT part is left out and the server names the key itself. Without
// RefFieldsText the parentheses go too, and the server then refers to the primary key. The space
// before the actions is written even if none follow, so such a clause ends in a blank.
std::string BuildForeignKeyClause(const TMSForeignKeySpec& s) {
  std::string text = s.Name.empty() ? "" : "CONSTRAINT " + BracketName(s.Name) + " ";
  const std::string ref =
      s.RefOwner.empty() ? BracketName(s.RefTable) : BracketName(s.RefOwner) + "." + BracketName(s.RefTable);
  std::string actions;
  // SQL Server 7.0 does not know ON UPDATE and ON DELETE. Where they are written, both appear, NO
  // ACTION included.
  if (s.WithActions)
    actions = "\r\n    ON UPDATE " + FKActionText(s.UpdateAction) + "\r\n    ON DELETE " + FKActionText(s.DeleteAction);
  if (s.NotForRepl) actions += "\r\n    NOT FOR REPLICATION";
  return text + "FOREIGN KEY (" + s.FieldsText + ") \r\n    REFERENCES " + ref + " " +
         (s.RefFieldsText.empty() ? "" : "(" + s.RefFieldsText + ")") + " " + actions;
}

// WITH NOCHECK stands before ADD and only spares the existing rows the check; it does not disable
// the key. Disabling takes a second statement, which has to address the constraint by name, so a
// disabled key needs a non-empty Name in the spec.
std::string BuildAddForeignKeyDDL(const TMSForeignKeySpec& s) {
  const std::string table = OwnerQualifiedName(s.Table, s.Schema, false);
  std::string text = AlterTableStatement(
      table, std::string("    ") + (s.WithCheck ? "" : "WITH NOCHECK ") + "ADD " + BuildForeignKeyClause(s));
  if (s.Disabled) text += "\r\n\r\n" + AlterTableStatement(table, "NOCHECK CONSTRAINT " + BracketName(s.Name));
  return text;
}

// ---------------------------------------------------------------------------------------
// TMSForeignKey

void TMSForeignKey::SetTableFields(const TStringList& value) {
  if (&value == &FTableFields) return;
  // Compared before the copy, since afterwards the two lists would be equal. The copy is made
  // either way; only the change mark depends on the result.
  const bool differs = !SameStringLists(value, FTableFields);
  FTableFields.Assign(value);
  if (differs) SetChanged(1);
}

void TMSForeignKey::SetForeignTableFields(const TStringList& value) {
  if (&value == &FForeignTableFields) return;
  const bool differs = !SameStringLists(value, FForeignTableFields);
  FForeignTableFields.Assign(value);
  if (differs) SetChanged(1);
}

// Setting the value a key already has leaves it unmarked. The aspect used below is the one the
// column lists use, whose changes are written as a drop followed by a create.
#define TV_FK_SETTER(Name, Type, Member, Aspect) \
  void TMSForeignKey::Set##Name(Type value) {    \
    if (value == Member) return;                 \
    Member = value;                              \
    SetChanged(Aspect);                          \
  }
TV_FK_SETTER(ForeignTable, const std::string&, FForeignTable, 1)
TV_FK_SETTER(ForeignTableOwner, const std::string&, FForeignTableOwner, 1)
TV_FK_SETTER(DeleteAction, TMSFKAction, FDeleteAction, 1)
TV_FK_SETTER(UpdateAction, TMSFKAction, FUpdateAction, 1)
#undef TV_FK_SETTER

std::string TMSForeignKey::GetFieldsText(bool bracket) const {
  return FieldsText(FTableFields, bracket);
}

std::string TMSForeignKey::GetForeignFieldsText(bool bracket) const {
  return FieldsText(FForeignTableFields, bracket);
}

// The name comes from ChosenName rather than FName, because a name made by the server may have to
// be left out. WithActions is worked out from the server version on each call and not stored in
// the key.
TMSForeignKeySpec TMSForeignKey::Spec() const {
  TMSForeignKeySpec s;
  s.Name = ChosenName();
  s.Schema = TableSchema();
  s.Table = TableName();
  s.FieldsText = GetFieldsText(true);
  s.RefTable = FForeignTable;
  s.RefOwner = FForeignTableOwner;
  s.RefFieldsText = GetForeignFieldsText(true);
  s.UpdateAction = FUpdateAction;
  s.DeleteAction = FDeleteAction;
  s.NotForRepl = FNotForRepl;
  s.Disabled = FDisabled;
  s.WithCheck = FWithCheck;
  s.WithActions = SupportsCascadeActions(ServerVersion());
  return s;
}

std::string TMSForeignKey::GetConstraintClause() const {
  return BuildForeignKeyClause(Spec());
}

std::string TMSForeignKey::GetCreateSQL() const {
  std::string text = BuildAddForeignKeyDDL(Spec());
  // The comment is written as an extended property, which servers before SQL Server 2000 do not
  // have. A comment of blanks alone counts as none.
  if (IsSQL2000OrLater(ServerVersion()) && !Trim(GetComment()).empty()) text += "\r\n" + GetCommentSQL(FName, true);
  return text;
}

// Assigns the members directly instead of calling the setters, so that reading a key does not mark
// it as changed.
void TMSForeignKey::LoadFromDataSet(TDataSet& row, bool) {
  const int v = ServerVersion();
  auto* table = dynamic_cast<TMSTable*>(Parent());
  if (table) FSchema = table->Schema();
  ObjectId = static_cast<int32_t>(RowInt(row, "id"));
  if (IsSQL2000OrLater(v)) FComment = RowText(row, "cmt");
  FDisabled = RowInt(row, "dsbl") == 1;
  FNotForRepl = RowInt(row, "nrepl") == 1;
  // Reset first, because before SQL Server 2000 neither branch below runs and the actions of an
  // earlier read would remain.
  FDeleteAction = FUpdateAction = TMSFKAction::msfkaNo;
  if (IsSQL2005OrLater(v)) {
    FDeleteAction = ActionOf(RowInt(row, "delete_referential_action", -1));
    FUpdateAction = ActionOf(RowInt(row, "update_referential_action", -1));
  } else if (IsSQL2000OrLater(v)) {
    // SQL Server 2000 reports only whether each action cascades, so the other two actions cannot
    // come from this branch.
    if (RowInt(row, "dcsc") == 1) FDeleteAction = TMSFKAction::msfkaCascade;
    if (RowInt(row, "ucsc") == 1) FUpdateAction = TMSFKAction::msfkaCascade;
  }
  FForeignTable = RowText(row, "ftname");
  FForeignTableOwner = RowText(row, "rtown");

  // Stays null while the table list is read as a whole, so no query for another table's columns is
  // sent in the middle of it. The referenced columns then get empty names but keep their ids.
  TMSTable* refTable = nullptr;
  auto* keys = dynamic_cast<TMSForeignKeys*>(GetCollection());
  if (!(keys && keys->IsOwnerListRefreshing())) {
    refTable = FindTable(Database(), FForeignTable, FForeignTableOwner);
    if (refTable && !refTable->Fields().IsRefreshed()) refTable->Fields().Refresh();
  }
  FTableFields.Clear();
  FForeignTableFields.Clear();
  // The query selects no more than 16 pairs, so a larger count is cut. A count of zero leaves both
  // lists empty.
  const int count = std::min<int>(static_cast<int>(RowInt(row, "keycnt")), kMaxKeyColumns);
  for (int n = 1; n <= count; ++n) {
    const int fkey = static_cast<int>(RowInt(row, "fkey" + std::to_string(n)));
    const int rkey = static_cast<int>(RowInt(row, "rkey" + std::to_string(n)));
    // Both lists grow in step, so entry i of one belongs to entry i of the other. An entry is
    // added even if its name is unknown, since the order and the id must not be lost.
    FTableFields.AddObject(table ? table->FieldNameByColId(fkey) : std::string(), IdObject(fkey));
    FForeignTableFields.AddObject(refTable ? refTable->FieldNameByColId(rkey) : std::string(), IdObject(rkey));
  }
}

// Completes keys loaded during a read of the whole table list, when the referenced tables can be
// found. If the table is not found, the entries stay as they are.
void TMSForeignKey::ResolveForeignFieldNames() {
  if (FForeignTableFields.Count() == 0) return;
  TMSTable* refTable = FindTable(Database(), FForeignTable, FForeignTableOwner);
  if (!refTable) return;
  auto* list = dynamic_cast<TRefreshableMetaCollection*>(refTable->GetCollection());
  // While the list that holds the referenced table is itself being refreshed, no separate refresh
  // of the fields is started; the names then come from the fields already loaded.
  if (!(list && list->Refreshing)) refTable->Fields().RefreshIfExpired();
  for (int i = 0; i < FForeignTableFields.Count(); ++i)
    FForeignTableFields.Put(i, refTable->FieldNameByColId(ColumnIdOf(FForeignTableFields, i)));
}

void TMSForeignKey::Assign(const TPersistent& source) {
  TMSTableConstraint::Assign(source);
  // A source of another class contributes only what the base Assign takes from it.
  if (auto* src = dynamic_cast<const TMSForeignKey*>(&source)) {
    FForeignTable = src->FForeignTable;
    FForeignTableOwner = src->FForeignTableOwner;
    FUpdateAction = src->FUpdateAction;
    FDeleteAction = src->FDeleteAction;
    FNotForRepl = src->FNotForRepl;
    FDisabled = src->FDisabled;
    FTableFields.Assign(src->FTableFields);
    FForeignTableFields.Assign(src->FForeignTableFields);
  }
}

// ---------------------------------------------------------------------------------------
// TMSForeignKeys

std::string TMSForeignKeys::GetRefreshSQL(const std::string& name, const std::string&) const {
  // One query serves two uses: all keys of the database for a bulk read, or those of the parent
  // table, optionally only the one called name. The aliases are the same for all versions: o is
  // the key, r its column ids, rt and ru the referenced table and its owner, t and u the table
  // that holds the key and its owner.
  const int v = ServerVersion();
  const bool bulk = IsOwnerListRefreshing();
  std::string keys;
  // Gives ", r.fkey1" to ", r.fkey16" and then ", r.rkey1" to ", r.rkey16". The leading comma lets
  // the text follow keycnt directly.
  for (const char* side : {"fkey", "rkey"})
    for (int n = 1; n <= kMaxKeyColumns; ++n) keys += ", r." + std::string(side) + std::to_string(n);
  std::string sql;
  std::string typeColumn;
  if (IsSQL2005OrLater(v)) {
    sql =
        "SELECT o.object_id AS id, o.name, rt.name as ftname, o.delete_referential_action, "
        "o.update_referential_action, ru.name AS rtown, r.keycnt" +
        keys + ", " + CommentValueText(v) +
        " AS cmt, ObjectProperty(o.object_id, 'CnstIsDisabled') AS dsbl, ObjectProperty(o.object_id, "
        "'CnstIsNotRepl') AS nrepl";
    if (bulk) sql += ", t.name AS tblname, u.name AS uname";
    // sysreferences is joined on the newer servers as well because it holds all column pairs of a
    // key in one row, which is the shape LoadFromDataSet expects.
    sql +=
        " FROM sys.foreign_keys o INNER JOIN sysreferences r ON o.object_id = r.constid INNER JOIN sys.objects rt ON "
        "rt.object_id = r.rkeyid INNER JOIN sys.schemas ru ON rt.schema_id = ru.schema_id INNER JOIN sys.objects t "
        "ON t.object_id = o.parent_object_id INNER JOIN sys.schemas u ON t.schema_id = u.schema_id" +
        CommentJoinText(v, "o.object_id", "", 0);
    typeColumn = "type";
  } else {
    sql = "SELECT o.id, o.name, rt.name as ftname, ru.name AS rtown, r.keycnt" + keys +
          ", ObjectProperty(o.id, 'CnstIsDisabled') AS dsbl, ObjectProperty(o.id, 'CnstIsNotRepl') AS nrepl";
    // LoadFromDataSet reads these columns under the same version test, so the two conditions must
    // be changed together.
    if (IsSQL2000OrLater(v))
      sql += ", " + CommentValueText(v) +
             " AS cmt, ObjectProperty(o.id, 'CnstIsDeleteCascade') AS dcsc, ObjectProperty(o.id, "
             "'CnstIsUpdateCascade') AS ucsc";
    if (bulk) sql += ", t.name AS tblname, u.name AS uname";
    sql +=
        " FROM sysobjects o INNER JOIN sysreferences r ON o.id = r.constid INNER JOIN sysobjects rt ON rt.id = "
        "r.rkeyid INNER JOIN sysusers ru ON rt.uid = ru.uid INNER JOIN sysobjects t ON t.id = o.parent_obj INNER JOIN "
        "sysusers u ON t.uid = u.uid" +
        CommentJoinText(v, "o.id", "", 0);
    typeColumn = "xtype";
  }
  if (bulk) {
    // The order keeps the keys of one table together; tblname and uname tell which table a row
    // belongs to.
    sql += " WHERE o." + typeColumn + " = 'F' ORDER BY t.name, u.name, o.name";
  } else {
    TMSBaseItem* owner = ParentItem();
    sql += " WHERE t.name = " + NQuoted(owner ? owner->GetName() : std::string()) +
           " AND u.name = " + NQuoted(owner ? owner->Schema() : std::string());
    // With a name the type test can go, as the joins already let only foreign keys through.
    if (!name.empty())
      sql += " AND o.name = " + NQuoted(name);
    else
      sql += " AND o." + typeColumn + " = 'F'";
  }
  return sql + " OPTION (ROBUST PLAN)";
}

void TMSForeignKeys::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TMSForeignKeys*>(&source))
    CopyCollectionItems(*this, *src);
  else
    TMSBaseSubObjCollection::Assign(source);
}

const TPropTable* TMSForeignKey::Published() const {
  using K = TMSForeignKey;
  using namespace msprops;
  const std::vector<std::string> actions = {"msfkaNo", "msfkaCascade", "msfkaSetNull", "msfkaSetDefault"};
  // Built on the first call and then shared by all keys. The action names above must stay in the
  // order of the enum.
  static const TPropTable table(
      TMSTableConstraint::Published(),
      {
          Comment<K>(),
          Prop::Object<K>("TableFields", [](K& o) -> TPersistent* { return &o.FTableFields; }),
          Str<K>("ForeignTable", &K::ForeignTable, &K::SetForeignTable),
          Str<K>("ForeignTableOwner", &K::ForeignTableOwner, &K::SetForeignTableOwner),
          Prop::Object<K>("ForeignTableFields", [](K& o) -> TPersistent* { return &o.FForeignTableFields; }),
          Enum<TMSFKAction, K>("DeleteAction", actions, &K::DeleteAction, &K::SetDeleteAction),
          Enum<TMSFKAction, K>("UpdateAction", actions, &K::UpdateAction, &K::SetUpdateAction),
          Bool<K>("Disabled", &K::Disabled, &K::SetDisabled),
          Bool<K>("NotForRepl", &K::NotForRepl, &K::SetNotForRepl),
          Bool<K>("WithCheck", &K::WithCheck, &K::SetWithCheck),
      });
  return &table;
}
