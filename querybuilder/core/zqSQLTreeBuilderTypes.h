#pragma once
// The tree-building rules of data types (of CAST and the dialects' conversions) with their
// lengths, precisions and interval fields (see zqSQLTreeBuilderBase.h).
#include "zqSQLTreeBuilderBase.h"

template <class Base>
class TzqSQLTypeRules : public Base {
  TZQ_CLAUSE_FAMILY(Base);

  // The parts of the types' tokens the dialects share.
  void Length(R& r, TastNodeWithList& toks) {  // "(" IntegerNumber ")"
    r.Token();
    std::string num(r.Token().Text);
    r.Token();
    toks.AddSymbolToken("(");
    toks.AddNumber(num);
    toks.AddSymbolToken(")");
  }
  void OptionalLength(R& r, TastNodeWithList& toks) {  // [ "(" IntegerNumber ")" ]
    if (r.Decision()) Length(r, toks);
  }
  // "(" IntegerNumber [ "," IntegerNumber ] ")": the precision and scale of every dialect's
  // numbers (and of a second's fraction).
  void PrecisionScale(R& r, TastNodeWithList& toks) {
    r.Token();
    std::string precision(r.Token().Text);
    toks.AddSymbolToken("(");
    toks.AddNumber(precision);
    if (r.Decision()) {
      r.Token();
      std::string scale(r.Token().Text);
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
  // One keyword token, printed in the spelling given.
  void TypeKeyword(R& r, TastNodeWithList& toks, const char* spelling) {
    r.Token();
    toks.AddKeyword(spelling);
  }
  // Two keyword tokens that make one type (DOUBLE PRECISION), in the spellings given.
  void TwoWords(R& r, TastNodeWithList& toks, const char* first, const char* second) {
    r.Token();
    r.Token();
    toks.AddKeyword(first);
    toks.AddKeyword(second, true, 2);
  }

  // Type keywords, spelled as they print; a dialect with other type words gives its own
  // TypeWord, which the rules below read through D().
  static constexpr const char* kTypeSpellings[] = {"Int",     "Integer",   "SmallInt", "Real",  "Double",   "Date",
                                                   "Char",    "Character", "VarChar",  "NChar", "Bit",      "Float",
                                                   "Decimal", "Dec",       "Numeric",  "Time",  "TimeStamp"};
  std::string TypeWord(R& r) { return zqKeywordSpelling(r.Token().Text, kTypeSpellings, std::size(kTypeSpellings)); }

  // ( named: type_name | standard: ( simple | character | decimal | datetime | interval ) ):
  // one handler per labelled alternative, data_type_<label>. A dialect whose grammar has other
  // alternatives names data_type in ReadsWithFamilyRule and writes the handlers of its own
  // labels; those of the family's labels stay.
  U<TSQLType> data_type(int n) {
    TZQ_BUILDS_WITH_HOOKS(data_type, "sql92");
    R r(FP, n);
    U<TSQLType> result = P::Dispatch_data_type(D(), r);
    r.Done();
    return result;
  }
  U<TSQLType> data_type_named(R& r) {  // type_name
    R tn(FP, r.Child(P::kProd_type_name));
    auto u = NewNode<TSQLTypeUser>(C);
    u->SetTypeName(D().qualified_name(tn.Child(P::kProd_qualified_name)));
    tn.Done();
    return u;
  }
  // A standard type: its tokens, from the handler of the alternative, data_type_<label>(r, toks).
  U<TSQLType> data_type_standard(R& r) {
    auto st = NewNode<TSQLTypeStandard>(C);
    auto toks = NewNode<TastNodeWithList>(C);
    P::Dispatch_data_type_standard(D(), r, *toks);
    st->SetTypeTokens(std::move(toks));
    return st;
  }
  void data_type_simple(R& r, TastNodeWithList& toks) {  // INT | INTEGER | SMALLINT | REAL | DOUBLE PRECISION | DATE
    r.Decision();
    const std::string word = D().TypeWord(r);
    toks.AddKeyword(word);
    if (word == "Double") {
      r.Token();
      toks.AddKeyword("Precision", true, 2);
    }
  }
  // ( national_char | varchar | nchar | bit | float_type ) [ "(" IntegerNumber ")" ]
  void data_type_character(R& r, TastNodeWithList& toks) {
    P::Dispatch_data_type_character(D(), r, toks);
    OptionalLength(r, toks);
  }
  void data_type_national_char(R& r, TastNodeWithList& toks) {  // [ NATIONAL ] ( CHAR | CHARACTER ) [ VARYING ]
    if (r.Decision()) {
      r.Token();
      toks.AddKeyword("National");
      toks.AddSpace(2);
    }
    r.Decision();
    toks.AddKeyword(D().TypeWord(r));
    OptionalVarying(r, toks);
  }
  void data_type_varchar(R& r, TastNodeWithList& toks) { toks.AddKeyword(D().TypeWord(r)); }
  void data_type_float_type(R& r, TastNodeWithList& toks) { toks.AddKeyword(D().TypeWord(r)); }
  void data_type_nchar(R& r, TastNodeWithList& toks) {  // NCHAR [ VARYING ]
    toks.AddKeyword(D().TypeWord(r));
    OptionalVarying(r, toks);
  }
  void data_type_bit(R& r, TastNodeWithList& toks) {  // BIT [ VARYING ]
    toks.AddKeyword(D().TypeWord(r));
    OptionalVarying(r, toks);
  }
  // ( DECIMAL | DEC | NUMERIC ) [ "(" IntegerNumber [ "," IntegerNumber ] ")" ]
  void data_type_decimal(R& r, TastNodeWithList& toks) {
    r.Decision();
    toks.AddKeyword(D().TypeWord(r));
    if (r.Decision()) PrecisionScale(r, toks);
  }
  // ( TIME | TIMESTAMP ) [ "(" IntegerNumber ")" ] [ WITH TIME ZONE ]
  void data_type_datetime(R& r, TastNodeWithList& toks) {
    r.Decision();
    toks.AddKeyword(D().TypeWord(r));
    OptionalLength(r, toks);
    if (r.Decision()) {
      r.Token();
      r.Token();
      r.Token();
      toks.AddKeyword("With", true, 2);
      toks.AddKeyword("Time", true, 2);
      toks.AddKeyword("Zone", true, 2);
    }
  }
  // INTERVAL ( range: start_field TO end_field | single: single_datetime_field )
  void data_type_interval(R& r, TastNodeWithList& toks) {
    using A = typename P::Rule::data_type;
    r.Token();
    toks.AddKeyword("Interval");
    toks.AddSpace(2);
    if (r.Decision() == A::range) {
      D().start_field(r.Child(P::kProd_start_field), toks);
      r.Token();
      toks.AddSpace(2);
      toks.AddKeyword("To", true, 2);
      toks.AddSpace(2);
      D().end_field(r.Child(P::kProd_end_field), toks);
    } else {
      D().single_datetime_field(r.Child(P::kProd_single_datetime_field), toks);
    }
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
