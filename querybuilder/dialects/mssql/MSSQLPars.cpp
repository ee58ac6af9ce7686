// Tree building of the SQL Server dialect (the parser class MSSQLParser is generated from
// mssql.grammar, which extends sql92.grammar): the rules of the productions the SQL Server
// grammar redefines or adds. TOP and INTO of a SELECT block, GROUP BY ALL and WITH CUBE or
// ROLLUP, COMPUTE, FOR and OPTION, table hints and COLLATE go into the extenders the SQL Server provider
// gives those nodes.
#include "MSSQLPars.h"

#include <iterator>

#include "MSSQLTokens.h"
#include "TextUtils.h"
#include "zqMSSQLNodes.h"
#include "zqMetadataContainer.h"
#include "zqSQLContext.h"
#include "zqSQLTreeBuilder.h"

namespace {
// Turns parse nodes of the SQL Server grammar into the syntax tree, working downward from a
// statement to names and literals. A method that takes a node number opens that node, takes its
// decisions, tokens and children in the order of the production, and closes it with Done. A method
// that is handed an open reader continues where its caller stopped and leaves Done to that caller.
// Nothing is looked up by name, so a read that is skipped, added or moved makes the later ones
// take the wrong item. Parts that the shared nodes have no place for are stored through
// MSSQLExtender.
class MSSQLTreeBuilder : public TzqSQLTreeBuilder<MSSQLParser, MSSQLTreeBuilder> {
 public:
  using TzqSQLTreeBuilder::TzqSQLTreeBuilder;

  // --- Statements and query expressions ---

  // The productions mssql.grammar overrides that the family's rules read, with the hooks
  // below for SQL Server's own parts.
  static constexpr bool ReadsWithFamilyRule(std::string_view production) {
    // A name in this list is read by the family's rule, and the SQL Server parts come in through
    // hooks such as select_clause_options or group_by_clause_tail. Overridden productions that are
    // built whole here, such as object_name or data_type, stay out of the list and carry
    // TZQ_BUILDS instead.
    return zqOneOf(production, {"select_statement", "alias_name", "query_expression", "query_specification",
                                "select_clause", "group_by_clause", "literal", "function_call"});
  }

  // [ with_clause ] query_expression [ order_by_clause ] [ compute_clause ] [ for_clause ]
  // [ option_clause ] [ ";" ] { GO }
  void select_statement_head(R& r, TSQLSelectStatement& st) {
    // The decision is taken whether or not a WITH clause was written; only the child depends on
    // the answer. The other optional parts in this class work the same way.
    if (r.Decision()) st.SetWithClause(with_clause(r.Child(P::kProd_with_clause)));
  }
  // Three independent optional parts, taken in the order in which the grammar places them. The
  // extender is asked for only when a part is present, so a plain SELECT passes through here
  // without touching it.
  void select_statement_tail(R& r, TSQLSelectStatement& st) {
    if (r.Decision()) MSSQLExtender(st).SetComputeClause(compute_clause(r.Child(P::kProd_compute_clause)));
    if (r.Decision()) MSSQLExtender(st).ForClause = for_clause(r.Child(P::kProd_for_clause));
    if (r.Decision()) MSSQLExtender(st).OptionClause = option_clause(r.Child(P::kProd_option_clause));
  }
  void select_statement_end(R& r, TSQLSelectStatement&) {
    // The terminator and the GO words are consumed so that the production is read to its end, but
    // they leave no trace in the tree.
    if (r.Decision()) r.Token();     // ";"
    while (r.Decision()) r.Token();  // GO
  }
  U<TSQLWithClause> with_clause(int n) {  // WITH item { "," item }
    R r(FP, n);
    auto w = NewNode<TSQLWithClause>(C);
    r.Token();
    CommaList(r, *w, P::kProd_common_table_expression, [this](int c) { return common_table_expression(c); });
    r.Done();
    return w;
  }

  U<TSQLWithClauseItem> common_table_expression(int n) { return WithClauseItem(n); }

