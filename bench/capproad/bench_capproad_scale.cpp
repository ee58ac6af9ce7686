// Costs that must grow with the work only: a destination of many tables, a source of many
// tables, large values. See README.md.
#include <algorithm>
#include <chrono>
#include <cstdint>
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

// The console program timed: the one built beside, or the one --capp names.
std::string gCapp = TV_CAPP_PATH;

using road::Check;
using road::Client;
using road::Measured;
using road::ReadText;
using road::RunMeasured;
using road::Server;
using road::SqliteExec;

// Zero-padded to five digits, so 7 gives "t00007". The source tables, destination tables, project
// and row counts all get their names here, which is what makes them match. The 16-byte buffer
// holds the widest int as well.
std::string TableName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "t%05d", i);
  return name;
}

// Each of the four cases builds its project through this function, so a setting changed here
// shifts all the figures of the bench.
void FillDestination(TMyProjectInfo& p, const Server& s, const std::string& dsn, const std::string& schema) {
  road::FillSourceAndDestination(p, s, dsn, schema);
  p.DataOptions().SourceDBForwardCursor = true;
}

// Source and destination columns get the same names, so a caller has to create both tables with
// exactly the columns it lists here.
void AddTable(TMyProjectInfo& p, const std::string& source, const std::string& dest,
              const std::vector<std::string>& columns) {
  TImportTable* t = p.ImportTableList().Add();
  t->SourceTable = source;
  t->DestTable = dest;
  t->DataImportMode = TDataImportMode::dimInsertAll;
  for (const std::string& c : columns) {
    TImportField* f = t->Fields.Add();
    f->SourceField = c;
    f->DestField = c;
  }
}

// With -N and -B the client prints the bare number, without a heading or a frame, which is what
// atol needs. Output that is not a number reads as 0 and so shows up in the callers as a differing
// row count.
long CountRows(const Server& s, const std::string& table) {
  return std::atol(Client(s, {"-N", "-B", "-e", "SELECT COUNT(*) FROM " + table}).Output.c_str());
}

