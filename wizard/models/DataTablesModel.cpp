/*
 * Builds one row per target table, pairs it with a source table and source fields, takes the
 * user's edits, checks the outcome and writes it out as import tables. LoadTables picks and orders
 * the target tables and hands them to Load, which fills the rows and lets MatchSourceTables
 * restore a saved project or search by id or name. Later ticks and chosen source tables reuse
 * FindSourceTableText and AutoMapFields, the same steps the load takes. Validate and
 * SaveToImportTables both go through FillImportTable, so the check judges the values that would be
 * saved. FDataOnly steers many of these steps and has to be set before they run.
 */
#include "DataTablesModel.h"

#include <algorithm>
#include <optional>

#include "BaseEngine.h"
#include "BaseMetaDatabase.h"
#include "CoreMeta.h"
#include "Exception.h"
#include "ProfileClasses.h"
#include "TextFunx.h"
#include "TextUtils.h"

namespace {

bool Contains(const TStringList& list, const std::string& name) {
  return list.IndexOf(name) >= 0;
}

// Cuts spaces, tabs, line breaks and other control characters off the end only. The cast to
// unsigned char keeps the bytes of non-ASCII UTF-8 letters: as signed chars they would be
// negative, count as below a space and be cut too.
std::string TrimTrailingControls(std::string text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
  return text;
}

}  // namespace

// ---- TCopyTableDataInfo ----

bool TCopyTableDataInfo::GetKeyFlag(int index) const {
  return index >= 0 && index < static_cast<int>(KeyFlags.size()) && KeyFlags[index];
}
void TCopyTableDataInfo::SetKeyFlag(int index, bool value) {
  if (index < 0) return;
  if (index >= static_cast<int>(KeyFlags.size())) KeyFlags.resize(index + 1, false);
  KeyFlags[index] = value;
}
bool TCopyTableDataInfo::GetSkipFlag(int index) const {
  return index >= 0 && index < static_cast<int>(SkipFlags.size()) && SkipFlags[index];
}
void TCopyTableDataInfo::SetSkipFlag(int index, bool value) {
  if (index < 0) return;
  if (index >= static_cast<int>(SkipFlags.size())) SkipFlags.resize(index + 1, false);
  SkipFlags[index] = value;
}

// ---- loading ----

TDataTablesModel::TDataTablesModel() = default;
TDataTablesModel::~TDataTablesModel() = default;

// Works on the server tables in place: their object ids and those of their fields are overwritten
// with the model's. Load later reads these ids as the source table and source fields.
void TDataTablesModel::LinkServerTables(TMetaTables& serverTables, TMetaTables& model) {
  for (int i = 0; i < serverTables.Count(); ++i) {
    TMetaTable& server = *serverTables.GetItem(i);
    TMetaTable* linked = nullptr;
    // The exact match on name and schema runs over the whole model before the looser one, so a
    // table of the same name in another schema can't win by standing earlier in the collection.
    for (int k = 0; k < model.Count() && !linked; ++k)
      if (model.GetItem(k)->GetName() == server.GetName() && model.GetItem(k)->Schema() == server.Schema())
        linked = model.GetItem(k);
    for (int k = 0; k < model.Count() && !linked; ++k)
      if (model.GetItem(k)->GetName() == server.GetName()) linked = model.GetItem(k);
    // Zero means "not linked": in direct mode Load leaves out a table whose id is not positive.
    // Clearing it first also drops an id the table had before.
    server.ObjectId = 0;
    if (!linked) continue;
    int missing = 0;
    // Counts over the model's fields, not the server's, so extra fields on the server don't weigh
    // against the link. Field ids are written even when the table itself then fails the test
    // below.
    for (int f = 0; f < linked->Fields().Count(); ++f) {
      TMetaField* modelField = linked->Fields().GetItem(f);
      if (TMetaField* serverField = server.FindField(modelField->GetName()))
        serverField->ObjectId = modelField->ObjectId;
      else
        ++missing;
    }
    // The division drops the remainder: of 9 model fields 3 may be missing, of 5 only 1, and a
    // table with one or two fields has to be complete.
    if (missing <= linked->Fields().Count() / 3) server.ObjectId = linked->ObjectId;
  }
}

