#pragma once
// TzqQueryBuilderLinkControl: the line of one link on a work area, an item of the scene
// below every window. It runs between the linked field rows of its two windows (recomputed
// whenever a window moves, is sized or its fields change), is drawn by the builder's link
// painter (the global default painter when the builder has none), is hit only near the line
// and offers the link's commands: Delete removes it, a double click opens its properties,
// its menu removes it, switches the outer join sides and opens the properties. The link
// options may deny all of that. It is the control of a TzqLink, which creates and frees it.
// UI thread only.
#include <QGraphicsObject>

#include "zqQBGeometry.h"
#include "zqQBLinkPainters.h"
#include "zqQBPopupMenu.h"
#include "zqQBWidgetControl.h"

class QPainter;
class TzqLink;
class TzqQueryBuilderWidget;
class TzqQueryBuilderWorkArea;

class TzqQueryBuilderLinkControl : public QGraphicsObject,
                                   public TzqWidgetControl,
                                   public IzqControl,
                                   public IzqLinkControl {
  Q_OBJECT
 public:
  TzqQueryBuilderLinkControl(TzqLink& link, TzqQueryBuilderWidget& builder, TzqQueryBuilderWorkArea& area);
  TzqLink& Link() const { return FLink; }
  // The shape of the last update, in work area coordinates for the bounds and relative to
  // them for the points; empty before the first update and while a window is missing.
  const TzqLinkShape& Shape() const { return FShape; }
  bool HasShape() const { return FHasShape; }
  // Whether the work area point lies on the line.
  bool HitsLine(const QPointF& areaPoint) const;
  // The link's menu in the builder's shared menu; null when links may not be changed.
  TzqPopupMenu* GetPopupMenu();
  // Removes the link unless the application refuses (OnLinkDeleting).
  void DeleteLink();

  QObject* ControlObject() override { return this; }
  void DetachControl() override;
  void SetControlVisible(bool visible) override { setVisible(visible); }
  void UpdateFromOwner(TzqQueryBuilderControlOwner& owner) override;
  void UpdateShape() override;

  QRectF boundingRect() const override;
  QPainterPath shape() const override;
  bool contains(const QPointF& point) const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
  void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool Denied() const;
  TzqLink& FLink;
  TzqQueryBuilderWidget& FBuilder;
  TzqQueryBuilderWorkArea& FArea;
  TzqLinkShape FShape;
  bool FHasShape = false;
};

// A link canvas over a QPainter (system colours from the palette).
class TzqPainterLinkCanvas : public TzqLinkCanvas {
 public:
  TzqPainterLinkCanvas(QPainter& painter, const QPalette& palette) : FPainter(painter), FPalette(palette) {}
  void SetPen(TColor color, int width) override;
  void SetBrush(TColor color) override;
  void Polyline(const std::vector<TzqPt>& points) override;
  void Polygon(const std::vector<TzqPt>& points) override;
  void Ellipse(const TzqRect& box) override;
  void DrawCardinality(uint8_t cardinality, TzqPt topLeft) override;

 private:
  QPainter& FPainter;
  const QPalette& FPalette;
};
