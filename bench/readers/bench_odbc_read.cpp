// bench_odbc_read [rows] [folder]
// Workload "odbc-forward-read-v1": a SQLite table of N rows (integer, 40-character text,
// decimal, timestamp) read through TOdbcQuickQuery with a forward-only cursor over the
// SQLite ODBC driver. Timed: the read loop only (not the generation). Printed: rows, seconds,
// rows per second, and the peak resident set size after 10%, 50% and 100% of the rows.
// The SQLite driver streams a forward-only result only with StepAPI=1; without it the
// driver itself holds the whole result.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "odbcquickdataset.h"

static long PeakRssKb() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

static void Generate(const std::string& file, long rows) {
  std::remove(file.c_str());
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw Exception("cannot create " + file);
  sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE t (id INTEGER, name VARCHAR(40), amount NUMERIC(12,2), ts TIMESTAMP)", nullptr,
               nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?, ?)", -1, &st, nullptr);
  for (long i = 0; i < rows; ++i) {
    char name[64], amount[32];
    std::snprintf(name, sizeof name, "customer name number %019ld", i);
    std::snprintf(amount, sizeof amount, "%ld.%02ld", i % 100000, i % 100);
    sqlite3_bind_int64(st, 1, i);
    sqlite3_bind_text(st, 2, name, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, amount, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, "2024-05-06 07:08:09.123", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  const std::string folder = argc > 2 ? argv[2] : "/tmp";
  const std::string file = folder + "/bench_odbc_read.db";
  try {
    Generate(file, rows);
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_DBC, odbc::Environment(), &dbc);
    auto cs = odbc::ToW("Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=" + file + ";StepAPI=1;");
    odbc::Check(
        SQLDriverConnectW(dbc, nullptr, cs.data(), SQLSMALLINT(cs.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
        SQL_HANDLE_DBC, dbc, "connect: ");
    TOdbcQuickQuery q;
    q.SetConnection(dbc);
    q.Sql = "SELECT id, name, amount, ts FROM t";
    q.CursorType = TOdbcCursorType::dbctForwardOnly;
    const long before = PeakRssKb();
    const auto start = std::chrono::steady_clock::now();
    q.Open();
    const long afterOpen = PeakRssKb();
    long n = 0, rss10 = 0, rss50 = 0;
    size_t bytes = 0;
    for (; !q.Eof(); q.Next()) {
      bytes += q.Fields(1).AsString().size();
      if (++n == rows / 10) rss10 = PeakRssKb();
      if (n == rows / 2) rss50 = PeakRssKb();
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    q.Close();
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    std::printf("workload odbc-forward-read-v1: %ld rows (%zu text bytes) in %.3f s, %.0f rows/s\n", n, bytes, secs,
                secs > 0 ? n / secs : 0.0);
    std::printf("peak RSS KB: after open %ld\n", afterOpen);
    std::printf("peak RSS KB: before %ld, at 10%% %ld, at 50%% %ld, at end %ld\n", before, rss10, rss50, PeakRssKb());
    std::remove(file.c_str());
    return n == rows ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_odbc_read: %s\n", e.what());
    return 1;
  }
}
