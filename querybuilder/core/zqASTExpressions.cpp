/*
 * Prints the expression nodes of the syntax tree as SQL and reshapes conditions for criteria
 * cells, taking their left operand out or putting it back. A node's DoBuildSQL writes its own
 * words and prints its children; most operands go through PrintOperand, which adds brackets where
 * the child binds looser than its place allows. Conditions can also print through
 * BuildConditionSQL, which carries a layout format and a nesting level down AND and OR lists. The
 * helpers that foretell how a text begins or ends must decide on brackets as the printers do, or
 * the text reads back as another tree.
 */
#include "zqASTExpressions.h"

#include "Exception.h"
#include "TextUtils.h"
#include "zqASTNames.h"
#include "zqASTSelect.h"
#include "zqASTUtils.h"

// The second argument must be the class's own C++ base: the kind tests in the code below walk
// these records and then use static_cast on the strength of the answer.
TAST_CLASS_IMPL(TSQLExpressionItem, TastNode)
TAST_CLASS_IMPL(TSQLExpressionItemWithList, TSQLExpressionItem)
TAST_CLASS_IMPL(TSQLExpressionItemWithExpressionList, TSQLExpressionItemWithList)
TAST_CLASS_IMPL(TSQLExpressionConstant, TSQLExpressionItemWithList)
TAST_CLASS_IMPL(TSQLExpressionParameter, TSQLExpressionItem)
TAST_CLASS_IMPL(TSQLExpressionColumn, TSQLExpressionItem)
TAST_CLASS_IMPL(TSQLExpressionFunction, TSQLExpressionItem)
TAST_CLASS_IMPL(TSQLExpressionFunctionSubString, TSQLExpressionFunction)
TAST_CLASS_IMPL(TSQLExpressionSelect, TSQLExpressionItem)
TAST_CLASS_IMPL(TSQLCaseFunctionItem, TastNode)
TAST_CLASS_IMPL(TSQLExpressionCaseFunction, TSQLExpressionItemWithList)
TAST_CLASS_IMPL(TSQLExpressionAggregate, TSQLExpressionItem)
TAST_CLASS_IMPL(TSQLExpressionExpressionItem, TSQLExpressionItem)
TAST_CLASS_IMPL(TSQLExpressionOperation, TSQLExpressionExpressionItem)
TAST_CLASS_IMPL(TSQLExpressionLogicalOperation, TSQLExpressionOperation)
TAST_CLASS_IMPL(TSQLExpressionOperationExpression, TSQLExpressionOperation)
TAST_CLASS_IMPL(TSQLExpressionBrackets, TSQLExpressionExpressionItem)
TAST_CLASS_IMPL(TSQLExpressionNot, TSQLExpressionExpressionItem)
TAST_CLASS_IMPL(TSQLExpressionTypeCast, TSQLExpressionOperation)
TAST_CLASS_IMPL(TSQLExpressionCast, TSQLExpressionTypeCast)
TAST_CLASS_IMPL(TSQLExpressionCastOperator, TSQLExpressionTypeCast)
TAST_CLASS_IMPL(TSQLExpressionConvert, TSQLExpressionTypeCast)
TAST_CLASS_IMPL(TSQLExpressionFieldSelection, TSQLExpressionExpressionItem)
TAST_CLASS_IMPL(TSQLOperator, TastNode)
TAST_CLASS_IMPL(TSQLExpressionOperator, TSQLExpressionOperation)
TAST_CLASS_IMPL(TSQLExpressionOperatorPrefix, TSQLExpressionOperator)
TAST_CLASS_IMPL(TSQLExpressionOperatorPostfix, TSQLExpressionOperator)
TAST_CLASS_IMPL(TSQLExpressionOperatorBinary, TSQLExpressionOperator)
TAST_CLASS_IMPL(TSQLExpressionCompWithSet, TSQLExpressionOperator)
TAST_CLASS_IMPL(TSQLExpressionCompWithSubQuery, TSQLExpressionCompWithSet)
TAST_CLASS_IMPL(TSQLExpressionCompWithSetExpression, TSQLExpressionCompWithSet)
TAST_CLASS_IMPL(TSQLExpressionCompWithSetSetOfExpressions, TSQLExpressionCompWithSet)
TAST_CLASS_IMPL(TSQLExpressionIs, TSQLExpressionLogicalOperation)
TAST_CLASS_IMPL(TSQLExpressionIsNull, TSQLExpressionIs)
TAST_CLASS_IMPL(TSQLExpressionIsTrue, TSQLExpressionIs)
TAST_CLASS_IMPL(TSQLExpressionIsFalse, TSQLExpressionIs)
TAST_CLASS_IMPL(TSQLExpressionIsUnknown, TSQLExpressionIs)
TAST_CLASS_IMPL(TSQLExpressionIsNaN, TSQLExpressionIs)
TAST_CLASS_IMPL(TSQLExpressionIsEmpty, TSQLExpressionIs)
TAST_CLASS_IMPL(TSQLExpressionIsOfType, TSQLExpressionIs)
TAST_CLASS_IMPL(TSQLExpressionIsNullOp, TSQLExpressionOperation)
TAST_CLASS_IMPL(TSQLExpressionNotNull, TSQLExpressionOperation)
TAST_CLASS_IMPL(TSQLExpressionIn, TSQLExpressionLogicalOperation)
TAST_CLASS_IMPL(TSQLExpressionInSet, TSQLExpressionIn)
TAST_CLASS_IMPL(TSQLExpressionInSubQuery, TSQLExpressionIn)
TAST_CLASS_IMPL(TSQLExpressionSubQueryOperation, TSQLExpressionItem)
TAST_CLASS_IMPL(TSQLExpressionExists, TSQLExpressionSubQueryOperation)
TAST_CLASS_IMPL(TSQLExpressionSingular, TSQLExpressionSubQueryOperation)
TAST_CLASS_IMPL(TSQLExpressionBetween, TSQLExpressionLogicalOperation)
TAST_CLASS_IMPL(TSQLExpressionOverlaps, TSQLExpressionLogicalOperation)
TAST_CLASS_IMPL(TSQLExpressionLikeTemplate, TSQLExpressionLogicalOperation)
TAST_CLASS_IMPL(TSQLExpressionIsDistinctFrom, TSQLExpressionLogicalOperation)
TAST_CLASS_IMPL(TSQLExpressionLogicalCollection, TSQLExpressionItemWithExpressionList)
TAST_CLASS_IMPL(TSQLExpressionAnd, TSQLExpressionLogicalCollection)
TAST_CLASS_IMPL(TSQLExpressionOr, TSQLExpressionLogicalCollection)
TAST_CLASS_IMPL(TSQLExpressionsList, TastNodeWithList)
TAST_CLASS_IMPL(TSQLExpressionExpressionsList, TSQLExpressionItem)
TAST_CLASS_IMPL(TSQLType, TastNode)
TAST_CLASS_IMPL(TSQLTypeStandard, TSQLType)
TAST_CLASS_IMPL(TSQLTypeUser, TSQLType)

TAST_CHILD_DEFINE(TSQLExpressionColumn, TSQLObjectColumn, Column)
TAST_CHILD_DEFINE(TSQLExpressionFunction, TSQLQualifiedName, FunctionName)
TAST_CHILD_DEFINE(TSQLExpressionSelect, TSQLSubSelectStatement, Statement)
TAST_CHILD_DEFINE(TSQLExpressionAggregate, TSQLQualifiedName, FunctionName)
TAST_CHILD_DEFINE(TSQLExpressionTypeCast, TSQLType, TargetType)
TAST_CHILD_DEFINE(TSQLExpressionCompWithSubQuery, TSQLSubSelectStatement, Statement)
TAST_CHILD_DEFINE(TSQLExpressionInSet, TSQLExpressionsList, Values)
TAST_CHILD_DEFINE(TSQLExpressionInSubQuery, TSQLSubSelectStatement, Statement)
TAST_CHILD_DEFINE(TSQLExpressionSubQueryOperation, TSQLSubSelectStatement, Statement)
TAST_CHILD_DEFINE(TSQLTypeUser, TSQLQualifiedName, TypeName)

namespace {

// Optional children are passed without a check: a null, or a node that is no TastNode, prints
// nothing.
void Print(TastNodeBase* n, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (n && n->Is<TastNode>()) static_cast<TastNode*>(n)->BuildSQL(b, f);
}

// A sub-query inside an expression prints with the builder's sub-query format.
void PrintSubQuery(TSQLSubSelectStatement* s, TSQLBuilder& b) {
  // The brackets are written even without a statement, so a missing sub-query prints as "()".
  b.WriteSymbol("(");
  if (s) s->BuildSQL(b, b.ExpressionsSubQueryFormat());
  b.WriteSymbol(")");
}

void PrintCondition(TSQLExpressionItem* e, TSQLBuilder& b, TSQLBuilderSelectFormat& f, TSQLBuilderConditionFormat& cf,
                    int level) {
  if (!e) return;
  // A condition printed as a condition does not pass through BuildSQL: counted here.
  TSQLBuilder::TNesting nesting(b);
  e->BuildConditionSQL(b, f, cf, level);
}

// One of the dialect's name lists: the one the context keeps, else made here from the dialect.
class TDialectNames {
 public:
  // The number picks the list: 0 count functions, 1 aggregates without DISTINCT, 2 aggregates, 3
  // built-in functions. It indexes both kGetters and the context's kept lists, so the two orders
  // must agree. The dialect is used only when the context has no list, and must not be null then.
  TDialectNames(TastContext* ctx, TastDialect* d, int which) {
    FList = ctx ? ctx->DialectNameList(which) : nullptr;
    if (FList) return;
    FOwn = std::make_unique<TSQLQualifiedNamesList>(ctx);
    using TGetter = void (TastDialect::*)(TSQLQualifiedNamesList&) const;
    static const TGetter kGetters[] = {&TastDialect::GetCountFunctionNames,
                                       &TastDialect::GetAggregateNamesWithoutDistinct, &TastDialect::GetAggregateNames,
                                       &TastDialect::GetBuiltinFunctionNames};
    (d->*kGetters[which])(*FOwn);
    FList = FOwn.get();
  }
  // The result points into the list. A list made here is freed with this object, so the object
  // must outlive the use of what it found.
  const TSQLQualifiedName* Find(const TSQLQualifiedName& name) const {
    const int i = FList->IndexOf(name);
    return i >= 0 ? FList->GetItem(i) : nullptr;
  }

