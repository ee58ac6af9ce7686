// The migration wizard's target schema pages: the database script options with the data
// type mappings (Next converts the ticked source objects into the target model), the
// target structure with its details and editors (Next writes the database script), and
// the database script, executed statement by statement on the target.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

#include "BaseAppConsts.h"
#include "BaseEngine.h"
#include "BaseMetaDatabase.h"
#include "BaseSqlParser.h"
#include "ConnectEditors.h"
#include "CoreMetaConvertor.h"
#include "DetailedProgressF.h"
#include "MsgDialogs.h"
#include "ObjDescription.h"
#include "SQLEditFm.h"
#include "SQLMemo.h"
#include "SelectSourceObjectsFm.h"
#include "TextFunx.h"
#include "TextUtils.h"
#include "TreeListFunx.h"
#include "WizardF.h"
#include "WizardPageTools.h"

using namespace wizardpage;

namespace {

constexpr int kMarkerArrow = 1;
constexpr int kMarkerLine = 2;

// Columns of the script log.
enum { colLogState, colLogLine, colLogMessage, colLogStart, colLogLength };

}  // namespace

// ---- the widgets ----

QWidget* TfmWizard::MakeAdvancedOptionsPage() {
  auto* page = new QWidget;
  auto* layout = PageLayout(page);
  auto* options = new QGroupBox(" Script Options ", page);
  options->setObjectName("gbScriptOptions");
  auto* grid = new QGridLayout(options);
  cbNamesStandard = new QComboBox(options);
  cbNamesStandard->setObjectName("cbNamesStandard");
  cbNamesStandard->addItems({"As Is", "MySQL", "ANSI SQL92", "ANSI SQL99"});
  cbNamesCase = new QComboBox(options);
  cbNamesCase->setObjectName("cbNamesCase");
  cbNamesCase->addItems({"As is", "Upper", "Lower"});
  cbMySQLDefaultEngine = new QComboBox(options);
  cbMySQLDefaultEngine->setObjectName("cbMySQLDefaultEngine");
  cbMySQLDefaultEngine->setMaxVisibleItems(16);
  cbMySQLDefaultCharset = new QComboBox(options);
  cbMySQLDefaultCharset->setObjectName("cbMySQLDefaultCharset");
  cbMySQLDefaultCharset->setMaxVisibleItems(16);
  cbConvertDefaults = Check("Convert DEFAULT values for columns", options, "cbConvertDefaults");
  cbConvertDefaults->setChecked(true);
  cbGenerateDropTables = Check("Generate the DROP command for each table", options, "cbGenerateDropTables");
  cbGenerateDropTables->setChecked(true);
  cbQuoteIdentifiers = Check("Quote identifiers", options, "cbQuoteIdentifiers");
  cbQuoteIdentifiers->setChecked(true);
  // One setting a row: the four labels are too long to stand two on a row of the page.
  auto* laStandard = new QLabel("Destination object names standard", options);
  auto* laCase = new QLabel("Destination object names case", options);
  auto* laEngine = new QLabel("Default storage engine for tables", options);
  laEngine->setObjectName("laMySQLDefaultEngine");
  auto* laCharset = new QLabel("Default character set for tables", options);
  laCharset->setObjectName("laMySQLDefaultCharset");
  int line = 0;
  for (auto [label, box] : {std::pair<QLabel*, QComboBox*>{laStandard, cbNamesStandard},
                            {laCase, cbNamesCase},
                            {laEngine, cbMySQLDefaultEngine},
                            {laCharset, cbMySQLDefaultCharset}}) {
    label->setBuddy(box);
    box->setMinimumWidth(200);
    grid->addWidget(label, line, 0);
    grid->addWidget(box, line++, 1);
  }
  // The check boxes too: their texts are as long as the labels beside the boxes.
  grid->addWidget(cbConvertDefaults, line++, 0, 1, 3);
  grid->addWidget(cbGenerateDropTables, line++, 0, 1, 3);
  grid->addWidget(cbQuoteIdentifiers, line, 0, 1, 3);
  grid->setColumnStretch(2, 1);
  layout->addWidget(options);
  auto* maps = new QLabel(" Data type mappings", page);
  layout->addWidget(maps);
  tlDataTypeMappings = new QTreeWidget(page);
  tlDataTypeMappings->setObjectName("tlDataTypeMappings");
  tlDataTypeMappings->setHeaderLabels({"Source Type", "MySQL Type"});
  tlDataTypeMappings->setRootIsDecorated(false);
  tlDataTypeMappings->setColumnWidth(0, 220);
  tlDataTypeMappings->setAllColumnsShowFocus(true);
  layout->addWidget(tlDataTypeMappings, 1);
  auto* edit = new QPushButton("&Edit Mapping...", page);
  edit->setObjectName("bEditTypeMapping");
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(edit);
  layout->addLayout(row);
  for (QComboBox* box : {cbNamesStandard, cbNamesCase, cbMySQLDefaultEngine, cbMySQLDefaultCharset})
    connect(box, &QComboBox::currentIndexChanged, this, [this] { Model().MarkStepChanged(); });
  for (QCheckBox* box : {cbConvertDefaults, cbGenerateDropTables, cbQuoteIdentifiers})
    connect(box, &QCheckBox::toggled, this, [this] { Model().MarkStepChanged(); });
  connect(tlDataTypeMappings, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    Guarded([this, item] { EditTypeMapping(tlDataTypeMappings->indexOfTopLevelItem(item)); });
  });
  connect(edit, &QPushButton::clicked, this, [this] {
    Guarded([this] { EditTypeMapping(tlDataTypeMappings->indexOfTopLevelItem(tlDataTypeMappings->currentItem())); });
  });
  return page;
}

