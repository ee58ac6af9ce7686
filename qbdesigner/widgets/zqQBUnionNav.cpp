/*
 * Shows a sub-query's union members, brackets and operators in a bar and turns drags between them
 * into edits of the union tree. A drag carries the kind of its end and the member's address as
 * text; the target looks that address up in its own sub-query before the drop rules see it. The
 * rules compare positions and parent groups to choose the edit and run it in one owner update.
 * Meanwhile the bar holds back its layout, then places its widgets in member order.
 */
#include "zqQBUnionNav.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "StringList.h"
#include "TextUtils.h"
#include "zqBaseSyntaxProvider.h"
#include "zqQBQuery.h"
#include "zqQBTabSheets.h"
#include "zqQBUnionBitmaps.h"
#include "zqQBWidget.h"
#include "zqQBWorkArea.h"
#include "zqQueryBuilder.h"

// ---- Drop rules ----

namespace {

// A group is listed twice, where it opens and where it closes. For A (B C) D with group G the
// result is A, G, B, C, G, D, so G spans positions 1 to 4. The root group itself is not listed.
void Flatten(TzqUnionGroup& group, std::vector<TzqQueryBase*>& out) {
  for (int i = 0; i < group.GetCount(); ++i) {
    TzqQueryBase* m = group.GetItem(i);
    if (auto* nested = dynamic_cast<TzqUnionGroup*>(m)) {
      out.push_back(nested);
      Flatten(*nested, out);
      out.push_back(nested);
    } else {
      out.push_back(m);
    }
  }
}

int IndexIn(const TzqQueryBase* member) {
  return member && member->ParentGroup() ? member->ParentGroup()->IndexOfMember(member) : -1;
}

bool Siblings(const TzqQueryBase* a, const TzqQueryBase* b) {
  // Two members without a parent are not siblings, hence the first test.
  return a->ParentGroup() && a->ParentGroup() == b->ParentGroup();
}

using TPart = TzqUnionDropRules::TPart;

}  // namespace

std::vector<TzqQueryBase*> TzqUnionDropRules::FlatOrder(TzqUnionGroup& root) {
  std::vector<TzqQueryBase*> out;
  Flatten(root, out);
  return out;
}

// A button may go onto any end. A bracket may only shrink its own group, by landing on a direct
// member, or grow it over siblings on its outer side. In A (B C) D the left bracket is accepted on
// A, B and C but not on D.
bool TzqUnionDropRules::Accepts(const TEnd& target, const TEnd& source) {
  TzqQueryBase* t = target.Member;
  TzqQueryBase* s = source.Member;
  if (!t || !s) return false;
  if (target.Part == source.Part && t == s) return true;  // onto itself: nothing happens
  switch (target.Part) {
    case TPart::Button:
      if (source.Part == TPart::Button) return true;
      if (source.Part == TPart::LeftBracket)
        return s == t->ParentGroup() || (Siblings(s, t) && IndexIn(s) > IndexIn(t));
      return s == t->ParentGroup() || (Siblings(s, t) && IndexIn(s) < IndexIn(t));
    case TPart::LeftBracket:
      if (source.Part == TPart::Button) return true;
      // Same-side brackets belong together only when the source group would grow over the target
      // group. Opposite brackets fit only when the source group directly contains the target
      // group.
      if (source.Part == TPart::LeftBracket) return Siblings(s, t) && IndexIn(s) > IndexIn(t);
      return t->ParentGroup() == s;
    case TPart::RightBracket:
      if (source.Part == TPart::Button) return true;
      if (source.Part == TPart::RightBracket) return Siblings(s, t) && IndexIn(s) < IndexIn(t);
      return t->ParentGroup() == s;
  }
  return false;
}