  // A string alias ('x', N'x') names the column as a case-sensitive identifier of its text;
  // an empty one ('', N'') names nothing and is refused at its token.
  U<TastTokenIdentifier> alias_name_string(R& r) {
    // Keeps the token itself beside its text, because the exception for an empty alias has to
    // point at the place in the input.
    TzqToken literal;
    // N'unit''s' becomes unit's here. The emptiness test comes after the quotes are removed, as
    // the raw text of '' still has two characters.
    std::string text = StringText(StringToken(r, &literal));
    if (text.empty()) throw EzqRefusedToken(literal);
    return NewNode<TastTokenIdentifier>(C, std::move(text), true);
  }
  // ( UNION [ ALL ] | EXCEPT | INTERSECT )
  TzqSetOperator query_expression_operator(R& r) {
    using A = P::Rule::query_expression;
    const int op = r.Decision();
    r.Token();
    TzqSetOperator result{op == A::union_op ? "Union" : op == A::except_op ? "Except" : "Intersect"};
    // ALL is asked for only after UNION. The other two operators have no such choice in the
    // production, so asking there would use up a decision that belongs to whatever follows.
    if (op == A::union_op) result.All = OptionalAll(r);
    return result;
  }
  // ( into | no_into ) after the select list
  void query_specification_into(R& r, TSQLSubQuerySelectExpression& q) {
    // Both alternatives record a decision, so it is consumed here even when there is no INTO, and
    // the caller can go on with the next part.
    if (r.Decision() != P::Rule::query_specification::into) return;
    R into(FP, r.Child(P::kProd_into_clause));
    into.Token();
    MSSQLExtender(q).SetIntoTarget(D().qualified_name(into.Child(P::kProd_qualified_name)));
    into.Done();
  }
  // [ TOP count [ PERCENT ] [ WITH TIES ] ] before the select list
  void select_clause_options(R& r, TSQLSubQuerySelectExpression& q) {
    if (!r.Decision()) return;
    // The template argument tells the shared TopRows which alternative of this grammar's
    // select_clause stands for PERCENT. The number and PERCENT are finished there; only WITH TIES
    // is left to read here.
    U<TSQLSubQueryTopRows> top = TopRows<P::Rule::select_clause::percent>(r);
    if (r.Decision()) {
      r.Token();
      r.Token();
      top->SetWithTies(NewNode<TSQLSubQueryTopWithTies>(C));
    }
    // Handed over last, because the move gives up ownership and WITH TIES must be set on the node
    // before that.
    MSSQLExtender(q).SetTopPart(std::move(top));
  }
  // GROUP BY [ ALL ] expression { "," expression } [ WITH ( CUBE | ROLLUP ) ]
  void group_by_clause_head(R& r, TSQLGroupByList& g) {
    if (!r.Decision()) return;
    r.Token();
    MSSQLExtender(g).GroupByAll = true;
  }
  void group_by_clause_tail(R& r, TSQLGroupByList& g) {
    if (!r.Decision()) return;
    r.Token();
    // GroupByWith holds 1 for CUBE and 2 for ROLLUP. The token before this decision is WITH, the
    // one after it is the chosen word.
    MSSQLExtender(g).GroupByWith = r.Decision() == P::Rule::group_by_clause::cube ? 1 : 2;
    r.Token();
  }
  // COMPUTE f(e) { "," f(e) } [ BY e { "," e } ]
  U<TSQLComputeClause> compute_clause(int n) {
    R r(FP, n);
    auto clause = NewNode<TSQLComputeClause>(C);
    // For COMPUTE SUM(a), AVG(b) BY c the first pass reads COMPUTE, SUM, "(", a and ")", and the
    // decision at the end reports another item. The second pass reads "," in the place of COMPUTE,
    // then AVG(b). The loop then ends, and a separate decision announces BY.
    do {
      r.Token();  // COMPUTE, then ","
      auto item = NewNode<TSQLComputeItem>(C);
      item->SetFunctionName(compute_function(r.Child(P::kProd_compute_function)));
      r.Token();
      item->SetExpression(D().value_expression(r.Child(P::kProd_value_expression)));
      r.Token();
      clause->Add(std::move(item));
    } while (r.Decision());
    // The BY list is set only when it was written, so a clause without BY keeps no list instead of
    // an empty one.
    if (r.Decision()) {
      r.Token();
      auto by = NewNode<TSQLExpressionsList>(C);
      CommaList(r, *by, P::kProd_value_expression, ValueExpression());
      clause->SetByList(std::move(by));
    }
    r.Done();
    return clause;
  }

  // The aggregate's name in the provider's spelling.
  U<TSQLQualifiedName> compute_function(int n) {
    R r(FP, n);
    // The alternative is not needed, since the token's text already names the aggregate, but the
    // decision still has to be taken before the token.
    r.Decision();
    auto name = NewNode<TSQLQualifiedName>(C);
    name->AppendIdentifier(r.Token().Text, false);
    // The name goes in as typed and is then adjusted in place. When C is null this step is skipped
    // and the typed spelling stays.
    if (C) C->FixupAggregateName(*name);
    r.Done();
    return name;
  }

  // FOR BROWSE and FOR XML ...: its tokens in their printed spelling.
  std::vector<std::string> for_clause(int n) {
    R r(FP, n);
    std::vector<std::string> words;
    auto word = [&] { words.push_back(MSSQLTailWordSpelling(r.Token().Text)); };
    word();
    // Alternative 0 is the two-word form FOR BROWSE. The other one reads XML, then a decision for
    // the mode, then the mode's word.
    if (r.Decision() == 0) {
      word();
    } else {
      word();
      r.Decision();
      word();
      // The numbers count the words after the comma, and the inner loop runs from 0 through count,
      // so the options take 2, 2 and 3 tokens with their commas. FOR XML AUTO, ELEMENTS gives the
      // words FOR, XML, AUTO, "," and ELEMENTS: the first decision is no, the second yes, the
      // third no.
      for (int count : {1, 1, 2})  // [ "," XMLDATA ] [ "," ELEMENTS ] [ "," BINARY BASE64 ]
        if (r.Decision())
          for (int i = 0; i <= count; ++i) word();
    }
    r.Done();
    return words;
  }

  // OPTION "(" hint { "," hint } ")": its tokens in their printed spelling.
  std::vector<std::string> option_clause(int n) {
    // The result is one flat list in which brackets and commas are entries of their own, and
    // query_hint appends to the same list. A single hint HASH JOIN gives five entries: OPTION,
    // "(", HASH, JOIN and ")".
    R r(FP, n);
    std::vector<std::string> words;
    auto word = [&] { words.push_back(MSSQLTailWordSpelling(r.Token().Text)); };
    word();
    word();
    query_hint(r.Child(P::kProd_query_hint), words);
    while (r.Decision()) {
      word();
      query_hint(r.Child(P::kProd_query_hint), words);
    }
    word();
    r.Done();
    return words;
  }

