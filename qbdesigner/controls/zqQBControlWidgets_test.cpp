/*
 * Drives the designer's widgets and drawing routines the way a user and the paint system would,
 * and checks what can be observed from outside. Widgets that need real geometry are shown and the
 * event queue is run before a rectangle is read or a click is sent; mouse events go to the
 * viewport, which is where Qt's item views receive them. Painting is judged by pixels, either of a
 * widget grabbed into an image or of an image drawn on directly. Small subclasses override the
 * virtual hooks and record what reaches them.
 */
#include "zqQBControlWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionButton>

#include "GuiTestSupport.h"

namespace {

// A grid over a small table, like the designer's columns grid.
class TTestGrid : public TzqDrawGridBase {
 public:
  // The hooks take the column first while the array is indexed by row first, so GetEditText(0, 1)
  // reads Cells[1][0], "orders.total".
  QString GetCellText(int column, int row) const override { return Cells[row][column]; }
  void SetCellText(int column, int row, const QString& text) override { Cells[row][column] = text; }
  void GetPickListItems(int column, int, QStringList& items) const override {
    // Only column 1 has a pick list; the assignment also empties whatever the caller passed in for
    // column 0.
    items = column == 1 ? QStringList{"Ascending", "Descending"} : QStringList{};
  }
  QString Cells[2][2] = {{"orders.id", ""}, {"orders.total", "Descending"}};
};

TEST(DrawGrid, ReadsAndWritesCellsThroughItsHooksAndOffersThePickList) {
  TTestGrid grid;
  grid.SetGridSize(2, 2);
  grid.resize(400, 200);
  grid.show();
  QApplication::processEvents();
  EXPECT_EQ(grid.GetEditText(0, 1), "orders.total");
  EXPECT_EQ(grid.model()->index(1, 1).data().toString(), "Descending");
  // A model index takes the row first, the reverse of the hooks: this is row 0, column 1, the
  // empty cell whose column offers the two sort orders.
  const QModelIndex cell = grid.model()->index(0, 1);
  grid.setCurrentIndex(cell);
  grid.edit(cell);
  // The editor exists only while a cell is being edited and is found by its object name, so
  // renaming it in the grid breaks this lookup.
  auto* editor = grid.findChild<QComboBox*>("InplaceEditList");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->count(), 2);
  editor->setCurrentIndex(0);
  // Qt's item delegates commit an editor on Return through a queued call, so the events have to
  // run before the cell is read.
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(grid.Cells[0][1], "Ascending");
  grid.SetEditText(0, 0, "customers.id");
  EXPECT_EQ(grid.Cells[0][0], "customers.id");
}

TEST(CheckListBox, TakesTheHeightOfItsItemsAndSwallowsDoubleClicksOnTheBox) {
  TzqCheckListBox list;
  EXPECT_EQ(list.GetItemsHeight(), 2 * list.frameWidth() + 4);
  list.AddItem("id", nullptr);
  // The address belongs to no object and is only compared, which holds as long as adding and
  // reading an item never dereference the field.
  list.AddItem("total", reinterpret_cast<TzqMetadataField*>(0x10));
  EXPECT_EQ(list.GetItemsHeight(), 2 * list.ItemHeight() + 2 * list.frameWidth() + 4);
  EXPECT_EQ(TzqCheckListBox::FieldOf(list.item(1)), reinterpret_cast<TzqMetadataField*>(0x10));
  EXPECT_EQ(list.item(0)->checkState(), Qt::Unchecked);
  list.resize(200, list.GetItemsHeight());
  list.show();
  QApplication::processEvents();
  QSignalSpy doubleClicks(&list, &QListWidget::itemDoubleClicked);
  const QRect first = list.visualItemRect(list.item(0));
  // x = 2 falls on the check box at the left edge of the row; the spy must stay at 0.
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(2, first.center().y()));
  EXPECT_EQ(doubleClicks.count(), 0) << "on the check box";
  const QPoint text(list.CheckBoxWidth() + 20, first.center().y());
  // Qt's item views report a double click only on the item that was pressed before, so a plain
  // click on the same spot goes first.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, text);
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, text);

  EXPECT_EQ(doubleClicks.count(), 1);
}

