/*
 * Turns the recorded parse of an expression into nodes from the top down: conditions split into OR
 * and AND lists, then predicates, then sums, products, signed factors and primaries, so the
 * nesting of the calls gives operator precedence. Each rule opens a reader on its production,
 * takes decisions, tokens and children in exactly the order they were recorded, and closes it with
 * Done(). Reading one item too many or too few puts all later reads of that rule out of step.
 * Rules reach each other through D(), so a dialect's replacement is used wherever the rule is
 * called. The one state kept between rules is the cache of aggregate names.
 */
#pragma once
// The tree-building rules of expressions and conditions: AND/OR lists, predicates,
// operators, primaries, literals, function calls and aggregates, CASE, CAST, EXTRACT and
// SUBSTRING (see zqSQLTreeBuilderBase.h).
#include <string>
#include <unordered_map>

#include "zqMetadataContainer.h"
#include "zqSQLContext.h"
#include "zqSQLTreeBuilderBase.h"

// A layer in the chain of clause families: Base supplies the parser FP, the context C and D().
// Rules called through D() but not defined here, such as subquery_statement, qualified_name or
// data_type, must come from another layer or the dialect.
template <class Base>
class TzqSQLExpressionRules : public Base {
  TZQ_CLAUSE_FAMILY(Base);

 protected:
  using Base::CommaList;
  using Base::ValueExpression;

 public:
  U<TSQLExpressionItem> value_expression(int n) {
    TZQ_BUILDS(value_expression, "sql92");
    R r(FP, n);
    auto e = D().additive_expression(r.Child(P::kProd_additive_expression));
    r.Done();
    return e;
  }

  // item { separator item }: one item alone, else a list of TList.
  template <class TList, class F>
  U<TSQLExpressionItem> logical_list(int n, int itemProduction, F item) {
    // The list is made only when a first separator turns up. "a" alone comes back as the node of
    // a, while "a OR b OR c" gives one flat list of three items, not nested pairs.
    R r(FP, n);
    U<TSQLExpressionItem> first = item(r.Child(itemProduction));
    U<TList> list;
    while (r.Decision()) {
      if (!list) {
        list = NewNode<TList>(C);
        // From here on first is empty, which is why the return below must prefer list whenever it
        // exists.
        list->Add(std::move(first));
      }
      r.Token();
      list->Add(item(r.Child(itemProduction)));
    }
    r.Done();
    if (list) return list;
    return first;
  }

  // OR is the outer level and AND the inner one, which makes AND bind tighter: "a OR b AND c"
  // becomes Or(a, And(b, c)).
  U<TSQLExpressionItem> search_condition(int n) {
    TZQ_BUILDS(search_condition, "sql92");
    return logical_list<TSQLExpressionOr>(n, P::kProd_boolean_term, [this](int c) { return D().boolean_term(c); });
  }
  U<TSQLExpressionItem> boolean_term(int n) {
    TZQ_BUILDS(boolean_term, "sql92");
    return logical_list<TSQLExpressionAnd>(n, P::kProd_boolean_factor, [this](int c) { return D().boolean_factor(c); });
  }

  // Empty brackets give a null list, not an empty one. Callers must allow for that:
  // AggregateArgument replaces the null, and NewFunction passes it on.
  U<TSQLExpressionsList> argument_list(int n) {
    TZQ_BUILDS(argument_list, "sql92");
    R r(FP, n);
    U<TSQLExpressionsList> list;
    if (r.Decision()) {
      list = NewNode<TSQLExpressionsList>(C);
      CommaList(r, *list, P::kProd_value_expression, ValueExpression());
    }
    r.Done();
    return list;
  }

  // Unlike argument_list, this production has at least one value, so the result is never null.
  U<TSQLExpressionsList> value_expression_list(int n) {
    TZQ_BUILDS(value_expression_list, "sql92");
    R r(FP, n);
    auto list = NewNode<TSQLExpressionsList>(C);
    CommaList(r, *list, P::kProd_value_expression, ValueExpression());
    r.Done();
    return list;
  }

  U<TSQLExpressionItem> boolean_factor(int n) {
    TZQ_BUILDS(boolean_factor, "sql92");
    using A = typename P::Rule::boolean_factor;
    R r(FP, n);
    U<TSQLExpressionItem> result;
    // NOT applies to another boolean_factor, so it repeats and binds tighter than AND: "NOT NOT a"
    // is Not(Not(a)), and "NOT a AND b" is And(Not(a), b).
    if (r.Decision() == A::negation) {
      r.Token();
      auto inner = D().boolean_factor(r.Child(P::kProd_boolean_factor));
      result = NewNode<TSQLExpressionNot>(C, std::move(inner));
    } else {
      result = D().boolean_primary(r.Child(P::kProd_boolean_primary));
    }
    r.Done();
    return result;
  }

