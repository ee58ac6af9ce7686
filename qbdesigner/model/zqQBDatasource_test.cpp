#include <gtest/gtest.h>

#include "DataSet.h"
#include "OdbcTestSupport.h"
#include "TestEnv.h"
#include "zqLoadMetadataHelpers.h"
#include "zqOdbcMetadataProvider.h"
#include "zqQBModelTestSupport.h"

namespace {

std::unique_ptr<TTestDialect> Dialect(void (*setup)(TTestDialect&)) {
  auto d = std::make_unique<TTestDialect>();
  setup(*d);
  return d;
}

}  // namespace

TEST(FromClause, LoadsNestedJoinsAndSplitsOnConditions) {
  TModel m;
  m.Set("select * from a join (b join c on b.y = c.y) on a.x = b.x and a.z > 5");
  TzqDatasourceGroup* root = m.Member().RootGroup();
  ASSERT_EQ(root->GetCount(), 2);
  EXPECT_NE(dynamic_cast<TzqDataSourceObject*>(root->GetItem(0)), nullptr);
  auto* nested = dynamic_cast<TzqDatasourceGroup*>(root->GetItem(1));
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->GetCount(), 2);
  // The ON condition of the bracketed join gives a column-pair link and one for the rest,
  // both belonging to the join of the group.
  ASSERT_EQ(root->GetLinkCount(), 2);
  EXPECT_TRUE(root->GetLink(0)->IsSimple());
  EXPECT_EQ(root->GetLink(0)->Target(), nested);
  EXPECT_FALSE(root->GetLink(1)->IsSimple());
  EXPECT_EQ(m.Text(root->GetLink(1)->GetCondition()), "a.z > 5");
  EXPECT_EQ(nested->GetLinkCount(), 1);
  EXPECT_EQ(m.Sql(), "Select * From a Inner Join (b Inner Join c On b.y = c.y) On a.x = b.x And a.z > 5");

  // An OR of two column pairs stays one link.
  m.Set("select * from a join b on a.x = b.x or a.y = b.y");
  ASSERT_EQ(m.Links().size(), 1u);
  EXPECT_FALSE(m.Links()[0]->IsSimple());
  EXPECT_EQ(m.Links()[0]->DisplayLeft(), m.Source("a"));
  EXPECT_EQ(m.Links()[0]->DisplayRight(), m.Source("b"));
}

// Links drawn between data sources choose the join kinds of the FROM clause.
TEST(FromClause, JoinKindsFollowTheLinks) {
  TModel m;
  TzqUnionSubQuery& u = m.Member();
  TzqDatasource* a = u.AddObject("a");
  TzqDatasource* b = u.AddObject("b");
  EXPECT_EQ(m.Sql(), "Select * From a, b");
  TzqLink* link = u.AddLink(a, "x", b, "x");
  EXPECT_EQ(m.Sql(), "Select * From a Inner Join b On a.x = b.x");
  EXPECT_EQ(link->LeftSource(), a);
  EXPECT_EQ(link->RightSource(), b);
  link->SetAllFromLeft(true);
  EXPECT_EQ(m.Sql(), "Select * From a Left Join b On a.x = b.x");
  link->SetAllFromRight(true);
  EXPECT_EQ(m.Sql(), "Select * From a Full Join b On a.x = b.x");
  EXPECT_TRUE(link->AllFromLeft());
  EXPECT_TRUE(link->AllFromRight());
  link->SetAllFromLeft(false);
  EXPECT_EQ(m.Sql(), "Select * From a Right Join b On a.x = b.x");
  EXPECT_EQ(u.FindLink(a, *link->LeftField(), b, *link->RightField()), link);
  EXPECT_EQ(u.FindLink(b, *link->RightField(), a, *link->LeftField()), nullptr);

  // A third source joined to the second; a fourth with no link comes after a comma.
  TzqDatasource* c = u.AddObject("c");
  u.AddLink(b, "y", c, "y");
  u.AddObject("d");
  EXPECT_EQ(m.Sql(), "Select * From a Right Join b On a.x = b.x Inner Join c On b.y = c.y, d");
}