 private:
  std::unique_ptr<TSQLQualifiedNamesList> FOwn;
  const TSQLQualifiedNamesList* FList = nullptr;
};

bool IsChain(const TastNode* n) {
  return n && n->Is<TSQLExpressionLogicalCollection>();
}

// How tightly a printed node binds its operands; an operand that binds looser than its
// place needs is written in brackets, so the text keeps the tree's meaning.
enum : int {
  // The values are compared, so their order counts: a higher one binds tighter, from 1 for OR to 9
  // for a primary. Callers add 1 to a level to demand the next tighter one, so a level inserted
  // between two others changes what they demand.
  kBindOr = 1,
  kBindAnd,
  kBindNot,
  kBindIsTest,  // IS ... where the dialect binds it looser than the comparisons
  kBindPredicate,
  kBindAdditive,
  kBindMultiplicative,
  kBindPrefix,
  kBindPrimary
};

int OperatorBinding(std::string_view op, const TastNodeBase* in) {
  if (op == "*" || op == "/" || op == "%") return kBindMultiplicative;
  if (op == "+" || op == "-" || op == "||" || op == "Concat") return kBindAdditive;
  const TastContext* ctx = in ? in->SQLContext() : nullptr;
  const TastDialect* d = ctx ? ctx->GetSyntaxProvider() : nullptr;
  // The dialect ranks the other operators: level 2 joins the multiplicative ones and 1 the
  // additive ones. Any other level, or no dialect at all, counts as a predicate, so that nested
  // operators of that kind get brackets instead of relying on a precedence nobody stated.
  const int level = d ? d->OperatorLevel(std::string(op)) : 0;
  return level == 2 ? kBindMultiplicative : level == 1 ? kBindAdditive : kBindPredicate;
}

// Without a context or a dialect the answer is false, and the IS tests rank with the comparisons.
bool IsTestsBindLoosely(const TastNodeBase* n) {
  const TastContext* ctx = n ? n->SQLContext() : nullptr;
  const TastDialect* d = ctx ? ctx->GetSyntaxProvider() : nullptr;
  return d && d->IsTestsBindLoosely();
}

// A comparison symbol read as a prefix operator, after another operator ("j -> >'s' is not
// null"), takes all that follows as its operand. Printed with brackets round it, the text
// would read back with the operator before it made postfix and the symbol a comparison; so
// its operand is written as it was read.
bool IsComparisonPrefix(const TSQLExpressionOperatorPrefix* n) {
  const std::string_view op = n->OperatorText();
  return op == ">" || op == "<" || op == "=" || op == ">=" || op == "<=" || op == "<>" || op == "!=";
}

// A prefix operator that is no sign where the dialect's prefix operators take the rest of the
// expression (PostgreSQL's "@ a + b" is @ (a + b)). Where text follows such an operation, the
// text can read back with the operand taking it too ("/ (> d) > x" as / ((> d) > x)), or
// with the operand cut short: so an operand whose text ends with one is written in brackets
// where text follows it (EndsInPrefixTakingTheRest).
bool TakesTheRest(const TSQLExpressionOperatorPrefix* n) {
  const TastContext* ctx = n->SQLContext();
  const TastDialect* d = ctx ? ctx->GetSyntaxProvider() : nullptr;
  // The dialect must ask for this; without one no prefix takes the rest. The signs are left out
  // below, so "- a + b" stays (- a) + b.
  if (!d || !d->PrefixOperatorsTakeTheRest()) return false;
  const std::string_view op = n->OperatorText();
  return op != "-" && op != "+";
}

// Whether the print of n ends with the operand of a comparison symbol read as a prefix
// operator, down the right side of its operators ("a ~ >x"). Such a text was read with the
// prefix only because what came after it ("< 5" in "a ~ > x < 5") made the other reading
// fail: a bracket written after it for the operators' binding would let "(a ~ >x)" read back
// as "(a ~) > x". So n is written without such brackets, as it was read.
bool EndsInComparisonPrefix(const TastNodeBase* n) {
  while (n) {
    if (n->Is<TSQLExpressionOperatorPrefix>()) {
      const auto* prefix = static_cast<const TSQLExpressionOperatorPrefix*>(n);
      if (IsComparisonPrefix(prefix)) return true;
      // Another prefix, such as "-", is passed through: whatever ends its operand's text also ends
      // its own.
      n = prefix->Expression();
    } else if (n->ClassType() == &TSQLExpressionOperatorBinary::StaticClass()) {
      // The exact class was compared, not its descendants, as a derived class may print its parts
      // in another way.
      n = static_cast<const TSQLExpressionOperatorBinary*>(n)->RightOperand();
    } else {
      return false;
    }
  }
  return false;
}

// The kinds below are told by the nodes' class records, which follow the classes'
// inheritance: a walk of a few pointers where a dynamic_cast compares type names, and
// every operand printed asks for them.
bool IsPostfixTest(const TastNodeBase* n) {
  return n && (n->Is<TSQLExpressionIs>() || n->Is<TSQLExpressionIsNullOp>() || n->Is<TSQLExpressionNotNull>());
}

// Ranks a node by the outermost operator of its print. Columns, constants, calls, casts and
// bracket nodes fall through to primary, so their binding never calls for brackets; a missing node
// counts the same.
int BindingOf(const TastNodeBase* n) {
  if (!n) return kBindPrimary;
  if (n->Is<TSQLExpressionLogicalCollection>()) {
    const auto* list = static_cast<const TSQLExpressionLogicalCollection*>(n);
    // A list of one prints as its item alone and so binds as the item: an OR list that holds a
    // single column is a primary (9), not an OR (1).
    if (list->GetCount() == 1) return BindingOf(list->GetItem(0));
    return list->Is<TSQLExpressionOr>() ? kBindOr : kBindAnd;
  }
  if (n->Is<TSQLExpressionNot>()) return kBindNot;
  // This test must come before the logical operations: TSQLExpressionIs inherits from them and
  // would be ranked as a predicate even where the dialect binds IS looser.
  if (IsPostfixTest(n)) return IsTestsBindLoosely(n) ? kBindIsTest : kBindPredicate;
  if (n->Is<TSQLExpressionOperatorBinary>()) {
    const auto* bin = static_cast<const TSQLExpressionOperatorBinary*>(n);
    return OperatorBinding(bin->OperatorText(), bin);
  }
  if (n->Is<TSQLExpressionLogicalOperation>() || n->Is<TSQLExpressionCompWithSet>() ||
      n->Is<TSQLExpressionOperatorPostfix>())
    return kBindPredicate;
  if (n->Is<TSQLExpressionOperatorPrefix>()) return kBindPrefix;
  return kBindPrimary;
}

// Whether the print of n ends with an operation of a prefix operator that takes the rest of
// the expression, down the right side of its operators where they write no brackets there.
bool EndsInPrefixTakingTheRest(const TastNodeBase* n) {
  while (n) {
    if (n->Is<TSQLExpressionOperatorPrefix>()) {
      const auto* prefix = static_cast<const TSQLExpressionOperatorPrefix*>(n);
      // A comparison prefix writes its operand without brackets for binding, so nothing closes the
      // text here and the search goes on into the operand.
      if (IsComparisonPrefix(prefix)) {
        n = prefix->Expression();
        continue;
      }
      if (TakesTheRest(prefix)) return true;
      n = prefix->Expression();
      // An operand looser than a prefix is written in brackets, and these close the text: "- (a *
      // @ b)" ends with ")", since the product (7) is below 8, so "@" cannot take in what follows.
      if (n && BindingOf(n) < kBindPrefix && !EndsInComparisonPrefix(n)) return false;
    } else if (n->ClassType() == &TSQLExpressionOperatorBinary::StaticClass()) {
      const auto* bin = static_cast<const TSQLExpressionOperatorBinary*>(n);
      n = bin->RightOperand();
      // The right operand's place asks for one level more than the operator has. In "a + @ b" the
      // prefix (8) satisfies 7 and the search goes on; in "a * (b + @ c)" the sum (6) is below 8,
      // so brackets close it.
      if (n && BindingOf(n) < OperatorBinding(bin->OperatorText(), bin) + 1 && !EndsInComparisonPrefix(n)) return false;
    } else {
      return false;
    }
  }
  return false;
}

// Whether a binary operation's left operand is written in brackets, as its printer decides.
bool LeftOperandInBrackets(const TSQLExpressionOperatorBinary* n) {
  // Repeats the choices of ChainedLeftOperand and, for an operand outside the chain, of
  // PrintOperand, without printing. A change to the bracket rules there has to be made here too,
  // or BeginsWithMissingOperand judges a text other than the one written.
  const TastNodeBase* left = n->Expression();
  if (!left) return false;
  const int binding = OperatorBinding(n->OperatorText(), n);
  const int leftBinding = BindingOf(left);
  if (left->ClassType() == &TSQLExpressionOperatorBinary::StaticClass() &&
      !static_cast<const TSQLExpressionOperatorBinary*>(left)->Extender()) {
    // A link of the chain the printer walks.
    if (binding == kBindPredicate && leftBinding == kBindPredicate) return !EndsInComparisonPrefix(left);
    if (binding != kBindPredicate && leftBinding >= binding) return EndsInPrefixTakingTheRest(left);
  }
  // A comparison wants its left operand one level tighter than itself: in "(a Like b) = c" the
  // operand's 5 is below 6, while in "a + b = c" the sum's 6 is enough.
  const int need = binding == kBindPredicate ? binding + 1 : binding;
  return (leftBinding < need && !EndsInComparisonPrefix(left)) || EndsInPrefixTakingTheRest(left);
}

// Whether the print of n begins with an operator: a criteria cell's operation whose left
// operand is missing ("= 5"), down the left side of its operators written without brackets.
bool BeginsWithMissingOperand(const TastNodeBase* n) {
  while (n && n->ClassType() == &TSQLExpressionOperatorBinary::StaticClass()) {
    const auto* bin = static_cast<const TSQLExpressionOperatorBinary*>(n);
    if (!bin->Expression()) return true;
    // The text then starts with "(" and not with an operator, so a missing operand further in no
    // longer matters.
    if (LeftOperandInBrackets(bin)) return false;
    n = bin->Expression();
  }
  return false;
}

// A comparison symbol read as a prefix operator whose operand begins with a criteria cell's
// operation without its left operand ("+ < = 2 > x" is + (< (= (2 > x)))), at the end of an
// operand that text follows ("... > y"): written bare, the operation would take the prefix as
// its left operand ("(+ <) = ((2 > x) > y)"), so the prefix writes it in brackets. Found down
// the right side of n's print where no bracket closes it first.
const TSQLExpressionOperatorPrefix* PrefixCutShortByWhatFollows(const TastNodeBase* n) {
  while (n) {
    if (n->Is<TSQLExpressionOperatorPrefix>()) {
      const auto* prefix = static_cast<const TSQLExpressionOperatorPrefix*>(n);
      n = prefix->Expression();
      const bool comparison = IsComparisonPrefix(prefix);
      if (comparison && BeginsWithMissingOperand(n)) return prefix;
      // An operation as its operand ("+ < (a = (2 > d)) >"): written bare, the text after it
      // could read into the operation's right operand, the prefix then taking its left one alone.
      if (comparison && n && n->ClassType() == &TSQLExpressionOperatorBinary::StaticClass() &&
          BindingOf(n) < kBindPrefix)
        return prefix;
      // Brackets written for the binding already close the operand, so nothing after it can cut
      // in. A comparison prefix asks for kBindOr, the lowest level, so this line ends the search
      // only for other prefixes.
      if (n && BindingOf(n) < (comparison ? kBindOr : kBindPrefix) && !EndsInComparisonPrefix(n)) return nullptr;
    } else if (n->ClassType() == &TSQLExpressionOperatorBinary::StaticClass()) {
      const auto* bin = static_cast<const TSQLExpressionOperatorBinary*>(n);
      n = bin->RightOperand();
      // A right operand that begins with an operator is written bare by the binary operation's
      // print, however loosely it binds, so the search has to go on into it.
      if (n && !BeginsWithMissingOperand(n) && BindingOf(n) < OperatorBinding(bin->OperatorText(), bin) + 1 &&
          !EndsInComparisonPrefix(n))
        return nullptr;
    } else {
      return nullptr;
    }
  }
  return nullptr;
}

// The prefix operation that writes its operand in brackets while an operand is printed.
thread_local const TSQLExpressionOperatorPrefix* tCutShortPrefix = nullptr;

// followed: text of the node it belongs to comes after the operand.
void PrintOperand(TastNodeBase* n, int binding, TSQLBuilder& b, TSQLBuilderSelectFormat& f, bool followed = false) {
  // There are two grounds for brackets: the operand binds looser than its place, as a + b (6)
  // under "*" (7), or text follows that the operand's end would take in. An operand ending in a
  // comparison prefix is spared the first kind only.
  const bool brackets =
      n && ((BindingOf(n) < binding && !EndsInComparisonPrefix(n)) || (followed && EndsInPrefixTakingTheRest(n)));
  if (brackets) b.WriteSymbol("(");
  const TSQLExpressionOperatorPrefix* outer = tCutShortPrefix;
  // Found before printing, because the prefix may lie deep inside the operand and cannot know what
  // follows it; its DoBuildSQL compares itself with this pointer. Brackets round the whole operand
  // already shield it, so the outer value then stays.
  if (followed && !brackets) tCutShortPrefix = PrefixCutShortByWhatFollows(n);
  Print(n, b, f);
  // Operands nested in this one set their own value, so the outer one is put back for the rest of
  // the enclosing operand.
  tCutShortPrefix = outer;
  if (brackets) b.WriteSymbol(")");
}

// Operands of a predicate (IS, IN, BETWEEN, LIKE, ...) bind at least as tightly as arithmetic.
void PrintPredicateOperand(TastNodeBase* n, TSQLBuilder& b, TSQLBuilderSelectFormat& f, bool followed = true) {
  // The level is one above the comparisons: "a = b" (5) as an operand of IN is written "(a = b)
  // In", while "a + b" (6) stays bare. Callers pass followed as false for an operand that ends
  // their text.
  PrintOperand(n, kBindAdditive, b, f, followed);
}

// The operand of IS ..., ISNULL, NOTNULL: where they bind loosely, anything up to NOT (a
// comparison, an operator, LIKE, another IS test); else as a predicate's operand.
void PrintIsTestOperand(TastNodeBase* n, const TastNodeBase* test, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // Where the tests bind loosely the limit is 4 and "a = b Is Null" stays bare; elsewhere it is 6,
  // so the comparison (5) is written "(a = b) Is Null".
  PrintOperand(n, IsTestsBindLoosely(test) ? kBindIsTest : kBindAdditive, b, f, true);
}

}  // namespace

