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

namespace {
QWidget* Panel(QWidget* parent, const char* name) {
  auto* p = new QWidget(parent);
  p->setObjectName(name);
  return p;
}
}  // namespace

TzqQueryPropsPgForm::TzqQueryPropsPgForm(TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent)
    : QDialog(parent), FModel(std::make_unique<M>(member, context)) {
  setObjectName("zqQueryPropsPgForm");
  setWindowTitle("Query Properties");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  M& m = *FModel;

  pSelectType = Panel(this, "pSelectType");
  auto* gbSelectType = new QGroupBox("SELECT Type", pSelectType);
  gbSelectType->setObjectName("gbSelectType");
  auto* tl = new QVBoxLayout(gbSelectType);
  auto* types = new QButtonGroup(this);
  for (auto [name, caption, state] :
       {std::make_tuple("rbNone", "Default", &m.rbNone), std::make_tuple("rbDistinct", "DISTINCT", &m.rbDistinct),
        std::make_tuple("rbAll", "ALL", &m.rbAll)}) {
    QAbstractButton* b = AddButton(gbSelectType, name, caption, *state, true);
    types->addButton(b);
    tl->addWidget(b);
  }
  (new QVBoxLayout(pSelectType))->addWidget(gbSelectType);

  pTop = Panel(this, "pTop");
  auto* GroupBox1 = new QGroupBox(pTop);
  GroupBox1->setObjectName("GroupBox1");
  auto* lg = new QGridLayout(GroupBox1);
  lg->addWidget(AddButton(GroupBox1, "cbLimit", "LIMIT", m.cbLimit, false, &M::cbLimitClick), 0, 0);
  lg->addWidget(AddEdit(GroupBox1, "eLimit", m.eLimit), 0, 1);
  lg->addWidget(AddButton(GroupBox1, "cbOffset", "OFFSET", m.cbOffset, false, &M::cbOffsetClick), 1, 0);
  lg->addWidget(AddEdit(GroupBox1, "eOffset", m.eOffset), 1, 1);
  lg->setColumnStretch(2, 1);
  (new QVBoxLayout(pTop))->addWidget(GroupBox1);

  pInto = Panel(this, "pInto");
  auto* gbIntoClause = new QGroupBox(pInto);
  gbIntoClause->setObjectName("gbIntoClause");
  auto* ig = new QGridLayout(gbIntoClause);
  ig->addWidget(AddButton(gbIntoClause, "checkIntoClause", "INTO", m.checkIntoClause, false, &M::checkIntoClauseClick),
                0, 0, 1, 2);
  ig->addWidget(AddButton(gbIntoClause, "checkTemporary", "TEMPORARY", m.checkTemporary), 1, 0, 1, 2);
  lblTable = new QLabel("TABLE", gbIntoClause);
  lblTable->setObjectName("lblTable");
  ig->addWidget(lblTable, 2, 0);
  ig->addWidget(AddEdit(gbIntoClause, "editTableName", m.editTableName), 2, 1);
  (new QVBoxLayout(pInto))->addWidget(gbIntoClause);
  pInto->setVisible(m.IntoPanelShown);

  pButtons = MakeButtonPanel(*this, bOk, bCancel);
  layout->addWidget(pSelectType);
  layout->addWidget(pTop);
  layout->addWidget(pInto);
  layout->addStretch();
  layout->addWidget(pButtons);

  Localizer = new TzqQBLocalizerForm(this);
  Localizer->Properties.SetCommaText(
      "Caption,pButtons.bOk.Caption,pButtons.bCancel.Caption,pSelectType.gbSelectType.rbNone.Caption");
  Localizer->Loaded();
  Show();
  resize(362, m.ClientHeight());
}

TzqQueryPropsPgForm::~TzqQueryPropsPgForm() = default;

QAbstractButton* TzqQueryPropsPgForm::AddButton(QWidget* parent, const char* name, const char* caption,
                                                TzqPgControlState& state, bool radio,
                                                void (TzqQueryPropsPgModel::*handler)()) {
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

QLineEdit* TzqQueryPropsPgForm::AddEdit(QWidget* parent, const char* name, TzqPgControlState& state) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  FEdits[name] = e;
  FStates[name] = &state;
  return e;
}

void TzqQueryPropsPgForm::Take() {
  for (auto& [name, b] : FButtons) FStates.at(name)->Checked = b->isChecked();
  for (auto& [name, e] : FEdits) FStates.at(name)->Text = e->text().toStdString();
}

void TzqQueryPropsPgForm::Show() {
  for (auto& [name, b] : FButtons) {
    const QSignalBlocker quiet(b);
    b->setChecked(FStates.at(name)->Checked);
    b->setEnabled(FStates.at(name)->Enabled);
  }
  for (auto& [name, e] : FEdits) {
    e->setText(QString::fromStdString(FStates.at(name)->Text));
    e->setEnabled(FStates.at(name)->Enabled);
  }
  lblTable->setEnabled(FModel->lblTable.Enabled);
}

void TzqQueryPropsPgForm::accept() {
  Take();
  if (RunShowingErrors([this] { FModel->Validate(); })) QDialog::accept();
}

bool TzqQueryPropsPgDialog::Execute(TzqQueryBuilderControlOwner& object, TzqSQLContext& context) {
  auto* member = dynamic_cast<TzqUnionSubQuery*>(&object);
  if (!member) return false;
  std::unique_ptr<TzqQueryPropsPgForm> form;
  if (!RunShowingErrors([&] {
        form = std::make_unique<TzqQueryPropsPgForm>(*member, context, DialogParentOf(member->QueryBuilder()));
      }))
    return false;
  if (DialogService().Exec(*form) != QDialog::Accepted) return false;
  return RunShowingErrors([&] { form->Model().Save(); });
}

void UsePostgreSQLQueryProperties() {
  RegisterPropertiesForm(
      "TzqPGSQLSyntaxProvider",
      [](TzqBaseSyntaxProvider&, TzqQueryBuilderControlOwner& object) -> std::unique_ptr<TzqQBPropertiesForm> {
        if (dynamic_cast<TzqUnionSubQuery*>(&object)) return std::make_unique<TzqQueryPropsPgDialog>();
        return nullptr;
      });
}
