/*
 * Tells tree rows apart by the picture index stored on them, adds such rows, and paints name cells
 * with a child count. AddNode stores the index under the role that RowImageOf and the delegate
 * read back, so both depend on rows made that way. paint and sizeHint ask the same
 * ShowsChildCount, which keeps the drawn count and the room reserved for it together.
 */
#include "TreeListFunx.h"

#include <QApplication>
#include <QPainter>
#include <QTreeWidget>

#include "BaseDM.h"

bool IsGroupImage(int image) {
  return (image >= RowImage::TableGroup && image <= RowImage::ForeignKeysGroup) || image == RowImage::SchemaGroup;
}

bool IsObjectImage(int image) {
  return (image >= RowImage::Table && image <= RowImage::ForeignKey) || image == RowImage::Schema;
}

int RowImageOf(const QTreeWidgetItem* item) {
  if (!item) return -1;
  const QVariant v = item->data(0, kRowImageRole);
  // A row without the role gives -1, which no kind uses, not the 0 of an empty conversion, which
  // is RowImage::Table.
  return v.isValid() ? v.toInt() : -1;
}

QTreeWidgetItem* TreeListHelper::AddNode(QTreeWidget* tree, QTreeWidgetItem* parent, qint64 data, const QString& text,
                                         int image) {
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
  item->setData(0, kRowImageRole, image);
  item->setData(0, kRowDataRole, data);
  const std::vector<QIcon>& icons = TdmGlobal::Instance().ilObjects;
  // An index outside the loaded pictures leaves the row without an icon, but its kind is still
  // stored.
  if (image >= 0 && image < static_cast<int>(icons.size())) item->setIcon(0, icons[image]);
  if (!text.isEmpty()) item->setText(0, text);
  return item;
}

namespace {

bool ShowsChildCount(const QModelIndex& index) {
  const int image = index.data(kRowImageRole).toInt();
  return (IsGroupImage(image) || image == RowImage::Schema) && index.model()->rowCount(index) > 0;
}

}  // namespace

void TNameCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  if (!ShowsChildCount(index)) return;
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  const QWidget* widget = opt.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
  QFont font = opt.font;
  font.setBold(false);
  const QString count = QString("(%1)").arg(index.model()->rowCount(index));
  // The base class has drawn the text, so the count starts after it: the text's width with a
  // space, plus 2 pixels.
  const int textWidth = opt.fontMetrics.horizontalAdvance(opt.text + " ");
  const bool highlighted = opt.state & QStyle::State_Selected;
  painter->save();
  painter->setFont(font);
  painter->setPen(highlighted ? QColor(Qt::yellow) : QColor(Qt::blue));
  QRect r = textRect.adjusted(textWidth + 2, 0, 0, 0);
  painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, count);
  painter->restore();
}

QSize TNameCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  if (ShowsChildCount(index))
    size.setWidth(size.width() +
                  option.fontMetrics.horizontalAdvance(QString(" (%1)").arg(index.model()->rowCount(index))) + 4);
  return size;
}
