#pragma once
// The PostgreSQL dialect's own syntax-tree nodes and printing extenders: the INTO
// [TEMPORARY] TABLE clause of a SELECT block, a user operator written OPERATOR(schema.op),
// a positional parameter $n, an array subscript or slice, and the extenders that hold and
// print a statement's LIMIT and OFFSET and a block's INTO clause. The build pass makes
// them, the query properties dialog edits them. Used by the thread that owns their context.
#include <cstdint>
#include <string>

#include "Exception.h"
#include "zqAST.h"

class TPgSQLSelectIntoClause : public TastNode {
  TAST_CLASS_DECL(TPgSQLSelectIntoClause)
  TAST_CHILD(TSQLQualifiedName, TableName)
 public:
  explicit TPgSQLSelectIntoClause(TastContext* ctx);
  bool Temporary = false;  // TEMPORARY or TEMP was written; prints as Temporary
  void DoAssign(const TastNodeBase* source) override;
  // Into [Temporary] Table name: Table is printed also where the text had none.
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// OPERATOR(schema.op) or OPERATOR(op): the operator's text is the inherited one.
class TPGSQLOperator : public TSQLOperator {
  TAST_CLASS_DECL(TPGSQLOperator)
  TAST_CHILD(TastTokenIdentifier, Schema)
 public:
  explicit TPGSQLOperator(TastContext* ctx, const std::string& text = "");
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

class TPGSQLPositionalParam : public TSQLExpressionItem {
  TAST_CLASS_DECL(TPGSQLPositionalParam)
 public:
  using TSQLExpressionItem::TSQLExpressionItem;
  int32_t Number = 0;  // the n of $n
  void DoAssign(const TastNodeBase* source) override;
  // "$" and the number, nothing between them.
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// expr[Index] or expr[Index:SliceEnd]; the array expression is the inherited Expression.
class TPGSQLExpressionArraySelection : public TSQLExpressionExpressionItem {
  TAST_CLASS_DECL(TPGSQLExpressionArraySelection)
  TAST_CHILD(TSQLExpressionItem, Index)
  TAST_CHILD(TSQLExpressionItem, SliceEnd)
 public:
  explicit TPGSQLExpressionArraySelection(TastContext* ctx);
  // The array expression (in brackets where it is no operand of its own, "(-a)[1]", and
  // where it is a "::" cast, "(a::text)[1]"), then
  // "[", the index, ":" and the slice end when there is one, and "]".
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// ARRAY[elements] or ARRAY(sub-query); an inner "[elements]" of a many-dimensional array has
// no keyword of its own (Inner).
class TPGSQLArrayConstructor : public TSQLExpressionItem {
  TAST_CLASS_DECL(TPGSQLArrayConstructor)
  TAST_CHILD(TSQLExpressionsList, Elements)
  TAST_CHILD(TSQLSubSelectStatement, SubQuery)
 public:
  explicit TPGSQLArrayConstructor(TastContext* ctx);
  bool Inner = false;
  void DoAssign(const TastNodeBase* source) override;
  // "Array" (not for an inner one), then "[", the elements, "]"; or "(", the sub-query, ")".
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// FROM ONLY t: the table without the tables that inherit from it.
class TPGSQLFromOnlyObject : public TSQLFromObject {
  TAST_CLASS_DECL(TPGSQLFromOnlyObject)
 public:
  using TSQLFromObject::TSQLFromObject;
  // "Only " before the object.
  void BuildSourceSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// LIMIT and OFFSET of a statement or sub-query, printed after its ORDER BY.
class TPgSQLSubSelectStatementExtender : public TastExtender {
  TAST_CLASS_DECL(TPgSQLSubSelectStatementExtender)
  TAST_CHILD(TSQLLimit, Limit)
  TAST_CHILD(TSQLOffset, Offset)
 public:
  explicit TPgSQLSubSelectStatementExtender(TastContext* ctx);
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// The INTO clause of a SELECT block, printed between the select list and FROM.
class TPgSQLSubQuerySelectExpressionExtender : public TastExtender {
  TAST_CLASS_DECL(TPgSQLSubQuerySelectExpressionExtender)
  TAST_CHILD(TPgSQLSelectIntoClause, Into)
 public:
  explicit TPgSQLSubQuerySelectExpressionExtender(TastContext* ctx);
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// The PostgreSQL extender of a node made in a PostgreSQL context; raises naming the node
// when it has another (a node made under another provider holds no PostgreSQL clauses).
template <class TExtender>
TExtender& PgSQLExtender(const TastNode& node) {
  auto* e = dynamic_cast<TExtender*>(node.Extender());
  if (!e)
    throw Exception(std::string(node.ClassName()) +
                    " holds no PostgreSQL clauses: its context's syntax provider is not PostgreSQL");
  return *e;
}
