/*
 * Writes the InterBase parts of the syntax tree as SQL text. A node prints itself into the
 * TSQLBuilder in DoBuildSQL and has its children do the same, with CommaItems serving the lists.
 * An extender is handed the node it belongs to, calls that node's own clause methods in turn and
 * puts its extra clauses between them, so the order of the calls is the clause order of the
 * printed statement.
 */
#include "zqIBNodes.h"

#include <string>

#include "Exception.h"

TAST_CLASS_IMPL(TIBSQLPlanExpression, TastNodeWithList)
TAST_CLASS_IMPL(TIBSQLPlanItem, TastNodeWithList)
TAST_CLASS_IMPL(TIBSQLForUpdateClause, TastNodeWithList)
TAST_CLASS_IMPL(TSQLExpressionContaining, TSQLExpressionOperationExpression)
TAST_CLASS_IMPL(TSQLExpressionStarting, TSQLExpressionOperationExpression)
TAST_CLASS_IMPL(TIBSQLSelectStatementExtender, TastExtender)
TAST_CLASS_IMPL_ABSTRACT(TIBSQLSubQueryExtenderBase, TastExtender)
TAST_CLASS_IMPL(TIBSQLSubQuerySelectExpressionExtender, TIBSQLSubQueryExtenderBase)
TAST_CLASS_IMPL(TIBSQLFromGroupExtender, TastExtender)

namespace {
// The items of a list with ", " between them.
void CommaItems(TastNodeWithList& list, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // The separator goes before each item except the first, so one item prints no comma and an empty
  // list prints nothing.
  for (int i = 0; i < list.GetCount(); ++i) {
    if (i) {
      b.WriteSymbol(",");
      b.RequestSpace(3);
    }
    list.GetItem(i)->BuildSQL(b, f);
  }
}
}  // namespace

// --- PLAN ---

void TIBSQLPlanExpression::DoAssign(const TastNodeBase* source) {
  // The base copies its own part first; the cast then yields null for a source of another class,
  // and PlanKind stays as it was.
  TastNodeWithList::DoAssign(source);
  if (auto* s = dynamic_cast<const TIBSQLPlanExpression*>(source)) PlanKind = s->PlanKind;
}

void TIBSQLPlanExpression::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  switch (PlanKind) {
    case 1:
      b.WriteKeyword("Join");
      break;
    case 2:
      b.WriteKeyword("Merge");
      break;
    case 3:
      b.WriteKeyword("Sort");
      break;
    case 4:
      b.WriteKeyword("Sort");
      b.RequestSpace(3);
      b.WriteKeyword("Merge");
      break;
    default:
      break;
  }
  // Kind 0 prints the bracketed list alone: with items x and y, kind 4 gives Sort Merge (x, y) and
  // kind 0 gives (x, y).
  if (PlanKind != 0) b.RequestSpace(3);
  b.WriteSymbol("(");
  CommaItems(*this, b, f);
  b.WriteSymbol(")");
}

TIBSQLPlanItem::TIBSQLPlanItem(TastContext* ctx) : TastNodeWithList(ctx) {
  FRelationIdx = AddField(&StaticClass());
}

void TIBSQLPlanItem::DoAssign(const TastNodeBase* source) {
  TastNodeWithList::DoAssign(source);
  if (auto* s = dynamic_cast<const TIBSQLPlanItem*>(source)) AccessKind = s->AccessKind;
}

void TIBSQLPlanItem::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (Relation()) {
    Relation()->BuildSQL(b, f);
    b.RequestSpace(3);
  }
  b.WriteKeyword(AccessKind == 0 ? "Natural" : AccessKind == 1 ? "Index" : "Order");
  // A natural read names no index, so items are not printed for it. The same exit serves an empty
  // list, which keeps Index from printing a bare ().
  if (AccessKind == 0 || GetCount() == 0) return;
  b.RequestSpace(3);
  // Index takes its names in brackets, Order without: t Index (i1, i2) but t Order i1.
  if (AccessKind == 1) b.WriteSymbol("(");
  CommaItems(*this, b, f);
  if (AccessKind == 1) b.WriteSymbol(")");
}

