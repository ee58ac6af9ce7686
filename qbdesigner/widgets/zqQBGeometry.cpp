/*
 * Works out the designer's geometry from plain numbers: link lines, data source windows,
 * scrolling, the union navigation bar and the columns pane. The functions keep no state and touch
 * no widgets, so a result depends on the arguments alone. Some build on others: HitTestWindow
 * settles the frame first and hands the caption to HitTestCaption, which tests the rectangles from
 * CaptionButtonRect and CaptionIconRect. ComputeLinkShape gives points relative to its own Bounds,
 * so a point tested against them with FindSegment has to be in the same coordinates.
 */
#include "zqQBGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// ---- Link lines ----

TzqLinkShape ComputeLinkShape(const TzqRect& f, const TzqRect& t) {
  // Picks the sides the line leaves from. Separate boxes are joined by their facing sides; boxes
  // that overlap horizontally both use the left or both the right side, whichever pair of edges is
  // closer together.
  TzqLinkShape s;
  const int top = std::min(f.Top, t.Top);
  const int height = std::max(f.Bottom, t.Bottom) - top;
  int left, width;
  if (f.Right < t.Left) {
    left = f.Right;
    width = t.Left - f.Right;
    s.FromRight = true;
    s.ToRight = false;
  } else if (t.Right < f.Left) {
    left = t.Right;
    width = f.Left - t.Right;
    s.FromRight = false;
    s.ToRight = true;
  } else if (std::abs(f.Left - t.Left) <= std::abs(f.Right - t.Right)) {
    left = std::min(f.Left, t.Left) - kLinkStub;
    width = std::max(f.Left, t.Left) - left;
    s.FromRight = s.ToRight = false;
  } else {
    left = std::min(f.Right, t.Right);
    width = std::max(f.Right, t.Right) + kLinkStub - left;
    s.FromRight = s.ToRight = true;
  }
  if (width < kLinkStub) {
    // The two stubs cross each other: the box spans both.
    left = left + width - kLinkStub;
    width = 2 * kLinkStub - width;
  }
  s.Bounds = {left - kLinkMarginX, top - kLinkMarginTop, left + width + kLinkMarginX, top + height + kLinkMarginBottom};
  auto edge = [&](const TzqRect& r, bool right, TzqPt& edgePoint, TzqPt& stubEnd) {
    // Shifts the box so that the top left corner of Bounds becomes the origin of the points.
    const TzqRect local = r.Moved(-s.Bounds.Left, -s.Bounds.Top);
    edgePoint = {right ? local.Right : local.Left, (local.Top + local.Bottom) / 2};
    stubEnd = {edgePoint.X + (right ? kLinkStub : -kLinkStub), edgePoint.Y};
  };
  edge(f, s.FromRight, s.Points[0], s.Points[1]);
  // The end box fills its points in reverse, so that the four run as one path: edge, stub end,
  // stub end, edge.
  edge(t, s.ToRight, s.Points[3], s.Points[2]);
  return s;
}

namespace {

bool Between(int v, int a, int b) {
  return v >= std::min(a, b) && v <= std::max(a, b);
}

// A sloped segment: the search for the nearest rounded point of the line runs along the
// longer axis by halving.
bool NearSloped(TzqPt a, TzqPt b, TzqPt p, int tolerance) {
  // Walking the longer axis keeps t1 and t2 apart, so the division in line() cannot be by zero.
  // This relies on FindSegment handling vertical, horizontal and zero-length segments itself.
  const bool alongX = std::abs(a.X - b.X) >= std::abs(a.Y - b.Y);
  const int t1 = alongX ? a.X : a.Y, t2 = alongX ? b.X : b.Y;
  const int v1 = alongX ? a.Y : a.X, v2 = alongX ? b.Y : b.X;
  const int pt = alongX ? p.X : p.Y, pv = alongX ? p.Y : p.X;
  // For a segment from (0, 0) to (10, 5), t = 4 gives 5 + (-6 * -5) / -10 = 2.
  auto line = [&](int t) { return std::nearbyint(v2 + static_cast<double>(t - t2) * (v1 - v2) / (t1 - t2)); };
  auto distance = [&](int t) { return std::abs(t - pt) + std::fabs(line(t) - pv); };
  int lo = std::min(t1, t2), hi = std::max(t1, t2);
  double d1 = 0;
  for (;;) {
    const int t = lo + (hi - lo) / 2;
    // With lo and hi at most one apart, t equals lo and the range can shrink no further. This pass
    // still measures t + 1, and the return after the loop judges that last neighbour.
    const bool last = t == lo;
    const double d = distance(t);
    if (d <= tolerance) return true;
    d1 = distance(t + 1);
    if (d1 >= d)
      hi = t;
    else
      lo = t;
    if (last) break;
  }
  return d1 <= tolerance;
}

}  // namespace

