// Tree building of the DB2 dialect: the SQL-92 family's rules where db2.grammar keeps the
// SQL-92 production, DB2's own rules where it defines or overrides one. DB2's clauses that
// the neutral tree has no field for go into the DB2 extenders of the nodes (the parser runs
// in a context of the DB2 provider, whose nodes carry them).
#include "DB2Pars.h"

#include <iterator>
#include <vector>

#include "zqASTUtils.h"
#include "zqDB2SynProvider.h"
#include "zqSQLTreeBuilder.h"

namespace {
// Turns a recorded parse into tree nodes. A rule opens a reader R on a parse node and replays the
// production in order: Decision gives the next recorded choice, Token steps over the next token,
// Child gives the node of a sub-production, and Done closes the rule. The reads must follow the
// production, because one left out or swapped shifts the meaning of the reads after it. The class
// hands itself to its base as a template argument, so the family's rules can call the hooks below
// without virtual functions; a hook goes on with the calling rule's reader.
class DB2TreeBuilder : public TzqSQLTreeBuilder<DB2Parser, DB2TreeBuilder> {
 public:
  using TzqSQLTreeBuilder::TzqSQLTreeBuilder;

  // The productions db2.grammar overrides that the family's rules read, with the hooks below
  // for DB2's own parts.
  static constexpr bool ReadsWithFamilyRule(std::string_view production) {
    // A production named here has no rule of its own in this class: the family's rule reads it and
    // calls hooks such as select_statement_tail or function_call_quantifier where DB2 differs.
    // additive_expression and alias_name are replaced whole and so are not in the list.
    return zqOneOf(production, {"select_statement", "sort_specification", "query_specification", "select_clause",
                                "from_clause", "factor", "literal", "function_call", "data_type"});
  }

  // --- Statement ---

  // [ with_clause ] query_expression [ order_by_clause ] [ FOR ... ] [ OPTIMIZE FOR ... ]
  // [ isolation_clause ] [ ";" ]
  void select_statement_head(R& r, TSQLSelectStatement& st) {
    // An optional part is one decision, zero when it was not written; then there is no child to
    // ask for and the field stays unset.
    if (r.Decision()) st.SetWithClause(with_clause(r.Child(P::kProd_with_clause)));
  }
  // The optional parts come in the one order the grammar allows, so "with ur for read only" is
  // refused by the parser before building starts. A part that was not written costs one zero
  // decision and leaves its extender field alone.
  void select_statement_tail(R& r, TSQLSelectStatement& st) {
    using A = P::Rule::select_statement;
    // This first decision says whether a FOR clause is there at all, the second which of the two
    // rules reads it. "for fetch only" takes the same branch as "for read only".
    if (r.Decision()) {
      U<TastNode> clause;
      if (r.Decision() == A::update)
        clause = for_update_clause(r.Child(P::kProd_for_update_clause));
      else
        clause = for_read_only_clause(r.Child(P::kProd_for_read_only_clause));
      DB2Extender<TDB2SQLSelectStatementExtender>(st).SetForClause(std::move(clause));
    }
    if (r.Decision())
      DB2Extender<TDB2SQLSelectStatementExtender>(st).SetOptimizeFor(
          optimize_for_clause(r.Child(P::kProd_optimize_for_clause)));
    if (r.Decision())
      DB2Extender<TDB2SQLSelectStatementExtender>(st).SetIsolation(
          isolation_clause(r.Child(P::kProd_isolation_clause)));
  }

  U<TSQLWithClause> with_clause(int n) {  // WITH item { "," item }
    R r(FP, n);
    auto w = NewNode<TSQLWithClause>(C);
    r.Token();
    // CommaList reads the items with the commas between them and puts them into w; the lambda
    // builds a single item from its parse node.
    CommaList(r, *w, P::kProd_with_clause_item, [this](int c) { return with_clause_item(c); });
    r.Done();
    return w;
  }

  U<TSQLWithClauseItem> with_clause_item(int n) { return WithClauseItem(n); }

