// The update modes on the whole road: Tarvosk_capp copies the generated SQLite table of
// seven columns into a MariaDB table that already holds most of its rows, in "Insert New",
// "Insert and Update" and "Update", beside the same program's "Insert All" into an empty
// table, the mariadb client loading the same INSERT text and LOAD DATA of the same rows.
// See README.md.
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

namespace {

// This build also makes the "Insert All" run that the other times are divided by.
std::string gCapp = TV_CAPP_PATH;
// When given, it repeats the three update modes but not "Insert All", so its ratios refer to the
// time of gCapp.
std::string gAgainst;

using road::Client;
using road::Measured;
using road::ReadText;
using road::RunMeasured;
using road::Seconds;
using road::Server;

// ResetSchema drops this database without asking, so nothing else may be kept under the name.
const std::string kSchema = "tv_bench_modes";

void ResetSchema(const Server& s) {
  Client(s, {"-e", "DROP DATABASE IF EXISTS " + kSchema + "; CREATE DATABASE " + kSchema + "; USE " + kSchema + "; " +
                       road::kTable + ";"});
}

// Also used for DELETE and UPDATE, which return an empty string. Line ends are cut off so that two
// results can be compared as plain text.
std::string Query(const Server& s, const std::string& sql) {
  std::string out = Client(s, {"-N", "-B", kSchema, "-e", sql}).Output;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

long CountRows(const Server& s) {
  return std::atol(Query(s, "SELECT COUNT(*) FROM bench").c_str());
}

// The rows' contents, compared on the server against the copy of every row.
std::string Checksum(const Server& s) {
  // EXTENDED makes the server read every row. The answer holds the table name and the checksum,
  // and as both stay comparable across resets, equal strings stand for equal contents.
  return Query(s, "CHECKSUM TABLE bench EXTENDED");
}

// The projects differ in the mode alone, so a difference in time comes from the mode and not from
// the fields or the block size.
void FillProject(TMyProjectInfo& p, const Server& s, const std::string& dsn, int block, TDataImportMode mode) {
  road::FillSourceAndDestination(p, s, dsn, kSchema);
  p.DataOptions().RecordsInBlock = block;
  TImportTable* t = p.ImportTableList().Add();
  t->SourceTable = "src";
  t->DestTable = "bench";
  t->DataImportMode = mode;
  // Rows are to be matched on id, the one key of the destination. The changes made before each run
  // leave id alone for that reason.
  t->UpdateByPrimaryKey = true;
  for (const char* f : road::kColumns) {
    TImportField* field = t->Fields.Add();
    field->SourceField = f;
    field->DestField = f;
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    long rows = 1000000, added = 10000;
    int block = 1000;
    Server given;
    bool isGiven = false;
    for (int i = 1; i + 1 < argc; i += 2) {
      const std::string a = argv[i], v = argv[i + 1];
      if (a == "--rows")
        rows = std::atol(v.c_str());
      else if (a == "--new")
        added = std::atol(v.c_str());
      else if (a == "--block")
        block = std::atoi(v.c_str());
      else if (a == "--capp")
        gCapp = v;
      else if (a == "--against")
        gAgainst = v;
      else if (!road::ServerArgument(a, v, given, isGiven))
        throw Exception("unknown argument " + a);
    }
    // Keeps rows - added from going negative. --new -5 becomes 0, and a number above rows becomes
    // rows, which empties the destination before each mode.
    added = std::clamp(added, 0L, rows);
    const Server server = road::FindServer(given, isGiven);
    InitMyEngine();
    const char* benchDir = std::getenv("TV_BENCH_DIR");
    const std::string dir =
        benchDir ? std::string(benchDir) + "/capproad_modes" : testenv::MakeTempDir("bench-capproad-modes");
    ForceDirectories(dir);
    ForceDirectories(dir + "/home");
    const std::string dbFile = dir + "/source.db";
    std::remove(dbFile.c_str());
    auto t0 = std::chrono::steady_clock::now();
    road::Generate(dbFile, rows);
    std::printf("generated %ld rows of 7 columns in %.2f s (not timed below)\n", rows, Seconds(t0));
    // Sets the variables in this process too, for WriteScriptFile below, which opens the data
    // source here.
    const std::vector<std::string> env = road::RegisterSqliteSource(dir, "TvBenchModes", dbFile);

    const struct {
      TDataImportMode Mode;
      const char* File;
    } projects[] = {{TDataImportMode::dimInsertAll, "all.xml"},
                    {TDataImportMode::dimInsertNew, "new.xml"},
                    {TDataImportMode::dimInsertUpdate, "insupd.xml"},
                    {TDataImportMode::dimUpdate, "update.xml"}};
    for (const auto& p : projects) {
      TMyProjectInfo project;
      FillProject(project, server, "TvBenchModes", block, p.Mode);
      project.SaveToFile(dir + "/" + p.File);
    }
    // The INSERT text the client loads: the "Insert All" project written as a script file.
    const std::string scriptFile = dir + "/inserts.sql";
    {
      TMyProjectInfo p;
      FillProject(p, server, "TvBenchModes", block, TDataImportMode::dimInsertAll);
      road::WriteScriptFile(p, "TvBenchModes", kSchema, scriptFile);
    }

    // An anchor of 0 leaves out the ratio, as for the "Insert All" line itself. The rate counts
    // the source rows, even where a mode changes only a few in the destination.
    auto line = [&](const std::string& what, const Measured& m, double anchor) {
      std::printf("  %-44s %7.2f s wall %7.2f s CPU %10.0f rows/s", what.c_str(), m.Wall, m.Cpu, double(rows) / m.Wall);
      if (anchor > 0) std::printf("  %5.2fx insert all", m.Wall / anchor);
      std::printf("\n");
    };
    // Only exit code 0 passes, so a run that completes with failed rows stops the benchmark as
    // well. The output file is overwritten by each run and read only on failure.
    auto capp = [&](const std::string& program, const char* project, const std::string& what) {
      const Measured m = RunMeasured(program, {dir + "/" + project}, env, "", dir + "/capp.out");
      if (m.ExitCode != 0) throw Exception(what + ": " + program + " failed:\n" + ReadText(dir + "/capp.out"));
      return m;
    };
    std::printf("rows %ld, of which %ld new to the destination, block %d rows\n", rows, added, block);

    // The anchors: every row read and sent into an empty table.
    ResetSchema(server);
    const Measured all = capp(gCapp, "all.xml", "insert all");
    if (CountRows(server) != rows) throw Exception("insert all: row count differs");
    // The reference for all later checks. It must be taken before the next ResetSchema empties the
    // table.
    const std::string whole = Checksum(server);
    line("Tarvosk_capp, Insert All into an empty table", all, 0);
    const std::string tsvFile = dir + "/rows.tsv";
    {
      TProcessOptions opt;
      opt.ExtraEnv = {"MYSQL_PWD=" + server.Password};
      std::vector<std::string> args = road::ClientArgs(server);
      // Batch output separates fields by tabs and writes a tab or backslash inside a value as an
      // escape, which LOAD DATA turns back by default. The generated notes contain both. Without
      // -N the column names would be loaded as a row.
      args.insert(args.end(), {"-N", "-B", kSchema, "-e", "SELECT * FROM bench"});
      const TProcessResult r = RunProcess("mariadb", args, opt);
      if (r.ExitCode != 0) throw Exception("dump to TSV failed: " + r.Errors);
      std::ofstream(tsvFile, std::ios::binary) << r.Output;
    }
    ResetSchema(server);
    std::vector<std::string> clientArgs = road::ClientArgs(server);
    clientArgs.push_back(kSchema);
    const Measured client = RunMeasured(FindProgram("mariadb"), clientArgs, {"MYSQL_PWD=" + server.Password},
                                        scriptFile, dir + "/client.out");
    if (client.ExitCode != 0) throw Exception("mariadb client failed:\n" + ReadText(dir + "/client.out"));
    if (Checksum(server) != whole) throw Exception("client: rows differ");
    line("mariadb client < INSERT text", client, all.Wall);
    ResetSchema(server);
    t0 = std::chrono::steady_clock::now();
    // The client must allow LOCAL files explicitly here. The time includes starting the client, as
    // it does in the run above.
    Client(server, {"--local-infile=1", kSchema, "-e",
                    "LOAD DATA LOCAL INFILE '" + tsvFile +
                        "' INTO TABLE bench CHARACTER SET utf8mb4 FIELDS TERMINATED BY '\\t'"});
    // Only the wall time is known, because Client doesn't measure CPU time. So this result gets
    // its own output line instead of going through line.
    Measured load;
    load.Wall = Seconds(t0);
    if (Checksum(server) != whole) throw Exception("LOAD DATA: rows differ");
    std::printf("  %-44s %7.2f s wall %10.0f rows/s  %5.2fx insert all\n", "LOAD DATA LOCAL INFILE", load.Wall,
                double(rows) / load.Wall, load.Wall / all.Wall);

    // Each mode into a destination that holds every row but the last `added`, its other
    // columns changed; afterwards the table must equal the full copy (or, for "Update", hold
    // the source's values in the rows it had).
    const std::string kept = std::to_string(rows - added);
    // Inserts tells whether the mode adds the missing rows itself, and so which check follows.
    const struct {
      const char* Name;
      const char* File;
      bool Inserts;
    } modes[] = {
        {"Insert New", "new.xml", true}, {"Insert and Update", "insupd.xml", true}, {"Update", "update.xml", false}};
    std::vector<std::string> programs = {gCapp};
    if (!gAgainst.empty()) programs.push_back(gAgainst);
    for (const auto& mode : modes) {
      for (const std::string& program : programs) {
        const std::string label = std::string(mode.Name) + (program == gCapp ? "" : " (--against)");
        // There is no reset between runs. The first starts from the rows of LOAD DATA, and each
        // one must leave the full copy behind for the next. With 1000000 rows and 10000 new ones,
        // ids above 990000 go.
        Query(server, "DELETE FROM bench WHERE id > " + kept);
        // -qty - 1 differs from qty for every integer, 0 included: 0 becomes -1 and 7919 becomes
        // -7920. "Insert New" leaves existing rows as they are, so changed rows would make its
        // checksum differ.
        if (std::string(mode.Name) != "Insert New") Query(server, "UPDATE bench SET qty = -qty - 1, note = 'old'");
        const Measured m = capp(program, mode.File, label);
        if (mode.Inserts) {
          if (Checksum(server) != whole) throw Exception(label + ": rows differ from the full copy");
        } else {
          // "Update" must not add the missing rows. This has to be checked before the next
          // statement puts them back.
          if (CountRows(server) != rows - added) throw Exception(label + ": row count differs");
          // IGNORE skips rows whose id exists, so only the deleted ones return and the values
          // written by "Update" stay. The checksum below then tests those values, and the table is
          // whole again for the next run.
          Client(server, {"--local-infile=1", kSchema, "-e",
                          "LOAD DATA LOCAL INFILE '" + tsvFile + "' IGNORE INTO TABLE bench CHARACTER SET utf8mb4"});
        }
        if (!mode.Inserts && Checksum(server) != whole) throw Exception(label + ": updated rows differ");
        line("Tarvosk_capp, " + label, m, all.Wall);
      }
    }
    // The aim names fixed sizes, so the counts of this run are printed beside it.
    std::printf("aim: Insert New of 10000 new rows to 200000 within 0.50x insert all (here %ld of %ld)\n", added, rows);
    Client(server, {"-e", "DROP DATABASE " + kSchema});
    testenv::RemoveTempDirs();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_capproad_modes: %s\n", e.what());
    return 1;
  }
}
