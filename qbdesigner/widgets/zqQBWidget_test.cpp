#include "zqQBWidget.h"

#include <QMenu>

#include "zqQBLocalizer.h"
#include "zqQBTrees.h"
#include "zqQBUnionNav.h"
#include "zqQBWidgetControl.h"
#include "zqQBWidgetTestSupport.h"

using qbtest::TBuilder;
using qbtest::TDropAt;
using qbtest::TPickMenu;

// Every object of a loaded query has its control, placed where the layout says.
TEST(QueryBuilderWidget, QueryBecomesWindowsLinesAndTabs) {
  TBuilder b;
  EXPECT_EQ(b.Set("select c.name, o.id from customers c inner join orders o on o.customer_id = c.id"),
            "Select c.name, o.id From customers c Inner Join orders o On o.customer_id = c.id");
  ASSERT_EQ(b.W->PageControl()->count(), 1);
  EXPECT_EQ(b.W->PageControl()->tabText(0), "Main");
  TzqQueryBuilderDataSourceControl* c = b.Window("c");
  TzqQueryBuilderDataSourceControl* o = b.Window("o");
  ASSERT_TRUE(c && o);
  EXPECT_TRUE(c->isVisible());
  EXPECT_EQ(c->Caption(), "c (customers)");
  // The windows take free places side by side, the first at (10, 10).
  EXPECT_EQ(c->WindowRect().topLeft(), QPoint(10, 10));
  EXPECT_EQ(o->WindowRect().left(), 10 + b.W->DefaultTableWidth() + 60);
  // The checks follow the select list; the "*" row comes first.
  EXPECT_EQ(c->FieldsList()->item(2)->checkState(), Qt::Checked);  // name
  EXPECT_EQ(c->FieldsList()->item(1)->checkState(), Qt::Unchecked);
  ASSERT_EQ(b.Links().size(), 1u);
  auto* line = b.Links()[0]->GetControlAs<TzqQueryBuilderLinkControl>(0);
  ASSERT_NE(line, nullptr);
  ASSERT_TRUE(line->HasShape());
  // The line runs from the right edge of the left window to the left edge of the right one.
  const QRect cw = c->WindowRect(), ow = o->WindowRect();
  EXPECT_EQ(line->Shape().Bounds.Left + kLinkMarginX, cw.left() + cw.width());
  EXPECT_EQ(line->Shape().Bounds.Right - kLinkMarginX, ow.left());
  // A new text replaces the model and its controls; the old ones go once the event loop ran.
  b.Set("select p.title from products p");
  EXPECT_EQ(b.Window("c"), nullptr);
  EXPECT_NE(b.Window("p"), nullptr);
  EXPECT_EQ(b.W->ReleasedControlCount(), 0);
}

// The localizer's handler goes with the widget: a language chosen afterwards calls nothing.
TEST(QueryBuilderWidget, LanguageChangeAfterTheWidgetWent) {
  {
    TBuilder b;
    b.Set("select * from customers");
  }
  TzqQBLanguageManager& languages = GetQBLanguageManager();
  languages.SetCurrentIndex(1);
  languages.SetCurrentIndex(-1);
  TBuilder again;
  languages.SetCurrentIndex(1);
  EXPECT_EQ(again.Set("select * from customers"), "Select * From customers");
  languages.SetCurrentIndex(-1);
}

TEST(QueryBuilderWidget, AppearanceSettings) {
  TBuilder b;
  b.Set("select c.name from customers c");
  // Stored values are kept in range.
  b.W->SetGridSize(-5);
  EXPECT_EQ(b.QB().GridSize, 0);
  b.W->SetGridSize(150);
  EXPECT_EQ(b.QB().GridSize, 100);
  b.W->SetMaxTableHeight(-1);
  EXPECT_EQ(b.W->MaxTableHeight(), 0);
  b.W->SetDefColumnsPaneHeight(59);
  EXPECT_EQ(b.W->DefColumnsPaneHeight(), 0);
  // The splitter of the columns pane is as thick as the border when that is wider.
  b.W->SetBorderWidth(5);
  EXPECT_EQ(b.Page().ColumnsSplitter()->height(), 5);
  b.W->SetColumnsPaneVisible(false);
  EXPECT_FALSE(b.Page().ColumnsPane()->isVisible());
  // Tree panels: hidden, or collapsed to no width but shown.
  b.QB().TreeOptions().SetTreeVisible(false);
  EXPECT_FALSE(b.W->StructurePanel()->isVisible());
  EXPECT_FALSE(b.W->StructureSplitter()->isVisible());
  b.QB().TreeOptions().SetTreeVisible(true);
  b.QB().TreeOptions().SetTreeWidth(0);
  EXPECT_TRUE(b.W->StructurePanel()->isVisible());
  EXPECT_EQ(b.W->StructurePanel()->width(), 0);
  // Painters by class name; none leaves the lines to the default painter.
  b.W->SetLinkPainterClassName("TzqQueryBuilderLinkPainterMSSQL");
  EXPECT_EQ(b.W->LinkPainterClassName(), "TzqQueryBuilderLinkPainterMSSQL");
  b.W->SetLinkPainterClassName("NoSuchPainter");
  EXPECT_EQ(b.W->LinkPainterClassName(), "TzqQueryBuilderLinkPainterAccess");
  b.W->SetLinkPainter(nullptr);
  EXPECT_EQ(b.W->LinkPainterClassName(), "");
  EXPECT_EQ(&b.W->EffectiveLinkPainter(), &DefaultLinkPainter());
  // The nav bar goes to the corner named.
  b.W->SetUnionNavBarPos(TzqNavBarPos::unbBottomLeft);
  TzqQueryTabSheet* tab = b.QB().Query()->GetControlAs<TzqQueryTabSheet>(0);
  const QRect area = b.Page().GetWorkAreaRect();
  EXPECT_EQ(tab->UnionNavBar()->geometry().left(), area.left());
  EXPECT_EQ(tab->UnionNavBar()->geometry().bottom(), area.bottom());
}