// True also for null and for an AND or OR list of one primary item, as BindingOf looks through
// such a list.
bool BindsAsPrimary(const TastNodeBase* n) {
  return BindingOf(n) == kBindPrimary;
}

void BuildCommaSeparatedSQL(TastNodeWithList* list, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (!list) return;
  // The separator is itself a short list of nodes, a comma and a space, made for this one print.
  auto sep = NewNode<TastNodeWithList>(list->SQLContext());
  sep->AddSymbol(",");
  sep->AddSpace(2);
  list->BuildSeparatedSQL(b, f, sep.get());
}

namespace {
// A call of a function named by the keyword ALL or DISTINCT (SQL Server and Access read
// such calls): written first in an argument list it would read back as the list's own ALL or
// DISTINCT, "count(distinct(b), x)" as count(DISTINCT (b), x).
bool IsQuantifierNamedCall(const TastNode* n) {
  if (!n || !n->Is<TSQLExpressionFunction>()) return false;
  const TSQLQualifiedName* name = static_cast<const TSQLExpressionFunction*>(n)->FunctionName();
  // Only a single name held as a keyword or built-in token can be taken for the quantifier; a
  // qualified name or one with a link does not read as the bare word.
  if (!name || name->PartCount() != 1 || name->DatabaseLink()) return false;
  const TastNode* part = name->Part(0);
  if (!part || !(part->Is<TastTokenKeyword>() || part->Is<TastTokenBuiltin>())) return false;
  const std::string_view text = static_cast<const TastToken*>(part)->Text();
  return SameText(text, "All") || SameText(text, "Distinct");
}

// The operand an operation writes first, or null where it writes itself first ("a" of "a * b",
// "a Is Null", "a::int").
const TastNode* OperandWrittenFirst(const TastNode* n) {
  const bool operandFirst = n->Is<TSQLExpressionOperatorBinary>() || n->Is<TSQLExpressionOperatorPostfix>() ||
                            n->Is<TSQLExpressionCompWithSet>() || n->Is<TSQLExpressionLogicalOperation>() ||
                            n->Is<TSQLExpressionIsNullOp>() || n->Is<TSQLExpressionNotNull>() ||
                            n->Is<TSQLExpressionCastOperator>();
  // The classes tested above derive from TSQLExpressionOperation, which this cast relies on; a
  // class added to the test must do so too.
  return operandFirst ? static_cast<const TSQLExpressionOperation*>(n)->Expression() : nullptr;
}

// Whether the print of n begins with such a call, down the operands written first
// ("all(b) * c", "distinct(b) + 1").
bool BeginsWithQuantifierNamedCall(const TastNode* n) {
  for (; n; n = OperandWrittenFirst(n))
    if (IsQuantifierNamedCall(n)) return true;
  return false;
}

// A call's arguments; a first one that begins with such a call is written in brackets.
void BuildArgumentsSQL(TastNodeWithList* list, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // Only the first argument stands where a quantifier may stand, so it alone is examined; other
  // lists take the common comma printing.
  if (!list || list->GetCount() == 0 || !BeginsWithQuantifierNamedCall(list->GetItem(0))) {
    BuildCommaSeparatedSQL(list, b, f);
    return;
  }
  // Two arguments distinct(b) and x print as "(distinct(b)), x". The comma and its space repeat
  // those of BuildCommaSeparatedSQL, so that both paths lay out arguments alike.
  for (int i = 0; i < list->GetCount(); ++i) {
    if (i > 0) {
      b.WriteSymbol(",");
      b.RequestSpace(2);
    }
    if (i == 0) b.WriteSymbol("(");
    if (TastNode* item = list->GetItem(i)) item->BuildSQL(b, f);
    if (i == 0) b.WriteSymbol(")");
  }
}
}  // namespace

// Follows the operands written first to the left end of the text: for (- a) + b the sum itself is
// no prefix operation, but its left operand is, so the answer is true.
bool BeginsWithPrefixOperator(const TastNode* n) {
  for (; n; n = OperandWrittenFirst(n))
    if (n->Is<TSQLExpressionOperatorPrefix>()) return true;
  return false;
}

// --- TSQLExpressionItem ---

std::unique_ptr<TSQLExpressionItem> TSQLExpressionItem::SplitCondition(std::unique_ptr<TSQLExpressionItem> self,
                                                                       TSQLExpressionItem*& left) {
  // A bare value has no operator to split at, so it is made a comparison: "x" becomes "x = True"
  // with left set to x.
  TastContext* ctx = SQLContext();
  auto constant = NewNode<TSQLExpressionConstant>(ctx);
  constant->AddKeyword("True");
  // Taken before the move below: left goes on pointing to this node, which from then on belongs to
  // the new comparison.
  left = self.get();
  auto eq = NewNode<TSQLExpressionOperatorBinary>(ctx, "=", std::move(self));
  eq->SetRightOperand(std::move(constant));
  return eq;
}

void TSQLExpressionItem::BuildConditionSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f, TSQLBuilderConditionFormat&,
                                           int) {
  // By default a condition prints like any expression, and the layout format and level go no
  // further; brackets, AND and OR lists override this to pass them on.
  BuildSQL(b, f);
}

std::unique_ptr<TSQLExpressionItem> SplitCondition(std::unique_ptr<TSQLExpressionItem> cond,
                                                   TSQLExpressionItem*& left) {
  left = nullptr;
  if (!cond) return nullptr;
  // The address is taken first because the call moves cond away. The caller must go on with the
  // returned node: it may be a new parent of the old one or, for NOT, the comparison that replaces
  // it.
  TSQLExpressionItem* p = cond.get();
  return p->SplitCondition(std::move(cond), left);
}

// --- TSQLExpressionItemWithList ---

TSQLExpressionItemWithList::~TSQLExpressionItemWithList() {
  // Clear hands the items to FreeLater, where the vector's own destructor would free them one
  // inside the other.
  Clear();
}

