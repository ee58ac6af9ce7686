/*
 * Takes projects all the way from a real source to a real server: tables are made in SQLite or
 * PostgreSQL, BuildProjectDatabaseScript writes the script through ODBC, the script is loaded into
 * the test MariaDB server, and the import engine copies the rows for comparison. SqliteProject
 * holds the SQLite setup, while PostgresProject and LoadAndCopy serve the later tests. The script
 * has to be loaded and its database selected before the engine runs, since the engine fills tables
 * that exist. Databases and tables on the servers outlive a test that stops early, so tests drop
 * their names before they create them. Tests of error messages and of script text alone need no
 * MariaDB.
 */
#include "MyProjectScript.h"

#include <gtest/gtest.h>

#include <map>

#include "BaseImportEngine.h"
#include "CoreMetaConvertor.h"
#include "MyEngine.h"
#include "MyProfileClasses.h"
#include "MySQLExtractByVer.h"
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
    // Has to come before GetGlobalEngine is used, because the helpers call through its result
    // without testing it for null.
    InitMyEngine();
    // The counter keeps the data sources of one process apart and the process id those of parallel
    // runs, as in TvProjScript1_4242 and TvProjScript2_4242.
    static int n = 0;
    file = testenv::MakeTempDir("projscript") + "/source.db";
    dsn = "TvProjScript" + std::to_string(++n) + "_" + std::to_string(getpid());
    odbctest::AddDsn(dsn, {{"Driver", "SQLite3"}, {"Database", file}});
    project.SourceDatabase().SetConnectionKind(TSourceConnectionKind::sckODBC);
    // For an ODBC source the database name is the name of the data source, not the path of the
    // file.
    project.SourceDatabase().DBName = dsn;
    project.DestinationDatabase().DBName = "tv_projscript";
  }
  void Exec(const std::string& sql) {
    // Each call opens its own connection and closes it on return, so no statement of the setup
    // holds the file open when the project connects.
    odbctest::Conn c(odbctest::SqliteConnStr(file));
    c.Exec(sql);
  }
  TImportTable* Copy(const std::string& source, const std::string& dest,
                     const std::vector<std::pair<std::string, std::string>>& fields = {}) {
    // The entry belongs to the project's list. Without fields its mapping stays empty, which means
    // that every column is copied under its own name.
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
    // The model stays in the fixture after the call, and each call starts from a new one, so
    // nothing of an earlier script remains in it.
    model = std::make_unique<TMyDatabase>();
    model->UseTransactions = false;
    // No server is connected to the model, so the version is set by hand. The build is called
    // without a version and therefore takes this one from the model.
    model->AssumeServerVersion(kDefaultScriptServerVersion);
    TStringList lines;
    BuildProjectDatabaseScript(project, *convertor, *model, lines);
    return lines.Text();
  }
  struct TRun {
    TImportState State = TImportState::isNone;
    std::string Text;
    std::vector<std::string> Errors;  // each ignored, its row left out
  };
  // Copies the project's tables into the project's database on the server db connects to.
  TRun Run(TMyDatabase& db) {
    // The script must have been loaded before, since USE fails for a database that does not exist.
    // The name is set on the object as well as on the open connection.
    db.SetName(project.DestinationDatabase().DBName);
    db.Connection().ExecSQL("USE " + project.DestinationDatabase().DBName);
    auto engine = GetGlobalEngine()->CreateImportEngine();
    // The build closed its own source when it was done, so the copy opens a second connection to
    // the same data source.
    TODBCDatabase source;
    source.SetName(dsn);
    TRun run;
    // State stays isNone here, so a caller that expects isCompleted fails and prints this text.
    if (!source.Connect()) {
      run.Text = "the source does not connect";
      return run;
    }
    // The engine gets plain pointers. The source, the database and the project all live until
    // Execute has returned.
    engine->SourceDatabase = &source;
    engine->DestDatabase = &db;
    engine->ProjectInfo = &project;
    // An ignored error lets the run reach isCompleted although a row was left out. Completion
    // alone therefore proves little, and the tests also compare the rows that arrived.
    engine->OnError = [&](TBaseImportEngine&, const Exception& e, TImportErrorDecision& d) {
      run.Errors.push_back(e.what());
      d = TImportErrorDecision::iedIgnore;
    };
    engine->Execute();
    run.State = engine->ResultState;
    run.Text = engine->ResultText;
    return run;
  }
  std::string file, dsn;
  TMyProjectInfo project;
  std::unique_ptr<TMyDatabase> model;
};

// A connection to the test server with the project's database dropped.
std::unique_ptr<TMyDatabase> Server(const std::string& drop) {
  // Removes what an earlier run left behind if it stopped before its own clean-up.
  auto db = mytest::ConnectTestServer();
  db->Connection().ExecSQL("DROP DATABASE IF EXISTS " + drop);
  return db;
}

// Each row comes back as one text, its columns joined by a vertical bar and a null written as
// NULL.
std::vector<std::string> Rows(TMyDatabase& db, const std::string& sql) {
  return mytest::Rows(db, sql);
}