// Each list starts with a table's own index, followed by the tables it still waits for. A list
// that has shrunk to its first entry is ready. With table 0 waiting for 1, the lists are {0,1} and
// {1}: the first pass emits 1 and cuts the other list to {0}, the second emits 0, giving 1, 0.
std::vector<int> SortTablesByDependencies(const TBaseEngine& engine, const TMetaTables& tables) {
  const int n = tables.Count();
  std::vector<std::vector<int>> lists;
  for (int i = 0; i < n; ++i) {
    std::vector<int> list{i};
    for (int j = 0; j < n; ++j)
      if (j != i && engine.TableDependsOn(*tables.GetItem(j), *tables.GetItem(i))) list.push_back(j);
    lists.push_back(std::move(list));
  }
  std::vector<int> result;
  bool emitted = true;
  while (emitted) {
    emitted = false;
    // k moves on only past a list that still waits. After an erase the next list has slid into
    // position k and would be missed if k were raised as well.
    for (size_t k = 0; k < lists.size();) {
      if (lists[k].size() != 1) {
        ++k;
        continue;
      }
      const int table = lists[k][0];
      result.push_back(table);
      lists.erase(lists.begin() + static_cast<long>(k));
      // Starts at 1 because entry 0 is the list's own table, which must stay.
      for (std::vector<int>& other : lists)
        for (size_t m = 1; m < other.size();)
          if (other[m] == table)
            other.erase(other.begin() + static_cast<long>(m));
          else
            ++m;
      emitted = true;
    }
  }
  // A pass that emits nothing ends the loop, so whatever remains waits on a cycle. Appending the
  // first entries keeps the result a full set of positions, each exactly once.
  for (const std::vector<int>& left : lists) result.push_back(left[0]);
  return result;
}

// targetDatabase may be null only with fromModel; otherwise it is connected here and left
// connected, and the tables passed on to Load belong to it.
void TDataTablesModel::LoadTables(TBaseEngine& engine, TCoreDatabase* source, TMetaDatabase& targetModel,
                                  bool fromModel, bool dataOnly, TProjectInfo* project, TMetaDatabase* targetDatabase) {
  SetDataOnly(dataOnly);
  // An open connection still runs on earlier settings, so it is closed before the model's settings
  // are assigned below.
  if (targetDatabase && targetDatabase->GetConnected()) targetDatabase->Disconnect();
  TMetaTables* tables = nullptr;
  if (fromModel) {
    tables = &engine.GetTables(targetModel);
  } else {
    targetDatabase->AssignSettings(targetModel);
    targetDatabase->Connect();
    tables = &engine.GetTables(*targetDatabase);
    engine.RefreshCollection(*tables, true, true);
    // The keys order the tables: a referenced table's rows go first.
    for (int i = 0; i < tables->Count(); ++i) engine.GetForeignKeys(*tables->GetItem(i)).Refresh();
  }
  // Has to come before Load, which in this mode skips tables without an id. A model's tables need
  // no linking, and data-only mode matches by name.
  if (!fromModel && !dataOnly) LinkServerTables(*tables, engine.GetTables(targetModel));
  Load(engine, source, *tables, SortTablesByDependencies(engine, *tables), fromModel, dataOnly, project);
}

// Replaces all rows, so references got from Row before this call are no longer valid. It sets the
// mode fields itself and can therefore be called without LoadTables, in an order of the caller's
// choice.
void TDataTablesModel::Load(TBaseEngine& engine, TCoreDatabase* source, TMetaTables& tables,
                            const std::vector<int>& order, bool fromModel, bool dataOnly, TProjectInfo* project) {
  FSourceDatabase = source;
  FFromModel = fromModel;
  FDataOnly = dataOnly;
  FRows.clear();
  for (const int index : order) {
    TMetaTable& table = *tables.GetItem(index);
    if (!fromModel && !dataOnly && table.ObjectId <= 0) continue;
    auto row = std::make_unique<TDataTableRow>();
    row->DestTable = table.GetQualifiedName(false);
    TCopyTableDataInfo& info = row->Info;
    info.TargetSchema = table.Schema();
    info.TargetName = table.GetName();
    info.SourceTableId = table.ObjectId;
    TMetaFields& fields = engine.GetFields(table);
    for (int f = 0; f < fields.Count(); ++f) {
      TMetaField& field = *fields.GetItem(f);
      info.TargetFields.Add(field.GetName());
      info.TargetFieldIds.push_back(field.ObjectId);
      // The field names, field ids, source fields and both flag lists run parallel: position f
      // means the same target field in each. The empty text reserves the slot that AutoMapFields
      // and SetSourceField later fill with Put.
      info.SourceFields.Add("");
      info.SetKeyFlag(f, false);
      info.SetSkipFlag(f, engine.IsFieldSkipped(field));
      if (engine.IsAutoIncrementField(field)) info.AutoIncField = field.GetName();
    }
    // Outside data-only mode the names stay empty, as no row has key fields there.
    if (dataOnly) engine.GetKeyFields(table, info.KeyFieldNames);
    FRows.push_back(std::move(row));
  }
  // Needs the finished rows, since it looks tables and fields up by the names and ids stored in
  // them.
  MatchSourceTables(project);
  FLoaded = true;
}