  // The clause node is itself the column list. Plain FOR UPDATE leaves it empty, while "for update
  // of t.a, b" gives it two items.
  U<TDB2SQLForUpdateClause> for_update_clause(int n) {  // FOR UPDATE [ OF column { "," column } ]
    R r(FP, n);
    auto clause = NewNode<TDB2SQLForUpdateClause>(C);
    r.Token();
    r.Token();
    if (r.Decision()) {
      r.Token();
      CommaList(r, *clause, P::kProd_column_reference, [this](int c) { return D().column_reference(c); });
    }
    r.Done();
    return clause;
  }

  U<TastNode> for_read_only_clause(int n) {  // FOR ( READ | FETCH ) ONLY
    using A = P::Rule::for_read_only_clause;
    R r(FP, n);
    r.Token();
    U<TastNode> clause;
    // FOR is already passed here. The decision stands before the word it describes, so it must be
    // read ahead of the token for READ or FETCH. The choice survives as the class of the node.
    if (r.Decision() == A::read)
      clause = NewNode<TDB2SQLForReadOnlyClause>(C);
    else
      clause = NewNode<TDB2SQLForFetchOnlyClause>(C);
    r.Token();
    r.Token();
    r.Done();
    return clause;
  }

  U<TDB2SQLOptimizeForClause> optimize_for_clause(int n) {  // OPTIMIZE FOR IntegerNumber ( ROW | ROWS )
    R r(FP, n);
    auto clause = NewNode<TDB2SQLOptimizeForClause>(C);
    r.Token();
    r.Token();
    // The third token is the number, kept as its source text: "10" is stored without conversion,
    // so its size does not matter here.
    clause->SetRowCount(NewNode<TastTokenNumber>(C, r.Token().Text));
    // ROW or ROWS makes no difference to the tree, but the choice was recorded and has to be taken
    // before the token.
    r.Decision();
    r.Token();
    r.Done();
    return clause;
  }

  // WITH ( RR | RS | CS | UR ) [ USE AND KEEP ( SHARE | UPDATE | EXCLUSIVE ) LOCKS ]
  U<TDB2SQLIsolationClause> isolation_clause(int n) {
    // Indexed by the recorded choice, so the entries must stay in the order of the alternatives in
    // the grammar: choice 3 is UR, and in kModes choice 0 is Share.
    static const char* const kLevels[] = {"RR", "RS", "CS", "UR"};
    static const char* const kModes[] = {"Share", "Update", "Exclusive"};
    R r(FP, n);
    auto clause = NewNode<TDB2SQLIsolationClause>(C);
    r.Token();
    // The level's text comes from the table and not from the token, so "with ur" is stored as
    // "UR".
    clause->SetIsolationLevel(NewNode<TastTokenKeyword>(C, kLevels[r.Decision()]));
    r.Token();
    // The lock part is five tokens: USE, AND and KEEP, then the mode, whose decision comes just
    // before it, then LOCKS. Without this part LockMode stays null.
    if (r.Decision()) {
      r.Token();
      r.Token();
      r.Token();
      clause->SetLockMode(NewNode<TastTokenKeyword>(C, kModes[r.Decision()]));
      r.Token();
      r.Token();
    }
    r.Done();
    return clause;
  }

  // value_expression [ ( ASC | DESC ) ] [ NULLS ( FIRST | LAST ) ]
  void sort_specification_tail(R& r, TSQLOrderByItem& item) { NullsOrder<P::Rule::sort_specification::first>(r, item); }

  // --- Query blocks (SELECT ... FROM ... WHERE ...) ---

