/*
 * Runs the ODBC metadata provider against live SQLite, MariaDB and PostgreSQL databases. Each
 * catalogue test builds its tables over a separate connection, registers the provider with the
 * fixture's context, probes which server it talks to, and then loads objects into the fixture's
 * container and looks them up there. Relations are loaded after the objects they belong to. The
 * provider is declared after the fixture and so is destroyed first, which is why these tests end
 * by taking it out of the context. One further test checks the error text of a failing query.
 */
#include "zqOdbcMetadataProvider.h"

#include <gtest/gtest.h>

#include "OdbcTestSupport.h"
#include "zqLoadMetadataHelpers.h"
#include "zqMetadataTestSupport.h"

namespace {
// Sorted, so that the expected lists don't depend on the order in which the catalogue returned the
// objects.
std::vector<std::string> Names(TMetaFixture& fx) {
  std::vector<std::string> out;
  for (int i = 0; i < fx.Container->GetCount(); ++i)
    out.push_back(TastNode::BuildSQLText(&fx.Container->GetItem(i)->FullName(), fx.Ctx.SQLBuilderUnquoted()));
  std::sort(out.begin(), out.end());
  return out;
}

// The tests take 2 as the answer of a dialect that recognises the server; for the others they ask
// only for something other than 2.
struct ProbeAnswers {
  int SQLite, MySQL, PostgreSQL;
};
ProbeAnswers Probe(TzqBaseMetadataProvider& m) {
  return {SQLiteIsSupportConnectedServer(&m), MySQLIsSupportConnectedServer(&m), PostgreSQLIsSupportConnectedServer(&m)};
}
}  // namespace

TEST(OdbcMetadataProvider, SQLiteCatalogueAndFields) {
  const std::string file = testenv::MakeTempDir("qbmeta") + "/cat.db";
  {
    // The inner scope ends the setup connection before the provider opens the same file.
    odbctest::Conn c(odbctest::SqliteConnStr(file));
    c.Exec("create table items (id integer not null primary key, name varchar(40))");
    c.Exec("create view cheap as select id from items");
  }
  TMetaFixture fx;
  TzqOdbcMetadataProvider m(odbctest::SqliteConnStr(file));
  fx.Ctx.SetMetadataProvider(&m);
  const ProbeAnswers p = Probe(m);
  EXPECT_EQ(p.SQLite, 2);
  EXPECT_NE(p.MySQL, 2);
  EXPECT_NE(p.PostgreSQL, 2);
  // A name with no parts: the load is given no database.
  auto noDb = NewNode<TSQLQualifiedName>(&fx.Ctx);
  ASSERT_TRUE(SQLiteLoadMetadataObjects(fx.Ctx, *fx.Container, nullptr, noDb.get()));
  EXPECT_EQ(Names(fx), (std::vector<std::string>{"cheap", "items"}));
  TzqMetadataObject* items = fx.Container->FindObject(*fx.Name("items"));
  ASSERT_NE(items, nullptr);
  items->EnsureFieldsLoaded();
  ASSERT_EQ(items->GetFields().GetCount(), 2);
  EXPECT_EQ(items->GetFields().GetField(1)->GetNameStrNotQuoted(), "name");
  // The container document keeps what was read.
  TzqMetadataContainer copy(nullptr, &fx.Ctx);
  // Sends the container through its XML into a second one; only the number of objects is compared.
  copy.SetXML(fx.Container->GetXML());
  EXPECT_EQ(copy.GetCount(), 2);
  fx.Ctx.SetMetadataProvider(nullptr);
}

TEST(OdbcMetadataProvider, FailingQueryNamesTheStatement) {
  const std::string file = testenv::MakeTempDir("qbmeta") + "/empty.db";
  TzqOdbcMetadataProvider m(odbctest::SqliteConnStr(file));
  try {
    m.OpenQuery("select * from no_such_table");
    FAIL();
  } catch (const EzqQueryBuilderError& e) {
    // rfind from position 0 can match only at the start, so this is a prefix test: the driver's
    // own message after the last \r may be anything.
    EXPECT_EQ(std::string(e.what()).rfind("Error executing query:\rselect * from no_such_table\rMessage:\r", 0), 0u)
        << e.what();
  }
}

