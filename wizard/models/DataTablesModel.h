#pragma once
// The state and rules of the wizard page "Tables to Copy Data", free of widgets: one row per
// target table with its tick, its source table, its import mode, its row filter and its
// field mapping; how a table finds its source table and its fields their source fields;
// what a tick, a chosen source table and the commands for all tables change; what the
// check before Next finds; the page's texts; and the project's table list it writes. In
// script mode the target tables are the converted model's; in direct mode the server's
// tables made from the source; in data-only mode the server's existing tables, mapped by
// the user. TDataTablesFrame binds its lists to one. The databases stay the wizard's. UI
// thread only.
#include <memory>
#include <string>
#include <vector>

#include "CoreMeta.h"
#include "StringList.h"

class TBaseEngine;
class TImportTable;
class TImportTableList;
class TMetaDatabase;
class TMetaTables;
class TProjectInfo;

// The working record of one table row.
class TCopyTableDataInfo {
 public:
  std::string TargetSchema;
  std::string TargetName;
  TCoreItemId SourceTableId = 0;            // the source table the target table was made from
  TStringList TargetFields;                 // target field names in table order
  std::vector<TCoreItemId> TargetFieldIds;  // per target field, the source field it was made from
  TStringList SourceFields;                 // per target field, the source field that feeds it
  std::vector<bool> KeyFlags;
  std::vector<bool> SkipFlags;
  TStringList KeyFieldNames;  // the target table's key (data-only mode)
  std::string AutoIncField;
  std::string Filter;

  // A flag past the end reads false; setting one extends the list with false entries.
  bool GetKeyFlag(int index) const;
  void SetKeyFlag(int index, bool value);
  bool GetSkipFlag(int index) const;
  void SetSkipFlag(int index, bool value);
};

// One row of the table list: what the user sees and the working record.
struct TDataTableRow {
  std::string DestTable;
  bool Selected = false;
  std::string SourceTable;
  std::string ImportMode;  // a mode caption, or empty
  std::string Warning;
  TCopyTableDataInfo Info;
};

// What the check before Next found. A blocking Warning keeps the user on the page; a
// Question asks whether to go on with fields that have no source field.
struct TDataTablesCheck {
  bool Ok = true;
  std::string Warning;
  std::string Question;
  int FocusRow = -1;  // the row to show (-1: leave the focus as it is)
};

// What the page's setting shows: data-only mode edits the source table, the import mode,
// the source fields and the keys; the other modes show the mapping made for them.
struct TDataTablesEnables {
  bool ImportModeColumn = false;
  bool KeyFieldColumn = false;
  bool EqualColumn = true;  // the "=" between target and source field
  bool SetForAllCommands = false;
  bool EditSources = false;  // Source Table and Source Field are chosen in drop-downs
};

// The positions of the tables in an order where every table comes after the tables it
// references (by the engine's dependency test; a reference to itself is ignored). Tables in
// a reference cycle, and those depending on them, follow at the end in collection order.
std::vector<int> SortTablesByDependencies(const TBaseEngine& engine, const TMetaTables& tables);

class TDataTablesModel {
 public:
  TDataTablesModel();
  ~TDataTablesModel();

  // Direct mode: each server table takes the source ids of the model table of its name
  // (and schema, if one matches): every server field that exists in the model table takes
  // the model field's, and the table the model table's when at most a third of the model
  // table's fields are missing on the server. Tables without a model table get none.
  static void LinkServerTables(TMetaTables& serverTables, TMetaTables& modelTables);

