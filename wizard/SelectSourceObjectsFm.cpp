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

Qt::CheckState CheckOf(const QTreeWidgetItem* item) {
  return static_cast<Qt::CheckState>(item->data(TSelectSourceObjectsFrame::colImport, Qt::CheckStateRole).toInt());
}

void SetCheck(QTreeWidgetItem* item, Qt::CheckState state) {
  item->setData(TSelectSourceObjectsFrame::colImport, Qt::CheckStateRole, state);
}

TCoreItemId IdOf(const QTreeWidgetItem* item) {
  return item ? item->data(0, kRowDataRole).toLongLong() : -1;
}

}  // namespace

std::vector<int> SortTablesByDependencies(const TBaseEngine& engine, const TMetaTables& tables) {
  const int n = tables.Count();
  std::vector<std::vector<int>> lists;
  for (int i = 0; i < n; ++i) {
    std::vector<int> list{i};
    for (int j = 0; j < n; ++j)
      if (j != i && engine.TableDependsOn(*tables.GetItem(j), *tables.GetItem(i))) list.push_back(j);
    lists.push_back(std::move(list));
  }
  std::vector<int> result;
  bool emitted = true;
  while (emitted) {
    emitted = false;
    for (size_t k = 0; k < lists.size();) {
      if (lists[k].size() != 1) {
        ++k;
        continue;
      }
      const int table = lists[k][0];
      result.push_back(table);
      lists.erase(lists.begin() + static_cast<long>(k));
      for (std::vector<int>& other : lists)
        for (size_t m = 1; m < other.size();)
          if (other[m] == table)
            other.erase(other.begin() + static_cast<long>(m));
          else
            ++m;
      emitted = true;
    }
  }
  for (const std::vector<int>& left : lists) result.push_back(left[0]);
  return result;
}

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
  FTableNodes.clear();
  tlSourceDB->setUpdatesEnabled(false);
  tlSourceDB->clear();
  if (database) {
    const bool schemas = database->HasSchemas();
    const TCoreTables& tables = database->Tables();
    for (int i = 0; i < tables.Count(); ++i) {
      TCoreTable& table = *tables[i];
      if (table.Fields().Count() == 0) continue;
      QTreeWidgetItem* parent = nullptr;
      if (schemas && !table.NameSpace.empty()) {
        const QString schema = Q(table.NameSpace);
        for (int k = 0; k < tlSourceDB->topLevelItemCount() && !parent; ++k) {
          QTreeWidgetItem* top = tlSourceDB->topLevelItem(k);
          if (RowImageOf(top) == RowImage::Schema && top->text(colName) == schema) parent = top;
        }
        if (!parent) {
          parent = TreeListHelper::AddTopNode(tlSourceDB, -1, schema, RowImage::Schema);
          parent->setText(colDUID, "-1");
          SetCheck(parent, Qt::Checked);
        }
      }
      QTreeWidgetItem* row = TreeListHelper::AddNode(tlSourceDB, parent, table.Id, Q(table.Name), RowImage::Table);
      row->setText(colDUID, QString::number(table.Id));
      SetCheck(row, Qt::Checked);
      FTableNodes.push_back(row);
      struct Group {
        const char* Caption;
        int GroupImage, ItemImage;
        const TCoreNamedItemCollection& Items;
      };
      const Group groups[] = {{"Fields", RowImage::FieldsGroup, RowImage::Field, table.Fields()},
                              {"Indexes", RowImage::IndexesGroup, RowImage::Index, table.Indexes()},
                              {"Foreign Keys", RowImage::ForeignKeysGroup, RowImage::ForeignKey, table.ForeignKeys()}};
      for (const Group& g : groups) {
        QTreeWidgetItem* group = TreeListHelper::AddChildNode(row, -1, g.Caption, g.GroupImage);
        group->setText(colDUID, "-1");
        SetCheck(group, g.Items.Count() > 0 ? Qt::Checked : Qt::Unchecked);
        for (int k = 0; k < g.Items.Count(); ++k) {
          TCoreNamedItem& item = *g.Items.GetItem(k);
          QTreeWidgetItem* child = TreeListHelper::AddChildNode(group, item.Id, Q(item.Name), g.ItemImage);
          child->setText(colDescription, Q(ObjectDescriptionText(item)));
          child->setText(colDUID, QString::number(item.Id));
          SetCheck(child, Qt::Checked);
        }
      }
    }
  }
  if (QTreeWidgetItem* first = tlSourceDB->topLevelItem(0)) {
    first->setExpanded(true);
    tlSourceDB->setCurrentItem(first);
  } else {
    ShowDetails(nullptr);
  }
  tlSourceDB->setUpdatesEnabled(true);
  UpdateActions();
}

