// The MySQL provider: its settings and server versions, what the versions allow, its lists
// and texts, and the catalogue it reads, from recorded answers and from the real MariaDB.
#include "zqMYSQLSynProvider.h"

#include <gtest/gtest.h>

#include "MYSQLScan.h"
#include "zqBaseScanner.h"
#include "zqDialectTestFixture.h"
#include "zqLoadMetadataHelpers.h"
#include "zqMetadataContainer.h"
#include "zqOdbcMetadataProvider.h"
#include "zqOdbcTestSupport.h"
#include "zqSQL92SynProvider.h"
#include "zqScriptedProvider.h"

namespace {
// Adds the steps the catalogue tests repeat to the context, container and provider that the base
// holds: load the catalogue, look an object up by name, put a table in by hand.
struct Fixture : TzqDialectCatalogueContext<TzqMYSQLSyntaxProvider> {
  explicit Fixture(TzqBaseMetadataProvider* m) : TzqDialectCatalogueContext(m) {}
  // An empty database name still passes a name node, one without parts, and not a null pointer.
  // The node is owned here and lives until the load returns.
  void Load(const std::string& database = "") {
    auto db = NewNode<TSQLQualifiedName>(&Ctx);
    if (!database.empty()) db->AppendIdentifier(database, true);
    Provider.LoadMetadataObjects(Ctx, *Container, nullptr, db.get());
  }
  // Compares the names exactly, case included, and gives the first match in container order, or
  // null when no object has that name.
  TzqMetadataObject* Find(const std::string& name) {
    for (int i = 0; i < Container->GetCount(); ++i)
      if (Container->GetItem(i)->GetObjectName() == name) return Container->GetItem(i);
    return nullptr;
  }
  // Builds the table outside the container and hands it over at the end. With an empty db the
  // object gets no database at all, which is what lets ShowColumnsSQL write a name without a
  // prefix.
  TzqMetadataObject* Add(const std::string& db, const std::string& name) {
    auto o = NewMetadataObject(TzqObjectKind::Table, Container.get(), &Ctx);
    auto d = NewNode<TSQLQualifiedName>(&Ctx);
    d->AppendIdentifier(db, true);
    if (!db.empty()) o->SetDatabase(d.get());
    auto n = NewNode<TastTokenIdentifier>(&Ctx, name, true);
    o->SetName(n.get());
    // The pointer is taken before the move, since the container owns the object afterwards and o
    // is then empty. It is good for as long as the container keeps the object.
    TzqMetadataObject* p = o.get();
    Container->AddObject(std::move(o));
    return p;
  }
};
}  // namespace

