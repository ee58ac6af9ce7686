/*
 * Edits the properties of one converted MySQL table, from name and table type to row limits,
 * collation and comment. SetDatabase settles the version and fills the lists, LoadTable copies the
 * table into the widgets, and SaveTable writes them back. This order matters, because LoadTable
 * searches the filled lists and both it and SaveTable depend on FVersion and on whether the
 * comment panel is hidden. The dialog's own OK check only compares names; ShowEditTableDialog
 * saves after the dialog has been accepted.
 */
#include "MyEditTableF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "DialogService.h"
#include "MsgDialogs.h"
#include "MyEditColumnF.h"
#include "MySQLCommon.h"
#include "MySQLMeta.h"
#include "MySQLTables.h"
#include "TextFunx.h"
#include "TextUtils.h"

namespace {
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
}  // namespace

TEditTableFrame::TEditTableFrame(QWidget* parent) : TBaseFrame(parent) {
  setObjectName("EditTableFrame");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 0);
  auto* main = new QWidget(this);
  auto* grid = new QGridLayout(main);
  grid->setContentsMargins(0, 0, 0, 0);
  auto label = [main](const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, main);
    l->setBuddy(buddy);
    return l;
  };
  edTableName = new QLineEdit(main);
  edTableName->setObjectName("edTableName");
  // MySQL limits table names to 64 characters.
  edTableName->setMaxLength(64);
  cbTableType = new QComboBox(main);
  cbTableType->setObjectName("cbTableType");
  cbRowFormat = new QComboBox(main);
  cbRowFormat->setObjectName("cbRowFormat");
  cbCheckSum = new QCheckBox("Check &sum", main);
  cbCheckSum->setObjectName("cbCheckSum");
  cbDelayKeyWrite = new QCheckBox("&Delay key write", main);
  cbDelayKeyWrite->setObjectName("cbDelayKeyWrite");
  cbPackKeys = new QCheckBox("Pack &keys", main);
  cbPackKeys->setObjectName("cbPackKeys");
  seMinRows = new QSpinBox(main);
  seMinRows->setObjectName("seMinRows");
  // The upper bound is the largest 32-bit int. A spin box left at its default range would cut
  // loaded values down to 99.
  seMinRows->setRange(0, 2147483647);
  seMaxRows = new QSpinBox(main);
  seMaxRows->setObjectName("seMaxRows");
  seMaxRows->setRange(0, 2147483647);
  laRowFormat = label("Row &format", cbRowFormat);
  laMinRows = label("&Min. rows", seMinRows);
  laMaxRows = label("M&ax. rows", seMaxRows);
  grid->addWidget(label("Table &name", edTableName), 0, 0);
  grid->addWidget(edTableName, 0, 1, 1, 3);
  grid->addWidget(label("Table &type", cbTableType), 1, 0);
  grid->addWidget(cbTableType, 1, 1, 1, 3);
  grid->addWidget(laRowFormat, 2, 0);
  grid->addWidget(cbRowFormat, 2, 1, 1, 3);
  grid->addWidget(cbCheckSum, 3, 1);
  grid->addWidget(cbDelayKeyWrite, 3, 2);
  grid->addWidget(cbPackKeys, 4, 1);
  grid->addWidget(laMinRows, 5, 0);
  grid->addWidget(seMinRows, 5, 1);
  grid->addWidget(laMaxRows, 5, 2);
  grid->addWidget(seMaxRows, 5, 3);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  grid->setColumnMinimumWidth(0, kMyEditorLabelWidth);
  layout->addWidget(main);

  paCharset = MakeMyCharsetPanel(this, cbCharset, cbCollation);
  layout->addWidget(paCharset);
  paComment = MakeMyCommentPanel(this, edComment);
  layout->addWidget(paComment);
  layout->addStretch(1);
  connect(cbCharset, &QComboBox::currentIndexChanged, this, &TEditTableFrame::CharsetChanged);
}

