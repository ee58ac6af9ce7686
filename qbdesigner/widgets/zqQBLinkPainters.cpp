/*
 * Draws a link in one of three styles through pen, brush and shape calls on a canvas, and creates
 * painters by class name. Each Paint() lays down the line first and the marks after it, so that
 * filled marks cover the line. Pen and brush stay set between calls, which makes the order of the
 * steps matter.
 */
#include "zqQBLinkPainters.h"

#include <algorithm>

#include "zqQBLink.h"
#include "zqQueryBuilder.h"

TzqLinkPaintInfo LinkPaintInfo(const TzqLink& link) {
  // The values are positional and must follow the field order of TzqLinkPaintInfo; swapped
  // neighbours of the same type would still compile.
  return {link.AllFromLeft(), link.AllFromRight(), link.LeftCardinality(), link.RightCardinality()};
}

// ---- Shared drawing steps ----

void TzqQueryBuilderLinkPainter::Set(TColor& slot, TColor value) {
  // An unchanged value costs no ApplyOptions() call.
  if (slot == value) return;
  slot = value;
  if (FBuilder) FBuilder->ApplyOptions();
}

void TzqQueryBuilderLinkPainter::Line(TzqLinkCanvas& c, const TzqPt (&p)[4], TColor color, int width) {
  c.SetPen(color, width);
  c.Polyline({p[0], p[1], p[2], p[3]});
}

// d is 1 or -1 and points toward the right end, so this box extends the other way. With m (50,
// 20), d 1 and h 7 it covers x 43 to 50 and y 13 to 27.
void TzqQueryBuilderLinkPainter::LeftBox(TzqLinkCanvas& c, TzqPt m, int d, int h) {
  c.Polygon({{m.X, m.Y - h}, {m.X - d * h, m.Y - h}, {m.X - d * h, m.Y + h}, {m.X, m.Y + h}});
}

void TzqQueryBuilderLinkPainter::RightBox(TzqLinkCanvas& c, TzqPt m, int d, int h) {
  c.Polygon({{m.X, m.Y - h}, {m.X + d * h, m.Y - h}, {m.X + d * h, m.Y + h}, {m.X, m.Y + h}});
}

void TzqQueryBuilderLinkPainter::Diamond(TzqLinkCanvas& c, TzqPt m, int h) {
  c.Polygon({{m.X, m.Y - h}, {m.X + h, m.Y}, {m.X, m.Y + h}, {m.X - h, m.Y}});
}