  // Makes a predicate node of type T that owns left. The caller's pointer is empty afterwards, so
  // left can be handed over just once.
  template <class T>
  U<T> WithLeft(U<TSQLExpressionItem> left) {
    auto node = NewNode<T>(C);
    node->SetExpression(std::move(left));
    return node;
  }

  // Reads one decision and, if it was taken, the NOT token. It must be called exactly where the
  // grammar has its optional NOT, since the decision is consumed even when the answer is false.
  bool OptionalNot(R& r) {
    if (!r.Decision()) return false;
    r.Token();
    return true;
  }

  // Predicates over a left operand, their operands read by operand(): IS [ NOT ] NULL;
  // [ NOT ] LIKE pattern [ ESCAPE escape ]; [ NOT ] BETWEEN low AND high; [ NOT ] IN "("
  // ( subquery | values ) ")", subquery the label of the sub-query alternative.
  U<TSQLExpressionItem> IsNullPredicate(R& r, U<TSQLExpressionItem> left) {
    // The two bare Token() calls pass over IS and NULL; the optional NOT stands between them, so
    // the three reads cannot be reordered.
    r.Token();
    auto is = WithLeft<TSQLExpressionIsNull>(std::move(left));
    is->Negated = OptionalNot(r);
    r.Token();
    return is;
  }
  template <class F>
  U<TSQLExpressionItem> LikePredicate(R& r, U<TSQLExpressionItem> left, F operand) {
    auto like = WithLeft<TSQLExpressionLikeTemplate>(std::move(left));
    like->Negated = OptionalNot(r);
    r.Token();
    // The keyword is set to a fixed spelling; the text of the token just read is not used.
    like->LikeKeyword = "Like";
    like->SetPattern(operand());
    // Without ESCAPE the escape expression is left unset, which tells "a LIKE b" from "a LIKE b
    // ESCAPE c".
    if (r.Decision()) {
      r.Token();
      like->SetEscapeExpression(operand());
    }
    return like;
  }
  template <class F>
  U<TSQLExpressionItem> BetweenPredicate(R& r, U<TSQLExpressionItem> left, F operand) {
    auto between = WithLeft<TSQLExpressionBetween>(std::move(left));
    between->Negated = OptionalNot(r);
    r.Token();
    // Each call of operand() moves the reader on, so the lower bound, the AND token and the upper
    // bound must be read in this order. "x BETWEEN 1 AND 5" gives the bounds 1 and 5.
    between->SetLowerBound(operand());
    r.Token();
    between->SetUpperBound(operand());
    return between;
  }
  U<TSQLExpressionItem> InPredicate(R& r, U<TSQLExpressionItem> left, int subquery) {
    // The NOT comes before the decision that chooses the node type, so it is held here until one
    // of the two nodes exists.
    const bool negated = OptionalNot(r);
    r.Token();
    r.Token();
    U<TSQLExpressionItem> result;
    // Labels belong to the production being read, so the caller passes its own number for the
    // sub-query alternative. "x IN (1, 2)" takes the other branch and gives an InSet node with two
    // values.
    if (r.Decision() == subquery) {
      auto in = WithLeft<TSQLExpressionInSubQuery>(std::move(left));
      in->SetStatement(D().subquery_statement(r.Child(P::kProd_subquery_statement)));
      in->Negated = negated;
      result = std::move(in);
    } else {
      auto in = WithLeft<TSQLExpressionInSet>(std::move(left));
      in->SetValues(D().value_expression_list(r.Child(P::kProd_value_expression_list)));
      in->Negated = negated;
      result = std::move(in);
    }
    r.Token();
    return result;
  }

  // A value_expression read from r.
  auto ValueOperand(R& r) {
    // The lambda holds r by reference and consumes one child per call, so it must not be kept
    // beyond the life of that reader.
    return [this, &r] { return D().value_expression(r.Child(P::kProd_value_expression)); };
  }