TEST(OdbcMetadataProvider, MariaDbDatabaseNamesAreValues) {
  TV_REQUIRE_SERVICE("mariadb");
  auto conn = odbctest::MariaDbConnStr();
  ASSERT_TRUE(conn);
  {
    odbctest::Conn c(*conn);
    // As a LIKE pattern, qbm_my_db would also match qbmXmy_db, since an underscore stands for any
    // one character. The third name holds an apostrophe and a backslash, which both have a meaning
    // inside a MySQL string literal.
    for (const char* db : {"qbm_my_db", "qbmXmy_db", "qbm_o'q\\b"}) {
      // Between backticks the apostrophe and the backslash are ordinary characters.
      const std::string q = std::string("`") + db + "`";
      c.Exec("drop database if exists " + q);
      c.Exec("create database " + q);
    }
    // The engine is named because InnoDB keeps foreign keys, which the relation load below has to
    // find.
    c.Exec("create table qbm_my_db.parent (id int primary key) engine=InnoDB");
    c.Exec("create table qbm_my_db.child (id int primary key, parent_id int, "
           "foreign key (parent_id) references parent(id)) engine=InnoDB");
    c.Exec("create table qbmXmy_db.stranger (id int)");
    c.Exec("create table `qbm_o'q\\b`.odd (id int)");
  }
  TMetaFixture fx;
  TzqOdbcMetadataProvider m(*conn);
  fx.Ctx.SetMetadataProvider(&m);
  const ProbeAnswers p = Probe(m);
  EXPECT_EQ(p.MySQL, 2);
  EXPECT_NE(p.SQLite, 2);
  EXPECT_NE(p.PostgreSQL, 2);
  EXPECT_GE(MySQLGetServerVersion(&m), 50000);

  auto db = NewNode<TSQLQualifiedName>(&fx.Ctx);
  db->AppendIdentifier("qbm_my_db", true);
  ASSERT_TRUE(MySQLLoadMetadataObjects(fx.Ctx, *fx.Container, nullptr, db.get()));
  // A pattern match on the database name would add qbmXmy_db.stranger to this list.
  EXPECT_EQ(Names(fx), (std::vector<std::string>{"qbm_my_db.child", "qbm_my_db.parent"}));
  ASSERT_TRUE(MySQLLoadMetadataRelations(fx.Ctx, *fx.Container, nullptr, db.get()));
  TzqMetadataObject* child = fx.Container->FindObjectByParts(*fx.Id("child", true), nullptr, db.get());
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->GetRelations().GetCount(), 1);
  // The relation sits on the table that holds the foreign key, and its ChildName is the table
  // referred to: here "parent", although the object is "child".
  EXPECT_EQ(child->GetRelations().GetRelation(0)->ChildName().Text(), "parent");

  // Emptied, so that the count below covers the second database alone.
  fx.Container->Clear();
  auto odd = NewNode<TSQLQualifiedName>(&fx.Ctx);
  odd->AppendIdentifier("qbm_o'q\\b", true);
  ASSERT_TRUE(MySQLLoadMetadataObjects(fx.Ctx, *fx.Container, nullptr, odd.get()));
  ASSERT_EQ(fx.Container->GetCount(), 1);
  EXPECT_EQ(fx.Container->GetItem(0)->GetObjectName(), "odd");
  fx.Ctx.SetMetadataProvider(nullptr);
}

TEST(OdbcMetadataProvider, PostgreSQLCatalogue) {
  TV_REQUIRE_SERVICE("postgres");
  auto conn = odbctest::PostgresConnStr();
  ASSERT_TRUE(conn);
  {
    odbctest::Conn c(*conn);
    c.Exec("drop schema if exists qbm cascade");
    c.Exec("create schema qbm");
    // PostgreSQL lets a foreign key refer only to columns under a unique constraint, so the pair
    // (id, code) needs one beside the primary key on id.
    c.Exec("create table qbm.parent (id int primary key, code int, unique (id, code))");
    // The column names differ on the two sides, so that swapped sides or a wrong order show in the
    // checks on the relation's fields.
    c.Exec("create table qbm.child (id int primary key, pid int, pcode int, "
           "foreign key (pid, pcode) references qbm.parent(id, code))");
    c.Exec("create view qbm.v as select id from qbm.child");
  }
  TMetaFixture fx;
  TzqOdbcMetadataProvider m(*conn);
  fx.Ctx.SetMetadataProvider(&m);
  const ProbeAnswers p = Probe(m);
  EXPECT_EQ(p.PostgreSQL, 2);
  EXPECT_NE(p.SQLite, 2);
  EXPECT_NE(p.MySQL, 2);
  // As the PostgreSQL dialect answers it: objects and keys carry the current database.
  fx.Container->SetDefaultDatabase(PostgreSQLGetDefaultDatabaseName(fx.Ctx).get());
  // The lookups below pass this database as part of the name, so an empty one would make them
  // meaningless.
  ASSERT_GT(fx.Container->DefaultDatabase().PartCount(), 0);
  ASSERT_TRUE(PostgreSQLLoadMetadataObjects(fx.Ctx, *fx.Container, nullptr, nullptr));
  auto qbm = fx.Id("qbm", true);
  auto table = fx.Id("child", true);
  TzqMetadataObject* child = fx.Container->FindObjectByParts(*table, qbm.get(), &fx.Container->DefaultDatabase());
  ASSERT_NE(child, nullptr);
  EXPECT_FALSE(child->System);
  TzqMetadataObject* view = fx.Container->FindObjectByParts(*fx.Id("v", true), qbm.get(), &fx.Container->DefaultDatabase());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Kind(), TzqObjectKind::View);
  // The load covers the server's own schema too; its tables must carry the System mark that
  // qbm.child lacks.
  TzqMetadataObject* pgClass =
      fx.Container->FindObjectByParts(*fx.Id("pg_class", true), fx.Id("pg_catalog", true).get(), &fx.Container->DefaultDatabase());
  ASSERT_NE(pgClass, nullptr);
  EXPECT_TRUE(pgClass->System);
  // The child pointer was found before this load and is read after it, so the load must add to the
  // objects in place and not replace them.
  ASSERT_TRUE(PostgreSQLLoadMetadataRelations(fx.Ctx, *fx.Container, nullptr, nullptr));
  ASSERT_EQ(child->GetRelations().GetCount(), 1);
  TzqMetadataRelation* r = child->GetRelations().GetRelation(0);
  EXPECT_EQ(r->ChildName().Text(), "parent");
  ASSERT_EQ(r->KeyFields().GetCount(), 2);
  // Key fields and child fields pair up by index: pid with id at 0, pcode with code at 1.
  EXPECT_EQ(fx.Text(r->KeyFields().GetItem(1)), "pcode");
  EXPECT_EQ(fx.Text(r->ChildFields().GetItem(1)), "code");
  fx.Ctx.SetMetadataProvider(nullptr);
}
