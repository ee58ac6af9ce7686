// PostgreSQL and MariaDB databases read through their Unicode ODBC drivers, converted with
// the default data type map, created with the database script on a MariaDB server whose
// default character set is latin1, and copied: the script is accepted and every row and
// value arrives equal (fractions of a second, Norwegian, Chinese and emoji text, booleans,
// single-precision limits, constant defaults). A SQLite database's integers and fractions of
// a second, and MariaDB text holding NUL characters, arrive whole over a connection of any
// result character set.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "BaseImportEngine.h"
#include "ImportTestSupport.h"
#include "MyEngine.h"
#include "MyProfileClasses.h"
#include "MySQLDBConvertor.h"
#include "MySQLImportEngine.h"
#include "MySQLTables.h"
#include "MySQLTestSupport.h"
#include "ODBCMeta.h"
#include "OdbcTestSupport.h"
#include "StringList.h"
#include "TestEnv.h"
#include "TextUtils.h"

namespace {

struct TSourceCase {
  const char* Name;
  std::string ConnStr;
  std::vector<std::string> Setup;
  std::string NameSpace;
};

// Norwegian letters (MariaDB's driver reports a text of several of them as shorter than it
// is), Chinese and emoji.
const char* const kNames[] = {"Ærlig Åse Øvrebø", "王小明", "Smil 😀 og ✓"};

// The target's rows of the two tables, every value as the server prints it.
std::vector<std::string> TargetRows(TMyDatabase& db) {
  std::vector<std::string> rows = mytest::Rows(
      db, "SELECT id, navn, HEX(navn), aktiv, vekt, `født`, tid, notat, opprettet FROM forfatter ORDER BY id");
  for (const std::string& r : mytest::Rows(db, "SELECT id, forfatter_id, tittel FROM bok ORDER BY id"))
    rows.push_back("bok " + r);
  return rows;
}

// The values of the column `opprettet`: PostgreSQL's timestamp keeps six digits of a
// second's fraction, MariaDB's TIMESTAMP(3) three.
const char* const kCreated[] = {"2001-02-03 04:05:06.789", "2024-02-29 23:59:59.999", "1999-12-31 23:59:59.001"};

// What the two tables hold, as a MariaDB target prints it.
std::vector<std::string> ExpectedRows(bool postgres) {
  auto created = [postgres](int row) { return std::string("|") + kCreated[row] + (postgres ? "000" : ""); };
  auto hex = [](const std::string& s) {
    static const char* d = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) out += std::string{d[c >> 4], d[c & 15]};
    return out;
  };
  return {
      std::string("1|") + kNames[0] + "|" + hex(kNames[0]) +
          "|1|3.40282e38|1000-01-01 00:00:00.000001|00:00:00.500000|NULL" + created(0),
      std::string("2|") + kNames[1] + "|" + hex(kNames[1]) +
          "|0|-3.40282e38|2024-02-29 23:59:59.999999|23:59:59.999999|a" + created(1),
      std::string("3|") + kNames[2] + "|" + hex(kNames[2]) +
          "|0|1.17549e-38|1970-01-01 00:00:00.000000|00:00:00.000000|b" + created(2),
      "bok 10|1|Første bok av Åse Ødegård",
      "bok 11|2|第二本书",
      "bok 12|3|🎉",
  };
}

std::vector<std::string> Inserts(bool postgres) {
  const std::string t = postgres ? "true" : "1", f = postgres ? "false" : "0";
  // The largest single-precision value, as each server takes it.
  const std::string big = postgres ? "3.4028235e38" : "3.4028234e38";
  return {
      "INSERT INTO forfatter (id, navn, aktiv, vekt, født, tid, notat, opprettet) VALUES (1, '" +
          std::string(kNames[0]) + "', " + t + ", " + big + ", '1000-01-01 00:00:00.000001', '00:00:00.5', NULL, '" +
          kCreated[0] + "')",
      "INSERT INTO forfatter (id, navn, aktiv, vekt, født, tid, notat, opprettet) VALUES (2, '" +
          std::string(kNames[1]) + "', " + f + ", -" + big +
          ", '2024-02-29 23:59:59.999999', '23:59:59.999999', 'a', '" + kCreated[1] + "')",
      "INSERT INTO forfatter (id, navn, vekt, født, tid, notat, opprettet) VALUES (3, '" + std::string(kNames[2]) +
          "', 1.17549435e-38, '1970-01-01 00:00:00', '00:00:00', 'b', '" + kCreated[2] + "')",
      "INSERT INTO bok VALUES (10, 1, 'Første bok av Åse Ødegård'), (11, 2, '第二本书'), (12, 3, '🎉')",
  };
}

