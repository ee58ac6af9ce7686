#pragma once
// TCorvaneSchedulerCOMServerClient: the agent's client of the scheduler's automation object
// on the D-Bus session bus (names and members in SchedulerDBusNames.h). Each member is a
// blocking call of the same name; a member called while disconnected connects first. The
// object's two events arrive as signals of the scheduler and are handed to the handlers;
// the client connects to them (ConnectEvents) when it connects and leaves them when it
// disconnects. Only a scheduler owned by this process's user is used. UI thread only; the
// events arrive through that thread's event loop.
#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <string>

#include "BusPeer.h"
#include "EventLog.h"

// How Connect finds the scheduler: the one running on the bus, else one started for this
// client (the bus's activation file, else the program CvService in its on-demand mode);
// or only the one running.
enum class TConnectKind { ckRunningOrNew, ckRunningInstance };

class TCorvaneSchedulerCOMServerClient : public QObject {
  Q_OBJECT
 public:
  explicit TCorvaneSchedulerCOMServerClient(const QDBusConnection& bus);
  // Disconnects.
  ~TCorvaneSchedulerCOMServerClient() override;

  TConnectKind ConnectKind = TConnectKind::ckRunningOrNew;
  // Finds (or starts) the scheduler, checks its user and connects to its events; nothing
  // when connected. Raises EOleException naming what failed.
  void Connect();
  // Leaves the events; errors are ignored.
  void Disconnect();
  bool IsConnected() const { return FConnected; }

  std::function<void(const std::string& taskName)> OnTaskStatusChanged;
  std::function<void(const std::string& msg, TMsgType type, TMsgSignificance significance)> OnSchedulerMessage;

  std::string GetTasks();
  void AddTask(const std::string& taskXml);
  void UpdateTask(const std::string& taskXml);
  void DeleteTask(const std::string& taskName);
  void RunTask(const std::string& taskName);
  void AbortTask(const std::string& taskName);
  std::string GetTaskActivity(const std::string& taskName);
  void Start();
  void Stop();
  std::string GetTaskHistory(const std::string& taskName, int32_t maxItemCount);
  void ClearTaskHistory(const std::string& taskName);
  std::string GetHistoryLog(int32_t logId);
  void CheckConnection();
  int32_t GetPaused();
  void SetPaused(int32_t value);
  // Whether the scheduler is started at all (a paused one is).
  bool GetStarted();

  // How long a call waits for its answer.
  static constexpr int kCallTimeoutMs = 60000;
  // How long Connect waits for a scheduler it had started.
  static constexpr int kStartTimeoutMs = 20000;

 private slots:
  void TaskStatusChangedSignal(const QString& taskName);
  void SchedulerMessageSignal(const QString& msg, int type, int significance);

 private:
  QDBusMessage Call(const char* member, const QList<QVariant>& args = {});
  QVariant Property(const char* name);
  void ConnectSignals(bool on);

  QDBusConnection FBus;
  bool FConnected = false;
};
