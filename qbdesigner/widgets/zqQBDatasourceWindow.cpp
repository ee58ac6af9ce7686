/*
 * Draws and runs the window of one data source on the work area: a proxy item holds a frame
 * widget, and the frame holds the list of fields. Mouse events on the caption and borders are
 * handled by the item, which moves, sizes, collapses or closes the window, while those on the
 * client area go on to the list. Bounds are read from the data source in Placed and written back
 * in Released. Checking a field edits the select list, and dragging a field onto another window's
 * list adds a link. Changes coming from the model are put into the list with its signals blocked,
 * so they do not return as user edits.
 */
#include "zqQBDatasourceWindow.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>

#include "MsgDialogs.h"
#include "TextUtils.h"
#include "zqMetadata.h"
#include "zqQBDatasource.h"
#include "zqQBDesignerParts.h"
#include "zqQBLink.h"
#include "zqQBSelectItem.h"
#include "zqQBSelectList.h"
#include "zqQBWidget.h"
#include "zqQBWorkArea.h"
#include "zqQueryBuilder.h"
#include "zqSQLContext.h"

namespace {

// The constructor, SetWindowBounds and AutoFitSize each apply this minimum themselves, as they
// resize the frame directly.
constexpr int kMinWindowWidth = 64;

bool IsButtonCode(int code) {
  // These parts act on release and are drawn pushed while held; the other parts of the frame start
  // a move or a resize.
  return code == htClose || code == htMinButton || code == htMaxButton || code == htMenu;
}

// The z value of the window brought to the front last.
qreal& TopZ() {
  // One counter serves all windows and only grows: the first window gets 2, the next 3, and a
  // press on the first then lifts it to 4.
  static qreal z = 1;
  return z;
}

}  // namespace

// ---- The window item ----

TzqQueryBuilderDataSourceControl::TzqQueryBuilderDataSourceControl(TzqDatasource& datasource,
                                                                   TzqQueryBuilderWidget& builder,
                                                                   TzqQueryBuilderWorkArea& area)
    : FDatasource(datasource), FBuilder(builder), FArea(area) {
  setObjectName("DatasourceWindow");
  FFrame = new TzqDatasourceWindowFrame(*this, builder);
  // Drags over the window reach its field list through the item.
  FFrame->setAcceptDrops(true);
  // The proxy takes ownership of the frame, so nothing here deletes FFrame.
  setWidget(FFrame);
  setZValue(TopZ() += 1);
  setFlag(QGraphicsItem::ItemIsFocusable);
  setAcceptHoverEvents(true);
  area.Scene().addItem(this);
  // A provisional size; Placed works out the real bounds.
  FFrame->resize(std::max(kMinWindowWidth, builder.DefaultTableWidth()), 100);
  hide();
}

TzqQueryBuilderDataSourceControl::~TzqQueryBuilderDataSourceControl() = default;

TzqCheckListBox* TzqQueryBuilderDataSourceControl::FieldsList() const {
  return FFrame->FieldsList();
}

QRect TzqQueryBuilderDataSourceControl::WindowRect() const {
  // The item has no parent item, so its position is in scene coordinates. The size comes from the
  // frame and not from the item.
  return QRect(pos().toPoint(), FFrame->size());
}

int TzqQueryBuilderDataSourceControl::WindowHeight() const {
  return FFrame->height();
}

bool TzqQueryBuilderDataSourceControl::IsDerivedTable() const {
  // A data source without a source node yet counts as no derived table.
  return FDatasource.SourceNode() && FDatasource.SourceNode()->Is<TSQLFromQuery>();
}

namespace {

int ImageIndexOf(TzqQueryBuilder& qb, int kind) {
  // The add-object options keep one index per kind: table, view, procedure, synonym, query.
  switch (kind) {
    case 1:
      return qb.AddObjectFormOptions().ImageIndex(1);
    case 2:
      return qb.AddObjectFormOptions().ImageIndex(2);
    case 4:
      return qb.AddObjectFormOptions().ImageIndex(4);
    // Kind 3, like any kind not listed, takes the index kept for kind 0.
    default:
      return qb.AddObjectFormOptions().ImageIndex(0);
  }
}

const TzqImages* SmallImages(const TzqQueryBuilderWidget& builder) {
  // The list from the options wins over the widget's own. The cast is not checked at run time, so
  // the option must hold a TzqImages or null; callers must also expect a null result.
  if (auto* own = static_cast<const TzqImages*>(builder.Builder().AddObjectFormOptions().ImageListSmall())) return own;
  return builder.Images();
}

}  // namespace

bool TzqQueryBuilderDataSourceControl::HasIcon() const {
  return ImageIndexOf(FBuilder.Builder(), FDatasource.ImageKind()) != -1;
}

int TzqQueryBuilderDataSourceControl::HitTest(const QPoint& p) const {
  // The point is in the frame's own coordinates, which event->pos() of the item already gives.
  return HitTestWindow({p.x(), p.y()}, FFrame->width(), FFrame->height(), FFrame->FrameWidth(), FFrame->CaptionArea(),
                       IsDerivedTable(), HasIcon());
}

