/*
 * Checks the SQL texts that the catalogue model of a MySQL database writes, and how its lists
 * behave, with and without a server. The first two tests work on objects built in memory, with the
 * server version assumed rather than read. The last two need a running MariaDB service: they
 * create databases of their own, read them back through the model and drop them at the end. The
 * trigger test goes full circle: it reads a table, writes a script from it, runs that script in a
 * second database and compares the two.
 */
#include "MySQLDatabase.h"

#include <gtest/gtest.h>

#include "MyConnection.h"
#include "MyEngine.h"
#include "StringList.h"
#include "TestEnv.h"

namespace {

TEST(MySQLUDFs, TextsAndChanges) {
  TMyCatalogDatabase db;
  db.AssumeServerVersion("10.11.6-MariaDB");
  TMyUDF* u = static_cast<TMyUDF*>(db.UDFs().Add());
  u->SetName("my fn");
  u->SetLibName("lib\"x\\.so");
  // Emptied here so that the DROP and CREATE pair expected below rests on the two changes made
  // after this line.
  u->ChangeList().Clear();
  // In the library name the quote and the backslash each get a backslash in front: lib"x\.so
  // becomes lib\"x\\.so.
  EXPECT_EQ(u->GetCreateSQL(), "CREATE FUNCTION my fn RETURNS STRING SONAME \"lib\\\"x\\\\.so\";");
  u->SetAggregate(true);
  u->SetReturns(TMyUDFResType::myrtInteger);
  EXPECT_EQ(u->GetCreateSQL(), "CREATE AGGREGATE FUNCTION my fn RETURNS INTEGER SONAME \"lib\\\"x\\\\.so\";");
  EXPECT_EQ(u->GetDropSQL(), "DROP FUNCTION `my fn`;");
  const std::string alter = u->GetAlterSQL();
  EXPECT_EQ(alter, "DROP FUNCTION `my fn`;\r\n" + u->GetCreateSQL());
  // never read from the server: nothing to restore
  EXPECT_FALSE(u->ChangeList().HasKind(mk::RestoreStatement));
  EXPECT_TRUE(db.GetModified());
  EXPECT_NE(db.GetAlterSQL().find("CREATE AGGREGATE FUNCTION"), std::string::npos);
}

TEST(MySQLDatabaseCatalogue, StatementsAndHostList) {
  TMyCatalogDatabase db;
  db.SetName("shop");
  db.ChangeList().Add(mk::Created, "shop");
  EXPECT_EQ(db.GetAlterSQL(), "CREATE DATABASE `shop`;");
  db.AssumeServerVersion("10.11.6-MariaDB");
  EXPECT_EQ(db.GetCreateSQL(), "CREATE DATABASE `shop`;");

  TMyRepository repo;
  auto* a = repo.MyDatabases().Add();
  a->SetHost("localhost");
  a->SetPort("3306");
  auto* b = repo.MyDatabases().Add();
  b->SetHost("localhost");
  b->SetPort("3307");
  auto* c = repo.MyDatabases().Add();
  c->SetHost("localhost");
  c->SetPort("3307");
  TStringList hosts;
  repo.MyDatabases().GetHostList(hosts, false);
  // Three entries give two hosts, because b and c share localhost:3307. With false the port 3306
  // is left out of the text; with true it is written.
  ASSERT_EQ(hosts.Count(), 2);
  EXPECT_EQ(hosts[0], "localhost");
  EXPECT_EQ(hosts[1], "localhost:3307");
  // The object slot carries the port number itself, cast to a pointer, so it must not be
  // dereferenced or freed.
  EXPECT_EQ(reinterpret_cast<intptr_t>(hosts.Objects(1)), 3307);
  repo.MyDatabases().GetHostList(hosts, true);
  EXPECT_EQ(hosts[0], "localhost:3306");
}

TEST(MySQLDatabaseCatalogue, FullReadOnTheServer) {
  auto m = testenv::MariaDb();
  if (!m) {
    if (testenv::RequireAll()) FAIL() << "service mariadb is not running";
    GTEST_SKIP() << "service mariadb is not running: test skipped (run through ctest)";
  }
  TMyCatalogDatabase db;
  db.SetHost(m->Host);
  db.SetPort(std::to_string(m->Port));
  db.SetLogin(m->User);
  db.SetPassword(m->Password);
  // The first connection names no database because tv_mydef_cat does not exist yet. The name is
  // set after Disconnect, and the second Connect then opens the new database.
  ASSERT_TRUE(db.Connect());
  db.ExecSQL("DROP DATABASE IF EXISTS tv_mydef_cat");
  db.ExecSQL("CREATE DATABASE tv_mydef_cat");
  db.Disconnect();
  db.SetName("tv_mydef_cat");
  ASSERT_TRUE(db.Connect());
  db.ExecuteScript("CREATE TABLE t (a INT);\nCREATE VIEW v AS SELECT a FROM t;\n");
  db.Refresh();
  EXPECT_EQ(db.UDFs().Count(), 0);
  EXPECT_EQ(db.Views().Count(), 1);
  EXPECT_GT(db.Collations().Count(), 0);
  // Reading the catalogue from the server must not count as a change to it.
  EXPECT_FALSE(db.GetModified());
  db.ExecSQL("DROP DATABASE tv_mydef_cat");
}

// Triggers read with their table follow its CREATE TABLE text as statements of their own
// and arrive in a fresh database through the script.
TEST(MySQLDatabaseCatalogue, TableTriggersFollowTheTableInTheScript) {
  auto m = testenv::MariaDb();
  if (!m) {
    if (testenv::RequireAll()) FAIL() << "service mariadb is not running";
    GTEST_SKIP() << "service mariadb is not running: test skipped (run through ctest)";
  }
  auto open = [&](TMyCatalogDatabase& db, const std::string& name) {
    db.SetHost(m->Host);
    db.SetPort(std::to_string(m->Port));
    db.SetLogin(m->User);
    db.SetPassword(m->Password);
    db.SetName(name);
    ASSERT_TRUE(db.Connect());
  };
  {
    TMyCatalogDatabase admin;
    open(admin, "");
    for (const char* n : {"tv_trg_src", "tv_trg_dst"}) {
      admin.ExecSQL(std::string("DROP DATABASE IF EXISTS ") + n);
      admin.ExecSQL(std::string("CREATE DATABASE ") + n);
    }
  }
  TMyCatalogDatabase src;
  open(src, "tv_trg_src");
  src.ExecSQL("CREATE TABLE `order lines` (id INT PRIMARY KEY, qty INT, note VARCHAR(20))");
  src.ExecSQL("CREATE TABLE audit (n INT)");
  src.ExecSQL("CREATE TRIGGER `double qty` BEFORE INSERT ON `order lines` FOR EACH ROW SET NEW.qty = NEW.qty * 2");
  src.ExecSQL(
      "CREATE TRIGGER counted AFTER INSERT ON `order lines` FOR EACH ROW BEGIN "
      "INSERT INTO audit VALUES (NEW.id); SET @n = 1; END");
  src.Tables().Refresh();
  TMyTable* t = src.MyTables().FindByName("order lines");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->GetTriggersCreateSQL().size(), 2u);

