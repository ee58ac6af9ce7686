#include "UNIVERSALPars.h"

#include "zqAST.h"
#include "zqASTUtils.h"
#include "zqBaseSQLContext.h"
#include "zqBaseScanner.h"
#include "zqSQLTreeBuilder.h"

#include "UNIVERSALGrammar.inc"

namespace {
// The universal rules whose alternatives differ from the other dialects of the family.
class UNIVERSALTreeBuilder : public TzqSQLTreeBuilder<UNIVERSALParser, UNIVERSALTreeBuilder> {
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
        id = NewNode<TastTokenIdentifier>(C, UnquoteIdentifier(r.Token().Text, "[", "]"), true);
        break;
      case 2:
        id = NewNode<TastTokenIdentifier>(C, UnquoteIdentifier(r.Token().Text, "\"", "\""), true);
        break;
      case 3:
        id = NewNode<TastTokenIdentifier>(C, UnquoteIdentifier(r.Token().Text, "`", "`"), true);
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
      if (r.Decision() == 0)
        list->Add(value_expression(r.Child(P::kProd_value_expression)));
      else
        list->Add(search_condition(r.Child(P::kProd_search_condition)));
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
      case 4:
        result = substring_function(r.Child(P::kProd_substring_function));
        break;
      case 5: {
        r.Token();
        auto sel = NewNode<TSQLExpressionSelect>(C);
        sel->SetStatement(subquery_statement(r.Child(P::kProd_subquery_statement)));
        r.Token();
        result = std::move(sel);
        break;
      }
      case 6:
        result = case_expression(r.Child(P::kProd_case_expression));
        break;
      case 7:
        result = cast_specification(r.Child(P::kProd_cast_specification));
        break;
      case 8: {
        r.Token();
        auto p = NewNode<TSQLExpressionParameter>(C);
        p->SetMarker(NewNode<TastTokenSymbol>(C, "?"));
        if (r.Decision()) p->SetParameterName(NewNode<TastTokenNumber>(C, r.Token().Text));
        result = std::move(p);
        break;
      }
      default: {
        const std::string marker = r.Token().Text;  // ":" or "@"
        auto p = NewNode<TSQLExpressionParameter>(C);
        p->SetMarker(NewNode<TastTokenSymbol>(C, marker));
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
    static const char* const kNames[] = {
        "Position", "Char_Length", "Character_Length", "Octet_Length", "Bit_Length", "Extract", "SubString",
        "Upper", "Lower", "Convert", "Translate", "Trim", "Left", "Right", "Current_Time", "Current_Timestamp",
        "Day", "Hour", "Microsecond", "Minute", "Month", "Second", "Year", "NullIf", "Coalesce"};
    R r(FP, n);
    auto name = NewNode<TSQLQualifiedName>(C);
    int d = r.Decision();
    r.Token();
    name->AddBuiltin(kNames[d]);
    r.Done();
    return name;
  }
};
}  // namespace

std::unique_ptr<TastNode> UNIVERSALParser::BuildEntry(TzqParseEntry entry, int node) {
  return UNIVERSALTreeBuilder(*this).BuildEntry(entry, node);
}
