#pragma once
// The tree-building rules of SELECT statements: the statement and sub-query, set operators,
// ORDER BY, the SELECT block with its clauses, GROUP BY, the select list and the WITH
// clause parts (see zqSQLTreeBuilderBase.h).
#include "zqSQLTreeBuilderBase.h"

// A set operator between two members of a query expression, as read.
struct TzqSetOperator {
  std::string Text;
  bool All = false;
};

template <class Base>
class TzqSQLSelectRules : public Base {
  TZQ_CLAUSE_FAMILY(Base);

 protected:
  using Base::CommaList;
  using Base::ValueExpression;

 public:
  // [ head ] query_expression [ order_by_clause ] [ tail ] [ end ]: the parts around the
  // query expression are hooks, the SQL-92 ones an ORDER BY and a ";".
  U<TSQLSelectStatement> select_statement(int n) {
    TZQ_BUILDS_WITH_HOOKS(select_statement, "sql92");
    R r(FP, n);
    auto st = NewNode<TSQLSelectStatement>(C);
    D().select_statement_head(r, *st);
    D().query_expression(r.Child(P::kProd_query_expression), *st);
    D().statement_order_by(r, *st);
    D().select_statement_tail(r, *st);
    D().select_statement_end(r, *st);
    r.Done();
    return st;
  }
  void select_statement_head(R&, TSQLSelectStatement&) {}  // a WITH clause
  void select_statement_tail(R&, TSQLSelectStatement&) {}  // clauses after ORDER BY
  void select_statement_end(R& r, TSQLSelectStatement&) {  // [ ";" ]
    if (r.Decision()) r.Token();
  }
  // [ order_by_clause ] of a statement or subquery.
  void statement_order_by(R& r, TSQLSubSelectStatement& st) {
    if (r.Decision()) st.SetOrderBy(D().order_by_clause(r.Child(P::kProd_order_by_clause)));
  }

  void query_expression(int n, TSQLSubQueryExpressions& target) {
    TZQ_BUILDS_WITH_HOOKS(query_expression, "sql92");
    R r(FP, n);
    target.AddMember(D().query_primary(r.Child(P::kProd_query_primary)));
    while (r.Decision()) {
      TzqSetOperator op = D().query_expression_operator(r);
      U<TSQLSubQueryExpression> m = D().query_primary(r.Child(P::kProd_query_primary));
      m->UnionOperator = std::move(op.Text);
      m->UnionAll = op.All;
      target.AddMember(std::move(m));
    }
    r.Done();
  }
  // ( UNION | EXCEPT | INTERSECT ) [ ALL ]: the operator as written.
  TzqSetOperator query_expression_operator(R& r) {
    r.Decision();
    TzqSetOperator op{std::string(r.Token().Text)};
    op.All = OptionalAll(r);
    return op;
  }
  // [ ALL ]
  bool OptionalAll(R& r) {
    if (!r.Decision()) return false;
    r.Token();
    return true;
  }

  U<TSQLSubQueryExpression> query_primary(int n) {
    R r(FP, n);
    auto result = P::Dispatch_query_primary(D(), r);
    r.Done();
    return result;
  }
  U<TSQLSubQueryExpression> query_primary_block(R& r) {
    return D().query_specification(r.Child(P::kProd_query_specification));
  }
  U<TSQLSubQueryExpression> query_primary_bracketed(R& r) {
    r.Token();
    auto g = NewNode<TSQLSubQueryExpressions>(C);
    D().query_expression(r.Child(P::kProd_query_expression), *g);
    r.Token();
    return g;
  }

  // [ head ] query_expression [ order_by_clause ] [ tail ]
  U<TSQLSubSelectStatement> subquery_statement(int n) {
    TZQ_BUILDS_WITH_HOOKS(subquery_statement, "sql92");
    R r(FP, n);
    auto st = NewNode<TSQLSubSelectStatement>(C);
    D().subquery_statement_head(r, *st);
    D().query_expression(r.Child(P::kProd_query_expression), *st);
    D().statement_order_by(r, *st);
    D().subquery_statement_tail(r, *st);
    r.Done();
    return st;
  }
  void subquery_statement_head(R&, TSQLSubSelectStatement&) {}
  void subquery_statement_tail(R&, TSQLSubSelectStatement&) {}

  U<TSQLOrderByClause> order_by_clause(int n) {
    TZQ_BUILDS(order_by_clause, "sql92");
    R r(FP, n);
    auto ob = NewNode<TSQLOrderByClause>(C);
    r.Token();
    r.Token();
    CommaList(r, *ob, P::kProd_sort_specification, [this](int c) { return D().sort_specification(c); });
    r.Done();
    return ob;
  }

