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

namespace {
QWidget* Panel(QWidget* parent, const char* name) {
  auto* p = new QWidget(parent);
  p->setObjectName(name);
  return p;
}
}  // namespace

TzqQueryPropsMSForm::TzqQueryPropsMSForm(TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent)
    : QDialog(parent), FModel(std::make_unique<M>(member, context)) {
  setObjectName("zqQueryPropsMSForm");
  setWindowTitle("Query Properties");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  M& m = *FModel;

  pSelectType = Panel(this, "pSelectType");
  auto* sl = new QVBoxLayout(pSelectType);
  auto* gbSelectType = new QGroupBox("SELECT", pSelectType);
  gbSelectType->setObjectName("gbSelectType");
  auto* radios = new QHBoxLayout(gbSelectType);
  radios->addWidget(AddButton(gbSelectType, "rbNone", "Default", m.rbNone, true));
  radios->addWidget(AddButton(gbSelectType, "rbDistinct", "DISTINCT", m.rbDistinct, true));
  radios->addWidget(AddButton(gbSelectType, "rbAll", "ALL", m.rbAll, true));
  sl->addWidget(gbSelectType);
  auto* modes = new QButtonGroup(this);
  for (const char* name : {"rbNone", "rbDistinct", "rbAll"}) modes->addButton(Button(name));

  pTop = Panel(this, "pTop");
  auto* tl = new QHBoxLayout(pTop);
  tl->addWidget(AddButton(pTop, "cbTop", "TOP", m.cbTop, false, &M::cbTopClick));
  tl->addWidget(AddEdit(pTop, "eTop", m.eTop));
  tl->addWidget(AddButton(pTop, "cbTopPercent", "PERCENT", m.cbTopPercent));
  tl->addWidget(AddButton(pTop, "cbTopWithTies", "WITH TIES", m.cbTopWithTies));

  pGrpoupBy = Panel(this, "pGrpoupBy");
  auto* gl = new QHBoxLayout(pGrpoupBy);
  auto* lGroupBy = new QLabel("GROUP BY", pGrpoupBy);
  lGroupBy->setObjectName("lGroupBy");
  gl->addWidget(lGroupBy);
  gl->addWidget(AddButton(pGrpoupBy, "cbGroupByAll", "ALL", m.cbGroupByAll));
  cbGroupByWith = new QComboBox(pGrpoupBy);
  cbGroupByWith->setObjectName("cbGroupByWith");
  for (const char* item : M::kGroupByWithItems) cbGroupByWith->addItem(item);
  gl->addWidget(cbGroupByWith);
  gl->addStretch();

  pInto = Panel(this, "pInto");
  auto* il = new QHBoxLayout(pInto);
  il->addWidget(AddButton(pInto, "cbInto", "INTO", m.cbInto, false, &M::cbIntoClick));
  il->addWidget(AddEdit(pInto, "eInto", m.eInto));

  pButtons = MakeButtonPanel(*this, bOk, bCancel);
  for (QWidget* w : {pSelectType, pTop, pGrpoupBy, pInto, pButtons}) layout->addWidget(w);
  pInto->setVisible(m.IntoShown);

  Localizer = new TzqQBLocalizerForm(this);
  Localizer->Properties.SetCommaText("Caption,pButtons.bOk.Caption,pButtons.bCancel.Caption");
  Localizer->Loaded();
  Show();
  Button("cbTop")->setFocus();
  resize(360, sizeHint().height());
}

TzqQueryPropsMSForm::~TzqQueryPropsMSForm() = default;

QAbstractButton* TzqQueryPropsMSForm::AddButton(QWidget* parent, const char* name, const char* caption,
                                                TzqMSControlState& state, bool radio,
                                                void (TzqQueryPropsMSModel::*handler)()) {
  QAbstractButton* b = radio ? static_cast<QAbstractButton*>(new QRadioButton(caption, parent))
                             : static_cast<QAbstractButton*>(new QCheckBox(caption, parent));
  b->setObjectName(name);
  FButtons[name] = b;
  FStates[name] = &state;
  connect(b, &QAbstractButton::clicked, this, [this, handler] {
    Take();
    if (handler) (FModel.get()->*handler)();
    Show();
  });
  return b;
}

QLineEdit* TzqQueryPropsMSForm::AddEdit(QWidget* parent, const char* name, TzqMSControlState& state) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  FEdits[name] = e;
  FStates[name] = &state;
  return e;
}

void TzqQueryPropsMSForm::Take() {
  for (auto& [name, b] : FButtons) FStates.at(name)->Checked = b->isChecked();
  for (auto& [name, e] : FEdits) FStates.at(name)->Text = e->text().toStdString();
  FModel->GroupByWithIndex = cbGroupByWith->currentIndex();
}

void TzqQueryPropsMSForm::Show() {
  for (auto& [name, b] : FButtons) {
    const QSignalBlocker quiet(b);
    b->setChecked(FStates.at(name)->Checked);
    b->setEnabled(FStates.at(name)->Enabled);
  }
  for (auto& [name, e] : FEdits) {
    e->setText(QString::fromStdString(FStates.at(name)->Text));
    e->setEnabled(FStates.at(name)->Enabled);
  }
  const QSignalBlocker quiet(cbGroupByWith);
  cbGroupByWith->setCurrentIndex(FModel->GroupByWithIndex);
}

void TzqQueryPropsMSForm::accept() {
  Take();
  if (RunShowingErrors([this] { FModel->Validate(); })) QDialog::accept();
}

bool TzqQueryPropsMSDialog::Execute(TzqQueryBuilderControlOwner& object, TzqSQLContext& context) {
  auto* member = dynamic_cast<TzqUnionSubQuery*>(&object);
  if (!member) return false;
  std::unique_ptr<TzqQueryPropsMSForm> form;
  if (!RunShowingErrors([&] {
        form = std::make_unique<TzqQueryPropsMSForm>(*member, context, DialogParentOf(member->QueryBuilder()));
      }))
    return false;
  if (DialogService().Exec(*form) != QDialog::Accepted) return false;
  return RunShowingErrors([&] { form->Model().Save(); });
}

void UseMSSQLQueryProperties() {
  RegisterPropertiesForm(
      "TzqMSSQLSyntaxProvider",
      [](TzqBaseSyntaxProvider&, TzqQueryBuilderControlOwner& object) -> std::unique_ptr<TzqQBPropertiesForm> {
        if (dynamic_cast<TzqUnionSubQuery*>(&object)) return std::make_unique<TzqQueryPropsMSDialog>();
        return nullptr;
      });
}
