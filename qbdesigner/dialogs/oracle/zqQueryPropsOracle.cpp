/*
 * Builds the widgets of the select mode dialog and carries the choice between them and the model.
 * The constructor over a member first runs the one that only makes widgets, then creates the model
 * from the member's SELECT block and shows its mode. On Save the choice goes from the buttons to
 * FSelectType, from there to the model, and the model writes it to the block. MakeForm is the
 * single factory behind both the dialog class and the registration.
 */
#include "zqQueryPropsOracle.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Exception.h"
#include "zqQBDialogHelpers.h"
#include "zqQBLocalizerForm.h"
#include "zqQBQuery.h"
#include "zqSQLContext.h"

namespace {
using M = TzqQueryPropsOracleModel;

// None for a member without a SELECT block.
std::unique_ptr<TzqQueryPropsFormBase> MakeForm(TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent) {
  if (!member.SelectNode()) return nullptr;
  return std::make_unique<TzqQueryPropsOracleForm>(member, context, parent);
}

// The comma operator runs the registration as a side effect of initializing this constant; the
// value itself is always true.
const bool kRegistered = (RegisterOracleQueryPropertiesForm(), true);
}  // namespace

TzqQueryPropsOracleForm::TzqQueryPropsOracleForm(QWidget* parent, TzqQBLanguageManager& manager)
    : TzqQueryPropsFormBase(parent) {
  setObjectName("TzqQueryPropsOracleForm");
  setWindowTitle("Query Properties");
  resize(352, 368);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  gbSelectType = AddChoiceGroup("pSelectType", "gbSelectType", "SELECT", FSelectType,
                                {{"rbNone", "Default", M::stDefault},
                                 {"rbDistinct", "DISTINCT", M::stDistinct},
                                 {"rbAll", "ALL", M::stAll},
                                 {"rbUnique", "UNIQUE", M::stUnique}});
  // The helper returns the group box, so the panel around it is reached as the box's parent.
  pSelectType = gbSelectType->parentWidget();
  pSelectType->setFixedHeight(M::kSelectTypeHeight);
  rbNone = Radio("rbNone");
  rbDistinct = Radio("rbDistinct");
  rbAll = Radio("rbAll");
  rbUnique = Radio("rbUnique");

  pButtons = MakeButtonPanel(*this, bOk, bCancel);
  pButtons->setFixedHeight(M::kButtonsHeight);

  layout->addWidget(pSelectType);
  layout->addStretch();
  layout->addWidget(pButtons);

  Localizer = new TzqQBLocalizerForm(this, manager);
  Localizer->setObjectName("Localizer");
  // Texts outside this list stay as designed in every language: DISTINCT, ALL and UNIQUE are SQL
  // keywords and are left out.
  Localizer->Properties.SetCommaText(
      "Caption,pButtons.bOk.Caption,pButtons.bCancel.Caption,pSelectType.gbSelectType.rbNone.Caption");
  Localizer->Loaded();
}

TzqQueryPropsOracleForm::TzqQueryPropsOracleForm(TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent)
    : TzqQueryPropsOracleForm(parent) {
  TSQLSubQuerySelectExpression* block = member.SelectNode();
  // MakeForm turns such a member away beforehand, so this meets only code that constructs the form
  // directly.
  if (!block) throw Exception("The union member has no SELECT block");
  FModel = std::make_unique<M>(*block);
  FContext = &context;
  LoadProperties(*FModel);
}

TzqQueryPropsOracleForm::~TzqQueryPropsOracleForm() = default;

void TzqQueryPropsOracleForm::LoadProperties(const TzqQueryPropsOracleModel& model) {
  // FSelectType must be set before ShowStates, which brings the buttons in line with it.
  FSelectType = model.SelectType;
  ShowStates();
  // The width stays; the height becomes 125 + 34 = 159.
  resize(width(), M::ClientHeight());
}

void TzqQueryPropsOracleForm::SaveProperties(TzqQueryPropsOracleModel& model) {
  // Must come first: until the buttons are read back, FSelectType still holds the choice last
  // loaded.
  TakeStates();
  model.SelectType = FSelectType;
}

void TzqQueryPropsOracleForm::Save() {
  // A form made without a member has no model and so nothing to write.
  if (!FModel) return;
  SaveProperties(*FModel);
  FModel->Save(FContext);
}

TzqQueryPropsOracleDialog::TzqQueryPropsOracleDialog() : TzqQueryPropsDialog(MakeForm) {}

void RegisterOracleQueryPropertiesForm() {
  RegisterQueryPropsForm("TzqOracleSyntaxProvider", MakeForm);
}
