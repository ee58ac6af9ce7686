// Tree building of the Access dialect (the parser class ACCESSParser is generated from
// access.grammar, which extends sql92.grammar): the rules of the productions the Access
// grammar redefines or adds. The TOP part and the INTO target of a SELECT block go into the
// extender the Access provider gives every block.
#include "ACCESSPars.h"

#include <iterator>

#include "zqACCESSSynProvider.h"
#include "zqMetadataContainer.h"
#include "zqSQLContext.h"
#include "zqSQLTreeBuilder.h"

namespace {
class ACCESSTreeBuilder : public TzqSQLTreeBuilder<ACCESSParser, ACCESSTreeBuilder> {
 public:
  using TzqSQLTreeBuilder::TzqSQLTreeBuilder;

  // --- Statements and SELECT blocks ---

  // query_primary { UNION [ ALL ] query_primary }: each member after the first keeps UNION
  // as written.
  void query_expression(int n, TSQLSubQueryExpressions& target) {
    TZQ_BUILDS(query_expression, "access");
    R r(FP, n);
    target.AddMember(D().query_primary(r.Child(P::kProd_query_primary)));
    while (r.Decision()) {
      std::string op = r.Token().Text;
      bool all = false;
      if (r.Decision()) {
        r.Token();
        all = true;
      }
      U<TSQLSubQueryExpression> m = D().query_primary(r.Child(P::kProd_query_primary));
      m->UnionOperator = op;
      m->UnionAll = all;
      target.AddMember(std::move(m));
    }
    r.Done();
  }

  U<TSQLSubQuerySelectExpression> query_specification(int n) {
    TZQ_BUILDS(query_specification, "access");
    using A = typename P::Rule::query_specification;
    R r(FP, n);
    auto q = NewNode<TSQLSubQuerySelectExpression>(C);
    TAccessSubQuerySelectExpressionExtender& ext = AccessExtender(*q);
    D().select_clause(r.Child(P::kProd_select_clause), *q);
    if (r.Decision() == A::into) ext.SetIntoTarget(D().into_clause(r.Child(P::kProd_into_clause)));
    if (r.Decision()) q->SetFromClause(D().from_clause(r.Child(P::kProd_from_clause)));
    if (r.Decision()) {
      r.Token();
      q->SetWhere(D().search_condition(r.Child(P::kProd_search_condition)));
    }
    if (r.Decision()) q->SetGroupBy(D().group_by_clause(r.Child(P::kProd_group_by_clause)));
    if (r.Decision()) {
      r.Token();
      q->SetHaving(D().search_condition(r.Child(P::kProd_search_condition)));
    }
    r.Done();
    return q;
  }

  // SELECT [ ALL | DISTINCT | DISTINCTROW ] [ TOP count [ PERCENT ] ] items.
  void select_clause(int n, TSQLSubQuerySelectExpression& q) {
    TZQ_BUILDS(select_clause, "access");
    using A = typename P::Rule::select_clause;
    R r(FP, n);
    r.Token();
    switch (r.Decision()) {
      case A::all:
        r.Token();
        q.SetSelectMode(NewNode<TSQLSubQuerySelectModeAll>(C));
        break;
      case A::distinct:
        r.Token();
        q.SetSelectMode(NewNode<TSQLSubQuerySelectModeDistinct>(C));
        break;
      case A::distinct_row:
        r.Token();
        q.SetSelectMode(NewNode<TSQLSubQuerySelectModeDistinctRow>(C));
        break;
      default:
        q.SetSelectMode(nullptr);
        break;
    }
    if (r.Decision()) {
      r.Token();
      U<TSQLExpressionItem> count = D().value_expression(r.Child(P::kProd_value_expression));
      U<TSQLSubQueryTopRows> top;
      if (r.Decision() == A::percent) {
        r.Token();
        top = NewNode<TSQLSubQueryTopPercent>(C);
      } else {
        top = NewNode<TSQLSubQueryTopRows>(C);
      }
      top->SetRowCount(std::move(count));
      AccessExtender(q).SetTopPart(std::move(top));
    }
    q.SetSelectItems(D().select_list(r.Child(P::kProd_select_list)));
    r.Done();
  }

