#include "zqQueryPropsIb.h"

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
using TMode = TzqQueryPropsIbModel::TSelectMode;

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

const bool kRegistered = (RegisterIbQueryPropsDialogs(), true);
}  // namespace

TzqQueryPropsIbForm::TzqQueryPropsIbForm(TzqQueryPropsIbModel& model, QWidget* parent, const char* selectCaption)
    : QDialog(parent), FModel(model) {
  setObjectName("zqQueryPropsIbForm");
  setWindowTitle("Query Properties");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  pSelectType = Panel(this, "pSelectType");
  auto* selectLayout = new QVBoxLayout(pSelectType);
  selectLayout->setContentsMargins(8, 8, 8, 4);
  gbSelectType = Named(new QGroupBox(selectCaption, pSelectType), "gbSelectType");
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
  auto* limits = new QHBoxLayout(GroupBox1);
  cbFirst = Named(new QCheckBox("FIRST", GroupBox1), "cbFirst");
  eFirst = Named(new QLineEdit(GroupBox1), "eFirst");
  cbSkip = Named(new QCheckBox("SKIP", GroupBox1), "cbSkip");
  eSkip = Named(new QLineEdit(GroupBox1), "eSkip");
  for (QWidget* w : {static_cast<QWidget*>(cbFirst), static_cast<QWidget*>(eFirst), static_cast<QWidget*>(cbSkip),
                     static_cast<QWidget*>(eSkip)})
    limits->addWidget(w);
  limits->addStretch();
  topLayout->addWidget(GroupBox1);
  connect(cbFirst, &QCheckBox::clicked, this, &TzqQueryPropsIbForm::cbFirstClick);
  connect(cbSkip, &QCheckBox::clicked, this, &TzqQueryPropsIbForm::cbFirstClick);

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
  cbFirst->setChecked(FModel.First);
  eFirst->setText(QString::fromStdString(FModel.FirstText));
  cbSkip->setChecked(FModel.First && FModel.Skip);
  eSkip->setText(QString::fromStdString(cbSkip->isChecked() ? FModel.SkipText : std::string("0")));
  cbFirstClick();
  resize(362, sizeHint().height());
}

void TzqQueryPropsIbForm::cbFirstClick() {
  eFirst->setEnabled(cbFirst->isChecked());
  cbSkip->setEnabled(cbFirst->isChecked());
  eSkip->setEnabled(cbFirst->isChecked() && cbSkip->isChecked());
}

void TzqQueryPropsIbForm::accept() {
  FModel.SelectMode = rbDistinct->isChecked() ? TMode::Distinct : rbAll->isChecked() ? TMode::All : TMode::Default;
  FModel.First = cbFirst->isChecked();
  FModel.FirstText = eFirst->text().toStdString();
  FModel.Skip = cbFirst->isChecked() && cbSkip->isChecked();
  FModel.SkipText = eSkip->text().toStdString();
  try {
    FModel.Validate();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromStdString(e.what()));
    return;  // the dialog stays open with what was typed
  }
  QDialog::accept();
}

TzqQueryPropsFbForm::TzqQueryPropsFbForm(TzqQueryPropsIbModel& model, QWidget* parent)
    : TzqQueryPropsIbForm(model, parent, "SELECT Type") {
  setObjectName("zqQueryPropsFbForm");
}

bool TzqQueryPropsIbDialog::Execute(TzqQueryBuilderControlOwner& object, TzqSQLContext& context) {
  auto* member = dynamic_cast<TzqUnionSubQuery*>(&object);
  if (!member) return false;
  TzqQueryPropsIbModel model(*member, context);
  std::unique_ptr<TzqQueryPropsIbForm> form =
      FFirebird ? std::make_unique<TzqQueryPropsFbForm>(model, QApplication::activeWindow())
                : std::make_unique<TzqQueryPropsIbForm>(model, QApplication::activeWindow());
  if (DialogService().Exec(*form) != QDialog::Accepted) return false;
  model.Save();
  return true;
}

void RegisterIbQueryPropsDialogs() {
  for (const auto& [provider, firebird] :
       {std::pair{"TzqIBSyntaxProvider", false}, {"TzqFirebirdSyntaxProvider", true}})
    RegisterPropertiesForm(provider,
                           [firebird](TzqBaseSyntaxProvider&,
                                      TzqQueryBuilderControlOwner& object) -> std::unique_ptr<TzqQBPropertiesForm> {
                             if (dynamic_cast<TzqUnionSubQuery*>(&object))
                               return std::make_unique<TzqQueryPropsIbDialog>(firebird);
                             return nullptr;
                           });
}
