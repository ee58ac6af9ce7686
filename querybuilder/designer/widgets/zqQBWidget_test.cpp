#include "zqQBWidget.h"

#include "zqQBLocalizer.h"
#include "zqQBTrees.h"
#include "zqQBUnionNav.h"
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