// Returns true only after an edit has run; a drop onto itself passes Accepts but returns false
// here.
bool TzqUnionDropRules::Drop(const TEnd& target, const TEnd& source) {
  if (!Accepts(target, source)) return false;
  TzqQueryBase* t = target.Member;
  TzqQueryBase* s = source.Member;
  if (target.Part == source.Part && t == s) return false;
  TzqSubQuery* sub = t->OwningSubQuery();
  if (!sub) return false;
  // Taken before the update, because the edits below change the order that the direction tests
  // rely on.
  const std::vector<TzqQueryBase*> flat = FlatOrder(*sub);
  auto first = [&](const TzqQueryBase* m) { return std::find(flat.begin(), flat.end(), m) - flat.begin(); };
  // base() points one past the match found from the end, hence the minus one: for G at positions 1
  // and 4, first gives 1 and last gives 4.
  auto last = [&](const TzqQueryBase* m) { return std::find(flat.rbegin(), flat.rend(), m).base() - flat.begin() - 1; };
  zqOwnerUpdate(*sub, [&] {
    if (target.Part == TPart::Button) {
      // A bracket's member is its group.
      auto* g2 = source.Part == TPart::Button ? nullptr : static_cast<TzqUnionGroup*>(s);
      switch (source.Part) {
        case TPart::Button:
          // The direction of the drag picks the call. In A, B, C, dragging A onto C compares 0 < 2
          // and takes PlaceMemberNear, while C onto A takes MoveMemberHere.
          if (first(s) < first(t))
            t->PlaceMemberNear(s);
          else
            t->MoveMemberHere(s);
          break;
        case TPart::LeftBracket:
          // A target inside the group shrinks it from the left; otherwise Accepts has already made
          // sure that the target is a sibling before the group, and the group grows to take it in.
          if (g2 == t->ParentGroup())
            g2->ReleaseFirstMembers(t);
          else
            g2->TakeFromParentBefore(t);
          break;
        case TPart::RightBracket:
          if (g2 == t->ParentGroup())
            g2->ReleaseLastMembers(t);
          else
            g2->TakeFromParentAfter(t);
          break;
      }
    } else {
      // The cast relies on bracket ends holding a group, which TzqBracket::DropEnd and DecodePart
      // both ensure.
      auto* g = static_cast<TzqUnionGroup*>(t);
      if (source.Part == TPart::Button) {
        if (target.Part == TPart::LeftBracket) {
          // Coming from the left, the member enters the group and must become its first. In A (B
          // C), A onto the left bracket compares 0 < 1 and gives (A B C). A member from inside or
          // from the right goes through MoveMemberHere on the group instead.
          if (first(s) < first(g)) {
            s->SetParentGroup(g);
            g->MoveMember(g->IndexOfMember(s), 0);
          } else {
            g->MoveMemberHere(s);
          }
        } else {
          // Mirror case: in A (B C) D, D at 5 lies past the group's end at 4, so it joins the
          // group and moves to the last index. C at 3 does not, and takes PlaceMemberNear.
          if (first(s) > last(g)) {
            s->SetParentGroup(g);
            g->MoveMember(g->IndexOfMember(s), g->GetCount() - 1);
          } else {
            g->PlaceMemberNear(s);
          }
        }
      } else {
        auto* g2 = static_cast<TzqUnionGroup*>(s);
        // When the source group holds the target group, the whole nested group is the member at
        // which it is cut; otherwise the source group grows over the target group.
        const bool contains = g->ParentGroup() == g2;
        if (source.Part == TPart::LeftBracket) {
          if (contains)
            g2->ReleaseFirstMembers(g);
          else
            g2->TakeFromParentBefore(g);
        } else {
          if (contains)
            g2->ReleaseLastMembers(g);
          else
            g2->TakeFromParentAfter(g);
        }
      }
    }
    sub->Changed();
  });
  // Order and layout follow once the update has closed, when the groups have their final members.
  sub->ReorderUnionSubQueries();
  sub->RealignTabSheet();
  return true;
}

