/*
 * Fills, paints and drives the check list of one data source's fields, turning mouse, keyboard and
 * drag input into calls on short-lived TzqFieldsListCommands objects. A click in the check box or
 * a Space press flips an item's check, which reaches the model through ItemChanged; FUserToggle
 * lets such a change through and FRestoring holds back the list's own. A field drag runs from
 * press to move to release through FPress, FPressRow and FDrag, and the list that receives it
 * finds the source through the registry in Lists(). When the data source dies, DatasourceGone
 * clears both model pointers, so handlers test FDatasource before they touch the model.
 */
#include "zqQBFieldsList.h"

#include <QApplication>
#include <QBitmap>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <map>
#include <vector>

#include "MsgDialogs.h"
#include "zqBaseSyntaxProvider.h"
#include "zqMetadata.h"
#include "zqQBDatasource.h"
#include "zqQBOptions.h"
#include "zqQBSelectListControl.h"
#include "zqQBWidget.h"
#include "zqQBWorkArea.h"
#include "zqQueryBuilder.h"

namespace {

// The live lists, so that a drag's data source address is only used once it is found.
std::vector<TzqQueryBuilderDatasourceFieldsList*>& Lists() {
  // The constructor adds each list and the destructor takes it out, so an entry found here is a
  // live widget, though its data source may already be gone.
  static std::vector<TzqQueryBuilderDatasourceFieldsList*> lists;
  return lists;
}

// A colour of the options: RGB as 0x00BBGGRR, the system colours from the palette; clNone
// and clDefault give an invalid colour (keep the font's).
QColor OptionColor(TColor c, const QPalette& palette) {
  // DrawListItem tests the returned colour with isValid() and keeps the row's normal text colour
  // when it is invalid.
  if (c == clNone || c == clDefault) return QColor();
  if (c & kSystemColor) {
    switch (c & 0xFF) {
      case 5:
        return palette.base().color();
      case 15:
        return palette.button().color();
      case 17:
        return palette.color(QPalette::Disabled, QPalette::Text);
      default:
        return palette.text().color();
    }
  }
  // The lowest byte is red: 0x00FF8000 gives red 0, green 128 and blue 255.
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Each of the four attributes is set both on and off, so a style missing from the set also removes
// what the table font brought along.
void ApplyStyle(QFont& font, TFontStyles style) {
  font.setBold(style & fsBold);
  font.setItalic(style & fsItalic);
  font.setUnderline(style & fsUnderline);
  font.setStrikeOut(style & fsStrikeOut);
}

// The picture of the options decoded once per content; its background colour (the bottom
// left pixel) left out when the picture is transparent.
QPixmap Decoded(const TzqPicture& picture) {
  static std::map<std::string, QPixmap> cache;
  if (picture.Data.empty()) return QPixmap();
  // The letter keeps the transparent and the opaque version of the same bytes apart. The whole
  // content is the key, so a changed picture gets a new entry instead of a stale pixmap.
  std::string key = picture.Data + (picture.Transparent ? "T" : "O");
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  QPixmap pixmap;
  pixmap.loadFromData(reinterpret_cast<const uchar*>(picture.Data.data()), static_cast<uint>(picture.Data.size()));
  if (picture.Transparent && !pixmap.isNull()) {
    QImage image = pixmap.toImage();
    pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, image.height() - 1))));
  }
  // A picture that fails to load is stored as a null pixmap too, so it is not decoded again at
  // every repaint.
  cache[key] = pixmap;
  return pixmap;
}

}  // namespace

