// The whole road: SQLite file -> ODBC data source of odbc.ini -> Tarvosk_capp (a process)
// -> MariaDB, beside the mariadb client loading the same INSERT text. See README.md.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "BaseImportEngine.h"
#include "Folders.h"
#include "MyEngine.h"
#include "MyProfileClasses.h"
#include "MySQLMeta.h"
#include "ODBCMeta.h"
#include "Process.h"
#include "TestEnv.h"

extern char** environ;

namespace {

struct Server {
  std::string Host = "127.0.0.1", User, Password;
  int Port = 3306;
};

struct Measured {
  double Wall = 0, Cpu = 0;  // seconds
  long PeakRssKb = 0;
  int ExitCode = -1;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    throw Exception(std::string(what) + ": " + sqlite3_errmsg(db));
}

// Seven columns: integer key, integer, float, short text with quotes and non-ASCII
// characters, exact decimal, date, longer text.
void Generate(const std::string& dbFile, long rows) {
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

const char* const kTable =
    "CREATE TABLE bench (id INT NOT NULL PRIMARY KEY, qty INT, price DOUBLE, name VARCHAR(64) CHARACTER SET utf8mb4, "
    "amount DECIMAL(12,2), d DATE, note TEXT CHARACTER SET utf8mb4) ENGINE=InnoDB";
const char* const kColumns[] = {"id", "qty", "price", "name", "amount", "d", "note"};

// Starts the program with the environment plus extra, standard input from inputFile (or
// /dev/null) and both outputs into outputFile; waits and measures it.
Measured RunMeasured(const std::string& program, const std::vector<std::string>& args,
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

std::string ReadText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TProcessResult Client(const Server& s, const std::vector<std::string>& extra) {
  std::vector<std::string> args = {
      "--no-defaults", "--default-character-set=utf8mb4", "-h", s.Host, "-P", std::to_string(s.Port), "-u", s.User};
  args.insert(args.end(), extra.begin(), extra.end());
  TProcessOptions opt;
  opt.ExtraEnv = {"MYSQL_PWD=" + s.Password};
  TProcessResult r = RunProcess("mariadb", args, opt);
  if (r.ExitCode != 0) throw Exception("mariadb client failed: " + r.Errors);
  return r;
}

void ResetSchema(const Server& s, const std::string& schema) {
  Client(s, {"-e", "DROP DATABASE IF EXISTS " + schema + "; CREATE DATABASE " + schema + "; USE " + schema + "; " +
                       kTable + ";"});
}

long CountRows(const Server& s, const std::string& schema) {
  return std::atol(Client(s, {"-N", "-B", "-e", "SELECT COUNT(*) FROM " + schema + ".bench"}).Output.c_str());
}

void FillProject(TMyProjectInfo& p, const Server& s, const std::string& dsn, const std::string& schema, int block,
                 const std::string& filter) {
  p.SourceDatabase().ConnectionType = "ODBC";
  p.SourceDatabase().DBName = dsn;
  auto& d = p.GetMyDestinationDatabase();
  d.Host = s.Host;
  d.Port = std::to_string(s.Port);
  d.Login = s.User;
  d.Password = s.Password;
  d.DBName = schema;
  p.DataOptions().RecordsInBlock = block;
  p.DataOptions().SourceDBForwardCursor = true;
  TImportTable* t = p.ImportTableList().Add();
  t->SourceTable = "src";
  t->DestTable = "bench";
  t->SourceWhereFilter = filter;
  t->DataImportMode = TDataImportMode::dimInsertAll;
  for (const char* f : kColumns) {
    TImportField* field = t->Fields.Add();
    field->SourceField = f;
    field->DestField = f;
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    long rows = 1000000;
    int block = 1000;
    Server server;
    bool given = false;
    std::string keep;
    for (int i = 1; i + 1 < argc; i += 2) {
      const std::string a = argv[i], v = argv[i + 1];
      if (a == "--rows")
        rows = std::atol(v.c_str());
      else if (a == "--block")
        block = std::atoi(v.c_str());
      else if (a == "--keep")
        keep = v;
      else if (a == "--host")
        server.Host = v, given = true;
      else if (a == "--port")
        server.Port = std::atoi(v.c_str()), given = true;
      else if (a == "--user")
        server.User = v, given = true;
      else if (a == "--password")
        server.Password = v, given = true;
      else
        throw Exception("unknown argument " + a);
    }
    if (!given) {
      auto m = testenv::MariaDb();
      if (!m)
        throw Exception(
            "no MariaDB server: start testsupport/services/mariadb.sh or pass --host --port --user --password");
      server.Host = m->Host, server.Port = m->Port, server.User = m->User, server.Password = m->Password;
    }
    InitMyEngine();
    const char* benchDir = std::getenv("TV_BENCH_DIR");
    const std::string dir = !keep.empty() ? keep
                            : benchDir    ? std::string(benchDir) + "/capproad"
                                          : testenv::MakeTempDir("bench-capproad");
    ForceDirectories(dir);
    ForceDirectories(dir + "/home");
    const std::string dbFile = dir + "/source.db";
    std::remove(dbFile.c_str());
    auto t0 = std::chrono::steady_clock::now();
    Generate(dbFile, rows);
    std::printf("generated %ld rows of 7 columns in %.2f s (not timed below)\n", rows, Seconds(t0));

    // The data source as a user registers it: the driver and the file, nothing else.
    const std::string driver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
    std::ofstream(dir + "/odbcinst.ini") << "[SQLite3]\nDriver=" << driver << "\n";
    std::ofstream(dir + "/odbc.ini") << "[TvBenchRoad]\nDriver=SQLite3\nDatabase=" << dbFile << "\n";
    const std::vector<std::string> env = {"ODBCSYSINI=" + dir, "ODBCINSTINI=odbcinst.ini",
                                          "ODBCINI=" + dir + "/odbc.ini", "HOME=" + dir + "/home",
                                          "XDG_CONFIG_HOME=" + dir + "/home/.config"};
    for (const std::string& e : env) putenv(strdup(e.c_str()));

    const std::string tenthProject = dir + "/tenth.xml", fullProject = dir + "/full.xml";
    {
      TMyProjectInfo p;
      FillProject(p, server, "TvBenchRoad", "tv_bench_road", block, "id <= " + std::to_string(rows / 10));
      p.SaveToFile(tenthProject);
    }
    {
      TMyProjectInfo p;
      FillProject(p, server, "TvBenchRoad", "tv_bench_road", block, "");
      p.SaveToFile(fullProject);
    }

    // The INSERT text the client loads: the same project written as a script file.
    const std::string scriptFile = dir + "/inserts.sql";
    {
      TMyProjectInfo p;
      FillProject(p, server, "TvBenchRoad", "tv_bench_road", block, "");
      p.ScriptMode = true;
      p.DestSQLScript().FileName = scriptFile;
      TODBCDatabase source;
      source.SetName("TvBenchRoad");
      if (!source.Connect()) throw Exception("cannot open the data source TvBenchRoad");
      TMyDatabase model;
      model.SetName("tv_bench_road");
      model.AssumeServerVersion("10.11.6-MariaDB");
      auto engine = GetGlobalEngine()->CreateImportEngine();
      engine->DestDatabase = &model;
      engine->SourceDatabase = &source;
      engine->ProjectInfo = &p;
      engine->Execute();
      if (engine->ResultState != TImportState::isCompleted) throw Exception("script run failed: " + engine->ResultText);
    }

    ResetSchema(server, "tv_bench_road");
    const Measured tenth = RunMeasured(TV_CAPP_PATH, {tenthProject}, env, "", dir + "/capp-tenth.out");
    if (tenth.ExitCode != 0) throw Exception("Tarvosk_capp failed:\n" + ReadText(dir + "/capp-tenth.out"));
    if (CountRows(server, "tv_bench_road") != rows / 10) throw Exception("tenth run: row count differs");

    ResetSchema(server, "tv_bench_road");
    const Measured capp = RunMeasured(TV_CAPP_PATH, {fullProject}, env, "", dir + "/capp-full.out");
    if (capp.ExitCode != 0) throw Exception("Tarvosk_capp failed:\n" + ReadText(dir + "/capp-full.out"));
    if (CountRows(server, "tv_bench_road") != rows) throw Exception("full run: row count differs");

    ResetSchema(server, "tv_bench_road");
    const Measured client = RunMeasured(FindProgram("mariadb"),
                                        {"--no-defaults", "--default-character-set=utf8mb4", "-h", server.Host, "-P",
                                         std::to_string(server.Port), "-u", server.User, "tv_bench_road"},
                                        {"MYSQL_PWD=" + server.Password}, scriptFile, dir + "/client.out");
    if (client.ExitCode != 0) throw Exception("mariadb client failed:\n" + ReadText(dir + "/client.out"));
    if (CountRows(server, "tv_bench_road") != rows) throw Exception("client run: row count differs");

    auto line = [&](const char* what, const Measured& m) {
      std::printf("%-28s %7.2f s wall %7.2f s CPU (%3.0f%%) %10.0f rows/s\n", what, m.Wall, m.Cpu,
                  100.0 * m.Cpu / m.Wall, double(rows) / m.Wall);
    };
    std::printf("rows %ld, block %d rows, INSERT text %.1f MB\n", rows, block,
                double(ReadText(scriptFile).size()) / 1e6);
    line("Tarvosk_capp", capp);
    line("mariadb client < INSERT text", client);
    std::printf("ratio capp / client  %.2f (aim: at most 1.30)\n", capp.Wall / client.Wall);
    std::printf("capp CPU share       %.0f%% (aim: under 50%%)\n", 100.0 * capp.Cpu / capp.Wall);
    std::printf("capp peak RSS: %ld kB at %ld rows, %ld kB at %ld rows\n", tenth.PeakRssKb, rows / 10, capp.PeakRssKb,
                rows);
    Client(server, {"-e", "DROP DATABASE tv_bench_road"});
    testenv::RemoveTempDirs();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_capproad: %s\n", e.what());
    return 1;
  }
}