TEST_F(SqliteProject, ScriptOfRealSqliteTypesLoadsAndEveryRowArrives) {
  TV_REQUIRE_SERVICE("mariadb");
  // SQLite accepts nearly any word as a type, so YEAR, an ENUM without values and a column with no
  // type at all are valid here. The AUTOINCREMENT makes SQLite add its own sqlite_sequence table
  // to the database.
  Exec(
      "CREATE TABLE items (id INTEGER PRIMARY KEY AUTOINCREMENT, y YEAR, e ENUM, u, price DECIMAL(5,2), "
      "total NUMERIC(10,2), qty INTEGER UNSIGNED, huge unsigned big int)");
  Exec("CREATE TABLE parent (id INTEGER PRIMARY KEY, a INT, b INT, UNIQUE (a, b))");
  // The first reference names no column and so means the primary key of parent. The second covers
  // two columns, one of which the project renames.
  Exec(
      "CREATE TABLE child (id INTEGER PRIMARY KEY, x INT REFERENCES parent, y INT, z INT, "
      "FOREIGN KEY (y, z) REFERENCES parent(a, b) ON DELETE CASCADE)");
  // Together the columns may need 89 times 50 characters of up to 4 bytes, or 17,800 bytes, while
  // InnoDB keeps only about 8,000 bytes of a row within a 16 KB page. The script is expected to
  // turn some of them into TEXT.
  std::string wide = "CREATE TABLE wide (id INTEGER PRIMARY KEY", wideRow = "INSERT INTO wide VALUES (1";
  // The text fills the declared 50 characters exactly, so a length counted in bytes would cut it.
  const std::string cell = "äöü" + std::string(47, 'w');  // 50 characters, 53 bytes
  for (int i = 1; i <= 89; ++i) {
    wide += ", c" + std::to_string(i) + " VARCHAR(50)";
    wideRow += ", '" + cell + "'";
  }
  Exec(wide + ")");
  Exec(wideRow + ")");
  // 302 characters, more than the 255 at which a short text column would end, and a last character
  // that takes three bytes in UTF-8.
  const std::string longText = std::string(300, 'L') + " €";
  // The numbers lie at the edges of their types: 4000000000 is above the signed 32-bit limit of
  // 2147483647, and 18000000000000000000 is above the signed 64-bit limit but below the unsigned
  // one. 123.45 fills DECIMAL(5,2) and 12345678.90 fills NUMERIC(10,2).
  Exec("INSERT INTO items (y, e, u, price, total, qty, huge) VALUES ('1999', 'red', '" + longText +
       "', 123.45, 12345678.90, 4000000000, '18000000000000000000')");
  Exec("INSERT INTO parent VALUES (1, 10, 20)");
  Exec("INSERT INTO child VALUES (1, 1, 10, 20)");
  Copy("items", "items");
  // Renames a to alpha, so the two-column reference of child has to follow the new name. The next
  // line does the same for a whole table, which becomes kids.
  Copy("parent", "parent", {{"id", "id"}, {"a", "alpha"}, {"b", "b"}});
  Copy("child", "kids");
  Copy("wide", "wide");

  const std::string script = Script();
  EXPECT_EQ(script.find("sqlite_sequence"), std::string::npos) << "a system table is no user table";
  EXPECT_NE(script.find("-- A row of this table needs up to"), std::string::npos) << script;

  auto db = Server("tv_projscript");
  TStringStream stream(script);
  // The script creates its database and selects it, so the connection needs none chosen
  // beforehand.
  ASSERT_NO_THROW(ExecuteMySQLScript(*db, stream)) << script;
  const std::string s = "TABLE_SCHEMA='tv_projscript'";
  // An INTEGER of SQLite can hold 64 bits, hence BIGINT and not INT. Types that say nothing usable
  // about their values become LONGTEXT.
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
  // The constraint names come from the source table child, although the table itself is now kids.
  EXPECT_EQ(Rows(*db,
                 "SELECT CONSTRAINT_NAME, DELETE_RULE FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE "
                 "CONSTRAINT_SCHEMA='tv_projscript' ORDER BY DELETE_RULE"),
            (std::vector<std::string>{"child_ibfk_1|CASCADE", "child_ibfk_2|NO ACTION"}));
  const auto wideTypes = Rows(*db, "SELECT DATA_TYPE, COUNT(*) FROM information_schema.COLUMNS WHERE " + s +
                                       " AND TABLE_NAME='wide' GROUP BY DATA_TYPE ORDER BY DATA_TYPE");
  // One group for the key and one each for the columns that became TEXT and those that stayed
  // VARCHAR. How the 89 columns divide is left open; only the two types are checked.
  ASSERT_EQ(wideTypes.size(), 3u) << JoinStrings(wideTypes, " ");
  EXPECT_EQ(wideTypes[0], "bigint|1");
  EXPECT_EQ(wideTypes[1].substr(0, 5), "text|");
  EXPECT_EQ(wideTypes[2].substr(0, 8), "varchar|");

  project.DataOptions().RecordsInBlock = 10;
  const TRun run = Run(*db);
  EXPECT_EQ(run.State, TImportState::isCompleted) << run.Text << JoinStrings(run.Errors, "\n");
  EXPECT_EQ(Rows(*db, "SELECT y, e, u, price, total, qty, huge FROM items"),
            (std::vector<std::string>{"1999|red|" + longText + "|123.45|12345678.90|4000000000|18000000000000000000"}));
  EXPECT_EQ(Rows(*db, "SELECT id, alpha, b FROM parent"), (std::vector<std::string>{"1|10|20"}));
  const auto wideRows = Rows(*db, "SELECT * FROM wide");
  ASSERT_EQ(wideRows.size(), 1u);
  // The row is rebuilt as the query returns it, the key first and then 89 equal cells.
  std::string expected = "1";
  for (int i = 1; i <= 89; ++i) expected += "|" + cell;
  EXPECT_EQ(wideRows[0], expected);
  db->Connection().ExecSQL("DROP DATABASE tv_projscript");
}

