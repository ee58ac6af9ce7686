/*
 * Reads partition functions and partition schemes from the SQL Server catalogue and writes the
 * scripts that create, change, rename or drop them. A refresh of a collection loads the objects
 * with one query and then hands out boundary values or file groups from a second one, whereas an
 * object read on its own fetches its list itself. Functions keep the values last known on the
 * server beside the current ones, and the difference becomes SPLIT and MERGE statements when a
 * scheme uses the function. Otherwise functions, and schemes in any case, are dropped and created
 * again, and the alter and rename scripts consult the change list so that only one of them does
 * so.
 */
#include "MSPartitions.h"

#include <algorithm>

#include "DataSet.h"
#include "MSArguments.h"
#include "MSDatabase.h"
#include "MSItemText.h"
#include "MSVersion.h"
#include "MetaFunx.h"
#include "TextUtils.h"

namespace {

// Compares exact text, so the boundary values 10 and 10.0 count as different.
bool Contains(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// Whether a change of that kind stands before the change being scripted.
bool KindBefore(const TMSBaseItem& item, uint8_t kind) {
  const TModifyList& changes = item.ChangeList();
  // A negative index means that no single change is being scripted, and then the whole list is
  // searched. With the changes Rename, Altered and index 1, only the Rename is looked at.
  const int upTo = item.ScriptedChangeIndex() < 0 ? changes.Count() : item.ScriptedChangeIndex();
  for (int i = 0; i < upTo && i < changes.Count(); ++i)
    if (changes[i]->Kind == kind) return true;
  return false;
}

// Boundary values of these types are written as string literals.
bool IsQuotedType(TMSFieldType t) {
  using T = TMSFieldType;
  switch (t) {
    case T::msftDateTime:
    case T::msftDate:
    case T::msftSmallDateTime:
    case T::msftChar:
    case T::msftVarChar:
    case T::msftText:
    case T::msftNChar:
    case T::msftNVarChar:
    case T::msftNText:
    case T::msftSQLVariant:
    case T::msftTimestamp:
    case T::msftUniqueIdentifier:
    case T::msftSysName:
    case T::msftXML:
    case T::msftUserDefined:
      return true;
    // Values of the remaining types, numbers among them, go into the script without quotes.
    default:
      return false;
  }
}

// A missing column and a null value both give the zero date, so callers cannot tell them apart.
TDateTime RowDate(TDataSet& row, const std::string& name) {
  const TField* f = row.FindField(name);
  return f && !f->IsNull() ? f->AsDateTime() : TDateTime(0);
}

std::string BracketedList(const std::vector<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += (s.empty() ? "" : ", ") + BracketName(n);
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Partition functions

void TMSPartitionFunc::SetValues(const std::vector<std::string>& values) {
  // Setting an equal list must not mark a change, or an unchanged function would be scripted. The
  // order of the values counts in the comparison.
  if (values == FValues) return;
  FValues = values;
  // Aspect 1 stands for the boundary values, as aspect 0 does for the comment; GetAlterSQL tests
  // the same numbers.
  SetChanged(1);
}

// Asks the server rather than the loaded schemes, so the name has to be the one the server knows,
// which during a rename is the old one. An empty name means the current name, and without a
// database the answer is false.
bool TMSPartitionFunc::IsUsedByScheme(const std::string& name) const {
  TMSDatabase* db = Database();
  if (!db) return false;
  std::vector<std::string> values;
  std::vector<bool> nulls;
  // The fetched id is not used; only whether a row came back matters.
  return db->RunQueryRow("SELECT f.function_id FROM sys.partition_functions f WHERE f.name = " +
                             NQuoted(name.empty() ? GetName() : name) +
                             " AND EXISTS(SELECT s.data_space_id FROM sys.partition_schemes s WHERE s.function_id = "
                             "f.function_id)",
                         values, nulls) > 0;
}

std::string TMSPartitionFunc::GetCreateSQL() const {
  std::string type = MSFieldTypeText(ParamType, "", ParamPrecision, ParamScale, false, false);
  if (!Collation.empty()) type += " COLLATE " + Collation;
  // The values are already SQL literals, quoted by ReadValue where their type needs it, so they
  // are joined as they stand. A function with RangeRight set and the values 10 and 20 gives "AS
  // RANGE RIGHT" and "FOR VALUES (10, 20)".
  std::string text = "CREATE PARTITION FUNCTION " + BracketName(GetName()) + " (" + type + ")\r\nAS RANGE " +
                     (RangeRight ? "RIGHT" : "LEFT") + "\r\nFOR VALUES (" + JoinStrings(FValues, ", ") + ")\r\nGO";
  if (!Trim(GetComment()).empty()) AppendStatement(text, GetCommentSQL(GetName(), true));
  return text;
}

std::string TMSPartitionFunc::GetDropSQL(const std::string& name) const {
  return "DROP PARTITION FUNCTION " + BracketName(name.empty() ? GetName() : name) + "\r\nGO";
}

std::string TMSPartitionFunc::GetExtPropArgs(const std::string& name) const {
  return ExtPropArgs("partition function", name);
}

// The name is the one the function has on the server, while GetCreateSQL writes the current one. A
// function used by a scheme cannot be dropped, so its values are changed in place; an unused one
// is simply recreated.
std::string TMSPartitionFunc::GetAlterSQL(const std::string& name) const {
  std::string text;
  bool recreated = false;
  if (AspectChanged(1)) {
    if (IsUsedByScheme(name)) {
      const std::string function = BracketName(name);
      auto* schemes = dynamic_cast<TMSPartitionSchemes*>(&Database()->Collection(TMSCollectionKind::PartitionSchemes));
      // With 10, 20 loaded and 10, 30 wanted, this loop writes SPLIT RANGE (30) and the next one
      // MERGE RANGE (20); 10 is in both lists and yields nothing.
      for (const std::string& v : FValues) {
        if (Contains(FLoadedValues, v)) continue;
        // SPLIT RANGE needs a file group for the new partition in the schemes built on the
        // function, so the NEXT USED statements must stand before the split. If the collection has
        // another type, the loop does not run.
        for (int i = 0; schemes && i < schemes->Count(); ++i) {
          const TMSPartitionScheme* s = schemes->GetItem(i);
          if (s->FunctionName != name) continue;
          const std::string group = s->NextUsedFor(v);
          // A scheme without a group noted for this value gets no statement.
          if (!group.empty())
            text += "ALTER PARTITION SCHEME " + BracketName(s->GetName()) + "\r\nNEXT USED " + BracketName(group) +
                    "\r\nGO\r\n\r\n";
        }
        text += "ALTER PARTITION FUNCTION " + function + " ()\r\nSPLIT RANGE (" + v + ")\r\nGO\r\n\r\n";
      }
      for (const std::string& v : FLoadedValues)
        if (!Contains(FValues, v))
          text += "ALTER PARTITION FUNCTION " + function + " ()\r\nMERGE RANGE (" + v + ")\r\nGO\r\n\r\n";
    } else if (!KindBefore(*this, mk::Rename)) {
      // Skipped when a rename was scripted earlier, because that one already dropped the function
      // and created it with the current values.
      text = GetDropSQL(name) + "\r\n\r\n" + GetCreateSQL() + "\r\n\r\n";
      recreated = true;  // CREATE wrote the comment
    }
  }
  if (AspectChanged(0) && !recreated) {
    // The blank line left at the end of the split and merge statements separates them from the
    // comment statement.
    text += GetCommentSQL(name, false);
  } else if (text.size() >= 4) {
    // Each block above ends with GO and two line breaks, four characters in all; cutting them lets
    // the script end on GO.
    text.resize(text.size() - 4);
  }
  return text;
}

// The function is renamed by dropping it under the old name and creating it under the new one.
// That fails while a scheme depends on it, hence the exception before any text is built.
std::string TMSPartitionFunc::GetRenameSQL(const std::string& oldName) const {
  if (IsUsedByScheme(oldName))
    throw Exception("The partition function " + oldName +
                    " is used by a partition scheme and cannot be renamed; its old name stays on the server");
  // If changed values were scripted before the rename, GetAlterSQL has already recreated the
  // function under its new name, and a second DROP of the old name would fail. An earlier change
  // of the comment alone does not count, since it recreates nothing.
  if (AspectChanged(1) && KindBefore(*this, mk::Altered)) return {};
  return GetDropSQL(oldName) + "\r\n\r\n" + GetCreateSQL();
}

void TMSPartitionFunc::GetDependencies(TMSDependencyList& usedBy, TMSDependencyList& uses) {
  // Both lists are emptied before the early return, so the caller never sees entries from a
  // previous call.
  usedBy.clear();
  uses.clear();
  if (!HasDependencies()) return;
  // In these rows onobj is 1 for an object that depends on this one, and schemes depend on their
  // function.
  CollectDependencyRows(
      "SELECT s.name, '' AS usrname, 'PS' AS type, NULL AS depcolname, CAST(1 AS bit) AS onobj, CAST('' AS sysname) "
      "AS parname, CAST('' AS sysname) AS colname FROM sys.partition_functions f INNER JOIN sys.partition_schemes s "
      "ON s.function_id = f.function_id WHERE f.name = " +
          NQuoted(GetName()),
      usedBy, uses);
}

// Appends one value in the form scripts need: 10 stays 10 for an integer type, while the text M
// becomes N'M' for a character type. ParamType must be loaded first, because it decides on the
// quotes.
void TMSPartitionFunc::ReadValue(TDataSet& row) {
  const std::string value = RowText(row, "value");
  FValues.push_back(IsQuotedType(ParamType) ? NQuoted(value) : value);
}

void TMSPartitionFunc::LoadFromDataSet(TDataSet& row, bool) {
  ObjectId = static_cast<int32_t>(RowInt(row, "id"));
  LoadComment(RowText(row, "cmt"));
  SetIsSystem(false);
  RangeRight = RowBool(row, "boundary_value_on_right");
  Created = RowDate(row, "create_date");
  Modified = RowDate(row, "modify_date");
  ParamPrecision = static_cast<int>(RowInt(row, "precision"));
  ParamScale = static_cast<int>(RowInt(row, "scale"));
  ParamType = MSFieldTypeFromName(RowText(row, "type"));
  // Replaces the raw precision with the size derived from the type, the precision and the byte
  // length, so it has to follow the lines that read the precision and the type.
  ParamPrecision = ArgumentSizeFromLength(ParamType, ParamPrecision, static_cast<int>(RowInt(row, "max_length")));
  Collation = RowText(row, "collation_name");
  // ReadValue only appends, so without this a second read would double the values.
  FValues.clear();
  // During a bulk load DoRefresh fetches the values of all functions with one query; asking here
  // as well would cost one query per function.
  if (!IsBulkLoading()) {
    auto* coll = dynamic_cast<TMSPartitionFuncs*>(GetCollection());
    if (TMSDatabase* db = Database(); db && coll)
      db->RunQuery(coll->GetValuesSQL(GetName()), [this](TDataSet& v) { ReadValue(v); });
  }
  // In a bulk load this copies an empty list, and DoRefresh sets the copy again once the values
  // have arrived.
  FLoadedValues = FValues;
}

void TMSPartitionFunc::AcceptApplied() {
  TMSBaseItem::AcceptApplied();
  // After the script has run, the current values are those on the server, so the next comparison
  // must start from them. Otherwise the same splits and merges would be written again.
  FLoadedValues = FValues;
}

void TMSPartitionFunc::Assign(const TPersistent& source) {
  TMSBaseItem::Assign(source);
  if (auto* src = dynamic_cast<const TMSPartitionFunc*>(&source)) {
    RangeRight = src->RangeRight;
    ParamType = src->ParamType;
    ParamPrecision = src->ParamPrecision;
    ParamScale = src->ParamScale;
    Collation = src->Collation;
    Created = src->Created;
    Modified = src->Modified;
    FValues = src->FValues;
    // The server's values are copied too, so the copy produces the same splits and merges as its
    // source.
    FLoadedValues = src->FLoadedValues;
  }
}

TMSPartitionFuncs::TMSPartitionFuncs(TMSDatabase* database)
    : TMSBaseObjCollection(database, TMetaItemClass::Of<TMSPartitionFunc>()) {}

std::string TMSPartitionFuncs::GetRefreshSQL(const std::string& name, const std::string&) const {
  const int v = ServerVersion();
  // Partitioning arrived with SQL Server 2005; older servers get an empty query.
  if (!IsSQL2005OrLater(v)) return {};
  // Joining system_type_id to user_type_id finds just the row of the base type. Matching on
  // system_type_id at both ends would return nvarchar twice, once as sysname, and so double the
  // function.
  std::string sql =
      "SELECT f.function_id AS id, f.name, f.fanout, f.boundary_value_on_right, f.create_date, "
      "f.modify_date, p.max_length, p.precision, p.scale, p.collation_name, t.name AS type, " +
      CommentValueText(v, "d") +
      " AS cmt FROM sys.partition_functions f INNER JOIN sys.partition_parameters p ON f.function_id = "
      "p.function_id INNER JOIN sys.types t ON p.system_type_id = t.user_type_id LEFT OUTER JOIN "
      "sys.extended_properties d ON d.class = 21 AND d.major_id = f.function_id AND d.name = "
      "'MS_Description'";
  return sql + (name.empty() ? " ORDER BY f.name" : " WHERE f.name = " + NQuoted(name));
}

std::string TMSPartitionFuncs::GetValuesSQL(const std::string& name) const {
  std::string sql =
      "SELECT f.name, v.[value] FROM sys.partition_functions f INNER JOIN sys.partition_range_values v ON "
      "f.function_id = v.function_id ";
  // Boundary order must be kept, because FValues is compared and scripted in the order of the
  // rows.
  return sql + (name.empty() ? "ORDER BY f.name, v.boundary_id"
                             : "WHERE f.name = " + NQuoted(name) + " ORDER BY v.boundary_id");
}

void TMSPartitionFuncs::DoRefresh() {
  TMSBaseObjCollection::DoRefresh();
  if (Count() == 0) return;
  // Rows and items are both ordered by name, so the next match is usually at or just after the
  // last one, and the search starts there.
  int hint = 0;
  Database()->RunQuery(GetValuesSQL(""), [&](TDataSet& row) {
    const int i = IndexOfMetaItemNear(*this, RowText(row, "name"), "", hint);
    // A function created between the two queries has rows but no item; its values are passed over.
    if (i < 0) return;
    hint = i;
    GetItem(i)->ReadValue(row);
  });
  // Without this copy the loaded values would count as new, and the first change to a function in
  // use would split at boundaries that already exist.
  for (int i = 0; i < Count(); ++i) GetItem(i)->FLoadedValues = GetItem(i)->FValues;
  // Filling in the values is part of the read and must not leave the collection marked as changed.
  SetModified(false);
}

// ---------------------------------------------------------------------------------------
// Partition schemes

void TMSPartitionScheme::SetFileGroups(const std::vector<std::string>& groups) {
  // Order matters in this comparison, since the position of a group decides which partition it
  // holds.
  if (groups == FFileGroups) return;
  FFileGroups = groups;
  SetChanged(1);
}

// Returns the group of the first entry for the value, or an empty string if there is none. The
// value must be written as in the function's list, quotes included, because the texts are compared
// directly.
std::string TMSPartitionScheme::NextUsedFor(const std::string& value) const {
  for (const auto& [v, group] : NextUsed)
    if (v == value) return group;
  return {};
}

std::string TMSPartitionScheme::GetCreateSQL() const {
  // The groups are assigned to the partitions in list order. A function with two boundary values
  // makes three partitions, so its scheme needs at least three groups.
  std::string text = "CREATE PARTITION SCHEME " + BracketName(GetName()) + "\r\nAS PARTITION " +
                     BracketName(FunctionName) + "\r\nTO (" + BracketedList(FFileGroups) + ")\r\nGO";
  if (!Trim(GetComment()).empty()) AppendStatement(text, GetCommentSQL(GetName(), true));
  return text;
}

std::string TMSPartitionScheme::GetDropSQL(const std::string& name) const {
  return "DROP PARTITION SCHEME " + BracketName(name.empty() ? GetName() : name) + "\r\nGO";
}

std::string TMSPartitionScheme::GetExtPropArgs(const std::string& name) const {
  return ExtPropArgs("partition scheme", name);
}

std::string TMSPartitionScheme::GetAlterSQL(const std::string& name) const {
  if (AspectChanged(1)) {
    // The earlier rename has already created the scheme with the current file groups.
    if (KindBefore(*this, mk::Rename)) return {};
    return GetDropSQL(name) + "\r\n\r\n" + GetCreateSQL();
  }
  // Reached only when the file groups are unchanged, as recreating the scheme writes the comment
  // along with it.
  if (AspectChanged(0)) return GetCommentSQL(name, false);
  return {};
}

std::string TMSPartitionScheme::GetRenameSQL(const std::string& oldName) const {
  // The counterpart of the test in GetAlterSQL: whichever change comes first recreates the scheme,
  // and the other adds nothing.
  if (AspectChanged(1) && KindBefore(*this, mk::Altered)) return {};
  return GetDropSQL(oldName) + "\r\n\r\n" + GetCreateSQL();
}

void TMSPartitionScheme::GetDependencies(TMSDependencyList& usedBy, TMSDependencyList& uses) {
  usedBy.clear();
  uses.clear();
  if (!HasDependencies()) return;
  TMSDatabase* db = Database();
  if (!db) return;
  std::vector<std::string> ids;
  int count = 0;
  // Tables and indexes refer to the scheme by its data space id, so the id is looked up by name
  // first.
  db->RunQuery("SELECT d.data_space_id FROM sys.data_spaces d WHERE d.name = " + NQuoted(GetName()),
               [&](TDataSet& row) {
                 ++count;
                 ids.push_back(std::to_string(RowInt(row, "data_space_id")));
               });
  // With no match or more than one the id would be missing or ambiguous, and both lists stay
  // empty.
  if (count != 1) return;
  const std::string& id = ids[0];
  // Three kinds of rows are combined: the function the scheme is built on, with onobj 0, then
  // tables that keep their LOB or FILESTREAM data on the scheme and indexes stored on it, both
  // with onobj 1. An index row also carries the name and type of its table in parname and partype,
  // because an index name alone does not identify it.
  CollectDependencyRows(
      "SELECT f.name, '' AS usrname, 'PF' AS type, NULL AS depcolname, CAST(0 AS bit) AS onobj, CAST('' AS sysname) "
      "AS parname, CAST('' AS CHAR(2)) AS partype, CAST('' AS sysname) AS colname FROM sys.partition_functions f "
      "INNER JOIN sys.partition_schemes s ON s.function_id = f.function_id WHERE s.name = " +
          NQuoted(GetName()) +
          " UNION ALL SELECT t.name, s.name AS usrname, t.type, NULL AS depcolname, CAST(1 AS bit) AS onobj, CAST('' "
          "AS sysname) AS parname, CAST('' AS CHAR(2)) AS partype, CAST('' AS sysname) AS colname FROM sys.tables t "
          "INNER JOIN sys.schemas s ON s.schema_id = t.schema_id WHERE t.lob_data_space_id = " +
          id + " OR t.filestream_data_space_id = " + id +
          " UNION ALL SELECT i.name, s.name AS usrname, 'IX' AS type, NULL AS depcolname, CAST(1 AS bit) AS onobj, "
          "o.name AS parname, o.type AS partype, CAST('' AS sysname) AS colname FROM sys.indexes i INNER JOIN "
          "sys.objects o ON o.object_id = i.object_id INNER JOIN sys.schemas s ON s.schema_id = o.schema_id WHERE "
          "i.data_space_id = " +
          id + " ",
      usedBy, uses);
}

void TMSPartitionScheme::LoadFromDataSet(TDataSet& row, bool) {
  ObjectId = static_cast<int32_t>(RowInt(row, "id"));
  LoadComment(RowText(row, "cmt"));
  SetIsSystem(false);
  FunctionName = RowText(row, "func");
  IsDefault = RowBool(row, "is_default");
  // The groups are appended one by one, here and in DoRefresh, so the list has to start empty on
  // each read.
  FFileGroups.clear();
  // In a bulk load the groups come from the single query in DoRefresh.
  if (IsBulkLoading()) return;
  auto* coll = dynamic_cast<TMSPartitionSchemes*>(GetCollection());
  if (TMSDatabase* db = Database(); db && coll)
    db->RunQuery(coll->GetFileGroupsSQL(GetName()),
                 [this](TDataSet& g) { FFileGroups.push_back(RowText(g, "filegroup")); });
}

void TMSPartitionScheme::Assign(const TPersistent& source) {
  TMSBaseItem::Assign(source);
  if (auto* src = dynamic_cast<const TMSPartitionScheme*>(&source)) {
    IsDefault = src->IsDefault;
    FunctionName = src->FunctionName;
    FFileGroups = src->FFileGroups;
  }
}

TMSPartitionSchemes::TMSPartitionSchemes(TMSDatabase* database)
    : TMSBaseObjCollection(database, TMetaItemClass::Of<TMSPartitionScheme>()) {}

std::string TMSPartitionSchemes::GetRefreshSQL(const std::string& name, const std::string&) const {
  const int v = ServerVersion();
  if (!IsSQL2005OrLater(v)) return {};
  std::string sql = "SELECT s.data_space_id AS id, s.name, s.is_default, f.name AS func, " + CommentValueText(v, "d") +
                    " AS cmt FROM sys.partition_schemes s INNER JOIN sys.partition_functions f ON f.function_id = "
                    "s.function_id LEFT OUTER JOIN sys.extended_properties d ON d.class = 20 AND d.major_id = "
                    "s.data_space_id AND d.name = 'MS_Description' ";
  // The order by name matches that of GetFileGroupsSQL, which keeps the search from the last hit
  // short in DoRefresh.
  return sql + (name.empty() ? "ORDER BY s.name" : "WHERE s.name = " + NQuoted(name));
}

std::string TMSPartitionSchemes::GetFileGroupsSQL(const std::string& name) const {
  std::string sql =
      "SELECT s.name, g.name AS filegroup FROM sys.destination_data_spaces d INNER JOIN sys.partition_schemes s ON "
      "s.data_space_id = d.partition_scheme_id INNER JOIN sys.filegroups g ON g.data_space_id = d.data_space_id ";
  // destination_id numbers the partitions, so this order puts each group in the position
  // GetCreateSQL must write it.
  return sql + (name.empty() ? "ORDER BY s.name, d.destination_id"
                             : "WHERE s.name = " + NQuoted(name) + " ORDER BY d.destination_id");
}

void TMSPartitionSchemes::DoRefresh() {
  TMSBaseObjCollection::DoRefresh();
  if (Count() == 0) return;
  int hint = 0;
  Database()->RunQuery(GetFileGroupsSQL(""), [&](TDataSet& row) {
    const int i = IndexOfMetaItemNear(*this, RowText(row, "name"), "", hint);
    // Rows of a scheme that is not in the collection are skipped, and the search position stays
    // where it was.
    if (i < 0) return;
    hint = i;
    GetItem(i)->FFileGroups.push_back(RowText(row, "filegroup"));
  });
  SetModified(false);
}
