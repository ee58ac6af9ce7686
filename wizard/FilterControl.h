#pragma once
// TFilterControl: the design view of a row filter: the criteria tree (FilterCriteria.h) as
// a tree of rows, lists with their AND / OR / NOT choice and items with their field,
// operator and value, edited in place; buttons add a condition or a group under the
// focused list and remove the focused row. The tree and its rules are a
// TFilterCriteriaModel: the control's own, or one it is bound to. The text of the filter is
// the criteria's condition. UI thread only.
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

  // Shows the given model from now on (null: the control's own again).
  void SetModel(TFilterCriteriaModel* model);
  TFilterCriteriaModel& Model() const { return *FModel; }
  // The filter items (the table's fields) and how the condition writes them.
  void SetFields(const TFilterFields& fields);
  const TFilterFields& Fields() const { return FModel->Fields(); }
  TFilterCriteriaNode& Criteria() { return FModel->Root(); }
  void ClearCriteria();
  // Shows the criteria again after they were changed from outside.
  void Refresh();
  std::string FilterText() const { return FModel->FilterText(); }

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
  void AddRows(TFilterCriteriaNode& node, QTreeWidgetItem* parent);
  void Focus(const TFilterCriteriaNode* node);

  TFilterCriteriaModel FOwnModel;
  TFilterCriteriaModel* FModel = &FOwnModel;
};
