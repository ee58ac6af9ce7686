#include "SelectSourceObjectsFm.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <unordered_map>

#include "BarFunx.h"
#include "BaseEngine.h"
#include "BaseMetaDatabase.h"
#include "ObjDescription.h"
#include "TextFunx.h"
#include "TreeListFunx.h"
#include "WizardPageTools.h"

using wizardpage::NamedAction;
using wizardpage::RequireGlobalEngine;

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

void SetCheck(QTreeWidgetItem* item, Qt::CheckState state) {
  item->setData(TSelectSourceObjectsFrame::colImport, Qt::CheckStateRole, state);
}

int GroupImageOf(const std::string& group) {
  return group == "Fields"    ? RowImage::FieldsGroup
         : group == "Indexes" ? RowImage::IndexesGroup
                              : RowImage::ForeignKeysGroup;
}

int ObjectImageOf(const std::string& group) {
  return group == "Fields" ? RowImage::Field : group == "Indexes" ? RowImage::Index : RowImage::ForeignKey;
}

TCoreItemId IdOf(const QTreeWidgetItem* item) {
  return item ? item->data(0, kRowDataRole).toLongLong() : -1;
}

}  // namespace

TSelectSourceObjectsFrame::TSelectSourceObjectsFrame(QWidget* parent) : TBaseFrame(parent) {
  setObjectName("SelectSourceObjectsFrame");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName("spSourceObjDetails");
  splitter->setChildrenCollapsible(false);
  layout->addWidget(splitter);

  auto* top = new QWidget(splitter);
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->setSpacing(2);
  laSourceDBHint = new QLabel(" Source database structure", top);
  laSourceDBHint->setObjectName("laSourceDBHint");
  tlSourceDB = new QTreeWidget(top);
  tlSourceDB->setObjectName("tlSourceDB");
  tlSourceDB->setColumnCount(4);
  tlSourceDB->setHeaderLabels({"Name", "Description", "Import", "DUID"});
  tlSourceDB->setColumnHidden(colDUID, true);
  tlSourceDB->header()->setStretchLastSection(false);
  tlSourceDB->header()->setSectionResizeMode(colName, QHeaderView::Interactive);
  tlSourceDB->header()->setSectionResizeMode(colDescription, QHeaderView::Stretch);
  tlSourceDB->header()->setSectionResizeMode(colImport, QHeaderView::Fixed);
  tlSourceDB->header()->setDefaultAlignment(Qt::AlignCenter);
  tlSourceDB->setColumnWidth(colName, 220);
  tlSourceDB->setColumnWidth(colImport, 56);
  tlSourceDB->setItemDelegateForColumn(colName, new TNameCellDelegate(tlSourceDB));
  tlSourceDB->setUniformRowHeights(true);
  tlSourceDB->setContextMenuPolicy(Qt::CustomContextMenu);
  tlSourceDB->viewport()->installEventFilter(this);
  tlSourceDB->installEventFilter(this);
  topLayout->addWidget(laSourceDBHint);
  topLayout->addWidget(tlSourceDB, 1);

  paSourceObjDetails = new QWidget(splitter);
  paSourceObjDetails->setObjectName("paSourceObjDetails");
  paSourceObjDetails->setMinimumHeight(50);
  auto* bottom = new QVBoxLayout(paSourceObjDetails);
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->setSpacing(2);
  laSourceDetailsHint = new QLabel(" Details for", paSourceObjDetails);
  laSourceDetailsHint->setObjectName("laSourceDetailsHint");
  tlSourceDetails = new QTreeWidget(paSourceObjDetails);
  tlSourceDetails->setObjectName("tlSourceDetails");
  tlSourceDetails->setColumnCount(2);
  tlSourceDetails->setHeaderLabels({"Property", "Value"});
  tlSourceDetails->setColumnWidth(0, 180);
  tlSourceDetails->setSelectionMode(QAbstractItemView::NoSelection);
  tlSourceDetails->setEditTriggers(QAbstractItemView::NoEditTriggers);
  bottom->addWidget(laSourceDetailsHint);
  bottom->addWidget(tlSourceDetails, 1);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);

  aSelectAll = NamedAction(this, "aSelectAll", "Select All");
  aUnselectAll = NamedAction(this, "aUnselectAll", "Unselect All");
  aInvertSelection = NamedAction(this, "aInvertSelection", "Invert Selection");
  aExpandAll = NamedAction(this, "aExpandAll", "Expand All Nodes");
  aCollapseAll = NamedAction(this, "aCollapseAll", "Collapse All Nodes");
  connect(aSelectAll, &QAction::triggered, this, [this] { SetLevelCheck(tlSourceDB->currentItem(), false, true); });
  connect(aUnselectAll, &QAction::triggered, this, [this] { SetLevelCheck(tlSourceDB->currentItem(), false, false); });
  connect(aInvertSelection, &QAction::triggered, this,
          [this] { SetLevelCheck(tlSourceDB->currentItem(), true, false); });
  connect(aExpandAll, &QAction::triggered, tlSourceDB, &QTreeWidget::expandAll);
  connect(aCollapseAll, &QAction::triggered, tlSourceDB, &QTreeWidget::collapseAll);

  FPopupMenu = new QMenu(this);
  FPopupMenu->setObjectName("pmSourceObjects");
  connect(FPopupMenu, &QMenu::aboutToShow, this, [this] {
    UpdateActions();
    UpdateSelectCaptions();
  });
  for (QAction* a : {aSelectAll, aUnselectAll, aInvertSelection}) FPopupMenu->addAction(a);
  FPopupMenu->addSeparator();
  for (QAction* a : {aExpandAll, aCollapseAll}) FPopupMenu->addAction(a);
  connect(tlSourceDB, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (QTreeWidgetItem* item = tlSourceDB->itemAt(at)) tlSourceDB->setCurrentItem(item);
    FPopupMenu->popup(tlSourceDB->viewport()->mapToGlobal(at));
  });
  connect(tlSourceDB, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
    ShowDetails(current);
    UpdateActions();
  });
  UpdateActions();
}

