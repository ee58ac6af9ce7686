/*
 * Lays out the PostgreSQL query properties dialog over a model that has already read the query
 * when the first widget is made. Buttons and edits are each handed a control state of that model,
 * and clicks on LIMIT, OFFSET and INTO run the model's handlers, which decide what is enabled. The
 * label is the exception, and ShowOthers copies its state. The form holds no query data of its
 * own, so validating and saving are left to the model.
 */
#include "zqQueryPropsPg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <tuple>

#include "DialogService.h"
#include "zqQBDialogHelpers.h"
#include "zqQBLocalizerForm.h"
#include "zqQBQuery.h"

using M = TzqQueryPropsPgModel;

TzqQueryPropsPgForm::TzqQueryPropsPgForm(TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent)
    : TzqQueryPropsFormBase(parent), FModel(std::make_unique<M>(member, context)) {
  setObjectName("zqQueryPropsPgForm");
  setWindowTitle("Query Properties");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // FModel is created in the initializer list because the AddButton and AddEdit calls below need
  // its states.
  M& m = *FModel;

  pSelectType = MakeNamedPanel(this, "pSelectType");
  auto* gbSelectType = new QGroupBox("SELECT Type", pSelectType);
  gbSelectType->setObjectName("gbSelectType");
  auto* tl = new QVBoxLayout(gbSelectType);
  // A QButtonGroup is exclusive by default, so checking one of the three types clears the other
  // two.
  auto* types = new QButtonGroup(this);
  // The tuples hold pointers, so each button is tied to the model's own state and not to a copy.
  for (auto [name, caption, state] :
       {std::make_tuple("rbNone", "Default", &m.rbNone), std::make_tuple("rbDistinct", "DISTINCT", &m.rbDistinct),
        std::make_tuple("rbAll", "ALL", &m.rbAll)}) {
    QAbstractButton* b = AddButton(gbSelectType, name, caption, *state, true);
    types->addButton(b);
    tl->addWidget(b);
  }
  (new QVBoxLayout(pSelectType))->addWidget(gbSelectType);

  pTop = MakeNamedPanel(this, "pTop");
  auto* GroupBox1 = new QGroupBox(pTop);
  GroupBox1->setObjectName("GroupBox1");
  auto* lg = new QGridLayout(GroupBox1);
  // The handler sets eLimit.Enabled in the model, so the edit accepts input only while its box is
  // checked.
  lg->addWidget(AddButton(GroupBox1, "cbLimit", "LIMIT", m.cbLimit, false, [this] { FModel->cbLimitClick(); }), 0, 0);
  lg->addWidget(AddEdit(GroupBox1, "eLimit", m.eLimit), 0, 1);
  lg->addWidget(AddButton(GroupBox1, "cbOffset", "OFFSET", m.cbOffset, false, [this] { FModel->cbOffsetClick(); }), 1,
                0);
  lg->addWidget(AddEdit(GroupBox1, "eOffset", m.eOffset), 1, 1);
  lg->setColumnStretch(2, 1);
  (new QVBoxLayout(pTop))->addWidget(GroupBox1);

  pInto = MakeNamedPanel(this, "pInto");
  auto* gbIntoClause = new QGroupBox(pInto);
  gbIntoClause->setObjectName("gbIntoClause");
  auto* ig = new QGridLayout(gbIntoClause);
  ig->addWidget(AddButton(gbIntoClause, "checkIntoClause", "INTO", m.checkIntoClause, false,
                          [this] { FModel->checkIntoClauseClick(); }),
                0, 0, 1, 2);
  ig->addWidget(AddButton(gbIntoClause, "checkTemporary", "TEMPORARY", m.checkTemporary), 1, 0, 1, 2);
  lblTable = new QLabel("TABLE", gbIntoClause);
  lblTable->setObjectName("lblTable");
  ig->addWidget(lblTable, 2, 0);
  ig->addWidget(AddEdit(gbIntoClause, "editTableName", m.editTableName), 2, 1);
  (new QVBoxLayout(pInto))->addWidget(gbIntoClause);
  // The panel is built even when it is hidden, so lblTable exists in either case and ShowOthers
  // needs no check.
  pInto->setVisible(m.IntoPanelShown);

  pButtons = MakeButtonPanel(*this, bOk, bCancel);
  layout->addWidget(pSelectType);
  layout->addWidget(pTop);
  layout->addWidget(pInto);
  layout->addStretch();
  layout->addWidget(pButtons);

  Localizer = new TzqQBLocalizerForm(this);
  // The paths repeat the object names of panel, group box and button, so renaming a widget means
  // changing its path here as well.
  Localizer->Properties.SetCommaText(
      "Caption,pButtons.bOk.Caption,pButtons.bCancel.Caption,pSelectType.gbSelectType.rbNone.Caption");
  Localizer->Loaded();
  // Runs once all widgets exist; the height then comes from the model, which knows whether the
  // INTO panel counts.
  ShowStates();
  resize(362, m.ClientHeight());
}

TzqQueryPropsPgForm::~TzqQueryPropsPgForm() = default;

// lblTable is made directly, not through AddButton or AddEdit, so its enabled state has to be
// copied by hand.
void TzqQueryPropsPgForm::ShowOthers() {
  lblTable->setEnabled(FModel->lblTable.Enabled);
}

// This factory never answers null: for a member without a SELECT block the model's constructor
// raises, and no form is made.
TzqQueryPropsPgDialog::TzqQueryPropsPgDialog()
    : TzqQueryPropsDialog([](TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent) {
        return std::make_unique<TzqQueryPropsPgForm>(member, context, parent);
      }) {}

void UsePostgreSQLQueryProperties() {
  // The key is the provider's class name as text, so renaming that class means changing it here
  // too.
  RegisterQueryPropsForm("TzqPGSQLSyntaxProvider",
                         [](TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent) {
                           return std::make_unique<TzqQueryPropsPgForm>(member, context, parent);
                         });
}
