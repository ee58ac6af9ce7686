/*
 * Builds, copies and prints the syntax tree of a SELECT. Printing runs top down: a statement
 * writes its WITH clause, then its members joined by union operators, then its ORDER BY, and each
 * member block writes its own clauses in a fixed order into the shared TSQLBuilder. The format
 * object decides line breaks and indentation, and a child that is absent leaves no text. Child
 * nodes sit in slots whose indexes the constructors get from AddField, while union members are
 * held in a separate owning vector. Apart from printing, UpdateStats carries used-object and
 * used-column statistics from the select items to the block's result fields by position.
 */
#include "zqASTSelect.h"

#include "Exception.h"
#include "TextUtils.h"
#include "zqASTFrom.h"
#include "zqASTNames.h"
#include "zqASTStats.h"
#include "zqASTUtils.h"
#include "zqMetadata.h"
#include "zqSQLContext.h"

// Each line pairs a node class with its parent. The parents matter to the Is<> tests below:
// TSQLSubSelectStatement descends from TSQLSubQueryExpressions, so BuildMemberSQL brackets it when
// it is a member of another union.
TAST_CLASS_IMPL(TSQLSubQueryExpression, TastNode)
TAST_CLASS_IMPL(TSQLSubQuerySelectExpression, TSQLSubQueryExpression)
TAST_CLASS_IMPL(TSQLSubQueryExpressions, TSQLSubQueryExpression)
TAST_CLASS_IMPL(TSQLSubSelectStatement, TSQLSubQueryExpressions)
TAST_CLASS_IMPL(TSQLSelectStatement, TSQLSubSelectStatement)
TAST_CLASS_IMPL(TSQLSubSelectStatementProxy, TSQLSubSelectStatement)
TAST_CLASS_IMPL(TSQLSelectItems, TastNodeWithList)
TAST_CLASS_IMPL(TSQLSelectItem, TastNode)
TAST_CLASS_IMPL(TSQLSelectItemAllColumns, TSQLSelectItem)
TAST_CLASS_IMPL(TSQLSelectItemAllTableColumns, TSQLSelectItem)
TAST_CLASS_IMPL(TSQLAliasExpression, TastNode)
TAST_CLASS_IMPL(TSQLAliasEqualsExpression, TSQLAliasExpression)
TAST_CLASS_IMPL(TSQLAliasExpressionAlias, TSQLAliasExpression)
TAST_CLASS_IMPL(TSQLSelectItemExpression, TSQLSelectItem)
TAST_CLASS_IMPL(TSQLSubQuerySelectMode, TastNode)
TAST_CLASS_IMPL(TSQLSubQuerySelectModeAll, TSQLSubQuerySelectMode)
TAST_CLASS_IMPL(TSQLSubQuerySelectModeDistinct, TSQLSubQuerySelectMode)
TAST_CLASS_IMPL(TSQLSubQuerySelectModeDistinctRow, TSQLSubQuerySelectMode)
TAST_CLASS_IMPL(TSQLSubQuerySelectModeUnique, TSQLSubQuerySelectMode)
TAST_CLASS_IMPL(TSQLGroupByList, TSQLExpressionsList)
TAST_CLASS_IMPL(TSQLOrderByItem, TastNode)
TAST_CLASS_IMPL(TSQLOrderByClause, TastNodeWithList)
TAST_CLASS_IMPL(TSQLSubQueryTopWithTies, TastNode)
TAST_CLASS_IMPL(TSQLSubQueryTopPart, TastNode)
TAST_CLASS_IMPL(TSQLSubQueryTopRows, TSQLSubQueryTopPart)
TAST_CLASS_IMPL(TSQLSubQueryTopPercent, TSQLSubQueryTopRows)
TAST_CLASS_IMPL(TSQLSubQueryFirstSkipClause, TSQLSubQueryTopPart)
TAST_CLASS_IMPL(TSQLLimit, TastNode)
TAST_CLASS_IMPL(TSQLOffsetLimit, TSQLLimit)
TAST_CLASS_IMPL(TSQLLimitOffset, TSQLOffsetLimit)
TAST_CLASS_IMPL(TSQLOffset, TastNode)
TAST_CLASS_IMPL(TSQLWithClauseItem, TastNode)
TAST_CLASS_IMPL(TSQLWithClause, TastNodeWithList)

TAST_CHILD_DEFINE(TSQLSubQuerySelectExpression, TSQLSubQuerySelectMode, SelectMode)
TAST_CHILD_DEFINE(TSQLSubQuerySelectExpression, TSQLSelectItems, SelectItems)
TAST_CHILD_DEFINE(TSQLSubQuerySelectExpression, TSQLFromClause, FromClause)
TAST_CHILD_DEFINE(TSQLSubQuerySelectExpression, TSQLGroupByList, GroupBy)
TAST_CHILD_DEFINE(TSQLSubQuerySelectExpression, TSQLOrderByClause, OrderBy)
TAST_CHILD_DEFINE(TSQLSubSelectStatement, TSQLWithClause, WithClause)
TAST_CHILD_DEFINE(TSQLSubSelectStatement, TSQLOrderByClause, OrderBy)
TAST_CHILD_DEFINE(TSQLSelectItemAllTableColumns, TSQLDatabaseObject, SourceName)

