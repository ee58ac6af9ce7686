#pragma once
// The service program CvService and its three start modes, all with one automation object
// on the user's D-Bus session bus and the event log in "schedulerlog.txt" of the scheduler's
// data folder:
// - service (no switch; the systemd user unit): takes the bus name, starts the scheduler
//   at once and runs until SIGTERM or SIGINT;
// - console ("-c", exactly, as the only argument): the same, and every event-log message is
//   also printed as a line on standard output;
// - on demand ("--automation", as the D-Bus activation file starts it): takes the bus name
//   and waits for its client to call Start; it ends once every client that called it has
//   left the bus (or when none calls within a minute).
// Any other arguments start nothing: the usage is shown ("--help" or "-h": on standard
// output, exit code 0; else after the argument not understood, on standard error, exit 2).
// Files are made owner-only. Runs on the main thread; the process's signals SIGTERM,
// SIGINT and SIGHUP are taken by the program.
enum class TSchedulerStartMode { Service, Console, Automation, Usage };

// The mode the arguments (without the program name) ask for.
TSchedulerStartMode SchedulerStartMode(int argc, const char* const* argv);

// The whole program; the exit code (0 after a normal stop, 1 when it could not start, 2 on
// a wrong call).
int RunSchedulerProgram(int argc, char** argv);
