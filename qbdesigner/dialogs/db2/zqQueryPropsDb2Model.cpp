/*
 * Reads a block's select mode and FETCH FIRST clause into plain fields, then checks and writes
 * them back. Save runs Validate before its first change, so a refused count leaves the block
 * untouched.
 */
#include "zqQueryPropsDb2Model.h"

#include "Exception.h"
#include "TextUtils.h"
#include "zqDB2SynProvider.h"
#include "zqQBQuery.h"

namespace {
TDB2SubQuerySelectExpressionExtender& ClausesOf(TzqUnionSubQuery& member) {
  TSQLSubQuerySelectExpression* block = member.SelectNode();
  if (!block) throw Exception("The union member has no SELECT block");
  return DB2Extender<TDB2SubQuerySelectExpressionExtender>(*block);
}
}  // namespace

TzqQueryPropsDb2Model::TzqQueryPropsDb2Model(TzqUnionSubQuery& member, TzqSQLContext& context)
    : FMember(member), FContext(context) {
  TDB2SubQuerySelectExpressionExtender& clauses = ClausesOf(member);
  SelectMode = ReadSelectMode(*member.SelectNode());
  if (TDB2SQLFetchFirst* fetch = clauses.FetchFirst()) {
    FetchFirst = true;
    // A clause without a count keeps the field's "1", so saving it writes an explicit count of 1.
    if (fetch->RowCount()) FetchFirstCount = TastNode::BuildSQLText(fetch->RowCount(), context.SQLBuilder());
  }
}

void TzqQueryPropsDb2Model::Validate() const {
  if (!FetchFirst) return;
  const std::string count = Trim(FetchFirstCount);
  // The count goes into the statement as it stands: decimal digits only.
  bool digits = !count.empty() && count.size() <= 18;
  // A sign fails here, so "-1" is reported as no integer, while "0" gets the message below. The
  // limit of 18 digits keeps std::stoll within 64 bits.
  for (char c : count) digits = digits && c >= '0' && c <= '9';
  if (!digits) throw Exception(Format("'%s' is not a valid integer value", FetchFirstCount));
  if (std::stoll(count) < 1) throw Exception(Format("FETCH FIRST needs at least 1 row, not %s", count));
}

void TzqQueryPropsDb2Model::Save() {
  Validate();
  TSQLSubQuerySelectExpression& block = *FMember.SelectNode();
  TDB2SubQuerySelectExpressionExtender& clauses = ClausesOf(FMember);
  if (FetchFirst) {
    // An existing clause node is kept and only its count is replaced.
    if (!clauses.FetchFirst()) clauses.SetFetchFirst(NewNode<TDB2SQLFetchFirst>(&FContext));
    clauses.FetchFirst()->SetRowCount(NewNode<TastTokenNumber>(&FContext, Trim(FetchFirstCount)));
  } else {
    clauses.SetFetchFirst(nullptr);
  }
  WriteSelectMode(block, SelectMode, &FContext);
}
