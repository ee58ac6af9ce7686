/*
 * Builds the form for an OLE DB source around a single connection string held in two parts: the
 * box shows the text with its secrets masked, and FSecrets holds what was taken out. SetDBName
 * splits a string into these parts, while GetDBName, ApplyToCoreDatabase and the edit action join
 * them again. The string editor, opened by a button or by dropping down an empty list, returns its
 * result through SetDBName. What is saved is a third form, with the secrets removed.
 */
#include "OleDBConnectFm.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ConnectEditors.h"
#include "ConnectionStringF.h"
#include "OleDbMeta.h"
#include "RegistryFunx.h"
#include "TextUtils.h"

TOleDBConnectFrame::TOleDBConnectFrame(QWidget* parent) : TBaseConnectFrame(parent) {
  setObjectName("OleDBConnectFrame");
  aTestConnection = new QAction("Test Connection", this);
  aTestConnection->setObjectName("aTestConnection");
  connect(aTestConnection, &QAction::triggered, this, &TOleDBConnectFrame::TestConnection);
  aEditOLEDBConnectionString = new QAction("Edit OLE DB connection string", this);
  aEditOLEDBConnectionString->setObjectName("aEditOLEDBConnectionString");
  connect(aEditOLEDBConnectionString, &QAction::triggered, this,
          &TOleDBConnectFrame::aEditOLEDBConnectionStringExecute);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  gbSourceDatabase = new QGroupBox(" Source Database ", this);
  gbSourceDatabase->setObjectName("gbSourceDatabase");
  auto* source = new QVBoxLayout(gbSourceDatabase);
  laOLEDBConnectionString = new QLabel("Connection string", gbSourceDatabase);
  laOLEDBConnectionString->setObjectName("laOLEDBConnectionString");
  cbSourceOLEDB = new TMRUEdit(true, gbSourceDatabase);
  cbSourceOLEDB->setObjectName("cbSourceOLEDB");
  // The width follows the minimum of 20 characters instead of the longest entry, so a long
  // connection string does not stretch the frame.
  cbSourceOLEDB->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cbSourceOLEDB->setMinimumContentsLength(20);
  laOLEDBConnectionString->setBuddy(cbSourceOLEDB);
  bCreateNewOLEDBConnection = new QPushButton("Create new OLE DB Connection", gbSourceDatabase);
  bCreateNewOLEDBConnection->setObjectName("bCreateNewOLEDBConnection");
  bEditOleDbConnectionString = new QPushButton(gbSourceDatabase);
  bEditOleDbConnectionString->setObjectName("bEditOleDbConnectionString");
  BindButtonToAction(bEditOleDbConnectionString, aEditOLEDBConnectionString);
  // The button is worded differently from its action, so its text is set after the binding.
  bEditOleDbConnectionString->setText("Edit OLE DB Connection");
  // The action sends changed also when UpdateActions enables or disables it. The button's own
  // wording is put back each time, in case the binding copies the action's text again.
  connect(aEditOLEDBConnectionString, &QAction::changed, bEditOleDbConnectionString,
          [this] { bEditOleDbConnectionString->setText("Edit OLE DB Connection"); });
  bOLEDBTestConnection = new QPushButton(gbSourceDatabase);
  bOLEDBTestConnection->setObjectName("bOLEDBTestConnection");
  BindButtonToAction(bOLEDBTestConnection, aTestConnection);
  source->addWidget(laOLEDBConnectionString);
  source->addWidget(cbSourceOLEDB);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(bCreateNewOLEDBConnection);
  buttons->addWidget(bEditOleDbConnectionString);
  buttons->addStretch(1);
  buttons->addWidget(bOLEDBTestConnection);
  source->addLayout(buttons);
  layout->addWidget(gbSourceDatabase);

  gbConnectionOptions = new QGroupBox(" Connection Options ", this);
  gbConnectionOptions->setObjectName("gbConnectionOptions");
  auto* options = new QGridLayout(gbConnectionOptions);
  options->setColumnMinimumWidth(0, 170);
  options->setColumnStretch(2, 1);
  laOleDBConnectionTimeout = new QLabel("Connection timeout (sec.)", gbConnectionOptions);
  laOleDBConnectionTimeout->setObjectName("laOleDBConnectionTimeout");
  seOleDBConnectionTimeout = new TSpinEdit(600, 30, gbConnectionOptions);
  seOleDBConnectionTimeout->setObjectName("seOleDBConnectionTimeout");
  seOleDBConnectionTimeout->setMinimumWidth(90);
  laOleDBConnectionTimeout->setBuddy(seOleDBConnectionTimeout);
  laOleDBCommandTimeout = new QLabel("Command timeout (sec.)", gbConnectionOptions);
  laOleDBCommandTimeout->setObjectName("laOleDBCommandTimeout");
  seOleDBCommandTimeout = new TSpinEdit(600, 15, gbConnectionOptions);
  seOleDBCommandTimeout->setObjectName("seOleDBCommandTimeout");
  seOleDBCommandTimeout->setMinimumWidth(90);
  laOleDBCommandTimeout->setBuddy(seOleDBCommandTimeout);
  options->addWidget(laOleDBConnectionTimeout, 0, 0);
  options->addWidget(seOleDBConnectionTimeout, 0, 1);
  options->addWidget(laOleDBCommandTimeout, 1, 0);
  options->addWidget(seOleDBCommandTimeout, 1, 1);
  layout->addWidget(gbConnectionOptions);
  layout->addStretch(1);

  connect(bCreateNewOLEDBConnection, &QPushButton::clicked, this, &TOleDBConnectFrame::bCreateNewOLEDBConnectionClick);
  // The callback can open the string editor in place of the drop-down list; its result tells the
  // box whether there is a list to show.
  cbSourceOLEDB->OnInitPopup = [this] { return cbSourceOLEDBPropertiesInitPopup(); };
  connect(cbSourceOLEDB, &TMRUEdit::TextChanged, this, &TOleDBConnectFrame::PropertiesChange);
  for (TSpinEdit* spin : {seOleDBConnectionTimeout, seOleDBCommandTimeout})
    connect(spin, &TSpinEdit::TextChanged, this, &TOleDBConnectFrame::PropertiesChange);
  // Nothing has been edited yet, so the first enabled states are set by a direct call.
  UpdateActions();
}