namespace {

// Accepts null, because dynamic_cast of a null pointer gives null. A missing child, or one that is
// not a TastNode, therefore prints nothing, and callers need no test of their own.
void Print(TastNodeBase* n, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (auto* node = dynamic_cast<TastNode*>(n)) node->BuildSQL(b, f);
}

// A temporary separator list: "," and a new line or a kind-2 separator.
std::unique_ptr<TastNodeWithList> CommaSeparator(TastContext* ctx, bool newLine) {
  // The caller owns the separator and hands BuildSeparatedSQL a raw pointer to it, so it must stay
  // in a local until the list has been printed.
  auto sep = NewNode<TastNodeWithList>(ctx);
  sep->AddSymbol(",");
  if (newLine)
    sep->AddNewLine();
  else
    sep->AddSpace(2);
  return sep;
}

// Conditions go through BuildConditionSQL instead of BuildSQL so that WHERE and HAVING can each
// apply their own condition format. A null condition prints nothing.
void PrintCondition(TSQLExpressionItem* e, TSQLBuilder& b, TSQLBuilderSelectFormat& f, TSQLBuilderConditionFormat& cf) {
  if (e) e->BuildConditionSQL(b, f, cf, 0);
}

// Decrements the indentation when leaving a scope.
struct IndentScope {
  TSQLBuilder& B;
  // Clause printers declare this after writing their keyword, so the keyword stays at the outer
  // level and only what follows is indented.
  IndentScope(TSQLBuilder& b, double amount) : B(b) { B.IncIndent(amount); }
  ~IndentScope() { B.DecIndent(); }
};

}  // namespace

// --- TSQLSubQueryExpression ---

void TSQLSubQueryExpression::DoAssign(const TastNodeBase* source) {
  TastNode::DoAssign(source);
  if (auto* s = dynamic_cast<const TSQLSubQueryExpression*>(source)) {
    // The operator and the ALL flag are plain members outside the child slots, so they are copied
    // here. A source of another class leaves them as they were.
    UnionOperator = s->UnionOperator;
    UnionAll = s->UnionAll;
  }
}

void TSQLSubQueryExpression::BuildUnionOperatorSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  // The operator as the print spells every keyword, however it was written.
  const std::string* spelled = &UnionOperator;
  // The match ignores case, so "UNION" and "union" both print as "Union". An operator that is not
  // in this table is written just as it is stored.
  static const std::string kOperators[] = {"Union", "Except", "Intersect", "Minus"};
  for (const std::string& op : kOperators)
    if (SameText(UnionOperator, op)) spelled = &op;
  b.WriteKeyword(*spelled);
  if (UnionAll) {
    b.RequestSpace(3);
    b.WriteKeyword("All");
  }
}

std::string TSQLSubQueryExpression::GetUnionOperatorSQL(TSQLBuilder& b) {
  {
    // The inner block ends the build scope before Text is read, so the result is fetched only
    // after the scope's destructor has run.
    TSQLBuildScope scope(b);
    BuildUnionOperatorSQL(b, b.MainQueryFormat());
  }
  return b.Text();
}

// --- TSQLSubQuerySelectExpression ---

TSQLSubQuerySelectExpression::~TSQLSubQuerySelectExpression() = default;

// The base constructor has already run, so inherited fields are registered before these.
// StaticClass() names this class even while a derived object is being built. Each index must be
// set here before its child is accessed.
TSQLSubQuerySelectExpression::TSQLSubQuerySelectExpression(TastContext* ctx) : TSQLSubQueryExpression(ctx) {
  FSelectModeIdx = AddField(&StaticClass());
  FSelectItemsIdx = AddField(&StaticClass());
  FFromClauseIdx = AddField(&StaticClass());
  FWhereIdx = AddField(&StaticClass());
  FGroupByIdx = AddField(&StaticClass());
  FHavingIdx = AddField(&StaticClass());
  FOrderByIdx = AddField(&StaticClass());
}

namespace {

// Every FROM source that is not a group, nested groups in order, depth first.
void CollectSources(TSQLFromGroup* g, std::vector<TSQLFromSource*>& out) {
  // A clause holding a, a nested group of b and c, then d yields a, b, c, d. UpdateStats relies on
  // this order to match the columns of "*" with result fields by position.
  for (int i = 0; i < g->GetCount(); ++i) {
    TSQLFromSource* s = g->GetItem(i);
    if (auto* inner = dynamic_cast<TSQLFromGroup*>(s))
      CollectSources(inner, out);
    else
      out.push_back(s);
  }
}

// A node that has no statistics returns null lists and adds nothing. The result is the sum of what
// the Merge calls report, which callers add to their own totals.
int MergeStats(TzqMetadataField& into, TastNodeBase& from) {
  int n = 0;
  if (from.UsedObjects()) n += into.UsedObjects().Merge(*from.UsedObjects());
  if (from.UsedColumns()) n += into.UsedColumns().Merge(*from.UsedColumns());
  return n;
}

// The source's non-calculated fields pass their statistics to the next result fields and
// to the item.
int TakeSourceFields(TSQLFromSource* src, TzqMetadataFieldsList& results, int& index, TastNodeBase& item) {
  // The caller's index is advanced through the reference, so consecutive sources continue where
  // the last one stopped. With 3 results, index 2 and a source of two ordinary fields, the first
  // field merges into result 2, the second reaches only the item, and index ends at 4.
  int n = 0;
  for (int k = 0; k < src->Fields().GetCount(); ++k) {
    TzqMetadataField* f = src->Fields().GetField(k);
    // Skipped before index moves, so a calculated field takes up no position among the results.
    if (f->IsVirtualCalculatedField()) continue;
    if (index < results.GetCount()) {
      TzqMetadataField* r = results.GetField(index);
      n += r->UsedObjects().Merge(f->UsedObjects()) + r->UsedColumns().Merge(f->UsedColumns());
    }
    // Runs even when index is past the last result field, so the star item still collects
    // statistics from every ordinary field of the source.
    n += item.EnsureUsedObjects().Merge(f->UsedObjects()) + item.EnsureUsedColumns().Merge(f->UsedColumns());
    ++index;
  }
  return n;
}

}  // namespace

