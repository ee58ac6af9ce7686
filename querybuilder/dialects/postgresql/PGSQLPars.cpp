// Tree building of the PostgreSQL dialect: the rules of the productions its grammar defines
// or overrides, over the SQL-92 family's rules for the ones it inherits (the query
// expression, the select clause, FROM and joins, GROUP BY, ORDER BY, names, CAST, EXTRACT).
#include "PGSQLPars.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "PGSQLTokens.h"
#include "zqMetadataContainer.h"
#include "zqPGSQLNodes.h"
#include "zqSQLContext.h"
#include "zqSQLTreeBuilder.h"

namespace {
// A number of LIMIT, OFFSET or $n as a 32-bit signed integer; raises the conversion error
// naming the text when it is out of range.
int32_t IntegerOf(std::string_view written) {
  const std::string text(written);
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX)
    throw EConvertError("'" + text + "' is not a valid integer value");
  return static_cast<int32_t>(v);
}

class PGSQLTreeBuilder : public TzqSQLTreeBuilder<PGSQLParser, PGSQLTreeBuilder> {
  using Base = TzqSQLTreeBuilder<PGSQLParser, PGSQLTreeBuilder>;
  using E = U<TSQLExpressionItem>;

 public:
  using Base::Base;

  // A condition is an expression: the condition entry starts at value_expression.
  std::unique_ptr<TastNode> BuildEntry(TzqParseEntry entry, int node) {
    if (entry == TzqParseEntry::Condition) return D().value_expression(node);
    return Base::BuildEntry(entry, node);
  }

  // --- Statements, query blocks, select list and FROM ---

  // The productions postgresql.grammar overrides that the family's rules read, with the
  // hooks below for PostgreSQL's own parts.
  static constexpr bool ReadsWithFamilyRule(std::string_view production) {
    return zqOneOf(production, {"select_statement", "subquery_statement", "query_specification", "sort_specification",
                                "literal", "function_call", "data_type"});
  }

  // query_expression [ order_by ] [ limit ] [ offset ], then the ";" of a statement.
  void select_statement_tail(R& r, TSQLSelectStatement& st) { LimitOffset(r, st); }
  void subquery_statement_tail(R& r, TSQLSubSelectStatement& st) { LimitOffset(r, st); }
  void LimitOffset(R& r, TSQLSubSelectStatement& st) {
    const bool limit = r.Decision();
    U<TSQLLimit> limitNode = limit ? D().limit_clause(r.Child(P::kProd_limit_clause)) : nullptr;
    U<TSQLOffset> offsetNode = r.Decision() ? D().offset_clause(r.Child(P::kProd_offset_clause)) : nullptr;
    if (limitNode || offsetNode) {
      auto& ext = PgSQLExtender<TPgSQLSubSelectStatementExtender>(st);
      ext.SetLimit(std::move(limitNode));
      ext.SetOffset(std::move(offsetNode));
    }
  }

  int32_t row_count(int n) {
    R r(FP, n);
    r.Decision();
    const int32_t count = IntegerOf(r.Token().Text);  // the grammar lets only counts that fit through
    r.Done();
    return count;
  }
  U<TSQLLimit> limit_clause(int n) {
    R r(FP, n);
    r.Token();
    auto l = NewNode<TSQLLimit>(C);
    l->Count = D().row_count(r.Child(P::kProd_row_count));
    r.Done();
    return l;
  }
  U<TSQLOffset> offset_clause(int n) {
    R r(FP, n);
    r.Token();
    auto o = NewNode<TSQLOffset>(C);
    o->Offset = D().row_count(r.Child(P::kProd_row_count));
    r.Done();
    return o;
  }

  // ( into | no_into ) after the select list; WHERE and HAVING take any expression.
  void query_specification_into(R& r, TSQLSubQuerySelectExpression& q) {
    if (r.Decision() == P::Rule::query_specification::into)
      PgSQLExtender<TPgSQLSubQuerySelectExpressionExtender>(q).SetInto(D().into_clause(r.Child(P::kProd_into_clause)));
  }
  E block_condition(R& r) { return D().value_expression(r.Child(P::kProd_value_expression)); }
  U<TPgSQLSelectIntoClause> into_clause(int n) {
    R r(FP, n);
    auto into = NewNode<TPgSQLSelectIntoClause>(C);
    r.Token();
    if (r.Decision()) {
      r.Decision();
      r.Token();
      into->Temporary = true;
    }
    if (r.Decision()) r.Token();
    into->SetTableName(D().qualified_name(r.Child(P::kProd_qualified_name)));
    r.Done();
    return into;
  }

