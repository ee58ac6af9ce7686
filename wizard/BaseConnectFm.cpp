/*
 * Holds what the connect frames share: moving connection settings between the input fields, the
 * registry and database objects, and running the connection actions. The code reaches the fields
 * through virtual getters and setters, and HasSetting tells which settings a frame has. SSH values
 * take part only where the frame offers both an SSH frame and a tunnel switch. FChangeLock
 * silences FOnChange while stored settings are loaded, and FSettingsPath remembers where
 * LoadDefaultSettings read them, so that SaveDefaultSettings writes to the same key.
 */
#include "BaseConnectFm.h"

#include <QAction>
#include <QPushButton>

#include "BaseMetaDatabase.h"
#include "ConnectEditors.h"
#include "CoreMeta.h"
#include "LogFunx.h"
#include "MsgDialogs.h"
#include "RegistryFunx.h"
#include "SSHTunnels.h"
#include "StringList.h"
#include "TextFunx.h"
#include "TextUtils.h"

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

// The action is the master: a later change to it overwrites a caption or enabled state set
// directly on the button. The button is the context of the lambda, so the connection ends when the
// button is destroyed.
void BindButtonToAction(QPushButton* button, QAction* action) {
  button->setText(action->text());
  button->setEnabled(action->isEnabled());
  QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
  QObject::connect(action, &QAction::changed, button, [button, action] {
    button->setText(action->text());
    button->setEnabled(action->isEnabled());
  });
}

TBaseConnectFrame::TBaseConnectFrame(QWidget* parent) : TBaseFrame(parent) {
  aTestConnect = new QAction("Test Connection", this);
  aTestConnect->setObjectName("aTestConnect");
  connect(aTestConnect, &QAction::triggered, this, &TBaseConnectFrame::TestConnection);
}

TBaseConnectFrame::~TBaseConnectFrame() = default;

// Overrides should call this version, or the owner's FOnChange is no longer told of edits.
void TBaseConnectFrame::DoChange() {
  if (FOnChange && !FChangeLock) FOnChange(this);
}

// The common slot for field edits. UpdateActions runs even under FChangeLock, which holds back
// only the callback.
void TBaseConnectFrame::PropertiesChange() {
  DoChange();
  UpdateActions();
}

void TBaseConnectFrame::UpdateActions() {
  aTestConnect->setEnabled(CheckSettings());
}

// Each setting the frame has must be filled in, the login included; a password or timeout is never
// demanded. With the tunnel on, the SSH frame has the last word. A frame with host and port but an
// empty port gives false.
bool TBaseConnectFrame::CheckSettings() const {
  if (HasSetting(TConnectSetting::csHost) && GetHost().empty()) return false;
  if (HasSetting(TConnectSetting::csPort) && GetPort().empty()) return false;
  if (HasSetting(TConnectSetting::csLogin) && GetLogin().empty()) return false;
  if (HasSetting(TConnectSetting::csDBName) && GetDBName().empty()) return false;
  const ISSHConnectFrame* ssh = GetSSHConnectFrame();
  const ISSHTunnelSwitch* tunnel = GetSSHTunnelSwitch();
  if (ssh && tunnel && tunnel->GetUseSSHTunnel()) return ssh->CheckSettings();
  return true;
}

// Copies the connection of an existing database into the fields; null leaves them alone. The
// database name is not touched. With SSH disabled only the switch is set, and the SSH fields keep
// their text.
void TBaseConnectFrame::LoadFromDatabase(const TMetaDatabase* database) {
  if (!database) return;
  SetHost(database->GetHost());
  SetPort(database->GetPort());
  SetLogin(database->GetLogin());
  SetPassword(database->GetPassword());
  ISSHConnectFrame* ssh = GetSSHConnectFrame();
  ISSHTunnelSwitch* tunnel = GetSSHTunnelSwitch();
  const auto* settings = dynamic_cast<const ISSHTunnelSettings*>(database);
  if (!ssh || !tunnel || !settings) return;
  tunnel->SetUseSSHTunnel(settings->GetSSHEnabled());
  if (!settings->GetSSHEnabled()) return;
  ssh->SetHost(settings->GetSSHHost());
  ssh->SetPort(std::to_string(settings->GetSSHPort()));
  ssh->SetLogin(settings->GetSSHLogin());
  ssh->SetPassword(settings->GetSSHPassword());
  ssh->SetKeyAuth(settings->GetSSHUseKeyFile());
  ssh->SetPrivateKey(settings->GetSSHKeyFile());
}

