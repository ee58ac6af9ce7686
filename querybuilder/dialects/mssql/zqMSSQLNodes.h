#pragma once
// The SQL Server parts of the syntax tree: COLLATE, the COMPUTE clause with its items, the
// full-text predicates (CONTAINS, FREETEXT) and full-text table sources (CONTAINSTABLE,
// FREETEXTTABLE), and the extenders the SQL Server provider gives to a primary expression
// with a collation, every SELECT block (TOP and INTO, printed in the server's order), every
// GROUP BY list (ALL, WITH CUBE, WITH ROLLUP), every statement (COMPUTE) and every FROM
// source (table hints). Same thread rules as every tree.
#include <cstdint>
#include <string>
#include <vector>

#include "zqAST.h"

// COLLATE name after an expression.
class TMSSQLCollate : public TastNode {
  TAST_CLASS_DECL(TMSSQLCollate)
  TAST_CHILD(TastTokenIdentifier, CollationName)
 public:
  explicit TMSSQLCollate(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// One aggregate of a COMPUTE clause: name(expression).
class TSQLComputeItem : public TastNode {
  TAST_CLASS_DECL(TSQLComputeItem)
  TAST_CHILD(TSQLQualifiedName, FunctionName)
  TAST_CHILD(TSQLExpressionItem, Expression)
 public:
  explicit TSQLComputeItem(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// COMPUTE item, ... [BY expression, ...]; the items are TSQLComputeItem.
class TSQLComputeClause : public TastNodeWithList {
  TAST_CLASS_DECL(TSQLComputeClause)
  TAST_CHILD(TSQLExpressionsList, ByList)
 public:
  explicit TSQLComputeClause(TastContext* ctx);
  TSQLComputeItem* GetItem(int index) const { return static_cast<TSQLComputeItem*>(TastNodeWithList::GetItem(index)); }
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// CONTAINS (column | *, 'search') and FREETEXT (...): a condition.
class TSQLExpressionFulltextSearchItem : public TSQLExpressionItem {
  TAST_CLASS_DECL(TSQLExpressionFulltextSearchItem)
  TAST_CHILD(TastTokenKeyword, PredicateKeyword)
  TAST_CHILD(TSQLObjectColumn, Column)  // null: "*"
  TAST_CHILD(TastTokenString, SearchCondition)
 public:
  explicit TSQLExpressionFulltextSearchItem(TastContext* ctx);
  bool IsCondition() const override { return true; }
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// CONTAINSTABLE (table, column | *, 'search' [, top]) and FREETEXTTABLE (...) as a FROM
// source; the object name is the table searched.
class TSQLFromFullTextQuery : public TSQLFromObject {
  TAST_CLASS_DECL(TSQLFromFullTextQuery)
  TAST_CHILD(TastTokenKeyword, FunctionKeyword)
  TAST_CHILD(TSQLObjectColumn, Column)  // null: "*"
  TAST_CHILD(TastTokenString, SearchCondition)
  TAST_CHILD(TastTokenNumber, TopN)
 public:
  explicit TSQLFromFullTextQuery(TastContext* ctx);
  void BuildSourceSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// The collation of a primary expression; made only for a primary whose collation is set.
class TMSSQLExpressionItemExtender : public TastExtender {
  TAST_CLASS_DECL(TMSSQLExpressionItemExtender)
  TAST_CHILD(TMSSQLCollate, Collate)
 public:
  explicit TMSSQLExpressionItemExtender(TastContext* ctx);
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// TOP and INTO of a SELECT block; prints the whole block: Select [All | Distinct]
// [Top n [Percent] [With Ties]] items [Into target] From ... Where ... Group By ... Having
// ... Order By ...
class TMSSQLSubQuerySelectExpressionExtender : public TastExtender {
  TAST_CLASS_DECL(TMSSQLSubQuerySelectExpressionExtender)
  TAST_CHILD(TSQLSubQueryTopPart, TopPart)
  TAST_CHILD(TSQLQualifiedName, IntoTarget)
 public:
  explicit TMSSQLSubQuerySelectExpressionExtender(TastContext* ctx);
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// GROUP BY ALL and WITH CUBE / WITH ROLLUP.
class TMSSQLGroupByListExtender : public TastExtender {
  TAST_CLASS_DECL(TMSSQLGroupByListExtender)
 public:
  using TastExtender::TastExtender;
  bool GroupByAll = false;
  uint8_t GroupByWith = 0;  // 0 none, 1 CUBE, 2 ROLLUP
  void DoAssign(const TastNodeBase* source) override;
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// The clauses after the whole statement: COMPUTE, then FOR BROWSE or FOR XML with its
// options, then OPTION with its query hints. FOR and OPTION are kept token by token as
// they print ("For", "Xml", "Auto", ",", "Elements"; "Option", "(", "Fast", "10", ")"):
// they change what the statement returns, so they print back as they were read.
class TMSSQLSelectStatementExtender : public TastExtender {
  TAST_CLASS_DECL(TMSSQLSelectStatementExtender)
  TAST_CHILD(TSQLComputeClause, ComputeClause)
 public:
  explicit TMSSQLSelectStatementExtender(TastContext* ctx);
  std::vector<std::string> ForClause;
  std::vector<std::string> OptionClause;
  void DoAssign(const TastNodeBase* source) override;
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// The printed spelling of a word of FOR XML or of a query hint ("xmldata" -> "XmlData",
// "maxdop" -> "MaxDop"); a word it does not know comes back as it is.
std::string MSSQLTailWordSpelling(std::string_view word);

// The table hints of a table or view ("With", "(", hints, ")"); a built-in function source
// named after "@@" prints the "@@" again.
class TMSSQLFromSourceExtender : public TastExtender {
  TAST_CLASS_DECL(TMSSQLFromSourceExtender)
  TAST_CHILD(TastNodeWithList, TableHints)
 public:
  explicit TMSSQLFromSourceExtender(TastContext* ctx);
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// The SQL Server extender of a node; raises Exception naming the node class when it has
// none (a node made while another dialect's provider was in use). An expression's is made
// here when it has none: a primary carries one only once asked for it (its collation set).
TMSSQLExpressionItemExtender& MSSQLExtender(TSQLExpressionItem& expression);
TMSSQLSubQuerySelectExpressionExtender& MSSQLExtender(TSQLSubQuerySelectExpression& block);
TMSSQLGroupByListExtender& MSSQLExtender(TSQLGroupByList& list);
TMSSQLSelectStatementExtender& MSSQLExtender(TSQLSelectStatement& statement);
TMSSQLFromSourceExtender& MSSQLExtender(TSQLFromSource& source);
