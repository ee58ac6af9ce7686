/*
 * Edits one column of a converted MySQL table, and supplies the charset, collation and comment
 * helpers that the table editor uses too. A column is loaded into FModel, ShowModel copies the
 * model to the widgets, and Current builds a new model from what the widgets hold. SetDatabase has
 * to run before LoadColumn, because it fills the type and charset lists in which ShowModel looks
 * up the column's values. The dialog saves into the column only once the edited name has passed
 * its check.
 */
#include "MyEditColumnF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "DialogService.h"
#include "MsgDialogs.h"
#include "MySQLCommon.h"
#include "MySQLDatabase.h"
#include "MySQLFields.h"
#include "MySQLMeta.h"
#include "MySQLTables.h"
#include "StringList.h"
#include "TextFunx.h"
#include "TextUtils.h"

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Null means that the server cannot be asked: the database is of another kind, is not connected or
// has no collation list. Callers then turn to the built-in tables. The const is cast away because
// Collations() is called through a non-const pointer.
TMyCollations* CollationsOf(const TMyDatabase* database) {
  auto* catalog = dynamic_cast<TMyCatalogDatabase*>(const_cast<TMyDatabase*>(database));
  if (!catalog || !catalog->GetConnected() || !catalog->SupportsCollationList()) return nullptr;
  return &catalog->Collations();
}

QString DefaultWord() {
  return Q(NamedText("sDefault", "Default"));
}

}  // namespace

void FillMyEditorCharsets(QComboBox& box, const TMyDatabase* database) {
  TStringList charsets;
  // An empty server list is treated like a missing one, so the box still offers the built-in
  // charsets.
  if (TMyCollations* collations = CollationsOf(database); collations && collations->Count() > 0)
    collations->GetCharsets(charsets);
  else
    FillMyCharsetList(charsets);
  box.clear();
  // "Default" has to stay at index 0: both editors take an index above 0 to mean that a charset
  // was chosen.
  box.addItem(DefaultWord());
  for (int i = 0; i < charsets.Count(); ++i) box.addItem(Q(charsets[i]));
  box.setCurrentIndex(0);
}

void FillMyEditorCollations(QComboBox& box, const TMyDatabase* database, const QString& charset) {
  box.clear();
  // The text is empty when the charset box has no current entry, as happens for a moment when it
  // is cleared with its signals on.
  if (charset.isEmpty() || charset == DefaultWord()) {
    box.addItem(DefaultWord());
    box.setCurrentIndex(0);
    return;
  }
  TStringList collations;
  std::string standard;
  if (TMyCollations* server = CollationsOf(database); server && server->Count() > 0) {
    server->GetCollations(collations, charset.toStdString());
    standard = server->GetDefaultCollation(charset.toStdString());
  } else {
    GetMyCharsetCollationList(charset.toStdString(), collations);
    standard = GetMyCharsetDefaultCollation(charset.toStdString());
  }
  for (int i = 0; i < collations.Count(); ++i) box.addItem(Q(collations[i]));
  // findText returns -1 if the default collation is not in the list, and the max turns that into
  // the first entry.
  box.setCurrentIndex(std::max(0, box.findText(Q(standard))));
}

std::string MyEditorCharsetOf(const TMyDatabase* database, const std::string& collation) {
  if (TMyCollations* server = CollationsOf(database); server && server->Count() > 0)
    return server->GetCollationCharset(collation);
  return FindMyCharsetByCollation(collation);
}

void SelectMyEditorCollation(QComboBox& charsets, QComboBox& collations, const TMyDatabase* database,
                             const std::string& collation) {
  std::string charset = MyEditorCharsetOf(database, collation);
  // For an unknown collation the charset is the text before the first underscore: "utf8mb4_new_ci"
  // gives "utf8mb4". A name without an underscore is taken whole, since find then returns npos and
  // substr runs to the end.
  if (charset.empty()) charset = collation.substr(0, collation.find('_'));
  // MatchFixedString without the case flag ignores letter case, so a name in other casing does not
  // add a second entry.
  int index = charsets.findText(Q(charset), Qt::MatchFixedString);
  if (index < 0) {
    charsets.addItem(Q(charset));
    index = charsets.count() - 1;
  }
  // Keeps the charset box from running the frame's own handler, which would fill the collations a
  // second time and, in the column editor, mark the column as modified.
  const QSignalBlocker block(charsets);
  charsets.setCurrentIndex(index);
  FillMyEditorCollations(collations, database, charsets.currentText());
  // Has to follow the filling, which empties the collation list and selects the charset's default.
  int chosen = collations.findText(Q(collation), Qt::MatchFixedString);
  if (chosen < 0) {
    collations.addItem(Q(collation));
    chosen = collations.count() - 1;
  }
  collations.setCurrentIndex(chosen);
}

