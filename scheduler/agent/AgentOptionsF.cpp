/*
 * Builds the preferences dialog and carries values between its controls and an options record
 * owned by the caller. Execute points the dialog at the record, loads the controls, runs the
 * dialog and saves back only if it was accepted. The run-at-logon state is not part of the record:
 * it is queried on load, remembered, and compared on save. Loading and saving both work through
 * the stored record pointer, so neither may run before Execute has set it.
 */
#include "AgentOptionsF.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "DialogService.h"
#include "Folders.h"
#include "MsgDialogs.h"
#include "RunAtStartup.h"
#include "SchedulerAppConsts.h"
#include "SchedulerOptions.h"
#include "TextFunx.h"

namespace {
// Reads the bytes as UTF-8, the encoding toStdString produces when SaveControls goes the other
// way.
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
}  // namespace

// Loading and saving both take the entry's name from here, so the query and the change concern the
// same entry.
std::string RunAtStartupName() {
  return TSchedulerAppConsts::Instance().GetProductTitle();
}

std::string RunAtStartupProgram() {
  return ProgramFile();
}

TfmAgentOptions::TfmAgentOptions(QWidget* parent) : TfmBaseDialog(parent) {
  setObjectName("fmOptions");
  setWindowTitle("Preferences");
  // Every widget gets a Qt parent, which deletes it; the member pointers do not own what they
  // point to.
  auto* layout = new QVBoxLayout(paDialog);
  layout->setContentsMargins(10, 10, 10, 4);
  pcOptions = new QTabWidget(paDialog);
  pcOptions->setObjectName("pcOptions");
  layout->addWidget(pcOptions);

  tsAgent = new QWidget(pcOptions);
  tsAgent->setObjectName("tsAgent");
  auto* agent = new QVBoxLayout(tsAgent);
  agent->setContentsMargins(12, 12, 12, 12);
  cbConfirmExit = new QCheckBox("Confirm exit from the application", tsAgent);
  cbConfirmExit->setObjectName("cbConfirmExit");
  cbRunOnStartup = new QCheckBox("Run Task Scheduler when user logon", tsAgent);
  cbRunOnStartup->setObjectName("cbRunOnStartup");
  cbMinimizeToTray = new QCheckBox("Minimize the application to tray on startup", tsAgent);
  cbMinimizeToTray->setObjectName("cbMinimizeToTray");
  for (QCheckBox* box : {cbConfirmExit, cbRunOnStartup, cbMinimizeToTray}) agent->addWidget(box);
  agent->addSpacing(8);
  auto* sizes = new QFormLayout;
  seMaxTaskActivityItems = new QSpinBox(tsAgent);
  seMaxTaskActivityItems->setObjectName("seMaxTaskActivityItems");
  // The box clamps what LoadControls sets: a stored 0 shows as 1 and a stored 250 as 100, and OK
  // then writes the clamped number back to the record.
  seMaxTaskActivityItems->setRange(1, 100);
  seMaxLinesInLog = new QSpinBox(tsAgent);
  seMaxLinesInLog->setObjectName("seMaxLinesInLog");
  // Clamped in the same way, so a stored 5000 shows as 1000.
  seMaxLinesInLog->setRange(10, 1000);
  sizes->addRow("Maximum number of items in Task Activity", seMaxTaskActivityItems);
  sizes->addRow("Maximum lines count in Scheduler Log", seMaxLinesInLog);
  agent->addLayout(sizes);
  // Takes up the spare height, which keeps the controls together at the top of the page.
  agent->addStretch(1);
  pcOptions->addTab(tsAgent, "Agent");

  tsScheduler = new QWidget(pcOptions);
  tsScheduler->setObjectName("tsScheduler");
  auto* scheduler = new QVBoxLayout(tsScheduler);
  scheduler->setContentsMargins(12, 12, 12, 12);
  auto* laDataDir = new QLabel("Data directory", tsScheduler);
  scheduler->addWidget(laDataDir);
  auto* row = new QHBoxLayout;
  row->setSpacing(2);
  deDataDir = new QLineEdit(tsScheduler);
  deDataDir->setObjectName("deDataDir");
  bBrowseDataDir = new QToolButton(tsScheduler);
  bBrowseDataDir->setObjectName("bBrowseDataDir");
  bBrowseDataDir->setText("...");
  row->addWidget(deDataDir, 1);
  row->addWidget(bBrowseDataDir);
  scheduler->addLayout(row);
  scheduler->addStretch(1);
  // The folder is shown only: moving the task database is not the agent's to do.
  deDataDir->setEnabled(false);
  bBrowseDataDir->setEnabled(false);
  connect(bBrowseDataDir, &QToolButton::clicked, this, [this] {
    if (const std::optional<QString> dir = DialogService().ExistingDirectory(this, "Browse", deDataDir->text()))
      deDataDir->setText(*dir);
  });
  pcOptions->addTab(tsScheduler, "Task Scheduler");
  pcOptions->setCurrentWidget(tsAgent);
  // Takes the larger value in each direction: a hint of 520 x 260 gives 520 x 300.
  resize(sizeHint().expandedTo(QSize(480, 300)));
}

