/*
 * Loads the indexes, key constraints and statistics of a table or view from the SQL Server
 * catalogue and writes the statements that create, alter, rename and drop them. A refresh reads
 * the index rows with GetRefreshSQL and LoadFromDataSet, then the columns with the query of
 * IndexColumnsSQL. For writing, IndexSQL copies an index into a TMSIndexSpec, and GetIndexSQL
 * picks the XML, key constraint or plain form. Setters record a changed definition as aspect 1,
 * which GetAlterSQL reads. FLoadedAsConstraint keeps the form the server has while FIsConstraint
 * holds the wanted one; AcceptApplied makes them equal again.
 */
#include "MSIndices.h"

#include "DataSet.h"
#include "MSDatabase.h"
#include "MSFields.h"
#include "MSProps.h"
#include "MSSQLMeta.h"
#include "MSTables.h"
#include "MSVersion.h"
#include "MetaFunx.h"
#include "TextUtils.h"

namespace {

using O = TMSIndexOption;

// The WITH clause: the option lines in their fixed order.
std::string IndexOptionsText(int version, const TMSIndexSpec& s) {
  const bool options2005 = SupportsIndexOptions(version);
  std::vector<std::string> lines;
  // From 2005 on an option is written as a pair, \"PAD_INDEX = ON\"; before that it is the bare
  // word PAD_INDEX, which can only switch something on. An option that is off therefore leaves no
  // line in the older form.
  auto named = [&](const char* option, bool flag) {
    if (options2005)
      lines.push_back(std::string(option) + (flag ? " = ON" : " = OFF"));
    else if (flag)
      lines.emplace_back(option);
  };
  const bool has = true;
  if (HasIndexOption(s.Options, O::msiopPadIndex)) named("PAD_INDEX", has);
  // A fill factor of 0 is the server's default and is not written. The number has the same form on
  // all versions, so it does not go through the lambda.
  if (s.FillFactor > 0) lines.push_back("FILLFACTOR = " + std::to_string(s.FillFactor));
  // Duplicate keys can be ignored only where keys must be unique. A unique index states the option
  // even when it is off, if the version can say OFF.
  if (!s.IsXML && s.Unique) named("IGNORE_DUP_KEY", HasIndexOption(s.Options, O::msiopIgnoreDupKey));
  if (!s.IsConstraint && HasIndexOption(s.Options, O::msiopDropExisting)) named("DROP_EXISTING", has);
  if (HasIndexOption(s.Options, O::msiopStatisticsNoRecompute)) named("STATISTICS_NORECOMPUTE", has);
  if (SupportsSortInTempDB(version) && !s.IsConstraint && HasIndexOption(s.Options, O::msiopSortInTempDB))
    named("SORT_IN_TEMPDB", has);
  if (options2005 && !s.IsXML && !s.IsConstraint && HasIndexOption(s.Options, O::msiopOnline)) named("ONLINE", has);
  // The server allows row and page locks by default, so only a missing bit is written, as OFF. A
  // spec with Options 0 gets both lines on 2005 and later.
  if (options2005 && !HasIndexOption(s.Options, O::msiopRowLock)) named("ALLOW_ROW_LOCKS", false);
  if (options2005 && !HasIndexOption(s.Options, O::msiopPageLock)) named("ALLOW_PAGE_LOCKS", false);
  if (options2005 && !s.IsConstraint && s.MaxDOP >= 0) lines.push_back("MAXDOP = " + std::to_string(s.MaxDOP));
  if (lines.empty()) return {};
  for (auto& l : lines) l = "    " + l;
  const std::string joined = JoinStrings(lines, ",\r\n");
  return options2005 ? "\r\nWITH (\r\n" + joined + ")" : "\r\nWITH\r\n" + joined;
}

std::string FileGroupText(const TMSIndexSpec& s) {
  if (s.FileGroup.empty()) return {};
  std::string text = "\r\n    ON " + BracketName(s.FileGroup);
  if (!s.PartitionColumn.empty()) text += "(" + BracketName(s.PartitionColumn) + ")";
  return text;
}

// T-SQL wants the clauses in the order key columns, INCLUDE, WITH, ON. The tail is built from its
// end, so INCLUDE has to be put in front of the options and the file group.
std::string CreateIndexText(int version, const TMSIndexSpec& s) {
  std::string tail = IndexOptionsText(version, s) + FileGroupText(s);
  const std::string kind = std::string(s.Unique ? " UNIQUE" : "") + " " + (s.Clustered ? "CLUSTERED" : "NONCLUSTERED");
  if (SupportsIncludedColumns(version) && !s.IncludedColumns.empty())
    tail = "\r\n    INCLUDE (" + s.IncludedColumns + ")" + tail;
  return "CREATE" + kind + " INDEX " + BracketName(s.Name) + " ON " + OwnerQualifiedName(s.Table, s.Owner, false) +
         "\r\n    (" + s.KeyColumns + ")" + tail + "\r\nGO";
}

// A spec that names a primary XML index makes a secondary one, which needs USING XML INDEX and
// FOR; an empty name makes the primary one. No file group is written, since the statement has no
// ON clause for it.
std::string CreateXMLIndexText(int version, const TMSIndexSpec& s) {
  std::string tail = IndexOptionsText(version, s);
  std::string kind;
  if (!s.PrimaryXMLIndex.empty()) {
    // Indexed by the enum's value, so the words must stay in the order value, path, property.
    static const char* const kFor[] = {"VALUE", "PATH", "PROPERTY"};
    tail = "\r\nUSING XML INDEX " + BracketName(s.PrimaryXMLIndex) + " FOR " +
           kFor[static_cast<int>(s.SecondaryXMLType)] + tail;
    kind = " XML";
  } else {
    kind = " PRIMARY XML";
  }
  return "CREATE" + kind + " INDEX " + BracketName(s.Name) + " ON " + BracketPath(s.Owner, s.Table, "") + "\r\n    (" +
         s.KeyColumns + ")" + tail + "\r\nGO";
}

// With a blank name the CONSTRAINT part is left out and the server names the key itself. Versions
// without the option list accept only the fill factor on a key constraint.
std::string KeyConstraintText(int version, const TMSIndexSpec& s) {
  const std::string clause = std::string(s.Primary ? "PRIMARY KEY" : "UNIQUE") +
                             (s.Clustered ? " CLUSTERED" : " NONCLUSTERED") + " (" + s.KeyColumns + ")";
  std::string text =
      Trim(s.Name).empty() ? "ADD " + clause : "ADD CONSTRAINT " + BracketName(s.Name) + " \r\n    " + clause;
  if (SupportsIndexOptions(version))
    text += IndexOptionsText(version, s);
  else if (s.FillFactor != 0)
    text += "\r\n    WITH FILLFACTOR = " + std::to_string(s.FillFactor);
  text += FileGroupText(s);
  return "ALTER TABLE " + OwnerQualifiedName(s.Table, s.Owner, false) + "\r\n    " + text + "\r\nGO";
}

}  // namespace

