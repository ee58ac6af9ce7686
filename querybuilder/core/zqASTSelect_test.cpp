/*
 * Builds select statements node by node, prints them and compares the result with exact strings.
 * The fixture supplies one dialect, one context and one builder, and the nodes are made through
 * that context. Tests print either with a TSQLBuilder, whose options decide line breaks and
 * indents, or with a TSQLBuilderFast, which gives one line. The later tests swap a nested select
 * for a proxy and check that clones print the same text as their source.
 */
#include "zqASTSelect.h"

#include <gtest/gtest.h>

#include "Exception.h"
#include "zqASTTestTrees.h"

namespace {

using namespace tt;

// GoogleTest makes a new fixture object for each test, so a dialect flag or builder option changed
// in one test does not reach the next.
class Select : public ::testing::Test {
 protected:
  // D stands before Ctx because Ctx is constructed with its address, and members are initialized
  // in the order of declaration.
  TTestDialect D;
  TastStandaloneContext Ctx{&D};
  TastContext* C = &Ctx;
  TSQLBuilder B;

  // select distinct a, b as x from t1 inner join t2 on t1.id = t2.id
  // where a > 1 and b < 2 group by a, b order by a desc
  std::unique_ptr<TSQLSelectStatement> Worked() {
    // Each node is filled first and then moved into its parent. After the std::move the local
    // pointer is null, so nothing can be added through it any more.
    auto block = NewNode<TSQLSubQuerySelectExpression>(C);
    block->SetSelectMode(NewNode<TSQLSubQuerySelectModeDistinct>(C));
    auto items = NewNode<TSQLSelectItems>(C);
    items->Add(Item(C, Col(C, "a")));
    // The last argument of Item records whether As was written. With the builder's default setting
    // it decides between "b As x" and "b x".
    items->Add(Item(C, Col(C, "b"), "x", true));
    block->SetSelectItems(std::move(items));
    auto from = NewNode<TSQLFromClause>(C);
    from->Add(FromTable(C, "t1"));
    auto t2 = FromTable(C, "t2");
    // The join kind and condition belong to the right-hand table, t2, while t1 carries neither.
    t2->SetJoinKind(NewNode<TSQLJoinKindInner>(C));
    t2->SetJoinCondition(Bin(C, Col(C, "t1.id"), "=", Col(C, "t2.id")));
    from->Add(std::move(t2));
    block->SetFromClause(std::move(from));
    block->SetWhere(And(C, L(Cmp(C, "a", ">", "1"), Cmp(C, "b", "<", "2"))));
    auto group = NewNode<TSQLGroupByList>(C);
    group->Add(Col(C, "a"));
    group->Add(Col(C, "b"));
    block->SetGroupBy(std::move(group));
    auto order = NewNode<TSQLOrderByClause>(C);
    auto oi = NewNode<TSQLOrderByItem>(C);
    oi->SetExpression(Col(C, "a"));
    oi->Descending = true;
    order->Add(std::move(oi));
    block->SetOrderBy(std::move(order));
    auto stmt = NewNode<TSQLSelectStatement>(C);
    stmt->AddMember(std::move(block));
    return stmt;
  }

