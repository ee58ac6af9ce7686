#pragma once
// Tree building shared by the InterBase and Firebird grammars (firebird.grammar extends
// interbase.grammar): the rules of the productions that interbase.grammar gives, over the
// SQL-92 family's rules for the rest. Nodes names the dialect's own classes (its two
// extenders, FOR UPDATE, CONTAINING and STARTING). A rule that reads a part only Firebird's
// grammar has tests for it at compile time (kFirebird). One builder per parse, in the
// parse's thread.
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "Exception.h"
#include "zqIBNodes.h"
#include "zqSQLTreeBuilder.h"

// Inside a rule of the family: the production's rule must come from one of the two grammars.
#define TZQ_BUILDS_IB(production)                                                  \
  static_assert(P::Rule::production::kGrammar == std::string_view("interbase") ||  \
                    P::Rule::production::kGrammar == std::string_view("firebird"), \
                "the dialect grammar gives " #production                           \
                " a rule of its own: give it a tree-building "                     \
                "rule of its own too")

template <class Parser, class Dialect, class Nodes>
class TzqIBFamilyTreeBuilder : public TzqSQLTreeBuilder<Parser, Dialect> {
 protected:
  using Base = TzqSQLTreeBuilder<Parser, Dialect>;
  template <class T>
  using U = std::unique_ptr<T>;
  using R = TzqCstReader;
  using P = Parser;
  using Base::C;
  using Base::D;
  using Base::FP;
  static constexpr bool kFirebird = requires { Parser::kProd_with_clause; };

 public:
  using Base::Base;

  template <class T>
  static T& Ext(TastNode& node) {
    T* e = IBExtender<T>(&node);
    if (!e)
      throw Exception(std::string("The parser needs its own dialect's syntax provider: ") + node.ClassName() +
                      " has no " + T::StaticClass().Name);
    return *e;
  }

  // --- Statement and blocks ---

  U<TSQLSelectStatement> select_statement(int n) {
    TZQ_BUILDS_IB(select_statement);
    R r(FP, n);
    auto st = NewNode<TSQLSelectStatement>(C);
    if constexpr (kFirebird)
      if (r.Decision()) st->SetWithClause(D().with_clause(r.Child(P::kProd_with_clause)));
    D().query_expression(r.Child(P::kProd_query_expression), *st);
    if (r.Decision()) st->SetOrderBy(D().order_by_clause(r.Child(P::kProd_order_by_clause)));
    if (r.Decision())
      Ext<typename Nodes::StatementExtender>(*st).SetForUpdate(
          D().for_update_clause(r.Child(P::kProd_for_update_clause)));
    if (r.Decision()) r.Token();
    r.Done();
    return st;
  }