void TDataTablesModel::Reset() {
  FRows.clear();
  FLoaded = false;
}

TCoreTable* TDataTablesModel::FindSourceTable(const std::string& text) const {
  if (!FSourceDatabase || text.empty()) return nullptr;
  return dynamic_cast<TCoreTable*>(FSourceDatabase->Tables().FindByText(text));
}

void TDataTablesModel::MatchSourceTables(TProjectInfo* project) {
  // The blank entry at position 0 stands for "no source table". Searches through the items start
  // at 1 so that it is never taken for a match.
  FSourceTableItems = {""};
  if (FSourceDatabase) {
    const TCoreTables& tables = FSourceDatabase->Tables();
    for (int i = 0; i < tables.Count(); ++i)
      if (tables[i]->Fields().Count() > 0) FSourceTableItems.push_back(tables[i]->GetQualifiedName(false));
  }
  for (auto& row : FRows) {
    row->Selected = false;
    row->SourceTable.clear();
    row->ImportMode.clear();
    row->Info.Filter.clear();
    row->Warning.clear();
  }
  // Ignores letter case, so a saved "SHIPPERS" is accepted for the entry "Shippers". The row then
  // keeps the saved spelling.
  const auto isItem = [this](const std::string& name) {
    return std::any_of(FSourceTableItems.begin() + 1, FSourceTableItems.end(),
                       [&](const std::string& item) { return SameText(item, name); });
  };
  // Restoring needs a project whose list has not been applied yet. In each other case the rows are
  // matched afresh in the branch below.
  if (FDataOnly && project && !project->ImportTableList().TablesApplied) {
    const TImportTableList& list = project->ImportTableList();
    std::optional<TCoreTableIndex> index;
    if (FSourceDatabase) index.emplace(*FSourceDatabase);
    for (auto& row : FRows) {
      const TImportTable* saved = list.FindByDestTable(row->DestTable);
      if (!saved) continue;
      // A table saved without its schema is the one source table of that name, as the run
      // takes it; one that several schemas hold stays unchosen, and the row says why.
      std::string sourceTable = saved->SourceTable;
      // The index is asked only for a name that is no entry as it stands and has no schema. Find
      // throws when several schemas hold the name; the text goes to the row, sourceTable stays as
      // saved, and the next test leaves the row unticked. The warning lasts until Validate clears
      // it.
      if (!isItem(sourceTable) && index && ExtractSchemaPart(sourceTable).empty()) {
        try {
          if (const TCoreTable* table = index->Find(sourceTable)) sourceTable = table->GetQualifiedName(false);
        } catch (const Exception& e) {
          row->Warning = e.what();
        }
      }
      // The row stays as Load made it: no tick, no source table, no mode and no field mapping.
      if (!isItem(sourceTable)) continue;
      row->SourceTable = sourceTable;
      row->Selected = saved->Imported;
      row->ImportMode = DataImportModeCaption(saved->DataImportMode);
      row->Info.Filter = saved->SourceWhereFilter;
      TCopyTableDataInfo& info = row->Info;
      for (int f = 0; f < info.TargetFields.Count(); ++f) {
        const int k = saved->Fields.IndexOfDestField(info.TargetFields[f]);
        const TImportField* field = k >= 0 ? saved->Fields.GetItem(k) : nullptr;
        // A target field the project doesn't know gets an empty source; it is not mapped by name,
        // so a field the user left open stays open.
        info.SourceFields.Put(f, field ? field->SourceField : std::string());
        // With UpdateByPrimaryKey the keys are taken from the table as it is now, not from the
        // saved marks, so a key changed since the save is followed.
        info.SetKeyFlag(f, saved->UpdateByPrimaryKey ? Contains(info.KeyFieldNames, info.TargetFields[f])
                                                     : field && field->KeyField);
      }
    }
    // The mark sits in the project, not in this object, so it also holds after Reset or for
    // another model loaded with the same project.
    project->ImportTableList().TablesApplied = true;
  } else {
    // A row without a match keeps an empty import mode, which is also how SetAllImportModes knows
    // to pass it by.
    for (auto& row : FRows) {
      const std::string found = FindSourceTableText(row->Info);
      row->Selected = !found.empty();
      row->SourceTable = found;
      if (!found.empty()) {
        AutoMapFields(found, row->Info);
        row->ImportMode = DataImportModeCaption(TDataImportMode::dimInsertNew);
      }
    }
  }
}

