/*
 * Loads SELECT texts into a builder's query model, changes the model through its members, rows,
 * menus and events, and compares the text it prints with the expected one. TModel bundles a
 * builder with a syntax provider: Set loads a text and returns the printed result, and Sql prints
 * the current state after an edit. Refusals are checked twice over, by the message raised and by
 * the query still being there afterwards. The union tests follow the order and nesting of members
 * by index, and the control test counts what a recording view was asked to make and release.
 */
#include <gtest/gtest.h>

#include "zqBaseScanner.h"
#include "zqQBModelTestSupport.h"
#include "zqQBPropertiesForms.h"

namespace {

// Expected serves both for the given text and for its own reload, so it must be a fixed point:
// loading Expected has to print Expected again.
struct TRoundTrip {
  const char* Name;
  const char* Text;
  const char* Expected;
};

// One model takes all the cases in turn, so each load also has to replace the previous case's
// query completely. The EXPECT checks let the remaining cases run after a failure, and the trace
// names the case.
void CheckRoundTrips(TModel& m, const std::vector<TRoundTrip>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(m.Set(c.Text), c.Expected);
    // The text the model prints loads back into the same model.
    EXPECT_EQ(m.Set(m.Sql()), c.Expected);
  }
}

}  // namespace

// Keywords come out in the printer's own capitals while names and values stay as typed. A query
// without columns prints a star, which is why the empty text gives "Select *".
TEST(QueryModel, TextThroughTheModelSQL92) {
  TModel m;
  CheckRoundTrips(
      m, {
             {"empty text", "", "Select *"},
             {"columns and condition", "select a, b from t where a = 1", "Select a, b From t Where a = 1"},
             {"order of one block", "select a from t order by a desc", "Select a From t Order By a Desc"},
             {"order after a union", "select a from t union select b from u order by 1",
              "Select a From t Union Select b From u Order By 1"},
             {"bracketed union members", "select a from t union (select b from u union all select c from v)",
              "Select a From t Union (Select b From u Union All Select c From v)"},
             {"select mode kept", "select distinct a from t", "Select Distinct a From t"},
             {"grouping", "select a, count(*) from t group by a having count(*) > 1",
              "Select a, count(*) From t Group By a Having count(*) > 1"},
             {"joins in WHERE", "select t.a from t, u where t.x = u.x and t.a > 5",
              "Select t.a From t, u Where t.x = u.x And t.a > 5"},
             {"joins in FROM", "select * from t inner join u on t.x = u.x left join v on v.y = u.y",
              "Select * From t Inner Join u On t.x = u.x Left Join v On v.y = u.y"},
             {"derived table", "select q.a from (select a from t) q where q.a = 1",
              "Select q.a From (Select a From t) q Where q.a = 1"},
             {"sub-select in a condition", "select a from t where exists (select 1 from u where u.x = t.x)",
              "Select a From t Where Exists(Select 1 From u Where u.x = t.x)"},
             {"sub-select as a column", "select (select max(b) from u) as m from t",
              "Select (Select Max(b) From u) As m From t"},
             {"OR of criteria columns", "select a from t where a = 1 or a = 2", "Select a From t Where a = 1 Or a = 2"},
         });
}

// The spelling of the output belongs to the provider: here "a x" prints as "a As x" and "left
// join" as "Left Outer Join", where the SQL92 cases print "Left Join". An expected text can't be
// shared between dialects.
TEST(QueryModel, TextThroughTheModelUniversal) {
  TModel m(std::make_unique<TzqUniversalSyntaxProvider>());
  CheckRoundTrips(
      m,
      {
          {"columns and alias", "select a x, b from t where a = 1", "Select a As x, b From t Where a = 1"},
          {"left join", "select * from t left join u on t.x = u.x", "Select * From t Left Outer Join u On t.x = u.x"},
          {"union with order", "select a from t union all select b from u order by 1",
           "Select a From t Union All Select b From u Order By 1"},
      });
}