  // Members joined by UNION [ ALL ]: each keeps the UNION as written.
  void query_expression(int n, TSQLSubQueryExpressions& target) {
    TZQ_BUILDS_IB(query_expression);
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

  U<TSQLSubQueryExpression> query_primary(int n) {
    TZQ_BUILDS_IB(query_primary);
    R r(FP, n);
    U<TSQLSubQueryExpression> q = D().query_specification(r.Child(P::kProd_query_specification));
    r.Done();
    return q;
  }

  U<TSQLSubQuerySelectExpression> query_specification(int n) {
    TZQ_BUILDS_IB(query_specification);
    R r(FP, n);
    auto q = NewNode<TSQLSubQuerySelectExpression>(C);
    D().select_clause(r.Child(P::kProd_select_clause), *q);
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
    if (r.Decision()) {
      r.Token();
      Ext<typename Nodes::BlockExtender>(*q).SetPlan(D().plan_clause(r.Child(P::kProd_plan_expression)));
    }
    r.Done();
    return q;
  }

  // SELECT [ TRANSACTION name ] [ FIRST n [ SKIP m ] ] [ ALL | DISTINCT ] list
  void select_clause(int n, TSQLSubQuerySelectExpression& q) {
    TZQ_BUILDS_IB(select_clause);
    using A = typename P::Rule::select_clause;
    R r(FP, n);
    auto& ext = Ext<typename Nodes::BlockExtender>(q);
    r.Token();
    if (r.Decision()) {
      r.Token();
      ext.SetTransactionName(D().identifier(r.Child(P::kProd_identifier)));
    }
    if (r.Decision()) {
      r.Token();
      auto fs = NewNode<TSQLSubQueryFirstSkipClause>(C);
      fs->SetFirstCount(D().value_expression_primary(r.Child(P::kProd_value_expression_primary)));
      if (r.Decision()) {
        r.Token();
        fs->SetSkipCount(D().value_expression_primary(r.Child(P::kProd_value_expression_primary)));
      }
      ext.SetFirstSkip(std::move(fs));
    }
    switch (r.Decision()) {
      case A::all:
        r.Token();
        q.SetSelectMode(NewNode<TSQLSubQuerySelectModeAll>(C));
        break;
      case A::distinct:
        r.Token();
        q.SetSelectMode(NewNode<TSQLSubQuerySelectModeDistinct>(C));
        break;
      default:
        q.SetSelectMode(nullptr);
        break;
    }
    q.SetSelectItems(D().select_list(r.Child(P::kProd_select_list)));
    r.Done();
  }

  // FOR UPDATE [ OF columns ]
  U<typename Nodes::ForUpdate> for_update_clause(int n) {
    TZQ_BUILDS_IB(for_update_clause);
    R r(FP, n);
    auto fu = NewNode<typename Nodes::ForUpdate>(C);
    r.Token();
    r.Token();
    if (r.Decision()) {
      r.Token();
      this->CommaList(r, *fu, P::kProd_column_reference, [this](int c) { return D().column_reference(c); });
    }
    r.Done();
    return fu;
  }

  // A string alias ('b') names the column with its text, as a case-sensitive name (the
  // server knows no string aliases); a binary string keeps its text as the name. An empty
  // one ('') names nothing and is refused at its token.
  void alias_name(int n, TSQLAliasExpression& alias) {
    using A = typename P::Rule::alias_name;
    R r(FP, n);
    if (r.Decision() == A::identifier) {
      alias.SetAliasName(D().identifier(r.Child(P::kProd_identifier)));
    } else {
      TzqToken literal;
      std::string text = StringText(r.Child(P::kProd_character_string_literal), &literal);
      if (!text.empty() && text[0] == '\'') text = this->UnquoteString(text);
      if (text.empty()) throw EzqRefusedToken(literal);
      alias.SetAliasName(NewNode<TastTokenIdentifier>(C, text, true));
    }
    r.Done();
  }

  // The text of a string literal as written (quotes included); literal, when given, gets
  // its token.
  std::string StringText(int n, TzqToken* literal = nullptr) {
    R lit(FP, n);
    if constexpr (kFirebird) lit.Decision();
    const TzqToken& token = lit.Token();
    if (literal) *literal = token;
    std::string text = token.Text;
    lit.Done();
    return text;
  }

  // A plain JOIN is an inner join without the INNER keyword (it prints as written).
  U<TSQLFromSource> join_part_join(R& r) {
    using A = typename P::Rule::join_part;
    R peek = r;
    const bool untyped = peek.Decision() == A::untyped;
    U<TSQLFromSource> src = Base::join_part_join(r);
    if (auto* inner = dynamic_cast<TSQLJoinKindInner*>(src->JoinKind()); inner && untyped) inner->InnerWritten = false;
    return src;
  }

  // --- Names ---

  U<TSQLDatabaseObject> object_name(int n) {
    TZQ_BUILDS_IB(object_name);
    return this->template dotted_name<TSQLDatabaseObject>(n, 0);
  }
  U<TSQLObjectColumn> column_reference(int n) {
    TZQ_BUILDS_IB(column_reference);
    return this->template dotted_name<TSQLObjectColumn>(n, 1);
  }

  // --- Conditions ---

  U<TSQLExpressionItem> boolean_primary(int n) {
    TZQ_BUILDS_IB(boolean_primary);
    using A = typename P::Rule::boolean_primary;
    R r(FP, n);
    U<TSQLExpressionItem> result;
    const int d = r.Decision();
    if (d == A::bracketed) {
      r.Token();
      auto inner = D().search_condition(r.Child(P::kProd_search_condition));
      r.Token();
      result = NewNode<TSQLExpressionBrackets>(C, std::move(inner));
    } else if (d == A::exists || d == A::singular) {
      r.Token();
      r.Token();
      U<TSQLExpressionSubQueryOperation> sq;
      if (d == A::exists)
        sq = NewNode<TSQLExpressionExists>(C);
      else
        sq = NewNode<TSQLExpressionSingular>(C);
      sq->SetStatement(D().subquery_statement(r.Child(P::kProd_subquery_statement)));
      r.Token();
      result = std::move(sq);
    } else {
      U<TSQLExpressionItem> left;
      if (r.Decision() == A::operand) left = D().value_expression(r.Child(P::kProd_value_expression));
      result = D().Predicate(r, r.Decision(), std::move(left));
    }
    r.Done();
    return result;
  }

  // The predicate of alternative d with its left operand (null in a criteria cell).
  U<TSQLExpressionItem> Predicate(R& r, int d, U<TSQLExpressionItem> left) {
    using A = typename P::Rule::boolean_primary;
    auto expr = [&] { return D().value_expression(r.Child(P::kProd_value_expression)); };
    if constexpr (kFirebird) {
      if (d == A::is_distinct) {  // IS [ NOT ] DISTINCT FROM e
        r.Token();
        auto is = this->template WithLeft<TSQLExpressionIsDistinctFrom>(std::move(left));
        is->Negated = this->OptionalNot(r);
        r.Token();
        r.Token();
        is->SetRightOperand(expr());
        return is;
      }
      if (d == A::similar) {  // [ NOT ] SIMILAR TO e [ ESCAPE e ]
        auto like = this->template WithLeft<TSQLExpressionLikeTemplate>(std::move(left));
        like->Negated = this->OptionalNot(r);
        r.Token();
        r.Token();
        like->LikeKeyword = "Similar To";
        like->SetPattern(expr());
        if (r.Decision()) {
          r.Token();
          like->SetEscapeExpression(expr());
        }
        return like;
      }
    }
    switch (d) {
      case A::truth: {
        r.Token();
        auto op = NewNode<TSQLOperator>(C, "=");
        auto constant = NewNode<TSQLExpressionConstant>(C);
        const int b = r.Decision();
        r.Token();
        constant->AddKeyword(b == 0 ? "True" : "False", false, 2);
        return NewNode<TSQLExpressionOperatorBinary>(C, std::move(left), std::move(op), std::move(constant));
      }
      case A::comparison: {
        auto op = D().comp_op(r.Child(P::kProd_comp_op));
        if (r.Decision() == A::value)
          return NewNode<TSQLExpressionOperatorBinary>(C, std::move(left), std::move(op), expr());
        return D().quantified_subquery(r.Child(P::kProd_quantified_subquery), std::move(left), std::move(op));
      }
      case A::is_null: {
        r.Token();
        auto is = this->template WithLeft<TSQLExpressionIsNull>(std::move(left));
        is->Negated = this->OptionalNot(r);
        r.Token();
        return is;
      }
      case A::like: {
        auto like = this->template WithLeft<TSQLExpressionLikeTemplate>(std::move(left));
        like->Negated = this->OptionalNot(r);
        r.Token();
        like->LikeKeyword = "Like";
        like->SetPattern(expr());
        if (r.Decision()) {
          r.Token();
          like->SetEscapeExpression(expr());
        }
        return like;
      }
      case A::between: {
        auto between = this->template WithLeft<TSQLExpressionBetween>(std::move(left));
        between->Negated = this->OptionalNot(r);
        r.Token();
        between->SetLowerBound(expr());
        r.Token();
        between->SetUpperBound(expr());
        return between;
      }
      case A::in: {
        const bool negated = this->OptionalNot(r);
        r.Token();
        r.Token();
        U<TSQLExpressionItem> result;
        if (r.Decision() == A::subquery) {
          auto in = this->template WithLeft<TSQLExpressionInSubQuery>(std::move(left));
          in->SetStatement(D().subquery_statement(r.Child(P::kProd_subquery_statement)));
          in->Negated = negated;
          result = std::move(in);
        } else {
          auto in = this->template WithLeft<TSQLExpressionInSet>(std::move(left));
          in->SetValues(D().value_expression_list(r.Child(P::kProd_value_expression_list)));
          in->Negated = negated;
          result = std::move(in);
        }
        r.Token();
        return result;
      }
      case A::containing: {
        const bool negated = this->OptionalNot(r);
        r.Token();
        auto c = NewNode<typename Nodes::Containing>(C, std::move(left));
        c->Negated = negated;
        c->SetRightOperand(expr());
        return c;
      }
      default: {  // A::starting: [ NOT ] STARTING [ WITH ] e
        const bool negated = this->OptionalNot(r);
        r.Token();
        auto s = NewNode<typename Nodes::Starting>(C, std::move(left));
        s->Negated = negated;
        if (r.Decision()) {
          r.Token();
          s->WithKeyword = true;
        }
        s->SetRightOperand(expr());
        return s;
      }
    }
  }

  // --- Expressions ---

  U<TSQLExpressionItem> term(int n) {
    TZQ_BUILDS_IB(term);
    return this->binary_chain(n, P::kProd_factor, [this](int c) { return D().factor(c); });
  }

  U<TSQLExpressionItem> literal(int n) {
    TZQ_BUILDS_IB(literal);
    using A = typename P::Rule::literal;
    R r(FP, n);
    auto c = NewNode<TSQLExpressionConstant>(C);
    const int d = r.Decision();
    if constexpr (kFirebird) {
      if (d == A::date) {  // DATE 'text'
        r.Token();
        c->AddKeyword("Date", false, 2);
        c->AddSpace(2);
        c->AddString(StringText(r.Child(P::kProd_character_string_literal)), false, 2);
        r.Done();
        return c;
      }
      if (d == A::current_date || d == A::current_time || d == A::current_timestamp) {
        r.Token();
        auto b = NewNode<TastTokenBuiltin>(C, d == A::current_date   ? "Current_Date"
                                              : d == A::current_time ? "Current_Time"
                                                                     : "Current_Timestamp");
        c->Add(std::move(b));
        r.Done();
        return c;
      }
    }
    switch (d) {
      case A::integer:
      case A::real:
      case A::hex:
        c->AddNumber(r.Token().Text, false, 2);
        break;
      case A::null:
        r.Token();
        c->AddKeyword("Null", false, 2);
        break;
      case A::string:
        c->AddString(StringText(r.Child(P::kProd_character_string_literal)), false, 2);
        break;
      case A::user:
        r.Token();
        c->AddKeyword("User", false, 2);
        break;
      default:  // A::db_key
        r.Token();
        c->AddKeyword("RDB$DB_Key", false, 2);
        break;
    }
    r.Done();
    return c;
  }

  // name ( * | [ ALL | DISTINCT ] arguments ): an aggregate when the name is one of the
  // provider's aggregates, else a function (DISTINCT then dropped).
  U<TSQLExpressionItem> function_call(int n) {
    TZQ_BUILDS_IB(function_call);
    using A = typename P::Rule::function_call;
    R r(FP, n);
    U<TSQLQualifiedName> name;
    if constexpr (kFirebird)
      name = r.Decision() == A::builtin ? D().builtin_function_name(r.Child(P::kProd_builtin_function_name))
                                        : D().qualified_name(r.Child(P::kProd_qualified_name));
    else
      name = D().qualified_name(r.Child(P::kProd_qualified_name));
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
      if (C && (C->IsAggregateName(*name) || C->IsAggregateNameWithoutDistinct(*name))) {
        C->FixupAggregateName(*name);
        auto agg = NewNode<TSQLExpressionAggregate>(C);
        agg->SetFunctionName(std::move(name));
        agg->DistinctMode = distinct ? 1 : 0;
        agg->SetArgument(this->AggregateArgument(std::move(args)));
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

  // The data types of CAST, spelled as they print.
  U<TSQLType> data_type(int n) {
    TZQ_BUILDS_IB(data_type);
    using A = typename P::Rule::data_type;
    static const char* const kSpellings[] = {"SmallInt", "Integer",   "Float",   "Double", "Date",
                                             "Time",     "TimeStamp", "BLOb",    "NChar",  "VarChar",
                                             "Char",     "Character", "Decimal", "Numeric"};
    auto word = [](R& rr) { return zqKeywordSpelling(rr.Token().Text, kSpellings, std::size(kSpellings)); };
    R r(FP, n);
    U<TSQLType> result;
    if (r.Decision() == A::named) {
      R tn(FP, r.Child(P::kProd_type_name));
      auto u = NewNode<TSQLTypeUser>(C);
      u->SetTypeName(D().qualified_name(tn.Child(P::kProd_qualified_name)));
      tn.Done();
      result = std::move(u);
    } else {
      auto st = NewNode<TSQLTypeStandard>(C);
      auto toks = NewNode<TastNodeWithList>(C);
      switch (r.Decision()) {
        case A::simple: {
          r.Decision();
          const std::string w = word(r);
          toks->AddKeyword(w, false, 2);
          if (w == "Double") {
            r.Token();
            toks->AddKeyword("Precision", true, 2);
          }
          break;
        }
        case A::character: {
          switch (r.Decision()) {
            case A::nchar:
              toks->AddKeyword(word(r), false, 2);
              this->OptionalVarying(r, *toks);
              break;
            case A::varchar:
              toks->AddKeyword(word(r), false, 2);
              break;
            default:  // A::national_char
              if (r.Decision()) {
                r.Token();
                toks->AddKeyword("National", false, 2);
                toks->AddSpace(2);
              }
              r.Decision();
              toks->AddKeyword(word(r), false, 2);
              this->OptionalVarying(r, *toks);
              break;
          }
          if (r.Decision()) this->Length(r, *toks);
          break;
        }
        default: {  // A::decimal
          r.Decision();
          toks->AddKeyword(word(r), false, 2);
          if (r.Decision()) {
            r.Token();
            std::string precision = r.Token().Text;
            toks->AddSymbolToken("(", false, 2);
            toks->AddNumber(precision, false, 2);
            if (r.Decision()) {
              r.Token();
              std::string scale = r.Token().Text;
              toks->AddSymbolToken(",", false, 2);
              toks->AddNumber(scale, false, 2);
            }
            r.Token();
            toks->AddSymbolToken(")", false, 2);
          }
          break;
        }
      }
      st->SetTypeTokens(std::move(toks));
      result = std::move(st);
    }
    r.Done();
    return result;
  }
};
