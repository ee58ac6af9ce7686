/*
 * Checks both summaries through a builder model: each test sets a query text, calls
 * GetQueryStatement to have the summaries filled, and then compares the lists. After a change the
 * call has to be repeated, because the change invalidates them.
 */
#include "zqQBStatistics.h"

#include <gtest/gtest.h>

#include "zqQBModelTestSupport.h"

namespace {
std::string NameText(TModel& m, TastNode* n) {
  return TastNode::BuildSQLText(n, m.Ctx().SQLBuilderUnquoted());
}
}  // namespace

TEST(Statistics, Parameters) {
  TModel m;
  m.Set("select a from t where a = :id and b > ?");
  m.QB->GetQueryStatement();
  TzqParametersList& p = m.QB->Parameters();
  ASSERT_EQ(p.GetCount(), 2);
  EXPECT_EQ(p.GetItem(0).Symbol, ":");
  EXPECT_EQ(p.GetItem(0).Name, "id");
  EXPECT_EQ(p.GetItem(1).Symbol, "?");
  EXPECT_EQ(p.GetItem(1).Name, "");
  // Any change of the query invalidates them until the statement is built again.
  m.Row(0).SetConditionStr(1, "= 2");
  EXPECT_FALSE(p.Valid());
  EXPECT_EQ(p.GetCount(), 0);
  m.QB->GetQueryStatement();
  EXPECT_TRUE(p.Valid());
  // The new condition adds no parameter and removes neither of the old ones, so the count is 2
  // again.
  EXPECT_EQ(p.GetCount(), 2);
}

TEST(Statistics, UsedObjectsAndColumns) {
  TModel m;
  m.Table("orders", {"id", "total", "note"});
  m.Set("select a.id, b.total from orders a, orders b, sales.dbo.items i where a.id = b.id and i.note = 'x'");
  m.QB->GetQueryStatement();
  TzqQueryStatistics& s = m.QB->QueryStatistics();
  // Three FROM items give two entries, since orders a and orders b share one that carries both
  // aliases.
  ASSERT_EQ(s.UsedObjects().GetCount(), 2);
  const TzqStatisticsDatabaseObject& orders = s.UsedObjects().GetItem(0);
  EXPECT_NE(orders.MetadataObject, nullptr);
  ASSERT_EQ(orders.Aliases->GetCount(), 2);
  EXPECT_EQ(orders.Aliases->GetItem(0)->Text(), "a");
  EXPECT_EQ(orders.Aliases->GetItem(1)->Text(), "b");
  const TzqStatisticsDatabaseObject& items = s.UsedObjects().GetItem(1);
  // The model defines no table for items, so its names come from splitting the written
  // sales.dbo.items.
  EXPECT_EQ(items.MetadataObject, nullptr);
  EXPECT_EQ(NameText(m, items.Database.get()), "sales");
  EXPECT_EQ(items.Schema->Text(), "dbo");
  EXPECT_EQ(items.ObjectName->Text(), "items");
  // Columns used only in the WHERE are not output columns.
  bool noteSeen = false;
  for (int i = 0; i < s.UsedColumns().GetCount(); ++i) {
    const TzqStatisticsColumn& c = s.UsedColumns().GetItem(i);
    if (NameText(m, c.ColumnName.get()) == "note") {
      noteSeen = true;
      EXPECT_FALSE(c.UsedInOutput);
      EXPECT_EQ(NameText(m, c.FullName.get()), "sales.dbo.items.note");
    }
    if (NameText(m, c.ColumnName.get()) == "total") {
      EXPECT_TRUE(c.UsedInOutput);
    }
  }
  // Keeps the test from passing when the loop never meets the column.
  EXPECT_TRUE(noteSeen);
}

TEST(Statistics, SchemasFollowTheDialect) {
  auto d = std::make_unique<TTestDialect>();
  TModel m(std::move(d));
  m.Set("select * from sales.dbo.Orders");
  m.QB->GetQueryStatement();
  EXPECT_EQ(m.QB->QueryStatistics().UsedObjects().GetItem(0).Schema->Text(), "dbo");
  struct TNoSchemas : TTestDialect {
    bool SupportsSchemas() const override { return false; }
  };
  // Without schemas in the dialect, dbo stays in the database part instead of becoming the schema.
  TModel n(std::make_unique<TNoSchemas>());
  n.Set("select * from sales.dbo.Orders");
  n.QB->GetQueryStatement();
  const TzqStatisticsDatabaseObject& o = n.QB->QueryStatistics().UsedObjects().GetItem(0);
  EXPECT_EQ(o.Schema->Text(), "");
  EXPECT_EQ(NameText(n, o.Database.get()), "sales.dbo");
  EXPECT_EQ(o.ObjectName->Text(), "Orders");
}

TEST(Statistics, OutputColumns) {
  TModel m;
  m.Table("orders", {"id", "total", "note"});
  m.Set("select * from orders o union select a from t");
  m.QB->GetQueryStatement();
  const TzqStatisticsOutputColumnsList& out = m.QB->QueryStatistics().OutputColumns();
  // These are the three fields of orders; the a of the second SELECT would make four if later
  // blocks were read.
  ASSERT_EQ(out.GetCount(), 3);
  EXPECT_EQ(out.GetItem(0).Expression, "o.id");
  EXPECT_EQ(out.GetItem(2).Expression, "o.note");
  EXPECT_EQ(out.GetItem(1).ObjectAlias, "o");
  EXPECT_NE(out.GetItem(1).MetadataField, nullptr);
  m.Set("select o.total as t, 1 as one from orders o");
  m.QB->GetQueryStatement();
  // The reference still names the same list, which the second build emptied and refilled.
  ASSERT_EQ(out.GetCount(), 2);
  EXPECT_EQ(out.GetItem(0).Expression, "o.total");
  EXPECT_EQ(out.GetItem(0).Alias, "t");
  EXPECT_EQ(out.GetItem(0).ColumnName, "total");
  // The constant has an entry of its own although it refers to no column.
  EXPECT_EQ(out.GetItem(1).Alias, "one");
}