int TzqQueryBuilderDataSourceControl::CollapsedHeight() const {
  TzqCheckListBox* list = FieldsList();
  // Without a field list the row height is estimated from the font and the border taken as 1, so
  // the minimum height is still defined.
  const int item = list ? list->ItemHeight() : FFrame->fontMetrics().height() + 4;
  const int border = list ? list->frameWidth() : 1;
  return ::CollapsedHeight(FFrame->FrameWidth(), FFrame->CaptionHeight(), border, item);
}

void TzqQueryBuilderDataSourceControl::MoveWindowTo(int x, int y) {
  SetWindowBounds(x, y, FFrame->width(), FFrame->height());
}

// Moves, drags and fits end here, so the grid and the minimum size hold for them alike. Snapping
// comes first and the minimums after it, which means a window at its smallest may have a size off
// the grid.
void TzqQueryBuilderDataSourceControl::SetWindowBounds(int x, int y, int width, int height) {
  TzqQueryBuilder& qb = FBuilder.Builder();
  const int step = GridStep(qb.SnapToGrid, qb.GridSize);
  // Scene coordinates are the work area's own: its origin is the scroll origin.
  const TzqWindowPos w = SnapWindowPos({x, y, width, height}, FFrame->width(), FFrame->height(), step, 0, 0);
  setPos(w.X, w.Y);
  FFrame->resize(std::max(kMinWindowWidth, w.Width), std::max(CollapsedHeight(), w.Height));
  Moved();
}

void TzqQueryBuilderDataSourceControl::Moved() {
  // While Placed is trying out sizes and positions, realigning the area is held back; Placed calls
  // Moved once at the end.
  if (FPlacing) return;
  FArea.AlignControls();
  FDatasource.InvalidateLinks();
}

QRect TzqQueryBuilderDataSourceControl::GetFieldRect(const TSQLQualifiedName* name) const {
  TzqCheckListBox* list = FieldsList();
  const TzqRect c = FFrame->CaptionArea();
  const QRect strip(c.Left, c.Top, c.Width(), c.Height());
  // The caption strip stands in for a field when no name is given, there is no list, or no row
  // matches, so a link still has a place to end. The result is in frame coordinates.
  if (!name || !list) return strip;
  TzqSQLContext* ctx = FDatasource.SQLContext();
  // An alternative name can match only a name of a single identifier part, so a qualified name is
  // compared with the field's real name alone.
  auto* one = name->PartCount() == 1 ? dynamic_cast<TastTokenIdentifier*>(name->Part(0)) : nullptr;
  for (int i = 0; i < list->count(); ++i) {
    TzqMetadataField* f = TzqCheckListBox::FieldOf(list->item(i));
    if (!f) continue;
    const bool same = ctx && ctx->SameQualifiedNames(name, &f->Name());
    const bool alt = one && !f->AltName().empty() && Utf8Upper(one->Text()) == Utf8Upper(f->AltName());
    if (!same && !alt) continue;
    QRect r = list->visualItemRect(list->item(i));
    const int limit = list->viewport()->height();
    // A row scrolled out of view shrinks to an empty rectangle at the nearer edge. With a viewport
    // 100 high, a row from -40 to -21 becomes 0 to -1, height 0 at the top; one from 120 to 139
    // becomes 100 to 99, height 0 at the bottom. A partly visible row keeps its visible part.
    r.setTop(std::clamp(r.top(), 0, limit));
    r.setBottom(std::clamp(r.bottom(), -1, limit - 1));
    return QRect(list->viewport()->mapTo(FFrame, r.topLeft()), r.size());
  }
  return strip;
}

void TzqQueryBuilderDataSourceControl::ToggleCollapse() {
  // The leading :: picks the free function, which the method of the same name hides. It gets the
  // present, collapsed and remembered heights and returns the height to remember next; when it
  // asks for Autofit, its Height is not used.
  const TzqCollapse c = ::ToggleCollapse(FFrame->height(), CollapsedHeight(), FRestoreHeight);
  FRestoreHeight = c.RestoreHeight;
  if (c.Autofit)
    AutoFitSize();
  else
    SetWindowBounds(static_cast<int>(x()), static_cast<int>(y()), FFrame->width(), c.Height);
}

void TzqQueryBuilderDataSourceControl::AutoFitHeight() {
  TzqCheckListBox* list = FieldsList();
  const int items = list ? list->GetItemsHeight() : 0;
  // The rows' total height is limited by the builder's MaxTableHeight before the frame is added.
  const int client = FitClientHeight(items, FBuilder.MaxTableHeight());
  const QMargins m = FFrame->layout()->contentsMargins();
  // The top margin includes the caption. With a frame of 4 and a caption of 18 the margins are 22
  // and 4, so a client height of 100 asks for a window of 126.
  const int chrome = m.top() + m.bottom();
  SetWindowBounds(static_cast<int>(x()), static_cast<int>(y()), FFrame->width(), client + chrome);
}

void TzqQueryBuilderDataSourceControl::AutoFitSize() {
  // The width is set first because AutoFitHeight keeps whatever width the frame has.
  FFrame->resize(std::max(kMinWindowWidth, FBuilder.DefaultTableWidth()), FFrame->height());
  AutoFitHeight();
}