TEST(FromClause, AccessStyleBracketsFromTheLeft) {
  TModel m(Dialect([](TTestDialect& d) { d.JoinBrackets = true; }));
  TzqUnionSubQuery& u = m.Member();
  TzqDatasource* a = u.AddObject("a");
  TzqDatasource* b = u.AddObject("b");
  TzqDatasource* c = u.AddObject("c");
  TzqDatasource* d = u.AddObject("d");
  u.AddLink(a, "x", b, "x");
  u.AddLink(b, "y", c, "y");
  u.AddLink(c, "z", d, "z");
  EXPECT_EQ(m.Sql(),
            "Select * From ((a Inner Join b On a.x = b.x) Inner Join c On b.y = c.y) Inner Join d On c.z = d.z");
  // A bracketed join left with one source loses its brackets.
  d->Remove();
  EXPECT_EQ(m.Sql(), "Select * From (a Inner Join b On a.x = b.x) Inner Join c On b.y = c.y");
}

// The JOIN links of one source take its join kind: marking one outer marks them all.
TEST(FromClause, LinksOfOneSourceShareItsJoinKind) {
  TModel m;
  TzqUnionSubQuery& u = m.Member();
  TzqDatasource* a = u.AddObject("a");
  TzqDatasource* c = u.AddObject("c");
  TzqDatasource* b = u.AddObject("b");
  u.AddLink(a, "x", c, "x");
  u.AddLink(a, "x", b, "x")->SetAllFromLeft(true);
  TzqLink* cb = u.AddLink(c, "y", b, "y");
  EXPECT_EQ(m.Sql(), "Select * From a Inner Join c On a.x = c.x Left Join b On a.x = b.x And c.y = b.y");
  EXPECT_TRUE(cb->AllFromLeft());
}

TEST(FromClause, WhereLinks) {
  TModel m;
  // Column pairs of the WHERE become links; printing merges them back in front.
  EXPECT_EQ(m.Set("select * from a, b where a.y = 1 and a.x = b.x"), "Select * From a, b Where a.x = b.x And a.y = 1");
  ASSERT_EQ(m.Links().size(), 1u);
  EXPECT_EQ(m.Links()[0]->Kind(), TzqLink::lkWhere);
  EXPECT_EQ(m.List().GetRow(0)->GetConditionStr(0), "= 1");
  // Without LoadJoinsFromWhereClause the WHERE stays criteria.
  m.QB->LoadJoinsFromWhereClause = false;
  m.Set("select * from a, b where a.x = b.x");
  EXPECT_TRUE(m.Links().empty());
  EXPECT_EQ(m.Sql(), "Select * From a, b Where a.x = b.x");
}

TEST(FromClause, ADialectWithoutJoinsTurnsJoinLinksIntoWhere) {
  TModel m;
  m.Set("select * from a inner join b on a.x = b.x left join c on c.y = b.y and c.z > 0");
  auto old = std::make_unique<TTestDialect>();
  old->Joins = false;
  m.QB->SetSyntaxProvider(old.get());
  EXPECT_EQ(m.Sql(), "Select * From a, b, c Where a.x = b.x And c.y = b.y And c.z > 0");
  for (auto* link : m.Links()) EXPECT_EQ(link->Kind(), TzqLink::lkWhere);
  m.QB->SetSyntaxProvider(m.Provider.get());
}