void TSelectSourceObjectsFrame::SetBarManager(TBarManager* manager) {
  TBaseFrame::SetBarManager(manager);
  if (!manager || FMenuFilled) return;
  FMenuFilled = true;
  FPopupMenu->clear();
  const int category = BarHelper::GetCategory(*manager, "Source Objects", true);
  BarHelper::AddButton(*FPopupMenu, aSelectAll, false, *manager, category);
  BarHelper::AddButton(*FPopupMenu, aUnselectAll, false, *manager, category);
  BarHelper::AddButton(*FPopupMenu, aInvertSelection, false, *manager, category);
  BarHelper::AddButton(*FPopupMenu, aExpandAll, true, *manager, category);
  BarHelper::AddButton(*FPopupMenu, aCollapseAll, false, *manager, category);
}

void TSelectSourceObjectsFrame::LoadDatabase(TCoreDatabase* database) {
  FDatabase = database;
  FModel->Load(database);
  FRows.clear();
  tlSourceDB->setUpdatesEnabled(false);
  tlSourceDB->clear();
  std::unordered_map<const TSelectionNode*, QTreeWidgetItem*> items;
  FModel->ForEachNode([&](TSelectionNode& node) {
    QTreeWidgetItem* parent = node.Parent ? items.at(node.Parent) : nullptr;
    QTreeWidgetItem* row = nullptr;
    switch (node.Kind) {
      case TSelectionNode::TKind::Schema:
        row = TreeListHelper::AddTopNode(tlSourceDB, -1, Q(node.Caption), RowImage::Schema);
        row->setText(colDUID, "-1");
        break;
      case TSelectionNode::TKind::Table:
        row = TreeListHelper::AddNode(tlSourceDB, parent, node.Id, Q(node.Caption), RowImage::Table);
        row->setText(colDUID, QString::number(node.Id));
        break;
      case TSelectionNode::TKind::Group:
        row = TreeListHelper::AddChildNode(parent, -1, Q(node.Caption), GroupImageOf(node.GroupName));
        row->setText(colDUID, "-1");
        break;
      case TSelectionNode::TKind::Object: {
        row = TreeListHelper::AddChildNode(parent, node.Id, Q(node.Caption), ObjectImageOf(node.GroupName));
        if (const TCoreNamedItem* item = database->FindItemById(node.Id))
          row->setText(colDescription, Q(ObjectDescriptionText(*item)));
        row->setText(colDUID, QString::number(node.Id));
        break;
      }
    }
    items[&node] = row;
    FRows.emplace_back(row, &node);
  });
  ShowChecks();
  if (QTreeWidgetItem* first = tlSourceDB->topLevelItem(0)) {
    first->setExpanded(true);
    tlSourceDB->setCurrentItem(first);
  } else {
    ShowDetails(nullptr);
  }
  tlSourceDB->setUpdatesEnabled(true);
  UpdateActions();
}

