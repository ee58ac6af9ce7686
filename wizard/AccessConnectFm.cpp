/*
 * Builds the Access source page in code and adapts the base connect frame to a source that is just
 * a file. Edits in the three input fields reach PropertiesChange, which runs DoChange and then
 * UpdateActions, so the test button and its action follow the file name. The base class loads,
 * saves and applies the common settings; the overrides here call it first and then add the recent
 * files list and the file name.
 */
#include "AccessConnectFm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "AccessMeta.h"
#include "ConnectEditors.h"
#include "DialogService.h"
#include "RegistryFunx.h"

namespace {
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
}  // namespace

TAccessConnectFrame::TAccessConnectFrame(QWidget* parent) : TBaseConnectFrame(parent) {
  setObjectName("AccessConnectFrame");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* grid = new QGridLayout;
  grid->setColumnMinimumWidth(0, 110);
  grid->setColumnStretch(1, 1);
  laAccessDB = new QLabel("&Database", this);
  laAccessDB->setObjectName("laAccessDB");
  cbAccessDB = new TMRUEdit(true, this);
  cbAccessDB->setObjectName("cbAccessDB");
  cbAccessDB->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cbAccessDB->setMinimumContentsLength(20);
  laAccessDB->setBuddy(cbAccessDB);
  bAccessDBBrowse = new QToolButton(this);
  bAccessDBBrowse->setObjectName("bAccessDBBrowse");
  bAccessDBBrowse->setText("...");
  bAccessDBBrowse->setToolTip("Browse");
  auto* file = new QHBoxLayout;
  file->setSpacing(2);
  file->addWidget(cbAccessDB, 1);
  file->addWidget(bAccessDBBrowse);
  laAccessDBLogin = new QLabel("&User name", this);
  laAccessDBLogin->setObjectName("laAccessDBLogin");
  edAccessDBLogin = new QLineEdit(this);
  edAccessDBLogin->setObjectName("edAccessDBLogin");
  laAccessDBLogin->setBuddy(edAccessDBLogin);
  laAccessDBPassword = new QLabel("Pa&ssword", this);
  laAccessDBPassword->setObjectName("laAccessDBPassword");
  edAccessDBPassword = new QLineEdit(this);
  edAccessDBPassword->setObjectName("edAccessDBPassword");
  edAccessDBPassword->setEchoMode(QLineEdit::Password);
  laAccessDBPassword->setBuddy(edAccessDBPassword);
  grid->addWidget(laAccessDB, 0, 0);
  grid->addLayout(file, 0, 1);
  grid->addWidget(laAccessDBLogin, 1, 0);
  grid->addWidget(edAccessDBLogin, 1, 1);
  grid->addWidget(laAccessDBPassword, 2, 0);
  grid->addWidget(edAccessDBPassword, 2, 1);
  layout->addLayout(grid);
  bTestConnection = new QPushButton(this);
  bTestConnection->setObjectName("bTestConnection");
  // The button copies the action's caption and enabled state from here on, and a click triggers
  // the action. UpdateActions and UpdateTestButton both end up testing for a non-empty file name,
  // so the two ways of enabling the button agree.
  BindButtonToAction(bTestConnection, aTestConnect);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(bTestConnection);
  layout->addLayout(row);
  layout->addStretch(1);

  connect(bAccessDBBrowse, &QToolButton::clicked, this, &TAccessConnectFrame::cxMRUEdit1PropertiesButtonClick);
  connect(cbAccessDB, &TMRUEdit::TextChanged, this, &TAccessConnectFrame::PropertiesChange);
  for (QLineEdit* edit : {edAccessDBLogin, edAccessDBPassword})
    connect(edit, &QLineEdit::textChanged, this, &TAccessConnectFrame::PropertiesChange);
  // The first state has to be set by hand, since no field has changed yet. UpdateActions relies on
  // the virtual CheckSettings, which reaches this class's override here but would not from the
  // base constructor.
  UpdateTestButton();
  UpdateActions();
}

