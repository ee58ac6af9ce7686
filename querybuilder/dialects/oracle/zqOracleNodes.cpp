/*
 * Turns the Oracle-only parts of a SELECT tree back into SQL text and copies their options from
 * node to node. Constructors reserve child slots with AddField and keep the indexes, DoAssign
 * copies the plain fields, and DoBuildSQL writes the clause through the shared builder, parent
 * before child. The extenders at the end tie these clauses to the standard nodes: they take over
 * the printing of a statement, query or FROM item and put the extra parts where Oracle's grammar
 * wants them. Optional parts carry their own separator, so leaving one out leaves no stray blank.
 */
#include "zqOracleNodes.h"

#include <string>

#include "Exception.h"

namespace {
// Goes through BuildConditionSQL rather than BuildSQL so that the caller's condition format
// applies: the WHERE format for START WITH and CONNECT BY, the HAVING format for UNTIL. A null
// condition prints nothing.
void PrintCondition(TSQLExpressionItem* e, TSQLBuilder& b, TSQLBuilderSelectFormat& f, TSQLBuilderConditionFormat& cf) {
  if (e) e->BuildConditionSQL(b, f, cf, 0);
}

// The words of a rule option (UPDATE, UPSERT, UPSERT ALL), each followed by a separator.
void BuildRuleOptionSQL(uint8_t option, TSQLBuilder& b) {
  // 0 means that no option was given, so not even a separator is requested.
  if (option == 0) return;
  // 1 gives Update, 2 gives Upsert and 3 gives Upsert All; each result ends with a separator, so
  // the caller can write the next part straight away.
  b.WriteKeyword(option == 1 ? "Update" : "Upsert");
  b.RequestSpace(3);
  if (option == 3) {
    b.WriteKeyword("All");
    b.RequestSpace(3);
  }
}

// Reports an extender attached to a node class that it cannot print. It never returns, so callers
// may use the cast pointer after the check; a null node is named as a missing node instead of
// being followed.
[[noreturn]] void InvalidCast(const char* extender, const TastNode* node) {
  throw Exception(std::string("Invalid class typecast: ") + extender + " cannot print a " +
                  (node ? node->ClassName() : "missing node"));
}
}  // namespace

// --- ToraSQLForUpdateClause ---

TAST_CLASS_IMPL(ToraSQLForUpdateClause, TastNodeWithList)

void ToraSQLForUpdateClause::DoAssign(const TastNodeBase* source) {
  // The base part is copied first. The options below are taken over only if the source is of this
  // class too; otherwise they keep their values.
  TastNodeWithList::DoAssign(source);
  if (auto* s = dynamic_cast<const ToraSQLForUpdateClause*>(source)) {
    WaitMode = s->WaitMode;
    WaitSeconds = s->WaitSeconds;
  }
}

// With the items a and b, WaitMode 2 and WaitSeconds 5 this writes For Update Of a, b Wait 5.
void ToraSQLForUpdateClause::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("For");
  b.RequestSpace(3);
  b.WriteKeyword("Update");
  // OF must be followed by at least one column, so an empty list drops the word as well.
  if (GetCount() > 0) {
    b.RequestSpace(3);
    b.WriteKeyword("Of");
    for (int i = 0; i < GetCount(); ++i) {
      b.RequestSpace(3);
      GetItem(i)->BuildSQL(b, f);
      // The comma follows each item but the last; the blank after it comes from the start of the
      // next round.
      if (i + 1 < GetCount()) b.WriteSymbol(",");
    }
  }
  // Modes other than 1 and 2 write nothing, which leaves the server's default waiting behaviour.
  if (WaitMode == 1) {
    b.RequestSpace(3);
    b.WriteKeyword("NoWait");
  } else if (WaitMode == 2) {
    b.RequestSpace(3);
    b.WriteKeyword("Wait");
    b.RequestSpace(3);
    // Written for 0 as well, since Wait 0 is a valid clause.
    b.WriteNumber(std::to_string(WaitSeconds));
  }
}

