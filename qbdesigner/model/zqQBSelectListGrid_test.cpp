/*
 * Drives the grid model of a query's select list the way a user would, by typing into cells,
 * ticking boxes, moving rows and dropping fields, and checks the SQL that follows. TGrid ties the
 * two sides together: its Load parses a query into the builder and puts a new grid model over the
 * resulting list, and Edit commits a text, rebuilds the columns and returns the SQL. Grid row 0 is
 * the header, so grid row r shows list item r - 1, and the list ends with an empty row that takes
 * new expressions. A changed option or grouping reaches the column layout through UpdateColumns,
 * so positions are looked up by column kind and not written as numbers.
 */
#include "zqQBSelectListGrid.h"

#include <gtest/gtest.h>

#include "zqQBModelTestSupport.h"
#include "zqQBOptions.h"

namespace {

// PickLists uses this dialect because the sort types with a nulls order need both a dialect that
// supports them and the option that shows them.
struct TNullsDialect : TTestDialect {
  const char* ClassName() const override { return "TNullsDialect"; }
  bool SupportsNullsOrdering() const override { return true; }
};

// A builder with a table t (n integer, s text) and a grid over the first member's list.
struct TGrid {
  // The grid is built over the list inside M, so M is declared first: members are destroyed in
  // reverse order, and the grid goes before the list it works on.
  TModel M;
  std::unique_ptr<TzqSelectListGridModel> G;
  explicit TGrid(const std::string& sql = "select n from t",
                 std::unique_ptr<TzqBaseSyntaxProvider> provider = std::make_unique<TzqSQL92SyntaxProvider>())
      : M(std::move(provider)) {
    // The table exists before Load parses the text, so the names resolve against it and "select n"
    // prints as "Select t.n".
    TzqMetadataObject* t = M.Table("t", {"n", "s"});
    // The types matter to criteria typed later: "> 5" on the integer n stays a comparison, while
    // "ab%" on the string s becomes Like 'ab%'.
    t->GetFields().GetField(0)->SetFieldType(TFieldType::ftInteger);
    t->GetFields().GetField(1)->SetFieldType(TFieldType::ftString);
    Load(sql);
  }
  // Gives the grid a new query. The model is made anew, so widths and the current cell set on the
  // former one are gone, while options set on the builder remain and shape the new columns.
  void Load(const std::string& sql) {
    M.Set(sql);
    G = std::make_unique<TzqSelectListGridModel>(M.List(), nullptr);
    // Lays out the columns at once, because Col depends on them.
    G->UpdateColumns();
  }
  // Finds a column's present position. The criteria columns stand side by side, so the zero-based
  // criteria number is added to the first one's position; for other kinds it is ignored. Ungrouped
  // and without a toolbar, Output is column 1 and the first criteria column is 8, so
  // Col(slcConditions, 2) gives 10.
  int Col(TzqQueryBuilderSelectListControlColumn kind, int criteria = 0) const {
    return G->ColumnOf(kind) + (kind == slcConditions ? criteria : 0);
  }
  // Commits a text into a cell and rebuilds the grid as the select list's change does.
  std::string Edit(TzqQueryBuilderSelectListControlColumn kind, int row, const std::string& text, int criteria = 0) {
    G->SetCellText(Col(kind, criteria), row, text);
    G->UpdateColumns();
    return M.Sql();
  }
  std::string Text(TzqQueryBuilderSelectListControlColumn kind, int row, int criteria = 0) const {
    return G->GetCellText(Col(kind, criteria), row);
  }
  std::vector<std::string> Headers() const {
    std::vector<std::string> out;
    // Starts behind the fixed columns, so the toolbar column does not appear among the headers.
    for (int c = G->FixedCols(); c < G->ColCount(); ++c) out.push_back(G->GetCellText(c, 0));
    return out;
  }
  // The model fills the list it is handed; a cell with nothing to offer yields an empty vector.
  std::vector<std::string> Pick(TzqQueryBuilderSelectListControlColumn kind, int row, int criteria = 0) const {
    TStringList items;
    G->GetPickListItems(Col(kind, criteria), row, items);
    return items.ToVector();
  }
};

using TStrings = std::vector<std::string>;

}  // namespace

