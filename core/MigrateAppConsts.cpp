#include "MigrateAppConsts.h"

#include "TextUtils.h"

namespace {
std::string DoubleQuoted(const std::string& s) {
  return "\"" + StringReplace(s, "\"", "\"\"") + "\"";
}
}  // namespace

std::vector<std::string> TMigrateAppConsts::BuildConsoleArguments(const std::string& projectFile, bool useLog,
                                                                  const std::string& logFile, bool openLog) const {
  std::vector<std::string> args{projectFile};
  if (useLog) {
    args.push_back("-log=" + logFile);
    if (openLog) args.push_back("/O");
  }
  return args;
}

std::string TMigrateAppConsts::BuildConsoleCommandLine(const std::string& projectFile, bool useLog,
                                                       const std::string& logFile, bool openLog) const {
  std::string line = DoubleQuoted(projectFile);
  if (useLog) {
    line += " -log=" + DoubleQuoted(logFile);
    if (openLog) line += " /O";
  }
  return line;
}