// What a conversion and copy gave.
struct TCopy {
  std::string Script, Log;
  bool ScriptRan = false;
  TImportState State = TImportState::isCompleted;
  std::vector<std::string> Errors;  // the rows and statements that failed
};

// Converts the source's tables with the default data type map into the schema (made anew),
// runs the database script and copies every column of every table, two rows a block.
TCopy ConvertAndCopy(TODBCDatabase& source, const std::vector<TCoreTable*>& tables, TMyDatabase& dest,
                     const std::string& schema) {
  TCopy out;
  dest.Connection().ExecSQL("DROP DATABASE IF EXISTS " + schema);
  dest.SetName(schema);
  auto convertor = GetGlobalEngine()->CreateDBConvertor();
  convertor->ClearSelection();
  for (TCoreTable* t : tables) mytest::SelectWholeTable(*convertor, *t);
  convertor->Convert(source, dest);
  TStringList ddl;
  GetGlobalEngine()->BuildDDLScript(dest, ddl, true, true, true, true, dest.ServerVersion());
  out.Script = ddl.Text();
  TStringStream ddlStream(out.Script);
  try {
    ExecuteMySQLScript(dest, ddlStream);
    out.ScriptRan = true;
  } catch (const std::exception& e) {
    out.Script += std::string("\n-- failed: ") + e.what();
    return out;
  }

  TMyProjectInfo project;
  project.SourceDatabase().ConnectionType = "ODBC";
  project.DataOptions().RecordsInBlock = 2;
  for (TCoreTable* from : tables) {
    TMyTable* t = dest.MyTables().FindByName(from->Name);
    if (!t) throw Exception("no table converted from " + from->Name);
    AddTableOfSameFields(project.ImportTableList(), from->GetQualifiedName(false), *t);
  }
  auto engine = GetGlobalEngine()->CreateImportEngine();
  engine->DestDatabase = &dest;
  engine->SourceDatabase = &source;
  engine->ProjectInfo = &project;
  engine->OnLog = [&](TBaseImportEngine&, const std::string& text, bool, bool, bool) { out.Log += text + "\n"; };
  engine->OnError = [&](TBaseImportEngine&, const Exception& e, TImportErrorDecision& d) {
    out.Errors.push_back(e.what());
    d = TImportErrorDecision::iedIgnore;
  };
  engine->Execute();
  out.State = engine->ResultState;
  return out;
}

// The source's tables, read with their fields, indexes and foreign keys.
std::vector<TCoreTable*> ReadTables(TODBCDatabase& source, const std::vector<std::string>& names,
                                    const std::string& nameSpace = std::string()) {
  source.Tables().Refresh();
  std::vector<TCoreTable*> tables;
  for (const std::string& name : names) {
    TCoreTable* t = source.Tables().Find(name, nameSpace);
    if (!t) throw Exception("no source table " + name);
    t->Fields().Refresh();
    t->Indexes().Refresh();
    t->ForeignKeys().Refresh();
    tables.push_back(t);
  }
  return tables;
}

class ServerSourceToMySQL : public ::testing::TestWithParam<const char*> {};

