#pragma once
// The tree-building rules shared by the dialects of the SQL-92 family, one per production,
// each reading its production instance's decisions, tokens and children in recording order.
// Parser is the dialect's generated parser (its production numbers); Dialect derives from
// this class and gives the rules whose alternatives differ between the grammars: identifier,
// argument_list, value_expression_primary and builtin_function_name. One builder per parse.
#include <memory>
#include <string>

#include "zqAST.h"
#include "zqASTUtils.h"
#include "zqBaseParser.h"
#include "zqBaseSQLContext.h"

template <class Parser, class Dialect>
class TzqSQLTreeBuilder {
 protected:
  template <class T>
  using U = std::unique_ptr<T>;
  using R = TzqCstReader;
  using P = Parser;

 public:
  explicit TzqSQLTreeBuilder(Parser& p) : FP(p), C(p.SQLContext) {}

  U<TSQLSelectStatement> select_statement(int n) {
    R r(FP, n);
    auto st = NewNode<TSQLSelectStatement>(C);
    query_expression(r.Child(P::kProd_query_expression), *st);
    if (r.Decision()) st->SetOrderBy(order_by_clause(r.Child(P::kProd_order_by_clause)));
    if (r.Decision()) r.Token();
    r.Done();
    return st;
  }

  void query_expression(int n, TSQLSubQueryExpressions& target) {
    R r(FP, n);
    target.AddMember(query_primary(r.Child(P::kProd_query_primary)));
    while (r.Decision()) {
      r.Decision();
      std::string op = r.Token().Text;
      bool all = false;
      if (r.Decision()) {
        r.Token();
        all = true;
      }
      U<TSQLSubQueryExpression> m = query_primary(r.Child(P::kProd_query_primary));
      m->UnionOperator = op;
      m->UnionAll = all;
      target.AddMember(std::move(m));
    }
    r.Done();
  }

  U<TSQLSubQueryExpression> query_primary(int n) {
    R r(FP, n);
    U<TSQLSubQueryExpression> result;
    if (r.Decision() == 0) {
      result = query_specification(r.Child(P::kProd_query_specification));
    } else {
      r.Token();
      auto g = NewNode<TSQLSubQueryExpressions>(C);
      query_expression(r.Child(P::kProd_query_expression), *g);
      r.Token();
      result = std::move(g);
    }
    r.Done();
    return result;
  }

  U<TSQLSubSelectStatement> subquery_statement(int n) {
    R r(FP, n);
    auto st = NewNode<TSQLSubSelectStatement>(C);
    query_expression(r.Child(P::kProd_query_expression), *st);
    if (r.Decision()) st->SetOrderBy(order_by_clause(r.Child(P::kProd_order_by_clause)));
    r.Done();
    return st;
  }

  U<TSQLOrderByClause> order_by_clause(int n) {
    R r(FP, n);
    auto ob = NewNode<TSQLOrderByClause>(C);
    r.Token();
    r.Token();
    ob->Add(sort_specification(r.Child(P::kProd_sort_specification)));
    while (r.Decision()) {
      r.Token();
      ob->Add(sort_specification(r.Child(P::kProd_sort_specification)));
    }
    r.Done();
    return ob;
  }

  U<TSQLOrderByItem> sort_specification(int n) {
    R r(FP, n);
    auto item = NewNode<TSQLOrderByItem>(C);
    item->SetExpression(value_expression(r.Child(P::kProd_value_expression)));
    if (r.Decision()) {
      int d = r.Decision();
      r.Token();
      item->Descending = d == 1;
    }
    r.Done();
    return item;
  }

  U<TSQLExpressionItem> value_expression(int n) {
    R r(FP, n);
    auto e = additive_expression(r.Child(P::kProd_additive_expression));
    r.Done();
    return e;
  }

  U<TSQLSubQuerySelectExpression> query_specification(int n) {
    R r(FP, n);
    auto q = NewNode<TSQLSubQuerySelectExpression>(C);
    select_clause(r.Child(P::kProd_select_clause), *q);
    if (r.Decision()) q->SetFromClause(from_clause(r.Child(P::kProd_from_clause)));
    if (r.Decision()) {
      r.Token();
      q->SetWhere(search_condition(r.Child(P::kProd_search_condition)));
    }
    if (r.Decision()) q->SetGroupBy(group_by_clause(r.Child(P::kProd_group_by_clause)));
    if (r.Decision()) {
      r.Token();
      q->SetHaving(search_condition(r.Child(P::kProd_search_condition)));
    }
    r.Done();
    return q;
  }