QWidget* TfmWizard::MakeTargetStructurePage() {
  auto* page = new QWidget;
  auto* layout = PageLayout(page);
  auto* splitter = new QSplitter(Qt::Vertical, page);
  auto* top = new QWidget(splitter);
  QVBoxLayout* topLayout = CaptionedPane(top, " Destination database structure");
  tlTargetDB = new QTreeWidget(top);
  tlTargetDB->setObjectName("tlTargetDB");
  tlTargetDB->setColumnCount(3);
  tlTargetDB->setHeaderLabels({"Name", "Description", "Id"});
  tlTargetDB->setColumnHidden(2, true);
  tlTargetDB->setColumnWidth(0, 230);
  tlTargetDB->setItemDelegateForColumn(0, new TNameCellDelegate(tlTargetDB));
  tlTargetDB->setContextMenuPolicy(Qt::CustomContextMenu);
  topLayout->addWidget(tlTargetDB, 1);
  auto* bottom = new QWidget(splitter);
  auto* bottomLayout = new QVBoxLayout(bottom);
  bottomLayout->setContentsMargins(0, 0, 0, 0);
  bottomLayout->setSpacing(2);
  laBothDetails = new QLabel(" Details for", bottom);
  laBothDetails->setObjectName("laBothDetails");
  bottomLayout->addWidget(laBothDetails);
  tlBothDeatils = new QTreeWidget(bottom);
  tlBothDeatils->setObjectName("tlBothDeatils");
  tlBothDeatils->setHeaderLabels({"Property", "Source Object Value", "MySQL Object Value"});
  tlBothDeatils->setColumnWidth(0, 150);
  tlBothDeatils->setColumnWidth(1, 220);
  tlBothDeatils->setSelectionMode(QAbstractItemView::NoSelection);
  bottomLayout->addWidget(tlBothDeatils, 1);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  layout->addWidget(splitter, 1);

  aEditObject = NamedAction(this, "aEditObject", "Edit Object...");
  aTargetExpandAll = NamedAction(this, "aTargetExpandAll", "Expand All Nodes");
  aTargetCollapseAll = NamedAction(this, "aTargetCollapseAll", "Collapse All Nodes");
  pmDestDB = new QMenu(this);
  pmDestDB->setObjectName("pmDestDB");
  pmDestDB->addAction(aTargetCollapseAll);
  pmDestDB->addAction(aTargetExpandAll);
  pmDestDB->addSeparator();
  pmDestDB->addAction(aEditObject);
  connect(aTargetExpandAll, &QAction::triggered, tlTargetDB, &QTreeWidget::expandAll);
  connect(aTargetCollapseAll, &QAction::triggered, tlTargetDB, &QTreeWidget::collapseAll);
  connect(aEditObject, &QAction::triggered, this,
          [this] { Guarded([this] { EditTargetObject(tlTargetDB->currentItem()); }); });
  connect(tlTargetDB, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (QTreeWidgetItem* item = tlTargetDB->itemAt(at)) tlTargetDB->setCurrentItem(item);
    const int image = RowImageOf(tlTargetDB->currentItem());
    aEditObject->setEnabled(image == RowImage::Table || image == RowImage::Field);
    pmDestDB->popup(tlTargetDB->viewport()->mapToGlobal(at));
  });
  connect(tlTargetDB, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    const int image = RowImageOf(item);
    if (image == RowImage::Table || image == RowImage::Field) Guarded([this, item] { EditTargetObject(item); });
  });
  connect(tlBothDeatils, &QTreeWidget::itemDoubleClicked, this, [this] {
    QTreeWidgetItem* item = tlTargetDB->currentItem();
    const int image = RowImageOf(item);
    if (image == RowImage::Table || image == RowImage::Field) Guarded([this, item] { EditTargetObject(item); });
  });
  connect(tlTargetDB, &QTreeWidget::currentItemChanged, this, [this] { FillTargetDetails(); });
  return page;
}

