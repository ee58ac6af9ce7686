#pragma once
// TzqSelectListGridModel: everything the columns grid of a select list shows and does,
// without widgets. The grid has one fixed header row and one fixed column (the row grip),
// two with the toolbar column; row r (from 1) is the select item at r - 1 and the last row
// is the select list's empty item. The model lays out the columns (one per kind that the
// grouping mode shows, then the criteria columns), answers each cell's text, check box,
// edit style and pick list, commits edited texts to the select items with the builder's
// cell events, runs the row commands, the drop of data source fields and the toggle of
// the toolbar column, and gives the in-place editor its completion, sub-query placeholder,
// edit button and context menu. Coordinates are the grid's own (header row and fixed
// columns counted), as the events pass them. The widget mirrors the layout and the current
// cell and reports the user's column widths back. Errors of the select items' setters pass
// through unchanged. UI thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "StringList.h"
#include "zqQBPopupMenu.h"

class TzqSelectList;
class TzqSelectItem;
class TzqQueryBuilder;
class TzqControl;
class TzqDatasource;
class TzqMetadataField;

enum TzqQueryBuilderSelectListControlColumn : uint8_t {
  slcSelect,
  slcExpression,
  slcAggregate,
  slcAlias,
  slcSortType,
  slcSortOrder,
  slcGrouping,
  slcGroupingType,
  slcConditionsType,
  slcConditions
};

enum class TzqGridEditStyle : uint8_t { esSimple, esEllipsis, esPickList };
// What a check box cell shows: nothing, or a box unchecked or checked, or unchecked and
// disabled.
enum class TzqGridCheckBox : uint8_t { cbNone, cbUnchecked, cbChecked, cbDisabled };
enum class TzqRowCommand : uint8_t { rcMoveUp, rcMoveDown, rcInsertEmpty, rcRemove };
// What the edit button asks of the widget after the model ran it.
enum class TzqEditButtonResult : uint8_t { ebNone, ebExpressionBuilder, ebSubQueryActivated, ebMenu };

// The editor's text after a key of the completion (positions count characters).
struct TzqCompletion {
  std::string Text;
  int SelStart = 0;
  int SelLength = 0;
  bool Consumed = false;  // the key is used up
};

class TzqSelectListGridModel {
 public:
  static constexpr int kHeaderHeight = 18;
  static constexpr int kRowHeight = 16;
  static constexpr int kGripWidth = 8;
  static constexpr int kButtonSize = kRowHeight - 4;
  static constexpr int kToolbarWidth = 4 * kButtonSize + 2;
  static constexpr int kMinCriteriaColumns = 4;

  // grid: the control that fires the cell events (may be null).
  TzqSelectListGridModel(TzqSelectList& list, TzqControl* grid);

  TzqSelectList& SelectList() const { return FList; }
  TzqQueryBuilder* QueryBuilder() const;

  // --- Layout ---
  void UpdateColumns();
  int ColCount() const { return FColCount; }
  int RowCount() const { return FRowCount; }
  int FixedCols() const { return FFixedCols; }
  int CriteriaCount() const { return FCriteriaCount; }
  // Grid column of a kind (the first criteria column for slcConditions); -1 when hidden.
  int ColumnOf(TzqQueryBuilderSelectListControlColumn kind) const { return FColumnOf[kind]; }
  int LastCriteriaColumn() const { return FLastCriteriaColumn; }
  const std::vector<TzqQueryBuilderSelectListControlColumn>& VisibleKinds() const { return FVisibleKinds; }
  // The kind of a non-fixed column and, for a criteria column, its index; false elsewhere.
  bool KindAt(int col, TzqQueryBuilderSelectListControlColumn& kind, int& criteriaIndex) const;
  int ColumnWidth(int col) const;
  // The user resized a column.
  void SetColumnWidth(int col, int width);
  int CurrentCol() const { return FCol; }
  int CurrentRow() const { return FRow; }
  void SetCurrent(int col, int row);
  // The select item of a data row; null for the header row and outside the rows.
  TzqSelectItem* Item(int row) const;

