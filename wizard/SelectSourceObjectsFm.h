#pragma once
// TSelectSourceObjectsFrame: the wizard page of the source objects to transfer: the source
// catalogue (a TObjectSelectionModel, which holds the ticks and their rules; in the wizard
// the page model's) as a check tree (schemas, tables, and under each table its fields,
// indexes and foreign keys) with a three-state Import check per row, and below it the
// properties of the focused object. The wizard hands every object's tick to the schema
// convertor, which converts only the ticked objects. The database stays the wizard's. UI
// thread only.
//
// Also the dependency order of target tables that the data tables page and the database
// script use.
#include <functional>
#include <vector>

#include "BaseF.h"
#include "CoreMeta.h"
#include "DataTablesModel.h"
#include "ObjectSelectionModel.h"

class QAction;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TBaseEngine;
class TMetaTables;

class TSelectSourceObjectsFrame : public TBaseFrame {
  Q_OBJECT
 public:
  // Columns of the tree.
  enum { colName, colDescription, colImport, colDUID };

  explicit TSelectSourceObjectsFrame(QWidget* parent = nullptr);

  QLabel* laSourceDBHint;
  QTreeWidget* tlSourceDB;
  QWidget* paSourceObjDetails;
  QLabel* laSourceDetailsHint;
  QTreeWidget* tlSourceDetails;
  QAction *aSelectAll, *aUnselectAll, *aInvertSelection, *aExpandAll, *aCollapseAll;

  // Builds the tree of the database's tables that have fields; every row starts ticked.
  void LoadDatabase(TCoreDatabase* database);
  TCoreDatabase* Database() const { return FDatabase; }
  // For every table, field, index and foreign key row (collapsed ones too): its tick
  // (indeterminate counts as not ticked) and its object id.
  void ForEachObject(const std::function<void(bool checked, TCoreItemId id)>& callback) const;
  int CheckedTableCount() const;
  // The ticks the tree shows and changes: the frame's own until it is given its page's.
  // Set before LoadDatabase; the frame keeps a reference to it.
  void SetSelection(TObjectSelectionModel& selection) { FModel = &selection; }
  const TObjectSelectionModel& Selection() const { return *FModel; }
  // Raised on every change of a tick.
  std::function<void()> OnChange;

  // A click on the Import cell of the row.
  void ClickImportCell(QTreeWidgetItem* item);
  // The rows affected by the selection commands: the children of a focused group row,
  // otherwise the focused row and its siblings; each is set to value, or inverted.
  void SetLevelCheck(QTreeWidgetItem* item, bool invert, bool value);
  // The enabled states of the commands.
  void UpdateActions();
  // The captions of the select commands name the focused row's kind.
  void UpdateSelectCaptions();
  QMenu* PopupMenu() const { return FPopupMenu; }
  void SetBarManager(TBarManager* manager) override;
  // The object row of a catalogue object (null when the tree has none).
  QTreeWidgetItem* FindObjectRow(TCoreItemId id) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowDetails(QTreeWidgetItem* item);
  TSelectionNode* NodeOf(const QTreeWidgetItem* item) const;
  // The rows' ticks as the model holds them.
  void ShowChecks();
  void Changed();

  TCoreDatabase* FDatabase = nullptr;
  QMenu* FPopupMenu;
  TObjectSelectionModel FOwnModel;
  TObjectSelectionModel* FModel = &FOwnModel;
  // Each row with the model's node it shows.
  std::vector<std::pair<QTreeWidgetItem*, TSelectionNode*>> FRows;
  bool FMenuFilled = false;
};