// The two pointer references are outputs: they receive the boxes, which belong to the panel and
// are deleted with it. The caller places the panel in its layout.
QWidget* MakeMyCharsetPanel(QWidget* parent, QComboBox*& charset, QComboBox*& collation) {
  auto* panel = new QWidget(parent);
  panel->setObjectName("paCharset");
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 4, 0, 0);
  charset = new QComboBox(panel);
  charset->setObjectName("cbCharset");
  collation = new QComboBox(panel);
  collation->setObjectName("cbCollation");
  auto* laCharset = new QLabel("&Character set", panel);
  laCharset->setBuddy(charset);
  auto* laCollation = new QLabel("Co&llation", panel);
  laCollation->setBuddy(collation);
  grid->addWidget(laCharset, 0, 0);
  grid->addWidget(charset, 0, 1);
  grid->addWidget(laCollation, 1, 0);
  grid->addWidget(collation, 1, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnMinimumWidth(0, kMyEditorLabelWidth);
  return panel;
}

QWidget* MakeMyCommentPanel(QWidget* parent, QLineEdit*& comment) {
  auto* panel = new QWidget(parent);
  panel->setObjectName("paComment");
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 4, 0, 0);
  comment = new QLineEdit(panel);
  comment->setObjectName("edComment");
  auto* label = new QLabel("&Comment", panel);
  label->setBuddy(comment);
  grid->addWidget(label, 0, 0);
  grid->addWidget(comment, 0, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnMinimumWidth(0, kMyEditorLabelWidth);
  return panel;
}

int MyEditorLayoutHeight(const QWidget& frame, const QWidget& charset, const QWidget& comment) {
  // The comment panel is tested first because it lies below the charset panel. isHidden tells
  // whether the panel itself was hidden, so a panel meant to show counts even before its window is
  // on screen, when isVisible would still be false. A last panel whose bottom is at 296 gives 300.
  const QWidget* last = !comment.isHidden() ? &comment : !charset.isHidden() ? &charset : nullptr;
  return last ? last->geometry().bottom() + 4 : frame.sizeHint().height();
}

TEditColumnFrame::TEditColumnFrame(QWidget* parent) : TBaseFrame(parent) {
  setObjectName("EditColumnFrame");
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
  edFieldName = new QLineEdit(main);
  edFieldName->setObjectName("edFieldName");
  // MySQL limits column names to 64 characters.
  edFieldName->setMaxLength(64);
  cbFieldType = new QComboBox(main);
  cbFieldType->setObjectName("cbFieldType");
  edSize = new QLineEdit(main);
  edSize->setObjectName("edSize");
  edPrecision = new QLineEdit(main);
  edPrecision->setObjectName("edPrecision");
  edDefault = new QLineEdit(main);
  edDefault->setObjectName("edDefault");
  edValues = new QLineEdit(main);
  edValues->setObjectName("edValues");
  cbNotNull = new QCheckBox("&Not null", main);
  cbNotNull->setObjectName("cbNotNull");
  cbUnsigned = new QCheckBox("Unsigned", main);
  cbUnsigned->setObjectName("cbUnsigned");
  cbZerofill = new QCheckBox("Zerofill", main);
  cbZerofill->setObjectName("cbZerofill");
  cbAutoincrement = new QCheckBox("Autoincrement", main);
  cbAutoincrement->setObjectName("cbAutoincrement");
  laSize = label("&Size", edSize);
  laPrecision = label("&Precision", edPrecision);
  laValues = label("Values", edValues);
  grid->addWidget(label("&Field name", edFieldName), 0, 0);
  grid->addWidget(edFieldName, 0, 1, 1, 3);
  grid->addWidget(label("Field t&ype", cbFieldType), 1, 0);
  grid->addWidget(cbFieldType, 1, 1, 1, 3);
  grid->addWidget(laSize, 2, 0);
  grid->addWidget(edSize, 2, 1);
  grid->addWidget(laPrecision, 2, 2);
  grid->addWidget(edPrecision, 2, 3);
  grid->addWidget(label("Default value", edDefault), 3, 0);
  grid->addWidget(edDefault, 3, 1, 1, 3);
  grid->addWidget(laValues, 4, 0);
  grid->addWidget(edValues, 4, 1, 1, 3);
  grid->addWidget(cbNotNull, 5, 1);
  grid->addWidget(cbUnsigned, 5, 2);
  grid->addWidget(cbZerofill, 6, 1);
  grid->addWidget(cbAutoincrement, 6, 2);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  grid->setColumnMinimumWidth(0, kMyEditorLabelWidth);
  layout->addWidget(main);

  paCharset = MakeMyCharsetPanel(this, cbCharset, cbCollation);
  layout->addWidget(paCharset);
  paComment = MakeMyCommentPanel(this, edComment);
  layout->addWidget(paComment);
  layout->addStretch(1);

  connect(cbFieldType, &QComboBox::currentIndexChanged, this, [this] {
    // While FLoading is set, the type is being changed by code and the other widgets may still
    // hold old values. Running TypeChanged then would read that mixture through Current and
    // overwrite FModel with it.
    if (!FLoading) TypeChanged();
    FModified = true;
  });
  connect(cbCharset, &QComboBox::currentIndexChanged, this, [this] {
    CharsetChanged();
    FModified = true;
  });
  // textEdited comes only from the user's typing, so the setText calls in ShowModel do not mark
  // the column as modified. The toggled signal below also comes from setChecked, which is one
  // reason why LoadColumn resets the flag at its end.
  for (QLineEdit* e : {edFieldName, edSize, edPrecision, edDefault, edValues, edComment})
    connect(e, &QLineEdit::textEdited, this, [this] { FModified = true; });
  for (QCheckBox* c : {cbNotNull, cbUnsigned, cbZerofill, cbAutoincrement})
    connect(c, &QCheckBox::toggled, this, [this] { FModified = true; });
}

