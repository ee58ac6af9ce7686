/*
 * Builds a three-page form for a MySQL connection and moves its values between the widgets, the
 * settings store and the objects that describe or open a connection. The widgets are the only
 * place this code keeps the values: getters read them at call time and setters write into them,
 * which also fires their change signals. Those signals lead to UpdateActions directly or through
 * PropertiesChange, as the constructor wires them. Loading, saving and filling of objects run the
 * base class version first and then add the parts special to this frame, chiefly compression and
 * the host lists.
 */
#include "MyConnectFm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ConnectEditors.h"
#include "MySQLMeta.h"
#include "RegistryFunx.h"
#include "SSHConnectFm.h"
#include "StringList.h"
#include "TextUtils.h"
#include "mymeta.h"

namespace {
// Reads the bytes as UTF-8, the encoding toStdString writes in the getters, so a non-ASCII login
// or password comes back unchanged.
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
}  // namespace

TMyConnectFrame::TMyConnectFrame(QWidget* parent) : TBaseConnectFrame(parent) {
  setObjectName("MyConnectFrame");
  InstallSSHHostKeyPrompt();
  FLayout = new QVBoxLayout(this);
  FLayout->setContentsMargins(0, 0, 0, 0);
  pcMain = new QTabWidget(this);
  pcMain->setObjectName("pcMain");
  FLayout->addWidget(pcMain, 1);

  // The page starts without a parent; addTab hands it to pcMain, which then owns it and deletes it
  // with the frame.
  tsMySQL = new QWidget;
  tsMySQL->setObjectName("tsMySQL");
  FMySQLGrid = new QGridLayout(tsMySQL);
  FMySQLGrid->setContentsMargins(12, 12, 12, 12);
  FMySQLGrid->setColumnMinimumWidth(0, 110);
  FMySQLGrid->setColumnStretch(2, 1);
  laHost = new QLabel("&Host name", tsMySQL);
  laHost->setObjectName("laHost");
  cbHost = new TMRUEdit(true, tsMySQL);
  cbHost->setObjectName("cbHost");
  cbHost->Items().Add("localhost");
  cbHost->SyncItems();
  cbHost->SetText("localhost");
  laHost->setBuddy(cbHost);
  laPort = new QLabel("&Port", tsMySQL);
  laPort->setObjectName("laPort");
  edPort = new TSpinEdit(2147483647, 3306, tsMySQL);
  edPort->setObjectName("edPort");
  edPort->setMinimumWidth(90);
  laPort->setBuddy(edPort);
  laLogin = new QLabel("&User name", tsMySQL);
  laLogin->setObjectName("laLogin");
  edLogin = new QLineEdit("root", tsMySQL);
  edLogin->setObjectName("edLogin");
  laLogin->setBuddy(edLogin);
  laPassword = new QLabel("Pa&ssword", tsMySQL);
  laPassword->setObjectName("laPassword");
  edPassword = new QLineEdit(tsMySQL);
  edPassword->setObjectName("edPassword");
  edPassword->setEchoMode(QLineEdit::Password);
  laPassword->setBuddy(edPassword);
  FMySQLGrid->addWidget(laHost, 0, 0);
  FMySQLGrid->addWidget(cbHost, 0, 1, 1, 2);
  FMySQLGrid->addWidget(laPort, 1, 0);
  FMySQLGrid->addWidget(edPort, 1, 1);
  FMySQLGrid->addWidget(laLogin, 2, 0);
  FMySQLGrid->addWidget(edLogin, 2, 1, 1, 2);
  FMySQLGrid->addWidget(laPassword, 3, 0);
  FMySQLGrid->addWidget(edPassword, 3, 1, 1, 2);
  // Row 10 stays empty and takes the spare height, which keeps rows 0 to 3 at the top and leaves
  // rows between free for a derived frame.
  FMySQLGrid->setRowStretch(10, 1);
  pcMain->addTab(tsMySQL, "MySQL");

  tsSSH = new QWidget;
  tsSSH->setObjectName("tsSSH");
  auto* ssh = new QVBoxLayout(tsSSH);
  ssh->setContentsMargins(12, 12, 12, 12);
  cbUseSSHTunnel = new QCheckBox("Connect through Secure Shell (SSH) tunnel", tsSSH);
  cbUseSSHTunnel->setObjectName("cbUseSSHTunnel");
  SSHConnectFrame = new TSSHConnectFrame(tsSSH);
  ssh->addWidget(cbUseSSHTunnel);
  ssh->addSpacing(6);
  ssh->addWidget(SSHConnectFrame, 1);
  pcMain->addTab(tsSSH, "SSH Tunnel");

  tsOptions = new QWidget;
  tsOptions->setObjectName("tsOptions");
  auto* options = new QVBoxLayout(tsOptions);
  options->setContentsMargins(12, 12, 12, 12);
  cbUseCompressedProtocol = new QCheckBox("Use compressed protocol", tsOptions);
  cbUseCompressedProtocol->setObjectName("cbUseCompressedProtocol");
  cbUseCompressedProtocol->setChecked(true);
  options->addWidget(cbUseCompressedProtocol);
  options->addStretch(1);
  pcMain->addTab(tsOptions, "Options");

  // Wired only after the defaults are set, so filling in "localhost" or "root" above does not call
  // these slots on a half-built frame.
  connect(cbHost, &TMRUEdit::TextChanged, this, &TMyConnectFrame::PropertiesChange);
  connect(edPort, &TSpinEdit::TextChanged, this, &TMyConnectFrame::PropertiesChange);
  connect(edLogin, &QLineEdit::textChanged, this, &TMyConnectFrame::PropertiesChange);
  connect(edPassword, &QLineEdit::textChanged, this, &TMyConnectFrame::PropertiesChange);
  connect(cbUseSSHTunnel, &QCheckBox::toggled, this, &TMyConnectFrame::cbUseSSHTunnelPropertiesChange);
  connect(SSHConnectFrame, &TSSHConnectFrame::EditorChanged, this, &TMyConnectFrame::UpdateActions);
  // toggled fires only when the state changes, and the box starts unchecked, so without this call
  // the SSH frame would start enabled.
  cbUseSSHTunnelPropertiesChange();
  pcMain->setCurrentWidget(tsMySQL);
}

