#pragma once
// TFilterControl: the design view of a row filter: the criteria tree (FilterCriteria.h) as
// a tree of rows, lists with their AND / OR / NOT choice and items with their field,
// operator and value, edited in place; buttons add a condition or a group under the
// focused list and remove the focused row. The text of the filter is the criteria's
// condition. UI thread only.
#include <QWidget>
#include <memory>

#include "FilterCriteria.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TFilterControl : public QWidget {
  Q_OBJECT
 public:
  explicit TFilterControl(QWidget* parent = nullptr);
  ~TFilterControl() override;

  QTreeWidget* tlCriteria;
  QPushButton *bAddCondition, *bAddGroup, *bRemove;

  // The filter items (the table's fields) and how the condition writes them.
  void SetFields(const TFilterFields& fields);
  const TFilterFields& Fields() const { return FFields; }
  TFilterCriteriaNode& Criteria() { return *FRoot; }
  void ClearCriteria();
  // Shows the criteria again after they were changed from outside.
  void Refresh();
  std::string FilterText() const { return CriteriaFilterText(*FRoot, FFields); }

  // A new condition (the first field, equal, empty value) in the focused list, or in the
  // list of the focused item; it becomes the focused row.
  TFilterCriteriaNode* AddCondition();
  // A new sub-list in the focused list.
  TFilterCriteriaNode* AddGroup(TFilterBoolOperator op);
  // Removes the focused row (the root list stays).
  void RemoveFocused();
  // The row of a node (null when it is not shown).
  QTreeWidgetItem* RowOf(const TFilterCriteriaNode* node) const;

 signals:
  void Changed();

 private:
  TFilterCriteriaNode* NodeOf(QTreeWidgetItem* item) const;
  TFilterCriteriaNode* FocusedList() const;
  void AddRows(TFilterCriteriaNode& node, QTreeWidgetItem* parent);
  void Focus(const TFilterCriteriaNode* node);

  std::unique_ptr<TFilterCriteriaNode> FRoot;
  TFilterFields FFields;
};
