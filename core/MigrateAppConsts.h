#pragma once
// What both migration programs share: the command line that runs a saved project with the
// console program, and project support. Immutable; any thread.
#include "BaseAppConsts.h"

class TMigrateAppConsts : public TBaseAppConsts {
 public:
  // The project file; with useLog "-log=" + the log file, and with openLog too "/O".
  // openLog without useLog is ignored.
  std::vector<std::string> BuildConsoleArguments(const std::string& projectFile, bool useLog,
                                                 const std::string& logFile, bool openLog) const override;
  // The same as text: the project file in double quotes (inner double quotes doubled), then
  // " -log=" and the quoted log file, then " /O".
  std::string BuildConsoleCommandLine(const std::string& projectFile, bool useLog, const std::string& logFile,
                                      bool openLog) const override;
  bool SupportsProjects() const override { return true; }
};