TEST_P(ServerSourceToMySQL, ScriptIsAcceptedAndEveryValueArrives) {
  TV_REQUIRE_SERVICE("mariadb");
  const bool postgres = std::string(GetParam()) == "postgres";
  if (postgres) TV_REQUIRE_SERVICE("postgres");
  InitMyEngine();
  TSourceCase c;
  std::string sourceDb;
  if (postgres) {
    c.ConnStr = *odbctest::PostgresConnStr();
    c.NameSpace = "public";
    c.Setup = {"DROP TABLE IF EXISTS bok, forfatter",
               "CREATE TABLE forfatter (id integer PRIMARY KEY, navn varchar(40) NOT NULL, aktiv boolean NOT NULL "
               "DEFAULT false, vekt real, født timestamp(6), tid time(6), notat varchar(10) DEFAULT 'x''y', "
               "opprettet timestamp DEFAULT now(), dag date DEFAULT '2024-05-17'::date, antall numeric(6,2) "
               "DEFAULT (-1.5)::numeric, kode varchar(40) DEFAULT md5('x'))",
               "CREATE TABLE bok (id integer PRIMARY KEY, forfatter_id integer NOT NULL REFERENCES forfatter(id), "
               "tittel text)"};
  } else {
    sourceDb = "tv_src_conversion";
    {
      odbctest::Conn admin(*odbctest::MariaDbConnStr());
      admin.Exec("DROP DATABASE IF EXISTS " + sourceDb);
      admin.Exec("CREATE DATABASE " + sourceDb + " CHARACTER SET utf8mb4");
    }
    c.ConnStr = *odbctest::MariaDbConnStr(sourceDb);
    c.Setup = {
        "CREATE TABLE forfatter (id INT PRIMARY KEY, navn VARCHAR(40) NOT NULL, aktiv BOOLEAN NOT NULL "
        "DEFAULT 0, vekt FLOAT, født DATETIME(6), tid TIME(6), notat VARCHAR(10) DEFAULT 'x''y', opprettet "
        "TIMESTAMP(3) NULL DEFAULT CURRENT_TIMESTAMP(3)) CHARACTER SET utf8mb4",
        "CREATE TABLE bok (id INT PRIMARY KEY, forfatter_id INT NOT NULL, tittel TEXT, FOREIGN KEY "
        "(forfatter_id) REFERENCES forfatter(id)) CHARACTER SET utf8mb4"};
  }
  {
    odbctest::Conn admin(c.ConnStr);
    for (const std::string& sql : c.Setup) admin.Exec(sql);
    for (const std::string& sql : Inserts(postgres)) admin.Exec(sql);
  }

  TODBCDatabase source;
  source.DriverConnectString = c.ConnStr;
  source.SetName("source");
  ASSERT_TRUE(source.Connect());
  const std::vector<TCoreTable*> tables = ReadTables(source, {"forfatter", "bok"}, c.NameSpace);

  // A server whose databases are latin1 unless the script says otherwise.
  const std::string schema = std::string("tv_tgt_conversion_") + GetParam();
  auto dest = mytest::ConnectTestServer();
  dest->Connection().ExecSQL("SET SESSION character_set_server = latin1, collation_server = latin1_swedish_ci");
  const TCopy copy = ConvertAndCopy(source, tables, *dest, schema);
  ASSERT_TRUE(copy.ScriptRan) << copy.Script;
  const std::string& script = copy.Script;
  EXPECT_EQ(copy.State, TImportState::isCompleted) << copy.Log << "\n" << script;
  EXPECT_EQ(TargetRows(*dest), ExpectedRows(postgres)) << script;
  if (postgres) {
    EXPECT_EQ(mytest::Rows(*dest,
                           "SELECT COLUMN_NAME, COLUMN_DEFAULT FROM information_schema.COLUMNS WHERE "
                           "TABLE_SCHEMA='" +
                               schema +
                               "' AND TABLE_NAME='forfatter' AND COLUMN_NAME IN ('dag', 'antall', 'kode') "
                               "ORDER BY COLUMN_NAME"),
              (std::vector<std::string>{"antall|-1.50", "dag|'2024-05-17 00:00:00'", "kode|NULL"}))
        << script;
    EXPECT_NE(script.find("-- These columns' source defaults are left out: `kode` (md5('x'::text)): the source "
                          "server computes it, and it has no MySQL form"),
              std::string::npos)
        << script;
  }
  // Constant defaults stay, as the target prints them.
  EXPECT_EQ(mytest::Rows(*dest,
                         "SELECT COLUMN_NAME, COLUMN_DEFAULT FROM information_schema.COLUMNS WHERE "
                         "TABLE_SCHEMA='" +
                             schema +
                             "' AND TABLE_NAME='forfatter' AND COLUMN_NAME IN ('aktiv', 'notat') ORDER BY "
                             "COLUMN_NAME"),
            (std::vector<std::string>{"aktiv|0", "notat|'x''y'"}))
      << script;
  dest->Connection().ExecSQL("DROP DATABASE " + schema);
  if (!sourceDb.empty()) odbctest::Conn(*odbctest::MariaDbConnStr()).Exec("DROP DATABASE " + sourceDb);
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerSourceToMySQL, ::testing::Values("postgres", "mariadb"));

// What the script leaves out or changes of a table is named in the comment before it, with the
// reason: a sequence's next value as the default of a column that is not the AUTO_INCREMENT
// key, CHECK constraints, generated columns that become plain ones, a system-versioned table
// of which only the current rows are copied, ENUM and SET columns that become text. The script
// is accepted, and the rows arrive.
class LeftOutNamed : public ::testing::TestWithParam<const char*> {};