// A value that can't be read leaves its field unchanged, since each setter runs only after a
// successful read. That keeps the defaults a frame starts with.
void TBaseConnectFrame::LoadSettings(const std::string& path) {
  if (TStringList* hosts = GetHostHistory()) RegLoadMRUList(hosts, path + "\\Hosts");
  std::string text;
  int number = 0;
  bool flag = false;
  using S = TConnectSetting;
  if (HasSetting(S::csHost) && RegReadString(path, "Host", text)) SetHost(text);
  if (HasSetting(S::csPort) && RegReadString(path, "Port", text)) SetPort(text);
  if (HasSetting(S::csLogin) && RegReadString(path, "Login", text)) SetLogin(text);
  if (HasSetting(S::csPassword) && RegReadString(path, "Password", text)) SetPassword(text);
  if (HasSetting(S::csDBName) && RegReadString(path, "DBName", text)) SetDBName(text);
  if (HasSetting(S::csConnectionTimeout) && RegReadInteger(path, "ConnectionTimeout", number))
    SetConnectionTimeout(number);
  if (HasSetting(S::csCommandTimeout) && RegReadInteger(path, "CommandTimeout", number)) SetCommandTimeout(number);
  if (HasSetting(S::csSpecAuth) && RegReadBool(path, "SpecAuth", flag)) SetSpecAuth(flag);
  if (HasSetting(S::csConnectAs) && RegReadString(path, "ConnectAs", text)) SetConnectAs(text);

  ISSHConnectFrame* ssh = GetSSHConnectFrame();
  ISSHTunnelSwitch* tunnel = GetSSHTunnelSwitch();
  if (!ssh || !tunnel) return;
  RegLoadMRUList(ssh->GetHostHistory(), path + "\\SSHHosts");
  // The switch is consulted as it stands now; SSHEnable is not read in this method. An override
  // that restores the switch has to do so before calling this one for the SSH values to load.
  if (!tunnel->GetUseSSHTunnel()) return;
  if (RegReadString(path, "SSHHost", text)) ssh->SetHost(text);
  if (RegReadString(path, "SSHPort", text)) ssh->SetPort(text);
  if (RegReadString(path, "SSHLogin", text)) ssh->SetLogin(text);
  // Only 1 selects key authentication, matching the 1 or 0 that SaveSettings writes; 2 would count
  // as password authentication.
  if (RegReadInteger(path, "SSHAuthType", number)) ssh->SetKeyAuth(number == 1);
  if (RegReadString(path, "SSHKey", text)) ssh->SetPrivateKey(text);
}

// Neither the database password nor the SSH password is written here.
void TBaseConnectFrame::SaveSettings(const std::string& path) {
  if (TStringList* hosts = GetHostHistory()) RegSaveMRUList(hosts, GetHost(), path + "\\Hosts", 10);
  using S = TConnectSetting;
  if (HasSetting(S::csHost)) RegWriteString(path, "Host", GetHost());
  if (HasSetting(S::csPort)) RegWriteString(path, "Port", GetPort());
  if (HasSetting(S::csLogin)) RegWriteString(path, "Login", GetLogin());
  if (HasSetting(S::csDBName)) RegWriteString(path, "DBName", GetStoredDBName());
  if (HasSetting(S::csConnectionTimeout)) RegWriteInteger(path, "ConnectionTimeout", GetConnectionTimeout());
  if (HasSetting(S::csCommandTimeout)) RegWriteInteger(path, "CommandTimeout", GetCommandTimeout());
  if (HasSetting(S::csSpecAuth)) RegWriteBool(path, "SpecAuth", GetSpecAuth());
  if (HasSetting(S::csConnectAs)) RegWriteString(path, "ConnectAs", GetConnectAs());

  ISSHConnectFrame* ssh = GetSSHConnectFrame();
  ISSHTunnelSwitch* tunnel = GetSSHTunnelSwitch();
  if (!ssh || !tunnel) return;
  RegSaveMRUList(ssh->GetHostHistory(), ssh->GetHost(), path + "\\SSHHosts", 10);
  RegWriteInteger(path, "SSHEnable", tunnel->GetUseSSHTunnel() ? 1 : 0);
  // With the tunnel off, the SSH details stored earlier stay in the registry, while the host list
  // and the switch have already been saved.
  if (!tunnel->GetUseSSHTunnel()) return;
  RegWriteString(path, "SSHHost", ssh->GetHost());
  RegWriteString(path, "SSHPort", ssh->GetPort());
  RegWriteString(path, "SSHLogin", ssh->GetLogin());
  RegWriteInteger(path, "SSHAuthType", ssh->GetKeyAuth() ? 1 : 0);
  RegWriteString(path, "SSHKey", ssh->GetPrivateKey());
}

