/*
 * Turns a grid cell into a select item and a column kind, then reads or changes the item behind
 * it. UpdateColumns rebuilds the layout from the list and the builder's options, and the fields it
 * fills are what KindAt and the cell methods work from, so it must run before them and again after
 * the list or the options change. Edits and check box toggles follow one path: the builder's
 * changing event, the item's setter, then the changed event. The editor helpers work on character
 * positions and hand back a new text and selection for the widget to apply.
 */
#include "zqQBSelectListGrid.h"

#include <algorithm>

#include "TextUtils.h"
#include "zqBaseSyntaxProvider.h"
#include "zqMetadata.h"
#include "zqQBDatasource.h"
#include "zqQBOptions.h"
#include "zqQBSelectItem.h"
#include "zqQBSelectList.h"
#include "zqQueryBuilder.h"
#include "zqSQLContext.h"

namespace {

using TOptions = TzqSelectListOptions;

// Decodes UTF-8 into one element per character, so that caret positions can index the text
// directly. NextUtf8 moves i forward itself, which is why the loop has no step of its own.
std::u32string Chars(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) out.push_back(NextUtf8(s, i));
  return out;
}

std::string Utf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}

// Indexes of the localized caption and text of each column kind.
struct TKindText {
  const char* Key;
  const char* Default;
};
// Indexed directly by the column kind, so the entries must stay in the order of
// TzqQueryBuilderSelectListControlColumn. A kind inserted in only one of the two places shifts the
// captions after it.
constexpr TKindText kCaptions[] = {
    {"zqQBGCSelect", "Output"},     {"zqQBGCExpression", "Expression"}, {"zqQBGCAggregate", "Aggregate"},
    {"zqQBGCAlias", "Alias"},       {"zqQBGCSortType", "Sort Type"},    {"zqQBGCSortOrder", "Sort Order"},
    {"zqQBGCGrouping", "Grouping"}, {"zqQBGCGroupBy", "Group By"},      {"zqQBGCCriteriaType", "Criteria for"},
    {"zqQBGCCriteria", "Criteria"},
};

}  // namespace

// GetCellText shows this text, GetPickListItems offers it and SetCellText compares against it. All
// three must use this function, or a localized choice from the pick list would not be recognized
// when it is committed.
std::string ConditionsTypeText(bool having) {
  return having ? zqText("zqQBConditionsTypeHaving", "For groups") : zqText("zqQBConditionsTypeWhere", "For values");
}

// Sets only the column order and placeholder widths for the initial three columns. No kind has a
// column until UpdateColumns runs, so KindAt returns false for each column before that.
TzqSelectListGridModel::TzqSelectListGridModel(TzqSelectList& list, TzqControl* grid)
    : FList(list),
      FGrid(grid),
      FOrder{slcSelect,    slcExpression, slcAggregate,    slcAlias,          slcSortType,
             slcSortOrder, slcGrouping,   slcGroupingType, slcConditionsType, slcConditions},
      FWidths{kGripWidth, 64, 64} {}

TzqQueryBuilder* TzqSelectListGridModel::QueryBuilder() const {
  return FList.QueryBuilder();
}

// --- Layout ---