namespace {

// A button whose member lies at address 4096 becomes B:4096.
QByteArray EncodePart(const TzqUnionDropRules::TEnd& end) {
  const char kind = end.Part == TPart::Button ? 'B' : end.Part == TPart::LeftBracket ? 'L' : 'R';
  return QByteArray(1, kind) + ':' + QByteArray::number(reinterpret_cast<quintptr>(end.Member));
}

// The end a drag carries, when its member belongs to the sub-query.
bool DecodePart(const QMimeData* data, TzqSubQuery& sub, TzqUnionDropRules::TEnd& end) {
  if (!data || !data->hasFormat(kUnionPartMime)) return false;
  const QByteArray raw = data->data(kUnionPartMime);
  // The shortest valid text is a letter, the colon and one digit.
  if (raw.size() < 3 || raw[1] != ':') return false;
  bool ok = false;
  const quintptr address = raw.mid(2).toULongLong(&ok);
  if (!ok) return false;
  // The address is only compared with the members of this sub-query, so one that belongs to
  // another sub-query or no longer exists is refused without being dereferenced. The letter must
  // also fit the member: B for a plain member, L or R for a group.
  for (TzqQueryBase* m : TzqUnionDropRules::FlatOrder(sub))
    if (reinterpret_cast<quintptr>(m) == address) {
      const bool group = dynamic_cast<TzqUnionGroup*>(m) != nullptr;
      if (raw[0] == 'B' && !group)
        end = {TPart::Button, m};
      else if (raw[0] == 'L' && group)
        end = {TPart::LeftBracket, m};
      else if (raw[0] == 'R' && group)
        end = {TPart::RightBracket, m};
      else
        return false;
      return true;
    }
  return false;
}

void StartPartDrag(QWidget* source, const TzqUnionDropRules::TEnd& end) {
  auto* data = new QMimeData;
  data->setData(kUnionPartMime, EncodePart(end));
  DesignerDragRunner()(source, data);
}

// Accepts the drag when the rules allow it.
template <class E>
void AcceptPart(E* event, TzqNavDropTarget& target) {
  // Runs on enter and on each move. An end dragged over itself is accepted too, although dropping
  // it there changes nothing.
  TzqUnionDropRules::TEnd source;
  TzqSubQuery* sub = target.DropEnd().Member->OwningSubQuery();
  if (sub && DecodePart(event->mimeData(), *sub, source) && TzqUnionDropRules::Accepts(target.DropEnd(), source))
    event->acceptProposedAction();
  else
    event->ignore();
}

void DropPart(QDropEvent* event, TzqNavDropTarget& target, TzqUnionNavBar* bar) {
  TzqUnionDropRules::TEnd source;
  TzqSubQuery* sub = target.DropEnd().Member->OwningSubQuery();
  if (!sub || !DecodePart(event->mimeData(), *sub, source)) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // The bar is laid out once, after the drop, also when the drop fails.
  if (bar) bar->SuspendAlign(true);
  try {
    // The rules are not asked separately before this: Drop checks them itself and leaves the query
    // alone when they refuse.
    TzqUnionDropRules::Drop(target.DropEnd(), source);
  } catch (...) {
    if (bar) bar->SuspendAlign(false);
    throw;
  }
  if (bar) bar->SuspendAlign(false);
}

TzqUnionNavBar* BarOf(QWidget* w) {
  // Null when the widget has been detached or sits in another kind of parent; the drop then runs
  // without holding back a layout.
  return w ? qobject_cast<TzqUnionNavBar*>(w->parentWidget()) : nullptr;
}

QFont NavFont(const QFont& base) {
  QFont f = base;
  f.setFamily("Arial");
  f.setBold(true);
  f.setPointSize(13);
  return f;
}

}  // namespace

// ---- TzqUnionNavBar ----

TzqUnionNavBar::TzqUnionNavBar(TzqQueryTabSheet& tab, TzqQueryBuilderWidget& builder)
    : QWidget(&tab), FTab(tab), FBuilder(builder) {
  setObjectName("UnionNavBar");
  setAutoFillBackground(false);
}

