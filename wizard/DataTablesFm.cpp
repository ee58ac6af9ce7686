#include "DataTablesFm.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "BarFunx.h"
#include "BaseDM.h"
#include "BaseEngine.h"
#include "BaseMetaDatabase.h"
#include "DataFilterBuilderF.h"
#include "MsgDialogs.h"
#include "ProfileClasses.h"
#include "SelectSourceObjectsFm.h"
#include "TextFunx.h"
#include "TextUtils.h"
#include "TreeListFunx.h"
#include "WizardPageTools.h"

using wizardpage::NamedAction;
using wizardpage::RequireGlobalEngine;

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

bool Contains(const TStringList& list, const std::string& name) {
  return list.IndexOf(name) >= 0;
}

const QIcon& ObjectIcon(int image) {
  static const QIcon none;
  const std::vector<QIcon>& icons = TdmGlobal::Instance().ilObjects;
  return image >= 0 && image < static_cast<int>(icons.size()) ? icons[image] : none;
}

}  // namespace

// ---- TCopyTableDataInfo ----

bool TCopyTableDataInfo::GetKeyFlag(int index) const {
  return index >= 0 && index < static_cast<int>(KeyFlags.size()) && KeyFlags[index];
}
void TCopyTableDataInfo::SetKeyFlag(int index, bool value) {
  if (index < 0) return;
  if (index >= static_cast<int>(KeyFlags.size())) KeyFlags.resize(index + 1, false);
  KeyFlags[index] = value;
}
bool TCopyTableDataInfo::GetSkipFlag(int index) const {
  return index >= 0 && index < static_cast<int>(SkipFlags.size()) && SkipFlags[index];
}
void TCopyTableDataInfo::SetSkipFlag(int index, bool value) {
  if (index < 0) return;
  if (index >= static_cast<int>(SkipFlags.size())) SkipFlags.resize(index + 1, false);
  SkipFlags[index] = value;
}

// ---- the frame ----