// The list is created on first use, even through a const block, and later calls return the same
// object. The block owns it, so the reference is valid only as long as the block lives.
TzqMetadataFieldsList& TSQLSubQuerySelectExpression::ResultFields() const {
  if (!FResultFields)
    FResultFields = std::make_unique<TzqMetadataFieldsList>(nullptr, TastContext::AsSQLContext(SQLContext()));
  return *FResultFields;
}

// Walks the select list with index as the current output position. It must advance exactly once
// per column that has a result field, or all later items would merge into the wrong one. The base
// class's own count is added at the end.
int TSQLSubQuerySelectExpression::UpdateStats() {
  int n = 0, index = 0;
  TzqMetadataFieldsList& results = ResultFields();
  if (TSQLSelectItems* items = SelectItems()) {
    for (int i = 0; i < items->GetCount(); ++i) {
      TastNode* item = items->GetItem(i);
      if (auto* e = dynamic_cast<TSQLSelectItemExpression*>(item)) {
        // Only an aliased expression or a plain column, bracketed or not, takes a result position.
        // In "a, b + 1, c" the middle item is passed over, so a goes to result 0 and c to result
        // 1.
        bool takes = e->Alias() || dynamic_cast<TSQLExpressionColumn*>(SkipBrackets(e->Expression()));
        if (!takes) continue;
        if (index < results.GetCount()) n += MergeStats(*results.GetField(index), *e);
        ++index;
      } else if (auto* st = dynamic_cast<TSQLSelectItemAllTableColumns*>(item)) {
        // "t.*" can be expanded only when its name is bound to a source. Otherwise it adds nothing
        // and index stays where it is.
        if (FromClause() && st->SourceName() && st->SourceName()->BoundSource)
          n += TakeSourceFields(st->SourceName()->BoundSource, results, index, *st);
      } else if (item && item->Is<TSQLSelectItemAllColumns>() && FromClause()) {
        // A bare "*" covers all the sources, nested groups included, and they share one running
        // index.
        std::vector<TSQLFromSource*> sources;
        CollectSources(FromClause(), sources);
        for (auto* src : sources) n += TakeSourceFields(src, results, index, *item);
      }
    }
  }
  return n + TSQLSubQueryExpression::UpdateStats();
}

// The order of these calls is the order of clauses in the SQL text. Each method writes its own
// leading separator and returns at once if its clause is absent, so no stray blanks or keywords
// appear.
void TSQLSubQuerySelectExpression::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  BuildSelectSQL(b, f);
  BuildFromSQL(b, f);
  BuildWhereSQL(b, f);
  BuildGroupBySQL(b, f);
  BuildHavingSQL(b, f);
  BuildOrderBySQL(b, f);
}

void TSQLSubQuerySelectExpression::BuildSelectSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("Select");
  // The scope spans both the mode and the items and ends on return, so FROM starts back at the
  // outer level.
  IndentScope indent(b, f.IndentInPart());
  BuildSelectModeSQL(b, f);
  // BuildSelectItemsSQL asks for a space on the opposite setting, so a non-empty list is preceded
  // by either a new line or a space, not both.
  if (f.NewLineAfterPartKeywords()) b.NewLine();
  BuildSelectItemsSQL(b, f);
}

void TSQLSubQuerySelectExpression::BuildSelectModeSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (!SelectMode()) return;
  b.RequestSpace(3);
  SelectMode()->BuildSQL(b, f);
}

void TSQLSubQuerySelectExpression::BuildSelectItemsSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f,
                                                       bool firstInBrackets) {
  TSQLSelectItems* items = SelectItems();
  if (!items || items->GetCount() == 0) return;
  if (!f.NewLineAfterPartKeywords()) b.RequestSpace(3);
  auto sep = CommaSeparator(SQLContext(), f.SelectListFormat().NewLineAfterItem());
  // The brackets apply only to an expression item. If the first item is "*" or "t.*", the request
  // is ignored and the whole list takes the ordinary path.
  auto* first = firstInBrackets ? dynamic_cast<TSQLSelectItemExpression*>(items->GetItem(0)) : nullptr;
  if (!first) {
    items->BuildSeparatedSQL(b, f, sep.get());
    return;
  }
  // The list is printed by hand here because only the first item differs, giving for instance
  // "(-a), b". The loop starts at 1 and writes the separator before each remaining item.
  first->BuildItemSQL(b, f, true);
  for (int i = 1; i < items->GetCount(); ++i) {
    sep->BuildSQL(b, f);
    if (TastNode* item = items->GetItem(i)) item->BuildSQL(b, f);
  }
}

// Tells whether a row count without brackets, printed just before the select list, would swallow
// the start of the first item. In "Top 5 -a x" the count could be read as 5 - a with x as the
// item. Bracketing the first item through firstInBrackets removes that reading. A null block or an
// empty list gives false.
bool FirstItemWouldJoinABareCount(TSQLSubQuerySelectExpression* block) {
  TSQLSelectItems* items = block ? block->SelectItems() : nullptr;
  if (!items || items->GetCount() == 0) return false;
  auto* first = dynamic_cast<TSQLSelectItemExpression*>(items->GetItem(0));
  // An alias in the equals form prints first, as in "x = -a", so the item does not open with the
  // operator.
  if (!first || (first->Alias() && first->Alias()->Is<TSQLAliasEqualsExpression>())) return false;
  if (!BeginsWithPrefixOperator(first->Expression())) return false;
  // The count reads on only to a point where the rest is a select list again: before the
  // alias, or before a bracket in an operation after the prefix ("f" of "-a * f(x)" ends the
  // count, "(x)" is an item). "Top 5 -a, b" and "Top 5 +f(x)" read as written.
  if (first->Alias()) return true;
  // A lone prefix operation such as "-a" or "+f(x)" leaves no select list behind if the count
  // absorbs it, so it needs no brackets.
  if (first->Expression()->Is<TSQLExpressionOperatorPrefix>()) return false;
  // The test works on the printed text: "-a * b" has no bracket and gives false, while "-a * f(x)"
  // has one and gives true.
  TSQLBuilderFast text;
  return TastNode::BuildSQLText(first->Expression(), text).find('(') != std::string::npos;
}