void TzqQueryBuilderDataSourceControl::DeleteDatasource() {
  // A data source already being destroyed must not be removed a second time.
  if (FDatasource.IsDestroying()) return;
  // The removal runs as one update of the query. Callers do nothing with the window after this
  // call, and new ones should keep to that.
  zqOwnerUpdate(*FBuilder.Builder().Query(), [&] { FDatasource.Remove(); });
}

void TzqQueryBuilderDataSourceControl::DetachControl() {
  hide();
  // After removeItem the scene no longer owns the item, so it will not delete it.
  if (scene()) scene()->removeItem(this);
}

// ---- What the model asks ----

void TzqQueryBuilderDataSourceControl::UpdateFromOwner(TzqQueryBuilderControlOwner&) {
  if (TzqCheckListBox* list = FieldsList()) {
    QPalette p = list->palette();
    p.setColor(QPalette::Base, FBuilder.TableColor());
    list->setPalette(p);
    list->setFont(FBuilder.TableFont());
  }
  // A window keeps the width it was given (by the user or the stored layout) until the
  // default width itself changes.
  if (FAppliedDefaultWidth != FBuilder.DefaultTableWidth()) {
    FAppliedDefaultWidth = FBuilder.DefaultTableWidth();
    // Only the width changes here; position and height are passed back as they are, though they go
    // through snapping again.
    SetWindowBounds(static_cast<int>(x()), static_cast<int>(y()), FAppliedDefaultWidth, FFrame->height());
  }
  FFrame->RedrawFrame();
}

void TzqQueryBuilderDataSourceControl::Placed(TzqQueryBuilderControlOwner&) {
  // Set until the bounds are final, so the steps below do not realign the area one by one. The
  // list must be filled before any fit, because AutoFitHeight measures its rows.
  FPlacing = true;
  if (FDatasource.SourceNode()) ReloadFieldList();
  FDatasource.UpdateCaption();
  UpdateFromOwner(FDatasource);
  FAppliedDefaultWidth = FBuilder.DefaultTableWidth();
  const int left = FDatasource.StoredLeft(), top = FDatasource.StoredTop();
  const int width = FDatasource.StoredWidth(), height = FDatasource.StoredHeight();
  // All four values zero means the data source has no place yet: it is fitted and a free spot is
  // looked for. For example 0, 0, 200, 150 is a full set and is used as stored, while 40, 60, 0, 0
  // keeps the position and fits the size.
  if (!left && !top && !width && !height) {
    AutoFitSize();
    // The fitted size is stored before FindFreePosition is asked for a place for this data source.
    FDatasource.SetWidth(FFrame->width());
    FDatasource.SetHeight(FFrame->height());
    const TzqPoint p = FDatasource.UnionSubQuery()->FindFreePosition(FDatasource);
    SetWindowBounds(p.X, p.Y, FFrame->width(), FFrame->height());
  } else if (width && height) {
    SetWindowBounds(left, top, width, height);
  } else {
    // Reached also when just one of width and height is stored: 40, 60, 200, 0 is fitted, and the
    // stored 200 is overwritten.
    setPos(left, top);
    AutoFitSize();
    FDatasource.SetWidth(FFrame->width());
    FDatasource.SetHeight(FFrame->height());
  }
  FPlacing = false;
  // The rows were made anew above, so their checks are set again from the model. Moved follows
  // with the flag cleared, or it would return at once.
  FDatasource.RefreshCheckedFields();
  Moved();
}

void TzqQueryBuilderDataSourceControl::Released(TzqQueryBuilderControlOwner&) {
  // The bounds go back to the data source, so a later Placed finds a full set and puts the window
  // where it was.
  const QRect r = WindowRect();
  FDatasource.SetLeft(r.left());
  FDatasource.SetTop(r.top());
  FDatasource.SetWidth(r.width());
  FDatasource.SetHeight(r.height());
}

void TzqQueryBuilderDataSourceControl::ReloadFieldList() {
  TzqCheckListBox* list = FieldsList();
  TzqMetadataFieldsList* fields = FDatasource.GetFields();
  if (!list) return;
  // With the signals blocked, filling the list does not reach ItemChanged, which would take the
  // changes for the user's and edit the select list.
  const QSignalBlocker block(list);
  list->clear();
  TzqBaseSyntaxProvider* provider = FBuilder.Builder().SyntaxProvider();
  // The all-columns row carries a null field. The other methods know it by that, so it must stay
  // the only row without one.
  if (provider && provider->SupportsAllColumnsItem()) list->AddItem(QString(), nullptr);
  const bool alt = FBuilder.Builder().UseAltNames();
  for (int i = 0; fields && i < fields->GetCount(); ++i) {
    TzqMetadataField* f = fields->GetField(i);
    // The alternative name is shown only when the option is on and the field has one; an empty one
    // falls back to the unquoted name.
    const std::string caption = alt && !f->AltName().empty() ? f->AltName() : f->GetNameStrNotQuoted();
    list->AddItem(QString::fromStdString(caption), f);
  }
  FArea.AlignControls();
}

