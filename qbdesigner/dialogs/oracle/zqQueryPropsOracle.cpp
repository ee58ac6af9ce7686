#include "zqQueryPropsOracle.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "DialogService.h"
#include "zqQBDialogHelpers.h"
#include "zqQBLocalizerForm.h"
#include "zqQBQuery.h"
#include "zqSQLContext.h"

namespace {
const bool kRegistered = (RegisterOracleQueryPropertiesForm(), true);

QRadioButton* Radio(QWidget* parent, const char* name, const char* caption, QVBoxLayout* layout) {
  auto* b = new QRadioButton(caption, parent);
  b->setObjectName(name);
  layout->addWidget(b);
  return b;
}
}  // namespace

TzqQueryPropsOracleForm::TzqQueryPropsOracleForm(QWidget* parent, TzqQBLanguageManager& manager) : QDialog(parent) {
  setObjectName("TzqQueryPropsOracleForm");
  setWindowTitle("Query Properties");
  resize(352, 368);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  pSelectType = new QWidget(this);
  pSelectType->setObjectName("pSelectType");
  pSelectType->setFixedHeight(TzqQueryPropsOracleModel::kSelectTypeHeight);
  auto* selectLayout = new QVBoxLayout(pSelectType);
  selectLayout->setContentsMargins(8, 8, 8, 4);
  gbSelectType = new QGroupBox("SELECT", pSelectType);
  gbSelectType->setObjectName("gbSelectType");
  auto* radios = new QVBoxLayout(gbSelectType);
  rbNone = Radio(gbSelectType, "rbNone", "Default", radios);
  rbDistinct = Radio(gbSelectType, "rbDistinct", "DISTINCT", radios);
  rbAll = Radio(gbSelectType, "rbAll", "ALL", radios);
  rbUnique = Radio(gbSelectType, "rbUnique", "UNIQUE", radios);
  selectLayout->addWidget(gbSelectType);

  pButtons = new QWidget(this);
  pButtons->setObjectName("pButtons");
  pButtons->setFixedHeight(TzqQueryPropsOracleModel::kButtonsHeight);
  auto* row = new QHBoxLayout(pButtons);
  row->setContentsMargins(8, 4, 8, 6);
  row->addStretch();
  bOk = new QPushButton("OK", pButtons);
  bOk->setObjectName("bOk");
  bOk->setDefault(true);
  bCancel = new QPushButton("Cancel", pButtons);
  bCancel->setObjectName("bCancel");
  row->addWidget(bOk);
  row->addWidget(bCancel);
  connect(bOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);

  layout->addWidget(pSelectType);
  layout->addStretch();
  layout->addWidget(pButtons);

  Localizer = new TzqQBLocalizerForm(this, manager);
  Localizer->setObjectName("Localizer");
  Localizer->Properties.SetCommaText(
      "Caption,pButtons.bOk.Caption,pButtons.bCancel.Caption,pSelectType.gbSelectType.rbNone.Caption");
  Localizer->Loaded();
}

TzqQueryPropsOracleForm::~TzqQueryPropsOracleForm() = default;

void TzqQueryPropsOracleForm::LoadProperties(const TzqQueryPropsOracleModel& model) {
  QRadioButton* checked = rbNone;
  switch (model.SelectType) {
    case TzqQueryPropsOracleModel::stDistinct:
      checked = rbDistinct;
      break;
    case TzqQueryPropsOracleModel::stAll:
      checked = rbAll;
      break;
    case TzqQueryPropsOracleModel::stUnique:
      checked = rbUnique;
      break;
    default:
      break;
  }
  checked->setChecked(true);
  resize(width(), TzqQueryPropsOracleModel::ClientHeight());
}

void TzqQueryPropsOracleForm::SaveProperties(TzqQueryPropsOracleModel& model) const {
  if (rbDistinct->isChecked())
    model.SelectType = TzqQueryPropsOracleModel::stDistinct;
  else if (rbAll->isChecked())
    model.SelectType = TzqQueryPropsOracleModel::stAll;
  else if (rbUnique->isChecked())
    model.SelectType = TzqQueryPropsOracleModel::stUnique;
  else
    model.SelectType = TzqQueryPropsOracleModel::stDefault;
}

bool TzqQueryPropsOracleDialog::Execute(TzqQueryBuilderControlOwner& object, TzqSQLContext& context) {
  auto* member = dynamic_cast<TzqUnionSubQuery*>(&object);
  TSQLSubQuerySelectExpression* block = member ? member->SelectNode() : nullptr;
  if (!block) return false;
  TzqQueryPropsOracleModel model(*block);
  TzqQueryPropsOracleForm form(DialogParentOf(member->QueryBuilder()));
  form.LoadProperties(model);
  if (DialogService().Exec(form) != QDialog::Accepted) return false;
  form.SaveProperties(model);
  model.Save(&context);
  return true;
}

void RegisterOracleQueryPropertiesForm() {
  RegisterPropertiesForm(
      "TzqOracleSyntaxProvider",
      [](TzqBaseSyntaxProvider&, TzqQueryBuilderControlOwner& object) -> std::unique_ptr<TzqQBPropertiesForm> {
        if (!dynamic_cast<TzqUnionSubQuery*>(&object)) return nullptr;
        return std::make_unique<TzqQueryPropsOracleDialog>();
      });
}
