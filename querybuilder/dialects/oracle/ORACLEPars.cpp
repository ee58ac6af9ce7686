// Tree building of the Oracle dialect (the parser class ORACLEParser is generated from
// oracle.grammar, which extends sql92.grammar): the SQL-92 family's rules for what Oracle
// shares with it, and Oracle's own rules for the rest. The Oracle clauses of shared nodes go
// into the extenders the Oracle provider gives those nodes.
#include "ORACLEPars.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <typeinfo>

#include "zqMetadata.h"
#include "zqMetadataContainer.h"
#include "zqOracleNodes.h"
#include "zqOracleSynProvider.h"
#include "zqSQLContext.h"
#include "zqSQLTreeBuilder.h"

namespace {
// Turns the parser's record of a parse into tree nodes, one method for each production. The reader
// R goes through one parse node in grammar order: Decision gives the alternative taken, or whether
// an optional part is there, Token the next token, and Child the next sub-node of a production.
// Each method must therefore make exactly the reads its rule calls for, even when the value is not
// used, since a read left out shifts those after it. The base calls the hooks and methods of this
// class by their production names.
class ORACLETreeBuilder : public TzqSQLTreeBuilder<ORACLEParser, ORACLETreeBuilder> {
  using Base = TzqSQLTreeBuilder<ORACLEParser, ORACLETreeBuilder>;

 public:
  using Base::Base;

  // --- Statements and clauses ---

  // The productions oracle.grammar overrides that the family's rules read, with the hooks
  // below for Oracle's own parts.
  static constexpr bool ReadsWithFamilyRule(std::string_view production) {
    return zqOneOf(production, {"select_statement", "subquery_statement", "query_expression", "sort_specification",
                                "query_specification", "select_clause", "term", "factor", "data_type"});
  }

  // ( plain | with ) query_expression [ order_by_clause ] [ for_update_clause ]
  // [ restriction_clause ] [ ( ";" | "/" ) ]
  void select_statement_head(R& r, TSQLSelectStatement& st) {
    if (r.Decision() == P::Rule::select_statement::with) st.SetWithClause(with_clause(r.Child(P::kProd_with_clause)));
  }
  // Two independent options, read in grammar order. The extender is asked for only when a clause
  // is there, so a plain SELECT needs none.
  void select_statement_tail(R& r, TSQLSelectStatement& st) {
    if (r.Decision())
      Ext<ToraSQLSelectStatementExtender>(st).SetForUpdate(for_update_clause(r.Child(P::kProd_for_update_clause)));
    if (r.Decision())
      Ext<ToraSQLSelectStatementExtender>(st).SetRestriction(restriction_clause(r.Child(P::kProd_restriction_clause)));
  }
  void select_statement_end(R& r, TSQLSelectStatement&) {
    if (r.Decision()) {  // the terminator leaves nothing in the tree
      // The first decision said that a terminator is there, this one says which of the two. The
      // answer is not needed, but it has to be read before the token.
      r.Decision();
      r.Token();
    }
  }
  void subquery_statement_head(R& r, TSQLSubSelectStatement& st) {  // ( plain | with )
    if (r.Decision() == P::Rule::subquery_statement::with) st.SetWithClause(with_clause(r.Child(P::kProd_with_clause)));
  }
  // Reads the word WITH and then the items. The bodies of the items go through subquery_statement,
  // so a WITH clause can hold statements that have their own.
  U<TSQLWithClause> with_clause(int n) {
    TZQ_BUILDS(with_clause, "oracle");
    R r(FP, n);
    auto w = NewNode<TSQLWithClause>(C);
    r.Token();
    CommaList(r, *w, P::kProd_with_clause_item, [this](int c) { return with_clause_item(c); });
    r.Done();
    return w;
  }

  U<TSQLWithClauseItem> with_clause_item(int n) {  // identifier AS "(" subquery_statement ")"
    TZQ_BUILDS(with_clause_item, "oracle");
    R r(FP, n);
    auto item = NewNode<TSQLWithClauseItem>(C);
    item->SetName(identifier(r.Child(P::kProd_identifier)));
    // Two tokens stand between the name and the statement, AS and the opening bracket; the closing
    // one follows the statement.
    r.Token();
    r.Token();
    item->SetStatement(subquery_statement(r.Child(P::kProd_subquery_statement)));
    r.Token();
    r.Done();
    return item;
  }

  // Members joined by UNION [ ALL ], INTERSECT or MINUS, in one flat list.
  TzqSetOperator query_expression_operator(R& r) {
    using A = P::Rule::query_expression;
    const int op = r.Decision();
    r.Token();
    TzqSetOperator result{op == A::union_op ? "Union" : op == A::intersect ? "Intersect" : "Minus"};
    // The option ALL is read for UNION alone. Asking for it after INTERSECT or MINUS would take a
    // decision that belongs to what follows.
    if (op == A::union_op) result.All = OptionalAll(r);
    return result;
  }
  U<TSQLOrderByClause> order_by_clause(int n) {  // ORDER [ SIBLINGS ] BY items
    TZQ_BUILDS(order_by_clause, "oracle");
    R r(FP, n);
    auto ob = NewNode<TSQLOrderByClause>(C);
    r.Token();
    // SIBLINGS is kept as a flag on the clause, not as a node. analytic_clause reads the flag
    // again when it writes the words of a window's ordering.
    if (r.Decision()) {
      r.Token();
      ob->Siblings = true;
    }
    r.Token();
    CommaList(r, *ob, P::kProd_sort_specification, [this](int c) { return sort_specification(c); });
    r.Done();
    return ob;
  }

  void sort_specification_tail(R& r, TSQLOrderByItem& item) {  // [ NULLS ( FIRST | LAST ) ]
    NullsOrder<P::Rule::sort_specification::first>(r, item);
  }
  // Reads FOR UPDATE with its optional column list and wait mode. WaitMode is set to 1 for NOWAIT
  // and 2 for WAIT, and is left at its default when neither is written. FOR UPDATE OF a, b WAIT 5
  // gives two columns, WaitMode 2 and WaitSeconds 5.
  U<ToraSQLForUpdateClause> for_update_clause(int n) {
    TZQ_BUILDS(for_update_clause, "oracle");
    using A = P::Rule::for_update_clause;
    R r(FP, n);
    auto fu = NewNode<ToraSQLForUpdateClause>(C);
    r.Token();
    r.Token();
    if (r.Decision()) {
      r.Token();
      CommaList(r, *fu, P::kProd_column_reference, [this](int c) { return column_reference(c); });
    }
    // One decision for whether a wait mode is there, then a second for which one.
    if (r.Decision()) {
      if (r.Decision() == A::nowait) {
        r.Token();
        fu->WaitMode = 1;
      } else {
        r.Token();
        fu->WaitMode = 2;
        fu->WaitSeconds = WaitSeconds(r.Token());
      }
    }
    r.Done();
    return fu;
  }

  // WAIT takes seconds as a 32-bit integer; a larger count is a parse error at its token.
  static int32_t WaitSeconds(const TzqToken& t) {
    int32_t v = 0;
    const char* end = t.Text.data() + t.Text.size();
    // from_chars reports a number too large through ec, and stops at the first character that is
    // no digit. So 2147483647 passes, 2147483648 fails on ec, and a text with anything after the
    // digits fails because p is short of end.
    auto [p, ec] = std::from_chars(t.Text.data(), end, v);
    if (ec != std::errc() || p != end)
      throw EzqSQLError::CreateAt("Invalid SELECT statement.",
                                  "The WAIT time must be a whole number of seconds from 0 to 2147483647", t);
    return v;
  }

