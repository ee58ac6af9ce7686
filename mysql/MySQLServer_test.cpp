/*
 * Checks the MySQL server layer in two halves: privilege texts, GRANT targets and grant table
 * readers run on a host that never connects, and the fixture tests run against a MariaDB service.
 * The fixture only fills in the connection settings, so a test that needs an open host connects it
 * itself. Tests that handle a password send the debug log to a scratch file and search both that
 * log and the error texts for it. Server objects carry names starting with tv_mycat and are
 * dropped by the test that made them, apart from the database of the first host test, which is
 * dropped in mid-test.
 */
#include "MySQLServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "LogFunx.h"
#include "TestEnv.h"
#include "TextUtils.h"

namespace {
// Builds a mask from a bit number, so that expectations read as bits: B(0) | B(2) is 0x5, which
// the text test below shows to be SELECT and UPDATE.
constexpr uint32_t B(int n) {
  return uint32_t(1) << n;
}
}  // namespace

// Each value is a run of low bits with bit 10 taken out. For 40007 bits 0 to 13 give 0x3FFF, and
// less 0x400 that is 0x3BFF; the later sets end at bits 20, 22, 25 and 26. The pairs 40007/40008
// and 50105/50106 stand directly on either side of a step, so a threshold moved by one version
// fails here.
TEST(MySQLPrivileges, FullSetPerVersion) {
  EXPECT_EQ(mypriv::FullSet(40007), 0x3BFFu);
  EXPECT_EQ(mypriv::FullSet(40008), 0x1FFBFFu);
  EXPECT_EQ(mypriv::FullSet(50002), 0x7FFBFFu);
  EXPECT_EQ(mypriv::FullSet(50105), 0x3FFFBFFu);
  EXPECT_EQ(mypriv::FullSet(50106), 0x7FFFBFFu);
}

