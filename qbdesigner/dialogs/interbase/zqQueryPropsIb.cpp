/*
 * Lays out the properties form by handing each field of the owned TzqQueryPropsIbModel to a helper
 * of the base form, which makes the matching control. The base form moves values between controls
 * and model, and this form only forwards Validate and Save. The order in the constructor matters:
 * controls first, then the localizer, then ShowStates, then the size. One factory function serves
 * both the dialog class and the registration, so both open the same form for a dialect.
 */
#include "zqQueryPropsIb.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "zqQBDialogHelpers.h"
#include "zqQBLocalizerForm.h"

namespace {
// The flag is captured by value, so the factory can be stored and called long after this function
// has returned. The explicit return type is needed because the two branches return pointers to
// different classes.
TzqQueryPropsFormFactory FactoryOf(bool firebird) {
  return [firebird](TzqUnionSubQuery& member, TzqSQLContext& context,
                    QWidget* parent) -> std::unique_ptr<TzqQueryPropsFormBase> {
    if (firebird) return std::make_unique<TzqQueryPropsFbForm>(member, context, parent);
    return std::make_unique<TzqQueryPropsIbForm>(member, context, parent);
  };
}

// The comma expression exists for its side effect: initialising the constant runs the
// registration, and true is merely the value kept.
const bool kRegistered = (RegisterIbQueryPropsDialogs(), true);
}  // namespace

TzqQueryPropsIbForm::TzqQueryPropsIbForm(TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent,
                                         const char* selectCaption)
    : TzqQueryPropsFormBase(parent), FModel(std::make_unique<TzqQueryPropsIbModel>(member, context)) {
  setObjectName("zqQueryPropsIbForm");
  setWindowTitle("Query Properties");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  TzqQueryPropsIbModel& m = *FModel;

  // The group must exist before the three lookups below it, since Radio finds the buttons by name.
  gbSelectType = AddSelectModeGroup(selectCaption, m.SelectMode);
  pSelectType = gbSelectType->parentWidget();
  rbNone = Radio("rbNone");
  rbDistinct = Radio("rbDistinct");
  rbAll = Radio("rbAll");

  GroupBox1 = AddGroupPanel("pTop", "GroupBox1", "", true, {8, 4, 8, 4});
  pTop = GroupBox1->parentWidget();
  // Captures the model by reference, so each call reads the current First value. The model is
  // owned by the form and so outlives this constructor.
  const TEnabled first = [&m] { return m.First; };
  AddToGroup(GroupBox1, cbFirst = AddCheck(GroupBox1, "cbFirst", "FIRST", m.First));
  AddToGroup(GroupBox1, eFirst = AddEdit(GroupBox1, "eFirst", m.FirstText, first));
  AddToGroup(GroupBox1, cbSkip = AddCheck(GroupBox1, "cbSkip", "SKIP", m.Skip, first));
  // Tests both flags because Skip can stay true while First is off: First false with Skip true
  // still leaves the edit disabled.
  AddToGroup(GroupBox1, eSkip = AddEdit(GroupBox1, "eSkip", m.SkipText, [&m] { return m.First && m.Skip; }));
  static_cast<QBoxLayout*>(GroupBox1->layout())->addStretch();

  pButtons = MakeButtonPanel(*this, bOk, bCancel);
  for (QWidget* w : {pSelectType, pTop, pButtons}) layout->addWidget(w);
  Localizer = new TzqQBLocalizerForm(this);
  Localizer->Properties.SetCommaText(
      "Caption,pButtons.bOk.Caption,pButtons.bCancel.Caption,pSelectType.gbSelectType.rbNone.Caption");
  Localizer->Loaded();
  ShowStates();
  // The height is asked for last, when all three panels are in the layout.
  resize(362, sizeHint().height());
}

TzqQueryPropsIbForm::~TzqQueryPropsIbForm() = default;

TzqQueryPropsFbForm::TzqQueryPropsFbForm(TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent)
    : TzqQueryPropsIbForm(member, context, parent, "SELECT Type") {
  // The base constructor has already set its own object name, which this replaces.
  setObjectName("zqQueryPropsFbForm");
}

TzqQueryPropsIbDialog::TzqQueryPropsIbDialog(bool firebird) : TzqQueryPropsDialog(FactoryOf(firebird)) {}

void RegisterIbQueryPropsDialogs() {
  RegisterQueryPropsForm("TzqIBSyntaxProvider", FactoryOf(false));
  RegisterQueryPropsForm("TzqFirebirdSyntaxProvider", FactoryOf(true));
}