  void select_clause(int n, TSQLSubQuerySelectExpression& q) {
    R r(FP, n);
    r.Token();
    switch (r.Decision()) {
      case 1:
        r.Token();
        q.SetSelectMode(NewNode<TSQLSubQuerySelectModeAll>(C));
        break;
      case 2:
        r.Token();
        q.SetSelectMode(NewNode<TSQLSubQuerySelectModeDistinct>(C));
        break;
      default:
        q.SetSelectMode(nullptr);
        break;
    }
    q.SetSelectItems(select_list(r.Child(P::kProd_select_list)));
    r.Done();
  }

  U<TSQLFromClause> from_clause(int n) {
    R r(FP, n);
    auto fc = NewNode<TSQLFromClause>(C);
    r.Token();
    if (r.Decision()) table_reference_list(r.Child(P::kProd_table_reference_list), *fc);
    r.Done();
    return fc;
  }

  template <class TList>
  U<TSQLExpressionItem> logical_list(int n, int itemProduction, bool isOr) {
    R r(FP, n);
    U<TSQLExpressionItem> first =
        isOr ? boolean_term(r.Child(itemProduction)) : boolean_factor(r.Child(itemProduction));
    U<TList> list;
    while (r.Decision()) {
      if (!list) {
        list = NewNode<TList>(C);
        list->Add(std::move(first));
      }
      r.Token();
      list->Add(isOr ? boolean_term(r.Child(itemProduction)) : boolean_factor(r.Child(itemProduction)));
    }
    r.Done();
    if (list) return list;
    return first;
  }

  U<TSQLExpressionItem> search_condition(int n) {
    return logical_list<TSQLExpressionOr>(n, P::kProd_boolean_term, true);
  }
  U<TSQLExpressionItem> boolean_term(int n) {
    return logical_list<TSQLExpressionAnd>(n, P::kProd_boolean_factor, false);
  }

  U<TSQLGroupByList> group_by_clause(int n) {
    R r(FP, n);
    auto g = NewNode<TSQLGroupByList>(C);
    r.Token();
    r.Token();
    g->Add(value_expression(r.Child(P::kProd_value_expression)));
    while (r.Decision()) {
      r.Token();
      g->Add(value_expression(r.Child(P::kProd_value_expression)));
    }
    r.Done();
    return g;
  }

  U<TSQLSelectItems> select_list(int n) {
    R r(FP, n);
    auto items = NewNode<TSQLSelectItems>(C);
    if (r.Decision()) {
      items->Add(select_item(r.Child(P::kProd_select_item)));
      while (r.Decision()) {
        r.Token();
        items->Add(select_item(r.Child(P::kProd_select_item)));
      }
    }
    r.Done();
    return items;
  }

  U<TSQLSelectItem> select_item(int n) {
    R r(FP, n);
    U<TSQLSelectItem> result;
    switch (r.Decision()) {
      case 0:
        r.Token();
        result = NewNode<TSQLSelectItemAllColumns>(C);
        break;
      case 1: {
        auto alias = NewNode<TSQLAliasEqualsExpression>(C);
        alias_name(r.Child(P::kProd_alias_name), *alias);
        r.Token();
        auto item = NewNode<TSQLSelectItemExpression>(C);
        item->SetExpression(value_expression(r.Child(P::kProd_value_expression)));
        item->SetAlias(std::move(alias));
        result = std::move(item);
        break;
      }
      case 2: {
        auto item = NewNode<TSQLSelectItemAllTableColumns>(C);
        item->SetSourceName(object_name(r.Child(P::kProd_object_name)));
        r.Token();
        result = std::move(item);
        break;
      }
      default: {
        auto item = NewNode<TSQLSelectItemExpression>(C);
        item->SetExpression(value_expression(r.Child(P::kProd_value_expression)));
        if (r.Decision()) {
          auto alias = NewNode<TSQLAliasExpressionAlias>(C);
          if (r.Decision()) {
            r.Token();
            alias->AsWritten = true;
          }
          alias_name(r.Child(P::kProd_alias_name), *alias);
          item->SetAlias(std::move(alias));
        }
        result = std::move(item);
        break;
      }
    }
    r.Done();
    return result;
  }

