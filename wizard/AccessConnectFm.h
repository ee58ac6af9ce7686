#pragma once
// TAccessConnectFrame: the source frame of a Microsoft Access file (".mdb" or ".accdb"),
// chosen with a file dialog or from the recent files, with an optional user name and the
// database password. It makes a TAccessDatabase, which reads the file through libmdb.
// UI thread only.
#include "BaseConnectFm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TMRUEdit;

class TAccessConnectFrame : public TBaseConnectFrame {
  Q_OBJECT
 public:
  explicit TAccessConnectFrame(QWidget* parent = nullptr);

  QLabel *laAccessDB, *laAccessDBLogin, *laAccessDBPassword;
  TMRUEdit* cbAccessDB;
  QToolButton* bAccessDBBrowse;  // the browse button of cbAccessDB
  QLineEdit *edAccessDBLogin, *edAccessDBPassword;
  QPushButton* bTestConnection;

  void DoChange() override;
  std::string GetDBName() const override;
  void SetDBName(const std::string& value) override;
  std::string GetLogin() const override;
  void SetLogin(const std::string& value) override;
  std::string GetPassword() const override;
  void SetPassword(const std::string& value) override;
  bool CheckSettings() const override;
  void LoadSettings(const std::string& path) override;
  void SaveSettings(const std::string& path) override;
  void ApplyToCoreDatabase(TCoreDatabase* database) const override;
  std::unique_ptr<TCoreDatabase> CreateDatabaseObject() const override;
  std::string GetSettingsKey() const override { return "AccessConnection"; }
  bool HasSetting(TConnectSetting setting) const override;

  // The test button is enabled exactly when a file is named.
  void UpdateTestButton();
  // The browse button: the open dialog on the current file.
  void cxMRUEdit1PropertiesButtonClick();
};
