// Tree building of the Firebird dialect (the parser class FBParser is generated from
// firebird.grammar, which extends interbase.grammar): the rules it shares with InterBase
// (IBTreeBuilder.h), SQL-92's CASE, EXTRACT and SUBSTRING, and Firebird's own parts: the
// WITH clause, NULLS ordering, derived tables, IIF, and PLAN kept as token lists.
#include "FBPars.h"

#include "IBTreeBuilder.h"
#include "zqFbNodes.h"

namespace {
// Turns the parse nodes of a Firebird SELECT into the syntax tree. FBParser::BuildEntry makes a
// builder and hands it an entry kind and a node number; from there the rule methods call one
// another downwards, and each result is handed up to the caller, which places it in its own node.
// A reader R walks one parse node: Token, Decision and Child must be called in the order of the
// grammar rule, with Done at the end. The base class holds the rules shared with InterBase and
// takes its Firebird node types from this struct. PLAN becomes nested lists of tokens and spaces
// instead of typed nodes.
struct TFbNodes {
  using StatementExtender = TFirebirdSQLSelectStatementExtender;
  using BlockExtender = TFirebirdSQLSubQuerySelectExpressionExtender;
  using ForUpdate = TFirebirdSQLForUpdateClause;
  using Containing = TFirebirdSQLExpressionContaining;
  using Starting = TFirebirdSQLExpressionStarting;
};

// The class passes itself to its base, which lets shared rules call the methods below without
// virtual dispatch. A method that takes R& goes on with its caller's reader and leaves Done to
// that caller; one that takes a node number opens its own reader or passes the number on.
class FBTreeBuilder : public TzqIBFamilyTreeBuilder<FBParser, FBTreeBuilder, TFbNodes> {
  using L = TastNodeWithList;

 public:
  using TzqIBFamilyTreeBuilder::TzqIBFamilyTreeBuilder;

  // q'{...}': the string as written.
  U<TSQLExpressionConstant> literal_quoted(R& r) { return this->TextLiteral(r); }

  // --- WITH ---

  U<TSQLWithClause> with_clause(int n) {  // WITH [ RECURSIVE ] cte { "," cte }
    TZQ_BUILDS(with_clause, "firebird");
    R r(FP, n);
    auto w = NewNode<TSQLWithClause>(C);
    r.Token();
    // The keyword node is set only when RECURSIVE was written; otherwise the first item follows
    // WITH directly.
    if (r.Decision()) {
      r.Token();
      w->SetRecursiveKeyword(NewNode<TastTokenKeyword>(C, "Recursive"));
    }
    CommaList(r, *w, P::kProd_common_table_expression, [this](int c) { return common_table_expression(c); });
    r.Done();
    return w;
  }

  U<TSQLWithClauseItem> common_table_expression(int n) {  // name [ ( aliases ) ] AS ( sub-query )
    TZQ_BUILDS(common_table_expression, "firebird");
    return WithClauseItem(n);
  }
  U<TastAliasExpressionsList> column_alias_list(int n) {
    TZQ_BUILDS(column_alias_list, "firebird");
    // The call must name the base class: unqualified, it would find this method again and recurse
    // without end.
    return TzqIBFamilyTreeBuilder::column_alias_list(n);
  }
  // expression [ ASC | DESC ] [ NULLS ( FIRST | LAST ) ]
  U<TSQLOrderByItem> sort_specification(int n) {
    TZQ_BUILDS(sort_specification, "firebird");
    using A = P::Rule::sort_specification;
    R r(FP, n);
    auto item = NewNode<TSQLOrderByItem>(C);
    item->SetExpression(value_expression(r.Child(P::kProd_value_expression)));
    // The first decision says whether ASC or DESC is present, the second which of the two. An
    // explicit ASC survives only as Descending = false.
    if (r.Decision()) {
      item->Descending = r.Decision() == A::desc;
      r.Token();
    }
    if (r.Decision()) {
      r.Token();
      // This decision falls between the token NULLS and the token FIRST or LAST. "a desc nulls
      // last" ends with Descending true and NullsOrder 2; without NULLS the field is left alone.
      item->NullsOrder = r.Decision() == A::first ? 1 : 2;
      r.Token();
    }
    r.Done();
    return item;
  }

