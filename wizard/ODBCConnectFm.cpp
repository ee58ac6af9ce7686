/*
 * Builds the form for an ODBC source and carries its values between the widgets, the stored
 * settings and a TODBCDatabase. Two radio buttons decide which of two name boxes counts, and
 * reading, setting, saving and applying the name all follow that choice, so the kind must be set
 * before the name. The list of system and user sources is refilled from the driver manager, with a
 * placeholder line on top that GetDBName treats as no name. A non-empty name is all that
 * CheckSettings asks for, and it decides whether the connection can be tested.
 */
#include "ODBCConnectFm.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ConnectEditors.h"
#include "DialogService.h"
#include "MsgDialogs.h"
#include "ODBCMeta.h"
#include "RegistryFunx.h"
#include "SystemFunx.h"
#include "TextFunx.h"
#include "TextUtils.h"

namespace {
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
}  // namespace

// Joins the load error and the hint with a line break. Both administration buttons show this same
// text.
std::string ODBCInstallerMissingText() {
  return Format("Can't load library '%s'", "odbccp32.dll") + "\r\n" +
         NamedText("sODBCAdministratorHint",
                   "ODBC data sources are defined in odbc.ini: ~/.odbc.ini for the user, /etc/odbc.ini for the "
                   "system (\"odbcinst -q -s\" lists them). File data sources are .dsn files with an [ODBC] "
                   "section.");
}