// Does nothing until LoadDefaultSettings has set the path.
void TBaseConnectFrame::SaveDefaultSettings() {
  if (!FSettingsPath.empty()) SaveSettings(FSettingsPath);
}

// Joins base path and settings key with exactly one backslash added if needed: "Base" and "Base\"
// both give "Base\AccessConnection" for the Access frame. The setters would otherwise report each
// loaded value as a user's edit.
void TBaseConnectFrame::LoadDefaultSettings(const std::string& basePath) {
  FChangeLock = true;
  try {
    FSettingsPath = basePath;
    if (FSettingsPath.empty() || FSettingsPath.back() != '\\') FSettingsPath += '\\';
    FSettingsPath += GetSettingsKey();
    LoadSettings(FSettingsPath);
  } catch (...) {
    FChangeLock = false;
    UpdateActions();
    throw;
  }
  FChangeLock = false;
  UpdateActions();
}

TMyDestinationValues TBaseConnectFrame::ConnectionValues() const {
  TMyDestinationValues values;
  values.Host = GetHost();
  values.Port = GetPort();
  values.Login = GetLogin();
  values.Password = GetPassword();
  if (const ISSHTunnelSwitch* tunnel = GetSSHTunnelSwitch()) values.SSHEnable = tunnel->GetUseSSHTunnel();
  if (const ISSHConnectFrame* ssh = GetSSHConnectFrame()) {
    values.SSHHost = ssh->GetHost();
    values.SSHPort = ssh->GetPort();
    values.SSHLogin = ssh->GetLogin();
    values.SSHPassword = ssh->GetPassword();
    values.SSHPrivateKey = ssh->GetPrivateKey();
    values.SSHKeyAuth = ssh->GetKeyAuth();
  }
  return values;
}

// ApplyToDatabase and SettingsDiffer both pass these parts, so comparing covers the same settings
// as applying. Compression and database name are left out of both.
TDestinationParts TBaseConnectFrame::ConnectionParts() const {
  TDestinationParts parts;
  parts.SSH = GetSSHConnectFrame() && GetSSHTunnelSwitch();
  parts.Compression = false;
  parts.DBName = false;
  return parts;
}

void TBaseConnectFrame::ApplyToDatabase(TMetaDatabase* database) const {
  if (database) ApplyDestination(ConnectionValues(), *database, ConnectionParts());
}

// Sets only what is common to the core databases. Host, port and name are not set here, so an
// override has to add what its type needs, as TAccessConnectFrame does with the file name.
void TBaseConnectFrame::ApplyToCoreDatabase(TCoreDatabase* database) const {
  if (!database) return;
  database->Login = GetLogin();
  database->Password = GetPassword();
  const ISSHConnectFrame* ssh = GetSSHConnectFrame();
  const ISSHTunnelSwitch* tunnel = GetSSHTunnelSwitch();
  auto* core = dynamic_cast<ISSHCore*>(database);
  if (!ssh || !tunnel || !core) return;
  core->SetSSHEnabled(tunnel->GetUseSSHTunnel());
  if (!tunnel->GetUseSSHTunnel()) return;
  core->SetSSHHost(ssh->GetHost());
  core->SetSSHPort(ssh->GetPort());
  core->SetSSHLogin(ssh->GetLogin());
  core->SetSSHPassword(ssh->GetPassword());
  core->SetSSHUseKeyFile(ssh->GetKeyAuth());
  core->SetSSHKeyFile(ssh->GetPrivateKey());
}

