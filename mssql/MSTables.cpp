/*
 * Loads tables with their columns, indexes, checks, triggers and foreign keys, and scripts them. A
 * refresh of the whole list reads each kind of sub-object with one query for all tables and hands
 * the rows out; a table loaded by itself refreshes its own five collections instead. TableSQL
 * writes the CREATE script, either as one text or split into parts. For an existing table
 * GetChangesSQL joins the table's own changes with those of its sub-objects, and AcceptApplied
 * settles them afterwards.
 */
#include "MSTables.h"

#include "DataSet.h"
#include "MSDatabase.h"
#include "MSLists.h"
#include "MSProps.h"
#include "MSSQLMeta.h"
#include "MSVersion.h"
#include "MetaFunx.h"
#include "TextUtils.h"

namespace {

// The blank line goes in front of the part even when the text is still empty. TableSQL relies on
// that: it collects index scripts in empty strings and adds them to the table's text as they are.
void Append(std::string& text, const std::string& part) {
  if (!part.empty()) text += "\r\n\r\n" + part;
}

template <class C>
void AppendAfterCreate(std::string& text, const C& items) {
  for (int i = 0; i < items.Count(); ++i) Append(text, items.GetItem(i)->GetAfterCreateSQL());
}

// SQL Server refuses TEXTIMAGE_ON for a table without large-value columns, so TableSQL asks here
// before it writes the clause.
bool HasLobColumn(const TMSFields& fields) {
  for (int i = 0; i < fields.Count(); ++i) {
    const TMSFieldType t = fields.GetItem(i)->FieldType();
    if (t == TMSFieldType::msftText || t == TMSFieldType::msftNText || t == TMSFieldType::msftImage) return true;
  }
  return false;
}

// Whether a one-column key of the column is written as a table constraint or its own
// statement rather than inline.
bool KeyWrittenApart(const TMSField& field, const TMSIndices& indices) {
  // Looks for an index over this column alone. A column id that is the primary key, with a primary
  // index on (id), gives true, and its line carries no key of its own. Indexes over several
  // columns are passed over.
  if (!field.IsPrimaryKey() && !field.IsUnique()) return false;
  for (int i = 0; i < indices.Count(); ++i) {
    const TMSIndex* index = indices.GetItem(i);
    if (index->Parts().Count() != 1 || index->Parts().Items(0)->FieldName() != field.GetName()) continue;
    if (field.IsPrimaryKey() && index->Primary()) return true;
    // For a primary key column a unique index is no match: its line leaves out the key only when
    // the primary index is there to write it.
    if (!field.IsPrimaryKey() && !index->Primary() && index->Unique()) return true;
  }
  return false;
}

// Gives the collection and its items the marks of a refresh of their own, which they did not have,
// as their rows came from a query over all tables.
void StampRefreshed(TRefreshableMetaCollection& c, uint32_t tick) {
  c.RefreshTickFull = tick;
  c.RefreshTickNames = tick;
  c.RefreshCount = c.Count();
  for (int i = 0; i < c.Count(); ++i)
    if (auto* obj = dynamic_cast<TMetaObject*>(c.TCollection::GetItem(i))) obj->RefreshTick = tick;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TMSTable

TMSTable::TMSTable()
    : FFields(std::make_unique<TMSFields>(this, TMSFieldOwnerKind::Table)),
      FIndices(std::make_unique<TMSIndices>(this)),
      FChecks(std::make_unique<TMSChecks>(this)),
      FTriggers(std::make_unique<TMSTriggers>(this)),
      FForeignKeys(std::make_unique<TMSForeignKeys>(this)),
      FGrants(std::make_unique<TMSTableWithGrants>(this)) {}

TMSTable::~TMSTable() {
  // The sub-objects leave with the table: none of them hands a statement up.
  FDestroying = true;
  // Released in the body, while the table's other members are still alive, so that a sub-object
  // reaching back to its owner while it goes still finds one.
  FForeignKeys.reset();
  FTriggers.reset();
  FChecks.reset();
  FIndices.reset();
  FFields.reset();
  FGrants.reset();
}

void TMSTable::GetGrantsSQL(std::string& text) {
  FGrants->GetGrantsSQL(text);
}

// The table keeps ownership of what is returned. The null at the end is for a value outside the
// enumeration.
TMSBaseSubObjCollection* TMSTable::SubCollection(TMSSubObjectKind kind) const {
  switch (kind) {
    case TMSSubObjectKind::Fields:
      return FFields.get();
    case TMSSubObjectKind::Indices:
      return FIndices.get();
    case TMSSubObjectKind::Checks:
      return FChecks.get();
    case TMSSubObjectKind::Triggers:
      return FTriggers.get();
    case TMSSubObjectKind::ForeignKeys:
      return FForeignKeys.get();
  }
  return nullptr;
}

// Passing the table's own collection is no change and leaves no mark. Aspect 1 yields no statement
// in GetAlterSQL, which looks at aspect 0 alone; the scripts come from the sub-objects through
// GetChangesSQL. The four setters below work the same way.
void TMSTable::SetFields(const TMSFields& value) {
  if (&value == FFields.get()) return;
  FFields->Assign(value);
  SetChanged(1);
}
void TMSTable::SetIndices(const TMSIndices& value) {
  if (&value == FIndices.get()) return;
  FIndices->Assign(value);
  SetChanged(1);
}
void TMSTable::SetChecks(const TMSChecks& value) {
  if (&value == FChecks.get()) return;
  FChecks->Assign(value);
  SetChanged(1);
}
void TMSTable::SetTriggers(const TMSTriggers& value) {
  if (&value == FTriggers.get()) return;
  FTriggers->Assign(value);
  SetChanged(1);
}
void TMSTable::SetForeignKeys(const TMSForeignKeys& value) {
  if (&value == FForeignKeys.get()) return;
  FForeignKeys->Assign(value);
  SetChanged(1);
}

// Without split, everything goes into table and the other three texts stay empty. With split,
// table holds the columns and checks, while foreign keys, indexes and triggers get their own
// texts, so that a caller can create the keys once the tables they refer to exist.
void TMSTable::TableSQL(bool split, std::string& foreignKeys, std::string& table, std::string& triggers,
                        std::string& indexes) const {
  const int version = ServerVersion();
  const bool comments = SupportsExtendedProperties(version);
  foreignKeys.clear();
  table.clear();
  triggers.clear();
  indexes.clear();

  // Stays null for a table without a primary index; the columns then keep their nullability.
  const TMSIndex* primaryKey = nullptr;
  for (int i = 0; i < FIndices->Count() && !primaryKey; ++i)
    if (FIndices->GetItem(i)->Primary()) primaryKey = FIndices->GetItem(i);

  std::string body;
  for (int i = 0; i < FFields->Count(); ++i) {
    // Not const, although the method is: a nullable column of the primary key is changed below, so
    // writing a script can leave the table modified.
    TMSField* field = FFields->GetItem(i);
    // A key is written in one place, either on the column's line or by its index. Both would
    // declare it twice.
    const bool inlineKey = !KeyWrittenApart(*field, *FIndices);
    // A primary key column cannot be nullable: it is made NOT NULL (a recorded change of
    // the column) before its line is written.
    if (primaryKey && !field->IsNotNull() && primaryKey->Parts().IndexOfField(field->GetName()) >= 0)
      field->SetIsNotNull(true);
    body += "  " + field->GetTableColumnDDL(inlineKey) + ",\r\n";
  }
  if (!split)
    for (int i = 0; i < FIndices->Count(); ++i)
      if (FIndices->GetItem(i)->IsConstraint()) body += "  " + FIndices->GetItem(i)->InlineConstraintText() + ",\r\n";
  // Checks stay in the body in both modes.
  for (int i = 0; i < FChecks->Count(); ++i) body += "  " + FChecks->GetItem(i)->GetConstraintClause() + ",\r\n";
  if (!split)
    for (int i = 0; i < FForeignKeys->Count(); ++i)
      body += "  " + FForeignKeys->GetItem(i)->GetConstraintClause() + ",\r\n";
  // Each line was closed with a comma and a line end, three characters, which the last one must
  // not have.
  if (!body.empty()) body.resize(body.size() - 3);

  std::string tail;
  if (!FileGroup.empty()) {
    // With a partition column, the name before it is a partition scheme: "ps" and "d" give ON
    // [ps]([d]).
    tail += "\r\nON " + BracketName(FileGroup);
    if (!PartitionColumn.empty()) tail += "(" + BracketName(PartitionColumn) + ")";
  }
  if (!TextFileGroup.empty() && HasLobColumn(*FFields)) tail += "\r\nTEXTIMAGE_ON " + BracketName(TextFileGroup);
  table =
      "CREATE TABLE " + OwnerPrefix(Schema()) + BracketName(GetName()) + " (\r\n" + body + "\r\n)" + tail + "\r\nGO";

  AppendAfterCreate(table, *FFields);
  AppendAfterCreate(table, *FChecks);
  // In split mode the foreign keys do not exist yet when this text runs, so nothing may follow up
  // on them here.
  if (!split) AppendAfterCreate(table, *FForeignKeys);
  // The descriptions follow CREATE TABLE, as an extended property can be added only to an object
  // that exists.
  if (comments) {
    if (!GetComment().empty()) Append(table, GetCommentSQL(GetName(), true));
    for (int i = 0; i < FFields->Count(); ++i)
      if (!FFields->GetItem(i)->GetComment().empty())
        Append(table, FFields->GetItem(i)->GetCommentSQL(FFields->GetItem(i)->GetName(), true));
    for (int i = 0; i < FChecks->Count(); ++i)
      if (!FChecks->GetItem(i)->GetComment().empty())
        Append(table, FChecks->GetItem(i)->GetCommentSQL(FChecks->GetItem(i)->GetName(), true));
  }

  // XML indexes come after the others, the primary ones (which the secondary ones use) first.
  std::string others, primaryXML, secondaryXML;
  const bool xmlApart = SupportsXMLIndexes(version);
  // Sorts an index script into one of three texts. An XML index that names no primary XML index is
  // itself a primary one. Split texts carry the blank line behind each script, the others in front
  // of it.
  auto collect = [&](const TMSIndex& index, const std::string& text) {
    std::string& target = !(xmlApart && index.IsXML())      ? others
                          : index.PrimaryXMLIndex().empty() ? primaryXML
                                                            : secondaryXML;
    if (split)
      target += text + "\r\n\r\n";
    else
      Append(target, text);
  };
  for (int i = 0; i < FIndices->Count(); ++i) {
    const TMSIndex* index = FIndices->GetItem(i);
    // Constraint indexes are included, since the body above left them out in this mode.
    if (split) {
      collect(*index, index->GetCreateSQL());
      continue;
    }
    // SQL Server gives this prefix to statistics it creates by itself. They are listed among the
    // indexes of older versions but cannot be scripted as such.
    if (index->GetName().compare(0, 8, "_WA_Sys_") == 0) continue;
    // The constraint is already in the table's body, so its comment is all that is left to write.
    if (index->IsConstraint()) {
      if (IsSQL2000OrLater(version) && !index->GetComment().empty())
        Append(table, index->GetCommentSQL(index->GetName(), true));
    } else {
      collect(*index, index->GetCreateSQL());
    }
  }
  if (split) {
    indexes = others + primaryXML + secondaryXML;
    for (int i = 0; i < FForeignKeys->Count(); ++i)
      foreignKeys += FForeignKeys->GetItem(i)->GetCreateSQL() + "\r\n\r\n";
    for (int i = 0; i < FTriggers->Count(); ++i) triggers += FTriggers->GetItem(i)->GetCreateSQL() + "\r\n\r\n";
    // Cuts the blank line behind the last script, four characters. The size test leaves an empty
    // text alone.
    for (std::string* text : {&foreignKeys, &indexes, &triggers})
      if (text->size() >= 4) text->resize(text->size() - 4);
    return;
  }
  // No separator is needed here: Append put a blank line in front of each script.
  table += others + primaryXML + secondaryXML;
  if (IsSQL2000OrLater(version))
    for (int i = 0; i < FForeignKeys->Count(); ++i)
      if (!FForeignKeys->GetItem(i)->GetComment().empty())
        Append(table, FForeignKeys->GetItem(i)->GetCommentSQL(FForeignKeys->GetItem(i)->GetName(), true));
  // Triggers come last, when the columns and keys their bodies may name are in place.
  for (int i = 0; i < FTriggers->Count(); ++i) Append(table, FTriggers->GetItem(i)->GetCreateSQL());
}

std::string TMSTable::GetCreateSQL() const {
  std::string foreignKeys, table, triggers, indexes;
  TableSQL(false, foreignKeys, table, triggers, indexes);
  return table;
}

// Takes the name from the loaded columns if it can and asks the server otherwise. The result is
// empty without a database or when the server does not give exactly one row.
std::string TMSTable::FieldNameByColId(int colId) const {
  if (TMSField* field = FFields->FindByColId(colId)) return field->GetName();
  TMSDatabase* db = Database();
  if (!db) return {};
  const int v = ServerVersion();
  const std::string sql = "SELECT c.name FROM syscolumns c INNER" + ObjectJoinText(v, "t", "c.id") + " INNER" +
                          SchemaJoinText(v, "u", "t") + " WHERE t.name = " + NQuoted(GetName()) +
                          " AND u.name = " + NQuoted(Schema()) + " AND c.colid = " + std::to_string(colId);
  std::string name;
  const int rows = db->RunQuery(sql, [&name](TDataSet& row) { name = RowText(row, "name"); });
  return rows == 1 ? name : std::string();
}

// A change in any of the five collections makes the table modified, even if nothing of its own
// changed. The grants are not asked.
bool TMSTable::GetModified() const {
  return TMSBaseItem::GetModified() || FFields->GetModified() || FIndices->GetModified() ||
         FForeignKeys->GetModified() || FChecks->GetModified() || FTriggers->GetModified();
}

// The value is passed down in both directions: true marks the five collections as well.
void TMSTable::SetModified(bool value) {
  TMSBaseItem::SetModified(value);
  FFields->SetModified(value);
  FForeignKeys->SetModified(value);
  FChecks->SetModified(value);
  FIndices->SetModified(value);
  FTriggers->SetModified(value);
}

std::string TMSTable::GetChangesSQL() const {
  std::string text = TMSBaseItem::GetChangesSQL();
  // Tells whether the base text already covers the sub-objects, in which case adding their changes
  // would create or drop them twice.
  const bool whole = ChangeList().HasKind(mk::Created) || ChangeList().HasKind(mk::Dropped);
  // A new table's CREATE holds its sub-objects and a dropped one takes them along; for
  // any other table their changes follow the table's own (a rename, a comment, the
  // statements of dropped sub-objects), so that none of them is left out.
  if (!whole) {
    if (!text.empty()) text += "\r\n\r\n";
    // A blank line follows each script that is not empty. The surplus line ends are cut at the
    // end, so the text closes with its last statement, or is empty if nothing changed.
    auto add = [&text](const TMSBaseSubObjCollection& items) {
      for (int i = 0; i < items.Count(); ++i) {
        const std::string sql = items.GetItem(i)->GetChangesSQL();
        if (!sql.empty()) text += sql + "\r\n\r\n";
      }
    };
    // Columns go first, because new checks, keys and indexes may name them.
    add(*FFields);
    add(*FChecks);
    add(*FForeignKeys);
    add(*FIndices);
    add(*FTriggers);
  }
  while (text.size() >= 3 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
  return text;
}

// The items are accepted before their collection is set unmodified, because the loop picks them by
// their own modified state.
void TMSTable::AcceptApplied() {
  TMSBaseItem::AcceptApplied();
  for (TMSBaseSubObjCollection* items : std::initializer_list<TMSBaseSubObjCollection*>{
           FFields.get(), FChecks.get(), FForeignKeys.get(), FIndices.get(), FTriggers.get()}) {
    for (int i = 0; i < items->Count(); ++i)
      if (items->GetItem(i)->GetModified()) items->GetItem(i)->AcceptApplied();
    items->SetModified(false);
  }
}

void TMSTable::LoadFromDataSet(TDataSet& row, bool) {
  const int v = ServerVersion();
  // Written to the fields directly rather than through setters, so that loading records no change.
  FSchema = RowText(row, "owner");
  ObjectId = static_cast<int32_t>(RowInt(row, "id"));
  if (IsSQL2000OrLater(v)) FComment = RowText(row, "cmt");
  FileGroup = RowText(row, "groupname");
  // The queries for older servers have no partcol column, just as the one for the oldest has no
  // cmt, so these are read by version.
  PartitionColumn = IsSQL2005OrLater(v) ? RowText(row, "partcol") : std::string();
  TextFileGroup = RowText(row, "textgroup");
  for (TMSBaseSubObjCollection* items : std::initializer_list<TMSBaseSubObjCollection*>{
           FFields.get(), FIndices.get(), FChecks.get(), FTriggers.get(), FForeignKeys.get()}) {
    // The next load of sub-objects has to start at the beginning, not where an earlier one
    // stopped.
    items->LoadPosition = 0;
    items->LastMerged = nullptr;
  }
  auto* list = dynamic_cast<TRefreshableMetaCollection*>(GetCollection());
  // While the whole list refreshes, DoRefresh reads the sub-objects of all tables with shared
  // queries. Going on here would cost five more refreshes for each table.
  if (list && list->Refreshing) return;
  FFields->Refresh();
  FIndices->Refresh();
  FChecks->Refresh();
  FTriggers->Refresh();
  FForeignKeys->Refresh();
  // Taken once after the last refresh, so that the five collections carry the same time.
  const uint32_t tick = MetaTickCount();
  for (TRefreshableMetaCollection* items : std::initializer_list<TRefreshableMetaCollection*>{
           FFields.get(), FIndices.get(), FChecks.get(), FTriggers.get(), FForeignKeys.get()}) {
    items->RefreshTickFull = tick;
    items->RefreshTickNames = tick;
  }
}

std::string TMSTable::GetDropSQL(const std::string& name) const {
  return "DROP TABLE " + BracketName(Schema()) + "." + BracketName(name.empty() ? GetName() : name) + "\r\nGO";
}

// Gives, for example, 'schema', N'dbo', 'table', N'T'. The current name is used whatever name is
// passed.
std::string TMSTable::GetExtPropArgs(const std::string&) const {
  TMSDatabase* db = Database();
  return "'" + (db ? db->GetOwnerWord() : std::string("schema")) + "', " + NQuoted(Schema()) + ", 'table', " +
         NQuoted(GetName());
}

// Only the comment is scripted here. Changes to columns, keys and the like are added by
// GetChangesSQL.
std::string TMSTable::GetAlterSQL(const std::string& oldName) const {
  if (SupportsExtendedProperties(ServerVersion()) && AspectChanged(0)) return GetCommentSQL(oldName, false);
  return {};
}

// Joins one SELECT per kind of dependency with UNION, which also removes duplicate rows. The
// branches must keep the same seven columns in the same order. onobj is 1 in just one branch, for
// keys that refer to this table; the others list what the table itself uses.
std::string TMSTable::DependenciesSQL() const {
  const int v = ServerVersion();
  const bool sql2005 = IsSQL2005OrLater(v);
  auto O = [v](const std::string& a, const std::string& x) { return ObjectJoinText(v, a, x); };
  auto S = [v](const std::string& a, const std::string& b) { return SchemaJoinText(v, a, b); };
  const std::string P = sql2005 ? "parent_object_id" : "parent_obj";
  const std::string W = " WHERE u.name = " + NQuoted(Schema()) + " AND o.name = " + NQuoted(GetName());
  // Default objects bound to a column. A parent of 0 sets them apart from default constraints,
  // which have the table as parent and belong to it.
  std::string sql =
      "SELECT do.name, do.type, du.name AS usrname, c.name AS depcolname, CAST(0 AS bit) AS onobj, CAST('' AS "
      "sysname) AS parname, CAST('' AS sysname) AS colname FROM syscolumns c INNER" +
      O("o", "c.id") + " INNER" + S("u", "o") + " INNER" + O("do", "c.cdefault AND do." + P + " = 0") + " INNER" +
      S("du", "do") + W;
  // Rules bound to a column.
  sql +=
      " UNION SELECT do.name, do.type, du.name AS usrname, c.name AS depcolname, CAST(0 AS bit) AS onobj, CAST('' AS "
      "sysname) AS parname, CAST('' AS sysname) AS colname FROM syscolumns c INNER" +
      O("o", "c.id") + " INNER" + S("u", "o") + " INNER" + O("do", "c.domain") + " INNER" + S("du", "do") + W;
  // Foreign keys that refer to this table: parname is the table that holds the key, depcolname the
  // column of this table it points to. A key over two columns gives two rows.
  sql +=
      " UNION SELECT do.name, do.type, du.name AS usrname, c.name AS depcolname, CAST(1 AS bit) AS onobj, t.name AS "
      "parname, CAST('' AS sysname) AS colname FROM syscolumns c INNER" +
      O("o", "c.id") + " INNER" + S("u", "o") +
      " INNER JOIN sysforeignkeys k ON k.rkeyid = c.id AND k.rkey = c.colid INNER" + O("do", "k.constid") + " INNER" +
      S("du", "do") + " INNER" + O("t", "do." + P) + W;
  // The opposite direction: tables that this table's own keys refer to, with the referenced column
  // in colname.
  sql +=
      " UNION SELECT do.name, do.type, du.name AS usrname, CAST('' AS sysname) AS depcolname, CAST(0 AS bit) AS "
      "onobj, CAST('' AS sysname) AS parname, c.name AS colname FROM sysforeignkeys k INNER" +
      O("o", "k.fkeyid") + " INNER JOIN syscolumns c ON k.rkeyid = c.id AND k.rkey = c.colid INNER" + S("u", "o") +
      " INNER" + O("do", "k.rkeyid") + " INNER" + S("du", "do") + W;
  // User-defined types of the columns. A built-in type such as int has two equal ids and is left
  // out by the comparison. Types are no objects and have no type code in the catalog, so 'T' is
  // supplied here, and 'dbo' as owner before SQL Server 2005.
  sql += std::string(" UNION SELECT t.name, CAST('T' AS char(2)) AS type, ") +
         (sql2005 ? "tu.name" : "CAST('dbo' AS sysname)") +
         " AS usrname, c.name AS depcolname, CAST(0 AS bit) AS onobj, CAST('' AS sysname) AS parname, CAST('' AS "
         "sysname) AS colname FROM syscolumns c INNER" +
         O("o", "c.id") + " INNER" + S("u", "o") +
         (sql2005 ? " INNER JOIN sys.types t ON c.xusertype = t.user_type_id AND t.system_type_id <> t.user_type_id "
                    "INNER JOIN sys.schemas tu ON tu.schema_id = t.schema_id"
                  : " INNER JOIN systypes t ON c.xusertype = t.xusertype AND t.xtype <> t.xusertype") +
         W;
  // The XML schema collections of the columns, of this table in its schema.
  if (sql2005)
    sql +=
        " UNION SELECT xs.name, CAST('XC' as sysname) as type, du.name AS usrname, c.name AS depcolname, CAST(0 AS "
        "bit) AS onobj, CAST('' AS sysname) AS parname, CAST('' AS sysname) AS colname FROM sys.columns c INNER JOIN "
        "sys.objects do ON do.object_id = c.object_id INNER JOIN sys.schemas os ON os.schema_id = do.schema_id INNER "
        "JOIN sys.xml_schema_collections xs ON xs.xml_collection_id = c.xml_collection_id INNER JOIN sys.schemas du "
        "ON du.schema_id = xs.schema_id WHERE do.name = " +
        NQuoted(GetName()) + " AND os.name = " + NQuoted(Schema());
  return sql;
}

void TMSTable::GetDependencies(TMSDependencyList& usedBy, TMSDependencyList& uses) {
  // The base call goes first: it is the one that receives the two lists, which the query below is
  // not given.
  TMSBaseItem::GetDependencies(usedBy, uses);
  if (!HasDependencies()) return;
  RunDependencyQuery(DependenciesSQL());
}

void TMSTable::Assign(const TPersistent& source) {
  TMSBaseItem::Assign(source);
  auto* src = dynamic_cast<const TMSTable*>(&source);
  // A source of another class gives just what the base Assign takes. Unlike in the setters above,
  // no aspect is marked here for the collections.
  if (!src || src == this) return;
  FileGroup = src->FileGroup;
  TextFileGroup = src->TextFileGroup;
  FFields->Assign(*src->FFields);
  FIndices->Assign(*src->FIndices);
  FChecks->Assign(*src->FChecks);
  FTriggers->Assign(*src->FTriggers);
  FForeignKeys->Assign(*src->FForeignKeys);
}

// ---------------------------------------------------------------------------------------
// TMSTables

std::string TMSTables::GetRefreshSQL(const std::string& name, const std::string& owner) const {
  // The query depends on the version, but the column names agree, so LoadFromDataSet can read
  // either form.
  const int v = ServerVersion();
  std::string sql;
  if (IsSQL2005OrLater(v)) {
    // A table has an index row with id 0 (a heap) or 1 (a clustered index), not both, so index_id
    // <= 1 finds the one row whose data space is the table's. That space may be a partition
    // scheme, and partcol then names its column.
    sql = "SELECT o.object_id AS id, o.name, g.name AS groupname, tg.name AS textgroup, u.name AS owner, o.type, " +
          CommentValueText(v) +
          " AS cmt, pr.name AS principal, COL_NAME(o.object_id, ic.column_id) AS partcol FROM sys.tables o INNER JOIN "
          "sys.schemas u ON u.schema_id = o.schema_id LEFT OUTER JOIN sys.indexes i ON i.object_id = o.object_id AND "
          "i.index_id <= 1 LEFT OUTER JOIN sys.data_spaces g ON g.data_space_id = i.data_space_id LEFT OUTER JOIN "
          "sys.data_spaces tg ON tg.data_space_id = o.lob_data_space_id LEFT OUTER JOIN sys.database_principals pr ON "
          "pr.principal_id = o.principal_id LEFT OUTER JOIN sys.index_columns ic ON ic.object_id = o.object_id AND "
          "ic.index_id <= 1 AND ic.partition_ordinal > 0 LEFT OUTER JOIN sys.extended_properties p ON p.major_id = "
          "o.object_id AND p.minor_id = 0 AND p.name = 'MS_Description'";
  } else {
    sql = "SELECT o.id, o.name, g.groupname, tg.groupname AS textgroup, u.name AS owner, o.type";
    if (IsSQL2000OrLater(v)) sql += ", " + CommentValueText(v) + " AS cmt";
    // The same with the older catalog: the entry below 2 gives the table's file group, and the
    // entry 255, present for tables with text or image data, gives the group of that data.
    sql +=
        " FROM sysobjects o LEFT OUTER JOIN sysindexes i ON o.id = i.id AND i.indid < 2 LEFT OUTER JOIN "
        "sysfilegroups g ON g.groupid = i.groupid LEFT OUTER JOIN sysindexes ti ON o.id = ti.id AND ti.indid = 255 "
        "LEFT OUTER JOIN sysfilegroups tg ON tg.groupid = ti.groupid INNER JOIN sysusers u ON u.uid = o.uid";
    if (IsSQL2000OrLater(v)) sql += CommentJoinText(v, "o.id", "0", 0);
  }
  if (!name.empty())
    sql += " WHERE o.name = " + NQuoted(name) + " AND u.name = " + NQuoted(owner);
  else
    sql += " WHERE o.type in ('U', 'S') ORDER BY o.name, u.name";
  return sql + " OPTION (ROBUST PLAN)";
}

TMSBaseObject* TMSTables::LoadItemFromDataSet(TDataSet& row, bool namesOnly) {
  TMSBaseObject* item = TMSBaseObjCollection::LoadItemFromDataSet(row, namesOnly);
  // dtproperties is listed as a user table although SQL Server's diagram tools create it, so it is
  // recognized by its name.
  item->SetIsSystem(RowText(row, "type") == "S" || item->GetName() == "dtproperties");
  return item;
}

void TMSTables::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TMSTables*>(&source))
    CopyCollectionItems(*this, *src);
  else
    TMSBaseObjCollection::Assign(source);
}

// The order matters: tables, then columns, indexes and their parts, checks, triggers with their
// text, and foreign keys. The passes that need several of these follow, and the change marks are
// cleared last.
void TMSTables::DoRefresh() {
  TMSBaseObjCollection::DoRefresh();
  TMSDatabase* db = Database();
  // With no table there is nothing to hand rows to, and GetItem(0) below needs at least one.
  if (Count() == 0 || !db) return;
  for (int i = 0; i < Count(); ++i) {
    TMSTable* t = GetItem(i);
    for (TMSSubObjectKind k : {TMSSubObjectKind::Fields, TMSSubObjectKind::Indices, TMSSubObjectKind::Checks,
                               TMSSubObjectKind::Triggers, TMSSubObjectKind::ForeignKeys}) {
      TMSBaseSubObjCollection* items = t->SubCollection(k);
      // Rows are added to the collections below, so anything left in them would show up twice.
      items->Clear();
      items->LoadPosition = 0;
      items->LastMerged = nullptr;
    }
  }

  // Each query returns the rows of every table in table order: the table of a row is
  // looked for first where the previous row's was.
  TMSTable* first = GetItem(0);
  // Runs a query and passes each row to its table. With tables A and B and the rows A, A, B, the
  // search starts at 0, 0 and 0 and then goes on from 1. A row whose table is not in the list is
  // dropped and leaves the starting point where it was.
  auto route = [&](const std::string& sql, const std::function<void(TMSTable&, TDataSet&)>& handle) {
    int hint = 0;
    db->RunQuery(sql, [&](TDataSet& row) {
      const int at = IndexOfMetaItemNear(*this, RowText(row, "tblname"), RowText(row, "uname"), hint);
      if (at < 0) return;
      hint = at;
      handle(*GetItem(at), row);
    });
  };
  // The first table merely lends its collection to build the query; with empty names it covers all
  // tables.
  auto intoCollection = [&](TMSSubObjectKind kind) {
    route(first->SubCollection(kind)->GetRefreshSQL("", ""),
          [kind](TMSTable& t, TDataSet& row) { t.SubCollection(kind)->LoadItemFromDataSet(row, false); });
  };
  intoCollection(TMSSubObjectKind::Fields);
  intoCollection(TMSSubObjectKind::Indices);
  // Needs the indexes to be loaded, as each row is a column to add to one of them. A row for an
  // unknown index is skipped.
  route(IndexColumnsSQL(first->Indices(), "", true), [](TMSTable& t, TDataSet& row) {
    const int at = t.Indices().IndexOfQualifiedName(RowText(row, "indname"));
    if (at >= 0) t.Indices().GetItem(at)->AddPartFromDataSet(row);
  });
  // Has to wait for the loop above to fill in the columns of the indexes. KeyWrittenApart later
  // compares the key flags of the columns with these indexes.
  for (int i = 0; i < Count(); ++i) GetItem(i)->Indices().ApplyKeyFlags();
  intoCollection(TMSSubObjectKind::Checks);
  intoCollection(TMSSubObjectKind::Triggers);
  // Before SQL Server 2005 the text of a trigger comes in pieces over several rows, which are
  // appended in the order they arrive to the triggers loaded just before.
  if (!IsSQL2005OrLater(ServerVersion()))
    db->RunQuery(GetDefinitionChunksSQL(first->Triggers(), "", ""), [this](TDataSet& row) {
      TMSTable* t = Find(RowText(row, "tbl"), RowText(row, "owner"));
      TMSTrigger* trigger = t ? t->Triggers().FindByName(RowText(row, "name")) : nullptr;
      if (trigger) trigger->AppendDefinitionChunk(row);
    });
  intoCollection(TMSSubObjectKind::ForeignKeys);

  const uint32_t tick = MetaTickCount();
  for (int i = 0; i < Count(); ++i) {
    TMSTable* t = GetItem(i);
    for (TMSSubObjectKind k : {TMSSubObjectKind::Fields, TMSSubObjectKind::Indices, TMSSubObjectKind::Checks,
                               TMSSubObjectKind::Triggers, TMSSubObjectKind::ForeignKeys})
      StampRefreshed(*t->SubCollection(k), tick);
    // Adding parts row by row is loading, not editing, so the mark it may have left is taken back.
    for (int j = 0; j < t->Indices().Count(); ++j) t->Indices().GetItem(j)->Parts().SetModified(false);
    // Parsed only now, when the last piece of the definition has been appended.
    for (int j = 0; j < t->Triggers().Count(); ++j) t->Triggers().GetItem(j)->ParseDefinition();
  }
  // A pass of its own, since a key may refer to a table further down the list, whose columns have
  // to be loaded first.
  for (int i = 0; i < Count(); ++i)
    for (int j = 0; j < GetItem(i)->ForeignKeys().Count(); ++j)
      GetItem(i)->ForeignKeys().GetItem(j)->ResolveForeignFieldNames();
  // Comes after the passes above, so that whatever they set on the sub-objects does not count as a
  // change by the user.
  for (int i = 0; i < Count(); ++i) {
    TMSTable* t = GetItem(i);
    for (TMSSubObjectKind k : {TMSSubObjectKind::Fields, TMSSubObjectKind::Indices, TMSSubObjectKind::Checks,
                               TMSSubObjectKind::Triggers, TMSSubObjectKind::ForeignKeys}) {
      TMSBaseSubObjCollection* items = t->SubCollection(k);
      for (int j = 0; j < items->Count(); ++j) items->GetItem(j)->ResetChangeFlags();
    }
  }
  SetModified(false);
}

// The table is built once, on the first call, and extends the one of the base class. The five
// collections are handed out as the objects the table owns, so a change made through a property
// acts on the table itself.
const TPropTable* TMSTable::Published() const {
  using T = TMSTable;
  using namespace msprops;
  static const TPropTable table(
      TMSBaseItem::Published(),
      {
          Comment<T>(),
          Prop::String<T>("FileGroup", &T::FileGroup),
          Prop::String<T>("PartitionColumn", &T::PartitionColumn),
          Prop::String<T>("TextFileGroup", &T::TextFileGroup),
          Prop::Object<T>("Fields", [](T& o) -> TPersistent* { return &o.Fields(); }),
          Prop::Object<T>("Indices", [](T& o) -> TPersistent* { return &o.Indices(); }),
          Prop::Object<T>("Checks", [](T& o) -> TPersistent* { return &o.Checks(); }),
          Prop::Object<T>("Triggers", [](T& o) -> TPersistent* { return &o.Triggers(); }),
          Prop::Object<T>("ForeignKeys", [](T& o) -> TPersistent* { return &o.ForeignKeys(); }),
      });
  return &table;
}
