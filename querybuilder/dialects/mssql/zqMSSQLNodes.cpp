/*
 * Prints the SQL Server parts of a query tree back as SQL text. Nodes such as COLLATE, COMPUTE and
 * the full-text forms print themselves, while extenders add text around nodes that the dialects
 * share: they usually call the node's DoBuildSQL and write their own words before or after it. The
 * SELECT block is the exception, as its extender prints the block's parts one by one to fit TOP
 * and INTO between them. Spaces and brackets are chosen so that the text parses back to the same
 * tree. Other code reaches an extender through the MSSQLExtender overloads at the end, which throw
 * when the node carries none of the right class.
 */
#include "zqMSSQLNodes.h"

#include "Exception.h"
#include "TextUtils.h"
#include "zqBaseSQLContext.h"

TAST_CLASS_IMPL(TMSSQLCollate, TastNode)
TAST_CLASS_IMPL(TSQLComputeItem, TastNode)
TAST_CLASS_IMPL(TSQLComputeClause, TastNodeWithList)
TAST_CLASS_IMPL(TSQLExpressionFulltextSearchItem, TSQLExpressionItem)
TAST_CLASS_IMPL(TSQLFromFullTextQuery, TSQLFromObject)
TAST_CLASS_IMPL(TMSSQLExpressionItemExtender, TastExtender)
TAST_CLASS_IMPL(TMSSQLSubQuerySelectExpressionExtender, TastExtender)
TAST_CLASS_IMPL(TMSSQLGroupByListExtender, TastExtender)
TAST_CLASS_IMPL(TMSSQLSelectStatementExtender, TastExtender)
TAST_CLASS_IMPL(TMSSQLFromSourceExtender, TastExtender)

namespace {
void Space(TSQLBuilder& b) {
  b.RequestSpace(3);
}

// "(column | *, 'search'": the common middle of the full-text forms.
void FullTextColumnAndSearch(TSQLObjectColumn* column, TastTokenString* search, TSQLBuilder& b,
                             TSQLBuilderSelectFormat& f) {
  // A missing column node stands for all columns, so the tree needs no node for the star: without
  // a column the text is "*, 'x'", with one it is "c, 'x'".
  if (column)
    column->BuildSQL(b, f);
  else
    b.WriteSymbol("*");
  b.WriteSymbol(",");
  Space(b);
  if (search) search->BuildSQL(b, f);
}
}  // namespace

// --- COLLATE ---

TMSSQLCollate::TMSSQLCollate(TastContext* ctx) : TastNode(ctx) {
  FCollationNameIdx = AddField(&StaticClass());
}

void TMSSQLCollate::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("Collate");
  Space(b);
  if (CollationName()) CollationName()->BuildSQL(b, f);
}

// --- COMPUTE ---

TSQLComputeItem::TSQLComputeItem(TastContext* ctx) : TastNode(ctx) {
  FFunctionNameIdx = AddField(&StaticClass());
  FExpressionIdx = AddField(&StaticClass());
}

void TSQLComputeItem::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (FunctionName()) FunctionName()->BuildSQL(b, f);
  b.WriteSymbol("(");
  if (Expression()) Expression()->BuildSQL(b, f);
  b.WriteSymbol(")");
}

TSQLComputeClause::TSQLComputeClause(TastContext* ctx) : TastNodeWithList(ctx) {
  FByListIdx = AddField(&StaticClass());
}

// The items are separated by commas, so that the clause reads back as it was.
void TSQLComputeClause::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("Compute");
  Space(b);
  b.IncIndent(f.IndentInPart());
  // BY is written once, after the last item, since it belongs to the clause and not to an item:
  // "Compute Sum(a), Avg(b) By c". The indent opened above covers the items and the BY list and
  // must be closed on both paths.
  BuildCommaSeparatedSQL(this, b, f);
  if (ByList()) {
    Space(b);
    b.WriteKeyword("By");
    Space(b);
    ByList()->BuildSQL(b, f);
  }
  b.DecIndent();
}

// --- Full-text search ---

TSQLExpressionFulltextSearchItem::TSQLExpressionFulltextSearchItem(TastContext* ctx) : TSQLExpressionItem(ctx) {
  FPredicateKeywordIdx = AddField(&StaticClass());
  FColumnIdx = AddField(&StaticClass());
  FSearchConditionIdx = AddField(&StaticClass());
}

void TSQLExpressionFulltextSearchItem::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (PredicateKeyword()) PredicateKeyword()->BuildSQL(b, f);
  b.WriteSymbol("(");
  FullTextColumnAndSearch(Column(), SearchCondition(), b, f);
  b.WriteSymbol(")");
}

