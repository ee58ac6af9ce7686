/*
 * Turns the three stop signals into bytes in a pipe whose reading end a Qt notifier watches; the
 * pipe is made once and used again by later calls.
 */
#include "StopSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "Exception.h"

namespace {

int gSignalPipe[2] = {-1, -1};

void OnStopSignal(int) {
  const char c = 1;
  [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &c, 1);
}

}  // namespace

std::unique_ptr<QSocketNotifier> OnStopSignals(std::function<void()> handler) {
  if (gSignalPipe[0] < 0 && ::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    throw Exception(std::string("pipe: ") + std::strerror(errno));
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &sa, nullptr);
  auto notifier = std::make_unique<QSocketNotifier>(gSignalPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, [handler = std::move(handler)] {
    char buf[16];
    // Reads until the non-blocking pipe is empty, so three signals arriving together bring one
    // handler call and the notifier falls quiet.
    while (::read(gSignalPipe[0], buf, sizeof buf) > 0) {
    }
    if (handler) handler();
  });
  return notifier;
}