// Public SQLite databases key on TEXT columns and reference "numeric" keys from INT columns:
// the keys and the references survive, and the server takes the script.
TEST_F(SqliteProject, KeysOverTextAndOverMismatchedTypesKeepTheirReferences) {
  TV_REQUIRE_SERVICE("mariadb");
  // MySQL cannot index a TEXT column without a prefix length, and it wants the two sides of a
  // foreign key to have matching types. The three tables break both rules as they stand: code is
  // TEXT on both sides, and an INT column refers to a numeric one.
  Exec("CREATE TABLE customers (code TEXT, name TEXT, PRIMARY KEY (code))");
  Exec("CREATE TABLE actors (id numeric NOT NULL, PRIMARY KEY (id))");
  Exec(
      "CREATE TABLE invoices (id INTEGER PRIMARY KEY, code TEXT NOT NULL REFERENCES customers (code), "
      "actor INT REFERENCES actors (id), note TEXT)");
  Exec("INSERT INTO customers VALUES ('ALFKI', 'Alfreds')");
  Exec("INSERT INTO actors VALUES (7)");
  Exec("INSERT INTO invoices VALUES (1, 'ALFKI', 7, 'n')");
  // No table was listed, so the project copies all three.
  const std::string script = Script();
  auto db = Server("tv_projscript");
  TStringStream stream(script);
  ASSERT_NO_THROW(ExecuteMySQLScript(*db, stream)) << script;
  // The join keeps only columns that belong to a key. The numeric key becomes DOUBLE, and actor,
  // declared INT, is expected as DOUBLE too, so that it matches the key it refers to.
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
  // Sorted by table, the two rows are the name of customers and the note of invoices.
  EXPECT_EQ(Rows(*db,
                 "SELECT DATA_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='tv_projscript' AND "
                 "COLUMN_NAME IN ('name', 'note') ORDER BY TABLE_NAME"),
            (std::vector<std::string>{"longtext", "longtext"}))
      << "a TEXT column no key uses stays TEXT";
  db->Connection().ExecSQL("DROP DATABASE tv_projscript");
}

// A SQLite BLOB in a key becomes a VARBINARY that holds the source's values: values that differ
// only in trailing zero bytes or in the case of their letters' bytes arrive byte for byte, and
// the key refuses a duplicate as the source does.
TEST_F(SqliteProject, BlobKeysHoldEveryValueAndRefuseDuplicates) {
  TV_REQUIRE_SERVICE("mariadb");
  // The length is above 255 bytes, so a key column of a customary short length would not hold this
  // value.
  const std::string big(600, 'A');  // 300 bytes
  Exec("CREATE TABLE tokens (token BLOB PRIMARY KEY, n INT)");
  Exec("INSERT INTO tokens VALUES (X'61', 1), (X'6100', 2), (X'610000', 3), (X'41', 4), (X'" + big + "', 5)");
  // Shows first that the source itself refuses the duplicate; the same insert is tried on the
  // MySQL side at the end. The failed row leaves five in the table.
  EXPECT_THROW(Exec("INSERT INTO tokens VALUES (X'6100', 9)"), std::exception);
  Copy("tokens", "tokens");
  const std::string script = Script();
  // The text stops at the opening parenthesis, so the length that the script chooses is not fixed
  // here.
  EXPECT_NE(script.find("these binary columns of no declared length in the source are VARBINARY as long as their "
                        "keys hold: `token` VARBINARY("),
            std::string::npos)
      << script;
  auto db = Server("tv_projscript");
  TStringStream stream(script);
  ASSERT_NO_THROW(ExecuteMySQLScript(*db, stream)) << script;
  EXPECT_EQ(Rows(*db,
                 "SELECT DATA_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='tv_projscript' AND "
                 "COLUMN_NAME='token'"),
            (std::vector<std::string>{"varbinary"}));
  const TRun run = Run(*db);
  EXPECT_EQ(run.State, TImportState::isCompleted) << run.Text << JoinStrings(run.Errors, "\n");
  // Compared as hexadecimal digits, because 61, 6100 and 610000 would look alike as text.
  EXPECT_EQ(Rows(*db, "SELECT HEX(token), n FROM tokens ORDER BY n"),
            (std::vector<std::string>{"61|1", "6100|2", "610000|3", "41|4", big + "|5"}));
  // With padding or a cut value the earlier rows would already have collided, so this shows that
  // the key is really there and still tells exact duplicates.
  EXPECT_THROW(db->Connection().ExecSQL("INSERT INTO tokens VALUES (X'6100', 9)"), std::exception);
  db->Connection().ExecSQL("DROP DATABASE tv_projscript");
}