// Three passes from strict to loose, each over all entries, so a better match further down beats a
// weaker one further up. For "shippers" the two exact passes fail and the last one returns the
// entry in its own spelling, "Shippers".
std::string TDataTablesModel::FindSourceTableText(const TCopyTableDataInfo& info) const {
  std::string name, schema;
  if (FDataOnly) {
    name = info.TargetName;
    schema = info.TargetSchema;
  } else {
    const auto* table =
        FSourceDatabase ? dynamic_cast<const TCoreTable*>(FSourceDatabase->FindItemById(info.SourceTableId)) : nullptr;
    // Outside data-only mode the id alone decides: a table made from no source table stays
    // unmatched even if the source has one of its name.
    if (!table) return {};
    name = table->Name;
    schema = table->NameSpace;
  }
  for (size_t i = 1; i < FSourceTableItems.size(); ++i)
    if (ExtractNamePart(FSourceTableItems[i]) == name && ExtractSchemaPart(FSourceTableItems[i]) == schema)
      return FSourceTableItems[i];
  for (size_t i = 1; i < FSourceTableItems.size(); ++i)
    if (ExtractNamePart(FSourceTableItems[i]) == name) return FSourceTableItems[i];
  for (size_t i = 1; i < FSourceTableItems.size(); ++i)
    if (Utf8Lower(ExtractNamePart(FSourceTableItems[i])) == Utf8Lower(name)) return FSourceTableItems[i];
  return {};
}

// Rebuilds the whole mapping: each source field and key flag is cleared first, so earlier choices
// for the row are lost. An empty or unknown source table thus leaves every field unmapped.
void TDataTablesModel::AutoMapFields(const std::string& sourceTable, TCopyTableDataInfo& info) const {
  TCoreTable* table = FindSourceTable(sourceTable);
  for (int i = 0; i < info.TargetFields.Count(); ++i) {
    info.SourceFields.Put(i, "");
    info.SetKeyFlag(i, false);
    if (!table || info.GetSkipFlag(i)) continue;
    const TCoreField* field = nullptr;
    // The id comes first because a field may have been renamed on the way to the target; the name
    // serves when there is no id or the id isn't in this table.
    if (!FDataOnly && i < static_cast<int>(info.TargetFieldIds.size()) && info.TargetFieldIds[i] > 0)
      field = dynamic_cast<const TCoreField*>(table->Fields().FindById(info.TargetFieldIds[i]));
    if (!field) field = table->Fields().Find(info.TargetFields[i]);
    if (!field) continue;
    info.SourceFields.Put(i, field->Name);
    // Reached only for a field that found its source, so a key field without one is not flagged as
    // a key.
    if (FDataOnly) info.SetKeyFlag(i, Contains(info.KeyFieldNames, info.TargetFields[i]));
  }
}

TDataTablesEnables TDataTablesModel::Enables() const {
  TDataTablesEnables e;
  e.ImportModeColumn = e.KeyFieldColumn = e.SetForAllCommands = e.EditSources = FDataOnly;
  e.EqualColumn = !FDataOnly;
  return e;
}

// ---- edits ----

void TDataTablesModel::TickRow(TDataTableRow& row, bool selected) {
  row.Selected = selected;
  // Unticking leaves source table and mapping alone, and ticking a row that has a source table
  // doesn't map again, so the user's field choices survive both.
  if (!selected || !row.SourceTable.empty()) return;
  const std::string found = FindSourceTableText(row.Info);
  // The row stays ticked without a source table; Validate then blocks it.
  if (found.empty()) return;
  row.SourceTable = found;
  if (row.ImportMode.empty()) row.ImportMode = DataImportModeCaption(TDataImportMode::dimInsertNew);
  AutoMapFields(found, row.Info);
}

void TDataTablesModel::SetTableSelected(int row, bool selected) {
  if (ValidRow(row)) TickRow(*FRows[row], selected);
}