TEST_P(LeftOutNamed, EveryChangeIsNamedWithItsReason) {
  TV_REQUIRE_SERVICE("mariadb");
  const bool postgres = std::string(GetParam()) == "postgres";
  if (postgres) TV_REQUIRE_SERVICE("postgres");
  InitMyEngine();
  std::string connStr, ns, sourceDb = "tv_src_leftout";
  std::vector<std::string> setup;
  if (postgres) {
    connStr = *odbctest::PostgresConnStr();
    ns = "tv_leftout";
    setup = {"DROP SCHEMA IF EXISTS tv_leftout CASCADE", "CREATE SCHEMA tv_leftout",
             "CREATE SEQUENCE tv_leftout.s START 5",
             "CREATE TABLE tv_leftout.t (id serial PRIMARY KEY, n integer DEFAULT nextval('tv_leftout.s'), "
             "price numeric(6,2) CHECK (price > 0), twice numeric(7,2) GENERATED ALWAYS AS (price * 2) STORED, "
             "CONSTRAINT positive CHECK (n >= 0))",
             "INSERT INTO tv_leftout.t (price) VALUES (1.25), (2.5)"};
  } else {
    {
      odbctest::Conn admin(*odbctest::MariaDbConnStr());
      admin.Exec("DROP DATABASE IF EXISTS " + sourceDb);
      admin.Exec("CREATE DATABASE " + sourceDb + " CHARACTER SET utf8mb4");
    }
    connStr = *odbctest::MariaDbConnStr(sourceDb);
    setup = {"CREATE SEQUENCE s START WITH 5",
             "CREATE TABLE t (id INT PRIMARY KEY, n INT DEFAULT (NEXT VALUE FOR s), price DECIMAL(6,2) "
             "CHECK (price > 0), twice DECIMAL(7,2) AS (price * 2) VIRTUAL, thrice DECIMAL(7,2) AS (price * 3) "
             "STORED, kind ENUM('a','b') DEFAULT 'a', tags SET('x','y'), CONSTRAINT positive CHECK (n >= 0)) "
             "WITH SYSTEM VERSIONING",
             "INSERT INTO t (id, price, kind, tags) VALUES (1, 1.25, 'b', 'x,y'), (2, 2.5, 'a', '')",
             "UPDATE t SET price = 1.5 WHERE id = 1"};
  }
  {
    odbctest::Conn admin(connStr);
    for (const std::string& sql : setup) admin.Exec(sql);
  }
  TODBCDatabase source;
  source.DriverConnectString = connStr;
  source.SetName("source");
  ASSERT_TRUE(source.Connect());
  const std::vector<TCoreTable*> tables = ReadTables(source, {"t"}, ns);
  const std::string schema = std::string("tv_tgt_leftout_") + GetParam();
  auto dest = mytest::ConnectTestServer();
  const TCopy copy = ConvertAndCopy(source, tables, *dest, schema);
  ASSERT_TRUE(copy.ScriptRan) << copy.Script;
  EXPECT_EQ(copy.State, TImportState::isCompleted) << copy.Log << "\n" << copy.Script;
  const std::string& script = copy.Script;
  std::vector<std::string> named = {"`n` (",
                                    "the next value of a sequence",
                                    "CHECK",
                                    "`positive`",
                                    postgres ? "CHECK ((n >= 0))" : "CHECK (`n` >= 0)",
                                    "`twice`",
                                    "a plain column"};
  if (!postgres) {
    named.insert(named.end(), {"`thrice`", "system-versioned", "current rows", "`kind`", "`tags`"});
  }
  for (const std::string& text : named) EXPECT_NE(script.find(text), std::string::npos) << text << "\n" << script;
  EXPECT_EQ(mytest::Rows(*dest, "SELECT id, price, twice FROM " + schema + ".t ORDER BY id"),
            postgres ? (std::vector<std::string>{"1|1.25|2.50", "2|2.50|5.00"})
                     : (std::vector<std::string>{"1|1.50|3.00", "2|2.50|5.00"}))
      << script;
  dest->Connection().ExecSQL("DROP DATABASE " + schema);
  if (postgres)
    odbctest::Conn(connStr).Exec("DROP SCHEMA tv_leftout CASCADE");
  else
    odbctest::Conn(*odbctest::MariaDbConnStr()).Exec("DROP DATABASE " + sourceDb);
}

INSTANTIATE_TEST_SUITE_P(Servers, LeftOutNamed, ::testing::Values("postgres", "mariadb"));

