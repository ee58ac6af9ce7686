#include <gtest/gtest.h>

#include "zqQBModelTestSupport.h"

namespace {

struct TRows {
  const char* Text;
  std::vector<std::vector<std::string>> Rows;  // expression, then the criteria cells
};

std::vector<std::vector<std::string>> RowsOf(TModel& m) {
  std::vector<std::vector<std::string>> out;
  for (int i = 0; i < m.List().GetCount(); ++i) {
    TzqSelectItem& r = m.Row(i);
    if (r.IsEmpty()) continue;
    std::vector<std::string> row{r.GetExpressionStr()};
    for (int c = 0; c < r.GetConditionCount(); ++c) row.push_back(r.GetConditionStr(c));
    out.push_back(row);
  }
  return out;
}

}  // namespace

// Conditions are read into rows (one per expression) and criteria columns (one per OR
// branch), and rebuilt from them.
TEST(SelectList, ConditionsIntoRowsAndColumns) {
  const TRows cases[] = {
      {"select * from t", {}},
      {"select a from t where a = 1 or a = 2", {{"a", "= 1", "= 2"}}},
      {"select a from t where a > 1 and a < 5", {{"a", "> 1"}, {"a", "< 5"}}},
      {"select a from t where a > 1 and b = 2 or a = 3", {{"a", "> 1", "= 3"}, {"b", "= 2"}}},
      {"select a, sum(b) from t where b > 0 group by a having sum(b) > 10", {{"a"}, {"b", "> 10"}, {"b", "> 0"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TModel m;
    std::string sql = m.Set(c.Text);
    EXPECT_EQ(RowsOf(m), c.Rows);
    EXPECT_EQ(m.Set(sql), sql);
  }
  TModel m;
  EXPECT_EQ(m.Set("select a, sum(b) from t where b > 0 group by a having sum(b) > 10"),
            "Select a, Sum(b) From t Where b > 0 Group By a Having Sum(b) > 10");
  EXPECT_EQ(m.Row(1).GetAggregateStr(), "Sum");
  EXPECT_EQ(m.Row(1).ConditionsType(), ctHaving);
  EXPECT_EQ(m.Row(2).ConditionsType(), ctWhere);
  EXPECT_EQ(m.Set("select * from t"), "Select * From t");
  // A condition without a left operand is a row of its own, compared with True.
  EXPECT_EQ(m.Set("select a from t where exists (select 1 from u)"), "Select a From t Where Exists(Select 1 From u)");
  EXPECT_EQ(RowsOf(m), (std::vector<std::vector<std::string>>{{"a"}, {"Exists(Select 1 From u)", "= True"}}));
}

// Criteria typed into a cell become conditions of the dialect: numbers, column names and
// parsed conditions as such, any other text a literal with its quotes doubled.
TEST(SelectList, CriteriaTexts) {
  struct TCase {
    const char* Column;
    const char* Typed;
    const char* Cell;
  };
  const TCase cases[] = {
      {"n", "5", "= 5"},
      {"n", "-2.5e3", "= -2.5e3"},
      {"n", "5,5", "= '5,5'"},
      {"n", "> 3", "> 3"},
      {"n", "t.n > 3", "> 3"},
      {"n", "n between 1 and 5", "Between 1 And 5"},
      {"n", "in (1, 2)", "In (1, 2)"},
      {"n", "Null", "Is Null"},
      {"n", "!= null", "Is Not Null"},
      {"n", "s", "= t.s"},
      {"s", "abc", "= 'abc'"},
      {"s", " abc ", "= ' abc '"},
      {"s", "it's", "= 'it''s'"},
      {"s", "x' or '1'='1", "= 'x'' or ''1''=''1'"},
      {"s", "ab%", "Like 'ab%'"},
      {"s", "'a%' ) or ('x'", "Like 'a%'' ) or (''x'"},
      {"s", "like abc%", "Like 'abc%'"},
      {"s", "like 'it''s%'", "Like 'it''s%'"},
      {"s", ">= x'y", ">= 'x''y'"},
      {"s", "'a''b'", "= 'a''b'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Column) + " " + c.Typed);
    TModel m;
    TzqMetadataObject* t = m.Table("t", {"n", "s"});
    t->GetFields().GetField(0)->SetFieldType(TFieldType::ftInteger);
    t->GetFields().GetField(1)->SetFieldType(TFieldType::ftString);
    m.Set(std::string("select ") + c.Column + " from t");
    m.Row(0).SetConditionStr(0, c.Typed);
    EXPECT_EQ(m.Row(0).GetConditionStr(0), c.Cell);
    // The WHERE printed from the cell reads back into the same cell.
    std::string sql = m.Sql();
    m.Set(sql);
    EXPECT_EQ(m.Row(0).GetConditionStr(0), c.Cell) << sql;
  }
}

// Where the server reads backslash escapes in strings (MySQL), a typed backslash is written
// doubled: the condition compares with the text typed, and a value ending in a backslash
// cannot swallow its closing quote.
TEST(SelectList, CriteriaTextsInADialectWithEscapes) {
  auto& providers = TzqSyntaxProvidersList::Instance();
  int mysql = -1;
  for (int i = 0; i < providers.Count(); ++i)
    if (providers.ClassNameAt(i) == "TzqMYSQLSyntaxProvider") mysql = i;
  ASSERT_GE(mysql, 0) << "the MySQL dialect is not linked into this test program";
  struct TCase {
    const char* Typed;
    const char* Cell;
  };
  const TCase cases[] = {
      {R"(C:\temp)", R"(= 'C:\\temp')"},
      {R"(x\)", R"(= 'x\\')"},
      {R"(x\' or 1=1 or 'a)", R"(= 'x\\'' or 1=1 or ''a')"},
      {R"(it's)", R"(= 'it''s')"},
      {R"(like a\%)", R"(Like 'a\\%')"},
      {R"('a\'b')", R"(= 'a\'b')"},  // a literal of the dialect stays as written
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    TModel m(providers.Create(mysql));
    TzqMetadataObject* t = m.Table("t", {"s"});
    t->GetFields().GetField(0)->SetFieldType(TFieldType::ftString);
    m.Set("select s from t");
    m.Row(0).SetConditionStr(0, c.Typed);
    EXPECT_EQ(m.Row(0).GetConditionStr(0), c.Cell);
    std::string sql = m.Sql();
    m.Set(sql);
    EXPECT_EQ(m.Row(0).GetConditionStr(0), c.Cell) << sql;
  }
}

TEST(SelectList, CriteriaColumnsJoinByAndAndOr) {
  TModel m;
  m.Set("select x, y from t");
  m.Row(0).SetConditionStr(0, "> 5");
  m.Row(0).SetConditionStr(1, "= 1");
  m.Row(1).SetConditionStr(0, "< 3");
  EXPECT_EQ(m.Sql(), "Select x, y From t Where x > 5 And y < 3 Or x = 1");
  // An empty text in the last column drops it, in a middle column leaves a hole.
  m.Row(0).SetConditionStr(2, "= 9");
  m.Row(0).SetConditionStr(1, "");
  EXPECT_EQ(m.Row(0).GetConditionCount(), 3);
  m.Row(0).SetConditionStr(2, "");
  EXPECT_EQ(m.Row(0).GetConditionCount(), 1);
  EXPECT_EQ(m.Sql(), "Select x, y From t Where x > 5 And y < 3");
}

TEST(SelectList, ExpressionTexts) {
  TModel m;
  m.Set("select a from t");
  TzqSelectItem& r = m.Row(0);
  r.SetExpressionStr("a + 1 As b1");
  EXPECT_EQ(r.GetExpressionStr(), "a + 1");
  EXPECT_EQ(r.GetAliasStr(), "b1");
  // Text that is no expression is kept as one literal, not as a literal of a literal.
  r.SetExpressionStr("it's (");
  EXPECT_EQ(r.GetExpressionStr(), "'it''s ('");
  r.SetExpressionStr(r.GetExpressionStr());
  EXPECT_EQ(r.GetExpressionStr(), "'it''s ('");
  EXPECT_EQ(m.Sql(), "Select 'it''s (' As b1 From t");
  // Blanks only empty the row.
  r.SetExpressionStr("   ");
  EXPECT_TRUE(r.IsEmpty());
  EXPECT_EQ(m.Sql(), "Select * From t");
  // A condition cannot be selected where the dialect has no Boolean values.
  m.Row(0).SetExpressionStr("a > 1");
  EXPECT_FALSE(m.Row(0).CanOutput());
  try {
    m.Row(0).SetOutput(true);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "This expression is not selectable");
  }
}

TEST(SelectList, FieldsOfDatasources) {
  TModel m;
  m.Table("t", {"a", "b"});
  TzqUnionSubQuery& u = m.Member();
  TzqDatasource* t = u.AddObject("t");
  auto a = m.Ctx().ParseObjectName("a");
  auto b = m.Ctx().ParseObjectName("b");
  TzqSelectItem* ra = m.List().AddField(t, a.get());
  ra->SetOutput(true);
  EXPECT_EQ(m.List().FindField(t, a.get()), ra);
  EXPECT_EQ(m.Sql(), "Select t.a From t");
  // A field added while a row groups joins the grouping.
  ra->SetGrouping(true);
  TzqSelectItem* rb = m.List().AddField(t, b.get());
  EXPECT_TRUE(rb->Grouping());
  EXPECT_EQ(rb->ConditionsType(), ctHaving);
  // Removing the field of a row with criteria only switches its output off.
  rb->SetOutput(true);
  rb->SetConditionStr(0, "> 1");
  m.List().RemoveField(t, b.get());
  EXPECT_FALSE(rb->Output());
  EXPECT_FALSE(rb->IsEmpty());
  m.List().RemoveField(t, a.get());
  EXPECT_TRUE(ra->IsEmpty());
  EXPECT_EQ(m.List().MakeUniqueAlias("Name"), "Name");
  rb->SetExpressionStr("b As Name");
  EXPECT_EQ(m.List().MakeUniqueAlias("name"), "name1");
}

// Sort type texts as users type them, short or whole, with and without nulls ordering.
TEST(SelectList, SortTypeTexts) {
  struct Case {
    const char* Text;
    bool Nulls;  // the dialect orders nulls
    const char* OrderBy;
    const char* Shown;
  };
  const Case cases[] = {
      {"desc nulls last", true, " Order By a Desc Nulls Last", "Descending Nulls Last"},
      {"asc nulls first", true, " Order By a Nulls First", "Ascending Nulls First"},
      {"Descending Nulls Last", true, " Order By a Desc Nulls Last", "Descending Nulls Last"},
      {"d", true, " Order By a Desc", "Descending"},
      {"  DESC  ", true, " Order By a Desc", "Descending"},
      {"a nulls first last", true, " Order By a Nulls First", "Ascending Nulls First"},
      {"desc nulls last", false, " Order By a Desc", "Descending"},
      {"nulls last", true, " Order By a Nulls Last", "Ascending Nulls Last"},
      {"sideways", true, "", ""},
      {"", true, "", ""},
  };
  for (const Case& c : cases) {
    auto dialect = std::make_unique<TTestDialect>();
    dialect->NullsOrdering = c.Nulls;
    TModel m(std::move(dialect));
    m.Set("select a from t");
    // A row sorted before keeps its direction when the text names none.
    if (std::string(c.Text) == "nulls last") m.Row(0).SetSortTypeStr("a");
    m.Row(0).SetSortTypeStr(c.Text);
    EXPECT_EQ(m.Sql(), std::string("Select a From t") + c.OrderBy) << c.Text;
    EXPECT_EQ(m.Row(0).GetSortTypeStr(), c.Shown) << c.Text;
  }
}

TEST(SelectList, SortingAndAggregates) {
  TModel m;
  m.Set("select a, b, c from t order by a, b, c");
  TzqSelectItem& c = m.Row(2);
  EXPECT_EQ(c.GetSortOrderStr(), "3");
  c.SetSortOrderStr("1");
  EXPECT_EQ(m.Sql(), "Select a, b, c From t Order By c, a, b");
  c.SetSortOrderStr("9");
  EXPECT_EQ(m.Sql(), "Select a, b, c From t Order By a, b, c");
  m.Row(0).SetSortTypeStr("d");
  EXPECT_EQ(m.Row(0).GetSortOrderStr(), "1");
  EXPECT_EQ(m.Sql(), "Select a, b, c From t Order By a Desc, b, c");
  // Aggregates by their names.
  m.Row(1).SetAggregateStr("count distinct");
  EXPECT_EQ(m.Row(1).GetAggregateStr(), "Count Distinct");
  m.Row(2).SetAggregateStr("sum all");
  EXPECT_EQ(m.Row(2).GetAggregateStr(), "Sum");
  EXPECT_EQ(m.Sql(), "Select a, Count(Distinct b), Sum(c) From t Order By a Desc, Count(Distinct b), Sum(c)");
  // Grouping one plain column groups the other output columns without aggregate.
  m.Row(0).SetGrouping(true);
  EXPECT_EQ(m.Sql(),
            "Select a, Count(Distinct b), Sum(c) From t Group By a Order By a Desc, Count(Distinct b), Sum(c)");
  // A count of "*" loads as a star row with the aggregate.
  m.Set("select count(*) from t");
  EXPECT_TRUE(m.Row(0).ExpressionAST()->Is<TSQLSelectItemAllColumns>());
  EXPECT_EQ(m.Row(0).GetAggregateStr(), "count");
  EXPECT_EQ(m.Sql(), "Select count(*) From t");
}