void TSQLExpressionItemWithList::CheckIndex(int index, bool allowEnd) const {
  int n = GetCount();
  // With allowEnd the index may equal the count, the place after the last item, which Insert needs
  // in order to append.
  if (index < 0 || index > n || (index == n && !allowEnd)) RaiseListIndexError(index);
}

int TSQLExpressionItemWithList::Add(std::unique_ptr<TastNode> node) {
  // A null node is stored like any other; printing and GetChildren pass over it.
  FItems.push_back(std::move(node));
  return GetCount() - 1;
}

void TSQLExpressionItemWithList::Insert(int index, std::unique_ptr<TastNode> node) {
  CheckIndex(index, true);
  FItems.insert(FItems.begin() + index, std::move(node));
}

TastNode* TSQLExpressionItemWithList::GetItem(int index) const {
  CheckIndex(index);
  return FItems[index].get();
}

void TSQLExpressionItemWithList::SetItem(int index, std::unique_ptr<TastNode> node) {
  CheckIndex(index);
  // The old item is held until the function ends, so it is freed only when the new one is already
  // in its place.
  auto old = std::move(FItems[index]);
  FItems[index] = std::move(node);
}

std::unique_ptr<TastNode> TSQLExpressionItemWithList::ExtractAt(int index) {
  CheckIndex(index);
  // Ownership goes to the caller and the later items move down by one, so a loop that empties a
  // list from the front keeps asking for index 0.
  auto p = std::move(FItems[index]);
  FItems.erase(FItems.begin() + index);
  return p;
}

void TSQLExpressionItemWithList::Clear() {
  while (!FItems.empty()) {
    // Each item leaves the list before it is handed on, so the list never shows a node that is on
    // its way out. FreeLater spares a deep tree a recursion as deep as itself, and working from
    // the back moves no other item.
    auto p = std::move(FItems.back());
    FItems.pop_back();
    FreeLater(std::move(p));
  }
}

void TSQLExpressionItemWithList::DoAssign(const TastNodeBase* source) {
  TSQLExpressionItem::DoAssign(source);
  // A source without a list gives its base part only, and the items here stay. Otherwise they are
  // replaced by copies, so the two lists share no node.
  if (auto* s = dynamic_cast<const TSQLExpressionItemWithList*>(source)) {
    Clear();
    for (auto& item : s->FItems) Add(CopyItem(item.get()));
  }
}

void TSQLExpressionItemWithList::GetChildren(TastNodeList& list) const {
  // The base's children come before the items and null items are left out, so a position in this
  // list need not match an item index.
  TSQLExpressionItem::GetChildren(list);
  for (auto& item : FItems)
    if (item) list.push_back(item.get());
}

void TSQLExpressionItemWithList::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  for (int i = 0; i < GetCount(); ++i) {
    // The comma depends on the position alone: a null item prints nothing, but its comma stays.
    if (i > 0) {
      b.WriteSymbol(",");
      b.RequestSpace(3);
    }
    Print(FItems[i].get(), b, f);
  }
}

// --- TSQLExpressionConstant ---

void TSQLExpressionConstant::AddToken(std::unique_ptr<TastNode> token, bool spaceBefore, int spaceKind) {
  // The space is an item of its own: a keyword and then a string added with spaceBefore make three
  // items. Code that counts items depends on this, as TSQLExpressionNot::SplitCondition does when
  // it looks for a lone True.
  if (spaceBefore) AddSpace(spaceKind);
  Add(std::move(token));
}
void TSQLExpressionConstant::AddBuiltin(const std::string& text, bool spaceBefore, int spaceKind) {
  AddToken(NewNode<TastTokenBuiltin>(SQLContext(), text), spaceBefore, spaceKind);
}
void TSQLExpressionConstant::AddKeyword(const std::string& text, bool spaceBefore, int spaceKind) {
  AddToken(NewNode<TastTokenKeyword>(SQLContext(), text), spaceBefore, spaceKind);
}
void TSQLExpressionConstant::AddNumber(const std::string& text, bool spaceBefore, int spaceKind) {
  AddToken(NewNode<TastTokenNumber>(SQLContext(), text), spaceBefore, spaceKind);
}
void TSQLExpressionConstant::AddString(const std::string& text, bool spaceBefore, int spaceKind) {
  AddToken(NewNode<TastTokenString>(SQLContext(), text), spaceBefore, spaceKind);
}
void TSQLExpressionConstant::AddSymbol(const std::string& text, bool spaceBefore, int spaceKind) {
  AddToken(NewNode<TastTokenSymbol>(SQLContext(), text), spaceBefore, spaceKind);
}
void TSQLExpressionConstant::AddSpace(int spaceKind) {
  Add(NewNode<TastNodeSpace>(SQLContext(), spaceKind));
}

void TSQLExpressionConstant::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // Unlike the base list this writes no commas: the tokens form one value, and its spaces are
  // items already.
  for (auto& item : FItems) Print(item.get(), b, f);
}

// --- Simple operands ---

TSQLExpressionParameter::TSQLExpressionParameter(TastContext* ctx) : TSQLExpressionItem(ctx) {
  // The order of the AddField calls numbers the fields, after those that the base constructors
  // registered, and the returned index is how each is found later. The class record passed in
  // names the class that registers the field.
  FMarkerIdx = AddField(&StaticClass());
  FParameterNameIdx = AddField(&StaticClass());
}

void TSQLExpressionParameter::DoAssign(const TastNodeBase* source) {
  TSQLExpressionItem::DoAssign(source);
  // These members are not registered fields, so they are copied by hand; one added to the class
  // must be added here, or the target of an assignment keeps its old value.
  if (auto* s = dynamic_cast<const TSQLExpressionParameter*>(source)) {
    DataType = s->DataType;
    CompareOperator = s->CompareOperator;
    BoundColumnName = s->BoundColumnName;
    BoundSourceName = s->BoundSourceName;
    BoundObject = s->BoundObject;
    BoundField = s->BoundField;
  }
}

void TSQLExpressionParameter::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  Print(Marker(), b, f);
  Print(ParameterName(), b, f);
}

TSQLExpressionColumn::TSQLExpressionColumn(TastContext* ctx) : TSQLExpressionItem(ctx) {
  FColumnIdx = AddField(&StaticClass());
}
void TSQLExpressionColumn::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  Print(Column(), b, f);
}

TSQLExpressionSelect::TSQLExpressionSelect(TastContext* ctx) : TSQLExpressionItem(ctx) {
  FStatementIdx = AddField(&StaticClass());
}
void TSQLExpressionSelect::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  PrintSubQuery(Statement(), b);
}

// --- Functions ---

TSQLExpressionFunction::TSQLExpressionFunction(TastContext* ctx) : TSQLExpressionItem(ctx) {
  FFunctionNameIdx = AddField(&StaticClass());
  FArgumentsIdx = AddField(&StaticClass());
}

void TSQLExpressionFunction::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  TastContext* ctx = SQLContext();
  TastDialect* d = ctx ? ctx->GetSyntaxProvider() : nullptr;
  if (TSQLQualifiedName* name = FunctionName()) {
    bool printed = false;
    if (d && !name->DatabaseLink()) {  // a function over a link is the remote one: as written
      // Kept as a local until the name is printed, since found may point into a list that this
      // object owns.
      TDialectNames builtins(ctx, d, 3);
      const TSQLQualifiedName* found = builtins.Find(*name);
      if (found) {
        // The dialect's spelling of the name.
        auto spelled = name->Clone(ctx);
        // The list's entry is const and not this node's to print, so a temporary name takes its
        // parts. It is cleared first so that nothing of the spelling in the tree remains.
        spelled->Clear();
        spelled->Assign(found);
        spelled->BuildSQL(b, f);
        printed = true;
      }
    }
    if (!printed) name->BuildSQL(b, f);
  }
  b.WriteSymbol("(");
  BuildArgumentsSQL(Arguments(), b, f);
  b.WriteSymbol(")");
}

void TSQLExpressionFunctionSubString::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (FunctionName())
    FunctionName()->BuildSQL(b, f);
  else
    b.WriteBuiltin("SubString");
  b.WriteSymbol("(");
  TastNodeWithList* args = Arguments();
  // The keyword form replaces the commas: arguments s, 2 and 3 print as "SubString(s From 2 For
  // 3)", and with two arguments the For part is left out.
  int n = args ? args->GetCount() : 0;
  if (n > 0) {
    args->GetItem(0)->BuildSQL(b, f);
    b.RequestSpace(3);
  }
  b.WriteKeyword("From");
  b.RequestSpace(3);
  if (n > 1) args->GetItem(1)->BuildSQL(b, f);
  if (n > 2) {
    b.RequestSpace(3);
    b.WriteKeyword("For");
    b.RequestSpace(3);
    args->GetItem(2)->BuildSQL(b, f);
  }
  b.WriteSymbol(")");
}

TSQLExpressionAggregate::TSQLExpressionAggregate(TastContext* ctx) : TSQLExpressionItem(ctx) {
  FFunctionNameIdx = AddField(&StaticClass());
  FArgumentIdx = AddField(&StaticClass());
}

void TSQLExpressionAggregate::DoAssign(const TastNodeBase* source) {
  TSQLExpressionItem::DoAssign(source);
  if (auto* s = dynamic_cast<const TSQLExpressionAggregate*>(source)) DistinctMode = s->DistinctMode;
}

