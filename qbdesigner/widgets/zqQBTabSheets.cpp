/*
 * Frames a sub-query's design surface, from its tab down to the columns pane under each union
 * member's work area. Choosing a tab makes its sub-query active in the model, and the
 * UpdateFromOwner methods copy captions, borders and visibility from the model and the builder
 * into the widgets. A tab lays its member pages over each other at full size; ShowSheet raises one
 * of them, and AlignControls then puts the navigation bar back on top. The columns pane follows
 * its grid's height until a splitter drag sets FPaneSized.
 */
#include "zqQBTabSheets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

#include "zqQBQuery.h"
#include "zqQBSelectList.h"
#include "zqQBSelectListControl.h"
#include "zqQBUnionNav.h"
#include "zqQBWidget.h"
#include "zqQBWorkArea.h"
#include "zqQueryBuilder.h"

// ---- TzqPanel ----

TzqPanel::TzqPanel(QWidget* parent) : QWidget(parent), FLayout(new QVBoxLayout(this)) {
  FLayout->setSpacing(0);
  UpdateMargins();
}

// Replacing a client only takes the old one out of the layout: it stays a child of this panel and
// is not deleted here. A null child leaves the panel empty.
void TzqPanel::SetClient(QWidget* child) {
  if (child == FClient) return;
  if (FClient) FLayout->removeWidget(FClient);
  FClient = child;
  if (child) {
    child->setParent(this);
    FLayout->addWidget(child);
    // Qt hides a widget when its parent changes, so the client has to be shown again.
    child->show();
  }
}

void TzqPanel::SetBorderWidth(int value) {
  if (value == FBorderWidth) return;
  FBorderWidth = value;
  UpdateMargins();
}

void TzqPanel::SetLeftBorderVisible(bool value) {
  if (value == FLeft) return;
  FLeft = value;
  UpdateMargins();
}

void TzqPanel::SetRightBorderVisible(bool value) {
  if (value == FRight) return;
  FRight = value;
  UpdateMargins();
}

void TzqPanel::SetFrame(TFrame frame, const QColor& colour) {
  if (frame == FFrame && colour == FFrameColour) return;
  FFrame = frame;
  FFrameColour = colour;
  UpdateMargins();
  update();
}

TzqPanel::TFrame TzqPanel::FrameOf(TzqBorderStyle style) {
  switch (style) {
    case TzqBorderStyle::qbbs3D:
      return TFrame::Single;
    case TzqBorderStyle::qbbsFlat:
      return TFrame::Lowered;
    case TzqBorderStyle::qbbsUltraFlat:
      return TFrame::Coloured;
    default:
      return TFrame::None;
  }
}

// Turns the border and frame settings into layout margins, with one extra pixel so that the client
// does not cover the frame line. With a border of 4, a frame and the left side off, the margins
// are 1 on the left and 5 on the other sides. Top and bottom have no flag and keep the border.
void TzqPanel::UpdateMargins() {
  const int f = FFrame == TFrame::None ? 0 : 1;
  FLayout->setContentsMargins((FLeft ? FBorderWidth : 0) + f, FBorderWidth + f, (FRight ? FBorderWidth : 0) + f,
                              FBorderWidth + f);
  FLayout->invalidate();
  update();
}

void TzqPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  if (FFrame == TFrame::None) return;
  // drawRect with a one-pixel pen paints its right and bottom lines one pixel beyond the
  // rectangle, hence the extra -1. In a panel 100 wide with a border of 4, the rectangle covers x
  // 4 to 94 and the right line falls on 95, the last pixel inside the border.
  const QRect r =
      rect().adjusted(FLeft ? FBorderWidth : 0, FBorderWidth, -(FRight ? FBorderWidth : 0) - 1, -FBorderWidth - 1);
  switch (FFrame) {
    case TFrame::Single:
      p.setPen(palette().color(QPalette::Dark));
      p.drawRect(r);
      break;
    case TFrame::Lowered:
      p.setPen(palette().color(QPalette::Dark));
      p.drawLine(r.topLeft(), r.topRight());
      p.drawLine(r.topLeft(), r.bottomLeft());
      p.setPen(palette().color(QPalette::Light));
      p.drawLine(r.bottomLeft(), r.bottomRight());
      p.drawLine(r.topRight(), r.bottomRight());
      break;
    default:
      p.setPen(FFrameColour);
      p.drawRect(r);
  }
}

