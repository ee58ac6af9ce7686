#include "WizardRun.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <chrono>
#include <thread>
#include <utility>

#include "BaseAppConsts.h"
#include "BaseEngine.h"
#include "BaseMetaDatabase.h"
#include "ConnectEditors.h"
#include "CreateShortcutOnDesktopF.h"
#include "DialogService.h"
#include "Folders.h"
#include "ImportProgressF.h"
#include "MigrateOptions.h"
#include "MsgDialogs.h"
#include "ProfileClasses.h"
#include "SaveProjectDialogF.h"
#include "StringList.h"
#include "SystemFunx.h"
#include "TextFunx.h"
#include "TextUtils.h"
#include "WizardF.h"

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The counters reach the user interface thread at most this often (and before any other code).
constexpr int64_t kCountersInterval = 50;

}  // namespace

enum class TRunEventKind { Progress, Counters, Log, Error, Done };

struct TImportRunner::TErrorRequest {
  std::string Message;
  std::mutex Lock;
  std::condition_variable Answered;
  bool Done = false;
  TImportErrorDecision Decision = TImportErrorDecision::iedAbort;
};

struct TImportRunner::TRunRecord {
  explicit TRunRecord(TRunEventKind kind) : Kind(kind) {}
  TRunEventKind Kind;
  int Code = 0;
  int64_t Value = 0;
  std::string Text;
  bool HasText = false;
  bool BlankLineBefore = false, IsError = false, Bold = false;
  int64_t Counters[4] = {-1, -1, -1, -1};
  std::shared_ptr<TErrorRequest> Request;
};