  // Restriction 0 is WITH READ ONLY, 1 is WITH CHECK OPTION. The clause is built the same way
  // after a statement and inside a bracketed FROM query; the callers differ only in the extender
  // they store it in.
  U<ToraSQLSubQueryRestrictionClause> restriction_clause(int n) {
    TZQ_BUILDS(restriction_clause, "oracle");
    using A = P::Rule::restriction_clause;
    R r(FP, n);
    auto rc = NewNode<ToraSQLSubQueryRestrictionClause>(C);
    r.Token();
    if (r.Decision() == A::read_only) {
      r.Token();
      r.Token();
      rc->Restriction = 0;
    } else {
      r.Token();
      r.Token();
      rc->Restriction = 1;
      // The optional CONSTRAINT takes a name or a condition, and both go into the same slot of the
      // node. Code that reads the slot has to look at the kind of node it finds.
      if (r.Decision()) {
        r.Token();
        if (r.Decision() == A::name)
          rc->SetConstraint(identifier(r.Child(P::kProd_identifier)));
        else
          rc->SetConstraint(search_condition(r.Child(P::kProd_search_condition)));
      }
    }
    r.Done();
    return rc;
  }

  // ( flat | hierarchical ) after WHERE; [ model_clause ] after HAVING.
  void query_specification_after_where(R& r, TSQLSubQuerySelectExpression& q) {
    // The decision is read for a flat query too, where it is the only trace of this part.
    if (r.Decision() == P::Rule::query_specification::hierarchical)
      Ext<ToraSQLSubQueryExtender>(q).SetHierarchical(
          hierarchical_query_clause(r.Child(P::kProd_hierarchical_query_clause)));
  }
  void query_specification_tail(R& r, TSQLSubQuerySelectExpression& q) {
    if (r.Decision()) Ext<ToraSQLSubQueryExtender>(q).SetModel(model_clause(r.Child(P::kProd_model_clause)));
  }
  // The decision d was already read by the caller, so it is not read again here. UNIQUE is the one
  // mode added; the others go to the base with the same reader, which still stands before the
  // word.
  U<TSQLSubQuerySelectMode> select_clause_mode(R& r, int d) {
    if (d != P::Rule::select_clause::unique) return TzqSQLTreeBuilder::select_clause_mode(r, d);
    r.Token();
    return NewNode<TSQLSubQuerySelectModeUnique>(C);
  }
  // Both orders of START WITH and CONNECT BY build the same node.
  U<ToraSQLHierarchicalQueryClause> hierarchical_query_clause(int n) {
    TZQ_BUILDS(hierarchical_query_clause, "oracle");
    using A = P::Rule::hierarchical_query_clause;
    R r(FP, n);
    auto h = NewNode<ToraSQLHierarchicalQueryClause>(C);
    // Reads CONNECT BY [ NOCYCLE ] and its condition. It is a lambda because the two branches
    // below need the same reads in different places.
    auto connectBy = [&] {
      r.Token();
      r.Token();
      if (r.Decision() == A::nocycle) {
        r.Token();
        h->NoCycle = true;
      }
      h->SetConnectBy(search_condition(r.Child(P::kProd_search_condition)));
    };
    auto startWith = [&] {
      r.Token();
      r.Token();
      h->SetStartWith(search_condition(r.Child(P::kProd_search_condition)));
    };
    // CONNECT BY without START WITH also arrives in this branch, with the inner decision saying
    // no. The other branch stands for START WITH written last, so there it is certain and has no
    // decision to read. The node does not record which order was written.
    if (r.Decision() == A::start_first) {
      if (r.Decision()) startWith();
      connectBy();
    } else {
      connectBy();
      startWith();
    }
    r.Done();
    return h;
  }

  // --- The MODEL clause ---

  U<ToraSQLModelClause> model_clause(int n) {
    TZQ_BUILDS(model_clause, "oracle");
    R r(FP, n);
    auto m = NewNode<ToraSQLModelClause>(C);
    r.Token();
    if (r.Decision()) m->SetCellReferenceOptions(cell_reference_options(r.Child(P::kProd_cell_reference_options)));
    if (r.Decision()) m->SetReturnRows(return_rows_clause(r.Child(P::kProd_return_rows_clause)));
    while (r.Decision()) m->Add(model_reference(r.Child(P::kProd_model_reference)));
    m->SetMainModel(model_main(r.Child(P::kProd_model_main)));
    r.Done();
    return m;
  }

  U<ToraSQLModelCellReferenceOptions> cell_reference_options(int n) {
    TZQ_BUILDS(cell_reference_options, "oracle");
    using A = P::Rule::cell_reference_options;
    R r(FP, n);
    auto o = NewNode<ToraSQLModelCellReferenceOptions>(C);
    // Both halves of the clause may be empty, and then the option keeps the node's default. IGNORE
    // NAV is stored as 1 and KEEP NAV as 2.
    const int nav = r.Decision();
    if (nav != A::no_nav) {
      r.Token();
      r.Token();
      o->NavOption = nav == A::ignore_nav ? 1 : 2;
    }
    // The two forms differ in length: UNIQUE DIMENSION is two tokens, UNIQUE SINGLE REFERENCE
    // three. The values stored are 1 and 2.
    const int unique = r.Decision();
    if (unique == A::unique_dimension) {
      r.Token();
      r.Token();
      o->UniqueOption = 1;
    } else if (unique == A::unique_single) {
      r.Token();
      r.Token();
      r.Token();
      o->UniqueOption = 2;
    }
    r.Done();
    return o;
  }

  U<ToraSQLModelReturnRowsClause> return_rows_clause(int n) {
    TZQ_BUILDS(return_rows_clause, "oracle");
    using A = P::Rule::return_rows_clause;
    R r(FP, n);
    auto rr = NewNode<ToraSQLModelReturnRowsClause>(C);
    r.Token();
    // RETURN ALL ROWS gives 0 and RETURN UPDATED ROWS gives 1. The decision is read before the
    // word it stands for, which is the next token.
    rr->RowsOption = r.Decision() == A::all ? 0 : 1;
    r.Token();
    r.Token();
    r.Done();
    return rr;
  }

  // Reads REFERENCE name ON ( statement ), then the columns and the optional cell options. The
  // column and option parts are the same productions as in the main model, so a change to either
  // method changes both.
  U<ToraSQLModelReference> model_reference(int n) {
    TZQ_BUILDS(model_reference, "oracle");
    R r(FP, n);
    auto ref = NewNode<ToraSQLModelReference>(C);
    r.Token();
    ref->SetReferenceName(identifier(r.Child(P::kProd_identifier)));
    r.Token();
    r.Token();
    ref->SetSubQuery(subquery_statement(r.Child(P::kProd_subquery_statement)));
    r.Token();
    ref->SetColumnClauses(model_column_clauses(r.Child(P::kProd_model_column_clauses)));
    if (r.Decision()) ref->SetCellReferenceOptions(cell_reference_options(r.Child(P::kProd_cell_reference_options)));
    r.Done();
    return ref;
  }

