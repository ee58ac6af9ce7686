#pragma once
// Syntax tree nodes of the clauses only Oracle has (FOR UPDATE, the restriction clause,
// hierarchical queries, the MODEL clause, ONLY and TABLE sources, partitions and samples)
// and the four extenders that hold these clauses on the shared nodes and print those nodes
// the Oracle way. The Oracle parser's tree building creates them; the Oracle syntax provider
// registers the extenders. Same thread rules as every tree.
#include <cstdint>
#include <memory>
#include <string>

#include "zqAST.h"

class TSQLOrderByClause;

// FOR UPDATE [ OF columns ] [ NOWAIT | WAIT n ]; the items are the OF columns.
class ToraSQLForUpdateClause : public TastNodeWithList {
  TAST_CLASS_DECL(ToraSQLForUpdateClause)
 public:
  using TastNodeWithList::TastNodeWithList;
  uint8_t WaitMode = 0;  // 0 none, 1 NOWAIT, 2 WAIT
  int32_t WaitSeconds = 0;
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// START WITH ... CONNECT BY [ NOCYCLE ] ...; prints START WITH first whatever the order read.
class ToraSQLHierarchicalQueryClause : public TastNode {
  TAST_CLASS_DECL(ToraSQLHierarchicalQueryClause)
  TAST_CHILD(TSQLExpressionItem, StartWith)
  TAST_CHILD(TSQLExpressionItem, ConnectBy)
 public:
  explicit ToraSQLHierarchicalQueryClause(TastContext* ctx);
  bool NoCycle = false;
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// WITH READ ONLY, or WITH CHECK OPTION [ CONSTRAINT c ]; the constraint is the name of the
// constraint (an identifier) or, as the pack's grammar also reads it, a condition.
class ToraSQLSubQueryRestrictionClause : public TastNode {
  TAST_CLASS_DECL(ToraSQLSubQueryRestrictionClause)
  TAST_CHILD(TastNode, Constraint)
 public:
  explicit ToraSQLSubQueryRestrictionClause(TastContext* ctx);
  uint8_t Restriction = 0;  // 0 READ ONLY, 1 CHECK OPTION
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// ONLY ( object ): a view without its sub-views.
class ToraSQLFromObjectOnly : public TSQLFromObject {
  TAST_CLASS_DECL(ToraSQLFromObjectOnly)
 public:
  using TSQLFromObject::TSQLFromObject;
  void BuildSourceSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// TABLE ( collection expression ).
class ToraSQLFromCollection : public TSQLFromSource {
  TAST_CLASS_DECL(ToraSQLFromCollection)
  TAST_CHILD(TSQLExpressionItem, CollectionExpression)
 public:
  explicit ToraSQLFromCollection(TastContext* ctx);
  void BuildSourceSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// PARTITION ( name ) or SUBPARTITION ( name ) of a FROM object.
class ToraSQLPartitionClause : public TastNode {
  TAST_CLASS_DECL(ToraSQLPartitionClause)
  TAST_CHILD(TastTokenIdentifier, PartitionName)
 public:
  explicit ToraSQLPartitionClause(TastContext* ctx);
  uint8_t PartitionKind = 0;  // 0 PARTITION, 1 SUBPARTITION
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// SAMPLE [ BLOCK ] ( percent ) [ SEED ( seed ) ]; the numbers as written.
class ToraSQLSampleClause : public TastNode {
  TAST_CLASS_DECL(ToraSQLSampleClause)
 public:
  using TastNode::TastNode;
  bool Block = false;
  std::string SamplePercent;
  std::string Seed;  // empty: no SEED part
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// --- The MODEL clause ---

// [ IGNORE NAV | KEEP NAV ] [ UNIQUE DIMENSION | UNIQUE SINGLE REFERENCE ]; prints nothing
// when neither is set.
class ToraSQLModelCellReferenceOptions : public TastNode {
  TAST_CLASS_DECL(ToraSQLModelCellReferenceOptions)
 public:
  using TastNode::TastNode;
  uint8_t NavOption = 0;     // 0 none, 1 IGNORE NAV, 2 KEEP NAV
  uint8_t UniqueOption = 0;  // 0 none, 1 UNIQUE DIMENSION, 2 UNIQUE SINGLE REFERENCE
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// RETURN ALL ROWS or RETURN UPDATED ROWS.
class ToraSQLModelReturnRowsClause : public TastNode {
  TAST_CLASS_DECL(ToraSQLModelReturnRowsClause)
 public:
  using TastNode::TastNode;
  uint8_t RowsOption = 0;  // 0 ALL, 1 UPDATED
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// PARTITION BY expressions; the items are the expressions.
class ToraSQLQueryPartitionClause : public TastNodeWithList {
  TAST_CLASS_DECL(ToraSQLQueryPartitionClause)
 public:
  using TastNodeWithList::TastNodeWithList;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// One DIMENSION BY or MEASURES column: an expression and its alias.
class ToraSQLModelColumn : public TastNode {
  TAST_CLASS_DECL(ToraSQLModelColumn)
  TAST_CHILD(TSQLExpressionItem, Expression)
  TAST_CHILD(TSQLAliasExpressionAlias, Alias)
 public:
  explicit ToraSQLModelColumn(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// The columns of DIMENSION BY or MEASURES; the items are ToraSQLModelColumn nodes.
class ToraSQLModelColumnsList : public TastNodeWithList {
  TAST_CLASS_DECL(ToraSQLModelColumnsList)
 public:
  using TastNodeWithList::TastNodeWithList;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// [ PARTITION BY ... [ alias ] ] DIMENSION BY ( ... ) MEASURES ( ... ).
class ToraSQLModelColumnClauses : public TastNode {
  TAST_CLASS_DECL(ToraSQLModelColumnClauses)
  TAST_CHILD(ToraSQLQueryPartitionClause, QueryPartition)
  TAST_CHILD(TastTokenIdentifier, PartitionAlias)
  TAST_CHILD(ToraSQLModelColumnsList, DimensionBy)
  TAST_CHILD(ToraSQLModelColumnsList, Measures)
 public:
  explicit ToraSQLModelColumnClauses(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// The target of a rule: measure [ subscripts ]; the items are the subscripts (conditions or
// expressions).
class ToraSQLModelCellAssignment : public TastNodeWithList {
  TAST_CLASS_DECL(ToraSQLModelCellAssignment)
  TAST_CHILD(TSQLObjectColumn, MeasureColumn)
 public:
  explicit ToraSQLModelCellAssignment(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// [ UPDATE | UPSERT [ ALL ] ] cell [ ORDER BY ... ] = value.
class ToraSQLModelRuleItem : public TastNode {
  TAST_CLASS_DECL(ToraSQLModelRuleItem)
  TAST_CHILD(ToraSQLModelCellAssignment, CellAssignment)
  TAST_CHILD(TSQLOrderByClause, OrderBy)
  TAST_CHILD(TSQLExpressionItem, Value)
 public:
  explicit ToraSQLModelRuleItem(TastContext* ctx);
  uint8_t RuleOption = 0;  // 0 none, 1 UPDATE, 2 UPSERT, 3 UPSERT ALL
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// RULES [ option ] [ order ORDER ] [ ITERATE ( n ) [ UNTIL ( condition ) ] ] ( rules ); the
// items are ToraSQLModelRuleItem nodes.
class ToraSQLModelRulesClause : public TastNodeWithList {
  TAST_CLASS_DECL(ToraSQLModelRulesClause)
  TAST_CHILD(TastTokenNumber, IterateCount)
  TAST_CHILD(TSQLExpressionItem, Until)
 public:
  explicit ToraSQLModelRulesClause(TastContext* ctx);
  uint8_t RuleOption = 0;  // 0 none, 1 UPDATE, 2 UPSERT, 3 UPSERT ALL
  uint8_t RuleOrder = 0;   // 0 none, 1 AUTOMATIC, 2 SEQUENTIAL
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// REFERENCE name ON ( sub-query ) column clauses [ options ].
class ToraSQLModelReference : public TastNode {
  TAST_CLASS_DECL(ToraSQLModelReference)
  TAST_CHILD(TastTokenIdentifier, ReferenceName)
  TAST_CHILD(TSQLSubSelectStatement, SubQuery)
  TAST_CHILD(ToraSQLModelColumnClauses, ColumnClauses)
  TAST_CHILD(ToraSQLModelCellReferenceOptions, CellReferenceOptions)
 public:
  explicit ToraSQLModelReference(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// [ MAIN name ] column clauses [ options ] rules.
class ToraSQLModelMain : public TastNode {
  TAST_CLASS_DECL(ToraSQLModelMain)
  TAST_CHILD(TastTokenIdentifier, MainName)
  TAST_CHILD(ToraSQLModelColumnClauses, ColumnClauses)
  TAST_CHILD(ToraSQLModelCellReferenceOptions, CellReferenceOptions)
  TAST_CHILD(ToraSQLModelRulesClause, RulesClause)
 public:
  explicit ToraSQLModelMain(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// The whole MODEL clause of a SELECT block: MODEL [ options ] [ RETURN ... ROWS ]
// { reference model } main model. The items are the ToraSQLModelReference nodes, in order.
class ToraSQLModelClause : public TastNodeWithList {
  TAST_CLASS_DECL(ToraSQLModelClause)
  TAST_CHILD(ToraSQLModelCellReferenceOptions, CellReferenceOptions)
  TAST_CHILD(ToraSQLModelReturnRowsClause, ReturnRows)
  TAST_CHILD(ToraSQLModelMain, MainModel)
 public:
  explicit ToraSQLModelClause(TastContext* ctx);
  ToraSQLModelReference* GetReference(int index) const { return static_cast<ToraSQLModelReference*>(GetItem(index)); }
  TastClassRef ItemClass() const override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// --- Extenders ---

// Of a TSQLSelectStatement: its FOR UPDATE and restriction clauses, printed after it.
class ToraSQLSelectStatementExtender : public TastExtender {
  TAST_CLASS_DECL(ToraSQLSelectStatementExtender)
  TAST_CHILD(ToraSQLForUpdateClause, ForUpdate)
  TAST_CHILD(ToraSQLSubQueryRestrictionClause, Restriction)
 public:
  explicit ToraSQLSelectStatementExtender(TastContext* ctx);
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// Of a SELECT block: its hierarchical query clause (after WHERE) and MODEL clause (after
// HAVING).
class ToraSQLSubQueryExtender : public TastExtender {
  TAST_CLASS_DECL(ToraSQLSubQueryExtender)
  TAST_CHILD(ToraSQLHierarchicalQueryClause, Hierarchical)
  TAST_CHILD(ToraSQLModelClause, Model)
 public:
  explicit ToraSQLSubQueryExtender(TastContext* ctx);
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// Of a TSQLFromObject (and ToraSQLFromObjectOnly): its partition and sample clauses,
// printed between the source and its alias.
class ToraSQLFromObjectExtender : public TastExtender {
  TAST_CLASS_DECL(ToraSQLFromObjectExtender)
  TAST_CHILD(ToraSQLPartitionClause, Partition)
  TAST_CHILD(ToraSQLSampleClause, Sample)
 public:
  explicit ToraSQLFromObjectExtender(TastContext* ctx);
  // Raises Exception "Invalid class typecast" for a node that is no TSQLFromObject.
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// Of a TSQLFromQuery: the restriction clause of its sub-query, printed inside the brackets.
class ToraSQLFromQueryExtender : public TastExtender {
  TAST_CLASS_DECL(ToraSQLFromQueryExtender)
  TAST_CHILD(ToraSQLSubQueryRestrictionClause, Restriction)
 public:
  explicit ToraSQLFromQueryExtender(TastContext* ctx);
  // Raises Exception "Invalid class typecast" for a node that is no TSQLFromQuery.
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// The Oracle extender of a node, or null when it has none of that class.
template <class TExtender>
TExtender* OracleExtender(const TastNode* node) {
  return node ? dynamic_cast<TExtender*>(node->Extender()) : nullptr;
}
