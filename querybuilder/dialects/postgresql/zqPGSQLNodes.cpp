/*
 * Copies and prints the syntax-tree nodes that only the PostgreSQL dialect has. A constructor adds
 * one field per child and keeps the index it is given, while plain values such as Temporary, Inner
 * and Number are copied by the DoAssign overrides. Printing goes top down: a node writes its own
 * keywords and symbols to the shared builder and calls BuildSQL on its children between them. The
 * two extenders print on behalf of the node they are given, so that clauses the general nodes do
 * not know come out at the right place.
 */
#include "zqPGSQLNodes.h"

#include "TextUtils.h"
#include "zqASTUtils.h"
#include "zqSQLBuilder.h"

// --- INTO clause ---

TAST_CLASS_IMPL(TPgSQLSelectIntoClause, TastNode)
TPgSQLSelectIntoClause::TPgSQLSelectIntoClause(TastContext* ctx) : TastNode(ctx) {
  FTableNameIdx = AddField(&StaticClass());
}

void TPgSQLSelectIntoClause::DoAssign(const TastNodeBase* source) {
  TastNode::DoAssign(source);
  // The base part is copied from a source of any class; Temporary changes only when the source is
  // an INTO clause too.
  if (auto* s = dynamic_cast<const TPgSQLSelectIntoClause*>(source)) Temporary = s->Temporary;
}

void TPgSQLSelectIntoClause::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("Into");
  b.IncIndent(f.IndentInPart());
  b.NewLineOrSpace(f.NewLineAfterPartKeywords(), 1);
  if (Temporary) {
    b.WriteKeyword("Temporary");
    b.RequestSpace(3);
  }
  b.WriteKeyword("Table");
  b.RequestSpace(3);
  BuildChildSQL(TableName(), b, f, false);
  b.DecIndent();
}

// --- OPERATOR(schema.op) ---

TAST_CLASS_IMPL(TPGSQLOperator, TSQLOperator)
TPGSQLOperator::TPGSQLOperator(TastContext* ctx, const std::string& text) : TSQLOperator(ctx, text) {
  FSchemaIdx = AddField(&StaticClass());
}

// With the schema pg_catalog and the text "+" this gives Operator(pg_catalog.+); without a schema
// the dot goes too, giving Operator(+).
void TPGSQLOperator::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("Operator");
  b.WriteSymbol("(");
  if (Schema()) {
    Schema()->BuildSQL(b, f);
    b.WriteSymbol(".");
  }
  TSQLOperator::DoBuildSQL(b, f);
  b.WriteSymbol(")");
}

// --- $n ---

TAST_CLASS_IMPL(TPGSQLPositionalParam, TSQLExpressionItem)
TAST_CLASS_IMPL(TPGSQLArrayConstructor, TSQLExpressionItem)
TPGSQLArrayConstructor::TPGSQLArrayConstructor(TastContext* ctx) : TSQLExpressionItem(ctx) {
  FElementsIdx = AddField(&StaticClass());
  FSubQueryIdx = AddField(&StaticClass());
}

void TPGSQLArrayConstructor::DoAssign(const TastNodeBase* source) {
  TSQLExpressionItem::DoAssign(source);
  if (auto* s = dynamic_cast<const TPGSQLArrayConstructor*>(source)) Inner = s->Inner;
}

void TPGSQLArrayConstructor::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // For a two-dimensional array only the outermost constructor writes the keyword: Array[[1, 2],
  // [3, 4]] is one node with Inner false holding two with Inner true.
  if (!Inner) b.WriteKeyword("Array");
  // A sub-query takes precedence: when there is one, Elements is not printed. It is laid out in
  // the builder's format for sub-queries in expressions, not in the format of the surrounding
  // query.
  if (SubQuery()) {
    b.WriteSymbol("(");
    SubQuery()->BuildSQL(b, b.ExpressionsSubQueryFormat());
    b.WriteSymbol(")");
    return;
  }
  b.WriteSymbol("[");
  BuildCommaSeparatedSQL(Elements(), b, f);
  b.WriteSymbol("]");
}

