#pragma once
// The widgets the visual query builder's own controls derive from: a grid whose cell texts
// and pick lists come from virtual operations, an owner-drawn check list, a read-only tree,
// a splitter that collapses and expands the panel it is attached to, a page control with a
// tab colour and a data source window that paints its own caption bar; plus the check box
// and text drawing routines of the designer. The geometry rules live in zqQBControls (free
// of widgets). UI thread only.
#include <QListWidget>
#include <QSize>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QWidget>

#include "zqQBControls.h"

class QPainter;
class TStringList;
class TzqMetadataField;

// A grid whose cells ask the grid itself: the designer's columns grid overrides the three
// hooks. Editing a cell offers the cell's pick list in an editable list editor.
class TzqDrawGridBase : public QTableView {
  Q_OBJECT
 public:
  explicit TzqDrawGridBase(QWidget* parent = nullptr);
  void SetGridSize(int columns, int rows);
  virtual QString GetCellText(int column, int row) const;
  virtual void SetCellText(int column, int row, const QString& text);
  virtual void GetPickListItems(int column, int row, QStringList& items) const;
  // The grid's own text access, through the hooks.
  QString GetEditText(int column, int row) const { return GetCellText(column, row); }
  void SetEditText(int column, int row, const QString& text) { SetCellText(column, row, text); }
  // Tells the view that the hooks' answers changed.
  void RefreshCells();

 private:
  class TModel;
  class TPickListDelegate;
  TModel* FModel;
};

// A check list drawn by DrawListItem (nothing in the base). A double click on an item's
// check box is swallowed; to the right of it the double click passes.
class TzqCheckListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit TzqCheckListBox(QWidget* parent = nullptr);
  // count x item height + 2 x border width + 4: the height that shows every item.
  int GetItemsHeight() const;
  int ItemHeight() const;
  // Appends a checkable item with the caption and the field as its object.
  QListWidgetItem* AddItem(const QString& caption, TzqMetadataField* field);
  static TzqMetadataField* FieldOf(const QListWidgetItem* item);
  // A hook for the designer's drag handlers: the source as it is.
  virtual QObject* GetDragSource(QObject* source) { return source; }
  virtual void DrawListItem(QPainter& painter, int index, const QRect& rect, bool selected);
  int CheckBoxWidth() const;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  class TDelegate;
};

// A read-only tree that keeps its selection visible and selects on a right click.
class TzqTreeViewBase : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TzqTreeViewBase(QWidget* parent = nullptr);
  void BeginUpdate();
  void EndUpdate();
  void Clear() { clear(); }
  int GetCount() const;
  QTreeWidgetItem* GetFirstNode() const { return topLevelItem(0); }
  QString GetNodeText(const QTreeWidgetItem* node) const { return node ? node->text(0) : QString(); }
  void SetNodeText(QTreeWidgetItem* node, const QString& text) { node->setText(0, text); }
  // A child with empty text and the data (a top-level node when parent is null).
  QTreeWidgetItem* AddChildNode(QTreeWidgetItem* parent, void* nodeData);
  static void* NodeData(const QTreeWidgetItem* node);
  bool IsItemAt(int x, int y) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int FUpdateCount = 0;
};

// A splitter bar that resizes the panel it is attached to; Collapse and Expand follow the
// rules of TzqSplitterBase.
class TzqSplitterWidget : public QWidget {
  Q_OBJECT
 public:
  explicit TzqSplitterWidget(QWidget* parent = nullptr);
  void AttachToLeft(QWidget* panel);
  void AttachToRight(QWidget* panel);
  void AttachToBottom(QWidget* panel);
  void SetThickness(int value);
  void Collapse();
  void Expand();
  QWidget* BoundPanel() const { return FPanel; }
  int SavedSize() const { return FRules.SavedSize; }
  TzqAlign Align() const { return FRules.Align; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Attach(QWidget* panel, void (TzqSplitterBase::*how)(TzqGeometry&));
  TzqGeometry PanelGeometry() const;
  void Apply(const TzqGeometry& panel);
  TzqSplitterBase FRules;
  TzqGeometry FPanelGeometry;
  QWidget* FPanel = nullptr;
};

class TzqPageControlBase : public QTabWidget {
  Q_OBJECT
 public:
  explicit TzqPageControlBase(QWidget* parent = nullptr);
  QColor TabColor() const { return FTabColor; }
  // Stores the colour and repaints only when it changed.
  void SetTabColor(const QColor& colour);
  int GetFrameWidth() const { return kPageControlFrameWidth; }
  int RepaintRequests() const { return FRepaints; }

 private:
  QColor FTabColor;
  int FRepaints = 0;
};

// A window of the designer's work area whose caption bar the program paints.
class TzqDataSourceControlBase : public QWidget {
  Q_OBJECT
 public:
  explicit TzqDataSourceControlBase(QWidget* parent = nullptr);
  // The caption bar in window coordinates.
  QRect GetCaptionRect() const;
  // Paints the caption; nothing in the base.
  virtual void PaintNonClient(QPainter& painter);
  // The hit code of a point; the default in the base.
  virtual int HitTestNonClient(const QPoint& point, int defaultCode) const;
  // Repaints the caption bar only.
  void RedrawFrame();
  int FrameWidth() const;
  int CaptionHeight() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The size of a check box, computed once for the program.
QSize GetCheckBoxSize();
// Draws a check box (state 0 unchecked, 1 checked, 2 grayed) centred in the rectangle and
// clipped to it; the painter's state is kept.
void DrawCheckBox(QPainter& painter, const QRect& rect, int state, bool enabled);
// The size of a text in the painter's font (0 x 0 for an empty text).
QSize WideTextExtent(const QPainter& painter, const QString& text);
// Draws the text at x, y clipped to the rectangle, filling the rectangle first unless the
// brush is empty; right to left moves x right by the text width + 1.
void WideTextRect(QPainter& painter, const QRect& rect, int x, const QString& text, int y);
// Fills the rectangle as an opaque empty text would (nothing with an empty brush).
void WideClearTextRect(QPainter& painter, const QRect& rect);
