/*
 * Builds the MySQL query properties window as Qt widgets over a TzqQueryPropsMYModel and registers
 * it with the designer. The constructor lets the model load itself first, then lays out three
 * pages, giving the base class helpers one model state for each check box, radio button or edit.
 * Boxes that other controls depend on also get a lambda calling the model's click handler, so the
 * rules for what is enabled stay in the model. The dialog class and the registration function both
 * pass on a factory that makes this form.
 */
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

// The model is built in the initializer list, so a member with no SELECT block or a provider other
// than the MySQL one throws before any page or button exists.
TzqQueryPropsMYForm::TzqQueryPropsMYForm(TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent)
    : TzqQueryPropsFormBase(parent), FModel(std::make_unique<M>(member, context)) {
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
  // These six boxes pass no handler because no other control's enabled state depends on them; Save
  // reads just their checked state.
  og->addWidget(AddButton(options, "cbHighPriority", "HIGH_PRIORITY", m.cbHighPriority), 0, 0);
  og->addWidget(AddButton(options, "cbStraightJoin", "STRAIGHT_JOIN", m.cbStraightJoin), 1, 0);
  og->addWidget(AddButton(options, "cbBigResult", "SQL_BIG_RESULT", m.cbBigResult), 2, 0);
  og->addWidget(AddButton(options, "cbBufferResult", "SQL_BUFFER_RESULT", m.cbBufferResult), 3, 0);
  og->addWidget(AddButton(options, "cbSmallResult", "SQL_SMALL_RESULT", m.cbSmallResult), 0, 1);
  og->addWidget(AddButton(options, "cbCalcFoundRows", "SQL_CALC_FOUND_ROWS", m.cbCalcFoundRows), 1, 1);
  og->addWidget(
      AddButton(options, "cbCacheOp", "Cache Option:", m.cbCacheOp, false, [this] { FModel->cbCacheOpClick(); }), 2, 1);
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
  ig->addWidget(AddButton(tsSelectInto, "cbInto", "INTO", m.cbInto, false, [this] { FModel->cbIntoClick(); }), 0, 0);
  ig->addWidget(AddEdit(tsSelectInto, "eFileName", m.eFileName), 0, 1, 1, 2);
  // OUTFILE and DUMPFILE run the same handler, since picking either one must enable or disable the
  // whole FIELDS and LINES block below.
  ig->addWidget(
      AddButton(tsSelectInto, "rbOutFile", "OUTFILE", m.rbOutFile, true, [this] { FModel->rbOutFileClick(); }), 1, 1);
  ig->addWidget(
      AddButton(tsSelectInto, "rbDumpFile", "DUMPFILE", m.rbDumpFile, true, [this] { FModel->rbOutFileClick(); }), 1,
      2);
  ig->addWidget(new QLabel("FIELDS", tsSelectInto), 2, 0);
  ig->addWidget(AddButton(tsSelectInto, "cbFTerminated", "TERMINATED BY", m.cbFTerminated, false,
                          [this] { FModel->cbFTerminatedClick(); }),
                3, 0);
  ig->addWidget(AddEdit(tsSelectInto, "eFTerm", m.eFTerm), 3, 1);
  ig->addWidget(AddButton(tsSelectInto, "cbFEnclosed", "ENCLOSED BY", m.cbFEnclosed, false,
                          [this] { FModel->cbFEnclosedClick(); }),
                4, 0);
  ig->addWidget(AddEdit(tsSelectInto, "eFEnc", m.eFEnc), 4, 1);
  ig->addWidget(AddButton(tsSelectInto, "cbFEnclosedOpt", "OPTIONALLY", m.cbFEnclosedOpt), 4, 2);
  ig->addWidget(
      AddButton(tsSelectInto, "cbFEscaped", "ESCAPED BY", m.cbFEscaped, false, [this] { FModel->cbFEscapedClick(); }),
      5, 0);
  ig->addWidget(AddEdit(tsSelectInto, "eFEsc", m.eFEsc), 5, 1);
  ig->addWidget(new QLabel("LINES", tsSelectInto), 6, 0);
  ig->addWidget(AddButton(tsSelectInto, "cbRStarting", "STARTING BY", m.cbRStarting, false,
                          [this] { FModel->cbRStartingClick(); }),
                7, 0);
  ig->addWidget(AddEdit(tsSelectInto, "eRStart", m.eRStart), 7, 1);
  ig->addWidget(AddButton(tsSelectInto, "cbRTerminated", "TERMINATED BY", m.cbRTerminated, false,
                          [this] { FModel->cbRTerminatedClick(); }),
                8, 0);
  ig->addWidget(AddEdit(tsSelectInto, "eRTerm", m.eRTerm), 8, 1);
  // Rows 0 to 8 hold controls; the empty row 9 takes the spare height and keeps them together at
  // the top.
  ig->setRowStretch(9, 1);

  tsLock = new QWidget(pcMain);
  tsLock->setObjectName("tsLock");
  auto* lg = new QGridLayout(tsLock);
  lg->addWidget(AddButton(tsLock, "cbLimit", "LIMIT", m.cbLimit, false, [this] { FModel->cbLimitClick(); }), 0, 0);
  lg->addWidget(AddEdit(tsLock, "eLimit", m.eLimit), 0, 1);
  lg->addWidget(AddButton(tsLock, "cbOffset", "OFFSET", m.cbOffset, false, [this] { FModel->cbOffsetClick(); }), 1, 0);
  lg->addWidget(AddEdit(tsLock, "eOffset", m.eOffset), 1, 1);
  lg->addWidget(AddButton(tsLock, "cbLock", "LOCK", m.cbLock, false, [this] { FModel->cbLockClick(); }), 2, 0);
  lg->addWidget(AddButton(tsLock, "rbLockForUpdate", "FOR UPDATE", m.rbLockForUpdate, true), 2, 1);
  lg->addWidget(AddButton(tsLock, "rbLockInShareMode", "IN SHARE MODE", m.rbLockInShareMode, true), 3, 1);
  lg->setRowStretch(4, 1);

  // Each pair of radio buttons is one choice.
  for (auto pair : {std::make_pair("rbCache", "rbNoCache"), std::make_pair("rbOutFile", "rbDumpFile"),
                    std::make_pair("rbLockForUpdate", "rbLockInShareMode")}) {
    // Button looks the widgets up by the names given to AddButton, so the three pages must be
    // built first, and a renamed button must be renamed in the list above too. The groups are
    // children of the form and do not own the buttons.
    auto* group = new QButtonGroup(this);
    group->addButton(Button(pair.first));
    group->addButton(Button(pair.second));
  }

  pcMain->addTab(tsOptions, "General");
  // The page is built even when INTO is denied, so the lookups above still work. It is then a
  // child of pcMain without a tab and is hidden so that it does not show over the others. LIMIT
  // moves from tab index 2 to 1 in that case, so address pages by widget, not by index.
  if (m.IntoPageShown)
    pcMain->addTab(tsSelectInto, "INTO Clause");
  else
    tsSelectInto->hide();
  // Qt reads a single & in a tab text as a shortcut mark; the doubled one shows as one &.
  pcMain->addTab(tsLock, "LIMIT && LOCK");
  pcMain->setCurrentIndex(0);
  pButtons = MakeButtonPanel(*this, bOk, bCancel);
  layout->addWidget(pcMain);
  layout->addWidget(pButtons);

  Localizer = new TzqQBLocalizerForm(this);
  Localizer->Properties.SetCommaText("Caption,pButtons.bOk.Caption,pButtons.bCancel.Caption");
  Localizer->Loaded();
  ShowStates();
  resize(485, sizeHint().height());
}

TzqQueryPropsMYForm::~TzqQueryPropsMYForm() = default;

TzqQueryPropsMYDialog::TzqQueryPropsMYDialog()
    : TzqQueryPropsDialog([](TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent) {
        return std::make_unique<TzqQueryPropsMYForm>(member, context, parent);
      }) {}

void UseMySQLQueryProperties() {
  // The key is the provider's class name as plain text, which the compiler does not check against
  // TzqMYSQLSyntaxProvider. The same text is needed to unregister the form.
  RegisterQueryPropsForm("TzqMYSQLSyntaxProvider",
                         [](TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent) {
                           return std::make_unique<TzqQueryPropsMYForm>(member, context, parent);
                         });
}