QWidget* TfmWizard::MakeDatabaseScriptPage() {
  auto* page = new QWidget;
  auto* layout = PageLayout(page);
  auto* splitter = new QSplitter(Qt::Vertical, page);
  auto* top = new QWidget(splitter);
  QVBoxLayout* topLayout = CaptionedPane(top, " SQL script");
  DatabaseScriptFrame = new TSQLEditFrame(top);
  DatabaseScriptFrame->setObjectName("DatabaseScriptFrame");
  seSQLScript = DatabaseScriptFrame->seSQLEdit;
  seSQLScript->setObjectName("seSQLScript");
  seSQLScript->markerDefine(QsciScintilla::RightArrow, kMarkerArrow);
  seSQLScript->setMarkerBackgroundColor(QColor(0x35, 0x7e, 0xb8), kMarkerArrow);
  seSQLScript->markerDefine(QsciScintilla::Background, kMarkerLine);
  seSQLScript->setMarkerBackgroundColor(palette().color(QPalette::Highlight), kMarkerLine);
  seSQLScript->setMarkerForegroundColor(Qt::white, kMarkerLine);
  seSQLScript->setMarginType(1, QsciScintilla::SymbolMargin);
  seSQLScript->setMarginWidth(1, 16);
  seSQLScript->setMarginMarkerMask(1, 1 << kMarkerArrow);
  topLayout->addWidget(DatabaseScriptFrame, 1);
  paExecute = new QWidget(splitter);
  paExecute->setObjectName("paExecute");
  auto* bottomLayout = new QVBoxLayout(paExecute);
  bottomLayout->setContentsMargins(0, 0, 0, 0);
  bottomLayout->setSpacing(2);
  auto* header = new QHBoxLayout;
  header->addWidget(new QLabel(" Script execution log", paExecute), 1);
  buExecuteScript = new QPushButton(Q(NamedText("sExecuteScript", "Execute Database Script")), paExecute);
  buExecuteScript->setObjectName("buExecuteScript");
  header->addWidget(buExecuteScript);
  bottomLayout->addLayout(header);
  tlSQLScriptLog = new QTreeWidget(paExecute);
  tlSQLScriptLog->setObjectName("tlSQLScriptLog");
  tlSQLScriptLog->setColumnCount(5);
  tlSQLScriptLog->setHeaderLabels({"", "Line", "Message", "Start", "Length"});
  tlSQLScriptLog->setColumnHidden(colLogStart, true);
  tlSQLScriptLog->setColumnHidden(colLogLength, true);
  tlSQLScriptLog->setColumnWidth(colLogState, 28);
  tlSQLScriptLog->setColumnWidth(colLogLine, 56);
  tlSQLScriptLog->setRootIsDecorated(false);
  tlSQLScriptLog->setWordWrap(true);
  tlSQLScriptLog->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tlSQLScriptLog->setContextMenuPolicy(Qt::CustomContextMenu);
  bottomLayout->addWidget(tlSQLScriptLog, 1);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  layout->addWidget(splitter, 1);

  aCopyMessageToClipboard = NamedAction(this, "aCopyMessageToClipboard", "Copy Selected Message(s) to Clipboard");
  aGotoStatement = NamedAction(this, "aGotoStatement", "Show Statement in SQL Script");
  aShowExecutionPoint = NamedAction(this, "aShowExecutionPoint", "Show Execution Point");
  aResetExecutionPoint = NamedAction(this, "aResetExecutionPoint", "Reset Execution Point");
  aSetExecutionPoint = NamedAction(this, "aSetExecutionPoint", "Set Execution Point at Cursor");
  pmSQLScriptLog = new QMenu(this);
  pmSQLScriptLog->setObjectName("pmSQLScriptLog");
  pmSQLScriptLog->addAction(aGotoStatement);
  pmSQLScriptLog->addAction(aCopyMessageToClipboard);
  pmSQLScript = new QMenu(this);
  pmSQLScript->setObjectName("pmSQLScript");
  for (QAction* a : {DatabaseScriptFrame->aUndo, DatabaseScriptFrame->aRedo}) pmSQLScript->addAction(a);
  pmSQLScript->addSeparator();
  for (QAction* a : {DatabaseScriptFrame->aCut, DatabaseScriptFrame->aCopy, DatabaseScriptFrame->aPaste,
                     DatabaseScriptFrame->aDelete, DatabaseScriptFrame->aSelectAll})
    pmSQLScript->addAction(a);
  pmSQLScript->addSeparator();
  for (QAction* a : {aShowExecutionPoint, aSetExecutionPoint, aResetExecutionPoint}) pmSQLScript->addAction(a);
  pmSQLScript->addSeparator();
  for (QAction* a : {DatabaseScriptFrame->aOpen, DatabaseScriptFrame->aSaveAs}) pmSQLScript->addAction(a);

  auto updateActions = [this] {
    const bool idle = !Executing();
    aCopyMessageToClipboard->setEnabled(idle && !tlSQLScriptLog->selectedItems().isEmpty());
    QTreeWidgetItem* row = tlSQLScriptLog->currentItem();
    aGotoStatement->setEnabled(idle && row && row->text(colLogLine).toInt() > 0);
    aShowExecutionPoint->setEnabled(!IsScriptMode() && idle && GetExecutionPoint() > 0);
    const bool lines = seSQLScript->lines() > 0 && !seSQLScript->text().isEmpty();
    aResetExecutionPoint->setEnabled(!IsScriptMode() && idle && lines);
    aSetExecutionPoint->setEnabled(aResetExecutionPoint->isEnabled());
  };
  connect(pmSQLScript, &QMenu::aboutToShow, this, updateActions);
  connect(pmSQLScriptLog, &QMenu::aboutToShow, this, updateActions);
  DatabaseScriptFrame->setContextMenuPolicy(Qt::PreventContextMenu);
  seSQLScript->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(seSQLScript, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    FScriptMenuPoint = seSQLScript->viewport()->mapToGlobal(at);
    pmSQLScript->popup(FScriptMenuPoint);
  });
  connect(tlSQLScriptLog, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { pmSQLScriptLog->popup(tlSQLScriptLog->viewport()->mapToGlobal(at)); });
  connect(aCopyMessageToClipboard, &QAction::triggered, this, [this] {
    QStringList lines;
    for (int i = 0; i < tlSQLScriptLog->topLevelItemCount(); ++i) {
      QTreeWidgetItem* row = tlSQLScriptLog->topLevelItem(i);
      if (row->isSelected()) lines << row->text(colLogLine) + "\t" + row->text(colLogMessage);
    }
    QApplication::clipboard()->setText(lines.join("\n"));
  });
  connect(aGotoStatement, &QAction::triggered, this, &TfmWizard::GotoStatement);
  connect(tlSQLScriptLog, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (!Executing()) GotoStatement();
  });
  connect(aShowExecutionPoint, &QAction::triggered, this, [this] { SetExecutionPoint(GetExecutionPoint(), true); });
  connect(aResetExecutionPoint, &QAction::triggered, this, [this] { SetExecutionPoint(1, true); });
  connect(aSetExecutionPoint, &QAction::triggered, this, [this] {
    const QPoint local = seSQLScript->viewport()->mapFromGlobal(FScriptMenuPoint);
    const int line = seSQLScript->PixelToTextPos(local.x(), local.y()).y();
    if (line >= 1 && line <= seSQLScript->lines()) SetExecutionPoint(line, false);
  });
  connect(buExecuteScript, &QPushButton::clicked, this, [this] { Guarded([this] { ExecuteDatabaseScript(); }); });
  return page;
}

