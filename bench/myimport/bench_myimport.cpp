// Row copy into MariaDB: the import engine against the mariadb client and LOAD DATA on the
// same rows. See README.md for what is timed.
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "BaseImportEngine.h"
#include "MyBenchSupport.h"
#include "MyEngine.h"
#include "MyProfileClasses.h"
#include "MySQLMeta.h"
#include "ODBCMeta.h"
#include "OdbcApi.h"
#include "OdbcTestSupport.h"
#include "Process.h"
#include "TestEnv.h"

namespace {

using namespace mybench;

// Counts i % 9000 days on from 2000-01-01: whole years are taken off first, then whole months, and
// what is left is the day of the month counted from zero. For i = 60 the year 2000 holds all 60
// days, January takes 31 and February 29, and 0 is left, which gives 2000-03-01.
std::string DateOf(long i) {
  // Days from 2000-01-01, cycling through about 25 years.
  static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The remainder stays in 0..8999 for the row numbers, which start at 1, so the last date reached
  // is 2024-08-21.
  long d = i % 9000;
  int y = 2000, m = 0;
  for (;;) {
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int yd = leap ? 366 : 365;
    if (d < yd) break;
    d -= yd;
    ++y;
  }
  for (;; ++m) {
    // February must follow the same leap rule as the year loop. With 28 days in 2000, day 365
    // would still have a day left after December and m would run past the end of mdays.
    const int md = mdays[m] + ((m == 1 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) ? 1 : 0);
    if (d < md) break;
    d -= md;
  }
  char buf[48];  // room for any int and long the compiler cannot rule out
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02ld", y, m + 1, d + 1);
  return buf;
}

// Takes its own copy, since it sorts, and the callers' figures stay in the order of the rounds. An
// even count gives the mean of the two middle values: 1.0, 1.1, 1.2 and 1.4 give 1.15. No values
// give 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// sqlite3_step answers SQLITE_DONE or SQLITE_ROW on success, so these pass beside SQLITE_OK. The
// message is the last error of the connection, so db has to be the one the call ran on.
void Check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    throw Exception(std::string(what) + ": " + sqlite3_errmsg(db));
}

// The source table and the same rows as a TSV file for LOAD DATA.
void Generate(const std::string& dbFile, const std::string& tsvFile, long rows) {
  sqlite3* db = nullptr;
  Check(sqlite3_open(dbFile.c_str(), &db), db, "open");
  // The BEGIN stays open until the COMMIT after the loop, so the inserts share one transaction
  // instead of each making its own.
  Check(sqlite3_exec(db,
                     "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; CREATE TABLE src (id INTEGER PRIMARY KEY, "
                     "qty INTEGER, name VARCHAR(64), amount NUMERIC(12,2), d DATE); BEGIN",
                     nullptr, nullptr, nullptr),
        db, "create");
  sqlite3_stmt* st = nullptr;
  Check(sqlite3_prepare_v2(db, "INSERT INTO src VALUES (?,?,?,?,?)", -1, &st, nullptr), db, "prepare");
  std::ofstream tsv(tsvFile, std::ios::binary);
  // The ids run from 1 to rows without gaps; the filter of the tenth run in main counts on that.
  for (long i = 1; i <= rows; ++i) {
    const std::string name = "name " + std::to_string(i) + " O'Neil ü€";
    char amount[32];
    // Writes i as hundredths with whole numbers, so no rounding comes in: 7 gives 0.07 and 12345
    // gives 123.45.
    std::snprintf(amount, sizeof amount, "%ld.%02ld", i / 100, i % 100);
    const std::string date = DateOf(i);
    sqlite3_bind_int64(st, 1, i);
    // 7919 and 100000 share no factor, so the quantity takes 100000 different values before it
    // repeats; row 13 gets 2947. The TSV line below repeats the formula and must change with it.
    sqlite3_bind_int64(st, 2, (i * 7919) % 100000);
    // SQLITE_TRANSIENT makes SQLite copy the text, because these buffers end with each pass of the
    // loop while the bindings outlast it.
    sqlite3_bind_text(st, 3, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, amount, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, date.c_str(), -1, SQLITE_TRANSIENT);
    Check(sqlite3_step(st), db, "insert");
    // A stepped statement has to be reset before new values can be bound to it.
    sqlite3_reset(st);
    // Written without escaping, which holds as long as no value contains a tab, a line break or a
    // backslash. The order is that of the columns in kTable, since LOAD DATA is given no column
    // list.
    tsv << i << '\t' << (i * 7919) % 100000 << '\t' << name << '\t' << amount << '\t' << date << '\n';
  }
  // The statement goes before the connection, as sqlite3_close refuses to close one that still has
  // statements.
  sqlite3_finalize(st);
  Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  sqlite3_close(db);
}

