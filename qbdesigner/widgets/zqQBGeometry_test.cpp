/*
 * Checks the diagram geometry against literal pixel results, with no window or event loop. Larger
 * tests run a table of cases through one function and stream the case name into a failure, so the
 * failing row is known although the loop goes on. The functions take their whole input as
 * arguments and the tests share no state, so they can run in any order. Only the collapse test
 * feeds one result into the next call. Many cases come in pairs on either side of a limit, so
 * changing a tolerance, margin or rounding rule shows up here.
 */
#include "zqQBGeometry.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// A row of a window: the window's whole width and a 16-pixel row.
TzqRect Row(int left, int right, int top = 100) {
  // Bottom is exclusive, so the row's middle, where a link line attaches, is top + 8: 108 for the
  // default top.
  return {left, top, right, top + 16};
}

}  // namespace

// Covers the choice of sides and the horizontal extent, which must include the stub ends as well
// as the edges. With a 10-pixel gap the stubs run from 100 to 116 and from 110 back to 94, so the
// box is 94 to 116, 22 wide. Across the wide gap the stubs end at 116 and 184, inside the edges,
// and add nothing. When the left and right edges are equally close, as in the last case, the left
// side wins.
TEST(LinkShape, SidesAndBoxOfTwoWindows) {
  struct {
    const char* name;
    TzqRect from, to;
    bool fromRight, toRight;
    int boxLeft, boxWidth;  // before the margins
  } cases[] = {
      {"from wholly left, wide gap", Row(0, 100), Row(200, 300), true, false, 100, 100},
      {"10-pixel gap: both stubs cross", Row(0, 100), Row(110, 210), true, false, 94, 22},
      {"to wholly left", Row(300, 400), Row(0, 100), false, true, 100, 200},
      {"overlapping, left edges closer", Row(100, 300), Row(105, 340, 200), false, false, 84, 21},
      {"overlapping, right edges closer", Row(100, 300), Row(140, 305, 200), true, true, 300, 21},
      {"same window width, left edges equal", Row(100, 300), Row(100, 300, 200), false, false, 84, 16},
  };
  for (auto& c : cases) {
    const TzqLinkShape s = ComputeLinkShape(c.from, c.to);
    EXPECT_EQ(s.FromRight, c.fromRight) << c.name;
    EXPECT_EQ(s.ToRight, c.toRight) << c.name;
    // The table holds the box without margins, so one margin is added back to the left and two are
    // taken off the width.
    EXPECT_EQ(s.Bounds.Left + kLinkMarginX, c.boxLeft) << c.name;
    EXPECT_EQ(s.Bounds.Width() - 2 * kLinkMarginX, c.boxWidth) << c.name;
    // The box spans both rows, with room above for the marks.
    EXPECT_EQ(s.Bounds.Top, std::min(c.from.Top, c.to.Top) - kLinkMarginTop) << c.name;
    EXPECT_EQ(s.Bounds.Bottom, std::max(c.from.Bottom, c.to.Bottom) + kLinkMarginBottom) << c.name;
  }
}

TEST(LinkShape, PointsLeaveTheEdgesByTheStub) {
  // Bounds starts at 100 - 4 = 96 and 100 - 20 = 80, so the first point is stored as (4, 28).
  // Subtracting ox and oy keeps the expected values readable in the rows' own coordinates.
  const TzqLinkShape s = ComputeLinkShape(Row(0, 100, 100), Row(200, 300, 151));
  const int ox = s.Bounds.Left, oy = s.Bounds.Top;
  EXPECT_EQ(s.Points[0], (TzqPt{100 - ox, 108 - oy}));  // middle of the from row, right edge
  EXPECT_EQ(s.Points[1], (TzqPt{116 - ox, 108 - oy}));
  EXPECT_EQ(s.Points[2], (TzqPt{184 - ox, 159 - oy}));  // (151 + 167) / 2
  EXPECT_EQ(s.Points[3], (TzqPt{200 - ox, 159 - oy}));
}