// The order of the tests matters: XML first, then a primary key even if IsConstraint is not set. A
// unique index with a blank name also becomes a constraint, because CREATE INDEX needs a name and
// ALTER TABLE ADD UNIQUE does not. Without a database the version is taken as 0.
std::string GetIndexSQL(const TMSDatabase* database, const TMSIndexSpec& spec) {
  const int version = database ? database->GetServerVersion() : 0;
  if (spec.IsXML) return CreateXMLIndexText(version, spec);
  if (spec.Primary) return KeyConstraintText(version, spec);
  if (spec.Unique && (spec.IsConstraint || Trim(spec.Name).empty())) return KeyConstraintText(version, spec);
  return CreateIndexText(version, spec);
}

// Returns one row per column, for one index, for all indexes of the owner or for all tables. Index
// and table names are selected only where rows of several of them come mixed, since the reader
// then needs them to find the right index.
std::string IndexColumnsSQL(const TMSIndices& indices, const std::string& indexName, bool allTables) {
  const int v = indices.ServerVersion();
  const bool sql2005 = IsSQL2005OrLater(v);
  std::string sql;
  if (!indexName.empty())
    sql = "SELECT c.name";
  else if (allTables)
    sql = "SELECT c.name, i.name AS indname, t.name AS tblname, u.name AS uname";
  else
    sql = "SELECT c.name, i.name AS indname";
  if (sql2005) {
    sql +=
        ", k.is_descending_key, k.is_included_column, k.partition_ordinal FROM sys.index_columns k INNER JOIN "
        "sys.indexes i ON k.object_id = i.object_id and k.index_id = i.index_id INNER JOIN syscolumns c ON "
        "k.object_id = c.id AND k.column_id = c.colid INNER JOIN sys.objects t ON k.object_id = t.object_id";
  } else {
    // Descending keys came with SQL Server 2000. Below that the column dsc does not exist in the
    // result, and AddPartFromDataSet tests the version before it reads it.
    if (IsSQL2000OrLater(v)) sql += ", indexkey_property(k.id, k.indid, k.keyno, 'isdescending') AS dsc";
    sql +=
        " FROM sysindexkeys k INNER JOIN sysindexes i ON k.id = i.id and k.indid = i.indid INNER JOIN syscolumns c "
        "ON k.id = c.id AND k.colid = c.colid INNER JOIN sysobjects t ON k.id = t.id";
  }
  sql += " INNER" + SchemaJoinText(v, "u", "t");
  // Included columns have key_ordinal 0 and so come before the keys. KeyColumnsText and
  // IncludedColumnsText separate the two by their flag, so only the order within each group
  // counts.
  const std::string order = sql2005 ? "k.key_ordinal, k.index_column_id" : "k.keyno";
  if (allTables) {
    sql += " ORDER BY t.name, u.name, i.name, " + order;
  } else {
    TMSBaseItem* owner = indices.ParentItem();
    sql += " AND t.name = " + NQuoted(owner ? owner->GetName() : std::string()) +
           " AND u.name = " + NQuoted(owner ? owner->Schema() : std::string());
    if (!indexName.empty())
      sql += " AND i.name = " + NQuoted(indexName) + " ORDER BY " + order;
    else
      sql += " ORDER BY i.name, " + order;
  }
  return sql + " OPTION (ROBUST PLAN)";
}