// Every dialect of the pack: portable texts load, print and load back to the same text and
// the same model, and a second union member is refused exactly where the dialect has none.
TEST(QueryModel, EveryDialect) {
  // There is no expected text here because dialects may spell the output differently; the first
  // print becomes the expectation for the second. The counts catch a model that prints well but
  // was built with the wrong parts.
  struct TCase {
    const char* Text;
    int Members, Sources, Links;
  };
  // None of these texts holds a union, so dialects without unions can load them too. The join
  // text, for example, must give one member, two sources (t and u) and one link.
  const TCase cases[] = {
      {"select a, b from t where a = 1 order by b", 1, 1, 0},
      {"select t.a, u.b from t inner join u on t.x = u.x", 1, 2, 1},
      {"select a from t where a > 1 and a < 5 or a = 9", 1, 1, 0},
      {"select a, count(*) from t group by a having count(*) > 2", 1, 1, 0},
  };
  const int n = TzqSyntaxProvidersList::Instance().Count();
  // With an empty list the loop below would check nothing and still pass.
  ASSERT_GE(n, 2);
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(TzqSyntaxProvidersList::Instance().ClassNameAt(i));
    TModel m(RegisteredDialect(i));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Text);
      std::string first = m.Set(c.Text);
      EXPECT_EQ(m.Set(first), first);
      EXPECT_EQ(m.Query().GetUnionSubQueryCount(), c.Members);
      EXPECT_EQ(static_cast<int>(m.Sources().size()), c.Sources);
      EXPECT_EQ(static_cast<int>(m.Links().size()), c.Links);
    }
    // The new member goes to the main query's root group, on top of the last case's text. The
    // refusal therefore carries the general message and not the one for sub-queries.
    if (m.Provider->SupportsUnions()) {
      EXPECT_NE(m.Query().NewUnionSubQuery(), nullptr);
    } else {
      try {
        m.Query().NewUnionSubQuery();
        // ADD_FAILURE records the error and goes on, so the other dialects are still tried; FAIL
        // would leave the whole test here.
        ADD_FAILURE() << "a second member was added";
      } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "The server doesn't support unions.");
      }
    }
  }
}

TEST(QueryModel, TextThatDoesNotParseLeavesTheModel) {
  TModel m;
  m.Set("select a from t where a = 1");
  int updates = 0;
  m.QB->OnSQLUpdated = [&] { ++updates; };
  EXPECT_THROW(m.QB->SetSQL("select a from t where"), EzqSQLError);
  EXPECT_EQ(m.Sql(), "Select a From t Where a = 1");
  // A refused load must not tell the application that the SQL changed.
  EXPECT_EQ(updates, 0);

  std::string text, message;
  m.QB->OnSQLError = [&](const std::string& t, const std::string& msg, const std::string&, int) {
    text = t;
    message = msg;
  };
  // With OnSQLError assigned the failure goes to the handler and SetSQL returns normally; an
  // exception escaping here would fail the test.
  m.QB->SetSQL("select a from t where");
  EXPECT_EQ(text, "select a from t where");
  EXPECT_NE(message.find("Invalid SELECT statement."), std::string::npos) << message;
  EXPECT_EQ(m.Sql(), "Select a From t Where a = 1");
}

TEST(QueryModel, NoSyntaxProviderIsReported) {
  TzqQueryBuilder qb;
  try {
    qb.SetSQL("select a from t");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Syntax provider is not specified");
  }
  // A builder without a provider still has its main query with one empty member, so callers can
  // reach the member after the failed load.
  EXPECT_EQ(qb.Query()->GetUnionSubQueryCount(), 1);
}

// A text the model cannot take (a union in a dialect without unions) fails naming the
// reason, and the query it would have replaced is still there.
TEST(QueryModel, TextTheDialectRefusesKeepsThePreviousQuery) {
  auto d = std::make_unique<TTestDialect>();
  // The flag has to be set before the provider is handed over, since d is empty after the move.
  d->Unions = false;
  TModel m(std::move(d));
  m.Set("select a, b from t where a = 1 order by b");
  try {
    m.QB->SetSQL("select a from t union select b from u");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "The server doesn't support unions.");
  }
  EXPECT_EQ(m.Sql(), "Select a, b From t Where a = 1 Order By b");
  EXPECT_EQ(m.Query().GetUnionSubQueryCount(), 1);
  // The union items of the menus are disabled.
  TzqPopupMenu* menu = m.Member().GetPopupMenu(nullptr);
  EXPECT_FALSE(menu->Find("New Union Sub-Query")->Enabled);
  EXPECT_FALSE(menu->Find("Copy Union Sub-Query")->Enabled);
  // Remove is disabled for a query's only member even where unions are allowed; the two items
  // above are the ones that depend on the dialect.
  EXPECT_FALSE(menu->Find("Remove")->Enabled);
}

TEST(QueryModel, ParsingErrorOnUnknownObjects) {
  TModel m;
  m.QB->ParsingErrorOnUnknownObjects = true;
  try {
    m.QB->SetSQL("select a from nowhere");
    FAIL();
  } catch (const EzqSQLError& e) {
    EXPECT_NE(std::string(e.what()).find("Unknown object name: \"nowhere\""), std::string::npos) << e.what();
  }
  // Nothing was loaded before the refused text, so the previous query is the empty one.
  EXPECT_EQ(m.Sql(), "Select *");
}

