#pragma once
// Test helpers (header only): running the real Tarvosk_capp in a scratch folder with a
// private home and ODBC registry, the sample source database, project files, and the
// MariaDB test server through the mariadb client.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "Folders.h"
#include "Process.h"
#include "TestEnv.h"

namespace capptest {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

inline std::string ProgramPath() {
  return testenv::BuildDir() + "/comserver/capp/Tarvosk_capp";
}

inline std::string SqliteDriver() {
  for (const char* d : {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so",
                        "/usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so", "/usr/lib/odbc/libsqlite3odbc.so"})
    if (FileExists(d)) return d;
  return {};
}

// A scratch folder for one run: home, ODBC registry (driver SQLite3) and files.
class TRunFolder {
 public:
  TRunFolder() : Dir(testenv::MakeTempDir("capp")) {
    ForceDirectories(Dir + "/home");
    WriteFile(Dir + "/odbcinst.ini", "[SQLite3]\nDriver=" + SqliteDriver() + "\n");
    WriteFile(Dir + "/odbc.ini", "");
  }

  std::string Path(const std::string& name) const { return Dir + "/" + name; }

  void AddDsn(const std::string& name, const std::string& databaseFile) const {
    std::ofstream(Dir + "/odbc.ini", std::ios::app)
        << "[" << name << "]\nDriver=SQLite3\nDatabase=" << databaseFile << "\n\n";
  }

  // A SQLite file built from the SQL text.
  std::string MakeSqlite(const std::string& name, const std::string& sql) const {
    const std::string file = Path(name);
    TProcessOptions o;
    o.Input = sql;
    const TProcessResult r = RunProcess("sqlite3", {file}, o);
    EXPECT_EQ(r.ExitCode, 0) << r.Errors;
    return file;
  }

  std::vector<std::string> Env() const {
    return {"HOME=" + Dir + "/home", "XDG_CONFIG_HOME=" + Dir + "/home/.config", "ODBCSYSINI=" + Dir,
            "ODBCINSTINI=odbcinst.ini", "ODBCINI=" + Dir + "/odbc.ini"};
  }

  TProcessResult Run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) const {
    TProcessOptions o;
    o.WorkingDir = Dir;
    o.ExtraEnv = Env();
    o.ExtraEnv.insert(o.ExtraEnv.end(), extraEnv.begin(), extraEnv.end());
    return RunProcess(ProgramPath(), args, o);
  }

  std::string Dir;
};

// The shipped sample project, with the destination settings given.
inline std::string SampleProject(const std::string& host, int port, const std::string& login,
                                 const std::string& password, const std::string& database, const std::string& dsn) {
  std::string xml = ReadFile(testenv::SourceDir() + "/sample/sample-project.xml");
  xml = Replace(xml, "<Host>127.0.0.1</Host>", "<Host>" + host + "</Host>");
  xml = Replace(xml, "<Port>3306</Port>", "<Port>" + std::to_string(port) + "</Port>");
  xml = Replace(xml, "<Login>tarvosk</Login>", "<Login>" + login + "</Login>");
  // A plain value is read as it stands.
  xml = std::regex_replace(xml, std::regex("<Password>[^<]*</Password>"), "<Password>" + password + "</Password>");
  xml = Replace(xml, "<DBName>tarvosk_sample</DBName>", "<DBName>" + database + "</DBName>");
  xml = Replace(xml, "<DBName>TarvoskSample</DBName>", "<DBName>" + dsn + "</DBName>");
  return xml;
}

// One more table for the sample: 40 rows (a run prints 20 dots for it), row 7 with a
// character outside the Basic Multilingual Plane. The SQLite text, the target table and
// the project with the table added to its list.
inline std::string NumbersSourceSql() {
  std::string numbers = "CREATE TABLE numbers (n INTEGER PRIMARY KEY, word VARCHAR(20));\n";
  for (int i = 1; i <= 40; ++i)
    numbers += "INSERT INTO numbers VALUES (" + std::to_string(i) + ", '" + (i == 7 ? "seven 🎲" : "n") + "');\n";
  return numbers;
}

inline const char* NumbersTargetSql() {
  return "CREATE TABLE numbers (n INT PRIMARY KEY, word VARCHAR(20)) CHARACTER SET utf8mb4;";
}

