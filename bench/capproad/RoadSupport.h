#pragma once
// What the road benchmarks share: the server to copy into, a program started as a process
// and measured (wall time, CPU time, peak resident memory), the mariadb client, SQLite
// statements and the private ODBC data source of a SQLite file.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "BaseImportEngine.h"
#include "Exception.h"
#include "MyEngine.h"
#include "MyProfileClasses.h"
#include "MySQLMeta.h"
#include "ODBCMeta.h"
#include "Process.h"
#include "TestEnv.h"

extern char** environ;

namespace road {

struct Server {
  std::string Host = "127.0.0.1", User, Password;
  int Port = 3306;
};

struct Measured {
  double Wall = 0, Cpu = 0;  // seconds
  long PeakRssKb = 0;
  int ExitCode = -1;
};

inline double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

inline void Check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    throw Exception(std::string(what) + ": " + sqlite3_errmsg(db));
}

inline void SqliteExec(sqlite3* db, const std::string& sql) {
  Check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, "sqlite");
}

// Starts the program with the environment plus extra, standard input from inputFile (or
// /dev/null) and both outputs into outputFile; waits and measures it.
inline Measured RunMeasured(const std::string& program, const std::vector<std::string>& args,
                            const std::vector<std::string>& extraEnv, const std::string& inputFile,
                            const std::string& outputFile) {
  std::vector<std::string> argStore = {program};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
  envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) throw Exception("fork failed");
  if (pid == 0) {
    const int in = ::open(inputFile.empty() ? "/dev/null" : inputFile.c_str(), O_RDONLY);
    const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  struct rusage ru {};
  if (wait4(pid, &status, 0, &ru) != pid) throw Exception("wait4 failed");
  Measured m;
  m.Wall = Seconds(t0);
  m.Cpu = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  m.PeakRssKb = ru.ru_maxrss;
  m.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return m;
}

inline std::string ReadText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> ClientArgs(const Server& s) {
  return {"--no-defaults", "--default-character-set=utf8mb4", "-h", s.Host, "-P", std::to_string(s.Port), "-u", s.User};
}

inline TProcessResult Client(const Server& s, const std::vector<std::string>& extra,
                             const std::optional<std::string>& input = std::nullopt) {
  std::vector<std::string> args = ClientArgs(s);
  args.insert(args.end(), extra.begin(), extra.end());
  TProcessOptions opt;
  opt.ExtraEnv = {"MYSQL_PWD=" + s.Password};
  opt.Input = input;
  TProcessResult r = RunProcess("mariadb", args, opt);
  if (r.ExitCode != 0) throw Exception("mariadb client failed: " + r.Errors);
  return r;
}

// Takes an argument --host, --port, --user or --password with its value into given; false
// for another argument.
inline bool ServerArgument(const std::string& a, const std::string& v, Server& given, bool& isGiven) {
  if (a == "--host")
    given.Host = v;
  else if (a == "--port")
    given.Port = std::atoi(v.c_str());
  else if (a == "--user")
    given.User = v;
  else if (a == "--password")
    given.Password = v;
  else
    return false;
  isGiven = true;
  return true;
}

// The project reads the ODBC data source dsn and copies into the database schema of the server.
inline void FillSourceAndDestination(TMyProjectInfo& p, const Server& s, const std::string& dsn,
                                     const std::string& schema) {
  p.SourceDatabase().ConnectionType = "ODBC";
  p.SourceDatabase().DBName = dsn;
  auto& d = p.GetMyDestinationDatabase();
  d.Host = s.Host;
  d.Port = std::to_string(s.Port);
  d.Login = s.User;
  d.Password = s.Password;
  d.DBName = schema;
}

// Writes the project's rows from the data source as the script file, for a MariaDB 10.11
// destination database of that name.
inline void WriteScriptFile(TMyProjectInfo& p, const std::string& dsn, const std::string& schema,
                            const std::string& file) {
  p.ScriptMode = true;
  p.DestSQLScript().FileName = file;
  TODBCDatabase source;
  source.SetName(dsn);
  if (!source.Connect()) throw Exception("cannot open the data source " + dsn);
  TMyDatabase model;
  model.SetName(schema);
  model.AssumeServerVersion("10.11.6-MariaDB");
  auto engine = GetGlobalEngine()->CreateImportEngine();
  engine->DestDatabase = &model;
  engine->SourceDatabase = &source;
  engine->ProjectInfo = &p;
  engine->Execute();
  if (engine->ResultState != TImportState::isCompleted) throw Exception("script run failed: " + engine->ResultText);
}