void TSQLExpressionAggregate::BuildNameSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  TSQLQualifiedName* name = FunctionName();
  if (!name) return;
  TastContext* ctx = SQLContext();
  TastDialect* d = ctx ? ctx->GetSyntaxProvider() : nullptr;
  // A plain name found in one of the count or aggregate lists is a built-in and is written without
  // any prefix. It keeps the spelling in the tree, where TSQLExpressionFunction writes the
  // dialect's.
  if (d && name->PartCount() == 1 && !name->DatabaseLink()) {
    bool known = false;
    for (int which : {0, 2, 1})
      if (!known) known = TDialectNames(ctx, d, which).Find(*name) != nullptr;
    if (known) {
      auto* tok = dynamic_cast<TastToken*>(name->Part(0));
      b.WriteBuiltin(tok ? tok->Text().View() : std::string_view());
      return;
    }
  }
  bool schemas = d && d->SupportsSchemas();
  int n = name->PartCount();
  if (n == 0) {
    name->BuildLinkSQL(b, f);
    return;
  }
  // Object part, schema part, database prefix.
  auto prefix = name->Clone(ctx);
  // The parts come off the end of a clone, as extracting them would empty the tree's own name.
  // With schemas, db.s.f gives object f, schema s and prefix db; without them, s stays in the
  // prefix.
  auto object = prefix->ExtractLastPart();
  std::unique_ptr<TastNode> schema;
  if (schemas && n >= 2) schema = prefix->ExtractLastPart();
  bool printPrefix = false;
  if (prefix->PartCount() > 0) {
    const TSQLQualifiedName* def = ctx ? ctx->GetDefaultDatabase() : nullptr;
    // The prefix is dropped only when the builder skips prefixes and it equals the context's
    // default database: db.s.f then prints as "s.f". Without a context there is nothing to compare
    // it with, so it is written.
    printPrefix = b.ObjectPrefixSkipping() == opsSkipNone || !ctx || !ctx->SameQualifiedNames(prefix.get(), def);
  }
  if (printPrefix) {
    prefix->BuildPartsOnlySQL(b, f);
    b.WriteSymbol(".");
  }
  if (schema) {
    schema->BuildSQL(b, f);
    b.WriteSymbol(".");
  }
  object->BuildSQL(b, f);
  // The link goes with the name even when its database part was skipped.
  prefix->BuildLinkSQL(b, f);
}

void TSQLExpressionAggregate::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  BuildNameSQL(b, f);
  b.WriteSymbol("(");
  if (!Argument()) {
    b.WriteSymbol("*");
  } else {
    // Mode 1 prints Distinct and mode 2 Unique; any other value prints no word.
    if (DistinctMode == 1 || DistinctMode == 2) {
      b.WriteKeyword(DistinctMode == 1 ? "Distinct" : "Unique");
      b.RequestSpace(3);
    }
    // Several arguments are held as one expression list: they print inside the aggregate's
    // own brackets, not as a bracketed row value.
    if (auto* list = dynamic_cast<TSQLExpressionExpressionsList*>(Argument()); list && list->Expressions()) {
      BuildArgumentsSQL(list->Expressions(), b, f);
    } else if (DistinctMode == 0 && BeginsWithQuantifierNamedCall(Argument())) {
      // Bare, the argument distinct(b) would read back as the aggregate's own DISTINCT over b, so
      // it prints as "((distinct(b)))" counting the aggregate's brackets. After a printed Distinct
      // or Unique the quantifier's place is taken and this branch is not used.
      b.WriteSymbol("(");
      Argument()->BuildSQL(b, f);
      b.WriteSymbol(")");
    } else {
      Argument()->BuildSQL(b, f);
    }
  }
  b.WriteSymbol(")");
}

// --- CASE ---

TSQLCaseFunctionItem::TSQLCaseFunctionItem(TastContext* ctx) : TastNode(ctx) {
  FWhenExpressionIdx = AddField(&StaticClass());
  FThenResultIdx = AddField(&StaticClass());
}

void TSQLCaseFunctionItem::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("When");
  b.RequestSpace(3);
  Print(WhenExpression(), b, f);
  b.RequestSpace(3);
  b.WriteKeyword("Then");
  b.RequestSpace(3);
  Print(ThenResult(), b, f);
}

TSQLExpressionCaseFunction::TSQLExpressionCaseFunction(TastContext* ctx) : TSQLExpressionItemWithList(ctx) {
  FCaseOperandIdx = AddField(&StaticClass());
  FElseResultIdx = AddField(&StaticClass());
}

void TSQLExpressionCaseFunction::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("Case");
  b.RequestSpace(3);
  // Covers the operand and the branches and is taken back before End. The two calls must stay
  // paired, or what prints after the CASE is indented too far.
  b.IncIndent(f.IndentInPart());
  Print(CaseOperand(), b, f);
  for (auto& item : FItems) {
    b.RequestSpace(0);
    Print(item.get(), b, f);
    // WHEN branches and the ELSE part use the same space request and EndBranch, so that ELSE is
    // laid out as one more branch.
    b.EndBranch(0);
  }
  if (ElseResult()) {
    b.RequestSpace(0);
    b.WriteKeyword("Else");
    b.RequestSpace(3);
    ElseResult()->BuildSQL(b, f);
    b.EndBranch(0);
  }
  b.RequestSpace(0);
  b.DecIndent();
  b.WriteKeyword("End");
}

// --- Operations ---

TSQLExpressionExpressionItem::TSQLExpressionExpressionItem(TastContext* ctx) : TSQLExpressionItem(ctx) {
  FExpressionIdx = AddField(&StaticClass());
}

TSQLExpressionExpressionItem::TSQLExpressionExpressionItem(TastContext* ctx, std::unique_ptr<TSQLExpressionItem> e)
    : TSQLExpressionExpressionItem(ctx) {
  SetExpression(std::move(e));
}

void TSQLExpressionExpressionItem::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  Print(Expression(), b, f);
}

std::unique_ptr<TSQLExpressionItem> TSQLExpressionOperation::SplitCondition(std::unique_ptr<TSQLExpressionItem> self,
                                                                            TSQLExpressionItem*& left) {
  // An operation already has a place for a left operand, so it stays as it is. left becomes null
  // for a criteria cell's operation written without one, such as "> 5".
  left = Expression();
  return self;
}

void TSQLExpressionOperation::RemoveLeftOperand(const TSQLExpressionItem* e) {
  // The operands are compared by their text, not by address: with e = a, "a > 5" becomes "> 5"
  // while "b > 5" stays whole.
  if (SameNodeText(Expression(), e)) SetExpression(nullptr);
}

void TSQLExpressionOperation::SetMissingLeftOperand(const TSQLExpressionItem* e) {
  // The reverse of RemoveLeftOperand: "> 5" with e = a becomes "a > 5". A clone is set because a
  // node has one owner and the same e may complete several operations of a list.
  if (!Expression() && e) SetExpression(e->Clone(SQLContext()));
}

TSQLExpressionOperationExpression::TSQLExpressionOperationExpression(TastContext* ctx) : TSQLExpressionOperation(ctx) {
  FRightOperandIdx = AddField(&StaticClass());
}

TSQLExpressionOperationExpression::TSQLExpressionOperationExpression(TastContext* ctx,
                                                                     std::unique_ptr<TSQLExpressionItem> left)
    : TSQLExpressionOperationExpression(ctx) {
  SetExpression(std::move(left));
}

// --- Brackets and NOT ---

bool TSQLExpressionBrackets::IsCondition() const {
  // Brackets answer for their content, so "(a = 1)" is a condition; empty brackets are none.
  return Expression() && Expression()->IsCondition();
}

std::unique_ptr<TSQLExpressionItem> TSQLExpressionBrackets::SplitCondition(std::unique_ptr<TSQLExpressionItem> self,
                                                                           TSQLExpressionItem*& left) {
  left = nullptr;
  // The content is released, split and put back, as splitting may wrap it in a new node: "(x)"
  // becomes "(x = True)" with left set to x. The brackets remain the outer node, so self is
  // returned.
  if (Expression()) SetExpression(::SplitCondition(ReleaseExpression(), left));
  return self;
}

void TSQLExpressionBrackets::RemoveLeftOperand(const TSQLExpressionItem* e) {
  if (Expression()) Expression()->RemoveLeftOperand(e);
}

void TSQLExpressionBrackets::SetMissingLeftOperand(const TSQLExpressionItem* e) {
  if (Expression()) Expression()->SetMissingLeftOperand(e);
}

void TSQLExpressionBrackets::BuildConditionSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f,
                                               TSQLBuilderConditionFormat& cf, int level) {
  b.WriteSymbol("(");
  bool pushed = cf.IndentNestedConditions() > 0;
  if (pushed) b.IncIndent(cf.IndentNestedConditions());
  // The content is one level deeper, so a layout that breaks lines only at the topmost AND or OR
  // leaves it alone.
  PrintCondition(Expression(), b, f, cf, level + 1);
  if (pushed) b.DecIndent();
  b.WriteSymbol(")");
}

void TSQLExpressionBrackets::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteSymbol("(");
  Print(Expression(), b, f);
  b.WriteSymbol(")");
}

std::unique_ptr<TSQLExpressionItem> TSQLExpressionNot::SplitCondition(std::unique_ptr<TSQLExpressionItem> self,
                                                                      TSQLExpressionItem*& left) {
  left = nullptr;
  if (!Expression()) return self;
  // Kept for the comparison below. The same node coming back means the operand was already an
  // operation, a bracket or a list, and NOT stays round it, as in "Not (a = 1)".
  TSQLExpressionItem* inner = Expression();
  auto split = ::SplitCondition(ReleaseExpression(), left);
  TSQLExpressionItem* result = split.get();
  SetExpression(std::move(split));
  if (result == inner) return self;
  auto* bin = dynamic_cast<TSQLExpressionOperatorBinary*>(result);
  // Only the comparison just made from a bare operand may be turned round: the old operand on its
  // left, "=", and a lone keyword True on its right. Anything else keeps the NOT.
  if (!bin || bin->Expression() != inner || bin->OperatorText() != "=") return self;
  auto* c = dynamic_cast<TSQLExpressionConstant*>(bin->RightOperand());
  if (!c || c->GetCount() != 1) return self;
  auto* kw = dynamic_cast<TastTokenKeyword*>(c->GetItem(0));
  if (!kw || kw->ClassType() != &TastTokenKeyword::StaticClass() || kw->Text() != "True") return self;
  kw->SetText("False");
  // "Not x" becomes "x = False": the NOT node lets go of the comparison and goes.
  return ReleaseExpression();
}

void TSQLExpressionNot::RemoveLeftOperand(const TSQLExpressionItem* e) {
  if (Expression()) Expression()->RemoveLeftOperand(e);
}

void TSQLExpressionNot::SetMissingLeftOperand(const TSQLExpressionItem* e) {
  if (Expression()) Expression()->SetMissingLeftOperand(e);
}

namespace {
// A logical list that binds looser than where it is printed (an OR list inside an AND list,
// any list under NOT) is written in brackets, so that the text keeps the tree's meaning.
void PrintLooserList(TSQLExpressionItem* item, bool orOnly, TSQLBuilder& b, TSQLBuilderSelectFormat& f,
                     bool followed = false) {
  auto* list = dynamic_cast<TSQLExpressionLogicalCollection*>(item);
  // Inside an AND list "(a Or b)" needs its brackets, while a nested AND means the same without
  // them, which is what orOnly is for. A list of one prints as its item, so its count rules it
  // out.
  const bool looser = (list && list->GetCount() > 1 && (!orOnly || list->Is<TSQLExpressionOr>())) ||
                      (followed && EndsInPrefixTakingTheRest(item));
  if (looser) b.WriteSymbol("(");
  Print(item, b, f);
  if (looser) b.WriteSymbol(")");
}
}  // namespace