  U<TSQLQualifiedName> into_clause(int n) {
    TZQ_BUILDS(into_clause, "access");
    R r(FP, n);
    r.Token();
    auto name = D().qualified_name(r.Child(P::kProd_qualified_name));
    r.Done();
    return name;
  }

  // value_expression [ AS alias_name ]: an expression's alias is always written with AS.
  U<TSQLSelectItem> select_item_expression(R& r) {
    auto item = NewNode<TSQLSelectItemExpression>(C);
    item->SetExpression(D().value_expression(r.Child(P::kProd_value_expression)));
    if (r.Decision()) {
      r.Token();
      auto alias = NewNode<TSQLAliasExpressionAlias>(C);
      alias->AsWritten = true;
      D().alias_name(r.Child(P::kProd_alias_name), *alias);
      item->SetAlias(std::move(alias));
    }
    return item;
  }

  // A string alias, in single or double quotes, becomes a case-sensitive name of its text;
  // an empty one ('') names nothing and is refused at its token.
  void alias_name(int n, TSQLAliasExpression& alias) {
    TZQ_BUILDS(alias_name, "sql92");
    using A = typename P::Rule::alias_name;
    R r(FP, n);
    if (r.Decision() == A::identifier) {
      alias.SetAliasName(D().identifier(r.Child(P::kProd_identifier)));
    } else {
      R lit(FP, r.Child(P::kProd_character_string_literal));
      const TzqToken& token = lit.Token();
      const std::string quote = token.Text.substr(0, 1);
      std::string text = UnquoteIdentifier(token.Text, quote, quote);
      if (text.empty()) throw EzqRefusedToken(token);
      lit.Done();
      alias.SetAliasName(NewNode<TastTokenIdentifier>(C, std::move(text), true));
    }
    r.Done();
  }

  // --- Conditions and expressions ---

  // The OR level, its first AND chain read in place: one operand alone, else an AND list of
  // the chain, else an OR list of it and the further chains.
  U<TSQLExpressionItem> value_expression(int n) {
    TZQ_BUILDS(value_expression, "access");
    R r(FP, n);
    U<TSQLExpressionItem> first = D().boolean_factor(r.Child(P::kProd_boolean_factor));
    U<TSQLExpressionAnd> chain;
    while (r.Decision()) {
      if (!chain) {
        chain = NewNode<TSQLExpressionAnd>(C);
        chain->Add(std::move(first));
      }
      r.Token();
      chain->Add(D().boolean_factor(r.Child(P::kProd_boolean_factor)));
    }
    if (chain) first = std::move(chain);
    U<TSQLExpressionOr> alternatives;
    while (r.Decision()) {
      if (!alternatives) {
        alternatives = NewNode<TSQLExpressionOr>(C);
        alternatives->Add(std::move(first));
      }
      r.Token();
      alternatives->Add(D().boolean_term(r.Child(P::kProd_boolean_term)));
    }
    r.Done();
    if (alternatives) return alternatives;
    return first;
  }
  U<TSQLExpressionItem> search_condition(int n) {
    TZQ_BUILDS(search_condition, "access");
    R r(FP, n);
    auto c = D().value_expression(r.Child(P::kProd_value_expression));
    r.Done();
    return c;
  }

  U<TSQLExpressionItem> boolean_factor(int n) {
    TZQ_BUILDS(boolean_factor, "access");
    R r(FP, n);
    auto result = P::Dispatch_boolean_factor(D(), r);
    r.Done();
    return result;
  }
  U<TSQLExpressionItem> boolean_factor_negation(R& r) {
    r.Token();
    return NewNode<TSQLExpressionNot>(C, D().boolean_factor(r.Child(P::kProd_boolean_factor)));
  }
  U<TSQLExpressionItem> boolean_factor_no_operand(R& r) { return boolean_primary_no_operand(r); }
  U<TSQLExpressionItem> boolean_factor_value(R& r) { return boolean_primary_value(r); }

