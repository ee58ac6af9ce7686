#pragma once
// How CvAgent starts. Started by the user (or at logon) it is the tray agent: it decides
// whether the scheduler runs as the user's service or in a CvService started for the
// agent, opens the engine, shows the main window and serves the agent's automation object
// from that window. Started with "--automation" (by the bus's activation file, or by a
// client such as Plannock) it shows no window and only serves the object, whose
// NewTaskDialog opens an engine of its own for each call; it ends once its callers have
// left the bus. The agent's log is "agentlog.txt" in the scheduler's data folder.
// UI thread only.
#include <QDBusConnection>
#include <memory>
#include <string>

#include "AgentAutomation.h"

class TAgentEngine;
class TBusClientWatch;
class TfmSchedulerMain;

// The tray agent's engine and how it is opened.
class TAgentProgram {
 public:
  explicit TAgentProgram(const QDBusConnection& bus);
  ~TAgentProgram();
  // Makes the engine, chooses the service mode (asking the user when the service exists
  // but is not running) and opens the engine. False when the user chose to close. Raises
  // when the service manager or the scheduler fails.
  bool Start();
  // Closes and frees the engine when there is one.
  void CloseEngine();
  TAgentEngine* Engine() const { return FEngine.get(); }

 private:
  QDBusConnection FBus;
  std::unique_ptr<TAgentEngine> FEngine;
};

// The new task of a product and project: the editor opens for it with a unique name, and
// OK adds it through the engine.
void ShowNewTaskDialog(int32_t ProgramID, const std::string& ProjectFile, TAgentEngine& engine);

// The automation object of an agent started for its clients.
class TNewTaskEngine : public ICorvaneTaskSchedulerAgent {
 public:
  explicit TNewTaskEngine(const QDBusConnection& bus) : FBus(bus) {}
  // Opens an engine of its own (service mode when the service runs), shows the editor and
  // closes the engine again (which stops a scheduler it started).
  void NewTaskDialog(int32_t ProgramID, const std::string& ProjectFile) override;

 private:
  QDBusConnection FBus;
};

// The tray agent between its start and the end of its event loop.
class TStandaloneAgent {
 public:
  explicit TStandaloneAgent(const QDBusConnection& bus);
  ~TStandaloneAgent();
  // Everything up to the event loop. False when the agent ends without a window: the user
  // chose Close, or a failure was shown and logged.
  bool Begin();
  // Everything after the event loop: the object revoked, the window and the engine closed.
  void End();
  TfmSchedulerMain* MainWindow() const { return FWindow.get(); }
  TAgentProgram* Program() const { return FProgram.get(); }

 private:
  QDBusConnection FBus;
  std::unique_ptr<TAgentProgram> FProgram;
  std::unique_ptr<TfmSchedulerMain> FWindow;
  std::unique_ptr<TAgentAutomationServer> FServer;
};

// The windowless agent that serves its automation object until its callers have left.
class TAutomationAgent {
 public:
  explicit TAutomationAgent(const QDBusConnection& bus);
  ~TAutomationAgent();
  // Registers the object; false (after logging why) when it cannot.
  bool Begin();
  void End();
  // Called once the last caller has left, or when nobody called within a minute.
  std::function<void()> OnDone;

 private:
  QDBusConnection FBus;
  std::unique_ptr<TNewTaskEngine> FObject;
  std::unique_ptr<TAgentAutomationServer> FServer;
  std::unique_ptr<TBusClientWatch> FClients;
};

// The whole program; the exit code.
int RunAgentProgram(int argc, char** argv);
