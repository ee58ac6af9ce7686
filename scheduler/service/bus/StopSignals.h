#pragma once
// The end of a program by SIGTERM, SIGINT or SIGHUP (systemd's stop, Ctrl+C, the end of the
// user's session): the signal reaches the program's event loop through a pipe, as a signal
// handler may do nothing else, and the handler runs there. One per process; main thread.
#include <QSocketNotifier>
#include <functional>
#include <memory>

// Takes the three signals for the process; the handler runs on each while the notifier
// lives. Raises Exception when the pipe cannot be made.
std::unique_ptr<QSocketNotifier> OnStopSignals(std::function<void()> handler);
