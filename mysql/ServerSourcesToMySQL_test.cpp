// PostgreSQL and MariaDB databases read through their Unicode ODBC drivers, converted with
// the default data type map, created with the database script on a MariaDB server whose
// default character set is latin1, and copied: the script is accepted and every row and
// value arrives equal (fractions of a second, Norwegian, Chinese and emoji text, booleans,
// single-precision limits, constant defaults).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BaseImportEngine.h"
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
  source.Tables().Refresh();
  std::vector<TCoreTable*> tables;
  for (const char* name : {"forfatter", "bok"}) {
    TCoreTable* t = source.Tables().Find(name, c.NameSpace);
    ASSERT_NE(t, nullptr) << name;
    t->Fields().Refresh();
    t->Indexes().Refresh();
    t->ForeignKeys().Refresh();
    tables.push_back(t);
  }

  // A server whose databases are latin1 unless the script says otherwise.
  const std::string schema = std::string("tv_tgt_conversion_") + GetParam();
  auto dest = mytest::ConnectTestServer();
  dest->Connection().ExecSQL("SET SESSION character_set_server = latin1, collation_server = latin1_swedish_ci");
  dest->Connection().ExecSQL("DROP DATABASE IF EXISTS " + schema);
  dest->SetName(schema);
  auto convertor = GetGlobalEngine()->CreateDBConvertor();
  convertor->ClearSelection();
  for (TCoreTable* t : tables) {
    convertor->SetObjectSelected(true, t->Id);
    for (int k = 0; k < t->Fields().Count(); ++k) convertor->SetObjectSelected(true, t->Fields()[k]->Id);
    for (int k = 0; k < t->Indexes().Count(); ++k) convertor->SetObjectSelected(true, t->Indexes()[k]->Id);
    for (int k = 0; k < t->ForeignKeys().Count(); ++k) convertor->SetObjectSelected(true, t->ForeignKeys()[k]->Id);
  }
  convertor->Convert(source, *dest);
  TStringList ddl;
  GetGlobalEngine()->BuildDDLScript(*dest, ddl, true, true, true, true, dest->ServerVersion());
  const std::string script = ddl.Text();
  TStringStream ddlStream(script);
  ASSERT_NO_THROW(ExecuteMySQLScript(*dest, ddlStream)) << script;

  TMyProjectInfo project;
  project.SourceDatabase().ConnectionType = "ODBC";
  project.DataOptions().RecordsInBlock = 2;
  for (size_t i = 0; i < tables.size(); ++i) {
    TMyTable* t = dest->MyTables().FindByName(tables[i]->Name);
    ASSERT_NE(t, nullptr) << tables[i]->Name;
    TImportTable* it = project.ImportTableList().Add();
    it->SourceTable = tables[i]->Name;
    it->DestTable = t->GetName();
    for (int k = 0; k < t->MyFields().Count(); ++k) {
      TImportField* f = it->Fields.Add();
      f->SourceField = f->DestField = t->MyFields().GetItem(k)->GetName();
    }
  }
  auto engine = GetGlobalEngine()->CreateImportEngine();
  engine->DestDatabase = dest.get();
  engine->SourceDatabase = &source;
  engine->ProjectInfo = &project;
  std::vector<std::string> log;
  engine->OnLog = [&](TBaseImportEngine&, const std::string& text, bool, bool, bool) { log.push_back(text); };
  engine->Execute();
  std::string logText;
  for (const std::string& l : log) logText += l + "\n";
  EXPECT_EQ(engine->ResultState, TImportState::isCompleted) << logText << "\n" << script;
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

}  // namespace
