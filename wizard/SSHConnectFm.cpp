/*
 * Builds the form for SSH connection settings and supplies the question asked about an unknown
 * server key. The widgets themselves hold the settings: the getters read them, the setters write
 * them, and edits are passed on as EditorChanged. CheckSettings tells whether enough is filled in.
 * Apart from the form, InstallSSHHostKeyPrompt registers a callback that brings the question to
 * the application's thread, whichever thread is connecting.
 */
#include "SSHConnectFm.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QToolButton>

#include "ConnectEditors.h"
#include "DialogService.h"
#include "MsgDialogs.h"
#include "SSHTunnels.h"
#include "TextFunx.h"

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Serves both as the list entry and as the value compared with the current text, so the two must
// stay the same string.
const char* const kPasswordAuth = "Password";

}  // namespace

TSSHConnectFrame::TSSHConnectFrame(QWidget* parent) : TBaseFrame(parent) {
  setObjectName("SSHConnectFrame");
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setColumnMinimumWidth(0, 110);
  grid->setColumnStretch(3, 1);

  laHost = new QLabel("SSH host", this);
  laHost->setObjectName("laHost");
  cbHost = new TMRUEdit(true, this);
  cbHost->setObjectName("cbHost");
  cbHost->Items().Add("localhost");
  cbHost->SyncItems();
  laHost->setBuddy(cbHost);

  laPort = new QLabel("SSH port", this);
  laPort->setObjectName("laPort");
  edPort = new TSpinEdit(2147483647, 22, this);
  edPort->setObjectName("edPort");
  edPort->setMinimumWidth(90);
  laPort->setBuddy(edPort);

  laLogin = new QLabel("SSH user", this);
  laLogin->setObjectName("laLogin");
  edLogin = new QLineEdit("root", this);
  edLogin->setObjectName("edLogin");
  laLogin->setBuddy(edLogin);

  laPassword = new QLabel("Pa&ssword", this);
  laPassword->setObjectName("laPassword");
  edPassword = new QLineEdit(this);
  edPassword->setObjectName("edPassword");
  edPassword->setEchoMode(QLineEdit::Password);
  laPassword->setBuddy(edPassword);

  laAuthType = new QLabel("Authentication", this);
  laAuthType->setObjectName("laAuthType");
  cbAuthType = new QComboBox(this);
  cbAuthType->setObjectName("cbAuthType");
  // Filling an empty combo box selects its first entry, so password authentication is the starting
  // choice.
  cbAuthType->addItems({kPasswordAuth, "Private key"});
  laAuthType->setBuddy(cbAuthType);
  laAuthType->hide();
  cbAuthType->hide();

  laPrivateKey = new QLabel("Private key", this);
  laPrivateKey->setObjectName("laPrivateKey");
  edPrivateKey = new QWidget(this);
  edPrivateKey->setObjectName("edPrivateKey");
  // The edit and its button share one container, so hiding edPrivateKey hides both.
  auto* keyRow = new QHBoxLayout(edPrivateKey);
  keyRow->setContentsMargins(0, 0, 0, 0);
  edPrivateKeyName = new QLineEdit(edPrivateKey);
  edPrivateKeyName->setObjectName("edPrivateKeyName");
  bPrivateKeyBrowse = new QToolButton(edPrivateKey);
  bPrivateKeyBrowse->setObjectName("bPrivateKeyBrowse");
  bPrivateKeyBrowse->setText("...");
  keyRow->addWidget(edPrivateKeyName, 1);
  keyRow->addWidget(bPrivateKeyBrowse);
  // The label points at the inner edit, because the container itself is a plain widget that takes
  // no typing.
  laPrivateKey->setBuddy(edPrivateKeyName);
  connect(bPrivateKeyBrowse, &QToolButton::clicked, this, [this] {
    TFileDialogRequest request;
    request.Title = "Private key";
    request.Filter = "All Files (*.*)|*.*";
    request.FileName = edPrivateKeyName->text();
    // Without a chosen file the old path stays. A new path goes through setText, so it is
    // announced like typed text.
    if (auto file = DialogService().OpenFileName(this, request)) edPrivateKeyName->setText(*file);
  });

  grid->addWidget(laHost, 0, 0);
  grid->addWidget(cbHost, 0, 1, 1, 3);
  grid->addWidget(laPort, 1, 0);
  grid->addWidget(edPort, 1, 1);
  grid->addWidget(laLogin, 2, 0);
  grid->addWidget(edLogin, 2, 1, 1, 3);
  // Only one of the password and the key rows shows, in the same place.
  grid->addWidget(laPassword, 3, 0);
  grid->addWidget(edPassword, 3, 1, 1, 3);
  grid->addWidget(laPrivateKey, 4, 0);
  grid->addWidget(edPrivateKey, 4, 1, 1, 3);
  grid->addWidget(laAuthType, 5, 0);
  grid->addWidget(cbAuthType, 5, 1);
  grid->setRowStretch(6, 1);

  // Connected after the entries were added, so filling the list does not call the slot; the call
  // at the end of the constructor sets the first state instead.
  connect(cbAuthType, &QComboBox::currentTextChanged, this, &TSSHConnectFrame::rgAuthTypePropertiesChange);
  connect(cbHost, &TMRUEdit::TextChanged, this, &TSSHConnectFrame::EditorChanged);
  connect(edPort, &TSpinEdit::TextChanged, this, &TSSHConnectFrame::EditorChanged);
  connect(edLogin, &QLineEdit::textChanged, this, &TSSHConnectFrame::EditorChanged);
  connect(edPassword, &QLineEdit::textChanged, this, &TSSHConnectFrame::EditorChanged);
  connect(edPrivateKeyName, &QLineEdit::textChanged, this, &TSSHConnectFrame::EditorChanged);
  rgAuthTypePropertiesChange();
}

