/*
 * Shows the windows of one union member as items of a graphics scene and turns wheel, mouse and
 * drag input into scrolling, menus and model actions. A drag carries a MIME format naming its
 * kind; it runs either through the replaceable drag runner, or as a pointer drag that sends enter,
 * move and drop events itself at the release. Both ways end in the same drag handlers of the view.
 * These try catalogue objects first, then the scene's items, and last the application's callbacks.
 * The scene rectangle is recomputed from the visible windows, at the latest when the view is
 * resized.
 */
#include "zqQBWorkArea.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QMimeData>
#include <QScrollBar>
#include <QWheelEvent>

#include "zqMetadataContainer.h"
#include "zqQBDatasourceWindow.h"
#include "zqQBQuery.h"
#include "zqQBTabSheets.h"
#include "zqQBTrees.h"
#include "zqQBWidget.h"
#include "zqQueryBuilder.h"

const char* const kMetadataObjectMime = "application/x-tarvosk-metadata-object";
const char* const kDatasourceFieldMime = "application/x-tarvosk-datasource-field";
const char* const kUnionPartMime = "application/x-tarvosk-union-part";

// Returned by reference so that a caller can replace the runner, as the tests do. A runner takes
// over the mime data: the default one hands it to QDrag, which then owns it, and a replacement has
// to free it itself.
std::function<void(QWidget* source, QMimeData* data)>& DesignerDragRunner() {
  static std::function<void(QWidget*, QMimeData*)> runner = [](QWidget* source, QMimeData* data) {
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
  };
  return runner;
}

// The override cursor is a stack in Qt, so the push here must be matched by the one pop in the
// destructor. The drag cursor therefore lasts as long as this object.
TzqPointerDrag::TzqPointerDrag(QWidget& source, QMimeData* data) : FSource(&source), FData(data) {
  QGuiApplication::setOverrideCursor(Qt::DragCopyCursor);
}

TzqPointerDrag::~TzqPointerDrag() {
  QGuiApplication::restoreOverrideCursor();
}

namespace {

// The first widget from w up to (not beyond) top that takes drops; a scroll area takes them
// through its viewport.
QWidget* DropSite(QWidget* w, const QWidget* top) {
  // A null start, as childAt gives for a point over no child, falls through to nullptr. The top
  // widget is itself tested before the walk stops there.
  for (; w; w = w->parentWidget()) {
    if (w->acceptDrops()) return w;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget()))
      if (area->viewport() == w && area->acceptDrops()) return w;
    if (w == top || w->isWindow()) break;
  }
  return nullptr;
}

}  // namespace

// Finds the widget to receive a drop and writes the point in that widget's own coordinates to
// local, which stays untouched when there is no target.
QWidget* TzqPointerDrag::TargetAt(const QPointF& globalPos, QPoint& local) const {
  if (!FSource) return nullptr;
  // The builder's window: a widget inside a data source window lies in the scene of a view.
  QWidget* top = FSource->window();
  for (QWidget* w = FSource; w; w = w->parentWidget())
    if (QGraphicsProxyWidget* proxy = w->graphicsProxyWidget()) {
      if (proxy->scene() && !proxy->scene()->views().isEmpty()) top = proxy->scene()->views().first()->window();
      break;
    }
  // childAt sees a work area only as its viewport, since embedded widgets are no children of the
  // view; the scene is searched separately below.
  QWidget* site = DropSite(top->childAt(top->mapFromGlobal(globalPos.toPoint())), top);
  if (!site) return nullptr;
  local = site->mapFromGlobal(globalPos.toPoint());
  // Over a work area the widget inside the window under the pointer takes the drop itself.
  auto* view = qobject_cast<QGraphicsView*>(site->parentWidget());
  if (!view || view->viewport() != site) return site;
  // Items come topmost first, and the loop ends at the first embedded window. If nothing in it
  // takes drops, the viewport gets the drop, not a window hidden beneath.
  for (QGraphicsItem* item : view->items(local)) {
    auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(item);
    if (!proxy || !proxy->widget()) continue;
    const QPoint inWindow = proxy->mapFromScene(view->mapToScene(local)).toPoint();
    QWidget* embedded = proxy->widget();
    if (QWidget* inner = DropSite(embedded->childAt(inWindow), embedded)) {
      local = inner->mapFrom(embedded, inWindow);
      return inner;
    }
    break;
  }
  return site;
}

