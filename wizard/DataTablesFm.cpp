/*
 * Shows a TDataTablesModel in two linked lists and passes the user's edits back to it. RebuildList
 * draws the table rows from the model, and ShowFieldMapping draws the field grid of one row, whose
 * number it keeps in FShownRow. Before the grid moves to another row, StoreFieldMapping copies its
 * cells into the model, so code that replaces rows must first store the grid or set FShownRow to
 * -1 to drop it. FLoading is raised while the code itself fills the lists, which keeps the change
 * handlers from taking this for user edits.
 */
#include "DataTablesFm.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "BarFunx.h"
#include "BaseDM.h"
#include "BaseEngine.h"
#include "BaseMetaDatabase.h"
#include "DataFilterBuilderF.h"
#include "ProfileClasses.h"
#include "SelectSourceObjectsFm.h"
#include "TreeListFunx.h"
#include "WizardPageTools.h"

using wizardpage::NamedAction;

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// An image number outside the list gives an empty icon: with 5 icons loaded, -1 and 5 both do. The
// empty icon is static because the function returns a reference, which must outlive the call.
const QIcon& ObjectIcon(int image) {
  static const QIcon none;
  const std::vector<QIcon>& icons = TdmGlobal::Instance().ilObjects;
  return image >= 0 && image < static_cast<int>(icons.size()) ? icons[image] : none;
}

}  // namespace

// ---- the frame ----