// WHERE, GROUP BY and HAVING below follow the same steps: a separator, the keyword, an indent for
// the body, a second separator, then the body. The indent must come before the second separator,
// so that a line break there already starts at the deeper level.
void TSQLSubQuerySelectExpression::BuildFromSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (!FromClause()) return;
  b.NewLineOrSpace(f.MainPartsFromNewLine(), 0);
  b.WriteKeyword("From");
  IndentScope indent(b, f.IndentInPart());
  b.NewLineOrSpace(f.NewLineAfterPartKeywords(), 1);
  FromClause()->BuildSQL(b, f);
}

void TSQLSubQuerySelectExpression::BuildWhereSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (!Where()) return;
  b.NewLineOrSpace(f.MainPartsFromNewLine(), 0);
  b.WriteKeyword("Where");
  IndentScope indent(b, f.IndentInPart());
  b.NewLineOrSpace(f.NewLineAfterPartKeywords(), 1);
  PrintCondition(Where(), b, f, f.WhereFormat());
}

void TSQLSubQuerySelectExpression::BuildGroupBySQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (!GroupBy()) return;
  b.NewLineOrSpace(f.MainPartsFromNewLine(), 1);
  // The clause writes its keyword and its list in two separate calls so that the indent can be
  // opened between them.
  GroupBy()->BuildKeywordSQL(b, f);
  IndentScope indent(b, f.IndentInPart());
  b.NewLineOrSpace(f.NewLineAfterPartKeywords(), 1);
  GroupBy()->BuildSQL(b, f);
}

void TSQLSubQuerySelectExpression::BuildHavingSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (!Having()) return;
  b.NewLineOrSpace(f.MainPartsFromNewLine(), 1);
  b.WriteKeyword("Having");
  IndentScope indent(b, f.IndentInPart());
  b.NewLineOrSpace(f.NewLineAfterPartKeywords(), 1);
  PrintCondition(Having(), b, f, f.HavingFormat());
}

namespace {
// Shared by the ORDER BY of a single block and that of a whole statement. The two differ in place:
// a block's clause prints before the next union operator, a statement's after the last member.
void BuildOrderByPart(TSQLOrderByClause* ob, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (!ob) return;
  b.NewLineOrSpace(f.MainPartsFromNewLine(), 1);
  ob->BuildKeywordSQL(b, f);
  IndentScope indent(b, f.IndentInPart());
  b.NewLineOrSpace(f.NewLineAfterPartKeywords(), 1);
  // BuildItemsSQL is called directly because the clause's own DoBuildSQL passes no list format and
  // would ignore OrderByFormat.
  ob->BuildItemsSQL(b, f, &f.OrderByFormat());
}
}  // namespace

void TSQLSubQuerySelectExpression::BuildOrderBySQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  BuildOrderByPart(OrderBy(), b, f);
}

// --- TSQLSubQueryExpressions ---

TSQLSubQueryExpressions::~TSQLSubQueryExpressions() {
  // Members leave from the back, and each is out of the vector before FreeLater takes ownership of
  // it.
  while (!FMembers.empty()) {
    auto m = std::move(FMembers.back());
    FMembers.pop_back();
    FreeLater(std::move(m));
  }
}

// Valid indexes run from 0 to the member count minus 1, and any other raises a list index error.
// The pointer returned is borrowed, since the vector keeps ownership.
TSQLSubQueryExpression* TSQLSubQueryExpressions::GetMember(int index) const {
  if (index < 0 || index >= static_cast<int>(FMembers.size())) RaiseListIndexError(index);
  return FMembers[index].get();
}

void TSQLSubQueryExpressions::AddMember(std::unique_ptr<TSQLSubQueryExpression> member) {
  FMembers.push_back(std::move(member));
}

// Finds the member by address, not by content, and destroys it, so the caller's pointer is
// dangling afterwards. Returns the index it had, or -1 if it is not in this list.
int TSQLSubQueryExpressions::RemoveMember(TSQLSubQueryExpression* member) {
  for (size_t i = 0; i < FMembers.size(); ++i) {
    if (FMembers[i].get() == member) {
      DeleteMember(static_cast<int>(i));
      return static_cast<int>(i);
    }
  }
  return -1;
}

void TSQLSubQueryExpressions::DeleteMember(int index) {
  if (index < 0 || index >= static_cast<int>(FMembers.size())) RaiseListIndexError(index);
  // Moving the member out first delays its destruction to the end of the method, when the vector
  // is already consistent again.
  auto m = std::move(FMembers[index]);
  FMembers.erase(FMembers.begin() + index);
}

// Unlike RemoveMember, this keeps the member alive and hands ownership to the caller. Later
// members move down one place. An unknown member gives null and changes nothing.
std::unique_ptr<TSQLSubQueryExpression> TSQLSubQueryExpressions::ExtractMember(TSQLSubQueryExpression* member) {
  for (size_t i = 0; i < FMembers.size(); ++i) {
    if (FMembers[i].get() == member) {
      auto m = std::move(FMembers[i]);
      FMembers.erase(FMembers.begin() + static_cast<long>(i));
      return m;
    }
  }
  return nullptr;
}

std::unique_ptr<TSQLSubQueryExpression> TSQLSubQueryExpressions::ExtractMemberAt(int index) {
  // A bad index raises inside GetMember instead of giving the null that ExtractMember returns for
  // an unknown member.
  return ExtractMember(GetMember(index));
}