// Runs even while the base class holds back FOnChange during loading, because that lock is tested
// inside the base DoChange only. The button is therefore kept current by a programmatic change
// too.
void TAccessConnectFrame::DoChange() {
  TBaseConnectFrame::DoChange();
  UpdateTestButton();
}

void TAccessConnectFrame::UpdateTestButton() {
  bTestConnection->setEnabled(!GetDBName().empty());
}

std::string TAccessConnectFrame::GetDBName() const {
  return cbAccessDB->Text();
}
void TAccessConnectFrame::SetDBName(const std::string& value) {
  cbAccessDB->SetText(value);
}
std::string TAccessConnectFrame::GetLogin() const {
  return edAccessDBLogin->text().toStdString();
}
void TAccessConnectFrame::SetLogin(const std::string& value) {
  edAccessDBLogin->setText(Q(value));
}
std::string TAccessConnectFrame::GetPassword() const {
  return edAccessDBPassword->text().toStdString();
}
void TAccessConnectFrame::SetPassword(const std::string& value) {
  edAccessDBPassword->setText(Q(value));
}

// Decides which values the base class loads and saves. Host, port, timeouts and the rest are
// answered with false, so no registry values are read or written for them.
bool TAccessConnectFrame::HasSetting(TConnectSetting setting) const {
  using S = TConnectSetting;
  return setting == S::csDBName || setting == S::csLogin || setting == S::csPassword;
}

// Replaces the base check, which would also demand a login because HasSetting reports csLogin.
// Here the user name may stay empty; whether the file exists is not tested.
bool TAccessConnectFrame::CheckSettings() const {
  return !GetDBName().empty();
}

// The base class restores the file name and user name first; then the recent files are read from
// their own subkey, for example "...\AccessConnection\RecentFiles". SyncItems must follow, as the
// list is filled through a pointer to Items().
void TAccessConnectFrame::LoadSettings(const std::string& path) {
  TBaseConnectFrame::LoadSettings(path);
  RegLoadMRUList(&cbAccessDB->Items(), path + "\\RecentFiles");
  cbAccessDB->SyncItems();
}

void TAccessConnectFrame::SaveSettings(const std::string& path) {
  TBaseConnectFrame::SaveSettings(path);
  RegSaveMRUList(&cbAccessDB->Items(), cbAccessDB->Text(), path + "\\RecentFiles", 10);
  cbAccessDB->SyncItems();
}

// The base class copies login and password. The cast gives null for a null pointer or another
// database type, and then the file name is simply not set.
void TAccessConnectFrame::ApplyToCoreDatabase(TCoreDatabase* database) const {
  TBaseConnectFrame::ApplyToCoreDatabase(database);
  if (auto* access = dynamic_cast<TAccessDatabase*>(database)) access->SetName(GetDBName());
}

std::unique_ptr<TCoreDatabase> TAccessConnectFrame::CreateDatabaseObject() const {
  return std::make_unique<TAccessDatabase>();
}

void TAccessConnectFrame::cxMRUEdit1PropertiesButtonClick() {
  TFileDialogRequest request;
  request.Title = "Open";
  // Caption and pattern pairs separated by bars, with semicolons between the patterns of one pair.
  // The adjacent literals join into one string, so the first has to end with a bar.
  request.Filter =
      "Microsoft Access Databases (*.mdb,*.accdb)|*.mdb;*.accdb|Microsoft Access Databases (*.mdb)|*.mdb|"
      "Microsoft Access 2007 Databases (*.accdb)|*.accdb|All Files (*.*)|*.*";
  request.DefaultExt = ".mdb";
  request.FileName = Q(cbAccessDB->Text());
  // A cancelled dialog returns no value and leaves the current text as it was.
  if (auto file = DialogService().OpenFileName(this, request)) cbAccessDB->SetText(file->toStdString());
}