void TSQLExpressionNot::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("Not");
  b.RequestSpace(4);
  // NOT binds looser than the comparisons, so "Not a = 1" keeps its meaning bare; an AND list of a
  // and b prints as "Not (a And b)".
  PrintLooserList(Expression(), false, b, f);
}

// --- Casts and field selection ---

TSQLExpressionTypeCast::TSQLExpressionTypeCast(TastContext* ctx) : TSQLExpressionOperation(ctx) {
  FTargetTypeIdx = AddField(&StaticClass());
}

void TSQLExpressionCast::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("Cast");
  b.WriteSymbol("(");
  // The operand stands between the opening bracket and the word As, which bound it already, so no
  // binding is checked.
  Print(Expression(), b, f);
  b.RequestSpace(3);
  b.WriteKeyword("As");
  b.RequestSpace(3);
  Print(TargetType(), b, f);
  b.WriteSymbol(")");
}

void TSQLExpressionCastOperator::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // The "::" operator asks for a primary: "- a" (8) is below 9 and is written in brackets, since
  // bare it would read back as the negative of the cast a.
  PrintOperand(Expression(), kBindPrimary, b, f);
  b.WriteSymbol("::");
  Print(TargetType(), b, f);
}

TSQLExpressionConvert::TSQLExpressionConvert(TastContext* ctx) : TSQLExpressionTypeCast(ctx) {
  FStyleIdx = AddField(&StaticClass());
}

void TSQLExpressionConvert::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("Convert");
  b.WriteSymbol("(");
  // The type comes before the value, the other way round from CAST, and the style is a third
  // argument written only when present.
  Print(TargetType(), b, f);
  b.WriteSymbol(",");
  Print(Expression(), b, f);
  if (Style()) {
    b.WriteSymbol(",");
    Style()->BuildSQL(b, f);
  }
  b.WriteSymbol(")");
}

TSQLExpressionFieldSelection::TSQLExpressionFieldSelection(TastContext* ctx) : TSQLExpressionExpressionItem(ctx) {
  FFieldNameIdx = AddField(&StaticClass());
}

void TSQLExpressionFieldSelection::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  Print(Expression(), b, f);
  // No field name stands for all fields, and the print then ends with ".*".
  if (FieldName()) {
    b.WriteSymbol(".");
    FieldName()->BuildSQL(b, f);
  } else {
    b.WriteSymbol(".*");
  }
}

// --- Operators ---

void TSQLOperator::DoAssign(const TastNodeBase* source) {
  TastNode::DoAssign(source);
  if (auto* s = dynamic_cast<const TSQLOperator*>(source)) OperatorText = s->OperatorText;
}

void TSQLOperator::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.WriteSymbol(OperatorText);
}

TSQLExpressionOperator::TSQLExpressionOperator(TastContext* ctx) : TSQLExpressionOperation(ctx) {
  FOperatorIdx = AddField(&StaticClass());
}

TSQLExpressionOperator::TSQLExpressionOperator(TastContext* ctx, std::string_view operatorText,
                                               std::unique_ptr<TSQLExpressionItem> left)
    : TSQLExpressionOperator(ctx) {
  SetOperator(NewNode<TSQLOperator>(ctx, operatorText));
  SetExpression(std::move(left));
}

TSQLExpressionOperator::TSQLExpressionOperator(TastContext* ctx, std::unique_ptr<TSQLOperator> op,
                                               std::unique_ptr<TSQLExpressionItem> left)
    : TSQLExpressionOperator(ctx) {
  SetOperator(std::move(op));
  SetExpression(std::move(left));
}

void TSQLExpressionOperatorPrefix::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (Operator()) {
    b.RequestSpace(3);
    Operator()->BuildSQL(b, f);
    // Two signs in a row must not run together: "-" before "- a" would give "--", which starts a
    // comment in SQL.
    b.KeepApartFromNext();
  }
  // PrintOperand has found that the text after an enclosing operand would change what this prefix
  // takes. The test is by address, so other prefixes inside that operand print as usual.
  if (tCutShortPrefix == this) {
    b.WriteSymbol("(");
    Print(Expression(), b, f);
    b.WriteSymbol(")");
    return;
  }
  // A comparison prefix passes the lowest level, so the binding never puts brackets round its
  // operand; "-" over a + b finds 6 below 8 and writes the sum in brackets.
  PrintOperand(Expression(), IsComparisonPrefix(this) ? kBindOr : kBindPrefix, b, f);
}

void TSQLExpressionOperatorPostfix::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  PrintOperand(Expression(), kBindPrimary, b, f);
  // "? *!" must not print as "?*!", which scans as one operator.
  b.KeepApartFromNext();
  Print(Operator(), b, f);
}

TSQLExpressionOperatorBinary::TSQLExpressionOperatorBinary(TastContext* ctx) : TSQLExpressionOperator(ctx) {
  FRightOperandIdx = AddField(&StaticClass());
}

TSQLExpressionOperatorBinary::TSQLExpressionOperatorBinary(TastContext* ctx, const std::string& operatorText,
                                                           std::unique_ptr<TSQLExpressionItem> left)
    : TSQLExpressionOperatorBinary(ctx) {
  SetOperator(NewNode<TSQLOperator>(ctx, operatorText));
  SetExpression(std::move(left));
}

TSQLExpressionOperatorBinary::TSQLExpressionOperatorBinary(TastContext* ctx, std::unique_ptr<TSQLOperator> op,
                                                           std::unique_ptr<TSQLExpressionItem> left)
    : TSQLExpressionOperatorBinary(ctx) {
  SetOperator(std::move(op));
  SetExpression(std::move(left));
}

TSQLExpressionOperatorBinary::TSQLExpressionOperatorBinary(TastContext* ctx, std::unique_ptr<TSQLExpressionItem> left,
                                                           std::unique_ptr<TSQLOperator> op,
                                                           std::unique_ptr<TSQLExpressionItem> right)
    : TSQLExpressionOperatorBinary(ctx, std::move(op), std::move(left)) {
  SetRightOperand(std::move(right));
}

bool TSQLExpressionOperatorBinary::IsCondition() const {
  TastContext* ctx = SQLContext();
  TastDialect* d = ctx ? ctx->GetSyntaxProvider() : nullptr;
  // Which operators compare is the dialect's choice, and without one the base dialect's list
  // decides. The list is filled anew at each call.
  TStringList ops;
  if (d) {
    d->GetComparisonOperators(ops);
  } else {
    TastDialect base;
    base.GetComparisonOperators(ops);
  }
  const std::string_view text = OperatorText();
  for (int i = 0; i < ops.Count(); ++i)
    if (SameText(ops[i], text)) return true;
  return false;
}

void TSQLExpressionOperatorBinary::SetMissingLeftOperand(const TSQLExpressionItem* e) {
  TSQLExpressionOperator::SetMissingLeftOperand(e);
  // The right side is filled as well, since it can itself be a cell's operation that lacks its
  // left operand.
  if (RightOperand()) RightOperand()->SetMissingLeftOperand(e);
}

namespace {
// The left operand of a binary operator that the operator's print writes in its own loop (a
// link of the same chain), with whether it goes in brackets; null where the chain ends there.
TSQLExpressionOperatorBinary* ChainedLeftOperand(const TSQLExpressionOperatorBinary* top, bool& bracketed) {
  TSQLExpressionItem* operand = top->Expression();
  if (!operand || operand->ClassType() != &TSQLExpressionOperatorBinary::StaticClass()) return nullptr;
  auto* left = static_cast<TSQLExpressionOperatorBinary*>(operand);
  // A left operand with an extender ends the chain and prints through its own BuildSQL instead of
  // in the caller's loop.
  if (left->Extender()) return nullptr;
  const int binding = OperatorBinding(top->OperatorText(), top);
  const int leftBinding = BindingOf(left);
  // Predicates chain with brackets, as in "((a = b) = c) = d", and arithmetic without, as in "a -
  // b - c". A tighter left operand may join too, such as a * b (7) in "a * b + c" (6). The
  // bracketed flag is set only when a node is returned. LeftOperandInBrackets follows the same
  // rules.
  if (binding == kBindPredicate) {
    if (leftBinding != kBindPredicate) return nullptr;
    bracketed = !EndsInComparisonPrefix(left);
  } else {
    if (leftBinding < binding) return nullptr;
    bracketed = EndsInPrefixTakingTheRest(left);
  }
  return left;
}
}  // namespace

const TastNodeBase* ChildPrintedInLoop(const TastNodeBase* parent) {
  if (!parent->Is<TSQLExpressionOperatorBinary>()) return nullptr;
  const auto* op = static_cast<const TSQLExpressionOperatorBinary*>(parent);
  if (op->Extender()) return nullptr;
  const TastNodeBase* e = op->Expression();
  return e && e->ClassType() == &TSQLExpressionOperatorBinary::StaticClass() ? e : nullptr;
}