void TSQLSubQueryExpressions::ClearMembers() {
  while (!FMembers.empty()) {
    auto m = std::move(FMembers.back());
    FMembers.pop_back();
    FreeLater(std::move(m));
  }
}

void TSQLSubQueryExpressions::DoAssign(const TastNodeBase* source) {
  TSQLSubQueryExpression::DoAssign(source);
  if (auto* s = dynamic_cast<const TSQLSubQueryExpressions*>(source)) {
    // Assignment replaces the member list instead of adding to it. Each member is copied, so
    // source and target own separate nodes.
    ClearMembers();
    for (int i = 0; i < s->GetMemberCount(); ++i) AddMember(CopyItem(s->GetMember(i)));
  }
}

void TSQLSubQueryExpressions::GetChildren(TastNodeList& list) const {
  TSQLSubQueryExpression::GetChildren(list);
  // Members follow the children held in slots, and empty entries are left out.
  for (auto& m : FMembers)
    if (m) list.push_back(m.get());
}

void TSQLSubQueryExpressions::ReplaceSubSelects(void* ownerData, TSQLSubSelectProxyFactory factory) {
  TSQLSubQueryExpression::ReplaceSubSelects(ownerData, factory);
  for (auto& m : FMembers) {
    // The test for the proxy class keeps a second call from wrapping a member that is already a
    // proxy.
    if (m && m->Is<TSQLSubSelectStatement>() && !m->Is<TSQLSubSelectStatementProxy>()) {
      // Ownership passes from the slot to the factory, and its result goes back into the same
      // slot, so the member keeps its place in the union. The slot is empty while the factory
      // runs.
      std::unique_ptr<TSQLSubSelectStatement> s(static_cast<TSQLSubSelectStatement*>(m.release()));
      m = factory(SQLContext(), std::move(s), ownerData);
    }
  }
}

void TSQLSubQueryExpressions::BuildMemberSQL(TSQLSubQueryExpression* member, TSQLBuilder& b,
                                             TSQLBuilderSelectFormat& f) {
  if (!member) return;
  // A member that is itself a union needs brackets to keep its grouping. "A Except (B Union C)"
  // without them would be read from left to right as (A Except B) Union C.
  if (member->Is<TSQLSubQueryExpressions>()) {
    b.WriteSymbol("(");
    member->BuildSQL(b, f);
    b.WriteSymbol(")");
  } else {
    member->BuildSQL(b, f);
  }
}

void TSQLSubQueryExpressions::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  int n = GetMemberCount();
  if (n == 0) return;
  BuildMemberSQL(GetMember(0), b, f);
  // An operator belongs to the member on its right, so the one stored in member 0 is not printed.
  // Three members give: first, operator of the second, second, operator of the third, third.
  for (int i = 1; i < n; ++i) {
    TSQLSubQueryExpression* m = GetMember(i);
    b.NewLineOrSpace(f.MainPartsFromNewLine(), 1);
    m->BuildUnionOperatorSQL(b, f);
    b.NewLineOrSpace(f.MainPartsFromNewLine(), 1);
    BuildMemberSQL(m, b, f);
  }
}

// --- TSQLSubSelectStatement ---

TSQLSubSelectStatement::TSQLSubSelectStatement(TastContext* ctx) : TSQLSubQueryExpressions(ctx) {
  FWithClauseIdx = AddField(&StaticClass());
  FOrderByIdx = AddField(&StaticClass());
}

// Puts the WITH clause first, so its named subqueries come ahead of the blocks that may refer to
// them. The comparison in the loop keeps it from being listed twice.
void TSQLSubSelectStatement::GetStatsChildren(TastNodeList& list) const {
  if (WithClause()) list.push_back(WithClause());
  TastNodeList children;
  GetChildren(children);
  for (auto* c : children)
    if (c != WithClause()) list.push_back(c);
}

void TSQLSubSelectStatement::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // Covers the whole statement, so the indents opened by the single clauses add to this one.
  IndentScope indent(b, f.IndentGlobal());
  BuildWithSQL(b, f);
  BuildUnionsSQL(b, f);
  BuildOrderBySQL(b, f);
}

void TSQLSubSelectStatement::BuildWithSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (!WithClause()) return;
  WithClause()->BuildSQL(b, f);
  // The separator is written after the clause, so a statement without WITH begins directly with
  // its first block.
  b.NewLineOrSpace(f.MainPartsFromNewLine(), 1);
}

void TSQLSubSelectStatement::BuildUnionsSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // The qualified call matters: an unqualified DoBuildSQL would come back to this class's override
  // and recurse without end.
  TSQLSubQueryExpressions::DoBuildSQL(b, f);
}

void TSQLSubSelectStatement::BuildOrderBySQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  BuildOrderByPart(OrderBy(), b, f);
}

// --- TSQLSubSelectStatementProxy ---

std::unique_ptr<TSQLSubSelectStatement> TSQLSubSelectStatementProxy::CreateStatement(TastContext*) const {
  // A usable proxy class must override this, since both printing and cloning depend on it.
  throw Exception("Abstract error: TSQLSubSelectStatementProxy.CreateStatement");
}

void TSQLSubSelectStatementProxy::BuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // The real statement is created for this one print and destroyed on return. The proxy keeps no
  // copy of it, and a null result prints nothing.
  auto s = CreateStatement(SQLContext());
  if (s) s->BuildSQL(b, f);
}

std::unique_ptr<TastNodeBase> TSQLSubSelectStatementProxy::CloneNode(TastContext* ctx) const {
  // The clone is the real statement, not another proxy. Without a context from the caller, the
  // proxy's own is used.
  return CreateStatement(ctx ? ctx : SQLContext());
}

