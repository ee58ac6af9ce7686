/*
 * Keeps a focusable scene item in step with the two windows a link joins, and turns mouse and
 * keyboard input into changes of that link. UpdateShape() computes the geometry from the field
 * rows; boundingRect(), shape(), contains() and paint() read that stored result and yield nothing
 * until it exists. Painting goes through a canvas adapter, defined further down, that maps a link
 * painter's abstract calls to QPainter.
 */
#include "zqQBLinkLine.h"

#include <QBitmap>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPathStroker>

#include "TextUtils.h"
#include "zqQBDatasource.h"
#include "zqQBDatasourceWindow.h"
#include "zqQBLink.h"
#include "zqQBUnionBitmaps.h"
#include "zqQBWidget.h"
#include "zqQBWorkArea.h"
#include "zqQueryBuilder.h"

TzqQueryBuilderLinkControl::TzqQueryBuilderLinkControl(TzqLink& link, TzqQueryBuilderWidget& builder,
                                                       TzqQueryBuilderWorkArea& area)
    : FLink(link), FBuilder(builder), FArea(area) {
  setObjectName("LinkLine");
  // Without this flag setFocus() has no effect, so neither the Delete key nor the focused drawing
  // would work.
  setFlag(QGraphicsItem::ItemIsFocusable);
  setZValue(0);  // below every window
  // The scene owns the item from here until DetachControl() takes it out.
  area.Scene().addItem(this);
  hide();
}

void TzqQueryBuilderLinkControl::DetachControl() {
  hide();
  // removeItem() hands ownership back, so the scene no longer deletes the item. A repeated call
  // finds no scene and skips this.
  if (scene()) scene()->removeItem(this);
}

void TzqQueryBuilderLinkControl::UpdateFromOwner(TzqQueryBuilderControlOwner&) {
  UpdateShape();
  update();
}

namespace {

TzqQueryBuilderDataSourceControl* WindowOf(TzqDatasource* ds) {
  // A datasource in teardown or without controls gives null, which UpdateShape() takes as having
  // no window to attach to.
  if (!ds || ds->IsDestroying() || !ds->ControlsCreated()) return nullptr;
  return ds->GetControlAs<TzqQueryBuilderDataSourceControl>(0);
}

// The field row of a window spanning the window's whole width, in work area coordinates.
TzqRect RowRect(TzqQueryBuilderDataSourceControl& window, const TSQLQualifiedName* field) {
  const QRect row = window.GetFieldRect(field);
  const QRect w = window.WindowRect();
  // Row offsets are relative to the window. A window at (100, 50), 150 wide, with a row at top 40
  // and height 16 gives {100, 90, 250, 106}. QRect::right() would be one less than left plus
  // width.
  return {w.left(), w.top() + row.top(), w.left() + w.width(), w.top() + row.top() + row.height()};
}

}  // namespace

void TzqQueryBuilderLinkControl::UpdateShape() {
  TzqQueryBuilderDataSourceControl* to = WindowOf(FLink.DisplayRight());
  TzqQueryBuilderDataSourceControl* from = to ? WindowOf(FLink.DisplayLeft()) : nullptr;
  if (!from || !to) return;
  // Qt needs this call before boundingRect() changes, which happens as soon as FShape is replaced;
  // otherwise the scene's index goes stale.
  prepareGeometryChange();
  FShape = ComputeLinkShape(RowRect(*from, FLink.LeftField()), RowRect(*to, FLink.RightField()));
  FHasShape = true;
  // The points are relative to the bounds, so the item's origin must sit at their top-left corner.
  setPos(FShape.Bounds.Left, FShape.Bounds.Top);
  update();
}

QRectF TzqQueryBuilderLinkControl::boundingRect() const {
  if (!FHasShape) return QRectF();
  return QRectF(0, 0, FShape.Bounds.Width(), FShape.Bounds.Height());
}

