/*
 * Each test builds a model from SQL text, edits it through a properties model and compares the SQL
 * the model then writes. The checks therefore cover reading the object, the rules of the edited
 * fields and the effect of Save together.
 */
#include "zqQBPropsModels.h"

#include <gtest/gtest.h>

#include "zqQBModelTestSupport.h"

namespace {

TzqLink& OnlyLink(TModel& m) {
  // A wrong count is only recorded and the test goes on; with no link at all, at(0) throws instead
  // of reading past the end.
  EXPECT_EQ(m.Links().size(), 1u);
  return *m.Links().at(0);
}

}  // namespace

// A FROM-clause link: the boxes give the join kind; the edited condition replaces the old.
TEST(LinkProperties, JoinKindsAndCondition) {
  struct TCase {
    bool Left, Right;
    const char* Join;
  };
  const TCase cases[] = {
      {false, false, "Inner Join"},
      {true, false, "Left Join"},
      {false, true, "Right Join"},
      {true, true, "Full Join"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Join);
    // A fresh model for each case, because Save changes the query. All start as a left join, so
    // the inner and right cases also prove that a checked box can be cleared.
    TModel m;
    m.Set("select * from a left join b on a.x = b.x");
    TzqLinkPropsModel props(OnlyLink(m));
    EXPECT_EQ(props.LeftObject, "a");
    EXPECT_EQ(props.RightObject, "b");
    EXPECT_TRUE(props.AllFromLeft());
    EXPECT_TRUE(props.BoxesEnabled());
    EXPECT_EQ(props.Expression, "a.x = b.x");
    props.SetAllFromLeft(c.Left);
    props.SetAllFromRight(c.Right);
    props.Save();
    EXPECT_EQ(m.Sql(), std::string("Select * From a ") + c.Join + " b On a.x = b.x");
  }
  TModel m;
  m.Set("select * from a inner join b on a.x = b.x");
  TzqLinkPropsModel props(OnlyLink(m));
  props.Expression = "a.x = b.x and a.y = b.y";
  props.Save();
  EXPECT_EQ(m.Sql(), "Select * From a Inner Join b On a.x = b.x And a.y = b.y");
}

// A condition that does not parse, or none, keeps the dialog open and changes nothing.
TEST(LinkProperties, BadConditionsChangeNothing) {
  // An unfinished comparison, an empty text, and one whose brackets would balance if it were
  // simply wrapped in another pair: "(a.x = b.x) or (1)".
  for (const char* text : {"a.x = ", "", "a.x = b.x) or (1"}) {
    SCOPED_TRACE(text);
    TModel m;
    m.Set("select * from a inner join b on a.x = b.x");
    TzqLinkPropsModel props(OnlyLink(m));
    props.Expression = text;
    // Checked as well, so a join kind applied before the condition is validated would show up as a
    // Left Join in the final SQL.
    props.SetAllFromLeft(true);
    try {
      props.Save();
      ADD_FAILURE() << "saved";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), "\"" + std::string(text) + "\" is not valid expression");
    }
    EXPECT_EQ(m.Sql(), "Select * From a Inner Join b On a.x = b.x");
  }
}

// Links kept in WHERE: outer joins only where the dialect writes them, and never both ways.
TEST(LinkProperties, WhereLinks) {
  auto dialect = std::make_unique<TTestDialect>();
  dialect->Joins = false;
  dialect->StarOuter = true;
  TModel m(std::move(dialect));
  m.Set("select * from a, b where a.id = b.id");
  TzqLinkPropsModel props(OnlyLink(m));
  EXPECT_TRUE(props.IsWhereLink());
  EXPECT_TRUE(props.BoxesEnabled());
  props.SetAllFromLeft(true);
  // The later call wins: checking the right box has to clear the left one, and the saved operator
  // becomes "=*".
  props.SetAllFromRight(true);
  EXPECT_FALSE(props.AllFromLeft());
  EXPECT_TRUE(props.AllFromRight());
  props.Save();
  EXPECT_EQ(m.Sql(), "Select * From a, b Where a.id =* b.id");
  // The dialect is the same, but ">" is not among the operators that can carry an outer marker, so
  // the boxes are disabled.
  m.Set("select * from a, b where a.id > b.id");
  EXPECT_FALSE(TzqLinkPropsModel(OnlyLink(m)).BoxesEnabled());
  auto plain = std::make_unique<TTestDialect>();
  plain->Joins = false;
  TModel n(std::move(plain));
  n.Set("select * from a, b where a.id = b.id");
  EXPECT_FALSE(TzqLinkPropsModel(OnlyLink(n)).BoxesEnabled());
}

// The steps share one model and build on each other: each lookup uses the alias that the step
// before left behind, so their order matters.
TEST(DatasourceProperties, Alias) {
  TModel m;
  m.Set("select * from orders o, (select 1 as n) q");
  TzqDatasourcePropsModel orders(*m.Source("o"));
  EXPECT_EQ(orders.ObjectText, "orders");
  EXPECT_EQ(orders.Alias, "o");
  orders.Alias = "ord";
  orders.Save();
  EXPECT_EQ(m.Sql(), "Select * From orders ord, (Select 1 As n) q");
  TzqDatasourcePropsModel cleared(*m.Source("ord"));
  cleared.Alias = "";
  cleared.Save();
  EXPECT_EQ(m.Sql(), "Select * From orders, (Select 1 As n) q");
  // A derived table keeps an alias.
  TzqDatasourcePropsModel derived(*m.Source("q"));
  EXPECT_EQ(derived.ObjectText, "(Select 1 As n)");
  derived.Alias = "";
  derived.Save();
  EXPECT_EQ(m.Sql(), "Select * From orders, (Select 1 As n) Query1");
  // An alias that needs quotes gets them.
  TzqDatasourcePropsModel quoted(*m.Source("Query1"));
  // The quotes inside the alias are doubled and the whole is quoted: my "q" is written as "my
  // ""q""".
  quoted.Alias = "my \"q\"";
  quoted.Save();
  EXPECT_EQ(m.Sql(), "Select * From orders, (Select 1 As n) \"my \"\"q\"\"\"");
}

TEST(ProcedureParameters, CallText) {
  TzqProcedureParamsModel p("p_sales");
  // The arguments are pasted between the brackets as typed, without parsing or quoting.
  p.Params = "2024, 'EU'";
  EXPECT_EQ(p.CallText(), "p_sales(2024, 'EU')");
}