  void sort_specification_tail(R& r, TSQLOrderByItem& item) {  // [ NULLS ( FIRST | LAST ) ]
    NullsOrder<P::Rule::sort_specification::nulls_first>(r, item);
  }
  // value_expression [ AS column_alias ]: an alias needs AS, and may be a reserved word.
  U<TSQLSelectItem> select_item_expression(R& r) {
    auto item = NewNode<TSQLSelectItemExpression>(C);
    item->SetExpression(D().value_expression(r.Child(P::kProd_value_expression)));
    if (r.Decision()) {
      r.Token();
      auto alias = NewNode<TSQLAliasExpressionAlias>(C);
      alias->AsWritten = true;
      R a(FP, r.Child(P::kProd_column_alias));
      if (a.Decision() == 0) {
        alias->SetAliasName(D().identifier(a.Child(P::kProd_identifier)));
      } else {  // a reserved word, which prints quoted: the same label to the server
        R w(FP, a.Child(P::kProd_reserved_word));
        w.Decision();
        alias->SetAliasName(TastTokenIdentifier::CreateAsWritten(C, w.Token().Text, false));
        w.Done();
      }
      a.Done();
      item->SetAlias(std::move(alias));
    }
    return item;
  }

  // --- Conditions and expressions ---

  // boolean_term { OR boolean_term }: one term alone, else one OR collection.
  E value_expression(int n) {
    TZQ_BUILDS(value_expression, "postgresql");
    using A = typename P::Rule::value_expression;
    R r(FP, n);
    if (r.Decision() == A::single) {
      E e = D().single_token(r.Child(P::kProd_single_token));
      r.Done();
      return e;
    }
    E first = D().boolean_term(r.Child(P::kProd_boolean_term));
    U<TSQLExpressionOr> list;
    while (r.Decision()) {
      if (!list) {
        list = NewNode<TSQLExpressionOr>(C);
        list->Add(std::move(first));
      }
      r.Token();
      list->Add(D().boolean_term(r.Child(P::kProd_boolean_term)));
    }
    r.Done();
    if (list) return list;
    return first;
  }

  // A literal, a column or $n standing alone.
  E single_token(int n) {
    using S = typename P::Rule::single_token;
    R one(FP, n);
    E e;
    switch (one.Decision()) {
      case S::literal:
        e = D().literal(one.Child(P::kProd_literal));
        break;
      case S::column:
        e = DottedColumn(one);
        break;
      case S::function:
        e = D().function_call(one.Child(P::kProd_function_call));
        break;
      default: {
        auto p = NewNode<TPGSQLPositionalParam>(C);
        p->Number = IntegerOf(one.Token().Text.substr(1));
        e = std::move(p);
        break;
      }
    }
    one.Done();
    return e;
  }
  // name { "." name }, each name ( Identifier | QuotedIdentifier ): the tree of a column
  // reference of those names.
  U<TastTokenIdentifier> NamePart(R& r) {
    return r.Decision() == 0 ? D().identifier_plain(r) : D().identifier_quoted(r);
  }
  E DottedColumn(R& r) {
    auto column = NewNode<TSQLObjectColumn>(C);
    column->AppendPart(NamePart(r));
    while (r.Decision()) {
      r.Token();
      column->AppendPart(NamePart(r));
    }
    auto col = NewNode<TSQLExpressionColumn>(C);
    col->SetColumn(std::move(column));
    return col;
  }
  E search_condition(int n) {  // a join condition: an expression
    TZQ_BUILDS(search_condition, "postgresql");
    R r(FP, n);
    E e = D().value_expression(r.Child(P::kProd_value_expression));
    r.Done();
    return e;
  }

  // { NOT } is_test { AND { NOT } is_test }: one factor alone, else one AND collection;
  // each NOT wraps what follows it.
  E NotFactor(R& r) {
    int nots = 0;
    while (r.Decision()) {
      r.Token();
      ++nots;
    }
    E e = D().is_test(r.Child(P::kProd_is_test));
    while (nots-- > 0) e = NewNode<TSQLExpressionNot>(C, std::move(e));
    return e;
  }
  E boolean_term(int n) {
    TZQ_BUILDS(boolean_term, "postgresql");
    R r(FP, n);
    E first = NotFactor(r);
    U<TSQLExpressionAnd> list;
    while (r.Decision()) {
      if (!list) {
        list = NewNode<TSQLExpressionAnd>(C);
        list->Add(std::move(first));
      }
      r.Token();
      list->Add(NotFactor(r));
    }
    r.Done();
    if (list) return list;
    return first;
  }

  // IS [ NOT ] ( TRUE | FALSE | NULL | UNKNOWN ) after its operand, the word's decision read:
  // word 0 TRUE, 1 FALSE, 2 NULL, 3 UNKNOWN.
  E IsTest(E operand, bool negated, int word) {
    U<TSQLExpressionIs> is;
    switch (word) {
      case 0:
        is = WithLeft<TSQLExpressionIsTrue>(std::move(operand));
        break;
      case 1:
        is = WithLeft<TSQLExpressionIsFalse>(std::move(operand));
        break;
      case 2:
        is = WithLeft<TSQLExpressionIsNull>(std::move(operand));
        break;
      default:
        is = WithLeft<TSQLExpressionIsUnknown>(std::move(operand));
        break;
    }
    is->Negated = negated;
    return is;
  }

