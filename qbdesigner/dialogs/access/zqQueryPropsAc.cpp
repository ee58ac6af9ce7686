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
    : QDialog(parent), FModel(std::make_unique<TModel>(member, context)) {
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
  const struct {
    const char* Name;
    const char* Caption;
    TzqAcControlState* State;
  } kModes[] = {{"rbNone", "Default", &m.rbNone},
                {"rbDistinct", "DISTINCT", &m.rbDistinct},
                {"rbDistinctRow", "DISTINCTROW", &m.rbDistinctRow},
                {"rbAll", "ALL", &m.rbAll}};
  for (const auto& mode : kModes) {
    QAbstractButton* b = NewButton(gbSelectType, mode.Name, mode.Caption, *mode.State, true);
    radios->addWidget(b);
    modes->addButton(b);
  }

  pTop = panel("pTop", TModel::kTopHeight);
  auto* top = new QHBoxLayout(pTop);
  top->addWidget(NewButton(pTop, "cbTop", "TOP", m.cbTop, false, &TModel::cbTopClick));
  top->addWidget(NewEdit(pTop, "eTop", m.eTop));
  top->addWidget(NewButton(pTop, "cbTopPercent", "PERCENT", m.cbTopPercent, false));

  pInto = panel("pInto", TModel::kIntoHeight);
  auto* into = new QHBoxLayout(pInto);
  into->addWidget(NewButton(pInto, "cbInto", "INTO", m.cbInto, false, &TModel::cbIntoClick));
  into->addWidget(NewEdit(pInto, "eInto", m.eInto));

  pButtons = MakeButtonPanel(*this, bOk, bCancel);
  pButtons->setFixedHeight(TModel::kButtonsHeight);
  for (QWidget* w : {pSelectType, pTop, pInto, pButtons}) layout->addWidget(w);
  pInto->setVisible(m.IntoShown);

  Localizer = new TzqQBLocalizerForm(this);
  Localizer->Properties.SetCommaText(
      "Caption,pButtons.bOk.Caption,pButtons.bCancel.Caption,pTop.Caption,pSelectType.gbSelectType.rbNone.Caption");
  Localizer->Loaded();
  FromModel();
  Button("cbTop")->setFocus();
  setFixedSize(352, m.ClientHeight());
}

TzqQueryPropsAccessForm::~TzqQueryPropsAccessForm() = default;

QAbstractButton* TzqQueryPropsAccessForm::NewButton(QWidget* parent, const char* name, const char* caption,
                                                    TzqAcControlState& state, bool radio,
                                                    void (TzqQueryPropsAcModel::*click)()) {
  QAbstractButton* b = radio ? static_cast<QAbstractButton*>(new QRadioButton(caption, parent))
                             : static_cast<QAbstractButton*>(new QCheckBox(caption, parent));
  b->setObjectName(name);
  FButtons[name] = b;
  FStates[name] = &state;
  connect(b, &QAbstractButton::clicked, this, [this, click] {
    ToModel();
    if (click) (FModel.get()->*click)();
    FromModel();
  });
  return b;
}

QLineEdit* TzqQueryPropsAccessForm::NewEdit(QWidget* parent, const char* name, TzqAcControlState& state) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  FEdits[name] = e;
  FStates[name] = &state;
  return e;
}

void TzqQueryPropsAccessForm::ToModel() {
  for (auto& [name, b] : FButtons) FStates.at(name)->Checked = b->isChecked();
  for (auto& [name, e] : FEdits) FStates.at(name)->Text = e->text().toStdString();
}

void TzqQueryPropsAccessForm::FromModel() {
  for (auto& [name, b] : FButtons) {
    const QSignalBlocker quiet(b);
    b->setChecked(FStates.at(name)->Checked);
    b->setEnabled(FStates.at(name)->Enabled);
  }
  for (auto& [name, e] : FEdits) {
    e->setText(QString::fromStdString(FStates.at(name)->Text));
    e->setEnabled(FStates.at(name)->Enabled);
  }
}

void TzqQueryPropsAccessForm::accept() {
  ToModel();
  if (RunShowingErrors([this] { FModel->Validate(); })) QDialog::accept();
}

bool TzqQueryPropsAccessDialog::Execute(TzqQueryBuilderControlOwner& object, TzqSQLContext& context) {
  auto* member = dynamic_cast<TzqUnionSubQuery*>(&object);
  if (!member) return false;
  std::unique_ptr<TzqQueryPropsAccessForm> form;
  if (!RunShowingErrors([&] {
        form = std::make_unique<TzqQueryPropsAccessForm>(*member, context, DialogParentOf(member->QueryBuilder()));
      }))
    return false;
  if (DialogService().Exec(*form) != QDialog::Accepted) return false;
  return RunShowingErrors([&] { form->Model().Save(); });
}

void UseAccessQueryProperties() {
  RegisterPropertiesForm(
      "TzqMSAccessSyntaxProvider",
      [](TzqBaseSyntaxProvider&, TzqQueryBuilderControlOwner& object) -> std::unique_ptr<TzqQBPropertiesForm> {
        if (dynamic_cast<TzqUnionSubQuery*>(&object)) return std::make_unique<TzqQueryPropsAccessDialog>();
        return nullptr;
      });
}
