// MariaDB and PostgreSQL sources through their ODBC data sources, as a user runs them: the
// database script of dbscript loaded with the mariadb client, then the rows copied by the real
// Tarvosk_capp, and the values compared on the server. A table with an INVISIBLE column keeps
// every date-time's fraction of a second (and its ON UPDATE) and copies the hidden column,
// which the script names; two tables copied in a source transaction of REPEATABLE READ while
// another client keeps committing changes to both arrive as one snapshot of the source holds
// them.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ConsoleTestSupport.h"
#include "OdbcApi.h"
#include "TestEnv.h"
#include "TextUtils.h"

using namespace capptest;

namespace {

std::string DriverFile(const char* name) {
  for (const std::string dir :
       {"/usr/lib/x86_64-linux-gnu/odbc/", "/usr/lib/aarch64-linux-gnu/odbc/", "/usr/lib/odbc/"})
    if (FileExists(dir + name)) return dir + name;
  return {};
}

struct TPg {
  std::string Host, Port, User, Password, Database;
};

std::optional<TPg> Postgres() {
  auto s = testenv::Service("postgres");
  if (!s) return std::nullopt;
  return TPg{(*s)["TV_PG_HOST"], (*s)["TV_PG_PORT"], (*s)["TV_PG_USER"], (*s)["TV_PG_PASSWORD"],
             (*s)["TV_PG_DATABASE"]};
}

// Runs SQL through psql on the test server.
std::string PgQuery(const TPg& pg, const std::string& sql) {
  TProcessOptions o;
  o.Input = sql;
  o.ExtraEnv = {"PGPASSWORD=" + pg.Password};
  const TProcessResult r = RunProcess(
      "psql",
      {"-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h", pg.Host, "-p", pg.Port, "-U", pg.User, pg.Database}, o);
  EXPECT_EQ(r.ExitCode, 0) << r.Errors << "\n" << sql;
  return r.Output;
}

// A run folder whose ODBC registry also has the MariaDB and PostgreSQL drivers and a data
// source of each test server.
class TServerRunFolder : public TRunFolder {
 public:
  TServerRunFolder() {
    std::ofstream(Path("odbcinst.ini"), std::ios::app)
        << "[MariaDB Unicode]\nDriver=" << DriverFile("libmaodbc.so")
        << "\n[PostgreSQL Unicode]\nDriver=" << DriverFile("psqlodbcw.so") << "\n";
  }
  void AddMariaDbDsn(const std::string& dsn, const testenv::MariaDbSettings& m, const std::string& database) const {
    std::ofstream(Path("odbc.ini"), std::ios::app) << "[" << dsn << "]\nDriver=MariaDB Unicode\nServer=" << m.Host
                                                   << "\nPort=" << m.Port << "\nDatabase=" << database << "\n\n";
  }
  void AddPostgresDsn(const std::string& dsn, const TPg& pg) const {
    std::ofstream(Path("odbc.ini"), std::ios::app)
        << "[" << dsn << "]\nDriver=PostgreSQL Unicode\nServername=" << pg.Host << "\nPort=" << pg.Port
        << "\nDatabase=" << pg.Database << "\n\n";
  }
  // The build tree's dbscript (built with the whole tree, as the test script builds it).
  TProcessResult DbScript(const std::vector<std::string>& args) const {
    const std::string program = testenv::BuildDir() + "/tools/dbscript";
    if (!FileExists(program)) ADD_FAILURE() << program << " is not built (build the target dbscript)";
    TProcessOptions o;
    o.WorkingDir = Dir;
    o.ExtraEnv = Env();
    return RunProcess(program, args, o);
  }
};

struct TTable {
  std::string Name;
  std::vector<std::string> Fields;
  std::string Dest = {};  // the destination table: Name when empty
};

// A project that copies the tables (their fields by name) from the data source, logged in
// with the user and password given, into the database of the MariaDB test server.
std::string ServerProject(const std::string& dsn, const std::string& login, const std::string& password,
                          const testenv::MariaDbSettings& m, const std::string& database,
                          const std::vector<TTable>& tables, const std::string& isolation) {
  std::string items;
  for (size_t t = 0; t < tables.size(); ++t) {
    std::string fields;
    for (size_t f = 0; f < tables[t].Fields.size(); ++f)
      fields += "<item" + std::to_string(f) + "><SourceField>" + tables[t].Fields[f] + "</SourceField><DestField>" +
                tables[t].Fields[f] + "</DestField><KeyField>False</KeyField></item" + std::to_string(f) + ">";
    items +=
        "<item" + std::to_string(t) + "><Imported>True</Imported><SourceTable>" + tables[t].Name +
        "</SourceTable><DestTable>" + (tables[t].Dest.empty() ? tables[t].Name : tables[t].Dest) +
        "</DestTable><DataImportMode>dimInsertAll</DataImportMode><SourceWhereFilter></SourceWhereFilter><Fields>" +
        fields + "</Fields></item" + std::to_string(t) + ">";
  }
  return "<?xml version=\"1.0\" standalone =\"yes\"?>\r\n<Root><SourceDatabase><ConnectionType>ODBC</ConnectionType>"
         "<DBName>" +
         dsn +
         "</DBName><ConnectTimeout>15</ConnectTimeout><CommandTimeout>30</CommandTimeout><SpecAuth>True</SpecAuth>"
         "<AccessUser>" +
         login + "</AccessUser><AccessPwd>" + password + "</AccessPwd></SourceDatabase><DestinationDatabase><Host>" +
         m.Host + "</Host><Port>" + std::to_string(m.Port) + "</Port><Login>" + m.User + "</Login><Password>" +
         m.Password + "</Password><DBName>" + database + "</DBName></DestinationDatabase><ImportTableList>" + items +
         "</ImportTableList><DataOptions><SourceDBUseTransaction>" + (isolation.empty() ? "False" : "True") +
         "</SourceDBUseTransaction><SourceDBIsolationLevel>" + (isolation.empty() ? "tilDefault" : isolation) +
         "</SourceDBIsolationLevel><SourceDBForwardCursor>True</SourceDBForwardCursor><RecordsInBlock>100"
         "</RecordsInBlock><RollbackOnError>True</RollbackOnError></DataOptions></Root>\r\n";
}

#define TV_NEED_SERVERS(postgres)                                                                   \
  do {                                                                                              \
    if (!testenv::MariaDb() || ((postgres) && !Postgres()) || DriverFile("libmaodbc.so").empty() || \
        DriverFile("psqlodbcw.so").empty()) {                                                       \
      if (testenv::RequireAll()) FAIL() << "the test servers or their ODBC drivers are missing";    \
      GTEST_SKIP() << "the test servers or their ODBC drivers are missing: test skipped";           \
    }                                                                                               \
  } while (0)

// The names of a source database of the MariaDB test server, made anew and empty, and of a
// target database that is not there: the stem with the process id, and that with "_tgt".
std::pair<std::string, std::string> FreshSourceAndTarget(const testenv::MariaDbSettings& m, const std::string& stem) {
  const std::string source = stem + std::to_string(::getpid()), target = source + "_tgt";
  MariaDbQuery(m, "DROP DATABASE IF EXISTS " + source + "; DROP DATABASE IF EXISTS " + target + "; CREATE DATABASE " +
                      source + " CHARACTER SET utf8mb4;");
  return {source, target};
}

TEST(ServerSourceRuns, AnInvisibleColumnKeepsEveryFractionAndIsCopied) {
  TV_NEED_SERVERS(false);
  const testenv::MariaDbSettings m = *testenv::MariaDb();
  const auto [source, target] = FreshSourceAndTarget(m, "tv_srcrun_inv_");
  MariaDbQuery(m,
               "CREATE TABLE parent (id INT PRIMARY KEY, hidden INT INVISIBLE DEFAULT 7, "
               "upd TIMESTAMP(3) NOT NULL DEFAULT CURRENT_TIMESTAMP(3) ON UPDATE CURRENT_TIMESTAMP(3), "
               "at DATETIME(6), tm TIME(2), plain DATETIME) ENGINE=InnoDB;"
               "INSERT INTO parent (id, hidden, upd, at, tm, plain) VALUES "
               "(1, 10, '2020-01-02 03:04:05.123', '2020-01-02 03:04:05.654321', '10:11:12.34', '2020-01-02 03:04:05'),"
               "(2, NULL, '2021-06-30 23:59:59.999', '1999-12-31 23:59:59.000001', '-838:59:58.99', NULL),"
               "(3, 30, '2022-02-02 02:02:02.500', NULL, '00:00:00.01', '2022-02-02 02:02:02'),"
               "(4, 40, '2023-03-03 03:03:03.000', '2023-03-03 03:03:03', NULL, NULL);"
               "CREATE TABLE child (id INT PRIMARY KEY, parent_id INT NOT NULL, "
               "seen DATETIME(3) NOT NULL, FOREIGN KEY (parent_id) REFERENCES parent (id)) ENGINE=InnoDB;"
               "INSERT INTO child VALUES (1, 1, '2020-01-01 00:00:00.001'), (2, 2, '2020-01-01 00:00:00.002'), "
               "(3, 3, '2020-01-01 00:00:00.003'), (4, 4, '2020-01-01 00:00:00.000');",
               source);
  TServerRunFolder run;
  run.AddMariaDbDsn("tv_inv", m, source);
  const std::vector<TTable> tables = {{"parent", {"id", "hidden", "upd", "at", "tm", "plain"}},
                                      {"child", {"id", "parent_id", "seen"}}};
  WriteFile(run.Path("project.xml"), ServerProject("tv_inv", m.User, m.Password, m, target, tables, ""));

  const TProcessResult script = run.DbScript({run.Path("project.xml"), "-o", run.Path("script.sql")});
  ASSERT_EQ(script.ExitCode, 0) << script.Errors;
  const std::string text = ReadFile(run.Path("script.sql"));
  EXPECT_NE(text.find("-- These columns are INVISIBLE in the source and visible here (a SELECT * shows them): "
                      "`hidden`\n"),
            std::string::npos)
      << text;
  MariaDbQuery(m, text);
  // The column facts as the source has them, each by its name.
  EXPECT_EQ(MariaDbQuery(m,
                         "SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, IFNULL(DATETIME_PRECISION, '-'), EXTRA FROM "
                         "information_schema.COLUMNS WHERE TABLE_SCHEMA = '" +
                             target + "' ORDER BY TABLE_NAME DESC, ORDINAL_POSITION"),
            "parent\tid\tint(11)\t-\t\n"
            "parent\thidden\tint(11)\t-\t\n"
            "parent\tupd\tdatetime(3)\t3\ton update current_timestamp(3)\n"
            "parent\tat\tdatetime(6)\t6\t\n"
            "parent\ttm\ttime(2)\t2\t\n"
            "parent\tplain\tdatetime\t0\t\n"
            "child\tid\tint(11)\t-\t\n"
            "child\tparent_id\tint(11)\t-\t\n"
            "child\tseen\tdatetime(3)\t3\t\n");

  const TProcessResult r = run.Run({run.Path("project.xml")});
  EXPECT_EQ(r.ExitCode, 0) << r.Output << r.Errors;
  const std::string parent =
      "SELECT GROUP_CONCAT(CONCAT_WS('|', id, IFNULL(hidden, 'N'), upd, IFNULL(at, 'N'), "
      "IFNULL(tm, 'N'), IFNULL(plain, 'N')) ORDER BY id SEPARATOR ';') FROM ";
  const std::string child = "SELECT GROUP_CONCAT(CONCAT_WS('|', id, parent_id, seen) ORDER BY id SEPARATOR ';') FROM ";
  EXPECT_EQ(MariaDbQuery(m, parent + target + ".parent"), MariaDbQuery(m, parent + source + ".parent"));
  EXPECT_EQ(MariaDbQuery(m, child + target + ".child"), MariaDbQuery(m, child + source + ".child"));
  EXPECT_EQ(MariaDbQuery(m, "SELECT COUNT(*) FROM " + target + ".child"), "4\n");
  MariaDbQuery(m, "DROP DATABASE " + source + "; DROP DATABASE " + target + ";");
}

// A PostgreSQL table named without its schema is the one table of that name in any schema,
// also one off the search path, for dbscript and the console runner alike; a name that two
// schemas hold is refused before a row is copied, naming both schemas, and is copied when the
// project names it with its schema.
TEST(ServerSourceRuns, APostgresTableWithoutItsSchemaIsTheOneOfThatName) {
  TV_NEED_SERVERS(true);
  const testenv::MariaDbSettings m = *testenv::MariaDb();
  const TPg pg = *Postgres();
  const std::string suffix = std::to_string(::getpid());
  const std::string a = "tv_sch_a_" + suffix, b = "tv_sch_b_" + suffix;
  const std::string only = "tv_only_" + suffix, twice = "tv_twice_" + suffix;
  const std::string target = "tv_srcrun_sch_tgt_" + suffix;
  const std::string dropSchemas = "DROP SCHEMA IF EXISTS " + a + " CASCADE; DROP SCHEMA IF EXISTS " + b + " CASCADE;";
  PgQuery(pg, dropSchemas + "CREATE SCHEMA " + a + "; CREATE SCHEMA " + b + "; CREATE TABLE " + a + "." + only +
                  " (id INT PRIMARY KEY, name VARCHAR(10)); INSERT INTO " + a + "." + only +
                  " VALUES (1, 'one'), (2, 'two'); CREATE TABLE " + a + "." + twice +
                  " (id INT PRIMARY KEY); INSERT INTO " + a + "." + twice + " VALUES (10); CREATE TABLE " + b + "." +
                  twice + " (id INT PRIMARY KEY); INSERT INTO " + b + "." + twice + " VALUES (20), (21);");
  MariaDbQuery(m, "DROP DATABASE IF EXISTS " + target + ";");
  TServerRunFolder run;
  run.AddPostgresDsn("tv_sch", pg);
  const auto project = [&](const std::vector<TTable>& tables) {
    WriteFile(run.Path("project.xml"), ServerProject("tv_sch", pg.User, pg.Password, m, target, tables, ""));
    return run.Path("project.xml");
  };

  // Off the search path, unqualified, and the same name given with its schema.
  const std::string file = project({{only, {"id", "name"}}, {b + "." + twice, {"id"}, twice}});
  const TProcessResult script = run.DbScript({file, "-o", run.Path("script.sql")});
  ASSERT_EQ(script.ExitCode, 0) << script.Errors;
  MariaDbQuery(m, ReadFile(run.Path("script.sql")));
  const TProcessResult r = run.Run({file});
  EXPECT_EQ(r.ExitCode, 0) << r.Output << r.Errors;
  EXPECT_EQ(MariaDbQuery(m, "SELECT id, name FROM " + only + " ORDER BY id", target), "1\tone\n2\ttwo\n");
  EXPECT_EQ(MariaDbQuery(m, "SELECT id FROM " + twice + " ORDER BY id", target), "20\n21\n");

  // The name of two schemas: refused by both routes, each schema named, nothing copied.
  MariaDbQuery(m, "DELETE FROM " + only + "; DELETE FROM " + twice + ";", target);
  project({{only, {"id", "name"}}, {twice, {"id"}}});
  const TProcessResult refusedScript = run.DbScript({file, "-o", run.Path("script2.sql")});
  const TProcessResult refused = run.Run({file});
  for (const TProcessResult* p : {&refusedScript, &refused}) {
    EXPECT_EQ(p->ExitCode, 1) << p->Output << p->Errors;
    const std::string text = p->Output + p->Errors;
    EXPECT_NE(text.find("'" + twice + "' in several schemas"), std::string::npos) << text;
    EXPECT_NE(text.find(a), std::string::npos) << text;
    EXPECT_NE(text.find(b), std::string::npos) << text;
  }
  EXPECT_EQ(
      MariaDbQuery(m, "SELECT (SELECT COUNT(*) FROM " + only + ") + (SELECT COUNT(*) FROM " + twice + ")", target),
      "0\n");
  MariaDbQuery(m, "DROP DATABASE " + target + ";");
  PgQuery(pg, dropSchemas);
}

// The errors of SQL that the MariaDB test server refuses (empty when it takes it).
std::string MariaDbRefusal(const testenv::MariaDbSettings& db, const std::string& sql, const std::string& database) {
  TProcessOptions o;
  o.Input = sql;
  o.ExtraEnv = {"MYSQL_PWD=" + db.Password};
  const TProcessResult r = RunProcess("mariadb",
                                      {"--no-defaults", "--protocol=tcp", "-h", db.Host, "-P", std::to_string(db.Port),
                                       "-u", db.User, "-N", "-B", database},
                                      o);
  return r.ExitCode == 0 ? std::string() : r.Errors;
}

// The database script dbscript writes for the run folder's project, loaded with the mariadb
// client, and the project's rows copied with Tarvosk_capp; failures are the test's.
std::string ScriptLoadedAndRowsCopied(const TServerRunFolder& run, const testenv::MariaDbSettings& m) {
  const TProcessResult script = run.DbScript({run.Path("project.xml"), "-o", run.Path("script.sql")});
  EXPECT_EQ(script.ExitCode, 0) << script.Errors;
  const std::string text = ReadFile(run.Path("script.sql"));
  EXPECT_EQ(MariaDbRefusal(m, text, ""), "") << text;
  const TProcessResult r = run.Run({run.Path("project.xml")});
  EXPECT_EQ(r.ExitCode, 0) << r.Output << r.Errors << text;
  return text;
}

// A PostgreSQL source's keys stay as they are, and its rows arrive as it holds them: a column of
// a sequence that may hold NULL keeps its NULLs and its repeated values (the primary key is its
// own), a serial off the key and an identity column are numbered by AUTO_INCREMENT with an index
// of their own, a composite key holding the serial keeps rows that share it, and texts of no
// declared length in a key are as long as the key holds, or stay text where the source holds a
// longer value; the target refuses a duplicate key as the source does, and the script names
// what it left out.
TEST(ServerSourceRuns, APostgresSourcesKeysAndNumberedColumnsKeepEveryRow) {
  TV_NEED_SERVERS(true);
  const testenv::MariaDbSettings m = *testenv::MariaDb();
  const TPg pg = *Postgres();
  const std::string ns = "tv_keys_" + std::to_string(::getpid());
  const std::string target = ns + "_tgt";
  PgQuery(pg, "DROP SCHEMA IF EXISTS " + ns + " CASCADE; CREATE SCHEMA " + ns + "; SET search_path = " + ns +
                  "; CREATE SEQUENCE plain_seq; "
                  "CREATE TABLE plain_t (id int PRIMARY KEY, v int DEFAULT nextval('plain_seq'), note text); "
                  "INSERT INTO plain_t VALUES (1, 1, 'a'), (2, 2, NULL), (3, NULL, 'c'), (4, 1, 'd'); "
                  "CREATE TABLE serial_t (id int PRIMARY KEY, n serial); INSERT INTO serial_t VALUES (1, 5), (2, 5); "
                  "CREATE TABLE comp_t (id serial, sub int, PRIMARY KEY (id, sub)); "
                  "INSERT INTO comp_t VALUES (1, 1), (1, 2), (2, 1); "
                  "CREATE TABLE ident_t (id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY, name text UNIQUE, "
                  "other int GENERATED BY DEFAULT AS IDENTITY); "
                  "INSERT INTO ident_t OVERRIDING SYSTEM VALUE VALUES (10, repeat('x', 700), 1), (20, 'ab', 2); "
                  "CREATE TABLE text_t (k text PRIMARY KEY, u text UNIQUE); "
                  "INSERT INTO text_t VALUES (repeat('k', 300), repeat('u', 2000)), ('k', 'u');");
  MariaDbQuery(m, "DROP DATABASE IF EXISTS " + target + ";");
  TServerRunFolder run;
  run.AddPostgresDsn("tv_keys", pg);
  const std::vector<TTable> tables = {{ns + ".plain_t", {"id", "v", "note"}, "plain_t"},
                                      {ns + ".serial_t", {"id", "n"}, "serial_t"},
                                      {ns + ".comp_t", {"id", "sub"}, "comp_t"},
                                      {ns + ".ident_t", {"id", "name", "other"}, "ident_t"},
                                      {ns + ".text_t", {"k", "u"}, "text_t"}};
  WriteFile(run.Path("project.xml"), ServerProject("tv_keys", pg.User, pg.Password, m, target, tables, ""));
  const std::string text = ScriptLoadedAndRowsCopied(run, m);

  // Every row as the source holds it.
  EXPECT_EQ(MariaDbQuery(m, "SELECT id, v, note FROM plain_t ORDER BY id", target),
            "1\t1\ta\n2\t2\tNULL\n3\tNULL\tc\n4\t1\td\n")
      << text;
  EXPECT_EQ(MariaDbQuery(m, "SELECT id, n FROM serial_t ORDER BY id", target), "1\t5\n2\t5\n");
  EXPECT_EQ(MariaDbQuery(m, "SELECT id, sub FROM comp_t ORDER BY id, sub", target), "1\t1\n1\t2\n2\t1\n");
  EXPECT_EQ(MariaDbQuery(m, "SELECT id, LENGTH(name), other FROM ident_t ORDER BY id", target),
            "10\t700\t1\n20\t2\t2\n");
  EXPECT_EQ(MariaDbQuery(m, "SELECT LENGTH(k), LENGTH(u) FROM text_t ORDER BY k", target), "1\t1\n300\t2000\n");
  // The keys as the source has them, and the columns numbered by AUTO_INCREMENT.
  EXPECT_EQ(MariaDbQuery(m,
                         "SELECT TABLE_NAME, INDEX_NAME, GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX), NON_UNIQUE "
                         "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = '" +
                             target + "' GROUP BY TABLE_NAME, INDEX_NAME, NON_UNIQUE ORDER BY TABLE_NAME, INDEX_NAME"),
            "comp_t\tPRIMARY\tid,sub\t0\n"
            "ident_t\tident_t_name_key\tname\t0\n"
            "ident_t\tPRIMARY\tid\t0\n"
            "plain_t\tPRIMARY\tid\t0\n"
            "serial_t\tn\tn\t1\n"
            "serial_t\tPRIMARY\tid\t0\n"
            "text_t\tPRIMARY\tk\t0\n")
      << text;
  EXPECT_EQ(MariaDbQuery(m,
                         "SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, EXTRA FROM information_schema.COLUMNS WHERE "
                         "TABLE_SCHEMA = '" +
                             target +
                             "' AND (EXTRA <> '' OR DATA_TYPE IN ('varchar', 'longtext')) ORDER BY "
                             "TABLE_NAME, ORDINAL_POSITION"),
            "comp_t\tid\tint(11)\tauto_increment\n"
            "ident_t\tid\tint(11)\tauto_increment\n"
            "ident_t\tname\tvarchar(768)\t\n"
            "plain_t\tnote\tlongtext\t\n"
            "serial_t\tn\tint(11)\tauto_increment\n"
            "text_t\tk\tvarchar(768)\t\n"
            "text_t\tu\tlongtext\t\n")
      << text;
  // A duplicate key is refused as the source refuses it; a new row is numbered.
  for (const char* duplicate :
       {"INSERT INTO comp_t VALUES (1, 1)", "INSERT INTO plain_t VALUES (4, 9, 'x')",
        "INSERT INTO ident_t (name, other) VALUES ('ab', 3)", "INSERT INTO text_t VALUES (REPEAT('k', 300), 'v')"})
    EXPECT_NE(MariaDbRefusal(m, duplicate, target).find("Duplicate entry"), std::string::npos) << duplicate;
  MariaDbQuery(m, "INSERT INTO comp_t (sub) VALUES (7); INSERT INTO serial_t (id) VALUES (3);", target);
  EXPECT_EQ(MariaDbQuery(m, "SELECT id FROM comp_t WHERE sub = 7; SELECT n FROM serial_t WHERE id = 3;", target),
            "3\n6\n");
  // What the script leaves out is named.
  for (const std::string& named :
       {"`v` (nextval('" + ns +
            ".plain_seq'::regclass)): the next value of a sequence of the source; MySQL numbers "
            "new rows only in an AUTO_INCREMENT column, which would replace the NULLs this column may hold by "
            "numbers",
        std::string("index `n` is added on `n`"),
        std::string("`other` (GENERATED BY DEFAULT AS IDENTITY): the source's identity numbering; a MySQL table "
                    "numbers one column only, its AUTO_INCREMENT column, which is `id`"),
        std::string("`name` VARCHAR(768) (the source's longest value has length 700)"),
        std::string("`u` LONGTEXT (the source's longest value has length 2000, a key holds 768)"),
        std::string("`text_t_u_key` (a whole TEXT or BLOB column)")})
    EXPECT_NE(text.find(named), std::string::npos) << named << "\n" << text;
  EXPECT_EQ(text.find("PRIMARY_old"), std::string::npos) << text;
  MariaDbQuery(m, "DROP DATABASE " + target + ";");
  PgQuery(pg, "DROP SCHEMA " + ns + " CASCADE;");
}

// A MariaDB source's composite primary key that holds its AUTO_INCREMENT column stays whole:
// rows that share the numbered column arrive, a duplicate key is refused, and a new row is
// numbered.
TEST(ServerSourceRuns, AMariaDbCompositeKeyWithItsAutoIncrementKeepsEveryRow) {
  TV_NEED_SERVERS(false);
  const testenv::MariaDbSettings m = *testenv::MariaDb();
  const auto [source, target] = FreshSourceAndTarget(m, "tv_srcrun_ai_");
  MariaDbQuery(m,
               "CREATE TABLE items (id INT NOT NULL AUTO_INCREMENT, sub INT NOT NULL, name VARCHAR(20), "
               "PRIMARY KEY (id, sub)) ENGINE=InnoDB;"
               "INSERT INTO items VALUES (1, 1, 'a'), (1, 2, 'b'), (2, 1, 'c');"
               "CREATE TABLE procs (pid INT NOT NULL, id INT NOT NULL AUTO_INCREMENT, PRIMARY KEY (pid, id), "
               "KEY (id)) ENGINE=InnoDB;"
               "INSERT INTO procs VALUES (7, 1), (8, 1), (8, 2);",
               source);
  TServerRunFolder run;
  run.AddMariaDbDsn("tv_ai", m, source);
  WriteFile(run.Path("project.xml"), ServerProject("tv_ai", m.User, m.Password, m, target,
                                                   {{"items", {"id", "sub", "name"}}, {"procs", {"pid", "id"}}}, ""));
  const std::string text = ScriptLoadedAndRowsCopied(run, m);
  for (const std::string& sql : {std::string("SELECT id, sub, name FROM items ORDER BY id, sub"),
                                 std::string("SELECT pid, id FROM procs ORDER BY pid, id")})
    EXPECT_EQ(MariaDbQuery(m, sql, target), MariaDbQuery(m, sql, source)) << text;
  EXPECT_EQ(MariaDbQuery(m,
                         "SELECT TABLE_NAME, INDEX_NAME, GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM "
                         "information_schema.STATISTICS WHERE TABLE_SCHEMA = '" +
                             target + "' GROUP BY TABLE_NAME, INDEX_NAME ORDER BY TABLE_NAME, INDEX_NAME"),
            "items\tPRIMARY\tid,sub\nprocs\tid\tid\nprocs\tPRIMARY\tpid,id\n")
      << text;
  EXPECT_NE(MariaDbRefusal(m, "INSERT INTO items VALUES (1, 2, 'x')", target).find("Duplicate entry"),
            std::string::npos);
  MariaDbQuery(m, "INSERT INTO items (sub, name) VALUES (5, 'new'); INSERT INTO procs (pid) VALUES (9);", target);
  EXPECT_EQ(MariaDbQuery(m, "SELECT id FROM items WHERE sub = 5; SELECT id FROM procs WHERE pid = 9;", target),
            "3\n3\n");
  MariaDbQuery(m, "DROP DATABASE " + source + "; DROP DATABASE " + target + ";");
}

// Source kinds of the snapshot test.
enum class TKind { MariaDb, Postgres };

void PrintTo(TKind kind, std::ostream* os) {
  *os << (kind == TKind::Postgres ? "PostgreSQL" : "MariaDB");
}

class ServerSourceSnapshot : public ::testing::TestWithParam<TKind> {};

TEST_P(ServerSourceSnapshot, TwoTablesArriveFromOneSnapshotWhileAnotherClientCommits) {
  const bool postgres = GetParam() == TKind::Postgres;
  TV_NEED_SERVERS(postgres);
  const testenv::MariaDbSettings m = *testenv::MariaDb();
  const std::string suffix = std::to_string(::getpid()) + (postgres ? "_pg" : "_ma");
  const std::string target = "tv_srcrun_snap_tgt_" + suffix;
  const std::string sourceDb = "tv_srcrun_snap_src_" + suffix;
  const std::string a = "tv_snap_a_" + suffix, b = "tv_snap_b_" + suffix;
  constexpr int kRows = 20000;
  TServerRunFolder run;
  std::string login = m.User, password = m.Password, writerConn;
  const std::string create = "CREATE TABLE " + a + " (id INT PRIMARY KEY, gen INT NOT NULL); CREATE TABLE " + b +
                             " (id INT PRIMARY KEY, gen INT NOT NULL);";
  MariaDbQuery(m, "DROP DATABASE IF EXISTS " + target + "; CREATE DATABASE " + target + ";");
  MariaDbQuery(m, create, target);
  const std::string rows = "SELECT n, 0 FROM generate_series(1, " + std::to_string(kRows) + ") AS n";
  if (postgres) {
    const TPg pg = *Postgres();
    PgQuery(pg, "DROP TABLE IF EXISTS " + a + "; DROP TABLE IF EXISTS " + b + "; " + create + "INSERT INTO " + a + " " +
                    rows + "; INSERT INTO " + b + " " + rows + ";");
    run.AddPostgresDsn("tv_snap", pg);
    login = pg.User;
    password = pg.Password;
    writerConn = "Driver=" + DriverFile("psqlodbcw.so") + ";Servername=" + pg.Host + ";Port=" + pg.Port +
                 ";Database=" + pg.Database + ";UID=" + pg.User + ";PWD=" + pg.Password + ";";
  } else {
    MariaDbQuery(m, "DROP DATABASE IF EXISTS " + sourceDb + "; CREATE DATABASE " + sourceDb + ";");
    MariaDbQuery(m,
                 create + "INSERT INTO " + a + " SELECT seq, 0 FROM seq_1_to_" + std::to_string(kRows) +
                     "; INSERT INTO " + b + " SELECT seq, 0 FROM seq_1_to_" + std::to_string(kRows) + ";",
                 sourceDb);
    run.AddMariaDbDsn("tv_snap", m, sourceDb);
    writerConn = "Driver=" + DriverFile("libmaodbc.so") + ";Server=" + m.Host + ";Port=" + std::to_string(m.Port) +
                 ";Database=" + sourceDb + ";UID=" + m.User + ";PWD=" + m.Password + ";";
  }
  WriteFile(run.Path("project.xml"), ServerProject("tv_snap", login, password, m, target,
                                                   {{a, {"id", "gen"}}, {b, {"id", "gen"}}}, "tilRepeatableRead"));

  // Another client raises the generation of the first, middle and last rows of both tables in
  // one transaction, again and again, until the copy has ended.
  const std::string changed = Format("(1, %d, %d)", kRows / 2, kRows);
  std::atomic<bool> stop{false};
  std::atomic<int> commits{0};
  std::string writerError;
  std::thread writer([&] {
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_DBC, odbc::Environment(), &dbc);
    try {
      auto w = odbc::ToW(writerConn);
      odbc::Check(
          SQLDriverConnectW(dbc, nullptr, w.data(), SQLSMALLINT(w.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, dbc, "writer: ");
      SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_OFF)), 0);
      while (!stop) {
        for (const std::string& t : {a, b}) {
          SQLHSTMT st = SQL_NULL_HSTMT;
          SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
          auto sql = odbc::ToW("UPDATE " + t + " SET gen = gen + 1 WHERE id IN " + changed);
          const SQLRETURN rc = SQLExecDirectW(st, sql.data(), odbc::StatementLength(sql));
          try {
            odbc::Check(rc, SQL_HANDLE_STMT, st, "writer: ");
          } catch (...) {
            SQLFreeHandle(SQL_HANDLE_STMT, st);
            throw;
          }
          SQLFreeHandle(SQL_HANDLE_STMT, st);
        }
        odbc::Check(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT), SQL_HANDLE_DBC, dbc, "writer: ");
        ++commits;
      }
      SQLDisconnect(dbc);
    } catch (const std::exception& e) {
      writerError = e.what();
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  });
  while (commits < 1 && writerError.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const int before = commits;
  const TProcessResult r = run.Run({run.Path("project.xml")});
  const int during = commits - before;
  stop = true;
  writer.join();
  ASSERT_EQ(writerError, "");
  EXPECT_EQ(r.ExitCode, 0) << r.Output << r.Errors;
  EXPECT_GT(during, 0) << "the writer committed while the copy ran";
  const std::string generations = "SELECT COUNT(*), COUNT(DISTINCT gen), MIN(gen) FROM ";
  const std::string where = " WHERE id IN " + changed;
  for (const std::string& t : {a, b})
    EXPECT_EQ(MariaDbQuery(m, "SELECT COUNT(*), SUM(gen = 0) FROM " + t, target), Format("%d\t%d\n", kRows, kRows - 3));
  const std::string ga = MariaDbQuery(m, generations + a + where, target);
  EXPECT_EQ(ga.substr(0, 4), "3\t1\t") << "one generation in the pages of " << a;
  EXPECT_EQ(ga, MariaDbQuery(m, generations + b + where, target)) << "both tables from one snapshot";
  MariaDbQuery(m, "DROP DATABASE " + target + ";");
  if (postgres)
    PgQuery(*Postgres(), "DROP TABLE " + a + "; DROP TABLE " + b + ";");
  else
    MariaDbQuery(m, "DROP DATABASE " + sourceDb + ";");
}

INSTANTIATE_TEST_SUITE_P(Sources, ServerSourceSnapshot, ::testing::Values(TKind::MariaDb, TKind::Postgres),
                         [](const auto& p) {
                           return std::string(p.param == TKind::Postgres ? "Postgres" : "MariaDb");
                         });

}  // namespace
