/*
 * Keeps a tree of rows in which each parent owns its children, with FRoots owning the top level
 * and FTables pointing at the table rows for counting. Load builds the tree, Click and SetLevel
 * change ticks, and the ForEach methods and CheckedTableCount read the result. A tick moves one
 * level at most: down from a clicked group or schema to its direct children, or up to the direct
 * parent through UpdateParent. A table's tick is therefore independent of the ticks in its groups.
 */
#include "ObjectSelectionModel.h"

#include "TextFunx.h"

namespace {

// The returned reference stays valid when the list grows, because the vector moves only the
// unique_ptr and not the node. The new row keeps the default state, Checked.
TSelectionNode& AddNode(std::vector<std::unique_ptr<TSelectionNode>>& list, TSelectionNode* parent,
                        TSelectionNode::TKind kind, std::string caption, TCoreItemId id) {
  auto node = std::make_unique<TSelectionNode>();
  node->Kind = kind;
  node->Caption = std::move(caption);
  node->Id = id;
  node->Parent = parent;
  list.push_back(std::move(node));
  return *list.back();
}

// Partial counts as not ticked here, so toggling it gives Checked.
TSelectionState Toggled(TSelectionState state) {
  return state == TSelectionState::Checked ? TSelectionState::Unchecked : TSelectionState::Checked;
}

}  // namespace

// Rebuilds the whole tree, so references and pointers to earlier rows are dead after this call. A
// null database leaves an empty tree.
void TObjectSelectionModel::Load(const TCoreDatabase* database) {
  FRoots.clear();
  FTables.clear();
  if (!database) return;
  const bool schemas = database->HasSchemas();
  const TCoreTables& tables = database->Tables();
  for (int i = 0; i < tables.Count(); ++i) {
    const TCoreTable& table = *tables[i];
    if (table.Fields().Count() == 0) continue;
    TSelectionNode* schema = nullptr;
    // A schema row is created when its first table turns up, so schemas stand in the order of
    // their first tables. A table without a schema name goes to the top level; the Kind test keeps
    // such a table from being taken for a schema of the same name.
    if (schemas && !table.NameSpace.empty()) {
      for (const auto& root : FRoots)
        if (root->Kind == TSelectionNode::TKind::Schema && root->Caption == table.NameSpace) schema = root.get();
      if (!schema) schema = &AddNode(FRoots, nullptr, TSelectionNode::TKind::Schema, table.NameSpace, 0);
    }
    TSelectionNode& row =
        AddNode(schema ? schema->Children : FRoots, schema, TSelectionNode::TKind::Table, table.Name, table.Id);
    FTables.push_back(&row);
    struct Group {
      const char* Caption;
      const TCoreNamedItemCollection& Items;
    };
    const Group groups[] = {
        {"Fields", table.Fields()}, {"Indexes", table.Indexes()}, {"Foreign Keys", table.ForeignKeys()}};
    // Every table gets all three groups, even empty ones, so Fields, Indexes and Foreign Keys are
    // always children 0, 1 and 2.
    for (const Group& g : groups) {
      TSelectionNode& group = AddNode(row.Children, &row, TSelectionNode::TKind::Group, g.Caption, 0);
      group.GroupName = g.Caption;
      group.State = g.Items.Count() > 0 ? TSelectionState::Checked : TSelectionState::Unchecked;
      for (int k = 0; k < g.Items.Count(); ++k) {
        const TCoreNamedItem& item = *g.Items.GetItem(k);
        AddNode(group.Children, &group, TSelectionNode::TKind::Object, item.Name, item.Id).GroupName = g.Caption;
      }
    }
  }
}

// A partly ticked child counts in neither sum, which makes the parent partly ticked too. Two
// ticked children of three give Partial. Without children both sums equal n, and the test n > 0
// makes the result Unchecked.
void TObjectSelectionModel::UpdateParent(TSelectionNode* parent) {
  if (!parent) return;
  size_t checked = 0, unchecked = 0;
  for (const auto& child : parent->Children) {
    if (child->State == TSelectionState::Checked)
      ++checked;
    else if (child->State == TSelectionState::Unchecked)
      ++unchecked;
  }
  const size_t n = parent->Children.size();
  parent->State = n > 0 && checked == n ? TSelectionState::Checked
                  : unchecked == n      ? TSelectionState::Unchecked
                                        : TSelectionState::Partial;
}

// A partly ticked group turns fully ticked: with one of two fields ticked, a click ticks the group
// and both fields. The children take the row's new state rather than toggling, so they end up
// alike.
void TObjectSelectionModel::Click(TSelectionNode& node) {
  if (node.Kind == TSelectionNode::TKind::Group || node.Kind == TSelectionNode::TKind::Schema) {
    node.State = Toggled(node.State);
    for (const auto& child : node.Children) child->State = node.State;
  } else {
    node.State = Toggled(node.State);
    UpdateParent(node.Parent);
  }
}

// A group acts on its own children; other rows act on their level, which is FRoots when the row
// has no parent. When invert is true, value is ignored.
void TObjectSelectionModel::SetLevel(TSelectionNode& node, bool invert, bool value) {
  TSelectionNode* parent = node.Kind == TSelectionNode::TKind::Group ? &node : node.Parent;
  const std::vector<std::unique_ptr<TSelectionNode>>& rows = parent ? parent->Children : FRoots;
  for (const auto& row : rows) {
    if (invert) {
      // Without this test Toggled would turn a partly ticked row into a ticked one.
      if (row->State != TSelectionState::Partial) row->State = Toggled(row->State);
    } else {
      row->State = value ? TSelectionState::Checked : TSelectionState::Unchecked;
    }
  }
  UpdateParent(parent);
}

bool TObjectSelectionModel::SelectCommandsApply(const TSelectionNode& node) {
  return !(node.Kind == TSelectionNode::TKind::Group && node.Children.empty());
}

// Groups and objects both carry GroupName, so one test serves the two kinds.
std::string TObjectSelectionModel::KindText(const TSelectionNode& node) {
  switch (node.Kind) {
    case TSelectionNode::TKind::Table:
      return NamedText("sTables", "Tables");
    case TSelectionNode::TKind::Schema:
      return NamedText("sSchemas", "Schemas");
    case TSelectionNode::TKind::Group:
    case TSelectionNode::TKind::Object:
    default:
      if (node.GroupName == "Fields") return NamedText("sFields", "Fields");
      if (node.GroupName == "Indexes") return NamedText("sIndexes", "Indexes");
      return NamedText("sForeignKeys", "foreign keys");
  }
}

int TObjectSelectionModel::CheckedTableCount() const {
  int count = 0;
  for (const TSelectionNode* table : FTables)
    if (table->State == TSelectionState::Checked) ++count;
  return count;
}

// Roots and children are pushed in reverse, so they are popped in display order and the whole
// subtree of one row comes before its next sibling. Children are read after the callback: it may
// change ticks but must not remove rows or call Load.
void TObjectSelectionModel::ForEachNode(const std::function<void(TSelectionNode&)>& callback) const {
  std::vector<TSelectionNode*> stack;
  for (auto it = FRoots.rbegin(); it != FRoots.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    TSelectionNode* node = stack.back();
    stack.pop_back();
    callback(*node);
    for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it) stack.push_back(it->get());
  }
}

void TObjectSelectionModel::ForEachObject(const std::function<void(bool checked, TCoreItemId id)>& callback) const {
  ForEachNode([&](TSelectionNode& node) {
    // Schema and group rows have Id 0 and are skipped here.
    if (node.Id > 0) callback(node.State == TSelectionState::Checked, node.Id);
  });
}