namespace {

// Tells the user interface thread that records wait in the runner's queue.
QEvent::Type WakeEventType() {
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

}  // namespace

// ---- TImportRunner ---------------------------------------------------------------------

TImportRunner::TImportRunner(QObject* parent) : QObject(parent) {}
TImportRunner::~TImportRunner() = default;

bool TImportRunner::IsTextCode(int code) {
  switch (code) {
    case 3:
    case 7:
    case 12:
    case 13:
    case 16:
    case 17:
    case 105:
      return true;
    default:
      return false;
  }
}

void TImportRunner::Post(std::unique_ptr<TRunRecord> record) {
  // The records travel in a queue of our own, so that their hand-over is under our lock;
  // one posted event wakes the user interface thread for all that wait.
  bool wake = false;
  {
    std::lock_guard<std::mutex> guard(FQueueLock);
    FQueue.push_back(std::move(record));
    wake = !FWakePosted;
    FWakePosted = true;
  }
  if (wake) QCoreApplication::postEvent(this, new QEvent(WakeEventType()));
}

void TImportRunner::PostCounters() {
  auto event = std::make_unique<TRunRecord>(TRunEventKind::Counters);
  for (int i = 0; i < 4; ++i) {
    event->Counters[i] = FCounters[i];
    FCounters[i] = -1;
  }
  FCountersDirty = false;
  FLastCountersTick = NowMs();
  Post(std::move(event));
}

void TImportRunner::Hold(bool hold) {
  {
    std::lock_guard<std::mutex> guard(FHoldLock);
    FHold = hold;
  }
  FHoldWanted = hold;
  if (!hold) FHoldChanged.notify_all();
}

void TImportRunner::WorkerProgress(TBaseImportEngine& engine, int code, int64_t value, const std::string& text) {
  if (FHoldWanted) {
    std::unique_lock<std::mutex> lock(FHoldLock);
    FHoldChanged.wait(lock, [this] { return !FHold; });
  }
  // The request is handed to the engine on its own thread, before it looks at the flag.
  if (FAbort) engine.AbortRequested = true;
  if (code >= 101 && code <= 104) {
    FCounters[code - 101] = value;
    FCountersDirty = true;
    if (NowMs() - FLastCountersTick >= kCountersInterval) PostCounters();
    return;
  }
  if (FCountersDirty) PostCounters();
  auto event = std::make_unique<TRunRecord>(TRunEventKind::Progress);
  event->Code = code;
  event->Value = value;
  event->HasText = IsTextCode(code);
  if (event->HasText) event->Text = text;
  Post(std::move(event));
}

void TImportRunner::WorkerError(const Exception& e, TImportErrorDecision& decision) {
  if (FCountersDirty) PostCounters();
  auto request = std::make_shared<TErrorRequest>();
  request->Message = e.what();
  auto event = std::make_unique<TRunRecord>(TRunEventKind::Error);
  event->Request = request;
  Post(std::move(event));
  std::unique_lock<std::mutex> lock(request->Lock);
  request->Answered.wait(lock, [&] { return request->Done; });
  decision = request->Decision;
}

void TImportRunner::Run(TBaseImportEngine& engine) {
  engine.OnProgress = [this](TBaseImportEngine& sender, int code, int64_t value, const std::string& text) {
    WorkerProgress(sender, code, value, text);
  };
  engine.OnLog = [this](TBaseImportEngine&, const std::string& text, bool blankLineBefore, bool isError, bool bold) {
    if (FCountersDirty) PostCounters();
    auto event = std::make_unique<TRunRecord>(TRunEventKind::Log);
    event->Text = text;
    event->BlankLineBefore = blankLineBefore;
    event->IsError = isError;
    event->Bold = bold;
    Post(std::move(event));
  };
  engine.OnError = [this](TBaseImportEngine&, const Exception& e, TImportErrorDecision& decision) {
    WorkerError(e, decision);
  };
  FAbort = false;
  FEnded = false;
  FRunning = true;
  FHandlerFailure = nullptr;
  for (int64_t& c : FCounters) c = -1;
  FCountersDirty = false;
  FLastCountersTick = 0;
  QEventLoop loop;
  FLoop = &loop;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      engine.Execute();
    } catch (...) {
      failure = std::current_exception();
    }
    if (FCountersDirty) PostCounters();
    Post(std::make_unique<TRunRecord>(TRunEventKind::Done));
  });
  loop.exec();
  worker.join();
  FLoop = nullptr;
  FRunning = false;
  FEnded = true;
  engine.OnProgress = nullptr;
  engine.OnLog = nullptr;
  engine.OnError = nullptr;
  if (failure) std::rethrow_exception(failure);
  if (FHandlerFailure) std::rethrow_exception(std::exchange(FHandlerFailure, nullptr));
}

bool TImportRunner::event(QEvent* e) {
  if (e->type() != WakeEventType()) return QObject::event(e);
  // What waits now is handled; what the worker adds meanwhile comes with the next wake, so
  // that the window gets its turn between the batches however fast the worker is.
  std::deque<std::unique_ptr<TRunRecord>> batch;
  {
    std::lock_guard<std::mutex> guard(FQueueLock);
    batch.swap(FQueue);
    FWakePosted = false;
  }
  for (std::unique_ptr<TRunRecord>& record : batch) Handle(*record);
  return true;
}

