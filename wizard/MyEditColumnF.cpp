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
  if (TMyCollations* collations = CollationsOf(database); collations && collations->Count() > 0)
    collations->GetCharsets(charsets);
  else
    FillMyCharsetList(charsets);
  box.clear();
  box.addItem(DefaultWord());
  for (int i = 0; i < charsets.Count(); ++i) box.addItem(Q(charsets[i]));
  box.setCurrentIndex(0);
}

void FillMyEditorCollations(QComboBox& box, const TMyDatabase* database, const QString& charset) {
  box.clear();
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
  if (charset.empty()) charset = collation.substr(0, collation.find('_'));
  int index = charsets.findText(Q(charset), Qt::MatchFixedString);
  if (index < 0) {
    charsets.addItem(Q(charset));
    index = charsets.count() - 1;
  }
  const QSignalBlocker block(charsets);
  charsets.setCurrentIndex(index);
  FillMyEditorCollations(collations, database, charsets.currentText());
  int chosen = collations.findText(Q(collation), Qt::MatchFixedString);
  if (chosen < 0) {
    collations.addItem(Q(collation));
    chosen = collations.count() - 1;
  }
  collations.setCurrentIndex(chosen);
}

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
    if (!FLoading) TypeChanged();
    FModified = true;
  });
  connect(cbCharset, &QComboBox::currentIndexChanged, this, [this] {
    CharsetChanged();
    FModified = true;
  });
  for (QLineEdit* e : {edFieldName, edSize, edPrecision, edDefault, edValues, edComment})
    connect(e, &QLineEdit::textEdited, this, [this] { FModified = true; });
  for (QCheckBox* c : {cbNotNull, cbUnsigned, cbZerofill, cbAutoincrement})
    connect(c, &QCheckBox::toggled, this, [this] { FModified = true; });
}

void TEditColumnFrame::SetDatabase(TMyDatabase* database, int32_t version) {
  FVersion =
      database && database->GetConnected() && database->ServerVersion() > 0 ? database->ServerVersion() : version;
  if (database == FDatabase && cbFieldType->count() > 0) return;
  FDatabase = database;
  FLoading = true;
  cbFieldType->clear();
  for (int t = 0; t < static_cast<int>(TMyFieldType::myftUnknown); ++t)
    if (MyFieldTypeSupported(static_cast<TMyFieldType>(t), FVersion))
      cbFieldType->addItem(Q(MyFieldTypeToStr(static_cast<TMyFieldType>(t))));
  cbFieldType->setMaxVisibleItems(cbFieldType->count());
  cbFieldType->setCurrentIndex(0);
  FLoading = false;
  paCharset->setVisible(FVersion > 40099);
  if (FVersion > 40099) FillMyEditorCharsets(*cbCharset, database);
  paComment->setVisible(FVersion > 40099);
  TypeChanged();
}

void TEditColumnFrame::TypeChanged() {
  const TMyFieldType type = StrToMyFieldType(cbFieldType->currentText().toStdString());
  if (type == TMyFieldType::myftUnknown) return;
  cbUnsigned->setEnabled(MyTypeAllowsUnsignedByVersion(type, FVersion));
  cbZerofill->setEnabled(MyFieldTypeIsNumeric(type));
  cbAutoincrement->setEnabled(cbUnsigned->isEnabled() && FAutoIncAllowed);
  const bool size = MyTypeHasLengthByVersion(type, FVersion) || MyFieldTypeHasDecimals(type);
  edSize->setEnabled(size);
  laSize->setEnabled(size);
  if (size) edSize->setText(QString::number(GetMyTypeDefaultSize(type)));
  const bool decimals = MyFieldTypeHasDecimals(type);
  edPrecision->setEnabled(decimals);
  laPrecision->setEnabled(decimals);
  if (decimals) edPrecision->setText(QString::number(GetMyTypeDefaultDecimals(type)));
  edValues->setEnabled(MyFieldTypeIsEnumOrSet(type));
  laValues->setEnabled(edValues->isEnabled());
  for (QCheckBox* c : {cbUnsigned, cbZerofill, cbAutoincrement})
    if (!c->isEnabled()) c->setChecked(false);
  if (!paCharset->isHidden()) {
    const bool charset = MyFieldTypeHasCharset(type);
    cbCharset->setEnabled(charset);
    cbCollation->setEnabled(charset);
    if (!charset) {
      cbCharset->setCurrentIndex(0);
      CharsetChanged();
    }
  }
}

