#include "zqQBSelectListControl.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QListWidget>
#include <QMimeData>
#include <QTimer>
#include <QToolTip>

#include "zqQBFieldsList.h"
#include "zqQBGridTestSupport.h"

namespace {

void Type(QWidget* w, const QString& text) {
  QTest::keyClicks(w, text);
  TShownModel::Settle();
}

void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
  QTest::keyClick(w, key, modifiers);
  TShownModel::Settle();
}

}  // namespace

// The grid shows the select list: the empty query has one empty row; an expression typed
// into it is committed by Enter, output, and a new empty row follows.
TEST(ColumnsGrid, TypingAnExpressionIntoTheEmptyRow) {
  TShownModel s("select * from t");
  TzqQueryBuilderSelectListControl& g = s.Grid();
  EXPECT_EQ(g.model()->rowCount(), 1);
  EXPECT_EQ(g.horizontalHeader()->model()->headerData(1, Qt::Horizontal).toString(), "Expression");
  TzqQueryBuilderSelectListInplaceEdit* e = s.ClickCell(slcExpression, 1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->EditStyle(), TzqGridEditStyle::esPickList);
  EXPECT_EQ(e->PickList(), (QStringList{"t.*", "t.n", "t.s"}));
  // Completion from the pick list: "t." finds the first field list entry.
  Type(e, "t.s");
  EXPECT_EQ(e->text(), "t.s");
  Key(e, Qt::Key_Return);
  EXPECT_EQ(s.Sql(), "Select t.s From t");
  EXPECT_EQ(g.model()->rowCount(), 2);
  ASSERT_NE(g.Editor(), nullptr);
  EXPECT_EQ(g.Editor()->text(), "t.s");
  EXPECT_EQ(g.Editor()->selectedText(), "t.s");
  // Leaving the cell commits, too; Escape brings the model's text back.
  e = s.ClickCell(slcExpression, 2);
  Type(e, "n + 1");
  e = s.ClickCell(slcAlias, 2);
  EXPECT_EQ(s.Sql(), "Select t.s, t.n + 1 From t");
  ASSERT_NE(e, nullptr);
  Type(e, "nxt");
  Key(e, Qt::Key_Escape);
  EXPECT_EQ(e->text(), "");
  Type(e, "nxt");
  Key(e, Qt::Key_Return);
  EXPECT_EQ(s.Sql(), "Select t.s, t.n + 1 As nxt From t");
}

// Sort type, sort order and criteria as a user types them; the pick list completes.
TEST(ColumnsGrid, SortingAndCriteria) {
  TShownModel s("select n, s from t");
  TzqQueryBuilderSelectListInplaceEdit* e = s.ClickCell(slcSortType, 2);
  ASSERT_NE(e, nullptr);
  Type(e, "d");
  EXPECT_EQ(e->text(), "Descending");
  EXPECT_EQ(e->selectedText(), "escending");
  Key(e, Qt::Key_Return);
  EXPECT_EQ(s.Sql(), "Select t.n, t.s From t Order By t.s Desc");
  e = s.ClickCell(slcSortType, 1);
  Type(e, "a");
  e = s.ClickCell(slcSortOrder, 1);
  EXPECT_EQ(s.Sql(), "Select t.n, t.s From t Order By t.s Desc, t.n");
  EXPECT_EQ(e->PickList(), (QStringList{"1", "2"}));
  e->selectAll();
  Type(e, "1");
  Key(e, Qt::Key_Return);
  EXPECT_EQ(s.Sql(), "Select t.n, t.s From t Order By t.n, t.s Desc");
  e = s.ClickCell(slcConditions, 1);
  Type(e, "> 3");
  e = s.ClickCell(slcConditions, 2);
  Type(e, "it's");
  e = s.ClickCell(slcConditions, 2, 1);
  Type(e, "a%");
  Key(e, Qt::Key_Return);
  EXPECT_EQ(s.Sql(), "Select t.n, t.s From t Where t.n > 3 And t.s = 'it''s' Or t.s Like 'a%' Order By t.n, t.s Desc");
  // A direction typed short with a nulls ordering the dialect does not print.
  e = s.ClickCell(slcSortType, 2);
  e->selectAll();
  Type(e, "asc nulls first");
  Key(e, Qt::Key_Return);
  EXPECT_EQ(s.Sql(), "Select t.n, t.s From t Where t.n > 3 And t.s = 'it''s' Or t.s Like 'a%' Order By t.n, t.s");
}