// --- ToraSQLHierarchicalQueryClause ---

TAST_CLASS_IMPL(ToraSQLHierarchicalQueryClause, TastNode)

ToraSQLHierarchicalQueryClause::ToraSQLHierarchicalQueryClause(TastContext* ctx) : TastNode(ctx) {
  // StaticClass() is looked up in this class, so the slots are registered under it even when a
  // derived class is being built.
  FStartWithIdx = AddField(&StaticClass());
  FConnectByIdx = AddField(&StaticClass());
}

void ToraSQLHierarchicalQueryClause::DoAssign(const TastNodeBase* source) {
  TastNode::DoAssign(source);
  if (auto* s = dynamic_cast<const ToraSQLHierarchicalQueryClause*>(source)) NoCycle = s->NoCycle;
}

// Writes START WITH before CONNECT BY. The CONNECT BY words are written in any case, while START
// WITH depends on its condition being there.
void ToraSQLHierarchicalQueryClause::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (StartWith()) {
    b.WriteKeyword("Start");
    b.RequestSpace(3);
    b.WriteKeyword("With");
    b.RequestSpace(3);
    PrintCondition(StartWith(), b, f, f.WhereFormat());
    // Belongs to the START WITH part, so without that part the clause begins directly with
    // Connect.
    b.RequestSpace(3);
  }
  b.WriteKeyword("Connect");
  b.RequestSpace(3);
  b.WriteKeyword("By");
  if (NoCycle) {
    b.RequestSpace(3);
    b.WriteKeyword("NoCycle");
  }
  if (ConnectBy()) {
    b.RequestSpace(3);
    PrintCondition(ConnectBy(), b, f, f.WhereFormat());
  }
}

// --- ToraSQLSubQueryRestrictionClause ---

TAST_CLASS_IMPL(ToraSQLSubQueryRestrictionClause, TastNode)

ToraSQLSubQueryRestrictionClause::ToraSQLSubQueryRestrictionClause(TastContext* ctx) : TastNode(ctx) {
  FConstraintIdx = AddField(&StaticClass());
}

void ToraSQLSubQueryRestrictionClause::DoAssign(const TastNodeBase* source) {
  TastNode::DoAssign(source);
  if (auto* s = dynamic_cast<const ToraSQLSubQueryRestrictionClause*>(source)) Restriction = s->Restriction;
}

// Restriction 0 gives With Read Only; any other value gives With Check Option, which alone can be
// followed by a constraint name.
void ToraSQLSubQueryRestrictionClause::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("With");
  b.RequestSpace(3);
  if (Restriction == 0) {
    b.WriteKeyword("Read");
    b.RequestSpace(3);
    b.WriteKeyword("Only");
    // Leaves before the constraint, so a name set on a read-only restriction is not printed.
    return;
  }
  b.WriteKeyword("Check");
  b.RequestSpace(3);
  b.WriteKeyword("Option");
  if (Constraint()) {
    b.RequestSpace(3);
    b.WriteKeyword("Constraint");
    b.RequestSpace(3);
    Constraint()->BuildSQL(b, f);
  }
}

// --- FROM sources ---

TAST_CLASS_IMPL(ToraSQLFromObjectOnly, TSQLFromObject)

void ToraSQLFromObjectOnly::BuildSourceSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("Only");
  b.WriteSymbol("(");
  // The qualified call picks the base version; an unqualified one would call this method again
  // without end. The alias is not written here, so it can follow the closing parenthesis, as in
  // Only(t) a.
  TSQLFromObject::BuildSourceSQL(b, f);
  b.WriteSymbol(")");
}

TAST_CLASS_IMPL(ToraSQLFromCollection, TSQLFromSource)

ToraSQLFromCollection::ToraSQLFromCollection(TastContext* ctx) : TSQLFromSource(ctx) {
  FCollectionExpressionIdx = AddField(&StaticClass());
}