// ---- TzqSplitter ----

TzqSplitter::TzqSplitter(QWidget* parent) : TzqSplitterWidget(parent) {}

void TzqSplitter::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !BoundPanel()) return;
  FDragging = true;
  // Global coordinates are used because the bar itself moves while the panel is resized, which
  // would shift positions measured relative to the bar.
  FStart = event->globalPosition().toPoint();
  const bool horizontal = Align() == TzqAlign::alLeft || Align() == TzqAlign::alRight;
  FStartSize = horizontal ? BoundPanel()->width() : BoundPanel()->height();
}

void TzqSplitter::mouseMoveEvent(QMouseEvent* event) {
  if (!FDragging || !BoundPanel()) {
    const bool horizontal = Align() == TzqAlign::alLeft || Align() == TzqAlign::alRight;
    setCursor(horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
    return;
  }
  // Each step is computed from the size at the press, not from the previous step, so clamping does
  // not add up: after a drag past zero the panel grows again only once the pointer is back within
  // range.
  const QPoint d = event->globalPosition().toPoint() - FStart;
  int size = FStartSize;
  switch (Align()) {
    case TzqAlign::alLeft:
      size += d.x();
      break;
    case TzqAlign::alRight:
      size -= d.x();
      break;
    default:
      // A pane below the bar grows as the pointer goes up: from a start height of 150, a move of
      // 20 pixels up gives d.y() = -20 and a height of 170.
      size -= d.y();
  }
  size = std::max(0, size);
  if (Align() == TzqAlign::alLeft || Align() == TzqAlign::alRight) {
    size = std::min(size, BoundPanel()->maximumWidth());
    BoundPanel()->setFixedWidth(size);
  } else {
    BoundPanel()->setFixedHeight(size);
  }
  if (OnResized) OnResized(size);
}

void TzqSplitter::mouseReleaseEvent(QMouseEvent*) {
  FDragging = false;
}

// ---- TzqQueryBuilderPageControl ----

TzqQueryBuilderPageControl::TzqQueryBuilderPageControl(TzqQueryBuilderWidget& builder)
    : TzqPageControlBase(&builder), FBuilder(builder) {
  setObjectName("PageControl");
  connect(this, &QTabWidget::currentChanged, this, [this](int index) {
    // Tabs that go with their sub-queries make no sub-query current on the way.
    if (FBuilder.IsDestroying() || !FBuilder.HasWindows()) return;
    // Qt reports index -1 when the last tab goes; widget() then returns null, the cast stays null
    // and the model is left alone.
    auto* tab = qobject_cast<TzqQueryTabSheet*>(widget(index));
    if (tab && !tab->SubQuery().IsDestroying()) FBuilder.Builder().SetActiveSubQuery(&tab->SubQuery());
  });
}

// ---- TzqQueryTabSheet ----

TzqQueryTabSheet::TzqQueryTabSheet(TzqSubQuery& subQuery, TzqQueryBuilderWidget& builder)
    : QWidget(builder.PageControl()), FSubQuery(subQuery), FBuilder(builder) {
  setObjectName("QueryTabSheet");
  FNavBar = new TzqUnionNavBar(*this, builder);
  FNavBar->resize(FNavBar->width(), 24);
  // Only stored here; the tab's text can be set by SetCaption once the sheet has been added as a
  // page.
  FCaption = QString::fromStdString(subQuery.GetCaption());
}

TzqQueryTabSheet::~TzqQueryTabSheet() = default;

QString TzqQueryTabSheet::Caption() const {
  return FCaption;
}

// Takes the sheet out of the widget tree without deleting it: removeTab leaves the page alive, and
// clearing the parent means the page control will not destroy it either. Removing the current tab
// can emit currentChanged, so the page control's handler may run during this call.
void TzqQueryTabSheet::DetachControl() {
  if (TzqQueryBuilderPageControl* pages = FBuilder.PageControl()) {
    const int index = pages->indexOf(this);
    if (index >= 0) pages->removeTab(index);
  }
  hide();
  setParent(nullptr);
}

void TzqQueryTabSheet::UpdateFromOwner(TzqQueryBuilderControlOwner&) {
  SetCaption(FSubQuery.GetCaption());
  RealignUnionNavBar();
}

void TzqQueryTabSheet::Activate() {
  // Changing the current page also runs the page control's handler, which sets the active
  // sub-query. If this page is already current, Qt emits nothing, so the two directions cannot
  // call each other endlessly.
  if (TzqQueryBuilderPageControl* pages = FBuilder.PageControl())
    if (pages->indexOf(this) >= 0) pages->setCurrentWidget(this);
}

void TzqQueryTabSheet::SetCaption(const std::string& caption) {
  FCaption = QString::fromStdString(caption);
  if (TzqQueryBuilderPageControl* pages = FBuilder.PageControl()) {
    const int index = pages->indexOf(this);
    // A tab bar reads a single "&" as a shortcut mark, so it is doubled: "R&D" is passed as "R&&D"
    // and displays as "R&D". The replacement works on a copy because Caption() must return the
    // plain text.
    if (index >= 0) pages->setTabText(index, QString(FCaption).replace("&", "&&"));
  }
}

void TzqQueryTabSheet::RealignUnionNavBar() {
  FNavBar->Realign();
  // Comes after Realign because AlignControls reads the bar's width again.
  AlignControls();
}

void TzqQueryTabSheet::AlignControls() {
  for (QObject* child : children())
    if (auto* page = qobject_cast<TzqUnionSubQueryTabSheet*>(child)) page->setGeometry(rect());
  // The whole sheet is the fallback area when there is no active member or it has no page. The
  // pages were given their geometry first, since GetWorkAreaRect measures inside the active one.
  QRect area = rect();
  if (TzqUnionSubQuery* active = FSubQuery.ActiveUnionSubQuery())
    if (auto* page = active->GetControlAs<TzqUnionSubQueryTabSheet>(0)) area = page->GetWorkAreaRect();
  const int w = FNavBar->GetBarWidth(), h = 24;
  // Right and bottom are built from left + width and top + height because QRect::right() and
  // bottom() lie one pixel short of the edge.
  const TzqPt at = PlaceNavBar({area.left(), area.top(), area.left() + area.width(), area.top() + area.height()}, w, h,
                               FBuilder.UnionNavBarPos());
  FNavBar->setGeometry(at.X, at.Y, w, h);
  FNavBar->raise();
}

void TzqQueryTabSheet::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  AlignControls();
}