// A PostgreSQL source over its ODBC driver: dates before 1970 and double precision values
// arrive unchanged into columns that keep the fraction of a second.
TEST(PostgresProject, TimesAndDoublesArriveUnchanged) {
  TV_REQUIRE_SERVICE("mariadb");
  TV_REQUIRE_SERVICE("postgres");
  InitMyEngine();
  // The connection string is dereferenced without a test, so the service checks have to stand
  // above this line.
  odbctest::Conn pg(*odbctest::PostgresConnStr());
  pg.Exec("DROP TABLE IF EXISTS tv_times");
  pg.Exec(
      "CREATE TABLE tv_times (id INT PRIMARY KEY, born TIMESTAMP, placed TIMESTAMPTZ, at TIME, "
      "created TIMESTAMP DEFAULT now(), amount DOUBLE PRECISION, price REAL, at3 TIME(3))");
  // In binary floating point 0.1 + 0.2 is 0.30000000000000004, so passing the value through a
  // rounded decimal text would change it. The created column is not named, so its default fills
  // it.
  pg.Exec(
      "INSERT INTO tv_times (id, born, placed, at, amount, price, at3) VALUES "
      "(1, '1950-03-04 05:06:07.123456', '1960-05-05 10:00:00+00', '23:59:58.5', 0.1::float8 + 0.2::float8, 1.5, "
      "'01:02:03.456')");
  TMyProjectInfo project;
  odbctest::UsePostgresSource(project.SourceDatabase(), "TvPgScript" + std::to_string(getpid()));
  project.DestinationDatabase().DBName = "tv_pgscript";
  TImportTable* it = project.ImportTableList().Add();
  it->SourceTable = "public.tv_times";
  it->DestTable = "tv_times";
  it->DataImportMode = TDataImportMode::dimInsertAll;

  auto convertor = GetGlobalEngine()->CreateDBConvertor();
  TMyDatabase model;
  // Stands in for a connected server: the build below is given no version and asks the model.
  model.AssumeServerVersion(kDefaultScriptServerVersion);
  TStringList lines;
  BuildProjectDatabaseScript(project, *convertor, model, lines);
  auto db = mytest::ConnectTestServer();
  db->Connection().ExecSQL("DROP DATABASE IF EXISTS tv_pgscript");
  TStringStream stream(lines.Text());
  ASSERT_NO_THROW(ExecuteMySQLScript(*db, stream)) << lines.Text();
  // The script was run over this connection, but the import engine also works from the name of the
  // database object, so both are set.
  db->Connection().ExecSQL("USE tv_pgscript");
  db->SetName("tv_pgscript");
  // PostgreSQL keeps microseconds, so a time without a declared precision needs six digits, while
  // TIME(3) keeps its three.
  EXPECT_EQ(mytest::Rows(*db,
                         "SELECT COLUMN_NAME, COLUMN_TYPE FROM information_schema.COLUMNS WHERE "
                         "TABLE_SCHEMA='tv_pgscript' ORDER BY ORDINAL_POSITION"),
            (std::vector<std::string>{"id|int(11)", "born|datetime(6)", "placed|datetime(6)", "at|time(6)",
                                      "created|datetime(6)", "amount|double", "price|float", "at3|time(3)"}));

  // Declared before the engine, which holds only a plain pointer to it, so the engine is destroyed
  // first.
  std::unique_ptr<TCoreDatabase> source = CreateSourceDatabase(project.SourceDatabase());
  ASSERT_TRUE(source->Connect());
  auto engine = GetGlobalEngine()->CreateImportEngine();
  engine->SourceDatabase = source.get();
  engine->DestDatabase = db.get();
  engine->ProjectInfo = &project;
  engine->Execute();
  EXPECT_EQ(engine->ResultState, TImportState::isCompleted) << engine->ResultText;
  // Literals with an exponent are doubles in MySQL; written as 0.1 + 0.2 they would be exact
  // decimals with the sum 0.3, and the comparison would fail. The created column is left out
  // because its value is the time of the insert.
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
  // MySQL's DECIMAL ends at 65 digits, 30 of them after the point. The first column is too wide,
  // the second has 35 digits after the point, and the third declares no limits at all.
  pg.Exec(
      "CREATE TABLE tv_wide (id INT PRIMARY KEY, big NUMERIC(100,40), fine NUMERIC(40,35), free NUMERIC, "
      "money NUMERIC(12,2), v VARCHAR, j JSON, a INT[], t TEXT, tags VARCHAR(20)[])");
  // 60 digits before the point and 40 after it fill NUMERIC(100,40) completely. The final 1 is the
  // digit that rounding would lose.
  const std::string big = "-" + std::string(60, '9') + "." + std::string(39, '0') + "1";
  // Only 36 digits are used, but 35 of them stand after the point, five more than DECIMAL can
  // keep.
  const std::string fine = "1." + std::string(34, '0') + "7";
  const std::string freeNumber = std::string(70, '8') + "." + std::string(45, '4');
  // Far beyond the 255 characters that the driver reports for a text without a declared length.
  const std::string v = std::string(3000, 'v') + "ü";
  const std::string j = "{\"k\": \"" + std::string(700, 'j') + "\"}";
  // The 70000 characters of t exceed the 65,535 bytes of a MySQL TEXT column. The arrays are
  // generated on the server, and their text is rebuilt further down for the comparison.
  pg.Exec("INSERT INTO tv_wide VALUES (1, " + big + ", " + fine + ", " + freeNumber + ", 12.34, '" + v + "', '" + j +
          "', ARRAY(SELECT generate_series(1, 300)), repeat('t', 70000), ARRAY(SELECT 'tag' || "
          "generate_series(1, 100)))");
  // Leaves every column but two null, and gives the unlimited number a short value that must come
  // back as it was written, without added zeros.
  pg.Exec("INSERT INTO tv_wide (id, free) VALUES (2, 0.5)");
  TMyProjectInfo project;
  odbctest::UsePostgresSource(project.SourceDatabase(), "TvPgWide" + std::to_string(getpid()));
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
  // The comment has to name the three columns that became text and not money, which fits a
  // DECIMAL.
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
  // The text columns have room for all digits and three characters more: 100 and 3 make 103, 40
  // and 3 make 43. The value in big needs 102, for its sign, its point and 100 digits. The 20 of
  // tags limits one element and not the array, so that column is LONGTEXT.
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
  // Arrays arrive in PostgreSQL's own notation, such as {1,2,3}. The closing brace is left off
  // here and added in the expected row.
  std::string array = "{";
  for (int i = 1; i <= 300; ++i) array += (i > 1 ? "," : "") + std::to_string(i);
  std::string tags = "{";
  for (int i = 1; i <= 100; ++i) tags += (i > 1 ? ",tag" : "tag") + std::to_string(i);
  // LENGTH counts bytes, which equals the characters here because t is plain ASCII.
  EXPECT_EQ(mytest::Rows(*db, "SELECT big, fine, free, money, v, j, a, LENGTH(t), tags FROM tv_wide ORDER BY id"),
            (std::vector<std::string>{
                big + "|" + fine + "|" + freeNumber + "|12.34|" + v + "|" + j + "|" + array + "}|70000|" + tags + "}",
                "NULL|NULL|0.5|NULL|NULL|NULL|NULL|NULL|NULL"}));
  db->Connection().ExecSQL("DROP DATABASE tv_pgwide");
  pg.Exec("DROP TABLE tv_wide");
}