  // --- Cells ---
  std::string HeaderCaption(int col) const;
  std::string GetCellText(int col, int row) const;
  TzqGridCheckBox CheckBoxOf(int col, int row) const;
  bool CanEditCell(int col, int row) const;
  TzqGridEditStyle GetEditStyle(int col, int row) const;
  void GetPickListItems(int col, int row, TStringList& items) const;
  // Commits a text as the user left the cell, with the builder's cell events.
  void SetCellText(int col, int row, const std::string& text);
  // Toggles the output or grouping flag of the cell's row when offered; false when not.
  bool ToggleCheck(int col, int row);

  // --- Rows ---
  bool CanRunRowCommand(TzqRowCommand command, int row) const;
  // Runs the command when its test allows; false when it did not run.
  bool RunRowCommand(TzqRowCommand command, int row);
  // The grid moved a row (grid rows).
  void RowMoved(int from, int to);
  // The row's menu in the builder's shared popup menu; null outside the data rows.
  TzqPopupMenu* RowMenu(int row, TzqControl* control);
  void ToggleToolbarColumn();

  // --- Fields dropped from data source windows ---
  bool AcceptsFieldsOf(const TzqDatasource* datasource) const;
  // Where a field dropped on the grid row goes in the select list.
  int DropIndex(int dropRow) const;
  // Inserts the field (null: the "*" item) before the drop row, with output; null when the
  // builder's OnDatasourceFieldAdding refused it.
  TzqSelectItem* DropField(TzqDatasource* datasource, TzqMetadataField* field, int dropRow);

  // --- The in-place editor ---
  bool IsExpressionOrCriteria(int col) const;
  // The criteria index of a column; -1 for any other column.
  int CriteriaIndexOf(int col) const;
  // One key of the completion from the pick list (8 Backspace, 27 Escape, else a character).
  static TzqCompletion CompleteFromPickList(const std::string& text, int selStart, int selLength, char32_t key,
                                            const TStringList& pickList);
  // "Insert Sub-Query": the placeholder replaces the selection and is selected.
  static TzqCompletion InsertSubQueryPlaceholder(const std::string& text, int selStart, int selLength,
                                                 bool expressionColumn);
  // The application's expression editor for the cell (whose text the widget has committed);
  // the rectangle is the editor's in the builder's client coordinates.
  void RunExpressionBuilder(int col, int row, int left, int top, int width, int height);
  // The edit button of an ellipsis cell (its text committed): the builder runs, the only
  // sub-query is shown, or the shared popup menu is filled for the widget to show.
  // runBuilder starts the expression builder the way the widget does.
  TzqEditButtonResult EditButtonClick(int col, int row, const std::function<void()>& runBuilder, TzqControl* editor);
  // The editor's context menu in the Expression and criteria columns; null elsewhere.
  struct TEditorActions {
    bool HasSelection = false;
    bool CanPaste = false;
    std::function<void()> RunBuilder, InsertSubQuery, Cut, Copy, Paste, SelectAll;
  };
  TzqPopupMenu* BuildEditorMenu(int col, int row, const TEditorActions& actions, TzqControl* editor);

 private:
  void FireChanged(int col, int row, TzqSelectItem* item, const std::string& oldValue, const std::string& newValue);

  TzqSelectList& FList;
  TzqControl* FGrid;
  std::vector<TzqQueryBuilderSelectListControlColumn> FOrder;
  std::vector<TzqQueryBuilderSelectListControlColumn> FVisibleKinds;
  int FCriteriaCount = 0;
  int FColumnOf[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int FLastCriteriaColumn = -1;
  int FFixedCols = 1;
  int FColCount = 3;
  int FRowCount = 2;
  std::vector<int> FWidths;
  int FCol = 1;
  int FRow = 1;
};

// "For values" / "For groups" as the grid shows them.
std::string ConditionsTypeText(bool having);