// Wraps the collection expression as Table(...). The parentheses are written even when the
// expression is missing.
void ToraSQLFromCollection::BuildSourceSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("Table");
  b.WriteSymbol("(");
  if (CollectionExpression()) CollectionExpression()->BuildSQL(b, f);
  b.WriteSymbol(")");
}

TAST_CLASS_IMPL(ToraSQLPartitionClause, TastNode)

ToraSQLPartitionClause::ToraSQLPartitionClause(TastContext* ctx) : TastNode(ctx) {
  FPartitionNameIdx = AddField(&StaticClass());
}

void ToraSQLPartitionClause::DoAssign(const TastNodeBase* source) {
  TastNode::DoAssign(source);
  if (auto* s = dynamic_cast<const ToraSQLPartitionClause*>(source)) PartitionKind = s->PartitionKind;
}

void ToraSQLPartitionClause::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // 0 selects Partition and any other value SubPartition, so kind 0 with the name p1 prints
  // Partition(p1).
  b.WriteKeyword(PartitionKind == 0 ? "Partition" : "SubPartition");
  b.WriteSymbol("(");
  if (PartitionName()) PartitionName()->BuildSQL(b, f);
  b.WriteSymbol(")");
}

TAST_CLASS_IMPL(ToraSQLSampleClause, TastNode)

void ToraSQLSampleClause::DoAssign(const TastNodeBase* source) {
  TastNode::DoAssign(source);
  if (auto* s = dynamic_cast<const ToraSQLSampleClause*>(source)) {
    Block = s->Block;
    SamplePercent = s->SamplePercent;
    Seed = s->Seed;
  }
}

// Percentage and seed are held as text and printed as stored, with no conversion to a number and
// back. Block with 10 and seed 3 gives Sample Block (10) Seed (3).
void ToraSQLSampleClause::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.WriteKeyword("Sample");
  if (Block) {
    b.RequestSpace(3);
    b.WriteKeyword("Block");
  }
  b.RequestSpace(3);
  b.WriteSymbol("(");
  b.WriteNumber(SamplePercent);
  b.WriteSymbol(")");
  // An empty string stands for no seed; a seed of 0 is the text 0 and is printed.
  if (!Seed.empty()) {
    b.RequestSpace(3);
    b.WriteKeyword("Seed");
    b.RequestSpace(3);
    b.WriteSymbol("(");
    b.WriteNumber(Seed);
    b.WriteSymbol(")");
  }
}

// --- MODEL clause ---

TAST_CLASS_IMPL(ToraSQLModelCellReferenceOptions, TastNode)

void ToraSQLModelCellReferenceOptions::DoAssign(const TastNodeBase* source) {
  TastNode::DoAssign(source);
  if (auto* s = dynamic_cast<const ToraSQLModelCellReferenceOptions*>(source)) {
    NavOption = s->NavOption;
    UniqueOption = s->UniqueOption;
  }
}

// Writes up to two independent options. NavOption 1 with UniqueOption 2 gives Ignore Nav Unique
// Single Reference; if both are 0, nothing is written.
void ToraSQLModelCellReferenceOptions::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  if (NavOption == 1 || NavOption == 2) {
    b.WriteKeyword(NavOption == 1 ? "Ignore" : "Keep");
    b.RequestSpace(3);
    b.WriteKeyword("Nav");
  }
  if (UniqueOption == 0) return;
  // The separator is needed only if the NAV words came first, so the test must stay the same as
  // the one above.
  if (NavOption == 1 || NavOption == 2) b.RequestSpace(3);
  b.WriteKeyword("Unique");
  b.RequestSpace(3);
  if (UniqueOption == 1) {
    b.WriteKeyword("Dimension");
  } else {
    b.WriteKeyword("Single");
    b.RequestSpace(3);
    b.WriteKeyword("Reference");
  }
}

TAST_CLASS_IMPL(ToraSQLModelReturnRowsClause, TastNode)

