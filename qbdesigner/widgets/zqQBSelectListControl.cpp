/*
 * Shows the rows of a select list as a table and turns keys, clicks, drags and drops into changes
 * of that list. The item model, the painter and the editor fetch their texts from the grid model,
 * and changes to cells and rows run through Guard, which shows an error and keeps a loss of focus
 * from committing meanwhile. The grid model counts the fixed columns and the header row, the view
 * does not: view cell (0, 0) is grid cell (FixedCols(), 1). UpdateColumns brings shape, widths,
 * current cell, editor and row buttons back in line with the grid model. The list may be destroyed
 * before the control, which FListGone records.
 */
#include "zqQBSelectListControl.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

#include "MsgDialogs.h"
#include "zqQBDatasource.h"
#include "zqQBFieldsList.h"
#include "zqQBOptions.h"
#include "zqQBSelectItem.h"
#include "zqQBSelectList.h"
#include "zqQBTabSheets.h"
#include "zqQBWidget.h"
#include "zqQBWidgetControl.h"
#include "zqQueryBuilder.h"

namespace {

// The widest an expression or criteria column grows for its text.
constexpr int kMaxTextColumnWidth = 360;

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The glyphs of the toolbar column and the corner button, drawn here.
QIcon Glyph(TzqRowCommand command) {
  QPixmap pixmap(9, 9);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0));
  switch (command) {
    case TzqRowCommand::rcMoveUp:
      p.drawPolygon(QPolygon({QPoint(4, 1), QPoint(8, 6), QPoint(0, 6)}));
      break;
    case TzqRowCommand::rcMoveDown:
      p.drawPolygon(QPolygon({QPoint(0, 2), QPoint(8, 2), QPoint(4, 7)}));
      break;
    case TzqRowCommand::rcInsertEmpty:
      p.fillRect(QRect(3, 0, 3, 9), QColor(0, 96, 0));
      p.fillRect(QRect(0, 3, 9, 3), QColor(0, 96, 0));
      break;
    case TzqRowCommand::rcRemove:
      // Lines are drawn with the pen, which was switched off above for the filled shapes.
      p.setPen(QPen(QColor(160, 0, 0), 2));
      p.drawLine(1, 1, 7, 7);
      p.drawLine(7, 1, 1, 7);
      break;
  }
  // Finishes the drawing before the icon takes its copy of the pixmap.
  p.end();
  return QIcon(pixmap);
}

QIcon CornerGlyph(bool collapse) {
  QPixmap pixmap(4, 14);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0));
  // With collapse the tip is at x = 0 and points left, otherwise it is at x = 3 and points right.
  if (collapse)
    p.drawPolygon(QPolygon({QPoint(3, 3), QPoint(3, 10), QPoint(0, 7)}));
  else
    p.drawPolygon(QPolygon({QPoint(0, 3), QPoint(0, 10), QPoint(3, 7)}));
  p.end();
  return QIcon(pixmap);
}

}  // namespace

TzqPopupPresenter& DesignerPopupPresenter() {
  // The function is handed out by reference, so a caller can put another one in its place. The
  // default blocks in exec until the menu closes, and clicks the menu item that belongs to the
  // chosen action; a dismissed menu gives null and clicks nothing.
  static TzqPopupPresenter presenter = [](TzqQueryBuilder&, TzqPopupMenu& menu, const QPoint& globalPos) {
    QMenu qmenu;
    std::map<QAction*, TzqMenuItem*> actions;
    FillQMenu(qmenu, menu, actions);
    QAction* chosen = qmenu.exec(globalPos);
    if (chosen && actions.count(chosen)) actions[chosen]->Click();
  };
  return presenter;
}

void ShowDesignerPopup(TzqQueryBuilder& builder, TzqPopupMenu* menu, const QPoint& globalPos) {
  // A null menu is a normal case: ShowRowMenu passes one on when building the menu failed. A
  // builder with a widget shows its menus through that widget, and an empty presenter shows
  // nothing.
  if (!menu) return;
  if (TzqQueryBuilderWidget* widget = TzqQueryBuilderWidget::Of(&builder))
    widget->PopupMenu(menu, globalPos);
  else if (DesignerPopupPresenter())
    DesignerPopupPresenter()(builder, *menu, globalPos);
}

// ---- The item model: view coordinates over the grid's ----

