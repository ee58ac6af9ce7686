#include "zqQueryPropsMY.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "DialogService.h"
#include "zqQBDialogHelpers.h"
#include "zqQBLocalizerForm.h"
#include "zqQBQuery.h"

using M = TzqQueryPropsMYModel;

TzqQueryPropsMYForm::TzqQueryPropsMYForm(TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent)
    : QDialog(parent), FModel(std::make_unique<M>(member, context)) {
  setObjectName("TzqQueryPropsMYForm");
  setWindowTitle("Query Properties");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  pcMain = new QTabWidget(this);
  pcMain->setObjectName("pcMain");
  M& m = *FModel;

  tsOptions = new QWidget(pcMain);
  tsOptions->setObjectName("tsOptions");
  auto* general = new QVBoxLayout(tsOptions);
  auto* options = new QGroupBox("Options", tsOptions);
  auto* og = new QGridLayout(options);
  og->addWidget(AddButton(options, "cbHighPriority", "HIGH_PRIORITY", m.cbHighPriority), 0, 0);
  og->addWidget(AddButton(options, "cbStraightJoin", "STRAIGHT_JOIN", m.cbStraightJoin), 1, 0);
  og->addWidget(AddButton(options, "cbBigResult", "SQL_BIG_RESULT", m.cbBigResult), 2, 0);
  og->addWidget(AddButton(options, "cbBufferResult", "SQL_BUFFER_RESULT", m.cbBufferResult), 3, 0);
  og->addWidget(AddButton(options, "cbSmallResult", "SQL_SMALL_RESULT", m.cbSmallResult), 0, 1);
  og->addWidget(AddButton(options, "cbCalcFoundRows", "SQL_CALC_FOUND_ROWS", m.cbCalcFoundRows), 1, 1);
  og->addWidget(AddButton(options, "cbCacheOp", "Cache Option:", m.cbCacheOp, false, &M::cbCacheOpClick), 2, 1);
  og->addWidget(AddButton(options, "rbCache", "SQL_CACHE", m.rbCache, true), 3, 1);
  og->addWidget(AddButton(options, "rbNoCache", "SQL_NO_CACHE", m.rbNoCache, true), 4, 1);
  auto* groupBy = new QGroupBox("GROUP BY", tsOptions);
  auto* gl = new QVBoxLayout(groupBy);
  gl->addWidget(AddButton(groupBy, "cbGroupByWithRollup", "WITH ROLLUP", m.cbGroupByWithRollup));
  general->addWidget(options);
  general->addWidget(groupBy);
  general->addStretch();

  tsSelectInto = new QWidget(pcMain);
  tsSelectInto->setObjectName("tsSelectInto");
  auto* ig = new QGridLayout(tsSelectInto);
  ig->addWidget(AddButton(tsSelectInto, "cbInto", "INTO", m.cbInto, false, &M::cbIntoClick), 0, 0);
  ig->addWidget(AddEdit(tsSelectInto, "eFileName", m.eFileName), 0, 1, 1, 2);
  ig->addWidget(AddButton(tsSelectInto, "rbOutFile", "OUTFILE", m.rbOutFile, true, &M::rbOutFileClick), 1, 1);
  ig->addWidget(AddButton(tsSelectInto, "rbDumpFile", "DUMPFILE", m.rbDumpFile, true, &M::rbOutFileClick), 1, 2);
  ig->addWidget(new QLabel("FIELDS", tsSelectInto), 2, 0);
  ig->addWidget(
      AddButton(tsSelectInto, "cbFTerminated", "TERMINATED BY", m.cbFTerminated, false, &M::cbFTerminatedClick), 3, 0);
  ig->addWidget(AddEdit(tsSelectInto, "eFTerm", m.eFTerm), 3, 1);
  ig->addWidget(AddButton(tsSelectInto, "cbFEnclosed", "ENCLOSED BY", m.cbFEnclosed, false, &M::cbFEnclosedClick), 4,
                0);
  ig->addWidget(AddEdit(tsSelectInto, "eFEnc", m.eFEnc), 4, 1);
  ig->addWidget(AddButton(tsSelectInto, "cbFEnclosedOpt", "OPTIONALLY", m.cbFEnclosedOpt), 4, 2);
  ig->addWidget(AddButton(tsSelectInto, "cbFEscaped", "ESCAPED BY", m.cbFEscaped, false, &M::cbFEscapedClick), 5, 0);
  ig->addWidget(AddEdit(tsSelectInto, "eFEsc", m.eFEsc), 5, 1);
  ig->addWidget(new QLabel("LINES", tsSelectInto), 6, 0);
  ig->addWidget(AddButton(tsSelectInto, "cbRStarting", "STARTING BY", m.cbRStarting, false, &M::cbRStartingClick), 7,
                0);
  ig->addWidget(AddEdit(tsSelectInto, "eRStart", m.eRStart), 7, 1);
  ig->addWidget(
      AddButton(tsSelectInto, "cbRTerminated", "TERMINATED BY", m.cbRTerminated, false, &M::cbRTerminatedClick), 8, 0);
  ig->addWidget(AddEdit(tsSelectInto, "eRTerm", m.eRTerm), 8, 1);
  ig->setRowStretch(9, 1);

  tsLock = new QWidget(pcMain);
  tsLock->setObjectName("tsLock");
  auto* lg = new QGridLayout(tsLock);
  lg->addWidget(AddButton(tsLock, "cbLimit", "LIMIT", m.cbLimit, false, &M::cbLimitClick), 0, 0);
  lg->addWidget(AddEdit(tsLock, "eLimit", m.eLimit), 0, 1);
  lg->addWidget(AddButton(tsLock, "cbOffset", "OFFSET", m.cbOffset, false, &M::cbOffsetClick), 1, 0);
  lg->addWidget(AddEdit(tsLock, "eOffset", m.eOffset), 1, 1);
  lg->addWidget(AddButton(tsLock, "cbLock", "LOCK", m.cbLock, false, &M::cbLockClick), 2, 0);
  lg->addWidget(AddButton(tsLock, "rbLockForUpdate", "FOR UPDATE", m.rbLockForUpdate, true), 2, 1);
  lg->addWidget(AddButton(tsLock, "rbLockInShareMode", "IN SHARE MODE", m.rbLockInShareMode, true), 3, 1);
  lg->setRowStretch(4, 1);

  // Each pair of radio buttons is one choice.
  for (auto pair : {std::make_pair("rbCache", "rbNoCache"), std::make_pair("rbOutFile", "rbDumpFile"),
                    std::make_pair("rbLockForUpdate", "rbLockInShareMode")}) {
    auto* group = new QButtonGroup(this);
    group->addButton(Button(pair.first));
    group->addButton(Button(pair.second));
  }

  pcMain->addTab(tsOptions, "General");
  if (m.IntoPageShown)
    pcMain->addTab(tsSelectInto, "INTO Clause");
  else
    tsSelectInto->hide();
  pcMain->addTab(tsLock, "LIMIT && LOCK");
  pcMain->setCurrentIndex(0);
  pButtons = MakeButtonPanel(*this, bOk, bCancel);
  layout->addWidget(pcMain);
  layout->addWidget(pButtons);

  Localizer = new TzqQBLocalizerForm(this);
  Localizer->Properties.SetCommaText("Caption,pButtons.bOk.Caption,pButtons.bCancel.Caption");
  Localizer->Loaded();
  Show();
  resize(485, sizeHint().height());
}