bool TzqPointerDrag::Drop(const QPointF& globalPos, Qt::KeyboardModifiers modifiers) {
  // The drag events go out at the release only, so the scene of a work area keeps the pressed
  // window as its mouse grabber for the whole gesture.
  QPoint at;
  // Each handler may delete the target, hence the guarded pointer and the test after every event
  // that is followed by another.
  QPointer<QWidget> target = TargetAt(globalPos, at);
  if (!target) return false;
  const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
  QDragEnterEvent enter(at, actions, FData.get(), Qt::LeftButton, modifiers);
  QApplication::sendEvent(target, &enter);
  if (!target) return false;
  QDragMoveEvent move(at, actions, FData.get(), Qt::LeftButton, modifiers);
  QApplication::sendEvent(target, &move);
  if (!target) return false;
  // A target that has seen the enter event must also see the leave when it refuses, so that it can
  // drop any state kept for the drag.
  if (!move.isAccepted()) {
    QDragLeaveEvent leave;
    QApplication::sendEvent(target, &leave);
    return false;
  }
  QDropEvent drop(QPointF(at), actions, FData.get(), Qt::NoButton, modifiers);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

// Room kept beyond the farthest window.
constexpr int kScrollMargin = 8;

TzqQueryBuilderWorkArea::TzqQueryBuilderWorkArea(TzqUnionSubQueryTabSheet& sheet, TzqQueryBuilderWidget& builder)
    : QGraphicsView(&sheet), FSheet(sheet), FBuilder(builder), FScene(new QGraphicsScene(this)) {
  setObjectName("WorkArea");
  setScene(FScene);
  // Keeps scene point (0, 0) in the view's corner when the scene is smaller than the viewport; the
  // default would centre it.
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setFrameShape(QFrame::NoFrame);
  setAcceptDrops(true);
  setFocusPolicy(Qt::StrongFocus);
  setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
  setRenderHint(QPainter::Antialiasing, false);
  // An explicit rectangle stops the scene from growing its own around the items; from here on
  // AlignControls sets it.
  FScene->setSceneRect(0, 0, 1, 1);
}

TzqQueryBuilderWorkArea::~TzqQueryBuilderWorkArea() = default;

TzqUnionSubQuery& TzqQueryBuilderWorkArea::Member() const {
  return FSheet.Member();
}

QPoint TzqQueryBuilderWorkArea::ScrollPosition() const {
  return mapToScene(0, 0).toPoint();
}

void TzqQueryBuilderWorkArea::AlignControls() {
  std::vector<TzqRect> windows;
  for (QGraphicsItem* item : FScene->items())
    if (auto* w = dynamic_cast<TzqQueryBuilderDataSourceControl*>(item))
      if (w->isVisible()) {
        // Right and bottom are exclusive here: left 10 and width 160 give 170, where
        // QRect::right() would give 169.
        const QRect r = w->WindowRect();
        windows.push_back({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
      }
  const TzqPt extent = ScrollExtent(windows, kScrollMargin);
  const QSize view = viewport()->size();
  // At least the viewport's size, so that the scene covers the whole view even with no windows.
  const QRectF rect(0, 0, std::max(extent.X, view.width()), std::max(extent.Y, view.height()));
  if (FScene->sceneRect() != rect) FScene->setSceneRect(rect);
}

void TzqQueryBuilderWorkArea::drawBackground(QPainter* painter, const QRectF& rect) {
  painter->fillRect(rect, FBuilder.BkColor());
  const QPixmap image = FBuilder.BkImage();
  if (image.isNull()) return;
  if (FBuilder.BkImagePos() == TzqBkImagePos::bkipTopLeft) {
    painter->drawPixmap(0, 0, image);
    return;
  }
  // Tiles repeat from the area's origin; a picture without width or height has none.
  const QRect r = rect.toAlignedRect();
  TzqPt origin;
  if (!TileOrigin(image.width(), image.height(), r.left(), r.top(), origin)) return;
  // Qt wants the offset into the picture, hence the changed sign: an origin of -30 starts 30
  // pixels into the tile.
  painter->drawTiledPixmap(r, image, QPoint(-origin.X, -origin.Y));
}

void TzqQueryBuilderWorkArea::resizeEvent(QResizeEvent* event) {
  // The scene rectangle depends on the viewport's size, so the base class handles the resize
  // first.
  QGraphicsView::resizeEvent(event);
  AlignControls();
  if (auto* tab = qobject_cast<TzqQueryTabSheet*>(FSheet.parentWidget())) tab->AlignControls();
}

void TzqQueryBuilderWorkArea::wheelEvent(QWheelEvent* event) {
  const Qt::KeyboardModifiers m = event->modifiers();
  // An exact comparison: Shift together with Ctrl counts as another modifier, not as Shift.
  const bool shift = m == Qt::ShiftModifier;
  const bool other = m != Qt::NoModifier && !shift;
  const TzqWheelBar bar = WheelBar(shift, other, verticalScrollBar()->isVisible(), horizontalScrollBar()->isVisible());
  // The horizontal angle counts only when the vertical one is zero.
  const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
  if (bar == TzqWheelBar::None) {
    event->ignore();
    return;
  }
  QScrollBar* s = bar == TzqWheelBar::Vertical ? verticalScrollBar() : horizontalScrollBar();
  // A positive delta scrolls back: value 300 and delta 120 give 180. The scroll bar clamps the
  // result to its range.
  s->setValue(s->value() - delta);
  event->accept();
}

void TzqQueryBuilderWorkArea::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  QGraphicsView::mousePressEvent(event);
}

void TzqQueryBuilderWorkArea::mouseDoubleClickEvent(QMouseEvent* event) {
  if (itemAt(event->position().toPoint())) {
    QGraphicsView::mouseDoubleClickEvent(event);
    return;
  }
  Member().PropertiesClick();
}

void TzqQueryBuilderWorkArea::contextMenuEvent(QContextMenuEvent* event) {
  if (itemAt(event->pos())) {
    QGraphicsView::contextMenuEvent(event);
    return;
  }
  FBuilder.PopupMenu(Member().GetWorkAreaPopupMenu(nullptr), event->globalPos());
}

// The payload is the object's address as decimal text. It is only compared with the container's
// objects and never dereferenced, so an object removed during the drag, or text that is no number,
// gives nullptr.
TzqMetadataObject* TzqQueryBuilderWorkArea::DraggedObject(const QMimeData* mime) const {
  if (!mime || !mime->hasFormat(kMetadataObjectMime)) return nullptr;
  bool ok = false;
  const quintptr address = mime->data(kMetadataObjectMime).toULongLong(&ok);
  if (!ok) return nullptr;
  TzqMetadataContainer* c = FBuilder.Builder().MetadataContainer();
  for (int i = 0; c && i < c->GetCount(); ++i)
    if (reinterpret_cast<quintptr>(c->GetItem(i)) == address) return c->GetItem(i);
  return nullptr;
}

void TzqQueryBuilderWorkArea::dragEnterEvent(QDragEnterEvent* event) {
  if (DraggedObject(event->mimeData())) {
    event->acceptProposedAction();
    return;
  }
  QGraphicsView::dragEnterEvent(event);
}

void TzqQueryBuilderWorkArea::dragMoveEvent(QDragMoveEvent* event) {
  if (DraggedObject(event->mimeData())) {
    event->acceptProposedAction();
    return;
  }
  // Fields go only onto fields of the windows; other drags are the application's.
  QGraphicsView::dragMoveEvent(event);
  // The scene's items have had their chance by now. A field drag they refused stays refused and
  // never reaches the application's handler.
  if (event->isAccepted() || event->mimeData()->hasFormat(kDatasourceFieldMime)) return;
  bool accept = false;
  if (FBuilder.OnWorkAreaDragOver)
    FBuilder.OnWorkAreaDragOver(Member(), event->mimeData(), mapToScene(event->position().toPoint()).toPoint(), accept);
  if (accept) event->acceptProposedAction();
}

void TzqQueryBuilderWorkArea::dropEvent(QDropEvent* event) {
  if (TzqMetadataObject* object = DraggedObject(event->mimeData())) {
    event->acceptProposedAction();
    // The event has viewport coordinates; the scene point takes the scrolling into account.
    const QPoint at = mapToScene(event->position().toPoint()).toPoint();
    if (TzqTreeViewMetadata* tree = FBuilder.MetadataTree()) tree->AddMetadataObject(*object, at);
    return;
  }
  QGraphicsView::dropEvent(event);
  if (event->isAccepted() || event->mimeData()->hasFormat(kDatasourceFieldMime) || !FBuilder.OnWorkAreaDragDrop) return;
  event->acceptProposedAction();
  FBuilder.OnWorkAreaDragDrop(Member(), event->mimeData(), mapToScene(event->position().toPoint()).toPoint());
}