TAST_CLASS_IMPL(TPGSQLFromOnlyObject, TSQLFromObject)

void TPGSQLFromOnlyObject::BuildSourceSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("Only");
  b.RequestSpace(3);
  TSQLFromObject::BuildSourceSQL(b, f);
}
void TPGSQLPositionalParam::DoAssign(const TastNodeBase* source) {
  TSQLExpressionItem::DoAssign(source);
  if (auto* s = dynamic_cast<const TPGSQLPositionalParam*>(source)) Number = s->Number;
}

void TPGSQLPositionalParam::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.WriteSymbol("$");
  b.WriteNumber(IntToStr(Number));
}

// --- expr[i], expr[i:j] ---

TAST_CLASS_IMPL(TPGSQLExpressionArraySelection, TSQLExpressionExpressionItem)
TPGSQLExpressionArraySelection::TPGSQLExpressionArraySelection(TastContext* ctx) : TSQLExpressionExpressionItem(ctx) {
  FIndexIdx = AddField(&StaticClass());
  FSliceEndIdx = AddField(&StaticClass());
}

void TPGSQLExpressionArraySelection::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // A cast in brackets too: the server reads "a::text[1]" as a cast to an array type.
  const bool brackets =
      Expression() && (!BindsAsPrimary(Expression()) || dynamic_cast<const TSQLExpressionCastOperator*>(Expression()));
  // The inherited method prints the array expression, so the bracket must be opened before that
  // call and closed right after it, ahead of the subscript.
  if (brackets) b.WriteSymbol("(");
  TSQLExpressionExpressionItem::DoBuildSQL(b, f);
  if (brackets) b.WriteSymbol(")");
  b.WriteSymbol("[");
  // Either bound is printed only if present: Index 2 with SliceEnd 5 gives [2:5], and SliceEnd 5
  // alone gives [:5].
  if (Index()) Index()->BuildSQL(b, f);
  if (SliceEnd()) {
    b.WriteSymbol(":");
    SliceEnd()->BuildSQL(b, f);
  }
  b.WriteSymbol("]");
}

// --- Extenders ---

TAST_CLASS_IMPL(TPgSQLSubSelectStatementExtender, TastExtender)
TPgSQLSubSelectStatementExtender::TPgSQLSubSelectStatementExtender(TastContext* ctx) : TastExtender(ctx) {
  FLimitIdx = AddField(&StaticClass());
  FOffsetIdx = AddField(&StaticClass());
}

void TPgSQLSubSelectStatementExtender::BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // The statement's own text comes first, so LIMIT and OFFSET follow its ORDER BY, in this order
  // whatever order they were set in.
  node->DoBuildSQL(b, f);
  // Each clause begins with its own line break or space.
  if (Limit()) Limit()->BuildSQL(b, f);
  if (Offset()) Offset()->BuildSQL(b, f);
}

TAST_CLASS_IMPL(TPgSQLSubQuerySelectExpressionExtender, TastExtender)
TPgSQLSubQuerySelectExpressionExtender::TPgSQLSubQuerySelectExpressionExtender(TastContext* ctx) : TastExtender(ctx) {
  FIntoIdx = AddField(&StaticClass());
}

void TPgSQLSubQuerySelectExpressionExtender::BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  auto* block = dynamic_cast<TSQLSubQuerySelectExpression*>(node);
  // A node that is no SELECT block has no place for INTO and is printed plainly.
  if (!block) {
    node->DoBuildSQL(b, f);
    return;
  }
  // The block is printed part by part because INTO belongs in the middle, between the select list
  // and FROM. The order of these calls is the order of the clauses in the SQL, and a part that is
  // not called here does not appear in the text.
  block->BuildSelectSQL(b, f);
  if (Into()) {
    b.NewLineOrSpace(f.MainPartsFromNewLine(), 1);
    Into()->BuildSQL(b, f);
  }
  block->BuildFromSQL(b, f);
  block->BuildWhereSQL(b, f);
  block->BuildGroupBySQL(b, f);
  block->BuildHavingSQL(b, f);
  block->BuildOrderBySQL(b, f);
}
