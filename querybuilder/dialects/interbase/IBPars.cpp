// Tree building of the InterBase dialect (the parser class IBParser is generated from
// interbase.grammar, which extends sql92.grammar): the family rules of IBTreeBuilder.h and
// InterBase's PLAN, which becomes TIBSQLPlanExpression and TIBSQLPlanItem nodes.
#include "IBPars.h"

#include "IBTreeBuilder.h"
#include "zqIBNodes.h"

namespace {
struct TIBNodes {
  using StatementExtender = TIBSQLSelectStatementExtender;
  using BlockExtender = TIBSQLSubQuerySelectExpressionExtender;
  using ForUpdate = TIBSQLForUpdateClause;
  using Containing = TSQLExpressionContaining;
  using Starting = TSQLExpressionStarting;
};

class IBTreeBuilder : public TzqIBFamilyTreeBuilder<IBParser, IBTreeBuilder, TIBNodes> {
 public:
  using TzqIBFamilyTreeBuilder::TzqIBFamilyTreeBuilder;

  // The Plan field of a block: the plan expression itself.
  U<TastNodeWithList> plan_clause(int n) { return plan_expression(n); }

  // ( | JOIN | MERGE | SORT [ MERGE ] ) "(" member { "," member } ")"
  U<TIBSQLPlanExpression> plan_expression(int n) {
    TZQ_BUILDS(plan_expression, "interbase");
    using A = P::Rule::plan_expression;
    R r(FP, n);
    auto pe = NewNode<TIBSQLPlanExpression>(C);
    switch (r.Decision()) {
      case A::join:
        r.Token();
        pe->PlanKind = 1;
        break;
      case A::merge:
        r.Token();
        pe->PlanKind = 2;
        break;
      case A::sort:
        r.Token();
        pe->PlanKind = 3;
        if (r.Decision()) {
          r.Token();
          pe->PlanKind = 4;
        }
        break;
      default:
        break;
    }
    r.Token();
    auto member = [&] {
      if (r.Decision() == A::item)
        pe->Add(plan_item(r.Child(P::kProd_plan_item)));
      else
        pe->Add(plan_expression(r.Child(P::kProd_plan_expression)));
    };
    member();
    while (r.Decision()) {
      r.Token();
      member();
    }
    r.Token();
    r.Done();
    return pe;
  }

  // table ( NATURAL | INDEX ( names ) | ORDER name )
  U<TIBSQLPlanItem> plan_item(int n) {
    TZQ_BUILDS(plan_item, "interbase");
    using A = P::Rule::plan_item;
    R r(FP, n);
    auto item = NewNode<TIBSQLPlanItem>(C);
    item->SetRelation(object_name(r.Child(P::kProd_object_name)));
    switch (r.Decision()) {
      case A::natural:
        r.Token();
        item->AccessKind = 0;
        break;
      case A::indexed:
        r.Token();
        item->AccessKind = 1;
        r.Token();
        item->Add(identifier(r.Child(P::kProd_identifier)));
        while (r.Decision()) {
          r.Token();
          item->Add(identifier(r.Child(P::kProd_identifier)));
        }
        r.Token();
        break;
      default:
        r.Token();
        item->AccessKind = 2;
        item->Add(identifier(r.Child(P::kProd_identifier)));
        break;
    }
    r.Done();
    return item;
  }
};
}  // namespace

std::unique_ptr<TastNode> IBParser::BuildEntry(TzqParseEntry entry, int node) {
  return IBTreeBuilder(*this).BuildEntry(entry, node);
}
