#pragma once
// The widget-free part of the query builder's control bases: the splitter's attach,
// collapse and expand rules over the geometry of the panel it resizes, and the sizes the
// check list, caption bar and page control compute. The designer's widgets hold one of
// these and copy the geometry to and from their toolkit. Used by the UI thread only.
#include <cstdint>

enum class TzqAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight };

// Position and size of a panel or control, in the parent's coordinates.
struct TzqGeometry {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};

// A splitter's logic without widgets: the panel it resizes (not owned), collapsing it and
// restoring its saved size. The form that holds both owns it; the GUI thread.
class TzqSplitterBase {
 public:
  TzqGeometry Bounds;  // the splitter's own geometry
  TzqAlign Align = TzqAlign::alLeft;
  TzqGeometry* BoundPanel = nullptr;  // the panel it resizes; not owned
  int SavedSize = 0;                  // 0: nothing saved

  void AttachToLeft(TzqGeometry& panel);
  void AttachToRight(TzqGeometry& panel);
  void AttachToBottom(TzqGeometry& panel);
  // Width when aligned left or right, else height.
  void SetThickness(int value);
  // Remembers the panel's size and shrinks it to 0 (nothing when it already is 0).
  void Collapse();
  // Restores the remembered size, 30 when none was remembered (only a panel of size 0).
  void Expand();

 private:
  bool Horizontal() const { return Align == TzqAlign::alLeft || Align == TzqAlign::alRight; }
};

// Height that shows every item of a check list: count * item height + 2 * border + 4.
int CheckListItemsHeight(int itemCount, int itemHeight, int borderWidth);
// A double click reaches the list only to the right of the check box.
bool CheckListPassesDoubleClick(int clickX, int checkBoxWidth);
// The caption bar of a data source window in window coordinates.
TzqGeometry CaptionRect(int windowWidth, int frameWidth, int frameHeight, int smallCaptionHeight);
// The width the tree panels add next to the page control.
constexpr int kPageControlFrameWidth = 4;
