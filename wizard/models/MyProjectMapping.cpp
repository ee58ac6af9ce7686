/*
 * Copies the MySQL settings between the wizard and a project object, in memory only; reading or
 * writing the project file is the caller's step. Saving takes the connection from a plain value
 * struct and the other choices from the page models. Loading returns the connection as such a
 * struct and writes the other choices straight into the pages.
 */
#include "MyProjectMapping.h"

#include <algorithm>

#include "MyProfileClasses.h"
#include "MySQLCommon.h"

void SaveMyPagesToProject(const TMigrationPageModels& pages, const TMyDestinationValues& destination,
                          TMyProjectInfo& project) {
  TMyDestConnectionInfo& dest = project.GetMyDestinationDatabase();
  dest.Host = destination.Host;
  dest.Port = destination.Port;
  dest.Login = destination.Login;
  dest.Password = destination.Password;
  dest.DBName = destination.DBName;
  dest.CompressData = destination.CompressData;
  dest.SSHEnable = destination.SSHEnable;
  dest.SSHHost = destination.SSHHost;
  dest.SSHPort = destination.SSHPort;
  dest.SSHLogin = destination.SSHLogin;
  dest.SSHPassword = destination.SSHPassword;
  dest.SSHPrivateKey = destination.SSHPrivateKey;
  dest.SSHKeyAuth = destination.SSHKeyAuth;
  // The page holds the charset's display name while the project keeps the bare name, such as
  // "latin1"; loading converts it back.
  project.GetMyDestSQLScript().FileCharset = ExtractMyCharsetName(pages.TransferType.FileCharset);
  project.GetMyDestSQLScript().ServerVersion = pages.TransferType.ServerVersion;
  project.GetMyDataOptions().DisableForeignKeyChecks = pages.DataOptions.DisableForeignKeyChecks;
}

TMyDestinationValues LoadMyPagesFromProject(const TMigrationPageModels& pages, const TMyProjectInfo& project) {
  const TMyDestConnectionInfo& dest = project.GetMyDestinationDatabase();
  TMyDestinationValues values;
  values.Host = dest.Host;
  values.Port = dest.Port;
  values.Login = dest.Login;
  values.Password = dest.Password;
  values.DBName = dest.DBName;
  values.CompressData = dest.CompressData;
  values.SSHEnable = dest.SSHEnable;
  values.SSHHost = dest.SSHHost;
  values.SSHPort = dest.SSHPort;
  values.SSHLogin = dest.SSHLogin;
  values.SSHPassword = dest.SSHPassword;
  values.SSHPrivateKey = dest.SSHPrivateKey;
  values.SSHKeyAuth = dest.SSHKeyAuth;

  // `pages` is const but holds references, so the assignments below change the caller's page
  // models.
  TTransferTypePageModel& transfer = pages.TransferType;
  if (const std::string& charset = project.GetMyDestSQLScript().FileCharset; !charset.empty()) {
    const std::string shown = GetMyCharsetDisplayName(charset);
    // FileCharsets must be filled before loading: with an empty list no stored charset matches and
    // the page keeps its current choice.
    if (std::find(transfer.FileCharsets.begin(), transfer.FileCharsets.end(), shown) != transfer.FileCharsets.end())
      transfer.FileCharset = shown;
  }
  pages.DataOptions.DisableForeignKeyChecks = project.GetMyDataOptions().DisableForeignKeyChecks;
  return values;
}
