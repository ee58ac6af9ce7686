#pragma once
// The geometry of the query builder's diagram, free of widgets so that it is tested without
// painting: where a link line runs between two field rows and whether a point hits it, how a
// data source window snaps to the grid and stays inside the work area, its caption buttons
// and the parts of its frame a point falls on, collapsing it, the work area's scroll ranges,
// background tiles and wheel, the union navigation bar's layout and corner, and the sizes of
// the columns pane. Coordinates are integer pixels; a rectangle's Right and Bottom lie just
// outside it (Right = Left + width). Any thread.
#include <cstdint>
#include <vector>

struct TzqPt {
  int X = 0, Y = 0;
  bool operator==(const TzqPt& o) const { return X == o.X && Y == o.Y; }
};

struct TzqRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool Contains(TzqPt p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
  TzqRect Moved(int dx, int dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
  bool operator==(const TzqRect& o) const {
    return Left == o.Left && Top == o.Top && Right == o.Right && Bottom == o.Bottom;
  }
};

// ---- Link lines ----

// Length of the horizontal stub that leaves a window, and the margins of the line's box
// (left and right, above for the cardinality marks, below).
constexpr int kLinkStub = 16;
constexpr int kLinkMarginX = 4, kLinkMarginTop = 20, kLinkMarginBottom = 4;
// How near a point must be to the line to hit it.
constexpr int kLinkHitTolerance = 6;

struct TzqLinkShape {
  TzqRect Bounds;          // the line's box with its margins, in the coordinates of F and T
  bool FromRight = false;  // the line leaves the from window at its right edge
  bool ToRight = false;    // the line enters the to window at its right edge
  TzqPt Points[4];         // from edge, from stub end, to stub end, to edge; relative to Bounds
};

// The line between the from row F and the to row T, each spanning its window's whole width
// and the row's height: a window wholly left of the other leaves to the right and the other
// to the left; overlapping windows both leave on the side whose edges lie closer together.
TzqLinkShape ComputeLinkShape(const TzqRect& from, const TzqRect& to);

// The index of the first segment of the polyline that the point is near (within the
// tolerance; city-block distance on a sloped segment), -1 when none.
int FindSegment(const std::vector<TzqPt>& points, TzqPt p, int tolerance);

// ---- Data source windows ----

// A window being moved or sized to (X, Y, Width, Height), now Width x Height large: snapped
// to the grid step (0: no snapping; the remainder of a negative coordinate moves it towards
// 0), a resize from the left or top keeping the opposite edge; then kept right of and below
// the work area's origin, whose scroll position is given.
struct TzqWindowPos {
  int X, Y, Width, Height;
  bool operator==(const TzqWindowPos& o) const {
    return X == o.X && Y == o.Y && Width == o.Width && Height == o.Height;
  }
};
TzqWindowPos SnapWindowPos(TzqWindowPos wanted, int currentWidth, int currentHeight, int gridStep, int scrollX,
                           int scrollY);
// The grid step of the windows: the grid size when snapping is on, 0 when off.
inline int GridStep(bool snapToGrid, int gridSize) {
  return snapToGrid ? gridSize : 0;
}

// Hit codes of a window's parts.
enum TzqHitCode : int {
  htNowhere = 0,
  htClient = 1,
  htCaption = 2,
  htMenu = 5,
  htMinButton = 8,
  htMaxButton = 9,
  htLeft = 10,
  htRight = 11,
  htTop = 12,
  htTopLeft = 13,
  htTopRight = 14,
  htBottom = 15,
  htBottomLeft = 16,
  htBottomRight = 17,
  htClose = 20
};

// Side length of a caption button.
constexpr int kCaptionButtonSize = 14;
// Caption button k (0 close, 1 collapse or restore, 2 open the derived table, drawn with one
// pixel more gap) inside the caption rectangle C.
TzqRect CaptionButtonRect(const TzqRect& caption, int k, int size = kCaptionButtonSize);
TzqRect CaptionIconRect(const TzqRect& caption, int size = kCaptionButtonSize);
// What a point of the caption bar is: close, collapse, the derived-table button (only for
// a derived table), the icon (only when the source's kind has an image) or the caption.
int HitTestCaption(TzqPt p, const TzqRect& caption, bool derivedTable, bool hasIcon, int size = kCaptionButtonSize);
// What a point of a window (window coordinates) is: a sizing edge or corner within the frame,
// else the caption bar (refined by HitTestCaption), else the client area; nowhere outside.
int HitTestWindow(TzqPt p, int width, int height, int frame, const TzqRect& caption, bool derivedTable, bool hasIcon,
                  int size = kCaptionButtonSize);

// The height of a collapsed window: frame and caption above, one field row, frame below.
int CollapsedHeight(int frame, int captionHeight, int listBorder, int itemHeight);
// Collapse or restore: a window that is not collapsed remembers its height and collapses; a
// collapsed one goes back to the remembered height when that is larger, else it fits its
// fields (Autofit true).
struct TzqCollapse {
  int Height;
  int RestoreHeight;
  bool Autofit;
};
TzqCollapse ToggleCollapse(int height, int collapsedHeight, int restoreHeight);
// The client height that shows every field, limited by the builder's maximum (0: none).
int FitClientHeight(int itemsHeight, int maxTableHeight);

// ---- Work area ----

// The extent the work area scrolls over: from its origin to the farthest right and bottom
// edge of the given windows, plus the margin.
TzqPt ScrollExtent(const std::vector<TzqRect>& windows, int margin);
// Which scroll bar a wheel turn moves: none modifier the vertical one, Shift alone the
// horizontal one, anything else none; a hidden bar is not moved.
enum class TzqWheelBar { None, Vertical, Horizontal };
TzqWheelBar WheelBar(bool shift, bool otherModifiers, bool verticalVisible, bool horizontalVisible);
// The offset of the first background tile at the top-left of the visible area, scrolled by
// (scrollX, scrollY): the tiles start at (-scrollX, -scrollY) and repeat by the image size,
// so the offset is that start moved right and down by whole tiles into (-w, 0] x (-h, 0].
// An image of zero width or height has no tiles (false).
bool TileOrigin(int imageWidth, int imageHeight, int scrollX, int scrollY, TzqPt& origin);

// ---- Union navigation ----

enum class TzqNavKind { Operator, Button, LeftBracket, RightBracket };
struct TzqNavItem {
  TzqNavKind Kind;
  bool Visible;
  int Width, Height;
};
// Places the bar's controls in display order from the rectangle's left: brackets take the
// whole height, operators are centred vertically, buttons sit at the top; hidden controls
// take no room. The rectangles of the visible items (empty for hidden ones).
std::vector<TzqRect> LayoutNavBar(const std::vector<TzqNavItem>& items, const TzqRect& area);
// 3 plus the widths of the visible controls.
int NavBarWidth(const std::vector<TzqNavItem>& items);
enum class TzqNavBarPos : uint8_t { unbTopRight, unbTopLeft, unbBottomRight, unbBottomLeft };
// Top-left corner of a w x h bar in the named corner of the rectangle.
TzqPt PlaceNavBar(const TzqRect& area, int width, int height, TzqNavBarPos pos);
// The work area's client rectangle with room kept for the scroll bars that are hidden.
TzqRect WorkAreaRect(const TzqRect& client, bool verticalVisible, bool horizontalVisible, int scrollBarWidth,
                     int scrollBarHeight);
// A press followed by a move starts dragging a union button beyond 4 pixels either way.
bool DragStarts(TzqPt pressed, TzqPt now);

// ---- Columns pane ----

// The stored default height: below 60 is 0 (automatic), above 6/8 of the builder's height
// is cut to it.
int ClampColumnsPaneHeight(int value, int builderHeight);
// The height of a new pane: the default, or 3/8 of the builder's height when it is 0.
int ColumnsPaneHeight(int defaultHeight, int builderHeight);
// The height of a pane the user has not sized: the pane's default height, grown to show the
// grid's content (its header and every row) up to half of the builder's height.
int FitColumnsPaneHeight(int defaultHeight, int builderHeight, int contentHeight);
// A grid size kept between 0 and 100.
int ClampGridSize(int value);