  // Moves every member into a new statement, in order. It sets no operators: a caller puts
  // UnionOperator and UnionAll on the member that follows the operator.
  std::unique_ptr<TSQLSelectStatement> Union(std::vector<std::unique_ptr<TSQLSubQueryExpression>> members) {
    auto s = NewNode<TSQLSelectStatement>(C);
    for (auto& m : members) s->AddMember(std::move(m));
    return s;
  }
};

TEST_F(Select, WorkedExampleLayouts) {
  auto s = Worked();
  EXPECT_EQ(Sql(s.get(), B),
            "Select Distinct a, b As x\r\n"
            "From t1 Inner Join\r\n"
            "  t2 On t1.id = t2.id\r\n"
            "Where a > 1 And b < 2\r\n"
            "Group By a, b\r\n"
            "Order By a Desc");

  // Both options are needed for a single line: the first removes the breaks between the main
  // parts, the second the one after Join.
  TSQLBuilder oneLine;
  oneLine.MainQueryFormat().SetMainPartsFromNewLine(false);
  oneLine.MainQueryFormat().FromClauseFormat().SetNewLineAfterJoin(false);
  EXPECT_EQ(Sql(s.get(), oneLine),
            "Select Distinct a, b As x From t1 Inner Join t2 On t1.id = t2.id Where a > 1 And b < 2 Group By a, b "
            "Order By a Desc");

  // The global indent of 1 applies to every line but the first. Items below a keyword are two
  // further in, so a starts after 1 + 2 = 3 spaces. The upper case reaches keywords only, not
  // names.
  TSQLBuilder upper;
  upper.SetKeywordFormat(zkfUpperCase);
  upper.MainQueryFormat().SetNewLineAfterPartKeywords(true);
  upper.MainQueryFormat().SetIndentGlobal(1);
  // This concerns the select list alone: a and b get a line each there, while Group By keeps "a,
  // b" together.
  upper.MainQueryFormat().SelectListFormat().SetNewLineAfterItem(true);
  EXPECT_EQ(Sql(s.get(), upper),
            "SELECT DISTINCT\r\n"
            "   a,\r\n"
            "   b AS x\r\n"
            " FROM\r\n"
            "   t1 INNER JOIN\r\n"
            "   t2 ON t1.id = t2.id\r\n"
            " WHERE\r\n"
            "   a > 1 AND b < 2\r\n"
            " GROUP BY\r\n"
            "   a, b\r\n"
            " ORDER BY\r\n"
            "   a DESC");

  TSQLBuilderFast fast;
  EXPECT_EQ(Sql(s.get(), fast),
            "Select Distinct a, b As x From t1 Inner Join t2 On t1.id = t2.id Where a > 1 And b < 2 Group By a, b "
            "Order By a Desc");
  // Printing changed nothing: the same text again.
  EXPECT_EQ(Sql(s.get(), fast), fast.Text());
}

TEST_F(Select, UnionGroups) {
  // These two blocks wait for the nested group further down; the first statement uses ablock and
  // bblock.
  auto a = Block(C, L(Col(C, "a")), {});
  auto b = Block(C, L(Col(C, "a")), {});
  b->UnionOperator = "union";
  b->UnionAll = true;
  std::vector<std::unique_ptr<TSQLSubQueryExpression>> ms;
  auto ablock = Block(C, L(Col(C, "a")));
  ablock->SetFromClause(NewNode<TSQLFromClause>(C));
  ablock->FromClause()->Add(FromTable(C, "t"));
  auto bblock = Block(C, L(Col(C, "a")));
  bblock->SetFromClause(NewNode<TSQLFromClause>(C));
  bblock->FromClause()->Add(FromTable(C, "u"));
  // The lower-case word prints as "Union", since the builder applies its keyword format to it.
  bblock->UnionOperator = "union";
  bblock->UnionAll = true;
  ms.push_back(std::move(ablock));
  ms.push_back(std::move(bblock));
  auto s = Union(std::move(ms));
  EXPECT_EQ(Sql(s.get(), B), "Select a\r\nFrom t\r\nUnion All\r\nSelect a\r\nFrom u");

  // A nested group prints in brackets; Except All.
  auto nested = NewNode<TSQLSubQueryExpressions>(C);
  nested->AddMember(std::move(a));
  // Only the word is replaced. UnionAll is still true from above, which gives "Except All".
  b->UnionOperator = "Except";
  nested->AddMember(std::move(b));
  std::vector<std::unique_ptr<TSQLSubQueryExpression>> ms2;
  ms2.push_back(Block(C, L(Col(C, "z"))));
  // The nested group has no operator of its own, and the expected text shows plain Union before
  // it.
  ms2.push_back(std::move(nested));
  auto s2 = Union(std::move(ms2));
  EXPECT_EQ(Sql(s2.get(), B), "Select z\r\nUnion\r\n(Select a\r\nExcept All\r\nSelect a)");

  // A statement without members prints nothing at all, whereas a block without items still prints
  // its keyword.
  auto empty = NewNode<TSQLSelectStatement>(C);
  EXPECT_EQ(Sql(empty.get(), B), "");
  auto noItems = NewNode<TSQLSubQuerySelectExpression>(C);
  EXPECT_EQ(Sql(noItems.get(), B), "Select");
}

TEST_F(Select, ItemsAliasesAndOrderItems) {
  TSQLBuilderFast f;
  auto eq = NewNode<TSQLSelectItemExpression>(C);
  eq->SetExpression(Bin(C, Col(C, "b"), "+", Num(C, "1")));
  // This alias form goes in front of its expression with an equals sign, unlike the aliases below,
  // which follow it.
  auto alias = NewNode<TSQLAliasEqualsExpression>(C);
  alias->SetAliasName(NewNode<TastTokenIdentifier>(C, "a", false));
  eq->SetAlias(std::move(alias));
  EXPECT_EQ(Sql(eq.get(), f), "a = b + 1");

  auto plain = Item(C, Col(C, "b"), "x", false);
  EXPECT_EQ(Sql(plain.get(), f), "b x");
  // The builder setting overrides what the item recorded: skPrintAlways adds As to an item written
  // without it, and skSkipIfPossible drops it from one written with it.
  f.SetAsKeywordInExpressionAlias(skPrintAlways);
  EXPECT_EQ(Sql(plain.get(), f), "b As x");
  f.SetAsKeywordInExpressionAlias(skSkipIfPossible);
  auto written = Item(C, Col(C, "b"), "x", true);
  EXPECT_EQ(Sql(written.get(), f), "b x");
  // A dialect that requires As wins over skSkipIfPossible. The flag is read when printing, as the
  // item was made before it changed.
  D.AsForExpressionAlias = true;
  EXPECT_EQ(Sql(written.get(), f), "b As x");

  auto oi = NewNode<TSQLOrderByItem>(C);
  oi->SetExpression(Col(C, "x"));
  oi->Descending = true;
  oi->NullsOrder = 2;
  EXPECT_EQ(Sql(oi.get(), f), "x Desc Nulls Last");
  // A NullsOrder value with no text, such as 7, prints nothing instead of raising.
  oi->NullsOrder = 7;
  EXPECT_EQ(Sql(oi.get(), f), "x Desc");

  auto ob = NewNode<TSQLOrderByClause>(C);
  ob->Siblings = true;
  // The keyword method is called directly here and not through Sql, so the test starts the build
  // itself; the result must not contain the items printed before.
  f.BeginBuild();
  ob->BuildKeywordSQL(f, f.MainQueryFormat());
  EXPECT_EQ(f.Text(), "Order Siblings By");
}

TEST_F(Select, DialectParts) {
  TSQLBuilderFast f;
  auto fs = NewNode<TSQLSubQueryFirstSkipClause>(C);
  // A skip count alone does not print: the output stays at "First" until there is a first count,
  // and then both appear.
  fs->SetSkipCount(Num(C, "5"));
  EXPECT_EQ(Sql(fs.get(), f), "First");
  fs->SetFirstCount(Num(C, "3"));
  EXPECT_EQ(Sql(fs.get(), f), "First 3 Skip 5");

  auto top = NewNode<TSQLSubQueryTopRows>(C);
  top->SetRowCount(Num(C, "10"));
  top->SetStartAt(Num(C, "2"));
  top->SetWithTies(NewNode<TSQLSubQueryTopWithTies>(C));
  EXPECT_EQ(Sql(top.get(), f), "Top 10 Starting At 2 With Ties");
  auto pct = NewNode<TSQLSubQueryTopPercent>(C);
  pct->SetRowCount(Num(C, "5"));
  // The percent form leaves the start position out, although it is set here just as for the row
  // form above.
  pct->SetStartAt(Num(C, "2"));
  EXPECT_EQ(Sql(pct.get(), f), "Top 5 Percent");

  // Both classes hold the same two numbers and differ in their text: offset first with a comma, or
  // count first with the Offset keyword.
  auto ol = NewNode<TSQLOffsetLimit>(C);
  ol->Offset = 10;
  ol->Count = 20;
  EXPECT_EQ(Sql(ol.get(), B), "Limit 10, 20");
  auto lo = NewNode<TSQLLimitOffset>(C);
  lo->Offset = 10;
  lo->Count = 20;
  EXPECT_EQ(Sql(lo.get(), B), "Limit 20 Offset 10");
  EXPECT_EQ(Sql(lo->Clone().get(), B), "Limit 20 Offset 10");
}

TEST_F(Select, WithClause) {
  auto stmt = NewNode<TSQLSelectStatement>(C);
  auto with = NewNode<TSQLWithClause>(C);
  for (const char* name : {"q1", "q2"}) {
    auto item = NewNode<TSQLWithClauseItem>(C);
    item->SetName(NewNode<TastTokenIdentifier>(C, name, false));
    auto cols = NewNode<TastNodeWithList>(C);
    // The column list prints in brackets right after the name, giving q1(c).
    cols->AddIdentifier("c");
    item->SetColumns(std::move(cols));
    auto inner = NewNode<TSQLSubSelectStatement>(C);
    inner->AddMember(Block(C, L(Num(C, "1"))));
    item->SetStatement(std::move(inner));
    with->Add(std::move(item));
  }
  stmt->SetWithClause(std::move(with));
  stmt->AddMember(Block(C, L(Col(C, "c"))));
  EXPECT_EQ(Sql(stmt.get(), B), "With q1(c) As (Select 1),\r\n  q2(c) As (Select 1)\r\nSelect c");
}

// The query model's kind of proxy: builds a fresh statement of one "Select 1" block.
class TTestProxy : public TSQLSubSelectStatementProxy {
 public:
  using TSQLSubSelectStatementProxy::TSQLSubSelectStatementProxy;
  // Owned by the proxy and cloned on each request, so the proxy can be printed or copied
  // repeatedly without using it up.
  std::unique_ptr<TSQLSubSelectStatement> Taken;
  std::unique_ptr<TSQLSubSelectStatement> CreateStatement(TastContext* ctx) const override { return Taken->Clone(ctx); }
  // Has the signature that ReplaceSubSelectsRecursive calls back. It takes over the replaced
  // statement and ignores the user pointer, which the test passes as null.
  static std::unique_ptr<TSQLSubSelectStatementProxy> Make(TastContext* ctx, std::unique_ptr<TSQLSubSelectStatement> s,
                                                           void*) {
    auto p = NewNode<TTestProxy>(ctx);
    p->Taken = std::move(s);
    return p;
  }
};

TEST_F(Select, SubSelectProxy) {
  // The nested select sits inside a Where expression, so the replacement has to descend through
  // expressions to find it.
  auto exists = NewNode<TSQLExpressionExists>(C);
  auto inner = NewNode<TSQLSubSelectStatement>(C);
  inner->AddMember(Block(C, L(Num(C, "1"))));
  exists->SetStatement(std::move(inner));
  auto block = Block(C, L(Col(C, "a")));
  block->SetWhere(std::move(exists));
  auto stmt = NewNode<TSQLSelectStatement>(C);
  stmt->AddMember(std::move(block));

  ReplaceSubSelectsRecursive(stmt.get(), nullptr, &TTestProxy::Make);
  // The static casts rely on the tree built above: member 0 is the block and its Where is the
  // Exists node.
  auto* where =
      static_cast<TSQLExpressionExists*>(static_cast<TSQLSubQuerySelectExpression*>(stmt->GetMember(0))->Where());
  ASSERT_NE(dynamic_cast<TTestProxy*>(where->Statement()), nullptr);
  TSQLBuilderFast f;
  EXPECT_EQ(Sql(stmt.get(), f), "Select a Where Exists(Select 1)");

  // Cloning resolves the proxy: the copy holds an ordinary sub-select, which the exact class
  // comparison below confirms.
  auto copy = stmt->Clone();
  auto* copiedWhere =
      static_cast<TSQLExpressionExists*>(static_cast<TSQLSubQuerySelectExpression*>(copy->GetMember(0))->Where());
  EXPECT_EQ(copiedWhere->Statement()->ClassType(), &TSQLSubSelectStatement::StaticClass());
  EXPECT_EQ(Sql(copy.get(), f), "Select a Where Exists(Select 1)");

  // The proxy presents itself as empty, so a walk over members or children does not reach the
  // statement behind it.
  auto* proxy = where->Statement();
  EXPECT_EQ(proxy->GetMemberCount(), 0);
  TastNodeList children;
  proxy->GetChildren(children);
  EXPECT_TRUE(children.empty());
  // A try block instead of EXPECT_THROW, because the message is compared too. FAIL leaves the test
  // if nothing is raised.
  try {
    proxy->AddMember(nullptr);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Add can't be called with TSQLSubSelectStatementProxy");
  }
  EXPECT_THROW(proxy->ClearMembers(), Exception);
  EXPECT_THROW(proxy->Assign(copiedWhere->Statement()), Exception);
}

TEST_F(Select, CloneOfStatementIsEqualAndIndependent) {
  auto s = Worked();
  TSQLBuilderFast f;
  std::string text = Sql(s.get(), f);
  auto copy = s->Clone();
  // The source is destroyed before the copy prints, so a node shared between the two trees would
  // be read after its release.
  s.reset();
  EXPECT_EQ(Sql(copy.get(), f), text);
}

}  // namespace