TSelectionNode* TSelectSourceObjectsFrame::NodeOf(const QTreeWidgetItem* item) const {
  for (const auto& [row, node] : FRows)
    if (row == item) return node;
  return nullptr;
}

void TSelectSourceObjectsFrame::ShowChecks() {
  for (const auto& [row, node] : FRows)
    SetCheck(row, node->State == TSelectionState::Checked   ? Qt::Checked
                  : node->State == TSelectionState::Partial ? Qt::PartiallyChecked
                                                            : Qt::Unchecked);
}

void TSelectSourceObjectsFrame::ForEachObject(const std::function<void(bool checked, TCoreItemId id)>& callback) const {
  FModel->ForEachObject(callback);
}

int TSelectSourceObjectsFrame::CheckedTableCount() const {
  return FModel->CheckedTableCount();
}

QTreeWidgetItem* TSelectSourceObjectsFrame::FindObjectRow(TCoreItemId id) const {
  std::function<QTreeWidgetItem*(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) -> QTreeWidgetItem* {
    if (IdOf(item) == id) return item;
    for (int i = 0; i < item->childCount(); ++i)
      if (QTreeWidgetItem* found = walk(item->child(i))) return found;
    return nullptr;
  };
  for (int i = 0; i < tlSourceDB->topLevelItemCount(); ++i)
    if (QTreeWidgetItem* found = walk(tlSourceDB->topLevelItem(i))) return found;
  return nullptr;
}

void TSelectSourceObjectsFrame::ClickImportCell(QTreeWidgetItem* item) {
  TSelectionNode* node = NodeOf(item);
  if (!node) return;
  FModel->Click(*node);
  ShowChecks();
  Changed();
}

void TSelectSourceObjectsFrame::SetLevelCheck(QTreeWidgetItem* item, bool invert, bool value) {
  TSelectionNode* node = NodeOf(item);
  if (!node) return;
  FModel->SetLevel(*node, invert, value);
  ShowChecks();
  Changed();
}

void TSelectSourceObjectsFrame::Changed() {
  if (OnChange) OnChange();
}

void TSelectSourceObjectsFrame::UpdateActions() {
  const TSelectionNode* node = NodeOf(tlSourceDB->currentItem());
  const bool select = node && TObjectSelectionModel::SelectCommandsApply(*node);
  for (QAction* a : {aSelectAll, aUnselectAll, aInvertSelection}) a->setEnabled(select);
  const bool rows = tlSourceDB->topLevelItemCount() > 0;
  aExpandAll->setEnabled(rows);
  aCollapseAll->setEnabled(rows);
}

void TSelectSourceObjectsFrame::UpdateSelectCaptions() {
  const TSelectionNode* node = NodeOf(tlSourceDB->currentItem());
  const std::string kind = node ? TObjectSelectionModel::KindText(*node) : std::string();
  aSelectAll->setText(Q(NamedTextFmt("sSelectAllFmt", "Select All %s", kind)));
  aUnselectAll->setText(Q(NamedTextFmt("sUnselectAllFmt", "Unselect All %s", kind)));
}