  U<ToraSQLModelMain> model_main(int n) {
    TZQ_BUILDS(model_main, "oracle");
    R r(FP, n);
    auto m = NewNode<ToraSQLModelMain>(C);
    // MAIN and the name come together: without the word the model stays unnamed.
    if (r.Decision()) {
      r.Token();
      m->SetMainName(identifier(r.Child(P::kProd_identifier)));
    }
    m->SetColumnClauses(model_column_clauses(r.Child(P::kProd_model_column_clauses)));
    if (r.Decision()) m->SetCellReferenceOptions(cell_reference_options(r.Child(P::kProd_cell_reference_options)));
    m->SetRulesClause(model_rules_clause(r.Child(P::kProd_model_rules_clause)));
    r.Done();
    return m;
  }

  U<ToraSQLModelColumnClauses> model_column_clauses(int n) {
    TZQ_BUILDS(model_column_clauses, "oracle");
    R r(FP, n);
    auto cc = NewNode<ToraSQLModelColumnClauses>(C);
    // The alias of the partition can only follow a partition clause, so its decision exists inside
    // this branch alone. Reading it outside would take a decision of another part.
    if (r.Decision()) {
      cc->SetQueryPartition(query_partition_clause(r.Child(P::kProd_query_partition_clause)));
      if (r.Decision()) cc->SetPartitionAlias(identifier(r.Child(P::kProd_identifier)));
    }
    // The words DIMENSION BY and the opening bracket. Between the two lists stand three tokens
    // again: the closing bracket, MEASURES and an opening bracket.
    r.Token();
    r.Token();
    r.Token();
    cc->SetDimensionBy(model_columns_list(r.Child(P::kProd_model_columns_list)));
    r.Token();
    r.Token();
    r.Token();
    cc->SetMeasures(model_columns_list(r.Child(P::kProd_model_columns_list)));
    r.Token();
    r.Done();
    return cc;
  }

  // ( nothing | UPDATE | UPSERT [ ALL ] ): 0, 1, 2 or 3.
  template <class A>
  static uint8_t RuleOption(R& r) {
    switch (r.Decision()) {
      case A::update:
        r.Token();
        return 1;
      case A::upsert:
        r.Token();
        if (!r.Decision()) return 2;
        r.Token();
        return 3;
      default:
        return 0;
    }
  }

  // Reads the rules in their written order: the update option, the ordering, ITERATE with its
  // UNTIL, and then the bracketed items. RuleOption here stands for the whole clause, while each
  // item carries one of its own.
  U<ToraSQLModelRulesClause> model_rules_clause(int n) {
    TZQ_BUILDS(model_rules_clause, "oracle");
    using A = P::Rule::model_rules_clause;
    R r(FP, n);
    auto rc = NewNode<ToraSQLModelRulesClause>(C);
    r.Token();
    rc->RuleOption = RuleOption<A>(r);
    if (r.Decision() == A::ordered) {
      // AUTOMATIC ORDER is stored as 1 and SEQUENTIAL ORDER as 2. The order keeps its default when
      // no ordering is written.
      rc->RuleOrder = r.Decision() == A::automatic ? 1 : 2;
      if (rc->RuleOrder == 2) r.Decision();  // SEQUENTAL or SEQUENTIAL
      r.Token();
      r.Token();
    }
    if (r.Decision()) {
      r.Token();
      r.Token();
      // The count is kept as the text of its token and not converted, so no range is checked here.
      // ITERATE (10) UNTIL (x > 5) gives the number 10 and the condition x > 5.
      rc->SetIterateCount(NewNode<TastTokenNumber>(C, r.Token().Text));
      r.Token();
      // UNTIL is nested in ITERATE: its decision is there to read only after an iteration count.
      if (r.Decision()) {
        r.Token();
        r.Token();
        rc->SetUntil(search_condition(r.Child(P::kProd_search_condition)));
        r.Token();
      }
    }
    r.Token();
    CommaList(r, *rc, P::kProd_model_rule_item, [this](int c) { return model_rule_item(c); });
    r.Token();
    r.Done();
    return rc;
  }

  U<ToraSQLModelRuleItem> model_rule_item(int n) {
    TZQ_BUILDS(model_rule_item, "oracle");
    using A = P::Rule::model_rule_item;
    R r(FP, n);
    auto item = NewNode<ToraSQLModelRuleItem>(C);
    item->RuleOption = RuleOption<A>(r);
    item->SetCellAssignment(model_cell_assignment(r.Child(P::kProd_model_cell_assignment)));
    // The ordering stands between the cell and the equals sign, so it is read before the token
    // that separates the two sides.
    if (r.Decision()) item->SetOrderBy(order_by_clause(r.Child(P::kProd_order_by_clause)));
    r.Token();
    item->SetValue(value_expression(r.Child(P::kProd_value_expression)));
    r.Done();
    return item;
  }

  // Reads a measure and its subscripts between square brackets. The measure goes through
  // column_reference, so it may be a qualified name.
  U<ToraSQLModelCellAssignment> model_cell_assignment(int n) {
    TZQ_BUILDS(model_cell_assignment, "oracle");
    R r(FP, n);
    auto ca = NewNode<ToraSQLModelCellAssignment>(C);
    ca->SetMeasureColumn(column_reference(r.Child(P::kProd_column_reference)));
    r.Token();
    CommaList(r, *ca, P::kProd_subscript, [this](int c) { return subscript(c); });
    r.Token();
    r.Done();
    return ca;
  }

  // The grammar has already chosen: a subscript such as year > 2000 arrives as a condition, a
  // plain 2000 as an expression. Both come back as the same base type, so the list of the cell
  // holds them side by side.
  U<TSQLExpressionItem> subscript(int n) {  // a condition or an expression
    TZQ_BUILDS(subscript, "oracle");
    using A = P::Rule::subscript;
    R r(FP, n);
    U<TSQLExpressionItem> e = r.Decision() == A::condition ? search_condition(r.Child(P::kProd_search_condition))
                                                           : value_expression(r.Child(P::kProd_value_expression));
    r.Done();
    return e;
  }

  // The PARTITION BY of a model, with a node of its own. The one inside OVER is written out word
  // by word in analytic_clause instead.
  U<ToraSQLQueryPartitionClause> query_partition_clause(int n) {
    TZQ_BUILDS(query_partition_clause, "oracle");
    R r(FP, n);
    auto qp = NewNode<ToraSQLQueryPartitionClause>(C);
    r.Token();
    r.Token();
    CommaList(r, *qp, P::kProd_value_expression, ValueExpression());
    r.Done();
    return qp;
  }

  // The brackets around the list belong to model_column_clauses, which reads them for both of its
  // lists; none are read here.
  U<ToraSQLModelColumnsList> model_columns_list(int n) {
    TZQ_BUILDS(model_columns_list, "oracle");
    R r(FP, n);
    auto list = NewNode<ToraSQLModelColumnsList>(C);
    CommaList(r, *list, P::kProd_model_column, [this](int c) { return model_column(c); });
    r.Done();
    return list;
  }

  U<ToraSQLModelColumn> model_column(int n) {  // value_expression [ [ AS ] alias_name ]
    TZQ_BUILDS(model_column, "oracle");
    R r(FP, n);
    auto mc = NewNode<ToraSQLModelColumn>(C);
    mc->SetExpression(value_expression(r.Child(P::kProd_value_expression)));
    if (r.Decision()) {
      auto alias = NewNode<TSQLAliasExpressionAlias>(C);
      // Whether AS was written is kept with the alias, so sales AS s and sales s give the same
      // name but differ in AsWritten.
      if (r.Decision()) {
        r.Token();
        alias->AsWritten = true;
      }
      alias_name(r.Child(P::kProd_alias_name), *alias);
      mc->SetAlias(std::move(alias));
    }
    r.Done();
    return mc;
  }