// ---------------------------------------------------------------------------------------
// Parts

void TMSIndexPart::SetFieldName(const std::string& value) {
  if (value == FFieldName) return;
  FFieldName = value;
  FModified = true;
}

void TMSIndexPart::SetOrder(TMSIndexOrder value) {
  if (value == FOrder) return;
  FOrder = value;
  FModified = true;
}

void TMSIndexPart::SetIsIncluded(bool value) {
  if (value == FIsIncluded) return;
  FIsIncluded = value;
  FModified = true;
}

void TMSIndexPart::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TMSIndexPart*>(&source)) {
    FFieldName = src->FFieldName;
    FOrder = src->FOrder;
    FIsIncluded = src->FIsIncluded;
    FModified = src->FModified;
    return;
  }
  TCollectionItem::Assign(source);
}

bool TMSIndexParts::GetModified() const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Modified()) return true;
  return false;
}

// Only clearing is passed on to the parts. A part becomes modified through its own setters, so a
// call with true does nothing.
void TMSIndexParts::SetModified(bool value) {
  if (value) return;
  for (int i = 0; i < Count(); ++i) Items(i)->SetModified(false);
}

int TMSIndexParts::IndexOfField(const std::string& fieldName) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->FieldName() == fieldName) return i;
  return -1;
}

void TMSIndexParts::Assign(const TPersistent& source) {
  auto* src = dynamic_cast<const TMSIndexParts*>(&source);
  if (!src) {
    TCollection::Assign(source);
    return;
  }
  // Without this test, Clear would empty the source before it is copied.
  if (src == this) return;
  BeginUpdate();
  Clear();
  for (int i = 0; i < src->Count(); ++i) Add()->Assign(*src->Items(i));
  EndUpdate();
}

// ---------------------------------------------------------------------------------------
// TMSIndex

TMSIndex::TMSIndex() : FParts(this) {}

TMSIndex::~TMSIndex() = default;

std::string TMSIndex::OwnerSchema() const {
  TMSBaseItem* parent = Parent();
  return parent ? parent->Schema() : Schema();
}

std::string TMSIndex::OwnerName() const {
  TMSBaseItem* parent = Parent();
  return parent ? parent->GetName() : std::string();
}

bool TMSIndex::OwnerIsTable() const {
  return dynamic_cast<TMSTable*>(Parent()) != nullptr;
}

void TMSIndex::Changed() {
  SetChanged(1);
}

// Makes the setters that do nothing but store: an equal value records no change, another one is
// stored and marks the definition as changed. Clustered, Primary and Parts have setters of their
// own below because they follow further rules.
#define TV_INDEX_SETTER(Name, Type, Member) \
  void TMSIndex::Set##Name(Type value) {    \
    if (value == Member) return;            \
    Member = value;                         \
    Changed();                              \
  }
TV_INDEX_SETTER(FileGroup, const std::string&, FFileGroup)
TV_INDEX_SETTER(FillFactor, uint16_t, FFillFactor)
TV_INDEX_SETTER(IsConstraint, bool, FIsConstraint)
TV_INDEX_SETTER(Options, TMSIndexOptions, FOptions)
TV_INDEX_SETTER(Unique, bool, FUnique)
TV_INDEX_SETTER(MaxDOP, int, FMaxDOP)
TV_INDEX_SETTER(IsXML, bool, FIsXML)
TV_INDEX_SETTER(PrimaryXMLIndex, const std::string&, FPrimaryXMLIndex)
TV_INDEX_SETTER(SecondaryXMLType, TMSSecondaryXMLIndexType, FSecondaryXMLType)
TV_INDEX_SETTER(PartitionColumn, const std::string&, FPartitionColumn)
#undef TV_INDEX_SETTER

void TMSIndex::SetClustered(bool value) {
  // Set before the comparison, so that confirming the present value also counts as a choice:
  // SetClustered(false) on a nonclustered index followed by SetPrimary(true) leaves it
  // nonclustered.
  FClusteredSetExplicitly = true;
  if (value == FClustered) return;
  FClustered = value;
  Changed();
}

void TMSIndex::SetPrimary(bool value) {
  if (value == FPrimary) return;
  FPrimary = value;
  // The server makes a primary key clustered unless told otherwise, and the same holds here until
  // a caller has chosen. The member is written directly, because SetClustered would record this
  // default as a choice.
  if (value && !FClusteredSetExplicitly) FClustered = true;
  Changed();
}

