#pragma once
// TzqSelectItem: one row of a select list. It carries one expression with everything the
// columns grid shows for it: output, alias, aggregate, sort type and order, grouping,
// whether its criteria go to WHERE or HAVING, and its criteria cells. It keeps all of it as
// syntax nodes, turns the texts a user types into such nodes (criteria become literals of
// the dialect or parsed conditions, never text pasted into SQL), prints them back as cell
// texts, and builds the nodes of the SELECT list, WHERE, GROUP BY, HAVING and ORDER BY.
// Owned by its select list. UI thread only.
#include <memory>
#include <string>
#include <vector>

#include "StringList.h"
#include "zqQBControlOwner.h"

class TzqSelectList;
class TzqDatasource;
class TzqMetadataField;

enum TzqSortType : uint8_t { sotNone = 0, sotAscending = 1, sotDescending = 2 };
enum TzqNullOrdering : uint8_t { noDefault = 0, noNullsFirst = 1, noNullsLast = 2 };
enum TzqConditionsType : uint8_t { ctNone = 0, ctWhere = 1, ctHaving = 2 };
enum TzqAggregateQuantifier : uint8_t { aqNone = 0, aqDistinct = 1, aqUnique = 2 };

class TzqSelectItem : public TzqQueryBuilderControlOwner {
 public:
  TzqSelectItem(TzqSelectList* selectList, TzqQueryBuilder* queryBuilder);
  ~TzqSelectItem() override;
  const char* ClassName() const override { return "TzqSelectItem"; }

  TzqSelectList* SelectList() const { return FSelectList; }
  bool Output() const { return FOutput; }
  TastNode* ExpressionAST() const { return FExpression.get(); }
  TSQLFromSource* BoundSource() const { return FBoundSource; }
  TSQLQualifiedName* FieldName() const { return FFieldName; }
  TSQLExpressionAggregate* AggregateAST() const { return FAggregate.get(); }
  TSQLAliasExpressionAlias* AliasAST() const { return FAlias.get(); }
  TzqSortType SortType() const { return FSortType; }
  TzqNullOrdering NullOrdering() const { return FNullOrdering; }
  TSQLOrderByItem* OrderByTemplate() const { return FOrderByTemplate.get(); }
  bool Grouping() const { return FGrouping; }
  TzqConditionsType ConditionsType() const { return FConditionsType; }
  bool IsEmpty() const { return !FExpression; }

  TzqDatasource* GetDatasource() const;
  TzqMetadataField* GetMetadataField() const;

  bool CanOutput() const;
  bool CanHaveAlias() const;
  bool CanSort() const;
  bool CanGroup() const;
  bool CanHaveConditions() const;
  bool IsAggregated() const;

  void Clear();

  // Texts of the grid cells.
  std::string GetExpressionStr() const;
  void SetExpressionStr(const std::string& text);
  std::string GetAliasStr() const;
  void SetAliasStr(const std::string& text);
  void SetAliasFromFieldName();

  void SetOutput(bool value);
  void SetOutputByUser(bool value);

  // Loading from a parsed select item or expression, and from a data source field.
  void LoadFromNode(TastNode* node, bool bind);
  void LoadFromField(TzqDatasource* datasource, const TSQLQualifiedName* fieldName);
  void BindExpression(TastNode* node);

  std::unique_ptr<TSQLExpressionItem> BuildFullExpression() const;
  std::unique_ptr<TSQLExpressionItem> GetGroupByExpression() const { return BuildFullExpression(); }
  bool MatchesExpression(const TastNode* node) const;

  // --- Criteria ---
  int GetConditionCount() const { return static_cast<int>(FConditions.size()); }
  bool HasNoConditions() const { return FConditions.empty(); }
  TSQLExpressionItem* GetConditionAST(int index) const;
  void SetConditionAST(int index, std::unique_ptr<TSQLExpressionItem> node);
  void TrimConditions();
  std::string GetConditionStr(int index) const;
  void SetConditionStr(int index, const std::string& text);
  void SetConditionsType(TzqConditionsType value);
  void SetConditionsTypeRaw(TzqConditionsType value);
  void ResetConditionsType() { FConditionsType = ctNone; }
  void AddLoadedCondition(int index, std::unique_ptr<TSQLExpressionItem> condition);