// A project that copies tables of the test PostgreSQL server through its ODBC driver, named
// as the list gives them (with or without their schema).
void PostgresProject(TMyProjectInfo& project, const std::string& destination, const std::vector<std::string>& tables) {
  // Gives each call a data source name of its own, so a test can set up several projects in one
  // process.
  static int n = 0;
  odbctest::UsePostgresSource(project.SourceDatabase(),
                              "TvPgDdl" + std::to_string(getpid()) + "_" + std::to_string(++n));
  project.DestinationDatabase().DBName = destination;
  for (const std::string& name : tables) {
    TImportTable* it = project.ImportTableList().Add();
    it->SourceTable = name;
    // Drops the schema, so public.tv_blank in the source becomes tv_blank in MySQL.
    it->DestTable = ExtractNamePart(name);
    it->DataImportMode = TDataImportMode::dimInsertAll;
  }
}

// The script of a project for a server version, loaded into the test server, and the rows
// copied into it by the import engine; the script's text is returned.
std::string LoadAndCopy(TMyProjectInfo& project, const std::string& version, TMyDatabase& db) {
  // The caller owns the connection and gets it back with the new database selected. The database
  // stays on the server, so the caller can query it and then has to drop it.
  auto convertor = GetGlobalEngine()->CreateDBConvertor();
  TMyDatabase model;
  model.AssumeServerVersion(version);
  TStringList lines;
  BuildProjectDatabaseScript(project, *convertor, model, lines);
  const std::string name = project.DestinationDatabase().DBName;
  db.Connection().ExecSQL("DROP DATABASE IF EXISTS " + name);
  TStringStream stream(lines.Text());
  // An EXPECT does not end the function, so after a failed script the copy still runs and its
  // result is reported too.
  EXPECT_NO_THROW(ExecuteMySQLScript(db, stream)) << lines.Text();
  db.Connection().ExecSQL("USE " + name);
  db.SetName(name);
  std::unique_ptr<TCoreDatabase> source = CreateSourceDatabase(project.SourceDatabase());
  EXPECT_TRUE(source->Connect());
  auto engine = GetGlobalEngine()->CreateImportEngine();
  engine->SourceDatabase = source.get();
  engine->DestDatabase = &db;
  engine->ProjectInfo = &project;
  std::vector<std::string> errors;
  // Rows that fail are skipped and their errors collected, but these are printed only if the run
  // does not complete. The callers therefore check the rows themselves.
  engine->OnError = [&](TBaseImportEngine&, const Exception& e, TImportErrorDecision& d) {
    errors.push_back(e.what());
    d = TImportErrorDecision::iedIgnore;
  };
  engine->Execute();
  EXPECT_EQ(engine->ResultState, TImportState::isCompleted)
      << engine->ResultText << JoinStrings(errors, "\n") << lines.Text();
  // The callers drop their source tables afterwards, when this connection is already closed.
  source->Disconnect();
  return lines.Text();
}

