/*
 * Lays out the two sides of a link and its condition, and keeps edits in the model until Execute
 * saves them after OK. The check boxes write to the model at once and are then read back from it,
 * while the expression is copied only in accept, just before it is validated. Rejecting the dialog
 * drops the model together with the form.
 */
#include "zqLinkProps.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "DialogService.h"
#include "zqQBDialogHelpers.h"
#include "zqQBLink.h"
#include "zqQBLocalizerForm.h"

namespace {

// One side of the link: its label, the object's name and the all-rows box.
QWidget* Side(QWidget* parent, const char* name, const char* labelName, const char* caption, QLineEdit*& edit,
              const char* editName, QCheckBox*& box, const char* boxName, const char* boxCaption) {
  // The edit and the box are handed back through the reference parameters, so the form's members
  // are set as each side is built. The panel's parent owns everything made here.
  auto* panel = new QWidget(parent);
  panel->setObjectName(name);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(8, 6, 8, 2);
  auto* label = new QLabel(caption, panel);
  label->setObjectName(labelName);
  edit = MakeReadOnlyEdit(panel, editName);
  box = new QCheckBox(boxCaption, panel);
  box->setObjectName(boxName);
  layout->addWidget(label);
  layout->addWidget(edit);
  layout->addWidget(box);
  return panel;
}

}  // namespace

TzqLinkPropsForm::TzqLinkPropsForm(TzqLink& link, QWidget* parent)
    : QDialog(parent), FModel(std::make_unique<TzqLinkPropsModel>(link)) {
  setObjectName("TzqLinkPropsForm");
  setWindowTitle("Link Properties");
  setMinimumSize(358, 180);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  pObjects = new QWidget(this);
  pObjects->setObjectName("pObjects");
  auto* sides = new QHBoxLayout(pObjects);
  sides->setContentsMargins(0, 0, 0, 0);
  pLeftObj = Side(pObjects, "pLeftObj", "lLeftObject", "Left object", eLeftObj, "eLeftObj", cbAllFromLeft,
                  "cbAllFromLeft", "Select All From Left");
  pRightObj = Side(pObjects, "pRightObj", "lRightObject", "Right object", eRightObj, "eRightObj", cbAllFromRight,
                   "cbAllFromRight", "Select All From Right");
  sides->addWidget(pLeftObj, 1);
  sides->addWidget(pRightObj, 1);
  pExpression = new QWidget(this);
  pExpression->setObjectName("pExpression");
  auto* expression = new QVBoxLayout(pExpression);
  expression->setContentsMargins(8, 2, 8, 4);
  auto* label = new QLabel("Join expression", pExpression);
  label->setObjectName("lJoinExpression");
  eExpression = new QLineEdit(pExpression);
  eExpression->setObjectName("eExpression");
  expression->addWidget(label);
  expression->addWidget(eExpression);
  pButtons = MakeButtonPanel(*this, bOk, bCancel);
  layout->addWidget(pObjects);
  layout->addWidget(pExpression);
  layout->addStretch();
  layout->addWidget(pButtons);

  Localizer = new TzqQBLocalizerForm(this);
  Localizer->Properties.SetCommaText(
      "Caption,pButtons.bOk.Caption,pButtons.bCancel.Caption,pObjects.pLeftObj.lLeftObject.Caption,"
      "pObjects.pLeftObj.cbAllFromLeft.Caption,pObjects.pRightObj.lRightObject.Caption,"
      "pObjects.pRightObj.cbAllFromRight.Caption");
  Localizer->Loaded();
  // Read after Loaded and before any accept, since Validate runs on this model and the message
  // belongs to it.
  FModel->BadExpressionMessage = Localizer->GetString("zqQBBadExpression", "\"%s\" is not valid expression");

  eLeftObj->setText(QString::fromStdString(FModel->LeftObject));
  eRightObj->setText(QString::fromStdString(FModel->RightObject));
  eExpression->setText(QString::fromStdString(FModel->Expression));
  cbAllFromLeft->setEnabled(FModel->BoxesEnabled());
  cbAllFromRight->setEnabled(FModel->BoxesEnabled());
  ShowBoxes();
  // clicked comes from the user and not from setChecked, so ShowBoxes can set both boxes without
  // calling these handlers again.
  connect(cbAllFromLeft, &QCheckBox::clicked, this, [this](bool on) {
    FModel->SetAllFromLeft(on);
    ShowBoxes();
  });
  connect(cbAllFromRight, &QCheckBox::clicked, this, [this](bool on) {
    FModel->SetAllFromRight(on);
    ShowBoxes();
  });
  resize(358, sizeHint().height());
  eExpression->setFocus();
}

TzqLinkPropsForm::~TzqLinkPropsForm() = default;

// Both boxes are read back after either click, so the form shows what the model made of it and not
// just the box that was pressed.
void TzqLinkPropsForm::ShowBoxes() {
  cbAllFromLeft->setChecked(FModel->AllFromLeft());
  cbAllFromRight->setChecked(FModel->AllFromRight());
}

void TzqLinkPropsForm::accept() {
  FModel->Expression = eExpression->text().toStdString();
  // The typed text goes into the model first because Validate takes no argument. When the check
  // fails, QDialog::accept is not called, so Exec keeps running and the text stays in the edit for
  // correction.
  if (RunShowingErrors([this] { FModel->Validate(); })) QDialog::accept();
}

bool TzqLinkPropsDialog::Execute(TzqQueryBuilderControlOwner& object, TzqSQLContext&) {
  auto* link = dynamic_cast<TzqLink*>(&object);
  if (!link) return false;
  TzqLinkPropsForm form(*link, DialogParentOf(link->QueryBuilder()));
  if (DialogService().Exec(form) != QDialog::Accepted) return false;
  // Save runs while the form is still alive on the stack, as the form owns the model.
  return RunShowingErrors([&] { form.Model().Save(); });
}
