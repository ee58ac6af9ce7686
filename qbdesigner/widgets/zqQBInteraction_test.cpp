// The designer driven as a person drives it: through the mouse and keys on the work area,
// its windows and lines, the union navigation bar and the menus, with the SQL text after
// each step.
#include "zqQBTrees.h"
#include "zqQBUnionNav.h"
#include "zqQBWidgetTestSupport.h"

using qbtest::TBuilder;
using qbtest::TDropAt;
using qbtest::TPickMenu;

namespace {

QPoint CaptionPoint(TzqQueryBuilderDataSourceControl& w) {
  const TzqRect c = w.Frame().CaptionArea();
  return QPoint(c.Left + 30, (c.Top + c.Bottom) / 2);
}

// Presses the left button at the window point, moves by the offset and releases, all on
// the work area.
void DragWindow(TBuilder& b, TzqQueryBuilderDataSourceControl& w, QPoint at, QPoint by) {
  QWidget* view = w.Area().viewport();
  const QPoint start = b.ViewPoint(w, at);
  QTest::mousePress(view, Qt::LeftButton, {}, start);
  QTest::mouseMove(view, start + by / 2);
  QTest::mouseMove(view, start + by);
  QTest::mouseRelease(view, Qt::LeftButton, {}, start + by);
}

void ContextMenuAt(QWidget* target, QPoint at) {
  QContextMenuEvent e(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
  QApplication::sendEvent(target, &e);
}

}  // namespace

TEST(Designer, AddingSourcesFromTheTree) {
  TBuilder b;
  TzqTreeViewMetadata& tree = *b.W->MetadataTree();
  auto node = [&](const char* text) -> QTreeWidgetItem* {
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
      if ((*it)->text(0) == text) return *it;
    return nullptr;
  };
  // A tree node dragged onto the work area becomes a window where it was dropped.
  TDropAt drop;
  drop.Target = b.Area().viewport();
  drop.At = QPoint(203, 151);
  tree.setCurrentItem(node("customers"));
  {
    auto* data = new QMimeData;
    data->setData(kMetadataObjectMime,
                  QByteArray::number(reinterpret_cast<quintptr>(tree.NodeObject(node("customers")))));
    DesignerDragRunner()(&tree, data);
  }
  EXPECT_TRUE(drop.Accepted);
  EXPECT_EQ(b.Sql(), "Select * From customers");
  ASSERT_NE(b.Window("customers"), nullptr);
  EXPECT_EQ(b.Window("customers")->WindowRect().topLeft(), QPoint(202, 150));  // snapped to the grid of 2
  // A double click adds the object at a free place, linked by the catalogue's relation.
  tree.setCurrentItem(node("orders"));
  const QRect r = tree.visualItemRect(node("orders"));
  QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(b.Sql(), "Select * From customers Inner Join orders On customers.id = orders.customer_id");
  EXPECT_EQ(b.Links().size(), 1u);
  // A folder node or a foreign drag is refused.
  drop.At = QPoint(400, 300);
  auto* foreign = new QMimeData;
  foreign->setData(kMetadataObjectMime, "12345");
  DesignerDragRunner()(&tree, foreign);
  EXPECT_FALSE(drop.Accepted);
  EXPECT_EQ(b.Member().GetDatasources().size(), 2u);
}

// With the mouse as a person drags: the press on a field row, moves across the work area and
// the release on a field row of another window.
TEST(Designer, DraggingAFieldOntoAnotherMakesALink) {
  TBuilder b;
  b.Set("select c.name, p.title from customers c, products p");
  TzqQueryBuilderDataSourceControl* c = b.Window("c");
  TzqQueryBuilderDataSourceControl* p = b.Window("p");
  ASSERT_TRUE(c && p);
  // customers.id (row 1) onto products.id (row 1).
  b.DragField(*c, 1, *p, 1);
  EXPECT_EQ(b.Sql(), "Select c.name, p.title From customers c Inner Join products p On c.id = p.id");
  ASSERT_EQ(b.Links().size(), 1u);
  EXPECT_NE(b.Links()[0]->GetControlAs<TzqQueryBuilderLinkControl>(0), nullptr);
  // The same pair again, either way, a field onto the "*" row, one onto a field of its own
  // window and one dropped on empty work area space are refused.
  b.DragField(*c, 1, *p, 1);
  b.DragField(*p, 1, *c, 1);
  b.DragField(*c, 2, *p, 0);
  b.DragField(*c, 2, *c, 3);
  b.DragField(*c, 2, b.Area().viewport(), QPoint(700, 450));
  EXPECT_EQ(b.Links().size(), 1u);
  // A move that stays within the drag distance starts no drag.
  QWidget* view = b.Area().viewport();
  QTest::mousePress(view, Qt::LeftButton, {}, b.RowViewPoint(*c, 2));
  QTest::mouseMove(view, b.RowViewPoint(*c, 2) + QPoint(1, 0));
  QTest::mouseRelease(view, Qt::LeftButton, {}, b.RowViewPoint(*p, 2));
  EXPECT_EQ(b.Links().size(), 1u);
  // With links denied by the options nothing is linked.
  b.QB().LinkOptions().SetLinkManipulations(TzqLinkManipulations::lmDeny);
  b.DragField(*c, 2, *p, 2);
  EXPECT_EQ(b.Links().size(), 1u);
  b.QB().LinkOptions().SetLinkManipulations(TzqLinkManipulations::lmAllow);
  b.DragField(*c, 2, *p, 2);
  EXPECT_EQ(b.Sql(),
            "Select c.name, p.title From customers c Inner Join products p On c.id = p.id And c.name = p.title");
}

TEST(Designer, CheckingFieldsInAWindow) {
  TBuilder b;
  b.Set("select c.name from customers c");
  TzqQueryBuilderDataSourceControl* c = b.Window("c");
  ASSERT_NE(c, nullptr);
  c->FieldsList()->item(3)->setCheckState(Qt::Checked);  // city
  EXPECT_EQ(b.Sql(), "Select c.name, c.city From customers c");
  c->FieldsList()->item(2)->setCheckState(Qt::Unchecked);  // name
  EXPECT_EQ(b.Sql(), "Select c.city From customers c");
  EXPECT_EQ(c->FieldsList()->item(3)->checkState(), Qt::Checked);
}

TEST(Designer, MovingAndSizingWindows) {
  TBuilder b;
  const std::string sql = b.Set("select c.name, o.id from customers c inner join orders o on o.customer_id = c.id");
  TzqQueryBuilderDataSourceControl* c = b.Window("c");
  TzqQueryBuilderDataSourceControl* o = b.Window("o");
  ASSERT_TRUE(c && o);
  auto* line = b.Links()[0]->GetControlAs<TzqQueryBuilderLinkControl>(0);
  const QRect before = c->WindowRect();
  const TzqRect lineBefore = line->Shape().Bounds;
  // Dragging the caption moves the window, on the grid of 2; the line follows.
  DragWindow(b, *c, CaptionPoint(*c), QPoint(53, 127));
  EXPECT_EQ(c->WindowRect().topLeft(), before.topLeft() + QPoint(52, 126));
  EXPECT_EQ(c->WindowRect().size(), before.size());
  EXPECT_NE(line->Shape().Bounds.Top, lineBefore.Top);
  EXPECT_EQ(b.Sql(), sql);
  // Dragging it beyond the area's origin keeps it at the origin.
  DragWindow(b, *c, CaptionPoint(*c), QPoint(-500, -500));
  EXPECT_EQ(c->WindowRect().topLeft(), QPoint(0, 0));
  // The right edge sizes it; the left edge keeps the right edge where it is.
  const QRect o0 = o->WindowRect();
  DragWindow(b, *o, QPoint(o0.width() - 1, o0.height() / 2), QPoint(41, 0));
  EXPECT_EQ(o->WindowRect().width(), o0.width() + 41);
  const QRect o1 = o->WindowRect();
  DragWindow(b, *o, QPoint(0, o1.height() / 2), QPoint(-31, 0));
  EXPECT_EQ(o->WindowRect().left() + o->WindowRect().width(), o1.left() + o1.width());
  EXPECT_EQ(o->WindowRect().left(), o1.left() - 32);  // snapped to the grid of 2, towards 0
  // The far window widens the scroll extent.
  DragWindow(b, *o, CaptionPoint(*o), QPoint(2000, 0));
  EXPECT_GE(b.Area().sceneRect().width(), o->WindowRect().left() + o->WindowRect().width());
  EXPECT_EQ(b.Sql(), sql);
}

TEST(Designer, CaptionButtons) {
  TBuilder b;
  b.Set("select c.name, o.id from customers c inner join orders o on o.customer_id = c.id");
  TzqQueryBuilderDataSourceControl* o = b.Window("o");
  const int height = o->WindowRect().height();
  auto click = [&](TzqQueryBuilderDataSourceControl& w, int k) {
    const TzqRect r = CaptionButtonRect(w.Frame().CaptionArea(), k);
    const QPoint at = b.ViewPoint(w, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    QTest::mouseClick(w.Area().viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
  };
  click(*o, 1);  // collapse
  EXPECT_EQ(o->WindowRect().height(), o->CollapsedHeight());
  click(*o, 1);  // restore
  EXPECT_EQ(o->WindowRect().height(), height);
  // Closing asks the application; a refusal keeps the source.
  int asked = 0;
  b.QB().OnBeforeDeleteDatasource = [&](TzqUnionSubQuery*, TzqDatasource*, bool& allow) {
    ++asked;
    allow = false;
  };
  click(*o, 0);
  EXPECT_EQ(asked, 1);
  EXPECT_NE(b.Window("o"), nullptr);
  b.QB().OnBeforeDeleteDatasource = nullptr;
  b.Set("select c.name from customers c, orders o");
  click(*b.Window("o"), 0);
  EXPECT_EQ(b.Sql(), "Select c.name From customers c");
  EXPECT_EQ(b.W->ReleasedControlCount(), 0);
}

TEST(Designer, MenusOfWindowLineAndWorkArea) {
  TBuilder b;
  b.Set("select c.name from customers c inner join orders o on o.customer_id = c.id");
  TzqQueryBuilderDataSourceControl* c = b.Window("c");
  QWidget* view = b.Area().viewport();
  {
    TPickMenu menu(*b.W, "Check all");
    ContextMenuAt(view, b.ViewPoint(*c, CaptionPoint(*c)));
    EXPECT_EQ(menu.Captions, (std::vector<std::string>{"Check all", "Uncheck all", "-", "Remove", "Properties...",
                                                       "Autofit Object Height"}));
  }
  EXPECT_EQ(b.Sql(), "Select c.name, c.id, c.city From customers c Inner Join orders o On o.customer_id = c.id");
  auto* line = b.Links()[0]->GetControlAs<TzqQueryBuilderLinkControl>(0);
  const TzqLinkShape& s = line->Shape();
  const QPoint onLine = b.Area().mapFromScene(
      QPointF(s.Bounds.Left + (s.Points[1].X + s.Points[2].X) / 2, s.Bounds.Top + (s.Points[1].Y + s.Points[2].Y) / 2));
  {
    TPickMenu menu(*b.W, "Select all rows from c (customers)");
    ContextMenuAt(view, onLine);
    EXPECT_EQ(menu.Captions, (std::vector<std::string>{"Remove", "-", "Select all rows from c (customers)",
                                                       "Select all rows from o (orders)", "-", "Properties..."}));
  }
  EXPECT_EQ(b.Sql(), "Select c.name, c.id, c.city From customers c Left Join orders o On o.customer_id = c.id");
  {
    TPickMenu menu(*b.W, "Add Derived Table");
    ContextMenuAt(view, QPoint(700, 500));
    EXPECT_EQ(menu.Captions, (std::vector<std::string>{"Add Object", "Add Derived Table", "Union", "Properties..."}));
  }
  EXPECT_EQ(b.Member().GetDatasources().size(), 3u);
  // Links that may not be changed have no menu.
  b.QB().LinkOptions().SetLinkManipulations(TzqLinkManipulations::lmDeny);
  EXPECT_EQ(line->GetPopupMenu(), nullptr);
}

TEST(Designer, DeleteKeyOnLinesAndWindows) {
  TBuilder b;
  b.Set("select c.name from customers c inner join orders o on o.customer_id = c.id");
  auto* line = b.Links()[0]->GetControlAs<TzqQueryBuilderLinkControl>(0);
  QGraphicsScene& scene = b.Area().Scene();
  auto press = [&](QGraphicsItem* item, Qt::KeyboardModifiers m) {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Delete, m);
    scene.sendEvent(item, &e);
    QApplication::processEvents();
  };
  press(line, Qt::ControlModifier);  // swallowed
  EXPECT_EQ(b.Links().size(), 1u);
  bool allow = false;
  b.QB().OnLinkDeleting = [&](TzqUnionSubQuery*, TzqLink*, bool& a) { a = allow; };
  press(line, Qt::NoModifier);
  EXPECT_EQ(b.Links().size(), 1u);
  allow = true;
  press(line, Qt::NoModifier);
  EXPECT_TRUE(b.Links().empty());
  EXPECT_EQ(b.Sql(), "Select c.name From customers c, orders o");
  // Delete on a window removes its data source; with Shift it is swallowed.
  press(b.Window("o"), Qt::ShiftModifier);
  EXPECT_NE(b.Window("o"), nullptr);
  press(b.Window("o"), Qt::NoModifier);
  EXPECT_EQ(b.Sql(), "Select c.name From customers c");
}

TEST(Designer, SwitchingAndMovingUnionMembers) {
  TBuilder b;
  const std::string sql = b.Set("select id from customers union select id from products");
  TzqUnionNavBar* bar = b.QB().Query()->GetControlAs<TzqQueryTabSheet>(0)->UnionNavBar();
  const std::vector<QWidget*> controls = bar->DisplayControls();
  ASSERT_EQ(controls.size(), 4u);  // the first member's operator is hidden
  EXPECT_TRUE(controls[0]->isHidden());
  auto* first = qobject_cast<TzqUnionButton*>(controls[1]);
  auto* op = qobject_cast<TzqUnionOperator*>(controls[2]);
  auto* second = qobject_cast<TzqUnionButton*>(controls[3]);
  ASSERT_TRUE(first && op && second);
  EXPECT_EQ(op->Caption(), "u");
  EXPECT_EQ(op->toolTip(), "union");
  EXPECT_EQ(bar->GetBarWidth(), 3 + first->width() + 16 + second->width());
  // Pressing the second button shows the second member's page.
  QTest::mouseClick(second, Qt::LeftButton);
  EXPECT_EQ(b.QB().Query()->ActiveUnionSubQuery(), &b.Member(1));
  EXPECT_TRUE(second->isChecked());
  EXPECT_FALSE(first->isChecked());
  EXPECT_TRUE(b.Page(1).isVisible());
  EXPECT_FALSE(b.Page(0).isVisible());
  EXPECT_EQ(b.Sql(), sql);
  // The operator's menu lists the dialect's operators.
  {
    TPickMenu menu(*b.W, "Union All");
    QTest::mouseClick(op, Qt::LeftButton);
    EXPECT_EQ(menu.Captions, (std::vector<std::string>{"Union", "Union All", "Except", "Intersect"}));
  }
  EXPECT_EQ(op->Caption(), "ua");
  EXPECT_EQ(op->toolTip(), "union all");
  EXPECT_EQ(b.Sql(), "Select customers.id From customers Union All Select products.id From products");
  // Dragging the second button onto the first puts it before the first (beyond 4 pixels).
  TDropAt drop;
  drop.Target = first;
  drop.At = first->rect().center();
  QTest::mousePress(second, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseMove(second, QPoint(9, 9));
  EXPECT_FALSE(drop.Accepted);
  QTest::mouseMove(second, QPoint(10, 5));
  QTest::mouseRelease(second, Qt::LeftButton, {}, QPoint(10, 5));
  EXPECT_TRUE(drop.Accepted);
  // Each member keeps its own operator: the first one's is not written.
  EXPECT_EQ(b.Sql(), "Select products.id From products Union Select customers.id From customers");
  EXPECT_EQ(bar->DisplayControls()[1], second);
}

TEST(Designer, WindowsKeepTheirWidth) {
  TBuilder b;
  b.Set("select c.name, o.id from customers c inner join orders o on o.customer_id = c.id");
  TzqQueryBuilderDataSourceControl* c = b.Window("c");
  c->SetWindowBounds(40, 60, 240, 150);
  // An appearance change keeps the width the user gave; a new default width is taken.
  b.W->SetTableColor(QColor(250, 250, 230));
  EXPECT_EQ(c->WindowRect().width(), 240);
  EXPECT_EQ(c->FieldsList()->palette().color(QPalette::Base), QColor(250, 250, 230));
  // A display setting reads the query again: the windows keep their places and sizes.
  b.QB().SetQuoteAllIdentifiers(true);
  QApplication::processEvents();
  ASSERT_NE(b.Window("c"), nullptr);
  EXPECT_EQ(b.Window("c")->WindowRect(), QRect(40, 60, 240, 150));
  b.W->SetDefaultTableWidth(200);
  EXPECT_EQ(b.Window("c")->WindowRect().width(), 200);
  EXPECT_EQ(b.Window("o")->WindowRect().width(), 200);
}

TEST(Designer, DerivedTableWindowOpensItsTab) {
  TBuilder b;
  b.Set("select q.x from (select id as x from customers) q");
  ASSERT_EQ(b.W->PageControl()->count(), 2);
  TzqQueryBuilderDataSourceControl* q = b.Window("q");
  ASSERT_NE(q, nullptr);
  ASSERT_TRUE(q->IsDerivedTable());
  const TzqRect r = CaptionButtonRect(q->Frame().CaptionArea(), 2);
  QTest::mouseClick(q->Area().viewport(), Qt::LeftButton, {},
                    b.ViewPoint(*q, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
  EXPECT_EQ(b.W->PageControl()->currentIndex(), 1);
  ASSERT_NE(b.QB().ActiveSubQuery(), b.QB().Query());
  // Choosing the first tab again makes the main query active.
  b.W->PageControl()->setCurrentIndex(0);
  EXPECT_EQ(b.QB().ActiveSubQuery(), b.QB().Query());
  // Removing the derived table while its tab is shown takes the tab away; the main query
  // is shown again.
  b.W->PageControl()->setCurrentIndex(1);
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  q->Area().Scene().sendEvent(q, &del);
  QApplication::processEvents();
  EXPECT_EQ(b.W->PageControl()->count(), 1);
  EXPECT_EQ(b.QB().ActiveSubQuery(), b.QB().Query());
  EXPECT_EQ(b.Sql(), "Select *");  // the column of the derived table went with it
}

TEST(Designer, WheelScrollsTheWorkArea) {
  TBuilder b;
  b.Set("select c.name from customers c");
  b.Window("c")->MoveWindowTo(100, 3000);
  QApplication::processEvents();
  QScrollBar* bar = b.Area().verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  auto wheel = [&](Qt::KeyboardModifiers m) {
    QWheelEvent e(QPointF(50, 50), b.Area().viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                  Qt::NoButton, m, Qt::NoScrollPhase, false);
    QApplication::sendEvent(b.Area().viewport(), &e);
  };
  wheel(Qt::NoModifier);
  EXPECT_EQ(bar->value(), 120);
  wheel(Qt::ControlModifier);
  EXPECT_EQ(bar->value(), 120);
  // With Shift the horizontal bar would move; it is hidden here, so nothing scrolls.
  wheel(Qt::ShiftModifier);
  EXPECT_EQ(bar->value(), 120);
  EXPECT_EQ(b.Area().horizontalScrollBar()->value(), 0);
}
