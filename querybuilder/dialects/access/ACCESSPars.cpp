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

  // The productions access.grammar overrides that the family's rules read, with the hooks
  // below for Access's own parts.
  static constexpr bool ReadsWithFamilyRule(std::string_view production) {
    return zqOneOf(production, {"query_expression", "query_specification", "select_clause", "term", "factor", "literal",
                                "function_call"});
  }

  // UNION [ ALL ]: each member after the first keeps UNION as written.
  TzqSetOperator query_expression_operator(R& r) {
    TzqSetOperator op{std::string(r.Token().Text)};
    op.All = OptionalAll(r);
    return op;
  }

  // ( into | no_into ) after the select list.
  void query_specification_into(R& r, TSQLSubQuerySelectExpression& q) {
    using A = typename P::Rule::query_specification;
    TAccessSubQuerySelectExpressionExtender& ext = AccessExtender(q);
    if (r.Decision() == A::into) ext.SetIntoTarget(D().into_clause(r.Child(P::kProd_into_clause)));
  }

  U<TSQLSubQuerySelectMode> select_clause_mode(R& r, int d) {
    if (d != P::Rule::select_clause::distinct_row) return TzqSQLTreeBuilder::select_clause_mode(r, d);
    r.Token();
    return NewNode<TSQLSubQuerySelectModeDistinctRow>(C);
  }
  // [ TOP top_count [ PERCENT ] ]
  void select_clause_options(R& r, TSQLSubQuerySelectExpression& q) {
    if (r.Decision()) AccessExtender(q).SetTopPart(TopRows<P::Rule::select_clause::percent>(r));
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
  U<TastTokenIdentifier> alias_name_string(R& r) {
    R lit(FP, r.Child(P::kProd_character_string_literal));
    const TzqToken& token = lit.Token();
    const std::string quote(token.Text.substr(0, 1));
    std::string text = UnquoteIdentifier(std::string(token.Text), quote, quote);
    if (text.empty()) throw EzqRefusedToken(token);
    lit.Done();
    return NewNode<TastTokenIdentifier>(C, std::move(text), true);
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
      case A::is_null:
        result = IsNullPredicate(r, std::move(left));
        break;
      case A::like:
        result = LikePredicate(r, std::move(left), [&] { return Additive(r); });
        break;
      case A::between:
        result = BetweenPredicate(r, std::move(left), [&] { return Additive(r); });
        break;
      default:  // A::in
        result = InPredicate(r, std::move(left), A::subquery);
        break;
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
    const std::string text(r.Token().Text);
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

  // YES, NO, TRUE and FALSE in their fixed spellings; a date (#...#) kept with its marks.
  U<TSQLExpressionConstant> literal_yes(R& r) { return KeywordLiteral(r, "Yes"); }
  U<TSQLExpressionConstant> literal_no(R& r) { return KeywordLiteral(r, "No"); }
  U<TSQLExpressionConstant> literal_true_word(R& r) { return KeywordLiteral(r, "True"); }
  U<TSQLExpressionConstant> literal_false_word(R& r) { return KeywordLiteral(r, "False"); }
  U<TSQLExpressionConstant> literal_date(R& r) { return TextLiteral(r); }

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
    for (int qualifiers = 0; qualifiers < 4 && r.Decision(); ++qualifiers) Qualifier(r, *col);
    if (r.Decision() == A::name) {
      col->AppendPart(D().identifier(r.Child(P::kProd_identifier)));
    } else {
      R k(FP, r.Child(P::kProd_column_keyword));
      k.Decision();
      col->AppendPart(TastTokenIdentifier::CreateAsWritten(C, k.Token().Text, false));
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

  // ( keyword name | qualified_name ) "(" ...
  U<TSQLQualifiedName> function_call_name(R& r) {
    return r.Decision() == P::Rule::function_call::keyword
               ? D().keyword_function_name(r.Child(P::kProd_keyword_function_name))
               : D().qualified_name(r.Child(P::kProd_qualified_name));
  }
};
}  // namespace

std::unique_ptr<TastNode> ACCESSParser::BuildEntry(TzqParseEntry entry, int node) {
  return ACCESSTreeBuilder(*this).BuildEntry(entry, node);
}