// ---- type mappings and the conversion ----

void TfmWizard::FillTypeMappings() {
  tlDataTypeMappings->clear();
  TCoreFieldMaps& maps = WizardModel().Convertor().FieldMaps();
  for (int i = 0; i < maps.Count(); ++i) {
    const TCoreFieldMap& rule = *maps.GetItem(i);
    auto* row = new QTreeWidgetItem(tlDataTypeMappings);
    row->setText(0, Q(rule.SourceTypeName.empty() ? FieldTypeToSQLName(rule.SourceFieldType) : rule.SourceTypeName));
    row->setText(1, Q(GetTypeMapText(rule)));
    row->setData(0, kRowDataRole, i);
  }
  if (tlDataTypeMappings->topLevelItemCount() > 0)
    tlDataTypeMappings->setCurrentItem(tlDataTypeMappings->topLevelItem(0));
}

bool TfmWizard::EditTypeMapping(int row) {
  QTreeWidgetItem* item = tlDataTypeMappings->topLevelItem(row);
  if (!item) return false;
  TCoreFieldMaps& maps = WizardModel().Convertor().FieldMaps();
  const int index = item->data(0, kRowDataRole).toInt();
  if (index < 0 || index >= maps.Count()) return false;
  TCoreFieldMap& rule = *maps.GetItem(index);
  if (!TfmEditDataTypeMap::Execute(GetTypeMapEditorClass(), rule, &WizardModel().TargetModel(), this)) return false;
  item->setText(1, Q(GetTypeMapText(rule)));
  Model().MarkStepChanged();
  return true;
}

bool TfmWizard::ProcessAdvancedOptions() {
  if (Model().IsStepChanged()) {
    THourglass wait;
    ConvertToTarget();
    FillTargetTree();
  }
  return true;
}

void TfmWizard::ConvertToTarget() {
  TWizardModel& model = WizardModel();
  TCoreDBConvertor& convertor = model.Convertor();
  ScriptOptionsPage().ApplyTo(convertor.Options(), [this, &convertor] { ApplyConvertorOptions(convertor); });
  convertor.ClearSelection();
  SelectSourceObjectsFrame->ForEachObject(
      [&convertor](bool checked, TCoreItemId id) { convertor.SetObjectSelected(checked, id); });
  RequireGlobalEngine().GetTables(model.TargetModel()).Clear();
  convertor.Convert(*model.SourceDatabase(), model.TargetModel());
  // The server refuses a table without columns: say which one instead.
  TMetaTables& tables = RequireGlobalEngine().GetTables(model.TargetModel());
  for (int i = 0; i < tables.Count(); ++i)
    if (RequireGlobalEngine().GetFields(*tables.GetItem(i)).Count() == 0)
      throw Exception("The table " + tables.GetItem(i)->GetName() +
                      " has no column to create: tick at least one of its fields on the page of the source objects");
}