// Each member's operator comes before the member. A (B C) yields operator, A, operator, left
// bracket, operator, B, operator, C, right bracket. Controls that are null or not widgets are left
// out.
void TzqUnionNavBar::Collect(TzqUnionGroup& group, std::vector<QWidget*>& out) const {
  auto widget = [](TzqControl* c) { return dynamic_cast<QWidget*>(c); };
  for (int i = 0; i < group.GetCount(); ++i) {
    TzqQueryBase* m = group.GetItem(i);
    if (QWidget* op = widget(m->GetUnionOperatorControl())) out.push_back(op);
    if (auto* nested = dynamic_cast<TzqUnionGroup*>(m)) {
      if (QWidget* l = widget(nested->GetLeftBracket())) out.push_back(l);
      Collect(*nested, out);
      if (QWidget* r = widget(nested->GetRightBracket())) out.push_back(r);
    } else if (QWidget* b = widget(m->GetControl(1))) {
      out.push_back(b);
    }
  }
}

std::vector<QWidget*> TzqUnionNavBar::DisplayControls() const {
  std::vector<QWidget*> out;
  Collect(FTab.SubQuery(), out);
  return out;
}

namespace {

std::vector<TzqNavItem> NavItems(const std::vector<QWidget*>& controls) {
  std::vector<TzqNavItem> items;
  for (QWidget* w : controls) {
    TzqNavKind kind = TzqNavKind::Button;
    if (qobject_cast<TzqUnionOperator*>(w))
      kind = TzqNavKind::Operator;
    else if (auto* b = qobject_cast<TzqBracket*>(w))
      kind = b->IsLeft() ? TzqNavKind::LeftBracket : TzqNavKind::RightBracket;
    // Hidden controls still get an entry, so that indexes match the control list. isHidden reports
    // only an explicit hide, so controls count as shown even while the bar's tab is not on screen.
    items.push_back({kind, !w->isHidden(), w->width(), w->height()});
  }
  return items;
}

}  // namespace

// While suspended it only notes that a layout is due, and SuspendAlign makes up for it later.
void TzqUnionNavBar::Realign() {
  if (FSuspended > 0) {
    FAlignDue = true;
    return;
  }
  FAlignDue = false;
  // Operator controls are brought up to date before the controls are collected, so the layout
  // works with their current state. A group is visited twice here, as it is listed twice.
  for (TzqQueryBase* m : TzqUnionDropRules::FlatOrder(FTab.SubQuery())) m->UpdateUnionOperatorControl();
  const std::vector<QWidget*> controls = DisplayControls();
  const std::vector<TzqRect> places = LayoutNavBar(NavItems(controls), {0, 0, width(), height()});
  for (size_t i = 0; i < controls.size(); ++i)
    if (!controls[i]->isHidden()) {
      const TzqRect& r = places[i];
      controls[i]->setGeometry(r.Left, r.Top, r.Width(), r.Height());
    }
  update();
}

int TzqUnionNavBar::GetBarWidth() const {
  return NavBarWidth(NavItems(DisplayControls()));
}

void TzqUnionNavBar::SuspendAlign(bool suspend) {
  if (suspend) {
    ++FSuspended;
    return;
  }
  // Suspensions nest, and only the last release lays out, and only if a Realign was asked for
  // meanwhile. It goes through the tab instead of calling Realign directly. A surplus release is
  // ignored.
  if (FSuspended > 0 && --FSuspended == 0 && FAlignDue) FTab.RealignUnionNavBar();
}

void TzqUnionNavBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
}

// ---- TzqUnionButton ----

TzqUnionButton::TzqUnionButton(TzqUnionSubQuery& member, TzqQueryBuilderWidget& builder, QWidget* parent)
    : QToolButton(parent), FMember(member), FBuilder(builder) {
  setObjectName("UnionButton");
  setCheckable(true);
  // Checking one button unchecks the others under the same parent, so the bar shows one member as
  // active.
  setAutoExclusive(true);
  setAutoRaise(true);
  setFont(NavFont(font()));
  setText(QString::fromStdString(zqText("zqQBUnionButtonCaption", "Q")));
  setAcceptDrops(true);
  resize(22, 22);
}