  // Fills the rows from the target tables in the given order (in direct mode only the
  // tables linked to a source table), then matches them with the source: the project's
  // table list is restored once in data-only mode, otherwise each table looks for its
  // source table and maps its fields.
  void Load(TBaseEngine& engine, TCoreDatabase* source, TMetaTables& tables, const std::vector<int>& order,
            bool fromModel, bool dataOnly, TProjectInfo* project);
  // The page's tables read and loaded: the target model's (fromModel: a script file), else
  // the live server's, read anew over targetDatabase connected with the model's settings,
  // with their foreign keys and, outside data-only runs, linked to the model's tables. A
  // referenced table comes before the tables that reference it.
  void LoadTables(TBaseEngine& engine, TCoreDatabase* source, TMetaDatabase& targetModel, bool fromModel, bool dataOnly,
                  TProjectInfo* project, TMetaDatabase* targetDatabase);
  // Forgets the rows: the page is empty until it is loaded again.
  void Reset();
  bool Loaded() const { return FLoaded; }
  // The row a page shows first after a load: the first one, -1 when there is none.
  int FirstShownRow() const { return RowCount() == 0 ? -1 : 0; }

  void SetDataOnly(bool value) { FDataOnly = value; }
  bool DataOnly() const { return FDataOnly; }
  TDataTablesEnables Enables() const;
  bool FromModel() const { return FFromModel; }
  TCoreDatabase* SourceDatabase() const { return FSourceDatabase; }

  int RowCount() const { return static_cast<int>(FRows.size()); }
  TDataTableRow& Row(int index) { return *FRows.at(index); }
  const TDataTableRow& Row(int index) const { return *FRows.at(index); }
  // The entries of the Source Table drop-down ("" first).
  const std::vector<std::string>& SourceTableItems() const { return FSourceTableItems; }
  // The source table a Source Table text names, or null.
  TCoreTable* FindSourceTable(const std::string& text) const;
  // The drop-down entry for the row's table: the source table it was made from (data-only
  // mode: of its own name), same schema first, then the same name, then the name in any
  // letter case; empty when none.
  std::string FindSourceTableText(const TCopyTableDataInfo& info) const;
  // Maps each field that is not skipped to the source field it was made from (outside
  // data-only mode) or of its name; in data-only mode the table's key fields are the keys.
  void AutoMapFields(const std::string& sourceTable, TCopyTableDataInfo& info) const;

  // The user's edits. A row ticked without a source table looks for one; a chosen source
  // table ticks the row exactly when it is not empty and maps the fields again.
  void SetTableSelected(int row, bool selected);
  void SetSourceTable(int row, const std::string& sourceTable);
  void SetImportMode(int row, const std::string& caption);
  void SetSourceField(int row, int field, const std::string& sourceField);
  // Key fields exist only in data-only mode.
  void SetKeyField(int row, int field, bool key);
  // The dialog's filter, without its trailing blanks and line breaks.
  void SetFilter(int row, const std::string& filter);
  // Select All Tables (true) / Unselect All Tables (false).
  void SelectAllTables(bool selected);
  // Every row that has an import mode takes the mode; rows without one stay without.
  void SetAllImportModes(int mode);

  // The page's texts: the import mode captions ("" first), the caption of a command of
  // "Set for All Imported Tables", the Filter cell, and the caption over the field grid.
  static std::vector<std::string> ImportModeItems();
  static std::string SetAllModeCaption(int mode);
  std::string FilterCellText(int row) const;
  std::string FieldsCaption(int row) const;
  // The drop-down of source fields of the row ("" first; empty when its source table does
  // not exist), and whether a target field shows as a key field.
  std::vector<std::string> SourceFieldItems(int row) const;
  bool ShowsKeyImage(int row, int field) const;

  // The check before Next: the rows' warnings, the first blocking text, the question.
  TDataTablesCheck Validate(const std::string& serverName);
  // The project's table of a row.
  void FillImportTable(const TDataTableRow& row, TImportTable& table) const;
  // One table per ticked row, in row order.
  void SaveToImportTables(TImportTableList& list) const;

 private:
  void MatchSourceTables(TProjectInfo* project);
  void TickRow(TDataTableRow& row, bool selected);
  bool ValidRow(int row) const { return row >= 0 && row < RowCount(); }

  TCoreDatabase* FSourceDatabase = nullptr;
  bool FDataOnly = false;
  bool FFromModel = false;
  bool FLoaded = false;
  std::vector<std::unique_ptr<TDataTableRow>> FRows;
  std::vector<std::string> FSourceTableItems;
};