// Every constant default of PostgreSQL's date and time types: the script is accepted, and a
// row the target fills with its defaults holds what a row the source filled with its own
// holds once copied (the values' rule made the defaults). A default that no MySQL column
// takes ('infinity', a date BC) is left out, and the script's comment names it.
TEST(PostgresSourceToMySQL, DateAndTimeDefaultsAreTheValuesTheRowsGet) {
  TV_REQUIRE_SERVICE("mariadb");
  TV_REQUIRE_SERVICE("postgres");
  InitMyEngine();
  const std::string ns = "tv_dtdefaults";
  {
    odbctest::Conn admin(*odbctest::PostgresConnStr());
    admin.Exec("DROP SCHEMA IF EXISTS " + ns + " CASCADE");
    admin.Exec("CREATE SCHEMA " + ns);
    // Constants given in another time zone than the reading session's (UTC).
    admin.Exec("SET TIME ZONE 'Europe/Oslo'");
    admin.Exec("CREATE TABLE " + ns +
               ".stamps (id integer PRIMARY KEY, tz timestamptz DEFAULT '2000-01-01 00:00:00+02', "
               "tz3 timestamptz(3) DEFAULT '2000-06-01 00:00:00.123+02', local timestamptz DEFAULT '2000-01-01 "
               "12:00', ts timestamp DEFAULT '2000-01-01 10:00:00.5', ts0 timestamp(0) DEFAULT '2001-02-03 "
               "04:05:06', d date DEFAULT '2024-05-17', t time DEFAULT '12:34:56.25', t0 time(0) DEFAULT "
               "'23:59:59', ttz timetz DEFAULT '12:34:56+02', epoch timestamptz DEFAULT 'epoch', "
               "folded timestamp DEFAULT 'now', today date DEFAULT 'today', "
               "cur timestamp DEFAULT current_timestamp)");
    admin.Exec("INSERT INTO " + ns + ".stamps (id) VALUES (1)");
    admin.Exec("CREATE TABLE " + ns +
               ".endless (id integer PRIMARY KEY, never timestamp DEFAULT 'infinity', "
               "always date DEFAULT '-infinity', caesar date DEFAULT '0044-03-15 BC', "
               "late timestamptz DEFAULT '-infinity')");
  }
  TODBCDatabase source;
  source.DriverConnectString = *odbctest::PostgresConnStr();
  source.SetName("source");
  ASSERT_TRUE(source.Connect());
  const std::vector<TCoreTable*> tables = ReadTables(source, {"stamps", "endless"}, ns);
  const std::string schema = "tv_tgt_dtdefaults";
  auto dest = mytest::ConnectTestServer();
  const TCopy copy = ConvertAndCopy(source, tables, *dest, schema);
  ASSERT_TRUE(copy.ScriptRan) << copy.Script;
  EXPECT_EQ(copy.State, TImportState::isCompleted) << copy.Log << "\n" << copy.Script;

  const std::string columns = "tz, tz3, local, ts, ts0, d, t, t0, ttz, epoch, folded, today";
  dest->Connection().ExecSQL("INSERT INTO " + schema + ".stamps (id) VALUES (2)");
  const std::vector<std::string> rows =
      mytest::Rows(*dest, "SELECT " + columns + " FROM " + schema + ".stamps ORDER BY id");
  ASSERT_EQ(rows.size(), 2u) << copy.Script;
  EXPECT_EQ(rows[1], rows[0]) << copy.Script;
  // The instants of the time stamps with time zone in UTC, as their rows' values arrive.
  EXPECT_EQ(mytest::Rows(
                *dest, "SELECT tz, tz3, local, ts, ts0, d, t, t0, ttz, epoch FROM " + schema + ".stamps WHERE id = 2"),
            (std::vector<std::string>{"1999-12-31 22:00:00.000000|2000-05-31 22:00:00.123|2000-01-01 "
                                      "11:00:00.000000|2000-01-01 10:00:00.500000|2001-02-03 04:05:06|2024-05-17 "
                                      "00:00:00|12:34:56.250000|23:59:59|12:34:56+02|1970-01-01 00:00:00.000000"}))
      << copy.Script;
  // The current time stays the server's own.
  EXPECT_EQ(mytest::Rows(*dest, "SELECT COLUMN_DEFAULT FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '" +
                                    schema + "' AND TABLE_NAME = 'stamps' AND COLUMN_NAME = 'cur'"),
            (std::vector<std::string>{"current_timestamp(6)"}))
      << copy.Script;

  EXPECT_EQ(mytest::Rows(*dest,
                         "SELECT COLUMN_NAME, COLUMN_DEFAULT FROM information_schema.COLUMNS WHERE "
                         "TABLE_SCHEMA = '" +
                             schema + "' AND TABLE_NAME = 'endless' AND COLUMN_NAME <> 'id' ORDER BY 1"),
            (std::vector<std::string>{"always|NULL", "caesar|NULL", "late|NULL", "never|NULL"}))
      << copy.Script;
  for (const char* named :
       {"`never` ('infinity')", "`always` ('-infinity')", "`caesar` ('0044-03-15 BC')", "`late` ('-infinity')"})
    EXPECT_NE(copy.Script.find(named), std::string::npos) << named << "\n" << copy.Script;
  EXPECT_NE(copy.Script.find("no MySQL date or time holds it"), std::string::npos) << copy.Script;
  dest->Connection().ExecSQL("DROP DATABASE " + schema);
  odbctest::Conn(*odbctest::PostgresConnStr()).Exec("DROP SCHEMA " + ns + " CASCADE");
}

}  // namespace

