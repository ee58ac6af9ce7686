#pragma once
// TzqSelectList: the rows of the columns grid of one union member. It reads the SELECT
// list, GROUP BY, WHERE, HAVING and ORDER BY of a block into rows (TzqSelectItem) and builds
// them again from the rows. Criteria are laid out in columns: within one criteria column
// the cells of all rows are joined by AND, the columns by OR. There is always exactly one
// empty row at the end. Owned by its union member. UI thread only.
#include <memory>
#include <string>
#include <vector>

#include "zqQBControlOwner.h"

class TzqUnionSubQuery;
class TzqSelectItem;
class TzqDatasource;

// Bit sets over condition types: {1} WHERE rows, {2} HAVING rows, {0,1}, {0,2}, {0,1,2}.
enum : uint8_t { ctsWhere = 2, ctsHaving = 4, ctsUndecidedOrWhere = 3, ctsUndecidedOrHaving = 5, ctsAny = 7 };

class TzqSelectList : public TzqQueryBuilderControlOwner {
 public:
  TzqSelectList(TzqUnionSubQuery* unionSubQuery, TzqQueryBuilder* queryBuilder);
  ~TzqSelectList() override;
  const char* ClassName() const override { return "TzqSelectList"; }

  TzqUnionSubQuery* UnionSubQuery() const { return FUnionSubQuery; }
  int GetCount() const { return static_cast<int>(FRows.size()); }
  TzqSelectItem* GetRow(int index) const { return FRows.at(index); }
  int IndexOfRow(const TzqSelectItem* row) const;
  bool RefreshingGrid() const { return FRefreshingGrid; }
  int GetSortCount() const { return static_cast<int>(FSortRows.size()); }
  TzqSelectItem* GetSortRow(int index) const { return FSortRows.at(index); }
  int IndexOfSortRow(const TzqSelectItem* row) const;

  TzqSelectItem* AppendRow();
  void DeleteLastRow();
  TzqSelectItem* InsertRow(int index);
  void MoveRow(int from, int to);

  // Rows of data source fields (an empty field name stands for the source's "*").
  TzqSelectItem* AddField(TzqDatasource* datasource, const TSQLQualifiedName* fieldName);
  TzqSelectItem* InsertField(int index, TzqDatasource* datasource, const TSQLQualifiedName* fieldName);
  TzqSelectItem* FindField(TzqDatasource* datasource, const TSQLQualifiedName* fieldName) const;
  void RemoveField(TzqDatasource* datasource, const TSQLQualifiedName* fieldName);

  // Loading from the tree: each takes over what it reads.
  void LoadSelectItems(std::unique_ptr<TSQLSelectItems> items);
  void LoadGroupBy(std::unique_ptr<TSQLGroupByList> list);
  void LoadCondition(std::unique_ptr<TSQLExpressionItem> condition, uint8_t conditionType);
  void LoadOrderBy(TSQLOrderByClause* list, bool bind);

  // Building the tree: new nodes owned by the caller.
  std::unique_ptr<TastNode> BuildNode() override;
  std::unique_ptr<TSQLGroupByList> BuildGroupBy() const;
  // The GROUP BY list the items are grouped into (its dialect parts: MySQL's WITH ROLLUP).
  TSQLGroupByList* GroupByTemplate() const { return FGroupByTemplate.get(); }
  std::unique_ptr<TSQLOrderByClause> BuildOrderBy() const;
  std::unique_ptr<TSQLExpressionItem> BuildCondition(uint8_t typeSet) const;

  int GetCriteriaColumnCount(uint8_t typeSet) const;
  void CollectCriteriaRows(int column, uint8_t typeSet, std::vector<TzqSelectItem*>& list) const;
  int FindExpressionRow(int first, const TSQLExpressionItem* expression, uint8_t typeSet) const;
  TzqSelectItem* FindOrAddExpressionRow(const TSQLExpressionItem* expression, uint8_t typeSet, bool bind,
                                        uint8_t conditionType);
  int AddExpressionRow(const TSQLExpressionItem* expression, uint8_t conditionType, bool bind);
  void ResetConditionTypes();
  void NormalizeAggregates();
  std::string MakeUniqueAlias(const std::string& text) const;
  bool AnyItemGrouped() const;
  void RefreshGrid();
  IzqSelectListControl* GetGridControl() const { return GetControlAs<IzqSelectListControl>(0); }

  int GetControlCount() const override { return 1; }
  TzqControl* CreateControl(int index) override;
  void NotifyParent() override;

 private:
  friend class TzqSelectItem;
  void RowGone(TzqSelectItem* row);
  void AddSortRow(TzqSelectItem* row);
  void RemoveSortRow(TzqSelectItem* row);
  void MoveSortRow(TzqSelectItem* row, int index);
  void LoadConjunct(std::unique_ptr<TSQLExpressionItem> conjunct, int column, uint8_t conditionType);

  TzqUnionSubQuery* FUnionSubQuery;
  std::vector<TzqSelectItem*> FRows;  // owned (children)
  bool FRefreshingGrid = false;
  std::unique_ptr<TSQLSelectItems> FSelectItemsTemplate;
  std::unique_ptr<TSQLGroupByList> FGroupByTemplate;
  std::vector<TzqSelectItem*> FSortRows;
};
