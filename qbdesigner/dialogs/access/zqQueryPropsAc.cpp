/*
 * Stacks four fixed-height panels whose controls work on the states of a model, and routes clicks
 * on the TOP and INTO check boxes to the model's handlers. The model is made before the first
 * widget because the controls are handed references into it. Once the controls exist, captions are
 * localized, the states are shown and the window size is fixed. The dialog class and the
 * registration under the provider's class name both supply a factory for this same form.
 */
#include "zqQueryPropsAc.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "DialogService.h"
#include "zqQBDialogHelpers.h"
#include "zqQBLocalizerForm.h"
#include "zqQBQuery.h"

using TModel = TzqQueryPropsAcModel;

TzqQueryPropsAccessForm::TzqQueryPropsAccessForm(TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent)
    : TzqQueryPropsFormBase(parent), FModel(std::make_unique<TModel>(member, context)) {
  setObjectName("zqQueryPropsAccessForm");
  setWindowTitle("Query Properties");
  TModel& m = *FModel;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto panel = [this](const char* name, int height) {
    auto* p = new QWidget(this);
    p->setObjectName(name);
    p->setFixedHeight(height);
    return p;
  };

  pSelectType = panel("pSelectType", TModel::kSelectTypeHeight);
  auto* gbSelectType = new QGroupBox("SELECT", pSelectType);
  gbSelectType->setObjectName("gbSelectType");
  (new QVBoxLayout(pSelectType))->addWidget(gbSelectType);
  auto* radios = new QVBoxLayout(gbSelectType);
  auto* modes = new QButtonGroup(this);
  // Each row ties a button to the model state behind it; a further mode needs a row here and a
  // case in the model's Load, SelectMode and Save.
  const struct {
    const char* Name;
    const char* Caption;
    TzqControlState* State;
  } kModes[] = {{"rbNone", "Default", &m.rbNone},
                {"rbDistinct", "DISTINCT", &m.rbDistinct},
                {"rbDistinctRow", "DISTINCTROW", &m.rbDistinctRow},
                {"rbAll", "ALL", &m.rbAll}};
  for (const auto& mode : kModes) {
    QAbstractButton* b = AddButton(gbSelectType, mode.Name, mode.Caption, *mode.State, true);
    radios->addWidget(b);
    modes->addButton(b);
  }

  pTop = panel("pTop", TModel::kTopHeight);
  auto* top = new QHBoxLayout(pTop);
  top->addWidget(AddButton(pTop, "cbTop", "TOP", m.cbTop, false, [this] { FModel->cbTopClick(); }));
  top->addWidget(AddEdit(pTop, "eTop", m.eTop));
  top->addWidget(AddButton(pTop, "cbTopPercent", "PERCENT", m.cbTopPercent, false));

  pInto = panel("pInto", TModel::kIntoHeight);
  auto* into = new QHBoxLayout(pInto);
  into->addWidget(AddButton(pInto, "cbInto", "INTO", m.cbInto, false, [this] { FModel->cbIntoClick(); }));
  into->addWidget(AddEdit(pInto, "eInto", m.eInto));

  pButtons = MakeButtonPanel(*this, bOk, bCancel);
  pButtons->setFixedHeight(TModel::kButtonsHeight);
  for (QWidget* w : {pSelectType, pTop, pInto, pButtons}) layout->addWidget(w);
  // The panel and its controls are built even when INTO is denied, so pInto is valid in both cases
  // and only its visibility differs.
  pInto->setVisible(m.IntoShown);

  Localizer = new TzqQBLocalizerForm(this);
  Localizer->Properties.SetCommaText(
      "Caption,pButtons.bOk.Caption,pButtons.bCancel.Caption,pTop.Caption,pSelectType.gbSelectType.rbNone.Caption");
  Localizer->Loaded();
  ShowStates();
  Button("cbTop")->setFocus();
  // With no margins or spacing in the outer layout, the height is the plain sum of the panels: 129
  // + 64 + 64 + 34 = 291, or 227 with INTO hidden.
  setFixedSize(352, m.ClientHeight());
}

TzqQueryPropsAccessForm::~TzqQueryPropsAccessForm() = default;

TzqQueryPropsAccessDialog::TzqQueryPropsAccessDialog()
    : TzqQueryPropsDialog([](TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent) {
        return std::make_unique<TzqQueryPropsAccessForm>(member, context, parent);
      }) {}

void UseAccessQueryProperties() {
  RegisterQueryPropsForm("TzqMSAccessSyntaxProvider",
                         [](TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent) {
                           return std::make_unique<TzqQueryPropsAccessForm>(member, context, parent);
                         });
}
