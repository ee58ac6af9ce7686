#pragma once
// TzqQueryBuilderWorkArea: the scrolling diagram of one union member, a QGraphicsView over a
// scene that holds the member's data source windows and link lines (scene coordinates are
// the work area's: the origin is its top-left corner and no window lies left of or above
// it). It paints the builder's background colour and picture, scrolls over the windows'
// extent, scrolls with the wheel (vertically, with Shift horizontally), takes metadata
// objects dropped from the metadata tree as new data sources, and hands its popup menu and
// double click to the union member. UI thread only.
#include <QGraphicsView>
#include <QPointer>
#include <functional>
#include <memory>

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

// A field drag of the designer carried by the mouse of the widget it started in, which keeps
// the mouse while the button is held: at the release the drag events go to the widget of the
// builder's window under the pointer, so a field reaches the list of another window or the
// columns grid with the same mouse on every platform, also where the platform runs no drag
// and drop of its own (offscreen). Owns the data; shows the drag cursor while it lives.
class TzqPointerDrag {
 public:
  TzqPointerDrag(QWidget& source, QMimeData* data);
  ~TzqPointerDrag();
  TzqPointerDrag(const TzqPointerDrag&) = delete;
  TzqPointerDrag& operator=(const TzqPointerDrag&) = delete;
  // The drop at the release point; true when the widget there took it.
  bool Drop(const QPointF& globalPos, Qt::KeyboardModifiers modifiers);

 private:
  // The widget that takes drops under the point, and the point in it.
  QWidget* TargetAt(const QPointF& globalPos, QPoint& local) const;
  QPointer<QWidget> FSource;
  std::unique_ptr<QMimeData> FData;
};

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