TDataTablesFrame::TDataTablesFrame(QWidget* parent) : TBaseFrame(parent) {
  setObjectName("DataTablesFrame");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName("spCopyTableData");
  splitter->setChildrenCollapsible(false);
  layout->addWidget(splitter);

  tlImportedTables = new QTreeWidget(splitter);
  tlImportedTables->setObjectName("tlImportedTables");
  tlImportedTables->setColumnCount(5);
  tlImportedTables->setHeaderLabels({"MySQL Table Name", "Import Data", "Source Table Name", "Filter", "Import Mode"});
  tlImportedTables->setRootIsDecorated(false);
  tlImportedTables->setItemsExpandable(false);
  tlImportedTables->setAllColumnsShowFocus(true);
  tlImportedTables->setColumnWidth(colDestTable, 170);
  tlImportedTables->setColumnWidth(colSelected, 80);
  tlImportedTables->setColumnWidth(colSrcTable, 170);
  tlImportedTables->setColumnWidth(colFilter, 70);
  tlImportedTables->setColumnWidth(colCopyMode, 130);
  tlImportedTables->header()->setStretchLastSection(false);
  tlImportedTables->header()->setSectionResizeMode(colSrcTable, QHeaderView::Stretch);
  tlImportedTables->setContextMenuPolicy(Qt::CustomContextMenu);

  paCopyTableDataFields = new QWidget(splitter);
  paCopyTableDataFields->setObjectName("paCopyTableDataFields");
  paCopyTableDataFields->setMinimumHeight(50);
  auto* fields = new QVBoxLayout(paCopyTableDataFields);
  fields->setContentsMargins(0, 0, 0, 0);
  fields->setSpacing(2);
  laCopyTableDataFields = new QLabel(" Fields", paCopyTableDataFields);
  laCopyTableDataFields->setObjectName("laCopyTableDataFields");
  tlCopyTableDataFields = new QTreeWidget(paCopyTableDataFields);
  tlCopyTableDataFields->setObjectName("tlCopyTableDataFields");
  tlCopyTableDataFields->setColumnCount(4);
  tlCopyTableDataFields->setHeaderLabels({"MySQL Field Name", "", "Source Field Name", "Key Field"});
  tlCopyTableDataFields->setRootIsDecorated(false);
  tlCopyTableDataFields->setColumnWidth(colDestField, 200);
  tlCopyTableDataFields->setColumnWidth(colEqual, 24);
  tlCopyTableDataFields->setColumnWidth(colSrcField, 200);
  tlCopyTableDataFields->header()->setStretchLastSection(true);
  fields->addWidget(laCopyTableDataFields);
  fields->addWidget(tlCopyTableDataFields, 1);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);

  aSelectAllTables = NamedAction(this, "aSelectAllTables", "Select All Tables");
  aUnselectAllTables = NamedAction(this, "aUnselectAllTables", "Unselect All Tables");
  aSetForAllTables = NamedAction(this, "aSetForAllTables", "Set for All Imported Tables");
  const auto modeCaption = [](TDataImportMode mode) {
    return Q("Import Mode to \"" + DataImportModeCaption(mode) + "\"");
  };
  aSetAllToInsertNew = NamedAction(this, "aSetAllToInsertNew", modeCaption(TDataImportMode::dimInsertNew));
  aSetAllToInsertOrUpdate = NamedAction(this, "aSetAllToInsertOrUpdate", modeCaption(TDataImportMode::dimInsertUpdate));
  aSetAllToUpdateExisting = NamedAction(this, "aSetAllToUpdateExisting", modeCaption(TDataImportMode::dimUpdate));
  aSetAllToInsertAll = NamedAction(this, "aSetAllToInsertAll", modeCaption(TDataImportMode::dimInsertAll));
  connect(aSelectAllTables, &QAction::triggered, this, [this] { SelectAllTables(true); });
  connect(aUnselectAllTables, &QAction::triggered, this, [this] { SelectAllTables(false); });
  connect(aSetAllToInsertNew, &QAction::triggered, this, [this] { SetAllImportModes(0); });
  connect(aSetAllToInsertOrUpdate, &QAction::triggered, this, [this] { SetAllImportModes(1); });
  connect(aSetAllToUpdateExisting, &QAction::triggered, this, [this] { SetAllImportModes(3); });
  connect(aSetAllToInsertAll, &QAction::triggered, this, [this] { SetAllImportModes(2); });

  FPopupMenu = new QMenu(this);
  FPopupMenu->setObjectName("pmDataTables");
  FPopupMenu->addAction(aSelectAllTables);
  FPopupMenu->addAction(aUnselectAllTables);
  FPopupMenu->addSeparator();
  FSetForAllItem = FPopupMenu->addMenu(aSetForAllTables->text());
  for (QAction* a : {aSetAllToInsertOrUpdate, aSetAllToInsertNew, aSetAllToUpdateExisting, aSetAllToInsertAll})
    FSetForAllItem->addAction(a);
  connect(tlImportedTables, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { FPopupMenu->popup(tlImportedTables->viewport()->mapToGlobal(at)); });

  connect(tlImportedTables, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
    if (FLoading) return;
    if (current && current->parent()) {  // a warning line: its table row
      tlImportedTables->setCurrentItem(current->parent());
      return;
    }
    ShowRow(current ? tlImportedTables->indexOfTopLevelItem(current) : -1);
  });
  connect(tlImportedTables, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (FLoading || column != colSelected || item->parent()) return;
    const int row = tlImportedTables->indexOfTopLevelItem(item);
    if (row >= 0) SetTableSelected(row, item->checkState(colSelected) == Qt::Checked);
  });
  connect(tlCopyTableDataFields, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (FLoading || column != colKeyField) return;
    SetKeyField(tlCopyTableDataFields->indexOfTopLevelItem(item), item->checkState(colKeyField) == Qt::Checked);
  });
  SetDataOnly(false);
}

TDataTablesFrame::~TDataTablesFrame() = default;

void TDataTablesFrame::SetBarManager(TBarManager* manager) {
  TBaseFrame::SetBarManager(manager);
  if (!manager || FMenuFilled) return;
  FMenuFilled = true;
  FPopupMenu->clear();
  const int category = BarHelper::GetCategory(*manager, "Source Objects", true);
  BarHelper::AddButton(*FPopupMenu, aSelectAllTables, false, *manager, category);
  BarHelper::AddButton(*FPopupMenu, aUnselectAllTables, false, *manager, category);
  FSetForAllItem = BarHelper::AddSubItem(*FPopupMenu, aSetForAllTables, true, *manager, category);
  for (QAction* a : {aSetAllToInsertOrUpdate, aSetAllToInsertNew, aSetAllToUpdateExisting, aSetAllToInsertAll})
    BarHelper::AddButton(*FSetForAllItem, a, false, *manager, category);
  FSetForAllItem->menuAction()->setVisible(FDataOnly);
}

