#pragma once
// The two side trees of the query builder widget. The query structure tree outlines the
// query (TzqQueryStructure nodes, zqQBTreeBuild) and keeps the user's expanded and selected
// nodes across rebuilds; choosing a node shows that part of the query, a double click opens
// its properties. The metadata tree lists the catalogue's objects; dragging one onto a work
// area or double-clicking it adds it to the active union member as a data source (with
// links from the catalogue's relations when the link options say so). UI thread only.
#include <QPoint>

#include "zqQBControlWidgets.h"
#include "zqQBTreeBuild.h"

class TzqQueryBuilderWidget;
class TzqImages;
class TzqQueryBuilderControlOwner;
class TzqMetadataObject;
class TzqDatasource;

class TzqTreeView : public TzqTreeViewBase {
  Q_OBJECT
 public:
  TzqTreeView(TzqQueryBuilderWidget& builder, QWidget* parent);
  TzqQueryBuilderWidget& Builder() const { return FBuilder; }
  // Replaces the nodes by the built ones (images from the image list given, none when null).
  void Fill(const std::vector<TzqTreeNodeSpec>& nodes, const TzqImages* images);
  // The first node, in node order, whose data is the object; null when none.
  QTreeWidgetItem* FindNode(const void* object) const;

 private:
  TzqQueryBuilderWidget& FBuilder;
};

class TzqTreeViewQueryStructure : public TzqTreeView {
  Q_OBJECT
 public:
  TzqTreeViewQueryStructure(TzqQueryBuilderWidget& builder, QWidget* parent);
  // Builds the tree again from the model, keeping expansion and selection of the nodes
  // whose data and kind survive (only while visible).
  void RebuildTree();
  // Selects the object's node, else its model parent's, and so on up the chain.
  void SelectNodeOf(const TzqQueryBuilderControlOwner* object);
  bool IsUpdating() const { return FUpdating > 0; }

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void SelectionChanged();
  int FUpdating = 0;
};

class TzqTreeViewMetadata : public TzqTreeView {
  Q_OBJECT
 public:
  TzqTreeViewMetadata(TzqQueryBuilderWidget& builder, QWidget* parent);
  ~TzqTreeViewMetadata() override;
  // Builds the tree again (without force only when the container's objects changed).
  void RebuildTree(bool force);
  // Adds the object to the active union member at the point (a procedure through its
  // parameters dialog); links from relations for a new object source when the link options
  // say so. The new data source, or null.
  TzqDatasource* AddMetadataObject(TzqMetadataObject& object, const QPoint& point);
  TzqDatasource* AddNodeObjectAt(QTreeWidgetItem* node, const QPoint& point);
  TzqDatasource* AddNodeObject(QTreeWidgetItem* node) { return AddNodeObjectAt(node, QPoint()); }
  // The metadata object of the node (null for a group node).
  TzqMetadataObject* NodeObject(const QTreeWidgetItem* node) const;

 protected:
  void startDrag(Qt::DropActions actions) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  int FContainerSlot = -1;
};