void TEditColumnFrame::CharsetChanged() {
  FillMyEditorCollations(*cbCollation, FDatabase, cbCharset->currentText());
}

void TEditColumnFrame::LoadColumn(TMyTable& table, TMyField& column) {
  FAutoIncAllowed = true;
  for (int i = 0; i < table.MyFields().Count(); ++i) {
    TMyField* other = table.MyFields().GetItem(i);
    if (other != &column && other->Flags().Has(TMyFieldFlag::myffAutoIncrement)) FAutoIncAllowed = false;
  }
  edFieldName->setText(Q(column.GetName()));
  FLoading = true;
  cbFieldType->setCurrentIndex(cbFieldType->findText(Q(MyFieldTypeToStr(column.FieldType()))));
  FLoading = false;
  TypeChanged();
  edSize->setText(QString::number(column.Size()));
  edPrecision->setText(QString::number(column.Precision()));
  const TMyFieldFlags flags = column.Flags();
  cbNotNull->setChecked(flags.Has(TMyFieldFlag::myffNotNull));
  cbUnsigned->setChecked(cbUnsigned->isEnabled() && flags.Has(TMyFieldFlag::myffUnsigned));
  cbZerofill->setChecked(cbZerofill->isEnabled() && flags.Has(TMyFieldFlag::myffZeroFill));
  cbAutoincrement->setChecked(cbAutoincrement->isEnabled() && flags.Has(TMyFieldFlag::myffAutoIncrement));
  edValues->setText(Q(column.GetPureValues()));
  edDefault->setText(Q(column.DefaultValue()));
  if (!paCharset->isHidden()) {
    if (!column.Collation().empty() && MyFieldTypeHasCharset(column.FieldType())) {
      SelectMyEditorCollation(*cbCharset, *cbCollation, FDatabase, column.Collation());
    } else {
      cbCharset->setCurrentIndex(0);
      CharsetChanged();
    }
  }
  if (!paComment->isHidden()) edComment->setText(Q(column.GetComment()));
  FModified = false;
}

void TEditColumnFrame::SaveColumn(TMyField& column) const {
  column.SetName(GetEditedName());
  const TMyFieldType type = StrToMyFieldType(cbFieldType->currentText().toStdString());
  column.SetFieldType(type);
  column.SetSize(static_cast<int32_t>(StrToIntDef(Trim(edSize->text().toStdString()), 1)));
  column.SetPrecision(static_cast<int32_t>(StrToIntDef(Trim(edPrecision->text().toStdString()), 0)));
  TMyFieldFlags flags;
  if (cbNotNull->isChecked()) flags = flags.With(TMyFieldFlag::myffNotNull);
  if (cbUnsigned->isChecked()) flags = flags.With(TMyFieldFlag::myffUnsigned);
  if (cbZerofill->isChecked()) flags = flags.With(TMyFieldFlag::myffZeroFill);
  if (cbAutoincrement->isChecked()) flags = flags.With(TMyFieldFlag::myffAutoIncrement);
  column.SetFlags(flags);
  if (!edValues->text().isEmpty()) {
    // The list shows bare values: each becomes a string literal of the type's value list.
    std::vector<std::string> values;
    for (const std::string& v : SplitString(edValues->text().toStdString(), ','))
      values.push_back(MySQLStringLiteral(Trim(v)));
    column.SetValues("(" + JoinStrings(values, ",") + ")");
  }
  column.SetDefaultValue(edDefault->text().toStdString());
  const bool collation = !paCharset->isHidden() && MyFieldTypeHasCharset(type) && cbCharset->currentIndex() > 0;
  column.SetCollation(collation ? cbCollation->currentText().toStdString() : std::string());
  if (!paComment->isHidden()) column.SetComment(edComment->text().toStdString());
}

std::string TEditColumnFrame::GetEditedName() const {
  return Trim(edFieldName->text().toStdString());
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
  if (!Table || !Column) return false;
  const std::string name = EditColumnFrame->GetEditedName();
  for (int i = 0; i < Table->MyFields().Count(); ++i) {
    TMyField* other = Table->MyFields().GetItem(i);
    if (other != Column && SameText(other->GetName(), name)) {
      ShowInfoMessage(Q(NamedTextFmt("sFieldAlreadyExists", "Field '%s' already exists in the table.", name)));
      return false;
    }
  }
  EditColumnFrame->SaveColumn(*Column);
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
  if (DialogService().Exec(dialog) != 1) return false;
  columnName = dialog.EditColumnFrame->GetEditedName();
  return true;
}