  U<TSQLExpressionItem> boolean_primary(int n) {
    TZQ_BUILDS(boolean_primary, "sql92");
    using A = typename P::Rule::boolean_primary;
    R r(FP, n);
    U<TSQLExpressionItem> result;
    // Up to three decisions are nested here: bracketed, EXISTS or a predicate; then whether a left
    // operand is present; then the kind of predicate. They are recorded in that order, so the
    // first answer is kept in d and tested twice instead of being read again.
    int d = r.Decision();
    if (d == A::bracketed) {
      r.Token();
      auto inner = D().search_condition(r.Child(P::kProd_search_condition));
      r.Token();
      result = NewNode<TSQLExpressionBrackets>(C, std::move(inner));
    } else if (d == A::exists) {
      r.Token();
      r.Token();
      auto ex = NewNode<TSQLExpressionExists>(C);
      ex->SetStatement(D().subquery_statement(r.Child(P::kProd_subquery_statement)));
      r.Token();
      result = std::move(ex);
    } else {
      U<TSQLExpressionItem> left;
      // When the alternative without an operand was recorded, left stays null and the predicate
      // node is built with a null left side.
      if (r.Decision() == A::operand) left = D().value_expression(r.Child(P::kProd_value_expression));
      switch (r.Decision()) {
        case A::truth: {
          r.Token();
          // A truth test is stored as an ordinary comparison with a constant. The token before the
          // word is dropped in favour of "=", and decision 0 selects True, any other False, so a
          // test of x against FALSE becomes x = False.
          auto op = NewNode<TSQLOperator>(C, "=");
          auto constant = NewNode<TSQLExpressionConstant>(C);
          int b = r.Decision();
          r.Token();
          constant->AddKeyword(b == 0 ? "True" : "False", false, 2);
          result = NewNode<TSQLExpressionOperatorBinary>(C, std::move(left), std::move(op), std::move(constant));
          break;
        }
        case A::comparison: {
          // The operator is read before it is known what stands on the right, and is then moved,
          // along with left, either into a binary node or into quantified_subquery.
          auto op = D().comp_op(r.Child(P::kProd_comp_op));
          if (r.Decision() == A::value) {
            auto right = D().value_expression(r.Child(P::kProd_value_expression));
            result = NewNode<TSQLExpressionOperatorBinary>(C, std::move(left), std::move(op), std::move(right));
          } else {
            result = D().quantified_subquery(r.Child(P::kProd_quantified_subquery), std::move(left), std::move(op));
          }
          break;
        }
        case A::is_null:
          result = IsNullPredicate(r, std::move(left));
          break;
        case A::like:
          result = LikePredicate(r, std::move(left), ValueOperand(r));
          break;
        case A::between:
          result = BetweenPredicate(r, std::move(left), ValueOperand(r));
          break;
        default:  // A::in
          result = InPredicate(r, std::move(left), A::subquery);
          break;
      }
    }
    r.Done();
    return result;
  }

  U<TSQLOperator> comp_op(int n) {  // any one operator token
    R r(FP, n);
    // The decision says which operator it was, but the token's text already tells that. It is
    // still read to keep the reader in step.
    r.Decision();
    auto op = NewNode<TSQLOperator>(C, r.Token().Text);
    r.Done();
    return op;
  }

  // Takes over the left operand and the operator already read by boolean_primary, because the
  // quantifier and the sub-query form a production of their own that starts after them.
  U<TSQLExpressionItem> quantified_subquery(int n, U<TSQLExpressionItem> left, U<TSQLOperator> op) {
    TZQ_BUILDS(quantified_subquery, "sql92");
    R r(FP, n);
    int q = r.Decision();
    r.Token();
    r.Token();
    auto cs = NewNode<TSQLExpressionCompWithSubQuery>(C);
    cs->SetOperator(std::move(op));
    cs->SetExpression(std::move(left));
    cs->SetStatement(D().subquery_statement(r.Child(P::kProd_subquery_statement)));
    r.Token();
    // The number of the alternative is stored as it is, so the order of the quantifiers in the
    // grammar has to agree with the values the node gives to Quantifier.
    cs->Quantifier = static_cast<uint8_t>(q);
    r.Done();
    return cs;
  }

  // operand { ( operator ) operand }: a left-deep tree of binary operators, built in a loop
  // (nodes print, copy, walk and free without recursion at any length).
  template <class F>
  U<TSQLExpressionItem> binary_chain(int n, int operandProduction, F operand) {
    R r(FP, n);
    U<TSQLExpressionItem> e = operand(r.Child(operandProduction));
    while (r.Decision()) {
      // The loop condition took the decision "one more operand"; this second one chooses the
      // operator, and is dropped because the token's text is used.
      r.Decision();
      auto op = NewNode<TSQLOperator>(C, r.Token().Text);
      U<TSQLExpressionItem> right = operand(r.Child(operandProduction));
      // The tree so far becomes the left side of the new node, so "a - b - c" is built as (a - b)
      // - c. Building it to the right would change the result: 9 - 3 - 2 must be 4, not 8.
      e = NewNode<TSQLExpressionOperatorBinary>(C, std::move(e), std::move(op), std::move(right));
    }
    r.Done();
    return e;
  }