void TEditColumnFrame::SetDatabase(TMyDatabase* database, int32_t version) {
  // For the same database the lists, and with them the user's choices, are left alone and only the
  // version is passed on. The count test lets the first call through even if the model already
  // holds the same pointer.
  const bool same = database == FModel.Database() && cbFieldType->count() > 0;
  FModel.SetDatabase(database, version);
  if (same) return;
  // Clearing the list and adding the first type both change the current index, and the flag keeps
  // these signals from reaching TypeChanged halfway through.
  FLoading = true;
  cbFieldType->clear();
  for (const std::string& name : FModel.TypeNames()) cbFieldType->addItem(Q(name));
  cbFieldType->setMaxVisibleItems(cbFieldType->count());
  cbFieldType->setCurrentIndex(0);
  FLoading = false;
  paCharset->setVisible(FModel.HasCharsetAndComment());
  if (FModel.HasCharsetAndComment()) FillMyEditorCharsets(*cbCharset, database);
  paComment->setVisible(FModel.HasCharsetAndComment());
  // Called by hand because the signals were held back above; it brings the widgets in line with
  // the type now selected.
  TypeChanged();
}

// Starts from a copy of FModel, so the database, the version and whatever else has no widget are
// carried along, and then replaces each editable setting. FModel itself does not change, which
// makes this usable at any time for checking or saving.
TEditColumnModel TEditColumnFrame::Current() const {
  TEditColumnModel model = FModel;
  model.Name = edFieldName->text().toStdString();
  model.TypeName = cbFieldType->currentText().toStdString();
  model.Size = edSize->text().toStdString();
  model.Precision = edPrecision->text().toStdString();
  model.Default = edDefault->text().toStdString();
  model.Values = edValues->text().toStdString();
  model.NotNull = cbNotNull->isChecked();
  model.Unsigned = cbUnsigned->isChecked();
  model.Zerofill = cbZerofill->isChecked();
  model.AutoIncrement = cbAutoincrement->isChecked();
  // Index 0 is "Default" and -1 is no choice. Both give an empty charset and collation, so the
  // displayed word "Default" does not end up in the model as a name.
  const bool charset = cbCharset->currentIndex() > 0;
  model.Charset = charset ? cbCharset->currentText().toStdString() : std::string();
  model.Collation = charset ? cbCollation->currentText().toStdString() : std::string();
  model.Comment = edComment->text().toStdString();
  return model;
}

