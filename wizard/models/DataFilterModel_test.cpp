// The rules of the row filter dialog without widgets, over "Asset Items" of an Access file
// (names quoted in brackets) with the Access dialect's parser.
#include "DataFilterModel.h"

#include <gtest/gtest.h>

#include "AccessMeta.h"
#include "TestEnv.h"
#include "zqACCESSSynProvider.h"

namespace {

// The criteria in a short form: lists as AND(...), OR(...), NOT(...), items as
// "field op value", items without a field as {condition}.
std::string Describe(const TFilterCriteriaNode& node) {
  // An item ends the recursion. One with an empty Field is a whole expression held in Value, so it
  // prints in braces without an operator.
  if (!node.IsList) {
    if (node.Field.empty()) return "{" + node.Value + "}";
    return node.Field + " " + FilterOperatorText(node.Operator) + " " + node.Value;
  }
  // The table is indexed by the numeric value of BoolOperator, so its order must match the
  // enumerators, and a further enumerator needs a word here.
  static const char* const words[] = {"AND", "OR", "NOT"};
  std::string text = std::string(words[static_cast<int>(node.BoolOperator)]) + "(";
  for (size_t i = 0; i < node.Children.size(); ++i) text += (i ? ", " : "") + Describe(*node.Children[i]);
  return text + ")";
}

// GoogleTest builds a new fixture for each test, so no criteria or connection carries over from
// one test to the next.
class DataFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SHARED_DATA();
    Source.SetName(testenv::SharedFile("access/ASampleDatabase.accdb"));
    // A failed ASSERT leaves SetUp and skips the test body, but TearDown still runs. Model.Close
    // therefore has to work on a model that was never opened, which its null check on the query
    // builder allows.
    ASSERT_TRUE(Source.Connect());
    Source.Tables().RefreshNames();
    Table = Source.Tables().Find("Asset Items");
    ASSERT_NE(Table, nullptr);
    // The model keeps this factory and calls it again when ShowFilter runs after Close.
    Model.Open(Source, Table, [] { return std::make_unique<TzqMSAccessSyntaxProvider>(); });
  }
  void TearDown() override {
    Model.Close();
    Source.Disconnect();
  }
  // Declared before Model and so destroyed after it: the model holds plain pointers to the
  // database and the table.
  TAccessDatabase Source;
  TCoreTable* Table = nullptr;
  TDataFilterModel Model;
};

TEST_F(DataFilter, ConditionsReadIntoCriteriaAndWriteBackTheirQuotedNames) {
  ASSERT_FALSE(Model.Fields().Names.empty()) << "the field names were read";
  // Open takes the brackets from the database's quote characters; it falls back to a double quote
  // only when the source reports none.
  EXPECT_EQ(Model.Fields().WriteField("Asset Category"), "[Asset Category]");
  struct TCase {
    const char* Filter;
    const char* Criteria;
    const char* Text;  // the design view's condition
  };
  // The second case has the value on the left and comes back with the field first. The third keeps
  // NOT as one list whose two children are joined by AND. In the fourth, IS NULL becomes an
  // expression without a field, in the parser's own spelling.
  const TCase cases[] = {
      {"[Asset Category] = 'Office Furniture'", "AND(Asset Category = 'Office Furniture')",
       "[Asset Category] = 'Office Furniture'"},
      {"'Chairs' <> [Asset Category] OR [Asset Category] LIKE 'C%'",
       "OR(Asset Category <> 'Chairs', Asset Category LIKE 'C%')",
       "[Asset Category] <> 'Chairs' OR [Asset Category] LIKE 'C%'"},
      {"NOT ([Asset Category] = 'x' AND [Asset Category] <> 'y')",
       "AND(NOT(Asset Category = 'x', Asset Category <> 'y'))",
       "NOT ([Asset Category] = 'x' AND [Asset Category] <> 'y')"},
      {"[Asset Category] IS NULL", "AND({[Asset Category] Is Null})", "[Asset Category] Is Null"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Filter);
    // ShowFilter clears the tree first, so conditions do not pile up over the cases.
    ASSERT_NO_THROW(Model.ShowFilter(c.Filter));
    EXPECT_EQ(Describe(Model.Criteria().Root()), c.Criteria);
    EXPECT_EQ(Model.FilterText(), c.Text);
  }
  // What the designer cannot show leaves the criteria empty.
  for (const char* text : {"1 = 1", "[Asset Category] = = 1", "1 = 1; delete from x"}) {
    SCOPED_TRACE(text);
    EXPECT_ANY_THROW(Model.ShowFilter(text));
    // The first text starts with the tree of the last case above. It ends up empty because
    // clearing comes before the checks, and again when filling the tree fails.
    EXPECT_TRUE(Model.Criteria().Root().Children.empty());
  }
  // Blank text returns right after the clearing, before the condition check and the parser.
  Model.ShowFilter("  ");
  EXPECT_EQ(Model.FilterText(), "");
  EXPECT_EQ(TDataFilterModel::TrimTrailingControls("a = 1 \r\n\t"), "a = 1");
}