void TSQLExpressionOperatorBinary::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // Arithmetic chains are left-associative; comparisons and operators of unknown binding do
  // not chain, so their left operand of the same kind is written in brackets ((a & b) & c).
  // The left operands of a chain are walked in a loop, not by recursion, with or without
  // those brackets, so a chain of any length prints.
  std::vector<TSQLExpressionOperatorBinary*> chain{this};
  std::vector<bool> bracketed;  // bracketed[k]: chain[k + 1] is written in brackets
  bool inBrackets = false;
  while (TSQLExpressionOperatorBinary* left = ChainedLeftOperand(chain.back(), inBrackets)) {
    bracketed.push_back(inBrackets);
    chain.push_back(left);
  }
  // Each bracketed link begins at the same leftmost operand, so all the opening brackets come
  // together before it: ((a & b) & c) & d, with "&" ranked as a predicate, makes three links and
  // two brackets.
  for (bool open : bracketed)
    if (open) b.WriteSymbol("(");
  TSQLExpressionOperatorBinary* first = chain.back();
  const int binding = OperatorBinding(first->OperatorText(), first);
  // The innermost left operand lies outside the chain, so it alone of the left operands goes
  // through PrintOperand. An operator comes next, hence followed is true.
  PrintOperand(first->Expression(), binding == kBindPredicate ? binding + 1 : binding, b, f, true);
  // Goes from the innermost link outwards, each adding its operator and right operand, so (a - b)
  // - c gives "a - b - c". A right operand needs one level more than its operator, so a - (b - c)
  // keeps its brackets: 6 is below 7.
  for (size_t k = chain.size(); k-- > 0;) {
    TSQLExpressionOperatorBinary* link = chain[k];
    b.RequestSpace(3);
    Print(link->Operator(), b, f);
    b.RequestSpace(2);
    // A right operand that begins with an operator (a criteria cell's "> x" after another
    // operator: "+ < = > x") was read so only because it stood bare: it is written as it was
    // read, since in brackets it reads back otherwise ("< = (> x)" as (<) = (> x)).
    if (BeginsWithMissingOperand(link->RightOperand()))
      Print(link->RightOperand(), b, f);
    else
      PrintOperand(link->RightOperand(), OperatorBinding(link->OperatorText(), link) + 1, b, f);
    // The entry at k - 1 speaks of chain[k], whose text has just ended. The outermost link has no
    // entry, as brackets round the whole operation are its parent's business.
    if (k > 0 && bracketed[k - 1]) b.WriteSymbol(")");
  }
}

// --- Comparison with a set ---

void TSQLExpressionCompWithSet::DoAssign(const TastNodeBase* source) {
  TSQLExpressionOperator::DoAssign(source);
  if (auto* s = dynamic_cast<const TSQLExpressionCompWithSet*>(source)) Quantifier = s->Quantifier;
}

void TSQLExpressionCompWithSet::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  PrintPredicateOperand(Expression(), b, f);
  if (Operator()) {
    b.RequestSpace(3);
    Operator()->BuildSQL(b, f);
    b.RequestSpace(3);
  }
  // Opens no bracket after the quantifier: the derived classes call this first and then write
  // their sub-query, expression or values. 1 prints Some, 2 prints Any and any other value prints
  // All.
  b.WriteKeyword(Quantifier == 1 ? "Some" : (Quantifier == 2 ? "Any" : "All"));
}

TSQLExpressionCompWithSubQuery::TSQLExpressionCompWithSubQuery(TastContext* ctx) : TSQLExpressionCompWithSet(ctx) {
  FStatementIdx = AddField(&StaticClass());
}

void TSQLExpressionCompWithSubQuery::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  TSQLExpressionCompWithSet::DoBuildSQL(b, f);
  PrintSubQuery(Statement(), b);
}

TSQLExpressionCompWithSetExpression::TSQLExpressionCompWithSetExpression(TastContext* ctx)
    : TSQLExpressionCompWithSet(ctx) {
  FSetExpressionIdx = AddField(&StaticClass());
}

void TSQLExpressionCompWithSetExpression::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  TSQLExpressionCompWithSet::DoBuildSQL(b, f);
  b.WriteSymbol("(");
  Print(SetExpression(), b, f);
  b.WriteSymbol(")");
}

TSQLExpressionCompWithSetSetOfExpressions::TSQLExpressionCompWithSetSetOfExpressions(TastContext* ctx)
    : TSQLExpressionCompWithSet(ctx) {
  FValuesIdx = AddField(&StaticClass());
}

void TSQLExpressionCompWithSetSetOfExpressions::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  TSQLExpressionCompWithSet::DoBuildSQL(b, f);
  b.WriteSymbol("(");
  BuildCommaSeparatedSQL(Values(), b, f);
  b.WriteSymbol(")");
}

// --- IS family ---

void TSQLExpressionIs::DoAssign(const TastNodeBase* source) {
  TSQLExpressionLogicalOperation::DoAssign(source);
  if (auto* s = dynamic_cast<const TSQLExpressionIs*>(source)) Negated = s->Negated;
}

void TSQLExpressionIs::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  PrintIsTestOperand(Expression(), this, b, f);
  b.RequestSpace(3);
  b.WriteKeyword("Is");
  if (Negated) {
    b.RequestSpace(3);
    b.WriteKeyword("Not");
  }
  b.RequestSpace(3);
  // The derived classes supply only the last words, so the operand's brackets and the place of Not
  // are the same for the whole family.
  BuildWordSQL(b, f);
}

void TSQLExpressionIsNull::BuildWordSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.WriteKeyword("Null");
}
void TSQLExpressionIsTrue::BuildWordSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.WriteKeyword("True");
}
void TSQLExpressionIsFalse::BuildWordSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.WriteKeyword("False");
}
void TSQLExpressionIsUnknown::BuildWordSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.WriteKeyword("Unknown");
}
void TSQLExpressionIsNaN::BuildWordSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.WriteKeyword("NaN");
}
void TSQLExpressionIsEmpty::BuildWordSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.WriteKeyword("Empty");
}

TSQLExpressionIsOfType::TSQLExpressionIsOfType(TastContext* ctx) : TSQLExpressionIs(ctx) {
  FTypesIdx = AddField(&StaticClass());
}

void TSQLExpressionIsOfType::DoAssign(const TastNodeBase* source) {
  TSQLExpressionIs::DoAssign(source);
  if (auto* s = dynamic_cast<const TSQLExpressionIsOfType*>(source)) TypeKeyword = s->TypeKeyword;
}

void TSQLExpressionIsOfType::BuildWordSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("Of");
  b.RequestSpace(3);
  if (TypeKeyword) {
    b.WriteKeyword("Type");
    b.RequestSpace(3);
  }
  b.WriteSymbol("(");
  // A missing or empty type list still leaves its pair of brackets in the text.
  if (Types() && Types()->GetCount() > 0) BuildCommaSeparatedSQL(Types(), b, f);
  b.WriteSymbol(")");
}

void TSQLExpressionIsNullOp::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // This is the one-word test "a IsNull", a node kind apart from "a Is Null". IsPostfixTest ranks
  // both alike, so the operand follows the same bracket rule.
  PrintIsTestOperand(Expression(), this, b, f);
  b.RequestSpace(3);
  b.WriteKeyword("IsNull");
}

void TSQLExpressionNotNull::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  PrintIsTestOperand(Expression(), this, b, f);
  b.RequestSpace(3);
  b.WriteKeyword("NotNull");
}

// --- IN ---

void TSQLExpressionIn::DoAssign(const TastNodeBase* source) {
  TSQLExpressionLogicalOperation::DoAssign(source);
  if (auto* s = dynamic_cast<const TSQLExpressionIn*>(source)) Negated = s->Negated;
}

void TSQLExpressionIn::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // Writes the operand, an optional Not and the word In; the derived classes call this first and
  // add the values or the sub-query.
  PrintPredicateOperand(Expression(), b, f);
  if (Negated) {
    b.RequestSpace(3);
    b.WriteKeyword("Not");
  }
  b.RequestSpace(3);
  b.WriteKeyword("In");
}

TSQLExpressionInSet::TSQLExpressionInSet(TastContext* ctx) : TSQLExpressionIn(ctx) {
  FValuesIdx = AddField(&StaticClass());
}

void TSQLExpressionInSet::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  TSQLExpressionIn::DoBuildSQL(b, f);
  b.RequestSpace(3);
  b.WriteSymbol("(");
  // The value list writes its commas but no brackets, so they are written here, and a missing list
  // prints as "()".
  Print(Values(), b, f);
  b.WriteSymbol(")");
}

TSQLExpressionInSubQuery::TSQLExpressionInSubQuery(TastContext* ctx) : TSQLExpressionIn(ctx) {
  FStatementIdx = AddField(&StaticClass());
}

void TSQLExpressionInSubQuery::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  TSQLExpressionIn::DoBuildSQL(b, f);
  b.RequestSpace(3);
  PrintSubQuery(Statement(), b);
}

// --- Sub-query predicates ---

TSQLExpressionSubQueryOperation::TSQLExpressionSubQueryOperation(TastContext* ctx) : TSQLExpressionItem(ctx) {
  FStatementIdx = AddField(&StaticClass());
}

void TSQLExpressionSubQueryOperation::BuildKeywordCall(TSQLBuilder& b, const char* keyword) {
  // No space is requested between the word and the bracket that PrintSubQuery opens, so the
  // predicate reads like a call.
  b.WriteKeyword(keyword);
  PrintSubQuery(Statement(), b);
}

void TSQLExpressionExists::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  BuildKeywordCall(b, "Exists");
}
void TSQLExpressionSingular::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  BuildKeywordCall(b, "Singular");
}

// --- BETWEEN, OVERLAPS, LIKE, IS DISTINCT FROM ---

TSQLExpressionBetween::TSQLExpressionBetween(TastContext* ctx) : TSQLExpressionLogicalOperation(ctx) {
  FLowerBoundIdx = AddField(&StaticClass());
  FUpperBoundIdx = AddField(&StaticClass());
}

void TSQLExpressionBetween::DoAssign(const TastNodeBase* source) {
  TSQLExpressionLogicalOperation::DoAssign(source);
  if (auto* s = dynamic_cast<const TSQLExpressionBetween*>(source)) Negated = s->Negated;
}

void TSQLExpressionBetween::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  PrintPredicateOperand(Expression(), b, f);
  if (Negated) {
    b.RequestSpace(3);
    b.WriteKeyword("Not");
  }
  b.RequestSpace(3);
  b.WriteKeyword("Between");
  b.RequestSpace(3);
  // The bounds are parted by the word And, so an operand holding an AND must not stand bare: an
  // AND list (2) as the lower bound is below 6 and gets brackets.
  PrintPredicateOperand(LowerBound(), b, f);
  b.RequestSpace(3);
  b.WriteKeyword("And");
  b.RequestSpace(3);
  // Nothing of this node comes after the upper bound, so its end needs no guard against following
  // text.
  PrintPredicateOperand(UpperBound(), b, f, false);
}

TSQLExpressionOverlaps::TSQLExpressionOverlaps(TastContext* ctx) : TSQLExpressionLogicalOperation(ctx) {
  FLeftStartIdx = AddField(&StaticClass());
  FLeftEndIdx = AddField(&StaticClass());
  FRightStartIdx = AddField(&StaticClass());
  FRightEndIdx = AddField(&StaticClass());
}