// The item painter: background, the check box at the left, then the columns.
class TzqQueryBuilderDatasourceFieldsList::TDelegate : public QStyledItemDelegate {
 public:
  explicit TDelegate(TzqQueryBuilderDatasourceFieldsList* list) : QStyledItemDelegate(list), FList(list) {}
  // The row is filled first and the box and columns are drawn over it. save() and restore() keep
  // the pen, brush, font and clip of one row from leaking into the next.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    QStyleOptionViewItem box(option);
    int boxWidth = FList->CheckBoxWidth();
    box.rect = QRect(option.rect.left(), option.rect.top(), boxWidth, option.rect.height());
    QSize size = GetCheckBoxSize();
    // Centres the indicator in the strip reserved for it: a 13 pixel box in a strip 20 wide starts
    // (20 - 13) / 2 = 3 pixels in.
    box.rect = QRect(box.rect.left() + (boxWidth - size.width()) / 2,
                     box.rect.top() + (box.rect.height() - size.height()) / 2, size.width(), size.height());
    // Both flags are cleared first because the copied option may already carry one, and the style
    // must see exactly one of them.
    box.state &= ~(QStyle::State_On | QStyle::State_Off);
    box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, FList);
    QRect rest = option.rect.adjusted(boxWidth, 0, 0, 0);
    // DrawListItem reads this brush and pen back as its background and default text colour, so
    // they have to be set before the call.
    painter->setBrush(selected ? option.palette.highlight() : option.palette.base());
    painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
    FList->DrawListItem(*painter, index.row(), rest, selected);
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), FList->ItemHeight());
  }
  // The list toggles the checks itself.
  bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override {
    // mousePressEvent and keyPressEvent flip the check. If the standard handling ran as well, one
    // click could flip it twice and send two changes to the model.
    return false;
  }

 private:
  TzqQueryBuilderDatasourceFieldsList* FList;
};

// Registers the list, then ties it to two objects that may call it later: the builder's options
// and the data source's destroy event. Both callbacks hold this, so both have to be undone before
// the list dies.
TzqQueryBuilderDatasourceFieldsList::TzqQueryBuilderDatasourceFieldsList(TzqDatasource& datasource, QWidget* parent)
    : TzqCheckListBox(parent), FDatasource(&datasource), FBuilder(datasource.QueryBuilder()) {
  Lists().push_back(this);
  setObjectName("FieldsList");
  setItemDelegate(new TDelegate(this));
  // The drag mode first: setting it takes back the drops that the list takes itself.
  setDragDropMode(QAbstractItemView::NoDragDrop);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QListWidget::itemChanged, this, &TzqQueryBuilderDatasourceFieldsList::ItemChanged);
  if (FBuilder)
    FOptionsSlot = FBuilder->FieldsListOptions().AddChangeListener([this](TzqUpdatablePersistent*) {
      if (isVisible()) viewport()->update();
    });
  datasource.DestroyEvent().Add(this, [this](void*) { DatasourceGone(); });
}

// Runs when the data source is destroyed and also from the destructor. The listener has to go
// while FBuilder is still set; the slot of -1 then marks it as removed.
void TzqQueryBuilderDatasourceFieldsList::DatasourceGone() {
  if (FOptionsSlot >= 0 && FBuilder) FBuilder->FieldsListOptions().RemoveChangeListener(FOptionsSlot);
  FOptionsSlot = -1;
  FDatasource = nullptr;
  FBuilder = nullptr;
}

TzqQueryBuilderDatasourceFieldsList::~TzqQueryBuilderDatasourceFieldsList() {
  // Leaving the registry first means that DraggedList can no longer return this list.
  Lists().erase(std::remove(Lists().begin(), Lists().end(), this), Lists().end());
  // A null FDatasource means that DatasourceGone has already run, so there is no event or listener
  // left to detach.
  if (FDatasource) {
    FDatasource->DestroyEvent().Remove(this);
    DatasourceGone();
  }
}

TzqQueryBuilder* TzqQueryBuilderDatasourceFieldsList::Builder() const {
  return FBuilder;
}

// Without a syntax provider the star item counts as present. ItemField and FillFromDatasource both
// rely on this answer, so it has to be the same at lookup as it was at the fill, or row 0 is
// misread.
bool TzqQueryBuilderDatasourceFieldsList::HasStarItem() const {
  TzqBaseSyntaxProvider* p = FDatasource ? FDatasource->SyntaxProvider() : nullptr;
  return !p || p->SupportsAllColumnsItem();
}

TzqMetadataField* TzqQueryBuilderDatasourceFieldsList::ItemField(int index) const {
  if (index < 0 || index >= count() || (index == 0 && HasStarItem())) return nullptr;
  return FieldOf(item(index));
}

