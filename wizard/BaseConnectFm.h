#pragma once
// TBaseConnectFrame: the base of every connection frame of the wizard (the source frames
// for ODBC, OLE DB-style providers and Access files, the MySQL frames). It gives them one
// vocabulary of settings (host, port, database name, login, password, the two time-outs,
// the specific-user switch, connect-as), remembers the settings and the host history in
// the registry store under the product's key plus the frame's own key, decides when
// "Test Connection" may run, turns the entered settings into a live database object (to
// test it, to list the server's databases, to create a new one) and copies settings
// between the frame and the model's database objects. Passwords are never written to the
// registry store, and no message or log line of a frame shows one.
//
// The SSH tunnel settings are optional capabilities: a frame that embeds the SSH frame
// answers GetSSHConnectFrame, a frame with the tunnel switch GetSSHTunnelSwitch; the base
// handles SSH settings only when a frame answers both. UI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BaseF.h"
#include "DestinationSettings.h"

class QAction;
class QPushButton;
class TCoreDatabase;
class TMetaDatabase;
class TStringList;

enum class TConnectSetting : uint8_t {
  csHost,
  csPort,
  csDBName,
  csLogin,
  csPassword,
  csCommandTimeout,
  csConnectionTimeout,
  csSpecAuth,
  csConnectAs
};

// The SSH tunnel settings of an embedded SSH frame.
class ISSHConnectFrame {
 public:
  virtual ~ISSHConnectFrame() = default;
  virtual std::string GetHost() const = 0;
  virtual bool GetKeyAuth() const = 0;  // authentication by key file
  virtual std::string GetLogin() const = 0;
  virtual std::string GetPassword() const = 0;
  virtual std::string GetPort() const = 0;
  virtual std::string GetPrivateKey() const = 0;  // key file name
  virtual void SetHost(const std::string& value) = 0;
  virtual void SetKeyAuth(bool value) = 0;
  virtual void SetLogin(const std::string& value) = 0;
  virtual void SetPassword(const std::string& value) = 0;
  virtual void SetPort(const std::string& value) = 0;
  virtual void SetPrivateKey(const std::string& value) = 0;
  // The SSH host history: the list object the host editor shows (owned by the editor).
  virtual TStringList* GetHostHistory() = 0;
  virtual bool CheckSettings() const = 0;
};

// The switch that sends the connection through the SSH tunnel.
class ISSHTunnelSwitch {
 public:
  virtual ~ISSHTunnelSwitch() = default;
  virtual bool GetUseSSHTunnel() const = 0;
  virtual void SetUseSSHTunnel(bool value) = 0;
};

// Makes a button show and run an action (caption, enabled state, click).
void BindButtonToAction(QPushButton* button, QAction* action);

class TBaseConnectFrame : public TBaseFrame {
  Q_OBJECT
 public:
  explicit TBaseConnectFrame(QWidget* parent = nullptr);
  ~TBaseConnectFrame() override;

  QAction* aTestConnect;  // "Test Connection"

