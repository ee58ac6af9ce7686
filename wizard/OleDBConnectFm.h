#pragma once
// TOleDBConnectFrame: the source frame of an OLE DB-style connection string, typed, chosen
// from the recent ones or built in the connection string editor, with the connection and
// command time-outs. It makes a TOleDbDatabase. Password values never show: the frame
// shows them masked and keeps the real ones aside, and the recent strings are stored
// without them. UI thread only.
#include <map>

#include "BaseConnectFm.h"

class QGroupBox;
class QLabel;
class QPushButton;
class TMRUEdit;
class TSpinEdit;

class TOleDBConnectFrame : public TBaseConnectFrame {
  Q_OBJECT
 public:
  explicit TOleDBConnectFrame(QWidget* parent = nullptr);

  QAction *aTestConnection, *aEditOLEDBConnectionString;
  QGroupBox *gbSourceDatabase, *gbConnectionOptions;
  QLabel *laOLEDBConnectionString, *laOleDBConnectionTimeout, *laOleDBCommandTimeout;
  TMRUEdit* cbSourceOLEDB;
  QPushButton *bCreateNewOLEDBConnection, *bEditOleDbConnectionString, *bOLEDBTestConnection;
  TSpinEdit *seOleDBConnectionTimeout, *seOleDBCommandTimeout;

  // The connection string with its passwords.
  std::string GetDBName() const override;
  // Shows the string with its passwords masked.
  void SetDBName(const std::string& value) override;
  int GetConnectionTimeout() const override;
  void SetConnectionTimeout(int value) override;
  int GetCommandTimeout() const override;
  void SetCommandTimeout(int value) override;
  bool CheckSettings() const override;
  void LoadSettings(const std::string& path) override;
  void SaveSettings(const std::string& path) override;
  void ApplyToCoreDatabase(TCoreDatabase* database) const override;
  std::unique_ptr<TCoreDatabase> CreateDatabaseObject() const override;
  std::string GetSettingsKey() const override { return "OleDBConnection"; }
  bool HasSetting(TConnectSetting setting) const override;
  void UpdateActions() override;

  // The connection string editor for a new string.
  void PromptConnectionString();
  void bCreateNewOLEDBConnectionClick();
  void aEditOLEDBConnectionStringExecute();
  // The first drop-down of an empty list opens the editor instead (false: no drop-down).
  bool cbSourceOLEDBPropertiesInitPopup();

 protected:
  std::string GetStoredDBName() const override;

 private:
  // Runs the editor on the string; a non-empty result becomes the frame's string.
  void EditConnectionString(const std::string& initial);

  std::map<std::string, std::string> FSecrets;
};
