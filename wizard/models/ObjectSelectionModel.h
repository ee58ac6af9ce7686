#pragma once
// The ticks of the wizard's "Source Objects to Transfer" page, free of widgets: the source
// catalogue as a tree of schemas, tables, their Fields, Indexes and Foreign Keys groups and
// their objects, each with an Import state (ticked, not ticked, or partly: some children
// ticked), and the rules of a click on a row and of the select, unselect and invert
// commands. TSelectSourceObjectsFrame shows it as its check tree. The database stays the
// wizard's. UI thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CoreMeta.h"

enum class TSelectionState { Unchecked, Partial, Checked };

// One row of the tree.
class TSelectionNode {
 public:
  enum class TKind { Schema, Table, Group, Object };
  TKind Kind = TKind::Object;
  std::string Caption;
  // The catalogue object (tables and objects), else 0.
  TCoreItemId Id = 0;
  // Groups: "Fields", "Indexes" or "Foreign Keys"; objects: the kind of their group.
  std::string GroupName;
  TSelectionState State = TSelectionState::Checked;
  TSelectionNode* Parent = nullptr;
  std::vector<std::unique_ptr<TSelectionNode>> Children;
};

class TObjectSelectionModel {
 public:
  // The database's tables that have fields, under their schemas when the database has
  // schemas; every object starts ticked, a group without objects unticked.
  void Load(const TCoreDatabase* database);
  const std::vector<std::unique_ptr<TSelectionNode>>& Roots() const { return FRoots; }

  // A click on the row's Import cell: a schema or group row sets itself and its children
  // to the opposite of its tick; a table or object row toggles itself, and its parent
  // shows what its children hold.
  void Click(TSelectionNode& node);
  // The select commands: the children of a group row, otherwise the row and its siblings,
  // each set to value, or inverted (a partly ticked row stays as it is).
  void SetLevel(TSelectionNode& node, bool invert, bool value);
  // The select commands apply to every row but a group without objects.
  static bool SelectCommandsApply(const TSelectionNode& node);
  // "Tables", "Fields", "Indexes", "foreign keys" or "Schemas": what the commands select.
  static std::string KindText(const TSelectionNode& node);

  int CheckedTableCount() const;
  // Every table and object with its tick (a partly ticked one counts as not ticked).
  void ForEachObject(const std::function<void(bool checked, TCoreItemId id)>& callback) const;
  // Every row, parents before children.
  void ForEachNode(const std::function<void(TSelectionNode&)>& callback) const;

 private:
  static void UpdateParent(TSelectionNode* parent);

  std::vector<std::unique_ptr<TSelectionNode>> FRoots;
  std::vector<TSelectionNode*> FTables;
};