  // --- Names and FROM sources ---

  // { identifier "." } identifier [ "@" link ]: parts last part first.
  U<TSQLDatabaseObject> object_name(int n) {
    TZQ_BUILDS(object_name, "oracle");
    R r(FP, n);
    auto name = NewNode<TSQLDatabaseObject>(C);
    NameParts(r, *name);
    r.Done();
    return name;
  }

  // Besides the dotted form there is one that gives a link alone. It leaves a name with no parts,
  // so callers must not count on a first part being there; PlainName returns null for it.
  U<TSQLQualifiedName> qualified_name(int n) {
    TZQ_BUILDS(qualified_name, "oracle");
    using A = P::Rule::qualified_name;
    R r(FP, n);
    auto name = NewNode<TSQLQualifiedName>(C);
    if (r.Decision() == A::parts) {
      NameParts(r, *name);
    } else {
      r.Token();
      name->SetDatabaseLink(identifier(r.Child(P::kProd_identifier)));
    }
    r.Done();
    return name;
  }

  // Each yes of the loop's decision stands for an identifier and its dot; the last identifier has
  // no dot and is read after the loop. For scott.emp@remote the loop takes scott and stops, emp is
  // read next, and the following decision leads to the link remote.
  void NameParts(R& r, TSQLQualifiedName& name) {
    while (r.Decision()) {
      name.AppendPart(identifier(r.Child(P::kProd_identifier)));
      r.Token();
    }
    name.AppendPart(identifier(r.Child(P::kProd_identifier)));
    if (r.Decision()) {
      r.Token();
      name.SetDatabaseLink(identifier(r.Child(P::kProd_identifier)));
    }
  }

  // { identifier "." } ( identifier | ROWNUM ) [ "@" link ] [ "(" "+" ")" ]
  U<TSQLObjectColumn> column_reference(int n) {
    TZQ_BUILDS(column_reference, "oracle");
    using A = P::Rule::column_reference;
    R r(FP, n);
    auto col = NewNode<TSQLObjectColumn>(C);
    while (r.Decision()) {
      col->AppendPart(identifier(r.Child(P::kProd_identifier)));
      r.Token();
    }
    if (r.Decision() == A::name) {
      col->AppendPart(identifier(r.Child(P::kProd_identifier)));
    } else {
      r.Token();
      // Stored as a keyword token with one fixed spelling, whatever the case it was written in, so
      // it is not taken for a column that has this name.
      col->AppendPart(NewNode<TastTokenKeyword>(C, "RowNum"));
    }
    if (r.Decision()) {
      r.Token();
      col->SetDatabaseLink(identifier(r.Child(P::kProd_identifier)));
    }
    // The outer join mark (+) is three tokens, kept as one flag on the column.
    if (r.Decision()) {
      r.Token();
      r.Token();
      r.Token();
      col->OuterJoinMark = true;
    }
    r.Done();
    return col;
  }

  // A bracketed list of sources becomes a group that the list method fills in place. No alias is
  // read here.
  U<TSQLFromSource> table_reference_group(R& r) {  // "(" table_reference_list ")"
    r.Token();
    auto g = NewNode<TSQLFromGroup>(C);
    table_reference_list(r.Child(P::kProd_table_reference_list), *g);
    r.Token();
    return g;
  }
  // The alias follows the body whatever kind of source that is, so it is set here once and
  // from_source_body does not deal with it.
  U<TSQLFromSource> table_reference_source(R& r) {  // from_source_body [ correlation_name ]
    U<TSQLFromSource> src = from_source_body(r.Child(P::kProd_from_source_body));
    if (r.Decision()) src->SetAlias(correlation_name(r.Child(P::kProd_correlation_name)));
    return src;
  }

  // Builds a different node for each kind of source and returns them all as TSQLFromSource. A new
  // kind needs its own case before the default, which takes whatever is left to be a bracketed
  // sub-query.
  U<TSQLFromSource> from_source_body(int n) {
    TZQ_BUILDS(from_source_body, "oracle");
    using A = P::Rule::from_source_body;
    R r(FP, n);
    U<TSQLFromSource> result;
    switch (r.Decision()) {
      case A::function: {
        auto f = NewNode<TSQLFromFunction>(C);
        f->SetFunctionName(object_name(r.Child(P::kProd_object_name)));
        r.Token();
        f->SetArguments(argument_list(r.Child(P::kProd_argument_list)));
        r.Token();
        result = std::move(f);
        break;
      }
      case A::only: {
        r.Token();
        r.Token();
        auto o = NewNode<ToraSQLFromObjectOnly>(C);
        o->SetObjectName(object_name(r.Child(P::kProd_object_name)));
        // The closing bracket of ONLY ( name ) comes before the partition and the sample, so these
        // are read outside it.
        r.Token();
        PartitionAndSample(r, *o);
        result = std::move(o);
        break;
      }
      case A::object: {
        auto o = NewNode<TSQLFromObject>(C);
        o->SetObjectName(object_name(r.Child(P::kProd_object_name)));
        PartitionAndSample(r, *o);
        result = std::move(o);
        break;
      }
      case A::collection: {
        // The word TABLE and the opening bracket. What follows is any value expression, not a
        // name.
        r.Token();
        r.Token();
        auto c = NewNode<ToraSQLFromCollection>(C);
        c->SetCollectionExpression(value_expression(r.Child(P::kProd_value_expression)));
        r.Token();
        result = std::move(c);
        break;
      }
      default: {  // "(" subquery_statement [ restriction_clause ] ")"
        r.Token();
        auto q = NewNode<TSQLFromQuery>(C);
        q->SetStatement(subquery_statement(r.Child(P::kProd_subquery_statement)));
        // The restriction stands inside the brackets, so it has to be read before the closing
        // token. It goes to the extender of the FROM query, not to that of the statement.
        if (r.Decision())
          Ext<ToraSQLFromQueryExtender>(*q).SetRestriction(restriction_clause(r.Child(P::kProd_restriction_clause)));
        r.Token();
        result = std::move(q);
        break;
      }
    }
    r.Done();
    return result;
  }

  // Shared by plain objects and ONLY objects. The partition comes before the sample, and each has
  // its own decision, so either may be there without the other.
  void PartitionAndSample(R& r, TSQLFromObject& o) {
    if (r.Decision())
      Ext<ToraSQLFromObjectExtender>(o).SetPartition(partition_clause(r.Child(P::kProd_partition_clause)));
    if (r.Decision()) Ext<ToraSQLFromObjectExtender>(o).SetSample(sample_clause(r.Child(P::kProd_sample_clause)));
  }

  U<ToraSQLPartitionClause> partition_clause(int n) {
    TZQ_BUILDS(partition_clause, "oracle");
    R r(FP, n);
    auto pc = NewNode<ToraSQLPartitionClause>(C);
    // The number of the alternative is stored as it is, so the order of the alternatives in the
    // grammar decides the values. Changing that order would change the meaning of PartitionKind.
    pc->PartitionKind = static_cast<uint8_t>(r.Decision());
    r.Token();
    r.Token();
    pc->SetPartitionName(identifier(r.Child(P::kProd_identifier)));
    r.Token();
    r.Done();
    return pc;
  }

