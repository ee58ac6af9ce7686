#include "mymeta.h"

#include <gtest/gtest.h>

#include "DataSet.h"
#include "MySQLDatabase.h"
#include "MySqlRefreshCollectionProvider.h"
#include "StringList.h"
#include "TestEnv.h"

namespace {

TEST(MySqlDatabase, FreshObject) {
  TMySqlDatabase db;
  EXPECT_EQ(db.Port, "3306");
  EXPECT_EQ(db.GetSSHPort(), "22");
  EXPECT_EQ(db.GetSSHHost(), "");
  EXPECT_EQ(db.ServerKind, ServerKind::MySQL);
  db.SetSSHPort("");
  db.Inner().SSHPort = 2222;
  db.ApplySettings();
  EXPECT_EQ(db.Inner().SSHPort, 2222) << "an empty SSH port leaves the inner one";
  db.SetSSHPort("22x");
  EXPECT_THROW(db.ApplySettings(), EConvertError);
}

TEST(MySqlDatabase, TypeTranslation) {
  EXPECT_EQ(MyTypeToSQLFieldType(TMyFieldType::myftYear), TSQLFieldType::sqlftInteger);
  EXPECT_EQ(MyTypeToSQLFieldType(TMyFieldType::myftEnum), TSQLFieldType::sqlftChar);
  EXPECT_EQ(MyTypeToSQLFieldType(TMyFieldType::myftMediumText), TSQLFieldType::sqlftLongvarchar);
  EXPECT_EQ(MyTypeToSQLFieldType(TMyFieldType::myftTinyBlob), TSQLFieldType::sqlftLongvarbinary);
}

TEST(MySqlDatabase, ConnectListCreateAndRead) {
  TV_REQUIRE_SERVICE("mariadb");
  auto m = testenv::MariaDb();
  const std::string name = "tv_mymeta_db";
  TMySqlDatabase db;
  db.Host = m->Host;
  db.Port = std::to_string(m->Port);
  db.Login = m->User;
  db.Password = m->Password;
  db.SetName(name);
  {
    TMySqlDatabase admin;
    db.CopyConnectionTo(&admin);
    EXPECT_EQ(admin.Host, db.Host);
    admin.SetName("");
    ASSERT_TRUE(admin.Connect());
    admin.OpenQuery("DROP DATABASE IF EXISTS " + name, 0);
  }
  db.CreateDatabase();
  TStringList names;
  db.GetDatabaseNames(names);
  EXPECT_GE(names.IndexOf(name), 0);
  ASSERT_TRUE(db.Connect());
  EXPECT_GT(db.GetServerVersion(), 50000);
  auto exec = db.CreateQuery("CREATE TABLE t (y YEAR, e ENUM('a','b') NOT NULL, n INT AUTO_INCREMENT PRIMARY KEY)", 0);
  static_cast<TMyQuery*>(exec.get())->Execute();
  TDataSet* q = db.OpenQuery("SELECT 41 + 1", 0);
  ASSERT_FALSE(q->Eof());
  EXPECT_EQ(q->Fields(0).AsString(), "42");

  db.Tables().Refresh();
  ASSERT_EQ(db.Tables().Count(), 1);
  TCoreTable* t = db.Tables()[0];
  EXPECT_EQ(t->Name, "t");
  t->Fields().Refresh();
  ASSERT_EQ(t->Fields().Count(), 3);
  EXPECT_EQ(t->Fields()[0]->FieldType, TSQLFieldType::sqlftInteger);
  EXPECT_EQ(t->Fields()[1]->FieldType, TSQLFieldType::sqlftChar);
  EXPECT_TRUE(t->Fields()[1]->NotNull);
  EXPECT_TRUE(t->Fields()[2]->AutoIncrement);
  t->Indexes().Refresh();
  EXPECT_EQ(t->Indexes().Count(), 0) << "indexes are not read";
  db.OpenQuery("DROP DATABASE " + name, 0);
}

}  // namespace