TEST(QueryModel, SleepModeKeepsOtherStatements) {
  TModel m;
  m.Set("select a from t");
  int sleeps = 0, wakes = 0;
  m.QB->OnSleep = [&] { ++sleeps; };
  m.QB->OnWake = [&] { ++wakes; };
  m.QB->SetSQL("insert into t values (1)");
  EXPECT_TRUE(m.QB->Sleeping());
  EXPECT_EQ(m.QB->SleepingSQL(), "insert into t values (1)");
  // A sleeping builder keeps the foreign statement as text only, and the model itself is emptied:
  // the query on t is gone.
  EXPECT_EQ(m.Sql(), "Select *");
  m.QB->SetSQL("insert into t values (1)");
  // The second insert arrives while the builder already sleeps, so OnSleep isn't raised again.
  EXPECT_EQ(sleeps, 1);
  m.QB->SetSQL("select b from u");
  EXPECT_FALSE(m.QB->Sleeping());
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(m.Sql(), "Select b From u");
  // Without sleep mode the statement is parsed and refused.
  m.QB->AllowSleepMode = false;
  EXPECT_THROW(m.QB->SetSQL("insert into t values (1)"), EzqSQLError);
  // With sleep mode off the refusal works like a syntax error: the query on u stays, whereas
  // falling asleep would have emptied it.
  EXPECT_EQ(m.Sql(), "Select b From u");
}

// Which texts sleep: other statements and texts without tokens; everything else is a query
// and must parse.
TEST(QueryModel, OnlyOtherStatementsSleep) {
  // The decision rests on tokens, not on a search in the text: "update" inside a string literal
  // doesn't count, while the same word as the statement after a WITH clause does. An unknown first
  // word counts as a query, so that a typing error is reported instead of being put to sleep.
  struct {
    const char* name;
    const char* text;
    bool sleeps;
  } cases[] = {
      {"select", "select a from t", false},
      {"bracketed union", "((select 1))", false},
      {"WITH query", "with q as (select 1) select * from q", false},
      {"WITH that updates", "with q as (select 1) update t set a = 1", true},
      {"WITH that only names update in a string", "with q as (select 'update' as u) select * from q", false},
      {"insert", "insert into t values (1)", true},
      {"create in capitals", "CREATE TABLE t (a int)", true},
      {"exec", "exec proc1", true},
      {"comments only", "/* only a comment */", true},
      {"misspelt select", "SELEC a FROM t", false},
      {"a bare word", "customers", false},
  };
  TModel m;
  for (auto& c : cases) EXPECT_EQ(m.QB->IsOtherStatement(c.text), c.sleeps) << c.name;
}

TEST(QueryModel, MisspeltQueryIsRefusedNotKeptAsleep) {
  TModel m;
  m.Set("select a from t");
  EXPECT_THROW(m.QB->SetSQL("SELEC a FROM t"), EzqSQLError);
  EXPECT_FALSE(m.QB->Sleeping());
  EXPECT_EQ(m.Sql(), "Select a From t");
  // Through OnSQLError the text and message reach the application instead.
  std::string seen;
  m.QB->OnSQLError = [&](const std::string& text, const std::string& message, const std::string&, int) {
    seen = text + " | " + message;
  };
  m.QB->SetSQL("SELEC a FROM t");
  EXPECT_NE(seen.find("SELEC a FROM t | Invalid SELECT statement."), std::string::npos) << seen;
  EXPECT_EQ(m.Sql(), "Select a From t");
}

// Display settings change how the query prints, never what it holds.
TEST(QueryModel, DisplaySettingsKeepTheQuery) {
  TModel m;
  m.Set("select o.id, c.name from orders o inner join customers c on c.id = o.customer_id where o.id > 5");
  // The window gets bounds set by hand, so that a display change that rebuilt or rearranged the
  // sources would show in the checks below.
  m.Source("o")->SetBounds(300, 40, 180, 120);
  m.QB->SetQuoteAllIdentifiers(true);
  EXPECT_EQ(m.Sql(),
            "Select \"o\".\"id\", \"c\".\"name\" From \"orders\" \"o\" Inner Join \"customers\" \"c\" On "
            "\"c\".\"id\" = \"o\".\"customer_id\" Where \"o\".\"id\" > 5");
  // The source is looked up by its alias after each change rather than kept as a pointer, so the
  // test asks only that its name and bounds survive, not the object itself.
  ASSERT_NE(m.Source("o"), nullptr);
  EXPECT_EQ(m.Source("o")->Left(), 300);
  EXPECT_EQ(m.Source("o")->Width(), 180);
  m.QB->SetQuoteAllIdentifiers(false);
  m.QB->SetObjectPrefixSkipping(opsSkipNone);
  m.QB->SetAsKeywordInObjectAlias(skPrintAlways);
  EXPECT_EQ(m.Sql(),
            "Select o.id, c.name From orders As o Inner Join customers As c On c.id = o.customer_id Where o.id > 5");
  EXPECT_EQ(m.Source("o")->Top(), 40);
  EXPECT_EQ(m.Links().size(), 1u);
}