void TDataTablesFrame::SetDataOnly(bool value) {
  FDataOnly = value;
  tlImportedTables->setColumnHidden(colCopyMode, !value);
  tlCopyTableDataFields->setColumnHidden(colKeyField, !value);
  tlCopyTableDataFields->setColumnHidden(colEqual, value);
  FSetForAllItem->menuAction()->setVisible(value);
  for (QAction* a : {aSetAllToInsertNew, aSetAllToInsertOrUpdate, aSetAllToUpdateExisting, aSetAllToInsertAll})
    a->setEnabled(value);
}

void TDataTablesFrame::LoadTables(TCoreDatabase* source, TMetaDatabase* targetModel, bool fromModel, bool dataOnly,
                                  TProjectInfo* project, TMetaDatabase* targetDatabase) {
  TBaseEngine& engine = RequireGlobalEngine();
  FSourceDatabase = source;
  FTargetModel = targetModel;
  FTargetDatabase = targetDatabase;
  FFromModel = fromModel;
  SetDataOnly(dataOnly);
  if (targetDatabase && targetDatabase->GetConnected()) targetDatabase->Disconnect();

  TMetaTables* tables = nullptr;
  if (fromModel) {
    tables = &engine.GetTables(*targetModel);
  } else {
    targetDatabase->AssignSettings(*targetModel);
    targetDatabase->Connect();
    tables = &engine.GetTables(*targetDatabase);
    engine.RefreshCollection(*tables, true, true);
    // The keys order the tables: a referenced table's rows go first.
    for (int i = 0; i < tables->Count(); ++i) engine.GetForeignKeys(*tables->GetItem(i)).Refresh();
  }

  if (!fromModel && !dataOnly) {
    TMetaTables& model = engine.GetTables(*targetModel);
    for (int i = 0; i < tables->Count(); ++i) {
      TMetaTable& server = *tables->GetItem(i);
      TMetaTable* linked = nullptr;
      for (int k = 0; k < model.Count() && !linked; ++k)
        if (model.GetItem(k)->GetName() == server.GetName() && model.GetItem(k)->Schema() == server.Schema())
          linked = model.GetItem(k);
      for (int k = 0; k < model.Count() && !linked; ++k)
        if (model.GetItem(k)->GetName() == server.GetName()) linked = model.GetItem(k);
      server.ObjectId = 0;
      if (!linked) continue;
      int missing = 0;
      for (int f = 0; f < linked->Fields().Count(); ++f) {
        TMetaField* modelField = linked->Fields().GetItem(f);
        if (TMetaField* serverField = server.FindField(modelField->GetName()))
          serverField->ObjectId = modelField->ObjectId;
        else
          ++missing;
      }
      if (missing <= linked->Fields().Count() / 3) server.ObjectId = linked->ObjectId;
    }
  }

  const std::vector<int> order = SortTablesByDependencies(engine, *tables);
  FRows.clear();
  for (const int index : order) {
    TMetaTable& table = *tables->GetItem(index);
    if (!fromModel && !dataOnly && table.ObjectId <= 0) continue;
    auto row = std::make_unique<TDataTableRow>();
    row->DestTable = table.GetQualifiedName(false);
    TCopyTableDataInfo& info = row->Info;
    info.TargetSchema = table.Schema();
    info.TargetName = table.GetName();
    info.SourceTableId = table.ObjectId;
    TMetaFields& fields = engine.GetFields(table);
    for (int f = 0; f < fields.Count(); ++f) {
      TMetaField& field = *fields.GetItem(f);
      info.TargetFields.Add(field.GetName());
      info.TargetFieldIds.push_back(field.ObjectId);
      info.SourceFields.Add("");
      info.SetKeyFlag(f, false);
      info.SetSkipFlag(f, engine.IsFieldSkipped(field));
      if (engine.IsAutoIncrementField(field)) info.AutoIncField = field.GetName();
    }
    if (dataOnly) engine.GetKeyFields(table, info.KeyFieldNames);
    FRows.push_back(std::move(row));
  }
  MatchSourceTables(project);
  FLoaded = true;
}