  // comparison { ( IS [ NOT ] word | ISNULL | NOTNULL ) operators and comparisons } (from 9.5):
  // each test wraps the result, which is then the left operand of what follows it.
  E is_test(int n) {
    using A = typename P::Rule::is_test;
    R r(FP, n);
    E e = D().comparison(r.Child(P::kProd_comparison));
    while (r.Decision()) {
      const int test = r.Decision();
      r.Token();
      if (test == A::is) {
        const bool negated = OptionalNot(r);
        const int word = r.Decision();
        r.Token();
        e = IsTest(std::move(e), negated, word - A::is_true);
      } else if (test == A::isnull) {
        e = NewNode<TSQLExpressionIsNullOp>(C, std::move(e));
      } else {
        e = NewNode<TSQLExpressionNotNull>(C, std::move(e));
      }
      e = IsTestTail(r, std::move(e));
    }
    r.Done();
    return e;
  }
  // { user_operator operand } [ ( ">" | "<" ) operand ] [ "=" operand ] after a test.
  E IsTestTail(R& r, E e) {
    using A = typename P::Rule::is_test;
    while (r.Decision()) {
      U<TSQLOperator> op = D().user_operator(r.Child(P::kProd_user_operator));
      if (r.Decision() == A::op_value) {
        E right = D().postfix_tests(r.Child(P::kProd_postfix_tests));
        e = NewNode<TSQLExpressionOperatorBinary>(C, std::move(e), std::move(op), std::move(right));
      } else {
        e = D().quantified_subquery(r.Child(P::kProd_quantified_subquery), std::move(e), std::move(op));
      }
    }
    if (r.Decision()) {
      r.Decision();
      auto op = NewNode<TSQLOperator>(C, r.Token().Text);
      if (r.Decision() == A::rel_value) {
        E right = D().predicate(r.Child(P::kProd_predicate));
        e = NewNode<TSQLExpressionOperatorBinary>(C, std::move(e), std::move(op), std::move(right));
      } else {
        e = D().quantified_subquery(r.Child(P::kProd_quantified_subquery), std::move(e), std::move(op));
      }
    }
    if (r.Decision()) {
      auto op = NewNode<TSQLOperator>(C, r.Token().Text);
      if (r.Decision() == A::eq_value) {
        E right = D().comparison(r.Child(P::kProd_comparison));
        e = NewNode<TSQLExpressionOperatorBinary>(C, std::move(e), std::move(op), std::move(right));
      } else {
        e = D().quantified_subquery(r.Child(P::kProd_quantified_subquery), std::move(e), std::move(op));
      }
    }
    return e;
  }

  // The left side, nil for the empty alternative of a criteria cell.
  E Operand(R& r, int production, E (PGSQLTreeBuilder::*rule)(int)) {
    if (r.Decision() == 0) return nullptr;  // no_operand
    return (D().*rule)(r.Child(production));
  }

  // ( | predicate ) [ ( ">" | "<" ) ( predicate | quantified ) ] [ "=" ( comparison | quantified ) ]:
  // at most one ">" or "<", and "=" nests to the right.
  E comparison(int n) {
    using A = typename P::Rule::comparison;
    R r(FP, n);
    E left = Operand(r, P::kProd_predicate, &PGSQLTreeBuilder::predicate);
    if (r.Decision()) {
      r.Decision();
      auto op = NewNode<TSQLOperator>(C, r.Token().Text);
      if (r.Decision() == A::value) {
        E right = D().predicate(r.Child(P::kProd_predicate));
        left = NewNode<TSQLExpressionOperatorBinary>(C, std::move(left), std::move(op), std::move(right));
      } else {
        left = D().quantified_subquery(r.Child(P::kProd_quantified_subquery), std::move(left), std::move(op));
      }
    }
    if (r.Decision()) {
      auto op = NewNode<TSQLOperator>(C, r.Token().Text);
      if (r.Decision() == A::equal_value) {
        E right = D().comparison(r.Child(P::kProd_comparison));
        left = NewNode<TSQLExpressionOperatorBinary>(C, std::move(left), std::move(op), std::move(right));
      } else {
        left = D().quantified_subquery(r.Child(P::kProd_quantified_subquery), std::move(left), std::move(op));
      }
    }
    r.Done();
    return left;
  }