void ToraSQLModelReturnRowsClause::DoAssign(const TastNodeBase* source) {
  TastNode::DoAssign(source);
  if (auto* s = dynamic_cast<const ToraSQLModelReturnRowsClause*>(source)) RowsOption = s->RowsOption;
}

void ToraSQLModelReturnRowsClause::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.WriteKeyword("Return");
  b.RequestSpace(3);
  // 0 gives Return All Rows, any other value Return Updated Rows.
  b.WriteKeyword(RowsOption == 0 ? "All" : "Updated");
  b.RequestSpace(3);
  b.WriteKeyword("Rows");
}

TAST_CLASS_IMPL(ToraSQLQueryPartitionClause, TastNodeWithList)

void ToraSQLQueryPartitionClause::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("Partition");
  b.RequestSpace(3);
  b.WriteKeyword("By");
  b.RequestSpace(3);
  // The partition expressions follow BY without parentheses of their own.
  BuildCommaSeparatedSQL(this, b, f);
}

TAST_CLASS_IMPL(ToraSQLModelColumn, TastNode)

ToraSQLModelColumn::ToraSQLModelColumn(TastContext* ctx) : TastNode(ctx) {
  FExpressionIdx = AddField(&StaticClass());
  FAliasIdx = AddField(&StaticClass());
}

void ToraSQLModelColumn::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // Either half may be missing; the separator is tied to the alias, so an expression on its own
  // has no trailing blank.
  if (Expression()) Expression()->BuildSQL(b, f);
  if (Alias()) {
    b.RequestSpace(3);
    Alias()->BuildSQL(b, f);
  }
}

TAST_CLASS_IMPL(ToraSQLModelColumnsList, TastNodeWithList)

void ToraSQLModelColumnsList::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  BuildCommaSeparatedSQL(this, b, f);
}

TAST_CLASS_IMPL(ToraSQLModelColumnClauses, TastNode)

ToraSQLModelColumnClauses::ToraSQLModelColumnClauses(TastContext* ctx) : TastNode(ctx) {
  FQueryPartitionIdx = AddField(&StaticClass());
  FPartitionAliasIdx = AddField(&StaticClass());
  FDimensionByIdx = AddField(&StaticClass());
  FMeasuresIdx = AddField(&StaticClass());
}

// The optional partition and its alias come before the two column lists, as the grammar asks.
// Dimension By and Measures are written with their parentheses even if the lists are missing.
void ToraSQLModelColumnClauses::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // No separator is requested between these two parts here; that is left to BuildChildSQL.
  BuildChildSQL(QueryPartition(), b, f, true);
  BuildChildSQL(PartitionAlias(), b, f, true);
  b.WriteKeyword("Dimension");
  b.RequestSpace(3);
  b.WriteKeyword("By");
  b.RequestSpace(3);
  b.WriteSymbol("(");
  if (DimensionBy()) DimensionBy()->BuildSQL(b, f);
  b.WriteSymbol(")");
  b.RequestSpace(3);
  b.WriteKeyword("Measures");
  b.RequestSpace(3);
  b.WriteSymbol("(");
  if (Measures()) Measures()->BuildSQL(b, f);
  b.WriteSymbol(")");
}

TAST_CLASS_IMPL(ToraSQLModelCellAssignment, TastNodeWithList)

ToraSQLModelCellAssignment::ToraSQLModelCellAssignment(TastContext* ctx) : TastNodeWithList(ctx) {
  FMeasureColumnIdx = AddField(&StaticClass());
}

// The list items of this node are the cell's dimension references and stand in the brackets right
// after the measure, as in s[1].
void ToraSQLModelCellAssignment::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (MeasureColumn()) MeasureColumn()->BuildSQL(b, f);
  b.WriteSymbol("[");
  BuildCommaSeparatedSQL(this, b, f);
  b.WriteSymbol("]");
}