TEST(FromClause, OldStyleOuterJoins) {
  {
    TModel m(Dialect([](TTestDialect& d) {
      d.Joins = false;
      d.OracleOuter = true;
    }));
    TzqUnionSubQuery& u = m.Member();
    TzqDatasource* a = u.AddObject("a");
    TzqDatasource* b = u.AddObject("b");
    TzqLink* link = u.AddLink(a, "x", b, "x");
    EXPECT_EQ(link->Kind(), TzqLink::lkWhere);
    link->SetAllFromLeft(true);
    EXPECT_EQ(m.Sql(), "Select * From a, b Where a.x = b.x(+)");
    link->SetAllFromLeft(false);
    EXPECT_EQ(m.Sql(), "Select * From a, b Where a.x = b.x");
  }
  {
    TModel m(Dialect([](TTestDialect& d) {
      d.Joins = false;
      d.StarOuter = true;
    }));
    TzqUnionSubQuery& u = m.Member();
    TzqDatasource* a = u.AddObject("a");
    TzqDatasource* b = u.AddObject("b");
    TzqLink* link = u.AddLink(a, "x", b, "x");
    link->SetAllFromLeft(true);
    EXPECT_EQ(m.Sql(), "Select * From a, b Where a.x *= b.x");
    link->SetAllFromRight(true);
    EXPECT_EQ(m.Sql(), "Select * From a, b Where a.x *=* b.x");
    link->SetAllFromLeft(false);
    link->SetAllFromRight(false);
    EXPECT_EQ(m.Sql(), "Select * From a, b Where a.x = b.x");
  }
}

TEST(FromClause, LoadedOrderStaysWithoutReordering) {
  TModel m;
  m.QB->SetCanReorderDatasources(false);
  m.Set("select * from c, a inner join b on a.x = b.x");
  m.Member().AddLink(m.Source("c"), "z", m.Source("b"), "z");
  EXPECT_EQ(m.Sql(), "Select * From c, a Inner Join b On a.x = b.x And c.z = b.z");
}

TEST(Datasources, RemovalTakesLinksAndRowsAlong) {
  TModel m;
  m.Set("select a.x, b.y from a inner join b on a.x = b.x inner join c on c.z = b.z where b.y > 1");
  TzqDatasource* b = m.Source("b");
  bool asked = false;
  m.QB->OnBeforeDeleteDatasource = [&](TzqUnionSubQuery*, TzqDatasource*, bool& allow) {
    asked = true;
    allow = false;
  };
  EXPECT_FALSE(b->Remove());
  EXPECT_TRUE(asked);
  EXPECT_EQ(m.Links().size(), 2u);
  m.QB->OnBeforeDeleteDatasource = nullptr;
  EXPECT_TRUE(b->Remove());
  EXPECT_TRUE(m.Links().empty());
  EXPECT_EQ(m.Sql(), "Select a.x From a, c");
}

TEST(Datasources, AliasesAreUnique) {
  TModel m;
  m.Table("orders", {"id", "total"});
  TzqUnionSubQuery& u = m.Member();
  TzqDatasource* first = u.AddObject("orders");
  TzqDatasource* second = u.AddObject("orders");
  EXPECT_EQ(first->GetAlias(), "");
  EXPECT_EQ(second->GetAlias(), "orders1");
  EXPECT_EQ(u.AddObject("orders", "Orders1")->GetAlias(), "Orders11");
  // Also for tables the catalogue does not know.
  EXPECT_EQ(u.AddObject("t")->GetAlias(), "");
  EXPECT_EQ(u.AddObject("t")->GetAlias(), "t1");
  EXPECT_EQ(u.AddDerivedTable()->GetAlias(), "Query");
  EXPECT_EQ(u.AddDerivedTable()->GetAlias(), "Query1");
  second->SetAlias("o");
  second->SetAlias("o");
  EXPECT_EQ(second->GetAlias(), "o");
  second->SetAlias("");
  EXPECT_EQ(second->SourceNode()->Alias(), nullptr);
  try {
    u.AddObject("select");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("Invalid FROM object expression"), std::string::npos) << e.what();
  }
}