TEST(TzqMYSQLSyntaxProvider, Defaults) {
  TzqMYSQLSyntaxProvider p;
  EXPECT_EQ(p.GetServerVersion(), "5.02");
  EXPECT_EQ(p.ServerVersionNumber(), 50200);
  EXPECT_TRUE(p.AutoCalcServerVersion);
  EXPECT_FALSE(p.AnsiQuotes);
  EXPECT_FALSE(p.TryToSelectLinksViaDriver);
  EXPECT_FALSE(p.DenyIntoClause);
  EXPECT_EQ(p.GetIdentCaseSens(), icsNonSensitive);
  EXPECT_EQ(p.GetQuoteBegin(), "`");
  EXPECT_EQ(p.GetQuoteEnd(), "`");
  EXPECT_EQ(p.GetDescription(), "MySQL");
  EXPECT_TRUE(p.SupportsBooleanExpressions());
  EXPECT_FALSE(p.SupportsSchemas());
  EXPECT_FALSE(p.RequiresInnerKeyword());
  EXPECT_FALSE(p.SupportsUnionBrackets());
  EXPECT_FALSE(p.SupportsUnionBracketsInSubQueries());
  EXPECT_EQ(p.GetEmptyResultSQL("", "t"), "select * from t a where 0<>0 limit 0");
  EXPECT_EQ(p.GetEmptyResultSQL("a, b", "`x y`"), "select a, b from `x y` a where 0<>0 limit 0");
  EXPECT_FALSE(p.IsTypeWithoutLength("VarChar"));
  EXPECT_FALSE(p.IsTypeWithoutLength("binary"));
  EXPECT_TRUE(p.IsTypeWithoutLength("int"));
  EXPECT_TRUE(p.IsTypeWithoutLength("text"));

  TStringList ops;
  p.GetComparisonOperators(ops);
  EXPECT_EQ(ops.ToVector(), std::vector<std::string>({"=", "<=>", "<", "<=", ">", ">=", "<>", "!="}));
  // The context is declared after the provider and is detached from it at the end of the test,
  // while both still exist.
  TzqBaseSQLContext ctx;
  ctx.SetSyntaxProvider(&p);
  TSQLQualifiedNamesList names(&ctx);
  p.GetAggregateNamesWithoutDistinct(names);
  EXPECT_EQ(names.Count(), 10);
  p.GetBuiltinFunctionNames(names);
  EXPECT_EQ(names.Count(), 156);
  // Compares the first part of each name with regard to case, so this checks the exact spelling of
  // the list and not just that the function is known.
  auto has = [&](const char* n) {
    for (int i = 0; i < names.Count(); ++i)
      if (static_cast<TastToken*>(names.GetItem(i)->Part(0))->Text() == n) return true;
    return false;
  };
  EXPECT_TRUE(has("SubStr"));  // the list's "SibStr" names SUBSTR
  EXPECT_FALSE(has("SibStr"));
  ctx.SetSyntaxProvider(nullptr);
}

TEST(TzqMYSQLSyntaxProvider, VersionsTheirTextsAndWhatTheyAllow) {
  // Minor and patch each fill two decimal places from the left: a single digit counts as tens, a
  // written zero in front keeps its place. So 4.1 is 40000 + 1000 = 41000, 4.01 is 40000 + 100 =
  // 40100, and 10.11.6 is 100000 + 1100 + 60 = 101160. For the same reason 5.0.10 and 5.0.1 are
  // one number, 50010, and the shorter text is written back.
  struct V {
    const char* Text;
    int Number;
    const char* Written;
    bool Unions, Derived, DerivedInSubQueries;
  } cases[] = {
      {"5.02", 50200, "5.02", true, true, true},       {"4.0.18", 40018, "4.0.18", true, false, false},
      {"4.01", 40100, "4.01", true, false, true},      {"4.1", 41000, "4.1", true, true, true},
      {"3.23", 32300, "3.23", false, false, false},    {"4.1.1", 41010, "4.1.1", true, true, true},
      {"5.0.10", 50010, "5.0.1", true, true, true},    {"5.1.23", 51023, "5.1.23", true, true, true},
      {"5.01.05", 50105, "5.01.05", true, true, true}, {"10.11.6-MariaDB", 101160, "10.11.6", true, true, true},
  };
  TzqMYSQLSyntaxProvider p;
  for (const V& v : cases) {
    SCOPED_TRACE(v.Text);
    p.SetServerVersion(v.Text);
    EXPECT_EQ(p.ServerVersionNumber(), v.Number);
    EXPECT_EQ(p.GetServerVersion(), v.Written);
    EXPECT_EQ(MySQLParseServerVersion(p.GetServerVersion()), v.Number);  // each text reads back
    EXPECT_EQ(p.SupportsUnions(), v.Unions);
    EXPECT_EQ(p.SupportsUnionsInSubQueries(), v.Unions);
    EXPECT_EQ(p.SupportsDerivedTables(), v.Derived);
    EXPECT_EQ(p.SupportsDerivedTablesInSubQueries(), v.DerivedInSubQueries);
  }
  EXPECT_EQ(MySQLServerVersionText(40000), "4.0");

  // A change is signalled once; an equal number or a bad text changes nothing.
  int changes = 0;
  p.OnChangeNotification.Add(&changes, [&](void*) { ++changes; });
  p.SetServerVersion("4.1");
  // 4.1.0 gives 41000 again, the number already stored, so the counter must stay at one.
  p.SetServerVersion("4.1.0");
  EXPECT_EQ(changes, 1);
  // ADD_FAILURE is reached only when nothing is thrown. The try block is used in place of
  // EXPECT_THROW because the text of the message is checked too.
  try {
    p.SetServerVersion("abc");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "abc is invalid version value");
  }
  EXPECT_EQ(p.GetServerVersion(), "4.1");
  p.SetServerVersionText("5.1");  // the tools' way
  EXPECT_EQ(p.ServerVersionNumber(), 51000);
  // Removed under the key it was added with, before the counter that the callback writes to goes
  // out of scope.
  p.OnChangeNotification.Remove(&changes);
}