TEST(LinkHitTest, SegmentsAndTolerance) {
  // The points make a horizontal, a vertical and a sloped segment, numbered 0 to 2. The slope is
  // 21 / 84, so at x = 58 the line lies at y = 50.5: y = 56 hits, and y = 57 misses as long as the
  // half is not rounded up. The tolerance widens a horizontal segment sideways but does not
  // lengthen it, hence the miss at (-2, 0).
  const std::vector<TzqPt> line = {{0, 0}, {16, 0}, {16, 40}, {100, 61}};
  struct {
    const char* name;
    TzqPt p;
    int segment;
  } cases[] = {
      {"on the first stub", {8, 0}, 0},
      {"6 beside a horizontal segment", {8, 6}, 0},
      {"7 beside a horizontal segment", {8, 7}, -1},
      {"past the end of a horizontal segment", {-2, 0}, -1},
      {"6 beside a vertical segment", {22, 20}, 1},
      {"7 beside a vertical segment", {23, 20}, -1},
      {"corner belongs to the first segment", {16, 0}, 0},
      {"on the sloped segment", {58, 50}, 2},
      {"city block 6 from the sloped segment", {58, 56}, 2},
      {"city block 7 from the sloped segment", {58, 57}, -1},
      {"far away", {300, 300}, -1},
  };
  for (auto& c : cases) EXPECT_EQ(FindSegment(line, c.p, kLinkHitTolerance), c.segment) << c.name;
  // A steep segment is searched along y.
  EXPECT_EQ(FindSegment({{0, 0}, {10, 100}}, {5, 50}, 6), 0);
  // At y = 50 the line is at x = 5, so x = 12 is 7 away.
  EXPECT_EQ(FindSegment({{0, 0}, {10, 100}}, {12, 50}, 6), -1);
  // A single point forms no segment, so even an exact match finds nothing.
  EXPECT_EQ(FindSegment({{5, 5}}, {5, 5}, 6), -1);
}

// A size differing from the current one marks a resize. Sizing from the left to X 11, width 99 has
// its right edge at 110; snapping X to 10 must therefore widen it to 100. Snapping comes before
// the origin limit: -7 on grid 5 becomes -5, which is raised to 0 in an unscrolled view but stays
// when scrolled by 30, where the origin lies at -30.
TEST(WindowSnapping, GridAndOrigin) {
  struct {
    const char* name;
    TzqWindowPos wanted;
    int width, height, grid, scrollX, scrollY;
    TzqWindowPos result;
  } cases[] = {
      {"move to 7 on grid 5", {7, 13, 100, 80}, 100, 80, 5, 0, 0, {5, 10, 100, 80}},
      {"negative x moves towards 0, then the origin", {-7, 10, 100, 80}, 100, 80, 5, 0, 0, {0, 10, 100, 80}},
      {"negative x in a scrolled view", {-7, 10, 100, 80}, 100, 80, 5, 30, 0, {-5, 10, 100, 80}},
      {"beyond the scrolled origin", {-40, -40, 100, 80}, 100, 80, 0, 30, 20, {-30, -20, 100, 80}},
      {"sizing from the left keeps the right edge", {11, 20, 99, 80}, 100, 80, 2, 0, 0, {10, 20, 100, 80}},
      {"sizing from the top keeps the bottom edge", {20, 33, 100, 77}, 100, 80, 2, 0, 0, {20, 32, 100, 78}},
      {"no snapping", {7, 13, 100, 80}, 100, 80, 0, 0, 0, {7, 13, 100, 80}},
      {"no snapping, still kept inside", {-3, -1, 100, 80}, 100, 80, 0, 0, 0, {0, 0, 100, 80}},
  };
  for (auto& c : cases)
    EXPECT_EQ(SnapWindowPos(c.wanted, c.width, c.height, c.grid, c.scrollX, c.scrollY), c.result) << c.name;
}