// The primary key is there from the start, so each way of loading pays for keeping it up while the
// rows come in.
const char* const kTable =
    "CREATE TABLE bench (id INT NOT NULL PRIMARY KEY, qty INT, name VARCHAR(64) CHARACTER SET utf8mb4, "
    "amount DECIMAL(12,2), d DATE) ENGINE=InnoDB";

TProcessResult Client(const Server& s, const std::vector<std::string>& extra, const std::optional<std::string>& input) {
  return RunClient(s, "mariadb", extra, input);
}

// The client reading a script file as its standard input, as a user runs it (the shell gives
// way to the client, whose CPU is then the child's): the script is not held in this process.
void ClientFromFile(const Server& s, const std::string& schema, const std::string& file) {
  TProcessOptions opt;
  opt.ExtraEnv = {"MYSQL_PWD=" + s.Password};
  // The first word after the script text becomes $0, here the file to read, and the rest become
  // "$@". The shell thus passes the path and the login on as they are and does not parse them as
  // script.
  const TProcessResult r = RunProcess("/bin/sh",
                                      {"-c", "exec mariadb \"$@\" < \"$0\"", file, "--default-character-set=utf8mb4",
                                       "-h", s.Host, "-P", std::to_string(s.Port), "-u", s.User, schema},
                                      opt);
  if (r.ExitCode != 0) throw Exception("mariadb failed: " + r.Errors);
}

// Gives every load an empty table, whatever an earlier or broken-off run left behind. The schema
// name goes into the SQL without quotes, so it has to be a plain identifier.
void ResetSchema(const Server& s, const std::string& schema) {
  Client(s, {},
         "DROP DATABASE IF EXISTS " + schema + "; CREATE DATABASE " + schema + "; USE " + schema + "; " + kTable + ";");
}

// -N leaves out the column heading and -B the table frame, so the output begins with the number
// that atol reads.
long CountRows(const Server& s, const std::string& schema) {
  const TProcessResult r = Client(s, {"-N", "-B", "-e", "SELECT COUNT(*) FROM " + schema + ".bench"}, std::nullopt);
  return std::atol(r.Output.c_str());
}

// Sets p up for one table, src into bench, with the same field names on both sides. The filter is
// a condition on the source rows; the full runs pass an empty one.
void Project(TMyProjectInfo& p, int block, const std::string& filter) {
  p.SourceDatabase().ConnectionType = "ODBC";
  p.DataOptions().RecordsInBlock = block;
  p.DataOptions().SourceDBForwardCursor = true;
  p.ImportTableList().Clear();
  TImportTable* t = p.ImportTableList().Add();
  t->SourceTable = "src";
  t->DestTable = "bench";
  t->SourceWhereFilter = filter;
  for (const char* f : {"id", "qty", "name", "amount", "d"}) {
    TImportField* field = t->Fields.Add();
    field->SourceField = f;
    field->DestField = f;
  }
}

// Runs the project; raises with the result text unless every row went through.
void Run(TBaseImportEngine& engine) {
  std::string firstError;
  // Every error is answered with an abort and the first is kept for the message. The handler
  // refers to a local of this function, so the engine must not execute again after Run returns.
  engine.OnError = [&](TBaseImportEngine&, const Exception& e, TImportErrorDecision& d) {
    if (firstError.empty()) firstError = e.what();
    d = TImportErrorDecision::iedAbort;
  };
  engine.Execute();
  if (engine.ResultState != TImportState::isCompleted)
    throw Exception("run failed: " + engine.ResultText + " " + firstError);
}

// Runs the project from source into dest; the seconds the run took, and in cpu its CPU seconds.
double TimedRun(TMyProjectInfo& p, TMetaDatabase& dest, TCoreDatabase& source, double* cpu = nullptr) {
  // The engine is given plain pointers to the databases and the project, which belong to the
  // caller and outlive it. Connecting and filling the project happen before the call and are not
  // in the figures.
  auto engine = GetGlobalEngine()->CreateImportEngine();
  engine->DestDatabase = &dest;
  engine->SourceDatabase = &source;
  engine->ProjectInfo = &p;
  const double cpu0 = CpuSeconds(RUSAGE_SELF);
  const auto t0 = std::chrono::steady_clock::now();
  Run(*engine);
  if (cpu) *cpu = CpuSeconds(RUSAGE_SELF) - cpu0;
  return Seconds(t0);
}

}  // namespace