// The columns follow the grouping mode and the options; the criteria columns grow with the
// longest criteria row and never go below four.
TEST(SelectListGrid, ColumnsPerOption) {
  struct TCase {
    const char* Name;
    const char* Sql;
    bool MSStyle, Toolbar;
    TStrings Headers;
  };
  const TStrings tail{"Criteria", "Or...", "Or...", "Or..."};
  // Takes the head by value, so the four criteria headers are appended to a copy and the shared
  // tail stays as it is.
  auto with = [&](TStrings head) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const TCase cases[] = {
      {"plain", "select n from t", false, false,
       with({"Output", "Expression", "Aggregate", "Alias", "Sort Type", "Sort Order", "Grouping"})},
      {"grouped", "select n from t group by n", false, false,
       with({"Output", "Expression", "Aggregate", "Alias", "Sort Type", "Sort Order", "Grouping", "Criteria for"})},
      {"ms style", "select n from t group by n", true, false,
       with({"Output", "Expression", "Alias", "Sort Type", "Sort Order", "Group By"})},
      {"five criteria",
       "select n from t where n = 1 or n = 2 or n = 3 or n = 4 or n = 5",
       false,
       false,
       {"Output", "Expression", "Aggregate", "Alias", "Sort Type", "Sort Order", "Grouping", "Criteria", "Or...",
        "Or...", "Or...", "Or...", "Or..."}},
      {"toolbar", "select n from t", false, true,
       with({"Output", "Expression", "Aggregate", "Alias", "Sort Type", "Sort Order", "Grouping"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TGrid g;
    g.M.QB->SelectListOptions().SetUseMSStyleGrouping(c.MSStyle);
    g.M.QB->SelectListOptions().SetShowToolbarColumn(c.Toolbar);
    // Load comes after the options, so the new model lays out its columns by them from the start.
    g.Load(c.Sql);
    EXPECT_EQ(g.Headers(), c.Headers);
    // The toolbar column counts as fixed and stands at position 1, which moves Output from 1 to 2.
    // Position 1 therefore has width 50 with the toolbar and 40, the width of Output, without it.
    EXPECT_EQ(g.G->FixedCols(), c.Toolbar ? 2 : 1);
    EXPECT_EQ(g.G->ColumnWidth(0), 8);
    EXPECT_EQ(g.G->ColumnWidth(1), c.Toolbar ? 50 : 40);
    // The header adds one row, and the list's count already includes the empty row: "select n" has
    // two items and three grid rows.
    EXPECT_EQ(g.G->RowCount(), g.M.List().GetCount() + 1);
  }
}

// A width the user gave a column survives rebuilds while the column stays shown; a column
// shown anew takes its option's width. The current cell stays on the same kind when the
// toolbar column comes and goes.
TEST(SelectListGrid, WidthsAndCurrentCell) {
  TGrid g("select n, s from t");
  int alias = g.Col(slcAlias);
  EXPECT_EQ(g.G->ColumnWidth(alias), 60);
  g.G->SetColumnWidth(alias, 123);
  // The width belongs to the second criteria column and not to a position: grouping inserts
  // "Criteria for" before the criteria, this column moves from 9 to 10, and 33 is found there.
  g.G->SetColumnWidth(g.Col(slcConditions, 1), 33);
  g.Edit(slcGrouping, 1, "");  // no text change; the rebuild keeps the widths
  EXPECT_EQ(g.G->ColumnWidth(alias), 123);
  EXPECT_EQ(g.G->ColumnWidth(g.Col(slcConditions, 1)), 33);
  // Grouping is set on the item itself, past the grid, so UpdateColumns has to follow before the
  // new column can be looked up.
  g.M.Row(0).SetGrouping(true);
  g.G->UpdateColumns();
  EXPECT_EQ(g.G->ColumnWidth(g.Col(slcAlias)), 123);
  EXPECT_EQ(g.G->ColumnWidth(g.Col(slcConditionsType)), 80);
  EXPECT_EQ(g.G->ColumnWidth(g.Col(slcConditions, 1)), 33);

  // Alias is column 4 here. The toolbar column pushes it to 5 and the current cell goes along;
  // when the toolbar is hidden again, both return to 4.
  g.G->SetCurrent(g.Col(slcAlias), 2);
  g.M.QB->SelectListOptions().SetShowToolbarColumn(true);
  g.G->UpdateColumns();
  EXPECT_EQ(g.G->CurrentCol(), g.Col(slcAlias));
  EXPECT_EQ(g.G->CurrentRow(), 2);
  g.G->ToggleToolbarColumn();
  g.G->UpdateColumns();
  EXPECT_EQ(g.G->FixedCols(), 1);
  EXPECT_EQ(g.G->CurrentCol(), g.Col(slcAlias));
}

// What each kind of row shows and lets the user edit.
TEST(SelectListGrid, CellsOfRowKinds) {
  TGrid g("select n, t.*, count(*) from t where exists (select 1 from t u) group by n");
  // Rows: n (grouped), t.*, count(*) as a star row with its aggregate, a condition that
  // is only filtered on, the empty row.
  ASSERT_EQ(g.M.List().GetCount(), 5);
  struct TCase {
    // A grid row, so 1 stands for the first item of the list.
    int Row;
    TzqGridCheckBox Output, Grouping;
    bool Alias, Sort, Aggregate, Criteria;
    const char* CriteriaFor;
  };
  using C = TzqGridCheckBox;
  // The star row t.* takes an aggregate but no alias, sorting, grouping or criteria. The star
  // under count has its aggregate already, so it can be named, sorted and filtered for groups. The
  // Exists row is a bare condition: its output box is disabled, yet it may still be grouped and
  // filtered.
  const TCase cases[] = {
      {1, C::cbChecked, C::cbChecked, true, true, true, true, "For groups"},
      {2, C::cbChecked, C::cbNone, false, false, true, false, ""},
      {3, C::cbChecked, C::cbNone, true, true, true, true, "For groups"},
      {4, C::cbDisabled, C::cbUnchecked, false, false, true, true, "For values"},
      {5, C::cbDisabled, C::cbNone, false, false, false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Row);
    EXPECT_EQ(g.G->CheckBoxOf(g.Col(slcSelect), c.Row), c.Output);
    EXPECT_EQ(g.G->CheckBoxOf(g.Col(slcGrouping), c.Row), c.Grouping);
    // Output is changed through ToggleCheck, so no text editor opens on it, whatever the row.
    EXPECT_FALSE(g.G->CanEditCell(g.Col(slcSelect), c.Row));
    EXPECT_TRUE(g.G->CanEditCell(g.Col(slcExpression), c.Row));
    EXPECT_EQ(g.G->CanEditCell(g.Col(slcAlias), c.Row), c.Alias);
    EXPECT_EQ(g.G->CanEditCell(g.Col(slcSortOrder), c.Row), c.Sort);
    EXPECT_EQ(g.G->CanEditCell(g.Col(slcAggregate), c.Row), c.Aggregate);
    EXPECT_EQ(g.G->CanEditCell(g.Col(slcConditions, 2), c.Row), c.Criteria);
    EXPECT_EQ(g.Text(slcConditionsType, c.Row), c.CriteriaFor);
  }
  // The aggregate reads as the query spelled it, in lower case, although the pick list offers
  // "Count".
  EXPECT_EQ(g.Text(slcAggregate, 3), "count");
  EXPECT_EQ(g.Text(slcExpression, 3), "*");
  // Row 0 is the header and row 6 lies one past the empty row 5, so neither has an item to edit.
  EXPECT_FALSE(g.G->CanEditCell(g.Col(slcExpression), 0));
  EXPECT_FALSE(g.G->CanEditCell(g.Col(slcExpression), 6));
  EXPECT_EQ(g.G->GetCellText(0, 1), "");
}

TEST(SelectListGrid, EditStyles) {
  TGrid g("select n from t where n in (select n from t) and exists (select 1 from t u)");
  // The In condition has n as its left operand and becomes a criterion of row 1. Exists has no
  // left operand, so it gets row 2 to itself.
  int n = 1, condition = 2;
  ASSERT_EQ(g.Text(slcExpression, condition), "Exists(Select 1 From t u)");
  using S = TzqGridEditStyle;
  EXPECT_EQ(g.G->GetEditStyle(g.Col(slcExpression), n), S::esPickList);
  EXPECT_EQ(g.G->GetEditStyle(g.Col(slcAlias), n), S::esSimple);
  EXPECT_EQ(g.G->GetEditStyle(g.Col(slcSortType), n), S::esPickList);
  // A criterion holding a sub-query has the ellipsis button; a condition row's criteria
  // pick True or False.
  EXPECT_EQ(g.G->GetEditStyle(g.Col(slcConditions, 0), n), S::esEllipsis);
  // The second criterion of n is empty and thus has no sub-query to open, so it is a plain text
  // cell.
  EXPECT_EQ(g.G->GetEditStyle(g.Col(slcConditions, 1), n), S::esSimple);
  EXPECT_EQ(g.G->GetEditStyle(g.Col(slcConditions, 0), condition), S::esPickList);
  EXPECT_EQ(g.Pick(slcConditions, condition), (TStrings{"= True", "= False"}));
  EXPECT_EQ(g.Pick(slcConditions, n, 1), TStrings{});
  // With a custom expression builder the expression and criteria cells get the ellipsis button
  // even where there is no sub-query, since the button now leads to the builder.
  g.M.QB->UseCustomExpressionBuilder = true;
  EXPECT_EQ(g.G->GetEditStyle(g.Col(slcExpression), n), S::esEllipsis);
  EXPECT_EQ(g.G->GetEditStyle(g.Col(slcConditions, 1), n), S::esEllipsis);
}

TEST(SelectListGrid, PickLists) {
  TGrid g("select n from t, t u", std::make_unique<TNullsDialect>());
  // The name is given to the field of source u alone, so t.s keeps its name in the second list. It
  // holds a space, which is why it appears there in quotes.
  g.M.Source("u")->GetFields()->GetField(1)->SetAltName("Full Name");
  g.M.QB->SetUseAltNames(false);
  EXPECT_EQ(g.Pick(slcExpression, 1), (TStrings{"t.*", "t.n", "t.s", "u.*", "u.n", "u.s"}));
  g.M.QB->SetUseAltNames(true);
  EXPECT_EQ(g.Pick(slcExpression, 1), (TStrings{"t.*", "t.n", "t.s", "u.*", "u.n", "u.\"Full Name\""}));

  EXPECT_EQ(g.Pick(slcSortType, 1), (TStrings{"", "Ascending", "Descending"}));
  // Until this option is set, the dialect's support for nulls ordering leaves the list at three
  // entries.
  g.M.QB->SelectListOptions().SetShowNullOrderingInSortTypeColumn(true);
  EXPECT_EQ(g.Pick(slcSortType, 1),
            (TStrings{"", "Ascending", "Descending", "Ascending Nulls First", "Ascending Nulls Last",
                      "Descending Nulls First", "Descending Nulls Last"}));
  EXPECT_EQ(g.Pick(slcAggregate, 1), (TStrings{"", "Avg", "Avg Distinct", "Count", "Count Distinct", "Max",
                                               "Max Distinct", "Min", "Min Distinct", "Sum", "Sum Distinct"}));
  g.Load("select n from t group by n");
  EXPECT_EQ(g.Pick(slcConditionsType, 1), (TStrings{"For values", "For groups"}));

  g.Load("select n, s from t order by n");
  EXPECT_EQ(g.M.List().GetCount(), 3);  // ORDER BY n sorts the row that selects n
  // The choices are the places a row can take. Row 1 is the one sorted row, so 1 is its only
  // place; the unsorted row 2 can go before it as 1 or behind it as 2.
  EXPECT_EQ(g.Pick(slcSortOrder, 1), (TStrings{"1"}));
  EXPECT_EQ(g.Pick(slcSortOrder, 2), (TStrings{"1", "2"}));
  // A star row counts only.
  g.Load("select count(*) from t");
  EXPECT_EQ(g.Pick(slcAggregate, 1), (TStrings{"", "Count"}));
  // The grouping type column belongs to the MS style, so the option is set before Load lays out
  // the columns.
  g.M.QB->SelectListOptions().SetUseMSStyleGrouping(true);
  g.Load("select n from t");
  EXPECT_EQ(g.Pick(slcGroupingType, 1).size(), 13u);
  EXPECT_EQ(g.Pick(slcGroupingType, 1)[1], "Group By");
}

// Each committed text reaches the select item; the SQL follows.
TEST(SelectListGrid, EditsAndTheirSql) {
  // One edit and the whole SQL expected after it. Criteria stands last with a default, so steps on
  // the first criteria column or on other kinds leave it out.
  struct TStep {
    TzqQueryBuilderSelectListControlColumn Kind;
    int Row;
    const char* Text;
    const char* Sql;
    int Criteria = 0;
  };
  // The steps build on one another, so changing or moving one alters the SQL of those after it.
  // Criteria in one column join by And, and the columns join by Or: "null" goes into the second
  // column and gives "Or t.n Is Null". With Max on n that criterion filters groups and moves to
  // Having, while the one on s stays in Where. The first step fills the empty row 2, which makes a
  // new empty row 3 for "n + 1" later.
  const TStep steps[] = {
      {slcExpression, 2, "s", "Select t.n, t.s From t"},
      {slcAlias, 2, "name", "Select t.n, t.s As name From t"},
      {slcSortType, 1, "d", "Select t.n, t.s As name From t Order By t.n Desc"},
      {slcSortType, 2, "asc", "Select t.n, t.s As name From t Order By t.n Desc, t.s"},
      {slcSortOrder, 2, "1", "Select t.n, t.s As name From t Order By t.s, t.n Desc"},
      {slcSortOrder, 1, "", "Select t.n, t.s As name From t Order By t.s"},
      {slcConditions, 1, "> 5", "Select t.n, t.s As name From t Where t.n > 5 Order By t.s"},
      {slcConditions, 2, "ab%", "Select t.n, t.s As name From t Where t.n > 5 And t.s Like 'ab%' Order By t.s"},
      {slcConditions, 1, "null",
       "Select t.n, t.s As name From t Where t.n > 5 And t.s Like 'ab%' Or t.n Is Null Order By t.s", 1},
      {slcConditions, 1, "", "Select t.n, t.s As name From t Where t.s Like 'ab%' Or t.n Is Null Order By t.s"},
      {slcAggregate, 1, "max",
       "Select Max(t.n), t.s As name From t Where t.s Like 'ab%' Having Max(t.n) Is Null Order By t.s"},
      // Without the aggregate the criterion goes back to the values.
      {slcAggregate, 1, "", "Select t.n, t.s As name From t Where t.s Like 'ab%' Or t.n Is Null Order By t.s"},
      {slcExpression, 3, "n + 1",
       "Select t.n, t.s As name, t.n + 1 From t Where t.s Like 'ab%' Or t.n Is Null Order By t.s"},
      // Blanks empty the row and take its criteria and sorting with it.
      {slcExpression, 2, "   ", "Select t.n, t.n + 1 From t Where t.n Is Null"},
  };
  // One grid serves the whole loop, which lets each step start from the SQL of the step before.
  TGrid g;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Text);
    EXPECT_EQ(g.Edit(s.Kind, s.Row, s.Text, s.Criteria), s.Sql);
  }
}

// The cell events: the handler may veto or change the text; equal texts change nothing.
TEST(SelectListGrid, CellEvents) {
  TGrid g("select n, s from t");
  std::vector<std::string> log;
  bool veto = false;
  // Runs before a change is made. The new value comes by reference and may be replaced, and
  // clearing allow drops the edit.
  g.M.QB->OnGridCellChanging = [&](TzqUnionSubQuery* usq, TzqSelectList* list, TzqSelectItem* item, TzqControl*,
                                   int col, int row, const std::string& oldValue, std::string& newValue, bool& allow) {
    EXPECT_EQ(usq, &g.M.Member());
    EXPECT_EQ(list, &g.M.List());
    // The event reports the grid row, so the item's index is one less.
    EXPECT_EQ(item, &g.M.Row(row - 1));
    // Logged before the replacement below, so the entry shows "upper" while the later "changed"
    // entry shows "n + 1".
    log.push_back("changing " + std::to_string(col) + "," + std::to_string(row) + " " + oldValue + ">" + newValue);
    if (newValue == "upper") newValue = "n + 1";
    allow = !veto;
  };
  g.M.QB->OnGridCellChanged = [&](TzqUnionSubQuery*, TzqSelectList*, TzqSelectItem*, TzqControl*, int, int,
                                  const std::string& oldValue, const std::string& newValue) {
    log.push_back("changed " + oldValue + ">" + newValue);
  };
  int e = g.Col(slcExpression);
  // The changing event is raised even for an equal text; no changed event follows it.
  g.G->SetCellText(e, 1, "t.n");    // left without a change
  g.G->SetCellText(e, 1, "T.N");    // only the letter case differs: committed
  g.G->SetCellText(e, 1, "upper");  // changed by the handler
  // Both the text edit and the check box on row 2 are refused here, so the log gets two "changing"
  // entries without a "changed" one.
  veto = true;
  g.G->SetCellText(e, 2, "n");
  g.G->ToggleCheck(g.Col(slcSelect), 2);
  veto = false;
  // Check boxes go through the same two events, with "1" and "0" as their texts.
  g.G->ToggleCheck(g.Col(slcSelect), 2);
  std::string c = std::to_string(e), o = std::to_string(g.Col(slcSelect));
  // After "T.N" is committed the old value still reads "t.n", since the cell shows the name as the
  // metadata spells it.
  EXPECT_EQ(log, (TStrings{"changing " + c + ",1 t.n>t.n", "changing " + c + ",1 t.n>T.N", "changed t.n>T.N",
                           "changing " + c + ",1 t.n>upper", "changed t.n>n + 1", "changing " + c + ",2 t.s>n",
                           "changing " + o + ",2 1>0", "changing " + o + ",2 1>0", "changed 1>0"}));
  EXPECT_EQ(g.M.Sql(), "Select t.n + 1 From t");
}

TEST(SelectListGrid, CriteriaForTexts) {
  const std::pair<const char*, TzqConditionsType> cases[] = {
      {" having ", ctHaving}, {"for GROUPS", ctHaving}, {"For values", ctWhere},
      {"where", ctWhere},     {"anything", ctWhere},    {"", ctHaving},
  };
  for (const auto& [text, type] : cases) {
    SCOPED_TRACE(text);
    // A new grid per text makes each case start from ctHaving. Case and outer blanks do not
    // matter, unknown words give ctWhere, and the empty text leaves ctHaving standing.
    TGrid g("select n from t group by n");
    ASSERT_EQ(g.M.Row(0).ConditionsType(), ctHaving);
    g.Edit(slcConditionsType, 1, text);
    EXPECT_EQ(g.M.Row(0).ConditionsType(), type);
  }
}

// Output and grouping check boxes, and the grouping rules behind them.
TEST(SelectListGrid, CheckBoxes) {
  TGrid g("select n, s, sum(n) from t");
  // Ticking n also groups s, a plain output column that a grouped query could not select
  // otherwise. Sum(n) has an aggregate and stays out of Group By.
  EXPECT_TRUE(g.G->ToggleCheck(g.Col(slcGrouping), 1));
  // The "Criteria for" column is shown just for grouped lists, so the rebuild must come before it
  // is looked up.
  g.G->UpdateColumns();
  EXPECT_EQ(g.M.Sql(), "Select t.n, t.s, Sum(t.n) From t Group By t.n, t.s");
  EXPECT_GE(g.Col(slcConditionsType), 0);
  EXPECT_EQ(g.Text(slcConditionsType, 3), "For groups");
  // Ungrouping a plain column of a grouped list switches its output off.
  g.G->ToggleCheck(g.Col(slcGrouping), 2);
  EXPECT_EQ(g.M.Sql(), "Select t.n, Sum(t.n) From t Group By t.n");
  // Switching the output of s back on also returns it to Group By, the reverse of the step before.
  g.G->ToggleCheck(g.Col(slcSelect), 2);
  EXPECT_EQ(g.M.Sql(), "Select t.n, t.s, Sum(t.n) From t Group By t.n, t.s");
  // Nothing to toggle on the empty row or on a star row's grouping.
  EXPECT_FALSE(g.G->ToggleCheck(g.Col(slcSelect), 4));
  g.Load("select t.* from t");
  EXPECT_FALSE(g.G->ToggleCheck(g.Col(slcGrouping), 1));
  // The expression column has no check box, so the call reports that nothing was toggled.
  EXPECT_FALSE(g.G->ToggleCheck(g.Col(slcExpression), 1));
}

TEST(SelectListGrid, RowCommands) {
  TGrid g("select n, s, n + 1 from t");
  using R = TzqRowCommand;
  // The empty last row has no command; the first row cannot move up.
  for (R r : {R::rcMoveUp, R::rcMoveDown, R::rcInsertEmpty, R::rcRemove}) EXPECT_FALSE(g.G->CanRunRowCommand(r, 4));
  EXPECT_FALSE(g.G->RunRowCommand(R::rcMoveUp, 1));
  EXPECT_TRUE(g.G->RunRowCommand(R::rcMoveDown, 1));
  EXPECT_EQ(g.M.Sql(), "Select t.s, t.n, t.n + 1 From t");
  EXPECT_TRUE(g.G->RunRowCommand(R::rcRemove, 3));
  EXPECT_EQ(g.M.Sql(), "Select t.s, t.n From t");
  // The new row goes in before row 2, which makes it item 1 and moves t.n down to row 3.
  EXPECT_TRUE(g.G->RunRowCommand(R::rcInsertEmpty, 2));
  EXPECT_TRUE(g.M.Row(1).IsEmpty());
  g.Edit(slcExpression, 2, "n * 2");
  EXPECT_EQ(g.M.Sql(), "Select t.s, t.n * 2, t.n From t");
  // Takes row 3 out and puts it in at row 1, so t.s, t.n * 2, t.n becomes t.n, t.s, t.n * 2; the
  // rows between shift down by one.
  g.G->RowMoved(3, 1);
  EXPECT_EQ(g.M.Sql(), "Select t.n, t.s, t.n * 2 From t");
  // The last filled row moved down changes places with the empty row, which comes back.
  g.G->UpdateColumns();
  EXPECT_TRUE(g.G->RunRowCommand(R::rcMoveDown, 3));
  EXPECT_TRUE(g.M.Row(g.M.List().GetCount() - 1).IsEmpty());
  EXPECT_EQ(g.M.Sql(), "Select t.n, t.s, t.n * 2 From t");
  TzqPopupMenu* menu = g.G->RowMenu(1, nullptr);
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->Find("Move Up")->Enabled);
  // The header stands for no item and so gets no menu.
  EXPECT_EQ(g.G->RowMenu(0, nullptr), nullptr);
}