  // "(" sub-query ")" alias
  U<TSQLFromSource> table_reference_derived(R& r) {
    r.Token();
    auto q = NewNode<TSQLFromQuery>(C);
    q->SetStatement(subquery_statement(r.Child(P::kProd_subquery_statement)));
    r.Token();
    // No decision comes before the alias, so a derived table must have one.
    q->SetAlias(correlation_name(r.Child(P::kProd_correlation_name)));
    return q;
  }

  // --- Expressions ---

  // IIF ( condition , value , value ), kept as a token list.
  U<TSQLExpressionItem> value_expression_primary_iif(R& r) {
    // IIF has a parse node of its own: i reads it and is closed here, while r stays open for the
    // caller.
    R i(FP, r.Child(P::kProd_iif_expression));
    auto list = NewNode<L>(C);
    i.Token();
    list->AddBuiltin("iif", false, 2);
    i.Token();
    list->AddSymbolToken("(", false, 2);
    list->Add(search_condition(i.Child(P::kProd_search_condition)));
    // One round for each of the two values. The finished list has ten entries: iif, "(", the
    // condition, twice a comma, a space and a value, then ")".
    for (int k = 0; k < 2; ++k) {
      i.Token();
      list->AddSymbolToken(",", false, 2);
      list->AddSpace(2);
      list->Add(value_expression(i.Child(P::kProd_value_expression)));
    }
    i.Token();
    list->AddSymbolToken(")", false, 2);
    i.Done();
    // A bare list is no expression item, so it is wrapped in one; the move gives the wrapper
    // ownership, and list must not be used after it.
    auto nodes = NewNode<TSQLExpressionNodesList>(C);
    nodes->SetNodes(std::move(list));
    return nodes;
  }
  U<TSQLExpressionItem> value_expression_primary_extract(R& r) {
    return extract_expression(r.Child(P::kProd_extract_expression));
  }

  // --- PLAN, as token lists: keywords, symbols, names and space nodes of kind 2 ---

  // The Plan field of a block: a list holding the plan expression.
  U<L> plan_clause(int n) {
    // n is already the plan_expression node, so no reader is opened for the clause. The list
    // around the result gives the caller a U<L> whichever form of plan was matched.
    auto list = NewNode<L>(C);
    list->Add(plan_expression(n));
    return list;
  }

  U<TastNode> plan_expression(int n) {
    TZQ_BUILDS(plan_expression, "firebird");
    using A = P::Rule::plan_expression;
    R r(FP, n);
    U<TastNode> result;
    switch (r.Decision()) {
      case A::items:
        result = Bracketed(r, [&] { return plan_items(r.Child(P::kProd_plan_items)); });
        break;
      case A::sort:
        result = plan_sort(r.Child(P::kProd_plan_sort));
        break;
      case A::join:
        result = plan_join(r.Child(P::kProd_plan_join));
        break;
      case A::merge:
        result = plan_merge(r.Child(P::kProd_plan_merge));
        break;
      default:  // A::nested
        // Each extra pair of brackets recurses once and adds a list, so redundant brackets are
        // printed as they were written.
        result = Bracketed(r, [&] { return plan_expression(r.Child(P::kProd_plan_expression)); });
        break;
    }
    r.Done();
    return result;
  }

  U<L> plan_items(int n) {  // item { item }, a space node between two items
    TZQ_BUILDS(plan_items, "firebird");
    R r(FP, n);
    auto list = NewNode<L>(C);
    list->Add(plan_item(r.Child(P::kProd_plan_item)));
    // No token is read between items, since they follow each other without a comma; the commas of
    // a JOIN belong to plan_join_items.
    while (r.Decision()) {
      list->AddSpace(2);
      list->Add(plan_item(r.Child(P::kProd_plan_item)));
    }
    r.Done();
    return list;
  }