// --- FOR UPDATE ---

void BuildForUpdateSQL(TastNodeWithList& clause, const char* const (&words)[3], TSQLBuilder& b,
                       TSQLBuilderSelectFormat& f) {
  b.WriteKeyword(words[0]);
  b.RequestSpace(3);
  b.WriteKeyword(words[1]);
  if (clause.GetCount() == 0) return;
  b.RequestSpace(3);
  b.WriteKeyword(words[2]);
  b.RequestSpace(3);
  CommaItems(clause, b, f);
}

void TIBSQLForUpdateClause::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  static const char* const kWords[3] = {"FOR", "UPDATE", "OF"};
  BuildForUpdateSQL(*this, kWords, b, f);
}

// --- CONTAINING, STARTING ---

void TSQLExpressionContaining::DoAssign(const TastNodeBase* source) {
  TSQLExpressionOperationExpression::DoAssign(source);
  if (auto* s = dynamic_cast<const TSQLExpressionContaining*>(source)) Negated = s->Negated;
}

void TSQLExpressionContaining::Print(TSQLExpressionOperationExpression& e, bool negated, TSQLBuilder& b,
                                     TSQLBuilderSelectFormat& f) {
  // A missing operand is skipped while the keywords are still written, so a half-built expression
  // prints without a null access.
  if (e.Expression()) e.Expression()->BuildSQL(b, f);
  if (negated) {
    b.RequestSpace(3);
    b.WriteKeyword("Not");
  }
  b.RequestSpace(3);
  b.WriteKeyword("Containing");
  b.RequestSpace(3);
  if (e.RightOperand()) e.RightOperand()->BuildSQL(b, f);
}

void TSQLExpressionContaining::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  Print(*this, Negated, b, f);
}

void TSQLExpressionStarting::DoAssign(const TastNodeBase* source) {
  TSQLExpressionOperationExpression::DoAssign(source);
  if (auto* s = dynamic_cast<const TSQLExpressionStarting*>(source)) {
    Negated = s->Negated;
    WithKeyword = s->WithKeyword;
  }
}

// Takes the base class and both flags as arguments, so a node class with flags of its own can
// share it. With both set it prints left Not Starting With right.
void TSQLExpressionStarting::Print(TSQLExpressionOperationExpression& e, bool negated, bool withKeyword, TSQLBuilder& b,
                                   TSQLBuilderSelectFormat& f) {
  if (e.Expression()) e.Expression()->BuildSQL(b, f);
  if (negated) {
    b.RequestSpace(3);
    b.WriteKeyword("Not");
  }
  b.RequestSpace(3);
  b.WriteKeyword("Starting");
  if (withKeyword) {
    b.RequestSpace(3);
    b.WriteKeyword("With");
  }
  b.RequestSpace(3);
  if (e.RightOperand()) e.RightOperand()->BuildSQL(b, f);
}

void TSQLExpressionStarting::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  Print(*this, Negated, WithKeyword, b, f);
}

// --- Extenders ---

TIBSQLSelectStatementExtender::TIBSQLSelectStatementExtender(TastContext* ctx) : TastExtender(ctx) {
  FForUpdateIdx = AddField(&StaticClass());
}

void TIBSQLSelectStatementExtender::BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  auto* st = dynamic_cast<TSQLSubSelectStatement*>(node);
  if (!st) {
    TastExtender::BuildSQL(node, b, f);
    return;
  }
  st->BuildUnionsSQL(b, f);
  st->BuildOrderBySQL(b, f);
  // FOR UPDATE closes the statement, so it comes after the unions and ORDER BY.
  if (ForUpdate()) {
    b.NewLineOrSpace(f.MainPartsFromNewLine(), 1);
    ForUpdate()->BuildSQL(b, f);
  }
}

