/*
 * Translates between SQL Server syntax nodes and the control states of the properties dialog. The
 * constructor binds the block and the provider, then Load fills the states and runs the click
 * handlers so that the enabled flags agree with the check boxes. Save validates first, then writes
 * mode, TOP, INTO and GROUP BY in turn. The block's parts live in its SQL Server extender, while
 * the GROUP BY options go to whichever list GroupByOf picks, for loading and saving alike.
 */
#include "zqQueryPropsMSModel.h"

#include "Exception.h"
#include "zqMSSQLNodes.h"
#include "zqMSSQLSynProvider.h"
#include "zqQBQuery.h"
#include "zqQBSelectList.h"
#include "zqSQLContext.h"

namespace {
TSQLSubQuerySelectExpression& BlockOf(TzqUnionSubQuery& member) {
  if (TSQLSubQuerySelectExpression* block = member.SelectNode()) return *block;
  throw Exception("The query has no SELECT block to edit");
}

TzqMSSQLSyntaxProvider& MSSQLProviderOf(TzqSQLContext& context) {
  if (auto* p = dynamic_cast<TzqMSSQLSyntaxProvider*>(context.SyntaxProvider())) return *p;
  throw Exception("The SQL Server query properties need the SQL Server syntax provider");
}

// The GROUP BY list the member's items are grouped into: the select list's template when
// the member has a select list (the designer builds the block's list from it), else the
// block's own list.
TSQLGroupByList* GroupByOf(TzqUnionSubQuery& member, TSQLSubQuerySelectExpression& block) {
  if (TzqSelectList* list = member.SelectList()) return list->GroupByTemplate();
  return block.GroupBy();
}
}  // namespace

// BlockOf and MSSQLProviderOf throw from the initialiser list, so Load runs only with both at
// hand. The block is bound once and must outlive the model.
TzqQueryPropsMSModel::TzqQueryPropsMSModel(TzqUnionSubQuery& member, TzqSQLContext& context)
    : FMember(member), FContext(context), FBlock(BlockOf(member)), FProvider(MSSQLProviderOf(context)) {
  Load();
}

void TzqQueryPropsMSModel::Load() {
  TMSSQLSubQuerySelectExpressionExtender& ext = MSSQLExtender(FBlock);
  TSQLSubQuerySelectMode* mode = FBlock.SelectMode();
  // With no mode node the result is 0, the default.
  SelectMode(mode && mode->Is<TSQLSubQuerySelectModeAll>()        ? 2
             : mode && mode->Is<TSQLSubQuerySelectModeDistinct>() ? 1
                                                                  : 0);

  // A PERCENT node is also a TopRows, so this cast accepts both kinds and the Is test below tells
  // them apart.
  auto* top = dynamic_cast<TSQLSubQueryTopRows*>(ext.TopPart());
  cbTop.Checked = top != nullptr;
  if (top) {
    cbTopPercent.Checked = top->Is<TSQLSubQueryTopPercent>();
    if (top->RowCount()) eTop.Text = TastNode::BuildSQLText(top->RowCount(), FContext.SQLBuilder());
    cbTopWithTies.Checked = top->WithTies() != nullptr;
  }
  // Setting Checked does not touch the enabled flags, so the handler is called here as a click
  // would.
  cbTopClick();

  // Read once, on loading. When INTO is denied, cbInto stays unchecked and its text is not read.
  IntoShown = !FProvider.DenyIntoClause;
  if (IntoShown) {
    cbInto.Checked = ext.IntoTarget() != nullptr;
    if (ext.IntoTarget()) eInto.Text = TastNode::BuildSQLText(ext.IntoTarget(), FContext.SQLBuilder());
    cbIntoClick();
  }

  if (TSQLGroupByList* g = GroupByOf(FMember, FBlock)) {
    const TMSSQLGroupByListExtender& gx = MSSQLExtender(*g);
    cbGroupByAll.Checked = gx.GroupByAll;
    // A stored value above 2 has no item in the list and is shown as 0, "(none)".
    GroupByWithIndex = gx.GroupByWith <= 2 ? gx.GroupByWith : 0;
  }
}

void TzqQueryPropsMSModel::cbTopClick() {
  for (TzqControlState* c : {&eTop, &cbTopPercent, &cbTopWithTies}) c->Enabled = cbTop.Checked;
}