TEST(QueryModel, ChangesInsideOneUpdateAreHandledOnce) {
  TModel m;
  m.Set("select a from t");
  int updates = 0;
  m.QB->OnSQLUpdated = [&] { ++updates; };
  TSQLSelectStatement* before = m.QB->GetQueryStatement();
  // Without a change in between, the builder hands out the same statement object again instead of
  // building a new one.
  EXPECT_EQ(m.QB->GetQueryStatement(), before);
  m.QB->BeginUpdate();
  m.Member().AddObject("u");
  m.Row(0).SetExpressionStr("b");
  // Row 1 is the empty row at the end of the list. Giving it an expression makes it a real row,
  // and SetOutput puts it among the selected columns.
  m.Row(1).SetExpressionStr("c");
  m.Row(1).SetOutput(true);
  // The condition text holds only the operator and the value; the row's expression supplies the
  // left side, so "> 1" on the row of b prints as "b > 1".
  m.Member().SelectList()->GetRow(0)->SetConditionStr(0, "> 1");
  m.QB->EndUpdate();
  // Five edits were made between BeginUpdate and EndUpdate, and the application hears of them
  // once, at the end.
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(m.Sql(), "Select b, c From t, u Where b > 1");
}

TEST(QueryModel, SubQueriesAreModelObjects) {
  TModel m;
  m.Set("select a, (select max(b) from u where u.x = t.x) as m from t where t.a in (select c from v)");
  // The count includes the main query: one main, one sub-select in the column and one in the
  // condition. Index 1 is the one in the column.
  ASSERT_EQ(m.QB->GetSubQueryCount(), 3);
  TzqSubQuery* inColumn = m.QB->GetSubQuery(1);
  EXPECT_TRUE(inColumn->IsSubQuery());
  // Editing a sub-query changes the text of the query around it.
  inColumn->GetUnionSubQuery(0)->SelectList()->GetRow(0)->SetAggregateStr("min");
  EXPECT_EQ(m.Sql(), "Select a, (Select Min(b) From u Where u.x = t.x) As m From t Where t.a In (Select c From v)");
  // A long caption is the first 25 characters of the sub-query's text followed by " ...": "Select
  // Min(b) From u Wher" is exactly 25. The main query has a fixed caption instead.
  EXPECT_EQ(inColumn->GetCaption(), "Select Min(b) From u Wher ...");
  EXPECT_EQ(m.Query().GetCaption(), "Main");
  // A derived table sees nothing of the query around it; a sub-select in a condition does.
  m.Set("select * from t where exists (select 1 from u) and t.a in (select * from (select b from w) d)");
  for (int i = 0; i < m.QB->GetSubQueryCount(); ++i) {
    TzqSubQuery* s = m.QB->GetSubQuery(i);
    if (s->IsMainQuery()) continue;
    TzqWithItems objects;
    TzqFromSources sources;
    // Passing false leaves out the sub-query's own FROM, so whatever is found comes from the
    // queries around it. The derived table d lies two levels below t and must still find nothing,
    // while the In sub-select that holds it does find t.
    s->GetUnionSubQuery(0)->GetScopeSources(objects, sources, false);
    bool derived = dynamic_cast<TzqDataSourceQuery*>(s->Parent()) != nullptr;
    EXPECT_EQ(sources.empty(), derived) << m.Text(s->GetNode());
  }
}

namespace {
// The sub-query's list is flat: members inside bracket groups appear in it in printing order, next
// to those of the root. The pointers returned are not owned and are good only while the members
// live.
std::vector<TzqUnionSubQuery*> UnionList(TzqSubQuery& q) {
  std::vector<TzqUnionSubQuery*> out;
  for (int i = 0; i < q.GetUnionSubQueryCount(); ++i) out.push_back(q.GetUnionSubQuery(i));
  return out;
}
// Meant for a fresh member, whose row 0 is the empty last row. On a member with columns it would
// overwrite the first one.
void Fill(TzqUnionSubQuery& member, const char* table, const char* column) {
  member.AddObject(table);
  member.SelectList()->GetRow(0)->SetExpressionStr(column);
  member.SelectList()->GetRow(0)->SetOutput(true);
}
}  // namespace

