#pragma once
// TCorvaneSchedulerCOMServer: the scheduler's automation object on a D-Bus connection
// (interface and names in SchedulerDBusNames.h). It makes the scheduler engine in Start and
// frees it in Stop, and answers the clients' calls with the engine's tasks, runs and
// history. Every call is checked first: only callers whose user id, as the bus tells it, is
// the owner's (the user whose service this is) are served, any other gets AccessDenied.
// Every member reports its failure to the caller as a D-Bus error, and also writes it to
// the event log. Changes of the tasks fail while the scheduler is not started; reads then
// answer empty texts. Once started, while its task database could not be opened, every
// member on the tasks answers the database's error, reads included. Refused calls of
// another user are logged once a minute per user, with the number of those left out.
//
// The object, its engine and its calls live on the thread of the object (the program's
// main thread); the engine's workers reach that thread only through queued calls to
// ProcessEngineMessages. The events go to the client that connected to them last, as
// signals addressed to it alone.
#include <sys/types.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "EventLog.h"
#include "ExecWrapper.h"

class QDBusServiceWatcher;
class TSchedulerEngine;

class TCorvaneSchedulerCOMServer : public QDBusVirtualObject {
 public:
  // The caller's user id, or none when the bus cannot tell it.
  using TCallerUid = std::function<std::optional<uid_t>(const QDBusMessage& call)>;

  // The engine will keep "config.xml" in dataFolder and run tasks through factory.
  TCorvaneSchedulerCOMServer(const QDBusConnection& connection, TEventLog& log, TExecWrapperFactory factory,
                             std::string dataFolder, uid_t ownerUid);
  // Stops the scheduler when it is still started and revokes the registration.
  ~TCorvaneSchedulerCOMServer() override;

  // Puts the object at its path and takes the bus name; raises when either is taken
  // (another scheduler of this user runs on the bus).
  void RegisterActiveServer();
  void RevokeActiveServer();

  // Makes and opens the engine; a second Start opens an engine whose opening failed, or
  // resumes a paused one. Raises after logging the failure ("COM Server: Unable to start: ").
  void Start();
  // Closes and frees the engine; nothing when there is none.
  void Stop();
  bool IsStarted() const { return FEngine != nullptr; }
  TSchedulerEngine* Engine() const { return FEngine.get(); }

  // Replaces how the caller's user id is found (by default: asked of the bus).
  void SetCallerUid(TCallerUid callerUid) { FCallerUid = std::move(callerUid); }
  // The clock that spaces the log lines of refused calls (by default the steady clock).
  using TClock = std::function<std::chrono::steady_clock::time_point()>;
  void SetClock(TClock clock) { FClock = std::move(clock); }
  // Called with the unique bus name of every accepted caller (the program's lifetime rule
  // of the on-demand mode watches them).
  std::function<void(const QString& caller)> OnCaller;

  // Handles the engine's queued messages; the engine's wake-up schedules it.
  void ProcessEngineMessages();

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  struct TWaker;
  QDBusMessage Call(const QDBusMessage& message);
  QDBusMessage Properties(const QDBusMessage& message);
  void RequireStarted() const;
  void LogRefusal(const std::string& member, const std::string& caller);
  void ConnectEvents(const QString& client);
  void DisconnectEvents(const QString& client, bool left);
  void DoSchedulerMessage(const std::string& msg, TMsgType type, TMsgSignificance significance);
  void DoTaskStatusChanged(const std::string& name);
  void SendEvent(const char* name, const QList<QVariant>& arguments);
  int32_t Paused() const;
  void SetPaused(int32_t value);

  QDBusConnection FConnection;
  TEventLog& FLog;
  TExecWrapperFactory FFactory;
  std::string FDataFolder;
  uid_t FOwnerUid;
  TCallerUid FCallerUid;
  TClock FClock;
  // Per refused caller (user id): when its last line was logged, and its calls since then.
  struct TRefusals {
    std::chrono::steady_clock::time_point Logged;
    int64_t LeftOut = 0;
  };
  std::map<std::string, TRefusals> FRefusals;
  std::shared_ptr<TWaker> FWaker;
  std::unique_ptr<TSchedulerEngine> FEngine;
  std::optional<TEventLog::TListenerId> FListener;
  bool FRegistered = false;

  mutable std::mutex FSinkLock;  // the event log's listener reads the sink on any thread
  QString FSink;                 // unique bus name of the connected client; empty: none
  QDBusServiceWatcher* FSinkWatcher = nullptr;
};
