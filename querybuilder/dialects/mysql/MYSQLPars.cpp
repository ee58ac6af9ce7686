// Tree building of the MySQL dialect (the parser class MYSQLParser is generated from
// mysql.grammar, which extends sql92.grammar): the rules of the productions the MySQL
// grammar redefines or adds. The MySQL parts of a SELECT block, a GROUP BY list and a
// string go into the extenders the MySQL provider gives those nodes.
#include "MYSQLPars.h"

#include "Exception.h"
#include "MYSQLTokens.h"
#include "TextUtils.h"
#include "zqMYSQLNodes.h"
#include "zqMYSQLSynProvider.h"
#include "zqSQLTreeBuilder.h"

namespace {
class MYSQLTreeBuilder : public TzqSQLTreeBuilder<MYSQLParser, MYSQLTreeBuilder> {
 public:
  using TzqSQLTreeBuilder::TzqSQLTreeBuilder;

  // --- Statements and SELECT blocks ---

  U<TSQLSelectStatement> select_statement(int n) {
    TZQ_BUILDS(select_statement, "mysql");
    R r(FP, n);
    auto st = NewNode<TSQLSelectStatement>(C);
    D().query_expression(r.Child(P::kProd_query_expression), *st);
    if (r.Decision()) r.Token();
    r.Done();
    return st;
  }

  U<TSQLSubSelectStatement> subquery_statement(int n) {
    TZQ_BUILDS(subquery_statement, "mysql");
    R r(FP, n);
    auto st = NewNode<TSQLSubSelectStatement>(C);
    D().query_expression(r.Child(P::kProd_query_expression), *st);
    r.Done();
    return st;
  }

  // query_primary { UNION [ ALL ] query_primary }: each member keeps UNION as written.
  void query_expression(int n, TSQLSubQueryExpressions& target) {
    TZQ_BUILDS(query_expression, "mysql");
    R r(FP, n);
    target.AddMember(D().query_primary(r.Child(P::kProd_query_primary)));
    while (r.Decision()) {
      std::string op = r.Token().Text;
      bool all = false;
      if (r.Decision()) {
        r.Token();
        all = true;
      }
      U<TSQLSubQueryExpression> m = D().query_primary(r.Child(P::kProd_query_primary));
      m->UnionOperator = op;
      m->UnionAll = all;
      target.AddMember(std::move(m));
    }
    r.Done();
  }

  U<TSQLSubQuerySelectExpression> query_specification(int n) {
    TZQ_BUILDS(query_specification, "mysql");
    R r(FP, n);
    auto q = NewNode<TSQLSubQuerySelectExpression>(C);
    TMYSQLSubQuerySelectExpressionExtender& ext = MySQLExtender(*q);
    D().select_clause(r.Child(P::kProd_select_clause), *q);
    if (r.Decision()) q->SetFromClause(D().from_clause(r.Child(P::kProd_from_clause)));
    if (r.Decision()) {
      r.Token();
      q->SetWhere(D().search_condition(r.Child(P::kProd_search_condition)));
    }
    if (r.Decision()) q->SetGroupBy(D().group_by_clause(r.Child(P::kProd_group_by_clause)));
    if (r.Decision()) {
      r.Token();
      q->SetHaving(D().search_condition(r.Child(P::kProd_search_condition)));
    }
    if (r.Decision()) q->SetOrderBy(D().order_by_clause(r.Child(P::kProd_order_by_clause)));
    if (r.Decision()) ext.SetLimitClause(D().limit_clause(r.Child(P::kProd_limit_clause)));
    if (r.Decision()) {
      R pc(FP, r.Child(P::kProd_procedure_clause));
      pc.Token();
      ext.SetProcedureCall(D().function_call(pc.Child(P::kProd_function_call)));
      pc.Done();
    }
    if (r.Decision()) {
      R lc(FP, r.Child(P::kProd_locking_clause));
      const bool forUpdate = lc.Decision() == P::Rule::locking_clause::for_update;
      while (!lc.AtEnd()) lc.Token();
      ext.LockMode = forUpdate ? mlmForUpdate : mlmLockInShareMode;
      lc.Done();
    }
    r.Done();
    return q;
  }