  U<TSQLExpressionItem> boolean_primary(int n) {
    R r(FP, n);
    auto result = P::Dispatch_boolean_primary(D(), r);
    r.Done();
    return result;
  }
  U<TSQLExpressionItem> boolean_primary_no_operand(R& r) {  // a criteria cell: "> 5", "LIKE 'a*'"
    return D().predicate(r.Child(P::kProd_predicate), nullptr);
  }
  U<TSQLExpressionItem> boolean_primary_value(R& r) {
    U<TSQLExpressionItem> value = Additive(r);
    if (!r.Decision()) return value;
    return D().predicate(r.Child(P::kProd_predicate), std::move(value));
  }
  U<TSQLExpressionItem> Additive(R& r) { return D().additive_expression(r.Child(P::kProd_additive_expression)); }

  // One predicate over the left operand (null in a criteria cell).
  U<TSQLExpressionItem> predicate(int n, U<TSQLExpressionItem> left) {
    TZQ_BUILDS(predicate, "access");
    using A = typename P::Rule::predicate;
    R r(FP, n);
    U<TSQLExpressionItem> result;
    switch (r.Decision()) {
      case A::comparison: {
        auto op = D().comp_op(r.Child(P::kProd_comp_op));
        auto right = D().boolean_primary(r.Child(P::kProd_boolean_primary));
        result = NewNode<TSQLExpressionOperatorBinary>(C, std::move(left), std::move(op), std::move(right));
        break;
      }
      case A::is_null: {
        r.Token();
        auto is = WithLeft<TSQLExpressionIsNull>(std::move(left));
        is->Negated = OptionalNot(r);
        r.Token();
        result = std::move(is);
        break;
      }
      case A::like: {
        auto like = WithLeft<TSQLExpressionLikeTemplate>(std::move(left));
        like->Negated = OptionalNot(r);
        r.Token();
        like->LikeKeyword = "Like";
        like->SetPattern(Additive(r));
        if (r.Decision()) {
          r.Token();
          like->SetEscapeExpression(Additive(r));
        }
        result = std::move(like);
        break;
      }
      case A::between: {
        auto between = WithLeft<TSQLExpressionBetween>(std::move(left));
        between->Negated = OptionalNot(r);
        r.Token();
        between->SetLowerBound(Additive(r));
        r.Token();
        between->SetUpperBound(Additive(r));
        result = std::move(between);
        break;
      }
      default: {  // A::in
        const bool negated = OptionalNot(r);
        r.Token();
        r.Token();
        if (r.Decision() == A::subquery) {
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
        break;
      }
    }
    r.Done();
    return result;
  }

  // "+", "-" and "&" over terms, the first term read in place: left-deep chains, built in
  // loops.
  U<TSQLExpressionItem> additive_expression(int n) {
    TZQ_BUILDS(additive_expression, "access");
    R r(FP, n);
    U<TSQLExpressionItem> e = D().factor(r.Child(P::kProd_factor));
    // One pass: the operator's alternative and token, then the right operand.
    auto pass = [&](auto operand) {
      r.Decision();
      auto op = NewNode<TSQLOperator>(C, r.Token().Text);
      U<TSQLExpressionItem> right = operand();
      e = NewNode<TSQLExpressionOperatorBinary>(C, std::move(e), std::move(op), std::move(right));
    };
    while (r.Decision()) pass([&] { return D().factor(r.Child(P::kProd_factor)); });
    while (r.Decision()) pass([&] { return D().term(r.Child(P::kProd_term)); });
    r.Done();
    return e;
  }
  U<TSQLExpressionItem> term(int n) {  // "*", "/", "\", "^" and Mod, as written
    TZQ_BUILDS(term, "access");
    return binary_chain(n, P::kProd_factor, [this](int c) { return D().factor(c); });
  }

  U<TSQLExpressionItem> factor(int n) {
    TZQ_BUILDS(factor, "access");
    using A = typename P::Rule::factor;
    R r(FP, n);
    U<TSQLExpressionItem> result;
    if (r.Decision() == A::prefix) {
      r.Decision();
      std::string sign = r.Token().Text;
      auto operand = D().factor(r.Child(P::kProd_factor));
      result = NewNode<TSQLExpressionOperatorPrefix>(C, sign, std::move(operand));
    } else {
      result = D().value_expression_primary(r.Child(P::kProd_value_expression_primary));
    }
    r.Done();
    return result;
  }

  U<TSQLExpressionItem> value_expression_primary_exists(R& r) {
    r.Token();
    r.Token();
    auto ex = NewNode<TSQLExpressionExists>(C);
    ex->SetStatement(D().subquery_statement(r.Child(P::kProd_subquery_statement)));
    r.Token();
    return ex;
  }
  // ?, ?name, ?[my name] (and : and @ alike): the marker, and the name as written when there
  // is one.
  U<TSQLExpressionItem> value_expression_primary_question_parameter(R& r) {
    const std::string text = r.Token().Text;
    auto p = NewNode<TSQLExpressionParameter>(C);
    p->SetMarker(NewNode<TastTokenSymbol>(C, text.substr(0, 1)));
    if (text.size() > 1) p->SetParameterName(NewNode<TastToken>(C, text.substr(1)));
    return p;
  }
  U<TSQLExpressionItem> value_expression_primary_colon_parameter(R& r) {
    return value_expression_primary_question_parameter(r);
  }
  U<TSQLExpressionItem> value_expression_primary_at_parameter(R& r) {
    return value_expression_primary_question_parameter(r);
  }

  U<TSQLExpressionItem> literal(int n) {
    TZQ_BUILDS(literal, "access");
    using A = typename P::Rule::literal;
    R r(FP, n);
    auto c = NewNode<TSQLExpressionConstant>(C);
    switch (r.Decision()) {
      case A::integer:
      case A::real:
      case A::hex:
        c->AddNumber(r.Token().Text, false, 2);
        break;
      case A::string: {
        R lit(FP, r.Child(P::kProd_character_string_literal));
        c->AddString(lit.Token().Text, false, 2);
        lit.Done();
        break;
      }
      case A::date:  // #...#, kept with its marks
        c->AddString(r.Token().Text, false, 2);
        break;
      default: {  // NULL, YES, NO, TRUE, FALSE in their fixed spellings
        static const char* const kWords[] = {"Null", "Yes", "No", "True", "False"};
        c->AddKeyword(zqKeywordSpelling(r.Token().Text, kWords, std::size(kWords)), false, 2);
        break;
      }
    }
    r.Done();
    return c;
  }

  // --- Names and functions ---

  // identifier ( "." | "!" ): one qualifier; the separator leaves nothing.
  void Qualifier(R& r, TSQLQualifiedName& name) {
    name.AppendPart(D().identifier(r.Child(P::kProd_identifier)));
    r.Decision();
    r.Token();
  }

  // Up to four qualifiers, then the column's name: an identifier or a keyword as written.
  U<TSQLObjectColumn> column_reference(int n) {
    TZQ_BUILDS(column_reference, "access");
    using A = typename P::Rule::column_reference;
    R r(FP, n);
    auto col = NewNode<TSQLObjectColumn>(C);
    int qualifiers = 0;
    while (qualifiers < 4 && r.Decision()) ++qualifiers;
    for (int i = 0; i < qualifiers; ++i) Qualifier(r, *col);
    if (r.Decision() == A::name) {
      col->AppendPart(D().identifier(r.Child(P::kProd_identifier)));
    } else {
      R k(FP, r.Child(P::kProd_column_keyword));
      k.Decision();
      col->AppendPart(NewNode<TastTokenIdentifier>(C, k.Token().Text, false));
      k.Done();
    }
    r.Done();
    return col;
  }

  U<TSQLQualifiedName> qualified_name(int n) {
    TZQ_BUILDS(qualified_name, "access");
    R r(FP, n);
    auto name = NewNode<TSQLQualifiedName>(C);
    while (r.Decision()) Qualifier(r, *name);
    name->AppendPart(D().identifier(r.Child(P::kProd_identifier)));
    r.Done();
    return name;
  }

  // The keywords that name built-in functions, in their fixed spellings.
  U<TSQLQualifiedName> keyword_function_name(int n) {
    TZQ_BUILDS(keyword_function_name, "access");
    static const char* const kNames[] = {"All",   "Asc",    "BNot",  "Date",   "Day",    "Distinct", "First",
                                         "Hour",  "Int",    "Last",  "Left",   "Minute", "Month",    "Not",
                                         "Right", "Second", "Space", "String", "Time",   "Trim",     "Year"};
    R r(FP, n);
    auto name = NewNode<TSQLQualifiedName>(C);
    const int d = r.Decision();
    r.Token();
    name->AddKeyword(kNames[d], false, 2);
    r.Done();
    return name;
  }

  // An aggregate function the catalogue names (the metadata container's custom aggregates).
  bool IsCustomAggregateName(const TSQLQualifiedName& name) const {
    auto* ctx = dynamic_cast<TzqSQLContext*>(C);
    return ctx && ctx->MetadataContainer() && ctx->MetadataContainer()->CustomAggregateFunctions().IndexOf(name) >= 0;
  }

  // ( keyword name | qualified_name ) "(" ( "*" | [ ALL | DISTINCT ] arguments ) ")". An
  // aggregate name makes an aggregate; DISTINCT does too, so that it is kept.
  U<TSQLExpressionItem> function_call(int n) {
    TZQ_BUILDS(function_call, "access");
    using A = typename P::Rule::function_call;
    R r(FP, n);
    U<TSQLQualifiedName> name = r.Decision() == A::keyword
                                    ? D().keyword_function_name(r.Child(P::kProd_keyword_function_name))
                                    : D().qualified_name(r.Child(P::kProd_qualified_name));
    r.Token();
    U<TSQLExpressionItem> result;
    if (r.Decision() == A::star) {
      r.Token();
      auto agg = NewNode<TSQLExpressionAggregate>(C);
      agg->SetFunctionName(std::move(name));
      result = std::move(agg);
    } else {
      bool distinct = false;
      if (r.Decision()) {
        distinct = r.Decision() == A::distinct;
        r.Token();
      }
      auto args = D().argument_list(r.Child(P::kProd_argument_list));
      const bool known =
          C && (C->IsAggregateName(*name) || C->IsAggregateNameWithoutDistinct(*name) || IsCustomAggregateName(*name));
      if (known || distinct) {
        if (known) C->FixupAggregateName(*name);
        auto agg = NewNode<TSQLExpressionAggregate>(C);
        agg->SetFunctionName(std::move(name));
        agg->DistinctMode = distinct ? 1 : 0;
        agg->SetArgument(AggregateArgument(std::move(args)));
        result = std::move(agg);
      } else {
        auto f = NewNode<TSQLExpressionFunction>(C);
        f->SetFunctionName(std::move(name));
        f->SetArguments(std::move(args));
        result = std::move(f);
      }
    }
    r.Token();
    r.Done();
    return result;
  }
};
}  // namespace

std::unique_ptr<TastNode> ACCESSParser::BuildEntry(TzqParseEntry entry, int node) {
  return ACCESSTreeBuilder(*this).BuildEntry(entry, node);
}