void TzqSelectListGridModel::UpdateColumns() {
  // The current cell is remembered here because the column numbers may shift below. It is put
  // back, clamped to the new size, at the end.
  int col = FCol, row = FRow;
  TzqQueryBuilder* qb = QueryBuilder();
  // Without a query builder the layout falls back to default options, so the model also works for
  // a list that has none.
  TOptions* options = qb ? &qb->SelectListOptions() : nullptr;
  TOptions defaults;
  if (!options) options = &defaults;
  // Starts from the widths in the options. The loop below replaces them with the present widths of
  // the kinds now shown, so a width the user dragged survives a rebuild. A kind that is hidden at
  // the time gets the width from the options when it comes back.
  int working[10];
  for (int k = 0; k < 10; ++k) working[k] = options->ColumnWidth(static_cast<TOptions::TColumn>(k));
  // Criteria widths are kept per column, since this one kind covers several grid columns. They
  // must be read before FColumnOf, FLastCriteriaColumn and FWidths are reset, as those still
  // describe the previous layout here.
  std::vector<int> keptCriteria;
  for (auto kind : FVisibleKinds) {
    int c = FColumnOf[kind];
    if (c < 0 || c >= static_cast<int>(FWidths.size())) continue;
    if (kind == slcConditions) {
      for (int i = c; i <= FLastCriteriaColumn && i < static_cast<int>(FWidths.size()); ++i)
        keptCriteria.push_back(FWidths[i]);
    } else {
      working[kind] = FWidths[c];
    }
  }
  // One row more than the list has items, for the header.
  FRowCount = FList.GetCount() + 1;
  FCriteriaCount = kMinCriteriaColumns;
  bool anyGrouped = false;
  for (int i = 0; i < FList.GetCount(); ++i) {
    TzqSelectItem* item = FList.GetRow(i);
    // Keeps one free criteria column beyond the longest row, so there is always room to add a
    // condition. With the minimum of 4, three conditions still give 4 columns, while four
    // conditions give 5.
    if (item->GetConditionCount() >= FCriteriaCount) FCriteriaCount = item->GetConditionCount() + 1;
    if (item->Grouping()) anyGrouped = true;
  }
  // With MS style grouping the single Group By column stands in for the aggregate, grouping and
  // criteria type columns. Otherwise Group By is hidden, and the criteria type column appears only
  // once at least one row is grouped. The criteria columns are never hidden, which the column
  // count below relies on.
  auto hidden = [&](TzqQueryBuilderSelectListControlColumn kind) {
    if (options->UseMSStyleGrouping()) return kind == slcAggregate || kind == slcGrouping || kind == slcConditionsType;
    if (anyGrouped) return kind == slcGroupingType;
    return kind == slcGroupingType || kind == slcConditionsType;
  };
  FVisibleKinds.clear();
  for (auto kind : FOrder)
    if (!hidden(kind)) FVisibleKinds.push_back(kind);
  std::fill(std::begin(FColumnOf), std::end(FColumnOf), -1);
  FLastCriteriaColumn = -1;
  int fixed = options->ShowToolbarColumn() ? 2 : 1;
  // Moves the current column along when the toolbar column appears or goes, so the cursor stays on
  // the same data column: column 3 becomes 4 when the fixed columns grow from 1 to 2. FFixedCols
  // must still hold the old number here.
  if (fixed == 2 && FFixedCols == 1) ++col;
  if (fixed == 1 && FFixedCols == 2) --col;
  FFixedCols = fixed;
  int c = FFixedCols;
  for (auto kind : FVisibleKinds) {
    FColumnOf[kind] = c;
    if (kind == slcConditions) {
      FLastCriteriaColumn = c + FCriteriaCount - 1;
      c += FCriteriaCount;
    } else {
      ++c;
    }
  }
  // The criteria kind is counted once in FVisibleKinds but takes FCriteriaCount columns, hence the
  // -1. With one fixed column, eight visible kinds and four criteria columns this gives 1 + 8 + 4
  // - 1 = 12.
  FColCount = FFixedCols + static_cast<int>(FVisibleKinds.size()) + FCriteriaCount - 1;
  FWidths.assign(FColCount, 0);
  FWidths[0] = kGripWidth;
  if (FFixedCols == 2) FWidths[1] = kToolbarWidth;
  for (auto kind : FVisibleKinds) {
    if (kind != slcConditions) {
      FWidths[FColumnOf[kind]] = working[kind];
      continue;
    }
    // Criteria columns that existed before keep their widths by position; newly added ones take
    // the width from the options.
    for (int i = 0; i < FCriteriaCount; ++i)
      FWidths[FColumnOf[kind] + i] =
          i < static_cast<int>(keptCriteria.size()) ? keptCriteria[i] : options->ColumnWidth(TOptions::colConditions);
  }
  FCol = std::clamp(col, FFixedCols, FColCount - 1);
  FRow = std::clamp(row, 1, FRowCount - 1);
}

// On false, kind is left untouched, so callers must test the result before they read it. With one
// fixed column and the criteria in columns 8 to 11, column 10 gives slcConditions with index 2,
// and column 3 gives its own kind with index -1.
bool TzqSelectListGridModel::KindAt(int col, TzqQueryBuilderSelectListControlColumn& kind, int& criteriaIndex) const {
  criteriaIndex = -1;
  if (col < FFixedCols || col >= FColCount) return false;
  int first = FColumnOf[slcConditions];
  if (first >= 0 && col >= first && col <= FLastCriteriaColumn) {
    kind = slcConditions;
    criteriaIndex = col - first;
    return true;
  }
  for (auto k : FVisibleKinds)
    if (k != slcConditions && FColumnOf[k] == col) {
      kind = k;
      return true;
    }
  return false;
}

// A column outside the layout has width 0.
int TzqSelectListGridModel::ColumnWidth(int col) const {
  return col >= 0 && col < static_cast<int>(FWidths.size()) ? FWidths[col] : 0;
}

