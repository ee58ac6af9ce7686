#pragma once
// The tree-building rules of FROM: the clause, table references (bracketed, functions,
// objects) and joins (see zqSQLTreeBuilderBase.h).
#include "zqSQLTreeBuilderBase.h"

template <class Base>
class TzqSQLFromRules : public Base {
  TZQ_CLAUSE_FAMILY(Base);

  U<TSQLFromClause> from_clause(int n) {
    TZQ_BUILDS_WITH_HOOKS(from_clause, "sql92");
    R r(FP, n);
    auto fc = NewNode<TSQLFromClause>(C);
    r.Token();
    if (r.Decision()) D().table_reference_list(r.Child(P::kProd_table_reference_list), *fc);
    r.Done();
    return fc;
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
};
