#pragma once
// Test helpers of the SQL Server dialect: a parse context with a SQL Server provider, and
// the signature of a tree (classes, texts, the flags that carry meaning, children in order,
// the extenders that hold something), so that two trees that mean the same compare equal.
// SQL Server compares names without regard to case, whether they were quoted or not: names
// are compared upper-cased and without their quoted flag.
#include <string>

#include "TextUtils.h"
#include "zqAST.h"
#include "zqASTUtils.h"
#include "zqDialectTestFixture.h"
#include "zqMSSQLNodes.h"
#include "zqMSSQLSynProvider.h"
#include "zqSQLContext.h"

namespace mt {

inline std::string Flags(const TastNodeBase* n) {
  std::string s;
  auto flag = [&s](const char* name, int v) {
    if (v) s += std::string(" ") + name + "=" + std::to_string(v);
  };
  if (auto* m = dynamic_cast<const TSQLSubQueryExpression*>(n)) {
    if (m->UnionOperator != "Union") s += " op=" + m->UnionOperator;
    flag("all", m->UnionAll);
  }
  if (auto* o = dynamic_cast<const TSQLOrderByItem*>(n)) flag("desc", o->Descending);
  if (auto* i = dynamic_cast<const TSQLExpressionIs*>(n)) flag("not", i->Negated);
  if (auto* i = dynamic_cast<const TSQLExpressionIn*>(n)) flag("not", i->Negated);
  if (auto* i = dynamic_cast<const TSQLExpressionBetween*>(n)) flag("not", i->Negated);
  if (auto* i = dynamic_cast<const TSQLExpressionLikeTemplate*>(n)) flag("not", i->Negated);
  if (auto* a = dynamic_cast<const TSQLExpressionAggregate*>(n)) flag("distinct", a->DistinctMode);
  if (auto* q = dynamic_cast<const TSQLExpressionCompWithSet*>(n)) flag("quantifier", q->Quantifier);
  if (auto* a = dynamic_cast<const TSQLAliasExpressionAlias*>(n)) flag("as", a->AsWritten);
  if (auto* a = dynamic_cast<const TSQLAliasObjectAlias*>(n)) flag("as", a->AsWritten);
  if (auto* j = dynamic_cast<const TSQLJoinKindOuter*>(n)) flag("outer", j->OuterWritten);
  if (auto* j = dynamic_cast<const TSQLJoinKindInner*>(n)) flag("inner", j->InnerWritten);
  if (auto* sp = dynamic_cast<const TastNodeSpace*>(n)) flag("kind", sp->SpaceKind());
  if (auto* g = dynamic_cast<const TMSSQLGroupByListExtender*>(n)) {
    flag("groupall", g->GroupByAll);
    flag("with", g->GroupByWith);
  }
  return s;
}

inline std::string Tree(const TastNodeBase* n) {
  if (!n) return "null";
  std::string s = n->ClassName();
  if (auto* id = dynamic_cast<const TastTokenIdentifier*>(n))
    s += "'" + Utf8Upper(id->Text()) + "'";
  else if (auto* t = dynamic_cast<const TastToken*>(n))
    s += "'" + t->Text() + "'";
  if (auto* op = dynamic_cast<const TSQLOperator*>(n)) s += "'" + op->OperatorText + "'";
  s += Flags(n);
  TastNodeList children;
  n->GetChildren(children);
  std::string inner;
  for (TastNodeBase* c : children) {
    // Extenders that hold nothing say nothing.
    TastNodeList parts;
    c->GetChildren(parts);
    if (!dynamic_cast<TastNode*>(c) && parts.empty() && Flags(c).empty()) continue;
    inner += (inner.empty() ? "" : " ") + Tree(c);
  }
  return inner.empty() ? s : s + "(" + inner + ")";
}

// A parse context with its own SQL Server provider, at the given server version.
struct TMSSQL : TzqDialectTestContext<TzqMSSQLSyntaxProvider, TzqSQLContext> {
  explicit TMSSQL(TzqQBServerVersionMSSQL v = svMSSQLAuto)
      : TzqDialectTestContext([v](TzqMSSQLSyntaxProvider& p) { p.SetServerVersion(v); }) {}
};

}  // namespace mt
