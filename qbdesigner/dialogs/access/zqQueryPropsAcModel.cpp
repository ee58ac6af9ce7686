/*
 * Copies the mode, TOP and INTO of a SELECT block into control states and writes them back on
 * Save. Load fills the states once, at construction; after that the dialog changes them and the
 * click handlers adjust what is enabled. Validate and Save both go through Parse, which turns the
 * texts into nodes without touching the block.
 */
#include "zqQueryPropsAcModel.h"

#include "Exception.h"
#include "zqACCESSSynProvider.h"
#include "zqQBQuery.h"
#include "zqSQLContext.h"

namespace {
TSQLSubQuerySelectExpression& SelectBlockOf(TzqUnionSubQuery& member) {
  if (TSQLSubQuerySelectExpression* block = member.SelectNode()) return *block;
  throw Exception("The query has no SELECT block to edit");
}

TzqMSAccessSyntaxProvider& AccessProviderOf(TzqSQLContext& context) {
  if (auto* p = dynamic_cast<TzqMSAccessSyntaxProvider*>(context.SyntaxProvider())) return *p;
  throw Exception("The Access query properties need the Access syntax provider");
}
}  // namespace

// The parts Save writes, parsed before anything is changed.
struct TzqQueryPropsAcModel::TParsed {
  std::unique_ptr<TSQLExpressionItem> TopCount;
  std::unique_ptr<TSQLQualifiedName> IntoTarget;
};

// The helpers throw before Load runs, so the references are bound only to a block that exists and
// to a provider of the Access type.
TzqQueryPropsAcModel::TzqQueryPropsAcModel(TzqUnionSubQuery& member, TzqSQLContext& context)
    : FContext(context), FBlock(SelectBlockOf(member)), FProvider(AccessProviderOf(context)) {
  Load();
}

TzqQueryPropsAcModel::~TzqQueryPropsAcModel() = default;

void TzqQueryPropsAcModel::Load() {
  TAccessSubQuerySelectExpressionExtender& ext = AccessExtender(FBlock);
  const TSQLSubQuerySelectMode* mode = FBlock.SelectMode();
  // Stays 0, the default, for a missing mode node and for a node of a class not tested below.
  int m = 0;
  if (mode && mode->ClassType() == &TSQLSubQuerySelectModeDistinct::StaticClass()) m = 1;
  if (mode && mode->ClassType() == &TSQLSubQuerySelectModeDistinctRow::StaticClass()) m = 2;
  if (mode && mode->ClassType() == &TSQLSubQuerySelectModeAll::StaticClass()) m = 3;
  SelectMode(m);

  if (TSQLSubQueryTopRows* top = ext.TopPart()) {
    cbTop.Checked = true;
    cbTopPercent.Checked = top->Is<TSQLSubQueryTopPercent>();
    if (top->RowCount()) eTop.Text = TastNode::BuildSQLText(top->RowCount(), FContext.SQLBuilder());
  }
  // Called for a block without TOP too, so that the enabled states agree with the check box from
  // the start.
  cbTopClick();

  // Taken once here: a later change of the provider's flag does not reach this model.
  IntoShown = !FProvider.DenyIntoClause;
  if (ext.IntoTarget()) {
    cbInto.Checked = true;
    eInto.Text = TastNode::BuildSQLText(ext.IntoTarget(), FContext.SQLBuilder());
  }
  cbIntoClick();
}

int TzqQueryPropsAcModel::ClientHeight() const {
  return kButtonsHeight + kTopHeight + kSelectTypeHeight + (IntoShown ? kIntoHeight : 0);
}

void TzqQueryPropsAcModel::cbTopClick() {
  eTop.Enabled = cbTop.Checked;
  cbTopPercent.Enabled = cbTop.Checked;
}

void TzqQueryPropsAcModel::cbIntoClick() {
  eInto.Enabled = cbInto.Checked;
}

void TzqQueryPropsAcModel::SelectMode(int mode) {
  rbNone.Checked = mode == 0;
  rbDistinct.Checked = mode == 1;
  rbDistinctRow.Checked = mode == 2;
  rbAll.Checked = mode == 3;
}

TzqQueryPropsAcModel::TParsed TzqQueryPropsAcModel::Parse() const {
  TParsed p;
  if (cbTop.Checked) p.TopCount = FContext.ParseExpression(eTop.Text);
  // The block itself is asked, not cbInto, because the user cannot clear a target whose panel is
  // hidden.
  if (!IntoShown) {
    if (TSQLQualifiedName* held = AccessExtender(FBlock).IntoTarget())
      throw Exception("The query writes its rows INTO " + TastNode::BuildSQLText(held, FContext.SQLBuilder()) +
                      ", which the syntax provider does not allow (DenyIntoClause): remove INTO from the query "
                      "text or allow INTO clauses");
  } else if (cbInto.Checked) {
    // As written, else as one name in brackets (a closing bracket in it doubled).
    p.IntoTarget = FContext.ParseQualifiedNameAutoQuote(eInto.Text);
    // Empty text skips the bracket attempt and falls through to the exception below.
    if (!p.IntoTarget && !eInto.Text.empty())
      p.IntoTarget = FContext.ParseObjectName(QuoteIdentifierText(eInto.Text, "[", "]"));
    if (!p.IntoTarget)
      throw Exception("INTO needs the name of the table the rows go to; \"" + eInto.Text + "\" is no such name");
  }
  return p;
}

void TzqQueryPropsAcModel::Validate() const {
  Parse();
}

void TzqQueryPropsAcModel::Save() {
  // Must come before the first write: a throw here leaves mode, TOP and INTO as they were.
  TParsed p = Parse();
  TAccessSubQuerySelectExpressionExtender& ext = AccessExtender(FBlock);

  if (rbDistinct.Checked)
    FBlock.SetSelectMode(NewNode<TSQLSubQuerySelectModeDistinct>(&FContext));
  else if (rbDistinctRow.Checked)
    FBlock.SetSelectMode(NewNode<TSQLSubQuerySelectModeDistinctRow>(&FContext));
  else if (rbAll.Checked)
    FBlock.SetSelectMode(NewNode<TSQLSubQuerySelectModeAll>(&FContext));
  else
    FBlock.SetSelectMode(nullptr);

  if (p.TopCount) {
    const TastClassRef kind =
        cbTopPercent.Checked ? &TSQLSubQueryTopPercent::StaticClass() : &TSQLSubQueryTopRows::StaticClass();
    // Going from TOP 10 PERCENT to TOP 10 changes the class and needs a new node; going from TOP 5
    // to TOP 7 keeps the node and replaces only its count.
    if (!ext.TopPart() || ext.TopPart()->ClassType() != kind) {
      if (cbTopPercent.Checked)
        ext.SetTopPart(NewNode<TSQLSubQueryTopPercent>(&FContext));
      else
        ext.SetTopPart(NewNode<TSQLSubQueryTopRows>(&FContext));
    }
    ext.TopPart()->SetRowCount(std::move(p.TopCount));
  } else {
    ext.SetTopPart(nullptr);
  }

  // Unticked INTO leaves the parsed target null, which clears the clause. While the panel is
  // hidden there is nothing to write, since Parse has already refused a block that holds a target.
  if (IntoShown) ext.SetIntoTarget(std::move(p.IntoTarget));
}