QPainterPath TzqQueryBuilderLinkControl::shape() const {
  QPainterPath line;
  if (!FHasShape) return line;
  line.moveTo(FShape.Points[0].X, FShape.Points[0].Y);
  for (int i = 1; i < 4; ++i) line.lineTo(FShape.Points[i].X, FShape.Points[i].Y);
  QPainterPathStroker stroker;
  // The tolerance on both sides plus the line itself: a tolerance of 3 would give a stroke 7 wide.
  stroker.setWidth(2 * kLinkHitTolerance + 1);
  return stroker.createStroke(line);
}

// Tests the segments directly in whole pixels instead of going through shape(); a negative index
// means none is near enough.
bool TzqQueryBuilderLinkControl::contains(const QPointF& point) const {
  if (!FHasShape) return false;
  const std::vector<TzqPt> points(std::begin(FShape.Points), std::end(FShape.Points));
  return FindSegment(points, {qRound(point.x()), qRound(point.y())}, kLinkHitTolerance) >= 0;
}

bool TzqQueryBuilderLinkControl::HitsLine(const QPointF& areaPoint) const {
  return contains(mapFromScene(areaPoint));
}

void TzqQueryBuilderLinkControl::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (!FHasShape) return;
  painter->setRenderHint(QPainter::Antialiasing, false);
  TzqPainterLinkCanvas canvas(*painter, FArea.palette());
  // Focus is read at paint time, which is why both focus handlers request a repaint.
  FBuilder.EffectiveLinkPainter().Paint(canvas, FShape.Points, hasFocus(), FShape.FromRight, FShape.ToRight,
                                        LinkPaintInfo(FLink));
}

bool TzqQueryBuilderLinkControl::Denied() const {
  return FBuilder.Builder().LinkOptions().LinkManipulations() == TzqLinkManipulations::lmDeny;
}

// Does not consult Denied(), so the caller has to. Without a handler allow stays true and the link
// goes. The link frees its control, so no member may be used after Remove().
void TzqQueryBuilderLinkControl::DeleteLink() {
  bool allow = true;
  TzqQueryBuilder& qb = FBuilder.Builder();
  if (qb.OnLinkDeleting) qb.OnLinkDeleting(FLink.Group() ? FLink.Group()->UnionSubQuery() : nullptr, &FLink, allow);
  if (allow) FLink.Remove();
}

TzqPopupMenu* TzqQueryBuilderLinkControl::GetPopupMenu() {
  if (Denied()) return nullptr;
  TzqQueryBuilder& qb = FBuilder.Builder();
  TzqLink* link = &FLink;
  qb.ClearPopupMenu();
  qb.AddMenuItem(nullptr, zqText("zqQBRemove", "Remove"), link, true, false, false,
                 [link](TzqMenuItem&) { link->Remove(); });
  qb.AddMenuItem(nullptr, "-", link, true, false, false, nullptr);
  TzqBaseSyntaxProvider* p = qb.SyntaxProvider();
  // The outer join items appear for a link of kind lkJoin, or for another kind when the syntax
  // provider has its own outer join notation. A null provider counts as having none.
  const bool outer = FLink.Kind() == TzqLink::lkJoin ||
                     (p && (p->SupportsOracleOuterJoinSyntax() || p->SupportsMSSQLOuterJoinSyntax()));
  if (outer) {
    const std::string text = zqText("zqQBSelectAllRowsFrom", "Select all rows from %s");
    auto caption = [](TzqDatasource* ds) { return ds ? ds->Caption() : std::string(); };
    qb.AddMenuItem(nullptr, Format(text.c_str(), caption(FLink.DisplayLeft())), link, true, FLink.AllFromLeft(), false,
                   [link](TzqMenuItem&) { link->SetAllFromLeft(!link->AllFromLeft()); });
    qb.AddMenuItem(nullptr, Format(text.c_str(), caption(FLink.DisplayRight())), link, true, FLink.AllFromRight(),
                   false, [link](TzqMenuItem&) { link->SetAllFromRight(!link->AllFromRight()); });
    qb.AddMenuItem(nullptr, "-", link, true, false, false, nullptr);
  }
  qb.AddMenuItem(nullptr, zqText("zqQBEdit", "Properties..."), link, true, false, true,
                 [link](TzqMenuItem&) { link->PropertiesClick(); });
  return qb.ValidatePopupMenu(&FLink, this);
}

