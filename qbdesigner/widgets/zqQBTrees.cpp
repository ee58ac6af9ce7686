/*
 * Fills the two designer trees from node specs and turns selections, double clicks and drags in
 * them into calls on the query builder. Nodes carry raw model pointers as their data, so finding
 * nodes and restoring their state work by address. The structure tree mutes its selection handler
 * with a counter while it changes the selection itself; the metadata tree refreshes from a
 * container listener and looks a node's pointer up in the container before using it. Both rebuild
 * when shown.
 */
#include "zqQBTrees.h"

#include <QMimeData>
#include <QMouseEvent>

#include "zqMetadata.h"
#include "zqMetadataContainer.h"
#include "zqQBDatasource.h"
#include "zqQBQuery.h"
#include "zqQBSelectItem.h"
#include "zqQBSelectList.h"
#include "zqQBWidget.h"
#include "zqQBWorkArea.h"
#include "zqQueryBuilder.h"
#include "zqSQLContext.h"

// ---- TzqTreeView ----

TzqTreeView::TzqTreeView(TzqQueryBuilderWidget& builder, QWidget* parent)
    : TzqTreeViewBase(parent), FBuilder(builder) {}

namespace {

void AddNodes(TzqTreeView& tree, QTreeWidgetItem* parent, const std::vector<TzqTreeNodeSpec>& nodes,
              const TzqImages* images) {
  for (const TzqTreeNodeSpec& spec : nodes) {
    // The tree stores untyped mutable pointers, hence the const_cast; the object itself is not
    // touched here.
    QTreeWidgetItem* node = tree.AddChildNode(parent, const_cast<void*>(spec.Data));
    node->setText(0, QString::fromStdString(spec.Text));
    if (images && spec.Image >= 0) node->setIcon(0, QIcon(images->Get(spec.Image)));
    // Children go in before the flag is applied, so the node already has something to expand.
    AddNodes(tree, node, spec.Children, images);
    node->setExpanded(spec.Expanded);
  }
}

}  // namespace

// clear() deletes the old items, so an item pointer taken before a fill must not be used after it.
void TzqTreeView::Fill(const std::vector<TzqTreeNodeSpec>& nodes, const TzqImages* images) {
  BeginUpdate();
  clear();
  AddNodes(*this, nullptr, nodes, images);
  EndUpdate();
}

QTreeWidgetItem* TzqTreeView::FindNode(const void* object) const {
  // The iterator takes only a non-const tree; the walk changes nothing.
  for (QTreeWidgetItemIterator it(const_cast<TzqTreeView*>(this)); *it; ++it)
    if (NodeData(*it) == object) return *it;
  return nullptr;
}

namespace {

const TzqImages* TreeImages(TzqQueryBuilderWidget& builder, TzqImages* own) {
  return own ? own : builder.Images();
}

}  // namespace

// ---- TzqTreeViewQueryStructure ----

TzqTreeViewQueryStructure::TzqTreeViewQueryStructure(TzqQueryBuilderWidget& builder, QWidget* parent)
    : TzqTreeView(builder, parent) {
  setObjectName("StructureTree");
  connect(this, &QTreeWidget::currentItemChanged, this, [this] { SelectionChanged(); });
}

// Fill destroys the items, so expansion and selection are copied out as plain values first and
// matched to the new nodes by data pointer.
void TzqTreeViewQueryStructure::RebuildTree() {
  TzqQueryBuilder& qb = Builder().Builder();
  if (!qb.TreeOptions().TreeVisible() || !qb.Query()) return;
  ++FUpdating;
  struct TState {
    const void* Data;
    bool Unions, Expanded, Selected;
  };
  const QString unions = QString::fromStdString(qb.TreeOptions().UnionsNodeText());
  std::vector<TState> states;
  // The unions text is part of the key because it separates nodes that share a data pointer. A
  // childless node counts as expanded, so one that gains children in the rebuild comes out open.
  for (QTreeWidgetItemIterator it(this); *it; ++it)
    states.push_back({NodeData(*it), (*it)->text(0) == unions, (*it)->childCount() == 0 || (*it)->isExpanded(),
                      (*it)->isSelected() || currentItem() == *it});
  try {
    Fill(BuildQueryStructureTree(*qb.Query(), qb.TreeOptions()),
         TreeImages(Builder(), static_cast<TzqImages*>(qb.TreeOptions().ImageList())));
    for (const TState& s : states) {
      // The first node with the same data and kind takes the state; states whose object has no
      // node any more are dropped.
      for (QTreeWidgetItemIterator it(this); *it; ++it) {
        if (NodeData(*it) != s.Data || ((*it)->text(0) == unions) != s.Unions) continue;
        if ((*it)->childCount() > 0) (*it)->setExpanded(s.Expanded);
        if (s.Selected) setCurrentItem(*it);
        break;
      }
    }
  } catch (...) {
    // Without this decrement an exception from the build would leave SelectionChanged muted for
    // good.
    --FUpdating;
    throw;
  }
  --FUpdating;
}