  // Operands are terms, and the operands of a term are factors, so "a + b * c" becomes a + (b * c)
  // without any precedence table.
  U<TSQLExpressionItem> additive_expression(int n) {
    TZQ_BUILDS_WITH_HOOKS(additive_expression, "sql92");
    return binary_chain(n, P::kProd_term, [this](int c) { return D().term(c); });
  }
  U<TSQLExpressionItem> term(int n) {
    TZQ_BUILDS_WITH_HOOKS(term, "sql92");
    return binary_chain(n, P::kProd_factor, [this](int c) { return D().factor(c); });
  }

  // ( prefix: sign factor | primary: value_expression_primary ): one handler per label.
  U<TSQLExpressionItem> factor(int n) {
    TZQ_BUILDS_WITH_HOOKS(factor, "sql92");
    R r(FP, n);
    U<TSQLExpressionItem> result = P::Dispatch_factor(D(), r);
    r.Done();
    return result;
  }
  // A sign applies to another factor, so signs can follow one another, and a sign binds tighter
  // than multiplication: "-a * b" is (-a) * b.
  U<TSQLExpressionItem> factor_prefix(R& r) {
    r.Decision();
    std::string sign(r.Token().Text);
    auto operand = D().factor(r.Child(P::kProd_factor));
    return NewNode<TSQLExpressionOperatorPrefix>(C, sign, std::move(operand));
  }
  U<TSQLExpressionItem> factor_primary(R& r) {
    return D().value_expression_primary(r.Child(P::kProd_value_expression_primary));
  }

  // Primaries: one handler per labelled alternative.
  U<TSQLExpressionItem> value_expression_primary(int n) {
    R r(FP, n);
    auto result = P::Dispatch_value_expression_primary(D(), r);
    r.Done();
    return result;
  }
  // The brackets are kept as a node, so "(a + b) * c" is a product with a Brackets node on its
  // left, and the grouping is visible in the tree.
  U<TSQLExpressionItem> value_expression_primary_paren(R& r) {
    r.Token();
    auto inner = D().value_expression(r.Child(P::kProd_value_expression));
    r.Token();
    return NewNode<TSQLExpressionBrackets>(C, std::move(inner));
  }
  U<TSQLExpressionItem> value_expression_primary_literal(R& r) { return D().literal(r.Child(P::kProd_literal)); }
  U<TSQLExpressionItem> value_expression_primary_column(R& r) {
    auto col = NewNode<TSQLExpressionColumn>(C);
    col->SetColumn(D().column_reference(r.Child(P::kProd_column_reference)));
    return col;
  }
  U<TSQLExpressionItem> value_expression_primary_function(R& r) {
    return D().function_call(r.Child(P::kProd_function_call));
  }
  U<TSQLExpressionItem> value_expression_primary_subquery(R& r) {
    r.Token();
    auto sel = NewNode<TSQLExpressionSelect>(C);
    sel->SetStatement(D().subquery_statement(r.Child(P::kProd_subquery_statement)));
    r.Token();
    return sel;
  }
  U<TSQLExpressionItem> value_expression_primary_case_expression(R& r) {
    return D().case_expression(r.Child(P::kProd_case_expression));
  }
  U<TSQLExpressionItem> value_expression_primary_cast(R& r) {
    return D().cast_specification(r.Child(P::kProd_cast_specification));
  }
  U<TSQLExpressionItem> value_expression_primary_numeric_function(R& r) {
    // The function sits inside a wrapper production, which needs a reader and a Done() of its own.
    // This rule expects nothing but an EXTRACT in it.
    R nv(FP, r.Child(P::kProd_numeric_value_function));
    auto e = D().extract_expression(nv.Child(P::kProd_extract_expression));
    nv.Done();
    return e;
  }
  U<TSQLExpressionItem> value_expression_primary_substring(R& r) {
    return D().substring_function(r.Child(P::kProd_substring_function));
  }
  U<TSQLExpressionItem> value_expression_primary_question_parameter(R& r) {  // "?" [ IntegerNumber ]
    r.Token();
    auto p = NewNode<TSQLExpressionParameter>(C);
    p->SetMarker(NewNode<TastTokenSymbol>(C, "?"));
    // A bare "?" leaves the parameter name unset; "?2" gives the marker "?" and the number 2 as
    // the name.
    if (r.Decision()) p->SetParameterName(NewNode<TastTokenNumber>(C, r.Token().Text));
    return p;
  }
  // marker ( identifier | IntegerNumber ), the marker ":" or "@".
  U<TSQLExpressionItem> value_expression_primary_colon_parameter(R& r) {
    // The marker is taken from the token and not fixed, which lets
    // value_expression_primary_at_parameter share this handler. ":id" gives ":" with an
    // identifier, "@1" gives "@" with a number.
    const std::string marker(r.Token().Text);
    auto p = NewNode<TSQLExpressionParameter>(C);
    p->SetMarker(NewNode<TastTokenSymbol>(C, marker));
    if (r.Decision() == 0)
      p->SetParameterName(D().identifier(r.Child(P::kProd_identifier)));
    else
      p->SetParameterName(NewNode<TastTokenNumber>(C, r.Token().Text));
    return p;
  }
  U<TSQLExpressionItem> value_expression_primary_at_parameter(R& r) {
    return D().value_expression_primary_colon_parameter(r);
  }

