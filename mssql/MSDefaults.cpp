/*
 * Reads, scripts and copies the default and rule objects of a database, with IsRule() choosing
 * between the two kinds wherever their SQL differs. The collection writes the refresh query and
 * turns its rows into items, joining rows that continue a long definition to the item loaded just
 * before. Each item keeps the joined text, and derives from it the definition and the value after
 * AS, from which the CREATE statement is rebuilt. The catalogue tables differ before SQL Server
 * 2005, but the queries give their columns the same names, so one loader serves both.
 */
#include "MSDefaults.h"

#include "DataSet.h"
#include "MSDatabase.h"
#include "MSProps.h"
#include "MSSQLMeta.h"
#include "MSVersion.h"
#include "MetaFunx.h"
#include "TextUtils.h"

namespace {

// Gives the field's text as stored, and an empty string where the field is absent or null.
// Definition pieces are read through here because a blank at the end of one piece belongs to the
// text that continues in the next.
std::string RawText(const TDataSet& row, const std::string& field) {
  const TField* f = row.FindField(field);
  return f && !f->IsNull() ? f->AsString() : std::string();
}

}  // namespace

std::string ExtractDefinitionValue(const std::string& definition) {
  // The search runs on an upper-case copy so that "as" is found in any case, while the value is
  // cut from the original and keeps its own case.
  const int as = FindSQLWord(UpperCase(definition), "AS", true, false);
  if (as <= 0) return {};
  // The position counts from 1, so minus 1 gives the index of AS and plus 2 steps over the word.
  // In "CREATE DEFAULT d AS 0" AS is at position 18, the cut starts at index 19, and " 0" is
  // trimmed to "0".
  return Trim(TrimBlankLines(definition.substr(static_cast<size_t>(as - 1 + 2))));
}

std::string BuildCreateDefaultDDL(const std::string& name, const std::string& schema, const std::string& value) {
  return "CREATE DEFAULT " + OwnerPrefix(schema) + BracketName(name) + " AS " + value + "\r\nGO";
}

// An empty schema leaves the name unqualified, so r_pos without a schema is written as [r_pos]
// alone.
std::string BuildCreateRuleDDL(const std::string& name, const std::string& schema, const std::string& value) {
  return "CREATE RULE " + OwnerPrefix(schema) + BracketName(name) + "\r\nAS\r\n" + value + "\r\nGO";
}

// ---------------------------------------------------------------------------------------
// TMSBoundObject

void TMSBoundObject::AppendDefinitionPiece(const std::string& piece) {
  // FText stays untrimmed because another piece may follow: "'a " and "b'" must join to "'a b'".
  // The definition and value are derived again from the whole text after each piece, so they are
  // complete once the last piece is in.
  FText += piece;
  FDefinition = TrimRight(FText);
  FValue = ExtractDefinitionValue(FDefinition);
}

std::string TMSBoundObject::GetCreateSQL() const {
  std::string text;
  // With no AS, or nothing after it, there is no value to rebuild from and the stored text is
  // written unchanged. Otherwise the statement uses the object's present name and schema, not
  // those inside the stored text.
  if (FValue.empty())
    text = FDefinition;
  else
    text =
        IsRule() ? BuildCreateRuleDDL(GetName(), Schema(), FValue) : BuildCreateDefaultDDL(GetName(), Schema(), FValue);
  if (IsSQL2000OrLater(ServerVersion()) && !Trim(GetComment()).empty())
    text += "\r\n\r\n" + GetCommentSQL(GetName(), true);
  return text;
}

std::string TMSBoundObject::GetAlterSQL(const std::string& name) const {
  // The comment statement is the only one written here; any other change, or a server before SQL
  // Server 2000, gives an empty string.
  if (IsSQL2000OrLater(ServerVersion()) && AspectChanged(0)) return GetCommentSQL(name, false);
  return {};
}

std::string TMSBoundObject::GetDropSQL(const std::string& name) const {
  // An empty name stands for the object's current one; a caller can pass another to drop the
  // object under that name.
  return std::string(IsRule() ? "DROP RULE " : "DROP DEFAULT ") + BracketName(Schema()) + "." +
         BracketName(name.empty() ? GetName() : name) + "\r\nGO";
}

std::string TMSBoundObject::GetExtPropArgs(const std::string& name) const {
  TMSDatabase* db = Database();
  // These are the level arguments of the extended property procedures, for example 'schema',
  // N'sales', 'rule', N'r_pos'. The database supplies the first word; an object without a database
  // uses "schema".
  return "'" + (db ? db->GetOwnerWord() : std::string("schema")) + "', " + NQuoted(Schema()) + ", " +
         (IsRule() ? "'rule'" : "'default'") + ", " + NQuoted(name);
}