  // ---- settings ----
  virtual void DoChange();
  // The host history of the frame's host editor, or null.
  virtual TStringList* GetHostHistory() { return nullptr; }
  virtual std::string GetHost() const { return {}; }
  virtual void SetHost(const std::string&) {}
  virtual std::string GetLogin() const { return {}; }
  virtual void SetLogin(const std::string&) {}
  virtual std::string GetPassword() const { return {}; }
  virtual void SetPassword(const std::string&) {}
  virtual std::string GetPort() const { return {}; }
  virtual void SetPort(const std::string&) {}
  virtual int GetCommandTimeout() const { return 0; }
  virtual int GetConnectionTimeout() const { return 0; }
  virtual std::string GetDBName() const { return {}; }
  virtual bool GetSpecAuth() const { return false; }
  virtual void SetCommandTimeout(int) {}
  virtual void SetConnectionTimeout(int) {}
  virtual void SetDBName(const std::string&) {}
  virtual void SetSpecAuth(bool) {}
  virtual std::string GetConnectAs() const { return {}; }
  virtual void SetConnectAs(const std::string&) {}
  // True when the settings are complete enough to connect.
  virtual bool CheckSettings() const;
  // The model database's host, port, login, password and SSH settings into the frame.
  virtual void LoadFromDatabase(const TMetaDatabase* database);
  virtual void LoadSettings(const std::string& path);
  virtual void SaveSettings(const std::string& path);
  void SetOnChange(std::function<void(TBaseConnectFrame*)> onChange) { FOnChange = std::move(onChange); }
  // A new, unconnected database object of the frame's kind, owned by the caller.
  virtual std::unique_ptr<TCoreDatabase> CreateDatabaseObject() const = 0;
  // The frame's sub-key under the product key ("MySQLConnection").
  virtual std::string GetSettingsKey() const = 0;
  void SaveDefaultSettings();
  // The frame's connection values as its widgets hold them: host, port, login, password
  // and, with the tunnel, its switch and the SSH frame's values; frames with more settings
  // add theirs. ConnectionParts says which of them the frame has.
  virtual TMyDestinationValues ConnectionValues() const;
  virtual TDestinationParts ConnectionParts() const;
  // The frame's settings into a model database (ApplyDestination over ConnectionValues).
  // Raises EConvertError when the SSH port is not a whole number.
  void ApplyToDatabase(TMetaDatabase* database) const;
  // The frame's settings into a database object of the portable model.
  virtual void ApplyToCoreDatabase(TCoreDatabase* database) const;
  // True when the connection the model database would open is not the frame's
  // (DestinationDiffers over ConnectionValues).
  bool SettingsDiffer(const TMetaDatabase& database) const;
  virtual bool HasSetting(TConnectSetting setting) const = 0;
  // The optional capabilities (null when the frame has none).
  virtual ISSHConnectFrame* GetSSHConnectFrame() { return nullptr; }
  virtual ISSHTunnelSwitch* GetSSHTunnelSwitch() { return nullptr; }
  const ISSHConnectFrame* GetSSHConnectFrame() const {
    return const_cast<TBaseConnectFrame*>(this)->GetSSHConnectFrame();
  }
  const ISSHTunnelSwitch* GetSSHTunnelSwitch() const {
    return const_cast<TBaseConnectFrame*>(this)->GetSSHTunnelSwitch();
  }

  // ---- operations ----
  // CreateDatabaseObject, then ApplyToCoreDatabase on it.
  std::unique_ptr<TCoreDatabase> CreateConfiguredDatabase() const;
  // The server's database names, the create-new entry first; errors are shown.
  void FillDatabaseList(TStringList& list);
  // Asks for a name and creates that database on the server; the database name becomes
  // the new one, stays previousName when the user cancels, and is empty when creating failed.
  void CreateNewDatabase(const std::string& previousName = std::string());
  static std::string GetCreateNewDatabaseText();
  // Reads the settings from basePath + "\" + GetSettingsKey (no change notification meanwhile).
  void LoadDefaultSettings(const std::string& basePath);
  const std::string& SettingsPath() const { return FSettingsPath; }

  // Connects a configured database object and says whether it worked; nothing propagates.
  void TestConnection();
  // Enables the actions by the settings (the editors' changes run it too).
  virtual void UpdateActions();
  // The change handler every editor of a frame is wired to.
  void PropertiesChange();

 protected:
  // The database name as the registry store keeps it (a frame whose name may hold a
  // password gives it without).
  virtual std::string GetStoredDBName() const { return GetDBName(); }
  // Shows the error and writes it to the debug log.
  void ShowFrameError(const std::string& text) const;

 private:
  std::function<void(TBaseConnectFrame*)> FOnChange;
  bool FChangeLock = false;
  std::string FSettingsPath;
};
