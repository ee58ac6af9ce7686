#pragma once
// TzqQueryBuilderDataSourceControl: the small window of one data source on a work area, an
// item of the work area's scene that embeds the window's widget (TzqDatasourceWindowFrame:
// caption bar with the source's icon, caption and buttons, and the field list below). The
// item handles the frame: dragging the caption moves the window, the edges size it (both
// snapped to the builder's grid and kept right of and below the area's origin), the buttons
// close it (removing the data source), collapse and restore it and open a derived table's
// sub-query; the icon and a right click on the caption show the source's menu, a double
// click its properties, Delete removes it. It is the control of a TzqDatasource, which
// creates and frees it; everything it changes goes through the model. UI thread only.
#include <QGraphicsProxyWidget>
#include <memory>

#include "zqQBControlWidgets.h"
#include "zqQBGeometry.h"
#include "zqQBWidgetControl.h"

class TzqPointerDrag;

class TzqDatasource;
class TzqQueryBuilderWidget;
class TzqQueryBuilderWorkArea;
class TzqDatasourceWindowFrame;
class TSQLQualifiedName;

class TzqQueryBuilderDataSourceControl : public QGraphicsProxyWidget,
                                         public TzqWidgetControl,
                                         public IzqControl,
                                         public IzqControlAttach,
                                         public IzqDatasourceControl {
  Q_OBJECT
 public:
  TzqQueryBuilderDataSourceControl(TzqDatasource& datasource, TzqQueryBuilderWidget& builder,
                                   TzqQueryBuilderWorkArea& area);
  ~TzqQueryBuilderDataSourceControl() override;

  TzqDatasource& Datasource() const { return FDatasource; }
  TzqQueryBuilderWorkArea& Area() const { return FArea; }
  TzqDatasourceWindowFrame& Frame() const { return *FFrame; }
  TzqCheckListBox* FieldsList() const;
  QString Caption() const { return FCaption; }
  // Window geometry in work area coordinates.
  QRect WindowRect() const;
  // Moves or sizes the window as the user would: snapped and kept inside the area.
  void MoveWindowTo(int x, int y);
  void SetWindowBounds(int x, int y, int width, int height);
  // The row of the field (a name from the syntax tree) in window coordinates: the list's
  // item rectangle clamped to the list; the caption strip when no field matches.
  QRect GetFieldRect(const TSQLQualifiedName* name) const;
  // What the window's point is (window coordinates).
  int HitTest(const QPoint& windowPoint) const;
  int CollapsedHeight() const;
  bool IsCollapsed() const { return WindowHeight() == CollapsedHeight(); }
  int WindowHeight() const;
  void ToggleCollapse();
  // Client height that shows every field (limited by MaxTableHeight).
  void AutoFitHeight();
  // Fits the height and takes the default width.
  void AutoFitSize();
  // Removes the data source unless the application refuses; the window goes later.
  void DeleteDatasource();
  // The hit code under the mouse and whether the left button is down on it (painting).
  int HotCode() const { return FHot; }
  bool Pushed() const { return FPushed; }
  bool IsDerivedTable() const;
  bool HasIcon() const;

  QObject* ControlObject() override { return this; }
  void DetachControl() override;
  void SetControlVisible(bool visible) override { setVisible(visible); }
  void UpdateFromOwner(TzqQueryBuilderControlOwner& owner) override;
  void Placed(TzqQueryBuilderControlOwner& owner) override;
  void Released(TzqQueryBuilderControlOwner& owner) override;
  void ReloadFieldList() override;
  void SetCheckedFields(const std::vector<TzqMetadataField*>& fields) override;
  void SetCaption(const std::string& caption) override;
  void FitHeight() override { AutoFitHeight(); }
  void GetBounds(int& left, int& top, int& width, int& height) const override;

 protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
  void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
  void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
  void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Moved();
  void ShowMenu(const QPoint& globalPos);
  void SetHot(int code, bool pushed);

  TzqDatasource& FDatasource;
  TzqQueryBuilderWidget& FBuilder;
  TzqQueryBuilderWorkArea& FArea;
  TzqDatasourceWindowFrame* FFrame;  // owned by the item
  QString FCaption;
  int FRestoreHeight = 0;
  int FAppliedDefaultWidth = -1;  // the default width the window last took
  // Dragging: the hit code pressed, the press point and the geometry then.
  int FDragCode = htNowhere;
  QPointF FDragStart;
  QRect FDragRect;
  int FHot = htNowhere;
  bool FPushed = false;
  bool FPlacing = false;
};

// The widget of a data source window: paints the caption bar and holds the field list.
class TzqDatasourceWindowFrame : public TzqDataSourceControlBase {
  Q_OBJECT
 public:
  TzqDatasourceWindowFrame(TzqQueryBuilderDataSourceControl& control, TzqQueryBuilderWidget& builder);
  TzqCheckListBox* FieldsList() const { return FList; }
  void SetFieldsList(TzqCheckListBox* list);
  void PaintNonClient(QPainter& painter) override;
  int HitTestNonClient(const QPoint& point, int defaultCode) const override;
  // The caption rectangle as the geometry rules take it.
  TzqRect CaptionArea() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TzqQueryBuilderDataSourceControl& FControl;
  TzqQueryBuilderWidget& FBuilder;
  TzqCheckListBox* FList = nullptr;
};

// The field list a window has when no other is plugged in: the fields with their checks
// (checking adds the field to the select list, unchecking removes it) and dragging a field
// onto a field of another window links the two.
class TzqDefaultFieldsList : public TzqCheckListBox {
  Q_OBJECT
 public:
  TzqDefaultFieldsList(TzqDatasource& datasource, TzqQueryBuilderWidget& builder, QWidget* parent);
  ~TzqDefaultFieldsList() override;
  TzqDatasource& Datasource() const { return FDatasource; }
  // Whether a field of another window may be dropped on the item (no link between the two
  // fields yet, the link options allow it).
  bool AcceptsLink(TzqDatasource& fromSource, int fromItem, int toItem) const;
  // Links the field of the other window with the item's field; false when refused.
  bool DropField(TzqDatasource& fromSource, int fromItem, int toItem);
  void DrawListItem(QPainter& painter, int index, const QRect& rect, bool selected) override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void ItemChanged(QListWidgetItem* item);
  bool Decode(const QMimeData* mime, TzqDatasource*& source, int& item) const;
  TzqDatasource& FDatasource;
  TzqQueryBuilderWidget& FBuilder;
  QPoint FPressed{-1, -1};
  std::unique_ptr<TzqPointerDrag> FDrag;  // the field being dragged, while the button is held
};
