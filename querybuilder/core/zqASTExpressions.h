#pragma once
// Value expressions and search conditions of the syntax tree: operands, operators,
// predicates, function calls, CASE, AND/OR chains, and the condition operations the
// criteria grid uses (split a condition into column and criterion, fill in a missing left
// operand). Each class prints itself into a TSQLBuilder. Same thread rules as every tree.
#include "zqASTNode.h"

class TSQLObjectColumn;
class TSQLQualifiedName;
class TSQLSubSelectStatement;
class TSQLType;
class TSQLExpressionsList;

// Base of every value expression and search condition; the condition operations the criteria
// grid uses are virtual here. Owned by its parent node, one thread at a time as its tree.
class TSQLExpressionItem : public TastNode {
  TAST_CLASS_DECL(TSQLExpressionItem)
 public:
  using TastNode::TastNode;
  virtual void RemoveLeftOperand(const TSQLExpressionItem* /*e*/) {}
  virtual void SetMissingLeftOperand(const TSQLExpressionItem* /*e*/) {}
  virtual bool IsCondition() const { return false; }
  // self owns this node. Returns the node that replaces it (self, or a new node holding it)
  // and sets left to the condition's left operand (or null).
  virtual std::unique_ptr<TSQLExpressionItem> SplitCondition(std::unique_ptr<TSQLExpressionItem> self,
                                                             TSQLExpressionItem*& left);
  virtual void BuildConditionSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f, TSQLBuilderConditionFormat& cf, int level);
  std::unique_ptr<TSQLExpressionItem> Clone(TastContext* ctx = nullptr) const {
    return CloneAs<TSQLExpressionItem>(ctx);
  }
};

// True when the node prints as an operand that needs no brackets anywhere (a column,
// constant, function call, bracketed expression); false for operators and conditions.
bool BindsAsPrimary(const TastNodeBase* n);
// The child that the printer writes in parent's own print loop rather than by a print of its
// own inside parent's, else null: the left operand of a link of an operator chain, for the
// depth rule of a tree (where the links' bindings end the loop, the printer recurses there,
// and its own count of levels holds).
const TastNodeBase* ChildPrintedInLoop(const TastNodeBase* parent);
// Whether the print of n begins with a prefix operator ("-a * b", "+f(x) Is Null").
bool BeginsWithPrefixOperator(const TastNode* n);

// Splits an owned condition (see TSQLExpressionItem::SplitCondition).
std::unique_ptr<TSQLExpressionItem> SplitCondition(std::unique_ptr<TSQLExpressionItem> cond, TSQLExpressionItem*& left);

// An expression printed from a list of nodes it owns (tokens, spaces, sub-expressions) in order.
class TSQLExpressionItemWithList : public TSQLExpressionItem {
  TAST_CLASS_DECL(TSQLExpressionItemWithList)
 public:
  using TSQLExpressionItem::TSQLExpressionItem;
  ~TSQLExpressionItemWithList() override;
  int Add(std::unique_ptr<TastNode> node);
  void Insert(int index, std::unique_ptr<TastNode> node);
  int GetCount() const { return static_cast<int>(FItems.size()); }
  TastNode* GetItem(int index) const;
  void SetItem(int index, std::unique_ptr<TastNode> node);
  std::unique_ptr<TastNode> ExtractAt(int index);
  void Clear();
  void DoAssign(const TastNodeBase* source) override;
  void GetChildren(TastNodeList& list) const override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;

 protected:
  void CheckIndex(int index, bool allowEnd = false) const;
  [[no_unique_address]] TastBlockVector<std::unique_ptr<TastNode>> FItems;
};