QString TzqQueryBuilderSelectListControl::ElidedCellText(const QString& text, const QFontMetrics& metrics, int width) {
  // With characters and ellipsis 10 pixels wide each, "Order Details" in 100 pixels leaves room
  // for 90. The search finds nine characters, "Order Det"; the next one is no space, so the cut
  // goes back to the space at 5 and the result is "Order…".
  if (metrics.horizontalAdvance(text) <= width) return text;
  const QString ellipsis = QStringLiteral("\u2026");
  // Negative in a very narrow cell; then not even the empty start fits, fit stays 0 and the
  // ellipsis alone is returned.
  const int room = width - metrics.horizontalAdvance(ellipsis);
  // The longest start of the text that fits beside the ellipsis.
  int fit = 0;
  // A binary search, which relies on the width growing with the length of the text. Both bounds
  // are inclusive, and fit keeps the longest length that has passed so far.
  for (int lo = 0, hi = int(text.size()); lo <= hi;) {
    const int mid = (lo + hi) / 2;
    if (metrics.horizontalAdvance(text.left(mid)) <= room) {
      fit = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  // Back to the end of the last word that fits whole.
  int cut = fit;
  if (fit < text.size() && !text[fit].isSpace()) {
    int space = fit - 1;
    while (space > 0 && !text[space].isSpace()) --space;
    // Without a space after the first character the text is one long word, and it is cut in the
    // middle rather than reduced to the ellipsis.
    if (space > 0) cut = space;
  }
  while (cut > 0 && text[cut - 1].isSpace()) --cut;
  return text.left(cut) + ellipsis;
}

QString TzqQueryBuilderSelectListControl::CellToolTip(const QModelIndex& index) const {
  if (!index.isValid()) return QString();
  const QString text = index.data().toString();
  const QRect cell = visualRect(index);
  // The same margins as in the delegate's TextRect, so that the tooltip comes for texts that paint
  // has to shorten. The two must be changed together.
  const int width = cell.adjusted(2, 0, -1, 0).width();
  return fontMetrics().horizontalAdvance(text) > width ? text : QString();
}

// Presents the grid model to Qt without its header row and fixed columns. It stores nothing but
// its shape, which changes only in Reshape, so that Qt hears of each added or removed row and
// column. There is no setData: the delegate writes edited text straight to the grid model.
class TGridItemModel : public QAbstractTableModel {
 public:
  explicit TGridItemModel(TzqQueryBuilderSelectListControl* grid) : QAbstractTableModel(grid), FGrid(grid) {}
  // The table is flat, so a valid parent has no rows or columns beneath it.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : FRows; }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : FColumns; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
    // The control's GetCellText takes view coordinates and adds the offsets itself; it gives an
    // empty text once the list is gone.
    return FGrid->GetCellText(index.column(), index.row());
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return QVariant();
    TzqSelectListGridModel& g = FGrid->GridModel();
    // Sections start after the fixed columns: with two of those, section 0 would show caption 2.
    return Q(g.HeaderCaption(section + g.FixedCols()));
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    TzqSelectListGridModel& g = FGrid->GridModel();
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Qt opens an editor only for cells with this flag, so the grid model's answer also governs
    // the view's edit triggers.
    if (g.CanEditCell(index.column() + g.FixedCols(), index.row() + 1)) f |= Qt::ItemIsEditable;
    return f;
  }
  // The new shape: rows and columns added or taken at the ends, so that an open editor of a
  // cell that stays keeps its place; every cell and caption is read again.
  void Reshape(int columns, int rows) {
    // The count must change between the begin and end calls, as Qt reads it on both sides. Going
    // from 3 rows to 5 inserts rows 3 to 4, and going back removes rows 3 to 4.
    if (rows > FRows) {
      beginInsertRows(QModelIndex(), FRows, rows - 1);
      FRows = rows;
      endInsertRows();
    } else if (rows < FRows) {
      beginRemoveRows(QModelIndex(), rows, FRows - 1);
      FRows = rows;
      endRemoveRows();
    }
    if (columns > FColumns) {
      beginInsertColumns(QModelIndex(), FColumns, columns - 1);
      FColumns = columns;
      endInsertColumns();
    } else if (columns < FColumns) {
      beginRemoveColumns(QModelIndex(), columns, FColumns - 1);
      FColumns = columns;
      endRemoveColumns();
    }
    // Without rows or columns there is no last cell to name in the signal.
    if (FRows > 0 && FColumns > 0) emit dataChanged(index(0, 0), index(FRows - 1, FColumns - 1));
    if (FColumns > 0) emit headerDataChanged(Qt::Horizontal, 0, FColumns - 1);
  }

 private:
  TzqQueryBuilderSelectListControl* FGrid;
  int FRows = 0, FColumns = 0;
};

// ---- Painting and editors ----

class TzqQueryBuilderSelectListControl::TDelegate : public QStyledItemDelegate {
 public:
  explicit TDelegate(TzqQueryBuilderSelectListControl* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    TzqSelectListGridModel& g = FGrid->GridModel();
    int col = index.column() + g.FixedCols(), row = index.row() + 1;
    const QRect r = option.rect;
    // The current cell is marked only while the grid itself has the focus; otherwise it is drawn
    // like the others.
    bool current = FGrid->currentIndex() == index;
    QColor back = current && FGrid->hasFocus() ? option.palette.highlight().color() : option.palette.base().color();
    QColor fore =
        current && FGrid->hasFocus() ? option.palette.highlightedText().color() : option.palette.text().color();
    painter->fillRect(r, back);
    TzqGridCheckBox box = g.CheckBoxOf(col, row);
    if (box != TzqGridCheckBox::cbNone) {
      // A disabled box passes state 0 and false for the last argument, so it is not drawn as
      // checked.
      DrawCheckBox(*painter, r, box == TzqGridCheckBox::cbChecked ? 1 : 0, box != TzqGridCheckBox::cbDisabled);
      return;
    }
    painter->save();
    painter->setPen(fore);
    painter->setClipRect(r);
    const QRect text = TextRect(r);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      ElidedCellText(index.data().toString(), painter->fontMetrics(), text.width()));
    painter->restore();
  }
  // The part of a cell its text is drawn in.
  static QRect TextRect(const QRect& cell) { return cell.adjusted(2, 0, -1, 0); }

  // A text cut short shows whole in the cell's tooltip.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    // The item model has no text for the tooltip role, so tooltips are worked out here from the
    // cell's present width.
    if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = FGrid->CellToolTip(index);
    if (tip.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
    return true;
  }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    TzqSelectListGridModel& g = FGrid->GridModel();
    int col = index.column() + g.FixedCols(), row = index.row() + 1;
    if (!g.CanEditCell(col, row)) return nullptr;
    // The editor keeps the grid coordinates it was made with. Its text therefore goes to that cell
    // even when the current cell has moved on before the commit.
    auto* editor = new TzqQueryBuilderSelectListInplaceEdit(*FGrid, col, row, parent);
    // Lets the grid find the open editor; destroyEditor takes the entry back through EditorGone.
    FGrid->FEditor = editor;
    return editor;
  }
  void setEditorData(QWidget* editor, const QModelIndex&) const override {
    static_cast<TzqQueryBuilderSelectListInplaceEdit*>(editor)->UpdateContents();
  }
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
    auto* e = static_cast<TzqQueryBuilderSelectListInplaceEdit*>(editor);
    // Qt calls this from a signal, where an exception must not escape, so Guard catches it and
    // shows its message.
    FGrid->Guard([&] { FGrid->GridModel().SetCellText(e->Col(), e->Row(), e->text().toStdString()); });
  }
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override {
    editor->setGeometry(option.rect);
  }
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
    // Must come before the base call, which disposes of the editor, so that FEditor does not go on
    // naming it.
    FGrid->EditorGone(static_cast<TzqQueryBuilderSelectListInplaceEdit*>(editor));
    QStyledItemDelegate::destroyEditor(editor, index);
  }

 protected:
  // Enter and Escape belong to the editor; leaving it for a control other than the grid or
  // its own list commits the text.
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* editor = qobject_cast<TzqQueryBuilderSelectListInplaceEdit*>(object);
    if (!editor) return QStyledItemDelegate::eventFilter(object, event);
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
          // False hands the key to the editor's own keyPressEvent. The base filter would close the
          // editor on these keys, while here Enter commits and Escape restores with the editor
          // still open.
          return false;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
          // Without tab navigation Tab is left to the editor and moves the focus as in other
          // controls; with it, the base filter commits and goes to the next cell.
          if (!FGrid->tabKeyNavigation()) return false;
          break;
        default:
          break;
      }
    }
    if (event->type() == QEvent::FocusOut) {
      QWidget* to = QApplication::focusWidget();
      // A message box shown by Guard takes the focus too. Committing then would write the same
      // text again in the middle of the failed command.
      if (FGrid->FInCommand) return false;
      if (editor->ListDropped() || (to && (to == editor || editor->isAncestorOf(to)))) return false;
      if (to == FGrid || to == FGrid->viewport()) {
        // The focus stays within the grid, so the text is written but the editor is not closed
        // here.
        FGrid->CommitEditor();
        return false;
      }
      // Also reached when no widget has the focus, as when the user changes to another
      // application. The commit signal must come first, since closing alone drops the text.
      emit commitData(editor);
      emit closeEditor(editor, QAbstractItemDelegate::NoHint);
      return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

 private:
  TzqQueryBuilderSelectListControl* FGrid;
};

