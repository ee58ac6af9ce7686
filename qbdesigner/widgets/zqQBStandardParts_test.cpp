#include "zqQBStandardParts.h"

#include "zqQBDesignerParts.h"
#include "zqQBFieldsList.h"
#include "zqQBSelectList.h"
#include "zqQBSelectListControl.h"
#include "zqQBWidgetTestSupport.h"

using qbtest::TBuilder;
using qbtest::TPickMenu;

namespace {

// The standard parts for one test; the parts before it come back afterwards.
struct TStandardParts {
  TzqDesignerParts Saved = DesignerParts();
  TStandardParts() { UseStandardDesignerParts(); }
  ~TStandardParts() { DesignerParts() = Saved; }
};

void Settle() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TzqQueryBuilderDatasourceFieldsList* ListOf(TBuilder& b, const std::string& name) {
  TzqQueryBuilderDataSourceControl* w = b.Window(name);
  return w ? qobject_cast<TzqQueryBuilderDatasourceFieldsList*>(w->FieldsList()) : nullptr;
}

TzqQueryBuilderSelectListControl* GridOf(TBuilder& b, int member = 0) {
  return b.Member(member).SelectList()->GetControlAs<TzqQueryBuilderSelectListControl>(0);
}

}  // namespace

// The builder widget shows the grid below each member and the field lists in its windows;
// checks in a window and the grid edit the same select list.
TEST(StandardParts, GridAndFieldListsInTheBuilder) {
  TStandardParts parts;
  TBuilder b;
  b.Set("select c.name from customers c, orders o");
  TzqQueryBuilderSelectListControl* grid = GridOf(b);
  ASSERT_NE(grid, nullptr);
  EXPECT_TRUE(grid->isVisible());
  EXPECT_EQ(grid->model()->rowCount(), 2);
  TzqQueryBuilderDatasourceFieldsList* c = ListOf(b, "c");
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->HasStarItem());
  // Checking "city" in the window outputs it; the grid follows.
  QRect city = c->visualItemRect(c->item(3));
  QTest::mouseClick(c->viewport(), Qt::LeftButton, {}, QPoint(c->CheckBoxWidth() / 2, city.center().y()));
  Settle();
  EXPECT_EQ(b.Sql(), "Select c.name, c.city From customers c, orders o");
  EXPECT_EQ(grid->model()->rowCount(), 3);
  EXPECT_EQ(grid->GetCellText(1, 1), "c.city");
  // Unchecking "name" in the grid clears the window's check.
  grid->GridModel().ToggleCheck(grid->GridModel().ColumnOf(slcSelect), 1);
  Settle();
  EXPECT_EQ(c->item(2)->checkState(), Qt::Unchecked);
  // Space on the current item toggles it; Delete goes to the window, which removes its source.
  c->setFocus();
  c->setCurrentRow(1);
  QTest::keyClick(c, Qt::Key_Space);
  Settle();
  EXPECT_EQ(b.Sql(), "Select c.city, c.id From customers c, orders o");
  QTest::keyClick(c, Qt::Key_Delete);
  Settle();
  EXPECT_EQ(b.Window("c"), nullptr);
  EXPECT_EQ(b.Sql(), "Select * From orders o");
}

// A field dragged with the mouse onto a field of another window links the two; into the grid
// it becomes a row at the drop place.
TEST(StandardParts, DraggedFields) {
  TStandardParts parts;
  TBuilder b;
  b.Set("select c.name from customers c, orders o");
  ASSERT_TRUE(ListOf(b, "c") && ListOf(b, "o"));
  TzqQueryBuilderDataSourceControl& c = *b.Window("c");
  TzqQueryBuilderDataSourceControl& o = *b.Window("o");
  b.DragField(c, 1, o, 2);  // id onto customer_id
  EXPECT_EQ(b.Sql(), "Select c.name From customers c Inner Join orders o On c.id = o.customer_id");
  // The same two fields again, either way, and "*" are refused.
  b.DragField(c, 1, o, 2);
  b.DragField(o, 2, c, 1);
  b.DragField(o, 0, c, 1);
  EXPECT_EQ(b.Links().size(), 1u);
  // Into the grid, before the row dropped on.
  TzqQueryBuilderSelectListControl* grid = GridOf(b);
  b.DragField(o, 3, grid->viewport(), grid->CellRect(grid->GridModel().ColumnOf(slcExpression), 1).center());
  EXPECT_EQ(b.Sql(), "Select o.ordered_on, c.name From customers c Inner Join orders o On c.id = o.customer_id");
}

