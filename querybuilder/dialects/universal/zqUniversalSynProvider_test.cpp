/*
 * Checks how the universal syntax provider settles on one database server and then answers with
 * that server's rules. The choice is made when DetectServer, LoadMetadataObjects or
 * GetDatabasesList runs; before that the provider shows its SQL Server defaults. The metadata
 * provider behind it is either scripted with fixed answers or a live ODBC connection. The
 * catalogue tests then look in the container for the objects that the load brought in.
 */
#include "zqUniversalSynProvider.h"

#include <gtest/gtest.h>

#include "zqDialectTestFixture.h"
#include "zqMetadataContainer.h"
#include "zqOdbcMetadataProvider.h"
#include "zqOdbcTestSupport.h"
#include "zqScriptedProvider.h"

using ST = TzqUniversalSyntaxServerType;

namespace {
// Tests declare the metadata provider before the fixture, so it is destroyed after the fixture
// that was given its pointer.
struct Fixture : TzqDialectCatalogueContext<TzqUniversalSyntaxProvider> {
  explicit Fixture(TzqBaseMetadataProvider* m) : TzqDialectCatalogueContext(m) {}
  void Load() {
    // A name without parts: the load is not narrowed to a named database or schema.
    auto none = NewNode<TSQLQualifiedName>(&Ctx);
    Provider.LoadMetadataObjects(Ctx, *Container, nullptr, none.get());
  }
  bool Has(const std::string& name) {
    for (int i = 0; i < Container->GetCount(); ++i)
      if (Container->GetItem(i)->GetObjectName() == name) return true;
    return false;
  }
};
}  // namespace

TEST(TzqUniversalSyntaxProvider, Defaults) {
  TzqUniversalSyntaxProvider p;
  EXPECT_EQ(p.PreferredServer(), ST::ustMSSQL);
  EXPECT_TRUE(p.AutoDetectServer);
  EXPECT_EQ(p.GetQuoteBegin(), "[");
  EXPECT_EQ(p.GetQuoteEnd(), "]");
  EXPECT_EQ(p.GetIdentCaseSens(), icsNonSensitive);
  EXPECT_EQ(p.GetDescription(), "Universal Syntax");
  EXPECT_FALSE(p.IsTypeWithoutLength("varchar"));
  EXPECT_TRUE(p.RequiresAsForExpressionAlias());
  TStringList ops;
  p.GetUnionOperators(ops);
  EXPECT_EQ(ops.ToVector(), std::vector<std::string>({"Union", "Union All", "Except", "Intersect"}));
  // The unknown server has a descriptor of its own, so the lookup does not fall back to the
  // preferred one.
  EXPECT_EQ(p.FindServerDescriptorByServerType(ST::ustUnknown).ServerType(), ST::ustUnknown);
  // The preferred server changes nothing until the next server choice.
  p.SetPreferredServer(ST::ustMySQL);
  EXPECT_EQ(p.GetQuoteBegin(), "[");
  TzqSQLContext ctx;
  ctx.SetSyntaxProvider(&p);
  TzqBaseSQLContext& base = ctx;
  (void)base;
  // With detection off, the next load takes the preferred server instead of probing for one.
  p.AutoDetectServer = false;
  TScriptedProvider m;
  ctx.SetMetadataProvider(&m);
  TzqMetadataContainer c(nullptr, &ctx);
  // The server is chosen before the load fails, so the checks below already see the MySQL rules
  // although the call threw.
  EXPECT_THROW(p.LoadMetadataObjects(ctx, c, nullptr, nullptr), Exception);  // MySQL routines cannot run: base raises
  EXPECT_EQ(p.GetQuoteBegin(), "`");
  EXPECT_FALSE(p.SupportsSchemas());
  // m is declared after ctx and is destroyed before it; clearing the pointers keeps ctx from
  // holding one to a dead object.
  ctx.SetMetadataProvider(nullptr);
  ctx.SetSyntaxProvider(nullptr);
}

TEST(TzqUniversalSyntaxProvider, DetectionOrderAndFallback) {
  TScriptedProvider m;
  Fixture fx(&m);
  // A provider that cannot execute SQL is sent no probe, and the default descriptor stays.
  m.ExecuteSQL = false;
  fx.Provider.DetectServer(fx.Ctx);
  EXPECT_TRUE(m.Sent.empty());
  EXPECT_EQ(fx.Provider.CurrentDescriptor().ServerType(), ST::ustMSSQL);
  m.ExecuteSQL = true;
  // The only query with an answer; getting it settles the choice on ustInterbase, not on
  // ustFirebird.
  m.Answer("select * from rdb$relations", {"x"});
  fx.Provider.DetectServer(fx.Ctx);
  EXPECT_EQ(fx.Provider.CurrentDescriptor().ServerType(), ST::ustInterbase);
  // With no probe answered the result is ustUnknown: the ustInterbase found before is not kept.
  m.Results.clear();
  fx.Provider.DetectServer(fx.Ctx);
  EXPECT_EQ(fx.Provider.CurrentDescriptor().ServerType(), ST::ustUnknown);
  fx.Provider.AutoDetectServer = false;
  fx.Provider.SetPreferredServer(ST::ustFirebird);
  // Listing databases makes the server choice too. The temporary list lives until the end of this
  // statement, long enough for the call.
  fx.Provider.GetDatabasesList(fx.Ctx, *std::make_unique<TSQLQualifiedNamesList>(&fx.Ctx));
  EXPECT_EQ(fx.Provider.CurrentDescriptor().ServerType(), ST::ustFirebird);
}