  // FROM is not optional.
  void query_specification_from(R& r, TSQLSubQuerySelectExpression& q) {
    // No decision is read: the child is there even in "select * from where a = 1", where the
    // clause comes out empty.
    q.SetFromClause(D().from_clause(r.Child(P::kProd_from_clause)));
  }
  // [ [ ORDER BY ... ] FETCH FIRST ... ]
  void query_specification_tail(R& r, TSQLSubQuerySelectExpression& q) {
    using A = P::Rule::query_specification;
    // Zero means the block ends without FETCH FIRST. An ORDER BY standing alone is then not taken
    // here; it goes to the statement.
    if (!r.Decision()) return;
    // In this branch ORDER BY is followed by FETCH FIRST, so the sort belongs to the block it
    // limits. In "select a from t union select b from u order by 1 fetch first 1 row only" both
    // parts go to the second block.
    if (r.Decision() == A::ordered) q.SetOrderBy(D().order_by_clause(r.Child(P::kProd_order_by_clause)));
    DB2Extender<TDB2SubQuerySelectExpressionExtender>(q).SetFetchFirst(
        fetch_first_clause(r.Child(P::kProd_fetch_first_clause)));
  }

  U<TDB2SQLFetchFirst> fetch_first_clause(int n) {  // FETCH FIRST [ IntegerNumber ] ( ROW | ROWS ) ONLY
    R r(FP, n);
    auto clause = NewNode<TDB2SQLFetchFirst>(C);
    r.Token();
    r.Token();
    // The count may be left out: "fetch first row only" leaves RowCount null rather than storing
    // 1.
    if (r.Decision()) clause->SetRowCount(NewNode<TastTokenNumber>(C, r.Token().Text));
    r.Decision();
    r.Token();
    r.Token();
    r.Done();
    return clause;
  }

  void alias_name(int n, TSQLAliasExpression& alias) {  // identifier
    TZQ_BUILDS(alias_name, "db2");
    R r(FP, n);
    alias.SetAliasName(D().identifier(r.Child(P::kProd_identifier)));
    r.Done();
  }

  // --- FROM sources ---

  U<TSQLFromSource> table_reference_bracketed(R& r) {  // "(" table_reference_list ")"
    r.Token();
    auto g = NewNode<TSQLFromGroup>(C);
    // The list rule fills the group passed to it, so the sources inside the brackets become the
    // group's items and just the closing bracket is left to step over.
    D().table_reference_list(r.Child(P::kProd_table_reference_list), *g);
    r.Token();
    return g;
  }

  // [ ( LATERAL | TABLE ) [ return_data_until_clause WITHIN ] ] "(" subquery_statement ")"
  // correlation_name [ "(" column_alias_list ")" ]
  U<TSQLFromSource> table_reference_nested(R& r) {
    using A = P::Rule::table_reference;
    auto q = NewNode<TSQLFromQuery>(C);
    // Neither keyword need be there: a plain bracketed subquery gets to its bracket with one zero
    // decision and leaves the extender untouched.
    if (r.Decision()) {
      auto& ext = DB2Extender<TDB2SQLFromQueryExtender>(*q);
      // Saved before the token is passed, since the keyword node below is spelled from the choice
      // and not from the source text.
      const bool lateral = r.Decision() == A::lateral;
      r.Token();
      ext.SetTableKeyword(NewNode<TastTokenKeyword>(C, lateral ? "Lateral" : "Table"));
      if (r.Decision()) {
        ext.SetReturnDataUntil(return_data_until_clause(r.Child(P::kProd_return_data_until_clause)));
        // Steps over WITHIN. Its keyword is already the last one in the list just built, so adding
        // it here would print it twice.
        r.Token();
      }
    }
    r.Token();
    q->SetStatement(D().subquery_statement(r.Child(P::kProd_subquery_statement)));
    r.Token();
    // The correlation name is required for a subquery, so there is no decision before it, unlike
    // in table_reference_function.
    q->SetAlias(D().correlation_name(r.Child(P::kProd_correlation_name)));
    // The brackets are not stepped over here: BracketedAliases takes them from r together with the
    // names.
    if (r.Decision()) q->SetColumnAliases(BracketedAliases(r));
    return q;
  }