void TfmWizard::FillTargetTree() {
  TBaseEngine& engine = RequireGlobalEngine();
  tlTargetDB->setUpdatesEnabled(false);
  tlTargetDB->clear();
  TMetaTables& tables = engine.GetTables(WizardModel().TargetModel());
  for (int i = 0; i < tables.Count(); ++i) {
    TMetaTable& table = *tables.GetItem(i);
    QTreeWidgetItem* row =
        TreeListHelper::AddTopNode(tlTargetDB, table.ObjectId, Q(table.GetQualifiedName(false)), RowImage::Table);
    row->setText(2, QString::number(table.ObjectId));
    struct Group {
      const char* Caption;
      int GroupImage, ItemImage;
      TMetaCollection& Items;
    };
    const Group groups[] = {
        {"Fields", RowImage::FieldsGroup, RowImage::Field, engine.GetFields(table)},
        {"Indexes", RowImage::IndexesGroup, RowImage::Index, engine.GetIndices(table)},
        {"Foreign Keys", RowImage::ForeignKeysGroup, RowImage::ForeignKey, engine.GetForeignKeys(table)}};
    for (const Group& g : groups) {
      QTreeWidgetItem* group = TreeListHelper::AddChildNode(row, -1, g.Caption, g.GroupImage);
      group->setText(2, "-1");
      for (int k = 0; k < g.Items.Count(); ++k) {
        auto* item = static_cast<TMetaItem*>(g.Items.GetItem(k));
        QTreeWidgetItem* child = TreeListHelper::AddChildNode(group, item->ObjectId, Q(item->GetName()), g.ItemImage);
        child->setText(1, Q(GetObjectDescription(item)));
        child->setText(2, QString::number(item->ObjectId));
      }
    }
  }
  tlTargetDB->setUpdatesEnabled(true);
  if (QTreeWidgetItem* first = tlTargetDB->topLevelItem(0)) tlTargetDB->setCurrentItem(first);
  FillTargetDetails();
}

std::string TfmWizard::GetDestPropertyValue(const TMetaItem* item, int kind, int) const {
  if (!item) return {};
  switch (kind) {
    case DescKind::Comment:
      return item->GetComment();
    case DescKind::Name:
      return item->GetName();
    case DescKind::Schema:
      return item->Schema();
    default:
      return {};
  }
}

void TfmWizard::AddPropertyRow(QTreeWidgetItem* parent, int kind, const TCoreNamedItem* source, const TMetaItem* target,
                               int number) {
  const QStringList texts{Q(DescriptionCaption(kind, number)), Q(DescriptionValue(source, kind, number)),
                          Q(GetDestPropertyValue(target, kind, number))};
  if (parent)
    new QTreeWidgetItem(parent, texts);
  else
    new QTreeWidgetItem(tlBothDeatils, texts);
}

