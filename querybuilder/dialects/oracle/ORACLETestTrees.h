/*
 * Flattens a tree to one string by a depth-first walk over GetChildren: class name, token or
 * operator text in quotes, flags, then the children in parentheses. The casts to node classes are
 * independent of each other, so a node that fits several classes gets the flags of each, in the
 * order of the lines. A plain field with no line here does not show in the string, so a new one
 * that carries meaning has to be added.
 */
#pragma once
// Test helpers of the Oracle dialect: a parse context with an Oracle provider, and the
// signature of a tree (classes, texts, the flags that carry meaning, children in order,
// extenders with their parts), so that two trees that mean the same compare equal.
#include <string>

#include "zqAST.h"
#include "zqASTUtils.h"
#include "zqDialectTestFixture.h"
#include "zqOracleNodes.h"
#include "zqOracleSynProvider.h"
#include "zqSQLContext.h"

namespace ot {

inline std::string Flags(const TastNodeBase* n) {
  std::string s;
  // Zero counts as the default and leaves no trace; other values come out as a blank, the name and
  // the number, such as nulls=2.
  auto flag = [&s](const char* name, int v) {
    if (v) s += std::string(" ") + name + "=" + std::to_string(v);
  };
  if (auto* id = dynamic_cast<const TastTokenIdentifier*>(n)) flag("quoted", id->CaseSensitive());
  if (auto* m = dynamic_cast<const TSQLSubQueryExpression*>(n)) {
    // Union is the unmarked operator, so only a different one is written, for example op=Minus.
    if (m->UnionOperator != "Union") s += " op=" + m->UnionOperator;
    flag("all", m->UnionAll);
  }
  if (auto* o = dynamic_cast<const TSQLOrderByItem*>(n)) {
    flag("desc", o->Descending);
    flag("nulls", o->NullsOrder);
  }
  if (auto* o = dynamic_cast<const TSQLOrderByClause*>(n)) flag("siblings", o->Siblings);
  if (auto* c = dynamic_cast<const TSQLObjectColumn*>(n)) flag("outer", c->OuterJoinMark);
  if (auto* i = dynamic_cast<const TSQLExpressionIs*>(n)) flag("not", i->Negated);
  if (auto* i = dynamic_cast<const TSQLExpressionIsOfType*>(n)) flag("type", i->TypeKeyword);
  if (auto* i = dynamic_cast<const TSQLExpressionIn*>(n)) flag("not", i->Negated);
  if (auto* i = dynamic_cast<const TSQLExpressionBetween*>(n)) flag("not", i->Negated);
  if (auto* i = dynamic_cast<const TSQLExpressionLikeTemplate*>(n)) flag("not", i->Negated);
  if (auto* a = dynamic_cast<const TSQLExpressionAggregate*>(n)) flag("distinct", a->DistinctMode);
  if (auto* q = dynamic_cast<const TSQLExpressionCompWithSet*>(n)) flag("quantifier", q->Quantifier);
  if (auto* a = dynamic_cast<const TSQLAliasExpressionAlias*>(n)) flag("as", a->AsWritten);
  if (auto* a = dynamic_cast<const TSQLAliasObjectAlias*>(n)) flag("as", a->AsWritten);
  if (auto* j = dynamic_cast<const TSQLJoinKindOuter*>(n)) flag("outer", j->OuterWritten);
  if (auto* sp = dynamic_cast<const TastNodeSpace*>(n)) flag("kind", sp->SpaceKind());
  // A wait of 0 seconds gives wait=2 without the seconds, which still differs from NOWAIT with
  // wait=1 and from no wait option at all.
  if (auto* f = dynamic_cast<const ToraSQLForUpdateClause*>(n)) {
    flag("wait", f->WaitMode);
    flag("seconds", f->WaitSeconds);
  }
  if (auto* h = dynamic_cast<const ToraSQLHierarchicalQueryClause*>(n)) flag("nocycle", h->NoCycle);
  if (auto* r = dynamic_cast<const ToraSQLSubQueryRestrictionClause*>(n)) flag("kind", r->Restriction);
  if (auto* p = dynamic_cast<const ToraSQLPartitionClause*>(n)) flag("kind", p->PartitionKind);
  if (auto* sc = dynamic_cast<const ToraSQLSampleClause*>(n)) {
    flag("block", sc->Block);
    // The percentage is written even when empty, the seed only when there is one: 10 percent by
    // block with seed 3 gives block=1 percent=10 seed=3.
    s += " percent=" + sc->SamplePercent;
    if (!sc->Seed.empty()) s += " seed=" + sc->Seed;
  }
  if (auto* o = dynamic_cast<const ToraSQLModelCellReferenceOptions*>(n)) {
    flag("nav", o->NavOption);
    flag("unique", o->UniqueOption);
  }
  if (auto* rr = dynamic_cast<const ToraSQLModelReturnRowsClause*>(n)) flag("rows", rr->RowsOption);
  if (auto* rc = dynamic_cast<const ToraSQLModelRulesClause*>(n)) {
    flag("option", rc->RuleOption);
    flag("order", rc->RuleOrder);
  }
  if (auto* ri = dynamic_cast<const ToraSQLModelRuleItem*>(n)) flag("option", ri->RuleOption);
  return s;
}

// A null pointer gives the word null instead of being followed, for the root as well as for an
// entry among the children.
inline std::string Tree(const TastNodeBase* n) {
  if (!n) return "null";
  std::string s = n->ClassName();
  if (auto* t = dynamic_cast<const TastToken*>(n)) s += "'" + t->Text() + "'";
  if (auto* op = dynamic_cast<const TSQLOperator*>(n)) s += "'" + op->OperatorText + "'";
  s += Flags(n);
  TastNodeList children;
  n->GetChildren(children);
  // A leaf ends without parentheses; a node A with the leaves B and C comes out as A(B C).
  if (children.empty()) return s;
  s += "(";
  for (size_t i = 0; i < children.size(); ++i) s += (i ? " " : "") + Tree(children[i]);
  return s + ")";
}

// A parse context with its own Oracle provider, at the given server version.
struct TOracle : TzqDialectTestContext<TzqOracleSyntaxProvider, TzqSQLContext> {
  // The version is captured by value, so the callback does not depend on the parameter's lifetime.
  explicit TOracle(TzqQBServerVersionOracle v = svOracle11)
      : TzqDialectTestContext([v](TzqOracleSyntaxProvider& p) { p.SetServerVersion(v); }) {}
};

}  // namespace ot