  void select_clause(int n, TSQLSubQuerySelectExpression& q) {
    TZQ_BUILDS(select_clause, "mysql");
    using A = typename P::Rule::select_clause;
    R r(FP, n);
    TMYSQLSubQuerySelectExpressionExtender& ext = MySQLExtender(q);
    r.Token();
    switch (r.Decision()) {
      case A::all:
        r.Token();
        q.SetSelectMode(NewNode<TSQLSubQuerySelectModeAll>(C));
        break;
      case A::distinct:
        r.Token();
        q.SetSelectMode(NewNode<TSQLSubQuerySelectModeDistinct>(C));
        break;
      case A::distinct_row:
        r.Token();
        q.SetSelectMode(NewNode<TSQLSubQuerySelectModeDistinctRow>(C));
        break;
      default:
        q.SetSelectMode(nullptr);
        break;
    }
    while (r.Decision()) {  // options, in bit order of their alternatives; a repeat changes nothing
      ext.SelectOptions |= static_cast<uint8_t>(1 << r.Decision());
      r.Token();
    }
    q.SetSelectItems(D().select_list(r.Child(P::kProd_select_list)));
    if (r.Decision()) ext.SetIntoClause(D().into_clause(r.Child(P::kProd_into_clause)));
    r.Done();
  }

  U<TMYSQLSelectIntoFile> into_clause(int n) {
    TZQ_BUILDS(into_clause, "mysql");
    using A = typename P::Rule::into_clause;
    R r(FP, n);
    r.Token();  // INTO
    const bool outfile = r.Decision() == A::outfile;
    r.Token();  // OUTFILE or DUMPFILE
    if (!outfile) {
      auto dump = NewNode<TMYSQLSelectIntoDumpFile>(C);
      dump->SetFileName(D().token_string(r.Child(P::kProd_token_string)));
      r.Done();
      return dump;
    }
    auto out = NewNode<TMYSQLSelectIntoOutfile>(C);
    out->SetFileName(D().token_string(r.Child(P::kProd_token_string)));
    // KEYWORD BY token_string, the value of an optional part that was taken.
    auto value = [&](int keywords) {
      for (int i = 0; i < keywords; ++i) r.Token();
      return D().token_string(r.Child(P::kProd_token_string));
    };
    if (r.Decision()) {  // FIELDS
      r.Token();
      if (r.Decision()) out->SetFieldsTerminatedBy(value(2));
      if (r.Decision()) {
        if (r.Decision()) {
          r.Token();
          out->Optionally = true;
        }
        out->SetFieldsEnclosedBy(value(2));
      }
      if (r.Decision()) out->SetFieldsEscapedBy(value(2));
    }
    if (r.Decision()) {  // LINES
      r.Token();
      if (r.Decision()) out->SetLinesStartingBy(value(2));
      if (r.Decision()) out->SetLinesTerminatedBy(value(2));
    }
    r.Done();
    return out;
  }

  U<TSQLGroupByList> group_by_clause(int n) {
    TZQ_BUILDS(group_by_clause, "mysql");
    R r(FP, n);
    auto g = NewNode<TSQLGroupByList>(C);
    r.Token();
    r.Token();
    CommaList(r, *g, P::kProd_value_expression, ValueExpression());
    if (r.Decision()) {
      r.Token();
      r.Token();
      MySQLExtender(*g).WithRollup = true;
    }
    r.Done();
    return g;
  }

  int row_count(int n) {
    TZQ_BUILDS(row_count, "mysql");
    R r(FP, n);
    r.Decision();
    const std::string text = r.Token().Text;
    r.Done();
    return std::stoi(text);  // the grammar let only counts that fit through
  }

  // LIMIT count [ OFFSET offset ] or LIMIT offset, count.
  U<TSQLLimit> limit_clause(int n) {
    TZQ_BUILDS(limit_clause, "mysql");
    using A = typename P::Rule::limit_clause;
    R r(FP, n);
    r.Token();
    const int first = D().row_count(r.Child(P::kProd_row_count));
    U<TSQLLimit> limit;
    switch (r.Decision()) {
      case A::offset: {
        r.Token();
        auto lo = NewNode<TSQLLimitOffset>(C);
        lo->Count = first;
        lo->Offset = D().row_count(r.Child(P::kProd_row_count));
        limit = std::move(lo);
        break;
      }
      case A::comma: {
        r.Token();
        auto ol = NewNode<TSQLOffsetLimit>(C);
        ol->Offset = first;
        ol->Count = D().row_count(r.Child(P::kProd_row_count));
        limit = std::move(ol);
        break;
      }
      default:
        limit = NewNode<TSQLLimit>(C);
        limit->Count = first;
        break;
    }
    r.Done();
    return limit;
  }

