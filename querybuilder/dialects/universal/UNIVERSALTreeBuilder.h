#pragma once
// The tree-building rules of the productions the universal grammar redefines, over the
// SQL-92 family's rules; a dialect whose grammar extends universal.grammar builds on this.
#include "zqSQLTreeBuilder.h"

template <class Parser, class Dialect>
class TzqUniversalTreeBuilder : public TzqSQLTreeBuilder<Parser, Dialect> {
 protected:
  using Base = TzqSQLTreeBuilder<Parser, Dialect>;
  using typename Base::R;
  template <class T>
  using U = std::unique_ptr<T>;
  using P = Parser;

 public:
  using Base::Base;

  // [ ( value_expression | search_condition ) { "," value_expression } ]: the first
  // argument may be a condition.
  U<TSQLExpressionsList> argument_list(int n) {
    TZQ_BUILDS(argument_list, "universal");
    using A = typename P::Rule::argument_list;
    R r(this->FP, n);
    U<TSQLExpressionsList> list;
    if (r.Decision()) {
      list = NewNode<TSQLExpressionsList>(this->C);
      if (r.Decision() == A::expression)
        list->Add(this->D().value_expression(r.Child(P::kProd_value_expression)));
      else
        list->Add(this->D().search_condition(r.Child(P::kProd_search_condition)));
      while (r.Decision()) {  // the others are values
        r.Token();
        list->Add(this->D().value_expression(r.Child(P::kProd_value_expression)));
      }
    }
    r.Done();
    return list;
  }
};