TEST(QueryBuilderWidget, FieldRowsOfAWindow) {
  TBuilder b;
  TzqMetadataObject* customers = b.QB().MetadataContainer()->GetItem(0);
  customers->GetFields().GetField(1)->SetAltName("Customer Name");
  b.W->SetUseAltNames(true);
  b.Set("select c.name from customers c");
  TzqQueryBuilderDataSourceControl* c = b.Window("c");
  ASSERT_NE(c, nullptr);
  // A field with an alternate name is listed under it; the others under their names.
  EXPECT_EQ(c->FieldsList()->item(2)->text(), "Customer Name");
  EXPECT_EQ(c->FieldsList()->item(1)->text(), "id");
  // A one-part name finds a field by its alternate name, without regard to case.
  auto name = NewNode<TSQLQualifiedName>(&b.Ctx());
  name->AppendParsedIdentifier("\"CUSTOMER NAME\"");
  const QRect row = c->GetFieldRect(name.get());
  const QRect item = c->FieldsList()->visualItemRect(c->FieldsList()->item(2));
  EXPECT_EQ(row, QRect(c->FieldsList()->viewport()->mapTo(&c->Frame(), item.topLeft()), item.size()));
  // An unknown field, or none, gives the caption strip.
  auto unknown = NewNode<TSQLQualifiedName>(&b.Ctx());
  unknown->AppendParsedIdentifier("nothing");
  const TzqRect strip = c->Frame().CaptionArea();
  EXPECT_EQ(c->GetFieldRect(unknown.get()), QRect(strip.Left, strip.Top, strip.Width(), strip.Height()));
  EXPECT_GT(row.top(), strip.Bottom);
  EXPECT_EQ(c->GetFieldRect(nullptr), c->GetFieldRect(unknown.get()));
  // A row scrolled out of view is clamped to the list.
  c->SetWindowBounds(10, 10, 160, c->CollapsedHeight());
  const QRect hidden = c->GetFieldRect(&customers->GetFields().GetField(2)->Name());
  const QRect list(c->FieldsList()->mapTo(&c->Frame(), QPoint(0, 0)), c->FieldsList()->size());
  EXPECT_LE(hidden.bottom(), list.bottom());
}

// The model's menu becomes a QMenu: an ampersand in a caption (a field named "a&b") is
// shown as written, not taken as a mnemonic; separators, sub-menus, enabled, checked and
// default states carry over, and every action leads back to its item.
TEST(QueryBuilderWidget, ModelMenuAsQMenu) {
  TzqPopupMenu root;
  TzqMenuItem& field = root.Add();
  field.Caption = "Sort by a&b";
  field.Default = true;
  root.Add().Caption = "-";
  TzqMenuItem& sub = root.Add();
  sub.Caption = "Join";
  TzqMenuItem& off = sub.Add();
  off.Caption = "Left";
  off.Enabled = false;
  off.Checked = true;
  QMenu menu;
  std::map<QAction*, TzqMenuItem*> actions;
  FillQMenu(menu, root, actions);
  const QList<QAction*> top = menu.actions();
  ASSERT_EQ(top.size(), 3);
  EXPECT_EQ(top[0]->text(), "Sort by a&&b");
  EXPECT_EQ(menu.defaultAction(), top[0]);
  EXPECT_TRUE(top[1]->isSeparator());
  ASSERT_NE(top[2]->menu(), nullptr);
  QAction* left = top[2]->menu()->actions().value(0);
  ASSERT_NE(left, nullptr);
  EXPECT_FALSE(left->isEnabled());
  EXPECT_TRUE(left->isChecked());
  EXPECT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[top[0]], &field);
  EXPECT_EQ(actions[left], &off);
}