// Fixed columns and negative widths are ignored. The width is stored only in FWidths, from where
// the next UpdateColumns carries it over.
void TzqSelectListGridModel::SetColumnWidth(int col, int width) {
  if (col >= FFixedCols && col < static_cast<int>(FWidths.size()) && width >= 0) FWidths[col] = width;
}

void TzqSelectListGridModel::SetCurrent(int col, int row) {
  // std::max keeps the upper bound from falling below the lower one, which std::clamp requires.
  // The cursor can thus never land on the header row or a fixed column.
  FCol = std::clamp(col, FFixedCols, std::max(FFixedCols, FColCount - 1));
  FRow = std::clamp(row, 1, std::max(1, FRowCount - 1));
}

// Row 1 is list index 0. The range is tested against the list itself and not FRowCount, so a row
// that has since left the list gives null even before the layout is rebuilt.
TzqSelectItem* TzqSelectListGridModel::Item(int row) const {
  return row >= 1 && row <= FList.GetCount() ? FList.GetRow(row - 1) : nullptr;
}

// --- Cells ---

std::string TzqSelectListGridModel::HeaderCaption(int col) const {
  TzqQueryBuilderSelectListControlColumn kind;
  int index;
  if (!KindAt(col, kind, index)) return "";
  // Only the first criteria column is titled as such; the ones to its right hold alternatives and
  // read "Or...".
  if (kind == slcConditions && index > 0) return zqText("zqQBGCOr", "Or...");
  return zqText(kCaptions[kind].Key, kCaptions[kind].Default);
}

std::string TzqSelectListGridModel::GetCellText(int col, int row) const {
  if (row == 0) return HeaderCaption(col);
  TzqSelectItem* item = Item(row);
  TzqQueryBuilderSelectListControlColumn kind;
  int index;
  if (!item || !KindAt(col, kind, index)) return "";
  // The check box kinds fall to the default and have no text; their state comes from CheckBoxOf.
  switch (kind) {
    case slcExpression:
      return item->GetExpressionStr();
    case slcAggregate:
      return item->GetAggregateStr();
    case slcAlias:
      return item->GetAliasStr();
    case slcSortType:
      return item->GetSortTypeStr();
    case slcSortOrder:
      return item->GetSortOrderStr();
    case slcGroupingType:
      return item->GetGroupingTypeStr();
    case slcConditionsType:
      // The type is shown only for items that can have conditions at all, whatever value the item
      // holds.
      if (!item->CanHaveConditions()) return "";
      if (item->ConditionsType() == ctWhere) return ConditionsTypeText(false);
      if (item->ConditionsType() == ctHaving) return ConditionsTypeText(true);
      return "";
    case slcConditions:
      return item->GetConditionStr(index);
    default:
      return "";
  }
}

// The two check box kinds differ when the item refuses: an output cell still shows a disabled box,
// while a grouping cell shows none.
TzqGridCheckBox TzqSelectListGridModel::CheckBoxOf(int col, int row) const {
  TzqSelectItem* item = Item(row);
  TzqQueryBuilderSelectListControlColumn kind;
  int index;
  if (!item || !KindAt(col, kind, index)) return TzqGridCheckBox::cbNone;
  if (kind == slcSelect) {
    if (!item->CanOutput()) return TzqGridCheckBox::cbDisabled;
    return item->Output() ? TzqGridCheckBox::cbChecked : TzqGridCheckBox::cbUnchecked;
  }
  if (kind == slcGrouping && item->CanGroup())
    return item->Grouping() ? TzqGridCheckBox::cbChecked : TzqGridCheckBox::cbUnchecked;
  return TzqGridCheckBox::cbNone;
}

bool TzqSelectListGridModel::CanEditCell(int col, int row) const {
  TzqSelectItem* item = Item(row);
  TzqQueryBuilderSelectListControlColumn kind;
  int index;
  if (!item || !KindAt(col, kind, index)) return false;
  // The expression is editable in the empty row too, since typing there is how a new item starts.
  // Aggregate, grouping type and criteria need an expression first. The check box kinds are not
  // text cells and change through ToggleCheck.
  switch (kind) {
    case slcExpression:
      return true;
    case slcAlias:
      return item->CanHaveAlias();
    case slcSortType:
    case slcSortOrder:
      return item->CanSort();
    case slcAggregate:
    case slcGroupingType:
      return !item->IsEmpty();
    case slcConditionsType:
    case slcConditions:
      return !item->IsEmpty() && item->CanHaveConditions();
    default:
      return false;
  }
}

