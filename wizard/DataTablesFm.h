#pragma once
// TDataTablesFrame: the wizard page "Tables to Copy Data": the target tables whose rows can
// be copied, each with its tick, its source table, its import mode and its row filter, and
// below the focused table which source field feeds each target field (and, for updates,
// which fields form the key). The rows and their rules are the page's TDataTablesModel
// (the check before Next is the page model's, TDataTablesPageModel; the wizard's controller
// fills the model with the target tables); the frame shows the model in its lists and
// hands the user's edits to it. The databases stay the wizard's. UI thread only.
#include <memory>
#include <string>
#include <vector>

#include "BaseF.h"
#include "CoreMeta.h"
#include "DataTablesModel.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

class TDataTablesFrame : public TBaseFrame {
  Q_OBJECT
 public:
  enum { colDestTable, colSelected, colSrcTable, colFilter, colCopyMode };
  enum { colDestField, colEqual, colSrcField, colKeyField };

  // The frame shows the given model (the wizard page's), or one of its own.
  explicit TDataTablesFrame(QWidget* parent = nullptr, TDataTablesModel* model = nullptr);
  ~TDataTablesFrame() override;

  QTreeWidget* tlImportedTables;
  QWidget* paCopyTableDataFields;
  QLabel* laCopyTableDataFields;
  QTreeWidget* tlCopyTableDataFields;
  QAction *aSelectAllTables, *aUnselectAllTables, *aSetForAllTables, *aSetAllToInsertNew, *aSetAllToInsertOrUpdate,
      *aSetAllToUpdateExisting, *aSetAllToInsertAll;

  // Shows the rows the model's LoadTables filled (the wizard's controller fills it): the
  // columns of its mode and the row it focuses first.
  void ShowTables();
  // The field grid's edits into the focused row (before the page is checked or saved).
  void StoreEdits();
  // The rows again after the check before Next, with their warnings; the row the check
  // names is focused.
  void ShowCheck(const TDataTablesCheck& check);
  void SetDataOnly(bool value);
  bool DataOnly() const { return FModel.DataOnly(); }

  // Rows (top-level rows of the list) and their records.
  int RowCount() const { return FModel.RowCount(); }
  TDataTableRow& Row(int index) { return FModel.Row(index); }
  TDataTablesModel& Model() { return FModel; }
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
  const std::vector<std::string>& SourceTableItems() const { return FModel.SourceTableItems(); }
  QMenu* PopupMenu() const { return FPopupMenu; }
  void SetBarManager(TBarManager* manager) override;
  // The editor of a row's cell (null when the column has none in this mode).
  QComboBox* SourceTableEditor(int row) const;
  QComboBox* ImportModeEditor(int row) const;
  QComboBox* SourceFieldEditor(int field) const;

 private:
  void ShowRow(int index);
  void ShowFieldMapping(int index);
  void StoreFieldMapping(int index);
  void RebuildList();
  // The columns and commands the model's mode shows.
  void ShowEnables();
  // Shows the rows again and focuses the given one (the shown field grid stored first).
  void RefreshRows(int focus);

  std::unique_ptr<TDataTablesModel> FOwnModel;
  TDataTablesModel& FModel;
  bool FLoading = false;
  int FShownRow = -1;
  QMenu* FPopupMenu;
  QMenu* FSetForAllItem;
  bool FMenuFilled = false;
};
