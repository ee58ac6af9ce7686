/*
 * Joins the window to a run whose engine works on another thread. Wake posts an event to the loop
 * object, and event() then calls, on the user interface thread, the callback that RunUntilQuit
 * holds while it runs. Progress goes through the view that OpenImportProgress returns, which
 * publishes its window in FImportProgress for as long as it lives. Log lines become blocks of the
 * rich edit and are read back from there as plain lines. Starting the run, answering its errors
 * and writing the detailed log are left to the controller.
 */
#include "WizardRun.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <utility>

#include "ConnectEditors.h"
#include "CreateShortcutOnDesktopF.h"
#include "DialogService.h"
#include "Folders.h"
#include "ImportProgressF.h"
#include "MsgDialogs.h"
#include "SaveProjectDialogF.h"
#include "StringList.h"
#include "SystemFunx.h"
#include "TextFunx.h"
#include "TextUtils.h"
#include "WizardController.h"
#include "WizardF.h"

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Tells the user interface thread that the runner has records waiting.
QEvent::Type WakeEventType() {
  // Registered once, at the first call from whichever thread; Wake and event() must agree on the
  // number.
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

}  // namespace

// ---- TQtRunLoop ------------------------------------------------------------------------

TQtRunLoop::TQtRunLoop(QObject* parent) : QObject(parent) {}
TQtRunLoop::~TQtRunLoop() = default;

void TQtRunLoop::Wake() {
  // postEvent may be called from any thread and returns at once. Qt's queue takes over the event
  // and deletes it, hence the bare new. Two wakes are two events and so two calls of the callback.
  QCoreApplication::postEvent(this, new QEvent(WakeEventType()));
}

// The callback is kept by address, not copied, and dropped before the return. A call made from
// inside a callback sets the outer loop and callback aside and puts them back at its end.
void TQtRunLoop::RunUntilQuit(const std::function<void()>& onWake) {
  QEventLoop loop;
  const std::function<void()>* outerWake = std::exchange(FOnWake, &onWake);
  QEventLoop* outerLoop = std::exchange(FLoop, &loop);
  // QEventLoop::quit does nothing to a loop that has not started, so a Quit that came earlier is
  // remembered in FQuit and the wait is skipped; without the flag this would wait for a quit that
  // is already past.
  if (!FQuit) loop.exec();
  FQuit = false;
  FLoop = outerLoop;
  FOnWake = outerWake;
}

void TQtRunLoop::Quit() {
  FQuit = true;
  // Between runs FLoop is null and only the flag stays, which makes the next RunUntilQuit return
  // without waiting.
  if (FLoop) FLoop->quit();
}

bool TQtRunLoop::event(QEvent* e) {
  if (e->type() != WakeEventType()) return QObject::event(e);
  // A wake still queued after RunUntilQuit has returned finds no callback and is swallowed here.
  if (FOnWake) (*FOnWake)();
  return true;
}

// ---- the import progress window as the controller sees it ------------------------------

class TWizardRun::TImportProgressView : public IImportProgress {
 public:
  TImportProgressView(TWizardRun& run, QWidget* parent) : FRun(run), FWindow(parent) {
    FRun.FImportProgress = &FWindow;
    // FStop is looked up when Stop is pressed, so SetStopHandler may come after the window is
    // built. With no handler set the stop is granted without a question.
    FWindow.OnStop = [this](TfmProgress*, bool& canStop) { canStop = FStop ? FStop() : true; };
  }
  // This body runs before the member FWindow is destroyed, so ImportProgress() is null by the time
  // the window goes.
  ~TImportProgressView() override { FRun.FImportProgress = nullptr; }
  void AddTask(const std::string& name, int tag) override { FWindow.AddTask(name, tag); }
  void Progress(int code, int64_t value) override { FWindow.Progress(code, value); }
  void ProgressText(int code, const std::string& text) override { FWindow.ProgressText(code, text); }
  void ProgressNoText(int code) override { FWindow.ProgressNoText(code); }
  void Show() override {
    // The wizard takes no input while the run goes on: only the progress window does.
    FWindow.setWindowModality(Qt::ApplicationModal);
    FWindow.show();
  }
  bool Stopping() const override { return FWindow.Stopping(); }
  int ErrorCount() const override { return FWindow.ErrorCount(); }
  int ErrorRowCount() const override { return FWindow.ErrorRowCount(); }
  void WaitForClose() override { FWindow.WaitForClose(); }
  void SetShowUpdated(bool show) override { FWindow.SetShowUpdated(show); }
  void SetRecordsProcessed(int64_t value) override { FWindow.SetRecordsProcessed(value); }
  void SetRecordsInserted(int64_t value) override { FWindow.SetRecordsInserted(value); }
  void SetRecordsUpdated(int64_t value) override { FWindow.SetRecordsUpdated(value); }
  void SetRecordsFailed(int64_t value) override { FWindow.SetRecordsFailed(value); }
  void ShowTasks() override { FWindow.ShowPage(false); }
  void SetStopHandler(std::function<bool()> confirm) override { FStop = std::move(confirm); }

 private:
  TWizardRun& FRun;
  TfmImportProgress FWindow;
  std::function<bool()> FStop;
};

// ---- TWizardRun ------------------------------------------------------------------------

