#pragma once
// Syntax tree nodes and extenders of the Firebird dialect: FOR UPDATE, CONTAINING and
// STARTING of its own (the Firebird parser never makes the InterBase ones), and the
// extenders that hold TRANSACTION, FIRST/SKIP, PLAN and FOR UPDATE. PLAN is kept as the
// token list the parser made. Printing is shared with the InterBase nodes (zqIBNodes.h).
// Same thread rules as every tree.
#include "zqAST.h"
#include "zqIBNodes.h"

// FOR UPDATE [ OF columns ], printed "For Update Of".
class TFirebirdSQLForUpdateClause : public TastNodeWithList {
  TAST_CLASS_DECL(TFirebirdSQLForUpdateClause)
 public:
  using TastNodeWithList::TastNodeWithList;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// left [ NOT ] CONTAINING right.
class TFirebirdSQLExpressionContaining : public TSQLExpressionOperationExpression {
  TAST_CLASS_DECL(TFirebirdSQLExpressionContaining)
 public:
  using TSQLExpressionOperationExpression::TSQLExpressionOperationExpression;
  bool Negated = false;
  bool IsCondition() const override { return true; }
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// left [ NOT ] STARTING [ WITH ] right.
class TFirebirdSQLExpressionStarting : public TSQLExpressionOperationExpression {
  TAST_CLASS_DECL(TFirebirdSQLExpressionStarting)
 public:
  using TSQLExpressionOperationExpression::TSQLExpressionOperationExpression;
  bool Negated = false;
  bool WithKeyword = false;
  bool IsCondition() const override { return true; }
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// Of a TSQLSelectStatement: its FOR UPDATE clause. Prints the WITH clause, the union
// members, ORDER BY and FOR UPDATE, without the global indent.
class TFirebirdSQLSelectStatementExtender : public TastExtender {
  TAST_CLASS_DECL(TFirebirdSQLSelectStatementExtender)
  TAST_CHILD(TFirebirdSQLForUpdateClause, ForUpdate)
 public:
  explicit TFirebirdSQLSelectStatementExtender(TastContext* ctx);
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// Of a TSQLSubQuerySelectExpression: Plan is the PLAN token list, indented below "Plan".
class TFirebirdSQLSubQuerySelectExpressionExtender : public TIBSQLSubQueryExtenderBase {
  TAST_CLASS_DECL(TFirebirdSQLSubQuerySelectExpressionExtender)
 public:
  using TIBSQLSubQueryExtenderBase::TIBSQLSubQueryExtenderBase;

 protected:
  void BuildPlanSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};