TEST(SelectListGrid, DroppedFields) {
  TGrid g("select n from t");
  TzqDatasource* t = g.M.Sources()[0];
  TzqMetadataField* s = t->GetFields()->GetField(1);
  // Drop rows: header, first row, the empty row, below the rows.
  const std::pair<int, int> indexes[] = {{0, 1}, {1, 0}, {2, 1}, {7, 1}, {-1, 1}};
  for (auto [row, index] : indexes) EXPECT_EQ(g.G->DropIndex(row), index) << row;
  ASSERT_NE(g.G->DropField(t, s, 1), nullptr);
  EXPECT_EQ(g.M.Sql(), "Select t.s, t.n From t");
  // A null field stands for the whole source and adds t.*; dropped on the header, it lands behind
  // the filled rows.
  ASSERT_NE(g.G->DropField(t, nullptr, 0), nullptr);
  EXPECT_EQ(g.M.Sql(), "Select t.s, t.n, t.* From t");
  int added = 0;
  // Refuses s only. DropField then returns null and the added event is not raised, which leaves
  // the count at 1 after both drops.
  g.M.QB->OnDatasourceFieldAdding = [&](TzqUnionSubQuery*, TzqDatasource*, TzqMetadataField* f, bool& allow) {
    allow = f != s;
  };
  g.M.QB->OnDatasourceFieldAdded = [&](TzqUnionSubQuery*, TzqDatasource*, TzqMetadataField*, TzqSelectItem*) {
    ++added;
  };
  EXPECT_EQ(g.G->DropField(t, s, 1), nullptr);
  EXPECT_NE(g.G->DropField(t, t->GetFields()->GetField(0), 1), nullptr);
  EXPECT_EQ(added, 1);
  // A field of another member's data source is not taken.
  g.Load("select n from t union select n from t");
  // The grid shows the first member's list, so that member's source is accepted and the second
  // member's is not, though both name the table t.
  EXPECT_TRUE(g.G->AcceptsFieldsOf(g.M.Sources(0)[0]));
  EXPECT_FALSE(g.G->AcceptsFieldsOf(g.M.Sources(1)[0]));
  EXPECT_EQ(g.G->DropField(g.M.Sources(1)[0], nullptr, 1), nullptr);
}