TSQLFromFullTextQuery::TSQLFromFullTextQuery(TastContext* ctx) : TSQLFromObject(ctx) {
  FFunctionKeywordIdx = AddField(&StaticClass());
  FColumnIdx = AddField(&StaticClass());
  FSearchConditionIdx = AddField(&StaticClass());
  FTopNIdx = AddField(&StaticClass());
}

// Unlike the predicate, the table function names its table first and may end with a row limit:
// "ContainsTable(t, *, 'x', 10)". The limit brings its own comma, so without it nothing trails the
// search text.
void TSQLFromFullTextQuery::BuildSourceSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (FunctionKeyword()) FunctionKeyword()->BuildSQL(b, f);
  b.WriteSymbol("(");
  if (ObjectName()) ObjectName()->BuildSQL(b, f);
  b.WriteSymbol(",");
  Space(b);
  FullTextColumnAndSearch(Column(), SearchCondition(), b, f);
  if (TopN()) {
    b.WriteSymbol(",");
    Space(b);
    TopN()->BuildSQL(b, f);
  }
  b.WriteSymbol(")");
}

// --- Extenders ---

TMSSQLExpressionItemExtender::TMSSQLExpressionItemExtender(TastContext* ctx) : TastExtender(ctx) {
  FCollateIdx = AddField(&StaticClass());
}

void TMSSQLExpressionItemExtender::BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  node->DoBuildSQL(b, f);
  // COLLATE is a suffix of the finished expression, so it can only be written after the node's own
  // text: "a Collate n". Without one the expression prints unchanged.
  if (!Collate()) return;
  Space(b);
  Collate()->BuildSQL(b, f);
}

TMSSQLSubQuerySelectExpressionExtender::TMSSQLSubQuerySelectExpressionExtender(TastContext* ctx) : TastExtender(ctx) {
  FTopPartIdx = AddField(&StaticClass());
  FIntoTargetIdx = AddField(&StaticClass());
}

namespace {
// A count that is a column's name, before a first select item whose text begins with a
// bracket that does not hold the whole item ("Top n (a & b) + 1", the bracket written for
// the operators' binding), would read back as a call of the name, "Top n(a & b)" with the
// item +1.
bool CountReadsAsCall(TSQLExpressionItem* count, TSQLSubQuerySelectExpression* block) {
  // A sign or another prefix operator before the name ends at the name too ("Top +n (b)").
  while (auto* prefix = dynamic_cast<TSQLExpressionOperatorPrefix*>(count)) count = prefix->Expression();
  // Only a name can turn into a call when a bracket follows; "Top 5 (a & b) + 1" has no such
  // second reading. The null test also covers a prefix operator without an operand, which ends the
  // loop above.
  if (!count || !count->Is<TSQLExpressionColumn>()) return false;
  TSQLSelectItems* items = block->SelectItems();
  if (!items || items->GetCount() == 0) return false;
  auto* first = dynamic_cast<TSQLSelectItemExpression*>(items->GetItem(0));
  if (!first || !first->Expression() || first->Expression()->Is<TSQLExpressionBrackets>()) return false;
  // The item is printed to a scratch builder because the tree does not show the bracket: "(a & b)
  // + 1" is a binary operator at its root, and the bracket appears only when the text is written.
  // The real output is not touched.
  TSQLBuilderFast text;
  const std::string printed = TastNode::BuildSQLText(first->Expression(), text);
  return !printed.empty() && printed[0] == '(';
}
}  // namespace