// FRestoring keeps ItemChanged quiet while items are rebuilt. With the data source gone
// HasStarItem() is still true, so the list then holds just the "*" item.
void TzqQueryBuilderDatasourceFieldsList::FillFromDatasource() {
  FRestoring = true;
  clear();
  if (HasStarItem()) AddItem("*", nullptr);
  if (TzqMetadataFieldsList* fields = FDatasource ? FDatasource->GetFields() : nullptr)
    for (int i = 0; i < fields->GetCount(); ++i)
      AddItem(QString::fromStdString(fields->GetField(i)->GetNameStrNotQuoted()), fields->GetField(i));
  FRestoring = false;
}

// --- Painting ---

QString TzqQueryBuilderDatasourceFieldsList::TextAtEdge(const QString& text, const QFontMetrics& metrics, int left,
                                                        int edge) {
  // Both ends count as inside, hence the + 1: left 10 and edge 109 leave 100 pixels. With no room
  // at all a text that has any width becomes empty.
  const int room = edge + 1 - left;
  if (metrics.horizontalAdvance(text) <= room) return text;
  return room > 0 ? metrics.elidedText(text, Qt::ElideRight, room) : QString();
}

// Lays the visible columns out from left to right. r is the space still free: each drawn column
// moves its left side on, and whatever remains at the end is filled with the background.
void TzqQueryBuilderDatasourceFieldsList::DrawListItem(QPainter& painter, int index, const QRect& rect, bool selected) {
  TzqQueryBuilder* qb = Builder();
  if (!qb || !FDatasource || index < 0 || index >= count()) return;
  TzqFieldsListOptions& options = qb->FieldsListOptions();
  TzqMetadataField* field = ItemField(index);
  // Taken before any column is drawn, because cellText changes the painter's pen from column to
  // column.
  const QBrush brush = painter.brush();
  const QColor textColour = painter.pen().color();
  QRect r = rect;
  TzqQueryBuilderWidget* widget = TzqQueryBuilderWidget::Of(qb);
  const QFont tableFont = widget ? widget->TableFont() : font();
  auto cellText = [&](const TzqFieldsListBaseTextColumnOptions& o, const std::string& text, TFontStyles style,
                      TColor colour, bool nameColumn) {
    QString t = QString::fromStdString(text);
    QFont f = tableFont;
    ApplyStyle(f, style);
    painter.setFont(f);
    QColor c = OptionColor(colour, palette());
    // A selected row keeps the highlighted text colour, since a colour from the options might not
    // be readable on the highlight.
    painter.setPen(selected || !c.isValid() ? textColour : c);
    const int w = QFontMetrics(f).horizontalAdvance(t);
    int width;
    if (nameColumn) {
      if (t.isEmpty()) return;
      // The name column's width option is a minimum. With width 80 and margin 4, a name 95 pixels
      // wide takes 99 and one of 50 takes 84.
      width = std::max(w, o.Width()) + o.Margin();
    } else {
      if (o.Width() == 0 && t.isEmpty()) return;
      // Here a width other than 0 is fixed and 0 means fit the text: 50 pixels of text with margin
      // 4 take 55. An empty text in a fitted column returns above without moving r, so the next
      // column closes up.
      width = o.Width() != 0 ? o.Width() : w + o.Margin() + 1;
    }
    QRect cell(r.left(), r.top(), width, r.height());
    // A text that the window's edge cuts shows that it goes on.
    if (cell.right() > rect.right()) t = TextAtEdge(t, QFontMetrics(f), cell.left() + o.Margin(), rect.right());
    painter.fillRect(cell, brush);
    painter.save();
    // A text longer than a fixed column is cut off here, without an ellipsis, so that it does not
    // run into the next column. Only the list's right edge gets the ellipsis.
    painter.setClipRect(cell);
    // The point given to drawText is the baseline, so the ascent is added: in a row 20 high, a
    // font of height 16 and ascent 12 is drawn at 2 + 12 = 14 below the top.
    painter.drawText(QPoint(cell.left() + o.Margin(),
                            r.top() + (r.height() - QFontMetrics(f).height()) / 2 + QFontMetrics(f).ascent()),
                     t);
    painter.restore();
    // QRect's right() is the last pixel inside the cell, so the next column starts one further on.
    r.setLeft(cell.right() + 1);
  };
  for (TzqFieldsListBaseColumnOptions* column : options.DisplayOrder()) {
    if (!column->Visible()) continue;
    // Columns are told apart by the address of their options object, which lets DisplayOrder() put
    // them in any order.
    if (column == &options.MarkColumnOptions()) {
      QPixmap icon = Decoded(options.MarkColumnOptions().PKIcon());
      // The width does not depend on the field, so rows without a key reserve the same space and
      // their names stay aligned. Without a set width or an icon the column is skipped.
      int width = column->Width() != 0 ? column->Width() : (icon.isNull() ? 0 : icon.width());
      if (width == 0) continue;
      QRect cell(r.left(), r.top(), width, r.height());
      // The mark cell follows focus and the current row, not the selected argument, so it can
      // differ from the rest of the row when the list has no focus.
      painter.fillRect(cell, hasFocus() && currentRow() == index ? palette().highlight() : brush);
      if (field && field->PrimaryKey() && !icon.isNull())
        painter.drawPixmap((cell.left() + cell.right() + 1 - icon.width()) / 2 + column->Margin(),
                           (cell.top() + cell.bottom() + 1 - icon.height()) / 2, icon);
      r.setLeft(cell.right() + 1);
    } else if (column == &options.NameColumnOptions()) {
      const TzqFieldsListNameColumnOptions& o = options.NameColumnOptions();
      bool key = field && field->PrimaryKey();
      cellText(o, FieldsListNameText(field, qb->UseAltNames(), o), key ? o.PKFontStyle() : o.FontStyle(),
               key ? o.PKFontColor() : o.FontColor(), true);
    } else if (column == &options.TypeColumnOptions()) {
      const TzqFieldsListTypeColumnOptions& o = options.TypeColumnOptions();
      cellText(o, FieldsListTypeText(field, FDatasource->SyntaxProvider(), o), o.FontStyle(), o.FontColor(), false);
    } else if (column == &options.DescriptionColumnOptions()) {
      const TzqFieldsListDescriptionColumnOptions& o = options.DescriptionColumnOptions();
      cellText(o, FieldsListDescriptionText(field, o), o.FontStyle(), o.FontColor(), false);
    }
  }
  if (r.width() > 0) painter.fillRect(r, brush);
}