  U<ToraSQLSampleClause> sample_clause(int n) {
    TZQ_BUILDS(sample_clause, "oracle");
    using A = P::Rule::sample_clause;
    R r(FP, n);
    auto sc = NewNode<ToraSQLSampleClause>(C);
    r.Token();
    if (r.Decision()) {
      r.Token();
      sc->Block = true;
    }
    r.Token();
    // The decision only tells how the number was scanned. The text of the token is taken either
    // way, so the percentage keeps the digits that were written; the seed below is read alike.
    r.Decision();
    sc->SamplePercent = r.Token().Text;
    r.Token();
    if (r.Decision() == A::seed) {
      r.Token();
      r.Token();
      r.Decision();
      sc->Seed = r.Token().Text;
      r.Token();
    }
    r.Done();
    return sc;
  }

  // --- Predicates ---

  U<TSQLExpressionItem> boolean_primary(int n) {
    TZQ_BUILDS(boolean_primary, "oracle");
    using A = P::Rule::boolean_primary;
    R r(FP, n);
    U<TSQLExpressionItem> result;
    const int d = r.Decision();
    if (d == A::bracketed) {
      r.Token();
      auto inner = search_condition(r.Child(P::kProd_search_condition));
      r.Token();
      result = NewNode<TSQLExpressionBrackets>(C, std::move(inner));
    } else if (d == A::exists) {
      r.Token();
      r.Token();
      auto ex = NewNode<TSQLExpressionExists>(C);
      ex->SetStatement(subquery_statement(r.Child(P::kProd_subquery_statement)));
      r.Token();
      result = std::move(ex);
    } else {
      // A predicate may come without an operand of its own. Then left stays null and is passed on
      // as null, so Predicate and the nodes it builds must accept that.
      U<TSQLExpressionItem> left;
      if (r.Decision() == A::operand) left = value_expression(r.Child(P::kProd_value_expression));
      result = Predicate(r, std::move(left));
    }
    r.Done();
    return result;
  }

  // Reads on in the node of boolean_primary with the caller's reader, which is why it opens no
  // reader and calls no Done. It takes over the left operand and moves it into exactly one node,
  // chosen by the decision.
  U<TSQLExpressionItem> Predicate(R& r, U<TSQLExpressionItem> left) {
    using A = P::Rule::boolean_primary;
    switch (r.Decision()) {
      // A test against TRUE or FALSE becomes an ordinary binary node with the operator = and a
      // constant on the right, so it needs no node type of its own. Alternative 0 is True.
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
        auto op = comp_op(r.Child(P::kProd_comp_op));
        // For a quantified comparison the operand and the operator are already read, so both are
        // handed to the method that builds the right side.
        if (r.Decision() == A::quantified)
          return quantified_subquery(r.Child(P::kProd_quantified_subquery), std::move(left), std::move(op));
        auto right = value_expression(r.Child(P::kProd_value_expression));
        return NewNode<TSQLExpressionOperatorBinary>(C, std::move(left), std::move(op), std::move(right));
      }
      case A::is_null:
        return IsWord<TSQLExpressionIsNull>(r, std::move(left));
      case A::is_nan:
        return IsWord<TSQLExpressionIsNaN>(r, std::move(left));
      case A::is_empty:
        return IsWord<TSQLExpressionIsEmpty>(r, std::move(left));
      // The NOT stands between IS and OF, and the optional TYPE after OF. TypeKeyword records
      // whether TYPE was written.
      case A::is_of_type: {  // IS [ NOT ] OF [ TYPE ] "(" items ")"
        r.Token();
        auto is = WithLeft<TSQLExpressionIsOfType>(std::move(left));
        is->Negated = OptionalNot(r);
        r.Token();
        if (r.Decision()) {
          r.Token();
          is->TypeKeyword = true;
        }
        r.Token();
        auto types = NewNode<TastNodeWithList>(C);
        CommaList(r, *types, P::kProd_is_of_type_item, [this](int c) { return is_of_type_item(c); });
        r.Token();
        is->SetTypes(std::move(types));
        return is;
      }
      case A::like:
        return LikePredicate(r, std::move(left), ValueOperand(r));
      case A::between:
        return BetweenPredicate(r, std::move(left), ValueOperand(r));
      default: {  // [ NOT ] IN "(" ( sub-query | values ) ")"
        // NOT comes before IN, but which node to build is known only after the bracket. The flag
        // is held here until then and set on either node.
        const bool negated = OptionalNot(r);
        r.Token();
        r.Token();
        U<TSQLExpressionItem> in;
        if (r.Decision() == A::subquery) {
          auto sq = WithLeft<TSQLExpressionInSubQuery>(std::move(left));
          sq->SetStatement(subquery_statement(r.Child(P::kProd_subquery_statement)));
          sq->Negated = negated;
          in = std::move(sq);
        } else {
          auto set = WithLeft<TSQLExpressionInSet>(std::move(left));
          set->SetValues(value_expression_list(r.Child(P::kProd_value_expression_list)));
          set->Negated = negated;
          in = std::move(set);
        }
        r.Token();
        return in;
      }
    }
  }

  // T picks the node for the word tested: NULL, NAN or EMPTY. The word itself is read and dropped,
  // since the type already says it; x IS NOT NAN gives a TSQLExpressionIsNaN with Negated set.
  template <class T>
  U<TSQLExpressionItem> IsWord(R& r, U<TSQLExpressionItem> left) {  // IS [ NOT ] word
    r.Token();
    auto is = WithLeft<T>(std::move(left));
    is->Negated = OptionalNot(r);
    r.Token();
    return is;
  }

  // ( ALL | SOME | ANY ) "(" ( sub-query | values ) ")": the quantifier 0, 1 or 2.
  U<TSQLExpressionItem> quantified_subquery(int n, U<TSQLExpressionItem> left, U<TSQLOperator> op) {
    TZQ_BUILDS(quantified_subquery, "oracle");
    using A = P::Rule::quantified_subquery;
    R r(FP, n);
    const int q = r.Decision();
    r.Token();
    r.Token();
    // Held by the common base, so that the operator, the left operand and the quantifier are set
    // once for both forms. For a > ANY (1, 2) it is the node with a value list and Quantifier 2.
    U<TSQLExpressionCompWithSet> cs;
    if (r.Decision() == A::subquery) {
      auto sq = NewNode<TSQLExpressionCompWithSubQuery>(C);
      sq->SetStatement(subquery_statement(r.Child(P::kProd_subquery_statement)));
      cs = std::move(sq);
    } else {
      auto set = NewNode<TSQLExpressionCompWithSetSetOfExpressions>(C);
      set->SetValues(value_expression_list(r.Child(P::kProd_value_expression_list)));
      cs = std::move(set);
    }
    r.Token();
    cs->SetOperator(std::move(op));
    cs->SetExpression(std::move(left));
    // The number of the alternative is stored directly, so the values follow the order of the
    // words in the grammar.
    cs->Quantifier = static_cast<uint8_t>(q);
    r.Done();
    return cs;
  }

  // The item is a run of tokens and not a node type of its own: ONLY, when written, is put before
  // the tokens of the type.
  U<TastNodeWithList> is_of_type_item(int n) {  // [ ONLY ] data_type
    TZQ_BUILDS(is_of_type_item, "oracle");
    R r(FP, n);
    auto item = NewNode<TastNodeWithList>(C);
    if (r.Decision()) {
      r.Token();
      item->AddKeyword("Only");
      item->AddSpace(2);
    }
    item->Add(data_type(r.Child(P::kProd_data_type)));
    r.Done();
    return item;
  }

