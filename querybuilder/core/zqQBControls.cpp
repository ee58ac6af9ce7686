/*
 * Computes the splitter's place and the panel's size in plain integers. An attach call picks the
 * panel and the side, and the side decides whether thickness, collapse and expand work on the
 * width or the height.
 */
#include "zqQBControls.h"

void TzqSplitterBase::AttachToLeft(TzqGeometry& panel) {
  BoundPanel = &panel;
  Align = TzqAlign::alLeft;
  Bounds.Left = panel.Left + panel.Width;
}

void TzqSplitterBase::AttachToRight(TzqGeometry& panel) {
  BoundPanel = &panel;
  Align = TzqAlign::alRight;
  Bounds.Left = panel.Left - 1;
}

void TzqSplitterBase::AttachToBottom(TzqGeometry& panel) {
  BoundPanel = &panel;
  Align = TzqAlign::alBottom;
  Bounds.Top = panel.Top - 1;
}

void TzqSplitterBase::SetThickness(int value) {
  if (Horizontal())
    Bounds.Width = value;
  else
    Bounds.Height = value;
}

void TzqSplitterBase::Collapse() {
  if (!BoundPanel) return;
  int& size = Horizontal() ? BoundPanel->Width : BoundPanel->Height;
  // A second collapse must stop here, or it would save 0 and lose the size to restore.
  if (size == 0) return;
  SavedSize = size;
  size = 0;
}

void TzqSplitterBase::Expand() {
  if (!BoundPanel) return;
  int& size = Horizontal() ? BoundPanel->Width : BoundPanel->Height;
  if (size == 0) size = SavedSize ? SavedSize : 30;
}

int CheckListItemsHeight(int itemCount, int itemHeight, int borderWidth) {
  return itemCount * itemHeight + 2 * borderWidth + 4;
}

bool CheckListPassesDoubleClick(int clickX, int checkBoxWidth) {
  return clickX > checkBoxWidth;
}

TzqGeometry CaptionRect(int windowWidth, int frameWidth, int frameHeight, int smallCaptionHeight) {
  TzqGeometry g;
  g.Left = frameWidth;
  g.Top = frameHeight;
  // The frame is taken off both sides: a window of 200 with a frame of 3 leaves 194.
  g.Width = windowWidth - 2 * frameWidth;
  g.Height = smallCaptionHeight;
  return g;
}