// PostgreSQL and SQLite tell apart texts that differ only by trailing blanks ('a', 'a ', '',
// ' '): under PRIMARY and UNIQUE keys every such row arrives, whether the script is written
// for the server it loads into or for one not known (MySQL 5.7 and later, MariaDB 10.2 and
// later), where the newer servers' NO PAD collations stand in comments only they read.
TEST(TrailingBlanks, RowsThatDifferOnlyByTrailingBlanksAllArriveUnderTheirKeys) {
  TV_REQUIRE_SERVICE("mariadb");
  InitMyEngine();
  auto db = mytest::ConnectTestServer();
  const std::string live = db->ServerVersionText();
  // Each row shows n and the three texts in hexadecimal: 61 is a, 78 is x and 20 is a blank. So
  // 2|6120|7820|6120 is the row with a blank after each letter, and an empty place is an empty
  // text.
  const std::vector<std::string> expected{"1|61|78|61", "2|6120|7820|6120", "3||20|", "4|20||20"};
  const std::string select = "SELECT n, HEX(k), HEX(u), HEX(t) FROM tv_blank ORDER BY n";
  // MySQL runs the first comment from 8.0.17 on and MariaDB the second from 10.2.2 on. A server
  // that knows neither skips both and keeps the collation it was given.
  const std::string noPad = " /*!80017 COLLATE utf8mb4_0900_bin */ /*M!100202 COLLATE utf8mb4_nopad_bin */";
  for (const std::string& version : {std::string(kDefaultScriptServerVersion), live}) {
    SCOPED_TRACE("written for " + version);
    // The default version stands for a server that is not known, so its script has to serve
    // several. The live version is that of the server the script is loaded into.
    const bool unknown = version == kDefaultScriptServerVersion;
    // SQLite: keys on declared and undeclared lengths.
    {
      const std::string file = testenv::MakeTempDir("trailing-blanks") + "/blank.db";
      // The two rounds use the same project code in one process, so a letter keeps their data
      // sources apart.
      const std::string dsn = "TvBlank" + std::to_string(getpid()) + (unknown ? "a" : "b");
      odbctest::AddDsn(dsn, {{"Driver", "SQLite3"}, {"Database", file}});
      odbctest::Conn c(odbctest::SqliteConnStr(file));
      // SQLite builds an index of its own for the primary key and another for the UNIQUE column.
      // The second is the sqlite_autoindex_tv_blank_2 that the script's comment is expected to
      // name.
      c.Exec("CREATE TABLE tv_blank (k VARCHAR(10) PRIMARY KEY, u TEXT UNIQUE, t TEXT, n INTEGER)");
      c.Exec("CREATE UNIQUE INDEX tv_blank_t ON tv_blank (t)");
      c.Exec(
          "INSERT INTO tv_blank VALUES ('a', 'x', 'a', 1), ('a ', 'x ', 'a ', 2), ('', ' ', '', 3), (' ', '', ' ', 4)");
      TMyProjectInfo project;
      project.SourceDatabase().SetConnectionKind(TSourceConnectionKind::sckODBC);
      project.SourceDatabase().DBName = dsn;
      project.DestinationDatabase().DBName = "tv_blank_sqlite";
      TImportTable* it = project.ImportTableList().Add();
      it->SourceTable = it->DestTable = "tv_blank";
      it->DataImportMode = TDataImportMode::dimInsertAll;
      const std::string script = LoadAndCopy(project, version, *db);
      // The comparison works both ways: the versioned comments must be there for the unknown
      // server and must be absent for the known one.
      EXPECT_EQ(script.find(noPad) != std::string::npos, unknown) << script;
      // The warning concerns older servers only, so a script written for the live server must not
      // carry it.
      EXPECT_EQ(
          script.find("An older server ignores trailing blanks, and these keys refuse the second of two such "
                      "values there: `tv_blank_t`, `sqlite_autoindex_tv_blank_2`, PRIMARY KEY") != std::string::npos,
          unknown)
          << script;
      EXPECT_EQ(Rows(*db, select), expected) << script;
      db->Connection().ExecSQL("DROP DATABASE tv_blank_sqlite");
      // Done once, in the round for the live server. The script is only read and not loaded, since
      // the test server is no MySQL 8; building it again reads the same project from its source.
      if (!unknown) {
        // A MySQL server from 8.0.17 on, named: its NO PAD binary collation, and no comments.
        auto convertor = GetGlobalEngine()->CreateDBConvertor();
        TMyDatabase model;
        model.AssumeServerVersion("8.0.36");
        TStringList lines;
        BuildProjectDatabaseScript(project, *convertor, model, lines);
        EXPECT_NE(lines.Text().find("COLLATE 'utf8mb4_0900_bin'"), std::string::npos) << lines.Text();
        EXPECT_EQ(lines.Text().find("/*"), std::string::npos) << lines.Text();
      }
    }
    // Only this half needs PostgreSQL, so without that server the loop goes on and the SQLite half
    // still counts.
    if (!odbctest::Postgres()) continue;
    odbctest::Conn pg(*odbctest::PostgresConnStr());
    // The same rows and keys as in SQLite, but with every length declared, so the expected result
    // is the same too.
    pg.Exec("DROP TABLE IF EXISTS tv_blank");
    pg.Exec("CREATE TABLE tv_blank (k VARCHAR(10) PRIMARY KEY, u VARCHAR(10) UNIQUE, t VARCHAR(10), n INT)");
    pg.Exec("CREATE UNIQUE INDEX tv_blank_t ON tv_blank (t)");
    pg.Exec(
        "INSERT INTO tv_blank VALUES ('a', 'x', 'a', 1), ('a ', 'x ', 'a ', 2), ('', ' ', '', 3), (' ', '', ' ', 4)");
    TMyProjectInfo project;
    PostgresProject(project, "tv_blank_pg", {"public.tv_blank"});
    const std::string script = LoadAndCopy(project, version, *db);
    EXPECT_EQ(script.find(noPad) != std::string::npos, unknown) << script;
    EXPECT_EQ(Rows(*db, select), expected) << script;
    db->Connection().ExecSQL("DROP DATABASE tv_blank_pg");
    pg.Exec("DROP TABLE tv_blank");
  }
}

