#pragma once
// The MySQL wizard's share of a project, free of widgets: the destination connection (the
// connection frame and its SSH tunnel keep their values in their widgets; the window copies
// them into TMyDestinationValues and back), the script file's character set and server
// version, and the foreign key checks. UI thread only.
#include <string>

#include "MigrationProjectMapping.h"

class TMyProjectInfo;

struct TMyDestinationValues {
  std::string Host, Port, Login, Password, DBName;
  bool CompressData = false;
  bool SSHEnable = false;
  std::string SSHHost, SSHPort, SSHLogin, SSHPassword, SSHPrivateKey;
  bool SSHKeyAuth = false;
};

void SaveMyPagesToProject(const TMigrationPageModels& pages, const TMyDestinationValues& destination,
                          TMyProjectInfo& project);
// The destination's values for the connection frame; a stored file character set the list
// offers is chosen, another keeps the choice.
TMyDestinationValues LoadMyPagesFromProject(const TMigrationPageModels& pages, const TMyProjectInfo& project);
