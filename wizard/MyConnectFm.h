#pragma once
// TMyConnectFrame: the MySQL server part of the target connection: host, port, user and
// password on the "MySQL" page, the SSH tunnel switch with the embedded SSH frame on the
// "SSH Tunnel" page, and the compressed client protocol on the "Options" page. It fills
// the managed TMyDatabase of the target side and makes a TMySqlDatabase of its own to
// test the connection. The database frame (MyDBConnectFm) adds the database. UI thread only.
#include "BaseConnectFm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QVBoxLayout;
class QGridLayout;
class TMRUEdit;
class TSSHConnectFrame;
class TSpinEdit;

class TMyConnectFrame : public TBaseConnectFrame, public ISSHTunnelSwitch {
  Q_OBJECT
 public:
  explicit TMyConnectFrame(QWidget* parent = nullptr);

  QTabWidget* pcMain;
  QWidget *tsMySQL, *tsSSH, *tsOptions;
  QLabel *laHost, *laPort, *laLogin, *laPassword;
  TMRUEdit* cbHost;
  TSpinEdit* edPort;
  QLineEdit *edLogin, *edPassword;
  QCheckBox* cbUseSSHTunnel;
  TSSHConnectFrame* SSHConnectFrame;
  QCheckBox* cbUseCompressedProtocol;

  std::string GetHost() const override;
  void SetHost(const std::string& value) override;
  std::string GetPort() const override;
  void SetPort(const std::string& value) override;
  std::string GetLogin() const override;
  void SetLogin(const std::string& value) override;
  std::string GetPassword() const override;
  void SetPassword(const std::string& value) override;
  TStringList* GetHostHistory() override;
  ISSHConnectFrame* GetSSHConnectFrame() override;
  ISSHTunnelSwitch* GetSSHTunnelSwitch() override { return this; }
  bool CheckSettings() const override;
  void LoadSettings(const std::string& path) override;
  void SaveSettings(const std::string& path) override;
  // Besides the base's values, the compression switch.
  TMyDestinationValues ConnectionValues() const override;
  TDestinationParts ConnectionParts() const override;
  void ApplyToCoreDatabase(TCoreDatabase* database) const override;
  std::unique_ptr<TCoreDatabase> CreateDatabaseObject() const override;
  std::string GetSettingsKey() const override { return "MySQLConnection"; }
  bool HasSetting(TConnectSetting setting) const override;

  // ---- ISSHTunnelSwitch ----
  bool GetUseSSHTunnel() const override;
  void SetUseSSHTunnel(bool value) override;

  bool GetCompressedProtocol() const;
  void SetCompressedProtocol(bool value);
  // The embedded frame's SSH settings, or null.
  ISSHConnectFrame* GetSSHFrame();

  // The tunnel switch changed: the SSH frame and all its controls follow it.
  void cbUseSSHTunnelPropertiesChange();

 protected:
  // The "MySQL" page's grid, where the database frame adds its row.
  QGridLayout* FMySQLGrid;
  // The frame's own layout, where the database frame adds the test button.
  QVBoxLayout* FLayout;
};
