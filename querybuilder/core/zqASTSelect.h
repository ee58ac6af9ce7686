#pragma once
// Statement level of the syntax tree: SELECT statements with WITH clause, set operations
// over SELECT blocks and nested groups, ORDER BY, each block's parts, select items and
// aliases, select modes, and the dialect parts (TOP, FIRST/SKIP, LIMIT/OFFSET) that
// extenders print. Also the sub-select proxy that stands in for a statement another
// component produces on demand. Same thread rules as every tree.
#include "zqASTExpressions.h"

class TSQLFromClause;
class TSQLDatabaseObject;
class TSQLSelectItems;
class TSQLOrderByClause;
class TSQLGroupByList;
class TSQLWithClause;
class TSQLSubQuerySelectMode;
class TzqMetadataFieldsList;

// A union member; its operator joins it to the member before it.
class TSQLSubQueryExpression : public TastNode {
  TAST_CLASS_DECL(TSQLSubQueryExpression)
 public:
  using TastNode::TastNode;
  std::string UnionOperator = "Union";
  bool UnionAll = false;
  void DoAssign(const TastNodeBase* source) override;
  void BuildUnionOperatorSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
  std::string GetUnionOperatorSQL(TSQLBuilder& b);
};

// One SELECT block.
class TSQLSubQuerySelectExpression : public TSQLSubQueryExpression {
  TAST_CLASS_DECL(TSQLSubQuerySelectExpression)
  TAST_CHILD_FWD(TSQLSubQuerySelectMode, SelectMode)
  TAST_CHILD_FWD(TSQLSelectItems, SelectItems)
  TAST_CHILD_FWD(TSQLFromClause, FromClause)
  TAST_CHILD(TSQLExpressionItem, Where)
  TAST_CHILD_FWD(TSQLGroupByList, GroupBy)
  TAST_CHILD(TSQLExpressionItem, Having)
  TAST_CHILD_FWD(TSQLOrderByClause, OrderBy)
 public:
  explicit TSQLSubQuerySelectExpression(TastContext* ctx);
  ~TSQLSubQuerySelectExpression() override;
  // The block's output columns, filled by the fixup; not copied by Assign. The list is made
  // on first use (a parse alone never fills it).
  TzqMetadataFieldsList& ResultFields() const;
  // Also passes the statistics of each output column to its result field.
  int UpdateStats() override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
  void BuildSelectSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
  void BuildSelectModeSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
  // firstInBrackets: the first item's expression is written in brackets (see
  // FirstItemWouldJoinABareCount).
  void BuildSelectItemsSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f, bool firstInBrackets = false);
  void BuildFromSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
  void BuildWhereSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
  void BuildGroupBySQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
  void BuildHavingSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
  void BuildOrderBySQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);

 private:
  mutable std::unique_ptr<TzqMetadataFieldsList> FResultFields;
};

// A union group: an ordered, owned list of members (blocks and nested groups).
class TSQLSubQueryExpressions : public TSQLSubQueryExpression {
  TAST_CLASS_DECL(TSQLSubQueryExpressions)
 public:
  using TSQLSubQueryExpression::TSQLSubQueryExpression;
  ~TSQLSubQueryExpressions() override;
  virtual TSQLSubQueryExpression* GetMember(int index) const;
  virtual int GetMemberCount() const { return static_cast<int>(FMembers.size()); }
  virtual void AddMember(std::unique_ptr<TSQLSubQueryExpression> member);
  // Frees the member; returns its former index (-1 when absent).
  virtual int RemoveMember(TSQLSubQueryExpression* member);
  virtual void DeleteMember(int index);
  virtual std::unique_ptr<TSQLSubQueryExpression> ExtractMember(TSQLSubQueryExpression* member);
  virtual std::unique_ptr<TSQLSubQueryExpression> ExtractMemberAt(int index);
  virtual void ClearMembers();

