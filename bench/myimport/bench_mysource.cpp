// A MariaDB source copied into MariaDB by the import engine through the MariaDB ODBC driver,
// whose driver holds a whole result: the peak memory of the copy in pages of the key against
// the same rows read in one statement (a table without a key), beside the mariadb client
// (mariadb-dump into mariadb) and LOAD DATA. See README.md.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "BaseImportEngine.h"
#include "MyBenchSupport.h"
#include "MyEngine.h"
#include "MyProfileClasses.h"
#include "MySQLMeta.h"
#include "ODBCMeta.h"
#include "OdbcTestSupport.h"
#include "Process.h"
#include "TestEnv.h"
#include "odbcquickdataset.h"

namespace {

using namespace mybench;

// Holds no key: main adds one to the source table t only. The target is made from the same text,
// so the paged and the single-statement copy write into equal tables and differ in how they read.
const char* const kColumns =
    "(id INT NOT NULL, a VARCHAR(40), b VARCHAR(40), c VARCHAR(40), d VARCHAR(40), e "
    "VARCHAR(40)) CHARACTER SET utf8mb4 ENGINE=InnoDB";

// Run before each copy, so that the target starts empty and CountRows afterwards counts that copy
// alone.
void ResetTarget(const Server& s) {
  RunClient(s, "mariadb", {},
            std::string("DROP DATABASE IF EXISTS tv_bench_mytgt; CREATE DATABASE tv_bench_mytgt; CREATE TABLE "
                        "tv_bench_mytgt.t ") +
                kColumns + ";");
}

long CountRows(const Server& s) {
  return std::atol(RunClient(s, "mariadb", {"-N", "-B", "-e", "SELECT COUNT(*) FROM tv_bench_mytgt.t"}, std::nullopt)
                       .Output.c_str());
}

// Copies table `source` (all rows, or those of the filter) into the target; seconds and CPU seconds.
std::pair<double, double> Copy(const Server& s, TODBCDatabase& source, const std::string& table,
                               const std::string& filter, int block) {
  // The project, the target and the engine are made anew for each call; only the source connection
  // is shared between the copies.
  TMyProjectInfo p;
  p.SourceDatabase().ConnectionType = "ODBC";
  p.DataOptions().RecordsInBlock = block;
  p.DataOptions().SourceDBForwardCursor = true;
  TImportTable* t = p.ImportTableList().Add();
  t->SourceTable = table;
  t->DestTable = "t";
  t->SourceWhereFilter = filter;
  for (const char* f : {"id", "a", "b", "c", "d", "e"}) {
    TImportField* field = t->Fields.Add();
    field->SourceField = field->DestField = f;
  }
  auto dest = Destination(s, "tv_bench_mytgt");
  if (!dest->Connect()) throw Exception("cannot connect the target");
  // Declared after the project and the target, so it is destroyed before them; it holds plain
  // pointers to both.
  auto engine = GetGlobalEngine()->CreateImportEngine();
  engine->DestDatabase = dest.get();
  engine->SourceDatabase = &source;
  engine->ProjectInfo = &p;
  std::string firstError;
  // The first error is kept for the exception below, and the abort ends the run rather than
  // letting it go on with rows missing.
  engine->OnError = [&](TBaseImportEngine&, const Exception& e, TImportErrorDecision& d) {
    if (firstError.empty()) firstError = e.what();
    d = TImportErrorDecision::iedAbort;
  };
  // The clocks enclose Execute alone, leaving out the target's connection. The CPU time is that of
  // this process, without the server's.
  const double cpu0 = CpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  engine->Execute();
  const double secs = Seconds(t0), cpu = CpuSeconds() - cpu0;
  if (engine->ResultState != TImportState::isCompleted)
    throw Exception("run failed: " + engine->ResultText + " " + firstError);
  return {secs, cpu};
}

}  // namespace

