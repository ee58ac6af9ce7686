/*
 * Turns the clauses of a query block into grid rows and the rows back into clauses. Loading moves
 * each clause in, finds or adds a row for its expression and stores the rest of the clause on that
 * row; the emptied SELECT and GROUP BY nodes stay behind as templates that building clones and
 * refills. A row's condition type decides whether its cells go to WHERE or HAVING, and a separate
 * list of rows holds the ORDER BY sequence. Loads run inside zqOwnerUpdate and end with Changed;
 * NotifyParent then restores the empty last row and refreshes the grid.
 */
#include "zqQBSelectList.h"

#include <algorithm>
#include <climits>

#include "TextUtils.h"
#include "zqASTUtils.h"
#include "zqQBDatasource.h"
#include "zqQBSelectItem.h"
#include "zqQueryBuilder.h"
#include "zqSQLContext.h"

namespace {

// Bit n of the set stands for condition type n: ctsUndecidedOrWhere is 3, binary 011, so it holds
// types 0 and 1 but not 2. The type must be below 8 to fit the set.
bool InSet(uint8_t typeSet, uint8_t type) {
  return (typeSet & (1u << type)) != 0;
}

}  // namespace

TzqSelectList::TzqSelectList(TzqUnionSubQuery* unionSubQuery, TzqQueryBuilder* queryBuilder)
    : TzqQueryBuilderControlOwner(unionSubQuery, queryBuilder, unionSubQuery), FUnionSubQuery(unionSubQuery) {
  // A new list already has its empty last row, so code such as AddField finds a row to fill.
  AppendRow();
}

TzqSelectList::~TzqSelectList() {
  PrepareDestroy();
  // The vectors hold raw pointers, so clearing them deletes no row.
  FRows.clear();
  FSortRows.clear();
}

int TzqSelectList::IndexOfRow(const TzqSelectItem* row) const {
  auto it = std::find(FRows.begin(), FRows.end(), row);
  return it == FRows.end() ? -1 : static_cast<int>(it - FRows.begin());
}

int TzqSelectList::IndexOfSortRow(const TzqSelectItem* row) const {
  auto it = std::find(FSortRows.begin(), FSortRows.end(), row);
  return it == FSortRows.end() ? -1 : static_cast<int>(it - FSortRows.begin());
}

// Takes a row out of both lists, since a sorted row is in FRows and FSortRows at once and either
// would be left with a dangling pointer.
void TzqSelectList::RowGone(TzqSelectItem* row) {
  FRows.erase(std::remove(FRows.begin(), FRows.end(), row), FRows.end());
  RemoveSortRow(row);
}

// A row has one place in the sort order: adding it again keeps the first place.
void TzqSelectList::AddSortRow(TzqSelectItem* row) {
  if (IndexOfSortRow(row) < 0) FSortRows.push_back(row);
}

void TzqSelectList::RemoveSortRow(TzqSelectItem* row) {
  FSortRows.erase(std::remove(FSortRows.begin(), FSortRows.end(), row), FSortRows.end());
}

// The index counts in the list without the row: with A, B, C, moving A to 2 gives B, C, A. An
// index past the end is clamped, and a row that was not sorted yet is inserted.
void TzqSelectList::MoveSortRow(TzqSelectItem* row, int index) {
  RemoveSortRow(row);
  index = std::clamp(index, 0, static_cast<int>(FSortRows.size()));
  FSortRows.insert(FSortRows.begin() + index, row);
}

TzqSelectItem* TzqSelectList::AppendRow() {
  auto* row = new TzqSelectItem(this, QueryBuilder());
  FRows.push_back(row);
  if (ControlsCreated()) row->CreateControls();
  return row;
}

void TzqSelectList::DeleteLastRow() {
  // Nothing is popped here. The loop in NotifyParent needs the deleted row to leave FRows, which
  // is what RowGone does; otherwise it would read a deleted row.
  if (!FRows.empty()) delete FRows.back();
}