  // [ identifier ] StringLiteral [ COLLATE identifier ]: the string as written, its
  // introducer and collation in its extender; literal, when given, gets the string's token.
  U<TastTokenString> token_string(int n, TzqToken* literal = nullptr) {
    TZQ_BUILDS(token_string, "mysql");
    R r(FP, n);
    U<TastTokenIdentifier> charset;
    if (r.Decision()) charset = D().identifier(r.Child(P::kProd_identifier));
    const TzqToken& token = r.Token();
    if (literal) *literal = token;
    auto s = NewNode<TastTokenString>(C, token.Text);
    TMYSQLastTokenStringExtender& ext = MySQLExtender(*s);
    ext.SetCharacterSet(std::move(charset));
    if (r.Decision()) {
      r.Token();
      ext.SetCollation(D().identifier(r.Child(P::kProd_identifier)));
    }
    r.Done();
    return s;
  }

  // --- Names ---

  // A string alias ('b') becomes a case-sensitive name of the text the server reads; an
  // empty one ('') names nothing and is refused at its token.
  void alias_name(int n, TSQLAliasExpression& alias) {
    TZQ_BUILDS(alias_name, "mysql");
    using A = typename P::Rule::alias_name;
    R r(FP, n);
    if (r.Decision() == A::identifier) {
      alias.SetAliasName(D().identifier(r.Child(P::kProd_identifier)));
    } else {
      TzqToken literal;
      auto s = D().token_string(r.Child(P::kProd_token_string), &literal);
      std::string text = MySQLUnquoteString(s->Text());
      if (text.empty()) throw EzqRefusedToken(literal);
      alias.SetAliasName(NewNode<TastTokenIdentifier>(C, std::move(text), true));
    }
    r.Done();
  }

  // [ ( identifier | ε ) "." ] identifier: ".t" has an empty qualifier.
  U<TSQLDatabaseObject> object_name(int n) {
    TZQ_BUILDS(object_name, "mysql");
    R r(FP, n);
    auto name = NewNode<TSQLDatabaseObject>(C);
    if (r.Decision()) Qualifier(r, *name);
    name->AppendPart(D().identifier(r.Child(P::kProd_identifier)));
    r.Done();
    return name;
  }

  // [ [ ( identifier | ε ) "." ] identifier "." ] identifier.
  U<TSQLObjectColumn> column_reference(int n) {
    TZQ_BUILDS(column_reference, "mysql");
    R r(FP, n);
    auto col = NewNode<TSQLObjectColumn>(C);
    if (r.Decision()) {
      if (r.Decision()) Qualifier(r, *col);
      col->AppendPart(D().identifier(r.Child(P::kProd_identifier)));
      r.Token();
    }
    col->AppendPart(D().identifier(r.Child(P::kProd_identifier)));
    r.Done();
    return col;
  }

  // ( identifier | ε ) ".": the qualifier, an empty name when none is written.
  void Qualifier(R& r, TSQLQualifiedName& name) {
    if (r.Decision() == 0)
      name.AppendPart(D().identifier(r.Child(P::kProd_identifier)));
    else
      name.AppendPart(NewNode<TastTokenIdentifier>(C, "", false));
    r.Token();
  }

  // `a``b` keeps one back quote; under ANSI_QUOTES "a""b" likewise with the double quote.
  U<TastTokenIdentifier> identifier_quoted(R& r) {
    const std::string& text = r.Token().Text;
    const char* q = !text.empty() && text[0] == '"' ? "\"" : "`";
    return NewNode<TastTokenIdentifier>(C, UnquoteIdentifier(text, q, q), true);
  }

  // --- Conditions ---

  U<TSQLExpressionItem> value_expression(int n) {  // the OR level, as search_condition
    TZQ_BUILDS(value_expression, "mysql");
    return logical_list<TSQLExpressionOr>(n, P::kProd_boolean_term, [this](int c) { return D().boolean_term(c); });
  }