// ---- TzqUnionSubQueryTabSheet ----

TzqUnionSubQueryTabSheet::TzqUnionSubQueryTabSheet(TzqUnionSubQuery& member, TzqQueryBuilderWidget& builder,
                                                   QWidget* parent)
    : TzqPanel(parent), FMember(member), FBuilder(builder) {
  setObjectName("UnionSubQuerySheet");
  // A TzqPanel holds one client, so the work area, splitter and columns pane are stacked in this
  // body widget.
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FWorkPanel = new TzqPanel(body);
  FWorkArea = new TzqQueryBuilderWorkArea(*this, builder);
  FWorkPanel->SetClient(FWorkArea);
  FSplitter = new TzqSplitter(body);
  FColumnsPane = new TzqPanel(body);
  FColumnsPane->setObjectName("ColumnsPane");
  FColumnsPane->setFixedHeight(ColumnsPaneHeight(builder.DefColumnsPaneHeight(), builder.height()));
  // Only the work panel stretches; the splitter and the columns pane keep their own heights, so
  // extra height goes to the work area.
  layout->addWidget(FWorkPanel, 1);
  layout->addWidget(FSplitter);
  layout->addWidget(FColumnsPane);
  FSplitter->AttachToBottom(FColumnsPane);
  // OnResized fires only from a mouse drag, so heights set by FitColumnsPane itself do not count
  // as the user's choice.
  FSplitter->OnResized = [this](int) { FPaneSized = true; };
  SetClient(body);
  // A new page stays hidden until ShowSheet(true), so it does not cover the member that is
  // showing.
  hide();
}