TEST(TreeView, NodesCarryDataAndARightClickSelects) {
  TzqTreeViewBase tree;
  // Only the addresses of these two variables matter: they serve as distinct node data, and their
  // values are never read.
  int table = 1, field = 2;
  tree.BeginUpdate();
  QTreeWidgetItem* root = tree.AddChildNode(nullptr, &table);
  tree.SetNodeText(root, "orders");
  QTreeWidgetItem* child = tree.AddChildNode(root, &field);
  tree.SetNodeText(child, "id");
  tree.EndUpdate();
  // Child nodes count too: the tree has one top-level node, yet the answer is 2.
  EXPECT_EQ(tree.GetCount(), 2);
  EXPECT_EQ(tree.GetNodeText(tree.GetFirstNode()), "orders");
  EXPECT_EQ(TzqTreeViewBase::NodeData(child), &field);
  EXPECT_EQ(child->text(0), "id");
  EXPECT_EQ(tree.editTriggers(), QAbstractItemView::NoEditTriggers);
  // An item below a collapsed parent has an empty visual rectangle, so the tree is expanded before
  // the child's row is measured and clicked.
  tree.expandAll();
  tree.resize(200, 200);
  tree.show();
  QApplication::processEvents();
  const QRect row = tree.visualItemRect(child);
  EXPECT_TRUE(tree.IsItemAt(row.center().x(), row.center().y()));
  EXPECT_FALSE(tree.IsItemAt(5, 190));
  QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, row.center());
  EXPECT_EQ(tree.currentItem(), child);
}

TEST(SplitterWidget, CollapsesAndExpandsItsPanelOnEverySide) {
  struct Case {
    const char* name;
    void (TzqSplitterWidget::*attach)(QWidget*);
    // Tells which dimension collapses: the width for left and right, the height for bottom.
    bool horizontal;
  };
  const Case cases[] = {{"left", &TzqSplitterWidget::AttachToLeft, true},
                        {"right", &TzqSplitterWidget::AttachToRight, true},
                        {"bottom", &TzqSplitterWidget::AttachToBottom, false}};
  for (const Case& c : cases) {
    // The parent is declared before its children on purpose: locals are destroyed in reverse
    // order, so the panel and splitter leave the area before it would delete them.
    QWidget area;
    QWidget panel(&area);
    panel.setGeometry(10, 20, 120, 80);
    TzqSplitterWidget splitter(&area);
    (splitter.*c.attach)(&panel);
    // For left and right the width goes from 120 to 0 and 120 is saved; for bottom the height goes
    // from 80 to 0 and 80 is saved.
    splitter.Collapse();
    EXPECT_EQ(c.horizontal ? panel.width() : panel.height(), 0) << c.name;
    EXPECT_EQ(splitter.SavedSize(), c.horizontal ? 120 : 80) << c.name;
    splitter.Expand();
    // The whole geometry is compared, so Expand has to bring back the position as well as the
    // size.
    EXPECT_EQ(panel.geometry(), QRect(10, 20, 120, 80)) << c.name;
  }
  // A panel of width 0 that was never collapsed opens 30 wide.
  QWidget area;
  QWidget panel(&area);
  panel.setGeometry(0, 0, 0, 50);
  TzqSplitterWidget splitter(&area);
  splitter.AttachToLeft(&panel);
  // The panel starts at 0 and is 0 wide, so the bar attached to its edge also sits at 0.
  EXPECT_EQ(splitter.x(), 0);
  splitter.Expand();
  EXPECT_EQ(panel.width(), 30);
  // In a layout the panel keeps the size it is given.
  QWidget row;
  // The row owns the layout, and adding the widget to the layout makes the row its parent, so
  // neither is deleted here.
  auto* layout = new QHBoxLayout(&row);
  auto* laid = new QWidget;
  laid->setFixedWidth(90);
  layout->addWidget(laid);
  TzqSplitterWidget inLayout(&row);
  inLayout.AttachToLeft(laid);
  inLayout.Collapse();
  // The fixed width set both limits to 90; the check reads the maximum because that is what a
  // layout obeys.
  EXPECT_EQ(laid->maximumWidth(), 0);
  inLayout.Expand();
  EXPECT_EQ(laid->maximumWidth(), 90);
}

TEST(PageControl, RepaintsOnlyWhenTheTabColourChanges) {
  TzqPageControlBase pages;
  pages.SetTabColor(Qt::yellow);
  pages.SetTabColor(Qt::yellow);
  // The first yellow is a change and counts once; the second equals the stored colour and adds
  // nothing.
  EXPECT_EQ(pages.RepaintRequests(), 1);
  EXPECT_EQ(pages.TabColor(), QColor(Qt::yellow));
  EXPECT_EQ(pages.GetFrameWidth(), 4);
}