// The order of the steps matters: the script must exist before the client rounds read it, and the
// peak memory of a process never falls, so the tenth run comes before the full ones. An exception
// skips the drops at the end; the next run's ResetSchema clears what was left.
int main(int argc, char** argv) {
  // As the console runner starts: SQLite without a lock on each connection for every call (each
  // connection is used by one thread) and without memory statistics. Both take effect only
  // before SQLite first runs, and the source below is generated through SQLite itself.
  odbc::SqliteConnectionsOfOneThread();
  try {
    odbc::Environment();
    long rows = 1000000;
    int block = 1000, rounds = 3;
    const Server server = ReadArguments(argc, argv, [&](const std::string& a, const std::string& v) {
      if (a == "--rows")
        rows = std::atol(v.c_str());
      else if (a == "--block")
        block = std::atoi(v.c_str());
      else if (a == "--rounds")
        rounds = std::max(1, std::atoi(v.c_str()));
      else
        return false;
      return true;
    });
    InitMyEngine();
    const std::string dir = testenv::MakeTempDir("bench-myimport");
    const std::string dbFile = dir + "/source.db", tsvFile = dir + "/rows.tsv", scriptFile = dir + "/inserts.sql";
    auto t0 = std::chrono::steady_clock::now();
    Generate(dbFile, tsvFile, rows);
    std::printf("generated %ld rows in %.2f s (not timed below)\n", rows, Seconds(t0));

    TODBCDatabase source;
    odbctest::IniDir();
    source.DriverConnectString = odbctest::SqliteConnStr(dbFile);
    source.SetName("source");
    if (!source.Connect()) throw Exception("cannot open the SQLite source");

    // The script file first, whose peak memory is then in both figures below.
    double script = 0;
    {
      TMyProjectInfo p;
      Project(p, block, "");
      p.ScriptMode = true;
      p.DestSQLScript().FileName = scriptFile;
      // The model is never connected; the version it is told to assume stands in for a server's
      // while the script is written.
      TMyDatabase model;
      model.SetName("tv_bench_client");
      model.AssumeServerVersion("10.11.6-MariaDB");
      script = TimedRun(p, model, source);
    }
    // Then a tenth of the rows: the peak memory after it and after the full runs.
    ResetSchema(server, "tv_bench_direct");
    {
      TMyProjectInfo p;
      // Whole-number division: 1000000 rows give the ids 1 to 100000.
      Project(p, block, "id <= " + std::to_string(rows / 10));
      auto dest = Destination(server, "tv_bench_direct");
      if (!dest->Connect()) throw Exception("cannot connect");
      TimedRun(p, *dest, source);
    }
    // Set against rssFull this shows whether memory grows with the number of rows: a copy that
    // works in blocks should keep the two close.
    const long rssTenth = PeakRssKb();

    std::printf("rows %ld, block %d rows, script %.1f MB, %d interleaved rounds\n", rows, block,
                double(std::filesystem::file_size(scriptFile)) / 1e6, rounds);
    auto rate = [&](double s) { return s > 0 ? double(rows) / s : 0.0; };
    auto perRow = [&](double cpu) { return 1e6 * cpu / double(rows); };

    // The engine and the client take turns, the order turned each round, so that the load of
    // a shared machine falls on both alike; LOAD DATA runs once after them.
    std::vector<double> directWall, directCpu, clientWall, clientCpu, wallRatio, cpuRatio;
    for (int round = 1; round <= rounds; ++round) {
      std::printf("round %d:\n", round);
      double dw = 0, dc = 0, cw = 0, cc = 0;
      for (int turn = 0; turn < 2; ++turn) {
        // Odd rounds start with the engine and even ones with the client: in round 2 the test is
        // false at turn 0 and true at turn 1. Either way both branches run once a round.
        if ((turn == 0) == (round % 2 == 1)) {
          ResetSchema(server, "tv_bench_direct");
          TMyProjectInfo p;
          Project(p, block, "");
          auto dest = Destination(server, "tv_bench_direct");
          if (!dest->Connect()) throw Exception("cannot connect");
          dw = TimedRun(p, *dest, source, &dc);
          // Counted after the clock has stopped, so that a copy that lost rows cannot pass as a
          // fast one.
          if (CountRows(server, "tv_bench_direct") != rows) throw Exception("direct copy: row count differs");
          std::printf("  %-34s %8.2f s %10.0f rows/s, CPU %.2f s (%.2f us a row)\n",
                      "direct copy (engine, ODBC source)", dw, rate(dw), dc, perRow(dc));
        } else {
          ResetSchema(server, "tv_bench_client");
          // The children's figure takes in a process only once it has ended and been waited for.
          // The difference is this client's alone because ResetSchema's client ended before the
          // first reading and CountRows starts its own after the second.
          const double cpu0 = CpuSeconds(RUSAGE_CHILDREN);
          t0 = std::chrono::steady_clock::now();
          ClientFromFile(server, "tv_bench_client", scriptFile);
          cw = Seconds(t0);
          cc = CpuSeconds(RUSAGE_CHILDREN) - cpu0;
          if (CountRows(server, "tv_bench_client") != rows) throw Exception("client run: row count differs");
          std::printf("  %-34s %8.2f s %10.0f rows/s, CPU %.2f s (%.2f us a row)\n", "mariadb client < script", cw,
                      rate(cw), cc, perRow(cc));
        }
      }
      directWall.push_back(dw), directCpu.push_back(dc), clientWall.push_back(cw), clientCpu.push_back(cc);
      // The ratio is taken within each round, whose two runs met a similar load, and the median
      // over the rounds comes later. The floor of 1e-6 keeps a CPU time of zero from being divided
      // by.
      wallRatio.push_back(dw / cw), cpuRatio.push_back(dc / std::max(cc, 1e-6));
      std::printf("  ratio direct / client %.2f, CPU %.2f\n", wallRatio.back(), cpuRatio.back());
    }
    // Read before LOAD DATA, so it covers the script, the tenth and all rounds.
    const long rssFull = PeakRssKb();

    ResetSchema(server, "tv_bench_load");
    const double loadCpu0 = CpuSeconds(RUSAGE_CHILDREN);
    t0 = std::chrono::steady_clock::now();
    // LOCAL has the client read the file and send it, which --local-infile=1 allows. The doubled
    // backslash leaves \t in the statement for the server to read as a tab.
    Client(
        server,
        {"--local-infile=1", "tv_bench_load", "-e",
         "LOAD DATA LOCAL INFILE '" + tsvFile + "' INTO TABLE bench CHARACTER SET utf8mb4 FIELDS TERMINATED BY '\\t'"},
        std::nullopt);
    const double load = Seconds(t0);
    const double loadCpu = CpuSeconds(RUSAGE_CHILDREN) - loadCpu0;
    if (CountRows(server, "tv_bench_load") != rows) throw Exception("LOAD DATA: row count differs");

    const double direct = Median(directWall), client = Median(clientWall);
    std::printf("medians over %d rounds:\n", rounds);
    std::printf("%-34s %8.2f s %10.0f rows/s, CPU %.2f s (%.2f us a row)\n", "direct copy (engine, ODBC source)",
                direct, rate(direct), Median(directCpu), perRow(Median(directCpu)));
    std::printf("%-34s %8.2f s %10.0f rows/s\n", "script file (engine)", script, rate(script));
    std::printf("%-34s %8.2f s %10.0f rows/s, CPU %.2f s (%.2f us a row)\n", "mariadb client < script", client,
                rate(client), Median(clientCpu), perRow(Median(clientCpu)));
    std::printf("%-34s %8.2f s %10.0f rows/s, CPU %.2f s (%.2f us a row)\n", "LOAD DATA LOCAL INFILE", load, rate(load),
                loadCpu, perRow(loadCpu));
    std::printf("median ratio direct / client %.2f (aim: at most 1.30), CPU %.2f (aim: at most 1.50)\n",
                Median(wallRatio), Median(cpuRatio));
    // Sets the median of the rounds against a single LOAD DATA run, so it is a rougher figure than
    // the ratio above.
    std::printf("ratio direct / LOAD DATA %.2f\n", direct / load);
    std::printf("peak RSS after %ld rows: %ld kB, after %ld rows: %ld kB\n", rows / 10, rssTenth, rows, rssFull);
    for (const char* s : {"tv_bench_direct", "tv_bench_client", "tv_bench_load"})
      Client(server, {"-e", std::string("DROP DATABASE ") + s}, std::nullopt);
    testenv::RemoveTempDirs();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_myimport: %s\n", e.what());
    return 1;
  }
}
