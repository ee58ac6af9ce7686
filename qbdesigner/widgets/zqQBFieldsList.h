#pragma once
// TzqQueryBuilderDatasourceFieldsList: the check list of the fields of one data source in
// its window on the work area. The window fills it (one item per field, each carrying its
// TzqMetadataField; a first item without field, drawn "*", when the dialect offers the
// all-columns item) and sets the checks from the select list; the list turns the user's
// checks, double clicks and drags into model commands (TzqFieldsListCommands): a checked
// field becomes an output column, a double click adds one more column, a field dragged
// onto a field of another window of the same work area links the two, and a field dragged
// into the columns grid is inserted there. Each item is painted in up to four columns
// (key mark, name, type, description) as the builder's field list options lay them out.
// Delete goes on to the window, which closes; scrolling moves the link lines that end at the
// fields. Once its data source is gone the list does nothing more.
// UI thread only.
#include <QFontMetrics>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "zqQBControlWidgets.h"
#include "zqQBDatasourceFields.h"

class TzqPointerDrag;

class QMimeData;
class TzqDatasource;
class TzqMetadataField;
class TzqQueryBuilder;

class TzqQueryBuilderDatasourceFieldsList : public TzqCheckListBox {
  Q_OBJECT
 public:
  TzqQueryBuilderDatasourceFieldsList(TzqDatasource& datasource, QWidget* parent);
  ~TzqQueryBuilderDatasourceFieldsList() override;

  // The data source; null once it is gone (the window is freed later).
  TzqDatasource* Datasource() const { return FDatasource; }
  TzqQueryBuilder* Builder() const;
  // Whether the first item is the "*" item (the dialect offers it).
  bool HasStarItem() const;
  // The field of an item; null for the "*" item and outside the items.
  TzqMetadataField* ItemField(int index) const;
  // One item per field of the data source (after the "*" item), unchecked.
  void FillFromDatasource();

  // What a drag of an item carries (the designer's field format: the data source's address
  // and the item), and the list of this program and the item a drag comes from (null when
  // it is no field drag of a live list).
  QMimeData* DragData(int index) const;
  static TzqQueryBuilderDatasourceFieldsList* DraggedList(const QMimeData* mime, int* index = nullptr);
  // A column's text as drawn from x = left up to the list's edge at x = edge (both inside):
  // a text that does not reach past the edge as it is, else cut to end in "…" at the edge.
  static QString TextAtEdge(const QString& text, const QFontMetrics& metrics, int left, int edge);

  // The painting of one item, in the running rectangle right of the check box.
  void DrawListItem(QPainter& painter, int index, const QRect& rect, bool selected) override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  class TDelegate;
  void ItemChanged(QListWidgetItem* item);
  // The dragged field's list when it may be dropped on the item at the point.
  TzqQueryBuilderDatasourceFieldsList* LinkSource(const QMimeData* mime, const QPoint& pos, int& source,
                                                  int& target) const;

  void DatasourceGone();
  TzqDatasource* FDatasource;
  TzqQueryBuilder* FBuilder;
  QPoint FPress{-1, -1};
  int FPressRow = -1;                     // the item pressed
  std::unique_ptr<TzqPointerDrag> FDrag;  // the field being dragged, while the button is held
  bool FUserToggle = false;
  bool FRestoring = false;
  int FOptionsSlot = -1;
};

// The field list of a data source window, as the window makes it.
TzqQueryBuilderDatasourceFieldsList* CreateDatasourceFieldsList(TzqDatasource& datasource, QWidget* parent);
