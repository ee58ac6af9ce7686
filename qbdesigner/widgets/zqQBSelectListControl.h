#pragma once
// TzqQueryBuilderSelectListControl: the columns grid below a union member's work area, a
// table view over the widget-free TzqSelectListGridModel. The grid's header row is the
// view's column header and its fixed columns (the row grip, and the toolbar column with
// four row buttons when the options show it) are the view's row header, so they stay in
// place while the cells scroll. Every cell is read from and written to its select item:
// check boxes toggle output and grouping, the other cells are edited in place by
// TzqQueryBuilderSelectListInplaceEdit (completion from the cell's pick list, Enter and
// Escape reload the cell from the model, an edit button that drops the pick list or runs
// the ellipsis action, a context menu in the expression and criteria cells). Rows are moved
// by their grip, by Ctrl+Up and Ctrl+Down and by the row menu; fields dragged from a data
// source window of the same union member are inserted at the drop row. Errors of the model
// are shown as message dialogs. The grid is the control of a TzqSelectList, which makes it
// through the builder's view and hands it back to be freed; once the list is gone the grid
// shows no row and does nothing more. UI thread only.
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <vector>

#include "zqQBControlWidgets.h"
#include "zqQBModelControls.h"
#include "zqQBPopupMenu.h"
#include "zqQBSelectListGrid.h"

class QFontMetrics;
class QListWidget;
class TzqSelectList;
class TzqSelectItem;
class TzqQueryBuilder;
class TzqQueryBuilderSelectListControl;

// Shows the builder's shared popup menu at a screen point; the chosen item's click runs
// after the menu closed. Tests and the query builder widget put their own presenter here.
using TzqPopupPresenter = std::function<void(TzqQueryBuilder& builder, TzqPopupMenu& menu, const QPoint& globalPos)>;
TzqPopupPresenter& DesignerPopupPresenter();
void ShowDesignerPopup(TzqQueryBuilder& builder, TzqPopupMenu* menu, const QPoint& globalPos);

// One of the four buttons of a row in the toolbar column.
class TzqSelectListToolbarButton : public QToolButton {
  Q_OBJECT
 public:
  TzqSelectListToolbarButton(TzqQueryBuilderSelectListControl& grid, TzqSelectItem* item, TzqRowCommand command,
                             QWidget* parent);
  TzqSelectItem* SelectItem() const { return FItem; }
  TzqRowCommand Command() const { return FCommand; }

 protected:
  // The row's menu, as on the row's grip.
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  TzqQueryBuilderSelectListControl& FGrid;
  TzqSelectItem* FItem;
  TzqRowCommand FCommand;
};

// The in-place editor of the grid's cells.
class TzqQueryBuilderSelectListInplaceEdit : public QLineEdit {
  Q_OBJECT
 public:
  static constexpr int kDropDownRows = 12;
  TzqQueryBuilderSelectListInplaceEdit(TzqQueryBuilderSelectListControl& grid, int col, int row, QWidget* parent);
  ~TzqQueryBuilderSelectListInplaceEdit() override;

  int Col() const { return FCol; }
  int Row() const { return FRow; }
  TzqGridEditStyle EditStyle() const { return FStyle; }
  // Text, edit style and pick list from the cell.
  void UpdateContents();
  const QStringList& PickList() const { return FPickList; }
  QToolButton* EditButton() const { return FButton; }
  bool ListDropped() const;
  QListWidget* DropDownList() const { return FDropDown; }
  void DropDown();
  void CloseUp(bool accept);
  // The edit button of the cell: drops the pick list or runs the ellipsis action.
  void DoEditButtonClick();
  void RunExpressionBuilder();
  void InsertSubQuery();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Complete(QKeyEvent* event);
  void LayOutButton();
  TzqQueryBuilderSelectListControl& FGrid;
  int FCol, FRow;
  TzqGridEditStyle FStyle = TzqGridEditStyle::esSimple;
  QStringList FPickList;
  QToolButton* FButton;
  QListWidget* FDropDown = nullptr;
};