  // "(" values_clause ")" correlation_name [ "(" column_alias_list ")" ]
  U<TSQLFromSource> table_reference_values(R& r) {
    auto src = NewNode<TSQLFromNodesList>(C);
    auto nodes = NewNode<TastNodeWithList>(C);
    r.Token();
    // This source keeps a plain run of nodes, so the brackets must be put into it by hand to be
    // printed; table_reference_nested merely steps over them.
    nodes->AddSymbol("(");
    nodes->Add(values_clause(r.Child(P::kProd_values_clause)));
    r.Token();
    nodes->AddSymbol(")");
    src->SetNodes(std::move(nodes));
    src->SetAlias(D().correlation_name(r.Child(P::kProd_correlation_name)));
    if (r.Decision()) src->SetColumnAliases(BracketedAliases(r));
    return src;
  }

  // TABLE "(" object_name "(" argument_list ")" ")" [ correlation_name ]
  U<TSQLFromSource> table_reference_function(R& r) {
    auto f = NewNode<TSQLFromFunction>(C);
    // TABLE and the outer bracket. "table (f(1, 2)) as t" then gives the name f, two arguments,
    // and two closing brackets, the call's and the outer one.
    r.Token();
    r.Token();
    f->SetFunctionName(D().object_name(r.Child(P::kProd_object_name)));
    r.Token();
    // The argument list has no decision before it because its node exists even when empty, as in
    // "table (f()) t".
    f->SetArguments(D().argument_list(r.Child(P::kProd_argument_list)));
    r.Token();
    r.Token();
    if (r.Decision()) f->SetAlias(D().correlation_name(r.Child(P::kProd_correlation_name)));
    return f;
  }

  // object_name [ correlation_name ] [ table_sample_clause ]
  U<TSQLFromSource> table_reference_object(R& r) {
    auto o = NewNode<TSQLFromObject>(C);
    o->SetObjectName(D().object_name(r.Child(P::kProd_object_name)));
    // Two independent decisions follow the name, first the alias, then the sample: "t tablesample
    // system (2.5)" records zero for the first.
    if (r.Decision()) o->SetAlias(D().correlation_name(r.Child(P::kProd_correlation_name)));
    if (r.Decision())
      DB2Extender<TDB2SQLFromObjectExtender>(*o).SetTableSample(
          table_sample_clause(r.Child(P::kProd_table_sample_clause)));
    return o;
  }

  // ( ONLY | OUTER ) "(" object_name ")" [ correlation_name ]: the keyword and the brackets go.
  U<TSQLFromSource> table_reference_only(R& r) {
    auto o = NewNode<TSQLFromObject>(C);
    // The tree does not tell ONLY from OUTER, but the choice still has to be read to reach the
    // later ones.
    r.Decision();
    r.Token();
    r.Token();
    o->SetObjectName(D().object_name(r.Child(P::kProd_object_name)));
    r.Token();
    if (r.Decision()) o->SetAlias(D().correlation_name(r.Child(P::kProd_correlation_name)));
    return o;
  }

  U<TastNodeWithList> values_clause(int n) {  // VALUES values_row { "," values_row }
    R r(FP, n);
    auto list = NewNode<TastNodeWithList>(C);
    r.Token();
    list->AddKeyword("Values");
    list->AddSpace(2);
    list->Add(values_row(r.Child(P::kProd_values_row)));
    // A further row is announced by a nonzero decision and a zero ends the loop: "(1), (2, 3)"
    // passes through once, with the comma taken before the row.
    while (r.Decision()) {
      r.Token();
      list->AddSymbol(",");
      list->AddSpace(2);
      list->Add(values_row(r.Child(P::kProd_values_row)));
    }
    r.Done();
    return list;
  }

  U<TastNodeWithList> values_row(int n) {  // value_expression | "(" value_expression { "," value_expression } ")"
    using A = P::Rule::values_row;
    R r(FP, n);
    auto row = NewNode<TastNodeWithList>(C);
    // A bare value is one expression with no row brackets. In the other form the brackets are
    // added around the values, and a row with one value skips the loop.
    if (r.Decision() == A::expression) {
      row->Add(D().value_expression(r.Child(P::kProd_value_expression)));
    } else {
      r.Token();
      row->AddSymbol("(");
      row->Add(D().value_expression(r.Child(P::kProd_value_expression)));
      while (r.Decision()) {
        r.Token();
        row->AddSymbol(",");
        row->AddSpace(2);
        row->Add(D().value_expression(r.Child(P::kProd_value_expression)));
      }
      r.Token();
      row->AddSymbol(")");
    }
    r.Done();
    return row;
  }

