#include "zqAddObjectModel.h"

#include <gtest/gtest.h>

#include "zqQBModelTestSupport.h"
#include "zqQBOptions.h"

namespace {

using TPage = TzqAddObjectModel::TPage;

// An object of the catalogue in a database and schema (either may be empty).
TzqMetadataObject* Object(TModel& m, TzqObjectKind kind, const std::string& database, const std::string& schema,
                          const std::string& name, const std::vector<std::string>& fields = {"id"}) {
  TzqMetadataObject* o = m.Table(name, fields, kind);
  if (!database.empty()) o->SetDatabase(m.Ctx().ParseObjectName(database).get());
  if (!schema.empty()) o->SetSchema(NewNode<TastTokenIdentifier>(&m.Ctx(), schema, false).get());
  return o;
}

std::vector<std::string> Captions(const TzqAddObjectModel& a, TPage page) {
  std::vector<std::string> out;
  for (auto& e : a.Entries(page)) out.push_back(e.Caption);
  return out;
}

}  // namespace

TEST(AddObjectForm, SchemaFilter) {
  TModel m;
  Object(m, TzqObjectKind::Table, "db1", "dbo", "T");
  Object(m, TzqObjectKind::Table, "db1", "sales", "U");
  TzqAddObjectModel a(*m.QB, *m.QB->MetadataContainer());
  a.FillSchemas();
  EXPECT_EQ(a.SchemaRows(), (std::vector<std::string>{"(All objects)", "db1", "db1.dbo", "db1.sales"}));
  EXPECT_TRUE(a.SchemaComboEnabled());
  a.FillObjectLists();
  EXPECT_EQ(Captions(a, TzqAddObjectModel::pgTables), (std::vector<std::string>{"db1.dbo.T", "db1.sales.U"}));
  a.SelectSchemaRow(2);
  a.FillObjectLists();
  EXPECT_EQ(Captions(a, TzqAddObjectModel::pgTables), (std::vector<std::string>{"T"}));
  a.SelectSchemaRow(1);
  a.FillObjectLists();
  EXPECT_EQ(Captions(a, TzqAddObjectModel::pgTables), (std::vector<std::string>{"dbo.T", "sales.U"}));
  // Reopening keeps the entry that is still there, else falls back to all objects.
  a.SelectSchemaRow(3);
  a.FillSchemas();
  EXPECT_EQ(a.SelectedSchemaRow(), 3);
  m.QB->MetadataContainer()->Clear();
  Object(m, TzqObjectKind::Table, "", "", "plain");
  a.FillSchemas();
  EXPECT_EQ(a.SelectedSchemaRow(), 0);
  EXPECT_EQ(a.SchemaRows(), (std::vector<std::string>{"(All objects)"}));
  EXPECT_FALSE(a.SchemaComboEnabled());
}

// Which objects a page lists: its kind, visible ones, user or system by the tree options,
// and nothing on a hidden page.
TEST(AddObjectForm, PagesAndSwitches) {
  TModel m;
  Object(m, TzqObjectKind::Table, "", "", "orders");
  Object(m, TzqObjectKind::Table, "", "", "sys_log")->System = true;
  Object(m, TzqObjectKind::Table, "", "", "hidden")->Visible = false;
  Object(m, TzqObjectKind::View, "", "", "open_orders");
  Object(m, TzqObjectKind::Procedure, "", "", "p_sales");
  Object(m, TzqObjectKind::Synonym, "", "", "o2");
  TzqAddObjectModel a(*m.QB, *m.QB->MetadataContainer());
  a.FillSchemas();
  a.FillObjectLists();
  EXPECT_EQ(Captions(a, TzqAddObjectModel::pgTables), (std::vector<std::string>{"orders"}));
  EXPECT_EQ(Captions(a, TzqAddObjectModel::pgViews), (std::vector<std::string>{"open_orders"}));
  EXPECT_EQ(Captions(a, TzqAddObjectModel::pgProcedures), (std::vector<std::string>{"p_sales"}));
  EXPECT_EQ(Captions(a, TzqAddObjectModel::pgSynonyms), (std::vector<std::string>{"o2"}));
  m.QB->TreeOptionsMetadata().SetShowSystem(0, true);
  m.QB->AddObjectFormOptions().SetPageVisible(1, false);
  a.FillObjectLists();
  EXPECT_EQ(Captions(a, TzqAddObjectModel::pgTables), (std::vector<std::string>{"orders", "sys_log"}));
  EXPECT_TRUE(a.Entries(TzqAddObjectModel::pgViews).empty());
  EXPECT_FALSE(a.PageVisible(TzqAddObjectModel::pgViews));
}

// Two tables added at once are linked along their foreign key; a procedure goes through
// its parameters dialog with the caption and "_" as alias.
TEST(AddObjectForm, Adding) {
  TModel m;
  TzqMetadataObject* customers = Object(m, TzqObjectKind::Table, "", "", "customers", {"id", "name"});
  Object(m, TzqObjectKind::Table, "", "", "orders", {"id", "customer"});
  Object(m, TzqObjectKind::Procedure, "", "", "P1");
  TzqMetadataRelation* r = customers->GetRelations().Add();
  r->KeyFields().Add(*m.Ctx().ParseObjectName("id"));
  r->ChildFields().Add(*m.Ctx().ParseObjectName("customer"));
  r->SetChildName(NewNode<TastTokenIdentifier>(&m.Ctx(), "orders", false).get());
  TzqAddObjectModel a(*m.QB, *m.QB->MetadataContainer());
  a.FillSchemas();
  a.FillObjectLists();
  ASSERT_EQ(Captions(a, TzqAddObjectModel::pgTables), (std::vector<std::string>{"customers", "orders"}));
  std::vector<TzqDatasource*> added = a.Add(TzqAddObjectModel::pgTables, {0, 1});
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(m.Sql(), "Select * From customers Inner Join orders On customers.id = orders.customer");
  // Without links from relations the tables only join the FROM list.
  m.QB->LinkOptions().SetCreateLinksFromRelations(false);
  a.Add(TzqAddObjectModel::pgTables, {1});
  EXPECT_EQ(m.Links().size(), 1u);
  std::string asked;
  m.QB->ProcedureParamsDialog = [&](const std::string& name, std::string& call) {
    asked = name;
    call = name + "(7)";
    return true;
  };
  added = a.Add(TzqAddObjectModel::pgProcedures, {0});
  ASSERT_EQ(added.size(), 1u);
  ASSERT_NE(added[0], nullptr);
  EXPECT_EQ(asked, "P1");
  EXPECT_EQ(added[0]->GetAlias(), "P1_");
  // Cancel in the parameters dialog adds nothing.
  m.QB->ProcedureParamsDialog = [](const std::string&, std::string&) { return false; };
  added = a.Add(TzqAddObjectModel::pgProcedures, {0});
  EXPECT_EQ(added, (std::vector<TzqDatasource*>{nullptr}));
  // Without an active union member nothing happens.
  m.QB->Query()->SetActiveUnionSubQuery(nullptr);
  EXPECT_TRUE(a.Add(TzqAddObjectModel::pgTables, {0}).empty());
}