TDataTablesFrame::TDataTablesFrame(QWidget* parent, TDataTablesModel* model)
    : TBaseFrame(parent),
      FOwnModel(model ? nullptr : std::make_unique<TDataTablesModel>()),
      FModel(model ? *model : *FOwnModel) {
  // FModel is already bound here, either to the caller's model, which must outlive the frame, or
  // to FOwnModel. The header declares FOwnModel before FModel, and members are built in that
  // order, so the own model exists when the reference is taken from it. Keep the two in this
  // order.
  setObjectName("DataTablesFrame");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName("spCopyTableData");
  // Together with the minimum height below, this stops the user from dragging the field pane down
  // to nothing.
  splitter->setChildrenCollapsible(false);
  layout->addWidget(splitter);

  tlImportedTables = new QTreeWidget(splitter);
  tlImportedTables->setObjectName("tlImportedTables");
  tlImportedTables->setColumnCount(5);
  tlImportedTables->setHeaderLabels({"MySQL Table Name", "Import Data", "Source Table Name", "Filter", "Import Mode"});
  tlImportedTables->setRootIsDecorated(false);
  // The user cannot fold a row, so a warning line that RebuildList opens under its table stays in
  // view.
  tlImportedTables->setItemsExpandable(false);
  tlImportedTables->setAllColumnsShowFocus(true);
  tlImportedTables->setColumnWidth(colDestTable, 170);
  tlImportedTables->setColumnWidth(colSelected, 80);
  tlImportedTables->setColumnWidth(colSrcTable, 170);
  tlImportedTables->setColumnWidth(colFilter, 70);
  tlImportedTables->setColumnWidth(colCopyMode, 130);
  tlImportedTables->header()->setStretchLastSection(false);
  tlImportedTables->header()->setSectionResizeMode(colSrcTable, QHeaderView::Stretch);
  // customContextMenuRequested, which opens the popup menu below, is emitted only under this
  // policy.
  tlImportedTables->setContextMenuPolicy(Qt::CustomContextMenu);

  paCopyTableDataFields = new QWidget(splitter);
  paCopyTableDataFields->setObjectName("paCopyTableDataFields");
  paCopyTableDataFields->setMinimumHeight(50);
  auto* fields = new QVBoxLayout(paCopyTableDataFields);
  fields->setContentsMargins(0, 0, 0, 0);
  fields->setSpacing(2);
  laCopyTableDataFields = new QLabel(" Fields", paCopyTableDataFields);
  laCopyTableDataFields->setObjectName("laCopyTableDataFields");
  tlCopyTableDataFields = new QTreeWidget(paCopyTableDataFields);
  tlCopyTableDataFields->setObjectName("tlCopyTableDataFields");
  tlCopyTableDataFields->setColumnCount(4);
  tlCopyTableDataFields->setHeaderLabels({"MySQL Field Name", "", "Source Field Name", "Key Field"});
  tlCopyTableDataFields->setRootIsDecorated(false);
  tlCopyTableDataFields->setColumnWidth(colDestField, 200);
  tlCopyTableDataFields->setColumnWidth(colEqual, 24);
  tlCopyTableDataFields->setColumnWidth(colSrcField, 200);
  tlCopyTableDataFields->header()->setStretchLastSection(true);
  fields->addWidget(laCopyTableDataFields);
  fields->addWidget(tlCopyTableDataFields, 1);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);

  aSelectAllTables = NamedAction(this, "aSelectAllTables", "Select All Tables");
  aUnselectAllTables = NamedAction(this, "aUnselectAllTables", "Unselect All Tables");
  aSetForAllTables = NamedAction(this, "aSetForAllTables", "Set for All Imported Tables");
  // The captions come from the model, so the menu and the model cannot name a mode differently.
  const auto modeCaption = [](TDataImportMode mode) {
    return Q(TDataTablesModel::SetAllModeCaption(static_cast<int>(mode)));
  };
  aSetAllToInsertNew = NamedAction(this, "aSetAllToInsertNew", modeCaption(TDataImportMode::dimInsertNew));
  aSetAllToInsertOrUpdate = NamedAction(this, "aSetAllToInsertOrUpdate", modeCaption(TDataImportMode::dimInsertUpdate));
  aSetAllToUpdateExisting = NamedAction(this, "aSetAllToUpdateExisting", modeCaption(TDataImportMode::dimUpdate));
  aSetAllToInsertAll = NamedAction(this, "aSetAllToInsertAll", modeCaption(TDataImportMode::dimInsertAll));
  connect(aSelectAllTables, &QAction::triggered, this, [this] { SelectAllTables(true); });
  connect(aUnselectAllTables, &QAction::triggered, this, [this] { SelectAllTables(false); });
  // The numbers are the model's modes and do not follow the order of the menu: "insert all" is 2
  // and "update existing" is 3, although the menu lists the update first.
  connect(aSetAllToInsertNew, &QAction::triggered, this, [this] { SetAllImportModes(0); });
  connect(aSetAllToInsertOrUpdate, &QAction::triggered, this, [this] { SetAllImportModes(1); });
  connect(aSetAllToUpdateExisting, &QAction::triggered, this, [this] { SetAllImportModes(3); });
  connect(aSetAllToInsertAll, &QAction::triggered, this, [this] { SetAllImportModes(2); });

  FPopupMenu = new QMenu(this);
  FPopupMenu->setObjectName("pmDataTables");
  FPopupMenu->addAction(aSelectAllTables);
  FPopupMenu->addAction(aUnselectAllTables);
  FPopupMenu->addSeparator();
  FSetForAllItem = FPopupMenu->addMenu(aSetForAllTables->text());
  for (QAction* a : {aSetAllToInsertOrUpdate, aSetAllToInsertNew, aSetAllToUpdateExisting, aSetAllToInsertAll})
    FSetForAllItem->addAction(a);
  // The list reports the point relative to its viewport, below the header, so the viewport must do
  // the mapping; mapping through the list itself would shift the menu by the header's height.
  connect(tlImportedTables, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { FPopupMenu->popup(tlImportedTables->viewport()->mapToGlobal(at)); });

  connect(tlImportedTables, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
    if (FLoading) return;
    // Making the parent current emits this signal again, and that second call shows the row.
    // Returning here keeps the warning's own index from being used as a table row.
    if (current && current->parent()) {  // a warning line: its table row
      tlImportedTables->setCurrentItem(current->parent());
      return;
    }
    ShowRow(current ? tlImportedTables->indexOfTopLevelItem(current) : -1);
  });
  // Reacts to the tick column of table rows only. Changes of text or icon arrive through the same
  // signal, and a warning line has a parent and no tick of its own.
  connect(tlImportedTables, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (FLoading || column != colSelected || item->parent()) return;
    const int row = tlImportedTables->indexOfTopLevelItem(item);
    if (row >= 0) SetTableSelected(row, item->checkState(colSelected) == Qt::Checked);
  });
  connect(tlCopyTableDataFields, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (FLoading || column != colKeyField) return;
    SetKeyField(tlCopyTableDataFields->indexOfTopLevelItem(item), item->checkState(colKeyField) == Qt::Checked);
  });
  // Comes last because ShowEnables touches both lists, the mode actions and FSetForAllItem, which
  // must all exist by now. It also switches a model handed in by the caller to data-only off, so a
  // caller that wants the other mode sets it after construction.
  SetDataOnly(false);
}