TEST(WindowFrame, CaptionButtonsAndHitCodes) {
  // A 200 x 150 window with a 4-pixel frame and a 18-pixel caption.
  const TzqRect caption{4, 4, 196, 22};
  EXPECT_EQ(CaptionButtonRect(caption, 0), (TzqRect{182, 5, 196, 19}));
  EXPECT_EQ(CaptionButtonRect(caption, 1), (TzqRect{168, 5, 182, 19}));
  // Button 2 ends at 166, two pixels short of button 1, while buttons 0 and 1 touch at 182.
  EXPECT_EQ(CaptionButtonRect(caption, 2), (TzqRect{152, 5, 166, 19}));
  struct {
    const char* name;
    TzqPt p;
    bool derived, icon;
    int code;
  } cases[] = {
      {"close", {190, 10}, false, false, htClose},
      {"collapse", {170, 10}, false, false, htMinButton},
      {"third button of a derived table", {160, 10}, true, false, htMaxButton},
      {"a table has no third button: caption", {160, 10}, false, false, htCaption},
      {"icon of a kind with an image", {8, 10}, false, true, htMenu},
      {"no image: caption", {8, 10}, false, false, htCaption},
      {"caption text", {80, 12}, false, true, htCaption},
      {"client area", {80, 60}, false, true, htClient},
      {"left edge", {1, 70}, false, true, htLeft},
      {"right edge", {198, 70}, false, true, htRight},
      {"bottom edge", {100, 148}, false, true, htBottom},
      {"top edge", {100, 1}, false, true, htTop},
      {"bottom right corner", {197, 147}, false, true, htBottomRight},
      {"top left corner", {2, 2}, false, true, htTopLeft},
      {"outside", {250, 70}, false, true, htNowhere},
  };
  for (auto& c : cases) EXPECT_EQ(HitTestWindow(c.p, 200, 150, 4, caption, c.derived, c.icon), c.code) << c.name;
}

TEST(WindowFrame, CollapseRestoreAndFit) {
  // Caption and row take 36 of the 40 pixels; the frame and list border take the other 4.
  const int collapsed = CollapsedHeight(1, 18, 1, 18);
  EXPECT_EQ(collapsed, 40);
  // Collapse remembers the height; restore goes back to it.
  TzqCollapse c = ToggleCollapse(150, collapsed, 0);
  EXPECT_EQ(c.Height, collapsed);
  EXPECT_EQ(c.RestoreHeight, 150);
  // The function keeps no state: the caller must hand back RestoreHeight, and a height equal to
  // the collapsed one is what marks the window as collapsed.
  c = ToggleCollapse(c.Height, collapsed, c.RestoreHeight);
  EXPECT_EQ(c.Height, 150);
  EXPECT_FALSE(c.Autofit);
  // A window made collapsed has nothing larger to go back to: it fits its fields.
  c = ToggleCollapse(collapsed, collapsed, collapsed);
  EXPECT_TRUE(c.Autofit);
  EXPECT_EQ(FitClientHeight(300, 0), 300);
  EXPECT_EQ(FitClientHeight(300, 120), 120);
  EXPECT_EQ(FitClientHeight(100, 120), 100);
}

TEST(WorkArea, ExtentWheelAndTiles) {
  // Without windows the extent is the margin alone.
  EXPECT_EQ(ScrollExtent({}, 8), (TzqPt{8, 8}));
  EXPECT_EQ(ScrollExtent({{10, 10, 170, 110}, {600, 40, 760, 300}}, 8), (TzqPt{768, 308}));
  // Moving the far window back shrinks the extent.
  EXPECT_EQ(ScrollExtent({{10, 10, 170, 110}, {200, 40, 360, 300}}, 8), (TzqPt{368, 308}));

  EXPECT_EQ(WheelBar(false, false, true, true), TzqWheelBar::Vertical);
  EXPECT_EQ(WheelBar(true, false, true, true), TzqWheelBar::Horizontal);
  EXPECT_EQ(WheelBar(true, true, true, true), TzqWheelBar::None);     // Shift with Ctrl
  EXPECT_EQ(WheelBar(false, true, true, true), TzqWheelBar::None);    // Ctrl alone
  // A plain turn is not passed on to the horizontal bar, although that one is visible.
  EXPECT_EQ(WheelBar(false, false, false, true), TzqWheelBar::None);  // everything fits

  TzqPt o;
  ASSERT_TRUE(TileOrigin(100, 100, 35, 80, o));
  EXPECT_EQ(o, (TzqPt{-35, -80}));
  // The start -70 moves right by two tiles of 30 to -10, within (-30, 0].
  ASSERT_TRUE(TileOrigin(30, 50, 70, 0, o));
  EXPECT_EQ(o, (TzqPt{-10, 0}));
  // A picture without width or height has no tiles, whatever the scroll position.
  EXPECT_FALSE(TileOrigin(0, 50, 70, 10, o));
  // The size has to be checked before any arithmetic, since negating INT_MIN overflows an int and
  // a remainder by zero is undefined.
  EXPECT_FALSE(TileOrigin(40, 0, INT_MAX, INT_MIN, o));
}