// --- Checks, double clicks, keys ---

void TzqQueryBuilderDatasourceFieldsList::ItemChanged(QListWidgetItem* changed) {
  // itemChanged fires for changes made by code as well. Without the FUserToggle test, setting
  // checks from the select list would be sent back to the model as new commands.
  if (!FUserToggle || FRestoring || !changed || !FDatasource) return;
  int index = row(changed);
  bool checked = changed->checkState() == Qt::Checked;
  FBuilder->SelectInStructureTree(*FDatasource);
  bool done = false;
  try {
    done = TzqFieldsListCommands(*FDatasource).CheckToggled(ItemField(index), checked);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromStdString(e.what()));
  }
  // A refused toggle shows the model's state again.
  if (!done && index < count()) {
    // FUserToggle is still true here, because this runs inside the setCheckState call that started
    // it. FRestoring is what stops the correction from entering the command a second time.
    FRestoring = true;
    item(index)->setCheckState(checked ? Qt::Unchecked : Qt::Checked);
    FRestoring = false;
  }
}

void TzqQueryBuilderDatasourceFieldsList::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (!FDatasource) return;
  if (event->button() == Qt::LeftButton) FPress = pos;
  QListWidgetItem* at = itemAt(pos);
  setCurrentRow(at ? row(at) : -1);
  // Kept apart from the current row because the base class may move that while the button is held;
  // a drag has to carry the field that was pressed.
  FPressRow = currentRow();
  if (!hasFocus() && focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
  TzqCheckListBox::mousePressEvent(event);
  if (at && event->button() == Qt::LeftButton && pos.x() < CheckBoxWidth()) {
    // setCheckState emits itemChanged before it returns, so having the flag up for this one call
    // is enough for ItemChanged to see it.
    FUserToggle = true;
    at->setCheckState(at->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    FUserToggle = false;
  }
  // Tested again because the toggle above ran a model command, and DatasourceGone may have cleared
  // the pointer meanwhile.
  if (FDatasource) FBuilder->SelectInStructureTree(*FDatasource);
}

void TzqQueryBuilderDatasourceFieldsList::mouseMoveEvent(QMouseEvent* event) {
  // Once the drag object exists, moves must not reach the base class, which would go on changing
  // the current row.
  if (FDrag) return;
  TzqCheckListBox::mouseMoveEvent(event);
  if (!(event->buttons() & Qt::LeftButton)) {
    FPress = QPoint(-1, -1);
    return;
  }
  if (!FDatasource || FPressRow < 0 || FPress.x() < 0 || FPress.y() < 0) return;
  const QPoint d = event->position().toPoint() - FPress;
  const int t = QApplication::startDragDistance();
  // Compares squares, which avoids a root. With a drag distance of 10, a move by (6, 8) gives 100
  // and does not start yet, while (7, 8) gives 113 and does.
  if (d.x() * d.x() + d.y() * d.y() <= t * t) return;
  // Cleared before the command is asked, so a refused drag is not tried again at every further
  // move; it takes a new press.
  FPress = QPoint(-1, -1);
  // The field pressed is dragged, wherever the mouse has moved the current row since.
  setCurrentRow(FPressRow);
  if (!TzqFieldsListCommands(*FDatasource).CanStartDrag(ItemField(FPressRow))) return;
  FDrag = std::make_unique<TzqPointerDrag>(*this, DragData(FPressRow));
}

void TzqQueryBuilderDatasourceFieldsList::mouseReleaseEvent(QMouseEvent* event) {
  FPress = QPoint(-1, -1);
  // Moving the pointer out leaves FDrag empty while Drop runs, so handlers called from it see no
  // drag in progress. The drag object is destroyed on return.
  if (std::unique_ptr<TzqPointerDrag> drag = std::move(FDrag)) {
    drag->Drop(event->globalPosition(), event->modifiers());
    return;
  }
  TzqCheckListBox::mouseReleaseEvent(event);
}

void TzqQueryBuilderDatasourceFieldsList::mouseDoubleClickEvent(QMouseEvent* event) {
  TzqCheckListBox::mouseDoubleClickEvent(event);
  // A double click on the check box that the base class has accepted ends here, so it does not
  // also add a column.
  if (event->isAccepted() && event->position().x() < CheckBoxWidth()) return;
  if (!FDatasource || currentRow() < 0) return;
  try {
    TzqFieldsListCommands(*FDatasource).DoubleClicked(ItemField(currentRow()));
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromStdString(e.what()));
  }
}

