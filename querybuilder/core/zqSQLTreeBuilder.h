#pragma once
// The tree-building rules of the SQL-92 grammar family, one per production, each reading
// its production instance's decisions, tokens and children in recording order (a
// TzqCstReader over the replay of the chosen reading).
//
// Parser is a generated parser class: its production numbers (P::kProd_x), and per
// production P::Rule::x with the grammar file that gave the rule (kGrammar) and the labels
// of its alternatives. Dialect derives from this class (CRTP) and may replace any rule: every
// rule calls the others through D(). A rule that reads a production's structure asserts,
// with TZQ_BUILDS, that the rule comes from the grammar it was written for, so that a
// dialect that redefines a production in its grammar but not here fails to build. Groups
// whose alternatives are all labelled are built through the generated dispatch
// (P::Dispatch_x), which calls D().x_<label>(reader): a label without a handler fails to build.
// The rules of the clauses dialects extend read their optional parts through hooks (x_head,
// x_tail, ...), so that a dialect whose grammar adds a part to such a production writes the
// hook of that part, names the production in ReadsWithFamilyRule, and keeps the rest.
// One builder per parse, in the parse's thread.
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "zqAST.h"
#include "zqASTUtils.h"
#include "zqBaseParser.h"
#include "zqBaseSQLContext.h"

// Inside a rule of a tree builder: the production's rule must come from that grammar file.
#define TZQ_BUILDS(production, grammar)                                                                              \
  static_assert(P::Rule::production::kGrammar == std::string_view(grammar), "the dialect grammar gives " #production \
                                                                            " a rule of its own: give it a tree-"    \
                                                                            "building rule of its own too")

// Inside a family rule that reads its production through hooks: the production's rule comes
// from that grammar file, or the dialect says (Dialect::ReadsWithFamilyRule) that the rule its
// grammar gives is read by the family's rule with the dialect's hooks for its own parts.
#define TZQ_BUILDS_WITH_HOOKS(production, grammar)                                                             \
  static_assert(                                                                                               \
      P::Rule::production::kGrammar == std::string_view(grammar) || Dialect::ReadsWithFamilyRule(#production), \
      "the dialect grammar gives " #production                                                                 \
      " a rule of its own: give it a tree-building rule of its own, or hooks for its own parts "               \
      "and name it in ReadsWithFamilyRule")

// True when name is one of names (for a dialect's ReadsWithFamilyRule).
constexpr bool zqOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (n == name) return true;
  return false;
}

// A set operator between two members of a query expression, as read.
struct TzqSetOperator {
  std::string Text;
  bool All = false;
};

// The spelling of a keyword among fixed spellings: the one equal to text without regard
// to case, else text with a capital first letter and after each "_".
std::string zqKeywordSpelling(const std::string& text, const char* const* spellings, size_t count);

// The tree builder the generated parsers use: turns the concrete tree of one parse into
// nodes, rule by rule; a dialect derives from it (CRTP) and overrides rules by their labels.
// Lives for one build; one thread.
template <class Parser, class Dialect>
class TzqSQLTreeBuilder {
 protected:
  template <class T>
  using U = std::unique_ptr<T>;
  using R = TzqCstReader;
  using P = Parser;

 public:
  explicit TzqSQLTreeBuilder(Parser& p) : FP(p), C(p.SQLContext) {}

  // item { "," item } into list.
  template <class TList, class F>
  void CommaList(R& r, TList& list, int production, F item) {
    list.Add(item(r.Child(production)));
    while (r.Decision()) {
      r.Token();
      list.Add(item(r.Child(production)));
    }
  }
  auto ValueExpression() {
    return [this](int c) { return D().value_expression(c); };
  }

  // True for the productions a dialect's grammar overrides that the family's rules still
  // read, with the dialect's hooks for its own parts (see TZQ_BUILDS_WITH_HOOKS).
  static constexpr bool ReadsWithFamilyRule(std::string_view) { return false; }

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
    TzqSetOperator op{r.Token().Text};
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