// Climbs the model parents until one has a node; if none has, the current item stays. The counter
// keeps this selection from being fed back into the query.
void TzqTreeViewQueryStructure::SelectNodeOf(const TzqQueryBuilderControlOwner* object) {
  ++FUpdating;
  for (const TzqQueryBuilderControlOwner* o = object; o; o = o->Parent())
    if (QTreeWidgetItem* node = FindNode(static_cast<const void*>(o))) {
      setCurrentItem(node);
      break;
    }
  --FUpdating;
}

namespace {

TzqQueryBuilderControlOwner* OwnerOf(const QTreeWidgetItem* node) {
  // A cast from void* adjusts no address, so node data must have been stored as a
  // TzqQueryBuilderControlOwner pointer; the dynamic_casts in SelectionChanged then find the real
  // type.
  return static_cast<TzqQueryBuilderControlOwner*>(TzqTreeViewBase::NodeData(node));
}

// Makes the member's sub-query current and the member its active one.
void ShowMember(TzqQueryBuilder& qb, TzqUnionSubQuery* member) {
  if (!member || !member->OwningSubQuery()) return;
  qb.SetActiveSubQuery(member->OwningSubQuery());
  member->OwningSubQuery()->SetActiveUnionSubQuery(member);
}

}  // namespace

// Reduces the chosen object to the union member that holds it and shows that member; a sub-query
// is activated directly.
void TzqTreeViewQueryStructure::SelectionChanged() {
  if (FUpdating > 0) return;
  TzqQueryBuilderControlOwner* o = OwnerOf(currentItem());
  if (!o) return;
  TzqQueryBuilder& qb = Builder().Builder();
  if (auto* sub = dynamic_cast<TzqSubQuery*>(o)) {
    qb.SetActiveSubQuery(sub);
  } else if (auto* member = dynamic_cast<TzqUnionSubQuery*>(o)) {
    ShowMember(qb, member);
  } else if (auto* ds = dynamic_cast<TzqDatasource*>(o)) {
    ShowMember(qb, ds->UnionSubQuery());
  } else if (auto* group = dynamic_cast<TzqDatasourceGroup*>(o)) {
    ShowMember(qb, group->UnionSubQuery());
  } else if (auto* list = dynamic_cast<TzqSelectList*>(o)) {
    ShowMember(qb, list->UnionSubQuery());
  } else if (auto* item = dynamic_cast<TzqSelectItem*>(o)) {
    TzqSelectList* rows = item->SelectList();
    if (!rows) return;
    ShowMember(qb, rows->UnionSubQuery());
    // A select item also moves the grid to its row. The grid is known by its interface only, so
    // focus needs a cast to QWidget.
    if (IzqSelectListControl* grid = rows->GetGridControl()) {
      grid->SetCurrentRow(rows->IndexOfRow(item));
      if (auto* w = dynamic_cast<QWidget*>(grid)) w->setFocus();
    }
  }
}

void TzqTreeViewQueryStructure::mouseDoubleClickEvent(QMouseEvent* event) {
  if (FUpdating > 0) return;
  if (TzqQueryBuilderControlOwner* o = OwnerOf(currentItem())) {
    o->PropertiesClick();
    return;
  }
  TzqTreeView::mouseDoubleClickEvent(event);
}

void TzqTreeViewQueryStructure::showEvent(QShowEvent* event) {
  TzqTreeView::showEvent(event);
  RebuildTree();
}

// ---- TzqTreeViewMetadata ----

