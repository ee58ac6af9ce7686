/*
 * Builds the DB2 form from shared group, check box and edit helpers, with the model created first
 * because the controls work on its fields. One factory, MakeForm, serves both the dialog class and
 * the registration under the provider's class name.
 */
#include "zqQueryPropsDb2.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "zqQBDialogHelpers.h"
#include "zqQBLocalizerForm.h"

namespace {
std::unique_ptr<TzqQueryPropsFormBase> MakeForm(TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent) {
  return std::make_unique<TzqQueryPropsDb2Form>(member, context, parent);
}

// The comma expression runs the registration during static initialization; the bool exists only to
// give that call a place to run.
const bool kRegistered = (RegisterDB2QueryPropsDialog(), true);
}  // namespace

TzqQueryPropsDb2Form::TzqQueryPropsDb2Form(TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent)
    : TzqQueryPropsFormBase(parent), FModel(std::make_unique<TzqQueryPropsDb2Model>(member, context)) {
  setObjectName("zqQueryPropsDb2Form");
  setWindowTitle("Query Properties");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  TzqQueryPropsDb2Model& m = *FModel;

  gbSelectType = AddSelectModeGroup("SELECT", m.SelectMode);
  pSelectType = gbSelectType->parentWidget();
  rbNone = Radio("rbNone");
  rbDistinct = Radio("rbDistinct");
  rbAll = Radio("rbAll");

  GroupBox1 = AddGroupPanel("pTop", "GroupBox1", "", true, {8, 4, 8, 4});
  pTop = GroupBox1->parentWidget();
  AddToGroup(GroupBox1, cbFirst = AddCheck(GroupBox1, "cbFirst", "FETCH FIRST", m.FetchFirst));
  // The lambda makes the edit's enabled state follow the check box. It refers to the model object
  // owned by FModel, not to the local name m, so it stays usable after the constructor returns.
  AddToGroup(GroupBox1, eFirst = AddEdit(GroupBox1, "eFirst", m.FetchFirstCount, [&m] { return m.FetchFirst; }));

  pButtons = MakeButtonPanel(*this, bOk, bCancel);
  for (QWidget* w : {pSelectType, pTop, pButtons}) layout->addWidget(w);
  Localizer = new TzqQBLocalizerForm(this);
  Localizer->Properties.SetCommaText(
      "Caption,pButtons.bOk.Caption,pButtons.bCancel.Caption,pSelectType.gbSelectType.rbNone.Caption");
  Localizer->Loaded();
  ShowStates();
  // Asked for last, when the panels are in the layout and the captions are set, as both affect the
  // size hint.
  resize(362, sizeHint().height());
}

TzqQueryPropsDb2Form::~TzqQueryPropsDb2Form() = default;

TzqQueryPropsDb2Dialog::TzqQueryPropsDb2Dialog() : TzqQueryPropsDialog(MakeForm) {}

void RegisterDB2QueryPropsDialog() {
  RegisterQueryPropsForm("TzqDB2SyntaxProvider", MakeForm);
}