// A Qt parent deletes its children, so leaving the bar keeps the button from being destroyed with
// it. It is hidden first because a widget without a parent is a window of its own.
void TzqUnionButton::DetachControl() {
  hide();
  setParent(nullptr);
}

void TzqUnionButton::SetDown(bool down) {
  setChecked(down);
}

TzqUnionDropRules::TEnd TzqUnionButton::DropEnd() const {
  return {TPart::Button, &FMember};
}

// The left button skips the base class: the member becomes active on the press, not on a completed
// click, and the press point is kept for a possible drag.
void TzqUnionButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QToolButton::mousePressEvent(event);
    return;
  }
  setChecked(true);
  FPressed = event->position().toPoint();
  if (TzqSubQuery* sub = FMember.OwningSubQuery()) sub->SetActiveUnionSubQuery(&FMember);
}

void TzqUnionButton::mouseMoveEvent(QMouseEvent* event) {
  const QPoint now = event->position().toPoint();
  if ((event->buttons() & Qt::LeftButton) && isChecked() && FPressed.x() != -10 &&
      DragStarts({FPressed.x(), FPressed.y()}, {now.x(), now.y()})) {
    // An x of -10 marks that no press is pending. It is set before the drag starts, so that
    // further moves from the same press cannot start a second one.
    FPressed = QPoint(-10, 0);
    StartPartDrag(this, DropEnd());
  }
}

void TzqUnionButton::mouseReleaseEvent(QMouseEvent*) {
  FPressed = QPoint(-10, 0);
}

void TzqUnionButton::mouseDoubleClickEvent(QMouseEvent*) {
  FMember.PropertiesClick();
}

void TzqUnionButton::contextMenuEvent(QContextMenuEvent* event) {
  FBuilder.PopupMenu(FMember.GetPopupMenu(this), event->globalPos());
}

void TzqUnionButton::dragEnterEvent(QDragEnterEvent* event) {
  AcceptPart(event, *this);
}

void TzqUnionButton::dragMoveEvent(QDragMoveEvent* event) {
  AcceptPart(event, *this);
}

void TzqUnionButton::dropEvent(QDropEvent* event) {
  DropPart(event, *this, BarOf(this));
}

// ---- TzqBracket ----

TzqBracket::TzqBracket(TzqUnionGroup& group, bool left, TzqQueryBuilderWidget& builder, QWidget* parent)
    : QLabel(left ? "(" : ")", parent), FGroup(group), FLeft(left), FBuilder(builder) {
  setObjectName(left ? "LeftBracket" : "RightBracket");
  setAlignment(Qt::AlignCenter);
  setFont(NavFont(font()));
  setAcceptDrops(true);
  resize(10, 24);
}

void TzqBracket::DetachControl() {
  hide();
  setParent(nullptr);
}

TzqUnionDropRules::TEnd TzqBracket::DropEnd() const {
  // Both brackets name the same group; only the part tells which edge is meant.
  return {FLeft ? TPart::LeftBracket : TPart::RightBracket, &FGroup};
}

void TzqBracket::mousePressEvent(QMouseEvent* event) {
  // A bracket has no click action of its own, so the drag starts on the press without waiting for
  // a minimum distance.
  if (event->button() == Qt::LeftButton) StartPartDrag(this, DropEnd());
}

void TzqBracket::contextMenuEvent(QContextMenuEvent* event) {
  FBuilder.PopupMenu(FLeft ? FGroup.GetLeftBracketMenu() : FGroup.GetRightBracketMenu(), event->globalPos());
}

void TzqBracket::dragEnterEvent(QDragEnterEvent* event) {
  AcceptPart(event, *this);
}

