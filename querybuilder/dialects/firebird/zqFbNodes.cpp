/*
 * Copies and prints the nodes that Firebird adds to the shared SQL tree. The expression and FOR
 * UPDATE nodes pass themselves and their flags or keywords to printers shared with InterBase. The
 * statement extender sets the order of the parts of a whole select, while the sub-query extender
 * only lays out the plan of one block.
 */
#include "zqFbNodes.h"

TAST_CLASS_IMPL(TFirebirdSQLForUpdateClause, TastNodeWithList)
TAST_CLASS_IMPL(TFirebirdSQLExpressionContaining, TSQLExpressionOperationExpression)
TAST_CLASS_IMPL(TFirebirdSQLExpressionStarting, TSQLExpressionOperationExpression)
TAST_CLASS_IMPL(TFirebirdSQLSelectStatementExtender, TastExtender)
TAST_CLASS_IMPL(TFirebirdSQLSubQuerySelectExpressionExtender, TIBSQLSubQueryExtenderBase)

void TFirebirdSQLForUpdateClause::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  static const char* const kWords[3] = {"For", "Update", "Of"};
  BuildForUpdateSQL(*this, kWords, b, f);
}

void TFirebirdSQLExpressionContaining::DoAssign(const TastNodeBase* source) {
  // The base part is copied first. The cast then gives null for a source of another class, in
  // which case Negated keeps its value.
  TSQLExpressionOperationExpression::DoAssign(source);
  if (auto* s = dynamic_cast<const TFirebirdSQLExpressionContaining*>(source)) Negated = s->Negated;
}

void TFirebirdSQLExpressionContaining::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  TSQLExpressionContaining::Print(*this, Negated, b, f);
}

void TFirebirdSQLExpressionStarting::DoAssign(const TastNodeBase* source) {
  TSQLExpressionOperationExpression::DoAssign(source);
  if (auto* s = dynamic_cast<const TFirebirdSQLExpressionStarting*>(source)) {
    Negated = s->Negated;
    WithKeyword = s->WithKeyword;
  }
}

void TFirebirdSQLExpressionStarting::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  TSQLExpressionStarting::Print(*this, Negated, WithKeyword, b, f);
}

TFirebirdSQLSelectStatementExtender::TFirebirdSQLSelectStatementExtender(TastContext* ctx) : TastExtender(ctx) {
  FForUpdateIdx = AddField(&StaticClass());
}

void TFirebirdSQLSelectStatementExtender::BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  auto* st = dynamic_cast<TSQLSubSelectStatement*>(node);
  if (!st) {
    TastExtender::BuildSQL(node, b, f);
    return;
  }
  st->BuildWithSQL(b, f);
  st->BuildUnionsSQL(b, f);
  st->BuildOrderBySQL(b, f);
  // FOR UPDATE belongs to the whole statement and not to one union member, so it follows ORDER BY.
  // Without the clause ForUpdate() is null and no separator is written either.
  if (ForUpdate()) {
    b.NewLineOrSpace(f.MainPartsFromNewLine(), 1);
    ForUpdate()->BuildSQL(b, f);
  }
}

void TFirebirdSQLSubQuerySelectExpressionExtender::BuildPlanSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.IncIndent(f.IndentInPart());
  if (f.NewLineAfterPartKeywords())
    b.NewLine();
  else
    b.RequestSpace(3);
  Plan()->BuildSQL(b, f);
  b.DecIndent();
}