// AppendRow puts the new row last, so it is popped and put in at the clamped index. Unlike
// MoveRow, this does not call Changed.
TzqSelectItem* TzqSelectList::InsertRow(int index) {
  TzqSelectItem* row = AppendRow();
  FRows.pop_back();
  index = std::clamp(index, 0, static_cast<int>(FRows.size()));
  FRows.insert(FRows.begin() + index, row);
  return row;
}

// The target is the row's final index, also when it moves down: with A, B, C, D, moving 0 to 2
// gives B, C, A, D. An index out of range or a move onto itself does nothing, not even Changed.
void TzqSelectList::MoveRow(int from, int to) {
  int n = GetCount();
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
  TzqSelectItem* row = FRows[from];
  FRows.erase(FRows.begin() + from);
  FRows.insert(FRows.begin() + to, row);
  Changed();
}

// --- Fields of data sources ---

TzqSelectItem* TzqSelectList::AddField(TzqDatasource* datasource, const TSQLQualifiedName* fieldName) {
  TzqSelectItem* row = !FRows.empty() && FRows.back()->GetExpressionStr().empty() ? FRows.back() : AppendRow();
  row->LoadFromField(datasource, fieldName);
  return row;
}

TzqSelectItem* TzqSelectList::InsertField(int index, TzqDatasource* datasource, const TSQLQualifiedName* fieldName) {
  TzqSelectItem* row = InsertRow(index);
  row->LoadFromField(datasource, fieldName);
  return row;
}

// Without a field name this looks for a row bound to the source that has no field name either,
// which is the row of its "*".
TzqSelectItem* TzqSelectList::FindField(TzqDatasource* datasource, const TSQLQualifiedName* fieldName) const {
  if (!datasource || !datasource->SourceNode()) return nullptr;
  for (auto* row : FRows) {
    if (row->BoundSource() != datasource->SourceNode()) continue;
    if (!fieldName) {
      if (!row->FieldName()) return row;
    } else if (row->FieldName() && SQLContext()->CompareQualifiedNames(*row->FieldName(), *fieldName) == 0) {
      return row;
    }
  }
  return nullptr;
}

void TzqSelectList::RemoveField(TzqDatasource* datasource, const TSQLQualifiedName* fieldName) {
  if (!datasource || !datasource->SourceNode()) return;
  zqOwnerUpdate(*this, [&] {
    std::vector<TzqSelectItem*> cleared;
    // Walks a copy, so that changes to FRows made while rows are cleared cannot invalidate the
    // loop.
    std::vector<TzqSelectItem*> rows = FRows;
    for (auto* row : rows) {
      if (row->BoundSource() != datasource->SourceNode()) continue;
      bool same = fieldName
                      ? row->FieldName() && SQLContext()->CompareQualifiedNames(*row->FieldName(), *fieldName) == 0
                      : !row->FieldName();
      if (!same) continue;
      // A row that still has conditions only leaves the output and stays in the grid as a
      // criterion; a row without them is emptied.
      row->SetOutput(false);
      if (row->HasNoConditions()) {
        cleared.push_back(row);
        row->Clear();
      }
    }
    if (cleared.empty()) return;
    // Emptied rows go behind the last row with an expression, because NotifyParent trims empty
    // rows only at the end. With a, b, c and the empty row, removing a gives b, c and two empty
    // rows, of which one is then deleted. If no row has an expression, the place is the last row.
    int place = GetCount() - 1;
    for (int i = GetCount() - 1; i >= 0; --i)
      if (FRows[i]->ExpressionAST()) {
        place = i;
        break;
      }
    for (auto* row : cleared) {
      int from = IndexOfRow(row);
      if (from >= 0 && from < place) MoveRow(from, place);
    }
  });
}

// --- Loading ---

