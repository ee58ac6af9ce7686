#pragma once
// The tree-building rules of data types (of CAST and the dialects' conversions) with their
// lengths, precisions and interval fields (see zqSQLTreeBuilderBase.h).
#include "zqSQLTreeBuilderBase.h"

template <class Base>
class TzqSQLTypeRules : public Base {
 protected:
  template <class T>
  using U = std::unique_ptr<T>;
  using typename Base::Dialect;
  using typename Base::P;
  using typename Base::R;
  using Base::C;
  using Base::D;
  using Base::FP;

 public:
  using Base::Base;

  void Length(R& r, TastNodeWithList& toks) {  // "(" IntegerNumber ")"
    r.Token();
    std::string num = r.Token().Text;
    r.Token();
    toks.AddSymbolToken("(");
    toks.AddNumber(num);
    toks.AddSymbolToken(")");
  }

  void PrecisionScale(R& r, TastNodeWithList& toks) {  // "(" IntegerNumber [ "," IntegerNumber ] ")"
    r.Token();
    std::string precision = r.Token().Text;
    toks.AddSymbolToken("(");
    toks.AddNumber(precision);
    if (r.Decision()) {
      r.Token();
      std::string scale = r.Token().Text;
      toks.AddSymbolToken(",");
      toks.AddNumber(scale);
    }
    toks.AddSymbolToken(")");
    r.Token();
  }

  void OptionalVarying(R& r, TastNodeWithList& toks) {
    if (r.Decision()) {
      r.Token();
      toks.AddKeyword("Varying", true, 2);
    }
  }

  // Type keywords, spelled as they print.
  static constexpr const char* kTypeSpellings[] = {"Int",     "Integer",   "SmallInt", "Real",  "Double",   "Date",
                                                   "Char",    "Character", "VarChar",  "NChar", "Bit",      "Float",
                                                   "Decimal", "Dec",       "Numeric",  "Time",  "TimeStamp"};
  std::string TypeWord(R& r) { return zqKeywordSpelling(r.Token().Text, kTypeSpellings, std::size(kTypeSpellings)); }

  U<TSQLType> data_type(int n) {
    TZQ_BUILDS(data_type, "sql92");
    using A = typename P::Rule::data_type;
    R r(FP, n);
    U<TSQLType> result;
    if (r.Decision() == A::named) {
      R tn(FP, r.Child(P::kProd_type_name));
      auto u = NewNode<TSQLTypeUser>(C);
      u->SetTypeName(D().qualified_name(tn.Child(P::kProd_qualified_name)));
      tn.Done();
      result = std::move(u);
    } else {
      auto st = NewNode<TSQLTypeStandard>(C);
      auto toks = NewNode<TastNodeWithList>(C);
      switch (r.Decision()) {
        case A::simple: {  // INT | INTEGER | SMALLINT | REAL | DOUBLE PRECISION | DATE
          r.Decision();
          const std::string word = TypeWord(r);
          toks->AddKeyword(word);
          if (word == "Double") {
            r.Token();
            toks->AddKeyword("Precision", true, 2);
          }
          break;
        }
        case A::character: {
          switch (r.Decision()) {
            case A::national_char:
              if (r.Decision()) {
                r.Token();
                toks->AddKeyword("National");
                toks->AddSpace(2);
              }
              r.Decision();
              toks->AddKeyword(TypeWord(r));
              OptionalVarying(r, *toks);
              break;
            case A::varchar:
            case A::float_type:
              toks->AddKeyword(TypeWord(r));
              break;
            default:  // NCHAR or BIT, [ VARYING ]
              toks->AddKeyword(TypeWord(r));
              OptionalVarying(r, *toks);
              break;
          }
          if (r.Decision()) Length(r, *toks);
          break;
        }
        case A::decimal: {
          r.Decision();
          toks->AddKeyword(TypeWord(r));
          if (r.Decision()) PrecisionScale(r, *toks);
          break;
        }
        case A::datetime: {
          r.Decision();
          toks->AddKeyword(TypeWord(r));
          if (r.Decision()) Length(r, *toks);
          if (r.Decision()) {
            r.Token();
            r.Token();
            r.Token();
            toks->AddKeyword("With", true, 2);
            toks->AddKeyword("Time", true, 2);
            toks->AddKeyword("Zone", true, 2);
          }
          break;
        }
        default: {  // A::interval
          r.Token();
          toks->AddKeyword("Interval");
          toks->AddSpace(2);
          if (r.Decision() == A::range) {
            D().start_field(r.Child(P::kProd_start_field), *toks);
            r.Token();
            toks->AddSpace(2);
            toks->AddKeyword("To", true, 2);
            toks->AddSpace(2);
            D().end_field(r.Child(P::kProd_end_field), *toks);
          } else {
            D().single_datetime_field(r.Child(P::kProd_single_datetime_field), *toks);
          }
          break;
        }
      }
      st->SetTypeTokens(std::move(toks));
      result = std::move(st);
    }
    r.Done();
    return result;
  }

  void start_field(int n, TastNodeWithList& toks) {
    TZQ_BUILDS(start_field, "sql92");
    R r(FP, n);
    toks.Add(D().non_second_datetime_field(r.Child(P::kProd_non_second_datetime_field)));
    if (r.Decision()) Length(r, toks);
    r.Done();
  }

  void end_field(int n, TastNodeWithList& toks) {
    TZQ_BUILDS(end_field, "sql92");
    using A = typename P::Rule::end_field;
    R r(FP, n);
    if (r.Decision() == A::field) {
      toks.Add(D().non_second_datetime_field(r.Child(P::kProd_non_second_datetime_field)));
    } else {
      r.Token();
      toks.Add(NewNode<TastTokenKeyword>(C, "Second"));
      if (r.Decision()) Length(r, toks);
    }
    r.Done();
  }

  void single_datetime_field(int n, TastNodeWithList& toks) {
    TZQ_BUILDS(single_datetime_field, "sql92");
    using A = typename P::Rule::single_datetime_field;
    R r(FP, n);
    if (r.Decision() == A::field) {
      toks.Add(D().non_second_datetime_field(r.Child(P::kProd_non_second_datetime_field)));
      if (r.Decision()) Length(r, toks);
    } else {
      r.Token();
      toks.Add(NewNode<TastTokenKeyword>(C, "Second"));
      if (r.Decision()) PrecisionScale(r, toks);
    }
    r.Done();
  }
};
