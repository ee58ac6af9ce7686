// Prints the MySQL database script of a saved project: connects the project's source, reads
// its catalogue, converts the tables the project copies with the default data type map and
// naming rules, puts the project's table and column names on them and writes the script the
// target-schema pages of the wizard show (CREATE DATABASE, USE, DROP TABLE, CREATE TABLE,
// foreign keys). The script is written for the server version given with --server-version,
// else for the version of the project's destination server when it answers, else for every
// server from MySQL 5.7 and MariaDB 10.2 on; its first comment says which.
// Usage: dbscript PROJECT [-o FILE] [--server-version VERSION]
//   (exit 0 when written, 1 on failure, 2 on a wrong call)
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "CoreMetaConvertor.h"
#include "Exception.h"
#include "LogFunx.h"
#include "MyEngine.h"
#include "MyProjectScript.h"
#include "MySQLDBConvertor.h"
#include "MySQLMeta.h"
#include "MySQLTables.h"
#include "ProfileClasses.h"
#include "SQLScriptComment.h"
#include "StringList.h"

namespace {

int Usage() {
  std::cerr << "Usage: dbscript PROJECT [-o FILE] [--server-version VERSION]\n"
               "  PROJECT  - project file\n"
               "  -o FILE  - write the script to FILE instead of standard output\n"
               "  --server-version VERSION - write the script for this MySQL or MariaDB version\n"
               "             (8.0.36, 10.11.6-MariaDB) instead of the project's destination server's\n";
  return 2;
}

// The script's tables whose text compares trailing blanks as the source does on the newer
// servers only (the comment before each names its keys).
bool NeedsNoPadServers(const TMyDatabase& target, int32_t version) {
  for (int i = 0; i < target.MyTables().Count(); ++i)
    if (!MyTrailingBlanksNote(*target.MyTables().GetItem(i), version).empty()) return true;
  return false;
}

// A server version as the servers write it: two or three numbers, then suffixes that the
// servers and their builds add ("-MariaDB", "-log", a distribution's build such as
// "-0+deb12u1" or "-1:10.11.6+maria~deb12"). Nothing else, since the version goes into the
// script's first line.
bool IsServerVersionText(const std::string& text) {
  static const std::regex version(
      R"([0-9]{1,3}\.[0-9]{1,3}(\.[0-9]{1,3})?)"
      R"((-(MariaDB|log|debug|valgrind|embedded|community|enterprise|commercial|standard|alpha|beta|gamma|rc|dmr))"
      R"(|-[0-9][0-9A-Za-z.+~:]*)*)",
      std::regex::icase);
  return text.size() <= 80 && std::regex_match(text, version);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string projectFile, outputFile, serverVersion;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size())
      outputFile = args[++i];
    else if (args[i] == "--server-version" && i + 1 < args.size())
      serverVersion = args[++i];
    else if (args[i].rfind("--server-version=", 0) == 0)
      serverVersion = args[i].substr(17);
    else if (projectFile.empty() && !args[i].empty() && args[i][0] != '-')
      projectFile = args[i];
    else
      return Usage();
  }
  if (projectFile.empty()) return Usage();
  if (!serverVersion.empty() && (!IsServerVersionText(serverVersion) || MySQLVersionToInt(serverVersion) < 32300)) {
    std::cerr << "dbscript: '" << serverVersion
              << "' is no MySQL or MariaDB server version (such as 8.0.36 or 10.11.6-MariaDB)\n";
    return 2;
  }
  TMyEngine& engine = InitMyEngine();
  int result = 1;
  try {
    std::unique_ptr<TProjectInfo> project = engine.CreateProjectInfo();
    project->LoadFromFile(projectFile);
    if (project->SourceDatabase().DBName.empty())
      throw Exception("The project " + projectFile + " names no source database");
    if (project->DestinationDatabase().DBName.empty())
      throw Exception("The project " + projectFile + " names no destination database");
    auto& target = dynamic_cast<TMyDatabase&>(*engine.NewDatabase());
    try {
      std::string header;
      bool known = true;
      if (!serverVersion.empty()) {
        header = SQLScriptComment("Database script for MySQL server version " + serverVersion + " (as given)");
      } else {
        std::string failure;
        serverVersion = ReadDestinationServerVersion(*project, failure);
        if (!serverVersion.empty()) {
          header = SQLScriptComment("Database script for the project's destination server, version " + serverVersion);
        } else {
          known = false;
          serverVersion = kDefaultScriptServerVersion;
          header = SQLScriptComment(
              "Database script for MySQL 5.7 and later and MariaDB 10.2 and later: the project's destination "
              "server was not reached (" +
              failure + ")");
          std::cerr << "dbscript: the project's destination server was not reached (" << failure
                    << "); the script is written for MySQL 5.7 and later and MariaDB 10.2 and later\n";
        }
      }
      target.AssumeServerVersion(serverVersion);
      std::unique_ptr<TCoreDBConvertor> convertor = engine.CreateDBConvertor();
      TStringList lines;
      BuildProjectDatabaseScript(*project, *convertor, target, lines);
      std::string text = header + "\n";
      if (!known && NeedsNoPadServers(target, target.ServerVersion()))
        text += SQLScriptComment(
                    "Some tables' keys tell apart texts that differ only by trailing blanks, as the source does, on "
                    "MySQL 8.0.17 and later and MariaDB 10.2.2 and later only; the comment before each such table "
                    "names them.") +
                "\n";
      for (int i = 0; i < lines.Count(); ++i) text += lines[i] + "\n";
      if (outputFile.empty()) {
        std::cout << text << std::flush;
        if (!std::cout) throw Exception("Cannot write the script to the standard output");
      } else {
        std::ofstream out(outputFile, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) throw Exception("Cannot write the script to " + outputFile);
      }
      result = 0;
    } catch (...) {
      engine.ReleaseDatabase(&target);
      throw;
    }
    engine.ReleaseDatabase(&target);
  } catch (const std::exception& e) {
    std::cerr << "dbscript: " << MaskPasswords(e.what()) << "\n";
    result = 1;
  }
  DoneMyEngine();
  return result;
}