void TzqSelectList::LoadSelectItems(std::unique_ptr<TSQLSelectItems> items) {
  zqOwnerUpdate(*this, [&] {
    if (!items) items = NewNode<TSQLSelectItems>(SQLContext());
    FSelectItemsTemplate = std::move(items);
    TSQLSelectItems* t = FSelectItemsTemplate.get();
    // A single plain "*" makes no row; BuildNode writes "*" again when no row gives output. The
    // exact class is compared, so any other kind of item gets a row.
    bool loneStar = t->GetCount() == 1 && t->GetItem(0)->ClassType() == &TSQLSelectItemAllColumns::StaticClass();
    if (!loneStar) {
      for (int i = 0; i < t->GetCount(); ++i) {
        while (GetCount() <= i) AppendRow();
        TzqSelectItem* row = FRows[i];
        row->ResetConditionsType();
        row->LoadFromNode(t->GetItem(i), false);
        // Set directly on the field, without going through SetOutput.
        row->FOutput = true;
      }
    }
    // The rows now stand for the items. Left in the template, they would be built twice, since
    // BuildNode adds the rows to a clone of it.
    t->Clear();
    Changed();
  });
}

void TzqSelectList::LoadGroupBy(std::unique_ptr<TSQLGroupByList> list) {
  zqOwnerUpdate(*this, [&] {
    if (!list) list = NewNode<TSQLGroupByList>(SQLContext());
    FGroupByTemplate = std::move(list);
    for (int i = 0; i < FGroupByTemplate->GetCount(); ++i) {
      // An undecided row becomes a HAVING row here. Until its type is reset, a WHERE condition on
      // the same expression skips it and goes to another row.
      TzqSelectItem* row = FindOrAddExpressionRow(FGroupByTemplate->GetItem(i), ctsUndecidedOrHaving, true, ctHaving);
      row->SetGroupingRaw(true);
    }
    FGroupByTemplate->Clear();
    Changed();
  });
}

// Puts one AND member into the given criteria column: the left operand picks the row, the rest
// becomes the cell. Outer brackets are peeled off first, and a null condition is ignored.
void TzqSelectList::LoadConjunct(std::unique_ptr<TSQLExpressionItem> conjunct, int column, uint8_t conditionType) {
  if (!conjunct) return;
  while (auto* b = dynamic_cast<TSQLExpressionBrackets*>(conjunct.get())) {
    if (!b->Expression()) break;
    conjunct = b->ReleaseExpression();
  }
  TSQLExpressionItem* left = nullptr;
  std::unique_ptr<TSQLExpressionItem> rest = SplitCondition(std::move(conjunct), left);
  if (!rest) return;
  if (!left) {
    // A condition without a left operand becomes a row of its own, compared with True.
    TSQLExpressionItem* whole = rest.get();
    // The qualified call runs the base class version even if the node's class overrides it. The
    // pointer is taken beforehand because rest is given away in the same call.
    rest = whole->TSQLExpressionItem::SplitCondition(std::move(rest), left);
  }
  uint8_t typeSet = conditionType == ctWhere ? ctsUndecidedOrWhere : ctsUndecidedOrHaving;
  TzqSelectItem* row = nullptr;
  // A cell already filled in this column is not overwritten. For "a > 1 and a < 5" the first part
  // fills column 0 of row a; the second finds that cell taken and goes to another row for a, so
  // that both are joined by AND again.
  for (int i = FindExpressionRow(0, left, typeSet); i >= 0; i = FindExpressionRow(i + 1, left, typeSet)) {
    TzqSelectItem* r = FRows[i];
    if (r->GetConditionAST(column)) continue;
    row = r;
    // The first condition decides the type of an undecided row; from then on the row no longer
    // matches conditions of the other clause.
    if (r->ConditionsType() == ctNone) r->SetConditionsTypeRaw(static_cast<TzqConditionsType>(conditionType));
    break;
  }
  if (!row) row = FRows[AddExpressionRow(left, conditionType, true)];
  row->AddLoadedCondition(column, std::move(rest));
}