void TSQLExpressionOverlaps::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteSymbol("(");
  // The four fields are two pairs of start and end. Each stands between the brackets and the comma
  // written here, so plain Print is enough.
  Print(LeftStart(), b, f);
  b.WriteSymbol(",");
  Print(LeftEnd(), b, f);
  b.WriteSymbol(")");
  b.RequestSpace(3);
  b.WriteKeyword("Overlaps");
  b.RequestSpace(3);
  b.WriteSymbol("(");
  Print(RightStart(), b, f);
  b.WriteSymbol(",");
  Print(RightEnd(), b, f);
  b.WriteSymbol(")");
}

TSQLExpressionLikeTemplate::TSQLExpressionLikeTemplate(TastContext* ctx) : TSQLExpressionLogicalOperation(ctx) {
  FPatternIdx = AddField(&StaticClass());
  FEscapeExpressionIdx = AddField(&StaticClass());
}

void TSQLExpressionLikeTemplate::DoAssign(const TastNodeBase* source) {
  TSQLExpressionLogicalOperation::DoAssign(source);
  if (auto* s = dynamic_cast<const TSQLExpressionLikeTemplate*>(source)) {
    LikeKeyword = s->LikeKeyword;
    Negated = s->Negated;
  }
}

void TSQLExpressionLikeTemplate::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  PrintPredicateOperand(Expression(), b, f);
  b.RequestSpace(3);
  if (Negated) {
    b.WriteKeyword("Not");
    b.RequestSpace(3);
  }
  b.WriteKeyword(LikeKeyword);
  b.RequestSpace(3);
  // Text follows the pattern only when there is an Escape part, and only then must the pattern's
  // end be kept from taking it in.
  PrintPredicateOperand(Pattern(), b, f, EscapeExpression() != nullptr);
  if (EscapeExpression()) {
    b.RequestSpace(3);
    b.WriteKeyword("Escape");
    b.RequestSpace(3);
    EscapeExpression()->BuildSQL(b, f);
  }
}

TSQLExpressionIsDistinctFrom::TSQLExpressionIsDistinctFrom(TastContext* ctx) : TSQLExpressionLogicalOperation(ctx) {
  FRightOperandIdx = AddField(&StaticClass());
}

void TSQLExpressionIsDistinctFrom::DoAssign(const TastNodeBase* source) {
  TSQLExpressionLogicalOperation::DoAssign(source);
  if (auto* s = dynamic_cast<const TSQLExpressionIsDistinctFrom*>(source)) Negated = s->Negated;
}

void TSQLExpressionIsDistinctFrom::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // Despite its word Is, this ranks as a predicate and not with the IS tests, so its operand needs
  // the additive level in each dialect.
  PrintPredicateOperand(Expression(), b, f);
  b.RequestSpace(3);
  b.WriteKeyword("Is");
  b.RequestSpace(3);
  if (Negated) {
    b.WriteKeyword("Not");
    b.RequestSpace(3);
  }
  b.RequestSpace(3);
  b.WriteKeyword("Distinct");
  b.RequestSpace(3);
  b.WriteKeyword("From");
  b.RequestSpace(3);
  PrintPredicateOperand(RightOperand(), b, f, false);
}

// --- AND / OR chains ---

std::unique_ptr<TSQLExpressionItem> TSQLExpressionLogicalCollection::SplitCondition(
    std::unique_ptr<TSQLExpressionItem> self, TSQLExpressionItem*& left) {
  left = nullptr;
  // Only the first item supplies the left operand: x And b = 1 becomes x = True And b = 1 with
  // left set to x. The item is taken out and put back because splitting may return another node in
  // its place.
  if (GetCount() == 0) return self;
  auto first = ExtractAt(0);
  Insert(0, ::SplitCondition(std::move(first), left));
  return self;
}

void TSQLExpressionLogicalCollection::RemoveLeftOperand(const TSQLExpressionItem* e) {
  // Each item is tried on its own: with e = a, "a > 1 Or a < 5" becomes "> 1 Or < 5", and an
  // operation on something else keeps its left side.
  for (int i = 0; i < GetCount(); ++i)
    if (GetItem(i)) GetItem(i)->RemoveLeftOperand(e);
}

void TSQLExpressionLogicalCollection::SetMissingLeftOperand(const TSQLExpressionItem* e) {
  for (int i = 0; i < GetCount(); ++i)
    if (GetItem(i)) GetItem(i)->SetMissingLeftOperand(e);
}

void TSQLExpressionLogicalCollection::AbsorbItems(TSQLExpressionLogicalCollection& source, bool negate) {
  // Without this check a list absorbing itself would move its first item to its end forever, as
  // the count would never reach 0.
  if (&source == this) return;
  if (Extender() && source.Extender()) Extender()->Assign(source.Extender());
  // Taking from the front and adding at the end keeps the order, and source is left empty but
  // alive. With negate, x and y arrive as Not x and Not y; whether this list is an AND or an OR
  // does not change here.
  while (source.GetCount() > 0) {
    auto item = source.ExtractAt(0);
    if (negate) item = NewNode<TSQLExpressionNot>(SQLContext(), std::move(item));
    Add(std::move(item));
  }
}

void TSQLExpressionLogicalCollection::BuildItemConditionSQL(TSQLExpressionItem* item, bool brackets, TSQLBuilder& b,
                                                            TSQLBuilderSelectFormat& f, TSQLBuilderConditionFormat& cf,
                                                            int level) {
  if (!item) return;
  TSQLBuilder::TNesting nesting(b);
  // An item that already is a bracket node is not bracketed twice.
  if (brackets && !item->Is<TSQLExpressionBrackets>()) {
    b.WriteSymbol("(");
    item->BuildConditionSQL(b, f, cf, level);
    b.WriteSymbol(")");
  } else {
    item->BuildConditionSQL(b, f, cf, level);
  }
}

void TSQLExpressionLogicalCollection::BuildChainSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f,
                                                    TSQLBuilderConditionFormat& cf, int level, const char* word,
                                                    bool newLine) {
  bool isAnd = Is<TSQLExpressionAnd>();
  for (int i = 0; i < GetCount(); ++i) {
    if (i > 0) {
      b.RequestSpace(1);
      b.WriteKeyword(word);
      if (newLine)
        b.NewLine();
      else
        b.RequestSpace(1);
    }
    TSQLExpressionItem* item = GetItem(i);
    bool chain = IsChain(item);
    // Under AND a nested list gets brackets regardless of the options. Under OR it gets them only
    // when the builder asks, as AND binds tighter: a And b inside an OR with c prints as "(a And
    // b) Or c" with ParenthesizeANDGroups and "a And b Or c" without.
    bool brackets = isAnd ? (chain || b.ParenthesizeSingleCriterion())
                          : ((b.ParenthesizeANDGroups() && chain) || (b.ParenthesizeSingleCriterion() && !chain));
    // A prefix operator that takes the rest would swallow the And or Or that comes next, so each
    // item but the last is checked.
    if (i + 1 < GetCount() && EndsInPrefixTakingTheRest(item)) brackets = true;
    BuildItemConditionSQL(item, brackets, b, f, cf, level + 1);
  }
}

void TSQLExpressionAnd::BuildConditionSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f, TSQLBuilderConditionFormat& cf,
                                          int level) {
  // With nlTopmostLogical only a list at level 0 breaks lines. Its items print one level deeper,
  // so the lists inside it no longer count as topmost.
  bool nl = cf.NewLineAfter() == nlAllLogical || (cf.NewLineAfter() == nlTopmostLogical && level == 0);
  BuildChainSQL(b, f, cf, level, "And", nl);
}

void TSQLExpressionAnd::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // The plain print ignores the condition layout and the builder's optional brackets: it writes
  // only those the meaning needs.
  for (int i = 0; i < GetCount(); ++i) {
    if (i > 0) {
      b.RequestSpace(1);
      b.WriteKeyword("And");
      b.RequestSpace(1);
    }
    PrintLooserList(GetItem(i), true, b, f, i + 1 < GetCount());
  }
}

void TSQLExpressionOr::BuildConditionSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f, TSQLBuilderConditionFormat& cf,
                                         int level) {
  // A list of one writes neither the word Or nor brackets; its item takes its place, one level
  // down.
  if (GetCount() == 1) {
    PrintCondition(GetItem(0), b, f, cf, level + 1);
    return;
  }
  // The nlTopmostOr choice is tested for OR lists alone, so under it an AND list asks for no line
  // breaks.
  bool nl = cf.NewLineAfter() == nlAllLogical ||
            ((cf.NewLineAfter() == nlTopmostOr || cf.NewLineAfter() == nlTopmostLogical) && level == 0);
  BuildChainSQL(b, f, cf, level, "Or", nl);
}

void TSQLExpressionOr::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  for (int i = 0; i < GetCount(); ++i) {
    if (i > 0) {
      b.RequestSpace(0);
      b.WriteKeyword("Or");
      b.RequestSpace(0);
    }
    TSQLExpressionItem* item = GetItem(i);
    // OR binds loosest of all, so no item needs brackets for its binding. What remains is an item
    // whose end would take in the next Or, and the last item has none after it.
    const bool brackets = i + 1 < GetCount() && EndsInPrefixTakingTheRest(item);
    if (brackets) b.WriteSymbol("(");
    Print(item, b, f);
    if (brackets) b.WriteSymbol(")");
  }
}

// --- Lists and types ---

void TSQLExpressionsList::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // Writes no brackets: IN and the bracketed list below add their own round it.
  BuildCommaSeparatedSQL(this, b, f);
}

TSQLExpressionExpressionsList::TSQLExpressionExpressionsList(TastContext* ctx) : TSQLExpressionItem(ctx) {
  FExpressionsIdx = AddField(&StaticClass());
}

void TSQLExpressionExpressionsList::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // The brackets make this a row value such as "(a, b)". An aggregate with several arguments holds
  // them in this node too, but prints the inner list itself to avoid a second pair.
  b.WriteSymbol("(");
  BuildCommaSeparatedSQL(Expressions(), b, f);
  b.WriteSymbol(")");
}

TSQLTypeStandard::TSQLTypeStandard(TastContext* ctx) : TSQLType(ctx) {
  FTypeTokensIdx = AddField(&StaticClass());
}
void TSQLTypeStandard::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  Print(TypeTokens(), b, f);
}

TSQLTypeUser::TSQLTypeUser(TastContext* ctx) : TSQLType(ctx) {
  FTypeNameIdx = AddField(&StaticClass());
}
void TSQLTypeUser::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  Print(TypeName(), b, f);
}
