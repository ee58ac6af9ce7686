#pragma once
// The agent's pictures, drawn in code: the program's icon (a clock), the state pictures of
// task and run rows (0 idle, 1 running, 2 disabled, 3 expired, 4 failure, 5 success,
// 6 aborted, 7 completed with errors), those of scheduler log rows (1 error, 3 warning,
// 4 information) and the tool bar's pictures. UI thread only.
#include <QIcon>
#include <vector>

QIcon AgentProgramIcon();
// By index; an index without a picture gives an empty icon.
QIcon AgentTaskStateIcon(int index);
QIcon LogStateIcon(int index);

enum class TAgentTool { Connect, Add, Edit, Delete, Run, Stop, Preferences, Help, About, Exit, Pause };
QIcon AgentToolIcon(TAgentTool tool);