void TzqQueryPropsMSModel::cbIntoClick() {
  eInto.Enabled = cbInto.Checked;
}

void TzqQueryPropsMSModel::SelectMode(int mode) {
  rbNone.Checked = mode == 0;
  rbDistinct.Checked = mode == 1;
  rbAll.Checked = mode == 2;
}

void TzqQueryPropsMSModel::Validate() const {
  if (cbTop.Checked) FContext.ParseExpression(eTop.Text);
}

void TzqQueryPropsMSModel::Save() {
  // Throws before the first change, so a bad TOP value leaves the whole block as it was.
  Validate();
  TMSSQLSubQuerySelectExpressionExtender& ext = MSSQLExtender(FBlock);

  // Cleared first, so the default mode needs no branch of its own and simply leaves no node.
  FBlock.SetSelectMode(nullptr);
  if (rbDistinct.Checked)
    FBlock.SetSelectMode(NewNode<TSQLSubQuerySelectModeDistinct>(&FContext));
  else if (rbAll.Checked)
    FBlock.SetSelectMode(NewNode<TSQLSubQuerySelectModeAll>(&FContext));

  if (cbTop.Checked) {
    // A TOP node of the kind chosen stays the same node; one of the other kind is replaced.
    TSQLSubQueryTopPart* old = ext.TopPart();
    TastClassRef wanted =
        cbTopPercent.Checked ? &TSQLSubQueryTopPercent::StaticClass() : &TSQLSubQueryTopRows::StaticClass();
    // Compares the exact class, because a PERCENT node would also pass an Is test for TopRows.
    // With TOP 10 PERCENT loaded and PERCENT then unchecked, the wanted class is TopRows, the old
    // one is TopPercent, and the node is replaced.
    if (!old || old->ClassType() != wanted) {
      if (cbTopPercent.Checked)
        ext.SetTopPart(NewNode<TSQLSubQueryTopPercent>(&FContext));
      else
        ext.SetTopPart(NewNode<TSQLSubQueryTopRows>(&FContext));
    }
    auto* top = static_cast<TSQLSubQueryTopRows*>(ext.TopPart());
    if (!cbTopWithTies.Checked)
      top->SetWithTies(nullptr);
    else if (!top->WithTies())
      top->SetWithTies(NewNode<TSQLSubQueryTopWithTies>(&FContext));
    // Parses the text again to get a node to own, as Validate keeps none.
    top->SetRowCount(FContext.ParseExpression(eTop.Text));
  } else {
    ext.SetTopPart(nullptr);
  }

  // Cleared up front, so a denied, unchecked or unreadable INTO ends with no target.
  ext.SetIntoTarget(nullptr);
  if (IntoShown && cbInto.Checked) {
    // As written, else as one name in brackets (a closing bracket in it doubled, so that it
    // stays part of the name).
    std::unique_ptr<TSQLQualifiedName> target = FContext.ParseObjectName(eInto.Text);
    // A null target means the text did not parse as written. "my table" fails the first time and
    // is then read as [my table]; "a]b" becomes [a]]b]. Empty text is not quoted and leaves the
    // target null.
    if (!target && !eInto.Text.empty())
      target =
          FContext.ParseObjectName(QuoteIdentifierText(eInto.Text, FProvider.GetQuoteBegin(), FProvider.GetQuoteEnd()));
    ext.SetIntoTarget(std::move(target));
  }

  TSQLGroupByList* g = GroupByOf(FMember, FBlock);
  // No list exists yet but an option was chosen, so the select list is made to build a template
  // that can hold it, and g is fetched again. With neither option set, no list is created.
  if (!g && (cbGroupByAll.Checked || GroupByWithIndex != 0) && FMember.SelectList()) {
    FMember.SelectList()->LoadGroupBy(nullptr);
    g = FMember.SelectList()->GroupByTemplate();
  }
  if (g) {
    TMSSQLGroupByListExtender& gx = MSSQLExtender(*g);
    gx.GroupByAll = cbGroupByAll.Checked;
    // Any index other than 1 or 2 is written as 0, which also keeps the narrowing cast within
    // range.
    gx.GroupByWith = GroupByWithIndex == 1 || GroupByWithIndex == 2 ? static_cast<uint8_t>(GroupByWithIndex) : 0;
  }
}
