// What the MariaDB benchmarks of this folder share: the server they run against (from the
// command line or the test services), times, CPU and peak memory of this process, the mariadb
// client, and a destination database object.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MySQLMeta.h"
#include "Process.h"
#include "TestEnv.h"

namespace mybench {

struct Server {
  std::string Host = "127.0.0.1", User, Password;
  int Port = 3306;
};

// Takes a --host, --port, --user or --password argument into s; false for any other.
inline bool ServerArgument(Server& s, const std::string& name, const std::string& value) {
  if (name == "--host")
    s.Host = value;
  else if (name == "--port")
    s.Port = std::atoi(value.c_str());
  else if (name == "--user")
    s.User = value;
  else if (name == "--password")
    s.Password = value;
  else
    return false;
  return true;
}

// The test services' MariaDB server, for a run given no server of its own.
inline Server TestServer() {
  auto m = testenv::MariaDb();
  if (!m)
    throw Exception("no MariaDB server: start testsupport/services/mariadb.sh or pass --host --port --user --password");
  Server s;
  s.Host = m->Host, s.Port = m->Port, s.User = m->User, s.Password = m->Password;
  return s;
}

// The command line's pairs of a name and its value: the server's (ServerArgument), else those
// that `option` takes (answering true); raises on any other. The server of the test services
// when the command line names none.
inline Server ReadArguments(int argc, char** argv,
                            const std::function<bool(const std::string&, const std::string&)>& option) {
  Server server;
  bool given = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (ServerArgument(server, a, v))
      given = true;
    else if (!option(a, v))
      throw Exception("unknown argument " + a);
  }
  return given ? server : TestServer();
}

inline double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// CPU seconds (user + system) of this process, or of its children that have ended.
inline double CpuSeconds(int who = RUSAGE_SELF) {
  struct rusage ru {};
  getrusage(who, &ru);
  return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

inline long PeakRssKb() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Runs a client program of the server (mariadb, mariadb-dump) with the server's login; raises
// with its error output when it fails.
inline TProcessResult RunClient(const Server& s, const char* program, const std::vector<std::string>& extra,
                                const std::optional<std::string>& input) {
  std::vector<std::string> args = {
      "--default-character-set=utf8mb4", "-h", s.Host, "-P", std::to_string(s.Port), "-u", s.User};
  args.insert(args.end(), extra.begin(), extra.end());
  TProcessOptions opt;
  opt.Input = input;
  opt.ExtraEnv = {"MYSQL_PWD=" + s.Password};
  TProcessResult r = RunProcess(program, args, opt);
  if (r.ExitCode != 0) throw Exception(std::string(program) + " failed: " + r.Errors);
  return r;
}

// The ODBC connection string of the server's database through the MariaDB driver.
inline std::string SourceConnectString(const Server& s, const std::string& database) {
  return "Driver=MariaDB Unicode;Server=" + s.Host + ";Port=" + std::to_string(s.Port) + ";UID=" + s.User +
         ";PWD=" + s.Password + ";Database=" + database + ";";
}

// A destination database object on the server's schema, not yet connected, without transactions.
inline std::unique_ptr<TMyDatabase> Destination(const Server& s, const std::string& schema) {
  auto db = std::make_unique<TMyDatabase>();
  db->UseTransactions = false;
  db->SetHost(s.Host);
  db->SetPort(std::to_string(s.Port));
  db->SetLogin(s.User);
  db->SetPassword(s.Password);
  db->SetName(schema);
  return db;
}

}  // namespace mybench