TEST(Datasources, LinksFromRelations) {
  TModel m;
  TzqMetadataObject* orders = m.Table("orders", {"id", "region", "total"});
  m.Table("lines", {"order_id", "order_region", "amount"});
  TzqMetadataRelation* r = orders->GetRelations().Add();
  r->IsForeignKey = true;
  r->KeyFields().Add(*m.Ctx().ParseObjectName("id"));
  r->KeyFields().Add(*m.Ctx().ParseObjectName("region"));
  r->ChildFields().Add(*m.Ctx().ParseObjectName("order_id"));
  r->ChildFields().Add(*m.Ctx().ParseObjectName("order_region"));
  r->SetChildName(NewNode<TastTokenIdentifier>(&m.Ctx(), "lines", false).get());
  TzqUnionSubQuery& u = m.Member();
  u.AddObject("orders");
  TzqDatasource* lines = u.AddObject("lines");
  EXPECT_EQ(TzqDatasource::CreateLinksFromRelations(u, *lines), 3);
  // Cardinalities are shown only for relations of one key field.
  ASSERT_EQ(m.Links().size(), 2u);
  EXPECT_EQ(m.Links()[0]->LeftCardinality(), 0);
  EXPECT_EQ(m.Sql(),
            "Select * From orders Inner Join lines On orders.id = lines.order_id And orders.region = "
            "lines.order_region");
}

// Captions of sources without metadata objects: the object, then its prefix or its whole name.
TEST(Datasources, CaptionsWithoutMetadata) {
  TModel m;
  const std::pair<const char*, const char*> cases[] = {
      {"select * from dbo.Orders", "Orders (dbo)"},
      {"select * from shop.dbo.Orders", "Orders (shop.dbo)"},
      {"select * from \"my schema\".\"Order Lines\"", "Order Lines (my schema)"},
      {"select * from Orders", "Orders"},
      {"select * from dbo.Orders o", "o (dbo.Orders)"},
  };
  for (const auto& [sql, caption] : cases) {
    m.Set(sql);
    ASSERT_EQ(m.Sources().size(), 1u) << sql;
    EXPECT_EQ(m.Sources()[0]->GetCaptionText(), caption) << sql;
  }
}

TEST(Datasources, FreePositions) {
  TModel m;
  TRecordingView view;
  m.QB->SetView(&view);
  m.QB->CreateControls();
  TzqUnionSubQuery& u = m.Member();
  auto* sheet = u.GetControlAs<TRecordedControl>(0);
  ASSERT_NE(sheet, nullptr);
  sheet->WorkAreaWidth = 1000;
  TzqDatasource* a = u.AddObject("a");
  TzqDatasource* b = u.AddObject("b");
  EXPECT_EQ(a->Left(), 10);
  EXPECT_EQ(a->Top(), 10);
  EXPECT_EQ(b->Left(), 230);
  EXPECT_EQ(b->Top(), 10);
  // A narrow work area: the next window goes below the first one, on the grid.
  sheet->WorkAreaWidth = 300;
  TzqDatasource* c = u.AddObject("c");
  EXPECT_EQ(c->Left(), 10);
  EXPECT_EQ(c->Top(), 130);
  // A window wider than the work area still gets a place.
  sheet->WorkAreaWidth = 100;
  EXPECT_EQ(u.FindFreePosition(*c).X, 10);
  m.QB->DestroyControls();
  m.QB->SetView(nullptr);
  // Released windows leave their place with the sources.
  EXPECT_EQ(b->Left(), 230);
}