  // TABLESAMPLE ( BERNOULLI | SYSTEM ) "(" value_expression ")" [ REPEATABLE "(" value_expression ")" ]
  U<TastNodeWithList> table_sample_clause(int n) {
    using A = P::Rule::table_sample_clause;
    R r(FP, n);
    auto list = NewNode<TastNodeWithList>(C);
    r.Token();
    list->AddKeyword("TableSample");
    list->AddSpace(2);
    const bool bernoulli = r.Decision() == A::bernoulli;
    r.Token();
    list->AddKeyword(bernoulli ? "Bernoulli" : "System");
    // The space before the bracket follows BERNOULLI alone: the printed forms are "Bernoulli
    // (10)", "System(2.5)" and "Repeatable(5)".
    if (bernoulli) list->AddSpace(2);
    BracketedExpression(r, *list);
    if (r.Decision()) {
      r.Token();
      list->AddSpace(2);
      list->AddKeyword("Repeatable");
      BracketedExpression(r, *list);
    }
    r.Done();
    return list;
  }
  // Works on the caller's reader and list, leaves both just past the closing bracket and so has no
  // Done of its own.
  void BracketedExpression(R& r, TastNodeWithList& list) {  // "(" value_expression ")"
    r.Token();
    list.AddSymbol("(");
    list.Add(D().value_expression(r.Child(P::kProd_value_expression)));
    r.Token();
    list.AddSymbol(")");
  }

  // RETURN DATA UNTIL item { "," item }, ending in the WITHIN that table_reference reads.
  U<TastNodeWithList> return_data_until_clause(int n) {
    R r(FP, n);
    auto list = NewNode<TastNodeWithList>(C);
    for (const char* w : {"Return", "Data", "Until"}) {
      r.Token();
      list->AddKeyword(w);
      list->AddSpace(2);
    }
    list->Add(federated_sqlstate_item(r.Child(P::kProd_federated_sqlstate_item)));
    while (r.Decision()) {
      r.Token();
      list->AddSymbol(",");
      list->AddSpace(2);
      list->Add(federated_sqlstate_item(r.Child(P::kProd_federated_sqlstate_item)));
    }
    list->AddSpace(2);
    list->AddKeyword("Within");
    r.Done();
    return list;
  }

  // FEDERATED SQLSTATE [ VALUE ] string [ SQLCODE IntegerNumber { "," IntegerNumber } ]
  U<TastNodeWithList> federated_sqlstate_item(int n) {
    R r(FP, n);
    auto list = NewNode<TastNodeWithList>(C);
    r.Token();
    r.Token();
    list->AddKeyword("Federated");
    list->AddSpace(2);
    list->AddKeyword("SQLState");
    list->AddSpace(2);
    if (r.Decision()) {
      r.Token();
      list->AddKeyword("Value");
      list->AddSpace(2);
    }
    // The literal is kept as written, quotes and prefix included, so n'5' comes out as n'5'.
    list->Add(NewNode<TastTokenString>(C, character_string_literal(r.Child(P::kProd_character_string_literal))));
    // The space is added before it is known whether SQLCODE follows. An item without it ends in a
    // space, and return_data_until_clause adds one more before Within; the two print as a single
    // space.
    list->AddSpace(2);
    if (r.Decision()) {
      r.Token();
      list->AddKeyword("SQLCode");
      list->AddSpace(2);
      list->AddNumber(std::string(r.Token().Text));
      while (r.Decision()) {
        r.Token();
        list->AddSymbol(",");
        list->AddSpace(2);
        list->AddNumber(std::string(r.Token().Text));
      }
    }
    r.Done();
    return list;
  }

