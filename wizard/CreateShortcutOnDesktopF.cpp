/*
 * Collects a shortcut name and console run settings, and writes a desktop shortcut when OK is
 * pressed. ShowCreateShortcutDialog first checks that a console program can be found, then fills
 * the dialog and runs it. Each edit reaches UpdateActions, which enables OK only for a complete
 * set of inputs. CloseQueryOk does the writing and leaves the resulting file in FLinkFile, which
 * the static method reads once the dialog has closed with OK.
 */
#include "CreateShortcutOnDesktopF.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <utility>

#include "BaseAppConsts.h"
#include "ConsoleOptionsFm.h"
#include "DesktopFunx.h"
#include "DialogService.h"
#include "Folders.h"
#include "MsgDialogs.h"
#include "Process.h"
#include "SystemFunx.h"
#include "TextFunx.h"
#include "TextUtils.h"

namespace {
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// One function-local string shared by SetBuildTreeConsoleProgram, which replaces it, and
// ConsoleProgramFile, which reads it. It starts out empty unless the build defines both macros.
std::string& BuildTreeConsoleProgram() {
#if defined(TV_BUILD_TREE) && defined(TV_BUILD_CONSOLE_PROGRAM)
  static std::string file = TV_BUILD_CONSOLE_PROGRAM;
#else
  static std::string file;
#endif
  return file;
}
}  // namespace

std::string SetBuildTreeConsoleProgram(const std::string& file) {
  // The accessor returns a reference, so the exchange changes the stored path itself; a caller can
  // pass the returned value back later to restore it.
  return std::exchange(BuildTreeConsoleProgram(), file);
}

std::string ConsoleProgramFile() {
  const std::string name = AppConsts().GetConsoleAppFileName();
  const std::string beside = BuildFileName(ExcludeTrailingPathDelimiter(GetApplicationDir()), name, "");
  if (FileExists(beside)) return beside;
  const std::string found = FindProgram(name);
  if (!found.empty()) return found;
#if defined(TV_BUILD_TREE)
  // Run from the build tree, the programs live in their folders of the tree.
  const std::string& built = BuildTreeConsoleProgram();
  // The trailing delimiter on the tree's path keeps a sibling folder from matching: with a tree of
  // /work/build, a program in /work/build2 does not count as run from it. The file must also carry
  // the configured console name and exist, otherwise the search ends in the exception below.
  if (!built.empty() && StartsStr(IncludeTrailingPathDelimiter(TV_BUILD_TREE), ProgramFile()) &&
      ExtractFileName(built) == name && FileExists(built))
    return built;
#endif
  throw Exception(NamedTextFmt("sConsoleProgramMissing",
                               "The console program \"%s\" is installed neither beside this program (%s) nor on the "
                               "PATH, so no shortcut can start it.",
                               name, ExcludeTrailingPathDelimiter(GetApplicationDir())));
}

TfmCreateDesktopShortcut::TfmCreateDesktopShortcut(QWidget* parent) : TfmBaseDialog(parent) {
  setObjectName("fmCreateDesktopShortcut");
  setWindowTitle("Create Shortcut on the Desktop");
  auto* layout = new QVBoxLayout(paDialog);
  layout->setContentsMargins(16, 12, 16, 8);
  laShortcutName = new QLabel("Shortcut name", paDialog);
  edShortcutName = new QLineEdit(paDialog);
  edShortcutName->setObjectName("edShortcutName");
  laShortcutName->setBuddy(edShortcutName);
  gbConsoleOptions = new QGroupBox(" Console Application Options", paDialog);
  gbConsoleOptions->setObjectName("gbConsoleOptions");
  auto* group = new QVBoxLayout(gbConsoleOptions);
  ConsoleOptionsFrame = new TConsoleOptionsFrame(gbConsoleOptions);
  group->addWidget(ConsoleOptionsFrame);
  layout->addWidget(laShortcutName);
  layout->addWidget(edShortcutName);
  layout->addWidget(gbConsoleOptions);
  layout->addStretch(1);
  connect(edShortcutName, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
  connect(ConsoleOptionsFrame, &TConsoleOptionsFrame::Changed, this, [this] { UpdateActions(); });
  resize(614, 257 + 46);
  // OK gets its first state here; with the name and project file still empty it starts out
  // disabled.
  UpdateActions();
}

std::string TfmCreateDesktopShortcut::GetShortcutName() const {
  return Trim(edShortcutName->text().toStdString());
}
void TfmCreateDesktopShortcut::SetShortcutName(const std::string& name) {
  edShortcutName->setText(Q(name));
}

void TfmCreateDesktopShortcut::UpdateActions() {
  const TConsoleOptionsFrame& f = *ConsoleOptionsFrame;
  // A log file is required only while logging is on. With a name and a project file given, an
  // empty log file disables OK when the log box is checked and leaves it enabled when unchecked.
  // Blanks count as empty because the texts are trimmed first.
  aOK->setEnabled(!GetShortcutName().empty() && !Trim(f.GetProjectFile()).empty() &&
                  (!f.GetEnableLog() || !Trim(f.GetLogFile()).empty()));
}

bool TfmCreateDesktopShortcut::CloseQueryOk() {
  try {
    const std::string dir = ExcludeTrailingPathDelimiter(GetApplicationDir());
    // The console program is looked up again, since it may have gone while the dialog was open. An
    // exception from the lookup or from the writing lands in the same handler, and the false
    // result keeps the dialog open with its inputs intact.
    CreateShortcut(ConsoleProgramFile(), GetShortcutName(), ShortcutLocation::Desktop, FLinkFile, std::string(),
                   ConsoleOptionsFrame->ConsoleArguments(), dir);
    return true;
  } catch (const std::exception& e) {
    ShowErrorMessage(Q(e.what()));
    return false;
  }
}

bool TfmCreateDesktopShortcut::ShowCreateShortcutDialog(const std::string& shortcutName, const std::string& projectFile,
                                                        const std::string& logFile, QWidget* parent,
                                                        std::string* linkFile) {
  // A shortcut nothing can start is refused before the user fills the dialog.
  try {
    ConsoleProgramFile();
  } catch (const std::exception& e) {
    ShowErrorMessage(Q(e.what()));
    return false;
  }
  TfmCreateDesktopShortcut dialog(parent);
  // For an empty name and the project /data/orders.xml, the folder and extension are dropped and
  // the proposal becomes "orders (<product title>)".
  dialog.SetShortcutName(!shortcutName.empty() ? shortcutName
                                               : Format("%s (%s)", ChangeFileExt(ExtractFileName(projectFile), ""),
                                                        AppConsts().GetProductTitle()));
  dialog.ConsoleOptionsFrame->SetProjectFile(projectFile);
  // This replaces the frame's initial "log.txt" even when logFile is empty; OK then stays disabled
  // until a log file is entered or logging is switched off.
  dialog.ConsoleOptionsFrame->SetLogFile(logFile);
  // A result of 1 is QDialog's Accepted. On any other result linkFile is left untouched.
  if (DialogService().Exec(dialog) != 1) return false;
  if (linkFile) *linkFile = dialog.LinkFile();
  ShowInfoMessage(Q(NamedTextFmt("sShortcutCreatedFmt", "The shortcut has been written to '%s'.", dialog.LinkFile())));
  return true;
}