TAST_CLASS_IMPL(ToraSQLModelRuleItem, TastNode)

ToraSQLModelRuleItem::ToraSQLModelRuleItem(TastContext* ctx) : TastNode(ctx) {
  FCellAssignmentIdx = AddField(&StaticClass());
  FOrderByIdx = AddField(&StaticClass());
  FValueIdx = AddField(&StaticClass());
}

void ToraSQLModelRuleItem::DoAssign(const TastNodeBase* source) {
  TastNode::DoAssign(source);
  if (auto* s = dynamic_cast<const ToraSQLModelRuleItem*>(source)) RuleOption = s->RuleOption;
}

// Writes option, cell, ORDER BY, equals sign and value in this order; a rule with option 1, cell
// s[1] and value 5 reads Update s[1] = 5.
void ToraSQLModelRuleItem::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  BuildRuleOptionSQL(RuleOption, b);
  if (CellAssignment()) CellAssignment()->BuildSQL(b, f);
  if (TSQLOrderByClause* ob = OrderBy()) {
    b.RequestSpace(3);
    // The keyword is written by a call of its own, followed by the clause itself, so both calls
    // are needed and in this order.
    ob->BuildKeywordSQL(b, f);
    b.RequestSpace(3);
    ob->BuildSQL(b, f);
  }
  b.RequestSpace(3);
  b.WriteSymbol("=");
  b.RequestSpace(2);
  if (Value()) Value()->BuildSQL(b, f);
}

TAST_CLASS_IMPL(ToraSQLModelRulesClause, TastNodeWithList)

ToraSQLModelRulesClause::ToraSQLModelRulesClause(TastContext* ctx) : TastNodeWithList(ctx) {
  FIterateCountIdx = AddField(&StaticClass());
  FUntilIdx = AddField(&StaticClass());
}

void ToraSQLModelRulesClause::DoAssign(const TastNodeBase* source) {
  TastNodeWithList::DoAssign(source);
  if (auto* s = dynamic_cast<const ToraSQLModelRulesClause*>(source)) {
    RuleOption = s->RuleOption;
    RuleOrder = s->RuleOrder;
  }
}

// Each optional part ends with its own separator, so the opening parenthesis of the rule list can
// follow any of them. RuleOption 2, RuleOrder 1 and an iterate count of 4 give Rules Upsert
// Automatic Order Iterate(4) and then the list.
void ToraSQLModelRulesClause::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("Rules");
  b.RequestSpace(3);
  BuildRuleOptionSQL(RuleOption, b);
  // A RuleOrder other than 1 or 2 leaves the ORDER words out altogether.
  if (RuleOrder == 1 || RuleOrder == 2) {
    b.WriteKeyword(RuleOrder == 1 ? "Automatic" : "Sequential");
    b.RequestSpace(3);
    b.WriteKeyword("Order");
    b.RequestSpace(3);
  }
  if (IterateCount()) {
    b.WriteKeyword("Iterate");
    b.WriteSymbol("(");
    IterateCount()->BuildSQL(b, f);
    b.WriteSymbol(")");
    b.RequestSpace(3);
    // UNTIL is a part of ITERATE in the grammar, so it is looked at only when there is an iterate
    // count.
    if (Until()) {
      b.WriteKeyword("Until");
      b.WriteSymbol("(");
      PrintCondition(Until(), b, f, f.HavingFormat());
      b.WriteSymbol(")");
      b.RequestSpace(3);
    }
  }
  b.WriteSymbol("(");
  BuildCommaSeparatedSQL(this, b, f);
  b.WriteSymbol(")");
}

TAST_CLASS_IMPL(ToraSQLModelReference, TastNode)

ToraSQLModelReference::ToraSQLModelReference(TastContext* ctx) : TastNode(ctx) {
  FReferenceNameIdx = AddField(&StaticClass());
  FSubQueryIdx = AddField(&StaticClass());
  FColumnClausesIdx = AddField(&StaticClass());
  FCellReferenceOptionsIdx = AddField(&StaticClass());
}

