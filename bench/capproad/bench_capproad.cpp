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

// Goes into each project FillProject fills, so the console runs and the writing of the INSERT
// script read the source with the same cursor setting. --forward 0 clears it.
bool gForwardCursor = true;

// The table copied: the seven columns of the road, or with --columns N (more than 7) a wide
// table of an integer key and N - 1 columns of integers, floats, short texts and decimals
// in turn.
int gColumns = 7;
// GenerateWide replaces this statement and the names below together, so the data must be generated
// before the first ResetSchema or FillProject. Otherwise those two would describe the seven-column
// table.
std::string gTable = road::kTable;
std::vector<std::string> gColumnNames(std::begin(road::kColumns), std::end(road::kColumns));

// Builds the SQLite table, its INSERT and the MariaDB table side by side. c % 4 picks the type in
// both lists and the kind of value bound below, so the three must stay in step: c1 is REAL and
// DOUBLE, c2 a text, c3 a decimal, c4 an integer, c5 REAL again.
void GenerateWide(const std::string& dbFile, long rows) {
  static const char* const kSqlite[] = {"INTEGER", "REAL", "VARCHAR(20)", "NUMERIC(12,2)"};
  static const char* const kMy[] = {"INT", "DOUBLE", "VARCHAR(20) CHARACTER SET utf8mb4", "DECIMAL(12,2)"};
  std::string create = "CREATE TABLE src (id INTEGER PRIMARY KEY", insert = "INSERT INTO src VALUES (?";
  gTable = "CREATE TABLE bench (id INT NOT NULL PRIMARY KEY";
  gColumnNames = {"id"};
  for (int c = 1; c < gColumns; ++c) {
    const std::string name = "c" + std::to_string(c);
    create += ", " + name + " " + kSqlite[c % 4];
    gTable += ", " + name + " " + kMy[c % 4];
    insert += ",?";
    gColumnNames.push_back(name);
  }
  // ResetSchema searches for the exact text ") ENGINE=InnoDB" to slip its CHECK constraint in
  // before the bracket. If this ending is reworded, the table for refused rows would take every
  // row.
  gTable += ") ENGINE=InnoDB ROW_FORMAT=DYNAMIC";
  sqlite3* db = nullptr;
  road::Check(sqlite3_open(dbFile.c_str(), &db), db, "open");
  // BEGIN leaves one transaction open until the COMMIT after the loop, so SQLite doesn't commit
  // each row by itself. Doing without a journal suits a file that can be generated again.
  road::SqliteExec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; " + create + "); BEGIN");
  sqlite3_stmt* st = nullptr;
  road::Check(sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &st, nullptr), db, "prepare");
  for (long i = 1; i <= rows; ++i) {
    sqlite3_bind_int64(st, 1, i);
    for (int c = 1; c < gColumns; ++c) {
      // Repeatable values from 0 to 1000002, different in neighbouring rows and columns. Row 1
      // gives c1 = 112648 / 64 = 1760.125, c2 = v217377'ü2, c3 = 3221.06 and c4 = 426835 - 500000
      // = -73165.
      const long v = (i * 7919 + c * 104729) % 1000003;
      char text[32];
      switch (c % 4) {
        case 0:
          // Parameters count from 1 and the first is id, hence c + 1. The subtraction gives
          // negative integers as well as positive ones.
          sqlite3_bind_int64(st, c + 1, v - 500000);
          break;
        case 1:
          // Dividing by a power of two keeps the value exact in binary.
          sqlite3_bind_double(st, c + 1, double(v) / 64.0);
          break;
        case 2:
          // The quote has to be escaped in INSERT text and ü takes two bytes in UTF-8, so both
          // roads must handle more than plain ASCII.
          std::snprintf(text, sizeof text, "v%ld'ü%d", v, c);
          // SQLITE_TRANSIENT makes SQLite copy the text at once. That is needed because the buffer
          // is gone before sqlite3_step runs.
          sqlite3_bind_text(st, c + 1, text, -1, SQLITE_TRANSIENT);
          break;
        default:
          std::snprintf(text, sizeof text, "%ld.%02ld", v / 100, v % 100);
          sqlite3_bind_text(st, c + 1, text, -1, SQLITE_TRANSIENT);
          break;
      }
    }
    road::Check(sqlite3_step(st), db, "insert");
    // A stepped statement must be reset before it takes new bindings. Each parameter is bound
    // again for the next row, so no old value remains.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  road::SqliteExec(db, "COMMIT");
  sqlite3_close(db);
}