void TMSBoundObject::LoadFromDataSet(TDataSet& row, bool) {
  // A row with colid above 1 only continues the definition, and the id and comment were already
  // taken from the first row. The query for SQL Server 2005 and later selects no colid, so its
  // rows take the full path below.
  if (RowInt(row, "colid") > 1) {
    AppendDefinitionPiece(RawText(row, "text"));
    return;
  }
  ObjectId = static_cast<int32_t>(RowInt(row, "id"));
  if (IsSQL2000OrLater(ServerVersion())) FComment = RowText(row, "cmt");
  // An item that is refreshed still holds its earlier text; without this the new definition would
  // be appended to the old one.
  FText.clear();
  AppendDefinitionPiece(RawText(row, "text"));
}

void TMSBoundObject::GetDependencies(TMSDependencyList& usedBy, TMSDependencyList& uses) {
  // This has to come first: it empties both lists and points the object at them, and
  // RunDependencyQuery throws while they are not set. The binding rows are then added to what the
  // general query found.
  TMSItemWithBinds::GetDependencies(usedBy, uses);
  if (!HasDependencies()) return;
  auto* coll = dynamic_cast<TMSItemsWithBindsCollection*>(GetCollection());
  if (!coll) return;
  RunDependencyQuery(coll->GetDependentsSQL(GetName(), Schema()));
}

void TMSBoundObject::Assign(const TPersistent& source) {
  TMSItemWithBinds::Assign(source);
  // The definition is copied only between two defaults or two rules; from the other kind only the
  // base class part is taken.
  if (auto* src = dynamic_cast<const TMSBoundObject*>(&source); src && src->IsRule() == IsRule()) {
    FText = src->FText;
    FDefinition = src->FDefinition;
    FValue = src->FValue;
  }
}

// ---------------------------------------------------------------------------------------
// TMSBoundObjects

std::string TMSBoundObjects::GetRefreshSQL(const std::string& name, const std::string& schema) const {
  const int v = ServerVersion();
  std::string sql, parent;
  std::string order;
  if (IsSQL2005OrLater(v)) {
    sql = "SELECT o.object_id AS id, o.name, c.definition AS text, u.name AS owner, pr.name AS principal, " +
          CommentValueText(v) +
          " AS cmt FROM sys.objects o INNER JOIN sys.sql_modules c ON c.object_id = o.object_id INNER JOIN "
          "sys.schemas u ON u.schema_id = o.schema_id LEFT OUTER JOIN sys.database_principals pr ON pr.principal_id = "
          "o.principal_id LEFT OUTER JOIN sys.extended_properties p ON p.major_id = o.object_id AND p.name = "
          "'MS_Description'";
    parent = "parent_object_id";
  } else {
    // A definition longer than one syscomments row arrives in several rows, in colid order.
    sql = "SELECT o.id, o.name, c.text, c.colid, u.name AS owner";
    if (IsSQL2000OrLater(v)) sql += ", " + CommentValueText(v) + " AS cmt";
    sql += " FROM sysobjects o INNER JOIN syscomments c ON c.id = o.id INNER JOIN sysusers u ON u.uid = o.uid";
    sql += CommentJoinText(v, "o.id", "", 0);
    parent = "parent_obj";
    order = ", c.colid";
  }
  if (!name.empty()) {
    sql += " WHERE o.name = " + NQuoted(name) + " AND u.name = " + NQuoted(schema);
    if (!order.empty()) sql += " ORDER BY c.colid";
  } else {
    // Type 'D' also covers the default constraints of tables, which have a parent object; a parent
    // of 0 leaves the free-standing defaults.
    sql += IsRule() ? " WHERE o.type = 'R'" : " WHERE o.type = 'D' AND o." + parent + " = 0";
    // Name, owner and then colid keep the pieces of one definition together and in sequence.
    // LoadItemFromDataSet relies on it, as it compares a row only with the item merged last.
    sql += " ORDER BY o.name, u.name" + order;
  }
  return sql + " OPTION (ROBUST PLAN)";
}

