#include "zqQBWorkArea.h"

#include <QDrag>
#include <QDragEnterEvent>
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

std::function<void(QWidget* source, QMimeData* data)>& DesignerDragRunner() {
  static std::function<void(QWidget*, QMimeData*)> runner = [](QWidget* source, QMimeData* data) {
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
  };
  return runner;
}

// Room kept beyond the farthest window.
constexpr int kScrollMargin = 8;

TzqQueryBuilderWorkArea::TzqQueryBuilderWorkArea(TzqUnionSubQueryTabSheet& sheet, TzqQueryBuilderWidget& builder)
    : QGraphicsView(&sheet), FSheet(sheet), FBuilder(builder), FScene(new QGraphicsScene(this)) {
  setObjectName("WorkArea");
  setScene(FScene);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setFrameShape(QFrame::NoFrame);
  setAcceptDrops(true);
  setFocusPolicy(Qt::StrongFocus);
  setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
  setRenderHint(QPainter::Antialiasing, false);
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
        const QRect r = w->WindowRect();
        windows.push_back({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
      }
  const TzqPt extent = ScrollExtent(windows, kScrollMargin);
  const QSize view = viewport()->size();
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
  painter->drawTiledPixmap(r, image, QPoint(-origin.X, -origin.Y));
}

void TzqQueryBuilderWorkArea::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  AlignControls();
  if (auto* tab = qobject_cast<TzqQueryTabSheet*>(FSheet.parentWidget())) tab->AlignControls();
}

void TzqQueryBuilderWorkArea::wheelEvent(QWheelEvent* event) {
  const Qt::KeyboardModifiers m = event->modifiers();
  const bool shift = m == Qt::ShiftModifier;
  const bool other = m != Qt::NoModifier && !shift;
  const TzqWheelBar bar = WheelBar(shift, other, verticalScrollBar()->isVisible(), horizontalScrollBar()->isVisible());
  const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
  if (bar == TzqWheelBar::None) {
    event->ignore();
    return;
  }
  QScrollBar* s = bar == TzqWheelBar::Vertical ? verticalScrollBar() : horizontalScrollBar();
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
  if (event->isAccepted() || event->mimeData()->hasFormat(kDatasourceFieldMime)) return;
  bool accept = false;
  if (FBuilder.OnWorkAreaDragOver)
    FBuilder.OnWorkAreaDragOver(Member(), event->mimeData(), mapToScene(event->position().toPoint()).toPoint(), accept);
  if (accept) event->acceptProposedAction();
}

void TzqQueryBuilderWorkArea::dropEvent(QDropEvent* event) {
  if (TzqMetadataObject* object = DraggedObject(event->mimeData())) {
    event->acceptProposedAction();
    const QPoint at = mapToScene(event->position().toPoint()).toPoint();
    if (TzqTreeViewMetadata* tree = FBuilder.MetadataTree()) tree->AddMetadataObject(*object, at);
    return;
  }
  QGraphicsView::dropEvent(event);
  if (event->isAccepted() || event->mimeData()->hasFormat(kDatasourceFieldMime) || !FBuilder.OnWorkAreaDragDrop) return;
  event->acceptProposedAction();
  FBuilder.OnWorkAreaDragDrop(Member(), event->mimeData(), mapToScene(event->position().toPoint()).toPoint());
}