TWizardRun::TWizardRun(TfmWizard& wizard) : FWizard(wizard) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 6, 0, 0);
  aSaveDetailedLog = new QAction("Save Detailed Log", &wizard);
  aSaveDetailedLog->setObjectName("aSaveDetailedLog");
  bSaveDetailedLog = new QPushButton(aSaveDetailedLog->text(), wizard.tsFinish);
  bSaveDetailedLog->setObjectName("bSaveDetailedLog");
  bSaveImportProject = new QPushButton(wizard.aSaveProject->text(), wizard.tsFinish);
  bSaveImportProject->setObjectName("bSaveImportProject");
  row->addStretch(1);
  row->addWidget(bSaveDetailedLog);
  row->addWidget(bSaveImportProject);
  // The cast is unchecked: tsFinish must already have a QVBoxLayout. The row goes below what that
  // layout holds.
  static_cast<QVBoxLayout*>(wizard.tsFinish->layout())->addLayout(row);
  // Exceptions of the command end here as a message, since they must not travel through Qt's
  // signal delivery.
  connect(aSaveDetailedLog, &QAction::triggered, this, [this] {
    try {
      SaveDetailedLogCommand();
    } catch (const std::exception& e) {
      ShowErrorMessage(Q(e.what()));
    }
  });
  // The buttons only trigger the actions, so button and action share one path. Their captions were
  // copied above and do not follow later changes of the action's text.
  connect(bSaveDetailedLog, &QPushButton::clicked, aSaveDetailedLog, &QAction::trigger);
  connect(bSaveImportProject, &QPushButton::clicked, wizard.aSaveProject, &QAction::trigger);
}

TWizardRun::~TWizardRun() = default;

void TWizardRun::RunWizard() {
  FWizard.Controller().RunWizard();
}

bool TWizardRun::Running() const {
  return FWizard.Controller().ImportRunning();
}

const std::string& TWizardRun::ResultText() const {
  return FWizard.Controller().ResultText();
}

TImportErrorDecision TWizardRun::EngineError(const std::string& message) {
  return FWizard.Controller().EngineError(message);
}

std::unique_ptr<IImportProgress> TWizardRun::OpenImportProgress() {
  // The view holds a reference to this object and a window parented to the wizard, so the handle
  // must be released before either goes. One view at a time: a second would overwrite
  // FImportProgress, and the first to close would clear it.
  return std::make_unique<TImportProgressView>(*this, &FWizard);
}

void TWizardRun::ClearRunLog() {
  FWizard.meTransferDataLog->clear();
}

void TWizardRun::AddRunLogLine(const std::string& text, bool bold, bool error, bool blankLineBefore) {
  QTextEdit& log = *FWizard.meTransferDataLog;
  QTextCursor cursor(log.document());
  cursor.movePosition(QTextCursor::End);
  // Read before anything is inserted, as both tests below need the state before this line. An
  // empty document already has one block, which the first line fills; later lines open their own.
  const bool empty = log.document()->isEmpty();
  // With a blank line asked for, a log of one line gets two new blocks: this one stays empty and
  // the next takes the text.
  if (blankLineBefore && !empty) cursor.insertBlock();
  QTextCharFormat format;
  format.setForeground(error ? QColor(255, 0, 0) : log.palette().color(QPalette::Text));
  format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
  if (!empty) cursor.insertBlock();
  QString line = Q(text);
  line.replace("\r\n", "\n");
  // A line break inside the text starts another block, so "a\r\nb" comes back from RunLogLines as
  // two lines.
  cursor.insertText(line, format);
  // This follows the edit's own cursor, not the local one. That cursor moves along while it stands
  // at the end; one placed higher up keeps its place.
  log.ensureCursorVisible();
}

TStringList TWizardRun::RunLogLines() const {
  TStringList runLog;
  // Even an empty document has one block, which would otherwise be returned as one empty line.
  if (!FWizard.meTransferDataLog->document()->isEmpty())
    for (QTextBlock block = FWizard.meTransferDataLog->document()->begin(); block.isValid(); block = block.next())
      runLog.Add(block.text().toStdString());
  return runLog;
}

void TWizardRun::SaveDetailedLog(const std::string& fileName) {
  FWizard.Controller().SaveRunDetailedLog(fileName);
}

void TWizardRun::SaveDetailedLogCommand() {
  TFileDialogRequest request;
  request.Title = "Save Detailed Log As";
  request.DefaultExt = ".xml";
  request.FileName = "DetailedLog";
  request.Filter = "XML Files (*.xml)|*.xml|All Files (*.*)|*.*";
  const std::optional<QString> file = DialogService().SaveFileName(&FWizard, request);
  // Cancelled: nothing is written and no message comes.
  if (!file) return;
  const std::string fileName = WithDefaultExtension(*file, request.DefaultExt).toStdString();
  {
    // The inner block ends the hourglass before the message is shown. If the write throws, the
    // hourglass goes too and the success message is skipped.
    THourglass wait;
    SaveDetailedLog(fileName);
  }
  ShowInfoMessage(Q(NamedTextFmt("sDetailedLogSaved", "Detailed log has been successfully saved to '%s'", fileName)));
}

// ---- the wizard's share ----------------------------------------------------------------

void TfmWizard::RunImport() {
  FRun->RunWizard();
}

void TfmWizard::ExitWhileBusy() {
  // The controller may not exist yet. Without a running import this does nothing.
  if (FController && FController->ImportRunning()) FController->ConfirmStopImport();
}

bool TfmWizard::IsPagesBusy() const {
  return FController && FController->PagesBusy();
}

TSaveProjectLinks TfmWizard::SaveProjectLinks() const {
  TSaveProjectLinks links = TfmBaseWizard::SaveProjectLinks();
  auto* self = const_cast<TfmWizard*>(this);
  // The base class's other links are kept. The link holds a bare pointer to the wizard and must
  // not be called after the wizard is gone.
  links.CreateShortcut = [self](const std::string& projectFile, const std::string& logFile) {
    TfmCreateDesktopShortcut::ShowCreateShortcutDialog(std::string(), projectFile, logFile, self);
  };
  return links;
}