  void query_hint(int n, std::vector<std::string>& words) {  // two words; HASH and MERGE choose their second
    R r(FP, n);
    const int d = r.Decision();
    words.push_back(MSSQLTailWordSpelling(r.Token().Text));
    // Alternatives 0 and 3 are the hints whose second word is itself a choice, so they carry one
    // more decision between their two tokens. The bare numbers follow the order of the
    // alternatives in the grammar and must change with it.
    if (d == 0 || d == 3) r.Decision();
    words.push_back(MSSQLTailWordSpelling(r.Token().Text));
    r.Done();
  }

  // --- FROM sources ---

  U<TSQLFromSource> table_reference_source(R& r) {
    using A = P::Rule::table_reference;
    // The alternative fixes the node type. Alias and hints are read inside the branches because
    // they differ: a table may have both, a function only an alias, and a bracketed list neither.
    switch (r.Decision()) {
      case A::bracketed:
        return bracketed_source(r);
      case A::function: {
        auto f = NewNode<TSQLFromFunction>(C);
        f->SetFunctionName(D().object_name(r.Child(P::kProd_object_name)));
        FunctionTail(r, *f);
        return f;
      }
      case A::object: {
        auto o = NewNode<TSQLFromObject>(C);
        o->SetObjectName(D().object_name(r.Child(P::kProd_object_name)));
        // The alias comes before the hints, as in FROM t a WITH (NOLOCK). Either may be missing
        // without affecting the other, since they have separate decisions.
        if (r.Decision()) o->SetAlias(D().correlation_name(r.Child(P::kProd_correlation_name)));
        if (r.Decision()) MSSQLExtender(*o).SetTableHints(table_hint_clause(r.Child(P::kProd_table_hint_clause)));
        return o;
      }
      case A::fulltext:
        return fulltext_source(r);
      default: {  // "@@" name "(" arguments ")"
        // The leading token is not stored. What sets this source apart from an ordinary function
        // afterwards is its node type, TSQLFromBuiltInFunction.
        r.Token();
        auto f = NewNode<TSQLFromBuiltInFunction>(C);
        f->SetFunctionName(D().object_name(r.Child(P::kProd_object_name)));
        FunctionTail(r, *f);
        return f;
      }
    }
  }

  U<TSQLFromSource> table_reference_openquery(R& r) {  // OPENQUERY "(" arguments ")" [ alias ]
    r.Token();
    auto f = NewNode<TSQLFromBuiltInFunction>(C);
    auto name = NewNode<TSQLDatabaseObject>(C);
    // OPENQUERY is a word of the grammar and not an object name, so there is no name child to
    // read. A name with a single keyword part is made up instead, which lets the source share the
    // node type and FunctionTail with the built-in functions.
    name->AppendPart(NewNode<TastTokenKeyword>(C, "OpenQuery"));
    f->SetFunctionName(std::move(name));
    FunctionTail(r, *f);
    return f;
  }

  // "(" argument_list ")" [ correlation_name ]
  void FunctionTail(R& r, TSQLFromFunction& f) {
    // Expects the function's name to be consumed already, so that the next token is the opening
    // bracket. Both callers set the name before they come here.
    r.Token();
    f.SetArguments(D().argument_list(r.Child(P::kProd_argument_list)));
    r.Token();
    if (r.Decision()) f.SetAlias(D().correlation_name(r.Child(P::kProd_correlation_name)));
  }

  // "(" ( list ")" | subquery ")" alias [ "(" columns ")" ] ): a derived table must be named.
  U<TSQLFromSource> bracketed_source(R& r) {
    using A = P::Rule::table_reference;
    r.Token();
    // (a JOIN b ON ...) becomes a group and ends at its bracket. (SELECT ...) d (x, y) becomes a
    // query source with the alias d and the column aliases x and y.
    if (r.Decision() == A::list) {
      auto g = NewNode<TSQLFromGroup>(C);
      D().table_reference_list(r.Child(P::kProd_table_reference_list), *g);
      r.Token();
      return g;
    }
    auto q = NewNode<TSQLFromQuery>(C);
    q->SetStatement(D().subquery_statement(r.Child(P::kProd_subquery_statement)));
    r.Token();
    // No decision comes before this child, as the alias is mandatory here, unlike for tables and
    // functions.
    q->SetAlias(D().correlation_name(r.Child(P::kProd_correlation_name)));
    if (r.Decision()) {
      r.Token();
      q->SetColumnAliases(column_alias_list(r.Child(P::kProd_column_alias_list)));
      r.Token();
    }
    return q;
  }