TEST(MySQLPrivileges, Text) {
  struct Case {
    const char* Name;
    uint32_t Set;
    int32_t Version;
    const char* Columns;
    const char* Text;
  };
  // Bit 10 has no word of its own in the list: alone it reads as USAGE, and beside the full set it
  // changes nothing. Bits the version does not know are skipped, so bit 26 alone on 50045 leaves
  // an empty text and not USAGE.
  const Case cases[] = {
      {"grant option only", B(10), 50045, "", "USAGE"},
      {"empty", 0, 50045, "", "USAGE"},
      {"full set", 0x3FFFBFF, 50045, "", "ALL PRIVILEGES"},
      {"full set with grant option", 0x3FFFBFF | B(10), 50045, "", "ALL PRIVILEGES"},
      {"columns", B(0) | B(2), 50045, "c1", "SELECT (c1), UPDATE (c1)"},
      {"view order", B(21) | B(22), 50045, "", "CREATE VIEW, SHOW VIEW"},
      {"event on 5.0", B(26), 50045, "", ""},
      {"event on 5.1.6", B(0) | B(26), 50106, "", "SELECT, EVENT"},
      {"routine bits not on 4.1", B(1) | B(23), 40100, "", "INSERT"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrivilegesToText(c.Set, c.Version, c.Columns), c.Text) << c.Name;
}

TEST(MySQLPrivileges, GrantTarget) {
  struct Case {
    const char* Object;
    const char* Target;
    const char* Columns;
  };
  // Plain names stay bare and names with blanks are quoted. A dot inside back-quotes does not
  // split the name, so the last case has two parts and no column list.
  const Case cases[] = {
      {"*.*", "*.*", ""},
      {"shop.*", "shop.*", ""},
      {"shop.orders", "shop.orders", ""},
      {"shop.orders.total", "shop.orders", "total"},
      {"my shop.my table", "`my shop`.`my table`", ""},
      {"`a.b`.t", "`a.b`.t", ""},
  };
  for (const Case& c : cases) {
    std::string target, columns;
    MyGrantTarget(c.Object, 50045, target, columns);
    EXPECT_EQ(target, c.Target) << c.Object;
    EXPECT_EQ(columns, c.Columns) << c.Object;
  }
}

TEST(MySQLPrivileges, GrantTextQuotesTargetAndEscapesAccount) {
  TMyHost host;
  TMyUser* user = host.Users().Add();
  user->SetName("o'neil");
  user->SetHost("%");
  // The three-part name must end up as a target plus a column list. The expected text quotes the
  // reserved word select and the plain shop beside it, and doubles the back-quote inside the
  // column name. Bit 10 appears as WITH GRANT OPTION after the account, not among the privileges.
  TMyGrant* g = user->Grants().FindOrAdd("shop.select.col`x", 9);
  g->Privileges = B(0) | B(10);
  user->Grants().MaxQueriesPerHour = 5;
  EXPECT_EQ(user->Grants().GetSQL(),
            "GRANT SELECT (`col``x`) ON `shop`.`select` TO 'o\\'neil'@'%' WITH GRANT OPTION MAX_QUERIES_PER_HOUR 5;");
  // An account without any grants still gives a complete statement, USAGE on everything.
  TMyUser* empty = host.Users().Add();
  empty->SetName("u");
  empty->SetHost("h");
  EXPECT_EQ(empty->Grants().GetSQL(), "GRANT USAGE ON *.* TO 'u'@'h';");
}

TEST(MySQLPrivileges, RowReaders) {
  // Rows of the grant tables through a tiny dataset.
  struct Row : TDataSet {
    // Makes one field per name and value pair. Moving and reopening do nothing and Eof stays
    // false, so this stands for a single current row and must not be put through a loop that waits
    // for the end.
    explicit Row(std::vector<std::pair<std::string, std::string>> cols) {
      for (auto& [n, v] : cols) {
        TFieldDef d;
        d.Name = n;
        AddField(d).SetValue(Variant(v));
      }
    }
    void Open() override {}
    void Close() override {}
    bool Active() const override { return true; }
    void First() override {}
    void Next() override {}
    bool Eof() const override { return false; }
  };
  TMyHost host;
  TMyUser* user = host.Users().Add();
  // Two of the four columns must leave no bit: Insert_priv because it holds N, Event_priv because
  // version 50045 does not read it.
  Row global({{"Select_priv", "y"}, {"Insert_priv", "N"}, {"Event_priv", "Y"}, {"max_questions", "7"}});
  user->Grants().ReadGlobalRow(global, 50045);
  EXPECT_EQ(user->Grants().FindOrAdd("*.*", 0)->Privileges, B(0)) << "small y counts; EVENT not read on 5.0";
  EXPECT_EQ(user->Grants().MaxQueriesPerHour, 7);
  // The list must give exactly bits 0, 10 and 13; the second select adds no further bit.
  Row table({{"Db", "shop"}, {"Table_name", "t"}, {"Table_priv", "Select, Grant,select ,Alter"}});
  user->Grants().ReadTableRow(table, 50045);
  EXPECT_EQ(user->Grants().FindOrAdd("shop.t", 2)->Privileges, B(0) | B(10) | B(13)) << "words match exactly";
  Row routine(
      {{"Db", "shop"}, {"Routine_name", "f"}, {"Routine_type", "FUNCTION"}, {"Proc_priv", "Execute,Alter Routine"}});
  user->Grants().ReadRoutineRow(routine, 50045);
  // The routine type chooses the kind: FUNCTION must be stored under kind 4, and as a new entry at
  // the end of the list.
  EXPECT_EQ(user->Grants().IndexOf("shop.f", 4), user->Grants().Count() - 1);
  EXPECT_EQ(user->Grants().GetItem(user->Grants().Count() - 1)->Privileges, B(18) | B(24));
}

// ---------------------------------------------------------------------------------------
// Against the test server

// The debug log sent to a scratch file for one test; its text on request.
class TScratchLog {
 public:
  // The current log name is saved in the initialiser list, before the body redirects the log, so
  // that the destructor can put it back even when a test returns early on a failed assertion.
  TScratchLog() : FOld(TLog::FileName()), FPath(testenv::MakeTempDir("mycat-log") + "/debug.log") {
    TLog::SetFileName(FPath);
  }
  ~TScratchLog() { TLog::SetFileName(FOld); }
  // Closes the log before reading the file, so that the text is taken after the logger has
  // finished with it.
  std::string Text() const {
    TLog::Close();
    std::ifstream in(FPath);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

 private:
  std::string FOld, FPath;
};

class MySQLHostTest : public ::testing::Test {
 protected:
  // Without the service the test is skipped, or fails when the environment demands all services;
  // in both cases GoogleTest does not run the test body. The host is left unconnected on purpose,
  // since the first host test checks exactly that state.
  void SetUp() override {
    auto m = testenv::MariaDb();
    if (!m) {
      if (testenv::RequireAll()) FAIL() << "service mariadb is not running";
      GTEST_SKIP() << "service mariadb is not running: test skipped (run through ctest)";
    }
    M = *m;
    Host.SetHostName(M.Host);
    Host.SetPort(std::to_string(M.Port));
    Host.SetUserName(M.User);
    Host.SetPassword(M.Password);
  }
  testenv::MariaDbSettings M;
  TMyHost Host;
};

TEST_F(MySQLHostTest, DatabasesVariablesAndProcesses) {
  // The blank and the back-quote in the name make each later statement depend on correct quoting.
  const std::string name = "tv_mycat host`db x";
  ASSERT_FALSE(Host.GetConnected());
  Host.CreateDatabase(name, "utf8mb4", "utf8mb4_bin");
  EXPECT_FALSE(Host.GetConnected()) << "a host connected for the step disconnects again";
  TStringList names;
  Host.GetDatabaseNames(names);
  EXPECT_GE(names.IndexOf(name), 0);
  EXPECT_FALSE(Host.GetConnected());

  ASSERT_TRUE(Host.Connect());
  EXPECT_GE(Host.GetServerVersion(), 100000);
  Host.Variables().Refresh();
  TMyVariable* version = Host.Variables().FindByName("version");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->IsStatus, 0);
  TMyVariable* uptime = Host.Variables().FindByName("Uptime");
  ASSERT_NE(uptime, nullptr);
  EXPECT_EQ(uptime->IsStatus, 1);
  // The process list contains the very statement that reads it, so finding PROCESSLIST in some
  // Info field proves that rows and their texts arrive.
  Host.Processes().Refresh();
  bool own = false;
  for (int i = 0; i < Host.Processes().Count(); ++i)
    own |= Host.Processes().GetItem(i)->Info.find("PROCESSLIST") != std::string::npos;
  EXPECT_TRUE(own);

  THostQueryRecord rec;
  ASSERT_TRUE(OpenHostQuery(
      &Host,
      "SELECT DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = " + MySQLStringLiteral(name),
      rec));
  EXPECT_EQ(rec.Query->Fields(0).AsString(), "utf8mb4_bin");
  CloseHostQuery(&Host, rec);
  Host.ExecuteSQL("DROP DATABASE " + QuoteWithFormat("`%s`", name));
  Host.Disconnect();
  try {
    OpenHostQuery(&Host, "SELECT 1", rec);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "Host '" + M.Host + "' is not assigned or not opened.");
  }
}