  // Literals: one handler per labelled alternative.
  U<TSQLExpressionItem> literal(int n) {
    TZQ_BUILDS_WITH_HOOKS(literal, "sql92");
    R r(FP, n);
    // Every literal handler has to return a constant node; only the result of the rule is widened
    // to an expression item.
    U<TSQLExpressionConstant> c = P::Dispatch_literal(D(), r);
    r.Done();
    return c;
  }
  U<TSQLExpressionConstant> NumberLiteral(R& r) {
    auto c = NewNode<TSQLExpressionConstant>(C);
    c->AddNumber(std::string(r.Token().Text), false, 2);
    return c;
  }
  // A literal of one keyword, in the spelling given.
  U<TSQLExpressionConstant> KeywordLiteral(R& r, const std::string& spelling) {
    // The token is read just to move on; its own spelling is lost, so "NULL" and "null" both
    // become "Null".
    r.Token();
    auto c = NewNode<TSQLExpressionConstant>(C);
    c->AddKeyword(spelling, false, 2);
    return c;
  }
  // A literal kept as its token's text (a date or time escape).
  U<TSQLExpressionConstant> TextLiteral(R& r) {
    auto c = NewNode<TSQLExpressionConstant>(C);
    c->AddString(std::string(r.Token().Text), false, 2);
    return c;
  }
  U<TSQLExpressionConstant> literal_integer(R& r) { return NumberLiteral(r); }
  U<TSQLExpressionConstant> literal_real(R& r) { return NumberLiteral(r); }
  U<TSQLExpressionConstant> literal_hex(R& r) { return NumberLiteral(r); }
  U<TSQLExpressionConstant> literal_null(R& r) { return KeywordLiteral(r, "Null"); }
  U<TSQLExpressionConstant> literal_string(R& r) {
    // The literal is a production of its own and needs a second reader. Its token text is stored
    // unchanged, without going through UnquoteString.
    R lit(FP, r.Child(P::kProd_character_string_literal));
    auto c = NewNode<TSQLExpressionConstant>(C);
    c->AddString(std::string(lit.Token().Text), false, 2);
    lit.Done();
    return c;
  }
  U<TSQLExpressionConstant> literal_odbc(R& r) { return TextLiteral(r); }
  U<TSQLExpressionConstant> literal_current_timestamp(R& r) { return KeywordLiteral(r, "Current_TimeStamp"); }
  U<TSQLExpressionConstant> literal_current_user(R& r) { return KeywordLiteral(r, "Current_User"); }
  U<TSQLExpressionConstant> literal_session_user(R& r) { return KeywordLiteral(r, "Session_User"); }
  U<TSQLExpressionConstant> literal_system_user(R& r) { return KeywordLiteral(r, "System_User"); }

  // Several arguments of an aggregate are kept as one expression list.
  // The argument of an aggregate from its argument list. An aggregate without an argument is
  // COUNT(*): nothing in the brackets (max()) is an empty list, which prints as it was written.
  U<TSQLExpressionItem> AggregateArgument(U<TSQLExpressionsList> args) {
    // A null argument would be read as the star form, so a missing list is replaced by an empty
    // one.
    if (!args) args = NewNode<TSQLExpressionsList>(C);
    // A single argument is taken out of the list and stands alone: sum(a) has a itself as its
    // argument, while f(a, b) gets an expression list of two.
    if (args->GetCount() == 1)
      return U<TSQLExpressionItem>(static_cast<TSQLExpressionItem*>(args->ExtractAt(0).release()));
    auto list = NewNode<TSQLExpressionExpressionsList>(C);
    list->SetExpressions(std::move(args));
    return list;
  }

