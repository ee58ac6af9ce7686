#include "MyProjectScript.h"

#include <gtest/gtest.h>

#include <map>

#include "BaseImportEngine.h"
#include "CoreMetaConvertor.h"
#include "MyEngine.h"
#include "MyProfileClasses.h"
#include "MySQLImportEngine.h"
#include "MySQLMeta.h"
#include "MySQLTestSupport.h"
#include "ODBCMeta.h"
#include "OdbcTestSupport.h"
#include "SourceDatabases.h"
#include "Stream.h"
#include "StringList.h"
#include "TestEnv.h"
#include "TextUtils.h"

namespace {

// A SQLite database over the real SQLite ODBC driver, built from SQL text, behind a data
// source of the private odbc.ini; a project that copies its tables into the MariaDB of the
// test fixture.
class SqliteProject : public ::testing::Test {
 protected:
  void SetUp() override {
    InitMyEngine();
    static int n = 0;
    file = testenv::MakeTempDir("projscript") + "/source.db";
    dsn = "TvProjScript" + std::to_string(++n) + "_" + std::to_string(getpid());
    odbctest::AddDsn(dsn, {{"Driver", "SQLite3"}, {"Database", file}});
    project.SourceDatabase().SetConnectionKind(TSourceConnectionKind::sckODBC);
    project.SourceDatabase().DBName = dsn;
    project.DestinationDatabase().DBName = "tv_projscript";
  }
  void Exec(const std::string& sql) {
    odbctest::Conn c(odbctest::SqliteConnStr(file));
    c.Exec(sql);
  }
  TImportTable* Copy(const std::string& source, const std::string& dest,
                     const std::vector<std::pair<std::string, std::string>>& fields = {}) {
    TImportTable* t = project.ImportTableList().Add();
    t->SourceTable = source;
    t->DestTable = dest;
    t->DataImportMode = TDataImportMode::dimInsertAll;
    for (const auto& [from, to] : fields) {
      TImportField* f = t->Fields.Add();
      f->SourceField = from;
      f->DestField = to;
    }
    return t;
  }
  // The script of the project, as the wizard's pages and tools/dbscript make it.
  std::string Script() {
    auto convertor = GetGlobalEngine()->CreateDBConvertor();
    model = std::make_unique<TMyDatabase>();
    model->UseTransactions = false;
    model->AssumeServerVersion(kDefaultScriptServerVersion);
    TStringList lines;
    BuildProjectDatabaseScript(project, *convertor, *model, lines);
    return lines.Text();
  }
  std::string file, dsn;
  TMyProjectInfo project;
  std::unique_ptr<TMyDatabase> model;
};

// A connection to the test server with the project's database dropped.
std::unique_ptr<TMyDatabase> Server(const std::string& drop) {
  auto db = mytest::ConnectTestServer();
  db->Connection().ExecSQL("DROP DATABASE IF EXISTS " + drop);
  return db;
}

std::vector<std::string> Rows(TMyDatabase& db, const std::string& sql) {
  return mytest::Rows(db, sql);
}

TEST_F(SqliteProject, ScriptOfRealSqliteTypesLoadsAndEveryRowArrives) {
  TV_REQUIRE_SERVICE("mariadb");
  Exec(
      "CREATE TABLE items (id INTEGER PRIMARY KEY AUTOINCREMENT, y YEAR, e ENUM, u, price DECIMAL(5,2), "
      "total NUMERIC(10,2), qty INTEGER UNSIGNED, huge unsigned big int)");
  Exec("CREATE TABLE parent (id INTEGER PRIMARY KEY, a INT, b INT, UNIQUE (a, b))");
  Exec(
      "CREATE TABLE child (id INTEGER PRIMARY KEY, x INT REFERENCES parent, y INT, z INT, "
      "FOREIGN KEY (y, z) REFERENCES parent(a, b) ON DELETE CASCADE)");
  std::string wide = "CREATE TABLE wide (id INTEGER PRIMARY KEY", wideRow = "INSERT INTO wide VALUES (1";
  const std::string cell = "äöü" + std::string(47, 'w');  // 50 characters, 53 bytes
  for (int i = 1; i <= 89; ++i) {
    wide += ", c" + std::to_string(i) + " VARCHAR(50)";
    wideRow += ", '" + cell + "'";
  }
  Exec(wide + ")");
  Exec(wideRow + ")");
  const std::string longText = std::string(300, 'L') + " €";
  Exec("INSERT INTO items (y, e, u, price, total, qty, huge) VALUES ('1999', 'red', '" + longText +
       "', 123.45, 12345678.90, 4000000000, '18000000000000000000')");
  Exec("INSERT INTO parent VALUES (1, 10, 20)");
  Exec("INSERT INTO child VALUES (1, 1, 10, 20)");
  Copy("items", "items");
  Copy("parent", "parent", {{"id", "id"}, {"a", "alpha"}, {"b", "b"}});
  Copy("child", "kids");
  Copy("wide", "wide");

  const std::string script = Script();
  EXPECT_EQ(script.find("sqlite_sequence"), std::string::npos) << "a system table is no user table";
  EXPECT_NE(script.find("-- A row of this table needs up to"), std::string::npos) << script;

  auto db = Server("tv_projscript");
  TStringStream stream(script);
  ASSERT_NO_THROW(ExecuteMySQLScript(*db, stream)) << script;
  const std::string s = "TABLE_SCHEMA='tv_projscript'";
  EXPECT_EQ(Rows(*db, "SELECT COLUMN_NAME, COLUMN_TYPE, EXTRA FROM information_schema.COLUMNS WHERE " + s +
                          " AND TABLE_NAME='items' ORDER BY ORDINAL_POSITION"),
            (std::vector<std::string>{"id|bigint(20)|auto_increment", "y|longtext|", "e|longtext|", "u|longtext|",
                                      "price|decimal(5,2)|", "total|decimal(10,2)|", "qty|bigint(20) unsigned|",
                                      "huge|bigint(20) unsigned|"}));
  // The unnamed keys keep their references, to the renamed column too, under names of their own.
  EXPECT_EQ(Rows(*db,
                 "SELECT COLUMN_NAME, REFERENCED_TABLE_NAME, REFERENCED_COLUMN_NAME FROM "
                 "information_schema.KEY_COLUMN_USAGE WHERE " +
                     s + " AND TABLE_NAME='kids' AND REFERENCED_TABLE_NAME IS NOT NULL ORDER BY COLUMN_NAME"),
            (std::vector<std::string>{"x|parent|id", "y|parent|alpha", "z|parent|b"}));
  EXPECT_EQ(Rows(*db,
                 "SELECT CONSTRAINT_NAME, DELETE_RULE FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE "
                 "CONSTRAINT_SCHEMA='tv_projscript' ORDER BY DELETE_RULE"),
            (std::vector<std::string>{"child_ibfk_1|CASCADE", "child_ibfk_2|NO ACTION"}));
  const auto wideTypes = Rows(*db, "SELECT DATA_TYPE, COUNT(*) FROM information_schema.COLUMNS WHERE " + s +
                                       " AND TABLE_NAME='wide' GROUP BY DATA_TYPE ORDER BY DATA_TYPE");
  ASSERT_EQ(wideTypes.size(), 3u) << JoinStrings(wideTypes, " ");
  EXPECT_EQ(wideTypes[0], "bigint|1");
  EXPECT_EQ(wideTypes[1].substr(0, 5), "text|");
  EXPECT_EQ(wideTypes[2].substr(0, 8), "varchar|");

  db->SetName("tv_projscript");
  db->Connection().ExecSQL("USE tv_projscript");
  auto engine = GetGlobalEngine()->CreateImportEngine();
  TODBCDatabase source;
  source.SetName(dsn);
  ASSERT_TRUE(source.Connect());
  engine->SourceDatabase = &source;
  engine->DestDatabase = db.get();
  engine->ProjectInfo = &project;
  project.DataOptions().RecordsInBlock = 10;
  std::vector<std::string> errors;
  engine->OnError = [&](TBaseImportEngine&, const Exception& e, TImportErrorDecision& d) {
    errors.push_back(e.what());
    d = TImportErrorDecision::iedIgnore;
  };
  engine->Execute();
  EXPECT_EQ(engine->ResultState, TImportState::isCompleted) << engine->ResultText << JoinStrings(errors, "\n");
  EXPECT_EQ(Rows(*db, "SELECT y, e, u, price, total, qty, huge FROM items"),
            (std::vector<std::string>{"1999|red|" + longText + "|123.45|12345678.90|4000000000|18000000000000000000"}));
  EXPECT_EQ(Rows(*db, "SELECT id, alpha, b FROM parent"), (std::vector<std::string>{"1|10|20"}));
  const auto wideRows = Rows(*db, "SELECT * FROM wide");
  ASSERT_EQ(wideRows.size(), 1u);
  std::string expected = "1";
  for (int i = 1; i <= 89; ++i) expected += "|" + cell;
  EXPECT_EQ(wideRows[0], expected);
  db->Connection().ExecSQL("DROP DATABASE tv_projscript");
}

// Public SQLite databases key on TEXT columns and reference "numeric" keys from INT columns:
// the keys and the references survive, and the server takes the script.
TEST_F(SqliteProject, KeysOverTextAndOverMismatchedTypesKeepTheirReferences) {
  TV_REQUIRE_SERVICE("mariadb");
  Exec("CREATE TABLE customers (code TEXT, name TEXT, PRIMARY KEY (code))");
  Exec("CREATE TABLE actors (id numeric NOT NULL, PRIMARY KEY (id))");
  Exec(
      "CREATE TABLE invoices (id INTEGER PRIMARY KEY, code TEXT NOT NULL REFERENCES customers (code), "
      "actor INT REFERENCES actors (id), note TEXT)");
  Exec("INSERT INTO customers VALUES ('ALFKI', 'Alfreds')");
  Exec("INSERT INTO actors VALUES (7)");
  Exec("INSERT INTO invoices VALUES (1, 'ALFKI', 7, 'n')");
  const std::string script = Script();
  auto db = Server("tv_projscript");
  TStringStream stream(script);
  ASSERT_NO_THROW(ExecuteMySQLScript(*db, stream)) << script;
  EXPECT_EQ(Rows(*db,
                 "SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE FROM information_schema.KEY_COLUMN_USAGE JOIN "
                 "information_schema.COLUMNS USING (TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME) WHERE "
                 "TABLE_SCHEMA='tv_projscript' ORDER BY TABLE_NAME, COLUMN_NAME, CONSTRAINT_NAME"),
            (std::vector<std::string>{"actors|id|double", "customers|code|varchar", "invoices|actor|double",
                                      "invoices|code|varchar", "invoices|id|bigint"}));
  EXPECT_EQ(Rows(*db,
                 "SELECT COUNT(*) FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE "
                 "CONSTRAINT_SCHEMA='tv_projscript'"),
            (std::vector<std::string>{"2"}));
  EXPECT_EQ(Rows(*db,
                 "SELECT DATA_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='tv_projscript' AND "
                 "COLUMN_NAME IN ('name', 'note') ORDER BY TABLE_NAME"),
            (std::vector<std::string>{"longtext", "longtext"}))
      << "a TEXT column no key uses stays TEXT";
  db->Connection().ExecSQL("DROP DATABASE tv_projscript");
}

// A PostgreSQL source over its ODBC driver: dates before 1970 and double precision values
// arrive unchanged into columns that keep the fraction of a second.
TEST(PostgresProject, TimesAndDoublesArriveUnchanged) {
  TV_REQUIRE_SERVICE("mariadb");
  TV_REQUIRE_SERVICE("postgres");
  InitMyEngine();
  odbctest::Conn pg(*odbctest::PostgresConnStr());
  pg.Exec("DROP TABLE IF EXISTS tv_times");
  pg.Exec(
      "CREATE TABLE tv_times (id INT PRIMARY KEY, born TIMESTAMP, placed TIMESTAMPTZ, at TIME, "
      "created TIMESTAMP DEFAULT now(), amount DOUBLE PRECISION, price REAL, at3 TIME(3))");
  pg.Exec(
      "INSERT INTO tv_times (id, born, placed, at, amount, price, at3) VALUES "
      "(1, '1950-03-04 05:06:07.123456', '1960-05-05 10:00:00+00', '23:59:58.5', 0.1::float8 + 0.2::float8, 1.5, "
      "'01:02:03.456')");
  const auto p = *odbctest::Postgres();
  const std::string dsn = "TvPgScript" + std::to_string(getpid());
  odbctest::AddDsn(
      dsn, {{"Driver", "PostgreSQL Unicode"}, {"Servername", p.Host}, {"Port", p.Port}, {"Database", p.Database}});
  TMyProjectInfo project;
  project.SourceDatabase().SetConnectionKind(TSourceConnectionKind::sckODBC);
  project.SourceDatabase().DBName = dsn;
  project.SourceDatabase().SpecAuth = true;
  project.SourceDatabase().AccessUser = p.User;
  project.SourceDatabase().AccessPwd = p.Password;
  project.DestinationDatabase().DBName = "tv_pgscript";
  TImportTable* it = project.ImportTableList().Add();
  it->SourceTable = "public.tv_times";
  it->DestTable = "tv_times";
  it->DataImportMode = TDataImportMode::dimInsertAll;

  auto convertor = GetGlobalEngine()->CreateDBConvertor();
  TMyDatabase model;
  model.AssumeServerVersion(kDefaultScriptServerVersion);
  TStringList lines;
  BuildProjectDatabaseScript(project, *convertor, model, lines);
  auto db = mytest::ConnectTestServer();
  db->Connection().ExecSQL("DROP DATABASE IF EXISTS tv_pgscript");
  TStringStream stream(lines.Text());
  ASSERT_NO_THROW(ExecuteMySQLScript(*db, stream)) << lines.Text();
  db->Connection().ExecSQL("USE tv_pgscript");
  db->SetName("tv_pgscript");
  EXPECT_EQ(mytest::Rows(*db,
                         "SELECT COLUMN_NAME, COLUMN_TYPE FROM information_schema.COLUMNS WHERE "
                         "TABLE_SCHEMA='tv_pgscript' ORDER BY ORDINAL_POSITION"),
            (std::vector<std::string>{"id|int(11)", "born|datetime(6)", "placed|datetime(6)", "at|time(6)",
                                      "created|datetime(6)", "amount|double", "price|float", "at3|time(3)"}));

  std::unique_ptr<TCoreDatabase> source = CreateSourceDatabase(project.SourceDatabase());
  ASSERT_TRUE(source->Connect());
  auto engine = GetGlobalEngine()->CreateImportEngine();
  engine->SourceDatabase = source.get();
  engine->DestDatabase = db.get();
  engine->ProjectInfo = &project;
  engine->Execute();
  EXPECT_EQ(engine->ResultState, TImportState::isCompleted) << engine->ResultText;
  EXPECT_EQ(mytest::Rows(*db,
                         "SELECT CAST(born AS CHAR), CAST(placed AS CHAR), CAST(at AS CHAR), amount = 0.1e0 + 0.2e0, "
                         "price, CAST(at3 AS CHAR) FROM tv_times"),
            (std::vector<std::string>{
                "1950-03-04 05:06:07.123456|1960-05-05 10:00:00.000000|23:59:58.500000|1|1.5|01:02:03.456"}));
  db->Connection().ExecSQL("DROP DATABASE tv_pgscript");
  pg.Exec("DROP TABLE tv_times");
}

// PostgreSQL columns MySQL has no type of the same reach for: numbers with more digits than
// DECIMAL holds become text (the script says so), texts without a declared length (which the
// driver reports as 255 characters) a text of any length; every value arrives exactly.
TEST(PostgresProject, WideNumbersAndUnboundedTextsArriveExactly) {
  TV_REQUIRE_SERVICE("mariadb");
  TV_REQUIRE_SERVICE("postgres");
  InitMyEngine();
  odbctest::Conn pg(*odbctest::PostgresConnStr());
  pg.Exec("DROP TABLE IF EXISTS tv_wide");
  pg.Exec(
      "CREATE TABLE tv_wide (id INT PRIMARY KEY, big NUMERIC(100,40), fine NUMERIC(40,35), free NUMERIC, "
      "money NUMERIC(12,2), v VARCHAR, j JSON, a INT[], t TEXT, tags VARCHAR(20)[])");
  const std::string big = "-" + std::string(60, '9') + "." + std::string(39, '0') + "1";
  const std::string fine = "1." + std::string(34, '0') + "7";
  const std::string freeNumber = std::string(70, '8') + "." + std::string(45, '4');
  const std::string v = std::string(3000, 'v') + "ü";
  const std::string j = "{\"k\": \"" + std::string(700, 'j') + "\"}";
  pg.Exec("INSERT INTO tv_wide VALUES (1, " + big + ", " + fine + ", " + freeNumber + ", 12.34, '" + v + "', '" + j +
          "', ARRAY(SELECT generate_series(1, 300)), repeat('t', 70000), ARRAY(SELECT 'tag' || "
          "generate_series(1, 100)))");
  pg.Exec("INSERT INTO tv_wide (id, free) VALUES (2, 0.5)");
  const auto p = *odbctest::Postgres();
  const std::string dsn = "TvPgWide" + std::to_string(getpid());
  odbctest::AddDsn(
      dsn, {{"Driver", "PostgreSQL Unicode"}, {"Servername", p.Host}, {"Port", p.Port}, {"Database", p.Database}});
  TMyProjectInfo project;
  project.SourceDatabase().SetConnectionKind(TSourceConnectionKind::sckODBC);
  project.SourceDatabase().DBName = dsn;
  project.SourceDatabase().SpecAuth = true;
  project.SourceDatabase().AccessUser = p.User;
  project.SourceDatabase().AccessPwd = p.Password;
  project.DestinationDatabase().DBName = "tv_pgwide";
  TImportTable* it = project.ImportTableList().Add();
  it->SourceTable = "public.tv_wide";
  it->DestTable = "tv_wide";
  it->DataImportMode = TDataImportMode::dimInsertAll;

  auto convertor = GetGlobalEngine()->CreateDBConvertor();
  TMyDatabase model;
  model.AssumeServerVersion(kDefaultScriptServerVersion);
  TStringList lines;
  BuildProjectDatabaseScript(project, *convertor, model, lines);
  EXPECT_NE(lines.Text().find("-- The numbers of these columns have more digits than MySQL's DECIMAL holds (65, 30 "
                              "after the point); so that every value stays exact, they are kept as text: `big`, "
                              "`fine`, `free`"),
            std::string::npos)
      << lines.Text();
  auto db = mytest::ConnectTestServer();
  db->Connection().ExecSQL("DROP DATABASE IF EXISTS tv_pgwide");
  TStringStream stream(lines.Text());
  ASSERT_NO_THROW(ExecuteMySQLScript(*db, stream)) << lines.Text();
  db->Connection().ExecSQL("USE tv_pgwide");
  db->SetName("tv_pgwide");
  EXPECT_EQ(mytest::Rows(*db,
                         "SELECT COLUMN_NAME, COLUMN_TYPE FROM information_schema.COLUMNS WHERE "
                         "TABLE_SCHEMA='tv_pgwide' ORDER BY ORDINAL_POSITION"),
            (std::vector<std::string>{"id|int(11)", "big|varchar(103)", "fine|varchar(43)", "free|mediumtext",
                                      "money|decimal(12,2)", "v|longtext", "j|longtext", "a|longtext", "t|longtext",
                                      "tags|longtext"}));

  std::unique_ptr<TCoreDatabase> source = CreateSourceDatabase(project.SourceDatabase());
  ASSERT_TRUE(source->Connect());
  auto engine = GetGlobalEngine()->CreateImportEngine();
  engine->SourceDatabase = source.get();
  engine->DestDatabase = db.get();
  engine->ProjectInfo = &project;
  engine->Execute();
  EXPECT_EQ(engine->ResultState, TImportState::isCompleted) << engine->ResultText;
  std::string array = "{";
  for (int i = 1; i <= 300; ++i) array += (i > 1 ? "," : "") + std::to_string(i);
  std::string tags = "{";
  for (int i = 1; i <= 100; ++i) tags += (i > 1 ? ",tag" : "tag") + std::to_string(i);
  EXPECT_EQ(mytest::Rows(*db, "SELECT big, fine, free, money, v, j, a, LENGTH(t), tags FROM tv_wide ORDER BY id"),
            (std::vector<std::string>{
                big + "|" + fine + "|" + freeNumber + "|12.34|" + v + "|" + j + "|" + array + "}|70000|" + tags + "}",
                "NULL|NULL|0.5|NULL|NULL|NULL|NULL|NULL|NULL"}));
  db->Connection().ExecSQL("DROP DATABASE tv_pgwide");
  pg.Exec("DROP TABLE tv_wide");
}

TEST_F(SqliteProject, WhatTheSourceLacksIsNamed) {
  Exec("CREATE TABLE t (a INT)");
  Copy("missing", "missing");
  try {
    Script();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("no table 'missing'"), std::string::npos) << e.what();
  }
  project.ImportTableList().Clear();
  Copy("t", "t", {{"nofield", "x"}});
  try {
    Script();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("t has no field 'nofield'"), std::string::npos) << e.what();
  }
  project.ImportTableList().Clear();
  Copy("t", "t", {{"", "x"}});
  try {
    Script();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("The table t has no column to create"), std::string::npos) << e.what();
  }
  // A project that lists no table converts every table of the source.
  project.ImportTableList().Clear();
  EXPECT_NE(Script().find("CREATE TABLE `t`"), std::string::npos);
}

}  // namespace
