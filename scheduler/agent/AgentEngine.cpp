/*
 * Wraps the scheduler's D-Bus client and keeps the options and the last loaded task list beside
 * it. Open loads the options and connects. After that nearly every call goes through Server, which
 * checks the connection first, and tasks, run states and history travel as XML records that are
 * turned into objects here. Events come back through the two handlers set in Connect.
 * FSchedulerStarted carries the decision made in Connect over to Disconnect, which stops the
 * scheduler only when it is set.
 */
#include "AgentEngine.h"

#include "BaseAppConsts.h"
#include "Folders.h"
#include "SchedulerAppConsts.h"
#include "SchedulerClient.h"

// The pointer belongs to the list and dies with the next Clear, so it must not be kept across
// GetTasks.
TInterprocTask* TInterprocTaskList::FindByName(const std::string& name) const {
  for (const auto& t : FItems)
    if (t->Schedule.Name == name) return t.get();
  return nullptr;
}

TAgentEngine::TAgentEngine(const QDBusConnection& bus)
    : FBus(bus), FOptions(std::make_unique<TSchedulerXmlOptions>()), FTaskList(std::make_unique<TInterprocTaskList>()) {
  SetAppConstsClass(&TSchedulerAppConsts::Instance());
}

TAgentEngine::~TAgentEngine() {
  // Covers an engine destroyed without Close; the options are not saved on this path.
  if (FServer) Disconnect();
}

void TAgentEngine::Open() {
  const std::string file = SchedulerConfigFileName();
  if (FileExists(file)) {
    // A file that fails to load raises here, before Connect, so no scheduler is started for it.
    FOptions->LoadFromFile(file);
  } else {
    TSchedulerOptions older;
    older.Load();  // a missing or unreadable key keeps the defaults
    FOptions->NoticeOnMinimize = older.NoticeOnMinimize;
    FOptions->ConfirmExit = older.ConfirmExit;
    FOptions->DataDir = older.DataDir;
    FOptions->MinimizeToTrayOnStartup = older.MinimizeToTrayOnStartup;
    FOptions->PauseScheduler = older.PauseScheduler;
  }
  Connect();
  // Set only after Connect has succeeded; otherwise Close skips Disconnect and just writes the
  // options.
  FOpened = true;
}

void TAgentEngine::Close() {
  if (FOpened) Disconnect();
  FOpened = false;
  const std::string file = SchedulerConfigFileName();
  ForceDirectories(ExtractFileDir(file), 0700);
  FOptions->SaveToFile(file);
}

void TAgentEngine::Connect() {
  auto server = std::make_unique<TCorvaneSchedulerCOMServerClient>(FBus);
  // The handlers are in place before the client connects, so an event that follows at once is not
  // lost.
  server->OnTaskStatusChanged = [this](const std::string& name) { TaskStatusChanged(name); };
  server->OnSchedulerMessage = [this](const std::string& msg, TMsgType type, TMsgSignificance significance) {
    SchedulerMessage(msg, type, significance);
  };
  server->ConnectKind = ServiceMode ? TConnectKind::ckRunningInstance : TConnectKind::ckRunningOrNew;
  try {
    server->Connect();
  } catch (const EOleException& e) {
    throw ECOMSchedulerUnavailable(e.what());
  }
  // Stored only after a successful connect, so a non-null FServer means that a connection was
  // made.
  FServer = std::move(server);
  // A scheduler waiting for its Start answers paused, and so does a paused one: both are
  // started (a paused one resumes), but only the one that was not started at all is
  // stopped again by Disconnect.
  FSchedulerStarted = false;
  try {
    if (FServer->GetPaused() != 0) {
      // Has to be read before Start changes it. A scheduler waiting for its Start gives false and
      // sets the flag; one paused by the user gives true and leaves it clear.
      const bool wasStarted = FServer->GetStarted();
      FServer->Start();
      FSchedulerStarted = !wasStarted;
    }
  } catch (...) {
    Disconnect();
    throw;
  }
}

void TAgentEngine::Disconnect() {
  // Taking the client out first makes IsConnected false at once, and a second or nested call finds
  // nothing to do.
  std::unique_ptr<TCorvaneSchedulerCOMServerClient> server = std::move(FServer);
  if (!server) return;
  try {
    if (FSchedulerStarted) server->Stop();
  } catch (const std::exception&) {
    // The scheduler may be gone already.
  }
  FSchedulerStarted = false;
  server->Disconnect();
}

