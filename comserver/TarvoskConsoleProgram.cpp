/*
 * Fits the general console runner to a MySQL destination. The constructor installs the constants
 * and the global engine, CreateOptions supplies the options, and AssignDestination adds the
 * project's MySQL and SSH settings to the inherited ones.
 */
#include "TarvoskConsoleProgram.h"

#include "MyAppConsts.h"
#include "MyEngine.h"
#include "MyProfileClasses.h"
#include "MySQLMeta.h"

namespace {
// The integer of a port text; raises EConvertError naming the text.
int32_t PortNumber(const std::string& text) {
  std::size_t used = 0;
  long value = -1;
  try {
    value = std::stol(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // The whole text must have been read: "22x" stops after 2 of 3 characters and is refused. For an
  // empty text used equals the size, 0, and only the initial -1 refuses it.
  if (used != text.size() || value < 0 || value > 65535)
    throw EConvertError("'" + text + "' is not a valid SSH port number");
  return static_cast<int32_t>(value);
}
}  // namespace

TTarvoskConsoleProgram::TTarvoskConsoleProgram() {
  SetAppConstsClass(&TMyAppConsts::Instance());
  // The engine is shared by the whole process, so programs made on several threads take turns
  // installing it.
  std::lock_guard<std::mutex> guard(TargetEngineLock());
  InitMyEngine();
}

std::unique_ptr<TBaseOptions> TTarvoskConsoleProgram::CreateOptions() {
  return std::make_unique<TMyOptions>();
}

void TTarvoskConsoleProgram::AssignDestination(TMetaDatabase& dest, const TDestConnectionInfo& info) {
  TMigrateConsoleProgram::AssignDestination(dest, info);
  auto* my = dynamic_cast<TMyDatabase*>(&dest);
  if (!my) RaiseConsoleError("The destination database is not a MySQL database (" + dest.ClassName() + ")");
  const auto* myInfo = dynamic_cast<const TMyDestConnectionInfo*>(&info);
  if (!myInfo) RaiseConsoleError("The project's destination is not a MySQL connection (" + info.ClassName() + ")");
  // Empty: the connection takes utf8mb4 (falling back to utf8 on servers without it), so
  // that characters outside the Basic Multilingual Plane arrive intact.
  my->ClientCharset.clear();
  my->SetCompress(myInfo->CompressData);
  my->UseQuotes = true;
  my->DBConnectionType = myInfo->SSHEnable ? TDBConnectionType::dbctSSH : TDBConnectionType::dbctDirect;
  my->SSHLogin = myInfo->SSHLogin;
  my->SSHPassword = myInfo->SSHPassword;
  my->SSHHost = myInfo->SSHHost;
  // An empty port keeps the value the database already has; PortNumber would raise an error for
  // it.
  if (!myInfo->SSHPort.empty()) my->SSHPort = PortNumber(myInfo->SSHPort);
  my->SSHKeyFile = myInfo->SSHPrivateKey;
  my->SSHUseKeyFile = myInfo->SSHKeyAuth;
}