// The fixed columns: the row grip (rows are dragged by it) and the toolbar column.
class TzqQueryBuilderSelectListControl::TRowHeader : public QHeaderView {
 public:
  explicit TRowHeader(TzqQueryBuilderSelectListControl* grid) : QHeaderView(Qt::Vertical, grid), FGrid(grid) {
    // A drag moves only the header's section at first; RowHeaderMoved undoes that and has the
    // select list do the move.
    setSectionsMovable(true);
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
  }
  QSize sizeHint() const override {
    int w = 0;
    TzqSelectListGridModel& g = FGrid->GridModel();
    // One header stands for all the fixed columns, so its width is their sum. ApplyWidths sets it
    // as the fixed width.
    for (int c = 0; c < g.FixedCols(); ++c) w += g.ColumnWidth(c);
    return QSize(w, QHeaderView::sizeHint().height());
  }

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int) const override {
    // The row number is not needed, as all rows look alike here; the toolbar buttons are child
    // widgets placed by UpdateToolbarButtons.
    painter->fillRect(rect, palette().button());
    painter->setPen(palette().mid().color());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.left() + TzqSelectListGridModel::kGripWidth - 1, rect.top(),
                      rect.left() + TzqSelectListGridModel::kGripWidth - 1, rect.bottom());
    // Three dots, each a white square with a shadow square over it.
    for (int dy : {3, 7, 11}) {
      int x = rect.left() + 3, y = rect.top() + dy;
      painter->fillRect(QRect(x + 1, y + 1, 2, 2), palette().base());
      painter->fillRect(QRect(x, y, 2, 2), palette().dark());
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    int row = logicalIndexAt(event->position().toPoint());
    if (row >= 0 && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)) {
      TzqSelectListGridModel& g = FGrid->GridModel();
      // A press on the header selects the row and keeps the column, unless that is a fixed one;
      // then the first column after them is taken.
      int col = g.CurrentCol() >= g.FixedCols() ? g.CurrentCol() : g.FixedCols();
      FGrid->SetCurrentCell(col, row + 1);
    }
    // Rows move only when dragged by the grip.
    if (event->button() == Qt::LeftButton && event->position().x() < TzqSelectListGridModel::kGripWidth)
      QHeaderView::mousePressEvent(event);
    else
      event->accept();
  }
  void contextMenuEvent(QContextMenuEvent* event) override {
    // Below the last row this is -1, and no menu is shown.
    int row = logicalIndexAt(event->pos());
    if (row >= 0) FGrid->ShowRowMenu(row + 1, event->globalPos());
    event->accept();
  }

 private:
  TzqQueryBuilderSelectListControl* FGrid;
};

// The header row.
class TzqQueryBuilderSelectListControl::TColumnHeader : public QHeaderView {
 public:
  explicit TColumnHeader(TzqQueryBuilderSelectListControl* grid) : QHeaderView(Qt::Horizontal, grid) {
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMinimumSectionSize(8);
  }
};

// ---- Toolbar buttons ----

TzqSelectListToolbarButton::TzqSelectListToolbarButton(TzqQueryBuilderSelectListControl& grid, TzqSelectItem* item,
                                                       TzqRowCommand command, QWidget* parent)
    : QToolButton(parent), FGrid(grid), FItem(item), FCommand(command) {
  setAutoRaise(true);
  setIcon(Glyph(command));
  setIconSize(QSize(9, 9));
  // A click leaves the focus where it is, so pressing a button does not make an open editor commit
  // through the focus rule.
  setFocusPolicy(Qt::NoFocus);
  // Indexed by the command's value, so the names must stay in the order of the TzqRowCommand
  // values.
  static const char* const names[] = {"bMoveUp", "bMoveDown", "bInsertEmpty", "bRemove"};
  setObjectName(names[static_cast<int>(command)]);
}

void TzqSelectListToolbarButton::contextMenuEvent(QContextMenuEvent* event) {
  // Keeps the event from going on to the row header beneath, which would open the menu a second
  // time.
  event->accept();
  if (!FGrid.Builder()) return;
  // The row is looked up by its item, since rows may have moved after the button was made; an item
  // no longer in the list gives a negative index and no menu.
  int row = FGrid.SelectList().IndexOfRow(FItem);
  if (row >= 0) FGrid.ShowRowMenu(row + 1, event->globalPos());
  event->accept();
}

// ---- The in-place editor ----

TzqQueryBuilderSelectListInplaceEdit::TzqQueryBuilderSelectListInplaceEdit(TzqQueryBuilderSelectListControl& grid,
                                                                           int col, int row, QWidget* parent)
    : QLineEdit(parent), FGrid(grid), FCol(col), FRow(row), FButton(new QToolButton(this)) {
  setObjectName("InplaceEdit");
  setFrame(false);
  setFont(grid.font());
  setPalette(grid.palette());
  FButton->setObjectName("EditButton");
  FButton->setFocusPolicy(Qt::NoFocus);
  FButton->setCursor(Qt::ArrowCursor);
  FButton->hide();
  connect(FButton, &QToolButton::clicked, this, [this] { DoEditButtonClick(); });
  // The editor covers its cell, so it has to take dragged fields in the grid's place.
  setAcceptDrops(true);
}

TzqQueryBuilderSelectListInplaceEdit::~TzqQueryBuilderSelectListInplaceEdit() {
  // The list is created without a parent, so Qt does not free it with the editor. It is null if it
  // was never dropped down.
  delete FDropDown;
}

void TzqQueryBuilderSelectListInplaceEdit::UpdateContents() {
  TzqSelectListGridModel& g = FGrid.GridModel();
  // Replaces whatever was typed by the cell's text in the grid model, which is how Escape restores
  // it. Style and pick list are read again too, as they can depend on the row.
  setText(Q(g.GetCellText(FCol, FRow)));
  FStyle = g.GetEditStyle(FCol, FRow);
  TStringList items;
  g.GetPickListItems(FCol, FRow, items);
  FPickList.clear();
  for (int i = 0; i < items.Count(); ++i) FPickList << Q(items[i]);
  FButton->setText(FStyle == TzqGridEditStyle::esEllipsis ? QStringLiteral("…") : QString());
  FButton->setArrowType(FStyle == TzqGridEditStyle::esPickList ? Qt::DownArrow : Qt::NoArrow);
  FButton->setVisible(FStyle != TzqGridEditStyle::esSimple);
  LayOutButton();
}

void TzqQueryBuilderSelectListInplaceEdit::LayOutButton() {
  // The button is square up to 16 pixels: a height of 12 gives a width of 12, a height of 20 gives
  // 16. The right text margin equals it, so that text does not run under the button.
  int w = FStyle != TzqGridEditStyle::esSimple ? std::min(height(), 16) : 0;
  FButton->setGeometry(width() - w, 0, w, height());
  setTextMargins(0, 0, w, 0);
}

void TzqQueryBuilderSelectListInplaceEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  LayOutButton();
}

bool TzqQueryBuilderSelectListInplaceEdit::ListDropped() const {
  return FDropDown && FDropDown->isVisible();
}

void TzqQueryBuilderSelectListInplaceEdit::DropDown() {
  // Without choices nothing opens, so callers need not check the list themselves.
  if (FPickList.isEmpty()) return;
  if (!FDropDown) {
    FDropDown = new QListWidget();
    FDropDown->setObjectName("PickList");
    FDropDown->setWindowFlags(Qt::Popup);
    FDropDown->setFocusPolicy(Qt::NoFocus);
    // The popup receives the keys while it is open; as its filter, the editor can close it on
    // Return, Escape and Alt with an arrow.
    FDropDown->installEventFilter(this);
    connect(FDropDown, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { CloseUp(true); });
  }
  FDropDown->clear();
  FDropDown->addItems(FPickList);
  int found = FPickList.indexOf(text());
  // A text that is not among the choices selects the first one.
  FDropDown->setCurrentRow(found >= 0 ? found : 0);
  int rows = std::min<int>(kDropDownRows, static_cast<int>(FPickList.size()));
  // Five rows of 17 pixels with a frame of 1 give 5 * 17 + 2 * 1 = 87 pixels; more than
  // kDropDownRows entries scroll.
  int h = rows * FDropDown->sizeHintForRow(0) + 2 * FDropDown->frameWidth();
  FDropDown->setGeometry(QRect(mapToGlobal(QPoint(0, height())), QSize(std::max(width(), 120), h)));
  FDropDown->show();
}

