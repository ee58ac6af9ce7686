#pragma once
// Where the scheduler agent's automation object is found on the user's D-Bus session bus,
// for the agent and its clients (Plannock). Its one member NewTaskDialog (ProgramID int32,
// ProjectFile string) opens the agent's task editor for a new task of that product and
// project and answers once the user has closed it; a failure is answered as a D-Bus error.
// The bus name is owned by the running agent: a tray agent's main window, or an agent the
// bus (or a client) started with "--automation" only to serve the object.
namespace cvagent {

inline constexpr const char* kAgentServiceName = "CvAgent.CorvaneTaskSchedulerAgent";
inline constexpr const char* kAgentObjectPath = "/CorvaneTaskSchedulerAgent";
inline constexpr const char* kAgentInterface = "CvAgent.ICorvaneTaskSchedulerAgent";
// The switch with which the bus or a client starts the agent for its automation object.
inline constexpr const char* kAutomationSwitch = "--automation";

}  // namespace cvagent