  // ( CONTAINSTABLE | FREETEXTTABLE ) "(" table "," ( column | "*" ) "," search [ "," top ] ")" [ alias ]
  U<TSQLFromSource> fulltext_source(R& r) {
    using A = P::Rule::table_reference;
    auto ft = NewNode<TSQLFromFullTextQuery>(C);
    const bool contains = r.Decision() == 0;
    r.Token();
    ft->SetFunctionKeyword(NewNode<TastTokenKeyword>(C, contains ? "ContainsTable" : "FreeTextTable"));
    r.Token();
    ft->SetObjectName(D().object_name(r.Child(P::kProd_object_name)));
    r.Token();
    // With "*" the token is consumed and the column stays unset, which is how the node shows that
    // no single column was named.
    if (r.Decision() == A::column)
      ft->SetColumn(D().column_reference(r.Child(P::kProd_column_reference)));
    else
      r.Token();
    r.Token();
    ft->SetSearchCondition(string_literal(r.Child(P::kProd_string_literal)));
    // The fourth argument is optional; when present it is one number token after its comma, so
    // CONTAINSTABLE(t, c, 'x', 10) stores 10 and the form with three arguments leaves the value
    // unset.
    if (r.Decision()) {
      r.Token();
      ft->SetTopN(NewNode<TastTokenNumber>(C, r.Token().Text));
    }
    r.Token();
    if (r.Decision()) ft->SetAlias(D().correlation_name(r.Child(P::kProd_correlation_name)));
    return ft;
  }

  // [ join type [ join hint ] ] JOIN ...: a join hint is read and dropped.
  void join_part_typed_tail(R& r) {
    if (!r.Decision()) return;
    R hint(FP, r.Child(P::kProd_join_hint));
    hint.Decision();
    hint.Token();
    hint.Done();
  }
  // A bare JOIN is an inner join, so it gets the same node as INNER JOIN. InnerWritten set to
  // false records that the word was not in the text. Nothing is read here, because there is no
  // join type to consume.
  U<TSQLJoinKind> join_part_untyped(R&) {
    auto inner = NewNode<TSQLJoinKindInner>(C);
    inner->InnerWritten = false;
    return inner;
  }
  // WITH "(" hint { "," hint } ")" as the tokens it prints.
  U<TastNodeWithList> table_hint_clause(int n) {
    // The tokens from the input are consumed and fixed spellings are added in their place, so with
    // (nolock, index(1)) is stored as With ( NoLock , Index ( 1 ) ) whatever case was typed.
    R r(FP, n);
    auto list = NewNode<TastNodeWithList>(C);
    r.Token();
    r.Token();
    list->AddKeyword("With");
    list->AddSymbolToken("(");
    list->Add(table_hint(r.Child(P::kProd_table_hint)));
    while (r.Decision()) {
      r.Token();
      list->AddSymbolToken(",");
      list->AddSpace(2);
      list->Add(table_hint(r.Child(P::kProd_table_hint)));
    }
    r.Token();
    list->AddSymbolToken(")");
    r.Done();
    return list;
  }

  U<TastNode> table_hint(int n) {
    using A = P::Rule::table_hint;
    // The order must match the alternatives of table_hint. The index hint takes the number before
    // these names, which is why the lookup subtracts one: alternative 3 reads kHints[2], NoLock,
    // and alternative 14 reads the last entry, XLock.
    static const char* const kHints[] = {
        "FastFirstRow",   "HoldLock", "NoLock",       "PagLock", "ReadCommitted", "ReadPast", "ReadUncommitted",
        "RepeatableRead", "RowLock",  "Serializable", "TabLock", "TabLockX",      "UpdLock",  "XLock"};
    R r(FP, n);
    const int d = r.Decision();
    // This one token is the hint's own word, be it a lock hint or INDEX, so it is read before the
    // two kinds part.
    r.Token();
    if (d != A::index_hint) {
      r.Done();
      return NewNode<TastTokenKeyword>(C, kHints[d - 1]);
    }
    auto list = NewNode<TastNodeWithList>(C);
    list->AddKeyword("Index");
    // The bracketed form takes one or two entries, each a name or a number, as in INDEX(ix_a, 2).
    // The form with "=" takes a single identifier.
    if (r.Decision() == A::bracket) {
      r.Token();
      list->AddSymbolToken("(");
      list->Add(index_name(r.Child(P::kProd_index_name)));
      if (r.Decision()) {
        r.Token();
        list->AddSymbolToken(",");
        list->AddSpace(2);
        list->Add(index_name(r.Child(P::kProd_index_name)));
      }
      r.Token();
      list->AddSymbolToken(")");
    } else {
      r.Token();
      list->AddSymbolToken("=");
      list->Add(D().identifier(r.Child(P::kProd_identifier)));
    }
    r.Done();
    return list;
  }

  U<TastNode> index_name(int n) {  // a name or an index number
    using A = P::Rule::index_name;
    R r(FP, n);
    U<TastNode> result;
    if (r.Decision() == A::name)
      result = D().identifier(r.Child(P::kProd_identifier));
    else
      result = NewNode<TastTokenNumber>(C, r.Token().Text);
    r.Done();
    return result;
  }

  // --- Names ---

  // Nested optional qualifiers, each a name or left empty: count the levels taken, then read
  // them innermost first.
  template <class TName>
  U<TName> QualifiedParts(R& r, int maxLevels, int namedLevel) {
    auto name = NewNode<TName>(C);
    int levels = 0;
    while (levels < maxLevels && r.Decision()) ++levels;
    for (int level = levels; level >= 1; --level) {
      // The level equal to namedLevel must be a name and has no choice recorded for it, so the
      // comparison has to come before the decision and cut it off.
      if (level == namedLevel || r.Decision() == 0)
        name->AppendPart(D().identifier(r.Child(P::kProd_identifier)));
      else
        name->AppendPart(NewNode<TastTokenIdentifier>(C, "", false));
      r.Token();
    }
    return name;
  }