  // A string alias ('b') becomes a case-sensitive identifier of its text.
  void alias_name(int n, TSQLAliasExpression& alias) {
    R r(FP, n);
    if (r.Decision() == 0) {
      alias.SetAliasName(D().identifier(r.Child(P::kProd_identifier)));
    } else {
      R lit(FP, r.Child(P::kProd_character_string_literal));
      std::string text = UnquoteString(lit.Token().Text);
      lit.Done();
      alias.SetAliasName(NewNode<TastTokenIdentifier>(C, text, true));
    }
    r.Done();
  }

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

  U<TSQLDatabaseObject> object_name(int n) { return dotted_name<TSQLDatabaseObject>(n, 3); }
  U<TSQLObjectColumn> column_reference(int n) { return dotted_name<TSQLObjectColumn>(n, 4); }

  U<TSQLQualifiedName> qualified_name(int n) {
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
    R r(FP, n);
    group.Add(table_reference(r.Child(P::kProd_table_reference)));
    while (r.Decision()) group.Add(join_part(r.Child(P::kProd_join_part)));
    r.Done();
  }

  U<TSQLFromSource> table_reference(int n) {
    R r(FP, n);
    U<TSQLFromSource> result;
    switch (r.Decision()) {
      case 0:
        r.Token();
        if (r.Decision() == 0) {
          auto g = NewNode<TSQLFromGroup>(C);
          table_reference_list(r.Child(P::kProd_table_reference_list), *g);
          r.Token();
          result = std::move(g);
        } else {
          auto q = NewNode<TSQLFromQuery>(C);
          q->SetStatement(subquery_statement(r.Child(P::kProd_subquery_statement)));
          r.Token();
          q->SetAlias(correlation_name(r.Child(P::kProd_correlation_name)));
          result = std::move(q);
        }
        break;
      case 1: {
        auto f = NewNode<TSQLFromFunction>(C);
        f->SetFunctionName(object_name(r.Child(P::kProd_object_name)));
        r.Token();
        f->SetArguments(D().argument_list(r.Child(P::kProd_argument_list)));
        r.Token();
        if (r.Decision()) f->SetAlias(correlation_name(r.Child(P::kProd_correlation_name)));
        result = std::move(f);
        break;
      }
      default: {
        auto o = NewNode<TSQLFromObject>(C);
        o->SetObjectName(object_name(r.Child(P::kProd_object_name)));
        if (r.Decision()) o->SetAlias(correlation_name(r.Child(P::kProd_correlation_name)));
        result = std::move(o);
        break;
      }
    }
    r.Done();
    return result;
  }

  U<TSQLFromSource> join_part(int n) {
    R r(FP, n);
    U<TSQLFromSource> src;
    switch (r.Decision()) {
      case 0:
        r.Token();
        src = table_reference(r.Child(P::kProd_table_reference));
        break;
      case 1:
        r.Token();
        r.Token();
        src = table_reference(r.Child(P::kProd_table_reference));
        src->SetJoinKind(NewNode<TSQLJoinKindCross>(C));
        break;
      default: {
        U<TSQLJoinKind> kind;
        if (r.Decision() == 0) {
          if (r.Decision() == 0) {
            r.Token();
            kind = NewNode<TSQLJoinKindInner>(C);
          } else {
            U<TSQLJoinKindOuter> outer;
            int side = r.Decision();
            r.Token();
            if (side == 0)
              outer = NewNode<TSQLJoinKindLeft>(C);
            else if (side == 1)
              outer = NewNode<TSQLJoinKindRight>(C);
            else
              outer = NewNode<TSQLJoinKindFull>(C);
            if (r.Decision()) {
              r.Token();
              outer->OuterWritten = true;
            }
            kind = std::move(outer);
          }
        } else {
          kind = NewNode<TSQLJoinKindInner>(C);
        }
        r.Token();
        src = table_reference(r.Child(P::kProd_table_reference));
        if (r.Decision()) {
          auto g = NewNode<TSQLFromGroup>(C);
          g->Add(std::move(src));
          g->Add(join_part(r.Child(P::kProd_join_part)));
          while (r.Decision()) g->Add(join_part(r.Child(P::kProd_join_part)));
          src = std::move(g);
        }
        src->SetJoinKind(std::move(kind));
        r.Token();
        src->SetJoinCondition(search_condition(r.Child(P::kProd_search_condition)));
        break;
      }
    }
    r.Done();
    return src;
  }