void TzqQueryBuilderSelectListInplaceEdit::CloseUp(bool accept) {
  if (!ListDropped()) return;
  if (accept && FDropDown->currentItem()) {
    // Only the editor's text changes here; the cell is written when the editor commits.
    setText(FDropDown->currentItem()->text());
    selectAll();
  }
  FDropDown->hide();
  setFocus();
}

bool TzqQueryBuilderSelectListInplaceEdit::eventFilter(QObject* watched, QEvent* event) {
  // Keys not handled here, such as the plain arrows, go on to the list and move its selection.
  if (watched == FDropDown && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      CloseUp(true);
      return true;
    }
    if (key->key() == Qt::Key_Escape ||
        ((key->modifiers() & Qt::AltModifier) && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down))) {
      CloseUp(false);
      return true;
    }
  }
  return QLineEdit::eventFilter(watched, event);
}

void TzqQueryBuilderSelectListInplaceEdit::keyPressEvent(QKeyEvent* event) {
  // Enter on the numeric keypad carries KeypadModifier and has to count as plain.
  const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
  const int key = event->key();
  // The drop-down keys, in pick list cells and in the Expression column.
  bool dropKeys = FStyle == TzqGridEditStyle::esPickList ||
                  (FGrid.GridModel().IsExpressionOrCriteria(FCol) && FGrid.GridModel().CriteriaIndexOf(FCol) < 0);
  // Alt with an arrow opens and closes the list. Criteria columns without a pick list are left
  // out, so there the key goes on to the code below.
  if (dropKeys && (event->modifiers() & Qt::AltModifier) && (key == Qt::Key_Down || key == Qt::Key_Up)) {
    if (ListDropped())
      CloseUp(false);
    else
      DropDown();
    event->accept();
    return;
  }
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && plain && !ListDropped()) {
    // The editor stays open after Enter. The commit can rebuild the grid and replace this editor,
    // so the present one is asked for again. It then shows the cell's text as the list holds it,
    // also after an error, when the refused text is given up.
    FGrid.CommitEditor();
    if (TzqQueryBuilderSelectListInplaceEdit* e = FGrid.Editor()) {
      e->UpdateContents();
      e->selectAll();
    }
    event->accept();
    return;
  }
  if (key == Qt::Key_Escape && plain && !ListDropped()) {
    // Undoes the typing since the last commit and leaves the editor open.
    UpdateContents();
    selectAll();
    event->accept();
    return;
  }
  // Combinations with Ctrl are shortcuts such as copy and paste, not text to complete.
  if (!FPickList.isEmpty() && !event->text().isEmpty() && !(event->modifiers() & Qt::ControlModifier)) {
    Complete(event);
    if (event->isAccepted()) return;
  }
  // Keys the editor does not use go to the grid (row commands, moving between cells).
  QLineEdit::keyPressEvent(event);
}

void TzqQueryBuilderSelectListInplaceEdit::Complete(QKeyEvent* event) {
  // The accepted flag is the answer to keyPressEvent: it stays off on each early return, and the
  // key is then handled as ordinary typing.
  event->ignore();
  const QString typed = event->text();
  char32_t key;
  if (event->key() == Qt::Key_Backspace)
    key = 8;
  else if (typed.size() >= 1 && typed.at(0).isPrint())
    key = typed.toUcs4().value(0);
  else
    return;
  // A selection is passed as start and length, a bare cursor as a length of zero.
  int start = hasSelectedText() ? selectionStart() : cursorPosition();
  int length = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
  TStringList items;
  for (const QString& s : FPickList) items.Add(s.toStdString());
  TzqCompletion r = TzqSelectListGridModel::CompleteFromPickList(text().toStdString(), start, length, key, items);
  if (!r.Consumed) return;
  setText(Q(r.Text));
  // A result without a selection only places the cursor.
  if (r.SelLength > 0)
    setSelection(r.SelStart, r.SelLength);
  else
    setCursorPosition(r.SelStart);
  event->accept();
}

void TzqQueryBuilderSelectListInplaceEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  TzqQueryBuilder* qb = FGrid.Builder();
  // With this option on, a double click in an expression or criteria cell opens the expression
  // builder instead of selecting a word.
  if (qb && qb->UseCustomExpressionBuilder && FGrid.GridModel().IsExpressionOrCriteria(FCol)) {
    RunExpressionBuilder();
    event->accept();
    return;
  }
  QLineEdit::mouseDoubleClickEvent(event);
}

void TzqQueryBuilderSelectListInplaceEdit::RunExpressionBuilder() {
  TzqQueryBuilder* qb = FGrid.Builder();
  // Checked before the commit, so that nothing is written when no handler is set or the row has no
  // item.
  if (!qb || !qb->OnCustomExpressionBuilder || !FGrid.GridModel().Item(FRow)) return;
  // Copied because the commit can do away with this editor, while the cell is still needed
  // afterwards. A commit that fails ends the method before the builder runs.
  int col = FCol, row = FRow;
  if (!FGrid.CommitEditor()) return;
  // The rectangle in the coordinates of the builder's window.
  QWidget* top = FGrid.window();
  // CellRect gives viewport coordinates; only the corner is mapped to the window, as the size
  // stays the same.
  QRect r(FGrid.viewport()->mapTo(top, FGrid.CellRect(col, row).topLeft()), FGrid.CellRect(col, row).size());
  FGrid.Guard([&] { FGrid.GridModel().RunExpressionBuilder(col, row, r.left(), r.top(), r.width(), r.height()); });
  FGrid.ShowEditor();
  // This may be another editor than the one that started the call, so it is fetched again and
  // filled with the new text.
  if (TzqQueryBuilderSelectListInplaceEdit* e = FGrid.Editor()) {
    e->UpdateContents();
    e->selectAll();
  }
}

void TzqQueryBuilderSelectListInplaceEdit::DoEditButtonClick() {
  if (FStyle == TzqGridEditStyle::esPickList) {
    if (ListDropped())
      CloseUp(false);
    else
      DropDown();
    return;
  }
  // Cell and menu position are taken before the commit, which can make the editor and its button
  // go.
  int col = FCol, row = FRow;
  QPoint below = FButton->mapToGlobal(QPoint(0, FButton->height()));
  TzqQueryBuilder* qb = FGrid.Builder();
  if (!FGrid.CommitEditor() || !qb) return;
  TzqEditButtonResult result = TzqEditButtonResult::ebNone;
  // The callback holds the grid and not this editor. It asks for the editor open at that moment,
  // and does nothing when there is none.
  TzqQueryBuilderSelectListControl* grid = &FGrid;
  auto runBuilder = [grid] {
    if (TzqQueryBuilderSelectListInplaceEdit* e = grid->Editor()) e->RunExpressionBuilder();
  };
  FGrid.Guard([&] { result = FGrid.GridModel().EditButtonClick(col, row, runBuilder, &FGrid); });
  // The result is still ebNone if the call raised, so no menu follows an error. The menu opens
  // after Guard has returned, so this Guard call no longer holds back commits on a loss of focus.
  if (result == TzqEditButtonResult::ebMenu) ShowDesignerPopup(*qb, &qb->SharedPopupMenu(), below);
}

