/*
 * Builds a grid, a check list, a tree, a splitter, a tab control and a framed panel with a caption
 * on Qt widgets, plus a few drawing routines. Content and extra drawing come from methods such as
 * GetCellText and DrawListItem, whose versions here are empty. Edits in the grid travel from the
 * combo box editor through the model to SetCellText, and the view reads cells back through
 * GetCellText. The splitter copies its panel's geometry, lets FRules compute on the copy and
 * applies the result.
 */
#include "zqQBControlWidgets.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>

// ---- TzqDrawGridBase ----

class TzqDrawGridBase::TModel : public QAbstractTableModel {
 public:
  explicit TModel(TzqDrawGridBase* grid) : QAbstractTableModel(grid), FGrid(grid) {}
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : Rows; }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : Columns; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
    // Read from the grid at each request, with the column first, unlike Qt's row-first order.
    // Nothing is cached here, so changed data shows after RefreshCells.
    return FGrid->GetCellText(index.column(), index.row());
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || role != Qt::EditRole) return false;
    FGrid->SetCellText(index.column(), index.row(), value.toString());
    // Sent whatever SetCellText did with the value; views then read the cell again and show what
    // the grid really holds.
    emit dataChanged(index, index);
    return true;
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
  }
  void Resize(int columns, int rows) {
    // A model reset makes the view drop its selection and current cell, which Refresh below avoids
    // by just reporting changed data.
    beginResetModel();
    Columns = columns;
    Rows = rows;
    endResetModel();
  }
  void Refresh() {
    if (Rows > 0 && Columns > 0) emit dataChanged(index(0, 0), index(Rows - 1, Columns - 1));
  }
  int Columns = 0, Rows = 0;

 private:
  TzqDrawGridBase* FGrid;
};

// The list in-place editor: an editable list of the cell's pick list.
class TzqDrawGridBase::TPickListDelegate : public QStyledItemDelegate {
 public:
  explicit TPickListDelegate(TzqDrawGridBase* grid) : QStyledItemDelegate(grid), FGrid(grid) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    auto* editor = new QComboBox(parent);
    editor->setObjectName("InplaceEditList");
    editor->setEditable(true);
    QStringList items;
    FGrid->GetPickListItems(index.column(), index.row(), items);
    editor->addItems(items);
    return editor;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    // addItems makes the first pick list entry current, so the cell's own text must be set here;
    // it need not be in the list.
    static_cast<QComboBox*>(editor)->setEditText(index.data(Qt::EditRole).toString());
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
  }

 private:
  TzqDrawGridBase* FGrid;
};

TzqDrawGridBase::TzqDrawGridBase(QWidget* parent) : QTableView(parent), FModel(new TModel(this)) {
  setModel(FModel);
  // A view doesn't own its delegate; the grid owns it as its QObject parent.
  setItemDelegate(new TPickListDelegate(this));
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
}

void TzqDrawGridBase::SetGridSize(int columns, int rows) {
  FModel->Resize(columns, rows);
}
QString TzqDrawGridBase::GetCellText(int, int) const {
  return QString();
}
void TzqDrawGridBase::SetCellText(int, int, const QString&) {}
void TzqDrawGridBase::GetPickListItems(int, int, QStringList& items) const {
  items.clear();
}
void TzqDrawGridBase::RefreshCells() {
  FModel->Refresh();
}

// ---- TzqCheckListBox ----

class TzqCheckListBox::TDelegate : public QStyledItemDelegate {
 public:
  explicit TDelegate(TzqCheckListBox* list) : QStyledItemDelegate(list), FList(list) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    // DrawListItem paints over the standard item; save and restore keep its pen, clip and font
    // from leaking into the next row.
    painter->save();
    FList->DrawListItem(*painter, index.row(), option.rect, option.state & QStyle::State_Selected);
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), FList->ItemHeight());
  }

 private:
  TzqCheckListBox* FList;
};

TzqCheckListBox::TzqCheckListBox(QWidget* parent) : QListWidget(parent) {
  // Lets the view measure one item for the whole list, which holds because the delegate takes the
  // height of each row from ItemHeight.
  setUniformItemSizes(true);
  setItemDelegate(new TDelegate(this));
}

int TzqCheckListBox::ItemHeight() const {
  return std::max(fontMetrics().height() + 4, GetCheckBoxSize().height() + 2);
}

int TzqCheckListBox::GetItemsHeight() const {
  return CheckListItemsHeight(count(), ItemHeight(), frameWidth());
}

QListWidgetItem* TzqCheckListBox::AddItem(const QString& caption, TzqMetadataField* field) {
  auto* item = new QListWidgetItem(caption, this);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Unchecked);
  // The field is kept as a bare address: the list doesn't own it, so it must outlive its use
  // through FieldOf.
  item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(field)));
  return item;
}