  // [ [ [ q "." ] q "." ] q "." ] name, each qualifier q a name or empty (".t", "db..t").
  U<TSQLDatabaseObject> object_name(int n) {
    TZQ_BUILDS(object_name, "mssql");
    R r(FP, n);
    // The loop over the levels stops at 1, so a namedLevel of 0 matches none of them, and each of
    // the up to three qualifiers may be empty.
    auto name = QualifiedParts<TSQLDatabaseObject>(r, 3, 0);
    name->AppendPart(D().identifier(r.Child(P::kProd_identifier)));
    r.Done();
    return name;
  }

  // Up to four qualifiers (the table named, the three outer ones possibly empty), then the
  // column, IDENTITYCOL or ROWGUIDCOL.
  U<TSQLObjectColumn> column_reference(int n) {
    TZQ_BUILDS(column_reference, "mssql");
    using A = P::Rule::column_reference;
    R r(FP, n);
    // Level 1 is the qualifier next to the column, so it is the one that cannot be empty. In
    // db..t.c the parts are db, an empty one, t and then c.
    auto col = QualifiedParts<TSQLObjectColumn>(r, 4, 1);
    switch (r.Decision()) {
      case A::name:
        col->AppendPart(D().identifier(r.Child(P::kProd_identifier)));
        break;
      case A::identitycol:
        r.Token();
        // Added as a keyword and not as an identifier, so the tree can tell this word from a
        // column that merely has the same name.
        col->AppendPart(NewNode<TastTokenKeyword>(C, "IdentityCol"));
        break;
      default:
        r.Token();
        col->AppendPart(NewNode<TastTokenKeyword>(C, "RowGUIDCol"));
        break;
    }
    r.Done();
    return col;
  }

  // --- Conditions ---

  U<TSQLExpressionItem> boolean_primary(int n) {
    TZQ_BUILDS(boolean_primary, "mssql");
    using A = P::Rule::boolean_primary;
    R r(FP, n);
    U<TSQLExpressionItem> result;
    // The first three alternatives consume their own brackets. The remaining one passes the open
    // reader on to Predicate, which therefore must not close it; the Done below serves both ways.
    switch (r.Decision()) {
      case A::bracketed: {
        r.Token();
        auto inner = D().search_condition(r.Child(P::kProd_search_condition));
        r.Token();
        result = NewNode<TSQLExpressionBrackets>(C, std::move(inner));
        break;
      }
      case A::exists: {
        r.Token();
        r.Token();
        auto ex = NewNode<TSQLExpressionExists>(C);
        ex->SetStatement(D().subquery_statement(r.Child(P::kProd_subquery_statement)));
        r.Token();
        result = std::move(ex);
        break;
      }
      case A::fulltext: {
        auto ft = NewNode<TSQLExpressionFulltextSearchItem>(C);
        const bool contains = r.Decision() == 0;
        r.Token();
        ft->SetPredicateKeyword(NewNode<TastTokenKeyword>(C, contains ? "Contains" : "FreeText"));
        r.Token();
        // As in the FROM form, "*" is consumed and leaves the column unset.
        if (r.Decision() == A::column)
          ft->SetColumn(D().column_reference(r.Child(P::kProd_column_reference)));
        else
          r.Token();
        r.Token();
        ft->SetSearchCondition(string_literal(r.Child(P::kProd_string_literal)));
        r.Token();
        result = std::move(ft);
        break;
      }
      default:
        result = Predicate(r);
        break;
    }
    r.Done();
    return result;
  }