// Shows the row that fits the chosen authentication and hides the other. Hidden edits keep their
// text, so switching back and forth loses nothing.
void TSSHConnectFrame::rgAuthTypePropertiesChange() {
  const bool password = cbAuthType->currentText() == kPasswordAuth;
  laPassword->setVisible(password);
  edPassword->setVisible(password);
  laPrivateKey->setVisible(!password);
  edPrivateKey->setVisible(!password);
  emit EditorChanged();
}

std::string TSSHConnectFrame::GetHost() const {
  return cbHost->Text();
}
// Whatever differs from the password entry counts as key authentication, the same test that
// decides which row is shown.
bool TSSHConnectFrame::GetKeyAuth() const {
  return cbAuthType->currentText() != kPasswordAuth;
}
std::string TSSHConnectFrame::GetLogin() const {
  return edLogin->text().toStdString();
}
// Returns the real text; the password echo mode masks only what is drawn.
std::string TSSHConnectFrame::GetPassword() const {
  return edPassword->text().toStdString();
}
std::string TSSHConnectFrame::GetPort() const {
  return edPort->Text();
}
std::string TSSHConnectFrame::GetPrivateKey() const {
  return edPrivateKeyName->text().toStdString();
}
void TSSHConnectFrame::SetHost(const std::string& value) {
  cbHost->SetText(value);
}
void TSSHConnectFrame::SetKeyAuth(bool) {
  cbAuthType->setCurrentIndex(0);
}
void TSSHConnectFrame::SetLogin(const std::string& value) {
  edLogin->setText(Q(value));
}
void TSSHConnectFrame::SetPassword(const std::string& value) {
  edPassword->setText(Q(value));
}
void TSSHConnectFrame::SetPort(const std::string& value) {
  edPort->SetText(value);
}
void TSSHConnectFrame::SetPrivateKey(const std::string& value) {
  edPrivateKeyName->setText(Q(value));
}
// Hands out the combo box's own list, which is valid as long as the frame lives and must not be
// deleted by the caller. The constructor calls SyncItems after adding to it.
TStringList* TSSHConnectFrame::GetHostHistory() {
  return &cbHost->Items();
}

// Host, port and user are always required, the key path only with key authentication. An empty
// password is accepted, and whether the key file exists is not looked at.
bool TSSHConnectFrame::CheckSettings() const {
  if (GetHost().empty() || GetPort().empty() || GetLogin().empty()) return false;
  return !GetKeyAuth() || !GetPrivateKey().empty();
}

// Shows a dialog and changes the application cursor, so it must run on the GUI thread. The three
// values fill the %s places in the order server, key type, fingerprint.
bool AskSSHHostKey(const std::string& hostPort, const std::string& keyType, const std::string& fingerprint) {
  const std::string text = NamedTextFmt(
      "sSSHUnknownHostKeyFmt",
      "The SSH server %s is not known yet.\r\nIts %s key fingerprint is\r\n%s\r\n\r\nCompare it with the "
      "fingerprint of the server's key (ssh-keygen -lf on the server). Do you trust this server and want to "
      "connect? The key is remembered and checked on every later connection.",
      hostPort, keyType, fingerprint);
  // The question has the normal cursor, whatever the connecting action shows.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  // Override cursors form a stack, so the restore after the question removes just the arrow and
  // brings back a wait cursor set by the caller.
  const bool yes = ConfirmWarningMessage(Q(text));
  QApplication::restoreOverrideCursor();
  return yes;
}

void InstallSSHHostKeyPrompt() {
  SetSSHHostKeyPrompt([](const std::string& hostPort, const std::string& keyType, const std::string& fingerprint) {
    QCoreApplication* app = QCoreApplication::instance();
    // With no application there is nobody to ask, so the key is refused.
    if (!app) return false;
    // On the application's own thread the question is asked directly; a blocking queued call to
    // the same thread would wait for itself forever.
    if (QThread::currentThread() == app->thread()) return AskSSHHostKey(hostPort, keyType, fingerprint);
    // Starts as a refusal, so a call that cannot be delivered does not accept the key.
    bool yes = false;
    // The connecting thread waits here until the user has answered, which is why the lambda may
    // capture local variables by reference. The application's thread must be running its event
    // loop and must not itself be waiting for the connecting thread, or neither goes on.
    QMetaObject::invokeMethod(
        app, [&] { yes = AskSSHHostKey(hostPort, keyType, fingerprint); }, Qt::BlockingQueuedConnection);
    return yes;
  });
}
