/*
 * Builds small syntax trees in one nested expression each, so that a test can state its input
 * almost as it would read in SQL. The expression builders take a context first and return an
 * owning pointer; operands are moved into their parent, so the outermost node owns the whole tree.
 * They add no brackets by themselves, which lets tests make shapes such as an OR directly inside
 * an AND. The dialect answers the tree code's questions from plain fields that a test may change
 * at any point.
 */
#pragma once
// Small builders of syntax trees for the tests of this folder, and a dialect whose rules
// the tests set directly.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "TextUtils.h"
#include "zqAST.h"
#include "zqASTUtils.h"

// Each override reads its field at the time of the call, so a changed field counts from the next
// query on.
class TTestDialect : public TastDialect {
 public:
  std::string QuoteBegin = "\"", QuoteEnd = "\"";
  bool Schemas = true, Databases = true, InnerRequired = true, OuterRequired = false;
  bool FunctionBrackets = true, AsForExpressionAlias = false, AsForObjectAlias = false;
  std::vector<std::string> Builtins;

  void SetCaseSens(TzqIdentCaseSensitivity cs) { FIdentCaseSens = cs; }
  std::string GetQuoteBegin() const override { return QuoteBegin; }
  std::string GetQuoteEnd() const override { return QuoteEnd; }
  bool SupportsSchemas() const override { return Schemas; }
  bool SupportsDatabases() const override { return Databases; }
  bool RequiresInnerKeyword() const override { return InnerRequired; }
  bool RequiresOuterKeyword() const override { return OuterRequired; }
  bool RequiresFunctionBrackets() const override { return FunctionBrackets; }
  bool RequiresAsForExpressionAlias() const override { return AsForExpressionAlias; }
  bool RequiresAsForObjectAlias() const override { return AsForObjectAlias; }
  // The list is emptied first, so a reused list holds just the names in Builtins.
  void GetBuiltinFunctionNames(TSQLQualifiedNamesList& list) const override {
    list.Clear();
    for (auto& n : Builtins) list.AddBuiltinName(n);
  }
};