  // [ operand ] ( truth test | comparison | IS | LIKE | BETWEEN | IN ); the operand is left
  // null in a criteria cell.
  U<TSQLExpressionItem> Predicate(R& r) {
    using A = P::Rule::boolean_primary;
    U<TSQLExpressionItem> left;
    // When there is no operand, left stays null and is moved as it is into the node built below,
    // so code that walks these nodes has to expect a missing left side.
    if (r.Decision() == A::operand) left = D().value_expression(r.Child(P::kProd_value_expression));
    switch (r.Decision()) {
      // A truth test gets no node type of its own: it is stored as an ordinary "=" comparison with
      // a True or False constant. IS TRUE and IS FALSE below do have their own nodes.
      case A::truth: {
        r.Token();
        auto constant = NewNode<TSQLExpressionConstant>(C);
        const int b = r.Decision();
        r.Token();
        constant->AddKeyword(b == 0 ? "True" : "False", false, 2);
        return NewNode<TSQLExpressionOperatorBinary>(C, std::move(left), NewNode<TSQLOperator>(C, "="),
                                                     std::move(constant));
      }
      case A::comparison: {
        // The operator comes before the choice of its right side, so it is built first and then
        // handed to whichever form follows: a > 5 makes a binary node, while a > ALL (SELECT ...)
        // passes the operand and the operator on to quantified_subquery.
        auto op = D().comp_op(r.Child(P::kProd_comp_op));
        if (r.Decision() == A::value) {
          auto right = D().value_expression(r.Child(P::kProd_value_expression));
          return NewNode<TSQLExpressionOperatorBinary>(C, std::move(left), std::move(op), std::move(right));
        }
        return D().quantified_subquery(r.Child(P::kProd_quantified_subquery), std::move(left), std::move(op));
      }
      case A::is: {
        r.Token();
        // NOT stands before the word that selects the node type, so it is kept aside until the
        // node exists. For a IS NOT NULL this is true, the word selects TSQLExpressionIsNull, and
        // Negated is set after the choice for the four types alike.
        const bool negated = OptionalNot(r);
        const int word = r.Decision();
        r.Token();
        U<TSQLExpressionIs> is;
        if (word == A::is_null)
          is = WithLeft<TSQLExpressionIsNull>(std::move(left));
        else if (word == A::is_false)
          is = WithLeft<TSQLExpressionIsFalse>(std::move(left));
        else if (word == A::is_true)
          is = WithLeft<TSQLExpressionIsTrue>(std::move(left));
        else
          is = WithLeft<TSQLExpressionIsUnknown>(std::move(left));
        is->Negated = negated;
        return is;
      }
      case A::like:
        return LikePredicate(r, std::move(left), ValueOperand(r));
      case A::between:
        return BetweenPredicate(r, std::move(left), ValueOperand(r));
      default: {  // A::in
        // Here NOT comes before the keyword: a NOT IN (1, 2) reads NOT, then IN, then "(". The
        // closing bracket is read after the two branches, since both the subquery and the list end
        // with it.
        const bool negated = OptionalNot(r);
        r.Token();
        r.Token();
        U<TSQLExpressionIn> in;
        if (r.Decision() == A::subquery) {
          auto sub = WithLeft<TSQLExpressionInSubQuery>(std::move(left));
          sub->SetStatement(D().subquery_statement(r.Child(P::kProd_subquery_statement)));
          in = std::move(sub);
        } else {
          auto set = WithLeft<TSQLExpressionInSet>(std::move(left));
          set->SetValues(D().value_expression_list(r.Child(P::kProd_value_expression_list)));
          in = std::move(set);
        }
        in->Negated = negated;
        r.Token();
        return in;
      }
    }
  }

  // One operator token, or the old outer-join operators "*=" and "=*" of two tokens.
  U<TSQLOperator> comp_op(int n) {
    TZQ_BUILDS(comp_op, "mssql");
    using A = P::Rule::comp_op;
    R r(FP, n);
    std::string text;
    switch (r.Decision()) {
      case A::plain:
        // Chooses among the operators of one token. The result is not used because the token's
        // text already is the operator.
        r.Decision();
        text = r.Token().Text;
        break;
      case A::left_outer:
        r.Token();
        r.Token();
        text = "*=";
        break;
      default:
        r.Token();
        r.Token();
        text = "=*";
        break;
    }
    r.Done();
    return NewNode<TSQLOperator>(C, text);
  }

  // --- Expressions ---

  // A single operand read directly, or the levels of the operators.
  U<TSQLExpressionItem> value_expression(int n) {
    TZQ_BUILDS(value_expression, "mssql");
    using A = P::Rule::value_expression;
    R r(FP, n);
    // The short path avoids going through the operator levels for a lone literal or dotted name.
    // It must produce the same nodes as value_expression_primary does, so a change to how
    // constants or columns are built there has to be repeated in single_operand.
    U<TSQLExpressionItem> e = r.Decision() == A::single ? single_operand(r.Child(P::kProd_single_operand))
                                                        : bitwise_expression(r.Child(P::kProd_bitwise_expression));
    r.Done();
    return e;
  }
  // The nodes that the levels build for the same text: a constant or a column.
  U<TSQLExpressionItem> single_operand(int n) {
    using A = P::Rule::single_operand;
    R r(FP, n);
    U<TSQLExpressionItem> e;
    if (r.Decision() == A::literal) {
      e = D().literal(r.Child(P::kProd_literal));
    } else {
      auto column = NewNode<TSQLObjectColumn>(C);
      column->AppendPart(D().identifier(r.Child(P::kProd_identifier)));
      // Reads plain dotted names such as t.c, where every part is an identifier. Empty qualifiers
      // and the special column words are not handled here; column_reference takes care of those.
      while (r.Decision()) {
        r.Token();
        column->AppendPart(D().identifier(r.Child(P::kProd_identifier)));
      }
      auto col = NewNode<TSQLExpressionColumn>(C);
      col->SetColumn(std::move(column));
      e = std::move(col);
    }
    r.Done();
    return e;
  }
  // The bitwise exclusive and inclusive or over additions.
  U<TSQLExpressionItem> bitwise_expression(int n) {
    // Its operands are whole additions, so additive operators bind tighter: a | b + c is grouped
    // as a | (b + c).
    return binary_chain(n, P::kProd_additive_expression, [this](int c) { return D().additive_expression(c); });
  }
  U<TSQLExpressionItem> additive_expression(int n) {
    TZQ_BUILDS(additive_expression, "mssql");
    return binary_chain(n, P::kProd_term, [this](int c) { return D().term(c); });
  }

