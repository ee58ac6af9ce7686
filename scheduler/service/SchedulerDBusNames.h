#pragma once
// Where the scheduler's automation object is found on the user's D-Bus session bus, for
// the service and its clients (the agent). The members are those of the automation
// interface; tasks, activities and history lists travel as the XML texts of
// InterprocTask.h. The property "Paused" (int32, read and write) says whether the
// scheduling loop is paused (1, also while the scheduler is not started) or running (0);
// the read-only property "Started" (boolean) whether the scheduler is started at all, so
// that a client tells a paused scheduler from one that waits for its Start.
// The signals OnTaskStatusChanged (TaskName) and OnSchedulerMessage (Msg, MsgType,
// MsgSignificance) go only to the client that called ConnectEvents last, until it calls
// DisconnectEvents or leaves the bus.
namespace cvservice {

inline constexpr const char* kServiceName = "CvService.CorvaneSchedulerCOMServer";
inline constexpr const char* kObjectPath = "/CorvaneSchedulerCOMServer";
inline constexpr const char* kInterface = "CvService.ICorvaneSchedulerCOMServer";

}  // namespace cvservice