// Each OR member gets its own column and the AND members of one share it: "a = 1 and b = 2 or c =
// 3" fills column 0 of rows a and b and column 1 of row c.
void TzqSelectList::LoadCondition(std::unique_ptr<TSQLExpressionItem> condition, uint8_t conditionType) {
  zqOwnerUpdate(*this, [&] {
    condition = UnbracketAndNormalizeCondition(std::move(condition));
    if (!condition) return;
    auto loadColumn = [&](std::unique_ptr<TSQLExpressionItem> member, int column) {
      if (auto* a = dynamic_cast<TSQLExpressionAnd*>(member.get())) {
        while (a->GetCount() > 0) LoadConjunct(a->ExtractAt(0), column, conditionType);
      } else {
        LoadConjunct(std::move(member), column, conditionType);
      }
    };
    if (auto* o = dynamic_cast<TSQLExpressionOr*>(condition.get())) {
      for (int column = 0; o->GetCount() > 0; ++column) loadColumn(o->ExtractAt(0), column);
    } else {
      loadColumn(std::move(condition), 0);
    }
    Changed();
  });
}

void TzqSelectList::LoadOrderBy(TSQLOrderByClause* list, bool bind) {
  if (!list) return;
  zqOwnerUpdate(*this, [&] {
    // The items are moved out first, leaving the caller's clause empty. Nodes that are not
    // TSQLOrderByItem are dropped.
    std::vector<std::unique_ptr<TSQLOrderByItem>> items;
    while (list->GetCount() > 0) {
      std::unique_ptr<TastNode> n = list->ExtractAt(0);
      if (n && n->Is<TSQLOrderByItem>()) items.emplace_back(static_cast<TSQLOrderByItem*>(n.release()));
    }
    for (auto& item : items) {
      if (!item->Expression()) continue;
      // The ORDER BY of the statement is not bound with the block: bound here, a column
      // finds the row that selects it.
      if (bind) {
        BeforeFixupRecursive(item->Expression());
        TzqWithItems objects;
        TzqFromSources sources;
        GetScopeSources(objects, sources, true);
        PrepareAndFixup(item->Expression(), objects, sources);
      }
      TzqSelectItem* row = FindOrAddExpressionRow(item->Expression(), ctsAny, bind, ctNone);
      // Two items that resolve to the same row share one sort place, the earlier one.
      AddSortRow(row);
      row->LoadOrderByItem(std::move(item));
    }
    Changed();
  });
}

// --- Building ---

std::unique_ptr<TastNode> TzqSelectList::BuildNode() {
  std::unique_ptr<TSQLSelectItems> node = FSelectItemsTemplate
                                              ? FSelectItemsTemplate->CloneAs<TSQLSelectItems>(SQLContext())
                                              : NewNode<TSQLSelectItems>(SQLContext());
  for (auto* row : FRows) {
    if (!row->Output() || !row->ExpressionAST()) continue;
    if (auto n = row->GetNodeCopy()) node->Add(std::move(n));
  }
  // Covers both a loaded lone "*" and a grid in which no row is put out, so the SELECT list is not
  // left empty.
  if (node->GetCount() == 0) node->Add(NewNode<TSQLSelectItemAllColumns>(SQLContext()));
  return node;
}

// The items come in row order, not in the order of the loaded GROUP BY. With no grouped row the
// result is null, even if the template has dialect parts of its own.
std::unique_ptr<TSQLGroupByList> TzqSelectList::BuildGroupBy() const {
  std::unique_ptr<TSQLGroupByList> node = FGroupByTemplate ? FGroupByTemplate->CloneAs<TSQLGroupByList>(SQLContext())
                                                           : NewNode<TSQLGroupByList>(SQLContext());
  for (auto* row : FRows)
    if (row->Grouping())
      if (auto e = row->GetGroupByExpression()) node->Add(std::move(e));
  if (node->GetCount() == 0) return nullptr;
  return node;
}