void TDataTablesFrame::Reset() {
  FRows.clear();
  FShownRow = -1;
  FLoaded = false;
  RebuildList();
  ShowFieldMapping(-1);
}

TCoreTable* TDataTablesFrame::FindSourceTable(const std::string& text) const {
  if (!FSourceDatabase || text.empty()) return nullptr;
  return dynamic_cast<TCoreTable*>(FSourceDatabase->Tables().FindByText(text));
}

void TDataTablesFrame::MatchSourceTables(TProjectInfo* project) {
  FSourceTableItems = {""};
  if (FSourceDatabase) {
    const TCoreTables& tables = FSourceDatabase->Tables();
    for (int i = 0; i < tables.Count(); ++i)
      if (tables[i]->Fields().Count() > 0) FSourceTableItems.push_back(tables[i]->GetQualifiedName(false));
  }
  for (auto& row : FRows) {
    row->Selected = false;
    row->SourceTable.clear();
    row->ImportMode.clear();
    row->Info.Filter.clear();
    row->Warning.clear();
  }
  const auto isItem = [this](const std::string& name) {
    return std::any_of(FSourceTableItems.begin() + 1, FSourceTableItems.end(),
                       [&](const std::string& item) { return SameText(item, name); });
  };
  if (FDataOnly && project && !project->ImportTableList().TablesApplied) {
    const TImportTableList& list = project->ImportTableList();
    for (auto& row : FRows) {
      const TImportTable* saved = list.FindByDestTable(row->DestTable);
      if (!saved || !isItem(saved->SourceTable)) continue;
      row->SourceTable = saved->SourceTable;
      row->Selected = saved->Imported;
      row->ImportMode = DataImportModeCaption(saved->DataImportMode);
      row->Info.Filter = saved->SourceWhereFilter;
      TCopyTableDataInfo& info = row->Info;
      for (int f = 0; f < info.TargetFields.Count(); ++f) {
        const int k = saved->Fields.IndexOfDestField(info.TargetFields[f]);
        const TImportField* field = k >= 0 ? saved->Fields.GetItem(k) : nullptr;
        info.SourceFields.Put(f, field ? field->SourceField : std::string());
        info.SetKeyFlag(f, saved->UpdateByPrimaryKey ? Contains(info.KeyFieldNames, info.TargetFields[f])
                                                     : field && field->KeyField);
      }
    }
    project->ImportTableList().TablesApplied = true;
  } else {
    for (auto& row : FRows) {
      const std::string found = FindSourceTableText(row->Info);
      row->Selected = !found.empty();
      row->SourceTable = found;
      if (!found.empty()) {
        AutoMapFields(found, row->Info);
        row->ImportMode = DataImportModeCaption(TDataImportMode::dimInsertNew);
      }
    }
  }
  FShownRow = -1;
  RebuildList();
  FocusRow(FRows.empty() ? -1 : 0);
}

std::string TDataTablesFrame::FindSourceTableText(const TCopyTableDataInfo& info) const {
  std::string name, schema;
  if (FDataOnly) {
    name = info.TargetName;
    schema = info.TargetSchema;
  } else {
    const auto* table =
        FSourceDatabase ? dynamic_cast<const TCoreTable*>(FSourceDatabase->FindItemById(info.SourceTableId)) : nullptr;
    if (!table) return {};
    name = table->Name;
    schema = table->NameSpace;
  }
  for (size_t i = 1; i < FSourceTableItems.size(); ++i)
    if (ExtractNamePart(FSourceTableItems[i]) == name && ExtractSchemaPart(FSourceTableItems[i]) == schema)
      return FSourceTableItems[i];
  for (size_t i = 1; i < FSourceTableItems.size(); ++i)
    if (ExtractNamePart(FSourceTableItems[i]) == name) return FSourceTableItems[i];
  for (size_t i = 1; i < FSourceTableItems.size(); ++i)
    if (Utf8Lower(ExtractNamePart(FSourceTableItems[i])) == Utf8Lower(name)) return FSourceTableItems[i];
  return {};
}