void TfmWizard::FillTargetDetails() {
  tlBothDeatils->setUpdatesEnabled(false);
  tlBothDeatils->clear();
  std::string word;
  const TMetaItem* target = nullptr;
  auto captions = [&] {
    QTreeWidgetItem* header = tlBothDeatils->headerItem();
    if (!word.empty() && target) {
      laBothDetails->setText(" " + Q(NamedTextFmt("sDetailsForFmt", "Details for %s '%s'", word, target->GetName())));
      header->setText(1, Q(NamedTextFmt("sSourceFmt", "Source %s", word)));
      header->setText(2, Q(RequireGlobalEngine().GetServerName() + " " + word));
    } else {
      laBothDetails->setText(QString());
      header->setText(1, QString());
      header->setText(2, QString());
    }
    tlBothDeatils->expandAll();
    tlBothDeatils->setUpdatesEnabled(true);
  };
  QTreeWidgetItem* row = tlTargetDB->currentItem();
  TCoreDatabase* sourceDatabase = WizardModel().SourceDatabase();
  if (!row || !sourceDatabase) {
    captions();
    return;
  }
  try {
    TBaseEngine& engine = RequireGlobalEngine();
    const int image = RowImageOf(row);
    const bool group = IsGroupImage(image);
    const qint64 id = (group && row->parent() ? row->parent() : row)->data(0, kRowDataRole).toLongLong();
    target = engine.FindItemBySourceIndex(WizardModel().TargetModel(), id);
    const TCoreNamedItem* source = target ? sourceDatabase->FindItemById(target->ObjectId) : nullptr;
    AddPropertyRow(nullptr, DescKind::Name, source, target);
    if (image == RowImage::Table || group) {
      if (sourceDatabase->HasSchemas() || engine.SupportsSchemas(WizardModel().TargetModel()))
        AddPropertyRow(nullptr, DescKind::Schema, source, target);
      AddPropertyRow(nullptr, DescKind::Comment, source, target);
      word = NamedText("sTable", "table");
      if (group && row->childCount() > 0) {
        auto* sub = new QTreeWidgetItem(tlBothDeatils, {row->text(0)});
        const auto* table = dynamic_cast<const TCoreTable*>(source);
        const TCoreNamedItemCollection* items = nullptr;
        if (table)
          items = image == RowImage::FieldsGroup ? static_cast<const TCoreNamedItemCollection*>(&table->Fields())
                  : image == RowImage::IndexesGroup
                      ? static_cast<const TCoreNamedItemCollection*>(&table->Indexes())
                      : static_cast<const TCoreNamedItemCollection*>(&table->ForeignKeys());
        const int n = std::min(items ? items->Count() : 0, row->childCount());
        for (int i = 0; i < n; ++i)
          new QTreeWidgetItem(sub, {Q(DescriptionCaption(DescKind::IndexField, i)), Q(items->GetItem(i)->Name),
                                    row->child(i)->text(0)});
      }
    } else if (image == RowImage::Field) {
      const auto* sourceField = dynamic_cast<const TCoreField*>(source);
      const auto* targetField = dynamic_cast<const TMetaField*>(target);
      AddPropertyRow(nullptr, DescKind::DataType, source, target);
      AddPropertyRow(nullptr, DescKind::NotNull, source, target);
      if ((sourceField && IsIntegerFieldType(sourceField->FieldType)) ||
          (targetField && engine.CanAutoIncrement(*targetField)))
        AddPropertyRow(nullptr, DescKind::Autoinc, source, target);
      AddPropertyRow(nullptr, DescKind::Default, source, target);
      const bool noCharset = !(sourceField && FieldHasCharacterData(*sourceField)) &&
                             !(targetField && engine.FieldHasCharset(*targetField));
      if (!noCharset) {
        AddPropertyRow(nullptr, DescKind::Charset, source, target);
        AddPropertyRow(nullptr, DescKind::Collation, source, target);
      }
      AddPropertyRow(nullptr, DescKind::Comment, source, target);
      word = NamedText("sField", "field");
    } else if (image == RowImage::Index) {
      AddPropertyRow(nullptr, DescKind::Primary, source, target);
      AddPropertyRow(nullptr, DescKind::Unique, source, target);
      auto* sub = new QTreeWidgetItem(tlBothDeatils, {Q(NamedText("sKeyFields", "Fields"))});
      const auto* sourceIndex = dynamic_cast<const TCoreIndex*>(source);
      const auto* targetIndex = dynamic_cast<const TMetaIndex*>(target);
      const int n = std::min(sourceIndex ? sourceIndex->Parts.Count() : 0,
                             targetIndex ? engine.GetIndexPartCount(*targetIndex) : 0);
      for (int i = 0; i < n; ++i)
        new QTreeWidgetItem(
            sub, {Q(DescriptionCaption(DescKind::IndexField, i)), Q(sourceIndex->Parts.GetItem(i)->FieldName),
                  Q(engine.GetIndexPartFieldName(*targetIndex, i))});
      AddPropertyRow(nullptr, DescKind::Comment, source, target);
      word = NamedText("sIndex", "index");
    } else if (image == RowImage::ForeignKey) {
      const auto* sourceKey = dynamic_cast<const TCoreForeignKey*>(source);
      const auto* targetKey = dynamic_cast<const TMetaForeignKey*>(target);
      auto* columns = new QTreeWidgetItem(tlBothDeatils, {Q(NamedText("sKeyFields", "Fields"))});
      int n =
          std::min(sourceKey ? sourceKey->KeyColumns.Count() : 0, targetKey ? engine.GetFKColumnCount(*targetKey) : 0);
      for (int i = 0; i < n; ++i)
        new QTreeWidgetItem(columns, {Q(DescriptionCaption(DescKind::KeyColumn, i)), Q(sourceKey->KeyColumns[i]),
                                      Q(engine.GetFKColumn(*targetKey, i))});
      AddPropertyRow(nullptr, DescKind::ForeignTable, source, target);
      auto* referenced = new QTreeWidgetItem(tlBothDeatils, {Q(NamedText("sRefFields", "Foreign Fields"))});
      n = std::min(sourceKey ? sourceKey->ForeignKeyColumns.Count() : 0,
                   targetKey ? engine.GetFKRefColumnCount(*targetKey) : 0);
      for (int i = 0; i < n; ++i)
        new QTreeWidgetItem(referenced, {Q(DescriptionCaption(DescKind::ForeignColumn, i)),
                                         Q(sourceKey->ForeignKeyColumns[i]), Q(engine.GetFKRefColumn(*targetKey, i))});
      AddPropertyRow(nullptr, DescKind::OnDelete, source, target);
      AddPropertyRow(nullptr, DescKind::OnUpdate, source, target);
      AddPropertyRow(nullptr, DescKind::Comment, source, target);
      word = NamedText("sForeignKey", "foreign key");
    }
  } catch (...) {
    captions();
    throw;
  }
  captions();
}