TEST(TzqMYSQLSyntaxProvider, AnsiQuotesChooseTheScannerAndAssignCopiesTheMySQLSettings) {
  TzqMYSQLSyntaxProvider p;
  EXPECT_TRUE(dynamic_cast<MYSQLScanner*>(p.CreateScanner().get()));
  p.AnsiQuotes = true;
  EXPECT_TRUE(dynamic_cast<MYSQLANSIScanner*>(p.CreateScanner().get()));
  // AnsiQuotes changes how text is scanned, not how names are written: the quote for output stays
  // the back quote.
  EXPECT_EQ(p.GetQuoteBegin(), "`");

  p.SetServerVersion("4.1");
  p.AutoCalcServerVersion = false;
  p.TryToSelectLinksViaDriver = true;
  p.DenyIntoClause = true;
  // Every setting of p differs from the default by now, so each check on q tells a copied value
  // from an untouched one. TryToSelectLinksViaDriver is true in p and stays false in q.
  TzqMYSQLSyntaxProvider q;
  q.Assign(p);
  EXPECT_EQ(q.GetServerVersion(), "4.1");
  EXPECT_TRUE(q.AnsiQuotes);
  EXPECT_FALSE(q.AutoCalcServerVersion);
  EXPECT_FALSE(q.TryToSelectLinksViaDriver);
  EXPECT_TRUE(q.DenyIntoClause);

  TzqSQL92SyntaxProvider other;
  // q took true from p, so the false seen after the second Assign can only come from this
  // provider, while the MySQL settings of q stay as they were.
  other.DenyIntoClause = false;
  q.Assign(other);  // the base settings only
  EXPECT_FALSE(q.DenyIntoClause);
  EXPECT_EQ(q.GetServerVersion(), "4.1");
  EXPECT_TRUE(q.AnsiQuotes);
}