TzqGridEditStyle TzqSelectListGridModel::GetEditStyle(int col, int row) const {
  TzqSelectItem* item = Item(row);
  TzqQueryBuilderSelectListControlColumn kind;
  int index;
  // Only the column is required here. The item may be null, as for the header row, so each use of
  // it below is guarded.
  if (!KindAt(col, kind, index)) return TzqGridEditStyle::esSimple;
  TzqQueryBuilder* qb = QueryBuilder();
  bool custom = qb && qb->UseCustomExpressionBuilder;
  switch (kind) {
    case slcExpression:
      // An expression that contains a sub-query gets the edit button, through which
      // EditButtonClick can open that sub-query. A custom expression builder claims the button for
      // each expression cell.
      if (custom || (item && item->ExpressionAST() && item->CountSubQueryProxies(item->ExpressionAST()) > 0))
        return TzqGridEditStyle::esEllipsis;
      return TzqGridEditStyle::esPickList;
    case slcAggregate:
    case slcSortType:
    case slcSortOrder:
    case slcGroupingType:
    case slcConditionsType:
      return TzqGridEditStyle::esPickList;
    case slcConditions: {
      auto* e = item ? dynamic_cast<TSQLExpressionItem*>(item->ExpressionAST()) : nullptr;
      // When the expression is itself a condition, the criteria cell offers a pick list of truth
      // values. This is tested first and so wins over the custom builder and over sub-queries.
      if (e && e->IsCondition()) return TzqGridEditStyle::esPickList;
      TSQLExpressionItem* condition = item ? item->GetConditionAST(index) : nullptr;
      if (custom || (condition && item->CountSubQueryProxies(condition) > 0)) return TzqGridEditStyle::esEllipsis;
      return TzqGridEditStyle::esSimple;
    }
    default:
      return TzqGridEditStyle::esSimple;
  }
}

void TzqSelectListGridModel::GetPickListItems(int col, int row, TStringList& items) const {
  // Cleared before any early return, so the caller never sees entries of the previous cell.
  items.Clear();
  TzqSelectItem* item = Item(row);
  TzqQueryBuilderSelectListControlColumn kind;
  int index;
  if (!KindAt(col, kind, index)) return;
  TzqQueryBuilder* qb = QueryBuilder();
  TzqSQLContext* ctx = FList.SQLContext();
  TzqBaseSyntaxProvider* provider = FList.SyntaxProvider();
  switch (kind) {
    case slcExpression: {
      if (!ctx || !FList.UnionSubQuery()) return;
      TSQLBuilder& builder = ctx->SQLBuilder();
      bool useAltNames = qb && qb->UseAltNames();
      for (TzqDatasource* ds : FList.UnionSubQuery()->GetDatasources()) {
        std::string prefix;
        TSQLFromSource* source = ds->SourceNode();
        // The alias comes first, because a source that has one is referred to by it in the query.
        // The object name is used only when there is no alias, and a source with neither adds
        // nothing.
        if (source && source->Alias() && source->Alias()->AliasName()) {
          prefix = TastNode::BuildSQLText(source->Alias()->AliasName(), builder);
        } else if (auto* object = dynamic_cast<TzqDataSourceObject*>(ds); object && object->GetObjectName()) {
          prefix = object->GetObjectName()->GetSQL();
        }
        if (prefix.empty()) continue;
        // Without a syntax provider the ".*" entry is offered.
        if (!provider || provider->SupportsAllColumnsItem()) items.Add(prefix + ".*");
        TzqMetadataFieldsList* fields = ds->GetFields();
        // A null field list simply adds no fields; the ".*" entry above stays.
        for (int i = 0; fields && i < fields->GetCount(); ++i) {
          TzqMetadataField* f = fields->GetField(i);
          std::string name;
          if (useAltNames && !f->AltName().empty()) {
            name = f->AltName();
            // An alternative name is plain text, so it is quoted here by the SQL builder's
            // setting: with icAll in each case, with icIfNeed only when the name is not valid
            // unquoted. The real name below comes from GetSQL and is added as it is.
            TzqIdentQuotation q = builder.QuoteIdentifiers();
            if (q == icAll || (q == icIfNeed && !ctx->IsValidUnquotedIdentifier(name)))
              name = QuoteIdentifierText(name, ctx->GetSyntaxProvider()->GetQuoteBegin(),
                                         ctx->GetSyntaxProvider()->GetQuoteEnd());
          } else {
            name = f->Name().GetSQL();
          }
          items.Add(prefix + "." + name);
        }
      }
      return;
    }
    case slcSortType: {
      // The empty entry lets the user clear the sorting.
      items.Add("");
      std::string asc = GetSortTypeName(sotAscending), desc = GetSortTypeName(sotDescending);
      items.Add(asc);
      items.Add(desc);
      if (provider && provider->SupportsNullsOrdering() && qb &&
          qb->SelectListOptions().ShowNullOrderingInSortTypeColumn())
        for (const std::string& s : {asc, desc}) {
          items.Add(s + " Nulls First");
          items.Add(s + " Nulls Last");
        }
      return;
    }
    case slcSortOrder: {
      // A row that is already sorted can only trade places within the existing positions, while an
      // unsorted one may also be added at the end. With two sorted rows, a sorted row is offered 1
      // and 2, an unsorted row 1, 2 and 3.
      int n = FList.GetSortCount();
      for (int i = 1; i <= n; ++i) items.Add(std::to_string(i));
      if (item && item->SortType() == sotNone) items.Add(std::to_string(n + 1));
      return;
    }
    case slcGroupingType:
      if (item) item->FillGroupingTypeList(items);
      return;
    case slcAggregate:
      if (item) item->FillAggregateList(items);
      return;
    case slcConditionsType:
      items.Add(ConditionsTypeText(false));
      items.Add(ConditionsTypeText(true));
      return;
    case slcConditions:
      // Asks GetEditStyle instead of repeating its test, so the entries exist exactly when the
      // cell is shown as a pick list.
      if (GetEditStyle(col, row) == TzqGridEditStyle::esPickList) {
        items.Add("= True");
        items.Add("= False");
      }
      return;
    default:
      return;
  }
}