TDataTablesFrame::~TDataTablesFrame() = default;

// Moves the popup menu's entries over to the bar manager, once: FMenuFilled makes later calls pass
// the manager to the base class and stop there. A null manager leaves the constructor's plain menu
// in place.
void TDataTablesFrame::SetBarManager(TBarManager* manager) {
  TBaseFrame::SetBarManager(manager);
  if (!manager || FMenuFilled) return;
  FMenuFilled = true;
  // The actions have the frame as their parent, not the menu, so clearing the menu leaves them
  // alive to be added again.
  FPopupMenu->clear();
  const int category = BarHelper::GetCategory(*manager, "Source Objects", true);
  BarHelper::AddButton(*FPopupMenu, aSelectAllTables, false, *manager, category);
  BarHelper::AddButton(*FPopupMenu, aUnselectAllTables, false, *manager, category);
  FSetForAllItem = BarHelper::AddSubItem(*FPopupMenu, aSetForAllTables, true, *manager, category);
  for (QAction* a : {aSetAllToInsertOrUpdate, aSetAllToInsertNew, aSetAllToUpdateExisting, aSetAllToInsertAll})
    BarHelper::AddButton(*FSetForAllItem, a, false, *manager, category);
  // The submenu was just replaced, so the visibility ShowEnables gave to the former one has to be
  // applied again.
  FSetForAllItem->menuAction()->setVisible(FModel.Enables().SetForAllCommands);
}

// Changes the columns and commands only. The kind of cell in each row, editor or plain text, is
// chosen in RebuildList, so rows already shown need ShowTables to follow the new mode.
void TDataTablesFrame::SetDataOnly(bool value) {
  FModel.SetDataOnly(value);
  ShowEnables();
}

// Reads the mode's switches from the model and applies them to columns and commands. The four mode
// actions are disabled as well as hidden with their submenu, since an action can be triggered from
// elsewhere than this menu.
void TDataTablesFrame::ShowEnables() {
  const TDataTablesEnables enables = FModel.Enables();
  tlImportedTables->setColumnHidden(colCopyMode, !enables.ImportModeColumn);
  tlCopyTableDataFields->setColumnHidden(colKeyField, !enables.KeyFieldColumn);
  tlCopyTableDataFields->setColumnHidden(colEqual, !enables.EqualColumn);
  FSetForAllItem->menuAction()->setVisible(enables.SetForAllCommands);
  for (QAction* a : {aSetAllToInsertNew, aSetAllToInsertOrUpdate, aSetAllToUpdateExisting, aSetAllToInsertAll})
    a->setEnabled(enables.SetForAllCommands);
}

void TDataTablesFrame::ShowTables() {
  ShowEnables();
  // The grid may still hold fields of a row from before the model was filled. Without this reset
  // FocusRow could store them into the new row that now has the same number.
  FShownRow = -1;
  RebuildList();
  FocusRow(FModel.FirstShownRow());
}

// ---- the list ----