  U<TSQLExpressionItem> boolean_primary(int n) {
    R r(FP, n);
    auto result = P::Dispatch_boolean_primary(D(), r);
    r.Done();
    return result;
  }
  U<TSQLExpressionItem> Additive(R& r) { return D().additive_expression(r.Child(P::kProd_additive_expression)); }
  // A value used as a condition, or the left operand of its predicate.
  U<TSQLExpressionItem> boolean_primary_value(R& r) {
    U<TSQLExpressionItem> value = Additive(r);
    if (!r.Decision()) return value;
    return D().predicate(r.Child(P::kProd_predicate), std::move(value));
  }
  U<TSQLExpressionItem> boolean_primary_no_operand(R& r) {  // a criteria cell: "> 5", "LIKE 'a%'"
    return D().predicate(r.Child(P::kProd_predicate), nullptr);
  }
  U<TSQLExpressionItem> boolean_primary_exists(R& r) {
    r.Token();
    r.Token();
    auto ex = NewNode<TSQLExpressionExists>(C);
    ex->SetStatement(D().subquery_statement(r.Child(P::kProd_subquery_statement)));
    r.Token();
    return ex;
  }

  // One operator part, over the left operand (null in a criteria cell).
  U<TSQLExpressionItem> predicate(int n, U<TSQLExpressionItem> left) {
    TZQ_BUILDS(predicate, "mysql");
    R r(FP, n);
    U<TSQLExpressionItem> result = Predicate(r, std::move(left));
    r.Done();
    return result;
  }
  U<TSQLExpressionItem> Predicate(R& r, U<TSQLExpressionItem> left) {
    using A = typename P::Rule::predicate;
    switch (r.Decision()) {
      case A::truth: {
        r.Token();
        auto constant = NewNode<TSQLExpressionConstant>(C);
        const bool isTrue = r.Decision() == 0;
        r.Token();
        constant->AddKeyword(isTrue ? "True" : "False", false, 2);
        return NewNode<TSQLExpressionOperatorBinary>(C, std::move(left), NewNode<TSQLOperator>(C, "="),
                                                     std::move(constant));
      }
      case A::comparison: {
        auto op = D().comp_op(r.Child(P::kProd_comp_op));
        if (r.Decision() == A::value)
          return NewNode<TSQLExpressionOperatorBinary>(C, std::move(left), std::move(op), Additive(r));
        return D().quantified_subquery(r.Child(P::kProd_quantified_subquery), std::move(left), std::move(op));
      }
      case A::is_null: {
        r.Token();
        auto is = WithLeft<TSQLExpressionIsNull>(std::move(left));
        is->Negated = OptionalNot(r);
        r.Token();
        return is;
      }
      case A::like: {
        auto like = WithLeft<TSQLExpressionLikeTemplate>(std::move(left));
        like->Negated = OptionalNot(r);
        r.Token();
        like->LikeKeyword = "Like";
        like->SetPattern(Additive(r));
        if (r.Decision()) {
          r.Token();
          like->SetEscapeExpression(Additive(r));
        }
        return like;
      }
      case A::between: {
        auto between = WithLeft<TSQLExpressionBetween>(std::move(left));
        between->Negated = OptionalNot(r);
        r.Token();
        between->SetLowerBound(Additive(r));
        r.Token();
        between->SetUpperBound(Additive(r));
        return between;
      }
      default: {  // A::in
        const bool negated = OptionalNot(r);
        r.Token();
        r.Token();
        U<TSQLExpressionItem> result;
        if (r.Decision() == A::subquery) {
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
    }
  }

  U<TSQLExpressionItem> additive_expression(int n) {
    TZQ_BUILDS(additive_expression, "mysql");
    return binary_chain(n, P::kProd_term, [this](int c) { return D().term(c); });
  }
  U<TSQLExpressionItem> term(int n) {  // MOD and DIV keep the letter case written
    TZQ_BUILDS(term, "mysql");
    return binary_chain(n, P::kProd_factor, [this](int c) { return D().factor(c); });
  }

  // --- Primaries ---

  // TRUE and FALSE written without quotes are the server's literals, not columns.
  U<TSQLExpressionItem> value_expression_primary_column(R& r) {
    U<TSQLObjectColumn> column = D().column_reference(r.Child(P::kProd_column_reference));
    auto* id = column->PartCount() == 1 ? dynamic_cast<TastTokenIdentifier*>(column->Part(0)) : nullptr;
    if (id && !id->CaseSensitive() && (SameText(id->Text(), "true") || SameText(id->Text(), "false"))) {
      auto c = NewNode<TSQLExpressionConstant>(C);
      c->AddKeyword(SameText(id->Text(), "true") ? "True" : "False", false, 2);
      return c;
    }
    auto col = NewNode<TSQLExpressionColumn>(C);
    col->SetColumn(std::move(column));
    return col;
  }
  U<TSQLExpressionItem> value_expression_primary_group_concat(R& r) {
    return D().group_concat_function(r.Child(P::kProd_group_concat_function));
  }
  U<TSQLExpressionItem> value_expression_primary_extract(R& r) {
    return D().extract_expression(r.Child(P::kProd_extract_expression));
  }
  U<TSQLExpressionItem> value_expression_primary_convert(R& r) {
    return D().convert_function(r.Child(P::kProd_convert_function));
  }
  U<TSQLExpressionItem> value_expression_primary_interval(R& r) {
    return D().interval_expression(r.Child(P::kProd_interval_expression));
  }
  // ?, ?name, ?`name` (and : and @ alike): the marker, and the name when one is written.
  U<TSQLExpressionItem> value_expression_primary_question_parameter(R& r) {
    const std::string text = r.Token().Text;
    auto p = NewNode<TSQLExpressionParameter>(C);
    p->SetMarker(NewNode<TastTokenSymbol>(C, text.substr(0, 1)));
    if (text.size() > 1) p->SetParameterName(NewNode<TastToken>(C, text.substr(1)));
    return p;
  }
  U<TSQLExpressionItem> value_expression_primary_colon_parameter(R& r) {
    return value_expression_primary_question_parameter(r);
  }
  U<TSQLExpressionItem> value_expression_primary_at_parameter(R& r) {
    return value_expression_primary_question_parameter(r);
  }

  U<TSQLExpressionItem> literal(int n) {
    TZQ_BUILDS(literal, "mysql");
    using A = typename P::Rule::literal;
    R r(FP, n);
    auto c = NewNode<TSQLExpressionConstant>(C);
    const int d = r.Decision();
    switch (d) {
      case A::integer:
      case A::real:
      case A::hex:
        c->AddNumber(r.Token().Text, false, 2);
        break;
      case A::null:
        r.Token();
        c->AddKeyword("Null", false, 2);
        break;
      case A::string:
        c->Add(D().token_string(r.Child(P::kProd_token_string)));
        break;
      case A::datetime:
        c->AddString(r.Token().Text, false, 2);
        break;
      case A::variable: {
        R v(FP, r.Child(P::kProd_global_variable));
        v.Decision();
        c->AddKeyword(v.Token().Text, false, 2);
        v.Done();
        break;
      }
      default: {  // CURRENT_DATE ... LOCALTIMESTAMP [ "(" ")" ]
        static const char* const kWords[] = {"Current_Date", "Current_Time", "Current_TimeStamp",
                                             "Current_User", "LocalTime",    "LocalTimeStamp"};
        r.Token();
        c->AddKeyword(kWords[d - A::current_date], false, 2);
        if (r.Decision()) {
          r.Token();
          r.Token();
          c->AddSymbol("(", false, 2);
          c->AddSymbol(")", false, 2);
        }
        break;
      }
    }
    r.Done();
    return c;
  }

  // ( LEFT | RIGHT | qualified_name ) "(" ( "*" | [ ALL | DISTINCT ] argument_list ) ")".
  U<TSQLExpressionItem> function_call(int n) {
    TZQ_BUILDS(function_call, "mysql");
    using A = typename P::Rule::function_call;
    R r(FP, n);
    U<TSQLQualifiedName> name;
    if (r.Decision() == A::keyword) {
      R k(FP, r.Child(P::kProd_keyword_function_name));
      name = NewNode<TSQLQualifiedName>(C);
      name->AddBuiltin(k.Decision() == 0 ? "Left" : "Right");
      k.Token();
      k.Done();
    } else {
      name = D().qualified_name(r.Child(P::kProd_qualified_name));
      // A built-in function takes the provider's spelling; any other function named without
      // quotes prints as written: IF, MOD and REPLACE are words the server reserves as names
      // but reads as functions.
      auto* id = name->PartCount() == 1 ? dynamic_cast<TastTokenIdentifier*>(name->Part(0)) : nullptr;
      if (id && !id->CaseSensitive()) {
        const char* builtin = TzqMYSQLSyntaxProvider::BuiltinFunctionSpelling(id->Text());
        const std::string text = builtin ? builtin : id->Text();
        name = NewNode<TSQLQualifiedName>(C);
        name->AddBuiltin(text);
      }
    }
    r.Token();
    U<TSQLExpressionItem> result;
    if (r.Decision() == A::star) {
      r.Token();
      auto agg = NewNode<TSQLExpressionAggregate>(C);
      agg->SetFunctionName(std::move(name));
      result = std::move(agg);
    } else {
      bool distinct = false;
      if (r.Decision()) {
        distinct = r.Decision() == A::distinct;
        r.Token();
      }
      auto args = D().argument_list(r.Child(P::kProd_argument_list));
      // DISTINCT makes any name an aggregate (a function the server knows as one), so
      // that it is never lost.
      const bool known = C && (C->IsAggregateName(*name) || C->IsAggregateNameWithoutDistinct(*name));
      if (known || distinct) {
        if (known) C->FixupAggregateName(*name);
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

  // KEYWORD "(": a node list that begins with them; CloseCall adds ")" and ends the rule.
  U<TastNodeWithList> OpenCall(R& r, const char* keyword) {
    auto list = NewNode<TastNodeWithList>(C);
    r.Token();
    list->AddKeyword(keyword);
    r.Token();
    list->AddSymbolToken("(");
    return list;
  }
  U<TSQLExpressionItem> CloseCall(R& r, U<TastNodeWithList> list) {
    r.Token();
    list->AddSymbolToken(")");
    auto nodes = NewNode<TSQLExpressionNodesList>(C);
    nodes->SetNodes(std::move(list));
    r.Done();
    return nodes;
  }

  // Group_Concat ( [ Distinct ] a , b [ Order By ... ] [ Separator '...' ] ).
  U<TSQLExpressionItem> group_concat_function(int n) {
    TZQ_BUILDS(group_concat_function, "mysql");
    R r(FP, n);
    auto list = OpenCall(r, "Group_Concat");
    if (r.Decision()) {
      r.Token();
      list->AddKeyword("Distinct");
      list->AddSpace(2);
    }
    list->Add(D().value_expression(r.Child(P::kProd_value_expression)));
    while (r.Decision()) {
      r.Token();
      list->AddSymbolToken(",");
      list->AddSpace(2);
      list->Add(D().value_expression(r.Child(P::kProd_value_expression)));
    }
    if (r.Decision()) {
      auto ob = D().order_by_clause(r.Child(P::kProd_order_by_clause));
      list->AddSpace(2);
      list->AddKeyword("Order");
      list->AddSpace(2);
      list->AddKeyword("By");
      list->AddSpace(2);
      list->Add(std::move(ob));
    }
    if (r.Decision()) {
      r.Token();
      list->AddSpace(2);
      list->AddKeyword("Separator");
      list->AddSpace(2);
      list->Add(D().token_string(r.Child(P::kProd_token_string)));
    }
    return CloseCall(r, std::move(list));
  }

  // Convert ( x Using cs ) or Convert ( x, type ).
  U<TSQLExpressionItem> convert_function(int n) {
    TZQ_BUILDS(convert_function, "mysql");
    using A = typename P::Rule::convert_function;
    R r(FP, n);
    auto list = OpenCall(r, "Convert");
    list->Add(D().value_expression(r.Child(P::kProd_value_expression)));
    const bool usingCharset = r.Decision() == A::using_charset;
    r.Token();
    if (usingCharset) {
      list->AddSpace(2);
      list->AddKeyword("Using");
    } else {
      list->AddSymbolToken(",");
    }
    list->AddSpace(2);
    list->Add(D().identifier(r.Child(P::kProd_identifier)));
    return CloseCall(r, std::move(list));
  }

  // Interval <value> <unit>.
  U<TSQLExpressionItem> interval_expression(int n) {
    TZQ_BUILDS(interval_expression, "mysql");
    static const char* const kUnits[] = {"Microsecond",
                                         "Second",
                                         "Minute",
                                         "Hour",
                                         "Day",
                                         "Week",
                                         "Month",
                                         "Quarter",
                                         "Year",
                                         "Second_Microsecond",
                                         "Minute_Microsecond",
                                         "Minute_Second",
                                         "Hour_Microsecond",
                                         "Hour_Second",
                                         "Hour_Minute",
                                         "Day_Microsecond",
                                         "Day_Second",
                                         "Day_Minute",
                                         "Day_Hour",
                                         "Year_Month"};
    R r(FP, n);
    auto c = NewNode<TSQLExpressionConstant>(C);
    r.Token();
    c->AddKeyword("Interval", false, 2);
    c->AddSpace(2);
    c->Add(D().value_expression(r.Child(P::kProd_value_expression)));
    c->AddSpace(2);
    const int unit = r.Decision();
    r.Token();
    c->AddKeyword(kUnits[unit], false, 2);
    r.Done();
    return c;
  }

  // --- Types ---

  // Type words, spelled as they print.
  static constexpr const char* kMySQLTypeSpellings[] = {
      "Bool",         "Boolean",    "Date",       "DateTime",      "Time",       "TinyBLOb",
      "TinyText",     "MediumBLOb", "MediumText", "LongBLOb",      "LongText",   "Geometry",
      "Point",        "LineString", "Polygon",    "MultiGeometry", "MultiPoint", "MultiLineString",
      "MultiPolygon", "Bit",        "TinyInt",    "SmallInt",      "MediumInt",  "Int",
      "Integer",      "BigInt",     "TimeStamp",  "Year",          "NChar",      "NVarChar",
      "VarChar",      "Char",       "Character",  "Binary",        "VarBinary",  "BLOb",
      "Text",         "Float",      "Double",     "Decimal",       "Dec",        "Numeric",
      "Fixed",        "Enum",       "Set"};
  std::string MySQLTypeWord(R& r) {
    return zqKeywordSpelling(r.Token().Text, kMySQLTypeSpellings, std::size(kMySQLTypeSpellings));
  }

  U<TSQLType> data_type(int n) {
    TZQ_BUILDS(data_type, "mysql");
    using A = typename P::Rule::data_type;
    R r(FP, n);
    U<TSQLType> result;
    if (r.Decision() == A::named) {
      R tn(FP, r.Child(P::kProd_type_name));
      auto u = NewNode<TSQLTypeUser>(C);
      u->SetTypeName(D().qualified_name(tn.Child(P::kProd_qualified_name)));
      tn.Done();
      r.Done();
      return u;
    }
    auto st = NewNode<TSQLTypeStandard>(C);
    auto toks = NewNode<TastNodeWithList>(C);
    switch (r.Decision()) {
      case A::plain:
        r.Decision();
        toks->AddKeyword(MySQLTypeWord(r));
        break;
      case A::sized:
        if (r.Decision() == A::national_char) {
          if (r.Decision()) {
            r.Token();
            toks->AddKeyword("National");
            toks->AddSpace(2);
          }
          r.Decision();
          toks->AddKeyword(MySQLTypeWord(r));
          OptionalVarying(r, *toks);
        } else {
          toks->AddKeyword(MySQLTypeWord(r));
        }
        if (r.Decision()) Length(r, *toks);
        break;
      case A::decimal:
        if (r.Decision() == 1) {  // DOUBLE [ PRECISION ]
          toks->AddKeyword(MySQLTypeWord(r));
          if (r.Decision()) {
            r.Token();
            toks->AddKeyword("Precision", true, 2);
          }
        } else {
          toks->AddKeyword(MySQLTypeWord(r));
        }
        if (r.Decision()) {
          r.Token();
          toks->AddSymbolToken("(");
          toks->AddNumber(r.Token().Text);
          if (r.Decision()) {
            r.Token();
            toks->AddSymbolToken(",");
            toks->AddNumber(r.Token().Text);
          }
          r.Token();
          toks->AddSymbolToken(")");
        }
        break;
      default: {  // A::enum_set: ENUM | SET "(" token_string { "," token_string } ")"
        r.Decision();
        toks->AddKeyword(MySQLTypeWord(r));
        r.Token();
        toks->AddSymbolToken("(");
        toks->Add(D().token_string(r.Child(P::kProd_token_string)));
        while (r.Decision()) {
          r.Token();
          toks->AddSymbolToken(",");
          toks->Add(D().token_string(r.Child(P::kProd_token_string)));
        }
        r.Token();
        toks->AddSymbolToken(")");
        break;
      }
    }
    st->SetTypeTokens(std::move(toks));
    r.Done();
    return st;
  }
};
}  // namespace

std::unique_ptr<TastNode> MYSQLParser::BuildEntry(TzqParseEntry entry, int node) {
  return MYSQLTreeBuilder(*this).BuildEntry(entry, node);
}