namespace {

TzqRect Box(int x1, int y1, int x2, int y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// A circle of width |dx| beside the point, or a triangle whose tip touches the point.
void EndMark(TzqLinkCanvas& c, TzqPt p, bool sideRight, bool filled, int dx, int circleHalf) {
  // The mark lies along the stub. For p (100, 30), a stub to the left and dx 8, it spans x 92 to
  // 100; d is then negative, so Box() sorts the corners.
  const int d = sideRight ? dx : -dx;
  if (filled)
    c.Polygon({{p.X, p.Y}, {p.X + d, p.Y - 4}, {p.X + d, p.Y + 4}});
  else
    c.Ellipse(Box(p.X, p.Y - circleHalf, p.X + d, p.Y + circleHalf));
}

TzqPt Mid(TzqPt a, TzqPt b) {
  return {(a.X + b.X) / 2, (a.Y + b.Y) / 2};
}

}  // namespace

// ---- Simple ----

void TzqQueryBuilderLinkPainterSimple::Paint(TzqLinkCanvas& c, const TzqPt (&p)[4], bool focused, bool leftStubRight,
                                             bool rightStubRight, const TzqLinkPaintInfo& link) {
  Line(c, p, FLinkColor, focused ? 2 : 1);
  c.SetBrush(FLinkShapesColor);
  // The line of a focused link leaves the pen at width 2, while the marks are outlined with 1.
  c.SetPen(FLinkColor, 1);
  EndMark(c, p[0], leftStubRight, link.AllFromLeft, 8, 4);
  EndMark(c, p[3], rightStubRight, link.AllFromRight, 8, 4);
}

// ---- MS SQL ----

void TzqQueryBuilderLinkPainterMSSQL::Paint(TzqLinkCanvas& c, const TzqPt (&p)[4], bool focused, bool, bool,
                                            const TzqLinkPaintInfo& link) {
  Line(c, p, FLinkColor, focused ? 2 : 1);
  c.SetBrush(FLinkColorFocused);
  c.SetPen(FLinkBorderColor, 1);
  const TzqPt m = Mid(p[1], p[2]);
  const int d = p[3].X < p[0].X ? -1 : 1;
  if (link.AllFromLeft) LeftBox(c, m, d, 7);
  if (link.AllFromRight) RightBox(c, m, d, 7);
  // Drawn last to cover the inner edges of the boxes, which meet at its centre.
  Diamond(c, m, 7);
}

// ---- Access ----

void TzqQueryBuilderLinkPainterAccess::SetMarkStyle(TzqMarkStyle v) {
  if (FMarkStyle == v) return;
  FMarkStyle = v;
  if (Builder()) Builder()->ApplyOptions();
}

void TzqQueryBuilderLinkPainterAccess::Paint(TzqLinkCanvas& c, const TzqPt (&p)[4], bool focused, bool leftStubRight,
                                             bool rightStubRight, const TzqLinkPaintInfo& link) {
  Line(c, p, FLinkColor, focused ? 2 : 1);
  auto cardinality = [&](uint8_t card, TzqPt edge, TzqPt stub) {
    if (card == 0) return;
    c.SetPen(FLinkColor, 2);
    c.Polyline({edge, stub});
    const int x = (edge.X + stub.X) / 2;
    // Centred over the stub with a gap of 4. An edge at (100, 50) and a stub end at x 120 put the
    // corner at (102, 30), so the picture ends at y 46.
    c.DrawCardinality(card, {x - kCardinalityBitmapSize / 2, edge.Y - kCardinalityBitmapSize - 4});
  };
  cardinality(link.LeftCardinality, p[0], p[1]);
  cardinality(link.RightCardinality, p[3], p[2]);
  if (FMarkStyle == TzqMarkStyle::msAccess) {
    c.SetBrush(FLinkColor);
    c.SetPen(FLinkColor, 1);
    // The arrow sits opposite the side that keeps all its rows; a circle marks an end with neither
    // arrow nor cardinality. With AllFromLeft alone and both cardinalities 1, the right end gets
    // an arrow and the left end no mark.
    if (link.AllFromRight || link.LeftCardinality == 0) EndMark(c, p[0], leftStubRight, link.AllFromRight, 4, 2);
    if (link.AllFromLeft || link.RightCardinality == 0) EndMark(c, p[3], rightStubRight, link.AllFromLeft, 4, 2);
    return;
  }
  c.SetBrush(focused ? MarkColorFocused() : MarkColor());
  c.SetPen(FLinkColor, 1);
  const TzqPt m = Mid(p[1], p[2]);
  const int d = p[2].X < p[1].X ? -1 : 1;
  if (link.AllFromLeft) LeftBox(c, m, d, 7);
  if (link.AllFromRight) RightBox(c, m, d, 7);
  Diamond(c, m, 7);
}

// ---- Registry ----

TzqQueryBuilderLinkPainters::TzqQueryBuilderLinkPainters() {
  Add("TzqQueryBuilderLinkPainterSimple",
      [](TzqQueryBuilder* b) { return std::make_unique<TzqQueryBuilderLinkPainterSimple>(b); });
  Add("TzqQueryBuilderLinkPainterMSSQL",
      [](TzqQueryBuilder* b) { return std::make_unique<TzqQueryBuilderLinkPainterMSSQL>(b); });
  Add("TzqQueryBuilderLinkPainterAccess",
      [](TzqQueryBuilder* b) { return std::make_unique<TzqQueryBuilderLinkPainterAccess>(b); });
}

TzqQueryBuilderLinkPainters& TzqQueryBuilderLinkPainters::Instance() {
  static TzqQueryBuilderLinkPainters registry;
  return registry;
}

void TzqQueryBuilderLinkPainters::Add(const std::string& className, TFactory factory) {
  // Duplicate names are accepted, but CreatePainter() takes the first match, so a later entry
  // cannot replace a built-in one.
  FClasses.emplace_back(className, std::move(factory));
}

std::unique_ptr<TzqQueryBuilderLinkPainter> TzqQueryBuilderLinkPainters::CreatePainter(const std::string& className,
                                                                                       TzqQueryBuilder* builder) const {
  for (const auto& [name, factory] : FClasses)
    if (name == className) return factory(builder);
  return std::make_unique<TzqQueryBuilderLinkPainterAccess>(builder);
}

TzqQueryBuilderLinkPainter& DefaultLinkPainter() {
  // Without a builder, changing this painter's options stores the value but triggers no repaint.
  static TzqQueryBuilderLinkPainterAccess painter(nullptr);
  return painter;
}
