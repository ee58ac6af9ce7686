#pragma once
// TSSHConnectFrame: the small frame in which the user says how the MySQL connection
// reaches its server through a Secure Shell tunnel: SSH host, port, user and password (the
// key-file editors exist but stay hidden: login is by password). It holds no connection;
// the MySQL side opens the tunnel from the settings copied out of it through
// ISSHConnectFrame. Embedded in the MySQL connection frames. UI thread only.
//
// InstallSSHHostKeyPrompt makes the tunnel manager ask the user, with the key's
// fingerprint, before the key of an SSH server seen for the first time is trusted.
#include <QWidget>
#include <string>

#include "BaseConnectFm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TMRUEdit;
class TSpinEdit;

class TSSHConnectFrame : public TBaseFrame, public ISSHConnectFrame {
  Q_OBJECT
 public:
  explicit TSSHConnectFrame(QWidget* parent = nullptr);

  QLabel *laHost, *laPort, *laLogin, *laPassword, *laAuthType, *laPrivateKey;
  TMRUEdit* cbHost;
  TSpinEdit* edPort;
  QLineEdit *edLogin, *edPassword;
  QComboBox* cbAuthType;
  QWidget* edPrivateKey;  // the key file edit with its browse button
  QLineEdit* edPrivateKeyName;
  QToolButton* bPrivateKeyBrowse;

  // ---- ISSHConnectFrame ----
  std::string GetHost() const override;
  bool GetKeyAuth() const override;
  std::string GetLogin() const override;
  std::string GetPassword() const override;
  std::string GetPort() const override;
  std::string GetPrivateKey() const override;
  void SetHost(const std::string& value) override;
  // Always selects password authentication: key files are not offered.
  void SetKeyAuth(bool value) override;
  void SetLogin(const std::string& value) override;
  void SetPassword(const std::string& value) override;
  void SetPort(const std::string& value) override;
  void SetPrivateKey(const std::string& value) override;
  TStringList* GetHostHistory() override;
  bool CheckSettings() const override;

  // The authentication selector changed: shows the password or the key editors in one place.
  void rgAuthTypePropertiesChange();

 signals:
  // Any editor of the frame changed (the host frame re-checks its actions).
  void EditorChanged();
};

// Sets the tunnel manager's host key prompt: a warning with the server's address and key
// fingerprint and the question whether to trust it, answered Yes or No by the user (from
// any thread: the question is asked on the user interface thread). Installing it again
// changes nothing.
void InstallSSHHostKeyPrompt();
// The question itself, on the calling thread: true when the user trusts the key.
bool AskSSHHostKey(const std::string& hostPort, const std::string& keyType, const std::string& fingerprint);