void TMSSQLSubQuerySelectExpressionExtender::BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  auto* block = dynamic_cast<TSQLSubQuerySelectExpression*>(node);
  // A node of another class has none of the parts used below, so the base extender prints it.
  if (!block) {
    TastExtender::BuildSQL(node, b, f);
    return;
  }
  b.WriteKeyword("Select");
  b.IncIndent(f.IndentInPart());
  // DISTINCT must stand before TOP in SQL Server, so the select mode is written first.
  block->BuildSelectModeSQL(b, f);
  if (TopPart()) {
    Space(b);
    // TOP reads the shortest expression that leaves a select list, so a count that is an
    // operation ("Top 1 + 1 a" reads as Top 1 with the item +1 a) prints in brackets, and so
    // do a call ("Top f(b) a" reads as Top f with the item (b) a) and a name that the select
    // list's bracket would make a call.
    auto* top = dynamic_cast<TSQLSubQueryTopRows*>(TopPart());
    TSQLExpressionItem* count = top ? top->RowCount() : nullptr;
    // For these counts the brackets go in here and not in the Top node: the count 1 + 1 gives "Top
    // (1 + 1) a". A Top node with StartAt takes the other branch, as this one writes no start
    // position.
    if (count &&
        (count->Is<TSQLExpressionOperatorBinary>() || count->Is<TSQLExpressionFunction>() ||
         count->Is<TSQLExpressionAggregate>() || CountReadsAsCall(count, block)) &&
        !top->StartAt()) {
      b.WriteKeyword("Top");
      b.RequestSpace(3);
      b.WriteSymbol("(");
      count->BuildSQL(b, f);
      b.WriteSymbol(")");
      // This branch repeats by hand what the Top node can carry, in the order the server reads it:
      // "Top (n + 1) Percent With Ties". An option added to the node later has to be added here
      // too, or it is lost whenever the count is bracketed.
      if (top->Is<TSQLSubQueryTopPercent>()) {
        b.RequestSpace(3);
        b.WriteKeyword("Percent");
      }
      if (top->WithTies()) {
        b.RequestSpace(3);
        top->WithTies()->BuildSQL(b, f);
      }
    } else {
      TopPart()->BuildSQL(b, f);
    }
  }
  if (f.NewLineAfterPartKeywords()) b.NewLine();
  // PERCENT and WITH TIES put words between the count and the first item, so the two can only run
  // together when neither is present. Without a TOP part the cast gives null and the flag is
  // false.
  auto* rows = dynamic_cast<TSQLSubQueryTopRows*>(TopPart());
  block->BuildSelectItemsSQL(
      b, f, rows && !rows->Is<TSQLSubQueryTopPercent>() && !rows->WithTies() && FirstItemWouldJoinABareCount(block));
  b.DecIndent();
  // INTO stands between the select items and FROM, which is why this method cannot simply print
  // the whole block and append its own text. The items' indent is closed above, so that INTO
  // starts at the level of SELECT.
  if (IntoTarget()) {
    b.NewLineOrSpace(f.MainPartsFromNewLine(), 0);
    b.WriteKeyword("Into");
    b.IncIndent(f.IndentInPart());
    b.NewLineOrSpace(f.NewLineAfterPartKeywords(), 1);
    IntoTarget()->BuildSQL(b, f);
    b.DecIndent();
  }
  // The calls follow the clause order of a SELECT statement and must stay in it.
  block->BuildFromSQL(b, f);
  block->BuildWhereSQL(b, f);
  block->BuildGroupBySQL(b, f);
  block->BuildHavingSQL(b, f);
  block->BuildOrderBySQL(b, f);
}

void TMSSQLGroupByListExtender::DoAssign(const TastNodeBase* source) {
  TastExtender::DoAssign(source);
  // These two are plain members, not fields added with AddField, so they are copied by hand; a new
  // plain member needs a line here or a copied tree loses it. A source of another class leaves
  // them as they are.
  if (auto* s = dynamic_cast<const TMSSQLGroupByListExtender*>(source)) {
    GroupByAll = s->GroupByAll;
    GroupByWith = s->GroupByWith;
  }
}

void TMSSQLGroupByListExtender::BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (GroupByAll) {
    b.WriteKeyword("All");
    Space(b);
  }
  node->DoBuildSQL(b, f);
  // 1 prints CUBE and 2 prints ROLLUP; any other value means no WITH part. With GroupByAll set and
  // the value 2, the list a, b prints as "All a, b With Rollup".
  if (GroupByWith != 1 && GroupByWith != 2) return;
  Space(b);
  b.WriteKeyword("With");
  Space(b);
  b.WriteKeyword(GroupByWith == 1 ? "Cube" : "Rollup");
}

TMSSQLSelectStatementExtender::TMSSQLSelectStatementExtender(TastContext* ctx) : TastExtender(ctx) {
  FComputeClauseIdx = AddField(&StaticClass());
}

void TMSSQLSelectStatementExtender::DoAssign(const TastNodeBase* source) {
  TastExtender::DoAssign(source);
  // Both clauses are lists of token texts and not child nodes, so they too are copied here by
  // hand.
  if (auto* s = dynamic_cast<const TMSSQLSelectStatementExtender*>(source)) {
    ForClause = s->ForClause;
    OptionClause = s->OptionClause;
  }
}