void TSQLSubSelectStatementProxy::DoAssign(const TastNodeBase*) {
  // Assigning, adding and clearing all raise. A proxy prints what CreateStatement returns, so
  // changes to its inherited member list would not show in the SQL.
  throw Exception("Assign can't be called with TSQLSubSelectStatementProxy");
}

void TSQLSubSelectStatementProxy::AddMember(std::unique_ptr<TSQLSubQueryExpression>) {
  throw Exception("Add can't be called with TSQLSubSelectStatementProxy");
}

void TSQLSubSelectStatementProxy::ClearMembers() {
  throw Exception("Clear can't be called with TSQLSubSelectStatementProxy");
}

// --- Select items ---

void TSQLSelectItems::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // Always separates with a space. BuildSelectItemsSQL passes its own separator to the list when
  // the format may ask for one item per line.
  auto sep = CommaSeparator(SQLContext(), false);
  BuildSeparatedSQL(b, f, sep.get());
}

void TSQLSelectItemAllColumns::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.WriteSymbol("*");
}

TSQLSelectItemAllTableColumns::TSQLSelectItemAllTableColumns(TastContext* ctx) : TSQLSelectItem(ctx) {
  FSourceNameIdx = AddField(&StaticClass());
}

void TSQLSelectItemAllTableColumns::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  TSQLDatabaseObject* name = SourceName();
  if (!name) return;
  // A bound source writes its own qualifier instead of the name stored in the item, and its link
  // text follows the ".*". An unbound name prints as stored.
  TSQLFromSource* src = name->BoundSource;
  if (src)
    src->BuildQualifierSQL(b, f);
  else
    name->BuildSQL(b, f);
  b.WriteSymbol(".*");
  if (src) src->BuildLinkSQL(b, f);
}

TSQLAliasExpression::TSQLAliasExpression(TastContext* ctx) : TastNode(ctx) {
  FAliasNameIdx = AddField(&StaticClass());
}

void TSQLAliasExpression::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // The equals form uses this too and prints only the name. Its "=" comes from BuildItemSQL, which
  // knows where the expression goes.
  Print(AliasName(), b, f);
}

void TSQLAliasExpressionAlias::DoAssign(const TastNodeBase* source) {
  TSQLAliasExpression::DoAssign(source);
  // Without this flag a copy would lose its "As" under skDontCare, the mode that looks at how the
  // alias was written.
  if (auto* s = dynamic_cast<const TSQLAliasExpressionAlias*>(source)) AsWritten = s->AsWritten;
}

void TSQLAliasExpressionAlias::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  TastDialect* d = SQLContext() ? SQLContext()->GetSyntaxProvider() : nullptr;
  TzqSkipKeywordMode mode = b.AsKeywordInExpressionAlias();
  // A dialect that requires the keyword overrides every mode. Otherwise skPrintAlways prints it,
  // skDontCare repeats the written form ("a As x" or "a x"), and any other mode drops it. Without
  // a context there is no dialect, and the mode alone decides.
  if ((d && d->RequiresAsForExpressionAlias()) || mode == skPrintAlways || (mode == skDontCare && AsWritten)) {
    b.WriteKeyword("As");
    b.RequestSpace(3);
  }
  TSQLAliasExpression::DoBuildSQL(b, f);
}

TSQLSelectItemExpression::TSQLSelectItemExpression(TastContext* ctx) : TSQLSelectItem(ctx) {
  FAliasIdx = AddField(&StaticClass());
  FExpressionIdx = AddField(&StaticClass());
}

void TSQLSelectItemExpression::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  BuildItemSQL(b, f, false);
}

// The alias class picks the layout: "x = expr" for the equals form, "expr As x" for the others.
// The optional brackets enclose only the expression, so the alias stays outside, as in "(-a) x".
void TSQLSelectItemExpression::BuildItemSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f, bool expressionInBrackets) {
  TSQLAliasExpression* alias = Alias();
  bool equalsForm = alias && alias->Is<TSQLAliasEqualsExpression>();
  if (equalsForm) {
    alias->BuildSQL(b, f);
    b.RequestSpace(3);
    b.WriteSymbol("=");
    b.RequestSpace(3);
  }
  if (expressionInBrackets) b.WriteSymbol("(");
  Print(Expression(), b, f);
  if (expressionInBrackets) b.WriteSymbol(")");
  if (alias && !equalsForm) {
    b.RequestSpace(3);
    alias->BuildSQL(b, f);
  } else if (!alias) {
    // Reached only without an alias, so a name given in the query takes precedence over the
    // calculated field's own.
    BuildCalculatedFieldAlias(b, f);
  }
}

// An expanded calculated field keeps its name as the output column's: a temporary alias
// of the field name's last part.
void TSQLSelectItemExpression::BuildCalculatedFieldAlias(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  auto* e = dynamic_cast<TSQLExpressionColumn*>(SkipBrackets(Expression()));
  TSQLObjectColumn* column = e ? e->Column() : nullptr;
  // Applies only when the whole expression, brackets aside, is one column that this builder
  // expands. A calculated field inside a larger expression gets no alias.
  if (!column || !column->IsExpandedCalculatedField(b)) return;
  TzqMetadataField* field = column->MetadataField();
  auto temp = NewNode<TSQLAliasExpressionAlias>(SQLContext());
  // Makes the keyword print under skDontCare, where an alias that was never written would
  // otherwise appear without "As".
  temp->AsWritten = true;
  // Part(0) is the last part of the name, so parts count from the end. If there is none, or it is
  // not an identifier, the alias is parsed from the unquoted name instead.
  auto* last = field->Name().PartCount() > 0 ? dynamic_cast<TastTokenIdentifier*>(field->Name().Part(0)) : nullptr;
  temp->SetAliasName(last ? last->Clone(SQLContext())
                          : TastTokenIdentifier::CreateParsed(SQLContext(), field->GetNameStrNotQuoted()));
  b.RequestSpace(3);
  // The alias node is a local that is never attached to the item, so printing leaves the tree
  // unchanged.
  temp->BuildSQL(b, f);
}