void TSelectSourceObjectsFrame::ShowDetails(QTreeWidgetItem* item) {
  tlSourceDetails->setUpdatesEnabled(false);
  tlSourceDetails->clear();
  const TCoreNamedItem* object = nullptr;
  const int image = RowImageOf(item);
  if (item && FDatabase) {
    if (IsObjectImage(image) && image != RowImage::Schema)
      object = FDatabase->FindItemById(IdOf(item));
    else if (IsGroupImage(image) && item->parent() && RowImageOf(item->parent()) == RowImage::Table)
      object = FDatabase->FindItemById(IdOf(item->parent()));
  }
  auto add = [this](QTreeWidgetItem* parent, int kind, const TCoreNamedItem* of, int number = 0) {
    QStringList texts{Q(DescriptionCaption(kind, number)), Q(DescriptionValue(of, kind, number))};
    return parent ? new QTreeWidgetItem(parent, texts) : new QTreeWidgetItem(tlSourceDetails, texts);
  };
  auto category = [this](const QString& caption) {
    auto* row = new QTreeWidgetItem(tlSourceDetails, {caption});
    QFont bold = row->font(0);
    bold.setBold(true);
    row->setFont(0, bold);
    return row;
  };
  std::string kindWord;
  if (object) {
    if (auto* table = dynamic_cast<const TCoreTable*>(object)) {
      kindWord = NamedText("sTable", "table");
      add(nullptr, DescKind::Name, table);
      if (FDatabase->HasSchemas()) add(nullptr, DescKind::Schema, table);
      add(nullptr, DescKind::Comment, table);
      if (IsGroupImage(image) && item->childCount() > 0) {
        QTreeWidgetItem* group = category(item->text(colName));
        for (int i = 0; i < item->childCount(); ++i) {
          const TCoreNamedItem* sub = FDatabase->FindItemById(IdOf(item->child(i)));
          new QTreeWidgetItem(group, {item->child(i)->text(colName), sub ? Q(ObjectDescriptionText(*sub)) : ""});
        }
      }
    } else if (auto* field = dynamic_cast<const TCoreField*>(object)) {
      kindWord = NamedText("sField", "field");
      for (int kind : {DescKind::Name, DescKind::DataType, DescKind::NotNull}) add(nullptr, kind, field);
      if (IsIntegerFieldType(field->FieldType)) {
        add(nullptr, DescKind::Autoinc, field);
        if (field->AutoIncrement) {
          add(nullptr, DescKind::Increment, field);
          add(nullptr, DescKind::Seed, field);
        }
      }
      add(nullptr, DescKind::Default, field);
      if (FieldHasCharacterData(*field)) {
        add(nullptr, DescKind::Charset, field);
        add(nullptr, DescKind::Collation, field);
      }
      add(nullptr, DescKind::Comment, field);
    } else if (auto* index = dynamic_cast<const TCoreIndex*>(object)) {
      kindWord = NamedText("sIndex", "index");
      for (int kind : {DescKind::Name, DescKind::Primary, DescKind::Unique, DescKind::IndexType})
        add(nullptr, kind, index);
      QTreeWidgetItem* parts = category(Q(NamedText("sKeyFields", "Fields")));
      for (int i = 0; i < index->Parts.Count(); ++i) add(parts, DescKind::IndexField, index, i);
      add(nullptr, DescKind::Comment, index);
    } else if (auto* key = dynamic_cast<const TCoreForeignKey*>(object)) {
      kindWord = NamedText("sForeignKey", "foreign key");
      add(nullptr, DescKind::Name, key);
      QTreeWidgetItem* columns = category(Q(NamedText("sKeyFields", "Fields")));
      for (int i = 0; i < key->KeyColumns.Count(); ++i) add(columns, DescKind::KeyColumn, key, i);
      add(nullptr, DescKind::ForeignTable, key);
      QTreeWidgetItem* referenced = category(Q(NamedText("sRefFields", "Foreign Fields")));
      for (int i = 0; i < key->ForeignKeyColumns.Count(); ++i) add(referenced, DescKind::ForeignColumn, key, i);
      for (int kind : {DescKind::OnDelete, DescKind::OnUpdate, DescKind::Comment}) add(nullptr, kind, key);
    }
    tlSourceDetails->expandAll();
    laSourceDetailsHint->setText(" " +
                                 Q(NamedTextFmt("sDetailsForFmt", "Details for %s '%s'", kindWord, object->Name)));
  } else {
    laSourceDetailsHint->setText(QString());
  }
  tlSourceDetails->setUpdatesEnabled(true);
}

bool TSelectSourceObjectsFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tlSourceDB->viewport() && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      const QModelIndex index = tlSourceDB->indexAt(mouse->position().toPoint());
      if (index.isValid() && index.column() == colImport) {
        ClickImportCell(tlSourceDB->itemFromIndex(index));
        return true;
      }
    }
  } else if (watched == tlSourceDB && event->type() == QEvent::KeyPress) {
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && tlSourceDB->currentItem()) {
      ClickImportCell(tlSourceDB->currentItem());
      return true;
    }
  }
  return TBaseFrame::eventFilter(watched, event);
}
