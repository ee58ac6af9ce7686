// The widgets of the migration wizard's target schema pages: the database script options
// with the data type map's list and its rule editor, the target structure tree and its
// details grid shown from the page model with the object editors, and the database script
// editor with its execution point, log and menus; the controller does the work.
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
#include <algorithm>
#include <utility>
#include <vector>

#include "BaseAppConsts.h"
#include "BaseEngine.h"
#include "BaseMetaDatabase.h"
#include "BaseSqlParser.h"
#include "ConnectEditors.h"
#include "CoreMetaConvertor.h"
#include "DetailedProgressF.h"
#include "MsgDialogs.h"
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

// Marker numbers double as bit positions: the margin mask and the search in GetExecutionPoint use
// 1 << kMarkerArrow, which is 2. The arrow and line markers need different numbers, because a
// margin mask picks them apart and SetExecutionPoint adds and deletes each by its number.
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
  cbConvertDefaults = Check("Generate DEFAULT values for columns", options, "cbConvertDefaults");
  // The defaults are set while no change signal is connected yet. The connects stand at the end of
  // the method, so building the page does not mark the step as changed.
  cbConvertDefaults->setChecked(true);
  cbGenerateDropTables = Check("Generate DROP IF EXISTS statements for tables", options, "cbGenerateDropTables");
  cbGenerateDropTables->setChecked(true);
  cbQuoteIdentifiers = Check("Quote identifiers", options, "cbQuoteIdentifiers");
  cbQuoteIdentifiers->setChecked(true);
  // One setting a row: the four labels are too long to stand two on a row of the page.
  auto* laStandard = new QLabel("MySQL object names standard", options);
  laStandard->setObjectName("laNamesStandard");
  auto* laCase = new QLabel("MySQL object names case", options);
  laCase->setObjectName("laNamesCase");
  auto* laEngine = new QLabel("Default storage engine for MySQL tables", options);
  laEngine->setObjectName("laMySQLDefaultEngine");
  auto* laCharset = new QLabel("Default character set for MySQL tables", options);
  laCharset->setObjectName("laMySQLDefaultCharset");
  // The counter runs on through both groups of settings: the four boxes take rows 0 to 3 and the
  // check boxes rows 4 to 6. A setting added to the loop moves the check boxes down by itself.
  int line = 0;
  // Just the first pair spells out its type. The list takes its element type from it, and the bare
  // braces after it convert to that type, so the first entry must keep it.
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
  // Column 2 holds no widget of its own. It takes the spare width, which keeps labels and boxes
  // together at the left, and the check boxes span into it.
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
  // The engine and character set boxes are still empty here. Adding the first item to an empty box
  // changes its index from -1 to 0 and emits this signal, so code that fills them later marks the
  // step as changed unless it blocks the signals.
  for (QComboBox* box : {cbNamesStandard, cbNamesCase, cbMySQLDefaultEngine, cbMySQLDefaultCharset})
    connect(box, &QComboBox::currentIndexChanged, this, [this] { Model().MarkStepChanged(); });
  for (QCheckBox* box : {cbConvertDefaults, cbGenerateDropTables, cbQuoteIdentifiers})
    connect(box, &QCheckBox::toggled, this, [this] { Model().MarkStepChanged(); });
  connect(tlDataTypeMappings, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    Guarded([this, item] { EditTypeMapping(tlDataTypeMappings->indexOfTopLevelItem(item)); });
  });
  // Without a current row, indexOfTopLevelItem gives -1 and EditTypeMapping finds no item for it,
  // so the button then does nothing.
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
  // The id column is filled by ShowTargetTree but stays out of sight. TargetRowRef finds rows by
  // their position and does not read it.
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
  // The grid has no selection, since its rows are not edited themselves: a double click on one
  // opens the object of the structure tree's current row.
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
  // The row under the mouse becomes current before the menu opens, so the enabled state and the
  // edit action both refer to the row that was clicked. A click on empty space keeps the previous
  // current row.
  connect(tlTargetDB, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (QTreeWidgetItem* item = tlTargetDB->itemAt(at)) tlTargetDB->setCurrentItem(item);
    aEditObject->setEnabled(TargetStructurePage().CanEdit(TargetRowRef(tlTargetDB->currentItem())));
    pmDestDB->popup(tlTargetDB->viewport()->mapToGlobal(at));
  });
  // Rows that CanEdit refuses are skipped before EditTargetObject is reached, so a double click on
  // them has just the tree's own effect, such as expanding the row.
  connect(tlTargetDB, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    if (TargetStructurePage().CanEdit(TargetRowRef(item))) Guarded([this, item] { EditTargetObject(item); });
  });
  connect(tlBothDeatils, &QTreeWidget::itemDoubleClicked, this, [this] {
    QTreeWidgetItem* item = tlTargetDB->currentItem();
    if (TargetStructurePage().CanEdit(TargetRowRef(item))) Guarded([this, item] { EditTargetObject(item); });
  });
  // The signal also comes when ShowTargetTree clears a tree that had a current row.
  // FillTargetDetails must therefore cope with having no current row.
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
  // The mask is 1 << 1 = 2, so margin 1 draws the arrow alone. The line marker is kept out of this
  // margin and shows as the background of the text line.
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
  // The two hidden columns carry the statement's position and length as text. GotoStatement turns
  // them back into numbers to select the statement in the editor, so they must be filled even
  // though they are not seen.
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
  // The menu reuses the actions that DatabaseScriptFrame exposes, so an entry here and the same
  // command elsewhere share one enabled state. addAction does not take ownership of them.
  for (QAction* a : {DatabaseScriptFrame->aUndo, DatabaseScriptFrame->aRedo}) pmSQLScript->addAction(a);
  pmSQLScript->addSeparator();
  for (QAction* a : {DatabaseScriptFrame->aCut, DatabaseScriptFrame->aCopy, DatabaseScriptFrame->aPaste,
                     DatabaseScriptFrame->aDelete, DatabaseScriptFrame->aSelectAll})
    pmSQLScript->addAction(a);
  pmSQLScript->addSeparator();
  for (QAction* a : {aShowExecutionPoint, aSetExecutionPoint, aResetExecutionPoint}) pmSQLScript->addAction(a);
  pmSQLScript->addSeparator();
  for (QAction* a : {DatabaseScriptFrame->aOpen, DatabaseScriptFrame->aSaveAs}) pmSQLScript->addAction(a);

  // Runs when either menu is about to show, so the states are worked out fresh each time and no
  // other code has to keep them up to date for the menus. While a script is executing, all five
  // actions are disabled.
  auto updateActions = [this] {
    const bool idle = !Executing();
    aCopyMessageToClipboard->setEnabled(idle && !tlSQLScriptLog->selectedItems().isEmpty());
    QTreeWidgetItem* row = tlSQLScriptLog->currentItem();
    // The cell is read as a number, and an empty cell gives 0. Rows logged without a line, such as
    // an interruption, therefore have no statement to go to.
    aGotoStatement->setEnabled(idle && row && row->text(colLogLine).toInt() > 0);
    aShowExecutionPoint->setEnabled(!IsScriptMode() && idle && GetExecutionPoint() > 0);
    // Scintilla counts one line even in an empty document, so the line count alone cannot tell
    // that there is no script. The text is checked as well.
    const bool lines = seSQLScript->lines() > 0 && !seSQLScript->text().isEmpty();
    aResetExecutionPoint->setEnabled(!IsScriptMode() && idle && lines);
    aSetExecutionPoint->setEnabled(aResetExecutionPoint->isEnabled());
  };
  connect(pmSQLScript, &QMenu::aboutToShow, this, updateActions);
  connect(pmSQLScriptLog, &QMenu::aboutToShow, this, updateActions);
  // Right clicks in the editor open pmSQLScript through the signal connected below. With this
  // policy the frame around the editor brings up no context menu of its own.
  DatabaseScriptFrame->setContextMenuPolicy(Qt::PreventContextMenu);
  seSQLScript->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(seSQLScript, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // The point is kept because the "at cursor" action is triggered only later, when the mouse has
    // already moved to the menu entry. It is stored in screen coordinates and mapped back to the
    // viewport there.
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
    // Lines count from 1 here, and a position outside the script is ignored. No scrolling is asked
    // for, because the clicked line is already in view.
    if (line >= 1 && line <= seSQLScript->lines()) SetExecutionPoint(line, false);
  });
  connect(buExecuteScript, &QPushButton::clicked, this, [this] { Guarded([this] { ExecuteDatabaseScript(); }); });
  return page;
}

