/*
 * Builds the Options dialog and carries the preferences between the caller's options object, a
 * plain model and the widgets. Execute fills the model and the widgets from the options and runs
 * the dialog; CloseQueryOk takes the same path backwards and saves. The options object is written
 * only in CloseQueryOk, so closing the dialog without passing through it leaves the object alone.
 * FOptions links the two steps and points at the caller's object, which must stay alive while the
 * dialog runs.
 */
#include "OptionsF.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "DialogService.h"
#include "MigrateOptions.h"
#include "MsgDialogs.h"
#include "QFormLocal.h"

// Copies field by field, as StoreTo does in the other direction. A new preference needs a line in
// both, and one in Execute and CloseQueryOk for its widget.
void TOptionsDialogModel::LoadFrom(const TMigrateOptions& o) {
  ConfirmExit = o.ConfirmExit;
  LoadProjectMessage = o.LoadProjectMessage;
  AskSaveProject = o.AskSaveProject;
  AskLoadProject = o.AskLoadProject;
  EnableAutoLogSaving = o.EnableAutoLogSaving;
  AutoLogDir = o.AutoLogDir;
}

void TOptionsDialogModel::StoreTo(TMigrateOptions& o) const {
  o.ConfirmExit = ConfirmExit;
  o.LoadProjectMessage = LoadProjectMessage;
  o.AskSaveProject = AskSaveProject;
  o.AskLoadProject = AskLoadProject;
  o.EnableAutoLogSaving = EnableAutoLogSaving;
  o.AutoLogDir = AutoLogDir;
}

TfmOptions::TfmOptions(QWidget* parent) : TfmBaseDialog(parent) {
  setObjectName("fmOptions");
  setWindowTitle("Options");
  auto* layout = new QVBoxLayout(paDialog);
  layout->setContentsMargins(8, 8, 8, 4);
  pcOptions = new QTabWidget(paDialog);
  pcOptions->setObjectName("pcOptions");
  layout->addWidget(pcOptions);

  // The page is created without a parent; addTab below hands it to the tab widget, which then owns
  // it.
  tsConfirmations = new QWidget;
  tsConfirmations->setObjectName("tsConfirmations");
  auto* c = new QVBoxLayout(tsConfirmations);
  c->setContentsMargins(16, 16, 16, 16);
  cbConfirmExit = new QCheckBox("Confirm exit from the application", tsConfirmations);
  cbConfirmExit->setObjectName("cbConfirmExit");
  cbShowProjectLoadedMsg = new QCheckBox("Show message when project is loaded successfully", tsConfirmations);
  cbShowProjectLoadedMsg->setObjectName("cbShowProjectLoadedMsg");
  cbAskSaveProject =
      new QCheckBox("Propose to save the current project when export process is completed", tsConfirmations);
  cbAskSaveProject->setObjectName("cbAskSaveProject");
  cbAskLoadProject = new QCheckBox("Propose to load an existing project when application is started", tsConfirmations);
  cbAskLoadProject->setObjectName("cbAskLoadProject");
  for (QCheckBox* box : {cbConfirmExit, cbShowProjectLoadedMsg, cbAskSaveProject, cbAskLoadProject}) c->addWidget(box);
  c->addStretch(1);
  // "&&" shows one ampersand.
  pcOptions->addTab(tsConfirmations, "Confirmations && Messages");
  // The LanguageApplied handler reads the tab text from this property. Without it the first change
  // of language would leave the tab blank, since a missing property reads as an empty string.
  tsConfirmations->setProperty("Caption", "Confirmations && Messages");

  tsLogs = new QWidget;
  tsLogs->setObjectName("tsLogs");
  auto* l = new QVBoxLayout(tsLogs);
  l->setContentsMargins(16, 16, 16, 16);
  cbEnableAutoLogSaving = new QCheckBox("Enable automatic log file saving", tsLogs);
  cbEnableAutoLogSaving->setObjectName("cbEnableAutoLogSaving");
  laAutoLogDir = new QLabel("Log directory", tsLogs);
  laAutoLogDir->setObjectName("laAutoLogDir");
  edAutoLogDir = new QLineEdit(tsLogs);
  edAutoLogDir->setObjectName("edAutoLogDir");
  laAutoLogDir->setBuddy(edAutoLogDir);
  bBrowseAutoLogDir = new QToolButton(tsLogs);
  bBrowseAutoLogDir->setObjectName("bBrowseAutoLogDir");
  bBrowseAutoLogDir->setText("...");
  auto* row = new QHBoxLayout;
  row->addWidget(edAutoLogDir, 1);
  row->addWidget(bBrowseAutoLogDir);
  l->addWidget(cbEnableAutoLogSaving);
  l->addSpacing(8);
  l->addWidget(laAutoLogDir);
  l->addLayout(row);
  l->addStretch(1);
  pcOptions->addTab(tsLogs, "Logs");
  tsLogs->setProperty("Caption", "Logs");
  // The tab texts follow the pages' captions (the localizer changes those).
  connect(FormLocalizer(), &TQFormLocalizer::LanguageApplied, this, [this] {
    for (int i = 0; i < pcOptions->count(); ++i)
      pcOptions->setTabText(i, pcOptions->widget(i)->property("Caption").toString());
  });

  connect(cbEnableAutoLogSaving, &QCheckBox::toggled, this, &TfmOptions::cbEnableAutoLogSavingClick);
  connect(bBrowseAutoLogDir, &QToolButton::clicked, this, [this] {
    // No value means that no folder was chosen, and the edit then keeps its text.
    if (const std::optional<QString> dir = DialogService().ExistingDirectory(this, "Browse", edAutoLogDir->text()))
      edAutoLogDir->setText(*dir);
  });
  pcOptions->setCurrentWidget(tsConfirmations);
  // A new check box is unchecked and has sent no toggled signal yet, so the folder row is greyed
  // here by hand.
  cbEnableAutoLogSavingClick();
  setMinimumSize(551, 301);
  resize(minimumSizeHint().expandedTo(QSize(551, 301)));
}