  // --- Expressions ---

  U<TSQLExpressionItem> value_expression_primary_row_value(R& r) {
    return row_value_constructor(r.Child(P::kProd_row_value_constructor));
  }
  // A call, and its window where OVER follows.
  U<TSQLExpressionItem> value_expression_primary_function(R& r) {
    auto call = function_call(r.Child(P::kProd_function_call));
    // Without OVER the call is returned as it is. With it the call is moved into the run that
    // analytic_clause builds, and the result is no longer a function or aggregate node itself.
    if (!r.Decision()) return call;
    return analytic_clause(std::move(call), r.Child(P::kProd_analytic_clause));
  }
  U<TSQLExpressionItem> value_expression_primary_extract(R& r) {
    return extract_expression(r.Child(P::kProd_extract_expression));
  }
  // "?", ":" or "&", alone or with a name (":p1" names p1; a quoted name keeps its quotes).
  U<TSQLExpressionItem> Parameter(R& r, const char* marker) {
    // The scanner gives the marker and the name in one token, so they are split here and not read
    // one by one. The text ":p1" has three characters and gives the name p1; a lone "?" has one
    // and gives no name.
    const std::string text(r.Token().Text);
    auto p = NewNode<TSQLExpressionParameter>(C);
    p->SetMarker(NewNode<TastTokenSymbol>(C, marker));
    if (text.size() >= 2) p->SetParameterName(NewNode<TastToken>(C, text.substr(1)));
    return p;
  }
  U<TSQLExpressionItem> value_expression_primary_question_parameter(R& r) { return Parameter(r, "?"); }
  U<TSQLExpressionItem> value_expression_primary_colon_parameter(R& r) { return Parameter(r, ":"); }
  U<TSQLExpressionItem> value_expression_primary_ampersand_parameter(R& r) { return Parameter(r, "&"); }
  // PRIOR and its operand become one run of nodes, wrapped so that it can stand wherever an
  // expression can. In PRIOR empno = mgr the wrapped part is a single operand to whatever encloses
  // it.
  U<TSQLExpressionItem> value_expression_primary_prior(R& r) {  // PRIOR value_expression
    r.Token();
    auto list = NewNode<TastNodeWithList>(C);
    list->AddBuiltin("Prior");
    list->AddSpace(2);
    list->Add(value_expression(r.Child(P::kProd_value_expression)));
    auto nodes = NewNode<TSQLExpressionNodesList>(C);
    nodes->SetNodes(std::move(list));
    return nodes;
  }

  // "(" e "," e { "," e } ")": a row value of two or more expressions.
  U<TSQLExpressionItem> row_value_constructor(int n) {
    TZQ_BUILDS(row_value_constructor, "oracle");
    R r(FP, n);
    auto list = NewNode<TSQLExpressionsList>(C);
    r.Token();
    // The first expression and its comma are read by hand and CommaList takes the rest, following
    // the rule that a row has two or more. For (a, b, c) that is a here, then b and c.
    list->Add(value_expression(r.Child(P::kProd_value_expression)));
    r.Token();
    CommaList(r, *list, P::kProd_value_expression, ValueExpression());
    r.Token();
    auto row = NewNode<TSQLExpressionExpressionsList>(C);
    row->SetExpressions(std::move(list));
    r.Done();
    return row;
  }

  U<TSQLExpressionItem> literal(int n) {
    TZQ_BUILDS(literal, "oracle");
    using A = P::Rule::literal;
    R r(FP, n);
    auto c = NewNode<TSQLExpressionConstant>(C);
    switch (r.Decision()) {
      case A::integer:
      case A::real:
      case A::hex:
        // Numbers are kept as the text that was written, hexadecimal ones too. Nothing is
        // converted, so no digits are lost.
        c->AddNumber(std::string(r.Token().Text));
        break;
      case A::null:
        r.Token();
        c->AddKeyword("Null");
        break;
      case A::string: {
        // The string is a production of its own, so it needs its own reader, closed before the
        // outer one goes on.
        R lit(FP, r.Child(P::kProd_character_string_literal));
        c->AddString(std::string(lit.Token().Text));
        lit.Done();
        break;
      }
      case A::odbc:
        c->AddString(std::string(r.Token().Text));
        break;
      case A::interval:
        interval_literal(r.Child(P::kProd_interval_literal), *c);
        break;
      case A::level:
        r.Token();
        c->AddBuiltin("Level");
        break;
      default: {  // SYSDATE, UID, USER, ROWID
        // The token's text picks its spelling from this table. The 4 in the call is the length of
        // the table and has to follow it, and a word the grammar adds to this alternative needs an
        // entry here.
        static const char* const kFixed[] = {"SysDate", "UId", "User", "RowId"};
        c->AddKeyword(zqKeywordSpelling(r.Token().Text, kFixed, 4));
        break;
      }
    }
    r.Done();
    return c;
  }

  // INTERVAL [ "+" | "-" ] string qualifier, into the constant.
  void interval_literal(int n, TSQLExpressionConstant& c) {
    TZQ_BUILDS(interval_literal, "oracle");
    using A = P::Rule::interval_literal;
    R r(FP, n);
    r.Token();
    c.AddKeyword("Interval");
    c.AddSpace(2);
    // The sign takes two decisions: whether there is one, and which. Nothing is added when it is
    // left out.
    if (r.Decision()) {
      const int sign = r.Decision();
      r.Token();
      c.AddSymbol(sign == A::plus ? "+" : "-");
    }
    {
      R lit(FP, r.Child(P::kProd_character_string_literal));
      c.AddString(std::string(lit.Token().Text));
      lit.Done();
    }
    c.AddSpace(2);
    auto fields = NewNode<TastNodeWithList>(C);
    interval_qualifier(r.Child(P::kProd_interval_qualifier), *fields);
    c.Add(std::move(fields));
    r.Done();
  }

  // Writes into the list it is given. A range such as DAY TO SECOND is the start field, the word
  // To between spaces and the end field; a single field is just that one.
  void interval_qualifier(int n, TastNodeWithList& toks) {
    TZQ_BUILDS(interval_qualifier, "oracle");
    using A = P::Rule::interval_qualifier;
    R r(FP, n);
    if (r.Decision() == A::range) {
      start_field(r.Child(P::kProd_start_field), toks);
      r.Token();
      toks.AddSpace(2);
      toks.AddKeyword("To");
      toks.AddSpace(2);
      end_field(r.Child(P::kProd_end_field), toks);
    } else {
      single_datetime_field(r.Child(P::kProd_single_datetime_field), toks);
    }
    r.Done();
  }

  // Is the name one the pack stores as an aggregate of the metadata container?
  bool IsCustomAggregateName(const TSQLQualifiedName& name) const {
    auto* ctx = dynamic_cast<TzqSQLContext*>(C);
    if (!ctx || !ctx->MetadataContainer()) return false;
    TzqMetadataQualifiedNamesList& custom = ctx->MetadataContainer()->CustomAggregateFunctions();
    return custom.GetCount() > 0 && custom.IndexOf(name) >= 0;
  }

