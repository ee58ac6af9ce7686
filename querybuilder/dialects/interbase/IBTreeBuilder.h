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

  // The productions the two grammars override that the SQL-92 family's rules read, with the
  // hooks below for the family's own parts.
  static constexpr bool ReadsWithFamilyRule(std::string_view production) {
    return zqOneOf(production, {"select_statement", "query_expression", "query_specification", "select_clause", "term",
                                "literal", "function_call", "data_type"});
  }

  // [ with_clause ] query_expression [ order_by_clause ] [ for_update_clause ] [ ";" ]
  void select_statement_head(R& r, TSQLSelectStatement& st) {
    if constexpr (kFirebird)
      if (r.Decision()) st.SetWithClause(D().with_clause(r.Child(P::kProd_with_clause)));
  }
  void select_statement_tail(R& r, TSQLSelectStatement& st) {
    if (r.Decision())
      Ext<typename Nodes::StatementExtender>(st).SetForUpdate(
          D().for_update_clause(r.Child(P::kProd_for_update_clause)));
  }
  // Members joined by UNION [ ALL ]: each keeps the UNION as written.
  TzqSetOperator query_expression_operator(R& r) {
    TzqSetOperator op{std::string(r.Token().Text)};
    op.All = this->OptionalAll(r);
    return op;
  }
  U<TSQLSubQueryExpression> query_primary(int n) {
    TZQ_BUILDS_IB(query_primary);
    R r(FP, n);
    U<TSQLSubQueryExpression> q = D().query_specification(r.Child(P::kProd_query_specification));
    r.Done();
    return q;
  }

  void query_specification_tail(R& r, TSQLSubQuerySelectExpression& q) {  // [ PLAN plan_expression ]
    if (!r.Decision()) return;
    r.Token();
    Ext<typename Nodes::BlockExtender>(q).SetPlan(D().plan_clause(r.Child(P::kProd_plan_expression)));
  }
  // SELECT [ TRANSACTION name ] [ FIRST n [ SKIP m ] ] before the mode
  void select_clause_head(R& r, TSQLSubQuerySelectExpression& q) {
    auto& ext = Ext<typename Nodes::BlockExtender>(q);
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
    std::string text(token.Text);
    lit.Done();
    return text;
  }

  // A plain JOIN is an inner join without the INNER keyword (it prints as written).
  U<TSQLFromSource> join_part_join(R& r) {
    using A = typename P::Rule::join_part;
    const bool untyped = r.PeekDecision() == A::untyped;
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
    auto expr = this->ValueOperand(r);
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
      case A::is_null:
        return this->IsNullPredicate(r, std::move(left));
      case A::like:
        return this->LikePredicate(r, std::move(left), expr);
      case A::between:
        return this->BetweenPredicate(r, std::move(left), expr);
      case A::in:
        return this->InPredicate(r, std::move(left), A::subquery);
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

  // Literals of the family's own labels; Firebird adds DATE 'text' and the clock registers.
  U<TSQLExpressionConstant> literal_string(R& r) {
    auto c = NewNode<TSQLExpressionConstant>(C);
    c->AddString(StringText(r.Child(P::kProd_character_string_literal)), false, 2);
    return c;
  }
  U<TSQLExpressionConstant> literal_user(R& r) { return this->KeywordLiteral(r, "User"); }
  U<TSQLExpressionConstant> literal_db_key(R& r) { return this->KeywordLiteral(r, "RDB$DB_Key"); }
  U<TSQLExpressionConstant> literal_date(R& r) {  // DATE 'text'
    r.Token();
    auto c = NewNode<TSQLExpressionConstant>(C);
    c->AddKeyword("Date", false, 2);
    c->AddSpace(2);
    c->AddString(StringText(r.Child(P::kProd_character_string_literal)), false, 2);
    return c;
  }
  U<TSQLExpressionConstant> ClockLiteral(R& r, const char* word) {
    r.Token();
    auto c = NewNode<TSQLExpressionConstant>(C);
    c->Add(NewNode<TastTokenBuiltin>(C, word));
    return c;
  }
  U<TSQLExpressionConstant> literal_current_date(R& r) { return ClockLiteral(r, "Current_Date"); }
  U<TSQLExpressionConstant> literal_current_time(R& r) { return ClockLiteral(r, "Current_Time"); }
  U<TSQLExpressionConstant> literal_current_timestamp(R& r) { return ClockLiteral(r, "Current_Timestamp"); }
  // name ( * | [ ALL | DISTINCT ] arguments ): an aggregate when the name is one of the
  // provider's aggregates, else a function (DISTINCT then dropped). InterBase names only
  // qualified names.
  U<TSQLQualifiedName> function_call_name(R& r) {
    if constexpr (kFirebird)
      return Base::function_call_name(r);
    else
      return D().qualified_name(r.Child(P::kProd_qualified_name));
  }
  // The type words of CAST, spelled as they print; the family's data_type rules read them
  // (InterBase's labels are some of the family's).
  static constexpr const char* kIBTypeSpellings[] = {"SmallInt", "Integer",   "Float",   "Double", "Date",
                                                     "Time",     "TimeStamp", "BLOb",    "NChar",  "VarChar",
                                                     "Char",     "Character", "Decimal", "Numeric"};
  std::string TypeWord(R& r) {
    return zqKeywordSpelling(r.Token().Text, kIBTypeSpellings, std::size(kIBTypeSpellings));
  }
};