void TDataTablesFrame::RebuildList() {
  // The earlier value is restored at the end instead of false, so a call from inside another
  // loading step does not end that step's guard too early.
  const bool wasLoading = FLoading;
  FLoading = true;
  tlImportedTables->clear();
  QStringList sources;
  for (const std::string& s : FModel.SourceTableItems()) sources << Q(s);
  QStringList modes;
  for (const std::string& m : TDataTablesModel::ImportModeItems()) modes << Q(m);
  for (int index = 0; index < RowCount(); ++index) {
    const TDataTableRow& row = FModel.Row(index);
    auto* item = new QTreeWidgetItem(tlImportedTables);
    item->setIcon(colDestTable, ObjectIcon(RowImage::Table));
    item->setText(colDestTable, Q(row.DestTable));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(colSelected, row.Selected ? Qt::Checked : Qt::Unchecked);
    // The mode decides between drop-down editors and plain text; SourceTableEditor and
    // ImportModeEditor return null for the text cells.
    if (FModel.Enables().EditSources) {
      auto* source = new QComboBox(tlImportedTables);
      source->setObjectName("cbSrcTable");
      source->setMaxVisibleItems(20);
      source->addItems(sources);
      // MatchFixedString ignores case, so a row holding "Orders" finds the entry "orders". A name
      // not in the list gives -1, which max turns into entry 0, the empty one.
      source->setCurrentIndex(std::max(0, source->findText(Q(row.SourceTable), Qt::MatchFixedString)));
      tlImportedTables->setItemWidget(item, colSrcTable, source);
      // textActivated is emitted for a choice by the user and not for setCurrentIndex, so this
      // needs no FLoading check. The captured index stays right because the list is made anew,
      // editors included, when its rows are.
      connect(source, &QComboBox::textActivated, this,
              [this, index](const QString& text) { SetSourceTable(index, text.toStdString()); });
      auto* mode = new QComboBox(tlImportedTables);
      mode->setObjectName("cbCopyMode");
      mode->addItems(modes);
      mode->setCurrentIndex(std::max(0, mode->findText(Q(row.ImportMode))));
      tlImportedTables->setItemWidget(item, colCopyMode, mode);
      connect(mode, &QComboBox::textActivated, this,
              [this, index](const QString& text) { SetImportMode(index, text.toStdString()); });
    } else {
      item->setText(colSrcTable, Q(row.SourceTable));
      item->setText(colCopyMode, Q(row.ImportMode));
    }
    auto* filter = new QWidget(tlImportedTables);
    auto* filterLayout = new QHBoxLayout(filter);
    filterLayout->setContentsMargins(4, 0, 0, 0);
    filterLayout->setSpacing(2);
    auto* yes = new QLabel(Q(FModel.FilterCellText(index)), filter);
    yes->setObjectName("laFilter");
    auto* button = new QToolButton(filter);
    button->setObjectName("bFilter");
    button->setText("...");
    button->setAutoRaise(true);
    filterLayout->addWidget(yes, 1);
    filterLayout->addWidget(button);
    tlImportedTables->setItemWidget(item, colFilter, filter);
    // A click on the button need not make its row current, while the filter edit works on the
    // focused row, so the focus is moved first.
    connect(button, &QToolButton::clicked, this, [this, index] {
      FocusRow(index);
      EditFilterOfFocusedRow();
    });
    if (!row.Warning.empty()) {
      auto* warning = new QTreeWidgetItem(item);
      warning->setText(0, Q(row.Warning));
      warning->setForeground(0, QColor(0xb0, 0x20, 0x20));
      // Enabled without the selectable flag: the line reads as normal text but cannot be selected
      // like a table.
      warning->setFlags(Qt::ItemIsEnabled);
      // The span and the expansion are view settings, so they take effect only on items already in
      // the tree, as both are here through their constructors.
      warning->setFirstColumnSpanned(true);
      item->setExpanded(true);
    }
  }
  FLoading = wasLoading;
}

// A current warning line counts as its table's row. The result is -1 when nothing is current, as
// right after RebuildList.
int TDataTablesFrame::FocusedRow() const {
  QTreeWidgetItem* item = tlImportedTables->currentItem();
  if (item && item->parent()) item = item->parent();
  return item ? tlImportedTables->indexOfTopLevelItem(item) : -1;
}

// Moves the current item silently and then does the handler's work itself. With the signal let
// through, the grid would be stored and drawn twice. An index of -1 clears both the focus and the
// grid.
void TDataTablesFrame::FocusRow(int index) {
  const bool wasLoading = FLoading;
  FLoading = true;
  tlImportedTables->setCurrentItem(index >= 0 ? tlImportedTables->topLevelItem(index) : nullptr);
  FLoading = wasLoading;
  // The grid is stored under FShownRow, the row it was filled from, not under the new current row.
  // When the same row is focused again nothing is stored and the grid is redrawn from the model.
  if (FShownRow >= 0 && FShownRow != index) StoreFieldMapping(FShownRow);
  ShowFieldMapping(index);
}

// For changes that leave the field choices valid. The order matters: the grid is stored while
// FShownRow still names its row, then the reset keeps FocusRow from storing it a second time.
void TDataTablesFrame::RefreshRows(int focus) {
  StoreFieldMapping(FShownRow);
  FShownRow = -1;
  RebuildList();
  FocusRow(focus);
}