void TDataTablesFrame::AutoMapFields(const std::string& sourceTable, TCopyTableDataInfo& info) {
  TCoreTable* table = FindSourceTable(sourceTable);
  for (int i = 0; i < info.TargetFields.Count(); ++i) {
    info.SourceFields.Put(i, "");
    info.SetKeyFlag(i, false);
    if (!table || info.GetSkipFlag(i)) continue;
    const TCoreField* field = nullptr;
    if (!FDataOnly && i < static_cast<int>(info.TargetFieldIds.size()) && info.TargetFieldIds[i] > 0)
      field = dynamic_cast<const TCoreField*>(table->Fields().FindById(info.TargetFieldIds[i]));
    if (!field) field = table->Fields().Find(info.TargetFields[i]);
    if (!field) continue;
    info.SourceFields.Put(i, field->Name);
    if (FDataOnly) info.SetKeyFlag(i, Contains(info.KeyFieldNames, info.TargetFields[i]));
  }
}

// ---- the list ----

void TDataTablesFrame::RebuildList() {
  const bool wasLoading = FLoading;
  FLoading = true;
  tlImportedTables->clear();
  QStringList sources;
  for (const std::string& s : FSourceTableItems) sources << Q(s);
  QStringList modes;
  modes << "";
  for (int m : {0, 1, 2, 3}) modes << Q(DataImportModeCaption(static_cast<TDataImportMode>(m)));
  for (size_t i = 0; i < FRows.size(); ++i) {
    TDataTableRow& row = *FRows[i];
    const int index = static_cast<int>(i);
    auto* item = new QTreeWidgetItem(tlImportedTables);
    item->setIcon(colDestTable, ObjectIcon(RowImage::Table));
    item->setText(colDestTable, Q(row.DestTable));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(colSelected, row.Selected ? Qt::Checked : Qt::Unchecked);
    if (FDataOnly) {
      auto* source = new QComboBox(tlImportedTables);
      source->setObjectName("cbSrcTable");
      source->setMaxVisibleItems(20);
      source->addItems(sources);
      source->setCurrentIndex(std::max(0, source->findText(Q(row.SourceTable), Qt::MatchFixedString)));
      tlImportedTables->setItemWidget(item, colSrcTable, source);
      connect(source, &QComboBox::textActivated, this,
              [this, index](const QString& text) { SetSourceTable(index, text.toStdString()); });
      auto* mode = new QComboBox(tlImportedTables);
      mode->setObjectName("cbCopyMode");
      mode->addItems(modes);
      mode->setCurrentIndex(std::max(0, mode->findText(Q(row.ImportMode))));
      tlImportedTables->setItemWidget(item, colCopyMode, mode);
      connect(mode, &QComboBox::textActivated, this,
              [this, index](const QString& text) { SetImportMode(index, text.toStdString()); });
    } else {
      item->setText(colSrcTable, Q(row.SourceTable));
      item->setText(colCopyMode, Q(row.ImportMode));
    }
    auto* filter = new QWidget(tlImportedTables);
    auto* filterLayout = new QHBoxLayout(filter);
    filterLayout->setContentsMargins(4, 0, 0, 0);
    filterLayout->setSpacing(2);
    auto* yes = new QLabel(row.Info.Filter.empty() ? QString() : Q(NamedText("sYes", "Yes")), filter);
    yes->setObjectName("laFilter");
    auto* button = new QToolButton(filter);
    button->setObjectName("bFilter");
    button->setText("...");
    button->setAutoRaise(true);
    filterLayout->addWidget(yes, 1);
    filterLayout->addWidget(button);
    tlImportedTables->setItemWidget(item, colFilter, filter);
    connect(button, &QToolButton::clicked, this, [this, index] {
      FocusRow(index);
      EditFilterOfFocusedRow();
    });
    if (!row.Warning.empty()) {
      auto* warning = new QTreeWidgetItem(item);
      warning->setText(0, Q(row.Warning));
      warning->setForeground(0, QColor(0xb0, 0x20, 0x20));
      warning->setFlags(Qt::ItemIsEnabled);
      warning->setFirstColumnSpanned(true);
      item->setExpanded(true);
    }
  }
  FLoading = wasLoading;
}

int TDataTablesFrame::FocusedRow() const {
  QTreeWidgetItem* item = tlImportedTables->currentItem();
  if (item && item->parent()) item = item->parent();
  return item ? tlImportedTables->indexOfTopLevelItem(item) : -1;
}