void TDataTablesModel::SetSourceTable(int index, const std::string& sourceTable) {
  if (!ValidRow(index)) return;
  TDataTableRow& row = *FRows[index];
  row.SourceTable = sourceTable;
  row.Selected = !sourceTable.empty();
  // A mode chosen earlier is kept, also while the source table is cleared and set again.
  if (!sourceTable.empty() && row.ImportMode.empty())
    row.ImportMode = DataImportModeCaption(TDataImportMode::dimInsertNew);
  AutoMapFields(sourceTable, row.Info);
}

void TDataTablesModel::SetImportMode(int row, const std::string& caption) {
  if (ValidRow(row)) FRows[row]->ImportMode = caption;
}

void TDataTablesModel::SetSourceField(int row, int field, const std::string& sourceField) {
  if (ValidRow(row)) FRows[row]->Info.SourceFields.Put(field, sourceField);
}

void TDataTablesModel::SetKeyField(int row, int field, bool key) {
  // Outside data-only mode the flag is stored as false whatever the caller passes.
  if (ValidRow(row)) FRows[row]->Info.SetKeyFlag(field, FDataOnly && key);
}

void TDataTablesModel::SetFilter(int row, const std::string& filter) {
  if (ValidRow(row)) FRows[row]->Info.Filter = TrimTrailingControls(filter);
}

void TDataTablesModel::SelectAllTables(bool selected) {
  for (auto& row : FRows) TickRow(*row, selected);
}

// Goes by the mode and not by the tick, so unticked rows that have a mode change too.
void TDataTablesModel::SetAllImportModes(int mode) {
  for (auto& row : FRows)
    if (!row->ImportMode.empty()) row->ImportMode = DataImportModeCaption(static_cast<TDataImportMode>(mode));
}

// ---- texts ----

std::vector<std::string> TDataTablesModel::ImportModeItems() {
  std::vector<std::string> items{""};
  for (int m : {0, 1, 2, 3}) items.push_back(DataImportModeCaption(static_cast<TDataImportMode>(m)));
  return items;
}

std::string TDataTablesModel::SetAllModeCaption(int mode) {
  return "Import Mode to \"" + DataImportModeCaption(static_cast<TDataImportMode>(mode)) + "\"";
}

std::string TDataTablesModel::FilterCellText(int row) const {
  return ValidRow(row) && !FRows[row]->Info.Filter.empty() ? NamedText("sYes", "Yes") : std::string();
}

std::string TDataTablesModel::FieldsCaption(int row) const {
  if (!ValidRow(row)) return {};
  return NamedTextFmt("sDetailsForFmt", "Details for %s '%s'", NamedText("sTable", "table"), FRows[row]->DestTable);
}

// A list with just the blank entry and an empty list differ: the latter means there is no source
// table to choose fields from.
std::vector<std::string> TDataTablesModel::SourceFieldItems(int row) const {
  std::vector<std::string> items;
  if (!ValidRow(row)) return items;
  const TCoreTable* table = FindSourceTable(FRows[row]->SourceTable);
  if (!table) return items;
  items.push_back("");
  for (int i = 0; i < table->Fields().Count(); ++i) items.push_back(table->Fields()[i]->Name);
  return items;
}

// Shows the key of the target table itself, not the key flag the user can set.
bool TDataTablesModel::ShowsKeyImage(int row, int field) const {
  if (!FDataOnly || !ValidRow(row)) return false;
  const TCopyTableDataInfo& info = FRows[row]->Info;
  return field >= 0 && field < info.TargetFields.Count() && Contains(info.KeyFieldNames, info.TargetFields[field]);
}

// ---- the result ----

void TDataTablesModel::FillImportTable(const TDataTableRow& row, TImportTable& table) const {
  const TCopyTableDataInfo& info = row.Info;
  table.Imported = row.Selected;
  table.DestTable = row.DestTable;
  table.SourceTable = row.SourceTable;
  // A row without a mode leaves the mode that the import table already holds.
  if (!row.ImportMode.empty()) table.DataImportMode = DataImportModeFromCaption(row.ImportMode);
  table.AutoIncrementField = info.AutoIncField;
  table.SourceWhereFilter = info.Filter;
  table.Fields.Clear();
  int keys = 0;
  bool allKeysAreKeyFields = true;
  for (int f = 0; f < info.TargetFields.Count(); ++f) {
    TImportField* field = table.Fields.Add();
    field->DestField = info.TargetFields[f];
    field->SourceField = info.SourceFields[f];
    field->KeyField = FDataOnly && info.GetKeyFlag(f);
    field->NoSourceNeeded = info.GetSkipFlag(f);
    if (field->KeyField) {
      ++keys;
      if (!Contains(info.KeyFieldNames, field->DestField)) allKeysAreKeyFields = false;
    }
  }
  // True in data-only mode only if the flagged fields are exactly the table's key. With the key
  // {a, b}, flagging a alone fails on the count, and flagging a and c fails because c is no key
  // field.
  table.UpdateByPrimaryKey = !FDataOnly || (keys > 0 && keys == info.KeyFieldNames.Count() && allKeysAreKeyFields);
}

