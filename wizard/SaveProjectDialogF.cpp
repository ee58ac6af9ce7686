#include "SaveProjectDialogF.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "BaseAppConsts.h"
#include "BaseOptions.h"
#include "ButtonShield.h"
#include "DialogService.h"
#include "Folders.h"
#include "MsgDialogs.h"
#include "Process.h"
#include "ProgramIcon.h"
#include "SystemFunx.h"
#include "TextFunx.h"
#include "TextUtils.h"

namespace {
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

TSaveProjectLinks DefaultSaveProjectLinks() {
  TSaveProjectLinks links;
  links.ScheduleTask = ScheduleProjectTask;
  return links;
}

void ScheduleProjectTask(const std::string& projectFile) {
  const std::string name = "Plannock";
  std::string program = BuildFileName(ExcludeTrailingPathDelimiter(GetApplicationDir()), name, "");
  if (!FileExists(program)) program = FindProgram(name);
  if (program.empty())
    throw Exception(NamedTextFmt("sScheduleProgramMissing",
                                 "The schedule-task program \"%s\" is not installed, so no task was scheduled for "
                                 "the project. The project itself has been saved.",
                                 name));
  StartDetached(program, {std::to_string(AppConsts().GetProductCode()), projectFile});
}

bool TSaveProjectModel::CanSave() const {
  return !TrimmedFileName().empty();
}
std::string TSaveProjectModel::TrimmedFileName() const {
  return Trim(FileName);
}

void TSaveProjectModel::Run(const std::function<bool(const std::string&)>& save, bool createShortcut, bool scheduleTask,
                            const TSaveProjectLinks& links, const std::string& logDirectory) const {
  const std::string file = TrimmedFileName();
  if (save && !save(file)) throw Exception("The project could not be saved to \"" + file + "\"");
  if (createShortcut && links.CreateShortcut)
    links.CreateShortcut(file, BuildFileName(ExcludeTrailingPathDelimiter(logDirectory), "log", ".txt"));
  if (scheduleTask && links.ScheduleTask) links.ScheduleTask(file);
}

TfmSaveProjectDialog::TfmSaveProjectDialog(const TSaveProjectLinks& links, QWidget* parent)
    : TfmBaseDialog(parent), FLinks(links) {
  setObjectName("fmSaveProjectDialog");
  setWindowTitle("Save Current Project");
  SetHelpContext(this, 110);
  const std::string product = AppConsts().GetProductName();
  auto* grid = new QGridLayout(paDialog);
  grid->setContentsMargins(16, 12, 16, 8);
  grid->setHorizontalSpacing(8);
  laSaveHint = new QLabel(
      "You can save the current session to the project file for future using with Wizard, Task Scheduler or "
      "Console Application.",
      paDialog);
  laSaveHint->setObjectName("laSaveHint");
  laSaveHint->setWordWrap(true);
  laProjectFile = new QLabel("Project file", paDialog);
  laProjectFile->setObjectName("laProjectFile");
  edProjectFile = new QLineEdit(paDialog);
  edProjectFile->setObjectName("edProjectFile");
  laProjectFile->setBuddy(edProjectFile);
  bBrowse = new QToolButton(paDialog);
  bBrowse->setObjectName("bBrowse");
  bBrowse->setText("...");
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(edProjectFile, 1);
  fileRow->addWidget(bBrowse);
  imShortcut = new QLabel(paDialog);
  imShortcut->setObjectName("imShortcut");
  imShortcut->setPixmap(ProgramIconPixmap(32));
  cbCreateShortcut =
      new QCheckBox("Create a shortcut on the Desktop to start this project using the Console Application", paDialog);
  cbCreateShortcut->setObjectName("cbCreateShortcut");
  imScheduler = new QLabel(paDialog);
  imScheduler->setObjectName("imScheduler");
  imScheduler->setPixmap(SchedulerPixmap(32));
  cbScheduleTask = new QCheckBox(
      Q(NamedTextFmt("sScheduleTaskFmt", "Schedule a task for %s to perform this project", product)), paDialog);
  cbScheduleTask->setObjectName("cbScheduleTask");
  cbDontShowAgain = new QCheckBox("Do not show this dialog again", paDialog);
  cbDontShowAgain->setObjectName("cbDontShowAgain");
  grid->addWidget(laSaveHint, 0, 0, 1, 3);
  grid->addWidget(laProjectFile, 1, 0, 1, 3);
  grid->addLayout(fileRow, 2, 0, 1, 3);
  grid->addWidget(imShortcut, 3, 0);
  grid->addWidget(cbCreateShortcut, 3, 1, 1, 2);
  grid->addWidget(imScheduler, 4, 0);
  grid->addWidget(cbScheduleTask, 4, 1, 1, 2);
  grid->setRowStretch(5, 1);
  grid->addWidget(cbDontShowAgain, 6, 0, 1, 3);
  grid->setColumnStretch(2, 1);
  // Only what the program can do is offered.
  imShortcut->setVisible(static_cast<bool>(FLinks.CreateShortcut));
  cbCreateShortcut->setVisible(static_cast<bool>(FLinks.CreateShortcut));
  imScheduler->setVisible(static_cast<bool>(FLinks.ScheduleTask));
  cbScheduleTask->setVisible(static_cast<bool>(FLinks.ScheduleTask));

  aOK->setText("&Save");
  bHelp = new QPushButton("&Help", paButtons);
  bHelp->setObjectName("bHelp");
  static_cast<QHBoxLayout*>(paButtons->layout())->insertWidget(0, bHelp);
  connect(bHelp, &QPushButton::clicked, aShowHelp, &QAction::trigger);
  connect(edProjectFile, &QLineEdit::textChanged, this, [this](const QString& text) {
    Model.FileName = text.toStdString();
    UpdateActions();
  });
  connect(bBrowse, &QToolButton::clicked, this, [this, product] {
    TFileDialogRequest request;
    request.Title = Q(NamedTextFmt("sSaveProjectFileTitle", "Save %s Project File", product));
    request.Filter =
        Q(NamedTextFmt("sProjectFileFilter", "%s Project Files (*.xml)|*.xml|All Files (*.*)|*.*", product));
    request.DefaultExt = ".xml";
    request.FileName = edProjectFile->text().trimmed();
    if (const std::optional<QString> file = DialogService().SaveFileName(this, request))
      edProjectFile->setText(WithDefaultExtension(*file, request.DefaultExt));
  });
  connect(cbScheduleTask, &QCheckBox::toggled, this, [this](bool checked) {
    // The shield promises an elevation prompt: shown only where the start asks for one.
    SetButtonShield(bOk, checked && GetWindowsVersion() > 7);
  });
  setMinimumSize(518, 280 + 46);
  resize(minimumSizeHint().expandedTo(QSize(518, 280 + 46)));
  UpdateActions();
}

void TfmSaveProjectDialog::UpdateActions() {
  aOK->setEnabled(Model.CanSave());
}

bool TfmSaveProjectDialog::CloseQueryOk() {
  try {
    Model.Run(SaveCallback, FLinks.CreateShortcut && cbCreateShortcut->isChecked(),
              FLinks.ScheduleTask && cbScheduleTask->isChecked(), FLinks,
              Options ? Options->LogDirectory : std::string());
    return true;
  } catch (const std::exception& e) {
    ShowErrorMessage(Q(e.what()));
    return false;
  }
}

bool ShowSaveProjectDialog(std::string& fileName, TBaseOptions& options,
                           const std::function<bool(const std::string&)>& save, const TSaveProjectLinks& links,
                           QWidget* parent) {
  TfmSaveProjectDialog dialog(links, parent);
  dialog.SaveCallback = save;
  dialog.Options = &options;
  dialog.edProjectFile->setText(Q(fileName));
  if (DialogService().Exec(dialog) != 1) return false;
  fileName = dialog.Model.TrimmedFileName();
  options.AskSaveProject = !dialog.cbDontShowAgain->isChecked();
  return true;
}
