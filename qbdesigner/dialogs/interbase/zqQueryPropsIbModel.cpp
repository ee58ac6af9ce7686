/*
 * Copies the select mode and the FIRST/SKIP clause of one SELECT block into plain fields, and
 * writes them back as syntax nodes. The constructor prints existing value nodes to text; Save
 * turns text into nodes again through Value. ClausesOf is the common way in for both and throws
 * when the block or its dialect clauses are absent. Save does everything that can refuse a text
 * before it changes the clause or the mode, so a refused text leaves the query as it was.
 */
#include "zqQueryPropsIbModel.h"

#include <cerrno>
#include <cstdlib>

#include "Exception.h"
#include "TextUtils.h"
#include "zqIBNodes.h"
#include "zqQBQuery.h"
#include "zqSQLContext.h"

namespace {
TIBSQLSubQueryExtenderBase& ClausesOf(TzqUnionSubQuery& member) {
  TSQLSubQuerySelectExpression* block = member.SelectNode();
  if (!block) throw Exception("The union member has no SELECT block");
  auto* clauses = IBExtender<TIBSQLSubQueryExtenderBase>(block);
  if (!clauses) throw Exception("The SELECT block has no FIRST/SKIP clause of this dialect");
  return *clauses;
}

// An optional sign and decimal digits within 32 bits.
bool IsInteger(const std::string& text) {
  const std::string t = Trim(text);
  size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
  if (i == t.size()) return false;
  for (size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return false;
  errno = 0;
  const long long v = std::strtoll(t.c_str(), nullptr, 10);
  return errno == 0 && v >= INT32_MIN && v <= INT32_MAX;
}
}  // namespace

TzqQueryPropsIbModel::TzqQueryPropsIbModel(TzqUnionSubQuery& member, TzqSQLContext& context)
    : FMember(member), FContext(context) {
  // Must come before the mode is read: it throws when there is no SELECT block, so the dereference
  // on the next line has one.
  TIBSQLSubQueryExtenderBase& clauses = ClausesOf(member);
  SelectMode = ReadSelectMode(*member.SelectNode());
  // Without a clause the fields keep their defaults, unchecked with the text "0".
  if (TSQLSubQueryFirstSkipClause* fs = clauses.FirstSkip()) {
    First = true;
    if (fs->FirstCount()) FirstText = TastNode::BuildSQLText(fs->FirstCount(), context.SQLBuilder());
    Skip = fs->SkipCount() != nullptr;
    if (Skip) SkipText = TastNode::BuildSQLText(fs->SkipCount(), context.SQLBuilder());
  }
}

void TzqQueryPropsIbModel::Validate() const {
  if (!First) return;
  // The parsed node is dropped; only the exception for a bad text matters.
  if (!IsInteger(FirstText)) FContext.ParseExpression(FirstText);
  if (Skip && !IsInteger(SkipText)) FContext.ParseExpression(SkipText);
}

std::unique_ptr<TSQLExpressionItem> TzqQueryPropsIbModel::Value(const std::string& text) const {
  std::unique_ptr<TSQLExpressionItem> e = FContext.ParseExpression(text);
  // These three kinds can follow FIRST or SKIP directly. So "10", "?" and "(1+2)" are returned as
  // parsed, while "a + 1" goes on to be wrapped and prints as (a + 1).
  if (e->Is<TSQLExpressionConstant>() || e->Is<TSQLExpressionParameter>() || e->Is<TSQLExpressionBrackets>()) return e;
  auto brackets = NewNode<TSQLExpressionBrackets>(&FContext);
  brackets->SetExpression(std::move(e));
  return brackets;
}

void TzqQueryPropsIbModel::Save() {
  Validate();
  TSQLSubQuerySelectExpression& block = *FMember.SelectNode();
  TIBSQLSubQueryExtenderBase& clauses = ClausesOf(FMember);
  if (First) {
    // Both values are parsed before the clause changes.
    std::unique_ptr<TSQLExpressionItem> first = Value(FirstText);
    std::unique_ptr<TSQLExpressionItem> skip = Skip ? Value(SkipText) : nullptr;
    // An existing clause node is kept and only its values are replaced.
    if (!clauses.FirstSkip()) clauses.SetFirstSkip(NewNode<TSQLSubQueryFirstSkipClause>(&FContext));
    clauses.FirstSkip()->SetFirstCount(std::move(first));
    // A null skip clears a SKIP that the clause held before.
    clauses.FirstSkip()->SetSkipCount(std::move(skip));
  } else {
    clauses.SetFirstSkip(nullptr);
  }
  WriteSelectMode(block, SelectMode, &FContext);
}