// ---- type mappings and the conversion ----

void TfmWizard::FillTypeMappings() {
  tlDataTypeMappings->clear();
  // The list has been cleared by now, so without a controller it stays empty and does not show old
  // rows.
  if (!FController) return;
  const std::vector<TTypeMappingRow> rows = Controller().TypeMappingRows();
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    auto* row = new QTreeWidgetItem(tlDataTypeMappings);
    row->setText(0, Q(rows[i].SourceType));
    row->setText(1, Q(rows[i].TargetType));
    // The controller's index travels with the row. EditTypeMapping reads it from here and does not
    // rely on where the row stands in the list.
    row->setData(0, kRowDataRole, i);
  }
  // With the first row current, the edit button has a rule to work on as soon as the page is
  // shown.
  if (tlDataTypeMappings->topLevelItemCount() > 0)
    tlDataTypeMappings->setCurrentItem(tlDataTypeMappings->topLevelItem(0));
}

bool TfmWizard::EditTypeMapping(int row) {
  // topLevelItem returns null for a row out of range, -1 included, which covers calls made without
  // a current row.
  QTreeWidgetItem* item = tlDataTypeMappings->topLevelItem(row);
  if (!item) return false;
  const int index = item->data(0, kRowDataRole).toInt();
  // The controller looks up the rule and calls back with it, and the dialog is opened from the
  // callback. When the controller returns false, the row keeps its text.
  if (!Controller().EditTypeMapping(index, [this](TCoreFieldMap& rule) {
        return TfmEditDataTypeMap::Execute(GetTypeMapEditorClass(), rule, &WizardModel().TargetModel(), this);
      }))
    return false;
  // The new text is read back from the convertor's rule and not from the dialog. This needs the
  // row index and the position in FieldMaps to mean the same rule. The source type column is left
  // as it was.
  item->setText(1, Q(Controller().TypeMapText(*WizardModel().Convertor().FieldMaps().GetItem(index))));
  return true;
}