  // --- Expressions ---

  std::string character_string_literal(int n) {  // NationalString | StringLiteral, as written
    TZQ_BUILDS(character_string_literal, "db2");
    R r(FP, n);
    // Whether the literal is national need not be kept, since the prefix is part of the token's
    // text.
    r.Decision();
    std::string text(r.Token().Text);
    r.Done();
    return text;
  }

  // term { ( ( "+" | "-" | "||" ) term | CONCAT term ) }: left-deep, built in a loop.
  U<TSQLExpressionItem> additive_expression(int n) {
    TZQ_BUILDS(additive_expression, "db2");
    R r(FP, n);
    U<TSQLExpressionItem> e = D().term(r.Child(P::kProd_term));
    while (r.Decision()) {
      U<TSQLOperator> op;
      // Choice 0 is the group of symbols and has a decision of its own for which symbol; that one
      // is dropped because the token's text names the operator. The CONCAT branch has no second
      // decision.
      if (r.Decision() == 0) {
        r.Decision();
        op = NewNode<TSQLOperator>(C, r.Token().Text);
      } else {
        r.Token();
        // The keyword is stored in one spelling, so "concat" and "CONCAT" give the same operator
        // text, which stays distinct from "||".
        op = NewNode<TSQLOperator>(C, "Concat");
      }
      U<TSQLExpressionItem> right = D().term(r.Child(P::kProd_term));
      // The tree so far becomes the left operand: for "a || b concat c" the first round gives a ||
      // b, and the second puts that on the left of Concat with c on the right.
      e = NewNode<TSQLExpressionOperatorBinary>(C, std::move(e), std::move(op), std::move(right));
    }
    r.Done();
    return e;
  }

  // value_expression_primary [ duration_unit ]
  U<TSQLExpressionItem> factor_primary(R& r) {
    U<TSQLExpressionItem> result = D().value_expression_primary(r.Child(P::kProd_value_expression_primary));
    // Without a unit the primary goes back unwrapped, so ordinary factors gain no extra node.
    if (!r.Decision()) return result;
    // a labeled duration: the primary, a space, the unit
    auto nodes = NewNode<TastNodeWithList>(C);
    nodes->Add(std::move(result));
    nodes->AddSpace(2);
    // The unit is a production of its own and needs its own reader; r has only handed out its
    // node.
    R u(FP, r.Child(P::kProd_duration_unit));
    u.Decision();
    // The spelling is looked up from the token's text, so "3 days" prints as "3 Days"; the
    // decision read above is not needed for it.
    nodes->AddKeyword(zqKeywordSpelling(u.Token().Text, nullptr, 0));
    u.Done();
    auto duration = NewNode<TSQLExpressionNodesList>(C);
    duration->SetNodes(std::move(nodes));
    return duration;
  }

  // A call, and its window where OVER follows.
  U<TSQLExpressionItem> value_expression_primary_function(R& r) {
    auto call = D().function_call(r.Child(P::kProd_function_call));
    // A call with no OVER keeps its own node class; a windowed one turns into a run of nodes.
    if (!r.Decision()) return call;
    return window_clause(std::move(call), r.Child(P::kProd_window_clause));
  }