void ToraSQLModelReference::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("Reference");
  b.RequestSpace(3);
  if (ReferenceName()) ReferenceName()->BuildSQL(b, f);
  b.RequestSpace(3);
  b.WriteKeyword("On");
  b.RequestSpace(3);
  b.WriteSymbol("(");
  // The query takes the builder's format for subqueries in expressions instead of the outer f; the
  // parentheses around it are written here.
  if (SubQuery()) SubQuery()->BuildSQL(b, b.ExpressionsSubQueryFormat());
  b.WriteSymbol(")");
  b.RequestSpace(3);
  if (ColumnClauses()) ColumnClauses()->BuildSQL(b, f);
  // Here the separator stands in front, because the options are the last part of a reference
  // model.
  if (CellReferenceOptions()) {
    b.RequestSpace(3);
    CellReferenceOptions()->BuildSQL(b, f);
  }
}

TAST_CLASS_IMPL(ToraSQLModelMain, TastNode)

ToraSQLModelMain::ToraSQLModelMain(TastContext* ctx) : TastNode(ctx) {
  FMainNameIdx = AddField(&StaticClass());
  FColumnClausesIdx = AddField(&StaticClass());
  FCellReferenceOptionsIdx = AddField(&StaticClass());
  FRulesClauseIdx = AddField(&StaticClass());
}

void ToraSQLModelMain::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // The MAIN keyword exists only together with a name, so an unnamed main model starts directly
  // with its column clauses.
  if (MainName()) {
    b.WriteKeyword("Main");
    b.RequestSpace(3);
    MainName()->BuildSQL(b, f);
    b.RequestSpace(3);
  }
  BuildChildSQL(ColumnClauses(), b, f, true);
  BuildChildSQL(CellReferenceOptions(), b, f, true);
  if (RulesClause()) RulesClause()->BuildSQL(b, f);
}

TAST_CLASS_IMPL(ToraSQLModelClause, TastNodeWithList)

TastClassRef ToraSQLModelClause::ItemClass() const {
  // List items are reference models; the main model is kept apart in a field of its own, because
  // there is one of it and it prints last.
  return &ToraSQLModelReference::StaticClass();
}

ToraSQLModelClause::ToraSQLModelClause(TastContext* ctx) : TastNodeWithList(ctx) {
  FCellReferenceOptionsIdx = AddField(&StaticClass());
  FReturnRowsIdx = AddField(&StaticClass());
  FMainModelIdx = AddField(&StaticClass());
}

// The order is fixed by the grammar: cell reference options, return rows, the reference models in
// list order, then the main model.
void ToraSQLModelClause::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("Model");
  b.RequestSpace(3);
  BuildChildSQL(CellReferenceOptions(), b, f, true);
  BuildChildSQL(ReturnRows(), b, f, true);
  for (int i = 0; i < GetCount(); ++i) BuildChildSQL(GetItem(i), b, f, true);
  if (MainModel()) MainModel()->BuildSQL(b, f);
}

// --- Extenders ---

TAST_CLASS_IMPL(ToraSQLSelectStatementExtender, TastExtender)

ToraSQLSelectStatementExtender::ToraSQLSelectStatementExtender(TastContext* ctx) : TastExtender(ctx) {
  FForUpdateIdx = AddField(&StaticClass());
  FRestrictionIdx = AddField(&StaticClass());
}

// The base call prints the statement first; the two clauses are then appended, FOR UPDATE before
// the restriction. With neither set the output is that of the base alone.
void ToraSQLSelectStatementExtender::BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  TastExtender::BuildSQL(node, b, f);
  // The casts give both pointers one type, which the braced list needs to deduce its element type.
  for (TastNode* part : {static_cast<TastNode*>(ForUpdate()), static_cast<TastNode*>(Restriction())}) {
    if (!part) continue;
    b.NewLineOrSpace(f.MainPartsFromNewLine(), 1);
    part->BuildSQL(b, f);
  }
}