std::string TMSBoundObjects::GetDependentsSQL(const std::string& name, const std::string& schema) const {
  const int v = ServerVersion();
  const bool sql2005 = IsSQL2005OrLater(v);
  const std::string cond = " WHERE u.name = " + NQuoted(schema) + " AND o.name = " + NQuoted(name);
  const std::string typeLink =
      IsRule() ? (sql2005 ? "t.rule_object_id" : "t.domain") : (sql2005 ? "t.default_object_id" : "t.tdefault");
  // The first half finds columns bound to the object, the second finds types, which have no column
  // name. The column names are those ReadDependencyRow expects, and onobj is 1 throughout, so each
  // row lands in the used-by list. Before SQL Server 2005 types are reported under dbo.
  return "SELECT do.name, do.type, du.name AS usrname, c.name AS colname, CAST(1 AS bit) AS onobj FROM syscolumns c "
         "INNER" +
         ObjectJoinText(v, "o", IsRule() ? "c.domain" : "c.cdefault") + " INNER" + SchemaJoinText(v, "u", "o") +
         " INNER" + ObjectJoinText(v, "do", "c.id") + " INNER" + SchemaJoinText(v, "du", "do") + cond +
         " UNION SELECT t.name, CAST('T' AS char(2)) AS type, " + (sql2005 ? "tu.name" : "CAST('dbo' AS sysname)") +
         " AS usrname, CAST('' AS sysname) AS colname, CAST(1 AS bit) AS onobj FROM " +
         (sql2005 ? "sys.types t INNER JOIN sys.schemas tu ON t.schema_id = tu.schema_id" : "systypes t") + " INNER" +
         ObjectJoinText(v, "o", typeLink) + " INNER" + SchemaJoinText(v, "u", "o") + cond;
}

std::string TMSBoundObjects::GetBoundColumnsSQL(const std::string& name, const std::string& schema) const {
  // The columns of a type bound to the object that are not bound to it themselves: binding
  // the type again binds them too, so they are unbound afterwards.
  const int v = ServerVersion();
  const bool sql2005 = IsSQL2005OrLater(v);
  const std::string typeLink =
      IsRule() ? (sql2005 ? "t.rule_object_id" : "t.domain") : (sql2005 ? "t.default_object_id" : "t.tdefault");
  // Each column is joined to its type and the type to the object bound to it. If a type is bound
  // to object 5, its column with binding 0 is returned because 0 <> 5, while a column bound to 5
  // itself is left out.
  return std::string("SELECT tu.name AS usrname, tb.name, c.name AS colname FROM syscolumns c INNER JOIN ") +
         (sql2005 ? "sys.types t ON t.user_type_id = c.xusertype" : "systypes t ON t.xusertype = c.xusertype") +
         " INNER" + ObjectJoinText(v, "o", typeLink) + " INNER" + SchemaJoinText(v, "u", "o") + " INNER" +
         ObjectJoinText(v, "tb", "c.id") + " INNER" + SchemaJoinText(v, "tu", "tb") +
         " WHERE u.name = " + NQuoted(schema) + " AND o.name = " + NQuoted(name) + " AND " +
         (IsRule() ? "c.domain" : "c.cdefault") + " <> " + (sql2005 ? "o.object_id" : "o.id");
}

TMSBaseObject* TMSBoundObjects::LoadItemFromDataSet(TDataSet& row, bool namesOnly) {
  // A continuation must match the last item in both name and owner, since two schemas can hold
  // objects of the same name. Returning that item keeps the row from creating a second one; when
  // only names are wanted its text is skipped.
  if (RowInt(row, "colid") > 1 && LastMerged && LastMerged->Name() == RowText(row, "Name") &&
      LastMerged->Schema() == RowText(row, "owner")) {
    if (!namesOnly) static_cast<TMSBoundObject*>(LastMerged)->AppendDefinitionPiece(RawText(row, "text"));
    return LastMerged;
  }
  return TMSItemsWithBindsCollection::LoadItemFromDataSet(row, namesOnly);
}

void TMSBoundObjects::DoRefreshNames() {
  // LoadPosition is read after the base class has merged the rows. Deleting from the end leaves
  // the positions of the kept items unchanged.
  TMSItemsWithBindsCollection::DoRefreshNames();
  while (Count() > LoadPosition) Delete(Count() - 1);
}

void TMSBoundObjects::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TMSBoundObjects*>(&source); src && src->IsRule() == IsRule())
    CopyCollectionItems(*this, *src);
  else
    TMSItemsWithBindsCollection::Assign(source);
}

const TPropTable* TMSBoundObject::Published() const {
  // The table is built on the first call and shared by defaults and rules, so the returned pointer
  // stays valid. It adds the comment to the properties of the base class.
  static const TPropTable table(TMSItemWithBinds::Published(), {msprops::Comment<TMSBoundObject>()});
  return &table;
}