// Output and grouping check boxes by mouse and Space; letters typed on them do nothing.
TEST(ColumnsGrid, CheckBoxes) {
  TShownModel s("select n, s from t");
  TzqQueryBuilderSelectListControl& g = s.Grid();
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, s.Centre(slcSelect, 2));
  s.Settle();
  EXPECT_EQ(s.Sql(), "Select t.n From t");
  EXPECT_EQ(g.Editor(), nullptr);
  Key(&g, Qt::Key_X);
  Key(&g, Qt::Key_Space);
  EXPECT_EQ(s.Sql(), "Select t.n, t.s From t");
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, s.Centre(slcGrouping, 1));
  s.Settle();
  EXPECT_EQ(s.Sql(), "Select t.n, t.s From t Group By t.n, t.s");
  // The grouping mode shows the "Criteria for" column.
  EXPECT_GE(s.Col(slcConditionsType), 0);
  // A click beside the box only moves the current cell.
  QRect cell = g.CellRect(s.Col(slcGrouping), 2);
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 1, cell.top() + 1));
  s.Settle();
  EXPECT_EQ(s.Sql(), "Select t.n, t.s From t Group By t.n, t.s");
}

// Ctrl+Up, Ctrl+Down, Ctrl+Insert and Ctrl+Delete on the current row; nothing on the empty
// last row.
TEST(ColumnsGrid, RowCommandsByKey) {
  TShownModel s("select n, s from t");
  TzqQueryBuilderSelectListControl& g = s.Grid();
  s.ClickCell(slcSortType, 1);
  Key(&g, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(s.Sql(), "Select t.s, t.n From t");
  EXPECT_EQ(g.GetCurrentRow(), 1) << "the current row follows the moved item";
  Key(&g, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(s.Sql(), "Select t.n, t.s From t");
  Key(&g, Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(s.M.List().GetCount(), 4);
  EXPECT_TRUE(s.M.Row(0).IsEmpty());
  Key(&g, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(s.M.List().GetCount(), 3);
  s.ClickCell(slcSortType, 3);
  for (Qt::Key k : {Qt::Key_Up, Qt::Key_Delete, Qt::Key_Insert}) Key(&g, k, Qt::ControlModifier);
  EXPECT_EQ(s.Sql(), "Select t.n, t.s From t");
  EXPECT_EQ(s.M.List().GetCount(), 3);
}

// The corner button shows the toolbar column; its buttons run the row commands, and the
// one clicked is freed only after its click.
TEST(ColumnsGrid, ToolbarColumn) {
  TShownModel s("select n, s, n + 1 from t");
  TzqQueryBuilderSelectListControl& g = s.Grid();
  EXPECT_TRUE(g.ToolbarButtons().empty());
  s.ClickCell(slcAlias, 2);
  int aliasBefore = g.GetCurrentColumn();
  QTest::mouseClick(g.CornerButton(), Qt::LeftButton);
  s.Settle();
  EXPECT_TRUE(s.M.QB->SelectListOptions().ShowToolbarColumn());
  EXPECT_EQ(g.GridModel().FixedCols(), 2);
  EXPECT_EQ(g.GetCurrentColumn(), aliasBefore) << "the same cell stays current";
  // Four buttons per row of the four rows; the empty row's are disabled, the first row
  // cannot move up.
  std::vector<TzqSelectListToolbarButton*> buttons = g.ToolbarButtons();
  ASSERT_EQ(buttons.size(), 16u);
  auto button = [&](int row, TzqRowCommand c) -> TzqSelectListToolbarButton* {
    for (auto* b : g.ToolbarButtons())
      if (b->SelectItem() == &s.M.Row(row) && b->Command() == c) return b;
    return nullptr;
  };
  EXPECT_FALSE(button(0, TzqRowCommand::rcMoveUp)->isEnabled());
  EXPECT_TRUE(button(0, TzqRowCommand::rcMoveDown)->isEnabled());
  for (int c = 0; c < 4; ++c) EXPECT_FALSE(button(3, static_cast<TzqRowCommand>(c))->isEnabled());
  QPointer<TzqSelectListToolbarButton> remove = button(1, TzqRowCommand::rcRemove);
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_FALSE(remove.isNull()) << "freed after its own click";
  s.Settle();
  EXPECT_TRUE(remove.isNull());
  EXPECT_EQ(s.Sql(), "Select t.n, t.n + 1 From t");
  QTest::mouseClick(button(0, TzqRowCommand::rcMoveDown), Qt::LeftButton);
  s.Settle();
  EXPECT_EQ(s.Sql(), "Select t.n + 1, t.n From t");
  QTest::mouseClick(g.CornerButton(), Qt::LeftButton);
  s.Settle();
  EXPECT_EQ(g.GridModel().FixedCols(), 1);
  EXPECT_TRUE(g.ToolbarButtons().empty());
}

// A right click on a row's grip makes the row current and shows its menu.
TEST(ColumnsGrid, RowMenuAndRowDrag) {
  TShownModel s("select n, s, n + 1 from t");
  TzqQueryBuilderSelectListControl& g = s.Grid();
  TMenuAnswer menu;
  menu.Pick = "Move Up";
  QHeaderView* grip = g.verticalHeader();
  QPoint row3(3, grip->sectionViewportPosition(2) + 4);
  QContextMenuEvent event(QContextMenuEvent::Mouse, row3, grip->viewport()->mapToGlobal(row3));
  QApplication::sendEvent(grip->viewport(), &event);
  s.Settle();
  EXPECT_EQ(menu.Shown, 1);
  EXPECT_EQ(menu.Captions, (std::vector<std::string>{"Move Up", "Move Down", "-", "Remove Item", "Insert Empty Item"}));
  EXPECT_EQ(s.Sql(), "Select t.n, t.n + 1, t.s From t");
  EXPECT_EQ(g.GetCurrentRow(), 1);
  // A right click on a cell shows no grid menu.
  QTest::mouseClick(g.viewport(), Qt::RightButton, {}, s.Centre(slcAlias, 1));
  QContextMenuEvent onCell(QContextMenuEvent::Mouse, s.Centre(slcAlias, 1),
                           g.viewport()->mapToGlobal(s.Centre(slcAlias, 1)));
  QApplication::sendEvent(g.viewport(), &onCell);
  s.Settle();
  EXPECT_EQ(menu.Shown, 1);
  EXPECT_EQ(g.GetCurrentRow(), 0);
  // Dragging a row by its grip moves the item.
  grip->moveSection(0, 2);
  s.Settle();
  EXPECT_EQ(s.Sql(), "Select t.n + 1, t.s, t.n From t");
  EXPECT_EQ(grip->visualIndex(0), 0) << "the header keeps its own order";
}

// Fields dragged from a data source window's list are inserted at the drop row; a list of
// another union member's source is not taken.
TEST(ColumnsGrid, DroppedFields) {
  TShownModel s("select n from t");
  TzqQueryBuilderSelectListControl& g = s.Grid();
  TzqDatasource* t = s.M.Sources()[0];
  TzqQueryBuilderDatasourceFieldsList list(*t, nullptr);
  list.FillFromDatasource();
  list.setCurrentRow(2);  // s, after "*" and n
  auto drop = [&](QWidget* target, const QPoint& at) {
    std::unique_ptr<QMimeData> data(list.DragData(list.currentRow()));
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::LinkAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    bool accepted = move.isAccepted();
    QDropEvent dropped(at, Qt::CopyAction | Qt::LinkAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &dropped);
    s.Settle();
    return accepted;
  };
  EXPECT_TRUE(drop(g.viewport(), s.Centre(slcExpression, 1)));
  EXPECT_EQ(s.Sql(), "Select t.s, t.n From t");
  list.setCurrentRow(0);
  drop(g.horizontalHeader(), QPoint(20, 5));
  EXPECT_EQ(s.Sql(), "Select t.s, t.n, t.* From t");
  EXPECT_TRUE(s.M.Row(3).IsEmpty());

  s.M.Set("select n from t union select id from u");
  s.Settle();
  TzqQueryBuilderDatasourceFieldsList other(*s.M.Sources(1)[0], nullptr);
  other.FillFromDatasource();
  other.setCurrentRow(1);
  std::unique_ptr<QMimeData> data(other.DragData(1));
  EXPECT_FALSE(s.Grid(0).AcceptsDrop(data.get()));
  EXPECT_TRUE(s.Grid(1).AcceptsDrop(data.get()));
}

// What the model refuses is shown as an error and changes nothing.
TEST(ColumnsGrid, RefusedTextsShowTheirError) {
  TShownModel s("select n from t");
  guitest::TScriptedDialogs dialogs;
  dialogs.ThenClick("OK");
  TzqQueryBuilderSelectListInplaceEdit* e = s.ClickCell(slcConditions, 1);
  ASSERT_NE(e, nullptr);
  e->setText(QString("a") + QChar(7) + "b");
  Key(e, Qt::Key_Return);
  ASSERT_EQ(dialogs.Seen.size(), 1u);
  EXPECT_NE(dialogs.Seen[0].find("cannot stand in a condition"), std::string::npos) << dialogs.Seen[0];
  EXPECT_EQ(s.Sql(), "Select t.n From t");
}

// The application's expression builder: the editor's double click and its menu.
TEST(ColumnsGrid, ExpressionBuilderAndEditorMenu) {
  TShownModel s("select n from t");
  s.M.QB->UseCustomExpressionBuilder = true;
  std::string seen;
  s.M.QB->OnCustomExpressionBuilder = [&](const std::shared_ptr<TzqExpressionBuilderParams>& p) {
    p->GetOldExpression(seen);
    p->SetNewExpression("n * 2");
  };
  TzqQueryBuilderSelectListInplaceEdit* e = s.ClickCell(slcExpression, 1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->EditStyle(), TzqGridEditStyle::esEllipsis);
  QTest::mouseDClick(e, Qt::LeftButton, {}, QPoint(5, e->height() / 2));
  s.Settle();
  EXPECT_EQ(seen, "t.n");
  EXPECT_EQ(s.Sql(), "Select t.n * 2 From t");
  ASSERT_NE(s.Grid().Editor(), nullptr);
  EXPECT_EQ(s.Grid().Editor()->text(), "t.n * 2");

  // The editor's menu: "Insert Sub-Query" puts the placeholder in and selects it.
  TMenuAnswer menu;
  menu.Pick = "Insert Sub-Query";
  e = s.ClickCell(slcConditions, 1);
  ASSERT_NE(e, nullptr);
  e->setText("abc");
  e->setSelection(1, 1);
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), e->mapToGlobal(QPoint(3, 3)));
  QApplication::sendEvent(e, &event);
  EXPECT_EQ(menu.Captions, (std::vector<std::string>{"Expression Builder", "Insert Sub-Query", "Edit"}));
  EXPECT_EQ(e->text(), "aIn (Select From)c");
  EXPECT_EQ(e->selectedText(), "In (Select From)");
}

// A criterion holding a sub-query: the ellipsis button shows that sub-query.
TEST(ColumnsGrid, EllipsisButtonShowsTheSubQuery) {
  TShownModel s("select n from t where n in (select id from u)");
  TzqQueryBuilderSelectListInplaceEdit* e = s.ClickCell(slcConditions, 1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->EditStyle(), TzqGridEditStyle::esEllipsis);
  ASSERT_TRUE(e->EditButton()->isVisible());
  QTest::mouseClick(e->EditButton(), Qt::LeftButton);
  s.Settle();
  ASSERT_NE(s.M.QB->ActiveSubQuery(), nullptr);
  EXPECT_TRUE(s.M.QB->ActiveSubQuery()->IsSubQuery());
}

// Alt+Down drops a cell's pick list; Enter takes the entry.
TEST(ColumnsGrid, DropDownList) {
  TShownModel s("select n from t group by n");
  TzqQueryBuilderSelectListInplaceEdit* e = s.ClickCell(slcConditionsType, 1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->text(), "For groups");
  Key(e, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(e->ListDropped());
  EXPECT_EQ(e->DropDownList()->count(), 2);
  Key(e->DropDownList(), Qt::Key_Up);
  Key(e->DropDownList(), Qt::Key_Return);
  EXPECT_FALSE(e->ListDropped());
  EXPECT_EQ(e->text(), "For values");
  Key(e, Qt::Key_Return);
  EXPECT_EQ(s.M.Row(0).ConditionsType(), ctWhere);
}

// A text wider than its column ends with "…" after its last whole word; the cell's tooltip
// shows it whole. A text that fits shows as it is, with no tooltip.
TEST(ColumnsGrid, LongTextsAreElidedAtAWordAndShownWholeInTheTooltip) {
  const QFontMetrics m(QApplication::font());
  const QString text = "t.n + t.n * 2 + coalesce(t.s, 'none')";
  const int wide = m.horizontalAdvance(text);
  struct TCase {
    const char* Name;
    int Width;
    QString Shown;
  } cases[] = {
      {"fits", wide, text},
      {"after a word", m.horizontalAdvance("t.n + t.n * 2 + coal\u2026"), "t.n + t.n * 2 +\u2026"},
      {"first word too wide", m.horizontalAdvance("t.\u2026"), "t.\u2026"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TzqQueryBuilderSelectListControl::ElidedCellText(text, m, c.Width).toStdString(), c.Shown.toStdString())
        << c.Name;

  TShownModel s("select t.n + t.n * 2 + coalesce(t.s, 'none') as total, n from t");
  TzqQueryBuilderSelectListControl& g = s.Grid();
  const QModelIndex longCell = g.IndexOf(s.Col(slcExpression), 1), shortCell = g.IndexOf(s.Col(slcExpression), 2);
  const int column = longCell.column();
  g.setColumnWidth(column, g.fontMetrics().horizontalAdvance("t.n + t.n * 2") + 8);
  TShownModel::Settle();
  EXPECT_EQ(g.CellToolTip(longCell).toStdString(), "t.n + t.n * 2 + Coalesce(t.s, 'none')");
  EXPECT_EQ(g.CellToolTip(shortCell).toStdString(), "");
  // The tooltip the grid shows when the mouse rests on the cell.
  const QPoint at = g.visualRect(longCell).center();
  QHelpEvent help(QEvent::ToolTip, at, g.viewport()->mapToGlobal(at));
  QApplication::sendEvent(g.viewport(), &help);
  EXPECT_EQ(QToolTip::text().toStdString(), "t.n + t.n * 2 + Coalesce(t.s, 'none')");
  QToolTip::hideText();
}
