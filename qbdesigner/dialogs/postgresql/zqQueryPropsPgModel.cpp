/*
 * Loads a union member's select mode, LIMIT, OFFSET and INTO into control states and writes them
 * back on Save. The constructor resolves the block and the statement and checks the provider
 * first, so the other methods use them without null checks. Mode and INTO belong to the member's
 * own block, while LIMIT and OFFSET belong to the statement, so saving them through one member
 * changes them for the whole union.
 */
#include "zqQueryPropsPgModel.h"

#include <cstdint>

#include "Exception.h"
#include "TextUtils.h"
#include "zqMetadata.h"
#include "zqPGSQLNodes.h"
#include "zqPGSQLSynProvider.h"
#include "zqQBQuery.h"
#include "zqSQLContext.h"

namespace {
// The design heights of the panels: select type, LIMIT and OFFSET, INTO, buttons.
constexpr int kSelectTypeHeight = 101, kTopHeight = 76, kIntoHeight = 75, kButtonsHeight = 34;

TSQLSubQuerySelectExpression& BlockOf(TzqUnionSubQuery& member) {
  if (TSQLSubQuerySelectExpression* block = member.SelectNode()) return *block;
  throw Exception("The query has no SELECT block to edit");
}

TSQLSubQueryExpressions& StatementOf(TzqUnionSubQuery& member) {
  // Either link can be missing, the owning sub-query or its statement; both cases end in the same
  // exception.
  if (member.OwningSubQuery())
    if (TSQLSubQueryExpressions* st = member.OwningSubQuery()->GetUnionExpressions()) return *st;
  throw Exception("The query has no statement to edit");
}

const TzqPGSQLSyntaxProvider& PostgreSQLProviderOf(TzqSQLContext& context) {
  if (auto* p = dynamic_cast<const TzqPGSQLSyntaxProvider*>(context.SyntaxProvider())) return *p;
  throw Exception("The PostgreSQL query properties need the PostgreSQL syntax provider");
}

// An edit's text as a LIMIT or OFFSET count: the server refuses a negative one.
int32_t RowCount(const TzqControlState& edit) {
  int64_t v;
  // Parsing into 64 bits lets 2147483648 be read and then refused by the range check. When the
  // parse fails, as for 1.5 or an empty text, v is not looked at.
  if (!TryStrToInt64(edit.Text, v) || v < 0 || v > INT32_MAX)
    throw EConvertError(Format("'%s' is not a valid row count (a whole number from 0 to 2147483647)", edit.Text));
  return static_cast<int32_t>(v);
}
}  // namespace

TzqQueryPropsPgModel::TzqQueryPropsPgModel(TzqUnionSubQuery& member, TzqSQLContext& context)
    : FMember(member), FContext(context), FBlock(BlockOf(member)), FStatement(StatementOf(member)) {
  // Called only for its exception; it must precede Load, which asks for the PostgreSQL extenders.
  PostgreSQLProviderOf(context);
  Load();
}

void TzqQueryPropsPgModel::Load() {
  TSQLSubQuerySelectMode* mode = FBlock.SelectMode();
  // A dynamic_cast of a null mode gives null, so a block without a mode falls through to rbNone.
  if (dynamic_cast<TSQLSubQuerySelectModeAll*>(mode))
    SelectType(&TzqQueryPropsPgModel::rbAll);
  else if (dynamic_cast<TSQLSubQuerySelectModeDistinct*>(mode))
    SelectType(&TzqQueryPropsPgModel::rbDistinct);
  else
    SelectType(&TzqQueryPropsPgModel::rbNone);

  auto& st = PgSQLExtender<TPgSQLSubSelectStatementExtender>(FStatement);
  cbLimit.Checked = st.Limit() != nullptr;
  // Without a LIMIT the text keeps its initial 0, so checking the box and pressing OK stores LIMIT
  // 0.
  if (st.Limit()) eLimit.Text = IntToStr(st.Limit()->Count);
  // Setting Checked in code runs no click handler, so it is called here to bring the edit's
  // enabled state in line.
  cbLimitClick();
  cbOffset.Checked = st.Offset() != nullptr;
  if (st.Offset()) eOffset.Text = IntToStr(st.Offset()->Offset);
  cbOffsetClick();

  IntoPanelShown = !PostgreSQLProviderOf(FContext).DenyIntoClause;
  // The INTO states keep their initial values from here on; Validate and Save test the same flag
  // and do not use them.
  if (!IntoPanelShown) return;
  TPgSQLSelectIntoClause* into = PgSQLExtender<TPgSQLSubQuerySelectExpressionExtender>(FBlock).Into();
  checkIntoClause.Checked = into != nullptr;
  checkTemporary.Checked = into && into->Temporary;
  // The name is printed as SQL, quotes included, so that Save can parse the same text back to the
  // same name.
  editTableName.Text =
      into && into->TableName() ? TastNode::BuildSQLText(into->TableName(), FContext.SQLBuilder()) : "";
  checkIntoClauseClick();
}