void TzqQueryBuilderDatasourceFieldsList::keyPressEvent(QKeyEvent* event) {
  // Delete belongs to the window, which closes when no modifier or mouse button is held.
  if (FDrag && event->key() == Qt::Key_Escape) {
    // Destroys the drag without a drop. The later button release then finds FDrag empty and takes
    // the normal path.
    FDrag.reset();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Delete) {
    // Qt passes an ignored key event on to the parent widget, which is how Delete gets to the
    // window.
    event->ignore();
    return;
  }
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && currentItem()) {
    // Uses the same flag as a click in the box, so the keyboard takes the same path through
    // ItemChanged, including the return to the old state on refusal.
    FUserToggle = true;
    currentItem()->setCheckState(currentItem()->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    FUserToggle = false;
    event->accept();
    return;
  }
  TzqCheckListBox::keyPressEvent(event);
}

void TzqQueryBuilderDatasourceFieldsList::contextMenuEvent(QContextMenuEvent* event) {
  TzqQueryBuilder* qb = Builder();
  if (!qb || !FDatasource) return;
  TzqPopupMenu* menu = FDatasource->GetPopupMenu(FDatasource->GetControl(0));
  ShowDesignerPopup(*qb, menu, event->globalPos());
  event->accept();
}

void TzqQueryBuilderDatasourceFieldsList::scrollContentsBy(int dx, int dy) {
  // The base class moves the rows first, so links redrawn afterwards can find the new positions.
  TzqCheckListBox::scrollContentsBy(dx, dy);
  if (FDatasource) FDatasource->InvalidateLinks();
}

// --- Drags ---

