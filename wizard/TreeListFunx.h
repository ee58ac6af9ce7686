#pragma once
// What the wizard's tree pages share: the row kinds told by their picture in the object
// image list (TdmGlobal::ilObjects), adding rows with their picture and data, and the
// drawing of a name cell (a group row shows the number of its children after its name).
// UI thread only.
#include <QString>
#include <QStyledItemDelegate>
#include <cstdint>

class QTreeWidget;
class QTreeWidgetItem;

// Row pictures of the object image list.
namespace RowImage {
constexpr int Table = 0, Field = 1, Index = 2, ForeignKey = 3, TableGroup = 4, FieldsGroup = 5, IndexesGroup = 6,
              ForeignKeysGroup = 7, KeyField = 8, Database = 9, Script = 10, Schema = 11, SchemaGroup = 12;
}

// The item data role that holds a row's picture index (column 0).
inline constexpr int kRowImageRole = Qt::UserRole + 1;
// The item data role that holds a row's data (an object id or a pointer-sized value).
inline constexpr int kRowDataRole = Qt::UserRole + 2;

bool IsGroupImage(int image);   // 4 to 7 and 12
bool IsObjectImage(int image);  // 0 to 3 and 11
int RowImageOf(const QTreeWidgetItem* item);

namespace TreeListHelper {
// A new child of parent, or a new top row of the tree when parent is null; its picture is
// the image, column 0 the text when it is not empty, the data kept on the row.
QTreeWidgetItem* AddNode(QTreeWidget* tree, QTreeWidgetItem* parent, qint64 data, const QString& text, int image);
inline QTreeWidgetItem* AddTopNode(QTreeWidget* tree, qint64 data, const QString& text, int image) {
  return AddNode(tree, nullptr, data, text, image);
}
inline QTreeWidgetItem* AddChildNode(QTreeWidgetItem* parent, qint64 data, const QString& text, int image) {
  return AddNode(nullptr, parent, data, text, image);
}
}  // namespace TreeListHelper

// Paints name cells: the text, and for a group or schema row with children "(n)" after it,
// blue (yellow on a highlighted row) and not bold.
class TNameCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