TzqQueryPropsMYForm::~TzqQueryPropsMYForm() = default;

QAbstractButton* TzqQueryPropsMYForm::AddButton(QWidget* parent, const char* name, const char* caption,
                                                TzqControlState& state, bool radio,
                                                void (TzqQueryPropsMYModel::*handler)()) {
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

QLineEdit* TzqQueryPropsMYForm::AddEdit(QWidget* parent, const char* name, TzqControlState& state) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  FEdits[name] = e;
  FStates[name] = &state;
  return e;
}

void TzqQueryPropsMYForm::Take() {
  for (auto& [name, b] : FButtons) FStates.at(name)->Checked = b->isChecked();
  for (auto& [name, e] : FEdits) FStates.at(name)->Text = e->text().toStdString();
}

void TzqQueryPropsMYForm::Show() {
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

void TzqQueryPropsMYForm::accept() {
  Take();
  if (RunShowingErrors([this] { FModel->Validate(); })) QDialog::accept();
}

bool TzqQueryPropsMYDialog::Execute(TzqQueryBuilderControlOwner& object, TzqSQLContext& context) {
  auto* member = dynamic_cast<TzqUnionSubQuery*>(&object);
  if (!member) return false;
  std::unique_ptr<TzqQueryPropsMYForm> form;
  if (!RunShowingErrors([&] {
        form = std::make_unique<TzqQueryPropsMYForm>(*member, context, DialogParentOf(member->QueryBuilder()));
      }))
    return false;
  if (DialogService().Exec(*form) != QDialog::Accepted) return false;
  return RunShowingErrors([&] { form->Model().Save(); });
}

void UseMySQLQueryProperties() {
  RegisterPropertiesForm(
      "TzqMYSQLSyntaxProvider",
      [](TzqBaseSyntaxProvider&, TzqQueryBuilderControlOwner& object) -> std::unique_ptr<TzqQBPropertiesForm> {
        if (dynamic_cast<TzqUnionSubQuery*>(&object)) return std::make_unique<TzqQueryPropsMYDialog>();
        return nullptr;
      });
}