bool TfmWizard::EditTargetObject(QTreeWidgetItem* row) {
  if (!row) return false;
  TBaseEngine& engine = RequireGlobalEngine();
  TMetaTables& tables = engine.GetTables(WizardModel().TargetModel());
  bool changed = false;
  const int image = RowImageOf(row);
  if (image == RowImage::Field && row->parent() && row->parent()->parent()) {
    const std::string table = row->parent()->parent()->text(0).toStdString();
    std::string column = row->text(0).toStdString();
    if (EditColumn(table, column)) {
      if (TMetaTable* t = tables.FindByName(table))
        if (TMetaField* field = t->FindField(column)) {
          row->setText(0, Q(field->GetName()));
          row->setText(1, Q(GetObjectDescription(field)));
          tlTargetDB->viewport()->update();
        }
      Model().MarkStepChanged();
      changed = true;
    }
  } else if (image == RowImage::Table) {
    std::string name = row->text(0).toStdString();
    if (EditTable(name)) {
      if (TMetaTable* t = tables.FindByName(name)) {
        row->setText(0, Q(t->GetQualifiedName(false)));
        row->setText(1, Q(GetObjectDescription(t)));
      }
      Model().MarkStepChanged();
      changed = true;
    }
  }
  if (changed) {
    // A rename reaches the key rows of every table: show them again.
    for (int i = 0; i < tlTargetDB->topLevelItemCount(); ++i) {
      QTreeWidgetItem* tableRow = tlTargetDB->topLevelItem(i);
      TMetaTable* t = tables.FindByName(tableRow->text(0).toStdString());
      if (!t) continue;
      for (int g = 0; g < tableRow->childCount(); ++g) {
        QTreeWidgetItem* group = tableRow->child(g);
        for (int k = 0; k < group->childCount(); ++k) {
          QTreeWidgetItem* child = group->child(k);
          if (TMetaItem* item = engine.FindItemBySourceIndex(WizardModel().TargetModel(),
                                                             child->data(0, kRowDataRole).toLongLong())) {
            child->setText(0, Q(item->GetName()));
            child->setText(1, Q(GetObjectDescription(item)));
          }
        }
      }
    }
  }
  FillTargetDetails();
  return changed;
}

bool TfmWizard::ProcessTargetStructure() {
  if (Model().IsStepChanged()) {
    THourglass wait;
    GenerateDatabaseScript();
  }
  return true;
}

// ---- the database script ----

void TfmWizard::GenerateDatabaseScript() {
  TWizardModel& model = WizardModel();
  TBaseEngine& engine = RequireGlobalEngine();
  seSQLScript->setReadOnly(true);
  seSQLScript->markerDeleteAll();
  TStringList lines;
  const int32_t version = IsScriptMode() ? GetTargetServerVersion() : engine.GetServerVersion(model.TargetModel());
  try {
    engine.BuildDDLScript(model.TargetModel(), lines, IsScriptMode() && cbAddCreateDatabase->isChecked(),
                          !IsScriptMode() || cbAddUseDatabase->isChecked(), ScriptOptionsPage().GenerateDropTables,
                          true, version);
  } catch (...) {
    seSQLScript->setReadOnly(false);
    throw;
  }
  DatabaseScriptFrame->SetLines(lines);
  seSQLScript->setReadOnly(false);
  if (!IsScriptMode()) SetExecutionPoint(1, true);
  tlSQLScriptLog->clear();
}

TStringList TfmWizard::DatabaseScriptLines() const {
  return DatabaseScriptFrame->GetLines();
}

void TfmWizard::ScriptPageShown() {
  DatabaseScriptPage().Comment = TDatabaseScriptPageModel::PageComment(IsScriptMode(), AppConsts().GetTargetDBMSName());
  UpdateExecuteButton();
}

bool TfmWizard::ProcessDatabaseScript() {
  if (DatabaseScriptPage().MayGoOn(IsScriptMode())) {
    if (Model().IsStepChanged()) {
      THourglass wait;
      FillDataTablesPage();
    }
    return true;
  }
  ShowInfoMessage(Q(TDatabaseScriptPageModel::ExecuteFirstText(AppConsts().GetTargetDBMSName())));
  return false;
}

void TfmWizard::SetExecutionPoint(int line, bool scroll) {
  seSQLScript->markerDeleteAll(kMarkerArrow);
  seSQLScript->markerDeleteAll(kMarkerLine);
  if (line > 0) {
    seSQLScript->markerAdd(line - 1, kMarkerArrow);
    seSQLScript->markerAdd(line - 1, kMarkerLine);
    if (scroll) seSQLScript->setFirstVisibleLine(std::max(0, line - 4));
  }
  seSQLScript->viewport()->update();
}

int TfmWizard::GetExecutionPoint() const {
  const int line = seSQLScript->markerFindNext(0, 1 << kMarkerArrow);
  return line < 0 ? 0 : line + 1;
}