void TSelectSourceObjectsFrame::ForEachObject(const std::function<void(bool checked, TCoreItemId id)>& callback) const {
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
    const TCoreItemId id = IdOf(item);
    if (id > 0) callback(CheckOf(item) == Qt::Checked, id);
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
  };
  for (int i = 0; i < tlSourceDB->topLevelItemCount(); ++i) walk(tlSourceDB->topLevelItem(i));
}

int TSelectSourceObjectsFrame::CheckedTableCount() const {
  int count = 0;
  for (const QTreeWidgetItem* row : FTableNodes)
    if (CheckOf(row) == Qt::Checked) ++count;
  return count;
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

void TSelectSourceObjectsFrame::UpdateParentCheck(QTreeWidgetItem* parent) {
  if (!parent) return;
  int checked = 0, unchecked = 0;
  for (int i = 0; i < parent->childCount(); ++i) {
    const Qt::CheckState state = CheckOf(parent->child(i));
    if (state == Qt::Checked)
      ++checked;
    else if (state == Qt::Unchecked)
      ++unchecked;
  }
  const int n = parent->childCount();
  SetCheck(parent, n > 0 && checked == n ? Qt::Checked : unchecked == n ? Qt::Unchecked : Qt::PartiallyChecked);
}

void TSelectSourceObjectsFrame::ClickImportCell(QTreeWidgetItem* item) {
  if (!item) return;
  const int image = RowImageOf(item);
  if (IsGroupImage(image) || image == RowImage::Schema) {
    const Qt::CheckState state = CheckOf(item) == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    SetCheck(item, state);
    for (int i = 0; i < item->childCount(); ++i) SetCheck(item->child(i), state);
  } else {
    SetCheck(item, CheckOf(item) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    UpdateParentCheck(item->parent());
  }
  Changed();
}

void TSelectSourceObjectsFrame::SetLevelCheck(QTreeWidgetItem* item, bool invert, bool value) {
  if (!item) return;
  QTreeWidgetItem* parent;
  std::vector<QTreeWidgetItem*> rows;
  if (IsGroupImage(RowImageOf(item))) {
    parent = item;
  } else {
    parent = item->parent();
  }
  if (parent) {
    for (int i = 0; i < parent->childCount(); ++i) rows.push_back(parent->child(i));
  } else {
    for (int i = 0; i < tlSourceDB->topLevelItemCount(); ++i) rows.push_back(tlSourceDB->topLevelItem(i));
  }
  for (QTreeWidgetItem* row : rows) {
    if (invert) {
      const Qt::CheckState state = CheckOf(row);
      if (state != Qt::PartiallyChecked) SetCheck(row, state == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    } else {
      SetCheck(row, value ? Qt::Checked : Qt::Unchecked);
    }
  }
  UpdateParentCheck(parent);
  Changed();
}

void TSelectSourceObjectsFrame::Changed() {
  if (OnChange) OnChange();
}

void TSelectSourceObjectsFrame::UpdateActions() {
  QTreeWidgetItem* item = tlSourceDB->currentItem();
  const bool select = item && !(IsGroupImage(RowImageOf(item)) && item->childCount() == 0);
  for (QAction* a : {aSelectAll, aUnselectAll, aInvertSelection}) a->setEnabled(select);
  const bool rows = tlSourceDB->topLevelItemCount() > 0;
  aExpandAll->setEnabled(rows);
  aCollapseAll->setEnabled(rows);
}

void TSelectSourceObjectsFrame::UpdateSelectCaptions() {
  QString kind;
  if (QTreeWidgetItem* item = tlSourceDB->currentItem()) {
    switch (RowImageOf(item)) {
      case RowImage::Table:
      case RowImage::TableGroup:
        kind = Q(NamedText("sTables", "Tables"));
        break;
      case RowImage::Field:
      case RowImage::FieldsGroup:
        kind = Q(NamedText("sFields", "Fields"));
        break;
      case RowImage::Index:
      case RowImage::IndexesGroup:
        kind = Q(NamedText("sIndexes", "Indexes"));
        break;
      case RowImage::ForeignKey:
      case RowImage::ForeignKeysGroup:
        kind = Q(NamedText("sForeignKeys", "foreign keys"));
        break;
      case RowImage::Schema:
      case RowImage::SchemaGroup:
        kind = Q(NamedText("sSchemas", "Schemas"));
        break;
      default:
        break;
    }
  }
  aSelectAll->setText(Q(NamedTextFmt("sSelectAllFmt", "Select All %s", kind.toStdString())));
  aUnselectAll->setText(Q(NamedTextFmt("sUnselectAllFmt", "Unselect All %s", kind.toStdString())));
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