bool TBaseConnectFrame::SettingsDiffer(const TMetaDatabase& database) const {
  return DestinationDiffers(ConnectionValues(), database, ConnectionParts());
}

// Both calls are virtual: the frame picks the type and then fills it in. The object is returned
// unconnected and belongs to the caller.
std::unique_ptr<TCoreDatabase> TBaseConnectFrame::CreateConfiguredDatabase() const {
  std::unique_ptr<TCoreDatabase> database = CreateDatabaseObject();
  ApplyToCoreDatabase(database.get());
  return database;
}

// The log line carries the settings key, as in "AccessConnection: text"; the user sees the text
// alone.
void TBaseConnectFrame::ShowFrameError(const std::string& text) const {
  TLog::Write(GetSettingsKey() + ": " + text);
  ShowErrorMessage(Q(text));
}

void TBaseConnectFrame::TestConnection() {
  try {
    std::unique_ptr<TCoreDatabase> database;
    bool connected = false;
    {
      THourglass hourglass;
      database = CreateConfiguredDatabase();
      ApplyToCoreDatabase(database.get());
      connected = database->Connect();
    }
    if (connected) ShowInfoMessage(Q(NamedText("sConnected", "Test connection succeeded!")));
  } catch (const std::exception& e) {
    ShowFrameError(NamedTextFmt("sConnectionFailedFmt", "Connection Failed:\r\n%s", std::string(e.what())));
  }
}

// Whatever happens while connecting, the list ends up with the create entry at index 0, followed
// by the names that were read. Errors are kept in a string and shown last.
void TBaseConnectFrame::FillDatabaseList(TStringList& list) {
  std::string error;
  {
    THourglass hourglass;
    list.Clear();
    std::unique_ptr<TCoreDatabase> database;
    try {
      database = CreateConfiguredDatabase();
      // Must come after the configuring step, which may set the name from the fields.
      database->SetName("");
      if (database->Connect()) database->GetDatabaseNames(list);
    } catch (const std::exception& e) {
      error = e.what();
    }
    list.Insert(0, GetCreateNewDatabaseText());
    // Null when creating or configuring the object threw.
    if (database) {
      try {
        if (database->GetConnected()) database->Disconnect();
      } catch (const std::exception&) {
        // The list is read; a connection that fails while closing is gone either way.
      }
    }
  }
  // The message has the normal cursor.
  if (!error.empty()) ShowFrameError(error);
}

// Cancelling puts previousName back, while an empty name or a failed creation clears the field.
// The new name is selected only after CreateDatabase has returned without an exception.
void TBaseConnectFrame::CreateNewDatabase(const std::string& previousName) {
  QString value;
  if (!InputQueryDlg(Q(NamedText("sCreateDatabase", "Create new database")),
                     Q(NamedText("sDatabaseName", "Database name")), value)) {
    SetDBName(previousName);
    return;
  }
  // Trimming comes before the test, so a name of blanks counts as empty and " sales " becomes
  // "sales".
  const std::string name = Trim(value.toStdString());
  if (name.empty()) {
    ShowErrorMessage(Q(NamedText("sDatabaseNameIsEmpty", "Database name can't be empty!")));
    SetDBName("");
    return;
  }
  try {
    THourglass hourglass;
    std::unique_ptr<TCoreDatabase> database = CreateConfiguredDatabase();
    // Replaces the name taken from the fields, which at this point need not be the one just
    // entered.
    database->SetName(name);
    database->CreateDatabase();
  } catch (const std::exception& e) {
    ShowFrameError(e.what());
    SetDBName("");
    return;
  }
  ShowInfoMessage(Q(NamedText("sDatabaseCreated", "New database has been successfully created.")));
  SetDBName(name);
}

// FillDatabaseList inserts this same text, so a selected entry can be recognised by comparing with
// it.
std::string TBaseConnectFrame::GetCreateNewDatabaseText() {
  return NamedText("sCreateNewDatabase", "<Create new database>");
}