  // ( ALL | SOME | ANY ) "(" ( expression | sub-query ) ")" after a left operand and its operator.
  E quantified_subquery(int n, E left, U<TSQLOperator> op) {
    TZQ_BUILDS(quantified_subquery, "postgresql");
    using A = typename P::Rule::quantified_subquery;
    R r(FP, n);
    const int quantifier = r.Decision();
    r.Token();
    r.Token();
    U<TSQLExpressionCompWithSet> node;
    if (r.Decision() == A::expression) {
      auto set = NewNode<TSQLExpressionCompWithSetExpression>(C);
      set->SetSetExpression(D().value_expression(r.Child(P::kProd_value_expression)));
      node = std::move(set);
    } else {
      auto sub = NewNode<TSQLExpressionCompWithSubQuery>(C);
      sub->SetStatement(D().subquery_statement(r.Child(P::kProd_subquery_statement)));
      node = std::move(sub);
    }
    r.Token();
    node->SetOperator(std::move(op));
    node->SetExpression(std::move(left));
    node->Quantifier = static_cast<uint8_t>(quantifier);
    r.Done();
    return node;
  }

  E OperatorExpression(R& r) { return D().operator_expression(r.Child(P::kProd_operator_expression)); }

  // ( ( | op ) ( { IN ... } { BETWEEN ... } | LIKE ... ) | OVERLAPS ): the operand is read
  // once; each IN and BETWEEN round wraps the result.
  E predicate(int n) {
    using A = typename P::Rule::predicate;
    R r(FP, n);
    E e;
    const int alternative = r.Decision();
    if (alternative == A::single) {
      e = D().single_token(r.Child(P::kProd_single_token));
    } else if (alternative == A::overlaps) {
      auto o = NewNode<TSQLExpressionOverlaps>(C);
      r.Token();
      o->SetLeftStart(OperatorExpression(r));
      r.Token();
      o->SetLeftEnd(OperatorExpression(r));
      r.Token();
      r.Token();
      r.Token();
      o->SetRightStart(OperatorExpression(r));
      r.Token();
      o->SetRightEnd(OperatorExpression(r));
      r.Token();
      e = std::move(o);
    } else {
      if (r.Decision() == A::operand) e = OperatorExpression(r);
      if (r.Decision() == A::in_between) {
        while (r.Decision()) {
          const bool negated = OptionalNot(r);
          r.Token();
          r.Token();
          if (r.Decision() == A::subquery) {
            auto in = WithLeft<TSQLExpressionInSubQuery>(std::move(e));
            in->SetStatement(D().subquery_statement(r.Child(P::kProd_subquery_statement)));
            in->Negated = negated;
            e = std::move(in);
          } else {
            auto in = WithLeft<TSQLExpressionInSet>(std::move(e));
            in->SetValues(D().value_expression_list(r.Child(P::kProd_value_expression_list)));
            in->Negated = negated;
            e = std::move(in);
          }
          r.Token();
        }
        while (r.Decision()) {
          auto between = WithLeft<TSQLExpressionBetween>(std::move(e));
          between->Negated = OptionalNot(r);
          r.Token();
          between->SetLowerBound(OperatorExpression(r));
          r.Token();
          between->SetUpperBound(OperatorExpression(r));
          e = std::move(between);
        }
      } else {
        auto like = WithLeft<TSQLExpressionLikeTemplate>(std::move(e));
        like->Negated = OptionalNot(r);
        switch (r.Decision()) {
          case A::like:
            r.Token();
            like->LikeKeyword = "Like";
            break;
          case A::ilike:
            r.Token();
            like->LikeKeyword = "ILike";
            break;
          default:
            r.Token();
            r.Token();
            like->LikeKeyword = "Similar To";
            break;
        }
        like->SetPattern(OperatorExpression(r));
        if (r.Decision()) {
          r.Token();
          like->SetEscapeExpression(OperatorExpression(r));
        }
        e = std::move(like);
      }
    }
    r.Done();
    return e;
  }

  // ( | not_null ) { user_op ( not_null | quantified ) } { user_op }: left-nested binary
  // operators, then postfix ones.
  E operator_expression(int n) {
    using A = typename P::Rule::operator_expression;
    R r(FP, n);
    E e = Operand(r, P::kProd_postfix_tests, &PGSQLTreeBuilder::postfix_tests);
    while (r.Decision()) {
      U<TSQLOperator> op = D().user_operator(r.Child(P::kProd_user_operator));
      if (r.Decision() == A::value) {
        E right = D().postfix_tests(r.Child(P::kProd_postfix_tests));
        e = NewNode<TSQLExpressionOperatorBinary>(C, std::move(e), std::move(op), std::move(right));
      } else {
        e = D().quantified_subquery(r.Child(P::kProd_quantified_subquery), std::move(e), std::move(op));
      }
    }
    while (r.Decision()) {
      U<TSQLOperator> op = D().user_operator(r.Child(P::kProd_user_operator));
      e = NewNode<TSQLExpressionOperatorPostfix>(C, std::move(op), std::move(e));
    }
    r.Done();
    return e;
  }