void TzqQueryBuilderDataSourceControl::SetCheckedFields(const std::vector<TzqMetadataField*>& checked) {
  TzqCheckListBox* list = FieldsList();
  if (!list) return;
  // Blocked for the same reason as in ReloadFieldList: these checks come from the select list and
  // must not be written to it again.
  const QSignalBlocker block(list);
  for (int i = 0; i < list->count(); ++i) {
    TzqMetadataField* f = TzqCheckListBox::FieldOf(list->item(i));
    // Rows missing from the vector are unchecked. A null entry in it checks the all-columns row,
    // whose field is null.
    const bool on = std::find(checked.begin(), checked.end(), f) != checked.end();
    list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
}

void TzqQueryBuilderDataSourceControl::SetCaption(const std::string& caption) {
  const QString text = QString::fromStdString(caption);
  if (text == FCaption) return;
  FCaption = text;
  FFrame->RedrawFrame();
}

void TzqQueryBuilderDataSourceControl::GetBounds(int& left, int& top, int& width, int& height) const {
  const QRect r = WindowRect();
  left = r.left();
  top = r.top();
  width = r.width();
  height = r.height();
}

// ---- The frame: moving, sizing, buttons ----

void TzqQueryBuilderDataSourceControl::SetHot(int code, bool pushed) {
  // Hover events call this for every small move, so the frame is redrawn only when the state
  // really changes.
  if (code == FHot && pushed == FPushed) return;
  FHot = code;
  FPushed = pushed;
  FFrame->RedrawFrame();
}

void TzqQueryBuilderDataSourceControl::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  // Any press raises the window, including one on the field list that is passed on below.
  setZValue(TopZ() += 1);
  const int code = HitTest(event->pos().toPoint());
  if (code == htClient || code == htNowhere) {
    QGraphicsProxyWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  setFocus(Qt::MouseFocusReason);
  // Other buttons are accepted but start no drag, so FDragCode stays htNowhere and the release
  // goes to the base class.
  if (event->button() != Qt::LeftButton) return;
  FDragCode = code;
  FDragStart = event->scenePos();
  // Each move is worked out from this rectangle and the whole distance since the press. Three
  // moves of 3 pixels thus give 9 to snap, where adding to the snapped bounds each time could lose
  // every one of them.
  FDragRect = WindowRect();
  SetHot(code, IsButtonCode(code));
}

void TzqQueryBuilderDataSourceControl::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
  if (FDragCode == htNowhere) {
    QGraphicsProxyWidget::mouseMoveEvent(event);
    return;
  }
  event->accept();
  const QPoint d = (event->scenePos() - FDragStart).toPoint();
  QRect r = FDragRect;
  switch (FDragCode) {
    case htCaption:
      MoveWindowTo(r.left() + d.x(), r.top() + d.y());
      return;
    case htLeft:
    case htTopLeft:
    case htBottomLeft:
      // The left edge stops short of the right one. With a window at 100 and 200 wide, right() is
      // 299 and the left edge goes no further than 235. Without the limit SetWindowBounds would
      // hold the width but let the window slide to the right. The right edge needs no such limit,
      // since the left stays put.
      r.setLeft(std::min(r.left() + d.x(), r.right() - kMinWindowWidth));
      break;
    case htRight:
    case htTopRight:
    case htBottomRight:
      r.setRight(r.right() + d.x());
      break;
    default:
      break;
  }
  // A second switch lets the corner codes change both an edge above and one here.
  switch (FDragCode) {
    case htTop:
    case htTopLeft:
    case htTopRight:
      // The same limit as for the left edge, with the collapsed height as the smallest.
      r.setTop(std::min(r.top() + d.y(), r.bottom() - CollapsedHeight()));
      break;
    case htBottom:
    case htBottomLeft:
    case htBottomRight:
      r.setBottom(r.bottom() + d.y());
      break;
    default:
      break;
  }
  if (IsButtonCode(FDragCode)) {
    // A held button looks pushed only while the mouse is over it; sliding off releases the look
    // and sliding back restores it.
    SetHot(HitTest(event->pos().toPoint()), HitTest(event->pos().toPoint()) == FDragCode);
    return;
  }
  SetWindowBounds(r.left(), r.top(), r.width(), r.height());
}

void TzqQueryBuilderDataSourceControl::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  if (FDragCode == htNowhere) {
    QGraphicsProxyWidget::mouseReleaseEvent(event);
    return;
  }
  event->accept();
  const int pressed = FDragCode;
  // Cleared before the action, which may open a menu, switch the subquery or remove this window.
  FDragCode = htNowhere;
  const int now = HitTest(event->pos().toPoint());
  SetHot(now, false);
  // A button acts only when press and release fall on the same part, so sliding off it cancels the
  // click. The end of a move or resize reaches the default case and does nothing.
  if (now != pressed) return;
  switch (now) {
    case htMenu:
      // The corner is mapped from the item to the scene, then to the view and the screen, so the
      // menu follows scrolling.
      ShowMenu(FArea.viewport()->mapToGlobal(FArea.mapFromScene(mapToScene(FFrame->contentsRect().topLeft()))));
      break;
    case htMinButton:
      ToggleCollapse();
      break;
    case htMaxButton:
      // Opens the derived table's subquery for editing; other data sources and a missing subquery
      // are passed over.
      if (auto* derived = dynamic_cast<TzqDataSourceQuery*>(&FDatasource))
        if (derived->DerivedSubQuery()) FBuilder.Builder().SetActiveSubQuery(derived->DerivedSubQuery());
      break;
    case htClose:
      DeleteDatasource();
      break;
    default:
      break;
  }
}