std::unique_ptr<TSQLOrderByClause> TzqSelectList::BuildOrderBy() const {
  if (FSortRows.empty()) return nullptr;
  auto node = NewNode<TSQLOrderByClause>(SQLContext());
  // The order comes from FSortRows, not from the grid. A row with sotNone keeps its place there
  // but is not written.
  for (auto* row : FSortRows)
    if (row->SortType() != sotNone)
      if (auto item = row->BuildOrderByItem()) node->Add(std::move(item));
  if (node->GetCount() == 0) return nullptr;
  return node;
}

int TzqSelectList::GetCriteriaColumnCount(uint8_t typeSet) const {
  int n = 0;
  for (auto* row : FRows)
    if (InSet(typeSet, row->ConditionsType())) {
      // Const covers the list, not the rows behind its pointers: counting also trims their
      // conditions.
      row->TrimConditions();
      n = std::max(n, row->GetConditionCount());
    }
  return n;
}

void TzqSelectList::CollectCriteriaRows(int column, uint8_t typeSet, std::vector<TzqSelectItem*>& list) const {
  for (auto* row : FRows)
    if (InSet(typeSet, row->ConditionsType()) && row->GetConditionAST(column)) list.push_back(row);
}

// Joins the cells of a column by AND and the columns by OR. With cells "= 1" and "= 2" in row a
// and "= 3" in column 0 of row b, the result is a = 1 and b = 3, or a = 2. Null means that no row
// of the type set has a condition.
std::unique_ptr<TSQLExpressionItem> TzqSelectList::BuildCondition(uint8_t typeSet) const {
  int n = GetCriteriaColumnCount(typeSet);
  if (n == 0) return nullptr;
  TzqSQLContext* ctx = SQLContext();
  auto orList = NewNode<TSQLExpressionOr>(ctx);
  for (int i = 0; i < n; ++i) {
    std::vector<TzqSelectItem*> rows;
    CollectCriteriaRows(i, typeSet, rows);
    // A column left empty between filled ones adds nothing, rather than an empty AND.
    if (rows.empty()) continue;
    auto andList = NewNode<TSQLExpressionAnd>(ctx);
    for (auto* row : rows) {
      std::unique_ptr<TSQLExpressionItem> cell = row->GetConditionAST(i)->Clone(ctx);
      // AND binds tighter than OR, so a cell that is itself an OR needs brackets before it joins
      // the others of its column.
      if (cell->Is<TSQLExpressionOr>()) cell = NewNode<TSQLExpressionBrackets>(ctx, std::move(cell));
      std::unique_ptr<TSQLExpressionItem> full = row->BuildFullExpression();
      // Cells are kept without their left operand; the row's expression is put in here, on the
      // clone, so the cell in the grid stays as it is.
      cell->SetMissingLeftOperand(full.get());
      andList->Add(std::move(cell));
    }
    orList->Add(std::move(andList));
  }
  if (orList->GetCount() == 0) return nullptr;
  // One column, or one cell, stands as itself rather than as a list of one.
  std::unique_ptr<TSQLExpressionItem> result;
  if (orList->GetCount() == 1)
    result = orList->ExtractAt(0);
  else
    result = std::move(orList);
  if (auto* a = dynamic_cast<TSQLExpressionAnd*>(result.get()); a && a->GetCount() == 1) result = a->ExtractAt(0);
  return SimplifyBooleanComparisons(std::move(result));
}

// Returns -1 when no row from the given index on matches. Passing the last result plus one
// continues the search, as LoadConjunct does.
int TzqSelectList::FindExpressionRow(int first, const TSQLExpressionItem* expression, uint8_t typeSet) const {
  for (int i = std::max(0, first); i < GetCount(); ++i)
    if (InSet(typeSet, FRows[i]->ConditionsType()) && FRows[i]->MatchesExpression(expression)) return i;
  return -1;
}

TzqSelectItem* TzqSelectList::FindOrAddExpressionRow(const TSQLExpressionItem* expression, uint8_t typeSet, bool bind,
                                                     uint8_t conditionType) {
  int i = FindExpressionRow(0, expression, typeSet);
  // A matching row with a decided type is used unchanged. An undecided one takes the type asked
  // for, and stays undecided when that is ctNone, as for ORDER BY.
  if (i >= 0 && FRows[i]->ConditionsType() != ctNone) return FRows[i];
  if (i < 0) i = AddExpressionRow(expression, conditionType, bind);
  if (conditionType != ctNone) FRows[i]->SetConditionsTypeRaw(static_cast<TzqConditionsType>(conditionType));
  return FRows[i];
}

