#pragma once
// The tree-building rules of names: identifiers by quote style, dotted object and column
// names, qualified names, aliases and correlation names (see zqSQLTreeBuilderBase.h).
#include "zqSQLTreeBuilderBase.h"

template <class Base>
class TzqSQLNameRules : public Base {
  TZQ_CLAUSE_FAMILY(Base);

 protected:
  using Base::Quoted;
  using Base::UnquoteString;

 public:
  // A string alias ('b') becomes a case-sensitive identifier of its text; an empty one ('')
  // names nothing and is refused, as an empty delimited name is.
  void alias_name(int n, TSQLAliasExpression& alias) {
    TZQ_BUILDS_WITH_HOOKS(alias_name, "sql92");
    R r(FP, n);
    alias.SetAliasName(P::Dispatch_alias_name(D(), r));
    r.Done();
  }
  U<TastTokenIdentifier> alias_name_identifier(R& r) { return D().identifier(r.Child(P::kProd_identifier)); }
  U<TastTokenIdentifier> alias_name_string(R& r) {
    R lit(FP, r.Child(P::kProd_character_string_literal));
    const TzqToken& token = lit.Token();
    std::string text = UnquoteString(std::string(token.Text));
    if (text.empty()) throw EzqRefusedToken(token);
    lit.Done();
    return NewNode<TastTokenIdentifier>(C, text, true);
  }

  // [ identifier "." [ identifier "." ... ] ] identifier: each qualifier an optional part
  // after the one before it.
  template <class TName>
  U<TName> dotted_name(int n, int maxQualifiers) {
    R r(FP, n);
    auto name = NewNode<TName>(C);
    for (int qualifiers = 0; qualifiers < maxQualifiers && r.Decision(); ++qualifiers) {
      name->AppendPart(D().identifier(r.Child(P::kProd_identifier)));
      r.Token();
    }
    name->AppendPart(D().identifier(r.Child(P::kProd_identifier)));
    r.Done();
    return name;
  }

  U<TSQLDatabaseObject> object_name(int n) {
    TZQ_BUILDS(object_name, "sql92");
    return dotted_name<TSQLDatabaseObject>(n, 3);
  }
  U<TSQLObjectColumn> column_reference(int n) {
    TZQ_BUILDS(column_reference, "sql92");
    return dotted_name<TSQLObjectColumn>(n, 4);
  }

  U<TSQLQualifiedName> qualified_name(int n) {
    TZQ_BUILDS(qualified_name, "sql92");
    R r(FP, n);
    auto name = NewNode<TSQLQualifiedName>(C);
    while (r.Decision()) {
      name->AppendPart(D().identifier(r.Child(P::kProd_identifier)));
      r.Token();
    }
    name->AppendPart(D().identifier(r.Child(P::kProd_identifier)));
    r.Done();
    return name;
  }

  U<TSQLAliasObjectAlias> correlation_name(int n) {
    TZQ_BUILDS(correlation_name, "sql92");
    R r(FP, n);
    auto a = NewNode<TSQLAliasObjectAlias>(C);
    if (r.Decision()) {
      r.Token();
      a->AsWritten = true;
    }
    a->SetAliasName(D().identifier(r.Child(P::kProd_identifier)));
    r.Done();
    return a;
  }

  // Identifiers: one handler per quote style; a dialect's grammar labels the styles it has.
  U<TastTokenIdentifier> identifier(int n) {
    R r(FP, n);
    auto id = P::Dispatch_identifier(D(), r);
    r.Done();
    return id;
  }
  U<TastTokenIdentifier> identifier_plain(R& r) {
    return TastTokenIdentifier::CreateAsWritten(C, r.Token().Text, false);
  }
  U<TastTokenIdentifier> identifier_quoted(R& r) { return Quoted(r, "\"", "\""); }
  U<TastTokenIdentifier> identifier_bracketed(R& r) { return Quoted(r, "[", "]"); }
  U<TastTokenIdentifier> identifier_backquoted(R& r) { return Quoted(r, "`", "`"); }
  U<TastTokenIdentifier> identifier_keyword(R& r) {  // a keyword that may name things
    R w(FP, r.Child(P::kProd_non_reserved_word));
    w.Decision();
    auto id = TastTokenIdentifier::CreateAsWritten(C, w.Token().Text, false);
    w.Done();
    return id;
  }
};
