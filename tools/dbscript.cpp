// Prints the MySQL database script of a saved project: connects the project's source, reads
// its catalogue, converts the tables the project copies with the default data type map and
// naming rules, puts the project's table and column names on them and writes the script the
// target-schema pages of the wizard show (CREATE DATABASE, USE, DROP TABLE, CREATE TABLE,
// foreign keys), for MySQL 5.7 and later and MariaDB 10.2 and later.
// Usage: dbscript PROJECT [-o FILE]   (exit 0 when written, 1 on failure, 2 on a wrong call)
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CoreMetaConvertor.h"
#include "Exception.h"
#include "LogFunx.h"
#include "MyEngine.h"
#include "MyProjectScript.h"
#include "MySQLMeta.h"
#include "ProfileClasses.h"
#include "StringList.h"

namespace {

int Usage() {
  std::cerr << "Usage: dbscript PROJECT [-o FILE]\n"
               "  PROJECT  - project file\n"
               "  -o FILE  - write the script to FILE instead of standard output\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string projectFile, outputFile;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size())
      outputFile = args[++i];
    else if (projectFile.empty() && !args[i].empty() && args[i][0] != '-')
      projectFile = args[i];
    else
      return Usage();
  }
  if (projectFile.empty()) return Usage();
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
      target.AssumeServerVersion(kDefaultScriptServerVersion);
      std::unique_ptr<TCoreDBConvertor> convertor = engine.CreateDBConvertor();
      TStringList lines;
      BuildProjectDatabaseScript(*project, *convertor, target, lines);
      std::string text;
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