void TEditTableFrame::SetDatabase(TMyDatabase* database, int32_t version) {
  // A connected server's version wins over the one passed in: 80036 from the server and 50701 from
  // the caller give 80036. A server version of 0 counts as unknown.
  FVersion =
      database && database->GetConnected() && database->ServerVersion() > 0 ? database->ServerVersion() : version;
  if (database == FDatabase && cbTableType->count() > 0) return;
  // Has to be set before the charset list is filled below, because filling it fires
  // CharsetChanged, which reads FDatabase.
  FDatabase = database;
  // The limits name the last version without the feature, in the form major * 10000 + minor * 100
  // + patch. 32305 is 3.23.5, so row formats start with 3.23.6; likewise a limit of 32299 lets
  // 3.23.0 through.
  const bool rowFormat = FVersion > 32305;
  cbRowFormat->clear();
  if (rowFormat)
    for (int f = 0; f <= static_cast<int>(TMyRowFormat::myrfCompact); ++f)
      if (MyRowFormatSupported(static_cast<TMyRowFormat>(f), FVersion))
        cbRowFormat->addItem(Q(UpperCase(MyRowFormatToStr(static_cast<TMyRowFormat>(f)))));
  cbRowFormat->setCurrentIndex(cbRowFormat->count() ? 0 : -1);
  cbRowFormat->setEnabled(rowFormat);
  laRowFormat->setEnabled(rowFormat);
  cbTableType->clear();
  const bool connected = database && database->GetConnected();
  // The bound is inclusive, so myttBlackHole has to remain the last type in the enum for the whole
  // list to be offered.
  for (int t = 0; t <= static_cast<int>(TMyTableType::myttBlackHole); ++t) {
    const auto type = static_cast<TMyTableType>(t);
    // A connected server is asked which table types it really has; without a connection the
    // version alone decides.
    if (connected ? database->IsTableTypeAvailable(type) : IsMyTableTypeSupported(type, FVersion))
      cbTableType->addItem(Q(MyTableTypeToStr(type)));
  }
  cbTableType->setMaxVisibleItems(std::max(1, cbTableType->count()));
  cbTableType->setCurrentIndex(cbTableType->count() ? 0 : -1);
  cbCheckSum->setEnabled(FVersion > 32299);
  cbDelayKeyWrite->setEnabled(FVersion > 32302);
  cbPackKeys->setEnabled(FVersion > 32299);
  // The element type is spelled out because a list mixing spin boxes and labels has no common type
  // to deduce.
  for (QWidget* w : std::initializer_list<QWidget*>{seMinRows, seMaxRows, laMinRows, laMaxRows})
    w->setEnabled(FVersion > 32199);
  paCharset->setVisible(FVersion > 40100);
  if (FVersion > 40100) FillMyEditorCharsets(*cbCharset, database);
  // This visibility is also used as state: LoadTable and SaveTable skip the comment when the panel
  // is hidden.
  paComment->setVisible(FVersion > 32299);
}

void TEditTableFrame::CharsetChanged() {
  FillMyEditorCollations(*cbCollation, FDatabase, cbCharset->currentText());
}

void TEditTableFrame::LoadTable(const TMyTable& table) {
  edTableName->setText(Q(table.GetName()));
  // findText returns -1 for a type that is not listed, and the max then selects the first entry
  // instead of none.
  cbTableType->setCurrentIndex(std::max(0, cbTableType->findText(Q(MyTableTypeToStr(table.TableType())))));
  const TMyTableOptions& options = table.Options();
  // The text is put in upper case just as SetDatabase did when filling the list, since findText
  // compares letter case by default.
  cbRowFormat->setCurrentIndex(std::max(0, cbRowFormat->findText(Q(UpperCase(MyRowFormatToStr(options.RowFormat()))))));
  cbCheckSum->setChecked(options.CheckSum());
  cbDelayKeyWrite->setChecked(options.DelayKeyWrite());
  cbPackKeys->setChecked(options.PackKeys());
  seMinRows->setValue(options.MinRows());
  seMaxRows->setValue(options.MaxRows());
  if (FVersion > 40100) {
    // The table options are read for a collation only, and SelectMyEditorCollation works out the
    // charset from it.
    if (!options.Collation().empty()) {
      SelectMyEditorCollation(*cbCharset, *cbCollation, FDatabase, options.Collation());
    } else {
      cbCharset->setCurrentIndex(0);
      // Called directly because selecting index 0 sends no signal when it is already current, and
      // the collation box could then keep another table's entries.
      CharsetChanged();
    }
  }
  if (!paComment->isHidden()) edComment->setText(Q(table.GetComment()));
}