  // OVER "(" [ PARTITION BY value_expression { "," value_expression } ] [ order_by_clause ] ")"
  // after a call: the call and the window as one run of nodes.
  U<TSQLExpressionItem> window_clause(U<TSQLExpressionItem> call, int n) {
    R r(FP, n);
    auto nodes = NewNode<TastNodeWithList>(C);
    nodes->Add(std::move(call));
    nodes->AddSpace(2);
    r.Token();
    nodes->AddKeyword("Over");
    nodes->AddSpace(2);
    r.Token();
    nodes->AddSymbol("(");
    // Kept for later: the space before ORDER BY is wanted only when PARTITION BY stands before it.
    // With "rank() over ()" both decisions are zero and the brackets stay empty.
    const bool partition = r.Decision();
    if (partition) {
      r.Token();
      r.Token();
      nodes->AddKeyword("Partition");
      nodes->AddSpace(2);
      nodes->AddKeyword("By");
      nodes->AddSpace(2);
      nodes->Add(D().value_expression(r.Child(P::kProd_value_expression)));
      while (r.Decision()) {
        r.Token();
        nodes->AddSymbol(",");
        nodes->AddSpace(2);
        nodes->Add(D().value_expression(r.Child(P::kProd_value_expression)));
      }
    }
    if (r.Decision()) {
      if (partition) nodes->AddSpace(2);
      // Unlike PARTITION BY above, these words are added without passing tokens: the tokens belong
      // to the order_by_clause child, whose node supplies the sort items after them.
      nodes->AddKeyword("Order");
      nodes->AddSpace(2);
      nodes->AddKeyword("By");
      nodes->AddSpace(2);
      nodes->Add(D().order_by_clause(r.Child(P::kProd_order_by_clause)));
    }
    r.Token();
    nodes->AddSymbol(")");
    r.Done();
    auto w = NewNode<TSQLExpressionNodesList>(C);
    w->SetNodes(std::move(nodes));
    return w;
  }

  // Literals of DB2's own labels; the registers are built-in words.
  U<TSQLExpressionConstant> literal_string(R& r) {
    auto c = NewNode<TSQLExpressionConstant>(C);
    c->AddString(character_string_literal(r.Child(P::kProd_character_string_literal)), false, 2);
    return c;
  }
  U<TSQLExpressionConstant> literal_current(R& r) {
    // CURRENT is one token, and the words after it are appended to the same constant, so "current
    // schema" becomes one constant of two words.
    auto c = BuiltinLiteral(r, "Current");
    current_register(r.Child(P::kProd_current_register), *c);
    return c;
  }
  // Steps over one token and stores the given word instead of its text, so the spelling does not
  // depend on the source: "user" becomes "User".
  U<TSQLExpressionConstant> BuiltinLiteral(R& r, const char* word) {
    r.Token();
    auto c = NewNode<TSQLExpressionConstant>(C);
    c->AddBuiltin(word, false, 2);
    return c;
  }
  // CLIENT and its second word.
  U<TSQLExpressionConstant> ClientLiteral(R& r, const char* word) {
    auto c = BuiltinLiteral(r, "Client");
    r.Token();
    // The second word is passed with true where the first has false, which puts a space between
    // them: "Client WrkStnName".
    c->AddBuiltin(word, true, 2);
    return c;
  }
  U<TSQLExpressionConstant> literal_client_acctng(R& r) { return ClientLiteral(r, "Acctng"); }
  U<TSQLExpressionConstant> literal_client_applname(R& r) { return ClientLiteral(r, "ApplName"); }
  U<TSQLExpressionConstant> literal_client_userid(R& r) { return ClientLiteral(r, "UserId"); }
  U<TSQLExpressionConstant> literal_client_wrkstnname(R& r) { return ClientLiteral(r, "WrkStnName"); }
  // The names with an underscore are single tokens, so "current_schema" prints as
  // "Current_Schema", while "current schema" goes through literal_current and keeps its space.
  U<TSQLExpressionConstant> literal_current_date(R& r) { return BuiltinLiteral(r, "Current_Date"); }
  U<TSQLExpressionConstant> literal_current_path(R& r) { return BuiltinLiteral(r, "Current_Path"); }
  U<TSQLExpressionConstant> literal_current_schema(R& r) { return BuiltinLiteral(r, "Current_Schema"); }
  U<TSQLExpressionConstant> literal_current_server(R& r) { return BuiltinLiteral(r, "Current_Server"); }
  U<TSQLExpressionConstant> literal_current_time(R& r) { return BuiltinLiteral(r, "Current_Time"); }
  U<TSQLExpressionConstant> literal_current_timestamp(R& r) { return BuiltinLiteral(r, "Current_TimeStamp"); }
  U<TSQLExpressionConstant> literal_current_timezone(R& r) { return BuiltinLiteral(r, "Current_TimeZone"); }
  U<TSQLExpressionConstant> literal_current_user(R& r) { return BuiltinLiteral(r, "Current_User"); }
  U<TSQLExpressionConstant> literal_session_user(R& r) { return BuiltinLiteral(r, "Session_User"); }
  U<TSQLExpressionConstant> literal_user(R& r) { return BuiltinLiteral(r, "User"); }
  U<TSQLExpressionConstant> literal_system_user(R& r) { return BuiltinLiteral(r, "System_User"); }