  // name "(" ( "*" | quantifier argument_list ) ")": the name, the quantifier and what
  // the call builds are hooks.
  U<TSQLExpressionItem> function_call(int n) {
    TZQ_BUILDS_WITH_HOOKS(function_call, "sql92");
    using A = typename P::Rule::function_call;
    R r(FP, n);
    U<TSQLQualifiedName> name = D().function_call_name(r);
    r.Token();
    U<TSQLExpressionItem> result;
    // The star form skips function_call_result: whatever the name, it becomes an aggregate with no
    // argument set, and neither the lists nor the spelling fix are applied to it.
    if (r.Decision() == A::star) {
      r.Token();
      auto agg = NewNode<TSQLExpressionAggregate>(C);
      agg->SetFunctionName(std::move(name));
      result = std::move(agg);
    } else {
      const bool distinct = D().function_call_quantifier(r);
      auto args = D().argument_list(r.Child(P::kProd_argument_list));
      result = D().function_call_result(std::move(name), distinct, std::move(args));
    }
    r.Token();
    r.Done();
    return result;
  }
  U<TSQLQualifiedName> function_call_name(R& r) {  // ( builtin | named )
    using A = typename P::Rule::function_call;
    return r.Decision() == A::builtin ? D().builtin_function_name(r.Child(P::kProd_builtin_function_name))
                                      : D().qualified_name(r.Child(P::kProd_qualified_name));
  }
  // No quantifier and ALL both give false, but the ALL token must still be consumed before the
  // arguments are read.
  bool function_call_quantifier(R& r) {  // [ ( all | distinct ) ]: DISTINCT written
    using A = typename P::Rule::function_call;
    if (!r.Decision()) return false;
    const bool distinct = r.Decision() == A::distinct;
    r.Token();
    return distinct;
  }
  // A call with arguments: an aggregate when the provider's lists or the catalogue's custom
  // aggregates know the name. DISTINCT makes any other call an aggregate too, spelled as
  // written: the server knows the function as an aggregate (a user-defined one, a list
  // built-in the provider does not name), and without the word it would return other rows.
  // An ALL leaves no trace: it is what every aggregate does without a word.
  U<TSQLExpressionItem> function_call_result(U<TSQLQualifiedName> name, bool distinct, U<TSQLExpressionsList> args) {
    // The custom aggregates are searched only if the lists do not know the name. For an unknown f,
    // "f(a)" becomes a function and "f(distinct a)" an aggregate, while a listed name is an
    // aggregate either way.
    const bool listed = IsListedAggregate(*name) || IsCustomAggregateName(*name);
    if (!listed && !distinct) return NewFunction(std::move(name), std::move(args));
    return NewAggregate(std::move(name), distinct, std::move(args), listed);
  }
  // The provider's lists are searched name by name, and a statement calls the same few
  // functions again and again: the answer for a name of one plain identifier or built-in word
  // is kept for the rest of the parse, by its text and how it was written.
  bool IsListedAggregate(const TSQLQualifiedName& name) const {
    if (!C) return false;
    // Names of several parts or with a database link get a null part here and are looked up afresh
    // at each call.
    const TastNode* part = name.PartCount() == 1 && !name.DatabaseLink() ? name.Part(0) : nullptr;
    std::string key;
    // The class is compared exactly, so a token of a derived class is not cached either.
    if (part && part->ClassType() == &TastTokenIdentifier::StaticClass()) {
      const auto& id = static_cast<const TastTokenIdentifier&>(*part);
      key = id.Text();
      // Marks are added to the text because the same letters written differently may get another
      // answer. An identifier sum that is not case sensitive, with writing 0, has the key "sums0";
      // the built-in word sum has "sumB".
      key += id.CaseSensitive() ? 'S' : 's';
      key += static_cast<char>('0' + static_cast<int>(id.Writing()));
    } else if (part && part->ClassType() == &TastTokenBuiltin::StaticClass()) {
      key = static_cast<const TastToken&>(*part).Text();
      key += 'B';
    } else {
      return C->IsAggregateName(name) || C->IsAggregateNameWithoutDistinct(name);
    }
    // One lookup both finds and inserts. The false is a placeholder, replaced at once for a new
    // key, and the lists are not searched again for a known one, whether the kept answer is true
    // or false.
    auto [it, added] = FListedAggregates.try_emplace(std::move(key), false);
    if (added) it->second = C->IsAggregateName(name) || C->IsAggregateNameWithoutDistinct(name);
    return it->second;
  }
  // An aggregate function the catalogue names (the metadata container's custom aggregates).
  bool IsCustomAggregateName(const TSQLQualifiedName& name) const {
    // Only a context with a container has them (the cast is asked only then).
    if (!C || !C->HasMetadataContainer()) return false;
    // The catalogue's names are reachable only through TzqSQLContext; for another kind of context
    // the answer is no.
    auto* ctx = dynamic_cast<TzqSQLContext*>(C);
    if (!ctx || !ctx->MetadataContainer()) return false;
    TzqMetadataQualifiedNamesList& custom = ctx->MetadataContainer()->CustomAggregateFunctions();
    return custom.GetCount() > 0 && custom.IndexOf(name) >= 0;
  }
  // An aggregate call; a listed name takes the lists' spelling.
  U<TSQLExpressionItem> NewAggregate(U<TSQLQualifiedName> name, bool distinct, U<TSQLExpressionsList> args,
                                     bool listed) {
    // C is used without a check: listed can be true only if IsListedAggregate or
    // IsCustomAggregateName said so, and both return false without a context.
    if (listed) C->FixupAggregateName(*name);
    auto agg = NewNode<TSQLExpressionAggregate>(C);
    agg->SetFunctionName(std::move(name));
    agg->DistinctMode = distinct ? 1 : 0;
    agg->SetArgument(AggregateArgument(std::move(args)));
    return agg;
  }
  // args is null for a call with empty brackets and is passed on like that, whereas an aggregate
  // gets an empty list.
  U<TSQLExpressionItem> NewFunction(U<TSQLQualifiedName> name, U<TSQLExpressionsList> args) {
    auto f = NewNode<TSQLExpressionFunction>(C);
    f->SetFunctionName(std::move(name));
    f->SetArguments(std::move(args));
    return f;
  }