void TzqQueryBuilderDataSourceControl::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) {
  const int code = HitTest(event->pos().toPoint());
  // Only the caption and the menu part open the properties; a double click elsewhere goes to the
  // base class.
  if (code == htCaption || code == htMenu) {
    event->accept();
    FDatasource.PropertiesClick();
    return;
  }
  QGraphicsProxyWidget::mouseDoubleClickEvent(event);
}

void TzqQueryBuilderDataSourceControl::hoverMoveEvent(QGraphicsSceneHoverEvent* event) {
  const int code = HitTest(event->pos().toPoint());
  SetHot(code, false);
  switch (code) {
    case htLeft:
    case htRight:
      setCursor(Qt::SizeHorCursor);
      break;
    case htTop:
    case htBottom:
      setCursor(Qt::SizeVerCursor);
      break;
    case htTopLeft:
    case htBottomRight:
      setCursor(Qt::SizeFDiagCursor);
      break;
    case htTopRight:
    case htBottomLeft:
      setCursor(Qt::SizeBDiagCursor);
      break;
    default:
      // Without this the resize cursor of a border would stay on over the caption and the list.
      unsetCursor();
  }
  QGraphicsProxyWidget::hoverMoveEvent(event);
}

void TzqQueryBuilderDataSourceControl::hoverLeaveEvent(QGraphicsSceneHoverEvent* event) {
  SetHot(htNowhere, false);
  unsetCursor();
  QGraphicsProxyWidget::hoverLeaveEvent(event);
}

void TzqQueryBuilderDataSourceControl::contextMenuEvent(QGraphicsSceneContextMenuEvent* event) {
  const int code = HitTest(event->pos().toPoint());
  // The field list gets the first chance to show a menu; the window's own appears only when the
  // list did not accept the event.
  if (code == htClient) {
    QGraphicsProxyWidget::contextMenuEvent(event);
    if (event->isAccepted()) return;
  }
  event->accept();
  ShowMenu(event->screenPos());
}

void TzqQueryBuilderDataSourceControl::ShowMenu(const QPoint& globalPos) {
  FBuilder.PopupMenu(FDatasource.GetPopupMenu(this), globalPos);
}

void TzqQueryBuilderDataSourceControl::keyPressEvent(QKeyEvent* event) {
  // Handles Delete while the item itself gets the key; a key from the field list comes through the
  // frame's keyPressEvent.
  if (event->key() == Qt::Key_Delete) {
    event->accept();
    if (event->modifiers() == Qt::NoModifier && QGuiApplication::mouseButtons() == Qt::NoButton) DeleteDatasource();
    return;
  }
  QGraphicsProxyWidget::keyPressEvent(event);
}

// ---- TzqDatasourceWindowFrame ----