namespace tt {

using E = std::unique_ptr<TSQLExpressionItem>;

// A column reference from dotted plain parts ("t.id").
inline std::unique_ptr<TSQLObjectColumn> ColName(TastContext* c, const std::string& dotted) {
  // The text is split at each dot, so "t.id" gives the parts t and id, and a name that contains a
  // dot cannot be made this way.
  auto n = NewNode<TSQLObjectColumn>(c);
  for (auto& p : SplitString(dotted, '.')) n->AppendIdentifier(p, false);
  return n;
}

inline E Col(TastContext* c, const std::string& dotted) {
  auto e = NewNode<TSQLExpressionColumn>(c);
  e->SetColumn(ColName(c, dotted));
  return e;
}

inline E Num(TastContext* c, const std::string& n) {
  auto e = NewNode<TSQLExpressionConstant>(c);
  e->AddNumber(n);
  return e;
}

// The text goes in as given, so the caller writes the SQL quotes too, as in "'TRUE'".
inline E Str(TastContext* c, const std::string& s) {
  auto e = NewNode<TSQLExpressionConstant>(c);
  e->AddString(s);
  return e;
}

// Makes a keyword token where Str makes a string token; SimplifyBooleanComparisons accepts TRUE
// only as a keyword.
inline E Kw(TastContext* c, const std::string& k) {
  auto e = NewNode<TSQLExpressionConstant>(c);
  e->AddKeyword(k);
  return e;
}

// The left operand goes in through the constructor and the right one through its setter; both
// arguments are empty afterwards.
inline E Bin(TastContext* c, E l, const std::string& op, E r) {
  auto e = NewNode<TSQLExpressionOperatorBinary>(c, op, std::move(l));
  e->SetRightOperand(std::move(r));
  return e;
}

// "col op number", the usual comparison of the tests.
inline E Cmp(TastContext* c, const std::string& col, const std::string& op, const std::string& n) {
  return Bin(c, Col(c, col), op, Num(c, n));
}

inline E Br(TastContext* c, E x) {
  return NewNode<TSQLExpressionBrackets>(c, std::move(x));
}
inline E Not(TastContext* c, E x) {
  return NewNode<TSQLExpressionNot>(c, std::move(x));
}

// An empty vector gives a chain without members, which the normal-form tests use as an input.
template <class Chain>
E ChainOf(TastContext* c, std::vector<E> items) {
  auto e = NewNode<Chain>(c);
  for (auto& i : items) e->Add(std::move(i));
  return e;
}

inline E And(TastContext* c, std::vector<E> items) {
  return ChainOf<TSQLExpressionAnd>(c, std::move(items));
}
inline E Or(TastContext* c, std::vector<E> items) {
  return ChainOf<TSQLExpressionOr>(c, std::move(items));
}

// Builds a vector from move-only values.
template <class... T>
std::vector<E> L(T&&... xs) {
  // A braced list cannot be used here, because its elements are const and a unique_ptr cannot be
  // copied out of them. Arguments must be temporaries or moved values.
  std::vector<E> v;
  (v.push_back(std::forward<T>(xs)), ...);
  return v;
}

inline std::unique_ptr<TSQLFromObject> FromTable(TastContext* c, const std::string& dotted,
                                                 const std::string& alias = "", bool asWritten = false) {
  auto o = NewNode<TSQLFromObject>(c);
  auto name = NewNode<TSQLDatabaseObject>(c);
  for (auto& p : SplitString(dotted, '.')) name->AppendIdentifier(p, false);
  o->SetObjectName(std::move(name));
  // This is a raw pointer back to the source that owns the name, so it is valid only while that
  // source lives.
  o->ObjectName()->BoundSource = o.get();
  // An empty alias means no alias node at all, and asWritten then has no effect.
  if (!alias.empty()) {
    auto a = NewNode<TSQLAliasObjectAlias>(c);
    a->SetAliasName(NewNode<TastTokenIdentifier>(c, alias, false));
    a->AsWritten = asWritten;
    o->SetAlias(std::move(a));
  }
  return o;
}

// Here asWritten defaults to true, while FromTable defaults to false; a test that depends on the
// flag should pass it.
inline std::unique_ptr<TSQLSelectItemExpression> Item(TastContext* c, E e, const std::string& alias = "",
                                                      bool asWritten = true) {
  auto it = NewNode<TSQLSelectItemExpression>(c);
  it->SetExpression(std::move(e));
  if (!alias.empty()) {
    auto a = NewNode<TSQLAliasExpressionAlias>(c);
    a->SetAliasName(NewNode<TastTokenIdentifier>(c, alias, false));
    a->AsWritten = asWritten;
    it->SetAlias(std::move(a));
  }
  return it;
}

// A SELECT block with the given items (expressions) and sources (a FROM clause when any).
inline std::unique_ptr<TSQLSubQuerySelectExpression> Block(TastContext* c, std::vector<E> items,
                                                           std::vector<std::unique_ptr<TSQLFromSource>> sources = {}) {
  auto b = NewNode<TSQLSubQuerySelectExpression>(c);
  auto list = NewNode<TSQLSelectItems>(c);
  for (auto& i : items) list->Add(Item(c, std::move(i)));
  b->SetSelectItems(std::move(list));
  // With no sources the clause is left out entirely instead of being added empty.
  if (!sources.empty()) {
    auto from = NewNode<TSQLFromClause>(c);
    for (auto& s : sources) from->Add(std::move(s));
    b->SetFromClause(std::move(from));
  }
  return b;
}

inline std::string Sql(TastNode* n, TSQLBuilder& b) {
  return TastNode::BuildSQLText(n, b);
}

}  // namespace tt