  // The words of a special register after CURRENT, each a built-in word after a space.
  void current_register(int n, TSQLExpressionConstant& c) {
    // Indexed directly by the recorded choice: the rows must match the alternatives of the
    // production in number and order, and a row must have as many words as its alternative has
    // tokens. Choice 4 is Date; choice 14 is the row of five words starting with Maintained.
    static const std::vector<std::vector<const char*>> kRegisters = {
        {"Client_Acctng"},
        {"Client_ApplName"},
        {"Client_UserId"},
        {"Client_WrkStnName"},
        {"Date"},
        {"DBPartitionNum"},
        {"Default", "Transform", "Group"},
        {"Degree"},
        {"Explain", "Mode"},
        {"Explain", "Snapshot"},
        {"Federated", "Asynchrony"},
        {"Implicit", "XMLParse", "Option"},
        {"Isolation"},
        {"Lock", "Timeout"},
        {"Maintained", "Table", "Types", "For", "Optimization"},
        {"Package", "Path"},
        {"Path"},
        {"Query", "Optimization"},
        {"Refresh", "Age"},
        {"Schema"},
        {"Server"},
        {"Time"},
        {"TimeStamp"},
        {"TimeZone"},
        {"User"}};
    R r(FP, n);
    for (const char* word : kRegisters[r.Decision()]) {
      r.Token();
      c.AddBuiltin(word, true, 2);
    }
    r.Done();
  }

  // ( | ALL | DISTINCT ) before the arguments.
  bool function_call_quantifier(R& r) {
    using A = P::Rule::function_call;
    // Of the three outcomes, ALL and DISTINCT have a word to pass. ALL is then dropped from the
    // tree: "count(all x)" ends as "Count(x)".
    const int quantifier = r.Decision();
    if (quantifier != A::no_quantifier) r.Token();
    return quantifier == A::distinct;
  }
  // An aggregate without arguments would print as "(*)": it stays the call it is; DISTINCT
  // on a function is kept.
  U<TSQLExpressionItem> function_call_result(U<TSQLQualifiedName> name, bool distinct, U<TSQLExpressionsList> args) {
    // Covers both a null list and an empty one, so "count(all)" does not become an aggregate.
    const bool hasArgs = args && args->GetCount() > 0;
    // The name is tested before it is moved into the new node. The aggregate node takes DISTINCT
    // itself, so this test comes before DISTINCT is looked at on its own.
    if (hasArgs && IsListedAggregate(*name)) return NewAggregate(std::move(name), distinct, std::move(args), true);
    if (!distinct) return NewFunction(std::move(name), std::move(args));
    // Reached with DISTINCT on a name that is not a listed aggregate, as in "upper(distinct x)"; a
    // plain call node would lose the word.
    auto f = NewNode<TDB2SQLExpressionFunctionDistinct>(C);
    f->SetFunctionName(std::move(name));
    f->SetArguments(std::move(args));
    return f;
  }

  // DB2's first standard type; the others are the family's.
  void data_type_double_precision(R& r, TastNodeWithList& toks) { TwoWords(r, toks, "Double", "Precision"); }
};
}  // namespace

// The builder lives for this one call, and the finished tree is handed to the caller through the
// unique_ptr. The parser must already have recognized the text, since node belongs to that
// recorded parse.
std::unique_ptr<TastNode> DB2Parser::BuildEntry(TzqParseEntry entry, int node) {
  return DB2TreeBuilder(*this).BuildEntry(entry, node);
}
