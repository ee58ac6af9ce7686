#pragma once
// The frames of the query builder widget: TzqPanel (a panel whose border is kept on chosen
// sides and drawn in the builder's border style), TzqSplitter (a splitter bar the user drags
// to size the panel it is attached to), the page control with one TzqQueryTabSheet per
// sub-query (the tab shows the active union member's page and the union navigation bar in
// a corner) and TzqUnionSubQueryTabSheet, the page of one union member: its work area on
// top, the columns pane below, a splitter between. The sheets are controls of the model's
// sub-queries and union members; they hold no query state. UI thread only.
#include <QWidget>
#include <functional>

#include "zqQBControlWidgets.h"
#include "zqQBGeometry.h"
#include "zqQBWidgetControl.h"

class QVBoxLayout;
class TzqSubQuery;
class TzqUnionSubQuery;
class TzqQueryBuilderWidget;
class TzqQueryBuilderWorkArea;
class TzqUnionNavBar;
enum class TzqBorderStyle : uint8_t;

class TzqPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TzqPanel(QWidget* parent = nullptr);
  // The one child that fills the panel inside its border.
  void SetClient(QWidget* child);
  QWidget* Client() const { return FClient; }
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int value);
  // No border space is kept on a side whose flag is off.
  void SetLeftBorderVisible(bool value);
  void SetRightBorderVisible(bool value);
  bool LeftBorderVisible() const { return FLeft; }
  bool RightBorderVisible() const { return FRight; }
  // The inner edge drawn inside the border: none, a single line, a lowered bevel, or a
  // line in the colour (ultra flat).
  enum class TFrame { None, Single, Lowered, Coloured };
  void SetFrame(TFrame frame, const QColor& colour = QColor());
  TFrame Frame() const { return FFrame; }
  // The frame of a border style.
  static TFrame FrameOf(TzqBorderStyle style);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void UpdateMargins();
  QVBoxLayout* FLayout;
  QWidget* FClient = nullptr;
  int FBorderWidth = 0;
  bool FLeft = true, FRight = true;
  TFrame FFrame = TFrame::None;
  QColor FFrameColour;
};

// A splitter bar between a panel and the rest: dragging it sizes the panel.
class TzqSplitter : public TzqSplitterWidget {
  Q_OBJECT
 public:
  explicit TzqSplitter(QWidget* parent = nullptr);
  // Told the panel's new width (or height) after every drag step.
  std::function<void(int)> OnResized;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool FDragging = false;
  QPoint FStart;
  int FStartSize = 0;
};

// The tabs of the sub-queries; choosing one makes its sub-query the current one.
class TzqQueryBuilderPageControl : public TzqPageControlBase {
  Q_OBJECT
 public:
  explicit TzqQueryBuilderPageControl(TzqQueryBuilderWidget& builder);

 private:
  TzqQueryBuilderWidget& FBuilder;
};

// The tab of one sub-query.
class TzqQueryTabSheet : public QWidget, public TzqWidgetControl, public IzqControl, public IzqSubQueryControl {
  Q_OBJECT
 public:
  TzqQueryTabSheet(TzqSubQuery& subQuery, TzqQueryBuilderWidget& builder);
  ~TzqQueryTabSheet() override;
  TzqSubQuery& SubQuery() const { return FSubQuery; }
  TzqUnionNavBar* UnionNavBar() const { return FNavBar; }
  QString Caption() const;

  QObject* ControlObject() override { return this; }
  void DetachControl() override;
  void SetControlVisible(bool) override {}
  void UpdateFromOwner(TzqQueryBuilderControlOwner& owner) override;
  void Activate() override;
  void SetCaption(const std::string& caption) override;
  void RealignUnionNavBar() override;
  // Lays the member pages over the whole sheet and puts the bar into its corner.
  void AlignControls();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  TzqSubQuery& FSubQuery;
  TzqQueryBuilderWidget& FBuilder;
  TzqUnionNavBar* FNavBar;
  QString FCaption;
};

class TzqUnionSubQueryTabSheet : public TzqPanel,
                                 public TzqWidgetControl,
                                 public IzqControl,
                                 public IzqUnionSubQueryControl {
  Q_OBJECT
 public:
  TzqUnionSubQueryTabSheet(TzqUnionSubQuery& member, TzqQueryBuilderWidget& builder, QWidget* parent);
  TzqUnionSubQuery& Member() const { return FMember; }
  TzqQueryBuilderWorkArea* WorkArea() const { return FWorkArea; }
  // The panel the columns grid goes into.
  QWidget* ColumnsPane() const { return FColumnsPane; }
  TzqSplitter* ColumnsSplitter() const { return FSplitter; }
  // Until the user moves the splitter, the columns pane shows the grid's rows (up to half of
  // the builder's height, never less than the default split).
  void FitColumnsPane();
  // The work area's visible rectangle in the tab sheet's coordinates, keeping room for
  // both scroll bars.
  QRect GetWorkAreaRect() const;

  QObject* ControlObject() override { return this; }
  void DetachControl() override;
  void SetControlVisible(bool visible) override { ShowSheet(visible); }
  void UpdateFromOwner(TzqQueryBuilderControlOwner& owner) override;
  void ShowSheet(bool visible) override;
  int GetWorkAreaClientWidth() const override;
  int GetClientWidth() const override { return width(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  TzqUnionSubQuery& FMember;
  TzqQueryBuilderWidget& FBuilder;
  TzqPanel* FWorkPanel;
  TzqQueryBuilderWorkArea* FWorkArea;
  TzqSplitter* FSplitter;
  TzqPanel* FColumnsPane;
  bool FPaneSized = false;  // the user moved the splitter
};
