#pragma once
// The agent's automation object on the user's D-Bus session bus (names in AgentDBusNames.h):
// ICorvaneTaskSchedulerAgent, whose one member NewTaskDialog is answered by the tray
// agent's main window or, in an agent started only for its clients, by TNewTaskEngine. The
// server checks every caller's user id as the bus tells it: only the user who runs the
// agent is served, any other caller gets AccessDenied. A member answers once the editor it
// opened is closed; a failure is answered as a D-Bus error with its message. UI thread.
#include <sys/types.h>

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class ICorvaneTaskSchedulerAgent {
 public:
  virtual ~ICorvaneTaskSchedulerAgent() = default;
  // Opens the task editor for a new task of the product and project; adds the task when
  // the user confirms. Raises on failure.
  virtual void NewTaskDialog(int32_t ProgramID, const std::string& ProjectFile) = 0;
};

class TAgentAutomationServer : public QDBusVirtualObject {
 public:
  using TCallerUid = std::function<std::optional<uid_t>(const QDBusMessage& call)>;

  TAgentAutomationServer(const QDBusConnection& bus, ICorvaneTaskSchedulerAgent& target, uid_t ownerUid);
  ~TAgentAutomationServer() override;

  // Puts the object at its path and takes the bus name; raises Exception when either is
  // taken (another agent of this user is on the bus).
  void Register();
  void Revoke();
  bool IsRegistered() const { return FRegistered; }

  // Replaces how the caller's user id is found (by default: asked of the bus).
  void SetCallerUid(TCallerUid callerUid) { FCallerUid = std::move(callerUid); }
  // Called with the unique bus name of every accepted caller.
  std::function<void(const QString& caller)> OnCaller;
  // Called with every refused call's text, for the agent's log.
  std::function<void(const std::string& text)> OnRefused;

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  QDBusConnection FBus;
  ICorvaneTaskSchedulerAgent& FTarget;
  uid_t FOwnerUid;
  TCallerUid FCallerUid;
  bool FRegistered = false;
};
