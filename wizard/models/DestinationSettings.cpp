/*
 * Moves connection values into a database object and compares them with what it already holds.
 * Both directions pick the optional settings by the same TDestinationParts, and both find out by
 * dynamic_cast whether the database takes tunnel settings. Values should be compared with the
 * parts they were applied with, or settings that were never stored count as differences.
 */
#include "DestinationSettings.h"

#include <cstdint>

#include "BaseMetaDatabase.h"
#include "MySQLMeta.h"
#include "SSHTunnels.h"
#include "TextUtils.h"

int DestinationSSHPort(const std::string& text) {
  int64_t port = 0;
  // Parsed as 64 bits so that 2147483648 is still read as a number and refused here, instead of
  // overflowing the int returned below.
  if (!TryStrToInt64(Trim(text), port) || port < 0 || port > 2147483647)
    throw EConvertError("'" + text + "' is not a valid SSH port");
  return static_cast<int>(port);
}

void ApplyDestination(const TMyDestinationValues& values, TMetaDatabase& database, const TDestinationParts& parts) {
  // Null when the tunnel does not count or the database takes no tunnel settings; the port text is
  // then not parsed at all.
  auto* ssh = parts.SSH ? dynamic_cast<ISSHTunnelSettings*>(&database) : nullptr;
  // A bad port leaves the database as it was.
  const int sshPort = ssh && values.SSHEnable ? DestinationSSHPort(values.SSHPort) : 0;
  database.SetHost(values.Host);
  database.SetPort(values.Port);
  database.SetLogin(values.Login);
  database.SetPassword(values.Password);
  if (ssh) {
    ssh->SetSSHEnabled(values.SSHEnable);
    if (values.SSHEnable) {
      ssh->SetSSHHost(values.SSHHost);
      ssh->SetSSHPort(sshPort);
      ssh->SetSSHLogin(values.SSHLogin);
      ssh->SetSSHPassword(values.SSHPassword);
      ssh->SetSSHUseKeyFile(values.SSHKeyAuth);
      ssh->SetSSHKeyFile(values.SSHPrivateKey);
    }
  }
  if (auto* my = parts.Compression ? dynamic_cast<TMyDatabase*>(&database) : nullptr)
    my->SetCompress(values.CompressData);
  if (parts.DBName) database.SetName(values.DBName);
}

bool DestinationDiffers(const TMyDestinationValues& values, const TMetaDatabase& database,
                        const TDestinationParts& parts) {
  if (database.GetHost() != values.Host || database.GetPort() != values.Port || database.GetLogin() != values.Login ||
      database.GetPassword() != values.Password)
    return true;
  if (parts.DBName && database.GetName() != values.DBName) return true;
  const auto* ssh = parts.SSH ? dynamic_cast<const ISSHTunnelSettings*>(&database) : nullptr;
  if (!ssh) return false;
  if (ssh->GetSSHEnabled() != values.SSHEnable) return true;
  // The switches are equal by now, so off here means off on both sides.
  if (!values.SSHEnable) return false;
  // The port is compared as text: a stored 2222 gives "2222", which differs from " 2222" although
  // applying that text would store the same number.
  return ssh->GetSSHHost() != values.SSHHost || std::to_string(ssh->GetSSHPort()) != values.SSHPort ||
         ssh->GetSSHLogin() != values.SSHLogin || ssh->GetSSHPassword() != values.SSHPassword ||
         ssh->GetSSHUseKeyFile() != values.SSHKeyAuth || ssh->GetSSHKeyFile() != values.SSHPrivateKey;
}
