// PostgreSQL and MariaDB databases read through their ODBC drivers, converted with the
// default data type map, created with the database script on the MariaDB test server and
// copied: indexes too long for a key, unique keys of values that differ only by case or
// accent, time stamps with time zone, money and constant defaults arrive as the source has
// them, and the script says what it had to change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BaseImportEngine.h"
#include "MyEngine.h"
#include "MyProfileClasses.h"
#include "MyProjectScript.h"
#include "MySQLDBConvertor.h"
#include "MySQLImportEngine.h"
#include "MySQLTables.h"
#include "MySQLTestSupport.h"
#include "ODBCMeta.h"
#include "OdbcTestSupport.h"
#include "SourceTableFacts.h"
#include "StringList.h"
#include "TestEnv.h"
#include "TextUtils.h"

namespace {

// A source database on one of the test servers: PostgreSQL's test database (schema public),
// or a MariaDB database of its own, made anew.
struct TSource {
  TSource(bool postgres, const std::string& mariaDbName) : Postgres(postgres) {
    if (postgres) {
      ConnStr = *odbctest::PostgresConnStr();
      NameSpace = "public";
    } else {
      Database = mariaDbName;
      odbctest::Conn admin(*odbctest::MariaDbConnStr());
      admin.Exec("DROP DATABASE IF EXISTS " + Database);
      admin.Exec("CREATE DATABASE " + Database + " CHARACTER SET utf8mb4");
      ConnStr = *odbctest::MariaDbConnStr(Database);
    }
  }
  ~TSource() {
    if (!Database.empty()) odbctest::Conn(*odbctest::MariaDbConnStr()).Exec("DROP DATABASE " + Database);
  }
  void Exec(const std::vector<std::string>& statements) const {
    odbctest::Conn c(ConnStr);
    for (const std::string& sql : statements) c.Exec(sql);
  }
  bool Postgres;
  std::string ConnStr, NameSpace, Database;
};

// What a conversion of the source's tables gave: the script, the server's refusal of it (empty
// when it took it), and, when asked, the copy's end state and log.
struct TResult {
  std::string Script, ScriptError, CopyLog;
  TImportState CopyState = TImportState::isNone;
  std::unique_ptr<TMyDatabase> Dest;
};

struct TOptions {
  bool Copy = true;
  std::string Charset;        // the user's choice of the tables' character set
  std::string AssumeVersion;  // a script for that server version, not run
};

TResult ConvertAndCopy(const TSource& src, const std::vector<std::string>& names, const std::string& schema,
                       const TOptions& options = {}) {
  InitMyEngine();
  TResult r;
  TODBCDatabase source;
  source.DriverConnectString = src.ConnStr;
  source.SetName("source");
  EXPECT_TRUE(source.Connect());
  source.Tables().Refresh();
  std::vector<TCoreTable*> tables;
  for (const std::string& name : names) {
    TCoreTable* t = source.Tables().Find(name, src.NameSpace);
    EXPECT_NE(t, nullptr) << name;
    if (!t) return r;
    t->Fields().Refresh();
    t->Indexes().Refresh();
    t->ForeignKeys().Refresh();
    tables.push_back(t);
  }
  r.Dest = mytest::ConnectTestServer();
  r.Dest->Connection().ExecSQL("DROP DATABASE IF EXISTS " + schema);
  r.Dest->SetName(schema);
  if (!options.AssumeVersion.empty()) r.Dest->AssumeServerVersion(options.AssumeVersion);
  auto convertor = GetGlobalEngine()->CreateDBConvertor();
  static_cast<TMyDBConvertor&>(*convertor).MyOptions().Charset = options.Charset;
  convertor->ClearSelection();
  for (TCoreTable* t : tables) mytest::SelectWholeTable(*convertor, *t);
  convertor->Convert(source, *r.Dest);
  TStringList ddl;
  GetGlobalEngine()->BuildDDLScript(*r.Dest, ddl, true, true, true, true, r.Dest->ServerVersion());
  r.Script = ddl.Text();
  if (!options.AssumeVersion.empty()) return r;
  try {
    TStringStream stream(r.Script);
    ExecuteMySQLScript(*r.Dest, stream);
  } catch (const std::exception& e) {
    r.ScriptError = e.what();
    return r;
  }
  if (!options.Copy) return r;
  TMyProjectInfo project;
  project.SourceDatabase().ConnectionType = "ODBC";
  for (TCoreTable* t : tables) {
    TMyTable* dest = r.Dest->MyTables().FindByName(t->Name);
    EXPECT_NE(dest, nullptr) << t->Name;
    if (!dest) return r;
    AddTableOfSameFields(project.ImportTableList(), t->Name, *dest);
  }
  auto engine = GetGlobalEngine()->CreateImportEngine();
  engine->DestDatabase = r.Dest.get();
  engine->SourceDatabase = &source;
  engine->ProjectInfo = &project;
  engine->OnLog = [&](TBaseImportEngine&, const std::string& text, bool, bool, bool) { r.CopyLog += text + "\n"; };
  engine->Execute();
  r.CopyState = engine->ResultState;
  return r;
}

std::vector<std::string> Rows(TResult& r, const std::string& sql) {
  return mytest::Rows(*r.Dest, sql);
}

// "table|column|type" of the target's columns that the condition picks, by table and column.
std::vector<std::string> ColumnTypes(TResult& r, const std::string& schema, const std::string& condition) {
  return Rows(r, "SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '" +
                     schema + "' AND " + condition + " ORDER BY TABLE_NAME, COLUMN_NAME");
}

// Each index part of a target table: index, position, column, prefix (NULL: whole), unique.
std::vector<std::string> IndexParts(TResult& r, const std::string& schema, const std::string& table) {
  return Rows(
      r,
      "SELECT INDEX_NAME, SEQ_IN_INDEX, COLUMN_NAME, SUB_PART, NON_UNIQUE = 0 FROM information_schema.STATISTICS "
      "WHERE TABLE_SCHEMA = '" +
          schema + "' AND TABLE_NAME = '" + table + "' ORDER BY INDEX_NAME, SEQ_IN_INDEX");
}

class SourceSchema : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    TV_REQUIRE_SERVICE("mariadb");
    if (Postgres()) TV_REQUIRE_SERVICE("postgres");
  }
  bool Postgres() const { return std::string(GetParam()) == "postgres"; }
  std::string Schema(const std::string& what) const { return "tv_tgt_" + what + "_" + GetParam(); }
};

