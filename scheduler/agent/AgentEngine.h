#pragma once
// TAgentEngine: the one object through which every window of the agent talks to the
// scheduler. It owns the scheduler's client, the agent's options (the scheduler's
// "config.xml", shared with the service) and the task list as last loaded; it checks the
// connection before every call, turns an unreachable scheduler into
// ECOMSchedulerUnavailable, and hands the scheduler's two events to the windows. It starts
// the scheduler when it finds it waiting for its Start, and then (only then) stops it again
// when it disconnects: a scheduler that was started before the agent came keeps running.
// Calling order: construct, set ServiceMode, Open, any calls, Close. UI thread only.
#include <QDBusConnection>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "EventLog.h"
#include "Exception.h"
#include "InterprocTask.h"
#include "SchedulerOptions.h"

class TCorvaneSchedulerCOMServerClient;

// The scheduler cannot be reached (not running, gone, or refusing the connection).
class ECOMSchedulerUnavailable : public Exception {
 public:
  using Exception::Exception;
};

// The tasks of a GetTasks answer, in order; the list owns them.
class TInterprocTaskList {
 public:
  void Add(std::unique_ptr<TInterprocTask> task) { FItems.push_back(std::move(task)); }
  void Clear() { FItems.clear(); }
  int Count() const { return int(FItems.size()); }
  TInterprocTask& Items(int index) const { return *FItems.at(size_t(index)); }
  // The first task whose name equals the text exactly; none otherwise.
  TInterprocTask* FindByName(const std::string& name) const;

 private:
  std::vector<std::unique_ptr<TInterprocTask>> FItems;
};

// The runs of a GetTaskHistory answer, newest first as the scheduler sends them.
class TInterprocTaskHistoryList {
 public:
  void Add(std::unique_ptr<TInterprocTaskHistory> record) { FItems.push_back(std::move(record)); }
  int Count() const { return int(FItems.size()); }
  TInterprocTaskHistory& Items(int index) const { return *FItems.at(size_t(index)); }

 private:
  std::vector<std::unique_ptr<TInterprocTaskHistory>> FItems;
};

class TAgentEngine {
 public:
  // Makes the scheduler's constants the process's current ones; the options get their
  // defaults. The engine talks to the scheduler on the bus given.
  explicit TAgentEngine(const QDBusConnection& bus);
  ~TAgentEngine();
  TAgentEngine(const TAgentEngine&) = delete;
  TAgentEngine& operator=(const TAgentEngine&) = delete;

  // Loads the options (the options file; when it does not exist, the registry options of
  // older versions), then connects. A failed connection leaves the engine closed.
  void Open();
  // Disconnects when opened, then saves the options file (whether or not opened).
  void Close();
  bool IsOpened() const { return FOpened; }

  void Connect();
  void Disconnect();
  bool IsConnected() const { return FServer != nullptr; }
  // Raises Exception "Scheduler is nil!" without a client, ECOMSchedulerUnavailable when
  // the scheduler does not answer.
  void CheckConnection();

  // The engine's own list, cleared and refilled.
  TInterprocTaskList& GetTasks();
  void AddTask(TInterprocTask& task);
  void UpdateTask(TInterprocTask& task);
  void DeleteTask(const std::string& name);
  void RunTask(const std::string& name);
  void AbortTask(const std::string& name);
  void ClearTaskHistory(const std::string& name);
  // None when the scheduler knows no run state of the task.
  std::unique_ptr<TTaskActivity> GetTaskActivity(const std::string& name);
  // Appends at most MaxActivityItems runs of the task.
  void GetTaskHistory(const std::string& name, TInterprocTaskHistoryList& list);
  std::string GetHistoryLog(int32_t id);
  int32_t GetPaused();
  void SetPaused(bool paused);
  // How many tasks of the list as last loaded are running now.
  int GetRunningTaskCount();

  // The event handler's lock (recursive: handlers may call the engine).
  void Lock() { FLock.lock(); }
  void Unlock() { FLock.unlock(); }

  static std::string TaskToXml(TInterprocTask& task);
  static void LoadFromXml(const std::string& xml, TXMLStorage& object);

  TSchedulerXmlOptions& Options() { return *FOptions; }
  const TInterprocTaskList& TaskList() const { return *FTaskList; }

  // Set by the creator before Open: the scheduler is the running service; connect only to
  // a running scheduler, never start one.
  bool ServiceMode = false;
  // True when this engine started the scheduler at connect time (so it stops it again).
  bool SchedulerStarted() const { return FSchedulerStarted; }

  std::function<void(const std::string& name, const TTaskActivity& activity)> OnTaskStatus;
  std::function<void(const std::string& msg, TMsgType type, TMsgSignificance significance)> OnSchedulerMessage;
  // A failure inside an event handler (it cannot reach a caller).
  std::function<void(const std::exception& e)> OnEventError;

 private:
  TCorvaneSchedulerCOMServerClient& Server();
  void TaskStatusChanged(const std::string& name);
  void SchedulerMessage(const std::string& msg, TMsgType type, TMsgSignificance significance);

  std::recursive_mutex FLock;
  QDBusConnection FBus;
  std::unique_ptr<TCorvaneSchedulerCOMServerClient> FServer;
  std::unique_ptr<TSchedulerXmlOptions> FOptions;
  std::unique_ptr<TInterprocTaskList> FTaskList;
  bool FOpened = false;
  bool FSchedulerStarted = false;
};