  const std::string tableText = t->GetCreateSQL();
  // The first semicolon ends CREATE TABLE, so the text before it is the table statement alone.
  const size_t end = tableText.find(";");
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(tableText.substr(0, end).find("TRIGGER"), std::string::npos) << "never inside CREATE TABLE: " << tableText;
  EXPECT_NE(tableText.find(";\r\n\r\nCREATE TRIGGER `double qty` BEFORE INSERT ON `order lines`"), std::string::npos)
      << tableText;

  TStringList lines;
  InitMyEngine().BuildDDLScript(src, lines, false, false, false, false, src.ServerVersion());
  const std::string script = lines.Text();
  EXPECT_NE(script.find("CREATE TRIGGER `counted` AFTER INSERT ON `order lines`"), std::string::npos) << script;

  TMyCatalogDatabase dst;
  open(dst, "tv_trg_dst");
  // The body of the trigger counted holds semicolons of its own, so the script must reach the
  // server with BEGIN to END as one statement.
  dst.ExecuteScript(script);
  dst.ExecSQL("INSERT INTO `order lines` VALUES (1, 5, 'x')");
  dst.Tables().Refresh();
  TMyTable* copy = dst.MyTables().FindByName("order lines");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetTriggersCreateSQL(), t->GetTriggersCreateSQL());
  // The inserted qty of 5 is doubled to 10 by the BEFORE trigger, and the AFTER trigger leaves one
  // row in audit.
  TMyQuery q(dst.Connection(), "SELECT (SELECT qty FROM `order lines` WHERE id = 1), (SELECT COUNT(*) FROM audit)");
  q.Open();
  EXPECT_EQ(q.Fields(0).AsString(), "10") << "the BEFORE trigger ran";
  EXPECT_EQ(q.Fields(1).AsString(), "1") << "the AFTER trigger ran";
  q.Close();
  dst.ExecSQL("DROP DATABASE tv_trg_dst");
  src.ExecSQL("DROP DATABASE tv_trg_src");
}

}  // namespace