TEST_F(MySQLHostTest, AccountsAreCreatedGrantedAndReadBack) {
  const std::string login = "tv_mycat'u";
  // Holds an apostrophe, a backslash and a double quote, the characters that would end or alter a
  // quoted literal if they were not escaped.
  const std::string password = "pa'ss\\wo\"rd";
  const std::string dbName = "tv_mycat grants";
  TScratchLog log;
  ASSERT_TRUE(Host.Connect());
  // Removes what an interrupted earlier run may have left, as creating an existing account would
  // fail.
  Host.ExecuteSQL("DROP USER IF EXISTS 'tv_mycat\\'u'@'127.0.0.1'");
  Host.ExecuteSQL("CREATE DATABASE IF NOT EXISTS `" + dbName + "`");
  Host.ExecuteSQL("CREATE TABLE IF NOT EXISTS `" + dbName + "`.`order` (id INT, total INT)");

  TMyUser* user = Host.Users().Add();
  user->SetName(login);
  user->SetHost("127.0.0.1");
  user->Password = password;
  ASSERT_TRUE(user->IsNew());
  // Bits 0 and 1 ask for SELECT and INSERT on the whole table, bit 2 below for UPDATE on the
  // column total alone. Table and column grants are separate entries with kinds 2 and 9.
  TMyGrant* g = user->Grants().FindOrAdd(dbName + ".order", 2);
  g->ToGrant = B(0) | B(1);
  TMyGrant* c = user->Grants().FindOrAdd(dbName + ".order.total", 9);
  c->ToGrant = B(2);
  user->Apply();
  EXPECT_FALSE(user->IsNew());

  // The new account logs in with its password.
  TMyConnection conn;
  conn.Server = M.Host;
  conn.Port = M.Port;
  conn.Username = login;
  conn.Password = password;
  ASSERT_NO_THROW(conn.Connect());
  conn.ExecSQL("SELECT id FROM `" + dbName + "`.`order`");
  conn.Disconnect();

  // From here on the account is looked up again in the refreshed list instead of using the pointer
  // from before the refresh.
  Host.Users().Refresh();
  TMyUser* read = Host.Users().Find(login, "127.0.0.1");
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(read->IsNew());
  const int t = read->Grants().IndexOf(dbName + ".order", 2);
  ASSERT_GE(t, 0);
  EXPECT_EQ(read->Grants().GetItem(t)->Privileges, B(0) | B(1));
  const int col = read->Grants().IndexOf(dbName + ".order.total", 9);
  ASSERT_GE(col, 0);
  EXPECT_EQ(read->Grants().GetItem(col)->Privileges, B(2));

  // Revoke, then read the one account again.
  read->Grants().GetItem(t)->ToRevoke = B(1);
  read->Apply();
  read->RefreshGrants();
  EXPECT_EQ(read->Grants().GetItem(read->Grants().IndexOf(dbName + ".order", 2))->Privileges, B(0));

  Host.ExecuteSQL("DROP USER 'tv_mycat\\'u'@'127.0.0.1'");
  Host.ExecuteSQL("DROP DATABASE `" + dbName + "`");
  const std::string logged = log.Text();
  EXPECT_EQ(logged.find("GRANT"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("pa'ss"), std::string::npos) << logged;
}

TEST_F(MySQLHostTest, PasswordNeverReachesAnErrorMessage) {
  TScratchLog log;
  ASSERT_TRUE(Host.Connect());
  TMyUser* user = Host.Users().Add();
  user->SetName("tv_mycat_nouser");
  user->SetHost("127.0.0.1");
  user->Password = "Top-Secret-77";
  // Marking the account as not new makes Apply pass over CREATE USER and go on to the grant, which
  // is the statement meant to fail while a password is set.
  user->SetNew(false);
  // A grant on a routine of a database that does not exist fails on the server.
  TMyGrant* g = user->Grants().FindOrAdd("tv_mycat_missing_db.missing_proc", 3);
  g->ToGrant = B(18);
  try {
    user->Apply();
    FAIL() << "the grant should fail";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()).find("Top-Secret-77"), std::string::npos) << e.what();
  }
  Host.ExecuteSQL("DROP USER IF EXISTS 'tv_mycat_nouser'@'127.0.0.1'");
  const std::string logged = log.Text();
  EXPECT_EQ(logged.find("Top-Secret-77"), std::string::npos) << "nor the debug log: " << logged;
  EXPECT_EQ(logged.find("GRANT"), std::string::npos) << logged;
}

