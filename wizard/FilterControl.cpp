#include "FilterControl.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

namespace {

constexpr int kNodeRole = Qt::UserRole + 10;

const char* const kBoolWords[] = {"AND", "OR", "NOT AND"};
const TFilterOperator kOperators[] = {TFilterOperator::foEqual,   TFilterOperator::foNotEqual,
                                      TFilterOperator::foLess,    TFilterOperator::foLessOrEqual,
                                      TFilterOperator::foGreater, TFilterOperator::foGreaterOrEqual,
                                      TFilterOperator::foLike};

TFilterCriteriaNode* ParentOf(TFilterCriteriaNode& root, const TFilterCriteriaNode* node) {
  for (auto& child : root.Children) {
    if (child.get() == node) return &root;
    if (child->IsList)
      if (TFilterCriteriaNode* found = ParentOf(*child, node)) return found;
  }
  return nullptr;
}

}  // namespace

TFilterControl::TFilterControl(QWidget* parent)
    : QWidget(parent), FRoot(TFilterCriteriaNode::MakeList(TFilterBoolOperator::fboAnd)) {
  setObjectName("FilterControl");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tlCriteria = new QTreeWidget(this);
  tlCriteria->setObjectName("tlCriteria");
  tlCriteria->setColumnCount(3);
  tlCriteria->setHeaderLabels({"Field or group", "Operator", "Value"});
  tlCriteria->header()->setSectionResizeMode(2, QHeaderView::Stretch);
  tlCriteria->setColumnWidth(0, 200);
  tlCriteria->setColumnWidth(1, 110);
  tlCriteria->setRootIsDecorated(true);
  layout->addWidget(tlCriteria, 1);
  auto* buttons = new QHBoxLayout;
  bAddCondition = new QPushButton("Add &Condition", this);
  bAddCondition->setObjectName("bAddCondition");
  bAddGroup = new QPushButton("Add &Group", this);
  bAddGroup->setObjectName("bAddGroup");
  bRemove = new QPushButton("&Remove", this);
  bRemove->setObjectName("bRemove");
  buttons->addWidget(bAddCondition);
  buttons->addWidget(bAddGroup);
  buttons->addWidget(bRemove);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  connect(bAddCondition, &QPushButton::clicked, this, [this] { AddCondition(); });
  connect(bAddGroup, &QPushButton::clicked, this, [this] { AddGroup(TFilterBoolOperator::fboOr); });
  connect(bRemove, &QPushButton::clicked, this, &TFilterControl::RemoveFocused);
  Refresh();
}

TFilterControl::~TFilterControl() = default;

void TFilterControl::SetFields(const TFilterFields& fields) {
  FFields = fields;
  Refresh();
}

void TFilterControl::ClearCriteria() {
  FRoot = TFilterCriteriaNode::MakeList(TFilterBoolOperator::fboAnd);
  Refresh();
  emit Changed();
}

TFilterCriteriaNode* TFilterControl::NodeOf(QTreeWidgetItem* item) const {
  return item ? static_cast<TFilterCriteriaNode*>(item->data(0, kNodeRole).value<void*>()) : nullptr;
}

QTreeWidgetItem* TFilterControl::RowOf(const TFilterCriteriaNode* node) const {
  std::function<QTreeWidgetItem*(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) -> QTreeWidgetItem* {
    if (NodeOf(item) == node) return item;
    for (int i = 0; i < item->childCount(); ++i)
      if (QTreeWidgetItem* found = walk(item->child(i))) return found;
    return nullptr;
  };
  for (int i = 0; i < tlCriteria->topLevelItemCount(); ++i)
    if (QTreeWidgetItem* found = walk(tlCriteria->topLevelItem(i))) return found;
  return nullptr;
}

void TFilterControl::Refresh() {
  tlCriteria->clear();
  AddRows(*FRoot, nullptr);
  tlCriteria->expandAll();
  if (tlCriteria->topLevelItemCount() > 0 && !tlCriteria->currentItem())
    tlCriteria->setCurrentItem(tlCriteria->topLevelItem(0));
  bRemove->setEnabled(FRoot->Children.size() > 0);
}