TEST(TzqMYSQLSyntaxProvider, CatalogueFromRecordedAnswers) {
  TScriptedProvider m;
  Fixture fx(&m);
  // Offline no version is read: the one given by hand stays.
  fx.Provider.SetServerVersion("4.0");
  m.ExecuteSQL = false;
  EXPECT_THROW(fx.Load(), Exception);  // nothing can load the catalogue
  EXPECT_EQ(fx.Provider.GetServerVersion(), "4.0");
  // Online the server's version is taken, without a change signal.
  m.ExecuteSQL = true;
  // The number is read from the front of the text and the suffix is ignored: 5.1.73-log gives
  // 50000 + 1000 + 73 = 51073.
  m.Answer("select version()", {"v"}, {{Variant("5.1.73-log")}});
  m.Answer("select DATABASE()", {"d"}, {{Variant("shop")}});
  m.Readable = {"information_schema.tables"};
  int changes = 0;
  fx.Provider.OnChangeNotification.Add(&changes, [&](void*) { ++changes; });
  try {
    fx.Load();
  } catch (const std::exception&) {
    // the recorded answers hold no object list; only the version matters here
  }
  EXPECT_EQ(fx.Provider.ServerVersionNumber(), 51073);
  EXPECT_EQ(changes, 0);
  fx.Provider.OnChangeNotification.Remove(&changes);

  // The fields query quotes every name.
  TzqMetadataObject* odd = fx.Add("my db", "t`x");
  EXPECT_EQ(TzqMYSQLSyntaxProvider::ShowColumnsSQL(*odd), "show columns from `my db`.`t``x`");
  EXPECT_EQ(TzqMYSQLSyntaxProvider::ShowColumnsSQL(*fx.Add("", "plain")), "show columns from `plain`");
  // The answer is recorded under the very text checked above, with the column names of the
  // server's own reply. Key PRI becomes the primary key, Null NO a field that is not nullable, and
  // int(11) the type name int without its length.
  m.Answer("show columns from `my db`.`t``x`", {"Field", "Type", "Null", "Key", "Default", "Extra"},
           {{Variant("id"), Variant("int(11)"), Variant("NO"), Variant("PRI"), Variant::Null(), Variant("")},
            {Variant("name"), Variant("varchar(20)"), Variant("YES"), Variant(""), Variant("x"), Variant("")}});
  fx.Provider.LoadFieldsBySQL(fx.Ctx, *odd);
  TzqMetadataFieldsList& fields = odd->GetFields();
  ASSERT_EQ(fields.GetCount(), 2);
  EXPECT_TRUE(fields.GetField(0)->PrimaryKey());
  EXPECT_FALSE(fields.GetField(0)->Nullable());
  EXPECT_EQ(fields.GetField(0)->FieldTypeName(), "int");
  EXPECT_FALSE(fields.GetField(1)->PrimaryKey());
  EXPECT_TRUE(fields.GetField(1)->Nullable());
  // A failing query reaches the caller.
  EXPECT_THROW(fx.Provider.LoadFieldsBySQL(fx.Ctx, *fx.Add("", "gone")), Exception);
}

TEST(TzqMYSQLSyntaxProvider, CatalogueOfTheRealServer) {
  TV_REQUIRE_SERVICE("mariadb");
  auto conn = odbctest::MariaDbConnStr();
  // Stops the test before the optional is dereferenced.
  ASSERT_TRUE(conn);
  {
    // The setup connection lives in its own block and is closed before the metadata provider
    // connects. Dropping the table and replacing the view let the test run again on a server that
    // holds them already.
    odbctest::Conn c(*conn);
    c.Exec("create database if not exists `qb my`");
    c.Exec("drop table if exists `qb my`.`order items`");
    c.Exec("create table `qb my`.`order items` (id int primary key, `a``b` varchar(10) not null, note text)");
    c.Exec("create or replace view `qb my`.`open items` as select id from `qb my`.`order items`");
  }
  TzqOdbcMetadataProvider m(*odbctest::MariaDbConnStr("qb my"));
  Fixture fx(&m);
  // Set low on purpose: a number above 100000 after the load shows that the server's version
  // replaced the one given by hand.
  fx.Provider.SetServerVersion("4.0");
  fx.Load("qb my");
  EXPECT_GT(fx.Provider.ServerVersionNumber(), 100000);  // MariaDB 10 and later
  EXPECT_EQ(fx.Provider.IsSupportConnectedServer(fx.Ctx), 2);
  TzqMetadataObject* items = fx.Find("order items");
  ASSERT_TRUE(items);
  ASSERT_TRUE(fx.Find("open items"));
  EXPECT_EQ(fx.Find("open items")->Kind(), TzqObjectKind::View);
  fx.Provider.LoadFieldsBySQL(fx.Ctx, *items);
  TzqMetadataFieldsList& fields = items->GetFields();
  ASSERT_EQ(fields.GetCount(), 3);
  // The doubled back quote in the create statement stands for one in the name, and the field list
  // must give the name with just that one.
  EXPECT_EQ(fields.GetField(1)->GetNameStrNotQuoted(), "a`b");
  EXPECT_TRUE(fields.GetField(0)->PrimaryKey());
  EXPECT_FALSE(fields.GetField(1)->Nullable());
  EXPECT_TRUE(fields.GetField(2)->Nullable());
}