TzqMetadataField* TzqCheckListBox::FieldOf(const QListWidgetItem* item) {
  return item ? reinterpret_cast<TzqMetadataField*>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

void TzqCheckListBox::DrawListItem(QPainter&, int, const QRect&, bool) {}

int TzqCheckListBox::CheckBoxWidth() const {
  return GetCheckBoxSize().width() + 6;
}

void TzqCheckListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  // A left double-click that CheckListPassesDoubleClick refuses ends here, so the base class sends
  // no double-click signals for it.
  if (event->button() == Qt::LeftButton &&
      !CheckListPassesDoubleClick(static_cast<int>(event->position().x()), CheckBoxWidth())) {
    event->accept();
    return;
  }
  QListWidget::mouseDoubleClickEvent(event);
}

// ---- TzqTreeViewBase ----

TzqTreeViewBase::TzqTreeViewBase(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Calls nest: after two BeginUpdate and one EndUpdate, painting stays off until the second
// EndUpdate.
void TzqTreeViewBase::BeginUpdate() {
  if (FUpdateCount++ == 0) setUpdatesEnabled(false);
}

void TzqTreeViewBase::EndUpdate() {
  // An EndUpdate without a BeginUpdate is ignored, so the count can't go below 0.
  if (FUpdateCount > 0 && --FUpdateCount == 0) setUpdatesEnabled(true);
}

int TzqTreeViewBase::GetCount() const {
  int count = 0;
  // Walks the whole tree, children of collapsed nodes included. The iterator wants a non-const
  // tree but is used just to read.
  for (QTreeWidgetItemIterator it(const_cast<TzqTreeViewBase*>(this)); *it; ++it) ++count;
  return count;
}

QTreeWidgetItem* TzqTreeViewBase::AddChildNode(QTreeWidgetItem* parent, void* nodeData) {
  auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
  node->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(nodeData)));
  return node;
}

void* TzqTreeViewBase::NodeData(const QTreeWidgetItem* node) {
  return node ? reinterpret_cast<void*>(node->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

bool TzqTreeViewBase::IsItemAt(int x, int y) const {
  QTreeWidgetItem* item = itemAt(x, y);
  // itemAt also finds a node from the indentation beside it, which visualItemRect leaves out.
  return item && visualItemRect(item).contains(x, y);
}

void TzqTreeViewBase::mousePressEvent(QMouseEvent* event) {
  // Makes the node under the pointer current before the base class acts, so a context menu can
  // refer to it. A click on empty space finds no item and changes nothing here.
  if (event->button() == Qt::RightButton)
    if (QTreeWidgetItem* item = itemAt(event->position().toPoint())) setCurrentItem(item);
  QTreeWidget::mousePressEvent(event);
}

// ---- TzqSplitterWidget ----

TzqSplitterWidget::TzqSplitterWidget(QWidget* parent) : QWidget(parent) {
  SetThickness(4);
}

TzqGeometry TzqSplitterWidget::PanelGeometry() const {
  const QRect g = FPanel->geometry();
  return {g.x(), g.y(), g.width(), g.height()};
}

void TzqSplitterWidget::Apply(const TzqGeometry& panel) {
  // A layout would overrule setGeometry at its next pass, so inside one the size is fixed instead,
  // and just in the direction the splitter moves.
  const bool inLayout = FPanel->parentWidget() && FPanel->parentWidget()->layout();
  const bool horizontal = FRules.Align == TzqAlign::alLeft || FRules.Align == TzqAlign::alRight;
  if (inLayout) {
    if (horizontal)
      FPanel->setFixedWidth(panel.Width);
    else
      FPanel->setFixedHeight(panel.Height);
  } else {
    FPanel->setGeometry(panel.Left, panel.Top, panel.Width, panel.Height);
  }
}

void TzqSplitterWidget::Attach(QWidget* panel, void (TzqSplitterBase::*how)(TzqGeometry&)) {
  // Set first, since PanelGeometry reads FPanel. The rule chosen by how then works on
  // FPanelGeometry and Bounds, and just the splitter is moved, not the panel.
  FPanel = panel;
  FPanelGeometry = PanelGeometry();
  const QRect own = geometry();
  FRules.Bounds = {own.x(), own.y(), own.width(), own.height()};
  (FRules.*how)(FPanelGeometry);
  setGeometry(FRules.Bounds.Left, FRules.Bounds.Top, FRules.Bounds.Width, FRules.Bounds.Height);
}

void TzqSplitterWidget::AttachToLeft(QWidget* panel) {
  Attach(panel, &TzqSplitterBase::AttachToLeft);
}
void TzqSplitterWidget::AttachToRight(QWidget* panel) {
  Attach(panel, &TzqSplitterBase::AttachToRight);
}
void TzqSplitterWidget::AttachToBottom(QWidget* panel) {
  Attach(panel, &TzqSplitterBase::AttachToBottom);
}

void TzqSplitterWidget::SetThickness(int value) {
  FRules.SetThickness(value);
  if (FRules.Align == TzqAlign::alLeft || FRules.Align == TzqAlign::alRight)
    resize(value, height());
  else
    resize(width(), value);
}

void TzqSplitterWidget::Collapse() {
  if (!FPanel) return;
  // The panel may have been resized since the last call, so its geometry is read again before
  // FRules changes the copy through BoundPanel; Apply carries the result back.
  FPanelGeometry = PanelGeometry();
  FRules.BoundPanel = &FPanelGeometry;
  FRules.Collapse();
  Apply(FPanelGeometry);
}

void TzqSplitterWidget::Expand() {
  if (!FPanel) return;
  FPanelGeometry = PanelGeometry();
  FRules.BoundPanel = &FPanelGeometry;
  FRules.Expand();
  Apply(FPanelGeometry);
}

void TzqSplitterWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
}

// ---- TzqPageControlBase ----

TzqPageControlBase::TzqPageControlBase(QWidget* parent) : QTabWidget(parent) {}

void TzqPageControlBase::SetTabColor(const QColor& colour) {
  if (colour == FTabColor) return;
  FTabColor = colour;
  QPalette p = tabBar()->palette();
  p.setColor(QPalette::Button, colour);
  tabBar()->setPalette(p);
  ++FRepaints;
  update();
}

// ---- TzqDataSourceControlBase ----

TzqDataSourceControlBase::TzqDataSourceControlBase(QWidget* parent) : QWidget(parent) {}

int TzqDataSourceControlBase::FrameWidth() const {
  // A style may report 0, but paintEvent draws a one-pixel border, so the caption is computed with
  // at least 1.
  return std::max(1, style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this));
}

