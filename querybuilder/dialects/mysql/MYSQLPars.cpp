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

  // The productions mysql.grammar overrides that the family's rules read, with the hooks
  // below for MySQL's own parts.
  static constexpr bool ReadsWithFamilyRule(std::string_view production) {
    return zqOneOf(production, {"select_statement", "subquery_statement", "query_expression", "query_specification",
                                "select_clause", "group_by_clause", "additive_expression", "term", "literal",
                                "function_call", "data_type"});
  }

  // A statement has no ORDER BY of its own: the last block's is read with the block.
  void statement_order_by(R&, TSQLSubSelectStatement&) {}

  // UNION [ ALL ]: each member keeps UNION as written.
  TzqSetOperator query_expression_operator(R& r) {
    TzqSetOperator op{std::string(r.Token().Text)};
    op.All = OptionalAll(r);
    return op;
  }
  // [ order_by_clause ] [ limit_clause ] [ procedure_clause ] [ locking_clause ] after HAVING
  void query_specification_tail(R& r, TSQLSubQuerySelectExpression& q) {
    TMYSQLSubQuerySelectExpressionExtender& ext = MySQLExtender(q);
    if (r.Decision()) q.SetOrderBy(D().order_by_clause(r.Child(P::kProd_order_by_clause)));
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
  }
  U<TSQLSubQuerySelectMode> select_clause_mode(R& r, int d) {
    if (d != P::Rule::select_clause::distinct_row) return TzqSQLTreeBuilder::select_clause_mode(r, d);
    r.Token();
    return NewNode<TSQLSubQuerySelectModeDistinctRow>(C);
  }
  void select_clause_options(R& r, TSQLSubQuerySelectExpression& q) {
    TMYSQLSubQuerySelectExpressionExtender& ext = MySQLExtender(q);
    while (r.Decision()) {  // options, in bit order of their alternatives; a repeat changes nothing
      ext.SelectOptions |= static_cast<uint8_t>(1 << r.Decision());
      r.Token();
    }
  }
  void select_clause_tail(R& r, TSQLSubQuerySelectExpression& q) {  // [ into_clause ]
    if (r.Decision()) MySQLExtender(q).SetIntoClause(D().into_clause(r.Child(P::kProd_into_clause)));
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

  void group_by_clause_tail(R& r, TSQLGroupByList& g) {  // [ WITH ROLLUP ]
    if (!r.Decision()) return;
    r.Token();
    r.Token();
    MySQLExtender(g).WithRollup = true;
  }
  int row_count(int n) {
    TZQ_BUILDS(row_count, "mysql");
    R r(FP, n);
    r.Decision();
    const std::string text(r.Token().Text);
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
      std::string text = MySQLUnquoteString(std::string(s->Text()));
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

  // [ ( named: identifier "." [ identifier "." ] | empty: "." identifier "." ) ] identifier:
  // ".t.c" has an empty first qualifier.
  U<TSQLObjectColumn> column_reference(int n) {
    TZQ_BUILDS(column_reference, "mysql");
    R r(FP, n);
    auto col = NewNode<TSQLObjectColumn>(C);
    if (r.Decision()) {
      if (r.Decision() == P::Rule::column_reference::empty) {
        r.Token();
        col->AppendPart(NewNode<TastTokenIdentifier>(C, "", false));
        col->AppendPart(D().identifier(r.Child(P::kProd_identifier)));
        r.Token();
      } else {
        col->AppendPart(D().identifier(r.Child(P::kProd_identifier)));
        r.Token();
        if (r.Decision()) {
          col->AppendPart(D().identifier(r.Child(P::kProd_identifier)));
          r.Token();
        }
      }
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
    const std::string_view text = r.Token().Text;
    const char* q = !text.empty() && text[0] == '"' ? "\"" : "`";
    return TastTokenIdentifier::CreateAsWritten(C, UnquoteIdentifier(std::string(text), q, q), true);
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
      case A::sounds_like: {
        r.Token();
        r.Token();
        return NewNode<TSQLExpressionOperatorBinary>(C, std::move(left), NewNode<TSQLOperator>(C, "Sounds Like"),
                                                     Additive(r));
      }
      case A::is_null:
        return IsNullPredicate(r, std::move(left));
      case A::like:
        return LikePredicate(r, std::move(left), [&] { return Additive(r); });
      case A::between:
        return BetweenPredicate(r, std::move(left), [&] { return Additive(r); });
      default:  // A::in
        return InPredicate(r, std::move(left), A::subquery);
    }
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
    const std::string text(r.Token().Text);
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

  // Literals of MySQL's own labels.
  U<TSQLExpressionConstant> literal_string(R& r) { return D().string_literal(r.Child(P::kProd_string_literal)); }
  U<TSQLExpressionConstant> literal_bit(R& r) { return NumberLiteral(r); }
  // ( N'x' | [ _charset ] 'x' ) { 'y' } [ COLLATE c ]: each piece a string token as written,
  // a blank between them, as the server joins them; N and the introducer stand against the
  // first piece, the collation after the last.
  U<TSQLExpressionConstant> string_literal(int n) {
    TZQ_BUILDS(string_literal, "mysql");
    R r(FP, n);
    auto c = NewNode<TSQLExpressionConstant>(C);
    U<TastTokenIdentifier> introducer;
    std::string text;
    if (r.Decision() == P::Rule::string_literal::national) {
      const std::string_view national = r.Token().Text;  // N'x': N, then the string
      introducer = NewNode<TastTokenIdentifier>(C, std::string(national.substr(0, 1)), false);
      text = national.substr(1);
    } else {
      if (r.Decision()) introducer = D().identifier(r.Child(P::kProd_identifier));
      text = r.Token().Text;
    }
    auto piece = NewNode<TastTokenString>(C, text);
    MySQLExtender(*piece).SetCharacterSet(std::move(introducer));
    TastTokenString* last = piece.get();
    c->Add(std::move(piece));
    while (r.Decision()) {
      auto next = NewNode<TastTokenString>(C, r.Token().Text);
      last = next.get();
      c->AddSpace(2);
      c->Add(std::move(next));
    }
    if (r.Decision()) {
      r.Token();
      MySQLExtender(*last).SetCollation(D().identifier(r.Child(P::kProd_identifier)));
    }
    r.Done();
    return c;
  }
  U<TSQLExpressionConstant> literal_datetime(R& r) { return TextLiteral(r); }
  U<TSQLExpressionConstant> literal_variable(R& r) {
    R v(FP, r.Child(P::kProd_global_variable));
    v.Decision();
    auto c = NewNode<TSQLExpressionConstant>(C);
    c->AddKeyword(std::string(v.Token().Text), false, 2);
    v.Done();
    return c;
  }
  // CURRENT_DATE ... LOCALTIMESTAMP [ "(" ")" ]
  U<TSQLExpressionConstant> ClockLiteral(R& r, const char* word) {
    auto c = KeywordLiteral(r, word);
    if (r.Decision()) {
      r.Token();
      r.Token();
      c->AddSymbol("(", false, 2);
      c->AddSymbol(")", false, 2);
    }
    return c;
  }
  U<TSQLExpressionConstant> literal_current_date(R& r) { return ClockLiteral(r, "Current_Date"); }
  U<TSQLExpressionConstant> literal_current_time(R& r) { return ClockLiteral(r, "Current_Time"); }
  U<TSQLExpressionConstant> literal_current_timestamp(R& r) { return ClockLiteral(r, "Current_TimeStamp"); }
  U<TSQLExpressionConstant> literal_current_user(R& r) { return ClockLiteral(r, "Current_User"); }
  U<TSQLExpressionConstant> literal_localtime(R& r) { return ClockLiteral(r, "LocalTime"); }
  U<TSQLExpressionConstant> literal_localtimestamp(R& r) { return ClockLiteral(r, "LocalTimeStamp"); }
  // ( LEFT | RIGHT | qualified_name ) "(" ...
  U<TSQLQualifiedName> function_call_name(R& r) {
    U<TSQLQualifiedName> name;
    if (r.Decision() == P::Rule::function_call::keyword) {
      R k(FP, r.Child(P::kProd_keyword_function_name));
      name = NewNode<TSQLQualifiedName>(C);
      name->AddBuiltin(k.Decision() == 0 ? "Left" : "Right");
      k.Token();
      k.Done();
      return name;
    }
    // A built-in function takes the provider's spelling; any other function named without
    // quotes prints as written: IF, MOD and REPLACE are words the server reserves as names
    // but reads as functions.
    const int qualified = r.Child(P::kProd_qualified_name);
    {
      // The usual call, a name of one plain identifier (never case-sensitive, see
      // identifier_plain), becomes the built-in word without an identifier made first.
      R q(FP, qualified);
      if (!q.Decision()) {
        R id(FP, q.Child(P::kProd_identifier));
        if (id.Decision() == P::Rule::identifier::plain) {
          const std::string_view written = id.Token().Text;
          id.Done();
          q.Done();
          const char* builtin = TzqMYSQLSyntaxProvider::BuiltinFunctionSpelling(written);
          name = NewNode<TSQLQualifiedName>(C);
          name->AddBuiltin(builtin ? std::string(builtin) : std::string(written));
          return name;
        }
      }
    }
    name = D().qualified_name(qualified);
    // The name read keeps its node: its one part becomes the built-in word.
    TastNode* part = name->PartCount() == 1 ? name->Part(0) : nullptr;
    if (part && part->Is<TastTokenIdentifier>() && !static_cast<TastTokenIdentifier*>(part)->CaseSensitive()) {
      const TzqNodeText& written = static_cast<TastTokenIdentifier*>(part)->Text();
      const char* builtin = TzqMYSQLSyntaxProvider::BuiltinFunctionSpelling(std::string(written));
      auto word = builtin ? NewNode<TastTokenBuiltin>(C, std::string(builtin)) : NewNode<TastTokenBuiltin>(C, written);
      name->SetItem(0, std::move(word));
      if (name->DatabaseLink()) name->SetDatabaseLink(nullptr);
    }
    return name;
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
  std::string TypeWord(R& r) {
    return zqKeywordSpelling(r.Token().Text, kMySQLTypeSpellings, std::size(kMySQLTypeSpellings));
  }

  // The standard types of MySQL's labels, spelled by its TypeWord.
  void data_type_plain(R& r, TastNodeWithList& toks) {
    r.Decision();
    toks.AddKeyword(TypeWord(r));
  }
  void data_type_sized(R& r, TastNodeWithList& toks) {
    using A = typename P::Rule::data_type;
    if (r.Decision() == A::national_char)
      D().data_type_national_char(r, toks);
    else
      toks.AddKeyword(TypeWord(r));
    OptionalLength(r, toks);
  }
  // ( FLOAT | DOUBLE [ PRECISION ] | DECIMAL | DEC | NUMERIC | FIXED ) [ "(" precision [ "," scale ] ")" ]
  void data_type_decimal(R& r, TastNodeWithList& toks) {
    const bool isDouble = r.Decision() == 1;
    toks.AddKeyword(TypeWord(r));
    if (isDouble && r.Decision()) {
      r.Token();
      toks.AddKeyword("Precision", true, 2);
    }
    if (r.Decision()) PrecisionScale(r, toks);
  }
  // ( ENUM | SET ) "(" token_string { "," token_string } ")"
  void data_type_enum_set(R& r, TastNodeWithList& toks) {
    r.Decision();
    toks.AddKeyword(TypeWord(r));
    r.Token();
    toks.AddSymbolToken("(");
    toks.Add(D().token_string(r.Child(P::kProd_token_string)));
    while (r.Decision()) {
      r.Token();
      toks.AddSymbolToken(",");
      toks.Add(D().token_string(r.Child(P::kProd_token_string)));
    }
    r.Token();
    toks.AddSymbolToken(")");
  }
};
}  // namespace

std::unique_ptr<TastNode> MYSQLParser::BuildEntry(TzqParseEntry entry, int node) {
  return MYSQLTreeBuilder(*this).BuildEntry(entry, node);
}