namespace {

// A SQLite database converted with the default data type map and copied: its integers are
// 64-bit, so INTEGER and INT become BIGINT (a declared SMALLINT stays one), and its date and
// time columns keep six digits of a second's fraction, so that every value arrives whole; a
// value with more digits than MySQL keeps fails its row with a message.
TEST(SqliteSourceToMySQL, IntegersAndFractionsOfASecondArriveWhole) {
  TV_REQUIRE_SERVICE("mariadb");
  InitMyEngine();
  std::string file;
  auto source = importtest::SqliteSource(
      "sqliteconversion",
      {"CREATE TABLE tall (id INTEGER PRIMARY KEY, stor INTEGER, liten SMALLINT, vanlig INT, stempel DATETIME, "
       "tid TIME, ts TIMESTAMP)",
       "INSERT INTO tall VALUES (1, 5000000000, 7, -9223372036854775808, '2020-01-01 10:00:00.123456', "
       "'10:00:00.123456', '2021-06-30 23:59:59.999999')",
       "INSERT INTO tall VALUES (2, 9223372036854775807, -32768, 2147483648, '1999-12-31 23:59:59', '23:59:59.5', "
       "'2000-01-01 00:00:00.000001')",
       "INSERT INTO tall VALUES (3, -1, 1, 1, '2020-01-01 10:00:00.1234567', NULL, NULL)"},
      &file);
  const std::vector<TCoreTable*> tables = ReadTables(*source, {"tall"});
  auto dest = mytest::ConnectTestServer();
  const std::string schema = "tv_tgt_sqlite_conversion";
  const TCopy copy = ConvertAndCopy(*source, tables, *dest, schema);
  ASSERT_TRUE(copy.ScriptRan) << copy.Script;
  EXPECT_EQ(mytest::Rows(*dest, "SELECT COLUMN_NAME, COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='" +
                                    schema + "' AND TABLE_NAME='tall' ORDER BY ORDINAL_POSITION"),
            (std::vector<std::string>{"id|bigint(20)", "stor|bigint(20)", "liten|smallint(6)", "vanlig|bigint(20)",
                                      "stempel|datetime(6)", "tid|time(6)", "ts|datetime(6)"}))
      << copy.Script;
  EXPECT_EQ(copy.State, TImportState::isCompletedWithErrors) << copy.Log;
  ASSERT_EQ(copy.Errors.size(), 1u) << copy.Log;
  EXPECT_TRUE(
      StartsStr("Table tall, row 3, column stempel: '2020-01-01 10:00:00.1234567' has 7 digits of a second's "
                "fraction; MySQL keeps at most 6",
                copy.Errors[0]))
      << copy.Errors[0];
  EXPECT_EQ(mytest::Rows(*dest,
                         "SELECT id, stor, liten, vanlig, CAST(stempel AS CHAR), CAST(tid AS CHAR), CAST(ts AS "
                         "CHAR) FROM tall ORDER BY id"),
            (std::vector<std::string>{
                "1|5000000000|7|-9223372036854775808|2020-01-01 10:00:00.123456|10:00:00.123456|2021-06-30 "
                "23:59:59.999999",
                "2|9223372036854775807|-32768|2147483648|1999-12-31 23:59:59.000000|23:59:59.500000|2000-01-01 "
                "00:00:00.000001"}));
  dest->Connection().ExecSQL("DROP DATABASE " + schema);
}

// A source table of text and the connection its rows are read over: the result character set
// it gives (the driver's default utf8mb4, the data source's CHARSET or a setting made on the
// open connection), the rows (id, a TEXT, b VARCHAR(20), c CHAR(12), d LONGTEXT) and the start of
// the message of each row that fails, in the order they are read.
struct TTextCase {
  const char* Name;
  const char* Charset;  // of the source table
  std::string ConnectionAttributes;
  std::string AfterConnect;
  std::vector<std::string> Rows;
  std::vector<std::string> Errors;
};

// Every byte of an 8-bit character set but those named, as a text of it.
std::string EveryByteOf(const std::string& charset, const std::string& without = std::string()) {
  std::string hex = "0x";
  for (int b = 0; b < 256; ++b)
    if (without.find(char(b)) == std::string::npos) hex += Format("%02X", b);
  return "CONVERT(" + hex + " USING " + charset + ")";
}

const TTextCase kTextCases[] = {
    {"utf8mb4",
     "utf8mb4",
     "",
     "",
     {
         "(1, 'nul\\0byte', 'nul\\0byte', 'nul\\0byte', '\\0')",
         "(2, 'Ærlig\\0Åse Øvrebø', 'Ærlig\\0Åse 😀', 'Ø\\0ø 東京', CONCAT('\\0', REPEAT('€', 30000), '\\0'))",
         "(3, '\\0\\0', REPEAT('😀', 20), REPEAT('ø', 12), CONCAT(REPEAT('a', 65535), '\\0', '😀'))",
         "(4, REPEAT('x\\0', 32767), CONCAT(REPEAT('é', 19), '\\0'), 'ab  \\0', CONCAT(REPEAT('b', 65534), 'é\\0é'))",
         "(5, '', 'trailing  ', '', CONCAT(REPEAT('c', 131071), '😀', REPEAT('\\0', 3)))",
     },
     {}},
    // Every byte of latin1 is a character (0x80 is the euro sign, 0x81 U+0081).
    {"latin1 through the data source's CHARSET",
     "latin1",
     "CHARSET=latin1;",
     "",
     {
         "(1, 'nul\\0byte', 'Æ\\0ø å', 'ab  \\0', '\\0')",
         "(2, " + EveryByteOf("latin1") +
             ", CONCAT(REPEAT('é', 19), '\\0'), REPEAT('ÿ', 12), CONCAT('\\0', REPEAT('€', "
             "70000), '\\0'))",
         "(3, '\\0\\0', REPEAT('Š', 20), '', CONCAT(REPEAT('a', 65535), '\\0', 'ü'))",
         "(4, '', 'trailing  ', 'Œ\\0œ', CONCAT(REPEAT('c', 131071), 'ß', REPEAT('\\0', 3)))",
         "(5, NULL, NULL, NULL, NULL)",
     },
     {}},
    // The driver refuses SET NAMES but not this, and still takes the connection for utf8mb4;
    // cp1251 has no character at 0x98.
    {"cp1251 set on the open connection",
     "cp1251",
     "",
     "SET character_set_results = cp1251",
     {
         "(1, 'Жж\\0Ёё', 'Привет\\0мир', 'Я\\0я', '\\0')",
         "(2, " + EveryByteOf("cp1251", "\x98") +
             ", REPEAT('Щ', 20), REPEAT('ю', 12), CONCAT('\\0', REPEAT('Ы', 70000), '№\\0'))",
         "(3, CONVERT(0x41984200 USING cp1251), 'b', 'c', 'd')",
         "(4, '', 'trailing  ', '', CONCAT(REPEAT('щ', 131071), '\\0'))",
         "(5, NULL, 'Ё', NULL, NULL)",
     },
     {"Table tekst, row 3, column a: its byte 2 (0x98) is not a character of cp1251, the connection's result "
      "character set"}},
    // A multi-byte set: 0x5C is the backslash alone and the second byte of 表 (0x955C); the
    // server reads the full-width backslash 0x815F as the ASCII one.
    {"sjis through the data source's CHARSET",
     "sjis",
     "CHARSET=sjis;",
     "",
     {
         "(1, 'C:\\\\dir\\0~x', 'カタカナ\\0漢字', 'ｶﾀｶﾅ\\0', '\\0')",
         "(2, CONCAT(CONVERT(0x5C7E815F USING sjis), '表\\0'), REPEAT('表', 20), REPEAT('ｱ', 12), "
         "CONCAT(REPEAT('日本', "
         "40000), '\\0表'))",
     },
     {}},
};

void PrintTo(const TTextCase& c, std::ostream* os) {
  *os << c.Name;
}

class MariaDbSourceToMySQL : public ::testing::TestWithParam<TTextCase> {};

// Text read through the MariaDB ODBC driver arrives as the source's characters, byte for byte in
// UTF-8, whatever the result character set of the connection: NUL characters inside TEXT,
// VARCHAR and CHAR values, letters of one to four bytes, values that fill their column and long
// values whose NUL and letters lie where one read of a long value ends and the next begins. A
// byte that is no character of the set fails its row with a message.
TEST_P(MariaDbSourceToMySQL, TextWithNulCharactersArrivesByteForByte) {
  TV_REQUIRE_SERVICE("mariadb");
  InitMyEngine();
  const TTextCase& c = GetParam();
  const std::string sourceDb = "tv_src_nul";
  {
    odbctest::Conn admin(*odbctest::MariaDbConnStr());
    admin.Exec("DROP DATABASE IF EXISTS " + sourceDb);
    admin.Exec("CREATE DATABASE " + sourceDb + " CHARACTER SET " + c.Charset);
  }
  {
    odbctest::Conn conn(*odbctest::MariaDbConnStr(sourceDb));
    conn.Exec(std::string("CREATE TABLE tekst (id INT PRIMARY KEY, a TEXT, b VARCHAR(20), c CHAR(12), d LONGTEXT) "
                          "CHARACTER SET ") +
              c.Charset);
    for (const std::string& row : c.Rows) conn.Exec("INSERT INTO tekst VALUES " + row);
  }
  TODBCDatabase source;
  source.DriverConnectString = *odbctest::MariaDbConnStr(sourceDb) + c.ConnectionAttributes;
  source.SetName("source");
  ASSERT_TRUE(source.Connect());
  if (!c.AfterConnect.empty()) {
    SQLHSTMT st = SQL_NULL_HSTMT;
    ASSERT_TRUE(odbc::Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, source.Hdbc(), &st)));
    auto sql = odbc::ToW(c.AfterConnect);
    const SQLRETURN rc = SQLExecDirectW(st, sql.data(), SQL_NTS);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    ASSERT_TRUE(odbc::Succeeded(rc)) << c.AfterConnect;
  }
  const std::vector<TCoreTable*> tables = ReadTables(source, {"tekst"});
  auto dest = mytest::ConnectTestServer();
  const std::string schema = "tv_tgt_nul";
  const TCopy copy = ConvertAndCopy(source, tables, *dest, schema);
  ASSERT_TRUE(copy.ScriptRan) << copy.Script;
  ASSERT_EQ(copy.Errors.size(), c.Errors.size()) << copy.Log << JoinStrings(copy.Errors, "\n");
  for (size_t i = 0; i < c.Errors.size(); ++i) EXPECT_TRUE(StartsStr(c.Errors[i], copy.Errors[i])) << copy.Errors[i];
  EXPECT_EQ(copy.State, c.Errors.empty() ? TImportState::isCompleted : TImportState::isCompletedWithErrors)
      << copy.Log << JoinStrings(copy.Errors, "\n");
  // Every value that arrived compared with its source on the server, as the bytes of its
  // characters in UTF-8 (the target's columns may have another character set).
  auto same = [](const char* column) {
    return Format("HEX(CONVERT(s.%s USING utf8mb4)) <=> HEX(CONVERT(t.%s USING utf8mb4))", column, column);
  };
  const std::string compare = "SELECT s.id, t.id FROM " + sourceDb + ".tekst s LEFT JOIN " + schema +
                              ".tekst t ON s.id = t.id WHERE t.id IS NULL OR NOT (" + same("a") + " AND " + same("b") +
                              " AND " + same("c") + " AND " + same("d") + ") ORDER BY s.id";
  std::vector<std::string> missing;
  for (const std::string& e : c.Errors) missing.push_back(e.substr(e.find("row ") + 4, 1) + "|NULL");
  EXPECT_EQ(mytest::Rows(*dest, compare), missing) << copy.Script;
  const std::string sizes =
      "SELECT COUNT(*), SUM(LENGTH(CONVERT(a USING utf8mb4)) + LENGTH(CONVERT(b USING utf8mb4)) + LENGTH(CONVERT(c "
      "USING utf8mb4)) + LENGTH(CONVERT(d USING utf8mb4))) FROM ";
  EXPECT_EQ(mytest::Rows(*dest, sizes + schema + ".tekst"),
            mytest::Rows(*dest, sizes + sourceDb + ".tekst WHERE id IN (SELECT id FROM " + schema + ".tekst)"));
  dest->Connection().ExecSQL("DROP DATABASE " + schema);
  dest->Connection().ExecSQL("DROP DATABASE " + sourceDb);
}

INSTANTIATE_TEST_SUITE_P(ResultCharacterSets, MariaDbSourceToMySQL, ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TTextCase>& param) {
                           std::string name;
                           for (char ch : std::string(param.param.Name))
                             if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                           return name;
                         });

}  // namespace
