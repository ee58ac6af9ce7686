#pragma once
// Plannock: the small windowless program through which a product hands a saved project to
// the task scheduler. Started with the product's code and the project file, it asks the
// scheduler's agent (CvAgent) on the user's D-Bus session bus to open its task editor for
// a new task of that product and project, waits until the user has closed the editor, and
// ends. Every failure is shown in an error dialog; the exit code is 0 in every case.
// UI thread only.
#include <QDBusConnection>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>

#include "SchedulerClient.h"

// The client of the agent's automation object. Connect finds the running agent, else has
// one started for this client (the bus's activation file, else CvAgent --automation beside
// this program or on the PATH); only an agent of this process's user is used.
class TCorvaneTaskSchedulerAgent {
 public:
  explicit TCorvaneTaskSchedulerAgent(const QDBusConnection& bus) : FBus(bus) {}
  TConnectKind ConnectKind = TConnectKind::ckRunningOrNew;
  // Raises EOleException naming what failed.
  void Connect();
  void Disconnect() { FConnected = false; }
  // Calls NewTaskDialog and waits for its answer however long the user takes; a failure
  // answer raises EOleException with the agent's message.
  void NewTaskDialog(int32_t ProgramID, const std::string& ProjectFile);

  // How long Connect waits for an agent it had started.
  static constexpr int kStartTimeoutMs = 30000;

 private:
  QDBusConnection FBus;
  bool FConnected = false;
};

// The product code of the first argument: a decimal integer; -1 when it is not one.
int32_t ProductCodeArgument(const QString& text);

// The program's steps after the application is made: args are the arguments without the
// program name. Answers the exit code (0).
int RunPlannock(const QStringList& args, const QDBusConnection& bus);