  U<TSQLExpressionItem> substring_function(int n) {
    TZQ_BUILDS(substring_function, "sql92");
    R r(FP, n);
    r.Token();
    r.Token();
    // The words and brackets around the operands are read and dropped, leaving two or three
    // arguments: "substring(s from 2 for 3)" keeps s, 2 and 3, and without the FOR part just s and
    // 2.
    auto args = NewNode<TSQLExpressionsList>(C);
    args->Add(D().value_expression(r.Child(P::kProd_value_expression)));
    r.Token();
    args->Add(D().value_expression(r.Child(P::kProd_value_expression)));
    if (r.Decision()) {
      r.Token();
      args->Add(D().value_expression(r.Child(P::kProd_value_expression)));
    }
    r.Token();
    auto f = NewNode<TSQLExpressionFunctionSubString>(C);
    f->SetArguments(std::move(args));
    r.Done();
    return f;
  }

  U<TSQLExpressionItem> extract_expression(int n) {
    TZQ_BUILDS(extract_expression, "sql92");
    R r(FP, n);
    // The call is kept as a flat run of printable parts, not as a function with arguments. Each
    // token read is matched by the node that stands for it, so "extract(year from d)" becomes
    // Extract, "(", Year, From, d, ")" with spaces around From.
    auto list = NewNode<TastNodeWithList>(C);
    r.Token();
    list->AddBuiltin("Extract");
    r.Token();
    list->AddSymbolToken("(");
    list->Add(D().extract_field(r.Child(P::kProd_extract_field)));
    list->AddSpace(2);
    r.Token();
    list->AddKeyword("From");
    list->AddSpace(2);
    list->Add(D().value_expression(r.Child(P::kProd_value_expression)));
    r.Token();
    list->AddSymbolToken(")");
    auto nodes = NewNode<TSQLExpressionNodesList>(C);
    nodes->SetNodes(std::move(list));
    r.Done();
    return nodes;
  }

  U<TastNode> extract_field(int n) {
    TZQ_BUILDS(extract_field, "sql92");
    using A = typename P::Rule::extract_field;
    R r(FP, n);
    U<TastNode> kw;
    if (r.Decision() == A::datetime) {
      R dt(FP, r.Child(P::kProd_datetime_field));
      // Second is an alternative of datetime_field itself, while the other fields sit one
      // production deeper, hence the two ways to the keyword.
      if (dt.Decision() == P::Rule::datetime_field::field) {
        kw = D().non_second_datetime_field(dt.Child(P::kProd_non_second_datetime_field));
      } else {
        dt.Token();
        kw = NewNode<TastTokenKeyword>(C, "Second");
      }
      dt.Done();
    } else {
      static const char* const kZones[] = {"TimeZone_Hour", "TimeZone_Minute"};
      R tz(FP, r.Child(P::kProd_time_zone_field));
      tz.Decision();
      // The table is needed for the capital inside the word: "TIMEZONE_HOUR" would come out as
      // "Timezone_Hour" by the general rule.
      kw = NewNode<TastTokenKeyword>(C, zqKeywordSpelling(tz.Token().Text, kZones, 2));
      tz.Done();
    }
    r.Done();
    return kw;
  }

