#include "zqQueryPropsDb2.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "DialogService.h"
#include "MsgDialogs.h"
#include "zqQBLocalizerForm.h"
#include "zqQBQuery.h"

namespace {
using TMode = TzqQueryPropsDb2Model::TSelectMode;

QWidget* Panel(QWidget* parent, const char* name) {
  auto* p = new QWidget(parent);
  p->setObjectName(name);
  return p;
}

template <class T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

const bool kRegistered = (RegisterDB2QueryPropsDialog(), true);
}  // namespace

TzqQueryPropsDb2Form::TzqQueryPropsDb2Form(TzqQueryPropsDb2Model& model, QWidget* parent)
    : QDialog(parent), FModel(model) {
  setObjectName("zqQueryPropsDb2Form");
  setWindowTitle("Query Properties");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  pSelectType = Panel(this, "pSelectType");
  auto* selectLayout = new QVBoxLayout(pSelectType);
  selectLayout->setContentsMargins(8, 8, 8, 4);
  gbSelectType = Named(new QGroupBox("SELECT", pSelectType), "gbSelectType");
  auto* modes = new QVBoxLayout(gbSelectType);
  rbNone = Named(new QRadioButton("Default", gbSelectType), "rbNone");
  rbDistinct = Named(new QRadioButton("DISTINCT", gbSelectType), "rbDistinct");
  rbAll = Named(new QRadioButton("ALL", gbSelectType), "rbAll");
  for (QRadioButton* rb : {rbNone, rbDistinct, rbAll}) modes->addWidget(rb);
  selectLayout->addWidget(gbSelectType);

  pTop = Panel(this, "pTop");
  auto* topLayout = new QVBoxLayout(pTop);
  topLayout->setContentsMargins(8, 4, 8, 4);
  GroupBox1 = Named(new QGroupBox(pTop), "GroupBox1");
  auto* first = new QHBoxLayout(GroupBox1);
  cbFirst = Named(new QCheckBox("FETCH FIRST", GroupBox1), "cbFirst");
  eFirst = Named(new QLineEdit(GroupBox1), "eFirst");
  first->addWidget(cbFirst);
  first->addWidget(eFirst);
  topLayout->addWidget(GroupBox1);
  connect(cbFirst, &QCheckBox::clicked, this, &TzqQueryPropsDb2Form::cbFirstClick);

  pButtons = Panel(this, "pButtons");
  auto* row = new QHBoxLayout(pButtons);
  row->setContentsMargins(8, 4, 8, 6);
  row->addStretch();
  bOk = Named(new QPushButton("OK", pButtons), "bOk");
  bOk->setDefault(true);
  bCancel = Named(new QPushButton("Cancel", pButtons), "bCancel");
  row->addWidget(bOk);
  row->addWidget(bCancel);
  connect(bOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);

  layout->addWidget(pSelectType);
  layout->addWidget(pTop);
  layout->addWidget(pButtons);
  Localizer = new TzqQBLocalizerForm(this);
  Localizer->Properties.SetCommaText(
      "Caption,pButtons.bOk.Caption,pButtons.bCancel.Caption,pSelectType.gbSelectType.rbNone.Caption");
  Localizer->Loaded();

  (FModel.SelectMode == TMode::All        ? rbAll
   : FModel.SelectMode == TMode::Distinct ? rbDistinct
                                          : rbNone)
      ->setChecked(true);
  cbFirst->setChecked(FModel.FetchFirst);
  eFirst->setText(QString::fromStdString(FModel.FetchFirstCount));
  cbFirstClick();
  resize(362, sizeHint().height());
}

void TzqQueryPropsDb2Form::cbFirstClick() {
  eFirst->setEnabled(cbFirst->isChecked());
}

void TzqQueryPropsDb2Form::accept() {
  FModel.SelectMode = rbDistinct->isChecked() ? TMode::Distinct : rbAll->isChecked() ? TMode::All : TMode::Default;
  FModel.FetchFirst = cbFirst->isChecked();
  FModel.FetchFirstCount = eFirst->text().toStdString();
  try {
    FModel.Validate();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromStdString(e.what()));
    return;  // the dialog stays open with what was typed
  }
  QDialog::accept();
}

bool TzqQueryPropsDb2Dialog::Execute(TzqQueryBuilderControlOwner& object, TzqSQLContext& context) {
  auto* member = dynamic_cast<TzqUnionSubQuery*>(&object);
  if (!member) return false;
  TzqQueryPropsDb2Model model(*member, context);
  TzqQueryPropsDb2Form form(model, QApplication::activeWindow());
  if (DialogService().Exec(form) != QDialog::Accepted) return false;
  model.Save();
  return true;
}

void RegisterDB2QueryPropsDialog() {
  RegisterPropertiesForm(
      "TzqDB2SyntaxProvider",
      [](TzqBaseSyntaxProvider&, TzqQueryBuilderControlOwner& object) -> std::unique_ptr<TzqQBPropertiesForm> {
        if (dynamic_cast<TzqUnionSubQuery*>(&object)) return std::make_unique<TzqQueryPropsDb2Dialog>();
        return nullptr;
      });
}