void TzqBracket::dragMoveEvent(QDragMoveEvent* event) {
  AcceptPart(event, *this);
}

void TzqBracket::dropEvent(QDropEvent* event) {
  DropPart(event, *this, BarOf(this));
}

// ---- TzqUnionOperator ----

TzqUnionOperator::TzqUnionOperator(TzqQueryBase& member, TzqQueryBuilderWidget& builder, QWidget* parent)
    : QWidget(parent), FMember(member), FBuilder(builder) {
  setObjectName("UnionOperator");
  setFont(NavFont(font()));
  setFixedSize(16, 16);
  UpdateCaption();
}

void TzqUnionOperator::DetachControl() {
  hide();
  setParent(nullptr);
}

void TzqUnionOperator::UpdateFromOwner(TzqQueryBuilderControlOwner&) {
  SetOperatorText(QString::fromStdString(FMember.GetUnionOperatorText()));
  SetAll(FMember.GetUnionAll());
}

void TzqUnionOperator::SetOperatorText(const QString& text) {
  // An empty operator text stands for a plain union.
  FOperator = text.isEmpty() ? QString("union") : text;
  UpdateCaption();
}

void TzqUnionOperator::SetAll(bool value) {
  FAll = value;
  UpdateCaption();
}

// The operator UNION with all set gives the caption "ua" and the tip "union all"; EXCEPT without
// it gives "e" and "except".
void TzqUnionOperator::UpdateCaption() {
  const QString word = FOperator.toLower();
  FCaption = word.left(1) + (FAll ? "a" : "");
  setToolTip(word + (FAll ? " all" : ""));
  update();
}

void TzqUnionOperator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const std::string* bmp = nullptr;
  // The operator's SQL is asked for only when a syntax provider is set. Without one, or when no
  // bitmap is found or it fails to load, a plain frame is drawn.
  if (FBuilder.Builder().SyntaxProvider()) bmp = GetUnionOperatorBitmap(FMember.GetUnionOperatorSQL());
  QPixmap picture;
  if (bmp && picture.loadFromData(reinterpret_cast<const uchar*>(bmp->data()), static_cast<uint>(bmp->size()), "BMP")) {
    p.drawPixmap(0, 0, picture);
    return;
  }
  p.setPen(palette().color(QPalette::WindowText));
  // drawRect's outline reaches one pixel past the given size, so the 16 by 16 rectangle is cut to
  // 15 by 15 to keep the right and bottom edges inside the widget.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TzqUnionOperator::mouseReleaseEvent(QMouseEvent* event) {
  // Only a left release without Shift, Ctrl or Alt opens the menu.
  if (event->button() == Qt::LeftButton &&
      !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
    ShowMenu(event->globalPosition().toPoint());
}

void TzqUnionOperator::ShowMenu(const QPoint& globalPos) {
  TzqQueryBuilder& qb = FBuilder.Builder();
  TzqBaseSyntaxProvider* provider = qb.SyntaxProvider();
  // The builder's popup menu is shared, so entries from an earlier use go first. Without a
  // provider no operators are added.
  qb.ClearPopupMenu();
  if (provider) {
    TStringList operators;
    provider->GetUnionOperators(operators);
    // Both sides are upper-cased, so a current "Union All" still ticks the entry "UNION ALL".
    const std::string current = Utf8Upper(FMember.GetUnionOperatorSQL());
    for (int i = 0; i < operators.Count(); ++i) {
      const std::string entry = operators[i];
      TzqQueryBase* member = &FMember;
      // The action runs after the loop has moved on, so it captures the entry text and the member
      // pointer by value; the member must still exist when an entry is chosen.
      qb.AddMenuItem(nullptr, entry, member, true, Utf8Upper(entry) == current, false,
                     [member, entry](TzqMenuItem&) { member->SetUnionOperator(entry); });
    }
  }
  FBuilder.PopupMenu(qb.ValidatePopupMenu(&FMember, this), globalPos);
}