void TzqQueryBuilderSelectListInplaceEdit::InsertSubQuery() {
  // The placeholder goes in at the cursor or takes the place of the selection. This changes the
  // editor's text only; the cell follows with the next commit.
  int start = hasSelectedText() ? selectionStart() : cursorPosition();
  int length = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
  bool expression = FGrid.GridModel().CriteriaIndexOf(FCol) < 0;
  TzqCompletion r = TzqSelectListGridModel::InsertSubQueryPlaceholder(text().toStdString(), start, length, expression);
  setText(Q(r.Text));
  setSelection(r.SelStart, r.SelLength);
}

void TzqQueryBuilderSelectListInplaceEdit::contextMenuEvent(QContextMenuEvent* event) {
  TzqQueryBuilder* qb = FGrid.Builder();
  TzqSelectListGridModel::TEditorActions actions;
  actions.HasSelection = hasSelectedText();
  actions.CanPaste = !QApplication::clipboard()->text().isEmpty();
  // The menu's actions can outlive the editor, for instance when the grid is rebuilt. The guarded
  // pointer then turns null and the action does nothing.
  QPointer<TzqQueryBuilderSelectListInplaceEdit> self(this);
  actions.RunBuilder = [self] {
    if (self) self->RunExpressionBuilder();
  };
  actions.InsertSubQuery = [self] {
    if (self) self->InsertSubQuery();
  };
  actions.Cut = [self] {
    if (self) self->cut();
  };
  actions.Copy = [self] {
    if (self) self->copy();
  };
  actions.Paste = [self] {
    if (self) self->paste();
  };
  actions.SelectAll = [self] {
    if (self) self->selectAll();
  };
  TzqPopupMenu* menu = qb ? FGrid.GridModel().BuildEditorMenu(FCol, FRow, actions, &FGrid) : nullptr;
  // Without a builder, or without a menu from the grid model, the line edit's standard menu
  // appears.
  if (!menu) {
    QLineEdit::contextMenuEvent(event);
    return;
  }
  // The menu key has no useful mouse position, so the menu opens below the editor.
  QPoint at = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(0, height())) : event->globalPos();
  ShowDesignerPopup(*qb, menu, at);
  event->accept();
}

void TzqQueryBuilderSelectListInplaceEdit::dragEnterEvent(QDragEnterEvent* event) {
  // Dragged fields are judged by the grid's rule; other drags, such as plain text, keep the line
  // edit's behaviour.
  if (FGrid.AcceptsDrop(event->mimeData()))
    event->acceptProposedAction();
  else
    QLineEdit::dragEnterEvent(event);
}

void TzqQueryBuilderSelectListInplaceEdit::dragMoveEvent(QDragMoveEvent* event) {
  if (FGrid.AcceptsDrop(event->mimeData()))
    event->acceptProposedAction();
  else
    QLineEdit::dragMoveEvent(event);
}

void TzqQueryBuilderSelectListInplaceEdit::dropEvent(QDropEvent* event) {
  if (!FGrid.AcceptsDrop(event->mimeData())) {
    QLineEdit::dropEvent(event);
    return;
  }
  // mapTo requires the viewport to be an ancestor of the editor, which holds because the view
  // creates its editors inside its viewport.
  QPoint at = mapTo(FGrid.viewport(), event->position().toPoint());
  FGrid.DropAt(event->mimeData(), at, false);
  event->acceptProposedAction();
}

// ---- The grid ----

TzqQueryBuilderSelectListControl::TzqQueryBuilderSelectListControl(TzqSelectList& list, QWidget* parent)
    : TzqDrawGridBase(parent),
      FList(list),
      FGrid(std::make_unique<TzqSelectListGridModel>(list, this)),
      FDelegate(new TDelegate(this)),
      FRowHeader(new TRowHeader(this)),
      FColumnHeader(new TColumnHeader(this)),
      FCorner(new QToolButton(this)) {
  setObjectName("ColumnsGrid");
  setModel(new TGridItemModel(this));
  setItemDelegate(FDelegate);
  setVerticalHeader(FRowHeader);
  setHorizontalHeader(FColumnHeader);
  setCornerButtonEnabled(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  // CurrentChanged opens the editor as soon as an editable cell becomes current, without a further
  // click or key.
  setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                  QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                  QAbstractItemView::EditKeyPressed);
  setTabKeyNavigation(false);
  setFrameShape(QFrame::NoFrame);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  // The cells only receive drops; rows are dragged in the row header.
  setDragDropMode(QAbstractItemView::DropOnly);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  FColumnHeader->setAcceptDrops(true);
  // Fields dropped on the captions reach the header and not the viewport, so eventFilter handles
  // them.
  FColumnHeader->installEventFilter(this);
  FRowHeader->viewport()->installEventFilter(this);
  FCorner->setObjectName("ToolbarToggle");
  FCorner->setAutoRaise(true);
  FCorner->setFocusPolicy(Qt::NoFocus);
  FCorner->setIconSize(QSize(4, 14));
  connect(FCorner, &QToolButton::clicked, this, [this] { Guard([this] { FGrid->ToggleToolbarColumn(); }); });
  connect(FColumnHeader, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    // Only widths dragged by the user are stored; those set by ApplyWidths come through this
    // signal too and are skipped by the flag.
    if (!FUpdating) FGrid->SetColumnWidth(section + FGrid->FixedCols(), size);
  });
  connect(FRowHeader, &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
    // Put off to the event loop, so that the header has finished its own move before
    // RowHeaderMoved turns it back.
    QTimer::singleShot(0, this, [this, from, to] { RowHeaderMoved(from, to); });
  });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { UpdateToolbarButtons(); });
  connect(this, &QAbstractItemView::clicked, this, [this] {
    if (TzqSelectItem* item = FGrid->Item(FGrid->CurrentRow()))
      if (TzqQueryBuilder* qb = Builder()) qb->SelectInStructureTree(*item);
  });
  // The control is the key of this entry, by which the destructor removes it.
  FList.DestroyEvent().Add(this, [this](void*) { ListGone(); });
  UpdateColumns();
}

TzqQueryBuilderSelectListControl::~TzqQueryBuilderSelectListControl() {
  // The event belongs to the list and can be left only while the list exists.
  if (!FListGone) FList.DestroyEvent().Remove(this);
  // Replaced buttons may still wait for the event loop; they refer to this grid and go now. One
  // already freed reads as null, which delete ignores.
  for (auto& b : FPending) delete b.data();
}

TzqQueryBuilder* TzqQueryBuilderSelectListControl::Builder() const {
  return FListGone ? nullptr : FList.QueryBuilder();
}

void TzqQueryBuilderSelectListControl::ListGone() {
  // Set before the rows go, so that cell reads caused by their removal already find it.
  FListGone = true;
  // No row stays: an open editor goes without a commit, nothing reads the list again.
  static_cast<TGridItemModel*>(model())->Reshape(0, 0);
}