// Rewrites the warning of each row and reports the first blocking one. Only when nothing blocks
// does it ask about fields without a source.
TDataTablesCheck TDataTablesModel::Validate(const std::string& serverName) {
  TDataTablesCheck check;
  std::string blocking;
  int blockingRow = -1, unmappedRow = -1;
  std::vector<std::string> unmappedTables;
  bool anyTicked = false;
  for (int i = 0; i < RowCount(); ++i) {
    TDataTableRow& row = *FRows[i];
    // Comes before the test for the tick so that an unticked row loses its old warning.
    row.Warning.clear();
    if (!row.Selected) continue;
    anyTicked = true;
    TImportTable scratch;
    FillImportTable(row, scratch);
    bool anyMapped = false, anyUnmapped = false, anyKey = false;
    // FillImportTable adds one field per target field in order, so f fits the row's flags too.
    // Skipped fields count neither as mapped nor as unmapped, and a key counts only if it has a
    // source field.
    for (int f = 0; f < scratch.Fields.Count(); ++f) {
      const TImportField* field = scratch.Fields.GetItem(f);
      if (row.Info.GetSkipFlag(f)) continue;
      if (field->SourceField.empty()) {
        anyUnmapped = true;
      } else {
        anyMapped = true;
        if (field->KeyField) anyKey = true;
      }
    }
    std::string text;
    if (row.SourceTable.empty())
      text = NamedTextFmt("sSrcTableNotDefined",
                          "The table '%s' is selected to import data, but a corresponding source table is not "
                          "defined.\r\nPlease specify a source table or unselect the table.",
                          row.DestTable);
    else if (!anyMapped)
      text = NamedTextFmt("sFieldNotDefined",
                          "The table '%s' is selected to import data, but corresponding fields are not "
                          "defined.\r\nPlease unselect the table or define the fields.",
                          row.DestTable);
    else if (FDataOnly && scratch.DataImportMode != TDataImportMode::dimInsertAll && !anyKey)
      text = NamedTextFmt("sKeyFieldNotDefined",
                          "The table '%s' is selected for updating, but key fields are not defined.\r\nPlease "
                          "unselect the table or define the key fields.",
                          row.DestTable);
    if (!text.empty() && blocking.empty()) {
      blocking = text;
      blockingRow = i;
    }
    // Added to a blocking text as well, so the row shows both. Without a source table every field
    // is open anyway, and the note would say nothing new.
    if (!row.SourceTable.empty() && anyUnmapped) {
      const std::string some = NamedText("sSomeFieldsNotDefined",
                                         "Corresponding source fields are not defined for some fields of the table.");
      text = text.empty() ? some : text + "\r\n" + some;
      unmappedTables.push_back("'" + row.DestTable + "'");
      if (unmappedRow < 0) unmappedRow = i;
    }
    row.Warning = text;
  }
  if (!anyTicked) {
    check.Ok = false;
    check.Warning = NamedText("sSrcTablesNotDefined", "Tables to import data are not defined.");
    check.FocusRow = RowCount() > 0 ? 0 : -1;
    return check;
  }
  // A blocking row takes the focus even if a row with open fields comes earlier; -1 remains when
  // neither exists.
  check.FocusRow = blockingRow >= 0 ? blockingRow : unmappedRow;
  if (!blocking.empty()) {
    check.Ok = false;
    check.Warning = blocking;
    return check;
  }
  if (!unmappedTables.empty())
    check.Question = NamedTextFmt(
        "sNotAllFieldsAssigned",
        "Corresponding source fields are not defined for some fields of %s table(s) %s.\r\nDo you wish to continue?",
        serverName, JoinStrings(unmappedTables, ", "));
  return check;
}

// Unticked rows are not written, so their source table, mapping and filter don't reach the
// project.
void TDataTablesModel::SaveToImportTables(TImportTableList& list) const {
  list.Clear();
  for (const auto& row : FRows) {
    if (!row->Selected) continue;
    FillImportTable(*row, *list.Add());
  }
}