// The tree's row pictures are the page model's row kinds.
static_assert(TargetRowKind::Table == RowImage::Table && TargetRowKind::Field == RowImage::Field &&
              TargetRowKind::Index == RowImage::Index && TargetRowKind::ForeignKey == RowImage::ForeignKey &&
              TargetRowKind::FieldsGroup == RowImage::FieldsGroup &&
              TargetRowKind::IndexesGroup == RowImage::IndexesGroup &&
              TargetRowKind::ForeignKeysGroup == RowImage::ForeignKeysGroup);

// Rebuilds the whole tree from the page model as table, group and item levels, in the model's
// order. TargetRowRef later turns positions in the tree into positions in the model, so rows must
// not be skipped, sorted or added here alone.
void TfmWizard::ShowTargetTree() {
  const TTargetStructurePageModel& page = TargetStructurePage();
  tlTargetDB->setUpdatesEnabled(false);
  tlTargetDB->clear();
  // The row kind is passed straight on as the picture number. That works because the static_assert
  // above holds the two sets of numbers equal.
  auto add = [](QTreeWidgetItem* parent, const TTargetTreeRow& row) {
    QTreeWidgetItem* item = TreeListHelper::AddChildNode(parent, row.Id, Q(row.Name), row.Kind);
    if (!row.Description.empty()) item->setText(1, Q(row.Description));
    item->setText(2, QString::number(row.Id));
    return item;
  };
  for (const TTargetTreeRow& table : page.Rows()) {
    QTreeWidgetItem* row = TreeListHelper::AddTopNode(tlTargetDB, table.Id, Q(table.Name), table.Kind);
    row->setText(2, QString::number(table.Id));
    for (const TTargetTreeRow& group : table.Children) {
      QTreeWidgetItem* groupRow = add(row, group);
      for (const TTargetTreeRow& child : group.Children) add(groupRow, child);
    }
  }
  tlTargetDB->setUpdatesEnabled(true);
  if (QTreeWidgetItem* first = tlTargetDB->topLevelItem(0)) tlTargetDB->setCurrentItem(first);
  // When there are rows, setting the current item has already filled the grid through
  // currentItemChanged. This call covers the empty tree, where no item becomes current and old
  // details would otherwise stay.
  FillTargetDetails();
}