QMimeData* TzqQueryBuilderDatasourceFieldsList::DragData(int index) const {
  // The data is the address in decimal, a colon and the row, such as "94021:3". The caller takes
  // over the new object.
  auto* mime = new QMimeData();
  mime->setData(kDatasourceFieldMime,
                QByteArray::number(reinterpret_cast<quintptr>(FDatasource)) + ':' + QByteArray::number(index));
  return mime;
}

TzqQueryBuilderDatasourceFieldsList* TzqQueryBuilderDatasourceFieldsList::DraggedList(const QMimeData* mime,
                                                                                      int* index) {
  if (!mime || !mime->hasFormat(kDatasourceFieldMime)) return nullptr;
  const QList<QByteArray> parts = mime->data(kDatasourceFieldMime).split(':');
  if (parts.size() != 2) return nullptr;
  bool ok1 = false, ok2 = false;
  const quintptr address = parts[0].toULongLong(&ok1);
  const int row = parts[1].toInt(&ok2);
  if (!ok1 || !ok2) return nullptr;
  // The address from the drag is only compared, not dereferenced, so data from a closed window or
  // another process simply finds no match. The row is checked against the current count, as the
  // list may have been refilled.
  for (TzqQueryBuilderDatasourceFieldsList* list : Lists())
    if (list->FDatasource && reinterpret_cast<quintptr>(list->FDatasource) == address && row >= 0 &&
        row < list->count()) {
      if (index) *index = row;
      return list;
    }
  return nullptr;
}

// Both ends must lie in the same union sub-query. The from argument is written only when a list
// was found and target is -1 without an item, so callers may use them only after a result that is
// not null.
TzqQueryBuilderDatasourceFieldsList* TzqQueryBuilderDatasourceFieldsList::LinkSource(const QMimeData* mime,
                                                                                     const QPoint& pos, int& from,
                                                                                     int& target) const {
  TzqQueryBuilderDatasourceFieldsList* list = DraggedList(mime, &from);
  target = -1;
  if (!list || !FDatasource || list->FDatasource->UnionSubQuery() != FDatasource->UnionSubQuery()) return nullptr;
  QListWidgetItem* at = itemAt(pos);
  if (!at) return nullptr;
  target = row(at);
  return list;
}

void TzqQueryBuilderDatasourceFieldsList::dragEnterEvent(QDragEnterEvent* event) {
  TzqQueryBuilderDatasourceFieldsList* source = DraggedList(event->mimeData());
  // Only the sub-query is checked on entry. Ignoring the event because of the item under the
  // cursor would stop Qt from sending the moves that could reach a suitable one.
  if (source && FDatasource && source->FDatasource->UnionSubQuery() == FDatasource->UnionSubQuery())
    event->acceptProposedAction();
  else
    event->ignore();
}

void TzqQueryBuilderDatasourceFieldsList::dragMoveEvent(QDragMoveEvent* event) {
  int from, target;
  TzqQueryBuilderDatasourceFieldsList* source =
      LinkSource(event->mimeData(), event->position().toPoint(), from, target);
  bool accept = false;
  if (source) {
    try {
      // An exception just counts as a refusal: moves arrive continuously, and a message box at
      // each would block the drag.
      accept = TzqFieldsListCommands(*FDatasource)
                   .AcceptsLink(*source->FDatasource, source->ItemField(from), ItemField(target));
    } catch (const std::exception&) {
      accept = false;
    }
  }
  if (accept)
    event->acceptProposedAction();
  else
    event->ignore();
}

void TzqQueryBuilderDatasourceFieldsList::dropEvent(QDropEvent* event) {
  int from, target;
  TzqQueryBuilderDatasourceFieldsList* source =
      LinkSource(event->mimeData(), event->position().toPoint(), from, target);
  if (!source) {
    event->ignore();
    return;
  }
  try {
    TzqFieldsListCommands(*FDatasource).DropLink(*source->FDatasource, source->ItemField(from), ItemField(target));
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromStdString(e.what()));
  }
  // Also reached after an error message, so the drop counts as handled and is not offered to
  // another widget.
  event->acceptProposedAction();
}

TzqQueryBuilderDatasourceFieldsList* CreateDatasourceFieldsList(TzqDatasource& datasource, QWidget* parent) {
  return new TzqQueryBuilderDatasourceFieldsList(datasource, parent);
}
