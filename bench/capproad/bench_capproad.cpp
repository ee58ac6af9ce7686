// The whole road: SQLite file -> ODBC data source of odbc.ini -> Tarvosk_capp (a process)
// -> MariaDB, beside the mariadb client loading the same INSERT text. See README.md.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BaseImportEngine.h"
#include "Folders.h"
#include "MyEngine.h"
#include "MyProfileClasses.h"
#include "MySQLMeta.h"
#include "ODBCMeta.h"
#include "RoadSupport.h"
#include "TextUtils.h"

namespace {

// The console program timed: the one built beside, or the one --capp names.
std::string gCapp = TV_CAPP_PATH;
// Another build of it timed in the same rounds (--against), for a before and after.
std::string gAgainst;

using road::Check;
using road::Client;
using road::Measured;
using road::ReadText;
using road::RunMeasured;
using road::Seconds;
using road::Server;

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
bool gForwardCursor = true;

// refusedEvery > 0: the server refuses every row whose id is a multiple of it.
void ResetSchema(const Server& s, const std::string& schema, long refusedEvery = 0) {
  std::string table = kTable;
  if (refusedEvery > 0)
    table = StringReplace(table, ") ENGINE=InnoDB",
                          ", CONSTRAINT refused CHECK (id % " + std::to_string(refusedEvery) + " <> 0)) ENGINE=InnoDB");
  Client(s, {"-e", "DROP DATABASE IF EXISTS " + schema + "; CREATE DATABASE " + schema + "; USE " + schema + "; " +
                       table + ";"});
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
  p.DataOptions().SourceDBForwardCursor = gForwardCursor;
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
    long rows = 1000000, refusedEvery = 500;
    int block = 1000, rounds = 3;
    Server given;
    bool isGiven = false;
    std::string keep;
    for (int i = 1; i + 1 < argc; i += 2) {
      const std::string a = argv[i], v = argv[i + 1];
      if (a == "--rows")
        rows = std::atol(v.c_str());
      else if (a == "--block")
        block = std::atoi(v.c_str());
      else if (a == "--refused")
        refusedEvery = std::atol(v.c_str());
      else if (a == "--rounds")
        rounds = std::max(1, std::atoi(v.c_str()));
      else if (a == "--keep")
        keep = v;
      else if (a == "--forward")
        gForwardCursor = v != "0";
      else if (a == "--capp")
        gCapp = v;
      else if (a == "--against")
        gAgainst = v;
      else if (a == "--host")
        given.Host = v, isGiven = true;
      else if (a == "--port")
        given.Port = std::atoi(v.c_str()), isGiven = true;
      else if (a == "--user")
        given.User = v, isGiven = true;
      else if (a == "--password")
        given.Password = v, isGiven = true;
      else
        throw Exception("unknown argument " + a);
    }
    const Server server = road::FindServer(given, isGiven);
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
    const std::vector<std::string> env = road::RegisterSqliteSource(dir, "TvBenchRoad", dbFile);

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
    // The same rows into a table that refuses one row in refusedEvery.
    const std::string refusedProject = dir + "/refused.xml", refusedSchema = "tv_bench_road_refused";
    {
      TMyProjectInfo p;
      FillProject(p, server, "TvBenchRoad", refusedSchema, block, "");
      p.SaveToFile(refusedProject);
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
    const Measured tenth = RunMeasured(gCapp, {tenthProject}, env, "", dir + "/capp-tenth.out");
    if (tenth.ExitCode != 0) throw Exception("Tarvosk_capp failed:\n" + ReadText(dir + "/capp-tenth.out"));
    if (CountRows(server, "tv_bench_road") != rows / 10) throw Exception("tenth run: row count differs");

    auto line = [&](const char* what, const Measured& m) {
      std::printf("  %-28s %7.2f s wall %7.2f s CPU (%3.0f%%) %10.0f rows/s\n", what, m.Wall, m.Cpu,
                  100.0 * m.Cpu / m.Wall, double(rows) / m.Wall);
    };
    std::printf("rows %ld, block %d rows, INSERT text %.1f MB, %d interleaved rounds\n", rows, block,
                double(ReadText(scriptFile).size()) / 1e6, rounds);
    // They take turns, the order turned each round, so that the machine's load falls on all
    // alike. With --against, another build of the console program runs in the same rounds.
    struct Runner {
      std::string Name, Program;
      bool IsClient = false;
      bool Refused = false;  // into the table that refuses one row in refusedEvery
      std::vector<double> Wall, Cpu;
      long PeakRss = 0;
    };
    auto runner = [](const std::string& name, const std::string& program, bool isClient, bool refused = false) {
      Runner r;
      r.Name = name, r.Program = program, r.IsClient = isClient, r.Refused = refused;
      return r;
    };
    std::vector<Runner> runners = {runner("Tarvosk_capp", gCapp, false),
                                   runner("mariadb client < INSERT text", "", true)};
    if (!gAgainst.empty()) runners.push_back(runner("Tarvosk_capp --against", gAgainst, false));
    const size_t refusedRunner = runners.size();
    if (refusedEvery > 0)
      runners.push_back(runner("Tarvosk_capp, 1 in " + std::to_string(refusedEvery) + " refused", gCapp, false, true));
    for (int round = 1; round <= rounds; ++round) {
      std::printf("round %d:\n", round);
      for (size_t k = 0; k < runners.size(); ++k) {
        Runner& r = runners[(k + size_t(round) - 1) % runners.size()];
        ResetSchema(server, "tv_bench_road");
        Measured m;
        if (r.Refused) {
          ResetSchema(server, refusedSchema, refusedEvery);
          m = RunMeasured(r.Program, {refusedProject}, env, "", dir + "/capp-refused.out");
          // Completed with errors: the refused rows, each in the log.
          if (m.ExitCode != 2) throw Exception(r.Program + " on refused rows:\n" + ReadText(dir + "/capp-refused.out"));
          if (CountRows(server, refusedSchema) != rows - rows / refusedEvery)
            throw Exception(r.Name + ": row count differs");
          const std::string out = ReadText(dir + "/capp-refused.out");
          if (out.find("Records failed: " + std::to_string(rows / refusedEvery)) == std::string::npos)
            throw Exception(r.Name + ": the failed rows are not counted:\n" + out);
          line(r.Name.c_str(), m);
          r.Wall.push_back(m.Wall);
          r.Cpu.push_back(m.Cpu);
          continue;
        }
        if (r.IsClient) {
          std::vector<std::string> clientArgs = road::ClientArgs(server);
          clientArgs.push_back("tv_bench_road");
          m = RunMeasured(FindProgram("mariadb"), clientArgs, {"MYSQL_PWD=" + server.Password}, scriptFile,
                          dir + "/client.out");
          if (m.ExitCode != 0) throw Exception("mariadb client failed:\n" + ReadText(dir + "/client.out"));
        } else {
          m = RunMeasured(r.Program, {fullProject}, env, "", dir + "/capp-full.out");
          if (m.ExitCode != 0) throw Exception(r.Program + " failed:\n" + ReadText(dir + "/capp-full.out"));
        }
        if (CountRows(server, "tv_bench_road") != rows) throw Exception(r.Name + ": row count differs");
        line(r.Name.c_str(), m);
        r.Wall.push_back(m.Wall);
        r.Cpu.push_back(m.Cpu);
        r.PeakRss = std::max(r.PeakRss, m.PeakRssKb);
      }
      std::printf("  ratio capp / client %.2f\n", runners[0].Wall.back() / runners[1].Wall.back());
    }
    auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      const size_t n = v.size();
      return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };
    auto ratios = [&](const Runner& a, const Runner& b, bool cpu) {
      std::vector<double> out;
      for (size_t i = 0; i < a.Wall.size(); ++i) out.push_back(cpu ? a.Cpu[i] / b.Cpu[i] : a.Wall[i] / b.Wall[i]);
      return median(out);
    };
    const Runner &capp = runners[0], &client = runners[1];
    std::vector<double> cpuShares;
    for (size_t i = 0; i < capp.Wall.size(); ++i) cpuShares.push_back(capp.Cpu[i] / capp.Wall[i]);
    std::printf("median ratio capp / client  %.2f over %d rounds (aim: at most 1.00)\n", ratios(capp, client, false),
                rounds);
    std::printf("median capp CPU             %.2f s, %.2f us a row (client %.2f s, %.2f us a row)\n", median(capp.Cpu),
                1e6 * median(capp.Cpu) / double(rows), median(client.Cpu), 1e6 * median(client.Cpu) / double(rows));
    std::printf("median CPU ratio capp / client %.2f (aim: at most 1.50)\n", ratios(capp, client, true));
    std::printf("median capp CPU share       %.0f%% (aim: under 50%%)\n", 100.0 * median(cpuShares));
    if (!gAgainst.empty()) {
      const Runner& other = runners[2];
      std::printf("--against: median wall %.2f s, CPU %.2f s, %.2f us a row; ratio to client %.2f, CPU ratio %.2f\n",
                  median(other.Wall), median(other.Cpu), 1e6 * median(other.Cpu) / double(rows),
                  ratios(other, client, false), ratios(other, client, true));
      std::printf("capp / --against: median wall ratio %.2f, CPU ratio %.2f\n", ratios(capp, other, false),
                  ratios(capp, other, true));
    }
    if (refusedEvery > 0) {
      const Runner& refused = runners[refusedRunner];
      std::printf(
          "1 row in %ld refused: median wall %.2f s; ratio to capp without %.2f (aim: at most 3.00), to client "
          "%.2f\n",
          refusedEvery, median(refused.Wall), ratios(refused, capp, false), ratios(refused, client, false));
    }
    std::printf("capp peak RSS: %ld kB at %ld rows, %ld kB at %ld rows\n", tenth.PeakRssKb, rows / 10, capp.PeakRss,
                rows);
    Client(server, {"-e", "DROP DATABASE tv_bench_road"});
    if (refusedEvery > 0) Client(server, {"-e", "DROP DATABASE " + refusedSchema});
    testenv::RemoveTempDirs();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_capproad: %s\n", e.what());
    return 1;
  }
}