TEST(SelectListGrid, CompletionFromThePickList) {
  const TStringList sort{"", "Ascending", "Descending"};
  // The editor's text and selection before a key, and what they become after it. Positions count
  // from 0, and a length of 0 is a bare caret.
  struct TCase {
    const char* Name;
    const char* Text;
    int SelStart, SelLength;
    char32_t Key;
    const char* Result;
    int ResultStart, ResultLength;
    bool Consumed;
  };
  // The typed part is the text before the selection plus the key: "D" and "e" give "De", which
  // matches "Descending", and the 8 letters from position 2 on are selected so the next key
  // replaces them. The list's own spelling is used. Key 8, backspace, removes the selection, or
  // else the character before the caret, and is consumed even at the start. An unmatched key is
  // not consumed and changes nothing.
  const TCase cases[] = {
      {"first letter", "", 0, 0, U'd', "Descending", 1, 9, true},
      {"next letter", "Descending", 1, 9, U'e', "Descending", 2, 8, true},
      {"no match", "Descending", 2, 8, U'x', "Descending", 2, 8, false},
      {"case", "", 0, 0, U'A', "Ascending", 1, 8, true},
      {"backspace tail", "Descending", 2, 8, 8, "De", 2, 0, true},
      {"backspace char", "Desc", 4, 0, 8, "Des", 3, 0, true},
      {"backspace start", "Desc", 0, 0, 8, "Desc", 0, 0, true},
      {"escape", "Desc", 4, 0, 27, "Desc", 4, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TzqCompletion r = TzqSelectListGridModel::CompleteFromPickList(c.Text, c.SelStart, c.SelLength, c.Key, sort);
    EXPECT_EQ(r.Text, c.Result);
    EXPECT_EQ(r.SelStart, c.ResultStart);
    EXPECT_EQ(r.SelLength, c.ResultLength);
    EXPECT_EQ(r.Consumed, c.Consumed);
  }
  // Characters, not bytes.
  TzqCompletion r = TzqSelectListGridModel::CompleteFromPickList("ä", 1, 0, U'ö', TStringList{"äöü"});
  // The typed part "äö" is two characters but four bytes in UTF-8, so the selection starts at 2
  // and covers the one remaining "ü".
  EXPECT_EQ(r.Text, "äöü");
  EXPECT_EQ(r.SelStart, 2);
  EXPECT_EQ(r.SelLength, 1);
}

TEST(SelectListGrid, SubQueryPlaceholders) {
  struct TCase {
    const char* Text;
    int SelStart, SelLength;
    bool Expression;
    const char* Result;
    int ResultStart, ResultLength;
  };
  // The placeholder replaces the selection and is itself selected, so typing overwrites it.
  // "(Select From)" is 13 characters long, and a criterion puts "In " before it, which makes 16.
  // Between existing parentheses neither is added again, so just the 11 characters inside them are
  // selected.
  const TCase cases[] = {
      {"abc", 1, 1, true, "a(Select From)c", 1, 13}, {"abc", 1, 1, false, "aIn (Select From)c", 1, 16},
      {"x()", 2, 0, true, "x(Select From)", 2, 11},  {"(a)", 1, 1, false, "(Select From)", 1, 11},
      {"", 0, 0, true, "(Select From)", 0, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TzqCompletion r = TzqSelectListGridModel::InsertSubQueryPlaceholder(c.Text, c.SelStart, c.SelLength, c.Expression);
    EXPECT_EQ(r.Text, c.Result);
    EXPECT_EQ(r.SelStart, c.ResultStart);
    EXPECT_EQ(r.SelLength, c.ResultLength);
  }
}

// The edit button: one sub-query is shown at once, several make a menu; the application's
// expression builder gets the cell and sets it back.
TEST(SelectListGrid, EditButtonAndExpressionBuilder) {
  TGrid g("select n from t where n in (select n from t) or exists (select 1 from t u) and n > 0");
  TzqSelectItem* in = nullptr;
  int inRow = 0;
  // The row is searched for by its expression and criteria, so the test does not depend on where
  // the conditions were placed in the list.
  for (int i = 0; i < g.M.List().GetCount(); ++i)
    if (g.M.Row(i).GetExpressionStr() == "t.n" && g.M.Row(i).GetConditionCount() > 0) {
      in = &g.M.Row(i);
      inRow = i + 1;
    }
  ASSERT_NE(in, nullptr);
  int runs = 0;
  auto builder = [&] { ++runs; };
  EXPECT_EQ(g.G->EditButtonClick(g.Col(slcConditions, 0), inRow, builder, nullptr),
            TzqEditButtonResult::ebSubQueryActivated);
  EXPECT_TRUE(g.M.QB->ActiveSubQuery()->IsSubQuery());
  EXPECT_EQ(g.G->EditButtonClick(g.Col(slcAlias), inRow, builder, nullptr), TzqEditButtonResult::ebNone);
  g.M.QB->UseCustomExpressionBuilder = true;
  // The same cell now offers two things, the builder and its sub-query, so a menu with a separator
  // between them replaces the direct jump.
  EXPECT_EQ(g.G->EditButtonClick(g.Col(slcConditions, 0), inRow, builder, nullptr), TzqEditButtonResult::ebMenu);
  TzqPopupMenu& menu = g.M.QB->SharedPopupMenu();
  ASSERT_EQ(menu.GetCount(), 3);
  EXPECT_EQ(menu.GetItem(0).Caption, "Expression Builder");
  EXPECT_TRUE(menu.GetItem(0).Default);
  EXPECT_TRUE(menu.GetItem(1).IsSeparator());
  // The click runs the callback once. The empty criterion below has no sub-query, so the button
  // runs it directly, which makes two.
  menu.GetItem(0).Click();
  EXPECT_EQ(g.G->EditButtonClick(g.Col(slcConditions, 3), inRow, builder, nullptr),
            TzqEditButtonResult::ebExpressionBuilder);
  EXPECT_EQ(runs, 2);

  g.Load("select n from t");
  // Holds the parameters beyond the event, so the test can answer after RunExpressionBuilder has
  // returned.
  std::shared_ptr<TzqExpressionBuilderParams> got;
  g.M.QB->OnCustomExpressionBuilder = [&](const std::shared_ptr<TzqExpressionBuilderParams>& p) { got = p; };
  g.G->RunExpressionBuilder(g.Col(slcConditions, 1), 1, 10, 20, 30, 40);
  ASSERT_TRUE(got);
  int left = 0;
  got->GetLeft(left);
  EXPECT_EQ(left, 10);
  // The answer is written into the cell the builder was opened for, the second criteria column of
  // row 1, without a call to Edit.
  EXPECT_EQ(got->SetNewExpression("> 7"), TzqExpressionBuilderParams::S_OK_);
  EXPECT_EQ(g.M.Sql(), "Select t.n From t Where t.n > 7");
}

TEST(SelectListGrid, EditorMenu) {
  TGrid g;
  int inserted = 0;
  TzqSelectListGridModel::TEditorActions actions;
  actions.InsertSubQuery = [&] { ++inserted; };
  // An alias cannot hold a sub-query or an expression, so its editor gets no menu from the model.
  EXPECT_EQ(g.G->BuildEditorMenu(g.Col(slcAlias), 1, actions, nullptr), nullptr);
  TzqPopupMenu* menu = g.G->BuildEditorMenu(g.Col(slcExpression), 1, actions, nullptr);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Find("Expression Builder"), nullptr);
  TzqMenuItem* edit = menu->Find("Edit");
  ASSERT_NE(edit, nullptr);
  // The actions start without a selection or anything to paste, which disables these entries;
  // Select All does not depend on either.
  EXPECT_FALSE(edit->Find("Cut")->Enabled);
  EXPECT_FALSE(edit->Find("Paste")->Enabled);
  EXPECT_TRUE(edit->Find("Select All")->Enabled);
  menu->Find("Insert Sub-Query")->Click();
  EXPECT_EQ(inserted, 1);
  actions.HasSelection = actions.CanPaste = true;
  g.M.QB->UseCustomExpressionBuilder = true;
  menu = g.G->BuildEditorMenu(g.Col(slcConditions, 2), 1, actions, nullptr);
  EXPECT_TRUE(menu->Find("Expression Builder")->Default);
  EXPECT_TRUE(menu->Find("Edit")->Find("Copy")->Enabled);
}

// A criterion with control characters or broken UTF-8 cannot be read and is refused; the
// cell keeps what it had.
TEST(SelectListGrid, UnreadableCriteriaAreRefused) {
  TGrid g;
  g.Edit(slcConditions, 1, "> 1");
  // The second text needs its length given, because a string made from a plain literal would end
  // at the zero character and arrive as "x".
  for (std::string bad : {std::string("a\nb"), std::string("x\0y", 3), std::string("\xff\xfe")}) {
    try {
      // The exception leaves Edit before its rebuild, and the SQL below shows that "> 1" is still
      // in place after all three attempts.
      g.Edit(slcConditions, 1, bad);
      ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "The criterion holds characters that cannot stand in a condition.");
    }
  }
  EXPECT_EQ(g.M.Sql(), "Select t.n From t Where t.n > 1");
}