  U<TSQLExpressionItem> value_expression(int n) {
    TZQ_BUILDS(value_expression, "sql92");
    R r(FP, n);
    auto e = D().additive_expression(r.Child(P::kProd_additive_expression));
    r.Done();
    return e;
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
  // TOP value_expression ( rows | percent ) of the dialects that have it, Percent the label
  // of PERCENT.
  template <int Percent>
  U<TSQLSubQueryTopRows> TopRows(R& r) {
    r.Token();
    U<TSQLExpressionItem> count = D().value_expression(r.Child(P::kProd_value_expression));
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

  U<TSQLFromClause> from_clause(int n) {
    TZQ_BUILDS_WITH_HOOKS(from_clause, "sql92");
    R r(FP, n);
    auto fc = NewNode<TSQLFromClause>(C);
    r.Token();
    if (r.Decision()) D().table_reference_list(r.Child(P::kProd_table_reference_list), *fc);
    r.Done();
    return fc;
  }

  // item { separator item }: one item alone, else a list of TList.
  template <class TList, class F>
  U<TSQLExpressionItem> logical_list(int n, int itemProduction, F item) {
    R r(FP, n);
    U<TSQLExpressionItem> first = item(r.Child(itemProduction));
    U<TList> list;
    while (r.Decision()) {
      if (!list) {
        list = NewNode<TList>(C);
        list->Add(std::move(first));
      }
      r.Token();
      list->Add(item(r.Child(itemProduction)));
    }
    r.Done();
    if (list) return list;
    return first;
  }

  U<TSQLExpressionItem> search_condition(int n) {
    TZQ_BUILDS(search_condition, "sql92");
    return logical_list<TSQLExpressionOr>(n, P::kProd_boolean_term, [this](int c) { return D().boolean_term(c); });
  }
  U<TSQLExpressionItem> boolean_term(int n) {
    TZQ_BUILDS(boolean_term, "sql92");
    return logical_list<TSQLExpressionAnd>(n, P::kProd_boolean_factor, [this](int c) { return D().boolean_factor(c); });
  }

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

  // A string alias ('b') becomes a case-sensitive identifier of its text; an empty one ('')
  // names nothing and is refused, as an empty delimited name is.
  void alias_name(int n, TSQLAliasExpression& alias) {
    TZQ_BUILDS_WITH_HOOKS(alias_name, "sql92");
    R r(FP, n);
    alias.SetAliasName(P::Dispatch_alias_name(D(), r));
    r.Done();
  }
  U<TastTokenIdentifier> alias_name_identifier(R& r) { return D().identifier(r.Child(P::kProd_identifier)); }
  U<TastTokenIdentifier> alias_name_string(R& r) {
    R lit(FP, r.Child(P::kProd_character_string_literal));
    const TzqToken& token = lit.Token();
    std::string text = UnquoteString(token.Text);
    if (text.empty()) throw EzqRefusedToken(token);
    lit.Done();
    return NewNode<TastTokenIdentifier>(C, text, true);
  }

  // [ [ [ identifier "." ] identifier "." ] ... ] identifier: nested optional qualifiers.
  template <class TName>
  U<TName> dotted_name(int n, int maxQualifiers) {
    R r(FP, n);
    auto name = NewNode<TName>(C);
    int qualifiers = 0;
    while (qualifiers < maxQualifiers && r.Decision()) ++qualifiers;
    for (int i = 0; i < qualifiers; ++i) {
      name->AppendPart(D().identifier(r.Child(P::kProd_identifier)));
      r.Token();
    }
    name->AppendPart(D().identifier(r.Child(P::kProd_identifier)));
    r.Done();
    return name;
  }

  U<TSQLDatabaseObject> object_name(int n) {
    TZQ_BUILDS(object_name, "sql92");
    return dotted_name<TSQLDatabaseObject>(n, 3);
  }
  U<TSQLObjectColumn> column_reference(int n) {
    TZQ_BUILDS(column_reference, "sql92");
    return dotted_name<TSQLObjectColumn>(n, 4);
  }

  U<TSQLQualifiedName> qualified_name(int n) {
    TZQ_BUILDS(qualified_name, "sql92");
    R r(FP, n);
    auto name = NewNode<TSQLQualifiedName>(C);
    while (r.Decision()) {
      name->AppendPart(D().identifier(r.Child(P::kProd_identifier)));
      r.Token();
    }
    name->AppendPart(D().identifier(r.Child(P::kProd_identifier)));
    r.Done();
    return name;
  }

  void table_reference_list(int n, TSQLFromGroup& group) {
    TZQ_BUILDS(table_reference_list, "sql92");
    R r(FP, n);
    group.Add(D().table_reference(r.Child(P::kProd_table_reference)));
    while (r.Decision()) group.Add(D().join_part(r.Child(P::kProd_join_part)));
    r.Done();
  }

  U<TSQLFromSource> table_reference(int n) {
    R r(FP, n);
    auto result = P::Dispatch_table_reference(D(), r);
    r.Done();
    return result;
  }
  U<TSQLFromSource> table_reference_bracketed(R& r) {  // "(" ( list ")" | query ")" correlation_name )
    using A = typename P::Rule::table_reference;
    r.Token();
    if (r.Decision() == A::list) {
      auto g = NewNode<TSQLFromGroup>(C);
      D().table_reference_list(r.Child(P::kProd_table_reference_list), *g);
      r.Token();
      return g;
    }
    auto q = NewNode<TSQLFromQuery>(C);
    q->SetStatement(D().subquery_statement(r.Child(P::kProd_subquery_statement)));
    r.Token();
    q->SetAlias(D().correlation_name(r.Child(P::kProd_correlation_name)));
    return q;
  }
  U<TSQLFromSource> table_reference_function(R& r) {  // object_name "(" argument_list ")" [ correlation_name ]
    auto f = NewNode<TSQLFromFunction>(C);
    f->SetFunctionName(D().object_name(r.Child(P::kProd_object_name)));
    r.Token();
    f->SetArguments(D().argument_list(r.Child(P::kProd_argument_list)));
    r.Token();
    if (r.Decision()) f->SetAlias(D().correlation_name(r.Child(P::kProd_correlation_name)));
    return f;
  }
  U<TSQLFromSource> table_reference_object(R& r) {  // object_name [ correlation_name ]
    auto o = NewNode<TSQLFromObject>(C);
    o->SetObjectName(D().object_name(r.Child(P::kProd_object_name)));
    if (r.Decision()) o->SetAlias(D().correlation_name(r.Child(P::kProd_correlation_name)));
    return o;
  }

  U<TSQLFromSource> join_part(int n) {
    R r(FP, n);
    auto src = P::Dispatch_join_part(D(), r);
    r.Done();
    return src;
  }
  U<TSQLFromSource> join_part_comma(R& r) {
    r.Token();
    return D().table_reference(r.Child(P::kProd_table_reference));
  }
  U<TSQLFromSource> join_part_cross(R& r) {
    r.Token();
    r.Token();
    auto src = D().table_reference(r.Child(P::kProd_table_reference));
    src->SetJoinKind(NewNode<TSQLJoinKindCross>(C));
    return src;
  }
  // ( typed | untyped ) JOIN table_reference [ join_part { join_part } ] ON search_condition
  U<TSQLFromSource> join_part_join(R& r) {
    using A = typename P::Rule::join_part;
    U<TSQLJoinKind> kind;
    if (r.Decision() == A::typed) {
      if (r.Decision() == A::inner) {
        r.Token();
        kind = NewNode<TSQLJoinKindInner>(C);
      } else {
        U<TSQLJoinKindOuter> outer;
        int side = r.Decision();
        r.Token();
        if (side == A::left)
          outer = NewNode<TSQLJoinKindLeft>(C);
        else if (side == A::right)
          outer = NewNode<TSQLJoinKindRight>(C);
        else
          outer = NewNode<TSQLJoinKindFull>(C);
        if (r.Decision()) {
          r.Token();
          outer->OuterWritten = true;
        }
        kind = std::move(outer);
      }
      D().join_part_typed_tail(r);
    } else {
      kind = D().join_part_untyped(r);
    }
    r.Token();
    auto src = D().table_reference(r.Child(P::kProd_table_reference));
    if (r.Decision()) {
      auto g = NewNode<TSQLFromGroup>(C);
      g->Add(std::move(src));
      g->Add(D().join_part(r.Child(P::kProd_join_part)));
      while (r.Decision()) g->Add(D().join_part(r.Child(P::kProd_join_part)));
      src = std::move(g);
    }
    src->SetJoinKind(std::move(kind));
    r.Token();
    src->SetJoinCondition(D().search_condition(r.Child(P::kProd_search_condition)));
    return src;
  }

  void join_part_typed_tail(R&) {}  // after the join type (a join hint)
  U<TSQLJoinKind> join_part_untyped(R&) { return NewNode<TSQLJoinKindInner>(C); }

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

  U<TSQLAliasObjectAlias> correlation_name(int n) {
    TZQ_BUILDS(correlation_name, "sql92");
    R r(FP, n);
    auto a = NewNode<TSQLAliasObjectAlias>(C);
    if (r.Decision()) {
      r.Token();
      a->AsWritten = true;
    }
    a->SetAliasName(D().identifier(r.Child(P::kProd_identifier)));
    r.Done();
    return a;
  }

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

  // Identifiers: one handler per quote style; a dialect's grammar labels the styles it has.
  U<TastTokenIdentifier> identifier(int n) {
    R r(FP, n);
    auto id = P::Dispatch_identifier(D(), r);
    r.Done();
    return id;
  }
  U<TastTokenIdentifier> identifier_plain(R& r) {
    return TastTokenIdentifier::CreateAsWritten(C, r.Token().Text, false);
  }
  U<TastTokenIdentifier> identifier_quoted(R& r) { return Quoted(r, "\"", "\""); }
  U<TastTokenIdentifier> identifier_bracketed(R& r) { return Quoted(r, "[", "]"); }
  U<TastTokenIdentifier> identifier_backquoted(R& r) { return Quoted(r, "`", "`"); }
  U<TastTokenIdentifier> identifier_keyword(R& r) {  // a keyword that may name things
    R w(FP, r.Child(P::kProd_non_reserved_word));
    w.Decision();
    auto id = TastTokenIdentifier::CreateAsWritten(C, w.Token().Text, false);
    w.Done();
    return id;
  }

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

  template <class T>
  U<T> WithLeft(U<TSQLExpressionItem> left) {
    auto node = NewNode<T>(C);
    node->SetExpression(std::move(left));
    return node;
  }

  bool OptionalNot(R& r) {
    if (!r.Decision()) return false;
    r.Token();
    return true;
  }

  // Predicates over a left operand, their operands read by operand(): IS [ NOT ] NULL;
  // [ NOT ] LIKE pattern [ ESCAPE escape ]; [ NOT ] BETWEEN low AND high; [ NOT ] IN "("
  // ( subquery | values ) ")", subquery the label of the sub-query alternative.
  U<TSQLExpressionItem> IsNullPredicate(R& r, U<TSQLExpressionItem> left) {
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
    like->LikeKeyword = "Like";
    like->SetPattern(operand());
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
    between->SetLowerBound(operand());
    r.Token();
    between->SetUpperBound(operand());
    return between;
  }
  U<TSQLExpressionItem> InPredicate(R& r, U<TSQLExpressionItem> left, int subquery) {
    const bool negated = OptionalNot(r);
    r.Token();
    r.Token();
    U<TSQLExpressionItem> result;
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
    return [this, &r] { return D().value_expression(r.Child(P::kProd_value_expression)); };
  }

  U<TSQLExpressionItem> boolean_primary(int n) {
    TZQ_BUILDS(boolean_primary, "sql92");
    using A = typename P::Rule::boolean_primary;
    R r(FP, n);
    U<TSQLExpressionItem> result;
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
      if (r.Decision() == A::operand) left = D().value_expression(r.Child(P::kProd_value_expression));
      switch (r.Decision()) {
        case A::truth: {
          r.Token();
          auto op = NewNode<TSQLOperator>(C, "=");
          auto constant = NewNode<TSQLExpressionConstant>(C);
          int b = r.Decision();
          r.Token();
          constant->AddKeyword(b == 0 ? "True" : "False", false, 2);
          result = NewNode<TSQLExpressionOperatorBinary>(C, std::move(left), std::move(op), std::move(constant));
          break;
        }
        case A::comparison: {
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
    r.Decision();
    auto op = NewNode<TSQLOperator>(C, r.Token().Text);
    r.Done();
    return op;
  }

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
      r.Decision();
      auto op = NewNode<TSQLOperator>(C, r.Token().Text);
      U<TSQLExpressionItem> right = operand(r.Child(operandProduction));
      e = NewNode<TSQLExpressionOperatorBinary>(C, std::move(e), std::move(op), std::move(right));
    }
    r.Done();
    return e;
  }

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
  U<TSQLExpressionItem> factor_prefix(R& r) {
    r.Decision();
    std::string sign = r.Token().Text;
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
    if (r.Decision()) p->SetParameterName(NewNode<TastTokenNumber>(C, r.Token().Text));
    return p;
  }
  // marker ( identifier | IntegerNumber ), the marker ":" or "@".
  U<TSQLExpressionItem> value_expression_primary_colon_parameter(R& r) {
    const std::string marker = r.Token().Text;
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
    U<TSQLExpressionConstant> c = P::Dispatch_literal(D(), r);
    r.Done();
    return c;
  }
  U<TSQLExpressionConstant> NumberLiteral(R& r) {
    auto c = NewNode<TSQLExpressionConstant>(C);
    c->AddNumber(r.Token().Text, false, 2);
    return c;
  }
  // A literal of one keyword, in the spelling given.
  U<TSQLExpressionConstant> KeywordLiteral(R& r, const std::string& spelling) {
    r.Token();
    auto c = NewNode<TSQLExpressionConstant>(C);
    c->AddKeyword(spelling, false, 2);
    return c;
  }
  // A literal kept as its token's text (a date or time escape).
  U<TSQLExpressionConstant> TextLiteral(R& r) {
    auto c = NewNode<TSQLExpressionConstant>(C);
    c->AddString(r.Token().Text, false, 2);
    return c;
  }
  U<TSQLExpressionConstant> literal_integer(R& r) { return NumberLiteral(r); }
  U<TSQLExpressionConstant> literal_real(R& r) { return NumberLiteral(r); }
  U<TSQLExpressionConstant> literal_hex(R& r) { return NumberLiteral(r); }
  U<TSQLExpressionConstant> literal_null(R& r) { return KeywordLiteral(r, "Null"); }
  U<TSQLExpressionConstant> literal_string(R& r) {
    R lit(FP, r.Child(P::kProd_character_string_literal));
    auto c = NewNode<TSQLExpressionConstant>(C);
    c->AddString(lit.Token().Text, false, 2);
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
    if (!args) args = NewNode<TSQLExpressionsList>(C);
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
  bool function_call_quantifier(R& r) {  // [ ( all | distinct ) ]: DISTINCT written
    using A = typename P::Rule::function_call;
    if (!r.Decision()) return false;
    const bool distinct = r.Decision() == A::distinct;
    r.Token();
    return distinct;
  }
  // A call with arguments: an aggregate when the provider's lists know the name, else a
  // function.
  U<TSQLExpressionItem> function_call_result(U<TSQLQualifiedName> name, bool distinct, U<TSQLExpressionsList> args) {
    if (IsListedAggregate(*name)) return NewAggregate(std::move(name), distinct, std::move(args), true);
    return NewFunction(std::move(name), std::move(args));
  }
  bool IsListedAggregate(const TSQLQualifiedName& name) const {
    return C && (C->IsAggregateName(name) || C->IsAggregateNameWithoutDistinct(name));
  }
  // An aggregate call; a listed name takes the lists' spelling.
  U<TSQLExpressionItem> NewAggregate(U<TSQLQualifiedName> name, bool distinct, U<TSQLExpressionsList> args,
                                     bool listed) {
    if (listed) C->FixupAggregateName(*name);
    auto agg = NewNode<TSQLExpressionAggregate>(C);
    agg->SetFunctionName(std::move(name));
    agg->DistinctMode = distinct ? 1 : 0;
    agg->SetArgument(AggregateArgument(std::move(args)));
    return agg;
  }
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
      kw = NewNode<TastTokenKeyword>(C, zqKeywordSpelling(tz.Token().Text, kZones, 2));
      tz.Done();
    }
    r.Done();
    return kw;
  }

  U<TastNode> non_second_datetime_field(int n) {  // one of YEAR ... MINUTE
    R r(FP, n);
    r.Decision();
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
    if (!searched) c->SetCaseOperand(D().value_expression(r.Child(P::kProd_value_expression)));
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
    r.Token();
    r.Token();
    c->SetExpression(D().value_expression(r.Child(P::kProd_value_expression)));
    r.Token();
    c->SetTargetType(D().data_type(r.Child(P::kProd_data_type)));
    r.Token();
    r.Done();
    return c;
  }

  void Length(R& r, TastNodeWithList& toks) {  // "(" IntegerNumber ")"
    r.Token();
    std::string num = r.Token().Text;
    r.Token();
    toks.AddSymbolToken("(");
    toks.AddNumber(num);
    toks.AddSymbolToken(")");
  }

  void PrecisionScale(R& r, TastNodeWithList& toks) {  // "(" IntegerNumber [ "," IntegerNumber ] ")"
    r.Token();
    std::string precision = r.Token().Text;
    toks.AddSymbolToken("(");
    toks.AddNumber(precision);
    if (r.Decision()) {
      r.Token();
      std::string scale = r.Token().Text;
      toks.AddSymbolToken(",");
      toks.AddNumber(scale);
    }
    toks.AddSymbolToken(")");
    r.Token();
  }

  void OptionalVarying(R& r, TastNodeWithList& toks) {
    if (r.Decision()) {
      r.Token();
      toks.AddKeyword("Varying", true, 2);
    }
  }

  // Type keywords, spelled as they print.
  static constexpr const char* kTypeSpellings[] = {"Int",     "Integer",   "SmallInt", "Real",  "Double",   "Date",
                                                   "Char",    "Character", "VarChar",  "NChar", "Bit",      "Float",
                                                   "Decimal", "Dec",       "Numeric",  "Time",  "TimeStamp"};
  std::string TypeWord(R& r) { return zqKeywordSpelling(r.Token().Text, kTypeSpellings, std::size(kTypeSpellings)); }

  U<TSQLType> data_type(int n) {
    TZQ_BUILDS(data_type, "sql92");
    using A = typename P::Rule::data_type;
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
        case A::simple: {  // INT | INTEGER | SMALLINT | REAL | DOUBLE PRECISION | DATE
          r.Decision();
          const std::string word = TypeWord(r);
          toks->AddKeyword(word);
          if (word == "Double") {
            r.Token();
            toks->AddKeyword("Precision", true, 2);
          }
          break;
        }
        case A::character: {
          switch (r.Decision()) {
            case A::national_char:
              if (r.Decision()) {
                r.Token();
                toks->AddKeyword("National");
                toks->AddSpace(2);
              }
              r.Decision();
              toks->AddKeyword(TypeWord(r));
              OptionalVarying(r, *toks);
              break;
            case A::varchar:
            case A::float_type:
              toks->AddKeyword(TypeWord(r));
              break;
            default:  // NCHAR or BIT, [ VARYING ]
              toks->AddKeyword(TypeWord(r));
              OptionalVarying(r, *toks);
              break;
          }
          if (r.Decision()) Length(r, *toks);
          break;
        }
        case A::decimal: {
          r.Decision();
          toks->AddKeyword(TypeWord(r));
          if (r.Decision()) PrecisionScale(r, *toks);
          break;
        }
        case A::datetime: {
          r.Decision();
          toks->AddKeyword(TypeWord(r));
          if (r.Decision()) Length(r, *toks);
          if (r.Decision()) {
            r.Token();
            r.Token();
            r.Token();
            toks->AddKeyword("With", true, 2);
            toks->AddKeyword("Time", true, 2);
            toks->AddKeyword("Zone", true, 2);
          }
          break;
        }
        default: {  // A::interval
          r.Token();
          toks->AddKeyword("Interval");
          toks->AddSpace(2);
          if (r.Decision() == A::range) {
            D().start_field(r.Child(P::kProd_start_field), *toks);
            r.Token();
            toks->AddSpace(2);
            toks->AddKeyword("To", true, 2);
            toks->AddSpace(2);
            D().end_field(r.Child(P::kProd_end_field), *toks);
          } else {
            D().single_datetime_field(r.Child(P::kProd_single_datetime_field), *toks);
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

  void start_field(int n, TastNodeWithList& toks) {
    TZQ_BUILDS(start_field, "sql92");
    R r(FP, n);
    toks.Add(D().non_second_datetime_field(r.Child(P::kProd_non_second_datetime_field)));
    if (r.Decision()) Length(r, toks);
    r.Done();
  }

  void end_field(int n, TastNodeWithList& toks) {
    TZQ_BUILDS(end_field, "sql92");
    using A = typename P::Rule::end_field;
    R r(FP, n);
    if (r.Decision() == A::field) {
      toks.Add(D().non_second_datetime_field(r.Child(P::kProd_non_second_datetime_field)));
    } else {
      r.Token();
      toks.Add(NewNode<TastTokenKeyword>(C, "Second"));
      if (r.Decision()) Length(r, toks);
    }
    r.Done();
  }

  void single_datetime_field(int n, TastNodeWithList& toks) {
    TZQ_BUILDS(single_datetime_field, "sql92");
    using A = typename P::Rule::single_datetime_field;
    R r(FP, n);
    if (r.Decision() == A::field) {
      toks.Add(D().non_second_datetime_field(r.Child(P::kProd_non_second_datetime_field)));
      if (r.Decision()) Length(r, toks);
    } else {
      r.Token();
      toks.Add(NewNode<TastTokenKeyword>(C, "Second"));
      if (r.Decision()) PrecisionScale(r, toks);
    }
    r.Done();
  }

  // The tree of a parse entry.
  std::unique_ptr<TastNode> BuildEntry(TzqParseEntry entry, int node) {
    switch (entry) {
      case TzqParseEntry::Statement:
        return D().select_statement(node);
      case TzqParseEntry::ObjectName:
        return D().object_name(node);
      case TzqParseEntry::Expression:
        return D().value_expression(node);
      case TzqParseEntry::SelectItem:
        return D().select_item(node);
      case TzqParseEntry::Condition:
        return D().search_condition(node);
      case TzqParseEntry::FromSource:
        return D().table_reference(node);
      case TzqParseEntry::Identifier:
        return D().identifier(node);
    }
    return nullptr;
  }

 protected:
  // Unquotes a single-quoted text: the outer quotes go, doubled quotes become one.
  static std::string UnquoteString(const std::string& t) { return UnquoteIdentifier(t, "'", "'"); }
  U<TastTokenIdentifier> Quoted(R& r, const char* open, const char* close) {
    return TastTokenIdentifier::CreateAsWritten(C, UnquoteIdentifier(r.Token().Text, open, close), true);
  }
  Dialect& D() { return static_cast<Dialect&>(*this); }

  Parser& FP;
  TzqBaseSQLContext* C;
};