void TDataTablesFrame::FocusRow(int index) {
  const bool wasLoading = FLoading;
  FLoading = true;
  tlImportedTables->setCurrentItem(index >= 0 ? tlImportedTables->topLevelItem(index) : nullptr);
  FLoading = wasLoading;
  if (FShownRow >= 0 && FShownRow != index) StoreFieldMapping(FShownRow);
  ShowFieldMapping(index);
}

void TDataTablesFrame::ShowRow(int index) {
  if (FShownRow >= 0 && FShownRow != index) StoreFieldMapping(FShownRow);
  ShowFieldMapping(index);
}

void TDataTablesFrame::ShowFieldMapping(int index) {
  const bool wasLoading = FLoading;
  FLoading = true;
  tlCopyTableDataFields->clear();
  FShownRow = index;
  if (index < 0 || index >= RowCount()) {
    FLoading = wasLoading;
    return;
  }
  TDataTableRow& row = *FRows[index];
  TCoreTable* table = FindSourceTable(row.SourceTable);
  QStringList sourceFields;
  if (table) {
    sourceFields << "";
    for (int i = 0; i < table->Fields().Count(); ++i) sourceFields << Q(table->Fields()[i]->Name);
  }
  const TCopyTableDataInfo& info = row.Info;
  for (int f = 0; f < info.TargetFields.Count(); ++f) {
    auto* item = new QTreeWidgetItem(tlCopyTableDataFields);
    const bool key = FDataOnly && Contains(info.KeyFieldNames, info.TargetFields[f]);
    item->setIcon(colDestField, ObjectIcon(key ? RowImage::KeyField : RowImage::Field));
    item->setText(colDestField, Q(info.TargetFields[f]));
    if (FDataOnly) {
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(colKeyField, info.GetKeyFlag(f) ? Qt::Checked : Qt::Unchecked);
      auto* source = new QComboBox(tlCopyTableDataFields);
      source->setObjectName("cbSrcField");
      source->setMaxVisibleItems(12);
      source->addItems(sourceFields);
      source->setCurrentIndex(std::max(0, source->findText(Q(info.SourceFields[f]))));
      source->setEnabled(table != nullptr);
      tlCopyTableDataFields->setItemWidget(item, colSrcField, source);
      connect(source, &QComboBox::textActivated, this,
              [this, f](const QString& text) { SetSourceField(f, text.toStdString()); });
    } else {
      item->setText(colEqual, "=");
      item->setTextAlignment(colEqual, Qt::AlignCenter);
      item->setText(colSrcField, Q(info.SourceFields[f]));
    }
  }
  laCopyTableDataFields->setText(
      " " + Q(NamedTextFmt("sDetailsForFmt", "Details for %s '%s'", NamedText("sTable", "table"), row.DestTable)));
  FLoading = wasLoading;
}

void TDataTablesFrame::StoreFieldMapping(int index) {
  if (index < 0 || index >= RowCount()) return;
  TCopyTableDataInfo& info = FRows[index]->Info;
  for (int f = 0; f < tlCopyTableDataFields->topLevelItemCount() && f < info.TargetFields.Count(); ++f) {
    QTreeWidgetItem* item = tlCopyTableDataFields->topLevelItem(f);
    if (auto* box = qobject_cast<QComboBox*>(tlCopyTableDataFields->itemWidget(item, colSrcField)))
      info.SourceFields.Put(f, box->currentText().toStdString());
    info.SetKeyFlag(f, FDataOnly && item->checkState(colKeyField) == Qt::Checked);
  }
}

QComboBox* TDataTablesFrame::SourceTableEditor(int row) const {
  QTreeWidgetItem* item = tlImportedTables->topLevelItem(row);
  return item ? qobject_cast<QComboBox*>(tlImportedTables->itemWidget(item, colSrcTable)) : nullptr;
}
QComboBox* TDataTablesFrame::ImportModeEditor(int row) const {
  QTreeWidgetItem* item = tlImportedTables->topLevelItem(row);
  return item ? qobject_cast<QComboBox*>(tlImportedTables->itemWidget(item, colCopyMode)) : nullptr;
}
QComboBox* TDataTablesFrame::SourceFieldEditor(int field) const {
  QTreeWidgetItem* item = tlCopyTableDataFields->topLevelItem(field);
  return item ? qobject_cast<QComboBox*>(tlCopyTableDataFields->itemWidget(item, colSrcField)) : nullptr;
}