void TEditColumnFrame::ShowModel() {
  FLoading = true;
  // With the charset box silent, its handler neither refills the collations nor sets FModified.
  // That is why CharsetChanged is called directly below when "Default" is selected.
  const QSignalBlocker blockCharset(cbCharset);
  edFieldName->setText(Q(FModel.Name));
  const int type = cbFieldType->findText(Q(FModel.TypeName));
  if (type >= 0) cbFieldType->setCurrentIndex(type);
  const TEditColumnEnables on = FModel.Enables();
  edSize->setText(Q(FModel.Size));
  edPrecision->setText(Q(FModel.Precision));
  edDefault->setText(Q(FModel.Default));
  edValues->setText(Q(FModel.Values));
  cbNotNull->setChecked(FModel.NotNull);
  cbUnsigned->setChecked(FModel.Unsigned);
  cbZerofill->setChecked(FModel.Zerofill);
  cbAutoincrement->setChecked(FModel.AutoIncrement);
  if (type >= 0) {
    edSize->setEnabled(on.Size);
    laSize->setEnabled(on.Size);
    edPrecision->setEnabled(on.Precision);
    laPrecision->setEnabled(on.Precision);
    edValues->setEnabled(on.Values);
    laValues->setEnabled(on.Values);
    cbUnsigned->setEnabled(on.Unsigned);
    cbZerofill->setEnabled(on.Zerofill);
    cbAutoincrement->setEnabled(on.AutoIncrement);
  }
  if (FModel.HasCharsetAndComment()) {
    if (type >= 0) {
      cbCharset->setEnabled(on.Charset);
      cbCollation->setEnabled(on.Charset);
    }
    if (FModel.Charset.empty()) {
      cbCharset->setCurrentIndex(0);
      CharsetChanged();
    } else {
      SelectMyEditorCollation(*cbCharset, *cbCollation, FModel.Database(), FModel.Collation);
    }
    edComment->setText(Q(FModel.Comment));
  }
  FLoading = false;
}

// The widgets are read into FModel first, so that text typed but not yet saved survives. The model
// then reacts to the new type, and ShowModel writes the outcome back together with the new enabled
// states. Without the first step ShowModel would put the old values back over the user's input.
void TEditColumnFrame::TypeChanged() {
  FModel = Current();
  FModel.TypeChanged();
  ShowModel();
}

// Refilling also selects the new charset's default collation, so an earlier collation choice is
// dropped.
void TEditColumnFrame::CharsetChanged() {
  FillMyEditorCollations(*cbCollation, FModel.Database(), cbCharset->currentText());
}

void TEditColumnFrame::LoadColumn(TMyTable& table, TMyField& column) {
  FModel.Load(table, column);
  ShowModel();
  // Has to come last, because setting the type and the check boxes in ShowModel fires the handlers
  // that set this flag.
  FModified = false;
}

void TEditColumnFrame::SaveColumn(TMyField& column) const {
  Current().Save(column);
}

std::string TEditColumnFrame::GetEditedName() const {
  return Current().EditedName();
}

int TEditColumnFrame::GetLayoutHeight() const {
  return MyEditorLayoutHeight(*this, *paCharset, *paComment);
}

TfmEditColumn::TfmEditColumn(QWidget* parent) : TfmBaseDialog(parent) {
  setObjectName("fmEditColumn");
  setWindowTitle("Edit Column");
  auto* layout = new QVBoxLayout(paDialog);
  layout->setContentsMargins(0, 0, 0, 0);
  EditColumnFrame = new TEditColumnFrame(paDialog);
  layout->addWidget(EditColumnFrame);
  resize(440, 0);
}

bool TfmEditColumn::CloseQueryOk() {
  // Both pointers have to be set before the dialog runs, as ShowEditColumnDialog does; otherwise
  // OK is refused.
  if (!Table || !Column) return false;
  // One snapshot serves both the check and the save, so the name that is written is the one that
  // was checked.
  const TEditColumnModel edited = EditColumnFrame->Current();
  if (const std::optional<std::string> refused = edited.CheckName(*Table, *Column)) {
    ShowInfoMessage(Q(*refused));
    return false;
  }
  edited.Save(*Column);
  return true;
}

bool ShowEditColumnDialog(const std::string& tableName, std::string& columnName, TMyDatabase& database, int32_t version,
                          QWidget* parent) {
  TfmEditColumn dialog(parent);
  dialog.EditColumnFrame->SetDatabase(&database, version);
  TMyTable* table = database.MyTables().FindByName(tableName);
  if (!table) return false;
  TMyField* column = table->MyFields().FindByName(columnName);
  if (!column) return false;
  dialog.Table = table;
  dialog.Column = column;
  dialog.EditColumnFrame->LoadColumn(*table, *column);
  // The column has already been saved by CloseQueryOk when OK is reported, so only the caller's
  // name remains to be updated. On any other result columnName keeps its old value.
  if (DialogService().Exec(dialog) != 1) return false;
  columnName = dialog.EditColumnFrame->GetEditedName();
  return true;
}