int FindSegment(const std::vector<TzqPt>& points, TzqPt p, int tolerance) {
  // Writing i + 1 on the left avoids the wrap of size() - 1 for an empty list. The first segment
  // in reach wins, so a point at a shared corner gives the lower index.
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const TzqPt a = points[i], b = points[i + 1];
    bool near;
    if (a.X == b.X)
      near = Between(p.Y, a.Y, b.Y) && std::abs(a.X - p.X) <= tolerance;
    else if (a.Y == b.Y)
      near = Between(p.X, a.X, b.X) && std::abs(a.Y - p.Y) <= tolerance;
    else
      near = NearSloped(a, b, p, tolerance);
    if (near) return static_cast<int>(i);
  }
  return -1;
}

// ---- Data source windows ----

TzqWindowPos SnapWindowPos(TzqWindowPos w, int currentWidth, int currentHeight, int gridStep, int scrollX,
                           int scrollY) {
  if (gridStep > 0) {
    // A resize from the left or top moves the edge back to the grid and adds the remainder to the
    // size, so the opposite edge stays put: x 23 and width 100 on a grid of 10 become 20 and 103.
    // A plain move keeps its size.
    const int rx = w.X % gridStep, ry = w.Y % gridStep;
    w.X -= rx;
    w.Y -= ry;
    if (w.Width != currentWidth) w.Width += rx;
    if (w.Height != currentHeight) w.Height += ry;
  }
  // Position plus scroll offset must not be negative, or the window could not be scrolled into
  // view. This comes after the snapping and wins over it: scrolled by 50, an X of -70 becomes -50.
  if (w.X + scrollX < 0) w.X = -scrollX;
  if (w.Y + scrollY < 0) w.Y = -scrollY;
  return w;
}

TzqRect CaptionButtonRect(const TzqRect& c, int k, int size) {
  // Buttons are counted from the right, and the third stands 2 pixels apart. With size 16 and a
  // right edge at 200 they span 184 to 200, 168 to 184 and 150 to 166.
  const int gap = k == 2 ? 1 : 0;
  TzqRect r;
  r.Right = c.Right - k * size - 2 * gap;
  r.Left = r.Right - size;
  r.Top = c.Top + 1;
  r.Bottom = c.Top + size + 1;
  return r;
}

TzqRect CaptionIconRect(const TzqRect& c, int size) {
  return {c.Left, c.Top + 1, c.Left + size, c.Top + size + 1};
}

int HitTestCaption(TzqPt p, const TzqRect& caption, bool derivedTable, bool hasIcon, int size) {
  // Buttons are tested before the icon, so they win where a narrow caption makes them overlap.
  // Without a derived table the third button's place counts as plain caption.
  if (CaptionButtonRect(caption, 0, size).Contains(p)) return htClose;
  if (CaptionButtonRect(caption, 1, size).Contains(p)) return htMinButton;
  if (derivedTable && CaptionButtonRect(caption, 2, size).Contains(p)) return htMaxButton;
  if (hasIcon && CaptionIconRect(caption, size).Contains(p)) return htMenu;
  return htCaption;
}

int HitTestWindow(TzqPt p, int width, int height, int frame, const TzqRect& caption, bool derivedTable, bool hasIcon,
                  int size) {
  if (p.X < 0 || p.Y < 0 || p.X >= width || p.Y >= height) return htNowhere;
  // Corners are a little larger than the frame so that they can be caught.
  const int grip = std::max(frame, 3), corner = grip + 4;
  const bool left = p.X < grip, right = p.X >= width - grip, top = p.Y < grip, bottom = p.Y >= height - grip;
  const bool nearLeft = p.X < corner, nearRight = p.X >= width - corner;
  const bool nearTop = p.Y < corner, nearBottom = p.Y >= height - corner;
  // Corners have to come before the sides, since a point in a corner also satisfies a side test.
  if ((top && nearLeft) || (left && nearTop)) return htTopLeft;
  if ((top && nearRight) || (right && nearTop)) return htTopRight;
  if ((bottom && nearLeft) || (left && nearBottom)) return htBottomLeft;
  if ((bottom && nearRight) || (right && nearBottom)) return htBottomRight;
  if (left) return htLeft;
  if (right) return htRight;
  if (top) return htTop;
  if (bottom) return htBottom;
  if (p.Y < caption.Bottom) return HitTestCaption(p, caption, derivedTable, hasIcon, size);
  return htClient;
}

int CollapsedHeight(int frame, int captionHeight, int listBorder, int itemHeight) {
  return frame + captionHeight + 2 * listBorder + itemHeight + frame;
}

TzqCollapse ToggleCollapse(int height, int collapsedHeight, int restoreHeight) {
  // From 200 with a collapsed height of 40 this gives 40 and remembers 200; the next call goes
  // back to 200. If the remembered height is no larger than the collapsed one, the height stays
  // and the last value is true.
  if (height != collapsedHeight) return {collapsedHeight, height, false};
  if (collapsedHeight < restoreHeight) return {restoreHeight, restoreHeight, false};
  return {height, restoreHeight, true};
}

