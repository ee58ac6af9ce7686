/*
 * Builds the form in code, fills the edits once from the model and copies the alias back only in
 * accept. The data source itself is written outside the form: Execute runs the dialog and, after
 * OK, calls Save on the model the form still owns.
 */
#include "zqDatasourceProps.h"

#include <QLabel>
#include <QVBoxLayout>

#include "DialogService.h"
#include "zqQBDatasource.h"
#include "zqQBDialogHelpers.h"
#include "zqQBLocalizerForm.h"

TzqDatasourcePropsForm::TzqDatasourcePropsForm(TzqDatasource& datasource, QWidget* parent)
    : QDialog(parent), FModel(std::make_unique<TzqDatasourcePropsModel>(datasource)) {
  setObjectName("TzqDatasourcePropsForm");
  setWindowTitle("Datasource Properties");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  pDatasource = new QWidget(this);
  pDatasource->setObjectName("pDatasource");
  auto* fields = new QVBoxLayout(pDatasource);
  fields->setContentsMargins(8, 8, 8, 4);
  auto* lObject = new QLabel("Object", pDatasource);
  lObject->setObjectName("lObject");
  eObj = MakeReadOnlyEdit(pDatasource, "eObj");
  auto* lAlias = new QLabel("Alias", pDatasource);
  lAlias->setObjectName("lAlias");
  eAlias = new QLineEdit(pDatasource);
  eAlias->setObjectName("eAlias");
  fields->addWidget(lObject);
  fields->addWidget(eObj);
  fields->addWidget(lAlias);
  fields->addWidget(eAlias);
  pButtons = MakeButtonPanel(*this, bOk, bCancel);
  layout->addWidget(pDatasource);
  layout->addWidget(pButtons);
  Localizer = new TzqQBLocalizerForm(this);
  // The paths repeat the object names set above, so a renamed control needs its path changed too.
  Localizer->Properties.SetCommaText(
      "Caption,pButtons.bOk.Caption,pButtons.bCancel.Caption,pDatasource.lObject.Caption,pDatasource.lAlias.Caption");
  Localizer->Loaded();
  eObj->setText(QString::fromStdString(FModel->ObjectText));
  // setText leaves the cursor at the end; moving it to 0 shows the start of a long name.
  eObj->setCursorPosition(0);
  eAlias->setText(QString::fromStdString(FModel->Alias));
  resize(356, sizeHint().height());
  eAlias->setFocus();
}

TzqDatasourcePropsForm::~TzqDatasourcePropsForm() = default;

void TzqDatasourcePropsForm::accept() {
  FModel->Alias = eAlias->text().toStdString();
  QDialog::accept();
}

bool TzqDatasourcePropsDialog::Execute(TzqQueryBuilderControlOwner& object, TzqSQLContext&) {
  // An owner that is not a data source gives false and no dialog is shown.
  auto* datasource = dynamic_cast<TzqDatasource*>(&object);
  if (!datasource) return false;
  TzqDatasourcePropsForm form(*datasource, DialogParentOf(datasource->QueryBuilder()));
  if (DialogService().Exec(form) != QDialog::Accepted) return false;
  // The outcome of the save is the result, so OK alone does not make it true.
  return RunShowingErrors([&] { form.Model().Save(); });
}