// CRC-32 as the server's CRC32() computes it.
uint32_t Crc32(const std::string& bytes) {
  // The table is for the reflected polynomial, consumed lowest bit first, and is rebuilt on each
  // call. The register starts as all ones and is inverted at the end, so an empty string gives 0
  // and "123456789" gives 0xCBF43926.
  uint32_t table[256];
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  uint32_t crc = 0xFFFFFFFFu;
  for (const char b : bytes) crc = table[(crc ^ uint8_t(b)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// A destination database of `tables` tables besides the one the run copies into; the wall
// time of Tarvosk_capp copying 10 rows.
Measured DestinationOfTables(const Server& server, const std::string& dir, const std::vector<std::string>& env,
                             int tables) {
  const std::string schema = "tv_bench_many";
  // Dropping first clears what an earlier run left behind: the DROP at the end of the function is
  // skipped when a check throws.
  std::string sql = "DROP DATABASE IF EXISTS " + schema + "; CREATE DATABASE " + schema + "; USE " + schema + ";\n";
  for (int i = 1; i <= tables; ++i)
    sql += "CREATE TABLE " + TableName(i) +
           " (id INT NOT NULL PRIMARY KEY, name VARCHAR(40), qty INT, KEY (qty)) ENGINE=InnoDB;\n";
  sql += "CREATE TABLE copied (id INT NOT NULL PRIMARY KEY, name VARCHAR(40)) ENGINE=InnoDB;\n";
  // The statements go in the separate text argument and not behind -e. Linux caps a single
  // command-line argument at 128 KB, and 3000 tables make about 300 KB of text.
  Client(server, {}, sql);
  const std::string project = dir + "/many-dest.xml";
  {
    TMyProjectInfo p;
    FillDestination(p, server, "TvBenchScale", schema);
    // "small" is the 10-row table that main writes and registers under TvBenchScale. The row check
    // below relies on that 10, so the two have to change together.
    AddTable(p, "small", "copied", {"id", "name"});
    p.SaveToFile(project);
  }
  // Only this process is timed. Creating the tables, saving the project and counting the rows stay
  // outside the measurement.
  const Measured m = RunMeasured(gCapp, {project}, env, "", dir + "/capp-many.out");
  if (m.ExitCode != 0) throw Exception("Tarvosk_capp failed:\n" + ReadText(dir + "/capp-many.out"));
  if (CountRows(server, schema + ".copied") != 10) throw Exception("destination of many tables: row count differs");
  Client(server, {"-e", "DROP DATABASE " + schema});
  return m;
}

// The two runs over the same tables, kept together so that main can work out the cost of a table
// for both from the same pair of sizes.
struct TablesCopied {
  Measured Capp, Client;
};

// `tables` tables of 10 rows each, copied by Tarvosk_capp into as many empty tables; beside
// it the mariadb client loading the same INSERT text (the project written as a script file,
// not timed).
TablesCopied CopyOfTables(const Server& server, const std::string& dir, int tables) {
  const std::string dbFile = dir + "/tables.db";
  // SQLite would open an existing file and keep its tables, and the CREATE TABLE statements would
  // then fail. The file does exist on the second call, since main runs this function twice in one
  // directory.
  std::remove(dbFile.c_str());
  sqlite3* db = nullptr;
  Check(sqlite3_open(dbFile.c_str(), &db), db, "open");
  // One transaction around the whole text spares SQLite a commit for each statement. Journal and
  // synchronous writes are off because the file can simply be generated again.
  std::string sql = "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;";
  for (int i = 1; i <= tables; ++i) {
    sql += "CREATE TABLE " + TableName(i) + " (id INTEGER PRIMARY KEY, name VARCHAR(40), d DATETIME);";
    for (int r = 1; r <= 10; ++r)
      sql += "INSERT INTO " + TableName(i) + " VALUES (" + std::to_string(r) + ", 'row " + std::to_string(r) +
             "', '2024-01-02 03:04:05');";
  }
  SqliteExec(db, sql + "COMMIT;");
  sqlite3_close(db);
  const std::vector<std::string> env = road::RegisterSqliteSource(dir, "TvBenchTables", dbFile);
  const std::string schema = "tv_bench_tables";
  // Kept as a string because it runs twice, once before each of the two loads. Both then start
  // from empty tables, and the rows of the first load cannot collide with the primary keys of the
  // second.
  std::string ddl = "DROP DATABASE IF EXISTS " + schema + "; CREATE DATABASE " + schema + "; USE " + schema + ";\n";
  for (int i = 1; i <= tables; ++i)
    ddl += "CREATE TABLE " + TableName(i) +
           " (id INT NOT NULL PRIMARY KEY, name VARCHAR(40), d DATETIME) ENGINE=InnoDB;\n";
  // Fills the project for the saved file and the one for the script alike, so that both loads
  // cover the same tables and columns.
  auto fill = [&](TMyProjectInfo& p) {
    FillDestination(p, server, "TvBenchTables", schema);
    for (int i = 1; i <= tables; ++i) AddTable(p, TableName(i), TableName(i), {"id", "name", "d"});
  };
  const std::string project = dir + "/tables.xml", script = dir + "/tables.sql";
  {
    TMyProjectInfo p;
    fill(p);
    p.SaveToFile(project);
  }
  {
    TMyProjectInfo p;
    fill(p);
    road::WriteScriptFile(p, "TvBenchTables", schema, script);
  }
  // Every table holds its 10 rows.
  std::string count = "SELECT 0";
  // Builds one query that adds up all the counts, "SELECT 0+(SELECT COUNT(*) ...)+...", instead of
  // starting a client for each table. With 300 tables the sum has to be 3000. Being a total, it
  // does not tell which table is short.
  for (int i = 1; i <= tables; ++i) count += "+(SELECT COUNT(*) FROM " + schema + "." + TableName(i) + ")";
  auto rowsArrived = [&] {
    return std::atol(Client(server, {"-N", "-B", "-e", count}).Output.c_str()) == 10L * tables;
  };
  TablesCopied out;
  Client(server, {}, ddl);
  out.Capp = RunMeasured(gCapp, {project}, env, "", dir + "/capp-tables.out");
  if (out.Capp.ExitCode != 0) throw Exception("Tarvosk_capp failed:\n" + ReadText(dir + "/capp-tables.out"));
  if (!rowsArrived()) throw Exception("tables copied: row count differs");
  Client(server, {}, ddl);
  std::vector<std::string> clientArgs = road::ClientArgs(server);
  // The schema goes last, as the client's default database.
  clientArgs.push_back(schema);
  // The password travels in MYSQL_PWD and not among the arguments. The script takes the place of
  // the empty string passed for Tarvosk_capp, as the input the client loads.
  out.Client = RunMeasured(FindProgram("mariadb"), clientArgs, {"MYSQL_PWD=" + server.Password}, script,
                           dir + "/client-tables.out");
  if (out.Client.ExitCode != 0) throw Exception("mariadb client failed:\n" + ReadText(dir + "/client-tables.out"));
  if (!rowsArrived()) throw Exception("tables loaded by the client: row count differs");
  Client(server, {"-e", "DROP DATABASE " + schema});
  return out;
}

// A SQLite source of `tables` tables, each with a foreign key to the one before; the wall
// time of dbscript printing the database script of a project that copies all of them.
Measured SourceOfTables(const Server& server, const std::string& dir, int tables) {
  const std::string dbFile = dir + "/many-source.db";
  std::remove(dbFile.c_str());
  sqlite3* db = nullptr;
  Check(sqlite3_open(dbFile.c_str(), &db), db, "open");
  std::string sql = "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;";
  for (int i = 1; i <= tables; ++i) {
    sql += "CREATE TABLE " + TableName(i) + " (id INTEGER PRIMARY KEY, name VARCHAR(40), amount NUMERIC(10,2)";
    // The references form one chain: t00002 points to t00001, t00003 to t00002, and so on. The
    // first table has nothing to point to and goes without the prev column, which the column lists
    // of the project below have to repeat.
    if (i > 1) sql += ", prev INTEGER REFERENCES " + TableName(i - 1) + "(id)";
    sql += ");";
  }
  SqliteExec(db, sql + "COMMIT;");
  sqlite3_close(db);
  const std::vector<std::string> env = road::RegisterSqliteSource(dir, "TvBenchMany", dbFile);
  const std::string project = dir + "/many-source.xml";
  {
    TMyProjectInfo p;
    // This function does not create the schema named here, and no rows are copied: the result that
    // counts is the script dbscript writes.
    FillDestination(p, server, "TvBenchMany", "tv_bench_many_script");
    for (int i = 1; i <= tables; ++i)
      AddTable(p, TableName(i), TableName(i),
               i > 1 ? std::vector<std::string>{"id", "name", "amount", "prev"}
                     : std::vector<std::string>{"id", "name", "amount"});
    p.SaveToFile(project);
  }
  const std::string script = dir + "/many-source.sql";
  const Measured m = RunMeasured(TV_DBSCRIPT_PATH, {project, "-o", script}, env, "", dir + "/dbscript.out");
  if (m.ExitCode != 0) throw Exception("dbscript failed:\n" + ReadText(dir + "/dbscript.out"));
  const std::string text = ReadText(script);
  size_t creates = 0;
  // Counts the words "CREATE TABLE" anywhere in the script, so the check holds as long as they
  // appear once for each table and nowhere else. Searching on from p + 1 keeps a match from being
  // found twice.
  for (size_t p = text.find("CREATE TABLE"); p != std::string::npos; p = text.find("CREATE TABLE", p + 1)) ++creates;
  if (creates != size_t(tables)) throw Exception("source of many tables: the script creates another number of tables");
  return m;
}

// `rows` rows of one text value of `mb` MB each, copied by Tarvosk_capp; its peak memory. The
// value has a quote every 1,000 bytes, and with `semicolons` also a semicolon and a backslash
// every 1,000 bytes (text as users have it: a statement's text then holds semicolons in its
// values); with `binary` it is a BLOB of every byte value in turn instead.
Measured LargeValues(const Server& server, const std::string& dir, int rows, int mb, bool semicolons,
                     int64_t& largestStatement, bool binary = false) {
  const std::string dbFile = dir + "/large.db";
  std::remove(dbFile.c_str());
  sqlite3* db = nullptr;
  Check(sqlite3_open(dbFile.c_str(), &db), db, "open");
  SqliteExec(db, std::string("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; CREATE TABLE big (id INTEGER PRIMARY "
                             "KEY, v ") +
                     (binary ? "BLOB)" : "TEXT)"));
  sqlite3_stmt* st = nullptr;
  Check(sqlite3_prepare_v2(db, "INSERT INTO big VALUES (?, ?)", -1, &st, nullptr), db, "prepare");
  // Shifting by 20 turns megabytes into bytes. One buffer serves all the rows, which is why a
  // single length and checksum are enough to check them at the end.
  std::string value(size_t(mb) << 20, 'x');
  size_t escapes = 0;  // quotes are doubled, backslashes escaped
  // The cast keeps the low eight bits, so the bytes run from 0 to 255 and start over, with zero
  // bytes and quotes among them.
  for (size_t i = 0; binary && i < value.size(); ++i) value[i] = char(i);
  // Counts the bytes that escaping will add. A 1 MB value has quotes at 0, 1000, ... 1048000,
  // which is 1049 of them. With semicolons there are also 1048 backslashes, as the last would fall
  // past the end, so escapes is 2097. Semicolons need no escaping and are not counted.
  for (size_t i = 0; !binary && i < value.size(); i += 1000) {
    value[i] = '\'', ++escapes;
    if (semicolons && i + 500 < value.size()) value[i + 500] = ';';
    if (semicolons && i + 700 < value.size()) value[i + 700] = '\\', ++escapes;
  }
  // SQLITE_STATIC makes SQLite read the buffer in place instead of copying it for each row. The
  // buffer must therefore stay alive and unchanged until the last step, and it does, being
  // declared outside the loop.
  for (int i = 1; i <= rows; ++i) {
    sqlite3_bind_int64(st, 1, i);
    if (binary)
      sqlite3_bind_blob(st, 2, value.data(), int(value.size()), SQLITE_STATIC);
    else
      sqlite3_bind_text(st, 2, value.data(), int(value.size()), SQLITE_STATIC);
    Check(sqlite3_step(st), db, "insert");
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  const std::vector<std::string> env = road::RegisterSqliteSource(dir, "TvBenchLarge", dbFile);

  const std::string schema = "tv_bench_large";
  Client(server,
         {"-e", "DROP DATABASE IF EXISTS " + schema + "; CREATE DATABASE " + schema + "; CREATE TABLE " + schema +
                    ".big (id INT NOT NULL PRIMARY KEY, v " + (binary ? "LONGBLOB" : "LONGTEXT") + ") ENGINE=InnoDB"});
  // The server's limit is one of the two bounds on a statement's size, so the estimate below
  // follows the server the bench runs against.
  const long packet = std::atol(Client(server, {"-N", "-B", "-e", "SELECT @@max_allowed_packet"}).Output.c_str());
  // A row's text: the value with its quotes doubled and backslashes escaped (binary: in
  // hexadecimal), and a little around it.
  const int64_t rowBytes = int64_t((binary ? 2 * value.size() : value.size() + escapes) + 32);
  // A block ends before a row that would take it past max_allowed_packet or past 16 MB.
  const int64_t blockBytes = std::min<int64_t>(packet - 1024, int64_t(16) << 20);
  // A 1 MB value with semicolons takes 1048576 + 2097 + 32 = 1050705 bytes, so 15 rows fit in 16
  // MB. A 20 MB value does not fit at all: the division gives 0, and the outer max makes it one
  // row to a statement.
  const int64_t perBlock = std::max<int64_t>(1, std::min<int64_t>(rows, blockBytes / rowBytes));
  // An estimate worked out from the sizes, not read from the run. main divides the peak memory by
  // it.
  largestStatement = perBlock * rowBytes;
  const std::string project = dir + "/large.xml";
  {
    TMyProjectInfo p;
    FillDestination(p, server, "TvBenchLarge", schema);
    // High enough that, with values of 1 MB or more, the byte limit ends a block long before the
    // row limit does.
    p.DataOptions().RecordsInBlock = 1000;
    AddTable(p, "big", "big", {"id", "v"});
    p.SaveToFile(project);
  }
  const Measured m = RunMeasured(gCapp, {project}, env, "", dir + "/capp-large.out");
  if (m.ExitCode != 0) throw Exception("Tarvosk_capp failed:\n" + ReadText(dir + "/capp-large.out"));
  if (CountRows(server, schema + ".big") != rows) throw Exception("large values: row count differs");
  // Every value arrived whole: its length and its checksum are the source's.
  const std::string equal =
      Client(server, {"-N", "-B", "-e",
                      "SELECT COUNT(*) FROM " + schema + ".big WHERE LENGTH(v) = " + std::to_string(value.size()) +
                          " AND CRC32(v) = " + std::to_string(Crc32(value))})
          .Output;
  if (std::atol(equal.c_str()) != rows) throw Exception("large values: a value differs from the source's");
  Client(server, {"-e", "DROP DATABASE " + schema});
  return m;
}

}  // namespace

// Finds the server, prepares the directory and the small source, then runs the cases in turn and
// prints a line or two for each. A failure in any case throws, which ends the run with exit code 1
// and leaves the later cases out.
int main(int argc, char** argv) {
  try {
    int tables = 3000, largeRows = 20, largeMb = 20, blockRows = 200, copied = 300;
    bool largeOnly = false;  // --only large: the large-value cases alone
    Server given;
    bool isGiven = false;
    // Arguments are read as pairs of name and value. Text that is not a number reads as 0 and is
    // raised to the smallest size allowed, and a name unknown here is offered to
    // road::ServerArgument before it counts as an error.
    for (int i = 1; i + 1 < argc; i += 2) {
      const std::string a = argv[i], v = argv[i + 1];
      if (a == "--tables")
        tables = std::max(3, std::atoi(v.c_str()));
      else if (a == "--copied-tables")
        copied = std::max(10, std::atoi(v.c_str()));
      else if (a == "--large-rows")
        largeRows = std::max(1, std::atoi(v.c_str()));
      else if (a == "--large-mb")
        largeMb = std::max(1, std::atoi(v.c_str()));
      else if (a == "--block-rows")
        blockRows = std::max(1, std::atoi(v.c_str()));
      else if (a == "--only" && v == "large")
        largeOnly = true;
      else if (a == "--capp")
        gCapp = v;
      else if (!road::ServerArgument(a, v, given, isGiven))
        throw Exception("unknown argument " + a);
    }
    const Server server = road::FindServer(given, isGiven);
    // Comes before the first TMyProjectInfo is built.
    InitMyEngine();
    const char* benchDir = std::getenv("TV_BENCH_DIR");
    // With TV_BENCH_DIR set, the directory keeps its files from one run to the next, so each
    // database file is removed before it is written again.
    const std::string dir =
        benchDir ? std::string(benchDir) + "/capproad-scale" : testenv::MakeTempDir("bench-capproad-scale");
    ForceDirectories(dir);
    ForceDirectories(dir + "/home");

    // The source table of the destination rows: 10 rows.
    const std::string smallFile = dir + "/small.db";
    std::remove(smallFile.c_str());
    {
      sqlite3* db = nullptr;
      Check(sqlite3_open(smallFile.c_str(), &db), db, "open");
      std::string sql = "CREATE TABLE small (id INTEGER PRIMARY KEY, name VARCHAR(40));";
      for (int i = 1; i <= 10; ++i) sql += "INSERT INTO small VALUES (" + std::to_string(i) + ", 'row');";
      SqliteExec(db, sql);
      sqlite3_close(db);
    }
    if (!largeOnly) {
      const std::vector<std::string> env = road::RegisterSqliteSource(dir, "TvBenchScale", smallFile);
      // With the default 3000 tables this is 100. Both runs copy the same 10 rows, so a difference
      // between the two times comes from the number of tables alone.
      const int few = std::max(1, tables / 30);
      const Measured a = DestinationOfTables(server, dir, env, few);
      const Measured b = DestinationOfTables(server, dir, env, tables);
      std::printf("destination of many tables: copy of 10 rows  %5d tables %7.2f s   %5d tables %7.2f s\n", few, a.Wall,
                  tables, b.Wall);
    }
    if (!largeOnly) {
      // The cost of a table, from the growth between a tenth of the tables and all of them.
      const int tenth = std::max(1, copied / 10);
      const TablesCopied a = CopyOfTables(server, dir, tenth);
      const TablesCopied b = CopyOfTables(server, dir, copied);
      // Taking the difference cancels the fixed cost of starting and connecting. With 30 and 300
      // tables, 0.5 s and 3.2 s give 1000 * 2.7 / 270 = 10 ms a table. The divisor cannot be zero:
      // copied is at least 10 and tenth is a tenth of it.
      auto perTable = [&](double ta, double tb) { return 1000.0 * (tb - ta) / double(copied - tenth); };
      std::printf(
          "tables copied, 10 rows each: Tarvosk_capp %5d tables %6.2f s, %5d tables %6.2f s: %.2f ms a table (CPU "
          "%.2f ms)\n",
          tenth, a.Capp.Wall, copied, b.Capp.Wall, perTable(a.Capp.Wall, b.Capp.Wall),
          perTable(a.Capp.Cpu, b.Capp.Cpu));
      std::printf(
          "                             mariadb client %5d tables %6.2f s, %5d tables %6.2f s: %.2f ms a table (CPU "
          "%.2f ms)\n",
          tenth, a.Client.Wall, copied, b.Client.Wall, perTable(a.Client.Wall, b.Client.Wall),
          perTable(a.Client.Cpu, b.Client.Cpu));
    }
    if (!largeOnly) {
      // Three times the tables should take about three times as long, so a printed factor well
      // above 3 means the cost grows faster than the work.
      const int third = std::max(1, tables / 3);
      const Measured a = SourceOfTables(server, dir, third);
      const Measured b = SourceOfTables(server, dir, tables);
      std::printf("source of many tables: dbscript            %5d tables %7.2f s   %5d tables %7.2f s (x%.1f)\n", third,
                  a.Wall, tables, b.Wall, b.Wall / std::max(a.Wall, 1e-3));
    }
    {
      int64_t largest = 0;
      // The last figure printed is the peak memory divided by the largest statement: x2.0 means
      // the process held about two such statements at its peak.
      const Measured m = LargeValues(server, dir, largeRows, largeMb, false, largest);
      std::printf("large values: %d rows of %d MB  %7.2f s, peak RSS %.0f MB, largest statement %.0f MB (x%.1f)\n",
                  largeRows, largeMb, m.Wall, double(m.PeakRssKb) / 1024, double(largest) / 1048576,
                  double(m.PeakRssKb) * 1024 / double(std::max<int64_t>(largest, 1)));
    }
    {
      int64_t largest = 0;
      // Same sizes as the text case, but hexadecimal doubles the bytes, so a 20 MB value makes a
      // statement of about 40 MB.
      const Measured m = LargeValues(server, dir, largeRows, largeMb, false, largest, true);
      std::printf(
          "large binary values: %d rows of %d MB  %7.2f s, peak RSS %.0f MB, largest statement %.0f MB (x%.1f)\n",
          largeRows, largeMb, m.Wall, double(m.PeakRssKb) / 1024, double(largest) / 1048576,
          double(m.PeakRssKb) * 1024 / double(std::max<int64_t>(largest, 1)));
    }
    {
      int64_t largest = 0;
      // Values of 1 MB let several rows share a statement, unlike the 20 MB values above. The
      // semicolons inside them would split a statement wrongly if they were taken for its end.
      const Measured m = LargeValues(server, dir, blockRows, 1, true, largest);
      std::printf(
          "large values in blocks: %d rows of 1 MB with ; and \\  %7.2f s, peak RSS %.0f MB, largest statement %.0f MB "
          "(x%.1f)\n",
          blockRows, m.Wall, double(m.PeakRssKb) / 1024, double(largest) / 1048576,
          double(m.PeakRssKb) * 1024 / double(std::max<int64_t>(largest, 1)));
    }
    testenv::RemoveTempDirs();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_capproad_scale: %s\n", e.what());
    return 1;
  }
}