void TzqSelectListGridModel::FireChanged(int col, int row, TzqSelectItem* item, const std::string& oldValue,
                                         const std::string& newValue) {
  // Reports the value that was passed to the setter, not the text the cell shows afterwards, which
  // the item may have normalized.
  TzqQueryBuilder* qb = QueryBuilder();
  if (qb && qb->OnGridCellChanged)
    qb->OnGridCellChanged(FList.UnionSubQuery(), &FList, item, FGrid, col, row, oldValue, newValue);
}

void TzqSelectListGridModel::SetCellText(int col, int row, const std::string& text) {
  TzqSelectItem* item = Item(row);
  TzqQueryBuilderSelectListControlColumn kind;
  int index;
  if (!item || !KindAt(col, kind, index)) return;
  // Read before the changing event and the setter, as it is both the reported old value and the
  // test for a real change.
  std::string oldValue = GetCellText(col, row);
  std::string newValue = text;
  bool allow = true;
  TzqQueryBuilder* qb = QueryBuilder();
  if (qb && qb->OnGridCellChanging)
    qb->OnGridCellChanging(FList.UnionSubQuery(), &FList, item, FGrid, col, row, oldValue, newValue, allow);
  // Compared only after the event, so what counts is the value the handler left in newValue. An
  // unchanged text ends here, without touching the item or firing the changed event.
  if (!allow || newValue == oldValue) return;
  switch (kind) {
    case slcExpression: {
      // An expression typed into an empty row is output, as a field checked in its window.
      zqOwnerUpdate(FList, [&] {
        // Must be read before SetExpressionStr fills the item. Later edits of the same row find it
        // non-empty and leave the output flag as the user set it.
        bool wasEmpty = item->IsEmpty();
        item->SetExpressionStr(newValue);
        if (wasEmpty && item->CanOutput()) item->SetOutputByUser(true);
      });
      break;
    }
    case slcAggregate:
      item->SetAggregateStr(newValue);
      break;
    case slcAlias:
      item->SetAliasStr(newValue);
      break;
    case slcSortType:
      item->SetSortTypeStr(newValue);
      break;
    case slcSortOrder:
      item->SetSortOrderStr(newValue);
      break;
    case slcGroupingType:
      item->SetGroupingTypeStr(newValue);
      break;
    case slcConditions:
      item->SetConditionStr(index, newValue);
      break;
    case slcConditionsType: {
      // Accepts the keyword as well as the localized caption, ignoring case and outer blanks: "
      // having " becomes HAVING and selects ctHaving. Any other non-empty text selects ctWhere,
      // and an empty one leaves the type alone.
      std::string u = Utf8Upper(Trim(newValue));
      if (u.empty()) break;
      bool having = u == "HAVING" || u == Utf8Upper(ConditionsTypeText(true));
      item->SetConditionsType(having ? ctHaving : ctWhere);
      break;
    }
    default:
      // Kinds without text commit nothing, so no changed event follows.
      return;
  }
  FireChanged(col, row, item, oldValue, newValue);
}