  // value_expression [ ( asc | desc ) ] [ tail ]
  U<TSQLOrderByItem> sort_specification(int n) {
    TZQ_BUILDS_WITH_HOOKS(sort_specification, "sql92");
    using A = typename P::Rule::sort_specification;
    R r(FP, n);
    auto item = NewNode<TSQLOrderByItem>(C);
    item->SetExpression(D().value_expression(r.Child(P::kProd_value_expression)));
    if (r.Decision()) {
      item->Descending = r.Decision() == A::desc;
      r.Token();
    }
    D().sort_specification_tail(r, *item);
    r.Done();
    return item;
  }
  void sort_specification_tail(R&, TSQLOrderByItem&) {}
  // NULLS ( first | last ), the labels given: the order of nulls (1 first, 2 last).
  template <int First>
  void NullsOrder(R& r, TSQLOrderByItem& item) {
    if (r.Decision()) {
      r.Token();
      item.NullsOrder = r.Decision() == First ? 1 : 2;
      r.Token();
    }
  }

  // select_clause [ into ] [ from_clause ] [ WHERE condition ] [ after where ]
  // [ group_by_clause ] [ HAVING condition ] [ tail ]: the bracketed parts are hooks.
  U<TSQLSubQuerySelectExpression> query_specification(int n) {
    TZQ_BUILDS_WITH_HOOKS(query_specification, "sql92");
    R r(FP, n);
    auto q = NewNode<TSQLSubQuerySelectExpression>(C);
    D().select_clause(r.Child(P::kProd_select_clause), *q);
    D().query_specification_into(r, *q);
    D().query_specification_from(r, *q);
    if (r.Decision()) {
      r.Token();
      q->SetWhere(D().block_condition(r));
    }
    D().query_specification_after_where(r, *q);
    if (r.Decision()) q->SetGroupBy(D().group_by_clause(r.Child(P::kProd_group_by_clause)));
    if (r.Decision()) {
      r.Token();
      q->SetHaving(D().block_condition(r));
    }
    D().query_specification_tail(r, *q);
    r.Done();
    return q;
  }
  void query_specification_into(R&, TSQLSubQuerySelectExpression&) {}     // after the select list
  void query_specification_from(R& r, TSQLSubQuerySelectExpression& q) {  // [ from_clause ]
    if (r.Decision()) q.SetFromClause(D().from_clause(r.Child(P::kProd_from_clause)));
  }
  void query_specification_after_where(R&, TSQLSubQuerySelectExpression&) {}
  void query_specification_tail(R&, TSQLSubQuerySelectExpression&) {}  // after HAVING
  // The condition of WHERE and HAVING.
  U<TSQLExpressionItem> block_condition(R& r) { return D().search_condition(r.Child(P::kProd_search_condition)); }

  // SELECT [ head ] ( mode ) [ options ] select_list [ tail ]
  void select_clause(int n, TSQLSubQuerySelectExpression& q) {
    TZQ_BUILDS_WITH_HOOKS(select_clause, "sql92");
    R r(FP, n);
    r.Token();
    D().select_clause_head(r, q);
    q.SetSelectMode(D().select_clause_mode(r, r.Decision()));
    D().select_clause_options(r, q);
    q.SetSelectItems(D().select_list(r.Child(P::kProd_select_list)));
    D().select_clause_tail(r, q);
    r.Done();
  }
  // The select mode of the alternative d of ( no_mode | all | distinct ): a dialect with
  // other modes handles its labels and passes the others on.
  U<TSQLSubQuerySelectMode> select_clause_mode(R& r, int d) {
    using A = typename P::Rule::select_clause;
    if (d == A::all) {
      r.Token();
      return NewNode<TSQLSubQuerySelectModeAll>(C);
    }
    if (d == A::distinct) {
      r.Token();
      return NewNode<TSQLSubQuerySelectModeDistinct>(C);
    }
    return nullptr;
  }
  // TOP top_count ( rows | percent ) of the dialects that have it, Percent the label of
  // PERCENT; the count is a production of its own (top_count ::= value_expression), so that
  // only there may an expression be followed by what begins the select list.
  template <int Percent>
  U<TSQLSubQueryTopRows> TopRows(R& r) {
    r.Token();
    R countPart(FP, r.Child(P::kProd_top_count));
    countPart.Decision();  // its one alternative
    U<TSQLExpressionItem> count = D().value_expression(countPart.Child(P::kProd_value_expression));
    countPart.Done();
    U<TSQLSubQueryTopRows> top;
    if (r.Decision() == Percent) {
      r.Token();
      top = NewNode<TSQLSubQueryTopPercent>(C);
    } else {
      top = NewNode<TSQLSubQueryTopRows>(C);
    }
    top->SetRowCount(std::move(count));
    return top;
  }
  void select_clause_head(R&, TSQLSubQuerySelectExpression&) {}     // before the mode
  void select_clause_options(R&, TSQLSubQuerySelectExpression&) {}  // between the mode and the list
  void select_clause_tail(R&, TSQLSubQuerySelectExpression&) {}     // after the list