// The grid's row menu goes through the builder's menu.
TEST(StandardParts, GridMenusThroughTheBuilder) {
  TStandardParts parts;
  TBuilder b;
  b.Set("select c.name, c.city from customers c");
  TzqQueryBuilderSelectListControl* grid = GridOf(b);
  ASSERT_NE(grid, nullptr);
  TPickMenu pick(*b.W, "Move Down");
  grid->ShowRowMenu(1, QPoint());
  Settle();
  EXPECT_EQ(b.Sql(), "Select c.city, c.name From customers c");
}

// A new query drops the old model objects first and frees their grid and field lists
// later: a text left in an open editor is not committed anywhere, and nothing reads the
// objects that went.
TEST(StandardParts, ControlsOutliveTheirModelObjects) {
  TStandardParts parts;
  TBuilder b;
  b.Set("select c.name from customers c");
  TzqQueryBuilderSelectListControl* grid = GridOf(b);
  ASSERT_NE(grid, nullptr);
  QPointer<TzqQueryBuilderSelectListControl> old(grid);
  QPointer<TzqQueryBuilderDatasourceFieldsList> list(ListOf(b, "c"));
  grid->setFocus();
  grid->SetCurrentCell(grid->GridModel().ColumnOf(slcAlias), 1);
  grid->ShowEditor();
  ASSERT_NE(grid->Editor(), nullptr);
  grid->Editor()->setFocus();
  QTest::keyClicks(grid->Editor(), "nm");
  EXPECT_EQ(b.Set("select p.title from products p"), "Select p.title From products p");
  Settle();
  EXPECT_TRUE(old.isNull());
  EXPECT_TRUE(list.isNull());
  EXPECT_EQ(b.Sql(), "Select p.title From products p");
}

// The columns grid is sized for what it holds: expressions show whole, and the pane below the
// work area shows every row of the query (up to half of the builder).
TEST(StandardParts, GridSizedForItsContent) {
  TStandardParts parts;
  TBuilder b;
  b.Set(
      "select customers.id, customers.name, customers.city, orders.id, orders.customer_id, orders.ordered_on, "
      "order_lines.order_id, order_lines.line, order_lines.product_id, order_lines.quantity, products.id, "
      "products.title, products.price, orders.ordered_on from customers, orders, order_lines, products "
      "where order_lines.product_id > 0");
  TzqQueryBuilderSelectListControl* grid = GridOf(b);
  ASSERT_NE(grid, nullptr);
  const QFontMetrics metrics(grid->font());
  const int rows = grid->GridModel().RowCount() - 1;
  ASSERT_EQ(rows, 15);  // with the empty row for a new column
  for (TzqQueryBuilderSelectListControlColumn kind : {slcExpression, slcConditions}) {
    const int col = grid->GridModel().ColumnOf(kind);
    for (int r = 1; r <= rows; ++r) {
      const QString text = QString::fromStdString(grid->GridModel().GetCellText(col, r));
      EXPECT_GT(grid->CellRect(col, r).width(), metrics.horizontalAdvance(text)) << text.toStdString();
    }
  }
  EXPECT_LE(grid->CellRect(grid->GridModel().ColumnOf(slcExpression), rows).bottom(), grid->viewport()->height());
}

// A text of the fields list that the window's edge cuts ends in "…" inside the window; one
// that reaches the edge is drawn whole.
TEST(StandardParts, ATextCutAtTheWindowsEdgeEndsInAnEllipsis) {
  const QFontMetrics m{QFont()};
  const QString type = "Double precision";
  const int w = m.horizontalAdvance(type);
  EXPECT_EQ(TzqQueryBuilderDatasourceFieldsList::TextAtEdge(type, m, 10, 10 + w - 1), type);
  const QString cut = TzqQueryBuilderDatasourceFieldsList::TextAtEdge(type, m, 10, 10 + w / 2);
  ASSERT_FALSE(cut.isEmpty());
  EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
  EXPECT_LE(m.horizontalAdvance(cut), w / 2 + 1);
  EXPECT_TRUE(type.startsWith(cut.chopped(1))) << cut.toStdString();
  EXPECT_EQ(TzqQueryBuilderDatasourceFieldsList::TextAtEdge(type, m, 10, 9), "");
}