bool TzqSelectListGridModel::ToggleCheck(int col, int row) {
  TzqSelectItem* item = Item(row);
  TzqQueryBuilderSelectListControlColumn kind;
  int index;
  if (!item || !KindAt(col, kind, index)) return false;
  // Only the output and grouping kinds can be toggled. The test below mirrors CheckBoxOf: a
  // disabled or absent box returns false.
  bool output = kind == slcSelect;
  if (output ? !item->CanOutput() : (kind != slcGrouping || !item->CanGroup())) return false;
  bool flag = output ? item->Output() : item->Grouping();
  // The events carry texts, so the flag travels as "1" or "0".
  std::string oldValue = flag ? "1" : "0";
  std::string newValue = flag ? "0" : "1";
  bool allow = true;
  TzqQueryBuilder* qb = QueryBuilder();
  if (qb && qb->OnGridCellChanging)
    qb->OnGridCellChanging(FList.UnionSubQuery(), &FList, item, FGrid, col, row, oldValue, newValue, allow);
  // A refused toggle still returns true, because the cell did offer a check box; false means there
  // was nothing to toggle.
  if (!allow) return true;
  // The flag is set from newValue after the event, and anything other than "1" clears it.
  if (output)
    item->SetOutputByUser(newValue == "1");
  else
    item->SetGrouping(newValue == "1");
  FireChanged(col, row, item, oldValue, newValue);
  return true;
}

// --- Rows ---

bool TzqSelectListGridModel::CanRunRowCommand(TzqRowCommand command, int row) const {
  TzqSelectItem* item = Item(row);
  if (!item) return false;
  switch (command) {
    case TzqRowCommand::rcMoveUp:
      return item->CanMoveUp();
    case TzqRowCommand::rcMoveDown:
      return item->CanMoveDown();
    case TzqRowCommand::rcInsertEmpty:
      return item->CanInsertEmptyItem();
    case TzqRowCommand::rcRemove:
      return item->CanRemove();
  }
  // Reached only by a value that is none of the enumerators.
  return false;
}

bool TzqSelectListGridModel::RunRowCommand(TzqRowCommand command, int row) {
  // Tests again, so a caller may run a command without asking CanRunRowCommand first. The row
  // count is not refreshed here; that is the work of UpdateColumns.
  if (!CanRunRowCommand(command, row)) return false;
  TzqSelectItem* item = Item(row);
  switch (command) {
    case TzqRowCommand::rcMoveUp:
      item->MoveUp();
      break;
    case TzqRowCommand::rcMoveDown:
      item->MoveDown();
      break;
    case TzqRowCommand::rcInsertEmpty:
      item->InsertEmptyItem();
      break;
    case TzqRowCommand::rcRemove:
      item->Remove();
      break;
  }
  return true;
}

void TzqSelectListGridModel::RowMoved(int from, int to) {
  // Converts grid rows to list indexes, so a move from row 3 to row 1 becomes MoveRow(2, 0). Both
  // must be data rows, since the header row would turn into -1.
  FList.MoveRow(from - 1, to - 1);
}

TzqPopupMenu* TzqSelectListGridModel::RowMenu(int row, TzqControl* control) {
  TzqSelectItem* item = Item(row);
  return item ? item->GetPopupMenu(control) : nullptr;
}

void TzqSelectListGridModel::ToggleToolbarColumn() {
  // Only the option changes here. FFixedCols and the current column follow in the next
  // UpdateColumns.
  if (TzqQueryBuilder* qb = QueryBuilder())
    qb->SelectListOptions().SetShowToolbarColumn(!qb->SelectListOptions().ShowToolbarColumn());
}

// --- Drops ---

bool TzqSelectListGridModel::AcceptsFieldsOf(const TzqDatasource* datasource) const {
  // The list's own sub-query must be non-null too; otherwise a detached data source and a detached
  // list would match as two nulls.
  return datasource && FList.UnionSubQuery() && datasource->UnionSubQuery() == FList.UnionSubQuery();
}

int TzqSelectListGridModel::DropIndex(int dropRow) const {
  // The last item is the empty one, so count - 1 inserts just in front of it. With four items, row
  // 1 gives 0, row 3 gives 2, and row 0 or 7 gives 3. An empty list gives 0, as count - 1 would be
  // negative.
  int count = FList.GetCount();
  if (dropRow == 1 || count == 0) return 0;
  if (dropRow <= 0 || dropRow > count) return count - 1;
  return dropRow - 1;
}