void TMSIndex::SetParts(const TMSIndexParts& value) {
  if (&value == &FParts) return;
  FParts.Assign(value);
  Changed();
}

std::string TMSIndex::KeyColumnsText(bool quote) const {
  const bool included2005 = SupportsIncludedColumns(ServerVersion());
  std::vector<std::string> items;
  for (int i = 0; i < FParts.Count(); ++i) {
    const TMSIndexPart* part = FParts.Items(i);
    // A part is left out only where IncludedColumnsText lists it. For XML indexes, constraints and
    // versions without INCLUDE that method returns nothing and the part is written as a key, so
    // the two conditions must be changed together or a column is lost or written twice.
    if (included2005 && part->IsIncluded() && !FIsXML && !FIsConstraint) continue;
    std::string item = quote ? BracketName(part->FieldName()) : part->FieldName();
    if (!FIsXML && part->Order() == TMSIndexOrder::msioDescending) item += " DESC";
    items.push_back(std::move(item));
  }
  return JoinStrings(items, ", ");
}

std::string TMSIndex::IncludedColumnsText(bool quote) const {
  if (!SupportsIncludedColumns(ServerVersion()) || FIsXML || FIsConstraint) return {};
  std::vector<std::string> items;
  for (int i = 0; i < FParts.Count(); ++i) {
    const TMSIndexPart* part = FParts.Items(i);
    if (part->IsIncluded()) items.push_back(quote ? BracketName(part->FieldName()) : part->FieldName());
  }
  return JoinStrings(items, ", ");
}

