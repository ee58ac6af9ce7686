// Trees built in code may be far deeper than the parsers allow (they stop at 1000 nested
// constructs): copying, walking, visiting, statistics, binding and freeing such a tree run
// from work lists, not by recursion, so no depth exhausts the stack.
#include <gtest/gtest.h>

#include <functional>

#include "zqASTTestTrees.h"
#include "zqMetadataTestSupport.h"
#include "zqQueryFixup.h"

namespace {
using namespace tt;

// Shorter under the address sanitizer, whose every step is slower (and whose stack frames
// are larger, so a recursion still runs out); the full depth runs in the plain build. A
// level of sub-queries is several levels of nodes.
#ifdef __SANITIZE_ADDRESS__
constexpr int kDepth = 20000, kSubQueryDepth = 4000;
#else
constexpr int kDepth = 100000, kSubQueryDepth = 20000;
#endif

class CountingVisitor : public TastNodeVisitor {
 public:
  int Entered = 0, Left = 0;

 protected:
  std::unique_ptr<TastVisitParam> EnterNode(TastNodeBase*, TastNodeBase*, TastVisitParam*) override {
    ++Entered;
    return nullptr;
  }
  void LeaveNode(TastNodeBase*, TastVisitParam*, TastNodeBase*, TastVisitParam*) override { ++Left; }
};

// SELECT t.a FROM t WHERE <condition>, the condition nested depth deep by wrap.
std::unique_ptr<TSQLSelectStatement> Statement(TastContext* c, int depth, const std::function<E(E)>& wrap) {
  E cond = Cmp(c, "t.a", "=", "1");
  for (int i = 0; i < depth; ++i) cond = wrap(std::move(cond));
  auto block = Block(c, L(Col(c, "t.a")));
  auto from = NewNode<TSQLFromClause>(c);
  from->Add(FromTable(c, "t"));
  block->SetFromClause(std::move(from));
  block->SetWhere(std::move(cond));
  auto st = NewNode<TSQLSelectStatement>(c);
  st->AddMember(std::move(block));
  return st;
}
}  // namespace

TEST(DeepTrees, CopyWalkVisitCountBindAndFree) {
  TMetaFixture fx;
  TzqMetadataObject* t = fx.Add("", "", "t");
  t->GetFields().AddFieldByText("a");
  TastContext* c = &fx.Ctx;
  const struct {
    const char* Name;
    int Depth;
    std::function<E(E)> Wrap;
  } shapes[] = {
      {"brackets", kDepth, [c](E e) { return Br(c, std::move(e)); }},
      {"and_of_one", kDepth, [c](E e) { return And(c, L(std::move(e))); }},
      {"nested_left_operands", kDepth, [c](E e) { return Bin(c, std::move(e), "=", Kw(c, "True")); }},
      // EXISTS (SELECT t.a FROM t WHERE <condition>): statements inside statements.
      {"sub_queries", kSubQueryDepth,
       [c](E e) {
         auto ex = NewNode<TSQLExpressionExists>(c);
         ex->SetStatement(Statement(c, 0, nullptr));
         static_cast<TSQLSubQuerySelectExpression*>(ex->Statement()->GetMember(0))->SetWhere(std::move(e));
         return E(std::move(ex));
       }},
  };
  for (const auto& s : shapes) {
    SCOPED_TRACE(s.Name);
    auto st = Statement(c, s.Depth, s.Wrap);
    auto copy = st->Clone();
    TastNodeList all;
    GetChildrenRecursive(st.get(), all);
    EXPECT_GT(all.size(), static_cast<size_t>(s.Depth));
    int descendants = 0;
    ForEachDescendant(copy.get(), [&descendants](TastNodeBase*) { ++descendants; });
    EXPECT_EQ(descendants, static_cast<int>(all.size()));
    CountingVisitor v;
    v.Visit(copy.get(), nullptr);
    EXPECT_EQ(v.Entered, descendants + 1);
    EXPECT_EQ(v.Left, v.Entered);
    TastNodeList columns;
    GetColumnReferencesRecursive(copy.get(), columns);
    EXPECT_GE(columns.size(), 2u);
    // Binding: both columns find the FROM object and its field; statistics count them.
    PrepareAndFixup(copy.get());
    ResetStatsRecursive(copy.get());
    copy->UpdateStatsRecursive();
    TastNodeList bound;
    GetBoundSourcesRecursive(copy.get(), bound);
    copy->UnbindAll(true);
    BeforeFixupRecursive(copy.get());
  }
}

// Printing recurses over the tree: a tree built deeper than the depth rule lets a walk go
// fails naming it, the builder then prints the next tree as usual, and a tree at the depth a
// parse may answer prints whole.
TEST(DeepTrees, PrintingATreeDeeperThanTheDepthRuleFailsNamingIt) {
  TMetaFixture fx;
  TastContext* c = &fx.Ctx;
  auto deep = Statement(c, kDepth, [c](E e) { return Br(c, std::move(e)); });
  const std::pair<TSQLBuilder*, const char*> builders[] = {
      {&c->SQLBuilder(), "Select t.a From t Where ((t.a = 1))"},
      {&c->SQLBuilderQuoteAll(), "Select \"t\".\"a\" From \"t\" Where ((\"t\".\"a\" = 1))"}};
  for (const auto& [b, small] : builders) {
    try {
      TastNode::BuildSQLText(deep.get(), *b);
      ADD_FAILURE() << "printed";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Text nested too deeply to print (more than 4000 levels of constructs)");
    }
    EXPECT_EQ(TastNode::BuildSQLText(Statement(c, 2, [c](E e) { return Br(c, std::move(e)); }).get(), *b), small);
  }
  // Each bracket is two levels (the brackets and the comparison's operand list they hold).
  auto atLimit = Statement(c, zq_stack::kMaxNesting / 2 - 8, [c](E e) { return Br(c, std::move(e)); });
  ASSERT_FALSE(TreeDeeperThan(atLimit.get(), zq_stack::kMaxNesting));
  EXPECT_EQ(TastNode::BuildSQLText(atLimit.get(), c->SQLBuilder()).size(), 31 + 2 * (zq_stack::kMaxNesting / 2 - 8));
}