TIBSQLSubQueryExtenderBase::TIBSQLSubQueryExtenderBase(TastContext* ctx) : TastExtender(ctx) {
  FTransactionNameIdx = AddField(&StaticClass());
  FFirstSkipIdx = AddField(&StaticClass());
  FPlanIdx = AddField(&StaticClass());
}

void TIBSQLSubQueryExtenderBase::BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  auto* q = dynamic_cast<TSQLSubQuerySelectExpression*>(node);
  // Unlike the other two extenders this one has no fallback. It raises before the first write, so
  // no partial block is printed, and a null node gets its own wording because it has no ClassName
  // to ask for.
  if (!q)
    throw Exception(std::string("Invalid class typecast: ") + ClassName() + " cannot print a " +
                    (node ? node->ClassName() : "missing node"));
  b.WriteKeyword("Select");
  b.IncIndent(f.IndentInPart());
  // TRANSACTION and FIRST/SKIP stand between Select and the select mode, as in Select First 10
  // Skip 20 Distinct a. Each optional part requests the space before itself, so an absent one
  // leaves no gap.
  if (TransactionName()) {
    b.RequestSpace(3);
    b.WriteKeyword("Transaction");
    b.RequestSpace(3);
    TransactionName()->BuildSQL(b, f);
  }
  if (FirstSkip()) {
    b.RequestSpace(3);
    FirstSkip()->BuildSQL(b, f);
  }
  q->BuildSelectModeSQL(b, f);
  if (f.NewLineAfterPartKeywords()) b.NewLine();
  q->BuildSelectItemsSQL(b, f);
  b.DecIndent();
  q->BuildFromSQL(b, f);
  q->BuildWhereSQL(b, f);
  q->BuildGroupBySQL(b, f);
  q->BuildHavingSQL(b, f);
  // PLAN has its place after HAVING and before ORDER BY. The space after the keyword is left to
  // BuildPlanSQL, because the layout from there on is the dialect's.
  if (Plan()) {
    b.NewLineOrSpace(f.MainPartsFromNewLine(), 1);
    b.WriteKeyword("Plan");
    BuildPlanSQL(b, f);
  }
  q->BuildOrderBySQL(b, f);
}

void TIBSQLSubQuerySelectExpressionExtender::BuildPlanSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // Plan() is used without a test: BuildSQL calls this only when a plan is present.
  b.RequestSpace(3);
  Plan()->BuildSQL(b, f);
}

void TIBSQLFromGroupExtender::BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  auto* g = dynamic_cast<TSQLFromGroup*>(node);
  if (!g) {
    TastExtender::BuildSQL(node, b, f);
    return;
  }
  TSQLBuilderFromClauseFormat& fc = f.FromClauseFormat();
  for (int i = 0; i < g->GetCount(); ++i) {
    TSQLFromSource* s = g->GetItem(i);
    if (i > 0) {
      if (s->JoinKind()) {
        b.NewLineOrSpace(fc.NewLineAfterDatasource(), 1);
        s->JoinKind()->BuildSQL(b, f);
        b.NewLineOrSpace(fc.NewLineAfterJoin(), 1);
      } else {
        b.WriteSymbol(",");
        // The comma both ends one source and stands in for the join word, so either setting breaks
        // the line.
        b.NewLineOrSpace(fc.NewLineAfterJoin() || fc.NewLineAfterDatasource(), 1);
      }
    }
    b.IncIndent(f.IndentInPart());
    s->BuildSQL(b, f);
    b.DecIndent();
    // The condition follows the whole source. If the source is itself a group, b Join c On x, with
    // condition y, the call above has already printed On x, and On y is added here; that order
    // shows the nesting without brackets.
    if (s->JoinCondition()) {
      b.RequestSpace(3);
      b.WriteKeyword("On");
      b.RequestSpace(3);
      TSQLBuilderConditionFormat& cf = fc.JoinConditionFormat();
      b.IncIndent(cf.IndentNestedConditions());
      s->JoinCondition()->BuildConditionSQL(b, f, cf, 0);
      b.DecIndent();
    }
  }
}