// Disabling the SSH frame also disables its child controls, so none needs handling by itself.
// UpdateActions comes last so that it works with the new tunnel state.
void TMyConnectFrame::cbUseSSHTunnelPropertiesChange() {
  SSHConnectFrame->setEnabled(cbUseSSHTunnel->isChecked());
  SSHConnectFrame->update();
  UpdateActions();
}

// Trimmed, so a host of blanks counts as empty in CheckSettings: "  " becomes "".
std::string TMyConnectFrame::GetHost() const {
  return Trim(cbHost->Text());
}
void TMyConnectFrame::SetHost(const std::string& value) {
  cbHost->SetText(value);
}
std::string TMyConnectFrame::GetPort() const {
  return Trim(edPort->Text());
}
void TMyConnectFrame::SetPort(const std::string& value) {
  edPort->SetText(value);
}
// Returned exactly as typed, unlike host and port, because blanks can be part of a login or
// password.
std::string TMyConnectFrame::GetLogin() const {
  return edLogin->text().toStdString();
}
void TMyConnectFrame::SetLogin(const std::string& value) {
  edLogin->setText(Q(value));
}
std::string TMyConnectFrame::GetPassword() const {
  return edPassword->text().toStdString();
}
void TMyConnectFrame::SetPassword(const std::string& value) {
  edPassword->setText(Q(value));
}
// Hands out the editor's own list, not a copy: cbHost keeps ownership, and the pointer is good
// only as long as the frame lives. LoadSettings and SaveSettings call SyncItems after the base has
// worked on the lists.
TStringList* TMyConnectFrame::GetHostHistory() {
  return &cbHost->Items();
}
ISSHConnectFrame* TMyConnectFrame::GetSSHConnectFrame() {
  return SSHConnectFrame;
}
ISSHConnectFrame* TMyConnectFrame::GetSSHFrame() {
  return SSHConnectFrame;
}
bool TMyConnectFrame::GetUseSSHTunnel() const {
  return cbUseSSHTunnel->isChecked();
}
// A real change emits toggled and so runs cbUseSSHTunnelPropertiesChange; setting the present
// value again does nothing.
void TMyConnectFrame::SetUseSSHTunnel(bool value) {
  cbUseSSHTunnel->setChecked(value);
}
bool TMyConnectFrame::GetCompressedProtocol() const {
  return cbUseCompressedProtocol->isChecked();
}
void TMyConnectFrame::SetCompressedProtocol(bool value) {
  cbUseCompressedProtocol->setChecked(value);
}