bool TfmAgentOptions::Execute(TSchedulerXmlOptions& options) {
  // The pointer stays set after the call, so the record has to outlive any later use of the
  // controls' load and save.
  FOptions = &options;
  LoadControls();
  // The value 1 is QDialog::Accepted. Any other result leaves before SaveControls, so neither the
  // record nor the logon entry is touched.
  if (DialogService().Exec(*this) != 1) return false;
  SaveControls();
  // SaveControls has just set this flag, so the test has to come after it.
  if (FDataDirChanged)
    ShowInfoMessage(Q(NamedTextFmt("sDataDirChanged",
                                   "Data Directory has been changed. Changes will take effect after the application is "
                                   "restarted.\r\n\r\nNote: To save your tasks you need to copy the '%s' file from old "
                                   "to new Data Directory.",
                                   "SchedulerDB.db")));
  return true;
}

void TfmAgentOptions::LoadControls() {
  cbConfirmExit->setChecked(FOptions->ConfirmExit);
  cbMinimizeToTray->setChecked(FOptions->MinimizeToTrayOnStartup);
  seMaxTaskActivityItems->setValue(FOptions->MaxActivityItems);
  seMaxLinesInLog->setValue(FOptions->MaxLogItems);
  deDataDir->setText(Q(FOptions->DataDir));
  deDataDir->setCursorPosition(0);  // the folder's beginning shows when it is long
  // The tooltip gives the whole path when the field is too narrow for it.
  deDataDir->setToolTip(deDataDir->text());
  // Kept as the state to compare with, because the box alone cannot tell later whether the user
  // changed it.
  FRunAtStartupWas = IsRunAtStartup(RunAtStartupName(), RunAtStartupProgram());
  cbRunOnStartup->setChecked(FRunAtStartupWas);
}

void TfmAgentOptions::SaveControls() {
  FOptions->ConfirmExit = cbConfirmExit->isChecked();
  FOptions->MinimizeToTrayOnStartup = cbMinimizeToTray->isChecked();
  const std::string dir = deDataDir->text().toStdString();
  // Compared before the next line overwrites the old folder; afterwards the two would always be
  // equal.
  FDataDirChanged = dir != FOptions->DataDir;
  FOptions->DataDir = dir;
  // A box that was ticked and still is causes no call, so an unchanged entry is not rewritten.
  if (cbRunOnStartup->isChecked() != FRunAtStartupWas)
    SetRunAtStartup(RunAtStartupName(), RunAtStartupProgram(), cbRunOnStartup->isChecked());
  FOptions->MaxActivityItems = seMaxTaskActivityItems->value();
  FOptions->MaxLogItems = seMaxLinesInLog->value();
}

bool ShowOptionsDialog(TSchedulerXmlOptions& options, QWidget* parent) {
  // The dialog lives only for this call, and what the user chose remains in the caller's record.
  TfmAgentOptions dialog(parent);
  return dialog.Execute(options);
}