// Peak memory only ever rises, so the copies go from the one expected to need least to the one
// expected to need most: a tenth in pages, all rows in pages, then all in one statement. With the
// last one first, its peak would hide the others.
int main(int argc, char** argv) {
  try {
    long rows = 1000000;
    int block = 1000;
    const Server server = ReadArguments(argc, argv, [&](const std::string& a, const std::string& v) {
      if (a == "--rows")
        rows = std::atol(v.c_str());
      else if (a == "--block")
        block = std::atoi(v.c_str());
      else if (a == "--page-rows")
        TOdbcQuickQuery::MaxPageRows = std::atol(v.c_str());
      else
        return false;
      return true;
    });
    InitMyEngine();
    // The source: t with its primary key, t_nokey the same rows without a key.
    auto t0 = std::chrono::steady_clock::now();
    // seq_1_to_N is a virtual table of MariaDB's Sequence engine with the numbers 1 to N in its
    // column seq. Column d varies from 1 to 30 letters: seq 59 gives 1 + 29 = 30. t_nokey is
    // filled from t, so both hold the same rows.
    RunClient(server, "mariadb", {},
              "DROP DATABASE IF EXISTS tv_bench_mysrc; CREATE DATABASE tv_bench_mysrc; USE tv_bench_mysrc; CREATE "
              "TABLE t " +
                  std::string(kColumns) +
                  "; ALTER TABLE t ADD PRIMARY KEY (id); INSERT INTO t SELECT seq, CONCAT('first name ', seq), "
                  "CONCAT('second text ', seq * 7), CONCAT('third O''Neil ü€ ', seq % 977), REPEAT('d', 1 + seq % "
                  "30), CONCAT('fifth ', seq) FROM seq_1_to_" +
                  std::to_string(rows) + "; CREATE TABLE t_nokey " + kColumns +
                  "; INSERT INTO t_nokey SELECT * FROM t;");
    std::printf("generated %ld rows in %.2f s (not timed below)\n", rows, Seconds(t0));

    odbctest::IniDir();
    TODBCDatabase source;
    source.DriverConnectString = SourceConnectString(server, "tv_bench_mysrc");
    source.SetName("source");
    if (!source.Connect()) throw Exception("cannot connect the source");

    // The level before any copy, against which the later peaks are read.
    const long rssStart = PeakRssKb();
    ResetTarget(server);
    Copy(server, source, "t", "id <= " + std::to_string(rows / 10), block);
    const long rssTenth = PeakRssKb();
    ResetTarget(server);
    const auto [paged, pagedCpu] = Copy(server, source, "t", "", block);
    const long rssFull = PeakRssKb();
    if (CountRows(server) != rows) throw Exception("paged copy: row count differs");
    ResetTarget(server);
    // t_nokey has no key to page by, so this copy reads its rows in one statement.
    const auto [single, singleCpu] = Copy(server, source, "t_nokey", "", block);
    const long rssSingle = PeakRssKb();
    if (CountRows(server) != rows) throw Exception("copy in one statement: row count differs");

    // The client's road: mariadb-dump of the table into mariadb; LOAD DATA of its rows.
    t0 = std::chrono::steady_clock::now();
    // The whole dump is held in this process as a string, which raises its own peak; the engine's
    // figures have all been read by now.
    const std::string dump = RunClient(server, "mariadb-dump",
                                       {"--skip-lock-tables", "--no-create-info", "tv_bench_mysrc", "t"}, std::nullopt)
                                 .Output;
    const double dumpSecs = Seconds(t0);
    // Between the two timed parts, so emptying the target counts in neither.
    ResetTarget(server);
    t0 = std::chrono::steady_clock::now();
    RunClient(server, "mariadb", {"tv_bench_mytgt"}, dump);
    const double loadSecs = Seconds(t0);
    if (CountRows(server) != rows) throw Exception("client copy: row count differs");
    rusage children{};
    // For children ru_maxrss is the peak of the largest one, not a sum. It is read before the
    // SELECT and LOAD DATA below, so it covers the clients up to the dump and its load.
    getrusage(RUSAGE_CHILDREN, &children);
    const std::string tsv = testenv::MakeTempDir("bench-mysource") + "/rows.tsv";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before LOAD DATA opens it. Batch output separates columns with tabs and escapes special
    // characters with backslashes, which LOAD DATA undoes by default.
    std::ofstream(tsv, std::ios::binary)
        << RunClient(server, "mariadb", {"-N", "-B", "-e", "SELECT * FROM tv_bench_mysrc.t"}, std::nullopt).Output;
    ResetTarget(server);
    t0 = std::chrono::steady_clock::now();
    RunClient(server, "mariadb",
              {"--local-infile=1", "tv_bench_mytgt", "-e",
               "LOAD DATA LOCAL INFILE '" + tsv + "' INTO TABLE t CHARACTER SET utf8mb4 FIELDS TERMINATED BY '\\t'"},
              std::nullopt);
    const double loadData = Seconds(t0);
    if (CountRows(server) != rows) throw Exception("LOAD DATA: row count differs");

    auto us = [&](double s) { return rows > 0 ? s * 1e6 / double(rows) : 0.0; };
    std::printf("rows %ld, block %d rows, pages of at most %ld rows\n", rows, block,
                long(TOdbcQuickQuery::MaxPageRows));
    std::printf("%-40s %8.2f s %6.2f us/row, CPU %6.2f us/row\n", "engine, in pages of the key", paged, us(paged),
                us(pagedCpu));
    std::printf("%-40s %8.2f s %6.2f us/row, CPU %6.2f us/row\n", "engine, one statement (no key)", single, us(single),
                us(singleCpu));
    // The dump ends before the load begins, so the total is the sum of both; a real pipe would let
    // them overlap.
    std::printf("%-40s %8.2f s (dump %.2f s + load %.2f s)\n", "mariadb-dump | mariadb", dumpSecs + loadSecs, dumpSecs,
                loadSecs);
    std::printf("%-40s %8.2f s\n", "LOAD DATA LOCAL INFILE", loadData);
    std::printf("peak RSS kB: connected %ld; in pages after %ld rows %ld, after %ld rows %ld; one statement %ld\n",
                rssStart, rows / 10, rssTenth, rows, rssFull, rssSingle);
    std::printf("peak RSS kB of the largest client process: %ld\n", long(children.ru_maxrss));
    for (const char* s : {"tv_bench_mysrc", "tv_bench_mytgt"})
      RunClient(server, "mariadb", {"-e", std::string("DROP DATABASE ") + s}, std::nullopt);
    testenv::RemoveTempDirs();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_mysource: %s\n", e.what());
    return 1;
  }
}