  void DoAssign(const TastNodeBase* source) override;
  void GetChildren(TastNodeList& list) const override;
  void ReplaceSubSelects(void* ownerData, TSQLSubSelectProxyFactory factory) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
  void BuildMemberSQL(TSQLSubQueryExpression* member, TSQLBuilder& b, TSQLBuilderSelectFormat& f);

 protected:
  TastBlockVector<std::unique_ptr<TSQLSubQueryExpression>> FMembers;
};

// A whole query expression: union group, WITH clause and the final ORDER BY.
class TSQLSubSelectStatement : public TSQLSubQueryExpressions {
  TAST_CLASS_DECL(TSQLSubSelectStatement)
  TAST_CHILD_FWD(TSQLWithClause, WithClause)
  TAST_CHILD_FWD(TSQLOrderByClause, OrderBy)
 public:
  explicit TSQLSubSelectStatement(TastContext* ctx);
  // The WITH clause first, so that the blocks using it see its statistics.
  void GetStatsChildren(TastNodeList& list) const override;  // the WITH clause first
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
  void BuildWithSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
  void BuildUnionsSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
  void BuildOrderBySQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
  std::unique_ptr<TSQLSubSelectStatement> Clone(TastContext* ctx = nullptr) const {
    return CloneAs<TSQLSubSelectStatement>(ctx);
  }
};

// The root of a parsed query.
class TSQLSelectStatement : public TSQLSubSelectStatement {
  TAST_CLASS_DECL(TSQLSelectStatement)
 public:
  using TSQLSubSelectStatement::TSQLSubSelectStatement;
};

// Stands in for a statement that another component produces on demand (CreateStatement):
// prints and clones as that statement; tree walks do not enter it; editing its members
// raises Exception.
class TSQLSubSelectStatementProxy : public TSQLSubSelectStatement {
  TAST_CLASS_DECL(TSQLSubSelectStatementProxy)
 public:
  using TSQLSubSelectStatement::TSQLSubSelectStatement;
  // A new statement in ctx, owned by the caller. The base raises Exception.
  virtual std::unique_ptr<TSQLSubSelectStatement> CreateStatement(TastContext* ctx) const;

  void BuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
  std::unique_ptr<TastNodeBase> CloneNode(TastContext* ctx = nullptr) const override;
  TSQLSubQueryExpression* GetMember(int) const override { return nullptr; }
  int GetMemberCount() const override { return 0; }
  void AddMember(std::unique_ptr<TSQLSubQueryExpression> member) override;
  int RemoveMember(TSQLSubQueryExpression*) override { return 0; }
  void DeleteMember(int) override {}
  std::unique_ptr<TSQLSubQueryExpression> ExtractMember(TSQLSubQueryExpression*) override { return nullptr; }
  std::unique_ptr<TSQLSubQueryExpression> ExtractMemberAt(int) override { return nullptr; }
  void ClearMembers() override;
  void GetChildren(TastNodeList&) const override {}

 protected:
  void DoAssign(const TastNodeBase* source) override;
};