TzqSelectItem* TzqSelectListGridModel::DropField(TzqDatasource* datasource, TzqMetadataField* field, int dropRow) {
  if (!AcceptsFieldsOf(datasource)) return nullptr;
  TzqQueryBuilder* qb = QueryBuilder();
  bool allow = true;
  // Fired before the list is touched, so a refusal leaves nothing to undo.
  if (qb && qb->OnDatasourceFieldAdding) qb->OnDatasourceFieldAdding(FList.UnionSubQuery(), datasource, field, allow);
  if (!allow) return nullptr;
  TzqSelectItem* item;
  zqOwnerUpdate(FList, [&] {
    // The index is worked out after the adding event, so changes its handler made to the list are
    // taken into account. Insertion and output flag share one update of the list, and the added
    // event fires only after it.
    item = FList.InsertField(DropIndex(dropRow), datasource, field ? &field->Name() : nullptr);
    item->SetOutput(true);
  });
  if (qb && qb->OnDatasourceFieldAdded) qb->OnDatasourceFieldAdded(FList.UnionSubQuery(), datasource, field, item);
  return item;
}

// --- The in-place editor ---

int TzqSelectListGridModel::CriteriaIndexOf(int col) const {
  TzqQueryBuilderSelectListControlColumn kind;
  int index;
  // KindAt sets the index to -1 for other kinds, but the kind is tested as well so that the result
  // does not rest on that.
  return KindAt(col, kind, index) && kind == slcConditions ? index : -1;
}

bool TzqSelectListGridModel::IsExpressionOrCriteria(int col) const {
  TzqQueryBuilderSelectListControlColumn kind;
  int index;
  return KindAt(col, kind, index) && (kind == slcExpression || kind == slcConditions);
}

TzqCompletion TzqSelectListGridModel::CompleteFromPickList(const std::string& text, int selStart, int selLength,
                                                           char32_t key, const TStringList& pickList) {
  std::u32string t = Chars(text);
  int n = static_cast<int>(t.size());
  // The start is clamped first, as the bound for the length depends on it. Positions outside the
  // text are thus pulled in instead of failing.
  selStart = std::clamp(selStart, 0, n);
  selLength = std::clamp(selLength, 0, n - selStart);
  TzqCompletion r{text, selStart, selLength, false};
  // Backspace removes the selection or the character before the caret and does not complete again,
  // or the ending just deleted would come straight back. The key counts as consumed even when
  // there was nothing to delete.
  if (key == 8) {
    if (selLength > 0) {
      t.erase(selStart, selLength);
    } else if (selStart > 0) {
      t.erase(selStart - 1, 1);
      --selStart;
    }
    return {Utf8(t), selStart, 0, true};
  }
  if (key == 27) return r;
  // A selection is normally the ending proposed by the previous key, so typing replaces it. With
  // "Ascending" in the list, "A" plus "s" gives "Ascending" with 7 characters selected from
  // position 2; a following "c" is matched as "Asc" and leaves 6 selected.
  std::u32string candidate = selLength > 0 ? t.substr(0, selStart) : t;
  candidate.push_back(key);
  std::string upper = Utf8Upper(Utf8(candidate));
  // The first matching entry in list order wins, and its own spelling replaces what was typed. The
  // candidate holds at least the new key, so an empty entry never matches.
  for (int i = 0; i < pickList.Count(); ++i) {
    const std::string& entry = pickList[i];
    if (!StartsStr(upper, Utf8Upper(entry))) continue;
    int length = static_cast<int>(Chars(entry).size());
    int typed = static_cast<int>(candidate.size());
    return {entry, typed, std::max(0, length - typed), true};
  }
  // Without a match nothing changes and the key stays unconsumed, left for the editor to handle.
  return r;
}

TzqCompletion TzqSelectListGridModel::InsertSubQueryPlaceholder(const std::string& text, int selStart, int selLength,
                                                                bool expressionColumn) {
  std::u32string t = Chars(text);
  int n = static_cast<int>(t.size());
  selStart = std::clamp(selStart, 0, n);
  selLength = std::clamp(selLength, 0, n - selStart);
  int after = selStart + selLength;
  std::u32string placeholder;
  // Inside a pair of parentheses that directly enclose the selection, only the bare text is
  // inserted, to avoid doubling them: "Count()" with the caret at 6 becomes "Count(Select From)".
  // Elsewhere the placeholder brings its own, and a criteria cell also needs the In operator.
  if (!t.empty() && selStart >= 1 && t[selStart - 1] == U'(' && after < n && t[after] == U')')
    placeholder = U"Select From";
  else
    placeholder = expressionColumn ? U"(Select From)" : U"In (Select From)";
  t.replace(selStart, selLength, placeholder);
  return {Utf8(t), selStart, static_cast<int>(placeholder.size()), true};
}