TEST(UnionTree, MembersOperatorsAndBrackets) {
  TModel m;
  m.Set("select a from t");
  TzqUnionSubQuery* first = &m.Member();
  EXPECT_FALSE(first->GetPopupMenu(nullptr)->Find("Remove")->Enabled);
  TzqUnionSubQuery* second = first->NewUnionSubQueryCommand();
  EXPECT_EQ(m.Query().ActiveUnionSubQuery(), second);
  Fill(*second, "u", "b");
  EXPECT_EQ(m.Sql(), "Select a From t Union Select b From u");
  EXPECT_TRUE(first->GetPopupMenu(nullptr)->Find("Remove")->Enabled);

  int updates = 0;
  m.QB->OnSQLUpdated = [&] { ++updates; };
  second->SetUnionOperator("Union All");
  // The chosen operator is split into a text and a flag: "Union All" is kept as "Union" with ALL
  // set.
  EXPECT_EQ(second->GetUnionOperatorText(), "Union");
  EXPECT_TRUE(second->GetUnionAll());
  EXPECT_EQ(updates, 1);
  second->SetUnionOperator("UNION all");
  // Case is ignored when comparing, so "UNION all" equals the present value and raises no notice.
  EXPECT_EQ(updates, 1);
  EXPECT_FALSE(first->IsUnionOperatorVisible());
  EXPECT_TRUE(second->IsUnionOperatorVisible());

  // Brackets around the second member; a third member joins it in the group.
  TzqUnionGroup* group = second->EncloseInBrackets();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(m.Query().IndexOfMember(group), 1);
  TzqUnionSubQuery* third = second->NewUnionSubQueryCommand();
  Fill(*third, "v", "c");
  EXPECT_EQ(group->GetCount(), 2);
  // The ALL flag of the second member doesn't show here. As first in the brackets its operator
  // isn't printed, and the operator before the bracket belongs to the new group, which starts as a
  // plain Union.
  EXPECT_EQ(m.Sql(), "Select a From t Union (Select b From u Union Select c From v)");
  EXPECT_EQ(UnionList(m.Query()), (std::vector<TzqUnionSubQuery*>{first, second, third}));

  // The first member of the group moves out to its left, the last to its right.
  second->MoveLeft();
  EXPECT_EQ(m.Query().IndexOfMember(second), 1);
  EXPECT_EQ(m.Query().IndexOfMember(group), 2);
  third->MoveRight();
  // An emptied group stays in the tree. The root now holds first, second, the group and third at
  // indexes 0 to 3, which is why third is found at 3.
  EXPECT_EQ(group->GetCount(), 0);
  EXPECT_EQ(m.Query().IndexOfMember(third), 3);
  // A member moving right into a group lands at its front.
  second->MoveRight();
  EXPECT_EQ(group->IndexOfMember(second), 0);
  EXPECT_EQ(UnionList(m.Query()), (std::vector<TzqUnionSubQuery*>{first, second, third}));
  // The group is freed by this call, so its pointer must not be used below. Its member moves to
  // the group's place in the root.
  group->RemoveBrackets();
  EXPECT_EQ(m.Query().GetCount(), 3);
  // The second member prints its own operator again, with the ALL flag it kept all the time it was
  // first in the brackets.
  EXPECT_EQ(m.Sql(), "Select a From t Union All Select b From u Union Select c From v");

  // Removing the active member activates the one after it, or the one before it when last.
  m.Query().SetActiveUnionSubQuery(second);
  second->Remove();
  EXPECT_EQ(m.Query().ActiveUnionSubQuery(), third);
  third->Remove();
  EXPECT_EQ(m.Query().ActiveUnionSubQuery(), first);
  EXPECT_EQ(m.Sql(), "Select a From t");
}

TEST(UnionTree, FreeingAGroupFreesItsMembers) {
  TModel m;
  m.Set("select a from t union (select b from u union select c from v)");
  ASSERT_EQ(m.Query().GetUnionSubQueryCount(), 3);
  auto* group = dynamic_cast<TzqUnionGroup*>(m.Query().GetItem(1));
  ASSERT_NE(group, nullptr);
  // The destructor alone has to take the group out of the root's list and its two members out of
  // the flat list. The count falls from 3 to 1, and the print must no longer reach the freed
  // objects.
  delete group;
  EXPECT_EQ(m.Query().GetUnionSubQueryCount(), 1);
  EXPECT_EQ(m.Sql(), "Select a From t");
}

TEST(UnionTree, DialectsWithoutBracketsOrUnionsSaySo) {
  auto d = std::make_unique<TTestDialect>();
  d->Brackets = false;
  TModel m(std::move(d));
  m.Set("select a from t union select b from u");
  try {
    m.Member().EncloseInBrackets();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "The server doesn't support brackets in unions.");
  }
  // The refused command must not leave a half-made group behind.
  EXPECT_EQ(m.Sql(), "Select a From t Union Select b From u");
  // The model's provider is the TTestDialect made above, so the cast is valid. The flag changes
  // after loading because the command asks the dialect at the time it runs.
  static_cast<TTestDialect*>(m.Provider.get())->Unions = false;
  try {
    m.Member().NewUnionSubQueryCommand();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "The server doesn't support unions.");
  }
  // A sub-query says it for sub-queries.
  static_cast<TTestDialect*>(m.Provider.get())->Unions = true;
  m.Set("select a from t where a in (select b from u)");
  static_cast<TTestDialect*>(m.Provider.get())->Unions = false;
  TzqSubQuery* sub = m.QB->GetSubQuery(1);
  try {
    sub->NewUnionSubQuery();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "The server doesn't support unions in sub-queries.");
  }
}