int TzqDataSourceControlBase::CaptionHeight() const {
  return fontMetrics().height() + 4;
}

QRect TzqDataSourceControlBase::GetCaptionRect() const {
  const TzqGeometry g = CaptionRect(width(), FrameWidth(), FrameWidth(), CaptionHeight());
  return QRect(g.Left, g.Top, g.Width, g.Height);
}

void TzqDataSourceControlBase::PaintNonClient(QPainter&) {}

int TzqDataSourceControlBase::HitTestNonClient(const QPoint&, int defaultCode) const {
  return defaultCode;
}

void TzqDataSourceControlBase::RedrawFrame() {
  update(GetCaptionRect());
}

void TzqDataSourceControlBase::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Mid));
  // drawRect with a one-pixel pen covers one pixel more than the given size, so a width of 100 is
  // drawn as 99 to keep the right and bottom edges visible.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.save();
  // Confines PaintNonClient to the caption, whatever it draws.
  painter.setClipRect(GetCaptionRect());
  PaintNonClient(painter);
  painter.restore();
}

// ---- drawing routines ----

QSize GetCheckBoxSize() {
  // Measured at the first call and kept for the rest of the run; that call needs an existing
  // QApplication.
  static const QSize size(QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth),
                          QApplication::style()->pixelMetric(QStyle::PM_IndicatorHeight));
  return size;
}

void DrawCheckBox(QPainter& painter, const QRect& rect, int state, bool enabled) {
  const QSize size = GetCheckBoxSize();
  QRect box(QPoint(0, 0), size);
  box.moveCenter(rect.center());
  painter.save();
  painter.setClipRect(rect, Qt::IntersectClip);
  QStyleOptionButton option;
  option.rect = box;
  option.state = enabled ? QStyle::State_Enabled : QStyle::State_None;
  // 1 is checked, 2 is the undecided third state, and any other number is unchecked.
  option.state |= state == 1 ? QStyle::State_On : state == 2 ? QStyle::State_NoChange : QStyle::State_Off;
  QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
  painter.restore();
}

QSize WideTextExtent(const QPainter& painter, const QString& text) {
  if (text.isEmpty()) return QSize(0, 0);
  const QFontMetrics metrics(painter.font());
  return QSize(metrics.horizontalAdvance(text), metrics.height());
}

void WideTextRect(QPainter& painter, const QRect& rect, int x, const QString& text, int y) {
  painter.save();
  painter.setClipRect(rect, Qt::IntersectClip);
  if (painter.brush().style() != Qt::NoBrush) painter.fillRect(rect, painter.brush());
  // In a right-to-left painter, x = 10 with a text 50 wide becomes 61.
  if (painter.layoutDirection() == Qt::RightToLeft) x += WideTextExtent(painter, text).width() + 1;
  // y is the top of the text, while drawText expects the baseline.
  painter.drawText(QPoint(x, y + QFontMetrics(painter.font()).ascent()), text);
  painter.restore();
}

void WideClearTextRect(QPainter& painter, const QRect& rect) {
  if (painter.brush().style() != Qt::NoBrush) painter.fillRect(rect, painter.brush());
}