// refusedEvery > 0: the server refuses every row whose id is a multiple of it.
void ResetSchema(const Server& s, const std::string& schema, long refusedEvery = 0) {
  std::string table = gTable;
  // With refusedEvery = 500 the table ends in CHECK (id % 500 <> 0), so ids 500, 1000, 1500 and so
  // on are refused. The constraint goes into a local copy, and gTable stays as it is for the plain
  // runs.
  if (refusedEvery > 0)
    table = StringReplace(table, ") ENGINE=InnoDB",
                          ", CONSTRAINT refused CHECK (id % " + std::to_string(refusedEvery) + " <> 0)) ENGINE=InnoDB");
  Client(s, {"-e", "DROP DATABASE IF EXISTS " + schema + "; CREATE DATABASE " + schema + "; USE " + schema + "; " +
                       table + ";"});
}

// -N drops the column heading and -B the table frame, so the output is the bare number and a line
// end, where atol stops.
long CountRows(const Server& s, const std::string& schema) {
  return std::atol(Client(s, {"-N", "-B", "-e", "SELECT COUNT(*) FROM " + schema + ".bench"}).Output.c_str());
}

// An empty filter copies the whole table. Source and destination fields carry the same names
// because both tables were created from the same column list.
void FillProject(TMyProjectInfo& p, const Server& s, const std::string& dsn, const std::string& schema, int block,
                 const std::string& filter) {
  road::FillSourceAndDestination(p, s, dsn, schema);
  p.DataOptions().RecordsInBlock = block;
  p.DataOptions().SourceDBForwardCursor = gForwardCursor;
  TImportTable* t = p.ImportTableList().Add();
  t->SourceTable = "src";
  t->DestTable = "bench";
  t->SourceWhereFilter = filter;
  t->DataImportMode = TDataImportMode::dimInsertAll;
  for (const std::string& f : gColumnNames) {
    TImportField* field = t->Fields.Add();
    field->SourceField = f;
    field->DestField = f;
  }
}

}  // namespace

