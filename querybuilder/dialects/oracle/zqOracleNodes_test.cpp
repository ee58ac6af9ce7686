/*
 * Prints Oracle-only nodes and compares the exact text, keyword spelling and spacing included.
 * Some tests build a node by hand and set its fields step by step, so each expectation also shows
 * what the earlier settings left behind. The others parse a whole statement, reach its extenders
 * and print, copy or compare the tree. The last one hands the extenders a node they must refuse.
 */
#include "zqOracleNodes.h"

#include <gtest/gtest.h>

#include <string>

#include "ORACLETestTrees.h"

namespace {

class OracleNodes : public ::testing::Test {
 protected:
  // Declared before C, which points into it; members initialise in declaration order.
  ot::TOracle O;
  TastContext* C = &O.Ctx;
  std::unique_ptr<TSQLExpressionItem> Cond(const std::string& text) { return O.Ctx.ParseCondition(text); }
};

TEST_F(OracleNodes, ForUpdateClause) {
  auto fu = NewNode<ToraSQLForUpdateClause>(C);
  fu->WaitMode = 2;
  fu->WaitSeconds = 5;
  EXPECT_EQ(O.Print(fu.get()), "For Update Wait 5");
  // WaitSeconds still holds 5 here, and neither of the next two texts shows it: the number prints
  // for WaitMode 2 alone.
  fu->WaitMode = 0;
  for (const char* c : {"a", "b"}) {
    auto col = NewNode<TSQLObjectColumn>(C);
    col->AppendIdentifier(c, false);
    fu->Add(std::move(col));
  }
  EXPECT_EQ(O.Print(fu.get()), "For Update Of a, b");
  fu->WaitMode = 1;
  EXPECT_EQ(O.Print(fu.get()), "For Update Of a, b NoWait");
  TSQLBuilderFast upper;
  // The format changes the keywords only; the identifiers a and b keep their case.
  upper.SetKeywordFormat(zkfUpperCase);
  EXPECT_EQ(TastNode::BuildSQLText(fu.get(), upper), "FOR UPDATE OF a, b NOWAIT");
}

TEST_F(OracleNodes, HierarchicalClausePrintsStartWithFirst) {
  auto h = NewNode<ToraSQLHierarchicalQueryClause>(C);
  h->SetConnectBy(Cond("a = b"));
  EXPECT_EQ(O.Print(h.get()), "Connect By a = b");
  h->SetStartWith(Cond("c = 1"));
  h->NoCycle = true;
  EXPECT_EQ(O.Print(h.get()), "Start With c = 1 Connect By NoCycle a = b");
}

TEST_F(OracleNodes, SourcePartsPrintBetweenSourceAndAlias) {
  auto st = O.Ctx.ParseSelectStatement("select * from t x");
  // The casts are unchecked. They hold because the text is one plain SELECT block whose first FROM
  // item is a plain table.
  auto* o = static_cast<TSQLFromObject*>(
      static_cast<TSQLSubQuerySelectExpression*>(st->GetMember(0))->FromClause()->GetItem(0));
  auto* ext = OracleExtender<ToraSQLFromObjectExtender>(o);
  // Parsing alone must have attached the extender, although the text has neither a partition nor a
  // sample. The assertion ends the test before ext is used as null.
  ASSERT_TRUE(ext);
  auto sample = NewNode<ToraSQLSampleClause>(C);
  sample->SamplePercent = "10.5";
  ext->SetSample(std::move(sample));
  auto part = NewNode<ToraSQLPartitionClause>(C);
  part->PartitionKind = 1;
  part->SetPartitionName(NewNode<TastTokenIdentifier>(C, "p", false));
  // Set after the sample but printed before it: the printer fixes the order, not the calls.
  ext->SetPartition(std::move(part));
  EXPECT_EQ(O.Print(st.get()), "Select * From t SubPartition(p) Sample (10.5) x");
  ext->Sample()->Block = true;
  ext->Sample()->Seed = "3";
  EXPECT_EQ(O.Print(o), "t SubPartition(p) Sample Block (10.5) Seed (3) x");
}

TEST_F(OracleNodes, ModelPartsPrint) {
  auto opts = NewNode<ToraSQLModelCellReferenceOptions>(C);
  EXPECT_EQ(O.Print(opts.get()), "");
  const struct {
    uint8_t Nav, Unique;
    const char* Text;
  } options[] = {{1, 0, "Ignore Nav"},
                 {2, 1, "Keep Nav Unique Dimension"},
                 {0, 2, "Unique Single Reference"},
                 {1, 2, "Ignore Nav Unique Single Reference"}};
  for (const auto& c : options) {
    opts->NavOption = c.Nav;
    opts->UniqueOption = c.Unique;
    EXPECT_EQ(O.Print(opts.get()), c.Text);
  }
  auto rules = NewNode<ToraSQLModelRulesClause>(C);
  rules->RuleOption = 3;
  rules->RuleOrder = 2;
  // The brackets print even with no rule in the list.
  EXPECT_EQ(O.Print(rules.get()), "Rules Upsert All Sequential Order ()");
  rules->RuleOption = 1;
  rules->RuleOrder = 1;
  rules->SetIterateCount(NewNode<TastTokenNumber>(C, "10"));
  rules->SetUntil(Cond("x > 5"));
  EXPECT_EQ(O.Print(rules.get()), "Rules Update Automatic Order Iterate(10) Until(x > 5) ()");
  auto rows = NewNode<ToraSQLModelReturnRowsClause>(C);
  // RowsOption is left at its default 0, which prints as All.
  EXPECT_EQ(O.Print(rows.get()), "Return All Rows");
}

// Assign copies the plain fields between nodes of one class; a copy of a tree copies the
// Oracle parts its extenders hold.
TEST_F(OracleNodes, AssignAndClone) {
  auto a = NewNode<ToraSQLForUpdateClause>(C);
  a->WaitMode = 2;
  a->WaitSeconds = 7;
  auto b = NewNode<ToraSQLForUpdateClause>(C);
  b->Assign(a.get());
  EXPECT_EQ(b->WaitMode, 2);
  EXPECT_EQ(b->WaitSeconds, 7);
  auto s = NewNode<ToraSQLSampleClause>(C);
  s->Block = true;
  s->SamplePercent = "1";
  s->Seed = "2";
  auto s2 = s->CloneAs<ToraSQLSampleClause>();
  EXPECT_EQ(ot::Tree(s2.get()), ot::Tree(s.get()));
  auto st = O.Ctx.ParseSelectStatement(
      "select * from t connect by prior a = b model dimension by (d) measures (m) rules (m[1] = 0) for update nowait");
  auto copy = st->Clone();
  EXPECT_EQ(O.Print(copy.get()), O.Print(st.get()));
  // Equal text could still hide a difference in the nodes, so the trees are compared as well.
  EXPECT_EQ(ot::Tree(copy.get()), ot::Tree(st.get()));
}

TEST_F(OracleNodes, ExtendersRefuseNodesOfOtherClasses) {
  // Built directly and attached to no node, so BuildSQL can be called with a column, a class
  // neither extender serves.
  ToraSQLFromObjectExtender objectExt(C);
  ToraSQLFromQueryExtender queryExt(C);
  auto column = NewNode<TSQLExpressionColumn>(C);
  TSQLBuilderFast b;
  TSQLBuildScope scope(b);
  try {
    objectExt.BuildSQL(column.get(), b, b.MainQueryFormat());
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Invalid class typecast: ToraSQLFromObjectExtender cannot print a TSQLExpressionColumn");
  }
  EXPECT_THROW(queryExt.BuildSQL(column.get(), b, b.MainQueryFormat()), Exception);
}
}  // namespace