namespace {
// Words, numbers, "(" ")" and "," of a clause kept as its tokens.
void WriteTokens(const std::vector<std::string>& tokens, TSQLBuilder& b) {
  const std::string* previous = nullptr;
  for (const std::string& t : tokens) {
    // No space goes before a comma or a closing bracket, nor after an opening one. The tokens
    // Option ( Hash Join , Fast 10 ) thus print as "Option (Hash Join, Fast 10)".
    if (previous && t != "," && t != ")" && *previous != "(") Space(b);
    if (t == "," || t == "(" || t == ")")
      b.WriteSymbol(t);
    else if (t[0] >= '0' && t[0] <= '9')
      b.WriteNumber(t);
    else
      b.WriteKeyword(t);
    previous = &t;
  }
}
}  // namespace

void TMSSQLSelectStatementExtender::BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  node->DoBuildSQL(b, f);
  // The tail clauses belong to the whole statement and come after its own text, in the order the
  // server takes them: COMPUTE, then FOR, then OPTION. The loop's list fixes the order of the last
  // two, and an empty token list means that the clause was not given.
  if (ComputeClause()) {
    b.NewLineOrSpace(f.MainPartsFromNewLine(), 1);
    ComputeClause()->BuildSQL(b, f);
  }
  for (const auto* clause : {&ForClause, &OptionClause}) {
    if (clause->empty()) continue;
    b.NewLineOrSpace(f.MainPartsFromNewLine(), 1);
    WriteTokens(*clause, b);
  }
}

// Gives a word of the FOR and OPTION clauses its printed letter case, so "MAXDOP" and "maxdop"
// both become "MaxDop".
std::string MSSQLTailWordSpelling(std::string_view word) {
  static const char* const kSpellings[] = {"For",      "Browse", "Xml",    "Raw",    "Auto",      "Explicit", "XmlData",
                                           "Elements", "Binary", "Base64", "Option", "Hash",      "Group",    "Union",
                                           "Join",     "Order",  "Concat", "Merge",  "Loop",      "Fast",     "Force",
                                           "MaxDop",   "Robust", "Plan",   "Keep",   "KeepFixed", "Expand",   "Views"};
  for (const char* s : kSpellings)
    if (SameText(word, s)) return s;
  // A word outside the table is kept as it was written, so nothing is dropped from the clause.
  return std::string(word);
}

TMSSQLFromSourceExtender::TMSSQLFromSourceExtender(TastContext* ctx) : TastExtender(ctx) {
  FTableHintsIdx = AddField(&StaticClass());
}

void TMSSQLFromSourceExtender::BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // OPENQUERY is a built-in function source too; its name is the keyword.
  if (auto* fn = dynamic_cast<TSQLFromBuiltInFunction*>(node)) {
    TSQLDatabaseObject* name = fn->FunctionName();
    // The "@@" is written here because it is a token apart from the name, so the name's parts do
    // not contain it. A keyword as first part marks OPENQUERY, which takes no sign.
    if (name && name->PartCount() > 0 && !dynamic_cast<TastTokenKeyword*>(name->Part(0))) b.WriteSymbol("@@");
  }
  node->DoBuildSQL(b, f);
  if (!TableHints()) return;
  Space(b);
  TableHints()->BuildSQL(b, f);
}

namespace {
template <class E>
E& ExtenderOf(TastNode& node) {
  // One test covers both a node without an extender and one whose extender is of another class:
  // the cast gives null for either, and the exception names the node's class. On success the
  // caller gets the node's own extender, not a copy, so changes show in the printed SQL.
  if (auto* e = dynamic_cast<E*>(node.Extender())) return *e;
  throw Exception(Format("%s has no SQL Server extender: it was made under another dialect", node.ClassName()));
}
}  // namespace

TMSSQLExpressionItemExtender& MSSQLExtender(TSQLExpressionItem& expression) {
  // Expressions are the only nodes here for which EnsureExtender is called before the lookup. The
  // other overloads expect the extender to be in place already and throw if it is not.
  expression.EnsureExtender();
  return ExtenderOf<TMSSQLExpressionItemExtender>(expression);
}
TMSSQLSubQuerySelectExpressionExtender& MSSQLExtender(TSQLSubQuerySelectExpression& block) {
  return ExtenderOf<TMSSQLSubQuerySelectExpressionExtender>(block);
}
TMSSQLGroupByListExtender& MSSQLExtender(TSQLGroupByList& list) {
  return ExtenderOf<TMSSQLGroupByListExtender>(list);
}
TMSSQLSelectStatementExtender& MSSQLExtender(TSQLSelectStatement& statement) {
  return ExtenderOf<TMSSQLSelectStatementExtender>(statement);
}
TMSSQLFromSourceExtender& MSSQLExtender(TSQLFromSource& source) {
  return ExtenderOf<TMSSQLFromSourceExtender>(source);
}
