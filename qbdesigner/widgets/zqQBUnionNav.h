#pragma once
// The union navigation bar in a corner of a sub-query's tab: one button per union member
// (pressing it shows that member's page), a small glyph per set operator between them
// (its menu picks the operator) and "(" and ")" per bracket group; the buttons and brackets
// are dragged onto each other to move members in and out of groups. Each control belongs to
// a model object (member or group), which creates and frees it; the bar keeps no list of
// its own: it lays out what the model's union tree holds. The rules of where a drop is
// accepted and what it does are widget-free (TzqUnionDropRules). UI thread only.
#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include "zqQBGeometry.h"
#include "zqQBWidgetControl.h"

class TzqSubQuery;
class TzqUnionGroup;
class TzqQueryBase;
class TzqUnionSubQuery;
class TzqQueryTabSheet;
class TzqQueryBuilderWidget;

// What a drag on the bar carries and where it may go.
class TzqUnionDropRules {
 public:
  enum class TPart { Button, LeftBracket, RightBracket };
  struct TEnd {
    TPart Part;
    TzqQueryBase* Member;  // the button's member, or the bracket's group
  };
  // The members of the sub-query in flat order: each member once, a nested group twice (its
  // "(" before and its ")" after its members).
  static std::vector<TzqQueryBase*> FlatOrder(TzqUnionGroup& root);
  static bool Accepts(const TEnd& target, const TEnd& source);
  // Carries the drop out on the model; false when it does nothing.
  static bool Drop(const TEnd& target, const TEnd& source);
};

class TzqUnionNavBar : public QWidget {
  Q_OBJECT
 public:
  TzqUnionNavBar(TzqQueryTabSheet& tab, TzqQueryBuilderWidget& builder);
  // Places the controls of the union tree in display order.
  void Realign();
  // 3 plus the widths of the visible controls.
  int GetBarWidth() const;
  // The controls in display order: per member its operator, then its button, or for a
  // group "(", its own controls and ")".
  std::vector<QWidget*> DisplayControls() const;
  // While suspended (a drop in progress) Realign only marks itself due.
  void SuspendAlign(bool suspend);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Collect(TzqUnionGroup& group, std::vector<QWidget*>& out) const;
  TzqQueryTabSheet& FTab;
  TzqQueryBuilderWidget& FBuilder;
  int FSuspended = 0;
  bool FAlignDue = false;
};

// Base of the controls of the bar that take drops.
class TzqNavDropTarget {
 public:
  virtual ~TzqNavDropTarget() = default;
  virtual TzqUnionDropRules::TEnd DropEnd() const = 0;
};

class TzqUnionButton : public QToolButton,
                       public TzqWidgetControl,
                       public IzqControl,
                       public IzqUnionButtonControl,
                       public TzqNavDropTarget {
  Q_OBJECT
 public:
  TzqUnionButton(TzqUnionSubQuery& member, TzqQueryBuilderWidget& builder, QWidget* parent);
  TzqUnionSubQuery& Member() const { return FMember; }

  QObject* ControlObject() override { return this; }
  void DetachControl() override;
  void SetControlVisible(bool visible) override { setVisible(visible); }
  void UpdateFromOwner(TzqQueryBuilderControlOwner&) override {}
  void SetDown(bool down) override;
  TzqUnionDropRules::TEnd DropEnd() const override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  TzqUnionSubQuery& FMember;
  TzqQueryBuilderWidget& FBuilder;
  QPoint FPressed{-10, 0};  // x = -10: no press pending
};

// "(" or ")" of a nested union group.
class TzqBracket : public QLabel, public TzqWidgetControl, public IzqControl, public TzqNavDropTarget {
  Q_OBJECT
 public:
  TzqBracket(TzqUnionGroup& group, bool left, TzqQueryBuilderWidget& builder, QWidget* parent);
  TzqUnionGroup& Group() const { return FGroup; }
  bool IsLeft() const { return FLeft; }

  QObject* ControlObject() override { return this; }
  void DetachControl() override;
  void SetControlVisible(bool visible) override { setVisible(visible); }
  void UpdateFromOwner(TzqQueryBuilderControlOwner&) override {}
  TzqUnionDropRules::TEnd DropEnd() const override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  TzqUnionGroup& FGroup;
  bool FLeft;
  TzqQueryBuilderWidget& FBuilder;
};

// The set operator before a member: its picture (a rectangle when the dialect has none),
// its word as the tip, and a menu of the dialect's operators.
class TzqUnionOperator : public QWidget, public TzqWidgetControl, public IzqControl {
  Q_OBJECT
 public:
  TzqUnionOperator(TzqQueryBase& member, TzqQueryBuilderWidget& builder, QWidget* parent);
  TzqQueryBase& Member() const { return FMember; }
  // "u", "ua", "i", "ia", ...: the first letter of the word, "a" when ALL.
  QString Caption() const { return FCaption; }
  void SetOperatorText(const QString& text);
  void SetAll(bool value);

  QObject* ControlObject() override { return this; }
  void DetachControl() override;
  void SetControlVisible(bool visible) override { setVisible(visible); }
  void UpdateFromOwner(TzqQueryBuilderControlOwner& owner) override;
  QSize sizeHint() const override { return {16, 16}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void UpdateCaption();
  void ShowMenu(const QPoint& globalPos);
  TzqQueryBase& FMember;
  TzqQueryBuilderWidget& FBuilder;
  QString FOperator = "union";
  bool FAll = false;
  QString FCaption;
};