// The select list: its items separated by commas.
class TSQLSelectItems : public TastNodeWithList {
  TAST_CLASS_DECL(TSQLSelectItems)
 public:
  using TastNodeWithList::TastNodeWithList;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// Base of one item of a select list.
class TSQLSelectItem : public TastNode {
  TAST_CLASS_DECL(TSQLSelectItem)
 public:
  using TastNode::TastNode;
};

// * : every column of every source.
class TSQLSelectItemAllColumns : public TSQLSelectItem {
  TAST_CLASS_DECL(TSQLSelectItemAllColumns)
 public:
  using TSQLSelectItem::TSQLSelectItem;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// source.* : every column of one source.
class TSQLSelectItemAllTableColumns : public TSQLSelectItem {
  TAST_CLASS_DECL(TSQLSelectItemAllTableColumns)
  TAST_CHILD_FWD(TSQLDatabaseObject, SourceName)
 public:
  explicit TSQLSelectItemAllTableColumns(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// The alias of a select item ([AS] name); a string alias of the dialects that take one becomes a
// case-sensitive name, an empty one is refused.
class TSQLAliasExpression : public TastNode {
  TAST_CLASS_DECL(TSQLAliasExpression)
  TAST_CHILD(TastTokenIdentifier, AliasName)
 public:
  explicit TSQLAliasExpression(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// The form alias = expression.
class TSQLAliasEqualsExpression : public TSQLAliasExpression {
  TAST_CLASS_DECL(TSQLAliasEqualsExpression)
 public:
  using TSQLAliasExpression::TSQLAliasExpression;
};

// The form expression [As] alias.
class TSQLAliasExpressionAlias : public TSQLAliasExpression {
  TAST_CLASS_DECL(TSQLAliasExpressionAlias)
 public:
  using TSQLAliasExpression::TSQLAliasExpression;
  bool AsWritten = false;
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// An expression in the select list, with its alias.
class TSQLSelectItemExpression : public TSQLSelectItem {
  TAST_CLASS_DECL(TSQLSelectItemExpression)
  TAST_CHILD(TSQLAliasExpression, Alias)
  TAST_CHILD(TSQLExpressionItem, Expression)
 public:
  explicit TSQLSelectItemExpression(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
  void BuildItemSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f, bool expressionInBrackets);

 private:
  void BuildCalculatedFieldAlias(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
};

// Base of the SELECT quantifiers: ALL, DISTINCT, DISTINCTROW, UNIQUE.
class TSQLSubQuerySelectMode : public TastNode {
  TAST_CLASS_DECL(TSQLSubQuerySelectMode)
 public:
  using TastNode::TastNode;
};

#define TSQL_SELECT_MODE_CLASS(Cls)                                       \
  class Cls : public TSQLSubQuerySelectMode {                             \
    TAST_CLASS_DECL(Cls)                                                  \
   public:                                                                \
    using TSQLSubQuerySelectMode::TSQLSubQuerySelectMode;                 \
    void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override; \
  };
TSQL_SELECT_MODE_CLASS(TSQLSubQuerySelectModeAll)
TSQL_SELECT_MODE_CLASS(TSQLSubQuerySelectModeDistinct)
TSQL_SELECT_MODE_CLASS(TSQLSubQuerySelectModeDistinctRow)
TSQL_SELECT_MODE_CLASS(TSQLSubQuerySelectModeUnique)
#undef TSQL_SELECT_MODE_CLASS

// The GROUP BY list.
class TSQLGroupByList : public TSQLExpressionsList {
  TAST_CLASS_DECL(TSQLGroupByList)
 public:
  using TSQLExpressionsList::TSQLExpressionsList;
  void BuildKeywordSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// One ORDER BY item: its expression, direction and NULLS FIRST/LAST.
class TSQLOrderByItem : public TastNode {
  TAST_CLASS_DECL(TSQLOrderByItem)
  TAST_CHILD(TSQLExpressionItem, Expression)
  TAST_CHILD(TastNode, Suffix)
 public:
  explicit TSQLOrderByItem(TastContext* ctx);
  bool Descending = false;
  uint8_t NullsOrder = 0;  // 0 none, 1 NULLS FIRST, 2 NULLS LAST
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// The ORDER BY clause: its items separated by commas.
class TSQLOrderByClause : public TastNodeWithList {
  TAST_CLASS_DECL(TSQLOrderByClause)
 public:
  using TastNodeWithList::TastNodeWithList;
  bool Siblings = false;
  TSQLOrderByItem* GetItem(int index) const { return static_cast<TSQLOrderByItem*>(TastNodeWithList::GetItem(index)); }
  void DoAssign(const TastNodeBase* source) override;
  void BuildKeywordSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
  void BuildItemsSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f, TSQLBuilderItemsListFormat* listFormat);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// WITH TIES after a TOP count.
class TSQLSubQueryTopWithTies : public TastNode {
  TAST_CLASS_DECL(TSQLSubQueryTopWithTies)
 public:
  using TastNode::TastNode;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// Base of the row-count clauses before the select list (TOP, FIRST/SKIP).
class TSQLSubQueryTopPart : public TastNode {
  TAST_CLASS_DECL(TSQLSubQueryTopPart)
  TAST_CHILD(TSQLSubQueryTopWithTies, WithTies)
 public:
  explicit TSQLSubQueryTopPart(TastContext* ctx);
};

// TOP n [START AT m] [WITH TIES].
class TSQLSubQueryTopRows : public TSQLSubQueryTopPart {
  TAST_CLASS_DECL(TSQLSubQueryTopRows)
  TAST_CHILD(TSQLExpressionItem, RowCount)
  TAST_CHILD(TSQLExpressionItem, StartAt)
 public:
  explicit TSQLSubQueryTopRows(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// TOP n PERCENT [WITH TIES].
class TSQLSubQueryTopPercent : public TSQLSubQueryTopRows {
  TAST_CLASS_DECL(TSQLSubQueryTopPercent)
 public:
  using TSQLSubQueryTopRows::TSQLSubQueryTopRows;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// FIRST n [SKIP m].
class TSQLSubQueryFirstSkipClause : public TSQLSubQueryTopPart {
  TAST_CLASS_DECL(TSQLSubQueryFirstSkipClause)
  TAST_CHILD(TSQLExpressionItem, FirstCount)
  TAST_CHILD(TSQLExpressionItem, SkipCount)
 public:
  explicit TSQLSubQueryFirstSkipClause(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// LIMIT n.
class TSQLLimit : public TastNode {
  TAST_CLASS_DECL(TSQLLimit)
 public:
  using TastNode::TastNode;
  int Count = 0;
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// LIMIT offset, n.
class TSQLOffsetLimit : public TSQLLimit {
  TAST_CLASS_DECL(TSQLOffsetLimit)
 public:
  using TSQLLimit::TSQLLimit;
  int Offset = 0;
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// LIMIT n OFFSET m.
class TSQLLimitOffset : public TSQLOffsetLimit {
  TAST_CLASS_DECL(TSQLLimitOffset)
 public:
  using TSQLOffsetLimit::TSQLOffsetLimit;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// OFFSET m.
class TSQLOffset : public TastNode {
  TAST_CLASS_DECL(TSQLOffset)
 public:
  using TastNode::TastNode;
  int Offset = 0;
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// One common table expression of WITH: name [(columns)] AS (SELECT ...).
class TSQLWithClauseItem : public TastNode {
  TAST_CLASS_DECL(TSQLWithClauseItem)
  TAST_CHILD(TastTokenIdentifier, Name)
  TAST_CHILD(TastNodeWithList, Columns)
  TAST_CHILD(TSQLSubSelectStatement, Statement)
 public:
  explicit TSQLWithClauseItem(TastContext* ctx);
  ~TSQLWithClauseItem() override;
  // Output columns of the common table expression.
  TzqMetadataFieldsList& Fields() const { return *FFields; }
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;

 private:
  std::unique_ptr<TzqMetadataFieldsList> FFields;
};

// WITH [RECURSIVE] item, ...: the common table expressions of a statement.
class TSQLWithClause : public TastNodeWithList {
  TAST_CLASS_DECL(TSQLWithClause)
  TAST_CHILD(TastNode, RecursiveKeyword)
 public:
  explicit TSQLWithClause(TastContext* ctx);
  TSQLWithClauseItem* GetItem(int index) const {
    return static_cast<TSQLWithClauseItem*>(TastNodeWithList::GetItem(index));
  }
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// A TOP count written just before the select list (no PERCENT or WITH TIES between) can read
// on into a first item that begins with a prefix operator, brackets round the count or not:
// "Top 5 -a b" reads as Top (5 - a) with the item b, "Top (5) -a * f(x)" as Top ((5) - a * f)
// with the item (x). Such a first item is written in brackets where the count can read on
// into it (an alias follows it, or a bracket stands in it).
bool FirstItemWouldJoinABareCount(TSQLSubQuerySelectExpression* block);