// The select modes differ only in their keyword, so one macro supplies each DoBuildSQL and is
// undefined right after use.
#define TSQL_SELECT_MODE_IMPL(Cls, Word)                           \
  void Cls::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) { \
    b.WriteKeyword(Word);                                          \
  }
TSQL_SELECT_MODE_IMPL(TSQLSubQuerySelectModeAll, "All")
TSQL_SELECT_MODE_IMPL(TSQLSubQuerySelectModeDistinct, "Distinct")
TSQL_SELECT_MODE_IMPL(TSQLSubQuerySelectModeDistinctRow, "DistinctRow")
TSQL_SELECT_MODE_IMPL(TSQLSubQuerySelectModeUnique, "Unique")
#undef TSQL_SELECT_MODE_IMPL

// --- GROUP BY, ORDER BY ---

void TSQLGroupByList::BuildKeywordSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.WriteKeyword("Group");
  b.RequestSpace(3);
  b.WriteKeyword("By");
}

void TSQLGroupByList::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // Prints the list without its keyword. A caller that wants the full clause must call
  // BuildKeywordSQL first.
  auto sep = CommaSeparator(SQLContext(), f.GroupByFormat().NewLineAfterItem());
  BuildSeparatedSQL(b, f, sep.get());
}

TSQLOrderByItem::TSQLOrderByItem(TastContext* ctx) : TastNode(ctx) {
  FExpressionIdx = AddField(&StaticClass());
  FSuffixIdx = AddField(&StaticClass());
}

void TSQLOrderByItem::DoAssign(const TastNodeBase* source) {
  TastNode::DoAssign(source);
  if (auto* s = dynamic_cast<const TSQLOrderByItem*>(source)) {
    Descending = s->Descending;
    NullsOrder = s->NullsOrder;
  }
}

// Ascending order is not spelled out, and a NullsOrder other than 1 or 2 prints nothing. With
// Descending set and NullsOrder 2, column a prints as "a Desc Nulls Last", followed by the suffix
// if there is one.
void TSQLOrderByItem::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  Print(Expression(), b, f);
  if (Descending) {
    b.RequestSpace(3);
    b.WriteKeyword("Desc");
  }
  if (NullsOrder == 1 || NullsOrder == 2) {
    b.RequestSpace(3);
    b.WriteKeyword("Nulls");
    b.RequestSpace(3);
    b.WriteKeyword(NullsOrder == 1 ? "First" : "Last");
  }
  if (Suffix()) {
    b.RequestSpace(3);
    Suffix()->BuildSQL(b, f);
  }
}

void TSQLOrderByClause::DoAssign(const TastNodeBase* source) {
  TastNodeWithList::DoAssign(source);
  if (auto* s = dynamic_cast<const TSQLOrderByClause*>(source)) Siblings = s->Siblings;
}

// With Siblings set the keyword becomes "Order Siblings By", so the word has to be placed between
// the other two.
void TSQLOrderByClause::BuildKeywordSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.WriteKeyword("Order");
  if (Siblings) {
    b.RequestSpace(3);
    b.WriteKeyword("Siblings");
  }
  b.RequestSpace(3);
  b.WriteKeyword("By");
}

void TSQLOrderByClause::BuildItemsSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f, TSQLBuilderItemsListFormat* lf) {
  // A null list format is allowed and means a space after each comma, which is how DoBuildSQL uses
  // it.
  auto sep = CommaSeparator(SQLContext(), lf && lf->NewLineAfterItem());
  BuildSeparatedSQL(b, f, sep.get());
}

void TSQLOrderByClause::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  BuildItemsSQL(b, f, nullptr);
}

// --- TOP, FIRST/SKIP ---

void TSQLSubQueryTopWithTies::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.WriteKeyword("With");
  b.RequestSpace(3);
  b.WriteKeyword("Ties");
}

TSQLSubQueryTopPart::TSQLSubQueryTopPart(TastContext* ctx) : TastNode(ctx) {
  FWithTiesIdx = AddField(&StaticClass());
}

TSQLSubQueryTopRows::TSQLSubQueryTopRows(TastContext* ctx) : TSQLSubQueryTopPart(ctx) {
  FRowCountIdx = AddField(&StaticClass());
  FStartAtIdx = AddField(&StaticClass());
}

// The parts have a fixed order: with a count of 5, a start of 10 and ties, the text is "Top 5
// Starting At 10 With Ties".
void TSQLSubQueryTopRows::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("Top");
  b.RequestSpace(3);
  Print(RowCount(), b, f);
  if (StartAt()) {
    b.RequestSpace(3);
    b.WriteKeyword("Starting");
    b.RequestSpace(3);
    b.WriteKeyword("At");
    b.RequestSpace(3);
    StartAt()->BuildSQL(b, f);
  }
  if (WithTies()) {
    b.RequestSpace(3);
    WithTies()->BuildSQL(b, f);
  }
}

void TSQLSubQueryTopPercent::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("Top");
  b.RequestSpace(3);
  Print(RowCount(), b, f);
  // "Percent" stands between the count and "With Ties", so the text cannot be made by adding to
  // the output of the parent class.
  b.RequestSpace(3);
  b.WriteKeyword("Percent");
  if (WithTies()) {
    b.RequestSpace(3);
    WithTies()->BuildSQL(b, f);
  }
}

TSQLSubQueryFirstSkipClause::TSQLSubQueryFirstSkipClause(TastContext* ctx) : TSQLSubQueryTopPart(ctx) {
  FFirstCountIdx = AddField(&StaticClass());
  FSkipCountIdx = AddField(&StaticClass());
}