void TImportRunner::Handle(TRunRecord& record) {
  const TRunRecord* r = &record;
  // Nothing may leave an event handler: the first failure of a handler is kept, the run
  // is stopped at its next row, and Run raises the failure once the worker has ended.
  std::shared_ptr<TErrorRequest> request;
  TImportErrorDecision decision = TImportErrorDecision::iedAbort;
  try {
    switch (r->Kind) {
      case TRunEventKind::Progress:
        if (OnProgress) OnProgress(r->Code, r->Value, r->Text, r->HasText);
        break;
      case TRunEventKind::Counters:
        for (int i = 0; i < 4; ++i)
          if (r->Counters[i] >= 0 && OnProgress) OnProgress(101 + i, r->Counters[i], std::string(), false);
        break;
      case TRunEventKind::Log:
        if (OnLog) OnLog(r->Text, r->BlankLineBefore, r->IsError, r->Bold);
        break;
      case TRunEventKind::Error:
        request = r->Request;
        if (OnError) decision = OnError(request->Message);
        break;
      case TRunEventKind::Done:
        if (FLoop) FLoop->quit();
        break;
    }
  } catch (...) {
    if (!FHandlerFailure) FHandlerFailure = std::current_exception();
    FAbort = true;
    decision = TImportErrorDecision::iedAbort;
  }
  if (request) {
    // The worker waits for this answer whatever happened above.
    {
      std::lock_guard<std::mutex> guard(request->Lock);
      request->Decision = decision;
      request->Done = true;
    }
    request->Answered.notify_all();
  }
}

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
  static_cast<QVBoxLayout*>(wizard.tsFinish->layout())->addLayout(row);
  connect(aSaveDetailedLog, &QAction::triggered, this, [this] {
    try {
      SaveDetailedLogCommand();
    } catch (const std::exception& e) {
      ShowErrorMessage(Q(e.what()));
    }
  });
  connect(bSaveDetailedLog, &QPushButton::clicked, aSaveDetailedLog, &QAction::trigger);
  connect(bSaveImportProject, &QPushButton::clicked, wizard.aSaveProject, &QAction::trigger);

  FRunner.OnProgress = [this](int code, int64_t value, const std::string& text, bool hasText) {
    EngineProgress(code, value, text, hasText);
  };
  FRunner.OnLog = [this](const std::string& text, bool blankLineBefore, bool isError, bool bold) {
    EngineLog(text, bold, isError, blankLineBefore);
  };
  FRunner.OnError = [this](const std::string& message) { return EngineError(message); };
}

TWizardRun::~TWizardRun() = default;

void TWizardRun::RunWizard() {
  FWizard.meTransferDataLog->clear();
  RunImport();
}

void TWizardRun::RunImport() {
  TWizardModel& model = FWizard.WizardModel();
  FResultText.clear();
  // The project, the task rows, the connected target and the engine; a run that cannot
  // start raises here and leaves the user on the summary page.
  TRunPlan plan = FWizard.Controller().PrepareRun();
  FImportProgress = std::make_unique<TfmImportProgress>(&FWizard);
  struct TWindowGuard {
    TWizardRun& Run;
    ~TWindowGuard() {
      Run.FProject = nullptr;
      Run.FImportProgress.reset();
    }
  } windowGuard{*this};
  FImportProgress->OnStop = [this](TfmProgress*, bool& canStop) { ConfirmStopImport(canStop); };
  for (const auto& [name, tag] : plan.Tasks) FImportProgress->AddTask(name, tag);
  FProject = &plan.ProjectInfo();
  FImportProgress->SetShowUpdated(plan.DataOnly);
  // The wizard takes no input while the run goes on: only the progress window does.
  FImportProgress->setWindowModality(Qt::ApplicationModal);
  FImportProgress->show();
  FRunner.Run(*plan.Engine);
  FResultText = plan.Engine->ResultText;
  FProject = nullptr;
  plan.Engine.reset();
  plan.Project.reset();
  AutoSaveDetailedLog();
  if (!FResultText.empty()) ShowInfoMessage(Q(FResultText));
  FImportProgress->ShowPage(false);
  FImportProgress->WaitForClose();
  FImportProgress.reset();
  if (model.Options().AskSaveProject) model.OfferSaveProject();
}

void TWizardRun::AutoSaveDetailedLog() {
  const std::string file = FWizard.Controller().AutoDetailedLogFile();
  if (file.empty()) return;
  try {
    SaveDetailedLog(file);
  } catch (const std::exception& e) {
    EngineLog(NamedTextFmt("sDetailedLogFailed", "The detailed log could not be saved to '%s': %s", file, e.what()),
              false, true, true);
    return;
  }
  EngineLog("\r\n" + NamedTextFmt("sDetailedLogSaved", "Detailed log has been successfully saved to '%s'", file), false,
            false, true);
}