// The server of --host --port --user --password, else the test server of TV_SERVICES_DIR.
inline Server FindServer(const Server& given, bool isGiven) {
  if (isGiven) return given;
  auto m = testenv::MariaDb();
  if (!m)
    throw Exception("no MariaDB server: start testsupport/services/mariadb.sh or pass --host --port --user --password");
  Server s;
  s.Host = m->Host, s.Port = m->Port, s.User = m->User, s.Password = m->Password;
  return s;
}

// A data source as a user registers it, the driver and the file and nothing else, in
// private ini files of dir; the environment that names them (also set in this process).
inline std::vector<std::string> RegisterSqliteSource(const std::string& dir, const std::string& dsn,
                                                     const std::string& dbFile) {
  const std::string driver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
  std::ofstream(dir + "/odbcinst.ini") << "[SQLite3]\nDriver=" << driver << "\n";
  std::ofstream(dir + "/odbc.ini") << "[" << dsn << "]\nDriver=SQLite3\nDatabase=" << dbFile << "\n";
  const std::vector<std::string> env = {"ODBCSYSINI=" + dir, "ODBCINSTINI=odbcinst.ini", "ODBCINI=" + dir + "/odbc.ini",
                                        "HOME=" + dir + "/home", "XDG_CONFIG_HOME=" + dir + "/home/.config"};
  for (const std::string& e : env) {
    const size_t equals = e.find('=');
    setenv(e.substr(0, equals).c_str(), e.c_str() + equals + 1, 1);
  }
  return env;
}

// Seven columns: integer key, integer, float, short text with quotes and non-ASCII
// characters, exact decimal, date, longer text.
inline void Generate(const std::string& dbFile, long rows) {
  sqlite3* db = nullptr;
  Check(sqlite3_open(dbFile.c_str(), &db), db, "open");
  Check(sqlite3_exec(db,
                     "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; CREATE TABLE src (id INTEGER PRIMARY KEY, "
                     "qty INTEGER, price REAL, name VARCHAR(64), amount NUMERIC(12,2), d DATE, note TEXT); BEGIN",
                     nullptr, nullptr, nullptr),
        db, "create");
  sqlite3_stmt* st = nullptr;
  Check(sqlite3_prepare_v2(db, "INSERT INTO src VALUES (?,?,?,?,?,?,?)", -1, &st, nullptr), db, "prepare");
  for (long i = 1; i <= rows; ++i) {
    const std::string name = "name " + std::to_string(i) + " O'Neil ü€";
    char amount[32], date[16];
    std::snprintf(amount, sizeof amount, "%ld.%02ld", i / 100, i % 100);
    std::snprintf(date, sizeof date, "%04ld-%02ld-%02ld", 1990 + i % 30, 1 + i % 12, 1 + i % 28);
    const std::string note = "note of row " + std::to_string(i) + ", a line with a tab\tand a backslash \\";
    sqlite3_bind_int64(st, 1, i);
    sqlite3_bind_int64(st, 2, (i * 7919) % 100000);
    sqlite3_bind_double(st, 3, double(i % 10007) / 8.0);
    sqlite3_bind_text(st, 4, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, amount, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 6, date, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 7, note.c_str(), -1, SQLITE_TRANSIENT);
    Check(sqlite3_step(st), db, "insert");
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  sqlite3_close(db);
}

inline const char* const kTable =
    "CREATE TABLE bench (id INT NOT NULL PRIMARY KEY, qty INT, price DOUBLE, name VARCHAR(64) CHARACTER SET utf8mb4, "
    "amount DECIMAL(12,2), d DATE, note TEXT CHARACTER SET utf8mb4) ENGINE=InnoDB";
inline const char* const kColumns[] = {"id", "qty", "price", "name", "amount", "d", "note"};
}  // namespace road
