#pragma once
// TzqQueryBuilderWorkArea: the scrolling diagram of one union member, a QGraphicsView over a
// scene that holds the member's data source windows and link lines (scene coordinates are
// the work area's: the origin is its top-left corner and no window lies left of or above
// it). It paints the builder's background colour and picture, scrolls over the windows'
// extent, scrolls with the wheel (vertically, with Shift horizontally), takes metadata
// objects dropped from the metadata tree as new data sources, and hands its popup menu and
// double click to the union member. UI thread only.
#include <QGraphicsView>
#include <functional>

class QGraphicsScene;
class QMimeData;
class TzqUnionSubQuery;
class TzqUnionSubQueryTabSheet;
class TzqQueryBuilderWidget;
class TzqMetadataObject;

// The drag formats of the designer: a metadata object of the tree, a field of a data source
// window, a union button or bracket. Each carries the object's address, which the receiver
// only uses after finding the object in its own builder.
extern const char* const kMetadataObjectMime;
extern const char* const kDatasourceFieldMime;
extern const char* const kUnionPartMime;
// Runs a drag of the designer with the data (QDrag::exec, which owns the data); a test puts
// its own runner here that delivers the drop.
std::function<void(QWidget* source, QMimeData* data)>& DesignerDragRunner();

class TzqQueryBuilderWorkArea : public QGraphicsView {
  Q_OBJECT
 public:
  TzqQueryBuilderWorkArea(TzqUnionSubQueryTabSheet& sheet, TzqQueryBuilderWidget& builder);
  ~TzqQueryBuilderWorkArea() override;
  QGraphicsScene& Scene() const { return *FScene; }
  TzqUnionSubQuery& Member() const;
  TzqQueryBuilderWidget& Builder() const { return FBuilder; }
  // Sets the scroll extent from the windows on the area (run after a window moved, was
  // sized or got its fields).
  void AlignControls();
  // The scroll position (the scene point at the top-left of the view).
  QPoint ScrollPosition() const;
  // The metadata object a drag carries when it is one of this builder's; null otherwise.
  TzqMetadataObject* DraggedObject(const QMimeData* mime) const;

 protected:
  void drawBackground(QPainter* painter, const QRectF& rect) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  TzqUnionSubQueryTabSheet& FSheet;
  TzqQueryBuilderWidget& FBuilder;
  QGraphicsScene* FScene;
};