namespace {
// FIRST and SKIP read the shortest count that leaves a select list, so a call prints in
// brackets: "First f(c) x" reads as First f with the item (c) x.
void PrintCount(TSQLExpressionItem* count, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // The count must not be null, and both callers test for that first. Counts other than function
  // and aggregate calls print without added brackets.
  const bool call = count->Is<TSQLExpressionFunction>() || count->Is<TSQLExpressionAggregate>();
  if (call) b.WriteSymbol("(");
  count->BuildSQL(b, f);
  if (call) b.WriteSymbol(")");
}
}  // namespace

void TSQLSubQueryFirstSkipClause::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("First");
  // Without a first count the clause ends after its keyword, and the skip count is not looked at.
  // With both, the text is for example "First 10 Skip 20".
  if (!FirstCount()) return;
  b.RequestSpace(3);
  PrintCount(FirstCount(), b, f);
  if (SkipCount()) {
    b.RequestSpace(3);
    b.WriteKeyword("Skip");
    b.RequestSpace(3);
    PrintCount(SkipCount(), b, f);
  }
}

// --- LIMIT, OFFSET ---

namespace {
// Leaves the indent open on return. Each caller has to call DecIndent after its numbers, or
// everything printed later would be shifted.
void LimitPart(TSQLBuilder& b, TSQLBuilderSelectFormat& f, const char* keyword) {
  b.NewLineOrSpace(f.MainPartsFromNewLine(), 1);
  b.WriteKeyword(keyword);
  b.RequestSpace(3);
  b.IncIndent(f.IndentInPart());
}
}  // namespace

void TSQLLimit::DoAssign(const TastNodeBase* source) {
  TastNode::DoAssign(source);
  if (auto* s = dynamic_cast<const TSQLLimit*>(source)) Count = s->Count;
}

void TSQLLimit::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  LimitPart(b, f, "Limit");
  b.WriteNumber(IntToStr(Count));
  b.DecIndent();
}

void TSQLOffsetLimit::DoAssign(const TastNodeBase* source) {
  TSQLLimit::DoAssign(source);
  if (auto* s = dynamic_cast<const TSQLOffsetLimit*>(source)) Offset = s->Offset;
}

void TSQLOffsetLimit::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  LimitPart(b, f, "Limit");
  // The comma form puts the offset first: a Count of 10 and an Offset of 20 print as "Limit 20,
  // 10".
  b.WriteNumber(IntToStr(Offset));
  b.WriteSymbol(",");
  b.RequestSpace(3);
  b.WriteNumber(IntToStr(Count));
  b.DecIndent();
}

// Holds the same two values as its parent class but prints them in the other order, with a
// keyword: "Limit 10 Offset 20". The node's class alone selects the spelling.
void TSQLLimitOffset::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  LimitPart(b, f, "Limit");
  b.WriteNumber(IntToStr(Count));
  b.RequestSpace(3);
  b.WriteKeyword("Offset");
  b.RequestSpace(3);
  b.WriteNumber(IntToStr(Offset));
  b.DecIndent();
}

void TSQLOffset::DoAssign(const TastNodeBase* source) {
  TastNode::DoAssign(source);
  if (auto* s = dynamic_cast<const TSQLOffset*>(source)) Offset = s->Offset;
}

void TSQLOffset::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  LimitPart(b, f, "Offset");
  b.WriteNumber(IntToStr(Offset));
  b.DecIndent();
}

// --- WITH ---

TSQLWithClauseItem::~TSQLWithClauseItem() = default;

// The field list is created with the item, unlike the result fields of a select block, which are
// created on first use.
TSQLWithClauseItem::TSQLWithClauseItem(TastContext* ctx)
    : TastNode(ctx), FFields(std::make_unique<TzqMetadataFieldsList>(nullptr, TastContext::AsSQLContext(ctx))) {
  FNameIdx = AddField(&StaticClass());
  FColumnsIdx = AddField(&StaticClass());
  FStatementIdx = AddField(&StaticClass());
}

// Produces "name(columns) As (statement)", leaving out the first pair of brackets when there are
// no columns.
void TSQLWithClauseItem::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  Print(Name(), b, f);
  if (Columns()) {
    b.WriteSymbol("(");
    {
      IndentScope indent(b, f.IndentInPart());
      BuildCommaSeparatedSQL(Columns(), b, f);
    }
    b.WriteSymbol(")");
  }
  b.RequestSpace(3);
  b.WriteKeywordThenSpace("As", 3);
  b.WriteSymbol("(");
  {
    // The scope closes before the final bracket is written, so the bracket belongs to the outer
    // level again.
    IndentScope indent(b, f.IndentInPart());
    // The statement prints with the builder's format for subqueries in FROM, not with the format
    // passed in for the surrounding statement.
    if (Statement()) Statement()->BuildSQL(b, b.FromSubQueryFormat());
  }
  b.WriteSymbol(")");
}

TSQLWithClause::TSQLWithClause(TastContext* ctx) : TastNodeWithList(ctx) {
  FRecursiveKeywordIdx = AddField(&StaticClass());
}

void TSQLWithClause::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("With");
  if (RecursiveKeyword()) {
    b.RequestSpace(3);
    RecursiveKeyword()->BuildSQL(b, f);
  }
  b.NewLineOrSpace(f.NewLineAfterPartKeywords(), 1);
  IndentScope indent(b, f.IndentInPart());
  // Each named subquery starts on a new line whatever the format says, unlike the other lists,
  // whose separators follow a setting.
  auto sep = CommaSeparator(SQLContext(), true);
  BuildSeparatedSQL(b, f, sep.get());
}