TCorvaneSchedulerCOMServerClient& TAgentEngine::Server() {
  CheckConnection();
  return *FServer;
}

void TAgentEngine::CheckConnection() {
  if (!FServer) throw Exception("Scheduler is nil!");
  try {
    FServer->CheckConnection();
  } catch (const EOleException& e) {
    throw ECOMSchedulerUnavailable(e.what());
  }
}

TInterprocTaskList& TAgentEngine::GetTasks() {
  // The answer is fetched before the list is cleared, so an unreachable scheduler leaves the old
  // tasks in place. Success destroys the old task objects, and references to them with it.
  const std::string list = Server().GetTasks();
  FTaskList->Clear();
  for (const std::string& xml : SplitXmlRecords(list)) {
    auto task = std::make_unique<TInterprocTask>();
    LoadFromXml(xml, *task);
    FTaskList->Add(std::move(task));
  }
  return *FTaskList;
}

void TAgentEngine::AddTask(TInterprocTask& task) {
  Server().AddTask(TaskToXml(task));
}

void TAgentEngine::UpdateTask(TInterprocTask& task) {
  Server().UpdateTask(TaskToXml(task));
}

void TAgentEngine::DeleteTask(const std::string& name) {
  Server().DeleteTask(name);
}

void TAgentEngine::RunTask(const std::string& name) {
  Server().RunTask(name);
}

void TAgentEngine::AbortTask(const std::string& name) {
  Server().AbortTask(name);
}

void TAgentEngine::ClearTaskHistory(const std::string& name) {
  Server().ClearTaskHistory(name);
}

std::unique_ptr<TTaskActivity> TAgentEngine::GetTaskActivity(const std::string& name) {
  const std::string xml = Server().GetTaskActivity(name);
  if (xml.empty()) return nullptr;
  TInterprocTaskActivity record;
  LoadFromXml(xml, record);
  auto activity = std::make_unique<TTaskActivity>();
  // The record lives only in this call, so the activity is copied into an object that the caller
  // owns.
  activity->Assign(record.Activity);
  return activity;
}

void TAgentEngine::GetTaskHistory(const std::string& name, TInterprocTaskHistoryList& list) {
  const std::string text = Server().GetTaskHistory(name, FOptions->MaxActivityItems);
  for (const std::string& xml : SplitXmlRecords(text)) {
    auto record = std::make_unique<TInterprocTaskHistory>();
    LoadFromXml(xml, *record);
    list.Add(std::move(record));
  }
}

std::string TAgentEngine::GetHistoryLog(int32_t id) {
  return Server().GetHistoryLog(id);
}

int32_t TAgentEngine::GetPaused() {
  return Server().GetPaused();
}

void TAgentEngine::SetPaused(bool paused) {
  Server().SetPaused(paused ? 1 : 0);
}

// Asks the scheduler once per task in the loaded list, so it costs a bus call each. Tasks added
// since the last GetTasks are not counted, and a task without a run state counts as not running.
int TAgentEngine::GetRunningTaskCount() {
  int n = 0;
  for (int i = 0; i < FTaskList->Count(); ++i) {
    const std::unique_ptr<TTaskActivity> a = GetTaskActivity(FTaskList->Items(i).Schedule.Name);
    if (a && a->Started) ++n;
  }
  return n;
}

std::string TAgentEngine::TaskToXml(TInterprocTask& task) {
  return StorageToXml(task);
}

// The leading :: reaches the free function; without it the name would find this method, which
// would call itself without end.
void TAgentEngine::LoadFromXml(const std::string& xml, TXMLStorage& object) {
  ::LoadFromXml(xml, object);
}

// The event brings only the name, so the run state is fetched with a further call. That call can
// fail, and the error goes to OnEventError because no caller is there to catch it.
void TAgentEngine::TaskStatusChanged(const std::string& name) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  try {
    const std::unique_ptr<TTaskActivity> activity = GetTaskActivity(name);
    if (activity && OnTaskStatus) OnTaskStatus(name, *activity);
  } catch (const std::exception& e) {
    if (OnEventError) OnEventError(e);
  }
}

void TAgentEngine::SchedulerMessage(const std::string& msg, TMsgType type, TMsgSignificance significance) {
  try {
    if (OnSchedulerMessage) OnSchedulerMessage(msg, type, significance);
  } catch (const std::exception& e) {
    if (OnEventError) OnEventError(e);
  }
}
