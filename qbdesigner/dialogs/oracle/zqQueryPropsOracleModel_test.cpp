// The dialog's model without a screen: the select mode read from a block and written back.
#include "zqQueryPropsOracleModel.h"

#include <gtest/gtest.h>

#include "ORACLETestTrees.h"

namespace {
using M = TzqQueryPropsOracleModel;

TSQLSubQuerySelectExpression* Block(TSQLSelectStatement& st) {
  return static_cast<TSQLSubQuerySelectExpression*>(st.GetMember(0));
}

TEST(QueryPropsOracleModel, ReadsTheBlocksMode) {
  ot::TOracle o;
  const struct {
    const char* Text;
    M::TSelectType Type;
  } cases[] = {{"select a from t", M::stDefault},
               {"select distinct a from t", M::stDistinct},
               {"select all a from t", M::stAll},
               {"select unique a from t", M::stUnique}};
  for (const auto& c : cases) {
    auto st = o.Ctx.ParseSelectStatement(c.Text);
    EXPECT_EQ(M(*Block(*st)).SelectType, c.Type) << c.Text;
  }
  EXPECT_EQ(M::ClientHeight(), 159);
}

// Each choice writes a new mode node of its class (the same choice too); the default writes
// none. A mode the dialog does not know (DISTINCTROW) reads as the default and goes when saved.
TEST(QueryPropsOracleModel, SavesAModeOfTheChosenKind) {
  ot::TOracle o;
  auto st = o.Ctx.ParseSelectStatement("select distinct a from t");
  TSQLSubQuerySelectExpression* b = Block(*st);
  const struct {
    M::TSelectType Type;
    const char* Printed;
  } cases[] = {{M::stAll, "Select All a From t"},
               {M::stUnique, "Select Unique a From t"},
               {M::stDistinct, "Select Distinct a From t"},
               {M::stDefault, "Select a From t"}};
  for (const auto& c : cases) {
    M m(*b);
    const TSQLSubQuerySelectMode* before = b->SelectMode();
    m.SelectType = c.Type;
    m.Save(&o.Ctx);
    EXPECT_EQ(o.Print(st.get()), c.Printed);
    if (b->SelectMode()) {
      EXPECT_NE(b->SelectMode(), before);
    }
  }
  b->SetSelectMode(NewNode<TSQLSubQuerySelectModeDistinct>(&o.Ctx));
  const TSQLSubQuerySelectMode* same = b->SelectMode();
  M again(*b);
  again.Save(&o.Ctx);
  EXPECT_TRUE(b->SelectMode()->Is<TSQLSubQuerySelectModeDistinct>());
  EXPECT_NE(b->SelectMode(), same) << "a new node of the same class";
  b->SetSelectMode(NewNode<TSQLSubQuerySelectModeDistinctRow>(&o.Ctx));
  M unknown(*b);
  EXPECT_EQ(unknown.SelectType, M::stDefault);
  unknown.Save(&o.Ctx);
  EXPECT_EQ(b->SelectMode(), nullptr);
}
}  // namespace