// Data sources over the catalogue of a real database, read through its ODBC driver.
TEST(Datasources, TablesOfARealCatalogue) {
  const std::string file = testenv::MakeTempDir("qbmodel") + "/shop.db";
  {
    odbctest::Conn c(odbctest::SqliteConnStr(file));
    c.Exec("create table orders (id integer not null primary key, customer varchar(40), total numeric(10,2))");
    c.Exec("create view big_orders as select id, total from orders where total > 100");
  }
  TModel m;
  TzqOdbcMetadataProvider provider(odbctest::SqliteConnStr(file));
  m.QB->SetMetadataProvider(&provider);
  m.QB->SetWorkOffline(false);
  auto none = NewNode<TSQLQualifiedName>(&m.Ctx());
  ASSERT_TRUE(SQLiteLoadMetadataObjects(m.Ctx(), *m.QB->MetadataContainer(), nullptr, none.get()));
  TzqDatasource* orders = m.Member().AddObject("orders");
  TzqDatasource* big = m.Member().AddObject("big_orders", "b");
  EXPECT_EQ(orders->ImageKind(), 0);
  EXPECT_EQ(big->ImageKind(), 1);
  ASSERT_EQ(orders->GetFields()->GetCount(), 3);
  EXPECT_EQ(orders->GetFields()->GetField(0)->GetNameStrNotQuoted(), "id");
  EXPECT_EQ(big->GetCaptionText(), "b (big_orders)");
  // A field name typed as the expression binds to the source that has it.
  m.Row(0).SetExpressionStr("customer");
  m.Row(0).SetOutput(true);
  EXPECT_EQ(m.Row(0).GetDatasource(), orders);
  EXPECT_EQ(m.Row(0).GetMetadataField(), orders->GetFields()->GetField(1));
  m.Row(0).SetConditionStr(0, "123");
  EXPECT_EQ(m.Row(0).GetConditionStr(0), "= '123'");
  EXPECT_EQ(m.Sql(), "Select orders.customer From orders, big_orders b Where orders.customer = '123'");
  // The window's menu checks every field and unchecks them again; a row with criteria stays.
  big->GetPopupMenu(nullptr)->Find("Check all")->Click();
  EXPECT_EQ(m.Sql(), "Select orders.customer, b.id, b.total From orders, big_orders b Where orders.customer = '123'");
  orders->GetPopupMenu(nullptr)->Find("Uncheck all")->Click();
  EXPECT_EQ(m.Sql(), "Select b.id, b.total From orders, big_orders b Where orders.customer = '123'");
  m.QB->SetMetadataProvider(nullptr);
}

// Over an SQLite database the universal dialect finds the server and reads its catalogue: a
// name that must be quoted keeps the case the catalogue gives it, in the select list and in a
// link, and the statement runs on the server with the rows of the join.
TEST(Datasources, QuotedNamesOfAnSQLiteCatalogueKeepTheirCase) {
  const std::string file = testenv::MakeTempDir("qbmodel") + "/orders.db";
  {
    odbctest::Conn c(odbctest::SqliteConnStr(file));
    c.Exec("create table orders (id integer not null primary key, \"order\" integer, \"Group\" varchar(10))");
    c.Exec("create table lines (id integer not null primary key, \"order\" integer)");
    c.Exec("insert into orders values (1, 7, 'a'), (2, 8, 'b')");
    c.Exec("insert into lines values (1, 7), (2, 7), (3, 9)");
  }
  TModel m(std::make_unique<TzqUniversalSyntaxProvider>());
  TzqOdbcMetadataProvider provider(odbctest::SqliteConnStr(file));
  m.QB->SetMetadataProvider(&provider);
  m.QB->SetWorkOffline(false);
  auto* universal = static_cast<TzqUniversalSyntaxProvider*>(m.Provider.get());
  universal->LoadMetadataObjects(m.Ctx(), *m.QB->MetadataContainer(), nullptr, nullptr);
  ASSERT_EQ(universal->CurrentDescriptor().ServerType(), TzqUniversalSyntaxServerType::ustSQLite);
  TzqDatasource* orders = m.Member().AddObject("orders");
  TzqDatasource* lines = m.Member().AddObject("lines");
  ASSERT_EQ(orders->GetFields()->GetCount(), 3);
  m.Member().AddLink(orders, "\"order\"", lines, "\"order\"");
  orders->GetPopupMenu(nullptr)->Find("Check all")->Click();
  const std::string sql = m.Sql();
  EXPECT_EQ(sql,
            "Select orders.id, orders.\"order\", orders.\"Group\" From orders Inner Join lines On orders.\"order\" = "
            "lines.\"order\"");
  std::unique_ptr<TDataSet> rows = provider.OpenQuery(sql);
  int n = 0;
  for (rows->First(); !rows->Eof(); rows->Next()) ++n;
  EXPECT_EQ(n, 2) << sql;
  m.QB->SetMetadataProvider(nullptr);
}