// With a view whose windows exist every model object makes its controls, hands them back
// when it goes, and shows the operator of every member but the first of its group.
TEST(Controls, MadeAndReleasedWithTheModel) {
  TModel m;
  TRecordingView view;
  int made = 0;
  m.QB->OnAfterCreateControl = [&](TzqQueryBuilderControlOwner*, TzqControl*) { ++made; };
  m.QB->SetView(&view);
  m.QB->CreateControls();
  EXPECT_EQ(view.Live(TzqControlKind::QueryTabSheet), 1);
  EXPECT_EQ(view.Live(TzqControlKind::UnionSubQuerySheet), 1);
  // Expected counts: two members, each with a page, an operator button and a column grid; three
  // sources a, b and c; and one link line for a.x = b.x.
  m.Set("select a.x from a inner join b on a.x = b.x union select y from c");
  EXPECT_EQ(view.Live(TzqControlKind::UnionSubQuerySheet), 2);
  EXPECT_EQ(view.Live(TzqControlKind::UnionButton), 2);
  EXPECT_EQ(view.Live(TzqControlKind::DatasourceWindow), 3);
  EXPECT_EQ(view.Live(TzqControlKind::LinkLine), 1);
  EXPECT_EQ(view.Live(TzqControlKind::SelectListGrid), 2);
  EXPECT_FALSE(static_cast<TRecordedControl*>(m.Member(0).GetUnionOperatorControl())->Visible);
  EXPECT_TRUE(static_cast<TRecordedControl*>(m.Member(1).GetUnionOperatorControl())->Visible);
  // Only the active member's page is shown.
  EXPECT_TRUE(static_cast<TRecordedControl*>(m.Member(0).GetControl(0))->Visible);
  EXPECT_FALSE(static_cast<TRecordedControl*>(m.Member(1).GetControl(0))->Visible);
  m.Query().SetActiveUnionSubQuery(&m.Member(1));
  EXPECT_FALSE(static_cast<TRecordedControl*>(m.Member(0).GetControl(0))->Visible);
  EXPECT_TRUE(static_cast<TRecordedControl*>(m.Member(1).GetControl(0))->Visible);
  EXPECT_GT(made, 0);
  // A derived table's sub-query gets a tab of its own.
  m.Set("select * from (select a from t) q");
  EXPECT_EQ(view.Live(TzqControlKind::QueryTabSheet), 2);
  // Replacing the query has to release the controls of the old one; the new text has no join, so
  // no link line is left.
  EXPECT_EQ(view.Live(TzqControlKind::LinkLine), 0);
  m.QB->DestroyControls();
  EXPECT_EQ(view.Released.size(), view.Made.size());
  // The view is declared after the model and so is destroyed before it. It must be detached here,
  // or the model would go with a pointer to a dead view.
  m.QB->SetView(nullptr);
}

// Query definitions of a WITH clause become sub-queries, and their names bind the FROM
// objects of the query.
TEST(QueryModel, WithClauseDefinitions) {
  TModel m;
  TzqSQLContext& ctx = m.Ctx();
  std::unique_ptr<TSQLSelectStatement> st = ctx.ParseSelectStatement("select one from q");
  auto item = NewNode<TSQLWithClauseItem>(&ctx);
  item->SetName(NewNode<TastTokenIdentifier>(&ctx, "q", false));
  std::unique_ptr<TSQLSelectStatement> inner = ctx.ParseSelectStatement("select 1 as one");
  // A definition needs a sub-select statement, while the parser call above returns a whole select
  // statement, so the members are moved across. Taking index 0 until none is left keeps their
  // order.
  auto definition = NewNode<TSQLSubSelectStatement>(&ctx);
  while (inner->GetMemberCount() > 0) definition->AddMember(inner->ExtractMemberAt(0));
  item->SetStatement(std::move(definition));
  auto with = NewNode<TSQLWithClause>(&ctx);
  with->Add(std::move(item));
  st->SetWithClause(std::move(with));
  // The fixup passes run on the finished tree, after the WITH clause is attached, so that the name
  // q in FROM can be matched with its definition.
  BeforeFixupRecursive(st.get());
  PrepareAndFixup(st.get(), {}, {});
  m.QB->BeginUpdate();
  m.QB->ClearQuery();
  m.Query().LoadStatement(std::move(st));
  m.QB->EndUpdate();
  EXPECT_EQ(m.QB->GetSubQueryCount(), 2);
  // The column was written as "one" and prints as "q.one", which shows that it was bound to the
  // source q.
  EXPECT_EQ(m.Sql(), "With q As (Select 1 As one) Select q.one From q");
  TzqWithItems objects;
  TzqFromSources sources;
  m.Member().GetScopeSources(objects, sources, true);
  EXPECT_EQ(objects.size(), 1u);
  EXPECT_EQ(sources.size(), 1u);
}