void TzqSelectListGridModel::RunExpressionBuilder(int col, int row, int left, int top, int width, int height) {
  TzqSelectItem* item = Item(row);
  TzqQueryBuilder* qb = QueryBuilder();
  // Does nothing when the application has set no handler, even if the custom builder option is on.
  if (!item || !qb || !qb->OnCustomExpressionBuilder || !IsExpressionOrCriteria(col)) return;
  // The criteria index is -1 for the expression column, which tells the handler which of the two
  // it edits. The text is that of the item, so anything still uncommitted in the editor is not
  // included.
  auto params = std::make_shared<TzqExpressionBuilderParams>(item, CriteriaIndexOf(col), left, top, width, height,
                                                             GetCellText(col, row));
  qb->OnCustomExpressionBuilder(params);
}

TzqEditButtonResult TzqSelectListGridModel::EditButtonClick(int col, int row, const std::function<void()>& runBuilder,
                                                            TzqControl* editor) {
  TzqSelectItem* item = Item(row);
  TzqQueryBuilder* qb = QueryBuilder();
  if (!item || !qb || !IsExpressionOrCriteria(col)) return TzqEditButtonResult::ebNone;
  int index = CriteriaIndexOf(col);
  TastNode* node = index < 0 ? item->ExpressionAST() : item->GetConditionAST(index);
  std::vector<TzqSubSelectStatementProxy*> proxies;
  if (node) item->GetSubQueryProxies(node, proxies);
  bool custom = qb->UseCustomExpressionBuilder;
  // The number of sub-queries and the custom option decide the outcome. None with a custom builder
  // starts the builder, and exactly one without it opens that sub-query. None without a builder
  // does nothing. The rest, several sub-queries or any together with a builder, needs a menu to
  // choose from.
  if (proxies.empty() && custom) {
    if (runBuilder) runBuilder();
    return TzqEditButtonResult::ebExpressionBuilder;
  }
  if (proxies.size() == 1 && !custom) {
    if (proxies[0]->SubQuery()) qb->SetActiveSubQuery(proxies[0]->SubQuery());
    return TzqEditButtonResult::ebSubQueryActivated;
  }
  if (proxies.empty()) return TzqEditButtonResult::ebNone;
  // The popup menu is shared across the builder, so entries of its previous use have to go first.
  qb->ClearPopupMenu();
  if (custom) {
    qb->AddMenuItem(nullptr, zqText("zqQBExpressionBuilder", "Expression Builder"), item, true, false, true,
                    [runBuilder](TzqMenuItem&) {
                      if (runBuilder) runBuilder();
                    });
    qb->AddMenuItem(nullptr, "-", item, true, false, false, nullptr);
  }
  item->AddSubQueryMenuItems(proxies, nullptr);
  qb->ValidatePopupMenu(item, editor);
  return TzqEditButtonResult::ebMenu;
}

TzqPopupMenu* TzqSelectListGridModel::BuildEditorMenu(int col, int row, const TEditorActions& actions,
                                                      TzqControl* editor) {
  TzqQueryBuilder* qb = QueryBuilder();
  if (!qb || !IsExpressionOrCriteria(col)) return nullptr;
  // Copies each action into the menu handler, because actions need not outlive this call. An
  // action the widget left unset becomes an entry that does nothing.
  auto run = [](const std::function<void()>& f) {
    return [f](TzqMenuItem&) {
      if (f) f();
    };
  };
  TzqSelectItem* item = Item(row);
  qb->ClearPopupMenu();
  if (qb->UseCustomExpressionBuilder)
    qb->AddMenuItem(nullptr, zqText("zqQBExpressionBuilder", "Expression Builder"), item, true, false, true,
                    run(actions.RunBuilder));
  qb->AddMenuItem(nullptr, zqText("zqQBInsertSubQuery", "Insert Sub-Query"), item, true, false, false,
                  run(actions.InsertSubQuery));
  // Parent of the clipboard entries below, which are added under it through its address.
  TzqMenuItem& edit = qb->AddMenuItem(nullptr, zqText("zqQBEditSubMenu", "Edit"), item, true, false, false, nullptr);
  qb->AddMenuItem(&edit, zqText("zqQBCut", "Cut"), item, actions.HasSelection, false, false, run(actions.Cut));
  qb->AddMenuItem(&edit, zqText("zqQBCopy", "Copy"), item, actions.HasSelection, false, false, run(actions.Copy));
  qb->AddMenuItem(&edit, zqText("zqQBPaste", "Paste"), item, actions.CanPaste, false, false, run(actions.Paste));
  qb->AddMenuItem(&edit, "-", item, true, false, false, nullptr);
  qb->AddMenuItem(&edit, zqText("zqQBSelectAll", "Select All"), item, true, false, false, run(actions.SelectAll));
  return qb->ValidatePopupMenu(item, editor);
}