void TFilterControl::AddRows(TFilterCriteriaNode& node, QTreeWidgetItem* parent) {
  auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tlCriteria);
  row->setData(0, kNodeRole, QVariant::fromValue(static_cast<void*>(&node)));
  if (node.IsList) {
    auto* words = new QComboBox(tlCriteria);
    words->setObjectName("cbBoolOperator");
    for (const char* w : kBoolWords) words->addItem(w);
    words->setCurrentIndex(static_cast<int>(node.BoolOperator));
    tlCriteria->setItemWidget(row, 0, words);
    connect(words, &QComboBox::currentIndexChanged, this, [this, &node](int index) {
      node.BoolOperator = static_cast<TFilterBoolOperator>(index);
      emit Changed();
    });
    for (auto& child : node.Children) AddRows(*child, row);
    return;
  }
  auto* field = new QComboBox(tlCriteria);
  field->setObjectName("cbField");
  field->addItem("(expression)");
  for (const std::string& name : FFields.Names) field->addItem(QString::fromStdString(name));
  const int index = node.Field.empty() ? 0 : field->findText(QString::fromStdString(node.Field));
  if (index < 0) field->addItem(QString::fromStdString(node.Field));
  field->setCurrentIndex(index < 0 ? field->count() - 1 : index);
  auto* op = new QComboBox(tlCriteria);
  op->setObjectName("cbOperator");
  for (TFilterOperator o : kOperators) op->addItem(QString::fromStdString(FilterOperatorText(o)));
  op->setCurrentIndex(static_cast<int>(node.Operator));
  op->setEnabled(!node.Field.empty());
  auto* value = new QLineEdit(QString::fromStdString(node.DisplayValue), tlCriteria);
  value->setObjectName("edValue");
  tlCriteria->setItemWidget(row, 0, field);
  tlCriteria->setItemWidget(row, 1, op);
  tlCriteria->setItemWidget(row, 2, value);
  connect(field, &QComboBox::currentIndexChanged, this, [this, &node, field, op](int i) {
    node.Field = i <= 0 ? std::string() : field->itemText(i).toStdString();
    op->setEnabled(!node.Field.empty());
    emit Changed();
  });
  connect(op, &QComboBox::currentIndexChanged, this, [this, &node](int i) {
    node.Operator = static_cast<TFilterOperator>(i);
    emit Changed();
  });
  connect(value, &QLineEdit::textChanged, this, [this, &node](const QString& text) {
    node.Value = text.toStdString();
    node.DisplayValue = node.Value;
    emit Changed();
  });
}

TFilterCriteriaNode* TFilterControl::FocusedList() const {
  TFilterCriteriaNode* node = NodeOf(tlCriteria->currentItem());
  if (!node) return FRoot.get();
  if (node->IsList) return node;
  TFilterCriteriaNode* parent = ParentOf(*FRoot, node);
  return parent ? parent : FRoot.get();
}

void TFilterControl::Focus(const TFilterCriteriaNode* node) {
  if (QTreeWidgetItem* row = RowOf(node)) tlCriteria->setCurrentItem(row);
}

TFilterCriteriaNode* TFilterControl::AddCondition() {
  TFilterCriteriaNode* list = FocusedList();
  TFilterCriteriaNode* added = list->Add(TFilterCriteriaNode::MakeItem(
      FFields.Names.empty() ? std::string() : FFields.Names.front(), TFilterOperator::foEqual, ""));
  Refresh();
  Focus(added);
  emit Changed();
  return added;
}

TFilterCriteriaNode* TFilterControl::AddGroup(TFilterBoolOperator op) {
  TFilterCriteriaNode* list = FocusedList();
  TFilterCriteriaNode* added = list->Add(TFilterCriteriaNode::MakeList(op));
  Refresh();
  Focus(added);
  emit Changed();
  return added;
}

void TFilterControl::RemoveFocused() {
  TFilterCriteriaNode* node = NodeOf(tlCriteria->currentItem());
  if (!node || node == FRoot.get()) return;
  TFilterCriteriaNode* parent = ParentOf(*FRoot, node);
  if (!parent) return;
  for (auto it = parent->Children.begin(); it != parent->Children.end(); ++it)
    if (it->get() == node) {
      parent->Children.erase(it);
      break;
    }
  tlCriteria->setCurrentItem(nullptr);
  Refresh();
  Focus(parent);
  emit Changed();
}