void TfmWizard::AddScriptLogRow(int state, int line, int start, const std::string& message, int length) {
  auto* row = new QTreeWidgetItem(tlSQLScriptLog);
  static const int images[] = {2, 5, 3, 2};
  row->setIcon(colLogState, TaskStateIcon(state >= 0 && state <= 3 ? images[state] : 0));
  row->setData(colLogState, Qt::UserRole, state);
  if (line > 0) row->setText(colLogLine, QString::number(line));
  row->setText(colLogMessage, Q(message));
  row->setToolTip(colLogMessage, Q(message));
  row->setText(colLogStart, QString::number(start));
  row->setText(colLogLength, QString::number(length));
  tlSQLScriptLog->setCurrentItem(row);
  tlSQLScriptLog->scrollToItem(row);
}

void TfmWizard::UpdateExecuteButton() {
  const QString caption = Q(DatabaseScriptPage().ExecuteButtonCaption());
  if (buExecuteScript->text() != caption) {
    buExecuteScript->setText(caption);
    buExecuteScript->repaint();
  }
}

void TfmWizard::GotoStatement() {
  QTreeWidgetItem* row = tlSQLScriptLog->currentItem();
  if (!row) return;
  const int line = row->text(colLogLine).toInt();
  if (line <= 0) return;
  seSQLScript->SelectTextRange(row->text(colLogStart).toInt(), row->text(colLogLength).toInt());
  seSQLScript->ensureCursorVisible();
  seSQLScript->setFirstVisibleLine(std::max(0, line - 4));
  seSQLScript->setFocus();
}

void TfmWizard::ExecuteDatabaseScript() {
  TDatabaseScriptPageModel& page = DatabaseScriptPage();
  if (page.Executing) {
    page.StopRequested = true;
    UpdateExecuteButton();
    return;
  }
  // Run again after the server dropped the connection, the script goes to a new one.
  ReconnectLostTarget(WizardModel().TargetModel());
  page.ScriptPending = false;
  page.StopRequested = false;
  int processed = 0, errors = 0;
  bool ignoreAll = false, interrupted = false;
  page.Executing = true;
  tlSQLScriptLog->clear();
  UpdateExecuteButton();
  StateChanged();
  struct TExecutingScope {
    TfmWizard& Form;
    ~TExecutingScope() {
      Form.DatabaseScriptPage().Executing = false;
      Form.UpdateExecuteButton();
      Form.StateChanged();
    }
  } scope{*this};
  std::unique_ptr<TBaseParser> parser = RequireGlobalEngine().CreateScriptParser();
  const int first = std::max(1, GetExecutionPoint());
  const std::vector<TScriptStatement> statements = SplitScriptFrom(DatabaseScriptLines(), first, *parser);
  for (const TScriptStatement& statement : statements) {
    SetExecutionPoint(statement.Line, true);
    QApplication::processEvents();
    if (page.StopRequested) {
      interrupted = true;
      break;
    }
    // Counted once it runs: a stop before a statement leaves it out of the summary.
    ++processed;
    try {
      ExecuteStatement(statement.Text);
      AddScriptLogRow(ScriptLogState::Succeeded, statement.Line, statement.Start, NamedText("sOK", "OK"),
                      statement.Length);
      Model().MarkStepChanged();
    } catch (const std::exception& e) {
      ++errors;
      AddScriptLogRow(ScriptLogState::Failed, statement.Line, statement.Start, e.what(), statement.Length);
      if (ignoreAll) continue;
      const int answer = ShowMessageDlgButtons(
          Q(NamedTextFmt("sStatementExecutionErrorFmt",
                         "Error on execution statement at line %d:\r\r%s\r\r\rYou can abort the script execution, "
                         "correct the statement, then continue by pressing the 'Execute Database Script' button.",
                         statement.Line, std::string(e.what()))),
          TDialogKind::dkError,
          {Q(NamedText("sAbort", "Abort")), Q(NamedText("sIgnore", "Ignore")),
           Q(NamedText("sIgnoreAll", "Ignore All"))},
          {100, 200, 300}, 0, 1);
      if (answer == 100) {
        interrupted = true;
        break;
      }
      if (answer == 300) ignoreAll = true;
    }
  }
  const std::string summary = NamedTextFmt("sStatementsProcessedFmt", "Statements processed: %d", processed) + "\r\n" +
                              NamedTextFmt("sErrorsOccuredFmt", "Errors occurred: %d", errors);
  std::string text;
  if (interrupted) {
    text = NamedText("sScriptInterrupted", "Interrupted by user!") + "\r\n" + summary;
    AddScriptLogRow(ScriptLogState::Interrupted, -1, 0, text, 0);
  } else {
    SetExecutionPoint(0, true);
    text = NamedText("sExecutionCompleted", "Execution completed.") + "\r\n" + summary;
    AddScriptLogRow(ScriptLogState::Completed, -1, 0, text, 0);
  }
  ShowInfoMessage(Q(text));
}