void TWizardRun::EngineProgress(int code, int64_t value, const std::string& text, bool hasText) {
  if (!FImportProgress) return;
  TfmImportProgress& window = *FImportProgress;
  switch (code) {
    case 101:
      window.SetRecordsProcessed(value);
      break;
    case 102:
      window.SetRecordsInserted(value);
      break;
    case 104:
      window.SetRecordsUpdated(value);
      break;
    case 103:
      window.SetRecordsFailed(value);
      break;
    default:
      // A text code whose text is empty is one without text (nil).
      if (hasText && !text.empty())
        window.ProgressText(code, text);
      else if (hasText)
        window.ProgressNoText(code);
      else
        window.Progress(code, value);
      break;
  }
}

void TWizardRun::EngineLog(const std::string& text, bool bold, bool error, bool blankLine) {
  QTextEdit& log = *FWizard.meTransferDataLog;
  QTextCursor cursor(log.document());
  cursor.movePosition(QTextCursor::End);
  const bool empty = log.document()->isEmpty();
  if (blankLine && !empty) cursor.insertBlock();
  QTextCharFormat format;
  format.setForeground(error ? QColor(255, 0, 0) : log.palette().color(QPalette::Text));
  format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
  if (!empty) cursor.insertBlock();
  QString line = Q(text);
  line.replace("\r\n", "\n");
  cursor.insertText(line, format);
  log.ensureCursorVisible();
}

TImportErrorDecision TWizardRun::EngineError(const std::string& message) {
  return FWizard.Controller().RunErrorDecision(message, FProject && FProject->DataOptions().RollbackOnError);
}

void TWizardRun::ConfirmStopImport(bool& canStop) {
  // The engine waits at its next report while the user decides.
  FRunner.Hold(true);
  bool answer = false;
  try {
    answer = ConfirmMessage(Q(NamedText("sStopImportQuestion", "Do you really want to abort the import process?")));
  } catch (...) {
    FRunner.Hold(false);
    throw;
  }
  canStop = answer;
  if (answer) FRunner.RequestAbort();
  FRunner.Hold(false);
}

void TWizardRun::SaveDetailedLog(const std::string& fileName) {
  TStringList runLog;
  if (!FWizard.meTransferDataLog->document()->isEmpty())
    for (QTextBlock block = FWizard.meTransferDataLog->document()->begin(); block.isValid(); block = block.next())
      runLog.Add(block.text().toStdString());
  FWizard.Controller().SaveDetailedLog(fileName, FWizard.windowTitle().toStdString(), FWizard.DatabaseScriptLines(),
                                       runLog);
}

void TWizardRun::SaveDetailedLogCommand() {
  TFileDialogRequest request;
  request.Title = "Save Detailed Log As";
  request.DefaultExt = ".xml";
  request.FileName = "DetailedLog";
  request.Filter = "XML Files (*.xml)|*.xml|All Files (*.*)|*.*";
  const std::optional<QString> file = DialogService().SaveFileName(&FWizard, request);
  if (!file) return;
  const std::string fileName = WithDefaultExtension(*file, request.DefaultExt).toStdString();
  {
    THourglass wait;
    SaveDetailedLog(fileName);
  }
  ShowInfoMessage(Q(NamedTextFmt("sDetailedLogSaved", "Detailed log has been successfully saved to '%s'", fileName)));
}

// ---- the wizard's share ----------------------------------------------------------------

void TfmWizard::RunImport() {
  FRun->RunWizard();
}

bool TfmWizard::IsPagesBusy() const {
  return Executing() || (FRun && FRun->Running());
}

TSaveProjectLinks TfmWizard::SaveProjectLinks() const {
  TSaveProjectLinks links = TfmBaseWizard::SaveProjectLinks();
  auto* self = const_cast<TfmWizard*>(this);
  links.CreateShortcut = [self](const std::string& projectFile, const std::string& logFile) {
    TfmCreateDesktopShortcut::ShowCreateShortcutDialog(std::string(), projectFile, logFile, self);
  };
  return links;
}