TEST(UnionNavBar, LayoutWidthAndCorner) {
  // Button, operator, "(", button, operator, button, ")" in a 24-pixel bar.
  const std::vector<TzqNavItem> items = {{TzqNavKind::Operator, false, 16, 16},  {TzqNavKind::Button, true, 22, 22},
                                         {TzqNavKind::Operator, true, 16, 16},   {TzqNavKind::LeftBracket, true, 10, 5},
                                         {TzqNavKind::Operator, false, 16, 16},  {TzqNavKind::Button, true, 22, 22},
                                         {TzqNavKind::Operator, true, 16, 16},   {TzqNavKind::Button, true, 22, 22},
                                         {TzqNavKind::RightBracket, true, 10, 5}};
  // The result has one rectangle per item, hidden ones included, so its indexes match those of
  // items. The last bracket starts at 22 + 16 + 10 + 22 + 16 + 22 = 108.
  const std::vector<TzqRect> r = LayoutNavBar(items, {0, 0, 200, 24});
  EXPECT_EQ(r[1], (TzqRect{0, 0, 22, 22}));
  EXPECT_EQ(r[2], (TzqRect{22, 4, 38, 20}));  // centred vertically
  EXPECT_EQ(r[3], (TzqRect{38, 0, 48, 24}));  // brackets take the whole height
  EXPECT_EQ(r[5], (TzqRect{48, 0, 70, 22}));
  EXPECT_EQ(r[8], (TzqRect{108, 0, 118, 24}));
  EXPECT_EQ(NavBarWidth(items), 3 + 22 + 16 + 10 + 22 + 16 + 22 + 10);
  EXPECT_EQ(NavBarWidth({{TzqNavKind::Operator, false, 16, 16}, {TzqNavKind::Button, true, 22, 22}}), 25);

  const TzqRect area{10, 20, 410, 320};
  EXPECT_EQ(PlaceNavBar(area, 50, 24, TzqNavBarPos::unbTopRight), (TzqPt{360, 20}));
  EXPECT_EQ(PlaceNavBar(area, 50, 24, TzqNavBarPos::unbTopLeft), (TzqPt{10, 20}));
  EXPECT_EQ(PlaceNavBar(area, 50, 24, TzqNavBarPos::unbBottomRight), (TzqPt{360, 296}));
  EXPECT_EQ(PlaceNavBar(area, 50, 24, TzqNavBarPos::unbBottomLeft), (TzqPt{10, 296}));
  // Room for hidden scroll bars is kept, so the bar stays put when they come and go.
  EXPECT_EQ(WorkAreaRect({0, 0, 400, 300}, false, false, 15, 15), (TzqRect{0, 0, 385, 285}));
  EXPECT_EQ(WorkAreaRect({0, 0, 385, 285}, true, true, 15, 15), (TzqRect{0, 0, 385, 285}));

  // The axes are tested separately: 4 pixels on both at once is still no drag.
  EXPECT_FALSE(DragStarts({10, 10}, {14, 14}));
  EXPECT_TRUE(DragStarts({10, 10}, {15, 10}));
  EXPECT_TRUE(DragStarts({10, 10}, {10, 5}));
}

TEST(ColumnsPane, Heights) {
  EXPECT_EQ(ClampColumnsPaneHeight(59, 280), 0);
  EXPECT_EQ(ClampColumnsPaneHeight(100, 280), 100);
  // 6/8 of 280 is 210.
  EXPECT_EQ(ClampColumnsPaneHeight(500, 280), 210);
  EXPECT_EQ(ColumnsPaneHeight(0, 400), 150);
  EXPECT_EQ(ColumnsPaneHeight(120, 400), 120);
  // Grown for the grid's rows up to half of the builder, never below the default.
  EXPECT_EQ(FitColumnsPaneHeight(0, 400, 100), 150);
  EXPECT_EQ(FitColumnsPaneHeight(0, 400, 180), 180);
  EXPECT_EQ(FitColumnsPaneHeight(0, 400, 500), 200);
  // The default outranks the limit of half the builder: 250 stays although half is 200.
  EXPECT_EQ(FitColumnsPaneHeight(250, 400, 500), 250);
  EXPECT_EQ(ClampGridSize(-5), 0);
  EXPECT_EQ(ClampGridSize(150), 100);
}