// Testing and editing both need a string to work on and share one check. Creating a new connection
// does not, so its button is not tied to an action here.
void TOleDBConnectFrame::UpdateActions() {
  TBaseConnectFrame::UpdateActions();
  const bool ok = CheckSettings();
  aTestConnection->setEnabled(ok);
  aEditOLEDBConnectionString->setEnabled(ok);
}

// Returns the full string with the secrets put back, so the result must not be shown or stored as
// it is; GetStoredDBName gives the form for storing.
std::string TOleDBConnectFrame::GetDBName() const {
  return Trim(UnmaskConnectionSecrets(cbSourceOLEDB->Text(), FSecrets));
}

void TOleDBConnectFrame::SetDBName(const std::string& value) {
  // The secrets of the previous string are dropped first, so that they cannot be combined with the
  // new text.
  FSecrets.clear();
  // The argument is evaluated before SetText runs, so FSecrets already matches the new text when
  // the change signal goes out and a listener calls GetDBName.
  cbSourceOLEDB->SetText(MaskConnectionSecrets(value, FSecrets));
}

int TOleDBConnectFrame::GetConnectionTimeout() const {
  return seOleDBConnectionTimeout->value();
}
void TOleDBConnectFrame::SetConnectionTimeout(int value) {
  seOleDBConnectionTimeout->setValue(value);
}
int TOleDBConnectFrame::GetCommandTimeout() const {
  return seOleDBCommandTimeout->value();
}
void TOleDBConnectFrame::SetCommandTimeout(int value) {
  seOleDBCommandTimeout->setValue(value);
}

// Login and password are not listed, because this frame has no fields for them; they are part of
// the connection string.
bool TOleDBConnectFrame::HasSetting(TConnectSetting setting) const {
  using S = TConnectSetting;
  return setting == S::csDBName || setting == S::csCommandTimeout || setting == S::csConnectionTimeout;
}

bool TOleDBConnectFrame::CheckSettings() const {
  return !GetDBName().empty();
}

// A string whose secrets cannot be separated gives an empty result, so nothing of it is stored
// rather than the whole text with its password.
std::string TOleDBConnectFrame::GetStoredDBName() const {
  return ConnectionStringWithoutSecrets(GetDBName()).value_or(std::string());
}

void TOleDBConnectFrame::LoadSettings(const std::string& path) {
  TBaseConnectFrame::LoadSettings(path);
  // The entries were written by SaveSettings without their secrets, so picking one brings back a
  // string whose password has to be entered again.
  RegLoadMRUList(&cbSourceOLEDB->Items(), path + "\\ConnectionList");
  cbSourceOLEDB->SyncItems();
}

void TOleDBConnectFrame::SaveSettings(const std::string& path) {
  TBaseConnectFrame::SaveSettings(path);
  // The recent strings are kept without their passwords; one that cannot be read is not kept.
  RegSaveMRUList(&cbSourceOLEDB->Items(), GetStoredDBName(), path + "\\ConnectionList", 10);
  // The save works on the box's own item list, so the box is synced afterwards to show the list as
  // it now stands.
  cbSourceOLEDB->SyncItems();
}

void TOleDBConnectFrame::ApplyToCoreDatabase(TCoreDatabase* database) const {
  TBaseConnectFrame::ApplyToCoreDatabase(database);
  auto* oledb = dynamic_cast<TOleDbDatabase*>(database);
  // For a database of another class only the base settings apply.
  if (!oledb) return;
  // The connection needs the real string, so the secrets are put back here; the masked text would
  // not log in.
  oledb->SetName(UnmaskConnectionSecrets(cbSourceOLEDB->Text(), FSecrets));
  oledb->ConnectionTimeout = GetConnectionTimeout();
  oledb->CommandTimeout = GetCommandTimeout();
}

std::unique_ptr<TCoreDatabase> TOleDBConnectFrame::CreateDatabaseObject() const {
  return std::make_unique<TOleDbDatabase>();
}

// No result and an empty one are treated alike: the current string and its secrets stay. Anything
// else replaces both through SetDBName, which masks it again.
void TOleDBConnectFrame::EditConnectionString(const std::string& initial) {
  TfmConnectionString editor(this);
  const std::optional<std::string> result = editor.Execute(initial);
  if (result && !result->empty()) SetDBName(*result);
}

void TOleDBConnectFrame::PromptConnectionString() {
  EditConnectionString(std::string());
}

void TOleDBConnectFrame::bCreateNewOLEDBConnectionClick() {
  PromptConnectionString();
}

// The editor is given the unmasked string. With the masked text, its result would carry the masks
// as if they were the real values, and SetDBName would already have cleared the old secrets.
void TOleDBConnectFrame::aEditOLEDBConnectionStringExecute() {
  EditConnectionString(UnmaskConnectionSecrets(cbSourceOLEDB->Text(), FSecrets));
}

// With entries in the list, the result is true and nothing else happens. With a count of 0 there
// is nothing to drop down, so the user is asked for a new string and the result is false, whether
// or not one was entered.
bool TOleDBConnectFrame::cbSourceOLEDBPropertiesInitPopup() {
  if (cbSourceOLEDB->Items().Count() > 0) return true;
  PromptConnectionString();
  return false;
}