TEST(QueryModel, RefusedWakeUpKeepsTheBuilderAsleep) {
  TModel m;
  m.QB->SetSQL("delete from t");
  ASSERT_TRUE(m.QB->Sleeping());
  m.QB->OnWakeQuery = [](bool& allow) { allow = false; };
  m.Member().AddObject("u");
  EXPECT_TRUE(m.QB->Sleeping());
  EXPECT_EQ(m.QB->SleepingSQL(), "delete from t");
  EXPECT_EQ(m.Sql(), "Select *");
  // The refused change is undone after the command, and no notice wakes the builder.
  ASSERT_TRUE(m.QB->WorkPending());
  // Until this call the refused source still waits to be undone; the printed text already ignores
  // it.
  m.QB->ProcessPendingWork();
  EXPECT_TRUE(m.Sources().empty());
  EXPECT_TRUE(m.QB->Sleeping());
  m.QB->OnWakeQuery = nullptr;
  m.Member().AddObject("u");
  EXPECT_FALSE(m.QB->Sleeping());
  EXPECT_EQ(m.Sql(), "Select * From u");
}

TEST(QueryModel, ReorderingSwitchKeepsTheQuery) {
  TModel m;
  // FROM names b before a while the column list starts with a, so a change of the source order
  // would show in the text.
  m.Set("select a.x from b inner join a on a.x = b.x where a.x > 1");
  m.QB->SetCanReorderDatasources(false);
  EXPECT_EQ(m.Sql(), "Select a.x From b Inner Join a On a.x = b.x Where a.x > 1");
  m.QB->SetCanReorderDatasources(true);
  EXPECT_EQ(m.Sql(), "Select a.x From b Inner Join a On a.x = b.x Where a.x > 1");
}

TEST(QueryModel, MenusOfRowsAndWorkArea) {
  TModel m;
  m.Set("select a, b from t");
  TzqPopupMenu* menu = m.Row(0).GetPopupMenu(nullptr);
  EXPECT_FALSE(menu->Find("Move Up")->Enabled);
  EXPECT_TRUE(menu->Find("Move Down")->Enabled);
  menu->Find("Move Down")->Click();
  EXPECT_EQ(m.Sql(), "Select b, a From t");
  // The empty last row has no command.
  menu = m.Row(2).GetPopupMenu(nullptr);
  EXPECT_FALSE(menu->Find("Remove Item")->Enabled);
  EXPECT_FALSE(menu->Find("Insert Empty Item")->Enabled);
  m.Row(0).GetPopupMenu(nullptr)->Find("Remove Item")->Click();
  EXPECT_EQ(m.Sql(), "Select a From t");

  int validated = 0;
  // The handler runs once, on the filled menu before it is returned, so it can find items and
  // switch them off.
  m.QB->OnValidatePopupMenu = [&](TzqQueryBuilderControlOwner*, TzqPopupMenu& popup, TzqControl*) {
    ++validated;
    popup.Find("Add Object")->Enabled = false;
  };
  menu = m.Member().GetWorkAreaPopupMenu(nullptr);
  EXPECT_EQ(validated, 1);
  EXPECT_FALSE(menu->Find("Add Object")->Enabled);
  EXPECT_FALSE(menu->Find("Properties...")->Enabled);
  menu->Find("Add Derived Table")->Click();
  // A new derived table starts as an empty query, printed as "Select *", and gets the alias Query.
  EXPECT_EQ(m.Sql(), "Select a From t, (Select *) Query");
  TzqMenuItem* unionMenu = menu->Find("Union");
  ASSERT_NE(unionMenu, nullptr);
  unionMenu->Find("New Union Sub-Query")->Click();
  EXPECT_EQ(m.Query().GetUnionSubQueryCount(), 2);
}

TEST(QueryModel, ProceduresGoThroughTheirParametersDialog) {
  TModel m;
  // With no dialog assigned there is nobody to supply the parameters, so the call returns null and
  // adds nothing.
  EXPECT_EQ(m.Member().AddProcedure("get_orders", "g"), nullptr);
  std::string asked;
  // The dialog receives the bare name and fills in the whole call; that text, and not the name,
  // goes into FROM with the alias.
  m.QB->ProcedureParamsDialog = [&](const std::string& name, std::string& call) {
    asked = name;
    call = name + "(1, 'x')";
    return true;
  };
  TzqDatasource* p = m.Member().AddProcedure("get_orders", "g");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(asked, "get_orders");
  EXPECT_EQ(m.Sql(), "Select * From get_orders(1, 'x') g");
  // A name that does not parse keeps the parser's message and position; the dialog is not
  // asked and nothing is added.
  asked.clear();
  const struct {
    const char* text;
    const char* message;
    int column;
  } bad[] = {
      {"", "Invalid object name", 0},
      {"x\"y", "Invalid object name: x\"y\r\n Unexpected token \"\"y\" at line 1, pos 2", 2},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.text);
    try {
      m.Member().AddProcedure(c.text, "g");
      ADD_FAILURE() << "added";
    } catch (const EzqSQLError& e) {
      // Positions count from 1: in x"y the quote is the second character, hence column 2. The
      // empty name has nothing to point at and expects 0, whichever of the two exception classes
      // brings it.
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(e.Column, c.column);
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(c.column, 0) << "no position";
    }
  }
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(m.Sql(), "Select * From get_orders(1, 'x') g");
}