// Turns a tree row into its place in the page model. The second item in the first group of the
// third table gives Table 2, Group 0 and Item 1. A null row gives a reference with its default
// values.
TTargetRowRef TfmWizard::TargetRowRef(const QTreeWidgetItem* row) const {
  std::vector<int> path;
  // The walk goes from the row up to its table, and inserting at the front turns that into a path
  // from the top down. The const_casts are there because Qt's index functions take non-const
  // pointers, though they do not change the item.
  for (const QTreeWidgetItem* item = row; item; item = item->parent())
    path.insert(path.begin(), item->parent() ? item->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(item))
                                             : tlTargetDB->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)));
  TTargetRowRef ref;
  // Levels below the given row keep their default in the reference: a table row sets just Table,
  // and a group row sets Table and Group.
  if (path.size() > 0) ref.Table = path[0];
  if (path.size() > 1) ref.Group = path[1];
  if (path.size() > 2) ref.Item = path[2];
  return ref;
}

// Rewrites texts in place after an edit, so expanded rows, the current row and item pointers
// survive, which a call to ShowTargetTree would not allow. The smaller of the two counts limits
// each level, so a tree and model of different length cause no access past the end. Group rows
// keep their texts.
void TfmWizard::ShowTargetRowTexts() {
  const std::vector<TTargetTreeRow>& rows = TargetStructurePage().Rows();
  const int tables = std::min(tlTargetDB->topLevelItemCount(), static_cast<int>(rows.size()));
  auto show = [](QTreeWidgetItem* item, const TTargetTreeRow& row) {
    item->setText(0, Q(row.Name));
    // An empty description is written only over an old text, to clear it. Where both are empty,
    // the cell is left untouched.
    if (!row.Description.empty() || !item->text(1).isEmpty()) item->setText(1, Q(row.Description));
  };
  for (int t = 0; t < tables; ++t) {
    QTreeWidgetItem* tableItem = tlTargetDB->topLevelItem(t);
    show(tableItem, rows[t]);
    const int groups = std::min(tableItem->childCount(), static_cast<int>(rows[t].Children.size()));
    for (int g = 0; g < groups; ++g) {
      QTreeWidgetItem* groupItem = tableItem->child(g);
      const std::vector<TTargetTreeRow>& children = rows[t].Children[g].Children;
      const int n = std::min(groupItem->childCount(), static_cast<int>(children.size()));
      for (int k = 0; k < n; ++k) show(groupItem->child(k), children[k]);
    }
  }
  tlTargetDB->viewport()->update();
}

void TfmWizard::ShowTargetDetails(const TTargetDetails& details) {
  tlBothDeatils->setUpdatesEnabled(false);
  tlBothDeatils->clear();
  // A lambda cannot name itself, so it receives itself as the first argument to go down into child
  // rows. The return type must be written out, because it cannot be deduced while the body calls
  // itself.
  auto add = [](auto& self, QTreeWidgetItem* item, const TTargetDetailRow& row) -> void {
    item->setText(0, Q(row.Property));
    item->setText(1, Q(row.SourceValue));
    item->setText(2, Q(row.TargetValue));
    for (const TTargetDetailRow& child : row.Children) self(self, new QTreeWidgetItem(item), child);
  };
  for (const TTargetDetailRow& row : details.Rows) add(add, new QTreeWidgetItem(tlBothDeatils), row);
  laBothDetails->setText(Q(details.Label));
  QTreeWidgetItem* header = tlBothDeatils->headerItem();
  header->setText(1, Q(details.SourceCaption));
  header->setText(2, Q(details.TargetCaption));
  // Expanding comes after the rows are added, since it acts on the rows that exist at that moment.
  tlBothDeatils->expandAll();
  tlBothDeatils->setUpdatesEnabled(true);
}

