// CvAgent: the Corvane Task Scheduler's tray agent. Without arguments it shows the
// scheduler's tasks in the notification area; "--automation" serves only the agent's
// automation object (the bus or Plannock starts it so); "--screenshots DIR" writes a
// picture of every window into DIR and ends.
#include "AgentProgram.h"
#include "VersionInfo.h"

int main(int argc, char** argv) {
  SetVersionResource({{"FileVersion", TV_PROGRAM_VERSION}, {"ProductName", "Corvane Task Scheduler Agent"}});
  return RunAgentProgram(argc, argv);
}