  U<TastNode> non_second_datetime_field(int n) {  // one of YEAR ... MINUTE
    R r(FP, n);
    r.Decision();
    // With a count of 0 the table is never read, so the null pointer is fine and the word is just
    // capitalised: "YEAR" becomes "Year".
    std::string text = zqKeywordSpelling(r.Token().Text, nullptr, 0);
    r.Done();
    return NewNode<TastTokenKeyword>(C, text);
  }

  // The built-in names of the family, spelled as they print.
  static constexpr const char* kBuiltinSpellings[] = {"Position",
                                                      "Char_Length",
                                                      "Character_Length",
                                                      "Octet_Length",
                                                      "Bit_Length",
                                                      "Extract",
                                                      "SubString",
                                                      "Upper",
                                                      "Lower",
                                                      "Convert",
                                                      "Translate",
                                                      "Trim",
                                                      "Left",
                                                      "Right",
                                                      "Current_Time",
                                                      "Current_Timestamp",
                                                      "Day",
                                                      "Hour",
                                                      "Microsecond",
                                                      "Minute",
                                                      "Month",
                                                      "Second",
                                                      "Year",
                                                      "NullIf",
                                                      "Coalesce"};

  U<TSQLQualifiedName> builtin_function_name(int n) {  // any one keyword
    R r(FP, n);
    auto name = NewNode<TSQLQualifiedName>(C);
    r.Decision();
    // A keyword that is not in the table is still accepted and gets the general capitals. The
    // table matters for names such as "NULLIF", which would otherwise print as "Nullif" and not
    // "NullIf".
    name->AddBuiltin(zqKeywordSpelling(r.Token().Text, kBuiltinSpellings, std::size(kBuiltinSpellings)));
    r.Done();
    return name;
  }

  U<TSQLExpressionItem> case_expression(int n) {
    TZQ_BUILDS(case_expression, "sql92");
    using A = typename P::Rule::case_expression;
    R r(FP, n);
    auto c = NewNode<TSQLExpressionCaseFunction>(C);
    r.Token();
    bool searched = r.Decision() == A::searched;
    // The form chosen here decides how each WHEN is read: "case x when 1" compares x with a value,
    // while "case when x > 1" has no operand and takes a full condition.
    if (!searched) c->SetCaseOperand(D().value_expression(r.Child(P::kProd_value_expression)));
    // The first WHEN is mandatory and has no decision before it, so the loop starts unasked; the
    // decision is read after each item, and 1 means another WHEN follows.
    bool more = true;
    while (more) {
      auto item = NewNode<TSQLCaseFunctionItem>(C);
      r.Token();
      item->SetWhenExpression(searched ? D().search_condition(r.Child(P::kProd_search_condition))
                                       : D().value_expression(r.Child(P::kProd_value_expression)));
      r.Token();
      item->SetThenResult(D().value_expression(r.Child(P::kProd_value_expression)));
      c->Add(std::move(item));
      more = r.Decision() == 1;
    }
    // This is a separate decision, read after the one that ended the loop. Without ELSE the else
    // result is left unset.
    if (r.Decision()) {
      r.Token();
      c->SetElseResult(D().value_expression(r.Child(P::kProd_value_expression)));
    }
    r.Token();
    r.Done();
    return c;
  }

  U<TSQLExpressionItem> cast_specification(int n) {
    TZQ_BUILDS(cast_specification, "sql92");
    R r(FP, n);
    auto c = NewNode<TSQLExpressionCast>(C);
    // The tokens passed over are CAST and "(", then AS between the value and the type, then ")".
    // Only the expression and the target type are kept in the node.
    r.Token();
    r.Token();
    c->SetExpression(D().value_expression(r.Child(P::kProd_value_expression)));
    r.Token();
    c->SetTargetType(D().data_type(r.Child(P::kProd_data_type)));
    r.Token();
    r.Done();
    return c;
  }

 private:
  // Mutable because the const lookup fills it. It goes away with the builder, so answers are not
  // carried over to a later parse, where the lists may differ.
  mutable std::unordered_map<std::string, bool> FListedAggregates;  // IsListedAggregate, by name
};