bool TzqQueryBuilderSelectListControl::Guard(const std::function<void()>& work) {
  // Runs a change of the list and answers whether it went through: false when the list is gone or
  // the work raised an error, which is shown here.
  if (FListGone) return false;
  // While a command and its message run, the editor losing the focus commits nothing.
  bool outer = !FInCommand;
  // Calls can nest. The inner one finds the flag set and leaves it alone, so it stays up until the
  // outermost call ends.
  FInCommand = true;
  bool ok = true;
  try {
    work();
  } catch (const std::exception& e) {
    // Shown while the flag is still up, because the message takes the focus from the editor.
    ShowErrorMessage(Q(e.what()));
    ok = false;
  }
  if (outer) FInCommand = false;
  return ok;
}

void TzqQueryBuilderSelectListControl::UpdateFromOwner(TzqQueryBuilderControlOwner&) {
  if (FListGone) return;
  if (TzqQueryBuilder* qb = Builder()) setTabKeyNavigation(qb->SelectListOptions().AcceptTabs());
  // Both branches end in UpdateColumns, as ApplyAppearance calls it last.
  if (TzqQueryBuilderWidget* widget = TzqQueryBuilderWidget::Of(Builder()))
    ApplyAppearance(widget->GridFont(), widget->GridColor(), widget->BorderStyle() == TzqBorderStyle::qbbsUltraFlat);
  else
    UpdateColumns();
}

void TzqQueryBuilderSelectListControl::ApplyAppearance(const QFont& font, const QColor& colour, bool flat) {
  setFont(font);
  // An invalid colour leaves the palette as it is.
  if (colour.isValid()) {
    QPalette p = palette();
    p.setColor(QPalette::Base, colour);
    setPalette(p);
  }
  setFrameShape(flat ? QFrame::NoFrame : QFrame::StyledPanel);
  UpdateColumns();
}

QString TzqQueryBuilderSelectListControl::GetCellText(int column, int row) const {
  if (FListGone) return QString();
  return Q(FGrid->GetCellText(column + FGrid->FixedCols(), row + 1));
}

void TzqQueryBuilderSelectListControl::SetCellText(int column, int row, const QString& text) {
  Guard([&] { FGrid->SetCellText(column + FGrid->FixedCols(), row + 1, text.toStdString()); });
}

void TzqQueryBuilderSelectListControl::GetPickListItems(int column, int row, QStringList& items) const {
  items.clear();
  if (FListGone) return;
  TStringList list;
  FGrid->GetPickListItems(column + FGrid->FixedCols(), row + 1, list);
  items.clear();
  for (int i = 0; i < list.Count(); ++i) items << Q(list[i]);
}

QModelIndex TzqQueryBuilderSelectListControl::IndexOf(int col, int row) const {
  // The reverse of the offsets in CellAt: grid cell (FixedCols(), 1) gives index (0, 0). The
  // header row and the fixed columns give negative numbers and so an invalid index, which callers
  // test for.
  return model()->index(row - 1, col - FGrid->FixedCols());
}

QRect TzqQueryBuilderSelectListControl::CellRect(int col, int row) const {
  if (row == 0) {
    int c = col - FGrid->FixedCols();
    // The header row's rectangle is in the column header's coordinates, the other cells' in the
    // viewport's.
    return QRect(FColumnHeader->sectionViewportPosition(c), 0, FColumnHeader->sectionSize(c), FColumnHeader->height());
  }
  return visualRect(IndexOf(col, row));
}

bool TzqQueryBuilderSelectListControl::CellAt(const QPoint& viewportPos, int& col, int& row) const {
  QModelIndex index = indexAt(viewportPos);
  // On empty space col and row are left unset, so callers must look at the answer first.
  if (!index.isValid()) return false;
  col = index.column() + FGrid->FixedCols();
  row = index.row() + 1;
  return true;
}

void TzqQueryBuilderSelectListControl::SyncCurrent() {
  QModelIndex index = IndexOf(FGrid->CurrentCol(), FGrid->CurrentRow());
  if (!index.isValid() || currentIndex() == index) return;
  // The grid model already has this cell; the flag stops currentChanged from writing it back.
  FSyncing = true;
  setCurrentIndex(index);
  FSyncing = false;
}

void TzqQueryBuilderSelectListControl::SetCurrentCell(int col, int row) {
  // The grid model decides first, and SyncCurrent then reads its current cell back, so the view
  // follows what the model settled on.
  FGrid->SetCurrent(col, row);
  SyncCurrent();
}

void TzqQueryBuilderSelectListControl::SetCurrentRow(int row) {
  SetCurrentCell(FGrid->CurrentCol(), row + 1);
}

void TzqQueryBuilderSelectListControl::SetCurrentColumn(int col) {
  SetCurrentCell(col + FGrid->FixedCols(), FGrid->CurrentRow());
}

void TzqQueryBuilderSelectListControl::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  // The grid model hears of the move before the base class does, as the base may open an editor in
  // the new cell.
  if (!FSyncing && current.isValid()) FGrid->SetCurrent(current.column() + FGrid->FixedCols(), current.row() + 1);
  TzqDrawGridBase::currentChanged(current, previous);
  // The old current cell has to lose its marking, which paint derives from the current index.
  viewport()->update();
}

int TzqQueryBuilderSelectListControl::ContentHeight() const {
  const int rows = model() ? model()->rowCount() : 0;
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // The scroll bar is counted whether it shows or not. With a frame of 1, a header of 18, three
  // rows of 17 and a bar of 15 this is 2 + 18 + 51 + 15 + 4 = 90.
  return 2 * frameWidth() + FColumnHeader->height() + rows * FRowHeader->defaultSectionSize() + bar + 4;
}

void TzqQueryBuilderSelectListControl::ApplyWidths() {
  // Keeps the resize signals below from being stored as the user's widths, and UpdateColumns from
  // running inside this method.
  FUpdating = true;
  const QFontMetrics metrics(font());
  const QFontMetrics headerMetrics(FColumnHeader->font());
  // The option widths were made for a small font: a column is at least as wide as its
  // caption, and a column of fixed words as its longest word with the list button.
  const int button = 18;
  for (int c = FGrid->FixedCols(); c < FGrid->ColCount(); ++c) {
    int needed = headerMetrics.horizontalAdvance(Q(FGrid->HeaderCaption(c))) + 10;
    TzqQueryBuilderSelectListControlColumn kind;
    int index;
    std::vector<std::string> words;
    if (FGrid->KindAt(c, kind, index)) {
      if (kind == slcSortType) words = {GetSortTypeName(sotAscending), GetSortTypeName(sotDescending)};
      if (kind == slcConditionsType) words = {ConditionsTypeText(false), ConditionsTypeText(true)};
    }
    // A longest word of 70 pixels needs 70 + 8 + 18 = 96.
    for (const std::string& w : words) needed = std::max(needed, metrics.horizontalAdvance(Q(w)) + 8 + button);
    // Expressions and criteria are as wide as their longest text (within a limit), so that
    // a qualified column name is not cut.
    if (kind == slcExpression || kind == slcConditions)
      for (int r = 1; r < FGrid->RowCount(); ++r)
        needed = std::max(
            needed, std::min(kMaxTextColumnWidth, metrics.horizontalAdvance(Q(FGrid->GetCellText(c, r))) + 8 + button));
    // The stored width is a lower bound. With 100 stored and a longest expression of 200 the
    // column gets 226; a text of 400 counts as 360, while a stored width of 500 stays 500.
    setColumnWidth(c - FGrid->FixedCols(), std::max(FGrid->ColumnWidth(c), needed));
  }
  // Rows grow with the font: a font height of 30 gives at least 33 pixels.
  FRowHeader->setDefaultSectionSize(std::max(TzqSelectListGridModel::kRowHeight, metrics.height() + 3));
  FRowHeader->setFixedWidth(FRowHeader->sizeHint().width());
  FColumnHeader->setFixedHeight(std::max(TzqSelectListGridModel::kHeaderHeight, metrics.height() + 4));
  FUpdating = false;
}