// A data source window that paints its caption bar.
class TTestSource : public TzqDataSourceControlBase {
 public:
  void PaintNonClient(QPainter& painter) override {
    ++Painted;
    // The fill covers the whole window, so a missing clip in the base would turn the pixel at (80,
    // 80) blue as well.
    painter.fillRect(rect(), Qt::darkBlue);  // clipped to the caption bar
  }
  int Painted = 0;
};

TEST(DataSourceControl, PaintsItsCaptionBarOnly) {
  TTestSource source;
  source.resize(160, 100);
  const QRect caption = source.GetCaptionRect();
  EXPECT_EQ(caption.left(), source.FrameWidth());
  EXPECT_EQ(caption.width(), 160 - 2 * source.FrameWidth());
  EXPECT_EQ(caption.height(), source.CaptionHeight());
  // Grabbing renders the widget without showing it, which runs the paint event and through it the
  // hook.
  const QImage picture = source.grab().toImage();
  EXPECT_GE(source.Painted, 1);
  EXPECT_EQ(picture.pixelColor(caption.center()), QColor(Qt::darkBlue));
  EXPECT_NE(picture.pixelColor(80, 80), QColor(Qt::darkBlue));
  EXPECT_EQ(source.HitTestNonClient(QPoint(3, 3), 7), 7);
}

TEST(DrawingRoutines, DrawCheckBoxesAndTextInsideTheirRectangle) {
  QImage image(60, 30, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    DrawCheckBox(painter, QRect(0, 0, 30, 30), 1, true);
    // The box is centred in a rectangle only 4 rows high, so rows 4 to 29 of the right half must
    // stay white.
    DrawCheckBox(painter, QRect(30, 0, 30, 4), 2, false);  // clipped to 4 rows
  }
  // The size is that of the indicator the style gives a real check box, and the box is drawn
  // in a rectangle of that size centred in the one given.
  QCheckBox real("x");
  QStyleOptionButton option;
  option.initFrom(&real);
  const QSize size = GetCheckBoxSize();
  EXPECT_EQ(size, real.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &real).size());
  QRect box(QPoint(0, 0), size);
  // The centre of a 30 x 30 QRect is (14, 14) in whole pixels; a 13 x 13 box, for example, would
  // cover 8 to 20 each way.
  box.moveCenter(QRect(0, 0, 30, 30).center());
  // Grows into the bounding rectangle of every pixel that is not white. It is tested for lying
  // inside the box, not for equality, since a style may leave part of the indicator's edge
  // unpainted.
  QRect drawn;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x)
      if (image.pixelColor(x, y) != QColor(Qt::white)) drawn |= QRect(x, y, 1, 1);
  EXPECT_FALSE(drawn.isEmpty());
  EXPECT_TRUE(box.contains(drawn)) << "drawn " << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x"
                                   << drawn.height() << " outside the box of " << size.width() << "x" << size.height();
  for (int y = 4; y < 30; ++y)
    for (int x = 30; x < 60; ++x) ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;

  QImage text(100, 20, QImage::Format_ARGB32);
  text.fill(Qt::white);
  {
    QPainter painter(&text);
    EXPECT_EQ(WideTextExtent(painter, ""), QSize(0, 0));
    EXPECT_GT(WideTextExtent(painter, "Größe").width(), 0);
    painter.setBrush(Qt::yellow);
    // Sixteen wide letters are meant to run well past the 50 pixel rectangle, so that the white
    // pixel at x = 70 shows the clipping.
    WideTextRect(painter, QRect(0, 0, 50, 20), 2, "WWWWWWWWWWWWWWWW", 2);
    painter.setBrush(Qt::NoBrush);
    // With no brush the routine must leave its rectangle alone, so the right half keeps its white.
    WideClearTextRect(painter, QRect(50, 0, 50, 20));
  }
  // This is the bottom right pixel of the rectangle, the last one a complete fill reaches.
  EXPECT_EQ(text.pixelColor(49, 19), QColor(Qt::yellow)) << "the rectangle was filled";
  EXPECT_EQ(text.pixelColor(70, 10), QColor(Qt::white)) << "nothing drawn outside it";
}

}  // namespace