// Works in a fixed order: generate the data, register the data source, save the projects and the
// INSERT script, make one run on a tenth of the rows, then the timed rounds and the medians. A
// failed step or a wrong row count throws, which ends the run with exit code 1 and no summary.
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
      else if (a == "--columns")
        gColumns = std::max(7, std::atoi(v.c_str()));
      else if (a == "--forward")
        gForwardCursor = v != "0";
      else if (a == "--capp")
        gCapp = v;
      else if (a == "--against")
        gAgainst = v;
      else if (!road::ServerArgument(a, v, given, isGiven))
        throw Exception("unknown argument " + a);
    }
    const Server server = road::FindServer(given, isGiven);
    const std::string schema = gColumns > 7 ? "tv_bench_road_wide" : "tv_bench_road";
    InitMyEngine();
    const char* benchDir = std::getenv("TV_BENCH_DIR");
    // --keep comes first, then TV_BENCH_DIR, then a new temporary directory. The wide table gets
    // its own directory under TV_BENCH_DIR, so its files don't replace those of the seven-column
    // run.
    const std::string dir = !keep.empty() ? keep
                            : benchDir    ? std::string(benchDir) + "/capproad" + (gColumns > 7 ? "_wide" : "")
                                          : testenv::MakeTempDir("bench-capproad");
    ForceDirectories(dir);
    // RegisterSqliteSource points HOME here, so the programs started don't pick up the user's own
    // settings from there.
    ForceDirectories(dir + "/home");
    const std::string dbFile = dir + "/source.db";
    // A named directory may still hold the database of an earlier run, and CREATE TABLE src would
    // fail on it.
    std::remove(dbFile.c_str());
    auto t0 = std::chrono::steady_clock::now();
    if (gColumns > 7)
      GenerateWide(dbFile, rows);
    else
      road::Generate(dbFile, rows);
    std::printf("generated %ld rows of %d columns in %.2f s (not timed below)\n", rows, gColumns, Seconds(t0));
    // A run of fewer rows than one refused row in refusedEvery has none to refuse.
    if (refusedEvery > rows) refusedEvery = 0;
    // Also sets the variables in this process, which WriteScriptFile needs as it opens the data
    // source here. The returned list is handed to each console run.
    const std::vector<std::string> env = road::RegisterSqliteSource(dir, "TvBenchRoad", dbFile);

    const std::string tenthProject = dir + "/tenth.xml", fullProject = dir + "/full.xml";
    {
      // The tenth run exists for its peak memory, set against the full run at the end. With
      // 1000000 rows the filter is id <= 100000.
      TMyProjectInfo p;
      FillProject(p, server, "TvBenchRoad", schema, block, "id <= " + std::to_string(rows / 10));
      p.SaveToFile(tenthProject);
    }
    {
      TMyProjectInfo p;
      FillProject(p, server, "TvBenchRoad", schema, block, "");
      p.SaveToFile(fullProject);
    }
    // The same rows into a table that refuses one row in refusedEvery.
    const std::string refusedProject = dir + "/refused.xml", refusedSchema = schema + "_refused";
    {
      // Differs from the full project only in the destination schema. The refusal comes from the
      // CHECK constraint there, and nothing in the project mentions it.
      TMyProjectInfo p;
      FillProject(p, server, "TvBenchRoad", refusedSchema, block, "");
      p.SaveToFile(refusedProject);
    }

    // The INSERT text the client loads: the same project written as a script file.
    const std::string scriptFile = dir + "/inserts.sql";
    {
      // A project of its own, because WriteScriptFile switches it to script mode. The saved
      // projects must go on writing to the server.
      TMyProjectInfo p;
      FillProject(p, server, "TvBenchRoad", schema, block, "");
      road::WriteScriptFile(p, "TvBenchRoad", schema, scriptFile);
    }

    ResetSchema(server, schema);
    const Measured tenth = RunMeasured(gCapp, {tenthProject}, env, "", dir + "/capp-tenth.out");
    if (tenth.ExitCode != 0) throw Exception("Tarvosk_capp failed:\n" + ReadText(dir + "/capp-tenth.out"));
    // The filter used the same integer division, so the two agree for odd sizes too: 105 rows give
    // id <= 10 and 10 rows expected.
    if (CountRows(server, schema) != rows / 10) throw Exception("tenth run: row count differs");

    // CPU is shown as a share of wall time, and can pass 100% if a program keeps several threads
    // busy. The rate counts source rows, refused ones included: 1000000 rows in 4 s are 250000
    // rows/s.
    auto line = [&](const char* what, const Measured& m) {
      std::printf("  %-28s %7.2f s wall %7.2f s CPU (%3.0f%%) %10.0f rows/s\n", what, m.Wall, m.Cpu,
                  100.0 * m.Cpu / m.Wall, double(rows) / m.Wall);
    };
    std::printf("rows %ld, block %d rows, INSERT text %.1f MB, %d interleaved rounds\n", rows, block,
                double(ReadText(scriptFile).size()) / 1e6, rounds);
    // They take turns, the order turned each round, so that the machine's load falls on all
    // alike. With --against, another build of the console program runs in the same rounds.
    struct Runner {
      // Each runner adds one entry to Wall and one to Cpu in each round, so the same index means
      // the same round for all of them. The ratios below rely on that.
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
    // Later code finds runners by position: 0 is the console program, 1 the client, 2 the
    // --against build if given. The runners for refused rows must come after these, from
    // refusedRunner on, in the order console program, --against.
    std::vector<Runner> runners = {runner("Tarvosk_capp", gCapp, false),
                                   runner("mariadb client < INSERT text", "", true)};
    if (!gAgainst.empty()) runners.push_back(runner("Tarvosk_capp --against", gAgainst, false));
    const size_t refusedRunner = runners.size();
    const std::string refusedName = ", 1 in " + std::to_string(refusedEvery) + " refused";
    if (refusedEvery > 0) {
      runners.push_back(runner("Tarvosk_capp" + refusedName, gCapp, false, true));
      if (!gAgainst.empty()) runners.push_back(runner("--against" + refusedName, gAgainst, false, true));
    }
    for (int round = 1; round <= rounds; ++round) {
      std::printf("round %d:\n", round);
      for (size_t k = 0; k < runners.size(); ++k) {
        // Shifts the start by one each round. With four runners, round 1 runs 0 1 2 3 and round 2
        // runs 1 2 3 0.
        Runner& r = runners[(k + size_t(round) - 1) % runners.size()];
        // Each run starts with an empty table. The reset isn't timed, since RunMeasured starts its
        // clock just before the fork.
        ResetSchema(server, schema);
        Measured m;
        if (r.Refused) {
          ResetSchema(server, refusedSchema, refusedEvery);
          m = RunMeasured(r.Program, {refusedProject}, env, "", dir + "/capp-refused.out");
          // Completed with errors: the refused rows, each in the log.
          if (m.ExitCode != 2) throw Exception(r.Program + " on refused rows:\n" + ReadText(dir + "/capp-refused.out"));
          // With 1000000 rows and one in 500 refused, 2000 are missing and 998000 must be there.
          // This shows that a refused row doesn't take the good rows of its block with it.
          if (CountRows(server, refusedSchema) != rows - rows / refusedEvery)
            throw Exception(r.Name + ": row count differs");
          const std::string out = ReadText(dir + "/capp-refused.out");
          if (out.find("Records failed: " + std::to_string(rows / refusedEvery)) == std::string::npos)
            throw Exception(r.Name + ": the failed rows are not counted:\n" + out);
          line(r.Name.c_str(), m);
          r.Wall.push_back(m.Wall);
          r.Cpu.push_back(m.Cpu);
          // Skips the check for the full row count, which can't hold here, and leaves peak memory
          // to the plain runs.
          continue;
        }
        if (r.IsClient) {
          std::vector<std::string> clientArgs = road::ClientArgs(server);
          clientArgs.push_back(schema);
          // RunMeasured calls execve, which doesn't search PATH, so FindProgram supplies the path.
          // The script arrives on standard input, and the schema as last argument selects the
          // database.
          m = RunMeasured(FindProgram("mariadb"), clientArgs, {"MYSQL_PWD=" + server.Password}, scriptFile,
                          dir + "/client.out");
          if (m.ExitCode != 0) throw Exception("mariadb client failed:\n" + ReadText(dir + "/client.out"));
        } else {
          m = RunMeasured(r.Program, {fullProject}, env, "", dir + "/capp-full.out");
          if (m.ExitCode != 0) throw Exception(r.Program + " failed:\n" + ReadText(dir + "/capp-full.out"));
        }
        if (CountRows(server, schema) != rows) throw Exception(r.Name + ": row count differs");
        line(r.Name.c_str(), m);
        r.Wall.push_back(m.Wall);
        r.Cpu.push_back(m.Cpu);
        r.PeakRss = std::max(r.PeakRss, m.PeakRssKb);
      }
      // The last entries belong to this round whatever the order was, because every runner has
      // finished by now.
      std::printf("  ratio capp / client %.2f\n", runners[0].Wall.back() / runners[1].Wall.back());
    }
    // Takes a copy, since sorting the caller's vector would break the match between index and
    // round. An even count gives the mean of the two middle values. The list is never empty
    // because --rounds is at least 1.
    auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      const size_t n = v.size();
      return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };
    // Divides round by round and then takes the median, so a slow spell that hits both runs of a
    // round mostly cancels out. Walls of 10, 20, 12 against 10, 10, 16 give 1.00, 2.00, 0.75 and a
    // median of 1.00, while the medians themselves would give 1.20.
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
    // Seconds times 1e6 over rows gives microseconds a row: 2.5 s for 1000000 rows is 2.50 us.
    std::printf("median capp CPU             %.2f s, %.2f us a row (client %.2f s, %.2f us a row)\n", median(capp.Cpu),
                1e6 * median(capp.Cpu) / double(rows), median(client.Cpu), 1e6 * median(client.Cpu) / double(rows));
    std::printf("median CPU ratio capp / client %.2f (aim: at most %s)\n", ratios(capp, client, true),
                gColumns > 7 ? "2.00 for a wide table" : "1.25");
    // Divides by the columns as well, which makes narrow and wide tables comparable: 2.50 us a row
    // over 7 columns is about 357 ns.
    std::printf("median capp CPU per value   %.0f ns (client %.0f ns)\n",
                1e9 * median(capp.Cpu) / double(rows) / gColumns, 1e9 * median(client.Cpu) / double(rows) / gColumns);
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
      // Compared with the plain runs of the same rounds, so the ratio shows what the refused rows
      // cost.
      const Runner& refused = runners[refusedRunner];
      std::printf(
          "1 row in %ld refused: median wall %.2f s; ratio to capp without %.2f (aim: at most 2.00), to client "
          "%.2f\n",
          refusedEvery, median(refused.Wall), ratios(refused, capp, false), ratios(refused, client, false));
      if (!gAgainst.empty()) {
        const Runner &other = runners[2], &otherRefused = runners[refusedRunner + 1];
        std::printf(
            "--against, 1 row in %ld refused: median wall %.2f s; ratio to its run without %.2f, to client %.2f\n",
            refusedEvery, median(otherRefused.Wall), ratios(otherRefused, other, false),
            ratios(otherRefused, client, false));
      }
    }
    // Ten times the rows between the two figures shows whether memory grows with the table. The
    // first comes from a single run, the second is the highest of all rounds.
    std::printf("capp peak RSS: %ld kB at %ld rows, %ld kB at %ld rows\n", tenth.PeakRssKb, rows / 10, capp.PeakRss,
                rows);
    // Reached only after a full run. After an exception the schemas stay on the server until the
    // next ResetSchema of the same name.
    Client(server, {"-e", "DROP DATABASE " + schema});
    if (refusedEvery > 0) Client(server, {"-e", "DROP DATABASE " + refusedSchema});
    testenv::RemoveTempDirs();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_capproad: %s\n", e.what());
    return 1;
  }
}