// A name counts as given by the server when it is PK__ or UQ__, then the table's full name, two
// underscores and at least one more character. For a table Orders, PK__Orders__3B75D760 matches
// and PK__Orders__ does not.
bool TMSIndex::IsSystemNamedConstraint() const {
  const std::string& name = FName;
  for (const char* kind : {"PK__", "UQ__"}) {
    const std::string prefix = kind + OwnerName() + "__";
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

std::string TMSIndex::IndexSQL(const std::string& name) const {
  if (IsStatistics)
    return "CREATE STATISTICS " + BracketName(name) + " ON " + BracketPath(OwnerSchema(), OwnerName(), "") + "\r\n  (" +
           KeyColumnsText(true) + ")" +
           (HasIndexOption(FOptions, O::msiopStatisticsNoRecompute) ? " NORECOMPUTE" : "") + "\r\nGO";
  TMSIndexSpec s;
  s.Name = name;
  s.Owner = OwnerSchema();
  s.Table = OwnerName();
  s.KeyColumns = KeyColumnsText(true);
  s.IncludedColumns = IncludedColumnsText(true);
  s.FileGroup = FFileGroup;
  s.PartitionColumn = FPartitionColumn;
  s.PrimaryXMLIndex = FPrimaryXMLIndex;
  s.Options = FOptions;
  s.FillFactor = FFillFactor;
  s.MaxDOP = FMaxDOP;
  s.IsConstraint = FIsConstraint;
  s.Clustered = FClustered;
  s.Primary = FPrimary;
  s.Unique = FUnique;
  s.IsXML = FIsXML;
  s.SecondaryXMLType = FSecondaryXMLType;
  return GetIndexSQL(Database(), s);
}

// The constraint clause without ALTER TABLE around it. UNIQUE is nonclustered by default and needs
// no word for that, while PRIMARY KEY is clustered by default and has to say NONCLUSTERED. A name
// given by the server is left out, so the server picks a new one.
std::string TMSIndex::InlineConstraintText() const {
  const std::string clustering = FClustered ? " CLUSTERED" : FPrimary ? " NONCLUSTERED" : "";
  const std::string clause =
      std::string(FPrimary ? "PRIMARY KEY" : "UNIQUE") + clustering + " (" + KeyColumnsText(true) + ")";
  if (FName.empty() || IsSystemNamedConstraint()) return clause;
  return "CONSTRAINT " + BracketName(FName) + " " + clause;
}

std::string TMSIndex::GetCreateSQL() const {
  // The comment statement addresses the key by its name, so with a comment even a name the server
  // gave has to be written out.
  if (SupportsExtendedProperties(ServerVersion()) && !Trim(GetComment()).empty())
    return IndexSQL(FName) + "\r\n\r\n" + GetCommentSQL(FName, true);
  // The server names a key again that it named itself.
  return IndexSQL(IsSystemNamedConstraint() ? std::string() : FName);
}

std::string TMSIndex::GetDropSQL(const std::string& name) const {
  const std::string n = name.empty() ? FName : name;
  // The form on the server decides, not the wanted one: after IsConstraint is switched off, the
  // old key can still be removed only through ALTER TABLE.
  if (FLoadedAsConstraint)
    return "ALTER TABLE " + BracketPath(OwnerSchema(), OwnerName(), "") + "\r\nDROP CONSTRAINT " + BracketName(n) +
           "\r\nGO";
  // Statistics are dropped as table.statistics on every version (DROP STATISTICS has no ON form).
  if (IsStatistics) return "DROP STATISTICS " + BracketPath(OwnerSchema(), OwnerName(), n) + "\r\nGO";
  if (SupportsDropIndexOn(ServerVersion()))
    return "DROP INDEX " + BracketName(n) + " ON " + BracketPath(OwnerSchema(), OwnerName(), "") + "\r\nGO";
  return "DROP INDEX " + BracketPath(OwnerSchema(), OwnerName(), n) + "\r\nGO";
}

std::string TMSIndex::GetAlterSQL(const std::string& oldName) const {
  // The index is dropped under its old name and created under its present one, so a rename is done
  // along the way. GetCreateSQL also writes the comment again, since the drop removes it with the
  // index. If only the comment changed, the index itself is not touched.
  if (AspectChanged(1)) {
    if (oldName == FName && HasIndexOption(FOptions, O::msiopDropExisting)) return GetCreateSQL();
    return GetDropSQL(oldName) + "\r\n\r\n" + GetCreateSQL();
  }
  if (IsSQL2000OrLater(ServerVersion()) && AspectChanged(0)) return GetCommentSQL(oldName, false);
  return {};
}

std::string TMSIndex::GetRenameSQL(const std::string& oldName) const {
  if (FLoadedAsConstraint) return TMSBaseSubItem::GetRenameSQL(oldName);
  // sp_rename takes the old name as a bracketed path but the new one bare; brackets there would
  // become part of the name.
  return "EXEC sp_rename " + NQuoted(BracketPath(OwnerSchema(), OwnerName(), oldName)) + ", " + NQuoted(FName) +
         ", 'INDEX'\r\nGO";
}

std::string TMSIndex::GetExtPropArgs(const std::string& name) const {
  TMSDatabase* db = Database();
  return "'" + (db ? db->GetOwnerWord() : std::string("schema")) + "', " + NQuoted(OwnerSchema()) + ", " +
         (OwnerIsTable() ? "'table'" : "'view'") + ", " + NQuoted(OwnerName()) + ", " +
         (FIsConstraint ? "'constraint'" : "'index'") + ", " + NQuoted(name);
}

// Appends one part from a row of IndexColumnsSQL. The setters mark the part as modified, so the
// loading code has to clear the flags when all rows are read.
void TMSIndex::AddPartFromDataSet(TDataSet& row) {
  const int v = ServerVersion();
  TMSIndexPart* part = FParts.Add();
  part->SetFieldName(RowText(row, "name"));
  if (IsSQL2005OrLater(v)) {
    if (RowBool(row, "is_descending_key")) part->SetOrder(TMSIndexOrder::msioDescending);
    part->SetIsIncluded(RowBool(row, "is_included_column"));
    if (RowInt(row, "partition_ordinal") > 0) FPartitionColumn = part->FieldName();
  } else if (IsSQL2000OrLater(v) && RowInt(row, "dsc") == 1) {
    part->SetOrder(TMSIndexOrder::msioDescending);
  }
}

// Marks the table's column as primary key or unique, but only for a key of one column: with a key
// on (a, b) neither a nor b is unique by itself. Parts must be loaded before, as they are counted
// here.
void TMSIndex::ApplyKeyFlags() const {
  if (!OwnerIsTable() || FParts.Count() != 1 || !(FPrimary || FUnique)) return;
  auto* fields = dynamic_cast<TMSFields*>(Parent()->SubCollection(TMSSubObjectKind::Fields));
  TMSField* field = fields ? fields->FindByName(FParts.Items(0)->FieldName()) : nullptr;
  if (!field || field->GetName() != FParts.Items(0)->FieldName()) return;
  // Combined with the flags the field already has, so that a second index on the same column does
  // not take away what the first one gave.
  field->LoadKeyFlags(field->IsPrimaryKey() || FPrimary, field->IsUnique() || FUnique);
}

// The members are written directly, not through the setters, so loading records no change. FName
// is not read from the row here and must already be right, because the query for the parts uses
// it.
void TMSIndex::LoadFromDataSet(TDataSet& row, bool) {
  const int v = ServerVersion();
  FSchema = OwnerSchema();
  if (IsSQL2000OrLater(v)) {
    FComment = RowText(row, "cmt");
    // The first comment belongs to the index itself, the second to the constraint of the same
    // name. The second is used only when the first is empty.
    if (FComment.empty()) FComment = RowText(row, "cmt2");
  }
  FFileGroup = RowText(row, "groupname");
  FFillFactor = static_cast<uint16_t>(RowInt(row, "OrigFillFactor"));
  IndexId = static_cast<int>(RowInt(row, "indid"));
  FPartitionColumn.clear();
  FClustered = IndexId == 1;
  FOptions = 0;
  auto option = [this](TMSIndexOption o, bool on) {
    if (on) FOptions = static_cast<TMSIndexOptions>(FOptions | IndexOption(o));
  };
  if (IsSQL2005OrLater(v)) {
    FPrimary = RowBool(row, "is_primary_key");
    FUnique = RowBool(row, "is_unique_constraint") || RowBool(row, "is_unique");
    FIsConstraint = FPrimary || RowBool(row, "is_unique_constraint");
    FIsXML = RowInt(row, "type") == 3;
    option(O::msiopIgnoreDupKey, RowBool(row, "ignore_dup_key"));
    option(O::msiopPadIndex, RowBool(row, "is_padded"));
    option(O::msiopStatisticsNoRecompute, RowBool(row, "no_recompute"));
    option(O::msiopRowLock, RowBool(row, "allow_row_locks"));
    option(O::msiopPageLock, RowBool(row, "allow_page_locks"));
    IsHypothetical = RowBool(row, "is_hypothetical");
    IsStatistics = RowBool(row, "user_created");
    IsAutoStatistics = RowBool(row, "auto_created");
    FPrimaryXMLIndex = RowText(row, "prixml");
    const std::string secondary = RowText(row, "secondary_type");
    // An index that is no secondary XML index has NULL here and falls through to sxtValue. That
    // does no harm to the text, since CreateXMLIndexText uses the type only when a primary XML
    // index is named.
    FSecondaryXMLType = secondary == "P"   ? TMSSecondaryXMLIndexType::sxtPath
                        : secondary == "R" ? TMSSecondaryXMLIndexType::sxtProperty
                                           : TMSSecondaryXMLIndexType::sxtValue;
  } else {
    // Here the flags are bits of one number. A status of 4098 is 0x1002: bit 0x2 makes the index
    // unique, 0x1000 makes it a unique constraint, and 0x800 is clear, so it is not a primary key.
    // The lock options stay unset, and IndexOptionsText does not write them for these versions.
    const int64_t status = RowInt(row, "status");
    option(O::msiopIgnoreDupKey, status & 0x1);
    FUnique = (status & 0x2) != 0;
    IsHypothetical = (status & 0x20) != 0;
    IsStatistics = (status & 0x40) != 0;
    option(O::msiopPadIndex, status & 0x100);
    FPrimary = (status & 0x800) != 0;
    FIsConstraint = FPrimary;
    if (status & 0x1000) FIsConstraint = FUnique = true;
    IsAutoStatistics = (status & 0x800000) != 0;
    option(O::msiopStatisticsNoRecompute, status & 0x1000000);
    FIsXML = false;
    FPrimaryXMLIndex.clear();
    FSecondaryXMLType = TMSSecondaryXMLIndexType::sxtValue;
  }
  FLoadedAsConstraint = FIsConstraint;
  FParts.Clear();
  // In a bulk load the parts stay empty here, so that one query can bring the columns of many
  // indexes, as LoadAllParts does. Otherwise the index asks for its own columns.
  if (!IsBulkLoading())
    if (auto* indices = dynamic_cast<TMSIndices*>(GetCollection()); indices && Database()) {
      Database()->RunQuery(IndexColumnsSQL(*indices, FName, false), [this](TDataSet& r) { AddPartFromDataSet(r); });
      ApplyKeyFlags();
    }
  FParts.SetModified(false);
  // Clustering read from the server is not a caller's choice, so a later SetPrimary(true) may
  // still apply its default.
  FClusteredSetExplicitly = false;
}

bool TMSIndex::GetModified() const {
  return TMSBaseSubItem::GetModified() || FParts.GetModified();
}

void TMSIndex::SetModified(bool value) {
  TMSBaseSubItem::SetModified(value);
  if (!value) FParts.SetModified(false);
}

void TMSIndex::AcceptApplied() {
  TMSBaseSubItem::AcceptApplied();
  FClusteredSetExplicitly = false;
  FLoadedAsConstraint = FIsConstraint;
  FParts.SetModified(false);
}

void TMSIndex::Assign(const TPersistent& source) {
  TMSBaseSubItem::Assign(source);
  auto* src = dynamic_cast<const TMSIndex*>(&source);
  if (!src) return;
  FParts.Assign(src->FParts);
  FFileGroup = src->FFileGroup;
  FFillFactor = src->FFillFactor;
  FClustered = src->FClustered;
  FOptions = src->FOptions;
  FPrimary = src->FPrimary;
  FUnique = src->FUnique;
  FIsConstraint = src->FIsConstraint;
  FLoadedAsConstraint = src->FLoadedAsConstraint;
  IndexId = src->IndexId;
  IsHypothetical = src->IsHypothetical;
  IsStatistics = src->IsStatistics;
  IsAutoStatistics = src->IsAutoStatistics;
}

void TMSIndex::BeforeDestruction() {
  // An index never loaded does not know whether the server has it as a constraint, and GetDropSQL
  // chooses between DROP CONSTRAINT and DROP INDEX by that. So it is read before the base class
  // goes on. An index still marked as created is left out, since there is nothing on the server to
  // read.
  if (DropOnDestroy && !IsRefreshed() && !ChangeList().HasKind(mk::Created) && Database() && Database()->IsConnected())
    Refresh();
  TMSBaseSubItem::BeforeDestruction();
}

// ---------------------------------------------------------------------------------------
// TMSIndices

std::string TMSIndices::GetRefreshSQL(const std::string& name, const std::string&) const {
  // LoadFromDataSet reads these columns by name, so both queries use the same aliases, such as
  // indid and OrigFillFactor. The flags differ: is_unique and its like come only from the newer
  // query, status only from the older. SupportsIndexOptions here and IsSQL2005OrLater there must
  // therefore agree for every version.
  const int v = ServerVersion();
  const bool bulk = IsOwnerListRefreshing();
  std::string sql;
  // The constraint of the index's name is the one of the index's own table: constraint
  // names repeat across schemas.
  if (SupportsIndexOptions(v)) {
    sql = "SELECT i.name, i.fill_factor AS OrigFillFactor, g.name AS groupname, i.index_id AS indid, " +
          CommentValueText(v) + " AS cmt, " + CommentValueText(v, "p2") +
          " AS cmt2, i.type, i.is_unique, i.ignore_dup_key, i.is_primary_key, i.is_unique_constraint, i.is_padded, "
          "i.is_disabled, i.is_hypothetical, i.allow_row_locks, i.allow_page_locks, s.no_recompute, s.auto_created, "
          "s.user_created, x.secondary_type, px.name AS prixml";
    if (bulk) sql += ", t.name AS tblname, u.name AS uname";
    sql +=
        " FROM sys.indexes i INNER JOIN sys.data_spaces g ON i.data_space_id = g.data_space_id INNER JOIN "
        "sys.objects t ON t.object_id = i.object_id INNER JOIN sys.schemas u ON t.schema_id = u.schema_id LEFT OUTER "
        "JOIN sys.stats s ON s.object_id = i.object_id AND s.stats_id = i.index_id LEFT OUTER JOIN sysobjects c ON "
        "i.name = c.name AND c.type = 'K' AND c.parent_obj = i.object_id LEFT OUTER JOIN sys.xml_indexes x ON "
        "x.object_id = i.object_id AND x.index_id = i.index_id LEFT OUTER JOIN sys.indexes px ON px.object_id = "
        "x.object_id AND px.index_id = x.using_xml_index_id LEFT OUTER JOIN sys.extended_properties p ON p.major_id "
        "= i.object_id AND p.minor_id = i.index_id AND p.class = 7 AND p.name = 'MS_Description' LEFT OUTER JOIN "
        "sys.extended_properties p2 ON c.id = p2.major_id AND p2.name = 'MS_Description' WHERE i.index_id > 0 ";
  } else {
    sql = "SELECT i.name, i.status, i.OrigFillFactor, g.groupname, i.indid";
    if (IsSQL2000OrLater(v)) sql += ", " + CommentValueText(v) + " AS cmt, " + CommentValueText(v, "p2") + " AS cmt2";
    if (bulk) sql += ", t.name AS tblname, u.name AS uname";
    sql +=
        " FROM sysindexes i INNER JOIN sysfilegroups g ON i.groupid = g.groupid LEFT OUTER JOIN sysobjects c ON "
        "i.name = c.name AND c.type = 'K' AND c.parent_obj = i.id INNER JOIN sysobjects t ON t.id = i.id INNER JOIN "
        "sysusers u ON t.uid = u.uid";
    if (IsSQL2000OrLater(v))
      sql += CommentJoinText(v, "i.id", "i.indid", 5) +
             " LEFT OUTER JOIN sysproperties p2 ON c.id = p2.id AND p2.name = 'MS_Description'";
    // An indid of 0 is a table without a clustered index and 255 its text and image data, neither
    // of them an index. Names that begin with _WA_Sys_ belong to statistics the server made by
    // itself.
    sql += " WHERE i.indid < 255 AND i.indid > 0 AND LEFT(i.name, 8) <> '_WA_Sys_'";
  }
  if (bulk) {
    sql += " ORDER BY t.name, u.name, i.name";
  } else {
    TMSBaseItem* owner = ParentItem();
    sql += " AND t.name = " + NQuoted(owner ? owner->GetName() : std::string()) +
           " AND u.name = " + NQuoted(owner ? owner->Schema() : std::string());
    if (!name.empty()) sql += " AND i.name = " + NQuoted(name);
    sql += " ORDER BY i.name";
  }
  return sql + " OPTION (ROBUST PLAN)";
}

void TMSIndices::LoadAllParts() {
  TMSDatabase* db = Database();
  if (!db) return;
  // Rows are only appended below, so without clearing a second load would double the columns.
  for (int i = 0; i < Count(); ++i) GetItem(i)->Parts().Clear();
  int hint = 0;
  db->RunQuery(IndexColumnsSQL(*this, "", false), [&](TDataSet& row) {
    // The rows are sorted by index name, so the columns of one index follow each other and the
    // search can start at the index found last.
    const int at = IndexOfMetaItemNear(*this, RowText(row, "indname"), "", hint);
    // A row can belong to an index that is not in the list: before 2005 GetRefreshSQL leaves out
    // the _WA_Sys_ statistics, while IndexColumnsSQL does not. Such a row is skipped.
    if (at < 0) return;
    hint = at;
    GetItem(at)->AddPartFromDataSet(row);
  });
  ApplyKeyFlags();
  for (int i = 0; i < Count(); ++i) GetItem(i)->Parts().SetModified(false);
}

// All flags of the fields are cleared first, because the method of the single index only adds to
// them; the column of a dropped key would otherwise stay marked. Nothing is done for a view.
void TMSIndices::ApplyKeyFlags() const {
  TMSBaseItem* owner = ParentItem();
  if (!dynamic_cast<TMSTable*>(owner)) return;
  if (auto* fields = dynamic_cast<TMSFields*>(owner->SubCollection(TMSSubObjectKind::Fields)))
    for (int i = 0; i < fields->Count(); ++i) fields->GetItem(i)->LoadKeyFlags(false, false);
  for (int i = 0; i < Count(); ++i) GetItem(i)->ApplyKeyFlags();
}

void TMSIndices::DoRefresh() {
  // The base call brings the index items, and LoadAllParts finds them by name, so it has to
  // follow. While the owner's list is refreshing, no columns are read here, which saves a query
  // for each table.
  TMSBaseSubObjCollection::DoRefresh();
  if (!IsOwnerListRefreshing()) LoadAllParts();
}

void TMSIndices::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TMSIndices*>(&source))
    CopyCollectionItems(*this, *src);
  else
    TMSBaseSubObjCollection::Assign(source);
}