void TzqUnionSubQueryTabSheet::FitColumnsPane() {
  if (FPaneSized) return;
  // Stays 0 without a select list or a grid control, leaving the height to the default and the
  // builder's size.
  int content = 0;
  if (FMember.SelectList())
    if (auto* grid = FMember.SelectList()->GetControlAs<TzqQueryBuilderSelectListControl>(0))
      content = grid->ContentHeight();
  FColumnsPane->setFixedHeight(FitColumnsPaneHeight(FBuilder.DefColumnsPaneHeight(), FBuilder.height(), content));
}

void TzqUnionSubQueryTabSheet::resizeEvent(QResizeEvent* event) {
  TzqPanel::resizeEvent(event);
  FitColumnsPane();
}

void TzqUnionSubQueryTabSheet::DetachControl() {
  hide();
  setParent(nullptr);
}

QRect TzqUnionSubQueryTabSheet::GetWorkAreaRect() const {
  QWidget* tab = parentWidget();
  const QWidget* view = FWorkArea->viewport();
  // mapTo needs an ancestor, so a detached page falls back to the viewport's position within the
  // work area.
  const QPoint origin = tab ? view->mapTo(tab, QPoint(0, 0)) : view->pos();
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FWorkArea);
  // The viewport has already lost the space of a scroll bar that is showing, so the visibility
  // flags go along with the extents to tell which bars still need room.
  const TzqRect r = WorkAreaRect({origin.x(), origin.y(), origin.x() + view->width(), origin.y() + view->height()},
                                 FWorkArea->verticalScrollBar()->isVisible(),
                                 FWorkArea->horizontalScrollBar()->isVisible(), extent, extent);
  return QRect(r.Left, r.Top, r.Width(), r.Height());
}

void TzqUnionSubQueryTabSheet::UpdateFromOwner(TzqQueryBuilderControlOwner&) {
  TzqQueryBuilder& qb = FBuilder.Builder();
  FColumnsPane->setVisible(FBuilder.ColumnsPaneVisible());
  FSplitter->setVisible(FBuilder.ColumnsPaneVisible());
  SetLeftBorderVisible(!qb.TreeOptions().TreeVisible());
  SetRightBorderVisible(!qb.TreeOptionsMetadata().TreeVisible());
  SetBorderWidth(FBuilder.BorderWidth());
  // The splitter is never thinner than the border: a splitter height of 3 with a border of 5 gives
  // 5.
  const int thickness = std::max(FBuilder.SplitterHeight(), FBuilder.BorderWidth());
  FSplitter->SetThickness(thickness);
  FSplitter->setFixedHeight(thickness);
  const TFrame frame = FrameOf(FBuilder.BorderStyle());
  FWorkPanel->SetFrame(frame, FBuilder.BorderColor());
  FColumnsPane->SetFrame(frame, FBuilder.BorderColor());
  // Shows the active member's page only; pages of other members are not hidden here, which takes a
  // ShowSheet(false) on each.
  if (FMember.OwningSubQuery() && FMember.OwningSubQuery()->ActiveUnionSubQuery() == &FMember) ShowSheet(true);
  // The work area's content is painted on its viewport, so that is the widget to repaint.
  FWorkArea->viewport()->update();
}

void TzqUnionSubQueryTabSheet::ShowSheet(bool visible) {
  setVisible(visible);
  if (!visible) return;
  // Raising the page also puts it over the navigation bar, its sibling in the tab; AlignControls
  // must follow to raise the bar again and place it for this page.
  raise();
  if (auto* tab = qobject_cast<TzqQueryTabSheet*>(parentWidget())) tab->AlignControls();
}

int TzqUnionSubQueryTabSheet::GetWorkAreaClientWidth() const {
  return FWorkArea->viewport()->width();
}
