// The values of a source reach the MySQL target alike through both routes to an ODBC data
// source: the data source itself and a provider string on it (Provider=MSDASQL;Data
// Source=...). Generated rows of each value class that a driver reads inexactly on its own
// (money, numbers beyond DECIMAL's digits, bit strings, time stamps with time zone, text
// bytes) are converted with the default data type map, copied into the MariaDB test server
// and compared there byte for byte (HEX of texts) with what was written into the source.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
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
#include "OleDbMeta.h"
#include "StringList.h"
#include "TestEnv.h"
#include "TextUtils.h"

namespace {

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// A text of random characters of every UTF-8 length, quotes and backslashes among them.
std::string RandomText(std::mt19937_64& rng, size_t chars) {
  static const char32_t picks[] = {U'a',  U'Z', U'0', U' ', U'\'', U'\\', U'"', U'%', U'_', U'\t',
                                   U'\n', U'é', U'ß', U'Ж', U'€',  U'中', U'𝄞', U'😀', 0x7F, 0x80 + 0x7F};
  std::string out;
  for (size_t i = 0; i < chars; ++i) {
    char32_t c = picks[rng() % (sizeof picks / sizeof picks[0])];
    if (rng() % 4 == 0) c = char32_t(0x20 + rng() % 0xD7E0);  // any character of the first plane's lower part
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string RandomBits(std::mt19937_64& rng, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += char('0' + (rng() & 1));
  return out;
}

std::string RandomDigits(std::mt19937_64& rng, size_t n, bool leadingNonZero) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += char('0' + ((i == 0 && leadingNonZero) ? 1 + rng() % 9 : rng() % 10));
  return out;
}

std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// The provider route also into a script file, loaded into the server afterwards (the wizard's
// script-file mode).
enum class TRoute { Odbc, Provider, ProviderScript };

struct TRun {
  std::string Script, ScriptError, CopyLog;
  TImportState CopyState = TImportState::isNone;
  std::unique_ptr<TMyDatabase> Dest;
};

// Reads the source through the route, converts the table, runs the database script on the
// test server and copies the rows. The provider route names a data source registered for
// the connection string's driver and settings; its script route writes the rows into a file,
// which is then run on the server.
TRun ConvertAndCopy(TRoute route, const std::string& connStr, const std::string& table, const std::string& nameSpace,
                    const std::string& schema) {
  InitMyEngine();
  TRun r;
  std::unique_ptr<TCoreDatabase> source;
  if (route == TRoute::Odbc) {
    auto odbc = std::make_unique<TODBCDatabase>();
    odbc->DriverConnectString = connStr;
    odbc->SetName("source");
    source = std::move(odbc);
  } else {
    const std::string dsn = "tvv_" + schema.substr(7);  // at most 32 characters
    source = std::make_unique<TOleDbDatabase>();
    source->SetName(odbctest::ProviderStringOverDsn(dsn, connStr));
  }
  EXPECT_TRUE(source->Connect());
  source->Tables().Refresh();
  TCoreTable* t = source->Tables().Find(table, nameSpace);
  EXPECT_NE(t, nullptr) << table;
  if (!t) return r;
  t->Fields().Refresh();
  t->Indexes().Refresh();
  t->ForeignKeys().Refresh();
  r.Dest = mytest::ConnectTestServer();
  r.Dest->Connection().ExecSQL("DROP DATABASE IF EXISTS " + schema);
  r.Dest->SetName(schema);
  auto convertor = GetGlobalEngine()->CreateDBConvertor();
  convertor->ClearSelection();
  mytest::SelectWholeTable(*convertor, *t);
  convertor->Convert(*source, *r.Dest);
  TStringList ddl;
  GetGlobalEngine()->BuildDDLScript(*r.Dest, ddl, true, true, true, true, r.Dest->ServerVersion());
  r.Script = ddl.Text();
  try {
    TStringStream stream(r.Script);
    ExecuteMySQLScript(*r.Dest, stream);
  } catch (const std::exception& e) {
    r.ScriptError = e.what();
    return r;
  }
  TMyProjectInfo project;
  project.SourceDatabase().ConnectionType = route == TRoute::Odbc ? "ODBC" : "OLEDB";
  const std::string scriptFile =
      route == TRoute::ProviderScript ? testenv::MakeTempDir("valueroutes") + "/rows.sql" : std::string();
  if (!scriptFile.empty()) {
    project.ScriptMode = true;
    project.DestSQLScript().FileName = scriptFile;
  }
  TMyTable* dest = r.Dest->MyTables().FindByName(t->Name);
  EXPECT_NE(dest, nullptr) << t->Name;
  if (!dest) return r;
  AddTableOfSameFields(project.ImportTableList(), t->Name, *dest);
  auto engine = GetGlobalEngine()->CreateImportEngine();
  engine->DestDatabase = r.Dest.get();
  engine->SourceDatabase = source.get();
  engine->ProjectInfo = &project;
  engine->OnLog = [&](TBaseImportEngine&, const std::string& text, bool, bool, bool) { r.CopyLog += text + "\n"; };
  engine->Execute();
  r.CopyState = engine->ResultState;
  if (!scriptFile.empty()) {
    std::ifstream in(scriptFile, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("INSERT INTO"), std::string::npos) << text.substr(0, 2000);
    r.Dest->Connection().ExecSQL("USE " + schema);
    TStringStream stream(text);
    try {
      ExecuteMySQLScript(*r.Dest, stream);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the script file: " << e.what();
    }
  }
  return r;
}

std::string ColumnTypes(TRun& r, const std::string& schema, const std::string& table) {
  std::string out;
  for (const std::string& row :
       mytest::Rows(*r.Dest,
                    "SELECT COLUMN_NAME, COLUMN_TYPE FROM information_schema.COLUMNS "
                    "WHERE TABLE_SCHEMA = '" +
                        schema + "' AND TABLE_NAME = '" + table + "' ORDER BY ORDINAL_POSITION"))
    out += row + " ";
  return out;
}

class ValueRoutes : public ::testing::TestWithParam<TRoute> {
 protected:
  std::string Suffix() const {
    return GetParam() == TRoute::Odbc ? "odbc" : GetParam() == TRoute::Provider ? "provider" : "script";
  }
};

// PostgreSQL: bit strings of one, five, 70 and 300 bits and of varying length (empty, up to
// 8 and up to 500 bits) arrive as their 0s and 1s (a BIT(1) as 0 or 1), money at its limits,
// NUMERIC(100,40) with all its digits, time stamps with time zone as UTC times, and texts
// with every byte.
TEST_P(ValueRoutes, PostgresValuesArriveExactly) {
  TV_REQUIRE_SERVICE("mariadb");
  TV_REQUIRE_SERVICE("postgres");
  const std::string schema = "tv_tgt_values_pg_" + Suffix(), table = "tv_values_" + Suffix();
  const std::string connStr = *odbctest::PostgresConnStr();
  odbctest::Conn src(connStr);
  src.Exec("DROP TABLE IF EXISTS " + table);
  src.Exec("CREATE TABLE " + table +
           " (id integer PRIMARY KEY, b1 bit(1), b5 bit(5), b70 bit(70), b300 bit(300), v8 varbit(8), v varbit, m "
           "money, n numeric(100,40), tz timestamptz, t text)");
  std::mt19937_64 rng(59);
  std::vector<std::string> expected;
  const std::vector<std::string> moneyEdges = {"92233720368547758.07", "-92233720368547758.08", "0.00", "0.01",
                                               "-0.01"};
  constexpr int kRows = 60;
  for (int id = 1; id <= kRows; ++id) {
    const std::string b1 = RandomBits(rng, 1), b5 = RandomBits(rng, 5), b70 = RandomBits(rng, 70),
                      b300 = RandomBits(rng, 300);
    // All 0s and all 1s among them.
    const std::string v8 = id == 1 ? std::string() : id == 2 ? "11111111" : RandomBits(rng, rng() % 9);
    const std::string v = id == 1 ? std::string() : id == 2 ? std::string(500, '0') : RandomBits(rng, rng() % 501);
    std::string m = size_t(id) <= moneyEdges.size() ? moneyEdges[size_t(id) - 1]
                                                    : (rng() % 2 ? "-" : "") + RandomDigits(rng, 1 + rng() % 16, true) +
                                                          "." + RandomDigits(rng, 2, false);
    const std::string n = (rng() % 2 ? "-" : "") +
                          (id == 3 ? std::string("0") : RandomDigits(rng, 1 + rng() % 60, true)) + "." +
                          RandomDigits(rng, 40, false);
    char tz[64];
    std::snprintf(tz, sizeof tz, "%04d-%02d-%02d %02d:%02d:%02d.%06d", int(1900 + rng() % 200), int(1 + rng() % 12),
                  int(1 + rng() % 28), int(rng() % 24), int(rng() % 60), int(rng() % 60), int(rng() % 1000000));
    const std::string t = RandomText(rng, rng() % 300);
    src.Exec("INSERT INTO " + table + " VALUES (" + std::to_string(id) + ", B'" + b1 + "', B'" + b5 + "', B'" + b70 +
             "', B'" + b300 + "', B'" + v8 + "', B'" + v + "', " + m + ", " + n + ", '" + tz + "+00', " + Quoted(t) +
             ")");
    expected.push_back(std::to_string(id) + "|" + b1 + "|" + Hex(b5) + "|" + Hex(b70) + "|" + Hex(b300) + "|" +
                       Hex(v8) + "|" + Hex(v) + "|" + m + "|" + n + "|" + tz + "|" + Hex(t));
  }
  src.Exec("INSERT INTO " + table + " VALUES (" + std::to_string(kRows + 1) +
           ", NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
  expected.push_back(std::to_string(kRows + 1) + "|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL");

  TRun r = ConvertAndCopy(GetParam(), connStr, table, "public", schema);
  ASSERT_EQ(r.ScriptError, "") << r.Script;
  EXPECT_EQ(r.CopyState, TImportState::isCompleted) << r.CopyLog << r.Script;
  EXPECT_EQ(
      mytest::Rows(*r.Dest, "SELECT id, b1, HEX(b5), HEX(b70), HEX(b300), HEX(v8), HEX(v), m, n, tz, HEX(t) FROM " +
                                schema + "." + table + " ORDER BY id"),
      expected)
      << r.Script;
  // Each bit string in a text as long as it declares: a fixed one in CHAR where that holds it.
  const std::string types = ColumnTypes(r, schema, table);
  for (const char* type : {"b1|tinyint(1)", "b5|char(5)", "b70|char(70)", "b300|varchar(300)", "v8|varchar(8)",
                           "v|longtext", "m|decimal(19,2)"})
    EXPECT_NE(types.find(type), std::string::npos) << type << " in " << types;
  r.Dest->Connection().ExecSQL("DROP DATABASE " + schema);
  src.Exec("DROP TABLE " + table);
}

// MariaDB: BIT(1), BIT(5) and BIT(64) at their limits and random, DECIMAL(65,30) with all its
// digits, DATETIME(6) and TIMESTAMP(6), and texts with every byte.
TEST_P(ValueRoutes, MariaDbValuesArriveExactly) {
  TV_REQUIRE_SERVICE("mariadb");
  const std::string schema = "tv_tgt_values_my_" + Suffix(), database = "tv_src_values_" + Suffix(),
                    table = "tv_values";
  odbctest::Conn admin(*odbctest::MariaDbConnStr());
  admin.Exec("DROP DATABASE IF EXISTS " + database);
  admin.Exec("CREATE DATABASE " + database + " CHARACTER SET utf8mb4");
  const std::string connStr = *odbctest::MariaDbConnStr(database);
  odbctest::Conn src(connStr);
  src.Exec("SET time_zone = '+00:00'");
  src.Exec("CREATE TABLE " + table +
           " (id INT PRIMARY KEY, b1 BIT(1), b5 BIT(5), b64 BIT(64), d DECIMAL(65,30), dt DATETIME(6), ts TIMESTAMP(6) "
           "NULL, t LONGTEXT) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin");
  std::mt19937_64 rng(590);
  std::vector<std::string> expected;
  constexpr int kRows = 60;
  for (int id = 1; id <= kRows; ++id) {
    const std::string b1 = RandomBits(rng, 1),
                      b5 = id == 1   ? "11111"
                           : id == 2 ? "00000"
                                     : RandomBits(rng, 5),
                      b64 = id == 1   ? std::string(64, '1')
                            : id == 2 ? std::string(64, '0')
                                      : RandomBits(rng, 64);
    const std::string d = (rng() % 2 ? "-" : "") + (id == 3 ? std::string("0") : RandomDigits(rng, 35, true)) + "." +
                          RandomDigits(rng, 30, false);
    char dt[64], ts[64];
    std::snprintf(dt, sizeof dt, "%04d-%02d-%02d %02d:%02d:%02d.%06d", int(1000 + rng() % 8999), int(1 + rng() % 12),
                  int(1 + rng() % 28), int(rng() % 24), int(rng() % 60), int(rng() % 60), int(rng() % 1000000));
    std::snprintf(ts, sizeof ts, "%04d-%02d-%02d %02d:%02d:%02d.%06d", int(1971 + rng() % 66), int(1 + rng() % 12),
                  int(1 + rng() % 28), int(rng() % 24), int(rng() % 60), int(rng() % 60), int(rng() % 1000000));
    const std::string t = RandomText(rng, rng() % 300);
    std::string escaped;
    for (char c : t) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    src.Exec("INSERT INTO " + table + " VALUES (" + std::to_string(id) + ", b'" + b1 + "', b'" + b5 + "', b'" + b64 +
             "', " + d + ", '" + dt + "', '" + ts + "', " + Quoted(escaped) + ")");
    expected.push_back(std::to_string(id) + "|" + b1 + "|" + b5 + "|" + b64 + "|" + d + "|" + dt + "|" + ts + "|" +
                       Hex(t));
  }
  src.Exec("INSERT INTO " + table + " VALUES (" + std::to_string(kRows + 1) +
           ", NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
  expected.push_back(std::to_string(kRows + 1) + "|NULL|NULL|NULL|NULL|NULL|NULL|NULL");

  TRun r = ConvertAndCopy(GetParam(), connStr, table, "", schema);
  ASSERT_EQ(r.ScriptError, "") << r.Script;
  EXPECT_EQ(r.CopyState, TImportState::isCompleted) << r.CopyLog << r.Script;
  r.Dest->Connection().ExecSQL("SET time_zone = '+00:00'");
  EXPECT_EQ(mytest::Rows(*r.Dest,
                         "SELECT id, BIN(b1 + 0), LPAD(BIN(b5 + 0), 5, '0'), LPAD(BIN(b64 + 0), 64, '0'), d, "
                         "dt, ts, HEX(t) FROM " +
                             schema + "." + table + " ORDER BY id"),
            expected)
      << r.Script << ColumnTypes(r, schema, table);
  r.Dest->Connection().ExecSQL("DROP DATABASE " + schema);
  admin.Exec("DROP DATABASE " + database);
}

// MariaDB: a column's nullability, default and ON UPDATE come from the server's own catalogue,
// which its driver reports otherwise (a TIMESTAMP NOT NULL as nullable): the target's columns
// say the same of them as the source's.
TEST_P(ValueRoutes, MariaDbNullabilityDefaultsAndOnUpdateStay) {
  TV_REQUIRE_SERVICE("mariadb");
  const std::string schema = "tv_tgt_facts_my_" + Suffix(), database = "tv_src_facts_" + Suffix(), table = "tv_facts";
  odbctest::Conn admin(*odbctest::MariaDbConnStr());
  admin.Exec("DROP DATABASE IF EXISTS " + database);
  admin.Exec("CREATE DATABASE " + database + " CHARACTER SET utf8mb4");
  const std::string connStr = *odbctest::MariaDbConnStr(database);
  odbctest::Conn(connStr).Exec(
      "CREATE TABLE " + table +
      " (id INT PRIMARY KEY, ts TIMESTAMP(6) NOT NULL DEFAULT current_timestamp(6) ON UPDATE current_timestamp(6), "
      "t0 TIMESTAMP NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp(), dt DATETIME(3) NULL DEFAULT "
      "'2020-01-02 03:04:05.678' ON UPDATE current_timestamp(3), d2 DATETIME DEFAULT NULL, n INT NOT NULL DEFAULT 5, "
      "s VARCHAR(10) NOT NULL DEFAULT 'a''b', b BIT(5) NOT NULL DEFAULT b'10101')");
  odbctest::Conn(connStr).Exec("INSERT INTO " + table + " (id) VALUES (1)");
  TRun r = ConvertAndCopy(GetParam(), connStr, table, "", schema);
  ASSERT_EQ(r.ScriptError, "") << r.Script;
  auto facts = [&](const std::string& db) {
    return mytest::Rows(*r.Dest,
                        "SELECT COLUMN_NAME, IS_NULLABLE, COLUMN_DEFAULT, EXTRA FROM information_schema.COLUMNS WHERE "
                        "TABLE_SCHEMA = '" +
                            db + "' AND TABLE_NAME = '" + table + "' ORDER BY ORDINAL_POSITION");
  };
  EXPECT_EQ(facts(schema), facts(database)) << r.Script;
  EXPECT_NE(ColumnTypes(r, schema, table).find("b|bit(5)"), std::string::npos) << r.Script;
  r.Dest->Connection().ExecSQL("DROP DATABASE " + schema);
  admin.Exec("DROP DATABASE " + database);
}

INSTANTIATE_TEST_SUITE_P(Routes, ValueRoutes, ::testing::Values(TRoute::Odbc, TRoute::Provider, TRoute::ProviderScript),
                         [](const ::testing::TestParamInfo<TRoute>& route) {
                           return route.param == TRoute::Odbc       ? "Odbc"
                                  : route.param == TRoute::Provider ? "Provider"
                                                                    : "ProviderScript";
                         });

}  // namespace