void TEditTableFrame::SaveTable(TMyTable& table) const {
  table.SetName(GetEditedName());
  table.SetTableType(StrToMyTableType(cbTableType->currentText().toStdString()));
  TMyTableOptions& options = table.Options();
  options.SetRowFormat(StrToMyRowFormat(cbRowFormat->currentText().toStdString()));
  options.SetCheckSum(cbCheckSum->isChecked());
  options.SetDelayKeyWrite(cbDelayKeyWrite->isChecked());
  options.SetPackKeys(cbPackKeys->isChecked());
  options.SetMinRows(seMinRows->value());
  options.SetMaxRows(seMaxRows->value());
  // With "Default" chosen, or a version up to 4.1.0, the collation is stored empty. Otherwise only
  // the collation is stored, as it implies the charset: utf8mb4 with utf8mb4_bin is saved as
  // "utf8mb4_bin".
  const bool charset = FVersion > 40100 && cbCharset->currentIndex() > 0;
  options.SetCollation(charset ? cbCollation->currentText().toStdString() : std::string());
  // A version without table comments leaves the comment the table already has untouched.
  if (!paComment->isHidden()) table.SetComment(edComment->text().toStdString());
}

std::string TEditTableFrame::GetEditedName() const {
  return Trim(edTableName->text().toStdString());
}

int TEditTableFrame::GetLayoutHeight() const {
  return MyEditorLayoutHeight(*this, *paCharset, *paComment);
}

TfmEditTable::TfmEditTable(QWidget* parent) : TfmBaseDialog(parent) {
  setObjectName("fmEditTable");
  setWindowTitle("Table Properties");
  auto* layout = new QVBoxLayout(paDialog);
  layout->setContentsMargins(0, 0, 0, 0);
  EditTableFrame = new TEditTableFrame(paDialog);
  layout->addWidget(EditTableFrame);
  connect(EditTableFrame->edTableName, &QLineEdit::textChanged, this, &TfmEditTable::UpdateOk);
  resize(440, 0);
}

void TfmEditTable::UpdateOk() {
  // GetEditedName trims, so a name of blanks alone disables OK as well.
  aOK->setEnabled(!EditTableFrame->GetEditedName().empty());
}

bool TfmEditTable::CloseQueryOk() {
  if (!Database || !Table) return false;
  const std::string name = EditTableFrame->GetEditedName();
  TMyTables& tables = Database->MyTables();
  for (int i = 0; i < tables.Count(); ++i) {
    TMyTable* other = tables.GetItem(i);
    // Comparing pointers leaves out the edited table itself, so it may keep its name or change
    // only its casing, as from "Orders" to "orders". Any other table with that name in whatever
    // casing blocks OK.
    if (other != Table && SameText(other->GetName(), name)) {
      ShowInfoMessage(Q(NamedTextFmt("sTableAlreadyExists", "Table '%s' already exists in the database.", name)));
      return false;
    }
  }
  return true;
}

bool ShowEditTableDialog(std::string& tableName, TMyDatabase& database, int32_t version, QWidget* parent) {
  TfmEditTable dialog(parent);
  TMyTable* table = database.MyTables().FindByName(tableName);
  if (!table) return false;
  dialog.Database = &database;
  dialog.Table = table;
  dialog.EditTableFrame->SetDatabase(&database, version);
  dialog.EditTableFrame->LoadTable(*table);
  // Sets the button's first state by hand, because loading an empty name into the empty box sends
  // no textChanged.
  dialog.UpdateOk();
  if (DialogService().Exec(dialog) != 1) return false;
  // Until this point the table has not been touched, so a cancelled dialog leaves it and tableName
  // as they were.
  dialog.EditTableFrame->SaveTable(*table);
  // Read back from the table so that the caller gets the name as it was stored, without outer
  // blanks.
  tableName = table->GetName();
  return true;
}