// The server refuses statements that hold a password: its message keeps its own words, with
// their apostrophes, and loses the password and the quoted names, whatever quotes and
// backslashes the statement holds.
TEST_F(MySQLHostTest, ARefusedPasswordStatementKeepsTheServersWords) {
  ASSERT_TRUE(Host.Connect());
  struct Case {
    const char* statement;
    const char* shown;  // the end of the message
  };
  // The statements vary the quoting styles: doubled quotes, backslashes, double-quoted literals
  // and plain words after the literal. Names the server quotes turn into '***', while the
  // apostrophe in Can't must survive.
  const Case cases[] = {
      {"SET PASSWORD FOR 'tv_nosuch'@'localhost' = PASSWORD('s3cr3t''s \\\\ \"q\"')",
       "error 1133: Can't find any matching row in the user table"},
      {"SET PASSWORD FOR 'tv_nosuch'@'localhost' = PASSWORD(\"s3cr3t\\\"s\")",
       "error 1133: Can't find any matching row in the user table"},
      {"SET PASSWORD FOR 'tv_nosuch'@'localhost' = 's3cr3t'",
       "error 1133: Can't find any matching row in the user table"},
      {"GRANT SELECT ON tv_nosuchdb.t TO 'tv_nosuch'@'h' IDENTIFIED BY 's3cr3t'",
       "error 1146: Table '***' doesn't exist"},
      {"ALTER USER 'tv_no\\\\body'@'h' IDENTIFIED BY 's3cr3t'",
       "error 1396: Operation ALTER USER failed for '***'@'***'"},
      {"ALTER USER 'tv_o''brien'@'h', 'tv_nobody\\\\'@'h' IDENTIFIED BY 's3cr3t'",
       "error 1396: Operation ALTER USER failed for '***'@'***','***'@'***'"},
      {"CREATE USER \"tv_it's\"@'h' IDENTIFIED BY 's3cr3t' junk", "to use near 'junk' at line 1"},
      {"SET PASSWORD FOR 'tv_nosuch'@'localhost' = PASSWORD('s3cr3t', 'x')", "to use near ' '***')' at line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    try {
      Host.ExecuteSQL(c.statement);
      ADD_FAILURE() << "the server took it";
    } catch (const Exception& e) {
      const std::string message = e.what();
      const std::string shown = c.shown;
      // Compares only the end of the message. The min keeps the start position valid when the
      // message is shorter than the expected text, which then simply fails the comparison.
      EXPECT_EQ(message.substr(message.size() - std::min(message.size(), shown.size())), shown) << message;
      EXPECT_EQ(message.find("s3cr3t"), std::string::npos) << message;
    }
  }
}
