#pragma once
// TDataTablesFrame: the wizard page "Tables to Copy Data": the target tables whose rows can
// be copied, each with its tick, its source table, its import mode and its row filter, and
// below the focused table which source field feeds each target field (and, for updates,
// which fields form the key). In script mode the target tables are the converted model's;
// in direct mode the server's tables made from the source; in data-only mode the server's
// existing tables, mapped by the user. Its result is the project's table list. The
// databases stay the wizard's. UI thread only.
#include <memory>
#include <string>
#include <vector>

#include "BaseF.h"
#include "CoreMeta.h"
#include "StringList.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TImportTable;
class TImportTableList;
class TMetaDatabase;
class TMetaTable;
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

class TDataTablesFrame : public TBaseFrame {
  Q_OBJECT
 public:
  enum { colDestTable, colSelected, colSrcTable, colFilter, colCopyMode };
  enum { colDestField, colEqual, colSrcField, colKeyField };

  explicit TDataTablesFrame(QWidget* parent = nullptr);
  ~TDataTablesFrame() override;

  QTreeWidget* tlImportedTables;
  QWidget* paCopyTableDataFields;
  QLabel* laCopyTableDataFields;
  QTreeWidget* tlCopyTableDataFields;
  QAction *aSelectAllTables, *aUnselectAllTables, *aSetForAllTables, *aSetAllToInsertNew, *aSetAllToInsertOrUpdate,
      *aSetAllToUpdateExisting, *aSetAllToInsertAll;

  // Fills the page (see the class comment); the project restores its table list once, in
  // data-only mode. Failures of the target server pass on.
  void LoadTables(TCoreDatabase* source, TMetaDatabase* targetModel, bool fromModel, bool dataOnly,
                  TProjectInfo* project, TMetaDatabase* targetDatabase);
  // The check before the wizard leaves the page; shows what blocks it.
  bool ValidateTables();
  // One table per ticked row, in row order.
  void SaveToImportTables(TImportTableList& list);
  void SetDataOnly(bool value);
  bool DataOnly() const { return FDataOnly; }
  // LoadTables has filled the page (since the frame was made or last Reset).
  bool Loaded() const { return FLoaded; }
  // Forgets the rows: a new project or source makes the page empty until it is filled.
  void Reset();

  // Rows (top-level rows of the list) and their records.
  int RowCount() const { return static_cast<int>(FRows.size()); }
  TDataTableRow& Row(int index) { return *FRows.at(index); }
  int FocusedRow() const;
  void FocusRow(int index);
  // The user's edits, as the list's editors make them.
  void SetTableSelected(int row, bool selected);
  void SetSourceTable(int row, const std::string& sourceTable);
  void SetImportMode(int row, const std::string& caption);
  void SetSourceField(int field, const std::string& sourceField);
  void SetKeyField(int field, bool key);
  // Select All Tables (true) / Unselect All Tables (false).
  void SelectAllTables(bool selected);
  void SetAllImportModes(int mode);
  // The Filter button of the focused row.
  void EditFilterOfFocusedRow();
  // The entries of the Source Table drop-down ("" first).
  const std::vector<std::string>& SourceTableItems() const { return FSourceTableItems; }
  QMenu* PopupMenu() const { return FPopupMenu; }
  void SetBarManager(TBarManager* manager) override;
  // The editor of a row's cell (null when the column has none in this mode).
  QComboBox* SourceTableEditor(int row) const;
  QComboBox* ImportModeEditor(int row) const;
  QComboBox* SourceFieldEditor(int field) const;

 private:
  void MatchSourceTables(TProjectInfo* project);
  // Ticks or unticks the row; a row ticked without a source table looks for one.
  void TickRow(TDataTableRow& row, bool selected);
  std::string FindSourceTableText(const TCopyTableDataInfo& info) const;
  void AutoMapFields(const std::string& sourceTable, TCopyTableDataInfo& info);
  TCoreTable* FindSourceTable(const std::string& text) const;
  void FillImportTable(const TDataTableRow& row, TImportTable& table) const;
  void ShowRow(int index);
  void ShowFieldMapping(int index);
  void StoreFieldMapping(int index);
  void RebuildList();

  TCoreDatabase* FSourceDatabase = nullptr;
  TMetaDatabase* FTargetModel = nullptr;
  TMetaDatabase* FTargetDatabase = nullptr;
  bool FDataOnly = false;
  bool FFromModel = false;
  bool FLoading = false;
  bool FLoaded = false;
  int FShownRow = -1;
  std::vector<std::unique_ptr<TDataTableRow>> FRows;
  std::vector<std::string> FSourceTableItems;
  QMenu* FPopupMenu;
  QMenu* FSetForAllItem;
  bool FMenuFilled = false;
};