TEST(TzqUniversalSyntaxProvider, DetectsSQLite) {
  const std::string file = testenv::MakeTempDir("qbuni") + "/u.db";
  {
    // The inner block closes this connection before the provider under test opens the same file.
    odbctest::Conn c(odbctest::SqliteConnStr(file));
    c.Exec("create table lite_items (id integer)");
  }
  TzqOdbcMetadataProvider m(odbctest::SqliteConnStr(file));
  Fixture fx(&m);
  fx.Load();
  EXPECT_EQ(fx.Provider.CurrentDescriptor().ServerType(), ST::ustSQLite);
  EXPECT_TRUE(fx.Has("lite_items"));
  EXPECT_FALSE(fx.Provider.SupportsSchemas());
}

TEST(TzqUniversalSyntaxProvider, DetectsMariaDb) {
  TV_REQUIRE_SERVICE("mariadb");
  auto conn = odbctest::MariaDbConnStr();
  ASSERT_TRUE(conn);
  {
    odbctest::Conn c(*conn);
    // "if not exists" here and below lets the test run again on a server that still has the
    // objects.
    c.Exec("create database if not exists qbuni");
    c.Exec("create table if not exists qbuni.maria_items (id int)");
  }
  // This connection names qbuni as its database, which is where maria_items was created.
  TzqOdbcMetadataProvider m(*odbctest::MariaDbConnStr("qbuni"));
  Fixture fx(&m);
  fx.Load();
  EXPECT_EQ(fx.Provider.CurrentDescriptor().ServerType(), ST::ustMySQL);
  EXPECT_EQ(fx.Provider.GetQuoteBegin(), "`");
  EXPECT_TRUE(fx.Has("maria_items"));
}

TEST(TzqUniversalSyntaxProvider, DetectsPostgreSQL) {
  TV_REQUIRE_SERVICE("postgres");
  auto conn = odbctest::PostgresConnStr();
  ASSERT_TRUE(conn);
  {
    odbctest::Conn c(*conn);
    c.Exec("create table if not exists pg_uni_items (id int)");
  }
  TzqOdbcMetadataProvider m(*conn);
  Fixture fx(&m);
  fx.Load();
  EXPECT_EQ(fx.Provider.CurrentDescriptor().ServerType(), ST::ustPostgreSQL);
  // PostgreSQL folds unquoted names to lower case, hence a rule that differs from the provider's
  // default.
  EXPECT_EQ(fx.Provider.GetIdentCaseSens(), icsSensitiveLowerCase);
  EXPECT_TRUE(fx.Has("pg_uni_items"));
  EXPECT_GT(fx.Container->DefaultSchemas().GetCount(), 0);
}

TEST(TzqUniversalSyntaxProvider, SqlServerCatalogueThroughTheDescriptor) {
  TScriptedProvider m;
  Fixture fx(&m);
  // The answer that identifies the server; the later ones feed the catalogue load.
  m.Answer("exec sp_server_info 1", {"attribute_id", "attribute_name", "attribute_value"},
           {{Variant(1), Variant("DBMS_NAME"), Variant("Microsoft SQL Server")}});
  m.Readable = {"INFORMATION_SCHEMA.TABLES"};
  // This answer and the next supply "shop" and "dbo", the database and schema that complete a
  // one-part name at the end of the test.
  m.Answer("select distinct cast(TABLE_CATALOG as varchar(255)) as CATALOG_NAME from INFORMATION_SCHEMA.TABLES",
           {"CATALOG_NAME"}, {{Variant("shop")}});
  m.Answer("select cast(USER_NAME() as varchar(255)) as user_name", {"user_name"}, {{Variant("dbo")}});
  // One row for each outcome: an ordinary table, an object that is system by its schema, and one
  // that is system by its type.
  m.Answer("exec dbo.sp_tables", {"TABLE_QUALIFIER", "TABLE_OWNER", "TABLE_NAME", "TABLE_TYPE"},
           {{Variant("shop"), Variant("dbo"), Variant("Orders"), Variant("TABLE")},
            {Variant("shop"), Variant("sys"), Variant("objects"), Variant("VIEW")},
            {Variant("shop"), Variant("dbo"), Variant("v"), Variant("SYSTEM VIEW")}});
  fx.Load();
  EXPECT_EQ(fx.Provider.CurrentDescriptor().ServerType(), ST::ustMSSQL);
  ASSERT_EQ(fx.Container->GetCount(), 3);
  EXPECT_FALSE(fx.Container->GetItem(0)->System);
  EXPECT_TRUE(fx.Container->GetItem(1)->System);  // schema sys, written "[sys]" in the system list
  EXPECT_TRUE(fx.Container->GetItem(2)->System);
  EXPECT_EQ(fx.Container->GetItem(1)->Kind(), TzqObjectKind::View);
  // A one-part name completes from the default database and schema.
  auto name = fx.Ctx.ParseObjectName("[Orders]");
  ASSERT_TRUE(name);
  EXPECT_EQ(fx.Container->FindObject(*name), fx.Container->GetItem(0));
  // The stored name has all three parts, and none of them needs brackets when printed.
  EXPECT_EQ(TastNode::BuildSQLText(&fx.Container->GetItem(0)->FullName(), fx.Ctx.SQLBuilder()), "shop.dbo.Orders");
}