// A PostgreSQL schema of a DNS server: two tables with a foreign key of one name (PostgreSQL
// names constraints per table, MySQL per database), a plain index on the columns of a UNIQUE
// one, a partial UNIQUE index and an index on an expression; tables named without their
// schema, as the console runner takes them. The script loads, every row arrives, and its
// comments name each key it renamed or left out.
TEST(PostgresKeys, ConstraintNamesAreUniqueAndEveryKeyLeftOutIsNamed) {
  TV_REQUIRE_SERVICE("mariadb");
  TV_REQUIRE_SERVICE("postgres");
  InitMyEngine();
  odbctest::Conn pg(*odbctest::PostgresConnStr());
  // The statements run in this order. All three tables are dropped in one statement, so the
  // references between them do not stand in the way, and tv_dns_domains is created and filled
  // before the tables that refer to it.
  for (const char* sql :
       {"DROP TABLE IF EXISTS tv_dns_records, tv_dns_comments, tv_dns_domains",
        "CREATE TABLE tv_dns_domains (id INT PRIMARY KEY, name VARCHAR(255) NOT NULL)",
        "CREATE UNIQUE INDEX tv_dns_name_unique ON tv_dns_domains (name)",
        "CREATE INDEX tv_dns_name_plain ON tv_dns_domains (name)",
        "CREATE TABLE tv_dns_records (id INT PRIMARY KEY, domain_id INT CONSTRAINT domain_exists REFERENCES "
        "tv_dns_domains ON DELETE CASCADE, name VARCHAR(255), kind INT)",
        "CREATE UNIQUE INDEX tv_dns_one_soa ON tv_dns_records (domain_id) WHERE kind = 6",
        "CREATE INDEX tv_dns_lower ON tv_dns_records (lower(name))",
        "CREATE TABLE tv_dns_comments (id INT PRIMARY KEY, domain_id INT CONSTRAINT domain_exists REFERENCES "
        "tv_dns_domains ON DELETE CASCADE, comment VARCHAR(64))",
        "INSERT INTO tv_dns_domains VALUES (1, 'example.org'), (2, 'example.net')",
        "INSERT INTO tv_dns_records VALUES (1, 1, 'www', 1), (2, 1, 'mail', 1), (3, 1, '', 6), (4, 2, 'x', 1)",
        "INSERT INTO tv_dns_comments VALUES (1, 1, 'a'), (2, 2, 'b')"})
    pg.Exec(sql);
  TMyProjectInfo project;
  PostgresProject(project, "tv_dns", {"tv_dns_domains", "tv_dns_records", "tv_dns_comments"});
  auto db = mytest::ConnectTestServer();
  const std::string script = LoadAndCopy(project, kDefaultScriptServerVersion, *db);
  // Both foreign keys survive with their CASCADE rule. One keeps its name and the other gets the
  // suffix _2.
  EXPECT_EQ(
      Rows(*db,
           "SELECT TABLE_NAME, CONSTRAINT_NAME, DELETE_RULE FROM information_schema.REFERENTIAL_CONSTRAINTS "
           "WHERE CONSTRAINT_SCHEMA='tv_dns' ORDER BY TABLE_NAME"),
      (std::vector<std::string>{"tv_dns_comments|domain_exists|CASCADE", "tv_dns_records|domain_exists_2|CASCADE"}))
      << script;
  // Domain 1 has three records, only one of them of kind 6. Had the partial index become a UNIQUE
  // index on domain_id alone, two of those records would have been refused and the count would not
  // be 4.
  EXPECT_EQ(Rows(*db,
                 "SELECT (SELECT COUNT(*) FROM tv_dns_domains), (SELECT COUNT(*) FROM tv_dns_records), "
                 "(SELECT COUNT(*) FROM tv_dns_comments)"),
            (std::vector<std::string>{"2|4|2"}));
  // The texts are cut where the condition or the expression of the index would follow, so its
  // exact spelling is not fixed here.
  for (const char* note :
       {"foreign key `domain_exists` is named domain_exists_2: a constraint's name is unique in a MySQL database, "
        "and the table tv_dns_comments has a foreign key of that name",
        "index `tv_dns_name_plain` left out: it has the same columns as the UNIQUE index tv_dns_name_unique, which "
        "serves in "
        "its place",
        "UNIQUE index `tv_dns_one_soa` left out: it holds only the rows where",
        "index `tv_dns_lower` left out: it uses"})
    EXPECT_NE(script.find(note), std::string::npos) << note << "\n" << script;
  db->Connection().ExecSQL("DROP DATABASE tv_dns");
  // Again in one statement, because two of the tables refer to the third.
  pg.Exec("DROP TABLE tv_dns_records, tv_dns_comments, tv_dns_domains");
}

// A table named without its schema is the one table of that name; in two schemas, the
// project must say which.
TEST(PostgresKeys, ATableNamedWithoutItsSchemaIsFoundUnlessTwoSchemasHaveIt) {
  // The script is only built and read, so MariaDB is not needed.
  TV_REQUIRE_SERVICE("postgres");
  InitMyEngine();
  odbctest::Conn pg(*odbctest::PostgresConnStr());
  // A second table of this name left by an earlier run would make the first half of the test fail,
  // so both places are emptied first.
  pg.Exec("DROP SCHEMA IF EXISTS tv_other CASCADE");
  pg.Exec("DROP TABLE IF EXISTS tv_az");
  pg.Exec("CREATE TABLE tv_az (id INT PRIMARY KEY)");
  TMyProjectInfo project;
  PostgresProject(project, "tv_az", {"tv_az"});
  auto convertor = GetGlobalEngine()->CreateDBConvertor();
  TMyDatabase model;
  model.AssumeServerVersion(kDefaultScriptServerVersion);
  TStringList lines;
  BuildProjectDatabaseScript(project, *convertor, model, lines);
  EXPECT_NE(lines.Text().find("CREATE TABLE `tv_az`"), std::string::npos) << lines.Text();
  // From here on the unqualified name fits two tables, while the project itself has not changed.
  pg.Exec("CREATE SCHEMA tv_other");
  pg.Exec("CREATE TABLE tv_other.tv_az (id INT)");
  try {
    BuildProjectDatabaseScript(project, *convertor, model, lines);
    // ADD_FAILURE records the failure and goes on, where FAIL would return and leave the schema
    // and the table on the server.
    ADD_FAILURE() << "a name in two schemas was taken";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("has a table 'tv_az' in several schemas"), std::string::npos) << e.what();
  }
  pg.Exec("DROP SCHEMA tv_other CASCADE");
  pg.Exec("DROP TABLE tv_az");
}