// ---- edits ----

void TDataTablesFrame::TickRow(TDataTableRow& row, bool selected) {
  row.Selected = selected;
  if (!selected || !row.SourceTable.empty()) return;
  const std::string found = FindSourceTableText(row.Info);
  if (found.empty()) return;
  row.SourceTable = found;
  if (row.ImportMode.empty()) row.ImportMode = DataImportModeCaption(TDataImportMode::dimInsertNew);
  AutoMapFields(found, row.Info);
}

void TDataTablesFrame::SetTableSelected(int index, bool selected) {
  if (index < 0 || index >= RowCount()) return;
  StoreFieldMapping(FShownRow);
  TickRow(*FRows[index], selected);
  const int focused = FocusedRow();
  RebuildList();
  FocusRow(focused >= 0 ? focused : index);
}

void TDataTablesFrame::SetSourceTable(int index, const std::string& sourceTable) {
  if (index < 0 || index >= RowCount()) return;
  TDataTableRow& row = *FRows[index];
  row.SourceTable = sourceTable;
  row.Selected = !sourceTable.empty();
  if (!sourceTable.empty() && row.ImportMode.empty())
    row.ImportMode = DataImportModeCaption(TDataImportMode::dimInsertNew);
  AutoMapFields(sourceTable, row.Info);
  FShownRow = -1;
  RebuildList();
  FocusRow(index);
}

void TDataTablesFrame::SetImportMode(int index, const std::string& caption) {
  if (index < 0 || index >= RowCount()) return;
  FRows[index]->ImportMode = caption;
}

void TDataTablesFrame::SetSourceField(int field, const std::string& sourceField) {
  const int index = FShownRow;
  if (index < 0 || index >= RowCount()) return;
  FRows[index]->Info.SourceFields.Put(field, sourceField);
}

void TDataTablesFrame::SetKeyField(int field, bool key) {
  const int index = FShownRow;
  if (index < 0 || index >= RowCount() || !FDataOnly) return;
  FRows[index]->Info.SetKeyFlag(field, key);
  if (QTreeWidgetItem* item = tlCopyTableDataFields->topLevelItem(field)) {
    const bool wasLoading = FLoading;
    FLoading = true;
    item->setCheckState(colKeyField, key ? Qt::Checked : Qt::Unchecked);
    FLoading = wasLoading;
  }
}

void TDataTablesFrame::SelectAllTables(bool selected) {
  StoreFieldMapping(FShownRow);
  const int focused = FocusedRow();
  for (auto& row : FRows) TickRow(*row, selected);
  FShownRow = -1;
  RebuildList();
  FocusRow(focused);
}

void TDataTablesFrame::SetAllImportModes(int mode) {
  for (auto& row : FRows)
    if (!row->ImportMode.empty()) row->ImportMode = DataImportModeCaption(static_cast<TDataImportMode>(mode));
  const int focused = FocusedRow();
  StoreFieldMapping(FShownRow);
  FShownRow = -1;
  RebuildList();
  FocusRow(focused);
}

void TDataTablesFrame::EditFilterOfFocusedRow() {
  const int index = FocusedRow();
  if (index < 0 || !FSourceDatabase) return;
  TDataTableRow& row = *FRows[index];
  TCoreTable* table = FindSourceTable(row.SourceTable);
  if (!table) return;
  std::string filter = row.Info.Filter;
  if (!TfmDataFilterBuilder::Execute(*FSourceDatabase, table, filter, this)) return;
  while (!filter.empty() && static_cast<unsigned char>(filter.back()) <= ' ') filter.pop_back();
  row.Info.Filter = filter;
  StoreFieldMapping(FShownRow);
  FShownRow = -1;
  RebuildList();
  FocusRow(index);
}

// ---- the result ----

