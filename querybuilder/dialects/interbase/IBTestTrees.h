#pragma once
// Test helpers of the InterBase and Firebird dialects: a parse context with a provider of
// either dialect, and the signature of a tree (classes, texts, the flags that carry meaning,
// children in order, extenders with their parts), so that two trees that mean the same
// compare equal.
#include <string>

#include "TextUtils.h"
#include "zqAST.h"
#include "zqASTUtils.h"
#include "zqBaseScanner.h"
#include "zqDialectTestFixture.h"
#include "zqIBNodes.h"
#include "zqSQLContext.h"

namespace ibt {

inline std::string Flags(const TastNodeBase* n) {
  std::string s;
  auto flag = [&s](const char* name, int v) {
    if (v) s += std::string(" ") + name + "=" + std::to_string(v);
  };
  if (auto* id = dynamic_cast<const TastTokenIdentifier*>(n)) flag("quoted", id->CaseSensitive());
  if (auto* m = dynamic_cast<const TSQLSubQueryExpression*>(n)) {
    if (!SameText(m->UnionOperator, "Union")) s += " op=" + m->UnionOperator;
    flag("all", m->UnionAll);
  }
  if (auto* o = dynamic_cast<const TSQLOrderByItem*>(n)) {
    flag("desc", o->Descending);
    flag("nulls", o->NullsOrder);
  }
  if (auto* i = dynamic_cast<const TSQLExpressionIs*>(n)) flag("not", i->Negated);
  if (auto* i = dynamic_cast<const TSQLExpressionIn*>(n)) flag("not", i->Negated);
  if (auto* i = dynamic_cast<const TSQLExpressionBetween*>(n)) flag("not", i->Negated);
  if (auto* i = dynamic_cast<const TSQLExpressionLikeTemplate*>(n)) {
    flag("not", i->Negated);
    s += " " + i->LikeKeyword;
  }
  if (auto* i = dynamic_cast<const TSQLExpressionIsDistinctFrom*>(n)) flag("not", i->Negated);
  if (auto* a = dynamic_cast<const TSQLExpressionAggregate*>(n)) flag("distinct", a->DistinctMode);
  if (auto* q = dynamic_cast<const TSQLExpressionCompWithSet*>(n)) flag("quantifier", q->Quantifier);
  if (auto* a = dynamic_cast<const TSQLAliasExpressionAlias*>(n)) flag("as", a->AsWritten);
  if (auto* a = dynamic_cast<const TSQLAliasObjectAlias*>(n)) flag("as", a->AsWritten);
  if (auto* j = dynamic_cast<const TSQLJoinKindOuter*>(n)) flag("outer", j->OuterWritten);
  if (auto* j = dynamic_cast<const TSQLJoinKindInner*>(n)) flag("inner", j->InnerWritten);
  if (auto* sp = dynamic_cast<const TastNodeSpace*>(n)) flag("kind", sp->SpaceKind());
  if (auto* p = dynamic_cast<const TIBSQLPlanExpression*>(n)) flag("kind", p->PlanKind);
  if (auto* p = dynamic_cast<const TIBSQLPlanItem*>(n)) flag("access", p->AccessKind);
  // The two dialects' CONTAINING and STARTING classes carry the same flags.
  auto predicate = [&](auto* c) {
    if constexpr (requires { c->WithKeyword; }) flag("with", c->WithKeyword);
    flag("not", c->Negated);
  };
  if (auto* c = dynamic_cast<const TSQLExpressionContaining*>(n)) predicate(c);
  if (auto* c = dynamic_cast<const TSQLExpressionStarting*>(n)) predicate(c);
  return s;
}

// Extra flags of dialect classes the caller knows (the Firebird ones).
using TFlagsHook = std::string (*)(const TastNodeBase*);

inline std::string Tree(const TastNodeBase* n, TFlagsHook hook = nullptr) {
  if (!n) return "null";
  std::string s = n->ClassName();
  // A name that is not case-sensitive means the same in any letter case (the printer may
  // give a built-in function the provider's spelling).
  if (auto* id = dynamic_cast<const TastTokenIdentifier*>(n); id && !id->CaseSensitive())
    s += "'" + LowerCase(id->Text()) + "'";
  else if (auto* t = dynamic_cast<const TastToken*>(n))
    s += "'" + t->Text() + "'";
  if (auto* op = dynamic_cast<const TSQLOperator*>(n)) s += "'" + op->OperatorText + "'";
  s += Flags(n);
  if (hook) s += hook(n);
  TastNodeList children;
  n->GetChildren(children);
  if (children.empty()) return s;
  s += "(";
  for (size_t i = 0; i < children.size(); ++i) s += (i ? " " : "") + Tree(children[i], hook);
  return s + ")";
}

// A parse context with its own provider of class TProvider.
template <class TProvider>
using TDialect = TzqDialectTestContext<TProvider, TzqSQLContext>;

}  // namespace ibt