// The user has already moved the current item here, so unlike FocusRow this only stores the old
// grid and draws the new one.
void TDataTablesFrame::ShowRow(int index) {
  if (FShownRow >= 0 && FShownRow != index) StoreFieldMapping(FShownRow);
  ShowFieldMapping(index);
}

// Fills the grid from the model without storing what it held; callers must store first if that
// matters. An index outside the rows leaves an empty grid, and StoreFieldMapping ignores such an
// index later.
void TDataTablesFrame::ShowFieldMapping(int index) {
  const bool wasLoading = FLoading;
  FLoading = true;
  tlCopyTableDataFields->clear();
  FShownRow = index;
  // The caption names the table whose fields the list shows, and no table over an empty list.
  const std::string caption = FModel.FieldsCaption(index);
  laCopyTableDataFields->setText(caption.empty() ? QString(" Fields") : " " + Q(caption));
  if (index < 0 || index >= RowCount()) {
    FLoading = wasLoading;
    return;
  }
  const TDataTableRow& row = FModel.Row(index);
  QStringList sourceFields;
  for (const std::string& name : FModel.SourceFieldItems(index)) sourceFields << Q(name);
  // With no source fields to choose from, the boxes below are shown disabled.
  const bool hasTable = !sourceFields.isEmpty();
  const TCopyTableDataInfo& info = row.Info;
  for (int f = 0; f < info.TargetFields.Count(); ++f) {
    auto* item = new QTreeWidgetItem(tlCopyTableDataFields);
    item->setIcon(colDestField, ObjectIcon(FModel.ShowsKeyImage(index, f) ? RowImage::KeyField : RowImage::Field));
    item->setText(colDestField, Q(info.TargetFields[f]));
    if (FModel.Enables().EditSources) {
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(colKeyField, info.GetKeyFlag(f) ? Qt::Checked : Qt::Unchecked);
      auto* source = new QComboBox(tlCopyTableDataFields);
      source->setObjectName("cbSrcField");
      source->setMaxVisibleItems(12);
      source->addItems(sourceFields);
      // A source field missing from the list shows as entry 0. StoreFieldMapping later reads the
      // box's text, so that entry is then what reaches the model.
      source->setCurrentIndex(std::max(0, source->findText(Q(info.SourceFields[f]))));
      source->setEnabled(hasTable);
      tlCopyTableDataFields->setItemWidget(item, colSrcField, source);
      connect(source, &QComboBox::textActivated, this,
              [this, f](const QString& text) { SetSourceField(f, text.toStdString()); });
    } else {
      item->setText(colEqual, "=");
      item->setTextAlignment(colEqual, Qt::AlignCenter);
      item->setText(colSrcField, Q(info.SourceFields[f]));
    }
  }
  FLoading = wasLoading;
}

// Copies the grid's cells into the given row, which must be the row the grid was filled from. With
// -1, as after a reset of FShownRow, it does nothing.
void TDataTablesFrame::StoreFieldMapping(int index) {
  if (index < 0 || index >= RowCount()) return;
  const int count = FModel.Row(index).Info.TargetFields.Count();
  // Bounded by both counts: with 3 lines in the grid and 5 target fields, only fields 0 to 2 are
  // written.
  for (int f = 0; f < tlCopyTableDataFields->topLevelItemCount() && f < count; ++f) {
    QTreeWidgetItem* item = tlCopyTableDataFields->topLevelItem(f);
    // Where the cell holds plain text there is no box, and the source field in the model stays as
    // it is.
    if (auto* box = qobject_cast<QComboBox*>(tlCopyTableDataFields->itemWidget(item, colSrcField)))
      FModel.SetSourceField(index, f, box->currentText().toStdString());
    FModel.SetKeyField(index, f, item->checkState(colKeyField) == Qt::Checked);
  }
}

// Null also for a row outside the list, since topLevelItem returns null there; the two functions
// below work alike.
QComboBox* TDataTablesFrame::SourceTableEditor(int row) const {
  QTreeWidgetItem* item = tlImportedTables->topLevelItem(row);
  return item ? qobject_cast<QComboBox*>(tlImportedTables->itemWidget(item, colSrcTable)) : nullptr;
}
QComboBox* TDataTablesFrame::ImportModeEditor(int row) const {
  QTreeWidgetItem* item = tlImportedTables->topLevelItem(row);
  return item ? qobject_cast<QComboBox*>(tlImportedTables->itemWidget(item, colCopyMode)) : nullptr;
}
QComboBox* TDataTablesFrame::SourceFieldEditor(int field) const {
  QTreeWidgetItem* item = tlCopyTableDataFields->topLevelItem(field);
  return item ? qobject_cast<QComboBox*>(tlCopyTableDataFields->itemWidget(item, colSrcField)) : nullptr;
}

