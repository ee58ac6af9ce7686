#include "SQL92Pars.h"

#include "zqAST.h"
#include "zqASTUtils.h"
#include "zqBaseSQLContext.h"
#include "zqBaseScanner.h"
#include "zqSQLTreeBuilder.h"

#include "SQL92Grammar.inc"

namespace {
// The SQL-92 rules whose alternatives differ from the other dialects of the family.
class SQL92TreeBuilder : public TzqSQLTreeBuilder<SQL92Parser, SQL92TreeBuilder> {
 public:
  using TzqSQLTreeBuilder::TzqSQLTreeBuilder;

  U<TastTokenIdentifier> identifier(int n) {
    R r(FP, n);
    U<TastTokenIdentifier> id;
    switch (r.Decision()) {
      case 0:
        id = NewNode<TastTokenIdentifier>(C, r.Token().Text, false);
        break;
      case 1:
        id = NewNode<TastTokenIdentifier>(C, UnquoteIdentifier(r.Token().Text, "\"", "\""), true);
        break;
      default: {
        R w(FP, r.Child(P::kProd_non_reserved_word));
        w.Decision();
        id = NewNode<TastTokenIdentifier>(C, w.Token().Text, false);
        w.Done();
        break;
      }
    }
    r.Done();
    return id;
  }

  U<TSQLExpressionsList> argument_list(int n) {
    R r(FP, n);
    U<TSQLExpressionsList> list;
    if (r.Decision()) {
      list = NewNode<TSQLExpressionsList>(C);
      list->Add(value_expression(r.Child(P::kProd_value_expression)));
      while (r.Decision()) {
        r.Token();
        list->Add(value_expression(r.Child(P::kProd_value_expression)));
      }
    }
    r.Done();
    return list;
  }

  U<TSQLExpressionItem> value_expression_primary(int n) {
    R r(FP, n);
    U<TSQLExpressionItem> result;
    switch (r.Decision()) {
      case 0: {
        r.Token();
        auto inner = value_expression(r.Child(P::kProd_value_expression));
        r.Token();
        result = NewNode<TSQLExpressionBrackets>(C, std::move(inner));
        break;
      }
      case 1:
        result = literal(r.Child(P::kProd_literal));
        break;
      case 2: {
        auto col = NewNode<TSQLExpressionColumn>(C);
        col->SetColumn(column_reference(r.Child(P::kProd_column_reference)));
        result = std::move(col);
        break;
      }
      case 3:
        result = function_call(r.Child(P::kProd_function_call));
        break;
      case 4: {
        r.Token();
        auto sel = NewNode<TSQLExpressionSelect>(C);
        sel->SetStatement(subquery_statement(r.Child(P::kProd_subquery_statement)));
        r.Token();
        result = std::move(sel);
        break;
      }
      case 5:
        result = case_expression(r.Child(P::kProd_case_expression));
        break;
      case 6:
        result = cast_specification(r.Child(P::kProd_cast_specification));
        break;
      case 7: {
        R nv(FP, r.Child(P::kProd_numeric_value_function));
        result = extract_expression(nv.Child(P::kProd_extract_expression));
        nv.Done();
        break;
      }
      case 8:
        result = substring_function(r.Child(P::kProd_substring_function));
        break;
      case 9: {
        r.Token();
        auto p = NewNode<TSQLExpressionParameter>(C);
        p->SetMarker(NewNode<TastTokenSymbol>(C, "?"));
        if (r.Decision()) p->SetParameterName(NewNode<TastTokenNumber>(C, r.Token().Text));
        result = std::move(p);
        break;
      }
      default: {
        r.Token();
        auto p = NewNode<TSQLExpressionParameter>(C);
        p->SetMarker(NewNode<TastTokenSymbol>(C, ":"));
        if (r.Decision() == 0)
          p->SetParameterName(identifier(r.Child(P::kProd_identifier)));
        else
          p->SetParameterName(NewNode<TastTokenNumber>(C, r.Token().Text));
        result = std::move(p);
        break;
      }
    }
    r.Done();
    return result;
  }

  U<TSQLQualifiedName> builtin_function_name(int n) {
    static const char* const kNames[] = {"Position", "Char_Length", "Character_Length", "Octet_Length",
                                         "Bit_Length", "Extract",    "SubString",        "Upper",
                                         "Lower",      "Convert",    "Translate",        "Trim",
                                         "Current_Time", "Current_Timestamp", "NullIf", "Coalesce"};
    R r(FP, n);
    auto name = NewNode<TSQLQualifiedName>(C);
    int d = r.Decision();
    r.Token();
    name->AddBuiltin(kNames[d]);
    r.Done();
    return name;
  }

  U<TSQLExpressionItem> extract_expression(int n) {
    R r(FP, n);
    auto list = NewNode<TastNodeWithList>(C);
    r.Token();
    list->AddBuiltin("Extract");
    r.Token();
    list->AddSymbolToken("(");
    list->Add(extract_field(r.Child(P::kProd_extract_field)));
    list->AddSpace(2);
    r.Token();
    list->AddKeyword("From");
    list->AddSpace(2);
    list->Add(value_expression(r.Child(P::kProd_value_expression)));
    r.Token();
    list->AddSymbolToken(")");
    auto nodes = NewNode<TSQLExpressionNodesList>(C);
    nodes->SetNodes(std::move(list));
    r.Done();
    return nodes;
  }

  U<TastNode> extract_field(int n) {
    R r(FP, n);
    U<TastNode> kw;
    if (r.Decision() == 0) {
      R dt(FP, r.Child(P::kProd_datetime_field));
      if (dt.Decision() == 0) {
        kw = non_second_datetime_field(dt.Child(P::kProd_non_second_datetime_field));
      } else {
        dt.Token();
        kw = NewNode<TastTokenKeyword>(C, "Second");
      }
      dt.Done();
    } else {
      R tz(FP, r.Child(P::kProd_time_zone_field));
      int d = tz.Decision();
      tz.Token();
      kw = NewNode<TastTokenKeyword>(C, d == 0 ? "TimeZone_Hour" : "TimeZone_Minute");
      tz.Done();
    }
    r.Done();
    return kw;
  }
};
}  // namespace

std::unique_ptr<TastNode> SQL92Parser::BuildEntry(TzqParseEntry entry, int node) {
  return SQL92TreeBuilder(*this).BuildEntry(entry, node);
}
