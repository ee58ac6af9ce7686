/*
 * Checks the splitter's collapse, expand and attach rules and the size formulas on small numbers
 * that can be worked out by hand.
 */
#include "zqQBControls.h"

#include <gtest/gtest.h>

TEST(TzqSplitterBase, CollapseAndExpandInEveryDirection) {
  for (TzqAlign align : {TzqAlign::alLeft, TzqAlign::alRight, TzqAlign::alTop, TzqAlign::alBottom}) {
    // Width and height differ, so that a collapse along the wrong axis shows.
    TzqGeometry panel{10, 20, 120, 80};
    TzqSplitterBase s;
    s.BoundPanel = &panel;
    s.Align = align;
    const bool horizontal = align == TzqAlign::alLeft || align == TzqAlign::alRight;
    s.Collapse();
    EXPECT_EQ(horizontal ? panel.Width : panel.Height, 0);
    s.Collapse();  // already collapsed: the saved size stays
    s.Expand();
    EXPECT_EQ(horizontal ? panel.Width : panel.Height, horizontal ? 120 : 80);
  }
  TzqGeometry empty{0, 0, 0, 0};
  TzqSplitterBase s;
  // The panel's size is 0 and nothing was saved, so Expand falls back to 30.
  s.AttachToLeft(empty);
  s.Expand();
  EXPECT_EQ(empty.Width, 30);
}

TEST(TzqSplitterBase, AttachAndSizes) {
  TzqGeometry panel{10, 20, 100, 50};
  TzqSplitterBase s;
  s.AttachToLeft(panel);
  EXPECT_EQ(s.Bounds.Left, 110);
  s.SetThickness(4);
  EXPECT_EQ(s.Bounds.Width, 4);
  s.AttachToBottom(panel);
  EXPECT_EQ(s.Bounds.Top, 19);
  s.SetThickness(5);
  EXPECT_EQ(s.Bounds.Height, 5);
  // 3 * 16 + 2 * 2 + 4 = 56.
  EXPECT_EQ(CheckListItemsHeight(3, 16, 2), 56);
  EXPECT_FALSE(CheckListPassesDoubleClick(12, 13));
  EXPECT_TRUE(CheckListPassesDoubleClick(14, 13));
  TzqGeometry cap = CaptionRect(200, 3, 4, 15);
  EXPECT_EQ(cap.Left, 3);
  // 3 + (200 - 2 * 3) = 197, which leaves the right frame's 3 free.
  EXPECT_EQ(cap.Left + cap.Width, 197);
  EXPECT_EQ(cap.Top + cap.Height, 19);
}