TzqTreeViewMetadata::TzqTreeViewMetadata(TzqQueryBuilderWidget& builder, QWidget* parent)
    : TzqTreeView(builder, parent) {
  setObjectName("MetadataTree");
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  // The listener captures this, so the slot is kept for the destructor to remove it. It rebuilds
  // without force, which makes notifications that leave the objects unmodified cheap.
  FContainerSlot =
      builder.Builder().MetadataContainer()->AddChangeListener([this](TzqUpdatablePersistent*) { RebuildTree(false); });
}

TzqTreeViewMetadata::~TzqTreeViewMetadata() {
  if (TzqMetadataContainer* c = Builder().Builder().MetadataContainer()) c->RemoveChangeListener(FContainerSlot);
}

void TzqTreeViewMetadata::RebuildTree(bool force) {
  TzqQueryBuilder& qb = Builder().Builder();
  TzqMetadataContainer* container = qb.MetadataContainer();
  // Leaving here keeps the modified flag set, so a later call still sees the change.
  if (!container || !qb.SyntaxProvider()) return;
  if (!force && !container->ObjectsModified()) return;
  Fill(BuildMetadataTree(*container, *qb.SQLContext(), qb.TreeOptionsMetadata()),
       TreeImages(Builder(), static_cast<TzqImages*>(qb.TreeOptionsMetadata().ImageList())));
  // Cleared only after Fill: if the build throws, the next notification tries again.
  container->ClearObjectsModified();
}

// The node's pointer is only compared, not dereferenced, until the container confirms it; a group
// node or an object the container no longer holds gives null.
TzqMetadataObject* TzqTreeViewMetadata::NodeObject(const QTreeWidgetItem* node) const {
  const void* object = NodeData(node);
  if (!object) return nullptr;
  TzqMetadataContainer* c = Builder().Builder().MetadataContainer();
  for (int i = 0; c && i < c->GetCount(); ++i)
    if (c->GetItem(i) == object) return c->GetItem(i);
  return nullptr;
}

TzqDatasource* TzqTreeViewMetadata::AddMetadataObject(TzqMetadataObject& object, const QPoint& point) {
  TzqQueryBuilder& qb = Builder().Builder();
  TzqSubQuery* sub = qb.ActiveSubQuery();
  TzqUnionSubQuery* member = sub ? sub->ActiveUnionSubQuery() : nullptr;
  if (!member) return nullptr;
  TzqDatasource* ds;
  // Adding the source and linking it form one owner update.
  zqOwnerUpdate(*member, [&] {
    const TzqPoint at{point.x(), point.y()};
    if (object.Kind() == TzqObjectKind::Procedure) {
      // A procedure named Calc passes Calc_ as the last argument.
      ds = member->AddProcedureObject(object, at, object.GetObjectName() + "_");
    } else {
      auto name = object.BuildQualifiedName(true, true, qb.ObjectPrefixSkipping(), true);
      ds = member->AddObjectByNameAt(*name, at);
    }
    if (ds && dynamic_cast<TzqDataSourceObject*>(ds) && qb.LinkOptions().CreateLinksFromRelations())
      TzqDatasource::CreateLinksFromRelations(*member, *ds);
  });
  return ds;
}

TzqDatasource* TzqTreeViewMetadata::AddNodeObjectAt(QTreeWidgetItem* node, const QPoint& point) {
  TzqMetadataObject* object = NodeObject(node);
  return object ? AddMetadataObject(*object, point) : nullptr;
}

void TzqTreeViewMetadata::startDrag(Qt::DropActions) {
  TzqMetadataObject* object = NodeObject(currentItem());
  if (!object) return;
  auto* mime = new QMimeData;
  // The address travels as decimal text, so it means something only inside this process and while
  // the object lives.
  mime->setData(kMetadataObjectMime, QByteArray::number(reinterpret_cast<quintptr>(object)));
  DesignerDragRunner()(this, mime);
}

void TzqTreeViewMetadata::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeWidgetItem* node = currentItem();
  const QPoint p = event->position().toPoint();
  // The current item stays set when the click lands on empty space, so the position is checked
  // too. Nodes with children keep the default double click.
  if (node && node->childCount() == 0 && NodeObject(node) && IsItemAt(p.x(), p.y())) {
    AddNodeObject(node);
    return;
  }
  TzqTreeView::mouseDoubleClickEvent(event);
}

void TzqTreeViewMetadata::showEvent(QShowEvent* event) {
  TzqTreeView::showEvent(event);
  // Forced, because the tree also depends on options and SQL context, which the container's
  // modified flag does not cover.
  RebuildTree(true);
}