  // An aggregate's argument: one expression, or the whole list printed without brackets.
  U<TSQLExpressionItem> AggregateArguments(U<TSQLExpressionsList> args) {
    if (!args || args->GetCount() == 0) return nullptr;
    if (args->GetCount() == 1)
      return U<TSQLExpressionItem>(static_cast<TSQLExpressionItem*>(args->ExtractAt(0).release()));
    auto nodes = NewNode<TSQLExpressionNodesList>(C);
    nodes->SetNodes(std::move(args));
    return nodes;
  }

  // Is the name an aggregate? The name is given the spelling of the list that knows it. For a
  // name of one identifier and Oracle's own provider the lists are searched by their folded
  // texts, as the context compares names, without making them.
  bool AggregateName(TSQLQualifiedName& name) {
    if (!C) return false;
    const TastTokenIdentifier* id = PlainName(name);
    auto* oracle = dynamic_cast<const TzqOracleSyntaxProvider*>(C->SyntaxProvider());
    // The exact type is compared on purpose: a provider derived from Oracle's may have other
    // lists, and must go the general way through the context.
    if (id && oracle && typeid(*oracle) == typeid(TzqOracleSyntaxProvider)) {
      if (const char* spelling = oracle->AggregateSpelling(C->FoldIdentifier(*id))) {
        name.Clear();
        name.AppendIdentifier(spelling, false);
        return true;
      }
      // The built-in aggregates are ruled out by now, so only those of the container are left to
      // try. A match goes on to the common end, where the context gives the name its spelling.
      if (!IsCustomAggregateName(name)) return false;
    } else if (!C->IsAggregateName(name) && !C->IsAggregateNameWithoutDistinct(name) && !IsCustomAggregateName(name)) {
      return false;
    }
    C->FixupAggregateName(name);
    return true;
  }

  // A built-in function name gets its stored spelling (a name of one identifier compares with
  // a built-in name without regard to case).
  void BuiltinName(TSQLQualifiedName& name) {
    const TastTokenIdentifier* id = PlainName(name);
    if (!C || !id) return;
    auto* oracle = dynamic_cast<const TzqOracleSyntaxProvider*>(C->SyntaxProvider());
    if (oracle && typeid(*oracle) == typeid(TzqOracleSyntaxProvider)) {
      if (const char* spelling = OracleBuiltinFunctionSpelling(std::string(id->Text()))) {
        name.Clear();
        name.AddBuiltin(spelling);
      }
      // Returns whether or not a spelling was found, since the exact Oracle provider has just
      // answered for the list; the context is asked for other providers.
      return;
    }
    C->FixupBuiltinFunctionName(name);
  }

  // Gives the identifier of a name that is nothing else. The result is null for several parts, for
  // a database link, and for a single part that is not an identifier token. The pointer belongs to
  // the name and ends with it, so it must not be used after Clear.
  static const TastTokenIdentifier* PlainName(const TSQLQualifiedName& name) {
    if (name.PartCount() != 1 || name.DatabaseLink()) return nullptr;
    return dynamic_cast<const TastTokenIdentifier*>(name.Part(0));
  }