bool TMyConnectFrame::HasSetting(TConnectSetting setting) const {
  using S = TConnectSetting;
  return setting == S::csHost || setting == S::csPort || setting == S::csLogin || setting == S::csPassword;
}

// The port is compared as trimmed text, so " 0 " is refused like "0". The base check runs first
// and, if it fails, host and port are not looked at.
bool TMyConnectFrame::CheckSettings() const {
  return TBaseConnectFrame::CheckSettings() && !GetHost().empty() && GetPort() != "0";
}

void TMyConnectFrame::LoadSettings(const std::string& path) {
  TBaseConnectFrame::LoadSettings(path);
  // Stored hosts come first and localhost goes to the end if the list lacks it: db1, db2 becomes
  // db1, db2, localhost. It is added before SyncItems so that the box gets the complete list.
  if (cbHost->Items().IndexOf("localhost") < 0) cbHost->Items().Add("localhost");
  cbHost->SyncItems();
  SSHConnectFrame->cbHost->SyncItems();
  bool compressed = false;
  // With no stored value the box keeps its present state, which is checked in a new frame.
  if (RegReadBool(path, "CompressedProtocol", compressed)) SetCompressedProtocol(compressed);
}

void TMyConnectFrame::SaveSettings(const std::string& path) {
  TBaseConnectFrame::SaveSettings(path);
  // Saving can reorder the history, as a known host moves up, so both boxes are brought in line
  // after the base call.
  cbHost->SyncItems();
  SSHConnectFrame->cbHost->SyncItems();
  RegWriteBool(path, "CompressedProtocol", GetCompressedProtocol());
}

TMyDestinationValues TMyConnectFrame::ConnectionValues() const {
  TMyDestinationValues values = TBaseConnectFrame::ConnectionValues();
  values.CompressData = GetCompressedProtocol();
  return values;
}

TDestinationParts TMyConnectFrame::ConnectionParts() const {
  TDestinationParts parts = TBaseConnectFrame::ConnectionParts();
  // Set whatever the check box says; the state of the box itself travels in ConnectionValues.
  parts.Compression = true;
  return parts;
}

void TMyConnectFrame::ApplyToCoreDatabase(TCoreDatabase* database) const {
  TBaseConnectFrame::ApplyToCoreDatabase(database);
  // The cast gives null for any other kind of database, which then receives the base settings
  // only.
  if (auto* my = dynamic_cast<TMySqlDatabase*>(database)) {
    my->Host = GetHost();
    my->Port = GetPort();
    my->Compress = GetCompressedProtocol();
  }
}

// The caller owns the result. It carries none of the frame's settings until ApplyToCoreDatabase
// fills it.
std::unique_ptr<TCoreDatabase> TMyConnectFrame::CreateDatabaseObject() const {
  return std::make_unique<TMySqlDatabase>();
}