namespace {
// A properties dialog of union members that sets their select mode.
struct TDistinctForm : TzqQBPropertiesForm {
  // Static because the factory makes a new form for each request; a count kept in the form would
  // be lost with it.
  static inline int Runs = 0;
  bool Execute(TzqQueryBuilderControlOwner& object, TzqSQLContext& ctx) override {
    ++Runs;
    auto* member = dynamic_cast<TzqUnionSubQuery*>(&object);
    if (!member) return false;
    member->SelectNode()->SetSelectMode(NewNode<TSQLSubQuerySelectModeDistinct>(&ctx));
    return true;
  }
};
}  // namespace

TEST(QueryModel, PropertiesDialogsOfTheDialect) {
  TModel m(std::make_unique<TTestDialect>());
  m.Set("select a from t");
  EXPECT_FALSE(m.Member().GetWorkAreaPopupMenu(nullptr)->Find("Properties...")->Enabled);
  // Forms are registered under the class name of the provider. The factory returns null for
  // objects that aren't union members, meaning there is no dialog for them.
  RegisterPropertiesForm("TTestDialect", [](TzqBaseSyntaxProvider&, TzqQueryBuilderControlOwner& o) {
    return dynamic_cast<TzqUnionSubQuery*>(&o) ? std::make_unique<TDistinctForm>() : nullptr;
  });
  // The menu is asked for again, because the earlier one was filled before the form was
  // registered.
  TzqPopupMenu* menu = m.Member().GetWorkAreaPopupMenu(nullptr);
  ASSERT_TRUE(menu->Find("Properties...")->Enabled);
  EXPECT_TRUE(menu->Find("Properties...")->Default);
  bool allow = false;
  // The handler reads allow by reference, so changing the variable later lifts the veto without
  // assigning a new handler.
  m.QB->OnBeforePropertiesDialog = [&](TzqQueryBuilderControlOwner*, bool& a) { a = allow; };
  menu->Find("Properties...")->Click();
  EXPECT_EQ(TDistinctForm::Runs, 0);
  allow = true;
  int after = 0;
  m.QB->OnAfterPropertiesDialog = [&](TzqQueryBuilderControlOwner*) { ++after; };
  m.Member().ShowPropertiesDialog();
  EXPECT_EQ(TDistinctForm::Runs, 1);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(m.Sql(), "Select Distinct a From t");
  // The registration isn't tied to this model and would otherwise still apply to later tests that
  // use TTestDialect.
  UnregisterPropertiesForm("TTestDialect");
}

TEST(UnionTree, DragAndDropOfMembers) {
  TModel m;
  m.Set("select a from t union select b from u union (select c from v union select d from w)");
  TzqUnionSubQuery* a = m.Query().GetUnionSubQuery(0);
  TzqUnionSubQuery* d = m.Query().GetUnionSubQuery(3);
  // A member dropped onto another joins its group at its place, or just after it.
  EXPECT_EQ(a->PlaceMemberNear(d), 1);
  EXPECT_EQ(m.Sql(), "Select a From t Union Select d From w Union Select b From u Union (Select c From v)");
  TzqUnionSubQuery* c = m.Query().GetUnionSubQuery(3);
  // Now a takes the place of c inside the brackets, index 0 there, and c moves up by one. The root
  // starts with d from then on.
  EXPECT_EQ(c->MoveMemberHere(a), 0);
  EXPECT_EQ(m.Query().GetUnionSubQuery(0), d);
}

TEST(QueryModel, MenusListTheSubQueriesOfANode) {
  TModel m;
  m.Set("select a from t where a in (select b from u) and exists (select 1 from v)");
  TzqSelectItem* row = nullptr;
  // Finds the first row whose condition holds a sub-query. The two conditions joined by And sit in
  // separate rows, so the row found gives one placeholder and not two.
  for (int i = 0; i < m.List().GetCount() && !row; ++i)
    if (m.Row(i).GetConditionAST(0) && m.Row(i).CountSubQueryProxies(m.Row(i).GetConditionAST(0)) > 0) row = &m.Row(i);
  ASSERT_NE(row, nullptr);
  std::vector<TzqSubSelectStatementProxy*> proxies;
  row->GetSubQueryProxies(row->GetConditionAST(0), proxies);
  ASSERT_EQ(proxies.size(), 1u);
  // The builder has one shared popup menu, so items left from an earlier use would spoil the count
  // below.
  m.QB->ClearPopupMenu();
  row->AddSubQueryMenuItems(proxies, nullptr);
  ASSERT_EQ(m.QB->SharedPopupMenu().GetCount(), 1);
  EXPECT_EQ(m.QB->SharedPopupMenu().GetItem(0).Caption, "Select b From u");
  // Choosing the item switches the builder to that sub-query, the same object that the placeholder
  // in the condition owns.
  m.QB->SharedPopupMenu().GetItem(0).Click();
  EXPECT_EQ(m.QB->ActiveSubQuery(), proxies[0]->SubQuery());
}