  U<TSQLOperator> user_operator(int n) {
    using A = typename P::Rule::user_operator;
    R r(FP, n);
    U<TSQLOperator> op;
    if (r.Decision() == A::plain) {
      op = NewNode<TSQLOperator>(C, r.Token().Text);
    } else {
      r.Token();
      r.Token();
      auto pg = NewNode<TPGSQLOperator>(C);
      if (r.Decision()) {
        pg->SetSchema(D().identifier(r.Child(P::kProd_identifier)));
        r.Token();
      }
      pg->OperatorText = r.Token().Text;
      r.Token();
      op = std::move(pg);
    }
    r.Done();
    return op;
  }

  // ( | additive ) { IS [ NOT ] ( TRUE | FALSE | NULL | UNKNOWN ) } { ISNULL } { NOTNULL }
  // (before 9.5): each test wraps the result.
  E postfix_tests(int n) {
    using A = typename P::Rule::postfix_tests;
    R r(FP, n);
    E e;
    switch (r.Decision()) {
      case A::no_operand:
        break;
      case A::operand:
        e = D().additive_expression(r.Child(P::kProd_additive_expression));
        break;
      default:
        e = D().single_token(r.Child(P::kProd_single_token));
        break;
    }
    while (r.Decision()) {  // before 9.5
      r.Token();
      const bool negated = OptionalNot(r);
      const int word = r.Decision();
      r.Token();
      e = IsTest(std::move(e), negated, word - A::is_true);
    }
    while (r.Decision()) {
      r.Token();
      e = NewNode<TSQLExpressionIsNullOp>(C, std::move(e));
    }
    while (r.Decision()) {
      r.Token();
      e = NewNode<TSQLExpressionNotNull>(C, std::move(e));
    }
    r.Done();
    return e;
  }

  // unary { op ( unary | quantified ) }: the operands nested by the operators' levels, each
  // level left-nested ("a - b * c ^ d - e" is (a - (b * (c ^ d))) - e). A quantified operand
  // takes the operand before it at its operator's level as its left side.
  E additive_expression(int n) {
    TZQ_BUILDS(additive_expression, "postgresql");
    using A = typename P::Rule::additive_expression;
    struct Operand {
      E Built;
      int Quantified = -1;  // the child that makes it, built when its left side is known
    };
    struct Op {
      U<TSQLOperator> Node;
      int Level;
    };
    static constexpr int kLevels[] = {1, 1, 2, 2, 2, 3};  // + - * / % ^
    R r(FP, n);
    std::vector<Operand> operands;
    std::vector<Op> ops;
    auto reduce = [&] {
      Operand right = std::move(operands.back());
      operands.pop_back();
      E left = std::move(operands.back().Built);
      U<TSQLOperator> op = std::move(ops.back().Node);
      ops.pop_back();
      if (right.Quantified >= 0)
        operands.back().Built = D().quantified_subquery(right.Quantified, std::move(left), std::move(op));
      else
        operands.back().Built =
            NewNode<TSQLExpressionOperatorBinary>(C, std::move(left), std::move(op), std::move(right.Built));
    };
    E first = D().unary_expression(r.Child(P::kProd_unary_expression));
    if (!r.Decision()) {  // one operand: nothing to nest
      r.Done();
      return first;
    }
    operands.push_back({std::move(first)});
    do {
      const int level = kLevels[r.Decision()];
      auto op = NewNode<TSQLOperator>(C, r.Token().Text);
      while (!ops.empty() && ops.back().Level >= level) reduce();
      ops.push_back({std::move(op), level});
      if (r.Decision() == A::value)
        operands.push_back({D().unary_expression(r.Child(P::kProd_unary_expression))});
      else
        operands.push_back({nullptr, r.Child(P::kProd_quantified_subquery)});
    } while (r.Decision());
    r.Done();
    while (!ops.empty()) reduce();
    return std::move(operands.back().Built);
  }

  // { ( "-" | "+" ) } primary { "::" data_type } { "[" index [ ":" end ] "]" }: casts, then
  // subscripts of the cast result, each wrapping the result; the signs apply to all of it,
  // the first one outermost.
  E unary_expression(int n) {
    R r(FP, n);
    std::vector<std::string> signs;
    while (r.Decision()) {
      r.Decision();
      signs.push_back(std::string(r.Token().Text));
    }
    E e = D().value_expression_primary(r.Child(P::kProd_value_expression_primary));
    while (r.Decision()) {
      r.Token();
      auto cast = NewNode<TSQLExpressionCastOperator>(C);
      cast->SetExpression(std::move(e));
      cast->SetTargetType(D().data_type(r.Child(P::kProd_data_type)));
      e = std::move(cast);
    }
    while (r.Decision()) {
      auto sel = NewNode<TPGSQLExpressionArraySelection>(C);
      sel->SetExpression(std::move(e));
      r.Token();
      sel->SetIndex(D().value_expression(r.Child(P::kProd_value_expression)));
      if (r.Decision()) {
        r.Token();
        sel->SetSliceEnd(D().value_expression(r.Child(P::kProd_value_expression)));
      }
      r.Token();
      e = std::move(sel);
    }
    for (auto it = signs.rbegin(); it != signs.rend(); ++it)
      e = NewNode<TSQLExpressionOperatorPrefix>(C, *it, std::move(e));
    r.Done();
    return e;
  }

