// The catalogue of a MariaDB source read as a conversion reads it (the table list, each table's
// columns, indexes and foreign keys through the MariaDB ODBC driver, and what the script names
// of it), counted in statements the server received, beside mariadb-dump --no-data of the same
// tables. See README.md.
#include <chrono>
#include <cstdio>
#include <string>

#include "MyBenchSupport.h"
#include "MyEngine.h"
#include "MySQLDBConvertor.h"
#include "MySQLTestSupport.h"
#include "ODBCMeta.h"
#include "OdbcTestSupport.h"

namespace {

using namespace mybench;

long ServerStatements(const Server& s) {
  const std::string out =
      RunClient(s, "mariadb", {"-N", "-B", "-e", "SHOW GLOBAL STATUS LIKE 'Questions'"}, std::nullopt).Output;
  return std::atol(out.substr(out.find('\t') + 1).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  try {
    int tables = 20;
    const Server server = ReadArguments(argc, argv, [&](const std::string& a, const std::string& v) {
      if (a == "--tables")
        tables = std::atoi(v.c_str());
      else
        return false;
      return true;
    });
    InitMyEngine();
    // Tables with what the reader asks the server's own catalogue for: an AUTO_INCREMENT key,
    // defaults, ON UPDATE, an ENUM, a generated column, an index prefix, a CHECK and a foreign key.
    std::string ddl = "DROP DATABASE IF EXISTS tv_bench_mycat; CREATE DATABASE tv_bench_mycat; USE tv_bench_mycat;";
    for (int k = 1; k <= tables; ++k) {
      const std::string t = "t" + std::to_string(k);
      ddl += " CREATE TABLE " + t +
             " (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(300) NOT NULL DEFAULT 'x', kind ENUM('a','b') "
             "DEFAULT 'a', body TEXT, at DATETIME(3) DEFAULT CURRENT_TIMESTAMP(3) ON UPDATE CURRENT_TIMESTAMP(3), "
             "len INT AS (CHAR_LENGTH(name)) VIRTUAL, parent INT, KEY (name(20)), CONSTRAINT " +
             t + "_name CHECK (name <> '')" +
             (k > 1 ? ", FOREIGN KEY (parent) REFERENCES t" + std::to_string(k - 1) + " (id)" : std::string()) +
             ") ENGINE=InnoDB;";
    }
    RunClient(server, "mariadb", {}, ddl);

    odbctest::IniDir();
    TODBCDatabase source;
    source.DriverConnectString = SourceConnectString(server, "tv_bench_mycat");
    source.SetName("source");
    if (!source.Connect()) throw Exception("cannot connect the source");

    const auto t0 = std::chrono::steady_clock::now();
    TMyDatabase target;
    target.AssumeServerVersion("10.11.0");
    const long statements = mytest::ConvertAllCountingStatements(source, target);
    const double secs = Seconds(t0);
    if (source.Tables().Count() != tables || target.MyTables().Count() != tables)
      throw Exception("the catalogue lists another number of tables");

    const long dumpBefore = ServerStatements(server);
    RunClient(server, "mariadb-dump", {"--no-data", "--skip-lock-tables", "tv_bench_mycat"}, std::nullopt);
    // Less the second count's own statements (the client's session setup and the SHOW).
    const long dumpStatements = ServerStatements(server) - dumpBefore - 2;
    RunClient(server, "mariadb", {}, "DROP DATABASE tv_bench_mycat;");

    std::printf("%d tables: the conversion's catalogue reading %ld statements (%.1f a table) in %.3f s\n", tables,
                statements, double(statements) / tables, secs);
    std::printf("%d tables: mariadb-dump --no-data %ld statements (the server's count while it ran)\n", tables,
                dumpStatements);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_mycatalogue: %s\n", e.what());
    return 1;
  }
}