// A date column whose default is today's date (a DATETIME here) gives a new row today at
// midnight on a server that takes the current date as a default, never the time of day; a script
// for a server that does not take it leaves the default out and its comment names it.
TEST(PostgresProject, TodaysDateDefaultGivesMidnightOrIsNamedAsLeftOut) {
  TV_REQUIRE_SERVICE("mariadb");
  TV_REQUIRE_SERVICE("postgres");
  InitMyEngine();
  odbctest::Conn pg(*odbctest::PostgresConnStr());
  // The process id is part of the table's name, so parallel runs do not meet in the shared
  // PostgreSQL database.
  const std::string table = "tv_today_" + std::to_string(getpid());
  pg.Exec("DROP TABLE IF EXISTS " + table);
  pg.Exec("CREATE TABLE " + table +
          " (id INT PRIMARY KEY, d DATE DEFAULT CURRENT_DATE, dn DATE NOT NULL DEFAULT CURRENT_DATE, "
          "at TIMESTAMP(0) DEFAULT now())");
  TMyProjectInfo project;
  PostgresProject(project, "tv_pgtoday", {table});
  auto db = mytest::ConnectTestServer();
  const std::string server = db->ServerVersionText();
  // The insert below relies on the default being in the created table, so a server too old for it
  // ends the test here with its version.
  ASSERT_TRUE(MyTakesExpressionDefaults(MySQLVersionToInt(server))) << server;

  // The source table is empty, so this creates the MySQL table and copies no row.
  LoadAndCopy(project, server, *db);
  // Only the key is given, so the other columns show what their defaults yield.
  db->Connection().ExecSQL("INSERT INTO " + table + " (id) VALUES (1)");
  // The dates must be today with the time 00:00:00, whereas at, whose default is the current time,
  // must lie after midnight.
  EXPECT_EQ(mytest::Rows(*db, "SELECT d = CURDATE(), TIME(d), dn = CURDATE(), TIME(dn), at > CURDATE() FROM " + table),
            (std::vector<std::string>{"1|00:00:00|1|00:00:00|1"}));

  // The same column's text for servers not running here, each as it takes the expression.
  auto convertor = GetGlobalEngine()->CreateDBConvertor();
  TStringList lines;
  // Two pairs on either side of a limit: MySQL takes the expression from 8.0.13 on and MariaDB
  // from 10.2.1 on. MySQL wants it in parentheses; the text for MariaDB is expected without them.
  for (const auto& [version, column] : std::vector<std::pair<std::string, std::string>>{
           {"8.0.13", "`d` DATETIME DEFAULT (curdate())"},
           {"10.2.1-MariaDB", "`d` DATETIME DEFAULT curdate()"},
           {"8.0.12", "`d` DATETIME DEFAULT NULL"},
           {"10.2.0-MariaDB", "`d` DATETIME DEFAULT NULL"},
       }) {
    // Each version gets a fresh model, while lines can be reused because the build replaces its
    // content.
    TMyDatabase model;
    model.AssumeServerVersion(version);
    BuildProjectDatabaseScript(project, *convertor, model, lines);
    const std::string text = lines.Text();
    // The comma closes the column's definition, so nothing else may follow the default.
    EXPECT_NE(text.find(column + ","), std::string::npos) << version << "\n" << text;
    const bool leftOut = !MyTakesExpressionDefaults(MySQLVersionToInt(version));
    // The comment has to appear exactly when the default was left out, and it names dn as well,
    // the column that allows no null.
    EXPECT_EQ(text.find("`d` (CURRENT_DATE): today's date, which the server takes as a default from MariaDB 10.2.1 "
                        "and MySQL 8.0.13 on only; `dn` (CURRENT_DATE)") != std::string::npos,
              leftOut)
        << version << "\n"
        << text;
  }
  db->Connection().ExecSQL("DROP DATABASE tv_pgtoday");
  pg.Exec("DROP TABLE " + table);
}

// Each of the three cases fails at a later step of the build: finding the table, selecting its
// field, and checking that the converted table has columns. No server is needed, since no script
// is loaded.
TEST_F(SqliteProject, WhatTheSourceLacksIsNamed) {
  Exec("CREATE TABLE t (a INT)");
  Copy("missing", "missing");
  try {
    Script();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("no table 'missing'"), std::string::npos) << e.what();
  }
  // Without this the entry from the case before would still be in the list and raise its own error
  // first.
  project.ImportTableList().Clear();
  Copy("t", "t", {{"nofield", "x"}});
  try {
    Script();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("t has no field 'nofield'"), std::string::npos) << e.what();
  }
  project.ImportTableList().Clear();
  // An empty source name is accepted as a destination column without a source. As it is the only
  // entry, no field is selected and the table is converted without columns.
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