  U<TSQLAliasObjectAlias> correlation_name(int n) {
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

  U<TSQLExpressionsList> value_expression_list(int n) {
    R r(FP, n);
    auto list = NewNode<TSQLExpressionsList>(C);
    list->Add(value_expression(r.Child(P::kProd_value_expression)));
    while (r.Decision()) {
      r.Token();
      list->Add(value_expression(r.Child(P::kProd_value_expression)));
    }
    r.Done();
    return list;
  }

  U<TSQLExpressionItem> boolean_factor(int n) {
    R r(FP, n);
    U<TSQLExpressionItem> result;
    if (r.Decision() == 0) {
      r.Token();
      auto inner = boolean_factor(r.Child(P::kProd_boolean_factor));
      result = NewNode<TSQLExpressionNot>(C, std::move(inner));
    } else {
      result = boolean_primary(r.Child(P::kProd_boolean_primary));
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

  U<TSQLExpressionItem> boolean_primary(int n) {
    R r(FP, n);
    U<TSQLExpressionItem> result;
    int d = r.Decision();
    if (d == 0) {
      r.Token();
      auto inner = search_condition(r.Child(P::kProd_search_condition));
      r.Token();
      result = NewNode<TSQLExpressionBrackets>(C, std::move(inner));
    } else if (d == 2) {
      r.Token();
      r.Token();
      auto ex = NewNode<TSQLExpressionExists>(C);
      ex->SetStatement(subquery_statement(r.Child(P::kProd_subquery_statement)));
      r.Token();
      result = std::move(ex);
    } else {
      U<TSQLExpressionItem> left;
      if (r.Decision() == 1) left = value_expression(r.Child(P::kProd_value_expression));
      switch (r.Decision()) {
        case 0: {
          r.Token();
          auto op = NewNode<TSQLOperator>(C, "=");
          auto constant = NewNode<TSQLExpressionConstant>(C);
          int b = r.Decision();
          r.Token();
          constant->AddKeyword(b == 0 ? "True" : "False", false, 2);
          result = NewNode<TSQLExpressionOperatorBinary>(C, std::move(left), std::move(op), std::move(constant));
          break;
        }
        case 1: {
          auto op = comp_op(r.Child(P::kProd_comp_op));
          if (r.Decision() == 0) {
            auto right = value_expression(r.Child(P::kProd_value_expression));
            result = NewNode<TSQLExpressionOperatorBinary>(C, std::move(left), std::move(op), std::move(right));
          } else {
            result = quantified_subquery(r.Child(P::kProd_quantified_subquery), std::move(left), std::move(op));
          }
          break;
        }
        case 2: {
          r.Token();
          bool negated = OptionalNot(r);
          r.Token();
          auto is = WithLeft<TSQLExpressionIsNull>(std::move(left));
          is->Negated = negated;
          result = std::move(is);
          break;
        }
        case 3: {
          auto like = WithLeft<TSQLExpressionLikeTemplate>(std::move(left));
          like->Negated = OptionalNot(r);
          r.Token();
          like->LikeKeyword = "Like";
          like->SetPattern(value_expression(r.Child(P::kProd_value_expression)));
          if (r.Decision()) {
            r.Token();
            like->SetEscapeExpression(value_expression(r.Child(P::kProd_value_expression)));
          }
          result = std::move(like);
          break;
        }
        case 4: {
          auto between = WithLeft<TSQLExpressionBetween>(std::move(left));
          between->Negated = OptionalNot(r);
          r.Token();
          between->SetLowerBound(value_expression(r.Child(P::kProd_value_expression)));
          r.Token();
          between->SetUpperBound(value_expression(r.Child(P::kProd_value_expression)));
          result = std::move(between);
          break;
        }
        default: {
          bool negated = OptionalNot(r);
          r.Token();
          r.Token();
          if (r.Decision() == 0) {
            auto in = WithLeft<TSQLExpressionInSubQuery>(std::move(left));
            in->SetStatement(subquery_statement(r.Child(P::kProd_subquery_statement)));
            in->Negated = negated;
            result = std::move(in);
          } else {
            auto in = WithLeft<TSQLExpressionInSet>(std::move(left));
            in->SetValues(value_expression_list(r.Child(P::kProd_value_expression_list)));
            in->Negated = negated;
            result = std::move(in);
          }
          r.Token();
          break;
        }
      }
    }
    r.Done();
    return result;
  }

  U<TSQLOperator> comp_op(int n) {
    R r(FP, n);
    r.Decision();
    auto op = NewNode<TSQLOperator>(C, r.Token().Text);
    r.Done();
    return op;
  }

  U<TSQLExpressionItem> quantified_subquery(int n, U<TSQLExpressionItem> left, U<TSQLOperator> op) {
    R r(FP, n);
    int q = r.Decision();
    r.Token();
    r.Token();
    auto cs = NewNode<TSQLExpressionCompWithSubQuery>(C);
    cs->SetOperator(std::move(op));
    cs->SetExpression(std::move(left));
    cs->SetStatement(subquery_statement(r.Child(P::kProd_subquery_statement)));
    r.Token();
    cs->Quantifier = static_cast<uint8_t>(q);
    r.Done();
    return cs;
  }

  U<TSQLExpressionItem> binary_chain(int n, int operandProduction, bool additive) {
    R r(FP, n);
    U<TSQLExpressionItem> e = additive ? term(r.Child(operandProduction)) : factor(r.Child(operandProduction));
    for (int count = 1; r.Decision(); ++count) {
      FP.CheckChainLength(count);
      r.Decision();
      auto op = NewNode<TSQLOperator>(C, r.Token().Text);
      U<TSQLExpressionItem> right = additive ? term(r.Child(operandProduction)) : factor(r.Child(operandProduction));
      e = NewNode<TSQLExpressionOperatorBinary>(C, std::move(e), std::move(op), std::move(right));
    }
    r.Done();
    return e;
  }

  U<TSQLExpressionItem> additive_expression(int n) { return binary_chain(n, P::kProd_term, true); }
  U<TSQLExpressionItem> term(int n) { return binary_chain(n, P::kProd_factor, false); }

  U<TSQLExpressionItem> factor(int n) {
    R r(FP, n);
    U<TSQLExpressionItem> result;
    if (r.Decision() == 0) {
      r.Decision();
      std::string sign = r.Token().Text;
      auto operand = factor(r.Child(P::kProd_factor));
      result = NewNode<TSQLExpressionOperatorPrefix>(C, sign, std::move(operand));
    } else {
      result = D().value_expression_primary(r.Child(P::kProd_value_expression_primary));
    }
    r.Done();
    return result;
  }

  U<TSQLExpressionItem> literal(int n) {
    static const char* const kFixed[] = {"Current_TimeStamp", "Current_User", "Session_User", "System_User"};
    R r(FP, n);
    auto c = NewNode<TSQLExpressionConstant>(C);
    int d = r.Decision();
    switch (d) {
      case 0:
      case 1:
      case 4:
        c->AddNumber(r.Token().Text, false, 2);
        break;
      case 2:
        r.Token();
        c->AddKeyword("Null", false, 2);
        break;
      case 3: {
        R lit(FP, r.Child(P::kProd_character_string_literal));
        c->AddString(lit.Token().Text, false, 2);
        lit.Done();
        break;
      }
      case 5:
        c->AddString(r.Token().Text, false, 2);
        break;
      default:
        r.Token();
        c->AddKeyword(kFixed[d - 6], false, 2);
        break;
    }
    r.Done();
    return c;
  }

  // Several arguments of an aggregate are kept as one expression list.
  U<TSQLExpressionItem> AggregateArgument(U<TSQLExpressionsList> args) {
    if (!args || args->GetCount() == 0) return nullptr;
    if (args->GetCount() == 1)
      return U<TSQLExpressionItem>(static_cast<TSQLExpressionItem*>(args->ExtractAt(0).release()));
    auto list = NewNode<TSQLExpressionExpressionsList>(C);
    list->SetExpressions(std::move(args));
    return list;
  }

  U<TSQLExpressionItem> function_call(int n) {
    R r(FP, n);
    U<TSQLQualifiedName> name = r.Decision() == 0 ? D().builtin_function_name(r.Child(P::kProd_builtin_function_name))
                                                  : qualified_name(r.Child(P::kProd_qualified_name));
    r.Token();
    U<TSQLExpressionItem> result;
    if (r.Decision() == 0) {
      r.Token();
      auto agg = NewNode<TSQLExpressionAggregate>(C);
      agg->SetFunctionName(std::move(name));
      result = std::move(agg);
    } else {
      bool distinct = false;
      if (r.Decision()) {
        distinct = r.Decision() == 1;
        r.Token();
      }
      auto args = D().argument_list(r.Child(P::kProd_argument_list));
      if (C && (C->IsAggregateName(*name) || C->IsAggregateNameWithoutDistinct(*name))) {
        C->FixupAggregateName(*name);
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

  U<TSQLExpressionItem> substring_function(int n) {
    R r(FP, n);
    r.Token();
    r.Token();
    auto args = NewNode<TSQLExpressionsList>(C);
    args->Add(value_expression(r.Child(P::kProd_value_expression)));
    r.Token();
    args->Add(value_expression(r.Child(P::kProd_value_expression)));
    if (r.Decision()) {
      r.Token();
      args->Add(value_expression(r.Child(P::kProd_value_expression)));
    }
    r.Token();
    auto f = NewNode<TSQLExpressionFunctionSubString>(C);
    f->SetArguments(std::move(args));
    r.Done();
    return f;
  }

  U<TastNode> non_second_datetime_field(int n) {
    static const char* const kFields[] = {"Year", "Month", "Day", "Hour", "Minute"};
    R r(FP, n);
    int d = r.Decision();
    r.Token();
    r.Done();
    return NewNode<TastTokenKeyword>(C, kFields[d]);
  }

  U<TSQLExpressionItem> case_expression(int n) {
    R r(FP, n);
    auto c = NewNode<TSQLExpressionCaseFunction>(C);
    r.Token();
    bool searched = r.Decision() == 1;
    if (!searched) c->SetCaseOperand(value_expression(r.Child(P::kProd_value_expression)));
    bool more = true;
    while (more) {
      auto item = NewNode<TSQLCaseFunctionItem>(C);
      r.Token();
      item->SetWhenExpression(searched ? search_condition(r.Child(P::kProd_search_condition))
                                       : value_expression(r.Child(P::kProd_value_expression)));
      r.Token();
      item->SetThenResult(value_expression(r.Child(P::kProd_value_expression)));
      c->Add(std::move(item));
      more = r.Decision() == 1;
    }
    if (r.Decision()) {
      r.Token();
      c->SetElseResult(value_expression(r.Child(P::kProd_value_expression)));
    }
    r.Token();
    r.Done();
    return c;
  }

  U<TSQLExpressionItem> cast_specification(int n) {
    R r(FP, n);
    auto c = NewNode<TSQLExpressionCast>(C);
    r.Token();
    r.Token();
    c->SetExpression(value_expression(r.Child(P::kProd_value_expression)));
    r.Token();
    c->SetTargetType(data_type(r.Child(P::kProd_data_type)));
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

  void OptionalVarying(R& r, TastNodeWithList& toks) {
    if (r.Decision()) {
      r.Token();
      toks.AddKeyword("Varying", true, 2);
    }
  }

  U<TSQLType> data_type(int n) {
    R r(FP, n);
    U<TSQLType> result;
    if (r.Decision() == 0) {
      R tn(FP, r.Child(P::kProd_type_name));
      auto u = NewNode<TSQLTypeUser>(C);
      u->SetTypeName(qualified_name(tn.Child(P::kProd_qualified_name)));
      tn.Done();
      result = std::move(u);
    } else {
      auto st = NewNode<TSQLTypeStandard>(C);
      auto toks = NewNode<TastNodeWithList>(C);
      switch (r.Decision()) {
        case 0: {
          static const char* const kNames[] = {"Int", "Integer", "SmallInt", "Real", "Double", "Date"};
          int d = r.Decision();
          r.Token();
          toks->AddKeyword(kNames[d]);
          if (d == 4) {
            r.Token();
            toks->AddKeyword("Precision", true, 2);
          }
          break;
        }
        case 1: {
          switch (r.Decision()) {
            case 0:
              if (r.Decision()) {
                r.Token();
                toks->AddKeyword("National");
                toks->AddSpace(2);
              }
              toks->AddKeyword(r.Decision() == 0 ? "Char" : "Character");
              r.Token();
              OptionalVarying(r, *toks);
              break;
            case 1:
              r.Token();
              toks->AddKeyword("VarChar");
              break;
            case 2:
              r.Token();
              toks->AddKeyword("NChar");
              OptionalVarying(r, *toks);
              break;
            case 3:
              r.Token();
              toks->AddKeyword("Bit");
              OptionalVarying(r, *toks);
              break;
            default:
              r.Token();
              toks->AddKeyword("Float");
              break;
          }
          if (r.Decision()) Length(r, *toks);
          break;
        }
        case 2: {
          static const char* const kNames[] = {"Decimal", "Dec", "Numeric"};
          int d = r.Decision();
          r.Token();
          toks->AddKeyword(kNames[d]);
          if (r.Decision()) {
            r.Token();
            std::string precision = r.Token().Text;
            toks->AddSymbolToken("(");
            toks->AddNumber(precision);
            if (r.Decision()) {
              r.Token();
              std::string scale = r.Token().Text;
              toks->AddSymbolToken(",");
              toks->AddNumber(scale);
            }
            toks->AddSymbolToken(")");
            r.Token();
          }
          break;
        }
        case 3: {
          int d = r.Decision();
          r.Token();
          toks->AddKeyword(d == 0 ? "Time" : "TimeStamp");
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
        default: {
          r.Token();
          toks->AddKeyword("Interval");
          toks->AddSpace(2);
          if (r.Decision() == 0) {
            start_field(r.Child(P::kProd_start_field), *toks);
            r.Token();
            toks->AddSpace(2);
            toks->AddKeyword("To", true, 2);
            toks->AddSpace(2);
            end_field(r.Child(P::kProd_end_field), *toks);
          } else {
            single_datetime_field(r.Child(P::kProd_single_datetime_field), *toks);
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
    R r(FP, n);
    toks.Add(non_second_datetime_field(r.Child(P::kProd_non_second_datetime_field)));
    if (r.Decision()) Length(r, toks);
    r.Done();
  }

  void end_field(int n, TastNodeWithList& toks) {
    R r(FP, n);
    if (r.Decision() == 0) {
      toks.Add(non_second_datetime_field(r.Child(P::kProd_non_second_datetime_field)));
    } else {
      r.Token();
      toks.Add(NewNode<TastTokenKeyword>(C, "Second"));
      if (r.Decision()) Length(r, toks);
    }
    r.Done();
  }

  void single_datetime_field(int n, TastNodeWithList& toks) {
    R r(FP, n);
    if (r.Decision() == 0) {
      toks.Add(non_second_datetime_field(r.Child(P::kProd_non_second_datetime_field)));
      if (r.Decision()) Length(r, toks);
    } else {
      r.Token();
      toks.Add(NewNode<TastTokenKeyword>(C, "Second"));
      if (r.Decision()) {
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
    }
    r.Done();
  }

  // The tree of a parse entry.
  std::unique_ptr<TastNode> BuildEntry(TzqParseEntry entry, int node) {
    switch (entry) {
      case TzqParseEntry::Statement:
        return select_statement(node);
      case TzqParseEntry::ObjectName:
        return object_name(node);
      case TzqParseEntry::Expression:
        return value_expression(node);
      case TzqParseEntry::SelectItem:
        return select_item(node);
      case TzqParseEntry::Condition:
        return search_condition(node);
      case TzqParseEntry::FromSource:
        return table_reference(node);
      case TzqParseEntry::Identifier:
        return D().identifier(node);
    }
    return nullptr;
  }

 protected:
  // Unquotes a single-quoted text: the outer quotes go, doubled quotes become one.
  static std::string UnquoteString(const std::string& t) { return UnquoteIdentifier(t, "'", "'"); }
  Dialect& D() { return static_cast<Dialect&>(*this); }

  Parser& FP;
  TzqBaseSQLContext* C;
};