  // GROUP BY [ head ] value_expression { "," value_expression } [ tail ]
  U<TSQLGroupByList> group_by_clause(int n) {
    TZQ_BUILDS_WITH_HOOKS(group_by_clause, "sql92");
    R r(FP, n);
    auto g = NewNode<TSQLGroupByList>(C);
    r.Token();
    r.Token();
    D().group_by_clause_head(r, *g);
    CommaList(r, *g, P::kProd_value_expression, ValueExpression());
    D().group_by_clause_tail(r, *g);
    r.Done();
    return g;
  }
  void group_by_clause_head(R&, TSQLGroupByList&) {}
  void group_by_clause_tail(R&, TSQLGroupByList&) {}

  U<TSQLSelectItems> select_list(int n) {
    TZQ_BUILDS(select_list, "sql92");
    R r(FP, n);
    auto items = NewNode<TSQLSelectItems>(C);
    if (r.Decision()) CommaList(r, *items, P::kProd_select_item, [this](int c) { return D().select_item(c); });
    r.Done();
    return items;
  }

  U<TSQLSelectItem> select_item(int n) {
    R r(FP, n);
    auto result = P::Dispatch_select_item(D(), r);
    r.Done();
    return result;
  }
  U<TSQLSelectItem> select_item_all_columns(R& r) {
    r.Token();
    return NewNode<TSQLSelectItemAllColumns>(C);
  }
  U<TSQLSelectItem> select_item_alias_equals(R& r) {
    auto alias = NewNode<TSQLAliasEqualsExpression>(C);
    D().alias_name(r.Child(P::kProd_alias_name), *alias);
    r.Token();
    auto item = NewNode<TSQLSelectItemExpression>(C);
    item->SetExpression(D().value_expression(r.Child(P::kProd_value_expression)));
    item->SetAlias(std::move(alias));
    return item;
  }
  U<TSQLSelectItem> select_item_table_columns(R& r) {
    auto item = NewNode<TSQLSelectItemAllTableColumns>(C);
    item->SetSourceName(D().object_name(r.Child(P::kProd_object_name)));
    r.Token();
    return item;
  }
  U<TSQLSelectItem> select_item_expression(R& r) {  // value_expression [ [ AS ] alias_name ]
    auto item = NewNode<TSQLSelectItemExpression>(C);
    item->SetExpression(D().value_expression(r.Child(P::kProd_value_expression)));
    if (r.Decision()) {
      auto alias = NewNode<TSQLAliasExpressionAlias>(C);
      if (r.Decision()) {
        r.Token();
        alias->AsWritten = true;
      }
      D().alias_name(r.Child(P::kProd_alias_name), *alias);
      item->SetAlias(std::move(alias));
    }
    return item;
  }

  // Parts the dialects with a WITH clause share (their grammars define the productions).
  // alias_name { "," alias_name }
  U<TastAliasExpressionsList> column_alias_list(int n) {
    R r(FP, n);
    auto list = NewNode<TastAliasExpressionsList>(C);
    CommaList(r, *list, P::kProd_alias_name, [this](int c) {
      auto alias = NewNode<TSQLAliasExpression>(C);
      D().alias_name(c, *alias);
      return alias;
    });
    r.Done();
    return list;
  }
  // "(" column_alias_list ")"
  U<TastAliasExpressionsList> BracketedAliases(R& r) {
    r.Token();
    auto list = D().column_alias_list(r.Child(P::kProd_column_alias_list));
    r.Token();
    return list;
  }
  // identifier [ "(" column_alias_list ")" ] AS "(" subquery_statement ")"
  U<TSQLWithClauseItem> WithClauseItem(int n) {
    R r(FP, n);
    auto item = NewNode<TSQLWithClauseItem>(C);
    item->SetName(D().identifier(r.Child(P::kProd_identifier)));
    if (r.Decision()) item->SetColumns(BracketedAliases(r));
    r.Token();
    r.Token();
    item->SetStatement(D().subquery_statement(r.Child(P::kProd_subquery_statement)));
    r.Token();
    r.Done();
    return item;
  }
};