// Every widget gets a Qt parent, which deletes it, so the frame needs no destructor code for them.
// The signals are connected only after the widgets are built, and the starting state is then set
// by calling the slots directly.
TODBCConnectFrame::TODBCConnectFrame(QWidget* parent) : TBaseConnectFrame(parent) {
  setObjectName("ODBCConnectFrame");
  aTestConnection = new QAction("Test Connection", this);
  aTestConnection->setObjectName("aTestConnection");
  connect(aTestConnection, &QAction::triggered, this, &TODBCConnectFrame::TestConnection);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  gbDSN = new QGroupBox(" ODBC Data Source Name (DSN) ", this);
  gbDSN->setObjectName("gbDSN");
  auto* dsn = new QGridLayout(gbDSN);
  dsn->setColumnMinimumWidth(0, 130);
  dsn->setColumnStretch(1, 1);
  rbUserDSN = new QRadioButton("System/User DSN", gbDSN);
  rbUserDSN->setObjectName("rbUserDSN");
  // Both radio buttons have gbDSN as parent, which makes them exclusive: checking one unchecks the
  // other. The slot is not connected yet, so this line triggers nothing.
  rbUserDSN->setChecked(true);
  cbUserODBCDSN = new TMRUEdit(false, gbDSN);
  cbUserODBCDSN->setObjectName("cbUserODBCDSN");
  rbFileDSN = new QRadioButton("File DSN", gbDSN);
  rbFileDSN->setObjectName("rbFileDSN");
  cbFileODBCDSN = new TMRUEdit(true, gbDSN);
  cbFileODBCDSN->setObjectName("cbFileODBCDSN");
  buBrowseFileODBCDSN = new QPushButton("Browse", gbDSN);
  buBrowseFileODBCDSN->setObjectName("buBrowseFileODBCDSN");
  buCreateNewODBCDataSource = new QPushButton("Create New ODBC Data Source", gbDSN);
  buCreateNewODBCDataSource->setObjectName("buCreateNewODBCDataSource");
  bStartODBCManager = new QPushButton("Start ODBC Data Source Administrator", gbDSN);
  bStartODBCManager->setObjectName("bStartODBCManager");
  bODBCTestConnection = new QPushButton(gbDSN);
  bODBCTestConnection->setObjectName("bODBCTestConnection");
  BindButtonToAction(bODBCTestConnection, aTestConnection);
  dsn->addWidget(rbUserDSN, 0, 0);
  dsn->addWidget(cbUserODBCDSN, 0, 1, 1, 2);
  dsn->addWidget(rbFileDSN, 1, 0);
  dsn->addWidget(cbFileODBCDSN, 1, 1);
  dsn->addWidget(buBrowseFileODBCDSN, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(buCreateNewODBCDataSource);
  buttons->addWidget(bStartODBCManager);
  buttons->addStretch(1);
  dsn->addLayout(buttons, 2, 0, 1, 3);
  auto* test = new QHBoxLayout;
  test->addStretch(1);
  test->addWidget(bODBCTestConnection);
  dsn->addLayout(test, 3, 0, 1, 3);
  layout->addWidget(gbDSN);

  gbAuthentication = new QGroupBox(" Authentication ", this);
  gbAuthentication->setObjectName("gbAuthentication");
  auto* auth = new QGridLayout(gbAuthentication);
  auth->setColumnMinimumWidth(0, 130);
  auth->setColumnStretch(1, 1);
  cbUseSpecificAuth = new QCheckBox("Use a specific user name and password", gbAuthentication);
  cbUseSpecificAuth->setObjectName("cbUseSpecificAuth");
  laUserName = new QLabel("User name", gbAuthentication);
  laUserName->setObjectName("laUserName");
  edUserName = new QLineEdit(gbAuthentication);
  edUserName->setObjectName("edUserName");
  laUserName->setBuddy(edUserName);
  laPassword = new QLabel("Password", gbAuthentication);
  laPassword->setObjectName("laPassword");
  edPassword = new QLineEdit(gbAuthentication);
  edPassword->setObjectName("edPassword");
  edPassword->setEchoMode(QLineEdit::Password);
  laPassword->setBuddy(edPassword);
  auth->addWidget(cbUseSpecificAuth, 0, 0, 1, 2);
  auth->addWidget(laUserName, 1, 0);
  auth->addWidget(edUserName, 1, 1);
  auth->addWidget(laPassword, 2, 0);
  auth->addWidget(edPassword, 2, 1);
  layout->addWidget(gbAuthentication);

  gbConnectionOptions = new QGroupBox(" Connection Options ", this);
  gbConnectionOptions->setObjectName("gbConnectionOptions");
  auto* options = new QGridLayout(gbConnectionOptions);
  options->setColumnMinimumWidth(0, 130);
  options->setColumnStretch(2, 1);
  laODBCConnectionTimeout = new QLabel("Connection timeout (sec.)", gbConnectionOptions);
  laODBCConnectionTimeout->setObjectName("laODBCConnectionTimeout");
  seODBCConnectionTimeout = new TSpinEdit(600, 30, gbConnectionOptions);
  seODBCConnectionTimeout->setObjectName("seODBCConnectionTimeout");
  seODBCConnectionTimeout->setMinimumWidth(90);
  laODBCConnectionTimeout->setBuddy(seODBCConnectionTimeout);
  options->addWidget(laODBCConnectionTimeout, 0, 0);
  options->addWidget(seODBCConnectionTimeout, 0, 1);
  layout->addWidget(gbConnectionOptions);
  layout->addStretch(1);

  // clicked comes from the user and not from setChecked, so code that switches the kind has to
  // call rbUserDSNClick itself, as SetUseFileDSN does. Both buttons share the slot because it
  // reads the state instead of asking which one was pressed.
  connect(rbUserDSN, &QRadioButton::clicked, this, &TODBCConnectFrame::rbUserDSNClick);
  connect(rbFileDSN, &QRadioButton::clicked, this, &TODBCConnectFrame::rbUserDSNClick);
  connect(buBrowseFileODBCDSN, &QPushButton::clicked, this, &TODBCConnectFrame::buBrowseFileODBCDSNClick);
  connect(buCreateNewODBCDataSource, &QPushButton::clicked, this, &TODBCConnectFrame::buCreateNewODBCDataSourceClick);
  connect(bStartODBCManager, &QPushButton::clicked, this, &TODBCConnectFrame::bStartODBCManagerClick);
  // toggled, unlike clicked, is also sent when SetSpecAuth changes the box, so the name and
  // password fields follow loaded settings without a further call.
  connect(cbUseSpecificAuth, &QCheckBox::toggled, this, &TODBCConnectFrame::cbUseSpecificAuthPropertiesChange);
  // Refreshes the list just before it drops down. The result is true even after a failed refresh,
  // because the called method has already reported the error and the earlier entries are still
  // there.
  cbUserODBCDSN->OnInitPopup = [this] {
    cbUserODBCDSNPropertiesInitPopup();
    return true;
  };
  for (TMRUEdit* box : {cbUserODBCDSN, cbFileODBCDSN})
    connect(box, &TMRUEdit::TextChanged, this, &TODBCConnectFrame::PropertiesChange);
  for (QLineEdit* edit : {edUserName, edPassword})
    connect(edit, &QLineEdit::textChanged, this, &TODBCConnectFrame::PropertiesChange);
  connect(seODBCConnectionTimeout, &TSpinEdit::TextChanged, this, &TODBCConnectFrame::PropertiesChange);

  // No slot has run so far, so these calls bring the enabled states in line with the default
  // choices. The list is filled with errors suppressed, so that a failing driver manager does not
  // stop the frame from being created.
  rbUserDSNClick();
  cbUseSpecificAuthPropertiesChange();
  FillUserDSNList(false);
  UpdateActions();
}

// The base call goes first, so the state set here for the test action is the one that remains.
void TODBCConnectFrame::UpdateActions() {
  TBaseConnectFrame::UpdateActions();
  aTestConnection->setEnabled(CheckSettings());
}

// Enables the box of the chosen kind and disables the other without clearing it, so its text is
// back when the user switches again. The switch can change what GetDBName returns, for instance
// from a name to nothing, which is why the actions are updated too.
void TODBCConnectFrame::rbUserDSNClick() {
  const bool user = rbUserDSN->isChecked();
  cbUserODBCDSN->setEnabled(user);
  cbFileODBCDSN->setEnabled(!user);
  buBrowseFileODBCDSN->setEnabled(!user);
  DoChange();
  UpdateActions();
}

// Unchecking only disables the fields. Their text stays and GetLogin and GetPassword still return
// it; ApplyToCoreDatabase is where it gets left out.
void TODBCConnectFrame::cbUseSpecificAuthPropertiesChange() {
  DoChange();
  const bool on = cbUseSpecificAuth->isChecked();
  // The element type is spelled out because the list mixes QLabel and QLineEdit pointers, from
  // which the compiler cannot deduce a common type.
  for (QWidget* w : std::initializer_list<QWidget*>{laUserName, edUserName, laPassword, edPassword}) w->setEnabled(on);
}

// Example: with "Test" chosen and the driver manager returning Sales, Test, Sales, the list
// becomes placeholder, Sales, Test and index 2 is selected. Had Test disappeared, the index would
// be 0, the placeholder.
void TODBCConnectFrame::FillUserDSNList(bool raiseErrors) {
  try {
    // Read before the list is touched, since the refill replaces the entries the choice came from.
    const std::string remembered = cbUserODBCDSN->Text();
    TStringList& items = cbUserODBCDSN->Items();
    TStringList names;
    // The names go into a separate list, and the old entries are cleared only after this call
    // succeeds. If it throws, the previous list is still complete.
    TODBCDatabase::GetDataSourceNames(names);
    items.Clear();
    // A user data source hides a system one of the same name: the name is listed once.
    for (int i = 0; i < names.Count(); ++i)
      if (items.IndexOf(names[i]) < 0) items.Add(names[i]);
    // The text is kept in a member because GetDBName compares the box with it to recognise that
    // nothing has been chosen.
    FSelectPlaceholder = NamedText("sSelectDatabase", "(Select the database)");
    items.Insert(0, FSelectPlaceholder);
    cbUserODBCDSN->SyncItems();
    // Searched after the placeholder was inserted, so the index already counts that row.
    const int at = items.IndexOf(remembered);
    cbUserODBCDSN->setCurrentIndex(at >= 0 ? at : 0);
  } catch (...) {
    if (raiseErrors) throw;
  }
}

// The user opened the list, so here a failure is shown, while the constructor's fill stays silent.
void TODBCConnectFrame::cbUserODBCDSNPropertiesInitPopup() {
  try {
    FillUserDSNList(true);
  } catch (const std::exception& e) {
    ShowFrameError(e.what());
  }
}

bool TODBCConnectFrame::GetUseFileDSN() const {
  return rbFileDSN->isChecked();
}

// An exclusive button that is checked cannot be unchecked directly; it gives way when the other
// one is checked. For false the first line may therefore do nothing and the second makes the
// switch, and for true it is the reverse. The slot is called by hand because setChecked does not
// send clicked.
void TODBCConnectFrame::SetUseFileDSN(bool value) {
  rbFileDSN->setChecked(value);
  rbUserDSN->setChecked(!value);
  rbUserDSNClick();
}

TStringList& TODBCConnectFrame::GetFileDSNItems() {
  return cbFileODBCDSN->Items();
}

// Returns the trimmed name from the box of the chosen kind. The placeholder line counts as an
// empty name, so it can be neither tested nor applied as a data source.
std::string TODBCConnectFrame::GetDBName() const {
  if (GetUseFileDSN()) return Trim(cbFileODBCDSN->Text());
  const std::string name = Trim(cbUserODBCDSN->Text());
  return name == FSelectPlaceholder ? std::string() : name;
}

// Writes to the box of the kind chosen at this moment. A caller that sets both has to call
// SetUseFileDSN first, or the name ends up in the wrong box.
void TODBCConnectFrame::SetDBName(const std::string& value) {
  if (GetUseFileDSN())
    cbFileODBCDSN->SetText(value);
  else
    cbUserODBCDSN->SetText(value);
}

std::string TODBCConnectFrame::GetLogin() const {
  return edUserName->text().toStdString();
}
void TODBCConnectFrame::SetLogin(const std::string& value) {
  edUserName->setText(Q(value));
}
std::string TODBCConnectFrame::GetPassword() const {
  return edPassword->text().toStdString();
}
void TODBCConnectFrame::SetPassword(const std::string& value) {
  edPassword->setText(Q(value));
}
int TODBCConnectFrame::GetConnectionTimeout() const {
  return seODBCConnectionTimeout->value();
}
void TODBCConnectFrame::SetConnectionTimeout(int value) {
  seODBCConnectionTimeout->setValue(value);
}
bool TODBCConnectFrame::GetSpecAuth() const {
  return cbUseSpecificAuth->isChecked();
}
void TODBCConnectFrame::SetSpecAuth(bool value) {
  cbUseSpecificAuth->setChecked(value);
}

// The choice between file and user sources is not among these settings, so LoadSettings and
// SaveSettings below handle it themselves.
bool TODBCConnectFrame::HasSetting(TConnectSetting setting) const {
  using S = TConnectSetting;
  return setting == S::csDBName || setting == S::csLogin || setting == S::csPassword ||
         setting == S::csConnectionTimeout || setting == S::csSpecAuth;
}

// Only asks whether a name is present; whether the data source exists shows when connecting.
bool TODBCConnectFrame::CheckSettings() const {
  return !GetDBName().empty();
}

void TODBCConnectFrame::LoadSettings(const std::string& path) {
  // The kind first, so that the stored name goes into the list of its own kind.
  bool fileDSN = false;
  // When no kind is stored, the current choice is left as it is.
  if (RegReadBool(path, "FileDSN", fileDSN)) SetUseFileDSN(fileDSN);
  RegLoadMRUList(&GetFileDSNItems(), path + "\\FileDSNList");
  cbFileODBCDSN->SyncItems();
  TBaseConnectFrame::LoadSettings(path);
}

void TODBCConnectFrame::SaveSettings(const std::string& path) {
  TBaseConnectFrame::SaveSettings(path);
  // Only file sources get a stored list of recent names; the other names come from the driver
  // manager at each refill.
  if (GetUseFileDSN()) {
    RegSaveMRUList(&GetFileDSNItems(), GetDBName(), path + "\\FileDSNList", 10);
    cbFileODBCDSN->SyncItems();
  }
  // Written for both kinds, because LoadSettings needs it to pick the box before the name is set.
  RegWriteBool(path, "FileDSN", GetUseFileDSN());
}

void TODBCConnectFrame::ApplyToCoreDatabase(TCoreDatabase* database) const {
  TBaseConnectFrame::ApplyToCoreDatabase(database);
  auto* odbc = dynamic_cast<TODBCDatabase*>(database);
  // A database of another class keeps just what the base version applied.
  if (!odbc) return;
  // Login and password are blanked when the check box is off, even if the disabled fields still
  // hold text. Otherwise, an object used before would keep its old ones.
  odbc->Login = GetSpecAuth() ? GetLogin() : std::string();
  odbc->Password = GetSpecAuth() ? GetPassword() : std::string();
  odbc->SetName(GetDBName());
  odbc->UseFileDSN = GetUseFileDSN();
  odbc->ConnectionTimeout = GetConnectionTimeout();
}

// The object is new and carries none of the frame's values; ApplyToCoreDatabase puts them in. The
// caller owns it.
std::unique_ptr<TCoreDatabase> TODBCConnectFrame::CreateDatabaseObject() const {
  return std::make_unique<TODBCDatabase>();
}

void TODBCConnectFrame::buBrowseFileODBCDSNClick() {
  // The default folder is looked up only while the box is empty and no folder is remembered. Once
  // found it is kept for later calls; if it does not exist, the member stays empty and the next
  // click tries again.
  if (cbFileODBCDSN->Text().empty() && FFileDSNInitialDir.isEmpty()) {
    const QString dir = Q(GetFileDSNDir());
    if (!dir.isEmpty() && QDir(dir).exists()) FFileDSNInitialDir = dir;
  }
  TFileDialogRequest request;
  request.Title = "Open";
  request.Filter = "ODBC File Data Sources|*.dsn|All Files (*.*)|*.*";
  request.DefaultExt = ".dsn";
  request.FileName = Q(cbFileODBCDSN->Text());
  request.InitialDir = FFileDSNInitialDir;
  // A cancelled dialog returns no file, and the box keeps its text.
  if (auto file = DialogService().OpenFileName(this, request)) cbFileODBCDSN->SetText(file->toStdString());
}

void TODBCConnectFrame::buCreateNewODBCDataSourceClick() {
  ShowErrorMessage(Q(ODBCInstallerMissingText()));
}

void TODBCConnectFrame::bStartODBCManagerClick() {
  ShowErrorMessage(Q(ODBCInstallerMissingText()));
}
