#pragma once
// The state and rules of the wizard page "Database Structure", free of widgets: the rows of
// the converted target model's tree (tables, and under each its fields, indexes and foreign
// keys in three groups), the source-versus-target details of a row with their captions,
// which rows the object editor takes and how an edit shows in the rows, and Next, which
// writes the database script when this or an earlier step changed. The product supplies
// the descriptions, the target's property values, the editors and the script writing.
// TfmWizard fills its tree and details grid from the rows and forwards clicks. UI thread
// only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "MigrationPageModels.h"

class TBaseEngine;
class TCoreDatabase;
class TMetaDatabase;
class TMetaItem;

// Row kinds of the structure tree; the numbers are the row pictures of the object image
// list.
namespace TargetRowKind {
constexpr int Table = 0, Field = 1, Index = 2, ForeignKey = 3, FieldsGroup = 5, IndexesGroup = 6, ForeignKeysGroup = 7;
}

struct TTargetTreeRow {
  int Kind = TargetRowKind::Table;
  std::string Name;
  std::string Description;
  // The index of the source object the target item was made from; -1 on a group row.
  int64_t Id = -1;
  std::vector<TTargetTreeRow> Children;
};

// Where a row of the tree stands: its table, the group under the table and the item in
// the group (-1 where the row is above that level).
struct TTargetRowRef {
  int Table = -1;
  int Group = -1;
  int Item = -1;
};

// A row of the details grid; the sub-rows pair numbered items ("No 1", ...).
struct TTargetDetailRow {
  std::string Property;
  std::string SourceValue;
  std::string TargetValue;
  std::vector<TTargetDetailRow> Children;
};

struct TTargetDetails {
  std::vector<TTargetDetailRow> Rows;
  // " Details for table 'x'", "Source table", "MySQL table"; all empty without an object.
  std::string Label;
  std::string SourceCaption;
  std::string TargetCaption;
};

class TTargetStructurePageModel : public TMigrationPageModel {
 public:
  TTargetStructurePageModel();

  // The product's parts. The Description column of an item; the target's value of a
  // property kind (DescKind) of an item.
  std::function<std::string(const TMetaItem*)> ObjectDescription;
  std::function<std::string(const TMetaItem*, int kind, int index)> DestPropertyValue;
  // The editors of a column (of the table of that name) and of a table; true when they
  // changed the target model, with the possibly new name.
  std::function<bool(const std::string& table, std::string& column)> EditColumn;
  std::function<bool(std::string& table)> EditTable;
  // Writes the database script.
  std::function<void()> GenerateScript;

  // The rows of the target model's tables, in the model's order.
  void Fill(TBaseEngine& engine, TMetaDatabase& target);
  const std::vector<TTargetTreeRow>& Rows() const { return FRows; }
  // The row a reference names, or null.
  const TTargetTreeRow* Row(const TTargetRowRef& ref) const;
  // The details of a row: its target item (found by the row's id, on a group row its
  // table's) beside the source item it was made from, and the captions over them.
  TTargetDetails Details(const TTargetRowRef& ref, TBaseEngine& engine, TMetaDatabase& target,
                         const TCoreDatabase& source) const;
  // Edit Object takes table and column rows.
  bool CanEdit(const TTargetRowRef& ref) const;
  // Runs the row's editor; after a change the rows show the new names and descriptions
  // (a rename reaches the keys of every table) and the step is marked changed. True when
  // the editor changed the model.
  bool Edit(const TTargetRowRef& ref, TBaseEngine& engine, TMetaDatabase& target);
  // Next: the script is written again when this or an earlier step changed.
  bool ProcessPage() override;

  // The target values every product shows: the comment, the name and the schema.
  static std::string BaseDestPropertyValue(const TMetaItem* item, int kind);

 private:
  std::string DescriptionOf(const TMetaItem* item) const;
  std::string DestValue(const TMetaItem* item, int kind, int index) const;
  std::vector<TTargetTreeRow> FRows;
};
