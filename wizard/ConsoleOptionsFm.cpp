/*
 * Builds the form for a console run and turns its state into an argument vector. The widgets
 * themselves hold the settings: getters and setters read and write them directly, with no second
 * copy to keep in step. Edits to either path or either check box emit Changed, so an owner can
 * re-evaluate what depends on them. The log check box also drives the enabled state of the log
 * controls, and ConsoleArguments trims both paths before AppConsts builds the vector.
 */
#include "ConsoleOptionsFm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "BaseAppConsts.h"
#include "DialogService.h"
#include "TextFunx.h"
#include "TextUtils.h"

namespace {
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
}  // namespace

TConsoleOptionsFrame::TConsoleOptionsFrame(QWidget* parent) : TBaseFrame(parent) {
  setObjectName("ConsoleOptionsFrame");
  const std::string product = AppConsts().GetProductName();
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  laProjectFile = new QLabel("Project file", this);
  edProjectFile = new QLineEdit(this);
  edProjectFile->setObjectName("edProjectFile");
  laProjectFile->setBuddy(edProjectFile);
  bProjectFile = new QToolButton(this);
  bProjectFile->setObjectName("bProjectFile");
  bProjectFile->setText("...");
  cbEnableLog = new QCheckBox("Enable log", this);
  cbEnableLog->setObjectName("cbEnableLog");
  cbEnableLog->setChecked(true);
  laLogFile = new QLabel("Log file", this);
  edLogFile = new QLineEdit("log.txt", this);
  edLogFile->setObjectName("edLogFile");
  laLogFile->setBuddy(edLogFile);
  bLogFile = new QToolButton(this);
  bLogFile->setObjectName("bLogFile");
  bLogFile->setText("...");
  cbOpenLogFile = new QCheckBox("Open log file after execute", this);
  cbOpenLogFile->setObjectName("cbOpenLogFile");
  cbOpenLogFile->setChecked(true);
  grid->addWidget(laProjectFile, 0, 0, 1, 2);
  grid->addWidget(edProjectFile, 1, 0);
  grid->addWidget(bProjectFile, 1, 1);
  grid->addWidget(cbEnableLog, 2, 0, 1, 2);
  grid->addWidget(laLogFile, 3, 0, 1, 2);
  grid->addWidget(edLogFile, 4, 0);
  grid->addWidget(bLogFile, 4, 1);
  grid->addWidget(cbOpenLogFile, 5, 0, 1, 2);
  grid->setColumnStretch(0, 1);

  // The product name is captured by value because the lambda runs long after the constructor's
  // local string is gone. When the dialog service returns no file, the edit keeps its text.
  connect(bProjectFile, &QToolButton::clicked, this, [this, product] {
    TFileDialogRequest request;
    request.Title = Q(NamedTextFmt("sSaveProjectFileTitle", "Save %s Project File", product));
    request.Filter =
        Q(NamedTextFmt("sProjectFileFilter", "%s Project Files (*.xml)|*.xml|All Files (*.*)|*.*", product));
    request.DefaultExt = ".xml";
    request.FileName = edProjectFile->text();
    if (const std::optional<QString> file = DialogService().OpenFileName(this, request))
      edProjectFile->setText(WithDefaultExtension(*file, request.DefaultExt));
  });
  connect(bLogFile, &QToolButton::clicked, this, [this] {
    TFileDialogRequest request;
    request.Filter = "Log Files (*.txt)|*.txt|All Files (*.*)|*.*";
    request.DefaultExt = ".txt";
    request.FileName = edLogFile->text();
    // Picking an existing log file as the target raises no overwrite question.
    request.OverwritePrompt = false;
    if (const std::optional<QString> file = DialogService().SaveFileName(this, request))
      edLogFile->setText(WithDefaultExtension(*file, request.DefaultExt));
  });
  // The log controls are updated before Changed goes out, so a listener finds the frame already
  // consistent.
  connect(cbEnableLog, &QCheckBox::toggled, this, [this] {
    cbEnableLogClick();
    emit Changed();
  });
  connect(edProjectFile, &QLineEdit::textChanged, this, &TConsoleOptionsFrame::Changed);
  connect(edLogFile, &QLineEdit::textChanged, this, &TConsoleOptionsFrame::Changed);
  connect(cbOpenLogFile, &QCheckBox::toggled, this, &TConsoleOptionsFrame::Changed);
  // The box was checked before its toggled signal was connected, so the dependent controls are
  // brought into line here by hand.
  cbEnableLogClick();
}

void TConsoleOptionsFrame::cbEnableLogClick() {
  const bool on = cbEnableLog->isChecked();
  // Disabling clears nothing: GetLogFile and GetOpenLogFile still return the kept values while
  // logging is off, and GetEnableLog tells whether they count.
  for (QWidget* w : std::initializer_list<QWidget*>{laLogFile, edLogFile, bLogFile, cbOpenLogFile}) w->setEnabled(on);
}

std::string TConsoleOptionsFrame::GetProjectFile() const {
  return edProjectFile->text().toStdString();
}
void TConsoleOptionsFrame::SetProjectFile(const std::string& file) {
  // A text that differs from the current one emits textChanged and therefore Changed, just as
  // typing does; setting the same text again emits nothing.
  edProjectFile->setText(Q(file));
}
std::string TConsoleOptionsFrame::GetLogFile() const {
  return edLogFile->text().toStdString();
}
void TConsoleOptionsFrame::SetLogFile(const std::string& file) {
  edLogFile->setText(Q(file));
}
bool TConsoleOptionsFrame::GetEnableLog() const {
  return cbEnableLog->isChecked();
}
bool TConsoleOptionsFrame::GetOpenLogFile() const {
  return cbOpenLogFile->isChecked();
}

std::vector<std::string> TConsoleOptionsFrame::ConsoleArguments() const {
  // The getters return the text as typed; trimming happens here, so " a.xml " is passed on as
  // "a.xml".
  return AppConsts().BuildConsoleArguments(Trim(GetProjectFile()), GetEnableLog(), Trim(GetLogFile()),
                                           GetOpenLogFile());
}