void TzqQueryBuilderLinkControl::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  event->accept();
}

void TzqQueryBuilderLinkControl::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) {
  event->accept();
  if (Denied()) return;
  FLink.PropertiesClick();
  // A link that still has no condition once PropertiesClick() returns is dropped.
  if (!FLink.GetCondition()) FLink.Remove();
}

void TzqQueryBuilderLinkControl::contextMenuEvent(QGraphicsSceneContextMenuEvent* event) {
  event->accept();
  setFocus(Qt::MouseFocusReason);
  FBuilder.PopupMenu(GetPopupMenu(), event->screenPos());
}

void TzqQueryBuilderLinkControl::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Delete) {
    QGraphicsObject::keyPressEvent(event);
    return;
  }
  event->accept();
  // The key is already accepted here, so a refused Delete does not travel on to other handlers.
  if (Denied() || event->modifiers() != Qt::NoModifier || QGuiApplication::mouseButtons() != Qt::NoButton) return;
  DeleteLink();
}

void TzqQueryBuilderLinkControl::focusInEvent(QFocusEvent* event) {
  QGraphicsObject::focusInEvent(event);
  update();
}

void TzqQueryBuilderLinkControl::focusOutEvent(QFocusEvent* event) {
  QGraphicsObject::focusOutEvent(event);
  update();
}

// ---- TzqPainterLinkCanvas ----

void TzqPainterLinkCanvas::SetPen(TColor color, int width) {
  // Flat caps end the line at its edge points, even with a wide pen.
  FPainter.setPen(QPen(ToQColor(color, FPalette), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
}

void TzqPainterLinkCanvas::SetBrush(TColor color) {
  FPainter.setBrush(ToQColor(color, FPalette));
}

namespace {

QPolygon ToPolygon(const std::vector<TzqPt>& points) {
  QPolygon p;
  for (const TzqPt& pt : points) p << QPoint(pt.X, pt.Y);
  return p;
}

// The cardinality pictures, drawn without the colour of their bottom-left pixel.
const QPixmap& CardinalityPicture(uint8_t cardinality) {
  static QPixmap one, many;
  static bool loaded = false;
  if (!loaded) {
    // Set before loading, so a picture that is missing or fails to decode is not tried again. It
    // stays null, and DrawCardinality() skips it.
    loaded = true;
    auto load = [](const char* name, QPixmap& into) {
      const std::string* bmp = GetQBBitmap(name);
      if (!bmp) return;
      QImage image;
      if (!image.loadFromData(reinterpret_cast<const uchar*>(bmp->data()), static_cast<int>(bmp->size()), "BMP"))
        return;
      into = QPixmap::fromImage(image);
      into.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, image.height() - 1))));
    };
    load("ZQQBLINKCARDINALITYONE", one);
    load("ZQQBLINKCARDINALITYMANY", many);
  }
  // Any value but 2 yields the picture for one, so a painter has to filter out 0 itself.
  return cardinality == 2 ? many : one;
}

}  // namespace

void TzqPainterLinkCanvas::Polyline(const std::vector<TzqPt>& points) {
  FPainter.drawPolyline(ToPolygon(points));
}

void TzqPainterLinkCanvas::Polygon(const std::vector<TzqPt>& points) {
  FPainter.drawPolygon(ToPolygon(points));
}

void TzqPainterLinkCanvas::Ellipse(const TzqRect& box) {
  FPainter.drawEllipse(QRect(box.Left, box.Top, box.Width(), box.Height()));
}

void TzqPainterLinkCanvas::DrawCardinality(uint8_t cardinality, TzqPt topLeft) {
  const QPixmap& picture = CardinalityPicture(cardinality);
  if (!picture.isNull()) FPainter.drawPixmap(topLeft.X, topLeft.Y, picture);
}