// ---- edits ----

void TDataTablesFrame::SetTableSelected(int index, bool selected) {
  if (index < 0 || index >= RowCount()) return;
  // Stored before the model changes and the rows are redrawn, so that field choices in the grid
  // outlast the tick.
  StoreFieldMapping(FShownRow);
  FModel.SetTableSelected(index, selected);
  const int focused = FocusedRow();
  RebuildList();
  // Ticking a box may happen with no current row; the ticked row then takes the focus.
  FocusRow(focused >= 0 ? focused : index);
}

// The grid is deliberately not stored: its choices belong to the former source table, and the
// reset of FShownRow keeps FocusRow from writing them over the row's new state.
void TDataTablesFrame::SetSourceTable(int index, const std::string& sourceTable) {
  if (index < 0 || index >= RowCount()) return;
  FModel.SetSourceTable(index, sourceTable);
  FShownRow = -1;
  RebuildList();
  FocusRow(index);
}

// Only the model changes, as the box the user picked from already shows the new mode.
void TDataTablesFrame::SetImportMode(int index, const std::string& caption) {
  FModel.SetImportMode(index, caption);
}

// The field number is a line of the grid, so it belongs to FShownRow, the row the grid was drawn
// for.
void TDataTablesFrame::SetSourceField(int field, const std::string& sourceField) {
  FModel.SetSourceField(FShownRow, field, sourceField);
}

void TDataTablesFrame::SetKeyField(int field, bool key) {
  const int index = FShownRow;
  if (index < 0 || index >= RowCount() || !FModel.Enables().KeyFieldColumn) return;
  FModel.SetKeyField(index, field, key);
  if (QTreeWidgetItem* item = tlCopyTableDataFields->topLevelItem(field)) {
    const bool wasLoading = FLoading;
    // The user's click has set the tick already, but a call from code has not. The guard keeps the
    // tick set here from re-entering this method through itemChanged.
    FLoading = true;
    item->setCheckState(colKeyField, key ? Qt::Checked : Qt::Unchecked);
    FLoading = wasLoading;
  }
}

void TDataTablesFrame::SelectAllTables(bool selected) {
  StoreFieldMapping(FShownRow);
  // Read before RebuildList clears the list; -1 is passed on and leaves no row focused.
  const int focused = FocusedRow();
  FModel.SelectAllTables(selected);
  FShownRow = -1;
  RebuildList();
  FocusRow(focused);
}

void TDataTablesFrame::SetAllImportModes(int mode) {
  FModel.SetAllImportModes(mode);
  // The argument is worked out before RefreshRows starts, so the focus is read from the list while
  // it still has one.
  RefreshRows(FocusedRow());
}

// Does nothing without a focused row, a source database or a source table found by the row's name.
void TDataTablesFrame::EditFilterOfFocusedRow() {
  const int index = FocusedRow();
  if (index < 0 || !FModel.SourceDatabase()) return;
  TCoreTable* table = FModel.FindSourceTable(FModel.Row(index).SourceTable);
  if (!table) return;
  // The dialog works on a copy, so when Execute returns false the filter in the model is
  // unchanged.
  std::string filter = FModel.Row(index).Info.Filter;
  if (!TfmDataFilterBuilder::Execute(*FModel.SourceDatabase(), table, filter, this)) return;
  FModel.SetFilter(index, filter);
  RefreshRows(index);
}

// ---- the result ----

void TDataTablesFrame::StoreEdits() {
  StoreFieldMapping(FShownRow);
}

void TDataTablesFrame::ShowCheck(const TDataTablesCheck& check) {
  // The row to show is taken before the list is made anew, which forgets its focus.
  int focus = check.FocusRow >= 0 ? check.FocusRow : FocusedRow();
  if (focus < 0) focus = FModel.FirstShownRow();
  // Drops the grid without storing it, so edits must reach the model through StoreEdits before the
  // check runs.
  FShownRow = -1;
  RebuildList();
  FocusRow(focus);
}