  U<L> plan_item(int n) {
    TZQ_BUILDS(plan_item, "firebird");
    using A = P::Rule::plan_item;
    R r(FP, n);
    U<L> result;
    switch (r.Decision()) {
      case A::natural: {  // table NATURAL
        // Two readers are open here: r on plan_item and a on its access child. Each needs its own
        // Done.
        R a(FP, r.Child(P::kProd_plan_natural_access));
        result = NewNode<L>(C);
        result->Add(object_name(a.Child(P::kProd_object_name)));
        result->AddSpace(2);
        a.Token();
        result->AddKeyword("Natural", false, 2);
        a.Done();
        break;
      }
      case A::indexed: {  // table INDEX ( names )
        R a(FP, r.Child(P::kProd_plan_index_access));
        result = NewNode<L>(C);
        result->Add(object_name(a.Child(P::kProd_object_name)));
        result->AddSpace(2);
        // No Token call for INDEX here: plan_index_list reads that keyword itself and returns it
        // inside its own list.
        result->Add(plan_index_list(a.Child(P::kProd_plan_index_list)));
        a.Done();
        break;
      }
      default: {  // table ORDER name [ INDEX ( names ) ]
        R a(FP, r.Child(P::kProd_plan_order_access));
        result = NewNode<L>(C);
        result->Add(object_name(a.Child(P::kProd_object_name)));
        result->AddSpace(2);
        a.Token();
        result->AddKeyword("Order", false, 2);
        result->AddSpace(2);
        result->Add(identifier(a.Child(P::kProd_identifier)));
        // "c order ix3" stops at the name; a following "index (ix1)" adds a space and the index
        // list.
        if (a.Decision()) {
          result->AddSpace(2);
          result->Add(plan_index_list(a.Child(P::kProd_plan_index_list)));
        }
        a.Done();
        break;
      }
    }
    r.Done();
    return result;
  }

  U<L> plan_index_list(int n) {  // INDEX ( name { , name } )
    TZQ_BUILDS(plan_index_list, "firebird");
    R r(FP, n);
    auto list = NewNode<L>(C);
    r.Token();
    list->AddKeyword("Index", false, 2);
    list->AddSpace(2);
    r.Token();
    list->AddSymbolToken("(", false, 2);
    list->Add(identifier(r.Child(P::kProd_identifier)));
    // For "(ix1, ix2)" the loop runs once, taking the comma and then ix2. At least one name is
    // required, as the first is read outside the loop.
    while (r.Decision()) {
      r.Token();
      list->AddSymbolToken(",", false, 2);
      list->AddSpace(2);
      list->Add(identifier(r.Child(P::kProd_identifier)));
    }
    r.Token();
    list->AddSymbolToken(")", false, 2);
    r.Done();
    return list;
  }

  U<L> plan_sort(int n) {  // SORT ( items )
    TZQ_BUILDS(plan_sort, "firebird");
    R r(FP, n);
    auto list = Keyworded(r, "Sort");
    list->Add(Bracketed(r, [&] { return plan_sort_items(r.Child(P::kProd_plan_sort_items)); }));
    r.Done();
    return list;
  }

  U<L> plan_sort_items(int n) {
    TZQ_BUILDS(plan_sort_items, "firebird");
    using A = P::Rule::plan_sort_items;
    R r(FP, n);
    // Extra brackets recurse until the items are reached, so "sort ((t natural))" gives one
    // bracketed list inside another.
    U<L> result = r.Decision() == A::items
                      ? plan_items(r.Child(P::kProd_plan_items))
                      : Bracketed(r, [&] { return plan_sort_items(r.Child(P::kProd_plan_sort_items)); });
    r.Done();
    return result;
  }