  // ( builtin | named ) "(" ( "*" | [ ALL | DISTINCT ] arguments ) ")"
  U<TSQLExpressionItem> function_call(int n) {
    TZQ_BUILDS(function_call, "sql92");
    using A = P::Rule::function_call;
    R r(FP, n);
    const bool builtin = r.Decision() == A::builtin;
    U<TSQLQualifiedName> name = builtin ? builtin_function_name(r.Child(P::kProd_builtin_function_name))
                                        : qualified_name(r.Child(P::kProd_qualified_name));
    r.Token();
    U<TSQLExpressionItem> result;
    // The star form is an aggregate whose argument is left unset, which prints as name(*).
    if (r.Decision() == A::star) {
      r.Token();
      auto agg = NewNode<TSQLExpressionAggregate>(C);
      agg->SetFunctionName(std::move(name));
      result = std::move(agg);
    } else {
      bool distinct = false;
      // First whether a word was written, then which. ALL is read and dropped, as it means the
      // same as no word, so COUNT(ALL a) ends with DistinctMode 0.
      if (r.Decision()) {
        distinct = r.Decision() == A::distinct;
        r.Token();
      }
      auto args = argument_list(r.Child(P::kProd_argument_list));
      // An aggregate without arguments would print as name(*): RANK() stays a call. DISTINCT
      // makes any other call an aggregate, spelled as written (wm_concat(DISTINCT a), a
      // user-defined aggregate): without the word the server would return other rows.
      const bool hasArgs = args && args->GetCount() > 0;
      // AggregateName may respell the name, so it has to run before the name is moved into a node.
      // Without an argument list it is not called at all, and the name goes on untouched.
      const bool aggregate = args && AggregateName(*name);
      if (!aggregate && distinct && hasArgs && !builtin) BuiltinName(*name);
      if (aggregate || (distinct && hasArgs)) {
        auto agg = NewNode<TSQLExpressionAggregate>(C);
        agg->SetFunctionName(std::move(name));
        agg->DistinctMode = distinct ? 1 : 0;
        agg->SetArgument(AggregateArguments(std::move(args)));
        result = std::move(agg);
      } else {
        if (!builtin) BuiltinName(*name);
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

  // OVER "(" [ PARTITION BY ... ] [ ORDER BY ... [ ROWS | RANGE window ] ] ")" after a call:
  // the call and the window as one run of nodes.
  U<TSQLExpressionItem> analytic_clause(U<TSQLExpressionItem> call, int n) {
    TZQ_BUILDS(analytic_clause, "oracle");
    using A = P::Rule::analytic_clause;
    R r(FP, n);
    auto list = NewNode<TastNodeWithList>(C);
    list->Add(std::move(call));
    list->AddSpace(2);
    r.Token();
    list->AddKeyword("Over");
    list->AddSpace(2);
    r.Token();
    list->AddSymbolToken("(");
    // Remembers whether something stands before the ordering: a space is put in front of Order
    // only then, and none directly after the bracket.
    bool partition = false;
    if (r.Decision()) {
      r.Token();
      r.Token();
      list->AddKeyword("Partition");
      list->AddSpace(2);
      list->AddKeyword("By");
      list->AddSpace(2);
      list->Add(value_expression(r.Child(P::kProd_value_expression)));
      // Read by hand and not with CommaList, because the commas and spaces go into the same run as
      // the expressions.
      while (r.Decision()) {
        r.Token();
        list->AddSymbolToken(",");
        list->AddSpace(2);
        list->Add(value_expression(r.Child(P::kProd_value_expression)));
      }
      partition = true;
    }
    if (r.Decision()) {
      // order_by_clause has consumed the words ORDER, SIBLINGS and BY, so they are written again
      // here in front of its node. The Siblings flag has to be looked at before the node is moved
      // into the run.
      auto ob = order_by_clause(r.Child(P::kProd_order_by_clause));
      if (partition) list->AddSpace(2);
      list->AddKeyword("Order");
      list->AddSpace(2);
      if (ob->Siblings) {
        list->AddKeyword("Siblings");
        list->AddSpace(2);
      }
      list->AddKeyword("By");
      list->AddSpace(2);
      list->Add(std::move(ob));
      // A frame is nested in the ordering: without ORDER BY there is no decision for it to read.
      if (r.Decision()) {
        const int unit = r.Decision();
        r.Token();
        list->AddSpace(2);
        list->AddKeyword(unit == A::rows ? "Rows" : "Range");
        list->AddSpace(2);
        // BETWEEN has two bounds with AND between them; the short form has one. ROWS BETWEEN 1
        // PRECEDING AND CURRENT ROW calls window_frame_bound twice, once for each side.
        if (r.Decision() == A::between) {
          r.Token();
          list->AddKeyword("Between");
          list->AddSpace(2);
          list->Add(window_frame_bound(r.Child(P::kProd_window_frame_bound)));
          list->AddSpace(2);
          r.Token();
          list->AddKeyword("And");
          list->AddSpace(2);
          list->Add(window_frame_bound(r.Child(P::kProd_window_frame_bound)));
        } else {
          list->Add(window_frame_bound(r.Child(P::kProd_window_frame_bound)));
        }
      }
    }
    r.Token();
    list->AddSymbolToken(")");
    auto nodes = NewNode<TSQLExpressionNodesList>(C);
    nodes->SetNodes(std::move(list));
    r.Done();
    return nodes;
  }

  // CURRENT ROW is complete in itself. The other bounds are UNBOUNDED or an expression, followed
  // by a side: for 1 PRECEDING the expression is 1 and the side is read after it.
  U<TastNodeWithList> window_frame_bound(int n) {
    TZQ_BUILDS(window_frame_bound, "oracle");
    using A = P::Rule::window_frame_bound;
    R r(FP, n);
    auto b = NewNode<TastNodeWithList>(C);
    if (r.Decision() == A::current_row) {
      r.Token();
      r.Token();
      b->AddKeyword("Current");
      b->AddSpace(2);
      b->AddKeyword("Row");
    } else {
      if (r.Decision() == A::unbounded) {
        r.Token();
        b->AddKeyword("Unbounded");
      } else {
        b->Add(value_expression(r.Child(P::kProd_value_expression)));
      }
      b->AddSpace(2);
      const int side = r.Decision();
      r.Token();
      b->AddKeyword(side == A::preceding ? "Preceding" : "Following");
    }
    r.Done();
    return b;
  }

  // --- Data types ---

  // "(" IntegerNumber [ BYTE | CHAR ] ")" of VARCHAR2 and CHAR.
  void CharLength(R& r, TastNodeWithList& toks) {
    using A = P::Rule::data_type;
    r.Token();
    toks.AddSymbolToken("(");
    toks.AddNumber(std::string(r.Token().Text));
    if (r.Decision()) {
      const int unit = r.Decision();
      r.Token();
      toks.AddKeyword(unit == A::byte ? "Byte" : "Char", true, 2);
    }
    r.Token();
    toks.AddSymbolToken(")");
  }

  // The standard types of Oracle's own labels, printed as Oracle writes them; the SQL-92
  // ones (simple, character, decimal, interval) are the family's but for those below.
  void data_type_varchar2(R& r, TastNodeWithList& toks) {
    TypeKeyword(r, toks, "VarChar2");
    CharLength(r, toks);
  }
  void data_type_nvarchar2(R& r, TastNodeWithList& toks) {
    TypeKeyword(r, toks, "NVarChar2");
    Length(r, toks);
  }
  void data_type_number(R& r, TastNodeWithList& toks) {
    TypeKeyword(r, toks, "Number");
    if (r.Decision()) PrecisionScale(r, toks);
  }
  void data_type_long_type(R& r, TastNodeWithList& toks) { TypeKeyword(r, toks, "Long"); }
  void data_type_binary_float(R& r, TastNodeWithList& toks) { TypeKeyword(r, toks, "Binary_Float"); }
  void data_type_binary_double(R& r, TastNodeWithList& toks) { TypeKeyword(r, toks, "Binary_Double"); }
  void data_type_raw(R& r, TastNodeWithList& toks) {
    TypeKeyword(r, toks, "Raw");
    Length(r, toks);
  }
  // One token or two, depending on how it was written, but the tree gets the two words Long and
  // Raw in both cases.
  void data_type_long_raw(R& r, TastNodeWithList& toks) {  // LONG_RAW or LONG RAW, printed as Oracle writes it
    if (r.Decision() == 0) {
      r.Token();
    } else {
      r.Token();
      r.Token();
    }
    toks.AddKeyword("Long");
    toks.AddKeyword("Raw", true, 2);
  }
  void data_type_rowid(R& r, TastNodeWithList& toks) { TypeKeyword(r, toks, "RowId"); }
  void data_type_urowid(R& r, TastNodeWithList& toks) {
    TypeKeyword(r, toks, "URowId");
    OptionalLength(r, toks);
  }
  void data_type_char_type(R& r, TastNodeWithList& toks) {
    TypeKeyword(r, toks, "Char");
    if (r.Decision()) CharLength(r, toks);
  }
  // Takes a plain optional length and not CharLength, since BYTE or CHAR has no place in this
  // type.
  void data_type_nchar(R& r, TastNodeWithList& toks) {
    TypeKeyword(r, toks, "NChar");
    OptionalLength(r, toks);
  }
  void data_type_clob(R& r, TastNodeWithList& toks) { TypeKeyword(r, toks, "CLOB"); }
  void data_type_nclob(R& r, TastNodeWithList& toks) { TypeKeyword(r, toks, "NCLOB"); }
  void data_type_blob(R& r, TastNodeWithList& toks) { TypeKeyword(r, toks, "BLOB"); }
  void data_type_bfile(R& r, TastNodeWithList& toks) { TypeKeyword(r, toks, "BFile"); }
  // NATIONAL is added only when it was written, with its own space, and the rest is common to both
  // forms.
  void data_type_national_char(R& r, TastNodeWithList& toks) {  // [ NATIONAL ] CHARACTER [ VARYING ]
    if (r.Decision()) {
      TypeKeyword(r, toks, "National");
      toks.AddSpace(2);
    }
    TypeKeyword(r, toks, "Character");
    OptionalVarying(r, toks);
  }
  // ( TIME | TIMESTAMP ) [ "(" IntegerNumber ")" ] [ WITH [ LOCAL ] TIME ZONE ]
  void data_type_datetime(R& r, TastNodeWithList& toks) {
    // The decision is an argument of the call, so it is read before TypeKeyword takes the word it
    // stands for.
    TypeKeyword(r, toks, r.Decision() == 0 ? "Time" : "TimeStamp");
    OptionalLength(r, toks);
    // LOCAL is nested in the WITH part. TIMESTAMP(6) WITH LOCAL TIME ZONE gives the type, the
    // length, and then With, Local, Time and Zone, each read as its own token.
    if (r.Decision()) {
      r.Token();
      toks.AddKeyword("With", true, 2);
      if (r.Decision()) {
        r.Token();
        toks.AddKeyword("Local", true, 2);
      }
      r.Token();
      toks.AddKeyword("Time", true, 2);
      r.Token();
      toks.AddKeyword("Zone", true, 2);
    }
  }

 private:
  // The Oracle extender of a node the parse made: every node of an Oracle context has one.
  template <class T>
  static T& Ext(TastNode& node) {
    T* e = OracleExtender<T>(&node);
    if (!e)
      throw Exception(std::string("The Oracle parser needs the Oracle syntax provider: ") + node.ClassName() +
                      " has no " + T::StaticClass().Name);
    return *e;
  }
};
}  // namespace

// The builder is made for this one call and reads the parse that this parser holds, so it must run
// while that parse is still there. The caller owns the tree it returns.
std::unique_ptr<TastNode> ORACLEParser::BuildEntry(TzqParseEntry entry, int node) {
  return ORACLETreeBuilder(*this).BuildEntry(entry, node);
}
