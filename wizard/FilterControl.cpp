/*
 * Shows a criteria tree as rows with editors in them and writes each edit straight back into its
 * node. Edits to a value, field or operator change the node in place, while adding, removing or
 * clearing changes the model and then rebuilds all rows through Refresh. The rows and their signal
 * handlers hold plain pointers and references to nodes, so a change to the shape of the tree must
 * be followed by a rebuild before the rows are used again. Changed is sent after edits made
 * through the control, but not by Refresh, SetModel or SetFields.
 */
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

// The item data role under which column 0 of a row keeps its node pointer. AddRows writes it and
// NodeOf reads it, as a void pointer in both places.
constexpr int kNodeRole = Qt::UserRole + 10;

}  // namespace

TFilterControl::TFilterControl(QWidget* parent) : QWidget(parent) {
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
  // The button starts a group with OR, which the user can change in the row; code that calls
  // AddGroup picks the operator itself.
  connect(bAddGroup, &QPushButton::clicked, this, [this] { AddGroup(TFilterBoolOperator::fboOr); });
  connect(bRemove, &QPushButton::clicked, this, &TFilterControl::RemoveFocused);
  Refresh();
}

TFilterControl::~TFilterControl() = default;

// The control keeps only the pointer and never deletes the model, so a bound model must outlive
// the control or be replaced first. Null returns to FOwnModel, which still has whatever criteria
// it held before.
void TFilterControl::SetModel(TFilterCriteriaModel* model) {
  FModel = model ? model : &FOwnModel;
  tlCriteria->setCurrentItem(nullptr);
  Refresh();
}

void TFilterControl::SetFields(const TFilterFields& fields) {
  FModel->SetFields(fields);
  Refresh();
}

void TFilterControl::ClearCriteria() {
  FModel->Clear();
  Refresh();
  emit Changed();
}

TFilterCriteriaNode* TFilterControl::NodeOf(QTreeWidgetItem* item) const {
  return item ? static_cast<TFilterCriteriaNode*>(item->data(0, kNodeRole).value<void*>()) : nullptr;
}

// Searches the rows depth first and compares addresses only, so the node passed in is not read.
// The result is valid until the next Refresh, which replaces every row.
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

// Clearing the tree also loses the focused row, so the focus falls back to the root. Callers that
// want another row focused must call Focus after this.
void TFilterControl::Refresh() {
  tlCriteria->clear();
  AddRows(FModel->Root(), nullptr);
  tlCriteria->expandAll();
  if (tlCriteria->topLevelItemCount() > 0 && !tlCriteria->currentItem())
    tlCriteria->setCurrentItem(tlCriteria->topLevelItem(0));
  bRemove->setEnabled(FModel->CanRemove());
}

// Adds the row of one node. A list gets its operator box and then its children below it, by
// recursion; a condition gets the field, operator and value editors and ends the descent.
void TFilterControl::AddRows(TFilterCriteriaNode& node, QTreeWidgetItem* parent) {
  auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tlCriteria);
  row->setData(0, kNodeRole, QVariant::fromValue(static_cast<void*>(&node)));
  if (node.IsList) {
    auto* words = new QComboBox(tlCriteria);
    words->setObjectName("cbBoolOperator");
    for (const std::string& w : TFilterCriteriaModel::BoolOperatorWords()) words->addItem(QString::fromStdString(w));
    // The enum value serves as the index, so the words must be in the order of
    // TFilterBoolOperator. The index is set before the signal is connected, so building a row does
    // not report a change; the condition editors below follow the same order.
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
  for (const std::string& name : FModel->Fields().Names) field->addItem(QString::fromStdString(name));
  // Entry 0 stands for an empty field name. A name missing from the list is added at the end and
  // selected, so it is kept: with fields id and name and a node on age, the search gives -1, age
  // becomes entry 3 and count() - 1 selects it.
  const int index = node.Field.empty() ? 0 : field->findText(QString::fromStdString(node.Field));
  if (index < 0) field->addItem(QString::fromStdString(node.Field));
  field->setCurrentIndex(index < 0 ? field->count() - 1 : index);
  auto* op = new QComboBox(tlCriteria);
  op->setObjectName("cbOperator");
  for (const std::string& o : TFilterCriteriaModel::OperatorTexts()) op->addItem(QString::fromStdString(o));
  op->setCurrentIndex(static_cast<int>(node.Operator));
  op->setEnabled(TFilterCriteriaModel::OperatorEnabled(node));
  auto* value = new QLineEdit(QString::fromStdString(node.DisplayValue), tlCriteria);
  value->setObjectName("edValue");
  tlCriteria->setItemWidget(row, 0, field);
  tlCriteria->setItemWidget(row, 1, op);
  tlCriteria->setItemWidget(row, 2, value);
  connect(field, &QComboBox::currentIndexChanged, this, [this, &node, field, op](int i) {
    // Entry 0 is stored as an empty name, not as its label. The operator box is updated right
    // after, because whether it can be used depends on the node's new state.
    node.Field = i <= 0 ? std::string() : field->itemText(i).toStdString();
    op->setEnabled(TFilterCriteriaModel::OperatorEnabled(node));
    emit Changed();
  });
  connect(op, &QComboBox::currentIndexChanged, this, [this, &node](int i) {
    node.Operator = static_cast<TFilterOperator>(i);
    emit Changed();
  });
  connect(value, &QLineEdit::textChanged, this, [this, &node](const QString& text) {
    // The typed text replaces both the value and its display form. Until then the two may differ,
    // and the editor shows the display form.
    node.Value = text.toStdString();
    node.DisplayValue = node.Value;
    emit Changed();
  });
}

void TFilterControl::Focus(const TFilterCriteriaNode* node) {
  if (QTreeWidgetItem* row = RowOf(node)) tlCriteria->setCurrentItem(row);
}

// The focused row is turned into its node before the model changes, and the new row is found by
// node, because Refresh replaces the rows. Changed comes last, so listeners see the new row in
// place and focused.
TFilterCriteriaNode* TFilterControl::AddCondition() {
  TFilterCriteriaNode* added = FModel->AddCondition(NodeOf(tlCriteria->currentItem()));
  Refresh();
  Focus(added);
  emit Changed();
  return added;
}

TFilterCriteriaNode* TFilterControl::AddGroup(TFilterBoolOperator op) {
  TFilterCriteriaNode* added = FModel->AddGroup(NodeOf(tlCriteria->currentItem()), op);
  Refresh();
  Focus(added);
  emit Changed();
  return added;
}

void TFilterControl::RemoveFocused() {
  // Remove returns the list the node was in, or null when nothing was removed. In that case the
  // rows stay as they are and no change is reported.
  TFilterCriteriaNode* parent = FModel->Remove(NodeOf(tlCriteria->currentItem()));
  if (!parent) return;
  // The focused row still refers to the removed node, so it is given up before the rebuild; the
  // focus then moves to the parent list.
  tlCriteria->setCurrentItem(nullptr);
  Refresh();
  Focus(parent);
  emit Changed();
}