  U<L> plan_join(int n) {  // JOIN ( items )
    TZQ_BUILDS(plan_join, "firebird");
    R r(FP, n);
    auto list = Keyworded(r, "Join");
    list->Add(Bracketed(r, [&] { return plan_join_items(r.Child(P::kProd_plan_join_items)); }));
    r.Done();
    return list;
  }

  U<L> plan_join_items(int n) {
    TZQ_BUILDS(plan_join_items, "firebird");
    using A = P::Rule::plan_join_items;
    R r(FP, n);
    U<L> result;
    if (r.Decision() == A::items) {
      result = NewNode<L>(C);
      result->Add(plan_items(r.Child(P::kProd_plan_items)));
      // Each round is a comma and a further plan_items. In "join (a natural, b index (ix1))" the
      // first list holds a, and one round adds the comma, a space and the list of b.
      while (r.Decision()) {
        r.Token();
        result->AddSymbolToken(",", false, 2);
        result->AddSpace(2);
        result->Add(plan_items(r.Child(P::kProd_plan_items)));
      }
    } else {
      // The other form of JOIN holds a bracketed pair of sorts, built by the same method that
      // MERGE uses.
      result = Bracketed(r, [&] { return plan_merge_items(r.Child(P::kProd_plan_merge_items)); });
    }
    r.Done();
    return result;
  }

  U<L> plan_merge(int n) {  // [ SORT ] MERGE ( items )
    TZQ_BUILDS(plan_merge, "firebird");
    R r(FP, n);
    auto list = NewNode<L>(C);
    if (r.Decision()) {
      r.Token();
      list->AddKeyword("Sort", false, 2);
      list->AddSpace(2);
    }
    r.Token();
    list->AddKeyword("Merge", false, 2);
    list->AddSpace(2);
    list->Add(Bracketed(r, [&] { return plan_merge_items(r.Child(P::kProd_plan_merge_items)); }));
    r.Done();
    return list;
  }

  U<L> plan_merge_items(int n) {
    TZQ_BUILDS(plan_merge_items, "firebird");
    using A = P::Rule::plan_merge_items;
    R r(FP, n);
    U<L> result;
    // Exactly two sorts with one comma between them: there is no loop, so one sort or three do not
    // fit the rule.
    if (r.Decision() == A::sorts) {
      result = NewNode<L>(C);
      result->Add(plan_sort(r.Child(P::kProd_plan_sort)));
      r.Token();
      result->AddSymbolToken(",", false, 2);
      result->AddSpace(2);
      result->Add(plan_sort(r.Child(P::kProd_plan_sort)));
    } else {
      result = Bracketed(r, [&] { return plan_merge_items(r.Child(P::kProd_plan_merge_items)); });
    }
    r.Done();
    return result;
  }

 private:
  // KEYWORD followed by a space node.
  U<L> Keyworded(R& r, const char* keyword) {
    r.Token();
    auto list = NewNode<L>(C);
    list->AddKeyword(keyword, false, 2);
    list->AddSpace(2);
    return list;
  }
  // "(" inner ")" as a list of three.
  template <class F>
  U<L> Bracketed(R& r, F inner) {
    // inner is a callable so that its child is read after the "(" token and before the ")" token.
    // A node built by the caller and passed in would have moved the reader past the opening
    // bracket too early.
    auto list = NewNode<L>(C);
    r.Token();
    list->AddSymbolToken("(", false, 2);
    list->Add(inner());
    r.Token();
    list->AddSymbolToken(")", false, 2);
    return list;
  }
};
}  // namespace

// The builder is a temporary that lives for this one call. Its class is local to this source file,
// so other sources reach it through this member.
std::unique_ptr<TastNode> FBParser::BuildEntry(TzqParseEntry entry, int node) {
  return FBTreeBuilder(*this).BuildEntry(entry, node);
}