TEST(Datasources, DerivedTablesFollowTheirSubQuery) {
  TModel m;
  m.Set("select * from (select a, b from t) q");
  TzqDatasource* q = m.Sources()[0];
  auto* derived = dynamic_cast<TzqDataSourceQuery*>(q);
  ASSERT_NE(derived, nullptr);
  ASSERT_NE(derived->DerivedSubQuery(), nullptr);
  EXPECT_EQ(derived->DerivedSubQuery()->GetCaption(), "q");
  EXPECT_EQ(q->GetFields()->GetCount(), 2);
  // A column added inside the derived table is a field of the source outside.
  TzqSelectList* inner = derived->DerivedSubQuery()->GetUnionSubQuery(0)->SelectList();
  inner->GetRow(2)->SetExpressionStr("c");
  inner->GetRow(2)->SetOutput(true);
  EXPECT_EQ(q->GetFields()->GetCount(), 3);
  EXPECT_EQ(m.Sql(), "Select * From (Select a, b, c From t) q");
  q->SetAlias("d");
  EXPECT_EQ(derived->DerivedSubQuery()->GetCaption(), "d");
  EXPECT_EQ(m.Sql(), "Select * From (Select a, b, c From t) d");
  derived->SwitchToDerivedTable();
  EXPECT_EQ(m.QB->ActiveSubQuery(), derived->DerivedSubQuery());
  // Freeing the source frees its sub-query; the main query becomes active again.
  q->Remove();
  EXPECT_EQ(m.QB->ActiveSubQuery(), &m.Query());
  EXPECT_EQ(m.QB->GetSubQueryCount(), 1);
}

TEST(Links, SidesConditionsAndCardinalities) {
  TModel m;
  TzqMetadataObject* orders = m.Table("orders", {"id"});
  m.Table("lines", {"order_id"});
  TzqMetadataRelation* r = orders->GetRelations().Add();
  r->IsForeignKey = true;
  r->KeyFields().Add(*m.Ctx().ParseObjectName("id"));
  r->ChildFields().Add(*m.Ctx().ParseObjectName("order_id"));
  r->SetChildName(NewNode<TastTokenIdentifier>(&m.Ctx(), "lines", false).get());
  m.Set("select * from orders o inner join lines l on l.order_id = o.id");
  ASSERT_EQ(m.Links().size(), 1u);
  TzqLink* link = m.Links()[0];
  // The side before the target is the left side, whatever the order in the condition.
  EXPECT_TRUE(link->IsSimple());
  EXPECT_EQ(link->LeftSource(), m.Source("o"));
  EXPECT_EQ(link->RightSource(), m.Source("l"));
  EXPECT_EQ(link->LeftCardinality(), crMany);
  EXPECT_EQ(link->RightCardinality(), crOne);
  // A condition of one source is no simple link.
  link->ChangeCondition(m.Ctx().ParseCondition("l.order_id > 0"));
  EXPECT_FALSE(link->IsSimple());
  EXPECT_EQ(m.Sql(), "Select * From orders o Inner Join lines l On l.order_id > 0");
  // Four columns of two sources in one condition: not simple, shown between the two.
  link->ChangeCondition(m.Ctx().ParseCondition("o.id = l.order_id and o.id = l.order_id + 1"));
  EXPECT_FALSE(link->IsSimple());
}

TEST(Links, RemovingASourceFreesTheLinksOfItsJoin) {
  TModel m;
  // Both links of the bracketed join go with one of its two members, also the one whose
  // condition names a source outside.
  m.Set("select * from a inner join (b inner join c on b.x = c.x and a.z = 1) on a.y = b.y");
  auto* nested = dynamic_cast<TzqDatasourceGroup*>(m.Member().RootGroup()->GetItem(1));
  ASSERT_NE(nested, nullptr);
  ASSERT_EQ(nested->GetLinkCount(), 2);
  m.Source("b")->Remove();
  EXPECT_TRUE(m.Links().empty());
  // The bracketed join left with one source lost its brackets.
  EXPECT_EQ(m.Sql(), "Select * From a, c");
  // A link whose condition belonged to the join of the removed source goes with it.
  m.Set("select * from a inner join b on a.x = b.x and c.y = 1, c");
  ASSERT_EQ(m.Links().size(), 2u);
  m.Source("b")->Remove();
  EXPECT_TRUE(m.Links().empty());
  EXPECT_EQ(m.Sql(), "Select * From a, c");
}