TEST_F(DataFilter, EditingTheTreeAndWhatOkChecks) {
  TFilterCriteriaModel& criteria = Model.Criteria();
  EXPECT_FALSE(criteria.CanRemove());
  TFilterCriteriaNode* first = criteria.AddCondition(nullptr);
  EXPECT_EQ(first->Field, Model.Fields().Names.front()) << "a new condition names the first field";
  EXPECT_TRUE(TFilterCriteriaModel::OperatorEnabled(*first));
  // value_or turns a missing message into a plain mismatch instead of an exception.
  EXPECT_EQ(Model.MissingValueMessage().value_or(""),
            "The condition on the field '" + first->Field + "' has no value.");
  first->Value = "1";
  EXPECT_FALSE(Model.MissingValueMessage());
  // A group goes into the focused list; a condition focused on an item goes beside it.
  TFilterCriteriaNode* group = criteria.AddGroup(first, TFilterBoolOperator::fboOr);
  TFilterCriteriaNode* inner = criteria.AddCondition(group);
  // inner is an item and cannot hold children, so the new condition lands in its parent, the OR
  // group.
  TFilterCriteriaNode* beside = criteria.AddCondition(inner);
  EXPECT_EQ(criteria.ParentOf(beside), group);
  inner->Field.clear();  // an expression: no operator, no value needed
  inner->Value = "x IS NULL";
  EXPECT_FALSE(TFilterCriteriaModel::OperatorEnabled(*inner));
  beside->Value = "2";
  EXPECT_EQ(Describe(criteria.Root()), "AND(" + first->Field + " = 1, OR({x IS NULL}, " + first->Field + " = 2))");
  // Remove returns the node's parent here. The group leaves with both of its conditions, so inner
  // and beside must not be used after this line.
  EXPECT_EQ(criteria.Remove(group), &criteria.Root());
  EXPECT_EQ(criteria.Remove(&criteria.Root()), nullptr) << "the root stays";
  EXPECT_EQ(criteria.Root().Children.size(), 1u);

  // OK refuses a text that is more than one condition before anything runs.
  EXPECT_FALSE(Model.UnsafeFilterMessage("[Asset Category] = 'a'"));
  // In turn: a second statement, a comment that would swallow what follows, an unclosed string and
  // an unclosed parenthesis.
  for (const char* text : {"1 = 1; drop table x", "1 = 1 -- rest", "[Asset Category] = 'open", "(1 = 1"})
    EXPECT_TRUE(Model.UnsafeFilterMessage(text)) << text;
}

TEST_F(DataFilter, CheckFilterCountsTheRowsOnTheSource) {
  EXPECT_EQ(Model.CountSQL(""), "select count(*) from [Asset Items]");
  EXPECT_EQ(Model.CountSQL("1 = 1"), "select count(*) from [Asset Items] where 1 = 1");
  // The expected counts depend on the rows in the shared sample file and change with it.
  EXPECT_EQ(Model.CountRows(""), 65);
  EXPECT_EQ(Model.CountRows("[Asset Category] = 'Office Furniture' OR [Asset Category] LIKE 'Computer S%'"), 30);
  EXPECT_ANY_THROW(Model.CountRows("[No Such Field] = 1"));
  // Checked after the failing count as well: CountRows rolls back the transaction it started
  // before it passes the error on.
  EXPECT_FALSE(Source.InTransaction()) << "nothing is left open";
  EXPECT_EQ(TDataFilterModel::CountResultText(30), "The filter has been successfully applied: 30 records filtered.");
}

}  // namespace