  // A primary, then its collation.
  U<TSQLExpressionItem> value_expression_primary(int n) {
    TZQ_BUILDS(value_expression_primary, "mssql");
    using A = P::Rule::value_expression_primary;
    R r(FP, n);
    U<TSQLExpressionItem> e;
    switch (r.Decision()) {
      case A::paren:
        e = D().value_expression_primary_paren(r);
        break;
      case A::literal:
        e = D().literal(r.Child(P::kProd_literal));
        break;
      case A::column:
        e = D().value_expression_primary_column(r);
        break;
      case A::function:
        e = D().function_call(r.Child(P::kProd_function_call));
        // The call is moved into the node that over_clause returns, and e then refers to that
        // outer node. A collation read further down is attached to the outer node, not to the call
        // inside it.
        if (r.Decision()) e = over_clause(std::move(e), r.Child(P::kProd_over_clause));
        break;
      case A::subquery:
        e = D().value_expression_primary_subquery(r);
        break;
      case A::case_expression:
        e = D().case_expression(r.Child(P::kProd_case_expression));
        break;
      case A::cast:
        e = D().cast_specification(r.Child(P::kProd_cast_specification));
        break;
      case A::convert:
        e = convert_expression(r.Child(P::kProd_convert_expression));
        break;
      case A::date_function:
        e = date_function_call(r.Child(P::kProd_date_function_call));
        break;
      default: {  // a parameter token: its sign, then its name
        const std::string text(r.Token().Text);
        auto p = NewNode<TSQLExpressionParameter>(C);
        // The first character is the marker and the rest is the name: @id gives "@" and "id". A
        // token of one character gets a marker and no name.
        p->SetMarker(NewNode<TastTokenSymbol>(C, text.substr(0, 1)));
        if (text.size() > 1) p->SetParameterName(NewNode<TastToken>(C, text.substr(1)));
        e = std::move(p);
        break;
      }
    }
    // Read once after the switch, so a collation can follow whichever primary came before. It is
    // attached to the existing node through the extender and adds no level to the tree.
    if (r.Decision()) {
      R cc(FP, r.Child(P::kProd_collate_clause));
      cc.Token();
      auto collate = NewNode<TMSSQLCollate>(C);
      collate->SetCollationName(D().identifier(cc.Child(P::kProd_identifier)));
      cc.Done();
      MSSQLExtender(*e).SetCollate(std::move(collate));
    }
    r.Done();
    return e;
  }

  // Literals of SQL Server's own labels.
  U<TSQLExpressionConstant> literal_string(R& r) {
    auto c = NewNode<TSQLExpressionConstant>(C);
    c->Add(string_literal(r.Child(P::kProd_string_literal)));
    return c;
  }
  U<TSQLExpressionConstant> literal_variable(R& r) {
    R g(FP, r.Child(P::kProd_global_variable));
    g.Decision();
    auto c = NewNode<TSQLExpressionConstant>(C);
    // The keyword takes its text from the token, so the spelling typed by the user is kept, unlike
    // IDENTITYCOL and USER below, which are given a fixed one.
    c->AddKeyword(std::string(g.Token().Text), false, 2);
    g.Done();
    return c;
  }
  U<TSQLExpressionConstant> literal_identitycol(R& r) { return KeywordLiteral(r, "IdentityCol"); }
  U<TSQLExpressionConstant> literal_user(R& r) { return KeywordLiteral(r, "User"); }
  // 'text' or N'text', kept as written.
  U<TastTokenString> string_literal(int n) {
    R r(FP, n);
    // Tells the plain form from the N form. Both are one token whose text includes prefix and
    // quotes, so the result is not needed.
    r.Decision();
    auto s = NewNode<TastTokenString>(C, r.Token().Text);
    r.Done();
    return s;
  }

  // ( keyword_function_name | qualified_name ) "(" ...
  U<TSQLQualifiedName> function_call_name(R& r) {
    return r.Decision() == P::Rule::function_call::keyword
               ? keyword_function_name(r.Child(P::kProd_keyword_function_name))
               : D().qualified_name(r.Child(P::kProd_qualified_name));
  }
  U<TSQLQualifiedName> keyword_function_name(int n) {
    // Indexed directly by the alternative, so the order must be that of keyword_function_name in
    // the grammar: alternative 2 is Left, alternative 7 is NullIf.
    static const char* const kNames[] = {"All", "Distinct", "Left", "Right", "Char", "NChar", "Coalesce", "NullIf"};
    R r(FP, n);
    const int d = r.Decision();
    r.Token();
    auto name = NewNode<TSQLQualifiedName>(C);
    name->AddBuiltin(kNames[d]);
    r.Done();
    return name;
  }

  // function OVER "(" [ PARTITION BY e { "," e } ] [ ORDER BY ... ] ")" as the nodes it prints.
  U<TSQLExpressionItem> over_clause(U<TSQLExpressionItem> function, int n) {
    R r(FP, n);
    auto list = NewNode<TastNodeWithList>(C);
    list->Add(std::move(function));
    list->AddSpace(2);
    r.Token();
    list->AddKeyword("Over");
    list->AddSpace();
    r.Token();
    list->AddSymbolToken("(");
    // Remembered because the space before Order is wanted only when a PARTITION BY part stands in
    // front of it. With neither part the list ends up as the function, Over and the two brackets.
    const bool partition = r.Decision();
    if (partition) {
      r.Token();
      list->AddKeyword("Partition");
      list->AddSpace();
      r.Token();
      list->AddKeyword("By");
      list->AddSpace();
      list->Add(D().value_expression(r.Child(P::kProd_value_expression)));
      while (r.Decision()) {
        r.Token();
        list->AddSymbolToken(",");
        list->AddSpace();
        list->Add(D().value_expression(r.Child(P::kProd_value_expression)));
      }
    }
    if (r.Decision()) {
      if (partition) list->AddSpace();
      // No tokens are read for these two words, as they belong to the order_by_clause child, which
      // consumes them. They are added here only for printing.
      list->AddKeyword("Order");
      list->AddSpace();
      list->AddKeyword("By");
      list->AddSpace();
      list->Add(D().order_by_clause(r.Child(P::kProd_order_by_clause)));
    }
    r.Token();
    list->AddSymbolToken(")");
    auto nodes = NewNode<TSQLExpressionNodesList>(C);
    nodes->SetNodes(std::move(list));
    r.Done();
    return nodes;
  }