void TzqQueryPropsPgModel::cbLimitClick() {
  eLimit.Enabled = cbLimit.Checked;
}

void TzqQueryPropsPgModel::cbOffsetClick() {
  eOffset.Enabled = cbOffset.Checked;
}

void TzqQueryPropsPgModel::checkIntoClauseClick() {
  checkTemporary.Enabled = checkIntoClause.Checked;
  lblTable.Enabled = checkIntoClause.Checked;
  editTableName.Enabled = checkIntoClause.Checked;
}

void TzqQueryPropsPgModel::SelectType(TzqControlState TzqQueryPropsPgModel::*button) {
  // The pointer to member identifies the chosen button: it is compared with each of the three, so
  // exactly the matching one ends up checked.
  for (auto b : {&TzqQueryPropsPgModel::rbNone, &TzqQueryPropsPgModel::rbDistinct, &TzqQueryPropsPgModel::rbAll})
    (this->*b).Checked = b == button;
}

void TzqQueryPropsPgModel::Validate() const {
  // The count is dropped, since only the exception matters here. The text of an unchecked box is
  // not read and may be anything.
  if (cbLimit.Checked) RowCount(eLimit);
  if (cbOffset.Checked) RowCount(eOffset);
  // Only whether the text parses counts here; Save parses it again to get the node it keeps.
  if (IntoPanelShown && checkIntoClause.Checked && !FContext.ParseQualifiedNameAutoQuote(editTableName.Text))
    throw Exception("INTO TABLE: " + zqMsgBadObjectName());
}

void TzqQueryPropsPgModel::Save() {
  // Runs before the first write, so a bad count or name leaves the whole query as it was.
  Validate();
  auto& st = PgSQLExtender<TPgSQLSubSelectStatementExtender>(FStatement);
  if (!cbLimit.Checked) {
    st.SetLimit(nullptr);
  } else {
    // An existing LIMIT node is kept and only its Count changes; a new one is made just when the
    // statement has none.
    if (!st.Limit()) st.SetLimit(NewNode<TSQLLimit>(&FContext));
    st.Limit()->Count = RowCount(eLimit);
  }
  if (!cbOffset.Checked) {
    st.SetOffset(nullptr);
  } else {
    if (!st.Offset()) st.SetOffset(NewNode<TSQLOffset>(&FContext));
    st.Offset()->Offset = RowCount(eOffset);
  }

  if (rbDistinct.Checked)
    FBlock.SetSelectMode(NewNode<TSQLSubQuerySelectModeDistinct>(&FContext));
  else if (rbAll.Checked)
    FBlock.SetSelectMode(NewNode<TSQLSubQuerySelectModeAll>(&FContext));
  else
    FBlock.SetSelectMode(nullptr);

  // A hidden panel edits nothing: the INTO the block has stays.
  if (!IntoPanelShown) return;
  auto& ext = PgSQLExtender<TPgSQLSubQuerySelectExpressionExtender>(FBlock);
  if (!checkIntoClause.Checked) {
    ext.SetInto(nullptr);
    return;
  }
  // The clause is filled before it replaces the old one. Its name is known to parse, because
  // Validate accepted the same text above.
  auto into = NewNode<TPgSQLSelectIntoClause>(&FContext);
  into->Temporary = checkTemporary.Checked;
  into->SetTableName(FContext.ParseQualifiedNameAutoQuote(editTableName.Text));
  ext.SetInto(std::move(into));
}

int TzqQueryPropsPgModel::ClientHeight() const {
  // With INTO shown this is 101 + 76 + 34 + 75 = 286, without it 211.
  return kSelectTypeHeight + kTopHeight + kButtonsHeight + (IntoPanelShown ? kIntoHeight : 0);
}