// A list expression whose items are all expressions (the operands of AND and OR).
class TSQLExpressionItemWithExpressionList : public TSQLExpressionItemWithList {
  TAST_CLASS_DECL(TSQLExpressionItemWithExpressionList)
 public:
  using TSQLExpressionItemWithList::TSQLExpressionItemWithList;
  int Add(std::unique_ptr<TSQLExpressionItem> e) { return TSQLExpressionItemWithList::Add(std::move(e)); }
  TSQLExpressionItem* GetItem(int index) const {
    return static_cast<TSQLExpressionItem*>(TSQLExpressionItemWithList::GetItem(index));
  }
  void SetItem(int index, std::unique_ptr<TSQLExpressionItem> e) {
    TSQLExpressionItemWithList::SetItem(index, std::move(e));
  }
  void Insert(int index, std::unique_ptr<TSQLExpressionItem> e) {
    TSQLExpressionItemWithList::Insert(index, std::move(e));
  }
  std::unique_ptr<TSQLExpressionItem> ExtractAt(int index) {
    return std::unique_ptr<TSQLExpressionItem>(
        static_cast<TSQLExpressionItem*>(TSQLExpressionItemWithList::ExtractAt(index).release()));
  }
};

// A literal: token and space nodes printed with nothing between them.
class TSQLExpressionConstant : public TSQLExpressionItemWithList {
  TAST_CLASS_DECL(TSQLExpressionConstant)
 public:
  using TSQLExpressionItemWithList::TSQLExpressionItemWithList;
  void AddBuiltin(const std::string& text, bool spaceBefore = false, int spaceKind = 3);
  void AddKeyword(const std::string& text, bool spaceBefore = false, int spaceKind = 3);
  void AddNumber(const std::string& text, bool spaceBefore = false, int spaceKind = 3);
  void AddString(const std::string& text, bool spaceBefore = false, int spaceKind = 3);
  void AddSymbol(const std::string& text, bool spaceBefore = false, int spaceKind = 3);
  void AddSpace(int spaceKind = 3);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;

 private:
  void AddToken(std::unique_ptr<TastNode> token, bool spaceBefore, int spaceKind);
};