  // --- Sorting ---
  std::string GetSortTypeStr() const;
  void SetSortTypeStr(const std::string& text);
  std::string GetSortOrderStr() const;
  void SetSortOrderStr(const std::string& text);
  void SetSortType(TzqSortType value);
  void SetNullOrdering(TzqNullOrdering value);
  int GetSortIndex() const;
  void LoadOrderByItem(std::unique_ptr<TSQLOrderByItem> item);
  std::unique_ptr<TSQLOrderByItem> BuildOrderByItem() const;

  // --- Grouping ---
  void SetGrouping(bool value);
  void SetGroupingRaw(bool value);
  bool AnyItemGrouped() const;
  std::string GetGroupingTypeStr() const;
  void SetGroupingTypeStr(const std::string& text);
  void FillGroupingTypeList(TStringList& strings) const;

  // --- Aggregates ---
  std::string GetAggregateStr() const;
  void SetAggregateStr(const std::string& text);
  void FillAggregateList(TStringList& strings) const;
  void SetAggregate(const TSQLExpressionAggregate* node);
  const TSQLQualifiedName* GetAggregateName() const;
  TzqAggregateQuantifier GetAggregateQuantifier() const;
  void SetAggregateQuantifier(TzqAggregateQuantifier value);
  // Each list given is cleared and filled with the aggregate names allowed for the row.
  void GetAggregateNameLists(TSQLQualifiedNamesList* countNames, TSQLQualifiedNamesList* noDistinctNames,
                             TSQLQualifiedNamesList* distinctNames) const;
  void SplitAggregate();

  // --- Row commands ---
  bool CanMoveUp() const;
  bool CanMoveDown() const;
  bool CanRemove() const;
  bool CanInsertEmptyItem() const;
  void MoveUp();
  void MoveDown();
  void InsertEmptyItem();

  std::unique_ptr<TastNode> BuildNode() override;
  void DoChange() override;
  bool DependsOnDatasource(TzqDatasource* datasource) override;
  TzqPopupMenu* GetPopupMenu(TzqControl* control) override;

  // Criteria condition makers (new nodes in the row's context; texts become literals).
  std::unique_ptr<TSQLExpressionItem> MakeNumberCondition(const std::string& text) const;
  std::unique_ptr<TSQLExpressionItem> MakeColumnCondition(TzqDatasource* datasource, const std::string& text) const;
  std::unique_ptr<TSQLExpressionItem> MakeEqualsOrLikeCondition(const std::string& text) const;
  std::unique_ptr<TSQLExpressionItem> MakeLikeCondition(const std::string& text) const;
  std::unique_ptr<TSQLExpressionItem> MakeOperatorCondition(const std::string& op, const std::string& text) const;

 private:
  friend class TzqSelectList;
  void UpdateBoundSource();
  bool ParseExpressionStr(const std::string& text, std::unique_ptr<TastNode>& expression,
                          std::unique_ptr<TSQLAliasExpression>& alias);
  std::unique_ptr<TSQLExpressionItem> StringConstant(const std::string& literal) const;
  // The text parsed as a criterion of the row (its left operand may be left out), as loading
  // a WHERE clause fills the cell: a value or a comparison of something else is compared
  // with the row by "=". Null when the text does not parse.
  std::unique_ptr<TSQLExpressionItem> ParseCriterion(const std::string& text, bool leftIsCondition) const;
  // Whether the dialect's grammar reads the operator as a comparison of two values.
  bool IsCriterionOperator(const std::string& op) const;
  // The longest of the dialect's comparison operators that the text begins with; empty when none.
  std::string CriterionOperatorAt(const std::string& text) const;
  bool ExpressionIsItem() const;

  TzqSelectList* FSelectList;
  bool FOutput = false;
  std::unique_ptr<TastNode> FExpression;
  TSQLFromSource* FBoundSource = nullptr;
  TSQLQualifiedName* FFieldName = nullptr;
  std::unique_ptr<TSQLExpressionAggregate> FAggregate;
  std::unique_ptr<TSQLAliasExpressionAlias> FAlias;
  TzqSortType FSortType = sotNone;
  TzqNullOrdering FNullOrdering = noDefault;
  std::unique_ptr<TSQLOrderByItem> FOrderByTemplate;
  bool FGrouping = false;
  TzqConditionsType FConditionsType = ctWhere;
  std::vector<std::unique_ptr<TSQLExpressionItem>> FConditions;
};

std::string GetSortTypeName(TzqSortType value);
// Cuts " DISTINCT", " ALL" or " UNIQUE" off the upper-case text and names the quantifier.
TzqAggregateQuantifier ExtractAggregateQuantifier(std::string& text);
std::string GetAggregateDisplayName(TSQLBuilder& builder, const TSQLQualifiedName& name);
