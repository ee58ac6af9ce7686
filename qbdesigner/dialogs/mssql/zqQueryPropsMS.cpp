/*
 * Builds the dialog's panels from the control states of a TzqQueryPropsMSModel, using the same
 * names for widgets and states. Check boxes, radio buttons and edits are bound through the base
 * form's helpers, and the clicks on TOP and INTO run the model's handlers that set the enabled
 * states. The GROUP BY combo box is the exception: it has no control state, so TakeOthers and
 * ShowOthers carry its index by hand. The dialog class and the registration at the end both supply
 * a factory for this form.
 */
#include "zqQueryPropsMS.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "DialogService.h"
#include "zqQBDialogHelpers.h"
#include "zqQBLocalizerForm.h"
#include "zqQBQuery.h"

using M = TzqQueryPropsMSModel;

TzqQueryPropsMSForm::TzqQueryPropsMSForm(TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent)
    : TzqQueryPropsFormBase(parent), FModel(std::make_unique<M>(member, context)) {
  setObjectName("zqQueryPropsMSForm");
  setWindowTitle("Query Properties");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  M& m = *FModel;

  pSelectType = MakeNamedPanel(this, "pSelectType");
  auto* sl = new QVBoxLayout(pSelectType);
  auto* gbSelectType = new QGroupBox("SELECT", pSelectType);
  gbSelectType->setObjectName("gbSelectType");
  auto* radios = new QHBoxLayout(gbSelectType);
  radios->addWidget(AddButton(gbSelectType, "rbNone", "Default", m.rbNone, true));
  radios->addWidget(AddButton(gbSelectType, "rbDistinct", "DISTINCT", m.rbDistinct, true));
  radios->addWidget(AddButton(gbSelectType, "rbAll", "ALL", m.rbAll, true));
  sl->addWidget(gbSelectType);
  // Button looks the radio buttons up by name, so they must be made first. A QButtonGroup is
  // exclusive by default, which keeps one mode checked, as SelectMode does in the model.
  auto* modes = new QButtonGroup(this);
  for (const char* name : {"rbNone", "rbDistinct", "rbAll"}) modes->addButton(Button(name));

  pTop = MakeNamedPanel(this, "pTop");
  auto* tl = new QHBoxLayout(pTop);
  // The handler goes through this to the model, so it needs the form alive, not the constructor's
  // local reference.
  tl->addWidget(AddButton(pTop, "cbTop", "TOP", m.cbTop, false, [this] { FModel->cbTopClick(); }));
  tl->addWidget(AddEdit(pTop, "eTop", m.eTop));
  tl->addWidget(AddButton(pTop, "cbTopPercent", "PERCENT", m.cbTopPercent));
  tl->addWidget(AddButton(pTop, "cbTopWithTies", "WITH TIES", m.cbTopWithTies));

  pGrpoupBy = MakeNamedPanel(this, "pGrpoupBy");
  auto* gl = new QHBoxLayout(pGrpoupBy);
  auto* lGroupBy = new QLabel("GROUP BY", pGrpoupBy);
  lGroupBy->setObjectName("lGroupBy");
  gl->addWidget(lGroupBy);
  gl->addWidget(AddButton(pGrpoupBy, "cbGroupByAll", "ALL", m.cbGroupByAll));
  cbGroupByWith = new QComboBox(pGrpoupBy);
  cbGroupByWith->setObjectName("cbGroupByWith");
  // The position in the list is the value stored in GroupByWithIndex: 0 is "(none)", 1 "WITH CUBE"
  // and 2 "WITH ROLLUP". Reordering the items would change what is saved.
  for (const char* item : M::kGroupByWithItems) cbGroupByWith->addItem(item);
  gl->addWidget(cbGroupByWith);
  gl->addStretch();

  pInto = MakeNamedPanel(this, "pInto");
  auto* il = new QHBoxLayout(pInto);
  il->addWidget(AddButton(pInto, "cbInto", "INTO", m.cbInto, false, [this] { FModel->cbIntoClick(); }));
  il->addWidget(AddEdit(pInto, "eInto", m.eInto));

  pButtons = MakeButtonPanel(*this, bOk, bCancel);
  for (QWidget* w : {pSelectType, pTop, pGrpoupBy, pInto, pButtons}) layout->addWidget(w);
  // Done before the form is sized at the end: a Qt layout leaves hidden widgets out of its size
  // hint, so the dialog becomes lower without the INTO panel.
  pInto->setVisible(m.IntoShown);

  Localizer = new TzqQBLocalizerForm(this);
  Localizer->Properties.SetCommaText("Caption,pButtons.bOk.Caption,pButtons.bCancel.Caption");
  Localizer->Loaded();
  // Needs every control in place, the combo box included, because ShowOthers fills that one.
  ShowStates();
  Button("cbTop")->setFocus();
  resize(360, sizeHint().height());
}

TzqQueryPropsMSForm::~TzqQueryPropsMSForm() = default;

void TzqQueryPropsMSForm::TakeOthers() {
  // Qt gives -1 when no item is selected; the model's Save writes that as 0, no WITH option.
  FModel->GroupByWithIndex = cbGroupByWith->currentIndex();
}

void TzqQueryPropsMSForm::ShowOthers() {
  // Holds back the combo box's signals until the function returns, so showing the model's value
  // does not look like a choice by the user.
  const QSignalBlocker quiet(cbGroupByWith);
  cbGroupByWith->setCurrentIndex(FModel->GroupByWithIndex);
}

TzqQueryPropsMSDialog::TzqQueryPropsMSDialog()
    : TzqQueryPropsDialog([](TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent) {
        return std::make_unique<TzqQueryPropsMSForm>(member, context, parent);
      }) {}

void UseMSSQLQueryProperties() {
  // The form is filed under this provider name, and the same string is needed to take it out again
  // with UnregisterPropertiesForm.
  RegisterQueryPropsForm("TzqMSSQLSyntaxProvider",
                         [](TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent) {
                           return std::make_unique<TzqQueryPropsMSForm>(member, context, parent);
                         });
}