  // Primaries: the family's handlers for literal, column, function, sub-query, CASE, CAST
  // and the "?" and ":" parameters; these for the alternatives PostgreSQL adds or reads
  // otherwise.
  E value_expression_primary(int n) {
    TZQ_BUILDS(value_expression_primary, "postgresql");
    R r(FP, n);
    E e = P::Dispatch_value_expression_primary(D(), r);
    r.Done();
    return e;
  }
  // A prefix operator over a whole expression.
  E value_expression_primary_prefix_operator(R& r) {
    using A = typename P::Rule::value_expression_primary;
    U<TSQLOperator> op;
    if (r.Decision() == A::user) {
      op = D().user_operator(r.Child(P::kProd_user_operator));
    } else {
      r.Decision();
      op = NewNode<TSQLOperator>(C, r.Token().Text);
    }
    return NewNode<TSQLExpressionOperatorPrefix>(C, std::move(op),
                                                 D().value_expression(r.Child(P::kProd_value_expression)));
  }
  // { "." identifier } after a bracket or a parameter.
  E FieldSelections(R& r, E e) {
    while (r.Decision()) {
      r.Token();
      auto field = NewNode<TSQLExpressionFieldSelection>(C);
      field->SetExpression(std::move(e));
      field->SetFieldName(D().identifier(r.Child(P::kProd_identifier)));
      e = std::move(field);
    }
    return e;
  }
  E value_expression_primary_paren(R& r) {
    r.Token();
    E inner = D().value_expression(r.Child(P::kProd_value_expression));
    r.Token();
    return FieldSelections(r, NewNode<TSQLExpressionBrackets>(C, std::move(inner)));
  }
  E value_expression_primary_positional_parameter(R& r) {
    r.Token();
    auto p = NewNode<TPGSQLPositionalParam>(C);
    r.Decision();
    p->Number = IntegerOf(r.Token().Text);
    return FieldSelections(r, std::move(p));
  }
  E value_expression_primary_dotted(R& r) { return DottedColumn(r); }

  // ONLY object_name [ correlation_name ]
  U<TSQLFromSource> table_reference_only(R& r) {
    r.Token();
    auto o = NewNode<TPGSQLFromOnlyObject>(C);
    o->SetObjectName(D().object_name(r.Child(P::kProd_object_name)));
    if (r.Decision()) o->SetAlias(D().correlation_name(r.Child(P::kProd_correlation_name)));
    return o;
  }
  E value_expression_primary_parameter(R& r) {  // $n as one token
    auto p = NewNode<TPGSQLPositionalParam>(C);
    p->Number = IntegerOf(r.Token().Text.substr(1));
    return FieldSelections(r, std::move(p));
  }
  E value_expression_primary_builtin(R& r) {
    using A = typename P::Rule::builtin_function;
    R b(FP, r.Child(P::kProd_builtin_function));
    E e;
    if (b.Decision() == A::extract)
      e = D().extract_expression(b.Child(P::kProd_extract_expression));
    else
      e = D().length_function(b.Child(P::kProd_length_function));
    b.Done();
    return e;
  }
  E value_expression_primary_exists(R& r) {
    r.Token();
    r.Token();
    auto ex = NewNode<TSQLExpressionExists>(C);
    ex->SetStatement(D().subquery_statement(r.Child(P::kProd_subquery_statement)));
    r.Token();
    return ex;
  }

  // ARRAY ( "[" array_elements "]" | "(" subquery_statement ")" )
  E value_expression_primary_array(R& r) {
    r.Token();
    auto a = NewNode<TPGSQLArrayConstructor>(C);
    const bool elements = r.Decision() == 0;
    r.Token();
    if (elements)
      a->SetElements(array_elements(r.Child(P::kProd_array_elements)));
    else
      a->SetSubQuery(D().subquery_statement(r.Child(P::kProd_subquery_statement)));
    r.Token();
    return a;
  }
  // ( nested: array_inner { "," array_inner } | values: value_expression_list )
  U<TSQLExpressionsList> array_elements(int n) {
    R r(FP, n);
    U<TSQLExpressionsList> list;
    if (r.Decision() == 0) {
      list = NewNode<TSQLExpressionsList>(C);
      do {
        R inner(FP, r.Child(P::kProd_array_inner));
        inner.Token();
        auto a = NewNode<TPGSQLArrayConstructor>(C);
        a->Inner = true;
        a->SetElements(array_elements(inner.Child(P::kProd_array_elements)));
        inner.Token();
        inner.Done();
        list->Add(std::move(a));
      } while (r.Decision() == 1 && (r.Token(), true));
    } else {
      list = D().value_expression_list(r.Child(P::kProd_value_expression_list));
    }
    r.Done();
    return list;
  }

