#include "zqQBStandardParts.h"

#include "zqQBDesignerParts.h"
#include "zqQBFieldsList.h"
#include "zqQBSelectList.h"
#include "zqQBSelectListControl.h"
#include "zqQBWidgetTestSupport.h"

using qbtest::TBuilder;
using qbtest::TDropAt;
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

// Presses the item's row, moves past the drag distance with the button held and lets the
// drag runner deliver the drop.
void DragItem(TzqQueryBuilderDatasourceFieldsList& list, int row) {
  QPoint from = list.visualItemRect(list.item(row)).center();
  QTest::mousePress(list.viewport(), Qt::LeftButton, {}, from);
  QPoint to = from + QPoint(QApplication::startDragDistance() + 3, 0);
  QMouseEvent move(QEvent::MouseMove, to, list.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(list.viewport(), &move);
  QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, to);
  Settle();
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

// A field dragged onto a field of another window links the two; into the grid it becomes a
// row at the drop place.
TEST(StandardParts, DraggedFields) {
  TStandardParts parts;
  TBuilder b;
  b.Set("select c.name from customers c, orders o");
  TzqQueryBuilderDatasourceFieldsList* c = ListOf(b, "c");
  TzqQueryBuilderDatasourceFieldsList* o = ListOf(b, "o");
  ASSERT_TRUE(c && o);
  TDropAt drop;
  drop.Target = o->viewport();
  drop.At = o->visualItemRect(o->item(2)).center();  // customer_id
  DragItem(*c, 1);                                   // id
  EXPECT_TRUE(drop.Accepted);
  EXPECT_EQ(b.Sql(), "Select c.name From customers c Inner Join orders o On c.id = o.customer_id");
  // The same two fields again, either way, and "*" are refused.
  DragItem(*c, 1);
  EXPECT_FALSE(drop.Accepted);
  drop.Target = c->viewport();
  drop.At = c->visualItemRect(c->item(1)).center();
  DragItem(*o, 2);
  EXPECT_FALSE(drop.Accepted);
  DragItem(*o, 0);
  EXPECT_FALSE(drop.Accepted);
  // Into the grid, before the row dropped on.
  TzqQueryBuilderSelectListControl* grid = GridOf(b);
  drop.Target = grid->viewport();
  drop.At = grid->CellRect(grid->GridModel().ColumnOf(slcExpression), 1).center();
  DragItem(*o, 3);  // ordered_on
  EXPECT_TRUE(drop.Accepted);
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
