#pragma once
// TODBCConnectFrame: the source frame of an ODBC data source: a system or user data source
// of the driver manager (the list is read again each time it opens) or a file data source,
// an optional specific user name and password, and the connection time-out. It makes a
// TODBCDatabase. The driver manager's administration dialogs do not exist here: their
// buttons say so. UI thread only.
#include "BaseConnectFm.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TMRUEdit;
class TSpinEdit;

// The text an administration dialog of the ODBC installer shows when it cannot be opened.
std::string ODBCInstallerMissingText();

class TODBCConnectFrame : public TBaseConnectFrame {
  Q_OBJECT
 public:
  explicit TODBCConnectFrame(QWidget* parent = nullptr);

  QAction* aTestConnection;
  QGroupBox *gbDSN, *gbAuthentication, *gbConnectionOptions;
  QRadioButton *rbUserDSN, *rbFileDSN;
  TMRUEdit *cbUserODBCDSN, *cbFileODBCDSN;
  QPushButton *buBrowseFileODBCDSN, *buCreateNewODBCDataSource, *bStartODBCManager, *bODBCTestConnection;
  QCheckBox* cbUseSpecificAuth;
  QLabel *laUserName, *laPassword, *laODBCConnectionTimeout;
  QLineEdit *edUserName, *edPassword;
  TSpinEdit* seODBCConnectionTimeout;

  std::string GetDBName() const override;
  void SetDBName(const std::string& value) override;
  std::string GetLogin() const override;
  void SetLogin(const std::string& value) override;
  std::string GetPassword() const override;
  void SetPassword(const std::string& value) override;
  int GetConnectionTimeout() const override;
  void SetConnectionTimeout(int value) override;
  bool GetSpecAuth() const override;
  void SetSpecAuth(bool value) override;
  bool CheckSettings() const override;
  void LoadSettings(const std::string& path) override;
  void SaveSettings(const std::string& path) override;
  void ApplyToCoreDatabase(TCoreDatabase* database) const override;
  std::unique_ptr<TCoreDatabase> CreateDatabaseObject() const override;
  std::string GetSettingsKey() const override { return "ODBCConnection"; }
  bool HasSetting(TConnectSetting setting) const override;
  void UpdateActions() override;

  // Replaces the data source list with the driver manager's data sources under the
  // "(Select the database)" line, keeping the chosen one when it is still there. Errors
  // are raised only when raiseErrors is set.
  void FillUserDSNList(bool raiseErrors);
  bool GetUseFileDSN() const;
  void SetUseFileDSN(bool value);
  TStringList& GetFileDSNItems();
  const std::string& SelectPlaceholder() const { return FSelectPlaceholder; }

  void rbUserDSNClick();
  void buBrowseFileODBCDSNClick();
  void buCreateNewODBCDataSourceClick();
  void bStartODBCManagerClick();
  void cbUserODBCDSNPropertiesInitPopup();
  void cbUseSpecificAuthPropertiesChange();

 private:
  std::string FSelectPlaceholder;
  QString FFileDSNInitialDir;
};