void TfmOptions::cbEnableAutoLogSavingClick() {
  const bool on = cbEnableAutoLogSaving->isChecked();
  laAutoLogDir->setEnabled(on);
  edAutoLogDir->setEnabled(on);
  bBrowseAutoLogDir->setEnabled(on);
}

bool TfmOptions::Execute(TMigrateOptions& options) {
  FOptions = &options;
  Model.LoadFrom(options);
  cbConfirmExit->setChecked(Model.ConfirmExit);
  cbShowProjectLoadedMsg->setChecked(Model.LoadProjectMessage);
  cbAskSaveProject->setChecked(Model.AskSaveProject);
  cbAskLoadProject->setChecked(Model.AskLoadProject);
  cbEnableAutoLogSaving->setChecked(Model.EnableAutoLogSaving);
  edAutoLogDir->setText(QString::fromStdString(Model.AutoLogDir));
  // setChecked sends toggled only when the state changes. If the box already had the wanted state,
  // the slot did not run, so the row is brought in line explicitly.
  cbEnableAutoLogSavingClick();
  return DialogService().Exec(*this) == 1;
}

// Reads the widgets into the model, then stores and saves. The model keeps the new values even
// when saving fails; only the options object is rolled back.
bool TfmOptions::CloseQueryOk() {
  Model.ConfirmExit = cbConfirmExit->isChecked();
  Model.LoadProjectMessage = cbShowProjectLoadedMsg->isChecked();
  Model.AskSaveProject = cbAskSaveProject->isChecked();
  Model.AskLoadProject = cbAskLoadProject->isChecked();
  Model.EnableAutoLogSaving = cbEnableAutoLogSaving->isChecked();
  Model.AutoLogDir = edAutoLogDir->text().toStdString();
  // Without a preceding Execute there is no options object to write to, and the model alone is
  // updated.
  if (!FOptions) return true;
  try {
    // A full copy taken before the change. If Save throws, the options in memory return to it, so
    // that they do not hold values the failed save has rejected.
    TMigrateOptions saved = *FOptions;
    Model.StoreTo(*FOptions);
    try {
      FOptions->Save();
    } catch (...) {
      *FOptions = saved;
      // Passed on after the rollback: the outer handler shows a std::exception, and anything else
      // leaves the method.
      throw;
    }
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromStdString(e.what()));
    // A failed save is not taken as a successful OK, and the edits are still in the widgets for
    // another try.
    return false;
  }
  return true;
}