void TzqQueryBuilderSelectListControl::UpdateColumns() {
  if (FUpdating || FListGone) return;
  // Noted before the reshaping, which can remove the edited cell and its editor with it.
  bool editing = FEditor && FEditor->isVisible();
  FGrid->UpdateColumns();
  // The item model has neither the fixed columns nor the header row, hence the two subtractions.
  static_cast<TGridItemModel*>(model())->Reshape(FGrid->ColCount() - FGrid->FixedCols(), FGrid->RowCount() - 1);
  ApplyWidths();
  SyncCurrent();
  viewport()->update();
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* sheet = qobject_cast<TzqUnionSubQueryTabSheet*>(w)) {
      // The nearest enclosing tab sheet adjusts its pane, after rows and widths have their new
      // sizes.
      sheet->FitColumnsPane();
      break;
    }
  if (editing) {
    // An editor left on a cell that is no longer current closes without a commit. FEditor is
    // tested again after that: a surviving editor reads its cell anew, otherwise one opens on the
    // current cell.
    if (FEditor && FEditor->isVisible() &&
        (FEditor->Col() != FGrid->CurrentCol() || FEditor->Row() != FGrid->CurrentRow()))
      closeEditor(FEditor, QAbstractItemDelegate::NoHint);
    if (FEditor && FEditor->isVisible())
      FEditor->UpdateContents();
    else
      ShowEditor();
  }
  // Comes last, because the buttons are placed by the final row positions.
  UpdateToolbarButtons();
}

void TzqQueryBuilderSelectListControl::ShowEditor() {
  QModelIndex index = IndexOf(FGrid->CurrentCol(), FGrid->CurrentRow());
  if (!index.isValid() || !FGrid->CanEditCell(FGrid->CurrentCol(), FGrid->CurrentRow())) return;
  // An editor already open on this cell is kept along with its text and cursor.
  if (FEditor && FEditor->isVisible() && FEditor->Col() == FGrid->CurrentCol() && FEditor->Row() == FGrid->CurrentRow())
    return;
  TzqDrawGridBase::edit(index, QAbstractItemView::AllEditTriggers, nullptr);
}

bool TzqQueryBuilderSelectListControl::CommitEditor() {
  QPointer<TzqQueryBuilderSelectListInplaceEdit> editor = FEditor;
  // No open editor means nothing to write, which counts as success.
  if (!editor) return true;
  // Cell and text are copied first, as writing can update the grid and destroy the editor. The
  // commit itself does not close it.
  int col = editor->Col(), row = editor->Row();
  std::string text = editor->text().toStdString();
  return Guard([&] { FGrid->SetCellText(col, row, text); });
}

void TzqQueryBuilderSelectListControl::EditorGone(TzqQueryBuilderSelectListInplaceEdit* editor) {
  // A newer editor may already be recorded, and the end of an older one must not clear it.
  if (FEditor == editor) FEditor = nullptr;
}

bool TzqQueryBuilderSelectListControl::ToggleCurrentCheck() {
  bool toggled = false;
  int col = FGrid->CurrentCol(), row = FGrid->CurrentRow();
  // If the call raises, toggled stays false and the caller sees no change.
  Guard([&] { toggled = FGrid->ToggleCheck(col, row); });
  viewport()->update();
  return toggled;
}

void TzqQueryBuilderSelectListControl::keyPressEvent(QKeyEvent* event) {
  if (FListGone) return;
  const int key = event->key();
  // These keys also arrive from an open editor, which passes on what it does not use itself.
  if (event->modifiers() == Qt::ControlModifier &&
      (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Insert || key == Qt::Key_Delete)) {
    TzqRowCommand command = key == Qt::Key_Up       ? TzqRowCommand::rcMoveUp
                            : key == Qt::Key_Down   ? TzqRowCommand::rcMoveDown
                            : key == Qt::Key_Insert ? TzqRowCommand::rcInsertEmpty
                                                    : TzqRowCommand::rcRemove;
    int row = FGrid->CurrentRow();
    Guard([&] { FGrid->RunRowCommand(command, row); });
    event->accept();
    return;
  }
  int col = FGrid->CurrentCol(), row = FGrid->CurrentRow();
  if (key == Qt::Key_Space && event->modifiers() == Qt::NoModifier &&
      FGrid->CheckBoxOf(col, row) != TzqGridCheckBox::cbNone) {
    ToggleCurrentCheck();
    event->accept();
    return;
  }
  // Typing goes nowhere on a cell that cannot be edited.
  const QString text = event->text();
  // The base view would otherwise use the character for its keyboard search and move the current
  // cell. Ctrl combinations still go through.
  if (!FGrid->CanEditCell(col, row) && !text.isEmpty() && (text.at(0).isPrint() || key == Qt::Key_Backspace) &&
      !(event->modifiers() & Qt::ControlModifier)) {
    event->accept();
    return;
  }
  TzqDrawGridBase::keyPressEvent(event);
}

void TzqQueryBuilderSelectListControl::mousePressEvent(QMouseEvent* event) {
  if (FListGone) return;
  const QPoint pos = event->position().toPoint();
  int col, row;
  bool onCell = CellAt(pos, col, row);
  // A right click makes its cell current first, provided no other button is held down.
  if (onCell && event->button() == Qt::RightButton && event->buttons() == Qt::RightButton) SetCurrentCell(col, row);
  TzqDrawGridBase::mousePressEvent(event);
  if (!onCell || event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton) return;
  // The base class handles the press first; the box toggles only if the pressed cell really became
  // the current one.
  if (FGrid->CurrentCol() != col || FGrid->CurrentRow() != row) return;
  if (FGrid->CheckBoxOf(col, row) == TzqGridCheckBox::cbNone) return;
  QRect cell = CellRect(col, row);
  QSize box = GetCheckBoxSize();
  // The box is centred: in a cell 40 wide and 17 high, a box of 13 by 13 starts 13 pixels from the
  // left and 2 from the top.
  QRect boxRect(cell.left() + (cell.width() - box.width()) / 2, cell.top() + (cell.height() - box.height()) / 2,
                box.width(), box.height());
  if (boxRect.adjusted(0, 0, 1, 1).contains(pos)) ToggleCurrentCheck();
}

void TzqQueryBuilderSelectListControl::resizeEvent(QResizeEvent* event) {
  TzqDrawGridBase::resizeEvent(event);
  UpdateToolbarButtons();
}

void TzqQueryBuilderSelectListControl::scrollContentsBy(int dx, int dy) {
  TzqDrawGridBase::scrollContentsBy(dx, dy);
  // Only vertical scrolling moves the rows that the buttons belong to.
  if (dy != 0) UpdateToolbarButtons();
}