  E length_function(int n) {
    static const char* const kNames[] = {"Char_Length", "Character_Length", "Octet_Length", "Bit_Length"};
    R r(FP, n);
    auto list = NewNode<TastNodeWithList>(C);
    list->AddBuiltin(kNames[r.Decision()]);
    r.Token();
    r.Token();
    list->AddSymbolToken("(");
    list->Add(D().value_expression(r.Child(P::kProd_value_expression)));
    r.Token();
    list->AddSymbolToken(")");
    auto nodes = NewNode<TSQLExpressionNodesList>(C);
    nodes->SetNodes(std::move(list));
    r.Done();
    return nodes;
  }

  // --- Literals, functions, data types and names ---

  // Literals of PostgreSQL's own labels; bit and hexadecimal strings are kept as written.
  U<TSQLExpressionConstant> literal_true_value(R& r) { return KeywordLiteral(r, "True"); }
  U<TSQLExpressionConstant> literal_false_value(R& r) { return KeywordLiteral(r, "False"); }
  U<TSQLExpressionConstant> literal_bit(R& r) { return TextLiteral(r); }
  U<TSQLExpressionConstant> literal_hex(R& r) { return TextLiteral(r); }
  U<TSQLExpressionConstant> literal_string(R& r) {
    auto c = NewNode<TSQLExpressionConstant>(C);
    c->Add(D().string_literal(r.Child(P::kProd_string_literal)));
    return c;
  }
  U<TSQLExpressionConstant> literal_interval(R& r) {
    auto c = NewNode<TSQLExpressionConstant>(C);
    D().interval_literal(r.Child(P::kProd_interval_literal), *c);
    return c;
  }
  U<TastTokenString> string_literal(int n) {
    R r(FP, n);
    r.Decision();
    auto s = NewNode<TastTokenString>(C, r.Token().Text);
    r.Done();
    return s;
  }

  // INTERVAL [ sign ] string [ qualifier ], into the constant's token list.
  void interval_literal(int n, TSQLExpressionConstant& c) {
    using A = typename P::Rule::interval_qualifier;
    R r(FP, n);
    r.Token();
    c.AddKeyword("Interval");
    c.AddSpace(2);
    if (r.Decision()) {
      r.Decision();
      c.AddSymbol(std::string(r.Token().Text));
    }
    c.Add(D().string_literal(r.Child(P::kProd_string_literal)));
    c.AddSpace(2);
    auto fields = NewNode<TastNodeWithList>(C);
    if (r.Decision()) {
      R q(FP, r.Child(P::kProd_interval_qualifier));
      if (q.Decision() == A::range) {
        D().start_field(q.Child(P::kProd_start_field), *fields);
        fields->AddSpace(2);
        q.Token();
        fields->AddKeyword("To");
        fields->AddSpace(2);
        D().end_field(q.Child(P::kProd_end_field), *fields);
      } else {
        D().single_datetime_field(q.Child(P::kProd_single_datetime_field), *fields);
      }
      q.Done();
    }
    c.Add(std::move(fields));
    r.Done();
  }

  // qualified_name "(" ...: an aggregate when the name is one or DISTINCT is written, else
  // a plain function.
  U<TSQLQualifiedName> function_call_name(R& r) { return D().qualified_name(r.Child(P::kProd_qualified_name)); }

  // CASE [ operand ] WHEN ... THEN ... { WHEN ... THEN ... } [ ELSE ... ] END
  E case_expression(int n) {
    TZQ_BUILDS(case_expression, "postgresql");
    R r(FP, n);
    auto c = NewNode<TSQLExpressionCaseFunction>(C);
    r.Token();
    if (r.Decision()) c->SetCaseOperand(D().value_expression(r.Child(P::kProd_value_expression)));
    bool more = true;
    while (more) {
      auto item = NewNode<TSQLCaseFunctionItem>(C);
      r.Token();
      item->SetWhenExpression(D().value_expression(r.Child(P::kProd_value_expression)));
      r.Token();
      item->SetThenResult(D().value_expression(r.Child(P::kProd_value_expression)));
      c->Add(std::move(item));
      more = r.Decision() == 1;
    }
    if (r.Decision()) {
      r.Token();
      c->SetElseResult(D().value_expression(r.Child(P::kProd_value_expression)));
    }
    r.Token();
    r.Done();
    return c;
  }

  // Type keywords, spelled as they print.
  static constexpr const char* kPlainTypes[] = {
      "BigInt", "Int8",    "BigSerial", "Serial8", "Int",   "Int4",    "Integer",   "Bool",       "Boolean",
      "Box",    "ByteA",   "cidr",      "Circle",  "Date",  "Double",  "Float8",    "INet",       "Line",
      "LSeg",   "MACAddr", "Money",     "Path",    "Point", "Polygon", "Real",      "Float4",     "SmallInt",
      "Int2",   "Serial",  "Serial4",   "Text",    "Time",  "TimeTZ",  "TimeStamp", "TimeStampTZ"};
  static constexpr const char* kSizedTypes[] = {"Bit",      "VarBit",  "Char",   "Interval",  "Float", "NChar",
                                                "NVarChar", "VarChar", "Binary", "VarBinary", "Binary"};