void TfmWizard::FillTargetDetails() {
  TTargetDetails details;
  try {
    // With no current row, the reference passed on has its default values. The result is complete
    // before the grid is touched, so a failure cannot leave it half filled.
    details = Controller().TargetDetails(TargetRowRef(tlTargetDB->currentItem()));
  } catch (...) {
    // The captions go with the grid also when it cannot be built.
    ShowTargetDetails({});
    // The same exception goes on to the caller, so the blank grid does not hide the failure. On
    // the edit path it reaches the Guarded call around EditTargetObject.
    throw;
  }
  ShowTargetDetails(details);
}

bool TfmWizard::EditTargetObject(QTreeWidgetItem* row) {
  if (!row) return false;
  const bool changed = Controller().EditTargetObject(TargetRowRef(row));
  // The texts of the tree are refreshed after a change only, and for the tables and items of the
  // whole tree, since other rows may show the edited name too. The details are refilled in either
  // case.
  if (changed) ShowTargetRowTexts();
  FillTargetDetails();
  return changed;
}

// ---- the database script ----

void TfmWizard::ShowDatabaseScript(const TStringList& lines) {
  // Markers belong to the old text. Without this, an execution point could remain on a line of the
  // new script that has nothing to do with it.
  seSQLScript->markerDeleteAll();
  DatabaseScriptFrame->SetLines(lines);
}

TStringList TfmWizard::DatabaseScriptLines() const {
  return DatabaseScriptFrame->GetLines();
}

// Moves the execution point to a line counted from 1; 0 or less just removes it. The old markers
// are deleted first, so there is at most one point, which GetExecutionPoint relies on.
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

// The execution point is stored nowhere but in the arrow marker, so it moves with its line when
// text is inserted above it. The result counts from 1, and 0 means that none is set.
int TfmWizard::GetExecutionPoint() const {
  const int line = seSQLScript->markerFindNext(0, 1 << kMarkerArrow);
  return line < 0 ? 0 : line + 1;
}

void TfmWizard::AddScriptLogRow(int state, int line, int start, const std::string& message, int length) {
  auto* row = new QTreeWidgetItem(tlSQLScriptLog);
  // Maps the states 0 to 3 to their pictures; state 1, for instance, takes picture 5. A state
  // outside that range gets picture 0 and does not index past the array.
  static const int images[] = {2, 5, 3, 2};
  row->setIcon(colLogState, TaskStateIcon(state >= 0 && state <= 3 ? images[state] : 0));
  row->setData(colLogState, Qt::UserRole, state);
  if (line > 0) row->setText(colLogLine, QString::number(line));
  row->setText(colLogMessage, Q(message));
  row->setToolTip(colLogMessage, Q(message));
  row->setText(colLogStart, QString::number(start));
  row->setText(colLogLength, QString::number(length));
  // The newest row becomes current and is scrolled into view, so the log follows the execution,
  // and going to the statement starts from the latest message.
  tlSQLScriptLog->setCurrentItem(row);
  tlSQLScriptLog->scrollToItem(row);
}

void TfmWizard::UpdateExecuteButton() {
  const QString caption = Q(DatabaseScriptPage().ExecuteButtonCaption());
  if (buExecuteScript->text() != caption) {
    buExecuteScript->setText(caption);
    // repaint draws at once and does not wait for the event loop, so the new caption appears even
    // if the caller keeps the thread busy afterwards. The comparison above saves this when nothing
    // changed.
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
  // Comes after ensureCursorVisible, so this scroll position is the one that stays, with up to
  // three lines of context above the statement, as in SetExecutionPoint.
  seSQLScript->setFirstVisibleLine(std::max(0, line - 4));
  seSQLScript->setFocus();
}

void TfmWizard::ExecuteDatabaseScript() {
  Controller().ExecuteDatabaseScript();
}