class TzqQueryBuilderSelectListControl : public TzqDrawGridBase,
                                         public TzqControl,
                                         public IzqControl,
                                         public IzqSelectListControl {
  Q_OBJECT
 public:
  TzqQueryBuilderSelectListControl(TzqSelectList& list, QWidget* parent);
  ~TzqQueryBuilderSelectListControl() override;

  TzqSelectList& SelectList() const { return FList; }
  TzqSelectListGridModel& GridModel() const { return *FGrid; }
  TzqQueryBuilder* Builder() const;

  // --- IzqControl, IzqSelectListControl ---
  void SetControlVisible(bool visible) override { setVisible(visible); }
  // ApplyOptions: the columns again, the look and the tab key.
  void UpdateFromOwner(TzqQueryBuilderControlOwner& owner) override;
  void Refresh() override { UpdateColumns(); }
  int GetCurrentRow() const override { return FGrid->CurrentRow() - 1; }
  void SetCurrentRow(int row) override;
  int GetCurrentColumn() const { return FGrid->CurrentCol() - FGrid->FixedCols(); }
  void SetCurrentColumn(int col);

  void UpdateColumns();
  // The height that shows the header and every row, with the frame and the horizontal
  // scroll bar.
  int ContentHeight() const;
  // Font, colour and border come from the query builder widget that shows the grid.
  void ApplyAppearance(const QFont& font, const QColor& colour, bool flat);

  // --- Grid coordinates (header row and fixed columns counted) ---
  QModelIndex IndexOf(int col, int row) const;
  // The cell's rectangle in the viewport; the header row's in the column header.
  QRect CellRect(int col, int row) const;
  // The grid cell at a viewport point; false outside the cells.
  bool CellAt(const QPoint& viewportPos, int& col, int& row) const;
  void SetCurrentCell(int col, int row);
  // The editor of the current cell; null when none is open.
  TzqQueryBuilderSelectListInplaceEdit* Editor() const { return FEditor; }
  // Opens the editor on the current cell when it can be edited.
  void ShowEditor();
  // Commits the editor's text to its cell (errors shown); true when nothing failed.
  bool CommitEditor();
  QToolButton* CornerButton() const { return FCorner; }
  std::vector<TzqSelectListToolbarButton*> ToolbarButtons() const;
  // The replaced buttons not freed yet.
  int PendingButtonCount() const;
  void UpdateToolbarButtons();
  // The row menu of a grid row at a screen point (the grip's right click).
  void ShowRowMenu(int row, const QPoint& globalPos);
  // Runs a command of the model and shows its error, if any.
  bool Guard(const std::function<void()>& work);

  // The drop of a data source field (from a field list) at a point of the grid: viewport
  // coordinates, or the header row when onHeader.
  bool AcceptsDrop(const QMimeData* mime) const;
  bool DropAt(const QMimeData* mime, const QPoint& viewportPos, bool onHeader);

  // The text a cell shows in width pixels: the whole text when it fits, else the words that
  // fit followed by "…" (the characters that fit when not even the first word does).
  static QString ElidedCellText(const QString& text, const QFontMetrics& metrics, int width);
  // The whole text of a cell (view coordinates) that its column shows cut short, as its
  // tooltip shows it; empty when the text fits.
  QString CellToolTip(const QModelIndex& index) const;

  // TzqDrawGridBase hooks, in view coordinates.
  QString GetCellText(int column, int row) const override;
  void SetCellText(int column, int row, const QString& text) override;
  void GetPickListItems(int column, int row, QStringList& items) const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TzqQueryBuilderSelectListInplaceEdit;
  class TDelegate;
  class TRowHeader;
  class TColumnHeader;
  void SyncCurrent();
  void ApplyWidths();
  void EditorGone(TzqQueryBuilderSelectListInplaceEdit* editor);
  void RowHeaderMoved(int from, int to);
  void ListGone();
  bool ToggleCurrentCheck();

  TzqSelectList& FList;
  std::unique_ptr<TzqSelectListGridModel> FGrid;
  TDelegate* FDelegate;
  TRowHeader* FRowHeader;
  TColumnHeader* FColumnHeader;
  QToolButton* FCorner;
  QPointer<TzqQueryBuilderSelectListInplaceEdit> FEditor;
  std::vector<QPointer<TzqSelectListToolbarButton>> FPending;
  bool FUpdating = false;
  bool FSyncing = false;
  bool FInCommand = false;
  bool FListGone = false;
};

// The grid of a select list as the builder's view makes it.
TzqQueryBuilderSelectListControl* CreateSelectListControl(TzqSelectList& list, QWidget* parent);