// PostgreSQL indexes its VARCHAR(2048) columns whole, which utf8mb4 makes 8192 bytes: a plain
// index gets prefixes that share the 3072 bytes of an InnoDB key; a UNIQUE key, which would
// allow fewer values with prefixes, is left out, and so is the foreign key that needs it,
// while the others and every row arrive. A MariaDB source's prefixes stay as they are, and
// its plain index on a TEXT column keeps its prefix. PostgreSQL's texts of no declared length,
// which become VARCHAR where a key uses them, are as long as their primary key holds.
TEST_P(SourceSchema, IndexesFitTheKeyLimitOfTheServer) {
  const std::string schema = Schema("keys");
  TSource src(Postgres(), "tv_src_keys");
  const std::string longText(2048, 'x');
  if (Postgres()) {
    src.Exec({"DROP TABLE IF EXISTS tk_child, tk, tkt",
              "CREATE TABLE tkt (a varchar, b varchar, c varchar, d varchar, e varchar, PRIMARY KEY (a, b, c, d))",
              "CREATE INDEX tkt_i ON tkt (a, b, c, d, e)",
              "INSERT INTO tkt VALUES ('Åse', 'b', 'c', 'd', 'e'), ('Åse', 'b', 'c', 'D', 'e')",
              "CREATE TABLE tk (id integer PRIMARY KEY, k varchar(2048), u varchar(2048), w varchar(2048), n "
              "varchar(100), CONSTRAINT tk_u UNIQUE (u))",
              "CREATE INDEX tk_i ON tk (id, k)", "CREATE INDEX tk_kw ON tk (k, w, n)",
              "CREATE TABLE tk_child (id integer PRIMARY KEY, tk_id integer REFERENCES tk (id), tk_u varchar(2048) "
              "CONSTRAINT tk_child_u REFERENCES tk (u))",
              "INSERT INTO tk VALUES (1, '" + longText + "', '" + longText + "', '" + longText + "', 'a')",
              "INSERT INTO tk VALUES (2, '" + longText + "', 'y', '" + longText + "', 'b')",
              "INSERT INTO tk_child VALUES (10, 1, 'y')"});
  } else {
    src.Exec(
        {"CREATE TABLE tk (id INT PRIMARY KEY, k VARCHAR(1000), d TEXT, u VARCHAR(1000), KEY tk_i (id, k(764)), "
         "KEY tk_d (d(10)), UNIQUE KEY tk_u (u(700)))",
         "CREATE TABLE tk_child (id INT PRIMARY KEY, tk_id INT, FOREIGN KEY tk_child_id (tk_id) REFERENCES tk "
         "(id))",
         "INSERT INTO tk VALUES (1, REPEAT('x', 1000), REPEAT('y', 5000), REPEAT('z', 1000))",
         "INSERT INTO tk VALUES (2, REPEAT('x', 1000), REPEAT('y', 5000), REPEAT('w', 1000))",
         "INSERT INTO tk_child VALUES (10, 1)"});
  }
  TResult r = ConvertAndCopy(
      src, Postgres() ? std::vector<std::string>{"tk", "tk_child", "tkt"} : std::vector<std::string>{"tk", "tk_child"},
      schema);
  ASSERT_EQ(r.ScriptError, "") << r.Script;
  EXPECT_EQ(r.CopyState, TImportState::isCompleted) << r.CopyLog << r.Script;
  EXPECT_EQ(Rows(r, "SELECT id, LENGTH(k) FROM " + schema + ".tk ORDER BY id"),
            (std::vector<std::string>{Postgres() ? "1|2048" : "1|1000", Postgres() ? "2|2048" : "2|1000"}));
  if (Postgres()) {
    // 4 bytes of the integer and 767 characters of 4 bytes; three parts share 3072 bytes, the
    // short one whole (400 bytes), the two long ones 334 characters each.
    EXPECT_EQ(IndexParts(r, schema, "tk"),
              (std::vector<std::string>{"PRIMARY|1|id|NULL|1", "tk_i|1|id|NULL|0", "tk_i|2|k|767|0", "tk_kw|1|k|334|0",
                                        "tk_kw|2|w|334|0", "tk_kw|3|n|NULL|0"}))
        << r.Script;
    EXPECT_NE(r.Script.find("-- A key of this table holds at most 3072 bytes; so that they fit, these indexes use the "
                            "first characters of these columns only: `tk_i` (`k`(767)), `tk_kw` (`k`(334)), `tk_kw` "
                            "(`w`(334)); these UNIQUE"),
              std::string::npos)
        << r.Script;
    EXPECT_NE(r.Script.find("these UNIQUE or PRIMARY keys need more and are left out, since a part of their "
                            "columns would allow fewer values than the source does: `tk_u` (8192 bytes)"),
              std::string::npos)
        << r.Script;
    EXPECT_NE(r.Script.find("-- A key of this table holds at most 3072 bytes; these foreign keys are left out, "
                            "since no index holds their columns whole on both sides: `tk_child_u`\r\n"),
              std::string::npos)
        << r.Script;
    EXPECT_EQ(Rows(r,
                   "SELECT CONSTRAINT_NAME, REFERENCED_TABLE_NAME FROM information_schema.REFERENTIAL_CONSTRAINTS "
                   "WHERE CONSTRAINT_SCHEMA = '" +
                       schema + "'"),
              (std::vector<std::string>{"tk_child_tk_id_fkey|tk"}));
    // The key's columns are shortened first; the plain index over them shares its bytes.
    EXPECT_EQ(IndexParts(r, schema, "tkt"),
              (std::vector<std::string>{"PRIMARY|1|a|NULL|1", "PRIMARY|2|b|NULL|1", "PRIMARY|3|c|NULL|1",
                                        "PRIMARY|4|d|NULL|1", "tkt_i|1|a|153|0", "tkt_i|2|b|153|0", "tkt_i|3|c|154|0",
                                        "tkt_i|4|d|154|0", "tkt_i|5|e|154|0"}))
        << r.Script;
    EXPECT_EQ(Rows(r, "SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '" + schema +
                          "' AND TABLE_NAME = 'tkt' ORDER BY ORDINAL_POSITION"),
              (std::vector<std::string>{"varchar(192)", "varchar(192)", "varchar(192)", "varchar(192)", "longtext"}));
    EXPECT_EQ(Rows(r, "SELECT a, d FROM " + schema + ".tkt ORDER BY BINARY d"),
              (std::vector<std::string>{"Åse|D", "Åse|d"}));
    EXPECT_NE(r.Script.find("these texts of no declared length in the source are as long as their keys hold: `a` "
                            "VARCHAR(192) (the source's longest value has length 3), `b` VARCHAR(192) (the source's "
                            "longest value has length 1)"),
              std::string::npos)
        << r.Script;
  } else {
    EXPECT_EQ(IndexParts(r, schema, "tk"),
              (std::vector<std::string>{"PRIMARY|1|id|NULL|1", "tk_d|1|d|10|0", "tk_i|1|id|NULL|0", "tk_i|2|k|764|0",
                                        "tk_u|1|u|700|1"}))
        << r.Script;
    EXPECT_EQ(r.Script.find("A key of this table"), std::string::npos) << r.Script;
    EXPECT_EQ(Rows(r, "SELECT COUNT(*) FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = '" +
                          schema + "'"),
              (std::vector<std::string>{"1"}));
  }
  EXPECT_EQ(Rows(r, "SELECT id, tk_id FROM " + schema + ".tk_child"), (std::vector<std::string>{"10|1"}));
  r.Dest->Connection().ExecSQL("DROP DATABASE " + schema);
  if (!Postgres()) return;

  // For MariaDB 10.1, whose tables were COMPACT: no column of a key above 767 bytes. The
  // script runs on this server with its tables made COMPACT as 10.1 made them.
  TResult old = ConvertAndCopy(src, {"tk", "tk_child", "tkt"}, schema,
                               {.Copy = false, .Charset = "", .AssumeVersion = "10.1.48"});
  EXPECT_NE(old.Script.find("-- A key of this table holds at most 3072 bytes, 767 of one column; so that they fit"),
            std::string::npos)
      << old.Script;
  const std::string compact = StringReplace(old.Script, "ENGINE=InnoDB", "ENGINE=InnoDB ROW_FORMAT=COMPACT");
  TStringStream stream(compact);
  ASSERT_NO_THROW(ExecuteMySQLScript(*old.Dest, stream)) << compact;
  EXPECT_EQ(IndexParts(old, schema, "tk"),
            (std::vector<std::string>{"PRIMARY|1|id|NULL|1", "tk_i|1|id|NULL|0", "tk_i|2|k|191|0", "tk_kw|1|k|191|0",
                                      "tk_kw|2|w|191|0", "tk_kw|3|n|NULL|0"}))
      << compact;
  EXPECT_EQ(Rows(old, "SELECT DISTINCT COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '" + schema +
                          "' AND TABLE_NAME = 'tkt' AND COLUMN_NAME <> 'e'"),
            (std::vector<std::string>{"varchar(191)"}));
  EXPECT_EQ(
      Rows(old, "SELECT DISTINCT ROW_FORMAT FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + schema + "'"),
      (std::vector<std::string>{"Compact"}));
  old.Dest->Connection().ExecSQL("DROP DATABASE " + schema);
}

// Values that a source's unique key tells apart arrive, as the source compares them: a
// PostgreSQL source compares byte for byte (case, accents, "ss" and "ß", trailing blanks); a
// MariaDB source keeps its table's and columns' collations. A character set the user chose
// still decides.
TEST_P(SourceSchema, TablesCompareTextAsTheSourceDid) {
  const std::string schema = Schema("collation");
  TSource src(Postgres(), "tv_src_collation");
  std::vector<std::string> names = {"a", "A", "e", "é", "ss", "ß"};
  if (Postgres()) {
    names.push_back("a ");
    src.Exec({"DROP TABLE IF EXISTS tc", "CREATE TABLE tc (id integer PRIMARY KEY, name varchar(10) UNIQUE)"});
  } else {
    src.Exec(
        {"CREATE TABLE tc (id INT PRIMARY KEY, name VARCHAR(10) COLLATE utf8mb4_bin UNIQUE, label VARCHAR(10) "
         "CHARACTER SET latin1 COLLATE latin1_german2_ci, note VARCHAR(10)) COLLATE utf8mb4_unicode_ci"});
  }
  for (size_t i = 0; i < names.size(); ++i)
    src.Exec({"INSERT INTO tc (id, name) VALUES (" + std::to_string(i + 1) + ", '" + names[i] + "')"});
  TResult r = ConvertAndCopy(src, {"tc"}, schema);
  ASSERT_EQ(r.ScriptError, "") << r.Script;
  EXPECT_EQ(r.CopyState, TImportState::isCompleted) << r.CopyLog << r.Script;
  std::vector<std::string> expected;
  for (size_t i = 0; i < names.size(); ++i) expected.push_back(std::to_string(i + 1) + "|" + names[i]);
  EXPECT_EQ(Rows(r, "SELECT id, name FROM " + schema + ".tc ORDER BY id"), expected);
  const std::vector<std::string> collations =
      Postgres() ? std::vector<std::string>{"name|utf8mb4_nopad_bin"}
                 : std::vector<std::string>{"label|latin1_german2_ci", "name|utf8mb4_bin", "note|utf8mb4_unicode_ci"};
  EXPECT_EQ(Rows(r, "SELECT COLUMN_NAME, COLLATION_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '" +
                        schema + "' AND COLLATION_NAME IS NOT NULL ORDER BY COLUMN_NAME"),
            collations)
      << r.Script;
  r.Dest->Connection().ExecSQL("DROP DATABASE " + schema);

  TResult chosen = ConvertAndCopy(src, {"tc"}, schema, {.Copy = false, .Charset = "latin1", .AssumeVersion = ""});
  ASSERT_EQ(chosen.ScriptError, "") << chosen.Script;
  EXPECT_EQ(Rows(chosen, "SELECT COLUMN_NAME, COLLATION_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '" +
                             schema + "' AND COLUMN_NAME = 'name'"),
            (std::vector<std::string>{"name|latin1_swedish_ci"}))
      << chosen.Script;
  chosen.Dest->Connection().ExecSQL("DROP DATABASE " + schema);
}

// Constant defaults arrive whatever their text holds, the empty one too, so that an insert
// that leaves their columns out gives the source's values; TEXT columns keep theirs on this
// MariaDB. A script for a server that takes no default on a TEXT column (MySQL 5.7) leaves
// them out and names each with that reason.
TEST_P(SourceSchema, ConstantDefaultsArriveAndLeftOutOnesAreNamedWithTheirReason) {
  const std::string schema = Schema("defaults");
  TSource src(Postgres(), "tv_src_defaults");
  if (Postgres()) {
    src.Exec({"DROP TABLE IF EXISTS td",
              "CREATE TABLE td (id integer PRIMARY KEY, a varchar(20) NOT NULL DEFAULT '', b varchar(20) DEFAULT "
              "'blue-theme', c timestamp(3) DEFAULT '2024-01-01 10:00:00.123', d text DEFAULT 'abc', e text NOT NULL "
              "DEFAULT '', f integer DEFAULT -5)"});
  } else {
    src.Exec(
        {"CREATE TABLE td (id INT PRIMARY KEY, a VARCHAR(20) NOT NULL DEFAULT '', b VARCHAR(20) DEFAULT "
         "'blue-theme', c DATETIME(3) DEFAULT '2024-01-01 10:00:00.123', d TEXT DEFAULT 'abc', e TEXT NOT NULL "
         "DEFAULT '', f INT DEFAULT -5, g BIT(1) DEFAULT b'1')"});
  }
  src.Exec({"INSERT INTO td (id) VALUES (1)"});
  TResult r = ConvertAndCopy(src, {"td"}, schema);
  ASSERT_EQ(r.ScriptError, "") << r.Script;
  EXPECT_EQ(r.CopyState, TImportState::isCompleted) << r.CopyLog << r.Script;
  r.Dest->Connection().ExecSQL("INSERT INTO " + schema + ".td (id) VALUES (2)");
  const std::string columns =
      std::string("id, CONCAT('[', a, ']'), b, c, d, CONCAT('[', e, ']'), f") + (Postgres() ? "" : ", g");
  const std::string values = "|[]|blue-theme|2024-01-01 10:00:00.123|abc|[]|-5" + std::string(Postgres() ? "" : "|1");
  EXPECT_EQ(Rows(r, "SELECT " + columns + " FROM " + schema + ".td ORDER BY id"),
            (std::vector<std::string>{"1" + values, "2" + values}))
      << r.Script;
  EXPECT_EQ(r.Script.find("defaults are left out"), std::string::npos) << r.Script;
  r.Dest->Connection().ExecSQL("DROP DATABASE " + schema);

  TResult script =
      ConvertAndCopy(src, {"td"}, schema, {.Copy = false, .Charset = "", .AssumeVersion = kDefaultScriptServerVersion});
  EXPECT_NE(script.Script.find("-- These columns' source defaults are left out: `d` ('abc'): the server takes no "
                               "default on a column of type LONGTEXT (MariaDB does from 10.2.1, MySQL from 8.0.13); "
                               "`e` (''): the server takes no default on a column of type LONGTEXT"),
            std::string::npos)
      << script.Script;
  // (A PostgreSQL source's text columns carry the NO PAD collations of the newer servers.)
  const std::string plain =
      StringReplace(script.Script, " /*!80017 COLLATE utf8mb4_0900_bin */ /*M!100202 COLLATE utf8mb4_nopad_bin */", "");
  EXPECT_NE(plain.find("`a` VARCHAR(20) NOT NULL DEFAULT ''"), std::string::npos) << script.Script;
}

// The rows of a query on the source, each value as its text ("NULL" for none), joined by "|".
std::vector<std::string> SourceRows(const TSource& src, const std::string& sql) {
  odbctest::Conn c(src.ConnStr);
  SQLHSTMT st = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, c.Dbc, &st);
  auto w = odbc::ToW(sql);
  std::vector<std::string> rows;
  if (!odbc::Succeeded(SQLExecDirectW(st, w.data(), odbc::StatementLength(w)))) {
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    ADD_FAILURE() << sql;
    return rows;
  }
  SQLSMALLINT columns = 0;
  SQLNumResultCols(st, &columns);
  while (odbc::Succeeded(SQLFetch(st))) {
    std::string row;
    for (SQLUSMALLINT k = 1; k <= SQLUSMALLINT(columns); ++k) {
      char text[1024] = {0};
      SQLLEN length = 0;
      SQLGetData(st, k, SQL_C_CHAR, text, sizeof text, &length);
      row += (k > 1 ? "|" : "") + (length == SQL_NULL_DATA ? std::string("NULL") : std::string(text));
    }
    rows.push_back(row);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return rows;
}

// A new row that takes its defaults gets on the target the bytes the same insert gives on the
// source: texts with backslashes, line breaks and quotes, binary data of zero bytes (a
// MariaDB BINARY(32) DEFAULT '' holds 32), PostgreSQL's bytea constants, the empty one too. Its
// defaults of the current moment give the time of the insert with the source's digits of a
// second; a time with time zone, which no default of the target gives as the source writes
// it, is left out and named.
TEST_P(SourceSchema, NewRowsTakeTheBytesOfTheSourcesDefaults) {
  const std::string schema = Schema("newrows");
  TSource src(Postgres(), "tv_src_newrows");
  std::vector<std::string> constants;
  std::string sourceHex;
  if (Postgres()) {
    src.Exec({"DROP TABLE IF EXISTS tn",
              "CREATE TABLE tn (id integer PRIMARY KEY, v1 varchar(10) DEFAULT E'a\\\\b', v2 varchar(10) DEFAULT "
              "E'x\\ny', v3 text DEFAULT 'it''s', b1 bytea DEFAULT '\\x00ff'::bytea, b2 bytea NOT NULL DEFAULT "
              "''::bytea, b3 bytea DEFAULT E'a\\\\\\\\b\\\\000'::bytea, t1 time DEFAULT CURRENT_TIME, t2 "
              "time(0) DEFAULT LOCALTIME, t3 time(3) DEFAULT LOCALTIME(3), s1 timestamp DEFAULT LOCALTIMESTAMP(2), "
              "s2 timestamptz DEFAULT now(), d1 date DEFAULT CURRENT_DATE, z timetz DEFAULT CURRENT_TIME)",
              "INSERT INTO tn (id) VALUES (1)"});
    constants = {"v1", "v2", "v3", "b1", "b2", "b3"};
    sourceHex = SourceRows(src,
                           "SELECT encode(convert_to(v1, 'UTF8'), 'hex') || '|' || encode(convert_to(v2, 'UTF8'), "
                           "'hex') || '|' || encode(convert_to(v3, 'UTF8'), 'hex') || '|' || encode(b1, 'hex') || '|' "
                           "|| encode(b2, 'hex') || '|' || encode(b3, 'hex') FROM tn")
                    .at(0);
  } else {
    src.Exec(
        {"CREATE TABLE tn (id INT PRIMARY KEY, v1 VARCHAR(10) DEFAULT 'a\\\\b', v2 VARCHAR(10) DEFAULT "
         "'x\\ny', v3 VARCHAR(10) DEFAULT 'it''s\\t\\Z', b1 BINARY(32) NOT NULL DEFAULT '', b2 VARBINARY(4) "
         "DEFAULT X'00ff', b3 BLOB DEFAULT X'00ff41', b4 VARBINARY(8) DEFAULT 'a\\0b')",
         "INSERT INTO tn (id) VALUES (1)"});
    constants = {"v1", "v2", "v3", "b1", "b2", "b3", "b4"};
    sourceHex = SourceRows(src,
                           "SELECT LOWER(CONCAT_WS('|', HEX(v1), HEX(v2), HEX(v3), HEX(b1), HEX(b2), HEX(b3), "
                           "HEX(b4))) FROM tn")
                    .at(0);
  }
  // The fault: a backslash, a line break or a zero byte read as its escape.
  ASSERT_EQ(sourceHex.substr(0, 14), "615c62|780a79|");
  TResult r = ConvertAndCopy(src, {"tn"}, schema);
  ASSERT_EQ(r.ScriptError, "") << r.Script;
  EXPECT_EQ(r.CopyState, TImportState::isCompleted) << r.CopyLog << r.Script;
  r.Dest->Connection().ExecSQL("INSERT INTO " + schema + ".tn (id) VALUES (2)");
  std::string hex;
  for (const std::string& c : constants) hex += (hex.empty() ? "HEX(" : ", HEX(") + c + ")";
  EXPECT_EQ(Rows(r, "SELECT LOWER(CONCAT_WS('|', " + hex + ")) FROM " + schema + ".tn WHERE id = 2"),
            (std::vector<std::string>{sourceHex}))
      << r.Script;
  if (Postgres()) {
    // Row 1 took its moments on the source, row 2 on the target a moment later: the same times
    // of the same time zone, with the source's digits of a second.
    EXPECT_EQ(Rows(r,
                   "SELECT ABS(TIME_TO_SEC(TIMEDIFF(b.t1, a.t1))) MOD 86340 < 60, ABS(TIME_TO_SEC(TIMEDIFF(b.t2, "
                   "a.t2))) MOD 86340 < 60, ABS(TIME_TO_SEC(TIMEDIFF(b.t3, a.t3))) MOD 86340 < 60, "
                   "ABS(TIMESTAMPDIFF(SECOND, a.s1, b.s1)) < 60, MICROSECOND(b.s1) MOD 10000, "
                   "ABS(TIMESTAMPDIFF(SECOND, a.s2, b.s2)) < 60, DATEDIFF(b.d1, a.d1) IN (0, 1), b.z FROM " +
                       schema + ".tn a JOIN " + schema + ".tn b ON a.id = 1 AND b.id = 2"),
              (std::vector<std::string>{"1|1|1|1|0|1|1|NULL"}))
        << r.Script;
    EXPECT_NE(r.Script.find("`z` (CURRENT_TIME): the current time with the source session's offset from UTC, which "
                            "no default of the server gives"),
              std::string::npos)
        << r.Script;
  }
  r.Dest->Connection().ExecSQL("DROP DATABASE " + schema);
}

INSTANTIATE_TEST_SUITE_P(Servers, SourceSchema, ::testing::Values("postgres", "mariadb"));

// A MariaDB source's catalogue is read once for all its tables: its own views (columns, tables,
// index prefixes, CHECK constraints) in a few statements for the whole database, beside the
// driver's four calls a table; what each table's conversion needs stays whole.
TEST(MariaDbSourceSchema, TheCatalogueOfTwentyTablesIsReadInFewStatements) {
  TV_REQUIRE_SERVICE("mariadb");
  TSource src(false, "tv_src_catalogue");
  std::vector<std::string> ddl;
  for (int k = 1; k <= 20; ++k) {
    const std::string t = "t" + std::to_string(k);
    ddl.push_back("CREATE TABLE " + t +
                  " (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(300) NOT NULL DEFAULT 'x', kind ENUM('a','b'), "
                  "at DATETIME(3) DEFAULT CURRENT_TIMESTAMP(3) ON UPDATE CURRENT_TIMESTAMP(3), len INT AS "
                  "(CHAR_LENGTH(name)) VIRTUAL, parent INT, KEY (name(20)), CONSTRAINT " +
                  t + "_name CHECK (name <> '')" +
                  (k > 1 ? ", FOREIGN KEY (parent) REFERENCES t" + std::to_string(k - 1) + " (id)" : std::string()) +
                  ") COLLATE utf8mb4_bin");
  }
  src.Exec(ddl);
  InitMyEngine();
  TODBCDatabase source;
  source.DriverConnectString = src.ConnStr;
  ASSERT_TRUE(source.Connect());
  auto target = std::make_unique<TMyDatabase>();
  target->AssumeServerVersion("10.11.0");
  const long statements = mytest::ConvertAllCountingStatements(source, *target);
  EXPECT_LE(statements, 95);
  ASSERT_EQ(target->MyTables().Count(), 20);
  TStringList script;
  GetGlobalEngine()->BuildDDLScript(*target, script, true, true, true, true, target->ServerVersion());
  const std::string text = script.Text();
  // The last table as the catalogue has it, every part of what was read for it.
  const size_t at = text.find("CREATE TABLE `t20`");
  ASSERT_NE(at, std::string::npos) << text;
  const std::string t20 = text.substr(at, text.find(";", at) - at);
  for (const std::string& part : {std::string("`id` INTEGER(11) NOT NULL AUTO_INCREMENT"),
                                  std::string("`name` VARCHAR(300) NOT NULL DEFAULT 'x'"),
                                  std::string("DEFAULT CURRENT_TIMESTAMP(3) ON UPDATE CURRENT_TIMESTAMP(3)"),
                                  std::string("`name`(20)"), std::string("COLLATE 'utf8mb4_bin'")})
    EXPECT_NE(t20.find(part), std::string::npos) << part << "\n" << t20;
  EXPECT_NE(text.find("REFERENCES `t19`"), std::string::npos) << text;
  const size_t note = text.rfind("-- ", at);
  EXPECT_NE(text.find("`t20_name` CHECK", note), std::string::npos) << text;
  EXPECT_NE(text.find("`len` is a plain column holding the values the source computed (VIRTUAL", note),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("`kind` enum('a','b')", note), std::string::npos) << text;
}

// A MariaDB source's BINARY(n) and VARBINARY(n) keep their type and length, so that their keys
// stay: values that differ only in trailing zero bytes or in the case of their letters' bytes
// all arrive, a duplicate is refused as on the source, and a new row gets the default's bytes.
TEST(MariaDbSourceSchema, BinaryStringsKeepTheirKeys) {
  TV_REQUIRE_SERVICE("mariadb");
  const std::string schema = "tv_tgt_binkeys";
  TSource src(false, "tv_src_binkeys");
  src.Exec(
      {"CREATE TABLE bayes_token (id INT NOT NULL DEFAULT 0, token BINARY(5) NOT NULL DEFAULT '', spam_count "
       "INT NOT NULL DEFAULT 0, PRIMARY KEY (id, token))",
       "CREATE TABLE bp (bp_user INT NOT NULL, bp_token BINARY(32) NOT NULL DEFAULT '', vb VARBINARY(255), "
       "PRIMARY KEY (bp_user), UNIQUE KEY (vb))",
       "INSERT INTO bayes_token VALUES (1, 'ab', 1), (1, 'AB', 2), (1, X'00', 3), (1, X'0000000001', 4)",
       "INSERT INTO bayes_token (id) VALUES (2)",
       "INSERT INTO bp (bp_user, vb) VALUES (1, X'61'), (2, X'6100'), (3, X'610000'), (4, X'41'), (5, X'')",
       "INSERT INTO bp (bp_user) VALUES (6)"});
  const std::vector<std::pair<std::string, std::string>> duplicates = {
      {"bayes_token", "(1, X'6162000000', 9)"}, {"bayes_token", "(2, X'00', 9)"}, {"bp", "(9, '', X'6100')"}};
  for (const auto& [table, row] : duplicates)
    EXPECT_THROW(src.Exec({"INSERT INTO " + table + " VALUES " + row}), std::exception) << row;
  const std::string tokens = "SELECT id, HEX(token), spam_count FROM bayes_token ORDER BY id, token";
  const std::string passwords = "SELECT bp_user, HEX(bp_token), HEX(vb) FROM bp ORDER BY bp_user";
  TResult r = ConvertAndCopy(src, {"bayes_token", "bp"}, schema);
  ASSERT_EQ(r.ScriptError, "") << r.Script;
  EXPECT_EQ(r.CopyState, TImportState::isCompleted) << r.CopyLog << r.Script;
  EXPECT_EQ(ColumnTypes(r, schema, "DATA_TYPE LIKE '%binary'"),
            (std::vector<std::string>{"bayes_token|token|binary(5)", "bp|bp_token|binary(32)", "bp|vb|varbinary(255)"}))
      << r.Script;
  r.Dest->Connection().ExecSQL("USE " + schema);
  EXPECT_EQ(Rows(r, tokens), SourceRows(src, tokens));
  EXPECT_EQ(Rows(r, passwords), SourceRows(src, passwords));
  EXPECT_EQ(Rows(r, tokens).size(), 5u);
  for (const auto& [table, row] : duplicates)
    EXPECT_THROW(r.Dest->Connection().ExecSQL("INSERT INTO " + table + " VALUES " + row), std::exception) << row;
  // Rows that take their defaults, on both sides.
  src.Exec({"INSERT INTO bayes_token (id) VALUES (3)", "INSERT INTO bp (bp_user) VALUES (7)"});
  r.Dest->Connection().ExecSQL("INSERT INTO bayes_token (id) VALUES (3)");
  r.Dest->Connection().ExecSQL("INSERT INTO bp (bp_user) VALUES (7)");
  EXPECT_EQ(Rows(r, tokens), SourceRows(src, tokens));
  EXPECT_EQ(Rows(r, passwords), SourceRows(src, passwords));
  EXPECT_EQ(r.Script.find("left out"), std::string::npos) << r.Script;
  r.Dest->Connection().ExecSQL("DROP DATABASE " + schema);
}

// Every catalogue question names the table's own database: one named with another database
// than the connected one is read from that one.
TEST(MariaDbSourceSchema, ATableOfAnotherDatabaseIsReadFromIt) {
  TV_REQUIRE_SERVICE("mariadb");
  TSource here(false, "tv_src_here"), there(false, "tv_src_there");
  here.Exec({"CREATE TABLE t (id INT PRIMARY KEY, a INT, CONSTRAINT a_positive CHECK (a > 0))"});
  there.Exec(
      {"CREATE TABLE t (id INT PRIMARY KEY, b ENUM('x','y'), g INT AS (id + 1) VIRTUAL, CONSTRAINT "
       "b_not_y CHECK (b <> 'y'))"});
  TODBCDatabase source;
  source.DriverConnectString = here.ConnStr;
  ASSERT_TRUE(source.Connect());
  source.Tables().Refresh();
  TCoreTable* own = source.Tables().Find("t", "");
  ASSERT_NE(own, nullptr);
  TCoreTable* other = source.Tables().Add();
  other->Name = "t";
  other->NameSpace = "tv_src_there";
  const TSourceTableFacts ownFacts = ReadSourceTableFacts(source, *own);
  const TSourceTableFacts otherFacts = ReadSourceTableFacts(source, *other);
  ASSERT_EQ(ownFacts.Checks.size(), 1u);
  EXPECT_EQ(ownFacts.Checks[0].Name, "a_positive");
  EXPECT_TRUE(ownFacts.EnumTypes.empty());
  ASSERT_EQ(otherFacts.Checks.size(), 1u);
  EXPECT_EQ(otherFacts.Checks[0].Name, "b_not_y");
  EXPECT_EQ(otherFacts.EnumTypes.count("b"), 1u);
  EXPECT_EQ(otherFacts.Generated.count("g"), 1u);
  EXPECT_TRUE(otherFacts.Unread.empty());
}

// The current time with fewer digits of a second than its column, and the time of day, are
// expressions to MySQL: written in brackets from 8.0.13, left out and named before.
TEST(PostgresSourceSchema, DefaultsOfTheCurrentTimeFollowTheTargetVersion) {
  TV_REQUIRE_SERVICE("mariadb");
  TV_REQUIRE_SERVICE("postgres");
  TSource src(true, "");
  src.Exec({"DROP TABLE IF EXISTS tcv",
            "CREATE TABLE tcv (id integer PRIMARY KEY, s timestamp DEFAULT LOCALTIMESTAMP(2), t time(3) DEFAULT "
            "LOCALTIME(3), u timestamp(3) DEFAULT now())"});
  struct Case {
    std::string Version;
    std::vector<std::string> Lines;
  };
  for (const Case& c : std::vector<Case>{
           {"8.0.30",
            {"`s` DATETIME(6) DEFAULT (CURRENT_TIMESTAMP(2))", "`t` TIME(3) DEFAULT (curtime(3))",
             "`u` DATETIME(3) DEFAULT CURRENT_TIMESTAMP(3)"}},
           {kDefaultScriptServerVersion,
            {"`s` DATETIME(6) DEFAULT NULL,", "`t` TIME(3) DEFAULT NULL,",
             "`u` DATETIME(3) DEFAULT CURRENT_TIMESTAMP(3)",
             "`s` (CURRENT_TIMESTAMP(2)): the current time with 2 digits of a second in a column of 6, which the "
             "server takes as a default from MariaDB 10.2.1 and MySQL 8.0.13 on only; `t` (curtime(3)): the time of "
             "day, which the server takes as a default from MariaDB 10.2.1 and MySQL 8.0.13 on only"}}}) {
    TResult r =
        ConvertAndCopy(src, {"tcv"}, "tv_tgt_pgversions", {.Copy = false, .Charset = "", .AssumeVersion = c.Version});
    for (const std::string& line : c.Lines) EXPECT_NE(r.Script.find(line), std::string::npos) << line << r.Script;
  }
}

// A PostgreSQL source's local time comes from the time zone its sessions begin in: where the
// target server's sessions keep another, its defaults of the current local time would give new
// rows other times, and are left out and named; a time stamp with time zone, which arrives as
// its UTC time, keeps its default where the target keeps UTC.
TEST(PostgresSourceSchema, LocalTimeDefaultsOfAnotherTimeZoneAreLeftOut) {
  TV_REQUIRE_SERVICE("mariadb");
  TV_REQUIRE_SERVICE("postgres");
  const std::string schema = "tv_tgt_pgzone";
  TSource src(true, "");
  src.Exec({"DROP TABLE IF EXISTS tzd",
            "CREATE TABLE tzd (id integer PRIMARY KEY, t time(0) DEFAULT LOCALTIME, s timestamp DEFAULT now(), u "
            "timestamptz DEFAULT now())"});
  const char* old = std::getenv("PGTZ");
  const std::string saved = old ? old : "";
  setenv("PGTZ", "Asia/Kolkata", 1);
  TResult r = ConvertAndCopy(src, {"tzd"}, schema, {.Copy = false, .Charset = "", .AssumeVersion = ""});
  if (old)
    setenv("PGTZ", saved.c_str(), 1);
  else
    unsetenv("PGTZ");
  ASSERT_EQ(r.ScriptError, "") << r.Script;
  const std::vector<std::string> offset = Rows(r, "SELECT TIMESTAMPDIFF(SECOND, UTC_TIMESTAMP(), NOW())");
  if (offset != std::vector<std::string>{"0"}) GTEST_SKIP() << "the test server keeps another time zone than UTC";
  EXPECT_NE(r.Script.find("`t` (LOCALTIME): the current time of the source's time zone Asia/Kolkata (UTC+05:30), "
                          "which the target server, at UTC+00:00, does not give; `s` (now()): the current time of the "
                          "source's time zone Asia/Kolkata (UTC+05:30)"),
            std::string::npos)
      << r.Script;
  r.Dest->Connection().ExecSQL("INSERT INTO " + schema + ".tzd (id) VALUES (1)");
  EXPECT_EQ(Rows(r, "SELECT t IS NULL, s IS NULL, ABS(TIMESTAMPDIFF(SECOND, u, UTC_TIMESTAMP())) < 60 FROM " + schema +
                        ".tzd"),
            (std::vector<std::string>{"1|1|1"}))
      << r.Script;
  r.Dest->Connection().ExecSQL("DROP DATABASE " + schema);
}

// PostgreSQL: time stamps with time zone arrive as UTC times whatever the client's time zone
// (PGTZ) is, so that the two instants of the hour repeated when Norway's summer time ended
// stay apart; money arrives as DECIMAL(19,2) with every digit of its largest amounts.
TEST(PostgresSourceSchema, TimeStampsWithTimeZoneArriveInUtcAndMoneyExactly) {
  TV_REQUIRE_SERVICE("mariadb");
  TV_REQUIRE_SERVICE("postgres");
  const char* old = std::getenv("PGTZ");
  const std::string saved = old ? old : "";
  setenv("PGTZ", "Europe/Oslo", 1);
  const std::string schema = "tv_tgt_pgtypes";
  TSource src(true, "");
  src.Exec({"DROP TABLE IF EXISTS tz", "CREATE TABLE tz (id integer PRIMARY KEY, at timestamptz, amount money)",
            "INSERT INTO tz VALUES (1, '2024-10-27 00:30:00+00', 92233720368547758.07), (2, '2024-10-27 "
            "01:30:00.25+00', -92233720368547758.08), (3, '2024-03-31 01:00:00+00', 1234567890123456.78), (4, NULL, "
            "0.01)"});
  TResult r = ConvertAndCopy(src, {"tz"}, schema);
  if (old)
    setenv("PGTZ", saved.c_str(), 1);
  else
    unsetenv("PGTZ");
  ASSERT_EQ(r.ScriptError, "") << r.Script;
  EXPECT_EQ(r.CopyState, TImportState::isCompleted) << r.CopyLog << r.Script;
  EXPECT_EQ(Rows(r, "SELECT id, at, amount FROM " + schema + ".tz ORDER BY id"),
            (std::vector<std::string>{"1|2024-10-27 00:30:00.000000|92233720368547758.07",
                                      "2|2024-10-27 01:30:00.250000|-92233720368547758.08",
                                      "3|2024-03-31 01:00:00.000000|1234567890123456.78", "4|NULL|0.01"}))
      << r.Script;
  EXPECT_EQ(Rows(r, "SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '" + schema +
                        "' AND COLUMN_NAME = 'amount'"),
            (std::vector<std::string>{"decimal(19,2)"}));
  EXPECT_NE(r.Script.find("-- These columns hold the source's time stamps with time zone as UTC times: `at`"),
            std::string::npos)
      << r.Script;
  r.Dest->Connection().ExecSQL("DROP DATABASE " + schema);
}

// PostgreSQL texts of no declared length in one UNIQUE key share its 3072 bytes, each at least as
// long as the source's longest value of it: every row arrives, and the key refuses a duplicate.
// Where their longest values together need more, the key is left out and they stay text.
TEST(PostgresSourceSchema, TextsOfOneKeyShareItAndHoldTheSourcesLongestValues) {
  TV_REQUIRE_SERVICE("mariadb");
  TV_REQUIRE_SERVICE("postgres");
  const std::string schema = "tv_tgt_pgkeytexts";
  TSource src(true, "");
  src.Exec({"DROP TABLE IF EXISTS kt_pair, kt_wide", "CREATE TABLE kt_pair (a text, b text, UNIQUE (a, b))",
            "INSERT INTO kt_pair VALUES (repeat('a', 700), 'b'), ('a', repeat('b', 10)), (NULL, NULL)",
            "CREATE TABLE kt_wide (a text, b text, UNIQUE (a, b))",
            "INSERT INTO kt_wide VALUES (repeat('a', 500), repeat('b', 500))"});
  TResult r = ConvertAndCopy(src, {"kt_pair", "kt_wide"}, schema);
  ASSERT_EQ(r.ScriptError, "") << r.Script;
  EXPECT_EQ(r.CopyState, TImportState::isCompleted) << r.CopyLog << r.Script;
  EXPECT_EQ(
      Rows(r, "SELECT TABLE_NAME, COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '" + schema +
                  "' ORDER BY TABLE_NAME, ORDINAL_POSITION"),
      (std::vector<std::string>{"kt_pair|varchar(700)", "kt_pair|varchar(68)", "kt_wide|longtext", "kt_wide|longtext"}))
      << r.Script;
  EXPECT_EQ(Rows(r, "SELECT LENGTH(a), LENGTH(b) FROM " + schema + ".kt_pair ORDER BY LENGTH(a)"),
            (std::vector<std::string>{"NULL|NULL", "1|10", "700|1"}));
  EXPECT_EQ(Rows(r, "SELECT LENGTH(a), LENGTH(b) FROM " + schema + ".kt_wide"), (std::vector<std::string>{"500|500"}));
  EXPECT_THROW(r.Dest->Connection().ExecSQL("INSERT INTO " + schema + ".kt_pair VALUES ('a', REPEAT('b', 10))"),
               std::exception);
  for (const char* named : {"`a` VARCHAR(700) (the source's longest value has length 700), `b` VARCHAR(68) (the "
                            "source's longest value has length 10)",
                            "these UNIQUE or PRIMARY keys need more and are left out, since a part of their columns "
                            "would allow fewer values than the source does: `kt_wide_a_b_key`"})
    EXPECT_NE(r.Script.find(named), std::string::npos) << named << "\n" << r.Script;
  r.Dest->Connection().ExecSQL("DROP DATABASE " + schema);
  src.Exec({"DROP TABLE kt_pair, kt_wide"});
}

// PostgreSQL bytea of no declared length in a key becomes a VARBINARY as long as the key holds:
// values that differ only in trailing zero bytes or in the case of their letters' bytes all
// arrive byte for byte, a duplicate is refused as on the source, and a new row gets the
// default's bytes. Where the source holds a longer value, it stays a BLOB and its key is left out.
TEST(PostgresSourceSchema, BinaryKeysOfNoDeclaredLengthHoldTheSourcesValues) {
  TV_REQUIRE_SERVICE("mariadb");
  TV_REQUIRE_SERVICE("postgres");
  const std::string schema = "tv_tgt_pgbinkeys";
  TSource src(true, "");
  src.Exec({"DROP TABLE IF EXISTS bk, bw",
            "CREATE TABLE bk (id int NOT NULL, a bytea PRIMARY KEY, c bytea NOT NULL DEFAULT '\\x0000'::bytea, "
            "UNIQUE (id, c))",
            "INSERT INTO bk (id, a) VALUES (1, '\\x61'), (2, '\\x6100'), (3, '\\x610000'), (4, '\\x41'), (5, "
            "''), (6, decode(repeat('ab', 300), 'hex'))",
            "CREATE TABLE bw (id int PRIMARY KEY, a bytea UNIQUE)",
            "INSERT INTO bw VALUES (1, decode(repeat('00', 3100), 'hex')), (2, '\\x00')"});
  // Each as PostgreSQL and as MariaDB writes it.
  const std::vector<std::pair<std::string, std::string>> duplicates = {
      {"(9, '\\x6100', '\\x01')", "(9, X'6100', X'01')"}, {"(1, '\\x99', '\\x0000')", "(1, X'99', X'0000')"}};
  for (const auto& [row, unused] : duplicates)
    EXPECT_THROW(src.Exec({"INSERT INTO bk VALUES " + row}), std::exception) << row;
  const std::string sourceRows = "SELECT id, upper(encode(a, 'hex')), upper(encode(c, 'hex')) FROM bk ORDER BY id";
  const std::string targetRows = "SELECT id, HEX(a), HEX(c) FROM bk ORDER BY id";
  TResult r = ConvertAndCopy(src, {"bk", "bw"}, schema);
  ASSERT_EQ(r.ScriptError, "") << r.Script;
  EXPECT_EQ(r.CopyState, TImportState::isCompleted) << r.CopyLog << r.Script;
  EXPECT_EQ(ColumnTypes(r, schema, "COLUMN_NAME IN ('a', 'c')"),
            (std::vector<std::string>{"bk|a|varbinary(3072)", "bk|c|varbinary(3068)", "bw|a|longblob"}))
      << r.Script;
  r.Dest->Connection().ExecSQL("USE " + schema);
  EXPECT_EQ(Rows(r, targetRows), SourceRows(src, sourceRows));
  EXPECT_EQ(Rows(r, "SELECT id, LENGTH(a) FROM bw ORDER BY id"), (std::vector<std::string>{"1|3100", "2|1"}));
  for (const auto& [unused, row] : duplicates)
    EXPECT_THROW(r.Dest->Connection().ExecSQL("INSERT INTO bk VALUES " + row), std::exception) << row;
  src.Exec({"INSERT INTO bk (id, a) VALUES (7, '\\x07')"});
  r.Dest->Connection().ExecSQL("INSERT INTO bk (id, a) VALUES (7, X'07')");
  EXPECT_EQ(Rows(r, targetRows), SourceRows(src, sourceRows));
  for (const char* named : {"these binary columns of no declared length in the source are VARBINARY as long as "
                            "their keys hold: `a` VARBINARY(3072) (the source's longest value has length 300)",
                            "these binary columns of no declared length in the source stay BLOB, since no length "
                            "that a key holds holds their values: `a` LONGBLOB (the source's longest value has "
                            "length 3100, a key holds 3072)",
                            "these UNIQUE or PRIMARY keys need more and are left out"})
    EXPECT_NE(r.Script.find(named), std::string::npos) << named << "\n" << r.Script;
  r.Dest->Connection().ExecSQL("DROP DATABASE " + schema);
  src.Exec({"DROP TABLE bk, bw"});
}

}  // namespace