  // The standard types of PostgreSQL's own labels; DECIMAL and NUMERIC are the family's.
  void data_type_plain(R& r, TastNodeWithList& toks) {
    const int which = r.Decision();
    r.Token();
    toks.AddKeyword(kPlainTypes[which]);
    if (which == 14) {  // DOUBLE PRECISION
      r.Token();
      toks.AddKeyword("Precision", true, 2);
    }
  }
  void data_type_sized(R& r, TastNodeWithList& toks) {
    const int which = r.Decision();
    switch (which) {
      case 0:  // BIT [ VARYING ]
        r.Token();
        toks.AddKeyword("Bit");
        OptionalVarying(r, toks);
        break;
      case 2:  // ( CHAR | CHARACTER ) [ VARYING ]
        toks.AddKeyword(r.Decision() == 0 ? "Char" : "Character");
        r.Token();
        OptionalVarying(r, toks);
        break;
      case 10:  // BINARY VARYING
        TwoWords(r, toks, "Binary", "Varying");
        break;
      default:
        r.Token();
        toks.AddKeyword(kSizedTypes[which]);
        break;
    }
    OptionalLength(r, toks);
  }
  // ( TIME | TIMESTAMP ) [ precision ] [ ( WITHOUT | WITH ) TIME ZONE ]
  void data_type_datetime(R& r, TastNodeWithList& toks) {
    using A = typename P::Rule::data_type;
    toks.AddKeyword(r.Decision() == 0 ? "Time" : "TimeStamp");
    r.Token();
    OptionalLength(r, toks);
    if (r.Decision()) {
      toks.AddKeyword(r.Decision() == A::without ? "Without" : "With", true, 2);
      r.Token();
      r.Token();
      r.Token();
      toks.AddKeyword("Time", true, 2);
      toks.AddKeyword("Zone", true, 2);
    }
  }

  // A table's name: up to three qualifiers, each an optional part after the one before it,
  // and each an identifier or empty (db..t).
  U<TSQLDatabaseObject> object_name(int n) {
    TZQ_BUILDS(object_name, "postgresql");
    R r(FP, n);
    auto name = NewNode<TSQLDatabaseObject>(C);
    for (int qualifiers = 0; qualifiers < 3 && r.Decision(); ++qualifiers) {
      if (r.Decision() == 0)
        name->AppendPart(D().identifier(r.Child(P::kProd_identifier)));
      else
        name->AppendPart(NewNode<TastTokenIdentifier>(C, "", false));
      r.Token();
    }
    name->AppendPart(D().identifier(r.Child(P::kProd_identifier)));
    r.Done();
    return name;
  }
  // [ column_qualifiers ] identifier: the qualifiers are read into the column first.
  U<TSQLObjectColumn> column_reference(int n) {
    TZQ_BUILDS(column_reference, "postgresql");
    R r(FP, n);
    auto col = NewNode<TSQLObjectColumn>(C);
    if (r.Decision()) ColumnQualifiers(r.Child(P::kProd_column_qualifiers), *col, 4);
    col->AppendPart(D().identifier(r.Child(P::kProd_identifier)));
    r.Done();
    return col;
  }
  // One of the column_qualifiers rules, `left` qualifiers at most from here: a named one and
  // optionally the next ones, or an empty one and the next ones (the innermost is named).
  void ColumnQualifiers(int n, TSQLObjectColumn& col, int left) {
    static_assert(int(P::Rule::column_qualifiers::named) == int(P::Rule::column_qualifiers3::named) &&
                      int(P::Rule::column_qualifiers::named) == int(P::Rule::column_qualifiers2::named),
                  "the qualifier rules number their branches alike");
    R r(FP, n);
    const bool named = r.Decision() == P::Rule::column_qualifiers::named;
    if (named)
      col.AppendPart(D().identifier(r.Child(P::kProd_identifier)));
    else
      col.AppendPart(NewNode<TastTokenIdentifier>(C, "", false));
    r.Token();
    if (!named || r.Decision()) {
      if (left > 2) {
        ColumnQualifiers(r.Child(left == 4 ? P::kProd_column_qualifiers3 : P::kProd_column_qualifiers2), col, left - 1);
      } else {
        col.AppendPart(D().identifier(r.Child(P::kProd_identifier)));
        r.Token();
      }
    }
    r.Done();
  }
};
}  // namespace

std::unique_ptr<TastNode> PGSQLParser::BuildEntry(TzqParseEntry entry, int node) {
  return PGSQLTreeBuilder(*this).BuildEntry(entry, node);
}