TzqDatasourceWindowFrame::TzqDatasourceWindowFrame(TzqQueryBuilderDataSourceControl& control,
                                                   TzqQueryBuilderWidget& builder)
    : TzqDataSourceControlBase(nullptr), FControl(control), FBuilder(builder) {
  auto* layout = new QVBoxLayout(this);
  const int f = FrameWidth();
  // The margins leave free the border and the caption, which PaintNonClient draws. The layout must
  // exist before SetFieldsList adds the list to it.
  layout->setContentsMargins(f, f + CaptionHeight(), f, f);
  layout->setSpacing(0);
  // Otherwise the layout would force its own minimum size on the frame and stop it from
  // collapsing.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  // The control is still in its constructor and has not set FFrame yet. Its data source can be
  // used here, but not methods that go through the frame, such as HitTest or FieldsList.
  TzqDatasource& ds = control.Datasource();
  // A factory registered in DesignerParts may supply another list; the default one is used when
  // none is set.
  TzqCheckListBox* list = DesignerParts().CreateFieldsList ? DesignerParts().CreateFieldsList(ds, builder, this)
                                                           : new TzqDefaultFieldsList(ds, builder, this);
  SetFieldsList(list);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TzqDatasourceWindowFrame::SetFieldsList(TzqCheckListBox* list) {
  FList = list;
  if (!list) return;
  list->setParent(this);
  list->setFrameShape(QFrame::NoFrame);
  // The window may shrink to one row (collapsed): the list asks for no room of its own.
  list->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  layout()->addWidget(list);
}

TzqRect TzqDatasourceWindowFrame::CaptionArea() const {
  const QRect c = GetCaptionRect();
  // The right and bottom of a TzqRect lie just past the area, while QRect::right is the last
  // column inside: left 4 and width 100 give 104 here, not 103.
  return {c.left(), c.top(), c.left() + c.width(), c.top() + c.height()};
}

void TzqDatasourceWindowFrame::keyPressEvent(QKeyEvent* event) {
  // Delete reaches the window from its field list: it removes the data source, unless a
  // modifier or a mouse button is held (then it is swallowed).
  if (event->key() == Qt::Key_Delete) {
    event->accept();
    // The removal is queued so that the list's key handling has returned before its window may go.
    // With the frame as context, the call is dropped if the frame is destroyed first.
    if (event->modifiers() == Qt::NoModifier && QGuiApplication::mouseButtons() == Qt::NoButton)
      QMetaObject::invokeMethod(
          this, [this] { FControl.DeleteDatasource(); }, Qt::QueuedConnection);
    return;
  }
  TzqDataSourceControlBase::keyPressEvent(event);
}

int TzqDatasourceWindowFrame::HitTestNonClient(const QPoint& point, int) const {
  return FControl.HitTest(point);
}

void TzqDatasourceWindowFrame::resizeEvent(QResizeEvent* event) {
  TzqDataSourceControlBase::resizeEvent(event);
  // Links end at the rows, whose place depends on the size. This is not held back by FPlacing, but
  // it is skipped while the data source is going away.
  if (!FControl.Datasource().IsDestroying()) FControl.Datasource().InvalidateLinks();
}

void TzqDatasourceWindowFrame::PaintNonClient(QPainter& p) {
  const TzqRect c = CaptionArea();
  // The window with the focus shows the selection colour, the others a greyed tone of it.
  const bool active = FControl.hasFocus() || (FList && FList->hasFocus());
  const QColor highlight = palette().color(QPalette::Highlight);
  // A third of the saturation and seven tenths of the brightness: 210 and 200 become 70 and 140.
  const QColor base =
      active ? highlight
             : QColor::fromHsv(highlight.hsvHue(), highlight.hsvSaturation() / 3, highlight.value() * 7 / 10);
  QLinearGradient g(c.Left, c.Top, c.Left, c.Bottom);
  g.setColorAt(0, base.lighter(115));
  g.setColorAt(1, base);
  p.fillRect(QRect(c.Left, c.Top, c.Width(), c.Height()), g);
  int left = c.Left;
  if (FBuilder.UseTableIcons()) {
    const int index = ImageIndexOf(FBuilder.Builder(), FControl.Datasource().ImageKind());
    const TzqImages* images = SmallImages(FBuilder);
    if (index != -1 && images) {
      const QPixmap icon = images->Get(index);
      const int y = c.Top + (c.Height() - images->Size()) / 2;
      if (!icon.isNull()) p.drawPixmap(left + 1, y, icon);
      // The room is taken even when the picture itself is null, so the caption starts at the same
      // place.
      left += images->Size() + 2;
    }
  }
  // Buttons: close, collapse or restore, and for a derived table the one that opens it.
  const int buttons = FControl.IsDerivedTable() ? 3 : 2;
  int right = c.Right;
  // The left edge of the last button drawn becomes the right limit of the text, so
  // CaptionButtonRect has to count from the right.
  for (int k = 0; k < buttons; ++k) {
    const TzqRect b = CaptionButtonRect(c, k);
    const QRect r(b.Left, b.Top + (c.Height() - kCaptionButtonSize) / 2 - 1, b.Width(), b.Height());
    const int code = k == 0 ? htClose : k == 1 ? htMinButton : htMaxButton;
    if (FControl.HotCode() == code) {
      p.fillRect(r, FControl.Pushed() ? base.darker(140) : base.lighter(140));
      p.setPen(palette().color(QPalette::HighlightedText));
      p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    // The glyphs in the caption text colour: a cross, a bar (collapse), two bars (restore),
    // a box (open the derived table).
    p.setPen(QPen(palette().color(QPalette::HighlightedText), 1.6));
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF m = QRectF(r).adjusted(3.5, 3.5, -3.5, -3.5);
    if (code == htClose) {
      p.drawLine(m.topLeft(), m.bottomRight());
      p.drawLine(m.topRight(), m.bottomLeft());
    } else if (code == htMaxButton) {
      p.drawRect(m);
    } else if (FControl.IsCollapsed()) {
      p.drawLine(QPointF(m.left(), m.top() + 1), QPointF(m.right(), m.top() + 1));
      p.drawLine(QPointF(m.left(), m.bottom()), QPointF(m.right(), m.bottom()));
    } else {
      p.drawLine(QPointF(m.left(), m.bottom()), QPointF(m.right(), m.bottom()));
    }
    // Switched off again so that the next button's box and outline keep sharp edges.
    p.setRenderHint(QPainter::Antialiasing, false);
    right = b.Left;
  }
  QFont f = font();
  f.setBold(true);
  p.setFont(f);
  p.setPen(palette().color(QPalette::HighlightedText));
  const QRect textRect(left + 2, c.Top, right - left - 4, c.Height());
  p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
             p.fontMetrics().elidedText(FControl.Caption(), Qt::ElideRight, textRect.width()));
}

// ---- TzqDefaultFieldsList ----

TzqDefaultFieldsList::TzqDefaultFieldsList(TzqDatasource& datasource, TzqQueryBuilderWidget& builder, QWidget* parent)
    : TzqCheckListBox(parent), FDatasource(datasource), FBuilder(builder) {
  setObjectName("FieldsList");
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  // The view's own dragging stays off; mouseMoveEvent starts drags itself through TzqPointerDrag.
  setDragDropMode(QAbstractItemView::DropOnly);
  connect(this, &QListWidget::itemChanged, this, &TzqDefaultFieldsList::ItemChanged);
}

void TzqDefaultFieldsList::ItemChanged(QListWidgetItem* item) {
  TzqUnionSubQuery* member = FDatasource.UnionSubQuery();
  TzqSelectList* list = member ? member->SelectList() : nullptr;
  // Outside a union member there is no select list to edit, and the change is left alone.
  if (!list) return;
  TzqMetadataField* field = FieldOf(item);
  // A null name stands for the all-columns row in the calls below.
  const TSQLQualifiedName* name = field ? &field->Name() : nullptr;
  try {
    if (item->checkState() == Qt::Checked) {
      zqOwnerUpdate(*list, [&] {
        // A row already in the select list but not in the output is reused, so checking its field
        // does not add a second one. Adding and setting the output count as one update.
        TzqSelectItem* row = list->FindField(&FDatasource, name);
        if (!row) row = list->AddField(&FDatasource, name);
        row->SetOutput(true);
      });
    } else {
      list->RemoveField(&FDatasource, name);
    }
  } catch (const std::exception& e) {
    // The check goes back to what the select list holds.
    FDatasource.RefreshCheckedFields();
    // The message comes last, so the boxes are already right while it is open.
    ShowErrorMessage(QString::fromStdString(e.what()));
  }
}

namespace {

// A relation of the catalogue between the two fields, in either direction.
bool RelationBetween(TzqSQLContext& ctx, TzqDatasource& a, TzqMetadataField& fa, TzqDatasource& b,
                     TzqMetadataField& fb) {
  // A data source without a catalogue object has no relations to look up, so the answer is false.
  TzqMetadataObject* oa = a.GetMetadataObject();
  TzqMetadataObject* ob = b.GetMetadataObject();
  if (!oa || !ob) return false;
  auto check = [&](TzqMetadataObject& key, TzqMetadataField& keyField, TzqMetadataObject& child,
                   TzqMetadataField& childField) {
    TzqMetadataRelationsList& relations = key.GetRelations();
    for (int i = 0; i < relations.GetCount(); ++i) {
      TzqMetadataRelation* r = relations.GetRelation(i);
      // Only relations of one field on each side can match a pair of fields; composite ones are
      // passed over.
      if (r->KeyFields().GetCount() != 1 || r->ChildFields().GetCount() != 1) continue;
      if (!ctx.SameQualifiedNames(&r->ChildFullName(), &child.FullName())) continue;
      if (ctx.SameQualifiedNames(r->KeyFields().GetItem(0), &keyField.Name()) &&
          ctx.SameQualifiedNames(r->ChildFields().GetItem(0), &childField.Name()))
        return true;
    }
    return false;
  };
  // The relation is kept with the key's object, and either field may be the key, so both ways are
  // tried.
  return check(*oa, fa, *ob, fb) || check(*ob, fb, *oa, fa);
}

TzqMetadataField* FieldAt(TzqDatasource& ds, int item) {
  // Rows are numbered in the source's own list, which is reached through its window. The result is
  // null without a window, for a row out of range and for the all-columns row.
  auto* window = ds.GetControlAs<TzqQueryBuilderDataSourceControl>(0);
  TzqCheckListBox* list = window ? window->FieldsList() : nullptr;
  return list && item >= 0 && item < list->count() ? TzqCheckListBox::FieldOf(list->item(item)) : nullptr;
}

}  // namespace

bool TzqDefaultFieldsList::AcceptsLink(TzqDatasource& fromSource, int fromItem, int toItem) const {
  // A link needs two different data sources of the same union member.
  if (&fromSource == &FDatasource || fromSource.UnionSubQuery() != FDatasource.UnionSubQuery()) return false;
  TzqMetadataField* from = FieldAt(fromSource, fromItem);
  TzqMetadataField* to = toItem >= 0 && toItem < count() ? FieldOf(item(toItem)) : nullptr;
  if (!from || !to) return false;
  TzqUnionSubQuery* member = FDatasource.UnionSubQuery();
  // The pair is looked up both ways, so dragging back from the other end does not add the same
  // link again.
  if (member->FindLink(&fromSource, from->Name(), &FDatasource, to->Name()) ||
      member->FindLink(&FDatasource, to->Name(), &fromSource, from->Name()))
    return false;
  const TzqLinkOptions& o = FBuilder.Builder().LinkOptions();
  switch (o.LinkManipulations()) {
    case TzqLinkManipulations::lmDeny:
      return false;
    case TzqLinkManipulations::lmAllowRelationsOnly:
      if (!RelationBetween(*FDatasource.SQLContext(), fromSource, *from, FDatasource, *to)) return false;
      break;
    default:
      break;
  }
  // Types are compared only when the option asks for it, and then they must be equal.
  return !o.LinkCompatibleTypesOnly() || from->FieldType() == to->FieldType();
}

TzqDefaultFieldsList::~TzqDefaultFieldsList() = default;

bool TzqDefaultFieldsList::DropField(TzqDatasource& fromSource, int fromItem, int toItem) {
  // Checked again here, so the fields read below are not null and the row is in range.
  if (!AcceptsLink(fromSource, fromItem, toItem)) return false;
  TzqMetadataField* from = FieldAt(fromSource, fromItem);
  TzqMetadataField* to = FieldOf(item(toItem));
  FDatasource.UnionSubQuery()->AddLink(&fromSource, from->Name(), &FDatasource, to->Name());
  return true;
}

void TzqDefaultFieldsList::mousePressEvent(QMouseEvent* event) {
  // A point of (-1, -1) means that no drag can start from this press.
  FPressed = event->button() == Qt::LeftButton ? event->position().toPoint() : QPoint(-1, -1);
  TzqCheckListBox::mousePressEvent(event);
}

void TzqDefaultFieldsList::mouseMoveEvent(QMouseEvent* event) {
  // While a drag runs, moves are kept from the base class, which would change the selection.
  if (FDrag) return;
  if ((event->buttons() & Qt::LeftButton) && FPressed.x() >= 0 &&
      (event->position().toPoint() - FPressed).manhattanLength() >= QApplication::startDragDistance()) {
    const QModelIndex index = indexAt(FPressed);
    // Reset before the row is looked at, so one press makes at most one attempt. Blank space and
    // the all-columns row start no drag.
    FPressed = QPoint(-1, -1);
    if (index.isValid() && FieldOf(item(index.row()))) {
      auto* mime = new QMimeData;
      // The data is the address of the data source and the row, as in "94012:3". It has meaning
      // only inside this process, and Decode reads it back.
      mime->setData(kDatasourceFieldMime, QByteArray::number(reinterpret_cast<quintptr>(&FDatasource)) + ':' +
                                              QByteArray::number(index.row()));
      FDrag = std::make_unique<TzqPointerDrag>(*this, mime);
    }
    return;
  }
  TzqCheckListBox::mouseMoveEvent(event);
}

void TzqDefaultFieldsList::mouseReleaseEvent(QMouseEvent* event) {
  FPressed = QPoint(-1, -1);
  // FDrag is already null when Drop runs, and the local pointer deletes the drag on return.
  if (std::unique_ptr<TzqPointerDrag> drag = std::move(FDrag)) {
    drag->Drop(event->globalPosition(), event->modifiers());
    return;
  }
  TzqCheckListBox::mouseReleaseEvent(event);
}

void TzqDefaultFieldsList::DrawListItem(QPainter& painter, int index, const QRect& rect, bool selected) {
  // The all-columns row has no caption of its own.
  QListWidgetItem* it = item(index);
  if (!it || FieldOf(it) || !it->text().isEmpty()) return;
  painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
  painter.drawText(rect.adjusted(CheckBoxWidth() + 2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, "*");
}

void TzqDefaultFieldsList::contextMenuEvent(QContextMenuEvent* event) {
  if (auto* window = FDatasource.GetControlAs<TzqQueryBuilderDataSourceControl>(0))
    FBuilder.PopupMenu(FDatasource.GetPopupMenu(window), event->globalPos());
}

bool TzqDefaultFieldsList::Decode(const QMimeData* mime, TzqDatasource*& source, int& row) const {
  if (!mime || !mime->hasFormat(kDatasourceFieldMime)) return false;
  const QList<QByteArray> parts = mime->data(kDatasourceFieldMime).split(':');
  if (parts.size() != 2) return false;
  bool ok1 = false, ok2 = false;
  const quintptr address = parts[0].toULongLong(&ok1);
  row = parts[1].toInt(&ok2);
  if (!ok1 || !ok2 || !FDatasource.UnionSubQuery()) return false;
  // The address is only compared with the data sources of this union member and not followed as a
  // pointer. One that is gone or belongs to another member is simply not found. source is set only
  // on success, though row may already have been changed.
  for (TzqDatasource* ds : FDatasource.UnionSubQuery()->GetDatasources())
    if (reinterpret_cast<quintptr>(ds) == address) {
      source = ds;
      return true;
    }
  return false;
}

void TzqDefaultFieldsList::dragEnterEvent(QDragEnterEvent* event) {
  TzqDatasource* source = nullptr;
  int row = -1;
  // There is no exact row to judge on entry, so any other data source of the member is let in;
  // dragMoveEvent then decides row by row.
  if (Decode(event->mimeData(), source, row) && source != &FDatasource)
    event->acceptProposedAction();
  else
    event->ignore();
}

void TzqDefaultFieldsList::dragMoveEvent(QDragMoveEvent* event) {
  TzqDatasource* source = nullptr;
  int row = -1;
  // Over blank space the row is -1, which AcceptsLink refuses.
  const int target = indexAt(event->position().toPoint()).row();
  if (Decode(event->mimeData(), source, row) && AcceptsLink(*source, row, target))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TzqDefaultFieldsList::dropEvent(QDropEvent* event) {
  TzqDatasource* source = nullptr;
  int row = -1;
  const int target = indexAt(event->position().toPoint()).row();
  // DropField repeats the test made during the move and adds the link only if it still holds.
  if (Decode(event->mimeData(), source, row) && DropField(*source, row, target))
    event->acceptProposedAction();
  else
    event->ignore();
}