// Fills the first row without an expression, often the empty last one, and appends a row only when
// there is none. The empty last row is put back later by NotifyParent.
int TzqSelectList::AddExpressionRow(const TSQLExpressionItem* expression, uint8_t conditionType, bool bind) {
  int index = -1;
  for (int i = 0; i < GetCount(); ++i)
    if (!FRows[i]->ExpressionAST()) {
      index = i;
      break;
    }
  if (index < 0) {
    AppendRow();
    index = GetCount() - 1;
  }
  TzqSelectItem* row = FRows[index];
  row->LoadFromNode(const_cast<TSQLExpressionItem*>(expression), bind);
  if (conditionType == ctNone)
    row->ResetConditionsType();
  else
    row->SetConditionsTypeRaw(static_cast<TzqConditionsType>(conditionType));
  return index;
}

void TzqSelectList::ResetConditionTypes() {
  for (auto* row : FRows) row->ResetConditionsType();
}

void TzqSelectList::NormalizeAggregates() {
  // Works on a copy because splitting may add rows, which would invalidate a loop over FRows; rows
  // added on the way are not visited.
  std::vector<TzqSelectItem*> rows = FRows;
  for (auto* row : rows) row->SplitAggregate();
}

// Compares without regard to case and appends the first free number: with aliases "total" and
// "TOTAL1", "Total" becomes "Total2". The row that will get the alias is checked too, so its
// present alias counts as taken.
std::string TzqSelectList::MakeUniqueAlias(const std::string& text) const {
  auto taken = [&](const std::string& candidate) {
    std::string up = Utf8Upper(candidate);
    for (auto* row : FRows)
      if (Utf8Upper(row->GetAliasStr()) == up) return true;
    return false;
  };
  if (!taken(text)) return text;
  for (int n = 1; n < INT_MAX; ++n) {
    std::string candidate = text + std::to_string(n);
    if (!taken(candidate)) return candidate;
  }
  return text + std::to_string(INT_MAX);
}

bool TzqSelectList::AnyItemGrouped() const {
  return std::any_of(FRows.begin(), FRows.end(), [](const TzqSelectItem* r) { return r->Grouping(); });
}

void TzqSelectList::RefreshGrid() {
  IzqSelectListControl* grid = GetGridControl();
  if (!grid) return;
  // Lets code called during the refresh see, through RefreshingGrid, that the grid is being
  // filled. The flag is cleared on an exception as well, or it would stay set for good.
  FRefreshingGrid = true;
  try {
    grid->Refresh();
  } catch (...) {
    FRefreshingGrid = false;
    throw;
  }
  FRefreshingGrid = false;
}

TzqControl* TzqSelectList::CreateControl(int index) {
  IzqQueryBuilderView* view = View();
  return view && index == 0 ? view->CreateControl(*this, TzqControlKind::SelectListGrid) : nullptr;
}

// Restores the single empty last row before the grid reads the rows: a, b gets one appended, and a
// with two empty rows loses one. Empty rows in the middle stay. During destruction this is
// skipped, so no new rows are made, but the base class is still notified.
void TzqSelectList::NotifyParent() {
  if (!IsDestroying()) {
    if (FRows.empty() || FRows.back()->ExpressionAST()) AppendRow();
    while (FRows.size() > 1 && !FRows[FRows.size() - 2]->ExpressionAST()) DeleteLastRow();
    RefreshGrid();
    if (FUnionSubQuery && FUnionSubQuery->RootGroup()) FUnionSubQuery->RootGroup()->RefreshCheckedFields();
  }
  TzqQueryBuilderControlOwner::NotifyParent();
}