int FitClientHeight(int itemsHeight, int maxTableHeight) {
  // A maximum of 0 or less means no limit.
  return maxTableHeight > 0 && maxTableHeight < itemsHeight ? maxTableHeight : itemsHeight;
}

// ---- Work area ----

TzqPt ScrollExtent(const std::vector<TzqRect>& windows, int margin) {
  TzqPt e;
  for (const TzqRect& r : windows) {
    e.X = std::max(e.X, r.Right);
    e.Y = std::max(e.Y, r.Bottom);
  }
  return {e.X + margin, e.Y + margin};
}

TzqWheelBar WheelBar(bool shift, bool otherModifiers, bool verticalVisible, bool horizontalVisible) {
  // Any other modifier wins over Shift. A hidden bar gives None; the wheel does not switch to the
  // other bar.
  if (otherModifiers) return TzqWheelBar::None;
  if (shift) return horizontalVisible ? TzqWheelBar::Horizontal : TzqWheelBar::None;
  return verticalVisible ? TzqWheelBar::Vertical : TzqWheelBar::None;
}

bool TileOrigin(int imageWidth, int imageHeight, int scrollX, int scrollY, TzqPt& origin) {
  if (imageWidth <= 0 || imageHeight <= 0) return false;
  auto start = [](int scroll, int size) {
    int s = -scroll % size;  // in (-size, size)
    // A positive remainder moves back by one tile, so the first tile starts at or before 0 and
    // leaves no gap: for a size of 50, a scroll of 130 and one of -20 both give -30.
    if (s > 0) s -= size;
    return s;
  };
  origin = {start(scrollX, imageWidth), start(scrollY, imageHeight)};
  return true;
}

// ---- Union navigation ----

std::vector<TzqRect> LayoutNavBar(const std::vector<TzqNavItem>& items, const TzqRect& area) {
  // The result has one entry per item, so the indexes match. A hidden item keeps its default
  // rectangle and takes up no width.
  std::vector<TzqRect> out(items.size());
  int x = area.Left;
  for (size_t i = 0; i < items.size(); ++i) {
    const TzqNavItem& it = items[i];
    if (!it.Visible) continue;
    int top, height = it.Height;
    switch (it.Kind) {
      case TzqNavKind::LeftBracket:
      case TzqNavKind::RightBracket:
        top = area.Top;
        height = area.Height();
        break;
      case TzqNavKind::Operator:
        top = (area.Bottom - area.Top - it.Height) / 2;
        break;
      default:
        top = area.Top;
    }
    out[i] = {x, top, x + it.Width, top + height};
    x += it.Width;
  }
  return out;
}

int NavBarWidth(const std::vector<TzqNavItem>& items) {
  int w = 3;
  for (const TzqNavItem& it : items)
    if (it.Visible) w += it.Width;
  return w;
}

TzqPt PlaceNavBar(const TzqRect& r, int width, int height, TzqNavBarPos pos) {
  const bool right = pos == TzqNavBarPos::unbTopRight || pos == TzqNavBarPos::unbBottomRight;
  const bool bottom = pos == TzqNavBarPos::unbBottomRight || pos == TzqNavBarPos::unbBottomLeft;
  return {right ? r.Right - width : r.Left, bottom ? r.Bottom - height : r.Top};
}

TzqRect WorkAreaRect(const TzqRect& client, bool verticalVisible, bool horizontalVisible, int scrollBarWidth,
                     int scrollBarHeight) {
  TzqRect r = client;
  if (!verticalVisible) r.Right -= scrollBarWidth;
  if (!horizontalVisible) r.Bottom -= scrollBarHeight;
  return r;
}

bool DragStarts(TzqPt pressed, TzqPt now) {
  // Each axis is judged alone and the limit itself does not count: 4 pixels are still a click, 5
  // start the drag.
  return std::abs(now.X - pressed.X) > 4 || std::abs(now.Y - pressed.Y) > 4;
}

// ---- Columns pane ----

int ClampColumnsPaneHeight(int value, int builderHeight) {
  // A pane dragged below 60 closes instead of staying as a sliver. In a builder 800 high, 50 gives
  // 0, 500 stays and 700 is cut to 600.
  if (value < 60) return 0;
  const int most = builderHeight * 6 / 8;
  return value > most ? most : value;
}

int ColumnsPaneHeight(int defaultHeight, int builderHeight) {
  // A default of 0 means that none is set, and the pane then takes three eighths: 300 of 800.
  return defaultHeight != 0 ? defaultHeight : builderHeight * 3 / 8;
}

int FitColumnsPaneHeight(int defaultHeight, int builderHeight, int contentHeight) {
  const int base = ColumnsPaneHeight(defaultHeight, builderHeight);
  // Content can enlarge the pane up to half the builder but never shrink it. With height 800 and a
  // base of 300, content of 100, 350 and 1000 gives 300, 350 and 400.
  return std::max(base, std::min(contentHeight, builderHeight / 2));
}

int ClampGridSize(int value) {
  return std::clamp(value, 0, 100);
}