inline std::string WithNumbersTable(const std::string& projectXml) {
  return Replace(projectXml, "  </ImportTableList>",
                 "    <item4>\r\n      <Imported>True</Imported>\r\n      <SourceTable>numbers</SourceTable>\r\n"
                 "      <DestTable>numbers</DestTable>\r\n      <DataImportMode>dimInsertAll</DataImportMode>\r\n"
                 "      <Fields>\r\n        <item0>\r\n          <SourceField>n</SourceField>\r\n"
                 "          <DestField>n</DestField>\r\n        </item0>\r\n        <item1>\r\n"
                 "          <SourceField>word</SourceField>\r\n          <DestField>word</DestField>\r\n"
                 "        </item1>\r\n      </Fields>\r\n    </item4>\r\n  </ImportTableList>");
}

// Statements of a destination user script that the server refuses, echoing the password
// in its error with no key word before it: on one line, across lines, behind a comment and
// after a character set introducer. Each fails; none changes a user.
inline const char* const kEchoedPassword = "s3cr3tP4ss";
inline std::vector<std::string> EchoedPasswordScript() {
  return {"SET PASSWORD = = 's3cr3tP4ss';", "ALTER USER tv_nobody IDENTIFIED BY", "= _utf8mb4's3cr3tP4ss';",
          "CREATE USER tv_nobody IDENTIFIED BY /*c*/ = 's3cr3tP4ss';"};
}
// The project with these lines as its destination's script before the copy.
inline std::string WithDestinationScript(const std::string& projectXml, const std::vector<std::string>& lines) {
  std::string items;
  for (size_t i = 0; i < lines.size(); ++i)
    items += "        <item" + std::to_string(i) + ">" + lines[i] + "</item" + std::to_string(i) + ">\r\n";
  return std::regex_replace(projectXml, std::regex("(<DestDB>\\s*<BeforeImport>)(\\s*)"), "$1\r\n" + items + "      ");
}

// Run texts without what differs from run to run: the start time and the time taken.
inline std::string NormalRunText(const std::string& text) {
  std::string t = std::regex_replace(text, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d: Import started)"),
                                     "<time>: Import started");
  return std::regex_replace(t, std::regex(R"(Total time: [^\r\n]*)"), "Total time: <t>");
}

// The console's output without its lines of progress dots.
inline std::string WithoutDots(const std::string& out) {
  return std::regex_replace(out, std::regex(R"((^|\n)\.+\n)"), "$1");
}

// A loopback port nobody listens on (taken from the system and closed again).
inline int ClosedPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

// Runs SQL through the mariadb client on the test server; the output in batch form.
inline std::string MariaDbQuery(const testenv::MariaDbSettings& db, const std::string& sql,
                                const std::string& database = {}) {
  std::vector<std::string> args = {"--no-defaults",
                                   "--protocol=tcp",
                                   "-h",
                                   db.Host,
                                   "-P",
                                   std::to_string(db.Port),
                                   "-u",
                                   db.User,
                                   "--default-character-set=utf8mb4",
                                   "-N",
                                   "-B",
                                   "-r"};
  if (!database.empty()) args.push_back(database);
  TProcessOptions o;
  o.Input = sql;
  o.ExtraEnv = {"MYSQL_PWD=" + db.Password};
  const TProcessResult r = RunProcess("mariadb", args, o);
  EXPECT_EQ(r.ExitCode, 0) << r.Errors << "\n" << sql;
  return r.Output;
}

// A fresh database on the test server with the sample's target tables and the numbers
// table, and the sample project (numbers table included) into it, written to the file.
inline void MakeSampleTarget(const testenv::MariaDbSettings& db, const std::string& database,
                             const std::string& projectFile) {
  MariaDbQuery(db, Replace(ReadFile(testenv::SourceDir() + "/sample/sample-target.sql"), "tarvosk_sample", database));
  MariaDbQuery(db, NumbersTargetSql(), database);
  WriteFile(projectFile,
            WithNumbersTable(SampleProject(db.Host, db.Port, db.User, db.Password, database, "TarvoskSample")));
}

}  // namespace capptest