TAST_CLASS_IMPL(ToraSQLSubQueryExtender, TastExtender)

ToraSQLSubQueryExtender::ToraSQLSubQueryExtender(TastContext* ctx) : TastExtender(ctx) {
  FHierarchicalIdx = AddField(&StaticClass());
  FModelIdx = AddField(&StaticClass());
}

// Prints the query clause by clause instead of as a whole, because Oracle's parts fall between the
// standard ones: CONNECT BY after WHERE and before GROUP BY, MODEL after HAVING and before ORDER
// BY. A standard clause added to the select node must be called here too, or it will be missing
// from queries with this extender.
void ToraSQLSubQueryExtender::BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  auto* q = dynamic_cast<TSQLSubQuerySelectExpression*>(node);
  if (!q) {
    // Nodes that are not plain SELECT queries have no clauses to print between, so they go to the
    // base extender.
    TastExtender::BuildSQL(node, b, f);
    return;
  }
  q->BuildSelectSQL(b, f);
  q->BuildFromSQL(b, f);
  q->BuildWhereSQL(b, f);
  if (Hierarchical()) {
    b.NewLineOrSpace(f.MainPartsFromNewLine(), 1);
    Hierarchical()->BuildSQL(b, f);
  }
  q->BuildGroupBySQL(b, f);
  q->BuildHavingSQL(b, f);
  if (Model()) {
    b.NewLineOrSpace(f.MainPartsFromNewLine(), 1);
    Model()->BuildSQL(b, f);
  }
  // Has to stay last, since ORDER BY applies to the rows that the MODEL clause returns.
  q->BuildOrderBySQL(b, f);
}

TAST_CLASS_IMPL(ToraSQLFromObjectExtender, TastExtender)

ToraSQLFromObjectExtender::ToraSQLFromObjectExtender(TastContext* ctx) : TastExtender(ctx) {
  FPartitionIdx = AddField(&StaticClass());
  FSampleIdx = AddField(&StaticClass());
}

// Splits the item into source and alias so that the Oracle parts fit between them: table t with
// partition p1, a 10 percent sample and alias a gives t Partition(p1) Sample (10) a.
void ToraSQLFromObjectExtender::BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  auto* o = dynamic_cast<TSQLFromObject*>(node);
  // The cast also gives null for a null node, so this one check covers both a wrong class and a
  // missing node.
  if (!o) InvalidCast("ToraSQLFromObjectExtender", node);
  o->BuildSourceSQL(b, f);
  for (TastNode* part : {static_cast<TastNode*>(Partition()), static_cast<TastNode*>(Sample())}) {
    if (!part) continue;
    b.RequestSpace(3);
    part->BuildSQL(b, f);
  }
  o->BuildAliasSQL(b, f);
}

TAST_CLASS_IMPL(ToraSQLFromQueryExtender, TastExtender)

ToraSQLFromQueryExtender::ToraSQLFromQueryExtender(TastContext* ctx) : TastExtender(ctx) {
  FRestrictionIdx = AddField(&StaticClass());
}

// The restriction belongs inside the parentheses, after the statement and before the alias, as in
// (Select ... With Read Only) a. Writing the query node as a whole would leave no place to insert
// it.
void ToraSQLFromQueryExtender::BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  auto* q = dynamic_cast<TSQLFromQuery*>(node);
  if (!q) InvalidCast("ToraSQLFromQueryExtender", node);
  b.WriteSymbol("(");
  // The inner statement uses the format for subqueries in FROM, while the restriction keeps the
  // format of the outer query.
  if (q->Statement()) q->Statement()->BuildSQL(b, b.FromSubQueryFormat());
  if (Restriction()) {
    b.RequestSpace(3);
    Restriction()->BuildSQL(b, f);
  }
  b.WriteSymbol(")");
  q->BuildAliasSQL(b, f);
}