// ---------------------------------------------------------------------------------------
// Published properties

const TPropTable* TMSIndexPart::Published() const {
  using P = TMSIndexPart;
  using namespace msprops;
  // Built at the first call and shared by all parts. The enum names are listed by value, so a new
  // order constant needs its name at the same position.
  static const TPropTable table(
      nullptr, {
                   Str<P>("FieldName", &P::FieldName, &P::SetFieldName),
                   Enum<TMSIndexOrder, P>("Order", {"msioAscending", "msioDescending"}, &P::Order, &P::SetOrder),
                   Bool<P>("IsIncluded", &P::IsIncluded, &P::SetIsIncluded),
               });
  return &table;
}

const TPropTable* TMSIndex::Published() const {
  using I = TMSIndex;
  using namespace msprops;
  // Extends the table of the base class. The option names must keep the order of TMSIndexOption,
  // and those of SecondaryXMLType the order of its enum. Clustered stands before Primary: if the
  // properties are set in table order, the stored clustering already counts as a choice when
  // SetPrimary runs, and its default cannot replace it.
  static const TPropTable table(
      TMSBaseSubItem::Published(),
      {
          Comment<I>(),
          Str<I>("FileGroup", &I::FileGroup, &I::SetFileGroup),
          Int<uint16_t, I>("FillFactor", &I::FillFactor, &I::SetFillFactor),
          Bool<I>("Clustered", &I::Clustered, &I::SetClustered),
          Bool<I>("IsConstraint", &I::IsConstraint, &I::SetIsConstraint),
          msprops::Name<I>(),
          Set<TMSIndexOptions, I>(
              "Options",
              {"msiopPadIndex", "msiopIgnoreDupKey", "msiopDropExisting", "msiopStatisticsNoRecompute",
               "msiopSortInTempDB", "msiopRowLock", "msiopPageLock", "msiopOnline"},
              &I::Options, &I::SetOptions),
          Prop::Object<I>("Parts", [](I& o) -> TPersistent* { return &o.Parts(); }),
          Bool<I>("Primary", &I::Primary, &I::SetPrimary),
          Bool<I>("Unique", &I::Unique, &I::SetUnique),
          Int<int, I>("MaxDOP", &I::MaxDOP, &I::SetMaxDOP),
          Bool<I>("IsXML", &I::IsXML, &I::SetIsXML),
          Str<I>("PrimaryXMLIndex", &I::PrimaryXMLIndex, &I::SetPrimaryXMLIndex),
          Enum<TMSSecondaryXMLIndexType, I>("SecondaryXMLType", {"sxtValue", "sxtPath", "sxtProperty"},
                                            &I::SecondaryXMLType, &I::SetSecondaryXMLType),
          Str<I>("PartitionColumn", &I::PartitionColumn, &I::SetPartitionColumn),
      });
  return &table;
}