// A parameter marker (?, :name, @name): the marker and the name that follows it.
class TSQLExpressionParameter : public TSQLExpressionItem {
  TAST_CLASS_DECL(TSQLExpressionParameter)
  TAST_CHILD(TastToken, Marker)
  TAST_CHILD(TastToken, ParameterName)
 public:
  explicit TSQLExpressionParameter(TastContext* ctx);
  uint8_t DataType = 0;
  std::string CompareOperator;
  std::string BoundColumnName;
  std::string BoundSourceName;
  void* BoundObject = nullptr;  // metadata object, not owned
  void* BoundField = nullptr;   // metadata field, not owned
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// A column reference as an operand; its column node binds to a FROM source and a field.
class TSQLExpressionColumn : public TSQLExpressionItem {
  TAST_CLASS_DECL(TSQLExpressionColumn)
  TAST_CHILD_FWD(TSQLObjectColumn, Column)
 public:
  explicit TSQLExpressionColumn(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// A call of a function that is not an aggregate: name(arguments); a built-in name prints in the
// dialect's spelling.
class TSQLExpressionFunction : public TSQLExpressionItem {
  TAST_CLASS_DECL(TSQLExpressionFunction)
  TAST_CHILD_FWD(TSQLQualifiedName, FunctionName)
  TAST_CHILD(TastNodeWithList, Arguments)
 public:
  explicit TSQLExpressionFunction(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// SUBSTRING(x FROM a FOR b), printed with its keyword-separated arguments.
class TSQLExpressionFunctionSubString : public TSQLExpressionFunction {
  TAST_CLASS_DECL(TSQLExpressionFunctionSubString)
 public:
  using TSQLExpressionFunction::TSQLExpressionFunction;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// A sub-query used as a value: (SELECT ...).
class TSQLExpressionSelect : public TSQLExpressionItem {
  TAST_CLASS_DECL(TSQLExpressionSelect)
  TAST_CHILD_FWD(TSQLSubSelectStatement, Statement)
 public:
  explicit TSQLExpressionSelect(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// One WHEN ... THEN ... branch of a CASE expression.
class TSQLCaseFunctionItem : public TastNode {
  TAST_CLASS_DECL(TSQLCaseFunctionItem)
  TAST_CHILD(TSQLExpressionItem, WhenExpression)
  TAST_CHILD(TSQLExpressionItem, ThenResult)
 public:
  explicit TSQLCaseFunctionItem(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// CASE: its items are the TSQLCaseFunctionItem branches.
class TSQLExpressionCaseFunction : public TSQLExpressionItemWithList {
  TAST_CLASS_DECL(TSQLExpressionCaseFunction)
  TAST_CHILD(TSQLExpressionItem, CaseOperand)
  TAST_CHILD(TSQLExpressionItem, ElseResult)
 public:
  explicit TSQLExpressionCaseFunction(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// An aggregate call: name([DISTINCT] argument); no argument is name(*), and several arguments
// are held as one expression list.
class TSQLExpressionAggregate : public TSQLExpressionItem {
  TAST_CLASS_DECL(TSQLExpressionAggregate)
  TAST_CHILD_FWD(TSQLQualifiedName, FunctionName)
  TAST_CHILD(TSQLExpressionItem, Argument)
 public:
  explicit TSQLExpressionAggregate(TastContext* ctx);
  uint8_t DistinctMode = 0;  // 0 none, 1 Distinct, 2 Unique
  void DoAssign(const TastNodeBase* source) override;
  void BuildNameSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// One inner expression; for operators and predicates, the left operand.
class TSQLExpressionExpressionItem : public TSQLExpressionItem {
  TAST_CLASS_DECL(TSQLExpressionExpressionItem)
  TAST_CHILD(TSQLExpressionItem, Expression)
 public:
  explicit TSQLExpressionExpressionItem(TastContext* ctx);
  TSQLExpressionExpressionItem(TastContext* ctx, std::unique_ptr<TSQLExpressionItem> expression);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// Base of the operations on one operand (Expression): operators, casts, predicates.
class TSQLExpressionOperation : public TSQLExpressionExpressionItem {
  TAST_CLASS_DECL(TSQLExpressionOperation)
 public:
  using TSQLExpressionExpressionItem::TSQLExpressionExpressionItem;
  std::unique_ptr<TSQLExpressionItem> SplitCondition(std::unique_ptr<TSQLExpressionItem> self,
                                                     TSQLExpressionItem*& left) override;
  void RemoveLeftOperand(const TSQLExpressionItem* e) override;
  void SetMissingLeftOperand(const TSQLExpressionItem* e) override;
};

// An operation that is a search condition (a predicate: IS, IN, BETWEEN, LIKE ...).
class TSQLExpressionLogicalOperation : public TSQLExpressionOperation {
  TAST_CLASS_DECL(TSQLExpressionLogicalOperation)
 public:
  using TSQLExpressionOperation::TSQLExpressionOperation;
  bool IsCondition() const override { return true; }
};

// An operation with a second operand (RightOperand).
class TSQLExpressionOperationExpression : public TSQLExpressionOperation {
  TAST_CLASS_DECL(TSQLExpressionOperationExpression)
  TAST_CHILD(TSQLExpressionItem, RightOperand)
 public:
  explicit TSQLExpressionOperationExpression(TastContext* ctx);
  TSQLExpressionOperationExpression(TastContext* ctx, std::unique_ptr<TSQLExpressionItem> left);
};

// An expression in brackets, as written: (x).
class TSQLExpressionBrackets : public TSQLExpressionExpressionItem {
  TAST_CLASS_DECL(TSQLExpressionBrackets)
 public:
  using TSQLExpressionExpressionItem::TSQLExpressionExpressionItem;
  bool IsCondition() const override;
  std::unique_ptr<TSQLExpressionItem> SplitCondition(std::unique_ptr<TSQLExpressionItem> self,
                                                     TSQLExpressionItem*& left) override;
  void RemoveLeftOperand(const TSQLExpressionItem* e) override;
  void SetMissingLeftOperand(const TSQLExpressionItem* e) override;
  void BuildConditionSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f, TSQLBuilderConditionFormat& cf,
                         int level) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// NOT condition.
class TSQLExpressionNot : public TSQLExpressionExpressionItem {
  TAST_CLASS_DECL(TSQLExpressionNot)
 public:
  using TSQLExpressionExpressionItem::TSQLExpressionExpressionItem;
  bool IsCondition() const override { return true; }
  std::unique_ptr<TSQLExpressionItem> SplitCondition(std::unique_ptr<TSQLExpressionItem> self,
                                                     TSQLExpressionItem*& left) override;
  void RemoveLeftOperand(const TSQLExpressionItem* e) override;
  void SetMissingLeftOperand(const TSQLExpressionItem* e) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// Base of the conversions of an operand to a target type.
class TSQLExpressionTypeCast : public TSQLExpressionOperation {
  TAST_CLASS_DECL(TSQLExpressionTypeCast)
  TAST_CHILD_FWD(TSQLType, TargetType)
 public:
  explicit TSQLExpressionTypeCast(TastContext* ctx);
};

// CAST(x AS type).
class TSQLExpressionCast : public TSQLExpressionTypeCast {
  TAST_CLASS_DECL(TSQLExpressionCast)
 public:
  using TSQLExpressionTypeCast::TSQLExpressionTypeCast;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// The postfix cast x::type.
class TSQLExpressionCastOperator : public TSQLExpressionTypeCast {
  TAST_CLASS_DECL(TSQLExpressionCastOperator)
 public:
  using TSQLExpressionTypeCast::TSQLExpressionTypeCast;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// CONVERT(type, x [, style]).
class TSQLExpressionConvert : public TSQLExpressionTypeCast {
  TAST_CLASS_DECL(TSQLExpressionConvert)
  TAST_CHILD(TastToken, Style)
 public:
  explicit TSQLExpressionConvert(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// A field of a composite value: (x).field, or (x).* for all its fields.
class TSQLExpressionFieldSelection : public TSQLExpressionExpressionItem {
  TAST_CLASS_DECL(TSQLExpressionFieldSelection)
  TAST_CHILD(TastNode, FieldName)
 public:
  explicit TSQLExpressionFieldSelection(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// The text of an operator (+, ||, LIKE, a dialect's own) that an operator expression prints.
class TSQLOperator : public TastNode {
  TAST_CLASS_DECL(TSQLOperator)
 public:
  explicit TSQLOperator(TastContext* ctx, std::string_view text = {}) : TastNode(ctx), OperatorText(text) {}
  TzqNodeText OperatorText;
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// An operator applied to its operand(s); the operator node holds its text.
class TSQLExpressionOperator : public TSQLExpressionOperation {
  TAST_CLASS_DECL(TSQLExpressionOperator)
  TAST_CHILD(TSQLOperator, Operator)
 public:
  explicit TSQLExpressionOperator(TastContext* ctx);
  TSQLExpressionOperator(TastContext* ctx, std::string_view operatorText,
                         std::unique_ptr<TSQLExpressionItem> left = nullptr);
  TSQLExpressionOperator(TastContext* ctx, std::unique_ptr<TSQLOperator> op, std::unique_ptr<TSQLExpressionItem> left);
  std::string_view OperatorText() const { return Operator() ? Operator()->OperatorText.View() : std::string_view(); }
};

// A prefix operator: -x, ~x (a blank goes between them where the two would join).
class TSQLExpressionOperatorPrefix : public TSQLExpressionOperator {
  TAST_CLASS_DECL(TSQLExpressionOperatorPrefix)
 public:
  using TSQLExpressionOperator::TSQLExpressionOperator;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// A postfix operator: x op.
class TSQLExpressionOperatorPostfix : public TSQLExpressionOperator {
  TAST_CLASS_DECL(TSQLExpressionOperatorPostfix)
 public:
  using TSQLExpressionOperator::TSQLExpressionOperator;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// A binary operator: x op y; chains of them are built and walked without recursion.
class TSQLExpressionOperatorBinary : public TSQLExpressionOperator {
  TAST_CLASS_DECL(TSQLExpressionOperatorBinary)
  TAST_CHILD(TSQLExpressionItem, RightOperand)
 public:
  explicit TSQLExpressionOperatorBinary(TastContext* ctx);
  TSQLExpressionOperatorBinary(TastContext* ctx, const std::string& operatorText,
                               std::unique_ptr<TSQLExpressionItem> left = nullptr);
  TSQLExpressionOperatorBinary(TastContext* ctx, std::unique_ptr<TSQLOperator> op,
                               std::unique_ptr<TSQLExpressionItem> left);
  TSQLExpressionOperatorBinary(TastContext* ctx, std::unique_ptr<TSQLExpressionItem> left,
                               std::unique_ptr<TSQLOperator> op, std::unique_ptr<TSQLExpressionItem> right);
  bool IsCondition() const override;
  void SetMissingLeftOperand(const TSQLExpressionItem* e) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// Base of the comparisons with a set: x op ANY|SOME|ALL (...).
class TSQLExpressionCompWithSet : public TSQLExpressionOperator {
  TAST_CLASS_DECL(TSQLExpressionCompWithSet)
 public:
  using TSQLExpressionOperator::TSQLExpressionOperator;
  uint8_t Quantifier = 0;  // 0 All, 1 Some, 2 Any
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// x op ANY|SOME|ALL (SELECT ...).
class TSQLExpressionCompWithSubQuery : public TSQLExpressionCompWithSet {
  TAST_CLASS_DECL(TSQLExpressionCompWithSubQuery)
  TAST_CHILD_FWD(TSQLSubSelectStatement, Statement)
 public:
  explicit TSQLExpressionCompWithSubQuery(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// x op ANY|SOME|ALL of one set-valued expression.
class TSQLExpressionCompWithSetExpression : public TSQLExpressionCompWithSet {
  TAST_CLASS_DECL(TSQLExpressionCompWithSetExpression)
  TAST_CHILD(TSQLExpressionItem, SetExpression)
 public:
  explicit TSQLExpressionCompWithSetExpression(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// x op ANY|SOME|ALL (a, b, ...).
class TSQLExpressionCompWithSetSetOfExpressions : public TSQLExpressionCompWithSet {
  TAST_CLASS_DECL(TSQLExpressionCompWithSetSetOfExpressions)
  TAST_CHILD(TastNodeWithList, Values)
 public:
  explicit TSQLExpressionCompWithSetSetOfExpressions(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// IS [NOT] <word>.
class TSQLExpressionIs : public TSQLExpressionLogicalOperation {
  TAST_CLASS_DECL(TSQLExpressionIs)
 public:
  using TSQLExpressionLogicalOperation::TSQLExpressionLogicalOperation;
  bool Negated = false;
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;

 protected:
  virtual void BuildWordSQL(TSQLBuilder& /*b*/, TSQLBuilderSelectFormat& /*f*/) {}
};

#define TSQL_IS_CLASS(Cls)                                                  \
  class Cls : public TSQLExpressionIs {                                     \
    TAST_CLASS_DECL(Cls)                                                    \
   public:                                                                  \
    using TSQLExpressionIs::TSQLExpressionIs;                               \
                                                                            \
   protected:                                                               \
    void BuildWordSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override; \
  };
TSQL_IS_CLASS(TSQLExpressionIsNull)
TSQL_IS_CLASS(TSQLExpressionIsTrue)
TSQL_IS_CLASS(TSQLExpressionIsFalse)
TSQL_IS_CLASS(TSQLExpressionIsUnknown)
TSQL_IS_CLASS(TSQLExpressionIsNaN)
TSQL_IS_CLASS(TSQLExpressionIsEmpty)
#undef TSQL_IS_CLASS

// x IS [NOT] OF (type, ...).
class TSQLExpressionIsOfType : public TSQLExpressionIs {
  TAST_CLASS_DECL(TSQLExpressionIsOfType)
  TAST_CHILD(TastNodeWithList, Types)
 public:
  explicit TSQLExpressionIsOfType(TastContext* ctx);
  bool TypeKeyword = false;
  void DoAssign(const TastNodeBase* source) override;

 protected:
  void BuildWordSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// The postfix test x ISNULL.
class TSQLExpressionIsNullOp : public TSQLExpressionOperation {
  TAST_CLASS_DECL(TSQLExpressionIsNullOp)
 public:
  using TSQLExpressionOperation::TSQLExpressionOperation;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// The postfix test x NOTNULL.
class TSQLExpressionNotNull : public TSQLExpressionOperation {
  TAST_CLASS_DECL(TSQLExpressionNotNull)
 public:
  using TSQLExpressionOperation::TSQLExpressionOperation;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// Base of x [NOT] IN (...).
class TSQLExpressionIn : public TSQLExpressionLogicalOperation {
  TAST_CLASS_DECL(TSQLExpressionIn)
 public:
  using TSQLExpressionLogicalOperation::TSQLExpressionLogicalOperation;
  bool Negated = false;
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// x [NOT] IN (a, b, ...).
class TSQLExpressionInSet : public TSQLExpressionIn {
  TAST_CLASS_DECL(TSQLExpressionInSet)
  TAST_CHILD_FWD(TSQLExpressionsList, Values)
 public:
  explicit TSQLExpressionInSet(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// x [NOT] IN (SELECT ...).
class TSQLExpressionInSubQuery : public TSQLExpressionIn {
  TAST_CLASS_DECL(TSQLExpressionInSubQuery)
  TAST_CHILD_FWD(TSQLSubSelectStatement, Statement)
 public:
  explicit TSQLExpressionInSubQuery(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// Base of the predicates over a sub-query alone (EXISTS, SINGULAR).
class TSQLExpressionSubQueryOperation : public TSQLExpressionItem {
  TAST_CLASS_DECL(TSQLExpressionSubQueryOperation)
  TAST_CHILD_FWD(TSQLSubSelectStatement, Statement)
 public:
  explicit TSQLExpressionSubQueryOperation(TastContext* ctx);
  bool IsCondition() const override { return true; }

 protected:
  void BuildKeywordCall(TSQLBuilder& b, const char* keyword);
};

// EXISTS (SELECT ...).
class TSQLExpressionExists : public TSQLExpressionSubQueryOperation {
  TAST_CLASS_DECL(TSQLExpressionExists)
 public:
  using TSQLExpressionSubQueryOperation::TSQLExpressionSubQueryOperation;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// SINGULAR (SELECT ...).
class TSQLExpressionSingular : public TSQLExpressionSubQueryOperation {
  TAST_CLASS_DECL(TSQLExpressionSingular)
 public:
  using TSQLExpressionSubQueryOperation::TSQLExpressionSubQueryOperation;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// x [NOT] BETWEEN low AND high.
class TSQLExpressionBetween : public TSQLExpressionLogicalOperation {
  TAST_CLASS_DECL(TSQLExpressionBetween)
  TAST_CHILD(TSQLExpressionItem, LowerBound)
  TAST_CHILD(TSQLExpressionItem, UpperBound)
 public:
  explicit TSQLExpressionBetween(TastContext* ctx);
  bool Negated = false;
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// (start, end) OVERLAPS (start, end).
class TSQLExpressionOverlaps : public TSQLExpressionLogicalOperation {
  TAST_CLASS_DECL(TSQLExpressionOverlaps)
  TAST_CHILD(TSQLExpressionItem, LeftStart)
  TAST_CHILD(TSQLExpressionItem, LeftEnd)
  TAST_CHILD(TSQLExpressionItem, RightStart)
  TAST_CHILD(TSQLExpressionItem, RightEnd)
 public:
  explicit TSQLExpressionOverlaps(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// x [NOT] LIKE pattern [ESCAPE e].
class TSQLExpressionLikeTemplate : public TSQLExpressionLogicalOperation {
  TAST_CLASS_DECL(TSQLExpressionLikeTemplate)
  TAST_CHILD(TSQLExpressionItem, Pattern)
  TAST_CHILD(TSQLExpressionItem, EscapeExpression)
 public:
  explicit TSQLExpressionLikeTemplate(TastContext* ctx);
  std::string LikeKeyword = "Like";
  bool Negated = false;
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// x IS [NOT] DISTINCT FROM y.
class TSQLExpressionIsDistinctFrom : public TSQLExpressionLogicalOperation {
  TAST_CLASS_DECL(TSQLExpressionIsDistinctFrom)
  TAST_CHILD(TSQLExpressionItem, RightOperand)
 public:
  explicit TSQLExpressionIsDistinctFrom(TastContext* ctx);
  bool Negated = false;
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// An AND or OR chain; its items are the members in order.
class TSQLExpressionLogicalCollection : public TSQLExpressionItemWithExpressionList {
  TAST_CLASS_DECL(TSQLExpressionLogicalCollection)
 public:
  using TSQLExpressionItemWithExpressionList::TSQLExpressionItemWithExpressionList;
  bool IsCondition() const override { return true; }
  std::unique_ptr<TSQLExpressionItem> SplitCondition(std::unique_ptr<TSQLExpressionItem> self,
                                                     TSQLExpressionItem*& left) override;
  void RemoveLeftOperand(const TSQLExpressionItem* e) override;
  void SetMissingLeftOperand(const TSQLExpressionItem* e) override;
  // Moves every member of source to the end of this chain (each under a new NOT when negate).
  void AbsorbItems(TSQLExpressionLogicalCollection& source, bool negate);

 protected:
  void BuildChainSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f, TSQLBuilderConditionFormat& cf, int level,
                     const char* word, bool newLine);
  void BuildItemConditionSQL(TSQLExpressionItem* item, bool brackets, TSQLBuilder& b, TSQLBuilderSelectFormat& f,
                             TSQLBuilderConditionFormat& cf, int level);
};

// a AND b AND ...: one node for the whole chain, its operands in a list.
class TSQLExpressionAnd : public TSQLExpressionLogicalCollection {
  TAST_CLASS_DECL(TSQLExpressionAnd)
 public:
  using TSQLExpressionLogicalCollection::TSQLExpressionLogicalCollection;
  void BuildConditionSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f, TSQLBuilderConditionFormat& cf,
                         int level) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// a OR b OR ...: one node for the whole chain, its operands in a list.
class TSQLExpressionOr : public TSQLExpressionLogicalCollection {
  TAST_CLASS_DECL(TSQLExpressionOr)
 public:
  using TSQLExpressionLogicalCollection::TSQLExpressionLogicalCollection;
  void BuildConditionSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f, TSQLBuilderConditionFormat& cf,
                         int level) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// A comma list of expressions.
class TSQLExpressionsList : public TastNodeWithList {
  TAST_CLASS_DECL(TSQLExpressionsList)
 public:
  using TastNodeWithList::TastNodeWithList;
  TSQLExpressionItem* GetItem(int index) const {
    return static_cast<TSQLExpressionItem*>(TastNodeWithList::GetItem(index));
  }
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// A row value: "(" expressions ")".
class TSQLExpressionExpressionsList : public TSQLExpressionItem {
  TAST_CLASS_DECL(TSQLExpressionExpressionsList)
  TAST_CHILD(TastNodeWithList, Expressions)
 public:
  explicit TSQLExpressionExpressionsList(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// Base of the type of a cast or a declaration.
class TSQLType : public TastNode {
  TAST_CLASS_DECL(TSQLType)
 public:
  using TastNode::TastNode;
};

// A standard type written as its tokens: DECIMAL(10, 2), CHARACTER VARYING(20).
class TSQLTypeStandard : public TSQLType {
  TAST_CLASS_DECL(TSQLTypeStandard)
  TAST_CHILD(TastNodeWithList, TypeTokens)
 public:
  explicit TSQLTypeStandard(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// A user-defined type named by a qualified name.
class TSQLTypeUser : public TSQLType {
  TAST_CLASS_DECL(TSQLTypeUser)
  TAST_CHILD_FWD(TSQLQualifiedName, TypeName)
 public:
  explicit TSQLTypeUser(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// Prints list's items with "," and a kind-2 separator between them.
void BuildCommaSeparatedSQL(TastNodeWithList* list, TSQLBuilder& b, TSQLBuilderSelectFormat& f);