  // CONVERT "(" type "," expression [ "," style ] ")"
  U<TSQLExpressionItem> convert_expression(int n) {
    R r(FP, n);
    auto c = NewNode<TSQLExpressionConvert>(C);
    r.Token();
    r.Token();
    c->SetTargetType(D().data_type(r.Child(P::kProd_data_type)));
    r.Token();
    c->SetExpression(D().value_expression(r.Child(P::kProd_value_expression)));
    // CONVERT(varchar(10), d, 120) stores 120 as the style. Without a third argument the style
    // stays unset.
    if (r.Decision()) {
      r.Token();
      c->SetStyle(NewNode<TastTokenNumber>(C, r.Token().Text));
    }
    r.Token();
    r.Done();
    return c;
  }

  // DATENAME, DATEPART, DATEDIFF, DATEADD "(" date part { "," expression } ")"
  U<TSQLExpressionItem> date_function_call(int n) {
    static const char* const kNames[] = {"DateName", "DatePart", "DateDiff", "DateAdd"};
    R r(FP, n);
    const int d = r.Decision();
    r.Token();
    auto name = NewNode<TSQLQualifiedName>(C);
    name->AppendIdentifier(kNames[d], false);
    r.Token();
    auto args = NewNode<TastNodeWithList>(C);
    {
      R part(FP, r.Child(P::kProd_date_part));
      // The date part is stored as a builtin token, so that day in DATEADD(day, 1, x) is not taken
      // for a column.
      args->Add(NewNode<TastTokenBuiltin>(C, part.Token().Text));
      part.Done();
    }
    while (r.Decision()) {
      // The comma is consumed and not stored, so args holds only the arguments: for DATEADD(day,
      // 1, x) these are day, 1 and x. The hint lists above differ, as they keep their commas.
      r.Token();
      args->Add(D().value_expression(r.Child(P::kProd_value_expression)));
    }
    r.Token();
    auto f = NewNode<TSQLExpressionFunction>(C);
    f->SetFunctionName(std::move(name));
    f->SetArguments(std::move(args));
    r.Done();
    return f;
  }

  // A type name, NATIONAL TEXT, DOUBLE PRECISION, [ NATIONAL ] CHAR | CHARACTER [ VARYING ] or
  // BINARY VARYING, then its sizes. The fixed words are keywords, so that they print
  // unquoted and read back as the same type.
  U<TSQLType> data_type(int n) {
    TZQ_BUILDS(data_type, "mssql");
    using A = P::Rule::data_type;
    R r(FP, n);
    auto st = NewNode<TSQLTypeStandard>(C);
    auto toks = NewNode<TastNodeWithList>(C);
    switch (r.Decision()) {
      case A::named:
        toks->Add(D().qualified_name(r.Child(P::kProd_qualified_name)));
        break;
      case A::national_text:
        TwoWords(r, *toks, "National", "Text");
        break;
      case A::double_precision:
        TwoWords(r, *toks, "Double", "Precision");
        break;
      case A::character:  // [ NATIONAL ] ( CHAR | CHARACTER ) [ VARYING ], as the family reads it
        D().data_type_national_char(r, *toks);
        break;
      default:
        TwoWords(r, *toks, "Binary", "Varying");
        break;
    }
    // The sizes are read after the switch because they may follow whichever form was chosen. They
    // go into the same token list as the name, so varchar(10) and double precision end up as one
    // sequence each.
    if (r.Decision()) PrecisionScale(r, *toks);
    st->SetTypeTokens(std::move(toks));
    r.Done();
    return st;
  }

 private:
  // The text of a string_literal child of r; literal, when given, gets its token.
  std::string StringToken(R& r, TzqToken* literal = nullptr) {
    // Returns the literal as written, with its prefix and quotes; StringText removes them. The
    // text is copied out before the child is closed.
    R lit(FP, r.Child(P::kProd_string_literal));
    lit.Decision();
    const TzqToken& token = lit.Token();
    if (literal) *literal = token;
    std::string text(token.Text);
    lit.Done();
    return text;
  }
  // The characters of 'x' or N'x': quotes gone, doubled quotes single.
  static std::string StringText(const std::string& literal) {
    // A literal without the prefix starts with its quote, so a leading N can only be the prefix.
    // 'No' is left whole for UnquoteString, while N'No' first loses its N.
    const bool national = !literal.empty() && (literal[0] == 'N' || literal[0] == 'n');
    return UnquoteString(national ? literal.substr(1) : literal);
  }
};
}  // namespace

// Entry point of the generated parser into this builder. The builder is a temporary that lives for
// this one call, and the caller owns the returned tree.
std::unique_ptr<TastNode> MSSQLParser::BuildEntry(TzqParseEntry entry, int node) {
  return MSSQLTreeBuilder(*this).BuildEntry(entry, node);
}