void TzqQueryBuilderSelectListControl::RowHeaderMoved(int from, int to) {
  if (FListGone) return;
  // The header's own order goes back; the select list moves the item and the grid follows.
  FRowHeader->blockSignals(true);
  // With signals on, this move would be reported as another drag by the user. Dragging the first
  // row to third place gives from 0 and to 2: moveSection(2, 0) restores the header, and the grid
  // model is told RowMoved(1, 3).
  FRowHeader->moveSection(to, from);
  FRowHeader->blockSignals(false);
  Guard([&] { FGrid->RowMoved(from + 1, to + 1); });
  UpdateToolbarButtons();
}

void TzqQueryBuilderSelectListControl::ShowRowMenu(int row, const QPoint& globalPos) {
  if (FListGone) return;
  TzqQueryBuilder* qb = Builder();
  if (!qb || !FGrid->Item(row)) return;
  SetCurrentCell(FGrid->CurrentCol(), row);
  // Stays null if building the menu raises; ShowDesignerPopup then shows nothing.
  TzqPopupMenu* menu = nullptr;
  Guard([&] { menu = FGrid->RowMenu(row, this); });
  ShowDesignerPopup(*qb, menu, globalPos);
}

std::vector<TzqSelectListToolbarButton*> TzqQueryBuilderSelectListControl::ToolbarButtons() const {
  std::vector<TzqSelectListToolbarButton*> out;
  for (auto* b : FRowHeader->viewport()->findChildren<TzqSelectListToolbarButton*>(Qt::FindDirectChildrenOnly)) {
    bool pending = false;
    // Buttons given to deleteLater remain children of the header until the event loop runs, so
    // they are left out by hand.
    for (auto& p : FPending) pending = pending || p == b;
    if (!pending) out.push_back(b);
  }
  return out;
}

int TzqQueryBuilderSelectListControl::PendingButtonCount() const {
  int n = 0;
  // An entry whose button has been freed reads as null and is not counted.
  for (auto& p : FPending) n += p ? 1 : 0;
  return n;
}

void TzqQueryBuilderSelectListControl::UpdateToolbarButtons() {
  if (FListGone) return;
  std::vector<TzqSelectListToolbarButton*> current = ToolbarButtons();
  // Drops the entries of buttons that the event loop has freed, so the list does not grow with
  // each update.
  FPending.erase(std::remove_if(FPending.begin(), FPending.end(), [](auto& p) { return p.isNull(); }), FPending.end());
  for (auto* b : current) {
    b->hide();
    FPending.emplace_back(b);
    // Freed from the event loop, after the click that may have led here has returned.
    b->deleteLater();
  }
  // Without a parent the old buttons go but no new ones are made.
  if (!parentWidget()) return;
  TzqQueryBuilder* qb = Builder();
  bool show = qb && qb->SelectListOptions().ShowToolbarColumn();
  // The corner button is kept when the toolbar column is hidden, since it is what brings the
  // column back; its arrow then points the other way.
  FCorner->setIcon(CornerGlyph(show));
  FCorner->setGeometry(frameWidth(), frameWidth(), FRowHeader->width(), FColumnHeader->height());
  FCorner->raise();
  if (!show) return;
  const int size = TzqSelectListGridModel::kButtonSize;
  const int left = TzqSelectListGridModel::kGripWidth;
  // Begins with the row at the top edge and stops at the first one below the viewport, so only
  // rows in sight get buttons. An empty header gives -1 and the loop does not start.
  for (int r = FRowHeader->logicalIndexAt(0); r >= 0 && r < model()->rowCount(); ++r) {
    int top = FRowHeader->sectionViewportPosition(r);
    if (top >= FRowHeader->viewport()->height()) break;
    TzqSelectItem* item = FGrid->Item(r + 1);
    if (!item) break;
    // The four commands are taken by their values 0 to 3, from left to right.
    for (int i = 0; i < 4; ++i) {
      auto command = static_cast<TzqRowCommand>(i);
      auto* b = new TzqSelectListToolbarButton(*this, item, command, FRowHeader->viewport());
      // With a grip of 10 and buttons of 12 pixels, they would stand at 11, 23, 35 and 47.
      b->setGeometry(left + i * size + 1, top + 2, size, size);
      b->setEnabled(FGrid->CanRunRowCommand(command, r + 1));
      TzqSelectListGridModel* grid = FGrid.get();
      connect(b, &QToolButton::clicked, this, [this, grid, command, item] {
        if (FListGone) return;
        // The button remembers its item and not its row number, as rows can move before the click;
        // an item that has left the list is not found, and nothing runs.
        int row = FList.IndexOfRow(item);
        if (row >= 0) Guard([&] { grid->RunRowCommand(command, row + 1); });
      });
      b->show();
    }
  }
}

// ---- Drops of fields ----

bool TzqQueryBuilderSelectListControl::AcceptsDrop(const QMimeData* mime) const {
  TzqQueryBuilderDatasourceFieldsList* list = TzqQueryBuilderDatasourceFieldsList::DraggedList(mime);
  // Other drags give no field list, so only fields dragged from a data source's list are
  // considered, and the grid model then judges their source.
  return !FListGone && list && FGrid->AcceptsFieldsOf(list->Datasource());
}

bool TzqQueryBuilderSelectListControl::DropAt(const QMimeData* mime, const QPoint& viewportPos, bool onHeader) {
  int item = -1;
  TzqQueryBuilderDatasourceFieldsList* list = TzqQueryBuilderDatasourceFieldsList::DraggedList(mime, &item);
  if (FListGone || !list || !FGrid->AcceptsFieldsOf(list->Datasource())) return false;
  // The row tells DropField where the field landed: 0 on the captions, the grid row on a cell, -1
  // on the empty space.
  int row = 0;
  if (!onHeader) {
    int col;
    if (!CellAt(viewportPos, col, row)) row = -1;
  }
  TzqMetadataField* field = list->ItemField(item);
  TzqDatasource* datasource = list->Datasource();
  return Guard([&] { FGrid->DropField(datasource, field, row); });
}

void TzqQueryBuilderSelectListControl::dragEnterEvent(QDragEnterEvent* event) {
  if (AcceptsDrop(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TzqQueryBuilderSelectListControl::dragMoveEvent(QDragMoveEvent* event) {
  if (AcceptsDrop(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TzqQueryBuilderSelectListControl::dropEvent(QDropEvent* event) {
  // A drop that raised an error is ignored, so the source of the drag does not take it as done.
  if (DropAt(event->mimeData(), event->position().toPoint(), false))
    event->acceptProposedAction();
  else
    event->ignore();
}

bool TzqQueryBuilderSelectListControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FColumnHeader) {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // Enter and move events share this branch, which works because QDragEnterEvent derives
        // from QDragMoveEvent.
        auto* e = static_cast<QDragMoveEvent*>(event);
        if (AcceptsDrop(e->mimeData())) {
          e->acceptProposedAction();
          return true;
        }
        break;
      }
      case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        // The position does not matter on the captions, as DropAt does not read it there.
        if (DropAt(e->mimeData(), QPoint(), true)) {
          e->acceptProposedAction();
          return true;
        }
        break;
      }
      default:
        break;
    }
  }
  return TzqDrawGridBase::eventFilter(watched, event);
}

TzqQueryBuilderSelectListControl* CreateSelectListControl(TzqSelectList& list, QWidget* parent) {
  return new TzqQueryBuilderSelectListControl(list, parent);
}