void TDataTablesFrame::FillImportTable(const TDataTableRow& row, TImportTable& table) const {
  const TCopyTableDataInfo& info = row.Info;
  table.Imported = row.Selected;
  table.DestTable = row.DestTable;
  table.SourceTable = row.SourceTable;
  if (!row.ImportMode.empty()) table.DataImportMode = DataImportModeFromCaption(row.ImportMode);
  table.AutoIncrementField = info.AutoIncField;
  table.SourceWhereFilter = info.Filter;
  table.Fields.Clear();
  int keys = 0;
  bool allKeysAreKeyFields = true;
  for (int f = 0; f < info.TargetFields.Count(); ++f) {
    TImportField* field = table.Fields.Add();
    field->DestField = info.TargetFields[f];
    field->SourceField = info.SourceFields[f];
    field->KeyField = FDataOnly && info.GetKeyFlag(f);
    field->NoSourceNeeded = info.GetSkipFlag(f);
    if (field->KeyField) {
      ++keys;
      if (!Contains(info.KeyFieldNames, field->DestField)) allKeysAreKeyFields = false;
    }
  }
  table.UpdateByPrimaryKey = !FDataOnly || (keys > 0 && keys == info.KeyFieldNames.Count() && allKeysAreKeyFields);
}

bool TDataTablesFrame::ValidateTables() {
  StoreFieldMapping(FShownRow);
  std::string blocking;
  int blockingRow = -1, unmappedRow = -1;
  std::vector<std::string> unmappedTables;
  bool anyTicked = false;
  for (int i = 0; i < RowCount(); ++i) {
    TDataTableRow& row = *FRows[i];
    row.Warning.clear();
    if (!row.Selected) continue;
    anyTicked = true;
    TImportTable scratch;
    FillImportTable(row, scratch);
    bool anyMapped = false, anyUnmapped = false, anyKey = false;
    for (int f = 0; f < scratch.Fields.Count(); ++f) {
      const TImportField* field = scratch.Fields.GetItem(f);
      if (row.Info.GetSkipFlag(f)) continue;
      if (field->SourceField.empty()) {
        anyUnmapped = true;
      } else {
        anyMapped = true;
        if (field->KeyField) anyKey = true;
      }
    }
    std::string text;
    if (row.SourceTable.empty())
      text = NamedTextFmt("sSrcTableNotDefined",
                          "The table '%s' is selected to import data, but a corresponding source table is not "
                          "defined.\r\nPlease specify a source table or unselect the table.",
                          row.DestTable);
    else if (!anyMapped)
      text = NamedTextFmt("sFieldNotDefined",
                          "The table '%s' is selected to import data, but corresponding fields are not "
                          "defined.\r\nPlease unselect the table or define the fields.",
                          row.DestTable);
    else if (FDataOnly && scratch.DataImportMode != TDataImportMode::dimInsertAll && !anyKey)
      text = NamedTextFmt("sKeyFieldNotDefined",
                          "The table '%s' is selected for updating, but key fields are not defined.\r\nPlease "
                          "unselect the table or define the key fields.",
                          row.DestTable);
    if (!text.empty() && blocking.empty()) {
      blocking = text;
      blockingRow = i;
    }
    if (!row.SourceTable.empty() && anyUnmapped) {
      const std::string some = NamedText("sSomeFieldsNotDefined",
                                         "Corresponding source fields are not defined for some fields of the table.");
      text = text.empty() ? some : text + "\r\n" + some;
      unmappedTables.push_back("'" + row.DestTable + "'");
      if (unmappedRow < 0) unmappedRow = i;
    }
    row.Warning = text;
  }
  FShownRow = -1;
  RebuildList();
  if (!anyTicked) {
    FocusRow(RowCount() > 0 ? 0 : -1);
    ShowWarningMessage(Q(NamedText("sSrcTablesNotDefined", "Tables to import data are not defined.")));
    return false;
  }
  FocusRow(blockingRow >= 0 ? blockingRow : unmappedRow >= 0 ? unmappedRow : FocusedRow());
  if (!blocking.empty()) {
    ShowWarningMessage(Q(blocking));
    return false;
  }
  if (!unmappedTables.empty())
    return ConfirmWarningMessage(Q(NamedTextFmt(
        "sNotAllFieldsAssigned",
        "Corresponding source fields are not defined for some fields of %s table(s) %s.\r\nDo you wish to continue?",
        RequireGlobalEngine().GetServerName(), JoinStrings(unmappedTables, ", "))));
  return true;
}

void TDataTablesFrame::SaveToImportTables(TImportTableList& list) {
  StoreFieldMapping(FShownRow);
  list.Clear();
  for (const auto& row : FRows) {
    if (!row->Selected) continue;
    FillImportTable(*row, *list.Add());
  }
}
