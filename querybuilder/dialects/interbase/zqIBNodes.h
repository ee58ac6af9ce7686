#pragma once
// Syntax tree nodes of the clauses InterBase has and SQL-92 has not (PLAN, FOR UPDATE, the
// CONTAINING and STARTING predicates), and the two extenders that hold TRANSACTION,
// FIRST/SKIP, PLAN and FOR UPDATE on the shared SELECT nodes and print those nodes the
// InterBase way. The Firebird dialect prints from the same bases (zqFbNodes.h). The
// InterBase parser's tree building creates them; the InterBase provider registers the
// extenders. Same thread rules as every tree.
#include <cstdint>

#include "zqAST.h"

// PLAN [ JOIN | MERGE | SORT | SORT MERGE ] ( members ): the items are TIBSQLPlanItem and
// nested TIBSQLPlanExpression nodes.
class TIBSQLPlanExpression : public TastNodeWithList {
  TAST_CLASS_DECL(TIBSQLPlanExpression)
 public:
  using TastNodeWithList::TastNodeWithList;
  uint8_t PlanKind = 0;  // 0 no keyword, 1 JOIN, 2 MERGE, 3 SORT, 4 SORT MERGE
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// One table of a plan and how it is read; the items are the index names (identifiers).
class TIBSQLPlanItem : public TastNodeWithList {
  TAST_CLASS_DECL(TIBSQLPlanItem)
  TAST_CHILD(TSQLDatabaseObject, Relation)
 public:
  explicit TIBSQLPlanItem(TastContext* ctx);
  uint8_t AccessKind = 0;  // 0 NATURAL, 1 INDEX, 2 ORDER
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// FOR UPDATE [ OF columns ] with its three words as given (InterBase capitals, Firebird
// mixed case); the items are TSQLObjectColumn nodes.
void BuildForUpdateSQL(TastNodeWithList& clause, const char* const (&words)[3], TSQLBuilder& b,
                       TSQLBuilderSelectFormat& f);

class TIBSQLForUpdateClause : public TastNodeWithList {
  TAST_CLASS_DECL(TIBSQLForUpdateClause)
 public:
  using TastNodeWithList::TastNodeWithList;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// left [ NOT ] CONTAINING right. A predicate: the designer treats it as a condition.
class TSQLExpressionContaining : public TSQLExpressionOperationExpression {
  TAST_CLASS_DECL(TSQLExpressionContaining)
 public:
  using TSQLExpressionOperationExpression::TSQLExpressionOperationExpression;
  bool Negated = false;
  bool IsCondition() const override { return true; }
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
  // The printing both dialects share.
  static void Print(TSQLExpressionOperationExpression& e, bool negated, TSQLBuilder& b, TSQLBuilderSelectFormat& f);
};

// left [ NOT ] STARTING [ WITH ] right.
class TSQLExpressionStarting : public TSQLExpressionOperationExpression {
  TAST_CLASS_DECL(TSQLExpressionStarting)
 public:
  using TSQLExpressionOperationExpression::TSQLExpressionOperationExpression;
  bool Negated = false;
  bool WithKeyword = false;
  bool IsCondition() const override { return true; }
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
  static void Print(TSQLExpressionOperationExpression& e, bool negated, bool withKeyword, TSQLBuilder& b,
                    TSQLBuilderSelectFormat& f);
};

// --- Extenders ---

// Of a TSQLSelectStatement: its FOR UPDATE clause. Prints the statement without WITH clause
// and without the global indent, then FOR UPDATE.
class TIBSQLSelectStatementExtender : public TastExtender {
  TAST_CLASS_DECL(TIBSQLSelectStatementExtender)
  TAST_CHILD(TIBSQLForUpdateClause, ForUpdate)
 public:
  explicit TIBSQLSelectStatementExtender(TastContext* ctx);
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// The parts of a SELECT block that InterBase and Firebird add: TRANSACTION name, FIRST/SKIP
// and PLAN. Prints the block with them; the dialects differ in how PLAN is laid out.
class TIBSQLSubQueryExtenderBase : public TastExtender {
  TAST_CLASS_DECL(TIBSQLSubQueryExtenderBase)
  TAST_CHILD(TastTokenIdentifier, TransactionName)
  TAST_CHILD(TSQLSubQueryFirstSkipClause, FirstSkip)
  TAST_CHILD(TastNodeWithList, Plan)
 public:
  explicit TIBSQLSubQueryExtenderBase(TastContext* ctx);
  // Raises Exception "Invalid class typecast" for a node that is no SELECT block.
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;

 protected:
  virtual void BuildPlanSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) = 0;
};

// Of a TSQLSubQuerySelectExpression: Plan is a TIBSQLPlanExpression, printed after "Plan".
class TIBSQLSubQuerySelectExpressionExtender : public TIBSQLSubQueryExtenderBase {
  TAST_CLASS_DECL(TIBSQLSubQuerySelectExpressionExtender)
 public:
  using TIBSQLSubQueryExtenderBase::TIBSQLSubQueryExtenderBase;

 protected:
  void BuildPlanSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// Of a TSQLFromGroup (and the FROM clause): prints a nested join without brackets, as the
// grammar reads it (a JOIN b JOIN c ON x ON y), since a bracketed join is no FROM source
// of these dialects.
class TIBSQLFromGroupExtender : public TastExtender {
  TAST_CLASS_DECL(TIBSQLFromGroupExtender)
 public:
  using TastExtender::TastExtender;
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// The extender of a node, or null when it has none of that class.
template <class TExtender>
TExtender* IBExtender(const TastNode* node) {
  return node ? dynamic_cast<TExtender*>(node->Extender()) : nullptr;
}
